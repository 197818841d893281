#include "core/database/database_provider.h"
#include "core/utils/business_day.h"
#include "core/database/generated/samity.g.h"
#include "core/l10n/localization.h"
#include "core/sync/sync_test_env.h"
#include "features/samity/providers/samity_hub_controller.h"
#include "features/samity/providers/samity_loan_list_controller.h"
#include "features/samity/providers/samity_maturity_controller.h"
#include "features/samity/providers/samity_providers.h"
#include "support/qml_harness.h"

#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace samity_loan_list_test {

using test::wait;

// The providers read the process-wide database: the fixture's file becomes it.
class SamityLists : public test::SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        Localization::instance().setLanguage(u"en"_s);
        database = db.get();
        setDatabaseForTests(std::move(db));
    }
    void TearDown() override
    {
        service.reset();
        test::spinFor(10);
        resetDatabaseForTests();
        SyncTest::TearDown();
    }
    qint64 member(const QString& name, const QString& code, const QString& status = u"active"_s)
    {
        return wait(database->run([=](DbConnection& c) {
            SamityMembersCompanion row = SamityMembersCompanion::insert(name);
            row.memberCode = std::optional<QString>(code);
            row.status = status;
            return c.insert(row);
        }));
    }
    qint64 loan(std::optional<qint64> memberId, std::optional<QString> number, const QString& status, double principal, double due)
    {
        return wait(database->run([=](DbConnection& c) {
            SamityLoansCompanion row;
            row.memberId = memberId;
            row.loanNo = number;
            row.status = status;
            row.principal = principal;
            row.totalDue = due;
            return c.insert(row);
        }));
    }
    void account(qint64 memberId, double balance, const QString& status = u"active"_s)
    {
        wait(database->run([=](DbConnection& c) {
            SamitySavingsAccountsCompanion row;
            row.memberId = std::optional<qint64>(memberId);
            row.balance = balance;
            row.status = status;
            c.insert(row);
        }));
    }
    static QStringList titles(const SamityLoanListController& ctl)
    {
        QStringList out;
        for (const QVariant& v : ctl.rows())
            out << v.toMap().value(u"title"_s).toString();
        return out;
    }
    AppDatabase* database = nullptr;
};

// Status chips, the search over loan number, member name and code (trimmed, any
// case), the outstanding total of the disbursed loans passing, a missing member found
// by its loan number only, and the selection kept while filtered away.
TEST_F(SamityLists, LoanListChipsSearchAndTotal)
{
    const qint64 rahima = member(u"Rahima 00"_s, u"M-1"_s);
    const qint64 karim = member(u"Karim"_s, u"M-002"_s);
    loan(rahima, u"L-1"_s, u"disbursed"_s, 10000, 1033.345);
    loan(karim, u"L-2"_s, u"disbursed"_s, 5000, 2000.10);
    loan(karim, std::nullopt, u"pending"_s, 3000, 0);
    const qint64 lost = loan(999, u"L-700"_s, u"closed"_s, 1000, 0);
    loan(rahima, u"L-3"_s, u"closed"_s, 2000, 0);
    loan(karim, u"L-4"_s, u"closed"_s, 2000, 0);

    SamityLoanListController ctl;
    ASSERT_TRUE(test::spinUntil([&] { return !ctl.loading() && ctl.count() == 6; }));
    EXPECT_DOUBLE_EQ(ctl.total(), 3033.45);

    ctl.setStatusFilter(u"closed"_s);
    EXPECT_EQ(ctl.count(), 3);
    EXPECT_DOUBLE_EQ(ctl.total(), 0);
    ctl.setStatusFilter(QString());

    ctl.setSearchText(u"  00 "_s);
    // L-700 by its number, Rahima by her name, Karim's loans by his code.
    EXPECT_EQ(ctl.count(), 6) << qPrintable(titles(ctl).join(u", "_s));
    ctl.setSearchText(u"m-1"_s);
    EXPECT_EQ(titles(ctl), (QStringList{u"Rahima 00"_s, u"Rahima 00"_s}));
    ctl.setSearchText(u"L-7"_s);
    ASSERT_EQ(ctl.count(), 1);
    EXPECT_EQ(titles(ctl).at(0), u"Unknown member"_s);
    ctl.setSearchText(u"unknown"_s);
    EXPECT_EQ(ctl.count(), 0);

    // A pending loan's number is not there yet.
    ctl.setSearchText(QString());
    ctl.setStatusFilter(u"pending"_s);
    ASSERT_EQ(ctl.count(), 1);
    EXPECT_TRUE(ctl.rows().at(0).toMap().value(u"subtitle"_s).toString().startsWith(u"Number pending"_s));
    EXPECT_EQ(ctl.rows().at(0).toMap().value(u"tone"_s), u"warning"_s);

    ctl.setSelectedId(lost);
    ctl.setStatusFilter(u"disbursed"_s);
    EXPECT_EQ(ctl.selected().value(u"loanNo"_s), u"L-700"_s);

    // The list follows the database: a new disbursed loan joins the total.
    loan(rahima, u"L-9"_s, u"disbursed"_s, 100, 100);
    ASSERT_TRUE(test::spinUntil([&] { return ctl.count() == 3; }));
    EXPECT_DOUBLE_EQ(ctl.total(), 3133.45);
}

