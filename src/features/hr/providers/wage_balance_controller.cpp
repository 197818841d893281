/*
 * Lists what workers are owed, opens one worker's ledger and runs accruals and payouts. The list
 * arrives through a held server value, and rebuildFromValue() unpacks it into m_all with a
 * matching list of search texts. select() empties the ledger fields, then loadWorkerAsync() turns
 * the server id into a local one, follows the local ledger rows and asks for a refresh. The two
 * money writes make the same busy and permission checks and report through dialogDone and
 * messages.
 */
#include "features/hr/providers/wage_balance_controller.h"

#include "core/utils/assign.h"
#include "features/hr/providers/hr_pay_text.h"
#include "core/access/access_control_provider.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/generated/hr.g.h"
#include "core/database/live_query.h"
#include "core/l10n/localization.h"
#include "core/network/money_write.h"
#include "core/ui/remote_value.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/hr/data/hr_errors.h"
#include "features/hr/data/hr_local_upserts.h"
#include "features/hr/data/hr_money.h"
#include "features/hr/providers/hr_pay_provider.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace hr_pay_controllers;

WageBalanceController::WageBalanceController(QObject* parent) : FormController(parent)
{
    m_value.hold(HrPayProviders::wageBalancesProvider(), [] { return HrPayProviders::key(); });
    // The chosen worker is the last company's.
    connect(&m_value, &HeldServerValue::companyChanging, this, [this] { select(QString()); });
    // The lists are rebuilt before the signal, because those who hear it read workers() and
    // selected() from m_all at once.
    connect(&m_value, &HeldServerValue::changed, this, [this] {
        rebuildFromValue();
        emit changed();
    });
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &WageBalanceController::changed);
    // The screen words the chosen worker (pay type, rate) from these rows: a switch of
    // language has it read them again.
    connect(&Localization::instance(), &Localization::languageChanged, this, &WageBalanceController::changed);
    // The held value may have an answer already, from before the connection above was made.
    rebuildFromValue();
}

WageBalanceController::~WageBalanceController() = default;

void WageBalanceController::rebuildFromValue()
{
    if (!m_value->hasValue()) {
        // The next company's list, not read yet.
        m_all.clear();
        m_folded.clear();
        return;
    }
    m_all = m_value->value().toMap().value(u"items"_s).toList();
    // Built from m_all in the same step, so entry i of both lists is the same worker.
    // filterWorkers() depends on this.
    m_folded = foldWorkers(m_all);
}

QStringList WageBalanceController::foldWorkers(const QVariantList& all)
{
    QStringList folded;
    folded.reserve(all.size());
    for (const QVariant& v : all) {
        const QVariantMap w = v.toMap();
        // The line break keeps the two parts apart: "Rina" with "E17" becomes "rina\ne17", so a
        // search for "ae17" finds nothing, though it would match "rinae17".
        folded << (w.value(u"name"_s).toString() + u'\n' + w.value(u"employeeNumber"_s).toString()).toLower();
    }
    return folded;
}

QString WageBalanceController::state() const
{
    return stateOf(m_value);
}
QString WageBalanceController::loadError() const
{
    return hrFailureText(m_value);
}

QVariantList WageBalanceController::workers() const
{
    return filterWorkers(m_all, m_folded, m_search);
}

QVariantList WageBalanceController::filterWorkers(const QVariantList& all, const QStringList& folded, const QString& search)
{
    // The typed text is folded like the stored one: " RIN " becomes "rin" and matches "rina\ne17".
    // Blank text shows the whole list.
    const QString q = search.trimmed().toLower();
    if (q.isEmpty())
        return all;
    QVariantList out;
    if (q.contains(u'\n'))
        return out; // would match across the name and the number
    // Bounded by both sizes, so a shorter folded list is not read past its end.
    for (qsizetype i = 0; i < all.size() && i < folded.size(); ++i) {
        if (folded[i].contains(q))
            out << all[i];
    }
    return out;
}

double WageBalanceController::totalOwed() const
{
    // Taken from the delivered value and not summed over workers(), so a search does not change
    // it. It is 0 without a value as well.
    return m_value->hasValue() ? m_value->value().toMap().value(u"totalOwed"_s).toDouble() : 0;
}
double WageBalanceController::totalAdvance() const
{
    return m_value->hasValue() ? m_value->value().toMap().value(u"totalAdvance"_s).toDouble() : 0;
}
bool WageBalanceController::localFigures() const
{
    return m_value->hasValue() && m_value->value().toMap().value(u"local"_s).toBool();
}

