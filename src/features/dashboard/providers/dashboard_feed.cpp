/*
 * Keeps one computed value in step with the database tables it was read from. A run computes on
 * the database worker, and its outcome comes back as a value or an error plus the tables it read.
 * Writes touching those tables go through the debounced stream into the next run. m_running allows
 * one run at a time, and writes announced meanwhile are collected and judged when it ends.
 */
#include "features/dashboard/providers/dashboard_feed.h"

#include "core/database/app_database.h"
#include "core/utils/debounced_stream.h"

#include <QPointer>

namespace brovan {

namespace {
struct DashboardFeedRun {
    QVariant value;
    QSet<QString> tables;
    QString error;
};
} // namespace

DashboardFeed::DashboardFeed(AppDatabase& db, Compute compute, QObject* parent, int quietMs)
    : QObject(parent)
    , m_db(db)
    , m_compute(std::move(compute))
    , m_quietMs(quietMs)
    , m_quiet(std::make_unique<DebouncedStream>(nullptr, quietMs))
{
    connect(&db, &AppDatabase::tablesChanged, this, &DashboardFeed::onTablesChanged);
    connect(m_quiet.get(), &DebouncedStream::delivered, this, [this](const QVariant&) { runNow(); });
    // The quiet time is for bursts of writes; nothing has been written yet. Writes
    // announced before this run has finished are kept by onTablesChanged and weighed
    // against the tables it read, as for any run.
    runNow();
}

DashboardFeed::~DashboardFeed() = default;

DashboardFeed& DashboardFeed::shared(AppDatabase& db, const QString& name, const Compute& compute)
{
    const QString objectName = QStringLiteral("dashboardFeed:") + name;
    // The first caller's compute stays in use: a later call with the same name gets the existing
    // feed and its own compute is ignored.
    if (auto* f = db.findChild<DashboardFeed*>(objectName, Qt::FindDirectChildrenOnly))
        return *f;
    auto* f = new DashboardFeed(db, compute, &db);
    f->setObjectName(objectName);
    return *f;
}

void DashboardFeed::invalidate()
{
    m_stopped = false;
    m_quiet->cancel();
    m_quiet = std::make_unique<DebouncedStream>(nullptr, m_quietMs);
    connect(m_quiet.get(), &DebouncedStream::delivered, this, [this](const QVariant&) { runNow(); });
    runNow();
}

void DashboardFeed::onTablesChanged(const QSet<QString>& written)
{
    if (m_stopped)
        return;
    if (m_running) {
        // Which of these the run reads is known once it has finished.
        m_writtenDuringRun.unite(written);
        return;
    }
    if (m_tables.intersects(written))
        m_quiet->push(QVariant(true));
}

void DashboardFeed::runNow()
{
    if (m_running) {
        // A request during a run is recorded as if the followed tables had been written, so the
        // finish queues another run. Before any tables are known, "*" stands in for them and
        // forces that run.
        m_writtenDuringRun.unite(m_tables.isEmpty() ? QSet<QString>{QStringLiteral("*")} : m_tables);
        return;
    }
    m_running = true;
    ++m_runs;
    const int generation = ++m_generation;
    QPointer guard(this);
    auto task = m_db.run([compute = m_compute](DbConnection& c) {
        DashboardFeedRun out;
        // Drops what was noted before this run, so the second take holds only the tables compute
        // read.
        c.takeReadTables();
        try {
            out.value = compute(c);
        } catch (const std::exception& e) {
            out.error = QString::fromUtf8(e.what());
        }
        out.tables = c.takeReadTables();
        return out;
    });
    auto finish = [guard, generation](DashboardFeedRun r) {
        if (!guard || generation != guard->m_generation)
            return;
        DashboardFeed& f = *guard;
        f.m_running = false;
        // A run that failed before reading anything leaves the earlier tables in place.
        if (!r.tables.isEmpty())
            f.m_tables = r.tables;
        if (!r.error.isEmpty()) {
            // Nothing is retried by itself: the screen offers a retry.
            f.m_error = r.error;
            f.m_stopped = true;
            emit f.changed();
            return;
        }
        f.m_error.clear();
        f.m_value = std::move(r.value);
        f.m_ready = true;
        // Compared with the tables this run has just read: if it read {a}, a write to b meanwhile
        // queues nothing, one to a does.
        const QSet<QString> during = std::exchange(f.m_writtenDuringRun, {});
        if (during.contains(QStringLiteral("*")) || f.m_tables.intersects(during))
            f.m_quiet->push(QVariant(true));
        emit f.changed();
    };
    // The task and the callback are parameters, not captures: parameters live in the coroutine
    // frame, while captures would go with the temporary lambda.
    [](QCoro::Task<DashboardFeedRun> t, auto done) -> QCoro::Task<> {
        DashboardFeedRun r;
        try {
            r = co_await std::move(t);
        } catch (const std::exception& e) {
            r.error = QString::fromUtf8(e.what());
        }
        done(std::move(r));
    }(std::move(task), finish);
}

} // namespace brovan
