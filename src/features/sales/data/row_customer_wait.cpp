/*
 * Looks up in two steps, row to customer id and then customer id to name and remote id, whether a
 * queued row can be sent. It either fills the payload or answers with a wait.
 */
#include "features/sales/data/row_customer_wait.h"

#include "core/database/db_connection.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

std::optional<SyncFeatureWiring::FkWait> putRowCustomerOrWait(
    DbConnection& c, const QString& table, qint64 localId, QJsonObject& payload)
{
    // The table name comes from the callers' own code, never from outside.
    const auto rows = c.query(u"SELECT customer_id FROM "_s + table + u" WHERE id = ?"_s, {localId});
    if (rows.empty() || rows.front().value(u"customer_id"_s).isNull())
        return std::nullopt;
    // Read after the null test, because a null would turn into customer id 0 here.
    const qint64 customerId = rows.front().value(u"customer_id"_s).toLongLong();
    const auto customer = c.query(u"SELECT name, remote_id FROM customers WHERE id = ?"_s, {customerId});
    if (customer.empty())
        return std::nullopt;
    const QString remote = customer.front().value(u"remote_id"_s).toString();
    if (remote.isEmpty())
        return SyncFeatureWiring::FkWait{
            customer.front().value(u"name"_s).toString(), DeferredOpException::Awaited{u"Customer"_s, customerId}};
    // Replaces any "customerId" already in the payload.
    payload.insert(u"customerId"_s, remote);
    return std::nullopt;
}

} // namespace brovan
