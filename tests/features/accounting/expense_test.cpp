// Expenses against the stand-in server on a real encrypted file: the offline record and
// its push, deletes before and after the push, a failing outbox write, the accounts
// named at push time, the report's day bounds, the summary and the pickers.
#include "core/utils/business_day.h"
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "features/accounting/data/expense_repository.h"
#include "features/accounting/providers/expense_controllers.h"
#include "features/accounting/providers/expense_providers.h"
#include "features/accounting/ledger_test_env.h"
#include "features/banking/providers/transfer_controllers.h"
#include "support/scoped_time_zone.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace expense_test {

class ExpenseTest : public test::LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        rent = account(u"6100"_s, u"Shop rent"_s, u"expense"_s, u"acc-rent"_s);
        cash = account(u"1110"_s, u"Cash"_s, u"asset"_s, u"acc-cash"_s);
    }
    ExpenseRepository repo() const { return ExpenseRepository(*database); }
    qint64 record(double amount, const QDateTime& at, std::optional<QString> note = std::nullopt,
        std::optional<QString> payee = std::nullopt)
    {
        return test::wait(repo().createExpense(rent, at, note, cash, amount, payee));
    }
    // A machine in a zone of its own, its clock at a wall time of the shop's 5 March 2025.
    struct Machine {
        const char* zone;
        QTime shopTime;
    };
    // Runs `check` on each machine, with its zone set and the clock pinned there.
    void onEachMachine(std::initializer_list<Machine> machines, const std::function<void(const char* zone)>& check)
    {
        for (const Machine& m : machines) {
            const test::ScopedTimeZone zone(m.zone);
            platform->clock->set(QDateTime(QDate(2025, 3, 5), m.shopTime, QTimeZone("Asia/Dhaka")).toLocalTime());
            check(m.zone);
        }
    }
    Account rent;
    Account cash;
};

TEST_F(ExpenseTest, RecordedOfflineItIsPushedWithItsRequestIdAndGetsItsServerId)
{
    // Moments at the shop's wall times, whatever zone the machine is in.
    const QTimeZone dhaka("Asia/Dhaka");
    // The form's default date keeps its time of day; only the calendar date is sent.
    const qint64 id = record(1250.5, QDateTime(QDate(2025, 3, 5), QTime(21, 40), dhaka), u""_s, u"Landlord"_s);
    const auto queued = unsent();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].operation, u"CREATE"_s);
    EXPECT_EQ(queued[0].entityType, u"Expense"_s);
    ASSERT_TRUE(queued[0].clientRequestId);
    const QJsonObject payload = payloadOf(queued[0]);
    EXPECT_EQ(payload, test::obj(R"({"categoryAccountId":"acc-rent","paymentAccountId":"acc-cash","amount":1250.5,
        "expenseDate":"2025-03-05","payee":"Landlord"})"))
        << "an empty note is left out";
    EXPECT_EQ(value(u"SELECT note FROM expenses WHERE id = ?"_s, {id}).toString(), u""_s);
    EXPECT_FALSE(value(u"SELECT note FROM expenses WHERE id = ?"_s, {id}).isNull()) << "stored as given: empty";

    // The list's detail holds no server id yet, so its attachments show their note.
    ExpenseListController list;
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 1; }));
    list.openDetail(id);
    EXPECT_EQ(list.detail(id, {}).value(u"remoteId"_s).toString(), u""_s);

    ASSERT_EQ(pushAll().message, std::nullopt);
    const auto sent = standIn.records("/accounting/expenses");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body.value(u"clientRequestId"_s).toString(), *queued[0].clientRequestId);
    EXPECT_EQ(sent[0].body.value(u"categoryAccountId"_s).toString(), u"acc-rent"_s);
    EXPECT_EQ(value(u"SELECT remote_id FROM expenses WHERE id = ?"_s, {id}).toString(), QString::fromStdString(sent[0].id));
    EXPECT_TRUE(value(u"SELECT is_synced FROM expenses WHERE id = ?"_s, {id}).toBool());
    // The open detail follows the list: the attachments now name the server's record.
    ASSERT_TRUE(test::spinUntil([&] { return !list.detail(id, {}).value(u"remoteId"_s).toString().isEmpty(); }));
    EXPECT_EQ(list.detail(id, {}).value(u"remoteId"_s).toString(), QString::fromStdString(sent[0].id));
}

