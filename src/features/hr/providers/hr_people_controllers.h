#pragma once

#include "core/database/generated/hr.g.h"
#include "core/ui/form_controller.h"

#include <QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <vector>

namespace brovan {

class LiveQueryBase;
class RemoteValue;
template <class T>
class LiveQuery;

// The staff register's search: texts folded once per delivered list, so a keystroke
// over thousands of employees costs substring tests only. QString::toLower, never SQL
// lower(), so Bengali names fold as the user sees them.
class EmployeeSearchIndex {
public:
    void reset(const std::vector<Employee>& rows);
    const std::vector<Employee>& rows() const { return m_rows; }
    // The list's search: the text as typed (not trimmed) lower-cased, in the full name,
    // then the designation, then the number; blanks only (or nothing) keep every row.
    std::vector<int> listMatches(const QString& typed) const;
    // The picker's: employees with a server id only; the text trimmed and lower-cased,
    // in the full name, the Bengali name, the number, the mobile as stored or the
    // designation.
    std::vector<int> pickerMatches(const QString& typed) const;
    // The staff list's row of each employee, made the first time a search shows it and
    // kept until the next reset or a change of the page's language (its labels): a
    // keystroke then copies shared rows instead of building a map per match.
    std::vector<QVariant>& listRowCache(const QString& language) const;
    // The same for the picker's rows (their name is in the page's language).
    std::vector<QVariant>& pickerRowCache(const QString& language) const;

private:
    struct Folded {
        QString name, nameBn, designation, number;
    };
    std::vector<Employee> m_rows;
    std::vector<Folded> m_folded;
    mutable std::vector<QVariant> m_listRows, m_pickerRows;
    mutable QString m_listLanguage, m_pickerLanguage;
};

// Pure form of the picker's filter.
std::vector<Employee> filterEmployees(const std::vector<Employee>& employees, const QString& query);
// The shown texts of the employee's status and employment type (a value outside the
// tables is shown as stored).
QString employeeStatusLabel(const QString& status);
QString employmentTypeLabel(const QString& type);
QString reviewStatusLabel(const QString& status);
// An employee row for the views: every field the people screens show, dates as texts.
QVariantMap employeeViewMap(const Employee& e);
// A stored amount as the edit form opens it: exact (1500.5 stays 1500.5), no grouping.
QString storedAmountText(double value);

// The HR hub's two figures: "—" while a list loads or after it failed.
class HrHubController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString activeStaff READ activeStaff NOTIFY changed)
    Q_PROPERTY(QString pendingLeave READ pendingLeave NOTIFY changed)
public:
    explicit HrHubController(QObject* parent = nullptr);
    QString activeStaff() const;
    QString pendingLeave() const;
signals:
    void changed();

private:
    LiveQuery<std::vector<Employee>>* m_active = nullptr;
    LiveQuery<std::vector<LeaveRequest>>* m_pending = nullptr;
};

// The employee list: every employee by name, the search as typed, and the selected one
// looked up in the whole list.
class EmployeeListController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowsChanged)
    Q_PROPERTY(qint64 selectedId READ selectedId WRITE select NOTIFY selectionChanged)
    Q_PROPERTY(QVariantMap selected READ selected NOTIFY selectionChanged)
public:
    explicit EmployeeListController(QObject* parent = nullptr);
    QVariantList rows() const { return m_view; }
    bool loading() const;
    QString loadError() const;
    qint64 selectedId() const { return m_selected; }
    void select(qint64 id);
    QVariantMap selected() const;
    Q_INVOKABLE void search(const QString& text);
    Q_INVOKABLE void retry();
    // The rows the list shows for a search (what each keystroke costs).
    static QVariantList rowsFor(const EmployeeSearchIndex& index, const QString& query, qint64 selected);
signals:
    void rowsChanged();
    void selectionChanged();

private:
    void rebuild();
    LiveQuery<std::vector<Employee>>* m_live = nullptr;
    EmployeeSearchIndex m_index;
    QString m_query;
    QVariantList m_view;
    qint64 m_selected = 0;
};

// The employee picker: active employees with a server id, filtered as the user types.
class EmployeePickerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowsChanged)
public:
    explicit EmployeePickerController(QObject* parent = nullptr);
    QVariantList rows() const { return m_view; }
    bool loading() const;
    QString loadError() const;
    Q_INVOKABLE void search(const QString& text);
    Q_INVOKABLE void retry();
    // The employee of that local id as the list holds it now (empty when gone).
    Q_INVOKABLE QVariantMap employee(qint64 id) const;
    static QVariantList rowsFor(const EmployeeSearchIndex& index, const QString& query);
signals:
    void rowsChanged();

private:
    void rebuild();
    LiveQuery<std::vector<Employee>>* m_live = nullptr;
    EmployeeSearchIndex m_index;
    QString m_query;
    QVariantList m_view;
};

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
    // The form's start values from the employee row as it is now (amounts exact).
    Q_INVOKABLE QVariantMap prefill(qint64 employeeId) const;
    // Keys as AddEmployeeController's (no joinDate); employeeId names the record.
    Q_INVOKABLE void save(const QVariantMap& values);
    QCoro::Task<bool> saveAsync(QVariantMap values);
    // The PATCH body: members given only when filled, amounts exact, the department
    // by its server id. None, with the reasons under the fields, when an amount is no
    // number.
    std::optional<QJsonObject> body(const QVariantMap& values);

