// The typed column readers over a real file: what each gives for every storage class a
// value can have (a file written by an older build, or by hand, holds text in number
// columns and numbers in text ones), which reads refuse a NULL, and that the local
// date-time a statement run keeps for a repeated value never outlives the run, its
// column or its value.
#include "core/database/db_connection.h"
#include "core/database/repeated_text.h"

#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <ctime>
#include <limits>
#include <string_view>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace statement_reader_test {

class StatementReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        c.open(dir.filePath(u"reader.db"_s), u"reader-test-key"_s);
        // No declared type: every value keeps the storage class it was written with.
        c.execute(u"CREATE TABLE v (k INTEGER PRIMARY KEY, x)"_s);
    }
    void TearDown() override { setZone(m_zoneBefore); }

    void setZone(const QByteArray& zone)
    {
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        tzset();
    }

    QTemporaryDir dir;
    DbConnection c;
    const QByteArray m_zoneBefore = qEnvironmentVariableIsSet("TZ") ? qgetenv("TZ") : QByteArray();
};

// What the readers give for one stored value. The text is UTF-8; nullopt is a null
// QString, "" an empty one.
struct ValueCase {
    const char* name;
    const char* sql;
    bool isNull;
    qint64 asInt;
    double asDouble;
    std::optional<std::string_view> asText;
};

constexpr qint64 kMaxInt = std::numeric_limits<qint64>::max();
constexpr qint64 kMinInt = std::numeric_limits<qint64>::min();

const ValueCase kValues[] = {
    {"null", "NULL", true, 0, 0, std::nullopt},
    {"zero", "0", false, 0, 0, "0"},
    {"empty text", "''", false, 0, 0, ""},
    {"zero as text", "'0'", false, 0, 0, "0"},
    {"zero real", "0.0", false, 0, 0, "0.0"},
    {"negative zero real", "-0.0", false, 0, -0.0, "0.0"},
    {"empty blob", "x''", false, 0, 0, ""},
    {"blob of digits", "x'3132'", false, 12, 12, "12"},
    {"blob with a nul", "x'610062'", false, 0, 0, std::string_view("a\0b", 3)},
    {"integer", "12", false, 12, 12, "12"},
    {"negative integer", "-1", false, -1, -1, "-1"},
    {"integer as text", "'12'", false, 12, 12, "12"},
    {"integer as padded text", "' 12 '", false, 12, 12, " 12 "},
    {"digits then letters", "'12abc'", false, 12, 12, "12abc"},
    {"letters", "'abc'", false, 0, 0, "abc"},
    {"Bengali text", "'নাপা'", false, 0, 0, "নাপা"},
    {"real", "2.75", false, 2, 2.75, "2.75"},
    {"real below one", "0.5", false, 0, 0.5, "0.5"},
    {"real as text", "'2.75'", false, 2, 2.75, "2.75"},
    {"largest integer", "9223372036854775807", false, kMaxInt, 9223372036854775807.0, "9223372036854775807"},
    {"smallest integer", "-9223372036854775808", false, kMinInt, -9223372036854775808.0, "-9223372036854775808"},
    {"huge real", "1e300", false, kMaxInt, 1e300, "1.0e+300"},
    {"date-time as seconds", "1700000000", false, 1700000000, 1700000000, "1700000000"},
    {"date-time as seconds in text", "'1700000000'", false, 1700000000, 1700000000, "1700000000"},
    {"date-time with a fraction", "1700000000.75", false, 1700000000, 1700000000.75, "1700000000.75"},
    // A date written as text reads as its leading number (the year), as it always did.
    {"date-time as ISO text", "'2026-03-08 01:30:00'", false, 2026, 2026, "2026-03-08 01:30:00"},
};

QString expectedText(const ValueCase& v)
{
    return v.asText ? QString::fromUtf8(v.asText->data(), qsizetype(v.asText->size())) : QString();
}

bool sameDouble(double a, double b)
{
    return a == b && std::signbit(a) == std::signbit(b);
}

