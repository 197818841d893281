/*
 * Shows one day's attendance for the active employees and writes the marks tapped on it. Employees
 * arrive from a live query and become search-ready entries in reindex(); refilter() picks the ones
 * the search keeps, and the list model reads through that pick. The day's marks come from a second
 * live query, which watchDay() swaps when the date changes. A tap goes first into m_pending, which
 * statusOf() prefers over m_marks, and leaves it once the mark is delivered, the write fails or
 * the day changes. Both maps are changed through changeMarks(), so the model hears of the rows
 * affected.
 */
#include "features/hr/providers/attendance_roster_controller.h"

#include "core/utils/assign.h"
#include "features/hr/providers/hr_attendance_shared.h"
#include "core/access/access_control_provider.h"
#include "core/l10n/localization.h"
#include "core/l10n/page_name.h"
#include "core/utils/fmt.h"
#include "features/hr/data/hr_errors.h"
#include "features/hr/providers/employee_view.h"
#include "features/hr/providers/hr_provider.h"
#include "core/utils/business_day.h"
#include "platform/clock.h"
#include "platform/platform.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace hr_attendance_controllers {

// One active employee as the roster shows and searches it: the texts folded once per
// delivered list, so a keystroke compares only.
struct RosterEntry {
    qint64 id = 0;
    QString name;
    QString subtitle;
    QString initial;
    QString nameFolded;
    QString designationFolded;
    QString numberFolded;
};

// Entries stand in the order the query delivered them. m_shown holds positions into this vector,
// so refilling it makes those positions stale until refilter() has run.
struct RosterIndex {
    std::vector<RosterEntry> all;
};

} // namespace hr_attendance_controllers

using namespace hr_attendance_controllers;

AttendanceRosterController::AttendanceRosterController(QObject* parent)
    : HrListScreen(parent), m_date(Platform::clock().now()), m_index(std::make_unique<RosterIndex>())
{
    // Opens on the shop's day by the program's clock, the day a self check-in is booked on
    // and the check-in card reads, so the roster and the card show the same row.
    m_model.m_count = [this] { return int(m_shown.size()); };
    // A model row is a position in m_shown, which in turn gives the position in the index: with
    // m_shown = {2, 5}, row 1 reads entry 5. Neither step is bounds-checked here; data() turns
    // away rows past the count first.
    m_model.m_data = [this](int row, int role) -> QVariant {
        const RosterEntry& r = m_index->all[size_t(m_shown[size_t(row)])];
        switch (role) {
        case AttendanceRosterModel::RowIdRole: return r.id;
        case AttendanceRosterModel::NameRole: return r.name;
        case AttendanceRosterModel::SubtitleRole: return r.subtitle;
        case AttendanceRosterModel::InitialRole: return r.initial;
        case AttendanceRosterModel::StatusRole: return statusOf(r.id);
        default: return {};
        }
    };
    showList(HrProviders::employeesStreamProvider(u"active"_s));
    reindex();
    watchDay();
}

// Defined here because RosterIndex is only forward-declared in the header, and unique_ptr needs
// the complete type to delete it.
AttendanceRosterController::~AttendanceRosterController() = default;

QString AttendanceRosterController::dayMonthYear(const QDate& d)
{
    return Fmt::date(d);
}

QString AttendanceRosterController::dateLabel() const { return dayMonthYear(BusinessDay::dayOf(m_date)); }

int AttendanceRosterModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent has no children. Without m_count, as in a model no
    // controller has wired up, the count is 0.
    return parent.isValid() || !m_count ? 0 : m_count();
}

QVariant AttendanceRosterModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_data || index.row() >= rowCount())
        return {};
    return m_data(index.row(), role);
}

QHash<int, QByteArray> AttendanceRosterModel::roleNames() const
{
    return {{RowIdRole, "rowId"}, {NameRole, "name"}, {SubtitleRole, "subtitle"}, {InitialRole, "initial"},
        {StatusRole, "status"}};
}

