/*
 * Keeps tables, orders, order items and the modifier catalogue in the local database, and queues
 * local edits to tables, orders and items for the server in the transaction that makes them. The
 * writes are static methods on a given connection, so one can run inside another's transaction,
 * while the members of the same name hand them to the database's run(). Items are added and
 * removed only while their order is open and has no settlement in doubt. A settlement skips the
 * queue: settleOrder checks that the server already has the order and its changes, sends the bill
 * directly, and marks the local order from the answer.
 */
#include "features/restaurant/data/restaurant_repository.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/json_put.h"
#include "core/network/money_write.h"
#include "core/sync/local_row_queue.h"
#include "core/sync/push/sync_helpers.h"
#include "features/restaurant/data/restaurant_settle_api.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace restaurant_repository {

// An empty text counts as none, so an order whose remoteId is empty is treated as not yet on the
// server.
bool hasText(const std::optional<QString>& v) { return v && !v->isEmpty(); }

// The order's server id for a child's "_parentRemoteId": null until the order has one.
QJsonValue parentIdOf(const RestaurantOrder& order)
{
    return hasText(order.remoteId) ? QJsonValue(*order.remoteId) : QJsonValue();
}

// For steps that cannot go on without the order. The error is a plain runtime_error with a
// developer's text, not a RestaurantException with a message for the user.
RestaurantOrder requireOrder(DbConnection& c, qint64 orderId)
{
    const auto order = c.selectOneOrNull(RestaurantOrdersTable(), u"WHERE id = ?"_s, {orderId});
    if (!order)
        throw std::runtime_error("restaurant order " + std::to_string(orderId) + " not found");
    return *order;
}

// The inside of an IN clause: 3 gives "?, ?, ?". The caller must bind exactly as many values, and
// modifierGroupsForProduct returns early rather than ask for none.
QString placeholders(qsizetype n)
{
    QString s;
    for (qsizetype i = 0; i < n; ++i)
        s += i == 0 ? u"?"_s : u", ?"_s;
    return s;
}

// What an order sends both when it is created and when it changes.
QJsonObject orderCommonPayload(const RestaurantOrder& row)
{
    QJsonObject p = serverIdPayload(row.remoteId);
    p.insert(u"orderType"_s, row.orderType);
    insertIfSet(p, u"customerName"_s, row.customerName);
    insertIfSet(p, u"customerPhone"_s, row.customerPhone);
    return p;
}

} // namespace restaurant_repository

using namespace restaurant_repository;

RestaurantRepository RestaurantRepository::forCurrentDatabase()
{
    return RestaurantRepository(databaseProvider());
}

LiveQuery<std::vector<RestaurantTable>>* RestaurantRepository::watchTables(QObject* parent) const
{
    // The id settles ties, so tables of the same name keep their order from one refresh to the
    // next.
    return m_db->watch(RestaurantTablesTable(), u"WHERE is_active = 1 ORDER BY name ASC, id ASC"_s, {}, parent);
}

LiveQuery<std::vector<RestaurantOrder>>* RestaurantRepository::watchOrders(std::optional<QString> status, QObject* parent) const
{
    if (!status)
        return m_db->watch(RestaurantOrdersTable(), u"ORDER BY created_at DESC, id DESC"_s, {}, parent);
    return m_db->watch(RestaurantOrdersTable(), u"WHERE status = ? ORDER BY created_at DESC, id DESC"_s, {*status}, parent);
}

LiveQuery<std::vector<RestaurantOrderItem>>* RestaurantRepository::watchOrderItems(qint64 orderId, QObject* parent) const
{
    return m_db->watch(RestaurantOrderItemsTable(), u"WHERE order_id = ? ORDER BY id ASC"_s, {orderId}, parent);
}

LiveQuery<std::vector<RestaurantOrderItem>>* RestaurantRepository::watchKitchenQueue(QObject* parent) const
{
    // Oldest first. An item leaves this list once setKotStatus moves it to "served".
    return m_db->watch(RestaurantOrderItemsTable(),
        u"WHERE kot_status IN ('pending', 'preparing') ORDER BY created_at ASC, id ASC"_s, {}, parent);
}

QCoro::Task<std::optional<RestaurantOrder>> RestaurantRepository::getOrder(qint64 id) const
{
    return m_db->run([id](DbConnection& c) { return c.selectOneOrNull(RestaurantOrdersTable(), u"WHERE id = ?"_s, {id}); });
}

