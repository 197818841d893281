#pragma once

#include "core/ui/form_controller.h"
#include "core/ui/load_slot.h"
#include "features/hr/data/payroll_api.h"

#include <QCoroTask>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace brovan {

// One employee's payslip of one period, fetched anew on every opening.
class PayslipController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString periodId READ periodId WRITE setPeriodId NOTIFY changed)
    Q_PROPERTY(QString employeeId READ employeeId WRITE setEmployeeId NOTIFY changed)
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(QVariantMap payslip READ payslip NOTIFY changed)
public:
    explicit PayslipController(QObject* parent = nullptr);
    ~PayslipController() override;
    QString periodId() const { return m_periodId; }
    QString employeeId() const { return m_employeeId; }
    void setPeriodId(const QString& id);
    void setEmployeeId(const QString& id);
    // "loading" until the first answer and while one is read again, then "ready" or "error".
    QString state() const;
    QString loadError() const { return m_load.error; }
    QVariantMap payslip() const;
    Q_INVOKABLE void retry();
    QCoro::Task<> loadAsync();

signals:
    void changed();

private:
    void schedule();
    QString m_periodId, m_employeeId;
    // The answer itself: its names and line labels are put in the page's language on
    // each read, so a switch of language while the payslip is open reaches every line.
    std::optional<PayslipDto> m_payslip;
    LoadSlot m_load;
    bool m_scheduled = false;
};

} // namespace brovan
