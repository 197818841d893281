/*
 * Declares the QML-facing controller that follows one employee by local id and serves the cards of
 * its profile. Its signals split the updates: employeeChanged for the id and the employee's own
 * map, serverChanged for the cards fetched from the server, localChanged for advances, reviews and
 * training. The sources behind the cards are plain pointers that can be null, and the getters
 * answer for that case too.
 */
#pragma once

#include "core/database/generated/hr.g.h"
#include "core/ui/form_controller.h"

#include <QCoroTask>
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
    // The server id the sources were last opened for, empty when there is none. The unlink uses
    // this one and does not look the employee up again.
    QString m_watchedRemote;
    // Context object of the local queries' connections, so deleting it ends them together. Null
    // means that no employee is being watched.
    QObject* m_watchScope = nullptr;
    RemoteValue* m_leave = nullptr;
    RemoteValue* m_summary = nullptr;
    RemoteValue* m_history = nullptr;
    RemoteValue* m_linked = nullptr;
    // Held as the base class, which is enough to connect to; advances() casts it back to the query
    // of advances.
    LiveQueryBase* m_advances = nullptr;
    LiveQuery<std::vector<PerformanceReview>>* m_reviews = nullptr;
    LiveQuery<std::vector<TrainingRecord>>* m_training = nullptr;
};

} // namespace brovan
