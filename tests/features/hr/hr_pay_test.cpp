// The pay rules and the wage payout: a payout whose answer is lost after the server
// recorded it is sent again with the same request id and recorded once.
#include "hr_test_env.h"

#include "core/database/scope_ticket.h"
#include "core/utils/business_day.h"
#include "features/hr/data/hr_advance_api.h"
#include "features/hr/data/hr_advanced_repository.h"
#include "features/hr/data/hr_advanced_upserts.h"
#include "features/hr/data/hr_local_upserts.h"
#include "features/hr/data/hr_money.h"
#include "features/hr/data/hr_wage_api.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace hr_pay_test {

using test::HrTest;
using test::SyncStandIn;
using test::wait;
using namespace HrMoney;

// Each block feeds one money function with plain values, so no database or server is involved. The
// expected figures are compared exactly with EXPECT_EQ, which means the functions have to round to
// two decimals themselves rather than leave binary noise behind.
TEST(HrMoneyTest, NumbersBalancesAndSplitsFollowThePayRules)
{
    // Numbers and numeric text are read as they stand. Other input counts as 0, and that includes
    // text with a grouping comma: "1,200" gives 0, not 1 and not 1200. The same goes for a bool, a
    // null and a missing member.
    struct Num {
        QJsonValue in;
        double out;
    } nums[] = {{u"12.50"_s, 12.5}, {7, 7.0}, {u"abc"_s, 0}, {u"1,200"_s, 0}, {true, 0}, {QJsonValue(), 0},
        {QJsonValue(QJsonValue::Undefined), 0}};
    for (const Num& n : nums)
        EXPECT_EQ(hrNum(n.in), n.out) << n.in.toVariant().toString().toStdString();
    // Recovering more than was given leaves 0 outstanding, not -200. The next line checks the
    // rounding: 1000 - 333.333 is 666.667, which must come out as 666.67.
    EXPECT_EQ(advanceOutstanding(1000, 1200), 0);
    EXPECT_EQ(advanceOutstanding(1000, 333.333), 666.67);
    // The floor at 0 applies to each advance before the sum: 750 + 0 + 333.335 is 1083.335,
    // rounded to 1083.34. If the over-recovered 500/600 pair counted as -100, the total would be
    // 983.34 and one advance would hide part of another.
    EXPECT_EQ(totalOutstanding({{1000, 250}, {500, 600}, {333.335, 0}}), 1083.34);
    EXPECT_EQ(totalOutstanding({}), 0);
    // A withdrawal is taken off and the rest is added: 500 - 200 + 120.5 = 420.5. A type the rules
    // do not list, such as bonus, counts as an addition too.
    EXPECT_EQ(ledgerBalance({{500, u"earning"_s}, {200, u"withdrawal"_s}, {120.5, u"earning"_s}}), 420.5);
    EXPECT_EQ(ledgerBalance({{10, u"bonus"_s}}), 10);
    // The columns are the amount asked, the balance before, the part covered by earnings, the part
    // given ahead and the balance after. Asking 1500 with 1000 earned splits into 1000 and 500 and
    // leaves -500. With a balance already at -200 nothing is covered, so the whole 500 is ahead
    // and the balance falls to -700.
    struct Split {
        double amount, balance, against, ahead, after;
    } splits[] = {{1500, 1000, 1000, 500, -500}, {500, -200, 0, 500, -700}, {300, 1000, 300, 0, 700}};
    for (const Split& s : splits) {
        const auto w = withdrawalSplit(s.amount, s.balance);
        EXPECT_EQ(w.againstEarnings, s.against);
        EXPECT_EQ(w.asAdvance, s.ahead);
        EXPECT_EQ(w.balanceAfter, s.after);
    }
    // An employee whose pay type is missing or empty is treated like a monthly one and gets no
    // wage ledger.
    EXPECT_FALSE(usesWageLedger(std::nullopt));
    EXPECT_FALSE(usesWageLedger(u""_s));
    EXPECT_FALSE(usesWageLedger(u"monthly"_s));
    EXPECT_TRUE(usesWageLedger(u"daily"_s));
    // Both conditions must hold: the status is active and nothing has been recovered. Even 0.01
    // recovered blocks the cancel.
    EXPECT_TRUE(canCancelAdvance(u"active"_s, 0));
    EXPECT_FALSE(canCancelAdvance(u"active"_s, 0.01));
    EXPECT_FALSE(canCancelAdvance(u"settled"_s, 0));
    // The label functions differ on a code they do not know. A payment method or an advance status
    // comes back as the raw code, while a pay rate unit becomes empty text. For a known method the
    // check is that a translation is found, since a missing one would show the key itself.
    EXPECT_EQ(paymentMethodLabel(std::nullopt), u""_s);
    EXPECT_EQ(paymentMethodLabel(u"card"_s), u"card"_s);
    EXPECT_NE(paymentMethodLabel(u"bkash"_s), u"ui_hr.labels.method_bkash"_s);
    EXPECT_EQ(payRateUnit(u"yearly"_s), u""_s);
    EXPECT_EQ(advanceStatusLabel(u"paused"_s), u"paused"_s);
    // The last value of each row is the balance. Positive balances add up to what is owed, 500 +
    // 300.5 = 800.5, and negative ones to the advances, shown as a positive 200. The two are kept
    // apart: netting them would give 600.5 and hide that one worker has been paid ahead.
    const auto totals = WageBalances::of({{{}, {}, {}, {}, 0, 500}, {{}, {}, {}, {}, 0, -200}, {{}, {}, {}, {}, 0, 0},
        {{}, {}, {}, {}, 0, 300.5}});
    EXPECT_EQ(totals.totalOwed, 800.5);
    EXPECT_EQ(totals.totalAdvance, 200);
}

