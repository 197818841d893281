/*
 * Talks to the server's attachments resource and looks after the local copies it downloads. An
 * upload is checked by name and size before anything is sent. Requests run through mapped(), which
 * turns an ApiError into an AttachmentException, while local trouble such as a missing file or a
 * failed write comes out as std::runtime_error, so callers need a handler for both. Downloads are
 * written to a private folder under a fixed name prefix, and sweepCopies() finds them by that
 * prefix, before each new download and when the program quits.
 */
#include "core/attachments/attachments_api.h"

#include "core/network/api_client.h"
#include "core/network/api_config.h"
#include "core/network/api_error.h"
#include "platform/directories.h"
#include "platform/private_files.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
struct AllowedType {
    const char16_t* extension;
    const char16_t* mime;
};
// Both allowedExtensions() and mimeFor() read this table, and through mimeFor() so do validate()
// and mayOpenWithSystem(): a type added here can be uploaded and is also handed to the system to
// open. Extensions must be in lower case, since mimeFor() lowers the name's extension before
// comparing.
constexpr AllowedType allowedTypes[] = {
    {u"jpg", u"image/jpeg"},
    {u"jpeg", u"image/jpeg"},
    {u"png", u"image/png"},
    {u"gif", u"image/gif"},
    {u"webp", u"image/webp"},
    {u"heic", u"image/heic"},
    {u"pdf", u"application/pdf"},
    {u"doc", u"application/msword"},
    {u"docx", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {u"xlsx", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {u"pptx", u"application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {u"xls", u"application/vnd.ms-excel"},
    {u"txt", u"text/plain"},
    {u"csv", u"text/csv"},
};

QString segment(const QString& id)
{
    // One path segment whatever the id holds ("/", "?", "#", "..").
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// Reserved and control characters become "_": the result is a single file name.
QString safeComponent(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || QStringView(u"\\/:*?\"<>|").contains(c))
            out += u'_';
        else
            out += c;
    }
    return out;
}

// Takes the task by value, so the coroutine's own frame keeps it alive while it runs. Only
// ApiError is translated; other exceptions pass through unchanged.
template <class Task> auto mapped(Task task) -> Task
{
    try {
        co_return co_await std::move(task);
    } catch (const ApiError& e) {
        throw AttachmentException::fromApiError(e);
    }
}

constexpr auto copyPrefix = "attach_";
} // namespace

AttachmentsApi& AttachmentsApi::instance()
{
    // Created once and not deleted. The quit handler is connected only if the application object
    // already exists at the first call.
    static AttachmentsApi* api = [] {
        auto* a = new AttachmentsApi;
        // A copy opened by another program is that program's until this one quits.
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { sweepCopies(0); });
        return a;
    }();
    return *api;
}

QStringList AttachmentsApi::allowedExtensions()
{
    QStringList out;
    for (const auto& t : allowedTypes)
        out << QString::fromUtf16(t.extension);
    return out;
}

std::optional<QString> AttachmentsApi::mimeFor(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A name without a dot, or with one at its very end, has no type. Only the last extension
    // counts: "scan.PDF" gives application/pdf, "scan.pdf.exe" gives nothing.
    if (dot < 0 || dot == fileName.size() - 1)
        return std::nullopt;
    const QString ext = fileName.mid(dot + 1).toLower();
    for (const auto& t : allowedTypes)
        if (ext == QStringView(t.extension))
            return QString::fromUtf16(t.mime);
    return std::nullopt;
}

QString AttachmentsApi::validate(const QString& fileName, qint64 size)
{
    const auto mime = mimeFor(fileName);
    if (!mime)
        throw AttachmentException(AttachmentErrorKind::FileType);
    // The limit itself passes: 10485760 bytes are accepted, 10485761 are not. As the type is
    // checked first, a huge file of a wrong type is reported as FileType.
    if (size > maxBytes)
        throw AttachmentException(AttachmentErrorKind::TooLarge);
    return *mime;
}

