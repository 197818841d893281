/*
 * Turns the shared expense list into display rows, detail maps and totals, and passes deletes and
 * new expenses on to the repository. The list keeps no expense of its own: each lookup goes by id
 * through findRow, so the detail and the confirmation text follow the rows as they are now. A
 * delete checks busy, then the permission, before it writes; a save hands the permission key to
 * saveWithAmount. The form likewise keeps only account ids and looks the accounts up again when it
 * saves.
 */
#include "features/accounting/providers/expense_controllers.h"

#include "core/access/access_control_provider.h"
#include "core/l10n/localization.h"
#include "core/navigation/menu_registry.h"
#include "core/utils/assign.h"
#include "core/utils/fmt.h"


using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
const QString kManage = u"accounting.expense.manage"_s;

QVariantMap expenseRow(const Expense& e)
{
    const QString category = e.categoryName.isEmpty() ? Localization::instance().t(u"auto.expense"_s) : e.categoryName;
    return {{u"id"_s, e.id}, {u"category"_s, category},
        {u"dateText"_s, ExpenseListController::dateText(e.expenseDate)}, {u"payee"_s, e.payee ? *e.payee : u"—"_s},
        {u"payment"_s, e.paymentName.isEmpty() ? u"—"_s : e.paymentName}, {u"amountText"_s, Fmt::money(e.amount)},
        {u"synced"_s, e.isSynced}};
}
} // namespace

ExpenseListController::ExpenseListController(QObject* parent)
    : StreamRowsController(
          parent, ExpenseProviders::expensesStreamProvider(), expenseRow, ExpenseProviders::invalidateExpensesStream)
{
    // An open detail reads itself again at once: the file it was opened in is gone.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, &ExpenseListController::rowsChanged);
}

bool ExpenseListController::canManage() const
{
    return AccessControlProvider::instance().can(kManage);
}

QString ExpenseListController::todayText() const
{
    // Summed from the shared list at each read and not kept here; QML reads it again on
    // rowsChanged.
    return Fmt::money(ExpenseProviders::expenseSummaryProvider().today);
}

QString ExpenseListController::monthText() const
{
    return Fmt::money(ExpenseProviders::expenseSummaryProvider().month);
}

QString ExpenseListController::dateText(const QDateTime& at)
{
    return at.isValid() ? Fmt::date(at) : QString();
}

QVariantMap ExpenseListController::openDetail(qint64 id)
{
    // The pick must come before detail(), which asks it first. Without it detail() would return
    // its empty `opened` map instead of the expense.
    m_detailPick.pick(id);
    return detail(id, {});
}

QVariantMap ExpenseListController::detail(qint64 id, const QVariantMap& opened) const
{
    if (!m_detailPick.holds(id)) {
        // A copy, because `opened` is const; the rest of the text stays on screen and only the
        // server id goes.
        QVariantMap shown = opened;
        shown.remove(u"remoteId"_s);
        return shown;
    }
    const Expense* e = findRow(id);
    // The pick still holds but the row has left the list: `opened` comes back whole, server id
    // included, since it belongs to the same file.
    if (!e)
        return opened;
    // Absent optional values become empty strings here, so a missing payee is empty in the detail
    // while expenseRow shows a dash for it.
    return {{u"id"_s, e->id}, {u"title"_s, e->categoryName.isEmpty() ? t(u"dashboard.qa_expense"_s) : e->categoryName},
        {u"amountText"_s, u"৳"_s + Fmt::localiseDigits(Fmt::fixed(e->amount))}, {u"dateText"_s, dateText(e->expenseDate)},
        {u"payee"_s, e->payee.value_or(QString())}, {u"paidFrom"_s, e->paymentName}, {u"note"_s, e->note.value_or(QString())},
        {u"remoteId"_s, e->remoteId.value_or(QString())}};
}

QString ExpenseListController::confirmText(qint64 id) const
{
    const Expense* e = findRow(id);
    return e ? e->categoryName + u" — "_s + Fmt::money(e->amount) : QString();
}

