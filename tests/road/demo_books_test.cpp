// The demo company's books as seeded, read through the stand-in's own API: they must
// balance before anyone touches them, or every screen that reads them disagrees with
// another from the first minute.
#include "support/demo_company.h"
#include "support/session_stand_in.h"
#include "support/sync_stand_in.h"
#include "support/test_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <httplib.h>

#include <cmath>
#include <map>
#include <set>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

class DemoBooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        DemoCompany::seed(sync, session);
        client.set_read_timeout(10, 0);
    }
    QJsonValue get(const std::string& path)
    {
        const auto r = client.Get("/api" + path);
        EXPECT_TRUE(r && r->status == 200) << path << " answered " << (r ? r->status : 0);
        return r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object().value(u"data"_s) : QJsonValue();
    }
    static double money(const QJsonValue& v) { return v.isString() ? v.toString().toDouble() : v.toDouble(); }
    // An account's balance on the trial balance, which must balance.
    double balanceOf(const QString& code)
    {
        const QJsonObject tb = get("/accounting/reports/trial-balance").toObject();
        EXPECT_TRUE(tb.value(u"isBalanced"_s).toBool());
        for (const QJsonValue& v : tb.value(u"rows"_s).toArray())
            if (v.toObject().value(u"code"_s).toString() == code)
                return money(v.toObject().value(u"balance"_s));
        return 0.0;
    }

    TestServer server;
    SyncStandIn sync{server};
    SessionStandIn session{server};
    httplib::Client client{"127.0.0.1", server.port()};
};

// The ledger's receivable is what the customers owe, party by party: a sale nobody
// owes, or a journal line on the receivable that names no party, would put a figure in
// the books that no customer's row carries.
TEST_F(DemoBooks, TheReceivableIsTheCustomersDues)
{
    const QJsonObject tb = get("/accounting/reports/trial-balance").toObject();
    std::map<QString, QString> subtype;
    for (const auto& a : sync.records("/accounting/accounts"))
        subtype[a.body.value(u"code"_s).toString()] = a.body.value(u"accountSubtype"_s).toString();
    double receivable = 0, debits = 0, credits = 0;
    for (const QJsonValue& v : tb.value(u"rows"_s).toArray()) {
        const QJsonObject r = v.toObject();
        const double b = money(r.value(u"balance"_s));
        (b > 0 ? debits : credits) += std::abs(b);
        if (subtype[r.value(u"code"_s).toString()] == u"receivable"_s)
            receivable += b;
    }
    EXPECT_NEAR(debits, credits, 0.005) << "the trial balance does not balance";
    EXPECT_TRUE(tb.value(u"isBalanced"_s).toBool());
    EXPECT_GT(receivable, 0);

    double dues = 0;
    int customers = 0;
    for (const QJsonValue& v : get("/accounting/contacts?limit=1000&type=customer").toArray()) {
        dues += money(v.toObject().value(u"outstandingBalance"_s));
        ++customers;
    }
    ASSERT_GT(customers, 0);
    EXPECT_NEAR(dues, receivable, 0.005) << "the customers' dues are not the ledger's receivable";
    EXPECT_NEAR(money(get("/accounting/reports/dashboard-full").toObject().value(u"arBalance"_s)), receivable, 0.005);
}

// Every sale and bill says its VAT, and its net (the lines less the discount) plus that
// VAT is its total: a form that lists the invoice then adds up row by row.
TEST_F(DemoBooks, EveryInvoiceCarriesTheVatItsTotalHolds)
{
    int n = 0;
    for (const auto& inv : sync.records("/accounting/invoices")) {
        const QJsonObject& b = inv.body;
        SCOPED_TRACE(inv.id);
        ++n;
        EXPECT_TRUE(b.contains(u"taxAmount"_s)) << b.value(u"invoiceNumber"_s).toString().toStdString() << " names no VAT";
        const double net = money(b.value(u"subtotal"_s)) - money(b.value(u"discountAmount"_s));
        EXPECT_NEAR(net + money(b.value(u"taxAmount"_s)), money(b.value(u"totalAmount"_s)), 0.005)
            << b.value(u"invoiceNumber"_s).toString().toStdString();
    }
    EXPECT_GT(n, 10);
    // The receipt sale's 62.50 is on the VAT forms as on the invoice: 1235 of lines,
    // 35 off, 62.50 VAT, 1262.50 in all.
    const QJsonObject form = get("/accounting/reports/mushak-6-3/rinv-1").toObject();
    EXPECT_NEAR(money(form.value(u"subtotal"_s)), 1235, 0.005);
    EXPECT_NEAR(money(form.value(u"discountAmount"_s)), 35, 0.005);
    EXPECT_NEAR(money(form.value(u"vatAmount"_s)), 62.5, 0.005);
    EXPECT_NEAR(money(form.value(u"totalAmount"_s)), 1262.5, 0.005);
    const QString day = DemoCompany::today().toString(Qt::ISODate);
    const QJsonObject register62 =
        get("/accounting/reports/mushak-6-2?fromDate=" + day.toStdString() + "&toDate=" + day.toStdString()).toObject();
    double net = 0, vat = 0, total = 0;
    bool listed = false;
    for (const QJsonValue& v : register62.value(u"rows"_s).toArray()) {
        const QJsonObject r = v.toObject();
        EXPECT_NEAR(money(r.value(u"netTaxable"_s)) + money(r.value(u"outputVat"_s)), money(r.value(u"totalAmount"_s)), 0.005)
            << r.value(u"invoiceNumber"_s).toString().toStdString();
        net += money(r.value(u"netTaxable"_s));
        vat += money(r.value(u"outputVat"_s));
        total += money(r.value(u"totalAmount"_s));
        if (r.value(u"invoiceNumber"_s).toString() == u"INV-NB-50021"_s) {
            listed = true;
            EXPECT_NEAR(money(r.value(u"outputVat"_s)), 62.5, 0.005);
        }
    }
    EXPECT_TRUE(listed);
    const QJsonObject totals = register62.value(u"totals"_s).toObject();
    EXPECT_NEAR(money(totals.value(u"netTaxable"_s)) + money(totals.value(u"outputVat"_s)), money(totals.value(u"totalAmount"_s)), 0.005);
    EXPECT_NEAR(money(totals.value(u"outputVat"_s)), vat, 0.005);
    EXPECT_NEAR(net + vat, total, 0.005);
}

// The day-end report of the demo's day agrees with itself and with the VAT forms: what
// each method brought in adds up to what it says was received (the counter's tenders
// and the payments taken against the day's other invoices), and its VAT is the day's
// output VAT on the 6.2 register (the receipt sale's 62.50 with the counter's).
TEST_F(DemoBooks, TheDayEndReportsMethodsAddUpAndItsVatIsTheRegisters)
{
    const std::string day = DemoCompany::today().toString(Qt::ISODate).toStdString();
    const QJsonObject z = get("/sales/pos/z-report?date=" + day).toObject();
    double methods = 0;
    const QJsonObject breakdown = z.value(u"paymentBreakdown"_s).toObject();
    for (auto it = breakdown.begin(); it != breakdown.end(); ++it)
        methods += money(it.value());
    EXPECT_GT(money(z.value(u"totalPaid"_s)), 1000);
    EXPECT_NEAR(methods, money(z.value(u"totalPaid"_s)), 0.005) << QJsonDocument(breakdown).toJson().toStdString();
    const QJsonObject register62 = get("/accounting/reports/mushak-6-2?fromDate=" + day + "&toDate=" + day).toObject();
    const double registerVat = money(register62.value(u"totals"_s).toObject().value(u"outputVat"_s));
    EXPECT_GE(registerVat, 62.5);
    EXPECT_NEAR(money(z.value(u"totalVat"_s)), registerVat, 0.005);
}

