// The readers of the server's answers: amounts never fail, kinds that are fixed do,
// and a list is found in whichever envelope the server used.
#include "core/network/json_read.h"
#include "core/utils/business_day.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace json_read_test {

// Feeds small JSON texts to the JsonRead readers and checks what comes back: a value, a fallback,
// an empty optional or a JsonFormatError. Each test builds its input with parsed, hands the
// QJsonValue or the object in it to one reader, and compares, mostly row by row from a table whose
// JSON text is printed when a row fails. Lenient and strict readers meet the same odd inputs, so
// the tests also fix where the two differ. The tests share no data of their own, but the business
// zone is state outside them, which the zone test changes and puts back.
QJsonValue parsed(const char* json)
{
    // The brackets make any value an array's first member, so a bare number, text or null parses
    // like an object does: 12.5 is read from [12.5]. Malformed JSON gives an empty array, whose
    // first() is Undefined rather than an error.
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().first();
}

TEST(JsonReadNumbers, LenientAmountsAndStrictCounts)
{
    struct Case {
        const char* json;
        double amount;
    };
    // Spaces around a quoted number are ignored. A flag, an object or a text that is no number
    // counts as 0, and so does "1e400", which is beyond a double's range and must not turn into
    // infinity in a sum.
    for (const Case& c : {Case{"12.5", 12.5}, Case{"\"12.5\"", 12.5}, Case{"\" 7 \"", 7}, Case{"null", 0}, Case{"\"abc\"", 0},
             Case{"true", 0}, Case{"\"1e400\"", 0}, Case{"-3", -3}, Case{"{}", 0}})
        EXPECT_DOUBLE_EQ(JsonRead::number(parsed(c.json)), c.amount) << c.json;
    // Undefined is what QJsonObject::value gives for an absent key. No JSON text can spell it, so
    // it is built directly.
    EXPECT_DOUBLE_EQ(JsonRead::number(QJsonValue(QJsonValue::Undefined)), 0);
    EXPECT_FALSE(JsonRead::optionalNumber(QJsonValue()).has_value());

    // The fraction is cut towards zero, so -2.5 gives -2; wholeNumber, tested below, rounds the
    // same value to -3.
    EXPECT_EQ(JsonRead::integerPart(parsed("3.9"), u"n"_s), 3);
    EXPECT_EQ(JsonRead::integerPart(parsed("-2.5"), u"n"_s), -2);
    EXPECT_EQ(JsonRead::integerPart(parsed("null"), u"n"_s), 0);
    // Quoted digits are refused here, although number() takes them as an amount.
    EXPECT_THROW(JsonRead::integerPart(parsed("\"4\""), u"n"_s), JsonFormatError);
}

TEST(JsonReadTexts, DefaultsOnlyForAbsentOrNullAndOtherKindsFail)
{
    // One member of each kind, so the checks below differ only in the key and the reader they use.
    const QJsonObject o = parsed(R"({"a":"x","b":null,"c":"","n":5,"f":true})").toObject();
    EXPECT_EQ(JsonRead::text(o, u"a"_s, u"d"_s), u"x"_s);
    EXPECT_EQ(JsonRead::text(o, u"b"_s, u"Walk-in"_s), u"Walk-in"_s);
    EXPECT_EQ(JsonRead::text(o, u"missing"_s, u"Walk-in"_s), u"Walk-in"_s);
    EXPECT_EQ(JsonRead::text(o, u"c"_s, u"Walk-in"_s), QString()) << "an empty text is a text";
    EXPECT_FALSE(JsonRead::textOrNone(o, u"b"_s).has_value());
    // A number is not turned into the text "5": the wrong kind throws.
    EXPECT_THROW(JsonRead::text(o, u"n"_s), JsonFormatError);
    EXPECT_TRUE(JsonRead::boolean(o, u"f"_s));
    EXPECT_THROW(JsonRead::boolean(o, u"a"_s), JsonFormatError);
}

TEST(JsonReadDates, IsoTextsOnly)
{
    EXPECT_EQ(JsonRead::isoDate(parsed("\"2026-03-01\""))->date(), QDate(2026, 3, 1));
    const QDateTime utc = *JsonRead::isoDate(parsed("\"2026-03-01T10:15:00.250Z\""));
    EXPECT_EQ(utc.toUTC().time(), QTime(10, 15, 0, 250));
    // The offset in the text counts: 04:00 at +06:00 is 22:00 UTC on the day before.
    EXPECT_EQ(JsonRead::isoDate(parsed("\"2026-03-01T04:00:00+06:00\""))->toUTC().time(), QTime(22, 0));
    // The unquoted 20260301 is a JSON number and fails by its kind; "2026-13-01" has the right
    // shape but no such month.
    for (const char* bad : {"\"yesterday\"", "\"\"", "null", "20260301", "\"2026-13-01\""})
        EXPECT_FALSE(JsonRead::isoDate(parsed(bad)).has_value()) << bad;
}

