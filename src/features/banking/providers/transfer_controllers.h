#pragma once

#include "core/ui/live_list_controller.h"
#include "features/accounting/providers/account_entry_form.h"
#include "features/banking/data/transfer_repository.h"

#include <QCoroTask>
#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

namespace brovan {

// The transfers of this device, latest first, with their sync mark. Making one takes
// "accounting.payment.create".
// Its rows (row(int)): dateText ("dd-MM-yyyy"), from, to, description ("—" when none),
// amountText, synced.
class TransferListController : public LiveListController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY accessChanged)
public:
    explicit TransferListController(QObject* parent = nullptr);
    bool canCreate() const;
    Q_INVOKABLE QVariantMap newTransferScreen() const;

private:
    LiveQuery<std::vector<Transfer>>* m_live = nullptr;
};

// The new-transfer form over the cash and bank accounts the server knows. Checks, in
// order: both accounts, two different ones, an amount above zero (the shared parser).
class TransferFormController : public AccountEntryFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList accounts READ accounts NOTIFY accountsChanged)
    Q_PROPERTY(bool accountsLoading READ accountsLoading NOTIFY accountsChanged)
    Q_PROPERTY(QString accountsError READ accountsError NOTIFY accountsChanged)
    Q_PROPERTY(qint64 fromId MEMBER m_fromId NOTIFY choiceChanged)
    Q_PROPERTY(qint64 toId MEMBER m_toId NOTIFY choiceChanged)
    Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY choiceChanged)
    Q_PROPERTY(QString dateText READ dateText NOTIFY choiceChanged)
    Q_PROPERTY(QString description MEMBER m_description NOTIFY inputChanged)
public:
    explicit TransferFormController(QObject* parent = nullptr);
    QVariantList accounts() const;
    bool accountsLoading() const { return pickerLoading(m_accounts); }
    QString accountsError() const;
    QDateTime date() const { return dayOnPage(); }
    void setDate(const QDateTime& day) { pickDay(day); }
    // Day/month/year without leading zeros.
    QString dateText() const;

    Q_INVOKABLE void save();
    QCoro::Task<bool> saveAsync();

protected:
    void dropChoices() override;

private:
    LiveQuery<std::vector<Account>>* m_accounts = nullptr;
    qint64 m_fromId = 0;
    qint64 m_toId = 0;
    QString m_description;
};

} // namespace brovan
