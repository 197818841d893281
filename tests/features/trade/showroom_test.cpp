#include "trade_test_env.h"

#include "core/database/db_epoch.h"
#include "core/domain/installment_engine.h"
#include "core/l10n/localization.h"
#include "core/ui/snack_bus.h"
#include "core/utils/fmt.h"
#include "features/showroom/providers/showroom_controllers.h"
#include "support/language_scope.h"
#include "support/qml_harness.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace showroom_test {

using test::TradeTest;
using test::SyncStandIn;

class ShowroomTest : public TradeTest {
protected:
    // A sale to collect on through the detail screen: the collect right held, no snack
    // shown yet, and 500 sold with 100 down at 1.5% a month over 12 months (a zero grace
    // row, ten instalments of 42.37 and a last of 42.30).
    qint64 saleToCollectOn()
    {
        SnackBus::resetForTests();
        grantOnly({u"showroom.installment.collect"_s});
        const qint64 c = customer(u"Rahim"_s, u"cus-1"_s);
        return test::wait(showroom().createSale(u"Discover"_s, std::nullopt, std::nullopt, c, 12, 500, 100, 1.5, std::nullopt, u"installment"_s));
    }
};

std::vector<double> amountsOf(const std::vector<InstallmentSchedule>& rows)
{
    std::vector<double> out;
    for (const auto& r : rows)
        out.push_back(r.amount);
    return out;
}

TEST_F(ShowroomTest, CashSaleStoresTheWholePriceAsCollectedAndQueuesOneCreate)
{
    const qint64 c = customer(u"Rahim"_s, u"cus-1"_s);
    const qint64 id = test::wait(showroom().createSale(u"Pulsar 150"_s, std::nullopt, u"  "_s, c, 24, 900, 300, 2, std::nullopt, u"cash"_s));
    const ShowroomSale s = sale(id);
    EXPECT_TRUE(s.saleNumber.startsWith(u"SR-"_s));
    EXPECT_DOUBLE_EQ(s.downPayment, 900);
    EXPECT_DOUBLE_EQ(s.principal, 0);
    EXPECT_DOUBLE_EQ(s.totalCollected, 900);
    EXPECT_DOUBLE_EQ(s.totalPayable, 900);
    EXPECT_DOUBLE_EQ(s.totalDue, 0);
    EXPECT_EQ(s.status, u"completed"_s);
    EXPECT_EQ(s.durationMonths, 12); // column defaults: the hidden fields are ignored
    EXPECT_DOUBLE_EQ(s.interestRateMonthly, 0);
    EXPECT_FALSE(s.bikeColor.has_value()); // blank stays null, not ""
    EXPECT_TRUE(schedule(id).empty());
    const auto rows = outbox(u"ShowroomSale"_s);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].operation, u"CREATE"_s);
    const QJsonObject p = payloadOf(rows[0]);
    EXPECT_EQ(p.value(u"paymentType"_s).toString(), u"cash"_s);
    EXPECT_EQ(p.value(u"downPayment"_s).toDouble(), 900);
    EXPECT_EQ(p.value(u"durationMonths"_s).toInt(), 12);
    EXPECT_EQ(p.value(u"customerId"_s).toString(), u"cus-1"_s);
    for (const char16_t* absent : {u"gracePeriodMonths", u"bikeColor", u"totalCollected", u"status", u"remoteId"})
        EXPECT_FALSE(p.contains(QString::fromUtf16(absent))) << QString::fromUtf16(absent).toStdString();
}

TEST_F(ShowroomTest, InstalmentSaleBuildsTheScheduleWithOneGraceMonth)
{
    const qint64 c = customer(u"Rahim"_s, u"cus-1"_s);
    const qint64 id = test::wait(showroom().createSale(u"Discover 125"_s, u"CH-1"_s, u"Red"_s, c, 12, 500, 100, 1.5, u"EN-1"_s, u"installment"_s));
    const ShowroomSale s = sale(id);
    EXPECT_DOUBLE_EQ(s.principal, 400);
    EXPECT_DOUBLE_EQ(s.totalInterest, 66);
    EXPECT_DOUBLE_EQ(s.totalPayable, 466);
    EXPECT_DOUBLE_EQ(s.emiAmount, 42.37);
    EXPECT_DOUBLE_EQ(s.totalDue, 466);
    EXPECT_EQ(s.status, u"active"_s);
    const auto rows = schedule(id);
    ASSERT_EQ(rows.size(), 12u);
    std::vector<double> expected{0};
    for (int i = 0; i < 10; ++i)
        expected.push_back(42.37);
    expected.push_back(42.30);
    const auto amounts = amountsOf(rows);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(amounts[i], expected[i], 1e-9) << i;
    EXPECT_FALSE(rows[0].isGracePeriod);
    EXPECT_EQ(rows[0].status, u"pending"_s);
    const QJsonObject p = payloadOf(outbox(u"ShowroomSale"_s).at(0));
    EXPECT_EQ(p.value(u"gracePeriodMonths"_s).toInt(), 1);
    EXPECT_EQ(p.value(u"chassisNumber"_s).toString(), u"CH-1"_s);
    // The preview is what saving stores.
    EXPECT_EQ(ShowroomService::calcEmi(12, 500, 100, 1.5), (EmiPlan{400, 66, 466, 42.37}));
}

