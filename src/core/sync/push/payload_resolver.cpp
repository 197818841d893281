#include "core/sync/push/payload_resolver.h"

#include "core/database/db_connection.h"
#include "core/l10n/localization.h"
#include "core/sync/entity_routes.h"
#include "core/sync/sync_exceptions.h"
#include "core/sync/push/sync_helpers.h"

#include <QHash>
#include <QJsonArray>
#include <optional>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

struct Row {
    std::vector<SqlRow> rows;
    bool found() const { return !rows.empty(); }
    QVariant value(const QString& column) const { return rows.empty() ? QVariant() : rows.front().value(column); }
};

// One row of a table by local id; a table this file lacks has no rows.
Row rowById(DbConnection& c, const QString& table, const QString& columns, qint64 id)
{
    if (!c.tableExists(table))
        return {};
    return Row{c.query(u"SELECT "_s + columns + u" FROM \""_s + table + u"\" WHERE id = ?"_s, {id})};
}

bool missingRemote(const QVariant& v)
{
    return v.isNull() || v.toString().isEmpty();
}

// The server id of a line's product (its row read here with name and remote_id): a
// product the server does not have yet holds the record back until it has been sent.
QString productRemoteIdOrWait(const Row& product, qint64 productId, const QString& entityType)
{
    const QVariant remote = product.value(u"remote_id"_s);
    if (missingRemote(remote))
        throw DeferredOpException(u"product \""_s + product.value(u"name"_s).toString()
                + u"\" not yet synced — deferring "_s + entityType,
            DeferredOpException::Awaited{u"Product"_s, productId});
    return remote.toString();
}

std::optional<qint64> asLocalId(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// The first of the candidate columns that the table has.
QString firstColumn(DbConnection& c, const QString& table, const QStringList& candidates)
{
    const QStringList have = c.columnNames(table);
    for (const QString& name : candidates)
        if (have.contains(name))
            return name;
    return {};
}

} // namespace

QString PayloadResolver::payloadRemoteId(const QJsonObject& payload)
{
    QJsonValue v = payload.value(u"remoteId"_s);
    if (v.isUndefined() || v.isNull())
        v = payload.value(u"id"_s);
    return SyncHelpers::isBlank(v) ? QString() : SyncHelpers::text(v);
}

void PayloadResolver::refreshRestaurantOrderParent(DbConnection& c, const SyncQueue& row, QJsonObject& payload)
{
    if (EntityRoutes::recordTable(row.entityType) != u"restaurant_order_items"_s || !row.localId)
        return;
    const Row item = rowById(c, u"restaurant_order_items"_s, u"order_id"_s, *row.localId);
    if (!item.found()) {
        if (!SyncHelpers::isBlank(payload.value(u"_parentRemoteId"_s)))
            return;
        // An item voided here while its CREATE was on its way: that CREATE was queued
        // before its order had a server id, but the order had one when the CREATE was
        // sent, and the void (or a ticket move) queued since names it.
        for (const SqlRow& r : c.query(u"SELECT payload FROM sync_queues WHERE local_id = ? "
                                       u"AND entity_type IN ('RestaurantOrderItem', 'RestaurantItemVoid') ORDER BY id DESC"_s,
                 {*row.localId})) {
            const QJsonValue parent
                = QJsonDocument::fromJson(r.value(u"payload"_s).toString().toUtf8()).object().value(u"_parentRemoteId"_s);
            if (!SyncHelpers::isBlank(parent)) {
                payload.insert(u"_parentRemoteId"_s, SyncHelpers::text(parent));
                return;
            }
        }
        // Gone here, naming no order: it can never be sent.
        throw PushFailure(row.entityType + u" #"_s + QString::number(*row.localId)
                + u": the item and its order are not on this device"_s,
            true);
    }
    const auto orderId = asLocalId(item.value(u"order_id"_s));
    const Row order = orderId ? rowById(c, u"restaurant_orders"_s, u"remote_id"_s, *orderId) : Row{};
    if (!order.found() || missingRemote(order.value(u"remote_id"_s)))
        throw DeferredOpException(u"RestaurantOrderItem #"_s + QString::number(*row.localId)
                + u": order not on the server yet — deferring"_s,
            orderId ? std::optional(DeferredOpException::Awaited{u"RestaurantOrder"_s, *orderId}) : std::nullopt);
    payload.insert(u"_parentRemoteId"_s, order.value(u"remote_id"_s).toString());
}

