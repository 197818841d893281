#include "core/sync/sync_service.h"

#include "core/database/app_database.h"
#include "core/database/repeated_text.h"
#include "core/database/statement.h"
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "core/network/api_client.h"
#include "core/sync/apply/change_applier_registry.h"
#include "core/sync/entity_routes.h"
#include "core/sync/push/outbox_recorder.h"
#include "core/sync/push/push_request_builder.h"
#include "core/sync/push/push_rules.h"
#include "core/sync/push/refused_rows.h"
#include "core/sync/push/sync_helpers.h"
#include "core/sync/status/stuck_reason.h"
#include "core/sync/sync_exceptions.h"
#include "core/database/scope_ticket.h"
#include "platform/platform.h"

#include <QPointer>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// "Invoice #5 (CREATE)": the record type as the outbox names it, its local number and
// what the row does, in the interface language.
QString stuckRowName(const QString& entityType, std::optional<qint64> localId, const QString& operation)
{
    auto& l10n = Localization::instance();
    const QString opKey = u"sync_status.op_"_s + operation.toLower();
    const QString op = l10n.has(opKey, l10n.language()) ? l10n.t(opKey) : operation;
    const QString name = stuckTypeName(entityType) + (localId ? u" #"_s + Fmt::localiseDigits(QString::number(*localId)) : QString());
    return l10n.t(u"sync_status.row_name"_s, {{u"name"_s, name}, {u"operation"_s, op}});
}

// The records whose figures `row` held back here while it was unsent, to read again.
std::vector<SyncFeatureWiring::ReadBack> heldBackBy(
    DbConnection& c, const std::vector<SyncFeatureWiring::ReadBackFinder>& finders, const SyncQueue& row)
{
    std::vector<SyncFeatureWiring::ReadBack> out;
    for (const auto& find : finders)
        if (std::optional<SyncFeatureWiring::ReadBack> r = find(c, row.entityType, row.localId))
            out.push_back(std::move(*r));
    return out;
}

} // namespace

SyncResult SyncService::offlineResult()
{
    SyncResult r{0, 0, Localization::instance().t(u"auto.no_internet_connection"_s)};
    r.offline = true;
    return r;
}

SyncService::SyncService(AppDatabase& db, ApiClient& api, QObject* parent)
    : QObject(parent)
    , m_db(db)
    , m_api(api)
    , m_applierContributors(SyncFeatureWiring::current().applierContributors())
    , m_fkResolvers(SyncFeatureWiring::current().fkResolvers())
    , m_readBackFinders(SyncFeatureWiring::current().readBackFinders())
{
}

QCoro::Task<bool> SyncService::isOnline()
{
    // A connectivity service that cannot answer must not stop sync: a real network
    // failure is then met, and recorded, row by row.
    bool online = true;
    try {
        online = Platform::connectivity().online();
    } catch (...) {
        online = true;
    }
    co_return online;
}

bool SyncService::isBackingOff(qint64 outboxId, qint64 nowMs)
{
    const auto it = m_backoffUntilMs.constFind(outboxId);
    if (it == m_backoffUntilMs.constEnd())
        return false;
    if (*it > nowMs)
        return true;
    m_backoffUntilMs.erase(it);
    return false;
}

std::optional<qint64> SyncService::backoffUntilMs(qint64 outboxId) const
{
    const auto it = m_backoffUntilMs.constFind(outboxId);
    return it == m_backoffUntilMs.constEnd() ? std::nullopt : std::optional<qint64>(*it);
}

std::optional<qint64> SyncService::earliestBackoffEndMs(qint64 nowMs) const
{
    std::optional<qint64> earliest;
    for (const qint64 until : m_backoffUntilMs)
        if (until > nowMs && (!earliest || until < *earliest))
            earliest = until;
    return earliest;
}

QString SyncService::StuckRow::text() const
{
    const QString row = stuckRowName(entityType, localId, operation);
    return Localization::instance().t(blocked ? u"sync_status.row_waits"_s : u"sync_status.row_refused"_s,
        {{u"row"_s, row}, {u"error"_s, stuckReasonText(error)}});
}