// The stock a product shows is where its ledger ends, row after row in date order (a
// sale and a return to the supplier take their quantities away, every other movement
// of the demo adds it), and a
// product kept in batches holds in its batches what it shows: a product's page, its
// ledger and its batch list tell one story. A product that counts no stock holds no
// figure, as the server keeps none for it (the dashboard's stock value counts every
// active product, the stock report only those that count their stock).
TEST_F(DemoBooks, EveryProductsStockIsWhereItsLedgerEndsAndWhatItsBatchesHold)
{
    std::map<QString, std::vector<QJsonObject>> ledgers;
    for (const auto& m : sync.records("/inventory/stock-movements"))
        ledgers[m.body.value(u"productId"_s).toString()].push_back(m.body);
    std::map<QString, double> batched;
    for (const auto& b : sync.records("/inventory/batches"))
        batched[b.body.value(u"productId"_s).toString()] += money(b.body.value(u"currentQty"_s));
    int products = 0;
    for (const auto& p : sync.records("/inventory/products")) {
        if (!p.body.value(u"trackInventory"_s).toBool(true)) {
            EXPECT_EQ(money(p.body.value(u"currentStock"_s)), 0) << p.id << " counts no stock yet holds some";
            continue;
        }
        ++products;
        const QString id = QString::fromStdString(p.id);
        const std::string name = p.body.value(u"name"_s).toString().toStdString();
        const double stock = money(p.body.value(u"currentStock"_s));
        std::vector<QJsonObject> rows = ledgers[id];
        std::stable_sort(rows.begin(), rows.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return a.value(u"movementDate"_s).toString() < b.value(u"movementDate"_s).toString();
        });
        if (stock > 0)
            EXPECT_FALSE(rows.empty()) << name << " holds " << stock << " that no ledger row brought";
        double balance = 0;
        for (const QJsonObject& r : rows) {
            const double q = money(r.value(u"quantity"_s));
            const QString type = r.value(u"movementType"_s).toString();
            balance += type == u"sale"_s || type == u"purchase_return"_s ? -q : q;
            EXPECT_NEAR(money(r.value(u"runningBalance"_s)), balance, 0.005)
                << name << ": " << r.value(u"referenceNo"_s).toString().toStdString();
        }
        EXPECT_NEAR(balance, stock, 0.005) << name << "'s ledger ends elsewhere than its stock";
        if (batched.count(id))
            EXPECT_NEAR(batched[id], stock, 0.005) << name << "'s batches hold other than its stock";
    }
    EXPECT_GT(products, 150);
    EXPECT_GT(batched.size(), 20u);
}

// The stock the products hold, at their cost, is what the Inventory account holds:
// every movement of the seeded ledger that brings stock in or takes it out is booked
// (an opening count against the owner's capital, a purchase or a sale by its document),
// and every seeded sale, bill and goods received note moves the stock it books. The
// stock report and the balance sheet then give one figure from the first minute.
TEST_F(DemoBooks, TheInventoryAccountIsTheStockAtCost)
{
    // The levels a pull brings, at the products' cost prices: what the stock report and
    // the dashboard's stock value count.
    double stockValue = 0;
    int tracked = 0;
    for (const QJsonValue& v : get("/inventory/products/stock-levels").toArray()) {
        const auto product = sync.record(v.toObject().value(u"id"_s).toString().toStdString());
        ASSERT_TRUE(product);
        if (!product->body.value(u"trackInventory"_s).toBool(true))
            continue;
        ++tracked;
        stockValue += money(v.toObject().value(u"stockQty"_s)) * money(product->body.value(u"costPrice"_s));
    }
    ASSERT_GT(tracked, 150);
    const double inventory = balanceOf(u"1300"_s);
    EXPECT_GT(inventory, 0);
    EXPECT_NEAR(inventory, stockValue, 0.005) << "the books hold " << inventory << " of stock, the products " << stockValue;
    const QJsonObject sheet = get("/accounting/reports/balance-sheet").toObject();
    bool onSheet = false;
    for (const QJsonValue& v : sheet.value(u"rows"_s).toArray())
        if (v.toObject().value(u"code"_s).toString() == u"1300"_s) {
            onSheet = true;
            EXPECT_NEAR(money(v.toObject().value(u"balance"_s)), stockValue, 0.005) << "the balance sheet";
        }
    EXPECT_TRUE(onSheet);
}

// The sales behind the shop's targets sold goods: each (the draft aside) books the cost
// of what it sold and takes it out of the product's stock, a row of the product's ledger
// under its number, so the profit and loss of those months is not all profit.
TEST_F(DemoBooks, TheTargetSalesTakeTheirGoodsOutOfTheStockAndTheirCostIntoTheBooks)
{
    std::map<QString, double> cost;
    for (const auto& e : sync.journal())
        for (const auto& l : e.lines)
            if (l.code == u"5100"_s)
                cost[e.number] += l.debit - l.credit;
    std::set<QString> moved;
    for (const auto& m : sync.records("/inventory/stock-movements"))
        if (m.body.value(u"movementType"_s).toString() == u"sale"_s)
            moved.insert(m.body.value(u"referenceNo"_s).toString());
    int sales = 0;
    for (const auto& inv : sync.records("/accounting/invoices")) {
        const QString number = inv.body.value(u"invoiceNumber"_s).toString();
        if (!number.startsWith(u"INV-T"_s) || inv.body.value(u"status"_s).toString() == u"draft"_s)
            continue;
        ++sales;
        EXPECT_GT(cost[number], 0) << number.toStdString() << " sold no goods";
        EXPECT_TRUE(moved.count(number)) << number.toStdString() << " took nothing out of the stock";
    }
    EXPECT_EQ(sales, 6);
}

// The money accounts of the books are what the money screens hold: the cash account is
// where the cash book closes, and each bank and wallet account's ledger account is the
// balance its page shows.
TEST_F(DemoBooks, TheCashAndBankAccountsAreTheCashBookAndTheBankBalances)
{
    const QJsonObject cashBook = get("/accounting/reports/cash-book").toObject();
    EXPECT_NEAR(money(cashBook.value(u"closing"_s)), balanceOf(u"1110"_s), 0.005) << "the cash book closes elsewhere";
    int banks = 0;
    for (const auto& a : sync.records("/banking/accounts")) {
        const auto ledger = sync.record(a.body.value(u"ledgerAccountId"_s).toString().toStdString());
        if (!ledger)
            continue;
        ++banks;
        const QString code = ledger->body.value(u"code"_s).toString();
        EXPECT_NEAR(money(a.body.value(u"currentBalance"_s)), balanceOf(code), 0.005)
            << a.body.value(u"name"_s).toString().toStdString() << " shows another balance than its ledger account " << code.toStdString();
    }
    EXPECT_GT(banks, 1);
}

