#include "core/sync/push/push_request_builder.h"

#include "core/database/db_connection.h"
#include "core/l10n/localization.h"
#include "core/network/path_segment.h"
#include "core/sync/entity_routes.h"
#include "core/sync/push/payload_resolver.h"
#include "core/sync/sync_exceptions.h"
#include "core/sync/push/sync_helpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

using Kind = EntityRoutes::Kind;

QJsonObject withoutIds(QJsonObject body)
{
    body.remove(u"remoteId"_s);
    body.remove(u"id"_s);
    body.remove(u"_parentRemoteId"_s);
    body.remove(PayloadResolver::productLocalIdKey());
    body.remove(SyncHelpers::stockProductsKey());
    body.remove(SyncHelpers::sentServerIdKey());
    body.remove(SyncHelpers::inDoubtKey());
    body.remove(SyncHelpers::mergeOverServerKey());
    return body;
}

// The request the plan sends: its method, where, and its body (none when the route's
// request carries none).
void aimPlan(PushPlan& plan, QByteArray method, QString path, std::optional<QJsonObject> body = std::nullopt)
{
    plan.method = std::move(method);
    plan.path = std::move(path);
    plan.body = std::move(body);
}

bool putsIdInPath(Kind k)
{
    return k != Kind::Single && k != Kind::SinglePut;
}

// The record whose CREATE a row of the same record waits for.
std::optional<DeferredOpException::Awaited> awaitedCreate(const SyncQueue& row)
{
    if (!row.localId)
        return std::nullopt;
    return DeferredOpException::Awaited{EntityRoutes::creatingType(row.entityType), *row.localId};
}

// The record a row's missing parent is, so that a parent refused for good shows its
// dependants as blocked: an order item's (or its void's) order, a variant's product.
std::optional<DeferredOpException::Awaited> awaitedPushParent(DbConnection& c, const SyncQueue& row)
{
    if (!row.localId)
        return std::nullopt;
    if (EntityRoutes::recordTable(row.entityType) == u"product_variants"_s) {
        const QJsonObject payload = QJsonDocument::fromJson(row.payload.toUtf8()).object();
        if (const auto product = PayloadResolver::variantProductLocalId(c, row, payload))
            return DeferredOpException::Awaited{u"Product"_s, *product};
        return std::nullopt;
    }
    if (EntityRoutes::recordTable(row.entityType) != u"restaurant_order_items"_s)
        return std::nullopt;
    const QVariant order = c.scalar(u"SELECT order_id FROM restaurant_order_items WHERE id = ?"_s, {*row.localId});
    if (order.isNull())
        return std::nullopt;
    return DeferredOpException::Awaited{u"RestaurantOrder"_s, order.toLongLong()};
}

} // namespace

QString PushRequestBuilder::segment(const QString& id)
{
    // The one reader of ids into paths: "." and ".." are refused there too.
    return pathSegment(id);
}

std::optional<PushRequestBuilder::RecordPath> PushRequestBuilder::recordPath(DbConnection& c, const SyncQueue& row)
{
    // A command on a record (a variant's stock) reads back the record it acted on.
    const bool command = EntityRoutes::routeFor(row.entityType).kind == Kind::Action;
    const QString type = command ? EntityRoutes::creatingType(row.entityType) : row.entityType;
    const EntityRoutes::Route route = EntityRoutes::routeFor(type);
    const std::optional<QString> table = EntityRoutes::recordTable(type);
    if (!table || !row.localId || route.path.contains(u"{id}"_s) || route.kind == Kind::Single
        || route.kind == Kind::SinglePut || route.kind == Kind::Action)
        return std::nullopt;
    const QString serverId
        = c.scalar(u"SELECT remote_id FROM \""_s + *table + u"\" WHERE id = ?"_s, {*row.localId}).toString();
    if (serverId.isEmpty())
        return std::nullopt;
    QString path = route.path;
    if (const qsizetype at = path.indexOf(u"{parent}"_s); at >= 0) {
        SyncQueue own = row;
        own.entityType = type;
        QJsonObject payload = QJsonDocument::fromJson(row.payload.toUtf8()).object();
        try {
            PayloadResolver::refreshVariantParent(c, own, payload);
            PayloadResolver::refreshRestaurantOrderParent(c, own, payload);
        } catch (const std::exception&) {
            return std::nullopt; // its parent is not on the server (any more)
        }
        const QJsonValue parent = payload.value(u"_parentRemoteId"_s);
        if (SyncHelpers::isBlank(parent))
            return std::nullopt;
        path.replace(at, 8, segment(SyncHelpers::text(parent)));
    }
    return RecordPath{*table, serverId, path + u'/' + segment(serverId)};
}

