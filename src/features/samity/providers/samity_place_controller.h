#pragma once

#include "features/samity/data/samity_rules.h"
#include "features/samity/providers/samity_providers.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace brovan {

namespace SamityProviders {
// The summary of each member in `memberIds`, in one pass over the accounts and one over
// the loans (a summary per row would read the lists once per member).
QHash<qint64, MemberSummary> memberSummaries(const QSet<qint64>& memberIds,
    const std::vector<SamitySavingsAccount>& accounts, const std::vector<SamityLoan>& loans);
// The rollup of each centre in `centerIds`, the same figures as samity::centerRollup,
// in one pass over each list.
QHash<QString, samity::SamityRollup> centerRollups(const QSet<QString>& centerIds, const std::vector<SamityMember>& members,
    const std::vector<SamitySavingsAccount>& accounts, const std::vector<SamityLoan>& loans);
} // namespace SamityProviders

// One branch as it was handed over (its header stays as it was), with its live rollup
// of members, savings and loans and the table of its centres, each with its own rollup.
class SamityBranchDetailController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // {id, remoteId, code, name, nameBn, phone, address, isActive}
    Q_PROPERTY(QVariantMap branch READ branch WRITE setBranch NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString address READ address NOTIFY changed)
    Q_PROPERTY(bool hasRemote READ hasRemote NOTIFY changed)
    // {members, active, savings, loanDue} as the card shows them
    Q_PROPERTY(QVariantMap rollup READ rollup NOTIFY changed)
    // {id, name, details, members, savings, record}
    Q_PROPERTY(QVariantList centers READ centers NOTIFY changed)
public:
    explicit SamityBranchDetailController(QObject* parent = nullptr);
    ~SamityBranchDetailController() override;

    QVariantMap branch() const;
    void setBranch(const QVariantMap& b);
    QString title() const;
    QString subtitle() const;
    QString address() const;
    bool hasRemote() const;
    QVariantMap rollup() const;
    QVariantList centers() const;

signals:
    void changed();

private:
    void rebuild();
    struct State;
    std::unique_ptr<State> d;
};

// One centre as it was handed over, with its live rollup and the table of its members,
// each with its savings and loan due (all members' figures in one pass over the lists).
class SamityCenterDetailController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // {id, remoteId, code, branchRemoteId, name, meetingDay, isActive}
    Q_PROPERTY(QVariantMap center READ center WRITE setCenter NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool hasRemote READ hasRemote NOTIFY changed)
    Q_PROPERTY(QVariantMap rollup READ rollup NOTIFY changed)
    // {id, name, active, status, savings, loanDue (empty: none)}
    Q_PROPERTY(QVariantList members READ members NOTIFY changed)
public:
    explicit SamityCenterDetailController(QObject* parent = nullptr);
    ~SamityCenterDetailController() override;

    QVariantMap center() const;
    void setCenter(const QVariantMap& c);
    QString title() const;
    QString subtitle() const;
    bool hasRemote() const;
    QVariantMap rollup() const;
    QVariantList members() const;

signals:
    void changed();

private:
    void rebuild();
    struct State;
    std::unique_ptr<State> d;
};

} // namespace brovan
