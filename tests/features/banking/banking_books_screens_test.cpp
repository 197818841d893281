// The controllers of the cheque, loan, budget and fixed-asset screens over a real
// encrypted file: one write per double click, every failure shown, the rights checked
// here as well as in the views, and the fiscal years offered.
#include "banking_test_env.h"
#include "features/banking/providers/budget_asset_controllers.h"
#include "features/banking/providers/cheque_loan_controllers.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"

#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/utils/business_day.h"
#include "support/language_scope.h"
#include "support/picked_row_cases.h"

#include <QSignalSpy>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace banking_books_screens_test {

using test::wait;

class BankingBooksScreensTest : public test::BankingTest {
protected:
    void SetUp() override
    {
        BankingTest::SetUp();
        grantOnly({u"banking.account.view"_s, u"banking.transaction.create"_s, u"loans.loan.view"_s, u"budget.view"_s,
            u"fixedassets.asset.view"_s});
    }
    void TearDown() override
    {
        // The screens start a sync after each write: it ends before the file goes.
        test::spinUntil([] { return !syncControllerProvider().isSyncing(); }, 20000);
        test::BankingTest::TearDown();
    }
    int count(const QString& table) { return value(u"SELECT COUNT(*) FROM "_s + table).toInt(); }
    // Makes every write of the kind on the table fail as a full disk would.
    void failOn(const QString& when, const QString& table)
    {
        run(u"CREATE TRIGGER fail_%1_%2 BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s.arg(when, table));
    }
    // The budget "Shop" with one head (Rent, 1000), chosen on the screen and its heads
    // read; its id.
    qint64 chosenBudgetWithRent(BudgetController& budgets)
    {
        EXPECT_TRUE(wait(budgets.createBudgetAsync(u"Shop"_s, 2026)));
        const qint64 id = value(u"SELECT id FROM budgets"_s).toLongLong();
        budgets.select(id);
        EXPECT_TRUE(test::spinUntil([&] { return !budgets.linesLoading(); }));
        EXPECT_TRUE(wait(budgets.addLineAsync(u"Rent"_s, u"1000"_s)));
        EXPECT_TRUE(test::spinUntil([&] { return !budgets.linesLoading() && budgets.lines().size() == 1; }));
        return id;
    }
    // A new cheque of 100 from Sonali through the form; its id.
    qint64 newCheque(const QString& number)
    {
        ChequeFormController form;
        form.setProperty("number", number);
        form.setProperty("bankName", u"Sonali"_s);
        form.setProperty("amount", u"100"_s);
        EXPECT_TRUE(wait(form.saveAsync()));
        return value(u"SELECT max(id) FROM cheques"_s).toLongLong();
    }
    static QString lastError(const QSignalSpy& notices)
    {
        for (qsizetype i = notices.count() - 1; i >= 0; --i)
            if (notices.at(i).at(1).toString() == u"error"_s)
                return notices.at(i).at(0).toString();
        return {};
    }
};

TEST_F(BankingBooksScreensTest, FiscalYearsRunFromLastYearToTwoAheadWithThisYearPreset)
{
    EXPECT_EQ(BudgetController::fiscalYearsAround(2028), (QVariantList{2027, 2028, 2029, 2030}));
    BudgetController budgets;
    EXPECT_TRUE(budgets.fiscalYears().contains(budgets.presetYear()));
    EXPECT_EQ(budgets.presetYear(), QDate::currentDate().year());
    budgets.setThisYearForTests(2028);
    EXPECT_EQ(budgets.presetYear(), 2028);
    EXPECT_TRUE(budgets.fiscalYears().contains(2028));
}

TEST_F(BankingBooksScreensTest, BudgetDialogsTrimSaveOnceAndShowFailures)
{
    BudgetController budgets;
    QSignalSpy notices(&budgets, &FormController::notice);
    EXPECT_FALSE(wait(budgets.createBudgetAsync(u"   "_s, 2026))) << "blanks are empty";
    auto first = budgets.createBudgetAsync(u"  Shop  "_s, 2026);
    EXPECT_FALSE(wait(budgets.createBudgetAsync(u"Shop"_s, 2026))) << "a second press while saving";
    EXPECT_TRUE(wait(std::move(first)));
    EXPECT_EQ(count(u"budgets"_s), 1);
    EXPECT_EQ(value(u"SELECT name FROM budgets"_s).toString(), u"Shop"_s);

    const qint64 id = value(u"SELECT id FROM budgets"_s).toLongLong();
    budgets.select(id);
    ASSERT_TRUE(test::spinUntil([&] { return !budgets.linesLoading() && budgets.selected().value(u"id"_s) == id; }));
    EXPECT_FALSE(wait(budgets.addLineAsync(u"  "_s, u"10"_s)));
    EXPECT_FALSE(wait(budgets.addLineAsync(u"Rent"_s, u"12.5.0"_s))) << "no number: refused, never 0";
    EXPECT_FALSE(lastError(notices).isEmpty());
    auto line = budgets.addLineAsync(u" Rent "_s, u"1000"_s);
    EXPECT_FALSE(wait(budgets.addLineAsync(u"Rent"_s, u"1000"_s)));
    EXPECT_TRUE(wait(std::move(line)));
    EXPECT_TRUE(wait(budgets.addLineAsync(u"Salaries"_s, u"২৫০০.৫"_s)));
    EXPECT_TRUE(wait(budgets.addLineAsync(u"Power"_s, u"12,500"_s))) << "the shared reader takes the thousands separator";
    ASSERT_TRUE(test::spinUntil([&] { return !budgets.linesLoading() && budgets.lines().size() == 3; }));
    EXPECT_EQ(budgets.linesTotal(), 16000.5);

    notices.clear();
    failOn(u"INSERT"_s, u"budget_lines"_s);
    EXPECT_FALSE(wait(budgets.addLineAsync(u"Power"_s, u"5"_s)));
    EXPECT_TRUE(lastError(notices).contains(u"disk full"_s));
    failOn(u"INSERT"_s, u"budgets"_s);
    EXPECT_FALSE(wait(budgets.createBudgetAsync(u"Next"_s, 2027)));
    EXPECT_TRUE(lastError(notices).contains(u"disk full"_s));
    EXPECT_FALSE(budgets.busy());

    // The selected budget leaves the list: the detail is empty again.
    run(u"DROP TRIGGER fail_INSERT_budgets"_s);
    run(u"DELETE FROM budget_lines"_s);
    run(u"DELETE FROM budgets"_s);
    ASSERT_TRUE(test::spinUntil([&] { return budgets.count() == 0; }));
    EXPECT_TRUE(budgets.selected().isEmpty());
}

// The lines read from a file that was put away while the read ran (another company's, a
// reset) are that file's: the budget shows none of them, nor their total.
TEST_F(BankingBooksScreensTest, TheBudgetShowsNoLinesOfAFilePutAwayWhileTheyWereRead)
{
    BudgetController budgets;
    const qint64 id = chosenBudgetWithRent(budgets);
    ASSERT_FALSE(HasFailure());

    // The read waits behind other work on the file while the file is put away.
    // Long enough for the steps below to come first even on a busy machine.
    QCoro::Task<void> slow = database->run([](DbConnection&) { QThread::msleep(2000); });
    budgets.reloadLines();
    ASSERT_TRUE(budgets.linesLoading());
    DbEpoch::advance();
    wait(std::move(slow));
    ASSERT_TRUE(test::spinUntil([&] { return !budgets.linesLoading(); }));
    EXPECT_TRUE(budgets.lines().isEmpty());
    EXPECT_EQ(budgets.linesTotal(), 0);

    // Chosen and read again in the file now open (the file change let the choice go),
    // the lines are that file's.
    budgets.select(id);
    ASSERT_TRUE(test::spinUntil([&] { return !budgets.linesLoading(); }));
    EXPECT_EQ(budgets.lines().size(), 1);
    EXPECT_EQ(budgets.linesTotal(), 1000);
}

// A failed read of the heads is told as one notice; a switch of language while the
// failure stands rewords what is shown but does not tell it again.
TEST_F(BankingBooksScreensTest, TheLinesFailureIsToldOnceAndNotAgainAfterASwitchOfLanguage)
{
    BudgetController budgets;
    const qint64 id = chosenBudgetWithRent(budgets);
    ASSERT_FALSE(HasFailure());
    run(u"DROP TABLE budget_lines"_s);
    QSignalSpy notices(&budgets, &FormController::notice);
    budgets.reloadLines();
    ASSERT_TRUE(test::spinUntil([&] { return !budgets.linesLoading(); }));
    EXPECT_EQ(notices.size(), 1);
    EXPECT_FALSE(lastError(notices).isEmpty());
    {
        test::LanguageScope other(Localization::instance().language() == u"bn"_s ? u"en"_s : u"bn"_s);
    }
    EXPECT_EQ(notices.size(), 1) << "a switch of language tells no failure again";
    // The next run's failure is told again.
    budgets.reloadLines();
    ASSERT_TRUE(test::spinUntil([&] { return !budgets.linesLoading(); }));
    EXPECT_EQ(notices.size(), 2);
    EXPECT_EQ(budgets.selectedId(), id);
}

// The selected budget is a local id of the file the screen was opened on: once another
// company's file is open (a switch, a reset) that id names another budget there, so the
// choice goes with its heads, and a head typed then is added to no budget of that file
// nor queued to that company's server.
TEST_F(BankingBooksScreensTest, AnotherFileLeavesNoBudgetSelected)
{
    BudgetController budgets;
    const qint64 id = chosenBudgetWithRent(budgets);
    ASSERT_FALSE(HasFailure());

    QSignalSpy told(&budgets, &BudgetController::selectionChanged);
    DbEpoch::advance();
    EXPECT_EQ(budgets.selectedId(), 0);
    EXPECT_GE(told.size(), 1);
    ASSERT_TRUE(test::spinUntil([&] { return !budgets.linesLoading() && budgets.count() == 1; }));
    EXPECT_TRUE(budgets.selected().isEmpty()) << "the budget carrying that id there is not shown as chosen";
    EXPECT_TRUE(budgets.lines().isEmpty());
    EXPECT_FALSE(wait(budgets.addLineAsync(u"Power"_s, u"500"_s)));
    EXPECT_EQ(count(u"budget_lines"_s), 1);
    for (const SyncQueue& q : queue())
        EXPECT_FALSE(q.payload.contains(u"Power"_s)) << q.payload.toStdString();

    // Chosen again in the file now open, its heads show and a head is added.
    budgets.select(id);
    ASSERT_TRUE(test::spinUntil([&] { return !budgets.linesLoading() && budgets.lines().size() == 1; }));
    EXPECT_TRUE(wait(budgets.addLineAsync(u"Power"_s, u"500"_s)));
    EXPECT_EQ(count(u"budget_lines"_s), 2);
}

TEST_F(BankingBooksScreensTest, AssetSheetRefusesBadInputSavesOnceAndRunsAreShown)
{
    FixedAssetsController assets;
    QSignalSpy notices(&assets, &FormController::notice);
    const QDateTime bought(QDate(2025, 3, 5), QTime(10, 0));
    struct Refused {
        const char16_t* name;
        const char16_t* cost;
        const char16_t* life;
    };
    for (const Refused& r : {Refused{u"  ", u"100", u"60"}, Refused{u"Desk", u"0", u"60"}, Refused{u"Desk", u"abc", u"60"},
             Refused{u"Desk", u"100", u"0"}, Refused{u"Desk", u"100", u"-3"}, Refused{u"Desk", u"100", u"12.5"},
             Refused{u"Desk", u"100", u"twelve"}}) {
        notices.clear();
        EXPECT_FALSE(wait(assets.createAssetAsync(QString::fromUtf16(r.name), u"furniture"_s, QString::fromUtf16(r.cost),
            u"0"_s, QString::fromUtf16(r.life), bought)));
        EXPECT_FALSE(lastError(notices).isEmpty()) << QString::fromUtf16(r.cost).toStdString();
    }
    EXPECT_EQ(count(u"fixed_assets"_s), 0);

    auto first = assets.createAssetAsync(u" Freezer "_s, u"equipment"_s, u"120000"_s, u"12000"_s, u""_s, bought);
    EXPECT_FALSE(wait(assets.createAssetAsync(u"Freezer"_s, u"equipment"_s, u"120000"_s, u"12000"_s, u"60"_s, bought)));
    EXPECT_TRUE(wait(std::move(first)));
    EXPECT_EQ(count(u"fixed_assets"_s), 1);
    ASSERT_TRUE(test::spinUntil([&] { return assets.count() == 1; }));
    const QVariantMap card = assets.row(0);
    EXPECT_EQ(card.value(u"name"_s).toString(), u"Freezer"_s);
    EXPECT_EQ(card.value(u"monthly"_s).toDouble(), 1800);
    EXPECT_TRUE(card.value(u"canRun"_s).toBool());

    const qint64 id = card.value(u"id"_s).toLongLong();
    EXPECT_TRUE(wait(assets.runDepreciationAsync(id)));
    ASSERT_TRUE(test::spinUntil([&] { return assets.row(0).value(u"chargedThisMonth"_s).toBool(); }));
    EXPECT_FALSE(assets.row(0).value(u"canRun"_s).toBool()) << "the button shows the month is charged";
    notices.clear();
    EXPECT_FALSE(wait(assets.runDepreciationAsync(id)));
    EXPECT_FALSE(lastError(notices).isEmpty()) << "a second run in the month is refused aloud";
    EXPECT_EQ(count(u"asset_depreciations"_s), 1);
    EXPECT_EQ(assets.totalDepreciation(), 1800);
    EXPECT_EQ(assets.bookValue(), 118200);

    EXPECT_TRUE(wait(assets.showHistoryAsync(id)));
    ASSERT_EQ(assets.historyRows().size(), 1);
    EXPECT_EQ(assets.historyName(), u"Freezer"_s);

    // Failures of the run and the save are shown.
    run(u"DELETE FROM asset_depreciations"_s);
    failOn(u"INSERT"_s, u"asset_depreciations"_s);
    notices.clear();
    EXPECT_FALSE(wait(assets.runDepreciationAsync(id)));
    EXPECT_TRUE(lastError(notices).contains(u"disk full"_s));
    failOn(u"INSERT"_s, u"fixed_assets"_s);
    EXPECT_FALSE(wait(assets.createAssetAsync(u"Van"_s, u"vehicle"_s, u"5"_s, u"0"_s, u"60"_s, bought)));
    EXPECT_TRUE(lastError(notices).contains(u"disk full"_s));
    EXPECT_FALSE(assets.busy());
}

// Once the last month is charged an asset has nothing left to charge: its card offers no
// run, also when the cost less the depreciation reads a hair above the residual in
// binary (45,000.45 less the 40,000.299999999996 stored for 40,000.30 is
// 5,000.1500000000015).
TEST_F(BankingBooksScreensTest, AFullyDepreciatedAssetOffersNoRun)
{
    FixedAssetsController assets;
    const QDateTime bought(QDate(2025, 3, 5), QTime(10, 0));
    const struct {
        const char16_t* cost;
        const char16_t* residual;
    } cases[] = {{u"45000.45", u"5000.15"}, {u"18500.6", u"2500.2"}, {u"120000", u"12000"}, {u"999.99", u"100.01"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.cost).toStdString());
        const int before = assets.count();
        ASSERT_TRUE(wait(assets.createAssetAsync(u"Shelf"_s, u"furniture"_s, QString::fromUtf16(c.cost),
            QString::fromUtf16(c.residual), u"1"_s, bought)));
        ASSERT_TRUE(test::spinUntil([&] { return assets.count() == before + 1; }));
        const qint64 id = value(u"SELECT MAX(id) FROM fixed_assets"_s).toLongLong();
        const auto charged = [&] {
            for (int i = 0; i < assets.count(); ++i)
                if (assets.row(i).value(u"id"_s).toLongLong() == id)
                    return std::optional<bool>(assets.row(i).value(u"chargedThisMonth"_s).toBool());
            return std::optional<bool>();
        };
        ASSERT_TRUE(wait(assets.runDepreciationAsync(id)));
        // The card shows the charge before the month's row goes, or it would still be the
        // card read before the run.
        ASSERT_TRUE(test::spinUntil([&] { return charged() == true; }));
        // The month's charge no longer holds the button: a later month's card.
        run(u"DELETE FROM asset_depreciations WHERE asset_id = ?"_s, {id});
        ASSERT_TRUE(test::spinUntil([&] { return charged() == false; }));
        for (int i = 0; i < assets.count(); ++i)
            if (assets.row(i).value(u"id"_s).toLongLong() == id)
                EXPECT_FALSE(assets.row(i).value(u"canRun"_s).toBool()) << "a run that would charge nothing";
        EXPECT_EQ(wait(BankingService(BankingRepository(*database)).runDepreciation(id)), DepreciationRun::NothingToCharge);
    }
}

