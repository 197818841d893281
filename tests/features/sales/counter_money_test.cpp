// Where money leaves the counter's drawer, against the loopback stand-in: a return gives
// back in cash no more than was paid, the rest cancelling the due; the day-end report is
// net of what went back; a bill discount never pushes a line below nothing; half a paisa
// rounds up on the server as in the cart, and a return is worked out line by line as
// its sale was. Every figure is worked out by hand in the comments.
#include "core/utils/business_day.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "features/sales/data/pos_online_repository.h"
#include "features/sales/process_database_env.h"
#include "features/sales/providers/cart_notifier.h"
#include "features/sales/providers/counter_checkout.h"
#include "features/sales/providers/pos_returns_controller.h"
#include "features/sales/providers/sales_return_controller.h"
#include "features/sales/providers/z_report_controller.h"
#include "support/language_scope.h"
#include "support/stand_in_clock.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace counter_money_test {

class CounterMoneyTest : public ProcessDatabaseTest {
protected:
    PosOnlineRepository repo() { return PosOnlineRepository(ApiClient::instance()); }
    FastBillingResult sell(std::vector<FastBillingItem> items, std::vector<FastBillingPaymentLeg> legs,
        std::optional<double> discount = std::nullopt)
    {
        FastBillingRequest sale;
        sale.items = std::move(items);
        sale.payments = std::move(legs);
        sale.discount = discount;
        return wait(repo().createFastBilling(u"sale-%1"_s.arg(++m_sales), sale));
    }
    QJsonObject stored(const QString& number)
    {
        for (const auto& r : standIn.records("/accounting/invoices"))
            if (r.body.value(u"invoiceNumber"_s).toString() == number)
                return r.body;
        return {};
    }
    // Looks the sale up and returns every line whole.
    void returnWhole(const QString& number, PosReturnsController& ctl)
    {
        wait(ctl.lookupNow(number));
        ASSERT_TRUE(ctl.hasSale());
        for (int i = 0; i < ctl.items().size(); ++i)
            ctl.setReturnQuantity(i, u"100"_s); // capped at what was sold
    }
    ZReport zReport() { return wait(repo().fetchZReport(BusinessDay::today().toString(Qt::ISODate))); } // the shop's today
    static double method(const ZReport& z, const QString& key)
    {
        for (const auto& [m, amount] : z.paymentBreakdown)
            if (m == key)
                return amount;
        return 0;
    }

private:
    int m_sales = 0;
};

