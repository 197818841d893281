/*
 * Answers HTTP requests on the loopback address from scripts kept in memory. A request is copied
 * into a record, passed through the optional middleware, matched to a route or the fallback, and
 * the resulting script is then played out as a plain, delayed, cut or streamed answer. Library
 * threads run this path while the test's thread changes the scripts, so one mutex guards the
 * shared state and handlers run outside it. Stopping or going away must first wake what sleeps in
 * a stream, since the listening thread is joined afterwards.
 */
#include "support/test_server.h"
#include "support/stand_in_unkeyed_writes.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace brovan::test {

ScriptedResponse ScriptedResponse::json(int status, const QJsonValue& body)
{
    ScriptedResponse r;
    r.status = status;
    // Anything but an array is taken as an object, so a bare string, number or null is sent as {}.
    QJsonDocument doc = body.isArray() ? QJsonDocument(body.toArray()) : QJsonDocument(body.toObject());
    r.body = doc.toJson(QJsonDocument::Compact).toStdString();
    return r;
}

ScriptedResponse ScriptedResponse::text(int status, std::string body, std::string contentType)
{
    ScriptedResponse r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
}

static std::string compact(const QJsonValue& v)
{
    if (v.isObject())
        return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact).toStdString();
    if (v.isArray())
        return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact).toStdString();
    // A string goes out as it stands, without quotes or escapes, so a test can stream text that is
    // not JSON or is already serialized.
    if (v.isString())
        return v.toString().toStdString();
    // A bare number, boolean or null: written inside an array, then unwrapped.
    std::string wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).toStdString();
    // Drops the array's brackets: 42 is written as [42], four characters, and the two from index 1
    // are kept.
    return wrapped.substr(1, wrapped.size() - 2);
}

ScriptedResponse ScriptedResponse::sse(const std::vector<QJsonValue>& events, int chunkDelayMs, bool holdOpen)
{
    ScriptedResponse r;
    r.contentType = "text/event-stream";
    for (const auto& e : events)
        r.chunks.push_back("data: " + compact(e) + "\n\n");
    r.chunkDelayMs = chunkDelayMs;
    r.holdOpen = holdOpen;
    return r;
}

ScriptedResponse ScriptedResponse::ndjson(const std::vector<QJsonValue>& lines, int chunkDelayMs)
{
    ScriptedResponse r;
    r.contentType = "application/x-ndjson";
    for (const auto& l : lines)
        r.chunks.push_back(compact(l) + "\n");
    r.chunkDelayMs = chunkDelayMs;
    return r;
}

QString RecordedRequest::header(const std::string& lowerName) const
{
    // The lookup is exact and the recorded names are in lower case, so a name with capitals finds
    // nothing. A missing header gives a null QString.
    auto it = headers.find(lowerName);
    return it == headers.end() ? QString() : QString::fromStdString(it->second);
}

QString RecordedRequest::param(const std::string& name) const
{
    auto it = query.find(name);
    return it == query.end() ? QString() : QString::fromStdString(it->second);
}

struct TestServer::Impl {
    httplib::Server server;
    std::thread thread;
    // Tells a listening thread that has already left from one that has not begun yet; is_running()
    // is false for both.
    std::atomic<bool> listenEnded{false};
    int port = 0;

    // Guards the flags, scripts, counters and records below. The port needs no lock, as only the
    // constructor writes it.
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    bool away = false;
    // A stream remembers this number from its start and ends once it differs, so closing streams
    // does not touch those opened later.
    int streamGeneration = 0;

    struct Route {
        std::vector<ScriptedResponse> responses;
        size_t next = 0;
        Handler handler;
    };
    std::map<std::pair<std::string, std::string>, Route> routes;
    Handler fallback;
    Middleware middleware;
    int fallbackCalls = 0; // fallback handlers running now, outside the lock
    std::condition_variable fallbackIdle;
    std::vector<RecordedRequest> recorded;
    bool recording = true;
    bool writeGuard = false;

