#pragma once

#include "core/attachments/attachment_exception.h"
#include "core/attachments/attachment_item.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

namespace brovan {

// The one client of the server's attachments resource: upload a file to a record,
// list a record's files, download one to a temporary file, delete one. Every call goes
// through the shared ApiClient (base address, bearer token, token refresh); every HTTP
// failure reaches the caller as an AttachmentException.
class AttachmentsApi {
public:
    static constexpr qint64 maxBytes = 10485760; // 10 MiB, inclusive
    using Progress = std::function<void(qint64 sent, qint64 total)>;

    static AttachmentsApi& instance();

    // The upload's own check first (type, size), then one multipart POST: the text
    // parts, then the file streamed from disk.
    QCoro::Task<AttachmentItem> upload(QString entityType, QString entityId, QString filePath,
        std::optional<QString> category = std::nullopt, Progress progress = {});
    QCoro::Task<QList<AttachmentItem>> list(QString entityType, QString entityId);
    // Saves the file into the temporary directory and gives its full path.
    QCoro::Task<QString> download(AttachmentItem item);
    QCoro::Task<> remove(QString id);

    static QString downloadUrl(const QString& id);
    static QStringList allowedExtensions();
    static std::optional<QString> mimeFor(const QString& fileName);
    static QString validate(const QString& fileName, qint64 size); // throws AttachmentException
    static QString fileNameOf(const QString& path);
    // "attach_" + id + "_" + name, each made safe as one file name: no separators,
    // no reserved or control characters, so a server's id or name never leaves the
    // temporary directory.
    static QString localCopyName(const QString& id, const QString& fileName);
    // Whether the system may open a downloaded copy itself (its extension is one of the
    // allowed types); anything else is only offered for saving.
    static bool mayOpenWithSystem(const QString& fileName);
    // Removes downloaded copies older than maxAgeSecs (all of them with 0).
    static int sweepCopies(qint64 maxAgeSecs);

private:
    AttachmentsApi() = default;
};

} // namespace brovan
