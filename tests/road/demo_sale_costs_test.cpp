// The demo's sales of goods name the catalogue's products, so each takes its cost out of
// the books as its revenue comes in: the product-profit report and the P&L's cost of
// goods sold never show the shop selling goods that cost it nothing.
#include "support/demo_company.h"
#include "support/session_stand_in.h"
#include "support/sync_stand_in.h"
#include "support/test_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <httplib.h>

#include <set>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

TEST(DemoSaleCosts, EveryGoodSoldIsACatalogueProductAtItsCost)
{
    TestServer server;
    SyncStandIn sync{server};
    SessionStandIn session{server};
    DemoCompany::seed(sync, session);
    httplib::Client client{"127.0.0.1", server.port()};
    client.set_read_timeout(10, 0);
    const auto report = [&](const std::string& name) {
        const auto r = client.Get("/api/accounting/reports/" + name);
        EXPECT_TRUE(r && r->status == 200) << name;
        return r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object().value(u"data"_s).toObject() : QJsonObject();
    };
    std::set<QString> catalogue;
    for (const SyncStandIn::Record& p : sync.records("/inventory/products"))
        catalogue.insert(p.body.value(u"nameBn"_s).toString(p.body.value(u"name"_s).toString()));

    // Every sale line of the customer with the long account names a product.
    int lines = 0;
    for (const SyncStandIn::Record& inv : sync.records("/accounting/invoices"))
        if (inv.body.value(u"contactId"_s).toString() == u"cus-hasan"_s)
            for (const QJsonValue& v : inv.body.value(u"items"_s).toArray()) {
                ++lines;
                const QJsonObject l = v.toObject();
                EXPECT_TRUE(sync.record(l.value(u"productId"_s).toString().toStdString()).has_value())
                    << inv.body.value(u"invoiceNumber"_s).toString().toStdString() << " sells goods of no product";
                EXPECT_NEAR(l.value(u"quantity"_s).toDouble() * l.value(u"unitPrice"_s).toDouble(),
                    inv.body.value(u"totalAmount"_s).toDouble(), 0.005)
                    << inv.body.value(u"invoiceNumber"_s).toString().toStdString();
            }
    EXPECT_EQ(lines, 15);

    const QJsonObject profit = report("product-profit");
    double cost = 0;
    for (const QJsonValue& v : profit.value(u"rows"_s).toArray()) {
        const QJsonObject row = v.toObject();
        const std::string label = row.value(u"label"_s).toString().toStdString();
        EXPECT_TRUE(catalogue.count(row.value(u"label"_s).toString())) << label << " is no product of the catalogue";
        EXPECT_GT(row.value(u"cost"_s).toDouble(), 0) << label << " was sold at no cost";
        EXPECT_LT(row.value(u"profit"_s).toDouble(), row.value(u"revenue"_s).toDouble()) << label;
        cost += row.value(u"cost"_s).toDouble();
    }
    EXPECT_NEAR(cost, profit.value(u"totals"_s).toObject().value(u"cost"_s).toDouble(), 0.005);
    // The P&L's cost of goods holds the sales' cost (and what online orders, returns and
    // counts add or take back besides).
    EXPECT_GE(report("profit-loss").value(u"cogs"_s).toDouble(), cost - 0.005);
}

} // namespace
} // namespace brovan::test
