/*
 * Drives the attendance roster, the self check-in card, the leave list, both leave forms and the
 * My HR page. Live queries or a remote value deliver the data, and the controllers turn it into
 * list rows and labels when it changes. The roster lays taps still being written over the stored
 * marks, so a tap shows at once and falls back if its write fails. The coroutines that act for a
 * controller hold a QPointer to it and test that after each wait, because the page can close
 * meanwhile. Actions end with a message for the user on failure, while success is often left to
 * the queries to show.
 */
#include "features/hr/providers/hr_attendance_controllers.h"

#include "core/access/access_control_provider.h"
#include "core/l10n/localization.h"
#include "core/l10n/page_name.h"
#include "core/network/api_error.h"
#include "core/ui/remote_value.h"
#include "core/utils/fmt.h"
#include "features/hr/data/hr_employee_api.h"
#include "features/hr/data/hr_errors.h"
#include "features/hr/providers/hr_online_providers.h"
#include "features/hr/providers/hr_provider.h"
#include "platform/platform.h"
#include "platform/position.h"
#include "core/utils/business_day.h"
#include "platform/clock.h"

#include <QJsonObject>
#include <QTime>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace hr_attendance_controllers {

// One active employee as the roster shows and searches it: the texts folded once per
// delivered list, so a keystroke compares only.
struct RosterEntry {
    // The local id, which marks and pending taps are keyed by. It is not the server id that the
    // check-in card starts from.
    qint64 id = 0;
    QString name;
    QString subtitle;
    QString initial;
    QString nameFolded;
    QString designationFolded;
    QString numberFolded;
};

// The controller's m_shown keeps positions in this vector, so any change to it has to be followed
// by refilter().
struct RosterIndex {
    std::vector<RosterEntry> all;
};

bool rosterCan(const QString& key)
{
    return AccessControlProvider::instance().can(key);
}

// The cast is not checked at run time, so T has to match the query's own row type. Null stands for
// no query or not ready yet; callers treat that as unknown, not as an empty list.
template <typename T>
const std::vector<T>* liveRows(LiveQueryBase* q)
{
    if (!q || !q->isReady())
        return nullptr;
    return &static_cast<LiveQuery<std::vector<T>>*>(q)->value();
}

QString trText(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

} // namespace hr_attendance_controllers

using namespace hr_attendance_controllers;

// --- Attendance roster ----------------------------------------------------------------

AttendanceRosterController::AttendanceRosterController(QObject* parent)
    : FormController(parent), m_date(QDateTime::currentDateTime()), m_index(std::make_unique<RosterIndex>())
{
    // The model stores no rows. It asks through these two functions, so the controller's m_shown,
    // index and marks stay the one source.
    m_model.m_count = [this] { return int(m_shown.size()); };
    m_model.m_data = [this](int row, int role) -> QVariant {
        // A row goes through m_shown to the full index: with m_shown holding 0 and 3, row 1 reads
        // entry 3.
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
    m_employees = HrProviders::employeesStreamProvider(u"active"_s);
    connect(m_employees, &LiveQueryBase::changed, this, [this] {
        reindex();
        emit changed();
    });
    connect(m_employees, &LiveQueryBase::errorChanged, this, &AttendanceRosterController::changed);
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &AttendanceRosterController::changed);
    // The shown names depend on the page's language, so a switch has to rebuild the entries;
    // telling the page to read again would not be enough.
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        reindex();
        emit changed();
    });
    // Read once by hand, since a query may already hold its rows and then has no change left to
    // report.
    reindex();
    watchDay();
}

AttendanceRosterController::~AttendanceRosterController() = default;

QString AttendanceRosterController::dayMonthYear(const QDate& d)
{
    return Fmt::date(d);
}

QString AttendanceRosterController::dateLabel() const { return dayMonthYear(BusinessDay::dayOf(m_date)); }

int AttendanceRosterModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: an entry has no children, so a valid parent gives 0. Before the count function
    // is set the model is simply empty.
    return parent.isValid() || !m_count ? 0 : m_count();
}

QVariant AttendanceRosterModel::data(const QModelIndex& index, int role) const
{
    // The row limit is enforced here because the function behind m_data indexes straight into its
    // vectors.
    if (!index.isValid() || !m_data || index.row() >= rowCount())
        return {};
    return m_data(index.row(), role);
}

QHash<int, QByteArray> AttendanceRosterModel::roleNames() const
{
    return {{RowIdRole, "rowId"}, {NameRole, "name"}, {SubtitleRole, "subtitle"}, {InitialRole, "initial"},
        {StatusRole, "status"}};
}

