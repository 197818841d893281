#pragma once

#include "core/ui/form_controller.h"

#include <QCoroTask>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace brovan {

class LiveQueryBase;
class RestaurantService;
struct RestaurantViews;

// A restaurant screen over one live list that a retry reads anew: whether the first
// answer is still awaited and the list's error. `rowsChanged` is told when the list's
// rows or error change and on a retry, `accessChanged` when the signed-in user's keys do.
class RestaurantLiveScreen : public FormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowsChanged)
public:
    ~RestaurantLiveScreen() override;

    bool loading() const;
    QString loadError() const;
    Q_INVOKABLE void retry();

signals:
    void rowsChanged();
    void accessChanged();

protected:
    // Opens the screen's list into `views` (the screen as its parent) and gives it.
    using OpenList = LiveQueryBase* (*)(RestaurantViews& views, QObject* parent);
    // The list is opened here, and again on each retry once the one before is dropped.
    RestaurantLiveScreen(QObject* parent, OpenList open);

    std::unique_ptr<RestaurantViews> m_views;

private:
    void watch();

    OpenList m_open;
    LiveQueryBase* m_rows = nullptr;
};

// The table floor: active tables, adding a table, opening a table's order and starting
// a takeaway. Opening an order or adding a table says why when it fails.
class RestaurantFloorController : public RestaurantLiveScreen {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList tables READ tables NOTIFY rowsChanged)
    Q_PROPERTY(bool canOrder READ canOrder NOTIFY accessChanged)
    Q_PROPERTY(bool canManageMenu READ canManageMenu NOTIFY accessChanged)
    Q_PROPERTY(bool canViewReports READ canViewReports NOTIFY accessChanged)
public:
    explicit RestaurantFloorController(QObject* parent = nullptr);
    ~RestaurantFloorController() override;

    QVariantList tables() const;
    bool canOrder() const;
    bool canManageMenu() const;
    bool canViewReports() const;

    // Name trimmed (blank adds nothing), section none when blank, seats a whole number
    // through the shared reader (blank gives 4).
    Q_INVOKABLE void addTable(const QString& name, const QString& section, const QString& seats);
    QCoro::Task<bool> addTableAsync(QString name, QString section, QString seats);
    Q_INVOKABLE void openTable(qint64 tableId, const QString& name);
    QCoro::Task<qint64> openTableAsync(qint64 tableId, QString name);
    Q_INVOKABLE void newTakeaway();
    QCoro::Task<qint64> newTakeawayAsync();

signals:
    void orderOpened(qint64 orderId, const QString& title);

private:
    // Opens an order (busy meanwhile) and hands it to the page with its title.
    QCoro::Task<qint64> startOrder(std::function<QCoro::Task<qint64>(const RestaurantService&)> open, QString title);
};

// The kitchen display: tickets waiting and cooking, oldest first, moved on one press.
class KitchenController : public RestaurantLiveScreen {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList newItems READ newItems NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList preparingItems READ preparingItems NOTIFY rowsChanged)
    Q_PROPERTY(bool canMove READ canMove NOTIFY accessChanged)
public:
    explicit KitchenController(QObject* parent = nullptr);
    ~KitchenController() override;

    QVariantList newItems() const;
    QVariantList preparingItems() const;
    bool canMove() const;

    // "pending" goes to "preparing", "preparing" to "served".
    Q_INVOKABLE void advance(qint64 itemId, const QString& currentStatus);
    QCoro::Task<bool> advanceAsync(qint64 itemId, QString currentStatus);
};

} // namespace brovan