std::optional<qint64> PayloadResolver::variantProductLocalId(DbConnection& c, const SyncQueue& row, const QJsonObject& payload)
{
    const auto fromPayload = [](const QJsonObject& o) -> std::optional<qint64> {
        const QJsonValue v = o.value(productLocalIdKey());
        return v.isDouble() ? std::optional<qint64>(qint64(v.toDouble())) : std::nullopt;
    };
    if (const auto id = fromPayload(payload))
        return id;
    if (!row.localId)
        return std::nullopt;
    // A stock row of a variant: its variant's CREATE names the product.
    for (const SqlRow& r : c.query(u"SELECT payload FROM sync_queues WHERE entity_type = 'ProductVariant' AND local_id = ? "
                                   u"AND operation = 'CREATE' ORDER BY id DESC LIMIT 1"_s,
             {*row.localId}))
        if (const auto id = fromPayload(QJsonDocument::fromJson(r.value(u"payload"_s).toString().toUtf8()).object()))
            return id;
    const Row variant = rowById(c, u"product_variants"_s, u"product_remote_id"_s, *row.localId);
    if (!variant.found() || missingRemote(variant.value(u"product_remote_id"_s)))
        return std::nullopt;
    return asLocalId(c.scalar(u"SELECT id FROM products WHERE remote_id = ? LIMIT 1"_s, {variant.value(u"product_remote_id"_s)}));
}

void PayloadResolver::refreshVariantParent(DbConnection& c, const SyncQueue& row, QJsonObject& payload)
{
    if (EntityRoutes::recordTable(row.entityType) != u"product_variants"_s
        || !SyncHelpers::isBlank(payload.value(u"_parentRemoteId"_s)))
        return;
    const auto product = variantProductLocalId(c, row, payload);
    if (!product)
        return;
    const Row found = rowById(c, u"products"_s, u"remote_id"_s, *product);
    if (!found.found() || missingRemote(found.value(u"remote_id"_s)))
        throw DeferredOpException(row.entityType + u" #"_s + (row.localId ? QString::number(*row.localId) : u"?"_s)
                + u": product not on the server yet — deferring"_s,
            DeferredOpException::Awaited{u"Product"_s, *product});
    payload.insert(u"_parentRemoteId"_s, found.value(u"remote_id"_s).toString());
}

bool PayloadResolver::isCustomerAreaOpFailed(DbConnection& c, qint64 areaId)
{
    const auto rows = c.query(u"SELECT status FROM sync_queues WHERE entity_type = 'CustomerArea' AND local_id = ? "
                              u"ORDER BY id DESC LIMIT 1"_s,
        {areaId});
    return !rows.empty() && rows.front().value(u"status"_s).toString() == u"failed"_s;
}

int PayloadResolver::compareAreaSyncPreference(const Area& a, const Area& b)
{
    const bool ar = !a.remoteId.isEmpty(), br = !b.remoteId.isEmpty();
    if (ar != br)
        return ar ? -1 : 1;
    return a.id < b.id ? -1 : (a.id > b.id ? 1 : 0);
}