TEST_F(ExpenseTest, ADeleteBeforeThePushLeavesNoServerRowAndOneAfterSendsOneDelete)
{
    const qint64 early = record(100, QDateTime::currentDateTime());
    Expense row;
    row.id = early;
    test::wait(repo().deleteExpense(row));
    EXPECT_TRUE(unsent().empty()) << "the unsent CREATE is withdrawn";
    ASSERT_EQ(pushAll().message, std::nullopt);
    EXPECT_TRUE(standIn.records("/accounting/expenses").empty());

    const qint64 late = record(200, QDateTime::currentDateTime());
    ASSERT_EQ(pushAll().message, std::nullopt);
    ASSERT_EQ(standIn.records("/accounting/expenses").size(), 1u);
    // The row as the list drew it, before its server id came: the delete reads it afresh.
    row.id = late;
    row.remoteId.reset();
    test::wait(repo().deleteExpense(row));
    EXPECT_EQ(value(u"SELECT count(*) FROM expenses"_s).toInt(), 0);
    const auto queued = unsent();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].operation, u"DELETE"_s);
    server.clearRequests();
    ASSERT_EQ(pushAll().message, std::nullopt);
    EXPECT_TRUE(standIn.records("/accounting/expenses").empty());
    int deletes = 0;
    for (const auto& r : pushes())
        deletes += r.method == "DELETE" && r.path.rfind("/api/accounting/expenses/", 0) == 0;
    EXPECT_EQ(deletes, 1);
}

TEST_F(ExpenseTest, AFailingOutboxWriteLeavesNoExpense)
{
    exec(u"CREATE TEMP TRIGGER refuse_outbox BEFORE INSERT ON sync_queues BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
    EXPECT_ANY_THROW(record(100, QDateTime::currentDateTime()));
    EXPECT_EQ(value(u"SELECT count(*) FROM expenses"_s).toInt(), 0);
}

TEST_F(ExpenseTest, AnExpenseOnAnAccountWithoutServerIdWaitsThenGoesWithBothIds)
{
    // The assistant may pass any account: one the server does not know yet.
    const Account fresh = account(u"6900"_s, u"Generator fuel"_s, u"expense"_s, std::nullopt);
    const qint64 id = test::wait(repo().createExpense(fresh, QDateTime::currentDateTime(), std::nullopt, cash, 75));
    EXPECT_TRUE(payloadOf(unsent().at(0)).value(u"categoryAccountId"_s).isNull());
    pushAll();
    EXPECT_TRUE(standIn.records("/accounting/expenses").empty()) << "it waits for the account";
    EXPECT_EQ(unsent().size(), 1u);

    // The pull brings the account's server id.
    exec(u"UPDATE accounts SET remote_id = 'acc-fuel' WHERE code = '6900'"_s);
    platform->clock->advanceSecs(400);
    ASSERT_EQ(test::wait(service->processPendingQueue(true)).message, std::nullopt);
    const auto sent = standIn.records("/accounting/expenses");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body.value(u"categoryAccountId"_s).toString(), u"acc-fuel"_s);
    EXPECT_EQ(sent[0].body.value(u"paymentAccountId"_s).toString(), u"acc-cash"_s);
    EXPECT_FALSE(value(u"SELECT remote_id FROM expenses WHERE id = ?"_s, {id}).toString().isEmpty());
}

