/*
 * Exercises the formatting helpers that turn doubles, moments and days into shown or stored text,
 * along with the rounding beneath them. The rounding table calls Rounding directly, while the
 * other tests go through Fmt, whose output depends on the current language, the money decimals and
 * the currency symbol switch. Those settings are shared by the whole process, so tests set what
 * they need and the fixture restores them afterwards. The relative-time test also replaces the
 * clock and the translation tables, and the settings test feeds parsed JSON through the same
 * switches that the money tests set directly.
 */
#include "core/l10n/localization.h"
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "support/test_platform.h"

#include <QJsonDocument>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <limits>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace {

// Pins language and money settings for one test and puts them back after.
class FmtTest : public ::testing::Test {
protected:
    // The language lives in a singleton that outlasts the test, so it is read here, before a test
    // body can change it.
    void SetUp() override { previous = Localization::instance().language(); }
    void TearDown() override
    {
        Localization::instance().setLanguage(previous);
        // The money settings go back to fixed values, two decimals with the symbol shown, not to
        // whatever held before the test. Tests that set neither count on these values.
        Fmt::setMoneyDecimals(2);
        Fmt::setShowCurrencySymbol(true);
    }
    static void lang(const char* code) { Localization::instance().setLanguage(QString::fromLatin1(code)); }
    QString previous;
    // Built before SetUp and destroyed after TearDown, so its clock is in place for the whole test
    // body.
    test::TestPlatform platform;
};

// One input with the expected result of both roundings, so a row shows where they agree and where
// they part.
struct RoundCase {
    double value;
    int decimals;
    double halfUp;
    double ceil;
};

class RoundingTable : public ::testing::TestWithParam<RoundCase> { };

TEST_P(RoundingTable, SnapsBinaryErrorBeforeRounding)
{
    const auto c = GetParam();
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so the decimal literals in the table
    // need not match the computed doubles bit for bit.
    EXPECT_DOUBLE_EQ(Rounding::halfUp(c.value, c.decimals), c.halfUp) << c.value;
    EXPECT_DOUBLE_EQ(Rounding::ceilTo(c.value, c.decimals), c.ceil) << c.value;
}

// The first row guards the ceiling: without the snap, the tiny excess over 110010 paisa would push
// it up to 1100.11. The row 1100.101 separates the two roundings, since half up drops the last
// digit to give 1100.10 while the ceiling gives 1100.11. The last row carries through all its
// digits into a longer number.
INSTANTIATE_TEST_SUITE_P(Cases, RoundingTable,
    ::testing::Values(RoundCase{3300.30 / 3, 2, 1100.10, 1100.10}, // 110010.00000000001 paisa
        RoundCase{1.005, 2, 1.01, 1.01},                              // 100.49999999999999 paisa
        RoundCase{2.675, 2, 2.68, 2.68},
        RoundCase{0.125, 2, 0.13, 0.13},
        RoundCase{12.5 * 99.99 / 100, 4, 12.4988, 12.4988}, // 12.49875
        RoundCase{-2.5, 0, -2, -2},                          // half up goes towards +inf
        RoundCase{1100.101, 2, 1100.10, 1100.11},
        RoundCase{99999999.995, 2, 100000000.0, 100000000.0}));

