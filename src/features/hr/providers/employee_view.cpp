/*
 * Turns employee records into what the people screens show: search results, translated labels and
 * a map of finished texts per employee. EmployeeSearchIndex takes a list through reset and then
 * answers searches with positions in that list, which also address its row caches. employeeViewMap
 * draws on the label, money and date helpers, so its maps are tied to the language in use when
 * they are built. The company stamp is put on a map separately and compared with the current
 * database scope later.
 */
#include "features/hr/providers/employee_view.h"

#include "core/database/db_scope.h"
#include "core/l10n/localization.h"
#include "core/l10n/page_name.h"
#include "core/ui/remote_value.h"
#include "core/utils/fmt.h"
#include "features/hr/data/hr_money.h"
#include "features/hr/data/service_book_api.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace hr_people_controllers {

// The text is fixed at the time of the call, so whoever keeps it on screen has to ask again after
// a language switch.
QString tr(const QString& key, const QVariantMap& args)
{
    return Localization::instance().t(key, args);
}

std::optional<Employee> findEmployee(const std::vector<Employee>& rows, qint64 id)
{
    // A linear scan that hands out a copy, so the result outlives the list it came from.
    for (const Employee& e : rows)
        if (e.id == id)
            return e;
    return std::nullopt;
}

// The value is tested before the failure, so a card that still holds a value stays "ready" even
// when its state is Failed. "none" means there is no source at all, as for an employee without a
// server id.
QVariantMap cardState(RemoteValue* v)
{
    if (!v)
        return {{u"state"_s, u"none"_s}};
    if (v->hasValue())
        return {{u"state"_s, u"ready"_s}};
    if (v->state() == RemoteValue::State::Failed)
        return {{u"state"_s, u"failed"_s}, {u"error"_s, v->error()}};
    return {{u"state"_s, u"loading"_s}};
}

} // namespace hr_people_controllers

namespace hpc = hr_people_controllers;

std::vector<QVariant>& EmployeeSearchIndex::listRowCache(const QString& language) const
{
    // After a reset the cache is empty, so the sizes differ and it is filled with one invalid
    // QVariant per employee, to be replaced when that row is made. Slots follow the positions in
    // m_rows, as the matches do.
    if (m_listRows.size() != m_rows.size() || m_listLanguage != language) {
        m_listRows.assign(m_rows.size(), QVariant());
        m_listLanguage = language;
    }
    return m_listRows;
}

std::vector<QVariant>& EmployeeSearchIndex::pickerRowCache(const QString& language) const
{
    // The picker keeps its own language mark. With a shared one, the cache refreshed first after a
    // switch would make the other look current while it still held texts in the old language.
    if (m_pickerRows.size() != m_rows.size() || m_pickerLanguage != language) {
        m_pickerRows.assign(m_rows.size(), QVariant());
        m_pickerLanguage = language;
    }
    return m_pickerRows;
}

void EmployeeSearchIndex::reset(const std::vector<Employee>& rows)
{
    m_rows = rows;
    // Both caches must be emptied even when the new list is as long as the last, since the size
    // test alone would then keep the old rows.
    m_listRows.clear();
    m_pickerRows.clear();
    m_folded.clear();
    m_folded.reserve(rows.size());
    // One folded entry per employee, in the same order, because the searches read m_folded[i] and
    // m_rows[i] as a pair. Absent texts fold to empty ones.
    for (const Employee& e : rows)
        m_folded.push_back(Folded{e.fullName.toLower(), e.fullNameBn.value_or(QString()).toLower(),
            e.designation.value_or(QString()).toLower(), e.employeeNumber.toLower()});
}

std::vector<int> EmployeeSearchIndex::listMatches(const QString& typed) const
{
    std::vector<int> out;
    out.reserve(m_rows.size());
    // Blanks are trimmed only to decide whether to keep every row. The search itself keeps them,
    // so "rahim " finds the name "Rahim Uddin" but not the name "Rahim".
    const bool all = typed.trimmed().isEmpty();
    const QString q = typed.toLower();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Folded& f = m_folded[i];
        if (all || f.name.contains(q) || f.designation.contains(q) || f.number.contains(q))
            out.push_back(int(i));
    }
    return out;
}