// Each value alone in its row, read by every reader: the named ones (non-nullable columns)
// refuse only a NULL; a value that reads as 0 or as no text is still that value.
TEST_F(StatementReaderTest, EveryStorageClassReadsAsTheEngineConvertsIt)
{
    for (const ValueCase& v : kValues) {
        c.execute(u"DELETE FROM v"_s);
        c.execute(u"INSERT INTO v (k, x) VALUES (1, "_s + QString::fromUtf8(v.sql) + u')');
        Statement st = c.prepare(u"SELECT x FROM v"_s);
        ASSERT_TRUE(st.step()) << v.name;
        SCOPED_TRACE(v.name);
        EXPECT_EQ(st.isNull(0), v.isNull);

        if (v.isNull) {
            for (const auto& read : std::initializer_list<std::function<void()>>{
                     [&] { st.readInt64(0, u"v.x"); }, [&] { st.readDouble(0, u"v.x"); },
                     [&] { st.readText(0, u"v.x"); }, [&] { st.readBool(0, u"v.x"); },
                     [&] { st.readDateTime(0, u"v.x"); }}) {
                try {
                    read();
                    ADD_FAILURE() << "a NULL was read from a non-nullable column";
                } catch (const DatabaseError& e) {
                    EXPECT_EQ(e.kind(), DatabaseError::Kind::InvalidData);
                    EXPECT_EQ(e.message(), u"the non-nullable column v.x holds no value"_s);
                }
            }
            // A view of the name (not a literal) names the column alike.
            EXPECT_THROW(st.readInt64(0, QStringView(u"v.x"_s)), DatabaseError);
            EXPECT_FALSE(st.readInt64Opt(0));
            EXPECT_FALSE(st.readDoubleOpt(0));
            EXPECT_FALSE(st.readTextOpt(0));
            EXPECT_FALSE(st.readBoolOpt(0));
            EXPECT_FALSE(st.readDateTimeOpt(0));
            // Without a name the text reader is the lenient one: no text.
            EXPECT_TRUE(st.readText(0, {}).isNull());
            EXPECT_FALSE(st.value(0).isValid());
            continue;
        }

        EXPECT_EQ(st.readInt64(0, u"v.x"), v.asInt);
        EXPECT_EQ(st.readInt64(0, QStringView(u"v.x"_s)), v.asInt);
        EXPECT_PRED2(sameDouble, st.readDouble(0, u"v.x"), v.asDouble);
        EXPECT_EQ(st.readBool(0, u"v.x"), v.asInt != 0);
        const QString text = st.readText(0, u"v.x");
        EXPECT_EQ(text, expectedText(v));
        EXPECT_EQ(text.isNull(), !v.asText);
        EXPECT_EQ(st.readText(0, {}), text);
        EXPECT_EQ(st.readText(0, {}).isNull(), !v.asText);
        // Seconds beyond the date-time's range convert as the date-time makes them.
        const QDateTime want = QDateTime::fromSecsSinceEpoch(v.asInt);
        if (std::abs(double(v.asInt)) < 1e12)
            EXPECT_EQ(want.toSecsSinceEpoch(), v.asInt);
        const QDateTime at = st.readDateTime(0, u"v.x");
        EXPECT_EQ(at.timeSpec(), Qt::LocalTime);
        EXPECT_EQ(at, want);
        EXPECT_EQ(at.toString(Qt::ISODateWithMs), want.toString(Qt::ISODateWithMs));

        EXPECT_EQ(st.readInt64Opt(0), std::optional<qint64>(v.asInt));
        ASSERT_TRUE(st.readDoubleOpt(0));
        EXPECT_PRED2(sameDouble, *st.readDoubleOpt(0), v.asDouble);
        ASSERT_TRUE(st.readTextOpt(0));
        EXPECT_EQ(*st.readTextOpt(0), expectedText(v));
        EXPECT_EQ(st.readBoolOpt(0), std::optional<bool>(v.asInt != 0));
        ASSERT_TRUE(st.readDateTimeOpt(0));
        EXPECT_EQ(*st.readDateTimeOpt(0), want);
    }
}