QCoro::Task<std::vector<SyncService::StuckRow>> SyncService::stuckRows()
{
    const ScopeTicket guard{this};
    QVariantList blockedIds;
    for (auto it = m_blocked.cbegin(); it != m_blocked.cend(); ++it)
        blockedIds << it.key();
    auto read = m_db.run([blockedIds](DbConnection& c) {
        std::vector<SyncQueue> failed
            = c.select(SyncQueuesTable(), u"WHERE is_synced = 0 AND status = 'failed' ORDER BY id"_s);
        QSet<qint64> stillQueued;
        for (const QVariant& id : blockedIds)
            if (c.scalar(u"SELECT count(*) FROM sync_queues WHERE id = ? AND is_synced = 0"_s, {id}).toInt() > 0)
                stillQueued.insert(id.toLongLong());
        return std::make_pair(std::move(failed), std::move(stillQueued));
    });
    const auto [failed, stillQueued] = co_await std::move(read);
    std::vector<StuckRow> out;
    for (const SyncQueue& r : failed)
        out.push_back(StuckRow{r.id, r.entityType, r.operation, r.localId, r.lastError.value_or(QString()), false});
    if (!guard)
        co_return out;
    std::vector<StuckRow> blocked;
    for (auto it = m_blocked.cbegin(); it != m_blocked.cend(); ++it)
        if (stillQueued.contains(it.key()))
            blocked.push_back(*it);
    std::sort(blocked.begin(), blocked.end(), [](const StuckRow& a, const StuckRow& b) { return a.outboxId < b.outboxId; });
    out.insert(out.end(), blocked.begin(), blocked.end());
    co_return out;
}

namespace {

// The record an outbox row is about ("Lead#4" for a stage row of lead 4 too).
std::optional<QString> pushRecordKeyOf(const SyncQueue& row)
{
    if (!row.localId)
        return std::nullopt;
    return EntityRoutes::creatingType(row.entityType) + u'#' + QString::number(*row.localId);
}

// The key of a row whose waiting holds its record's later rows: not a CREATE's (the rows
// behind a CREATE wait for its server id anyway, and say so).
std::optional<QString> pushHeldRecordKey(const SyncQueue& row)
{
    if (row.operation == u"CREATE"_s)
        return std::nullopt;
    return pushRecordKeyOf(row);
}

} // namespace

namespace {

// What the rows behind a stuck row of their record are shown to wait for.
// Kept as the engine words it ("Customer #3 (UPDATE): <its reason>"); the stuck rows
// show it in the user's words (stuckReasonText).
QString heldReason(const SyncQueue& stuck, const QString& error)
{
    return stuck.entityType + (stuck.localId ? u" #"_s + QString::number(*stuck.localId) : QString()) + u" ("_s
        + stuck.operation + u"): "_s + error;
}

} // namespace

