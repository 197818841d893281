/*
 * Turns one loan, its schedule and its collections into rows ready to show, and runs the approve,
 * reject and disburse decisions on it. Next to the loan and schedule, watchMore follows the
 * collections and their refusals; changes there lead to rebuild, which composes every row anew. A
 * decision goes through runAsync: checks on the loan as loaded, the server call, a sync that
 * fetches the new row, then another rebuild. A disbursement whose outcome is in doubt is held by
 * MoneyWrites, and both rebuild and runAsync look it up to name the date being sent.
 */
#include "features/samity/providers/samity_loan_detail_controller.h"

#include "core/database/live_query.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/keyed_failure.h"
#include "core/network/money_write.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/utils/fmt.h"
#include "features/samity/providers/samity_loan_list_controller.h"
#include "features/samity/providers/samity_providers.h"
#include "features/samity/providers/samity_watch.h"
#include "platform/platform.h"
#include "core/utils/business_day.h"

#include <QLocale>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace samity_loan_detail_controller {

QString detailText(const QString& key, const QVariantMap& args = {}) { return Localization::instance().t(key, args); }

// The label is a translation key, while the value must come in already formatted and localised.
QVariantMap termRow(const QString& labelKey, const QString& value)
{
    return {{u"label"_s, detailText(labelKey)}, {u"value"_s, value}};
}

} // namespace samity_loan_detail_controller

namespace sld = samity_loan_detail_controller;

struct SamityLoanDetailController::State {
    // Both start null and are assigned together in watchMore, so rebuild can use `refused` once it
    // has seen that `collections` is set.
    LiveQuery<std::vector<SamityLoanCollection>>* collections = nullptr;
    LiveQuery<QHash<qint64, QString>>* refused = nullptr;
    QVariantList terms, installments, collectionRows;
};

SamityLoanDetailController::SamityLoanDetailController(QObject* parent)
    : SamityLoanScreen(parent)
    , d(std::make_unique<State>())
{
}

SamityLoanDetailController::~SamityLoanDetailController() = default;

void SamityLoanDetailController::watchMore(const SamityLoanRepository* repo)
{
    // The former queries go before new ones are made, so rows of an earlier loan cannot arrive
    // under the present loanId(). With a null repo nothing is watched in their place.
    samity_watch::dropWatched(d->collections, d->refused);
    if (!repo)
        return;
    d->collections = repo->watchCollections(loanId(), this);
    // Takes no loan id, unlike the collections; rebuild looks a refusal up by the collection's id.
    d->refused = repo->watchRefusedCollections(this);
    samity_watch::rebuildOnChanges(this, &SamityLoanDetailController::rebuild, {d->collections, d->refused});
}

QString SamityLoanDetailController::rateText(double rate, const QString& method)
{
    // The shortest form that reads back as the same number: 2.5 gives "2.5" and 12 gives "12",
    // which then becomes "12.0". The point is looked for before the digits are localised. A flat
    // rate is labelled per month, any other method per year.
    QString s = QString::number(rate, 'f', QLocale::FloatingPointShortest);
    if (!s.contains(u'.'))
        s += u".0"_s;
    return Fmt::localiseDigits(s) + u"% "_s
        + sld::detailText(method == u"flat"_s ? u"ui_samity.loan_detail.per_month"_s : u"ui_samity.loan_detail.per_year"_s);
}

