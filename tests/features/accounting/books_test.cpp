// The server's books, read as the report screens read them: a handful of documents of
// last month and this month (a credit sale, a bill, a receipt, a discounted sale, a
// counter sale at half past midnight, an expense, a payment out, manual entries posted
// and voided, a voided sale and a draft), and every report worked out here by hand from
// those documents and compared, for a month with data and for an empty one.
#include "core/navigation/tabular_report_definitions.h"
#include "core/network/api_client.h"
#include "features/accounting/data/accounting_repository.h"
#include "features/accounting/data/report_fetch.h"
#include "features/accounting/domain/report_figures.h"
#include "features/sales/data/pos_online_repository.h"
#include "features/sales/providers/pos_returns_controller.h"
#include "ledger_test_env.h"
#include "support/stand_in_clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace books_test {

using test::wait;
namespace RF = ReportFigures;

double amountOf(const QVariantList& rows, const QString& name)
{
    for (const QVariant& r : rows)
        if (r.toMap().value(u"name"_s).toString() == name)
            return r.toMap().value(u"amount"_s).toDouble();
    return 0;
}

class Books : public test::LedgerTest {
protected:
    QDate today = BusinessDay::today(); // the shop's day, as the books count it
    QDate thisMonth = QDate(today.year(), today.month(), 1);
    QDate lastMonth = thisMonth.addMonths(-1);
    QDate emptyMonth = thisMonth.addMonths(-2);

    void SetUp() override
    {
        LedgerTest::SetUp();
        auto account = [&](const char* id, const char* code, const char* name, const char* type, const char* sub) {
            QJsonObject body{{u"code"_s, QString::fromLatin1(code)}, {u"name"_s, QString::fromLatin1(name)},
                {u"accountType"_s, QString::fromLatin1(type)}, {u"isActive"_s, true}};
            if (*sub)
                body.insert(u"accountSubtype"_s, QString::fromLatin1(sub));
            standIn.seedRecord("/accounting/accounts", id, body);
        };
        account("acc-cash", "1110", "Cash", "asset", "cash");
        account("acc-bank", "1120", "Bank", "asset", "bank");
        account("acc-ar", "1140", "Receivable", "asset", "receivable");
        account("acc-inv", "1150", "Inventory", "asset", "inventory");
        account("acc-ap", "2110", "Payable", "liability", "payable");
        account("acc-vat", "2120", "VAT payable", "liability", "tax_payable");
        account("acc-cap", "3100", "Capital", "equity", "capital");
        account("acc-sales", "4100", "Sales", "revenue", "sales");
        account("acc-cogs", "5100", "Cost of goods sold", "expense", "cogs");
        account("acc-rent", "5300", "Rent", "expense", "");
        standIn.seedRecord("/inventory/products", "prd-a", QJsonObject{{u"name"_s, u"Rice"_s}, {u"costPrice"_s, 60}});
        standIn.seedRecord("/accounting/contacts", "cus-a",
            QJsonObject{{u"name"_s, u"Rahim Store"_s}, {u"nameBn"_s, u"রহিম স্টোর"_s}, {u"contactType"_s, u"customer"_s},
                {u"binNumber"_s, u"000111222-0101"_s}});
        standIn.seedRecord("/accounting/contacts", "sup-a",
            QJsonObject{{u"name"_s, u"Karim Traders"_s}, {u"contactType"_s, u"supplier"_s}});

        const auto line = [](double qty, double price, double rate, double pct = 0) {
            return QJsonObject{{u"productId"_s, u"prd-a"_s}, {u"description"_s, u"Rice"_s}, {u"quantity"_s, qty},
                {u"unitPrice"_s, price}, {u"vatRate"_s, rate}, {u"discountPct"_s, pct}};
        };
        const auto invoice = [&](const char* id, QJsonObject body) { standIn.seedRecord("/accounting/invoices", id, body); };
        // Last month: a credit sale of 10 at 100 (+15 % VAT), a bill of 2,000 + 300 VAT,
        // and 500 received in cash against the sale.
        invoice("inv-l1", {{u"invoiceNumber"_s, u"INV-L1"_s}, {u"contactId"_s, u"cus-a"_s}, {u"invoiceDate"_s, day(lastMonth, 5)},
                              {u"items"_s, QJsonArray{line(10, 100, 15)}}, {u"subtotal"_s, 1000}, {u"discountAmount"_s, 0},
                              {u"taxAmount"_s, 150}, {u"totalAmount"_s, 1150}, {u"paidAmount"_s, 500}, {u"status"_s, u"partial"_s}});
        invoice("pb-l1", {{u"invoiceType"_s, u"purchase"_s}, {u"invoiceNumber"_s, u"PB-L1"_s}, {u"contactId"_s, u"sup-a"_s},
                             {u"invoiceDate"_s, day(lastMonth, 6)}, {u"subtotal"_s, 2000}, {u"taxAmount"_s, 300},
                             {u"totalAmount"_s, 2300}, {u"paidAmount"_s, 0}, {u"status"_s, u"sent"_s}});
        standIn.seedRecord("/accounting/payments", "pay-l1",
            QJsonObject{{u"paymentNumber"_s, u"PAY-L1"_s}, {u"invoiceId"_s, u"inv-l1"_s}, {u"amount"_s, 500},
                {u"paymentMethod"_s, u"cash"_s}, {u"paymentDate"_s, day(lastMonth, 7)}, {u"status"_s, u"posted"_s}});
        // This month: 4 at 250 less 10 % (+15 % VAT) on credit; a counter sale of 2 at 120
        // at 00:30 on the 1st, paid in cash (stored in UTC: the evening before);
        // 700 rent from cash; 1,000 paid to the supplier from the bank; 5,000 capital
        // brought in; a voided entry and a voided sale; a draft that posts nothing.
        invoice("inv-m1", {{u"invoiceNumber"_s, u"INV-M1"_s}, {u"contactId"_s, u"cus-a"_s}, {u"invoiceDate"_s, day(thisMonth, 10)},
                              {u"items"_s, QJsonArray{line(4, 250, 15, 10)}}, {u"subtotal"_s, 1000}, {u"discountAmount"_s, 100},
                              {u"taxAmount"_s, 135}, {u"totalAmount"_s, 1035}, {u"paidAmount"_s, 0}, {u"status"_s, u"sent"_s}});
        invoice("pos-m1", {{u"invoiceNumber"_s, u"POS-M1"_s}, {u"invoiceDate"_s, midnightSale()},
                              {u"items"_s, QJsonArray{line(2, 120, 0)}}, {u"subtotal"_s, 240}, {u"vatAmount"_s, 0},
                              {u"totalAmount"_s, 240}, {u"paidAmount"_s, 240}, {u"payments"_s, QJsonObject{{u"cash"_s, 240}}},
                              {u"source"_s, u"pos"_s}, {u"status"_s, u"paid"_s}});
        invoice("inv-mv", {{u"invoiceNumber"_s, u"INV-MV"_s}, {u"contactId"_s, u"cus-a"_s}, {u"invoiceDate"_s, day(thisMonth, 11)},
                              {u"subtotal"_s, 500}, {u"totalAmount"_s, 500}, {u"paidAmount"_s, 0}, {u"status"_s, u"voided"_s}});
        invoice("inv-md", {{u"invoiceNumber"_s, u"INV-MD"_s}, {u"contactId"_s, u"cus-a"_s}, {u"invoiceDate"_s, day(thisMonth, 12)},
                              {u"subtotal"_s, 999}, {u"taxAmount"_s, 99}, {u"totalAmount"_s, 1098}, {u"status"_s, u"draft"_s}});
        standIn.seedRecord("/accounting/expenses", "exp-m1",
            QJsonObject{{u"categoryAccountId"_s, u"acc-rent"_s}, {u"paymentAccountId"_s, u"acc-cash"_s}, {u"amount"_s, 700},
                {u"expenseDate"_s, thisMonth.toString(Qt::ISODate)}, {u"note"_s, u"Rent"_s}});
        standIn.seedRecord("/accounting/payments", "pay-m1",
            QJsonObject{{u"paymentNumber"_s, u"PAY-M1"_s}, {u"paymentType"_s, u"payment"_s}, {u"contactId"_s, u"sup-a"_s},
                {u"amount"_s, 1000}, {u"paymentMethod"_s, u"bank_transfer"_s}, {u"paymentDate"_s, day(thisMonth, 12)},
                {u"status"_s, u"confirmed"_s}});
        const auto entry = [&](const char* id, const char* number, const char* status, const char* debit, const char* credit,
                               double amount) {
            const auto jl = [&](const char* acc, double d, double c) {
                return QJsonObject{{u"accountId"_s, QString::fromLatin1(acc)}, {u"debitAmount"_s, d}, {u"creditAmount"_s, c}};
            };
            standIn.seedRecord("/accounting/journal-entries", id,
                QJsonObject{{u"entryNumber"_s, QString::fromLatin1(number)}, {u"entryDate"_s, thisMonth.toString(Qt::ISODate)},
                    {u"description"_s, u"Manual"_s}, {u"status"_s, QString::fromLatin1(status)},
                    {u"lines"_s, QJsonArray{jl(debit, amount, 0), jl(credit, 0, amount)}}});
        };
        entry("je-1", "JE-1", "posted", "acc-cash", "acc-cap", 5000);
        entry("je-2", "JE-2", "voided", "acc-rent", "acc-cash", 300);
        entry("je-3", "JE-3", "draft", "acc-rent", "acc-cash", 444);
    }

