#include "trade_test_env.h"

#include "core/database/db_epoch.h"
#include "core/database/db_scope.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/json_read.h"
#include "core/utils/fmt.h"
#include "features/lpg/data/lpg_repository.h"
#include "features/lpg/providers/lpg_controllers.h"
#include "features/manufacturing/data/manufacturing_repository.h"
#include "features/manufacturing/providers/manufacturing_hub_controller.h"
#include "features/service/data/service_repository.h"
#include "features/service/providers/service_hub_controller.h"
#include "core/ui/snack_bus.h"
#include "features/accounting/providers/payment_form_controller.h"
#include "features/electronics/providers/electronics_collect_controller.h"
#include "features/sales/providers/delivery_notes_controller.h"
#include "features/sales/providers/fast_billing_controller.h"
#include "features/accounting/providers/finance_online_providers.h"
#include "features/accounting/providers/journal_controllers.h"
#include "features/sales/providers/order_dialog_controllers.h"
#include "features/sales/providers/sales_order_providers.h"
#include "features/sales/providers/pos_returns_controller.h"
#include "features/sales/providers/sales_return_controller.h"
#include "features/purchases/providers/purchase_return_controller.h"
#include "features/contacts/providers/contact_import_controller.h"
#include "features/settings/providers/store_design_controller.h"

#include "support/language_scope.h"
#include "support/stand_in_faults.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace trade_online_test {

using test::TradeTest;
using test::SyncStandIn;
using test::ScriptedResponse;

using TradeOnlineTest = TradeTest;

QString tr(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

// The texts of the notices said since the last call.
QStringList takeNotices(QSignalSpy& notices)
{
    QStringList out;
    for (const QList<QVariant>& n : notices)
        out << n.at(0).toString();
    notices.clear();
    return out;
}

ApiError answered(int status, const QJsonValue& body)
{
    ApiResponse r;
    r.status = status;
    r.body = body;
    return ApiError(ApiError::Kind::BadResponse, u"status"_s, r);
}

TEST_F(TradeOnlineTest, ServiceFailuresAreWordedWithTheServiceCentresKeys)
{
    // The expected codes are written with Latin digits, as the English texts show them.
    test::LanguageScope english(u"en"_s);
    struct Case {
        ApiError error;
        QString expected;
    };
    const Case cases[] = {
        {answered(404, QJsonObject{{u"message"_s, u"Job not found"_s}}), u"Job not found"_s},
        {answered(500, QJsonObject{{u"message"_s, u""_s}}), tr(u"auto.request_failed_with_code"_s, {{u"code"_s, u"500"_s}})},
        {ApiError(ApiError::Kind::ReceiveTimeout, u"slow"_s), tr(u"auto.request_failed_with_code"_s, {{u"code"_s, u"—"_s}})},
        {ApiError(ApiError::Kind::ConnectionError, u"refused"_s), tr(u"auto.no_internet_job_card_needs_connection"_s)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServiceException::from(std::make_exception_ptr(c.error)).message(), c.expected) << c.expected.toStdString();
}

// The job list's failure is worded whatever failed: the service centre's own failure in
// its words, any other in the service centre's texts or its own words, never none.
TEST_F(TradeOnlineTest, TheJobListsFailureIsWordedWhateverFailed)
{
    test::LanguageScope english(u"en"_s);
    const std::pair<std::exception_ptr, QString> cases[] = {
        {std::make_exception_ptr(ServiceException(u"Job not found"_s)), u"Job not found"_s},
        {std::make_exception_ptr(ApiError(ApiError::Kind::ConnectionError, u"refused"_s)),
            tr(u"auto.no_internet_job_card_needs_connection"_s)},
        {std::make_exception_ptr(std::runtime_error("bad answer")), u"bad answer"_s},
        {std::make_exception_ptr(42), tr(u"auto.request_failed_with_code"_s, {{u"code"_s, u"—"_s}})},
    };
    for (const auto& [failure, expected] : cases) {
        QString words;
        EXPECT_NO_THROW(words = ServiceHubController::jobsErrorText(failure)) << expected.toStdString();
        EXPECT_EQ(words.toStdString(), expected.toStdString());
    }
}

// The job list's failure, in the service centre's words, reads in the language of the
// moment: after a switch at once, and the hub is told.
TEST_F(TradeOnlineTest, TheJobListsFailureFollowsASwitchOfLanguage)
{
    server.on("GET", "/api/service-jobs", ScriptedResponse::json(500, QJsonObject{{u"message"_s, u""_s}}));
    ServiceHubController hub;
    ASSERT_TRUE(test::spinUntil([&] { return !hub.jobsLoading() && !hub.jobsError().isEmpty(); }));
    const QString before = hub.jobsError();
    QSignalSpy told(&hub, &ServiceHubController::jobsChanged);
    {
        test::LanguageScope other(Localization::instance().language() == u"bn"_s ? u"en"_s : u"bn"_s);
        EXPECT_GE(told.count(), 1);
        EXPECT_EQ(hub.jobsError().toStdString(),
            tr(u"auto.request_failed_with_code"_s, {{u"code"_s, Fmt::localiseDigits(u"500"_s)}}).toStdString());
        EXPECT_NE(hub.jobsError().toStdString(), before.toStdString());
    }
    EXPECT_EQ(hub.jobsError().toStdString(), before.toStdString());
}

TEST_F(TradeOnlineTest, JobsAndFiguresAreReadLeniently)
{
    const auto job = ServiceJob::fromJson(QJsonObject{{u"id"_s, 5}, {u"itemType"_s, u"Fridge"_s}, {u"itemModel"_s, u"X1"_s},
        {u"quotedAmount"_s, u"1,500"_s}, {u"advancePaid"_s, u"200"_s}, {u"receivedDate"_s, u"2025-03-01T00:00:00.000Z"_s}});
    EXPECT_EQ(job.id, u"5"_s);
    EXPECT_EQ(job.itemLabel(), u"Fridge X1"_s);
    EXPECT_DOUBLE_EQ(job.quotedAmount, 0);
    EXPECT_DOUBLE_EQ(job.advancePaid, 200);
    EXPECT_EQ(job.receivedDate, u"2025-03-01"_s);
    EXPECT_FALSE(job.promisedDate.has_value());
    const auto d = ServiceDashboard::fromJson(QJsonObject{{u"active"_s, 3}, {u"ready"_s, u"2"_s}, {u"todayDelivered"_s, 1.6}});
    EXPECT_EQ(d.active, 3);
    EXPECT_EQ(d.ready, 2);
    EXPECT_EQ(d.todayDelivered, 2);
    EXPECT_EQ(ServiceDashboard::fromJson(QJsonObject{{u"activeCount"_s, QJsonValue()}, {u"active"_s, 4}}).active, 4);
    EXPECT_EQ(ServiceDashboard::fromJson(QJsonArray{}).ready, 0);

    // A list in "data" with one member that is no object; a map without "data" fails.
    server.on("GET", "/api/service-jobs",
        std::vector<ScriptedResponse>{ScriptedResponse::json(QJsonObject{{u"data"_s,
                                          QJsonArray{QJsonObject{{u"id"_s, u"a"_s}}, u"text"_s, QJsonObject{{u"id"_s, u"b"_s}}}}}),
            ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"x"_s, 1}}}})});
    EXPECT_EQ(test::wait(ServiceRepository::shared().jobs(std::nullopt)).size(), 2);
    EXPECT_THROW(test::wait(ServiceRepository::shared().jobs(std::nullopt)), ServiceException);
}

