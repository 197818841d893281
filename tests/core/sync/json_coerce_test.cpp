/*
 * Pins down how loosely typed JSON from outside is turned into numbers, text, flags, dates, lists
 * and renamed keys. Most scalar cases are tables of JSON text that go through parse() first, so a
 * helper meets the same value types as after real parsing. The helpers differ in what unusable
 * input becomes: coerceNum gives 0, coerceInt and coerceDate give nothing, and extractList gives
 * an empty list. The tests share no state, so they can run in any order.
 */
#include "core/utils/business_day.h"
#include "core/sync/apply/json_coerce.h"

#include <QJsonDocument>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace {

// One JSON value written as JSON text (so integers stay integers); "absent" stands for
// a missing key.
QJsonValue parse(const char* json)
{
    // JSON text has no spelling for Undefined, which is what Qt gives for a missing key and is
    // distinct from null.
    if (QByteArray(json) == "absent")
        return QJsonValue(QJsonValue::Undefined);
    // The brackets turn a bare scalar such as 12 into an array document, and at(0) takes it out
    // again. Malformed text gives an empty array, whose at(0) is Undefined, so a typo in a case
    // would behave like "absent".
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}

struct NumCase {
    const char* json;
    double expected;
};
class CoerceNumTest : public ::testing::TestWithParam<NumCase> { };
TEST_P(CoerceNumTest, ReadsLeniently)
{
    EXPECT_DOUBLE_EQ(coerceNum(parse(GetParam().json)), GetParam().expected) << GetParam().json;
}
// Escaped quotes make a JSON string, so "12" is a number and "\"12.50\"" is text that must be read
// as one. Spaces around the digits are accepted, but text that is not wholly a number gives 0:
// "1,000" becomes neither 1 nor 1000. A boolean is not counted as 1.
INSTANTIATE_TEST_SUITE_P(Values, CoerceNumTest,
    ::testing::Values(NumCase{"absent", 0}, NumCase{"null", 0}, NumCase{"12", 12}, NumCase{"\"12.50\"", 12.5},
        NumCase{"\" 7 \"", 7}, NumCase{"\"1e3\"", 1000}, NumCase{"\"-2.5\"", -2.5}, NumCase{"\"abc\"", 0},
        NumCase{"true", 0}, NumCase{"{\"a\":1}", 0}, NumCase{"\"1,000\"", 0}, NumCase{"\"\"", 0},
        // Non-finite numbers from outside would poison every total they reach.
        NumCase{"\"NaN\"", 0}, NumCase{"\"Infinity\"", 0}, NumCase{"\"-Infinity\"", 0}, NumCase{"\"inf\"", 0}));

TEST(CoerceNum, NonFiniteDoublesBecomeZero)
{
    // JSON has no literal for these values, so they are built from doubles instead of going
    // through parse().
    EXPECT_EQ(coerceNum(QJsonValue(std::numeric_limits<double>::quiet_NaN())), 0);
    EXPECT_EQ(coerceNum(QJsonValue(std::numeric_limits<double>::infinity())), 0);
}

struct IntCase {
    const char* json;
    // Nothing is kept apart from a real 0 here, unlike in coerceNum.
    std::optional<qint64> expected;
};
class CoerceIntTest : public ::testing::TestWithParam<IntCase> { };
TEST_P(CoerceIntTest, TakesThePartBeforeThePoint)
{
    EXPECT_EQ(coerceInt(parse(GetParam().json)), GetParam().expected) << GetParam().json;
}
// The fraction is cut towards zero, not rounded or floored: "12.99" gives 12, and "-3.7" gives -3
// where flooring would give -4.
INSTANTIATE_TEST_SUITE_P(Values, CoerceIntTest,
    ::testing::Values(IntCase{"\"12.99\"", 12}, IntCase{"\"-3.7\"", -3}, IntCase{"5.0", 5}, IntCase{"18", 18},
        IntCase{"\" 15.0 \"", 15}, IntCase{"\"abc\"", std::nullopt}, IntCase{"absent", std::nullopt},
        IntCase{"null", std::nullopt}, IntCase{"true", std::nullopt}));

struct StrCase {
    const char* json;
    // An empty string is text that is present; nullopt is for null and a missing key.
    std::optional<QString> expected;
};
class CoerceStrTest : public ::testing::TestWithParam<StrCase> { };
TEST_P(CoerceStrTest, GivesTheTextForm)
{
    EXPECT_EQ(coerceStr(parse(GetParam().json)), GetParam().expected) << GetParam().json;
}
// A whole number gets no decimal point (17, not 17.0), and a very large one takes the exponent
// form with its sign.
INSTANTIATE_TEST_SUITE_P(Values, CoerceStrTest,
    ::testing::Values(StrCase{"17", u"17"_s}, StrCase{"17.5", u"17.5"_s}, StrCase{"-0.5", u"-0.5"_s},
        StrCase{"-4", u"-4"_s}, StrCase{"true", u"true"_s}, StrCase{"\"abc\"", u"abc"_s}, StrCase{"\"\"", u""_s},
        StrCase{"1e21", u"1e+21"_s}, StrCase{"absent", std::nullopt}, StrCase{"null", std::nullopt}));

