/*
 * Drives the attachments section of one record for the UI. The list lives in the shared
 * AttachmentsListCache and is read from there by the getters; the controller itself holds the
 * record's type and id, the permission keys, the busy flag and the upload progress. Uploading,
 * opening and removing are coroutines that shut each other out through m_busy. Each holds a
 * QPointer, as the section may close while it waits, and a SessionTicket, so that the outcome of
 * an ended session is told to nobody. After an upload or a delete the record's cache entry is
 * invalidated, and the cache's changed signal makes the UI read again.
 */
#include "core/attachments/attachments_controller.h"

#include "core/access/access_control.h"
#include "core/access/access_control_provider.h"
#include "core/attachments/attachments_api.h"
#include "core/attachments/attachments_list_cache.h"
#include "core/database/scope_ticket.h"
#include "core/export/report_exporter.h"
#include "core/l10n/localization.h"
#include "core/ui/snack_bus.h"
#include "core/utils/assign.h"
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
#include "platform/connectivity.h"
#include "platform/directories.h"
#include "platform/file_dialogs.h"
#include "platform/platform.h"
#include "platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
constexpr int galleryMaxWidth = 2000;
constexpr int galleryQuality = 85;

QString t(const char* key, const QVariantMap& args = {})
{
    return Localization::instance().t(QString::fromLatin1(key), args);
}

// A photo wider than the picker's limit goes up scaled down and re-encoded, as a
// phone's gallery picker would hand it over; the copy is the caller's to remove.
std::optional<QString> galleryCopy(const QString& path)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    // No copy means that the original is uploaded: the photo is narrow enough, its size cannot be
    // read, or a later step has failed.
    if (!size.isValid() || size.width() <= galleryMaxWidth)
        return std::nullopt;
    // The JPEG written below carries no orientation mark, so the turn must go into the pixels or a
    // phone's photo could show on its side.
    reader.setAutoTransform(true);
    // The height follows the width: 4000x3000 becomes 2000x1500.
    reader.setScaledSize(QSize(galleryMaxWidth, int(std::lround(double(size.height()) * galleryMaxWidth / size.width()))));
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    QString base = AttachmentsApi::fileNameOf(path);
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot > 0)
        base.truncate(dot);
    // A folder of its own lets the copy keep the photo's name, which the server gets to see,
    // without clashing with another upload. It also lets upload() remove the folder whole.
    const QString dir = PrivateFiles::folder(u"upload-"_s + QUuid::createUuid().toString(QUuid::Id128));
    const QString out = QDir(dir).filePath(base + u".jpg"_s);
    if (dir.isEmpty() || !image.save(out, "JPEG", galleryQuality))
        return std::nullopt;
    Directories::keepFilePrivate(out);
    return out;
}
} // namespace

AttachmentsController::AttachmentsController(QObject* parent) : QObject(parent)
{
    connect(&AttachmentsListCache::instance(), &AttachmentsListCache::changed, this,
        [this](const QString& type, const QString& id) {
            // The cache is shared, so changes to other records arrive here too.
            if (type == m_entityType && id == m_entityId)
                emit listChanged();
        });
    // A list's failure is worded when read: a switch of language words it anew.
    connect(&Localization::instance(), &Localization::languageChanged, this, &AttachmentsController::listChanged);
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, [this] {
        emit permissionsChanged();
        emit stateChanged();
    });
    // The list signal is needed as well, because items(), loading() and errorText() give nothing
    // while offline.
    connect(&Platform::connectivity(), &Connectivity::onlineChanged, this, [this] {
        emit onlineChanged();
        emit stateChanged();
        emit listChanged();
    });
}

void AttachmentsController::setEntityType(const QString& type)
{
    setRecordPart(m_entityType, type);
}

void AttachmentsController::setEntityId(const QString& id)
{
    setRecordPart(m_entityId, id);
}

// Type and id share this path because the list and canAdd() depend on the pair. Setting the same
// value again emits nothing.
void AttachmentsController::setRecordPart(QString& part, const QString& value)
{
    if (!assignIfChanged(part, value))
        return;
    emit recordChanged();
    emit stateChanged();
    emit listChanged();
}

void AttachmentsController::setPermissionKeys(const QStringList& keys)
{
    if (!assignIfChanged(m_keys, keys))
        return;
    emit permissionsChanged();
    emit stateChanged();
}