void AttendanceRosterModel::reset(const std::function<void()>& change)
{
    // The change has to run between the two calls: the view is told before the rows move and reads
    // them again only after.
    beginResetModel();
    change();
    endResetModel();
}

void AttendanceRosterModel::statusChanged(int row)
{
    emit dataChanged(index(row), index(row), {StatusRole});
}

void AttendanceRosterController::reindex()
{
    m_index->all.clear();
    // With no rows to read the index stays empty, and refilter() then empties the model too.
    if (const auto* list = liveRows<Employee>(m_list)) {
        m_index->all.reserve(list->size());
        for (const Employee& e : *list) {
            RosterEntry r;
            r.id = e.id;
            // In the page's language; a search finds either name.
            r.name = pageName(e.fullName, e.fullNameBn);
            const QString designation = e.designation.value_or(QString());
            r.subtitle = designation.isEmpty() ? e.employeeNumber : designation;
            r.initial = employeeInitial(r.name);
            // The line break keeps the two names apart, so a one-line search cannot match across
            // the end of one and the start of the other.
            r.nameFolded = (e.fullName + u'\n' + e.fullNameBn.value_or(QString())).toLower();
            r.designationFolded = designation.toLower();
            r.numberFolded = e.employeeNumber.toLower();
            m_index->all.push_back(std::move(r));
        }
    }
    refilter();
}

void AttendanceRosterController::refilter()
{
    m_model.reset([this] {
        m_shown.clear();
        m_rowOf.clear();
        // The trimmed text only decides whether there is a search at all: blanks alone keep
        // everyone. The needle keeps its spaces, so "sales " finds the designation "Sales Lead"
        // but not "Sales".
        const QString trimmed = m_search.trimmed();
        const QString needle = m_search.toLower();
        for (int i = 0; i < int(m_index->all.size()); ++i) {
            const RosterEntry& r = m_index->all[size_t(i)];
            if (!trimmed.isEmpty() && !r.nameFolded.contains(needle) && !r.designationFolded.contains(needle)
                && !r.numberFolded.contains(needle))
                continue;
            // The row is the size before the push, so the first employee kept gets row 0.
            // changeMarks() uses this map to get from an employee to the model row.
            m_rowOf.insert(r.id, int(m_shown.size()));
            m_shown.push_back(i);
        }
    });
}

QString AttendanceRosterController::statusOf(qint64 employeeId) const
{
    // An employee with neither a pending tap nor a stored mark gives an empty text.
    const auto pending = m_pending.constFind(employeeId);
    return pending != m_pending.cend() ? *pending : m_marks.value(employeeId);
}

// Takes each shown employee's status before and after the change and signals only the rows where
// it differs. If a tap on "present" is dropped from m_pending while m_marks already says
// "present", the status reads the same and no row is signalled. The change must not alter m_rowOf,
// as both passes walk it.
void AttendanceRosterController::changeMarks(const std::function<void()>& change)
{
    QHash<qint64, QString> before;
    before.reserve(m_rowOf.size());
    for (auto it = m_rowOf.cbegin(); it != m_rowOf.cend(); ++it)
        before.insert(it.key(), statusOf(it.key()));
    change();
    for (auto it = m_rowOf.cbegin(); it != m_rowOf.cend(); ++it)
        if (before.value(it.key()) != statusOf(it.key()))
            m_model.statusChanged(it.value());
}

void AttendanceRosterController::watchDay()
{
    // The query of the day left behind may still deliver; cut off here, it cannot write its marks
    // over those of the new day.
    if (m_day)
        disconnect(m_day, nullptr, this, nullptr);
    m_day = HrProviders::attendanceForDateProvider(m_date);
    const auto take = [this] {
        const auto* marks = liveRows<Attendance>(m_day);
        if (!marks)
            return; // loading again or failed: the last marks stay
        changeMarks([this, marks] {
            m_marks.clear();
            for (const Attendance& a : *marks)
                m_marks.insert(a.employeeId, a.status); // the last row of an employee wins
            // A tap whose write the list now shows is no longer pending; a later tap
            // that is still on its way stays shown.
            for (auto it = m_pending.begin(); it != m_pending.end();)
                it = m_marks.value(it.key()) == it.value() ? m_pending.erase(it) : std::next(it);
        });
        emit changed();
    };
    connect(m_day, &LiveQueryBase::changed, this, take);
    // The previous day's marks go before the first take(), since take() keeps what is there while
    // the new query has nothing to give. If that query already holds its rows, the call fills them
    // in at once.
    changeMarks([this] { m_marks.clear(); });
    take();
}