TEST_F(SamityLists, NoLoansAtAll)
{
    SamityLoanListController ctl;
    ASSERT_TRUE(test::spinUntil([&] { return !ctl.loading(); }));
    EXPECT_EQ(ctl.count(), 0);
    EXPECT_DOUBLE_EQ(ctl.total(), 0);
}

// Loans that cannot be read: the failure's text in place of the rows (no spinner, no
// "none yet", no total); once they read again, the rows are back.
TEST_F(SamityLists, LoanListShowsAFailedRead)
{
    const qint64 a = member(u"A"_s, u"M-1"_s);
    loan(a, u"L-1"_s, u"disbursed"_s, 1000, 500);
    SamityLoanListController ctl;
    ASSERT_TRUE(test::spinUntil([&] { return !ctl.loading() && ctl.count() == 1; }));
    EXPECT_TRUE(ctl.loadError().isEmpty());
    auto sql = [&](const QString& text) { wait(database->run([text](DbConnection& c) { c.execute(text, {}); })); };
    auto* stream = SamityProviders::samityLoansStreamProvider();
    sql(u"ALTER TABLE samity_loans RENAME TO samity_loans_away"_s);
    stream->refresh();
    ASSERT_TRUE(test::spinUntil([&] { return !ctl.loadError().isEmpty(); }));
    EXPECT_FALSE(ctl.loading());
    EXPECT_TRUE(ctl.loadError().contains(u"samity_loans"_s)) << qPrintable(ctl.loadError());
    sql(u"ALTER TABLE samity_loans_away RENAME TO samity_loans"_s);
    stream->refresh();
    ASSERT_TRUE(test::spinUntil([&] { return ctl.loadError().isEmpty(); }));
    EXPECT_EQ(ctl.count(), 1);
}

// The hub's figures: active members, live (disbursed) loans and their due, pending
// applications, and the balances of active accounts; they follow the database.
TEST_F(SamityLists, HubFiguresFollowTheRecords)
{
    const qint64 a = member(u"A"_s, u"M-1"_s);
    member(u"B"_s, u"M-2"_s, u"left"_s);
    loan(a, u"L-1"_s, u"disbursed"_s, 1000, 500.255);
    loan(a, std::nullopt, u"pending"_s, 1000, 0);
    account(a, 1200.50);
    account(a, 99, u"closed"_s);
    SamityHubController hub;
    ASSERT_TRUE(test::spinUntil([&] { return hub.savingsBalance() > 0 && hub.liveLoans() == 1 && hub.activeMembers() == 1; }));
    EXPECT_EQ(hub.pendingLoans(), 1);
    EXPECT_DOUBLE_EQ(hub.loanOutstanding(), 500.26);
    EXPECT_DOUBLE_EQ(hub.savingsBalance(), 1200.50);
    loan(a, std::nullopt, u"pending"_s, 500, 0);
    ASSERT_TRUE(test::spinUntil([&] { return hub.pendingLoans() == 2; }));
    Localization::instance().setLanguage(u"bn"_s);
    EXPECT_EQ(hub.pendingLoansText(), u"২"_s);
    Localization::instance().setLanguage(u"en"_s);
}

