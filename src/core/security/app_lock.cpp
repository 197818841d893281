/*
 * Keeps a PIN lock in the secure storage and issues one-time proofs of a passed check in memory.
 * setPin stores a salted hash; verifyPin derives the same hash from the attempt and compares.
 * Failures are counted in the storage and lead to growing lock-outs, which a right PIN or a passed
 * biometric check clears. Either success also makes a proof, which must be taken and then
 * redeemed, in that order.
 */
#include "core/security/app_lock.h"

#include "platform/platform.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <utility>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
// Keeps an absent key apart from a failed read: the first gives no value, the second throws, so a
// storage that cannot be read is not mistaken for one without a PIN.
QCoro::Task<std::optional<QString>> readOrThrow(QString key)
{
    const SecureRead r = co_await Platform::secureStorage().read(key);
    if (r.failed())
        throw LockStateUnreadable();
    co_return r.valueOrNone();
}

QCoro::Task<> writeOrThrow(QString key, QString value)
{
    if (!co_await Platform::secureStorage().write(key, value))
        throw LockStateUnreadable();
}

QCoro::Task<> removeOrThrow(QString key)
{
    if (!co_await Platform::secureStorage().remove(key))
        throw LockStateUnreadable();
}

// The process holds one proof at a time. Its text moves from made to issued and is then emptied,
// while the time stays that of the check.
struct Proof {
    QString made;   // waiting for takeProof
    QString issued; // handed out, waiting for redeemProof
    QDateTime at;
};
Proof& proof()
{
    static Proof p;
    return p;
}

// The text carries no zone offset, so lockoutRemaining reads it back as local time.
QString localIso(const QDateTime& t)
{
    return t.toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
}
} // namespace

QByteArray AppLock::randomSalt()
{
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return salt;
}

QCoro::Task<QByteArray> AppLock::derive(QString pin, QByteArray salt)
{
    // The PIN and salt are captured by value, because the work runs on another thread.
    QFuture<QByteArray> work = QtConcurrent::run([pin, salt] {
        return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.toUtf8(), salt, iterations, 32);
    });
    co_await work;
    co_return work.result();
}

bool AppLock::constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    // Only the contents are compared in constant time; a different length answers at once.
    if (a.size() != b.size())
        return false;
    unsigned char acc = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        acc |= static_cast<unsigned char>(a[i] ^ b[i]);
    return acc == 0;
}

std::chrono::seconds AppLock::lockoutFor(int failures)
{
    if (failures < 5)
        return std::chrono::seconds(0);
    // The fifth failure gives 30 s and the seventh 30 << 2 = 120 s; the tenth would give 960 s and
    // is cut to 900 s. Capping the exponent keeps the shift small for large counts.
    const int exponent = std::min(failures - 5, 10);
    return std::chrono::seconds(std::min<qint64>(30LL << exponent, 900));
}

QCoro::Task<> AppLock::setPin(QString pin)
{
    const QByteArray salt = randomSalt();
    const QByteArray key = co_await derive(pin, salt);
    const QString saltText = QString::fromLatin1(salt.toBase64());
    const QString hashText = QString::fromLatin1(key.toBase64());
    // isPinSet looks at the hash alone, so it goes last: a first set-up that fails after the salt
    // leaves no PIN set.
    co_await writeOrThrow(saltKey, saltText);
    co_await writeOrThrow(hashKey, hashText);
}

QCoro::Task<bool> AppLock::verifyPin(QString pin)
{
    const auto remaining = co_await lockoutRemaining();
    if (remaining.count() > 0) {
        // The PIN is not looked at during a lock-out, but the attempt counts: a sixth try within
        // the first 30 s sets a new wait of 60 s from now.
        co_await recordFailure();
        co_return false;
    }
    const auto salt = co_await readOrThrow(saltKey);
    const auto hash = co_await readOrThrow(hashKey);
    if (!salt || !hash)
        co_return false;
    const QByteArray saltBytes = QByteArray::fromBase64(salt->toLatin1());
    const QByteArray stored = QByteArray::fromBase64(hash->toLatin1());
    const QByteArray derived = co_await derive(pin, saltBytes);
    if (constantTimeEquals(stored, derived)) {
        // If clearing the failures throws, no proof is made.
        co_await resetFailures();
        makeProof();
        co_return true;
    }
    co_await recordFailure();
    co_return false;
}