TEST_F(ShowroomTest, BadTermsWriteNothingAndThePreviewIsZero)
{
    const qint64 c = customer(u"Rahim"_s, u"cus-1"_s);
    EXPECT_THROW(test::wait(showroom().createSale(u"X"_s, std::nullopt, std::nullopt, c, 12, 500, 600, 1.5, std::nullopt, u"installment"_s)),
        InstallmentArgumentError);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM showroom_sales"_s).toInt(), 0);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM installment_schedules"_s).toInt(), 0);
    EXPECT_TRUE(outbox(u"ShowroomSale"_s).empty());
    EXPECT_EQ(ShowroomService::calcEmi(12, 500, 600, 1.5), (EmiPlan{0, 0, 0, 0}));
    EXPECT_EQ(ShowroomService::calcEmi(1, 500, 100, 1.5), (EmiPlan{400, 0, 400, 0}));
}

// The form asks for its preview on every key: terms the schedule refuses (a rest so
// small that rounding each instalment up leaves the last one below nothing, as a down
// payment typed digit by digit passes through) give no preview and never a throw out of
// the view's call, which ends the program.
TEST_F(ShowroomTest, ThePreviewOfTermsTheScheduleRefusesIsNone)
{
    CreateBikeSaleController form;
    QVariantMap plan;
    EXPECT_NO_THROW(plan = form.plan(u"installment"_s, u"1250.5"_s, u"1250"_s, 12, u"1.5"_s));
    EXPECT_TRUE(plan.isEmpty());
    EXPECT_THROW(ShowroomService::calcEmi(12, 1250.5, 1250, 1.5), InstallmentArgumentError);
    // The same form with a rest the schedule takes still previews it.
    EXPECT_DOUBLE_EQ(form.plan(u"installment"_s, u"৫০০"_s, u"100"_s, 12, u"1.5"_s).value(u"monthlyInstalment"_s).toDouble(), 42.37);
}

// A payment names its sale and one of that sale's instalments: another sale's
// instalment, or a sale that is not there, takes nothing, so no instalment is marked
// paid without the sale's totals (and the server) hearing of it.
TEST_F(ShowroomTest, APaymentOnAnInstalmentOfAnotherOrNoSaleTakesNothing)
{
    const qint64 c = customer(u"Rahim"_s, u"cus-1"_s);
    const qint64 first = test::wait(showroom().createSale(u"Discover"_s, std::nullopt, std::nullopt, c, 12, 500, 100, 1.5, std::nullopt, u"installment"_s));
    const qint64 second = test::wait(showroom().createSale(u"Pulsar"_s, std::nullopt, std::nullopt, c, 12, 600, 100, 1.5, std::nullopt, u"installment"_s));
    const auto rows = schedule(first);
    const size_t queued = outbox(u"ShowroomSale"_s).size();
    for (const qint64 saleId : {second, qint64(987654)}) {
        SCOPED_TRACE(saleId);
        EXPECT_DOUBLE_EQ(test::wait(showroom().payInstallment(rows[1].id, saleId, 20)), 0);
        EXPECT_DOUBLE_EQ(schedule(first)[1].paidAmount, 0);
        EXPECT_EQ(schedule(first)[1].status, rows[1].status);
    }
    EXPECT_DOUBLE_EQ(sale(first).totalCollected, 0);
    EXPECT_DOUBLE_EQ(sale(second).totalCollected, 0);
    EXPECT_EQ(outbox(u"ShowroomSale"_s).size(), queued);
    // Its own sale takes it.
    EXPECT_DOUBLE_EQ(test::wait(showroom().payInstallment(rows[1].id, first, 20)), 20);
    EXPECT_DOUBLE_EQ(sale(first).totalCollected, 20);
}