TEST_F(TradeOnlineTest, StatusTableOffersTheNextStatusesAndTheFinalBillIsExact)
{
    struct Case {
        const char* status;
        QStringList next;
    };
    const Case cases[] = {{"received", {u"diagnosing"_s, u"in_progress"_s}}, {"diagnosing", {u"in_progress"_s, u"waiting_parts"_s}},
        {"in_progress", {u"waiting_parts"_s, u"ready"_s}}, {"waiting_parts", {u"in_progress"_s, u"ready"_s}},
        {"ready", {u"delivered"_s}}, {"delivered", {}}, {"cancelled", {}}, {"returned", {}}};
    for (const Case& c : cases)
        EXPECT_EQ(serviceStatusOf(QString::fromLatin1(c.status)).next, c.next) << c.status;
    EXPECT_EQ(serviceStatusOf(u"returned"_s).colourRole, u"primary"_s);
    EXPECT_EQ(serviceStatuses().size(), 7);

    standIn.seedTradeDemo(QDate::currentDate());
    ServiceHubController hub;
    ASSERT_TRUE(test::spinUntil([&] { return !hub.jobsLoading() && hub.figuresState() != u"loading"_s; }));
    ASSERT_EQ(hub.jobs().size(), 5);
    const QVariantMap ready = hub.jobs().at(3).toMap();
    EXPECT_EQ(ready.value(u"status"_s).toString(), u"ready"_s);
    EXPECT_EQ(hub.finalBillText(ready), u"1499.5"_s); // not 1,500

    // A final bill is an amount of 0 or more: one that is none, or negative, is refused
    // before any request. Delivered with an empty amount: the status and date go, no amount.
    for (const QString& bad : {u"abc"_s, u"-1,499.5"_s, u"-0.01"_s, u"1e5"_s})
        EXPECT_FALSE(test::wait(hub.advanceAsync(u"job-d4"_s, u"delivered"_s, bad))) << qPrintable(bad);
    EXPECT_TRUE(server.requestsTo("PATCH", "/api/service-jobs/job-d4/status").empty());
    EXPECT_TRUE(test::wait(hub.advanceAsync(u"job-d4"_s, u"delivered"_s, u""_s)));
    EXPECT_TRUE(test::wait(hub.advanceAsync(u"job-d1"_s, u"in_progress"_s, u"999"_s)));
    EXPECT_TRUE(test::wait(hub.advanceAsync(u"job-d2"_s, u"ready"_s, u""_s)));
    std::vector<QJsonObject> bodies;
    for (const auto& r : server.requests())
        if (r.method == "PATCH")
            bodies.push_back(r.json().object());
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(bodies[0].keys(), (QStringList{u"clientRequestId"_s, u"completedDate"_s, u"status"_s}));
    EXPECT_EQ(bodies[1].keys(), QStringList{u"status"_s});
    EXPECT_TRUE(test::wait(hub.advanceAsync(u"job-d2"_s, u"delivered"_s, u"1499.5"_s)));
    // The hub's reload after the move may already follow it among the requests.
    EXPECT_DOUBLE_EQ(
        server.requestsTo("PATCH", "/api/service-jobs/job-d2/status").back().json().object().value(u"finalAmount"_s).toDouble(),
        1499.5);

    // Moves need the right to take orders; the new job its own pair.
    grantOnly({u"pos.sale.create"_s});
    EXPECT_TRUE(hub.canCreate());
    EXPECT_FALSE(hub.canMove());
    EXPECT_FALSE(test::wait(hub.advanceAsync(u"job-d3"_s, u"ready"_s, u""_s)));
    const QJsonObject body = ServiceRepository::newJobBody(u" Rahim "_s, u"   "_s, u"TV"_s, u""_s, u"No sound"_s, u"abc"_s,
        u"200"_s, u""_s, QDate(2026, 3, 5));
    EXPECT_EQ(body.keys(), (QStringList{u"advancePaid"_s, u"customerName"_s, u"itemType"_s, u"problemDescription"_s, u"receivedDate"_s}));
    EXPECT_EQ(body.value(u"receivedDate"_s).toString(), u"2026-03-05"_s);
    EXPECT_FALSE(test::wait(hub.createJobAsync({{u"customerName"_s, u"Rahim"_s}, {u"item"_s, u"TV"_s}, {u"problem"_s, u"  "_s}})));
    // A negative advance or estimate, or one that is no amount, makes no card.
    for (const auto& [key, text] : {std::pair{u"advance"_s, u"-500"_s}, std::pair{u"estimate"_s, u"-1"_s},
             std::pair{u"advance"_s, u"abc"_s}}) {
        EXPECT_FALSE(test::wait(hub.createJobAsync(
            {{u"customerName"_s, u"Rahim"_s}, {u"item"_s, u"TV"_s}, {u"problem"_s, u"No sound"_s}, {key, text}})))
            << qPrintable(text);
    }
    EXPECT_TRUE(server.requestsTo("POST", "/api/service-jobs").empty());
    EXPECT_TRUE(test::wait(hub.createJobAsync({{u"customerName"_s, u"Rahim"_s}, {u"item"_s, u"TV"_s}, {u"problem"_s, u"No sound"_s}})));
}

// The writes that move money carry a request id kept until the server answers: an
// answer lost after the server did it, retried once, does it once, with the same id.
TEST_F(TradeOnlineTest, ALostAnswerOfAMoneyWriteRetriedDoesItOnce)
{
    standIn.seedTradeDemo(QDate::currentDate());
    const auto idsOf = [&](const char* method, const std::string& path) {
        QStringList ids;
        for (const auto& r : server.requestsTo(method, path))
            ids << r.json().object().value(u"clientRequestId"_s).toString();
        return ids;
    };
    ServiceHubController hub;
    ASSERT_TRUE(test::spinUntil([&] { return !hub.jobsLoading() && hub.figuresState() != u"loading"_s; }));
    const QVariantMap job{{u"customerName"_s, u"Rahim"_s}, {u"item"_s, u"TV"_s}, {u"problem"_s, u"No sound"_s},
        {u"advance"_s, u"300"_s}};
    standIn.inject({"POST", "/service-jobs", 0, {}, 0, true, 1});
    EXPECT_FALSE(test::wait(hub.createJobAsync(job)));
    ASSERT_TRUE(test::spinUntil([&] { return !hub.busy(); }));
    EXPECT_TRUE(test::wait(hub.createJobAsync(job)));
    int cards = 0;
    standIn.withTrade([&](SyncStandIn::TradeBook& t) { cards = int(t.serviceJobs.size()); });
    EXPECT_EQ(cards, 6); // five of the demo and one new
    QStringList ids = idsOf("POST", "/api/service-jobs");
    ASSERT_EQ(ids.size(), 2);
    EXPECT_FALSE(ids[0].isEmpty());
    EXPECT_EQ(ids[0], ids[1]);
    // The next card is a new one.
    EXPECT_TRUE(test::wait(hub.createJobAsync(job)));
    ids = idsOf("POST", "/api/service-jobs");
    ASSERT_EQ(ids.size(), 3);
    EXPECT_NE(ids[2], ids[1]);

    // The final bill.
    standIn.inject({"PATCH", "/service-jobs/job-d4/status", 0, {}, 0, true, 1});
    EXPECT_FALSE(test::wait(hub.advanceAsync(u"job-d4"_s, u"delivered"_s, u"1499.5"_s)));
    EXPECT_TRUE(test::wait(hub.advanceAsync(u"job-d4"_s, u"delivered"_s, u"1499.5"_s)));
    ids = idsOf("PATCH", "/api/service-jobs/job-d4/status");
    ASSERT_EQ(ids.size(), 2);
    EXPECT_FALSE(ids[0].isEmpty());
    EXPECT_EQ(ids[0], ids[1]);

    // An LPG trip marked delivered: the server refuses a second "delivered" of a trip,
    // so only the same request again is answered as done.
    grantOnly({u"sales.delivery.manage"_s});
    LpgDeliveriesController list;
    ASSERT_TRUE(test::spinUntil([&] { return !list.loading(); }));
    standIn.inject({"PATCH", "/lpg/deliveries/dlv-2/status", 0, {}, 0, true, 1});
    EXPECT_FALSE(test::wait(list.markDeliveredAsync(u"dlv-2"_s)));
    EXPECT_TRUE(test::wait(list.markDeliveredAsync(u"dlv-2"_s)));
    ids = idsOf("PATCH", "/api/lpg/deliveries/dlv-2/status");
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_FALSE(test::wait(list.markDeliveredAsync(u"dlv-2"_s))); // a new request: refused
}

// After a lost answer the form can only send the held card again; it says so, and a
// card the user changed meanwhile waits for the next press instead of vanishing.
TEST_F(TradeOnlineTest, AJobCardSentAgainAfterALostAnswerSaysWhy)
{
    standIn.seedTradeDemo(QDate::currentDate());
    ServiceHubController hub;
    ASSERT_TRUE(test::spinUntil([&] { return !hub.jobsLoading() && hub.figuresState() != u"loading"_s; }));
    QSignalSpy notices(&hub, &FormController::notice);
    QSignalSpy created(&hub, &ServiceHubController::jobCreated);
    const auto texts = [&] { return takeNotices(notices); };
    const auto problems = [&] {
        QStringList out;
        for (const auto& r : server.requestsTo("POST", "/api/service-jobs"))
            out << r.json().object().value(u"problemDescription"_s).toString();
        return out;
    };
    QVariantMap job{{u"customerName"_s, u"Rahim"_s}, {u"item"_s, u"TV"_s}, {u"problem"_s, u"No sound"_s},
        {u"advance"_s, u"300"_s}};
    EXPECT_FALSE(hub.jobInDoubt());

    standIn.inject({"POST", "/service-jobs", 0, {}, 0, true, 1});
    EXPECT_FALSE(test::wait(hub.createJobAsync(job)));
    EXPECT_TRUE(hub.jobInDoubt());
    QStringList said = texts();
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said.last().contains(tr(u"auto.job_card_kept_in_doubt"_s)));

    // The form changed meanwhile: the held card goes, the user is told, the sheet stays.
    QVariantMap changed = job;
    changed.insert(u"problem"_s, u"No picture"_s);
    EXPECT_TRUE(test::wait(hub.createJobAsync(changed)));
    said = texts();
    ASSERT_GE(said.size(), 2);
    EXPECT_EQ(said.first(), tr(u"auto.job_card_settling_earlier_changed"_s));
    EXPECT_TRUE(said.last().contains(tr(u"auto.job_card_earlier_settled"_s)));
    EXPECT_EQ(created.size(), 0);
    EXPECT_FALSE(hub.jobInDoubt());
    EXPECT_EQ(problems(), (QStringList{u"No sound"_s, u"No sound"_s}));
    // The next press makes the changed card, as a new one.
    EXPECT_TRUE(test::wait(hub.createJobAsync(changed)));
    EXPECT_EQ(created.size(), 1);
    EXPECT_EQ(problems().last(), u"No picture"_s);
    texts();

    // The same card again after a lost answer: told, settled, and the sheet closes.
    standIn.inject({"POST", "/service-jobs", 503, QJsonObject{}, 0, false, 1});
    EXPECT_FALSE(test::wait(hub.createJobAsync(job)));
    EXPECT_TRUE(hub.jobInDoubt());
    texts();
    EXPECT_TRUE(test::wait(hub.createJobAsync(job)));
    said = texts();
    ASSERT_GE(said.size(), 2);
    EXPECT_EQ(said.first(), tr(u"auto.job_card_settling_earlier"_s));
    EXPECT_TRUE(said.last().contains(tr(u"auto.job_card_created"_s)));
    EXPECT_EQ(created.size(), 2);
    int cards = 0;
    standIn.withTrade([&](SyncStandIn::TradeBook& t) { cards = int(t.serviceJobs.size()); });
    EXPECT_EQ(cards, 8); // five of the demo and three made here
}

