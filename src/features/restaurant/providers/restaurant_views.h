#pragma once

#include "core/access/access_control_provider.h"
#include "core/database/live_query.h"
#include "features/restaurant/data/restaurant_repository.h"
#include "features/sales/providers/counter_product_grid.h"

#include <QVariantMap>
#include <cmath>
#include <vector>

namespace brovan {

// The live lists a restaurant screen follows; each screen fills the ones it uses.
struct RestaurantViews {
    LiveQuery<std::vector<RestaurantTable>>* tables = nullptr;
    LiveQuery<std::vector<RestaurantOrderItem>>* items = nullptr;
    LiveQuery<std::vector<RestaurantOrder>>* openOrders = nullptr;
    LiveQuery<std::vector<CounterProduct>>* products = nullptr;
    CounterProductGrid* grid = nullptr;
};

namespace restaurant_controllers {

inline bool can(const QString& key)
{
    return AccessControlProvider::instance().can(key);
}

inline QVariant wholeQuantityOf(double quantity)
{
    const double whole = std::round(quantity);
    return std::abs(whole) < 1e15 ? QVariant(qint64(whole)) : QVariant(whole);
}

// An order's item as the order screen and the kitchen show it.
inline QVariantMap itemRow(const RestaurantOrderItem& i)
{
    using namespace Qt::Literals::StringLiterals;
    return {{u"id"_s, i.id}, {u"name"_s, i.name}, {u"quantity"_s, i.quantity}, {u"unitPrice"_s, i.unitPrice},
        {u"lineTotal"_s, i.lineTotal}, {u"kotStatus"_s, i.kotStatus}, {u"notes"_s, i.notes.value_or(QString())},
        {u"synced"_s, i.remoteId && !i.remoteId->isEmpty()},
        // Quantity shown whole, halves away from zero: 1.5 shows 2. A figure past the
        // integers (the server's, as sent) stays a double: a cast would be undefined.
        {u"wholeQuantity"_s, wholeQuantityOf(i.quantity)}};
}

} // namespace restaurant_controllers
} // namespace brovan