TEST_F(ExpenseTest, TheReportCoversWholeDaysOfPostedRowsLargestCategoryFirst)
{
    // Moments at the shop's wall times, whatever zone the machine is in.
    const QTimeZone dhaka("Asia/Dhaka");
    const QDate day(2025, 3, 5);
    const Account power = account(u"6200"_s, u"Electricity"_s, u"expense"_s, u"acc-power"_s);
    record(300, QDateTime(day, QTime(0, 0), dhaka));
    test::wait(repo().createExpense(power, QDateTime(day, QTime(23, 59, 59), dhaka), std::nullopt, cash, 500));
    record(50, QDateTime(day.addDays(1), QTime(0, 0), dhaka)); // the next day: out
    record(40, QDateTime(day.addDays(-1), QTime(23, 59, 59), dhaka)); // the day before: out
    const qint64 drafted = record(999, QDateTime(day, QTime(12, 0), dhaka));
    exec(u"UPDATE expenses SET status = 'draft' WHERE id = ?"_s, {drafted});
    const qint64 unnamed = record(120, QDateTime(day, QTime(9, 0), dhaka));
    exec(u"UPDATE expenses SET category_name = '' WHERE id = ?"_s, {unnamed});

    const ExpenseReportResult r = test::wait(repo().getExpenseReport(QDateTime(day, QTime(18, 0), dhaka), QDateTime(day, QTime(6, 0), dhaka)));
    EXPECT_DOUBLE_EQ(r.total, 920);
    EXPECT_EQ(r.count, 3);
    ASSERT_EQ(r.categories.size(), 3u);
    EXPECT_EQ(r.categories[0].name, u"Electricity"_s);
    EXPECT_EQ(r.categories[1].name, u"Shop rent"_s);
    EXPECT_EQ(r.categories[2].name, Localization::instance().t(u"auto.others"_s));
    EXPECT_DOUBLE_EQ(r.categories[2].amount, 120);

    const ExpenseReportResult empty = test::wait(repo().getExpenseReport(QDateTime(QDate(2024, 1, 1), QTime()), QDateTime(QDate(2024, 1, 2), QTime())));
    EXPECT_EQ(empty.count, 0);
    EXPECT_DOUBLE_EQ(empty.total, 0);
    EXPECT_TRUE(empty.categories.empty());
}

// A day picked on a machine east of the company's zone (Tokyo, UTC+9; the company in
// Dhaka, UTC+6) arrives as Tokyo's midnight, 21:00 of the day before in Dhaka: the
// expense still belongs to the picked day's report and not to the day before's.
TEST_F(ExpenseTest, ADayPickedEastOfTheCompanysZoneIsInThatDaysReport)
{
    const test::ScopedTimeZone machine("Asia/Tokyo");
    const QDate day(2025, 3, 5);
    const QDateTime picked(day, QTime(0, 0));
    record(300, picked);
    const ExpenseReportResult onTheDay = test::wait(repo().getExpenseReport(picked, picked));
    EXPECT_EQ(onTheDay.count, 1);
    EXPECT_DOUBLE_EQ(onTheDay.total, 300);
    const QDateTime dayBefore(day.addDays(-1), QTime(0, 0));
    EXPECT_EQ(test::wait(repo().getExpenseReport(dayBefore, dayBefore)).count, 0);
    EXPECT_EQ(ExpenseRepository::summarize(test::wait(database->select(ExpensesTable())), QDateTime(day, QTime(12, 0))).today, 300);
}

TEST(ExpenseSummary, TodayAndMonthCountEveryStatusAndLaterDays)
{
    // Moments at the shop's wall times, whatever zone the machine is in.
    const QTimeZone dhaka("Asia/Dhaka");
    const QDateTime now(QDate(2025, 3, 15), QTime(10, 0), dhaka);
    auto row = [](double amount, QDateTime at, QString status = u"posted"_s) {
        Expense e;
        e.amount = amount;
        e.expenseDate = at;
        e.status = status;
        return e;
    };
    const std::vector<Expense> rows{row(100, QDateTime(QDate(2025, 3, 15), QTime(0, 0), dhaka)),
        row(40, QDateTime(QDate(2025, 3, 15), QTime(23, 0), dhaka), u"draft"_s), row(70, QDateTime(QDate(2025, 3, 16), QTime(8, 0), dhaka)),
        row(500, QDateTime(QDate(2025, 3, 1), QTime(0, 0), dhaka)), row(900, QDateTime(QDate(2025, 2, 28), QTime(23, 59, 59), dhaka))};
    const ExpenseSummary s = ExpenseRepository::summarize(rows, now);
    EXPECT_EQ(s.count, 5);
    EXPECT_DOUBLE_EQ(s.today, 210);
    EXPECT_DOUBLE_EQ(s.month, 710);
}

