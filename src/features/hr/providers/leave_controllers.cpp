/*
 * Feeds the leave screen and the form that books a leave. Rows of a live list become worded maps
 * in requests(), which rebuild() hands to the row model; approve and reject both end in
 * decideAsync(), where the permission is checked before the HR service is called. The form keeps
 * an employee's local id beside the type and days of its base class, and submitAsync() copies them
 * all into one write. Its day labels use the screen's dayMonth().
 */
#include "features/hr/providers/leave_controllers.h"

#include "core/utils/assign.h"
#include "features/hr/providers/hr_attendance_shared.h"
#include "core/access/access_control_provider.h"
#include "core/database/db_epoch.h"
#include "core/l10n/localization.h"
#include "core/l10n/page_name.h"
#include "features/hr/data/hr_errors.h"
#include "features/hr/providers/hr_provider.h"
#include "core/ui/row_write.h"
#include "core/utils/business_day.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace hr_attendance_controllers;

// --- Leave screen ---------------------------------------------------------------------

QVariant HrEntryRowsModel::data(const QModelIndex& index, int role) const
{
    // The row is compared with the present size, so an index kept from a longer list gets an empty
    // value instead of reading past the end. So does a role other than "entry".
    if (!index.isValid() || index.row() >= int(m_rows.size()) || role != Qt::UserRole + 1)
        return {};
    return m_rows.at(index.row());
}

LeaveScreenController::LeaveScreenController(QObject* parent) : HrListScreen(parent)
{
    showList(HrProviders::leaveRequestsStreamProvider(std::nullopt));
    // Fills the model straight away with whatever the list holds at this point, which may be
    // nothing.
    rebuild();
}

LeaveScreenController::~LeaveScreenController() = default;

QString LeaveScreenController::statusLabel(const QString& status)
{
    // The status becomes part of a translation key, so only the three listed here are looked up;
    // another one is shown as it is stored.
    if (status == u"pending" || status == u"approved" || status == u"rejected")
        return trText(u"ui_hr.leave.status_"_s + status);
    return status;
}

QString LeaveScreenController::typeLabel(const QString& type)
{
    static const QStringList known{u"annual"_s, u"sick"_s, u"casual"_s, u"maternity"_s, u"unpaid"_s};
    // As with the status, a type outside the list is shown raw rather than as a key without words.
    return known.contains(type) ? trText(u"ui_hr.leave.type_"_s + type) : type;
}

QString LeaveScreenController::dayMonth(const QDateTime& t)
{
    // The day is taken through BusinessDay, not from the date part of t, so the shop's day is the
    // one written: 5 March gives "5/3".
    const QDate d = BusinessDay::dayOf(t);
    return u"%1/%2"_s.arg(d.day()).arg(d.month());
}

QVariantList LeaveScreenController::requests() const
{
    QVariantList out;
    const auto* list = liveRows<LeaveRequest>(m_list);
    // No rows to read yet gives an empty list, the same as a list with no requests.
    if (!list)
        return out;
    for (const LeaveRequest& l : *list) {
        const QString reason = l.reason.value_or(QString());
        // Rounded before the wording is chosen, so the number shown and the singular form agree:
        // 1.4 days reads as 1 and takes the "one" text, 1.5 reads as 2.
        const qint64 days = std::llround(l.totalDays);
        out << QVariantMap{{u"id"_s, l.id}, {u"title"_s, typeLabel(l.leaveType)}, {u"status"_s, l.status},
            {u"statusLabel"_s, statusLabel(l.status)},
            {u"dates"_s, trText(days == 1 ? u"ui_hr.leave.date_range_one"_s : u"ui_hr.leave.date_range"_s,
                             {{u"from"_s, dayMonth(l.startDate)}, {u"to"_s, dayMonth(l.endDate)},
                                 {u"days"_s, QString::number(days)}})},
            {u"reason"_s, reason}, {u"pending"_s, l.status == u"pending"}};
    }
    return out;
}

bool LeaveScreenController::canDecide() const { return rosterCan(u"hr.leave.approve"_s); }

void LeaveScreenController::approve(qint64 id) { decideAsync(id, true, QString()); }
void LeaveScreenController::reject(qint64 id, const QString& reason)
{
    // Confirmed after a switch or a reset: the id now names another company's leave, or none.
    if (m_rejectPick.take(id))
        decideAsync(id, false, reason.trimmed());
}