    // Sleeps, but wakes early when the server stops (or, for streams, when they are closed).
    bool pause(int ms, int generation = -1)
    {
        std::unique_lock lock(mutex);
        // wait_for returns the predicate's value, so the negation makes true mean that the whole
        // time passed and false that the wait was cut short. With the default generation of -1
        // only a stop cuts it short.
        return !wake.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            return stopping || (generation >= 0 && generation != streamGeneration);
        });
    }

    void startListening()
    {
        // Cleared before the thread starts, because a server that comes back still has the flag
        // set from its previous run.
        listenEnded = false;
        thread = std::thread([this] {
            server.listen_after_bind();
            listenEnded = true;
        });
        // The socket is bound already: connections queue until the accept loop runs.
        for (int i = 0; i < 200 && !server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // The server's stop() does nothing before its accept loop has begun, and that loop
    // would then run for ever and the join with it: on a busy machine the listening
    // thread may not have run yet when a short test ends. So the stop waits for the loop
    // to begin (or for the thread to have left without one) first.
    void stopListening()
    {
        // There is no thread to join when the port could not be bound or when goAway has already
        // joined it.
        if (!thread.joinable())
            return;
        while (!server.is_running() && !listenEnded)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        server.stop();
        thread.join();
    }

    // The answer of the route, else of the fallback, else a 404.
    ScriptedResponse dispatch(const httplib::Request& req, const RecordedRequest& rec)
    {
        // Stays as it is, status 200 with an empty body, for a route that was given an empty list
        // of responses.
        ScriptedResponse out;
        bool found = false;
        Handler handler;
        Handler fallbackHandler;
        {
            // The lock covers only recording, lookup and copying. Handlers are called after it is
            // released, so they may use the server's own methods that take the same mutex, and a
            // slow one does not hold up other requests.
            std::lock_guard lock(mutex);
            if (recording)
                recorded.push_back(rec);
            auto it = routes.find({req.method, rec.rawPath});
            if (it == routes.end())
                it = routes.find({req.method, req.path});
            if (it != routes.end()) {
                found = true;
                auto& route = it->second;
                if (route.handler) {
                    handler = route.handler;
                } else if (!route.responses.empty()) {
                    // With two responses, next goes 0, 1, 2 and then stays at 2: the first call
                    // takes index 0, the second index 1, and later ones min(2, 1) = 1, the last
                    // response again.
                    out = route.responses[std::min(route.next, route.responses.size() - 1)];
                    if (route.next < route.responses.size())
                        ++route.next;
                }
            } else if (fallback) {
                // Counted, so that setFallback can wait until no call of the old handler
                // runs: the handler usually belongs to an object that is about to go away.
                fallbackHandler = fallback;
                ++fallbackCalls;
            }
        }
        if (!found && fallbackHandler) {
            found = true;
            // Left on every way out, a throwing handler included: setFallback waits for it.
            struct FallbackLeft {
                Impl& impl;
                Handler& held;
                ~FallbackLeft()
                {
                    // The copied handler is released before the count drops, so once setFallback
                    // returns, whatever this copy captured is gone too.
                    held = {};
                    {
                        std::lock_guard lock(impl.mutex);
                        --impl.fallbackCalls;
                    }
                    impl.fallbackIdle.notify_all();
                }
            } left{*this, fallbackHandler};
            out = fallbackHandler(rec);
        } else if (handler) {
            out = handler(rec);
        }
        if (!found) {
            out = ScriptedResponse::text(404, R"({"message":"no route scripted"})", "application/json");
        }
        return out;
    }

    void handle(const httplib::Request& req, httplib::Response& res)
    {
        RecordedRequest rec;
        rec.method = req.method;
        rec.path = req.path;
        // For a target of /a%20b?x=1 the raw path is /a%20b and the raw query x=1. Without a
        // question mark find gives npos, and substr keeps the whole target.
        rec.rawPath = req.target.substr(0, req.target.find('?'));
        if (const auto mark = req.target.find('?'); mark != std::string::npos)
            rec.rawQuery = req.target.substr(mark + 1);
        rec.body = req.body;
        for (const auto& [name, f] : req.files)
            rec.parts.emplace(name, RecordedRequest::Part{f.content, f.filename, f.content_type});
        for (const auto& [k, v] : req.params)
            rec.query.emplace(k, v);
        for (const auto& [k, v] : req.headers) {
            std::string lower = k;
            // The cast to unsigned char matters: tolower is undefined for the negative values a
            // plain char may hold.
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            rec.headers.emplace(lower, v);
        }

        Middleware wrap;
        bool guard = false;
        {
            // Copied under the lock and used after it, so a request already past this point keeps
            // the middleware it started with.
            std::lock_guard lock(mutex);
            wrap = middleware;
            guard = writeGuard;
        }
        if (guard)
            noteUnkeyedWrite(rec);
        // Recording and the step to a route's next response happen inside this call. Middleware
        // that answers without it leaves the request unrecorded and the script where it was;
        // calling it twice does both twice.
        const auto next = [&] { return dispatch(req, rec); };
        ScriptedResponse out = wrap ? wrap(rec, next) : next();

        // The wait comes after dispatch, so the request is already recorded while the client still
        // waits. A stop during the wait leaves the response unfilled.
        if (out.delayMs > 0 && !pause(out.delayMs))
            return;
        res.status = out.status;
        for (const auto& [k, v] : out.headers)
            res.set_header(k, v);

        if (out.drop) {
            // Promise more than is sent, then give up: the client sees a cut connection.
            // A third of the body at most, so that no closing brace can make it parse.
            const std::string partial = out.body.substr(0, out.body.size() / 3);
            // A 300-byte body is announced as 364 bytes and 100 are sent; returning false then
            // makes the library give up the connection. A body under three bytes sends nothing
            // after the head.
            res.set_content_provider(out.body.size() + 64, out.contentType,
                [partial](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset == 0 && !partial.empty())
                        sink.write(partial.data(), partial.size());
                    return false;
                });
            return;
        }
        if (!out.chunks.empty() || out.holdOpen) {
            int generation;
            {
                std::lock_guard lock(mutex);
                // Taken before the provider runs, so a closeStreams call between the head and the
                // first chunk still counts for this stream.
                generation = streamGeneration;
            }
            // The script is captured by value because handle has returned, and its locals are
            // gone, by the time the library calls the provider.
            res.set_chunked_content_provider(out.contentType,
                [this, out, generation](size_t, httplib::DataSink& sink) {
                    for (const auto& c : out.chunks) {
                        // Leaves the loop instead of returning false: the next pause also ends at
                        // once, done() is reached and the client sees a proper end of stream.
                        // Chunks without a delay skip this check and are written in full.
                        if (out.chunkDelayMs > 0 && !pause(out.chunkDelayMs, generation))
                            break;
                        if (!sink.write(c.data(), c.size()))
                            return false;
                    }
                    if (out.holdOpen) {
                        // The writable check ends the stream when the client has gone, even if
                        // there is nothing to write.
                        while (pause(50, generation) && sink.is_writable()) {
                            if (!out.more)
                                continue;
                            for (const std::string& c : out.more())
                                if (!sink.write(c.data(), c.size()))
                                    return false;
                        }
                    }
                    sink.done();
                    return true;
                });
            return;
        }
        res.set_content(out.body, out.contentType);
    }
};

