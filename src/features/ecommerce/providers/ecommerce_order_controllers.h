#pragma once

#include "core/ui/form_controller.h"

#include <QCoroTask>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace brovan {

// The hub: order figures, the two badge counts and which cards the user may open.
class EcommerceHubController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int orderCount READ orderCount NOTIFY changed)
    Q_PROPERTY(int newCount READ newCount NOTIFY changed)
    Q_PROPERTY(int openCount READ openCount NOTIFY changed)
    Q_PROPERTY(double salesTotal READ salesTotal NOTIFY changed)
    Q_PROPERTY(int pendingReviews READ pendingReviews NOTIFY changed)
    Q_PROPERTY(int pendingWithdrawals READ pendingWithdrawals NOTIFY changed)
    Q_PROPERTY(bool canManage READ canManage NOTIFY accessChanged)
    Q_PROPERTY(bool canPublish READ canPublish NOTIFY accessChanged)
public:
    explicit EcommerceHubController(QObject* parent = nullptr);
    ~EcommerceHubController() override;
    int orderCount() const;
    int newCount() const;
    int openCount() const;
    double salesTotal() const;
    int pendingReviews() const;
    int pendingWithdrawals() const;
    bool canManage() const;
    bool canPublish() const;
signals:
    void changed();
    void accessChanged();

private:
    struct Parts;
    std::unique_ptr<Parts> d;
};

// The order list (filtered as the user types) and the selected order's detail, status
// sheet and hand-over to delivery.
class OnlineOrdersController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY rowsChanged)
    // A status code, or empty for every status; applied before the search.
    Q_PROPERTY(QString statusFilter READ statusFilter WRITE setStatusFilter NOTIFY rowsChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowsChanged)
    // A selected order that is no longer in the table.
    Q_PROPERTY(bool selectedGone READ selectedGone NOTIFY selectionChanged)
    Q_PROPERTY(qint64 selectedId READ selectedId WRITE select NOTIFY selectionChanged)
    Q_PROPERTY(QVariantMap selected READ selected NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList items READ items NOTIFY selectionChanged)
    Q_PROPERTY(bool itemsLoading READ itemsLoading NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList nextStatuses READ nextStatuses NOTIFY selectionChanged)
    Q_PROPERTY(bool canFulfil READ canFulfil NOTIFY accessChanged)
public:
    explicit OnlineOrdersController(QObject* parent = nullptr);
    ~OnlineOrdersController() override;
    QString query() const;
    void setQuery(const QString& q);
    QString statusFilter() const;
    void setStatusFilter(const QString& status);
    int count() const;
    int totalCount() const;
    bool loading() const;
    QString loadError() const;
    bool selectedGone() const;
    // Runs the orders' query again after a failed load.
    Q_INVOKABLE void retry();
    qint64 selectedId() const;
    void select(qint64 id);
    QVariantMap selected() const;
    QVariantList items() const;
    bool itemsLoading() const;
    QVariantList nextStatuses() const;
    bool canFulfil() const;
    Q_INVOKABLE QVariantMap row(int index) const;
    Q_INVOKABLE QString statusLabel(const QString& code) const;
    Q_INVOKABLE QString paymentStatusLabel(const QString& code) const;
    Q_INVOKABLE QString paymentMethodLabel(const QString& code) const;
    // On the order whose id the row or button captured.
    Q_INVOKABLE void setStatus(qint64 orderId, const QString& status);
    Q_INVOKABLE void dispatch(qint64 orderId);
signals:
    void rowsChanged();
    void selectionChanged();
    void accessChanged();

private:
    void refilter();
    void watchItemsOf(qint64 id);
    QCoro::Task<void> act(qint64 orderId, QString status, bool dispatch);
    struct Parts;
    std::unique_ptr<Parts> d;
};

} // namespace brovan
