/*
 * Shows one bank account's reconciliation figures and match proposals, and applies a proposal the
 * user confirmed. Once the account row is read, two independent server reads start; each keeps its
 * answer, error and flags in its own AccountRead, and the view's states, texts and rows are worked
 * out from these on demand whenever stateChanged is sent. An apply goes to the server, asks for
 * both reads again and waits for a sync to bring the payment home. After a wait the code first
 * checks that the object still exists, and uses a result only if the session is still the same.
 */
#include "features/banking/providers/match_reconcile_controller.h"

#include "core/access/access_control_provider.h"
#include "core/database/scope_ticket.h"
#include "core/network/money_write.h"
#include "core/l10n/localization.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/sync/sync_service.h"
#include "core/utils/fmt.h"
#include "features/banking/providers/statement_import_controller.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

MatchReconcileController::MatchReconcileController(QObject* parent) : BankAccountScreen(parent)
{
    // canReconcile has no signal of its own, so a change of access is passed on as stateChanged;
    // without it the view would keep the old permission.
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &MatchReconcileController::stateChanged);
    // The rows' texts (dates, amounts, labels) follow the language.
    connect(&Localization::instance(), &Localization::languageChanged, this, &MatchReconcileController::stateChanged);
}

void MatchReconcileController::accountRead()
{
    // The old answers go before the refresh, because a refresh alone leaves them on screen until
    // new ones arrive, and they would show under the wrong account.
    m_suggestions.answer.reset();
    m_summary.answer.reset();
    emit stateChanged();
    refresh();
}

void MatchReconcileController::accountLetGo()
{
    // forget() leaves the running flag alone: a read still under way clears it when it ends, and
    // with stale cleared it is not repeated.
    m_suggestions.forget();
    m_summary.forget();
}

bool MatchReconcileController::canReconcile() const
{
    return AccessControlProvider::current().canReconcileBank();
}

void MatchReconcileController::refresh()
{
    if (!holdsAccount())
        return;
    // Neither task is awaited, so the reads run side by side and a failure of one does not hold up
    // the other.
    fetchSuggestions();
    fetchSummary();
}

// One routine serves both reads, with the member pointer naming the slot to fill. type_identity_t
// keeps ask out of template deduction: Answer comes from the slot alone, which lets the callers
// pass a captureless lambda that converts to the function pointer.
template <class Answer>
QCoro::Task<void> MatchReconcileController::fetch(AccountRead<Answer> MatchReconcileController::*which,
    QCoro::Task<std::type_identity_t<Answer>> (*ask)(QString accountId), ReadWay way)
{
    if (!holdsAccount())
        co_return;
    AccountRead<Answer>& read = this->*which;
    // Requests during a read are merged: three of them set the same flag and lead to one further
    // read, not three.
    if (read.running) {
        read.stale = true;
        co_return;
    }
    // A copy, since m_serverId may change or be emptied during the wait.
    const QString accountId = *m_serverId;
    read.running = true;
    if (way.tellStart)
        emit stateChanged();
    // Turns null if the page is destroyed during the wait. read refers into this object, so it
    // must not be touched before the guard has been checked.
    QPointer<MatchReconcileController> guard(this);
    try {
        Answer answer = co_await ask(accountId);
        if (!guard)
            co_return;
        // The answers of the company whose session ended on the way are not shown.
        if (inAccountSession()) {
            read.answer = std::move(answer);
            read.error.clear();
        }
    } catch (...) {
        if (!guard)
            co_return;
        if (inAccountSession()) {
            // Proposals are dropped on failure, so their state becomes "error". Figures are kept,
            // and summaryState goes on saying "figures" because it looks at the answer first.
            if (!way.keepOnFailure)
                read.answer.reset();
            read.error.setFailure(std::current_exception(), &BankImportApi::describeError);
        }
    }
    // Cleared even when the session has changed, or later requests would only mark the slot stale
    // and never start a read. It comes before the signal because the "error" states require that
    // no read is running.
    read.running = false;
    emit stateChanged();
    // The flag is cleared before the new read starts; left set, it would make each read start
    // another. The repeat takes the account id afresh.
    if (std::exchange(read.stale, false))
        fetch(which, ask, way);
}

QCoro::Task<void> MatchReconcileController::fetchSuggestions()
{
    return fetch(&MatchReconcileController::m_suggestions,
        [](QString accountId) { return bankImportApiProvider().matchSuggestions(std::move(accountId)); }, {});
}

QCoro::Task<void> MatchReconcileController::fetchSummary()
{
    // Telling the start lets a retry after an error show "waiting" at once, as summaryState
    // reports an error only while nothing runs.
    return fetch(&MatchReconcileController::m_summary,
        [](QString accountId) { return bankImportApiProvider().reconciliationSummary(std::move(accountId)); },
        {.keepOnFailure = true, .tellStart = true});
}

