#include "core/sync/pull/change_log_client.h"
#include "core/sync/sync_test_env.h"
#include "support/stand_in_faults.h"

#include <QRegularExpression>
#include <cstddef>
#include <cstring>
#include <new>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

class ChangeLogClientTest : public SyncTest {
protected:
    ChangeLogClient client{ApiClient::instance()};
};

TEST_F(ChangeLogClientTest, TheFirstRequestPairsTheDeviceAndLaterOnesReuseTheToken)
{
    EXPECT_EQ(wait(client.head()), 0);
    EXPECT_EQ(wait(client.head()), 0);
    ASSERT_EQ(standIn.deviceNames().size(), 1u);
    EXPECT_TRUE(QRegularExpression(u"^mobile-\\d{13}$"_s).match(QString::fromStdString(standIn.deviceNames()[0])).hasMatch());
    EXPECT_EQ(TokenStore::deviceToken().value_or(QString()), u"dev-1"_s);
    EXPECT_EQ(platform->secrets->peek(TokenStore::deviceKey).value_or(QString()), u"dev-1"_s);
    const auto pairing = server.requestsTo("POST", "/api/sync/devices");
    ASSERT_EQ(pairing.size(), 1u);
    EXPECT_TRUE(pairing[0].header("x-device-token").isEmpty());
    for (const auto& r : server.requestsTo("GET", "/api/sync/head"))
        EXPECT_EQ(r.header("x-device-token"), u"dev-1"_s);
}

TEST_F(ChangeLogClientTest, ARejectedTokenIsRepairedOnceByPairingAgain)
{
    // The access token is refreshed by the API client first; the device token is the
    // change-log client's own repair.
    server.on("POST", "/api/auth/refresh",
        ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"accessToken"_s, u"acc-2"_s}, {u"refreshToken"_s, u"ref-2"_s}}}}));
    wait(client.head());
    standIn.revokeDevices();
    standIn.putRow("products", "p1", {});
    EXPECT_EQ(wait(client.head()), 1);
    EXPECT_EQ(standIn.deviceNames().size(), 2u);
    EXPECT_EQ(TokenStore::deviceToken().value_or(QString()), u"dev-2"_s);
    EXPECT_TRUE(TokenStore::isLoggedIn());
}

TEST_F(ChangeLogClientTest, A401AfterRepairingFailsWithOnlyOneNewPairing)
{
    server.on("POST", "/api/auth/refresh",
        ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"accessToken"_s, u"acc-2"_s}}}}));
    server.on("GET", "/api/sync/head", ScriptedResponse::json(401, QJsonObject{{u"message"_s, u"no"_s}}));
    try {
        wait(client.head());
        ADD_FAILURE() << "a second 401 must fail";
    } catch (const ApiError& e) {
        EXPECT_EQ(e.status(), 401);
    }
    EXPECT_EQ(standIn.deviceNames().size(), 2u); // the first pairing, then one repair
}

// A 401 for the device token of a session that has ended (a company switch while the
// request was on its way) leaves the next session's token alone and pairs nothing for it.
TEST_F(ChangeLogClientTest, A401ForAnEndedSessionLeavesTheNextSessionsTokenAlone)
{
    wait(client.head());
    standIn.revokeDevices();
    RouteHold hold("GET", "/api/sync/head");
    server.setMiddleware(hold.middleware());
    auto asked = client.head();
    ASSERT_TRUE(hold.waitHeld());
    ScopeTicket::endSession();
    wait(TokenStore::saveDeviceToken(u"dev-next"_s));
    hold.release();
    EXPECT_THROW(wait(std::move(asked)), ScopeEnded);
    server.setMiddleware({});
    EXPECT_EQ(TokenStore::deviceToken().value_or(QString()), u"dev-next"_s);
    EXPECT_EQ(standIn.deviceNames().size(), 1u);
}

