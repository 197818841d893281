#include "core/l10n/localization.h"
#include "core/sync/pull/realtime_sync_service.h"
#include "core/sync/pull/sse_connection.h"
#include "core/sync/pull/sse_parser.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_test_env.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

struct ParseCase {
    const char* name;
    std::vector<const char*> chunks;
    std::vector<SseEvent> expect;
};

class SseParserTest : public ::testing::TestWithParam<ParseCase> { };

TEST_P(SseParserTest, ParsesTheStream)
{
    SseParser parser;
    std::vector<SseEvent> got;
    for (const char* chunk : GetParam().chunks)
        for (SseEvent& e : parser.addChunk(QByteArray(chunk)))
            got.push_back(std::move(e));
    ASSERT_EQ(got.size(), GetParam().expect.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], GetParam().expect[i]) << got[i].toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Streams, SseParserTest,
    ::testing::Values(
        ParseCase{"SplitInsideAWord", {"data: {\"type\":\"cha", "nged\"}\n", "\n"}, {{u""_s, u"{\"type\":\"changed\"}"_s}}},
        ParseCase{"NoBlankAfterColon", {"data:x\n\n"}, {{u""_s, u"x"_s}}},
        ParseCase{"TwoBlanksKeepOne", {"data:  x\n\n"}, {{u""_s, u" x"_s}}},
        ParseCase{"TwoDataLinesAndAnIgnoredId", {"id: 7\ndata: a\ndata: b\n\n"}, {{u""_s, u"a\nb"_s}}},
        ParseCase{"NamedEventAndComment", {": keep-alive\nevent: connected\ndata: {}\n\n"}, {{u"connected"_s, u"{}"_s}}},
        ParseCase{"LoneCarriageReturns", {"data: a\r\rdata: b\r\r"}, {{u""_s, u"a"_s}, {u""_s, u"b"_s}}},
        ParseCase{"CrLfSplitAcrossChunksIsOneLineEnd", {"data: a\r", "\ndata: b\r\n\r\n"}, {{u""_s, u"a\nb"_s}}},
        ParseCase{"EmptyLineAloneDispatchesNothing", {"\n\n"}, {}},
        ParseCase{"NameOnlyEvent", {"event: ping\n\n"}, {{u"ping"_s, u""_s}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The same bytes give the same events however the stream cuts them: a broken multi-byte
// sequence that ends a chunk costs the byte after it nothing ("b" is kept), and a
// character split between chunks is read whole.
TEST(SseBytesTest, ChunkingNeverChangesWhatIsRead)
{
    const QByteArray stream = "data: a\xE2\x82" "b\n\n"    // a three-byte sign cut short, then "b"
                              "data: \xC3\xA9\xE0\xA6\x9F\xF0\x9F\x98\n\n" // é, ট, a cut four-byte one
                              "event: x\xFF\r\ndata: \xF0\x9F\x98\x80\r\n\r\n"; // a stray byte; an emoji
    const auto parse = [](const std::vector<QByteArray>& chunks) {
        SseParser parser;
        std::vector<SseEvent> got;
        for (const QByteArray& c : chunks)
            for (SseEvent& e : parser.addChunk(c))
                got.push_back(std::move(e));
        return got;
    };
    const std::vector<SseEvent> whole = parse({stream});
    ASSERT_EQ(whole.size(), 3u);
    EXPECT_TRUE(whole[0].data.startsWith(u'a'));
    EXPECT_TRUE(whole[0].data.endsWith(u'b')) << whole[0].toString().toStdString();
    EXPECT_TRUE(whole[1].data.startsWith(u"\u00E9\u099F"_s)) << whole[1].toString().toStdString();
    EXPECT_EQ(whole[2].data, u"\U0001F600"_s);
    for (qsizetype cut = 1; cut < stream.size(); ++cut)
        EXPECT_EQ(parse({stream.left(cut), stream.mid(cut)}), whole) << "cut at " << cut;
    std::vector<QByteArray> bytes;
    for (const char b : stream)
        bytes.emplace_back(1, b);
    EXPECT_EQ(parse(bytes), whole);
}

TEST(RealtimeRulesTest, ChangedSignalAndReconnectSchedule)
{
    EXPECT_TRUE(RealtimeSyncService::isChangedSignal(u""_s, u" {\"type\":\"changed\",\"table\":\"products\"} "_s));
    EXPECT_FALSE(RealtimeSyncService::isChangedSignal(u" connected "_s, u"{\"type\":\"changed\"}"_s));
    EXPECT_FALSE(RealtimeSyncService::isChangedSignal(u""_s, u"changed"_s));
    EXPECT_FALSE(RealtimeSyncService::isChangedSignal(u""_s, u"  "_s));
    EXPECT_FALSE(RealtimeSyncService::isChangedSignal(u""_s, u"[1]"_s));
    const int expected[] = {1, 2, 4, 8, 16, 32, 60, 60, 60};
    for (int n = 0; n < 9; ++n)
        EXPECT_EQ(RealtimeSyncService::reconnectBackoffMs(n), expected[n] * 1000) << n;
    EXPECT_EQ(RealtimeSyncService::reconnectBackoffMs(-3), 1000);
}

class RealtimeTest : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        platform->lifecycle->setState(Lifecycle::State::Resumed);
        controller = std::make_unique<SyncController>([this]() -> SyncService& { return *service; });
        realtime = std::make_unique<RealtimeSyncService>(*controller, ApiClient::instance());
    }
    void TearDown() override
    {
        realtime.reset();
        controller.reset();
        server.closeStreams();
        SyncTest::TearDown();
    }
    int streamRequests() { return server.count("GET", "/api/sync/stream"); }

    std::unique_ptr<SyncController> controller;
    std::unique_ptr<RealtimeSyncService> realtime;
};

TEST_F(RealtimeTest, ACharacterSplitBetweenChunksArrivesWhole)
{
    const std::string text = "data: {\"type\":\"changed\",\"name\":\"চাল\"}\n\n";
    const size_t cut = text.find("\xa6") + 1; // inside the second byte sequence of the Bengali word
    ScriptedResponse stream;
    stream.contentType = "text/event-stream";
    stream.chunks = {text.substr(0, cut), text.substr(cut)};
    stream.chunkDelayMs = 80;
    server.on("GET", "/api/sync/stream", stream);
    SseConnection connection;
    QSignalSpy events(&connection, &SseConnection::eventReceived);
    connection.open(ApiClient::instance(), u"/sync/stream"_s);
    ASSERT_TRUE(spinUntil([&] { return events.count() == 1; }));
    const SseEvent e = events.at(0).at(0).value<SseEvent>();
    EXPECT_EQ(QJsonDocument::fromJson(e.data.toUtf8()).object().value(u"name"_s).toString(), u"চাল"_s);
    const auto req = server.requestsTo("GET", "/api/sync/stream").at(0);
    EXPECT_EQ(req.header("accept"), u"text/event-stream"_s);
    EXPECT_EQ(req.header("cache-control"), u"no-cache"_s);
    EXPECT_EQ(req.header("authorization"), u"Bearer acc-1"_s);
}

TEST_F(RealtimeTest, ReconnectsWithAGrowingDelayThatAnEventResets)
{
    server.on("GET", "/api/sync/stream", ScriptedResponse::json(503, QJsonObject{}));
    realtime->start();
    const int expected[] = {1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000};
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(spinUntil([&] { return realtime->reconnectTimer().isActive(); })) << i;
        EXPECT_EQ(realtime->reconnectTimer().intervalMs(), expected[i]) << i;
        EXPECT_EQ(streamRequests(), i + 1);
        realtime->reconnectTimer().fireNow();
    }
    // A stream that delivers one event, then ends: the next delay is 1 s again.
    ScriptedResponse stream = ScriptedResponse::sse({QJsonObject{{u"type"_s, u"hello"_s}}});
    server.on("GET", "/api/sync/stream", stream);
    ASSERT_TRUE(spinUntil([&] { return realtime->reconnectTimer().isActive(); }));
    realtime->reconnectTimer().fireNow();
    ASSERT_TRUE(spinUntil([&] { return realtime->reconnectTimer().isActive(); }));
    EXPECT_EQ(realtime->reconnectTimer().intervalMs(), 1000);
}