    // A time of the company's day, sent as the server sends it (UTC, with its zone).
    // A document's moment at the shop's hour of its day, whatever zone the machine is in.
    static QString day(QDate d, int hour)
    {
        return QDateTime(d, QTime(hour, 0), QTimeZone("Asia/Dhaka")).toUTC().toString(Qt::ISODateWithMs);
    }
    QString midnightSale() const
    {
        return QDateTime(thisMonth, QTime(0, 30), QTimeZone("Asia/Dhaka")).toUTC().toString(Qt::ISODateWithMs);
    }

    QJsonObject fetch(const RF::Request& r)
    {
        const ReportResult got = wait(fetchReport(r.path, r.cacheKey + u"_books"_s));
        EXPECT_EQ(got.source, ReportSource::Live) << r.path.toStdString();
        return got.data.value_or(QJsonObject());
    }
    QJsonObject fetch(const QString& path) { return fetch(RF::Request{path, path}); }
    // A request to the server as a device makes it; the answer's "data".
    QJsonObject call(const std::string& path, const QJsonObject& body, const char* method = "POST")
    {
        test::RecordedRequest r;
        r.method = method;
        r.rawPath = "/api" + path;
        r.body = QJsonDocument(body).toJson().toStdString();
        const auto answer = standIn.serve(r);
        EXPECT_LT(answer.status, 300) << path << " " << answer.body;
        return QJsonDocument::fromJson(QByteArray::fromStdString(answer.body)).object().value(u"data"_s).toObject();
    }
    // Every account's balance today, as the trial balance gives it.
    std::map<QString, double> balances()
    {
        const RF::Balances tb = RF::trialBalanceFromServer(fetch(RF::trialBalanceRequest(today)));
        return std::map<QString, double>(tb.begin(), tb.end());
    }
    void expectEveryEntryBalances()
    {
        for (const auto& e : standIn.journal()) {
            double d = 0, c = 0;
            for (const auto& l : e.lines) {
                d += l.debit;
                c += l.credit;
            }
            EXPECT_NEAR(d, c, 0.005) << e.number.toStdString();
        }
    }
};

// Hand sums of the documents above, by account, all time:
//   cash 1110: +500 receipt −700 rent +240 counter sale +5,000 capital (the voided entry nets out)
//   bank 1120: −1,000 paid to the supplier
//   receivable 1140: +1,150 −500 +1,035 (+240 −240 at the counter; the voided 500 nets out)
//   inventory 1150: +2,000 bill −10×60 −4×60 −2×60 at cost
//   payable 2110: −2,300 +1,000;  VAT 2120: −150 +300 −135;  capital 3100: −5,000
//   sales 4100: −1,000 −900 −240;  cost of sales 5100: 600 + 240 + 120;  rent 5300: +700
TEST_F(Books, TrialBalanceAndBalanceSheetAgreeWithTheDocuments)
{
    const std::map<QString, double> expected{{u"1110"_s, 500 - 700 + 240 + 5000}, {u"1120"_s, -1000},
        {u"1140"_s, 1150 - 500 + 1035}, {u"1150"_s, 2000 - 10 * 60 - 4 * 60 - 2 * 60}, {u"2110"_s, -2300 + 1000},
        {u"2120"_s, -150 + 300 - 135}, {u"3100"_s, -5000}, {u"4100"_s, -1000 - 900 - 240},
        {u"5100"_s, 600 + 240 + 120}, {u"5300"_s, 700}};
    const RF::Balances tb = RF::trialBalanceFromServer(fetch(RF::trialBalanceRequest(today)));
    std::map<QString, double> got(tb.begin(), tb.end());
    EXPECT_EQ(got, expected);
    const QVariantMap view = RF::trialBalanceView(tb);
    EXPECT_TRUE(view.value(u"balanced"_s).toBool());

    const QVariantMap bs = RF::balanceSheet(fetch(RF::balanceSheetRequest(today)));
    const double assets = (500 - 700 + 240 + 5000) - 1000 + (1150 - 500 + 1035) + (2000 - 600 - 240 - 120);
    EXPECT_DOUBLE_EQ(bs.value(u"assetsTotal"_s).toDouble(), assets);
    double tbAssets = 0;
    for (const auto& [code, b] : expected)
        if (code.startsWith(u'1'))
            tbAssets += b;
    EXPECT_DOUBLE_EQ(tbAssets, assets) << "the trial balance's assets are the balance sheet's";
    EXPECT_DOUBLE_EQ(bs.value(u"liabilitiesTotal"_s).toDouble(), 1300 - 15);
    const double profit = 2140 - 960 - 700;
    EXPECT_DOUBLE_EQ(bs.value(u"equityTotal"_s).toDouble(), 5000 + profit);
    EXPECT_DOUBLE_EQ(amountOf(bs.value(u"equity"_s).toList(), u"চলতি মুনাফা"_s), profit);
    EXPECT_TRUE(bs.value(u"isBalanced"_s).toBool());

    // Before the first document there is nothing.
    EXPECT_TRUE(RF::trialBalanceFromServer(fetch(RF::trialBalanceRequest(emptyMonth))).empty());
    const QVariantMap early = RF::balanceSheet(fetch(RF::balanceSheetRequest(emptyMonth)));
    EXPECT_DOUBLE_EQ(early.value(u"assetsTotal"_s).toDouble(), 0);
    EXPECT_TRUE(early.value(u"assets"_s).toList().isEmpty());
}