// g++ 12 destroys a lambda with captures that is written inside a co_await expression
// once too often (seen here as a corrupted heap): the push coroutines make each task
// first and await it by name, and decide what a failure means in a plain function.
QCoro::Task<SyncResult> SyncService::processPendingQueue(bool retryFailed)
{
    const ScopeTicket guard{this};
    SyncResult result;
    const bool online = co_await isOnline();
    m_unreachable = false;
    std::vector<SyncQueue> due;
    // Record key → why its later rows wait: the stuck row before them, or none while
    // that row is only in back-off.
    QHash<QString, std::optional<QString>> held;
    if (!online) {
        result = offlineResult();
    } else if (guard) {
        // One read per run; rows queued meanwhile wait for the next run.
        // The failed rows are read too, though not sent: each holds the later rows of its
        // record across runs, until a forced sync retries it (in order) or it is discarded.
        // A row still in back-off at the run's start is only weighed (its record, its state,
        // its error), never sent by this run: its payload and times are left unread, which is
        // most of a run over many waiting rows.
        const qint64 startMs = Platform::clock().nowMs();
        if (retryFailed)
            m_backoffUntilMs.clear();
        // The back-offs as the run starts decide both what is read and what is sent: one
        // cleared meanwhile (a push of everything) waits for the next run, never goes
        // without its payload.
        const QHash<qint64, qint64> backoff = m_backoffUntilMs;
        const auto waitsAtStart = [&backoff, startMs](qint64 id) {
            const auto until = backoff.constFind(id);
            return until != backoff.constEnd() && *until > startMs;
        };
        QCoro::Task<std::vector<SyncQueue>> read = m_db.run(
            [retryFailed, startMs, backoff](DbConnection& c) {
                if (retryFailed)
                    c.transaction([](DbConnection& t) {
                        SyncHelpers::rebuildRefused(t);
                        t.execute(u"UPDATE sync_queues SET retry_count = 0, status = 'pending' WHERE status = 'failed'"_s);
                    });
                // The table's columns in declared order, as SyncQueuesTable::read takes them.
                Statement st = c.prepare(u"SELECT id, operation, entity_type, local_id, payload, is_synced, retry_count, "
                                         u"last_error, status, client_request_id, created_at, synced_at FROM sync_queues "
                                         u"WHERE is_synced = 0 ORDER BY id ASC"_s);
                std::vector<SyncQueue> out;
                // The type, operation and state of the waiting rows repeat down the outbox.
                RepeatedText operation, type, status;
                // Only a failed row or a waiting update or delete holds a record's later
                // rows. Until the first of them, a waiting CREATE is held by nothing and
                // holds nothing, so the run passes it over: after the server was away, a
                // whole outbox of new records waits that way.
                bool mayHold = false;
                while (st.step()) {
                    const qint64 id = st.readInt64(0, u"sync_queues.id");
                    const auto until = backoff.constFind(id);
                    if (until == backoff.constEnd() || *until <= startMs) {
                        out.push_back(SyncQueuesTable::read(st));
                        mayHold = mayHold || out.back().status == u"failed"_s;
                        continue;
                    }
                    QString op = operation.of(st.readUtf8(1, u"sync_queues.operation"));
                    QString state = status.of(st.readUtf8(8, u"sync_queues.status"));
                    const bool failed = state == u"failed"_s;
                    if (!mayHold && !failed && op == u"CREATE"_s)
                        continue;
                    mayHold = true;
                    SyncQueue& r = out.emplace_back();
                    r.id = id;
                    r.operation = std::move(op);
                    r.entityType = type.of(st.readUtf8(2, u"sync_queues.entity_type"));
                    r.localId = st.readInt64Opt(3);
                    r.retryCount = st.readInt64(6, u"sync_queues.retry_count");
                    r.status = std::move(state);
                    if (failed) // the reason a failed row holds its record's later rows with
                        r.lastError = st.readTextOpt(7);
                }
                return out;
            });
        std::vector<SyncQueue> rows = co_await std::move(read);
        if (guard) {
            for (SyncQueue& r : rows) {
                const bool create = r.operation == u"CREATE"_s; // a CREATE holds no later rows (pushHeldRecordKey)
                if (r.status == u"failed"_s) {
                    if (const auto key = create ? std::nullopt : pushRecordKeyOf(r); key && !held.contains(*key))
                        held.insert(*key, heldReason(r, r.lastError.value_or(QString())));
                } else if (!waitsAtStart(r.id)) {
                    isBackingOff(r.id, startMs); // forgets a back-off that has run out
                    due.push_back(std::move(r));
                } else if (const auto key = create && held.isEmpty() ? std::nullopt : pushRecordKeyOf(r)) {
                    // A row behind a failed one is taken into the loop, which shows it as blocked.
                    // (A row read without its payload is in back-off, so only ever blocked there.)
                    if (held.contains(*key))
                        due.push_back(std::move(r));
                    else if (!create)
                        held.insert(*key, std::nullopt);
                }
            }
        }
    }
    // The claim of the row to send next, made with the success of the one before it: a
    // row then costs one commit of the file instead of two (its claim and its success).
    std::optional<Claim> claimedAhead;
    for (size_t at = 0; at < due.size(); ++at) {
        const SyncQueue& row = due[at];
        std::optional<Claim> claimed = std::exchange(claimedAhead, std::nullopt);
        // A record's rows keep their order: an update or delete that failed or is in
        // back-off holds the later rows of its record until it has gone, or an older
        // edit would overwrite a newer one on the server, or an update would meet the
        // record already deleted.
        // The same holds across runs for a row that failed for good or waits for a record
        // that cannot be sent: the rows behind it are blocked with it.
        const auto key = pushRecordKeyOf(row);
        if (key && held.contains(*key)) {
            if (const std::optional<QString>& reason = held.value(*key))
                m_blocked.insert(row.id, StuckRow{row.id, row.entityType, row.operation, row.localId, *reason, true, *key});
            else
                m_blocked.remove(row.id);
            if (const auto k = pushHeldRecordKey(row); k && *k != *key)
                held.insert(*k, held.value(*key));
            continue;
        }
        // The next row goes straight after this one unless its record is held now; a
        // success here holds nothing, so it is claimed with this row's success.
        std::optional<qint64> nextId;
        if (at + 1 < due.size()) {
            const auto nextKey = pushRecordKeyOf(due[at + 1]);
            if (!(nextKey && held.contains(*nextKey)))
                nextId = due[at + 1].id;
        }
        std::optional<Claim> nextClaim;
        const Outcome o = co_await pushRow(row, std::move(claimed), nextId, &nextClaim);
        if (!guard)
            break;
        claimedAhead = std::move(nextClaim);
        if (o == Outcome::Synced)
            ++result.count;
        else if (o == Outcome::Waiting || o == Outcome::Failed) {
            ++result.failed;
            // A postponed update holds its record's later rows as a failed one does:
            // they must not overtake it.
            if (const auto k = pushHeldRecordKey(row)) {
                const auto blocked = m_blocked.constFind(row.id);
                if (blocked != m_blocked.constEnd())
                    held.insert(*k, heldReason(row, blocked->error));
                else if (o == Outcome::Failed && backoffUntilMs(row.id) == std::nullopt)
                    held.insert(*k, heldReason(row, m_lastFailure));
                else if (o == Outcome::Failed || !m_lastWaitIsOwnCreate)
                    held.insert(*k, std::nullopt);
                // (a row that waits for its record's own CREATE holds nothing: every later
                // row of the record waits for it anyway, and says so)
            }
        }
    }
    // Nothing went and the server could not be reached: the run says offline, not
    // "0 uploaded".
    if (guard && online && m_unreachable && result.count == 0 && !result.message) {
        result.message = offlineResult().message;
        result.offline = true;
    }
    co_return result;
}

