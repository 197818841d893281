#include "core/database/db_worker.h"

#include <pthread.h>

namespace brovan {

DbWorker::DbWorker() : m_thread([this] { loop(); }) { }

DbWorker::~DbWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_ready.notify_one();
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

bool DbWorker::isIdle()
{
    std::lock_guard lock(m_mutex);
    return m_queue.empty();
}

void DbWorker::loop()
{
    pthread_setname_np(pthread_self(), "brovan-db");
    for (;;) {
        std::function<void()> fn;
        {
            std::unique_lock lock(m_mutex);
            m_ready.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            fn = std::move(m_queue.front());
            m_queue.pop_front();
        }
        fn();
    }
}

} // namespace brovan
