// The server export catalogue, the download-and-save flow against the loopback server,
// and the runner's messages.
#include "support/file_modes.h"
#include "core/export/export_runner.h"
#include "core/export/list_export.h"
#include "core/export/report_exporter.h"
#include "core/export/report_exports.h"
#include "core/export/export_test_texts.h"
#include "core/l10n/localization.h"
#include "core/network/session_test_env.h"
#include "core/database/scope_ticket.h"
#include "core/ui/snack_bus.h"

#include "platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <QJsonArray>
#include <QJsonObject>

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace {

TEST(ReportExportCatalogue, KindsAndPaths)
{
    EXPECT_FALSE(ReportExports::accounting(u"cash-flow"_s, {}).has_value());
    const auto party = ReportExports::accounting(u"party-ledger"_s, {{u"id"_s, u"3"_s}});
    ASSERT_TRUE(party.has_value());
    EXPECT_FALSE(party->excel.has_value());
    EXPECT_EQ(party->pdf->path, u"/accounting/reports/pdf/party-ledger"_s);

    const ReportExports::Query q = ReportExports::range(QDate(2025, 1, 1), QDate(2025, 1, 31));
    const auto dayBook = ReportExports::forAccountingPath(u"/accounting/reports/day-book"_s, q);
    ASSERT_TRUE(dayBook.has_value());
    EXPECT_EQ(*dayBook, ReportExports::dayBook(QDate(2025, 1, 1), QDate(2025, 1, 31)));
    EXPECT_EQ(dayBook->excel->path, u"/accounting/reports/day-book/export"_s);
    EXPECT_EQ(dayBook->filename(ExportFormat::Excel), u"day-book-2025-01-01_2025-01-31.xlsx"_s);
    EXPECT_FALSE(ReportExports::forAccountingPath(u"/accounting/reports/day-book/x"_s, q).has_value());
    EXPECT_FALSE(ReportExports::forAccountingPath(u"/inventory/reports/day-book"_s, q).has_value());

    EXPECT_EQ(ReportExports::trialBalance(QDate(2025, 6, 30)).filename(ExportFormat::Pdf), u"trial-balance-2025-06-30.pdf"_s);
    EXPECT_EQ(ReportExports::topCustomers(QDate(2025, 1, 1), QDate(2025, 1, 2)).pdf->query.value(u"limit"_s), u"40"_s);
    EXPECT_EQ(ReportExports::mushak(true, QDate(2025, 1, 1), QDate(2025, 1, 2)).pdf->path, u"/accounting/reports/pdf/mushak-6-1"_s);

    const auto muster = ReportExports::musterRoll(2024, 5);
    EXPECT_EQ(muster.excel->query.value(u"month"_s), u"5"_s);
    EXPECT_EQ(muster.stem, u"muster-roll-2024-05"_s);

    const auto ledger = ReportExports::partyLedger(u"p/1"_s, QDate(2025, 1, 1), QDate(2025, 2, 1));
    EXPECT_EQ(ledger.excel->path, u"/accounting/reports/party-ledger/p%2F1/export"_s);
    EXPECT_FALSE(ledger.excel->query.contains(u"id"_s));
    EXPECT_EQ(ledger.pdf->query.value(u"id"_s), u"p/1"_s);
    EXPECT_EQ(ReportExports::salaryRegister(u"9"_s).excel->query.size(), 0);
    EXPECT_FALSE(ReportExports::disbursement(u"9"_s).excel.has_value());
}

TEST(ReportExportCatalogue, SalesPeriodsAndStockQuery)
{
    TestPlatform platform;
    // Moments of the shop's own days, whatever zone the machine runs in.
    const QTimeZone dhaka("Asia/Dhaka");
    platform.clock->set(QDateTime(QDate(2025, 3, 5), QTime(10, 0), dhaka));
    const QDateTime day(QDate(2025, 3, 15), QTime(18, 30), dhaka);
    EXPECT_EQ(ReportExports::salesPeriod(u"today"_s, day).stem, u"sales-register-2025-03-15_2025-03-15"_s);
    EXPECT_EQ(ReportExports::salesPeriod(u"month"_s, day).stem, u"sales-register-2025-03-01_2025-03-15"_s);
    EXPECT_EQ(ReportExports::salesPeriod(u"all"_s, day).stem, u"sales-register-2000-01-01_2025-03-15"_s);
    const auto blank = ReportExports::stockReport(u"   "_s, std::nullopt);
    EXPECT_TRUE(blank.excel->query.isEmpty());
    EXPECT_EQ(blank.stem, u"stock-report-2025-03-05"_s);
    const auto low = ReportExports::stockReport(u" rice "_s, u"low"_s);
    EXPECT_EQ(low.pdf->query, (ReportExports::Query{{u"search"_s, u"rice"_s}, {u"stockState"_s, u"low"_s}}));
}

TEST(ReportExporterNames, SafeFilenameAndExtension)
{
    EXPECT_EQ(ReportExporter::safeFilename(u"a:b/c.pdf"_s), u"a_b_c.pdf"_s);
    EXPECT_EQ(ReportExporter::safeFilename(u"   "_s), u"export"_s);
    EXPECT_EQ(ReportExporter::safeFilename(u".."_s), u"export"_s);
    EXPECT_EQ(ReportExporter::safeFilename(u"x\ty"_s), u"x_y"_s);
    EXPECT_EQ(ReportExporter::extensionOf(u"a.PDF"_s), u"pdf"_s);
    EXPECT_FALSE(ReportExporter::extensionOf(u".bashrc"_s).has_value());
    EXPECT_FALSE(ReportExporter::extensionOf(u"plain"_s).has_value());
}

// Names a server may send that Windows reads as devices or as another file.
TEST(ReportExporterNames, WindowsDeviceNamesAndTrailingDotsNeverPass)
{
    const std::vector<std::pair<QString, QString>> cases{
        {u"CON.json"_s, u"_CON.json"_s}, {u"nul"_s, u"_nul"_s}, {u"COM1.json"_s, u"_COM1.json"_s},
        {u"lpt9.tar.gz"_s, u"_lpt9.tar.gz"_s}, {u"Aux.PDF"_s, u"_Aux.PDF"_s}, {u"prn"_s, u"_prn"_s},
        {u"com\u00B9.csv"_s, u"_com\u00B9.csv"_s}, {u"CON .txt"_s, u"_CON .txt"_s},
        {u"report.json. "_s, u"report.json"_s}, {u"nul. . "_s, u"_nul"_s}, {u"..."_s, u"export"_s},
        // Names that only look alike stay as they are.
        {u"console.json"_s, u"console.json"_s}, {u"COM10.json"_s, u"COM10.json"_s}, {u"nullable.csv"_s, u"nullable.csv"_s},
        {u"my CON.json"_s, u"my CON.json"_s},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ReportExporter::safeFilename(in), out) << in.toStdString();
}

class ExporterTest : public SessionTest {
protected:
    ExporterTest()
    {
        signIn();
        SnackBus::resetForTests();
        SnackBus::instance().attach();
        connect();
    }
    ~ExporterTest() override { SnackBus::resetForTests(); }
    void connect()
    {
        QObject::connect(&SnackBus::instance(), &SnackBus::showRequested, &context,
            [this](const QString& text, const QString& kind, int ms) { shown.append({text, kind, ms}); });
    }
    QString chosen(const QString& name) { return QDir(platform.root()).filePath(name); }
    QString read(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return u"<missing>"_s;
        const QByteArray bytes = f.readAll();
        // QString::fromUtf8 drops a byte-order mark: keep it visible to the checks.
        return bytes.startsWith("\xEF\xBB\xBF") ? u"\uFEFF"_s + QString::fromUtf8(bytes.mid(3)) : QString::fromUtf8(bytes);
    }
    QStringList exportsLeft() const
    {
        return QDir(ReportExporter::exportsFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    struct Shown {
        QString text, kind;
        int ms;
    };
    QObject context;
    QList<Shown> shown;
};

TEST_F(ExporterTest, DownloadSavesWhereTheUserChoseAndOpensIt)
{
    server.on("GET", "/api/accounting/reports/pdf/day-book", ScriptedResponse::text(200, "%PDF-1.4 day", "application/pdf"));
    platform.dialogs->answers = {chosen(u"mine"_s)};
    const auto spec = ReportExports::dayBook(QDate(2025, 1, 1), QDate(2025, 1, 31));
    const auto saved = run(ReportExporter::instance().download(*spec.pdf, spec.filename(ExportFormat::Pdf), ExportFormat::Pdf));
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(*saved.value, chosen(u"mine.pdf"_s)); // the extension is added when missing
    EXPECT_EQ(read(*saved.value), u"%PDF-1.4 day"_s);
    const auto req = server.requestsTo("GET", "/api/accounting/reports/pdf/day-book").at(0);
    EXPECT_EQ(req.param("fromDate"), u"2025-01-01"_s);
    EXPECT_EQ(req.header("accept"), u"application/pdf, application/json;q=0.5"_s);
    ASSERT_EQ(platform.dialogs->asked.size(), 1);
    EXPECT_TRUE(platform.dialogs->asked[0].suggestedName.endsWith(u"/day-book-2025-01-01_2025-01-31.pdf"_s));
    EXPECT_EQ(platform.dialogs->asked[0].filters, QStringList{u"*.pdf (*.pdf)"_s});
    ASSERT_EQ(platform.urls->opened.size(), 1);
    EXPECT_EQ(platform.urls->opened[0].toLocalFile(), *saved.value);
    EXPECT_TRUE(exportsLeft().isEmpty()); // the temporary copy is gone once saved
    // A report of the books is its owner's alone, and so is the folder its copy passed.
    EXPECT_EQ(test::unixMode(*saved.value), 0600);
    EXPECT_EQ(test::unixMode(ReportExporter::exportsFolder()), 0700);
    EXPECT_NE(QFileInfo(ReportExporter::exportsFolder()).absolutePath(), QFileInfo(platform.directories().temporary()).absoluteFilePath())
        << "not the system's temporary folder";

    platform.dialogs->answers = {chosen(u"Upper.PDF"_s)};
    EXPECT_EQ(*run(ReportExporter::instance().shareBytes("x", u"a.pdf"_s)).value, chosen(u"Upper.PDF"_s));
}

// Saving over a file the user already has replaces it only by the move of the new one:
// a save that fails on its way leaves what was there as it was, on the same file system
// and from another one (the scratch folder on one disk, the chosen place on another),
// and leaves no half-made file beside it.
TEST_F(ExporterTest, ASaveOverAnEarlierFileKeepsItUntilTheNewOneIsInPlace)
{
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    const auto device = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_dev) : -1;
    };
    QTemporaryDir elsewhere(u"/dev/shm/brovan-export-XXXXXX"_s);
    const bool otherDisk = elsewhere.isValid() && device(elsewhere.path()) != device(platform.root());
    const QString sourceFolder = otherDisk ? elsewhere.path() : platform.root();
    struct Case {
        const char* what;
        QString source;
        bool sourceExists;
        QString target; // a folder where it ends with "/"
        bool saved;
    };
    const std::vector<Case> cases{
        {"same disk", chosen(u"new-a.pdf"_s), true, u"report.pdf"_s, true},
        {"same disk, the new file gone", chosen(u"missing.pdf"_s), false, u"report.pdf"_s, false},
        {"from the scratch disk", QDir(sourceFolder).filePath(u"new-b.pdf"_s), true, u"report.pdf"_s, true},
        {"from the scratch disk, the new file gone", QDir(sourceFolder).filePath(u"missing.pdf"_s), false, u"report.pdf"_s, false},
        // The copy is made, and only the last step is refused.
        {"from the scratch disk, over a folder", QDir(sourceFolder).filePath(u"new-c.pdf"_s), true, u"kept.pdf/"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool folder = c.target.endsWith(u'/');
        const QString target = chosen(folder ? c.target.chopped(1) : c.target);
        if (folder)
            ASSERT_TRUE(QDir().mkpath(target));
        else
            write(target, "earlier");
        if (c.sourceExists)
            write(c.source, "%PDF-1.4 new");
        platform.dialogs->answers = {target};
        const auto saved = run(ReportExporter::instance().saveFileDesktop(c.source, QFileInfo(target).fileName()));
        EXPECT_EQ(saved.ok(), c.saved);
        if (folder)
            EXPECT_TRUE(QFileInfo(target).isDir());
        else
            EXPECT_EQ(read(target), c.saved ? u"%PDF-1.4 new"_s : u"earlier"_s);
        EXPECT_FALSE(QFile::exists(c.source));
        EXPECT_EQ(QDir(platform.root()).entryList({u"*.part"_s}, QDir::Files), QStringList{});
    }

    // The disk of the chosen place fills up while the export is copied there from
    // another one (the process may write no file past 5,000 bytes; the export is 12,000,
    // small enough to be written only when its copy is closed): the move fails and the
    // earlier file stays whole. Called directly, so that nothing else writes a file
    // while the limit holds.
    if (otherDisk) {
        const QString target = chosen(u"report.pdf"_s);
        write(target, "earlier");
        const QString source = QDir(sourceFolder).filePath(u"large.pdf"_s);
        write(source, QByteArray(12000, 'x'));
        rlimit before {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto quiet = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        small.rlim_cur = 5000;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool moved = PrivateFiles::moveOver(source, target);
        ::setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, quiet);
        EXPECT_FALSE(moved);
        EXPECT_EQ(read(target), u"earlier"_s);
        EXPECT_EQ(QDir(platform.root()).entryList({u"*.part"_s}, QDir::Files), QStringList{});
    }
    if (!otherDisk)
        GTEST_SKIP() << "no second file system here: the copy across disks went untried";
}

TEST_F(ExporterTest, RunnerShowsEachOutcome)
{
    server.on("GET", "/api/r/ok", ScriptedResponse::text(200, "bytes", "application/pdf"));
    server.on("GET", "/api/r/empty", ScriptedResponse::text(200, "", "application/pdf"));
    server.on("GET", "/api/r/list", ScriptedResponse::json(500, QJsonObject{{u"message"_s, QJsonArray{u"one"_s, u"two"_s}}}));
    server.on("GET", "/api/r/gone", ScriptedResponse::text(404, ""));
    server.on("GET", "/api/r/no", ScriptedResponse::json(403, QJsonObject{{u"message"_s, u"  "_s}}));
    auto job = [](const char* path) {
        return [path]() {
            return ReportExporter::instance().downloadAndShare(QString::fromLatin1(path), u"r.pdf"_s, u"application/pdf"_s);
        };
    };
    platform.dialogs->answers = {chosen(u"r.pdf"_s)};
    run(runExport(job("/r/ok")));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, tr("export.preparing"));
    EXPECT_EQ(shown[0].ms, 60000);
    EXPECT_EQ(shown[1].text, tr("export.saved_to", {{u"path"_s, chosen(u"r.pdf"_s)}}));
    EXPECT_EQ(shown[1].kind, u"success"_s);
    EXPECT_EQ(shown[1].ms, 5000);

    struct Case {
        const char* path;
        QString text;
    };
    const Case cases[] = {{"/r/empty", tr("export.empty_file")}, {"/r/list", u"one\ntwo"_s},
        {"/r/gone", tr("export.not_available")}, {"/r/no", tr("export.forbidden")}};
    for (const Case& c : cases) {
        shown.clear();
        run(runExport(job(c.path)));
        ASSERT_EQ(shown.size(), 2) << c.path;
        EXPECT_EQ(shown[1].text, c.text) << c.path;
        EXPECT_EQ(shown[1].kind, u"error"_s);
    }

    // A dismissed save dialog says nothing at all.
    shown.clear();
    platform.dialogs->answers.clear();
    run(runExport(job("/r/ok")));
    EXPECT_EQ(shown.size(), 1);
    EXPECT_FALSE(SnackBus::instance().showing());
    EXPECT_TRUE(exportsLeft().isEmpty());

    shown.clear();
    platform.connectivity->setOnline(false);
    run(runExport(job("/r/ok")));
    EXPECT_EQ(shown.last().text, tr("export.offline"));
}

// A report asked for in one session is one user's, of one company: when the session
// ends while the server is still sending it (a sign-out, another sign-in, a switch of
// company), no save dialog offers it to whoever is at the machine by then, nothing is
// written or opened, and the "preparing" notice goes without a word.
TEST_F(ExporterTest, AReportThatArrivesAfterTheSessionEndedIsNotOffered)
{
    ScriptedResponse late = ScriptedResponse::text(200, "%PDF-1.4 late", "application/pdf");
    late.delayMs = 400;
    server.on("GET", "/api/r/late", late);
    platform.dialogs->answers = {chosen(u"late.pdf"_s)};
    shown.clear();
    QTimer::singleShot(100, [] { ScopeTicket::endSession(); });
    run(runExport([] { return ReportExporter::instance().downloadAndShare(u"/r/late"_s, u"r.pdf"_s, u"application/pdf"_s); }));
    EXPECT_TRUE(platform.dialogs->asked.isEmpty());
    EXPECT_FALSE(QFile::exists(chosen(u"late.pdf"_s)));
    EXPECT_TRUE(platform.urls->opened.isEmpty());
    EXPECT_TRUE(exportsLeft().isEmpty());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, tr("export.preparing"));
    EXPECT_FALSE(SnackBus::instance().showing());
}