void AttachmentsController::setDeleteKeys(const QStringList& keys)
{
    if (!assignIfChanged(m_deleteKeys, keys))
        return;
    emit permissionsChanged();
}

bool AttachmentsController::canDelete() const
{
    // Without delete keys, whoever may manage may also delete. Once keys are given they alone
    // decide, and canManage() no longer counts.
    return m_deleteKeys.isEmpty() ? canManage() : AccessControlProvider::current().canAny(m_deleteKeys);
}

bool AttachmentsController::online() const
{
    return Platform::connectivity().online();
}

bool AttachmentsController::canManage() const
{
    return AccessControlProvider::current().canAny(m_keys);
}

bool AttachmentsController::canAdd() const
{
    // m_unsupported is set by upload() when the server refuses this kind of record, which turns
    // adding off.
    return hasRecord() && online() && canManage() && !m_unsupported;
}

bool AttachmentsController::loading() const
{
    // Offline or without a record the cache is not asked at all, here as in errorText() and
    // items(), so nothing shows as loading or failed.
    if (!hasRecord() || !online())
        return false;
    return AttachmentsListCache::instance().get(m_entityType, m_entityId).loading;
}

QString AttachmentsController::errorText() const
{
    if (!hasRecord() || !online())
        return {};
    return AttachmentsListCache::instance().get(m_entityType, m_entityId).error;
}

// Steps are of 1024: 1023 gives "1023 B", 1536 gives "2 KB" and 1572864 gives "1.5 MB". Kilobytes
// are rounded after the step is chosen, so 1048575 gives "1024 KB".
QString AttachmentsController::sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + u" B"_s;
    if (bytes < 1048576)
        return QString::number(std::lround(double(bytes) / 1024)) + u" KB"_s;
    return QString::number(double(bytes) / 1048576, 'f', 1) + u" MB"_s;
}

QString AttachmentsController::iconFor(const std::optional<QString>& mimeType)
{
    const QString m = mimeType.value_or(QString()).toLower();
    if (m.contains(u"pdf"_s))
        return u"pdf"_s;
    // This test must come before the next one: text/csv also starts with "text/" and would
    // otherwise show as a document. The pptx type matches none of the tests and gets "file".
    if (m.contains(u"sheet"_s) || m.contains(u"excel"_s) || m.contains(u"csv"_s))
        return u"table"_s;
    if (m.contains(u"word"_s) || m.startsWith(u"text/"_s))
        return u"document"_s;
    return u"file"_s;
}

QVariantList AttachmentsController::items() const
{
    QVariantList out;
    if (!hasRecord() || !online())
        return out;
    const auto entry = AttachmentsListCache::instance().get(m_entityType, m_entityId);
    if (!entry.items)
        return out;
    for (const AttachmentItem& item : *entry.items) {
        // Size and day are each left out when unknown; with neither, the subtitle is empty.
        QStringList below;
        if (item.fileSize)
            below << sizeText(*item.fileSize);
        if (item.createdAt)
            below << BusinessDay::dayOf(*item.createdAt).toString(u"dd-MM-yyyy"_s);
        // The id is percent-encoded to stay whole inside the image URL; AttachmentImageProvider
        // decodes it. Files that are not images get an empty thumbnail.
        out << QVariantMap{{u"id"_s, item.id}, {u"fileName"_s, item.fileName}, {u"subtitle"_s, Fmt::localiseDigits(below.join(u" · "_s))},
            {u"isImage"_s, item.isImage()}, {u"icon"_s, iconFor(item.mimeType)},
            {u"thumbnail"_s, item.isImage() ? u"image://attachment/"_s + QString::fromLatin1(QUrl::toPercentEncoding(item.id)) : QString()}};
    }
    return out;
}

// An index from the UI may be out of step with the cache by now, so it is checked against the
// current entry. The item is returned by copy, which lets a coroutine keep it while the list
// changes.
std::optional<AttachmentItem> AttachmentsController::itemAt(int index) const
{
    const auto entry = AttachmentsListCache::instance().get(m_entityType, m_entityId);
    if (!entry.items || index < 0 || index >= entry.items->size())
        return std::nullopt;
    return entry.items->at(index);
}

int AttachmentsController::indexOfId(const QString& id) const
{
    const auto entry = AttachmentsListCache::instance().get(m_entityType, m_entityId);
    // An item that came without an id has an empty one; refusing an empty id here keeps openId()
    // and removeId() from picking it.
    if (!entry.items || id.isEmpty())
        return -1;
    for (int i = 0; i < entry.items->size(); ++i)
        if (entry.items->at(i).id == id)
            return i;
    return -1;
}

