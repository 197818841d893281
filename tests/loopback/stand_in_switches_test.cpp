// The server program's fault switches and its sign-in side do what their help text
// says: a check run against a misbehaving server must misbehave in the way it names.
#include "support/session_stand_in.h"
#include "support/stand_in_faults.h"
#include "support/sync_stand_in.h"
#include "support/test_server.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace stand_in_switches_test {

using namespace brovan::test;

// The JSON text is compact and returned as a std::string, the form the client's Post takes for a
// body.
std::string switchBody(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

TEST(StandInSwitches, FailAndDropEveryNthWriteCountWritesOnly)
{
    TestServer server;
    SyncStandIn sync(server);
    // The three numbers are the period of the 503s, the period of the cut answers and the delay in
    // milliseconds. A 0 leaves that fault out, so here every second write fails, every third is
    // cut and no answer is held back.
    server.setMiddleware(withPeriodicFaults(PeriodicFaults{2, 3, 0}));
    httplib::Client client("127.0.0.1", server.port());
    // Five seconds at most for an answer, so that a cut write ends as a failed call and does not
    // hold up the suite.
    client.set_read_timeout(5, 0);

    // Reads are never counted nor failed, and neither is pairing the device.
    for (int i = 0; i < 3; ++i) {
        // These calls come before the writes on purpose. If the three pairings were counted, the
        // second would answer 503 here, and the first product below would be write 4 and fail as
        // well.
        client.Get("/api/settings");
        client.Head("/api/settings");
        client.Options("/api/settings");
        const auto paired = client.Post("/api/sync/devices", switchBody(QJsonObject{{u"deviceName"_s, u"d"_s}}), "application/json");
        ASSERT_TRUE(paired);
        EXPECT_EQ(paired->status, 201);
    }
    // Writes 1..6: 2, 4 and 6 answer 503 unhandled; 3 is committed and then cut.
    std::vector<int> statuses;
    for (int i = 1; i <= 6; ++i) {
        const auto r = client.Post("/api/inventory/products", switchBody(QJsonObject{{u"name"_s, u"p%1"_s.arg(i)}}),
            "application/json");
        // A cut connection leaves the result without a response, so there is no status to read; -1
        // stands for that case.
        statuses.push_back(r ? r->status : -1);
    }
    // Write 6 is due for both faults, being a multiple of 2 and of 3, and the 503 wins over the
    // cut.
    EXPECT_EQ(statuses, (std::vector<int>{201, 503, -1, 503, 201, 503}));
    std::vector<std::string> names;
    for (const auto& rec : sync.records("/inventory/products"))
        names.push_back(rec.body.value(u"name"_s).toString().toStdString());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"p1", "p3", "p5"})) << "the cut write was committed, the 503s were not";
}

TEST(StandInSwitches, DelayHoldsEveryAnswerAndSignInIsNeverFailed)
{
    TestServer server;
    SyncStandIn sync(server);
    SessionStandIn session(server);
    session.addUser({u"u1"_s, u"a@b.test"_s, u"pw-123456"_s, u"A"_s, u"shop"_s, u"Shop"_s, u"Owner"_s, u"মালিক"_s,
        {u"inventory.product.view"_s}});
    // With a period of 1 every counted write fails, so a sign-in that was counted would answer 503
    // at once.
    server.setMiddleware(withPeriodicFaults(PeriodicFaults{1, 0, 150}));
    httplib::Client client("127.0.0.1", server.port());

    QElapsedTimer t;
    t.start();
    const auto login = client.Post("/api/auth/login",
        switchBody(QJsonObject{{u"email"_s, u"A@B.test"_s}, {u"password"_s, u"pw-123456"_s}}), "application/json");
    // Read straight after the call, before anything else can add to the time, so the 150 ms must
    // come from this one request.
    EXPECT_GE(t.elapsed(), 150);
    ASSERT_TRUE(login);
    ASSERT_EQ(login->status, 200) << "every write fails, but sign-in is no write";
    // The answer wraps its payload in a "data" object; the token used below comes from there too.
    const QJsonObject data = QJsonDocument::fromJson(QByteArray::fromStdString(login->body)).object().value(u"data"_s).toObject();
    EXPECT_EQ(data.value(u"tenantSlug"_s).toString(), u"shop"_s);

    const httplib::Headers bearer{{"Authorization", "Bearer " + data.value(u"accessToken"_s).toString().toStdString()}};
    const auto me = client.Get("/api/auth/me", bearer);
    ASSERT_TRUE(me);
    EXPECT_EQ(me->status, 200);
    const auto stranger = client.Get("/api/auth/me", httplib::Headers{{"Authorization", "Bearer forged"}});
    ASSERT_TRUE(stranger);
    EXPECT_EQ(stranger->status, 401);
    // The wrong password is the right one with a further character, so a comparison that stopped
    // at the stored length would let it in.
    const auto wrong = client.Post("/api/auth/login",
        switchBody(QJsonObject{{u"email"_s, u"a@b.test"_s}, {u"password"_s, u"pw-1234567"_s}}), "application/json");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 401);
}