// Grouping takes the last three digits and then pairs, so 1234567.5 becomes 12,34,567.50. The
// minus stands before the symbol.
TEST_F(FmtTest, MoneyGroupsInLakhsWithSignSymbolAndDigits)
{
    struct Case {
        const char* lang;
        int decimals;
        bool symbol;
        double value;
        const char16_t* expected;
    };
    // Negative halves move away from zero here, because the magnitude is rounded: -0.5 with no
    // decimals shows as -1, whereas Rounding::halfUp takes -2.5 to -2. NaN shows as a plain zero.
    const Case cases[] = {
        {"en", 2, true, 1234567.5, u"৳12,34,567.50"},
        {"bn", 2, true, 1234567.5, u"৳১২,৩৪,৫৬৭.৫০"},
        {"en", 2, true, -123456.5, u"-৳1,23,456.50"},
        {"en", 0, true, 123456.5, u"৳1,23,457"},
        {"en", 2, false, -123456.5, u"-1,23,456.50"},
        {"en", 0, true, -0.4, u"৳0"}, // the sign follows the rounded figure: no "-৳0"
        {"en", 0, true, -0.5, u"-৳1"},
        {"en", 2, true, -0.004, u"৳0.00"},
        {"en", 2, true, -0.005, u"-৳0.01"},
        {"en", 2, true, -1e-17, u"৳0.00"},
        {"bn", 2, true, -0.004, u"৳০.০০"},
        {"en", 2, true, 0, u"৳0.00"},
        {"en", 2, true, 999, u"৳999.00"},
        {"en", 2, true, 1000, u"৳1,000.00"},
        {"en", 2, true, 100000, u"৳1,00,000.00"},
        {"en", 2, true, 123456789012.0, u"৳1,23,45,67,89,012.00"},
        {"en", 2, true, 3300.30 / 3, u"৳1,100.10"},
        {"en", 2, true, 1.005, u"৳1.01"},
        {"en", 2, true, std::numeric_limits<double>::quiet_NaN(), u"৳0.00"},
    };
    // All three settings are applied for each row before formatting, so no row depends on the one
    // before it.
    for (const auto& c : cases) {
        lang(c.lang);
        Fmt::setMoneyDecimals(c.decimals);
        Fmt::setShowCurrencySymbol(c.symbol);
        EXPECT_EQ(Fmt::money(c.value), QString::fromUtf16(c.expected)) << c.value << " " << c.lang;
    }
}

// Screens (money, amount) and documents and filled fields (fixed) round alike: half up on
// the magnitude after the snap, so a binary half such as 2.675 (2.67499999...) prints the
// same everywhere, and a figure that rounds to nothing carries no minus.
TEST_F(FmtTest, ScreensAndDocumentsRoundAlike)
{
    struct Case {
        double value;
        const char* fixed;
        const char16_t* money;
    };
    // The value 2.674999 must stay at 2.67, which limits how far the snap may reach: it repairs
    // binary error but does not lift a figure truly below the half. Infinity prints as zero.
    const Case cases[] = {
        {2.675, "2.68", u"৳2.68"},
        {1.005, "1.01", u"৳1.01"},
        {292.505, "292.51", u"৳292.51"},
        {-2.675, "-2.68", u"-৳2.68"},
        {3300.30 / 3, "1100.10", u"৳1,100.10"},
        {0.1 + 0.2 - 0.3, "0.00", u"৳0.00"},
        {-0.004, "0.00", u"৳0.00"},
        {-0.0, "0.00", u"৳0.00"},
        {-0.005, "-0.01", u"-৳0.01"},
        {2.674999, "2.67", u"৳2.67"},
        {std::numeric_limits<double>::infinity(), "0.00", u"৳0.00"},
    };
    // Only the language is set; the expected texts also need two decimals and the symbol on.
    lang("en");
    for (const auto& c : cases) {
        EXPECT_EQ(Fmt::fixed(c.value), QString::fromLatin1(c.fixed)) << c.value;
        EXPECT_EQ(Fmt::money(c.value), QString::fromUtf16(c.money)) << c.value;
        // The expected amount is the money text with the taka sign taken out, which ties the two
        // functions together: same grouping, digits and minus, no symbol.
        EXPECT_EQ(Fmt::amount(c.value), QString::fromUtf16(c.money).remove(QChar(0x09F3))) << c.value;
    }
    EXPECT_EQ(Fmt::fixed(2.5, 0), u"3"_s);
    EXPECT_EQ(Fmt::fixed(-0.4, 0), u"0"_s);
    lang("bn");
    EXPECT_EQ(Fmt::fixed(2.675), u"2.68"_s); // Latin digits: a field's text, a body's value
}

