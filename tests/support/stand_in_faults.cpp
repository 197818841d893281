/*
 * Builds middlewares that disturb a server's answers for tests. One kind fails or cuts writes at a
 * counted rhythm; the other parks a route's handled answers on a condition variable until the test
 * lets them go. Both run the wrapped middleware when given one, else the plain handling. A hold's
 * counters sit in a state shared by the test's thread and the threads waiting in the middleware,
 * under one mutex.
 */
#include "support/stand_in_faults.h"

#include <QJsonObject>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

bool standInCountsAsWrite(const RecordedRequest& r)
{
    const bool writeMethod = r.method == "POST" || r.method == "PUT" || r.method == "PATCH" || r.method == "DELETE";
    return writeMethod && r.path.rfind("/api/auth/", 0) != 0 && r.path != "/api/sync/devices";
}

} // namespace

Middleware withPeriodicFaults(PeriodicFaults faults, Middleware inner,
    std::function<void(const char* fault, const RecordedRequest&, int status)> onFault)
{
    // Held by shared pointer so that every copy of the returned middleware counts on the same
    // counter.
    auto writes = std::make_shared<std::atomic<long>>(0);
    return [=](const RecordedRequest& r, const std::function<ScriptedResponse()>& next) {
        const bool write = standInCountsAsWrite(r);
        const long n = write ? ++*writes : 0;
        const auto handled = [&] { return inner ? inner(r, next) : next(); };
        ScriptedResponse out;
        // The 503 is tried first and excludes the drop: with fail 3 and drop 2, write 6 gets 503
        // and is never handled, while writes 2 and 4 are handled and then cut.
        if (n > 0 && faults.failEveryNthWrite > 0 && n % faults.failEveryNthWrite == 0) {
            out = ScriptedResponse::json(503, QJsonObject{{u"message"_s, u"Service unavailable (injected)"_s}});
            if (onFault)
                onFault("503", r, out.status);
        } else {
            out = handled();
            if (n > 0 && faults.dropEveryNthWrite > 0 && n % faults.dropEveryNthWrite == 0) {
                out.drop = true;
                if (onFault)
                    onFault("drop", r, out.status);
            }
        }
        // The longer of the two delays counts, not their sum: 200 ms from the handler and 50 ms
        // here give 200 ms.
        out.delayMs = std::max(out.delayMs, faults.delayMs);
        return out;
    };
}

struct RouteHold::State {
    std::string method;
    std::string path;
    mutable std::mutex mutex;
    std::condition_variable wake;
    int holds = 1; // still to hold
    bool released = false;
    int held = 0;
    int passed = 0;
    std::string lastBody;

    bool matches(const RecordedRequest& r) const
    {
        if (r.method != method)
            return false;
        if (!path.empty() && path.back() == '*')
            return r.path.rfind(path.substr(0, path.size() - 1), 0) == 0;
        return r.path == path;
    }
};

RouteHold::RouteHold(std::string method, std::string path, int holds) : d(std::make_shared<State>())
{
    d->method = std::move(method);
    d->path = std::move(path);
    d->holds = holds;
}

RouteHold::~RouteHold()
{
    release();
}

Middleware RouteHold::middleware(Middleware inner) const
{
    // The middleware keeps the state itself, not the RouteHold, so it can still run after the hold
    // has gone.
    std::shared_ptr<State> state = d;
    return [state, inner](const RecordedRequest& r, const std::function<ScriptedResponse()>& next) {
        // Handled before the lock is taken, so the write is already committed while its answer
        // waits.
        ScriptedResponse out = inner ? inner(r, next) : next();
        if (!state->matches(r))
            return out;
        std::unique_lock lock(state->mutex);
        if (!state->released && state->holds > 0) {
            --state->holds;
            ++state->held;
            state->lastBody = out.body;
            state->wake.notify_all();
            state->wake.wait(lock, [&] { return state->released; });
            --state->held;
        }
        ++state->passed;
        return out;
    };
}

bool RouteHold::waitHeld(int count, int timeoutMs) const
{
    QElapsedTimer t;
    t.start();
    while (held() < count) {
        if (t.elapsed() > timeoutMs)
            return false;
        // Keeps the calling thread's events running; a client living on that thread could not send
        // the awaited request otherwise.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

int RouteHold::held() const
{
    std::lock_guard lock(d->mutex);
    return d->held;
}

int RouteHold::passed() const
{
    std::lock_guard lock(d->mutex);
    return d->passed;
}

std::string RouteHold::lastHeldBody() const
{
    std::lock_guard lock(d->mutex);
    return d->lastBody;
}

void RouteHold::release()
{
    std::lock_guard lock(d->mutex);
    d->released = true;
    // Later answers of the route pass as well, until arm sets a new count.
    d->holds = 0;
    d->wake.notify_all();
}

void RouteHold::arm(int holds)
{
    std::lock_guard lock(d->mutex);
    d->released = false;
    d->holds = holds;
}

} // namespace brovan::test
