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

// A place (a branch or a centre) as it was handed over: its record, whether the server
// knows it, and the live rollup of its members, savings and loans, made again on each
// change of the shared lists and of the list of places it names.
class SamityPlaceDetail : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool hasRemote READ hasRemote NOTIFY changed)
    // {members, active, savings, loanDue} as the card shows them
    Q_PROPERTY(QVariantMap rollup READ rollup NOTIFY changed)
public:
    bool hasRemote() const { return !m_remoteId.isEmpty(); }
    QVariantMap rollup() const { return m_rollup; }

signals:
    void changed();

protected:
    // Follows the three shared lists; each place follows the list of places it names.
    explicit SamityPlaceDetail(QObject* parent);
    void follow(LiveQueryBase* list);
    // The handed-over record; the place is made again for it.
    void setRecord(const QVariantMap& record);
    virtual void rebuild() = 0;

    QVariantMap m_record;
    QString m_remoteId;
    QVariantMap m_rollup;
};

// One branch as it was handed over (its header stays as it was), with its live rollup
// of members, savings and loans and the table of its centres, each with its own rollup.
class SamityBranchDetailController : public SamityPlaceDetail {
    Q_OBJECT
    QML_ELEMENT
    // {id, remoteId, code, name, nameBn, phone, address, isActive}
    Q_PROPERTY(QVariantMap branch READ branch WRITE setBranch NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString address READ address NOTIFY changed)
    // {id, name, details, members, savings, record}
    Q_PROPERTY(QVariantList centers READ centers NOTIFY changed)
public:
    explicit SamityBranchDetailController(QObject* parent = nullptr);
    ~SamityBranchDetailController() override;

    QVariantMap branch() const { return m_record; }
    void setBranch(const QVariantMap& b) { setRecord(b); }
    QString title() const;
    QString subtitle() const;
    QString address() const;
    QVariantList centers() const;

private:
    void rebuild() override;
    struct State;
    std::unique_ptr<State> d;
};

// One centre as it was handed over, with its live rollup and the table of its members,
// each with its savings and loan due (all members' figures in one pass over the lists).
class SamityCenterDetailController : public SamityPlaceDetail {
    Q_OBJECT
    QML_ELEMENT
    // {id, remoteId, code, branchRemoteId, name, meetingDay, isActive}
    Q_PROPERTY(QVariantMap center READ center WRITE setCenter NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // {id, name, active, status, savings, loanDue (empty: none)}
    Q_PROPERTY(QVariantList members READ members NOTIFY changed)
public:
    explicit SamityCenterDetailController(QObject* parent = nullptr);
    ~SamityCenterDetailController() override;

    QVariantMap center() const { return m_record; }
    void setCenter(const QVariantMap& c) { setRecord(c); }
    QString title() const;
    QString subtitle() const;
    QVariantList members() const;

private:
    void rebuild() override;
    struct State;
    std::unique_ptr<State> d;
};

} // namespace brovan
