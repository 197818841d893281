#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace brovan {

// The database's own thread: runs posted functions one after another, in the order
// they were posted; functions posted "when idle" run only while nothing else waits.
class DbWorker {
public:
    DbWorker();
    ~DbWorker(); // stop()
    // Runs what was posted (not the idle functions: nobody waits for them any more), then
    // stops the thread. The worker stays reachable meanwhile, so a job that posts more
    // work while it stops finds it.
    void stop();
    DbWorker(const DbWorker&) = delete;
    DbWorker& operator=(const DbWorker&) = delete;

    void post(std::function<void()> fn);
    void postWhenIdle(std::function<void()> fn);
    // How many functions posted "when idle" still wait.
    std::size_t idleWaiting();
    // Whether anything posted (at once or when idle) waits for its turn.
    bool anyWaiting();
    bool isWorkerThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_queue;
    std::deque<std::function<void()>> m_idle;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace brovan
