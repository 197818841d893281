#pragma once

#include "core/database/database.g.h"
#include "core/database/db_executor.h"
#include "core/database/db_transaction.h"
#include "core/database/device_rows_aside.h"
#include "core/database/live_query.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace brovan {

class CompanyStore;
class DbWorker;

// Where and how the database file is opened: decided on the owning thread at the
// first statement (it reads the secure storage), then carried out on the worker.
struct DbOpenPlan {
    QString path;
    std::optional<QString> key; // none: open without encryption
    QString tempDirectory;      // SQLite's temporary files go here
};

// The one local database of the process: one SQLCipher connection on a worker thread
// of its own, opened lazily by the first statement. Work is handed in as functions
// (run, transaction, transactionAsync and the shorthands of DbExecutor) that run there
// in submission order. After each commit the tables written are announced
// (tablesChanged) and the live queries that read them run again on the worker whenever
// it has no other work waiting.
class AppDatabase : public QObject, public DbExecutor, public GeneratedDatabase {
    Q_OBJECT
public:
    static constexpr int schemaVersion = 62;
    using Planner = std::function<QCoro::Task<DbOpenPlan>()>;
    enum class State { Unopened, Opening, Open, Failed };

    // Opens the current scope's file in the documents directory under the stored key.
    explicit AppDatabase(QObject* parent = nullptr);
    AppDatabase(Planner planner, QObject* parent = nullptr);
    ~AppDatabase() override;

    void submit(DbJob job) override;
    // Lets go of a live query's spent value (the rows a delivery replaced) on the worker
    // once it has nothing else to do: the rows were made there, and freeing a thousand of
    // them on the interface thread stood between the commit and the screen's update.
    void releaseWhenIdle(std::shared_ptr<void> spent);
    // Whether other work (a job, a live query's run, idle work) waits for the worker:
    // asked by work done in steps on the worker, which goes on while nothing does.
    bool workWaiting() const;
    State state() const;
    // The file in use, once opened.
    QString filePath() const;
    // The business data kept in this database beside the rows, read at once from any
    // thread (CompanyStore).
    CompanyStore& kept();
    // Waits until the database is open (or fails with the opening's error).
    QCoro::Task<void> ensureOpen();

    // The scope key stored in the settings row, or none.
    QCoro::Task<std::optional<QString>> readScopeKey();
    // Binds the open database to the scope: empties it when another scope's key is
    // stored (true), stores the key when none is (false), else does nothing (false).
    QCoro::Task<bool> claimScope(QString key);
    // Empties every table but app_settings, reseeds the system accounts and stores the
    // scope key when one is given; one transaction. This device's own rows are set aside
    // in a file first, and the user is told what and how many (deviceRowsSetAside and a
    // desktop notice).
    QCoro::Task<void> resetForLogin(std::optional<QString> scopeKey = std::nullopt);
    // The same, giving the account of what was set aside (none: nothing was).
    QCoro::Task<std::optional<SetAsideRows>> resetSettingAside(std::optional<QString> scopeKey = std::nullopt);

    // Outbox rows not yet sent: they block emptying the database for another company.
    static constexpr auto unsentOutboxSql = "SELECT COUNT(*) FROM sync_queues WHERE is_synced = 0";
    struct CompanyFileSwitch {
        int unsent = 0; // above 0: refused, nothing changed
        bool switched = false;
        std::optional<SetAsideRows> aside; // rows of the new file set aside by its reset
        QString movedAside; // the new file could not be read with the key and was moved aside
    };
    // A company switch, as one job on the worker: with unsent outbox rows in the open
    // file nothing happens (their count is given); otherwise the connection moves to the
    // file of the plan (the new company's own), which is emptied for the scope key with
    // the settings row at its defaults, and every live query reads it again. The old
    // company's file keeps its rows; a failure leaves it the open one. Rows written after
    // the switch therefore land in the file that the next start opens for that company.
    // The new file is not announced yet: carts, held sales and scope-keyed caches
    // react to the announcement by reading the current scope, which names the new
    // company only once the tokens have switched. The caller announces it then.
    QCoro::Task<CompanyFileSwitch> switchToCompanyFile(DbOpenPlan plan, QString scopeKey);
    // Advances the database epoch, tells of rows the reset set aside and emits
    // wasReset, for a switch that moved (nothing for one that was refused).
    void announceCompanyFile(const CompanyFileSwitch& result);
    // The file that the planner chooses now, when the open one is another: a sign-out
    // leaves the file of the session before it open, and a sign-in to another company or
    // server in the same run would write into it, where no start of the program looks
    // for that company's rows. The connection moves there as one job on the worker; no
    // file is emptied (the claim or reset of the sign-in decides that), every live query
    // reads the new file and the database epoch advances. A failure leaves the old file
    // the open one. True when it moved; false as well while the database is not open
    // yet (its opening asks the planner then).
    QCoro::Task<bool> followPlannedFile();