// The screen left open across the shop's midnight into a new month: an asset charged
// last month may be charged again, and the card says so without the page being opened
// anew; the month's run is then refused as charged.
TEST_F(BankingBooksScreensTest, TheChargedMonthFollowsTheShopsMonthWhileTheScreenIsOpen)
{
    const QTimeZone shop = BusinessDay::zone();
    platform->clock->set(QDateTime(QDate(2026, 11, 30), QTime(23, 59, 59, 400), shop));
    FixedAssetsController assets;
    ASSERT_TRUE(wait(assets.createAssetAsync(
        u"Freezer"_s, u"equipment"_s, u"120000"_s, u"12000"_s, u"60"_s, QDateTime(QDate(2025, 3, 5), QTime(10, 0)))));
    ASSERT_TRUE(test::spinUntil([&] { return assets.count() == 1; }));
    const qint64 id = assets.row(0).value(u"id"_s).toLongLong();
    ASSERT_TRUE(wait(assets.runDepreciationAsync(id)));
    ASSERT_TRUE(test::spinUntil([&] { return assets.row(0).value(u"chargedThisMonth"_s).toBool(); }));
    EXPECT_EQ(value(u"SELECT period FROM asset_depreciations"_s).toString(), u"2026-11"_s);

    // Midnight passes in the shop; nothing else happens on the page.
    QSignalSpy redrawn(&assets, &LiveListController::rowsChanged);
    platform->clock->set(QDateTime(QDate(2026, 12, 1), QTime(0, 0, 1), shop));
    ASSERT_TRUE(test::spinUntil([&] { return redrawn.count() > 0 && !assets.row(0).value(u"chargedThisMonth"_s).toBool(); }, 5000))
        << "December is not charged yet";
    EXPECT_TRUE(assets.row(0).value(u"canRun"_s).toBool());
    ASSERT_TRUE(wait(assets.runDepreciationAsync(id)));
    ASSERT_TRUE(test::spinUntil([&] { return assets.row(0).value(u"chargedThisMonth"_s).toBool(); }));
    EXPECT_FALSE(assets.row(0).value(u"canRun"_s).toBool());
    EXPECT_EQ(value(u"SELECT group_concat(period, ',') FROM (SELECT period FROM asset_depreciations ORDER BY period)"_s)
                  .toString(),
        u"2026-11,2026-12"_s);
    EXPECT_FALSE(wait(assets.runDepreciationAsync(id))) << "December is charged once";
}