// A walk-in sale of 517.10 (Rice 400 at 5 % = 420.00, and Oil 97.10 without VAT)
// confirmed with 300 in cash, then returned whole: 300 goes back in cash, the 217.10
// still owed is cancelled, the sale shows as returned with nothing due, and the day's
// report holds none of it (sales 0, received 0, cash 0).
TEST_F(CounterMoneyTest, AWholeReturnOfAPartlyPaidSaleGivesBackWhatWasPaidAndCancelsTheDue)
{
    LanguageScope en(u"en"_s);
    const FastBillingResult sale
        = sell({{u"prd-1"_s, u"Rice"_s, 1, 400, 5}, {u"prd-2"_s, u"Oil"_s, 1, 97.10, 0}}, {{u"cash"_s, 300}});
    ASSERT_DOUBLE_EQ(sale.totalAmount, 517.10);
    EXPECT_EQ(stored(sale.invoiceNumber).value(u"status"_s).toString(), u"partial"_s);

    {
        // The sales-return screen offers the same: 300 back, not 517.10.
        SalesReturnController screen;
        screen.setInvoiceNumber(sale.invoiceNumber);
        wait(screen.runLookup());
        screen.increase(0);
        screen.increase(1);
        EXPECT_TRUE(screen.submitLabel().contains(Fmt::amount(300))) << screen.submitLabel().toStdString();
    }
    PosReturnsController ctl;
    returnWhole(sale.invoiceNumber, ctl);
    EXPECT_DOUBLE_EQ(ctl.refundTotal(), 517.10);
    EXPECT_DOUBLE_EQ(ctl.cashRefund(), 300) << "no more goes back than was paid";
    EXPECT_EQ(ctl.refundSplitText(), Localization::instance().t(u"auto.refund_cash_and_due"_s,
                                         {{u"cash"_s, Fmt::amount(300)}, {u"due"_s, Fmt::amount(217.10)}}));
    QStringList notices;
    QObject::connect(&ctl, &FormController::notice, [&](const QString& text, const QString&) { notices << text; });
    wait(ctl.submitNow(QString()));
    EXPECT_EQ(notices, QStringList{u"Return processed: ৳300.00 refunded, ৳217.10 taken off the amount due"_s});

    const auto returns = standIn.records("/pos/return");
    ASSERT_EQ(returns.size(), 1u);
    EXPECT_DOUBLE_EQ(returns[0].body.value(u"refund"_s).toDouble(), 517.10);
    EXPECT_DOUBLE_EQ(returns[0].body.value(u"cashRefund"_s).toDouble(), 300);
    EXPECT_DOUBLE_EQ(returns[0].body.value(u"creditApplied"_s).toDouble(), 217.10);
    const QJsonObject after = stored(sale.invoiceNumber);
    EXPECT_EQ(after.value(u"status"_s).toString(), u"returned"_s);
    EXPECT_NEAR(after.value(u"totalAmount"_s).toDouble() - after.value(u"paidAmount"_s).toDouble(), 0, 0.005)
        << "nothing is left due";

    // Home through the pull, the invoice list shows it returned, with nothing due.
    ASSERT_EQ(wait(service->pullFromServer()).message, std::nullopt);
    const auto row = wait(database->run([n = sale.invoiceNumber](DbConnection& c) {
        return c.query(u"SELECT status, grand_total - paid_amount FROM invoices WHERE invoice_number = ?"_s, {n});
    }));
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].at(0).toString(), u"returned"_s);
    EXPECT_NEAR(row[0].at(1).toDouble(), 0, 0.005);

    const ZReport z = zReport();
    EXPECT_EQ(z.invoiceCount, 0) << "a sale returned whole is no sale of the day";
    EXPECT_NEAR(z.totalSales, 0, 0.005);
    EXPECT_NEAR(z.totalPaid, 0, 0.005);
    EXPECT_NEAR(method(z, u"cash"_s), 0, 0.005) << "the 300 taken and the 300 given back";
    ASSERT_EQ(z.rows.size(), 1u);
    EXPECT_EQ(z.rows[0].status, u"returned"_s);
}

// A 500 cash sale (Tea 5 x 100) and 1 Tea refunded in cash: the drawer holds 400, and
// the day's report says so (cash 400, received 400, sales 400, nothing due). A sale paid
// in full gives the whole refund back in cash.
TEST_F(CounterMoneyTest, TheDaysCashIsNetOfTheCashRefunded)
{
    LanguageScope en(u"en"_s);
    const FastBillingResult sale = sell({{u"prd-1"_s, u"Tea"_s, 5, 100, 0}}, {{u"cash"_s, 500}});
    ASSERT_DOUBLE_EQ(sale.totalAmount, 500);
    PosReturnsController ctl;
    QStringList notices;
    QObject::connect(&ctl, &FormController::notice, [&](const QString& text, const QString&) { notices << text; });
    wait(ctl.lookupNow(sale.invoiceNumber));
    ctl.setReturnQuantity(0, u"1"_s);
    EXPECT_DOUBLE_EQ(ctl.cashRefund(), 100);
    EXPECT_EQ(ctl.refundSplitText(), QString());
    wait(ctl.submitNow(QString()));
    EXPECT_EQ(notices, QStringList{u"Return processed: ৳100.00 refunded"_s});

    const ZReport z = zReport();
    EXPECT_EQ(z.invoiceCount, 1);
    EXPECT_NEAR(method(z, u"cash"_s), 400, 0.005);
    EXPECT_NEAR(z.totalPaid, 400, 0.005);
    EXPECT_NEAR(z.totalSales, 400, 0.005);
    ASSERT_EQ(z.rows.size(), 1u);
    EXPECT_EQ(z.rows[0].status, u"paid"_s);
}