// A report that fails once its session has ended (the server refuses it, or the job
// breaks after the answer) tells the next user at the machine nothing: the "preparing"
// notice goes without a word, as it does for one that arrives.
TEST_F(ExporterTest, AReportThatFailsAfterTheSessionEndedIsNotTold)
{
    ScriptedResponse refused = ScriptedResponse::json(403, QJsonObject{{u"message"_s, u"no rights"_s}});
    refused.delayMs = 400;
    server.on("GET", "/api/r/refused", refused);
    const struct {
        const char* name;
        std::function<QCoro::Task<QString>()> job;
    } cases[] = {
        {"a refused download",
            [] {
                QTimer::singleShot(100, [] { ScopeTicket::endSession(); });
                return ReportExporter::instance().downloadAndShare(u"/r/refused"_s, u"r.pdf"_s, u"application/pdf"_s);
            }},
        {"a job that breaks after the session ended", []() -> QCoro::Task<QString> {
             ScopeTicket::endSession();
             throw std::runtime_error("disk full");
             co_return QString();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        run(runExport(c.job));
        EXPECT_TRUE(platform.dialogs->asked.isEmpty());
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].text, tr("export.preparing"));
        EXPECT_FALSE(SnackBus::instance().showing());
    }
}

TEST_F(ExporterTest, NoAnswerAndUnforeseenFailures)
{
    server.stop();
    const auto none = run(ReportExporter::instance().downloadAndShare(u"/r"_s, u"r.pdf"_s, u"application/pdf"_s));
    ASSERT_TRUE(none.errorAs<ExportException>().has_value());
    EXPECT_EQ(none.errorAs<ExportException>()->key(), u"export.network_error"_s);

    ApiError noResponse(ApiError::Kind::Unknown, u"boom"_s);
    const ExportException mapped = ReportExporter::exceptionFromRequestError(noResponse);
    EXPECT_EQ(mapped.message(), tr("export.failed_code", {{u"code"_s, u"—"_s}}));

    shown.clear();
    run(runExport([]() -> QCoro::Task<QString> { throw std::runtime_error("disk full"); }));
    EXPECT_EQ(shown.last().text, tr("export.failed", {{u"error"_s, u"disk full"_s}}));
}

