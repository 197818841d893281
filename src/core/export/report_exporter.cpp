#include "core/export/report_exporter.h"

#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/api_error.h"
#include "platform/connectivity.h"
#include "platform/directories.h"
#include "platform/private_files.h"
#include "platform/file_dialogs.h"
#include "platform/platform.h"
#include "platform/url_launcher.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <QUrl>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

ReportExporter& ReportExporter::instance()
{
    static ReportExporter exporter;
    return exporter;
}

namespace {
// One file name holds at most 255 bytes on Linux and 255 UTF-16 units on Windows; a
// Bengali letter is three bytes, so a party's long name in "statement-<name>.pdf" made a
// name no disk takes, and not even the copy to be saved could be written. The stem is
// cut where a letter ends (a conjunct or a vowel sign stays with its consonant), with
// room to spare for a " (2)" the save dialog may add; a short extension is kept.
QString withinNameLimit(const QString& name)
{
    constexpr qsizetype mostBytes = 200;
    if (name.toUtf8().size() <= mostBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    const bool keepExtension = dot > 0 && name.size() - dot <= 16;
    const QString extension = keepExtension ? name.mid(dot) : QString();
    const QString stem = keepExtension ? name.left(dot) : name;
    const qsizetype room = mostBytes - extension.toUtf8().size();
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, stem);
    qsizetype end = 0, bytes = 0;
    for (qsizetype next = letters.toNextBoundary(); next > 0; next = letters.toNextBoundary()) {
        bytes += QStringView(stem).mid(end, next - end).toUtf8().size();
        if (bytes > room)
            break;
        // A letter's boundary after a virama (or a joiner) still parts a conjunct.
        const QChar last = stem.at(next - 1);
        if (last.combiningClass() != 9 && last.unicode() != 0x200D)
            end = next;
    }
    QString cut = stem.left(end);
    while (!cut.isEmpty() && (cut.endsWith(u'.') || cut.back().isSpace()))
        cut.chop(1);
    return (cut.isEmpty() ? u"export"_s : cut) + extension;
}
} // namespace

QString ReportExporter::safeFilename(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name)
        out += c.unicode() < 0x20 || QStringView(u"\\/:*?\"<>|").contains(c) ? QChar(u'_') : c;
    out = out.trimmed();
    // Windows drops trailing dots and blanks ("report.json. " is another file than it
    // seems, "..." is the folder itself).
    while (!out.isEmpty() && (out.endsWith(u'.') || out.back().isSpace()))
        out.chop(1);
    if (out.isEmpty())
        return u"export"_s;
    out = withinNameLimit(out);
    // Windows device names stay devices with any extension and in any case: "nul.json"
    // would write into nothing, "COM1.csv" to a serial port.
    static const QStringList devices{u"CON"_s, u"PRN"_s, u"AUX"_s, u"NUL"_s, u"CONIN$"_s, u"CONOUT$"_s, u"CLOCK$"_s};
    const QString stem = out.section(u'.', 0, 0).trimmed().toUpper();
    const bool numbered = stem.size() == 4 && (stem.startsWith(u"COM"_s) || stem.startsWith(u"LPT"_s))
        && (stem.at(3).isDigit() || QStringView(u"\u00B9\u00B2\u00B3").contains(stem.at(3)));
    if (devices.contains(stem) || numbered)
        out.prepend(u'_');
    return out;
}

std::optional<QString> ReportExporter::serverMessage(const QJsonValue& body)
{
    QJsonValue parsed = body;
    if (body.isString()) {
        const QJsonDocument doc = QJsonDocument::fromJson(body.toString().toUtf8());
        if (!doc.isObject())
            return std::nullopt;
        parsed = doc.object();
    }
    if (!parsed.isObject())
        return std::nullopt;
    const QJsonValue m = parsed.toObject().value(u"message"_s);
    if (m.isString() && !m.toString().trimmed().isEmpty())
        return m.toString();
    if (m.isArray() && !m.toArray().isEmpty()) {
        QStringList lines;
        for (const QJsonValue& v : m.toArray())
            lines << (v.isString() ? v.toString() : v.toVariant().toString());
        return lines.join(u'\n');
    }
    return std::nullopt;
}

