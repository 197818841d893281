#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace brovan {

class AppDatabase;
class DbConnection;
class DebouncedStream;

// A computation over the local database that follows the tables it reads, quietly: it
// runs on the database worker, notes which tables its statements read, and after a
// write to one of them runs again once the writes have been quiet for 400 ms, so a
// burst (a document with its lines, a sync batch of many pages) costs one run and a
// write to any other table none. The first run starts at once, so an opening screen
// does not wait out a quiet time that no write began; a write announced while a run is
// in flight leads to one more run after it (through the quiet). A failure stops it
// until `invalidate` (the screen's retry); the last value stays.
class DashboardFeed : public QObject {
    Q_OBJECT
public:
    using Compute = std::function<QVariant(DbConnection&)>;
    DashboardFeed(AppDatabase& db, Compute compute, QObject* parent = nullptr, int quietMs = 400);
    ~DashboardFeed() override;

    bool ready() const { return m_ready; }
    QVariant value() const { return m_value; }
    QString error() const { return m_error; }
    // The tables the last run read.
    QSet<QString> tables() const { return m_tables; }
    // How many runs have started (tests and the benchmark count them).
    int runs() const { return m_runs; }
    // Runs again at once, also after a failure; the last value stays until the new one.
    void invalidate();

    // The process's figures feed of that database: made on first use with the database
    // as its parent, so it outlives the dashboards and goes with the database.
    static DashboardFeed& shared(AppDatabase& db, const QString& name, const Compute& compute);

signals:
    void changed();

private:
    void onTablesChanged(const QSet<QString>& written);
    void runNow();

    AppDatabase& m_db;
    Compute m_compute;
    int m_quietMs;
    std::unique_ptr<DebouncedStream> m_quiet;
    QSet<QString> m_tables;
    QSet<QString> m_writtenDuringRun;
    QVariant m_value;
    QString m_error;
    bool m_ready = false;
    bool m_running = false;
    bool m_stopped = false;
    int m_runs = 0;
    int m_generation = 0;
};

} // namespace brovan