TEST_F(ShowroomTest, PaymentsApplyUpToWhatTheInstalmentOwesAndCarryTheTotals)
{
    const qint64 c = customer(u"Rahim"_s, u"cus-1"_s);
    const qint64 id = test::wait(showroom().createSale(u"Discover"_s, std::nullopt, std::nullopt, c, 12, 500, 100, 1.5, std::nullopt, u"installment"_s));
    const auto rows = schedule(id);
    EXPECT_DOUBLE_EQ(test::wait(showroom().payInstallment(rows[0].id, id, 10)), 0); // the zero grace row
    EXPECT_DOUBLE_EQ(test::wait(showroom().payInstallment(rows[1].id, id, 0)), 0);
    EXPECT_DOUBLE_EQ(test::wait(showroom().payInstallment(rows[1].id, id, 20)), 20);
    EXPECT_EQ(schedule(id)[1].status, u"partial"_s);
    EXPECT_NEAR(test::wait(showroom().payInstallment(rows[1].id, id, 30)), 22.37, 1e-9);
    EXPECT_EQ(schedule(id)[1].status, u"paid"_s);
    EXPECT_TRUE(schedule(id)[1].paidDate.has_value());
    EXPECT_DOUBLE_EQ(test::wait(showroom().payInstallment(rows[1].id, id, 5)), 0); // paid already
    EXPECT_NEAR(sale(id).totalCollected, 42.37, 1e-9);
    EXPECT_NEAR(sale(id).totalDue, 423.63, 1e-9);

    const auto queued = outbox(u"ShowroomSale"_s);
    // One CREATE; the edits are laid over it while it is unsent, so the CREATE carries them.
    ASSERT_GE(queued.size(), 1u);
    const QJsonObject last = payloadOf(queued.back());
    EXPECT_NEAR(last.value(u"totalCollected"_s).toDouble(), 42.37, 1e-9);
    EXPECT_NEAR(last.value(u"totalDue"_s).toDouble(), 423.63, 1e-9);
    EXPECT_EQ(last.value(u"status"_s).toString(), u"active"_s);

    // Once the sale is on the server, a payment is one UPDATE with the totals.
    pushAll();
    for (size_t i = 2; i < rows.size(); ++i)
        test::wait(showroom().payInstallment(rows[i].id, id, 1000));
    EXPECT_EQ(sale(id).status, u"completed"_s);
    EXPECT_DOUBLE_EQ(sale(id).totalDue, 0);
    EXPECT_NEAR(sale(id).totalCollected, 466, 1e-9);
    const auto updates = outbox(u"ShowroomSale"_s);
    const QJsonObject update = payloadOf(updates.back());
    EXPECT_EQ(updates.back().operation, u"UPDATE"_s);
    EXPECT_EQ(update.value(u"status"_s).toString(), u"completed"_s);
    EXPECT_DOUBLE_EQ(update.value(u"totalDue"_s).toDouble(), 0);
    pushAll();
    const auto stored = standIn.records("/showroom/sales");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].body.value(u"status"_s).toString(), u"completed"_s);
    EXPECT_NEAR(stored[0].body.value(u"totalCollected"_s).toDouble(), 466, 1e-9);
    // The pull brings the server's figures back: they are the payment's, not older ones.
    pullAll();
    EXPECT_EQ(sale(id).status, u"completed"_s);
    EXPECT_NEAR(sale(id).totalCollected, 466, 1e-9);
}

TEST_F(ShowroomTest, SaleOfAnOfflineCustomerWaitsForTheCustomersServerId)
{
    const qint64 c = customer(u"Karim"_s);
    test::wait(showroom().createSale(u"Pulsar"_s, std::nullopt, std::nullopt, c, 12, 900, 0, 0, std::nullopt, u"cash"_s));
    EXPECT_FALSE(payloadOf(outbox(u"ShowroomSale"_s).at(0)).contains(u"customerId"_s));
    // The customer's create fails: the sale is not sent without it.
    standIn.inject(SyncStandIn::Fault{"POST", "/accounting/contacts", 503, QJsonObject{{u"message"_s, u"busy"_s}}});
    pushAll();
    EXPECT_TRUE(standIn.records("/showroom/sales").empty());
    pushAll();
    const auto customers = standIn.records("/accounting/contacts");
    const auto sales = standIn.records("/showroom/sales");
    ASSERT_EQ(customers.size(), 1u);
    ASSERT_EQ(sales.size(), 1u);
    EXPECT_EQ(sales[0].body.value(u"customerId"_s).toString().toStdString(), customers[0].id);
}

TEST_F(ShowroomTest, SalePulledWithoutScheduleGetsItRebuiltWithTheCollectedMoneyInOrder)
{
    customer(u"Rahim"_s, u"cus-1"_s);
    standIn.seedWrite("/showroom/sales", "srs-9",
        QJsonObject{{u"saleNumber"_s, u"SR-X-1"_s}, {u"contactId"_s, u"cus-1"_s}, {u"bikeName"_s, u"Discover"_s},
            {u"saleDate"_s, u"2026-01-15T10:00:00"_s}, {u"bikePrice"_s, 500}, {u"downPayment"_s, 100}, {u"principal"_s, 400},
            {u"paymentType"_s, u"installment"_s}, {u"durationMonths"_s, 12}, {u"interestRateMonthly"_s, 1.5},
            {u"totalInterest"_s, 66}, {u"totalPayable"_s, 466}, {u"emiAmount"_s, 42.37}, {u"totalCollected"_s, 60},
            {u"totalDue"_s, 406}, {u"status"_s, u"active"_s}});
    pullAll();
    const qint64 id = value(u"SELECT id FROM showroom_sales WHERE remote_id = 'srs-9'"_s).toLongLong();
    ASSERT_GT(id, 0);
    const auto rows = test::wait(ShowroomRepository(*database).getSchedules(id));
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_DOUBLE_EQ(rows[0].amount, 0);
    EXPECT_DOUBLE_EQ(rows[1].paidAmount, 42.37);
    EXPECT_EQ(rows[1].status, u"paid"_s);
    EXPECT_NEAR(rows[2].paidAmount, 17.63, 1e-9);
    EXPECT_EQ(rows[2].status, u"partial"_s);
    EXPECT_EQ(rows[3].status, u"pending"_s);
    EXPECT_FALSE(rows[1].paidDate.has_value()); // when it was paid is not known here
    EXPECT_EQ(rows[1].dueDate.date(), QDate(2026, 3, 15));
    // Read again: the rebuilt rows are kept, not made twice.
    EXPECT_EQ(test::wait(ShowroomRepository(*database).getSchedules(id)).size(), 12u);
}