QVariantMap ExpenseListController::newExpenseScreen() const
{
    // The screen is named by a string, so the compiler will not notice if the type is renamed; the
    // two have to be changed together.
    return ScreenResolver::instance().resolve(
        ScreenSpec{u"CreateExpenseScreen"_s, {}}, t(u"auto.new_expense"_s), t(u"auto.new_expense"_s));
}

QVariantMap ExpenseListController::scanReceiptScreen() const
{
    // The assistant's receipt scanner (src/features/ai), found by its type name.
    return ScreenResolver::instance().resolve(
        ScreenSpec{u"ReceiptScanScreen"_s, {}}, t(u"auto.scan_receipt"_s), t(u"auto.scan_receipt"_s));
}

void ExpenseListController::deleteExpense(qint64 id)
{
    // The returned task is not awaited: a QCoro task starts at once and runs on by itself, so the
    // button's call returns at the first suspension.
    if (takeDeletePick(id))
        deleteExpenseAsync(id);
}

QCoro::Task<bool> ExpenseListController::deleteExpenseAsync(qint64 id)
{
    if (busy())
        co_return false;
    if (refuseWithout(kManage))
        co_return false;
    // Only the id is filled in, so the repository's deleteExpense must not count on any other
    // field of this row.
    Expense row;
    row.id = id;
    co_return co_await runWrite([row] { return ExpenseProviders::expenseRepositoryProvider().deleteExpense(row); },
        {.failureKey = u"ui_expenses.delete_failed"_s});
}

ExpenseFormController::ExpenseFormController(QObject* parent) : AccountEntryFormController(parent)
{
    // Both queries are shared with other readers, so the form only watches them and must not
    // delete them.
    m_categories = ExpenseProviders::expenseCategoriesProvider();
    m_payments = ExpenseProviders::expensePaymentAccountsProvider();
    watchAccounts(m_categories);
    watchAccounts(m_payments);
}

void ExpenseFormController::dropChoices()
{
    // 0 is the value both ids have before anything is picked. No choiceChanged is emitted here.
    m_categoryId = 0;
    m_paymentId = 0;
}

QString ExpenseFormController::accountListError(LiveQuery<std::vector<Account>>* live)
{
    return live->error().isEmpty() ? QString() : t(u"auto.error_with_message"_s, {{u"error"_s, live->error()}});
}

void ExpenseFormController::setCategoryId(qint64 id)
{
    // Signals only on a real change, so a picker that writes back the id it was just given starts
    // no further round of updates.
    if (assignIfChanged(m_categoryId, id))
        emit choiceChanged();
}

void ExpenseFormController::setPaymentAccountId(qint64 id)
{
    if (assignIfChanged(m_paymentId, id))
        emit choiceChanged();
}

std::optional<Account> ExpenseFormController::findAccount(LiveQuery<std::vector<Account>>* live, qint64 id)
{
    return accountById(live->value(), id);
}

void ExpenseFormController::save()
{
    saveAsync();
}

QCoro::Task<bool> ExpenseFormController::saveAsync()
{
    if (busy())
        co_return false;
    // Only accounts the pickers still offer: one that lost its server id is not sent.
    const auto category = findAccount(m_categories, m_categoryId);
    // Both lookups run before either is judged, and one message covers either account being
    // absent. An id whose account has left the list counts as not chosen.
    const auto payment = findAccount(m_payments, m_paymentId);
    if (!category || !payment) {
        showError(t(u"auto.select_category_and_payment_account"_s));
        co_return false;
    }
    // The accounts, date and trimmed texts are copied into the closure now, so edits made while
    // the write runs do not alter what is recorded. The amount is the exception: saveWithAmount
    // passes it in.
    co_return co_await saveWithAmount(kManage, u"auto.expense_saved"_s,
        [category = *category, payment = *payment, date = m_date, note = m_note.trimmed(),
            payee = m_payee.trimmed()](double amount) {
            return ExpenseProviders::expenseRepositoryProvider().createExpense(category, date, note, payment, amount, payee);
        });
}

} // namespace brovan
