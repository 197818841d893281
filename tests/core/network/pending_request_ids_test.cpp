#include "core/database/db_scope.h"
#include "core/network/api_error.h"
#include "core/network/json_read.h"
#include "core/network/pending_request_ids.h"
#include "core/network/return_exception.h"
#include "support/test_platform.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace pending_request_ids_test {

class PendingRequestIdsTest : public ::testing::Test {
protected:
    PendingRequestIdsTest()
    {
        setDbScopeInputsSource([this] { return DbScopeInputs{u"http://ids.test"_s, tenant}; });
        PendingRequestIds::clearForTests();
    }
    ~PendingRequestIdsTest() override
    {
        PendingRequestIds::clearForTests();
        setDbScopeInputsSource({});
    }
    // The ids the store holds for the scope in force.
    QJsonObject stored() const
    {
        const auto text = platform.preferences->getString(u"pending_request_ids_"_s + currentDbScope().digest());
        return text ? QJsonDocument::fromJson(text->toUtf8()).object() : QJsonObject{};
    }

    test::TestPlatform platform;
    QString tenant = u"shop-a"_s;
};

std::exception_ptr answered(int status)
{
    return std::make_exception_ptr(ApiError(ApiError::Kind::BadResponse, u"x"_s, ApiResponse{status, {}, QJsonObject{}, {}}));
}

std::exception_ptr unanswered(ApiError::Kind kind)
{
    return std::make_exception_ptr(ApiError(kind, u"x"_s));
}

std::exception_ptr asReturnFailure(std::exception_ptr failure)
{
    return std::make_exception_ptr(ReturnException::from(failure, ReturnFailureTexts{u"a"_s, u"b"_s}));
}

// Whether each failure leaves open that the server did the write.
TEST_F(PendingRequestIdsTest, AFailureLeavesTheWriteInDoubtUnlessTheServerRefusedIt)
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
    };
    for (const Case& c : cases)
        EXPECT_EQ(PendingRequestIds::answerMayBeLost(c.failure), c.mayBeLost) << c.name;
}

// What a run of attempts leaves for the next one: the same id, or a new one.
TEST_F(PendingRequestIdsTest, TheIdStaysWhileAnAnswerIsInDoubtAndGoesWithASuccess)
{
    using K = ApiError::Kind;
    using Step = std::function<void(const QString& key, const QString& id)>;
    const Step lost = [](const QString& k, const QString& id) {
        PendingRequestIds::failed(k, id, unanswered(K::ConnectionError));
    };
    const Step refused = [](const QString& k, const QString& id) { PendingRequestIds::failed(k, id, answered(409)); };
    const Step success = [](const QString& k, const QString& id) { PendingRequestIds::succeeded(k, id); };
    const Step running = [](const QString&, const QString&) { };
    struct Case {
        const char* name;
        std::vector<Step> attempts;
        bool sameIdNext;
    };
    const std::vector<Case> cases = {
        {"refused: nothing was made, the next is new", {refused}, false},
        {"lost: the next is the same write", {lost}, true},
        {"lost, then refused (a retry after a lost answer says nothing of it)", {lost, refused}, true},
        {"lost, then a success", {lost, success}, false},
        {"still sending (the dialog reopened meanwhile)", {running}, true},
        {"a success", {success}, false},
    };
    for (const Case& c : cases) {
        const QString key = u"order-delivery|"_s + QString::fromLatin1(c.name);
        const QString first = PendingRequestIds::begin(key);
        for (const Step& attempt : c.attempts)
            attempt(key, first);
        EXPECT_EQ(PendingRequestIds::holds(key), c.sameIdNext) << c.name;
        EXPECT_EQ(stored().contains(key), c.sameIdNext) << c.name;
        EXPECT_EQ(PendingRequestIds::begin(key) == first, c.sameIdNext) << c.name;
    }
}

// Two attempts with the same id under way (a dialog closed during its post and opened
// again): the refusal of one does not let the id go while the other may still land.
TEST_F(PendingRequestIdsTest, ARefusalWhileAnotherAttemptRunsKeepsTheId)
{
    const QString key = u"sales-return|INV-1"_s;
    const QString id = PendingRequestIds::begin(key);
    ASSERT_EQ(PendingRequestIds::begin(key), id);
    PendingRequestIds::failed(key, id, answered(409));
    EXPECT_TRUE(PendingRequestIds::holds(key));
    PendingRequestIds::succeeded(key, id);
    // A late failure of the first attempt's id after the success changes nothing.
    PendingRequestIds::failed(key, id, unanswered(ApiError::Kind::ConnectionError));
    EXPECT_FALSE(PendingRequestIds::holds(key));
    EXPECT_NE(PendingRequestIds::begin(key), id);
}

TEST_F(PendingRequestIdsTest, IdsInDoubtOutliveARestartPerScopeAndGoWithTheirScope)
{
    const QString key = u"order-delivery|so-1"_s;
    const QString id = PendingRequestIds::begin(key);
    PendingRequestIds::failed(key, id, unanswered(ApiError::Kind::ReceiveTimeout));
    const QString shopA = currentDbScope().digest();

    PendingRequestIds::restartForTests();
    EXPECT_EQ(PendingRequestIds::begin(key), id);
    // A refusal of the retry after the restart keeps it: the first answer is still lost.
    PendingRequestIds::failed(key, id, answered(422));
    PendingRequestIds::restartForTests();
    EXPECT_EQ(PendingRequestIds::begin(key), id);
    PendingRequestIds::failed(key, id, unanswered(ApiError::Kind::ConnectionError));

    // Another company's write of the same target is its own.
    tenant = u"shop-b"_s;
    const QString other = PendingRequestIds::begin(key);
    EXPECT_NE(other, id);
    PendingRequestIds::failed(key, other, unanswered(ApiError::Kind::ConnectionError));

    // Emptying shop A's database (named by its file: a sign-out has forgotten the tenant
    // by then) lets its ids go and keeps shop B's.
    PendingRequestIds::wipeScopeOfDatabase(u"/data/"_s + DbScope(u"http://ids.test"_s, u"shop-a"_s).fileName());
    EXPECT_EQ(PendingRequestIds::begin(key), other);
    tenant = u"shop-a"_s;
    EXPECT_FALSE(platform.preferences->contains(u"pending_request_ids_"_s + shopA));
    EXPECT_FALSE(PendingRequestIds::holds(key));
    // The unscoped file of old belongs to the scope in force.
    const QString fresh = PendingRequestIds::begin(key);
    PendingRequestIds::wipeScopeOfDatabase(u"/data/brovan_erp.sqlite"_s);
    EXPECT_FALSE(PendingRequestIds::holds(key));
    EXPECT_NE(PendingRequestIds::begin(key), fresh);
}

} // namespace pending_request_ids_test
} // namespace brovan
