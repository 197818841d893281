#pragma once

#include "core/sync/sync_feature_wiring.h"

#include <QJsonObject>
#include <QString>

namespace brovan {

class DbConnection;

// Before a local row's CREATE is pushed: puts the server id of the customer the row names
// (`table`'s customer_id of row `localId`) into the payload as "customerId", or holds the
// row back while that customer has none yet. A row gone here, one naming no customer, or
// one whose customer was deleted here goes as it was queued.
std::optional<SyncFeatureWiring::FkWait> putRowCustomerOrWait(
    DbConnection& c, const QString& table, qint64 localId, QJsonObject& payload);

} // namespace brovan