std::optional<PayloadResolver::Area> PayloadResolver::resolveAreaByName(DbConnection& c, const QString& name)
{
    if (!c.tableExists(u"customer_areas"_s))
        return std::nullopt;
    std::vector<Area> areas;
    for (const SqlRow& r : c.query(u"SELECT id, remote_id FROM customer_areas WHERE name = ?"_s, {name}))
        areas.push_back(Area{r.value(u"id"_s).toLongLong(), r.value(u"remote_id"_s).toString()});
    if (areas.empty())
        return std::nullopt;
    std::sort(areas.begin(), areas.end(), [](const Area& a, const Area& b) { return compareAreaSyncPreference(a, b) < 0; });
    return areas.front();
}

void PayloadResolver::refreshAreaFk(DbConnection& c, const SyncQueue& row, QJsonObject& payload)
{
    if (row.entityType != u"Customer"_s || !row.localId)
        return;
    const Row customer = rowById(c, u"customers"_s, u"area_remote_id, area_zone"_s, *row.localId);
    if (!customer.found())
        return;
    if (const QString areaRemote = customer.value(u"area_remote_id"_s).toString(); !areaRemote.isEmpty()) {
        payload.insert(u"areaId"_s, areaRemote);
        return;
    }
    const QString zone = customer.value(u"area_zone"_s).toString();
    if (zone.isEmpty())
        return;
    const auto area = resolveAreaByName(c, zone);
    if (!area)
        return;
    if (!area->remoteId.isEmpty()) {
        payload.insert(u"areaId"_s, area->remoteId);
        return;
    }
    // The area's own row gave up: waiting would never end, so the customer fails too
    // and the queue screen shows why.
    if (isCustomerAreaOpFailed(c, area->id))
        throw PushFailure(Localization::instance().t(u"auto.area_save_failed_customer_blocked"_s, {{u"area"_s, zone}}));
    throw DeferredOpException(u"area \""_s + zone + u"\" not yet synced — deferring Customer "_s + row.operation,
        DeferredOpException::Awaited{u"CustomerArea"_s, area->id});
}

void PayloadResolver::rewriteBatchConsume(DbConnection& c, QJsonObject& payload)
{
    // A sale's draw goes after the sale: the server draws no batch for a sale it never
    // gets. A sale no longer here names no wait.
    if (const QJsonValue sale = payload.take(SyncHelpers::drawnForInvoiceKey()); sale.isDouble()) {
        const qint64 invoice = qint64(sale.toDouble());
        const Row found = rowById(c, u"invoices"_s, u"remote_id"_s, invoice);
        if (found.found() && missingRemote(found.value(u"remote_id"_s)))
            throw DeferredOpException(u"BatchConsume: its sale is not on the server yet — deferring"_s,
                DeferredOpException::Awaited{u"Invoice"_s, invoice});
    }
    QJsonArray out;
    for (const QJsonValue& e : payload.value(u"items"_s).toArray()) {
        if (!e.isObject())
            continue;
        const QJsonObject item = e.toObject();
        // A batch deleted here after it reached the server left its id in the row.
        if (!SyncHelpers::isBlank(item.value(u"batchId"_s))) {
            out.append(QJsonObject{{u"batchId"_s, SyncHelpers::text(item.value(u"batchId"_s))}, {u"take"_s, item.value(u"take"_s)}});
            continue;
        }
        const QJsonValue local = item.value(u"batchLocalId"_s);
        if (!local.isDouble())
            continue;
        const qint64 batchId = qint64(local.toDouble());
        const Row batch = rowById(c, u"batches"_s, u"remote_id"_s, batchId);
        if (!batch.found() || missingRemote(batch.value(u"remote_id"_s)))
            throw DeferredOpException(
                u"BatchConsume: batch "_s + QString::number(batchId) + u" not synced yet — deferring"_s,
                DeferredOpException::Awaited{u"Batch"_s, batchId});
        out.append(QJsonObject{{u"batchId"_s, batch.value(u"remote_id"_s).toString()}, {u"take"_s, item.value(u"take"_s)}});
    }
    payload.insert(u"items"_s, out);
}

