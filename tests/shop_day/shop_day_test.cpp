// A shop's whole day against the demo company's server program and a real encrypted
// file: two counter sales (one split tender), a credit invoice with a discount, a part
// payment, a purchase received, a credit-note return, an expense, a bank deposit and a
// transfer. After each step the lists, the stock, the party's due, the dashboard and the
// Z report are checked against figures worked out here by hand from the products'
// prices, with no manual sync: what the user just did shows by itself. Every step goes
// through its screen's controller. The banking screen's total is the books' bank all day.
#include "road/demo_server_process.h"

#include "core/auth/auth_service.h"
#include "core/database/db_connection.h"
#include "core/network/api_client.h"
#include "features/accounting/providers/expense_controllers.h"
#include "features/accounting/data/finance_online_repository.h"
#include "features/accounting/domain/party_dues.h"
#include "features/accounting/providers/party_dues_provider.h"
#include "features/accounting/providers/payment_form_controller.h"
#include "features/auth/providers/sign_in_flow.h"
#include "features/banking/providers/bank_transactions_controller.h"
#include "features/banking/providers/transfer_controllers.h"
#include "features/dashboard/data/dashboard_kpi.h"
#include "features/dashboard/domain/dashboard_figures.h"
#include "core/ui/line_row_controller.h"
#include "core/utils/business_day.h"
#include "features/purchases/providers/new_purchase_controller.h"
#include "features/purchases/providers/purchase_list_model.h"
#include "features/sales/data/invoice_online_repository.h"
#include "features/sales/providers/new_sale_controller.h"
#include "features/sales/providers/sale_pickers.h"
#include "features/sales/data/pos_online_repository.h"
#include "features/sales/providers/sales_return_controller.h"
#include "features/sales/providers/pos_returns_controller.h"
#include "features/sales/providers/cart_notifier.h"
#include "features/sales/providers/fast_billing_controller.h"
#include "features/sales/providers/invoice_list_model.h"
#include "support/demo_company.h"
#include "support/timing_slack.h"

#include <QDate>
#include <QJsonArray>
#include <QUrlQuery>
#include <QSignalSpy>
#include <QUuid>

#include <cmath>
#include <map>
#include <set>