QCoro::Task<bool> LeaveScreenController::decideAsync(qint64 id, bool approved, QString reason)
{
    // Checked on each decision, whatever canDecide() last told the page.
    if (refuseWithout(u"hr.leave.approve"_s))
        co_return false;
    // The id, the choice and the reason are copied into the write, so nothing in it refers to the
    // caller's arguments. The reason goes only with a rejection.
    co_return co_await writeFromRow(this, {}, [id, approved, reason]() -> QCoro::Task<> {
        if (approved)
            co_await HrProviders::hrServiceProvider().approveLeave(id);
        else
            co_await HrProviders::hrServiceProvider().rejectLeave(id, reason);
    }, hrErrorMessage);
}

// --- Leave form -----------------------------------------------------------------------

LeaveFormController::LeaveFormController(QObject* parent)
    : LeaveDaysForm(u"casual"_s, BusinessDay::today(), parent)
{
    m_employees = HrProviders::employeesStreamProvider(u"active"_s);
    connect(m_employees, &LiveQueryBase::changed, this, &LeaveFormController::employeesChanged);
    connect(m_employees, &LiveQueryBase::errorChanged, this, &LeaveFormController::employeesChanged);
    // canSubmit depends on busy() but notifies through changed, so the start and end of a write
    // must be passed on for the button to follow.
    connect(this, &FormController::busyChanged, this, &LeaveFormController::changed);
    // The employee is held by local id: in the file that takes the open one's place (a
    // switch, a reset) the same id is another company's employee, or none, and the leave
    // would be booked on them. The form lets the choice go and asks for one again.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] { setEmployeeId(0); });
    // The employees are named and the two days written in the page's language.
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        // Two signals, since the employee list has its own notifier and the day labels follow
        // changed.
        emit employeesChanged();
        emit changed();
    });
}

LeaveFormController::~LeaveFormController() = default;

QVariantList LeaveFormController::employees() const
{
    QVariantList out;
    if (const auto* list = liveRows<Employee>(m_employees))
        for (const Employee& e : *list)
            out << QVariantMap{{u"id"_s, e.id}, {u"name"_s, pageName(e.fullName, e.fullNameBn)}};
    return out;
}

// m_employees is a QPointer and turns null if the query is destroyed, hence the test before asking
// it.
bool LeaveFormController::employeesReady() const { return m_employees && m_employees->isReady(); }

void LeaveFormController::setEmployeeId(qint64 id)
{
    // Setting the same id again stays silent. Zero stands for no choice, and canSubmit() is false
    // with it.
    if (assignIfChanged(m_employee, id))
        emit changed();
}

QString LeaveFormController::startLabel() const
{
    return t(u"ui_hr.leave.start"_s, {{u"date"_s, LeaveScreenController::dayMonth(m_start.startOfDay())}});
}

QString LeaveFormController::endLabel() const
{
    return t(u"ui_hr.leave.end"_s, {{u"date"_s, LeaveScreenController::dayMonth(m_end.startOfDay())}});
}

int LeaveFormController::dayCount() const
{
    // Counted from the same two midnights that submitAsync() sends, so the count shown matches the
    // days of the request.
    return int(HrService::totalDays(m_start.startOfDay(), m_end.startOfDay()));
}

void LeaveFormController::submit(const QString& reason) { submitAsync(reason); }

QCoro::Task<bool> LeaveFormController::submitAsync(QString reason)
{
    // The same condition as canSubmit(), tested again because submit() can be called whatever the
    // button shows.
    if (m_employee <= 0 || busy())
        co_return false;
    // Whoever the menu lets in may record a request: either key will do.
    if (!AccessControlProvider::instance().canAny({u"hr.leave.request"_s, u"hr.leave.approve"_s})
        && refuseWithout(u"hr.leave.request"_s))
        co_return false;
    const QString trimmed = reason.trimmed();
    // Employee, type and days are copied here: picking others while the write is running does not
    // alter the request being saved.
    co_return co_await runWrite(
        [employee = m_employee, type = m_type, start = m_start.startOfDay(), end = m_end.startOfDay(),
            trimmed]() -> QCoro::Task<> {
            // A reason of nothing but spaces is empty once trimmed and is passed as no reason at
            // all.
            co_await HrProviders::hrServiceProvider().requestLeave(
                employee, type, start, end, trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
        },
        {.failureKey = u"ui_hr.common.error"_s, .wordFailure = hrErrorMessage, .saved = QVariant()});
}

} // namespace brovan
