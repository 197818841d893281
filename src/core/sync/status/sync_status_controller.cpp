/*
 * Gathers what the sync status views show from the sync controller's state, the live outbox queue
 * and the files of rows set aside, and hands the user's actions on to that controller and the sync
 * service. All of it hangs on connectController, which refresh tries on each call until a session
 * is signed in; before that the values taken from the controller are empty or zero and the actions
 * do nothing. Afterwards a signal either announces changed, so that views read the values again,
 * or starts refresh, whose coroutines fill the cached file list and pending count. Coroutines hold
 * this object through a QPointer and test it after a wait before using it again.
 */
#include "core/sync/status/sync_status_controller.h"

#include "core/access/access_control_provider.h"
#include "core/auth/token_store.h"
#include "core/database/app_database.h"
#include "core/database/db_epoch.h"
#include "core/database/device_rows_aside.h"
#include "core/l10n/localization.h"
#include "core/network/money_write.h"
#include "core/sync/status/stuck_reason.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/sync/sync_service.h"
#include "core/utils/fmt.h"

#include <QCoroTask>
#include <QFileInfo>
#include <QHash>
#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// How many rows a step on the outbox changed; -1 when it failed.
QCoro::Task<int> countOrFailed(QCoro::Task<int> step)
{
    try {
        co_return co_await std::move(step);
    } catch (...) {
        // The exception ends here, so the caller's lines after its co_await still run and the view
        // gets its signal: a failed put-back emits requeued(-1), and a failed discard emits
        // discarded(-1).
        co_return -1;
    }
}

} // namespace

// The providers go in as functions, not as references: they are first called once m_signedIn() has
// said yes, so this object can be built before a session exists.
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
    // canDiscard is computed from the current profile at each read, so a view learns of a changed
    // right only through this signal.
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &SyncStatusController::changed);
    // The set-aside files are those beside the open file: a move to another company's
    // file, or a reset, lists them again (those of the file left are not the next
    // company's to put back).
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, &SyncStatusController::refresh);
    // With a session already signed in this connects at once; otherwise it only emits changed, and
    // a later refresh has to make the connection.
    refresh();
}

bool SyncStatusController::canDiscard()
{
    return AccessControlProvider::current().can(QString::fromLatin1(discardPermission));
}

void SyncStatusController::connectController()
{
    // Runs its connections once: a second pass would connect each signal twice. m_connected is not
    // set back to false, and the other methods test it instead of asking m_signedIn again.
    if (m_connected || !m_signedIn())
        return;
    m_connected = true;
    SyncController& c = m_controller();
    connect(&c, &SyncController::stateChanged, this, &SyncStatusController::changed);
    connect(&c, &SyncController::stuckRowsChanged, this, &SyncStatusController::changed);
    // These two lead to refresh rather than to changed, because a pull or a finished run can alter
    // the files and the count, which are cached here and must be read again.
    connect(&c, &SyncController::pullStatusChanged, this, &SyncStatusController::refresh);
    connect(&c, &SyncController::runFinished, this, &SyncStatusController::refresh);
    // A reset that set rows aside stays in view until they are put back.
    connect(&m_service().database(), &AppDatabase::deviceRowsSetAside, this, &SyncStatusController::refresh);
    auto* q = m_service().watchQueue(this);
    m_queue = q;
    // Copies the queue into maps that QML can read and takes the pending count from the same rows,
    // so the two cannot differ. Both signals are needed: queue is announced by queueChanged,
    // pendingCount and summary by changed. A row without a local id carries an invalid QVariant,
    // not 0.
    const auto take = [this, q] {
        QVariantList rows;
        for (const SyncQueue& r : q->value())
            rows << QVariantMap{{u"id"_s, r.id}, {u"operation"_s, r.operation}, {u"entityType"_s, r.entityType},
                {u"localId"_s, r.localId ? QVariant(*r.localId) : QVariant()}, {u"retryCount"_s, r.retryCount}, {u"lastError"_s, r.lastError.value_or(QString())},
                {u"status"_s, r.status}, {u"createdAt"_s, r.createdAt}};
        m_queueRows = rows;
        m_pending = int(rows.size());
        emit queueChanged();
        emit changed();
    };
    connect(q, &LiveQueryBase::changed, this, take);
    connect(q, &LiveQueryBase::errorChanged, this, &SyncStatusController::queueChanged);
}

