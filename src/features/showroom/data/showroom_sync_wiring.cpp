#include "features/showroom/data/showroom_sync_wiring.h"

#include "features/sales/data/row_customer_wait.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

std::optional<SyncFeatureWiring::FkWait> resolveShowroomSaleCustomer(
    DbConnection& c, const QString& entityType, std::optional<qint64> localId, QJsonObject& payload)
{
    if (entityType != u"ShowroomSale"_s || !localId)
        return std::nullopt;
    return putRowCustomerOrWait(c, u"showroom_sales"_s, *localId, payload);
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
