#pragma once

#include "features/samity/providers/samity_searched_list.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace brovan {

// The desktop member register: every member on this device (active first, then the
// newest), searched by name, code, mobile or NID and filtered by status. Each member's
// lower-cased texts and its row are made once per change of the members or centres, so
// a keystroke is one pass over texts in memory. The selection is a member id and stays
// while the search or filter hides it.
class SamityMemberListController : public SamitySearchedList {
    Q_OBJECT
    QML_ELEMENT
    // "all", "active" or "inactive" (every status other than "active").
    Q_PROPERTY(QString statusFilter READ statusFilter WRITE setStatusFilter NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
public:
    explicit SamityMemberListController(QObject* parent = nullptr);
    ~SamityMemberListController() override;

    QString statusFilter() const;
    void setStatusFilter(const QString& filter);
    bool loading() const;
    QString error() const;

private:
    void rebuildIndex();
    void refilter() override;
    struct State;
    std::unique_ptr<State> d;
};

// One member's profile: the member, the summary of savings and outstanding due, the
// accounts, the loans and the ten newest savings transactions, each a live query of
// this member's rows, so the profile follows every local write and sync. A member that
// is gone (deleted by a sync) is `gone`; the passbook is the server's PDF.
class SamityMemberDetailController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 memberId READ memberId WRITE setMemberId NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool gone READ gone NOTIFY changed)
    Q_PROPERTY(QVariantMap member READ member NOTIFY changed)
    Q_PROPERTY(QVariantList infoRows READ infoRows NOTIFY changed)
    Q_PROPERTY(QVariantList accounts READ accounts NOTIFY changed)
    Q_PROPERTY(QVariantList loans READ loans NOTIFY changed)
    Q_PROPERTY(QVariantList recent READ recent NOTIFY changed)
    Q_PROPERTY(bool sharing READ sharing NOTIFY changed)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed)
public:
    explicit SamityMemberDetailController(QObject* parent = nullptr);
    ~SamityMemberDetailController() override;

    qint64 memberId() const;
    void setMemberId(qint64 id);
    bool loading() const;
    QString error() const;
    bool gone() const;
    // name, summaryLine, savings, loanDue (texts), hasRemote, remoteId, memberCode.
    QVariantMap member() const;
    // label, value pairs of the info card.
    QVariantList infoRows() const;
    QVariantList accounts() const;
    QVariantList loans() const;
    // At most the ten newest.
    QVariantList recent() const;
    bool sharing() const;
    bool canEdit() const;

    Q_INVOKABLE void retry();
    // Downloads the member's passbook PDF and offers it; progress and outcome in the
    // snack bar. Needs the member's server id.
    Q_INVOKABLE void sharePassbook();

signals:
    void changed();

private:
    void watch();
    void rebuild();
    QCoro::Task<void> runShare(std::optional<QString> code, QString remoteId);
    struct State;
    std::unique_ptr<State> d;
};

} // namespace brovan