namespace {

// What a failed attempt leaves behind: the writes on the worker and the outcome.
struct FailurePlan {
    enum class Kind { Deferred, DeleteGone, KotConflict, OrderNotOpen, Failure } kind = Kind::Failure;
    QString text;
    QJsonObject body;
    int retryCount = 0;
    bool failed = false;
    std::optional<DeferredOpException::Awaited> awaited;
};

// The server refused the session's token (the client then renews or ends the session).
bool refusedTheToken(const std::exception_ptr& error)
{
    return answerStatusOf(error) == 401;
}

// The request never met the server: a refused or failed connection, or none in time.
bool unreachable(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        return e.isConnectivity() && !e.hasResponse();
    } catch (...) {
    }
    return false;
}

FailurePlan planFailure(const SyncQueue& row, const std::exception_ptr& error)
{
    FailurePlan plan;
    try {
        std::rethrow_exception(error);
    } catch (const DeferredOpException& e) {
        plan.kind = FailurePlan::Kind::Deferred;
        plan.text = e.message();
        plan.awaited = e.awaited();
        return plan;
    } catch (...) {
    }
    if (row.operation == u"DELETE"_s && PushRules::isDeleteNotFound(error)) {
        plan.kind = FailurePlan::Kind::DeleteGone;
        return plan;
    }
    if (row.entityType == u"RestaurantOrderItem"_s) {
        if (const auto body = PushRules::kotStatusConflictBody(error)) {
            plan.kind = FailurePlan::Kind::KotConflict;
            plan.body = *body;
            return plan;
        }
    }
    if (PushRules::isKotOnlyUpdate(row) && PushRules::isOrderNotOpenRejection(error)) {
        plan.kind = FailurePlan::Kind::OrderNotOpen;
        return plan;
    }
    bool final = PushRules::isFinalRefusal(error);
    try {
        std::rethrow_exception(error);
    } catch (const PushFailure& e) {
        final = final || e.isFinal();
    } catch (...) {
    }
    plan.retryCount = final ? PushRules::refusedCount : int(row.retryCount) + 1;
    plan.failed = plan.retryCount >= PushRules::retryLimit;
    plan.text = PushRules::readablePushError(error);
    return plan;
}

// True when the row was withdrawn instead (see below).
bool recordFailurePlan(DbConnection& c, const SyncQueue& row, const FailurePlan& plan)
{
    bool withdrawn = false;
    using Kind = FailurePlan::Kind;
    switch (plan.kind) {
    case Kind::Deferred:
        OutboxRecorder::recordDeferred(c, row.id, plan.text);
        break;
    case Kind::DeleteGone:
        OutboxRecorder::recordSuccess(c, row, std::nullopt, Platform::clock().now());
        break;
    case Kind::KotConflict:
        OutboxRecorder::acceptKotStatusConflict(c, row, plan.body, Platform::clock().now());
        break;
    case Kind::OrderNotOpen:
        OutboxRecorder::closeRejected(c, row.id, PushRules::orderNotOpenMessage, Platform::clock().now());
        break;
    case Kind::Failure:
        c.transaction([&](DbConnection& t) {
            // An edit refused for good while the user deleted its record meanwhile: the
            // DELETE queued behind it supersedes it, as a delete queued after a refusal
            // withdraws it, instead of being held behind it for ever.
            if (plan.retryCount >= PushRules::refusedCount && row.localId && row.operation != u"CREATE"_s
                && row.operation != u"DELETE"_s
                && t.scalar(u"SELECT EXISTS(SELECT 1 FROM sync_queues WHERE operation = 'DELETE' AND is_synced = 0 "
                            u"AND entity_type = ? AND local_id = ? AND id > ?)"_s,
                        {EntityRoutes::creatingType(row.entityType), *row.localId, row.id})
                       .toBool()) {
                t.execute(u"DELETE FROM sync_queues WHERE id = ?"_s, {row.id});
                withdrawn = true;
                return;
            }
            OutboxRecorder::recordFailure(t, row.id, plan.retryCount, plan.text, plan.failed);
        });
        break;
    }
    return withdrawn;
}

} // namespace

