#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace brovan {

// A push that has to wait: the row refers to a record that is not on the server yet.
// Thrown by the payload steps, caught only by the push run, never counted as a retry.
// When the record waited for is known (its type and local id), the push can tell a row
// that waits for a parent on its way from one whose parent will never arrive.
class DeferredOpException : public std::exception {
public:
    struct Awaited {
        QString entityType;
        qint64 localId = 0;
    };
    explicit DeferredOpException(QString message, std::optional<Awaited> awaited = std::nullopt)
        : m_message(std::move(message)), m_what(m_message.toUtf8()), m_awaited(std::move(awaited))
    {
    }
    const QString& message() const { return m_message; }
    const std::optional<Awaited>& awaited() const { return m_awaited; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
    std::optional<Awaited> m_awaited;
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
    // final: no retry can mend it (the row fails at once and is listed as refused).
    explicit PushFailure(QString message, bool final = false)
        : m_message(std::move(message)), m_what(m_message.toUtf8()), m_final(final)
    {
    }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }
    bool isFinal() const { return m_final; }

private:
    QString m_message;
    QByteArray m_what;
    bool m_final = false;
};

} // namespace brovan