namespace brovan {
namespace demo_road_test {

namespace {

double paisa(double v)
{
    return std::round(v * 100) / 100;
}

struct Item {
    qint64 localId = 0;
    QString remoteId;
    QString name;
    double stock = 0;
    double price = 0;
    double cost = 0;
};

// What the dashboard, the Z report and a party show at one moment.
struct Figures {
    DashboardKpi kpi;
    ZReport z;
    double cashKept = 0;  // the Z report's cash row
    double bkashKept = 0; // and its bKash row
};

// "At once": a second for each step to show, as the program promises it, with the slack
// every timed case gets for the work beside it (and for a sanitizer build).
constexpr int atOnceMs = int(1000 * test::kTimingSlack);

// The row of a form's picker that offers the record of this local id for the words
// typed (-1: it offers none).
template <class Picker, class Row> int pickerRow(Picker* picker, const QString& typed, qint64 id, const Row* (Picker::*at)(int) const)
{
    picker->setQuery(typed);
    for (int r = 0; r < picker->rowCount(); ++r)
        if ((picker->*at)(r)->id == id)
            return r;
    return -1;
}

} // namespace

class ShopDayTest : public DemoRoad {
protected:
    void signIn()
    {
        wait(AuthService::login(QString::fromLatin1(DemoCompany::ownerEmail), QString::fromLatin1(DemoCompany::ownerPassword)));
        ASSERT_TRUE(TokenStore::instance().loggedIn());
        wait(SignInFlow::enterApp(std::nullopt));
        ASSERT_TRUE(spinUntil([&] { return scalar(u"SELECT COUNT(*) FROM products"_s).toInt() > 0; }, 15000));
        ASSERT_TRUE(spinUntil([&] { return !syncControllerProvider().isSyncing(); }, 20000));
    }
    // Tracked products without VAT, with a server id, stock and prices, in a fixed order.
    std::vector<Item> items(int n, double minPrice)
    {
        std::vector<Item> out;
        const auto rows = wait(databaseProvider().run([&](DbConnection& c) {
            return c.query(u"SELECT id, remote_id, name, current_stock, sale_price, cost_price FROM products"
                           u" WHERE remote_id IS NOT NULL AND track_inventory = 1 AND is_active = 1 AND current_stock >= 20"
                           u" AND sale_price >= ? AND cost_price > 0 AND COALESCE(vat_rate, 0) = 0 ORDER BY id LIMIT ?"_s,
                {minPrice, n});
        }));
        for (const SqlRow& r : rows)
            out.push_back({r.at(0).toLongLong(), r.at(1).toString(), r.at(2).toString(), r.at(3).toDouble(),
                r.at(4).toDouble(), r.at(5).toDouble()});
        return out;
    }
    double stockOf(const Item& i) { return scalar(u"SELECT current_stock FROM products WHERE id = ?"_s, {i.localId}).toDouble(); }
    std::optional<DashboardKpi> kpi() { return wait(fetchDashboardKpi(ApiClient::instance())); }
    // The dashboard's own figures of the day, as it shows them without the server's.
    TodayPulse pulse()
    {
        return wait(databaseProvider().run([](DbConnection& c) { return todayPulse(c, QDateTime::currentDateTime()); }));
    }
    Figures figures()
    {
        Figures f;
        if (const auto k = kpi())
            f.kpi = *k;
        f.z = wait(PosOnlineRepository(ApiClient::instance()).fetchZReport(BusinessDay::today().toString(Qt::ISODate)));
        for (const auto& [method, amount] : f.z.paymentBreakdown) {
            if (method == u"cash"_s)
                f.cashKept = amount;
            if (method == u"bkash"_s)
                f.bkashKept = amount;
        }
        return f;
    }
    // A party's due as the party lists show it (the server's figure) and as this device
    // works it out from its own rows.
    double serverDue(const QString& remoteId, const QString& type)
    {
        QUrlQuery q;
        q.addQueryItem(u"type"_s, type);
        q.addQueryItem(u"limit"_s, u"1000"_s);
        const ServerDueMap dues = serverDuesFromJson(wait(ApiClient::instance().getData(u"/accounting/contacts"_s, q)).body);
        return dues.value(remoteId);
    }
    double localDue(qint64 partyId, bool customer)
    {
        const LocalDues d = wait(databaseProvider().run([](DbConnection& c) { return PartyDuesProvider::readLocalDues(c); }));
        return customer ? d.customers.value(partyId) : d.suppliers.value(partyId);
    }
    double invoiceDue(const QString& remoteId)
    {
        return scalar(u"SELECT grand_total - paid_amount FROM invoices WHERE remote_id = ?"_s, {remoteId}).toDouble();
    }
    bool invoiceListed(const QString& number)
    {
        for (const Invoice& i : invoices->loadedRows())
            if (i.invoiceNumber == number)
                return true;
        return false;
    }
    // The server's books at one moment: the trial balance by account code, and today's
    // profit and loss and VAT return.
    struct Books {
        std::map<QString, double> balance;
        double debit = 0, credit = 0;
        bool balanced = false;
        double revenue = 0, cogs = 0, expenses = 0, netProfit = 0;
        double outputVat = 0, inputVat = 0;
        qsizetype salesRows = 0, purchaseRows = 0;
    };
    QJsonObject report(const QString& name, const QString& from)
    {
        QUrlQuery q;
        const QString today = BusinessDay::today().toString(Qt::ISODate);
        if (!from.isEmpty())
            q.addQueryItem(u"fromDate"_s, from);
        q.addQueryItem(name == u"trial-balance"_s ? u"asOfDate"_s : u"toDate"_s, today);
        const QJsonValue body = wait(ApiClient::instance().getData(u"/accounting/reports/"_s + name, q)).body;
        return body.toObject().value(u"data"_s).isObject() ? body.toObject().value(u"data"_s).toObject() : body.toObject();
    }
    Books books()
    {
        Books b;
        const QString today = BusinessDay::today().toString(Qt::ISODate);
        const QJsonObject tb = report(u"trial-balance"_s, QString());
        for (const QJsonValue& v : tb.value(u"rows"_s).toArray())
            b.balance[v.toObject().value(u"code"_s).toString()] = v.toObject().value(u"balance"_s).toDouble();
        b.debit = tb.value(u"totalDebit"_s).toDouble();
        b.credit = tb.value(u"totalCredit"_s).toDouble();
        b.balanced = tb.value(u"isBalanced"_s).toBool();
        const QJsonObject pl = report(u"profit-loss"_s, today);
        b.revenue = pl.value(u"revenue"_s).toDouble();
        b.cogs = pl.value(u"cogs"_s).toDouble();
        b.expenses = pl.value(u"expenses"_s).toDouble();
        b.netProfit = pl.value(u"netProfit"_s).toDouble();
        const QJsonObject vat = report(u"vat-return"_s, today);
        b.outputVat = vat.value(u"totalOutputVat"_s).toDouble();
        b.inputVat = vat.value(u"totalInputVat"_s).toDouble();
        b.salesRows = vat.value(u"salesRows"_s).toArray().size();
        b.purchaseRows = vat.value(u"purchaseRows"_s).toArray().size();
        return b;
    }
    // What the day has moved in the books since the morning, worked out by hand.
    struct Moved {
        std::map<QString, double> accounts; // by code, debit less credit; the rest did not move
        double revenue = 0, cogs = 0, expenses = 0;
        qsizetype salesRows = 0, purchaseRows = 0;
    };
    Books morning;
    void checkBooks(const char* step, const Moved& want)
    {
        SCOPED_TRACE(step);
        const Books now = books();
        EXPECT_TRUE(now.balanced) << "the trial balance does not balance";
        EXPECT_NEAR(now.debit, now.credit, 0.005);
        std::set<QString> codes;
        for (const auto& m : {morning.balance, now.balance, want.accounts})
            for (const auto& [code, b] : m)
                codes.insert(code);
        for (const QString& code : codes) {
            const auto at = [&](const std::map<QString, double>& m) { return m.count(code) ? m.at(code) : 0.0; };
            EXPECT_NEAR(at(now.balance) - at(morning.balance), at(want.accounts), 0.005) << "account " << code.toStdString();
        }
        EXPECT_NEAR(now.revenue - morning.revenue, want.revenue, 0.005) << "the day's revenue";
        EXPECT_NEAR(now.cogs - morning.cogs, want.cogs, 0.005) << "the day's cost of goods sold";
        EXPECT_NEAR(now.expenses - morning.expenses, want.expenses, 0.005) << "the day's expenses";
        EXPECT_NEAR(now.netProfit - morning.netProfit, want.revenue - want.cogs - want.expenses, 0.005);
        // Every product of the day is free of VAT: the return lists the day's documents
        // and its VAT does not move.
        EXPECT_NEAR(now.outputVat, morning.outputVat, 0.005);
        EXPECT_NEAR(now.inputVat, morning.inputVat, 0.005);
        EXPECT_EQ(now.salesRows - morning.salesRows, want.salesRows);
        EXPECT_EQ(now.purchaseRows - morning.purchaseRows, want.purchaseRows);
    }