void SamityLoanDetailController::rebuild()
{
    // Everything is emptied first, so a loan that is still loading or not found leaves an empty
    // map and empty lists, and `changed` is emitted for that too.
    m_loanMap.clear();
    d->terms.clear();
    d->installments.clear();
    d->collectionRows.clear();
    if (m_loan && m_loan->isReady() && !m_loan->value().empty()) {
        const SamityLoan& l = m_loan->value().front();
        const QString name = SamityProviders::memberNameOf(l.memberId);
        const bool disbursed = l.status == u"disbursed"_s;
        const QString statusLabel = samity::samityLabel(u"loan_status"_s, l.status);
        const QString number = l.loanNo.value_or(sld::detailText(u"ui_samity.common.number_pending"_s));
        // `second` changes its meaning with the status: the amount collected when disbursed, the
        // total payable otherwise. `canDecide` and `canDisburse` follow the same statuses that
        // runAsync checks, so the two places must change together.
        m_loanMap = QVariantMap{{u"id"_s, l.id}, {u"member"_s, name}, {u"numberLine"_s, number + u" · "_s + statusLabel},
            {u"status"_s, l.status}, {u"statusLabel"_s, statusLabel},
            {u"tone"_s, SamityLoanListController::toneOf(l.status)}, {u"principal"_s, Fmt::money(l.principal)},
            {u"second"_s, Fmt::money(disbursed ? l.totalCollected : l.totalPayable)}, {u"due"_s, Fmt::money(l.totalDue)},
            {u"remoteId"_s, l.remoteId.value_or(QString())}, {u"canDecide"_s, l.status == u"pending"_s},
            {u"canDisburse"_s, l.status == u"approved"_s}, {u"disbursed"_s, disbursed},
            {u"confirmText"_s,
                l.loanNo.value_or(sld::detailText(u"ui_samity.common.loan"_s)) + u" — "_s + Fmt::money(l.principal)}};
        // A disbursement whose answer was lost is said before the next press, with the
        // date that press will send again; once the server's row says the loan was
        // disbursed, the server did it and nothing is left to send.
        if (l.remoteId && !l.remoteId->isEmpty() && !busy())
            if (const auto held = MoneyWrites::held(SamityLoanActionApi::disburseKey(*l.remoteId))) {
                // Not reached while busy, so a disbursement still under way is neither announced
                // nor settled from here.
                if (l.status == u"approved"_s) {
                    const QDate day = QDate::fromString(held->body.value(u"disbursedDate"_s).toString(), Qt::ISODate);
                    m_loanMap.insert(u"heldDisbursement"_s,
                        sld::detailText(u"ui_samity.loan_detail.disbursement_resent"_s, {{u"date"_s, Fmt::date(day)}}));
                } else if (disbursed || l.status == u"closed"_s) {
                    // A loan still pending or rejected settles nothing; the held write stays as it
                    // is.
                    MoneyWrites::succeeded(*held);
                }
            }

        const QString suffix = sld::detailText(u"auto.count_suffix"_s);
        d->terms << sld::termRow(u"ui_samity.apply_loan.interest_method"_s, samity::samityLabel(u"loan_method"_s, l.interestMethod));
        d->terms << sld::termRow(u"ui_samity.loan_detail.interest_rate"_s, rateText(l.interestRate, l.interestMethod));
        d->terms << sld::termRow(u"ui_samity.loan_detail.installments"_s, Fmt::count(double(l.term)) + u' ' + suffix
                + u" · "_s + samity::samityLabel(u"installment_type"_s, l.installmentType));
        // Grace periods, service charge, dates not yet set and the guarantor get a row only when
        // there is something to show, so the number of terms varies from loan to loan.
        if (l.gracePeriods > 0)
            d->terms << sld::termRow(u"ui_samity.apply_loan.grace"_s, Fmt::count(double(l.gracePeriods)) + u' ' + suffix);
        if (l.serviceCharge > 0)
            d->terms << sld::termRow(u"ui_samity.loan_detail.service_charge"_s, Fmt::money(l.serviceCharge));
        d->terms << sld::termRow(u"ui_samity.loan_detail.applied_on"_s, Fmt::date(l.applicationDate));
        if (l.approvedDate)
            d->terms << sld::termRow(u"ui_samity.loan_detail.approved_on"_s, Fmt::date(*l.approvedDate));
        if (l.disbursedDate)
            // Its own label: the disbursement action's text is a verb phrase ("could not …").
            d->terms << sld::termRow(u"ui_samity.loan_detail.disbursed_on"_s, Fmt::date(*l.disbursedDate));
        // A name made only of spaces counts as none; otherwise it is shown as stored, untrimmed.
        if (l.guarantorName && !l.guarantorName->trimmed().isEmpty())
            d->terms << sld::termRow(u"ui_samity.apply_loan.guarantor"_s, *l.guarantorName);

        // Read once, so that all installments are judged against the same moment.
        const QDateTime now = Platform::clock().now();
        if (m_schedule && m_schedule->isReady())
            for (const SamityLoanInstallment& i : m_schedule->value()) {
                const bool paid = i.status == u"paid"_s;
                // A partly paid installment can be overdue, a grace period cannot. An invalid date
                // is ruled out explicitly because Qt orders it before every valid one.
                const bool overdue = !paid && !i.isGracePeriod && i.dueDate.isValid() && i.dueDate < now;
                // `paidText` is for part payments only: 200 paid of 500 gives the text with 200,
                // while a status of paid leaves it empty. The tone follows the status alone; being
                // overdue travels in its own flag.
                d->installments << QVariantMap{{u"no"_s, Fmt::count(double(i.installmentNo))}, {u"date"_s, Fmt::date(i.dueDate)},
                    {u"overdue"_s, overdue}, {u"grace"_s, i.isGracePeriod}, {u"amount"_s, Fmt::money(i.amount)},
                    {u"paidText"_s, i.paidAmount > 0 && !paid
                            ? sld::detailText(u"ui_samity.loan_detail.paid_amount"_s, {{u"amount"_s, Fmt::money(i.paidAmount)}})
                            : QString()},
                    {u"statusLabel"_s, samity::samityLabel(u"installment_status"_s, i.status)},
                    {u"tone"_s, paid ? u"success"_s : i.status == u"partial"_s ? u"warning"_s : u"muted"_s}};
            }
        // Each list waits for its own query, so the terms can show while the collections are still
        // loading.
        if (d->collections && d->collections->isReady())
            for (const SamityLoanCollection& c : d->collections->value())
                d->collectionRows << QVariantMap{{u"date"_s, Fmt::date(c.txnDate)},
                    // A collection the server refused for good says so, not "waiting to send".
                    {u"refusal"_s,
                        SamityProviders::refusalOf(d->refused, c.id, u"ui_samity.loan_detail.collection_refused"_s)},
                    {u"penaltyText"_s, c.penalty > 0
                            ? sld::detailText(u"ui_samity.common.penalty_amount"_s, {{u"amount"_s, Fmt::money(c.penalty)}})
                            : QString()},
                    {u"amount"_s, Fmt::money(c.amount)}, {u"synced"_s, c.isSynced}};
    }
    emit changed();
}

