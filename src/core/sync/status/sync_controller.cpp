#include "core/sync/status/sync_controller.h"

#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/sync/sync_service.h"
#include "core/utils/assign.h"
#include "core/utils/exception_text.h"
#include "platform/platform.h"

#include <QCoroSignal>
#include <QPointer>
#include <utility>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
// How many rows of a run's push failed, as the run's message ends; nothing when none did.
QString syncFailedSuffix(int failed)
{
    return failed > 0 ? Localization::instance().t(u"auto.sync_failed_suffix"_s, {{u"failed"_s, failed}}) : QString();
}
} // namespace

SyncController::SyncController(std::function<SyncService&()> service, QObject* parent)
    : QObject(parent), m_service(std::move(service))
{
    // A run's summary is written in the language of its time: after a switch it would
    // stay in the other one, so it goes (the last sync time stays) until the next run.
    // The refused and waiting rows are written again in the new language too.
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        if (!m_state.isSyncing && m_state.message) {
            SyncState next = m_state.copyWith(false);
            next.offline = m_state.offline;
            setState(std::move(next));
        }
        if (!m_stuck.isEmpty())
            refreshStuck();
    });
    // The stuck rows are rows of the file they were read from: once the connection has
    // moved to another company's file or the file was emptied, their local numbers name
    // other records (a "Correct" would open one of them, a "Discard" would take others).
    // They go until a run reads those of the file now open.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        if (m_stuckRows.empty() && m_stuck.isEmpty())
            return;
        m_stuckRows.clear();
        m_stuck.clear();
        m_failedRows = 0;
        m_blockedRows = 0;
        emit stuckRowsChanged();
    });
    // Any request of the program tells whether the server can be reached, not only a
    // run's: a counter sale refused at the connection shows offline before the next run,
    // and an answer ends it.
    connect(&ApiClient::instance(), &ApiClient::serverReach, this, [this](bool reached) {
        if (m_state.offline != reached)
            return;
        SyncState next = m_state;
        next.offline = !reached;
        setState(std::move(next));
    });
}

void SyncController::setState(SyncState s)
{
    if (!assignIfChanged(m_state, std::move(s)))
        return;
    emit stateChanged();
}

bool SyncController::beginRun(const std::function<void()>& askedMeanwhile)
{
    if (m_held)
        return false;
    if (m_state.isSyncing) {
        // What an ended session asked for is not the next one's to run.
        if (m_askedSession != ScopeTicket::currentSession())
            forgetAsked();
        m_askedSession = ScopeTicket::currentSession();
        askedMeanwhile();
        return false;
    }
    m_lastTally.reset();
    setState(m_state.copyWith(true));
    return true;
}

bool SyncController::endedWithoutOutcome(bool sameSession, const std::exception_ptr& error)
{
    if (!sameSession) {
        setState(m_state.copyWith(false));
    } else if (error) {
        setState(m_state.copyWith(
            false, Localization::instance().t(u"auto.sync_error"_s, {{u"error"_s, exceptionText(error, u"?"_s)}})));
    } else {
        return false;
    }
    return true;
}

void SyncController::showRunOutcome(const QString& message, bool offline, bool summary)
{
    SyncState next
        = offline ? m_state.copyWith(false, message) : m_state.copyWith(false, message, Platform::clock().now(), summary);
    next.offline = offline;
    setState(next);
}

void SyncController::reportStartFailure(const QString& message)
{
    if (m_state.isSyncing)
        return; // a run under way reports its own outcome
    setState(m_state.copyWith(false, message));
}

void SyncController::saveLastPull(qint64 atMs)
{
    Platform::preferences().setInt(lastPullKey, atMs);
}

bool SyncController::pullDue(std::optional<qint64> lastPullMs, qint64 nowMs)
{
    return !lastPullMs || nowMs < *lastPullMs || nowMs - *lastPullMs >= pullIntervalSecs * 1000;
}

QString SyncController::notePull(const SyncResult& pull)
{
    auto& l10n = Localization::instance();
    QString suffix;
    if (pull.parked > 0)
        suffix += l10n.t(u"auto.sync_parked_suffix"_s, {{u"parked"_s, pull.parked}});
    if (!pull.dropped.isEmpty())
        suffix += l10n.t(u"auto.sync_dropped_suffix"_s, {{u"dropped"_s, int(pull.dropped.size())}});
    const bool changed = pull.parked != m_parkedCount || !pull.dropped.isEmpty() || !pull.setAside.isEmpty();
    m_parkedCount = pull.parked;
    if (!pull.setAside.isEmpty()) {
        m_setAside = pull.setAside;
        suffix += u" · "_s + pull.setAside;
    }
    m_dropped << pull.dropped;
    if (m_dropped.size() > droppedKept)
        m_dropped = m_dropped.mid(m_dropped.size() - droppedKept);
    if (changed)
        emit pullStatusChanged();
    return suffix;
}

