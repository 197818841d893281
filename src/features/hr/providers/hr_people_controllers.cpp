/*
 * Backs the HR screens about employees: hub counts, list, picker, add and edit forms, service
 * book, profile and leaving. Live queries feed an EmployeeSearchIndex, whose matches become cached
 * row maps, while employeeViewMap turns a single employee into a map. Saves run the other way:
 * form values are checked, sent in a coroutine through the HR service or HrEmployeeActions, then
 * reported by showSuccess or showError. These coroutines hold a QPointer to their controller and
 * test it after the await, since the controller may be gone by then. Server cards hang on a watch
 * scope object that is deleted as a whole to let them go.
 */
#include "features/hr/providers/hr_people_controllers.h"

#include "core/access/access_control_provider.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/l10n/localization.h"
#include "core/l10n/page_name.h"
#include "core/ui/remote_value.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/hr/data/hr_employee_api.h"
#include "features/hr/data/hr_errors.h"
#include "features/hr/data/hr_money.h"
#include "features/hr/data/service_book_api.h"
#include "features/hr/providers/hr_online_providers.h"
#include "features/hr/providers/hr_pay_provider.h"
#include "features/hr/providers/hr_provider.h"
#include "platform/clock.h"
#include "platform/file_dialogs.h"
#include "platform/platform.h"
#include "core/utils/business_day.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace hr_people_controllers {

// The text comes out in the language set at the moment of the call, so a map built with it has to
// be built again after a language change.
QString tr(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

// A key that is not in the map gives an empty string, the same as a blank field, so callers need
// no separate check for a missing one.
QString textOf(const QVariantMap& values, const char* key)
{
    return values.value(QString::fromLatin1(key)).toString();
}

// A trimmed text, or none when nothing is left.
std::optional<QString> filled(const QVariantMap& values, const char* key)
{
    const QString t = textOf(values, key).trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// An absent and an invalid time both become an empty QVariant, which dateOf reads back as no date.
// A real time is cut down to its business day.
QVariant dateValue(const std::optional<QDateTime>& t)
{
    return t && t->isValid() ? QVariant(BusinessDay::dayOf(*t)) : QVariant();
}

// Brings a form's date, held as a QDateTime or as something that converts to a date, to the start
// of its day in local time. A QDate of 14 March and a QDateTime whose business day is 14 March
// therefore give the same result, and changedColumns relies on that to see an untouched date as
// unchanged.
std::optional<QDateTime> dateOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    QDate d = v.metaType().id() == QMetaType::QDateTime ? BusinessDay::dayOf(v.toDateTime()) : v.toDate();
    if (!d.isValid())
        return std::nullopt;
    return d.startOfDay();
}

QString dateText(const std::optional<QDateTime>& t)
{
    return t && t->isValid() ? Fmt::date(*t) : QString();
}

// The form's key, the employee's server key and the field's label key, in form order.
struct AmountField {
    const char* form;
    const char* server;
    const char* label;
};
// The order is part of the contract: readAmounts returns its numbers in this order, the add form
// picks them by position 0 to 3 and the edit form walks the same four positions. A row added or
// moved here has to be followed there and in amountFields.
constexpr AmountField kAmounts[] = {
    {"basic", "basicSalary", "ui_hr.advanced_sheets.basic"},
    {"houseRent", "houseRentAllowance", "ui_hr.add_employee.house_rent"},
    {"medical", "medicalAllowance", "ui_hr.add_employee.medical"},
    {"transport", "transportAllowance", "ui_hr.labels.transport"},
};

// A linear search that returns a copy, so the caller's employee stays valid when the live list
// behind it is replaced, for instance during an await.
std::optional<Employee> findEmployee(const std::vector<Employee>& rows, qint64 id)
{
    for (const Employee& e : rows)
        if (e.id == id)
            return e;
    return std::nullopt;
}

// The value is tested before the failure, so a card that already has data stays "ready" even if
// its state is Failed. "none" means that nothing is being watched, which differs from "loading".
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

// ---- search and labels ---------------------------------------------------------------

std::vector<QVariant>& EmployeeSearchIndex::listRowCache(const QString& language) const
{
    // Holds one slot per employee, at the same position as in m_rows, and an invalid QVariant
    // marks a row not built yet. The slots are emptied when the language differs, because the rows
    // carry translated text, or when the count differs, as it does after reset has cleared a
    // non-empty list.
    if (m_listRows.size() != m_rows.size() || m_listLanguage != language) {
        m_listRows.assign(m_rows.size(), QVariant());
        m_listLanguage = language;
    }
    return m_listRows;
}

// Separate from the list's cache because the picker's rows have other keys and another subtitle.
// The same position and language rules hold.
std::vector<QVariant>& EmployeeSearchIndex::pickerRowCache(const QString& language) const
{
    if (m_pickerRows.size() != m_rows.size() || m_pickerLanguage != language) {
        m_pickerRows.assign(m_rows.size(), QVariant());
        m_pickerLanguage = language;
    }
    return m_pickerRows;
}

// Copies the employees and lower-cases the searched texts once, so that typing costs no case
// folding per row. The row caches must be cleared here: a new list of the same length would
// otherwise pass the size check and show the old employees.
void EmployeeSearchIndex::reset(const std::vector<Employee>& rows)
{
    m_rows = rows;
    m_listRows.clear();
    m_pickerRows.clear();
    m_folded.clear();
    m_folded.reserve(rows.size());
    for (const Employee& e : rows)
        m_folded.push_back(Folded{e.fullName.toLower(), e.fullNameBn.value_or(QString()).toLower(),
            e.designation.value_or(QString()).toLower(), e.employeeNumber.toLower()});
}

// Returns positions in m_rows, in list order, not employee ids. Name, designation and employee
// number are searched; the Bengali name and the mobile number are searched by the picker only.
std::vector<int> EmployeeSearchIndex::listMatches(const QString& typed) const
{
    std::vector<int> out;
    out.reserve(m_rows.size());
    // Blank input, spaces included, selects everybody. Otherwise the text is matched with its
    // spaces kept, so an inner or trailing space has to occur in the field as well.
    const bool all = typed.trimmed().isEmpty();
    const QString q = typed.toLower();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Folded& f = m_folded[i];
        if (all || f.name.contains(q) || f.designation.contains(q) || f.number.contains(q))
            out.push_back(int(i));
    }
    return out;
}