// Five date-time columns, so that the first and the last share a slot of the run's
// memory of recent values, down rows where a column's value changes and changes type.
TEST_F(StatementReaderTest, RepeatedDateTimesReadAsTheirOwnValueInEveryColumnAndRow)
{
    c.execute(u"CREATE TABLE d (k INTEGER PRIMARY KEY, a, b, c, d, e)"_s);
    const char* rows[] = {
        "1700000000, 1700000000, 0, 1, 1700000000",
        "1700000000, 1600000000, 0, 1, 1600000000",          // the shared slot changes value
        "'1700000000', 1600000000, '', 1, NULL",             // text of the same seconds; a NULL
        "1700000000.9, 1600000000, 'abc', 1, 1700000000",    // a real of the same whole seconds
        "NULL, 1700000000, 0.0, -1, '1600000000'",
        "0, 1700000000, 0, -1, 0",                            // 0 is the epoch, not a NULL
        "'2026-03-08 01:30:00', 1700000000, 2026, -1, 2026", // text dates read as their year
    };
    int k = 0;
    for (const char* r : rows)
        c.execute(u"INSERT INTO d VALUES (%1, %2)"_s.arg(++k).arg(QString::fromLatin1(r)));

    const auto fresh = [](qint64 secs) { return QDateTime::fromSecsSinceEpoch(secs); };
    const auto same = [](const QDateTime& got, const QDateTime& want) {
        return got == want && got.timeSpec() == want.timeSpec()
            && got.toString(Qt::ISODateWithMs) == want.toString(Qt::ISODateWithMs);
    };
    // Read left to right, then right to left, then each column twice.
    const std::vector<std::vector<int>> orders{{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {0, 0, 4, 4, 1, 1}};
    for (const auto& order : orders) {
        Statement st = c.prepare(u"SELECT a, b, c, d, e FROM d ORDER BY k"_s);
        int row = 0;
        while (st.step()) {
            ++row;
            for (int col : order) {
                SCOPED_TRACE(testing::Message() << "row " << row << " column " << col);
                const std::optional<qint64> secs = st.readInt64Opt(col);
                const auto opt = st.readDateTimeOpt(col);
                ASSERT_EQ(bool(opt), bool(secs));
                if (!secs) {
                    EXPECT_THROW(st.readDateTime(col, u"d.x"), DatabaseError);
                    continue;
                }
                EXPECT_PRED2(same, *opt, fresh(*secs));
                EXPECT_PRED2(same, st.readDateTime(col, u"d.x"), fresh(*secs));
            }
        }
        EXPECT_EQ(row, 7);
    }

    // Two runs open at once (the second is not the cached statement) keep apart.
    Statement outer = c.prepare(u"SELECT a FROM d WHERE k = ?"_s);
    outer.bindAll({1});
    ASSERT_TRUE(outer.step());
    EXPECT_EQ(outer.readDateTime(0, u"d.a").toSecsSinceEpoch(), 1700000000);
    {
        Statement inner = c.prepare(u"SELECT a FROM d WHERE k = ?"_s);
        inner.bindAll({6});
        ASSERT_TRUE(inner.step());
        EXPECT_EQ(inner.readDateTime(0, u"d.a").toSecsSinceEpoch(), 0);
    }
    EXPECT_EQ(outer.readDateTime(0, u"d.a").toSecsSinceEpoch(), 1700000000);
}

// A text that repeats down a result is decoded once and shared with the row before;
// any other bytes (as long but other, shorter with the same start, empty, Bengali) are
// decoded anew.
TEST_F(StatementReaderTest, ARepeatedTextIsSharedWithTheRowBeforeAndAChangedOneDecoded)
{
    const char* texts[] = {"cash", "cash", "card", "cas", "installment", "installment", "", "", "কিস্তি", "cash"};
    int k = 0;
    for (const char* t : texts)
        c.execute(u"INSERT INTO v VALUES (?, ?)"_s, {++k, QString::fromUtf8(t)});
    Statement st = c.prepare(u"SELECT x FROM v ORDER BY k"_s);
    RepeatedText repeated;
    QString before;
    int row = 0;
    while (st.step()) {
        SCOPED_TRACE(row);
        const QString got = repeated.of(st.readUtf8(0, u"v.x"));
        EXPECT_EQ(got, QString::fromUtf8(texts[row]));
        const bool sameAsBefore = row > 0 && std::string_view(texts[row]) == texts[row - 1];
        if (sameAsBefore && !got.isEmpty())
            EXPECT_TRUE(got.isSharedWith(before));
        before = got;
        ++row;
    }
    EXPECT_EQ(row, 10);
}

// The typed text readers give each row its own value and share a short text with the
// same column's row above when it held the same one (also the same digits stored once as
// text, once as a number), never with the other column's equal text, nor a text too long
// to be kept. A change made to one row's text never reaches another row's.
TEST_F(StatementReaderTest, TheTextReadersShareARepeatOfTheColumnAboveAndNothingElse)
{
    c.execute(u"CREATE TABLE t (k INTEGER PRIMARY KEY, a, b)"_s);
    const QString longText = QString(u"a long note of many words "_s).repeated(3);
    const QString rows[] = {
        u"'pcs', 'pcs'"_s,
        u"'pcs', 'kg'"_s,  // b changes, a repeats
        u"'box', 'kg'"_s,  // a changes to a text of the same length
        u"NULL, 'kg'"_s,
        u"'pcs', NULL"_s,  // a repeats across a NULL
        u"'12', 12"_s,     // the same digits, as text and as a number
        u"12, '12'"_s,
        u"'', ''"_s,
        u"NULL, ''"_s,
        u"'%1', '%1'"_s.arg(longText),
        u"'%1', 'কেজি'"_s.arg(longText),
        u"'কেজি', 'কেজি'"_s,
    };
    int k = 0;
    for (const QString& r : rows)
        c.execute(u"INSERT INTO t VALUES (%1, %2)"_s.arg(++k).arg(r));

    Statement expected = c.prepare(u"SELECT a, b FROM t ORDER BY k"_s);
    std::vector<std::array<QVariant, 2>> want;
    while (expected.step())
        want.push_back({expected.value(0), expected.value(1)});
    ASSERT_EQ(want.size(), std::size(rows));

    Statement st = c.prepare(u"SELECT a, b FROM t ORDER BY k"_s);
    std::array<std::optional<QString>, 2> above;
    size_t row = 0;
    while (st.step()) {
        for (int col = 0; col < 2; ++col) {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << col);
            const QVariant& v = want[row][size_t(col)];
            std::optional<QString> got = st.readTextOpt(col);
            ASSERT_EQ(bool(got), v.isValid());
            if (!got) {
                EXPECT_TRUE(st.readText(col, {}).isNull());
                above[size_t(col)].reset();
                continue;
            }
            EXPECT_EQ(*got, v.toString());
            EXPECT_FALSE(got->isNull());
            EXPECT_EQ(st.readText(col, u"t.x"), *got);
            const std::optional<QString>& prev = above[size_t(col)];
            // (Empty texts all share Qt's one empty string.)
            if (!got->isEmpty()) {
                const bool repeat = prev && *prev == *got && *got != longText;
                EXPECT_EQ(prev && got->isSharedWith(*prev), repeat);
            }
            // The other column's equal text is its own.
            const QString other = st.readText(1 - col, {});
            if (other == *got && !got->isEmpty())
                EXPECT_FALSE(got->isSharedWith(other));
            above[size_t(col)] = *got;
            // Changed in place here, the text the reader keeps for the next row stays.
            got->append(u'!');
        }
        ++row;
    }
    EXPECT_EQ(row, std::size(rows));
}