// A failed call gives an empty object, as does a body that is not a JSON object. Lookups in it
// then yield empty values, and the caller's expectation fails without touching a missing response.
QJsonObject switchJson(const httplib::Result& r)
{
    return r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object() : QJsonObject();
}

// A handler that throws answers 500 and still counts as finished: the stand-in's
// destructor (which waits for running calls) must not hang at shutdown.
TEST(StandInGuards, AThrowingFallbackNeitherHangsShutdownNorTheBareAttachmentsPath)
{
    {
        TestServer server;
        SyncStandIn sync(server);
        httplib::Client client("127.0.0.1", server.port());
        for (const char* method : {"DELETE", "PUT", "PATCH"}) {
            // The request is built by hand so that one loop can send all three methods. The path
            // names no attachment id, and each method must answer 404 for it.
            httplib::Request req;
            req.method = method;
            req.path = "/api/attachments";
            const auto r = client.send(req);
            ASSERT_TRUE(r) << method;
            EXPECT_EQ(r->status, 404) << method;
        }
    }
    // Shared, because the detached thread below needs the server for as long as it runs, which may
    // be longer than this test.
    auto server = std::make_shared<TestServer>();
    server->setFallback([](const RecordedRequest&) -> ScriptedResponse { throw std::runtime_error("handler failed"); });
    httplib::Client client("127.0.0.1", server->port());
    const auto r = client.Get("/api/anything");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 500);
    // On a thread of its own that keeps the server alive: a hang fails the test
    // instead of stopping the suite.
    auto left = std::make_shared<std::promise<void>>();
    auto done = left->get_future();
    std::thread([server, left] {
        // Replacing the handler waits for running calls. If the call that threw were still counted
        // as running, this line would not return and the promise would stay unset.
        server->setFallback({});
        left->set_value();
    }).detach();
    // A future taken from a promise does not block when it is destroyed, unlike one from
    // std::async, so a timeout really does let the test end.
    EXPECT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "setFallback waits for a call that ended";
}

TEST(StandInGuards, RecordingCanBeTurnedOff)
{
    TestServer server;
    server.setRecording(false);
    httplib::Client client("127.0.0.1", server.port());
    client.Post("/api/auth/login", R"({"password":"pw"})", "application/json");
    EXPECT_TRUE(server.requests().empty());
    server.setRecording(true);
    client.Get("/api/settings");
    // One and not two: the sign-in sent while recording was off is not added afterwards.
    EXPECT_EQ(server.requests().size(), 1u);
}

// Taken away, the server refuses connections (a kept-alive one included) and holds
// its change feed no longer; back on the same port, it still holds what was written.
TEST(StandInSwitches, AwayRefusesConnectionsAndBackKeepsTheData)
{
    TestServer server;
    SyncStandIn sync(server);
    sync.declareList("/inventory/products");
    httplib::Client client("127.0.0.1", server.port());
    // Keep-alive leaves the connection of the first write open, so that going away has a live
    // connection to end.
    client.set_keep_alive(true);
    client.set_connection_timeout(2, 0);
    const auto made = client.Post("/api/inventory/products", switchBody(QJsonObject{{u"name"_s, u"tea"_s}}), "application/json");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->status, 201);

    // The return value tells whether the state changed, so the first call gives true and a repeat
    // gives false; comeBack() below follows the same rule.
    ASSERT_TRUE(server.goAway());
    EXPECT_TRUE(server.away());
    EXPECT_FALSE(server.goAway()) << "away already";
    const auto refused = client.Get("/api/inventory/products");
    ASSERT_FALSE(refused);
    // The error must be a refused connection, not a failed read: the old connection is gone and
    // the client's attempt to open a new one finds nobody listening.
    EXPECT_EQ(refused.error(), httplib::Error::Connection);
    // A client with no earlier connection shows that the port itself is closed. The server still
    // reports its port number while away.
    httplib::Client fresh("127.0.0.1", server.port());
    fresh.set_connection_timeout(2, 0);
    EXPECT_FALSE(fresh.Get("/api/inventory/products"));

    ASSERT_TRUE(server.comeBack());
    EXPECT_FALSE(server.away());
    EXPECT_FALSE(server.comeBack()) << "back already";
    // This is the client from before the absence, still set to the old port, so an answer proves
    // that the server came back on the same one.
    const auto listed = client.Get("/api/inventory/products");
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->status, 200);
    EXPECT_NE(listed->body.find("tea"), std::string::npos) << listed->body;
    ASSERT_EQ(sync.records("/inventory/products").size(), 1u);
    // Away and back again, then stopped as usual.
    ASSERT_TRUE(server.goAway());
    ASSERT_TRUE(server.comeBack());
    server.stop();
    // A stop is final, unlike going away: there is nothing to come back to.
    EXPECT_FALSE(server.comeBack());
}