// A sale of Rice 2 x 200 at 15 % (400 + 60 VAT = 460), paid 460 in cash, and one bag
// refunded the same day: 230 goes back, 200 of it the price and 30 the VAT it bore. The
// day's report is net of it throughout: sales 230, received 230, cash 230, VAT 30 (the
// VAT of what stayed sold, as the books' VAT account holds it), not the sale's 60.
TEST_F(CounterMoneyTest, TheDaysVatIsNetOfTheVatRefunded)
{
    LanguageScope en(u"en"_s);
    const FastBillingResult sale = sell({{u"prd-1"_s, u"Rice"_s, 2, 200, 15}}, {{u"cash"_s, 460}});
    ASSERT_DOUBLE_EQ(sale.totalAmount, 460);
    EXPECT_NEAR(zReport().totalVat, 60, 0.005);
    PosReturnsController ctl;
    wait(ctl.lookupNow(sale.invoiceNumber));
    ASSERT_TRUE(ctl.hasSale());
    ctl.setReturnQuantity(0, u"1"_s);
    EXPECT_DOUBLE_EQ(ctl.cashRefund(), 230);
    wait(ctl.submitNow(QString()));
    ASSERT_EQ(standIn.records("/pos/return").size(), 1u);

    const ZReport z = zReport();
    EXPECT_NEAR(z.totalSales, 230, 0.005);
    EXPECT_NEAR(z.totalPaid, 230, 0.005);
    EXPECT_NEAR(method(z, u"cash"_s), 230, 0.005);
    EXPECT_NEAR(z.totalVat, 30, 0.005) << "the day's VAT keeps the VAT of the bag refunded";
}

// A 500 sale (Tea 5 x 100) paid by bKash and 1 Tea refunded by bKash: 100 goes out of the
// bKash account, not the drawer. The Z report says bKash 400 and cash nothing; the books
// agree (the money account bKash lands in, here the bank's 1120 as the company keeps no
// mobile account of its own, stands at 400 and cash 1110 never moved), and the
// dashboard's money collected today is the 400 that stayed.
TEST_F(CounterMoneyTest, ARefundByBkashLeavesTheBkashAccountNotTheDrawer)
{
    LanguageScope en(u"en"_s);
    const FastBillingResult sale = sell({{u"prd-1"_s, u"Tea"_s, 5, 100, 0}}, {{u"bkash"_s, 500}});
    ASSERT_DOUBLE_EQ(sale.totalAmount, 500);
    PosReturnsController ctl;
    wait(ctl.lookupNow(sale.invoiceNumber));
    ctl.setReturnQuantity(0, u"1"_s);
    ctl.setRefundMethod(u"bkash"_s);
    wait(ctl.submitNow(QString()));
    ASSERT_EQ(standIn.records("/pos/return").size(), 1u);

    const ZReport z = zReport();
    EXPECT_NEAR(method(z, u"bkash"_s), 400, 0.005);
    EXPECT_NEAR(method(z, u"cash"_s), 0, 0.005);
    EXPECT_NEAR(z.totalPaid, 400, 0.005);

    const auto report = [](const QString& name) {
        const ApiResponse r = wait(ApiClient::instance().getData(u"/accounting/reports/"_s + name));
        return r.body.toObject().value(u"data"_s).toObject();
    };
    std::map<QString, double> balance;
    for (const QJsonValue& row : report(u"trial-balance"_s).value(u"rows"_s).toArray())
        balance[row.toObject().value(u"code"_s).toString()] = row.toObject().value(u"balance"_s).toDouble();
    EXPECT_NEAR(balance[u"1120"_s], 400, 0.005) << "the bKash money account";
    EXPECT_NEAR(balance[u"1110"_s], 0, 0.005) << "the drawer paid nothing out";
    EXPECT_NEAR(report(u"dashboard-full"_s).value(u"today"_s).toObject().value(u"collection"_s).toDouble(), 400, 0.005);
}