QString MatchReconcileController::suggestionsState() const
{
    // An answer outranks both error and progress, so a list on screen does not flicker back to
    // "waiting" during a refresh.
    if (m_suggestions.answer)
        return m_suggestions.answer->transactions.isEmpty() ? u"empty"_s : u"list"_s;
    if (!m_suggestions.error.isEmpty() && !m_suggestions.running)
        return u"error"_s;
    return u"waiting"_s;
}

QString MatchReconcileController::summaryState() const
{
    if (m_summary.answer)
        return u"figures"_s;
    if (!m_summary.error.isEmpty() && !m_summary.running)
        return u"error"_s;
    return u"waiting"_s;
}

QString MatchReconcileController::matchedText() const
{
    // The mark keeps "not known yet" apart from a real count of 0.
    return m_suggestions.answer ? Fmt::count(m_suggestions.answer->matched) : QString::fromUtf16(Fmt::emptyMark);
}

QString MatchReconcileController::unmatchedText() const
{
    return m_suggestions.answer ? Fmt::count(m_suggestions.answer->unmatched) : QString::fromUtf16(Fmt::emptyMark);
}

QString MatchReconcileController::scoreText(double score)
{
    // Exactly 1 counts as a fraction: 0.87 reads as 87%, 1 as 100%, and 87.4 as plain 87.
    if (score > 1)
        return Fmt::count(std::round(score));
    return Fmt::count(std::round(score * 100)) + u"%"_s;
}

QVariantMap MatchReconcileController::summaryMap() const
{
    if (!m_summary.answer)
        return {};
    const ReconciliationSummary& s = *m_summary.answer;
    // Positive when the adjusted balance is the higher one: 1000.30 against a book balance of
    // 1000.00 gives 0.30, not settled. The test uses this raw number, not the formatted text.
    const double difference = s.adjustedBalance - s.currentBalance;
    return {{u"bookBalance"_s, Fmt::money(s.currentBalance)}, {u"adjustedBalance"_s, Fmt::money(s.adjustedBalance)},
        {u"credits"_s, Fmt::money(s.unreconciledCredits)}, {u"debits"_s, Fmt::money(s.unreconciledDebits)},
        {u"difference"_s, Fmt::money(difference)}, {u"settled"_s, differenceSettled(difference)}};
}

QVariantList MatchReconcileController::transactions() const
{
    QVariantList out;
    if (!m_suggestions.answer)
        return out;
    // Those with candidates first; the server's order kept within each group.
    std::vector<const SuggestionTxn*> order;
    // The pointers lead into the stored answer, which holds here because nothing in this method
    // waits or replaces it.
    for (const SuggestionTxn& t : m_suggestions.answer->transactions)
        order.push_back(&t);
    // The comparison is false for two rows of the same group, so stability decides: with
    // candidates only on B and D, the order A, B, C, D becomes B, D, A, C.
    std::stable_sort(order.begin(), order.end(),
        [](const SuggestionTxn* a, const SuggestionTxn* b) { return !a->unmatched() && b->unmatched(); });
    for (const SuggestionTxn* txn : order) {
        QVariantList candidates;
        for (const InvoiceCandidate& c : txn->suggestions) {
            // Score and reason are each optional; joining a list puts the bullet only between two
            // parts, never beside a single one.
            QStringList note;
            if (c.score)
                note << t(u"bank_import.score"_s, {{u"score"_s, scoreText(*c.score)}});
            if (c.reason)
                note << *c.reason;
            candidates.append(QVariantMap{{u"invoiceId"_s, c.invoiceId},
                {u"line"_s, t(u"bank_import.candidate_line"_s, {{u"invoice"_s, c.invoiceNumber}, {u"due"_s, Fmt::money(c.balanceDue)}})},
                {u"note"_s, note.join(u" • "_s)}});
        }
        // The credit alone decides the direction. With no credit and a debit of 250 the row gets a
        // minus sign before the formatted 250.
        const bool moneyIn = txn->creditAmount > 0;
        out.append(QVariantMap{{u"id"_s, txn->id},
            {u"description"_s, txn->description.isEmpty() ? QString::fromUtf16(Fmt::emptyMark) : txn->description},
            {u"dateText"_s, StatementImportController::dateText(txn->transactionDate)}, {u"moneyIn"_s, moneyIn},
            {u"amountText"_s, (moneyIn ? u"+"_s : u"-"_s) + Fmt::money(moneyIn ? txn->creditAmount : txn->debitAmount)},
            {u"candidates"_s, candidates}});
    }
    return out;
}

// The result points into the current answer and is void once a read replaces or drops it, so it
// must not be kept across a wait.
const SuggestionTxn* MatchReconcileController::findTransaction(const QString& id) const
{
    if (!m_suggestions.answer)
        return nullptr;
    for (const SuggestionTxn& t : m_suggestions.answer->transactions)
        if (t.id == id)
            return &t;
    return nullptr;
}

