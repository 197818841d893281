#pragma once

#include "core/sync/apply/change_applier_registry.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace brovan {

class DbConnection;

// The incoming changes that could not be applied yet (parked_changes): a line whose
// header has not arrived, a row whose parent still has a local edit queued. One row per
// server table and row id; tried again, oldest first, before and after every pull.
// Runs on the database worker.
class ParkedChangeStore {
public:
    // A change that has failed this often on retries is given up.
    static constexpr int retryLimit = 10;

    struct RetryOutcome {
        int applied = 0;
        // "table/rowId: error" of each change given up in this retry.
        QStringList dropped;
    };

    // Replaces any parked change of the same table and row id.
    static void park(DbConnection& c, const QJsonObject& change);
    // Applies every parked change, each in its own savepoint: a success removes it, a
    // failure counts one retry, and the tenth failed retry drops it with a warning.
    // A change that waits only on a local edit still in the outbox keeps its count:
    // it will apply once that edit is sent, however long that takes.
    static RetryOutcome retry(DbConnection& c, const ChangeApplierRegistry& registry);
    static int count(DbConnection& c);
};

} // namespace brovan