// The change has to run between begin and end, where views expect rows to appear and vanish. A
// reset makes them drop their delegates and read everything again, so it is kept for a new list or
// a new search; marks go through statusChanged().
void AttendanceRosterModel::reset(const std::function<void()>& change)
{
    beginResetModel();
    change();
    endResetModel();
}

void AttendanceRosterModel::statusChanged(int row)
{
    // Naming the one role lets a view leave the name, subtitle and initial of the row alone.
    emit dataChanged(index(row), index(row), {StatusRole});
}

void AttendanceRosterController::reindex()
{
    // From here until refilter() the positions in m_shown still belong to the old list, so nothing
    // in between may emit a signal or read the model.
    m_index->all.clear();
    if (const auto* list = liveRows<Employee>(m_employees)) {
        m_index->all.reserve(list->size());
        for (const Employee& e : *list) {
            RosterEntry r;
            r.id = e.id;
            // In the page's language; a search finds either name.
            r.name = pageName(e.fullName, e.fullNameBn);
            // The second line is the designation, or the employee number for someone without one.
            const QString designation = e.designation.value_or(QString());
            r.subtitle = designation.isEmpty() ? e.employeeNumber : designation;
            r.initial = r.name.isEmpty() ? u"?"_s : r.name.left(1).toUpper();
            // Both names go into one text. The line break between them keeps a search from
            // matching across the end of one name and the start of the other.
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
        // Only decides whether there is a search at all: a text of nothing but spaces shows
        // everyone.
        const QString trimmed = m_search.trimmed();
        const QString needle = m_search.toLower();
        for (int i = 0; i < int(m_index->all.size()); ++i) {
            const RosterEntry& r = m_index->all[size_t(i)];
            if (!trimmed.isEmpty() && !r.nameFolded.contains(needle) && !r.designationFolded.contains(needle)
                && !r.numberFolded.contains(needle))
                continue;
            // The size before the push is the row this entry is about to get. If entries 0 and 3
            // match, entry 3 is mapped to row 1. changeMarks() uses this map to find the rows to
            // repaint.
            m_rowOf.insert(r.id, int(m_shown.size()));
            m_shown.push_back(i);
        }
    });
}

// A tap still on its way outranks the stored mark. An employee with neither gets an empty string,
// which means not marked.
QString AttendanceRosterController::statusOf(qint64 employeeId) const
{
    const auto pending = m_pending.constFind(employeeId);
    return pending != m_pending.cend() ? *pending : m_marks.value(employeeId);
}