// Text that is not valid JSON yields an empty object rather than an error, so a typing slip in a
// test's literal shows up as default values in the record.
QJsonObject parse(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

TEST(HrReading, ServerRecordsTakeTheirDefaultsAndReadTextsAndNumbersLoosely)
{
    // The numeric ids become text and the text amount becomes a number. The missing status and
    // payment method take their defaults, while the missing notes stay absent instead of turning
    // into empty text.
    const AdvanceDto bare = AdvanceDto::fromJson(parse(R"({"amount":"1500.50","employeeId":12,"id":7})"));
    EXPECT_EQ(bare.id, u"7"_s);
    EXPECT_EQ(bare.employeeId, u"12"_s);
    EXPECT_DOUBLE_EQ(bare.amount, 1500.5);
    EXPECT_EQ(bare.status + u'/' + bare.paymentMethod, u"active/cash"_s);
    EXPECT_FALSE(bare.notes);
    // The default date is taken while reading and the clock is read again here, so a few seconds
    // of difference are allowed.
    EXPECT_LE(qAbs(bare.advanceDate.secsTo(QDateTime::currentDateTime())), 5) << "no date: now";
    // The Bengali name wins when there is one, and a null there falls back to the plain name
    // instead of giving an empty one.
    EXPECT_EQ(AdvanceDto::fromJson(parse(R"({"employee":{"fullName":"Rahim","fullNameBn":"রহিম"}})")).employeeName, u"রহিম"_s);
    EXPECT_EQ(AdvanceDto::fromJson(parse(R"({"employee":{"fullName":"Rahim","fullNameBn":null}})")).employeeName, u"Rahim"_s);
    EXPECT_TRUE(AdvanceDto::fromJson(parse(R"({"id":null})")).id.isEmpty()) << "no made-up id";

    // A null rate has to stay absent, because 0 would read as a real rate of nothing. The period
    // start is a bare day, read as the start of that day in the business zone, so it does not
    // shift with the zone of the machine.
    const WageEntryDto entry = WageEntryDto::fromJson(parse(R"({"units":"3","rate":null,"periodStart":"2026-03-01"})"));
    EXPECT_EQ(entry.type, u"earning"_s);
    EXPECT_EQ(entry.units, std::optional<double>(3));
    EXPECT_FALSE(entry.rate);
    EXPECT_EQ(entry.periodStart, std::optional<QDateTime>(BusinessDay::startOf(QDate(2026, 3, 1))));
    // A deposit's default method is a bank transfer, unlike the cash default of an advance. The
    // challan number is kept as text even when it arrives as a number.
    const StatutoryPaymentDto deposit = StatutoryPaymentDto::fromJson(parse(R"({"challanNumber":4711})"));
    EXPECT_EQ(deposit.type + u'/' + deposit.paymentMethod, u"tds/bank_transfer"_s);
    EXPECT_EQ(deposit.challanNumber, std::optional<QString>(u"4711"_s));

    // The score is cut to its whole part, so 77.9 gives 77 and not 78. The rating arrives as text
    // and is still read as a number.
    const ReviewDto review = ReviewDto::fromJson(parse(R"({"employeeNumber":"E-7","kpiScore":77.9,"rating":"4"})"));
    EXPECT_EQ(review.employeeName, u"E-7"_s) << "the number names an employee without a name";
    EXPECT_EQ(review.kpiScore, 77);
    EXPECT_EQ(review.rating, 4);
    EXPECT_EQ(review.status, u"draft"_s);
    // Null and empty text are kept apart here: the null salary is absent, while the empty phone is
    // present with an empty value.
    const ApplicantDto applicant = ApplicantDto::fromJson(parse(R"({"expectedSalary":null,"phone":""})"));
    EXPECT_FALSE(applicant.expectedSalary);
    EXPECT_EQ(applicant.phone, std::optional<QString>(u""_s));
    EXPECT_EQ(applicant.status, u"applied"_s);
    EXPECT_EQ(ApplicantDto::fromJson(parse(R"({"expectedSalary":"25000"})")).expectedSalary, std::optional<double>(25000));
    const TrainingDto training = TrainingDto::fromJson(parse(R"({"trainingDate":"soon","cost":"1200.5"})"));
    EXPECT_FALSE(training.trainingDate) << "an unreadable date is none";
    EXPECT_DOUBLE_EQ(training.cost, 1200.5);
    EXPECT_EQ(training.status, u"planned"_s);
}

// A ledger entry's record writes its dates as Qt's ISO forms do (its digits are written by
// hand): a local midnight as the day, any other moment in UTC to the millisecond.
TEST(HrReading, ALedgerEntrysRecordWritesItsDatesInTheIsoForms)
{
    // The same moment goes into the required entry date and the optional period start, and both
    // must be written alike. The text handed back therefore stands for either field.
    const auto written = [](const QDateTime& t) {
        WageEntryDto e;
        e.entryDate = t;
        e.periodStart = t;
        const QJsonObject r = e.record();
        EXPECT_EQ(r.value(u"periodStart"_s), r.value(u"entryDate"_s));
        return r.value(u"entryDate"_s).toString();
    };
    const QTimeZone dhaka("Asia/Dhaka");
    // The list is chosen for the places where digits written by hand can go wrong: single-digit
    // hours and milliseconds that need padding, the last millisecond of a year, years below 1000
    // and a year of five digits. A Dhaka midnight is in it beside a local one because a named zone
    // is not local time, even on a machine set to Dhaka.
    for (const QDateTime& t : {QDateTime(QDate(2026, 1, 2), QTime(0, 0)), QDateTime(QDate(2026, 1, 2), QTime(0, 0), dhaka),
             QDateTime(QDate(2026, 1, 2), QTime(9, 5, 7, 30), dhaka), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999), QTimeZone::utc()),
             QDateTime(QDate(2026, 3, 1), QTime(6, 0, 0, 5)), QDateTime(QDate(1, 1, 2), QTime(12, 0), QTimeZone::utc()),
             QDateTime(QDate(9999, 12, 31), QTime(0, 0)), QDateTime(QDate(10000, 1, 1), QTime(0, 0)),
             // Offsets from UTC, a day before the year 1000, moments whose UTC day leaves the
             // years 1 to 9999 (Qt's own text then), and no moment at all.
             QDateTime(QDate(2026, 1, 2), QTime(0, 0), QTimeZone(5 * 3600 + 1800)),
             QDateTime(QDate(999, 6, 30), QTime(23, 59, 59, 1), QTimeZone(-3600)),
             QDateTime(QDate(1, 1, 1), QTime(3, 0), dhaka), QDateTime(QDate(9999, 12, 31), QTime(23, 0), QTimeZone(-7200)),
             QDateTime(QDate(-44, 3, 15), QTime(12, 0), QTimeZone::utc()), QDateTime()}) {
        // The expected text comes from Qt itself. The short day form needs both the local time
        // spec and exactly 00:00; a midnight in any other spec takes the UTC form.
        const QString qt = t.timeSpec() == Qt::LocalTime && t.time() == QTime(0, 0) ? t.date().toString(Qt::ISODate)
                                                                                   : t.toUTC().toString(Qt::ISODateWithMs);
        EXPECT_EQ(written(t), qt) << qPrintable(t.toString(Qt::ISODateWithMs));
    }
    // These fixed texts do not depend on Qt's formatting above. Dhaka is six hours ahead, so its
    // midnight on 2 January is 18:00 on 1 January in UTC, and 09:05:07.030 becomes 03:05:07.030.
    EXPECT_EQ(written(QDateTime(QDate(2026, 1, 2), QTime(0, 0), dhaka)), u"2026-01-01T18:00:00.000Z"_s);
    EXPECT_EQ(written(QDateTime(QDate(2026, 1, 2), QTime(9, 5, 7, 30), dhaka)), u"2026-01-02T03:05:07.030Z"_s);
    EXPECT_EQ(written(QDateTime(QDate(2026, 1, 2), QTime(0, 0))), u"2026-01-02"_s);
    // At 5:30 ahead of UTC, midnight falls at 18:30 on the day before. In the next line an offset
    // of one hour behind moves 23:59:59.001 on 30 June into 1 July, and the year 999 is padded to
    // four digits.
    EXPECT_EQ(written(QDateTime(QDate(2026, 1, 2), QTime(0, 0), QTimeZone(5 * 3600 + 1800))), u"2026-01-01T18:30:00.000Z"_s);
    EXPECT_EQ(written(QDateTime(QDate(999, 6, 30), QTime(23, 59, 59, 1), QTimeZone(-3600))), u"0999-07-01T00:59:59.001Z"_s);
    EXPECT_EQ(written(QDateTime()), QString());
}