TEST_F(Books, ProfitAndLossOfEachMonth)
{
    struct Case {
        QDate month;
        double revenue, cogs, expenses;
    };
    const Case cases[] = {
        {thisMonth, 900 + 240, 4 * 60 + 2 * 60, 700}, // the voided entry's 300 rent nets out, the draft's 444 never posts
        {lastMonth, 1000, 10 * 60, 0},
        {emptyMonth, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month.toString(Qt::ISODate).toStdString());
        const QVariantMap pl = RF::profitLossFromServer(fetch(RF::profitLossRequest(c.month)));
        EXPECT_DOUBLE_EQ(pl.value(u"revenueTotal"_s).toDouble(), c.revenue);
        EXPECT_DOUBLE_EQ(pl.value(u"cogsTotal"_s).toDouble(), c.cogs);
        EXPECT_DOUBLE_EQ(pl.value(u"expensesTotal"_s).toDouble(), c.expenses);
        EXPECT_DOUBLE_EQ(pl.value(u"grossProfit"_s).toDouble(), c.revenue - c.cogs);
        EXPECT_DOUBLE_EQ(pl.value(u"netProfit"_s).toDouble(), c.revenue - c.cogs - c.expenses);
        double rows = 0;
        for (const QString& part : {u"revenue"_s, u"cogs"_s, u"expenses"_s})
            for (const QVariant& r : pl.value(part).toList())
                rows += r.toMap().value(u"amount"_s).toDouble();
        EXPECT_DOUBLE_EQ(rows, c.revenue + c.cogs + c.expenses) << "the rows make the totals";
    }
}

// The cash book and a party's ledger: opening, each line's running balance, closing.
TEST_F(Books, CashBookAndPartyLedgerRunTheirBalances)
{
    const QDate end = thisMonth.addMonths(1).addDays(-1);
    const QJsonObject cash = fetch(RF::cashBookRequest(u"1110"_s, thisMonth, end));
    EXPECT_DOUBLE_EQ(cash.value(u"opening"_s).toDouble(), 500); // last month's receipt
    // In: the counter sale, the capital, the voided entry's reversal; out: rent, the voided entry.
    EXPECT_DOUBLE_EQ(cash.value(u"totalIn"_s).toDouble(), 240 + 5000 + 300);
    EXPECT_DOUBLE_EQ(cash.value(u"totalOut"_s).toDouble(), 700 + 300);
    EXPECT_DOUBLE_EQ(cash.value(u"closing"_s).toDouble(), 500 + 5540 - 1000);
    double running = 500, in = 0;
    for (const QJsonValue& v : cash.value(u"lines"_s).toArray()) {
        const QJsonObject l = v.toObject();
        running += l.value(u"debit"_s).toDouble() - l.value(u"credit"_s).toDouble();
        in += l.value(u"debit"_s).toDouble();
        EXPECT_DOUBLE_EQ(l.value(u"balance"_s).toDouble(), running) << l.value(u"voucherNo"_s).toString().toStdString();
    }
    EXPECT_DOUBLE_EQ(in, cash.value(u"totalIn"_s).toDouble());
    const CashBookResult book = RF::cashBookFromServer(cash, QDateTime::currentDateTime());
    EXPECT_EQ(book.lines.size(), 5u);
    // The sale at 00:30 is a line of the 1st, the month's first day.
    EXPECT_TRUE(std::any_of(book.lines.begin(), book.lines.end(), [&](const CashBookRow& r) {
        return r.voucherNo == u"POS-M1"_s && BusinessDay::dayOf(r.date) == thisMonth;
    }));
    const QJsonObject empty = fetch(RF::cashBookRequest(u"1110"_s, emptyMonth, emptyMonth.addMonths(1).addDays(-1)));
    EXPECT_DOUBLE_EQ(empty.value(u"opening"_s).toDouble(), 0);
    EXPECT_TRUE(empty.value(u"lines"_s).toArray().isEmpty());

    const QVariantMap party = RF::ledger(fetch(RF::ledgerRequest(u"party"_s, u"cus-a"_s, thisMonth, end)));
    EXPECT_DOUBLE_EQ(party.value(u"opening"_s).toDouble(), 1150 - 500);
    const QVariantList rows = party.value(u"rows"_s).toList();
    ASSERT_EQ(rows.size(), 3); // the sale, the voided sale and its reversal
    double balance = 1150 - 500;
    for (const QVariant& r : rows) {
        const QVariantMap m = r.toMap();
        balance += m.value(u"debit"_s).toDouble() - m.value(u"credit"_s).toDouble();
        EXPECT_DOUBLE_EQ(m.value(u"balance"_s).toDouble(), balance);
    }
    EXPECT_DOUBLE_EQ(balance, 1150 - 500 + 1035);
    const QVariantMap quiet = RF::ledger(fetch(RF::ledgerRequest(u"party"_s, u"cus-a"_s, emptyMonth, emptyMonth.addDays(27))));
    EXPECT_TRUE(quiet.value(u"rows"_s).toList().isEmpty());
    EXPECT_DOUBLE_EQ(quiet.value(u"opening"_s).toDouble(), 0);
}

TEST_F(Books, VatReturnRowsAndTotals)
{
    struct Case {
        QDate month;
        QStringList sales, purchases;
        double output, input;
    };
    const Case cases[] = {
        // The voided sale and the draft are no supplies; the counter sale at 00:30 is this month's.
        {thisMonth, {u"POS-M1"_s, u"INV-M1"_s}, {}, (1000 - 100) * 0.15 + 0, 0},
        {lastMonth, {u"INV-L1"_s}, {u"PB-L1"_s}, 1000 * 0.15, 2000 * 0.15},
        {emptyMonth, {}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month.toString(Qt::ISODate).toStdString());
        const QVariantMap vat = RF::vatReturn(fetch(RF::vatReturnRequest(c.month.year(), c.month.month())));
        QStringList sales, purchases;
        double output = 0;
        for (const QVariant& v : vat.value(u"salesRows"_s).toList()) {
            const QVariantMap r = v.toMap();
            sales << r.value(u"invoiceNumber"_s).toString();
            const double net = r.value(u"subtotal"_s).toDouble() - r.value(u"discount"_s).toDouble();
            const double rate = r.value(u"invoiceNumber"_s).toString().startsWith(u"POS"_s) ? 0 : 0.15;
            EXPECT_DOUBLE_EQ(r.value(u"vat"_s).toDouble(), net * rate) << "each row's VAT from its own net and rate";
            EXPECT_EQ(QDate::fromString(r.value(u"date"_s).toString(), Qt::ISODate).month(), c.month.month());
            output += r.value(u"vat"_s).toDouble();
        }
        for (const QVariant& v : vat.value(u"purchaseRows"_s).toList())
            purchases << v.toMap().value(u"invoiceNumber"_s).toString();
        EXPECT_EQ(sales, c.sales);
        EXPECT_EQ(purchases, c.purchases);
        EXPECT_DOUBLE_EQ(output, c.output);
        EXPECT_DOUBLE_EQ(vat.value(u"totalOutputVat"_s).toDouble(), c.output) << "the total is the sum of the rows";
        EXPECT_DOUBLE_EQ(vat.value(u"totalInputVat"_s).toDouble(), c.input);
        EXPECT_DOUBLE_EQ(vat.value(u"netVatPayable"_s).toDouble(), c.output - c.input);

        const QVariantMap m62 = RF::mushak(fetch(RF::mushakRequest(false, c.month, c.month.addMonths(1).addDays(-1))), false);
        EXPECT_EQ(m62.value(u"count"_s).toInt(), c.sales.size());
        EXPECT_DOUBLE_EQ(m62.value(u"vat"_s).toDouble(), c.output);
        const QVariantMap m61 = RF::mushak(fetch(RF::mushakRequest(true, c.month, c.month.addMonths(1).addDays(-1))), true);
        EXPECT_EQ(m61.value(u"count"_s).toInt(), c.purchases.size());
        EXPECT_DOUBLE_EQ(m61.value(u"vat"_s).toDouble(), c.input);
    }
}

