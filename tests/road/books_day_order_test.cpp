// A day's entries in the stand-in's books go in the order their documents were made:
// money paid out by a document that carries its day only comes after the timed sale of
// the same day that brought it in, on the cash book, the general ledger and a party's
// ledger, for documents posted and seeded alike.
#include "support/demo_company.h"
#include "support/session_stand_in.h"
#include "support/stand_in_clock.h"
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

// A rewrite keeps a record where it was made: a bank movement matched to the day's
// first sale pays it without moving that sale after the day's second sale or after the
// payment the match made; salaries paid in cash at noon come after the morning's sale.
TEST_F(BooksDayOrder, ARewrittenOrRowKeptDocumentStaysWhereItWasMade)
{
    const QString day = u"2026-12-21"_s;
    setStandInClock(QDateTime(QDate(2026, 12, 21), QTime(12, 0), QTimeZone(6 * 3600)));
    const struct Back {
        ~Back() { setStandInClock(QDateTime()); }
    } back;
    sync.seedRecord("/accounting/contacts", "cus-m", QJsonObject{{u"name"_s, u"Mitu"_s}, {u"contactType"_s, u"customer"_s}});
    for (const auto& [number, hour] : {std::pair{"INV-M1", 9}, std::pair{"INV-M2", 10}})
        post("/accounting/invoices",
            QJsonObject{{u"invoiceType"_s, u"sales"_s}, {u"invoiceNumber"_s, QString::fromLatin1(number)},
                {u"contactId"_s, u"cus-m"_s}, {u"invoiceDate"_s, day + u"T%1:00:00+06:00"_s.arg(hour, 2, 10, QLatin1Char('0'))},
                {u"items"_s, QJsonArray{QJsonObject{{u"description"_s, u"চাল"_s}, {u"quantity"_s, 1}, {u"unitPrice"_s, 12000}}}},
                {u"subtotal"_s, 12000}, {u"totalAmount"_s, 12000}, {u"paidAmount"_s, 0}, {u"status"_s, u"unpaid"_s}});
    std::string first;
    for (const QJsonValue& v : get("/accounting/invoices?limit=100").toArray())
        if (v.toObject().value(u"invoiceNumber"_s).toString() == u"INV-M1"_s)
            first = v.toObject().value(u"id"_s).toString().toStdString();
    ASSERT_FALSE(first.empty());
    sync.seedRecord("/banking/transactions", "btx-m",
        QJsonObject{{u"bankAccountId"_s, u"bank-m"_s}, {u"transactionDate"_s, day + u"T11:00:00+06:00"_s},
            {u"creditAmount"_s, 12000}, {u"debitAmount"_s, 0}, {u"isReconciled"_s, false}});
    const auto matched = client.Post("/api/banking/transactions/btx-m/apply-match",
        QJsonDocument(QJsonObject{{u"invoiceId"_s, QString::fromStdString(first)}}).toJson().toStdString(), "application/json");
    ASSERT_TRUE(matched && matched->status == 200) << (matched ? matched->body : std::string());
    QStringList listed;
    for (const QJsonValue& v : get("/accounting/contacts/cus-m/ledger").toArray())
        listed << v.toObject().value(u"refNumber"_s).toString().left(6);
    EXPECT_EQ(listed.join(u" "_s).toStdString(), "INV-M1 INV-M2 PAY-00") << "the matched sale moved to the end of its day";

    // Salaries of 10,000 paid in cash at noon, after a cash sale of 12,000 at ten.
    post("/accounting/invoices",
        QJsonObject{{u"invoiceType"_s, u"sales"_s}, {u"invoiceNumber"_s, u"INV-C1"_s}, {u"invoiceDate"_s, day + u"T10:00:00+06:00"_s},
            {u"items"_s, QJsonArray{QJsonObject{{u"description"_s, u"চাল"_s}, {u"quantity"_s, 1}, {u"unitPrice"_s, 12000}}}},
            {u"subtotal"_s, 12000}, {u"totalAmount"_s, 12000}, {u"paidAmount"_s, 12000}, {u"paymentMethod"_s, u"cash"_s},
            {u"status"_s, u"paid"_s}});
    sync.seedWrite("/hr/employees", "emp-m",
        QJsonObject{{u"fullName"_s, u"Rina"_s}, {u"joinDate"_s, u"2020-01-01"_s}, {u"basicSalary"_s, 10000},
            {u"payType"_s, u"monthly"_s}, {u"status"_s, u"active"_s}});
    const auto call = [this](const std::string& path, const QJsonObject& body) {
        const auto r = client.Post("/api" + path, QJsonDocument(body).toJson().toStdString(), "application/json");
        EXPECT_TRUE(r && r->status / 100 == 2) << path << " answered " << (r ? r->status : 0);
        return r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object().value(u"data"_s).toObject() : QJsonObject();
    };
    const std::string run = call("/hr/payroll", {{u"year"_s, 2026}, {u"month"_s, 12}}).value(u"id"_s).toString().toStdString();
    ASSERT_FALSE(run.empty());
    call("/hr/payroll/" + run + "/approve", {});
    call("/hr/payroll/" + run + "/pay", {{u"paymentMethod"_s, u"cash"_s}});
    const QJsonObject book = get("/accounting/reports/cash-book?fromDate=" + day.toStdString() + "&toDate=" + day.toStdString()).toObject();
    QStringList cash;
    for (const QJsonValue& v : book.value(u"lines"_s).toArray()) {
        cash << v.toObject().value(u"voucherNo"_s).toString();
        EXPECT_GE(money(v.toObject().value(u"balance"_s)), 0)
            << "salaries left the till before the sale brought its cash: " << QJsonDocument(book).toJson(QJsonDocument::Compact).toStdString();
    }
    EXPECT_EQ(cash.size(), 2) << cash.join(u" "_s).toStdString();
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