void AttachmentsController::openId(const QString& id)
{
    const int index = indexOfId(id);
    if (index >= 0)
        openNow(index);
}

void AttachmentsController::removeId(const QString& id)
{
    const int index = indexOfId(id);
    if (index >= 0)
        removeNow(index);
}

void AttachmentsController::setBusy(bool busy)
{
    if (!assignIfChanged(m_busy, busy))
        return;
    emit stateChanged();
}

void AttachmentsController::toast(const QString& text, bool success)
{
    SnackBus::instance().show(text, success ? u"success"_s : u"error"_s);
}

void AttachmentsController::retry()
{
    if (hasRecord())
        AttachmentsListCache::instance().invalidate(m_entityType, m_entityId);
}

void AttachmentsController::addFile()
{
    pickAndUpload(false);
}

void AttachmentsController::addImage()
{
    pickAndUpload(true);
}

QCoro::Task<> AttachmentsController::pickAndUpload(bool image)
{
    // m_busy is not set while the dialog is open, so upload() tests it again once a file is
    // chosen.
    if (m_busy || !canAdd())
        co_return;
    QPointer guard{this};
    QStringList filters;
    const QStringList exts = image ? QStringList{u"jpg"_s, u"jpeg"_s, u"png"_s, u"gif"_s, u"webp"_s, u"heic"_s}
                                   : AttachmentsApi::allowedExtensions();
    QStringList patterns;
    for (const QString& e : exts)
        patterns << u"*."_s + e;
    // Gives a single filter in Qt's form, a label followed by patterns such as "(*.jpg *.jpeg)".
    filters << t(image ? "attachments.gallery" : "attachments.file") + u" ("_s + patterns.join(u' ') + u')';
    const QString title = t("attachments.add");
    const auto chosen = co_await Platform::fileDialogs().openFile(title, filters);
    // Either the section has closed while the dialog was open, or nothing was chosen.
    if (!guard || !chosen)
        co_return;
    co_await upload(*chosen, image);
}

QCoro::Task<> AttachmentsController::upload(QString path, bool fromGallery)
{
    if (m_busy || !hasRecord())
        co_return;
    QPointer guard{this};
    setBusy(true);
    // Runs from 0 to 1 during the upload and is set to -1 at the end. The second signal is needed
    // because setBusy() has already sent its own.
    m_progress = 0;
    emit stateChanged();
    // Copied now, as the section may be pointed at another record during the upload, and the entry
    // to invalidate is the one the file went to.
    const QString type = m_entityType, id = m_entityId;
    const std::optional<QString> scaled = fromGallery ? galleryCopy(path) : std::nullopt;
    // The session the file goes up in: once it has ended (a sign-out, another sign-in, a
    // switch) the answer is the last company's, and the next user hears nothing of it.
    const SessionTicket sameSession;
    const auto told = [&guard, &sameSession] { return guard && sameSession(); };
    try {
        // Holds its own copy of the guard, since it travels into the request and may be called
        // after the section has gone. A total of 0 or less is skipped, so nothing is divided by
        // it; 2621440 of 10485760 bytes gives 0.25.
        auto progress = [guard](qint64 sent, qint64 total) {
            if (guard && total > 0) {
                guard->m_progress = double(sent) / double(total);
                emit guard->stateChanged();
            }
        };
        const QString source = scaled.value_or(path);
        co_await AttachmentsApi::instance().upload(type, id, source, std::nullopt, progress);
        // The list is read again also when the section has closed meanwhile.
        if (sameSession())
            AttachmentsListCache::instance().invalidate(type, id);
        if (told())
            toast(t("attachments.uploaded"), true);
    } catch (const AttachmentException& e) {
        // AttachmentException is a std::exception too, so its handler must stand first. Its
        // message is shown as it is, while the handler below wraps what() in a general text.
        if (told() && e.kind() == AttachmentErrorKind::UnsupportedEntity)
            m_unsupported = true;
        if (told())
            toast(e.message(), false);
    } catch (const std::exception& e) {
        if (told())
            toast(t("attachments.errors.upload_failed", {{u"error"_s, QString::fromUtf8(e.what())}}), false);
    }
    // Runs after success and failure alike, and before the guard check, so the scaled copy goes
    // even when the section has closed. The picked original is left alone.
    if (scaled)
        QDir(QFileInfo(*scaled).absolutePath()).removeRecursively();
    if (!guard)
        co_return;
    // The flag is set directly and not through setBusy(), so that one signal covers both changes.
    m_progress = -1;
    m_busy = false;
    emit stateChanged();
}

