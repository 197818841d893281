// The dealer distribution hub against the loopback stand-in: the reading rules of the
// three reads, the failure messages, a payment whose answer is lost and retried, and
// delivering an order.
#include "deliveries_test_env.h"
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "features/deliveries/data/distribution_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace distribution_test {

using test::SyncStandIn;
using test::wait;

class DistributionTest : public test::DeliveriesTest {
protected:
    // Built on each call so that it takes the current ApiClient instance; a repository kept across
    // ApiClient::resetForTests() would still refer to the earlier client.
    DistributionRepository repo() { return DistributionRepository(ApiClient::instance()); }
    void seedBook()
    {
        standIn.withDistribution([](SyncStandIn::DistributionBook& b) {
            b.dealers = QJsonArray{
                QJsonObject{{u"id"_s, u"dl-1"_s}, {u"name"_s, u"Rahman Traders"_s}, {u"nameBn"_s, u"রহমান ট্রেডার্স"_s},
                    {u"phone"_s, u"01711-111111"_s}, {u"area"_s, u"Bogura"_s}, {u"currentBalance"_s, 1234.56},
                    {u"creditLimit"_s, 1000}, {u"totalSales"_s, 90000}},
                QJsonObject{{u"id"_s, u"dl-2"_s}, {u"name"_s, u"Sumi Store"_s}, {u"currentBalance"_s, 300},
                    {u"creditLimit"_s, 0}, {u"totalSales"_s, 12000}}};
            // The two orders differ in shape: camelCase keys, a full timestamp and a nested
            // distributor in the first; snake_case keys, a bare date, a flat distributorName and
            // an amount sent as text in the second.
            b.orders = QJsonArray{
                QJsonObject{{u"id"_s, u"ord-1"_s}, {u"orderNumber"_s, u"DO-1"_s}, {u"orderDate"_s, u"2026-03-05T10:00:00Z"_s},
                    {u"status"_s, u"pending"_s}, {u"distributor"_s, QJsonObject{{u"name"_s, u"Rahman Traders"_s}}},
                    {u"totalAmount"_s, 5000}},
                QJsonObject{{u"id"_s, u"ord-2"_s}, {u"order_number"_s, u"DO-2"_s}, {u"order_date"_s, u"2026-03-04"_s},
                    {u"status"_s, u"delivered"_s}, {u"distributorName"_s, u"Sumi Store"_s}, {u"total_amount"_s, u"750.5"_s}}};
            b.monthSales = 45000;
        });
    }
    // Runs the task to its end and returns the message of a DistributionException. Another
    // exception type passes through and fails the test, and success gives a marker text that
    // callers can compare against.
    static QString failureOf(QCoro::Task<void> task)
    {
        try {
            wait(std::move(task));
        } catch (const DistributionException& e) {
            return e.message();
        }
        return u"(no failure)"_s;
    }
};

TEST_F(DistributionTest, ReadersFollowTheirRules)
{
    seedBook();
    const DistDashboard d = wait(repo().dashboard());
    EXPECT_EQ(d.activeDistributors, 2);
    EXPECT_EQ(d.pendingOrders, 1);
    // The sum of both dealers' balances: 1234.56 + 300.
    EXPECT_DOUBLE_EQ(d.totalReceivable, 1534.56);
    EXPECT_DOUBLE_EQ(d.monthSales, 45000);
    ASSERT_EQ(d.topDealers.size(), 2);
    EXPECT_EQ(d.topDealers[0].area, std::optional<QString>(u"Bogura"_s));
    EXPECT_EQ(d.topDealers[1].area, std::nullopt);

    const DistReceivables r = wait(repo().receivables());
    ASSERT_EQ(r.distributors.size(), 2);
    // Only dl-1 counts, since 1234.56 is above its limit of 1000.
    EXPECT_EQ(r.overLimitCount, 1);
    EXPECT_TRUE(r.distributors[0].overLimit());
    EXPECT_FALSE(r.distributors[1].overLimit()) << "a limit of 0 is no limit";
    EXPECT_EQ(r.distributors[0].shownName(), u"রহমান ট্রেডার্স"_s);

    const auto all = wait(repo().orders(std::nullopt));
    ASSERT_EQ(all.size(), 2);
    // The timestamp 2026-03-05T10:00:00Z is cut to its date part.
    EXPECT_EQ(all[0].orderDate, u"2026-03-05"_s);
    EXPECT_EQ(all[0].distributorName, u"Rahman Traders"_s);
    EXPECT_EQ(all[1].orderNumber, u"DO-2"_s);
    EXPECT_DOUBLE_EQ(all[1].totalAmount, 750.5);
    EXPECT_EQ(all[1].distributorName, u"Sumi Store"_s);
    const auto pending = wait(repo().orders(u"pending"_s));
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].id, u"ord-1"_s);

    // The answers' odd shapes, read as they come.
    EXPECT_EQ(DistDashboard::fromJson(QJsonObject{{u"activeDistributors"_s, QJsonValue::Null}}).activeDistributors, 0);
    // Entries that are not objects are dropped, so two numbers give no dealers.
    EXPECT_EQ(DistributionRepository::readReceivables(QJsonArray{1, 2}).distributors.size(), 0);
    // A count may come as text and is rounded to a whole number, so "3.5" reads as 4.
    EXPECT_EQ(DistributionRepository::readReceivables(QJsonObject{{u"overLimitCount"_s, u"3.5"_s}}).overLimitCount, 4);
    EXPECT_EQ(Distributor::fromJson(QJsonObject{{u"currentBalance"_s, u"abc"_s}}).currentBalance, 0);
    EXPECT_EQ(DistributionRepository::readOrders(QJsonArray{QJsonObject{{u"id"_s, 1}}}).size(), 1);
    EXPECT_EQ(DistOrder::fromJson(QJsonObject{}).orderDate, u""_s);
    // A nested distributor object wins even when it has no name, so the flat name X is ignored; in
    // the next check distributor is plain text, and X is used.
    EXPECT_EQ(DistOrder::fromJson(QJsonObject{{u"distributor"_s, QJsonObject{}}, {u"distributorName"_s, u"X"_s}})
                  .distributorName, u""_s);
    EXPECT_EQ(DistOrder::fromJson(QJsonObject{{u"distributor"_s, u"text"_s}, {u"distributorName"_s, u"X"_s}})
                  .distributorName, u"X"_s);
    EXPECT_THROW(DistributionRepository::readOrders(QJsonObject{{u"data"_s, u"oops"_s}}), std::exception);
}