// A history or a run that ends after its file was put away (another company's, a reset)
// is that file's: no sheet opens on the file now open, and no word of it is said there.
TEST_F(BankingBooksScreensTest, AnAssetsHistoryOrRunOfAFilePutAwayShowsNothing)
{
    FixedAssetsController assets;
    QSignalSpy notices(&assets, &FormController::notice);
    QSignalSpy opened(&assets, &FixedAssetsController::historyReady);
    ASSERT_TRUE(wait(assets.createAssetAsync(
        u"Freezer"_s, u"equipment"_s, u"120000"_s, u"12000"_s, u"60"_s, QDateTime(QDate(2025, 3, 5), QTime(10, 0)))));
    const qint64 id = value(u"SELECT id FROM fixed_assets"_s).toLongLong();
    ASSERT_TRUE(wait(assets.runDepreciationAsync(id)));
    notices.clear();

    // Each read waits behind other work on the file while the file is put away.
    const auto putAwayDuring = [&](auto start) {
        QCoro::Task<void> slow = database->run([](DbConnection&) { QThread::msleep(200); });
        auto pending = start();
        DbEpoch::advance();
        wait(std::move(slow));
        return wait(std::move(pending));
    };
    EXPECT_FALSE(putAwayDuring([&] { return assets.showHistoryAsync(id); }));
    EXPECT_EQ(opened.count(), 0) << "no history sheet of the file put away";
    EXPECT_TRUE(assets.historyRows().isEmpty());

    // The month is charged: in its own file the second run is refused aloud, not here.
    EXPECT_FALSE(putAwayDuring([&] { return assets.runDepreciationAsync(id); }));
    EXPECT_TRUE(lastError(notices).isEmpty()) << lastError(notices).toStdString();
    EXPECT_FALSE(assets.busy());
    EXPECT_EQ(assets.runningId(), 0);

    // In the file now open the history is read and shown.
    EXPECT_TRUE(wait(assets.showHistoryAsync(id)));
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(assets.historyRows().size(), 1);
}

