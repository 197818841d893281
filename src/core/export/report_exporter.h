#pragma once

#include "core/export/export_exception.h"
#include "core/export/report_exports.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

namespace brovan {

class ApiError;

// Downloads the server's report exports through the shared API client and saves
// exported bytes (server exports, list CSV files, local PDFs) through the save-as
// dialog. Each file waits in the temporary "exports" folder only until it has been
// moved to where the user chose; then its temporary folder is removed.
class ReportExporter {
public:
    static constexpr int downloadTimeoutMs = 90000;

    static ReportExporter& instance();

    // GET with the query, "Accept: <mime>, application/json;q=0.5", 90 s to answer;
    // then the save-as flow. Gives the saved path; raises ExportException
    // ("export.offline", "export.empty_file", mapped HTTP failures) or ExportCancelled.
    QCoro::Task<QString> downloadAndShare(QString path, QString fileName, QString mimeType, ReportExports::Query query = {});
    QCoro::Task<QString> download(ExportTarget target, QString fileName, ExportFormat format);
    QCoro::Task<QString> shareBytes(QByteArray bytes, QString fileName);
    // A new folder of its own (the owner's alone) in the temporary exports folder, for one
    // export's file on its way to the save dialog; folders a run left behind over a day
    // ago are cleared first. The caller removes it once the file is saved.
    QString scratchFolder();
    // Moves the file (a temporary one of the export's own) to a path the user picks
    // (Downloads as the start folder) and opens it there. Raises ExportCancelled when
    // the dialog is dismissed, leaving the source where it was.
    QCoro::Task<QString> saveFileDesktop(QString sourcePath, QString fileName);

    static QString safeFilename(const QString& name);
    static ExportException exceptionFromRequestError(const ApiError& error);
    static std::optional<QString> serverMessage(const QJsonValue& body);
    static std::optional<QString> serverMessage(const QByteArray& body);
    static bool openLocalFile(const QString& path);
    // The extension of a file name in lower case, none when there is no "." or it
    // comes first.
    static std::optional<QString> extensionOf(const QString& fileName);
    static QString downloadsFolder();
    static QString exportsFolder();

private:
    ReportExporter() = default;
};

} // namespace brovan