// A day is read in the business zone of the moment: the same text read again after the
// zone changed is that zone's midnight, not the one read before.
TEST(JsonReadDates, TheSameDayReadAgainFollowsTheBusinessZone)
{
    // The zone outlives this test, so it is kept here and set back once the last read is done.
    const QString before = BusinessDay::zoneId();
    const QJsonValue day = parsed("\"2026-03-01\"");
    BusinessDay::setZoneId(u"Asia/Dhaka"_s);
    const QDateTime dhaka = *JsonRead::isoDate(day);
    EXPECT_EQ(*JsonRead::isoDate(day), dhaka);
    BusinessDay::setZoneId(u"Europe/London"_s);
    const QDateTime london = *JsonRead::isoDate(day);
    BusinessDay::setZoneId(before);
    // Midnight in Dhaka, six hours ahead of UTC, is 18:00 UTC on 28 February; London is on GMT on
    // 1 March, so its midnight is also UTC's.
    EXPECT_EQ(dhaka.toUTC(), QDateTime(QDate(2026, 2, 28), QTime(18, 0), Qt::UTC));
    EXPECT_EQ(london.toUTC(), QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC));
}

TEST(JsonReadLists, EveryEnvelopeGivesTheSameList)
{
    // The last body shows that a null "data" does not end the search: "items" is still looked at.
    for (const char* body : {R"([{"id":"1"},7,{"id":"2"}])", R"({"data":[{"id":"1"},7,{"id":"2"}]})",
             R"({"items":[{"id":"1"},7,{"id":"2"}]})", R"({"data":{"items":[{"id":"1"},7,{"id":"2"}]}})",
             R"({"data":null,"items":[{"id":"1"},7,{"id":"2"}]})"}) {
        const QList<QJsonObject> rows = JsonRead::objects(JsonRead::list(parsed(body), u"the list"_s));
        // ASSERT ends the test here on a wrong size, so rows[1] below is not read past the end.
        ASSERT_EQ(rows.size(), 2) << body << ": members that are not objects are skipped";
        EXPECT_EQ(rows[1].value(u"id"_s).toString(), u"2"_s) << body;
    }
    for (const char* empty : {"null", "{}", R"({"data":null})", R"({"items":null})", R"({"data":{}})"})
        EXPECT_TRUE(JsonRead::list(parsed(empty), u"the list"_s).isEmpty()) << empty;
    // An empty object under "data" passes above as an envelope without a list, but under "items"
    // it is the wrong kind and throws.
    for (const char* wrong : {"\"text\"", "5", R"({"data":"x"})", R"({"items":{}})"})
        EXPECT_THROW(JsonRead::list(parsed(wrong), u"the list"_s), JsonFormatError) << wrong;
}

TEST(JsonReadObjects, NestedObjectsAndLists)
{
    EXPECT_TRUE(JsonRead::objectOrEmpty(parsed("null"), u"payment"_s).isEmpty());
    EXPECT_THROW(JsonRead::objectOrEmpty(parsed("[]"), u"payment"_s), JsonFormatError);
    EXPECT_THROW(JsonRead::object(parsed("[]"), u"the answer"_s), JsonFormatError);
    EXPECT_TRUE(JsonRead::listOrEmpty(parsed("null"), u"rows"_s).isEmpty());
    // No envelope is looked into here: {} throws, while list() reads it as empty.
    EXPECT_THROW(JsonRead::listOrEmpty(parsed("{}"), u"rows"_s), JsonFormatError);
}

// The trade areas' readers: each row is (member json, trimmed optional text, date part,
// whole number); "-" stands for none.
TEST(JsonReadLenient, OptionalTextDatePartAndWholeNumbers)
{
    struct Case {
        const char* json;
        const char* trimmed;
        const char* date;
        qint64 whole;
    };
    // The date part is the trimmed text up to its time, not a checked date, so "abc" and "3.5"
    // come through whole. Whole numbers round half away from zero, 3.5 to 4 and -2.5 to -3, and a
    // text that is no number gives 0.
    const Case cases[] = {
        {"\"  abc \"", "abc", "abc", 0},
        {"\"   \"", "-", "-", 0},
        {"null", "-", "-", 0},
        {"\"2026-03-01T23:30:00+06:00\"", "2026-03-01T23:30:00+06:00", "2026-03-01", 0},
        {"\" 2026-03-01 \"", "2026-03-01", "2026-03-01", 0},
        {"3.5", "3.5", "3.5", 4},
        {"-2.5", "-2.5", "-2.5", -3},
        {"\"2.49\"", "2.49", "2.49", 2},
        {"7", "7", "7", 7},
    };
    for (const Case& c : cases) {
        const QJsonValue v = parsed(c.json);
        const auto none = [](const char* t) { return QString::fromUtf8(t) == u"-"_s; };
        const auto trimmed = JsonRead::trimmedTextOrNone(v);
        const auto date = JsonRead::datePart(v);
        // Presence is checked apart from the value, since value_or would make a real "-" look like
        // none.
        EXPECT_EQ(trimmed.has_value(), !none(c.trimmed)) << c.json;
        EXPECT_EQ(trimmed.value_or(u"-"_s), QString::fromUtf8(c.trimmed)) << c.json;
        EXPECT_EQ(date.value_or(u"-"_s), QString::fromUtf8(c.date)) << c.json;
        EXPECT_EQ(JsonRead::wholeNumber(v), c.whole) << c.json;
    }
    EXPECT_FALSE(JsonRead::trimmedTextOrNone(QJsonValue(QJsonValue::Undefined)).has_value());
}

