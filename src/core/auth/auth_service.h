#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <exception>
#include <optional>

namespace brovan {

class ApiError;

// A failed sign-in step; `message()` is the ready user text.
class AuthException : public std::exception {
public:
    explicit AuthException(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8())
    {
    }
    QString message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The server wants the authenticator code: nothing was stored; ask and sign in again.
class TwoFactorRequiredException : public std::exception {
public:
    const char* what() const noexcept override { return "two-factor code required"; }
};

// Signing in and out against the company server: password, SMS code, authenticator
// code, signup of a new company, logout with its local clean-up. A successful sign-in
// stores the session (which switches the root view) and the session profile.
class AuthService {
public:
    static QCoro::Task<> login(QString identifier, QString password, std::optional<QString> twoFactorCode = std::nullopt);
    static QCoro::Task<> requestLoginOtp(QString phone);
    static QCoro::Task<> loginWithOtp(QString phone, QString otp, std::optional<QString> twoFactorCode = std::nullopt);
    static QCoro::Task<> requestSignupOtp(QString phone);
    static QCoro::Task<QString> verifySignupOtp(QString phone, QString otp);
    static QCoro::Task<> registerCompany(QString email, QString fullName, QString password, QString signupToken,
        QString tenantName);
    // Signs out; with resetDatabase the local business rows are wiped too.
    static QCoro::Task<> logout(bool resetDatabase);
    // Outbox rows not sent yet (0 when no database is installed).
    static QCoro::Task<int> pendingUnsyncedCount();
    // The same, 0 when the count cannot be read: a step that only warns of unsent rows
    // (signing in or out) is never blocked by it.
    static QCoro::Task<int> pendingUnsyncedCountOrNone();
    // Whether the credential store keeps what is written to it (a write, then removed).
    static QCoro::Task<bool> secureStorageKeepsSecrets();
    static constexpr auto storageCheckKey = "secure_storage_check";

    // Tenant slug for a company name: lower case, runs of other characters as "-",
    // cut to 30, then "-" and a time suffix (milliseconds in base 36 less 4 leading).
    static QString slugifyTenant(const QString& name, qint64 nowMs);
    static QString slugifyTenant(const QString& name);

    // The message rules: of the password sign-in, and of every other operation.
    static QString loginMessage(const ApiError& error);
    static QString signupMessage(const ApiError& error, const QString& fallback);

private:
    static QCoro::Task<> persistSession(QJsonObject answer, QString fallbackEmail);
    static QCoro::Task<> signInWith(QString path, QJsonObject body, QString fallbackEmail, bool passwordRule,
        QString fallbackKey);
};

} // namespace brovan