TEST_F(BankingBooksScreensTest, ChequeActionsNeedTheRightAndShowTheirFailures)
{
    ChequeFormController form;
    QSignalSpy formNotices(&form, &FormController::notice);
    struct Case {
        const char16_t* number;
        const char16_t* amount;
        const char16_t* key;
    };
    for (const Case& c : {Case{u" ", u"abc", u"auto.enter_cheque_number_and_bank"}, Case{u"1", u"0", u"auto.enter_valid_amount"},
             Case{u"1", u"-5", u"auto.enter_valid_amount"}, Case{u"1", u"x", u"auto.enter_valid_amount"}}) {
        form.setProperty("number", QString::fromUtf16(c.number));
        form.setProperty("bankName", u"Sonali"_s);
        form.setProperty("amount", QString::fromUtf16(c.amount));
        EXPECT_FALSE(wait(form.saveAsync()));
        EXPECT_EQ(lastError(formNotices), Localization::instance().t(QString::fromUtf16(c.key)));
    }
    form.setProperty("amount", u" 12.5 "_s);
    auto first = form.saveAsync();
    EXPECT_FALSE(wait(form.saveAsync()));
    EXPECT_TRUE(wait(std::move(first)));
    EXPECT_EQ(count(u"cheques"_s), 1);
    EXPECT_EQ(value(u"SELECT amount FROM cheques"_s).toDouble(), 12.5);

    ChequeListController list;
    QSignalSpy notices(&list, &FormController::notice);
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 1; }));
    const qint64 id = list.row(0).value(u"id"_s).toLongLong();
    EXPECT_EQ(list.row(0).value(u"statusText"_s).toString(), Localization::instance().t(u"cheques.status_pending"_s));

    failOn(u"UPDATE"_s, u"cheques"_s);
    EXPECT_FALSE(wait(list.setStatusAsync(id, u"cleared"_s)));
    EXPECT_TRUE(lastError(notices).contains(u"disk full"_s));
    failOn(u"DELETE"_s, u"cheques"_s);
    EXPECT_FALSE(wait(list.removeAsync(id)));
    EXPECT_TRUE(lastError(notices).contains(u"disk full"_s));
    EXPECT_EQ(count(u"cheques"_s), 1);

    // Without the right nothing is changed, and the refusal is shown.
    run(u"DROP TRIGGER fail_UPDATE_cheques"_s);
    // Cleared behind the list's back: a bounce pressed on the stale row is refused, and says so.
    // The push and pull that follow the cheque's write come home first: a pull in between
    // would rightly bring back the server's pending state.
    test::spinUntil([] { return false; }, 1000);
    ASSERT_TRUE(test::spinUntil([] { return !syncControllerProvider().isSyncing(); }, 20000));
    run(u"UPDATE cheques SET status = 'cleared'"_s);
    notices.clear();
    EXPECT_FALSE(wait(list.setStatusAsync(id, u"bounced"_s)));
    EXPECT_EQ(lastError(notices), Localization::instance().t(u"cheques.status_failed"_s,
        {{u"error"_s, Localization::instance().t(u"cheques.status_final"_s)}}));
    EXPECT_EQ(value(u"SELECT status FROM cheques"_s).toString(), u"cleared"_s);
    run(u"UPDATE cheques SET status = 'pending'"_s);
    grantOnly({u"banking.account.view"_s});
    ASSERT_TRUE(test::spinUntil([&] { return !list.canManage(); }));
    notices.clear();
    EXPECT_FALSE(wait(list.setStatusAsync(id, u"cleared"_s)));
    EXPECT_FALSE(lastError(notices).isEmpty());
    EXPECT_EQ(value(u"SELECT status FROM cheques"_s).toString(), u"pending"_s);
}