TEST_F(FmtTest, WholeAbsAmountQtyAndCount)
{
    lang("en");
    EXPECT_EQ(Fmt::moneyWhole(2.5), u"৳3"_s);
    EXPECT_EQ(Fmt::moneyWhole(-2.5), u"-৳3"_s);
    EXPECT_EQ(Fmt::moneyWhole(1234567.49), u"৳12,34,567"_s);
    // The sign is dropped, so -12 must read exactly as 12 does.
    EXPECT_EQ(Fmt::moneyAbs(-12), Fmt::money(12));
    EXPECT_EQ(Fmt::amount(-1234.5), u"-1,234.50"_s);
    // amount follows this setting, so 1234.5 rounds up to 1,235.
    Fmt::setMoneyDecimals(0);
    EXPECT_EQ(Fmt::amount(1234.5), u"1,235"_s);
    EXPECT_EQ(Fmt::moneyWhole(1234.4), u"৳1,234"_s); // whole whatever the setting
    Fmt::setMoneyDecimals(2);
    // Quantities keep at most three decimals and lose trailing zeros: 1.23456 gives 1.235 and 3.0
    // gives 3. As with money, -0.0001 rounds to nothing and shows no minus.
    EXPECT_EQ(Fmt::qty(2.5), u"2.5"_s);
    EXPECT_EQ(Fmt::qty(3.0), u"3"_s);
    EXPECT_EQ(Fmt::qty(1.23456), u"1.235"_s);
    EXPECT_EQ(Fmt::qty(123456.1), u"1,23,456.1"_s);
    EXPECT_EQ(Fmt::qty(-0.0001), u"0"_s);
    EXPECT_EQ(Fmt::qty(-2.25), u"-2.25"_s);
    EXPECT_EQ(Fmt::count(100000), u"1,00,000"_s);
    lang("bn");
    EXPECT_EQ(Fmt::count(100000), u"১,০০,০০০"_s);
    EXPECT_EQ(Fmt::qty(2.5), u"২.৫"_s);
}

TEST_F(FmtTest, DatesInBothLanguages)
{
    // Built in the business zone, so the day and hour written here are the ones expected in the
    // text.
    const QDateTime t(QDate(2025, 3, 5), QTime(9, 7), BusinessDay::zone());
    lang("en");
    EXPECT_EQ(Fmt::date(t), u"05-03-2025"_s);
    EXPECT_EQ(Fmt::isoDate(t), u"2025-03-05"_s);
    EXPECT_EQ(Fmt::dateTime(t), u"05-03-2025 09:07"_s);
    EXPECT_EQ(Fmt::dateShort(t), u"5 Mar, 2025"_s);
    EXPECT_EQ(Fmt::date(QDateTime()), u"—"_s);
    EXPECT_EQ(Fmt::dateShort(QDateTime()), u"—"_s);
    // A valid moment with no day in the business zone (the end of Qt's range, as a
    // damaged stored number gives it) shows the empty mark in every form, not a month
    // read from before the start of its table.
    const QDateTime pastTheRange = QDateTime::fromSecsSinceEpoch(std::numeric_limits<qint64>::max() / 1000, QTimeZone::utc());
    ASSERT_TRUE(pastTheRange.isValid());
    // Whether this instant still has a day depends on the business zone, so the empty mark is
    // expected only where dayOf finds none.
    if (!BusinessDay::dayOf(pastTheRange).isValid()) {
        EXPECT_EQ(Fmt::date(pastTheRange), u"—"_s);
        EXPECT_EQ(Fmt::dateShort(pastTheRange), u"—"_s);
        EXPECT_EQ(Fmt::dateLong(pastTheRange), u"—"_s);
    }
    // Taken while the language is English and compared again after the switch to Bengali, so
    // equality shows that the language has no effect.
    const QString longEn = Fmt::dateLong(t); // Bengali whatever the language
    lang("bn");
    EXPECT_EQ(Fmt::date(t), u"০৫-০৩-২০২৫"_s);
    EXPECT_EQ(Fmt::isoDate(t), u"2025-03-05"_s);
    EXPECT_EQ(Fmt::dateShort(t), u"৫ মার্চ, ২০২৫"_s);
    EXPECT_EQ(Fmt::dateLong(t), longEn);
    // Only the day, the year and the absence of the English month are pinned, not the Bengali
    // month's spelling.
    EXPECT_TRUE(longEn.startsWith(u"০৫ "_s)) << qPrintable(longEn);
    EXPECT_TRUE(longEn.endsWith(u" ২০২৫"_s));
    EXPECT_FALSE(longEn.contains(u"Mar"_s));
}

