#pragma once

#include "features/accounting/domain/credit_limit.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace brovan {

class PartyDuesProvider;

// The credit-limit warning of a sale in progress: given the chosen customer (a party
// row's fields by name: id, openingBalance, creditLimit) and the sale's amount, it
// follows the resolved dues of every customer, so the warning comes and goes as the
// customer's due changes while the sale is open, and those of the current database when
// the database is replaced or reset. `text` is the filled notice.
class CreditLimitBannerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap customer READ customer WRITE setCustomer NOTIFY inputsChanged)
    Q_PROPERTY(double amount READ amount WRITE setAmount NOTIFY inputsChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY stateChanged)
    Q_PROPERTY(QString text READ text NOTIFY stateChanged)
public:
    explicit CreditLimitBannerController(QObject* parent = nullptr);
    ~CreditLimitBannerController() override;

    QVariantMap customer() const { return m_customer; }
    void setCustomer(const QVariantMap& customer);
    double amount() const { return m_amount; }
    void setAmount(double amount);
    bool shown() const { return m_check.exceeded; }
    QString text() const;

    // Tests: the dues to check against in place of the live ones.
    void setDuesForTests(const PartyDueMap& dues);

signals:
    void inputsChanged();
    void stateChanged();

private:
    void recheck();
    // Makes the dues of the current database when a customer with a limit is chosen.
    void followDues();

    std::unique_ptr<PartyDuesProvider> m_dues;
    std::optional<PartyDueMap> m_testDues;
    QVariantMap m_customer;
    double m_amount = 0;
    CreditLimitCheck m_check;
};

} // namespace brovan
