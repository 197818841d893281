// Rules the server enforces on what it is sent, over HTTP against the stand-in: a leave
// beyond the balance while the balance is enforced, and serials or IMEIs that are held
// already or repeated within one batch.
#include "support/sync_stand_in.h"
#include "support/sync_stand_in_electronics.h"
#include "support/test_server.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <httplib.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace stand_in_rules_test {

using namespace brovan::test;

std::string bodyOf(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

class StandInRules : public ::testing::Test {
protected:
    TestServer server;
    SyncStandIn sync{server};
    httplib::Client client{"127.0.0.1", server.port()};
    int post(const std::string& path, const QJsonObject& body)
    {
        const auto r = client.Post(path, bodyOf(body), "application/json");
        return r ? r->status : -1;
    }
};

TEST_F(StandInRules, LeaveBeyondTheBalanceIsRefusedWhileEnforced)
{
    const int year = QDate::currentDate().year();
    sync.seedHrConfig(year); // enforced; casual 10, sick 14, annual 18 a year
    sync.putRow("hr_leave_balance", "emp-1|" + std::to_string(year),
        QJsonObject{{u"items"_s, QJsonArray{QJsonObject{{u"leaveType"_s, u"annual"_s}, {u"entitled"_s, 18}, {u"remaining"_s, 0}}}}});
    const auto leave = [&](const char* employee, const char* type, int startDay, int endDay) {
        return QJsonObject{{u"employeeId"_s, QString::fromLatin1(employee)}, {u"leaveType"_s, QString::fromLatin1(type)},
            {u"startDate"_s, QDate(year, 3, startDay).toString(Qt::ISODate)},
            {u"endDate"_s, QDate(year, 3, endDay).toString(Qt::ISODate)}, {u"status"_s, u"approved"_s}};
    };
    struct Case {
        const char* what;
        QJsonObject leave;
        int status;
    };
    const Case cases[] = {
        {"5 days of annual leave with none left", leave("emp-1", "annual", 2, 6), 422},
        {"8 casual days of 10 (no balance row: the entitlement)", leave("emp-2", "casual", 2, 9), 201},
        {"3 more casual days: 2 are left", leave("emp-2", "casual", 16, 18), 422},
        {"the 2 that are left", leave("emp-2", "casual", 16, 17), 201},
        {"another employee's own 10", leave("emp-3", "casual", 2, 11), 201},
        {"unpaid leave has no balance", leave("emp-1", "unpaid", 10, 30), 201},
    };
    for (const Case& c : cases)
        EXPECT_EQ(post("/api/hr/leaves", c.leave), c.status) << c.what;
    EXPECT_EQ(sync.records("/hr/leaves").size(), 4u) << "a refused leave is not recorded";

    // A server that does not enforce the balance takes it.
    TestServer lenientServer;
    SyncStandIn lenient(lenientServer);
    lenient.putRow("hr_leave_balance", "emp-1|" + std::to_string(year),
        QJsonObject{{u"items"_s, QJsonArray{QJsonObject{{u"leaveType"_s, u"annual"_s}, {u"entitled"_s, 18}, {u"remaining"_s, 0}}}}});
    httplib::Client other("127.0.0.1", lenientServer.port());
    const auto taken = other.Post("/api/hr/leaves", bodyOf(leave("emp-1", "annual", 2, 6)), "application/json");
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->status, 201);
}

TEST_F(StandInRules, SerialsAndImeisHeldOrRepeatedAreRefused)
{
    seedElectronicsDemo(&sync, QDate::currentDate());
    const auto products = client.Get("/api/electronics/products");
    ASSERT_TRUE(products);
    const QString productId = QJsonDocument::fromJson(QByteArray::fromStdString(products->body))
                                  .object().value(u"data"_s).toArray().first().toObject().value(u"id"_s).toString();
    ASSERT_FALSE(productId.isEmpty());
    const auto batch = [&](std::initializer_list<std::pair<const char*, const char*>> serials) {
        QJsonArray list;
        for (const auto& [sn, imei] : serials) {
            QJsonObject s{{u"serialNumber"_s, QString::fromLatin1(sn)}};
            if (imei)
                s.insert(u"imei"_s, QString::fromLatin1(imei));
            list.append(s);
        }
        return QJsonObject{{u"productId"_s, productId}, {u"serials"_s, list}, {u"costPrice"_s, 18000}};
    };
    struct Case {
        const char* what;
        QJsonObject body;
        int status;
    };
    const Case cases[] = {
        {"two new ones", batch({{"SN-A1", "356938035643809"}, {"SN-A2", "356938035643817"}}), 201},
        {"a serial repeated within the batch", batch({{"SN-B1", nullptr}, {"sn-b1", nullptr}}), 422},
        {"an IMEI repeated within the batch, with separators", batch({{"SN-C1", "490154203237518"}, {"SN-C2", "49-015420-323751-8"}}), 422},
        {"a serial held already", batch({{"SN-D1", nullptr}, {"SN-A1", nullptr}}), 409},
        {"an IMEI held already, written with spaces", batch({{"SN-E1", "35 693803 564380 9"}}), 409},
        {"after the refusals the same new ones go in", batch({{"SN-B1", nullptr}, {"SN-C1", "490154203237518"}}), 201},
    };
    for (const Case& c : cases)
        EXPECT_EQ(post("/api/electronics/serials", c.body), c.status) << c.what;
    const auto held = client.Get("/api/electronics/serials?q=sn-");
    ASSERT_TRUE(held);
    const QJsonArray rows = QJsonDocument::fromJson(QByteArray::fromStdString(held->body)).object().value(u"data"_s).toArray();
    QStringList numbers;
    for (const QJsonValue& v : rows) // this test's own numbers, not the demo stock's
        if (const QString n = v.toObject().value(u"serialNumber"_s).toString(); n.size() == 5)
            numbers << n;
    numbers.sort();
    EXPECT_EQ(numbers, (QStringList{u"SN-A1"_s, u"SN-A2"_s, u"SN-B1"_s, u"SN-C1"_s})) << "a refused batch adds nothing";
}

} // namespace stand_in_rules_test
} // namespace brovan
