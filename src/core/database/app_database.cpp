#include "core/database/app_database.h"
#include "core/database/company_store.h"
#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"

#include "core/database/database_provider.h"
#include "core/database/db_encryption.h"
#include "core/database/db_scope.h"
#include "core/database/db_seeds.h"
#include "core/database/db_worker.h"
#include "core/database/schema_migrator.h"
#include "core/database/unreadable_file_notice.h"
#include "core/utils/business_day.h"
#include "core/l10n/localization.h"
#include "platform/directories.h"
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QMetaObject>
#include <QtDebug>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
// SQLite keeps the temporary directory in a process-wide variable that it frees itself.
void setTempDirectory(const QString& dir)
{
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    const QByteArray path = QDir::toNativeSeparators(dir).toUtf8();
    if (sqlite3_temp_directory && qstrcmp(sqlite3_temp_directory, path.constData()) == 0)
        return;
    char* old = sqlite3_temp_directory;
    sqlite3_temp_directory = sqlite3_mprintf("%s", path.constData());
    sqlite3_free(old);
}

bool isNotADatabase(const DatabaseError& e)
{
    return (e.code() & 0xff) == SQLITE_NOTADB;
}

// SQLCipher answers a file of an older major format exactly as it answers a wrong key
// ("file is not a database"): after an upgrade of the engine every user's file would
// look unreadable although the stored key is right. The file is offered to the engine
// in the older formats before the key is taken for lost. True when the connection is
// then open and reads the file.
bool openInOlderCipherFormat(DbConnection& c, const QString& path, const QString& key)
{
    // cipher_migrate rewrites a file of an earlier format in place under the same key;
    // when it cannot, the file stays as it was. The compatibility setting lets a newer
    // engine read a version 3 file as it stands (an older engine ignores the setting).
    for (const QString& setting : {u"PRAGMA cipher_migrate"_s, u"PRAGMA cipher_compatibility = 3"_s}) {
        c.close();
        try {
            c.open(path, key, {setting});
            c.scalar(u"SELECT count(*) FROM sqlite_master"_s);
            qWarning().noquote() << u"database file of an older encryption format opened with: "_s + setting;
            return true;
        } catch (const DatabaseError& e) {
            if (!isNotADatabase(e))
                throw;
        }
    }
    c.close();
    return false;
}
} // namespace

AppDatabase::AppDatabase(QObject* parent) : AppDatabase(&AppDatabase::defaultPlan, parent) { }

AppDatabase::AppDatabase(Planner planner, QObject* parent)
    : QObject(parent), m_planner(std::move(planner)), m_connection(std::make_unique<DbConnection>()),
      m_worker(std::make_unique<DbWorker>()), m_kept(std::make_unique<CompanyStore>(*this))
{
}

AppDatabase::~AppDatabase()
{
    // Work awaiting this database (a push's answer, a page on its way) must not come
    // back to it.
    ScopeTicket::endSession();
    ScopeTicket::endScope();
    // The worker finishes what was posted (closing the file last) before it stops.
    m_worker->post([c = m_connection.get()] { c->close(); });
    // Stopped before it is released: a job still running may post a live query's run,
    // and must find the worker, not a null pointer (a crash seen in the session tests).
    m_worker->stop();
    m_worker.reset();
}

CompanyStore& AppDatabase::kept()
{
    return *m_kept;
}

void AppDatabase::adoptKeptPreferences()
{
    m_kept->adoptFrom(Platform::preferences(), scopeDigestOfDatabaseFile(filePath()));
}

AppDatabase::State AppDatabase::state() const
{
    std::lock_guard lock(m_stateMutex);
    return m_state;
}

QString AppDatabase::filePath() const
{
    std::lock_guard lock(m_stateMutex);
    return m_filePath;
}