void WageBalanceController::setSearch(const QString& s)
{
    if (assignIfChanged(m_search, s))
        emit changed();
}

QVariantMap WageBalanceController::selected() const
{
    // Searches the whole list and not the filtered one, so the chosen worker is still found when
    // the search hides the row. An id that has left the list gives an empty map.
    for (const QVariant& v : m_all)
        if (v.toMap().value(u"employeeId"_s).toString() == m_selectedId)
            return v.toMap();
    return {};
}

bool WageBalanceController::canPay() const
{
    return payCan(kRun);
}

void WageBalanceController::retry()
{
    HrPayProviders::wageBalancesProvider().invalidate(HrPayProviders::key());
}

void WageBalanceController::select(const QString& employeeServerId)
{
    // Choosing the same worker again does not reload the ledger.
    if (employeeServerId == m_selectedId)
        return;
    m_selectedId = employeeServerId;
    // Without a local id resolving() is true, so the new worker's ledger shows as pending and not
    // as empty.
    m_localId.reset();
    // The ledger stream is shared: only this screen's reading of it stops.
    if (m_ledgerQuery)
        disconnect(m_ledgerQuery, nullptr, this, nullptr);
    m_ledgerQuery = nullptr;
    m_ledger.clear();
    m_ledgerBalance = 0;
    // Both signals wait until the old rows and balance are gone, so a listener does not see the
    // new worker with the last one's ledger.
    emit changed();
    emit ledgerChanged();
    // No worker (the choice let go): there is no ledger to read.
    if (!employeeServerId.isEmpty())
        loadWorkerAsync(employeeServerId);
}

QCoro::Task<> WageBalanceController::loadWorkerAsync(QString employeeServerId)
{
    // The controller can be destroyed during a wait, so after it members are reached through self,
    // once that is tested.
    QPointer<WageBalanceController> self(this);
    // Marks the latest load. Choosing A and then B puts B here, so A's late answer fails the test
    // after the wait and is dropped.
    m_inFlight = employeeServerId;
    std::optional<qint64> local;
    try {
        // If the lookup throws, local stays empty as for a worker without a local row, and the
        // refresh below is still tried.
        local = co_await databaseProvider().run(
            [employeeServerId](DbConnection& c) { return HrMirror::resolveLocalEmployee(c, QJsonValue(employeeServerId)); });
    } catch (...) {
    }
    // A resolution for a worker no longer shown is dropped.
    if (!self || self->m_inFlight != employeeServerId || self->m_selectedId != employeeServerId)
        co_return;
    if (local) {
        self->m_localId = *local;
        // Followed before the refresh starts, so rows already stored can be shown while the server
        // is asked.
        self->watchLedgerOf(*local);
        emit self->ledgerChanged();
    }
    try {
        co_await HrPayProviders::wageActionsProvider().refreshLedger(employeeServerId);
    } catch (...) {
        // The local rows stay as they are.
    }
}

void WageBalanceController::watchLedgerOf(qint64 localId)
{
    auto* q = HrPayProviders::wageLedgerProvider(localId);
    m_ledgerQuery = q;
    const auto take = [this, q] {
        QVariantList rows;
        // Collected in the same pass as the rows, so the list and the balance come from one
        // delivery.
        std::vector<std::pair<double, QString>> pairs;
        for (const EmployeeLedgerEntry& e : q->value()) {
            rows << QVariantMap{{u"type"_s, e.type}, {u"entryDate"_s, e.entryDate}, {u"amount"_s, e.amount},
                {u"units"_s, e.units ? QVariant(*e.units) : QVariant()},
                {u"paymentMethod"_s, e.paymentMethod ? QVariant(*e.paymentMethod) : QVariant()},
                {u"advancePortion"_s, e.advancePortion}};
            pairs.emplace_back(e.amount, e.type);
        }
        m_ledger = rows;
        m_ledgerBalance = HrMoney::ledgerBalance(pairs);
        emit ledgerChanged();
    };
    // Connected with this as the context, which lets select() cut it by naming this as the
    // receiver when another worker is chosen.
    connect(q, &LiveQueryBase::changed, this, take);
    // A worker shown before: the shared stream has its rows already.
    if (q->isReady())
        take();
}