// The actions sheet holds a cheque's local id from the file the list was read from: a
// state or a delete pressed after that file was put away (a switch, a reset) names
// another cheque there, or none, and touches nothing; only the cheque the sheet opened on
// is acted on.
TEST_F(BankingBooksScreensTest, AChequeActionAfterTheFileChangedTouchesNothing)
{
    ChequeFormController form;
    for (const QString& number : {u"C-1"_s, u"C-2"_s}) {
        form.setProperty("number", number);
        form.setProperty("bankName", u"Sonali"_s);
        form.setProperty("amount", u"100"_s);
        ASSERT_TRUE(wait(form.saveAsync()));
    }
    ChequeListController list;
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 2; }));
    const qint64 kept = value(u"SELECT id FROM cheques WHERE cheque_number = 'C-1'"_s).toLongLong();
    const qint64 other = value(u"SELECT id FROM cheques WHERE cheque_number = 'C-2'"_s).toLongLong();
    const auto status = [&](qint64 id) { return value(u"SELECT status FROM cheques WHERE id = ?"_s, {id}).toString().toStdString(); };
    const auto stored = [&](qint64 id) { return value(u"SELECT count(*) FROM cheques WHERE id = ?"_s, {id}).toInt(); };
    const auto pick = [&](qint64 id) { list.pickCheque(id); };
    {
        SCOPED_TRACE("a state");
        test::expectOnlyThePickedRowActedOn(pick, [&](qint64 id) { list.setStatus(id, u"cleared"_s); }, status, kept, other);
    }
    {
        SCOPED_TRACE("a delete");
        test::expectOnlyThePickedRowActedOn(pick, [&](qint64 id) { list.remove(id); }, stored, other, kept);
    }
}

