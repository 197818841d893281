// Real HTTP round trips through QNetworkAccessManager and QCoro against the loopback
// server: the road every server-facing test of the program takes.
#include "support/test_server.h"

#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <gtest/gtest.h>

using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// What a test needs of a reply, copied out so that it outlives the reply itself.
struct Answer {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
};

// The request, verb and body are taken by value because a coroutine keeps its parameters in its
// own frame: references to a caller's temporaries could dangle after the first co_await. The
// manager is a plain pointer and must outlive the task.
QCoro::Task<Answer> send(QNetworkAccessManager* nam, QNetworkRequest req, QByteArray verb, QByteArray body)
{
    QNetworkReply* reply = nam->sendCustomRequest(req, verb, body);
    co_await reply;
    Answer a;
    // When no HTTP status arrived, as after a timeout, the attribute is an invalid QVariant and
    // toInt() gives 0.
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.error = reply->error();
    a.body = reply->readAll();
    // deleteLater, because the coroutine may be resumed from inside one of the reply's own
    // signals, where a direct delete would pull the object from under its caller.
    reply->deleteLater();
    co_return a;
}

QNetworkRequest jsonRequest(const QUrl& url, int timeoutMs = 5000)
{
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    req.setRawHeader("Authorization", "Bearer test-token");
    // Qt aborts the transfer when no bytes move for this long; the reply then ends with
    // OperationCanceledError.
    req.setTransferTimeout(timeoutMs);
    return req;
}

} // namespace

TEST(LoopbackHttp, JsonRoundTripIsRecorded)
{
    TestServer server;
    server.on("POST", "/api/auth/login", ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"accessToken"_s, u"a1"_s}}}}));
    QNetworkAccessManager nam;
    const QByteArray body = R"({"email":"owner@shop.bd","password":"x"})";
    // The route was scripted without a query, so this also shows that "?from=desktop" takes no
    // part in the matching and is still kept with the recorded request.
    auto a = QCoro::waitFor(send(&nam, jsonRequest(server.url(u"/api/auth/login?from=desktop"_s)), "POST", body));
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(QJsonDocument::fromJson(a.body).object().value(u"data"_s).toObject().value(u"accessToken"_s).toString(), u"a1"_s);

    auto reqs = server.requestsTo("POST", "/api/auth/login");
    ASSERT_EQ(reqs.size(), 1u);
    // The header was sent as "Authorization"; the lookup here uses the lower-case name.
    EXPECT_EQ(reqs[0].header("authorization"), u"Bearer test-token"_s);
    EXPECT_EQ(reqs[0].param("from"), u"desktop"_s);
    EXPECT_EQ(reqs[0].json().object().value(u"email"_s).toString(), u"owner@shop.bd"_s);
}

TEST(LoopbackHttp, ScriptedSequenceThenRepeatsTheLast)
{
    TestServer server;
    // Two answers for three requests: 401, then 200, then 200 again, since the last one stays in
    // force.
    server.on("GET", "/api/settings",
        std::vector<ScriptedResponse>{ScriptedResponse::json(401, QJsonObject{{u"message"_s, u"expired"_s}}),
            ScriptedResponse::json(QJsonObject{{u"ok"_s, true}})});
    QNetworkAccessManager nam;
    auto first = QCoro::waitFor(send(&nam, jsonRequest(server.url(u"/api/settings"_s)), "GET", {}));
    EXPECT_EQ(first.status, 401);
    // Qt turns a 401 into this error, yet the body can still be read, which the next check relies
    // on.
    EXPECT_EQ(first.error, QNetworkReply::AuthenticationRequiredError);
    EXPECT_EQ(QJsonDocument::fromJson(first.body).object().value(u"message"_s).toString(), u"expired"_s);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(QCoro::waitFor(send(&nam, jsonRequest(server.url(u"/api/settings"_s)), "GET", {})).status, 200);
    // Exactly three also means that the client did not resend the refused request by itself.
    EXPECT_EQ(server.count("GET", "/api/settings"), 3);
}

TEST(LoopbackHttp, UnscriptedRouteIs404AndHandlerSeesTheRequest)
{
    TestServer server;
    // The route is registered in its encoded form; the handler builds its answer from the request
    // it is given.
    server.on("PATCH", "/api/banking/cheques/c%2F1/status", [](const RecordedRequest& r) {
        return ScriptedResponse::json(QJsonObject{{u"echo"_s, QString::fromStdString(r.body)}});
    });
    QNetworkAccessManager nam;
    EXPECT_EQ(QCoro::waitFor(send(&nam, jsonRequest(server.url(u"/api/nothing"_s)), "GET", {})).status, 404);
    // An id with a slash travels as one encoded path segment.
    QUrl url = server.url(QString());
    // TolerantMode keeps "%2F" as an encoded slash. The default DecodedMode would take the percent
    // sign literally and send "%252F".
    url.setPath(u"/api/banking/cheques/c%2F1/status"_s, QUrl::TolerantMode);
    auto a = QCoro::waitFor(send(&nam, jsonRequest(url), "PATCH", R"({"status":"cleared"})"));
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(server.requests().back().rawPath, "/api/banking/cheques/c%2F1/status");
    // The decoded path shows "c/1" as two segments, so only rawPath can tell this id from a longer
    // path.
    EXPECT_EQ(server.requests().back().path, "/api/banking/cheques/c/1/status");
}