TEST_F(DistributionTest, FailuresCarryTheirMessages)
{
    standIn.inject({"POST", "/distribution/payments", 422, QJsonObject{{u"message"_s, u"Dealer is blocked"_s}}, 0, false, 1});
    EXPECT_EQ(failureOf(repo().collectPayment(u"dl-1"_s, u"2026-03-05"_s, u"cash"_s, 10)), u"Dealer is blocked"_s);
    standIn.inject({"POST", "/distribution/orders", 500, QJsonValue(), 0, false, 1});
    EXPECT_EQ(failureOf(repo().deliverOrder(u"ord-1"_s)),
        Localization::instance().t(u"auto.request_failed_status"_s, {{u"status"_s, Fmt::localiseDigits(u"500"_s)}}));

    // The address must change before the client is reset, and repo() below runs after both, so the
    // read goes to a loopback port where no answer is expected.
    ApiConfig::setServerUrl(u"http://127.0.0.1:9"_s);
    ApiClient::resetForTests();
    // dashboard() yields a value but failureOf takes a void task, so a small coroutine awaits it
    // and drops the result. The repository is passed by value and so lives in the coroutine's
    // frame.
    EXPECT_EQ(failureOf([](DistributionRepository r) -> QCoro::Task<void> { co_await r.dashboard(); }(repo())),
        Localization::instance().t(u"auto.no_internet_distribution_connection"_s));
}

TEST_F(DistributionTest, APaymentWhoseAnswerIsLostIsRetriedAndBookedOnce)
{
    seedBook();
    standIn.inject({"POST", "/distribution/payments", 0, QJsonValue(), 0, true, 1});
    EXPECT_THROW(wait(repo().collectPayment(u"dl-1"_s, u"2026-03-05"_s, u"bkash"_s, 1234.56)), DistributionException);
    // The key comes from the dealer id alone, and the doubt outlives the temporary repository, so
    // the retry below can be matched to the first attempt.
    EXPECT_TRUE(MoneyWrites::inDoubt(DistributionRepository::paymentKey(u"dl-1"_s)));
    wait(repo().collectPayment(u"dl-1"_s, u"2026-03-05"_s, u"bkash"_s, 1234.56));
    EXPECT_FALSE(MoneyWrites::inDoubt(DistributionRepository::paymentKey(u"dl-1"_s)));
    standIn.withDistribution([](SyncStandIn::DistributionBook& b) {
        // ASSERT_EQ leaves only this lambda, which is enough to keep payments[0] from being read
        // when the list is empty.
        ASSERT_EQ(b.payments.size(), 1) << "recorded once";
        const QJsonObject p = b.payments[0].toObject();
        EXPECT_EQ(p.value(u"distributorId"_s).toString(), u"dl-1"_s);
        EXPECT_EQ(p.value(u"paymentMethod"_s).toString(), u"bkash"_s);
        EXPECT_DOUBLE_EQ(p.value(u"amount"_s).toDouble(), 1234.56);
        EXPECT_FALSE(p.value(u"clientRequestId"_s).toString().isEmpty());
        // One booking takes 1234.56 off a balance of 1234.56; a second would leave it at -1234.56.
        EXPECT_NEAR(b.dealers[0].toObject().value(u"currentBalance"_s).toDouble(), 0, 1e-9);
    });
    // The next payment is a new request.
    wait(repo().collectPayment(u"dl-2"_s, u"2026-03-05"_s, u"cash"_s, 100));
    standIn.withDistribution([](SyncStandIn::DistributionBook& b) { EXPECT_EQ(b.payments.size(), 2); });
}

TEST_F(DistributionTest, DeliveringAnOrderEncodesItsIdAndMovesItOutOfPending)
{
    seedBook();
    wait(repo().deliverOrder(u"ord-1"_s));
    EXPECT_TRUE(wait(repo().orders(u"pending"_s)).isEmpty());
    // ord-2 was seeded as delivered and ord-1 has now joined it.
    EXPECT_EQ(wait(repo().orders(u"delivered"_s)).size(), 2);
    EXPECT_NE(failureOf(repo().deliverOrder(u"a/b"_s)), u"(no failure)"_s);
    bool encoded = false;
    // The raw path is searched because a decoded one would show a/b and hide whether the slash was
    // escaped.
    for (const auto& r : server.requests())
        encoded = encoded || r.rawPath.find("/distribution/orders/a%2Fb/deliver") != std::string::npos;
    EXPECT_TRUE(encoded) << "the id travels as one segment";
}

} // namespace distribution_test
} // namespace brovan
