#pragma once

#include "core/ui/form_controller.h"
#include "core/utils/business_day.h"
#include "features/hr/providers/hr_online_providers.h"
#include "features/hr/providers/leave_days_form.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

class RemoteValue;

// The signed-in user's own HR page, read from the server: name, this month's counts,
// leave balances and payslips. Any failure reads as "not linked".
class MyHrController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QString employeeId READ employeeId NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString designation READ designation NOTIFY changed)
    Q_PROPERTY(QVariantList attendance READ attendance NOTIFY changed)
    Q_PROPERTY(QVariantList balances READ balances NOTIFY changed)
    Q_PROPERTY(QVariantList payslips READ payslips NOTIFY changed)
public:
    explicit MyHrController(QObject* parent = nullptr);
    ~MyHrController() override;

    bool loading() const;
    bool failed() const;
    QString employeeId() const;
    QString name() const;
    QString designation() const;
    QVariantList attendance() const;
    QVariantList balances() const;
    QVariantList payslips() const;

    Q_INVOKABLE void refresh();

    // Whole numbers without decimals, others to one decimal.
    static QString days(double value);
    // The month clamped into 1..12, its short English name, a blank and the year.
    static QString payslipTitle(qint64 month, qint64 year);
    static QString payslipStatusLabel(const QString& status);

signals:
    void changed();

private:
    HeldServerValue m_value;
};

// The apply-leave dialog of the user's own page: sent to the server at once.
class ApplyLeaveController : public LeaveDaysForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString employeeId READ employeeId WRITE setEmployeeId NOTIFY changed)
    // The days as the calendar controls carry a day, the machine's midnight of that date:
    // a date alone reaches the page as UTC's midnight, the day before west of UTC.
    Q_PROPERTY(QDateTime startDate READ startValue NOTIFY changed)
    Q_PROPERTY(QDateTime endDate READ endValue NOTIFY changed)
    Q_PROPERTY(QString startLabel READ startLabel NOTIFY changed)
    Q_PROPERTY(QString endLabel READ endLabel NOTIFY changed)
public:
    explicit ApplyLeaveController(QObject* parent = nullptr);
    ~ApplyLeaveController() override;

    QString employeeId() const { return m_employeeId; }
    void setEmployeeId(const QString& id);
    QDate startDate() const { return m_start; }
    QDate endDate() const { return m_end; }
    QDateTime startValue() const { return BusinessDay::pickerValue(m_start); }
    QDateTime endValue() const { return BusinessDay::pickerValue(m_end); }
    QString startLabel() const;
    QString endLabel() const;

    Q_INVOKABLE void submit(const QString& reason);
    QCoro::Task<bool> submitAsync(QString reason);

private:
    QString m_employeeId;
};

} // namespace brovan