// A seeded return is on the note it took goods back from: "grn-1" received 12 and gave
// 3 back, so the note says 3 returned and a return of the other 9 goes, one of 10 does not.
TEST_F(DemoBooks, ASeededReturnIsOnItsNoteAndLeavesTheRestToReturn)
{
    const QJsonObject line = get("/purchasing/grn/grn-1").toObject().value(u"items"_s).toArray().at(0).toObject();
    ASSERT_EQ(line.value(u"quantityReceived"_s).toDouble(), 12);
    EXPECT_EQ(line.value(u"returnedQuantity"_s).toDouble(), 3) << "the note offers what its return took back";
    const auto giveBack = [&](double qty, const char* request) {
        const QJsonObject body{{u"originalGrnId"_s, u"grn-1"_s}, {u"contactId"_s, u"sup-1"_s},
            {u"clientRequestId"_s, QString::fromLatin1(request)},
            {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, line.value(u"productId"_s)},
                             {u"description"_s, line.value(u"description"_s)}, {u"quantity"_s, qty},
                             {u"unitCost"_s, line.value(u"unitCost"_s)}}}}};
        const auto r = client.Post("/api/purchasing/returns", QJsonDocument(body).toJson().toStdString(), "application/json");
        return r ? r->status : 0;
    };
    EXPECT_EQ(giveBack(10, "pr-too-many"), 422) << "no more goes back than is left";
    EXPECT_EQ(giveBack(9, "pr-the-rest"), 201);
}

// The seller on the VAT invoice is the company the settings name: the same shop as on
// its own invoices and receipts.
TEST_F(DemoBooks, TheVatInvoiceNamesTheCompanyOfTheSettings)
{
    const QJsonObject settings = get("/settings").toObject();
    const QJsonObject form = get("/accounting/reports/mushak-6-3/rinv-1").toObject();
    ASSERT_FALSE(settings.value(u"name"_s).toString().isEmpty());
    EXPECT_EQ(form.value(u"sellerNameBn"_s).toString(), settings.value(u"name"_s).toString());
    EXPECT_EQ(form.value(u"sellerBin"_s).toString(), settings.value(u"binNumber"_s).toString());
    EXPECT_EQ(form.value(u"sellerAddress"_s).toString(), settings.value(u"address"_s).toString());
}

// Every download the report screens offer is there, as the server's own: the balance
// sheet's spreadsheet and PDF as much as the trial balance's; and the data export holds
// what its page lists (the users and branches with the rest) and says when it was made.
TEST_F(DemoBooks, EveryReportDownloadAndTheDataExportAnswer)
{
    const std::string day = DemoCompany::today().toString(Qt::ISODate).toStdString();
    for (const std::string kind : {"balance-sheet", "trial-balance", "profit-loss", "mushak-6-2", "day-book"}) {
        SCOPED_TRACE(kind);
        const std::string query = "?asOfDate=" + day + "&fromDate=" + day + "&toDate=" + day;
        const auto sheet = client.Get("/api/accounting/reports/" + kind + "/export" + query);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->status, 200);
        EXPECT_EQ(sheet->body.substr(0, 2), "PK") << "no spreadsheet";
        const auto pdf = client.Get("/api/accounting/reports/pdf/" + kind + query);
        ASSERT_TRUE(pdf);
        EXPECT_EQ(pdf->status, 200);
        EXPECT_EQ(pdf->body.substr(0, 5), "%PDF-");
    }
    const auto exported = client.Get("/api/settings/export");
    ASSERT_TRUE(exported && exported->status == 200);
    const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(exported->body)).object();
    const QJsonObject data = doc.value(u"data"_s).toObject();
    for (const QString& list : {u"/users"_s, u"/branches"_s, u"/accounting/contacts"_s, u"/accounting/invoices"_s})
        EXPECT_FALSE(data.value(list).toArray().isEmpty()) << list.toStdString();
    for (const QJsonValue& u : data.value(u"/users"_s).toArray())
        EXPECT_FALSE(u.toObject().contains(u"password"_s));
    const QDateTime at = QDateTime::fromString(doc.value(u"exportedAt"_s).toString(), Qt::ISODateWithMs);
    ASSERT_TRUE(at.isValid());
    EXPECT_LT(std::abs(at.secsTo(QDateTime::currentDateTimeUtc())), 120) << "the export says it was made at another time";
}

// A party's ledger ends at what its row says it owes, customer and supplier alike, and
// the suppliers' dues are the ledger's payable: a bill still in draft or voided is on
// neither, and the money taken with a sale is on both. A customer's ledger reads as
// debits owed (its balance is the due), a supplier's as credits (its balance is minus
// the due).
TEST_F(DemoBooks, EveryPartysLedgerEndsAtItsDueAndTheSuppliersDuesAreThePayable)
{
    std::map<QString, QString> subtype;
    for (const auto& a : sync.records("/accounting/accounts"))
        subtype[a.body.value(u"code"_s).toString()] = a.body.value(u"accountSubtype"_s).toString();
    double payable = 0;
    for (const QJsonValue& v : get("/accounting/reports/trial-balance").toObject().value(u"rows"_s).toArray())
        if (subtype[v.toObject().value(u"code"_s).toString()] == u"payable"_s)
            payable -= money(v.toObject().value(u"balance"_s));
    EXPECT_GT(payable, 0);

    for (const auto& [kind, sign] : {std::pair{"customer", 1.0}, std::pair{"vendor", -1.0}}) {
        SCOPED_TRACE(kind);
        double dues = 0;
        int parties = 0;
        for (const QJsonValue& v : get(std::string("/accounting/contacts?limit=1000&type=") + kind).toArray()) {
            const QJsonObject c = v.toObject();
            const double due = money(c.value(u"outstandingBalance"_s));
            dues += due;
            ++parties;
            const QJsonArray rows = get("/accounting/contacts/" + c.value(u"id"_s).toString().toStdString() + "/ledger").toArray();
            double running = 0;
            for (const QJsonValue& r : rows) {
                running += money(r.toObject().value(u"debit"_s)) - money(r.toObject().value(u"credit"_s));
                EXPECT_NEAR(money(r.toObject().value(u"balance"_s)), running, 0.005);
            }
            EXPECT_NEAR(running, sign * due, 0.005)
                << c.value(u"name"_s).toString().toStdString() << "'s ledger ends elsewhere than its due: "
                << QJsonDocument(rows).toJson(QJsonDocument::Compact).toStdString();
        }
        EXPECT_GT(parties, 10);
        if (sign < 0)
            EXPECT_NEAR(dues, payable, 0.005) << "the suppliers' dues are not the ledger's payable";
    }
}

