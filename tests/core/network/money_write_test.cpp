#include "core/database/company_store.h"
#include "core/database/db_scope.h"
#include "core/network/api_error.h"
#include "core/network/json_read.h"
#include "core/network/money_write.h"
#include "core/network/return_exception.h"
#include "support/test_platform.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace money_write_test {

class MoneyWritesTest : public ::testing::Test {
protected:
    MoneyWritesTest()
    {
        setDbScopeInputsSource([this] { return DbScopeInputs{u"http://money.test"_s, tenant}; });
        MoneyWrites::clearForTests();
    }
    ~MoneyWritesTest() override
    {
        MoneyWrites::clearForTests();
        setDbScopeInputsSource({});
    }
    test::TestPlatform platform;
    QString tenant = u"shop-a"_s;
};

std::exception_ptr answered(int status)
{
    return std::make_exception_ptr(ApiError(ApiError::Kind::BadResponse, u"x"_s, ApiResponse{status, {}, QJsonObject{}, {}}));
}

// A lost answer keeps the request, body and id, across a restart and whatever the form
// holds now; a success or a first refusal settles it; another scope never sees it.
TEST_F(MoneyWritesTest, ALostAnswerHoldsTheExactRequestUntilAnAnswerSettlesIt)
{
    const QJsonObject first{{u"amount"_s, 500}};
    const MoneyAttempt a = MoneyWrites::begin(u"sale|cart"_s, first);
    EXPECT_FALSE(a.resend);
    EXPECT_EQ(a.body.value(u"clientRequestId"_s).toString(), a.id);
    EXPECT_TRUE(MoneyWrites::failed(a, std::make_exception_ptr(ApiError(ApiError::Kind::ConnectionTimeout, u"x"_s))));

    MoneyWrites::restartForTests();
    const MoneyAttempt b = MoneyWrites::begin(u"sale|cart"_s, QJsonObject{{u"amount"_s, 400}});
    EXPECT_TRUE(b.resend);
    EXPECT_TRUE(b.changed);
    EXPECT_EQ(b.id, a.id);
    EXPECT_EQ(b.body, a.body);
    // A refusal after a lost answer settles it too: nothing stays locked for a request
    // that can never succeed (whether the first was done is read from the record).
    EXPECT_FALSE(MoneyWrites::failed(b, answered(422)));
    EXPECT_FALSE(MoneyWrites::inDoubt(u"sale|cart"_s));
    const MoneyAttempt same = MoneyWrites::begin(u"sale|cart"_s, first);
    EXPECT_FALSE(same.resend);
    EXPECT_TRUE(MoneyWrites::failed(same, answered(503)));

    tenant = u"shop-b"_s;
    EXPECT_FALSE(MoneyWrites::inDoubt(u"sale|cart"_s));
    tenant = u"shop-a"_s;
    MoneyWrites::succeeded(same);
    EXPECT_FALSE(MoneyWrites::inDoubt(u"sale|cart"_s));

    // A first refusal: nothing was made, the key is free at once.
    const MoneyAttempt refused = MoneyWrites::begin(u"sale|cart"_s, first);
    EXPECT_NE(refused.id, a.id);
    EXPECT_FALSE(MoneyWrites::failed(refused, answered(400)));
    EXPECT_FALSE(MoneyWrites::inDoubt(u"sale|cart"_s));

    // A parked write goes with its key and comes back; a wipe of the scope drops it.
    const MoneyAttempt parked = MoneyWrites::begin(u"sale|cart"_s, first);
    MoneyWrites::failed(parked, answered(503));
    MoneyWrites::move(u"sale|cart"_s, u"sale|held|1"_s);
    EXPECT_FALSE(MoneyWrites::inDoubt(u"sale|cart"_s));
    MoneyWrites::restartForTests();
    EXPECT_EQ(MoneyWrites::held(u"sale|held|1"_s)->id, parked.id);
    MoneyWrites::wipeScope(currentDbScope().digest());
    EXPECT_FALSE(MoneyWrites::inDoubt(u"sale|held|1"_s));
}

std::exception_ptr unanswered(ApiError::Kind kind)
{
    return std::make_exception_ptr(ApiError(kind, u"x"_s));
}

std::exception_ptr refusedConnection(QNetworkReply::NetworkError error)
{
    ApiError e(ApiError::Kind::ConnectionError, u"x"_s);
    e.setNetworkError(error);
    return std::make_exception_ptr(e);
}

std::exception_ptr asReturnFailure(std::exception_ptr failure)
{
    return std::make_exception_ptr(ReturnException::from(failure, ReturnFailureTexts{u"a"_s, u"b"_s}));
}