QCoro::Task<std::vector<RestaurantOrderItem>> RestaurantRepository::getOrderItems(qint64 orderId) const
{
    return m_db->run([orderId](DbConnection& c) {
        return c.select(RestaurantOrderItemsTable(), u"WHERE order_id = ? ORDER BY id ASC"_s, {orderId});
    });
}

QJsonObject RestaurantRepository::tableCreatePayload(const RestaurantTable& row)
{
    QJsonObject p = serverIdPayload(row.remoteId);
    p.insert(u"name"_s, row.name);
    insertIfSet(p, u"section"_s, row.section);
    p.insert(u"capacity"_s, qint64(row.capacity));
    return p;
}

// A create goes without the status; setTableStatus sends it through this payload, which repeats
// the create's fields.
QJsonObject RestaurantRepository::tableUpdatePayload(const RestaurantTable& row)
{
    QJsonObject p = tableCreatePayload(row);
    p.insert(u"status"_s, row.status);
    return p;
}

QJsonObject RestaurantRepository::orderCreatePayload(DbConnection& c, const RestaurantOrder& row)
{
    QJsonObject p = orderCommonPayload(row);
    // Looked up now: an order opened at a table not yet on the server goes without it.
    putServerId(p, u"tableId"_s, SyncHelpers::restaurantTableRemoteId(c, row.tableId));
    return p;
}

// Leaves out the subtotal and total, which recalcOrder works out for the local row, and the table,
// which goes with the create.
QJsonObject RestaurantRepository::orderUpdatePayload(const RestaurantOrder& row)
{
    QJsonObject p = orderCommonPayload(row);
    p.insert(u"discount"_s, row.discount);
    p.insert(u"deliveryCharge"_s, row.deliveryCharge);
    return p;
}

QJsonObject RestaurantRepository::itemCreatePayload(DbConnection& c, const RestaurantOrderItem& item, const RestaurantOrder& order)
{
    QJsonObject p;
    p.insert(u"_parentRemoteId"_s, parentIdOf(order));
    // An item without a product is still described by the name, quantity and unit price below.
    if (item.productId)
        putServerId(p, u"productId"_s, SyncHelpers::productRemoteId(c, *item.productId));
    p.insert(u"name"_s, item.name);
    p.insert(u"quantity"_s, item.quantity);
    p.insert(u"unitPrice"_s, item.unitPrice);
    if (hasText(item.notes))
        p.insert(u"notes"_s, *item.notes);
    // The stored text is decoded and built up again so that the body carries a real JSON array,
    // not a string holding JSON. Malformed text decodes to nothing, and the key is then left out.
    const auto modifiers = decodeModifiers(item.modifiers);
    if (!modifiers.empty()) {
        QJsonArray list;
        for (const ModifierSelection& s : modifiers)
            list.append(s.toJson());
        p.insert(u"modifiers"_s, list);
    }
    return p;
}

qint64 RestaurantRepository::createTable(DbConnection& c, const RestaurantTablesCompanion& record)
{
    return c.transaction([&](DbConnection& t) {
        return insertAndQueueCreate<RestaurantTablesTable>(t, record, u"RestaurantTable"_s, tableCreatePayload);
    });
}

QCoro::Task<qint64> RestaurantRepository::createTable(RestaurantTablesCompanion record) const
{
    // Captured by value because the work can run after this function has returned its task, when a
    // reference to the argument would dangle. The other wrappers around run() follow the same
    // rule.
    return m_db->run([record](DbConnection& c) { return createTable(c, record); });
}

// Reads the row back after the UPDATE, so the queued payload carries the new status. For an
// unknown id the UPDATE touches nothing and nothing is queued.
void RestaurantRepository::setTableStatus(DbConnection& c, qint64 tableId, const QString& status)
{
    c.transaction([&](DbConnection& t) {
        t.execute(u"UPDATE restaurant_tables SET status = ? WHERE id = ?"_s, {status, tableId});
        if (const auto row = t.selectOneOrNull(RestaurantTablesTable(), u"WHERE id = ?"_s, {tableId}))
            SyncHelpers::enqueueUpdate(t, u"RestaurantTable"_s, tableId, tableUpdatePayload(*row));
    });
}