PushPlan PushRequestBuilder::build(
    DbConnection& c, SyncQueue row, const std::vector<SyncFeatureWiring::FkResolver>& resolvers)
{
    const EntityRoutes::Route route = EntityRoutes::routeFor(row.entityType);
    QString path = route.path;
    const QString& type = row.entityType;
    const QString& op = row.operation;

    const QJsonDocument doc = QJsonDocument::fromJson(row.payload.toUtf8());
    if (!doc.isObject())
        throw PushFailure(u"the outbox payload is not a JSON object"_s);
    QJsonObject payload = doc.object();

    PayloadResolver::refreshVariantParent(c, row, payload);
    if (type == u"RestaurantItemVoid"_s)
        PayloadResolver::refreshRestaurantOrderParent(c, row, payload);
    if (type == u"ProductVariant"_s || type == u"RestaurantOrderItem"_s) {
        PayloadResolver::refreshRestaurantOrderParent(c, row, payload);
        const QJsonValue parent = payload.take(u"_parentRemoteId"_s);
        if (SyncHelpers::isBlank(parent))
            throw DeferredOpException(type + u' ' + op + u": parent not synced yet — deferring"_s, awaitedPushParent(c, row));
        path.replace(path.indexOf(u"{parent}"_s), 8, segment(SyncHelpers::text(parent)));
    }
    PayloadResolver::refreshAreaFk(c, row, payload);
    if (type == u"BatchConsume"_s)
        PayloadResolver::rewriteBatchConsume(c, payload);
    if (op == u"CREATE"_s || op == u"UPDATE"_s) {
        PayloadResolver::resolveProductLocalIds(c, type, payload);
        PayloadResolver::refreshLineProducts(c, row, payload);
    }

    PushPlan plan;
    if (op == u"CREATE"_s)
        PayloadResolver::refreshContactFk(c, row, payload);
    // An edit names its parents by server id as much as a CREATE does: a parent that had
    // none when the edit was queued is filled in now, or waited for.
    if (op == u"CREATE"_s || op == u"UPDATE"_s) {
        for (const auto& resolver : resolvers) {
            if (const auto waiting = resolver(c, type, row.localId, payload)) {
                const QString id = row.localId ? QString::number(*row.localId) : u"null"_s;
                throw DeferredOpException(type + u" #"_s + id + u": "_s
                        + Localization::instance().t(u"auto.not_yet_sent_to_server"_s, {{u"item"_s, waiting->label}}),
                    waiting->awaited);
            }
        }
    }
    {
        // Every row, whatever its type and operation, carries an id of its own, kept
        // across its retries: when the server's answer is lost after it committed, the
        // retry is recognised and not done twice (a toggle, an "add 5", a hand-over).
        // A CREATE carries it in its body as well.
        QString requestId = row.clientRequestId.value_or(QString());
        if (requestId.isEmpty()) {
            requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
            c.execute(u"UPDATE sync_queues SET client_request_id = ? WHERE id = ?"_s, {requestId, row.id});
        }
        plan.clientRequestId = requestId;
        if (op == u"CREATE"_s) {
            payload.insert(u"clientRequestId"_s, requestId);
            plan.matchItemByRequestId = type == u"RestaurantOrderItem"_s;
        }
    }

    QString serverId = PayloadResolver::payloadRemoteId(payload);
    if (serverId.isEmpty() && op != u"CREATE"_s)
        serverId = PayloadResolver::resolveRemoteId(c, type, row.localId).value_or(QString());

    if (op == u"DELETE"_s && serverId.isEmpty() && route.kind != Kind::Action) {
        serverId = PayloadResolver::storedRemoteId(c, row.id).value_or(QString());
        if (serverId.isEmpty()) {
            if (PayloadResolver::hasUnsyncedCreate(c, type, row.localId))
                throw DeferredOpException(type + u": CREATE not synced yet — deferring its DELETE"_s, awaitedCreate(row));
            plan.send = false; // the record never reached the server
            return plan;
        }
    }

    if (route.kind == Kind::Action) {
        if (serverId.isEmpty())
            serverId = PayloadResolver::resolveRemoteId(c, type, row.localId).value_or(QString());
        if (serverId.isEmpty())
            throw DeferredOpException(type + u": target row not synced yet — deferring"_s, awaitedCreate(row));
        path.replace(path.indexOf(u"{id}"_s), 4, segment(serverId));
        if (const qsizetype at = path.indexOf(u"{parent}"_s); at >= 0) {
            const QJsonValue parent = payload.value(u"_parentRemoteId"_s);
            if (SyncHelpers::isBlank(parent))
                throw DeferredOpException(type + u": parent not synced yet — deferring"_s, awaitedPushParent(c, row));
            path.replace(at, 8, segment(SyncHelpers::text(parent)));
        }
        aimPlan(plan, "POST", path, withoutIds(payload));
        plan.readAnswer = false;
        return plan;
    }

    if (op == u"UPDATE"_s || op == u"DELETE"_s) {
        if (op == u"DELETE"_s && !putsIdInPath(route.kind)) {
            plan.send = false;
            return plan;
        }
        if (putsIdInPath(route.kind) && serverId.isEmpty()) {
            // Never "PATCH path/" with a blank id: an update of a record whose CREATE
            // is still on its way waits for it, like a delete does.
            if (PayloadResolver::hasUnsyncedCreate(c, type, row.localId))
                throw DeferredOpException(type + u": CREATE not synced yet — deferring its "_s + op, awaitedCreate(row));
            // With no CREATE of the record in the outbox at all (the user discarded it),
            // no retry can ever give it a server id: it is refused at once and listed, so
            // it can be discarded too. A sent CREATE still kept for its echo may yet bring
            // the id, and its edits keep waiting through the back-off.
            throw PushFailure(type + u' ' + op + u": the record has no server id"_s, !PayloadResolver::hasAnyCreate(c, type, row.localId));
        }
    }

    if (op == u"DELETE"_s) {
        aimPlan(plan, "DELETE", path + u'/' + segment(serverId));
        plan.readAnswer = false;
        return plan;
    }
    if (op != u"UPDATE"_s) {
        aimPlan(plan, "POST", path, withoutIds(payload));
        return plan;
    }

    const QString idPath = putsIdInPath(route.kind) ? path + u'/' + segment(serverId) : path;
    switch (route.kind) {
    case Kind::Put:
        aimPlan(plan, "PUT", idPath, withoutIds(payload));
        break;
    case Kind::SinglePut:
        aimPlan(plan, "PUT", path, withoutIds(payload));
        break;
    case Kind::Single:
        aimPlan(plan, "PATCH", path, withoutIds(payload));
        break;
    case Kind::Online:
        aimPlan(plan, "PATCH", idPath + u"/online"_s, withoutIds(payload));
        break;
    case Kind::Status:
        aimPlan(plan, "PATCH", idPath + u"/status"_s, QJsonObject{{u"status"_s, payload.value(u"status"_s)}});
        break;
    case Kind::Toggle:
        aimPlan(plan, "PATCH", idPath + u"/toggle"_s);
        break;
    case Kind::Stage:
        aimPlan(plan, "PATCH", idPath + u"/stage"_s, QJsonObject{{u"stage"_s, payload.value(u"stage"_s)}});
        break;
    case Kind::Driver: {
        QJsonObject body{{u"driverName"_s, payload.value(u"driverName"_s)}};
        if (const QJsonValue phone = payload.value(u"driverPhone"_s); !phone.isUndefined() && !phone.isNull())
            body.insert(u"driverPhone"_s, phone);
        aimPlan(plan, "PATCH", idPath + u"/driver"_s, std::move(body));
        break;
    }
    case Kind::Standard:
    case Kind::Action:
        aimPlan(plan, "PATCH", idPath, withoutIds(payload));
        if (const QJsonObject merge = payload.value(SyncHelpers::mergeOverServerKey()).toObject(); !merge.isEmpty()) {
            plan.mergeKey = merge.value(u"key"_s).toString();
            plan.mergeFallback = merge.value(u"fallback"_s).toObject();
        }
        break;
    }
    return plan;
}