void AppDatabase::submit(DbJob job)
{
    std::unique_lock lock(m_stateMutex);
    switch (m_state) {
    case State::Open:
        lock.unlock();
        m_worker->post([this, job = std::move(job)]() mutable { runJob(job); });
        return;
    case State::Failed: {
        auto e = m_openError;
        lock.unlock();
        job.fail(e);
        return;
    }
    case State::Unopened:
        m_state = State::Opening;
        m_waiting.push_back(std::move(job));
        lock.unlock();
        // The opening reads the secure storage: it runs on this object's thread.
        QMetaObject::invokeMethod(this, [this] { openAsync(); }, Qt::QueuedConnection);
        return;
    case State::Opening:
        m_waiting.push_back(std::move(job));
        return;
    }
}

void AppDatabase::runJob(DbJob& job)
{
    // A job's failure is its own to report: one that escaped here would end the worker's
    // thread, and with it the program (a kept value whose write the file refused, say).
    try {
        job.run(*m_connection);
    } catch (...) {
        if (job.fail)
            job.fail(std::current_exception());
        else
            qWarning("a database job failed and had nobody to tell");
    }
    QSet<QString> written = m_connection->takeCommittedTables();
    if (written.isEmpty())
        return;
    markLiveQueries(written);
    QMetaObject::invokeMethod(
        this, [this, written = std::move(written)]() mutable { announce(std::move(written)); }, Qt::QueuedConnection);
}

void AppDatabase::addLiveQuery(std::shared_ptr<detail::LiveQueryCore> core)
{
    submit(DbJob{[this, core](DbConnection& c) {
                     m_live.push_back(core);
                     detail::runLiveQuery(c, core);
                 },
        [core](std::exception_ptr e) { detail::handOver(core, nullptr, {}, detail::describe(e)); }});
}

void AppDatabase::releaseWhenIdle(std::shared_ptr<void> spent)
{
    // A worker busy for long (a pull, a burst of writes) never gets to its idle work, and
    // every delivery meanwhile would leave another whole list waiting there: past a few,
    // the list is let go of here, at once, as it was before.
    constexpr std::size_t kMostWaiting = 4;
    if (spent && m_worker && m_worker->idleWaiting() < kMostWaiting)
        m_worker->postWhenIdle([spent = std::move(spent)]() mutable { spent.reset(); });
}

bool AppDatabase::workWaiting() const
{
    return m_worker && m_worker->anyWaiting();
}

void AppDatabase::markLiveQueries(const QSet<QString>& written)
{
    std::erase_if(m_live, [](const auto& q) { return !q->alive; });
    for (const auto& q : m_live)
        if (q->tables.intersects(written))
            q->dirty = true;
    scheduleLiveRun();
}

// Stale live queries run when the worker has nothing else to do, one per turn: right
// after a lone commit that is at once, while a burst of queued writes first runs to
// its end (one run per query for the whole burst), and the next step of a caller that
// awaits a write waits for one query's run at most, not for all of them.
void AppDatabase::scheduleLiveRun()
{
    if (m_liveRunQueued)
        return;
    if (std::none_of(m_live.begin(), m_live.end(), [](const auto& q) { return q->dirty && q->alive; }))
        return;
    m_liveRunQueued = true;
    m_worker->postWhenIdle([this] {
        m_liveRunQueued = false;
        // Round the list from where the last run stopped, so that a query made stale by
        // every write of a long series does not keep the others waiting.
        const size_t n = m_live.size();
        for (size_t k = 0; k < n; ++k) {
            const size_t i = (m_liveNext + k) % n;
            if (m_live[i]->dirty && m_live[i]->alive) {
                m_liveNext = i + 1;
                const auto keep = m_live[i]; // the list may change while it runs
                detail::runLiveQuery(*m_connection, keep);
                break;
            }
        }
        scheduleLiveRun();
    });
}

void AppDatabase::announce(QSet<QString> tables)
{
    emit tablesChanged(tables);
}

