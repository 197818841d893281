#pragma once

#include <QCoroTask>

#include "core/ui/live_list_controller.h"
#include "features/banking/providers/banking_provider.h"

#include <QDateTime>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The banking hub: the active accounts with their total, the selected account (held by
// id, so it survives every refresh of the list, but not another company's file: a switch
// or a reset leaves none selected) and the new-account sheet's save. A
// save is awaited and runs once at a time; a refusal is shown and the sheet stays open.
class BankingHubController : public LiveListController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double total READ total NOTIFY rowsChanged)
    Q_PROPERTY(qint64 selectedId READ selectedId WRITE select NOTIFY selectionChanged)
    // The selected account as the list holds it now; empty when none is selected or
    // the selected one left the list.
    Q_PROPERTY(QVariantMap selected READ selected NOTIFY selectionChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY accessChanged)
public:
    explicit BankingHubController(QObject* parent = nullptr);

    // Every listed account's balance added as it is, whatever its currency.
    double total() const;
    qint64 selectedId() const { return m_selectedId; }
    void select(qint64 id);
    QVariantMap selected() const;
    bool canCreate() const;

    // A row of the list: id, name, bankName, accountNumber, subtitle, balance, remoteId,
    // synced.
    static QVariantMap rowOf(const BankAccount& a);

    // The sheet's add. Name, bank and account number must hold more than blanks; the
    // opening balance goes through the shared number reader (empty is 0, a negative
    // figure is an overdrawn account). False, with the reason shown, when refused.
    Q_INVOKABLE void createAccount(const QString& name, const QString& bankName, const QString& branch,
        const QString& accountNumber, const QString& accountType, const QString& openingBalance, const QDateTime& openedOn);
    QCoro::Task<bool> createAccountAsync(QString name, QString bankName, QString branch, QString accountNumber,
        QString accountType, QString openingBalance, QDateTime openedOn);

signals:
    void selectionChanged();

private:
    LiveQuery<std::vector<BankAccount>>* m_live = nullptr;
    qint64 m_selectedId = 0;
};

} // namespace brovan
