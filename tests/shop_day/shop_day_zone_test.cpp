// The shop's day on a computer whose zone is not the company's: in UTC, and west of it,
// at an hour when the day in Dhaka (the company's zone) is already the next. The program
// and the server program are both pinned to that hour. A counter sale, a credit invoice
// on the new-sale form with the date it offers, and a credit note against it: each is
// dated on the company's day, and the Z report of "today", the dashboard's two figures
// of the day and the invoice list's day all count them.
#include "road/demo_server_process.h"

#include "core/auth/auth_service.h"
#include "core/database/db_connection.h"
#include "core/network/api_client.h"
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
#include "core/ui/line_row_controller.h"
#include "features/auth/providers/sign_in_flow.h"
#include "features/dashboard/data/dashboard_kpi.h"
#include "features/dashboard/domain/dashboard_figures.h"
#include "features/sales/data/invoice_online_repository.h"
#include "features/sales/providers/fast_billing_controller.h"
#include "features/sales/providers/new_sale_controller.h"
#include "features/sales/providers/sale_pickers.h"
#include "features/sales/providers/sales_return_controller.h"
#include "features/sales/providers/z_report_controller.h"
#include "support/demo_company.h"
#include "support/scoped_time_zone.h"
#include "support/stand_in_clock.h"

#include <QSignalSpy>

#include <algorithm>
#include <cmath>

namespace brovan {
namespace shop_day_zone_test {

using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;
using demo_road_test::DemoRoad;

// The hour the company's day has just begun (the shared fixture's, which pins it for the
// whole shop day when the suite plays it in another zone).
QDateTime pinnedEvening() { return demo_road_test::companyDayJustBegun(); }

class ShopDayZoneTest : public DemoRoad, public ::testing::WithParamInterface<const char*> {
protected:
    ShopDayZoneTest() : DemoRoad({u"--clock"_s, pinnedEvening().toString(Qt::ISODate)}) { }
    void SetUp() override
    {
        machine.emplace(GetParam());
        platform.clock->set(pinnedEvening());
        DemoRoad::SetUp();
    }
    void TearDown() override
    {
        DemoRoad::TearDown();
        machine.reset();
    }
    void signIn()
    {
        wait(AuthService::login(QString::fromLatin1(DemoCompany::ownerEmail), QString::fromLatin1(DemoCompany::ownerPassword)));
        ASSERT_TRUE(TokenStore::instance().loggedIn());
        wait(SignInFlow::enterApp(std::nullopt));
        ASSERT_TRUE(spinUntil([&] { return scalar(u"SELECT COUNT(*) FROM products"_s).toInt() > 0; }, 15000));
        ASSERT_TRUE(spinUntil([&] { return !syncControllerProvider().isSyncing(); }, 20000));
    }
    struct Day {
        double serverToday = 0; // the dashboard's figure of the day, from the server
        double localToday = 0;  // and the one it shows from this computer's rows
        double zTotal = 0;
        qint64 zCount = 0;
        QDate zDay;
    };
    Day day()
    {
        Day d;
        if (const auto k = wait(fetchDashboardKpi(ApiClient::instance())))
            d.serverToday = k->todaySales;
        const QDateTime now = Platform::clock().now();
        d.localToday = wait(databaseProvider().run([now](DbConnection& c) { return todayPulse(c, now).sales; }));
        ZReportController z;
        wait(z.loadNow());
        EXPECT_TRUE(z.holdsServerReport());
        d.zTotal = z.figures().totalSales;
        d.zCount = z.figures().invoiceCount;
        d.zDay = z.day();
        return d;
    }