TEST_F(ExpenseTest, ThePickersOfferOnlyActiveAccountsTheServerKnows)
{
    account(u"6900"_s, u"Generator fuel"_s, u"expense"_s, std::nullopt);
    account(u"6950"_s, u"Old head"_s, u"expense"_s, u"acc-old"_s);
    exec(u"UPDATE accounts SET is_active = 0 WHERE code = '6950'"_s);
    account(u"1130"_s, u"Petty cash"_s, u"asset"_s, u""_s);
    ExpenseFormController form;
    ASSERT_TRUE(test::spinUntil([&] { return !form.categoriesLoading() && !form.paymentAccountsLoading(); }));
    auto names = [](const QVariantList& list) {
        QStringList out;
        for (const QVariant& v : list)
            out << v.toMap().value(u"name"_s).toString();
        return out;
    };
    EXPECT_EQ(names(form.categories()), QStringList{u"Shop rent"_s});
    EXPECT_EQ(names(form.paymentAccounts()), QStringList{u"Cash"_s});

    // An account that gains its server id is offered at once.
    exec(u"UPDATE accounts SET remote_id = 'acc-fuel' WHERE code = '6900'"_s);
    ASSERT_TRUE(test::spinUntil([&] { return form.categories().size() == 2; }));
}

struct FormCase {
    const char* name;
    bool category;
    bool payment;
    const char* amount;
    const char* message; // empty: saved
};

class ExpenseFormTest : public ExpenseTest, public ::testing::WithParamInterface<FormCase> { };

TEST_P(ExpenseFormTest, AccountsAreCheckedBeforeTheAmount)
{
    const FormCase& k = GetParam();
    ExpenseFormController form;
    ASSERT_TRUE(test::spinUntil([&] { return form.categories().size() == 1 && form.paymentAccounts().size() == 1; }));
    if (k.category)
        form.setCategoryId(rent.id);
    if (k.payment)
        form.setPaymentAccountId(cash.id);
    form.setProperty("amount", QString::fromUtf8(k.amount));
    form.setProperty("payee", u"  "_s);
    QSignalSpy notice(&form, &FormController::notice);
    QSignalSpy saved(&form, &FormController::saved);
    const bool ok = test::wait(form.saveAsync());
    ASSERT_EQ(notice.size(), 1);
    if (*k.message) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(notice.at(0).at(0).toString(), Localization::instance().t(QString::fromLatin1(k.message)));
        EXPECT_EQ(value(u"SELECT count(*) FROM expenses"_s).toInt(), 0);
        EXPECT_EQ(saved.size(), 0);
        return;
    }
    EXPECT_TRUE(ok);
    EXPECT_EQ(saved.size(), 1);
    EXPECT_EQ(value(u"SELECT amount FROM expenses"_s).toDouble(), 1500);
    EXPECT_EQ(value(u"SELECT payee FROM expenses"_s).toString(), u""_s) << "a blank payee is stored empty";
    EXPECT_FALSE(value(u"SELECT payee FROM expenses"_s).isNull());
}

INSTANTIATE_TEST_SUITE_P(Cases, ExpenseFormTest,
    ::testing::Values(FormCase{"no_category", false, true, "100", "auto.select_category_and_payment_account"},
        FormCase{"no_accounts_bad_amount", false, false, "abc", "auto.select_category_and_payment_account"},
        FormCase{"zero", true, true, "0", "auto.enter_valid_amount"},
        FormCase{"negative", true, true, "-5", "auto.enter_valid_amount"},
        FormCase{"text", true, true, "ten", "auto.enter_valid_amount"},
        FormCase{"empty", true, true, "", "auto.enter_valid_amount"},
        FormCase{"bengali_digits_with_blanks", true, true, "  ১৫০০ ", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExpenseTest, WithoutTheManageKeyNothingIsRecordedOrDeleted)
{
    const qint64 id = record(100, QDateTime::currentDateTime());
    grantOnly({u"accounting.expense.view"_s});
    ExpenseListController list;
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 1; }));
    EXPECT_FALSE(list.canManage());
    EXPECT_FALSE(test::wait(list.deleteExpenseAsync(id)));
    EXPECT_EQ(value(u"SELECT count(*) FROM expenses"_s).toInt(), 1);

    ExpenseFormController form;
    ASSERT_TRUE(test::spinUntil([&] { return form.categories().size() == 1 && form.paymentAccounts().size() == 1; }));
    form.setCategoryId(rent.id);
    form.setPaymentAccountId(cash.id);
    form.setProperty("amount", u"100"_s);
    EXPECT_FALSE(test::wait(form.saveAsync()));
    EXPECT_EQ(value(u"SELECT count(*) FROM expenses"_s).toInt(), 1);
}

