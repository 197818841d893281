#pragma once

#include <QCoroTask>

#include "core/ui/form_controller.h"
#include "features/banking/providers/banking_provider.h"

#include <QDateTime>
#include <QSet>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// One account's movements, newest value date first, with the account's live balance
// and the new-transaction sheet's save. The account is the one the hub hands over;
// its balance and names follow the live list, and stay as handed over when the account
// leaves it. Another company's file (a switch, a reset) lets the account go until one is
// handed over again.
class BankTransactionsController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap account READ account WRITE setAccount NOTIFY accountChanged)
    Q_PROPERTY(double balance READ balance NOTIFY accountChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowsChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY accessChanged)
    Q_PROPERTY(bool canReconcile READ canReconcile NOTIFY accessChanged)
    // Bumped whenever a row's reconcile call starts or ends, so cells re-read `reconciling`.
    Q_PROPERTY(int reconcilingRevision READ reconcilingRevision NOTIFY reconcilingChanged)
public:
    explicit BankTransactionsController(QObject* parent = nullptr);

    // The hub's row of the account (BankingHubController::rowOf).
    QVariantMap account() const;
    void setAccount(const QVariantMap& row);
    qint64 accountId() const { return m_accountId; }
    double balance() const;
    int count() const { return m_live ? int(m_live->value().size()) : 0; }
    bool loading() const { return !m_live || !m_live->isReady(); }
    QString loadError() const { return m_live ? m_live->error() : QString(); }
    bool canCreate() const;
    bool canReconcile() const;

    // id, date (Fmt::date), description, reference ("—" when none), credit, debit,
    // isCredit (a credit above 0: the row shows it and no withdrawal), reconciled, synced.
    Q_INVOKABLE QVariantMap row(int index) const;

    // The sheet's add: kind "credit" or "debit", the amount through the shared number
    // reader (more than 0), a description of more than blanks, the reference trimmed
    // (none when empty), the date as the sheet shows it.
    Q_INVOKABLE void addTransaction(const QString& kind, const QString& amount, const QString& description,
        const QString& reference, const QDateTime& date);
    QCoro::Task<bool> addTransactionAsync(QString kind, QString amount, QString description, QString reference,
        QDateTime date);

    // Flips the reconciled flag of the movement with this id (captured when its row was
    // made) through the server. A movement without a server id is refused at once with a
    // warning; a failure shows the statement client's text and leaves the flag alone.
    // Each row has its own busy state; other rows stay usable meanwhile.
    Q_INVOKABLE void reconcile(qint64 transactionId);
    QCoro::Task<void> reconcileAsync(qint64 transactionId);
    Q_INVOKABLE bool reconciling(qint64 transactionId) const { return m_reconciling.contains(transactionId); }
    int reconcilingRevision() const { return m_reconcilingRevision; }

signals:
    void reconcilingChanged();
    void accountChanged();
    void rowsChanged();
    void accessChanged();

private:
    const BankAccount* liveAccount() const;

    QSet<qint64> m_reconciling;
    int m_reconcilingRevision = 0;
    QVariantMap m_handed;
    qint64 m_accountId = 0;
    LiveQuery<std::vector<BankMovementLine>>* m_live = nullptr;
    LiveQuery<std::vector<BankAccount>>* m_accounts = nullptr;
};

} // namespace brovan