// Opening stock entered on a device (one movement of type "opening" per product, at the
// product's cost or none named) adds its quantity to the product's stock, in the level a
// pull brings and on the ledger, and comes into the books at its cost: the Inventory
// account rises by it against the owner's capital, and the trial balance still balances.
TEST_F(DemoBooks, AnOpeningStockEntryMovesTheStockAndComesIntoTheBooksAtCost)
{
    const auto level = [&] {
        for (const QJsonValue& v : get("/inventory/products/stock-levels").toArray())
            if (v.toObject().value(u"id"_s).toString() == u"prd-10"_s)
                return money(v.toObject().value(u"stockQty"_s));
        return -1.0;
    };
    const double cost = money(sync.record("prd-10")->body.value(u"costPrice"_s));
    ASSERT_GT(cost, 0);
    const struct {
        double quantity;
        bool namesCost;
    } entries[] = {{4, true}, {2.5, false}};
    for (const auto& c : entries) {
        SCOPED_TRACE(c.quantity);
        const double stock = money(sync.record("prd-10")->body.value(u"currentStock"_s));
        const double inventory = balanceOf(u"1300"_s), capital = balanceOf(u"3100"_s);
        QJsonObject movement{{u"productId"_s, u"prd-10"_s}, {u"movementType"_s, u"opening"_s}, {u"quantity"_s, c.quantity},
            {u"unit"_s, u"pcs"_s}, {u"movementDate"_s, DemoCompany::today().toString(Qt::ISODate)}, {u"notes"_s, u"Opening"_s}};
        if (c.namesCost)
            movement.insert(u"unitCost"_s, cost);
        const auto r = client.Post("/api/inventory/stock-movements", QJsonDocument(movement).toJson().toStdString(), "application/json");
        ASSERT_TRUE(r && r->status == 201);
        EXPECT_EQ(money(sync.record("prd-10")->body.value(u"currentStock"_s)), stock + c.quantity);
        EXPECT_EQ(level(), stock + c.quantity) << "the level a pull brings is elsewhere";
        bool onLedger = false;
        for (const QJsonValue& v : get("/inventory/stock-movements/prd-10").toArray())
            onLedger |= v.toObject().value(u"movementType"_s).toString() == u"opening"_s
                && money(v.toObject().value(u"stockBefore"_s)) == stock
                && money(v.toObject().value(u"runningBalance"_s)) == stock + c.quantity;
        EXPECT_TRUE(onLedger) << "the ledger has no row from " << stock << " to " << stock + c.quantity;
        const double value = std::round(c.quantity * cost * 100) / 100;
        EXPECT_NEAR(balanceOf(u"1300"_s) - inventory, value, 0.005) << "the stock came in, the books did not move";
        EXPECT_NEAR(balanceOf(u"3100"_s) - capital, -value, 0.005);
    }
}

// A sale and a bill a device sends move the stock of the product they name by their
// quantities, once each, in the level the next pull brings, on the product's page and
// at the end of its ledger; and the books move with it: the sale's cost leaves the
// Inventory account and the bill's goods come into it.
TEST_F(DemoBooks, ASaleAndABillMoveTheStockOnceAndTheBooksWithIt)
{
    const auto inventory = [&] {
        double b = 0;
        for (const auto& e : sync.journal())
            for (const auto& l : e.lines)
                if (l.code == u"1300"_s)
                    b += l.debit - l.credit;
        return b;
    };
    const auto level = [&] {
        for (const QJsonValue& v : get("/inventory/products/stock-levels").toArray())
            if (v.toObject().value(u"id"_s).toString() == u"prd-10"_s)
                return money(v.toObject().value(u"stockQty"_s));
        return -1.0;
    };
    const auto onLedger = [&](const char* type, double from, double to) {
        for (const QJsonValue& v : get("/inventory/stock-movements/prd-10").toArray())
            if (v.toObject().value(u"movementType"_s).toString() == QLatin1String(type)
                && money(v.toObject().value(u"stockBefore"_s)) == from && money(v.toObject().value(u"runningBalance"_s)) == to)
                return true;
        return false;
    };
    const double cost = money(sync.record("prd-10")->body.value(u"costPrice"_s));
    const double stock = money(sync.record("prd-10")->body.value(u"currentStock"_s));
    ASSERT_GT(stock, 3);
    ASSERT_EQ(level(), stock);
    struct Step {
        const char *type, *movement;
        double quantity, unitPrice, stockAfter, inventoryMove;
    };
    const Step steps[] = {{"sales", "sale", 2, 200, stock - 2, -2 * cost}, {"purchase", "purchase", 5, 61.5, stock + 3, 5 * 61.5}};
    double stockBefore = stock;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.type);
        const double booksBefore = inventory();
        const double total = s.quantity * s.unitPrice;
        const QJsonObject inv{{u"invoiceType"_s, QString::fromLatin1(s.type)}, {u"invoiceNumber"_s, u"X-"_s + QString::fromLatin1(s.type)},
            {u"invoiceDate"_s, DemoCompany::today().toString(Qt::ISODate)}, {u"status"_s, u"sent"_s},
            {u"subtotal"_s, total}, {u"taxAmount"_s, 0}, {u"totalAmount"_s, total}, {u"paidAmount"_s, 0},
            {u"contactId"_s, std::string_view(s.type) == "sales" ? u"cus-1"_s : u"sup-1"_s},
            {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, u"prd-10"_s}, {u"quantity"_s, s.quantity}, {u"unitPrice"_s, s.unitPrice}}}}};
        const auto r = client.Post("/api/accounting/invoices", QJsonDocument(inv).toJson().toStdString(), "application/json");
        ASSERT_TRUE(r && r->status == 201);
        EXPECT_EQ(money(sync.record("prd-10")->body.value(u"currentStock"_s)), s.stockAfter);
        EXPECT_EQ(level(), s.stockAfter) << "the level a pull brings is elsewhere";
        EXPECT_TRUE(onLedger(s.movement, stockBefore, s.stockAfter)) << "the ledger has no row from " << stockBefore << " to " << s.stockAfter;
        stockBefore = s.stockAfter;
        EXPECT_NEAR(inventory() - booksBefore, s.inventoryMove, 0.005);
    }
}

// A stock count a device sends sets the counted product's stock on its page as in the
// level a pull brings, and an edit of the product afterwards (its name) keeps the
// counted figure rather than writing the one before the count back.
TEST_F(DemoBooks, ACountedStockStaysOnTheProductsPageAndThroughAnEdit)
{
    const auto level = [&] {
        for (const QJsonValue& v : get("/inventory/products/stock-levels").toArray())
            if (v.toObject().value(u"id"_s).toString() == u"prd-10"_s)
                return money(v.toObject().value(u"stockQty"_s));
        return -1.0;
    };
    ASSERT_NE(money(sync.record("prd-10")->body.value(u"currentStock"_s)), 7);
    const QJsonObject count{{u"adjustmentNumber"_s, u"ADJ-X1"_s}, {u"reason"_s, u"count"_s},
        {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, u"prd-10"_s}, {u"countedQty"_s, 7}}}}};
    auto r = client.Post("/api/inventory/stock-adjustments", QJsonDocument(count).toJson().toStdString(), "application/json");
    ASSERT_TRUE(r && r->status == 201);
    EXPECT_EQ(level(), 7);
    EXPECT_EQ(money(get("/inventory/products/prd-10").toObject().value(u"currentStock"_s)), 7) << "the product's page";
    r = client.Patch("/api/inventory/products/prd-10", R"({"name":"Renamed"})", "application/json");
    ASSERT_TRUE(r && r->status == 200);
    EXPECT_EQ(level(), 7) << "the edit wrote the stock before the count back";
    EXPECT_EQ(money(get("/inventory/products/prd-10").toObject().value(u"currentStock"_s)), 7);
}