QCoro::Task<DbOpenPlan> AppDatabase::defaultPlan()
{
    const Directories& dirs = Platform::directories();
    if (!QDir().mkpath(dirs.documents()))
        throw DatabaseError(DatabaseError::Kind::Engine, u"the documents directory cannot be made"_s);
    Directories::keepFolderPrivate(dirs.documents());
    DbOpenPlan plan;
    plan.path = resolveDbFile(dirs.documents(), currentDbScope());
    plan.tempDirectory = dirs.temporary();
    plan.key = co_await DbEncryption::keyOrCreate();
    co_return plan;
}

QCoro::Task<void> AppDatabase::openAsync()
{
    QPointer guard(this);
    DbOpenPlan plan;
    std::exception_ptr error;
    try {
        plan = co_await m_planner();
    } catch (...) {
        error = std::current_exception();
    }
    if (!guard)
        co_return;
    if (error) {
        std::vector<DbJob> waiting;
        {
            std::lock_guard lock(m_stateMutex);
            m_state = State::Failed;
            m_openError = error;
            waiting.swap(m_waiting);
        }
        for (auto& j : waiting)
            j.fail(error);
        co_return;
    }
    m_worker->post([this, plan = std::move(plan)]() mutable { openOnWorker(std::move(plan)); });
}

QString AppDatabase::openFileOnWorker(const DbOpenPlan& plan)
{
    QString movedTo;
    setTempDirectory(plan.tempDirectory);
    std::optional<QString> key = plan.key;
    if (key) {
        try {
            DbEncryption::migrateToEncrypted(plan.path, *key);
        } catch (const std::exception& e) {
            // The description comes from the engine or the file system and never
            // holds the key (the key is bound, not spliced, in the conversion).
            qWarning().noquote() << u"database encryption migration failed, opening plaintext: "_s
                    + QString::fromUtf8(e.what());
            key.reset();
        }
    }
    m_connection->open(plan.path, key);
    bool readable = true;
    try {
        m_connection->scalar(u"SELECT count(*) FROM sqlite_master"_s);
    } catch (const DatabaseError& e) {
        if (!key || !isNotADatabase(e))
            throw;
        readable = false;
    }
    if (!readable && !openInOlderCipherFormat(*m_connection, plan.path, *key)) {
        // The stored key does not open this file (the key was lost or replaced).
        // The file is kept under a dated name for a later rescue, and a fresh one
        // takes its place so that the program stays usable.
        m_connection->close();
        const QString stamp = Platform::clock().now().toString(u"yyyyMMdd-HHmmss"_s);
        movedTo = plan.path + u".unreadable-"_s + stamp;
        for (int n = 2; QFile::exists(movedTo); ++n)
            movedTo = plan.path + u".unreadable-"_s + stamp + u'-' + QString::number(n);
        if (!QFile::rename(plan.path, movedTo))
            throw DatabaseError(DatabaseError::Kind::Engine, u"the unreadable database cannot be moved aside"_s);
        QFile::rename(plan.path + u"-journal"_s, movedTo + u"-journal"_s);
        qWarning().noquote() << u"database could not be opened with the stored key; moved aside to "_s + movedTo;
        m_connection->open(plan.path, key);
    }
    SchemaMigrator::migrate(*m_connection);
    m_connection->takeCommittedTables();
    // The file is the owner's alone, also one an older version left open to others;
    // SQLite gives its journal and WAL files the database file's mode.
    for (const QString& suffix : {QString(), u"-wal"_s, u"-shm"_s, u"-journal"_s})
        if (QFile::exists(plan.path + suffix))
            Directories::keepFilePrivate(plan.path + suffix);
    m_kept->loadOnWorker(*m_connection);
    return movedTo;
}

