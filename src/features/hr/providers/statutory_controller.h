/*
 * Declares the QML face of the statutory balances and deposits. Properties built from the server
 * value or the user's rights notify through changed, those built from deposit rows through
 * historyChanged; a new property has to use the signal of its source.
 */
#pragma once

#include "core/ui/form_controller.h"
#include "features/hr/providers/hr_online_providers.h"

#include <QCoroTask>
#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// Used here by pointer, so the full type is needed only in the .cpp.
class LiveQueryBase;
class RemoteValue;

// TDS and PF: the balances (live, cached or none) and the deposit history.
class StatutoryController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap balances READ balances NOTIFY changed)
    Q_PROPERTY(bool balancesKnown READ balancesKnown NOTIFY changed)
    Q_PROPERTY(QString sourceNote READ sourceNote NOTIFY changed)
    Q_PROPERTY(QVariantList history READ history NOTIFY historyChanged)
    Q_PROPERTY(bool historyReady READ historyReady NOTIFY historyChanged)
    Q_PROPERTY(QString historyError READ historyError NOTIFY historyChanged)
    Q_PROPERTY(bool canRecord READ canRecord NOTIFY changed)
public:
    explicit StatutoryController(QObject* parent = nullptr);
    ~StatutoryController() override;
    QVariantMap balances() const;
    bool balancesKnown() const;
    QString sourceNote() const;
    QVariantList history() const;
    bool historyReady() const;
    QString historyError() const;
    bool canRecord() const;

    Q_INVOKABLE QString typeLabel(const QString& type) const;
    // Gives 0 when there are no balances as well, so read it together with balancesKnown.
    Q_INVOKABLE double dueFor(const QString& type) const;
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void deposit(const QString& type, const QString& amountText, const QDateTime& date,
        const QString& challan, const QString& period, const QString& method, const QString& notes);
    // Parameters are taken by value because the coroutine outlives the call that starts it, and
    // references could dangle across a wait.
    QCoro::Task<bool> depositAsync(QString type, QString amountText, QDateTime date, QString challan, QString period,
        QString method, QString notes);

signals:
    void changed();
    void historyChanged();
    // Sent with "deposit" after a recorded deposit; input that is turned down does not send it.
    void dialogDone(const QString& dialog);

private:
    HeldServerValue m_value;
    // Set in the constructor and not deleted by this class.
    LiveQueryBase* m_history = nullptr;
};

} // namespace brovan