std::vector<int> EmployeeSearchIndex::pickerMatches(const QString& typed) const
{
    std::vector<int> out;
    const QString q = typed.trimmed().toLower();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Employee& e = m_rows[i];
        // Skipped before the text is looked at, so an empty search leaves these employees out as
        // well.
        if (!e.remoteId)
            continue;
        const Folded& f = m_folded[i];
        if (q.isEmpty() || f.name.contains(q) || (e.fullNameBn && f.nameBn.contains(q)) || f.number.contains(q)
            || (e.mobile && e.mobile->contains(q)) || (e.designation && f.designation.contains(q)))
            out.push_back(int(i));
    }
    return out;
}

std::vector<Employee> filterEmployees(const std::vector<Employee>& employees, const QString& query)
{
    // Each call copies and folds the whole list for a single search, so repeated searches are
    // better served by a kept index. The index keeps the order, so its positions fit employees
    // directly.
    EmployeeSearchIndex index;
    index.reset(employees);
    std::vector<Employee> out;
    for (int i : index.pickerMatches(query))
        out.push_back(employees[size_t(i)]);
    return out;
}

QString employeeStatusLabel(const QString& status)
{
    // The status becomes part of the translation key, "active" giving ui_hr.profile.status_active.
    // A new status therefore needs both its text and a place in this test.
    if (status == u"active"_s || status == u"inactive"_s || status == u"terminated"_s)
        return hpc::tr(u"ui_hr.profile.status_"_s + status);
    return status;
}

QString employmentTypeLabel(const QString& type)
{
    if (type == u"permanent"_s || type == u"contract"_s || type == u"part_time"_s || type == u"intern"_s)
        return hpc::tr(u"ui_hr.profile.type_"_s + type);
    return type;
}

QString reviewStatusLabel(const QString& status)
{
    if (status == u"draft"_s || status == u"submitted"_s || status == u"acknowledged"_s)
        return hpc::tr(u"ui_hr.labels.review_"_s + status);
    return status;
}

QString storedAmountText(double value)
{
    if (!std::isfinite(value))
        return u"0"_s;
    // Exact to the paisa at most, without trailing zeros or grouping, in the page's
    // digits (the typed-number reader reads both kinds back).
    QString s = Fmt::fixed(value);
    // Only zeros after a decimal point may go, or 100 would shrink to 1. 1500.50 becomes 1500.5,
    // while 1500.00 loses its zeros and then the bare point. This comes before the digits are
    // localised because it looks for the ASCII zero.
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    // A text of -0.00 has been trimmed to -0 by now and is shown as 0.
    return Fmt::localiseDigits(s == u"-0"_s ? u"0"_s : s);
}

namespace {
const QString kChosenIn = u"chosenIn"_s;
} // namespace

void stampChosenCompany(QVariantMap& employee)
{
    employee.insert(kChosenIn, currentDbScope().digest());
}

bool chosenInThisCompany(const QVariantMap& employee)
{
    const auto it = employee.constFind(kChosenIn);
    // The digest is read anew on each call, so the same map can pass before a company switch and
    // fail after it.
    return it == employee.cend() || it->toString() == currentDbScope().digest();
}

QString employeeInitial(const QString& shownName)
{
    return shownName.isEmpty() ? u"?"_s : shownName.left(1).toUpper();
}

