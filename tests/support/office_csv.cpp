/*
 * Takes a CSV file through LibreOffice and back, so a test can compare what a spreadsheet made of
 * it with what was written. officeProgram looks for soffice on the PATH, and the path it finds is
 * what officeCsvRoundTrip starts. The round trip runs the program twice, and the second run reads
 * the workbook the first one left in the temporary folder, so any failed step ends it with no
 * text.
 */
#include "support/office_csv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

QString officeProgram()
{
    return QStandardPaths::findExecutable(u"soffice"_s);
}

std::optional<QString> officeCsvRoundTrip(const QString& program, const QString& csvPath)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return std::nullopt;
    const auto run = [&](const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        auto env = QProcessEnvironment::systemEnvironment();
        env.remove(u"QT_QPA_PLATFORM"_s); // the office suite draws with its own headless backend
        env.insert(u"SAL_USE_VCLPLUGIN"_s, u"svp"_s);
        p.setProcessEnvironment(env);
        p.start(program, QStringList{u"-env:UserInstallation="_s + QUrl::fromLocalFile(dir.filePath(u"profile"_s)).toString(QUrl::FullyEncoded),
                             u"--headless"_s} + args);
        // A run that takes longer than 240000 ms, four minutes, counts as failed.
        return p.waitForFinished(240000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    // The program names its output after the input: "a.b.csv" gives the stem "a.b", then
    // "a.b.xlsx".
    const QString stem = QFileInfo(csvPath).completeBaseName();
    // 44,34,76,1: comma-separated, double-quoted, UTF-8, from the first line.
    if (!run({u"--infilter=CSV:44,34,76,1"_s, u"--convert-to"_s, u"xlsx"_s, u"--outdir"_s, dir.filePath(u"x"_s), csvPath}))
        return std::nullopt;
    const QString xlsx = dir.filePath(u"x/"_s + stem + u".xlsx"_s);
    if (!QFile::exists(xlsx))
        return std::nullopt;
    if (!run({u"--convert-to"_s, u"csv:Text - txt - csv (StarCalc):44,34,76,1"_s, u"--outdir"_s, dir.filePath(u"back"_s), xlsx}))
        return std::nullopt;
    QFile back(dir.filePath(u"back/"_s + stem + u".csv"_s));
    if (!back.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(back.readAll());
}

} // namespace brovan::test
