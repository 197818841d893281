#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace brovan::test {

// One answer of the loopback server, scripted by a test.
struct ScriptedResponse {
    int status = 200;
    // With its charset, as most servers send it. The library compresses a bare
    // "application/json" with brotli at its highest quality whenever the client accepts
    // it, about 100 ms for a 250 KB page, which no real server spends and which would
    // swamp every timing taken against this server.
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    int delayMs = 0;        // wait before answering (time-out tests)
    bool drop = false;      // send the head, then close the connection mid-body

    // Streamed answers (server-sent events, newline-delimited JSON): each chunk is
    // written on its own after chunkDelayMs; holdOpen keeps the stream open until
    // the server stops or closeStreams() is called.
    std::vector<std::string> chunks;
    int chunkDelayMs = 0;
    bool holdOpen = false;
    // While a stream is held open: asked every 50 ms for chunks to write next (a live
    // change stream's notices).
    std::function<std::vector<std::string>()> more;

    static ScriptedResponse json(int status, const QJsonValue& body);
    static ScriptedResponse json(const QJsonValue& body) { return json(200, body); }
    static ScriptedResponse text(int status, std::string body, std::string contentType = "text/plain");
    // Events as "data: <json>\n\n" blocks.
    static ScriptedResponse sse(const std::vector<QJsonValue>& events, int chunkDelayMs = 0, bool holdOpen = false);
    // One JSON value per line.
    static ScriptedResponse ndjson(const std::vector<QJsonValue>& lines, int chunkDelayMs = 0);
};

// One request as the server received it.
struct RecordedRequest {
    std::string method;
    std::string path;    // decoded
    std::string rawPath; // as sent, percent-encoding kept (ids are checked on this)
    std::multimap<std::string, std::string> query;
    std::string rawQuery; // the text after '?' as sent ("status" and "status=" differ here)
    std::multimap<std::string, std::string> headers; // names in lower case
    std::string body; // empty for multipart forms: the server parses those into `parts`
    // Parts of a multipart form, by name (the parser keeps no wire order).
    struct Part {
        std::string content;
        std::string filename;
        std::string contentType;
    };
    std::multimap<std::string, Part> parts;

    QString header(const std::string& lowerName) const;
    QString param(const std::string& name) const;
    QJsonDocument json() const { return QJsonDocument::fromJson(QByteArray::fromStdString(body)); }
};

using Handler = std::function<ScriptedResponse(const RecordedRequest&)>;
// Wraps the handling of every request: it may answer by itself (a fault, without the
// request being handled), call `next` to have the route or fallback answer, and change
// or log what comes back.
using Middleware = std::function<ScriptedResponse(const RecordedRequest&, const std::function<ScriptedResponse()>& next)>;

// A real HTTP server on 127.0.0.1 (a free port) that plays the company server's side.
// Routes are matched by method and exact path (the path as sent, with its
// percent-encoding, or else the decoded path); a route given several responses
// answers them in turn and repeats the last one. Unscripted requests get 404.
class TestServer {
public:
    TestServer();
    // Listens on this port of 127.0.0.1 (0: a free one); port() is -1 when it is taken.
    explicit TestServer(int port);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>"
    QUrl url(const QString& pathAndQuery) const;

    void on(const std::string& method, const std::string& path, ScriptedResponse response);
    void on(const std::string& method, const std::string& path, std::vector<ScriptedResponse> responses);
    void on(const std::string& method, const std::string& path, Handler handler);

    // Answers every request that no route matches (a stateful stand-in plugs in here).
    void setFallback(Handler handler);
    // Set before the first request; an empty one removes it.
    void setMiddleware(Middleware middleware);

    // On by default. A long-running server turns it off: the requests, sign-in
    // passwords and bearer tokens included, would pile up in memory for its whole life.
    void setRecording(bool on);
    // Notes every write that arrives without a request id (support/stand_in_unkeyed_writes.h):
    // on while a stand-in of the company server answers here.
    void setWriteGuard(bool on);
    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string& method, const std::string& path) const;
    int count(const std::string& method, const std::string& path) const;
    void clearRequests();

    // Ends every stream that is held open.
    void closeStreams();
    void stop();
    // Takes the server off the network and puts it back on the same port, its data
    // kept: while it is away a connection is refused, as to a server that is down.
    // Both return false when there was nothing to do (or the port was taken meanwhile).
    bool goAway();
    bool comeBack();
    bool away() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace brovan::test
