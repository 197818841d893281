#pragma once

#include "core/database/app_database.h"

#include <QCoroTask>
#include <QSemaphore>

#include <memory>

namespace brovan::test {

// Holds the database's worker: a job that waits until the gate opens, so whatever is
// queued behind it waits too. Work queued before the gate still runs and answers, which
// places a step of a coroutine exactly: what it queues when that answer comes lands
// behind the gate. The gate opens at the latest when it goes, so a failed test never
// leaves the worker stopped.
class WorkerGate {
public:
    // Closes at once: the gate is the next job of the worker.
    explicit WorkerGate(AppDatabase* db)
        : m_held(db->run([gate = m_gate](DbConnection&) { gate->acquire(); }))
    {
    }
    // Closes once `ahead` has answered: behind whatever the answers that came before it
    // (those of jobs queued ahead of `ahead`) have queued on the worker meanwhile.
    WorkerGate(AppDatabase* db, QCoro::Task<void> ahead)
        : m_held(holdAfter(db, std::move(ahead), m_gate))
    {
    }
    ~WorkerGate() { open(); }
    WorkerGate(const WorkerGate&) = delete;
    WorkerGate& operator=(const WorkerGate&) = delete;

    void open()
    {
        if (m_opened)
            return;
        m_opened = true;
        m_gate->release();
        QCoro::waitFor(std::move(m_held));
    }

private:
    static QCoro::Task<void> holdAfter(AppDatabase* db, QCoro::Task<void> ahead, std::shared_ptr<QSemaphore> gate)
    {
        co_await std::move(ahead);
        co_await db->run([gate](DbConnection&) { gate->acquire(); });
    }

    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>(0);
    QCoro::Task<void> m_held;
    bool m_opened = false;
};

} // namespace brovan::test