// A sale's cost is booked at the product's cost price as of the sale: an edit of the price
// afterwards leaves the cost of sales of every past sale where it was, in the books and on
// the product profit report alike, and only a sale after the edit is at the new price.
TEST_F(DemoBooks, ASalesCostStaysAtTheCostPriceOfItsDayThroughAnEditOfThePrice)
{
    std::string product;
    for (const auto& inv : sync.records("/accounting/invoices"))
        if (inv.body.value(u"invoiceType"_s).toString() != u"purchase"_s && inv.body.value(u"status"_s).toString() != u"draft"_s)
            for (const QJsonValue& v : inv.body.value(u"items"_s).toArray())
                if (product.empty() && sync.record(v.toObject().value(u"productId"_s).toString().toStdString()))
                    product = v.toObject().value(u"productId"_s).toString().toStdString();
    ASSERT_FALSE(product.empty());
    const double cost = money(sync.record(product)->body.value(u"costPrice"_s));
    ASSERT_GT(cost, 0);
    const auto cogs = [&] { return money(get("/accounting/reports/profit-loss").toObject().value(u"cogs"_s)); };
    const auto reportedCost = [&] {
        return money(get("/accounting/reports/product-profit").toObject().value(u"totals"_s).toObject().value(u"cost"_s));
    };
    const double before = cogs(), reportedBefore = reportedCost();
    ASSERT_GT(before, 0);

    auto r = client.Patch("/api/inventory/products/" + product, QJsonDocument(QJsonObject{{u"costPrice"_s, cost + 40}}).toJson().toStdString(),
        "application/json");
    ASSERT_TRUE(r && r->status == 200);
    EXPECT_NEAR(cogs(), before, 0.005) << "the edit of the cost price rewrote the cost of past sales";
    EXPECT_NEAR(reportedCost(), reportedBefore, 0.005) << "the product profit report";

    const QJsonObject sale{{u"invoiceType"_s, u"sales"_s}, {u"invoiceNumber"_s, u"X-COST"_s},
        {u"invoiceDate"_s, DemoCompany::today().toString(Qt::ISODate)}, {u"status"_s, u"sent"_s}, {u"subtotal"_s, 500},
        {u"taxAmount"_s, 0}, {u"totalAmount"_s, 500}, {u"paidAmount"_s, 0}, {u"contactId"_s, u"cus-1"_s},
        {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, QString::fromStdString(product)}, {u"quantity"_s, 2}, {u"unitPrice"_s, 250}}}}};
    r = client.Post("/api/accounting/invoices", QJsonDocument(sale).toJson().toStdString(), "application/json");
    ASSERT_TRUE(r && r->status == 201);
    EXPECT_NEAR(cogs() - before, 2 * (cost + 40), 0.005) << "a sale after the edit is at the new cost price";
}

// A stock count that finds less than the stock held (or more) reaches the books as it
// reaches the stock: the shortfall leaves Inventory for the cost of goods sold at the
// product's cost, a surplus comes back in, and the trial balance still balances.
TEST_F(DemoBooks, AStockCountsShortfallAndSurplusReachTheBooks)
{
    const double cost = money(sync.record("prd-10")->body.value(u"costPrice"_s));
    const double stock = money(sync.record("prd-10")->body.value(u"currentStock"_s));
    ASSERT_GT(cost, 0);
    ASSERT_GT(stock, 3);
    const struct {
        const char* number;
        double counted, change;
    } counts[] = {{"ADJ-X-SHORT", stock - 3, -3}, {"ADJ-X-OVER", stock - 1, 2}};
    for (const auto& c : counts) {
        SCOPED_TRACE(c.number);
        const double inventory = balanceOf(u"1300"_s), cogs = balanceOf(u"5100"_s);
        const QJsonObject count{{u"adjustmentNumber"_s, QString::fromLatin1(c.number)}, {u"reason"_s, u"count"_s},
            {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, u"prd-10"_s}, {u"countedQty"_s, c.counted}}}}};
        const auto r = client.Post("/api/inventory/stock-adjustments", QJsonDocument(count).toJson().toStdString(), "application/json");
        ASSERT_TRUE(r && r->status == 201);
        ASSERT_EQ(money(sync.record("prd-10")->body.value(u"currentStock"_s)), c.counted);
        const double value = std::round(c.change * cost * 100) / 100;
        EXPECT_NEAR(balanceOf(u"1300"_s) - inventory, value, 0.005) << "the count moved the stock, not the books";
        EXPECT_NEAR(balanceOf(u"5100"_s) - cogs, -value, 0.005);
    }
}

// The VAT forms are in taka, as the books are: a bill of USD 100 with USD 15 of VAT at 110
// puts 1,650 on the VAT account, and the VAT return and Mushak 6.1 list it at 11,000, 1,650
// and 12,650, not at its dollar figures as if they were taka.
TEST_F(DemoBooks, AForeignBillIsOnTheVatFormsInTaka)
{
    const QString day = DemoCompany::today().addDays(-1).toString(Qt::ISODate);
    sync.seedWrite("/accounting/invoices", "usd-bill-1",
        QJsonObject{{u"invoiceType"_s, u"purchase"_s}, {u"invoiceNumber"_s, u"PUR-NB-7901"_s}, {u"contactId"_s, u"sup-3"_s},
            {u"invoiceDate"_s, day}, {u"subtotal"_s, 100}, {u"discountAmount"_s, 0}, {u"taxAmount"_s, 15},
            {u"totalAmount"_s, 115}, {u"paidAmount"_s, 0}, {u"status"_s, u"sent"_s}, {u"currency"_s, u"USD"_s},
            {u"exchangeRate"_s, 110},
            {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, u"prd-4"_s}, {u"description"_s, u"Item"_s}, {u"quantity"_s, 1},
                             {u"unitPrice"_s, 100}, {u"vatRate"_s, 15}, {u"total"_s, 115}}}}});
    double booked = 0;
    for (const auto& e : sync.journal())
        if (e.number == u"PUR-NB-7901"_s)
            for (const auto& l : e.lines)
                if (l.code == u"2200"_s)
                    booked += l.debit - l.credit;
    ASSERT_NEAR(booked, 1650, 0.005);

    const std::string range = "?fromDate=" + day.toStdString() + "&toDate=" + day.toStdString();
    const auto rowOf = [](const QJsonArray& rows) {
        for (const QJsonValue& v : rows)
            if (v.toObject().value(u"invoiceNumber"_s).toString() == u"PUR-NB-7901"_s)
                return v.toObject();
        return QJsonObject();
    };
    const QJsonObject onReturn = rowOf(get("/accounting/reports/vat-return" + range).toObject().value(u"purchaseRows"_s).toArray());
    ASSERT_FALSE(onReturn.isEmpty());
    EXPECT_NEAR(money(onReturn.value(u"inputVat"_s)), 1650, 0.005) << "the VAT return's VAT is in dollars";
    EXPECT_NEAR(money(onReturn.value(u"subtotal"_s)), 11000, 0.005);
    EXPECT_NEAR(money(onReturn.value(u"totalAmount"_s)), 12650, 0.005);
    const QJsonObject on61 = rowOf(get("/accounting/reports/mushak-6-1" + range).toObject().value(u"rows"_s).toArray());
    ASSERT_FALSE(on61.isEmpty());
    EXPECT_NEAR(money(on61.value(u"inputVat"_s)), 1650, 0.005) << "Mushak 6.1's VAT is in dollars";
    EXPECT_NEAR(money(on61.value(u"netTaxable"_s)), 11000, 0.005);
    EXPECT_NEAR(money(on61.value(u"totalAmount"_s)), 12650, 0.005);
}

