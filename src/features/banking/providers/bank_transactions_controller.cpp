/*
 * Shows one bank account's movements and lets the user add a movement or flip its reconciled flag.
 * setAccount picks the account and replaces the movements query, while the accounts query lives as
 * long as the controller and supplies fresh names and balances. Both writes go through
 * BankingService, and the reconciled icon changes when the live query brings the new row. Rows
 * being reconciled are tracked by id in a set, separately from the form's busy state that guards
 * adding.
 */
#include "features/banking/providers/bank_transactions_controller.h"

#include "core/access/access_control_provider.h"
#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"
#include "core/utils/row_at.h"
#include "features/banking/data/bank_import_api.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/banking/providers/banking_hub_controller.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

BankTransactionsController::BankTransactionsController(QObject* parent) : FormController(parent)
{
    m_accounts = bankAccountsStreamProvider(this);
    connect(m_accounts, &LiveQueryBase::changed, this, &BankTransactionsController::accountChanged);
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this,
        &BankTransactionsController::accessChanged);
    // The account is a local id, which names another account (or none) in another
    // company's file, or in this one emptied and pulled again: the page lets it go, so no
    // entry is booked into (nor listed from) whatever account carries that id there.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] { setAccount({}); });
}

void BankTransactionsController::setAccount(const QVariantMap& row)
{
    const qint64 id = row.value(u"id"_s).toLongLong();
    // Kept even when the id has not changed, because account() and balance() fall back on it when
    // the live list lacks the account.
    m_handed = row;
    if (id != m_accountId) {
        m_accountId = id;
        // Deleting the old query also ends its connection, so a late change of the previous
        // account cannot reach this page.
        delete m_live;
        m_live = nullptr;
        // An empty map gives id 0: no query is made, the count is 0 and loading stays true.
        if (id > 0) {
            m_live = bankTransactionsStreamProvider(id, this);
            connect(m_live, &LiveQueryBase::changed, this, &BankTransactionsController::rowsChanged);
        }
        emit rowsChanged();
    }
    emit accountChanged();
}

// The pointer leads into the list's current value, so use it at once and do not keep it past a
// change of the list. Null means the account is not there, or the list has not arrived yet.
const BankAccount* BankTransactionsController::liveAccount() const
{
    for (const BankAccount& a : m_accounts->value())
        if (a.id == m_accountId)
            return &a;
    return nullptr;
}

QVariantMap BankTransactionsController::account() const
{
    if (const BankAccount* a = liveAccount())
        return BankingHubController::rowOf(*a);
    return m_handed;
}

double BankTransactionsController::balance() const
{
    if (const BankAccount* a = liveAccount())
        return a->currentBalance;
    return m_handed.value(u"balance"_s).toDouble();
}

bool BankTransactionsController::canCreate() const
{
    return AccessControlProvider::instance().can(u"banking.transaction.create"_s);
}

bool BankTransactionsController::canReconcile() const
{
    return AccessControlProvider::instance().can(u"banking.transaction.reconcile"_s);
}

QVariantMap BankTransactionsController::row(int index) const
{
    // The view may still ask for a row after the account was let go; it gets an empty map, as it
    // does for an index that rowAt finds no row for.
    if (!m_live)
        return {};
    const BankMovementLine* t = rowAt(m_live->value(), index);
    if (!t)
        return {};
    const QString reference = t->reference.value_or(QString());
    return {{u"id"_s, t->id}, {u"date"_s, Fmt::date(QDateTime::fromSecsSinceEpoch(t->dateSecs))},
        {u"description"_s, t->description}, {u"reference"_s, reference.isEmpty() ? QString::fromUtf16(Fmt::emptyMark) : reference},
        {u"credit"_s, t->creditAmount}, {u"debit"_s, t->debitAmount}, {u"isCredit"_s, t->creditAmount > 0},
        {u"reconciled"_s, t->isReconciled}, {u"remoteId"_s, t->remoteId.value_or(QString())},
        {u"synced"_s, t->remoteId.has_value() && !t->remoteId->isEmpty()}};
}

