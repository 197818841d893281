#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace brovan {

// A banking failure with the text the screen shows: a write refused before it reached
// the database, or a statement import's failure (BankImportException).
class BankingException : public std::exception {
public:
    explicit BankingException(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) { }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

} // namespace brovan
