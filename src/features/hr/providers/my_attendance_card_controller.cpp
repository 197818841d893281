#include "features/hr/providers/my_attendance_card_controller.h"

#include "features/hr/providers/hr_attendance_shared.h"
#include "core/l10n/localization.h"
#include "core/network/api_error.h"
#include "core/utils/fmt.h"
#include "features/hr/data/hr_employee_api.h"
#include "features/hr/providers/hr_provider.h"
#include "platform/platform.h"
#include "platform/position.h"
#include "core/utils/business_day.h"
#include "platform/clock.h"

#include <QTime>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace hr_attendance_controllers;

MyAttendanceCardController::MyAttendanceCardController(QObject* parent) : FormController(parent)
{
    connect(&Localization::instance(), &Localization::languageChanged, this, &MyAttendanceCardController::changed);
    m_dayTurn.setSingleShot(true);
    connect(&m_dayTurn, &QTimer::timeout, this, [this] {
        if (BusinessDay::dayOf(Platform::clock().now()) == m_day) {
            armDayTurn();
            return;
        }
        // Past the shop's midnight: the new day's row, and none of this card's check-out
        // of the day before (its check-in stays, so its check-out is refused with words).
        m_checkOut.clear();
        watchToday();
        emit changed();
    });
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
    self->m_employeeId = profile->id;
    self->m_name = profile->name;
    self->watchToday();
    emit self->changed();
}

void MyAttendanceCardController::watchToday()
{
    for (LiveQueryBase* q : {m_staff.data(), m_today.data()})
        if (q)
            disconnect(q, nullptr, this, nullptr);
    // The shop's day by the program's clock, the one the check-in is booked on.
    m_day = BusinessDay::dayOf(Platform::clock().now());
    m_staff = HrProviders::employeesStreamProvider(u"active"_s);
    m_today = HrProviders::attendanceForDateProvider(m_day.startOfDay());
    for (LiveQueryBase* q : {m_staff.data(), m_today.data()})
        connect(q, &LiveQueryBase::changed, this, [this] {
            readToday();
            emit changed();
        });
    readToday();
    armDayTurn();
}

void MyAttendanceCardController::armDayTurn()
{
    // At the next day's start, and at least hourly: a sleep of the computer or a new zone
    // in the settings moves the shop's midnight, and the next look finds it.
    const qint64 untilNext = Platform::clock().now().msecsTo(BusinessDay::startOf(m_day.addDays(1)));
    m_dayTurn.start(int(std::clamp<qint64>(untilNext + 50, 1000, 3600 * 1000)));
}

void MyAttendanceCardController::readToday()
{
    m_dayStatus.clear();
    m_dayCheckIn.clear();
    m_dayCheckOut.clear();
    const auto* staff = liveRows<Employee>(m_staff);
    const auto* marks = liveRows<Attendance>(m_today);
    if (!staff || !marks)
        return;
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

QString MyAttendanceCardController::checkInTime() const
{
    if (!m_checkIn.isEmpty())
        return m_checkIn;
    // Checked out (here or in the row): the day's check-in is over.
    return m_checkOut.isEmpty() && m_dayCheckOut.isEmpty() ? m_dayCheckIn : QString();
}

QString MyAttendanceCardController::dayText() const
{
    if (!m_checkIn.isEmpty())
        return t(u"auto.checked_in_time"_s, {{u"time"_s, Fmt::localiseDigits(m_checkIn)}});
    const QString out = !m_checkOut.isEmpty() ? m_checkOut : m_dayCheckOut;
    if (!out.isEmpty())
        return t(u"ui_hr.my_attendance.checked_out"_s, {{u"time"_s, Fmt::localiseDigits(out)}});
    if (!m_dayCheckIn.isEmpty())
        return t(u"auto.checked_in_time"_s, {{u"time"_s, Fmt::localiseDigits(m_dayCheckIn)}});
    if (!m_dayStatus.isEmpty()) {
        const QString key = u"ui_hr.attendance."_s + m_dayStatus;
        const QString label = Localization::instance().has(key, Localization::instance().language())
                || Localization::instance().has(key, QString::fromLatin1(Localization::fallbackLanguage))
            ? t(key)
            : m_dayStatus;
        return t(u"ui_hr.my_attendance.marked"_s, {{u"status"_s, label}});
    }
    return t(u"ui_hr.my_attendance.not_marked"_s);
}

QString MyAttendanceCardController::twoDigits(int n) { return QString::number(n).rightJustified(2, u'0'); }

QString MyAttendanceCardController::isoOf(const QDate& d)
{
    return u"%1-%2-%3"_s.arg(d.year()).arg(twoDigits(d.month()), twoDigits(d.day()));
}

QString MyAttendanceCardController::nowTime()
{
    const QTime t = BusinessDay::wallTime(Platform::clock().now()).time();
    return twoDigits(t.hour()) + u':' + twoDigits(t.minute());
}

QString MyAttendanceCardController::failureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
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
    QString time;
    QDate day;
    bool located = false;
    co_return co_await runWrite(
        [employee = m_employeeId, &time, &day, &located]() -> QCoro::Task<> {
            const auto fix = co_await tryGetPosition();
            time = nowTime();
            day = BusinessDay::dayOf(Platform::clock().now());
            std::optional<GeoPosition> position;
            if (fix)
                position = GeoPosition{fix->latitude, fix->longitude};
            located = position.has_value();
            co_await AttendanceApi{}.checkIn(employee, isoOf(day), time, position);
        },
        {.wordFailure = failureText, .done = [this, &time, &day, &located] {
             m_checkIn = time;
             m_checkOut.clear();
             m_checkInDay = day;
             emit changed();
             showSuccess(t(located ? u"ui_hr.my_attendance.checked_in"_s : u"ui_hr.my_attendance.checked_in_no_location"_s,
                 {{u"time"_s, time}}));
         }});
}

QCoro::Task<bool> MyAttendanceCardController::checkOutAsync()
{
    if (busy() || m_checkIn.isEmpty() || m_employeeId.isEmpty())
        co_return false;
    const QString employee = m_employeeId;
    const QString in = m_checkIn;
    const QDate day = m_checkInDay;
    // A check-out belongs to its check-in's day. Past midnight a time of day alone would
    // read as earlier than the check-in, and the next day would get a stray attendance:
    // such a check-out is not sent, and the user is told who records it.
    if (BusinessDay::dayOf(Platform::clock().now()) != day) {
        m_checkIn.clear();
        m_checkInDay = {};
        emit changed();
        showError(t(u"ui_hr.my_attendance.checked_out_next_day"_s, {{u"date"_s, Fmt::date(day)}, {u"time"_s, in}}));
        co_return false;
    }
    const QString out = nowTime();
    co_return co_await runWrite(
        [employee, day, in, out]() -> QCoro::Task<> { co_await AttendanceApi{}.checkOut(employee, isoOf(day), in, out); },
        {.wordFailure = failureText, .done = [this, out] {
             m_checkIn.clear();
             m_checkOut = out;
             m_checkInDay = {};
             emit changed();
             showSuccess(t(u"ui_hr.my_attendance.checked_out"_s, {{u"time"_s, out}}));
         }});
}

} // namespace brovan