// What another device collected reaches this one as the sale's new total alone (the
// instalment rows never leave a device): the schedule here takes the part it does not
// hold yet, laid over the open instalments first to last, so the page never offers an
// instalment already paid elsewhere for payment again, nor counts that money twice.
TEST_F(ShowroomTest, MoneyCollectedElsewhereIsLaidOverTheScheduleHere)
{
    standIn.seedWrite("/accounting/contacts", "cus-1", QJsonObject{{u"name"_s, u"Rahim"_s}, {u"contactType"_s, u"customer"_s}});
    QJsonObject sale{{u"saleNumber"_s, u"SR-X-2"_s}, {u"contactId"_s, u"cus-1"_s}, {u"bikeName"_s, u"Discover"_s},
        {u"saleDate"_s, u"2026-01-15T10:00:00"_s}, {u"bikePrice"_s, 500}, {u"downPayment"_s, 100}, {u"principal"_s, 400},
        {u"paymentType"_s, u"installment"_s}, {u"durationMonths"_s, 12}, {u"interestRateMonthly"_s, 1.5},
        {u"totalInterest"_s, 66}, {u"totalPayable"_s, 466}, {u"emiAmount"_s, 42.37}, {u"totalCollected"_s, 20},
        {u"totalDue"_s, 446}, {u"status"_s, u"active"_s}};
    standIn.seedWrite("/showroom/sales", "srs-10", sale);
    pullAll();
    const qint64 id = value(u"SELECT id FROM showroom_sales WHERE remote_id = 'srs-10'"_s).toLongLong();
    ASSERT_GT(id, 0);
    ShowroomRepository repo(*database);
    auto rows = test::wait(repo.getSchedules(id));
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_DOUBLE_EQ(rows[1].paidAmount, 20);

    // Another device took 22.37 (the rest of instalment 2) and 42.37 (instalment 3).
    sale.insert(u"totalCollected"_s, 84.74);
    sale.insert(u"totalDue"_s, 381.26);
    standIn.seedWrite("/showroom/sales", "srs-10", sale);
    pullAll();
    ASSERT_DOUBLE_EQ(value(u"SELECT total_collected FROM showroom_sales WHERE id = ?"_s, {id}).toDouble(), 84.74);
    rows = test::wait(repo.getSchedules(id));
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_DOUBLE_EQ(rows[0].paidAmount, 0);
    EXPECT_DOUBLE_EQ(rows[1].paidAmount, 42.37);
    EXPECT_EQ(rows[1].status, u"paid"_s);
    EXPECT_DOUBLE_EQ(rows[2].paidAmount, 42.37);
    EXPECT_EQ(rows[2].status, u"paid"_s);
    EXPECT_DOUBLE_EQ(rows[3].paidAmount, 0);
    EXPECT_EQ(rows[3].status, u"pending"_s);

    // Instalment 3 is paid: pressing its payment here takes nothing more.
    EXPECT_DOUBLE_EQ(test::wait(repo.payInstallment(rows[2].id, id, 42.37)), 0);
    EXPECT_DOUBLE_EQ(value(u"SELECT total_collected FROM showroom_sales WHERE id = ?"_s, {id}).toDouble(), 84.74);
    // Read again, nothing is laid twice.
    rows = test::wait(repo.getSchedules(id));
    EXPECT_DOUBLE_EQ(rows[3].paidAmount, 0);
}

// A pulled sale's month count is the server's: a count no schedule should be built for
// (a million months, a negative one) shows no
// instalments and stores none, at once; the longest term built is still built.
TEST_F(ShowroomTest, APulledSaleWithATermNoScheduleIsBuiltForShowsNone)
{
    customer(u"Rahim"_s, u"cus-1"_s);
    const struct {
        const char* remoteId;
        double months;
        size_t rows;
    } cases[] = {{"srs-million", 1e6, 0}, {"srs-negative", -12, 0},
        {"srs-past", 1001, 0}, {"srs-longest", 1000, 1000}};
    for (const auto& c : cases)
        standIn.seedWrite("/showroom/sales", c.remoteId,
            QJsonObject{{u"saleNumber"_s, QString::fromLatin1(c.remoteId)}, {u"contactId"_s, u"cus-1"_s},
                {u"bikeName"_s, u"Discover"_s}, {u"saleDate"_s, u"2026-01-15T10:00:00"_s}, {u"bikePrice"_s, 500000},
                {u"downPayment"_s, 100000}, {u"principal"_s, 400000}, {u"paymentType"_s, u"installment"_s},
                {u"durationMonths"_s, c.months}, {u"interestRateMonthly"_s, 0}, {u"totalPayable"_s, 400000},
                {u"totalDue"_s, 400000}, {u"status"_s, u"active"_s}});
    pullAll();
    for (const auto& c : cases) {
        const qint64 id = value(u"SELECT id FROM showroom_sales WHERE remote_id = ?"_s, {QString::fromLatin1(c.remoteId)}).toLongLong();
        ASSERT_GT(id, 0) << c.remoteId;
        EXPECT_EQ(test::wait(ShowroomRepository(*database).getSchedules(id)).size(), c.rows) << c.remoteId;
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM installment_schedules WHERE sale_id = ?"_s, {id}).toULongLong(), c.rows)
            << c.remoteId;
    }
}

