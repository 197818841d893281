#include "core/network/session_test_env.h"

#include "core/ai/ai_consent_store.h"
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "support/language_scope.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonObject>

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace {

QJsonObject obj(std::initializer_list<QPair<QString, QJsonValue>> members)
{
    QJsonObject o;
    for (const auto& [k, v] : members)
        o.insert(k, v);
    return o;
}

// A route that answers 200 only with the given bearer token, 401 otherwise.
Handler needsToken(QString token, QJsonValue answer)
{
    return [token, answer](const RecordedRequest& r) {
        if (r.header("authorization") == u"Bearer "_s + token)
            return ScriptedResponse::json(answer);
        return ScriptedResponse::json(401, obj({{u"message"_s, u"expired"_s}}));
    };
}

class ApiClientTest : public SessionTest { };

TEST_F(ApiClientTest, SendsJsonUnderApiWithBearerToken)
{
    signIn(u"tok-9"_s);
    server.on("POST", "/api/items", ScriptedResponse::json(201, obj({{u"data"_s, obj({{u"id"_s, 7}})}})));

    auto out = run(ApiClient::instance().postData(u"/items"_s, obj({{u"name"_s, u"চাল"_s}})));

    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.value->status, 201);
    EXPECT_EQ(ApiClient::unwrap(*out.value).toObject().value(u"id"_s).toInt(), 7);
    const auto req = server.requestsTo("POST", "/api/items").at(0);
    EXPECT_EQ(req.header("authorization"), u"Bearer tok-9"_s);
    EXPECT_EQ(req.header("accept"), u"application/json"_s);
    EXPECT_TRUE(req.header("content-type").startsWith(u"application/json"_s));
    EXPECT_EQ(req.json().object().value(u"name"_s).toString(), u"চাল"_s);
}

TEST_F(ApiClientTest, WithoutTokenNoAuthorizationHeader)
{
    server.on("GET", "/api/ping", ScriptedResponse::json(obj({{u"ok"_s, true}})));
    ASSERT_TRUE(run(ApiClient::instance().getData(u"/ping"_s)).ok());
    EXPECT_TRUE(server.requestsTo("GET", "/api/ping").at(0).header("authorization").isEmpty());
}

TEST_F(ApiClientTest, TokenNeverGoesToAnotherServer)
{
    signIn(u"secret"_s);
    TestServer other; // another port: another origin
    other.on("GET", "/files/a.pdf", ScriptedResponse::text(200, "pdf"));
    ApiRequest r;
    r.path = other.url(u"/files/a.pdf"_s).toString();
    r.decodeJson = false;

    auto out = run(ApiClient::instance().send(r));

    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.value->raw, QByteArray("pdf"));
    EXPECT_TRUE(other.requestsTo("GET", "/files/a.pdf").at(0).header("authorization").isEmpty());
    ApiClient::instance().network().clearConnectionCache(); // lets the other server stop at once
}

TEST_F(ApiClientTest, ConcurrentExpiriesShareOneRefreshAndRetryOnce)
{
    signIn(u"old"_s, u"ref-1"_s);
    server.on("GET", "/api/a", needsToken(u"new"_s, obj({{u"who"_s, u"a"_s}})));
    server.on("GET", "/api/b", needsToken(u"new"_s, obj({{u"who"_s, u"b"_s}})));
    server.on("GET", "/api/c", needsToken(u"new"_s, obj({{u"who"_s, u"c"_s}})));
    auto refresh = ScriptedResponse::json(obj({{u"data"_s, obj({{u"accessToken"_s, u"new"_s}, {u"refreshToken"_s, u"ref-2"_s}})}}));
    refresh.delayMs = 150;
    server.on("POST", "/api/auth/refresh", refresh);

    auto& api = ApiClient::instance();
    auto a = captureTask(api.getData(u"/a"_s));
    auto b = captureTask(api.getData(u"/b"_s));
    auto c = captureTask(api.getData(u"/c"_s));
    auto ra = QCoro::waitFor(a);
    auto rb = QCoro::waitFor(b);
    auto rc = QCoro::waitFor(c);

    ASSERT_TRUE(ra.ok() && rb.ok() && rc.ok());
    EXPECT_EQ(ra.value->body.toObject().value(u"who"_s).toString(), u"a"_s);
    EXPECT_EQ(rc.value->body.toObject().value(u"who"_s).toString(), u"c"_s);
    EXPECT_EQ(server.count("POST", "/api/auth/refresh"), 1);
    EXPECT_EQ(server.count("GET", "/api/a"), 2);
    const auto refreshReq = server.requestsTo("POST", "/api/auth/refresh").at(0);
    EXPECT_EQ(refreshReq.json().object().value(u"refreshToken"_s).toString(), u"ref-1"_s);
    EXPECT_TRUE(refreshReq.header("authorization").isEmpty());
    EXPECT_EQ(TokenStore::accessToken(), u"new"_s);
    EXPECT_EQ(TokenStore::refreshToken(), u"ref-2"_s);
    EXPECT_EQ(platform.secrets->peek(u"access_token"_s), u"new"_s);
    EXPECT_TRUE(TokenStore::isLoggedIn());
}

