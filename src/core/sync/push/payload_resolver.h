#pragma once

#include "core/database/generated/system.g.h"

#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace brovan {

class DbConnection;

// Replaces the local references of an outbox payload by the server ids that earlier
// pushes wrote back, before the row is sent. A referenced record that has no server id
// yet postpones the row (DeferredOpException); a referenced record that is not here at
// all leaves the reference as queued. Runs on the database worker; tables that this
// file does not have count as holding no record.
class PayloadResolver {
public:
    struct LocalLine {
        QString name;
        std::optional<qint64> productId;
        double quantity = 0;
    };
    struct Area {
        qint64 id = 0;
        QString remoteId;
    };

    // "_parentRemoteId" of a restaurant order item from its order.
    static void refreshRestaurantOrderParent(DbConnection& c, const SyncQueue& row, QJsonObject& payload);
    // A variant row (or its stock row) names its product's local id under this key while
    // the product may have no server id yet; it is never sent.
    static QString productLocalIdKey() { return QStringLiteral("_productLocalId"); }
    // The local product a variant row is about: the key in its payload, in its variant's
    // CREATE, or the product whose server id the variant row holds.
    static std::optional<qint64> variantProductLocalId(DbConnection& c, const SyncQueue& row, const QJsonObject& payload);
    // The product's server id as "_parentRemoteId" of a variant row, or a postponement
    // that names the product while it has none.
    static void refreshVariantParent(DbConnection& c, const SyncQueue& row, QJsonObject& payload);
    // "areaId" of a customer from its area (by server id, else by the area's name).
    static void refreshAreaFk(DbConnection& c, const SyncQueue& row, QJsonObject& payload);
    // "items" of a batch consumption as {"batchId", "take"}.
    static void rewriteBatchConsume(DbConnection& c, QJsonObject& payload);
    // "productId" from "productLocalId" (at the top and in each of "items"): a product
    // made offline is waited for; a line whose product is gone here and was never known
    // to the server is left out, except on a goods received note, which is refused for
    // good (it would book goods the server cannot name). The local id is never sent.
    static void resolveProductLocalIds(DbConnection& c, const QString& entityType, QJsonObject& payload);
    // "productId" of document lines that lack one, matched to the local lines.
    static void refreshLineProducts(DbConnection& c, const SyncQueue& row, QJsonObject& payload);
    // "contactId" of a document CREATE from its customer or supplier.
    static void refreshContactFk(DbConnection& c, const SyncQueue& row, QJsonObject& payload);

    // The stored server id of the record of a type with a look-up table.
    static std::optional<QString> resolveRemoteId(DbConnection& c, const QString& entityType, std::optional<qint64> localId);
    // The server id in the payload of an outbox row as stored now.
    static std::optional<QString> storedRemoteId(DbConnection& c, qint64 outboxId);
    static bool hasUnsyncedCreate(DbConnection& c, const QString& entityType, std::optional<qint64> localId);
    // Whether the outbox holds a CREATE of the record at all, sent or not.
    static bool hasAnyCreate(DbConnection& c, const QString& entityType, std::optional<qint64> localId);
    static std::optional<qint64> localContactIdFor(DbConnection& c, const QString& entityType, qint64 localId);
    static std::vector<LocalLine> localLinesFor(DbConnection& c, const QString& entityType, qint64 localId);

    static bool isCustomerAreaOpFailed(DbConnection& c, qint64 areaId);
    static std::optional<Area> resolveAreaByName(DbConnection& c, const QString& name);
    // Negative when a comes first: a server id first, then the lower local id.
    static int compareAreaSyncPreference(const Area& a, const Area& b);

    // The payload's server id: "remoteId", else "id", as text (blank when neither).
    static QString payloadRemoteId(const QJsonObject& payload);
};

} // namespace brovan