QCoro::Task<SyncService::Outcome> SyncService::pushRow(
    SyncQueue queued, std::optional<Claim> claimed, std::optional<qint64> nextId, std::optional<Claim>* nextClaim)
{
    const ScopeTicket guard{this};
    std::exception_ptr error;
    Outcome outcome = Outcome::Synced;
    SyncQueue row = std::move(queued);
    try {
        // The run read its rows at its start: a row withdrawn, sent or replaced since is
        // taken as it is now, or not at all.
        std::optional<SyncQueue> current;
        if (claimed) {
            current = std::move(*claimed);
        } else {
            QCoro::Task<std::optional<SyncQueue>> claim
                = m_db.run([id = row.id](DbConnection& c) { return OutboxRecorder::claim(c, id); });
            current = co_await std::move(claim);
        }
        // The claim was the old file's: after a switch, a sign-out or the service's own
        // end meanwhile, nothing of this row is built from whatever file is open now.
        guard.check();
        if (!current) {
            m_blocked.remove(row.id);
            co_return Outcome::Neither;
        }
        row = std::move(*current);
        QCoro::Task<std::optional<QString>> send = pushOne(row);
        std::optional<QString> serverId = co_await std::move(send);
        // Signed out, switched or closed meanwhile: the answer is not written to any
        // file. The row stays "syncing" in its own file, and the next run of that
        // company sends it again under its request id, which the server recognises.
        guard.check();
        QCoro::Task<std::optional<Claim>> write = m_db.run([row, serverId, nextId](DbConnection& c) {
            return c.transaction([&](DbConnection& t) -> std::optional<Claim> {
                OutboxRecorder::recordSuccess(t, row, serverId, Platform::clock().now());
                if (!nextId)
                    return std::nullopt;
                // A claim that fails leaves this row's success standing: the next row is
                // then claimed on its own, as any row is, and meets the failure there.
                try {
                    return OutboxRecorder::claim(t, *nextId);
                } catch (...) {
                    return std::nullopt;
                }
            });
        });
        std::optional<Claim> next = co_await std::move(write);
        if (nextClaim)
            *nextClaim = std::move(next);
    } catch (...) {
        error = std::current_exception();
    }
    // A refusal of the session's token that signed it out still counts against the row in
    // the same file: the change it meets is the one it caused.
    if (!guard && !(guard.holdsScope() && refusedTheToken(error)))
        co_return Outcome::Neither;
    if (guard)
        m_blocked.remove(row.id);
    if (!error) {
        if (guard)
            m_backoffUntilMs.remove(row.id);
    } else {
        if (guard && unreachable(error))
            m_unreachable = true;
        FailurePlan plan = planFailure(row, error);
        error = {};
        if (guard) {
            m_lastFailure = plan.text;
            m_lastWaitIsOwnCreate = plan.awaited && row.localId && plan.awaited->localId == *row.localId
                && plan.awaited->entityType == EntityRoutes::creatingType(row.entityType);
        }
        QSet<qint64> blockedRows;
        if (guard)
            for (auto it = m_blocked.cbegin(); it != m_blocked.cend(); ++it)
                blockedRows.insert(it.key());
        QCoro::Task<std::pair<bool, std::optional<QString>>> write = m_db.run([row, plan, blockedRows](DbConnection& c) {
            const bool withdrawn = recordFailurePlan(c, row, plan);
            if (plan.kind != FailurePlan::Kind::Deferred || !plan.awaited)
                return std::pair<bool, std::optional<QString>>(withdrawn, std::nullopt);
            return std::pair<bool, std::optional<QString>>(
                false, OutboxRecorder::blockingReason(c, plan.awaited->entityType, plan.awaited->localId, blockedRows));
        });
        const auto [withdrawn, blockedBy] = co_await std::move(write);
        using Kind = FailurePlan::Kind;
        if (guard && !withdrawn && plan.kind == Kind::Failure && plan.retryCount >= PushRules::refusedCount) {
            if (row.operation == u"UPDATE"_s) {
                QCoro::Task<void> back = takeServerRowBack(row);
                co_await std::move(back);
            }
            if (guard) {
                QCoro::Task<std::vector<SyncFeatureWiring::ReadBack>> find = m_db.run(
                    [row, finders = m_readBackFinders](DbConnection& c) { return heldBackBy(c, finders, row); });
                std::vector<SyncFeatureWiring::ReadBack> reads = co_await std::move(find);
                if (guard) {
                    QCoro::Task<void> reread = readBack(std::move(reads));
                    co_await std::move(reread);
                }
            }
        }
        outcome = plan.kind == Kind::DeleteGone ? Outcome::Synced
            : (withdrawn || plan.kind == Kind::KotConflict || plan.kind == Kind::OrderNotOpen) ? Outcome::Neither
            : plan.kind == Kind::Deferred                                        ? Outcome::Waiting
                                                                                 : Outcome::Failed;
        if (guard && blockedBy)
            m_blocked.insert(row.id, StuckRow{row.id, row.entityType, row.operation, row.localId, *blockedBy, true,
                                         EntityRoutes::creatingType(plan.awaited->entityType) + u'#'
                                             + QString::number(plan.awaited->localId)});
        if (guard && plan.kind == Kind::Failure) {
            if (plan.failed)
                m_backoffUntilMs.remove(row.id);
            else
                m_backoffUntilMs.insert(row.id, Platform::clock().nowMs() + PushRules::backoffDelayMs(plan.retryCount));
        }
    }
    co_return outcome;
}