QVariantList AttendanceRosterController::rows() const
{
    QVariantList out;
    out.reserve(qsizetype(m_shown.size()));
    for (const int i : m_shown) {
        const RosterEntry& r = m_index->all[size_t(i)];
        out << QVariantMap{{u"id"_s, r.id}, {u"name"_s, r.name}, {u"subtitle"_s, r.subtitle}, {u"initial"_s, r.initial},
            {u"status"_s, statusOf(r.id)}};
    }
    return out;
}

bool AttendanceRosterController::noEmployees() const
{
    // Waits for the query to be ready, so a list still loading is not reported as empty.
    return m_list && m_list->isReady() && m_index->all.empty();
}

bool AttendanceRosterController::noMatch() const
{
    return !noEmployees() && m_list && m_list->isReady() && m_shown.empty();
}

bool AttendanceRosterController::canMark() const { return rosterCan(u"hr.attendance.manage"_s); }

void AttendanceRosterController::setSearch(const QString& text)
{
    if (!assignIfChanged(m_search, text))
        return;
    refilter();
    emit changed();
}

void AttendanceRosterController::pickDate(const QDate& day)
{
    if (!day.isValid())
        return;
    m_date = day.startOfDay();
    // Pending taps are keyed by employee alone, so left in place they would show on the newly
    // picked day.
    changeMarks([this] { m_pending.clear(); });
    emit dateChanged();
    watchDay();
    emit changed();
}

void AttendanceRosterController::mark(qint64 employeeId, const QString& status) { markAsync(employeeId, status); }

// Shows the tap, writes it, then settles the pending entry. The parameters are taken by value so
// that they live in the coroutine across the wait. The result tells whether the write went
// through, even when the page has moved to another day.
QCoro::Task<bool> AttendanceRosterController::markAsync(qint64 employeeId, QString status)
{
    if (refuseWithout(u"hr.attendance.manage"_s))
        co_return false;
    // The controller may be destroyed or its date changed during the wait, so the guard and the
    // day are taken before it and checked after it.
    QPointer<AttendanceRosterController> self(this);
    const QDateTime date = m_date;
    changeMarks([&] { m_pending.insert(employeeId, status); });
    emit changed();
    QString error;
    try {
        co_await HrProviders::hrServiceProvider().markAttendance(date, employeeId, status);
    } catch (...) {
        error = hrErrorMessage(std::current_exception());
    }
    if (!self)
        co_return error.isEmpty();
    if (self->m_date != date)
        co_return error.isEmpty(); // another day is shown now: its marks are its own
    // Tapping "present" and then "absent" starts two writes. When the first one ends, m_pending
    // holds "absent", so mine is false and the later tap stays shown.
    const auto held = self->m_pending.constFind(employeeId);
    const bool mine = held != self->m_pending.cend() && *held == status; // no later tap took its place
    if (!error.isEmpty()) {
        // Back to what the database holds, and say so.
        if (mine)
            self->changeMarks([&] { self->m_pending.remove(employeeId); });
        emit self->changed();
        self->showError(error);
        co_return false;
    }
    // If the list has not delivered the new mark yet, the tap stays pending, and take() in
    // watchDay() removes it once it has. Removing it earlier would bring the old mark back for a
    // moment.
    if (mine && self->m_marks.value(employeeId) == status)
        self->changeMarks([&] { self->m_pending.remove(employeeId); });
    co_return true;
}

} // namespace brovan
