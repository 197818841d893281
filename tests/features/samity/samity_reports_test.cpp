#include "core/database/company_store.h"
#include "core/utils/business_day.h"
#include "core/database/scope_ticket.h"
#include "core/export/export_exception.h"
#include "core/l10n/localization.h"
#include "core/sync/sync_test_env.h"
#include "core/utils/fmt.h"
#include "features/samity/data/samity_reports.h"
#include "features/samity/providers/samity_report_controllers.h"
#include "support/sync_stand_in_samity_reports.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTimeZone>
#include <ctime>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace samity_reports_test {

using test::wait;

class SamityReports : public test::SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        Localization::instance().setLanguage(u"en"_s);
        platform->clock->set(QDateTime(QDate(2026, 3, 2), QTime(10, 0), BusinessDay::zone()));
    }
    void overdueAnswer(const QString& day, const QJsonValue& body)
    {
        test::withSamityReportBook(&standIn, [&](test::SamityReportBook& b) { b.overdue[day] = body; });
    }
    void topsheetAnswer(const QString& day, const QJsonValue& body)
    {
        test::withSamityReportBook(&standIn, [&](test::SamityReportBook& b) { b.topsheet[day] = body; });
    }
    void offline() { ApiConfig::setServerUrl(u"http://127.0.0.1:1"_s); }
    static QJsonArray rowsJson(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).array(); }
};

struct RowCase {
    const char* name;
    const char* row;
    int installment;
    double outstanding;
    bool hasLoanNo;
};

class OverdueRowReading : public ::testing::TestWithParam<RowCase> { };

// The server writes numbers as numbers or texts; a decimal text is no instalment number,
// and an empty or missing text is none.
TEST_P(OverdueRowReading, ReadsTheServersForms)
{
    const RowCase& c = GetParam();
    const SamityOverdueRow r = SamityOverdueRow::fromJson(test::obj(c.row));
    EXPECT_EQ(r.installmentNo, c.installment);
    EXPECT_DOUBLE_EQ(r.outstanding, c.outstanding);
    EXPECT_EQ(bool(r.loanNo), c.hasLoanNo);
}

