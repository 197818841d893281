// The books of a shop's day on every side, against the demo company's server program and
// a real encrypted file. After each write (two counter sales, a credit invoice, an
// expense) the trial balance this device keeps (its journal, which the change log fills)
// moves by the figures worked out here and is the server's to the paisa; the trial
// balance screen shows the server's and says it balances; this month's profit and loss,
// on the screen and from the local books, is the month's movement of the trial balance's
// income and expense accounts.
#include "road/demo_server_process.h"

#include "core/auth/auth_service.h"
#include "core/network/api_client.h"
#include "core/ui/line_row_controller.h"
#include "core/utils/business_day.h"
#include "features/accounting/data/accounting_repository.h"
#include "features/accounting/domain/party_dues.h"
#include "features/accounting/providers/expense_controllers.h"
#include "features/accounting/providers/party_profile_controller.h"
#include "features/accounting/providers/payment_form_controller.h"
#include "features/accounting/providers/report_controller.h"
#include "features/auth/providers/sign_in_flow.h"
#include "features/dashboard/data/dashboard_kpi.h"
#include "features/dashboard/domain/dashboard_figures.h"
#include "features/sales/data/receipt_builder.h"
#include "features/sales/data/receipt_data.h"
#include "features/sales/providers/fast_billing_controller.h"
#include "features/sales/providers/new_sale_controller.h"
#include "features/sales/providers/sale_pickers.h"
#include "support/demo_company.h"
#include "support/pdf_readback.h"

#include <QDate>
#include <QJsonArray>
#include <QSignalSpy>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace brovan {
namespace shop_day_books_test {

using namespace demo_road_test;

using Balances = std::map<QString, double>;

double cents(double v) { return std::round(v * 100) / 100; }

// The accounts whose balances differ by a paisa or more, as "code: a / b".
QString differences(const Balances& a, const Balances& b)
{
    std::set<QString> codes;
    for (const Balances* m : {&a, &b})
        for (const auto& [code, v] : *m)
            codes.insert(code);
    QStringList out;
    for (const QString& code : codes) {
        const double x = a.count(code) ? a.at(code) : 0, y = b.count(code) ? b.at(code) : 0;
        if (std::abs(x - y) >= 0.005)
            out << u"%1: %2 / %3"_s.arg(code).arg(x, 0, 'f', 2).arg(y, 0, 'f', 2);
    }
    return out.join(u", "_s);
}

class ShopDayBooks : public DemoRoad {
protected:
    struct ServerTb {
        Balances balance;
        std::map<QString, QString> type; // code -> account type
        double debit = 0, credit = 0;
        bool balanced = false;
    };
    ServerTb serverTb(const QDate& asOf)
    {
        QUrlQuery q;
        q.addQueryItem(u"asOfDate"_s, asOf.toString(Qt::ISODate));
        const QJsonObject tb
            = wait(ApiClient::instance().getData(u"/accounting/reports/trial-balance"_s, q)).body.toObject().value(u"data"_s).toObject();
        ServerTb out;
        for (const QJsonValue& v : tb.value(u"rows"_s).toArray()) {
            const QJsonObject r = v.toObject();
            out.balance[r.value(u"code"_s).toString()] = r.value(u"balance"_s).toDouble();
            out.type[r.value(u"code"_s).toString()] = r.value(u"accountType"_s).toString();
        }
        out.debit = tb.value(u"totalDebit"_s).toDouble();
        out.credit = tb.value(u"totalCredit"_s).toDouble();
        out.balanced = tb.value(u"isBalanced"_s).toBool();
        return out;
    }
    Balances localTb()
    {
        Balances out;
        const AccountBalances b = wait(AccountingRepository(databaseProvider()).getAccountBalances());
        for (auto it = b.begin(); it != b.end(); ++it)
            if (std::abs(it.value()) >= 0.005)
                out[it.key()] = it.value();
        return out;
    }

