/*
 * Keeps the cheque register, the loan list and the two forms that add to them. Each list
 * controller follows a live query, turns its records into view maps through a row function, and
 * works out its totals from the same query value. Deletions and cheque state changes come in
 * through a plain method that takes the picked id, then go to a coroutine that checks the access
 * key before writing through a repository. The forms check their trimmed fields in order, stop at
 * the first bad one with a message, and hand copies of the input to the write.
 */
#include "features/banking/providers/cheque_loan_controllers.h"

#include "core/access/access_control_provider.h"
#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/banking/data/cheque_repository.h"
#include "features/banking/data/loan_repository.h"
#include "features/banking/providers/banking_provider.h"
#include "core/ui/row_write.h"
#include "core/utils/assign.h"
#include "core/utils/business_day.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace cheque_loan_controllers {
// One key covers adding a cheque, changing its state and deleting it. canManage reads the same
// constant, so what the view offers and what the writes accept stay in step.
const QString kChequeWrite = u"banking.transaction.create"_s;
// No key of its own for loans: deleting one takes the loan book's key, checked again
// here so that a profile that lost it while the list was open deletes nothing.
const QString kLoanDelete = u"loans.loan.view"_s;

// The four states this system sets read in the interface's language; a state only the
// server uses shows as it is stored, in capitals.
QString statusText(const QString& status)
{
    // The list decides whether a text key is built at all: "pending" becomes
    // "cheques.status_pending", while "returned" is shown as "RETURNED". A new state needs an
    // entry here as well as its text.
    static const QStringList known{u"pending"_s, u"cleared"_s, u"bounced"_s, u"cancelled"_s};
    return known.contains(status) ? Localization::instance().t(u"cheques.status_"_s + status) : status.toUpper();
}

// The list rows and chequeById both use this map, so a key renamed here changes in both. The
// stored status travels beside its translated text, so that code can compare the one and show the
// other.
QVariantMap chequeRow(const Cheque& c)
{
    return {{u"id"_s, c.id}, {u"number"_s, c.chequeNumber}, {u"bank"_s, c.bankName},
        {u"maturity"_s, Fmt::localiseDigits(BusinessDay::dayOf(c.maturityDate).toString(u"dd-MM-yyyy"_s))},
        {u"received"_s, c.type == u"received"_s}, {u"amount"_s, c.amount}, {u"status"_s, c.status},
        {u"statusText"_s, statusText(c.status)}, {u"pending"_s, c.status == u"pending"_s}};
}

QVariantMap loanRow(const Loan& l)
{
    // The rate is rounded to one decimal for display only: 12.34 shows as 12.3%. The two amounts
    // stay plain numbers.
    return {{u"id"_s, l.id}, {u"lender"_s, l.lenderName}, {u"typeLabel"_s, LoanListController::typeLabel(l.loanType)},
        {u"rateText"_s, Fmt::localiseDigits(Fmt::fixed(l.interestRate, 1)) + u'%'},
        {u"tenure"_s, Fmt::localiseDigits(QString::number(l.tenureMonths))}, {u"outstanding"_s, l.outstandingPrincipal},
        {u"principal"_s, l.principalAmount}, {u"active"_s, l.status == u"active"_s}};
}
} // namespace cheque_loan_controllers

// --- cheques ---

ChequeListController::ChequeListController(QObject* parent) : LiveListController(parent)
{
    // m_live has to be set here: the totals and chequeById dereference it without a null check.
    m_live = chequesStreamProvider(this);
    follow(m_live, cheque_loan_controllers::chequeRow);
}

double ChequeListController::receivable() const
{
    // Summed again from the query's current value at each read, so there is no stored total that
    // could lag behind the rows.
    return ChequeRepository::summarise(m_live->value()).receivable;
}

double ChequeListController::payable() const
{
    return ChequeRepository::summarise(m_live->value()).payable;
}

bool ChequeListController::canManage() const
{
    return AccessControlProvider::instance().can(cheque_loan_controllers::kChequeWrite);
}

QVariantMap ChequeListController::chequeById(qint64 id) const
{
    // Searches the rows already loaded, not the database. A cheque that has left the list gives an
    // empty map, which the caller has to expect.
    for (const Cheque& c : m_live->value())
        if (c.id == id)
            return cheque_loan_controllers::chequeRow(c);
    return {};
}

void ChequeListController::setStatus(qint64 id, const QString& status)
{
    // Taken after a switch or a reset: the id now names another company's cheque, or none.
    if (m_pick.take(id))
        setStatusAsync(id, status);
}