// A final bill whose answer was lost can only go again as it was sent. An amount typed
// differently on the retry is not sent: the user is told, and the failure that left
// the bill in doubt says the next attempt sends the same bill.
TEST_F(TradeOnlineTest, AFinalBillRetriedWithAnotherAmountSaysTheHeldBillGoes)
{
    standIn.seedTradeDemo(QDate::currentDate());
    ServiceHubController hub;
    ASSERT_TRUE(test::spinUntil([&] { return !hub.jobsLoading() && hub.figuresState() != u"loading"_s; }));
    QSignalSpy notices(&hub, &FormController::notice);
    const auto texts = [&] { return takeNotices(notices); };
    const auto billsSent = [&] {
        QList<double> out;
        for (const auto& r : server.requestsTo("PATCH", "/api/service-jobs/job-d4/status"))
            out << r.json().object().value(u"finalAmount"_s).toDouble();
        return out;
    };
    const auto billKept = [&] {
        double amount = -1;
        standIn.withTrade([&](SyncStandIn::TradeBook& t) {
            for (const QJsonValue& v : t.serviceJobs)
                if (v.toObject().value(u"id"_s) == u"job-d4"_s)
                    amount = v.toObject().value(u"finalAmount"_s).toDouble();
        });
        return amount;
    };

    standIn.inject({"PATCH", "/service-jobs/job-d4/status", 0, {}, 0, true, 1});
    EXPECT_FALSE(test::wait(hub.advanceAsync(u"job-d4"_s, u"delivered"_s, u"1500"_s)));
    QStringList said = texts();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().contains(tr(u"auto.final_bill_kept_in_doubt"_s)));

    // Corrected to 1,200 before the retry: the held 1,500 goes, and the user hears so.
    EXPECT_TRUE(test::wait(hub.advanceAsync(u"job-d4"_s, u"delivered"_s, u"1200"_s)));
    said = texts();
    ASSERT_FALSE(said.isEmpty());
    EXPECT_EQ(said.first(), tr(u"auto.final_bill_settling_earlier_changed"_s));
    EXPECT_EQ(billsSent(), (QList<double>{1500, 1500}));
    EXPECT_EQ(billKept(), 1500);

    // The same amount again after a lost answer is just the retry the user meant.
    standIn.inject({"PATCH", "/service-jobs/job-d4/status", 0, {}, 0, true, 1});
    EXPECT_FALSE(test::wait(hub.advanceAsync(u"job-d4"_s, u"delivered"_s, u"1300"_s)));
    texts();
    EXPECT_TRUE(test::wait(hub.advanceAsync(u"job-d4"_s, u"delivered"_s, u"1300"_s)));
    EXPECT_FALSE(texts().contains(tr(u"auto.final_bill_settling_earlier_changed"_s)));
    EXPECT_EQ(billKept(), 1300);
}

TEST_F(TradeOnlineTest, LpgStockFailsWhenEitherRequestFails)
{
    standIn.seedTradeDemo(QDate::currentDate());
    const LpgStock stock = test::wait(LpgRepository::shared().stock());
    EXPECT_EQ(stock.totalFull, 142);
    ASSERT_EQ(stock.rows.size(), 3);
    EXPECT_EQ(stock.rows[0].label, tr(u"auto.cylinder_name_with_weight"_s, {{u"name"_s, u"Bashundhara"_s}, {u"weight"_s, u"12"_s}}));
    EXPECT_EQ(LpgStock::fromAnswers(QJsonObject{{u"rows"_s, QJsonArray{QJsonObject{{u"cylinder_type_id"_s, u"zz"_s}, {u"full_qty"_s, u"3"_s}}}}},
                  QJsonArray{}).rows[0].label,
        tr(u"auto.cylinder"_s));
    EXPECT_EQ(LpgStock::fromAnswers(QJsonArray{}, QJsonArray{}).rows.size(), 0);

    for (const char* failing : {"/lpg/cylinder-types", "/lpg/stock/summary"}) {
        standIn.inject(SyncStandIn::Fault{"GET", failing, 500, QJsonObject{{u"message"_s, u"down"_s}}});
        LpgHubController hub;
        ASSERT_TRUE(test::spinUntil([&] { return !hub.loading(); }));
        EXPECT_EQ(hub.loadError(), tr(u"auto.lpg_internet_required"_s)) << failing;
        EXPECT_TRUE(hub.rows().isEmpty());
    }
    // Both requests were sent before either answer came.
    int stockRequests = 0;
    for (const auto& r : server.requests())
        stockRequests += r.path == "/api/lpg/stock/summary" || r.path == "/api/lpg/cylinder-types";
    EXPECT_EQ(stockRequests, 6);
}

TEST_F(TradeOnlineTest, DeliveriesAreSummedAndMarkedDeliveredWithTheRight)
{
    const auto d = LpgDelivery::fromJson(QJsonObject{{u"id"_s, 7}, {u"delivery_date"_s, u"2025-03-05T08:00:00Z"_s},
        {u"items"_s, QJsonArray{QJsonObject{{u"fullDelivered"_s, u"3"_s}, {u"amount"_s, u"100.5"_s}},
                         QJsonObject{{u"full_delivered"_s, 2.5}}, QJsonObject{{u"fullDelivered"_s, u"x"_s}}, 5}}});
    EXPECT_EQ(d.date, u"2025-03-05"_s);
    EXPECT_EQ(d.customerCount, 3);
    EXPECT_EQ(d.fullCylinders, 6);
    EXPECT_EQ(d.status, u"pending"_s);
    EXPECT_THROW(LpgDelivery::fromJson(QJsonObject{{u"items"_s, u"x"_s}}), JsonFormatError);

    standIn.seedTradeDemo(QDate::currentDate());
    LpgDeliveriesController list;
    ASSERT_TRUE(test::spinUntil([&] { return !list.loading(); }));
    EXPECT_EQ(list.rows().size(), 2);
    EXPECT_EQ(server.requests().back().rawPath, "/api/lpg/deliveries");
    ASSERT_EQ(server.requests().back().query.count("status"), 1u);
    EXPECT_EQ(server.requests().back().query.find("status")->second, "pending");
    grantOnly({u"sales.order.view"_s});
    EXPECT_FALSE(test::wait(list.markDeliveredAsync(u"dlv-1"_s)));
    grantOnly({u"sales.delivery.manage"_s});
    EXPECT_TRUE(test::wait(list.markDeliveredAsync(u"dlv-1"_s)));
    ASSERT_TRUE(test::spinUntil([&] { return !list.loading() && list.rows().size() == 1; }));
    list.setFilter(QString());
    ASSERT_TRUE(test::spinUntil([&] { return !list.loading() && list.rows().size() == 4; }));
    EXPECT_EQ(server.requests().back().rawPath, "/api/lpg/deliveries");
    EXPECT_EQ(server.requests().back().query.count("status"), 0u);
}

// A trip's amount is the cash of its stops in whole taka, in either language and whatever
// the company's money decimals: the row has no room for paisa.
TEST_F(TradeOnlineTest, ATripsAmountIsShownInWholeTaka)
{
    server.on("GET", "/api/lpg/deliveries",
        ScriptedResponse::json(QJsonObject{{u"data"_s,
            QJsonArray{QJsonObject{{u"id"_s, u"dlv-9"_s}, {u"status"_s, u"pending"_s},
                {u"items"_s, QJsonArray{QJsonObject{{u"amount"_s, u"1250.25"_s}}, QJsonObject{{u"amount"_s, 0.35}}}}}}}}));
    for (const QString& language : {u"en"_s, u"bn"_s}) {
        test::LanguageScope scope(language);
        LpgDeliveriesController trips;
        ASSERT_TRUE(test::spinUntil([&] { return !trips.loading(); }));
        ASSERT_EQ(trips.rows().size(), 1) << language.toStdString();
        const QString summary = trips.rows().at(0).toMap().value(u"summary"_s).toString();
        EXPECT_TRUE(summary.endsWith(u"\u09F3"_s + Fmt::localiseDigits(u"1,251"_s))) << summary.toStdString();
    }
}

