#pragma once

#include "core/database/middle_range_list_model.h"
#include "core/database/picked_row.h"
#include "core/ui/form_controller.h"
#include "features/hr/providers/hr_list_screen.h"
#include "core/utils/business_day.h"
#include "features/hr/providers/leave_days_form.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

class LiveQueryBase;

// Rows of a list view as maps (role "entry"), replaced by the smallest middle range that
// changed: a view keeps its scroll position when one record changes.
class HrEntryRowsModel : public MiddleRangeListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by controllers")
public:
    explicit HrEntryRowsModel(QObject* parent = nullptr) : MiddleRangeListModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return {{Qt::UserRole + 1, "entry"}}; }
    void setRows(const QVariantList& rows) { replaceRows(m_rows, rows); }

private:
    QVariantList m_rows;
};

// Every leave request, newest first, with approve and reject for the pending ones
// (both need "hr.leave.approve"; each awaits its write and reports a failure).
class LeaveScreenController : public HrListScreen {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList requests READ requests NOTIFY changed)
    Q_PROPERTY(HrEntryRowsModel* model READ model CONSTANT)
    Q_PROPERTY(bool canDecide READ canDecide NOTIFY changed)
public:
    explicit LeaveScreenController(QObject* parent = nullptr);
    ~LeaveScreenController() override;

    QVariantList requests() const;
    HrEntryRowsModel* model() { return &m_model; }
    bool canDecide() const;

    Q_INVOKABLE void approve(qint64 id);
    // The reject dialog opens on a leave: its id with the file it was listed from.
    Q_INVOKABLE void pickForReject(qint64 id) { m_rejectPick.pick(id); }
    // Rejects the leave the dialog opened on, while that file is still open.
    Q_INVOKABLE void reject(qint64 id, const QString& reason);
    QCoro::Task<bool> decideAsync(qint64 id, bool approved, QString reason);

    static QString statusLabel(const QString& status);
    static QString typeLabel(const QString& type);
    // "d/M": day and month without leading zeros or year.
    static QString dayMonth(const QDateTime& t);

private:
    // The model holds its rows worded (kind, status, days) until the list changes.
    void rebuild() override { m_model.setRows(requests()); }

    HrEntryRowsModel m_model;
    PickedRow m_rejectPick;
};

// The side form of the leave screen: an active employee, a type, two days (sent at
// their local midnights, so the count is the calendar days whichever was picked) and
// an optional reason; saved locally as a pending request.
class LeaveFormController : public LeaveDaysForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList employees READ employees NOTIFY employeesChanged)
    Q_PROPERTY(bool employeesReady READ employeesReady NOTIFY employeesChanged)
    Q_PROPERTY(qint64 employeeId READ employeeId WRITE setEmployeeId NOTIFY changed)
    // The days as the calendar controls carry a day, the machine's midnight of that date:
    // a date alone reaches the page as UTC's midnight, the day before west of UTC.
    Q_PROPERTY(QDateTime startDate READ startValue NOTIFY changed)
    Q_PROPERTY(QDateTime endDate READ endValue NOTIFY changed)
    Q_PROPERTY(QString startLabel READ startLabel NOTIFY changed)
    Q_PROPERTY(QString endLabel READ endLabel NOTIFY changed)
    Q_PROPERTY(int dayCount READ dayCount NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
public:
    explicit LeaveFormController(QObject* parent = nullptr);
    ~LeaveFormController() override;

    QVariantList employees() const;
    bool employeesReady() const;
    qint64 employeeId() const { return m_employee; }
    void setEmployeeId(qint64 id);
    QDate startDate() const { return BusinessDay::dayOf(m_start.startOfDay()); }
    QDate endDate() const { return BusinessDay::dayOf(m_end.startOfDay()); }
    QDateTime startValue() const { return BusinessDay::pickerValue(startDate()); }
    QDateTime endValue() const { return BusinessDay::pickerValue(endDate()); }
    QString startLabel() const;
    QString endLabel() const;
    int dayCount() const;
    bool canSubmit() const { return m_employee > 0 && !busy(); }

    Q_INVOKABLE void submit(const QString& reason);
    QCoro::Task<bool> submitAsync(QString reason);

signals:
    void employeesChanged();

private:
    QPointer<LiveQueryBase> m_employees;
    qint64 m_employee = 0;
};

} // namespace brovan
