#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace brovan {

// The hub's figures from this device's members, savings accounts and loans: computed
// once per change of those lists (never per row), zeros while a list is still loading.
class SamityHubController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int activeMembers READ activeMembers NOTIFY changed)
    Q_PROPERTY(int liveLoans READ liveLoans NOTIFY changed)
    Q_PROPERTY(int pendingLoans READ pendingLoans NOTIFY changed)
    Q_PROPERTY(double loanOutstanding READ loanOutstanding NOTIFY changed)
    Q_PROPERTY(double savingsBalance READ savingsBalance NOTIFY changed)
    Q_PROPERTY(QString activeMembersText READ activeMembersText NOTIFY changed)
    Q_PROPERTY(QString liveLoansText READ liveLoansText NOTIFY changed)
    Q_PROPERTY(QString pendingLoansText READ pendingLoansText NOTIFY changed)
    Q_PROPERTY(QString outstandingText READ outstandingText NOTIFY changed)
    Q_PROPERTY(QString savingsText READ savingsText NOTIFY changed)
public:
    explicit SamityHubController(QObject* parent = nullptr);
    ~SamityHubController() override;

    int activeMembers() const;
    int liveLoans() const;
    int pendingLoans() const;
    double loanOutstanding() const;
    double savingsBalance() const;
    QString activeMembersText() const;
    QString liveLoansText() const;
    QString pendingLoansText() const;
    QString outstandingText() const;
    QString savingsText() const;

signals:
    void changed();

private:
    void recompute();
    struct State;
    std::unique_ptr<State> d;
};

} // namespace brovan