TEST_F(ShowroomTest, WatchedSalesFilterByStatusNewestFirst)
{
    const qint64 c = customer(u"Rahim"_s, u"cus-1"_s);
    const qint64 a = test::wait(showroom().createSale(u"A"_s, std::nullopt, std::nullopt, c, 12, 900, 0, 0, std::nullopt, u"cash"_s));
    test::wait(showroom().createSale(u"B"_s, std::nullopt, std::nullopt, c, 12, 500, 100, 1.5, std::nullopt, u"installment"_s));
    const qint64 b = test::wait(showroom().createSale(u"C"_s, std::nullopt, std::nullopt, c, 12, 700, 0, 0, std::nullopt, u"cash"_s));
    QObject owner;
    auto* live = ShowroomRepository(*database).watchSales(&owner, u"completed"_s);
    ASSERT_TRUE(test::spinUntil([&] { return live->isReady(); }));
    const auto rows = live->value();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, b);
    EXPECT_EQ(rows[1].id, a);
}

// The hub's table and its two figures: every sale newest first, each row with what its
// cells and its tap read, the sums over all of them.
TEST_F(ShowroomTest, HubListsEverySaleNewestFirstWithItsFigures)
{
    const qint64 c = customer(u"Rahim"_s, u"cus-1"_s);
    const qint64 a = test::wait(showroom().createSale(u"A"_s, std::nullopt, std::nullopt, c, 12, 900, 0, 0, std::nullopt, u"cash"_s));
    const qint64 b = test::wait(showroom().createSale(u"B"_s, std::nullopt, std::nullopt, c, 12, 500, 100, 1.5, std::nullopt, u"installment"_s));
    const qint64 d = test::wait(showroom().createSale(u"C"_s, std::nullopt, std::nullopt, c, 12, 700, 0, 0, std::nullopt, u"cash"_s));
    ShowroomHubController hub;
    ASSERT_TRUE(test::spinUntil([&] { return !hub.loading(); }));
    ASSERT_EQ(hub.count(), 3);
    EXPECT_EQ(hub.row(0).value(u"id"_s).toLongLong(), d);
    EXPECT_EQ(hub.row(1).value(u"id"_s).toLongLong(), b);
    EXPECT_EQ(hub.row(2).value(u"id"_s).toLongLong(), a);
    const QVariantMap row = hub.row(1);
    EXPECT_EQ(row.value(u"bikeName"_s).toString(), u"B"_s);
    EXPECT_TRUE(row.value(u"saleNumber"_s).toString().startsWith(u"SR-"_s));
    EXPECT_EQ(row.value(u"paymentType"_s).toString(), u"installment"_s);
    EXPECT_EQ(row.value(u"months"_s).toInt(), 12);
    EXPECT_DOUBLE_EQ(row.value(u"totalPayable"_s).toDouble(), 466);
    EXPECT_DOUBLE_EQ(row.value(u"totalDue"_s).toDouble(), 466);
    EXPECT_EQ(row.value(u"status"_s).toString(), u"active"_s);
    EXPECT_EQ(hub.row(0).value(u"status"_s).toString(), u"completed"_s);
    EXPECT_TRUE(hub.row(3).isEmpty());
    // Due: 0 + 466 + 0; collected: the two cash prices, nothing yet on the instalments.
    EXPECT_DOUBLE_EQ(hub.totalDue(), 466);
    EXPECT_DOUBLE_EQ(hub.totalCollected(), 1600);
    // A sale made while the hub is open reaches it, on top, with the sums moved: 1600 + 300.
    const qint64 e = test::wait(showroom().createSale(u"D"_s, std::nullopt, std::nullopt, c, 12, 300, 0, 0, std::nullopt, u"cash"_s));
    ASSERT_TRUE(test::spinUntil([&] { return hub.count() == 4; }));
    EXPECT_EQ(hub.row(0).value(u"id"_s).toLongLong(), e);
    EXPECT_EQ(hub.row(0).value(u"bikeName"_s).toString(), u"D"_s);
    EXPECT_DOUBLE_EQ(hub.totalDue(), 466);
    EXPECT_DOUBLE_EQ(hub.totalCollected(), 1900);
}