const InvoiceCandidate* MatchReconcileController::findCandidate(const SuggestionTxn& t, const QString& invoiceId) const
{
    for (const InvoiceCandidate& c : t.suggestions)
        if (c.invoiceId == invoiceId)
            return &c;
    return nullptr;
}

QString MatchReconcileController::applyBody(const QString& transactionId, const QString& invoiceId) const
{
    const SuggestionTxn* txn = findTransaction(transactionId);
    const InvoiceCandidate* c = txn ? findCandidate(*txn, invoiceId) : nullptr;
    // A proposal that has left the list gives an empty text instead of a confirmation.
    if (!c)
        return {};
    return t(u"bank_import.apply_body"_s, {{u"amount"_s, Fmt::money(txn->amount())}, {u"invoice"_s, c->invoiceNumber}});
}

void MatchReconcileController::apply(const QString& transactionId, const QString& invoiceId)
{
    applyAsync(transactionId, invoiceId);
}

QCoro::Task<void> MatchReconcileController::applyAsync(QString transactionId, QString invoiceId)
{
    // One apply at a time, and only of a proposal on screen.
    if (m_applyingId || !holdsAccount() || refuseWithout(u"banking.transaction.reconcile"_s))
        co_return;
    // Looked up again at the moment of applying, since a refresh may have removed the proposal
    // while the confirmation was open.
    const SuggestionTxn* txn = findTransaction(transactionId);
    const InvoiceCandidate* chosen = txn ? findCandidate(*txn, invoiceId) : nullptr;
    if (!chosen)
        co_return;
    // A match of this movement whose answer was lost goes first, as it went: when it
    // names another invoice, that one is paid, not the one chosen now.
    std::optional<QString> earlierInvoice = BankImportApi::heldMatchInvoice(transactionId);
    // Afterwards earlierInvoice is set only if a different invoice is the one being paid. It then
    // holds that invoice's number, or its bare id when it is not among the candidates or has no
    // number.
    if (earlierInvoice && *earlierInvoice != invoiceId) {
        const InvoiceCandidate* earlier = findCandidate(*txn, *earlierInvoice);
        if (earlier && !earlier->invoiceNumber.isEmpty())
            earlierInvoice = earlier->invoiceNumber;
    } else {
        earlierInvoice.reset();
    }
    // Copied before the wait: txn and chosen point into the answer, which a read ending meanwhile
    // may replace.
    const QString chosenNumber = chosen->invoiceNumber.isEmpty() ? invoiceId : chosen->invoiceNumber;
    m_applyingId = transactionId;
    emit stateChanged();
    QPointer<MatchReconcileController> guard(this);
    // The session the match is sent in: when it ends on the way (a sign-out, another
    // company), the next session hears nothing of the match, and the page neither reads
    // the old account's proposals again nor pulls for it into the file open since.
    const SessionTicket sameSession;
    try {
        const ApplyMatchResult r = co_await bankImportApiProvider().applyMatch(transactionId, invoiceId);
        if (guard && sameSession()) {
            const QString payment = r.paymentNumber.value_or(QString::fromUtf16(Fmt::emptyMark));
            // Told as information rather than success, because the invoice paid is not the one the
            // user chose.
            if (earlierInvoice)
                showInfo(t(u"bank_import.earlier_match_sent"_s, {{u"payment"_s, payment}, {u"amount"_s, Fmt::money(r.allocated)},
                    {u"invoice"_s, *earlierInvoice}, {u"chosen"_s, chosenNumber}}));
            else
                showSuccess(t(u"bank_import.applied"_s, {{u"payment"_s, payment}, {u"amount"_s, Fmt::money(r.allocated)}}));
            // If a read is already under way this marks it stale, so the list is read once more
            // after the match.
            refresh();
        }
        // The payment comes home through the change log; the ring stays until it has.
        try {
            // Through the sync controller: a run of its own would race the one under way,
            // and a company switch could not hold it off its emptied database.
            if (sameSession())
                co_await syncControllerProvider().syncNow(false, true);
        } catch (...) {
        }
    } catch (...) {
        // A failed sync does not get here, as it has a try block of its own; the match itself
        // succeeded and must not be reported as failed.
        if (guard && sameSession()) {
            const bool inDoubt = MoneyWrites::inDoubt(BankImportApi::applyMatchKey(transactionId));
            showError(BankImportApi::describeError(std::current_exception())
                + (inDoubt ? u"\n"_s + t(u"bank_import.apply_in_doubt"_s) : QString()));
            // A refusal may follow an earlier attempt that the server did: the list shows
            // what it holds now.
            if (!inDoubt)
                refresh();
        }
    }
    // Past this point only the object's existence matters, not the session: if m_applyingId stayed
    // set, the page would refuse each later apply.
    if (!guard)
        co_return;
    m_applyingId.reset();
    emit stateChanged();
}

} // namespace brovan
