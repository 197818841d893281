#pragma once

#include "core/sync/apply/change_applier_registry.h"
#include "core/sync/pull/change_log_client.h"

#include "core/database/scope_ticket.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brovan {

class AppDatabase;
class ApiClient;
class DbConnection;

// Brings the server's changes into the local database: on a new or reset database it
// first seeds every table from the server's full export, then pages through the change
// log from the stored cursor. Each page (or seed slice of 500 rows) is one transaction
// on the database worker, with its failing changes parked and, for a page, the next
// cursor stored in the same transaction, so an interrupted pull resumes exactly where
// the last committed page ended. Parked changes are tried again before and after.
class ChangeLogSync {
public:
    static constexpr int seedSlice = 500;

    struct Outcome {
        // Parked changes applied, seed rows applied, changes of every page received.
        int count = 0;
        // Changes still parked at the end.
        int parked = 0;
        // Parked changes given up in this run ("table/rowId: error").
        QStringList dropped;
        // What a server reset set aside of this device's own rows (empty: nothing).
        QString setAside;
        // The server's reset emptied the database in this run.
        bool reset = false;
    };
    // Runs before a server reset empties the database, so that what can still be sent
    // reaches the server first; what cannot (refused for good, or waiting behind such a
    // row) is set aside by the reset. While a row failed only for now and has tries left,
    // the reset waits for a later pull.
    using BeforeReset = std::function<QCoro::Task<void>()>;
    void setBeforeReset(BeforeReset fn) { m_beforeReset = std::move(fn); }

    ChangeLogSync(AppDatabase& db, ApiClient& api, ChangeApplierRegistry registry);

    QCoro::Task<Outcome> run();
    // Seeds from the export. The cursor becomes the head read before the export, so no
    // change made while the export is produced is skipped; when the head cannot be read,
    // fallbackCursor.
    QCoro::Task<int> seed(qint64 fallbackCursor);

    // The tries so far of each unsent row not failed for good, by outbox id.
    static QHash<qint64, int> unsentTries(DbConnection& c);
    // Whether a row between the two readings was tried, failed for now and has tries left.
    static bool stillRetrying(const QHash<qint64, int>& before, const QHash<qint64, int>& after);
    // Headers after the other tables, lines last.
    static int seedPriority(const QString& table);
    // An export row as a change record {"table", "op": "U", "rowId", "row"}.
    static QJsonObject seedChange(const ExportRow& row);
    // The export rows as change records in seed order, cut into slices.
    static std::vector<std::vector<QJsonObject>> seedSlices(std::vector<ExportRow> rows, int sliceSize = seedSlice);

    // A stretch of the export parsed into change records, by seed priority.
    using SeedRows = std::array<std::vector<QJsonObject>, 3>;
    static SeedRows seedRowsOf(const QByteArray& text);
    // Where the export is cut for parsing in parallel: just after a line feed once a
    // piece holds pieceBytes or more.
    struct Piece {
        qsizetype from = 0;
        qsizetype to = 0;
    };
    static std::vector<Piece> exportPieces(const QByteArray& text, qsizetype pieceBytes);
    static constexpr qsizetype exportPieceBytes = 256 * 1024;

private:
    QCoro::Task<int> retryParked();
    QCoro::Task<int> applySeedSlice(std::vector<QJsonObject> slice);

    AppDatabase& m_db;
    // The session and scope the run (or the seed) began under: a page or an export that
    // arrives after a sign-out, a switch or a reset by someone else is not written.
    ScopeTicket m_session;
    ChangeLogClient m_client;
    std::shared_ptr<const ChangeApplierRegistry> m_registry;
    QStringList m_dropped;
    BeforeReset m_beforeReset;
};

} // namespace brovan
