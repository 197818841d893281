#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace brovan {

// One file attached to a server record. Nothing of it is kept in the local database:
// the files live on the company's server only.
struct AttachmentItem {
    QString id;
    QString fileName;
    std::optional<QString> mimeType;
    std::optional<qint64> fileSize;
    std::optional<QDateTime> createdAt;

    bool isImage() const { return mimeType.value_or(QString()).toLower().startsWith(QStringLiteral("image/")); }

    // The server's object: "fileName", else "file_name", else "file"; "fileSize" only
    // when it is a whole number (or a text of digits); "createdAt" as ISO 8601.
    static AttachmentItem fromJson(const QJsonObject& o);

    bool operator==(const AttachmentItem&) const = default;
};

} // namespace brovan