qint64 RestaurantRepository::createOrder(DbConnection& c, const RestaurantOrdersCompanion& record)
{
    return c.transaction([&](DbConnection& t) {
        // The lambda hands the payload builder the transaction's connection, which it needs to
        // look up the table's server id.
        return insertAndQueueCreate<RestaurantOrdersTable>(
            t, record, u"RestaurantOrder"_s, [&t](const RestaurantOrder& row) { return orderCreatePayload(t, row); });
    });
}

QCoro::Task<qint64> RestaurantRepository::createOrder(RestaurantOrdersCompanion record) const
{
    return m_db->run([record](DbConnection& c) { return createOrder(c, record); });
}

std::optional<RestaurantOrder> RestaurantRepository::openOrderForTable(DbConnection& c, qint64 tableId)
{
    // If a table has several open orders, the newest is taken.
    return c.selectOneOrNull(RestaurantOrdersTable(),
        u"WHERE table_id = ? AND status = 'open' ORDER BY created_at DESC, id DESC LIMIT 1"_s, {tableId});
}

// Finding and creating share one transaction. A table with an open order gives back that order's
// id, and the orderNumber passed in is not used. Otherwise the new "dine_in" order and the
// "occupied" table are written and queued together, the order first.
qint64 RestaurantRepository::openOrderForTable(DbConnection& c, qint64 tableId, const QString& orderNumber)
{
    return c.transaction([&](DbConnection& t) {
        if (const auto open = openOrderForTable(t, tableId))
            return open->id;
        RestaurantOrdersCompanion rest;
        rest.tableId = std::optional<qint64>(tableId);
        rest.orderType = u"dine_in"_s;
        const qint64 id = createOrder(t, RestaurantOrdersCompanion::insert(orderNumber, rest));
        setTableStatus(t, tableId, u"occupied"_s);
        return id;
    });
}

QCoro::Task<qint64> RestaurantRepository::openOrderForTable(qint64 tableId, QString orderNumber) const
{
    return m_db->run([tableId, orderNumber](DbConnection& c) { return openOrderForTable(c, tableId, orderNumber); });
}

// Adds up the stored line totals without working them out again from quantity and price. Lines of
// 240 and 120 with a discount of 30 and delivery of 50 give a subtotal of 360 and a total of 380;
// service charge is no part of it. Only the local row changes here, so the caller queues the order
// update itself. For a missing order the final UPDATE matches no row.
void RestaurantRepository::recalcOrder(DbConnection& c, qint64 orderId)
{
    double subtotal = 0;
    for (const SqlRow& r : c.query(u"SELECT line_total FROM restaurant_order_items WHERE order_id = ? ORDER BY id"_s, {orderId}))
        subtotal += r.value(u"line_total"_s).toDouble();
    const auto order = c.selectOneOrNull(RestaurantOrdersTable(), u"WHERE id = ?"_s, {orderId});
    const double discount = order ? order->discount : 0.0;
    const double delivery = order ? order->deliveryCharge : 0.0;
    c.execute(u"UPDATE restaurant_orders SET subtotal = ?, total_amount = ? WHERE id = ?"_s,
        {subtotal, subtotal - discount + delivery, orderId});
}

// Runs inside the transaction of the add or removal it guards, before that writes anything, so the
// status is judged together with the change.
void RestaurantRepository::refuseIfClosed(DbConnection& c, qint64 orderId)
{
    const RestaurantOrder order = requireOrder(c, orderId);
    const Localization& l = Localization::instance();
    if (order.status != u"open"_s)
        throw RestaurantException(l.t(u"restaurant.settle.locked_billed"_s));
    // A settlement in doubt may already be billed on the server while the order still reads "open"
    // here, and a change now would part the local items from that bill. An order without a server
    // id needs no such check, because settleOrder refuses to send it.
    if (hasText(order.remoteId) && MoneyWrites::inDoubt(settleKey(*order.remoteId)))
        throw RestaurantException(l.t(u"restaurant.settle.locked_in_doubt"_s));
}