TEST(LoopbackHttp, SlowAnswerTimesOut)
{
    TestServer server;
    ScriptedResponse slow = ScriptedResponse::json(QJsonObject{});
    // The answer would come long after the 300 ms wait, even on a busy machine.
    slow.delayMs = 12000;
    server.on("GET", "/api/sync/head", slow);
    QNetworkAccessManager nam;
    QElapsedTimer t;
    t.start();
    auto a = QCoro::waitFor(send(&nam, jsonRequest(server.url(u"/api/sync/head"_s), 300), "GET", {}));
    EXPECT_EQ(a.error, QNetworkReply::OperationCanceledError);
    // The limit lies below the 12,000 ms delay, so passing proves that the client gave up and did
    // not wait for the answer.
    EXPECT_LT(t.elapsed(), 10000);
}

TEST(LoopbackHttp, DroppedConnectionIsAnError)
{
    TestServer server;
    ScriptedResponse cut = ScriptedResponse::json(QJsonObject{{u"rows"_s, QJsonArray{1, 2, 3, 4, 5, 6}}});
    cut.drop = true;
    server.on("GET", "/api/sync/export", cut);
    QNetworkAccessManager nam;
    auto a = QCoro::waitFor(send(&nam, jsonRequest(server.url(u"/api/sync/export"_s)), "GET", {}));
    // Only the presence of an error is checked, not which code a cut connection produces.
    EXPECT_NE(a.error, QNetworkReply::NoError);
}

TEST(LoopbackHttp, ServerSentEventsArriveAsTheyAreWritten)
{
    TestServer server;
    // The final true keeps the stream open after the last event, so the reply cannot finish until
    // closeStreams() is called.
    server.on("GET", "/api/sync/stream",
        ScriptedResponse::sse({QJsonObject{{u"type"_s, u"hello"_s}}, QJsonObject{{u"type"_s, u"changed"_s}}}, 50, true));
    QNetworkAccessManager nam;
    // Built by hand and not with jsonRequest(), whose transfer timeout would abort a stream that
    // stays quiet.
    QNetworkRequest req(server.url(u"/api/sync/stream"_s));
    req.setRawHeader("Accept", "text/event-stream");
    QNetworkReply* reply = nam.get(req);
    QByteArray seen;
    // The coroutine reaches its captures through the lambda object, so the lambda is a named local
    // that lives until waitFor() returns.
    auto readEvents = [&]() -> QCoro::Task<void> {
        while (!seen.contains("changed")) {
            // A read may return part of an event or several at once, so the loop searches all the
            // bytes gathered so far. An empty chunk ends it only when the reply has finished;
            // after a mere 3 second wait it reads again.
            const QByteArray chunk = co_await qCoro(reply).read(4096, std::chrono::seconds(3));
            if (chunk.isEmpty() && reply->isFinished())
                co_return;
            seen += chunk;
        }
    };
    QCoro::waitFor(readEvents());
    EXPECT_TRUE(seen.contains("data: {\"type\":\"hello\"}\n\n"));
    EXPECT_TRUE(seen.contains("\"changed\""));
    EXPECT_FALSE(reply->isFinished()) << "the stream stays open until the server ends it";
    server.closeStreams();
    QCoro::waitFor(qCoro(reply).waitForFinished(std::chrono::seconds(3)));
    EXPECT_TRUE(reply->isFinished());
    reply->deleteLater();
}

TEST(LoopbackHttp, NewlineDelimitedJson)
{
    TestServer server;
    server.on("GET", "/api/sync/export",
        ScriptedResponse::ndjson({QJsonObject{{u"table"_s, u"products"_s}}, QJsonObject{{u"table"_s, u"customers"_s}}}));
    QNetworkAccessManager nam;
    auto a = QCoro::waitFor(send(&nam, jsonRequest(server.url(u"/api/sync/export"_s)), "GET", {}));
    // Trimming drops a closing newline, which would otherwise give split() a third, empty line.
    const auto lines = a.body.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object().value(u"table"_s).toString(), u"customers"_s);
}