// A record read from an answer lands in the mirror exactly as the same record from the
// change log: the one column map of the table reads both.
TEST_F(HrTest, ARecordFromAnAnswerIsMirroredAsTheChangeLogWritesIt)
{
    // The employee has to be here first: the records name it by its server id, while the ledger
    // table holds the local id found through this row.
    run(u"INSERT INTO employees (remote_id, employee_number, full_name, is_synced) VALUES ('emp-1', 'E-1', 'Rahim', 1)"_s);
    // The records mix the forms a server may send: amounts as text and as numbers, nulls, and
    // dates with an offset, in UTC, as a bare day and without a zone. If the two roads read any of
    // these differently, the column comparison at the end shows it.
    const QJsonObject advance = parse(R"({"employeeId":"emp-1","advanceDate":"2026-03-01T10:15:30.250+06:00",
        "amount":"5000","recoveredAmount":250.5,"instalmentAmount":null,"status":"settled","notes":"Eid"})");
    const QJsonObject entry = parse(R"({"employeeId":"emp-1","type":"withdrawal","entryDate":"2026-03-02T08:00:00Z",
        "amount":1200,"advancePortion":"200","units":null,"rate":450,"periodStart":"2026-03-01","paymentMethod":"bkash"})");
    const QJsonObject deposit = parse(R"({"type":"pf","paymentDate":"2026-03-05","amount":"3100.25",
        "challanNumber":"CH-9","periodLabel":null})");
    const QJsonObject training = parse(R"({"employeeId":"emp-1","employeeName":"Rahim","title":"Fire",
        "trainingDate":"2026-03-07T09:30:00","durationHours":"2.5","cost":900,"notes":""})");
    const QJsonObject review = parse(R"({"employeeId":"emp-1","employeeNumber":"E-1","period":"Q1",
        "kpiScore":"81.7","rating":4,"strengths":"calm"})");
    const QJsonObject applicant = parse(R"({"name":"Sumon","position":"Cashier","expectedSalary":"13000.5","email":null})");
    // The object is taken by value, so the shared record stays without an id and can be used for
    // both roads. The two ids keep the copies in separate rows; with one id the second write would
    // update the first and leave nothing to compare.
    const auto with = [](QJsonObject o, const char* id) {
        o.insert(u"id"_s, QString::fromLatin1(id));
        return o;
    };
    using K = HrAdvancedMirror::Kind;
    // Each record goes in once through its DTO and once as the raw row. The ledger DTO is also
    // handed emp-9 as its ledger's employee, who has no row here: the entry's own emp-1 must win,
    // or the entry would be left out and the row count below would fail.
    wait(database->run([&](DbConnection& c) {
        EXPECT_TRUE(HrMirror::upsertAdvanceFromDto(c, AdvanceDto::fromJson(with(advance, "dto"))));
        EXPECT_TRUE(HrMirror::upsertAdvanceRow(c, with(advance, "log")));
        EXPECT_TRUE(HrMirror::upsertLedgerEntryFromDto(c, WageEntryDto::fromJson(with(entry, "dto")), u"emp-9"_s));
        EXPECT_TRUE(HrMirror::upsertLedgerEntryRow(c, with(entry, "log")));
        EXPECT_TRUE(HrMirror::upsertStatutoryFromDto(c, StatutoryPaymentDto::fromJson(with(deposit, "dto"))));
        HrAdvancedMirror::upsertTrainingFromDto(c, TrainingDto::fromJson(with(training, "dto")));
        HrAdvancedMirror::upsert(c, K::Training, with(training, "log"), true);
        HrAdvancedMirror::upsertReviewFromDto(c, ReviewDto::fromJson(with(review, "dto")));
        HrAdvancedMirror::upsert(c, K::Review, with(review, "log"), true);
        HrAdvancedMirror::upsertApplicantFromDto(c, ApplicantDto::fromJson(with(applicant, "dto")));
        HrAdvancedMirror::upsert(c, K::Applicant, with(applicant, "log"), true);
    }));
    // The statutory change-log road is the engine's applier over the same map.
    const auto appliers = HrMirror::hrApplierEntries(*database);
    wait(database->run([&](DbConnection& c) {
        appliers.at(u"statutory_payments"_s)(c, u"U"_s, u"log"_s, with(deposit, "log"));
    }));
    for (const char* table : {"employee_advances", "employee_ledger_entries", "statutory_payments", "training_records",
             "performance_reviews", "job_applicants"}) {
        // Ordering by server id puts the dto row first and the log row second. Requiring exactly
        // two rows also shows that neither road dropped its record.
        const auto rows = wait(database->run([table](DbConnection& c) {
            return c.query(u"SELECT * FROM "_s + QString::fromLatin1(table) + u" ORDER BY remote_id"_s);
        }));
        ASSERT_EQ(rows.size(), 2u) << table;
        // The column names come from the table itself, so a column added later is compared without
        // a change here. Those skipped below are the two ids, which differ by design, and the
        // row's own timestamps.
        for (const QString& column : rows[0].names()) {
            if (column == u"id" || column == u"remote_id" || column == u"created_at" || column == u"updated_at")
                continue;
            EXPECT_EQ(rows[0].value(column), rows[1].value(column)) << table << "." << column.toStdString();
        }
    }
}