// Settling waits on this. Entries for the order and its items are matched by local id, then voids
// by the order id inside their payload. An entry counts until it is marked synced.
bool RestaurantRepository::hasUnsentChanges(DbConnection& c, qint64 orderId)
{
    const RestaurantOrder order = requireOrder(c, orderId);
    if (c.scalar(u"SELECT EXISTS(SELECT 1 FROM sync_queues WHERE is_synced = 0 AND ("
                 u"(entity_type = 'RestaurantOrder' AND local_id = ?) OR (entity_type = 'RestaurantOrderItem' "
                 u"AND local_id IN (SELECT id FROM restaurant_order_items WHERE order_id = ?))))"_s,
            {orderId, orderId})
            .toBool())
        return true;
    // A void names its order by the order's server id (the item is gone here).
    if (!hasText(order.remoteId))
        return false;
    for (const SqlRow& r : c.query(u"SELECT payload FROM sync_queues WHERE is_synced = 0 AND entity_type = 'RestaurantItemVoid'"_s))
        if (QJsonDocument::fromJson(r.at(0).toString().toUtf8()).object().value(u"_parentRemoteId"_s).toString() == *order.remoteId)
            return true;
    return false;
}

qint64 RestaurantRepository::addOrderItem(DbConnection& c, const RestaurantOrderItemsCompanion& record)
{
    return c.transaction([&](DbConnection& t) {
        // The record must have its orderId set; it is read here before anything is inserted.
        refuseIfClosed(t, record.orderId.value());
        const qint64 id = t.insert(record);
        const qint64 orderId = record.orderId.value();
        recalcOrder(t, orderId);
        const RestaurantOrder order = requireOrder(t, orderId);
        // The payload is built from the stored row and not from the record, which may leave
        // columns unset.
        const RestaurantOrderItem item = t.selectOne(RestaurantOrderItemsTable(), u"WHERE id = ?"_s, {id});
        // The item's create is queued ahead of the order's update. While the order has no server
        // id, the item's "_parentRemoteId" goes in as null.
        SyncHelpers::enqueueCreate(t, u"RestaurantOrderItem"_s, id, itemCreatePayload(t, item, order));
        SyncHelpers::enqueueUpdate(t, u"RestaurantOrder"_s, orderId, orderUpdatePayload(order));
        return id;
    });
}

QCoro::Task<qint64> RestaurantRepository::addOrderItem(RestaurantOrderItemsCompanion record) const
{
    return m_db->run([record](DbConnection& c) { return addOrderItem(c, record); });
}

void RestaurantRepository::removeOrderItem(DbConnection& c, qint64 itemId, qint64 orderId, const QString& reason)
{
    // Checked before the transaction opens, so a blank or over-long reason throws before the
    // database is touched.
    const QString normalized = normalizeVoidReason(reason);
    c.transaction([&](DbConnection& t) {
        refuseIfClosed(t, orderId);
        const auto item = t.selectOneOrNull(RestaurantOrderItemsTable(), u"WHERE id = ?"_s, {itemId});
        // Read before the DELETE, which takes the row and its server id away. An item already gone
        // leaves this empty, and the removal carries on.
        const std::optional<QString> serverId = item && hasText(item->remoteId) ? item->remoteId : std::nullopt;
        t.execute(u"DELETE FROM restaurant_order_items WHERE id = ?"_s, {itemId});
        recalcOrder(t, orderId);
        const RestaurantOrder order = requireOrder(t, orderId);
        const QJsonValue parent = parentIdOf(order);
        // What is queued depends on how far the item got. With a server id, a void names the item
        // directly. Without one, an unsent create is simply cancelled and the server never hears
        // of the dish. If the create can no longer be cancelled but is still unsynced, the void
        // goes in without a "remoteId".
        if (serverId) {
            SyncHelpers::enqueueCreate(t, u"RestaurantItemVoid"_s, itemId,
                {{u"remoteId"_s, *serverId}, {u"_parentRemoteId"_s, parent}, {u"reason"_s, normalized}});
        } else if (!SyncHelpers::cancelUnsentCreate(t, u"RestaurantOrderItem"_s, itemId)) {
            // The CREATE went out (its answer may be lost) or failed after an attempt:
            // the server may bill the dish, so the void waits for the id it brings.
            const bool createOut = t.scalar(u"SELECT COUNT(*) FROM sync_queues WHERE entity_type = 'RestaurantOrderItem' "
                                            u"AND local_id = ? AND operation = 'CREATE' AND is_synced = 0"_s,
                                         {itemId})
                                       .toLongLong()
                > 0;
            if (createOut)
                SyncHelpers::enqueueCreate(
                    t, u"RestaurantItemVoid"_s, itemId, {{u"_parentRemoteId"_s, parent}, {u"reason"_s, normalized}});
        }
        // Queued in each of the cases above, after any void.
        SyncHelpers::enqueueUpdate(t, u"RestaurantOrder"_s, orderId, orderUpdatePayload(order));
    });
}

