/*
 * Feeds a page that lists salary advances by status and lets the user issue or cancel one. Rows
 * come from a live local query, and refreshAsync asks the server for the same status separately,
 * so the list can show before the server answers. Changes in the query, the employees, the access
 * rights or the language all end in the changed signal, after which the page reads the values
 * afresh. Issue and cancel check their input and the right to run payroll, then go through
 * runWrite.
 */
#include "features/hr/providers/advance_list_controller.h"

#include "features/hr/providers/employee_view.h"
#include "features/hr/providers/hr_pay_text.h"
#include "core/access/access_control_provider.h"
#include "core/database/generated/hr.g.h"
#include "core/database/live_query.h"
#include "core/l10n/localization.h"
#include "core/l10n/page_name.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/hr/data/hr_errors.h"
#include "features/hr/data/hr_money.h"
#include "features/hr/providers/hr_pay_provider.h"
#include "features/hr/providers/hr_provider.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace hr_pay_controllers;

AdvanceListController::AdvanceListController(QObject* parent) : FormController(parent)
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &AdvanceListController::changed);
    // Each advance names its employee in the page's language, from the local employee
    // rows: the stored name is one of the two, whichever was written.
    m_employees = HrProviders::employeesStreamProvider(std::nullopt);
    connect(m_employees, &LiveQueryBase::changed, this, &AdvanceListController::changed);
    connect(&Localization::instance(), &Localization::languageChanged, this, &AdvanceListController::changed);
    // Sets m_query, which rows, ready and listError use without a null check, so it must run
    // before any of them is called.
    watch();
    refreshAsync(m_status);
}

AdvanceListController::~AdvanceListController() = default;

// The old query is disconnected first, otherwise changes under the previous status would go on
// signalling this controller. On the first call there is no old query.
void AdvanceListController::watch()
{
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    auto* q = HrPayProviders::advancesStreamProvider(m_status);
    m_query = q;
    connect(q, &LiveQueryBase::changed, this, &AdvanceListController::changed);
    connect(q, &LiveQueryBase::errorChanged, this, &AdvanceListController::changed);
}

void AdvanceListController::setStatus(const QString& s)
{
    // The chip already shown refreshes its status again.
    if (s != m_status) {
        // Stored before watch(), which picks its query by m_status.
        m_status = s;
        watch();
        emit changed();
    }
    refreshAsync(s);
}

QVariantList AdvanceListController::rows() const
{
    // Keyed by the local employee id. Until the employee query is ready the table stays empty, and
    // the rows fall back to the names stored with the advances.
    QHash<qint64, QString> names;
    if (m_employees->isReady())
        for (const Employee& e : static_cast<LiveQuery<std::vector<Employee>>*>(m_employees)->value())
            names.insert(e.id, pageName(e.fullName, e.fullNameBn));
    QVariantList out;
    for (const EmployeeAdvance& a : static_cast<LiveQuery<std::vector<EmployeeAdvance>>*>(m_query)->value()) {
        const double outstanding = HrMoney::advanceOutstanding(a.amount, a.recoveredAmount);
        const QString remote = a.remoteId.value_or(QString());
        // The local employee's name comes first, then the one stored with the advance, then the
        // general word for an employee. "storedName" leaves out that last step, so it stays empty
        // when no name is known.
        const QString known = names.value(a.employeeId);
        const QString name = known.isEmpty() ? a.employeeName : known;
        out << QVariantMap{{u"remoteId"_s, remote},
            {u"employeeName"_s, name.isEmpty() ? tr_(u"ui_hr.common.employee"_s) : name},
            {u"storedName"_s, name}, {u"date"_s, Fmt::date(a.advanceDate)}, {u"amount"_s, a.amount},
            {u"recovered"_s, a.recoveredAmount}, {u"instalment"_s, a.instalmentAmount}, {u"status"_s, a.status},
            {u"statusLabel"_s, HrMoney::advanceStatusLabel(a.status)},
            {u"method"_s, HrMoney::paymentMethodLabel(a.paymentMethod)}, {u"notes"_s, a.notes.value_or(QString())},
            {u"outstanding"_s, outstanding},
            {u"canCancel"_s, !remote.isEmpty() && HrMoney::canCancelAdvance(a.status, a.recoveredAmount)}};
    }
    return out;
}

bool AdvanceListController::ready() const
{
    return m_query->isReady();
}
QString AdvanceListController::listError() const
{
    return m_query->error();
}

double AdvanceListController::outstanding() const
{
    // Asked for the current status, so the total follows the same filter as the rows.
    return HrPayProviders::advanceOutstandingProvider(m_status);
}