void AttachmentsController::open(int index)
{
    openNow(index);
}

QCoro::Task<> AttachmentsController::openNow(int index)
{
    const auto item = itemAt(index);
    if (m_busy || !item)
        co_return;
    QPointer guard{this};
    setBusy(true);
    const SessionTicket session;
    try {
        const QString path = co_await AttachmentsApi::instance().download(*item);
        if (!session) {
            // One company's paper, come after its session ended (a sign-out, another
            // sign-in, a switch): shown or offered to nobody, and its copy goes.
            QFile::remove(path);
        } else if (AttachmentsApi::mayOpenWithSystem(item->fileName)) {
            // The copy stays on disk, since the other program still has to read it; sweepCopies()
            // removes it later.
            if (!ReportExporter::openLocalFile(path) && guard)
                toast(t("attachments.no_app"), false);
        } else {
            // A type outside the allowed list is never handed to the system to run:
            // it is only offered for saving, and the temporary copy goes at once.
            struct Remove {
                // The destructor removes the copy on each way out of this branch, be it a
                // cancelled dialog or a failed move. After a successful move nothing is left at
                // the path and the removal has no effect.
                QString path;
                ~Remove() { QFile::remove(path); }
            } remove{path};
            const QString name = ReportExporter::safeFilename(item->fileName);
            const QString downloads = ReportExporter::downloadsFolder();
            // Arguments made first: g++ 12 mishandles temporaries inside a co_await.
            const QString title = t("export.save_dialog_title");
            // Without a downloads folder the dialog is given the bare file name.
            const QString suggested = downloads.isEmpty() ? name : QDir(downloads).filePath(name);
            const QStringList filters;
            const auto chosen = co_await Platform::fileDialogs().saveFile(title, suggested, filters);
            if (chosen && !chosen->trimmed().isEmpty()) {
                // The copy takes the place of a file already there in one step: a save
                // that fails halfway (a full disk) keeps the old file instead of losing
                // both. The copy is ours to give away: it would be removed next.
                if (!PrivateFiles::moveOver(path, *chosen))
                    throw std::runtime_error(QStringLiteral("cannot write %1").arg(*chosen).toStdString());
                if (guard)
                    toast(t("export.saved_to", {{u"path"_s, *chosen}}), true);
            }
        }
    } catch (const AttachmentException& e) {
        // A failure that comes after its session ended is told to nobody, as its paper
        // would have been shown to nobody.
        if (guard && session)
            toast(e.message(), false);
    } catch (const std::exception& e) {
        // Covers local failures, such as the folder or the write in download() and the move above.
        if (guard && session)
            toast(t("attachments.errors.open_failed", {{u"error"_s, QString::fromUtf8(e.what())}}), false);
    }
    // Failures were caught above, so this is reached after them too; left set, m_busy would block
    // all later actions of the section.
    if (guard)
        setBusy(false);
}

void AttachmentsController::remove(int index)
{
    removeNow(index);
}

QCoro::Task<> AttachmentsController::removeNow(int index)
{
    const auto item = itemAt(index);
    // The right to delete is asked here again, whatever the UI offered, because it may have
    // changed since.
    if (m_busy || !item || !canDelete())
        co_return;
    QPointer guard{this};
    setBusy(true);
    const QString type = m_entityType, id = m_entityId;
    // As an upload: a delete answered after its session ended is told to nobody.
    const SessionTicket sameSession;
    const auto told = [&guard, &sameSession] { return guard && sameSession(); };
    try {
        co_await AttachmentsApi::instance().remove(item->id);
        // Does not ask for the guard: the cache is shared, so its entry is out of date even when
        // this section has closed.
        if (sameSession())
            AttachmentsListCache::instance().invalidate(type, id);
        if (told())
            toast(t("attachments.deleted"), true);
    } catch (const AttachmentException& e) {
        if (told())
            toast(e.message(), false);
    } catch (const std::exception&) {
        // Unlike in upload() and openNow(), the exception's own words are not shown.
        if (told())
            toast(t("attachments.errors.generic"), false);
    }
    if (guard)
        setBusy(false);
}

} // namespace brovan