// The status is taken by value because the coroutine outlives the call: a reference could dangle
// after the first wait.
QCoro::Task<bool> ChequeListController::setStatusAsync(qint64 id, QString status)
{
    if (refuseWithout(cheque_loan_controllers::kChequeWrite))
        co_return false;
    // A failure that comes after a sign-out or a switch is of the company left's cheque:
    // nobody in the next session is told of it.
    const ScopeTicket ticket{this};
    // Two outcomes end up here, an exception and a plain false from updateStatus, which is worded
    // as a state that can no longer change. Collecting them lets one ticket check below cover
    // both.
    std::optional<QString> failure;
    bool moved = false;
    try {
        moved = co_await ChequeRepository::forCurrentDatabase().updateStatus(id, status);
        if (!moved)
            failure = t(u"cheques.status_final"_s);
    } catch (...) {
        failure = errorTextOf(std::current_exception());
    }
    if (ticket && failure)
        showError(t(u"cheques.status_failed"_s, {{u"error"_s, *failure}}));
    // Returns a local, so the result is right even when the ticket has lapsed and nothing was
    // shown.
    co_return moved;
}

void ChequeListController::remove(qint64 id)
{
    if (m_pick.take(id))
        removeAsync(id);
}

QCoro::Task<bool> ChequeListController::removeAsync(qint64 id)
{
    if (refuseWithout(cheque_loan_controllers::kChequeWrite))
        co_return false;
    // The inner coroutine drops whatever deleteCheque yields; success or failure is told by
    // whether it throws.
    co_return co_await writeFromRow(this, u"cheques.delete_failed"_s,
        [id]() -> QCoro::Task<> { co_await ChequeRepository::forCurrentDatabase().deleteCheque(id); });
}

ChequeFormController::ChequeFormController(QObject* parent) : AmountFormController(parent)
{
    m_issueDate = QDateTime::currentDateTime();
    // 2592000 seconds are 30 × 86400, that is 30 days from the same instant as the issue date.
    // Counted in seconds, the local time of day moves by an hour when the clocks change in
    // between.
    m_maturityDate = m_issueDate.addSecs(2592000);
    // The party is a local id, which names another party (or none) in another company's
    // file, or in this one emptied and pulled again: the choice goes, so no cheque is
    // written to whoever carries that id there.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        // 0 already means no party, so there is nothing to drop and no signal to send. The other
        // fields of the form are kept.
        if (m_contactId == 0)
            return;
        m_contactId = 0;
        emit contactChanged();
    });
}

void ChequeFormController::setIssueDate(const QDateTime& day)
{
    // Signals only on a change, so a calendar writing back the stored value starts no further
    // round of updates.
    if (assignIfChanged(m_issueDate, day))
        emit inputChanged();
}

void ChequeFormController::setMaturityDate(const QDateTime& day)
{
    if (assignIfChanged(m_maturityDate, day))
        emit inputChanged();
}

QString ChequeFormController::dayText(const QDateTime& value) const
{
    return value.isValid() ? Fmt::date(value) : QString();
}

void ChequeFormController::save()
{
    saveAsync();
}

QCoro::Task<bool> ChequeFormController::saveAsync()
{
    // Refuses a second save while one runs, before any message could be shown for it.
    if (busy())
        co_return false;
    // Trimmed before the test, so a number or bank made only of spaces counts as empty.
    const QString number = m_number.trimmed();
    const QString bank = m_bankName.trimmed();
    if (number.isEmpty() || bank.isEmpty()) {
        showError(t(u"auto.enter_cheque_number_and_bank"_s));
        co_return false;
    }
    // The closure holds copies, so typing during the save does not alter what is written. A
    // contact id of 7 is passed as 7, while 0 becomes no value at all rather than a reference to a
    // party 0.
    co_return co_await saveWithAmount(cheque_loan_controllers::kChequeWrite, u"auto.cheque_saved"_s,
        [number, type = m_type, bank, branch = m_branch.trimmed(), issued = m_issueDate, matures = m_maturityDate,
            contact = m_contactId > 0 ? std::optional<qint64>(m_contactId) : std::nullopt,
            notes = m_notes.trimmed()](double amount) {
            // The repository is asked for when the closure runs, not when the form opened, so it
            // belongs to the database current at that moment.
            return ChequeRepository::forCurrentDatabase().createCheque(
                number, type, bank, branch, amount, issued, matures, contact, notes);
        });
}

// --- loans ---

LoanListController::LoanListController(QObject* parent) : LiveListController(parent)
{
    m_live = loansStreamProvider(this);
    follow(m_live, cheque_loan_controllers::loanRow);
}