    std::optional<test::ScopedTimeZone> machine;
};

TEST_P(ShopDayZoneTest, TheDayIsTheCompanys)
{
    signIn();
    const QDate today = pinnedEvening().toTimeZone(QTimeZone("Asia/Dhaka")).date();
    ASSERT_NE(pinnedEvening().toLocalTime().date(), today) << "the machine's day should still be the one before";
    EXPECT_EQ(BusinessDay::today(), today);
    const auto rows = wait(databaseProvider().run([](DbConnection& c) {
        return c.query(u"SELECT id, name, sale_price FROM products WHERE remote_id IS NOT NULL AND track_inventory = 1"
                       u" AND is_active = 1 AND current_stock >= 20 AND sale_price >= 100 AND cost_price > 0"
                       u" AND COALESCE(vat_rate, 0) = 0 ORDER BY id LIMIT 2"_s);
    }));
    ASSERT_EQ(rows.size(), 2u);
    const qint64 first = rows[0].at(0).toLongLong(), second = rows[1].at(0).toLongLong();
    const QString secondName = rows[1].at(1).toString();
    const double firstPrice = rows[0].at(2).toDouble();
    // A customer with no invoices yet, so the day's invoice is the one they have.
    const QVariant customerId = scalar(u"SELECT id FROM customers WHERE contact_type = 'customer' AND remote_id IS NOT NULL"
                                       u" AND id NOT IN (SELECT customer_id FROM invoices WHERE customer_id IS NOT NULL)"
                                       u" ORDER BY id LIMIT 1"_s);
    ASSERT_FALSE(customerId.isNull());
    const Day start = day();
    EXPECT_EQ(start.zDay, today) << "the Z report opens on the machine's day";

    // A counter sale of two of the first product, in cash.
    double sale = 0;
    QString saleNumber;
    {
        FastBillingController counter;
        ASSERT_TRUE(spinUntil([&] { return !counter.loading(); }));
        QList<QVariantMap> sold;
        QObject::connect(&counter, &FastBillingController::saleCompleted, [&](const QVariantMap& m) { sold << m; });
        counter.addProduct(first);
        counter.increase(first);
        wait(counter.payNow({{{u"cash"_s, std::ceil(2 * firstPrice / 100 + 0.01) * 100}}, false}));
        ASSERT_EQ(sold.size(), 1);
        counter.saleDialogClosed();
        sale = sold[0].value(u"total"_s).toDouble();
        saleNumber = sold[0].value(u"invoiceNumber"_s).toString();
    }
    EXPECT_GT(sale, 0);

    // A credit invoice of three of the second product, on the date the form offers.
    double invoiced = 0;
    {
        NewSaleController form;
        ASSERT_TRUE(spinUntil([&] { return form.productMatches()->rowCount() > 0 && !form.loading(); }));
        EXPECT_EQ(form.invoiceDate(), today) << "the new sale offers the machine's day";
        const QString customerName = scalar(u"SELECT name FROM customers WHERE id = ?"_s, {customerId}).toString();
        form.customerMatches()->setQuery(customerName);
        int row = -1;
        for (int r = 0; r < form.customerMatches()->rowCount(); ++r)
            if (form.customerMatches()->customerAt(r)->id == customerId.toLongLong())
                row = r;
        ASSERT_GE(row, 0);
        form.chooseCustomer(row);
        form.productMatches()->setQuery(secondName);
        row = -1;
        for (int r = 0; r < form.productMatches()->rowCount(); ++r)
            if (form.productMatches()->productAt(r)->id == second)
                row = r;
        ASSERT_GE(row, 0);
        form.pickProduct(row);
        LineRowController* line = form.lines()->rowFor(second);
        ASSERT_NE(line, nullptr);
        line->editQuantity(u"3"_s);
        line->commitQuantity();
        form.setReceivedText(u"0"_s);
        ASSERT_TRUE(spinUntil([&] { return form.summaryReady(); }));
        invoiced = form.grandTotal();
        QSignalSpy saved(&form, &FormController::saved);
        wait(form.submit());
        ASSERT_EQ(saved.count(), 1) << "the new-sale form did not send the invoice";
    }
    QString invoiceId;
    ASSERT_TRUE(spinUntil([&] {
        invoiceId = scalar(u"SELECT remote_id FROM invoices WHERE customer_id = ? AND remote_id IS NOT NULL ORDER BY id DESC LIMIT 1"_s,
            {customerId}).toString();
        return !invoiceId.isEmpty();
    }));
    EXPECT_TRUE(spinUntil([&] { return scalar(u"SELECT COUNT(*) FROM invoices WHERE invoice_number = ?"_s, {saleNumber}).toInt() == 1; }))
        << "the counter sale did not reach this computer";
    const QJsonObject detail = wait(InvoiceOnlineRepository(ApiClient::instance()).fetchInvoiceDetail(invoiceId));
    const QTimeZone dhaka("Asia/Dhaka");
    EXPECT_EQ(test::companyDayOf(detail.value(u"invoiceDate"_s).toString(), dhaka), today)
        << "the server dated the invoice " << detail.value(u"invoiceDate"_s).toString().toStdString();
    const QDateTime kept = QDateTime::fromSecsSinceEpoch(
        scalar(u"SELECT created_at FROM invoices WHERE remote_id = ?"_s, {invoiceId}).toLongLong());
    EXPECT_EQ(Fmt::date(kept), Fmt::date(today)) << "the invoice list shows another day";

    // The day's figures: the Z report of today, both dashboard figures of the day.
    Day now = day();
    EXPECT_NEAR(now.zTotal - start.zTotal, sale + invoiced, 0.005) << "the Z report of today leaves the day's sales out";
    EXPECT_EQ(now.zCount - start.zCount, 2);
    EXPECT_NEAR(now.serverToday - start.serverToday, sale + invoiced, 0.005);
    EXPECT_NEAR(now.localToday - start.localToday, sale + invoiced, 0.005) << "the dashboard's local day misses the sales";
    EXPECT_NEAR(now.serverToday, now.zTotal, 0.005) << "the dashboard's sales of the day are the Z report's";

    // One of the three comes back as a credit note: dated on the invoice's day.
    {
        SalesReturnController ret;
        ret.setInvoiceNumber(detail.value(u"invoiceNumber"_s).toString());
        wait(ret.runLookup());
        ASSERT_TRUE(ret.hasSale());
        ASSERT_TRUE(ret.creditAllowed());
        ret.increase(0);
        ret.chooseRefundMode(u"credit"_s);
        ASSERT_TRUE(wait(ret.runSubmit()));
    }
    QVariant noteDate;
    EXPECT_TRUE(spinUntil([&] {
        noteDate = scalar(u"SELECT date FROM customer_payments WHERE customer_id = ? AND payment_method = 'credit_note'"
                          u" ORDER BY id DESC LIMIT 1"_s,
            {customerId});
        return !noteDate.isNull();
    })) << "the credit note did not come back";
    EXPECT_EQ(BusinessDay::dayOf(QDateTime::fromSecsSinceEpoch(noteDate.toLongLong())), BusinessDay::dayOf(kept))
        << "the credit note is dated on another day than its invoice";
}

INSTANTIATE_TEST_SUITE_P(MachineZones, ShopDayZoneTest, ::testing::Values("UTC", "America/New_York"),
    [](const ::testing::TestParamInfo<const char*>& info) {
        return info.param == std::string("UTC") ? std::string("utc") : std::string("west_of_utc");
    });

} // namespace shop_day_zone_test
} // namespace brovan