TEST_F(RealtimeTest, ABurstOfChangesGivesOnePullThreeSecondsAfterItsFirstEvent)
{
    const QJsonObject changed{{u"type"_s, u"changed"_s}};
    server.on("GET", "/api/sync/stream", ScriptedResponse::sse({changed, changed, changed}, 30, true));
    realtime->start();
    ASSERT_TRUE(spinUntil([&] { return realtime->pullTimer().isActive(); }));
    EXPECT_EQ(realtime->pullTimer().intervalMs(), RealtimeSyncService::pullDelayMs);
    spinFor(200); // the later events of the burst do not restart it
    QSignalSpy finished(controller.get(), &SyncController::runFinished);
    realtime->pullTimer().fireNow();
    ASSERT_TRUE(spinUntil([&] { return finished.count() == 1; }));
    EXPECT_FALSE(realtime->pullTimer().isActive());
    // In the interface language, its figure in its digits (once Bengali whatever the language).
    EXPECT_EQ(controller->messageText(), Localization::instance().language() == u"bn"_s ? u"⚡ রিয়েল-টাইম আপডেট (↓ ০)"_s : u"⚡ Live update (↓ 0)"_s);
    EXPECT_TRUE(Platform::preferences().getInt(SyncController::lastPullKey));
    EXPECT_EQ(streamRequests(), 1);
}

TEST_F(RealtimeTest, AConnectedEventAloneStartsNoPull)
{
    ScriptedResponse stream;
    stream.contentType = "text/event-stream";
    stream.chunks = {"event: connected\ndata: {\"type\":\"changed\"}\n\n"};
    stream.holdOpen = true;
    server.on("GET", "/api/sync/stream", stream);
    realtime->start();
    ASSERT_TRUE(spinUntil([&] { return streamRequests() == 1; }));
    spinFor(200);
    EXPECT_FALSE(realtime->pullTimer().isActive());
}

