// Which failed answers the retrying code treats as turned down for good, and the status
// read back from a failure whatever it is.
#include "core/network/api_error.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <limits>
#include <optional>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace {

ApiError answeredWith(int status)
{
    return ApiError(ApiError::Kind::BadResponse, u"x"_s, ApiResponse{status, {}, {}, {}});
}

TEST(ApiErrorStatus, ClientErrorsAndFinalRefusals)
{
    struct Case {
        int status;
        bool client;
        bool final;
    };
    // 401 (sign in again), 408 (the server timed out) and 429 (slow down) are 4xx that a
    // later try of the same request can get past; every other 4xx cannot.
    const Case cases[] = {
        {399, false, false},
        {400, true, true},
        {401, true, false},
        {403, true, true},
        {404, true, true},
        {408, true, false},
        {409, true, true},
        {422, true, true},
        {429, true, false},
        {499, true, true},
        {500, false, false},
        {503, false, false},
        {200, false, false},
    };
    for (const Case& c : cases) {
        const ApiError e = answeredWith(c.status);
        EXPECT_EQ(e.isClientError(), c.client) << c.status;
        EXPECT_EQ(e.isFinalRefusal(), c.final) << c.status;
    }
    // No answer at all (a time-out, a refused connection), or an answer of status 0.
    for (const ApiError& e : {ApiError(ApiError::Kind::ReceiveTimeout, u"x"_s), answeredWith(0)}) {
        EXPECT_FALSE(e.isClientError());
        EXPECT_FALSE(e.isFinalRefusal());
    }
}

TEST(ApiErrorStatus, AnswerStatusOfAnyFailure)
{
    EXPECT_EQ(answerStatusOf(nullptr), std::nullopt);
    EXPECT_EQ(answerStatusOf(std::make_exception_ptr(std::runtime_error("disk full"))), std::nullopt);
    EXPECT_EQ(answerStatusOf(std::make_exception_ptr(ApiError(ApiError::Kind::ConnectionError, u"x"_s))), std::nullopt);
    EXPECT_EQ(answerStatusOf(std::make_exception_ptr(answeredWith(404))), 404);
    EXPECT_EQ(answerStatusOf(std::make_exception_ptr(answeredWith(401))), 401);
}

// A server message sent as a list of numbers reads as the first one's text: digits for a
// whole number, the double's own form for one beyond an integer's range.
TEST(ApiErrorStatus, MessageOfNumbersAtTheEdges)
{
    const struct {
        double sent;
        const char* text;
    } cases[] = {
        {42.0, "42"},
        {-7.0, "-7"},
        {2.5, "2.5"},
        {1e20, "1e+20"},
        {-1e30, "-1e+30"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(messageText(QJsonArray{c.sent}), QString::fromUtf8(c.text)) << c.sent;
}

} // namespace
} // namespace brovan