// The same answer for every status: this is the name readyToAct and runAsync compare state() with,
// and the status itself is checked per action.
QString SamityLoanDetailController::loanState(const SamityLoan&) const { return u"loan"_s; }

QVariantList SamityLoanDetailController::terms() const { return d->terms; }
QVariantList SamityLoanDetailController::installments() const { return d->installments; }
QVariantList SamityLoanDetailController::collections() const { return d->collectionRows; }

// Asks whether an action can start, and tells the user when the loan has no server id yet.
// runAsync repeats these checks, since the loan can change or another action can start in between.
bool SamityLoanDetailController::readyToAct()
{
    if (busy() || state() != u"loan"_s)
        return false;
    // front() relies on the state check above for a row to be there.
    const auto& remote = m_loan->value().front().remoteId;
    if (!remote || remote->isEmpty()) {
        showInfo(sld::detailText(u"ui_samity.loan_detail.not_synced"_s));
        return false;
    }
    return true;
}

void SamityLoanDetailController::approve() { runAsync(u"approve"_s); }
void SamityLoanDetailController::reject() { runAsync(u"reject"_s); }
// Only the business day of the picked moment is passed on, not its time.
void SamityLoanDetailController::disburse(const QDateTime& date) { runAsync(u"disburse"_s, BusinessDay::dayOf(date)); }