// A state or a delete whose write ends after its session did (a sign-out, a switch to
// another company) failed for the company left's cheque: the next session is told
// nothing of it. In the session open now the same failure is told.
TEST_F(BankingBooksScreensTest, AChequeWriteThatFailsAfterItsSessionEndedIsNotToldInTheNext)
{
    const qint64 id = newCheque(u"C-1"_s);
    ChequeListController list;
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 1; }));
    failOn(u"UPDATE"_s, u"cheques"_s);
    failOn(u"DELETE"_s, u"cheques"_s);
    QSignalSpy notices(&list, &FormController::notice);
    const std::pair<const char*, std::function<QCoro::Task<bool>()>> actions[] = {
        {"a state", [&] { return list.setStatusAsync(id, u"cleared"_s); }},
        {"a delete", [&] { return list.removeAsync(id); }},
    };
    for (const auto& [name, act] : actions) {
        SCOPED_TRACE(name);
        // The write waits behind other work on the file while the session ends.
        QCoro::Task<void> slow = database->run([](DbConnection&) { QThread::msleep(200); });
        auto pending = act();
        ScopeTicket::endSession();
        wait(std::move(slow));
        EXPECT_FALSE(wait(std::move(pending)));
        test::spinUntil([] { return false; }, 50);
        EXPECT_TRUE(lastError(notices).isEmpty()) << lastError(notices).toStdString();

        EXPECT_FALSE(wait(act()));
        EXPECT_TRUE(lastError(notices).contains(u"disk full"_s)) << "told in its own session";
        notices.clear();
    }
    EXPECT_EQ(value(u"SELECT status FROM cheques"_s).toString(), u"pending"_s);
    EXPECT_EQ(count(u"cheques"_s), 1);
}