// The server's figures of the day leave out what was voided, as the device's do. A 500
// sale to a customer, 300 paid in cash, then a 200 receipt on account that settles the
// rest: the day took 500. The receipt voided, the day took 300; the sale stays 500. A
// sale voided the same day (1,000, paid in full) is neither a sale nor money taken.
TEST_F(CounterMoneyTest, TheDaysFiguresLeaveOutAVoidedReceiptAndAVoidedSale)
{
    LanguageScope en(u"en"_s);
    standIn.seedRecord("/accounting/contacts", "c-1", QJsonObject{{u"name"_s, u"Karim"_s}, {u"contactType"_s, u"customer"_s}});
    FastBillingRequest credit;
    credit.customerId = u"c-1"_s;
    credit.items = {{u"prd-1"_s, u"Tea"_s, 5, 100, 0}};
    credit.payments = {{u"cash"_s, 300}};
    ASSERT_DOUBLE_EQ(wait(repo().createFastBilling(u"sale-credit"_s, credit)).totalAmount, 500);
    const QString now = standInNowUtc().toString(Qt::ISODateWithMs);
    const ApiResponse receipt = wait(ApiClient::instance().postData(u"/accounting/payments"_s,
        QJsonObject{{u"autoConfirm"_s, true}, {u"contactId"_s, u"c-1"_s}, {u"paymentType"_s, u"receipt"_s},
            {u"amount"_s, 200}, {u"paymentMethod"_s, u"cash"_s}, {u"paymentDate"_s, now},
            {u"clientRequestId"_s, u"receipt-1"_s}}));
    const QString receiptId = receipt.body.toObject().value(u"data"_s).toObject().value(u"id"_s).toString();
    ASSERT_FALSE(receiptId.isEmpty());
    const auto day = [] {
        const ApiResponse r = wait(ApiClient::instance().getData(u"/accounting/reports/dashboard-full"_s));
        return r.body.toObject().value(u"data"_s).toObject().value(u"today"_s).toObject();
    };
    EXPECT_NEAR(day().value(u"sales"_s).toDouble(), 500, 0.005);
    EXPECT_NEAR(day().value(u"collection"_s).toDouble(), 500, 0.005);

    wait(ApiClient::instance().postData(u"/accounting/payments/"_s + receiptId + u"/void"_s));
    EXPECT_NEAR(day().value(u"sales"_s).toDouble(), 500, 0.005);
    EXPECT_NEAR(day().value(u"collection"_s).toDouble(), 300, 0.005) << "the voided 200 is no money taken";

    standIn.seedRecord("/accounting/invoices", "void-1",
        QJsonObject{{u"invoiceNumber"_s, u"INV-V1"_s}, {u"status"_s, u"voided"_s}, {u"totalAmount"_s, 1000},
            {u"paidAmount"_s, 1000}, {u"paymentMethod"_s, u"cash"_s},
            {u"invoiceDate"_s, now}});
    EXPECT_NEAR(day().value(u"sales"_s).toDouble(), 500, 0.005) << "a voided sale is no sale";
    EXPECT_NEAR(day().value(u"collection"_s).toDouble(), 300, 0.005);
}