QCoro::Task<void> RestaurantRepository::removeOrderItem(qint64 itemId, qint64 orderId, QString reason) const
{
    return m_db->run([itemId, orderId, reason](DbConnection& c) { removeOrderItem(c, itemId, orderId, reason); });
}

namespace {

// The kitchen's steps in their order; a status the kitchen does not know stands where
// the display shows it, among the new tickets.
int kotRank(const QString& status)
{
    if (status == u"served"_s)
        return 2;
    return status == u"preparing"_s ? 1 : 0;
}

} // namespace

// Moves a ticket forward only and returns whether it moved. A "pending" item may go to "preparing"
// or straight to "served", and "served" is final. The order's status is not checked, so a ticket
// can still advance after its order is billed.
bool RestaurantRepository::setKotStatus(DbConnection& c, qint64 itemId, const QString& status)
{
    return c.transaction([&](DbConnection& t) {
        // Judged on the stored ticket, not on the card pressed: a card drawn before another
        // device (or a pull) moved the ticket on must not move it back.
        const auto item = t.selectOneOrNull(RestaurantOrderItemsTable(), u"WHERE id = ?"_s, {itemId});
        // Pressing "preparing" on a ticket stored as "served" compares 1 with 2 and changes
        // nothing. A repeated press compares equal ranks and is refused too, so no second update
        // is queued.
        if (!item || (status != u"preparing"_s && status != u"served"_s) || kotRank(status) <= kotRank(item->kotStatus))
            return false;
        t.execute(u"UPDATE restaurant_order_items SET kot_status = ? WHERE id = ?"_s, {status, itemId});
        const auto order = t.selectOneOrNull(RestaurantOrdersTable(), u"WHERE id = ?"_s, {item->orderId});
        // The ticket has moved, so the answer is true, but without its order there is no parent to
        // name and nothing is queued.
        if (!order)
            return true;
        // Also queued for an item not yet on the server: the engine holds the change
        // behind the item's CREATE, so the change log cannot reset the ticket later.
        QJsonObject p = serverIdPayload(item->remoteId);
        p.insert(u"_parentRemoteId"_s, parentIdOf(*order));
        p.insert(u"kotStatus"_s, status);
        SyncHelpers::enqueueUpdate(t, u"RestaurantOrderItem"_s, itemId, p);
        return true;
    });
}

QCoro::Task<bool> RestaurantRepository::setKotStatus(qint64 itemId, QString status) const
{
    return m_db->run([itemId, status](DbConnection& c) { return setKotStatus(c, itemId, status); });
}

namespace {

// The link row standing for "every dish".
const QString kEveryDish = QStringLiteral("*");

} // namespace

// Replaces the whole local catalogue in one transaction, so a failure midway does not leave it
// half filled. An empty list clears it. Nothing is queued, since these rows are a copy of what the
// server holds.
void RestaurantRepository::storeModifierCatalogue(DbConnection& c, const std::vector<AdminModifierGroup>& groups)
{
    c.transaction([&](DbConnection& t) {
        t.execute(u"DELETE FROM restaurant_product_modifiers"_s);
        t.execute(u"DELETE FROM restaurant_modifier_options"_s);
        t.execute(u"DELETE FROM restaurant_modifier_groups"_s);
        // The position in the given list becomes sort_order, which modifierGroupsForProduct sorts
        // by. Skipped entries take no number, so the order has no gaps.
        qint64 groupOrder = 0;
        for (const AdminModifierGroup& g : groups) {
            // Options and dish links refer to their group by this id, so a group without one could
            // not be found again and is left out with its options.
            if (g.id.isEmpty())
                continue;
            t.execute(u"INSERT OR REPLACE INTO restaurant_modifier_groups (remote_id, name, selection_type, is_required, sort_order) "
                      u"VALUES (?, ?, ?, ?, ?)"_s,
                {g.id, g.name, g.selectionType, g.required, groupOrder++});
            qint64 optionOrder = 0;
            for (const AdminModifierOption& o : g.options)
                if (!o.id.isEmpty())
                    t.execute(u"INSERT OR REPLACE INTO restaurant_modifier_options (remote_id, group_remote_id, name, price, sort_order) "
                              u"VALUES (?, ?, ?, ?, ?)"_s,
                        {o.id, g.id, o.name, o.price, optionOrder++});
            // A group that names no dishes gets a single "*" link, which the lookup matches for
            // each dish that has a server id.
            const std::vector<QString> dishes = g.productIds.empty() ? std::vector<QString>{kEveryDish} : g.productIds;
            // The link's key joins group and dish: group g1 on dish p7 is "g1|p7". A dish named
            // twice in a group yields the same key again.
            for (const QString& dish : dishes)
                t.execute(u"INSERT OR REPLACE INTO restaurant_product_modifiers (remote_id, product_remote_id, group_remote_id) "
                          u"VALUES (?, ?, ?)"_s,
                    {g.id + u'|' + dish, dish, g.id});
        }
    });
}