TEST_F(ShowroomTest, ControllersCheckTheirRightsAndAFailedPaymentLeavesTheDialogUsable)
{
    const qint64 c = customer(u"Rahim"_s, u"cus-1"_s);
    grantOnly({u"showroom.installment.collect"_s});
    CreateBikeSaleController form;
    EXPECT_FALSE(form.canCreate());
    EXPECT_FALSE(test::wait(form.submitAsync(c, u"Pulsar"_s, {}, {}, {}, u"900"_s, u"cash"_s, {}, 12, u"1.5"_s)));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM showroom_sales"_s).toInt(), 0);
    // Terms that are no number are refused, never stored as 0.
    grantOnly({u"showroom.sale.create"_s});
    EXPECT_FALSE(test::wait(form.submitAsync(c, u"Pulsar"_s, {}, {}, {}, u"900"_s, u"installment"_s, u"abc"_s, 12, u"1.5"_s)));
    EXPECT_TRUE(test::wait(form.submitAsync(c, u"Pulsar"_s, {}, {}, {}, u"500"_s, u"installment"_s, u"100"_s, 12, u"1.5"_s)));
    const qint64 id = value(u"SELECT id FROM showroom_sales"_s).toLongLong();

    SaleDetailController detail;
    detail.setSaleId(id);
    QString failure;
    QObject::connect(&detail, &SaleDetailController::payFailed, [&](const QString& m) { failure = m; });
    const qint64 row = schedule(id)[1].id;
    EXPECT_FALSE(test::wait(detail.payAsync(row, u"20"_s)).has_value()); // no collect right now
    EXPECT_FALSE(failure.isEmpty());
    grantOnly({u"showroom.installment.collect"_s});
    // The database refuses the write: the failure is told and the dialog is free again.
    failure.clear();
    test::wait(database->run([](DbConnection& c) {
        c.execute(u"CREATE TRIGGER refuse_pay BEFORE UPDATE ON installment_schedules BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
    }));
    EXPECT_FALSE(test::wait(detail.payAsync(row, u"20"_s)).has_value());
    EXPECT_TRUE(failure.contains(u"disk full"_s)) << failure.toStdString();
    EXPECT_FALSE(detail.busy());
    test::wait(database->run([](DbConnection& c) { c.execute(u"DROP TRIGGER refuse_pay"_s); }));
    EXPECT_DOUBLE_EQ(*test::wait(detail.payAsync(row, u"20"_s)), 20);
    ASSERT_TRUE(test::spinUntil([&] { return detail.found() && detail.schedule().size() == 12; }));
}

// An instalment paid in part to the half paisa (the payments are kept to 4 places) owes
// 1.005: the payment dialog opens with 1.01, as every figure rounds, and confirming it
// unchanged settles the instalment with nothing left due on it and no word of "only so
// much taken". More than an instalment owes is still told as the part taken.
TEST_F(ShowroomTest, ThePaymentDialogOpensWithWhatSettlesAHalfPaisaRest)
{
    test::LanguageScope english(u"en"_s);
    const qint64 id = saleToCollectOn();
    const InstallmentSchedule second = schedule(id)[1];
    ASSERT_DOUBLE_EQ(second.amount, 42.37);
    EXPECT_DOUBLE_EQ(test::wait(showroom().payInstallment(second.id, id, 41.365)), 41.365);

    test::ShownView view = test::showView(u"SaleDetailScreen"_s);
    ASSERT_NE(view.page, nullptr) << qPrintable(view.load.problems.join(u'\n'));
    QQuickItem* page = view.page;
    page->setProperty("saleId", id);
    QQuickItem* rows = test::findItemNamed(page, u"scheduleRows"_s);
    QObject* dialog = page->findChild<QObject*>(u"payDialog"_s);
    QObject* amount = page->findChild<QObject*>(u"payAmount"_s);
    QObject* confirm = page->findChild<QObject*>(u"payConfirm"_s);
    ASSERT_TRUE(rows && dialog && amount && confirm);
    // The dialog is opened for a row as the schedule shows it, and confirmed with the
    // amount it opened with or with the one typed over it.
    const auto pay = [&](int index, const QString& typed) {
        EXPECT_TRUE(test::spinUntil([&] { return rows->property("model").toList().size() == 12; }));
        const QVariant row = rows->property("model").toList().at(index);
        QMetaObject::invokeMethod(dialog, "openFor", Q_ARG(QVariant, row));
        EXPECT_TRUE(test::spinUntil([&] { return dialog->property("opened").toBool(); }));
        const QString opened = amount->property("text").toString();
        if (!typed.isEmpty())
            amount->setProperty("text", typed);
        QMetaObject::invokeMethod(confirm, "clicked");
        EXPECT_TRUE(test::spinUntil([&] { return schedule(id)[size_t(index)].status == u"paid"_s; }));
        EXPECT_TRUE(test::spinUntil([&] { return !dialog->property("visible").toBool(); }));
        return opened;
    };
    ASSERT_TRUE(test::spinUntil([&] { return rows->property("model").toList().size() == 12; }));
    EXPECT_NEAR(rows->property("model").toList().at(1).toMap().value(u"owed"_s).toDouble(), 1.005, 1e-9);
    EXPECT_EQ(pay(1, {}), u"1.01"_s);
    EXPECT_NEAR(schedule(id)[1].paidAmount, 42.37, 1e-9);
    EXPECT_NEAR(value(u"SELECT total_collected FROM showroom_sales WHERE id = ?"_s, {id}).toDouble(), 42.37, 1e-9);
    EXPECT_TRUE(SnackBus::instance().lastText().isEmpty()) << SnackBus::instance().lastText().toStdString();

    EXPECT_EQ(pay(2, u"50"_s), u"42.37"_s);
    EXPECT_TRUE(SnackBus::instance().lastText().contains(u"42.37"_s)) << SnackBus::instance().lastText().toStdString();
    // In whole taka 42.4 and 42.37 both read "42": a cut of the typed amount is still told.
    SnackBus::resetForTests();
    Fmt::setMoneyDecimals(0);
    pay(3, u"42.4"_s);
    const QString wholeTaka = SnackBus::instance().lastText();
    Fmt::setMoneyDecimals(2);
    EXPECT_FALSE(wholeTaka.isEmpty());
    SnackBus::resetForTests();
}

// The detail holds the local ids of the sale and its instalments. When the rows they were
// read from go (a reset that empties the file, another company's file), the same ids
// name another sale's rows there, or none: the detail lets the sale go and a payment
// pressed on it writes nothing. The rows kept here under the same ids stand for those.
TEST_F(ShowroomTest, ADatabaseChangeLetsTheShownSaleGo)
{
    const qint64 c = customer(u"Rahim"_s, u"cus-1"_s);
    grantOnly({u"showroom.installment.collect"_s});
    const qint64 id = test::wait(showroom().createSale(u"Discover"_s, std::nullopt, std::nullopt, c, 12, 500, 100, 1.5, std::nullopt, u"installment"_s));
    SaleDetailController detail;
    detail.setSaleId(id);
    ASSERT_TRUE(test::spinUntil([&] { return detail.found() && detail.schedule().size() == 12; }));
    const qint64 row = schedule(id)[1].id;

    DbEpoch::advance();
    EXPECT_EQ(detail.saleId(), 0);
    EXPECT_FALSE(detail.found());
    EXPECT_TRUE(detail.schedule().isEmpty());
    EXPECT_FALSE(test::wait(detail.payAsync(row, u"20"_s)).has_value());
    test::spinFor(50);
    EXPECT_FALSE(detail.found()) << "not read again under the old id";
    EXPECT_DOUBLE_EQ(schedule(id)[1].paidAmount, 0);
    EXPECT_DOUBLE_EQ(value(u"SELECT total_collected FROM showroom_sales WHERE id = ?"_s, {id}).toDouble(), 0);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM sync_queues WHERE entity_type = 'ShowroomSale' AND operation = 'UPDATE'"_s).toInt(), 0);
}

// The grace month's zero row owes nothing: it reads settled, never overdue, and offers
// no payment; the rows after it owe their instalment.
TEST_F(ShowroomTest, TheZeroGraceRowIsSettledWithNothingToCollect)
{
    const qint64 c = customer(u"Rahim"_s, u"cus-1"_s);
    const qint64 id = test::wait(showroom().createSale(u"Discover"_s, std::nullopt, std::nullopt, c, 12, 500, 100, 1.5, std::nullopt, u"installment"_s));
    // Its due date long past, as it is a month after the sale.
    test::wait(database->run([id](DbConnection& db) {
        db.execute(u"UPDATE installment_schedules SET due_date = due_date - 86400 * 400 WHERE sale_id = ?"_s, {id});
    }));
    SaleDetailController detail;
    detail.setSaleId(id);
    ASSERT_TRUE(test::spinUntil([&] { return detail.found() && detail.schedule().size() == 12; }));
    const QVariantMap grace = detail.schedule().at(0).toMap();
    EXPECT_DOUBLE_EQ(grace.value(u"amount"_s).toDouble(), 0);
    EXPECT_TRUE(grace.value(u"settled"_s).toBool());
    EXPECT_EQ(grace.value(u"status"_s).toString(), u"pending"_s) << "the stored row is not rewritten";
    EXPECT_FALSE(detail.schedule().at(1).toMap().value(u"settled"_s).toBool());
}

// The last instalment paid with 42.296 of its 42.30 leaves 0.004 owed at four places: the
// sale stays active for it, so the row must stay payable and its dialog open with that
// very rest (a figure rounded to the paisa is 0.00, which pays nothing). Paying it
// completes the sale. A rest of a paisa and more still opens rounded as every figure is.
TEST_F(ShowroomTest, ARestUnderHalfAPaisaStaysPayableUntilTheSaleIsCompleted)
{
    test::LanguageScope english(u"en"_s);
    const qint64 id = saleToCollectOn();
    const auto rows = schedule(id);
    ASSERT_EQ(rows.size(), 12u);
    for (size_t i = 1; i + 1 < rows.size(); ++i)
        test::wait(showroom().payInstallment(rows[i].id, id, 1000));
    ASSERT_DOUBLE_EQ(rows.back().amount, 42.30);
    EXPECT_NEAR(test::wait(showroom().payInstallment(rows.back().id, id, 42.296)), 42.296, 1e-9);
    ASSERT_EQ(sale(id).status, u"active"_s);
    EXPECT_NEAR(sale(id).totalDue, 0.004, 1e-9);

    test::ShownView view = test::showView(u"SaleDetailScreen"_s);
    ASSERT_NE(view.page, nullptr) << qPrintable(view.load.problems.join(u'\n'));
    view.page->setProperty("saleId", id);
    QQuickItem* list = test::findItemNamed(view.page, u"scheduleRows"_s);
    QObject* dialog = view.page->findChild<QObject*>(u"payDialog"_s);
    QObject* amount = view.page->findChild<QObject*>(u"payAmount"_s);
    QObject* confirm = view.page->findChild<QObject*>(u"payConfirm"_s);
    ASSERT_TRUE(list && dialog && amount && confirm);
    ASSERT_TRUE(test::spinUntil([&] { return list->property("model").toList().size() == 12; }));
    const QVariantMap last = list->property("model").toList().at(11).toMap();
    EXPECT_FALSE(last.value(u"settled"_s).toBool()) << "0.004 is still owed on it";
    EXPECT_TRUE(list->property("model").toList().at(0).toMap().value(u"settled"_s).toBool()) << "the zero grace row";
    EXPECT_TRUE(list->property("model").toList().at(1).toMap().value(u"settled"_s).toBool());

    QMetaObject::invokeMethod(dialog, "openFor", Q_ARG(QVariant, QVariant(last)));
    ASSERT_TRUE(test::spinUntil([&] { return dialog->property("opened").toBool(); }));
    EXPECT_EQ(amount->property("text").toString(), u"0.004"_s);
    QMetaObject::invokeMethod(confirm, "clicked");
    ASSERT_TRUE(test::spinUntil([&] { return sale(id).status == u"completed"_s; }));
    EXPECT_DOUBLE_EQ(sale(id).totalDue, 0);
    EXPECT_NEAR(sale(id).totalCollected, 466, 1e-9);
    EXPECT_EQ(schedule(id).back().status, u"paid"_s);
    EXPECT_TRUE(SnackBus::instance().lastText().isEmpty()) << SnackBus::instance().lastText().toStdString();
    SnackBus::resetForTests();
}

// The new bike sale page, drawn in a window of the program's size.
struct SaleFormPage {
    std::unique_ptr<QQmlEngine> engine = test::makeEngine();
    std::unique_ptr<QQuickWindow> window = test::makeProgramWindow(*engine);
    test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(u"CreateSaleScreen"_s));
    QQuickItem* page = qobject_cast<QQuickItem*>(load.object.get());
    SaleFormPage()
    {
        if (!page)
            return;
        page->setParentItem(window->contentItem());
        page->setSize(QSizeF(1200, 800));
    }
    QQuickItem* item(const QString& name) const { return page ? test::findItemNamed(page, name) : nullptr; }
    // The customer at `row` picked, as a click on the box's row does.
    bool pick(QQuickItem* box, int row) const
    {
        box->setProperty("currentIndex", row);
        return QMetaObject::invokeMethod(box, "activated", Q_ARG(int, row));
    }
};