INSTANTIATE_TEST_SUITE_P(Rows, OverdueRowReading,
    ::testing::Values(RowCase{"NumberThree", R"({"installmentNo":3,"outstanding":12.5,"loanNo":"L-1"})", 3, 12.5, true},
        RowCase{"TextThree", R"({"installmentNo":"3","outstanding":"99.10","loanNo":7})", 3, 99.10, true},
        RowCase{"DecimalText", R"({"installmentNo":"3.0","outstanding":"abc","loanNo":""})", 0, 0, false},
        RowCase{"Missing", R"({"loanNo":null})", 0, 0, false},
        RowCase{"FractionalNumber", R"({"installmentNo":2.5,"outstanding":null})", 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Day counts from local midnight of the due day, cut toward zero; run once more under a
// zone far from Dhaka's.
TEST(SamityDaysLate, CountsTheCompanysDaysInAnyMachineZone)
{
    // Times are the shop's (Dhaka's); a due date and a picked day are calendar dates.
    const QTimeZone dhaka("Asia/Dhaka");
    const QByteArray before = qgetenv("TZ");
    for (const char* zone : {"Asia/Dhaka", "America/Los_Angeles"}) {
        qputenv("TZ", zone);
        tzset();
        SamityOverdueRow r;
        r.dueDate = QDate(2026, 3, 1).startOfDay();
        EXPECT_EQ(r.daysLate(QDateTime(QDate(2026, 3, 10), QTime(9, 0), dhaka)), 9) << zone;
        EXPECT_EQ(r.daysLate(QDateTime(QDate(2026, 2, 28), QTime(23, 0), dhaka)), -1) << zone; // the day before: not late
        // Calendar days, not 24-hour steps, on a machine whose 8 March has 23 hours.
        EXPECT_EQ(r.daysLate(QDateTime(QDate(2026, 3, 10), QTime(0, 30), dhaka)), 9) << zone;
        EXPECT_EQ(r.daysLate(QDate(2026, 3, 1).startOfDay()), 0) << zone;
        EXPECT_EQ(r.daysLate(QDate(2026, 3, 2).startOfDay()), 1) << zone;
        EXPECT_EQ(r.daysLate(QDate(2026, 2, 20).startOfDay()), -9) << zone;
        // A due date sent with a time still counts from that day's midnight.
        r.dueDate = QDateTime(QDate(2026, 3, 1), QTime(18, 30), dhaka);
        EXPECT_EQ(r.daysLate(QDateTime(QDate(2026, 3, 2), QTime(1, 0), dhaka)), 1) << zone;
        r.dueDate.reset();
        EXPECT_EQ(r.daysLate(QDateTime(QDate(2030, 1, 1), QTime(0, 0), dhaka)), 0) << zone;
    }
    {
        // Dhaka's clock went forward at the end of 19 June 2009.
        qputenv("TZ", "Asia/Dhaka");
        tzset();
        SamityOverdueRow r;
        r.dueDate = QDate(2009, 6, 15).startOfDay();
        EXPECT_EQ(r.daysLate(QDate(2009, 6, 25).startOfDay()), 10);
        EXPECT_EQ(r.daysLate(QDateTime(QDate(2009, 6, 20), QTime(0, 30), dhaka)), 5);
    }
    qputenv("TZ", before);
    tzset();
}

// Live rows are kept per date in the scope's report store; offline the copy comes back
// with its time; a live empty list overwrites it; an answer without a list, and no copy
// at all, end as cached and as none.
TEST_F(SamityReports, OverdueLiveCachedAndNone)
{
    SamityReportsRepository repo;
    const QDate day(2026, 3, 1);
    overdueAnswer(u"2026-03-01"_s,
        QJsonObject{{u"data"_s, rowsJson(R"([{"loanNo":"L-1","memberName":"Rahima","outstanding":"100.50","loanId":"x"},7])")}});
    SamityListReport r = wait(repo.overdue(day));
    ASSERT_EQ(r.source, ReportSource::Live);
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0].loanNo, u"L-1"_s);
    const QString key = ReportCache::storeKey(u"samity.overdue:2026-03-01"_s);
    ASSERT_TRUE(companyStore().getString(key));
    // The server's further members stay in the copy.
    EXPECT_TRUE(companyStore().getString(key)->contains(u"loanId"_s));
    ASSERT_TRUE(companyStore().getString(key + u":at"_s));

    // An object without a list falls back to the copy.
    overdueAnswer(u"2026-03-01"_s, QJsonObject{{u"rows"_s, 1}});
    r = wait(repo.overdue(day));
    EXPECT_EQ(r.source, ReportSource::Cached);
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_TRUE(r.cachedAt);

    // A 500 does too.
    overdueAnswer(u"2026-03-01"_s, 500);
    EXPECT_EQ(wait(repo.overdue(day)).source, ReportSource::Cached);

    // Live and empty: no rows, and the copy is now the empty list.
    overdueAnswer(u"2026-03-01"_s, QJsonObject{{u"data"_s, QJsonArray()}});
    r = wait(repo.overdue(day));
    EXPECT_EQ(r.source, ReportSource::Live);
    EXPECT_TRUE(r.rows.empty());
    EXPECT_EQ(*companyStore().getString(key), u"[]"_s);

    // Another date has no copy: offline, none.
    offline();
    r = wait(repo.overdue(QDate(2026, 3, 5)));
    EXPECT_EQ(r.source, ReportSource::None);
    EXPECT_TRUE(r.rows.empty());
    EXPECT_EQ(wait(repo.overdue(day)).source, ReportSource::Cached);

    // Wiped with the database scope: another company never sees these members.
    ReportCache::wipeScopeOfDatabase(db->filePath());
    EXPECT_FALSE(companyStore().getString(key));
    EXPECT_EQ(wait(repo.overdue(day)).source, ReportSource::None);
}

// An overdue list answered after the user signed out or moved to another company is
// neither shown nor kept in the store, which is the next company's file by then.
TEST_F(SamityReports, AnOverdueListAnsweredAfterTheCompanyEndedIsDropped)
{
    SamityReportsRepository repo;
    const QDate day(2026, 3, 1);
    const QString key = ReportCache::storeKey(u"samity.overdue:2026-03-01"_s);
    server.on("GET", "/api/samity/loans/reports/overdue", [](const test::RecordedRequest&) {
        ScopeTicket::endSession();
        ScopeTicket::endScope();
        return test::ScriptedResponse::json(200, QJsonObject{{u"data"_s, rowsJson(R"([{"loanNo":"L-1"}])")}});
    });
    const SamityListReport r = wait(repo.overdue(day));
    EXPECT_EQ(r.source, ReportSource::None);
    EXPECT_TRUE(r.rows.empty());
    EXPECT_FALSE(companyStore().getString(key));
    EXPECT_FALSE(companyStore().getString(key + u":at"_s));
}

// The top sheet goes through the shared report fetch: live, then the copy offline, and
// none for a day never seen.
TEST_F(SamityReports, TopsheetThroughTheSharedFetch)
{
    SamityReportsRepository repo;
    topsheetAnswer(u"2026-03-02"_s,
        QJsonObject{{u"data"_s, test::obj(R"({"savingsDeposit":"1500.25","savingsWithdraw":200,"loanCollected":3000,
            "penaltyCollected":"x","netCashIn":4300.25})")}});
    auto [sheet, result] = wait(repo.topsheet(QDate(2026, 3, 2)));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(result.source, ReportSource::Live);
    EXPECT_DOUBLE_EQ(sheet->savingsDeposit, 1500.25);
    EXPECT_DOUBLE_EQ(sheet->penaltyCollected, 0);
    EXPECT_DOUBLE_EQ(sheet->netCashIn, 4300.25);
    const auto asked = server.requests();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().param("date"), u"2026-03-02"_s);

    offline();
    auto [cachedSheet, cached] = wait(repo.topsheet(QDate(2026, 3, 2)));
    ASSERT_TRUE(cachedSheet);
    EXPECT_EQ(cached.source, ReportSource::Cached);
    EXPECT_TRUE(cached.cachedAt);
    auto [noSheet, none] = wait(repo.topsheet(QDate(2026, 3, 1)));
    EXPECT_FALSE(noSheet);
    EXPECT_EQ(none.source, ReportSource::None);
}

// Without an answer of its own, the overdue list is the disbursed loans' instalments past
// their due date and not paid in full: as of 2 March the 20 February one with 400 of its
// 1,000 paid (the paid one of 1 February is not late, the one due that day not yet); a day
// later the 2 March one too. A pending loan's instalments count for nothing.
TEST_F(SamityReports, OverdueListsTheInstalmentsPastDue)
{
    standIn.seedWrite("/samity/members", "sm-o", QJsonObject{{u"memberCode"_s, u"M-0042"_s}, {u"name"_s, u"Ayesha Begum"_s}});
    const auto loan = [&](const char* id, const char* status) {
        standIn.seedWrite("/samity/loans/apply", id, QJsonObject{{u"loanNo"_s, QString::fromLatin1(id).toUpper()},
            {u"memberId"_s, u"sm-o"_s}, {u"status"_s, QString::fromLatin1(status)}});
    };
    loan("ln-o", "disbursed");
    loan("ln-p", "pending");
    const auto instalment = [&](const char* id, const char* loanId, int no, const char* due, double paid) {
        standIn.putRow("samity_loan_installments", id, QJsonObject{{u"loan_id"_s, QString::fromLatin1(loanId)},
            {u"installment_no"_s, no}, {u"due_date"_s, QString::fromLatin1(due)}, {u"amount"_s, 1000}, {u"paid_amount"_s, paid}});
    };
    instalment("i-1", "ln-o", 1, "2026-02-01", 1000);
    instalment("i-2", "ln-o", 2, "2026-02-20", 400);
    instalment("i-3", "ln-o", 3, "2026-03-02", 0);
    instalment("i-4", "ln-o", 4, "2026-04-01", 0);
    instalment("i-p", "ln-p", 1, "2026-01-01", 0);
    struct Late {
        int no;
        double paid, outstanding;
    };
    struct Day {
        QDate asOf;
        std::vector<Late> rows;
    };
    SamityReportsRepository repo;
    for (const Day& d : {Day{QDate(2026, 3, 2), {{2, 400, 600}}}, Day{QDate(2026, 3, 3), {{2, 400, 600}, {3, 0, 1000}}}}) {
        SCOPED_TRACE(d.asOf.toString(Qt::ISODate).toStdString());
        const SamityListReport report = wait(repo.overdue(d.asOf));
        ASSERT_EQ(report.rows.size(), d.rows.size());
        for (size_t i = 0; i < d.rows.size(); ++i) {
            const SamityOverdueRow& r = report.rows[i];
            EXPECT_EQ(r.installmentNo, d.rows[i].no);
            EXPECT_DOUBLE_EQ(r.paidAmount, d.rows[i].paid);
            EXPECT_DOUBLE_EQ(r.outstanding, d.rows[i].outstanding);
            EXPECT_EQ(r.memberCode.value_or(QString()), u"M-0042"_s);
            EXPECT_EQ(r.memberName.value_or(QString()), u"Ayesha Begum"_s);
            EXPECT_EQ(r.loanNo.value_or(QString()), u"LN-O"_s);
        }
    }
}

// A member's passbook prints the member's own savings: 500 opened with and 300 paid in,
// 200 drawn; another member's deposit is not in it.
TEST_F(SamityReports, ThePassbookPrintsTheMembersSavings)
{
    standIn.seedWrite("/samity/savings/accounts", "sa-1", QJsonObject{{u"memberId"_s, u"sm-1"_s}, {u"openingDeposit"_s, 500}});
    standIn.seedWrite("/samity/savings/accounts", "sa-2", QJsonObject{{u"memberId"_s, u"sm-2"_s}, {u"openingDeposit"_s, 9000}});
    const auto txn = [&](const char* id, const char* account, const char* type, double amount) {
        standIn.seedWrite("/samity/savings/transactions", id, QJsonObject{{u"accountId"_s, QString::fromLatin1(account)},
            {u"type"_s, QString::fromLatin1(type)}, {u"amount"_s, amount}});
    };
    txn("st-1", "sa-1", "deposit", 300);
    txn("st-2", "sa-1", "withdraw", 200);
    txn("st-3", "sa-2", "deposit", 1000);
    const QString out = platform->root() + u"/pb"_s;
    QDir().mkpath(out);
    platform->dialogs->answers << std::optional<QString>(out + u"/pb.pdf"_s);
    QFile f(wait(SamityPdfApi().sharePassbook(u"M-0001"_s, u"sm-1"_s)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    for (const QByteArray& line : {QByteArray("Deposits   800.00"), QByteArray("Withdrawals   200.00"), QByteArray("Balance   600.00")})
        EXPECT_TRUE(pdf.contains(line)) << line.constData();
}

// Without an answer of its own, a day's sheet is the samity's records of that day in the
// company's zone (Dhaka here): the account opened with 500, 300 paid in and 200 drawn,
// an instalment of 1,120 with a fine of 20 at 23:30 (written in UTC); the deposit of the
// day before and the instalment at 01:00 of the next day belong to other sheets.
TEST_F(SamityReports, TopsheetAddsUpTheDaysRecords)
{
    const auto at = [](int day, int hour, int minute) {
        return QDateTime(QDate(2026, 3, day), QTime(hour, minute), QTimeZone("Asia/Dhaka")).toUTC().toString(Qt::ISODateWithMs);
    };
    standIn.seedWrite("/samity/savings/accounts", "sa-t", QJsonObject{{u"memberId"_s, u"sm-t"_s}, {u"openingDeposit"_s, 500},
        {u"openedDate"_s, u"2026-03-02"_s}});
    const auto txn = [&](const char* id, const char* type, double amount, const QString& when) {
        standIn.seedWrite("/samity/savings/transactions", id, QJsonObject{{u"accountId"_s, u"sa-t"_s},
            {u"type"_s, QString::fromLatin1(type)}, {u"amount"_s, amount}, {u"txnDate"_s, when}});
    };
    txn("st-1", "deposit", 300, at(2, 10, 0));
    txn("st-2", "withdraw", 200, at(2, 12, 0));
    txn("st-3", "deposit", 999, at(1, 23, 0));
    const auto collect = [&](const char* id, double amount, double fine, const QString& when) {
        standIn.seedWrite("/samity/loans/collect", id, QJsonObject{{u"loanId"_s, u"sl-t"_s}, {u"amount"_s, amount},
            {u"penalty"_s, fine}, {u"txnDate"_s, when}});
    };
    collect("sk-1", 1120, 20, at(2, 23, 30));
    collect("sk-2", 777, 0, at(3, 1, 0));
    struct Day {
        QDate day;
        double deposit, withdraw, loan, fine;
    };
    SamityReportsRepository repo;
    for (const Day& d : {Day{QDate(2026, 3, 2), 500 + 300, 200, 1120, 20}, Day{QDate(2026, 2, 27), 0, 0, 0, 0}}) {
        SCOPED_TRACE(d.day.toString(Qt::ISODate).toStdString());
        auto [sheet, result] = wait(repo.topsheet(d.day));
        ASSERT_TRUE(sheet);
        EXPECT_DOUBLE_EQ(sheet->savingsDeposit, d.deposit);
        EXPECT_DOUBLE_EQ(sheet->savingsWithdraw, d.withdraw);
        EXPECT_DOUBLE_EQ(sheet->loanCollected, d.loan);
        EXPECT_DOUBLE_EQ(sheet->penaltyCollected, d.fine);
        EXPECT_DOUBLE_EQ(sheet->netCashIn, d.deposit - d.withdraw + d.loan + d.fine);
    }
}

// The sheet's three states, each with its banner source; the withdrawn figure is always
// signed with U+2212, also at 0.
TEST_F(SamityReports, DailySheetStates)
{
    topsheetAnswer(u"2026-03-02"_s, test::obj(R"({"savingsDeposit":100,"savingsWithdraw":0,"loanCollected":50,
        "penaltyCollected":5,"netCashIn":155})"));
    SamityDailyCollectionController ctl;
    EXPECT_EQ(ctl.source(), u"none"_s); // the first load shows the warning
    ctl.setActive(true);
    ASSERT_TRUE(test::spinUntil([&] { return !ctl.loading(); }));
    EXPECT_TRUE(ctl.hasFigures());
    EXPECT_EQ(ctl.source(), u"live"_s);
    EXPECT_TRUE(ctl.withdrawText().startsWith(QChar(0x2212)));
    EXPECT_FALSE(ctl.depositText().startsWith(QChar(0x2212)));
    EXPECT_EQ(ctl.maximumDate(), QDate(2026, 3, 2));

    // Tomorrow cannot be picked.
    ctl.pickDate(QDate(2026, 3, 3));
    EXPECT_EQ(ctl.date(), QDate(2026, 3, 2));

    offline();
    ctl.reload();
    ASSERT_TRUE(test::spinUntil([&] { return !ctl.loading(); }));
    EXPECT_EQ(ctl.source(), u"cached"_s);
    EXPECT_TRUE(ctl.cachedAt().isValid());
    EXPECT_TRUE(ctl.hasFigures());

    ctl.pickDate(QDate(2026, 2, 1));
    ASSERT_TRUE(test::spinUntil([&] { return !ctl.loading(); }));
    EXPECT_EQ(ctl.source(), u"none"_s);
    EXPECT_FALSE(ctl.hasFigures());
}

// A slow answer for 1 March that lands after 2 March was chosen is dropped: only 2
// March's rows show, under 2 March. The same for the daily sheet.
TEST_F(SamityReports, AnAnswerForADateNoLongerChosenIsDropped)
{
    overdueAnswer(u"2026-03-01"_s, rowsJson(R"([{"memberName":"March first","outstanding":10}])"));
    overdueAnswer(u"2026-03-02"_s, rowsJson(R"([{"memberName":"March second","outstanding":20}])"));
    SamityOverdueController ctl;
    ctl.pickDate(QDate(2026, 3, 1)); // before activation: no load yet
    standIn.inject({.method = "GET", .pathPrefix = "/samity/loans/reports/overdue", .delayMs = 700});
    ctl.setActive(true);
    test::spinFor(100);
    ctl.pickDate(QDate(2026, 3, 2));
    ASSERT_TRUE(test::spinUntil([&] { return !ctl.loading(); }));
    ASSERT_EQ(ctl.count(), 1);
    EXPECT_EQ(ctl.rows().at(0).toMap().value(u"member"_s), u"March second"_s);
    // The slow answer arrives afterwards and changes nothing.
    test::spinFor(900);
    ASSERT_EQ(ctl.count(), 1);
    EXPECT_EQ(ctl.rows().at(0).toMap().value(u"member"_s), u"March second"_s);
    EXPECT_EQ(ctl.asOf().date(), QDate(2026, 3, 2));

    topsheetAnswer(u"2026-03-01"_s, test::obj(R"({"netCashIn":111})"));
    topsheetAnswer(u"2026-03-02"_s, test::obj(R"({"netCashIn":222})"));
    SamityDailyCollectionController daily;
    daily.pickDate(QDate(2026, 3, 1));
    standIn.inject({.method = "GET", .pathPrefix = "/samity/loans/reports/topsheet", .delayMs = 700});
    daily.setActive(true);
    test::spinFor(100);
    daily.pickDate(QDate(2026, 3, 2));
    ASSERT_TRUE(test::spinUntil([&] { return !daily.loading(); }));
    test::spinFor(900);
    EXPECT_EQ(daily.netCashText(), Fmt::money(222));
}

// Search over name, code and loan number in any case; total and count follow it; the
// lateness tone turns at 31 days; paid 0 and a missing loan number show "—".
TEST_F(SamityReports, OverdueSearchTotalsAndTones)
{
    overdueAnswer(u"2026-03-02"_s,
        rowsJson(R"([{"memberName":"Rahima","memberCode":"M-01","loanNo":"L-AB","dueDate":"2026-01-31","outstanding":100.105,"paidAmount":0},
                     {"memberName":"Karim","memberCode":"M-02","dueDate":"2026-01-30","outstanding":"50.20","paidAmount":5},
                     {"memberCode":"M-03","loanNo":"L-CD","dueDate":"2026-03-05","outstanding":1}])"));
    SamityOverdueController ctl;
    ctl.pickDate(QDate(2026, 3, 2));
    ctl.setActive(true);
    ASSERT_TRUE(test::spinUntil([&] { return !ctl.loading(); }));
    ASSERT_EQ(ctl.count(), 3);
    const QVariantMap a = ctl.rows().at(0).toMap(), b = ctl.rows().at(1).toMap(), c = ctl.rows().at(2).toMap();
    EXPECT_EQ(a.value(u"daysLate"_s), u"30"_s);
    EXPECT_EQ(a.value(u"tone"_s), u"warning"_s);
    EXPECT_EQ(a.value(u"paid"_s), u"—"_s);
    EXPECT_EQ(b.value(u"daysLate"_s), u"31"_s);
    EXPECT_EQ(b.value(u"tone"_s), u"destructive"_s);
    EXPECT_EQ(b.value(u"loanNo"_s), u"—"_s);
    EXPECT_EQ(c.value(u"daysLate"_s), u"0"_s); // due after the as-of day
    EXPECT_EQ(c.value(u"tone"_s), u"warning"_s);
    EXPECT_EQ(c.value(u"member"_s), Localization::instance().t(u"ui_samity.common.member_unknown"_s));
    EXPECT_DOUBLE_EQ(ctl.total(), 151.31);

    ctl.setSearchText(u"  l-cd "_s);
    EXPECT_EQ(ctl.count(), 1);
    EXPECT_DOUBLE_EQ(ctl.total(), 1);
    EXPECT_TRUE(ctl.hasReport());
    ctl.setSearchText(u"m-02"_s);
    EXPECT_EQ(ctl.count(), 1);
    ctl.setSearchText(u"nobody"_s);
    EXPECT_EQ(ctl.count(), 0);
    EXPECT_EQ(ctl.emptyKind(), u"nomatch"_s);
    EXPECT_TRUE(ctl.hasReport());
    ctl.clearSearch();
    EXPECT_EQ(ctl.count(), 3);

    offline();
    ctl.pickDate(QDate(2026, 2, 1));
    ASSERT_TRUE(test::spinUntil([&] { return !ctl.loading(); }));
    EXPECT_EQ(ctl.emptyKind(), u"failed"_s);
    EXPECT_FALSE(ctl.hasReport());
}

// The PDFs are saved under their names (the passbook's made safe from the server's
// member code); an empty answer is this area's own failure; ids travel as one segment.
TEST_F(SamityReports, PdfsAreSavedUnderSafeNames)
{
    const QString out = platform->root() + u"/saved"_s;
    QDir().mkpath(out);
    SamityPdfApi api;
    platform->dialogs->answers << std::optional<QString>(out + u"/overdue.pdf"_s);
    const QString saved = wait(api.shareOverdueReport(QDate(2026, 3, 1)));
    ASSERT_EQ(platform->dialogs->asked.size(), 1);
    EXPECT_TRUE(platform->dialogs->asked.at(0).suggestedName.endsWith(u"samity-overdue-2026-03-01.pdf"_s));
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));

    EXPECT_EQ(SamityPdfApi::passbookFileName(u"../M:01/x"_s, u"srv-1"_s).contains(u'/'), false);
    EXPECT_EQ(SamityPdfApi::passbookFileName(std::nullopt, u"srv-9"_s), u"passbook-srv-9.pdf"_s);
    platform->dialogs->answers << std::optional<QString>(out + u"/pb.pdf"_s);
    wait(api.sharePassbook(u"M/01"_s, u"srv 1/2"_s));
    const QString raw = QString::fromStdString(server.requests().back().rawPath);
    EXPECT_TRUE(raw.endsWith(u"/samity/members/srv%201%2F2/passbook.pdf"_s)) << qPrintable(raw);
    EXPECT_FALSE(platform->dialogs->asked.at(1).suggestedName.section(u'/', -1).contains(u"M/01"_s));

    test::withSamityReportBook(&standIn, [](test::SamityReportBook& b) { b.overduePdf = QByteArray(); });
    try {
        wait(api.shareOverdueReport(QDate(2026, 3, 1)));
        FAIL() << "an empty PDF was saved";
    } catch (const ExportException& e) {
        EXPECT_EQ(e.key(), u"ui_samity.error.empty_file"_s);
    }
    EXPECT_THROW(wait(api.sharePassbook(u"M-1"_s, u".."_s)), ExportException);
}

} // namespace samity_reports_test
} // namespace brovan
