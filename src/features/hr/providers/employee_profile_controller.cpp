/*
 * Presents one employee, picked by local id, to QML as maps and lists built anew on each read.
 * Setting the id and each change of the employee list lead to rewatch, where the card sources are
 * opened: advances by local id, and the server values, reviews and training by server id. The
 * getters read those sources as they stand, so a change only has to raise employeeChanged,
 * serverChanged or localChanged. The unlink acts on the server id that rewatch last stored.
 */
#include "features/hr/providers/employee_profile_controller.h"

#include "core/utils/assign.h"
#include "core/database/db_epoch.h"
#include "core/l10n/localization.h"
#include "features/hr/providers/employee_view.h"
#include "core/ui/remote_value.h"
#include "core/utils/fmt.h"
#include "features/hr/data/hr_employee_api.h"
#include "features/hr/data/hr_errors.h"
#include "features/hr/data/hr_money.h"
#include "features/hr/providers/hr_online_providers.h"
#include "features/hr/providers/hr_pay_provider.h"
#include "features/hr/providers/hr_provider.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "core/utils/business_day.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace hpc = hr_people_controllers;

namespace employee_profile_controller {

// A server card that lists items: its state, and once it has its value the items made of it.
template <class Items>
QVariantMap listCard(RemoteValue* v, Items itemsOf)
{
    // "items" joins the state only once a value exists, so a missing key means not loaded, while
    // an empty list means loaded with nothing in it.
    QVariantMap out = hpc::cardState(v);
    if (v && v->hasValue())
        out.insert(u"items"_s, itemsOf(v->value()));
    return out;
}

// The newest four rows of a local list, as its card shows them.
template <class Row, class Item>
QVariantList newestFour(const LiveQuery<std::vector<Row>>* rows, Item itemOf)
{
    QVariantList out;
    // The source is null until rewatch opens it and stays null for an employee without a server
    // id; the card then gets an empty list.
    if (!rows)
        return out;
    // Nothing is sorted here: the first four rows are the newest only as long as the query
    // delivers them newest first.
    for (const Row& r : rows->value()) {
        if (out.size() == 4)
            break;
        out.append(itemOf(r));
    }
    return out;
}

} // namespace employee_profile_controller

using employee_profile_controller::listCard;
using employee_profile_controller::newestFour;

EmployeeProfileController::EmployeeProfileController(QObject* parent) : FormController(parent)
{
    auto* all = HrProviders::employeesStreamProvider(std::nullopt);
    connect(all, &LiveQueryBase::changed, this, [this] {
        emit employeeChanged();
        // The changed list may have removed the open employee or given it a server id, so the
        // sources are checked again. One that had only its advances gets the server cards here,
        // without being selected anew.
        rewatch();
    });
    // Every card names statuses and writes dates, money and counts in the page's language:
    // a switch while the profile is open has them read again.
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        emit employeeChanged();
        emit serverChanged();
        emit localChanged();
    });
    // The employee is held by local id, the cards by the caches of the company open now:
    // in the next company's file the id names another employee (or none) and the caches
    // delete the last company's values. The profile lets the employee go.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] { setEmployeeId(0); });
}

// The watch scope is a child of this object, so QObject's destructor deletes it together with the
// connections tied to it.
EmployeeProfileController::~EmployeeProfileController() = default;

std::optional<Employee> EmployeeProfileController::row() const
{
    // Looked up on each call and returned as a copy, so the row is as fresh as the list and stays
    // valid after the list is replaced.
    return hpc::findEmployee(HrProviders::employeesStreamProvider(std::nullopt)->value(), m_employeeId);
}

void EmployeeProfileController::setEmployeeId(qint64 id)
{
    if (!assignIfChanged(m_employeeId, id))
        return;
    // employee() finds its row by id and needs none of the sources, so it can be announced before
    // rewatch runs.
    emit employeeChanged();
    rewatch();
}

QVariantMap EmployeeProfileController::employee() const
{
    const auto e = row();
    return e ? employeeViewMap(*e) : QVariantMap();
}

int EmployeeProfileController::year() const
{
    // The clock time goes through the same day rule as in rewatch, so this year and the one in the
    // leave key are worked out alike.
    return BusinessDay::dayOf(Platform::clock().now()).year();
}