// The party chosen on the new-cheque form is a local id of the file it was filled in:
// once another company's file is open (a switch, a reset) that id names someone else
// there, so the choice goes and the cheque is saved with no party rather than that one.
TEST_F(BankingBooksScreensTest, AnotherFileEmptiesTheChequesChosenParty)
{
    run(u"INSERT INTO customers (name, remote_id) VALUES ('Karim', 'cust-7')"_s);
    const qint64 karim = value(u"SELECT id FROM customers"_s).toLongLong();
    ChequeFormController form;
    form.setProperty("number", u"C-1"_s);
    form.setProperty("bankName", u"Sonali"_s);
    form.setProperty("amount", u"100"_s);
    form.setProperty("contactId", karim);
    QSignalSpy changed(&form, &ChequeFormController::contactChanged);
    DbEpoch::advance();
    EXPECT_EQ(form.property("contactId").toLongLong(), 0);
    EXPECT_EQ(changed.size(), 1);
    ASSERT_TRUE(wait(form.saveAsync()));
    EXPECT_TRUE(value(u"SELECT contact_id FROM cheques"_s).isNull());
    EXPECT_FALSE(payloadOf(queue().back()).contains(u"contactId"_s));
}

TEST_F(BankingBooksScreensTest, LoanFormChecksInOrderAndTheListTotalsActiveLoans)
{
    LoanFormController form;
    QSignalSpy notices(&form, &FormController::notice);
    struct Case {
        const char16_t* lender;
        const char16_t* principal;
        const char16_t* tenure;
        const char16_t* rate;
        const char16_t* key; // nullptr: the shared parser's reason
    };
    for (const Case& c : {Case{u" ", u"x", u"0", u"", u"auto.enter_lender_name"},
             Case{u"Bank", u"0", u"12", u"", u"auto.enter_valid_principal_amount"},
             Case{u"Bank", u"100", u"12.5", u"", u"auto.enter_tenure_months"},
             Case{u"Bank", u"100", u"0", u"", u"auto.enter_tenure_months"}, Case{u"Bank", u"100", u"12", u"abc", nullptr}}) {
        form.setProperty("lender", QString::fromUtf16(c.lender));
        form.setProperty("principal", QString::fromUtf16(c.principal));
        form.setProperty("tenure", QString::fromUtf16(c.tenure));
        form.setProperty("interestRate", QString::fromUtf16(c.rate));
        notices.clear();
        EXPECT_FALSE(wait(form.saveAsync()));
        if (c.key)
            EXPECT_EQ(lastError(notices), Localization::instance().t(QString::fromUtf16(c.key)));
        else
            EXPECT_FALSE(lastError(notices).isEmpty());
    }
    form.setProperty("interestRate", u""_s);
    EXPECT_TRUE(wait(form.saveAsync()));
    EXPECT_EQ(value(u"SELECT interest_rate FROM loans"_s).toDouble(), 0);

    LoanListController list;
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 1; }));
    EXPECT_EQ(list.activeCount(), 1);
    EXPECT_EQ(list.outstanding(), 100);
    EXPECT_EQ(list.row(0).value(u"rateText"_s).toString().right(1), u"%"_s);
    EXPECT_TRUE(wait(list.removeAsync(list.row(0).value(u"id"_s).toLongLong())));
    EXPECT_EQ(count(u"loans"_s), 0);
    EXPECT_EQ(LoanListController::typeLabel(u"leasing"_s), u"leasing"_s) << "an unknown code shows as it is";
}