QCoro::Task<std::optional<QString>> SyncService::pushOne(SyncQueue row)
{
    QCoro::Task<PushPlan> build = m_db.run([row, resolvers = m_fkResolvers](DbConnection& c) {
        PushRules::waitForOlderStockMovement(c, row);
        return PushRequestBuilder::build(c, row, resolvers);
    });
    const ScopeTicket session{this};
    const PushPlan plan = co_await std::move(build);
    if (!plan.send)
        co_return std::nullopt;
    session.check();
    ApiRequest request;
    request.method = plan.method;
    request.path = plan.path;
    if (plan.body)
        request.json = QJsonValue(*plan.body);
    if (!plan.clientRequestId.isEmpty())
        request.headers.append({QByteArrayLiteral("X-Client-Request-Id"), plan.clientRequestId.toUtf8()});
    if (!plan.mergeKey.isEmpty()) {
        // The server replaces this map whole: the changes go over its current one.
        ApiRequest read;
        read.method = "GET";
        read.path = plan.path;
        QCoro::Task<ApiResponse> fetch = m_api.send(std::move(read));
        const ApiResponse current = co_await std::move(fetch);
        session.check();
        request.json = QJsonValue(PushRequestBuilder::mergedBody(plan, current.body));
    }
    QCoro::Task<ApiResponse> send = m_api.send(std::move(request));
    const ApiResponse response = co_await std::move(send);
    if (!plan.readAnswer)
        co_return std::nullopt;
    co_return PushRequestBuilder::serverIdFrom(plan, response.body);
}

QCoro::Task<void> SyncService::takeServerRowBack(SyncQueue row)
{
    const ScopeTicket guard{this};
    try {
        // A record with a path of its own is read back, under its parent's path where
        // it lives under one (an order's item, a product's variant).
        QCoro::Task<std::optional<PushRequestBuilder::RecordPath>> lookup
            = m_db.run([row](DbConnection& c) { return PushRequestBuilder::recordPath(c, row); });
        const std::optional<PushRequestBuilder::RecordPath> record = co_await std::move(lookup);
        if (!record || !guard)
            co_return;
        const QString& serverId = record->serverId;
        const QString& table = record->table;
        ApiRequest read;
        read.method = "GET";
        read.path = record->path;
        QCoro::Task<ApiResponse> fetch = m_api.send(std::move(read));
        const ApiResponse answer = co_await std::move(fetch);
        QJsonObject held = ApiClient::unwrap(answer).toObject();
        if (held.isEmpty() || !guard)
            co_return;
        if (!held.contains(u"id"_s))
            held.insert(u"id"_s, serverId);
        QCoro::Task<void> apply = applyChange(m_db, changeApplierRegistry(*this),
            QJsonObject{{u"table"_s, table}, {u"op"_s, u"U"_s}, {u"rowId"_s, serverId}, {u"row"_s, held}});
        co_await std::move(apply);
    } catch (...) {
        // Not read back now: the record keeps what it shows until the server's next
        // change of it, and the refusal is listed all the same.
    }
}

QCoro::Task<void> SyncService::readBack(std::vector<SyncFeatureWiring::ReadBack> reads)
{
    const ScopeTicket guard{this};
    for (SyncFeatureWiring::ReadBack& r : reads) {
        if (!guard)
            co_return;
        try {
            ApiRequest read;
            read.method = "GET";
            read.path = r.path;
            QCoro::Task<ApiResponse> fetch = m_api.send(std::move(read));
            const ApiResponse answer = co_await std::move(fetch);
            if (!guard)
                co_return;
            QCoro::Task<void> apply = m_db.transaction(
                [apply = std::move(r.apply), body = ApiClient::unwrap(answer)](DbConnection& c) { apply(c, body); });
            co_await std::move(apply);
        } catch (...) {
            // Not read now: the record keeps what it shows until the server next changes it.
        }
    }
}