    // The checks of one moment: `moved` is what the day has moved since the morning, by
    // account code (debit less credit), worked out by hand.
    void checkBooks(const char* step, const Balances& moved)
    {
        SCOPED_TRACE(step);
        const QDate today = BusinessDay::today();
        Balances want = morning;
        for (const auto& [code, amount] : moved)
            want[code] = cents(want[code] + amount);
        // The write reaches the server, which posts its entries; the change log brings
        // them here.
        ServerTb server;
        Balances local;
        spinUntil([&] {
            server = serverTb(today);
            local = localTb();
            return differences(local, server.balance).isEmpty() && differences(local, want).isEmpty();
        });
        EXPECT_TRUE(differences(server.balance, want).isEmpty()) << "the server's books did not move by the day's figures: " << differences(server.balance, want).toStdString();
        EXPECT_TRUE(differences(local, server.balance).isEmpty()) << "the local trial balance is not the server's: " << differences(local, server.balance).toStdString();
        EXPECT_TRUE(server.balanced);
        EXPECT_NEAR(server.debit, server.credit, 0.005);

        // The receivable is one figure: the books' (its 1200 account), the dashboard's,
        // the customers' dues of the customer list and this device's own.
        const double ledger = server.balance.count(u"1200"_s) ? server.balance.at(u"1200"_s) : 0;
        double owed = 0, here = 0;
        std::optional<DashboardKpi> kpi;
        spinUntil([&] {
            QUrlQuery q;
            q.addQueryItem(u"type"_s, u"customer"_s);
            q.addQueryItem(u"limit"_s, u"1000"_s);
            owed = 0;
            for (const double due : serverDuesFromJson(wait(ApiClient::instance().getData(u"/accounting/contacts"_s, q)).body))
                owed += due;
            kpi = wait(fetchDashboardKpi(ApiClient::instance()));
            here = wait(databaseProvider().run([](DbConnection& c) {
                return computeDashboardStats(c, QDateTime::currentDateTime()).receivable;
            }));
            return kpi && std::abs(owed - ledger) < 0.005 && std::abs(here - ledger) < 0.005
                && std::abs(kpi->receivable - ledger) < 0.005;
        });
        ASSERT_TRUE(kpi);
        EXPECT_NEAR(kpi->receivable, ledger, 0.005) << "the dashboard's receivable is not the books'";
        EXPECT_NEAR(owed, ledger, 0.005) << "the customers' dues are not the books' receivable";
        EXPECT_NEAR(here, ledger, 0.005) << "this device's receivable is not the books'";

        // The screen's trial balance: the server's, every row to the paisa, balanced.
        const QVariantMap screen = wait(FinancialReportController::run(u"trial_balance"_s, {}));
        EXPECT_EQ(screen.value(u"source"_s).toString(), u"live"_s);
        const QVariantMap f = screen.value(u"figures"_s).toMap();
        Balances shown;
        for (const QVariant& e : f.value(u"entries"_s).toList())
            shown[e.toMap().value(u"code"_s).toString()] = e.toMap().value(u"balance"_s).toDouble();
        EXPECT_TRUE(differences(shown, server.balance).isEmpty()) << "the screen's trial balance is not the server's: " << differences(shown, server.balance).toStdString();
        EXPECT_TRUE(f.value(u"balanced"_s).toBool());
        EXPECT_NEAR(f.value(u"totalDebit"_s).toDouble(), server.debit, 0.005);

        // This month's profit and loss is the month's movement of the trial balance's
        // income and expense accounts (to its last day: the statement's own period).
        const QDate first(today.year(), today.month(), 1), last = first.addMonths(1).addDays(-1);
        const ServerTb before = serverTb(first.addDays(-1)), atEnd = serverTb(last);
        double revenue = 0, costs = 0;
        for (const auto& [code, b] : atEnd.balance) {
            const QString type = atEnd.type.at(code);
            const double month = b - (before.balance.count(code) ? before.balance.at(code) : 0);
            if (type == u"revenue"_s)
                revenue -= month;
            else if (type == u"expense"_s || type == u"cost_of_goods_sold"_s)
                costs += month;
        }
        const QVariantMap pl = wait(FinancialReportController::run(u"profit_loss"_s, {}));
        const QVariantMap plf = pl.value(u"figures"_s).toMap();
        EXPECT_EQ(plf.value(u"from"_s).toString(), first.toString(Qt::ISODate));
        EXPECT_EQ(plf.value(u"to"_s).toString(), last.toString(Qt::ISODate));
        EXPECT_NEAR(plf.value(u"revenueTotal"_s).toDouble(), revenue, 0.005);
        EXPECT_NEAR(plf.value(u"cogsTotal"_s).toDouble() + plf.value(u"expensesTotal"_s).toDouble(), costs, 0.005);
        EXPECT_NEAR(plf.value(u"netProfit"_s).toDouble(), revenue - costs, 0.005);
        // And so are the local books' figures of the month, offline.
        const LocalProfitLoss mine = wait(AccountingRepository(databaseProvider()).getLocalProfitLoss(
            first.startOfDay(), last.startOfDay()));
        EXPECT_NEAR(mine.revenueTotal(), revenue, 0.005);
        EXPECT_NEAR(mine.cogsTotal() + mine.expensesTotal(), costs, 0.005);
        EXPECT_NEAR(mine.netProfit(), revenue - costs, 0.005);
    }