struct BoolCase {
    const char* json;
    bool fallback;
    bool expected;
};
class CoerceBoolTest : public ::testing::TestWithParam<BoolCase> { };
TEST_P(CoerceBoolTest, TrueOnlyForTrue)
{
    EXPECT_EQ(coerceBool(parse(GetParam().json), GetParam().fallback), GetParam().expected) << GetParam().json;
}
// Apart from the absent rows, a fallback of true is paired with an expected false, so returning
// the fallback for "1" or "yes" would fail. Text counts as true in lower case alone: "true" does,
// "TRUE" does not.
INSTANTIATE_TEST_SUITE_P(Values, CoerceBoolTest,
    ::testing::Values(BoolCase{"absent", true, true}, BoolCase{"absent", false, false}, BoolCase{"null", false, false},
        BoolCase{"true", false, true}, BoolCase{"\"true\"", false, true}, BoolCase{"false", true, false},
        BoolCase{"1", true, false}, BoolCase{"\"1\"", true, false}, BoolCase{"\"TRUE\"", true, false},
        BoolCase{"\"yes\"", true, false}));

TEST(CoerceDate, DateAloneIsLocalMidnightAndZonesAreKept)
{
    const auto d = coerceDate(u"2025-03-05"_s);
    ASSERT_TRUE(d);
    EXPECT_EQ(*d, BusinessDay::startOf(QDate(2025, 3, 5))); // the day begins in the shop's zone
    const auto z = coerceDate(u"2025-03-05T10:00:00Z"_s);
    ASSERT_TRUE(z);
    // Both sides are in UTC, so the instant is compared and not the zone that the result carries.
    EXPECT_EQ(z->toUTC(), QDateTime(QDate(2025, 3, 5), QTime(10, 0), Qt::UTC));
    const auto off = coerceDate(u"2025-03-05T16:00:00.250+06:00"_s);
    ASSERT_TRUE(off);
    // 16:00:00.250 at +06:00 is 10:00:00.250 UTC; the milliseconds must survive.
    EXPECT_EQ(off->toUTC(), QDateTime(QDate(2025, 3, 5), QTime(10, 0, 0, 250), Qt::UTC));
    // A time without an offset is read in the business zone, not in UTC or the machine's zone. An
    // empty result compares unequal, so no separate check is needed.
    EXPECT_EQ(coerceDate(u"2025-03-05T10:00:00"_s), QDateTime(QDate(2025, 3, 5), QTime(10, 0), BusinessDay::zone()));
    EXPECT_FALSE(coerceDate(u"05/03/2025"_s));
    EXPECT_FALSE(coerceDate(u"2025-13-40"_s));
    // A bare number is not taken as a timestamp.
    EXPECT_FALSE(coerceDate(QJsonValue(1700000000)));
    EXPECT_FALSE(coerceDate(QJsonValue()));
}

TEST(ExtractList, FindsTheListAtItsUsualPlaces)
{
    EXPECT_EQ(extractList(parse("[1,2]")).size(), 2);
    EXPECT_EQ(extractList(parse("{\"data\":[1]}")).size(), 1);
    EXPECT_EQ(extractList(parse("{\"data\":{\"data\":[1,2,3]}}")).size(), 3);
    // Under "data", just another "data" is looked into; a list under some other key gives an empty
    // result, not an error.
    EXPECT_TRUE(extractList(parse("{\"data\":{\"rows\":[1]}}")).isEmpty());
    EXPECT_TRUE(extractList(parse("{\"items\":[1]}")).isEmpty());
    EXPECT_TRUE(extractList(parse("\"x\"")).isEmpty());
    EXPECT_TRUE(extractList(QJsonValue(QJsonValue::Undefined)).isEmpty());
}

TEST(SnakeToCamelKeys, ConvertsTopLevelKeysOnly)
{
    const QJsonObject in = QJsonDocument::fromJson(
        R"({"order_number":1,"line_1_total":2,"_id":3,"a__b":4,"tax_ID":5,"already_":6,"nested":{"unit_price":7}})")
                               .object();
    const QJsonObject out = snakeToCamelKeys(in);
    // toInt() gives 0 for a missing key, so the nonzero values make a lost or misnamed key fail.
    EXPECT_EQ(out.value(u"orderNumber"_s).toInt(), 1);
    EXPECT_EQ(out.value(u"line1Total"_s).toInt(), 2);
    EXPECT_EQ(out.value(u"Id"_s).toInt(), 3);
    // The first underscore is followed by another underscore and stays; the second is followed by
    // b and becomes B. In the same way tax_ID stays, as a capital follows, and already_ stays, as
    // nothing follows.
    EXPECT_EQ(out.value(u"a_B"_s).toInt(), 4);
    EXPECT_EQ(out.value(u"tax_ID"_s).toInt(), 5);
    EXPECT_EQ(out.value(u"already_"_s).toInt(), 6);
    EXPECT_TRUE(out.value(u"nested"_s).toObject().contains(u"unit_price"_s));
    // Of two keys that meet, the later one in the source wins.
    const QJsonObject clash = snakeToCamelKeys(QJsonDocument::fromJson(R"({"created_at":1,"createdAt":2})").object());
    EXPECT_EQ(clash.value(u"createdAt"_s).toInt(), 2);
}

TEST(JsonText, FallbackTextOrJson)
{
    EXPECT_EQ(jsonText(QJsonValue(QJsonValue::Undefined), u"{}"_s), u"{}"_s);
    EXPECT_EQ(jsonText(u""_s, u"{}"_s), u"{}"_s);
    EXPECT_EQ(jsonText(u"[1]"_s, u"[]"_s), u"[1]"_s);
    // The object is parsed back before comparing, so the spacing of the produced text does not
    // matter.
    EXPECT_EQ(QJsonDocument::fromJson(jsonText(parse("{\"a\":1}"), u"{}"_s).toUtf8()).object().value(u"a"_s).toInt(), 1);
}

} // namespace
} // namespace brovan
