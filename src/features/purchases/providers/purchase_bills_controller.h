#pragma once

#include "core/ui/form_controller.h"
#include "core/ui/remote_value.h"
#include "features/purchases/data/purchase_bills.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The purchase bills screen: the server's bills of one status (empty: all), kept per
// status for the company open now, so a filter seen before shows at once and another
// company's bills never do; the outstanding sum; approving a draft (asked first by the
// view), which takes "accounting.invoice.create" or "purchasing.purchase.update" and
// fetches the filter's list again.
class PurchaseBillsController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString statusFilter READ statusFilter WRITE setStatusFilter NOTIFY filterChanged)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY filterChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
    Q_PROPERTY(bool hasList READ hasList NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString outstandingText READ outstandingText NOTIFY changed)
    Q_PROPERTY(bool canApprove READ canApprove NOTIFY accessChanged)
public:
    explicit PurchaseBillsController(QObject* parent = nullptr);

    QString statusFilter() const { return m_filter; }
    void setStatusFilter(const QString& status);
    // {code, label, selected}: "all" (code empty) first, then the statuses in order.
    QVariantList chips() const;
    bool loading() const;
    QString loadError() const;
    bool hasList() const;
    int count() const { return int(m_bills.size()); }
    QVariantList rows() const;
    double outstanding() const { return PurchaseBillRules::outstanding(m_bills); }
    QString outstandingText() const;
    bool canApprove() const;
    const QList<PurchaseBill>& bills() const { return m_bills; }

    Q_INVOKABLE void refresh();
    // The row tap: true when the view should ask (a draft, and the user may approve);
    // false does nothing, without a message.
    Q_INVOKABLE bool asksApproval(int index) const;
    // The dialog's title for a row.
    Q_INVOKABLE QString approveTitle(int index) const;
    // The id of a row's bill, which the dialog carries (empty for no row).
    Q_INVOKABLE QString billIdAt(int index) const;
    // Approves the bill of that id when it is a draft of the list shown now; an empty or
    // unknown id, or a bill no longer a draft, is refused without a request.
    Q_INVOKABLE void approve(const QString& billId) { approveNow(billId); }
    QCoro::Task<bool> approveNow(QString billId);
    // The attachments dialog's title for a row.
    Q_INVOKABLE QString attachmentsTitle(int index) const;

    // The bills of a status for the open company (tests).
    static QString cacheKey(const QString& status);
    // Drops every kept list nobody watches (tests start from an empty cache).
    static void resetForTests();
    // Whether a list is kept for the key (tests).
    static bool cacheHolds(const QString& key);

signals:
    void filterChanged();
    void changed();
    void accessChanged();

private:
    void watchFilter();
    void rebuild();

    QString m_filter;
    QPointer<RemoteValue> m_value;
    QList<PurchaseBill> m_bills;
};

} // namespace brovan
