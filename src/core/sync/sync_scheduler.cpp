#include "core/sync/sync_scheduler.h"

#include "core/auth/token_store.h"
#include "core/database/app_database.h"
#include "core/database/scope_ticket.h"
#include "core/database/unreadable_file_notice.h"
#include "core/network/api_client.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_service.h"
#include "platform/platform.h"

#include <algorithm>
#include <limits>

namespace brovan {

SyncScheduler::SyncScheduler(SyncController& controller, std::function<SyncService&()> service, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
    , m_service(std::move(service))
    , m_pushTimer(
          [this] {
              if (mayRun())
                  m_controller.pushNow();
          },
          this)
    , m_wakeTimer(
          [this] {
              if (mayRun())
                  m_controller.pushNow();
          },
          this)
    , m_pullTimer(
          [this] {
              if (mayRun())
                  m_controller.syncFromRealtime();
          },
          this)
{
}

SyncScheduler::~SyncScheduler()
{
    dispose();
}

bool SyncScheduler::isSignedIn()
{
    const auto token = TokenStore::accessToken();
    return token && !token->isEmpty();
}

bool SyncScheduler::mayRun() const
{
    return isSignedIn() && m_session == ScopeTicket::currentSession();
}

bool SyncScheduler::shouldSyncOnResume(std::optional<qint64> lastResumeSyncMs, qint64 nowMs)
{
    return !lastResumeSyncMs || nowMs - *lastResumeSyncMs >= resumeGapMs;
}

void SyncScheduler::start()
{
    // A session that ended without a sign-out leaves it started, and the next one is
    // signed in before its database is bound to its company: until the sign-in starts
    // it again, a trigger would send the rows of the file still open under the new
    // session, to the other company.
    m_session = ScopeTicket::currentSession();
    if (m_started)
        return;
    m_started = true;
    m_count = m_service().watchPendingCount(this);
    connect(m_count, &LiveQueryBase::changed, this, [this] {
        if (m_count)
            onPendingCount(m_count->value());
    });
    m_connectivity = connect(&Platform::connectivity(), &Connectivity::onlineChanged, this,
        [this](bool online) { onConnectivity(online); });
    m_runs = connect(&m_controller, &SyncController::runFinished, this, [this] { scheduleWake(); });
    m_written = connect(&ApiClient::instance(), &ApiClient::companyDataWritten, this,
        [this] { m_pullTimer.start(pullAfterWriteMs); });
    m_lifecycle = connect(&Platform::lifecycle(), &Lifecycle::stateChanged, this,
        [this](Lifecycle::State now, Lifecycle::State before) {
            // A return from the background: hidden or paused before, shown now. The
            // first showing after start (from detached) is the start-up sync's.
            const auto shown = [](Lifecycle::State s) { return s == Lifecycle::State::Resumed || s == Lifecycle::State::Inactive; };
            if (shown(now) && !shown(before) && before != Lifecycle::State::Detached)
                onResume();
        });
}

void SyncScheduler::dispose()
{
    if (m_count)
        delete m_count.data();
    disconnect(m_connectivity);
    disconnect(m_lifecycle);
    disconnect(m_runs);
    disconnect(m_written);
    m_pushTimer.stop();
    m_wakeTimer.stop();
    m_pullTimer.stop();
    m_started = false;
}

void SyncScheduler::onPendingCount(int count)
{
    // Kept beside the file: should its key be lost, the notice says what it held unsent.
    UnreadableFileNotice::noteUnsent(m_service().database().filePath(), count);
    if (m_lastCount < count)
        m_pushTimer.start(pushDelayMs);
    m_lastCount = count;
}

void SyncScheduler::scheduleWake()
{
    // A row in back-off is due again when its time is up: nothing else would send it
    // before the next edit, connectivity change or return to the foreground.
    const qint64 now = Platform::clock().nowMs();
    const std::optional<qint64> end = m_service().earliestBackoffEndMs(now);
    if (!end) {
        m_wakeTimer.stop();
        return;
    }
    m_wakeTimer.start(int(std::min<qint64>(*end - now, std::numeric_limits<int>::max())));
}

void SyncScheduler::onConnectivity(bool online)
{
    if (!online || !mayRun())
        return;
    const qint64 now = Platform::clock().nowMs();
    if (m_lastConnectivitySyncMs && now - *m_lastConnectivitySyncMs < connectivityGapMs)
        return;
    m_lastConnectivitySyncMs = now;
    m_controller.syncNow(true);
}

void SyncScheduler::onResume()
{
    if (!mayRun())
        return;
    const qint64 now = Platform::clock().nowMs();
    if (!shouldSyncOnResume(m_lastResumeSyncMs, now))
        return;
    m_lastResumeSyncMs = now;
    m_controller.syncNow(false);
}

} // namespace brovan