TEST_F(HrTest, APayoutWhoseAnswerIsLostIsRetriedWithItsIdAndRecordedOnce)
{
    // The server starts with 1000 earned by a daily worker, so the payout of 1500 further down has
    // to go 500 ahead.
    standIn.putRow("employees", "emp-1", QJsonObject{{u"full_name"_s, u"Rahim"_s}, {u"pay_type"_s, u"daily"_s}});
    standIn.putRow("employee_ledger_entries", "wl-1",
        QJsonObject{{u"employee_id"_s, u"emp-1"_s}, {u"type"_s, u"earning"_s}, {u"amount"_s, 1000}});
    pullAll();
    HrWageRepository wages(*database);

    // The server records the payout, then the connection is cut before its answer.
    standIn.inject(SyncStandIn::Fault{"POST", "/hr/wages/withdraw", 0, {}, 0, true});
    // The caller sees a failure although the payout stands. The next line proves it: the server
    // already holds two rows, the earning and the withdrawal.
    EXPECT_ANY_THROW(wait(wages.withdraw(u"emp-1"_s, 1500, u"cash"_s, u""_s)));
    ASSERT_EQ(standIn.rows("employee_ledger_entries").size(), 2u);
    // The user presses pay again (even with another amount typed): the held request goes.
    const WageWithdrawal done = wait(wages.withdraw(u"emp-1"_s, 1500, u"cash"_s, u""_s));
    // A retry under a new request id would have added a third row here, which means the worker
    // paid twice.
    EXPECT_EQ(standIn.rows("employee_ledger_entries").size(), 2u) << "one payout";
    EXPECT_EQ(done.result.amount, 1500);
    EXPECT_EQ(done.result.asAdvance, 500);
    EXPECT_FALSE(done.rereadError.has_value());
    // The re-read gives the ledger it mirrored.
    const WageLedgerDto ledger = wait(wages.refreshLedger(u"emp-1"_s));
    // The mirror and the server agree on two entries, of which one is a withdrawal, so the lost
    // answer left no second local copy either.
    EXPECT_EQ(ledger.entries.size(), 2);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM employee_ledger_entries WHERE type = 'withdrawal'"_s), 1);
    EXPECT_FALSE(wait(wages.localBalances()).items.empty());
    // The balance is worked out from the mirrored rows: 1000 earned less 1500 paid is -500.
    EXPECT_EQ(wait(wages.localBalances()).items.at(0).balance, -500);

    // Accepted, then the re-read fails: the payout is done and the re-read told apart.
    standIn.inject(SyncStandIn::Fault{"GET", "/hr/wages/emp-1", 503, QJsonObject{{u"message"_s, u"busy"_s}}});
    // The earlier payout has been answered, so this one is a new request and adds the third server
    // row. The failed re-read comes back as a value beside the result. If it were thrown, the
    // caller could not tell it from a payout that failed, and might pay again.
    const WageWithdrawal second = wait(wages.withdraw(u"emp-1"_s, 100, u"bkash"_s, u"tea"_s));
    EXPECT_TRUE(second.rereadError.has_value());
    EXPECT_EQ(standIn.rows("employee_ledger_entries").size(), 3u);
}

