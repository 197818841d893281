/*
 * Runs posted functions one at a time on a single named thread, which sleeps on a condition
 * variable while both queues are empty. The mutex guards the queues and the stop flag, and is
 * released before a function runs, so that function may post more work.
 */
#include "core/database/db_worker.h"

#include <pthread.h>

namespace brovan {

DbWorker::DbWorker() : m_thread([this] { loop(); }) { }

DbWorker::~DbWorker()
{
    stop();
}

void DbWorker::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_ready.notify_one();
    // A thread cannot join itself, so a stop() called from a posted function only sets the flag.
    if (m_thread.joinable() && !isWorkerThread())
        m_thread.join();
}

void DbWorker::post(std::function<void()> fn)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(fn));
    }
    m_ready.notify_one();
}

void DbWorker::postWhenIdle(std::function<void()> fn)
{
    {
        std::lock_guard lock(m_mutex);
        m_idle.push_back(std::move(fn));
    }
    m_ready.notify_one();
}

std::size_t DbWorker::idleWaiting()
{
    std::lock_guard lock(m_mutex);
    return m_idle.size();
}

bool DbWorker::anyWaiting()
{
    std::lock_guard lock(m_mutex);
    return !m_queue.empty() || !m_idle.empty();
}

void DbWorker::loop()
{
    pthread_setname_np(pthread_self(), "brovan-db");
    for (;;) {
        std::function<void()> fn;
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [this] { return m_stop || !m_queue.empty() || !m_idle.empty(); });
            auto& from = !m_queue.empty() ? m_queue : m_idle;
            // With 2 posted and 3 idle functions at stop, the 2 run and the 3 are dropped.
            if (from.empty() || (m_stop && m_queue.empty()))
                return;
            fn = std::move(from.front());
            from.pop_front();
        }
        fn();
    }
}

} // namespace brovan