// Works like listMatches, but trims the typed text and also looks in the Bengali name and the
// mobile number. The positions returned refer to m_rows, so they skip numbers: with three
// employees of whom the second has no server key, an empty query gives 0 and 2.
std::vector<int> EmployeeSearchIndex::pickerMatches(const QString& typed) const
{
    std::vector<int> out;
    const QString q = typed.trimmed().toLower();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Employee& e = m_rows[i];
        // An employee without a server key cannot be picked, whatever was typed.
        if (!e.remoteId)
            continue;
        const Folded& f = m_folded[i];
        // The optional fields are tested for presence first, as the folded copy holds an empty
        // string for an absent one. The mobile number is compared unfolded.
        if (q.isEmpty() || f.name.contains(q) || (e.fullNameBn && f.nameBn.contains(q)) || f.number.contains(q)
            || (e.mobile && e.mobile->contains(q)) || (e.designation && f.designation.contains(q)))
            out.push_back(int(i));
    }
    return out;
}

// Builds a throwaway index over the same vector, which is why the positions it returns can be used
// directly on `employees`. For repeated searches a kept index saves the copying and folding.
std::vector<Employee> filterEmployees(const std::vector<Employee>& employees, const QString& query)
{
    EmployeeSearchIndex index;
    index.reset(employees);
    std::vector<Employee> out;
    for (int i : index.pickerMatches(query))
        out.push_back(employees[size_t(i)]);
    return out;
}

