#include "core/l10n/localization.h"
#include "core/sync/sync_test_env.h"
#include "features/accounting/domain/qr_code.h"
#include "features/accounting/providers/mobile_banking_controller.h"
#include "support/language_scope.h"

#include <QSignalSpy>

#include <atomic>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace mobile_banking_test {

using test::ScriptedResponse;

class MobileBanking : public test::SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        Localization::instance().setLanguage(u"en"_s);
    }
    QString t(const char* key, const QVariantMap& args = {})
    {
        return Localization::instance().t(QString::fromLatin1(key), args);
    }
    void gateways(const QJsonValue& body, int status = 200)
    {
        server.on("GET", "/api/payments/mobile-banking/status", ScriptedResponse::json(status, body));
    }
    // A sheet whose gateway status has loaded.
    std::unique_ptr<MobileBankingController> sheet()
    {
        auto c = std::make_unique<MobileBankingController>();
        c->setInvoiceId(u"inv-7"_s);
        c->load();
        EXPECT_TRUE(test::spinUntil([&] { return !c->loading(); }));
        return c;
    }
};

struct StatusCase {
    const char* name;
    const char* body;
    bool bkash;
    bool nagad;
};

class GatewayFlags : public MobileBanking, public ::testing::WithParamInterface<StatusCase> { };