TestServer::TestServer() : TestServer(0) { }

TestServer::TestServer(int port) : d(std::make_unique<Impl>())
{
    // One handler takes all paths of the methods below, since routes are looked up in dispatch and
    // can therefore change while the server runs.
    auto h = [this](const httplib::Request& req, httplib::Response& res) { d->handle(req, res); };
    d->server.Get(".*", h);
    d->server.Post(".*", h);
    d->server.Put(".*", h);
    d->server.Patch(".*", h);
    d->server.Delete(".*", h);
    d->server.Options(".*", h);
    d->server.set_keep_alive_max_count(100);
    // Headers and body leave in separate writes; with Nagle on, the body waits for the
    // client's delayed ACK (about 40 ms) on every kept-alive request.
    d->server.set_tcp_nodelay(true);
    if (port == 0) {
        d->port = d->server.bind_to_any_port("127.0.0.1");
    } else {
        d->port = d->server.bind_to_port("127.0.0.1", port) ? port : -1;
    }
    // With no port no thread is started; stop() and goAway() both cope with that state.
    if (d->port < 0)
        return;
    d->startListening();
}

TestServer::~TestServer()
{
    stop();
}

void TestServer::stop()
{
    {
        std::lock_guard lock(d->mutex);
        if (d->stopping)
            return;
        // Never set back, so a stopped server cannot come back. A later call, such as the
        // destructor's after an explicit stop, returns above.
        d->stopping = true;
    }
    // Has to come before the join: requests sleeping in pause would otherwise hold it up until
    // their delay ran out, and a held stream would not end.
    d->wake.notify_all();
    d->stopListening();
}

