#pragma once

#include "core/sync/sync_exceptions.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace brovan {

class AppDatabase;
class DbConnection;

// The hooks through which feature areas outside the engine add change appliers and
// foreign-key resolvers. Start-up replaces the process-wide wiring once, before the
// first SyncService is made; a service keeps the lists it took at construction.
struct SyncFeatureWiring {
    // True when an unsent outbox row (pending, syncing or failed) of one of the types
    // exists for the local id: an incoming row must not overwrite such a record.
    // Runs on the database worker, inside the transaction of the change.
    using PendingUpload = std::function<bool(DbConnection& c, const QStringList& entityTypes, qint64 localId)>;
    // Applies one incoming change (op "U" or "D", the row id, the row with camel-case
    // keys) on the database worker, inside one transaction with its look-ups; throws
    // UnappliableChangeException when it cannot be applied yet.
    using Applier = std::function<void(DbConnection& c, const QString& op, const QString& rowId, const QJsonObject& row)>;
    using ApplierMap = std::map<QString, Applier>;
    using ApplierContributor = std::function<ApplierMap(AppDatabase& db, PendingUpload pendingUpload)>;
    // What a CREATE waits for: a label naming the parent that has no server id yet, and
    // that parent record (type and local id) when known, so that a parent refused for good
    // shows the row as blocked.
    struct FkWait {
        QString label;
        std::optional<DeferredOpException::Awaited> awaited;
    };
    // Runs on the database worker before a CREATE is pushed: writes the server ids of
    // the feature's parent records into the payload, and tells what the row waits for
    // (it then waits), or nothing when ready.
    using FkResolver = std::function<std::optional<FkWait>(
        DbConnection& c, const QString& entityType, std::optional<qint64> localId, QJsonObject& payload)>;

    // A record whose figures this device keeps while a row made here on it is unsent (a
    // loan while a collection on it waits): the server's changes to it are held back
    // meanwhile. Once that row is refused for good or discarded they would be lost, so
    // the record is read again: GET `path`, and `apply` writes the answer's unwrapped
    // body on the database worker, in one transaction.
    struct ReadBack {
        QString path;
        std::function<void(DbConnection& c, const QJsonValue& body)> apply;
    };
    // Runs on the database worker while the row's record is still here: what to read
    // again for an outbox row of the type and local id, or nothing.
    using ReadBackFinder
        = std::function<std::optional<ReadBack>(DbConnection& c, const QString& entityType, std::optional<qint64> localId)>;

    std::function<std::vector<ApplierContributor>()> applierContributors = [] { return std::vector<ApplierContributor>{}; };
    std::function<std::vector<FkResolver>()> fkResolvers = [] { return std::vector<FkResolver>{}; };
    std::function<std::vector<ReadBackFinder>()> readBackFinders = [] { return std::vector<ReadBackFinder>{}; };

    // Adds one resolver after those already chained: the one way an area registers its
    // push-time parents, so areas never rebuild the chain by hand.
    void addFkResolver(FkResolver resolver);
    void addReadBackFinder(ReadBackFinder finder);

    static SyncFeatureWiring& current();
    static void replace(SyncFeatureWiring wiring);
    // An area's hooks added to the process-wide wiring: for tests that make their own
    // sync service, where the program's start-up has not run.
    static void addToCurrent(void (*addHooks)(SyncFeatureWiring&));
    static void resetForTests();
};

} // namespace brovan