// Customers of a dollar sale each: USD 115 at 110 is 12,650 taka on the books, five
// days past its due date.
class DemoForeignDues : public DemoBooks {
protected:
    void SetUp() override
    {
        DemoBooks::SetUp();
        for (int i = 1; i <= 3; ++i)
            seedSale(i);
    }
    void seedSale(int i)
    {
        const QDate today = DemoCompany::today();
        const QString n = QString::number(i);
        sync.seedWrite("/accounting/contacts", "cus-fx-" + n.toStdString(),
            QJsonObject{{u"name"_s, u"Dhaka Export House "_s + n}, {u"nameBn"_s, u"ঢাকা এক্সপোর্ট হাউস "_s + n},
                {u"contactType"_s, u"customer"_s}});
        sync.seedWrite("/accounting/invoices", "usd-sale-" + n.toStdString(),
            QJsonObject{{u"invoiceType"_s, u"sale"_s}, {u"invoiceNumber"_s, u"INV-FX-880"_s + n},
                {u"contactId"_s, u"cus-fx-"_s + n}, {u"invoiceDate"_s, today.addDays(-10).toString(Qt::ISODate)},
                {u"dueDate"_s, today.addDays(-5).toString(Qt::ISODate)}, {u"subtotal"_s, 100}, {u"discountAmount"_s, 0},
                {u"taxAmount"_s, 15}, {u"totalAmount"_s, 115}, {u"paidAmount"_s, 0}, {u"status"_s, u"sent"_s},
                {u"currency"_s, u"USD"_s}, {u"exchangeRate"_s, 110},
                {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, u"prd-4"_s}, {u"description"_s, u"Item"_s},
                                 {u"quantity"_s, 1}, {u"unitPrice"_s, 100}, {u"vatRate"_s, 15}, {u"total"_s, 115}}}}});
    }
    QJsonObject agingRow(int i)
    {
        for (const QJsonValue& v : get("/accounting/reports/ar-aging").toObject().value(u"rows"_s).toArray())
            if (v.toObject().value(u"name"_s).toString() == u"Dhaka Export House "_s + QString::number(i))
                return v.toObject();
        return {};
    }
    QJsonObject invoice(int i) { return sync.record("usd-sale-" + std::to_string(i)).value_or(SyncStandIn::Record{}).body; }
    QJsonObject payOnAccount(int i, double taka)
    {
        const QJsonObject pay{{u"paymentType"_s, u"receipt"_s}, {u"contactId"_s, u"cus-fx-"_s + QString::number(i)},
            {u"paymentDate"_s, DemoCompany::today().toString(Qt::ISODate)}, {u"amount"_s, taka},
            {u"paymentMethod"_s, u"cash"_s}, {u"autoConfirm"_s, true}};
        const auto r = client.Post("/api/accounting/payments", QJsonDocument(pay).toJson().toStdString(), "application/json");
        EXPECT_TRUE(r && r->status == 201);
        return r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object().value(u"data"_s).toObject() : QJsonObject();
    }
};

// The aging sets the party's due, in taka as the books hold it, against its invoices in
// taka too: the whole 12,650 is five days late, none of it an opening balance over 90.
TEST_F(DemoForeignDues, TheAgingPutsAForeignSaleInItsBucketInTaka)
{
    const QJsonObject row = agingRow(1);
    ASSERT_FALSE(row.isEmpty());
    EXPECT_NEAR(money(row.value(u"total"_s)), 12650, 0.005);
    EXPECT_NEAR(money(row.value(u"days1to30"_s)), 12650, 0.005) << "only the dollar figure is aged";
    EXPECT_NEAR(money(row.value(u"over90"_s)), 0, 0.005);
}

// A payment on account is in taka: it settles a dollar invoice by the taka the invoice
// is owed, the invoice's paid amount staying in its own dollars, and what is left over
// stays an advance in taka. Voiding it takes off what it settled.
TEST_F(DemoForeignDues, APaymentOnAccountSettlesAForeignSaleByItsTaka)
{
    struct Case {
        int party;
        double taka, paid;
        const char* status;
        double advance, aged;
    };
    for (const Case& c : {Case{1, 6325, 57.5, "partial", 0, 6325}, Case{2, 13000, 115, "paid", 350, 0},
             Case{3, 110, 1, "partial", 0, 12540}}) {
        SCOPED_TRACE(c.taka);
        const QJsonObject pay = payOnAccount(c.party, c.taka);
        EXPECT_NEAR(money(pay.value(u"unallocatedAmount"_s)), c.advance, 0.005);
        EXPECT_NEAR(money(invoice(c.party).value(u"paidAmount"_s)), c.paid, 0.005) << "the taka paid is read as dollars";
        EXPECT_EQ(invoice(c.party).value(u"status"_s).toString(), QString::fromLatin1(c.status));
        EXPECT_NEAR(money(agingRow(c.party).value(u"days1to30"_s)), c.aged, 0.005);
        const auto r = client.Post("/api/accounting/payments/" + pay.value(u"id"_s).toString().toStdString() + "/void", "{}",
            "application/json");
        ASSERT_TRUE(r && r->status == 200);
        EXPECT_NEAR(money(invoice(c.party).value(u"paidAmount"_s)), 0, 0.005);
        EXPECT_EQ(invoice(c.party).value(u"status"_s).toString(), u"sent"_s);
        EXPECT_NEAR(money(agingRow(c.party).value(u"days1to30"_s)), 12650, 0.005);
    }
}