// The delete dialog holds a loan's local id from the file the list was read from:
// confirmed after that file was put away (a switch, a reset), it names another loan
// there, or none, and deletes nothing; only the loan the dialog opened on goes.
TEST_F(BankingBooksScreensTest, ALoanDeleteConfirmedAfterTheFileChangedDeletesNothing)
{
    run(u"INSERT INTO loans (lender_name, principal_amount, outstanding_principal) VALUES ('Sonali', 100, 100), ('Janata', 100, 100)"_s);
    LoanListController list;
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 2; }));
    const qint64 kept = value(u"SELECT id FROM loans WHERE lender_name = 'Sonali'"_s).toLongLong();
    const qint64 other = value(u"SELECT id FROM loans WHERE lender_name = 'Janata'"_s).toLongLong();
    test::expectOnlyThePickedRowActedOn([&](qint64 id) { list.pickForDelete(id); }, [&](qint64 id) { list.remove(id); },
        [&](qint64 id) { return value(u"SELECT count(*) FROM loans WHERE id = ?"_s, {id}).toInt(); }, kept, other);
}

// A loan's rate shows with one decimal, a half going up: a stored 12.35 (a hair below
// 12.35 as a double) reads 12.4%, not 12.3%.
TEST_F(BankingBooksScreensTest, ALoansRateShowsItsHalfRoundedUp)
{
    test::LanguageScope en(u"en"_s);
    run(u"INSERT INTO loans (lender_name, principal_amount, outstanding_principal, interest_rate) VALUES "
        "('Sonali', 100, 100, 12.35), ('Janata', 100, 100, 9.25), ('Pubali', 100, 100, 9)"_s);
    LoanListController list;
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 3; }));
    QMap<QString, QString> shown;
    for (int i = 0; i < list.count(); ++i)
        shown.insert(list.row(i).value(u"lender"_s).toString(), list.row(i).value(u"rateText"_s).toString());
    EXPECT_EQ(shown.value(u"Sonali"_s), u"12.4%"_s);
    EXPECT_EQ(shown.value(u"Janata"_s), u"9.3%"_s);
    EXPECT_EQ(shown.value(u"Pubali"_s), u"9.0%"_s);
}

} // namespace banking_books_screens_test
} // namespace brovan
