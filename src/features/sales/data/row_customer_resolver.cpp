/*
 * Builds a sync resolver for one entity type: other types and records without a local id get no
 * wait, and the rest go to putRowCustomerOrWait with the captured table name.
 */
#include "features/sales/data/row_customer_resolver.h"

#include "features/sales/data/row_customer_wait.h"

#include <utility>

namespace brovan {

SyncFeatureWiring::FkResolver rowCustomerResolver(QString entityType, QString table)
{
    return [entityType = std::move(entityType), table = std::move(table)](DbConnection& c, const QString& type,
               std::optional<qint64> localId, QJsonObject& payload) -> std::optional<SyncFeatureWiring::FkWait> {
        if (type != entityType || !localId)
            return std::nullopt;
        return putRowCustomerOrWait(c, table, *localId, payload);
    };
}

} // namespace brovan