// A 500 cash sale (Tea 5 x 100) on the 10th, returned whole in cash on the 11th. The 10th
// made that sale and took the 500 (the drawer held it that night): one invoice, sales 500,
// received 500, cash 500, its row marked returned. The 11th paid the 500 back: no sale of
// its own, sales -500, received -500, cash -500. A sale returned whole is out of the count
// only on the day its return took all of it back, as its money is.
TEST_F(CounterMoneyTest, ASaleReturnedWholeTheNextDayStillCountsOnTheDayItWasMade)
{
    LanguageScope en(u"en"_s);
    struct ClockBack {
        ~ClockBack() { test::setStandInClock(QDateTime()); }
    } back;
    const QTimeZone dhaka("Asia/Dhaka");
    test::setStandInClock(QDateTime(QDate(2026, 3, 10), QTime(12, 0), dhaka));
    const FastBillingResult sale = sell({{u"prd-1"_s, u"Tea"_s, 5, 100, 0}}, {{u"cash"_s, 500}});
    ASSERT_DOUBLE_EQ(sale.totalAmount, 500);
    test::setStandInClock(QDateTime(QDate(2026, 3, 11), QTime(12, 0), dhaka));
    PosReturnsController ctl;
    returnWhole(sale.invoiceNumber, ctl);
    wait(ctl.submitNow(QString()));
    ASSERT_EQ(stored(sale.invoiceNumber).value(u"status"_s).toString(), u"returned"_s);

    const ZReport made = wait(repo().fetchZReport(u"2026-03-10"_s));
    EXPECT_EQ(made.invoiceCount, 1) << "the day's 500 of sales is one invoice's";
    EXPECT_NEAR(made.totalSales, 500, 0.005);
    EXPECT_NEAR(made.totalPaid, 500, 0.005);
    EXPECT_NEAR(method(made, u"cash"_s), 500, 0.005);
    ASSERT_EQ(made.rows.size(), 1u);
    EXPECT_EQ(made.rows[0].status, u"returned"_s);
    const ZReport returned = wait(repo().fetchZReport(u"2026-03-11"_s));
    EXPECT_EQ(returned.invoiceCount, 0);
    EXPECT_NEAR(returned.totalSales, -500, 0.005);
    EXPECT_NEAR(returned.totalPaid, -500, 0.005);
    EXPECT_NEAR(method(returned, u"cash"_s), -500, 0.005);
}

// 3 x 33.33 at 7.5 % and 12.25 at 15 %, less a bill discount of 10, as the server
// stores it in four-decimal steps: the discount splits 8.9086 / 1.0914 by the lines'
// gross (99.99 and 12.25 of 112.24); Tea 91.0814 + VAT 6.8311 = 97.9125, Salt 11.1586
// + VAT 1.6738 = 12.8324; together 110.7449, paid 110.74. Returned whole, the refund is
// worked out the same way, line by line: 110.74 (per unit at 30.3605 it was 110.75, a
// paisa more than was paid). The screens show that 110.74 before the return is sent
// (from a unit rounded to four decimals they showed 3 x 30.3605 x 1.075 + 11.1586 x 1.15
// = 110.745, so 110.75, with "৳0.01 off the amount due" beside 110.74 in cash when
// nothing is due). Its answer lost once, the same press sends it again and the server's
// 110.74 is known as this return's own answer, not another return's.
TEST_F(CounterMoneyTest, AWholeReturnGivesBackToThePaisaWhatTheSaleTook)
{
    LanguageScope en(u"en"_s);
    const FastBillingResult sale = sell({{u"prd-1"_s, u"Tea"_s, 3, 33.33, 7.5}, {u"prd-2"_s, u"Salt"_s, 1, 12.25, 15}},
        {{u"cash"_s, 110.74}}, 10);
    ASSERT_DOUBLE_EQ(sale.totalAmount, 110.74);
    {
        // The sales-return screen works the refund out alike.
        SalesReturnController screen;
        screen.setInvoiceNumber(sale.invoiceNumber);
        wait(screen.runLookup());
        screen.increase(0);
        screen.increase(0);
        screen.increase(0);
        screen.increase(1);
        EXPECT_NEAR(screen.refundTotal(), 110.74, 1e-9);
    }
    PosReturnsController ctl;
    QStringList notices;
    QObject::connect(&ctl, &FormController::notice, [&](const QString& text, const QString&) { notices << text; });
    returnWhole(sale.invoiceNumber, ctl);
    EXPECT_DOUBLE_EQ(ctl.refundTotal(), 110.74);
    EXPECT_DOUBLE_EQ(ctl.cashRefund(), 110.74);
    EXPECT_EQ(ctl.refundSplitText(), QString()) << "nothing is due on a sale paid in full";

    standIn.inject({"POST", "/pos/return", 0, {}, 0, true, 1});
    wait(ctl.submitNow(QString()));
    ASSERT_EQ(standIn.records("/pos/return").size(), 1u); // booked, its answer lost
    ASSERT_TRUE(ctl.returnInDoubt());
    notices.clear();
    wait(ctl.submitNow(QString()));
    EXPECT_EQ(notices, QStringList{u"Return processed: ৳110.74 refunded"_s});
    EXPECT_FALSE(ctl.returnInDoubt());
    const auto returns = standIn.records("/pos/return");
    ASSERT_EQ(returns.size(), 1u);
    EXPECT_DOUBLE_EQ(returns[0].body.value(u"refund"_s).toDouble(), 110.74);
    EXPECT_EQ(stored(sale.invoiceNumber).value(u"status"_s).toString(), u"returned"_s);
}