// The LPG stock and trips answered for a company whose file was put away while they were
// asked for (a switch to another company) are that company's: neither screen lists them.
TEST_F(TradeOnlineTest, TheLpgScreensShowNothingOfAFilePutAwayMeanwhile)
{
    standIn.seedTradeDemo(QDate::currentDate());
    // The stock's two requests and the trips' one.
    standIn.inject({"GET", "/lpg/", 0, {}, 300, false, 3});
    LpgHubController hub;
    LpgDeliveriesController trips;
    test::spinFor(50);
    ASSERT_TRUE(hub.loading());
    ASSERT_TRUE(trips.loading());
    DbEpoch::advance();
    ASSERT_TRUE(test::spinUntil([&] { return !hub.loading() && !trips.loading(); }));
    EXPECT_TRUE(hub.rows().isEmpty());
    EXPECT_TRUE(hub.totals().isEmpty());
    EXPECT_TRUE(hub.loadError().isEmpty());
    EXPECT_TRUE(trips.rows().isEmpty());
    EXPECT_TRUE(trips.loadError().isEmpty());

    // Asked again for the company there is now, both list what the server holds.
    hub.reload();
    trips.reload();
    ASSERT_TRUE(test::spinUntil([&] { return !hub.loading() && !trips.loading(); }));
    EXPECT_EQ(hub.rows().size(), 3);
    EXPECT_EQ(trips.rows().size(), 2);
}

// The hubs' figures answered for a session that ended while they were asked for (a
// sign-out, another company) are that session's company's: neither hub shows them.
TEST_F(TradeOnlineTest, TheHubsShowNoFiguresOfASessionThatEndedMeanwhile)
{
    const auto slow = [](QJsonValue data) {
        ScriptedResponse r = ScriptedResponse::json(QJsonObject{{u"data"_s, data}});
        r.delayMs = 300;
        return r;
    };
    server.on("GET", "/api/service-jobs/dashboard", slow(QJsonObject{{u"active"_s, 3}, {u"ready"_s, 2}, {u"todayDelivered"_s, 1}}));
    server.on("GET", "/api/manufacturing/boms", slow(QJsonArray{QJsonObject{{u"id"_s, u"bom-1"_s}}}));
    ServiceHubController service;
    ManufacturingHubController manufacturing;
    test::spinFor(50);
    ScopeTicket::endSession();
    test::spinFor(600);
    EXPECT_EQ(service.figuresState(), u"loading"_s);
    EXPECT_TRUE(service.figures().isEmpty());
    EXPECT_EQ(manufacturing.bomCount(), -1);
}

// The production orders answered for a company whose file was put away while they were
// asked for (a switch to another company) are that company's: the hub lists none of them.
TEST_F(TradeOnlineTest, TheOrderListShowsNoOrdersOfAFilePutAwayMeanwhile)
{
    ScriptedResponse orders = ScriptedResponse::json(QJsonObject{{u"data"_s,
        QJsonArray{QJsonObject{{u"id"_s, u"mo-1"_s}, {u"orderNumber"_s, u"MO-1"_s}, {u"status"_s, u"draft"_s}}}}});
    orders.delayMs = 300;
    server.on("GET", "/api/manufacturing/orders", orders);
    grantOnly({u"manufacturing.order.view"_s});
    ManufacturingHubController hub;
    test::spinFor(50);
    ASSERT_TRUE(hub.loading());
    DbEpoch::advance();
    ASSERT_TRUE(test::spinUntil([&] { return !hub.loading(); }));
    EXPECT_TRUE(hub.orders().isEmpty());
    EXPECT_TRUE(hub.loadError().isEmpty());
}

// On a Bengali page a production order's card writes its quantity and its date in the
// page's digits, as the LPG trips beside it do; the order number is a code and stays
// as the server wrote it.
TEST_F(TradeOnlineTest, AnOrderCardOnABengaliPageIsInThePageDigits)
{
    const test::LanguageScope bengali(u"bn"_s);
    server.on("GET", "/api/manufacturing/orders",
        ScriptedResponse::json(QJsonObject{{u"data"_s,
            QJsonArray{QJsonObject{{u"id"_s, u"mo-7"_s}, {u"orderNumber"_s, u"MO-7"_s}, {u"finishedProductName"_s, u"শার্ট"_s},
                           {u"quantity"_s, 12.4}, {u"orderDate"_s, u"2026-01-02T00:00:00Z"_s}, {u"status"_s, u"draft"_s}},
                QJsonObject{{u"id"_s, u"mo-8"_s}, {u"orderNumber"_s, u"MO-8"_s}, {u"quantity"_s, 250}, {u"status"_s, u"draft"_s}}}}}));
    grantOnly({u"manufacturing.order.view"_s});
    ManufacturingHubController hub;
    ASSERT_TRUE(test::spinUntil([&] { return !hub.loading(); }));
    ASSERT_EQ(hub.orders().size(), 2);
    const QVariantMap first = hub.orders().at(0).toMap();
    EXPECT_EQ(first.value(u"title"_s).toString(), u"শার্ট × ১২.৪"_s);
    EXPECT_TRUE(first.value(u"meta"_s).toString().startsWith(u"MO-7 · ২০২৬-০১-০২ · "_s)) << qPrintable(first.value(u"meta"_s).toString());
    EXPECT_EQ(hub.orders().at(1).toMap().value(u"title"_s).toString(), u"— × ২৫০"_s);
}

TEST_F(TradeOnlineTest, OrdersCompleteOnlyWithTheRightAndFailuresAreWorded)
{
    EXPECT_EQ(ManufacturingHubController::quantityText(250), u"250"_s);
    EXPECT_EQ(ManufacturingHubController::quantityText(12.4), u"12.4"_s);
    EXPECT_EQ(ManufacturingHubController::quantityText(3.14), u"3.1"_s);
    // A half of the decimal goes up, also where the double lies a hair below it.
    EXPECT_EQ(ManufacturingHubController::quantityText(1.15), u"1.2"_s);
    EXPECT_EQ(ManufacturingHubController::quantityText(12.35), u"12.4"_s);
    const auto o = MfgOrder::fromJson(QJsonObject{{u"order_number"_s, u"MO-1"_s}, {u"order_date"_s, u"2026-01-02T00:00:00Z"_s}});
    EXPECT_EQ(o.orderNumber, u"MO-1"_s);
    EXPECT_EQ(o.orderDate.value_or(QString()), u"2026-01-02"_s);
    EXPECT_EQ(o.finishedProductName, u"—"_s);
    EXPECT_EQ(ManufacturingRepository::completeFailureText(std::make_exception_ptr(answered(409, QJsonObject{{u"message"_s, u"Not open"_s}}))), u"Not open"_s);
    EXPECT_EQ(ManufacturingRepository::completeFailureText(std::make_exception_ptr(answered(500, QJsonObject{}))), tr(u"auto.failed"_s));
    EXPECT_EQ(ManufacturingRepository::completeFailureText(std::make_exception_ptr(ApiError(ApiError::Kind::ConnectionError, u"x"_s))),
        tr(u"auto.failed_try_again"_s));
    EXPECT_EQ(ManufacturingRepository::listFailureText(std::make_exception_ptr(answered(500, QJsonObject{}))),
        tr(u"auto.internet_required_mfg_data"_s));

    standIn.seedTradeDemo(QDate::currentDate());
    grantOnly({u"manufacturing.order.view"_s});
    ManufacturingHubController hub;
    ASSERT_TRUE(test::spinUntil([&] { return !hub.loading() && hub.bomCount() >= 0; }));
    EXPECT_EQ(hub.bomCount(), 3);
    EXPECT_EQ(hub.orders().size(), 4);
    EXPECT_FALSE(hub.canComplete());
    EXPECT_FALSE(test::wait(hub.completeAsync(u"mo-1"_s)));
    grantOnly({u"manufacturing.order.complete"_s});
    EXPECT_TRUE(hub.canComplete());
    EXPECT_TRUE(test::wait(hub.completeAsync(u"mo-1"_s)));
    // The hub reloads after it: its list request may already follow the completion.
    EXPECT_EQ(server.requestsTo("POST", "/api/manufacturing/orders/mo-1/complete").size(), 1u);
    standIn.withTrade([](SyncStandIn::TradeBook& t) {
        EXPECT_EQ(t.mfgOrders.at(0).toObject().value(u"status"_s).toString(), u"completed"_s);
    });
}