TEST_F(ExporterTest, ListCsvGoesThroughTheSaveFlow)
{
    platform.dialogs->answers = {chosen(u"parties.csv"_s)};
    run(exportCsv(u"parties-2025-03-05.csv"_s, {u"Name"_s}, {{u"=1+1"_s}}));
    EXPECT_EQ(read(chosen(u"parties.csv"_s)), u"\uFEFFName\r\n'=1+1\r\n"_s);
    EXPECT_EQ(shown.last().kind, u"success"_s);
}

TEST_F(ExporterTest, WithoutAHostNothingShowsAndTheJobStillRuns)
{
    SnackBus::resetForTests();
    bool ran = false;
    run(runExport([&ran]() -> QCoro::Task<QString> {
        ran = true;
        co_return u"x"_s;
    }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(shown.isEmpty());
}

} // namespace

// A file named after a party or a document: a long Bengali name is three bytes a letter
// on disk, past what one file name may hold (255 bytes), and the copy to be saved could
// not even be made. The name is shortened at a letter's end and keeps its extension.
TEST_F(ExporterTest, AVeryLongNameIsShortenedToOneTheDiskTakes)
{
    const QString party = QString(u"মেসার্স আব্দুল করিম মিয়া এন্টারপ্রাইজ অ্যান্ড ট্রেডিং "_s).repeated(3).trimmed();
    ASSERT_GT((u"statement-"_s + party + u".pdf"_s).toUtf8().size(), 255);
    platform.dialogs->answers = {chosen(u"statement.pdf"_s)};
    const auto saved = run(ReportExporter::instance().shareBytes("%PDF-1.4", u"statement-"_s + party + u".pdf"_s));
    ASSERT_TRUE(saved.ok());
    ASSERT_EQ(platform.dialogs->asked.size(), 1);
    const QString offered = QFileInfo(platform.dialogs->asked[0].suggestedName).fileName();
    EXPECT_LE(offered.toUtf8().size(), 255);
    EXPECT_TRUE(offered.startsWith(u"statement-মেসার্স আব্দুল করিম"_s)) << offered.toStdString();
    EXPECT_TRUE(offered.endsWith(u".pdf"_s)) << offered.toStdString();

    // Cut where a letter ends: no vowel sign or conjunct torn from its consonant, no
    // half of a surrogate pair, no trailing blank or dot; short names stay whole.
    const std::vector<QString> names{u"statement-"_s + party + u".pdf"_s, QString(u"ক্ষ"_s).repeated(200) + u".csv"_s,
        QString(u"😀"_s).repeated(200), u"a"_s + QString(u" "_s).repeated(300) + u"b.pdf"_s};
    for (const QString& name : names) {
        const QString safe = ReportExporter::safeFilename(name);
        SCOPED_TRACE(safe.toStdString());
        EXPECT_LE(safe.toUtf8().size(), 255);
        EXPECT_EQ(QString::fromUtf8(safe.toUtf8()), safe); // no half of a pair left
        EXPECT_EQ(ReportExporter::extensionOf(safe), ReportExporter::extensionOf(name));
        const QString stem = safe.left(safe.size() - (ReportExporter::extensionOf(name) ? ReportExporter::extensionOf(name)->size() + 1 : 0));
        EXPECT_TRUE(name.startsWith(stem));
        EXPECT_FALSE(stem.endsWith(u' ') || stem.endsWith(u'.') || stem.endsWith(u"\u09CD"_s));
    }
    EXPECT_EQ(ReportExporter::safeFilename(u"statement-রহিম স্টোর.pdf"_s), u"statement-রহিম স্টোর.pdf"_s);
}