    Balances morning;
};

TEST_F(ShopDayBooks, TheLocalBooksAreTheServersAfterEveryWrite)
{
    wait(AuthService::login(QString::fromLatin1(DemoCompany::ownerEmail), QString::fromLatin1(DemoCompany::ownerPassword)));
    ASSERT_TRUE(TokenStore::instance().loggedIn());
    wait(SignInFlow::enterApp(std::nullopt));
    ASSERT_TRUE(spinUntil([&] { return scalar(u"SELECT COUNT(*) FROM products"_s).toInt() > 0; }, 15000));
    ASSERT_TRUE(spinUntil([&] { return !syncControllerProvider().isSyncing(); }, 20000));
    ASSERT_TRUE(syncSchedulerProvider().isStarted());
    // Three tracked products free of VAT with their prices, and a customer.
    const auto rows = wait(databaseProvider().run([](DbConnection& c) {
        return c.query(u"SELECT id, sale_price, cost_price, name FROM products WHERE remote_id IS NOT NULL AND track_inventory = 1"
                       u" AND is_active = 1 AND current_stock >= 20 AND sale_price >= 100 AND cost_price > 0"
                       u" AND COALESCE(vat_rate, 0) = 0 ORDER BY id LIMIT 3"_s);
    }));
    ASSERT_EQ(rows.size(), 3u);
    const qint64 first = rows[0].at(0).toLongLong(), second = rows[1].at(0).toLongLong();
    const double price1 = rows[0].at(1).toDouble(), cost1 = rows[0].at(2).toDouble();
    const double price2 = rows[1].at(1).toDouble(), cost2 = rows[1].at(2).toDouble();
    const qint64 third = rows[2].at(0).toLongLong();
    const double price3 = rows[2].at(1).toDouble(), cost3 = rows[2].at(2).toDouble();
    const QString name3 = rows[2].at(3).toString();
    const QVariant customerId
        = scalar(u"SELECT id FROM customers WHERE contact_type = 'customer' AND remote_id IS NOT NULL ORDER BY id LIMIT 1"_s);
    ASSERT_FALSE(customerId.isNull());

    // The morning: the journal the change log brought is the server's books already.
    morning = serverTb(BusinessDay::today()).balance;
    checkBooks("the morning", {});

    // 1. A counter sale in cash: two of the first product.
    FastBillingController counter;
    ASSERT_TRUE(spinUntil([&] { return !counter.loading(); }));
    int sold = 0;
    QObject::connect(&counter, &FastBillingController::saleCompleted, [&](const QVariantMap&) { ++sold; });
    counter.addProduct(first);
    counter.increase(first);
    const double sale1 = cents(2 * price1);
    wait(counter.payNow({{{u"cash"_s, std::ceil(sale1 / 100 + 0.01) * 100}}, false}));
    ASSERT_EQ(sold, 1);
    counter.saleDialogClosed();
    // Cash in, sales out; the goods leave the inventory for the cost of goods sold.
    Balances day{{u"1110"_s, sale1}, {u"4100"_s, -sale1}, {u"5100"_s, 2 * cost1}, {u"1300"_s, -2 * cost1}};
    checkBooks("a counter sale in cash", day);

    // 2. A split tender: 50 in bKash, the rest in cash.
    counter.addProduct(second);
    const double sale2 = cents(price2);
    wait(counter.payNow({{{u"bkash"_s, 50}, {u"cash"_s, sale2 - 50}}, false}));
    ASSERT_EQ(sold, 2);
    counter.saleDialogClosed();
    day[u"1110"_s] += sale2 - 50;
    day[u"1130"_s] += 50;
    day[u"4100"_s] -= sale2;
    day[u"5100"_s] += cost2;
    day[u"1300"_s] -= cost2;
    checkBooks("a split tender", day);

    // 3. A credit invoice on the new-sale form: two of the third product, nothing paid.
    {
        NewSaleController form;
        ASSERT_TRUE(spinUntil([&] { return form.productMatches()->rowCount() > 0 && !form.loading(); }));
        auto* customers = form.customerMatches();
        customers->setQuery(scalar(u"SELECT name FROM customers WHERE id = ?"_s, {customerId}).toString());
        int row = -1;
        for (int r = 0; r < customers->rowCount(); ++r)
            if (customers->customerAt(r)->id == customerId.toLongLong())
                row = r;
        ASSERT_GE(row, 0);
        form.chooseCustomer(row);
        auto* products = form.productMatches();
        products->setQuery(name3);
        row = -1;
        for (int r = 0; r < products->rowCount(); ++r)
            if (products->productAt(r)->id == third)
                row = r;
        ASSERT_GE(row, 0);
        form.pickProduct(row);
        LineRowController* line = form.lines()->rowFor(third);
        ASSERT_NE(line, nullptr);
        line->editQuantity(u"2"_s);
        line->commitQuantity();
        form.setInvoiceDate(BusinessDay::today());
        form.setReceivedText(u"0"_s);
        ASSERT_TRUE(spinUntil([&] { return form.summaryReady(); }));
        QSignalSpy saved(&form, &FormController::saved);
        wait(form.submit());
        ASSERT_EQ(saved.count(), 1) << "the new-sale form did not send the invoice";
    }
    const double invoiced = cents(2 * price3);
    day[u"1200"_s] += invoiced;
    day[u"4100"_s] -= invoiced;
    day[u"5100"_s] += 2 * cost3;
    day[u"1300"_s] -= 2 * cost3;
    checkBooks("a credit invoice", day);

    // 4. An expense of 300.50 paid from the cash in hand, made here and pushed.
    const auto account = [&](const char* remote) {
        return wait(databaseProvider().run([remote](DbConnection& c) {
            return c.selectOne(AccountsTable(), u"WHERE remote_id = ?"_s, {QString::fromLatin1(remote)});
        }));
    };
    {
        ExpenseFormController form;
        ASSERT_TRUE(spinUntil([&] { return !form.categoriesLoading() && !form.paymentAccountsLoading(); }));
        form.setCategoryId(account("acc-5200").id);
        form.setPaymentAccountId(account("acc-1110").id);
        form.setExpenseDate(QDateTime::currentDateTime());
        form.setProperty("amount", u"300.50"_s);
        form.setProperty("note", u"Tea for the shop"_s);
        ASSERT_TRUE(wait(form.saveAsync())) << "the expense form did not save";
    }
    day[u"1110"_s] -= 300.50;
    day[u"5200"_s] += 300.50;
    checkBooks("an expense", day);

    // 5. A payment of 200 in cash from the customer, recorded while the customer's page
    // is open: its ledger lists the payment at once, and its running balance is the due
    // the cards above it say.
    {
        const QVariantMap row = wait(databaseProvider().run([id = customerId.toLongLong()](DbConnection& c) {
            return c.selectOne(CustomersTable(), u"WHERE id = ?"_s, {id}).toJson().toVariantMap();
        }));
        PartyProfileController page;
        page.setKind(u"customer"_s);
        page.setContact(row);
        page.start();
        ASSERT_TRUE(spinUntil([&] { return page.ledgerFromServer() && page.ledger()->rowCount() > 0; }));
        const auto payments = [&] {
            return std::count_if(page.ledger()->entries().begin(), page.ledger()->entries().end(),
                [](const ProfileEntry& e) { return std::abs(e.credit - 200) < 0.005; });
        };
        const int lines = page.ledger()->rowCount();
        const auto paidBefore = payments();
        PaymentFormController pay;
        pay.setKind(u"customer"_s);
        pay.setPartyId(customerId);
        ASSERT_TRUE(spinUntil([&] { return !pay.party().isNull(); }));
        pay.setAmountText(u"200"_s);
        pay.setMethod(u"cash"_s);
        ASSERT_TRUE(wait(pay.saveNow())) << "the payment form did not save";
        // The server's ledger starts from the opening balance, so its running balance is
        // the due on the cards.
        EXPECT_TRUE(spinUntil([&] {
            return page.ledger()->rowCount() == lines + 1 && payments() == paidBefore + 1
                && std::abs(page.ledger()->entries().back().balance - page.figures().due) < 0.005;
        })) << "the open page's ledger: " << lines << " -> " << page.ledger()->rowCount() << " lines, balance "
                   << page.ledger()->entries().back().balance << " against the due " << page.figures().due;
        EXPECT_TRUE(page.ledgerFromServer());
    }
    day[u"1110"_s] += 200;
    day[u"1200"_s] -= 200;
    checkBooks("a payment on the customer's page", day);

    // 6. A counter sale in cash of two of a product that bears VAT: the VAT is the
    // rate of the lines, one figure on the receipt, on Mushak 6.3, on the 6.2 register,
    // on the VAT return and in the books' VAT account.
    const auto taxed = wait(databaseProvider().run([](DbConnection& c) {
        return c.query(u"SELECT id, sale_price, cost_price, vat_rate FROM products WHERE remote_id IS NOT NULL"
                       u" AND track_inventory = 1 AND is_active = 1 AND current_stock >= 20 AND sale_price >= 100"
                       u" AND cost_price > 0 AND vat_rate > 0 ORDER BY id LIMIT 1"_s);
    }));
    ASSERT_EQ(taxed.size(), 1u) << "the demo has a product with VAT";
    const double price4 = taxed[0].at(1).toDouble(), cost4 = taxed[0].at(2).toDouble(), rate4 = taxed[0].at(3).toDouble();
    const double net4 = cents(2 * price4), vat4 = cents(net4 * rate4 / 100), sale4 = cents(net4 + vat4);
    const qint64 knownInvoices = scalar(u"SELECT COALESCE(MAX(id), 0) FROM invoices"_s).toLongLong();
    counter.addProduct(taxed[0].at(0).toLongLong());
    counter.increase(taxed[0].at(0).toLongLong());
    wait(counter.payNow({{{u"cash"_s, std::ceil(sale4 / 100 + 0.01) * 100}}, false}));
    ASSERT_EQ(sold, 3);
    counter.saleDialogClosed();
    day[u"1110"_s] += sale4;
    day[u"4100"_s] -= net4;
    day[u"2200"_s] -= vat4;
    day[u"5100"_s] += 2 * cost4;
    day[u"1300"_s] -= 2 * cost4;
    checkBooks("a counter sale with VAT", day);
    {
        SCOPED_TRACE("the VAT of the counter sale with VAT");
        std::optional<Invoice> sale;
        ASSERT_TRUE(spinUntil([&] {
            sale = wait(databaseProvider().run([knownInvoices](DbConnection& c) {
                return c.selectOneOrNull(InvoicesTable(), u"WHERE id > ? AND remote_id IS NOT NULL ORDER BY id DESC"_s, {knownInvoices});
            }));
            return sale.has_value();
        })) << "the counter sale did not reach this device";
        EXPECT_NEAR(sale->grandTotal, sale4, 0.005);
        const auto items = wait(databaseProvider().run([id = sale->id](DbConnection& c) {
            return c.select(InvoiceItemsTable(), u"WHERE invoice_id = ?"_s, {id});
        }));
        const auto settings = wait(databaseProvider().run([](DbConnection& c) {
            return c.selectOneOrNull(AppSettingsTable(), QString());
        }));
        EXPECT_NEAR(invoiceReceiptData(*sale, items, settings, std::nullopt).vat, vat4, 0.005) << "the receipt's VAT";
        if (havePdfTools()) {
            // The A4 invoice prints the same figure on its VAT row.
            const QString page = pdfTool(u"pdftotext"_s, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s},
                wait(buildInvoicePdf(std::nullopt, std::nullopt, std::nullopt, *sale, items, settings)));
            const QStringList lines = page.split(u'\n');
            const auto vatRow = std::find_if(lines.begin(), lines.end(), [](const QString& l) {
                const QString t = l.simplified();
                return t.startsWith(u"VAT "_s) || t.startsWith(u"ভ্যাট "_s) || l.contains(u"  VAT "_s) || l.contains(u"  ভ্যাট "_s);
            });
            ASSERT_NE(vatRow, lines.end()) << "no VAT row on the A4 invoice:\n" << page.toStdString();
            EXPECT_TRUE(vatRow->contains(QString::number(vat4, 'f', 2))) << "the A4 invoice's VAT: " << vatRow->toStdString();
        }
        const auto get = [](const QString& path, const QUrlQuery& q = {}) {
            return wait(ApiClient::instance().getData(path, q)).body.toObject().value(u"data"_s).toObject();
        };
        EXPECT_NEAR(get(u"/accounting/reports/mushak-6-3/"_s + *sale->remoteId).value(u"vatAmount"_s).toDouble(), vat4, 0.005)
            << "Mushak 6.3's VAT";
        QUrlQuery today;
        today.addQueryItem(u"fromDate"_s, BusinessDay::today().toString(Qt::ISODate));
        today.addQueryItem(u"toDate"_s, BusinessDay::today().toString(Qt::ISODate));
        const auto vatOf = [&](const QJsonArray& rows) {
            for (const QJsonValue& v : rows)
                if (v.toObject().value(u"invoiceNumber"_s).toString() == sale->invoiceNumber)
                    return v.toObject().value(u"outputVat"_s).toDouble();
            return -1.0;
        };
        EXPECT_NEAR(vatOf(get(u"/accounting/reports/mushak-6-2"_s, today).value(u"rows"_s).toArray()), vat4, 0.005) << "6.2's VAT";
        EXPECT_NEAR(vatOf(get(u"/accounting/reports/vat-return"_s, today).value(u"salesRows"_s).toArray()), vat4, 0.005)
            << "the VAT return's VAT";
    }
}

} // namespace shop_day_books_test
} // namespace brovan
