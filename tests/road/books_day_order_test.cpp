// A day's entries in the stand-in's books go in the order their documents were made:
// money paid out by a document that carries its day only comes after the timed sale of
// the same day that brought it in, on the cash book, the general ledger and a party's
// ledger, for documents posted and seeded alike.
#include "support/demo_company.h"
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

double money(const QJsonValue& v) { return v.isString() ? v.toString().toDouble() : v.toDouble(); }

class BooksDayOrder : public ::testing::Test {
protected:
    void SetUp() override { client.set_read_timeout(10, 0); }
    QJsonValue get(const std::string& path)
    {
        const auto r = client.Get("/api" + path);
        EXPECT_TRUE(r && r->status == 200) << path << " answered " << (r ? r->status : 0);
        return r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object().value(u"data"_s) : QJsonValue();
    }
    void post(const std::string& path, const QJsonObject& body)
    {
        const auto r = client.Post("/api" + path, QJsonDocument(body).toJson().toStdString(), "application/json");
        ASSERT_TRUE(r && r->status == 201) << path << " answered " << (r ? r->status : 0);
    }

    TestServer server;
    SyncStandIn sync{server};
    SessionStandIn session{server};
    httplib::Client client{"127.0.0.1", server.port()};
};

// A cash sale at 10:00, then money out of the till that names the day only: the till
// holds the sale's taka first and never runs below nothing.
TEST_F(BooksDayOrder, MoneyPaidOutWithItsDayOnlyFollowsTheTimedSaleBeforeIt)
{
    const QString day = u"2026-12-21"_s;
    post("/accounting/invoices",
        QJsonObject{{u"invoiceType"_s, u"sales"_s}, {u"invoiceNumber"_s, u"INV-T1"_s}, {u"invoiceDate"_s, day + u"T10:00:00+06:00"_s},
            {u"items"_s, QJsonArray{QJsonObject{{u"description"_s, u"চাল"_s}, {u"quantity"_s, 1}, {u"unitPrice"_s, 1000}}}},
            {u"subtotal"_s, 1000}, {u"totalAmount"_s, 1000}, {u"paidAmount"_s, 1000}, {u"paymentMethod"_s, u"cash"_s},
            {u"status"_s, u"paid"_s}});
    const std::string cash = get("/accounting/reports/cash-book").toObject().value(u"accountCode"_s).toString().toStdString();
    ASSERT_FALSE(cash.empty());
    struct Out {
        const char* path;
        QJsonObject body;
        const char* number;
    };
    const Out outs[] = {
        {"/accounting/expenses", QJsonObject{{u"expenseNumber"_s, u"EXP-T1"_s}, {u"expenseDate"_s, day}, {u"amount"_s, 400}}, "EXP-T1"},
        {"/accounting/journal-entries/transfer",
            QJsonObject{{u"entryNumber"_s, u"TRF-T1"_s}, {u"entryDate"_s, day}, {u"amount"_s, 300},
                {u"fromAccountId"_s, QString::fromStdString(cash)}},
            "TRF-T1"},
        {"/accounting/payments",
            QJsonObject{{u"paymentNumber"_s, u"PAY-T1"_s}, {u"paymentDate"_s, day}, {u"amount"_s, 200},
                {u"paymentMethod"_s, u"cash"_s}, {u"paymentType"_s, u"payment"_s}, {u"status"_s, u"confirmed"_s}},
            "PAY-T1"},
    };
    QStringList made{u"INV-T1"_s};
    for (const Out& o : outs) {
        SCOPED_TRACE(o.number);
        post(o.path, o.body);
        made << QString::fromLatin1(o.number);
        const std::string range = "fromDate=" + day.toStdString() + "&toDate=" + day.toStdString();
        struct Book {
            std::string path;
            const char* number;
            const char* balance;
        };
        for (const Book& b : {Book{"/accounting/reports/cash-book?" + range, "voucherNo", "balance"},
                 Book{"/accounting/reports/general-ledger?accountId=" + cash + "&" + range, "entryNumber", "runningBalance"}}) {
            SCOPED_TRACE(b.path);
            const QJsonObject book = get(b.path).toObject();
            QStringList listed;
            for (const QJsonValue& v : book.value(u"lines"_s).toArray()) {
                listed << v.toObject().value(QString::fromLatin1(b.number)).toString();
                EXPECT_GE(money(v.toObject().value(QString::fromLatin1(b.balance))), 0)
                    << "cash went out before the sale brought it in: "
                    << QJsonDocument(book).toJson(QJsonDocument::Compact).toStdString();
            }
            EXPECT_EQ(listed.join(u" "_s).toStdString(), made.join(u" "_s).toStdString());
        }
    }
}

// The demo's customers: a day's payments follow the sales they paid, so within a day no
// customer's ledger runs below both where the day began and where it ends (a credit the
// shop never owed them; one who paid ahead, on account, ends the day in credit).
TEST_F(BooksDayOrder, NoDemoCustomersLedgerDipsWithinADay)
{
    DemoCompany::seed(sync, session);
    int checked = 0;
    for (const QJsonValue& v : get("/accounting/contacts?limit=1000&type=customer").toArray()) {
        const QJsonObject c = v.toObject();
        const QJsonArray rows = get("/accounting/contacts/" + c.value(u"id"_s).toString().toStdString() + "/ledger").toArray();
        ++checked;
        double before = 0;
        for (int i = 0; i < rows.size();) {
            const QString day = rows.at(i).toObject().value(u"entryDate"_s).toString().left(10);
            int end = i;
            double lowest = before;
            while (end < rows.size() && rows.at(end).toObject().value(u"entryDate"_s).toString().left(10) == day)
                lowest = std::min(lowest, money(rows.at(end++).toObject().value(u"balance"_s)));
            const double after = money(rows.at(end - 1).toObject().value(u"balance"_s));
            EXPECT_GE(lowest, std::min(before, after) - 0.005)
                << c.value(u"name"_s).toString().toStdString() << " on " << day.toStdString() << ": "
                << QJsonDocument(rows).toJson(QJsonDocument::Compact).toStdString();
            before = after;
            i = end;
        }
    }
    EXPECT_GT(checked, 10);
}

} // namespace
} // namespace brovan::test