QVariantMap employeeViewMap(const Employee& e)
{
    const QString display = pageName(e.fullName, e.fullNameBn);
    // Taken from the shown name, not from fullName, so the badge and the name beside it agree in
    // either language.
    const QString initial = employeeInitial(display);
    QStringList sub;
    // Only filled parts are collected, so the joined subtitle has no stray separator.
    if (e.employeeNumber.size())
        sub << e.employeeNumber;
    if (e.designation && !e.designation->isEmpty())
        sub << *e.designation;
    QVariantList lines;
    const auto line = [&lines](const char* key, const QString& value) {
        lines.append(QVariantMap{{u"label"_s, hpc::tr(QString::fromLatin1(key))}, {u"value"_s, value}});
    };
    line("ui_hr.profile.id", e.employeeNumber);
    if (e.designation && !e.designation->isEmpty())
        line("ui_hr.add_employee.designation", *e.designation);
    line("ui_hr.profile.joined", Fmt::date(e.joinDate));
    line("ui_hr.profile.type", employmentTypeLabel(e.employmentType));
    // Pay types on the wage ledger show their rate with its unit, a missing rate counting as 0;
    // the others show the basic salary. One of the two lines is always present.
    if (HrMoney::usesWageLedger(e.payType))
        line("ui_hr.profile.wage", Fmt::money(e.payRate.value_or(0)) + HrMoney::payRateUnit(e.payType));
    else
        line("ui_hr.add_employee.basic", Fmt::money(e.basicSalary));
    if (e.mobile && !e.mobile->isEmpty())
        line("ui_hr.profile.mobile", *e.mobile);
    if (e.nid && !e.nid->isEmpty())
        line("ui_hr.profile.nid", *e.nid);
    if (e.mobileBankingNumber && !e.mobileBankingNumber->isEmpty())
        line("ui_hr.profile.mobile_banking", HrMoney::paymentMethodLabel(e.mobileBankingMethod) + u" "_s + *e.mobileBankingNumber);
    if (e.bankAccountNumber && !e.bankAccountNumber->isEmpty())
        line("ui_hr.profile.bank_account", *e.bankAccountNumber);

    QVariantList book;
    const auto bookLine = [&book](const char* key, const QString& value) {
        book.append(QVariantMap{{u"label"_s, hpc::tr(QString::fromLatin1(key))}, {u"value"_s, value}});
    };
    // Absent and empty texts count the same here: neither gets a line.
    const auto some = [](const std::optional<QString>& v) { return v && !v->isEmpty(); };
    if (some(e.fatherName))
        bookLine("ui_hr.service_book.father", *e.fatherName);
    if (some(e.motherName))
        bookLine("ui_hr.service_book.mother", *e.motherName);
    if (e.dateOfBirth)
        bookLine("ui_hr.service_book.dob", Fmt::date(*e.dateOfBirth));
    if (some(e.gender)) {
        const QString g = *e.gender;
        // The value is built into the translation key, so one outside these three is shown as
        // stored.
        const bool known = g == u"male"_s || g == u"female"_s || g == u"other"_s;
        bookLine("ui_hr.service_book.gender", known ? hpc::tr(u"auto.gender_"_s + g) : g);
    }
    if (some(e.bloodGroup))
        bookLine("ui_hr.service_book.blood_group", *e.bloodGroup);
    if (some(e.emergencyContactName))
        bookLine("ui_hr.service_book.emergency_contact",
            *e.emergencyContactName + (some(e.emergencyContactPhone) ? u" · "_s + *e.emergencyContactPhone : QString()));
    if (some(e.presentAddress))
        bookLine("ui_hr.service_book.present_address", *e.presentAddress);
    if (some(e.permanentAddress))
        bookLine("ui_hr.service_book.permanent_address", *e.permanentAddress);
    if (e.probationEndDate)
        bookLine("ui_hr.service_book.probation_end", Fmt::date(*e.probationEndDate));
    if (e.contractEndDate)
        bookLine("ui_hr.service_book.contract_end", Fmt::date(*e.contractEndDate));

    // With number E12 and designation Cook, listSubtitle is "Cook · E12" and pickerSubtitle "E12 ·
    // Cook". Without a designation the list puts the general word for an employee in its place,
    // while the picker shows E12 alone. A photo address of blanks counts as no photo.
    return QVariantMap{{u"id"_s, e.id}, {u"remoteId"_s, e.remoteId.value_or(QString())}, {u"synced"_s, e.remoteId.has_value()},
        {u"fullName"_s, e.fullName}, {u"displayName"_s, display}, {u"initial"_s, initial},
        {u"designation"_s, e.designation.value_or(QString())}, {u"employeeNumber"_s, e.employeeNumber},
        {u"listSubtitle"_s, (e.designation && !e.designation->isEmpty() ? *e.designation : hpc::tr(u"ui_hr.common.employee"_s))
                + u" · "_s + e.employeeNumber},
        {u"pickerSubtitle"_s, sub.join(u" · "_s)}, {u"status"_s, e.status}, {u"statusLabel"_s, employeeStatusLabel(e.status)},
        {u"terminated"_s, e.status == u"terminated"_s},
        {u"terminatedOn"_s, e.terminateDate ? Fmt::date(*e.terminateDate) : u"—"_s},
        {u"identity"_s, lines}, {u"serviceBook"_s, book},
        {u"photoSource"_s, ServiceBookApi::photoSource(e.photoUrl)},
        {u"hasPhoto"_s, e.photoUrl && !e.photoUrl->trimmed().isEmpty()}};
}
} // namespace brovan
