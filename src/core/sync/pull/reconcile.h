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

// The local rows to delete: rows whose server id the server confirmed gone and that
// have no unsent outbox row. In the order of the rows.
std::vector<qint64> confirmedRemovals(
    const std::vector<LocalKeyPair>& rows, const QSet<qint64>& pendingIds, const QSet<QString>& goneIds);

// Removes the local copies of records that the server deleted, for one local table.
// Runs on the database worker in two steps: the server ids the list lacks (to be
// confirmed with the server), then the removal of the rows whose records the server
// confirmed gone. The removal reads the outbox and deletes the rows in one transaction,
// so a record edited meanwhile is protected by its new outbox row. Each delete is a
// savepoint of its own whose failure is passed over.
class ServerDeletionReconciler {
public:
    struct Kind {
        QString table;
        QString entityType;
        // Lines deleted before the header (table, column holding the header's id).
        std::optional<std::pair<QString, QString>> lines;
    };
    // The server ids of the rows that the listed set lacks, with no unsent outbox row.
    static QSet<QString> missingFromList(DbConnection& c, const Kind& kind, const QSet<QString>& listed);
    // Deletes the rows whose server id is in goneIds; the number of rows whose delete was tried.
    static int removeGone(DbConnection& c, const Kind& kind, const QSet<QString>& goneIds);
    static QSet<qint64> pendingLocalIds(DbConnection& c, const QStringList& entityTypes);
};

} // namespace brovan