// Every change to m_marks or m_pending goes through here. It notes each visible row's status,
// applies the change and signals only the rows that now read differently. When a pending present
// is replaced by a stored present, the row is not repainted. The change must leave m_rowOf as it
// is, since both loops walk it.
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
    // Drops the connection to the previous day's query. Left in place, its later changes would
    // still call into this controller after the roster had moved to another day.
    if (m_day)
        disconnect(m_day, nullptr, this, nullptr);
    m_day = HrProviders::attendanceForDateProvider(m_date);
    const auto take = [this] {
        // m_day is read at call time, and the rows are used up before this returns.
        const auto* marks = liveRows<Attendance>(m_day);
        if (!marks)
            return; // loading again or failed: the last marks stay
        changeMarks([this, marks] {
            // Rebuilt from nothing, so that a mark missing from the new delivery also disappears
            // from the roster.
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
    // The new day starts blank, because take() keeps the last marks while its query is loading and
    // would otherwise leave the old day's on show. If the new query is ready already, the call
    // below fills them in at once.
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

bool AttendanceRosterController::loading() const
{
    // An error ends the loading state even though no rows came, so the page can show loadError()
    // with a retry instead of waiting on.
    return m_employees && !m_employees->isReady() && m_employees->error().isEmpty();
}

QString AttendanceRosterController::loadError() const { return m_employees ? m_employees->error() : QString(); }

bool AttendanceRosterController::noEmployees() const
{
    return m_employees && m_employees->isReady() && m_index->all.empty();
}

bool AttendanceRosterController::noMatch() const
{
    // Excludes the case of no employees at all, so at most one of the two empty messages applies
    // at a time.
    return !noEmployees() && m_employees && m_employees->isReady() && m_shown.empty();
}

bool AttendanceRosterController::canMark() const { return rosterCan(u"hr.attendance.manage"_s); }

void AttendanceRosterController::setSearch(const QString& text)
{
    if (text == m_search)
        return;
    m_search = text;
    refilter();
    emit changed();
}

void AttendanceRosterController::pickDate(const QDate& day)
{
    if (!day.isValid())
        return;
    m_date = day.startOfDay();
    // Pending taps belong to the day they were made on, so they are dropped with it. m_date has to
    // be set before watchDay(), which picks its query by it.
    changeMarks([this] { m_pending.clear(); });
    emit dateChanged();
    watchDay();
    emit changed();
}

void AttendanceRosterController::retry()
{
    if (m_employees)
        m_employees->refresh();
}

void AttendanceRosterController::mark(qint64 employeeId, const QString& status) { markAsync(employeeId, status); }

// Shows the tap first and writes second. There is no busy lock, so several employees can be marked
// while earlier writes are still running; each call looks after its own entry in m_pending.
QCoro::Task<bool> AttendanceRosterController::markAsync(qint64 employeeId, QString status)
{
    if (refuseWithout(u"hr.attendance.manage"_s))
        co_return false;
    QPointer<AttendanceRosterController> self(this);
    // The day is fixed at the tap. m_date may have moved on by the time the write ends, and the
    // comparison below depends on this copy.
    const QDateTime date = m_date;
    // A second tap on the same employee replaces the first one's entry, so m_pending holds the
    // latest choice only.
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
    // pickDate() has already cleared the pending taps of the old day, so there is nothing to undo.
    // An error of that day is not shown over the new one.
    if (self->m_date != date)
        co_return error.isEmpty(); // another day is shown now: its marks are its own
    const auto held = self->m_pending.constFind(employeeId);
    // Say present is tapped and then absent before the first write ends: m_pending holds absent,
    // so the end of the first write leaves the entry to the second.
    const bool mine = held != self->m_pending.cend() && *held == status; // no later tap took its place
    if (!error.isEmpty()) {
        // Back to what the database holds, and say so.
        if (mine)
            self->changeMarks([&] { self->m_pending.remove(employeeId); });
        emit self->changed();
        self->showError(error);
        co_return false;
    }
    // Removed only if the stored marks already show the new status. Otherwise the entry stays
    // until the day's query delivers it and watchDay()'s handler drops it; removing it now would
    // flash the old status.
    if (mine && self->m_marks.value(employeeId) == status)
        self->changeMarks([&] { self->m_pending.remove(employeeId); });
    co_return true;
}

// --- Self check-in card ---------------------------------------------------------------

MyAttendanceCardController::MyAttendanceCardController(QObject* parent) : FormController(parent)
{
    connect(&Localization::instance(), &Localization::languageChanged, this, &MyAttendanceCardController::changed);
    // Until the profile arrives m_employeeId is empty, and both check-in and check-out refuse to
    // start.
    loadAsync();
}

MyAttendanceCardController::~MyAttendanceCardController() = default;

QCoro::Task<> MyAttendanceCardController::loadAsync()
{
    QPointer<MyAttendanceCardController> self(this);
    std::optional<MyHrProfile> profile;
    try {
        profile = co_await AttendanceApi{}.myProfile();
    } catch (...) {
        profile.reset(); // no card: nothing to say, nothing to retry
    }
    if (!self || !profile)
        co_return;
    // Set before watchToday(), because readToday() finds the user's own row by this id.
    self->m_employeeId = profile->id;
    self->m_name = profile->name;
    self->watchToday();
    emit self->changed();
}

void MyAttendanceCardController::watchToday()
{
    m_staff = HrProviders::employeesStreamProvider(u"active"_s);
    m_today = HrProviders::attendanceForDateProvider(BusinessDay::today().startOfDay());
    // Two queries are needed because the profile knows the server id while the marks carry the
    // local one. They may deliver in either order, so a change in either reads both again.
    for (LiveQueryBase* q : {m_staff.data(), m_today.data()})
        connect(q, &LiveQueryBase::changed, this, [this] {
            readToday();
            emit changed();
        });
    readToday();
}

void MyAttendanceCardController::readToday()
{
    // Cleared before the readiness test, so the card does not keep an older row while one of the
    // lists is missing.
    m_dayStatus.clear();
    m_dayCheckIn.clear();
    m_dayCheckOut.clear();
    const auto* staff = liveRows<Employee>(m_staff);
    const auto* marks = liveRows<Attendance>(m_today);
    if (!staff || !marks)
        return;
    // 0 means not found. If the profile's server id belongs to the employee with local id 12, the
    // marks with employeeId 12 are the user's own.
    qint64 me = 0;
    for (const Employee& e : *staff)
        if (e.remoteId && *e.remoteId == m_employeeId)
            me = e.id;
    for (const Attendance& a : *marks) {
        if (me == 0 || a.employeeId != me)
            continue;
        // The last row of the employee wins, as on the roster.
        m_dayStatus = a.status;
        m_dayCheckIn = a.checkIn.value_or(QString()).trimmed();
        m_dayCheckOut = a.checkOut.value_or(QString()).trimmed();
    }
}

// A check-in made on this card comes before the one in the stored row, which may not show it yet.
// The page gets an empty text once the day has been checked out.
QString MyAttendanceCardController::checkInTime() const
{
    if (!m_checkIn.isEmpty())
        return m_checkIn;
    // Checked out (here or in the row): the day's check-in is over.
    return m_checkOut.isEmpty() && m_dayCheckOut.isEmpty() ? m_dayCheckIn : QString();
}

QString MyAttendanceCardController::dayText() const
{
    // The order is the rule here: an open check-in of this card wins, then a check-out from either
    // source, then the stored check-in, then the bare status. Someone who checks in again after a
    // check-out is therefore shown as checked in.
    if (!m_checkIn.isEmpty())
        return t(u"auto.checked_in_time"_s, {{u"time"_s, Fmt::localiseDigits(m_checkIn)}});
    const QString out = !m_checkOut.isEmpty() ? m_checkOut : m_dayCheckOut;
    if (!out.isEmpty())
        return t(u"ui_hr.my_attendance.checked_out"_s, {{u"time"_s, Fmt::localiseDigits(out)}});
    if (!m_dayCheckIn.isEmpty())
        return t(u"auto.checked_in_time"_s, {{u"time"_s, Fmt::localiseDigits(m_dayCheckIn)}});
    if (!m_dayStatus.isEmpty()) {
        const QString key = u"ui_hr.attendance."_s + m_dayStatus;
        // The key is looked up first in the current and then in the fallback language. A status
        // with no text in either is shown as stored, not as a translation key.
        const QString label = Localization::instance().has(key, Localization::instance().language())
                || Localization::instance().has(key, QString::fromLatin1(Localization::fallbackLanguage))
            ? t(key)
            : m_dayStatus;
        return t(u"ui_hr.my_attendance.marked"_s, {{u"status"_s, label}});
    }
    return t(u"ui_hr.my_attendance.not_marked"_s);
}

// Pads with a zero: 7 becomes 07 and 12 stays as it is. The digits are ASCII in every page
// language, which the texts sent to the server rely on.
QString MyAttendanceCardController::twoDigits(int n) { return QString::number(n).rightJustified(2, u'0'); }

QString MyAttendanceCardController::isoOf(const QDate& d)
{
    // 5 March 2025 becomes 2025-03-05. The second arg() call fills month and day in one pass.
    return u"%1-%2-%3"_s.arg(d.year()).arg(twoDigits(d.month()), twoDigits(d.day()));
}

QString MyAttendanceCardController::nowTime()
{
    // Seconds are cut, not rounded: 09:05:59 is sent as 09:05.
    const QTime t = BusinessDay::wallTime(Platform::clock().now()).time();
    return twoDigits(t.hour()) + u':' + twoDigits(t.minute());
}

QString MyAttendanceCardController::failureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        // The server's own message is preferred, and a number in its place is turned into text.
        // Without a response or a message, control falls out of the try block to the general text
        // below.
        const QJsonValue message = e.body().toObject().value(u"message"_s);
        if (e.hasResponse() && !message.isUndefined() && !message.isNull())
            return message.isString() ? message.toString() : message.toVariant().toString();
    } catch (...) {
    }
    return trText(u"ui_hr.my_attendance.failed"_s);
}

void MyAttendanceCardController::checkIn() { checkInAsync(); }
void MyAttendanceCardController::checkOut() { checkOutAsync(); }

QCoro::Task<bool> MyAttendanceCardController::checkInAsync()
{
    if (busy() || m_employeeId.isEmpty())
        co_return false;
    QPointer<MyAttendanceCardController> self(this);
    const QString employee = m_employeeId;
    // Set before the first wait, so a second press during the position lookup stops at the guard
    // above.
    setBusy(true);
    QString error;
    QString time;
    QDate day;
    bool located = false;
    try {
        const auto fix = co_await tryGetPosition();
        // Time and day are read after the lookup, so a slow position fix does not make the
        // check-in earlier than the moment it is sent.
        time = nowTime();
        day = BusinessDay::dayOf(Platform::clock().now());
        std::optional<GeoPosition> position;
        if (fix)
            position = GeoPosition{fix->latitude, fix->longitude};
        // A missing position does not stop the check-in. It is sent without one, and the success
        // text says so.
        located = position.has_value();
        co_await AttendanceApi{}.checkIn(employee, isoOf(day), time, position);
    } catch (...) {
        error = failureText(std::current_exception());
    }
    if (!self)
        co_return error.isEmpty();
    // Freed before the result is examined, so the button works again after a failure as well.
    self->setBusy(false);
    if (!error.isEmpty()) {
        self->showError(error);
        co_return false;
    }
    self->m_checkIn = time;
    self->m_checkOut.clear();
    // checkOutAsync() compares this day with the current one and sends it along, so it must be the
    // day that went to the server with the check-in.
    self->m_checkInDay = day;
    emit self->changed();
    self->showSuccess(t(located ? u"ui_hr.my_attendance.checked_in"_s : u"ui_hr.my_attendance.checked_in_no_location"_s,
        {{u"time"_s, time}}));
    co_return true;
}

QCoro::Task<bool> MyAttendanceCardController::checkOutAsync()
{
    // Works only on a check-in made through this controller: a time that comes from the stored row
    // does not fill m_checkIn.
    if (busy() || m_checkIn.isEmpty() || m_employeeId.isEmpty())
        co_return false;
    QPointer<MyAttendanceCardController> self(this);
    const QString employee = m_employeeId;
    const QString in = m_checkIn;
    const QDate day = m_checkInDay;
    // A check-out belongs to its check-in's day. Past midnight a time of day alone would
    // read as earlier than the check-in, and the next day would get a stray attendance:
    // such a check-out is not sent, and the user is told who records it.
    if (BusinessDay::dayOf(Platform::clock().now()) != day) {
        // The check-in is dropped, so another press ends at the guard above. The message still
        // names its day and time from the local copies. A check-in at 22:00 followed by a
        // check-out at 01:00 ends here.
        m_checkIn.clear();
        m_checkInDay = {};
        emit changed();
        showError(t(u"ui_hr.my_attendance.checked_out_next_day"_s, {{u"date"_s, Fmt::date(day)}, {u"time"_s, in}}));
        co_return false;
    }
    setBusy(true);
    const QString out = nowTime();
    QString error;
    try {
        co_await AttendanceApi{}.checkOut(employee, isoOf(day), in, out);
    } catch (...) {
        error = failureText(std::current_exception());
    }
    if (!self)
        co_return error.isEmpty();
    self->setBusy(false);
    if (!error.isEmpty()) {
        self->showError(error);
        co_return false;
    }
    // The check-in time gives way to the check-out time, which makes dayText() move on and
    // checkInTime() return nothing.
    self->m_checkIn.clear();
    self->m_checkOut = out;
    self->m_checkInDay = {};
    emit self->changed();
    self->showSuccess(t(u"ui_hr.my_attendance.checked_out"_s, {{u"time"_s, out}}));
    co_return true;
}

// --- Leave screen ---------------------------------------------------------------------

QVariant HrEntryRowsModel::data(const QModelIndex& index, int role) const
{
    // One role hands out the whole row map, so a change to any of its fields repaints the entire
    // entry.
    if (!index.isValid() || index.row() >= int(m_rows.size()) || role != Qt::UserRole + 1)
        return {};
    return m_rows.at(index.row());
}

// Replaces the rows with as few model changes as a common start and end allow, so untouched
// entries keep their delegates. From A B C D to A X D, the start A and the end D match; B is
// overwritten with X and C is removed. The rows are compared by value as whole maps.
void HrEntryRowsModel::setRows(const QVariantList& next)
{
    const qsizetype oldN = m_rows.size(), newN = next.size();
    qsizetype prefix = 0;
    while (prefix < oldN && prefix < newN && m_rows.at(prefix) == next.at(prefix))
        ++prefix;
    // Limited to what the prefix left over, so no row is counted twice. From A A to A the prefix
    // takes one row, the suffix stays 0 and one row is removed.
    qsizetype suffix = 0;
    while (suffix < oldN - prefix && suffix < newN - prefix && m_rows.at(oldN - 1 - suffix) == next.at(newN - 1 - suffix))
        ++suffix;
    const qsizetype oldMid = oldN - prefix - suffix, newMid = newN - prefix - suffix;
    // The part of the middle that exists on both sides is overwritten in place; only the
    // difference in length is removed or inserted.
    const qsizetype common = std::min(oldMid, newMid);
    for (qsizetype i = 0; i < common; ++i)
        m_rows[prefix + i] = next.at(prefix + i);
    if (common > 0)
        emit dataChanged(index(int(prefix)), index(int(prefix + common - 1)));
    // At most one of the two branches runs, and neither does when the middles are equally long.
    // The last row given to the begin calls is inclusive, and m_rows may change its length only
    // between begin and end.
    if (oldMid > common) {
        beginRemoveRows({}, int(prefix + common), int(prefix + oldMid - 1));
        m_rows.remove(prefix + common, oldMid - common);
        endRemoveRows();
    } else if (newMid > common) {
        beginInsertRows({}, int(prefix + common), int(prefix + newMid - 1));
        // From A D to A B C D nothing is overwritten, and B and C go in at rows 1 and 2.
        for (qsizetype i = common; i < newMid; ++i)
            m_rows.insert(prefix + i, next.at(prefix + i));
        endInsertRows();
    }
}

LeaveScreenController::LeaveScreenController(QObject* parent) : FormController(parent)
{
    m_list = HrProviders::leaveRequestsStreamProvider(std::nullopt);
    connect(m_list, &LiveQueryBase::changed, this, [this] {
        // The model is brought up to date before the signal, so whatever reacts to it already
        // finds the new rows.
        m_model.setRows(requests());
        emit changed();
    });
    m_model.setRows(requests());
    connect(m_list, &LiveQueryBase::errorChanged, this, &LeaveScreenController::changed);
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &LeaveScreenController::changed);
}

