#pragma once

#include "core/database/db_connection.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace brovan {

class AppDatabase;
class LiveQueryBase;

namespace detail {
// What a live query shares with the database worker. The worker re-runs the query right
// after a commit that wrote a table it reads (in the same turn, so no round trip through
// the owning thread), and leaves the newest outcome here; the owning thread takes it in
// one delivery however many runs finished before it got round to it.
struct LiveQueryCore {
    std::function<std::shared_ptr<void>(DbConnection&)> run; // set before the first run
    QObject* context = nullptr; // delivers on the owning thread
    LiveQueryBase* owner = nullptr; // touched on the owning thread only, while alive
    std::atomic<bool> alive{true};

    // Worker only.
    QSet<QString> tables; // read by the last run that read any
    bool dirty = false;

    // Handed over from the worker to the owning thread.
    std::mutex mutex;
    bool posted = false;
    std::shared_ptr<void> result; // newest undelivered rows, or none
    QSet<QString> resultTables;
    QString error;
};

// The text of a failure, for a live query's error.
QString describe(std::exception_ptr e);
// On the worker: runs the query and hands its outcome over.
void runLiveQuery(DbConnection& c, const std::shared_ptr<LiveQueryCore>& core);
// From any thread: hands an outcome (rows or an error) over to the owning thread.
void handOver(const std::shared_ptr<LiveQueryCore>& core, std::shared_ptr<void> result, QSet<QString> tables,
    QString error);
} // namespace detail

// The untyped half of a live query: its statements run on the worker again whenever a
// committed write touches a table that they read; the newest rows are delivered on the
// thread that made it.
class LiveQueryBase : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ready READ isReady NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    ~LiveQueryBase() override;

    bool isReady() const { return m_ready; }
    QString error() const { return m_error; }
    // The tables its last run read.
    QSet<QString> tables() const { return m_tables; }
    // Runs it again now (also done by itself after writes).
    void refresh();
    // Registers it with the database and runs it the first time.
    void start();

signals:
    void changed();
    void errorChanged();

protected:
    LiveQueryBase(AppDatabase* db, QObject* parent);
    // Made on the owning thread, run on the worker: the query, independent of this
    // object (which may be gone by the time it runs).
    virtual std::function<std::shared_ptr<void>(DbConnection&)> runner() const = 0;
    // On the owning thread: takes the new result.
    virtual void deliver(std::shared_ptr<void> result) = 0;
    // What a delivery replaced, freed on the database worker after the delivery.
    void releaseLater(std::shared_ptr<void> spent) const;

private:
    friend void detail::handOver(const std::shared_ptr<detail::LiveQueryCore>&, std::shared_ptr<void>, QSet<QString>,
        QString);
    void finished(std::shared_ptr<void> result, QSet<QString> tables, QString error);

    AppDatabase* m_db;
    std::shared_ptr<detail::LiveQueryCore> m_core;
    bool m_ready = false;
    QString m_error;
    QSet<QString> m_tables;
};

// A live query with its latest value (a list of rows, a count, ...).
template <class T>
class LiveQuery final : public LiveQueryBase {
public:
    LiveQuery(AppDatabase* db, std::function<T(DbConnection&)> fn, QObject* parent)
        : LiveQueryBase(db, parent), m_fn(std::make_shared<std::function<T(DbConnection&)>>(std::move(fn)))
    {
    }
    const T& value() const { return m_value; }

    // Called with each new value in place of storing it, before changed() is emitted;
    // the list model uses it to apply its diff (through mutableValue()).
    void setDeliveryHook(std::function<void(T&&)> hook) { m_hook = std::move(hook); }
    T& mutableValue() { return m_value; }

protected:
    std::function<std::shared_ptr<void>(DbConnection&)> runner() const override
    {
        return [fn = m_fn](DbConnection& c) -> std::shared_ptr<void> { return std::make_shared<T>((*fn)(c)); };
    }
    void deliver(std::shared_ptr<void> result) override
    {
        // The new value is taken out of the delivered one; what is left there (the old
        // value, or the rows a list model did not take) is freed elsewhere.
        T& v = *std::static_pointer_cast<T>(result);
        if (m_hook)
            m_hook(std::move(v));
        else
            std::swap(m_value, v);
        releaseLater(std::move(result));
    }

private:
    std::shared_ptr<std::function<T(DbConnection&)>> m_fn;
    std::function<void(T&&)> m_hook;
    T m_value{};
};

} // namespace brovan