// The new bike sale names no customer until one is picked (the box does not show the
// first customer as chosen), and while Complete is disabled the screen says why.
TEST_F(ShowroomTest, TheBikeSaleShowsTheChosenCustomerAndWhyCompleteWaits)
{
    customer(u"Rahim"_s, u"cus-1"_s);
    customer(u"Karim"_s, u"cus-2"_s);
    grantOnly({u"showroom.sale.create"_s});
    SaleFormPage form;
    ASSERT_TRUE(form.load.ok()) << qPrintable(form.load.problems.join(u'\n'));
    QQuickItem* page = form.page;
    ASSERT_NE(page, nullptr);
    QQuickItem* box = test::findItemNamed(page, u"customerBox"_s);
    QQuickItem* save = test::findItemNamed(page, u"saveSale"_s);
    QQuickItem* why = test::findItemNamed(page, u"saveBlocked"_s);
    ASSERT_TRUE(box && save && why);
    ASSERT_TRUE(test::spinUntil([&] { return box->property("count").toInt() == 2; }));
    test::spinFor(50);
    const QString placeholder = Localization::instance().t(u"auto.customer"_s);
    EXPECT_EQ(box->property("displayText").toString(), placeholder) << "no customer is shown before one is picked";
    EXPECT_FALSE(save->property("enabled").toBool());
    EXPECT_TRUE(why->property("visible").toBool());
    EXPECT_EQ(why->property("text").toString(), Localization::instance().t(u"ui_showroom.pick_customer_first"_s));

    box->setProperty("currentIndex", 1);
    ASSERT_TRUE(QMetaObject::invokeMethod(box, "activated", Q_ARG(int, 1)));
    const QString picked = box->property("currentText").toString();
    EXPECT_TRUE(picked == u"Rahim"_s || picked == u"Karim"_s) << picked.toStdString();
    EXPECT_EQ(box->property("displayText").toString(), picked) << "the box shows the customer the sale goes to";
    EXPECT_TRUE(save->property("enabled").toBool());
    EXPECT_FALSE(why->property("visible").toBool());
}

