/*
 * Carries the add and edit forms for an employee from typed values to a saved record. The shared
 * base watches the departments, totals the pay and checks the four amounts, putting what is wrong
 * under each field. Adding builds a NewEmployee and hands it to the HR service; editing builds a
 * JSON body and sends it under the employee's server id. An edit needs prefill() first, because
 * that records the employee and the ticket saveAsync() tests. Both saves turn back while busy()
 * and pass their write to runWrite() along with the messages for it.
 */
#include "features/hr/providers/employee_form_controllers.h"

#include "features/hr/providers/employee_view.h"
#include "core/l10n/page_name.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/hr/data/hr_employee_api.h"
#include "features/hr/data/hr_errors.h"
#include "features/hr/providers/hr_provider.h"
#include "platform/clock.h"
#include "platform/platform.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace hr_people_controllers {

// A missing key gives an empty text, the same as a field left blank.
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

// The form's key, the employee's server key and the field's label key, in form order.
struct AmountField {
    const char* form;
    const char* server;
    const char* label;
};
// The order is relied on by position: readAmounts() returns its numbers in it, the add form reads
// them as 0 to 3, and the edit body pairs them with the server keys. A row moved here without the
// add form following would store one allowance as another.
constexpr AmountField kAmounts[] = {
    {"basic", "basicSalary", "ui_hr.advanced_sheets.basic"},
    {"houseRent", "houseRentAllowance", "ui_hr.add_employee.house_rent"},
    {"medical", "medicalAllowance", "ui_hr.add_employee.medical"},
    {"transport", "transportAllowance", "ui_hr.labels.transport"},
};

} // namespace hr_people_controllers

namespace hpc = hr_people_controllers;

EmployeeFormBase::EmployeeFormBase(QObject* parent) : FormController(parent)
{
    m_departments = HrProviders::departmentsStreamProvider();
    connect(m_departments, &LiveQueryBase::changed, this, &EmployeeFormBase::departmentsChanged);
    // departmentsReady() depends on the error as well as the rows, so a failure alone must notify
    // too.
    connect(m_departments, &LiveQueryBase::errorChanged, this, &EmployeeFormBase::departmentsChanged);
}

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

const QStringList& EmployeeFormBase::amountFields()
{
    // These are the form keys of kAmounts in the same order; a field added to one list is not
    // picked up by the other.
    static const QStringList names{u"basic"_s, u"houseRent"_s, u"medical"_s, u"transport"_s};
    return names;
}

QString EmployeeFormBase::gross(const QString& basic, const QString& houseRent, const QString& medical,
    const QString& transport) const
{
    // With "20000", "8000", "1500" and "abc" the sum is 20000 + 8000 + 1500 + 0 = 29500.
    double sum = 0;
    for (const QString& t : {basic, houseRent, medical, transport})
        sum += readTypedNumber(t.trimmed()).value_or(0);
    return Fmt::money(sum);
}

// Goes through all four fields before deciding, so several wrong amounts are reported in one go.
// Its errors replace those shown before; on success it leaves the old ones alone, and the caller
// clears them.
std::optional<std::vector<double>> EmployeeFormBase::readAmounts(const QVariantMap& values)
{
    std::vector<double> out;
    QVariantMap errors;
    for (const hpc::AmountField& f : hpc::kAmounts) {
        const TypedNumber n = checkTypedNumber(hpc::textOf(values, f.form).trimmed(), NumberRule::NonNegative, 0.0);
        if (!n.ok())
            errors.insert(QString::fromLatin1(f.form), n.error(hpc::tr(QString::fromLatin1(f.label))));
        // An entry is added even for a refused amount, which keeps the positions in step with
        // kAmounts. The list is dropped below if there was an error.
        out.push_back(n.value.value_or(0));
    }
    if (!errors.isEmpty()) {
        setFieldErrors(errors);
        return std::nullopt;
    }
    return out;
}

void EmployeeFormBase::setFieldErrors(QVariantMap errors)
{
    // Equal errors emit nothing, so a save that fails again in the same way does not notify the
    // page twice.
    if (errors == m_fieldErrors)
        return;
    m_fieldErrors = std::move(errors);
    emit fieldErrorsChanged();
}

// Searches the departments the query holds at this moment and gives none for an id that is not
// among them.
std::optional<QString> EmployeeFormBase::departmentRemoteId(qint64 localId) const
{
    for (const Department& d : m_departments->value())
        if (d.id == localId)
            return d.remoteId;
    return std::nullopt;
}

void AddEmployeeController::save(const QVariantMap& values)
{
    saveAsync(values);
}