// The screens the session tests below press, each opened as its page opens it.
namespace screens {
// Every notice a screen or the window's bar shows while this lives.
struct Told {
    explicit Told(FormController* screen)
    {
        QObject::connect(screen, &FormController::notice, &context, [this](const QString& text, const QString&) { texts << text; });
        QObject::connect(&SnackBus::instance(), &SnackBus::showRequested, &context,
            [this](const QString& text, const QString&, int) { texts << text; });
    }
    QStringList texts;
    QObject context;
};
// The requests the server was sent that write.
size_t writesOf(const test::TestServer& server)
{
    size_t n = 0;
    for (const auto& r : server.requests())
        n += r.method != "GET";
    return n;
}
bool hubReady(FormController& f)
{
    const auto& hub = static_cast<ServiceHubController&>(f);
    return !hub.jobsLoading() && hub.figuresState() != u"loading"_s;
}
QCoro::Task<bool> newJobCard(FormController& f)
{
    return static_cast<ServiceHubController&>(f).createJobAsync({{u"customerName"_s, u"Rahim"_s}, {u"item"_s, u"TV"_s},
        {u"problem"_s, u"No sound"_s}, {u"advance"_s, u"500"_s}});
}
// The order the dialogs open on: SO-1, confirmed, of one Rice.
QVariant orderOne()
{
    SalesOrderModel order;
    order.id = u"so-1"_s;
    order.orderNumber = u"SO-1"_s;
    order.status = u"confirmed"_s;
    order.items = {SalesOrderLineModel{u"l1"_s, u"Rice"_s, 1, 0}};
    return QVariant::fromValue(order);
}
std::unique_ptr<FormController> invoiceDialog()
{
    auto form = std::make_unique<InvoiceFromOrderController>();
    form->setOrder(orderOne());
    return form;
}
QCoro::Task<bool> makeInvoice(FormController& f)
{
    return static_cast<InvoiceFromOrderController&>(f).runSubmit();
}
// Half of the order's one line delivered.
std::unique_ptr<FormController> deliveryDialog()
{
    auto form = std::make_unique<CreateDeliveryNoteController>();
    form->setOrder(orderOne());
    form->setQuantityText(u"l1"_s, u"0.5"_s);
    return form;
}
QCoro::Task<bool> makeDelivery(FormController& f)
{
    return static_cast<CreateDeliveryNoteController&>(f).runSubmit();
}
std::unique_ptr<FormController> paymentForm(qint64 party)
{
    auto form = std::make_unique<PaymentFormController>();
    form->setKind(u"customer"_s);
    form->setPartyId(party);
    form->setAmountText(u"200"_s);
    form->setMethod(u"cash"_s);
    return form;
}
QCoro::Task<bool> savePayment(FormController& f)
{
    return static_cast<PaymentFormController&>(f).saveNow();
}
bool paymentReady(FormController& f)
{
    return static_cast<PaymentFormController&>(f).party().isValid();
}
// Balanced over the two accounts `journalAccounts` gives the server.
std::unique_ptr<FormController> journalForm()
{
    FinanceOnlineProviders::resetForTests(); // the accounts of this test's server
    return std::make_unique<JournalFormController>();
}
QCoro::Task<bool> postJournal(FormController& f)
{
    auto& form = static_cast<JournalFormController&>(f);
    form.setNarration(u"Cash sale"_s);
    form.setAccount(0, u"a-cash"_s);
    form.setDebit(0, u"250.5"_s);
    form.setAccount(1, u"a-sales"_s);
    form.setCredit(1, u"250.5"_s);
    return form.postNow();
}
bool journalReady(FormController& f)
{
    return !static_cast<JournalFormController&>(f).accountOptions().isEmpty();
}
void journalAccounts(test::SyncStandIn& standIn)
{
    standIn.seedRecord("/accounting/accounts", "a-cash", QJsonObject{{u"code"_s, u"1110"_s}, {u"name"_s, u"Cash"_s},
        {u"accountType"_s, u"asset"_s}, {u"accountSubtype"_s, u"cash"_s}});
    standIn.seedRecord("/accounting/accounts", "a-sales",
        QJsonObject{{u"code"_s, u"4100"_s}, {u"name"_s, u"Sales"_s}, {u"accountType"_s, u"revenue"_s}});
}
std::function<std::unique_ptr<FormController>()> collectSheet(const char* mode, const char* target)
{
    return [mode, target]() -> std::unique_ptr<FormController> {
        auto c = std::make_unique<EleCollectController>();
        c->setProperty("mode", QString::fromLatin1(mode));
        c->setProperty("targetId", QString::fromLatin1(target));
        c->setProperty("scheduleId", u"es-1-3"_s);
        c->setProperty("amount", u"1300"_s);
        return c;
    };
}
QCoro::Task<bool> collect(FormController& f)
{
    return static_cast<EleCollectController&>(f).runCollect();
}
QCoro::Task<bool> reverseDelivery(FormController& f)
{
    return static_cast<DeliveryNotesController&>(f).runReverse(
        u"dn-1"_s, QDateTime(QDate(2026, 3, 5), QTime(10, 0)), u"Wrong goods"_s);
}
bool deliveriesReady(FormController& f)
{
    return !static_cast<DeliveryNotesController&>(f).loading();
}
// The sale and the goods received note `returnDocuments` gives the server, one rice each.
void returnDocuments(test::SyncStandIn& standIn)
{
    standIn.seedRecord("/accounting/contacts", "sup-1", QJsonObject{{u"name"_s, u"Meghna Traders"_s}});
    standIn.seedRecord("/accounting/invoices", "inv-1", QJsonObject{{u"invoiceNumber"_s, u"INV-1"_s},
        {u"contactId"_s, u"cus-1"_s}, {u"invoiceDate"_s, u"2026-03-05"_s}, {u"totalAmount"_s, 250}, {u"paidAmount"_s, 250},
        {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, u"p1"_s}, {u"productName"_s, u"Rice"_s}, {u"quantity"_s, 2.5},
            {u"unitPrice"_s, 100}, {u"vatRate"_s, 0}}}}});
    standIn.seedRecord("/purchasing/grn", "grn-1", QJsonObject{{u"grnNumber"_s, u"GRN-0042"_s}, {u"contactId"_s, u"sup-1"_s},
        {u"items"_s, QJsonArray{QJsonObject{{u"productId"_s, u"p1"_s}, {u"description"_s, u"Rice"_s},
            {u"quantityReceived"_s, 2}, {u"unitCost"_s, 100}}}}});
}
std::unique_ptr<FormController> saleReturn()
{
    auto screen = std::make_unique<SalesReturnController>();
    screen->setInvoiceNumber(u"INV-1"_s);
    screen->lookup();
    return screen;
}
// One step of the first line returned, on a return screen of a document looked up.
template <class Screen>
QCoro::Task<bool> returnFirstStep(FormController& f)
{
    auto& screen = static_cast<Screen&>(f);
    screen.increase(0);
    return screen.runSubmit();
}
std::unique_ptr<FormController> counterReturn()
{
    auto screen = std::make_unique<PosReturnsController>();
    screen->lookup(u"INV-1"_s);
    return screen;
}
QCoro::Task<bool> returnAtCounter(FormController& f)
{
    auto& screen = static_cast<PosReturnsController&>(f);
    screen.setReturnQuantity(0, u"1"_s);
    const QSignalSpy cleared(&screen, &PosReturnsController::cleared);
    co_await screen.submitNow(QString());
    co_return !cleared.isEmpty(); // a return booked and told clears the counter
}
bool counterSaleFound(FormController& f)
{
    return static_cast<PosReturnsController&>(f).hasSale();
}
std::unique_ptr<FormController> purchaseReturn()
{
    auto form = std::make_unique<PurchaseReturnController>();
    form->setGrnId(u"grn-1"_s);
    form->load();
    return form;
}
bool saleFound(FormController& f)
{
    return static_cast<SalesReturnController&>(f).hasSale();
}
bool noteFound(FormController& f)
{
    return static_cast<PurchaseReturnController&>(f).hasGrn();
}
// The counter of the shop's one product (priced 120), read into its grid.
bool counterReady(FormController& f)
{
    auto& counter = static_cast<FastBillingController&>(f);
    return counter.productsReady() && counter.grid()->rowCount() == 1;
}
// The counter's one product into the cart.
void ringUp(FastBillingController& counter)
{
    counter.addProduct(counter.grid()->data(counter.grid()->index(0), CounterProductGrid::LocalIdRole).toLongLong());
}
// Pay in cash; true once the sale-complete dialog was asked for.
QCoro::Task<bool> payAtCounter(FormController& f)
{
    auto& counter = static_cast<FastBillingController&>(f);
    const QSignalSpy completed(&counter, &FastBillingController::saleCompleted);
    co_await counter.payNow({{{u"cash"_s, 120}}, false});
    co_return !completed.isEmpty();
}
QCoro::Task<bool> finalBill(FormController& f, QString jobId)
{
    return static_cast<ServiceHubController&>(f).advanceAsync(jobId, u"delivered"_s, u"1499.5"_s);
}
// What a booked answer still settles on a screen, watched from before its press: a
// check that holds once it has.
using Settled = std::function<std::function<bool()>(FormController&)>;
// The document returned has left the screen: the same return cannot go a second time.
template <auto found>
Settled documentGone()
{
    return [](FormController& f) -> std::function<bool()> { return [&f] { return !found(f); }; };
}
// The sheet of the new card has closed, and with it the card's fields.
std::function<bool()> jobSheetClosed(FormController& f)
{
    auto spy = std::make_shared<QSignalSpy>(&static_cast<ServiceHubController&>(f), &ServiceHubController::jobCreated);
    return [spy] { return spy->size() == 1; };
}
// The amount, reference and notes the payment went with are off the form.
std::function<bool()> paymentCleared(FormController& f)
{
    auto& form = static_cast<PaymentFormController&>(f);
    form.setReference(u"CHQ-7"_s);
    form.setNotes(u"March dues"_s);
    return [&form] { return form.amountText().isEmpty() && form.reference().isEmpty() && form.notes().isEmpty(); };
}
// The dialog of the order invoiced has gone, so its press cannot invoice the order
// again, and the company's open order list reads the order invoiced.
std::function<bool()> invoiceDialogDropped(FormController& f)
{
    auto dropped = std::make_shared<QSignalSpy>(&static_cast<InvoiceFromOrderController&>(f), &InvoiceFromOrderController::dropped);
    auto watcher = std::make_shared<QObject>();
    RemoteValue* list = SalesOrderProviders::salesOrdersOnlineProvider(watcher.get());
    const auto invoiced = [list] {
        const QList<SalesOrderModel> orders = SalesOrderProviders::ordersOf(list);
        return !orders.isEmpty() && orders.first().status == u"invoiced"_s;
    };
    EXPECT_TRUE(test::spinUntil([list] { return list->hasValue() && !list->loading(); }));
    EXPECT_FALSE(invoiced());
    return [dropped, watcher, list, invoiced] { return dropped->size() == 1 && !list->loading() && invoiced(); };
}
// The same for the order's delivery dialog: it has gone, and the company's open order
// and delivery lists read the half delivered.
std::function<bool()> deliveryDialogDropped(FormController& f)
{
    auto dropped = std::make_shared<QSignalSpy>(&static_cast<CreateDeliveryNoteController&>(f), &CreateDeliveryNoteController::dropped);
    auto watcher = std::make_shared<QObject>();
    RemoteValue* orders = SalesOrderProviders::salesOrdersOnlineProvider(watcher.get());
    RemoteValue* notes = SalesOrderProviders::deliveryNotesOnlineProvider(watcher.get());
    const auto delivered = [orders, notes] {
        const QList<SalesOrderModel> list = SalesOrderProviders::ordersOf(orders);
        bool noted = false;
        for (const DeliveryNoteModel& n : SalesOrderProviders::notesOf(notes))
            noted = noted || n.orderNumber == u"SO-1"_s;
        return noted && !list.isEmpty() && !list.first().items.isEmpty() && list.first().items.first().deliveredQuantity == 0.5;
    };
    EXPECT_TRUE(test::spinUntil([=] { return orders->hasValue() && !orders->loading() && notes->hasValue() && !notes->loading(); }));
    EXPECT_FALSE(delivered());
    return [dropped, watcher, orders, notes, delivered] {
        return dropped->size() == 1 && !orders->loading() && !notes->loading() && delivered();
    };
}
// The cart's line was sold: the cart is empty, so the same line does not go twice.
std::function<bool()> cartSold(FormController& f)
{
    auto& counter = static_cast<FastBillingController&>(f);
    ringUp(counter);
    EXPECT_EQ(cartProvider().itemCount(), 1);
    return [] { return cartProvider().itemCount() == 0; };
}
// The job billed reads delivered on the hub: it is not billed a second time.
std::function<bool()> jobDelivered(FormController& f)
{
    const auto& hub = static_cast<ServiceHubController&>(f);
    return [&hub] {
        for (const QVariant& v : hub.jobs())
            if (v.toMap().value(u"id"_s) == u"job-d4"_s)
                return !hub.jobsLoading() && v.toMap().value(u"status"_s) == u"delivered"_s;
        return false;
    };
}
// The open journal list of the company reads the entry made.
std::function<bool()> journalListed(FormController&)
{
    auto watcher = std::make_shared<QObject>();
    RemoteValue* list = FinanceOnlineProviders::journalEntries().watch(FinanceOnlineProviders::journalKey(), watcher.get());
    EXPECT_TRUE(test::spinUntil([list] { return list->hasValue() && !list->loading(); }));
    EXPECT_TRUE(list->value().value<JournalEntryPage>().entries.isEmpty());
    return [watcher, list] { return !list->loading() && !list->value().value<JournalEntryPage>().entries.isEmpty(); };
}
// The upload answered is let go: the same file is no upload in doubt, held to send again.
std::function<bool()> uploadLetGo(FormController&)
{
    return [] { return !MoneyWrites::heldUnder(MoneyWrites::uploadKeyPrefix).has_value(); };
}
} // namespace screens

