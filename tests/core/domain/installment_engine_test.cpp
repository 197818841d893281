/*
 * Checks flat-interest instalment schedules: the figures, the due dates and the errors raised for
 * bad terms. Two tables of cases feed parameterised tests that call buildFlatSchedule from one
 * shared start date and compare totals and rows, or the error key. Month-end dates and the check
 * of rows against a total have tests of their own.
 */
#include "core/utils/business_day.h"
#include "core/domain/installment_engine.h"
#include "core/l10n/localization.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace {

QList<double> amounts(const ScheduleResult& r)
{
    QList<double> out;
    for (const auto& row : r.rows)
        out << row.amount;
    return out;
}

const QDateTime start(QDate(2025, 1, 15), QTime(0, 0));

struct ScheduleCase {
    int grace, months;
    double rate, principal;
    double instalment, interest, total;
    QList<double> rows; // empty: not checked row by row
};
class FlatSchedule : public ::testing::TestWithParam<ScheduleCase> { };

TEST_P(FlatSchedule, AddsUpToTheTotal)
{
    const auto c = GetParam();
    const auto r = InstallmentEngine::buildFlatSchedule(c.grace, c.months, start, c.rate, c.principal);
    EXPECT_DOUBLE_EQ(r.instalmentAmount, c.instalment);
    EXPECT_DOUBLE_EQ(r.totalInterest, c.interest);
    EXPECT_DOUBLE_EQ(r.totalPayable, c.total);
    // Grace months get rows too, so the count is the whole term. A wrong count ends the test here,
    // before the rows are looked at.
    ASSERT_EQ(r.rows.size(), c.months);
    if (!c.rows.isEmpty()) {
        // Exact equality on doubles: each amount must be the very double its two-decimal literal
        // gives, not merely close to it.
        EXPECT_EQ(amounts(r), c.rows);
    }
    for (int i = 0; i < r.rows.size(); ++i)
        EXPECT_EQ(r.rows.at(i).installmentNo, i + 1);
}

// 59000 / 12 is 4916.666..., rounded up to 4916.67; eleven of those make 54083.37, which leaves
// 4916.63 for the last row.
QList<double> twelve()
{
    QList<double> rows(11, 4916.67);
    rows << 4916.63;
    return rows;
}

// Interest runs on the full principal for the paying months only: 10000 at 2% a month, 1 grace
// month of 4, gives 10000 * 0.02 * 3 = 600. Of 10600 over 3 payments, 3533.333... goes up to
// 3533.34 and the last row takes the rest, 3533.32.
INSTANTIATE_TEST_SUITE_P(Cases, FlatSchedule,
    ::testing::Values(ScheduleCase{0, 3, 0, 100, 33.34, 0, 100, {33.34, 33.34, 33.32}},
        ScheduleCase{1, 4, 2, 10000, 3533.34, 600, 10600, {0, 3533.34, 3533.34, 3533.32}},
        ScheduleCase{0, 12, 1.5, 50000, 4916.67, 9000, 59000, twelve()},
        ScheduleCase{0, 1, 5, 100, 105, 5, 105, {105}},
        ScheduleCase{0, 3, 0, 3300.30, 1100.10, 0, 3300.30, {1100.10, 1100.10, 1100.10}}, // ceiling without binary error
        ScheduleCase{0, 2, 0, 0, 0, 0, 0, {0, 0}}));

TEST(FlatScheduleDates, ClampToTheMonthEndAtMidnight)
{
    const QDateTime jan31(QDate(2025, 1, 31), QTime(0, 0));
    const auto r = InstallmentEngine::buildFlatSchedule(0, 13, jan31, 1, 1300);
    EXPECT_EQ(r.rows.at(0).dueDate.date(), QDate(2025, 2, 28));
    // The date counts from the start, not from the row before: stepping on from 28 February would
    // give 28 March.
    EXPECT_EQ(r.rows.at(1).dueDate.date(), QDate(2025, 3, 31));
    EXPECT_EQ(r.rows.at(12).dueDate.date(), QDate(2026, 2, 28));
    const auto evening = InstallmentEngine::addMonthsClamped(QDateTime(QDate(2025, 3, 15), QTime(18, 30), BusinessDay::zone()), 1);
    EXPECT_EQ(evening, QDateTime(QDate(2025, 4, 15), QTime(0, 0)));
    EXPECT_EQ(InstallmentEngine::addMonthsClamped(QDateTime(QDate(2024, 1, 31), QTime(0, 0)), 1).date(), QDate(2024, 2, 29));
    EXPECT_EQ(InstallmentEngine::addMonthsClamped(QDateTime(QDate(2024, 11, 30), QTime(0, 0)), 3).date(), QDate(2025, 2, 28));
}

struct BadCase {
    int grace, months;
    double principal;
    const char* key;
};
class FlatScheduleRefusal : public ::testing::TestWithParam<BadCase> { };

TEST_P(FlatScheduleRefusal, GivesItsOwnMessage)
{
    const auto c = GetParam();
    try {
        InstallmentEngine::buildFlatSchedule(c.grace, c.months, start, 0, c.principal);
        FAIL() << "accepted";
    } catch (const InstallmentArgumentError& e) {
        EXPECT_EQ(e.key, QString::fromLatin1(c.key));
        EXPECT_FALSE(e.message.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FlatScheduleRefusal,
    ::testing::Values(BadCase{3, 3, 100, "auto.grace_period_exceeds_term_error"},
        BadCase{-1, 3, 100, "auto.grace_period_negative_error"}, BadCase{0, 0, 100, "auto.installment_months_min_error"},
        BadCase{0, 3, -1, "auto.principal_amount_invalid_error"},
        // 3 months of 0.01 would end with -0.01: refused instead of asking for a negative instalment.
        BadCase{0, 3, 0.01, "auto.installment_negative_error"}));

TEST(FlatScheduleReconcile, MismatchIsAStateErrorWithBothFigures)
{
    Localization::instance().setTable(u"en"_s, QJsonObject{{u"auto"_s, QJsonObject{{u"schedule_reconcile_mismatch_error"_s, u"{sum} vs {totalPayable}"_s}}}});
    Localization::instance().setLanguage(u"en"_s);
    QList<InstallmentRow> rows{{1, {}, 50}, {2, {}, 50.5}};
    try {
        InstallmentEngine::assertScheduleReconciles(rows, 100);
        FAIL();
    } catch (const InstallmentStateError& e) {
        EXPECT_EQ(e.message, u"100.5 vs 100"_s);
    }
    // 100.5 against 100.49 is one hundredth apart and still passes; the half above does not.
    EXPECT_NO_THROW(InstallmentEngine::assertScheduleReconciles(rows, 100.49));
    // The message table belongs to the shared instance, so the bundled texts are loaded again for
    // tests that run later.
    Localization::instance().loadBundled();
}

} // namespace