// Checks the name and the amounts before anything is built, and writes only when both pass. A call
// while a save is running returns false and leaves the field errors as they are.
QCoro::Task<bool> AddEmployeeController::saveAsync(QVariantMap values)
{
    if (busy())
        co_return false;
    QVariantMap errors;
    const auto name = hpc::filled(values, "fullName");
    if (!name)
        errors.insert(u"fullName"_s, hpc::tr(u"ui_hr.add_employee.name_required"_s));
    const auto amounts = readAmounts(values);
    if (!amounts || !name) {
        // When the amounts are fine, only the name is wrong and its error replaces the old ones.
        // When both are wrong, readAmounts() has already set its errors, so the name's is added to
        // them: a blank name with a bad medical amount leaves both fullName and medical marked.
        // Bad amounts alone need nothing more.
        if (amounts)
            setFieldErrors(errors);
        else if (!name) {
            QVariantMap all = fieldErrors();
            all.insert(errors);
            setFieldErrors(all);
        }
        co_return false;
    }
    // Both checks passed, so errors left by an earlier try go away before the write.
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
    // toLongLong() gives 0 for a missing or unreadable value, which then counts as no department.
    const qint64 dept = values.value(u"departmentId"_s).toLongLong();
    if (dept > 0)
        v.departmentId = dept;
    // Only a valid QDateTime counts as a join date; a missing value, a null or a text falls back
    // to the present moment by the program's clock.
    const QVariant join = values.value(u"joinDate"_s);
    const QDateTime joinAt = join.metaType().id() == QMetaType::QDateTime ? join.toDateTime() : QDateTime();
    v.joinDate = joinAt.isValid() ? joinAt : QDateTime::fromMSecsSinceEpoch(Platform::clock().nowMs());
    v.basicSalary = (*amounts)[0];
    v.houseRentAllowance = (*amounts)[1];
    v.medicalAllowance = (*amounts)[2];
    v.transportAllowance = (*amounts)[3];
    // Saving stays set until the page has closed.
    co_return co_await runWrite([v] { return HrProviders::hrServiceProvider().createEmployee(v); },
        {.success = t(u"auto.staff_added"_s), .failureKey = u"ui_hr.common.error"_s, .keepBusy = true,
            .saved = QVariant()});
}

std::optional<Employee> EditEmployeeController::rowOf(qint64 id) const
{
    return hpc::findEmployee(HrProviders::employeesStreamProvider(std::nullopt)->value(), id);
}

// The id and a fresh ticket are recorded before the lookup, so each call replaces what saveAsync()
// compares against, even when no row is found and the result is an empty map.
QVariantMap EditEmployeeController::prefill(qint64 employeeId)
{
    m_openedOn = employeeId;
    m_openedFile = ScopeTicket();
    const auto e = rowOf(employeeId);
    if (!e)
        return {};
    // An employee without a server id still fills the form; "synced" is false then, and
    // saveAsync() refuses the save.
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

// Builds the request from the form's values and does not check the name; saveAsync() does that
// before calling it.
std::optional<QJsonObject> EditEmployeeController::body(const QVariantMap& values)
{
    const auto amounts = readAmounts(values);
    if (!amounts)
        return std::nullopt;
    setFieldErrors({});
    QJsonObject b;
    // A blank optional field is left out of the body, not sent as an empty text.
    const auto put = [&b, &values](const char* formKey, const char* member) {
        if (const auto v = hpc::filled(values, formKey))
            b.insert(QString::fromLatin1(member), *v);
    };
    b.insert(u"fullName"_s, hpc::textOf(values, "fullName").trimmed());
    put("fullNameBn", "fullNameBn");
    put("nid", "nid");
    put("mobile", "mobile");
    put("email", "email");
    const qint64 dept = values.value(u"departmentId"_s).toLongLong();
    // The form holds the local department id, while the body carries the server's. If none is
    // found for it, the member is omitted and the rest still goes.
    if (dept > 0)
        if (const auto remote = departmentRemoteId(dept))
            b.insert(u"departmentId"_s, *remote);
    put("designation", "designation");
    const QString type = hpc::textOf(values, "employmentType");
    b.insert(u"employmentType"_s, type.isEmpty() ? u"permanent"_s : type);
    // Slot i of the amounts belongs to row i of kAmounts: i = 1 takes the form's houseRent and
    // writes it as houseRentAllowance.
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

// The checks run from the record to its fields: the right employee and file, a server id, a name,
// then the amounts. A request goes out only after all of them pass. The first three are refused
// with a message, the amounts under their fields.
QCoro::Task<bool> EditEmployeeController::saveAsync(QVariantMap values)
{
    if (busy())
        co_return false;
    const qint64 employeeId = values.value(u"employeeId"_s).toLongLong();
    // Held, not used up: a save refused for a field or by the server may be pressed again.
    if (employeeId != m_openedOn || !m_openedFile.holds()) {
        showError(t(u"ui_hr.desktop.edit_of_another_file"_s));
        co_return false;
    }
    // The row is read again here instead of using the form's copy, since it may have gained its
    // server id or vanished since the dialog opened.
    const auto row = rowOf(employeeId);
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
    // The id and the body are copied into the closure, so the write does not depend on row or on
    // the form's values.
    co_return co_await runWrite(
        [remoteId = *row->remoteId, body = *fields]() -> QCoro::Task<> {
            co_await HrEmployeeActions{}.updateEmployee(remoteId, body);
        },
        {.success = t(u"ui_hr.desktop.employee_saved"_s), .failureKey = u"ui_hr.common.error"_s,
            .wordFailure = hrErrorMessage, .saved = QVariant()});
}

} // namespace brovan
