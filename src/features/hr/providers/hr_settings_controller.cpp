/*
 * Shows the HR settings in three sections (0 the shifts, 1 a year's holidays, 2 the weekend and
 * pay rules) and sends the changes to shifts and holidays. One held value serves all sections and
 * its type changes with m_section, so each reader checks the section before it unpacks the value.
 * The writes all pass through changeAsync(), where the name of the change decides the permission,
 * the request and what dialogDone() reports.
 */
#include "features/hr/providers/hr_settings_controller.h"

#include "core/utils/assign.h"
#include "features/hr/providers/hr_pay_text.h"
#include "core/access/access_control_provider.h"
#include "core/database/generated/hr.g.h"
#include "core/l10n/localization.h"
#include "core/ui/remote_value.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/hr/data/hr_config_api.h"
#include "features/hr/data/hr_employee_api.h"
#include "features/hr/data/hr_errors.h"
#include "features/hr/providers/hr_online_providers.h"
#include "core/utils/business_day.h"

#include <charconv>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace hr_pay_controllers;

HrSettingsController::HrSettingsController(QObject* parent)
    : FormController(parent), m_year(BusinessDay::today().year())
{
    // The rights behind canShifts() and canHolidays() can change while the page is open, so it has
    // to read them again.
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &HrSettingsController::changed);
    connect(&Localization::instance(), &Localization::languageChanged, this, &HrSettingsController::changed);
    m_value.hold([this](QObject* watcher) {
        // Each source holds another type, and the readers below unpack by section number; the
        // order here and the checks there must agree. Only the holidays are keyed by year.
        RemoteValueCache& cache = m_section == 0 ? HrOnlineProviders::shiftsProvider()
            : m_section == 1                     ? HrOnlineProviders::holidaysProvider()
                                                 : HrOnlineProviders::hrSettingsProvider();
        return cache.watch(m_section == 1 ? HrOnlineProviders::yearKey(m_year) : HrOnlineProviders::myKey(), watcher);
    });
    connect(&m_value, &HeldServerValue::changed, this, &HrSettingsController::changed);
}

HrSettingsController::~HrSettingsController() = default;

void HrSettingsController::setSection(int s)
{
    if (!assignIfChanged(m_section, s))
        return;
    // Watched anew before changed goes out, so the page does not read the last section's value
    // under the new number.
    watchSection();
    emit changed();
}

void HrSettingsController::setYear(int y)
{
    if (!assignIfChanged(m_year, y))
        return;
    // Only the holidays depend on the year. In another section it is just stored, and the holidays
    // are asked for with it once they are opened; changed still goes out because pickerStart()
    // moves too.
    if (m_section == 1)
        watchSection();
    emit changed();
}

void HrSettingsController::watchSection()
{
    m_value.rewatch();
}

QString HrSettingsController::state() const
{
    return stateOf(m_value);
}
QString HrSettingsController::loadError() const
{
    return hrFailureText(m_value);
}

QVariantList HrSettingsController::shifts() const
{
    QVariantList out;
    // The section is checked first because the held QVariant may be of another section's type,
    // from which value<>() would only give an empty list.
    if (m_section != 0 || !m_value->hasValue())
        return out;
    for (const ShiftDto& s : m_value->value().value<std::vector<ShiftDto>>()) {
        // Below 1 the shift has no half-day limit and only the grace is named. A grace of 15 with
        // a limit of 120 names both, and a limit of 0 names the 15 alone.
        const QString grace = s.halfDayAfterMinutes < 1
            ? tr_(u"auto.grace_minutes"_s, {{u"grace"_s, Fmt::localiseDigits(QString::number(s.graceMinutes))}})
            : tr_(u"auto.grace_minutes_with_half_day"_s,
                {{u"grace"_s, Fmt::localiseDigits(QString::number(s.graceMinutes))}, {u"halfDay"_s, Fmt::localiseDigits(QString::number(s.halfDayAfterMinutes))}});
        // Kept as the server has them ("09:00"), shown in the page's digits.
        QString times = Fmt::localiseDigits(s.startTime) + u" \u2013 "_s + Fmt::localiseDigits(s.endTime);
        // Marks a shift that ends on the next day, where an end such as 06:00 after a start of
        // 22:00 would otherwise look reversed.
        if (s.crossesMidnight())
            times += u" ("_s + tr_(u"auto.night_shift"_s) + u')';
        out << QVariantMap{{u"id"_s, s.id}, {u"label"_s, s.label()}, {u"times"_s, times}, {u"grace"_s, grace},
            {u"isDefault"_s, s.isDefault}, {u"isActive"_s, s.isActive}};
    }
    return out;
}

