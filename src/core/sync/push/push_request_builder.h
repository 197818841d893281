#pragma once

#include "core/database/generated/system.g.h"
#include "core/sync/sync_feature_wiring.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <vector>

namespace brovan {

class DbConnection;

// The one request that an outbox row becomes: method, path (ids percent-encoded as
// single segments), body, and how to read the answer; or nothing to send.
struct PushPlan {
    bool send = true;
    QByteArray method;
    QString path;
    std::optional<QJsonObject> body;
    bool readAnswer = true;
    // A restaurant item CREATE finds its server id in the answer's "items" by this key.
    bool matchItemByRequestId = false;
    // The row's request id, sent with every request as "X-Client-Request-Id" (and in a
    // CREATE's body as "clientRequestId").
    QString clientRequestId;
    // Read `path` first and merge the body's `mergeKey` changes over the answer's map of
    // that name (see SyncHelpers::mergeOverServerKey); empty for none.
    QString mergeKey;
    QJsonObject mergeFallback;
};

// Turns an outbox row into its request: resolves the references of the payload to
// server ids, stores and adds the row's client request id, and finds the server
// id that an update or delete aims at. Throws DeferredOpException when a record that
// the request needs is not on the server yet. Runs on the database worker.
class PushRequestBuilder {
public:
    static PushPlan build(DbConnection& c, SyncQueue row, const std::vector<SyncFeatureWiring::FkResolver>& resolvers);
    // The server id that an accepted request's answer names, or none.
    static std::optional<QString> serverIdFrom(const PushPlan& plan, const QJsonValue& answer);
    // The plan's body with its nested changes merged over the server's record as read
    // (an answer in the "data" envelope or bare); unchanged when the plan merges nothing.
    static QJsonObject mergedBody(const PushPlan& plan, const QJsonValue& current);
    // One path segment: every character outside the unreserved set percent-encoded.
    static QString segment(const QString& id);

    // The record a row edits (or acts on, for a command on a record), where the server
    // gives it: its table, server id and own path, under its parent's where it lives
    // under one (an order's item, a product's variant). None for a record with no path
    // of its own or not on the server.
    struct RecordPath {
        QString table;
        QString serverId;
        QString path;
    };
    static std::optional<RecordPath> recordPath(DbConnection& c, const SyncQueue& row);
};

} // namespace brovan