TEST_F(HrTest, AnAdvanceIssuedOnceAndCancelledIsCancelledHereAtOnce)
{
    standIn.putRow("employees", "emp-1", QJsonObject{{u"full_name"_s, u"Rahim"_s}});
    pullAll();
    HrAdvanceRepository advances(*database);
    // An instalment of 0 means none was agreed, and the member is left out of the request instead
    // of being sent as 0.
    EXPECT_FALSE(HrAdvanceApi::issueBody(u"emp-1"_s, 500, QDateTime(QDate(2026, 3, 1), QTime(10, 0), BusinessDay::zone()), 0,
        u"cash"_s, u""_s).contains(u"instalmentAmount"_s));
    standIn.inject(SyncStandIn::Fault{"POST", "/hr/advances", 0, {}, 0, true});
    // The same loss as with the payout: the server records the advance and the connection is cut
    // before the answer. The second call has the same details and must bring back the recorded
    // advance.
    EXPECT_ANY_THROW(wait(advances.issue(u"emp-1"_s, 5000, QDateTime(QDate(2026, 3, 1), QTime(10, 0), BusinessDay::zone()), 1000, u"cash"_s, u""_s)));
    const HrMoneyWriteOf<AdvanceDto> issued
        = wait(advances.issue(u"emp-1"_s, 5000, QDateTime(QDate(2026, 3, 1), QTime(10, 0), BusinessDay::zone()), 1000, u"cash"_s, u""_s));
    ASSERT_EQ(standIn.records("/hr/advances").size(), 1u) << "one advance";
    // The one local row shows the status, the amount and the employee's name together. SQLite
    // writes a real number with its decimal point, hence 5000.0.
    EXPECT_EQ(value(u"SELECT status || '/' || amount || '/' || employee_name FROM employee_advances"_s).toString(),
        u"active/5000.0/Rahim"_s);
    const QString sid = issued.record.id;
    // The server cancels; its active list no longer holds it (and the re-read fails).
    standIn.inject(SyncStandIn::Fault{"GET", "/hr/advances", 503, QJsonObject{{u"message"_s, u"busy"_s}}});
    // The list cannot be read again, so the cancelled status in the local row can only come from
    // the cancel itself. The failure is reported beside the result and does not undo it.
    const HrMoneyWrite cancelled = wait(advances.cancel(sid));
    EXPECT_TRUE(cancelled.followUpError.has_value());
    EXPECT_EQ(value(u"SELECT status FROM employee_advances"_s).toString(), u"cancelled"_s);

    // A second advance, whose re-read still lists it as active (read before the cancel
    // reached the server's list): it stays cancelled here.
    const HrMoneyWriteOf<AdvanceDto> other
        = wait(advances.issue(u"emp-1"_s, 700, QDateTime(QDate(2026, 3, 2), QTime(10, 0), BusinessDay::zone()), 0, u"cash"_s, u""_s));
    // The outdated answer is built from the record as it was issued, with its status still active,
    // and is wrapped in a list as the server would send it. Mirroring it as it stands would turn
    // the cancelled row active again.
    QJsonObject stale = other.record.record();
    stale.insert(u"employee"_s, QJsonObject{{u"fullName"_s, u"Rahim"_s}});
    standIn.inject(SyncStandIn::Fault{"GET", "/hr/advances", 200, QJsonObject{{u"data"_s, QJsonArray{stale}}}});
    // This time the re-read succeeds, so no follow-up error is reported, and the row must still
    // end as cancelled.
    EXPECT_FALSE(wait(advances.cancel(other.record.id)).followUpError.has_value());
    EXPECT_EQ(value(u"SELECT status FROM employee_advances WHERE remote_id = ?"_s, {other.record.id}).toString(),
        u"cancelled"_s);
}

