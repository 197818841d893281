#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>

namespace brovan {

class ApiError;

enum class AttachmentErrorKind { UnsupportedEntity, FileType, TooLarge, Forbidden, Network, Other };

// A failure of the attachments client, with a message ready to show. Only `Other`
// shows the server's own words; the other kinds carry them but show their own text.
class AttachmentException : public std::exception {
public:
    explicit AttachmentException(AttachmentErrorKind kind, std::optional<QString> serverMessage = std::nullopt);

    AttachmentErrorKind kind() const { return m_kind; }
    const std::optional<QString>& serverMessage() const { return m_serverMessage; }
    QString message() const;
    const char* what() const noexcept override { return m_what.constData(); }

    // The kind from the status (and, for a 400, the server's words).
    static AttachmentException fromApiError(const ApiError& error);

private:
    AttachmentErrorKind m_kind;
    std::optional<QString> m_serverMessage;
    QByteArray m_what;
};

} // namespace brovan