TEST_F(ApiClientTest, RepeatedRequestRejectedAgainIsNotRefreshedTwice)
{
    signIn(u"old"_s);
    server.on("GET", "/api/locked", ScriptedResponse::json(401, obj({{u"message"_s, u"nope"_s}})));
    server.on("POST", "/api/auth/refresh", ScriptedResponse::json(obj({{u"accessToken"_s, u"new"_s}})));

    auto out = run(ApiClient::instance().getData(u"/locked"_s));

    auto err = out.errorAs<ApiError>();
    ASSERT_TRUE(err);
    EXPECT_EQ(err->status(), 401);
    EXPECT_EQ(server.count("POST", "/api/auth/refresh"), 1);
    EXPECT_EQ(server.count("GET", "/api/locked"), 2);
    EXPECT_EQ(server.requestsTo("GET", "/api/locked").at(1).header("authorization"), u"Bearer new"_s);
    EXPECT_TRUE(TokenStore::isLoggedIn());
}

struct RefreshCase {
    const char* name;
    int status;
    QJsonObject answer;
    bool signedIn;
    std::optional<QString> refreshAfter;
};

void PrintTo(const RefreshCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefreshAnswer : public ApiClientTest, public ::testing::WithParamInterface<RefreshCase> { };

TEST_P(RefreshAnswer, DecidesSession)
{
    const auto& c = GetParam();
    signIn(u"old"_s, u"ref-1"_s);
    server.on("GET", "/api/x", needsToken(u"new"_s, obj({})));
    server.on("POST", "/api/auth/refresh", ScriptedResponse::json(c.status, c.answer));

    auto out = run(ApiClient::instance().getData(u"/x"_s));

    EXPECT_EQ(out.ok(), c.signedIn);
    EXPECT_EQ(TokenStore::isLoggedIn(), c.signedIn);
    EXPECT_EQ(TokenStore::refreshToken(), c.refreshAfter);
    if (!c.signedIn) {
        ASSERT_TRUE(out.errorAs<ApiError>());
        EXPECT_EQ(out.errorAs<ApiError>()->status(), 401); // the first error is passed on
        EXPECT_FALSE(platform.secrets->peek(u"access_token"_s));
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, RefreshAnswer,
    ::testing::Values(
        RefreshCase{"bare", 200, obj({{u"accessToken"_s, u"new"_s}, {u"refreshToken"_s, u"ref-2"_s}}), true, u"ref-2"_s},
        RefreshCase{"enveloped", 200, obj({{u"data"_s, obj({{u"accessToken"_s, u"new"_s}})}}), true, u"ref-1"_s},
        RefreshCase{"keepsRefreshWhenAbsent", 200, obj({{u"accessToken"_s, u"new"_s}}), true, u"ref-1"_s},
        RefreshCase{"noAccessToken", 200, obj({{u"refreshToken"_s, u"ref-2"_s}}), false, std::nullopt},
        RefreshCase{"accessTokenWrongType", 200, obj({{u"accessToken"_s, 42}}), false, std::nullopt},
        RefreshCase{"serverRefuses", 401, obj({{u"message"_s, u"revoked"_s}}), false, std::nullopt},
        RefreshCase{"serverFails", 500, obj({}), false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApiClientTest, ExpiryWithoutRefreshTokenSignsOut)
{
    run(TokenStore::save(u"old"_s, std::nullopt, std::nullopt, u"x"_s, std::nullopt));
    run(TokenStore::updateAccess(u"old"_s, std::nullopt));
    server.on("GET", "/api/x", ScriptedResponse::json(401, obj({})));

    auto out = run(ApiClient::instance().getData(u"/x"_s));

    EXPECT_FALSE(out.ok());
    EXPECT_FALSE(TokenStore::isLoggedIn());
    EXPECT_EQ(server.count("POST", "/api/auth/refresh"), 0);
}

// A 401 of another address (with or without a refresh token stored) is that
// address's own answer: no refresh, no sign-out, the error reaches the caller.
TEST_F(ApiClientTest, UnauthorizedFromAnotherAddressLeavesTheSessionAlone)
{
    TestServer other; // another port: another origin
    other.on("GET", "/files/a.pdf", ScriptedResponse::json(401, obj({})));
    for (const bool withRefresh : {true, false}) {
        run(TokenStore::save(u"acc"_s, std::nullopt, std::nullopt, u"ref"_s, std::nullopt));
        if (!withRefresh)
            run(TokenStore::updateAccess(u"acc"_s, std::nullopt));
        ApiRequest r;
        r.path = other.url(u"/files/a.pdf"_s).toString();

        auto out = run(ApiClient::instance().send(r));

        ASSERT_TRUE(out.errorAs<ApiError>()) << withRefresh;
        EXPECT_EQ(out.errorAs<ApiError>()->status(), 401);
        EXPECT_TRUE(TokenStore::isLoggedIn()) << withRefresh;
        EXPECT_EQ(TokenStore::accessToken(), u"acc"_s);
    }
    EXPECT_EQ(server.count("POST", "/api/auth/refresh"), 0);
    ApiClient::instance().network().clearConnectionCache();
}

TEST_F(ApiClientTest, WrongPasswordNeverSignsAnybodyOut)
{
    signIn();
    server.on("POST", "/api/auth/login", ScriptedResponse::json(401, obj({{u"message"_s, u"ভুল পাসওয়ার্ড"_s}})));

    auto out = run(ApiClient::instance().postData(u"/auth/login"_s, obj({})));

    ASSERT_TRUE(out.errorAs<ApiError>());
    EXPECT_EQ(out.errorAs<ApiError>()->userMessage(), u"ভুল পাসওয়ার্ড"_s);
    EXPECT_TRUE(TokenStore::isLoggedIn());
    EXPECT_EQ(server.count("POST", "/api/auth/refresh"), 0);
}

TEST_F(ApiClientTest, HungRefreshTimesOutAndSignsOut)
{
    signIn(u"old"_s);
    // The refusal comes well within the wait even on a machine whose cores are all busy;
    // the refresh's answer would come long after the wait for it has ended.
    ApiClient::instance().setTimeouts(2000, 2000);
    server.on("GET", "/api/x", ScriptedResponse::json(401, obj({})));
    auto hung = ScriptedResponse::json(obj({{u"accessToken"_s, u"new"_s}}));
    hung.delayMs = 15000;
    server.on("POST", "/api/auth/refresh", hung);

    QElapsedTimer t;
    t.start();
    auto out = run(ApiClient::instance().getData(u"/x"_s));

    EXPECT_LT(t.elapsed(), 12000);
    EXPECT_FALSE(out.ok());
    EXPECT_FALSE(TokenStore::isLoggedIn());
}

TEST_F(ApiClientTest, ForbiddenHookAtMostEveryThirtySeconds)
{
    int calls = 0;
    ApiClient::setOnForbidden([&calls] { ++calls; });
    server.on("GET", "/api/secret", ScriptedResponse::json(403, obj({{u"message"_s, u"no"_s}})));
    auto hit = [] {
        auto out = run(ApiClient::instance().getData(u"/secret"_s));
        EXPECT_EQ(out.errorAs<ApiError>()->status(), 403);
    };

    hit();
    EXPECT_EQ(calls, 1);
    platform.clock->advanceSecs(10);
    hit();
    EXPECT_EQ(calls, 1);
    platform.clock->advanceSecs(20); // exactly 30 s after the call: not yet
    hit();
    EXPECT_EQ(calls, 1);
    platform.clock->advanceSecs(1);
    hit();
    EXPECT_EQ(calls, 2);
}

TEST_F(ApiClientTest, StalledAnswerTimesOutAsNoConnection)
{
    // Sending the request fits in the connection's wait even on a busy machine; the
    // answer comes long after the wait for it has ended.
    ApiClient::instance().setTimeouts(3000, 1500);
    auto slow = ScriptedResponse::json(obj({}));
    slow.delayMs = 12000;
    server.on("GET", "/api/slow", slow);

    auto out = run(ApiClient::instance().getData(u"/slow"_s));

    auto err = out.errorAs<ApiError>();
    ASSERT_TRUE(err);
    EXPECT_EQ(err->kind(), ApiError::Kind::ReceiveTimeout);
    EXPECT_FALSE(err->hasResponse());
    EXPECT_EQ(err->userMessage(), Localization::instance().t(u"auto.no_internet_connection"_s));
}

// A body asked to be saved goes into the device piece by piece and not into the answer:
// a large one in pieces whole and in order; a refusal's body stays in the answer for its
// message and nothing is written; a body cut short fails as a cut connection.
TEST_F(ApiClientTest, ASuccessfulBodyIsSavedAsItArrives)
{
    std::string big;
    for (int i = 0; big.size() < (3u << 20); ++i)
        big += "line " + std::to_string(i) + "\n";
    // A saved body is a download (an export, a backup): sent as bytes, as a server sends
    // a file. A text type would have the test server brotli it at its highest quality
    // first, seconds of work for 3 MB on a busy machine before the first byte goes out.
    server.on("GET", "/api/big", ScriptedResponse::text(200, big, "application/octet-stream"));
    server.on("GET", "/api/refused", ScriptedResponse::json(404, obj({{u"message"_s, u"gone"_s}})));
    auto cut = ScriptedResponse::text(200, std::string(1 << 20, 'x'));
    cut.drop = true;
    server.on("GET", "/api/cut", cut);
    const auto saving = [](const char* path, QBuffer& into) {
        ApiRequest r;
        r.path = QString::fromLatin1(path);
        r.decodeJson = false;
        r.saveBodyTo = &into;
        return run(ApiClient::instance().send(std::move(r)));
    };

    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    const auto saved = saving("/big", whole);
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.value->status, 200);
    EXPECT_TRUE(saved.value->raw.isEmpty());
    EXPECT_EQ(whole.data().size(), qsizetype(big.size()));
    EXPECT_TRUE(whole.data() == QByteArray::fromStdString(big));

    QBuffer none;
    none.open(QIODevice::WriteOnly);
    const auto refused = saving("/refused", none);
    const auto err = refused.errorAs<ApiError>();
    ASSERT_TRUE(err);
    EXPECT_EQ(err->status(), 404);
    EXPECT_TRUE(err->response()->raw.contains("gone"));
    EXPECT_TRUE(none.data().isEmpty());

    QBuffer part;
    part.open(QIODevice::WriteOnly);
    const auto broken = saving("/cut", part);
    const auto cutErr = broken.errorAs<ApiError>();
    ASSERT_TRUE(cutErr);
    EXPECT_EQ(cutErr->kind(), ApiError::Kind::ConnectionError);
}

// A write that brings no request id gets one, kept for that change until an answer
// settles it: the same change sent again after a lost answer carries the same id, another
// change or the next write after an answer a new one; the session's calls carry none.
// A record's PUT/PATCH/DELETE keeps one id, for its latest change: "inactive", "active",
// "inactive" again are three changes (a replay of the first would leave it active on the
// server); POSTs of different bodies (two records) keep theirs side by side.
TEST_F(ApiClientTest, AWriteWithoutARequestIdGetsOneKeptForItsChangeUntilAnswered)
{
    signIn(u"tok"_s);
    // A late answer comes long after the wait for it has ended, and a prompt one well
    // within it even on a machine whose cores are all busy.
    ApiClient::instance().setTimeouts(2000, 1500);
    auto late = ScriptedResponse::json(obj({}));
    late.delayMs = 6000;
    server.on("PATCH", "/api/things/1", std::vector<ScriptedResponse>{late, late, late, late, ScriptedResponse::json(obj({})),
        ScriptedResponse::json(422, obj({{u"message"_s, u"no"_s}})), ScriptedResponse::json(obj({}))});
    server.on("POST", "/api/things", std::vector<ScriptedResponse>{late, late, ScriptedResponse::json(obj({}))});
    server.on("POST", "/api/auth/login", ScriptedResponse::json(obj({})));
    server.on("POST", "/api/own", ScriptedResponse::json(obj({})));
    const auto patch = [](bool active) {
        return run(ApiClient::instance().patchData(u"/things/1"_s, obj({{u"active"_s, active}}))).ok();
    };
    EXPECT_FALSE(patch(false)); // 0 late: in doubt
    EXPECT_FALSE(patch(false)); // 1 the same change again: the same id
    EXPECT_FALSE(patch(true));  // 2 another change of the record, late too
    EXPECT_FALSE(patch(false)); // 3 "inactive" once more: a change after "active", not a replay of 0
    EXPECT_TRUE(patch(false));  // 4 sent again after its lost answer: settled
    EXPECT_FALSE(patch(false)); // 5 a new write, refused: settled
    EXPECT_TRUE(patch(false));  // 6 a new write again
    const auto sent = server.requestsTo("PATCH", "/api/things/1");
    ASSERT_EQ(sent.size(), 7u);
    QStringList ids;
    for (const RecordedRequest& r : sent)
        ids << r.header("x-client-request-id");
    EXPECT_FALSE(ids[0].isEmpty());
    EXPECT_EQ(ids[1], ids[0]);
    EXPECT_NE(ids[2], ids[0]);
    EXPECT_NE(ids[3], ids[0]);
    EXPECT_NE(ids[3], ids[2]);
    EXPECT_EQ(ids[4], ids[3]);
    EXPECT_NE(ids[5], ids[4]);
    EXPECT_NE(ids[6], ids[5]);

    // Two new records: the first one sent again after the second keeps its own id.
    const auto post = [](const QString& name) {
        return run(ApiClient::instance().postData(u"/things"_s, obj({{u"name"_s, name}}))).ok();
    };
    EXPECT_FALSE(post(u"a"_s));
    EXPECT_FALSE(post(u"b"_s));
    EXPECT_TRUE(post(u"a"_s));
    const auto posted = server.requestsTo("POST", "/api/things");
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_NE(posted[1].header("x-client-request-id"), posted[0].header("x-client-request-id"));
    EXPECT_EQ(posted[2].header("x-client-request-id"), posted[0].header("x-client-request-id"));

    // Signing in carries none; a write with its own id keeps it and gets no header.
    EXPECT_TRUE(run(ApiClient::instance().postData(u"/auth/login"_s, obj({{u"email"_s, u"a@b.co"_s}}))).ok());
    EXPECT_TRUE(server.requestsTo("POST", "/api/auth/login").at(0).header("x-client-request-id").isEmpty());
    EXPECT_TRUE(run(ApiClient::instance().postData(u"/own"_s, obj({{u"clientRequestId"_s, u"mine"_s}}))).ok());
    EXPECT_TRUE(server.requestsTo("POST", "/api/own").at(0).header("x-client-request-id").isEmpty());
}

// The kept ids belong to the session: after a sign-out and another sign-in (of the same
// company, so another user may be at the screen) the same change in doubt goes as a new
// write. And they are few: past 256 writes in doubt the oldest one's id is forgotten,
// the newest kept.
TEST_F(ApiClientTest, KeptRequestIdsEndWithTheSessionAndStayFew)
{
    signIn(u"tok"_s);
    // The answer time is long enough for the test server, busy on the same machine, to
    // have taken each request before the client gives up on its answer, and the late
    // answer comes long after that.
    ApiClient::instance().setTimeouts(2000, 1500);
    auto late = ScriptedResponse::json(obj({}));
    late.delayMs = 6000;
    server.on("PUT", "/api/notes/1", late);
    const auto put = [] {
        ApiRequest r;
        r.method = "PUT";
        r.path = u"/notes/1"_s;
        r.json = QJsonValue(obj({{u"text"_s, u"x"_s}}));
        return run(ApiClient::instance().send(r)).ok();
    };
    EXPECT_FALSE(put());
    EXPECT_FALSE(put());
    ASSERT_TRUE(run(TokenStore::clear()).ok());
    signIn(u"tok-2"_s, u"ref-2"_s); // the same company: another session all the same
    EXPECT_FALSE(put());
    auto sent = server.requestsTo("PUT", "/api/notes/1");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1].header("x-client-request-id"), sent[0].header("x-client-request-id"));
    EXPECT_NE(sent[2].header("x-client-request-id"), sent[0].header("x-client-request-id"));

    // 256 other records in doubt (a 500 leaves each open) push the first one's id out;
    // the last one's stays.
    server.setFallback([](const RecordedRequest&) { return ScriptedResponse::json(500, obj({})); });
    for (int i = 2; i <= 257; ++i)
        EXPECT_FALSE(run(ApiClient::instance().deleteData(u"/notes/"_s + QString::number(i))).ok());
    EXPECT_FALSE(put());
    EXPECT_FALSE(run(ApiClient::instance().deleteData(u"/notes/257"_s)).ok());
    sent = server.requestsTo("PUT", "/api/notes/1");
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_NE(sent[3].header("x-client-request-id"), sent[2].header("x-client-request-id"));
    const auto gone = server.requestsTo("DELETE", "/api/notes/257");
    ASSERT_EQ(gone.size(), 2u);
    EXPECT_EQ(gone[1].header("x-client-request-id"), gone[0].header("x-client-request-id"));
}

TEST_F(ApiClientTest, RefusedConnectionIsConnectionError)
{
    ApiConfig::setServerUrl(u"http://127.0.0.1:1"_s);
    auto out = run(ApiClient::instance().getData(u"/x"_s));
    auto err = out.errorAs<ApiError>();
    ASSERT_TRUE(err);
    EXPECT_EQ(err->kind(), ApiError::Kind::ConnectionError);
    EXPECT_EQ(err->userMessage(), Localization::instance().t(u"auto.no_internet_connection"_s));
}

TEST_F(ApiClientTest, LargeAnswerDecodedOffTheUiThread)
{
    QJsonArray rows;
    for (int i = 0; i < 2000; ++i)
        rows.append(obj({{u"id"_s, i}, {u"name"_s, u"পণ্য %1"_s.arg(i)}}));
    server.on("GET", "/api/products", ScriptedResponse::json(obj({{u"data"_s, rows}})));
    server.on("GET", "/api/small", ScriptedResponse::json(obj({{u"data"_s, QJsonArray{1}}})));
    const int before = ApiClient::backgroundDecodes();

    auto small = run(ApiClient::instance().getData(u"/small"_s));
    EXPECT_EQ(ApiClient::backgroundDecodes(), before);
    auto out = run(ApiClient::instance().getData(u"/products"_s));

    ASSERT_TRUE(out.ok() && small.ok());
    EXPECT_EQ(ApiClient::backgroundDecodes(), before + 1);
    const auto list = ApiClient::unwrap(*out.value).toArray();
    ASSERT_EQ(list.size(), 2000);
    EXPECT_EQ(list.at(1999).toObject().value(u"name"_s).toString(), u"পণ্য 1999"_s);
}

TEST(ApiUnwrap, Envelope)
{
    EXPECT_TRUE(ApiClient::unwrap(QJsonValue(QJsonObject{{u"data"_s, QJsonValue::Null}})).isNull());
    const QJsonObject items{{u"items"_s, QJsonArray{1, 2}}};
    EXPECT_EQ(ApiClient::unwrap(QJsonValue(items)), QJsonValue(items));
    const QJsonArray list{1, 2};
    EXPECT_EQ(ApiClient::unwrap(QJsonValue(list)), QJsonValue(list));
    EXPECT_EQ(ApiClient::unwrap(QJsonValue(QJsonObject{{u"data"_s, list}})), QJsonValue(list));
}

struct MessageCase {
    const char* name;
    int status;
    std::string body;
    QString expected; // a text, or a translation key prefixed "t:"
    // On a Bengali page, when the server's words are English: the key of the program's
    // own text for the kind of failure, which shows them as its detail line.
    QString bengaliKind = {};
};

void PrintTo(const MessageCase& c, std::ostream* os)
{
    *os << c.name;
}

class ErrorMessage : public ApiClientTest, public ::testing::WithParamInterface<MessageCase> { };

// English pages show the server's own words; Bengali pages show them as they are when
// they are Bengali, else as the detail under the program's text for the kind of failure.
TEST_P(ErrorMessage, FollowsServerWordsThenStatus)
{
    const auto& c = GetParam();
    server.on("GET", "/api/fail", ScriptedResponse::text(c.status, c.body, "application/json"));
    for (const QString& lang : {u"en"_s, u"bn"_s}) {
        LanguageScope page(lang);
        auto err = run(ApiClient::instance().getData(u"/fail"_s)).errorAs<ApiError>();
        ASSERT_TRUE(err);
        auto& l10n = Localization::instance();
        const auto text = [&](const QString& t) {
            // The status is a figure like any other: the page's digits.
            const QString status = Fmt::localiseDigits(QString::number(c.status));
            return t.startsWith(u"t:"_s) ? l10n.t(t.mid(2), {{u"status"_s, status}}) : t;
        };
        QString expected = text(c.expected);
        if (lang == u"bn"_s && !c.bengaliKind.isEmpty()) {
            const QString kind = text(c.bengaliKind.startsWith(u"t:"_s) ? c.bengaliKind : u"t:"_s + c.bengaliKind);
            EXPECT_NE(kind, c.bengaliKind.mid(c.bengaliKind.startsWith(u"t:"_s) ? 2 : 0)) << "the kind's text is translated";
            expected = l10n.t(u"auto.server_said_detail"_s, {{u"message"_s, kind}, {u"detail"_s, expected}});
            EXPECT_FALSE(err->userMessage().startsWith(c.expected)) << "the server's English leads a Bengali page";
        }
        EXPECT_EQ(err->userMessage(), expected) << lang.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Bodies, ErrorMessage,
    ::testing::Values(MessageCase{"message", 422, R"({"message":"স্টক নেই"})", u"স্টক নেই"_s},
        MessageCase{"messageList", 400, R"({"message":["name required","phone required"]})", u"name required"_s,
            u"auto.server_refused_data"_s},
        MessageCase{"errorOnly", 409, R"({"error":"duplicate"})", u"duplicate"_s, u"auto.server_conflict"_s},
        MessageCase{"nullMessageFallsToError", 409, R"({"message":null,"error":"dup"})", u"dup"_s,
            u"auto.server_conflict"_s},
        MessageCase{"notPermitted", 403, R"({"message":"Forbidden"})", u"Forbidden"_s, u"auto.server_not_permitted"_s},
        MessageCase{"notFound", 404, R"({"message":"not found"})", u"not found"_s, u"auto.server_not_found"_s},
        MessageCase{"tooMany", 429, R"({"message":"slow down"})", u"slow down"_s, u"auto.server_too_many"_s},
        MessageCase{"serverTrouble", 503, R"({"message":"database is down"})", u"database is down"_s,
            u"auto.server_trouble"_s},
        MessageCase{"otherRefusal", 418, R"({"message":"teapot"})", u"teapot"_s, u"t:auto.request_failed_status"_s},
        MessageCase{"emptyMessage", 500, R"({"message":"","error":"hidden"})", u"t:auto.request_failed_status"_s},
        MessageCase{"noBody", 500, "", u"t:auto.request_failed_status"_s},
        MessageCase{"notJson", 502, "<html>bad gateway</html>", u"t:auto.request_failed_status"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApiClientTest, AiEndpointRefusedWithoutConsentBeforeSending)
{
    signIn();
    server.on("POST", "/api/ai/agent", ScriptedResponse::json(obj({{u"reply"_s, u"hi"_s}})));

    auto refused = run(ApiClient::instance().postData(u"/ai/agent/"_s, obj({})));
    auto err = refused.errorAs<ApiError>();
    ASSERT_TRUE(err);
    EXPECT_EQ(err->kind(), ApiError::Kind::Cancelled);
    ASSERT_TRUE(err->inner());
    EXPECT_TRUE(dynamic_cast<AiConsentRequiredException*>(err->inner().get()));
    EXPECT_EQ(err->userMessage(), Localization::instance().t(u"ai_consent.blocked_server"_s));
    EXPECT_EQ(server.count("POST", "/api/ai/agent/"), 0);

    AiConsentStore::grant(AiConsentScope::serverAi);
    EXPECT_TRUE(run(ApiClient::instance().postData(u"/ai/agent"_s, obj({}))).ok());
}

} // namespace