// An answer that comes after the user signed out or moved to another company is not
// written into the file open by then: not a ledger, advance, deposit or applicant list,
// not the advance just issued (its company's file gets it through the change log), and
// the hired mark does not land on whichever applicant has the same local id there.
TEST_F(HrTest, AnswersThatComeAfterTheCompanyEndedAreNotMirrored)
{
    // The local ids are set by hand because the rows below and the later calls refer to them:
    // advance 3 belongs to employee 2, and applicant 4 is the one converted.
    run(u"INSERT INTO employees (id, remote_id, employee_number, full_name, join_date, pay_type) "
        u"VALUES (1, 'emp-1', 'E-1', 'Rahim', 0, 'daily')"_s);
    run(u"INSERT INTO employees (id, remote_id, employee_number, full_name, join_date, pay_type) "
        u"VALUES (2, 'emp-2', 'E-2', 'Karim', 0, 'daily')"_s);
    run(u"INSERT INTO job_applicants (id, remote_id, name, position, status) VALUES (4, 'ap-4', 'Mina', 'Cashier', 'offered')"_s);
    run(u"INSERT INTO employee_advances (id, remote_id, employee_id, advance_date, amount, status) "
        u"VALUES (3, 'adv-0', 2, 0, 800, 'active')"_s);
    // The handler ends the session and the scope while the request is under way, and only then
    // answers with 200. The caller thus gets a good answer for a company that is no longer open,
    // which a failed request would not test. A list and an object need different response calls,
    // hence the choice on the body.
    const auto answerAfterLeaving = [this](const char* method, const char* path, QJsonValue body) {
        server.on(method, path, [body](const test::RecordedRequest&) {
            ScopeTicket::endSession();
            ScopeTicket::endScope();
            return body.isArray() ? test::ScriptedResponse::json(200, body.toArray())
                                  : test::ScriptedResponse::json(200, body.toObject());
        });
    };
    // One body serves both the list of active advances and the answer to issuing one, so adv-1
    // could reach the table by either road.
    const QJsonObject advance{{u"id"_s, u"adv-1"_s}, {u"employeeId"_s, u"emp-1"_s}, {u"amount"_s, 500},
        {u"status"_s, u"active"_s}};
    answerAfterLeaving("GET", "/api/hr/wages/emp-1",
        QJsonObject{{u"entries"_s, QJsonArray{QJsonObject{{u"id"_s, u"wl-1"_s}, {u"employeeId"_s, u"emp-1"_s},
                                                  {u"type"_s, u"earning"_s}, {u"amount"_s, 1000}}}}});
    // Karim's ledger reads as usual: only the payout's answer comes late.
    server.on("GET", "/api/hr/wages/emp-2",
        test::ScriptedResponse::json(200, QJsonObject{{u"entries"_s, QJsonArray{QJsonObject{{u"id"_s, u"wl-2"_s},
                                                          {u"employeeId"_s, u"emp-2"_s}, {u"type"_s, u"withdrawal"_s},
                                                          {u"amount"_s, 300}}}}}));
    // These are the answers to calls that change something on the server. Each is complete enough
    // to be written into the mirror, so an empty table afterwards is not due to a record that
    // could not be read.
    answerAfterLeaving("POST", "/api/hr/wages/withdraw", QJsonObject{{u"amount"_s, 300}, {u"asAdvance"_s, 0}});
    answerAfterLeaving("POST", "/api/hr/advances/adv-0/cancel", QJsonObject{{u"id"_s, u"adv-0"_s}});
    answerAfterLeaving("POST", "/api/hr/statutory",
        QJsonObject{{u"id"_s, u"st-2"_s}, {u"type"_s, u"pf"_s}, {u"amount"_s, 200}});
    answerAfterLeaving("GET", "/api/hr/advances", QJsonArray{advance});
    answerAfterLeaving("POST", "/api/hr/advances", advance);
    answerAfterLeaving("GET", "/api/hr/statutory",
        QJsonArray{QJsonObject{{u"id"_s, u"st-1"_s}, {u"type"_s, u"tds"_s}, {u"amount"_s, 100}}});
    answerAfterLeaving("GET", "/api/hr-advanced/applicants",
        QJsonArray{QJsonObject{{u"id"_s, u"ap-1"_s}, {u"name"_s, u"Nila"_s}, {u"position"_s, u"Clerk"_s}}});
    answerAfterLeaving("POST", "/api/hr-advanced/applicants/ap-4/convert",
        QJsonObject{{u"applicant"_s, QJsonObject{{u"id"_s, u"ap-4"_s}}}, {u"employee"_s, QJsonObject{{u"id"_s, u"emp-9"_s}}}});

    const HrWageRepository wages(*database);
    const HrAdvanceRepository advances(*database);
    const HrStatutoryRepository deposits(*database);
    const HrAdvancedRepository hrAdvanced(*database);
    // The four refreshes throw, since a list that may not be mirrored leaves them nothing to show
    // for the file now open.
    EXPECT_ANY_THROW(wait(wages.refreshLedger(u"emp-1"_s)));
    EXPECT_ANY_THROW(wait(advances.refresh(u"active"_s)));
    EXPECT_ANY_THROW(wait(deposits.refresh()));
    EXPECT_ANY_THROW(wait(hrAdvanced.refreshApplicants()));
    // The calls that change something return normally instead. The server has already carried them
    // out, and an exception would tell the user that an advance or a payout had failed when it had
    // not.
    EXPECT_EQ(wait(advances.issue(u"emp-1"_s, 500, QDateTime(QDate(2026, 3, 1), QTime(10, 0), BusinessDay::zone()), 0, u"cash"_s, u""_s))
                  .record.id,
        u"adv-1"_s);
    EXPECT_EQ(wait(wages.withdraw(u"emp-2"_s, 300, u"cash"_s, u""_s)).result.amount, 300);
    EXPECT_FALSE(wait(advances.cancel(u"adv-0"_s)).followUpError.has_value());
    EXPECT_EQ(wait(deposits.deposit(u"pf"_s, 200, QDateTime(QDate(2026, 3, 1), QTime(10, 0), BusinessDay::zone()), u""_s, u""_s,
                       u"cash"_s, u""_s))
                  .record.id,
        u"st-2"_s);
    // The conversion is given the applicant's local id and returns the new employee's server id.
    EXPECT_EQ(wait(hrAdvanced.convertApplicant(4, u"Cashier"_s, QDateTime(QDate(2026, 3, 1), QTime(10, 0), BusinessDay::zone()), 12000)),
        u"emp-9"_s);

    // The count covers Karim's wl-2 as well as emp-1's wl-1, so nothing was written after the
    // payout either.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM employee_ledger_entries"_s), 0);
    // One text checks two things: adv-1 was not added by the list or by the issue, and adv-0 was
    // not marked as cancelled.
    EXPECT_EQ(value(u"SELECT group_concat(remote_id || ' ' || status) FROM employee_advances"_s).toString(),
        u"adv-0 active"_s);
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM statutory_payments"_s), 0);
    // Nila from the late list is not here, and Mina is still offered rather than hired.
    EXPECT_EQ(number(u"SELECT COUNT(*) FROM job_applicants"_s), 1);
    EXPECT_EQ(value(u"SELECT status FROM job_applicants WHERE id = 4"_s).toString(), u"offered"_s);
}

