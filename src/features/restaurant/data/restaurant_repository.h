#pragma once

#include "core/database/live_query.h"
#include "features/restaurant/data/restaurant_menu_api.h"
#include "features/restaurant/data/restaurant_models.h"

#include <QCoroTask>
#include <QJsonObject>
#include <memory>

namespace brovan {

class AppDatabase;
class DbConnection;
class RestaurantSettleApi;

// The restaurant floor kept on this device: tables, their orders and the orders' items
// (each item also a kitchen ticket). Every write and its outbox rows are one
// transaction on the database worker, so a failure leaves neither.
class RestaurantRepository {
public:
    explicit RestaurantRepository(AppDatabase& db) : m_db(&db) { }
    static RestaurantRepository forCurrentDatabase();
    AppDatabase& database() const { return *m_db; }

    // Active tables by name (plain text order: "T10" before "T2").
    LiveQuery<std::vector<RestaurantTable>>* watchTables(QObject* parent) const;
    // Every order, or those of one status, newest first.
    LiveQuery<std::vector<RestaurantOrder>>* watchOrders(std::optional<QString> status, QObject* parent) const;
    // One order's items in the order they were taken.
    LiveQuery<std::vector<RestaurantOrderItem>>* watchOrderItems(qint64 orderId, QObject* parent) const;
    // Tickets waiting or cooking, of any order, oldest first.
    LiveQuery<std::vector<RestaurantOrderItem>>* watchKitchenQueue(QObject* parent) const;

    QCoro::Task<std::optional<RestaurantOrder>> getOrder(qint64 id) const;
    QCoro::Task<std::vector<RestaurantOrderItem>> getOrderItems(qint64 orderId) const;

    QCoro::Task<qint64> createTable(RestaurantTablesCompanion record) const;
    static qint64 createTable(DbConnection& c, const RestaurantTablesCompanion& record);
    static void setTableStatus(DbConnection& c, qint64 tableId, const QString& status);
    static qint64 createOrder(DbConnection& c, const RestaurantOrdersCompanion& record);
    QCoro::Task<qint64> createOrder(RestaurantOrdersCompanion record) const;
    // The newest open order of the table (the change log can bring a second one).
    static std::optional<RestaurantOrder> openOrderForTable(DbConnection& c, qint64 tableId);
    // Look-up and creation in one transaction: two quick taps give one order. A new
    // order marks the table "occupied".
    QCoro::Task<qint64> openOrderForTable(qint64 tableId, QString orderNumber) const;
    static qint64 openOrderForTable(DbConnection& c, qint64 tableId, const QString& orderNumber);

    // Inserts the item, recalculates its order and queues the item's CREATE and the
    // order's UPDATE. A missing order rolls everything back.
    QCoro::Task<qint64> addOrderItem(RestaurantOrderItemsCompanion record) const;
    static qint64 addOrderItem(DbConnection& c, const RestaurantOrderItemsCompanion& record);
    // Voids an item (whatever its ticket state). An item the server knows gets a
    // "RestaurantItemVoid"; one whose CREATE was never sent has it withdrawn; one whose
    // CREATE is on its way or failed gets a void under its local id, which waits for
    // the id that CREATE brings.
    QCoro::Task<void> removeOrderItem(qint64 itemId, qint64 orderId, QString reason) const;
    static void removeOrderItem(DbConnection& c, qint64 itemId, qint64 orderId, const QString& reason);
    static void recalcOrder(DbConnection& c, qint64 orderId);
    // Adding and voiding end once the order is billed (any status but "open") or while
    // its settlement is in doubt: the dish would reach the kitchen on no bill. Throws
    // RestaurantException with the reason.
    static void refuseIfClosed(DbConnection& c, qint64 orderId);
    // Whether a row of the order (its own, its items', its voids') is still unsent: the
    // server bills what it holds, so such an order is not settled yet.
    static bool hasUnsentChanges(DbConnection& c, qint64 orderId);

    // Moves a ticket forward ("pending", then "preparing", then "served") and queues the
    // change, also for an item not yet on the server (the engine holds it behind the
    // item's CREATE). The stored status decides: a move to where the ticket stands or
    // behind it, or of an item no longer here, writes nothing and gives false.
    QCoro::Task<bool> setKotStatus(qint64 itemId, QString status) const;
    static bool setKotStatus(DbConnection& c, qint64 itemId, const QString& status);

    // A product's modifier groups with their options, in three statements at most.
    QCoro::Task<std::vector<ModifierGroupWithOptions>> modifierGroupsForProduct(std::optional<QString> productRemoteId) const;
    // Replaces this device's copy of the server's modifier catalogue (groups, options,
    // the dishes offering each) with `groups`, in their order, in one transaction. A group
    // that names no dish is offered with every dish. Rows without a server id are skipped.
    QCoro::Task<void> storeModifierCatalogue(std::vector<AdminModifierGroup> groups) const;
    static void storeModifierCatalogue(DbConnection& c, const std::vector<AdminModifierGroup>& groups);
    static std::vector<ModifierGroupWithOptions> modifierGroupsForProduct(DbConnection& c, const std::optional<QString>& productRemoteId);

    // Online: the order's settlement with its client request id kept until the local
    // order is updated too (an answer lost, or a local write that failed after the
    // server settled, is retried with the same id and body).
    QCoro::Task<SettleResult> settleOrder(qint64 orderId, SettleRequest request, std::shared_ptr<RestaurantSettleApi> api) const;
    static void applySettlement(DbConnection& c, qint64 orderId, const SettleResult& result);
    // The key a settlement of the order is held under while in doubt.
    static QString settleKey(const QString& orderRemoteId);

    static QJsonObject tableCreatePayload(const RestaurantTable& row);
    static QJsonObject tableUpdatePayload(const RestaurantTable& row);
    static QJsonObject orderCreatePayload(DbConnection& c, const RestaurantOrder& row);
    static QJsonObject orderUpdatePayload(const RestaurantOrder& row);
    static QJsonObject itemCreatePayload(DbConnection& c, const RestaurantOrderItem& item, const RestaurantOrder& order);

private:
    AppDatabase* m_db;
};

} // namespace brovan