TEST(JsonReadLenient, PrefixedKeysLabelsAndTheInnerEnvelope)
{
    const QJsonObject row = parsed(R"({"id":null,"se_id":"s1","imei":"35","se_imei":"99","p_brand":"Acme"})").toObject();
    EXPECT_EQ(JsonRead::prefixed(row, u"id"_s, u"se"_s).toString(), u"s1"_s); // null falls back
    EXPECT_EQ(JsonRead::prefixed(row, u"imei"_s, u"se"_s).toString(), u"35"_s); // plain wins
    EXPECT_EQ(JsonRead::prefixed(row, u"brand"_s, u"p"_s).toString(), u"Acme"_s); // absent falls back
    EXPECT_TRUE(JsonRead::prefixed(row, u"model"_s, u"p"_s).isUndefined());

    // Null and blank parts are left out, and the rest are joined by one space with their own
    // spaces kept: "Acme" and " X1" give two spaces between them.
    EXPECT_EQ(JsonRead::label({QJsonValue(u"Acme"_s), QJsonValue(), QJsonValue(u"  "_s), QJsonValue(u" X1"_s), QJsonValue(64)}),
        u"Acme  X1 64"_s);

    EXPECT_EQ(JsonRead::dataOf(parsed(R"({"data":[1,2]})")).toArray().size(), 2);
    // A "data" member that is present is returned even when null; only a body without one, as in
    // the next two checks, is returned itself.
    EXPECT_TRUE(JsonRead::dataOf(parsed(R"({"data":null})")).isNull());
    EXPECT_EQ(JsonRead::dataOf(parsed(R"({"items":[1]})")).toObject().size(), 1);
    EXPECT_EQ(JsonRead::dataOf(parsed("[3]")).toArray().size(), 1);
}

// Member names in the order the text writes them, which QJsonObject forgets.
TEST(JsonReadKeyOrder, NamesComeInTheTextsOrderAlongThePath)
{
    struct Case {
        const char* text;
        QStringList path;
        QStringList keys;
    };
    const Case cases[] = {
        {R"({"present": 20, "absent": 2, "on_leave": 1})", {}, {u"present"_s, u"absent"_s, u"on_leave"_s}},
        {R"({"data": {"period": {"b": 1, "a": 2}, "attendance": {"z": 1, "half_day": {"x": [1, "}"]}, "a": "q\"}"}}})",
            {u"data"_s, u"attendance"_s}, {u"z"_s, u"half_day"_s, u"a"_s}},
        {R"({"attendance": {}})", {u"attendance"_s}, {}},
        {R"({"attendance": [1, 2]})", {u"attendance"_s}, {}},
        {R"({"attendance": {"b": 1}})", {u"missing"_s}, {}},
        {R"({"\u09a6": 1, "b\\": 2, "a": 3})", {}, {u"\u09a6"_s, u"b\\"_s, u"a"_s}},
        {R"({"a": 1,)", {}, {}}, // no JSON
        {"[1]", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JsonRead::keysInTextOrder(QByteArray(c.text), c.path), c.keys) << c.text;
}

// An error body's "message": a text as it stands, a list read member by member with the
// caller's reader and separator; anything else is no message, so the caller falls back.
TEST(JsonReadBodyMessage, TextOrJoinedListElseNone)
{
    struct Case {
        const char* body;
        std::optional<QString> message;
    };
    for (const Case& c : {Case{R"({"message":"Name taken"})", u"Name taken"_s},
             Case{R"({"message":["a",2,null,"b"]})", u"a | 2 | null | b"_s}, Case{R"({"message":""})", std::nullopt},
             Case{R"({"message":[]})", std::nullopt}, Case{R"({"message":7})", std::nullopt},
             Case{R"({"error":"Bad"})", std::nullopt}, Case{R"("Bad")", std::nullopt}, Case{"null", std::nullopt}})
        EXPECT_EQ(JsonRead::bodyMessage(parsed(c.body), &JsonRead::textForm, u" | "_s), c.message) << c.body;
    EXPECT_EQ(JsonRead::bodyMessage(parsed(R"({"message":["a",null]})"), &JsonRead::looseText, u"\n"_s), u"a\n"_s);
}

} // namespace json_read_test
} // namespace brovan