void EmployeeProfileController::rewatch()
{
    const auto e = row();
    // An employee not yet on the server yields an empty string, which stands for "no server id"
    // both below and in unlinkAsync.
    const QString remote = e && e->remoteId ? *e->remoteId : QString();
    const bool same = e && m_watchScope && remote == m_watchedRemote;
    if (same && (m_advances || remote.isEmpty()))
        return;
    // Deleting the scope cuts the connections of the local queries, so those opened earlier no
    // longer raise localChanged here. The pointers are cleared before any signal, since a getter
    // called from one would otherwise read an old source.
    delete m_watchScope;
    m_watchScope = nullptr;
    m_leave = m_summary = m_history = m_linked = nullptr;
    m_advances = nullptr;
    m_reviews = nullptr;
    m_training = nullptr;
    m_watchedRemote = remote;
    // No scope is made for a missing employee, so the next list change gets past the early return
    // and looks again.
    if (!e) {
        emit serverChanged();
        emit localChanged();
        return;
    }
    m_watchScope = new QObject(this);
    // The employee's advances, newest first: the pay mirror's rows.
    const qint64 local = e->id;
    auto* adv = HrPayProviders::advancesForEmployeeProvider(local);
    m_advances = adv;
    connect(adv, &LiveQueryBase::changed, m_watchScope, [this] { emit localChanged(); });
    // The server cards, reviews and training all need the server id. Without one their pointers
    // stay null, so the cards read "none" and the lists are empty.
    if (remote.isEmpty()) {
        emit serverChanged();
        emit localChanged();
        return;
    }
    const QDate today = BusinessDay::dayOf(Platform::clock().now());
    using namespace HrOnlineProviders;
    // The leave key fixes the month at 1 and so stays the same all year, while the attendance key
    // carries the current month: in May they are asked for with 1 and 5.
    m_leave = leaveBalanceProvider().watch(periodKey(remote, 1, today.year()), m_watchScope);
    m_summary = attendanceSummaryProvider().watch(periodKey(remote, today.month(), today.year()), m_watchScope);
    m_history = salaryHistoryProvider().watch(employeeKey(remote), m_watchScope);
    m_linked = linkedUserProvider().watch(employeeKey(remote), m_watchScope);
    for (RemoteValue* v : {m_leave, m_summary, m_history, m_linked})
        connect(v, &RemoteValue::changed, this, &EmployeeProfileController::serverChanged);
    m_reviews = HrProviders::reviewsStreamProvider(remote);
    m_training = HrProviders::trainingStreamProvider(remote);
    connect(m_reviews, &LiveQueryBase::changed, m_watchScope, [this] { emit localChanged(); });
    connect(m_training, &LiveQueryBase::changed, m_watchScope, [this] { emit localChanged(); });
    // Raised only after each pointer is set, so a getter called from the signal finds the full
    // set.
    emit serverChanged();
    emit localChanged();
}

QVariantMap EmployeeProfileController::leaveBalances() const
{
    return listCard(m_leave, [](const QVariant& value) {
        QVariantList items;
        // What remains is written before what is entitled, so 3 left of 10 reads 3 / 10. A balance
        // below zero counts as exhausted too.
        for (const LeaveBalanceDto& b : value.value<std::vector<LeaveBalanceDto>>())
            items.append(QVariantMap{{u"label"_s, leaveTypeLabel(b.leaveType)
                                         + (b.accrued ? u" ("_s + hpc::tr(u"auto.accrues_over_time"_s) + u")"_s : QString())},
                {u"value"_s, Fmt::qty(b.remaining) + u" / "_s + Fmt::qty(b.entitled)}, {u"exhausted"_s, b.remaining <= 0}});
        return items;
    });
}

QVariantMap EmployeeProfileController::attendance() const
{
    return listCard(m_summary, [](const QVariant& value) {
        QVariantList items;
        for (const auto& [status, count] : value.value<AttendanceSummaryDto>().summary) {
            // Counts of zero or less are dropped except for present: present 0, absent 2 and
            // on_leave 0 give two entries, present and absent.
            if (count <= 0 && status != u"present"_s)
                continue;
            const QString tone = status == u"present"_s ? u"success"_s
                : status == u"absent"_s                ? u"destructive"_s
                : status == u"on_leave"_s              ? u"warning"_s
                                                       : u"muted"_s;
            items.append(QVariantMap{{u"label"_s, attendanceStatusLabel(status) + u" "_s + Fmt::localiseDigits(QString::number(count))}, {u"tone"_s, tone}});
        }
        return items;
    });
}