// The dashboard's overdue sum and the top customers' revenue are in taka, as the rest of
// those screens: a dollar sale counts at its rate beside the taka ones.
TEST_F(DemoForeignDues, TheOverdueSumAndTheTopCustomersCountAForeignSaleInTaka)
{
    const auto overdue = [this] {
        return money(get("/accounting/reports/dashboard-full").toObject().value(u"overdueAmount"_s));
    };
    const double before = overdue();
    QJsonObject late = invoice(1);
    late.insert(u"status"_s, u"overdue"_s);
    sync.seedWrite("/accounting/invoices", "usd-sale-1", late);
    EXPECT_NEAR(overdue() - before, 12650, 0.005) << "the overdue dollar sale is summed in dollars";

    const std::string day = DemoCompany::today().addDays(-10).toString(Qt::ISODate).toStdString();
    double revenue = -1;
    for (const QJsonValue& v :
        get("/accounting/reports/top-customers?fromDate=" + day + "&toDate=" + day + "&limit=20").toObject().value(u"rows"_s).toArray())
        if (v.toObject().value(u"customer"_s).toString() == u"ঢাকা এক্সপোর্ট হাউস 1"_s)
            revenue = money(v.toObject().value(u"revenue"_s));
    EXPECT_NEAR(revenue, 12650, 0.005) << "the dollar sale's revenue is its dollar total";
}

// The sales register is in taka, as the books that take the same sale onto the
// receivable: USD 115 at 110 is 12,650 on both.
TEST_F(DemoForeignDues, TheSalesRegisterListsAForeignSaleInTakaAsTheBooks)
{
    double booked = 0;
    for (const auto& e : sync.journal())
        if (e.number == u"INV-FX-8801"_s)
            for (const auto& l : e.lines)
                if (l.party)
                    booked += l.debit - l.credit;
    ASSERT_NEAR(booked, 12650, 0.005);
    const std::string day = DemoCompany::today().addDays(-10).toString(Qt::ISODate).toStdString();
    double listed = -1;
    for (const QJsonValue& v :
        get("/accounting/reports/sales-register?fromDate=" + day + "&toDate=" + day).toObject().value(u"rows"_s).toArray())
        if (v.toObject().value(u"invoiceNumber"_s).toString() == u"INV-FX-8801"_s)
            listed = money(v.toObject().value(u"amount"_s));
    EXPECT_NEAR(listed, booked, 0.005) << "the register lists the dollar total as taka";
}

// A return of a dollar sale is booked in taka at the sale's rate, as the sale was: the
// whole sale taken back against what is still owed clears the customer's 12,650 on the
// receivable, and takes its 11,000 of sales and 1,650 of VAT back off. The return goes
// as the screens send it: with the unit price the sale's look-up gave, in taka.
TEST_F(DemoForeignDues, AReturnOfAForeignSaleTakesItsTakaOffTheBooks)
{
    const QJsonObject sold = get("/pos/sale/INV-FX-8801").toObject().value(u"items"_s).toArray().at(0).toObject();
    ASSERT_NEAR(money(sold.value(u"unitPrice"_s)), 11000, 0.005);
    const QJsonObject back{{u"originalInvoiceNumber"_s, u"INV-FX-8801"_s}, {u"contactId"_s, u"cus-fx-1"_s},
        {u"paymentMethod"_s, u"cash"_s}, {u"refundMode"_s, u"credit"_s},
        {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, sold.value(u"productId"_s)}, {u"quantity"_s, 1},
                         {u"unitPrice"_s, sold.value(u"unitPrice"_s)}, {u"vatRate"_s, sold.value(u"vatRate"_s)}}}}};
    const auto r = client.Post("/api/pos/return", QJsonDocument(back).toJson().toStdString(), "application/json");
    ASSERT_TRUE(r && r->status == 201);
    std::map<QString, double> moved; // by account, over the sale and its return
    double owed = 0;
    QString salesCode, vatCode;
    for (const auto& e : sync.journal()) {
        if (e.number == u"INV-FX-8801"_s && e.kind == u"sale"_s) {
            salesCode = e.lines.at(1).code;
            vatCode = e.lines.at(2).code;
        }
        if (e.number != u"INV-FX-8801"_s && e.description != u"Return of INV-FX-8801"_s)
            continue;
        for (const auto& l : e.lines) {
            moved[l.code] += l.debit - l.credit;
            if (l.party)
                owed += l.debit - l.credit;
        }
    }
    ASSERT_FALSE(vatCode.isEmpty());
    EXPECT_NEAR(owed, 0, 0.005) << "the return took its dollars off the taka owed";
    EXPECT_NEAR(moved[salesCode], 0, 0.005);
    EXPECT_NEAR(moved[vatCode], 0, 0.005);
    EXPECT_NEAR(money(agingRow(1).value(u"total"_s)), 0, 0.005);
}

// The day's close is in taka, as the dashboard's figures of the same day: a dollar sale
// made today and paid in taka counts at its rate in the day's sales, VAT, money received
// and its method, and what a return of it gives back in cash comes off at that rate too.
TEST_F(DemoForeignDues, TheDayCloseCountsAForeignSaleOfTheDayInTaka)
{
    const QString today = DemoCompany::today().toString(Qt::ISODate);
    const auto z = [&] { return get("/sales/pos/z-report?date=" + today.toStdString()).toObject(); };
    const auto todaySales = [&] {
        return money(get("/accounting/reports/dashboard-full").toObject().value(u"today"_s).toObject().value(u"sales"_s));
    };
    const QJsonObject before = z();
    const double dashBefore = todaySales();
    QJsonObject sale = invoice(1);
    sale.insert(u"invoiceDate"_s, today);
    sync.seedWrite("/accounting/invoices", "usd-sale-1", sale);
    payOnAccount(1, 12650);
    ASSERT_EQ(invoice(1).value(u"status"_s).toString(), u"paid"_s);
    const QJsonObject after = z();
    const auto moved = [&](const QJsonObject& a, const QJsonObject& b, const QString& key) {
        return money(a.value(key)) - money(b.value(key));
    };
    EXPECT_NEAR(todaySales() - dashBefore, 12650, 0.005);
    EXPECT_NEAR(moved(after, before, u"totalSales"_s), 12650, 0.005) << "the day close adds the dollar total as taka";
    EXPECT_NEAR(moved(after, before, u"totalVat"_s), 1650, 0.005);
    EXPECT_NEAR(moved(after, before, u"totalPaid"_s), 12650, 0.005);
    double methods = 0;
    const QJsonObject breakdown = after.value(u"paymentBreakdown"_s).toObject();
    for (auto it = breakdown.begin(); it != breakdown.end(); ++it)
        methods += money(it.value());
    EXPECT_NEAR(methods, money(after.value(u"totalPaid"_s)), 0.005) << QJsonDocument(breakdown).toJson().toStdString();
    double row = -1;
    for (const QJsonValue& v : after.value(u"rows"_s).toArray())
        if (v.toObject().value(u"invoiceNumber"_s).toString() == u"INV-FX-8801"_s)
            row = money(v.toObject().value(u"totalAmount"_s));
    EXPECT_NEAR(row, 12650, 0.005);

    const QJsonObject back{{u"originalInvoiceNumber"_s, u"INV-FX-8801"_s}, {u"paymentMethod"_s, u"cash"_s},
        {u"refundMode"_s, u"cash"_s},
        {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, u"prd-4"_s}, {u"quantity"_s, 1}, {u"unitPrice"_s, 100},
                         {u"vatRate"_s, 15}}}}};
    const auto r = client.Post("/api/pos/return", QJsonDocument(back).toJson().toStdString(), "application/json");
    ASSERT_TRUE(r && r->status == 201);
    const QJsonObject returned = z();
    EXPECT_NEAR(moved(returned, after, u"totalRefunded"_s), 12650, 0.005);
    EXPECT_NEAR(moved(returned, before, u"totalSales"_s), 0, 0.005);
    EXPECT_NEAR(moved(returned, before, u"totalPaid"_s), 0, 0.005);
    EXPECT_NEAR(todaySales() - dashBefore, 0, 0.005);
}