QCoro::Task<SyncResult> SyncService::pushEverything()
{
    m_backoffUntilMs.clear();
    return processPendingQueue(false);
}

LiveQuery<int>* SyncService::watchPendingCount(QObject* parent)
{
    return m_db.watchQuery<int>(
        [](DbConnection& c) { return c.scalar(QString::fromLatin1(pendingCountSql)).toInt(); }, parent);
}

LiveQuery<std::vector<SyncQueue>>* SyncService::watchQueue(QObject* parent)
{
    return m_db.watch(m_db.syncQueues(), u"WHERE is_synced = 0 ORDER BY created_at DESC"_s, {}, parent);
}

// Single statements, handed to the worker as they are (no coroutine frame).
QCoro::Task<int> SyncService::pendingCount()
{
    return m_db.run([](DbConnection& c) { return c.scalar(QString::fromLatin1(pendingCountSql)).toInt(); });
}

QCoro::Task<void> SyncService::retryOp(qint64 outboxId)
{
    return m_db.run([outboxId](DbConnection& c) {
        c.transaction([outboxId](DbConnection& t) {
            SyncHelpers::rebuildRefused(t, outboxId);
            t.execute(u"UPDATE sync_queues SET retry_count = 0, status = 'pending' WHERE id = ? AND status = 'failed'"_s, {outboxId});
        });
    });
}

QCoro::Task<void> SyncService::retryFailed()
{
    return m_db.run([](DbConnection& c) {
        c.transaction([](DbConnection& t) {
            SyncHelpers::rebuildRefused(t);
            t.execute(u"UPDATE sync_queues SET retry_count = 0, last_error = NULL, status = 'pending' WHERE status = 'failed'"_s);
        });
    });
}

QCoro::Task<bool> SyncService::discardOp(qint64 outboxId)
{
    return m_db.run([outboxId](DbConnection& c) {
        return c.execute(u"DELETE FROM sync_queues WHERE id = ? AND is_synced = 0 AND status <> 'syncing'"_s, {outboxId}) > 0;
    });
}

namespace {

// A stand-in server id, written inside a savepoint that is always rolled back.
constexpr auto kAssumedSent = u"assumed-sent";

struct DryRunDone {};

// Whether the row cannot go without one of the records in `gone` (keys "Customer#3"):
// its payload is built as a push would build it, on a savepoint that is rolled back;
// each record it waits for that is not gone is taken as sent (a stand-in server id) and
// the build tried again, so a row that waits first for another record on its way is still
// found. Waits for an older stock movement are about order, not links: they end when
// that row goes, so they are not asked.
std::optional<QString> waitsForGone(DbConnection& c, const SyncQueue& row, const QSet<QString>& gone,
    const std::vector<SyncFeatureWiring::FkResolver>& resolvers)
{
    std::optional<QString> found;
    try {
        c.transaction([&](DbConnection& t) {
            QSet<QString> assumed;
            for (;;) {
                std::optional<DeferredOpException::Awaited> awaited;
                try {
                    PushRequestBuilder::build(t, row, resolvers);
                } catch (const DeferredOpException& e) {
                    awaited = e.awaited();
                } catch (...) {
                }
                if (!awaited)
                    break;
                const QString type = EntityRoutes::creatingType(awaited->entityType);
                const QString key = type + u'#' + QString::number(awaited->localId);
                if (gone.contains(key)) {
                    found = key;
                    break;
                }
                if (assumed.contains(key) || !EntityRoutes::recordTable(type))
                    break; // nothing more to learn
                assumed.insert(key);
                OutboxRecorder::writeBackRemoteId(t, type, awaited->localId, QString::fromUtf16(kAssumedSent));
            }
            throw DryRunDone{};
        });
    } catch (const DryRunDone&) {
    }
    return found;
}

} // namespace

