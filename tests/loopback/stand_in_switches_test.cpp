// The server program's fault switches and its sign-in side do what their help text
// says: a check run against a misbehaving server must misbehave in the way it names.
#include "support/session_stand_in.h"
#include "support/stand_in_faults.h"
#include "support/sync_stand_in.h"
#include "support/test_server.h"

#include <QElapsedTimer>
#include <algorithm>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <httplib.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace stand_in_switches_test {

using namespace brovan::test;

std::string switchBody(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

TEST(StandInSwitches, FailAndDropEveryNthWriteCountWritesOnly)
{
    TestServer server;
    SyncStandIn sync(server);
    server.setMiddleware(withPeriodicFaults(PeriodicFaults{2, 3, 0}));
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(5, 0);

    // Reads are never counted nor failed.
    for (int i = 0; i < 3; ++i)
        client.Get("/api/settings");
    // Writes 1..6: 2, 4 and 6 answer 503 unhandled; 3 is committed and then cut.
    std::vector<int> statuses;
    for (int i = 1; i <= 6; ++i) {
        const auto r = client.Post("/api/inventory/products", switchBody(QJsonObject{{u"name"_s, u"p%1"_s.arg(i)}}),
            "application/json");
        statuses.push_back(r ? r->status : -1);
    }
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
    server.setMiddleware(withPeriodicFaults(PeriodicFaults{1, 0, 150}));
    httplib::Client client("127.0.0.1", server.port());

    QElapsedTimer t;
    t.start();
    const auto login = client.Post("/api/auth/login",
        switchBody(QJsonObject{{u"email"_s, u"A@B.test"_s}, {u"password"_s, u"pw-123456"_s}}), "application/json");
    EXPECT_GE(t.elapsed(), 150);
    ASSERT_TRUE(login);
    ASSERT_EQ(login->status, 200) << "every write fails, but sign-in is no write";
    const QJsonObject data = QJsonDocument::fromJson(QByteArray::fromStdString(login->body)).object().value(u"data"_s).toObject();
    EXPECT_EQ(data.value(u"tenantSlug"_s).toString(), u"shop"_s);

    const httplib::Headers bearer{{"Authorization", "Bearer " + data.value(u"accessToken"_s).toString().toStdString()}};
    const auto me = client.Get("/api/auth/me", bearer);
    ASSERT_TRUE(me);
    EXPECT_EQ(me->status, 200);
    const auto stranger = client.Get("/api/auth/me", httplib::Headers{{"Authorization", "Bearer forged"}});
    ASSERT_TRUE(stranger);
    EXPECT_EQ(stranger->status, 401);
    const auto wrong = client.Post("/api/auth/login",
        switchBody(QJsonObject{{u"email"_s, u"a@b.test"_s}, {u"password"_s, u"pw-1234567"_s}}), "application/json");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 401);
}

} // namespace stand_in_switches_test
} // namespace brovan