void BankTransactionsController::addTransaction(
    const QString& kind, const QString& amount, const QString& description, const QString& reference, const QDateTime& date)
{
    addTransactionAsync(kind, amount, description, reference, date);
}

QCoro::Task<bool> BankTransactionsController::addTransactionAsync(
    QString kind, QString amount, QString description, QString reference, QDateTime date)
{
    // A second press while a save is running is dropped here, and so is one made with no account
    // set.
    if (busy() || m_accountId <= 0)
        co_return false;
    const std::optional<double> typed = typedOrShown(amount, NumberRule::Positive, t(u"banking.amount_field"_s));
    if (!typed)
        co_return false;
    const QString trimmed = description.trimmed();
    // A description of blanks counts as empty: the sheet ignores the press.
    if (trimmed.isEmpty())
        co_return false;
    // Comes after the input checks, so a missing permission is raised only for an entry that could
    // otherwise be saved.
    if (refuseWithout(u"banking.transaction.create"_s))
        co_return false;
    const double value = *typed;
    const bool debit = kind == u"debit"_s;
    const QString ref = reference.trimmed();
    // Copied before the wait: the account can be changed or let go during the save, and the entry
    // must still go to the one it was typed for.
    const qint64 accountId = m_accountId;
    // An invalid date falls back to the present moment.
    const QDateTime when = date.isValid() ? date : QDateTime::currentDateTime();
    co_return co_await runWrite(
        [accountId, when, trimmed, ref, value, debit] {
            // Exactly one side carries the amount: 250 with kind "debit" is passed as credit 0.0
            // and debit 250.0. Any kind other than "debit" is booked as a credit.
            return BankingService::forCurrentDatabase().addBankTransaction(accountId, when, trimmed,
                ref.isEmpty() ? std::nullopt : std::optional<QString>(ref), debit ? 0.0 : value, debit ? value : 0.0);
        },
        {.saved = QVariant(true)});
}

void BankTransactionsController::reconcile(qint64 transactionId)
{
    reconcileAsync(transactionId);
}

QCoro::Task<void> BankTransactionsController::reconcileAsync(qint64 transactionId)
{
    // A repeated press on a row whose call is still running is ignored, which keeps the flag from
    // being flipped twice.
    if (m_reconciling.contains(transactionId) || !m_live)
        co_return;
    // Holds a copy, not a pointer into the live list, because the list may be replaced while the
    // signals and the call below run.
    std::optional<BankMovementLine> row;
    for (const BankMovementLine& t : m_live->value())
        if (t.id == transactionId)
            row = t;
    if (!row)
        co_return;
    if (!row->remoteId) {
        emit notice(t(u"bank_import.errors.not_synced"_s), u"warning"_s);
        co_return;
    }
    if (refuseWithout(u"banking.transaction.reconcile"_s))
        co_return;
    // The page can be closed during the wait; the pointer then turns null and tells the code below
    // to leave the members alone.
    QPointer guard{this};
    m_reconciling.insert(transactionId);
    // Raised before the signal, so cells that react to it see a new number and ask for their busy
    // state again.
    ++m_reconcilingRevision;
    emit reconcilingChanged();
    std::exception_ptr failure;
    try {
        // Sends the opposite of the flag as it was when the press came in: a reconciled row asks
        // for false.
        co_await BankingService::forCurrentDatabase().setReconciled(transactionId, !row->isReconciled);
    } catch (const ScopeEnded&) {
        // Signed out or switched meanwhile: nothing was stored, and there is nobody to tell.
    } catch (...) {
        // Kept for later instead of shown here, so the check for a closed page and the clearing of
        // the busy mark come first.
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    // Runs after success and failure alike; a mark left behind would make the row ignore further
    // presses.
    m_reconciling.remove(transactionId);
    ++m_reconcilingRevision;
    emit reconcilingChanged();
    // No word on success: the row's icon follows when the live list brings the new flag.
    if (failure)
        showError(BankImportApi::describeError(failure));
}

} // namespace brovan
