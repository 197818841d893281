#include "core/sync/sync_service.h"

#include "core/database/app_database.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/sync/outbox_recorder.h"
#include "core/sync/push_request_builder.h"
#include "core/sync/push_rules.h"
#include "core/sync/sync_exceptions.h"
#include "platform/platform.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

SyncResult SyncService::offlineResult()
{
    return SyncResult{0, 0, Localization::instance().t(u"auto.no_internet_connection"_s)};
}

SyncService::SyncService(AppDatabase& db, ApiClient& api, QObject* parent)
    : QObject(parent)
    , m_db(db)
    , m_api(api)
    , m_applierContributors(SyncFeatureWiring::current().applierContributors())
    , m_fkResolvers(SyncFeatureWiring::current().fkResolvers())
{
}

QCoro::Task<bool> SyncService::isOnline()
{
    try {
        co_return Platform::connectivity().online();
    } catch (...) {
        // A connectivity service that cannot answer must not stop sync: a real network
        // failure is then met, and recorded, row by row.
        co_return true;
    }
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

QCoro::Task<SyncResult> SyncService::processPendingQueue(bool retryFailed)
{
    QPointer guard{this};
    if (!co_await isOnline())
        co_return offlineResult();
    if (!guard)
        co_return SyncResult{};
    // One read per run; rows queued meanwhile wait for the next run.
    const std::vector<SyncQueue> rows = co_await m_db.run([retryFailed](DbConnection& c) {
        if (retryFailed)
            c.execute(u"UPDATE sync_queues SET retry_count = 0, status = 'pending' WHERE status = 'failed'"_s);
        return c.select(SyncQueuesTable(), u"WHERE is_synced = 0 AND status <> 'failed' ORDER BY created_at ASC, id ASC"_s);
    });
    if (!guard || rows.empty())
        co_return SyncResult{};
    const qint64 startMs = Platform::clock().nowMs();
    if (retryFailed)
        m_backoffUntilMs.clear();
    std::vector<SyncQueue> due;
    for (const SyncQueue& r : rows)
        if (!isBackingOff(r.id, startMs))
            due.push_back(r);
    SyncResult result;
    for (const SyncQueue& row : due) {
        const Outcome o = co_await pushRow(row);
        if (!guard)
            co_return result;
        if (o == Outcome::Synced)
            ++result.count;
        else if (o == Outcome::Failed)
            ++result.failed;
    }
    co_return result;
}

QCoro::Task<SyncService::Outcome> SyncService::pushRow(SyncQueue row)
{
    QPointer guard{this};
    std::exception_ptr error;
    try {
        co_await m_db.run([id = row.id](DbConnection& c) { OutboxRecorder::markSyncing(c, id); });
        const std::optional<QString> serverId = co_await pushOne(row);
        co_await m_db.run([row, serverId](DbConnection& c) {
            OutboxRecorder::recordSuccess(c, row, serverId, Platform::clock().now());
        });
        if (guard)
            m_backoffUntilMs.remove(row.id);
        co_return Outcome::Synced;
    } catch (...) {
        error = std::current_exception();
    }
    // Outside the handler: g++ 12 miscompiles co_await inside a catch block.
    std::optional<QString> deferred;
    try {
        std::rethrow_exception(error);
    } catch (const DeferredOpException& e) {
        deferred = e.message();
    } catch (...) {
    }
    if (deferred) {
        co_await m_db.run([id = row.id, message = *deferred](DbConnection& c) { OutboxRecorder::recordDeferred(c, id, message); });
        co_return Outcome::Failed;
    }
    if (row.operation == u"DELETE"_s && PushRules::isDeleteNotFound(error)) {
        co_await m_db.run([row](DbConnection& c) { OutboxRecorder::recordSuccess(c, row, std::nullopt, Platform::clock().now()); });
        co_return Outcome::Synced;
    }
    if (const auto body = PushRules::kotStatusConflictBody(error); body && row.entityType == u"RestaurantOrderItem"_s) {
        const QJsonObject b = *body;
        co_await m_db.run([row, b](DbConnection& c) { OutboxRecorder::acceptKotStatusConflict(c, row, b, Platform::clock().now()); });
        co_return Outcome::Neither;
    }
    if (PushRules::isKotOnlyUpdate(row) && PushRules::isOrderNotOpenRejection(error)) {
        co_await m_db.run([id = row.id](DbConnection& c) {
            OutboxRecorder::closeRejected(c, id, PushRules::orderNotOpenMessage, Platform::clock().now());
        });
        co_return Outcome::Neither;
    }
    const int n = PushRules::isFinalRefusal(error) ? PushRules::retryLimit : int(row.retryCount) + 1;
    const bool failed = n >= PushRules::retryLimit;
    const QString text = PushRules::readablePushError(error);
    co_await m_db.run([id = row.id, n, text, failed](DbConnection& c) { OutboxRecorder::recordFailure(c, id, n, text, failed); });
    if (guard) {
        if (failed)
            m_backoffUntilMs.remove(row.id);
        else
            m_backoffUntilMs.insert(row.id, Platform::clock().nowMs() + PushRules::backoffDelayMs(n));
    }
    co_return Outcome::Failed;
}

QCoro::Task<std::optional<QString>> SyncService::pushOne(SyncQueue row)
{
    const PushPlan plan = co_await m_db.run(
        [row, resolvers = m_fkResolvers](DbConnection& c) { return PushRequestBuilder::build(c, row, resolvers); });
    if (!plan.send)
        co_return std::nullopt;
    ApiRequest request;
    request.method = plan.method;
    request.path = plan.path;
    if (plan.body)
        request.json = QJsonValue(*plan.body);
    const ApiResponse response = co_await m_api.send(std::move(request));
    if (!plan.readAnswer)
        co_return std::nullopt;
    co_return PushRequestBuilder::serverIdFrom(plan, response.body);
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
        c.execute(u"UPDATE sync_queues SET retry_count = 0, status = 'pending' WHERE id = ? AND status = 'failed'"_s, {outboxId});
    });
}

QCoro::Task<void> SyncService::retryFailed()
{
    return m_db.run([](DbConnection& c) {
        c.execute(u"UPDATE sync_queues SET retry_count = 0, last_error = NULL, status = 'pending' WHERE status = 'failed'"_s);
    });
}

QCoro::Task<bool> SyncService::discardOp(qint64 outboxId)
{
    return m_db.run([outboxId](DbConnection& c) {
        return c.execute(u"DELETE FROM sync_queues WHERE id = ? AND is_synced = 0 AND status <> 'syncing'"_s, {outboxId}) > 0;
    });
}

QCoro::Task<void> SyncService::clearSynced()
{
    return m_db.run([](DbConnection& c) { c.execute(u"DELETE FROM sync_queues WHERE is_synced = 1"_s); });
}

} // namespace brovan