// The parameters are taken by value because the coroutine goes on after its caller has returned.
// True means the server call ended without a failure; false also covers a check that stopped the
// action and a session that ended while the page stayed open.
QCoro::Task<bool> SamityLoanDetailController::runAsync(QString action, QDate date)
{
    if (busy() || state() != u"loan"_s)
        co_return false;
    const SamityLoan l = m_loan->value().front();
    if (!l.remoteId || l.remoteId->isEmpty()) {
        showInfo(sld::detailText(u"ui_samity.loan_detail.not_synced"_s));
        co_return false;
    }
    // The decision is asked of the status this screen shows; the server decides anew.
    if (action == u"disburse"_s ? l.status != u"approved"_s : l.status != u"pending"_s)
        co_return false;
    // One permission covers rejecting and disbursing as well as approving.
    if (refuseWithout(u"samity.loan.approve"_s))
        co_return false;
    const QString remote = *l.remoteId;
    // Without a valid date the current business day stands in; only the disbursement uses it.
    const QDate day = date.isValid() ? date : BusinessDay::dayOf(Platform::clock().now());
    // A disbursement whose answer was lost goes again exactly as it went: a date picked
    // since waits, and the screen says which date is sent.
    if (action == u"disburse"_s)
        if (const auto held = MoneyWrites::held(SamityLoanActionApi::disburseKey(remote))) {
            const QDate heldDay = QDate::fromString(held->body.value(u"disbursedDate"_s).toString(), Qt::ISODate);
            // With the 3rd held and the 5th picked, the notice names the 3rd; when both are the
            // same day there is nothing to tell.
            if (heldDay != day)
                showInfo(sld::detailText(u"ui_samity.loan_detail.disbursement_resent"_s, {{u"date"_s, Fmt::date(heldDay)}}));
        }
    // The page can be destroyed during any co_await below. Until `self` has been checked, the code
    // after one may use only locals, not members.
    QPointer<SamityLoanDetailController> self(this);
    // The session the action is sent in: one that ended on the way (a sign-out, another
    // company) sent nothing under the next one, and whoever works on now is told nothing.
    const SessionTicket session;
    // Set after the last early return, so none of them leaves it on, and before the first
    // co_await, so a second press is turned away at the top.
    setBusy(true);
    bool ok = false;
    QString failure;
    try {
        const SamityLoanActionApi api = SamityProviders::samityLoanActionApiProvider();
        if (action == u"approve"_s)
            co_await api.approve(remote);
        else if (action == u"reject"_s)
            co_await api.reject(remote);
        else
            co_await api.disburse(remote, day);
        ok = true;
    } catch (const KeyedFailure& k) {
        // The action's ready message: offline, no permission, or the server's words.
        failure = k.message();
    } catch (...) {
        // Any other exception has to end here as well: one that escaped would skip the
        // setBusy(false) below and leave the screen locked.
        failure = errorTextOf(std::current_exception());
    }
    // A failed action has nothing new to fetch, and an ended session must not start a sync under
    // the next one.
    if (ok && session) {
        // The server's new loan row and schedule come home through the change log: the
        // pull is asked for now, not left to its interval. Its own failures show in the
        // sync status, never here.
        try {
            // Awaited while busy is still on, so no further action starts from this screen
            // meanwhile. An exception is dropped and leaves `ok` true, since the decision itself
            // has gone through.
            co_await syncControllerProvider().syncNow(false, true);
        } catch (...) {
        }
    }
    // With the page gone there is nothing to update or show, but the caller still gets the
    // outcome.
    if (!self)
        co_return ok;
    // Comes before the session check, so that busy is released in either case, and before rebuild,
    // which leaves out a held disbursement while busy.
    setBusy(false);
    if (!session)
        co_return false;
    rebuild(); // what is held in doubt now
    if (ok)
        showSuccess(sld::detailText(u"ui_samity.common.done"_s));
    else
        showError(failure);
    co_return ok;
}

} // namespace brovan
