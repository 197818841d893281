#pragma once

#include "core/ui/form_controller.h"

#include <QCoroTask>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The collect sheets: one instalment of an electronics sale ("sale"), or a payment on
// an EMI contract, for one instalment or the contract as a whole ("emi"). Each
// collection is a money write held under its action and target with its client
// request id until the server has it, so a retry after a lost answer is recorded once.
class EleCollectController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString mode MEMBER m_mode NOTIFY formChanged)
    Q_PROPERTY(QString targetId MEMBER m_targetId NOTIFY formChanged)
    Q_PROPERTY(QString scheduleId MEMBER m_scheduleId NOTIFY formChanged)
    Q_PROPERTY(QString refreshFilter MEMBER m_refreshFilter NOTIFY formChanged)
    Q_PROPERTY(QString from MEMBER m_from NOTIFY formChanged)
    Q_PROPERTY(QString amount MEMBER m_amount NOTIFY formChanged)
    Q_PROPERTY(QString amountError READ amountError NOTIFY formChanged)
    Q_PROPERTY(QString method MEMBER m_method NOTIFY formChanged)
    Q_PROPERTY(QVariantList methods READ methods NOTIFY formChanged)
    Q_PROPERTY(bool inDoubt READ inDoubt NOTIFY formChanged)
    Q_PROPERTY(bool allowed READ allowed NOTIFY formChanged)
public:
    explicit EleCollectController(QObject* parent = nullptr);

    QString amountError() const { return m_amountError; }
    QVariantList methods() const;
    bool inDoubt() const;
    bool allowed() const;
    QString key() const;

    // The amount field starts with the default amount to the paisa (Latin digits).
    Q_INVOKABLE void setDefaultAmount(double amount);
    Q_INVOKABLE void collect() { runCollect(); }
    QCoro::Task<bool> runCollect();

signals:
    void formChanged();

private:
    void showHeld();
    QString m_mode = QStringLiteral("sale");
    QString m_targetId;
    QString m_scheduleId;
    QString m_refreshFilter; // the contracts filter current when the sheet opened
    QString m_from; // "detail", "overdue" or "contracts": what to fetch again after
    QString m_amount;
    QString m_amountError;
    QString m_method = QStringLiteral("cash");
};

} // namespace brovan
