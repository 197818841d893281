#pragma once

#include "core/ui/form_controller.h"
#include "features/hr/providers/hr_online_providers.h"

#include <QCoroTask>
#include <QDateTime>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace brovan {

class LiveQueryBase;
class RemoteValue;

// Wage balances of the ledger workers, one worker's ledger, accrual and payout.
class WageBalanceController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(QVariantList workers READ workers NOTIFY changed)
    Q_PROPERTY(bool anyWorkers READ anyWorkers NOTIFY changed)
    Q_PROPERTY(double totalOwed READ totalOwed NOTIFY changed)
    Q_PROPERTY(double totalAdvance READ totalAdvance NOTIFY changed)
    Q_PROPERTY(bool localFigures READ localFigures NOTIFY changed)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY changed)
    Q_PROPERTY(QVariantMap selected READ selected NOTIFY changed)
    Q_PROPERTY(bool resolving READ resolving NOTIFY ledgerChanged)
    Q_PROPERTY(QVariantList ledger READ ledger NOTIFY ledgerChanged)
    Q_PROPERTY(double ledgerBalance READ ledgerBalance NOTIFY ledgerChanged)
    Q_PROPERTY(bool canPay READ canPay NOTIFY changed)
public:
    explicit WageBalanceController(QObject* parent = nullptr);
    ~WageBalanceController() override;

    QString state() const;
    QString loadError() const;
    QVariantList workers() const; // filtered by the search
    // The search folds each name and number once per delivery (foldWorkers); each
    // keystroke then only scans the folded texts.
    static QStringList foldWorkers(const QVariantList& all);
    static QVariantList filterWorkers(const QVariantList& all, const QStringList& folded, const QString& search);
    bool anyWorkers() const { return !m_all.isEmpty(); }
    double totalOwed() const;
    double totalAdvance() const;
    bool localFigures() const;
    QString search() const { return m_search; }
    void setSearch(const QString& s);
    QString selectedId() const { return m_selectedId; }
    QVariantMap selected() const;
    bool resolving() const { return !m_localId.has_value(); }
    QVariantList ledger() const { return m_ledger; }
    double ledgerBalance() const { return m_ledgerBalance; }
    bool canPay() const;
    qint64 localEmployeeId() const { return m_localId.value_or(-1); }

    Q_INVOKABLE void retry();
    Q_INVOKABLE void select(const QString& employeeServerId);
    // The payout preview of a typed amount: {againstEarnings, asAdvance, balanceAfter}.
    Q_INVOKABLE QVariantMap preview(const QString& amountText, double balance) const;
    Q_INVOKABLE void accrue(const QDateTime& from, const QDateTime& to);
    Q_INVOKABLE void withdraw(const QString& employeeServerId, const QString& amountText, const QString& method,
        const QString& notes);
    Q_INVOKABLE bool payoutInDoubt(const QString& employeeServerId) const;
    // The payout held in doubt for the worker ({amount, paymentMethod, notes}, what Pay
    // sends again), or an empty map: while it is held the dialog shows it, read-only.
    Q_INVOKABLE QVariantMap heldPayout(const QString& employeeServerId) const;
    QCoro::Task<bool> accrueAsync(QDateTime from, QDateTime to);
    QCoro::Task<bool> withdrawAsync(QString employeeServerId, QString amountText, QString method, QString notes);
    QCoro::Task<> loadWorkerAsync(QString employeeServerId);

signals:
    void changed();
    void ledgerChanged();
    void dialogDone(const QString& dialog);

private:
    void rebuildFromValue();
    void watchLedgerOf(qint64 localId);
    HeldServerValue m_value;
    QVariantList m_all;
    QStringList m_folded; // lower-cased "name\nnumber" of each worker, once per delivery
    QString m_search;
    QString m_selectedId;
    QString m_inFlight;
    std::optional<qint64> m_localId;
    LiveQueryBase* m_ledgerQuery = nullptr;
    QVariantList m_ledger;
    double m_ledgerBalance = 0;
};

} // namespace brovan
