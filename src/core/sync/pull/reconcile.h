#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace brovan {

class DbConnection;

// A local row as reconciliation sees it: its key and the server id it carries.
struct LocalKeyPair {
    qint64 id = 0;
    std::optional<QString> remoteId;
};

// The local rows to delete because the server no longer lists them: rows with a server
// id that the server's set lacks and no unsent outbox row. Nothing when the set is
// unknown (none). In the order of the rows.
std::vector<qint64> reconcileRemovals(
    const std::vector<LocalKeyPair>& rows, const QSet<qint64>& pendingIds, const std::optional<QSet<QString>>& serverIds);

// Removes the local copies of records that the server deleted, for one local table
// against the server's id set. Runs on the database worker; the outbox is read and the
// rows deleted in one transaction, so a record edited meanwhile is protected by its new
// outbox row. Each delete is a savepoint of its own whose failure is passed over.
class ServerDeletionReconciler {
public:
    struct Kind {
        QString table;
        QString entityType;
        // Lines deleted before the header (table, column holding the header's id).
        std::optional<std::pair<QString, QString>> lines;
    };
    // The number of rows whose delete was tried.
    static int reconcile(DbConnection& c, const Kind& kind, const std::optional<QSet<QString>>& serverIds);
    static QSet<qint64> pendingLocalIds(DbConnection& c, const QStringList& entityTypes);
};

} // namespace brovan