std::optional<QString> ReportExporter::serverMessage(const QByteArray& body)
{
    // Malformed UTF-8 is replaced, not refused: the server's words still show.
    const QJsonDocument doc = QJsonDocument::fromJson(QString::fromUtf8(body).toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    return serverMessage(QJsonValue(doc.object()));
}

ExportException ReportExporter::exceptionFromRequestError(const ApiError& error)
{
    using K = ApiError::Kind;
    switch (error.kind()) {
    case K::ConnectionTimeout:
    case K::SendTimeout:
    case K::ReceiveTimeout:
    case K::ConnectionError:
        if (!error.hasResponse())
            return ExportException(u"export.network_error"_s);
        break;
    default:
        break;
    }
    std::optional<QString> message;
    if (error.hasResponse()) {
        const ApiResponse& r = *error.response();
        message = !r.raw.isEmpty() ? serverMessage(r.raw) : serverMessage(r.body);
    }
    const std::optional<int> status = error.hasResponse() ? error.status() : std::nullopt;
    if (status == 403)
        return ExportException(u"export.forbidden"_s, {}, message);
    if (status == 404)
        return ExportException(u"export.not_available"_s, {}, message);
    return ExportException(u"export.failed_code"_s, {{u"code"_s, status ? QString::number(*status) : u"—"_s}}, message);
}

bool ReportExporter::openLocalFile(const QString& path)
{
    return Platform::urlLauncher().open(QUrl::fromLocalFile(path));
}

std::optional<QString> ReportExporter::extensionOf(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot <= 0)
        return std::nullopt;
    return fileName.mid(dot + 1).toLower();
}

QString ReportExporter::downloadsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

QString ReportExporter::exportsFolder()
{
    return PrivateFiles::folder(u"exports"_s);
}

QCoro::Task<QString> ReportExporter::downloadAndShare(QString path, QString fileName, QString mimeType, ReportExports::Query query)
{
    if (!Platform::connectivity().online())
        throw ExportException(u"export.offline"_s);
    ApiRequest request;
    request.path = path;
    for (auto it = query.cbegin(); it != query.cend(); ++it)
        request.query.addQueryItem(it.key(), it.value());
    request.headers.append({"Accept", mimeType.toUtf8() + ", application/json;q=0.5"});
    request.decodeJson = false;
    request.receiveTimeoutMs = downloadTimeoutMs;
    QByteArray bytes;
    const SessionTicket session;
    try {
        const ApiResponse response = co_await ApiClient::instance().send(std::move(request));
        bytes = response.raw;
    } catch (const ApiError& e) {
        throw exceptionFromRequestError(e);
    }
    // The report is one user's, of one company: after a sign-out, another sign-in or a
    // switch of company it is offered to nobody (and no failure is told either).
    if (!session)
        throw ExportCancelled();
    if (bytes.isEmpty())
        throw ExportException(u"export.empty_file"_s);
    co_return co_await shareBytes(std::move(bytes), std::move(fileName));
}

QCoro::Task<QString> ReportExporter::download(ExportTarget target, QString fileName, ExportFormat format)
{
    co_return co_await downloadAndShare(target.path, fileName, mimeTypeOf(format), target.query);
}

QString ReportExporter::scratchFolder()
{
    const QString folder = exportsFolder();
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create the exports folder");
    // Left behind only by a run that ended before its save finished.
    const QDateTime dayAgo = QDateTime::currentDateTimeUtc().addDays(-1);
    for (const QFileInfo& old : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (old.lastModified().toUTC() < dayAgo)
            QDir(old.absoluteFilePath()).removeRecursively();
    // A folder of its own per export: two exports of one name never meet.
    const QString own = QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    QDir().mkpath(own);
    Directories::keepFolderPrivate(own);
    return own;
}

QCoro::Task<QString> ReportExporter::shareBytes(QByteArray bytes, QString fileName)
{
    const QString own = scratchFolder();
    const QString name = safeFilename(fileName);
    const QString temp = QDir(own).filePath(name);
    if (QString error; !PrivateFiles::write(temp, bytes, &error))
        throw std::runtime_error(error.toStdString());
    struct Cleanup {
        QString dir;
        ~Cleanup() { QDir(dir).removeRecursively(); }
    } cleanup{own};
    co_return co_await saveFileDesktop(temp, name);
}

QCoro::Task<QString> ReportExporter::saveFileDesktop(QString sourcePath, QString fileName)
{
    const std::optional<QString> ext = extensionOf(fileName);
    const QString downloads = downloadsFolder();
    const QString suggested = downloads.isEmpty() ? fileName : QDir(downloads).filePath(fileName);
    QStringList filters;
    if (ext)
        filters << u"*.%1 (*.%1)"_s.arg(*ext);
    const QString title = Localization::instance().t(u"export.save_dialog_title"_s);
    const std::optional<QString> chosen = co_await Platform::fileDialogs().saveFile(title, suggested, filters);
    if (!chosen || chosen->trimmed().isEmpty())
        throw ExportCancelled();
    QString target = *chosen;
    if (ext && !target.toLower().endsWith(u'.' + *ext))
        target += u'.' + *ext;
    // The source is this export's own temporary file, so it is moved, not copied: on
    // the same file system that is a rename, where a copy read and wrote every byte
    // again (a second 200 MB for a large data export). A file of that name is replaced
    // only by the move itself, so a save that fails leaves the user's earlier file.
    if (QString why; !PrivateFiles::moveOver(sourcePath, target, &why))
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(target, why).toStdString());
    Directories::keepFilePrivate(target);
    openLocalFile(target);
    co_return target;
}

} // namespace brovan