QCoro::Task<std::vector<SyncService::StuckRow>> SyncService::discardPlan(qint64 outboxId)
{
    const ScopeTicket guard{this};
    // The rows are found in the outbox as it is now: a row queued after the last run that
    // waits for the record goes too.
    struct Found {
        SyncQueue row;
        QString reason; // why a row found waiting cannot go
    };
    QCoro::Task<std::vector<Found>> read = m_db.run([outboxId, resolvers = m_fkResolvers](DbConnection& c) {
        std::vector<Found> out;
        const auto row = c.selectOneOrNull(SyncQueuesTable(), u"WHERE id = ? AND is_synced = 0"_s, {outboxId});
        if (!row)
            return out;
        out.push_back({*row, {}});
        if (row->operation != u"CREATE"_s || !row->localId)
            return out;
        QSet<qint64> taken{outboxId};
        QSet<QString> gone{EntityRoutes::creatingType(row->entityType) + u'#' + QString::number(*row->localId)};
        // The other rows of a record whose CREATE goes: they would wait for its server
        // id for ever.
        const QStringList family = EntityRoutes::family(row->entityType);
        for (const SyncQueue& r : c.select(SyncQueuesTable(), u"WHERE is_synced = 0 AND local_id = ? AND id <> ? ORDER BY id"_s,
                 {*row->localId, outboxId}))
            if (family.contains(r.entityType)) {
                taken.insert(r.id);
                out.push_back({r, {}});
            }
        // The rows that wait for a record that goes, and those that wait for theirs.
        const std::vector<SyncQueue> rest = c.select(SyncQueuesTable(), u"WHERE is_synced = 0 ORDER BY id"_s);
        for (bool more = true; more;) {
            more = false;
            for (const SyncQueue& r : rest) {
                if (taken.contains(r.id))
                    continue;
                const auto key = waitsForGone(c, r, gone, resolvers);
                if (!key)
                    continue;
                const qsizetype at = key->lastIndexOf(u'#');
                const QString reason = OutboxRecorder::blockingReason(c, key->left(at), key->mid(at + 1).toLongLong(), taken)
                                           .value_or(key->left(at) + u" #"_s + key->mid(at + 1));
                taken.insert(r.id);
                out.push_back({r, reason});
                if (r.operation == u"CREATE"_s && r.localId)
                    gone.insert(EntityRoutes::creatingType(r.entityType) + u'#' + QString::number(*r.localId));
                more = true;
            }
        }
        return out;
    });
    const std::vector<Found> rows = co_await std::move(read);
    std::vector<StuckRow> plan;
    if (!guard)
        co_return plan;
    for (const Found& f : rows) {
        const SyncQueue& r = f.row;
        const auto blocked = m_blocked.constFind(r.id);
        if (blocked != m_blocked.constEnd())
            plan.push_back(*blocked);
        else if (!f.reason.isEmpty())
            plan.push_back(StuckRow{r.id, r.entityType, r.operation, r.localId, f.reason, true, {}});
        else
            plan.push_back(StuckRow{r.id, r.entityType, r.operation, r.localId, r.lastError.value_or(QString()),
                r.status != u"failed"_s, {}});
    }
    co_return plan;
}

QCoro::Task<int> SyncService::discardRows(QList<qint64> outboxIds)
{
    const ScopeTicket guard{this};
    using Discarded = std::pair<int, std::vector<SyncFeatureWiring::ReadBack>>;
    QCoro::Task<Discarded> write = m_db.transaction([outboxIds, finders = m_readBackFinders](DbConnection& c) {
        int n = 0;
        std::vector<SyncFeatureWiring::ReadBack> reads;
        std::vector<std::pair<qint64, std::pair<QString, qint64>>> created;
        for (const qint64 id : outboxIds) {
            const auto row = c.selectOneOrNull(SyncQueuesTable(), u"WHERE id = ?"_s, {id});
            const int gone = c.execute(u"DELETE FROM sync_queues WHERE id = ? AND is_synced = 0 AND status <> 'syncing'"_s, {id});
            n += gone;
            // What the row held back here is found while its record is still here.
            if (gone > 0 && row)
                for (SyncFeatureWiring::ReadBack& r : heldBackBy(c, finders, *row))
                    if (std::none_of(reads.begin(), reads.end(), [&](const auto& o) { return o.path == r.path; }))
                        reads.push_back(std::move(r));
            if (gone > 0 && row && row->operation == u"CREATE"_s && row->entityType == u"BatchConsume"_s)
                RefusedRows::giveBackBatchDraw(c, row->payload);
            else if (gone > 0 && row && row->operation == u"CREATE"_s && row->localId)
                created.push_back({row->id, {row->entityType, *row->localId}});
        }
        // The records those CREATEs would have made go too, each after the records
        // queued after it (a sale before its customer), so none looks like a record
        // the server holds.
        std::sort(created.begin(), created.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [outboxId, record] : created)
            RefusedRows::removeDiscarded(c, record.first, record.second);
        return Discarded{n, std::move(reads)};
    });
    auto [n, reads] = co_await std::move(write);
    if (guard)
        for (const qint64 id : outboxIds)
            m_blocked.remove(id);
    if (guard) {
        QCoro::Task<void> reread = readBack(std::move(reads));
        co_await std::move(reread);
    }
    co_return n;
}

QCoro::Task<void> SyncService::clearSynced()
{
    return m_db.run([](DbConnection& c) { OutboxRecorder::clearSynced(c, Platform::clock().now()); });
}

} // namespace brovan