// The day's digits are written by hand: the same text as the date format, padded, at the
// ends of the years it writes and past them.
TEST_F(FmtTest, IsoDateOfADayIsTheFormatsText)
{
    for (const QDate& d : {QDate(2026, 1, 2), QDate(1, 1, 1), QDate(9, 9, 9), QDate(999, 12, 31), QDate(1000, 10, 10),
             QDate(2024, 2, 29), QDate(9999, 12, 31), QDate(10000, 1, 1), QDate(-5, 3, 4)})
        EXPECT_EQ(Fmt::isoDate(d), d.toString(u"yyyy-MM-dd"_s)) << d.year();
    // Literal texts check the zero padding without leaning on QDate::toString: year 7 is written
    // 0007.
    EXPECT_EQ(Fmt::isoDate(QDate(2026, 1, 2)), u"2026-01-02"_s);
    EXPECT_EQ(Fmt::isoDate(QDate(7, 8, 9)), u"0007-08-09"_s);
    // An invalid day gives empty text, unlike the dash that date shows for an invalid moment.
    EXPECT_EQ(Fmt::isoDate(QDate()), QString());
}

TEST_F(FmtTest, DateOfAnInstantIsItsLocalDate)
{
    // 20:00 UTC is 02:00 the next day in Dhaka.
    const QDateTime utc(QDate(2025, 3, 5), QTime(20, 0), QTimeZone::utc());
    lang("en");
    EXPECT_EQ(Fmt::isoDate(utc), utc.toTimeZone(BusinessDay::zone()).date().toString(u"yyyy-MM-dd"_s));
    // The literal next day is asserted only when TZ names Dhaka; elsewhere the comparison above is
    // the whole check.
    if (qgetenv("TZ") == "Asia/Dhaka") {
        EXPECT_EQ(Fmt::isoDate(utc), u"2025-03-06"_s);
    }
}

TEST_F(FmtTest, AgoStepsFromMinutesToDates)
{
    lang("en");
    const QDateTime now(QDate(2025, 6, 1), QTime(12, 0));
    // ago measures from the platform's clock, so fixing it makes the offsets below exact.
    platform.clock->set(now);
    // The test supplies its own phrases, so the expected texts do not depend on the wording of the
    // bundled translations.
    Localization::instance().setTable(u"en"_s,
        QJsonDocument::fromJson(R"({"auto":{"just_now":"just now","minutes_ago":"{count} min ago",
            "hours_ago":"{count} h ago","days_ago":"{count} d ago"}})")
            .object());
    // The offsets sit on the edges between units: 59 seconds is still just now, 3540 seconds is 59
    // minutes, 3600 seconds becomes one hour, and seven days is the last count before the plain
    // date takes over.
    EXPECT_EQ(Fmt::ago(now.addSecs(-59)), u"just now"_s);
    EXPECT_EQ(Fmt::ago(now.addSecs(-59 * 60)), u"59 min ago"_s);
    EXPECT_EQ(Fmt::ago(now.addSecs(-60 * 60)), u"1 h ago"_s);
    EXPECT_EQ(Fmt::ago(now.addDays(-7)), u"7 d ago"_s);
    EXPECT_EQ(Fmt::ago(now.addDays(-8)), Fmt::date(now.addDays(-8)));
    // A moment ahead of the clock shows its date, not a negative count.
    EXPECT_EQ(Fmt::ago(now.addSecs(3600)), Fmt::date(now.addSecs(3600)));
    EXPECT_EQ(Fmt::ago(QDateTime()), u"—"_s);
    // A day is one day: the count picks the translation's form.
    Localization::instance().setTable(u"en"_s,
        QJsonDocument::fromJson(R"({"auto":{"days_ago":{"one":"{count} day ago","other":"{count} days ago"}}})").object());
    EXPECT_EQ(Fmt::ago(now.addDays(-1)), u"1 day ago"_s);
    EXPECT_EQ(Fmt::ago(now.addDays(-2)), u"2 days ago"_s);
    lang("bn"); // the count in the page's digits, the text the translation's
    Localization::instance().setTable(u"bn"_s,
        QJsonDocument::fromJson(R"({"auto":{"minutes_ago":"{count} মিনিট আগে","days_ago":"{count} দিন আগে"}})").object());
    EXPECT_EQ(Fmt::ago(now.addSecs(-5 * 60)), u"৫ মিনিট আগে"_s);
    EXPECT_EQ(Fmt::ago(now.addDays(-1)), u"১ দিন আগে"_s);
    // TearDown restores the language but not the tables, so the bundled ones are loaded again
    // here.
    Localization::instance().loadBundled();
}