    // A live list of a table's rows ("WHERE ... ORDER BY ..." tail with bound values),
    // owned by parent.
    template <class T>
    LiveQuery<std::vector<typename T::Row>>* watch(
        const T& table, QString tail = {}, QVariantList args = {}, QObject* parent = nullptr)
    {
        return watchQuery<std::vector<typename T::Row>>(
            [table = T(table), tail = std::move(tail), args = std::move(args)](DbConnection& c) {
                return c.select(table, tail, args);
            },
            parent);
    }
    // A live list whose answers are handed on as one shared, read-only list (a picker,
    // a filter): readers of an answer share it instead of copying it. Each call is its
    // own query.
    template <class T>
    LiveQuery<std::shared_ptr<const std::vector<typename T::Row>>>* watchShared(
        const T& table, QString tail = {}, QObject* parent = nullptr)
    {
        using Rows = std::vector<typename T::Row>;
        return watchQuery<std::shared_ptr<const Rows>>(
            [table = T(table), tail = std::move(tail)](DbConnection& c) {
                return std::make_shared<const Rows>(c.selectReserved(table, tail));
            },
            parent);
    }
    // A live result of any read on the connection; it runs again whenever a table that
    // its statements read is written.
    template <class T>
    LiveQuery<T>* watchQuery(std::function<T(DbConnection&)> fn, QObject* parent = nullptr)
    {
        auto* q = new LiveQuery<T>(this, std::move(fn), parent);
        q->start();
        return q;
    }

    // Registers a live query with the worker and runs it the first time (LiveQueryBase).
    void addLiveQuery(std::shared_ptr<detail::LiveQueryCore> core);

    // The default plan: the current scope's file in the documents directory, the key
    // from the secure storage, the application's temporary directory.
    static QCoro::Task<DbOpenPlan> defaultPlan();

signals:
    void tablesChanged(const QSet<QString>& tables);
    void opened();
    // A file that the stored key could not open was moved aside and a fresh one started.
    void unreadableFileMovedAside(const QString& movedTo);
    // A reset copied rows that existed only here into a file beside the database.
    void deviceRowsSetAside(const QString& path, int count, const QString& list);
    // Every table was emptied (a reset): state kept outside that names local ids is void.
    void wasReset();

private:
    QCoro::Task<void> openAsync();
    void openOnWorker(DbOpenPlan plan);
    // Opens and upgrades the plan's file on the connection; gives where an unreadable
    // file was moved (empty: it was not). Throws when it cannot be opened.
    QString openFileOnWorker(const DbOpenPlan& plan);
    // Worker: the connection leaves its file for the plan's (giving where an unreadable one
    // was moved); should the plan's not open, the file left is opened again and the
    // failure thrown.
    QString moveToFileOnWorker(const DbOpenPlan& plan);
    // Worker: the open file is the one in use from now on, and every live query reads it.
    void takeOpenFileOnWorker();
    // On this object's thread: says that a file the key did not open was moved aside.
    void tellMovedAside(const QString& movedTo);
    void runJob(DbJob& job);
    // What an earlier version kept in the preference file for the open file's company
    // moves into it.
    void adoptKeptPreferences();
    void announce(QSet<QString> tables);
    // Worker side of the live queries.
    void markLiveQueries(const QSet<QString>& written);
    void scheduleLiveRun();

    Planner m_planner;
    std::unique_ptr<DbConnection> m_connection;
    mutable std::mutex m_stateMutex;
    State m_state = State::Unopened;
    std::exception_ptr m_openError;
    std::vector<DbJob> m_waiting;
    QString m_filePath;
    std::unique_ptr<DbWorker> m_worker;
    std::unique_ptr<CompanyStore> m_kept;
    // Worker only: the live queries, and whether a run of a stale one is queued.
    std::vector<std::shared_ptr<detail::LiveQueryCore>> m_live;
    bool m_liveRunQueued = false;
    size_t m_liveNext = 0;
};

} // namespace brovan