// The translation key is put together from the code, so only codes known to have a key go that
// way. An unknown code is shown as it is instead of as a missing key.
QString employeeStatusLabel(const QString& status)
{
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

// Makes the opening text of an amount field. 1500 opens as "1500" and 250.5 as "250.5", and a
// value that is not finite opens as "0" so that the field never starts with unreadable text.
QString storedAmountText(double value)
{
    if (!std::isfinite(value))
        return u"0"_s;
    // Exact to the paisa at most, without trailing zeros or grouping, in the page's
    // digits (the typed-number reader reads both kinds back).
    QString s = Fmt::fixed(value);
    // Zeros may be cut only after a decimal point; without this test "1500" would shrink to "15".
    // The point itself goes last, once no decimals are left behind it.
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    // A tiny negative value rounds to "-0.00" and is cut down to "-0", which is written as a plain
    // 0. Digits are localised last because the trimming above looks for Latin characters.
    return Fmt::localiseDigits(s == u"-0"_s ? u"0"_s : s);
}

// Builds the whole map for one employee, with every text already translated and formatted. It is
// far heavier than a list row, so the lists build their own smaller maps and this one serves the
// selected, picked or profiled employee.
QVariantMap employeeViewMap(const Employee& e)
{
    const QString display = pageName(e.fullName, e.fullNameBn);
    const QString initial = display.isEmpty() ? u"?"_s : display.left(1).toUpper();
    QStringList sub;
    if (e.employeeNumber.size())
        sub << e.employeeNumber;
    if (e.designation && !e.designation->isEmpty())
        sub << *e.designation;
    QVariantList lines;
    // Appends one label and value pair. The order of the calls below is the order on the screen,
    // and optional fields that are absent or empty get no line at all.
    const auto line = [&lines](const char* key, const QString& value) {
        lines.append(QVariantMap{{u"label"_s, hpc::tr(QString::fromLatin1(key))}, {u"value"_s, value}});
    };
    line("ui_hr.profile.id", e.employeeNumber);
    if (e.designation && !e.designation->isEmpty())
        line("ui_hr.add_employee.designation", *e.designation);
    line("ui_hr.profile.joined", Fmt::date(e.joinDate));
    line("ui_hr.profile.type", employmentTypeLabel(e.employmentType));
    // Pay types that use the wage ledger show their rate with its unit, an absent rate counting as
    // 0; the others show the basic salary.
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
    // An empty string in the database counts as not set, the same as null, so no label stands
    // without a value.
    const auto some = [](const std::optional<QString>& v) { return v && !v->isEmpty(); };
    if (some(e.fatherName))
        bookLine("ui_hr.service_book.father", *e.fatherName);
    if (some(e.motherName))
        bookLine("ui_hr.service_book.mother", *e.motherName);
    if (e.dateOfBirth)
        bookLine("ui_hr.service_book.dob", Fmt::date(*e.dateOfBirth));
    if (some(e.gender)) {
        const QString g = *e.gender;
        // Only these three codes have a translation key; another value is shown as stored.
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

    // The two subtitles differ on a missing designation: the list puts the general word for an
    // employee in its place, while the picker leaves it out. Absent optionals become empty strings
    // or false, so a reader of the map finds the same keys for every employee.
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

// ---- hub ----------------------------------------------------------------------------

HrHubController::HrHubController(QObject* parent) : QObject(parent)
{
    m_active = HrProviders::employeesStreamProvider(u"active"_s);
    m_pending = HrProviders::leaveRequestsStreamProvider(u"pending"_s);
    // The two queries carry different row types, so both are cast to their common base to fit in
    // one list. Errors are connected too, because the counts below depend on them.
    for (LiveQueryBase* q : {static_cast<LiveQueryBase*>(m_active), static_cast<LiveQueryBase*>(m_pending)}) {
        connect(q, &LiveQueryBase::changed, this, &HrHubController::changed);
        connect(q, &LiveQueryBase::errorChanged, this, &HrHubController::changed);
    }
    // The counts are written in the page's digits.
    connect(&Localization::instance(), &Localization::languageChanged, this, &HrHubController::changed);
}

// Shows a dash while loading and after an error, so that a count not known is not taken for 0. A
// ready, empty list does show 0.
QString HrHubController::activeStaff() const
{
    if (!m_active->isReady() || !m_active->error().isEmpty())
        return u"—"_s;
    return Fmt::count(double(m_active->value().size()));
}

QString HrHubController::pendingLeave() const
{
    if (!m_pending->isReady() || !m_pending->error().isEmpty())
        return u"—"_s;
    return Fmt::count(double(m_pending->value().size()));
}

// ---- list ---------------------------------------------------------------------------

EmployeeListController::EmployeeListController(QObject* parent) : QObject(parent)
{
    m_live = HrProviders::employeesStreamProvider(std::nullopt);
    // The index is refilled before the rows are built, as the rows are made from it. The selection
    // is announced as well, because the selected employee's details may have changed under the
    // same id.
    const auto take = [this] {
        m_index.reset(m_live->value());
        rebuild();
        emit selectionChanged();
    };
    connect(m_live, &LiveQueryBase::changed, this, take);
    connect(m_live, &LiveQueryBase::errorChanged, this, &EmployeeListController::rowsChanged);
    // The rows name each employee in the page's language.
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        rebuild();
        emit selectionChanged();
    });
    // The live query may have had its rows before this controller connected, and then no change
    // signal need follow; the rows are taken at once in that case.
    if (m_live->isReady())
        take();
}

// An error ends the loading state even if no rows ever came, so the screen can show the error
// instead of waiting.
bool EmployeeListController::loading() const
{
    return !m_live->isReady() && m_live->error().isEmpty();
}

QString EmployeeListController::loadError() const
{
    return m_live->error();
}

// The rows are rebuilt since each carries its own "selected" mark. Choosing the same id again does
// nothing and emits nothing.
void EmployeeListController::select(qint64 id)
{
    if (id == m_selected)
        return;
    m_selected = id;
    rebuild();
    emit selectionChanged();
}

// Searches the whole index, not the filtered view, so the details stay up when the search text
// hides the selected row. The map is empty while loading, after an error, or when the id is no
// longer in the list.
QVariantMap EmployeeListController::selected() const
{
    if (loading() || !loadError().isEmpty())
        return {};
    const auto e = hpc::findEmployee(m_index.rows(), m_selected);
    return e ? employeeViewMap(*e) : QVariantMap();
}

void EmployeeListController::search(const QString& text)
{
    m_query = text;
    rebuild();
}

void EmployeeListController::retry()
{
    m_live->refresh();
}

// Builds the visible rows from the index, filling its row cache on the way, so a new search or
// selection makes only the rows not shown before. The query narrows which positions are used and
// never the cache itself.
QVariantList EmployeeListController::rowsFor(const EmployeeSearchIndex& index, const QString& query, qint64 selected)
{
    QVariantList out;
    std::optional<QString> plain;
    QHash<QString, QString> labels;
    // Must be fetched on every call with the current language, since this is the step that drops
    // rows written in another one.
    std::vector<QVariant>& made = index.listRowCache(Localization::instance().language());
    const std::vector<int> matches = index.listMatches(query);
    out.reserve(qsizetype(matches.size()));
    for (int i : matches) {
        const Employee& e = index.rows()[size_t(i)];
        QVariant& row = made[size_t(i)];
        // Built on first need. The translated word and the status labels are looked up at most
        // once per call and only when a row is really made, so a fully cached list costs no
        // translations.
        if (!row.isValid()) {
            if (!plain)
                plain = hpc::tr(u"ui_hr.common.employee"_s);
            auto label = labels.constFind(e.status);
            if (label == labels.cend())
                label = labels.insert(e.status, employeeStatusLabel(e.status));
            const QString display = pageName(e.fullName, e.fullNameBn);
            row = QVariantMap{{u"id"_s, e.id}, {u"fullName"_s, e.fullName}, {u"displayName"_s, display},
                {u"initial"_s, display.isEmpty() ? u"?"_s : display.left(1).toUpper()},
                {u"subtitle"_s, (e.designation && !e.designation->isEmpty() ? *e.designation : *plain) + u" · "_s + e.employeeNumber},
                {u"status"_s, e.status}, {u"statusLabel"_s, *label}, {u"selected"_s, false}};
        }
        // The cached row keeps "selected" false and only a copy is marked. Marking the cached one
        // would leave it selected after the user moves on, as the cache outlives the selection.
        if (e.id == selected) {
            QVariantMap chosen = row.toMap();
            chosen.insert(u"selected"_s, true);
            out.append(chosen);
        } else {
            out.append(row);
        }
    }
    return out;
}

void EmployeeListController::rebuild()
{
    m_view = rowsFor(m_index, m_query, m_selected);
    emit rowsChanged();
}

// ---- picker -------------------------------------------------------------------------

EmployeePickerController::EmployeePickerController(QObject* parent) : QObject(parent)
{
    // Only active employees are streamed here, so a person who leaves drops out of the picker by
    // the query itself, without a status test in the search.
    m_live = HrProviders::employeesStreamProvider(u"active"_s);
    const auto take = [this] {
        m_index.reset(m_live->value());
        rebuild();
    };
    connect(m_live, &LiveQueryBase::changed, this, take);
    connect(m_live, &LiveQueryBase::errorChanged, this, &EmployeePickerController::rowsChanged);
    connect(&Localization::instance(), &Localization::languageChanged, this, &EmployeePickerController::rebuild);
    if (m_live->isReady())
        take();
}

bool EmployeePickerController::loading() const
{
    return !m_live->isReady() && m_live->error().isEmpty();
}

QString EmployeePickerController::loadError() const
{
    return m_live->error();
}

void EmployeePickerController::search(const QString& text)
{
    m_query = text;
    rebuild();
}

void EmployeePickerController::retry()
{
    m_live->refresh();
}

// Returns an empty map for an employee without a server key, matching what the picker's rows
// offer. Unlike the rows, it ignores the search text.
QVariantMap EmployeePickerController::employee(qint64 id) const
{
    const auto e = hpc::findEmployee(m_index.rows(), id);
    if (!e || !e->remoteId)
        return {};
    QVariantMap m = employeeViewMap(*e);
    // The chooser's own shown name: the one in the page's language.
    m.insert(u"name"_s, m.value(u"displayName"_s));
    return m;
}

void EmployeePickerController::rebuild()
{
    m_view = rowsFor(m_index, m_query);
    emit rowsChanged();
}

// Works on the index's picker cache as the list does on its own, but needs no selection handling,
// so the cached maps go out unchanged. An employee with neither number nor designation gets an
// empty subtitle.
QVariantList EmployeePickerController::rowsFor(const EmployeeSearchIndex& index, const QString& query)
{
    QVariantList out;
    std::vector<QVariant>& made = index.pickerRowCache(Localization::instance().language());
    const std::vector<int> matches = index.pickerMatches(query);
    out.reserve(qsizetype(matches.size()));
    for (int i : matches) {
        QVariant& row = made[size_t(i)];
        if (!row.isValid()) {
            const Employee& e = index.rows()[size_t(i)];
            QStringList sub;
            if (!e.employeeNumber.isEmpty())
                sub << e.employeeNumber;
            if (e.designation && !e.designation->isEmpty())
                sub << *e.designation;
            row = QVariantMap{{u"id"_s, e.id},
                {u"name"_s, pageName(e.fullName, e.fullNameBn)},
                {u"subtitle"_s, sub.join(u" · "_s)}};
        }
        out.append(row);
    }
    return out;
}

// ---- forms --------------------------------------------------------------------------

EmployeeFormBase::EmployeeFormBase(QObject* parent) : FormController(parent)
{
    m_departments = HrProviders::departmentsStreamProvider();
    connect(m_departments, &LiveQueryBase::changed, this, &EmployeeFormBase::departmentsChanged);
    // departmentsReady depends on the error as well as on the rows, so a change of either has to
    // reach the form.
    connect(m_departments, &LiveQueryBase::errorChanged, this, &EmployeeFormBase::departmentsChanged);
}

// The value of each choice is the local id, not the server key. The edit form turns it into the
// server key through departmentRemoteId before sending.
QVariantList EmployeeFormBase::departments() const
{
    QVariantList out;
    for (const Department& d : m_departments->value())
        // In the page's language: the Bengali name on Bengali pages where there is one.
        out.append(QVariantMap{{u"value"_s, d.id},
            {u"label"_s, pageName(d.name, d.nameBn)}});
    return out;
}

bool EmployeeFormBase::departmentsReady() const
{
    return m_departments->isReady() && m_departments->error().isEmpty();
}

// Same names and order as the form keys in kAmounts; the two lists have to be kept in step by
// hand.
const QStringList& EmployeeFormBase::amountFields()
{
    static const QStringList names{u"basic"_s, u"houseRent"_s, u"medical"_s, u"transport"_s};
    return names;
}

// A running total for display while the user types, so it reports no errors: a field that does not
// read as a number counts as 0. With 10000, 5000, 1000 and an unreadable fourth field the sum is
// 16000. The strict check is readAmounts.
QString EmployeeFormBase::gross(const QString& basic, const QString& houseRent, const QString& medical,
    const QString& transport) const
{
    double sum = 0;
    for (const QString& t : {basic, houseRent, medical, transport})
        sum += readTypedNumber(t.trimmed()).value_or(0);
    return Fmt::money(sum);
}

// Checks all four amounts before giving up, so the user sees every wrong field at once. On failure
// it has already set the field errors; on success it leaves earlier errors standing, and the
// caller has to clear them.
std::optional<std::vector<double>> EmployeeFormBase::readAmounts(const QVariantMap& values)
{
    std::vector<double> out;
    QVariantMap errors;
    for (const hpc::AmountField& f : hpc::kAmounts) {
        const TypedNumber n = checkTypedNumber(hpc::textOf(values, f.form).trimmed(), NumberRule::NonNegative, 0.0);
        if (!n.ok())
            errors.insert(QString::fromLatin1(f.form), n.error(hpc::tr(QString::fromLatin1(f.label))));
        // A value is pushed even for a wrong field, which keeps each number at the position of its
        // kAmounts row. The vector is returned only if no field was wrong.
        out.push_back(n.value.value_or(0));
    }
    if (!errors.isEmpty()) {
        setFieldErrors(errors);
        return std::nullopt;
    }
    return out;
}

// An equal map emits nothing, so clearing errors that are not there causes no needless update of
// the form.
void EmployeeFormBase::setFieldErrors(QVariantMap errors)
{
    if (errors == m_fieldErrors)
        return;
    m_fieldErrors = std::move(errors);
    emit fieldErrorsChanged();
}

// Gives nothing both for an unknown department and for one that has no server key yet, so a caller
// cannot tell the two apart.
std::optional<QString> EmployeeFormBase::departmentRemoteId(qint64 localId) const
{
    for (const Department& d : m_departments->value())
        if (d.id == localId)
            return d.remoteId;
    return std::nullopt;
}

// The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
// handle. The outcome is reported through the messages and the saved signal.
void AddEmployeeController::save(const QVariantMap& values)
{
    saveAsync(values);
}

// Takes the values by copy, because a reference could dangle once the coroutine has suspended.
// Everything is checked before busy is set, so a refused form stays usable; true means that the
// employee was created.
QCoro::Task<bool> AddEmployeeController::saveAsync(QVariantMap values)
{
    if (busy())
        co_return false;
    QVariantMap errors;
    const auto name = hpc::filled(values, "fullName");
    if (!name)
        errors.insert(u"fullName"_s, hpc::tr(u"ui_hr.add_employee.name_required"_s));
    const auto amounts = readAmounts(values);
    // When the amounts failed, readAmounts has already set their errors, so the missing name is
    // merged into them. Setting only the name error here would wipe the marks on the amounts.
    if (!amounts || !name) {
        if (amounts)
            setFieldErrors(errors);
        else if (!name) {
            QVariantMap all = fieldErrors();
            all.insert(errors);
            setFieldErrors(all);
        }
        co_return false;
    }
    setFieldErrors({});
    NewEmployee v;
    v.fullName = *name;
    v.fullNameBn = hpc::filled(values, "fullNameBn");
    v.nid = hpc::filled(values, "nid");
    v.mobile = hpc::filled(values, "mobile");
    v.email = hpc::filled(values, "email");
    v.designation = hpc::filled(values, "designation");
    v.bankAccountNumber = hpc::filled(values, "bankAccount");
    v.mobileBankingNumber = hpc::filled(values, "mobileBankingNo");
    v.mobileBankingMethod = hpc::filled(values, "mobileBankingMethod");
    const QString type = hpc::textOf(values, "employmentType");
    v.employmentType = type.isEmpty() ? u"permanent"_s : type;
    // A missing or unreadable value converts to 0, which stands for no department, so only a
    // positive id is stored.
    const qint64 dept = values.value(u"departmentId"_s).toLongLong();
    if (dept > 0)
        v.departmentId = dept;
    const QVariant join = values.value(u"joinDate"_s);
    // Only a valid QDateTime is taken as the joining date; with anything else the employee joins
    // at the current time of the platform clock.
    const QDateTime joinAt = join.metaType().id() == QMetaType::QDateTime ? join.toDateTime() : QDateTime();
    v.joinDate = joinAt.isValid() ? joinAt : QDateTime::fromMSecsSinceEpoch(Platform::clock().nowMs());
    v.basicSalary = (*amounts)[0];
    v.houseRentAllowance = (*amounts)[1];
    v.medicalAllowance = (*amounts)[2];
    v.transportAllowance = (*amounts)[3];
    // The page, and this controller with it, may be destroyed while the save runs. From here on no
    // member may be touched after the await until the guard has been tested.
    QPointer guard{this};
    setBusy(true);
    std::optional<QString> failure;
    try {
        co_await HrProviders::hrServiceProvider().createEmployee(v);
    } catch (...) {
        failure = errorTextOf(std::current_exception());
    }
    // The controller is gone, so only the result is returned; there is nobody left to show a
    // message to.
    if (!guard)
        co_return !failure;
    if (failure) {
        setBusy(false);
        showError(t(u"ui_hr.common.error"_s, {{u"error"_s, *failure}}));
        co_return false;
    }
    // Saving stays set until the page has closed.
    showSuccess(t(u"auto.staff_added"_s));
    emit saved(QVariant());
    co_return true;
}

// Reads the list of all employees rather than the active ones, so people who have left can be
// found too. It gives nothing while that list has no rows yet.
std::optional<Employee> EditEmployeeController::rowOf(qint64 id) const
{
    return hpc::findEmployee(HrProviders::employeesStreamProvider(std::nullopt)->value(), id);
}

// Opens the edit form. Absent texts become "" and an absent department 0, the value body() reads
// as none. The amounts pass through storedAmountText, so an untouched field reads back as a valid
// number.
QVariantMap EditEmployeeController::prefill(qint64 employeeId) const
{
    const auto e = rowOf(employeeId);
    if (!e)
        return {};
    return QVariantMap{{u"employeeId"_s, e->id}, {u"remoteId"_s, e->remoteId.value_or(QString())},
        {u"synced"_s, e->remoteId.has_value()}, {u"fullName"_s, e->fullName},
        {u"fullNameBn"_s, e->fullNameBn.value_or(QString())}, {u"nid"_s, e->nid.value_or(QString())},
        {u"mobile"_s, e->mobile.value_or(QString())}, {u"email"_s, e->email.value_or(QString())},
        {u"departmentId"_s, e->departmentId.value_or(0)}, {u"designation"_s, e->designation.value_or(QString())},
        {u"employmentType"_s, e->employmentType}, {u"basic"_s, storedAmountText(e->basicSalary)},
        {u"houseRent"_s, storedAmountText(e->houseRentAllowance)}, {u"medical"_s, storedAmountText(e->medicalAllowance)},
        {u"transport"_s, storedAmountText(e->transportAllowance)},
        {u"bankAccount"_s, e->bankAccountNumber.value_or(QString())},
        {u"mobileBankingMethod"_s, e->mobileBankingMethod.value_or(QString())},
        {u"mobileBankingNo"_s, e->mobileBankingNumber.value_or(QString())}};
}

// Makes the update's JSON, or nothing when an amount is wrong, in which case the field errors are
// already set. The name is inserted without a check here, since saveAsync has refused a blank one
// before.
std::optional<QJsonObject> EditEmployeeController::body(const QVariantMap& values)
{
    const auto amounts = readAmounts(values);
    if (!amounts)
        return std::nullopt;
    setFieldErrors({});
    QJsonObject b;
    // Maps a form key to the server's member name, which differ for the bank and mobile banking
    // numbers. A blank field is left out of the body instead of being sent as an empty string.
    const auto put = [&b, &values](const char* formKey, const char* member) {
        if (const auto v = hpc::filled(values, formKey))
            b.insert(QString::fromLatin1(member), *v);
    };
    b.insert(u"fullName"_s, hpc::textOf(values, "fullName").trimmed());
    put("fullNameBn", "fullNameBn");
    put("nid", "nid");
    put("mobile", "mobile");
    put("email", "email");
    // The form holds a local id that means nothing to the server, so it is translated first.
    // Without a server key for the department the member is left out.
    const qint64 dept = values.value(u"departmentId"_s).toLongLong();
    if (dept > 0)
        if (const auto remote = departmentRemoteId(dept))
            b.insert(u"departmentId"_s, *remote);
    put("designation", "designation");
    const QString type = hpc::textOf(values, "employmentType");
    b.insert(u"employmentType"_s, type.isEmpty() ? u"permanent"_s : type);
    // The loop pairs each amount with its server name by position, which holds because readAmounts
    // fills the vector in kAmounts order.
    for (size_t i = 0; i < 4; ++i)
        b.insert(QString::fromLatin1(hpc::kAmounts[i].server), (*amounts)[i]);
    put("bankAccount", "bankAccountNumber");
    put("mobileBankingMethod", "mobileBankingMethod");
    put("mobileBankingNo", "mobileBankingNumber");
    return b;
}

void EditEmployeeController::save(const QVariantMap& values)
{
    saveAsync(values);
}

// The checks run from the employee to the name to the amounts and stop at the first that fails.
// Only the amounts mark their fields; the other two show a message.
QCoro::Task<bool> EditEmployeeController::saveAsync(QVariantMap values)
{
    if (busy())
        co_return false;
    // The row is looked up again at save time instead of trusting what prefill returned, and the
    // update needs its server key. An employee who is not synced is refused here.
    const auto row = rowOf(values.value(u"employeeId"_s).toLongLong());
    if (!row || !row->remoteId) {
        showError(t(u"ui_hr.profile.not_synced"_s));
        co_return false;
    }
    if (hpc::textOf(values, "fullName").trimmed().isEmpty()) {
        showError(t(u"ui_hr.add_employee.name_required"_s));
        co_return false;
    }
    const auto fields = body(values);
    if (!fields)
        co_return false;
    QPointer guard{this};
    setBusy(true);
    std::optional<QString> failure;
    try {
        co_await HrEmployeeActions{}.updateEmployee(*row->remoteId, *fields);
    } catch (...) {
        failure = hrErrorMessage(std::current_exception());
    }
    if (!guard)
        co_return !failure;
    // Busy is cleared on success as well as on failure, unlike in the add form, so the same form
    // can be saved again.
    setBusy(false);
    if (failure) {
        showError(t(u"ui_hr.common.error"_s, {{u"error"_s, *failure}}));
        co_return false;
    }
    showSuccess(t(u"ui_hr.desktop.employee_saved"_s));
    emit saved(QVariant());
    co_return true;
}

// ---- service book -------------------------------------------------------------------

ServiceBookController::ServiceBookController(QObject* parent) : FormController(parent) { }

// Announces the change only; m_loaded is filled by openForm, which therefore has to be called for
// the new employee before saving.
void ServiceBookController::setEmployeeId(qint64 id)
{
    if (id == m_employeeId)
        return;
    m_employeeId = id;
    emit employeeChanged();
}

std::optional<Employee> ServiceBookController::row() const
{
    return hpc::findEmployee(HrProviders::employeesStreamProvider(std::nullopt)->value(), m_employeeId);
}

// Returns the form's values and keeps the same map in m_loaded as the base that saveFormAsync
// compares with. It is cleared first, so an employee who cannot be found leaves no values of an
// earlier one behind.
QVariantMap ServiceBookController::openForm()
{
    m_loaded.clear();
    const auto e = row();
    if (!e)
        return {};
    // Null and empty text open alike as "", so a field that was null and is left blank does not
    // count as a change.
    const auto s = [](const std::optional<QString>& v) { return v.value_or(QString()); };
    m_loaded = QVariantMap{{u"father"_s, s(e->fatherName)}, {u"mother"_s, s(e->motherName)},
        {u"bloodGroup"_s, s(e->bloodGroup)}, {u"gender"_s, s(e->gender)},
        {u"emergencyName"_s, s(e->emergencyContactName)}, {u"emergencyPhone"_s, s(e->emergencyContactPhone)},
        {u"presentAddress"_s, s(e->presentAddress)}, {u"permanentAddress"_s, s(e->permanentAddress)},
        {u"dateOfBirth"_s, hpc::dateValue(e->dateOfBirth)}, {u"probationEnd"_s, hpc::dateValue(e->probationEndDate)},
        {u"contractEnd"_s, hpc::dateValue(e->contractEndDate)}};
    return m_loaded;
}

// Compares the edited form with the loaded one and sets only the columns that differ; the rest
// stay unassigned, so an update does not write back fields the user never touched. The names of
// the changed keys go to `names` if it is given. The keys must match those of openForm, or a field
// would look changed or never be noticed.
EmployeesCompanion ServiceBookController::changedColumns(const QVariantMap& loaded, const QVariantMap& edited, QStringList* names)
{
    EmployeesCompanion c;
    const auto text = [&](const char* key, Value<std::optional<QString>>& column) {
        const QString k = QString::fromLatin1(key);
        const QString now = edited.value(k).toString().trimmed();
        // Both sides are trimmed, so "A+" edited to "A+ " is no change, while "A+" edited to "B+"
        // is.
        if (now == loaded.value(k).toString().trimmed())
            return;
        // A cleared field is assigned an empty optional, which stores null. That differs from
        // leaving the column unassigned, which means do not touch it.
        column = now.isEmpty() ? std::optional<QString>() : std::optional<QString>(now);
        if (names)
            names->append(k);
    };
    const auto date = [&](const char* key, Value<std::optional<QDateTime>>& column) {
        const QString k = QString::fromLatin1(key);
        const auto now = hpc::dateOf(edited.value(k));
        const auto was = hpc::dateOf(loaded.value(k));
        // Both sides went through dateOf, so a date picker handing back a QDateTime for a loaded
        // QDate of the same day changes nothing. Two absent dates are equal as well.
        if (now == was)
            return;
        column = now;
        if (names)
            names->append(k);
    };
    text("father", c.fatherName);
    text("mother", c.motherName);
    text("bloodGroup", c.bloodGroup);
    text("gender", c.gender);
    date("dateOfBirth", c.dateOfBirth);
    text("emergencyName", c.emergencyContactName);
    text("emergencyPhone", c.emergencyContactPhone);
    text("presentAddress", c.presentAddress);
    text("permanentAddress", c.permanentAddress);
    date("probationEnd", c.probationEndDate);
    date("contractEnd", c.contractEndDate);
    return c;
}

void ServiceBookController::saveForm(const QVariantMap& values)
{
    saveFormAsync(values);
}

// The difference is worked out before the first await, against the values openForm kept, so rows
// that arrive from a sync during the save cannot alter what is written.
QCoro::Task<bool> ServiceBookController::saveFormAsync(QVariantMap values)
{
    if (busy())
        co_return false;
    // The list of names is what tells an unchanged form from a changed one, which the companion
    // alone does not show here.
    QStringList changed;
    const EmployeesCompanion changes = changedColumns(m_loaded, values, &changed);
    m_loaded.clear();
    // An unchanged form writes and queues nothing.
    if (changed.isEmpty())
        co_return true;
    QPointer guard{this};
    setBusy(true);
    std::optional<QString> failure;
    try {
        co_await HrProviders::hrServiceProvider().updateServiceBook(m_employeeId, changes);
    } catch (...) {
        failure = errorTextOf(std::current_exception());
    }
    if (!guard)
        co_return !failure;
    setBusy(false);
    if (failure) {
        showError(t(u"auto.save_failed"_s, {{u"error"_s, *failure}}));
        co_return false;
    }
    showSuccess(t(u"ui_hr.service_book.saved"_s));
    co_return true;
}

void ServiceBookController::pickPhoto()
{
    pickAndUpload();
}

// The employee is checked before the dialog opens, so nobody picks a file that could not be used.
// A cancelled dialog ends without a message.
QCoro::Task<> ServiceBookController::pickAndUpload()
{
    if (m_uploading)
        co_return;
    const auto e = row();
    if (!e || !e->remoteId) {
        showError(t(u"ui_hr.service_book.photo_after_sync"_s));
        co_return;
    }
    QPointer guard{this};
    const QString title = t(u"ui_hr.service_book.photo_label"_s);
    const QStringList filters{title + u" (*.jpg *.jpeg *.png *.webp *.JPG *.JPEG *.PNG *.WEBP)"_s};
    const auto chosen = co_await Platform::fileDialogs().openFile(title, filters);
    if (!guard || !chosen)
        co_return;
    // uploadPhoto makes the same checks again, because another upload may have started or the
    // employee's row changed while the dialog was open.
    co_await uploadPhoto(*chosen);
}

// Works in two steps: the image is uploaded and yields a URL, then the URL is written to the
// employee's row. If the first step throws, the row keeps its old photo. m_uploading, not busy,
// guards it, so a photo in progress does not block saving the form.
QCoro::Task<bool> ServiceBookController::uploadPhoto(QString path)
{
    if (m_uploading)
        co_return false;
    const auto e = row();
    if (!e || !e->remoteId) {
        showError(t(u"ui_hr.service_book.photo_after_sync"_s));
        co_return false;
    }
    // Kept in a local because the controller may be set to another employee during the upload; the
    // URL must go to the one the upload began for.
    const qint64 id = m_employeeId;
    QPointer guard{this};
    m_uploading = true;
    emit uploadingChanged();
    // The picked image goes up as the gallery picker hands it over: at most 1280 wide,
    // JPEG at 85. The checks then hold for what is sent. A file that is no readable
    // image goes to the checks as it is (its type is refused there).
    const std::optional<QString> scaled = ServiceBookApi::scaledPhotoCopy(path);
    std::optional<QString> failure;
    try {
        const QString url = co_await ServiceBookApi{}.uploadEmployeePhoto(scaled.value_or(path));
        // Only the photo column is assigned, so the rest of the service book stays as it is, edits
        // made in the meantime included.
        EmployeesCompanion only;
        only.photoUrl = std::optional<QString>(url);
        co_await HrProviders::hrServiceProvider().updateServiceBook(id, only);
    } catch (const ServiceBookException& refused) {
        // The upload's own refusal is worded for the user and shown as it stands, while other
        // errors are set into the general photo text.
        failure = refused.message();
    } catch (const std::exception&) {
        failure = t(u"ui_hr.service_book.photo_failed"_s, {{u"error"_s, hrErrorMessage(std::current_exception())}});
    }
    // Removes the folder holding the scaled copy with everything in it, so scaledPhotoCopy has to
    // give each copy a folder of its own. This comes before the guard test, so the copy is cleaned
    // up after a failure and also when the controller is gone.
    if (scaled)
        QDir(QFileInfo(*scaled).absolutePath()).removeRecursively();
    if (!guard)
        co_return !failure;
    m_uploading = false;
    emit uploadingChanged();
    if (failure)
        showError(*failure);
    else
        showSuccess(t(u"ui_hr.service_book.photo_saved"_s));
    co_return !failure;
}

// ---- profile ------------------------------------------------------------------------

EmployeeProfileController::EmployeeProfileController(QObject* parent) : FormController(parent)
{
    // Every change of the list may have given this employee a server key, so the watches are
    // looked at again as well as the shown data.
    auto* all = HrProviders::employeesStreamProvider(std::nullopt);
    connect(all, &LiveQueryBase::changed, this, [this] {
        emit employeeChanged();
        rewatch();
    });
}

EmployeeProfileController::~EmployeeProfileController() = default;

std::optional<Employee> EmployeeProfileController::row() const
{
    return hpc::findEmployee(HrProviders::employeesStreamProvider(std::nullopt)->value(), m_employeeId);
}

// The employee is announced before the watches are rebuilt, so the head of the page changes at
// once and the cards follow with the signals of rewatch.
void EmployeeProfileController::setEmployeeId(qint64 id)
{
    if (id == m_employeeId)
        return;
    m_employeeId = id;
    emit employeeChanged();
    rewatch();
}

QVariantMap EmployeeProfileController::employee() const
{
    const auto e = row();
    return e ? employeeViewMap(*e) : QVariantMap();
}

// Taken from the business day and not from the raw clock, the same way rewatch picks the period of
// its cards.
int EmployeeProfileController::year() const
{
    return BusinessDay::dayOf(Platform::clock().now()).year();
}

// Sets up what the profile's cards watch: advances by the local id, the rest by the server key. An
// employee without a server key gets advances only. When a sync later brings the key, the
// remembered one no longer matches and all watches are rebuilt, now with the server cards.
void EmployeeProfileController::rewatch()
{
    const auto e = row();
    const QString remote = e && e->remoteId ? *e->remoteId : QString();
    const bool same = m_watchScope && remote == m_watchedRemote;
    if (same && (m_advances || remote.isEmpty()))
        return;
    // Deleting the scope cuts every connection made with it as context and releases the values
    // watched under it. The pointers are nulled right after, as the card methods test them for
    // null and would otherwise reach into the old employee's values.
    delete m_watchScope;
    m_watchScope = nullptr;
    m_leave = m_summary = m_history = m_linked = nullptr;
    m_advances = nullptr;
    m_reviews = nullptr;
    m_training = nullptr;
    m_watchedRemote = remote;
    if (!e)
        return;
    m_watchScope = new QObject(this);
    // The employee's advances, newest first: the pay mirror's rows.
    const qint64 local = e->id;
    auto* adv = HrPayProviders::advancesForEmployeeProvider(local);
    m_advances = adv;
    connect(adv, &LiveQueryBase::changed, m_watchScope, [this] { emit localChanged(); });
    // Both signals are sent although nothing was fetched: the server cards have just been emptied
    // and have to be redrawn as "none".
    if (remote.isEmpty()) {
        emit serverChanged();
        emit localChanged();
        return;
    }
    const QDate today = BusinessDay::dayOf(Platform::clock().now());
    using namespace HrOnlineProviders;
    // Leave is asked for by year, so the month in the key is fixed at 1 and the key stays the same
    // from January to December. The attendance key below carries the real month.
    m_leave = leaveBalanceProvider().watch(periodKey(remote, 1, today.year()), m_watchScope);
    m_summary = attendanceSummaryProvider().watch(periodKey(remote, today.month(), today.year()), m_watchScope);
    m_history = salaryHistoryProvider().watch(employeeKey(remote), m_watchScope);
    m_linked = linkedUserProvider().watch(employeeKey(remote), m_watchScope);
    // These values belong to the watch, so the controller can be the receiver directly; the live
    // queries are connected through the scope instead, as they may live on after it.
    for (RemoteValue* v : {m_leave, m_summary, m_history, m_linked})
        connect(v, &RemoteValue::changed, this, &EmployeeProfileController::serverChanged);
    m_reviews = HrProviders::reviewsStreamProvider(remote);
    m_training = HrProviders::trainingStreamProvider(remote);
    connect(m_reviews, &LiveQueryBase::changed, m_watchScope, [this] { emit localChanged(); });
    connect(m_training, &LiveQueryBase::changed, m_watchScope, [this] { emit localChanged(); });
    emit serverChanged();
    emit localChanged();
}

// Without a value only the state goes out, with the error if there is one, and "items" is missing.
// A balance with 3 days left of 10 reads as 3 / 10, and one at 0 or below is marked exhausted.
QVariantMap EmployeeProfileController::leaveBalances() const
{
    QVariantMap out = hpc::cardState(m_leave);
    if (!m_leave || !m_leave->hasValue())
        return out;
    QVariantList items;
    for (const LeaveBalanceDto& b : m_leave->value().value<std::vector<LeaveBalanceDto>>())
        items.append(QVariantMap{{u"label"_s, leaveTypeLabel(b.leaveType)
                                     + (b.accrued ? u" ("_s + hpc::tr(u"auto.accrues_over_time"_s) + u")"_s : QString())},
            {u"value"_s, Fmt::qty(b.remaining) + u" / "_s + Fmt::qty(b.entitled)}, {u"exhausted"_s, b.remaining <= 0}});
    out.insert(u"items"_s, items);
    return out;
}

QVariantMap EmployeeProfileController::attendance() const
{
    QVariantMap out = hpc::cardState(m_summary);
    if (!m_summary || !m_summary->hasValue())
        return out;
    QVariantList items;
    for (const auto& [status, count] : m_summary->value().value<AttendanceSummaryDto>().summary) {
        // Statuses with no days are left out to keep the card short, except "present", where a 0
        // says something.
        if (count <= 0 && status != u"present"_s)
            continue;
        const QString tone = status == u"present"_s ? u"success"_s
            : status == u"absent"_s                ? u"destructive"_s
            : status == u"on_leave"_s              ? u"warning"_s
                                                   : u"muted"_s;
        items.append(QVariantMap{{u"label"_s, attendanceStatusLabel(status) + u" "_s + Fmt::localiseDigits(QString::number(count))}, {u"tone"_s, tone}});
    }
    out.insert(u"items"_s, items);
    return out;
}

QVariantMap EmployeeProfileController::salaryHistory() const
{
    QVariantMap out = hpc::cardState(m_history);
    if (!m_history || !m_history->hasValue())
        return out;
    QVariantList items;
    for (const SalaryRevisionDto& r : m_history->value().value<std::vector<SalaryRevisionDto>>()) {
        // Takes the first six in the order received; no sorting is done here.
        if (items.size() == 6)
            break;
        items.append(QVariantMap{{u"date"_s, Fmt::date(r.effectiveDate)}, {u"reason"_s, r.reason.value_or(QString())},
            {u"change"_s, Fmt::money(r.previousGross) + u" → "_s + Fmt::money(r.newGross)}, {u"lower"_s, r.newGross < r.previousGross}});
    }
    out.insert(u"items"_s, items);
    return out;
}

// The value is itself an optional, so "ready" with "linked" false means that the server answered
// and there is no login. While loading or after a failure the "linked" key is missing.
QVariantMap EmployeeProfileController::linkedUser() const
{
    QVariantMap out = hpc::cardState(m_linked);
    if (!m_linked || !m_linked->hasValue())
        return out;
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
    // The member is held under a more general pointer type; rewatch stores nothing but the
    // advances query in it, which is what makes this cast valid.
    auto* q = static_cast<LiveQuery<std::vector<EmployeeAdvance>>*>(m_advances);
    if (!q)
        return {{u"items"_s, QVariantList()}, {u"empty"_s, true}};
    const auto& rows = q->value();
    std::vector<std::pair<double, double>> pairs;
    QVariantList items;
    for (const EmployeeAdvance& a : rows) {
        pairs.emplace_back(a.amount, a.recoveredAmount);
        // Only the first four advances are listed, but the amounts of all of them go into `pairs`.
        // With six advances the card shows four lines and an outstanding sum over six.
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
    QVariantList out;
    if (!m_reviews)
        return out;
    for (const PerformanceReview& r : m_reviews->value()) {
        if (out.size() == 4)
            break;
        // The rating is clamped because it becomes the length of the star string: 7 gives five
        // stars, and 0 or a negative rating gives none.
        out.append(QVariantMap{{u"text"_s, r.period + u" · "_s + reviewStatusLabel(r.status)},
            {u"stars"_s, QString(int(std::clamp<qint64>(r.rating, 0, 5)), QChar(0x2605))}});
    }
    return out;
}

QVariantList EmployeeProfileController::training() const
{
    QVariantList out;
    if (!m_training)
        return out;
    for (const TrainingRecord& r : m_training->value()) {
        if (out.size() == 4)
            break;
        out.append(QVariantMap{{u"title"_s, r.title}, {u"status"_s, trainingStatusLabel(r.status)}});
    }
    return out;
}

void EmployeeProfileController::unlink()
{
    unlinkAsync();
}

QCoro::Task<bool> EmployeeProfileController::unlinkAsync()
{
    // The permission comes last, so it is asked only when there is something to unlink and no
    // other action is running.
    if (busy() || m_watchedRemote.isEmpty() || refuseWithout(u"hr.employee.manage"_s))
        co_return false;
    // Copied because m_watchedRemote follows the profile and may name another employee before the
    // request is done.
    const QString remote = m_watchedRemote;
    QPointer guard{this};
    setBusy(true);
    std::optional<QString> failure;
    try {
        co_await HrEmployeeActions{}.linkUser(remote);
    } catch (...) {
        failure = hrErrorMessage(std::current_exception());
    }
    if (!guard)
        co_return !failure;
    setBusy(false);
    if (failure)
        showError(*failure);
    else
        showSuccess(t(u"ui_hr.profile.login_removed"_s));
    co_return !failure;
}

// ---- leaving ------------------------------------------------------------------------

LeavingController::LeavingController(QObject* parent) : FormController(parent) { }

// The settlement is closed first, so the figures of one employee are never shown under another's
// key. It is not opened again by itself; the screen has to call openSettlement.
void LeavingController::setRemoteId(const QString& id)
{
    if (id == m_remoteId)
        return;
    closeSettlement();
    m_remoteId = id;
    emit remoteIdChanged();
}

// Closes any earlier watch and starts a new one, also when called twice for the same employee.
// Without a server key it stays closed and the state reads "none".
void LeavingController::openSettlement()
{
    closeSettlement();
    if (m_remoteId.isEmpty())
        return;
    m_watchScope = new QObject(this);
    m_settlement = HrOnlineProviders::finalSettlementProvider().watch(HrOnlineProviders::employeeKey(m_remoteId), m_watchScope);
    connect(m_settlement, &RemoteValue::changed, this, &LeavingController::settlementChanged);
    emit settlementChanged();
}

// The pointer is nulled together with the scope its value was watched under, and the signal then
// lets the screen drop the figures.
void LeavingController::closeSettlement()
{
    delete m_watchScope;
    m_watchScope = nullptr;
    m_settlement = nullptr;
    emit settlementChanged();
}

// Each line's label arrives as a translation key and is translated on reading. The net amount is
// taken as the server gives it, not summed from the lines.
QVariantMap LeavingController::settlement() const
{
    QVariantMap out = hpc::cardState(m_settlement);
    if (!m_settlement || !m_settlement->hasValue())
        return out;
    const auto s = m_settlement->value().value<FinalSettlementDto>();
    QVariantList lines;
    for (const SettlementLine& l : s.lines)
        lines.append(QVariantMap{{u"label"_s, hpc::tr(l.label)}, {u"amount"_s, Fmt::money(l.amount)}});
    out.insert(u"lines"_s, lines);
    out.insert(u"net"_s, Fmt::money(s.netPayable));
    return out;
}

void LeavingController::terminate(const QDate& lastDay)
{
    terminateAsync(lastDay);
}

// An invalid date, a missing server key or a running action ends quietly with false. Only a failed
// request shows its error here.
QCoro::Task<bool> LeavingController::terminateAsync(QDate lastDay)
{
    if (busy() || m_remoteId.isEmpty() || !lastDay.isValid() || refuseWithout(u"hr.employee.manage"_s))
        co_return false;
    // Kept for the request because setRemoteId may switch the controller to another employee while
    // it runs.
    const QString remote = m_remoteId;
    QPointer guard{this};
    setBusy(true);
    std::optional<QString> failure;
    try {
        co_await HrEmployeeActions{}.terminate(remote, lastDay);
    } catch (...) {
        failure = hrErrorMessage(std::current_exception());
    }
    if (!guard)
        co_return !failure;
    setBusy(false);
    if (failure)
        showError(*failure);
    else
        showSuccess(t(u"ui_hr.profile.terminated_saved"_s));
    co_return !failure;
}

} // namespace brovan