QVariantMap EmployeeProfileController::salaryHistory() const
{
    return listCard(m_history, [](const QVariant& value) {
        QVariantList items;
        for (const SalaryRevisionDto& r : value.value<std::vector<SalaryRevisionDto>>()) {
            if (items.size() == 6)
                break;
            // "lower" marks a cut: going from 30000 to 28000 sets it, an unchanged gross does not.
            items.append(QVariantMap{{u"date"_s, Fmt::date(r.effectiveDate)}, {u"reason"_s, r.reason.value_or(QString())},
                {u"change"_s, Fmt::money(r.previousGross) + u" → "_s + Fmt::money(r.newGross)}, {u"lower"_s, r.newGross < r.previousGross}});
        }
        return items;
    });
}

QVariantMap EmployeeProfileController::linkedUser() const
{
    QVariantMap out = hpc::cardState(m_linked);
    if (!m_linked || !m_linked->hasValue())
        return out;
    // The loaded value is itself optional: nullopt is the answer that no user is linked and gives
    // "linked" false. While loading there is no "linked" key at all, which keeps the two cases
    // apart.
    const auto user = m_linked->value().value<std::optional<LinkedUserDto>>();
    out.insert(u"linked"_s, user.has_value());
    if (user) {
        out.insert(u"fullName"_s, user->fullName);
        out.insert(u"email"_s, user->email);
        out.insert(u"active"_s, user->isActive);
    }
    return out;
}

QVariantMap EmployeeProfileController::advances() const
{
    // The cast holds because rewatch stores only the advances query in m_advances. Another row
    // type stored there would still compile and break here.
    auto* q = static_cast<LiveQuery<std::vector<EmployeeAdvance>>*>(m_advances);
    if (!q)
        return {{u"items"_s, QVariantList()}, {u"empty"_s, true}};
    const auto& rows = q->value();
    std::vector<std::pair<double, double>> pairs;
    QVariantList items;
    for (const EmployeeAdvance& a : rows) {
        // Each advance enters the total, but only the first four become items: with six advances
        // the card lists four and the outstanding figure covers six.
        pairs.emplace_back(a.amount, a.recoveredAmount);
        if (items.size() < 4)
            items.append(QVariantMap{{u"left"_s, Fmt::date(a.advanceDate) + u" · "_s + HrMoney::advanceStatusLabel(a.status)},
                {u"amount"_s, Fmt::money(a.amount)}});
    }
    const double outstanding = HrMoney::totalOutstanding(pairs);
    return {{u"items"_s, items}, {u"empty"_s, rows.empty()}, {u"outstanding"_s, Fmt::money(outstanding)},
        {u"owing"_s, outstanding > 0}};
}

QVariantList EmployeeProfileController::reviews() const
{
    // The rating is clamped before it serves as a string length: 3 gives three stars, 7 gives five
    // and -1 gives none.
    return newestFour(m_reviews, [](const PerformanceReview& r) {
        return QVariantMap{{u"text"_s, r.period + u" · "_s + reviewStatusLabel(r.status)},
            {u"stars"_s, QString(int(std::clamp<qint64>(r.rating, 0, 5)), QChar(0x2605))}};
    });
}

QVariantList EmployeeProfileController::training() const
{
    return newestFour(m_training, [](const TrainingRecord& r) {
        return QVariantMap{{u"title"_s, r.title}, {u"status"_s, trainingStatusLabel(r.status)}};
    });
}

void EmployeeProfileController::unlink()
{
    // QCoro starts a task at once and lets it run on after the Task object is gone, so QML can
    // call this without waiting. C++ callers await unlinkAsync for the result.
    unlinkAsync();
}

QCoro::Task<bool> EmployeeProfileController::unlinkAsync()
{
    // Tested left to right: the permission check runs only when the form is not busy and there is
    // a server id to act on.
    if (busy() || m_watchedRemote.isEmpty() || refuseWithout(u"hr.employee.manage"_s))
        co_return false;
    // The server id is copied into the lambda, so a new selection during the write cannot turn it
    // towards another employee.
    co_return co_await runWrite(
        [remote = m_watchedRemote]() -> QCoro::Task<> { co_await HrEmployeeActions{}.linkUser(remote); },
        {.success = t(u"ui_hr.profile.login_removed"_s), .wordFailure = hrErrorMessage});
}

} // namespace brovan