// The three buckets with the day counts from the clock's today: matured today and
// before, due within 1 to 30 days, anything not exactly "active" settled; an active
// account without a date, or maturing in 31 days, is in none.
TEST_F(SamityLists, MaturityBuckets)
{
    platform->clock->set(QDateTime(QDate(2026, 3, 10), QTime(15, 0), BusinessDay::zone()));
    const qint64 a = member(u"A"_s, u"M-1"_s);
    auto open = [&](const QString& no, const QString& status, std::optional<QDate> matures, double balance) {
        wait(database->run([=](DbConnection& c) {
            SamitySavingsAccountsCompanion row;
            row.memberId = std::optional<qint64>(a);
            row.accountNo = std::optional<QString>(no);
            row.status = status;
            row.balance = balance;
            if (matures)
                row.maturityDate = std::optional<QDateTime>(matures->startOfDay());
            c.insert(row);
        }));
    };
    open(u"S-today"_s, u"active"_s, QDate(2026, 3, 10), 100.004);
    open(u"S-past"_s, u"active"_s, QDate(2026, 3, 1), 50.003);
    open(u"S-tomorrow"_s, u"active"_s, QDate(2026, 3, 11), 10);
    open(u"S-31"_s, u"active"_s, QDate(2026, 4, 10), 10);
    open(u"S-none"_s, u"active"_s, std::nullopt, 10);
    open(u"S-closed"_s, u"closed"_s, QDate(2026, 3, 5), 7);
    open(u"S-odd"_s, u"Active"_s, std::nullopt, 3);

    SamityMaturityController ctl;
    ASSERT_TRUE(test::spinUntil([&] { return !ctl.loading() && ctl.count() == 2; }));
    auto numbers = [&] {
        QStringList out;
        for (const QVariant& v : ctl.rows())
            out << v.toMap().value(u"accountNo"_s).toString() + u':'  + v.toMap().value(u"last"_s).toString();
        return out;
    };
    EXPECT_EQ(numbers(), (QStringList{u"S-past:9 days ago"_s, u"S-today:Today"_s}));
    EXPECT_NEAR(ctl.total(), 150.007, 1e-9); // not rounded further
    ctl.setBucket(1);
    EXPECT_EQ(numbers(), (QStringList{u"S-tomorrow:1 days left"_s}));
    ctl.setBucket(2);
    EXPECT_EQ(ctl.count(), 2);
    EXPECT_DOUBLE_EQ(ctl.total(), 10);
}

// Savings accounts that cannot be read: the maturity screen ends its loading and shows
// the failure with a Retry (not the placeholder rows for ever); Retry reads the accounts
// again, and the rows are back once the cause is gone.
TEST_F(SamityLists, TheMaturityScreenShowsAFailedReadWithARetry)
{
    platform->clock->set(QDateTime(QDate(2026, 3, 10), QTime(15, 0), BusinessDay::zone()));
    const qint64 a = member(u"A"_s, u"M-1"_s);
    wait(database->run([=](DbConnection& c) {
        SamitySavingsAccountsCompanion row;
        row.memberId = std::optional<qint64>(a);
        row.accountNo = std::optional<QString>(u"S-past"_s);
        row.balance = 50;
        row.maturityDate = std::optional<QDateTime>(QDate(2026, 3, 1).startOfDay());
        c.insert(row);
    }));
    auto sql = [&](const QString& text) { wait(database->run([text](DbConnection& c) { c.execute(text, {}); })); };
    sql(u"ALTER TABLE samity_savings_accounts RENAME TO samity_savings_accounts_away"_s);
    SamityProviders::samitySavingsAccountsStreamProvider()->refresh();

    test::ShownView view = test::showView(u"SavingsMaturityScreen"_s);
    ASSERT_NE(view.page, nullptr) << qPrintable(view.load.problems.join(u'\n'));
    QObject* ctl = view.page->property("controller").value<QObject*>();
    ASSERT_NE(ctl, nullptr);
    QQuickItem* failure = nullptr;
    ASSERT_TRUE(test::spinUntil([&] {
        for (QQuickItem* item : view.page->findChildren<QQuickItem*>())
            if (QString::fromLatin1(item->metaObject()->className()).startsWith(u"ErrorRetry"_s) && item->isVisible())
                failure = item;
        return failure != nullptr;
    }, 5000)) << "loading: " << ctl->property("loading").toBool();
    EXPECT_FALSE(ctl->property("loading").toBool());
    EXPECT_FALSE(ctl->property("loadError").toString().isEmpty());
    EXPECT_EQ(failure->property("title").toString(), Localization::instance().t(u"ui_samity.common.list_error"_s));
    QQuickItem* empty = test::findVisibleItem(view.page, u"maturityEmpty"_s);
    EXPECT_EQ(empty, nullptr) << "a failed read is no empty bucket";

    sql(u"ALTER TABLE samity_savings_accounts_away RENAME TO samity_savings_accounts"_s);
    QMetaObject::invokeMethod(failure, "retry");
    EXPECT_TRUE(test::spinUntil([&] { return ctl->property("count").toInt() == 1; }, 5000));
    EXPECT_TRUE(ctl->property("loadError").toString().isEmpty()) << ctl->property("loadError").toString().toStdString();
    EXPECT_FALSE(failure->isVisible());
    EXPECT_NE(test::findVisibleItem(view.page, u"maturityTable"_s), nullptr);
}

} // namespace samity_loan_list_test
} // namespace brovan