QVariantList HrSettingsController::holidays() const
{
    QVariantList out;
    if (m_section != 1 || !m_value->hasValue())
        return out;
    // The name and the date in the page's language: the Bengali name where the holiday
    // has one, the date in the shared date form.
    for (const HolidayDto& h : m_value->value().value<std::vector<HolidayDto>>())
        out << QVariantMap{{u"id"_s, h.id}, {u"name"_s, Fmt::bengali() && h.nameBn && !h.nameBn->isEmpty() ? *h.nameBn : h.name},
            {u"date"_s, Fmt::date(h.date)}};
    return out;
}

// Takes a fraction and rounds it to a tenth of a percent: 0.0833 becomes 83.3, rounds to 83, and
// gives "8.3%"; 0.1 gives "10.0%".
QString HrSettingsController::percentText(double rate)
{
    return QString::number(std::round(rate * 1000.0) / 10.0, 'f', 1) + u'%';
}

QString HrSettingsController::multiplierText(double m)
{
    char buf[64];
    // std::to_chars writes the shortest text that reads back as the same number, and no closing
    // zero, so the length comes from r.ptr. 1.25 stays "1.25" where a fixed number of decimals
    // could cut it.
    const auto r = std::to_chars(buf, buf + sizeof buf, m);
    QString s = QString::fromLatin1(buf, int(r.ptr - buf));
    // A whole number gets its decimal: 2 becomes "2.0×", while 1.5 is left as "1.5×". A text with
    // an exponent is left alone, since ".0" after it would be no number.
    if (!s.contains(u'.') && !s.contains(u'e'))
        s += u".0"_s;
    return s + u"\u00D7"_s;
}

QString HrSettingsController::weekend() const
{
    if (m_section != 2 || !m_value->hasValue())
        return QString();
    const HrSettingsDto d = m_value->value().value<HrSettingsDto>();
    const QStringList names = kWeekdayNames();
    QStringList out;
    // The days are places in the list of weekday names. One outside 0 to 6 is left out, so that it
    // adds no empty name between the commas.
    for (int day : d.weekendDays)
        if (day >= 0 && day <= 6)
            out << names.value(day);
    return out.join(u", "_s);
}

QVariantList HrSettingsController::rules() const
{
    if (m_section != 2 || !m_value->hasValue())
        return {};
    const HrSettingsDto d = m_value->value().value<HrSettingsDto>();
    // Translates the label but not the value, so callers pass a label key and a finished text.
    const auto row = [](const QString& label, const QString& value) {
        return QVariantMap{{u"label"_s, tr_(label)}, {u"value"_s, value}};
    };
    // A disabled employer share shows as off even if a rate is still stored.
    QVariantList pf{row(u"ui_hr.settings.employee_share"_s, percentText(d.pfEmployeeRate)),
        row(u"ui_hr.settings.employer_share"_s,
            d.pfEmployerEnabled ? percentText(d.pfEmployerRate) : tr_(u"ui_hr.settings.off"_s)),
        row(u"ui_hr.settings.ot_multiplier"_s, multiplierText(d.otMultiplier)),
        row(u"ui_hr.settings.hours_per_day"_s, Fmt::qty(d.standardHoursPerDay))};
    QVariantList leave;
    // Built without row(), because leaveTypeLabel() gives the label itself and not a key to
    // translate.
    for (const auto& [type, days] : d.leaveEntitlements)
        leave << QVariantMap{{u"label"_s, leaveTypeLabel(type)},
            {u"value"_s, tr_(u"auto.days_count"_s, {{u"count"_s, Fmt::qty(days)}})}};
    leave << row(u"ui_hr.settings.balance_check"_s,
        d.enforceLeaveBalance ? tr_(u"auto.mandatory"_s) : tr_(u"ui_hr.settings.relaxed"_s));
    // Zero days a year means no gratuity, and the minimum years are then not shown either, as they
    // would apply to nothing.
    QVariantList separation{row(u"ui_hr.settings.gratuity"_s,
                                d.gratuityDaysPerYear > 0 ? tr_(u"auto.gratuity_days_per_year"_s,
                                                                {{u"days"_s, Fmt::qty(d.gratuityDaysPerYear)},
                                                                    {u"minYears"_s, Fmt::qty(d.gratuityMinYears)}})
                                                          : tr_(u"ui_hr.settings.none"_s)),
        row(u"ui_hr.settings.leave_encashment"_s,
            d.encashUnusedLeave ? tr_(u"ui_hr.settings.paid"_s) : tr_(u"ui_hr.settings.not_paid"_s))};
    QVariantList tax{
        row(u"auto.salary_deduction"_s, d.taxEnabled ? tr_(u"ui_hr.settings.on"_s) : tr_(u"ui_hr.settings.off"_s))};
    return {QVariantMap{{u"title"_s, tr_(u"ui_hr.settings.pf_ot"_s)}, {u"rows"_s, pf}},
        QVariantMap{{u"title"_s, tr_(u"ui_hr.settings.leave_entitlement"_s)}, {u"rows"_s, leave}},
        QVariantMap{{u"title"_s, tr_(u"ui_hr.settings.separation"_s)}, {u"rows"_s, separation}},
        QVariantMap{{u"title"_s, tr_(u"ui_hr.settings.income_tax"_s)}, {u"rows"_s, tax}}};
}