TEST_F(ExpenseTest, ListRowsShowPayeeAsStoredAndTheFailingDeleteIsReported)
{
    const qint64 assistant = record(80, QDateTime(QDate(2025, 3, 5), QTime(9, 0))); // no payee at all
    record(90, QDateTime(QDate(2025, 3, 5), QTime(9, 0)), std::nullopt, u""_s);
    ExpenseListController list;
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 2; }));
    // Same date: the newer local id first.
    EXPECT_EQ(list.row(0).value(u"payee"_s).toString(), u""_s);
    EXPECT_EQ(list.row(1).value(u"payee"_s).toString(), u"—"_s);
    EXPECT_EQ(list.row(1).value(u"dateText"_s).toString(), Fmt::localiseDigits(u"05-03-2025"_s));

    exec(u"CREATE TEMP TRIGGER refuse_delete BEFORE DELETE ON expenses BEGIN SELECT RAISE(ABORT, 'locked'); END"_s);
    QSignalSpy notice(&list, &FormController::notice);
    EXPECT_FALSE(test::wait(list.deleteExpenseAsync(assistant)));
    ASSERT_EQ(notice.size(), 1);
    EXPECT_EQ(notice.at(0).at(1).toString(), u"error"_s);
    EXPECT_TRUE(notice.at(0).at(0).toString().contains(u"locked"_s));
    EXPECT_EQ(value(u"SELECT count(*) FROM expenses"_s).toInt(), 2);
}

// A view may ask for a row the list no longer holds while it redraws: an index outside
// the rows gives an empty row, also right after a row went, and every other index the
// row the query holds now.
TEST_F(ExpenseTest, ARowOutsideTheListIsEmptyAsTheRowsChange)
{
    record(100, QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
    const qint64 newer = record(200, QDateTime(QDate(2025, 3, 6), QTime(9, 0)));
    ExpenseListController list;
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 2; }));
    EXPECT_TRUE(list.row(-1).isEmpty());
    EXPECT_TRUE(list.row(2).isEmpty());
    EXPECT_EQ(list.row(0).value(u"id"_s).toLongLong(), newer);

    exec(u"DELETE FROM expenses WHERE id = ?"_s, {newer});
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 1; }));
    EXPECT_TRUE(list.row(1).isEmpty());
    EXPECT_EQ(list.row(0).value(u"amountText"_s).toString(), Fmt::money(100));
}

// The delete dialog holds a local id of the file the list was read from: confirmed after
// that file was put away (a switch, a reset that left the page open), it names another
// expense there, or none, and deletes nothing; only the expense it opened on goes.
TEST_F(ExpenseTest, ADeleteConfirmedAfterTheFileChangedDeletesNothing)
{
    const qint64 a = record(100, QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
    const qint64 b = record(200, QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
    ExpenseListController list;
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 2; }));
    expectOnlyThePickedRowDeleted(
        u"expenses"_s, a, b, [&](qint64 id) { list.pickForDelete(id); }, [&](qint64 id) { list.deleteExpense(id); });
}

