// An edit of a stored purchase on the stand-in: what was paid with it moves its own
// payment row, and what it has been paid in all keeps the payments made on it since,
// so the purchase's due and the supplier's ledger say the same.
#include "support/session_stand_in.h"
#include "support/sync_stand_in.h"
#include "support/test_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <httplib.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

TEST(PurchaseEditBooks, APaymentOnAccountStaysPaidWhenThePurchasesOwnPaymentIsEdited)
{
    TestServer server;
    SyncStandIn sync{server};
    SessionStandIn session{server};
    httplib::Client client{"127.0.0.1", server.port()};
    client.set_read_timeout(10, 0);
    const auto send = [&](const char* method, const std::string& path, const QJsonObject& body) {
        const std::string text = QJsonDocument(body).toJson().toStdString();
        const auto r = std::string(method) == "PATCH" ? client.Patch("/api" + path, text, "application/json")
                                                      : client.Post("/api" + path, text, "application/json");
        EXPECT_TRUE(r && r->status / 100 == 2) << method << " " << path << " answered " << (r ? r->status : 0);
        return r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object().value(u"data"_s).toObject() : QJsonObject();
    };
    const auto owed = [&] { // what the supplier's ledger says the shop owes
        const auto r = client.Get("/api/accounting/contacts/sup-e/ledger");
        const QJsonArray rows = QJsonDocument::fromJson(QByteArray::fromStdString(r ? r->body : std::string())).object().value(u"data"_s).toArray();
        return rows.isEmpty() ? 0.0 : -rows.last().toObject().value(u"balance"_s).toDouble();
    };
    sync.seedRecord("/accounting/contacts", "sup-e", QJsonObject{{u"name"_s, u"Meghna"_s}, {u"contactType"_s, u"supplier"_s}});
    const QString day = u"2026-12-21"_s;
    const std::string id = send("POST", "/purchasing/purchases",
        QJsonObject{{u"contactId"_s, u"sup-e"_s}, {u"purchaseDate"_s, day}, {u"paidAmount"_s, 100}, {u"paymentMethod"_s, u"cash"_s},
            {u"items"_s, QJsonArray{QJsonObject{{u"quantity"_s, 1}, {u"unitCost"_s, 500}}}}})
                               .value(u"id"_s).toString().toStdString();
    ASSERT_FALSE(id.empty());
    // 200 paid to the supplier on account: all of it goes to this purchase.
    send("POST", "/accounting/payments",
        QJsonObject{{u"contactId"_s, u"sup-e"_s}, {u"amount"_s, 200}, {u"paymentType"_s, u"payment"_s},
            {u"paymentMethod"_s, u"cash"_s}, {u"paymentDate"_s, day}, {u"autoConfirm"_s, true}});
    ASSERT_NEAR(owed(), 200, 0.005);

    struct Case {
        double paidWithIt;
        double paidInAll;
        const char* status;
    };
    for (const Case& c : {Case{150, 350, "partial"}, Case{0, 200, "partial"}, Case{300, 500, "paid"}}) {
        SCOPED_TRACE(c.paidWithIt);
        const QJsonObject stored = send("PATCH", "/purchasing/purchases/" + id, QJsonObject{{u"paidAmount"_s, c.paidWithIt}});
        EXPECT_NEAR(stored.value(u"paidAmount"_s).toDouble(), c.paidInAll, 0.005);
        EXPECT_EQ(stored.value(u"status"_s).toString().toStdString(), c.status);
        EXPECT_NEAR(owed(), 500 - c.paidInAll, 0.005) << "the books and the purchase owe apart";
        double ownRows = 0;
        for (const auto& r : sync.records("/accounting/payments"))
            if (r.body.value(u"invoiceId"_s).toString().toStdString() == id)
                ownRows += r.body.value(u"amount"_s).toDouble();
        EXPECT_NEAR(ownRows, c.paidWithIt, 0.005);
    }
}

} // namespace
} // namespace brovan::test