// This right and the one in canHolidays() are the same two that changeAsync() demands; if they
// differ, the page offers a change that is then refused.
bool HrSettingsController::canShifts() const
{
    return payCan(u"hr.employee.manage"_s);
}
bool HrSettingsController::canHolidays() const
{
    return payCan(u"hr.attendance.manage"_s);
}

QDate HrSettingsController::pickerStart() const
{
    const QDate today = BusinessDay::today();
    // 29 February of a year without one opens on 1 March.
    const QDate d(m_year, today.month(), today.day());
    return d.isValid() ? d : QDate(m_year, 3, 1);
}

QDateTime HrSettingsController::pickerStartValue() const
{
    return BusinessDay::pickerValue(pickerStart());
}

void HrSettingsController::retry()
{
    if (m_value)
        m_value->invalidate();
}

void HrSettingsController::createShift(const QString& name, const QString& start, const QString& end, const QString& grace)
{
    // A blank name ends here without a message and nothing is sent.
    if (name.trimmed().isEmpty())
        return;
    // Read as every typed number is (Bengali digits too). Empty is the sheet's 15; a text
    // that is no whole number of a day's minutes is refused with its reason, never sent as 15.
    int minutes = 15;
    if (const QString g = grace.trimmed(); !g.isEmpty()) {
        const TypedNumber n = checkTypedNumber(g, NumberRule::NonNegative);
        if (!n.ok()) {
            showError(n.error(tr_(u"ui_hr.settings.grace_minutes"_s)));
            return;
        }
        // 1440 is 24 times 60. "0" and "1440" pass, while "7.5" and "1441" are refused; after this
        // test the cast to int below loses nothing.
        if (*n.value != std::floor(*n.value) || *n.value > 1440) {
            showError(tr_(u"ui_hr.settings.grace_whole"_s));
            return;
        }
        minutes = int(*n.value);
    }
    // The sheet shows its times in the page's digits; the server is sent "09:00".
    changeAsync(u"createShift"_s, {}, {name.trimmed(), Fmt::latinDigits(start.trimmed()), Fmt::latinDigits(end.trimmed()), minutes});
}
// Takes the state the shift has now and sends the opposite: an active one is switched off.
void HrSettingsController::toggleShift(const QString& id, bool active)
{
    changeAsync(u"toggleShift"_s, id, {!active});
}
void HrSettingsController::deleteShift(const QString& id)
{
    changeAsync(u"deleteShift"_s, id, {});
}
void HrSettingsController::addHoliday(const QDate& date, const QString& name)
{
    if (name.trimmed().isEmpty() || !date.isValid())
        return;
    changeAsync(u"addHoliday"_s, {}, {date, name.trimmed()});
}
void HrSettingsController::deleteHoliday(const QString& id)
{
    // The year goes along with the id and is fixed at this moment, so choosing another year during
    // the write does not alter the request.
    changeAsync(u"deleteHoliday"_s, id, {m_year});
}

// The arguments are taken by value because the callers above drop the task and return while the
// request is still running; references would by then point at nothing.
QCoro::Task<bool> HrSettingsController::changeAsync(QString what, QString id, QVariantList args)
{
    // The right follows from the name: one containing "Shift", with that capital, needs the
    // employee right, and any other the attendance right. A new change must be named to fit.
    const QString need = what.contains(u"Shift"_s) ? u"hr.employee.manage"_s : u"hr.attendance.manage"_s;
    // A running write is checked first, so a second tap is dropped before the right is even looked
    // at.
    if (busy() || refuseWithout(need))
        co_return false;
    co_return co_await runWrite(
        [what, id, args]() -> QCoro::Task<> {
            // The arguments are read by position in the order the callers listed them. A name not
            // matched by a branch ends in the last one and deletes a holiday, so a new change
            // needs its own branch above it.
            const HrEmployeeActions actions;
            if (what == u"createShift"_s)
                co_await actions.createShift(
                    args.value(0).toString(), args.value(1).toString(), args.value(2).toString(), args.value(3).toInt());
            else if (what == u"toggleShift"_s)
                co_await actions.setShiftActive(id, args.value(0).toBool());
            else if (what == u"deleteShift"_s)
                co_await actions.deleteShift(id);
            else if (what == u"addHoliday"_s)
                co_await actions.addHoliday(args.value(0).toDate(), args.value(1).toString());
            else
                co_await actions.deleteHoliday(id, args.value(0).toInt());
        },
        {.wordFailure = hrErrorMessage, .done = [this, what] { emit dialogDone(what); }});
}

} // namespace brovan