void AppDatabase::openOnWorker(DbOpenPlan plan)
{
    std::exception_ptr error;
    QString movedTo;
    try {
        movedTo = openFileOnWorker(plan);
    } catch (...) {
        error = std::current_exception();
        m_connection->close();
    }
    std::vector<DbJob> waiting;
    {
        std::lock_guard lock(m_stateMutex);
        if (error) {
            m_state = State::Failed;
            m_openError = error;
        } else {
            m_state = State::Open;
            m_filePath = plan.path;
        }
        waiting.swap(m_waiting);
    }
    // Already on the worker: the waiting work runs now, in its order, before anything
    // posted later.
    for (auto& j : waiting) {
        if (error)
            j.fail(error);
        else
            runJob(j);
    }
    QMetaObject::invokeMethod(
        this,
        [this, error, movedTo] {
            if (!movedTo.isEmpty())
                tellMovedAside(movedTo);
            if (!error) {
                adoptKeptPreferences();
                emit opened();
            }
        },
        Qt::QueuedConnection);
}

QString AppDatabase::moveToFileOnWorker(const DbOpenPlan& plan)
{
    DbOpenPlan previous = plan;
    previous.path = m_connection->path();
    m_connection->close();
    try {
        return openFileOnWorker(plan);
    } catch (...) {
        m_connection->close();
        openFileOnWorker(previous);
        throw;
    }
}

void AppDatabase::takeOpenFileOnWorker()
{
    {
        std::lock_guard lock(m_stateMutex);
        m_filePath = m_connection->path();
    }
    // Every live list reads the new file from now on.
    std::erase_if(m_live, [](const auto& q) { return !q->alive; });
    for (const auto& q : m_live)
        q->dirty = true;
    scheduleLiveRun();
}

void AppDatabase::tellMovedAside(const QString& movedTo)
{
    const QString title = Localization::instance().t(u"database.unreadable_title"_s);
    // A desktop notice passes by unnoticed (or is never shown without a tray): the
    // window says it too, until it is acknowledged.
    UnreadableFileNotice& notice = UnreadableFileNotice::instance();
    notice.raise(movedTo);
    Platform::notifier().notify(title, notice.body());
    emit unreadableFileMovedAside(movedTo);
}

QCoro::Task<bool> AppDatabase::followPlannedFile()
{
    QPointer guard{this};
    if (state() != State::Open)
        co_return false;
    // The open file is already the scope's own: nothing is planned, since a plan reads
    // the key from the credential store, and a store that cannot be read just then must
    // not fail the claim of the file that is already right.
    if (QFileInfo(filePath()).fileName() == currentDbScope().fileName())
        co_return false;
    DbOpenPlan plan = co_await m_planner();
    if (!guard || state() != State::Open)
        co_return false;
    if (QFileInfo(plan.path).absoluteFilePath() == QFileInfo(filePath()).absoluteFilePath())
        co_return false;
    // What was on its way for the file being left writes nothing into the other one.
    ScopeTicket::endScope();
    auto job = run([this, plan](DbConnection&) {
        const QString movedTo = moveToFileOnWorker(plan);
        takeOpenFileOnWorker();
        return movedTo;
    });
    const QString movedTo = co_await std::move(job);
    if (!guard)
        co_return true;
    if (!movedTo.isEmpty())
        tellMovedAside(movedTo);
    // Local ids held in memory name rows of the file that was left.
    DbEpoch::advance();
    adoptKeptPreferences();
    co_return true;
}

QCoro::Task<AppDatabase::CompanyFileSwitch> AppDatabase::switchToCompanyFile(DbOpenPlan plan, QString scopeKey)
{
    // From here a push's or a page's answer of the company that is left is dropped:
    // its file stays as it was, and the new one gets nothing of it.
    ScopeTicket::endSession();
    ScopeTicket::endScope();
    const QDateTime now = Platform::clock().now();
    const QString unsentSql = QString::fromLatin1(unsentOutboxSql);
    auto job = run([this, plan, scopeKey, now, unsentSql](DbConnection& c) {
        CompanyFileSwitch out;
        // Counted in the same job that moves the connection: nothing can be queued on
        // the old file between the count and the move.
        out.unsent = c.scalar(unsentSql).toInt();
        if (out.unsent > 0)
            return out;
        DbOpenPlan previous = plan;
        previous.path = c.path();
        const bool sameFile = QFileInfo(previous.path).absoluteFilePath() == QFileInfo(plan.path).absoluteFilePath();
        // The old company's file, untouched, stays the open one should the new one not open.
        if (!sameFile)
            out.movedAside = moveToFileOnWorker(plan);
        try {
            out.aside = DbSeeds::resetForCompany(c, scopeKey, now);
            m_kept->loadOnWorker(c);
        } catch (...) {
            if (!sameFile) {
                m_connection->close();
                openFileOnWorker(previous);
            }
            throw;
        }
        takeOpenFileOnWorker();
        out.switched = true;
        return out;
    });
    CompanyFileSwitch result = co_await std::move(job);
    co_return result;
}