// The dashboard's latest invoices show their totals in taka, as its other figures: a
// dollar sale of USD 115 at 110 is listed at 12,650.
TEST_F(DemoForeignDues, TheDashboardsLatestInvoicesShowAForeignSaleInTaka)
{
    double listed = -1;
    for (const QJsonValue& v : get("/accounting/reports/dashboard-full").toObject().value(u"recentInvoices"_s).toArray())
        if (v.toObject().value(u"invoiceNumber"_s).toString() == u"INV-FX-8803"_s)
            listed = money(v.toObject().value(u"totalAmount"_s));
    EXPECT_NEAR(listed, 12650, 0.005) << "the dollar total is shown with the taka sign";
}

// The VAT invoice of a dollar sale is in taka, as the VAT return and the books take the
// same sale: its line at 11,000 and 12,650, its VAT 1,650 and its total 12,650; with
// withholding at source half the VAT comes off the total in taka.
TEST_F(DemoForeignDues, TheVatInvoiceOfAForeignSaleIsInTaka)
{
    const QJsonObject form = get("/accounting/reports/mushak-6-3/usd-sale-1").toObject();
    EXPECT_NEAR(money(form.value(u"subtotal"_s)), 11000, 0.005);
    EXPECT_NEAR(money(form.value(u"vatAmount"_s)), 1650, 0.005) << "the VAT invoice states dollars as taka";
    EXPECT_NEAR(money(form.value(u"totalAmount"_s)), 12650, 0.005);
    const QJsonArray items = form.value(u"items"_s).toArray();
    ASSERT_EQ(items.size(), 1);
    EXPECT_NEAR(money(items.at(0).toObject().value(u"unitPrice"_s)), 11000, 0.005);
    EXPECT_NEAR(money(items.at(0).toObject().value(u"lineTotal"_s)), 12650, 0.005);
    const std::string day = DemoCompany::today().addDays(-10).toString(Qt::ISODate).toStdString();
    const QJsonObject vatReturn = get("/accounting/reports/vat-return?fromDate=" + day + "&toDate=" + day).toObject();
    for (const QJsonValue& v : vatReturn.value(u"salesRows"_s).toArray())
        if (v.toObject().value(u"invoiceNumber"_s).toString() == u"INV-FX-8801"_s)
            EXPECT_NEAR(money(v.toObject().value(u"outputVat"_s)), money(form.value(u"vatAmount"_s)), 0.005);
    const QJsonObject vds = get("/accounting/reports/mushak-6-3/usd-sale-1/vds").toObject();
    EXPECT_NEAR(money(vds.value(u"vdsAmount"_s)), 825, 0.005);
    EXPECT_NEAR(money(vds.value(u"totalAmount"_s)), 11825, 0.005);
}

// The return screen states the sale it takes back with the taka sign, so a dollar sale is
// looked up in taka at its rate (half of it paid: 6,325 of 12,650), and the return's
// refund, what goes back in cash and what cancels the rest owed are in taka too, as the
// day's close counts them.
TEST_F(DemoForeignDues, TheReturnScreenReadsAForeignSaleAndItsRefundInTaka)
{
    payOnAccount(1, 6325);
    const QJsonObject sale = get("/pos/sale/INV-FX-8801").toObject();
    EXPECT_NEAR(money(sale.value(u"total"_s)), 12650, 0.005) << "the dollar total is shown with the taka sign";
    EXPECT_NEAR(money(sale.value(u"paidAmount"_s)), 6325, 0.005);
    EXPECT_NEAR(money(sale.value(u"dueAmount"_s)), 6325, 0.005);
    const QJsonArray items = sale.value(u"items"_s).toArray();
    ASSERT_EQ(items.size(), 1);
    const QJsonObject line = items.at(0).toObject();
    EXPECT_NEAR(money(line.value(u"unitPrice"_s)), 11000, 0.005);
    const QJsonObject back{{u"originalInvoiceNumber"_s, u"INV-FX-8801"_s}, {u"contactId"_s, u"cus-fx-1"_s},
        {u"paymentMethod"_s, u"cash"_s}, {u"refundMode"_s, u"cash"_s},
        {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, line.value(u"productId"_s)}, {u"quantity"_s, 1},
                         {u"unitPrice"_s, line.value(u"unitPrice"_s)}, {u"vatRate"_s, line.value(u"vatRate"_s)}}}}};
    const auto r = client.Post("/api/pos/return", QJsonDocument(back).toJson().toStdString(), "application/json");
    ASSERT_TRUE(r && r->status == 201);
    const QJsonObject done = QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object().value(u"data"_s).toObject();
    EXPECT_NEAR(money(done.value(u"refund"_s)), 12650, 0.005);
    EXPECT_NEAR(money(done.value(u"cashRefund"_s)), 6325, 0.005);
    EXPECT_NEAR(money(done.value(u"creditApplied"_s)), 6325, 0.005);
    EXPECT_NEAR(money(invoice(1).value(u"paidAmount"_s)), 115, 0.005) << "the sale's own figures stay in dollars";
    const QJsonObject z = get("/sales/pos/z-report?date=" + DemoCompany::today().toString(Qt::ISODate).toStdString()).toObject();
    EXPECT_NEAR(money(z.value(u"totalRefunded"_s)), money(done.value(u"cashRefund"_s)), 0.005);
}

// The new-sale form's banner of the customer's sales of the day asks for the shop's day
// and shows each total with the taka sign: a dollar sale made at half past midnight in
// Dhaka (the evening before in UTC) is one of that day's, at 12,650, and none of the day
// before.
TEST_F(DemoForeignDues, TheSameDayListTakesTheShopsDayAndATakaTotal)
{
    const QDate today = DemoCompany::today();
    QJsonObject sale = invoice(2);
    sale.insert(u"invoiceDate"_s, DemoCompany::at(today, QTime(0, 30)).toUTC().toString(Qt::ISODateWithMs));
    sync.seedWrite("/accounting/invoices", "usd-sale-2", sale);
    const auto listed = [&](const QDate& day) {
        return get("/accounting/invoices/same-day?contactId=cus-fx-2&date=" + day.toString(Qt::ISODate).toStdString()).toArray();
    };
    const QJsonArray onTheDay = listed(today);
    ASSERT_EQ(onTheDay.size(), 1) << "the sale is looked for on the UTC day";
    EXPECT_EQ(onTheDay.at(0).toObject().value(u"invoiceNumber"_s).toString(), u"INV-FX-8802"_s);
    EXPECT_NEAR(money(onTheDay.at(0).toObject().value(u"total"_s)), 12650, 0.005) << "the dollar total is shown with the taka sign";
    EXPECT_TRUE(listed(today.addDays(-1)).isEmpty());
}

} // namespace
} // namespace brovan::test
