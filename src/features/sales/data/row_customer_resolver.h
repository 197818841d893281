#pragma once

#include "core/sync/sync_feature_wiring.h"

#include <QString>

namespace brovan {

// The push-time resolver of one kind of local row that names its customer: a CREATE of
// `entityType`, whose row is in `table`, gets the customer's server id or waits for it
// (putRowCustomerOrWait). Every other type is left to the other resolvers.
SyncFeatureWiring::FkResolver rowCustomerResolver(QString entityType, QString table);

} // namespace brovan