// A counter sale made today of Rice 3 x 100 at 15 % (300 + 45 VAT) and Oil 4 x 62.50 at
// 5 % (250 + 12.50 VAT): 550 + 57.50 = 607.50, paid in cash. Then 1 Rice and 2 Oil come
// back through the return screen: 100 + 15 and 125 + 6.25, a refund of 246.25 that bore
// 21.25 of VAT. The VAT return counts the sale as what stayed sold: 325 + 36.25 = 361.25,
// not its 57.50 of VAT. 2 of last month's INV-L1 (10 x 100 at 15 %) also come back today:
// last month keeps its 150, and this month has a row of that return, a negative 200 + 30. So this month's output VAT is INV-M1's 135, 36.25 and -30. The day's return is
// what this device's own books (the change log's entries, read from the local ledger)
// put on the VAT account that day, figure for figure.
TEST_F(Books, AReturnTakesItsLinesVatOffTheVatReturnOfItsMonth)
{
    // The books' entries go to the change log, as the demo company's do, after the chart
    // this fixture seeded: their lines find their accounts here.
    for (const char* id : {"acc-cash", "acc-bank", "acc-ar", "acc-inv", "acc-ap", "acc-vat", "acc-cap", "acc-sales", "acc-cogs", "acc-rent"})
        standIn.logLedgerRecord(id);
    standIn.postsJournal = true;
    standIn.postJournal();
    standIn.seedRecord("/inventory/products", "prd-b", QJsonObject{{u"name"_s, u"Oil"_s}, {u"costPrice"_s, 40}});
    PosOnlineRepository pos(ApiClient::instance());
    FastBillingRequest sale;
    sale.items = {{u"prd-a"_s, u"Rice"_s, 3, 100, 15}, {u"prd-b"_s, u"Oil"_s, 4, 62.50, 5}};
    sale.payments = {{u"cash"_s, 607.50}};
    const FastBillingResult sold = wait(pos.createFastBilling(u"vat-return-sale"_s, sale));
    ASSERT_DOUBLE_EQ(sold.totalAmount, 607.50);
    const auto giveBack = [&](const QString& number, const QList<QPair<int, QString>>& quantities) {
        PosReturnsController returns;
        wait(returns.lookupNow(number));
        ASSERT_TRUE(returns.hasSale()) << number.toStdString();
        for (const auto& [line, quantity] : quantities)
            returns.setReturnQuantity(line, quantity);
        wait(returns.submitNow(QString()));
    };
    giveBack(sold.invoiceNumber, {{0, u"1"_s}, {1, u"2"_s}});
    giveBack(u"INV-L1"_s, {{0, u"2"_s}});
    const auto made = standIn.records("/pos/return");
    ASSERT_EQ(made.size(), 2u);
    double refunds = 0;
    for (const auto& r : made)
        refunds += r.body.value(u"refund"_s).toDouble();
    EXPECT_DOUBLE_EQ(refunds, 246.25 + 230);

    struct Row {
        QString invoice, subtotal, discount, vat, total;
    };
    const auto rowsOf = [](const QVariantMap& vat) {
        std::vector<Row> out;
        for (const QVariant& v : vat.value(u"salesRows"_s).toList()) {
            const QVariantMap r = v.toMap();
            out.push_back({r.value(u"invoiceNumber"_s).toString(), r.value(u"subtotal"_s).toString(),
                r.value(u"discount"_s).toString(), r.value(u"vat"_s).toString(), r.value(u"total"_s).toString()});
        }
        return out;
    };
    const auto rowOf = [](const std::vector<Row>& rows, const QString& invoice) {
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.invoice == invoice; });
        return it == rows.end() ? std::nullopt : std::optional(*it);
    };
    const auto text = [](const std::optional<Row>& r) {
        return r ? (QStringList{r->subtotal, r->discount, r->vat, r->total}.join(u" | "_s)).toStdString() : std::string("none");
    };
    const QVariantMap month = RF::vatReturn(fetch(RF::vatReturnRequest(thisMonth.year(), thisMonth.month())));
    const std::vector<Row> rows = rowsOf(month);
    EXPECT_EQ(text(rowOf(rows, sold.invoiceNumber)), "325.00 | 0.00 | 36.25 | 361.25") << "57.50 less the 21.25 the returned lines bore";
    EXPECT_EQ(text(rowOf(rows, u"INV-L1"_s)), "-200.00 | 0.00 | -30.00 | -230.00") << "last month's sale taken back this month";
    EXPECT_DOUBLE_EQ(month.value(u"totalOutputVat"_s).toDouble(), 135 + 36.25 - 30);
    EXPECT_DOUBLE_EQ(month.value(u"netVatPayable"_s).toDouble(), 135 + 36.25 - 30);
    const QVariantMap before = RF::vatReturn(fetch(RF::vatReturnRequest(lastMonth.year(), lastMonth.month())));
    EXPECT_EQ(text(rowOf(rowsOf(before), u"INV-L1"_s)), "1000.00 | 0.00 | 150.00 | 1150.00") << "a month keeps what it sold";
    EXPECT_DOUBLE_EQ(before.value(u"totalOutputVat"_s).toDouble(), 150);

    // The day alone: the sale and the two returns, and INV-M1 when today is the 1st.
    const QString iso = today.toString(Qt::ISODate);
    const QJsonObject day = fetch(u"/accounting/reports/vat-return?fromDate="_s + iso + u"&toDate="_s + iso);
    const double dayVat = 36.25 - 30 + (today == thisMonth ? 135 : 0);
    EXPECT_DOUBLE_EQ(day.value(u"totalOutputVat"_s).toDouble(), dayVat);
    const SyncResult pulled = wait(service->pullFromServer());
    ASSERT_EQ(pulled.message, std::nullopt);
    EXPECT_EQ(pulled.parked, 0) << "lines whose account is not here";
    const qint64 start = BusinessDay::startOf(today).toSecsSinceEpoch();
    const qint64 end = BusinessDay::startOf(today.addDays(1)).toSecsSinceEpoch();
    const AccountBalances local
        = wait(database->run([=](DbConnection& c) { return AccountingRepository::accountBalancesOn(c, start, end); }));
    EXPECT_NEAR(-local.value(u"2120"_s), dayVat, 0.005) << "the day's VAT on this device's VAT account";
    EXPECT_NEAR(-local.value(u"2120"_s), day.value(u"netVatPayable"_s).toDouble(), 0.005);
}

