/*
 * Turns the server's record of the signed-in user into the texts and lists of their own HR page,
 * and sends that user's leave requests. Each getter of the page goes back to the one held value
 * through myHrOf and words its answer afresh, so nothing derived is stored and a single changed
 * signal covers all properties. The leave form keeps only the employee id itself; its type and
 * days come from the shared base form. Its id has to be set before a submit, which otherwise ends
 * without sending.
 */
#include "features/hr/providers/my_hr_controllers.h"

#include "core/utils/assign.h"
#include "features/hr/providers/attendance_roster_controller.h"
#include "features/hr/providers/hr_attendance_shared.h"
#include "core/l10n/localization.h"
#include "core/ui/remote_value.h"
#include "features/hr/data/hr_employee_api.h"
#include "features/hr/data/hr_errors.h"
#include "features/hr/providers/hr_online_providers.h"
#include "core/utils/business_day.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace hr_attendance_controllers;

// --- My HR page -----------------------------------------------------------------------

MyHrController::MyHrController(QObject* parent) : QObject(parent)
{
    m_value.hold(HrOnlineProviders::myHrProvider(), [] { return HrOnlineProviders::myKey(); });
    connect(&m_value, &HeldServerValue::changed, this, &MyHrController::changed);
    // The attendance chips, leave balances and payslips (month and status) are worded on
    // each read: a switch of language while the page is open has them read again.
    connect(&Localization::instance(), &Localization::languageChanged, this, &MyHrController::changed);
}

MyHrController::~MyHrController() = default;

namespace hr_attendance_controllers {

// Gives null for no value, a failed read or a variant of another type, so getters need one test. A
// failed read hides even a value still held from before. The pointer reaches into the held
// variant: use it within the same call and don't store it.
const MyHrDto* myHrOf(const RemoteValue* v)
{
    if (!v || !v->hasValue() || v->state() == RemoteValue::State::Failed)
        return nullptr;
    const QVariant& held = v->value();
    return held.metaType() == QMetaType::fromType<MyHrDto>() ? static_cast<const MyHrDto*>(held.constData()) : nullptr;
}

} // namespace hr_attendance_controllers

// A value still held while it is read again doesn't count as loading, so the page keeps its
// content during a refresh. With nothing watched, both this and failed are false.
bool MyHrController::loading() const { return m_value && !myHrOf(m_value) && m_value->state() != RemoteValue::State::Failed; }
bool MyHrController::failed() const { return m_value && m_value->state() == RemoteValue::State::Failed; }
QString MyHrController::employeeId() const { return myHrOf(m_value) ? myHrOf(m_value)->id : QString(); }
QString MyHrController::name() const { return myHrOf(m_value) ? myHrOf(m_value)->name : QString(); }
QString MyHrController::designation() const { return myHrOf(m_value) ? myHrOf(m_value)->designation : QString(); }

QVariantList MyHrController::attendance() const
{
    QVariantList out;
    // The "total" entry is a sum rather than a status, so it gets no chip.
    if (const MyHrDto* me = myHrOf(m_value))
        for (const auto& [status, count] : me->attendance)
            if (status != u"total")
                out << QVariantMap{{u"label"_s, attendanceStatusLabel(status)}, {u"count"_s, count}};
    return out;
}

// Gives 12 as "12" and 7.5 as "7.5"; 2.25 becomes 22.5, rounds to 23 and reads "2.3". A fraction
// that rounds up to a whole keeps its decimal: 2.96 reads "3.0". Infinity and NaN read "0".
QString MyHrController::days(double value)
{
    if (!std::isfinite(value))
        value = 0;
    // Past 2^53 every double is whole, and past the integers a cast to one is undefined:
    // such a figure is written out as it stands.
    if (value == std::floor(value))
        return std::abs(value) < 1e15 ? QString::number(qint64(value)) : QString::number(value, 'f', 0);
    return QString::number(std::round(value * 10) / 10, 'f', 1);
}

QVariantList MyHrController::balances() const
{
    QVariantList out;
    // The figure is remaining over entitled, such as "7.5 / 14". A balance of zero or below sets
    // "left" to false.
    if (const MyHrDto* me = myHrOf(m_value))
        for (const LeaveBalanceDto& b : me->leaveBalance)
            out << QVariantMap{{u"title"_s, leaveTypeLabel(b.leaveType)}, {u"accrued"_s, b.accrued},
                {u"figure"_s, days(b.remaining) + u" / "_s + days(b.entitled)}, {u"left"_s, b.remaining > 0}};
    return out;
}

QString MyHrController::payslipTitle(qint64 month, qint64 year)
{
    static const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The clamp also guards the array below: month 0 reads as "Jan" and 13 as "Dec", instead of an
    // index outside the twelve names.
    const qint64 m = std::clamp<qint64>(month, 1, 12);
    // Bengali first: a Bengali page names the month in Bengali, the English one keeps the
    // short English names.
    const QString name = Localization::instance().isBengali() ? trText(u"onboarding.month_%1"_s.arg(m))
                                                              : QString::fromLatin1(names[m - 1]);
    return name + u' ' + QString::number(year);
}

QString MyHrController::payslipStatusLabel(const QString& status)
{
    static const QStringList known{u"draft"_s, u"processed"_s, u"approved"_s, u"paid"_s, u"reversed"_s};
    // A status outside the list is shown as the server sent it, since a text key is built just for
    // the known ones.
    return known.contains(status) ? trText(u"ui_hr.labels.period_"_s + status) : status;
}

QVariantList MyHrController::payslips() const
{
    QVariantList out;
    if (const MyHrDto* me = myHrOf(m_value))
        for (const MyPayslipDto& p : me->payslips)
            out << QVariantMap{{u"title"_s, payslipTitle(p.month, p.year)}, {u"status"_s, payslipStatusLabel(p.status)},
                {u"net"_s, p.net}};
    return out;
}

void MyHrController::refresh()
{
    if (m_value)
        m_value->invalidate();
}

// --- Apply for leave ------------------------------------------------------------------

ApplyLeaveController::ApplyLeaveController(QObject* parent)
    : LeaveDaysForm(u"annual"_s, BusinessDay::today(), parent)
{
}

ApplyLeaveController::~ApplyLeaveController() = default;

void ApplyLeaveController::setEmployeeId(const QString& id)
{
    // Signals a real change only, so setting the same id again doesn't have the page read
    // everything anew.
    if (assignIfChanged(m_employeeId, id))
        emit changed();
}

QString ApplyLeaveController::startLabel() const { return AttendanceRosterController::dayMonthYear(m_start); }
QString ApplyLeaveController::endLabel() const { return AttendanceRosterController::dayMonthYear(m_end); }

void ApplyLeaveController::submit(const QString& reason) { submitAsync(reason); }

// The reason is taken by value because the coroutine can outlive the caller's string.
QCoro::Task<bool> ApplyLeaveController::submitAsync(QString reason)
{
    if (busy() || m_employeeId.isEmpty())
        co_return false;
    const QString trimmed = reason.trimmed();
    // The form's fields are copied into the write, so a change of type or days while it is under
    // way doesn't alter the request. A reason of blanks alone is sent as no reason.
    co_return co_await runWrite(
        [employee = m_employeeId, type = m_type, start = m_start, end = m_end, trimmed]() -> QCoro::Task<> {
            co_await HrEmployeeActions{}.applyLeave(
                employee, type, start, end, trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
        },
        {.success = t(u"auto.leave_request_submitted"_s),
            .wordFailure = [](std::exception_ptr e) { return u"Error: "_s + hrErrorMessage(e); }, .saved = QVariant()});
}

} // namespace brovan
