#pragma once

#include "core/database/db_connection.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

namespace brovan {

class AppDatabase;

// The untyped half of a live query: it re-runs on the worker when a table that it read
// is written, coalescing bursts (one run in flight, at most one more queued), and
// delivers on its own thread.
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
    void start() { refresh(); }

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

private:
    void onTablesChanged(const QSet<QString>& tables);
    void finished(std::shared_ptr<void> result, QSet<QString> tables, QString error);
    QObject* m_context;

    AppDatabase* m_db;
    bool m_running = false;
    bool m_dirty = false;
    bool m_ready = false;
    QString m_error;
    QSet<QString> m_tables;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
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
        T v = std::move(*std::static_pointer_cast<T>(result));
        if (m_hook)
            m_hook(std::move(v));
        else
            m_value = std::move(v);
    }

private:
    std::shared_ptr<std::function<T(DbConnection&)>> m_fn;
    std::function<void(T&&)> m_hook;
    T m_value{};
};

} // namespace brovan