// A sale whose VAT is half a paisa before rounding (1 x 1.45 at 10 %: 0.145, billed as
// 0.15, 1.60 in all), taken back whole the same day: the refund is 1.60 and its VAT 0.15,
// so nothing of the sale stays on the VAT return and the day's VAT on the device's books
// is nil. (0.145 is 0.14499... as a double; rounded plainly the return took back 0.14
// and left a row of -0.01 | 0.00 | 0.01 | 0.00.)
TEST_F(Books, ASaleTakenBackWholeLeavesNoVatWhateverItsHalfPaisa)
{
    for (const char* id : {"acc-cash", "acc-bank", "acc-ar", "acc-inv", "acc-ap", "acc-vat", "acc-cap", "acc-sales", "acc-cogs", "acc-rent"})
        standIn.logLedgerRecord(id);
    standIn.postsJournal = true;
    standIn.postJournal();
    PosOnlineRepository pos(ApiClient::instance());
    FastBillingRequest sale;
    sale.items = {{u"prd-a"_s, u"Rice"_s, 1, 1.45, 10}};
    sale.payments = {{u"cash"_s, 1.60}};
    const FastBillingResult sold = wait(pos.createFastBilling(u"half-paisa-sale"_s, sale));
    ASSERT_DOUBLE_EQ(sold.totalAmount, 1.60);
    PosReturnsController returns;
    wait(returns.lookupNow(sold.invoiceNumber));
    ASSERT_TRUE(returns.hasSale());
    returns.setReturnQuantity(0, u"1"_s);
    wait(returns.submitNow(QString()));
    const auto made = standIn.records("/pos/return");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_DOUBLE_EQ(made.front().body.value(u"refund"_s).toDouble(), 1.60);

    const QString iso = today.toString(Qt::ISODate);
    const QJsonObject day = fetch(u"/accounting/reports/vat-return?fromDate="_s + iso + u"&toDate="_s + iso);
    const double others = today == thisMonth ? 135 : 0; // INV-M1 when today is the 1st
    bool seen = false;
    for (const QJsonValue& v : day.value(u"salesRows"_s).toArray()) {
        const QJsonObject r = v.toObject();
        if (r.value(u"invoiceNumber"_s).toString() != sold.invoiceNumber)
            continue;
        seen = true;
        EXPECT_DOUBLE_EQ(r.value(u"outputVat"_s).toDouble(), 0);
        EXPECT_DOUBLE_EQ(r.value(u"subtotal"_s).toDouble(), 0);
        EXPECT_DOUBLE_EQ(r.value(u"totalAmount"_s).toDouble(), 0);
    }
    EXPECT_TRUE(seen);
    EXPECT_DOUBLE_EQ(day.value(u"totalOutputVat"_s).toDouble(), others);
    const SyncResult pulled = wait(service->pullFromServer());
    ASSERT_EQ(pulled.message, std::nullopt);
    const qint64 start = BusinessDay::startOf(today).toSecsSinceEpoch();
    const qint64 end = BusinessDay::startOf(today.addDays(1)).toSecsSinceEpoch();
    const AccountBalances local
        = wait(database->run([=](DbConnection& c) { return AccountingRepository::accountBalancesOn(c, start, end); }));
    EXPECT_NEAR(-local.value(u"2120"_s), others, 0.0005) << "the sale's 0.15 and the return's 0.15 on the VAT account";
}

TEST_F(Books, Mushak63IsTheChosenInvoice)
{
    const QVariantMap m = RF::mushak63(fetch(RF::mushak63Request(u"inv-m1"_s)));
    EXPECT_EQ(m.value(u"invoiceNumber"_s).toString(), u"INV-M1"_s);
    EXPECT_EQ(m.value(u"date"_s).toString(), thisMonth.toString(Qt::ISODate));
    EXPECT_EQ(m.value(u"buyer"_s).toMap().value(u"name"_s).toString(), u"রহিম স্টোর"_s);
    EXPECT_EQ(m.value(u"buyer"_s).toMap().value(u"bin"_s).toString(), u"000111222-0101"_s);
    const QVariantList items = m.value(u"items"_s).toList();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].toMap().value(u"lineTotal"_s).toString(), u"1035.00"_s); // 4 × 250 less 10 %, plus 15 %
    EXPECT_DOUBLE_EQ(m.value(u"subtotal"_s).toDouble(), 1000);
    EXPECT_DOUBLE_EQ(m.value(u"discount"_s).toDouble(), 100);
    EXPECT_DOUBLE_EQ(m.value(u"vat"_s).toDouble(), 135);
    EXPECT_DOUBLE_EQ(m.value(u"total"_s).toDouble(), 1035);
    const QVariantMap other = RF::mushak63(fetch(RF::mushak63Request(u"inv-l1"_s)));
    EXPECT_EQ(other.value(u"invoiceNumber"_s).toString(), u"INV-L1"_s);
    const ReportResult none = wait(fetchReport(RF::mushak63Request(u"no-such"_s).path, u"m63_none"_s));
    EXPECT_EQ(none.source, ReportSource::None);
}

// Every entry balances, and a day of sales moves the books: a counter sale made now
// shows in this month's figures at once.
TEST_F(Books, EveryEntryBalancesAndASaleMovesTheFigures)
{
    expectEveryEntryBalances();
    const double before = RF::profitLossFromServer(fetch(RF::profitLossRequest(today))).value(u"revenueTotal"_s).toDouble();
    test::RecordedRequest sale;
    sale.method = "POST";
    sale.rawPath = "/api/sales/fast-billing";
    sale.body = QJsonDocument(QJsonObject{{u"clientRequestId"_s, u"books-sale-1"_s},
        {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, u"prd-a"_s}, {u"description"_s, u"Rice"_s}, {u"quantity"_s, 3},
                         {u"unitPrice"_s, 100}, {u"vatRate"_s, 15}}}},
        {u"payments"_s, QJsonArray{QJsonObject{{u"method"_s, u"cash"_s}, {u"amount"_s, 345}}}}}).toJson().toStdString();
    ASSERT_EQ(standIn.serve(sale).status, 201);
    const double after = RF::profitLossFromServer(fetch(RF::profitLossRequest(today))).value(u"revenueTotal"_s).toDouble();
    EXPECT_DOUBLE_EQ(after - before, 300);
    const QJsonObject cash = fetch(RF::cashBookRequest(u"1110"_s, thisMonth, today));
    EXPECT_DOUBLE_EQ(cash.value(u"closing"_s).toDouble(), 5040 + 345);
}