QCoro::Task<> AppLock::recordFailure()
{
    const auto stored = co_await readOrThrow(failuresKey);
    bool ok = false;
    int count = stored ? stored->toInt(&ok) : 0;
    // A missing count and one that is not a number both start again from 0.
    if (!ok)
        count = 0;
    const int n = count + 1;
    const QString countText = QString::number(n);
    co_await writeOrThrow(failuresKey, countText);
    const auto lockout = lockoutFor(n);
    if (lockout.count() > 0) {
        const QString until = localIso(Platform::clock().now().addSecs(lockout.count()));
        co_await writeOrThrow(lockedUntilKey, until);
    }
}

QCoro::Task<> AppLock::resetFailures()
{
    co_await removeOrThrow(failuresKey);
    co_await removeOrThrow(lockedUntilKey);
}

QCoro::Task<> AppLock::clearPin()
{
    // The hash goes first: once it is removed isPinSet says no, even if a later removal throws.
    co_await removeOrThrow(hashKey);
    co_await removeOrThrow(saltKey);
    co_await removeOrThrow(biometricKey);
    co_await resetFailures();
}

QCoro::Task<bool> AppLock::isPinSet()
{
    const auto hash = co_await readOrThrow(hashKey);
    co_return hash.has_value();
}

QCoro::Task<std::chrono::milliseconds> AppLock::lockoutRemaining()
{
    const auto until = co_await readOrThrow(lockedUntilKey);
    if (!until)
        co_return std::chrono::milliseconds(0);
    const QDateTime t = QDateTime::fromString(*until, Qt::ISODateWithMs);
    if (!t.isValid())
        co_return std::chrono::milliseconds(0);
    // Negative once the lock-out is over, hence the floor of 0 below.
    const qint64 left = Platform::clock().now().msecsTo(t);
    co_return std::chrono::milliseconds(std::max<qint64>(left, 0));
}

QCoro::Task<bool> AppLock::isBiometricEnabled()
{
    const auto v = co_await readOrThrow(biometricKey);
    co_return v && *v == u"1"_s;
}

QCoro::Task<> AppLock::setBiometricEnabled(bool on)
{
    if (on) {
        const QString one = u"1"_s;
        co_await writeOrThrow(biometricKey, one);
    } else {
        co_await removeOrThrow(biometricKey);
    }
}

bool AppLock::canUseBiometrics()
{
    auto& auth = Platform::localAuth();
    return auth.isDeviceSupported() && auth.canCheckBiometrics() && auth.availableBiometricCount() > 0;
}

QCoro::Task<bool> AppLock::authenticateBiometric(QString reason)
{
    const LocalAuth::Result r = co_await Platform::localAuth().authenticate(reason);
    if (r != LocalAuth::Result::Passed)
        co_return false;
    // A biometric pass also ends a running PIN lock-out; any other result leaves the failure count
    // as it was.
    co_await resetFailures();
    makeProof();
    co_return true;
}

void AppLock::makeProof()
{
    // Replaces the whole record, so a proof handed out earlier can no longer be redeemed.
    proof() = {QString::fromLatin1(randomSalt().toHex()), QString(), Platform::clock().now()};
}

QString AppLock::takeProof()
{
    Proof& p = proof();
    // Calling this again without a new check returns "" and also cancels the proof handed out
    // before.
    p.issued = std::exchange(p.made, QString());
    return p.issued;
}

bool AppLock::redeemProof(const QString& given)
{
    Proof& p = proof();
    // Emptied before the tests, so a wrong or late attempt spends the proof too.
    const QString issued = std::exchange(p.issued, QString());
    const bool fresh = p.at.isValid() && p.at.secsTo(Platform::clock().now()) <= proofSecs;
    return !issued.isEmpty() && fresh && constantTimeEquals(issued.toLatin1(), given.toLatin1());
}

} // namespace brovan