private:
    std::optional<Employee> rowOf(qint64 id) const;
};

// The service book card: the photo (scaled, checked, sent, its address saved locally)
// and the personal fields, saved locally with only the changed columns.
class ServiceBookController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 employeeId READ employeeId WRITE setEmployeeId NOTIFY employeeChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY uploadingChanged)
public:
    explicit ServiceBookController(QObject* parent = nullptr);
    qint64 employeeId() const { return m_employeeId; }
    void setEmployeeId(qint64 id);
    bool uploading() const { return m_uploading; }

    // The form's start values (also kept as what the form loaded): father, mother,
    // bloodGroup, gender, emergencyName, emergencyPhone, presentAddress, permanentAddress
    // (texts, "" for none), dateOfBirth, probationEnd, contractEnd (dates or null).
    Q_INVOKABLE QVariantMap openForm();
    Q_INVOKABLE void saveForm(const QVariantMap& values);
    Q_INVOKABLE void pickPhoto();
    QCoro::Task<bool> saveFormAsync(QVariantMap values);
    QCoro::Task<bool> uploadPhoto(QString path);
    // The columns that differ from what the form loaded (trimmed texts, empty: none).
    static EmployeesCompanion changedColumns(const QVariantMap& loaded, const QVariantMap& edited, QStringList* names = nullptr);
signals:
    void employeeChanged();
    void uploadingChanged();

private:
    std::optional<Employee> row() const;
    QCoro::Task<> pickAndUpload();
    qint64 m_employeeId = 0;
    bool m_uploading = false;
    QVariantMap m_loaded;
};

// The profile's server cards and local lists of one employee, and the unlink.
class EmployeeProfileController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 employeeId READ employeeId WRITE setEmployeeId NOTIFY employeeChanged)
    Q_PROPERTY(QVariantMap employee READ employee NOTIFY employeeChanged)
    Q_PROPERTY(QVariantMap leaveBalances READ leaveBalances NOTIFY serverChanged)
    Q_PROPERTY(QVariantMap attendance READ attendance NOTIFY serverChanged)
    Q_PROPERTY(QVariantMap salaryHistory READ salaryHistory NOTIFY serverChanged)
    Q_PROPERTY(QVariantMap linkedUser READ linkedUser NOTIFY serverChanged)
    Q_PROPERTY(QVariantMap advances READ advances NOTIFY localChanged)
    Q_PROPERTY(QVariantList reviews READ reviews NOTIFY localChanged)
    Q_PROPERTY(QVariantList training READ training NOTIFY localChanged)
    Q_PROPERTY(int year READ year CONSTANT)
public:
    explicit EmployeeProfileController(QObject* parent = nullptr);
    ~EmployeeProfileController() override;
    qint64 employeeId() const { return m_employeeId; }
    void setEmployeeId(qint64 id);
    QVariantMap employee() const;
    // Each server card: {state: "loading"|"failed"|"ready", error, items/...}.
    QVariantMap leaveBalances() const;
    QVariantMap attendance() const;
    QVariantMap salaryHistory() const;
    QVariantMap linkedUser() const;
    QVariantMap advances() const;
    QVariantList reviews() const;
    QVariantList training() const;
    int year() const;
    Q_INVOKABLE void unlink();
    QCoro::Task<bool> unlinkAsync();
signals:
    void employeeChanged();
    void serverChanged();
    void localChanged();

private:
    void rewatch();
    std::optional<Employee> row() const;
    qint64 m_employeeId = 0;
    QString m_watchedRemote;
    QObject* m_watchScope = nullptr;
    RemoteValue* m_leave = nullptr;
    RemoteValue* m_summary = nullptr;
    RemoteValue* m_history = nullptr;
    RemoteValue* m_linked = nullptr;
    LiveQueryBase* m_advances = nullptr;
    LiveQuery<std::vector<PerformanceReview>>* m_reviews = nullptr;
    LiveQuery<std::vector<TrainingRecord>>* m_training = nullptr;
};

// Leaving: the termination (online, "hr.employee.manage") and the final settlement.
class LeavingController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString remoteId READ remoteId WRITE setRemoteId NOTIFY remoteIdChanged)
    Q_PROPERTY(QVariantMap settlement READ settlement NOTIFY settlementChanged)
public:
    explicit LeavingController(QObject* parent = nullptr);
    QString remoteId() const { return m_remoteId; }
    void setRemoteId(const QString& id);
    // {state, error, lines: [{label, amount}], net}
    QVariantMap settlement() const;
    Q_INVOKABLE void openSettlement();
    Q_INVOKABLE void closeSettlement();
    Q_INVOKABLE void terminate(const QDate& lastDay);
    QCoro::Task<bool> terminateAsync(QDate lastDay);
signals:
    void remoteIdChanged();
    void settlementChanged();

private:
    QString m_remoteId;
    QObject* m_watchScope = nullptr;
    RemoteValue* m_settlement = nullptr;
};

} // namespace brovan