// Carts whose figures the cart, the request and the server must agree on to the paisa:
// a line its own offer made free, bill discounts beside offers, a bill discount beyond
// what is left, and half a paisa (which rounds up, as the receipt shows it).
TEST_F(CounterMoneyTest, CartRequestAndServerAgreeToThePaisa)
{
    struct Line {
        const char16_t* name;
        double qty, price, vat, offer;
    };
    struct Case {
        const char* what;
        std::vector<Line> lines;
        double billDiscount;
        double vat, total;
    };
    const Case cases[] = {
        // Rice 280 - 40 = 240, VAT 12.00; the soap its offer made free takes none of the 40.
        {"a line its offer made free", {{u"Soap", 1, 49.99, 7.5, 49.99}, {u"Rice", 2, 140, 5, 0}}, 40, 12.00, 252.00},
        {"no bill discount", {{u"Soap", 1, 49.99, 7.5, 49.99}, {u"Rice", 2, 140, 5, 0}}, 0, 14.00, 294.00},
        // Left after the offer: soap 79.98, rice 280 (359.98): the 40 splits 8.8872 /
        // 31.1128; soap 99.98 - 28.8872 = 71.0928 + VAT 5.3320, rice 248.8872 + VAT
        // 12.4444: VAT 17.7764, total 337.7564.
        {"an offer and a bill discount", {{u"Soap", 2, 49.99, 7.5, 20}, {u"Rice", 2, 140, 5, 0}}, 40, 17.78, 337.76},
        // 15 off a cart with 10 left: the rice goes to nothing, never below.
        {"a bill discount beyond what is left", {{u"Soap", 1, 49.99, 7.5, 49.99}, {u"Rice", 1, 10, 5, 0}}, 15, 0, 0},
        // 0.5 x 282.21 = 141.105: half a paisa, up.
        {"half a paisa", {{u"Dal", 0.5, 282.21, 0, 0}}, 0, 0, 141.11},
    };
    const auto byId = [](qint64 id) { return std::optional<QString>(u"prd-%1"_s.arg(id)); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<InvoiceItemData> items;
        double offers = 0;
        for (const Line& l : c.lines) {
            InvoiceItemData item{qint64(items.size() + 1), QString::fromUtf16(l.name), l.qty, l.price, l.qty * l.price, l.vat};
            item.promoDiscount = l.offer;
            offers += l.offer;
            items.push_back(item);
        }
        const CartState cart(std::nullopt, items, c.billDiscount, offers, {});
        EXPECT_DOUBLE_EQ(Rounding::halfUp(cart.vatAmount(), 2), c.vat);
        EXPECT_DOUBLE_EQ(Rounding::halfUp(cart.grandTotal(), 2), c.total);
        for (const VatLineInput& line : CartState::vatLines(items, c.billDiscount + offers))
            EXPECT_GE(splitVatLine(line).vat, 0) << "no line's VAT below nothing";
        const FastBillingRequest request = CounterCheckout::requestFor(cart, byId, CounterTender{});
        const FastBillingResult done = wait(repo().createFastBilling(u"agree-%1"_s.arg(QString::fromLatin1(c.what)), request));
        EXPECT_DOUBLE_EQ(done.totalAmount, c.total) << "the server's total";
        EXPECT_DOUBLE_EQ(stored(done.invoiceNumber).value(u"vatAmount"_s).toDouble(), c.vat) << "the server's VAT";
    }
}

} // namespace counter_money_test
} // namespace brovan::test
