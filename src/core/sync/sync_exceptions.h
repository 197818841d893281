#pragma once

#include <QString>
#include <exception>

namespace brovan {

// A push that has to wait: the row refers to a record that is not on the server yet.
// Thrown by the payload steps, caught only by the push run, never counted as a retry.
class DeferredOpException : public std::exception {
public:
    explicit DeferredOpException(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) { }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// An incoming change that cannot be applied yet (its parent is missing or has an
// unsent local edit); the pull parks it and tries again later.
class UnappliableChangeException : public std::exception {
public:
    explicit UnappliableChangeException(QString message)
        : m_message(std::move(message)), m_what((QStringLiteral("UnappliableChangeException: ") + m_message).toUtf8())
    {
    }
    const QString& message() const { return m_message; }
    QString toString() const { return QString::fromUtf8(m_what); }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// A push that failed in an ordinary way with a ready text (counted like any failure).
class PushFailure : public std::exception {
public:
    explicit PushFailure(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) { }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

} // namespace brovan
