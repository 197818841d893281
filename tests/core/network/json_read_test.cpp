// The readers of the server's answers: amounts never fail, kinds that are fixed do,
// and a list is found in whichever envelope the server used.
#include "core/network/json_read.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace json_read_test {

QJsonValue parsed(const char* json)
{
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().first();
}

TEST(JsonReadNumbers, LenientAmountsAndStrictCounts)
{
    struct Case {
        const char* json;
        double amount;
    };
    for (const Case& c : {Case{"12.5", 12.5}, Case{"\"12.5\"", 12.5}, Case{"\" 7 \"", 7}, Case{"null", 0}, Case{"\"abc\"", 0},
             Case{"true", 0}, Case{"\"1e400\"", 0}, Case{"-3", -3}, Case{"{}", 0}})
        EXPECT_DOUBLE_EQ(JsonRead::number(parsed(c.json)), c.amount) << c.json;
    EXPECT_DOUBLE_EQ(JsonRead::number(QJsonValue(QJsonValue::Undefined)), 0);
    EXPECT_FALSE(JsonRead::optionalNumber(QJsonValue()).has_value());

    EXPECT_EQ(JsonRead::integerPart(parsed("3.9"), u"n"_s), 3);
    EXPECT_EQ(JsonRead::integerPart(parsed("-2.5"), u"n"_s), -2);
    EXPECT_EQ(JsonRead::integerPart(parsed("null"), u"n"_s), 0);
    EXPECT_THROW(JsonRead::integerPart(parsed("\"4\""), u"n"_s), JsonFormatError);
}

TEST(JsonReadTexts, DefaultsOnlyForAbsentOrNullAndOtherKindsFail)
{
    const QJsonObject o = parsed(R"({"a":"x","b":null,"c":"","n":5,"f":true})").toObject();
    EXPECT_EQ(JsonRead::text(o, u"a"_s, u"d"_s), u"x"_s);
    EXPECT_EQ(JsonRead::text(o, u"b"_s, u"Walk-in"_s), u"Walk-in"_s);
    EXPECT_EQ(JsonRead::text(o, u"missing"_s, u"Walk-in"_s), u"Walk-in"_s);
    EXPECT_EQ(JsonRead::text(o, u"c"_s, u"Walk-in"_s), QString()) << "an empty text is a text";
    EXPECT_FALSE(JsonRead::textOrNone(o, u"b"_s).has_value());
    EXPECT_THROW(JsonRead::text(o, u"n"_s), JsonFormatError);
    EXPECT_TRUE(JsonRead::boolean(o, u"f"_s));
    EXPECT_THROW(JsonRead::boolean(o, u"a"_s), JsonFormatError);
}

TEST(JsonReadDates, IsoTextsOnly)
{
    EXPECT_EQ(JsonRead::isoDate(parsed("\"2026-03-01\""))->date(), QDate(2026, 3, 1));
    const QDateTime utc = *JsonRead::isoDate(parsed("\"2026-03-01T10:15:00.250Z\""));
    EXPECT_EQ(utc.toUTC().time(), QTime(10, 15, 0, 250));
    EXPECT_EQ(JsonRead::isoDate(parsed("\"2026-03-01T04:00:00+06:00\""))->toUTC().time(), QTime(22, 0));
    for (const char* bad : {"\"yesterday\"", "\"\"", "null", "20260301", "\"2026-13-01\""})
        EXPECT_FALSE(JsonRead::isoDate(parsed(bad)).has_value()) << bad;
}

TEST(JsonReadLists, EveryEnvelopeGivesTheSameList)
{
    for (const char* body : {R"([{"id":"1"},7,{"id":"2"}])", R"({"data":[{"id":"1"},7,{"id":"2"}]})",
             R"({"items":[{"id":"1"},7,{"id":"2"}]})", R"({"data":{"items":[{"id":"1"},7,{"id":"2"}]}})",
             R"({"data":null,"items":[{"id":"1"},7,{"id":"2"}]})"}) {
        const QList<QJsonObject> rows = JsonRead::objects(JsonRead::list(parsed(body), u"the list"_s));
        ASSERT_EQ(rows.size(), 2) << body << ": members that are not objects are skipped";
        EXPECT_EQ(rows[1].value(u"id"_s).toString(), u"2"_s) << body;
    }
    for (const char* empty : {"null", "{}", R"({"data":null})", R"({"items":null})", R"({"data":{}})"})
        EXPECT_TRUE(JsonRead::list(parsed(empty), u"the list"_s).isEmpty()) << empty;
    for (const char* wrong : {"\"text\"", "5", R"({"data":"x"})", R"({"items":{}})"})
        EXPECT_THROW(JsonRead::list(parsed(wrong), u"the list"_s), JsonFormatError) << wrong;
}

TEST(JsonReadObjects, NestedObjectsAndLists)
{
    EXPECT_TRUE(JsonRead::objectOrEmpty(parsed("null"), u"payment"_s).isEmpty());
    EXPECT_THROW(JsonRead::objectOrEmpty(parsed("[]"), u"payment"_s), JsonFormatError);
    EXPECT_THROW(JsonRead::object(parsed("[]"), u"the answer"_s), JsonFormatError);
    EXPECT_TRUE(JsonRead::listOrEmpty(parsed("null"), u"rows"_s).isEmpty());
    EXPECT_THROW(JsonRead::listOrEmpty(parsed("{}"), u"rows"_s), JsonFormatError);
}

} // namespace json_read_test
} // namespace brovan