TEST_F(RealtimeTest, PausingClosesTheStreamAndResumingReopensItAtOnce)
{
    server.on("GET", "/api/sync/stream", ScriptedResponse::sse({}, 0, true));
    realtime->start();
    ASSERT_TRUE(spinUntil([&] { return streamRequests() == 1; }));
    EXPECT_TRUE(realtime->isConnected());
    platform->lifecycle->setState(Lifecycle::State::Hidden);
    EXPECT_FALSE(realtime->isConnected());
    EXPECT_FALSE(realtime->isForeground());
    spinFor(100);
    EXPECT_FALSE(realtime->reconnectTimer().isActive());
    platform->lifecycle->setState(Lifecycle::State::Resumed);
    EXPECT_TRUE(spinUntil([&] { return streamRequests() == 2; }));
    EXPECT_EQ(realtime->attempt(), 0);
    realtime->stop();
    EXPECT_FALSE(realtime->isStarted());
    EXPECT_FALSE(realtime->isConnected());
}

TEST_F(RealtimeTest, NothingConnectsWithoutASignedInUser)
{
    TokenStore::resetForTests();
    realtime->start();
    spinFor(100);
    EXPECT_EQ(streamRequests(), 0);
    EXPECT_FALSE(realtime->reconnectTimer().isActive());
}


// A session that ended without a sign-out (its refresh was refused) lets the stream lapse:
// nothing reconnects while nobody is signed in. The next sign-in starts the real-time
// service as every sign-in does, and the stream opens again for that session; one still
// open for the session that ended is replaced, since its notices are of that session.
TEST_F(RealtimeTest, TheNextSignInReopensAStreamTheEndedSessionLetLapse)
{
    for (const bool heldOpen : {false, true}) {
        SCOPED_TRACE(heldOpen ? "held open" : "lapsed");
        server.on("GET", "/api/sync/stream",
            heldOpen ? ScriptedResponse::sse({}, 0, true) : ScriptedResponse::json(503, QJsonObject{}));
        // Counted before the start: on a busy machine the stream's request can reach the
        // server before the next line runs.
        const int before = streamRequests();
        realtime->start();
        ASSERT_TRUE(spinUntil([&] { return streamRequests() == before + 1; }));
        if (!heldOpen)
            ASSERT_TRUE(spinUntil([&] { return realtime->reconnectTimer().isActive(); }));
        wait(TokenStore::clear());
        if (!heldOpen) {
            realtime->reconnectTimer().fireNow();
            EXPECT_FALSE(realtime->reconnectTimer().isActive());
        }
        server.on("GET", "/api/sync/stream", ScriptedResponse::sse({}, 0, true));
        wait(TokenStore::save(u"acc-2"_s, u"a@b.co"_s, u"Rahim"_s, u"ref-2"_s, u"shop"_s));
        realtime->start();
        ASSERT_TRUE(spinUntil([&] { return streamRequests() == before + 2; }));
        EXPECT_EQ(server.requestsTo("GET", "/api/sync/stream").back().header("authorization"), u"Bearer acc-2"_s);
        EXPECT_TRUE(spinUntil([&] { return realtime->isConnected(); }));
        realtime->stop();
        server.closeStreams();
    }
}


// The stream of a session that ended without a sign-out is closed by the server once the
// next user has signed in, before that sign-in has bound the database to its company and
// started the service again. Nothing reconnects for the new session until then: its
// notices would pull that company's rows into the file still open and push this one's
// rows to it.
TEST_F(RealtimeTest, AStreamEndedAfterTheNextSignInWaitsForThatSignInToStartIt)
{
    server.on("GET", "/api/sync/stream", ScriptedResponse::sse({}, 0, true));
    realtime->start();
    ASSERT_TRUE(spinUntil([&] { return streamRequests() == 1; }));
    queue(u"CREATE"_s, u"Product"_s, 1, {{u"name"_s, u"Of the first company"_s}});
    wait(TokenStore::clear());
    wait(TokenStore::save(u"acc-2"_s, u"b@c.co"_s, u"Karim"_s, u"ref-2"_s, u"other-shop"_s));

    server.on("GET", "/api/sync/stream", ScriptedResponse::sse({QJsonObject{{u"type"_s, u"changed"_s}}}, 0, true));
    server.closeStreams();
    spinFor(200);
    if (realtime->reconnectTimer().isActive())
        realtime->reconnectTimer().fireNow();
    spinFor(200);
    if (realtime->pullTimer().isActive())
        realtime->pullTimer().fireNow();
    spinFor(300);
    EXPECT_EQ(streamRequests(), 1);
    EXPECT_EQ(server.count("POST", "/api/inventory/products"), 0);

    realtime->start();
    EXPECT_TRUE(spinUntil([&] { return streamRequests() == 2; }));
    EXPECT_EQ(server.requestsTo("GET", "/api/sync/stream").back().header("authorization"), u"Bearer acc-2"_s);
}

} // namespace
} // namespace brovan::test