// Whether each failure leaves open that the server did the write.
TEST_F(MoneyWritesTest, AFailureLeavesTheWriteInDoubtUnlessTheServerRefusedIt)
{
    using K = ApiError::Kind;
    struct Case {
        const char* name;
        std::exception_ptr failure;
        bool mayBeLost;
    };
    const std::vector<Case> cases = {
        {"refused 400", answered(400), false},
        {"refused 401", answered(401), false},
        {"refused 422", answered(422), false},
        {"server error 500", answered(500), true},
        {"gateway time-out 504", answered(504), true},
        {"connection dropped", unanswered(K::ConnectionError), true},
        {"receive time-out", unanswered(K::ReceiveTimeout), true},
        {"connect time-out", unanswered(K::ConnectionTimeout), true},
        {"an answer that could not be read", std::make_exception_ptr(JsonFormatError(u"a list"_s)), true},
        {"a return refused with 422", asReturnFailure(answered(422)), false},
        {"a return whose connection dropped", asReturnFailure(unanswered(K::ConnectionError)), true},
        {"a return answer that could not be read", std::make_exception_ptr(ReturnException(u"not an object"_s)), true},
        {"a refused connection (nothing reached the server)", refusedConnection(QNetworkReply::ConnectionRefusedError), false},
        {"a host not found", refusedConnection(QNetworkReply::HostNotFoundError), false},
        {"a connection closed by the server", refusedConnection(QNetworkReply::RemoteHostClosedError), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoneyWrites::answerMayBeLost(c.failure), c.mayBeLost) << c.name;
}

// What a run of attempts leaves for the next one: the same request, or a new one.
TEST_F(MoneyWritesTest, TheRequestStaysWhileAnAnswerIsInDoubtAndGoesWithASuccess)
{
    using Step = std::function<void(const MoneyAttempt&)>;
    const Step lost = [](const MoneyAttempt& a) { MoneyWrites::failed(a, unanswered(ApiError::Kind::ConnectionError)); };
    const Step refused = [](const MoneyAttempt& a) { MoneyWrites::failed(a, answered(409)); };
    const Step success = [](const MoneyAttempt& a) { MoneyWrites::succeeded(a); };
    const Step running = [](const MoneyAttempt&) { };
    struct Case {
        const char* name;
        std::vector<Step> attempts;
        bool sameNext;
    };
    const std::vector<Case> cases = {
        {"refused: nothing was made, the next is new", {refused}, false},
        {"lost: the next is the same write", {lost}, true},
        {"lost, then refused (the refusal settles it; the record tells whether the first was done)", {lost, refused}, false},
        {"lost, then a success", {lost, success}, false},
        {"still sending (the dialog reopened meanwhile)", {running}, true},
        {"a success", {success}, false},
    };
    for (const Case& c : cases) {
        const QString key = u"order-delivery|"_s + QString::fromLatin1(c.name);
        const MoneyAttempt first = MoneyWrites::begin(key, QJsonObject{{u"n"_s, 1}});
        for (const Step& attempt : c.attempts)
            attempt(first);
        EXPECT_EQ(MoneyWrites::inDoubt(key), c.sameNext) << c.name;
        MoneyWrites::restartForTests();
        EXPECT_EQ(MoneyWrites::inDoubt(key), c.sameNext) << c.name << " (stored)";
        EXPECT_EQ(MoneyWrites::begin(key, QJsonObject{{u"n"_s, 2}}).id == first.id, c.sameNext) << c.name;
    }
}

// Two attempts with the same id under way (a dialog closed during its post and opened
// again): the refusal of one does not let the write go while the other may still land.
TEST_F(MoneyWritesTest, ARefusalWhileAnotherAttemptRunsKeepsTheWrite)
{
    const QString key = u"sale-return|INV-1|x"_s;
    const MoneyAttempt a = MoneyWrites::begin(key, QJsonObject{});
    const MoneyAttempt b = MoneyWrites::begin(key, QJsonObject{});
    ASSERT_EQ(b.id, a.id);
    EXPECT_TRUE(MoneyWrites::failed(a, answered(409)));
    EXPECT_TRUE(MoneyWrites::inDoubt(key));
    MoneyWrites::succeeded(b);
    // A late failure of the first attempt after the success changes nothing.
    EXPECT_FALSE(MoneyWrites::failed(a, unanswered(ApiError::Kind::ConnectionError)));
    EXPECT_FALSE(MoneyWrites::inDoubt(key));
    EXPECT_NE(MoneyWrites::begin(key, QJsonObject{}).id, a.id);
}

// Emptying a company's database (named by its file: a sign-out has forgotten the tenant
// by then) drops its writes and keeps another company's; the unscoped file of old
// belongs to the scope in force.
TEST_F(MoneyWritesTest, AWipeByDatabaseFileDropsOnlyThatCompanysWrites)
{
    const QString key = u"order-delivery|so-1"_s;
    const MoneyAttempt a = MoneyWrites::begin(key, QJsonObject{});
    MoneyWrites::failed(a, unanswered(ApiError::Kind::ReceiveTimeout));
    const QString shopA = currentDbScope().digest();
    tenant = u"shop-b"_s;
    const MoneyAttempt b = MoneyWrites::begin(key, QJsonObject{});
    EXPECT_NE(b.id, a.id);
    MoneyWrites::failed(b, unanswered(ApiError::Kind::ConnectionError));

    MoneyWrites::wipeScopeOfDatabase(u"/data/"_s + DbScope(u"http://money.test"_s, u"shop-a"_s).fileName());
    EXPECT_EQ(MoneyWrites::held(key)->id, b.id);
    tenant = u"shop-a"_s;
    EXPECT_FALSE(companyStore().contains(u"money_writes_"_s + shopA));
    EXPECT_FALSE(MoneyWrites::inDoubt(key));
    MoneyWrites::failed(MoneyWrites::begin(key, QJsonObject{}), unanswered(ApiError::Kind::ConnectionError));
    MoneyWrites::wipeScopeOfDatabase(u"/data/brovan_erp.sqlite"_s);
    EXPECT_FALSE(MoneyWrites::inDoubt(key));
}

// An id an earlier version kept for a write in doubt (its target's key, no body) is
// taken over by that write's first attempt, which is then a resend; a return's old key
// named its sale alone. An id of another target stays where it is.
TEST_F(MoneyWritesTest, AnIdKeptByAnEarlierVersionIsTakenOverByItsWrite)
{
    const QString legacy = u"pending_request_ids_"_s + currentDbScope().digest();
    companyStore().setString(legacy,
        QString::fromUtf8(QJsonDocument(QJsonObject{{u"order-delivery|so-1"_s, u"old-1"_s},
                                            {u"sales-return|INV-7"_s, u"old-2"_s}, {u"order-invoice|so-9"_s, u"old-3"_s}})
                              .toJson(QJsonDocument::Compact)));
    struct Case {
        QString key;
        QString id;
    };
    const std::vector<Case> cases = {
        {u"order-delivery|so-1"_s, u"old-1"_s},
        {u"sale-return|INV-7|abc"_s, u"old-2"_s},
        {u"order-delivery|so-2"_s, QString()},
    };
    for (const Case& c : cases) {
        const MoneyAttempt a = MoneyWrites::begin(c.key, QJsonObject{{u"n"_s, 1}});
        EXPECT_EQ(a.id == c.id, !c.id.isEmpty()) << qPrintable(c.key);
        EXPECT_EQ(a.resend, !c.id.isEmpty()) << qPrintable(c.key);
        EXPECT_FALSE(a.changed);
        EXPECT_EQ(a.body.value(u"clientRequestId"_s).toString(), a.id);
        // Taken over once: the write holds it now, the old store no more; a refusal
        // settles it as any other.
        ASSERT_TRUE(MoneyWrites::held(c.key));
        EXPECT_EQ(MoneyWrites::held(c.key)->id, a.id) << qPrintable(c.key);
        MoneyWrites::failed(a, answered(400));
        EXPECT_FALSE(MoneyWrites::inDoubt(c.key)) << qPrintable(c.key);
    }
    const auto left = companyStore().getString(legacy);
    ASSERT_TRUE(left);
    EXPECT_EQ(QJsonDocument::fromJson(left->toUtf8()).object(), (QJsonObject{{u"order-invoice|so-9"_s, u"old-3"_s}}));
}

// Whether an answer is that of another request: only for a request in doubt, by the
// total's size beyond half a paisa, what was tendered, or a count of lines where both
// sides know it.
TEST(MoneyWritesAnswers, AnAnswerIsOfAnotherRequestOnlyWhenInDoubtAndItsFiguresDiffer)
{
    struct Case {
        bool inDoubt;
        MoneyFigures sent, answered;
        bool another;
    };
    const std::vector<Case> cases = {
        {true, {115, 1, {}}, {-115, 1, {}}, false}, // a debit note's total comes back negative
        {true, {115.004, 1, {}}, {-115, 1, {}}, false},
        {true, {115.006, 1, {}}, {-115, 1, {}}, true},
        {true, {80, 1, {}}, {-115, 1, {}}, true},
        {false, {80, 1, {}}, {-115, 1, {}}, false}, // a fresh id cannot meet another request
        {true, {100, 2, {}}, {100, 1, {}}, true},
        {true, {100, 2, {}}, {100, std::nullopt, {}}, false},
        {true, {400, {}, 400}, {400, {}, 500}, true}, // other tenders
        {true, {400, {}, 500}, {400, {}, 500}, false},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(MoneyWrites::answersAnotherRequest(cases[i].inDoubt, cases[i].sent, cases[i].answered), cases[i].another)
            << "case " << i;
}

} // namespace money_write_test
} // namespace brovan