// The local time of a value follows the zone of the run that reads it: the same cached
// statement run again after a change of zone, or stepped again past its end (the engine
// starts it anew), gives the new zone's time.
TEST_F(StatementReaderTest, ANewRunReadsTheLocalTimeOfTheCurrentZone)
{
    c.execute(u"INSERT INTO v (k, x) VALUES (1, 1700000000), (2, 1700000000)"_s); // 22:13:20 UTC
    const QString sql = u"SELECT x FROM v ORDER BY k"_s;
    const auto clock = [](const QDateTime& t) { return t.toString(u"HH:mm:ss"_s); };

    setZone("Asia/Dhaka");
    {
        Statement st = c.prepare(sql);
        ASSERT_TRUE(st.step());
        EXPECT_EQ(clock(st.readDateTime(0, u"v.x")), u"04:13:20"_s);
        ASSERT_TRUE(st.step());
        EXPECT_EQ(clock(*st.readDateTimeOpt(0)), u"04:13:20"_s);
    }
    setZone("America/St_Johns");
    {
        Statement st = c.prepare(sql);
        ASSERT_TRUE(st.step());
        EXPECT_EQ(clock(st.readDateTime(0, u"v.x")), u"18:43:20"_s);
        EXPECT_EQ(st.readDateTime(0, u"v.x").offsetFromUtc(), -3 * 3600 - 1800);
        ASSERT_TRUE(st.step());
        ASSERT_FALSE(st.step());

        // The same statement object, stepped past its end, runs again.
        setZone("Asia/Dhaka");
        ASSERT_TRUE(st.step());
        EXPECT_EQ(clock(st.readDateTime(0, u"v.x")), u"04:13:20"_s);
        EXPECT_EQ(clock(*st.readDateTimeOpt(0)), u"04:13:20"_s);
    }
}

} // namespace statement_reader_test
} // namespace brovan