    // Made once the session's database is there, as the screens are.
    std::unique_ptr<InvoiceListModel> invoices;
    std::unique_ptr<PurchaseListModel> purchases;
};

TEST_F(ShopDayTest, EveryStepShowsAtOnceAndTheFiguresAddUp)
{
    signIn();
    ASSERT_TRUE(syncSchedulerProvider().isStarted());
    invoices = std::make_unique<InvoiceListModel>();
    purchases = std::make_unique<PurchaseListModel>();
    const std::vector<Item> p = items(5, 100);
    ASSERT_EQ(p.size(), 5u) << "the demo company has too few plain products";
    // A customer with no history, so every figure of theirs is this day's.
    const QVariant customerId = scalar(u"SELECT id FROM customers WHERE contact_type = 'customer' AND remote_id IS NOT NULL"
                                       u" AND COALESCE(opening_balance, 0) = 0"
                                       u" AND id NOT IN (SELECT customer_id FROM invoices WHERE customer_id IS NOT NULL)"
                                       u" AND id NOT IN (SELECT customer_id FROM customer_payments WHERE customer_id IS NOT NULL)"
                                       u" ORDER BY id LIMIT 1"_s);
    ASSERT_FALSE(customerId.isNull());
    const QString customer = scalar(u"SELECT remote_id FROM customers WHERE id = ?"_s, {customerId}).toString();
    const QVariant supplierId = scalar(
        u"SELECT id FROM customers WHERE contact_type = 'supplier' AND remote_id IS NOT NULL ORDER BY id LIMIT 1"_s);
    const QString supplier = scalar(u"SELECT remote_id FROM customers WHERE id = ?"_s, {supplierId}).toString();
    const double supplierDueBefore = serverDue(supplier, u"vendor"_s);
    const Figures start = figures();
    morning = books();
    const auto bankingTotal = [&] { return scalar(u"SELECT SUM(current_balance) FROM bank_accounts WHERE is_active = 1"_s).toDouble(); };
    const double bankingAtStart = bankingTotal();
    EXPECT_NEAR(bankingAtStart, start.kpi.bank, 0.005) << "the banking screen's total is the dashboard's bank in the morning";

    // 1. A counter sale, walk-in, two of the first product, paid in cash with change.
    FastBillingController counter;
    ASSERT_TRUE(spinUntil([&] { return !counter.loading(); }));
    QList<QVariantMap> sold;
    QObject::connect(&counter, &FastBillingController::saleCompleted, [&](const QVariantMap& m) { sold << m; });
    counter.addProduct(p[0].localId);
    counter.increase(p[0].localId);
    const double sale1 = paisa(2 * p[0].price);
    wait(counter.payNow({{{u"cash"_s, std::ceil(sale1 / 100 + 0.01) * 100}}, false}));
    ASSERT_EQ(sold.size(), 1);
    counter.saleDialogClosed();
    const QString sale1Number = sold[0].value(u"invoiceNumber"_s).toString();
    EXPECT_DOUBLE_EQ(sold[0].value(u"total"_s).toDouble(), sale1);
    EXPECT_TRUE(spinUntil([&] { return invoiceListed(sale1Number) && stockOf(p[0]) == p[0].stock - 2; }, atOnceMs))
        << "the counter sale is not in the list with its stock at once";
    Figures now = figures();
    EXPECT_NEAR(now.kpi.todaySales, start.kpi.todaySales + sale1, 0.005);
    EXPECT_NEAR(now.kpi.cash, start.kpi.cash + sale1, 0.005) << "cash moves with a cash sale";
    EXPECT_NEAR(now.cashKept, start.cashKept + sale1, 0.005) << "the Z report counts the cash kept";
    // Cash in, sales out; the goods leave the inventory for the cost of goods sold.
    checkBooks("counter sale", {{{u"1110"_s, sale1}, {u"4100"_s, -sale1}, {u"1300"_s, -2 * p[0].cost}, {u"5100"_s, 2 * p[0].cost}},
                                   sale1, 2 * p[0].cost, 0, 1, 0});

    // 2. A split tender: 50 in bKash, the rest in cash with 20 of change.
    counter.addProduct(p[1].localId);
    const double sale2 = paisa(p[1].price);
    wait(counter.payNow({{{u"bkash"_s, 50}, {u"cash"_s, sale2 - 50 + 20}}, false}));
    ASSERT_EQ(sold.size(), 2);
    counter.saleDialogClosed();
    EXPECT_DOUBLE_EQ(sold[1].value(u"change"_s).toDouble(), 20);
    EXPECT_TRUE(spinUntil([&] { return stockOf(p[1]) == p[1].stock - 1; }, atOnceMs));
    now = figures();
    EXPECT_NEAR(now.cashKept, start.cashKept + sale1 + sale2 - 50, 0.005);
    EXPECT_NEAR(now.bkashKept, start.bkashKept + 50, 0.005);
    EXPECT_NEAR(now.kpi.cash, start.kpi.cash + sale1 + sale2 - 50, 0.005);
    EXPECT_NEAR(now.kpi.todayCollection, start.kpi.todayCollection + sale1 + sale2, 0.005);
    // The bKash part is money in the bKash merchant account: the banking screen has it.
    EXPECT_NEAR(now.kpi.bank, start.kpi.bank + 50, 0.005);
    EXPECT_TRUE(spinUntil([&] { return std::abs(bankingTotal() - (bankingAtStart + 50)) < 0.005; }))
        << "the bKash tender did not reach the banking screen";

    // 3. A credit invoice on the new-sale form: three of the third product at 10 % off,
    // nothing received.
    const double invoiced = paisa(3 * p[2].price * 0.9);
    QString invoiceId;
    {
        NewSaleController form;
        ASSERT_TRUE(spinUntil([&] { return form.productMatches()->rowCount() > 0 && !form.loading(); }));
        ASSERT_EQ(form.lineCount(), 0) << "the sales cart is not empty";
        const QString customerName = scalar(u"SELECT name FROM customers WHERE id = ?"_s, {customerId}).toString();
        int row = pickerRow(form.customerMatches(), customerName, customerId.toLongLong(), &CustomerPickerModel::customerAt);
        ASSERT_GE(row, 0) << "the customer picker does not offer the customer";
        form.chooseCustomer(row);
        row = pickerRow(form.productMatches(), p[2].name, p[2].localId, &ProductSearchModel::productAt);
        ASSERT_GE(row, 0) << "the product picker does not offer the product";
        form.pickProduct(row);
        LineRowController* line = form.lines()->rowFor(p[2].localId);
        ASSERT_NE(line, nullptr);
        line->editQuantity(u"3"_s);
        line->commitQuantity();
        // The day the books are read for (the test platform's clock may stand elsewhere).
        form.setInvoiceDate(BusinessDay::today());
        form.setDiscountType(u"percent"_s);
        form.setDiscountText(u"10"_s);
        form.setReceivedText(u"0"_s);
        EXPECT_NEAR(form.grandTotal(), invoiced, 0.005);
        ASSERT_TRUE(spinUntil([&] { return form.summaryReady(); }));
        QStringList said;
        QObject::connect(&form, &FormController::notice, [&](const QString& text, const QString&) { said << text; });
        QSignalSpy saved(&form, &FormController::saved);
        wait(form.submit());
        ASSERT_EQ(saved.count(), 1) << "the new-sale form did not send the invoice: " << said.join(u" | "_s).toStdString();
    }
    ASSERT_TRUE(spinUntil([&] {
        invoiceId = scalar(u"SELECT remote_id FROM invoices WHERE customer_id = ? AND remote_id IS NOT NULL ORDER BY id DESC LIMIT 1"_s,
            {customerId}).toString();
        return !invoiceId.isEmpty();
    }, atOnceMs)) << "the invoice is not here at once";
    EXPECT_TRUE(spinUntil([&] { return std::abs(invoiceDue(invoiceId) - invoiced) < 0.005 && stockOf(p[2]) == p[2].stock - 3; },
        atOnceMs))
        << "the online invoice is not here with its stock at once";
    EXPECT_NEAR(serverDue(customer, u"customer"_s), invoiced, 0.005);
    EXPECT_NEAR(localDue(customerId.toLongLong(), true), invoiced, 0.005);
    now = figures();
    EXPECT_NEAR(now.kpi.receivable, start.kpi.receivable + invoiced, 0.005);
    EXPECT_NEAR(now.z.totalSales, start.z.totalSales + sale1 + sale2 + invoiced, 0.005);
    EXPECT_EQ(now.z.invoiceCount, start.z.invoiceCount + 3);

    // 4. A part payment of 200 on account, through the payment form.
    PaymentFormController pay;
    pay.setKind(u"customer"_s);
    pay.setPartyId(customerId);
    ASSERT_TRUE(spinUntil([&] { return pay.party().isValid(); })) << "the form does not know the customer";
    pay.setAmountText(u"200"_s);
    pay.setMethod(u"cash"_s);
    QStringList payNotices;
    QObject::connect(&pay, &FormController::notice, [&](const QString& text, const QString&) { payNotices << text; });
    ASSERT_TRUE(wait(pay.saveNow())) << payNotices.join(u" | "_s).toStdString();
    EXPECT_TRUE(spinUntil([&] { return std::abs(invoiceDue(invoiceId) - (invoiced - 200)) < 0.005; }, atOnceMs))
        << "the invoice's due did not fall by the payment";
    EXPECT_TRUE(spinUntil([&] { return std::abs(localDue(customerId.toLongLong(), true) - (invoiced - 200)) < 0.005; }, atOnceMs));
    EXPECT_NEAR(serverDue(customer, u"customer"_s), invoiced - 200, 0.005);
    const QList<ContactLedgerEntry> ledger = wait(FinanceOnlineRepository::instance().fetchContactLedger(customer));
    ASSERT_FALSE(ledger.isEmpty());
    EXPECT_NEAR(ledger.last().balance, invoiced - 200, 0.005);
    now = figures();
    EXPECT_NEAR(now.kpi.receivable, start.kpi.receivable + invoiced - 200, 0.005);
    EXPECT_NEAR(now.kpi.todayCollection, start.kpi.todayCollection + sale1 + sale2 + 200, 0.005);
    EXPECT_NEAR(now.kpi.cash, start.kpi.cash + sale1 + sale2 - 50 + 200, 0.005);

    // 5. A purchase received on the new-purchase form: ten of the fourth product, half
    // paid in cash.
    const double bought = paisa(10 * p[3].cost);
    const double paidOut = paisa(bought / 2);
    QString purchaseId;
    {
        NewPurchaseController form;
        ASSERT_TRUE(spinUntil([&] { return form.productMatches()->rowCount() > 0; }));
        ASSERT_EQ(form.lineCount(), 0) << "the purchase cart is not empty";
        const QString supplierName = scalar(u"SELECT name FROM customers WHERE id = ?"_s, {supplierId}).toString();
        int row = pickerRow(form.supplierMatches(), supplierName, supplierId.toLongLong(), &CustomerPickerModel::customerAt);
        ASSERT_GE(row, 0) << "the supplier picker does not offer the supplier";
        form.chooseSupplier(row);
        row = pickerRow(form.productMatches(), p[3].name, p[3].localId, &ProductSearchModel::productAt);
        ASSERT_GE(row, 0) << "the product picker does not offer the product";
        form.pickProduct(row);
        LineRowController* line = form.lines()->rowFor(p[3].localId);
        ASSERT_NE(line, nullptr);
        line->editQuantity(u"10"_s);
        line->commitQuantity();
        form.setPurchaseDate(BusinessDay::today());
        form.setPaymentMethod(u"cash"_s);
        form.setPaidText(QString::number(paidOut, 'f', 2));
        EXPECT_NEAR(form.grandTotal(), bought, 0.005);
        QStringList said;
        QObject::connect(&form, &FormController::notice, [&](const QString& text, const QString&) { said << text; });
        QSignalSpy saved(&form, &FormController::saved);
        wait(form.submit());
        ASSERT_EQ(saved.count(), 1) << "the new-purchase form did not save: " << said.join(u" | "_s).toStdString();
    }
    ASSERT_TRUE(spinUntil([&] {
        purchaseId = scalar(u"SELECT remote_id FROM purchases WHERE supplier_id = ? AND remote_id IS NOT NULL ORDER BY id DESC LIMIT 1"_s,
            {supplierId}).toString();
        return !purchaseId.isEmpty();
    }, atOnceMs)) << "the purchase is not here at once";
    const auto purchaseListed = [&] {
        for (const Purchase& x : purchases->shownRows())
            if (x.remoteId == purchaseId)
                return true;
        return false;
    };
    EXPECT_TRUE(spinUntil([&] { return purchaseListed() && stockOf(p[3]) == p[3].stock + 10; }, atOnceMs))
        << "the purchase is not in its list with its stock at once";
    EXPECT_NEAR(serverDue(supplier, u"vendor"_s), supplierDueBefore + bought - paidOut, 0.005);
    now = figures();
    EXPECT_NEAR(now.kpi.payable, start.kpi.payable + bought - paidOut, 0.005);
    EXPECT_NEAR(now.kpi.cash, start.kpi.cash + sale1 + sale2 - 50 + 200 - paidOut, 0.005);
    EXPECT_NEAR(now.z.totalSales, start.z.totalSales + sale1 + sale2 + invoiced, 0.005) << "a purchase is no sale";

    // 6. One of the invoice's three comes back as a credit note: what it was billed.
    const QString invoiceNumber = wait(InvoiceOnlineRepository(ApiClient::instance()).fetchInvoiceDetail(invoiceId))
                                      .value(u"invoiceNumber"_s)
                                      .toString();
    const Figures beforeReturn = figures();
    const TodayPulse pulseBefore = pulse();
    const double billedUnit = paisa(p[2].price * 0.9);
    {
        SalesReturnController ret;
        ret.setInvoiceNumber(invoiceNumber);
        wait(ret.runLookup());
        ASSERT_TRUE(ret.hasSale());
        ASSERT_TRUE(ret.creditAllowed());
        EXPECT_NEAR(ret.sale()->items.first().unitPrice, billedUnit, 0.005);
        ret.increase(0);
        ret.chooseRefundMode(u"credit"_s);
        EXPECT_NEAR(ret.refundTotal(), billedUnit, 0.005);
        ASSERT_TRUE(wait(ret.runSubmit())) << "the return screen did not post the return";
    }
    const double owed = invoiced - 200 - billedUnit;
    EXPECT_TRUE(spinUntil([&] { return std::abs(invoiceDue(invoiceId) - owed) < 0.005 && stockOf(p[2]) == p[2].stock - 2; },
        atOnceMs * 3));
    EXPECT_NEAR(serverDue(customer, u"customer"_s), owed, 0.005);
    EXPECT_TRUE(spinUntil([&] { return std::abs(localDue(customerId.toLongLong(), true) - owed) < 0.005; }, atOnceMs));
    EXPECT_NEAR(wait(FinanceOnlineRepository::instance().fetchContactLedger(customer)).last().balance, owed, 0.005);
    now = figures();
    EXPECT_NEAR(now.kpi.receivable, start.kpi.receivable + owed, 0.005);
    // A credit note lowers the due; no money moves and none was collected.
    EXPECT_NEAR(now.kpi.cash, beforeReturn.kpi.cash, 0.005);
    EXPECT_NEAR(now.kpi.todayCollection, beforeReturn.kpi.todayCollection, 0.005);
    EXPECT_NEAR(pulse().collected, pulseBefore.collected, 0.005) << "the local day's collections count the credit note";

    // 7. An expense of 300 paid from the cash in hand, made here and pushed.
    const auto account = [&](const char* remote) {
        return wait(databaseProvider().run([remote](DbConnection& c) {
            return c.selectOne(AccountsTable(), u"WHERE remote_id = ?"_s, {QString::fromLatin1(remote)});
        }));
    };
    const Account cashAccount = account("acc-1110");
    const Account rent = account("acc-5200");
    {
        ExpenseFormController form;
        ASSERT_TRUE(spinUntil([&] { return !form.categoriesLoading() && !form.paymentAccountsLoading(); }));
        form.setCategoryId(rent.id);
        form.setPaymentAccountId(cashAccount.id);
        // The day the books are read for (the test platform's clock may stand elsewhere).
        form.setExpenseDate(QDateTime::currentDateTime());
        form.setProperty("amount", u"300"_s);
        form.setProperty("note", u"Tea for the shop"_s);
        ASSERT_TRUE(wait(form.saveAsync())) << "the expense form did not save";
    }
    EXPECT_TRUE(spinUntil([&] {
        const auto k = kpi();
        return k && std::abs(k->cash - (start.kpi.cash + sale1 + sale2 - 50 + 200 - paidOut - 300)) < 0.005;
    })) << "the expense did not reach the cash in hand";

    // 8. A bank deposit of 1,000 into the first bank account, made here and pushed.
    const QVariant bankId = scalar(u"SELECT id FROM bank_accounts WHERE is_active = 1 AND remote_id IS NOT NULL ORDER BY id LIMIT 1"_s);
    ASSERT_FALSE(bankId.isNull());
    {
        BankTransactionsController bank;
        bank.setAccount(QVariantMap{{u"id"_s, bankId}});
        ASSERT_TRUE(spinUntil([&] { return !bank.loading(); }));
        ASSERT_TRUE(wait(bank.addTransactionAsync(u"credit"_s, u"1000"_s, u"Cash deposit"_s, QString(),
            QDateTime::currentDateTime())))
            << "the bank's sheet did not add the deposit";
    }
    EXPECT_TRUE(spinUntil([&] {
        const auto k = kpi();
        // The books' bank holds the bKash merchant account too: the split tender's 50 is in it.
        return k && std::abs(k->bank - (start.kpi.bank + 50 + 1000)) < 0.005;
    })) << "the deposit did not reach the bank balance";
    EXPECT_TRUE(spinUntil([&] { return std::abs(bankingTotal() - (bankingAtStart + 50 + 1000)) < 0.005; }))
        << "the deposit did not reach the banking screen";

    // 9. A transfer of 500 from the cash in hand, through the transfer form.
    {
        TransferFormController form;
        ASSERT_TRUE(spinUntil([&] { return !form.accountsLoading(); }));
        form.setProperty("fromId", cashAccount.id);
        // Into another account the form offers (which accounts it offers is its own rule).
        qint64 into = 0;
        for (const QVariant& a : form.accounts())
            if (const qint64 id = a.toMap().value(u"id"_s).toLongLong(); !into && id != cashAccount.id)
                into = id;
        ASSERT_NE(into, 0) << "the transfer form offers one account only";
        form.setProperty("toId", into);
        form.setProperty("amount", u"500"_s);
        form.setProperty("description", u"Till to bank"_s);
        QStringList said;
        QObject::connect(&form, &FormController::notice, [&](const QString& text, const QString&) { said << text; });
        ASSERT_TRUE(wait(form.saveAsync())) << "the transfer form did not save: " << said.join(u" | "_s).toStdString();
    }
    const QVariant transfer = scalar(u"SELECT MAX(id) FROM transfers"_s);
    EXPECT_TRUE(spinUntil([&] { return !scalar(u"SELECT remote_id FROM transfers WHERE id = ?"_s, {transfer}).isNull(); }))
        << "the transfer did not reach the server";
    {
        // The day by hand, account by account (debit less credit).
        const double sold = sale1 + sale2 + invoiced - billedUnit; // the credit note takes back what it billed
        const double cost = 2 * p[0].cost + p[1].cost + 3 * p[2].cost - p[2].cost;
        Moved day;
        day.accounts = {
            // cash: both counter sales (less the bKash part), the payment on account, less
            // half the purchase, the expense, the deposit and the transfer to the bank
            {u"1110"_s, sale1 + sale2 - 50 + 200 - paidOut - 300 - 1000 - 500},
            {u"1130"_s, 50},                                // the bKash wallet
            {u"1121"_s, 1000 + 500},                        // the bank: the deposit and the transfer
            {u"1200"_s, invoiced - 200 - billedUnit},       // the customer's due
            {u"1300"_s, 10 * p[3].cost - cost},             // goods in less goods out
            {u"2100"_s, -(bought - paidOut)},               // owed to the supplier
            {u"4100"_s, -sold},
            {u"5100"_s, cost},
            {u"5200"_s, 300},
        };
        day.revenue = sold;
        day.cogs = cost;
        day.expenses = 300;
        day.salesRows = 3;
        day.purchaseRows = 1;
        checkBooks("the day's end", day);
    }

    // The banking screen's total is the books' bank: the bKash tender, the deposit and
    // the transfer moved it, and each account's balance is its ledger account's row of
    // the trial balance.
    const double banked = 50 + 1000 + 500;
    EXPECT_TRUE(spinUntil([&] { return std::abs(bankingTotal() - (bankingAtStart + banked)) < 0.005; }))
        << "the transfer did not reach the banking screen";
    {
        const DashboardKpi k = *kpi();
        EXPECT_NEAR(k.bank, start.kpi.bank + banked, 0.005);
        EXPECT_NEAR(bankingTotal(), k.bank, 0.005) << "the banking screen's total is the dashboard's bank";
        const Books evening = books();
        const auto linked = wait(databaseProvider().run([](DbConnection& c) {
            return c.query(u"SELECT b.current_balance, a.code FROM bank_accounts b JOIN accounts a ON a.remote_id = b.ledger_account_id"
                           u" WHERE b.is_active = 1"_s);
        }));
        EXPECT_EQ(qsizetype(linked.size()), scalar(u"SELECT COUNT(*) FROM bank_accounts WHERE is_active = 1"_s).toLongLong())
            << "a bank account without its ledger account";
        double rows = 0;
        for (const SqlRow& r : linked) {
            const QString code = r.at(1).toString();
            const double row = evening.balance.count(code) ? evening.balance.at(code) : 0.0;
            EXPECT_NEAR(r.at(0).toDouble(), row, 0.005) << "bank account of ledger account " << code.toStdString();
            rows += row;
        }
        EXPECT_NEAR(bankingTotal(), rows, 0.005) << "the banking screen's total is the trial balance's bank accounts";
    }

    // The day's end: every dashboard figure is the one its screen shows, and the local
    // figures (what shows offline) agree with the server's.
    const DashboardKpi end = *kpi();
    {
        const Books evening = books();
        const auto tb = [&](const char16_t* code) { return evening.balance.count(QString::fromUtf16(code)) ? evening.balance.at(QString::fromUtf16(code)) : 0.0; };
        EXPECT_NEAR(end.receivable, tb(u"1200"), 0.005) << "the dashboard's receivable is the trial balance's";
        EXPECT_NEAR(end.payable, -tb(u"2100"), 0.005) << "the dashboard's payable is the trial balance's";
        EXPECT_NEAR(end.cash, tb(u"1110"), 0.005) << "the dashboard's cash is the cash in hand of the trial balance";
        EXPECT_NEAR(end.bank, bankingTotal(), 0.005) << "the dashboard's bank is the banking screen's total";
        EXPECT_NEAR(end.todaySales, figures().z.totalSales, 0.005) << "the dashboard's sales of the day are the Z report's";
    }
    const DashboardStats local = wait(databaseProvider().run([](DbConnection& c) {
        return computeDashboardStats(c, QDateTime::currentDateTime());
    }));
    // The local figures are the parties' dues, as the party lists give them; the books'
    // receivable and payable add what no party carries (walk-in sales, journal lines).
    const auto listed = [&](const QString& type) {
        QUrlQuery q;
        q.addQueryItem(u"type"_s, type);
        q.addQueryItem(u"limit"_s, u"1000"_s);
        double total = 0;
        for (const double due : serverDuesFromJson(wait(ApiClient::instance().getData(u"/accounting/contacts"_s, q)).body))
            total += due;
        return total;
    };
    EXPECT_NEAR(listed(u"customer"_s), local.receivable, 0.005) << "the local receivable counts the same rows";
    // The demo's purchase returns lower their suppliers' dues here as on the server.
    ASSERT_GT(scalar(u"SELECT COUNT(*) FROM purchase_returns"_s).toInt(), 0);
    EXPECT_NEAR(listed(u"vendor"_s), local.payable, 0.005) << "the local payable counts the same rows";
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM sync_queues WHERE status <> 'synced'"_s).toInt(), 0);

    // Once the day's writes are home, nothing runs on by itself: a pull after a write
    // writes nothing that would start another.
    spinFor(3500);
    QSignalSpy runs(&syncControllerProvider(), &SyncController::runFinished);
    spinFor(3500);
    EXPECT_EQ(runs.count(), 0) << "the sync runs on with nothing written";
}

// The dashboard's own figures of the day (what it shows beside the server's, and alone
// when the server cannot be reached) against the server's, once each sale is home: a
// walk-in cash sale, a customer's cash sale at the counter and a walk-in sale that comes
// back whole. The money each sale brought in counts once, and a sale returned whole is
// no sale and brought nothing.
TEST_F(ShopDayTest, TheDashboardsOwnDayIsTheServers)
{
    signIn();
    const std::vector<Item> p = items(3, 100);
    ASSERT_EQ(p.size(), 3u) << "the demo company has too few plain products";
    const QVariant customerId = scalar(
        u"SELECT id FROM customers WHERE contact_type = 'customer' AND remote_id IS NOT NULL ORDER BY id LIMIT 1"_s);
    ASSERT_FALSE(customerId.isNull());
    const auto localStats = [&] {
        return wait(databaseProvider().run([](DbConnection& c) { return computeDashboardStats(c, QDateTime::currentDateTime()); }));
    };
    FastBillingController counter;
    ASSERT_TRUE(spinUntil([&] { return !counter.loading(); }));
    QList<QVariantMap> sold;
    QObject::connect(&counter, &FastBillingController::saleCompleted, [&](const QVariantMap& m) { sold << m; });
    const auto home = [&](const QString& number) {
        return spinUntil([&] {
            return !scalar(u"SELECT remote_id FROM invoices WHERE invoice_number = ?"_s, {number}).isNull();
        }, atOnceMs);
    };
    const auto sell = [&](const Item& item, const QVariantMap& customer) {
        if (!customer.isEmpty())
            EXPECT_TRUE(spinUntil([&] {
                counter.chooseCustomer(customer);
                return cartProvider().state().selectedCustomer().has_value();
            })) << "the counter does not know the customer";
        counter.addProduct(item.localId);
        wait(counter.payNow({{{u"cash"_s, paisa(item.price)}}, false}));
        counter.saleDialogClosed();
        return sold.isEmpty() ? QString() : sold.last().value(u"invoiceNumber"_s).toString();
    };
    struct Step {
        const char* what;
        double sales = 0;     // what the step adds to the day's sales
        double collected = 0; // and to the money of the day
    };
    const auto check = [&](const Step& step, const TodayPulse& before, const DashboardStats& statsBefore, const DashboardKpi& server) {
        SCOPED_TRACE(step.what);
        const TodayPulse now = pulse();
        const DashboardKpi k = *kpi();
        EXPECT_NEAR(k.todaySales - server.todaySales, step.sales, 0.005) << "the server's sales of the day";
        EXPECT_NEAR(k.todayCollection - server.todayCollection, step.collected, 0.005) << "the server's money of the day";
        EXPECT_NEAR(now.sales - before.sales, step.sales, 0.005) << "the dashboard's own sales of the day";
        EXPECT_NEAR(localStats().todaySales - statsBefore.todaySales, step.sales, 0.005) << "the day's summary of sales";
        EXPECT_NEAR(now.collected - before.collected, step.collected, 0.005) << "the dashboard's own money of the day";
    };

    // 1. A walk-in sale of one of the first product, paid in cash.
    TodayPulse before = pulse();
    DashboardStats statsBefore = localStats();
    DashboardKpi server = *kpi();
    const QString walkIn = sell(p[0], {});
    ASSERT_TRUE(home(walkIn)) << "the walk-in sale did not come home";
    check({"a walk-in sale in cash", paisa(p[0].price), paisa(p[0].price)}, before, statsBefore, server);

    // 2. The customer buys one of the second product, paid in cash.
    before = pulse();
    statsBefore = localStats();
    server = *kpi();
    const QString theirs = sell(p[1], QVariantMap{{u"localId"_s, customerId}});
    ASSERT_TRUE(home(theirs)) << "the customer's sale did not come home";
    EXPECT_TRUE(spinUntil([&] {
        return std::abs(pulse().collected - before.collected - paisa(p[1].price)) < 0.005;
    }, atOnceMs)) << "the customer's payment did not come home";
    check({"a customer's sale in cash", paisa(p[1].price), paisa(p[1].price)}, before, statsBefore, server);

    // 3. A walk-in sale of one of the third product, and it comes back whole at once: the
    // cash goes back, and the day holds none of it.
    before = pulse();
    statsBefore = localStats();
    server = *kpi();
    const QString back = sell(p[2], {});
    ASSERT_TRUE(home(back));
    {
        PosReturnsController ret;
        wait(ret.lookupNow(back));
        ASSERT_TRUE(ret.hasSale());
        ret.setReturnQuantity(0, u"1"_s);
        EXPECT_NEAR(ret.cashRefund(), paisa(p[2].price), 0.005);
        wait(ret.submitNow(QString()));
    }
    EXPECT_TRUE(spinUntil([&] {
        return scalar(u"SELECT status FROM invoices WHERE invoice_number = ?"_s, {back}).toString() == u"returned"_s;
    }, atOnceMs * 3)) << "the sale is not shown returned";
    check({"a walk-in sale returned whole", 0, 0}, before, statsBefore, server);
}

} // namespace demo_road_test
} // namespace brovan