bool TestServer::goAway()
{
    {
        std::lock_guard lock(d->mutex);
        if (d->stopping || d->away || d->port < 0)
            return false;
        d->away = true;
    }
    // Held streams (the change feed) end first: the accept loop waits for its workers.
    closeStreams();
    // An answer still waiting out its delayMs is not cut short by closeStreams, so this call can
    // last as long as that delay.
    d->stopListening();
    return true;
}

bool TestServer::comeBack()
{
    {
        std::lock_guard lock(d->mutex);
        if (d->stopping || !d->away)
            return false;
    }
    // On failure away stays true, so the caller may try again later.
    if (!d->server.bind_to_port("127.0.0.1", d->port))
        return false;
    {
        std::lock_guard lock(d->mutex);
        d->away = false;
    }
    d->startListening();
    return true;
}

bool TestServer::away() const
{
    std::lock_guard lock(d->mutex);
    return d->away;
}

int TestServer::port() const { return d->port; }

void TestServer::setMiddleware(Middleware middleware)
{
    std::lock_guard lock(d->mutex);
    d->middleware = std::move(middleware);
}

void TestServer::setRecording(bool on)
{
    std::lock_guard lock(d->mutex);
    d->recording = on;
}

void TestServer::setWriteGuard(bool on)
{
    std::lock_guard lock(d->mutex);
    d->writeGuard = on;
}

// Must not be called from inside a fallback handler: that call is itself counted, so the wait
// would never end. The wait gives up the mutex, which lets running handlers finish, and calls that
// reach the new handler meanwhile are counted as well.
void TestServer::setFallback(Handler handler)
{
    std::unique_lock lock(d->mutex);
    d->fallback = std::move(handler);
    // A request may still be inside the previous handler: wait until it has left.
    d->fallbackIdle.wait(lock, [this] { return d->fallbackCalls == 0; });
}

QString TestServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(d->port);
}

QUrl TestServer::url(const QString& pathAndQuery) const
{
    return QUrl(baseUrl() + pathAndQuery);
}

void TestServer::on(const std::string& method, const std::string& path, ScriptedResponse response)
{
    on(method, path, std::vector<ScriptedResponse>{std::move(response)});
}

void TestServer::on(const std::string& method, const std::string& path, std::vector<ScriptedResponse> responses)
{
    std::lock_guard lock(d->mutex);
    // Replaces the whole route, its position included, so scripting the same path again starts
    // from the first response.
    d->routes[{method, path}] = Impl::Route{std::move(responses), 0, {}};
}

void TestServer::on(const std::string& method, const std::string& path, Handler handler)
{
    std::lock_guard lock(d->mutex);
    d->routes[{method, path}] = Impl::Route{{}, 0, std::move(handler)};
}

std::vector<RecordedRequest> TestServer::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->recorded;
}

// Compares the decoded path, unlike routes, which also match the path as sent: a request for
// /a%20b is found here as "/a b".
std::vector<RecordedRequest> TestServer::requestsTo(const std::string& method, const std::string& path) const
{
    std::vector<RecordedRequest> out;
    for (auto& r : requests())
        if (r.method == method && r.path == path)
            out.push_back(r);
    return out;
}

int TestServer::count(const std::string& method, const std::string& path) const
{
    return int(requestsTo(method, path).size());
}

void TestServer::clearRequests()
{
    std::lock_guard lock(d->mutex);
    d->recorded.clear();
}

void TestServer::closeStreams()
{
    {
        std::lock_guard lock(d->mutex);
        // A stream opened at generation 0 ends when this becomes 1, while one opened afterwards
        // starts with 1 and stays open.
        ++d->streamGeneration;
    }
    d->wake.notify_all();
}

} // namespace brovan::test
