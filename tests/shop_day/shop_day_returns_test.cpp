// Money going back out of the shop's drawer on a day against the demo company's server
// program: a walk-in counter sale confirmed with less than its total and then returned
// whole, a cash sale of which one unit is refunded in cash, and a customer's part-paid
// counter sale of which one unit comes back as a credit note. After each step the Z
// report's sales, received and cash, the sale's due and the stock are checked against
// figures worked out here from the products' prices: no more goes back than came in,
// the drawer's figure is what it holds, and a credit note is no money received.
#include "road/demo_server_process.h"

#include "core/database/db_connection.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "features/sales/data/pos_online_repository.h"
#include "features/sales/providers/cart_notifier.h"
#include "features/sales/providers/fast_billing_controller.h"
#include "features/sales/providers/pos_returns_controller.h"
#include "features/sales/providers/sales_return_controller.h"
#include "support/language_scope.h"

#include <QDate>

#include <cmath>

namespace brovan {
namespace demo_road_test {
namespace returns_day {

struct Stocked {
    qint64 localId = 0;
    QString name;
    double stock = 0;
    double price = 0;
};

// The Z report of today, with its cash row.
struct Day {
    ZReport z;
    double cash = 0;
};

class ShopDayReturnsTest : public DemoRoad {
protected:
    // Tracked products without VAT, with a server id and stock, in a fixed order.
    std::vector<Stocked> products(int n)
    {
        std::vector<Stocked> out;
        const auto rows = wait(databaseProvider().run([&](DbConnection& c) {
            return c.query(u"SELECT id, name, current_stock, sale_price FROM products"
                           u" WHERE remote_id IS NOT NULL AND track_inventory = 1 AND is_active = 1 AND current_stock >= 20"
                           u" AND sale_price >= 100 AND COALESCE(vat_rate, 0) = 0 ORDER BY id LIMIT ?"_s,
                {n});
        }));
        for (const SqlRow& r : rows)
            out.push_back({r.at(0).toLongLong(), r.at(1).toString(), r.at(2).toDouble(), r.at(3).toDouble()});
        return out;
    }
    double stockOf(const Stocked& p) { return scalar(u"SELECT current_stock FROM products WHERE id = ?"_s, {p.localId}).toDouble(); }
    Day today()
    {
        Day d;
        d.z = wait(PosOnlineRepository(ApiClient::instance()).fetchZReport(BusinessDay::today().toString(Qt::ISODate)));
        for (const auto& [method, amount] : d.z.paymentBreakdown)
            if (method == u"cash"_s)
                d.cash = amount;
        return d;
    }
    QVariant invoiceColumn(const QString& number, const QString& sql)
    {
        return scalar(u"SELECT "_s + sql + u" FROM invoices WHERE invoice_number = ?"_s, {number});
    }
    static double paisa(double v) { return std::round(v * 100) / 100; }
};

TEST_F(ShopDayReturnsTest, NoMoreGoesBackThanCameInAndTheDrawerIsWhatTheReportSays)
{
    LanguageScope en(u"en"_s);
    signInAsOwner();
    const std::vector<Stocked> p = products(3);
    ASSERT_EQ(p.size(), 3u) << "the demo company has too few plain products";
    const Day morning = today();
    FastBillingController counter;
    ASSERT_TRUE(spinUntil([&] { return !counter.loading(); }));
    QList<QVariantMap> sold;
    QObject::connect(&counter, &FastBillingController::saleCompleted, [&](const QVariantMap& m) { sold << m; });

    // 1. A walk-in sale of two of the first product, confirmed with half of it in cash
    //    (the payment dialog lets a shortfall go): stored part paid.
    counter.addProduct(p[0].localId);
    counter.increase(p[0].localId);
    // What the cart totals (a promotion of the day may lower it), half of it paid.
    const double sale1 = Rounding::halfUp(cartProvider().state().grandTotal(), 2);
    const double paid1 = std::floor(sale1 / 2);
    wait(counter.payNow({{{u"cash"_s, paid1}}, false}));
    ASSERT_EQ(sold.size(), 1);
    counter.saleDialogClosed();
    EXPECT_NEAR(sold[0].value(u"total"_s).toDouble(), sale1, 0.005);
    const QString sale1Number = sold[0].value(u"invoiceNumber"_s).toString();
    ASSERT_TRUE(spinUntil([&] { return invoiceColumn(sale1Number, u"status"_s).toString() == u"partial"_s; }));
    Day now = today();
    EXPECT_NEAR(now.cash, morning.cash + paid1, 0.005);
    EXPECT_NEAR(now.z.totalPaid, morning.z.totalPaid + paid1, 0.005);

    // 2. It comes back whole at the counter: the cash paid goes back, the rest of the
    //    due is cancelled, the sale shows returned with nothing due, the goods are back,
    //    and the day holds none of it.
    {
        PosReturnsController ret;
        QStringList said;
        QObject::connect(&ret, &FormController::notice, [&](const QString& text, const QString&) { said << text; });
        wait(ret.lookupNow(sale1Number));
        ASSERT_TRUE(ret.hasSale());
        ret.setReturnQuantity(0, u"2"_s);
        EXPECT_NEAR(ret.refundTotal(), sale1, 0.005);
        EXPECT_NEAR(ret.cashRefund(), paid1, 0.005);
        wait(ret.submitNow(QString()));
        EXPECT_EQ(said, QStringList{Localization::instance().t(u"auto.return_processed_due"_s,
                            {{u"amount"_s, Fmt::amount(paid1)}, {u"due"_s, Fmt::amount(sale1 - paid1)}})});
    }
    EXPECT_TRUE(spinUntil([&] {
        return invoiceColumn(sale1Number, u"status"_s).toString() == u"returned"_s
            && std::abs(invoiceColumn(sale1Number, u"grand_total - paid_amount"_s).toDouble()) < 0.005
            && stockOf(p[0]) == p[0].stock;
    })) << "the returned sale is not shown returned, with nothing due and its stock back";
    now = today();
    EXPECT_NEAR(now.cash, morning.cash, 0.005) << "what was paid went back, no more";
    EXPECT_NEAR(now.z.totalPaid, morning.z.totalPaid, 0.005);
    EXPECT_NEAR(now.z.totalSales, morning.z.totalSales, 0.005) << "a sale returned whole is no sale of the day";
    EXPECT_EQ(now.z.invoiceCount, morning.z.invoiceCount);

    // 3. A cash sale of three of the second product, paid in full, and one refunded in
    //    cash: the one line's third of what it was billed goes back, and the drawer
    //    holds the rest, as the report says.
    counter.addProduct(p[1].localId);
    counter.increase(p[1].localId);
    counter.increase(p[1].localId);
    wait(counter.payNow({{{u"cash"_s, 3 * p[1].price}}, false}));
    ASSERT_EQ(sold.size(), 2);
    counter.saleDialogClosed();
    const double sale2 = sold[1].value(u"total"_s).toDouble();
    const double back2 = paisa(sale2 / 3);
    const QString sale2Number = sold[1].value(u"invoiceNumber"_s).toString();
    {
        PosReturnsController ret;
        wait(ret.lookupNow(sale2Number));
        ASSERT_TRUE(ret.hasSale());
        ret.setReturnQuantity(0, u"1"_s);
        EXPECT_NEAR(ret.cashRefund(), back2, 0.005);
        wait(ret.submitNow(QString()));
    }
    EXPECT_TRUE(spinUntil([&] { return stockOf(p[1]) == p[1].stock - 2; }));
    now = today();
    EXPECT_NEAR(now.cash, morning.cash + sale2 - back2, 0.005) << "the Z report's cash is the drawer's";
    EXPECT_NEAR(now.z.totalPaid, morning.z.totalPaid + sale2 - back2, 0.005);
    EXPECT_NEAR(now.z.totalSales, morning.z.totalSales + sale2 - back2, 0.005);

    // 4. A customer's counter sale of two of the third product with one price paid in
    //    cash (whole taka, at most half), and one of the two back as a credit note: it
    //    settles that much of the due, moves no money and is not received.
    const QVariant customerId = scalar(
        u"SELECT id FROM customers WHERE contact_type = 'customer' AND remote_id IS NOT NULL ORDER BY id LIMIT 1"_s);
    ASSERT_FALSE(customerId.isNull());
    ASSERT_TRUE(spinUntil([&] {
        counter.chooseCustomer(QVariantMap{{u"localId"_s, customerId}});
        return cartProvider().state().selectedCustomer().has_value();
    })) << "the counter does not know the customer";
    counter.addProduct(p[2].localId);
    counter.increase(p[2].localId);
    const double sale3 = Rounding::halfUp(cartProvider().state().grandTotal(), 2);
    const double paid3 = std::floor(sale3 / 2);
    const double note3 = paisa(sale3 / 2);
    wait(counter.payNow({{{u"cash"_s, paid3}}, false}));
    ASSERT_EQ(sold.size(), 3);
    counter.saleDialogClosed();
    const QString sale3Number = sold[2].value(u"invoiceNumber"_s).toString();
    const Day beforeNote = today();
    {
        SalesReturnController ret;
        ret.setInvoiceNumber(sale3Number);
        wait(ret.runLookup());
        ASSERT_TRUE(ret.hasSale());
        ASSERT_TRUE(ret.creditAllowed());
        ret.increase(0);
        ret.chooseRefundMode(u"credit"_s);
        EXPECT_NEAR(ret.refundTotal(), note3, 0.005);
        ASSERT_TRUE(wait(ret.runSubmit())) << "the return screen did not post the credit note";
    }
    EXPECT_TRUE(spinUntil([&] {
        return std::abs(invoiceColumn(sale3Number, u"grand_total - paid_amount"_s).toDouble() - (sale3 - paid3 - note3)) < 0.005;
    })) << "the credit note did not lower the sale's due";
    now = today();
    EXPECT_NEAR(now.cash, beforeNote.cash, 0.005) << "a credit note pays nothing out";
    EXPECT_NEAR(now.z.totalPaid, beforeNote.z.totalPaid, 0.005) << "a credit note is not money received";
    EXPECT_NEAR(now.z.totalPaid, morning.z.totalPaid + sale2 - back2 + paid3, 0.005);
    EXPECT_NEAR(now.z.totalSales, beforeNote.z.totalSales - note3, 0.005);
}

} // namespace returns_day
} // namespace demo_road_test
} // namespace brovan
