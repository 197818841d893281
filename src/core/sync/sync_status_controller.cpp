/*
 * Gives the interface one view of the synchronisation: whether it runs, how many rows are unsent,
 * refused or blocked, and whether a file of set-aside rows exists. Until someone is signed in it
 * stays detached, its getters give empty values and its commands do nothing. refresh() is the
 * centre: it attaches to the controller when it can, then reads the file's path and the unsent
 * count again, while the other figures are asked of the controller at each call.
 */
#include "core/sync/sync_status_controller.h"

#include "core/auth/token_store.h"
#include "core/database/app_database.h"
#include "core/database/device_rows_aside.h"
#include "core/l10n/localization.h"
#include "core/sync/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/sync/sync_service.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

// Hands over lookups, not references, so that each use gets the service of that moment; a change
// of database brings a new one.
SyncStatusController::SyncStatusController(QObject* parent)
    : SyncStatusController([]() -> SyncController& { return syncControllerProvider(); },
          []() -> SyncService& { return syncServiceProvider(); }, [] { return TokenStore::isLoggedIn(); }, parent)
{
}

SyncStatusController::SyncStatusController(std::function<SyncController&()> controller,
    std::function<SyncService&()> service, std::function<bool()> signedIn, QObject* parent)
    : QObject(parent), m_controller(std::move(controller)), m_service(std::move(service)), m_signedIn(std::move(signedIn))
{
    // The summary is worded in the interface's language.
    connect(&Localization::instance(), &Localization::languageChanged, this, &SyncStatusController::changed);
    // Attaches at once when someone is already signed in. Otherwise no controller signal is
    // connected yet, and a later refresh() has to do it.
    refresh();
}

void SyncStatusController::connectController()
{
    if (m_connected || !m_signedIn())
        return;
    // Set before the controller is fetched, so a refresh() entered from there cannot connect the
    // signals twice.
    m_connected = true;
    SyncController& c = m_controller();
    // State and stuck rows are read live by the getters, so announcing them is enough. After a
    // pull or a run the stored count and path may be out of date, hence refresh() for the other
    // two.
    connect(&c, &SyncController::stateChanged, this, &SyncStatusController::changed);
    connect(&c, &SyncController::stuckRowsChanged, this, &SyncStatusController::changed);
    connect(&c, &SyncController::pullStatusChanged, this, &SyncStatusController::refresh);
    connect(&c, &SyncController::runFinished, this, &SyncStatusController::refresh);
}

// Here and in the getters below, m_connected is tested first so that the controller is not asked
// for before sign-in.
bool SyncStatusController::syncing() const { return m_connected && m_controller().isSyncing(); }
QString SyncStatusController::message() const { return m_connected ? m_controller().messageText() : QString(); }
int SyncStatusController::failedCount() const { return m_connected ? m_controller().failedRowCount() : 0; }
int SyncStatusController::blockedCount() const { return m_connected ? m_controller().blockedRowCount() : 0; }
QStringList SyncStatusController::stuckRows() const { return m_connected ? m_controller().stuckRows() : QStringList(); }

QString SyncStatusController::setAsideNotice() const
{
    // The file decides: without one there is no notice, whatever the controller holds. With one,
    // the controller's wording goes before the general one naming the file.
    if (m_setAsidePath.isEmpty())
        return {};
    const QString notice = m_connected ? m_controller().setAsideNotice() : QString();
    return notice.isEmpty() ? Localization::instance().t(u"sync_status.set_aside_file"_s, {{u"file"_s, setAsideFile()}})
                            : notice;
}

QString SyncStatusController::setAsideFile() const
{
    return m_setAsidePath.isEmpty() ? QString() : QFileInfo(m_setAsidePath).fileName();
}

// With 3 unsent, 1 refused and 0 blocked rows it gives two parts joined by a dot. The controller's
// last message shows only when all three counts are zero.
QString SyncStatusController::summary() const
{
    auto& l10n = Localization::instance();
    QStringList parts;
    if (m_pending > 0)
        parts << l10n.t(u"sync_status.unsent"_s, {{u"count"_s, m_pending}});
    if (failedCount() > 0)
        parts << l10n.t(u"sync_status.refused"_s, {{u"count"_s, failedCount()}});
    if (blockedCount() > 0)
        parts << l10n.t(u"sync_status.blocked"_s, {{u"count"_s, blockedCount()}});
    if (!parts.isEmpty())
        return parts.join(u" · "_s);
    const QString last = message();
    return last.isEmpty() ? l10n.t(u"sync_status.all_sent"_s) : last;
}

void SyncStatusController::refresh()
{
    connectController();
    if (!m_connected) {
        emit changed();
        return;
    }
    QPointer guard{this};
    SyncService& service = m_service();
    m_setAsidePath = DeviceRowsAside::latestFile(service.database().filePath());
    // The coroutine takes its state as parameters, which live in its frame; captures would die
    // with the lambda at the end of this statement. The QPointer shows whether this object
    // outlived the count.
    [](QPointer<SyncStatusController> self, QCoro::Task<int> count) -> QCoro::Task<> {
        int n = 0;
        try {
            n = co_await std::move(count);
        } catch (...) {
            co_return; // the count stays; the next run reads it again
        }
        if (!self)
            co_return;
        self->m_pending = n;
        emit self->changed();
    }(guard, service.pendingCount());
    // Announces the new path at once, possibly still with the old count; the coroutine signals
    // again when the count is in.
    emit changed();
}

void SyncStatusController::syncNow()
{
    // A person asking for a sync wants the server's news now, not at the next
    // scheduled pull.
    if (m_connected)
        m_controller().syncNow(false, true);
}

void SyncStatusController::retryStuck()
{
    if (m_connected)
        m_controller().syncNow(true);
}

void SyncStatusController::requeueSetAside()
{
    if (!m_connected || m_setAsidePath.isEmpty())
        return;
    QPointer guard{this};
    AppDatabase& db = m_service().database();
    [](QPointer<SyncStatusController> self, QCoro::Task<int> putBack) -> QCoro::Task<> {
        int n = 0;
        try {
            n = co_await std::move(putBack);
        } catch (...) {
            // Sets a failure (-1) apart from a file that gave no rows back (0).
            n = -1;
        }
        if (!self)
            co_return;
        emit self->requeued(n);
        self->refresh();
        // Pushes only when rows went back into the outbox; the refresh before it lets the unsent
        // count take them in.
        if (n > 0)
            co_await self->m_controller().pushNow();
    }(guard, db.run([path = m_setAsidePath](DbConnection& c) { return DeviceRowsAside::requeue(c, path); }));
}

} // namespace brovan