QVariantMap WageBalanceController::preview(const QString& amountText, double balance) const
{
    // Splits against the balance passed in, not m_ledgerBalance, and writes nothing.
    const HrMoney::WithdrawalSplit s = HrMoney::withdrawalSplit(HrPayText::typedAmount(amountText), balance);
    return {{u"againstEarnings"_s, s.againstEarnings}, {u"asAdvance"_s, s.asAdvance}, {u"balanceAfter"_s, s.balanceAfter}};
}

bool WageBalanceController::payoutInDoubt(const QString& employeeServerId) const
{
    // The key is made from the worker's server id, the same as in heldPayout(), so both calls ask
    // about the same payout.
    return MoneyWrites::inDoubt(HrWageApi::withdrawKey(employeeServerId));
}

QVariantMap WageBalanceController::heldPayout(const QString& employeeServerId) const
{
    const std::optional<MoneyAttempt> held = MoneyWrites::held(HrWageApi::withdrawKey(employeeServerId));
    if (!held)
        return {};
    return {{u"amount"_s, held->body.value(u"amount"_s).toDouble()},
        {u"paymentMethod"_s, held->body.value(u"paymentMethod"_s).toString()},
        {u"notes"_s, held->body.value(u"notes"_s).toString()}};
}

void WageBalanceController::accrue(const QDateTime& from, const QDateTime& to)
{
    accrueAsync(from, to);
}

QCoro::Task<bool> WageBalanceController::accrueAsync(QDateTime from, QDateTime to)
{
    if (busy() || refuseWithout(kRun))
        co_return false;
    // The count and the total of what was accrued. They live in this coroutine's frame, which
    // waits for runWrite(), so the write can fill them and the done step can read them by
    // reference.
    std::pair<qint64, double> made{0, 0};
    co_return co_await runWrite(
        [from, to, &made]() -> QCoro::Task<> { made = co_await HrPayProviders::wageActionsProvider().accrue(from, to); },
        {.wordFailure = hrErrorMessage, .done = [this, &made] {
             emit dialogDone(u"accrue"_s);
             // A run that accrues nothing is not a failure: {0, 0} gives a plain notice, while {3,
             // 1500} gives the success message with count 3 and total 1500.
             if (made.first < 1)
                 showInfo(t(u"ui_hr.wage_balance.nothing_to_accrue"_s));
             else
                 showSuccess(t(u"ui_hr.wage_balance.accrued"_s,
                     {{u"count"_s, Fmt::count(double(made.first))}, {u"total"_s, Fmt::money(made.second)}}));
         }});
}

void WageBalanceController::withdraw(
    const QString& employeeServerId, const QString& amountText, const QString& method, const QString& notes)
{
    withdrawAsync(employeeServerId, amountText, method, notes);
}

QCoro::Task<bool> WageBalanceController::withdrawAsync(
    QString employeeServerId, QString amountText, QString method, QString notes)
{
    if (busy() || refuseWithout(kRun))
        co_return false;
    // The typed text is turned into a number before anything is written; a refused text shows its
    // reason and ends here.
    const TypedNumber n = payAmount(amountText, u"ui_hr.wage_ledger.amount"_s);
    if (!n.ok()) {
        showError(n.error());
        co_return false;
    }
    const double amount = *n.value;
    WageWithdrawal paid;
    co_return co_await runWrite(
        [employeeServerId, amount, method, notes, &paid]() -> QCoro::Task<> {
            // Pays the worker named by the caller and not m_selectedId, so a new choice during the
            // wait does not redirect the money. An empty method is sent as "cash".
            paid = co_await HrPayProviders::wageActionsProvider().withdraw(
                employeeServerId, amount, method.isEmpty() ? u"cash"_s : method, notes.trimmed());
        },
        {.wordFailure = hrErrorMessage, .done = [this, &paid] {
             // Paid: the dialog closes as a success whatever the re-read did.
             emit dialogDone(u"withdraw"_s);
             // The message uses the figures of the result, not the typed amount. With amount 700
             // and asAdvance 200 both are named; with asAdvance 0 the message gives the amount
             // alone.
             if (paid.result.asAdvance > 0)
                 showSuccess(t(u"ui_hr.wage_ledger.paid_with_advance"_s,
                     {{u"amount"_s, Fmt::money(paid.result.amount)}, {u"advance"_s, Fmt::money(paid.result.asAdvance)}}));
             else
                 showSuccess(t(u"auto.paid_amount"_s, {{u"amount"_s, Fmt::money(paid.result.amount)}}));
             showFollowUp(paid.rereadError);
         }});
}

} // namespace brovan
