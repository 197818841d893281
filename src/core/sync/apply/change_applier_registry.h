#pragma once

#include "core/sync/sync_feature_wiring.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <exception>
#include <functional>
#include <map>
#include <vector>

namespace brovan {

class AppDatabase;
class DbConnection;
class SyncService;

// One incoming change applied on the database worker: (connection, op, row id, row with
// camel-case keys). "D" deletes by server id; any other op inserts or updates.
using ChangeApplier = SyncFeatureWiring::Applier;
// Server table name (exactly as the change log spells it) to its applier. The table
// name of a change is only ever a key into this map, never part of any SQL.
using ChangeApplierRegistry = std::map<QString, ChangeApplier>;

// The registry of a sync service: the feature contributors' entries in list order, then
// the engine's own entries, which replace a contributed one of the same name.
ChangeApplierRegistry changeApplierRegistry(const SyncService& service);
ChangeApplierRegistry changeApplierRegistry(
    AppDatabase& db, const std::vector<SyncFeatureWiring::ApplierContributor>& contributors);
// The engine's own entries alone.
ChangeApplierRegistry coreChangeAppliers();

// Applies one change record {"table", "op", "rowId", "row"} on the worker, as one
// savepoint of the caller's transaction (or a transaction of its own): a failure leaves
// nothing of the change behind and propagates. False when no applier knows the table
// (the change counts as handled).
bool applyChange(DbConnection& c, const ChangeApplierRegistry& registry, const QJsonObject& change);
// The same from the UI thread, as one transaction on the worker.
QCoro::Task<void> applyChange(AppDatabase& db, ChangeApplierRegistry registry, QJsonObject change);

// The change with its row's keys converted to camel case now, and marked so applying
// it takes the row as it stands: the pull converts on the threads that parse, so the
// database writer, the slowest step, does not. Converting is not idempotent for every
// key ("a__1"), hence the mark rather than converting again.
QJsonObject withCamelRow(QJsonObject change);
// Whether the change's row was converted already, and the mark alone (for a row that is
// known to be converted, as a parked one stored after conversion).
bool hasCamelRow(const QJsonObject& change);
QJsonObject markCamelRow(QJsonObject change);

struct ChangeFailure {
    int index = 0;
    QString error;
};
using ChangeFailureHandler = std::function<void(DbConnection& c, const QJsonObject& change, const QString& error)>;
// Applies many changes in order inside one transaction of the caller (a page of the
// change log, a slice of the seed), each in its own savepoint. A failing change is
// rolled back alone, handed to onFailure (on the worker, inside the same transaction:
// parking it there commits with the page) and listed in the result.
std::vector<ChangeFailure> applyChanges(DbConnection& c, const ChangeApplierRegistry& registry,
    const std::vector<QJsonObject>& changes, const ChangeFailureHandler& onFailure = {});

// The text under which a failed change is parked and logged.
QString changeErrorText(const std::exception_ptr& error);
// A failure of the file rather than of the change (a full disk, a read-only or locked
// file): the change would apply as it is once the file takes it, so it is not parked,
// nor does it use up a parked change's retries; the page, or the retry, fails whole.
bool isFileFailure(const std::exception_ptr& error);
// A change that waits only because its parent record's own edit is still in the outbox:
// it will apply once that edit is sent, so it must not use up its retries meanwhile.
bool isWaitingOnQueuedEdit(const QString& errorText);

} // namespace brovan
