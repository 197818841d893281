#pragma once

#include "core/database/generated/hr.g.h"
#include "core/ui/form_controller.h"

#include <QCoroTask>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace brovan {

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

} // namespace brovan