QVariantList SyncStatusController::queue() const { return m_queueRows; }
// m_queue is null until the connection is made, so the queue counts as not ready before sign-in;
// refresh relies on this answer to decide who sets m_pending.
bool SyncStatusController::queueReady() const { return m_queue && m_queue->isReady(); }
QString SyncStatusController::queueError() const { return m_queue ? m_queue->error() : QString(); }
QDateTime SyncStatusController::lastSyncedAt() const
{
    return m_connected ? m_controller().lastSyncedAtValue() : QDateTime();
}

void SyncStatusController::retryOne(qint64 outboxId)
{
    // The returned task is dropped on purpose: a QCoro task starts running at the call and goes on
    // without anyone awaiting it.
    if (m_connected)
        m_controller().retryOp(outboxId);
}

void SyncStatusController::retryAll()
{
    if (m_connected)
        m_controller().retryFailed();
}

void SyncStatusController::deleteSynced()
{
    if (m_connected)
        m_controller().clearSynced();
}

void SyncStatusController::syncNowForced()
{
    if (m_connected)
        m_controller().syncNow(true);
}

bool SyncStatusController::syncing() const { return m_connected && m_controller().isSyncing(); }
QString SyncStatusController::message() const { return m_connected ? m_controller().messageText() : QString(); }
bool SyncStatusController::messageIsProblem() const { return m_connected && m_controller().messageIsProblem(); }
int SyncStatusController::failedCount() const { return m_connected ? m_controller().failedRowCount() : 0; }
int SyncStatusController::blockedCount() const { return m_connected ? m_controller().blockedRowCount() : 0; }
QStringList SyncStatusController::stuckRows() const { return m_connected ? m_controller().stuckRows() : QStringList(); }

std::pair<QString, QVariantMap> SyncStatusController::formFor(const QString& entityType, qint64 localId)
{
    // A contact's form reads whether it is a customer or a supplier from the record.
    if (entityType == u"Customer"_s)
        return {u"AddContactScreen"_s, QVariantMap{{u"contactId"_s, localId}}};
    if (entityType == u"Product"_s)
        return {u"DesktopProductFormScreen"_s, QVariantMap{{u"editId"_s, localId}}};
    // An empty type tells the view there is no form to open: an "Invoice" row gets formType "" and
    // empty formProps in stuckItems.
    return {};
}

QVariantList SyncStatusController::stuckItems() const
{
    QVariantList out;
    if (!m_connected)
        return out;
    for (const SyncService::StuckRow& r : m_controller().stuckRowList()) {
        QVariantMap item{{u"outboxId"_s, r.outboxId}, {u"text"_s, r.text()}, {u"refused"_s, !r.blocked},
            {u"entityType"_s, r.entityType}, {u"localId"_s, r.localId ? QVariant(*r.localId) : QVariant()}};
        // A form is opened on a local id, so a row without one gets no form, whatever its type.
        const auto [type, props] = r.localId ? formFor(r.entityType, *r.localId) : std::pair<QString, QVariantMap>{};
        item.insert(u"formType"_s, type);
        item.insert(u"formProps"_s, props);
        out << item;
    }
    return out;
}

void SyncStatusController::askDiscard(qint64 outboxId)
{
    if (!m_connected || !canDiscard())
        return;
    QPointer guard{this};
    // The guard and the plan are parameters, not captures: the lambda object dies at the end of
    // this statement while the coroutine may still be suspended, and only parameters are kept in
    // the coroutine's own frame. The other immediately called coroutines here follow the same
    // rule.
    [](QPointer<SyncStatusController> self, qint64 id, QCoro::Task<std::vector<SyncService::StuckRow>> plan) -> QCoro::Task<> {
        std::vector<SyncService::StuckRow> rows;
        try {
            rows = co_await std::move(plan);
        } catch (...) {
        }
        // A plan that failed leaves rows empty, and discardAsked then goes out with empty lists;
        // passing that empty id list to discard does nothing.
        if (!self)
            co_return;
        QStringList names;
        QVariantList ids;
        for (const auto& r : rows) {
            names << r.text();
            ids << r.outboxId;
        }
        emit self->discardAsked(id, names, ids);
    }(guard, outboxId, m_service().discardPlan(outboxId));
}

