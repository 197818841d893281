#pragma once

#include <QCoroTask>

#include "features/restaurant/data/restaurant_repository.h"
#include "features/sales/data/counter_products.h"

namespace brovan {

// The restaurant facade the screens call: it builds the insert records (order numbers,
// modifier prices) and hands them to the repository.
class RestaurantService {
public:
    explicit RestaurantService(RestaurantRepository repository) : m_repo(repository) { }
    static RestaurantService forCurrentDatabase();
    const RestaurantRepository& repository() const { return m_repo; }

    // A section of none leaves the column empty.
    QCoro::Task<qint64> createTable(QString name, qint64 capacity, std::optional<QString> section) const;
    // The table's open order (the newest when the change log brought several), or a
    // new dine-in order that marks the table occupied.
    QCoro::Task<qint64> openOrderForTable(qint64 tableId) const;
    QCoro::Task<qint64> createTakeawayOrder() const;
    QCoro::Task<qint64> addItem(qint64 orderId, CounterProduct product, std::vector<ModifierSelection> selections, double quantity) const;
    QCoro::Task<void> removeItem(qint64 itemId, qint64 orderId, QString reason) const;
    QCoro::Task<std::vector<ModifierGroupWithOptions>> modifierGroupsFor(CounterProduct product) const;
    // Reads the server's modifier catalogue and stores it here for the picker. False,
    // with the last copy kept, when the server cannot be read (offline, say).
    QCoro::Task<bool> refreshModifierCatalogue() const;
    QCoro::Task<bool> setKotStatus(qint64 itemId, QString status) const;

    static RestaurantOrderItemsCompanion itemRecord(
        qint64 orderId, const CounterProduct& product, const std::vector<ModifierSelection>& selections, double quantity);

private:
    RestaurantRepository m_repo;
};

// The live lists the screens read, owned by parent.
LiveQuery<std::vector<RestaurantTable>>* tablesStreamProvider(QObject* parent);
LiveQuery<std::vector<RestaurantOrder>>* ordersStreamProvider(std::optional<QString> status, QObject* parent);
LiveQuery<std::vector<RestaurantOrderItem>>* orderItemsStreamProvider(qint64 orderId, QObject* parent);
LiveQuery<std::vector<RestaurantOrderItem>>* kitchenQueueProvider(QObject* parent);

} // namespace brovan