std::vector<PayloadResolver::LocalLine> PayloadResolver::localLinesFor(DbConnection& c, const QString& entityType, qint64 localId)
{
    struct Source {
        QString table;
        QStringList parentColumns;
    };
    static const QHash<QString, Source> sources{
        {u"Invoice"_s, {u"invoice_items"_s, {u"invoice_id"_s}}},
        {u"Purchase"_s, {u"purchase_items"_s, {u"purchase_id"_s}}},
        {u"SalesOrder"_s, {u"sales_order_items"_s, {u"sales_order_id"_s, u"order_id"_s}}},
        {u"Quotation"_s, {u"quotation_items"_s, {u"quotation_id"_s}}},
        {u"PurchaseOrder"_s, {u"purchase_order_items"_s, {u"purchase_order_id"_s, u"order_id"_s}}},
    };
    const auto it = sources.constFind(entityType);
    if (it == sources.constEnd() || !c.tableExists(it->table))
        return {};
    const QString parent = firstColumn(c, it->table, it->parentColumns);
    const QString name = firstColumn(c, it->table, {u"product_name"_s, u"name"_s, u"description"_s});
    if (parent.isEmpty() || name.isEmpty())
        return {};
    std::vector<LocalLine> lines;
    for (const SqlRow& r : c.query(u"SELECT \""_s + name + u"\" AS n, product_id, quantity FROM \""_s + it->table
                 + u"\" WHERE \""_s + parent + u"\" = ? ORDER BY id"_s,
             {localId}))
        lines.push_back(LocalLine{r.value(u"n"_s).toString(), asLocalId(r.value(u"product_id"_s)), r.value(u"quantity"_s).toDouble()});
    return lines;
}

void PayloadResolver::resolveProductLocalIds(DbConnection& c, const QString& entityType, QJsonObject& payload)
{
    // Gives false when the object names a product that is gone and has no server id.
    const auto resolve = [&](QJsonObject& o) {
        const QJsonValue local = o.take(u"productLocalId"_s);
        // A goods line books stock of one product: one naming none (its product went
        // before it was put back from a set-aside file) is as gone as a deleted one.
        if (!local.isDouble())
            return entityType != u"GRN"_s || !SyncHelpers::isBlank(o.value(u"productId"_s));
        const qint64 productId = qint64(local.toDouble());
        const Row product = rowById(c, u"products"_s, u"name, remote_id"_s, productId);
        if (!product.found()) {
            if (!SyncHelpers::isBlank(o.value(u"productId"_s)))
                return true;
            // Deleted here after it reached the server: its queued DELETE still names it.
            for (const SqlRow& r : c.query(u"SELECT payload FROM sync_queues WHERE entity_type = 'Product' AND local_id = ? "
                                           u"AND operation = 'DELETE' ORDER BY id DESC LIMIT 1"_s,
                     {productId})) {
                const QJsonValue id =
                    QJsonDocument::fromJson(r.value(u"payload"_s).toString().toUtf8()).object().value(u"remoteId"_s);
                if (!SyncHelpers::isBlank(id)) {
                    o.insert(u"productId"_s, SyncHelpers::text(id));
                    return true;
                }
            }
            return false;
        }
        o.insert(u"productId"_s, productRemoteIdOrWait(product, productId, entityType));
        return true;
    };
    resolve(payload);
    if (!payload.value(u"items"_s).isArray())
        return;
    QJsonArray out;
    int kept = 0;
    std::optional<QString> firstGone;
    std::optional<QString> firstGoneWithMoney;
    for (const QJsonValue& e : payload.value(u"items"_s).toArray()) {
        if (!e.isObject()) {
            out.append(e);
            continue;
        }
        QJsonObject item = e.toObject();
        if (resolve(item)) {
            out.append(item);
            ++kept;
            continue;
        }
        const QString name = SyncHelpers::text(item.value(u"description"_s));
        if (!firstGone)
            firstGone = name;
        const double worth = SyncHelpers::text(item.value(u"quantityReceived"_s)).toDouble()
            * SyncHelpers::text(item.value(u"unitCost"_s)).toDouble();
        if (!firstGoneWithMoney && worth != 0)
            firstGoneWithMoney = name;
    }
    // A line whose product was deleted here before the server ever knew it books no stock
    // anywhere (its stock here went with the product). Left out, a line of no value
    // changes nothing else; a line with a cost would leave the server's note (whose total
    // it sums from the lines, and the pull brings back) short of money owed to the
    // supplier, so the note is refused and listed instead, as one left with no line.
    if (entityType == u"GRN"_s && (firstGoneWithMoney || (firstGone && kept == 0)))
        throw PushFailure(Localization::instance().t(u"ui_purchases.grn_product_gone"_s,
                              {{u"name"_s, firstGoneWithMoney.value_or(firstGone.value_or(QString()))}}),
            true);
    payload.insert(u"items"_s, out);
}

