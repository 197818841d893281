#include "support/stall_watch.h"

#include <QtGlobal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace brovan::test {

namespace {

// A test that stops moving (a wait for an answer that never comes) shows only as its
// program's time-out, with no name, and the program's other tests are lost with it. Past
// its limit the watch names the test that is running, prints every thread's stack where
// gdb is at hand, and aborts. The limit (BROVAN_TEST_STALL_SECONDS, 600 by default) is
// far above what one test takes on a busy two-core machine and below the time-out.
class StallWatch {
public:
    static void start(::testing::TestEventListeners& listeners)
    {
        bool given = false;
        const int seconds = qEnvironmentVariableIntValue("BROVAN_TEST_STALL_SECONDS", &given);
        if (given && seconds <= 0)
            return;
        // Never destroyed: the watch thread may still be waiting when the program exits.
        // GoogleTest owns (and deletes) only the listener that tells it of each test.
        auto* watch = new StallWatch(std::chrono::seconds(given ? seconds : 600));
        listeners.Append(new Listener(*watch));
        std::thread([watch] { watch->run(); }).detach();
    }

private:
    class Listener : public ::testing::EmptyTestEventListener {
    public:
        explicit Listener(StallWatch& watch) : m_watch(watch) { }
        void OnTestStart(const ::testing::TestInfo& info) override
        {
            std::lock_guard lock(m_watch.m_mutex);
            m_watch.m_running = std::string(info.test_suite_name()) + "." + info.name();
            m_watch.m_since = std::chrono::steady_clock::now();
        }
        void OnTestEnd(const ::testing::TestInfo&) override
        {
            std::lock_guard lock(m_watch.m_mutex);
            m_watch.m_running.clear();
        }

    private:
        StallWatch& m_watch;
    };

    explicit StallWatch(std::chrono::seconds limit) : m_limit(limit) { }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::seconds(1));
            lock.lock();
            if (m_running.empty() || std::chrono::steady_clock::now() - m_since < m_limit)
                continue;
            std::fprintf(stderr, "\n%s has run for more than %lld s without ending; the program stops here.\n",
                m_running.c_str(), static_cast<long long>(m_limit.count()));
            std::fflush(stderr);
            const std::string dump = "command -v gdb >/dev/null 2>&1 && timeout 120 gdb -p "
                + std::to_string(::getpid()) + " -batch -nx -ex 'thread apply all bt' 1>&2";
            [[maybe_unused]] const int rc = std::system(dump.c_str());
            std::abort();
        }
    }

    const std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::string m_running;
    std::chrono::steady_clock::time_point m_since;
};

} // namespace

void watchForStalls(::testing::TestEventListeners& listeners)
{
    StallWatch::start(listeners);
}

} // namespace brovan::test