// A money write whose session ends while it is made sure of in the file (a sign-out,
// another sign-in, a switch of company) never went: the page still open says nothing of
// it (no error, no notice, no "Failed: ..."), gives false and is free again, as any
// other write of a session that ended. Each press reaches the shared write before it
// waits for anything, so the session ends right after it, in that wait.
TEST_F(TradeOnlineTest, AMoneyWriteWhoseSessionEndedBeforeItWentSaysNothing)
{
    test::LanguageScope english(u"en"_s);
    const qint64 karim = customer(u"Karim"_s, u"cus-1"_s);
    struct Case {
        const char* name;
        std::function<std::unique_ptr<FormController>()> open;
        std::function<QCoro::Task<bool>(FormController&)> press;
        // What the screen reads when it opens is in.
        std::function<bool(FormController&)> ready = [](FormController&) { return true; };
    };
    const auto collect = screens::collectSheet;
    const auto writes = [&] { return screens::writesOf(server); };
    const auto runCollect = screens::collect;
    // What the uploads send (their content is not read before the session ends).
    const QTemporaryDir files;
    const Case cases[] = {
        {"an instalment collection", collect("sale", "es-1"), runCollect},
        {"an EMI collection", collect("emi", "emi-1"), runCollect},
        {"a service job's final bill", [] { return std::make_unique<ServiceHubController>(); },
            [](FormController& f) {
                return static_cast<ServiceHubController&>(f).advanceAsync(u"job-d4"_s, u"delivered"_s, u"1499.5"_s);
            },
            screens::hubReady},
        {"a new job card with its advance", [] { return std::make_unique<ServiceHubController>(); }, screens::newJobCard,
            screens::hubReady},
        {"a delivery note's reversal", [] { return std::make_unique<DeliveryNotesController>(); }, screens::reverseDelivery,
            screens::deliveriesReady},
        {"a customer's payment", [karim] { return screens::paymentForm(karim); }, screens::savePayment,
            screens::paymentReady},
        {"an order made an invoice", screens::invoiceDialog, screens::makeInvoice},
        {"a journal entry", screens::journalForm, screens::postJournal, screens::journalReady},
        {"a sale's return", screens::saleReturn, screens::returnFirstStep<SalesReturnController>, screens::saleFound},
        {"a return at the counter", screens::counterReturn, screens::returnAtCounter, screens::counterSaleFound},
        {"a purchase's return", screens::purchaseReturn, screens::returnFirstStep<PurchaseReturnController>, screens::noteFound},
        {"a contact list's upload",
            [] { return std::make_unique<ContactImportController>(); },
            [&files](FormController& f) -> QCoro::Task<bool> {
                auto& dialog = static_cast<ContactImportController&>(f);
                co_await dialog.importPath(files.filePath(u"contacts.csv"_s));
                co_return dialog.hasOutcome();
            }},
        {"a store image's upload",
            [] { return std::make_unique<StoreDesignController>(); },
            [&files](FormController& f) -> QCoro::Task<bool> {
                auto& page = static_cast<StoreDesignController&>(f);
                co_await page.uploadPath(u"logo"_s, files.filePath(u"logo.png"_s));
                co_return !page.logoUrl().isEmpty() || !page.uploadingKey().isEmpty();
            },
            [](FormController& f) { return !static_cast<StoreDesignController&>(f).loading(); }},
        // Pay reads the cart's stock for its expiry first: the session ends in that read.
        {"the counter's Pay",
            [] { return std::make_unique<FastBillingController>(); },
            [](FormController& f) {
                screens::ringUp(static_cast<FastBillingController&>(f));
                return screens::payAtCounter(f);
            },
            screens::counterReady},
    };
    for (const char* name : {"contacts.csv", "logo.png"}) {
        QFile file(files.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("name,phone\nRahim,0171\n");
    }
    screens::returnDocuments(standIn);
    screens::journalAccounts(standIn);
    product(u"Tea"_s, 50, u"prd-1"_s, 120);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<FormController> screen = c.open();
        ASSERT_TRUE(test::spinUntil([&] { return c.ready(*screen); }));
        const screens::Told told(screen.get());
        const size_t writesBefore = writes();

        QCoro::Task<bool> pressed = c.press(*screen);
        ScopeTicket::endSession(); // while the write is made sure of in the file
        bool done = false;
        EXPECT_NO_THROW(done = test::wait(std::move(pressed)));
        EXPECT_FALSE(done);
        EXPECT_TRUE(told.texts.isEmpty()) << told.texts.join(u" | "_s).toStdString();
        EXPECT_TRUE(screen->errorText().isEmpty()) << screen->errorText().toStdString();
        EXPECT_FALSE(screen->busy());
        EXPECT_EQ(writes(), writesBefore) << "nothing went under the session there is now";
    }
}

