#include "features/showroom/data/showroom_sync_wiring.h"

#include "core/database/db_connection.h"
#include "core/sync/push/sync_helpers.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

std::optional<SyncFeatureWiring::FkWait> resolveShowroomSaleCustomer(
    DbConnection& c, const QString& entityType, std::optional<qint64> localId, QJsonObject& payload)
{
    if (entityType != u"ShowroomSale"_s || !localId)
        return std::nullopt;
    const auto sale = c.query(u"SELECT customer_id FROM showroom_sales WHERE id = ?"_s, {*localId});
    if (sale.empty())
        return std::nullopt; // the sale is gone here: it goes as it was queued
    const qint64 customerId = sale.front().value(u"customer_id"_s).toLongLong();
    const auto customer = c.query(u"SELECT name, remote_id FROM customers WHERE id = ?"_s, {customerId});
    if (customer.empty())
        return std::nullopt;
    const QString remote = customer.front().value(u"remote_id"_s).toString();
    if (remote.isEmpty())
        return SyncFeatureWiring::FkWait{
            customer.front().value(u"name"_s).toString(), DeferredOpException::Awaited{u"Customer"_s, customerId}};
    payload.insert(u"customerId"_s, remote);
    return std::nullopt;
}

void addShowroomSyncHooks(SyncFeatureWiring& wiring)
{
    wiring.addFkResolver(resolveShowroomSaleCustomer);
}

void installShowroomSyncWiring()
{
    SyncFeatureWiring wiring = SyncFeatureWiring::current();
    addShowroomSyncHooks(wiring);
    SyncFeatureWiring::replace(std::move(wiring));
}

} // namespace brovan