void PayloadResolver::refreshLineProducts(DbConnection& c, const SyncQueue& row, QJsonObject& payload)
{
    if ((row.operation != u"CREATE"_s && row.operation != u"UPDATE"_s) || !row.localId)
        return;
    QJsonArray items = payload.value(u"items"_s).toArray();
    const auto blankProduct = [](const QJsonValue& e) {
        return e.isObject() && SyncHelpers::isBlank(e.toObject().value(u"productId"_s));
    };
    if (std::none_of(items.begin(), items.end(), blankProduct))
        return;
    const std::vector<LocalLine> lines = localLinesFor(c, row.entityType, *row.localId);
    if (lines.empty())
        return;
    std::vector<bool> used(lines.size(), false);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!blankProduct(items.at(i)))
            continue;
        QJsonObject item = items.at(i).toObject();
        const QJsonValue description = item.value(u"description"_s);
        if (description.isUndefined() || description.isNull())
            continue;
        bool ok = false;
        double quantity = SyncHelpers::text(item.value(u"quantity"_s)).toDouble(&ok);
        if (!ok)
            quantity = 0;
        const QString want = SyncHelpers::text(description);
        size_t match = lines.size();
        for (size_t k = 0; k < lines.size(); ++k) {
            if (!used[k] && lines[k].name == want && lines[k].quantity == quantity) {
                match = k;
                break;
            }
        }
        if (match == lines.size())
            continue;
        used[match] = true;
        if (!lines[match].productId)
            continue;
        const Row product = rowById(c, u"products"_s, u"name, remote_id"_s, *lines[match].productId);
        if (!product.found())
            continue;
        item.insert(u"productId"_s, productRemoteIdOrWait(product, *lines[match].productId, row.entityType));
        items.replace(i, item);
    }
    payload.insert(u"items"_s, items);
}

std::optional<qint64> PayloadResolver::localContactIdFor(DbConnection& c, const QString& entityType, qint64 localId)
{
    static const QHash<QString, QPair<QString, QString>> columns{
        {u"Invoice"_s, {u"invoices"_s, u"customer_id"_s}},
        {u"Quotation"_s, {u"quotations"_s, u"customer_id"_s}},
        {u"SalesOrder"_s, {u"sales_orders"_s, u"customer_id"_s}},
        {u"Purchase"_s, {u"purchases"_s, u"supplier_id"_s}},
        {u"GRN"_s, {u"goods_received_notes"_s, u"supplier_id"_s}},
        {u"CustomerPayment"_s, {u"customer_payments"_s, u"customer_id"_s}},
        {u"SupplierPayment"_s, {u"supplier_payments"_s, u"supplier_id"_s}},
        // A template names the customer it bills: one made for a customer still offline
        // waits for it and goes with its server id.
        {u"RecurringInvoice"_s, {u"recurring_invoices"_s, u"contact_id"_s}},
        // A cheque recorded for a party still offline waits for it and names it.
        {u"Cheque"_s, {u"cheques"_s, u"contact_id"_s}},
    };
    // A purchase order names its supplier (NULL when none was chosen): it waits for a
    // supplier made offline like the documents above, instead of going without it.
    static const QHash<QString, QPair<QString, QString>> purchaseOrderColumns{
        {u"PurchaseOrder"_s, {u"purchase_orders"_s, u"supplier_id"_s}},
    };
    const auto& table = columns.contains(entityType) ? columns : purchaseOrderColumns;
    const auto it = table.constFind(entityType);
    if (it == table.constEnd())
        return std::nullopt;
    if (!c.tableExists(it->first) || !c.columnNames(it->first).contains(it->second))
        return std::nullopt;
    return asLocalId(rowById(c, it->first, u"\""_s + it->second + u"\""_s, localId).value(it->second));
}

