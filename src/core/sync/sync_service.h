#pragma once

#include "core/database/generated/system.g.h"
#include "core/database/live_query.h"
#include "core/sync/sync_feature_wiring.h"
#include "core/sync/status/sync_result.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace brovan {

class AppDatabase;
class ApiClient;

// The one object through which the program synchronises with the company's server.
// The push side lives here: one request per outbox row, strictly in queue order
// (the outbox's own id: the order they were queued, whatever the clock said), parents first by postponing rows whose references have no
// server id yet, with a counted retry and an in-memory back-off per row. The pull side
// (change log, seed, parked changes, settings and stock pulls) is pullFromServer and
// runs on the same object, with the hooks taken from the feature wiring at
// construction. A new database (scope change) gets a new service.
class SyncService final : public QObject {
    Q_OBJECT
public:
    SyncService(AppDatabase& db, ApiClient& api, QObject* parent = nullptr);

    AppDatabase& database() const { return m_db; }
    ApiClient& api() const { return m_api; }
    const std::vector<SyncFeatureWiring::ApplierContributor>& applierContributors() const { return m_applierContributors; }
    const std::vector<SyncFeatureWiring::FkResolver>& fkResolvers() const { return m_fkResolvers; }

    // False only when the platform reports no connection at all.
    QCoro::Task<bool> isOnline();

    // One push run over the unsent rows; with retryFailed, "failed" rows start again
    // from retry count 0 and every back-off is forgotten.
    QCoro::Task<SyncResult> processPendingQueue(bool retryFailed = false);
    // Before this device's data is emptied (a server reset, a sign-out): every unsent row
    // is tried now, back-offs or not, for there is nothing left to retry later.
    QCoro::Task<SyncResult> pushEverything();
    // The change-log pull (seed, pages, parked changes), then the stock levels and the
    // settings, then the removal of what the server deleted. Never throws: a failure is
    // the result's message ("Sync: " and the reason).
    QCoro::Task<SyncResult> pullFromServer();
    // Stock quantities of every product, unless a stock-moving row is unsent.
    QCoro::Task<void> pullStockLevels();
    // The tenant's settings into the settings row, unless a local edit is unsent.
    QCoro::Task<void> pullSettings();
    // Deletes the local invoices, payments, contacts and products whose records the
    // server has let go: missing from its list and then confirmed gone (a 404 by id, or
    // missing from a second reading of the list); gives the number of rows whose delete
    // was tried (0 offline).
    QCoro::Task<int> reconcileServerDeletions();
    // Every id of a paged server list (200 per page), or none when the list could not
    // be read whole.
    QCoro::Task<std::optional<QSet<QString>>> fetchAllServerIds(QString path);
    // True when the record `id` of the list at `path` is answered by its own path.
    QCoro::Task<bool> answersById(QString path, QString id);
    // The ids of `missing` (sorted) to ask for by id this run: at most the bound, those
    // not yet asked in the list's round first.
    QStringList takeConfirmationTurn(const QString& path, const QStringList& missing);
    // The reason a pull failed, as the status line shows it.
    static QString formatError(const std::exception_ptr& error);

    // True while the row's back-off lies after nowMs; a passed back-off is forgotten.
    bool isBackingOff(qint64 outboxId, qint64 nowMs);
    std::optional<qint64> backoffUntilMs(qint64 outboxId) const;
    // The end of the shortest back-off still running after nowMs, or none.
    std::optional<qint64> earliestBackoffEndMs(qint64 nowMs) const;

    // A row that will not reach the server without the user: refused for good
    // ("failed"), or waiting for a record that is refused or will never be sent.
    struct StuckRow {
        qint64 outboxId = 0;
        QString entityType;
        QString operation;
        std::optional<qint64> localId;
        QString error;
        bool blocked = false;
        // The record a blocked row waits for ("Customer#3"): its CREATE, or an older row
        // of its own record.
        QString waitsFor;
        bool operator==(const StuckRow&) const = default;
        // "Invoice #5: the reason", as the status shows it.
        QString text() const;
    };
    // The failed rows (oldest first), then the blocked ones the last runs found.
    QCoro::Task<std::vector<StuckRow>> stuckRows();