// What each party owes by age, the best customers of a month and a month's cash flow,
// from the documents: the customer owes 1,150 + 1,035 less the 500 received, set against
// its newest invoices first; the supplier 2,300 less the 1,000 paid on account.
TEST_F(Books, AgingTopCustomersAndCashFlowFromTheDocuments)
{
    // Days past due as of today (an invoice not yet due is current).
    const auto bucketOf = [&](const QDate& due) {
        const qint64 late = due.daysTo(today);
        return late <= 0 ? 0 : late <= 30 ? 1 : late <= 60 ? 2 : late <= 90 ? 3 : 4;
    };
    const QString keys[] = {u"current"_s, u"days1to30"_s, u"days31to60"_s, u"days61to90"_s, u"over90"_s};
    struct Side {
        const char* side;
        QString party;
        std::vector<std::pair<QDate, double>> owed; // due date, open amount
    };
    const Side sides[] = {
        {"ar", u"রহিম স্টোর"_s, {{thisMonth.addDays(9), 1035}, {lastMonth.addDays(4), 1150 - 500}}},
        {"ap", u"Karim Traders"_s, {{lastMonth.addDays(5), 2300 - 1000}}},
    };
    for (const Side& s : sides) {
        SCOPED_TRACE(s.side);
        double want[5] = {0, 0, 0, 0, 0};
        for (const auto& [due, amount] : s.owed)
            want[bucketOf(due)] += amount;
        const QJsonObject report = fetch(RF::agingRequest(QString::fromLatin1(s.side)));
        const QJsonArray rows = report.value(u"rows"_s).toArray();
        ASSERT_EQ(rows.size(), 1);
        const QVariantMap view = RF::aging(report);
        const QVariantMap row = view.value(u"rows"_s).toList().at(0).toMap();
        EXPECT_EQ(row.value(u"name"_s).toString(), s.party);
        double total = 0;
        for (int k = 0; k < 5; ++k) {
            EXPECT_DOUBLE_EQ(row.value(keys[k]).toDouble(), want[k]) << keys[k].toStdString();
            EXPECT_DOUBLE_EQ(view.value(u"totals"_s).toMap().value(keys[k]).toDouble(), want[k]) << keys[k].toStdString();
            total += want[k];
        }
        EXPECT_DOUBLE_EQ(row.value(u"total"_s).toDouble(), total);
    }

    struct Month {
        QDate month;
        double revenue;
        int invoices;
        double operating, financing;
    };
    const Month months[] = {
        // The voided sale, the draft and the walk-in counter sale are no customer's; in
        // cash: the counter sale 240, rent −700, the supplier paid −1,000 (the voided
        // entry's −300 and its reversal net out); the capital of 5,000 is financing.
        {thisMonth, 1035, 1, 240 - 700 - 1000, 5000},
        {lastMonth, 1150, 1, 500, 0},
        {emptyMonth, 0, 0, 0, 0},
    };
    for (const Month& m : months) {
        SCOPED_TRACE(m.month.toString(Qt::ISODate).toStdString());
        const QDate end = m.month.addMonths(1).addDays(-1);
        const QJsonObject top = fetch(RF::listRequest(u"top-customers"_s, u"top_customers"_s, m.month, end));
        const QJsonArray rows = top.value(u"rows"_s).toArray();
        ASSERT_EQ(rows.size(), m.invoices ? 1 : 0);
        if (m.invoices) {
            EXPECT_EQ(rows[0].toObject().value(u"customer"_s).toString(), u"রহিম স্টোর"_s);
            EXPECT_EQ(rows[0].toObject().value(u"invoiceCount"_s).toInt(), m.invoices);
            EXPECT_DOUBLE_EQ(rows[0].toObject().value(u"revenue"_s).toDouble(), m.revenue);
        }
        EXPECT_DOUBLE_EQ(top.value(u"total"_s).toDouble(), m.revenue);
        const QVariantMap flow = RF::cashFlow(fetch(RF::cashFlowRequest(m.month, end)));
        EXPECT_DOUBLE_EQ(flow.value(u"operating"_s).toDouble(), m.operating);
        EXPECT_DOUBLE_EQ(flow.value(u"investing"_s).toDouble(), 0);
        EXPECT_DOUBLE_EQ(flow.value(u"financing"_s).toDouble(), m.financing);
        EXPECT_DOUBLE_EQ(flow.value(u"net"_s).toDouble(), m.operating + m.financing);
    }
}

// Pay, microfinance and the online shop post to the same books: a month's payroll run
// approved, paid and then reversed, with a salary advance it recovers from; a samity
// loan disbursed and an instalment collected; a savings account opened, paid into and
// drawn on; an online order delivered and paid in cash (one only confirmed posts
// nothing). Each moves the trial balance by the sums worked out here.
TEST_F(Books, PayrollSamityAndOnlineOrdersPostTheirEntries)
{
    const auto moved = [](std::map<QString, double> after, const std::map<QString, double>& before) {
        for (const auto& [code, b] : before)
            after[code] -= b;
        std::map<QString, double> out;
        for (const auto& [code, d] : after)
            if (std::abs(d) > 0.004)
                out[code] = std::round(d * 100) / 100;
        return out;
    };
    // The books' entries also go to the change log, as the demo company's do: opening the
    // starting chart's accounts they post to moves no entry to another account.
    standIn.postsJournal = true;
    standIn.postJournal();
    const std::map<QString, double> start = balances();
    const QString todayText = today.toString(Qt::ISODate);

    // Payroll of last month: a basic of 10,000 (no allowances), 5 % to the provident
    // fund, and 1,000 recovered of a 2,000 advance paid from cash: net 8,500.
    standIn.seedWrite("/hr/employees", "emp-p",
        QJsonObject{{u"fullName"_s, u"Rina"_s}, {u"joinDate"_s, u"2020-01-01"_s}, {u"basicSalary"_s, 10000},
            {u"payType"_s, u"monthly"_s}, {u"status"_s, u"active"_s}});
    standIn.seedWrite("/hr/advances", "adv-p",
        QJsonObject{{u"employeeId"_s, u"emp-p"_s}, {u"amount"_s, 2000}, {u"recoveredAmount"_s, 0}, {u"instalmentAmount"_s, 1000},
            {u"status"_s, u"active"_s}, {u"advanceDate"_s, todayText}, {u"paymentMethod"_s, u"cash"_s}});
    const std::string run = call("/hr/payroll", {{u"year"_s, lastMonth.year()}, {u"month"_s, lastMonth.month()}})
                                .value(u"id"_s).toString().toStdString();
    ASSERT_FALSE(run.empty());
    EXPECT_EQ(moved(balances(), start), (std::map<QString, double>{{u"1110"_s, -2000}, {u"1160"_s, 2000}}))
        << "a run not yet approved books nothing; the advance is money lent";
    call("/hr/payroll/" + run + "/approve", {});
    call("/hr/payroll/" + run + "/pay", {{u"paymentMethod"_s, u"cash"_s}});
    const std::map<QString, double> paid = balances();
    EXPECT_EQ(moved(paid, start), (std::map<QString, double>{{u"1110"_s, -2000 - 8500}, {u"1160"_s, 2000 - 1000},
                                      {u"2140"_s, -500}, {u"5310"_s, 10000}}));
    const QVariantMap pl = RF::profitLossFromServer(fetch(RF::profitLossRequest(lastMonth)));
    EXPECT_DOUBLE_EQ(pl.value(u"expensesTotal"_s).toDouble(), 10000) << "the salaries are last month's";
    call("/hr/payroll/" + run + "/reverse", {{u"reason"_s, u"wrong month"_s}});
    EXPECT_EQ(moved(balances(), start), (std::map<QString, double>{{u"1110"_s, -2000}, {u"1160"_s, 2000}}))
        << "the reversal takes back the run and its payment; the advance is owed whole again";

    // A samity loan of 12,000 at 2 % a month flat for 12 months: 14,880 payable in
    // 1,240 instalments; one collected is 1,000 of principal and 240 of interest.
    const std::map<QString, double> beforeSamity = balances();
    const std::string loan = call("/samity/loans/apply",
        {{u"memberId"_s, u"m-1"_s}, {u"principal"_s, 12000}, {u"interestMethod"_s, u"flat"_s}, {u"interestRate"_s, 2},
            {u"term"_s, 12}, {u"installmentType"_s, u"monthly"_s}}).value(u"id"_s).toString().toStdString();
    call("/samity/loans/" + loan + "/approve", {});
    call("/samity/loans/" + loan + "/disburse", {{u"disbursedDate"_s, todayText}});
    call("/samity/loans/collect", {{u"loanId"_s, QString::fromStdString(loan)}, {u"amount"_s, 1240}, {u"txnDate"_s, todayText}});
    const QString account = call("/samity/savings/accounts",
        {{u"memberId"_s, u"m-1"_s}, {u"openingDeposit"_s, 500}, {u"openedDate"_s, todayText}}).value(u"id"_s).toString();
    call("/samity/savings/transactions", {{u"accountId"_s, account}, {u"type"_s, u"deposit"_s}, {u"amount"_s, 300}, {u"txnDate"_s, todayText}});
    call("/samity/savings/transactions", {{u"accountId"_s, account}, {u"type"_s, u"withdraw"_s}, {u"amount"_s, 200}, {u"txnDate"_s, todayText}});
    EXPECT_EQ(moved(balances(), beforeSamity), (std::map<QString, double>{{u"1110"_s, -12000 + 1240 + 500 + 300 - 200},
                                                   {u"1170"_s, 12000 - 1000}, {u"2150"_s, -(500 + 300 - 200)}, {u"4300"_s, -240}}));

    // An online order of 2 Rice at 150 and 60 for delivery, delivered and paid in cash:
    // 360 of sales, the rice's cost of 2 × 60 out of inventory.
    const std::map<QString, double> beforeShop = balances();
    const auto order = [&](const char* id, const char* status) {
        standIn.seedWrite("/ecommerce/orders", id,
            QJsonObject{{u"orderNumber"_s, QString::fromLatin1(id)}, {u"status"_s, QString::fromLatin1(status)},
                {u"paymentMethod"_s, u"cod"_s}, {u"paymentStatus"_s, u"paid"_s}, {u"subtotal"_s, 300}, {u"deliveryCharge"_s, 60},
                {u"totalAmount"_s, 360}, {u"createdAt"_s, day(today, 9)},
                {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, u"prd-a"_s}, {u"quantity"_s, 2}, {u"unitPrice"_s, 150}}}}});
    };
    order("WEB-1", "delivered");
    order("WEB-2", "confirmed");
    EXPECT_EQ(moved(balances(), beforeShop),
        (std::map<QString, double>{{u"1110"_s, 360}, {u"1150"_s, -120}, {u"4100"_s, -360}, {u"5100"_s, 120}}));

    expectEveryEntryBalances();
    // What the change log carries is these books: its lines, with the manual entry this
    // fixture writes without logging it (5,000 of capital paid in in cash), sum to the
    // trial balance.
    std::map<QString, double> logged{{u"1110"_s, 5000}, {u"3100"_s, -5000}};
    for (const auto& [id, line] : standIn.rows("journal_entry_lines")) {
        const auto account = standIn.record(line.value(u"account_id"_s).toString().toStdString());
        ASSERT_TRUE(account) << "line " << id << " names no account the server has";
        logged[account->body.value(u"code"_s).toString()]
            += line.value(u"debit_amount"_s).toDouble() - line.value(u"credit_amount"_s).toDouble();
    }
    const auto text = [](const std::map<QString, double>& m) {
        QStringList out;
        for (const auto& [code, b] : m)
            out << u"%1: %2"_s.arg(code).arg(b, 0, 'f', 2);
        return out.join(u", "_s).toStdString();
    };
    EXPECT_EQ(text(moved(logged, {})), text(moved(balances(), {})));
}