void PayloadResolver::refreshContactFk(DbConnection& c, const SyncQueue& row, QJsonObject& payload)
{
    if (row.operation != u"CREATE"_s || !row.localId)
        return;
    const auto contactId = localContactIdFor(c, row.entityType, *row.localId);
    if (!contactId)
        return;
    const Row contact = rowById(c, u"customers"_s, u"name, remote_id"_s, *contactId);
    if (!contact.found()) {
        // A goods received note cannot go without its supplier: one deleted here before
        // it ever reached the server leaves the note nothing to name, so it is refused
        // at once (and listed) instead of being sent to a certain refusal again and again.
        if (row.entityType == u"GRN"_s && SyncHelpers::isBlank(payload.value(u"contactId"_s)))
            throw PushFailure(Localization::instance().t(u"ui_purchases.grn_supplier_gone"_s), true);
        return;
    }
    if (missingRemote(contact.value(u"remote_id"_s)))
        throw DeferredOpException(u"contact \""_s + contact.value(u"name"_s).toString() + u"\" not yet synced — deferring "_s
                + row.entityType + u" CREATE"_s,
            DeferredOpException::Awaited{u"Customer"_s, *contactId});
    payload.insert(u"contactId"_s, contact.value(u"remote_id"_s).toString());
}

std::optional<QString> PayloadResolver::resolveRemoteId(DbConnection& c, const QString& entityType, std::optional<qint64> localId)
{
    const auto table = EntityRoutes::idLookupTable(entityType);
    if (!table || !localId)
        return std::nullopt;
    return SyncHelpers::remoteIdIn(c, *table, localId);
}

std::optional<QString> PayloadResolver::storedRemoteId(DbConnection& c, qint64 outboxId)
{
    const auto rows = c.query(u"SELECT payload FROM sync_queues WHERE id = ?"_s, {outboxId});
    if (rows.empty())
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(rows.front().value(u"payload"_s).toString().toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    const QString id = payloadRemoteId(doc.object());
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

bool PayloadResolver::hasUnsyncedCreate(DbConnection& c, const QString& entityType, std::optional<qint64> localId)
{
    if (!localId)
        return false;
    // A companion (a status, stage or void row) waits for its record's own CREATE.
    return c.scalar(u"SELECT EXISTS(SELECT 1 FROM sync_queues WHERE entity_type = ? AND local_id = ? "
                    u"AND operation = 'CREATE' AND is_synced = 0)"_s,
                {EntityRoutes::creatingType(entityType), *localId})
        .toBool();
}

bool PayloadResolver::hasAnyCreate(DbConnection& c, const QString& entityType, std::optional<qint64> localId)
{
    if (!localId)
        return false;
    return c.scalar(u"SELECT EXISTS(SELECT 1 FROM sync_queues WHERE entity_type = ? AND local_id = ? AND operation = 'CREATE')"_s,
                {EntityRoutes::creatingType(entityType), *localId})
        .toBool();
}

} // namespace brovan