void AppDatabase::announceCompanyFile(const CompanyFileSwitch& result)
{
    if (!result.switched)
        return;
    DbEpoch::advance();
    if (result.aside) {
        auto& l10n = Localization::instance();
        const QString file = QFileInfo(result.aside->path).fileName();
        Platform::notifier().notify(l10n.t(u"database.set_aside_title"_s),
            l10n.t(u"database.set_aside_body"_s,
                {{u"count"_s, result.aside->total()}, {u"file"_s, file}, {u"list"_s, result.aside->list()}}));
        emit deviceRowsSetAside(result.aside->path, result.aside->total(), result.aside->list());
    }
    adoptKeptPreferences();
    emit wasReset();
}

QCoro::Task<void> AppDatabase::ensureOpen()
{
    co_await run([](DbConnection&) { });
}

QCoro::Task<std::optional<QString>> AppDatabase::readScopeKey()
{
    return run([](DbConnection& c) { return DbSeeds::readScopeKey(c); });
}

QCoro::Task<bool> AppDatabase::claimScope(QString key)
{
    // Not one transaction: the read and the reset or write are separate statements.
    const std::optional<QString> stored = co_await readScopeKey();
    if (stored == key)
        co_return false;
    if (stored) {
        co_await resetForLogin(key);
        co_return true;
    }
    co_await run([key](DbConnection& c) { DbSeeds::writeScopeKey(c, key); });
    co_return false;
}

QCoro::Task<void> AppDatabase::resetForLogin(std::optional<QString> scopeKey)
{
    auto reset = resetSettingAside(std::move(scopeKey));
    co_await std::move(reset);
}

QCoro::Task<std::optional<SetAsideRows>> AppDatabase::resetSettingAside(std::optional<QString> scopeKey)
{
    QPointer guard{this};
    // What was on its way for the rows being emptied writes none of them back.
    ScopeTicket::endScope();
    const QDateTime now = Platform::clock().now();
    auto reset = run([this, scopeKey, now](DbConnection& c) {
        auto aside = DbSeeds::resetForLogin(c, scopeKey, now);
        m_kept->loadOnWorker(c);
        return aside;
    });
    std::optional<SetAsideRows> aside = co_await std::move(reset);
    // Local ids held in memory point at rows that are gone now.
    if (guard)
        DbEpoch::advance();
    if (aside && guard) {
        auto& l10n = Localization::instance();
        const QString file = QFileInfo(aside->path).fileName();
        Platform::notifier().notify(l10n.t(u"database.set_aside_title"_s),
            l10n.t(u"database.set_aside_body"_s, {{u"count"_s, aside->total()}, {u"file"_s, file}, {u"list"_s, aside->list()}}));
        emit deviceRowsSetAside(aside->path, aside->total(), aside->list());
    }
    if (guard)
        emit wasReset();
    co_return aside;
}

// The business data kept beside the rows (CompanyStore).

namespace {

// The preference keys of business data, each followed by (or holding) the scope digest
// of the company it belongs to.
const QStringList& keptBusinessPrefixes()
{
    static const QStringList prefixes{u"pos_held_carts_"_s, u"money_writes_"_s, u"pending_request_ids_"_s,
        u"report_copies_"_s, u"returns_known_here_"_s, u"ai_activity_log."_s, u"samity.catalog."_s};
    return prefixes;
}

QString keptRowKey(const QString& key)
{
    return QString::fromLatin1(CompanyStore::rowPrefix) + key;
}

} // namespace