LeaveScreenController::~LeaveScreenController() = default;

QString LeaveScreenController::statusLabel(const QString& status)
{
    // A status outside these three is shown as stored, because no translation key is assumed for
    // it.
    if (status == u"pending" || status == u"approved" || status == u"rejected")
        return trText(u"ui_hr.leave.status_"_s + status);
    return status;
}

QString LeaveScreenController::typeLabel(const QString& type)
{
    static const QStringList known{u"annual"_s, u"sick"_s, u"casual"_s, u"maternity"_s, u"unpaid"_s};
    return known.contains(type) ? trText(u"ui_hr.leave.type_"_s + type) : type;
}

QString LeaveScreenController::dayMonth(const QDateTime& t)
{
    // No padding and no year: 5 March reads 5/3.
    const QDate d = BusinessDay::dayOf(t);
    return u"%1/%2"_s.arg(d.day()).arg(d.month());
}

QVariantList LeaveScreenController::requests() const
{
    QVariantList out;
    const auto* list = liveRows<LeaveRequest>(m_list);
    if (!list)
        return out;
    for (const LeaveRequest& l : *list) {
        const QString reason = l.reason.value_or(QString());
        // Rounded before the text is chosen, so wording and number agree: 1.4 days read as 1 in
        // the singular form, and 2.5 as 3, since halves go away from zero.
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

bool LeaveScreenController::loading() const { return m_list && !m_list->isReady() && m_list->error().isEmpty(); }
QString LeaveScreenController::loadError() const { return m_list ? m_list->error() : QString(); }
bool LeaveScreenController::canDecide() const { return rosterCan(u"hr.leave.approve"_s); }

void LeaveScreenController::approve(qint64 id) { decideAsync(id, true, QString()); }
void LeaveScreenController::reject(qint64 id, const QString& reason) { decideAsync(id, false, reason.trimmed()); }

// Leaves the list alone: the changed status reaches the page through the leave query. Only a
// failure is reported, and a page closed in the meantime misses that message but not the decision.
QCoro::Task<bool> LeaveScreenController::decideAsync(qint64 id, bool approved, QString reason)
{
    if (refuseWithout(u"hr.leave.approve"_s))
        co_return false;
    QPointer<LeaveScreenController> self(this);
    QString error;
    try {
        if (approved)
            co_await HrProviders::hrServiceProvider().approveLeave(id);
        else
            co_await HrProviders::hrServiceProvider().rejectLeave(id, reason);
    } catch (...) {
        error = hrErrorMessage(std::current_exception());
    }
    if (self && !error.isEmpty())
        self->showError(error);
    co_return error.isEmpty();
}

// --- Leave form -----------------------------------------------------------------------

LeaveFormController::LeaveFormController(QObject* parent)
    : FormController(parent), m_start(BusinessDay::today().startOfDay()), m_end(m_start)
{
    // m_end is initialised from m_start, which is valid only while the class declares m_start
    // first, because members are built in the order of their declaration.
    m_employees = HrProviders::employeesStreamProvider(u"active"_s);
    connect(m_employees, &LiveQueryBase::changed, this, &LeaveFormController::employeesChanged);
    connect(m_employees, &LiveQueryBase::errorChanged, this, &LeaveFormController::employeesChanged);
    connect(this, &FormController::busyChanged, this, &LeaveFormController::changed);
    connect(&Localization::instance(), &Localization::languageChanged, this, &LeaveFormController::employeesChanged);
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

bool LeaveFormController::employeesReady() const { return m_employees && m_employees->isReady(); }

void LeaveFormController::setEmployeeId(qint64 id)
{
    if (id == m_employee)
        return;
    m_employee = id;
    emit changed();
}

void LeaveFormController::setLeaveType(const QString& type)
{
    // An empty type is ignored, so a field that clears itself does not wipe the choice made
    // before.
    if (type.isEmpty() || type == m_type)
        return;
    m_type = type;
    emit changed();
}

QString LeaveFormController::startLabel() const
{
    return t(u"ui_hr.leave.start"_s, {{u"date"_s, LeaveScreenController::dayMonth(m_start)}});
}

QString LeaveFormController::endLabel() const
{
    return t(u"ui_hr.leave.end"_s, {{u"date"_s, LeaveScreenController::dayMonth(m_end)}});
}

int LeaveFormController::dayCount() const { return int(HrService::totalDays(m_start, m_end)); }

void LeaveFormController::pickStart(const QDate& day)
{
    if (!day.isValid())
        return;
    m_start = day.startOfDay();
    // A start after the end pulls the end along: with 3 to 5 March set, picking the 8th gives a
    // request for the 8th alone.
    if (m_end < m_start)
        m_end = m_start;
    emit changed();
}

void LeaveFormController::pickEnd(const QDate& day)
{
    if (!day.isValid())
        return;
    m_end = day.startOfDay();
    emit changed();
}

void LeaveFormController::submit(const QString& reason) { submitAsync(reason); }

QCoro::Task<bool> LeaveFormController::submitAsync(QString reason)
{
    // An id of 0 or below means that no employee has been chosen.
    if (m_employee <= 0 || busy())
        co_return false;
    // Whoever the menu lets in may record a request: either key will do.
    if (!AccessControlProvider::instance().canAny({u"hr.leave.request"_s, u"hr.leave.approve"_s})
        && refuseWithout(u"hr.leave.request"_s))
        co_return false;
    QPointer<LeaveFormController> self(this);
    setBusy(true);
    const QString trimmed = reason.trimmed();
    QString error;
    try {
        // A reason of nothing but spaces is sent as no reason.
        co_await HrProviders::hrServiceProvider().requestLeave(m_employee, m_type, m_start, m_end,
            trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
    } catch (...) {
        error = hrErrorMessage(std::current_exception());
    }
    if (!self)
        co_return error.isEmpty();
    self->setBusy(false);
    if (!error.isEmpty()) {
        self->showError(t(u"ui_hr.common.error"_s, {{u"error"_s, error}}));
        co_return false;
    }
    // Emitted on success only. After a failure the form keeps its entries and, with busy cleared,
    // can be sent again.
    emit self->saved(QVariant());
    co_return true;
}

// --- My HR page -----------------------------------------------------------------------

MyHrController::MyHrController(QObject* parent) : QObject(parent)
{
    m_value = HrOnlineProviders::myHrProvider().watch(HrOnlineProviders::myKey(), &m_watcher);
    connect(m_value, &RemoteValue::changed, this, &MyHrController::changed);
}

MyHrController::~MyHrController() = default;

namespace hr_attendance_controllers {

// Gives null with no value, with a failed state even if an older value is held, and with a value
// of another type. The type test has to come before the cast, which reads the variant's raw data.
// The pointer belongs to that variant, so each getter asks again instead of storing it.
const MyHrDto* myHrOf(const RemoteValue* v)
{
    if (!v || !v->hasValue() || v->state() == RemoteValue::State::Failed)
        return nullptr;
    const QVariant& held = v->value();
    return held.metaType() == QMetaType::fromType<MyHrDto>() ? static_cast<const MyHrDto*>(held.constData()) : nullptr;
}

} // namespace hr_attendance_controllers

// With a value at hand this stays false during a later fetch, so the page keeps its content in the
// meantime.
bool MyHrController::loading() const { return m_value && !myHrOf(m_value) && m_value->state() != RemoteValue::State::Failed; }
bool MyHrController::failed() const { return m_value && m_value->state() == RemoteValue::State::Failed; }
QString MyHrController::employeeId() const { return myHrOf(m_value) ? myHrOf(m_value)->id : QString(); }
QString MyHrController::name() const { return myHrOf(m_value) ? myHrOf(m_value)->name : QString(); }
QString MyHrController::designation() const { return myHrOf(m_value) ? myHrOf(m_value)->designation : QString(); }

QVariantList MyHrController::attendance() const
{
    QVariantList out;
    // The entry keyed total is left out of the list, and the others keep the order they came in.
    if (const MyHrDto* me = myHrOf(m_value))
        for (const auto& [status, count] : me->attendance)
            if (status != u"total")
                out << QVariantMap{{u"label"_s, attendanceStatusLabel(status)}, {u"count"_s, count}};
    return out;
}

QString MyHrController::days(double value)
{
    // A value that is not finite counts as 0.
    if (!std::isfinite(value))
        value = 0;
    if (value == std::floor(value))
        return QString::number(qint64(value));
    // Whole numbers were handled above, before any rounding: 12 reads 12, 7.25 reads 7.3, and 7.96
    // reads 8.0 with its decimal.
    return QString::number(std::round(value * 10) / 10, 'f', 1);
}

QVariantList MyHrController::balances() const
{
    QVariantList out;
    if (const MyHrDto* me = myHrOf(m_value))
        for (const LeaveBalanceDto& b : me->leaveBalance)
            out << QVariantMap{{u"title"_s, leaveTypeLabel(b.leaveType)}, {u"accrued"_s, b.accrued},
                {u"figure"_s, days(b.remaining) + u" / "_s + days(b.entitled)}, {u"left"_s, b.remaining > 0}};
    return out;
}

QString MyHrController::payslipTitle(qint64 month, qint64 year)
{
    static const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Keeps names[m - 1] inside its twelve entries: a month of 0 is shown as January and 13 as
    // December.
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
    // Only marks the value as outdated; whatever follows comes back through the changed signal
    // connected in the constructor.
    if (m_value)
        m_value->invalidate();
}

// --- Apply for leave ------------------------------------------------------------------

ApplyLeaveController::ApplyLeaveController(QObject* parent)
    : FormController(parent), m_start(BusinessDay::today()), m_end(m_start)
{
}

ApplyLeaveController::~ApplyLeaveController() = default;

void ApplyLeaveController::setEmployeeId(const QString& id)
{
    // The id is a text here, unlike the local number in LeaveFormController, and nothing can be
    // submitted while it is empty.
    if (id == m_employeeId)
        return;
    m_employeeId = id;
    emit changed();
}

void ApplyLeaveController::setLeaveType(const QString& type)
{
    if (type.isEmpty() || type == m_type)
        return;
    m_type = type;
    emit changed();
}

QString ApplyLeaveController::startLabel() const { return AttendanceRosterController::dayMonthYear(m_start); }
QString ApplyLeaveController::endLabel() const { return AttendanceRosterController::dayMonthYear(m_end); }

void ApplyLeaveController::pickStart(const QDate& day)
{
    if (!day.isValid())
        return;
    m_start = day;
    // Keeps the range from turning round when the start moves past the end, as in the other leave
    // form; the dates here are plain days without a time.
    if (m_end < m_start)
        m_end = m_start;
    emit changed();
}

void ApplyLeaveController::pickEnd(const QDate& day)
{
    if (!day.isValid())
        return;
    m_end = day;
    emit changed();
}

void ApplyLeaveController::submit(const QString& reason) { submitAsync(reason); }

QCoro::Task<bool> ApplyLeaveController::submitAsync(QString reason)
{
    if (busy() || m_employeeId.isEmpty())
        co_return false;
    QPointer<ApplyLeaveController> self(this);
    // Blocks a second submission while the first one is on its way.
    setBusy(true);
    const QString trimmed = reason.trimmed();
    QString error;
    try {
        co_await HrEmployeeActions{}.applyLeave(m_employeeId, m_type, m_start, m_end,
            trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
    } catch (...) {
        error = hrErrorMessage(std::current_exception());
    }
    if (!self)
        co_return error.isEmpty();
    self->setBusy(false);
    if (!error.isEmpty()) {
        self->showError(u"Error: "_s + error);
        co_return false;
    }
    self->showSuccess(t(u"auto.leave_request_submitted"_s));
    // Comes last on purpose: nothing after the signal touches the form, so a handler is free to
    // close it.
    emit self->saved(QVariant());
    co_return true;
}

} // namespace brovan