QCoro::Task<void> SyncController::holdRuns()
{
    QPointer guard{this};
    m_held = true;
    while (guard && m_state.isSyncing)
        co_await qCoro(this, &SyncController::runFinished);
}

void SyncController::releaseRuns()
{
    m_held = false;
    // Asked for the company the hold ended: the caller starts the run the new one needs.
    forgetAsked();
}

void SyncController::forgetAsked()
{
    m_pushAsked = m_realtimeAsked = m_syncAsked = m_syncForceAsked = m_syncPullAsked = false;
}

QCoro::Task<void> SyncController::syncNow(bool force, bool pullNow)
{
    // Taken before anything can turn the run away: a run that does not start (runs held
    // for a company switch, another one running) leaves nothing for a later one to add.
    const std::optional<Tally> carried = std::exchange(m_carried, std::nullopt);
    QPointer guard{this};
    if (!beginRun([&] {
            m_syncAsked = true;
            m_syncForceAsked = m_syncForceAsked || force;
            m_syncPullAsked = m_syncPullAsked || pullNow;
        }))
        co_return;
    std::exception_ptr error;
    SyncResult push, pull;
    bool pulled = false;
    // The service belongs to the database it was made for: after a sign-out, a switch
    // or another database the pull is not started on it, nor its results reported. (A
    // reset that empties the same database, the pull's own for the server's, ends no
    // session: its result and what it set aside are reported.)
    const quint64 started = ScopeTicket::currentSession();
    const auto session = [started] { return started == ScopeTicket::currentSession(); };
    try {
        // The service is renewed with its file (a reset within the session deletes it):
        // a push that outlived it pulls nothing rather than call into the one gone.
        const QPointer<SyncService> service = &m_service();
        push = co_await service->processPendingQueue(force);
        const auto last = Platform::preferences().getInt(lastPullKey);
        const qint64 nowMs = Platform::clock().nowMs();
        if (session() && service && !push.offline && (force || pullNow || pullDue(last, nowMs))) {
            pull = co_await pullNoted(*service, nowMs, guard);
            pulled = true;
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!guard)
        co_return;
    if (!endedWithoutOutcome(session(), error)) {
        auto& l10n = Localization::instance();
        QString message;
        bool summary = false;
        if (push.message)
            message = *push.message;
        else if (pulled && pull.message)
            message = *pull.message;
        else {
            summary = push.failed == 0;
            const QString failedSuffix = syncFailedSuffix(push.failed);
            Tally tally{push.count, pulled ? pull.count : 0, pulled};
            if (carried) {
                tally.pushed += carried->pushed;
                tally.pulled += carried->pulled;
                tally.didPull = tally.didPull || carried->didPull;
            }
            if (summary)
                m_lastTally = tally;
            message = tally.didPull
                ? l10n.t(u"auto.sync_upload_download"_s,
                      {{u"pushed"_s, tally.pushed}, {u"pulled"_s, tally.pulled}, {u"failedSuffix"_s, failedSuffix}})
                : l10n.t(u"auto.sync_upload_only"_s, {{u"pushed"_s, tally.pushed}, {u"failedSuffix"_s, failedSuffix}});
        }
        if (pulled) {
            const QString note = notePull(pull);
            summary = summary && note.isEmpty();
            message += note;
        }
        showRunOutcome(message, push.offline, summary);
    }
    co_await endRun();
}

QCoro::Task<void> SyncController::pushNow()
{
    QPointer guard{this};
    if (!beginRun([this] { m_pushAsked = true; }))
        co_return;
    std::exception_ptr error;
    SyncResult push;
    try {
        push = co_await m_service().processPendingQueue(false);
    } catch (...) {
        error = std::current_exception();
    }
    if (!guard)
        co_return;
    // A push takes nothing into the database: its outcome is reported whatever the
    // session is now.
    if (!endedWithoutOutcome(true, error)) {
        QString message = push.message.value_or(QString());
        if (!push.message) {
            const QString failedSuffix = syncFailedSuffix(push.failed);
            message = Localization::instance().t(
                u"auto.sync_upload_only"_s, {{u"pushed"_s, push.count}, {u"failedSuffix"_s, failedSuffix}});
        }
        showRunOutcome(message, push.offline, !push.message && push.failed == 0);
    }
    co_await endRun();
}

QCoro::Task<void> SyncController::syncFromRealtime()
{
    QPointer guard{this};
    if (!beginRun([this] { m_realtimeAsked = true; }))
        co_return;
    std::exception_ptr error;
    SyncResult push, pull;
    // As for a sync asked by hand: after a sign-out or a switch meanwhile, the pull is not
    // started on the service of the database it was made for, nor its result reported.
    const quint64 started = ScopeTicket::currentSession();
    const auto session = [started] { return started == ScopeTicket::currentSession(); };
    try {
        const QPointer<SyncService> service = &m_service(); // as in syncNow
        push = co_await service->processPendingQueue(false);
        if (session() && service)
            pull = co_await pullNoted(*service, Platform::clock().nowMs(), guard);
    } catch (...) {
        error = std::current_exception();
    }
    if (!guard)
        co_return;
    if (!endedWithoutOutcome(session(), error)) {
        const QString note = notePull(pull);
        const QString message = (push.message ? *push.message
                : pull.message                ? *pull.message
                                              : Localization::instance().t(
                                                    u"auto.sync_realtime"_s, {{u"pulled"_s, pull.count}}))
            + note;
        setState(m_state.copyWith(false, message, Platform::clock().now(), !push.message && !pull.message && note.isEmpty()));
    }
    co_await endRun();
}

QCoro::Task<SyncResult> SyncController::pushBeforeReset()
{
    QPointer guard{this};
    while (guard && m_state.isSyncing)
        co_await qCoro(this, &SyncController::runFinished);
    if (!guard)
        co_return SyncResult{};
    setState(m_state.copyWith(true));
    SyncResult push;
    try {
        push = co_await m_service().pushEverything();
    } catch (...) {
        push.message = Localization::instance().t(u"auto.sync_error"_s, {{u"error"_s, u"?"_s}});
    }
    if (!guard)
        co_return push;
    setState(m_state.copyWith(false, push.message, Platform::clock().now()));
    emit runFinished();
    co_return push;
}

QCoro::Task<void> SyncController::refreshStuck()
{
    QPointer guard{this};
    const quint64 epoch = DbEpoch::instance().value();
    std::vector<SyncService::StuckRow> rows;
    try {
        rows = co_await m_service().stuckRows();
    } catch (...) {
        co_return; // the list stays as it was; the next run reads it again
    }
    // Read from a file that was left or emptied meanwhile: not this one's.
    if (!guard || epoch != DbEpoch::instance().value())
        co_return;
    QStringList texts;
    int failed = 0;
    for (const auto& r : rows) {
        texts << r.text();
        if (!r.blocked)
            ++failed;
    }
    if (texts == m_stuck && failed == m_failedRows && rows == m_stuckRows)
        co_return;
    m_stuckRows = rows;
    m_stuck = texts;
    m_failedRows = failed;
    m_blockedRows = int(rows.size()) - failed;
    emit stuckRowsChanged();
}

QCoro::Task<SyncResult> SyncController::pullNoted(SyncService& service, qint64 startedMs, QPointer<SyncController> guard)
{
    SyncResult pull = co_await service.pullFromServer();
    if (!pull.message && guard)
        guard->saveLastPull(startedMs);
    co_return pull;
}

QCoro::Task<void> SyncController::endRun()
{
    emit runFinished();
    QPointer guard{this};
    co_await refreshStuck();
    if (!guard)
        co_return;
    // Asked for by a session that has ended since (a token refused for good, the next
    // user signed in): until the next sign-in binds its company's file, a run now would
    // send the rows of the file still open under the next session's tokens.
    if (m_askedSession != ScopeTicket::currentSession())
        forgetAsked();
    if (m_syncAsked) {
        const bool force = m_syncForceAsked;
        const bool pullNow = m_syncPullAsked;
        m_syncAsked = false;
        m_syncForceAsked = false;
        m_syncPullAsked = false;
        m_pushAsked = false; // the sync pushes first
        if (force || pullNow)
            m_realtimeAsked = false; // and a forced or asked one pulls too
        // Only a sync's own summary is carried: a push or a real-time run says its own.
        m_carried = std::exchange(m_lastTally, std::nullopt);
        co_await syncNow(force, pullNow);
        co_return;
    }
    if (m_realtimeAsked) {
        m_realtimeAsked = false;
        m_pushAsked = false; // the real-time run pushes first
        co_await syncFromRealtime();
        co_return;
    }
    if (!m_pushAsked)
        co_return;
    m_pushAsked = false;
    const int pending = co_await m_service().pendingCount();
    if (guard && pending > 0)
        co_await pushNow();
}

QCoro::Task<void> SyncController::retryOp(qint64 outboxId)
{
    co_await m_service().retryOp(outboxId);
    co_await syncNow(false);
}

QCoro::Task<void> SyncController::retryFailed()
{
    co_await m_service().retryFailed();
    co_await syncNow(false);
}

QCoro::Task<bool> SyncController::discardOp(qint64 outboxId)
{
    co_return co_await m_service().discardOp(outboxId);
}

QCoro::Task<void> SyncController::clearSynced()
{
    co_await m_service().clearSynced();
}

void SyncController::syncNowFromView(bool force)
{
    syncNow(force);
}

} // namespace brovan