// A reducing loan repays mostly interest at first: each collection books the principal
// and interest of the instalments it settles, as the schedule worked out here splits
// them (12,000 at 2 % a month over 12 months, the annuity to the paisa).
TEST_F(Books, AReducingLoansCollectionsBookTheScheduleSplit)
{
    const auto cents = [](double x) { return std::floor(x * 100 + 0.5 + 1e-9) / 100; };
    const double instalment = cents(12000 * 0.02 / (1 - std::pow(1.02, -12)));
    ASSERT_DOUBLE_EQ(instalment, 1134.72);
    const double interest1 = 240, principal1 = cents(instalment - interest1); // 894.72
    const double interest2 = cents((12000 - principal1) * 0.02);               // 222.11
    const double principal2 = cents(instalment - interest2);                   // 912.61
    // Two instalments and a half of the third: its half is half its principal.
    const double interest3 = cents((12000 - principal1 - principal2) * 0.02);
    const double principal3 = cents(instalment - interest3);
    const double half = cents(instalment / 2);
    const double principalHalf = cents(half * principal3 / instalment);

    std::map<QString, double> before = balances(); // an account not yet used reads 0
    const QString todayText = today.toString(Qt::ISODate);
    const std::string loan = call("/samity/loans/apply",
        {{u"memberId"_s, u"m-1"_s}, {u"principal"_s, 12000}, {u"interestMethod"_s, u"reducing"_s}, {u"interestRate"_s, 2},
            {u"term"_s, 12}, {u"installmentType"_s, u"monthly"_s}}).value(u"id"_s).toString().toStdString();
    call("/samity/loans/" + loan + "/approve", {});
    call("/samity/loans/" + loan + "/disburse", {{u"disbursedDate"_s, todayText}});
    call("/samity/loans/collect", {{u"loanId"_s, QString::fromStdString(loan)}, {u"amount"_s, cents(2 * instalment)}, {u"txnDate"_s, todayText}});
    call("/samity/loans/collect", {{u"loanId"_s, QString::fromStdString(loan)}, {u"amount"_s, half}, {u"txnDate"_s, todayText}});
    std::map<QString, double> after = balances();
    const auto movedOf = [&](const char* code) { return cents(after[QString::fromLatin1(code)] - before[QString::fromLatin1(code)]); };
    EXPECT_DOUBLE_EQ(movedOf("1170"), cents(12000 - principal1 - principal2 - principalHalf)) << "the loan still owed";
    EXPECT_DOUBLE_EQ(movedOf("4300"), -cents(interest1 + interest2 + (half - principalHalf))) << "the interest earned";
    EXPECT_DOUBLE_EQ(movedOf("1110"), cents(-12000 + 2 * instalment + half));
    expectEveryEntryBalances();
}

// The days the server writes itself follow its clock, in the company's zone: at 02:00 UTC
// on 11 March it is still the 10th in New York, where the company is (and already the
// 11th where this program runs). A run of March approved and paid then is booked on the
// 10th; a loan approved then was approved on the 10th.
TEST_F(Books, TheDaysTheServerWritesFollowItsClockInTheCompanysZone)
{
    struct ClockBack {
        ~ClockBack() { test::setStandInClock(QDateTime()); }
    } clockBack;
    call("/settings", {{u"timezone"_s, u"America/New_York"_s}}, "PATCH");
    const QDateTime at(QDate(2026, 3, 11), QTime(2, 0), QTimeZone::utc());
    test::setStandInClock(at);
    const QDate companyDay(2026, 3, 10);
    ASSERT_EQ(at.toTimeZone(QTimeZone("America/New_York")).date(), companyDay);

    standIn.seedWrite("/hr/employees", "emp-z",
        QJsonObject{{u"fullName"_s, u"Rina"_s}, {u"joinDate"_s, u"2020-01-01"_s}, {u"basicSalary"_s, 10000},
            {u"payType"_s, u"monthly"_s}, {u"status"_s, u"active"_s}});
    const std::string run = call("/hr/payroll", {{u"year"_s, 2026}, {u"month"_s, 3}}).value(u"id"_s).toString().toStdString();
    ASSERT_FALSE(run.empty());
    call("/hr/payroll/" + run + "/approve", {});
    call("/hr/payroll/" + run + "/pay", {{u"paymentMethod"_s, u"cash"_s}});
    int booked = 0;
    for (const auto& e : standIn.journal())
        if (e.docId == run) {
            EXPECT_EQ(e.date.toString(Qt::ISODate), companyDay.toString(Qt::ISODate)) << e.number.toStdString();
            ++booked;
        }
    EXPECT_EQ(booked, 2) << "the run's salaries and their payment";

    const std::string loan = call("/samity/loans/apply",
        {{u"memberId"_s, u"m-1"_s}, {u"principal"_s, 1000}, {u"interestRate"_s, 1}, {u"term"_s, 2}}).value(u"id"_s).toString().toStdString();
    EXPECT_EQ(call("/samity/loans/" + loan + "/approve", {}).value(u"approvedDate"_s).toString(), u"2026-03-10"_s);
}

