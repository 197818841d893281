#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <exception>
#include <optional>

namespace brovan {

// A failed export, ready to show: the server's own words when it sent usable ones,
// else the translated key with its arguments.
class ExportException : public std::exception {
public:
    explicit ExportException(QString key, QVariantMap args = {}, std::optional<QString> serverMessage = std::nullopt);

    const QString& key() const { return m_key; }
    const QVariantMap& args() const { return m_args; }
    const std::optional<QString>& serverMessage() const { return m_serverMessage; }
    QString message() const;
    QString toString() const { return m_serverMessage ? *m_serverMessage : m_key; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_key;
    QVariantMap m_args;
    std::optional<QString> m_serverMessage;
    QByteArray m_what;
};

// The user closed the save dialog: never shown.
class ExportCancelled : public ExportException {
public:
    ExportCancelled() : ExportException(QStringLiteral("export.cancelled")) { }
};

} // namespace brovan