// Only the JSON value true turns a gateway on, inside the envelope or bare.
TEST_P(GatewayFlags, OnlyTrueEnables)
{
    gateways(test::obj(GetParam().body));
    const auto c = sheet();
    EXPECT_TRUE(c->statusKnown());
    EXPECT_EQ(c->bkashEnabled(), GetParam().bkash);
    EXPECT_EQ(c->nagadEnabled(), GetParam().nagad);
    EXPECT_TRUE(c->error().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Answers, GatewayFlags,
    ::testing::Values(StatusCase{"TextTrueIsNotTrue", R"({"bkash":true,"nagad":"true"})", true, false},
        StatusCase{"WrappedBothOff", R"({"data":{"bkash":false,"nagad":false}})", false, false},
        StatusCase{"WrappedBothOn", R"({"data":{"bkash":true,"nagad":true}})", true, true},
        StatusCase{"Absent", R"({"data":{}})", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    int status; // 0: no connection
    const char* body;
    const char* expected; // the message, or null for the status-code text
};

class FailureMessages : public MobileBanking, public ::testing::WithParamInterface<FailureCase> { };

// The server's own non-empty text "message" as it is; else a lost connection; else the
// status code. The status call's failure takes the buttons' place.
TEST_P(FailureMessages, StatusFailureShowsTheMessage)
{
    const FailureCase& f = GetParam();
    if (f.status == 0)
        ApiConfig::setServerUrl(u"http://127.0.0.1:1"_s);
    else
        gateways(test::obj(f.body), f.status);
    const auto c = sheet();
    EXPECT_FALSE(c->statusKnown());
    const QString expected = f.expected ? QString::fromUtf8(f.expected)
        : f.status == 0                 ? t("auto.no_internet_collection_needs_connection")
                                        : t("auto.request_failed_code", {{u"code"_s, QString::number(f.status)}});
    EXPECT_EQ(c->error(), expected);
}

INSTANTIATE_TEST_SUITE_P(Failures, FailureMessages,
    ::testing::Values(FailureCase{"ServerMessage", 400, R"({"message":"Gateway not configured"})", "Gateway not configured"},
        FailureCase{"EmptyMessage", 500, R"({"message":""})", nullptr},
        FailureCase{"MessageNotText", 502, R"({"message":5})", nullptr},
        FailureCase{"NoMessage", 500, R"({})", nullptr}, FailureCase{"NoConnection", 0, "{}", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A bKash link from the stand-in, with its QR code; its state on request. Nagad then
// clears the bKash link and status before its request goes; its link has no status.
TEST_F(MobileBanking, LinksStatusAndSwitchingGateway)
{
    const auto c = sheet();
    ASSERT_TRUE(c->bkashEnabled() && c->nagadEnabled());
    c->create(u"bkash"_s);
    ASSERT_TRUE(test::spinUntil([&] { return c->hasLink(); }));
    EXPECT_EQ(c->gateway(), u"bkash"_s);
    EXPECT_TRUE(c->linkUrl().startsWith(u"https://"_s));
    EXPECT_FALSE(qrModules(c->linkUrl()).empty());
    const auto creates = server.requestsTo("POST", "/api/payments/bkash/create");
    ASSERT_EQ(creates.size(), 1u);
    EXPECT_EQ(creates[0].json().object(), test::obj(R"({"invoiceId":"inv-7"})"));

    c->askStatus();
    ASSERT_TRUE(test::spinUntil([&] { return !c->queryStatus().isEmpty(); }));
    EXPECT_EQ(c->queryStatus(), u"Initiated"_s);

    server.on("POST", "/api/payments/nagad/create", [](const test::RecordedRequest&) {
        ScriptedResponse r = ScriptedResponse::json(test::obj(R"({"data":{"callUrl":"https://n.test/pay","orderId":"O1"}})"));
        r.delayMs = 300;
        return r;
    });
    c->create(u"nagad"_s);
    EXPECT_TRUE(c->creating());
    EXPECT_FALSE(c->hasLink());
    EXPECT_TRUE(c->queryStatus().isEmpty());
    c->create(u"bkash"_s); // one create at a time
    ASSERT_TRUE(test::spinUntil([&] { return c->hasLink(); }));
    EXPECT_EQ(c->gateway(), u"nagad"_s);
    EXPECT_EQ(c->linkUrl(), u"https://n.test/pay"_s);
    EXPECT_EQ(server.requestsTo("POST", "/api/payments/bkash/create").size(), 1u);
    const size_t queries = server.requestsTo("POST", "/api/payments/bkash/query").size();
    c->askStatus(); // Nagad links have no status
    test::spinFor(50);
    EXPECT_EQ(server.requestsTo("POST", "/api/payments/bkash/query").size(), queries);
}

// A create answer without a link is an error, not an empty QR code; a refused create
// shows the server's message below the buttons, which stay usable.
TEST_F(MobileBanking, MissingLinkAndRefusedCreate)
{
    const auto c = sheet();
    server.on("POST", "/api/payments/bkash/create",
        std::vector<ScriptedResponse>{ScriptedResponse::json(test::obj(R"({"data":{"paymentId":"P1"}})")),
            ScriptedResponse::json(422, test::obj(R"({"message":"Invoice already paid"})"))});
    c->create(u"bkash"_s);
    ASSERT_TRUE(test::spinUntil([&] { return !c->creating() && !c->error().isEmpty(); }));
    EXPECT_FALSE(c->hasLink());
    EXPECT_EQ(c->error(), t("auto.payment_link_not_found"));
    c->create(u"bkash"_s);
    ASSERT_TRUE(test::spinUntil([&] { return !c->creating() && c->error() == u"Invoice already paid"_s; }));
    EXPECT_TRUE(c->statusKnown());
    EXPECT_TRUE(c->bkashEnabled());
}

// The sheet's own words, a missing link and a state the answer did not name, read in
// the language the sheet is in now: after a switch at once, told to the sheet.
TEST_F(MobileBanking, ItsOwnWordsFollowASwitchOfLanguage)
{
    const auto c = sheet();
    c->create(u"bkash"_s);
    ASSERT_TRUE(test::spinUntil([&] { return c->hasLink(); }));
    server.on("POST", "/api/payments/bkash/query", ScriptedResponse::json(test::obj(R"({"data":{}})")));
    c->askStatus();
    ASSERT_TRUE(test::spinUntil([&] { return !c->queryStatus().isEmpty(); }));
    const QString unknown = t("auto.unknown");
    EXPECT_EQ(c->queryStatus(), unknown);
    QSignalSpy told(c.get(), &MobileBankingController::stateChanged);
    {
        test::LanguageScope bengali(u"bn"_s);
        EXPECT_GE(told.count(), 1);
        EXPECT_EQ(c->queryStatus(), t("auto.unknown"));
        EXPECT_NE(c->queryStatus(), unknown);
    }
    EXPECT_EQ(c->queryStatus(), unknown);

    server.on("POST", "/api/payments/bkash/create", ScriptedResponse::json(test::obj(R"({"data":{"paymentId":"P1"}})")));
    c->create(u"bkash"_s);
    ASSERT_TRUE(test::spinUntil([&] { return !c->creating() && !c->error().isEmpty(); }));
    const QString english = t("auto.payment_link_not_found");
    EXPECT_EQ(c->error(), english);
    {
        test::LanguageScope bengali(u"bn"_s);
        EXPECT_EQ(c->error(), t("auto.payment_link_not_found"));
        EXPECT_NE(c->error(), english);
    }
    EXPECT_EQ(c->error(), english);
}

// A failed request worded by the sheet itself (no connection, a failed request's code)
// reads in the language the sheet is in now, wherever it shows: in place of the buttons,
// below them, as the status line. The server's own message stays as it came.
TEST_F(MobileBanking, AFailedRequestsOwnWordsFollowASwitchOfLanguage)
{
    enum Where { Load, Create, Query };
    struct Case {
        const char* name;
        Where where;
        int status; // 0: no connection
        const char* body;
        const char* key; // null: the server's message, as it came
    };
    const Case cases[] = {{"the gateways without a connection", Load, 0, "{}", "auto.no_internet_collection_needs_connection"},
        {"a create the server fails", Create, 500, "{}", "auto.request_failed_code"},
        {"a create refused in the server's words", Create, 422, R"({"message":"Invoice already paid"})", nullptr},
        {"a status asked without a connection", Query, 0, "{}", "auto.no_internet_collection_needs_connection"},
        {"a status the server fails", Query, 502, R"({"message":5})", "auto.request_failed_code"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ApiConfig::setServerUrl(server.baseUrl());
        if (k.where == Load && k.status == 0)
            ApiConfig::setServerUrl(u"http://127.0.0.1:1"_s);
        const auto c = sheet();
        if (k.where != Load) {
            if (k.where == Query) {
                server.on("POST", "/api/payments/bkash/create",
                    ScriptedResponse::json(test::obj(R"({"data":{"bkashUrl":"https://pay.test/x","paymentId":"P1"}})")));
                c->create(u"bkash"_s);
                ASSERT_TRUE(test::spinUntil([&] { return c->hasLink(); }));
            }
            const char* path = k.where == Create ? "/api/payments/bkash/create" : "/api/payments/bkash/query";
            server.on("POST", path, ScriptedResponse::json(k.status, test::obj(k.body)));
            if (k.status == 0)
                ApiConfig::setServerUrl(u"http://127.0.0.1:1"_s);
            if (k.where == Create)
                c->create(u"bkash"_s);
            else
                c->askStatus();
        }
        const auto shown = [&] { return k.where == Query ? c->queryStatus() : c->error(); };
        ASSERT_TRUE(test::spinUntil([&] { return !c->creating() && !shown().isEmpty(); }));
        const auto expected = [&] {
            return k.key ? t(k.key, {{u"code"_s, QString::number(k.status)}}) : QString::fromUtf8(k.body).section(u'"', 3, 3);
        };
        const QString english = expected();
        EXPECT_EQ(shown(), english) << qPrintable(shown());
        {
            test::LanguageScope bengali(u"bn"_s);
            EXPECT_EQ(shown(), expected()) << qPrintable(shown());
            if (k.key)
                EXPECT_NE(shown(), english) << "still in English: " << qPrintable(shown());
        }
        EXPECT_EQ(shown(), english) << qPrintable(shown());
    }
    ApiConfig::setServerUrl(server.baseUrl());
}

struct QueryCase {
    const char* name;
    int status;
    const char* body;
    const char* shown; // null: "auto.unknown"
};

class QueryAnswers : public MobileBanking, public ::testing::WithParamInterface<QueryCase> { };

// The state shown: "transactionStatus" in text form, else "statusMessage", else unknown;
// a failed query's message takes the status line.
TEST_P(QueryAnswers, StatusLine)
{
    const auto c = sheet();
    c->create(u"bkash"_s);
    ASSERT_TRUE(test::spinUntil([&] { return c->hasLink(); }));
    server.on("POST", "/api/payments/bkash/query", ScriptedResponse::json(GetParam().status, test::obj(GetParam().body)));
    c->askStatus();
    ASSERT_TRUE(test::spinUntil([&] { return !c->queryStatus().isEmpty(); }));
    EXPECT_EQ(c->queryStatus(), GetParam().shown ? QString::fromUtf8(GetParam().shown) : t("auto.unknown"));
}

INSTANTIATE_TEST_SUITE_P(Answers, QueryAnswers,
    ::testing::Values(QueryCase{"StatusMessageOnly", 200, R"({"data":{"statusMessage":"Pending"}})", "Pending"},
        QueryCase{"NumericStatus", 200, R"({"data":{"transactionStatus":7,"statusMessage":"x"}})", "7"},
        QueryCase{"NullStatusFallsBack", 200, R"({"transactionStatus":null,"statusMessage":"Later"})", "Later"},
        QueryCase{"Empty", 200, R"({"data":{}})", nullptr},
        QueryCase{"Refused", 400, R"({"message":"Unknown payment"})", "Unknown payment"}),
    [](const auto& info) { return std::string(info.param.name); });

// A status answer belongs to the link it was asked for and to the latest asking: one that
// comes after a new link was made, or after a later asking was answered, is not shown,
// so an unpaid link never reads as a paid one.
TEST_F(MobileBanking, OnlyTheLatestStatusOfTheShownLinkIsShown)
{
    const auto c = sheet();
    c->create(u"bkash"_s);
    ASSERT_TRUE(test::spinUntil([&] { return c->hasLink(); }));
    auto asked = std::make_shared<std::atomic<int>>(0);
    server.on("POST", "/api/payments/bkash/query", [asked](const test::RecordedRequest&) {
        const bool first = asked->fetch_add(1) == 0;
        ScriptedResponse r = ScriptedResponse::json(
            test::obj(first ? R"({"data":{"transactionStatus":"Completed"}})" : R"({"data":{"transactionStatus":"Initiated"}})"));
        r.delayMs = first ? 400 : 0;
        return r;
    });

    c->askStatus(); // slow: answers "Completed"
    ASSERT_TRUE(test::spinUntil([&] { return asked->load() == 1; }));
    c->askStatus(); // quick: answers "Initiated"
    ASSERT_TRUE(test::spinUntil([&] { return !c->queryStatus().isEmpty(); }));
    EXPECT_EQ(c->queryStatus(), u"Initiated"_s);
    test::spinFor(600);
    EXPECT_EQ(c->queryStatus(), u"Initiated"_s) << "the earlier asking's late answer is dropped";

    asked->store(0);
    c->askStatus(); // slow again, then a new link before its answer
    ASSERT_TRUE(test::spinUntil([&] { return asked->load() == 1; }));
    c->create(u"nagad"_s);
    ASSERT_TRUE(test::spinUntil([&] { return c->hasLink() && c->gateway() == u"nagad"_s; }));
    test::spinFor(600);
    EXPECT_TRUE(c->queryStatus().isEmpty()) << "the old link's state is not the new link's";
}

struct OpenCase {
    const char* name;
    const char* url;
    bool opened;
    bool notice;
};

class OpenLink : public MobileBanking, public ::testing::WithParamInterface<OpenCase> { };

// The link goes to the system only when it is https; anything else is refused with the
// notice, and a system that cannot open it adds nothing.
TEST_P(OpenLink, OnlyHttpsIsHandedOn)
{
    const auto c = sheet();
    server.on("POST", "/api/payments/bkash/create",
        ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"bkashUrl"_s, QString::fromUtf8(GetParam().url)}, {u"paymentId"_s, u"P"_s}}}}));
    c->create(u"bkash"_s);
    ASSERT_TRUE(test::spinUntil([&] { return c->hasLink(); }));
    QSignalSpy notices(c.get(), &MobileBankingController::notice);
    platform->urls->succeed = false;
    c->openLink();
    EXPECT_EQ(platform->urls->opened.size(), GetParam().opened ? 1 : 0);
    ASSERT_EQ(notices.size(), GetParam().notice ? 1 : 0);
    if (GetParam().notice)
        EXPECT_EQ(notices[0][0].toString(), t("auto.could_not_open_link"));
}

INSTANTIATE_TEST_SUITE_P(Links, OpenLink,
    ::testing::Values(OpenCase{"Https", "https://pay.test/x?id=1", true, false},
        OpenCase{"Http", "http://pay.test/x", false, true}, OpenCase{"File", "file:///etc/passwd", false, true},
        OpenCase{"Custom", "bkash://pay", false, true}, OpenCase{"NotAUrl", "https//", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The QR code of a link: a square of 21 + 4k modules with the three finder squares.
TEST(QrModules, SquareWithFinders)
{
    const auto m = qrModules(u"https://sandbox.payment.bkash.com/?paymentId=BK1"_s);
    ASSERT_FALSE(m.empty());
    const size_t n = m.size();
    EXPECT_EQ((n - 21) % 4, 0u);
    for (const auto& row : m)
        EXPECT_EQ(row.size(), n);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_TRUE(m[0][i]);
        EXPECT_TRUE(m[i][0]);
        EXPECT_TRUE(m[0][n - 1 - i]);
        EXPECT_TRUE(m[n - 1][i]);
    }
    EXPECT_FALSE(m[1][1]);
    EXPECT_TRUE(m[3][3]);
    EXPECT_TRUE(qrModules(QString()).empty());
}

} // namespace mobile_banking_test
} // namespace brovan