// A known list answers an empty page while it holds nothing; a path that is no list
// stays unknown.
TEST(StandInLists, EmptyKnownListsAnswerAnEmptyPage)
{
    TestServer server;
    SyncStandIn sync(server);
    // Three kinds of known list are tried below: this one is declared, the leads are known without
    // any set-up here, and the leaves become known by a create and are emptied again by the
    // delete.
    sync.declareList("/inventory/products/prd-1/variants");
    httplib::Client client("127.0.0.1", server.port());
    const auto created = client.Post("/api/hr/leaves", switchBody(QJsonObject{{u"days"_s, 2}}), "application/json");
    ASSERT_TRUE(created);
    const std::string id = switchJson(created).value(u"data"_s).toObject().value(u"id"_s).toString().toStdString();
    ASSERT_TRUE(client.Delete("/api/hr/leaves/" + id));

    for (const char* path : {"/api/inventory/products/prd-1/variants", "/api/crm/leads", "/api/hr/leaves"}) {
        const auto r = client.Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 200) << path;
        // The whole object is compared, so an empty list answers with "data" alone and no other
        // key.
        EXPECT_EQ(switchJson(r), (QJsonObject{{u"data"_s, QJsonArray{}}})) << path;
    }
    // Declaring the variants of prd-1 says nothing about prd-2, whose list was neither declared
    // nor written to.
    const auto unknown = client.Get("/api/inventory/products/prd-2/variants");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
}

TEST(StandInLists, StrictCreatesRefuseAPostToAListNobodyKnows)
{
    TestServer server;
    SyncStandIn sync(server);
    httplib::Client client("127.0.0.1", server.port());
    const auto status = [&](const std::string& path) {
        const auto r = client.Post(path, switchBody(QJsonObject{{u"name"_s, u"x"_s}}), "application/json");
        return r ? r->status : -1;
    };
    // This create must come before the strict mode is set: it makes the path a known list, which
    // the last but one check relies on.
    EXPECT_EQ(status("/api/anything/at-all"), 201) << "the tests' stand-in takes a create anywhere";
    sync.setStrictCreates(true);
    sync.declareList("/hr/leaves");
    // The seeded record is what later lets its own variants accept a create, though that list is
    // not declared.
    sync.seedRecord("/inventory/products", "prd-1");
    // Counted after the seeding, so that only the two refused creates lie between the two counts.
    const int before = sync.recordCount();
    EXPECT_EQ(status("/api/inventory/prodcts"), 404) << "a mistyped route";
    EXPECT_EQ(status("/api/anything/else"), 404);
    EXPECT_EQ(sync.recordCount(), before) << "a refused create makes nothing";
    EXPECT_EQ(status("/api/inventory/products"), 201) << "a mapped collection";
    EXPECT_EQ(status("/api/hr/leaves"), 201) << "a declared list";
    EXPECT_EQ(status("/api/anything/at-all"), 201) << "a list posted to before";
    EXPECT_EQ(status("/api/inventory/products/prd-1/variants"), 201) << "a record's own sub-collection";
}

// The paged lists give 20 a page when the client names no size, in the order of the
// ids' running numbers.
TEST(StandInLists, PagedListsDefaultToTwentyInIdOrder)
{
    TestServer server;
    SyncStandIn sync(server);
    // Seeded from 25 down to 1, so that a list in order of arrival would begin with prd-25 and
    // fail.
    for (int i = 25; i >= 1; --i)
        sync.seedWrite("/inventory/products", "prd-" + std::to_string(i), QJsonObject{{u"name"_s, u"p"_s}});
    httplib::Client client("127.0.0.1", server.port());
    const auto ids = [&](const std::string& path) {
        std::vector<std::string> out;
        for (const QJsonValue& e : switchJson(client.Get(path)).value(u"data"_s).toArray())
            out.push_back(e.toObject().value(u"id"_s).toString().toStdString());
        return out;
    };
    const std::vector<std::string> first = ids("/api/inventory/products");
    // An assertion and not an expectation, because the lines below index into the list.
    ASSERT_EQ(first.size(), 20u);
    EXPECT_EQ(first.front(), "prd-1");
    // Sorted as text, prd-10 would stand here; the number in the id must decide.
    EXPECT_EQ(first[1], "prd-2");
    EXPECT_EQ(first[9], "prd-10");
    EXPECT_EQ(first.back(), "prd-20");
    // 25 records less the 20 of the first page leave five.
    EXPECT_EQ(ids("/api/inventory/products?page=2"), (std::vector<std::string>{"prd-21", "prd-22", "prd-23", "prd-24", "prd-25"}));
    // 25 records at 20 a page make 1.25 pages, rounded up to 2.
    EXPECT_EQ(switchJson(client.Get("/api/inventory/products")).value(u"meta"_s).toObject().value(u"totalPages"_s).toInt(), 2);
}

} // namespace stand_in_switches_test
} // namespace brovan