QString AttachmentsApi::fileNameOf(const QString& path)
{
    // An absent separator gives -1, so a bare name is cut at 0 and comes back whole.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

bool AttachmentsApi::mayOpenWithSystem(const QString& fileName)
{
    return mimeFor(fileName).has_value();
}

QString AttachmentsApi::localCopyName(const QString& id, const QString& fileName)
{
    QString name = safeComponent(fileName);
    // Keep well inside the 255 bytes a file name may have, extension included (a
    // Bengali letter takes three bytes in UTF-8).
    constexpr qsizetype maxNameBytes = 150;
    if (name.toUtf8().size() > maxNameBytes) {
        const qsizetype dot = name.lastIndexOf(u'.');
        // An ending counts as an extension only if it has at most ten characters with its dot and
        // something stands before it; otherwise it is shortened like the rest of the name.
        const QString ext = dot > 0 && name.size() - dot <= 10 ? name.mid(dot) : QString();
        QString stem = name.left(name.size() - ext.size());
        // Characters are dropped but bytes are counted: sixty Bengali letters and ".pdf" make 184
        // bytes, so the stem shrinks to 48 letters (148 bytes in all). A surrogate pair goes as a
        // whole, since half of one is not valid text.
        while (!stem.isEmpty() && (stem + ext).toUtf8().size() > maxNameBytes)
            stem.chop(stem.size() > 1 && stem.at(stem.size() - 1).isLowSurrogate() ? 2 : 1);
        name = stem + ext;
    }
    // With a plain ASCII id the whole name has at most 7 + 64 + 1 + 150 = 222 bytes.
    return QString::fromLatin1(copyPrefix) + safeComponent(id).left(64) + u'_' + name;
}

QString AttachmentsApi::downloadUrl(const QString& id)
{
    QString base = ApiConfig::baseUrl();
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + u"/attachments/"_s + segment(id) + u"/download"_s;
}

QCoro::Task<AttachmentItem> AttachmentsApi::upload(QString entityType, QString entityId, QString filePath,
    std::optional<QString> category, Progress progress)
{
    const QString name = fileNameOf(filePath);
    const QFileInfo info(filePath);
    if (!info.exists() || !info.isFile())
        throw std::runtime_error(QStringLiteral("cannot read %1").arg(filePath).toStdString());
    const QString mime = validate(name, info.size());

    ApiRequest request;
    request.method = "POST";
    request.path = u"/attachments"_s;
    const QString cat = category ? category->trimmed() : QString();
    // The line breaks keep the parts apart: type "a" with id "bc" gives other bytes than "ab" with
    // "c". The category goes in trimmed, just as the form sends it.
    request.sameChange = ApiRequest::fileChange(filePath, (entityType + u'\n' + entityId + u'\n' + cat).toUtf8());
    // Builds a new body on each call from values captured by copy, so it does not lean on this
    // coroutine's locals. A QHttpMultiPart reads its file while it is being sent, so a used one
    // cannot simply be sent again.
    request.multipart = [entityType, entityId, cat, filePath, name, mime]() {
        auto* parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        appendFormField(parts, "entityType", entityType);
        appendFormField(parts, "entityId", entityId);
        if (!cat.isEmpty())
            appendFormField(parts, "category", cat);
        appendFormFile(parts, filePath, name, mime.toUtf8());
        return parts;
    };
    request.uploadProgress = std::move(progress);
    const ApiResponse response = co_await mapped(ApiClient::instance().send(std::move(request)));
    const QJsonValue body = ApiClient::unwrap(response);
    // Without an object there is no item to return, so even an answer that came without an error
    // ends as a failure here.
    if (!body.isObject())
        throw AttachmentException(AttachmentErrorKind::Other);
    co_return AttachmentItem::fromJson(body.toObject());
}

QCoro::Task<QList<AttachmentItem>> AttachmentsApi::list(QString entityType, QString entityId)
{
    QUrlQuery query;
    query.addQueryItem(u"entityType"_s, entityType);
    query.addQueryItem(u"entityId"_s, entityId);
    const ApiResponse response = co_await mapped(ApiClient::instance().getData(u"/attachments"_s, query));
    QJsonValue body = ApiClient::unwrap(response);
    // The list may come bare or under "items". Any other shape gives an empty list and not an
    // error, and entries that are not objects are skipped.
    if (body.isObject())
        body = body.toObject().value(u"items"_s);
    QList<AttachmentItem> items;
    if (!body.isArray())
        co_return items;
    for (const QJsonValue& v : body.toArray())
        if (v.isObject())
            items.append(AttachmentItem::fromJson(v.toObject()));
    co_return items;
}

QCoro::Task<QString> AttachmentsApi::download(AttachmentItem item)
{
    const QString dir = PrivateFiles::folder(u"attachments"_s);
    // Without the program's own folder the copy has nowhere private to go: a name
    // without a folder would land in whatever folder the program was started from.
    if (dir.isEmpty())
        throw std::runtime_error("cannot make the folder for attachment copies");
    // Yesterday's copies have long been read by whatever opened them.
    sweepCopies(24 * 3600);
    // The path depends on the id and file name alone, so downloading the same attachment again
    // writes to the same place.
    const QString target = QDir(dir).filePath(localCopyName(item.id, item.fileName));

    ApiRequest request;
    request.path = u"/attachments/"_s + segment(item.id) + u"/download"_s;
    request.decodeJson = false;
    request.headers.append({QByteArray("Accept"), QByteArray("*/*")});
    const ApiResponse response = co_await mapped(ApiClient::instance().send(std::move(request)));
    if (QString error; !PrivateFiles::write(target, response.raw, &error))
        throw std::runtime_error(error.toStdString());
    co_return target;
}

QCoro::Task<> AttachmentsApi::remove(QString id)
{
    co_await mapped(ApiClient::instance().deleteData(u"/attachments/"_s + segment(id)));
}

int AttachmentsApi::sweepCopies(qint64 maxAgeSecs)
{
    const QString folder = PrivateFiles::folder(u"attachments"_s);
    if (folder.isEmpty())
        return 0; // QDir("") is the folder the program was started from
    QDir dir(folder);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int removed = 0;
    const auto entries = dir.entryInfoList({QString::fromLatin1(copyPrefix) + u'*'}, QDir::Files);
    // With 0 or less each copy goes whatever its time. Otherwise it must be strictly older: at
    // 86400 a copy exactly one day old stays, as does one dated in the future. A copy that cannot
    // be removed is not counted and is tried again by the next sweep.
    for (const QFileInfo& f : entries)
        if (maxAgeSecs <= 0 || f.lastModified().toUTC().secsTo(now) > maxAgeSecs)
            removed += QFile::remove(f.absoluteFilePath()) ? 1 : 0;
    return removed;
}

} // namespace brovan