// The detail dialog follows the list by the local id it opened on. Once the file it was
// opened in is put away (a switch, a reset), that id names another company's expense
// there (here: the same row, changed as the next file holds it): the dialog goes on
// showing the expense it opened on and offers the attachments of neither record. Opened
// anew it follows the open file's row.
TEST_F(ExpenseTest, AnOpenDetailAfterTheFileChangedShowsWhatItOpenedOnAndNoServerRecord)
{
    const qint64 id = record(100, QDateTime(QDate(2025, 3, 5), QTime(9, 0)), u"Rent for March"_s);
    ASSERT_EQ(pushAll().message, std::nullopt);
    ExpenseListController list;
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 1 && list.row(0).value(u"synced"_s).toBool(); }));
    const QVariantMap opened = list.openDetail(id);
    ASSERT_FALSE(opened.value(u"remoteId"_s).toString().isEmpty());

    QSignalSpy reread(&list, &LiveListController::rowsChanged);
    DbEpoch::advance();
    EXPECT_GE(reread.size(), 1) << "the open dialog is not told to read itself again";
    exec(u"UPDATE expenses SET amount = 999, note = 'Another shop', remote_id = 'exp-other' WHERE id = ?"_s, {id});
    list.retry();
    ASSERT_TRUE(test::spinUntil([&] { return list.row(0).value(u"amountText"_s).toString() == Fmt::money(999); }));
    const QVariantMap shown = list.detail(id, opened);
    EXPECT_EQ(shown.value(u"amountText"_s), opened.value(u"amountText"_s));
    EXPECT_EQ(shown.value(u"note"_s).toString(), u"Rent for March"_s);
    EXPECT_EQ(shown.value(u"remoteId"_s).toString(), QString()) << "attachments offered across files";

    EXPECT_EQ(list.openDetail(id).value(u"remoteId"_s).toString(), u"exp-other"_s);
    EXPECT_EQ(list.detail(id, {}).value(u"note"_s).toString(), u"Another shop"_s);
}

// The calendar offers days up to the shop's tomorrow, whatever zone the machine is in: a
// laptop at UTC+14 late in the shop's evening is already in the shop's tomorrow, and one
// in Los Angeles early in the shop's morning is still in the shop's yesterday. The picker
// reads its last day as the machine's date of the moment it is given.
TEST_F(ExpenseTest, TheLastDayOnOfferIsTheShopsTomorrow)
{
    onEachMachine({{"Pacific/Kiritimati", QTime(22, 30)}, {"America/Los_Angeles", QTime(1, 0)}, {"Asia/Dhaka", QTime(23, 59)}},
        [](const char* machine) {
            ExpenseFormController form;
            EXPECT_EQ(form.latestDate().toLocalTime().date().toString(Qt::ISODate).toStdString(), "2025-03-06") << machine;
        });
}

// Until a day is picked, the expense and transfer forms' calendars open on the shop's
// today, the day their field's text shows, whatever zone the machine is in: the calendar
// reads the machine's date of the moment it is given, so a laptop in Los Angeles early in
// the shop's morning would otherwise mark the shop's yesterday, and one at UTC+14 late in
// the shop's evening its tomorrow.
TEST_F(ExpenseTest, TheCalendarOpensOnTheShopsTodayInAnyZone)
{
    onEachMachine({{"America/Los_Angeles", QTime(1, 0)}, {"Pacific/Kiritimati", QTime(22, 30)}, {"Asia/Dhaka", QTime(0, 30)}},
        [](const char* machine) {
            ExpenseFormController expense;
            TransferFormController transfer;
            const struct {
                const char* form;
                QDateTime onPage;
                QString text;
            } forms[] = {{"expense", expense.expenseDate(), expense.dateText()},
                {"transfer", transfer.date(), transfer.dateText()}};
            for (const auto& f : forms) {
                SCOPED_TRACE(std::string(machine) + " " + f.form);
                EXPECT_EQ(f.onPage.toLocalTime().date().toString(Qt::ISODate).toStdString(), "2025-03-05");
                EXPECT_EQ(f.text, Fmt::date(QDate(2025, 3, 5)));
            }
        });
}

// The chosen accounts are local ids of the file the form was filled in: once another
// company's file is open (a switch, a reset) those ids name other accounts there, so the
// choices go and a press records nothing until accounts of the open file are chosen.
TEST_F(ExpenseTest, AnotherFileEmptiesTheChosenAccounts)
{
    ExpenseFormController form;
    ASSERT_TRUE(test::spinUntil([&] { return form.categories().size() == 1 && form.paymentAccounts().size() == 1; }));
    form.setCategoryId(rent.id);
    form.setPaymentAccountId(cash.id);
    form.setProperty("amount", u"100"_s);
    expectAnotherFileEmptiesTheChoice(form, u"auto.select_category_and_payment_account"_s);
    EXPECT_EQ(form.categoryId(), 0);
    EXPECT_EQ(form.paymentAccountId(), 0);
    EXPECT_EQ(value(u"SELECT count(*) FROM expenses"_s).toInt(), 0);
    EXPECT_TRUE(queue().empty());
}

}} // namespace brovan::expense_test
