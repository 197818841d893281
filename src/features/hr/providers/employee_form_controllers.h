#pragma once

#include "core/database/generated/hr.g.h"
#include "core/database/scope_ticket.h"
#include "core/ui/form_controller.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

namespace brovan {

template <class T>
class LiveQuery;

// What the add and edit forms share: the active departments, the gross and the check of
// the four amounts through the shared number reader.
class EmployeeFormBase : public FormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QVariantList departments READ departments NOTIFY departmentsChanged)
    Q_PROPERTY(bool departmentsReady READ departmentsReady NOTIFY departmentsChanged)
    Q_PROPERTY(QVariantMap fieldErrors READ fieldErrors NOTIFY fieldErrorsChanged)
public:
    explicit EmployeeFormBase(QObject* parent = nullptr);
    QVariantList departments() const;
    bool departmentsReady() const;
    QVariantMap fieldErrors() const { return m_fieldErrors; }
    // basic + house rent + medical + transport as money; a text that is no number
    // counts 0 here (it is refused at the save).
    Q_INVOKABLE QString gross(const QString& basic, const QString& houseRent, const QString& medical,
        const QString& transport) const;
    static const QStringList& amountFields();
signals:
    void departmentsChanged();
    void fieldErrorsChanged();

protected:
    // The four amounts of the form, or none with the reasons under their fields.
    std::optional<std::vector<double>> readAmounts(const QVariantMap& values);
    void setFieldErrors(QVariantMap errors);
    std::optional<QString> departmentRemoteId(qint64 localId) const;
    LiveQuery<std::vector<Department>>* m_departments = nullptr;

private:
    QVariantMap m_fieldErrors;
};

// The new employee form: saved locally through HrService, queued for the server.
class AddEmployeeController : public EmployeeFormBase {
    Q_OBJECT
    QML_ELEMENT
public:
    using EmployeeFormBase::EmployeeFormBase;
    // Keys: fullName, fullNameBn, nid, mobile, email, designation, basic, houseRent,
    // medical, transport, bankAccount, mobileBankingNo (texts); employmentType,
    // mobileBankingMethod (code or ""); departmentId (0 for none); joinDate (date).
    Q_INVOKABLE void save(const QVariantMap& values);
    QCoro::Task<bool> saveAsync(QVariantMap values);
};

// The edit dialog: the employee's master data sent to the server (online), nothing
// written here; the row follows when the change comes back.
class EditEmployeeController : public EmployeeFormBase {
    Q_OBJECT
    QML_ELEMENT
public:
    using EmployeeFormBase::EmployeeFormBase;
    // The form's start values from the employee row as it is now (amounts exact). The
    // dialog opens on that employee: its id is held with the file it was read from.
    Q_INVOKABLE QVariantMap prefill(qint64 employeeId);
    // Keys as AddEmployeeController's (no joinDate); employeeId names the record. Only
    // the employee the dialog opened on is saved, while that file is still open: after a
    // switch or a reset the id names another company's employee, and the refusal is said.
    Q_INVOKABLE void save(const QVariantMap& values);
    QCoro::Task<bool> saveAsync(QVariantMap values);
    // The PATCH body: members given only when filled, amounts exact, the department
    // by its server id. None, with the reasons under the fields, when an amount is no
    // number.
    std::optional<QJsonObject> body(const QVariantMap& values);

private:
    std::optional<Employee> rowOf(qint64 id) const;
    qint64 m_openedOn = 0;
    ScopeTicket m_openedFile;
};

} // namespace brovan
