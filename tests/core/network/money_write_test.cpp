#include "core/database/db_scope.h"
#include "core/network/api_error.h"
#include "core/network/money_write.h"
#include "support/test_platform.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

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
    // A refusal after a lost answer leaves it in doubt: the first may have been done.
    EXPECT_TRUE(MoneyWrites::failed(b, answered(422)));
    const MoneyAttempt same = MoneyWrites::begin(u"sale|cart"_s, first);
    EXPECT_FALSE(same.changed);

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
