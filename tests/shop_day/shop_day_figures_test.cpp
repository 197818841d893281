// The demo company's figures as the day opens, across the screens and documents that
// show the same thing: the receivable of the dashboard, of the books and of the
// customer list; and one sale's VAT and seller on its receipt, its A4 invoice and the
// VAT forms (Mushak 6.3, the 6.2 register and the VAT return).
#include "road/demo_server_process.h"

#include "core/auth/auth_service.h"
#include "core/database/db_connection.h"
#include "core/network/api_client.h"
#include "core/utils/business_day.h"
#include "features/accounting/domain/party_dues.h"
#include "features/accounting/providers/party_dues_provider.h"
#include "features/auth/providers/sign_in_flow.h"
#include "features/dashboard/data/dashboard_kpi.h"
#include "features/dashboard/domain/dashboard_figures.h"
#include "features/sales/data/receipt_builder.h"
#include "features/inventory/data/product_repository.h"
#include "features/inventory/domain/stock_report.h"
#include "features/sales/data/invoice_list_query.h"
#include "features/sales/data/receipt_data.h"
#include "support/demo_company.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace brovan {
namespace demo_road_test {

namespace {

class ShopDayFigures : public DemoRoad {
protected:
    void signIn()
    {
        wait(AuthService::login(QString::fromLatin1(DemoCompany::ownerEmail), QString::fromLatin1(DemoCompany::ownerPassword)));
        ASSERT_TRUE(TokenStore::instance().loggedIn());
        wait(SignInFlow::enterApp(std::nullopt));
        ASSERT_TRUE(spinUntil([&] { return scalar(u"SELECT COUNT(*) FROM invoices"_s).toInt() > 0; }, 15000));
        ASSERT_TRUE(spinUntil([&] { return !syncControllerProvider().isSyncing(); }, 20000));
    }
    QJsonObject api(const QString& path, const QUrlQuery& q = {})
    {
        const QJsonValue body = wait(ApiClient::instance().getData(path, q)).body;
        return body.toObject().value(u"data"_s).isObject() ? body.toObject().value(u"data"_s).toObject() : body.toObject();
    }
    QJsonObject report(const QString& name, bool period)
    {
        const QString today = BusinessDay::today().toString(Qt::ISODate);
        QUrlQuery q;
        if (period)
            q.addQueryItem(u"fromDate"_s, today);
        q.addQueryItem(period ? u"toDate"_s : u"asOfDate"_s, today);
        return api(u"/accounting/reports/"_s + name, q);
    }
    static QString pdfText(const QByteArray& pdf)
    {
        QTemporaryDir dir;
        const QString path = dir.path() + u"/invoice.pdf"_s;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(pdf);
        f.close();
        QProcess p;
        p.start(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

} // namespace

// The dashboard's receivable (the server's books), the trial balance's receivable
// account, the customer list's dues and the device's own figure are one figure.
TEST_F(ShopDayFigures, TheReceivableIsOneFigureOnEveryScreen)
{
    signIn();
    const auto kpi = wait(fetchDashboardKpi(ApiClient::instance()));
    ASSERT_TRUE(kpi);
    double ledger = 0;
    for (const QJsonValue& v : report(u"trial-balance"_s, false).value(u"rows"_s).toArray())
        if (v.toObject().value(u"code"_s).toString() == u"1200"_s)
            ledger = v.toObject().value(u"balance"_s).toDouble();
    QUrlQuery q;
    q.addQueryItem(u"type"_s, u"customer"_s);
    q.addQueryItem(u"limit"_s, u"1000"_s);
    double listed = 0;
    for (const double due : serverDuesFromJson(wait(ApiClient::instance().getData(u"/accounting/contacts"_s, q)).body))
        listed += due;
    const DashboardStats local = wait(databaseProvider().run([](DbConnection& c) {
        return computeDashboardStats(c, QDateTime::currentDateTime());
    }));
    EXPECT_GT(ledger, 0);
    EXPECT_NEAR(kpi->receivable, ledger, 0.005) << "the dashboard's receivable is the books'";
    EXPECT_NEAR(listed, ledger, 0.005) << "the customer list's dues are the books' receivable";
    EXPECT_NEAR(local.receivable, ledger, 0.005) << "this device's receivable is the books'";

    // The sales list's due counts something else, and says so ("unpaid on these
    // invoices"): every listed invoice's total less what was paid on it, drafts too,
    // and no opening balance or payment on account. On the demo the two reconcile to the
    // paisa: the list's unpaid, less that of its drafts and voided ones, plus the
    // customers' opening balances, less the payments on account that no invoice carries
    // (the confirmed payments beyond what the synced invoices say was paid on them).
    const InvoiceListFigures list = wait(databaseProvider().run([](DbConnection& c) {
        return InvoiceListQuery::readFigures(c, InvoiceListFilter{});
    }));
    const auto sum = [&](const QString& sql) { return scalar(sql).toDouble(); };
    const QString rate = u"(CASE WHEN currency IS NULL OR UPPER(TRIM(currency)) IN ('', 'BDT') OR COALESCE(exchange_rate, 0) <= 0"
                         u" THEN 1.0 ELSE exchange_rate END)"_s;
    const double notOwed = sum(u"SELECT TOTAL((grand_total - paid_amount) * "_s + rate
        + u") FROM invoices WHERE LOWER(status) IN ('draft', 'voided') OR customer_id IS NULL"_s);
    const double openings = sum(u"SELECT TOTAL(opening_balance) FROM customers WHERE contact_type IN ('customer', 'both')"_s);
    const double onAccount = sum(u"SELECT TOTAL(amount * "_s + rate + u") FROM customer_payments WHERE status = 'confirmed'"_s)
        - sum(u"SELECT TOTAL(paid_amount * "_s + rate + u") FROM invoices WHERE customer_id IS NOT NULL"
              u" AND remote_id IS NOT NULL AND LOWER(status) NOT IN ('draft', 'voided')"_s);
    EXPECT_GT(openings, 0);
    EXPECT_GT(onAccount, 0) << "the demo has payments on account";
    EXPECT_NEAR(list.due - notOwed + openings - onAccount, listed, 0.005)
        << "the sales list's unpaid (" << list.due << ") does not reconcile with the customers' dues (" << listed << ")";
}

// Each party's due as this device works it out from the documents and payments it
// pulled (what the party pages show while the server cannot be asked) is the due the
// server's list gives it, customer by customer and supplier by supplier: the demo's
// documents, payments, returns and opening balances tell one story on both sides.
TEST_F(ShopDayFigures, EachPartysDueHereIsTheServersDue)
{
    signIn();
    const LocalDues local = wait(databaseProvider().run([](DbConnection& c) { return PartyDuesProvider::readLocalDues(c); }));
    for (const bool customers : {true, false}) {
        QUrlQuery q;
        q.addQueryItem(u"type"_s, customers ? u"customer"_s : u"vendor"_s);
        q.addQueryItem(u"limit"_s, u"1000"_s);
        const ServerDueMap server = serverDuesFromJson(wait(ApiClient::instance().getData(u"/accounting/contacts"_s, q)).body);
        int compared = 0, owing = 0;
        for (const DueParty& p : local.parties) {
            if (!p.remoteId || !server.contains(*p.remoteId))
                continue;
            ++compared;
            const double theirs = server.value(*p.remoteId);
            owing += theirs > 0.005;
            EXPECT_NEAR((customers ? local.customers : local.suppliers).value(p.id, 0.0), theirs, 0.005)
                << (customers ? "customer " : "supplier ") << p.remoteId->toStdString();
        }
        EXPECT_EQ(compared, server.size()) << "a listed party did not reach this device";
        EXPECT_GT(owing, 5);
    }
}

// The receipt sale: 1235 of lines, 35 off, 62.50 VAT, 1262.50 in all, the same on the
// receipt, the A4 invoice, Mushak 6.3, the 6.2 register and the VAT return, each row of
// which adds up; and the same seller on the receipt and on Mushak 6.3.
TEST_F(ShopDayFigures, OneSaleHasOneVatAndOneSellerOnEveryDocument)
{
    signIn();
    const auto invoice = wait(databaseProvider().run([](DbConnection& c) {
        return c.selectOneOrNull(InvoicesTable(), u"WHERE invoice_number = 'INV-NB-50021'"_s);
    }));
    ASSERT_TRUE(invoice) << "the receipt sale did not reach this device";
    ASSERT_TRUE(invoice->remoteId);
    const auto items = wait(databaseProvider().run([id = invoice->id](DbConnection& c) {
        return c.select(InvoiceItemsTable(), u"WHERE invoice_id = ?"_s, {id});
    }));
    const auto settings = wait(databaseProvider().run([](DbConnection& c) {
        return c.selectOneOrNull(AppSettingsTable(), QString());
    }));
    ASSERT_TRUE(settings);
    const ReceiptData receipt = invoiceReceiptData(*invoice, items, settings, std::nullopt);
    EXPECT_NEAR(receipt.subTotal, 1235, 0.005);
    EXPECT_NEAR(receipt.discount, 35, 0.005);
    EXPECT_NEAR(receipt.vat, 62.5, 0.005) << "the receipt's VAT";
    EXPECT_NEAR(receipt.grandTotal, 1262.5, 0.005);
    const QString a4 = pdfText(wait(buildInvoicePdf({}, {}, {}, *invoice, items, settings)));
    EXPECT_TRUE(a4.contains(u"62.50"_s)) << "the A4 invoice's VAT:\n" << a4.toStdString();
    EXPECT_TRUE(a4.contains(u"1262.50"_s));

    const QJsonObject m63 = api(u"/accounting/reports/mushak-6-3/"_s + *invoice->remoteId);
    EXPECT_NEAR(m63.value(u"vatAmount"_s).toDouble(), receipt.vat, 0.005) << "Mushak 6.3's VAT";
    EXPECT_NEAR(m63.value(u"subtotal"_s).toDouble() - m63.value(u"discountAmount"_s).toDouble() + m63.value(u"vatAmount"_s).toDouble(),
        m63.value(u"totalAmount"_s).toDouble(), 0.005)
        << "Mushak 6.3 does not add up";
    EXPECT_EQ(m63.value(u"sellerNameBn"_s).toString(), receipt.businessName) << "two sellers for one sale";

    const QJsonObject m62 = report(u"mushak-6-2"_s, true);
    bool listed = false;
    for (const QJsonValue& v : m62.value(u"rows"_s).toArray()) {
        const QJsonObject r = v.toObject();
        EXPECT_NEAR(r.value(u"netTaxable"_s).toDouble() + r.value(u"outputVat"_s).toDouble(), r.value(u"totalAmount"_s).toDouble(), 0.005)
            << "6.2 row " << r.value(u"invoiceNumber"_s).toString().toStdString();
        if (r.value(u"invoiceNumber"_s).toString() == invoice->invoiceNumber) {
            listed = true;
            EXPECT_NEAR(r.value(u"outputVat"_s).toDouble(), receipt.vat, 0.005) << "6.2's VAT";
        }
    }
    EXPECT_TRUE(listed) << "the sale is not on the 6.2 register";
    const QJsonObject totals = m62.value(u"totals"_s).toObject();
    EXPECT_NEAR(totals.value(u"netTaxable"_s).toDouble() + totals.value(u"outputVat"_s).toDouble(),
        totals.value(u"totalAmount"_s).toDouble(), 0.005)
        << "6.2's total line does not add up";

    listed = false;
    for (const QJsonValue& v : report(u"vat-return"_s, true).value(u"salesRows"_s).toArray()) {
        const QJsonObject r = v.toObject();
        EXPECT_NEAR(r.value(u"subtotal"_s).toDouble() - r.value(u"discountAmount"_s).toDouble() + r.value(u"outputVat"_s).toDouble(),
            r.value(u"totalAmount"_s).toDouble(), 0.005)
            << "VAT return row " << r.value(u"invoiceNumber"_s).toString().toStdString();
        if (r.value(u"invoiceNumber"_s).toString() == invoice->invoiceNumber) {
            listed = true;
            EXPECT_NEAR(r.value(u"outputVat"_s).toDouble(), receipt.vat, 0.005) << "the VAT return's VAT";
        }
    }
    EXPECT_TRUE(listed) << "the sale is not on the VAT return";
}

// Low and out of stock, one definition on every screen: the product list, the stock
// report and the dashboard's low-stock figure count the same products (out: none left;
// low: some left, at or under the reorder level), and no product is both.
TEST_F(ShopDayFigures, LowAndOutOfStockAreCountedAlikeOnEveryScreen)
{
    signIn();
    const auto [list, report, dash, outRows, lowRows] = wait(databaseProvider().run([](DbConnection& c) {
        return std::tuple{ProductRepository::readPage(c, ProductQuery{}).summary,
            StockReport::compute(c.select(ProductsTable(), u"WHERE is_active = 1"_s), QString(), false),
            computeDashboardStats(c, QDateTime::currentDateTime()),
            c.scalar(u"SELECT COUNT(*) FROM products WHERE is_active = 1 AND track_inventory = 1 AND current_stock <= 0"_s).toInt(),
            c.scalar(u"SELECT COUNT(*) FROM products WHERE is_active = 1 AND track_inventory = 1 AND current_stock > 0"
                     u" AND reorder_level > 0 AND current_stock <= reorder_level"_s).toInt()};
    }));
    ASSERT_GT(outRows, 0) << "the demo has products out of stock";
    ASSERT_GT(lowRows, 0) << "and products running low";
    EXPECT_EQ(list.outCount, outRows);
    EXPECT_EQ(list.lowCount, lowRows);
    EXPECT_EQ(report.outCount, outRows) << "the stock report's out";
    EXPECT_EQ(report.lowCount, lowRows) << "the stock report's low counts the out-of-stock too";
    EXPECT_EQ(dash.lowStockCount, lowRows) << "the dashboard's low stock";
}

} // namespace demo_road_test
} // namespace brovan