// The table reports from the documents above, for a month with sales and an empty one:
// this month's counter sale (2 Rice, 240, at 00:30 on the 1st) and credit sale (4 Rice at
// 250 less 10 %: 900 net of its VAT, at 10:00 the same day), each Rice at its cost of 60; last month's sale of
// 10 at 100 (1,000 net) and the bill of 2,300 from Karim Traders; a return of 230 to him on
// this month's 15th; two batches in stock, one due within the 90 days asked, one after.
TEST_F(Books, TableReportsFromTheDocuments)
{
    standIn.seedRecord("/purchasing/returns", "pr-t", QJsonObject{{u"grnNumber"_s, u"PR-SRV-1"_s}, {u"contactId"_s, u"sup-a"_s},
        {u"receivedDate"_s, day(thisMonth.addDays(14), 11)}, {u"totalAmount"_s, -230}});
    const auto batch = [&](const char* id, int daysLeft, double qty) {
        standIn.seedRecord("/inventory/batches", id, QJsonObject{{u"productId"_s, u"prd-a"_s}, {u"productName"_s, u"Rice"_s},
            {u"batchNumber"_s, QString::fromLatin1(id)}, {u"expiryDate"_s, today.addDays(daysLeft).toString(Qt::ISODate)},
            {u"currentQty"_s, qty}, {u"purchaseRate"_s, 60}, {u"status"_s, u"active"_s}});
    };
    batch("B-SOON", 20, 5);
    batch("B-LATE", 120, 7);
    const auto rowsOf = [&](const char* menu, QDate from, QDate to, QVariantMap* totals = nullptr) {
        const QVariantMap def = tabularReportFor(QString::fromLatin1(menu))->toVariant();
        const QJsonObject report = fetch(RF::tabularRequest(def, from, to));
        if (totals)
            for (const QVariant& t : RF::tabular(report, def).value(u"totals"_s).toList())
                totals->insert(t.toMap().value(u"label"_s).toString(), t.toMap().value(u"value"_s));
        std::vector<QJsonObject> out;
        for (const QJsonValue& v : report.value(u"rows"_s).toArray())
            out.push_back(v.toObject());
        return out;
    };
    const QDate thisEnd = thisMonth.addMonths(1).addDays(-1), emptyEnd = emptyMonth.addMonths(1).addDays(-1);
    const double cost = 60;

    // Profit by product and by invoice.
    QVariantMap totals;
    auto products = rowsOf("reports.product_profit", thisMonth, thisEnd, &totals);
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].value(u"label"_s).toString(), u"Rice"_s);
    EXPECT_DOUBLE_EQ(products[0].value(u"quantity"_s).toDouble(), 2 + 4);
    EXPECT_DOUBLE_EQ(products[0].value(u"revenue"_s).toDouble(), 240 + 900);
    EXPECT_DOUBLE_EQ(products[0].value(u"profit"_s).toDouble(), 240 + 900 - 6 * cost);
    EXPECT_DOUBLE_EQ(totals.value(u"table_report.total_sales"_s).toDouble(), 1140);
    EXPECT_DOUBLE_EQ(totals.value(u"table_report.total_cost"_s).toDouble(), 6 * cost);
    EXPECT_DOUBLE_EQ(totals.value(u"table_report.total_profit"_s).toDouble(), 1140 - 6 * cost);
    const auto invoices = rowsOf("reports.invoice_profit", thisMonth, thisEnd);
    ASSERT_EQ(invoices.size(), 2u) << "the voided sale and the draft are no sales";
    struct Sale {
        QString number;
        QDate day;
        double revenue, profit;
    };
    const Sale sales[] = {{u"POS-M1"_s, thisMonth, 240, 240 - 2 * cost}, {u"INV-M1"_s, thisMonth, 900, 900 - 4 * cost}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(invoices[i].value(u"label"_s).toString(), sales[i].number);
        EXPECT_EQ(invoices[i].value(u"date"_s).toString(), sales[i].day.toString(Qt::ISODate)) << "the company's day";
        EXPECT_DOUBLE_EQ(invoices[i].value(u"revenue"_s).toDouble(), sales[i].revenue);
        EXPECT_DOUBLE_EQ(invoices[i].value(u"profit"_s).toDouble(), sales[i].profit);
    }
    const auto lastInvoices = rowsOf("reports.invoice_profit", lastMonth, thisMonth.addDays(-1));
    ASSERT_EQ(lastInvoices.size(), 1u);
    EXPECT_DOUBLE_EQ(lastInvoices[0].value(u"profit"_s).toDouble(), 1000 - 10 * cost);
    const auto moved = rowsOf("reports.product_movement", thisMonth, thisEnd);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_DOUBLE_EQ(moved[0].value(u"quantity"_s).toDouble(), 6);
    EXPECT_EQ(moved[0].value(u"lastSold"_s).toString(), thisMonth.toString(Qt::ISODate));

    // Purchases by supplier and the returns to them.
    QVariantMap bought;
    const auto suppliers = rowsOf("reports.purchase_breakdown", lastMonth, thisMonth.addDays(-1), &bought);
    ASSERT_EQ(suppliers.size(), 1u);
    EXPECT_EQ(suppliers[0].value(u"label"_s).toString(), u"Karim Traders"_s);
    EXPECT_EQ(suppliers[0].value(u"docCount"_s).toInt(), 1);
    EXPECT_DOUBLE_EQ(suppliers[0].value(u"amount"_s).toDouble(), 2300);
    EXPECT_DOUBLE_EQ(bought.value(u"table_report.total_purchases"_s).toDouble(), 2300);
    QVariantMap back;
    const auto returns = rowsOf("reports.purchase_returns", thisMonth, thisEnd, &back);
    ASSERT_EQ(returns.size(), 1u);
    EXPECT_EQ(returns[0].value(u"documentNo"_s).toString(), u"PR-SRV-1"_s);
    EXPECT_EQ(returns[0].value(u"date"_s).toString(), thisMonth.addDays(14).toString(Qt::ISODate));
    EXPECT_EQ(returns[0].value(u"supplier"_s).toString(), u"Karim Traders"_s);
    EXPECT_DOUBLE_EQ(returns[0].value(u"amount"_s).toDouble(), 230);
    EXPECT_DOUBLE_EQ(back.value(u"table_report.total_returns"_s).toDouble(), 230);

    // Batches due within 90 days of today.
    const auto expiring = rowsOf("reports.expiry", today, today);
    ASSERT_EQ(expiring.size(), 1u);
    EXPECT_EQ(expiring[0].value(u"daysLeft"_s).toInt(), 20);
    EXPECT_DOUBLE_EQ(expiring[0].value(u"quantity"_s).toDouble(), 5);
    EXPECT_DOUBLE_EQ(expiring[0].value(u"value"_s).toDouble(), 5 * cost);

    // The empty month has nothing in any of them.
    for (const char* menu : {"reports.product_profit", "reports.invoice_profit", "reports.product_movement",
             "reports.purchase_breakdown", "reports.purchase_returns"}) {
        QVariantMap none;
        EXPECT_TRUE(rowsOf(menu, emptyMonth, emptyEnd, &none).empty()) << menu;
        for (const QVariant& v : none)
            EXPECT_DOUBLE_EQ(v.toDouble(), 0) << menu;
    }
}

} // namespace books_test
} // namespace brovan