    // --- outbox administration ---
    // The unsent rows (pending, syncing, failed): the badge and the logout warning.
    LiveQuery<int>* watchPendingCount(QObject* parent = nullptr);
    // The unsent rows, newest first.
    LiveQuery<std::vector<SyncQueue>>* watchQueue(QObject* parent = nullptr);
    QCoro::Task<int> pendingCount();
    QCoro::Task<void> retryOp(qint64 outboxId);
    QCoro::Task<void> retryFailed();
    QCoro::Task<bool> discardOp(qint64 outboxId);
    // What discarding a stuck row takes with it, the row first: a CREATE takes every row
    // that cannot go without the server id it would bring (its record's other rows, the
    // rows in the outbox now that wait for it, and theirs); any other row goes alone, and
    // the rows of its record behind it then go in order.
    QCoro::Task<std::vector<StuckRow>> discardPlan(qint64 outboxId);
    // Deletes those unsent rows (none being sent); gives how many went.
    QCoro::Task<int> discardRows(QList<qint64> outboxIds);
    QCoro::Task<void> clearSynced();

    // The result of a run that could not start: no connection.
    static SyncResult offlineResult();

    static constexpr auto pendingCountSql = "SELECT COUNT(id) FROM sync_queues WHERE is_synced = 0";

private:
    // The outcome of one row's attempt, for the run's counts.
    // Waiting: postponed, counted with the failed rows, without a retry or back-off.
    enum class Outcome { Synced, Failed, Waiting, Neither };
    // A row's claim (the row as it is now, marked as being sent; none when it was
    // withdrawn or sent meanwhile), when it was made before the row's own attempt.
    using Claim = std::optional<SyncQueue>;
    // One row's attempt. `claimed`: its claim, made with the previous row's success.
    // `nextId`: the row the run sends next; its claim is made in the same commit as this
    // row's success and handed out through `nextClaim` (left empty otherwise).
    QCoro::Task<Outcome> pushRow(SyncQueue row, std::optional<Claim> claimed = std::nullopt,
        std::optional<qint64> nextId = std::nullopt, std::optional<Claim>* nextClaim = nullptr);
    QCoro::Task<std::optional<QString>> pushOne(SyncQueue row);
    // After the server refused an edit for good: its record is read again from the
    // server and applied as the change log would, so this device shows what the server
    // holds (the refused row stays listed, with its reason, to correct or discard).
    QCoro::Task<void> takeServerRowBack(SyncQueue row);
    // After a row was refused for good or discarded: each record whose figures were kept
    // here while it was unsent is read again from the server (SyncFeatureWiring::ReadBack),
    // for the changes held back meanwhile came no second time. One that cannot be read
    // keeps what it shows until the server's next change of it.
    QCoro::Task<void> readBack(std::vector<SyncFeatureWiring::ReadBack> reads);

    AppDatabase& m_db;
    ApiClient& m_api;
    QHash<qint64, qint64> m_backoffUntilMs;
    // Per reconciliation list, the missing ids asked for by id in the round under way.
    QHash<QString, QSet<QString>> m_confirmationRound;
    // Per reconciliation list, where the next run's probe of its by-id route starts
    // among the listed records (moved on past the probes that failed).
    QHash<QString, int> m_probeTurn;
    // Rows whose last attempt waited for a record that will not come, by row id.
    QHash<qint64, StuckRow> m_blocked;
    // The reason of the last failed attempt (the rows behind it show it).
    QString m_lastFailure;
    // Whether the last postponed row waited for its own record's CREATE.
    bool m_lastWaitIsOwnCreate = false;
    // A push of this run could not reach the server at all.
    bool m_unreachable = false;
    std::vector<SyncFeatureWiring::ApplierContributor> m_applierContributors;
    std::vector<SyncFeatureWiring::FkResolver> m_fkResolvers;
    std::vector<SyncFeatureWiring::ReadBackFinder> m_readBackFinders;
};

} // namespace brovan
