/*
 * Turns the server's JSON object for an attachment into an AttachmentItem and is lenient about
 * types: an id or name may come as a number, a size as text. A missing id, name or size does not
 * fail the parse but leaves an empty string, a default or an empty optional.
 */
#include "core/attachments/attachment_item.h"

#include "core/network/json_read.h"

#include <QJsonValue>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
// The ids 17 and "17" give the same text, so they compare equal in either form. Null, arrays and
// objects give an empty string.
QString textOf(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Whole ids print without a fraction: 17, not 17.0.
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 9.0e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    if (v.isBool())
        return v.toBool() ? u"true"_s : u"false"_s;
    return {};
}

std::optional<qint64> sizeOf(const QJsonValue& v)
{
    QString digits;
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Below 9.0e15 a double still holds each whole number exactly (2^53 is about 9.007e15), so
        // the cast loses nothing: 2048.0 gives 2048, 1.5 gives no size.
        if (!std::isfinite(d) || d != std::floor(d) || std::abs(d) >= 9.0e15)
            return std::nullopt;
        return qint64(d);
    }
    if (!v.isString())
        return std::nullopt;
    digits = v.toString();
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}
} // namespace

AttachmentItem AttachmentItem::fromJson(const QJsonObject& o)
{
    AttachmentItem item;
    item.id = textOf(o.value(u"id"_s));
    QJsonValue name = o.value(u"fileName"_s);
    if (name.isUndefined() || name.isNull())
        name = o.value(u"file_name"_s);
    item.fileName = name.isUndefined() || name.isNull() ? u"file"_s : textOf(name);
    const QJsonValue mime = o.value(u"mimeType"_s);
    if (mime.isString())
        item.mimeType = mime.toString();
    item.fileSize = sizeOf(o.value(u"fileSize"_s));
    // A time written without an offset is the shop's wall time, as the server writes it,
    // whatever zone this computer runs in.
    item.createdAt = JsonRead::isoDate(o.value(u"createdAt"_s));
    return item;
}

} // namespace brovan