TEST(HrReading, TheWageLedgerBalancesAndPayoutAnswersReadLoosely)
{
    // The bare 7 in the list is passed over without losing the entries around it, so two remain.
    // An answer without any list of entries gives an empty ledger, not an error.
    const WageLedgerDto ledger = WageLedgerDto::fromJson(
        parse(R"({"balance":120,"entries":[{"id":"wl-1","amount":"300"},7,{"id":"wl-2","type":"withdrawal"}]})"));
    ASSERT_EQ(ledger.entries.size(), 2) << "objects only";
    EXPECT_EQ(ledger.entries[0].amount, 300);
    EXPECT_EQ(ledger.entries[1].type, u"withdrawal"_s);
    EXPECT_TRUE(WageLedgerDto::fromJson(parse(R"({"balance":0})")).entries.isEmpty());

    // The numeric id is kept as text, the missing employee number becomes empty text and the rate
    // is read from text. The negative balance keeps its sign, and a lastTaken that is no date does
    // not spoil the rest.
    const WageBalanceDto worker = WageBalanceDto::fromJson(
        parse(R"({"employeeId":12,"name":"Karim","payType":"daily","payRate":"650.5","balance":-200,"lastTaken":"x"})"));
    EXPECT_EQ(worker.employeeId, u"12"_s);
    EXPECT_EQ(worker.employeeNumber, u""_s);
    EXPECT_EQ(worker.payRate, 650.5);
    EXPECT_EQ(worker.balance, -200);
    EXPECT_TRUE(HrWageApi::balancesOf(QJsonObject{{u"items"_s, QJsonArray{}}}).empty()) << "no list: none";

    const WithdrawResultDto paid
        = WithdrawResultDto::fromJson(parse(R"({"amount":"1500","asAdvance":500,"balanceAfter":-500})"));
    EXPECT_EQ(paid.amount, 1500);
    EXPECT_EQ(paid.asAdvance, 500);
}

// A ledger answer is written in chunks: a chunk that fails is taken back alone and the
// ones before it stay; an entry whose employee is not here is left out; an entry sent
// twice is one row; an entry without an employee of its own is the ledger's employee's.
TEST_F(HrTest, ALedgerAnswerIsMirroredChunkByChunk)
{
    run(u"INSERT INTO employees (remote_id, employee_number, full_name) VALUES ('emp-1', 'E-1', 'Rahim')"_s);
    // The local id is looked up because the twin rows need it now, and the check on wl-3 further
    // down compares against it.
    const qint64 employee = number(u"SELECT id FROM employees WHERE remote_id = 'emp-1'"_s);
    // Two local rows under one server id: looking that entry up fails.
    for (int i = 0; i < 2; ++i)
        run(u"INSERT INTO employee_ledger_entries (remote_id, employee_id, type, entry_date) VALUES ('twin', ?, 'earning', 0)"_s,
            {employee});
    // These entries carry no employee of their own, so they fall to the one named in the
    // mirrorList call.
    const auto entry = [](const char* id, double amount) {
        return QJsonObject{{u"id"_s, QString::fromUtf8(id)}, {u"type"_s, u"earning"_s}, {u"entryDate"_s, u"2026-01-02"_s},
            {u"amount"_s, amount}};
    };
    // The copy names emp-9, who has no row in this database.
    QJsonObject stranger = entry("wl-2", 50);
    stranger.insert(u"employeeId"_s, u"emp-9"_s);
    const auto entries = [](const QList<QJsonObject>& records) {
        QList<WageEntryDto> out;
        for (const QJsonObject& r : records)
            out.append(WageEntryDto::fromJson(r));
        return out;
    };
    // With two entries per chunk this makes three chunks: wl-1 twice, then the stranger with wl-3,
    // then the twin with wl-4. The twin fails the last chunk, and wl-4 goes with it although
    // nothing is wrong with wl-4 itself.
    const QList<WageEntryDto> answer = entries({entry("wl-1", 100), entry("wl-1", 150), stranger, entry("wl-3", 70),
        entry("twin", 1), entry("wl-4", 80)});
    // The call throws even though the first two chunks are kept, so an exception here does not
    // mean that nothing was written.
    EXPECT_ANY_THROW(wait(HrMirror::mirrorList(*database, answer, u"emp-1"_s, 2)));
    EXPECT_EQ(number(u"SELECT count(*) FROM employee_ledger_entries WHERE remote_id = 'wl-1'"_s), 1);
    // Of the two wl-1 entries the later one wins, so the amount is 150 and not 100 or 250.
    EXPECT_EQ(value(u"SELECT amount FROM employee_ledger_entries WHERE remote_id = 'wl-1'"_s).toDouble(), 150);
    EXPECT_EQ(number(u"SELECT count(*) FROM employee_ledger_entries WHERE remote_id = 'wl-2'"_s), 0);
    // wl-3 shares its chunk with the stranger and is still written: leaving an entry out is not a
    // failure and does not take the chunk back.
    EXPECT_EQ(number(u"SELECT employee_id FROM employee_ledger_entries WHERE remote_id = 'wl-3'"_s), employee);
    // The date is stored as seconds since the epoch, at the start of the business day.
    EXPECT_EQ(number(u"SELECT entry_date FROM employee_ledger_entries WHERE remote_id = 'wl-3'"_s),
        BusinessDay::startOf(QDate(2026, 1, 2)).toSecsSinceEpoch());
    EXPECT_EQ(number(u"SELECT count(*) FROM employee_ledger_entries WHERE remote_id = 'wl-4'"_s), 0) << "its chunk failed";

    // Without the twin the rest is written; the stranger still counts out.
    EXPECT_EQ(wait(HrMirror::mirrorList(*database, entries({entry("wl-4", 80), stranger, entry("wl-3", 75)}), u"emp-1"_s, 2)),
        2);
    // wl-4 is new and wl-3 is updated in place from 70 to 75, which is why the two ids still make
    // two rows.
    EXPECT_EQ(number(u"SELECT count(*) FROM employee_ledger_entries WHERE remote_id IN ('wl-3', 'wl-4')"_s), 2);
    EXPECT_EQ(value(u"SELECT amount FROM employee_ledger_entries WHERE remote_id = 'wl-3'"_s).toDouble(), 75);
}