void SyncStatusController::discard(const QVariantList& outboxIds)
{
    if (!m_connected || outboxIds.isEmpty())
        return;
    // The right is tested again here, not only in askDiscard, since the profile may change between
    // the question and the answer, and the view can call this directly.
    if (!canDiscard()) {
        // Unsent sales would be lost for good: not for every role that sees the queue.
        emit discarded(-1);
        return;
    }
    QList<qint64> ids;
    for (const QVariant& v : outboxIds)
        ids << v.toLongLong();
    QPointer guard{this};
    [](QPointer<SyncStatusController> self, QCoro::Task<int> gone) -> QCoro::Task<> {
        const int n = co_await countOrFailed(std::move(gone));
        if (!self)
            co_return;
        // The outcome is announced first, then the controller reads its stuck rows again, and only
        // then are the files and the count refreshed. The guard is tested a second time because
        // refreshStuck is another wait.
        emit self->discarded(n);
        co_await self->m_controller().refreshStuck();
        if (self)
            self->refresh();
    }(guard, m_service().discardRows(ids));
}

QString SyncStatusController::setAsideNotice() const
{
    // The path decides whether there is a notice at all: once refresh finds no file left, the
    // controller's text is no longer shown, even if it still holds one. With a file but no such
    // text, the notice names the file instead.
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

QString SyncStatusController::setAsideWords(const QMap<QString, int>& counts)
{
    auto& l10n = Localization::instance();
    static const QStringList kinds{u"todos"_s, u"installment_schedules"_s, u"quick_entry_drafts"_s, u"attachments"_s};
    int changes = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (!kinds.contains(it.key()))
            changes += it.value();
    QStringList parts;
    const auto say = [&](const QString& kind, int n) {
        if (n > 0)
            parts << l10n.t(u"sync_status.kind_"_s + kind + (n == 1 ? u"_one"_s : QString()), {{u"count"_s, n}});
    };
    say(u"changes"_s, changes);
    for (const QString& k : kinds)
        say(k, counts.value(k));
    return parts.join(u", "_s);
}

bool SyncStatusController::offline() const
{
    return m_connected && m_controller().state().offline;
}

QString SyncStatusController::quitQuestion() const
{
    auto& l10n = Localization::instance();
    QStringList parts;
    if (m_pending > 0) {
        parts << l10n.t(u"sync_status.quit_unsent"_s, {{u"count"_s, m_pending}});
        // What they are, by kind in the order they were queued: "Customer (1), Invoice (2)".
        QStringList kinds;
        // The hash only counts; kinds keeps the order in which types are first met, which a QHash
        // would not. Rows Invoice, Customer, Invoice give "Invoice (2), Customer (1)".
        QHash<QString, int> counts;
        for (const QVariant& row : m_queueRows) {
            const QString type = row.toMap().value(u"entityType"_s).toString();
            if (!counts.contains(type))
                kinds << type;
            ++counts[type];
        }
        QStringList what;
        for (const QString& type : std::as_const(kinds))
            what << u"%1 (%2)"_s.arg(stuckTypeName(type), Fmt::localiseDigits(QString::number(counts.value(type))));
        // m_pending can come from refresh before the live queue has delivered its rows; the number
        // is then asked about without this line of kinds.
        if (!what.isEmpty())
            parts << l10n.t(u"sync_status.quit_unsent_what"_s, {{u"what"_s, what.join(u", "_s)}});
    }
    if (failedCount() > 0)
        parts << l10n.t(u"sync_status.quit_refused"_s, {{u"count"_s, failedCount()}});
    // Any money write held in doubt (a sale, a payment) of this company; an import's
    // upload in doubt is settled another way (the same file imported again) and says so.
    if (MoneyWrites::heldOutside(MoneyWrites::uploadKeyPrefix))
        parts << l10n.t(u"sync_status.quit_in_doubt"_s);
    if (MoneyWrites::heldUnder(MoneyWrites::uploadKeyPrefix))
        parts << l10n.t(u"sync_status.quit_import_in_doubt"_s);
    // An empty string means there is nothing to ask, so the closing question is added only behind
    // at least one reason.
    if (parts.isEmpty())
        return {};
    return parts.join(u'\n') + u"\n\n"_s + l10n.t(u"sync_status.quit_question"_s);
}

QString SyncStatusController::summary() const
{
    auto& l10n = Localization::instance();
    QStringList parts;
    if (offline())
        parts << l10n.t(u"sync_status.offline"_s);
    if (m_pending > 0)
        parts << l10n.t(u"sync_status.unsent"_s, {{u"count"_s, m_pending}});
    if (failedCount() > 0)
        parts << l10n.t(u"sync_status.refused"_s, {{u"count"_s, failedCount()}});
    if (blockedCount() > 0)
        parts << l10n.t(u"sync_status.blocked"_s, {{u"count"_s, blockedCount()}});
    if (!m_files.isEmpty())
        parts << l10n.t(m_files.size() == 1 ? u"sync_status.set_aside_files_one"_s : u"sync_status.set_aside_files"_s,
            {{u"count"_s, m_files.size()}});
    // The last run's message is reached only when nothing above applies; one unsent row or an
    // offline run is enough to hide it.
    if (!parts.isEmpty())
        return parts.join(u" · "_s);
    const QString last = message();
    return last.isEmpty() ? l10n.t(u"sync_status.all_sent"_s) : last;
}

// Starts two independent reads, which may finish in either order; each stores its own part and
// emits changed itself.
void SyncStatusController::refresh()
{
    connectController();
    if (!m_connected) {
        emit changed();
        return;
    }
    QPointer guard{this};
    SyncService& service = m_service();
    [](QPointer<SyncStatusController> self, QCoro::Task<std::vector<SetAsideRows>> read) -> QCoro::Task<> {
        std::vector<SetAsideRows> files;
        try {
            files = co_await std::move(read);
        } catch (...) {
            co_return; // the list stays; the next refresh reads it again
        }
        if (!self)
            co_return;
        QVariantList items;
        QStringList paths, unknown;
        for (const SetAsideRows& f : files) {
            // Files are split by whether they name their company, because requeueSetAside takes
            // only m_filePaths while the others go back one at a time by name.
            items << QVariantMap{{u"file"_s, QFileInfo(f.path).fileName()}, {u"path"_s, f.path},
                {u"words"_s, setAsideWords(f.counts)}, {u"total"_s, f.total()}, {u"unknownCompany"_s, !f.company}};
            (f.company ? paths : unknown) << f.path;
        }
        self->m_files = items;
        self->m_filePaths = paths;
        self->m_unknownPaths = unknown;
        // Takes the last path, which is the newest as the list runs oldest first, and prefers
        // files that name their company: with known a, b and unknown c the result is b, even if c
        // is newer.
        self->m_setAsidePath = paths.isEmpty() ? (unknown.isEmpty() ? QString() : unknown.last()) : paths.last();
        emit self->changed();
    }(guard, service.database().run([path = service.database().filePath()](DbConnection& c) {
        return DeviceRowsAside::files(c, path);
    }));
    [](QPointer<SyncStatusController> self, QCoro::Task<int> count) -> QCoro::Task<> {
        int n = 0;
        try {
            n = co_await std::move(count);
        } catch (...) {
            co_return; // the count stays; the next run reads it again
        }
        // Once the live queue is ready its length is the pending count; a count that arrives late
        // must not overwrite it with an older number.
        if (!self || self->queueReady())
            co_return;
        self->m_pending = n;
        emit self->changed();
    }(guard, service.pendingCount());
    // Emitted without waiting for the reads, so values that come straight from the controller show
    // at once.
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
    requeueFiles(m_filePaths);
}

void SyncStatusController::requeueUnknownFile(const QString& file)
{
    // The name is looked up among the paths of the last refresh, so a name that is not listed
    // there does nothing, and no path is ever taken from the view.
    for (const QString& path : std::as_const(m_unknownPaths))
        if (QFileInfo(path).fileName() == file) {
            requeueFiles({path});
            return;
        }
}

void SyncStatusController::requeueFiles(const QStringList& paths)
{
    if (!m_connected || paths.isEmpty())
        return;
    QPointer guard{this};
    AppDatabase& db = m_service().database();
    [](QPointer<SyncStatusController> self, QCoro::Task<int> putBack) -> QCoro::Task<> {
        const int n = co_await countOrFailed(std::move(putBack));
        if (!self)
            co_return;
        emit self->requeued(n);
        self->refresh();
        // The push follows only when rows really went back into the outbox; 0 and the -1 of a
        // failure start no run.
        if (n > 0)
            co_await self->m_controller().pushNow();
    }(guard, db.run([paths](DbConnection& c) {
        // The paths are captured by copy because this work can outlast the call, while the
        // caller's list may be m_filePaths, which refresh replaces. Files that give 2 and 3 rows
        // report 5; an exception at one file ends the loop, and the whole call then reports -1.
        int n = 0;
        for (const QString& path : paths)
            n += DeviceRowsAside::requeue(c, path);
        return n;
    }));
}

} // namespace brovan
