#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <chrono>

namespace brovan {

// The four-digit PIN lock: the PIN's PBKDF2 hash and salt, the failure count and the
// lock-out time live in the secure storage (the PIN itself never does). Errors of the
// secure storage itself reach the caller; the gate turns them into its own screen.
class AppLock {
public:
    static constexpr int iterations = 100000;
    static inline const QString hashKey = QStringLiteral("app_lock_pin_hash");
    static inline const QString saltKey = QStringLiteral("app_lock_pin_salt");
    static inline const QString failuresKey = QStringLiteral("app_lock_failures");
    static inline const QString lockedUntilKey = QStringLiteral("app_lock_locked_until");
    static inline const QString biometricKey = QStringLiteral("app_lock_biometric");

    static QCoro::Task<> setPin(QString pin);
    // true: right PIN, failure state cleared. During a lock-out every attempt fails
    // and lengthens it.
    static QCoro::Task<bool> verifyPin(QString pin);
    static QCoro::Task<> clearPin();
    static QCoro::Task<bool> isPinSet();
    static QCoro::Task<std::chrono::milliseconds> lockoutRemaining();
    static QCoro::Task<bool> isBiometricEnabled();
    static QCoro::Task<> setBiometricEnabled(bool on);
    static bool canUseBiometrics();
    static QCoro::Task<bool> authenticateBiometric(QString reason);

    // A one-time proof that the current PIN (or the fingerprint) was verified just now.
    // Turning the lock off and changing the PIN ask for it, so no caller skips the check.
    // A successful verifyPin or authenticateBiometric makes one; takeProof hands it out
    // once (else ""); redeemProof spends it, at most five minutes after it was made.
    static constexpr int proofSecs = 300;
    static QString takeProof();
    static bool redeemProof(const QString& proof);

    // PBKDF2-HMAC-SHA-256, 32 bytes; runs on a worker thread (100,000 rounds take
    // longer than a frame on a small machine).
    static QCoro::Task<QByteArray> derive(QString pin, QByteArray salt);
    static QByteArray randomSalt();
    // Compares without stopping at the first difference.
    static bool constantTimeEquals(const QByteArray& a, const QByteArray& b);
    // Lock-out after the n-th failure in a row: none below 5, then 30 s doubling, at most 900 s.
    static std::chrono::seconds lockoutFor(int failures);

private:
    static void makeProof();
    static QCoro::Task<> recordFailure();
    static QCoro::Task<> resetFailures();
};

// A secure storage read or write failed: the lock state cannot be trusted.
class LockStateUnreadable : public std::exception {
public:
    const char* what() const noexcept override { return "lock state unreadable"; }
};

} // namespace brovan