QVariantMap AdvanceListController::selected() const
{
    if (m_selected.isEmpty())
        return {};
    // The advance is looked up again at each read, so its figures are current. If it leaves the
    // list, for example when the status filter changes, the result is empty although m_selected
    // still holds its id.
    for (const QVariant& r : rows())
        if (r.toMap().value(u"remoteId"_s).toString() == m_selected)
            return r.toMap();
    return {};
}

bool AdvanceListController::canRun() const
{
    return payCan(kRun);
}

void AdvanceListController::select(const QString& remoteId)
{
    // An advance without a server id never opens.
    if (remoteId.isEmpty())
        return;
    m_selected = remoteId;
    emit changed();
}

void AdvanceListController::refresh()
{
    refreshAsync(m_status);
}

// Catching everything here lets the constructor, setStatus and refresh start it without awaiting
// it. A failed refresh does not appear in listError either, which reports the local query.
QCoro::Task<> AdvanceListController::refreshAsync(QString status)
{
    try {
        co_await HrPayProviders::advanceActionsProvider().refresh(status);
    } catch (...) {
        // Not shown: the mirrored rows stay.
    }
}

namespace hr_pay_controllers {
QString employeeRemoteId(const QVariantMap& employee)
{
    return employee.value(u"remoteId"_s).toString();
}
} // namespace hr_pay_controllers

bool AdvanceListController::canSave(const QVariantMap& employee, const QString& amountText) const
{
    // The amount must be at least 1: 1 passes and 0.5 does not. An employee without a server id
    // cannot be chosen for an advance.
    return !busy() && !employeeRemoteId(employee).isEmpty() && HrPayText::typedAmount(amountText) >= 1;
}

void AdvanceListController::cancel(const QString& remoteId)
{
    cancelAsync(remoteId);
}

QCoro::Task<bool> AdvanceListController::cancelAsync(QString remoteId)
{
    if (busy() || remoteId.isEmpty() || refuseWithout(kRun))
        co_return false;
    // Lives in this coroutine's frame, and both lambdas below hold a reference to it. That holds
    // because runWrite is awaited here, so the frame outlasts them.
    HrMoneyWrite written;
    co_return co_await runWrite(
        [remoteId, &written]() -> QCoro::Task<> {
            written = co_await HrPayProviders::advanceActionsProvider().cancel(remoteId);
        },
        {.success = t(u"ui_hr.advance_list.cancelled"_s), .wordFailure = hrErrorMessage,
            .done = [this, &written] { showFollowUp(written.followUpError); }});
}

void AdvanceListController::issue(const QVariantMap& employee, const QString& amountText, const QDateTime& date,
    const QString& instalmentText, const QString& method, const QString& notes)
{
    issueAsync(employee, amountText, date, instalmentText, method, notes);
}

QCoro::Task<bool> AdvanceListController::issueAsync(QVariantMap employee, QString amountText, QDateTime date,
    QString instalmentText, QString method, QString notes)
{
    // The page's own check is repeated, since the input or the busy state may have changed since
    // the button was drawn. When canSave fails, it ends without a message.
    if (!canSave(employee, amountText) || refuseWithout(kRun))
        co_return false;
    // A dialog may keep its chosen employee across a change of company, so this is checked before
    // that employee's server id is used.
    if (!chosenInThisCompany(employee)) {
        showError(t(u"ui_hr.picker.chosen_in_another_company"_s));
        co_return false;
    }
    const QString remoteId = employeeRemoteId(employee);
    const TypedNumber n = checkTypedNumber(amountText.trimmed(), NumberRule::Positive);
    // An empty instalment is none; one that is no number is refused, never sent as 0.
    const TypedNumber inst = checkTypedNumber(instalmentText.trimmed(), NumberRule::NonNegative, 0.0);
    // The amount is tested first, so when both texts are wrong the user sees the amount's error.
    // The values may be dereferenced below only because both passed here.
    for (const TypedNumber* x : {&n, &inst})
        if (!x->ok()) {
            showError(x->error());
            co_return false;
        }
    const double amount = *n.value;
    const double instalment = *inst.value;
    HrMoneyWrite written;
    // No success text is given here, unlike in cancelAsync: the done step shows it itself, after
    // dialogDone has been emitted, and the follow-up error comes last. An empty method is sent as
    // "cash".
    co_return co_await runWrite(
        [remoteId, amount, date, instalment, method, notes, &written]() -> QCoro::Task<> {
            written = co_await HrPayProviders::advanceActionsProvider().issue(
                remoteId, amount, date, instalment, method.isEmpty() ? u"cash"_s : method, notes.trimmed());
        },
        {.wordFailure = hrErrorMessage, .done = [this, &written] {
             emit dialogDone(u"issue"_s);
             showSuccess(t(u"ui_hr.create_advance.issued"_s));
             showFollowUp(written.followUpError);
         }});
}

} // namespace brovan