// The customer picked is a local id of the file the list was read from. When that file's
// rows go (a reset, another company's file, with the page still open), the same id names
// another company's customer: the form lets the pick go, so the sale goes to nobody
// until a customer of the file now open is picked.
TEST_F(ShowroomTest, ADatabaseChangeLetsThePickedCustomerGo)
{
    customer(u"Rahim"_s, u"cus-1"_s);
    grantOnly({u"showroom.sale.create"_s});
    SaleFormPage form;
    QQuickItem* box = form.item(u"customerBox"_s);
    QQuickItem* save = form.item(u"saveSale"_s);
    ASSERT_TRUE(box && save) << qPrintable(form.load.problems.join(u'\n'));
    ASSERT_TRUE(test::spinUntil([&] { return box->property("count").toInt() == 1; }));
    ASSERT_TRUE(form.pick(box, 0));
    ASSERT_TRUE(save->property("enabled").toBool());

    DbEpoch::advance();
    test::spinFor(50);
    EXPECT_EQ(box->property("displayText").toString(), Localization::instance().t(u"auto.customer"_s));
    EXPECT_FALSE(save->property("enabled").toBool());
}

// The instalment months read in the page's language.
TEST_F(ShowroomTest, TheBikeSaleMonthsReadInThePageLanguage)
{
    struct Case {
        const char* lang;
        QString shown;
    } cases[] = {{"bn", u"১২ মাস"_s}, {"en", u"12 months"_s}};
    for (const Case& c : cases) {
        Localization::instance().setLanguage(QString::fromLatin1(c.lang));
        SaleFormPage form;
        ASSERT_TRUE(form.load.ok()) << qPrintable(form.load.problems.join(u'\n'));
        QQuickItem* page = form.page;
        ASSERT_NE(page, nullptr);
        QQuickItem* months = test::findItemNamed(page, u"months"_s);
        ASSERT_NE(months, nullptr);
        EXPECT_EQ(months->property("displayText").toString(), c.shown) << c.lang;
    }
}

} // namespace showroom_test
} // namespace brovan