QCoro::Task<void> RestaurantRepository::storeModifierCatalogue(std::vector<AdminModifierGroup> groups) const
{
    return m_db->run([groups = std::move(groups)](DbConnection& c) { storeModifierCatalogue(c, groups); });
}

std::vector<ModifierGroupWithOptions> RestaurantRepository::modifierGroupsForProduct(
    DbConnection& c, const std::optional<QString>& productRemoteId)
{
    std::vector<ModifierGroupWithOptions> out;
    // Links are kept by server id, so a dish without one gets no groups at all, not even those
    // offered with every dish.
    if (!hasText(productRemoteId))
        return out;
    QVariantList groupIds;
    // More than one link may lead to the same group, for instance one by dish and one by "*"; the
    // set keeps its id from being listed twice.
    QSet<QString> seen;
    for (const SqlRow& r : c.query(u"SELECT group_remote_id FROM restaurant_product_modifiers "
                                   u"WHERE product_remote_id = ? OR product_remote_id = ?"_s,
             {*productRemoteId, kEveryDish})) {
        const QString g = r.value(u"group_remote_id"_s).toString();
        if (!seen.contains(g)) {
            seen.insert(g);
            groupIds << g;
        }
    }
    if (groupIds.isEmpty())
        return out;
    const QString in = placeholders(groupIds.size());
    const auto groups = c.select(RestaurantModifierGroupsTable(),
        u"WHERE remote_id IN ("_s + in + u") ORDER BY sort_order ASC, name ASC"_s, groupIds);
    if (groups.empty())
        return out;
    // Only groups that have a row of their own go on to the option query; a link to a group that
    // is not stored drops out here.
    QVariantList found;
    for (const RestaurantModifierGroup& g : groups)
        found << g.remoteId;
    // One query fetches the options of all the groups, and the loop below shares them out. It
    // walks them in query order, so each group's options stay sorted. A group without options is
    // still returned, with an empty list.
    const auto options = c.select(RestaurantModifierOptionsTable(),
        u"WHERE group_remote_id IN ("_s + placeholders(found.size()) + u") ORDER BY sort_order ASC, name ASC"_s, found);
    for (const RestaurantModifierGroup& g : groups) {
        ModifierGroupWithOptions entry{g, {}};
        for (const RestaurantModifierOption& o : options)
            if (o.groupRemoteId == g.remoteId)
                entry.options.push_back(o);
        out.push_back(std::move(entry));
    }
    return out;
}

QCoro::Task<std::vector<ModifierGroupWithOptions>> RestaurantRepository::modifierGroupsForProduct(
    std::optional<QString> productRemoteId) const
{
    return m_db->run([productRemoteId](DbConnection& c) { return modifierGroupsForProduct(c, productRemoteId); });
}

// The single place that forms the key, for example "restaurant.settle:o42" for order o42. Starting
// a settlement and asking whether one is in doubt must use the same text, or a settlement in doubt
// would go unnoticed.
QString RestaurantRepository::settleKey(const QString& orderRemoteId)
{
    return u"restaurant.settle:"_s + orderRemoteId;
}

