/*
 * Sorts failed attachment calls into error kinds and gives each kind its translated text. The HTTP
 * status decides first; for a 400 the wording of the server's message decides. The server's own
 * text is shown only for the kind Other, and a generic text stands in when there is none. The
 * bytes in m_what are fixed at construction, while message() looks its text up at each call.
 */
#include "core/attachments/attachment_exception.h"

#include "core/l10n/localization.h"
#include "core/network/api_error.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

// message() runs inside the initializer list and reads m_kind and m_serverMessage, so both must
// stay declared before m_what.
AttachmentException::AttachmentException(AttachmentErrorKind kind, std::optional<QString> serverMessage)
    : m_kind(kind), m_serverMessage(std::move(serverMessage)), m_what(message().toUtf8())
{
}

QString AttachmentException::message() const
{
    auto& l10n = Localization::instance();
    switch (m_kind) {
    case AttachmentErrorKind::UnsupportedEntity:
        return l10n.t(u"attachments.errors.unsupported"_s);
    case AttachmentErrorKind::FileType:
        return l10n.t(u"attachments.errors.file_type"_s);
    case AttachmentErrorKind::TooLarge:
        return l10n.t(u"attachments.errors.too_large"_s);
    case AttachmentErrorKind::Forbidden:
        return l10n.t(u"attachments.errors.forbidden"_s);
    case AttachmentErrorKind::Network:
        return l10n.t(u"attachments.errors.network"_s);
    case AttachmentErrorKind::Other:
        break;
    }
    if (m_serverMessage && !m_serverMessage->isEmpty())
        return *m_serverMessage;
    return l10n.t(u"attachments.errors.generic"_s);
}

namespace {
// A list is joined into one text, so ["a","b"] gives "a, b". A body that is no object, or a
// missing or null message, gives none, which also skips the wording tests for a 400.
std::optional<QString> messageOf(const QJsonValue& body)
{
    if (!body.isObject())
        return std::nullopt;
    const QJsonValue m = body.toObject().value(u"message"_s);
    if (m.isUndefined() || m.isNull())
        return std::nullopt;
    if (m.isArray()) {
        QStringList parts;
        for (const QJsonValue& v : m.toArray())
            parts << (v.isString() ? v.toString() : v.toVariant().toString());
        return parts.join(u", "_s);
    }
    if (m.isString())
        return m.toString();
    return m.toVariant().toString();
}
} // namespace

AttachmentException AttachmentException::fromApiError(const ApiError& error)
{
    const std::optional<int> status = error.hasResponse() ? error.status() : std::nullopt;
    // No response, or a status of 0, means no HTTP answer to judge, so it counts as a network
    // failure.
    if (!status || *status == 0)
        return AttachmentException(AttachmentErrorKind::Network);
    const std::optional<QString> message = messageOf(error.body());
    AttachmentErrorKind kind = AttachmentErrorKind::Other;
    if (*status == 413) {
        kind = AttachmentErrorKind::TooLarge;
    } else if (*status == 403) {
        kind = AttachmentErrorKind::Forbidden;
    } else if (*status == 400 && message) {
        // The first match wins: a text naming both "entity type" and "too large" is
        // UnsupportedEntity. The last test can use the unlowered text, as Bengali script has no
        // letter case. A 400 that matches nothing stays Other and shows the server's text.
        const QString lower = message->toLower();
        if (lower.contains(u"entity type"_s))
            kind = AttachmentErrorKind::UnsupportedEntity;
        else if (lower.contains(u"too large"_s))
            kind = AttachmentErrorKind::TooLarge;
        else if (message->contains(u"ধরনের ফাইল"_s))
            kind = AttachmentErrorKind::FileType;
    }
    // The message goes along with each kind, though message() shows it only for Other.
    return AttachmentException(kind, message);
}

} // namespace brovan