QJsonObject PushRequestBuilder::mergedBody(const PushPlan& plan, const QJsonValue& current)
{
    QJsonObject body = plan.body.value_or(QJsonObject());
    if (plan.mergeKey.isEmpty() || !body.value(plan.mergeKey).isObject())
        return body;
    QJsonObject record = current.toObject();
    if (record.value(u"data"_s).isObject())
        record = record.value(u"data"_s).toObject();
    const QJsonValue theirs = record.value(plan.mergeKey);
    QJsonObject merged = theirs.isObject() ? theirs.toObject() : plan.mergeFallback;
    const QJsonObject changes = body.value(plan.mergeKey).toObject();
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value().isNull())
            merged.remove(it.key());
        else
            merged.insert(it.key(), it.value());
    }
    body.insert(plan.mergeKey, merged);
    return body;
}

std::optional<QString> PushRequestBuilder::serverIdFrom(const PushPlan& plan, const QJsonValue& raw)
{
    QJsonValue answer = raw;
    if (raw.isObject()) {
        const QJsonValue data = raw.toObject().value(u"data"_s);
        if (!data.isUndefined() && !data.isNull())
            answer = data;
    }
    const QJsonObject o = answer.toObject();
    const auto idOf = [](const QJsonValue& v) -> std::optional<QString> {
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        return SyncHelpers::text(v);
    };
    if (plan.matchItemByRequestId) {
        for (const QJsonValue& e : o.value(u"items"_s).toArray()) {
            const QJsonObject item = e.toObject();
            if (item.value(u"clientRequestId"_s).toString() == plan.clientRequestId)
                if (auto id = idOf(item.value(u"id"_s)))
                    return id;
        }
        return std::nullopt;
    }
    if (auto id = idOf(o.value(u"id"_s)))
        return id;
    QJsonValue nested = o.value(u"transaction"_s);
    if (nested.isUndefined() || nested.isNull())
        nested = o.value(u"collection"_s);
    return idOf(nested.toObject().value(u"id"_s));
}

} // namespace brovan