TEST_F(FmtTest, ParseReadsIsoTextOnly)
{
    const QDateTime p = Fmt::parse(u"2025-03-05T10:00:00Z"_s);
    ASSERT_TRUE(p.isValid());
    // Compares instants, since the parsed value comes back in local time, as the next check
    // requires, while the expected one is in UTC.
    EXPECT_EQ(p.toMSecsSinceEpoch(), QDateTime(QDate(2025, 3, 5), QTime(10, 0), QTimeZone::utc()).toMSecsSinceEpoch());
    EXPECT_EQ(p.timeSpec(), Qt::LocalTime);
    EXPECT_FALSE(Fmt::parse(u"05/03/2025"_s).isValid());
    EXPECT_FALSE(Fmt::parse(QVariant()).isValid());
    // A text with no time must land on the same calendar day when read in the business zone.
    EXPECT_EQ(BusinessDay::dayOf(Fmt::parse(u"2025-03-05"_s)), QDate(2025, 3, 5));
    const QDateTime given(QDate(2024, 1, 2), QTime(3, 4));
    EXPECT_EQ(Fmt::parse(given), given);
}

TEST_F(FmtTest, SettingsDocumentSetsOnlyWellTypedValues)
{
    // The steps below build on each other: a refused value is recognised by the setting keeping
    // what the previous step left.
    auto apply = [](const char* json) { Fmt::applySettings(QJsonDocument::fromJson(json).toVariant()); };
    // The values are accepted inside a data object, as here, and also at the top level, as in the
    // next step.
    apply(R"({"data":{"priceDecimals":0,"showCurrencySymbol":false}})");
    EXPECT_EQ(Fmt::moneyDecimals(), 0);
    EXPECT_FALSE(Fmt::showCurrencySymbol());
    apply(R"({"priceDecimals":3})"); // any non-zero number turns decimals on (two shown)
    EXPECT_EQ(Fmt::moneyDecimals(), 2);
    // Strings are the wrong type for both keys, so decimals stay at two and the symbol stays off.
    apply(R"({"priceDecimals":"0","showCurrencySymbol":"yes"})");
    EXPECT_EQ(Fmt::moneyDecimals(), 2);
    EXPECT_FALSE(Fmt::showCurrencySymbol());
    apply(R"({"priceDecimals":0.7})"); // truncated to 0
    EXPECT_EQ(Fmt::moneyDecimals(), 0);
    // Past an int it is no setting (refused, not cast): the decimals stay off.
    apply(R"({"priceDecimals":1e300})");
    EXPECT_EQ(Fmt::moneyDecimals(), 0);
    // This is minus two to the 32nd power, below the range of a 32-bit int; the 0 left by 0.7 must
    // still hold.
    apply(R"({"priceDecimals":-4294967296})");
    EXPECT_EQ(Fmt::moneyDecimals(), 0);
    // An array holds no named settings, so nothing changes.
    apply(R"([1,2])");
    EXPECT_EQ(Fmt::moneyDecimals(), 0);
}

} // namespace