// Writes the server's answer over the local order and queues nothing, since the server already
// holds this state. A status other than "open" then makes refuseIfClosed turn away further item
// changes. Throws if the order is gone, which leaves settleOrder's attempt unfinished.
void RestaurantRepository::applySettlement(DbConnection& c, qint64 orderId, const SettleResult& result)
{
    c.transaction([&](DbConnection& t) {
        const RestaurantOrder order = requireOrder(t, orderId);
        t.execute(u"UPDATE restaurant_orders SET status = ?, total_amount = ?, is_synced = 1 WHERE id = ?"_s,
            {result.status, result.total, orderId});
        // The table is freed only when the server's order names a table and the local order has
        // one too.
        if (result.orderHasTable && order.tableId)
            t.execute(u"UPDATE restaurant_tables SET status = 'free' WHERE id = ?"_s, {*order.tableId});
    });
}

QCoro::Task<SettleResult> RestaurantRepository::settleOrder(
    qint64 orderId, SettleRequest request, std::shared_ptr<RestaurantSettleApi> api) const
{
    // Copied out of this object before the first wait: forCurrentDatabase hands repositories out
    // by value, so this one may be gone when the coroutine resumes. After the first wait the code
    // uses only this copy, its own parameters and static methods.
    AppDatabase* db = m_db;
    // The order is the session's that asked. After a sign-out or a switch of company the
    // request would go under the session that came since, and its answer would mark
    // the order and free the table of the same local ids in the file open by then.
    const ScopeTicket session;
    QCoro::Task<std::optional<RestaurantOrder>> read = getOrder(orderId);
    const std::optional<RestaurantOrder> order = co_await std::move(read);
    // Repeated after each wait before the request, because the session can end while the coroutine
    // is suspended.
    session.check();
    if (!order)
        throw std::runtime_error("order not found");
    // The server is asked to settle by this id, so an order still waiting to be created there
    // cannot be billed yet.
    if (!hasText(order->remoteId))
        throw OrderNotSyncedException();
    const QString remoteId = *order->remoteId;
    // The server bills the items it holds: a dish or a void still queued here would be
    // left off the bill (or the payment refused). A settlement already in doubt is
    // sent again as it went, whatever was queued since.
    if (!MoneyWrites::inDoubt(settleKey(remoteId))) {
        QCoro::Task<bool> unsent = db->run([orderId](DbConnection& c) { return hasUnsentChanges(c, orderId); });
        if (co_await std::move(unsent))
            throw RestaurantException(Localization::instance().t(u"restaurant.settle.error_changes_unsent"_s));
        session.check();
    }
    // Held until the local order is updated as well: a lost answer, or a local write
    // that failed after the server settled, is sent again with the same id and body.
    const MoneyAttempt attempt = MoneyWrites::begin(settleKey(remoteId), request.toJson());
    // The request leaves only after this wait, so the attempt is on record before the server can
    // act on it.
    co_await MoneyWrites::untilKept();
    // The wait for the worker may outlast the session: nothing goes under the next. A
    // settlement never sent is dropped (the order's next settle is a new one); one held
    // from before stays in doubt for its own session.
    if (!session) {
        MoneyWrites::failed(attempt, nullptr);
        throw ScopeEnded();
    }
    SettleResult result;
    try {
        // Sends attempt.body and not request.toJson(): the attempt's body has the client request
        // id, and a retry repeats the body held from before even if the discount or payments
        // passed in have changed since.
        QCoro::Task<SettleResult> call = api->settle(remoteId, attempt.body);
        result = co_await std::move(call);
    } catch (...) {
        // The local order is left untouched and "open". For as long as the attempt counts as in
        // doubt, refuseIfClosed bars item changes, and the next settle skips the check for unsent
        // changes.
        MoneyWrites::failed(attempt, std::current_exception());
        throw;
    }
    if (!session) {
        // Not taken here: the settlement stays in doubt, and its own session's retry
        // sends it again and applies the server's answer then.
        MoneyWrites::failed(attempt, std::make_exception_ptr(ScopeEnded()));
        throw ScopeEnded();
    }
    // A result without a non-empty invoice id must not reach applySettlement, which would lock the
    // order and perhaps free its table with nothing billed.
    if (!result.isSettled()) {
        // The server answered and made no invoice: nothing is in doubt.
        MoneyWrites::succeeded(attempt);
        throw SettleNotConfirmedException();
    }
    // If this write throws, the line that closes the attempt is not reached, so the next settle
    // sends the held body again and applies the answer then.
    QCoro::Task<void> apply = db->run([orderId, result](DbConnection& c) { applySettlement(c, orderId, result); });
    co_await std::move(apply);
    MoneyWrites::succeeded(attempt);
    co_return result;
}

} // namespace brovan