// A ledger refresh hands the map the entries themselves: the rows it writes are the
// ones each entry's JSON record writes through the single-entry path, to the value and
// its type, whatever the entry leaves out or holds out of the ordinary.
TEST_F(HrTest, ALedgerRefreshWritesWhatTheEntriesRecordsWrite)
{
    run(u"INSERT INTO employees (remote_id, employee_number, full_name) VALUES ('emp-1', 'E-1', 'Rahim')"_s);
    run(u"INSERT INTO employees (remote_id, employee_number, full_name) VALUES ('emp-2', 'E-2', 'Karim')"_s);
    // Seven entries are built and five are written. The one for emp-9 has no employee here, and
    // the last JSON one has no id to store it under. The blank employee of wl-blank counts as
    // missing, so that entry goes to emp-1.
    QList<WageEntryDto> answer;
    for (const char* json : {
             R"({"id":"wl-full","employeeId":"emp-2","type":"withdrawal","entryDate":"2026-03-04T10:15:30.250Z",
                 "amount":"12.345","advancePortion":3,"units":2.5,"rate":"4","periodStart":"2026-03-01",
                 "periodEnd":"2026-03-31T23:59:59+06:00","paymentMethod":"bkash","notes":"নোট"})",
             R"({"id":"wl-bare"})",
             R"({"id":"wl-blank","employeeId":"","type":"","entryDate":"not a date","amount":null,"units":null})",
             R"({"id":7,"employeeId":"emp-1","entryDate":"2026-01-02","amount":450.25,"units":1,"notes":""})",
             R"({"id":"wl-away","employeeId":"emp-9","amount":5})",
             R"({"type":"earning","amount":9})",
         })
        answer.append(WageEntryDto::fromJson(parse(json)));
    WageEntryDto odd = WageEntryDto::fromJson(parse(R"({"id":"wl-odd","entryDate":"2026-06-30"})"));
    // A null QString is set by hand, so that both paths are also compared on a text that is null
    // rather than empty.
    odd.paymentMethod = QString();
    answer.append(odd);

    // SQLite's quote() gives each value as an SQL literal, so 1, 1.0 and '1' look different, as do
    // NULL and an empty text. A plain read as text would blur these. The local id is left out of
    // the comparison because the second run creates new rows.
    const auto rows = [this] {
        return wait(database->run([](DbConnection& c) {
            QStringList out;
            for (const SqlRow& r : c.query(u"SELECT quote(remote_id), quote(employee_id), quote(type), quote(entry_date), "
                                           u"quote(amount), quote(period_start), quote(period_end), quote(units), quote(rate), "
                                           u"quote(payment_method), quote(advance_portion), quote(notes), quote(is_synced) "
                                           u"FROM employee_ledger_entries ORDER BY remote_id"_s)) {
                QStringList cells;
                // The 13 is the number of quoted columns in the query above and has to change
                // together with it.
                for (int i = 0; i < 13; ++i)
                    cells << r.at(i).toString();
                out << cells.join(u" | "_s);
            }
            return out;
        }));
    };
    // Seven entries at three per chunk make three jobs. The return value counts the entries
    // written, not those handed in.
    EXPECT_EQ(wait(HrMirror::mirrorList(*database, answer, u"emp-1"_s, 3)), 5);
    const QStringList mirrored = rows();
    // The table is emptied so that the second path inserts its rows afresh; otherwise it would
    // update the first path's rows, and a column it failed to write would go unnoticed.
    run(u"DELETE FROM employee_ledger_entries"_s);
    wait(database->transaction([&answer](DbConnection& c) {
        for (const WageEntryDto& e : answer)
            HrMirror::upsertLedgerEntryFromDto(c, e, u"emp-1"_s);
    }));
    EXPECT_EQ(mirrored, rows());
    // The size is checked as well, since two empty lists would also be equal.
    EXPECT_EQ(mirrored.size(), 5) << mirrored.join(u'\n').toStdString();

    // A figure that is no number fails the entry on both paths alike.
    for (const double figure : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        // SQLite stores a NaN as NULL, which would look like an entry without units. Both paths
        // therefore have to throw instead of writing the row.
        WageEntryDto unreadable = odd;
        unreadable.units = figure;
        EXPECT_ANY_THROW(wait(HrMirror::mirrorList(*database, QList<WageEntryDto>{unreadable}, u"emp-1"_s)));
        EXPECT_ANY_THROW(wait(database->transaction(
            [&unreadable](DbConnection& c) { HrMirror::upsertLedgerEntryFromDto(c, unreadable, u"emp-1"_s); })));
    }
}

// A refreshed list is written a chunk per job: work handed to the database while it is
// written (a screen's read, a sale) waits for the chunk in hand, not for the whole list.
TEST_F(HrTest, OtherWorkTakesItsTurnBetweenALedgersChunks)
{
    run(u"INSERT INTO employees (remote_id, employee_number, full_name) VALUES ('emp-1', 'E-1', 'Rahim')"_s);
    // The amounts run from 10 to 60, so the final sum of 210 shows that the six entries landed,
    // each with its own figure.
    QList<WageEntryDto> answer;
    for (int i = 1; i <= 6; ++i)
        answer.append(WageEntryDto::fromJson(QJsonObject{{u"id"_s, u"wl-%1"_s.arg(i)}, {u"type"_s, u"earning"_s},
            {u"entryDate"_s, u"2026-01-02"_s}, {u"amount"_s, 10 * i}}));
    // The first chunk's job is handed in as the mirror starts; the read is handed in next,
    // before the second chunk's, so it sees the first chunk's 2 rows of the 6.
    auto mirrored = HrMirror::mirrorList(*database, answer, u"emp-1"_s, 2);
    // The count is read by a job of its own. Had the whole list been written in one job, it would
    // find 6 rows here.
    EXPECT_EQ(number(u"SELECT count(*) FROM employee_ledger_entries"_s), 2);
    // The total is returned after the last chunk and covers the three of them together.
    EXPECT_EQ(wait(std::move(mirrored)), 6);
    EXPECT_EQ(number(u"SELECT count(*) FROM employee_ledger_entries"_s), 6);
    EXPECT_EQ(value(u"SELECT sum(amount) FROM employee_ledger_entries"_s).toDouble(), 210);
}

} // namespace hr_pay_test
} // namespace brovan