double LoanListController::outstanding() const
{
    return LoanRepository::summarise(m_live->value()).outstanding;
}

int LoanListController::activeCount() const
{
    return LoanRepository::summarise(m_live->value()).active;
}

bool LoanListController::canManage() const
{
    return AccessControlProvider::instance().can(cheque_loan_controllers::kLoanDelete);
}

QVariantList LoanListController::allLoanTypes()
{
    QVariantList out;
    // The order here is the order the picker shows. A code added here must also join the list in
    // typeLabel, or it appears as its bare code.
    for (const char16_t* code : {u"bank", u"sme", u"personal", u"director", u"other"}) {
        const QString c = QString::fromUtf16(code);
        out.append(QVariantMap{{u"value"_s, c}, {u"label"_s, typeLabel(c)}});
    }
    return out;
}

QString LoanListController::typeLabel(const QString& code)
{
    static const QStringList known{u"bank"_s, u"sme"_s, u"personal"_s, u"director"_s, u"other"_s};
    // "sme" looks up "auto.loan_type_sme"; a code outside the list is returned unchanged, without
    // the capitals that unknown cheque states get.
    return known.contains(code) ? t(u"auto.loan_type_"_s + code) : code;
}

void LoanListController::remove(qint64 id)
{
    if (takeDeletePick(id))
        removeAsync(id);
}

QCoro::Task<bool> LoanListController::removeAsync(qint64 id)
{
    // busy() comes first, so a deletion asked for during a running write ends here without
    // reaching the access check.
    if (busy() || refuseWithout(cheque_loan_controllers::kLoanDelete))
        co_return false;
    co_return co_await runWrite(
        [id] { return LoanRepository::forCurrentDatabase().deleteLoan(id); }, {.failureKey = u"loans.delete_failed"_s});
}

LoanFormController::LoanFormController(QObject* parent) : FormController(parent), m_start(QDateTime::currentDateTime())
{
}

void LoanFormController::setStartDate(const QDateTime& day)
{
    if (assignIfChanged(m_start, day))
        emit inputChanged();
}

QVariantList LoanFormController::loanTypes() const
{
    return LoanListController::allLoanTypes();
}

void LoanFormController::save()
{
    saveAsync();
}

QCoro::Task<bool> LoanFormController::saveAsync()
{
    if (busy())
        co_return false;
    const QString lender = m_lender.trimmed();
    if (lender.isEmpty()) {
        showError(t(u"auto.enter_lender_name"_s));
        co_return false;
    }
    const TypedNumber principal = checkTypedNumber(m_principal.trimmed(), NumberRule::Positive);
    if (!principal.ok()) {
        showError(t(u"auto.enter_valid_principal_amount"_s));
        co_return false;
    }
    const TypedNumber tenure = checkTypedNumber(m_tenure.trimmed(), NumberRule::Positive);
    // ok() is tested first because the value is dereferenced right after. 12.5 fails as its floor
    // is 12, 1200 passes and 1201 does not; the limits also make the later conversion to int
    // exact.
    if (!tenure.ok() || *tenure.value != std::floor(*tenure.value) || *tenure.value > 1200) {
        showError(t(u"auto.enter_tenure_months"_s));
        co_return false;
    }
    // An empty rate is none (0); a text that is no number is refused with its reason.
    const std::optional<double> rate =
        typedOrShown(m_rate.trimmed(), NumberRule::Signed, t(u"auto.interest_rate_percent"_s), 0.0);
    // This tests for presence, not for zero: an empty field yields 0.0 and goes on. Without a
    // value the message has already been shown, so none is added here.
    if (!rate)
        co_return false;
    // An empty loan type is saved as "bank", the field's own starting value. The parsed numbers
    // are unwrapped only here, after their checks have passed.
    co_return co_await runWrite(
        [lender, type = m_loanType.isEmpty() ? u"bank"_s : m_loanType, notes = m_notes.trimmed(), start = m_start,
            months = int(*tenure.value), rate = *rate, principal = *principal.value] {
            return LoanRepository::forCurrentDatabase().createLoan(lender, type, notes, start, months, rate, principal);
        },
        {.success = t(u"auto.loan_saved"_s), .syncNow = true,
            // This form's failure names its argument "reason", not "error".
            .wordFailure =
                [](std::exception_ptr e) {
                    return t(u"auto.save_failed_reason"_s, {{u"reason"_s, errorTextOf(e)}});
                },
            .saved = QVariant(true)});
}

} // namespace brovan