// A request still on its way when its client is gone (a page fetched ahead, left running
// when writing the page before it failed and the pull ended): its 401 pairs again through
// the API client, not through the freed client's memory.
TEST_F(ChangeLogClientTest, A401AfterTheClientIsGoneIsRepairedThroughTheApiClient)
{
    server.on("POST", "/api/auth/refresh",
        ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"accessToken"_s, u"acc-2"_s}, {u"refreshToken"_s, u"ref-2"_s}}}}));
    alignas(ChangeLogClient) std::byte storage[sizeof(ChangeLogClient)];
    auto* gone = new (storage) ChangeLogClient(ApiClient::instance());
    wait(gone->head());
    standIn.revokeDevices();
    RouteHold hold("GET", "/api/sync/head");
    server.setMiddleware(hold.middleware());
    auto asked = gone->head();
    ASSERT_TRUE(hold.waitHeld());
    gone->~ChangeLogClient();
    // What the freed client's memory may hold by the time the answer comes.
    std::memset(storage, 0, sizeof storage);
    hold.release();
    EXPECT_EQ(wait(std::move(asked)), 0);
    server.setMiddleware({});
    EXPECT_EQ(standIn.deviceNames().size(), 2u);
    EXPECT_EQ(TokenStore::deviceToken().value_or(QString()), u"dev-2"_s);
}

TEST_F(ChangeLogClientTest, OtherFailuresAreNotRepairedAndTheHeadFallsBackToNone)
{
    wait(client.head());
    server.on("GET", "/api/sync/head", ScriptedResponse::json(500, QJsonObject{{u"message"_s, u"down"_s}}));
    EXPECT_THROW(wait(client.head()), ApiError);
    EXPECT_EQ(standIn.deviceNames().size(), 1u);
    EXPECT_FALSE(wait(client.headIfKnown()).has_value());
}

struct HeadCase {
    const char* name;
    const char* body;
    qint64 seq;
};
class HeadTest : public ChangeLogClientTest, public ::testing::WithParamInterface<HeadCase> { };

TEST_P(HeadTest, ReadsTheIntegerPartOfSeq)
{
    server.on("GET", "/api/sync/head", ScriptedResponse::text(200, GetParam().body, "application/json"));
    EXPECT_EQ(wait(client.head()), GetParam().seq);
}

INSTANTIATE_TEST_SUITE_P(Heads, HeadTest,
    ::testing::Values(HeadCase{"Enveloped", R"({"data":{"seq":42.9}})", 42}, HeadCase{"Plain", R"({"seq":7})", 7},
        HeadCase{"Missing", R"({})", 0}, HeadCase{"NullData", R"({"data":null,"seq":3})", 3},
        HeadCase{"NotAnObject", R"([1])", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A head past the integers or below 0 is refused: taken, 1e300 was INT64_MIN and the
// seed's cursor went before the log's beginning.
TEST_F(ChangeLogClientTest, AHeadThatIsNoCursorIsRefused)
{
    for (const char* body : {R"({"seq":1e300})", R"({"seq":-1e300})", R"({"seq":1e19})", R"({"seq":-5})", R"({"seq":"7"})",
             R"({"seq":[7]})"}) {
        server.on("GET", "/api/sync/head", ScriptedResponse::text(200, body, "application/json"));
        EXPECT_THROW(wait(client.head()), std::runtime_error) << body;
    }
}

TEST(ExportParseTest, TakesRowLinesOnlyWhateverTheLineEnds)
{
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        const std::string e = eol;
        const QByteArray text = QByteArray::fromStdString("\n" + e + "  " + e + "not json" + e + R"({"type":"meta","seq":3})"
            + e + R"({"type":"row","table":"products","row":{"id":"7"}})" + e + R"({"type":"row","table":"x","row":[1]})"
            + e + "[1,2]" + e + R"({"type":"row","row":{"id":8}})");
        const auto rows = ChangeLogClient::parseExportNdjson(text);
        ASSERT_EQ(rows.size(), 2u) << "line end " << int(eol[0]);
        EXPECT_EQ(rows[0].table.toString(), u"products"_s);
        EXPECT_EQ(rows[0].row.value(u"id"_s).toString(), u"7"_s);
        EXPECT_TRUE(rows[1].table.isUndefined()); // copied unchanged, even when absent
    }
}

TEST_F(ChangeLogClientTest, TheExportArrivesAsRowsFromTheServersTables)
{
    standIn.putRow("products", "p1", {{u"name"_s, u"Rice"_s}});
    standIn.putRow("contacts", "c1", {{u"name"_s, u"Karim"_s}});
    const auto rows = wait(client.exportRows());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(server.requestsTo("GET", "/api/sync/export")[0].header("x-device-token"), u"dev-1"_s);
}

} // namespace
} // namespace brovan::test