// A money write answered after its session ended (a sign-out, another sign-in, a switch
// while its request was at the server) went, for the company it was made in: the page
// still open tells whoever works on now nothing of it (no "done", no error), neither
// closes with it nor follows it up, and sends nothing more under the session there is
// now. What the answer settles stays settled: a booked write leaves nothing on the screen
// to send it a second time, and the open list reads what was made. The answer is held at
// the server until the session has ended.
TEST_F(TradeOnlineTest, AMoneyWriteAnsweredAfterItsSessionEndedSaysNothing)
{
    test::LanguageScope english(u"en"_s);
    const qint64 karim = customer(u"Karim"_s, u"cus-1"_s);
    standIn.seedRecord("/sales/orders", "so-1", QJsonObject{{u"orderNumber"_s, u"SO-1"_s}, {u"contactId"_s, u"cus-1"_s},
        {u"status"_s, u"confirmed"_s}, {u"totalAmount"_s, 100},
        {u"items"_s, QJsonArray{QJsonObject{{u"id"_s, u"l1"_s}, {u"description"_s, u"Rice"_s}, {u"quantity"_s, 1},
            {u"unitPrice"_s, 100}}}}});
    screens::journalAccounts(standIn);
    screens::returnDocuments(standIn);
    product(u"Tea"_s, 50, u"prd-1"_s, 120);
    standIn.withTrade([](test::SyncStandIn::TradeBook& t) {
        t.serviceJobs.append(QJsonObject{{u"id"_s, u"job-d4"_s}, {u"jobNumber"_s, u"JOB-2030"_s},
            {u"customerName"_s, u"Nasir"_s}, {u"itemType"_s, u"Washing machine"_s}, {u"problemDescription"_s, u"Drum"_s},
            {u"status"_s, u"ready"_s}, {u"quotedAmount"_s, 1499.5}, {u"advancePaid"_s, 0}, {u"finalAmount"_s, 0}});
    });
    const auto hub = [] { return std::make_unique<ServiceHubController>(); };
    struct Case {
        const char* name;
        const char* heldPath; // the write whose answer waits
        std::function<std::unique_ptr<FormController>()> open;
        std::function<QCoro::Task<bool>(FormController&)> press;
        std::function<bool(FormController&)> ready = [](FormController&) { return true; };
        screens::Settled settled = [](FormController&) { return [] { return true; }; };
        const char* heldMethod = "POST";
    };
    // What the uploads send.
    const QTemporaryDir files;
    const Case cases[] = {
        {"an order made an invoice", "/api/sales/orders/so-1/convert-to-invoice", screens::invoiceDialog, screens::makeInvoice,
            [](FormController&) { return true; }, screens::invoiceDialogDropped},
        {"an order's delivery", "/api/sales/orders/so-1/deliveries", screens::deliveryDialog, screens::makeDelivery,
            [](FormController&) { return true; }, screens::deliveryDialogDropped},
        {"a new job card with its advance", "/api/service-jobs", [] { return std::make_unique<ServiceHubController>(); },
            screens::newJobCard, screens::hubReady, screens::jobSheetClosed},
        {"a customer's payment", "/api/accounting/payments", [karim] { return screens::paymentForm(karim); },
            screens::savePayment, screens::paymentReady, screens::paymentCleared},
        {"a journal entry's draft", "/api/accounting/journal-entries", screens::journalForm, screens::postJournal,
            screens::journalReady, screens::journalListed},
        {"an instalment collection", "/api/electronics/installments/collect", screens::collectSheet("sale", "es-1"),
            screens::collect},
        {"a delivery note's reversal", "/api/sales/deliveries/dn-1/reverse",
            [] { return std::make_unique<DeliveryNotesController>(); }, screens::reverseDelivery, screens::deliveriesReady},
        {"a sale's return", "/api/pos/return", screens::saleReturn, screens::returnFirstStep<SalesReturnController>,
            screens::saleFound, screens::documentGone<screens::saleFound>()},
        {"a return at the counter", "/api/pos/return", screens::counterReturn, screens::returnAtCounter,
            screens::counterSaleFound, screens::documentGone<screens::counterSaleFound>()},
        {"a purchase's return", "/api/purchasing/returns", screens::purchaseReturn, screens::returnFirstStep<PurchaseReturnController>,
            screens::noteFound, screens::documentGone<screens::noteFound>()},
        {"a contact list's upload", "/api/data-import/contacts", [] { return std::make_unique<ContactImportController>(); },
            [&files](FormController& f) -> QCoro::Task<bool> {
                auto& dialog = static_cast<ContactImportController&>(f);
                co_await dialog.importPath(files.filePath(u"contacts.csv"_s));
                co_return dialog.hasOutcome();
            },
            [](FormController&) { return true; }, screens::uploadLetGo},
        // Done, here, is also a "purged" told to the dialog.
        {"a purge of the customers", "/api/accounting/contacts/purge",
            [] { return std::make_unique<ContactImportController>(); },
            [](FormController& f) -> QCoro::Task<bool> {
                auto& dialog = static_cast<ContactImportController&>(f);
                const QSignalSpy purged(&dialog, &ContactImportController::purged);
                const bool done = co_await dialog.purgeAsync(dialog.confirmWord());
                co_return done || !purged.isEmpty();
            }},
        {"a store image's upload", "/api/ecommerce/store/media", [] { return std::make_unique<StoreDesignController>(); },
            [&files](FormController& f) -> QCoro::Task<bool> {
                auto& page = static_cast<StoreDesignController&>(f);
                co_await page.uploadPath(u"logo"_s, files.filePath(u"logo.png"_s));
                co_return !page.logoUrl().isEmpty() || !page.uploadingKey().isEmpty();
            },
            [](FormController& f) { return !static_cast<StoreDesignController&>(f).loading(); }, screens::uploadLetGo},
        {"the counter's Pay", "/api/sales/fast-billing", [] { return std::make_unique<FastBillingController>(); },
            screens::payAtCounter, screens::counterReady, screens::cartSold},
        {"a service job's final bill", "/api/service-jobs/job-d4/status", hub,
            [](FormController& f) { return screens::finalBill(f, u"job-d4"_s); }, screens::hubReady, screens::jobDelivered,
            "PATCH"},
        {"a final bill the server refused", "/api/service-jobs/job-gone/status", hub,
            [](FormController& f) { return screens::finalBill(f, u"job-gone"_s); }, screens::hubReady,
            [](FormController&) { return [] { return true; }; }, "PATCH"},
    };
    for (const char* name : {"contacts.csv", "logo.png"}) {
        QFile file(files.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("name,phone\nRahim,0171\n");
    }
    const auto writes = [&] { return screens::writesOf(server); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<FormController> screen = c.open();
        ASSERT_TRUE(test::spinUntil([&] { return c.ready(*screen); }));
        const screens::Told told(screen.get());
        QSignalSpy saved(screen.get(), &FormController::saved);
        QSignalSpy syncRuns(&syncControllerProvider(), &SyncController::runFinished);
        const std::function<bool()> settled = c.settled(*screen);
        test::RouteHold hold(c.heldMethod, c.heldPath);
        server.setMiddleware(hold.middleware());

        QCoro::Task<bool> pressed = c.press(*screen);
        ASSERT_TRUE(hold.waitHeld(1));
        const size_t writesThen = writes();
        ScopeTicket::endSession(); // while the answer is on its way
        hold.release();
        bool done = true;
        EXPECT_NO_THROW(done = test::wait(std::move(pressed)));
        server.setMiddleware({});
        EXPECT_FALSE(done);
        EXPECT_TRUE(told.texts.isEmpty()) << told.texts.join(u" | "_s).toStdString();
        EXPECT_TRUE(screen->errorText().isEmpty()) << screen->errorText().toStdString();
        EXPECT_EQ(saved.size(), 0);
        EXPECT_FALSE(screen->busy());
        EXPECT_EQ(writes(), writesThen) << "nothing more went under the session there is now";
        EXPECT_TRUE(test::spinUntil(settled)) << "what the answer settles is left unsettled";
        EXPECT_EQ(syncRuns.size(), 0) << "a sync of the session there is now was started for it";
    }
}

// An upload refused after its session ended (the server's answer came back as a failure
// while whoever sent it had signed out or switched) is the last session's: the dialog or
// the page still open shows no failure of it to whoever works on now, and is free again.
TEST_F(TradeOnlineTest, AnUploadRefusedAfterItsSessionEndedSaysNothing)
{
    test::LanguageScope english(u"en"_s);
    struct Case {
        const char* name;
        const char* heldPath;
        std::function<std::unique_ptr<FormController>()> open;
        std::function<QCoro::Task<void>(FormController&, const QString&)> press;
        std::function<bool(FormController&)> ready = [](FormController&) { return true; };
    };
    const Case cases[] = {
        {"a contact list's upload", "/api/data-import/contacts", [] { return std::make_unique<ContactImportController>(); },
            [](FormController& f, const QString& path) { return static_cast<ContactImportController&>(f).importPath(path); }},
        {"a purge of the customers", "/api/accounting/contacts/purge",
            [] { return std::make_unique<ContactImportController>(); },
            [](FormController& f, const QString&) -> QCoro::Task<void> {
                auto& dialog = static_cast<ContactImportController&>(f);
                co_await dialog.purgeAsync(dialog.confirmWord());
            }},
        {"a store image's upload", "/api/ecommerce/store/media", [] { return std::make_unique<StoreDesignController>(); },
            [](FormController& f, const QString& path) {
                return static_cast<StoreDesignController&>(f).uploadPath(u"logo"_s, path);
            },
            [](FormController& f) { return !static_cast<StoreDesignController&>(f).loading(); }},
    };
    const QTemporaryDir files;
    const QString path = files.filePath(u"upload.csv"_s);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("name,phone\nRahim,0171\n");
    }
    const test::Middleware refused = [](const test::RecordedRequest&, const std::function<test::ScriptedResponse()>&) {
        return test::ScriptedResponse::json(422, QJsonObject{{u"message"_s, u"The file is not readable"_s}});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<FormController> screen = c.open();
        ASSERT_TRUE(test::spinUntil([&] { return c.ready(*screen); }));
        const screens::Told told(screen.get());
        test::RouteHold hold("POST", c.heldPath);
        server.setMiddleware(hold.middleware(refused));

        QCoro::Task<void> pressed = c.press(*screen, path);
        ASSERT_TRUE(hold.waitHeld(1));
        ScopeTicket::endSession(); // while the refusal is on its way
        hold.release();
        EXPECT_NO_THROW(test::wait(std::move(pressed)));
        server.setMiddleware({});
        EXPECT_TRUE(told.texts.isEmpty()) << told.texts.join(u" | "_s).toStdString();
        EXPECT_TRUE(screen->errorText().isEmpty()) << screen->errorText().toStdString();
        EXPECT_FALSE(screen->busy());
    }
}