CompanyStore& companyStore()
{
    return databaseProvider().kept();
}

CompanyStore::CompanyStore(AppDatabase& db) : m_db(db) { }

std::optional<QVariant> CompanyStore::value(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return QVariant(*it);
}

bool CompanyStore::setValue(const QString& key, const QVariant& value)
{
    if (failWrites || m_db.state() == AppDatabase::State::Failed)
        return false;
    const QString text = value.typeId() == QMetaType::Bool ? (value.toBool() ? u"true"_s : u"false"_s) : value.toString();
    {
        QMutexLocker lock(&m_mutex);
        m_values.insert(key, text);
        markPending(key, text);
    }
    queue(key, text);
    return true;
}

bool CompanyStore::remove(const QString& key)
{
    if (failWrites || m_db.state() == AppDatabase::State::Failed)
        return false;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_values.contains(key))
            return true;
        m_values.remove(key);
        markPending(key, std::nullopt);
    }
    queue(key, std::nullopt);
    return true;
}

QStringList CompanyStore::keys() const
{
    QMutexLocker lock(&m_mutex);
    return m_values.keys();
}

void CompanyStore::queue(const QString& key, const std::optional<QString>& value)
{
    DbJob job;
    job.run = [this, key, value](DbConnection& c) {
        if (value)
            c.execute(u"INSERT OR REPLACE INTO sync_client_state (key, value) VALUES (?, ?)"_s, {keptRowKey(key), *value});
        else
            c.execute(u"DELETE FROM sync_client_state WHERE key = ?"_s, {keptRowKey(key)});
        QMutexLocker lock(&m_mutex);
        settleOne(key);
    };
    job.fail = [this, key](std::exception_ptr) {
        qWarning().noquote() << u"a value could not be kept in the company's database: "_s + key;
        QMutexLocker lock(&m_mutex);
        settleOne(key);
    };
    m_db.submit(std::move(job));
}

void CompanyStore::markPending(const QString& key, const std::optional<QString>& value)
{
    Pending& p = m_pending[key];
    p.value = value;
    ++p.jobs;
}

void CompanyStore::settleOne(const QString& key)
{
    const auto it = m_pending.find(key);
    if (it != m_pending.end() && --it->jobs <= 0)
        m_pending.erase(it);
}

void CompanyStore::loadOnWorker(DbConnection& c)
{
    QHash<QString, QString> values;
    const QString prefix = QString::fromLatin1(rowPrefix);
    const auto rows = c.query(u"SELECT key, value FROM sync_client_state WHERE substr(key, 1, ?) = ?"_s,
        {int(prefix.size()), prefix});
    for (const auto& row : rows)
        values.insert(row.value(u"key"_s).toString().mid(prefix.size()), row.value(u"value"_s).toString());
    QMutexLocker lock(&m_mutex);
    // Writes queued behind this load are not in the file yet: the copy keeps the
    // latest of each.
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        if (it->value)
            values.insert(it.key(), *it->value);
        else
            values.remove(it.key());
    }
    // The business day follows the company whose file this is.
    BusinessDay::adoptKept(values.value(QString::fromLatin1(BusinessDay::keptKey)));
    m_values = std::move(values);
}

bool CompanyStore::isBusinessKey(const QString& key)
{
    for (const QString& p : keptBusinessPrefixes())
        if (key.startsWith(p))
            return true;
    return false;
}

int CompanyStore::adoptFrom(Preferences& legacy, const QString& digest)
{
    if (digest.isEmpty())
        return 0;
    int moved = 0;
    for (const QString& key : legacy.keys()) {
        if (!isBusinessKey(key) || !key.contains(digest))
            continue;
        const std::optional<QString> text = legacy.getString(key);
        // What this file holds already is newer than a copy left in the preferences.
        if (text && !contains(key) && !setValue(key, *text))
            continue;
        legacy.remove(key);
        ++moved;
    }
    return moved;
}

} // namespace brovan