// A journal draft made in a session that ended stays with the form only while its
// company's file is open: once another file opens, before its answer came or after, the
// form lets it go with the lines it was made of, so no press posts the last company's
// draft under the next one.
TEST_F(TradeOnlineTest, AJournalDraftOfAnEndedSessionGoesWhenAnotherFileOpens)
{
    screens::journalAccounts(standIn);
    // Another company's file: its own scope, then the moment the file is replaced. Each
    // case begins in this test's own.
    const DbScopeInputs here = dbScopeInputs();
    const auto backHere = [here] { setDbScopeInputsSource([here] { return here; }); };
    const struct Back {
        std::function<void()> home;
        ~Back() { home(); }
    } back{backHere};
    const auto anotherFile = [here] {
        setDbScopeInputsSource([here] { return DbScopeInputs{here.server, u"other-shop"_s}; });
        DbEpoch::advance();
    };
    struct Case {
        const char* name;
        bool fileBeforeAnswer;
    };
    for (const Case& c : {Case{"the draft answered, then another file", false},
             Case{"another file, then the draft answered", true}}) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<FormController> screen = screens::journalForm();
        auto& form = static_cast<JournalFormController&>(*screen);
        ASSERT_TRUE(test::spinUntil([&] { return screens::journalReady(form); }));
        test::RouteHold hold("POST", "/api/accounting/journal-entries");
        server.setMiddleware(hold.middleware());

        QCoro::Task<bool> pressed = screens::postJournal(form);
        ASSERT_TRUE(hold.waitHeld(1));
        ScopeTicket::endSession();
        if (c.fileBeforeAnswer)
            anotherFile();
        hold.release();
        EXPECT_FALSE(test::wait(std::move(pressed)));
        server.setMiddleware({});
        if (!c.fileBeforeAnswer) {
            EXPECT_FALSE(form.draftId().isEmpty()) << "the draft stays while its file is open";
            anotherFile();
        }
        EXPECT_TRUE(form.draftId().isEmpty());
        EXPECT_FALSE(form.locked());
        EXPECT_TRUE(form.narration().isEmpty());
        const size_t writesThen = screens::writesOf(server);
        EXPECT_FALSE(test::wait(form.postNow()));
        EXPECT_EQ(screens::writesOf(server), writesThen) << "nothing of the last company is posted";
        backHere();
    }
}

// The accounts a new entry offers are those of the company whose file is open: once
// another file opens, the form reads that company's list, so no line can be given an
// account of the last one.
TEST_F(TradeOnlineTest, TheJournalFormOffersTheAccountsOfTheFileOpenNow)
{
    screens::journalAccounts(standIn);
    const DbScopeInputs here = dbScopeInputs();
    const struct Back {
        DbScopeInputs here;
        ~Back()
        {
            setDbScopeInputsSource([h = here] { return h; });
            DbEpoch::advance();
        }
    } back{here};
    const std::unique_ptr<FormController> screen = screens::journalForm();
    auto& form = static_cast<JournalFormController&>(*screen);
    ASSERT_TRUE(test::spinUntil([&] { return screens::journalReady(form); }));
    const auto offers = [&form](const QString& id) {
        const QVariantList options = form.accountOptions();
        return std::any_of(options.begin(), options.end(),
            [&id](const QVariant& o) { return o.toMap().value(u"value"_s).toString() == id; });
    };
    ASSERT_FALSE(offers(u"a-bank"_s));
    QSignalSpy told(&form, &JournalFormController::accountsChanged);

    // The other company's books hold an account this one's list did not.
    standIn.seedRecord("/accounting/accounts", "a-bank",
        QJsonObject{{u"code"_s, u"1120"_s}, {u"name"_s, u"Bank"_s}, {u"accountType"_s, u"asset"_s}});
    setDbScopeInputsSource([here] { return DbScopeInputs{here.server, u"other-shop"_s}; });
    DbEpoch::advance();
    EXPECT_TRUE(test::spinUntil([&] { return offers(u"a-bank"_s); })) << "the list of the last file is kept";
    EXPECT_GT(told.size(), 0) << "the page is not told of the list it now offers";
}

// The hub shows the job cards of the company whose file is open: once another file
// opens, the last company's cards and figures leave the page at once and that file's
// are read. A final bill of the last company whose answer comes after the switch shows
// nothing and reads nothing more on its account.
TEST_F(TradeOnlineTest, TheServiceHubShowsTheJobsOfTheFileOpenNow)
{
    test::LanguageScope english(u"en"_s);
    standIn.withTrade([](test::SyncStandIn::TradeBook& t) {
        t.serviceJobs.append(QJsonObject{{u"id"_s, u"job-d4"_s}, {u"jobNumber"_s, u"JOB-2030"_s},
            {u"customerName"_s, u"Nasir"_s}, {u"itemType"_s, u"Washing machine"_s}, {u"problemDescription"_s, u"Drum"_s},
            {u"status"_s, u"ready"_s}, {u"quotedAmount"_s, 1499.5}, {u"advancePaid"_s, 0}, {u"finalAmount"_s, 0}});
    });
    const DbScopeInputs here = dbScopeInputs();
    const struct Back {
        DbScopeInputs here;
        ~Back()
        {
            setDbScopeInputsSource([h = here] { return h; });
            DbEpoch::advance();
        }
    } back{here};
    ServiceHubController hub;
    ASSERT_TRUE(test::spinUntil([&] { return screens::hubReady(hub); }));
    const auto lists = [&hub](const QString& id) {
        const QVariantList jobs = hub.jobs();
        return std::any_of(jobs.begin(), jobs.end(), [&id](const QVariant& j) { return j.toMap().value(u"id"_s) == id; });
    };
    ASSERT_TRUE(lists(u"job-d4"_s));
    const screens::Told told(&hub);
    const auto reads = [this] {
        size_t n = 0;
        for (const auto& r : server.requests())
            n += r.method == "GET" && r.path.starts_with("/api/service-jobs");
        return n;
    };
    test::RouteHold hold("PATCH", "/api/service-jobs/job-d4/status");
    server.setMiddleware(hold.middleware());
    QCoro::Task<bool> billing = screens::finalBill(hub, u"job-d4"_s);
    ASSERT_TRUE(hold.waitHeld(1));

    // The other company's books hold a card this one's did not.
    standIn.withTrade([](test::SyncStandIn::TradeBook& t) {
        t.serviceJobs.append(QJsonObject{{u"id"_s, u"job-b1"_s}, {u"jobNumber"_s, u"JOB-0001"_s},
            {u"customerName"_s, u"Salma"_s}, {u"itemType"_s, u"Fan"_s}, {u"problemDescription"_s, u"Noise"_s},
            {u"status"_s, u"received"_s}, {u"quotedAmount"_s, 300}, {u"advancePaid"_s, 0}, {u"finalAmount"_s, 0}});
    });
    ScopeTicket::endSession();
    setDbScopeInputsSource([here] { return DbScopeInputs{here.server, u"other-shop"_s}; });
    DbEpoch::advance();
    EXPECT_TRUE(hub.jobs().isEmpty()) << "the last company's cards stay on the page";
    EXPECT_TRUE(hub.figures().isEmpty()) << "the last company's figures stay on the page";
    EXPECT_TRUE(test::spinUntil([&] { return screens::hubReady(hub) && lists(u"job-b1"_s); }))
        << "the cards of the file open now are not read";

    const size_t readsThen = reads();
    // A re-read of the list says so at once (its loading turns on before it asks), so
    // the page not being told is what shows none was started, however late the server
    // would record the request.
    QSignalSpy reread(&hub, &ServiceHubController::jobsChanged);
    hold.release();
    bool done = true;
    EXPECT_NO_THROW(done = test::wait(std::move(billing)));
    server.setMiddleware({});
    EXPECT_FALSE(done);
    EXPECT_EQ(reread.count(), 0) << "the late answer read the list of the company open now";
    EXPECT_FALSE(hub.jobsLoading());
    EXPECT_EQ(reads(), readsThen);
    EXPECT_TRUE(told.texts.isEmpty()) << told.texts.join(u" | "_s).toStdString();
    EXPECT_TRUE(hub.errorText().isEmpty()) << hub.errorText().toStdString();
}

} // namespace trade_online_test
} // namespace brovan
