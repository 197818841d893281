/*
 * Checks how text typed into an amount or quantity field becomes a number, and how a refusal is
 * reported. Tables of texts run through one parameterized test of `readTypedNumber`, which yields
 * a value or nothing. Separate tests then cover `checkTypedNumber`, which adds a rule such as
 * Positive or Percent and gives an error key, and the cap test for figures that were computed, not
 * typed. The last test changes the language of the shared `Localization` instance, so it has to
 * put the old one back.
 */
#include "core/l10n/localization.h"
#include "core/utils/typed_number.h"

#include <gtest/gtest.h>
#include <limits>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace {

struct ReadCase {
    QString text;
    // Empty means the text must be refused; a refusal is never written as 0, since "-0" is a valid
    // text that reads as 0.
    std::optional<double> expected;
};
class TypedNumberRead : public ::testing::TestWithParam<ReadCase> { };

TEST_P(TypedNumberRead, BengaliAndLatinDigitsAlikeAndNothingElse)
{
    const auto& c = GetParam();
    const auto v = readTypedNumber(c.text);
    // Has to be an ASSERT: it ends the test on a mismatch, so once `v` holds a value the
    // dereference of `c.expected` below is valid too.
    ASSERT_EQ(v.has_value(), c.expected.has_value()) << qPrintable(c.text);
    if (v)
        EXPECT_DOUBLE_EQ(*v, *c.expected) << qPrintable(c.text);
}

// Besides plain figures this holds forms that strtod would take and a typed amount must not: "1e5"
// (100000), "0x10" (16), "inf" and "nan". A bare point on one side is fine (".5", "5."), but at
// least one digit is needed, so "." and "-" are refused.
INSTANTIATE_TEST_SUITE_P(Texts, TypedNumberRead, ::testing::Values(
    ReadCase{u"500"_s, 500}, ReadCase{u"৫০০"_s, 500}, ReadCase{u" ২.৫ "_s, 2.5},
    ReadCase{u"১,০০,০০০"_s, 100000}, ReadCase{u"1,000,000.50"_s, 1000000.5},
    ReadCase{u"-5"_s, -5}, ReadCase{u"−5"_s, -5}, ReadCase{u"+7"_s, 7}, ReadCase{u".5"_s, 0.5},
    ReadCase{u"5."_s, 5}, ReadCase{u"৳২০০"_s, 200}, ReadCase{u"-0"_s, 0},
    ReadCase{u""_s, std::nullopt}, ReadCase{u"abc"_s, std::nullopt}, ReadCase{u"1e5"_s, std::nullopt},
    ReadCase{u"inf"_s, std::nullopt}, ReadCase{u"nan"_s, std::nullopt}, ReadCase{u"1.2.3"_s, std::nullopt},
    ReadCase{u"--5"_s, std::nullopt}, ReadCase{u"-"_s, std::nullopt}, ReadCase{u"."_s, std::nullopt},
    ReadCase{u",5"_s, std::nullopt}, ReadCase{u"5,"_s, std::nullopt}, ReadCase{u"1,,0"_s, std::nullopt},
    ReadCase{u"1.5,0"_s, std::nullopt}, ReadCase{u"12abc"_s, std::nullopt}, ReadCase{u"0x10"_s, std::nullopt}));

// Separators only in the two groupings written here: threes (1,000,000) or a three
// last with twos before it (10,00,000). A comma elsewhere is a typo, most often a
// decimal comma, and reading it away would multiply the amount.
INSTANTIATE_TEST_SUITE_P(Groupings, TypedNumberRead, ::testing::Values(
    ReadCase{u"1,000"_s, 1000}, ReadCase{u"10,000"_s, 10000}, ReadCase{u"100,000"_s, 100000},
    ReadCase{u"1,000,000"_s, 1000000}, ReadCase{u"10,00,000"_s, 1000000}, ReadCase{u"1,00,000"_s, 100000},
    ReadCase{u"12,34,567.89"_s, 1234567.89}, ReadCase{u"-1,234.5"_s, -1234.5}, ReadCase{u"১০,০০,০০০"_s, 1000000},
    ReadCase{u"৳1,000"_s, 1000}, ReadCase{u"1,000."_s, 1000},
    ReadCase{u"1,5"_s, std::nullopt}, ReadCase{u"2,50"_s, std::nullopt}, ReadCase{u"10,00"_s, std::nullopt},
    ReadCase{u"1,2,3"_s, std::nullopt}, ReadCase{u"1,0000"_s, std::nullopt}, ReadCase{u"1000,000"_s, std::nullopt},
    ReadCase{u"1,000,00"_s, std::nullopt}, ReadCase{u"1,00,0000"_s, std::nullopt}, ReadCase{u"100,00,000"_s, std::nullopt},
    ReadCase{u"1,00,000,000"_s, std::nullopt}, ReadCase{u"1,000,00,000"_s, std::nullopt}, ReadCase{u"১,৫"_s, std::nullopt},
    ReadCase{u"1,000.5,0"_s, std::nullopt}));

// The taka sign marks an amount before or after it; inside the digits it is a typo, and
// reading past it would join two figures into one ("5৳50" as 550).
INSTANTIATE_TEST_SUITE_P(TakaSign, TypedNumberRead, ::testing::Values(
    ReadCase{u"৳500"_s, 500}, ReadCase{u"500৳"_s, 500}, ReadCase{u"৳ 1,250.50"_s, 1250.5}, ReadCase{u"৫০ ৳"_s, 50},
    ReadCase{u"5৳50"_s, std::nullopt}, ReadCase{u"1৳000"_s, std::nullopt}, ReadCase{u"৳৳5"_s, std::nullopt},
    ReadCase{u"৳5৳"_s, std::nullopt}, ReadCase{u"-৳5"_s, std::nullopt}, ReadCase{u"৳"_s, std::nullopt}));

// One cap for every typed amount and quantity, well inside what a double holds to the
// paisa; the cap itself is accepted, a hair above it is not.
INSTANTIATE_TEST_SUITE_P(Cap, TypedNumberRead, ::testing::Values(
    ReadCase{u"1000000000000"_s, 1e12}, ReadCase{u"-1000000000000"_s, -1e12},
    ReadCase{u"999999999999.99"_s, 999999999999.99}, ReadCase{u"1000000000000.01"_s, std::nullopt},
    ReadCase{u"12345678901234567.89"_s, std::nullopt}, ReadCase{QString(308, u'9'), std::nullopt},
    ReadCase{u"-"_s + QString(400, u'9'), std::nullopt}));

// Each refusal is told apart by its key, so the user learns what to correct.
TEST(TypedNumberCheck, RulesRefuseWithAReasonNeverZero)
{
    EXPECT_EQ(checkTypedNumber(u"-5"_s, NumberRule::NonNegative).errorKey, u"app.number_negative"_s);
    EXPECT_FALSE(checkTypedNumber(u"-5"_s, NumberRule::NonNegative).ok());
    EXPECT_EQ(checkTypedNumber(u"0"_s, NumberRule::Positive).errorKey, u"app.number_not_positive"_s);
    EXPECT_EQ(checkTypedNumber(u"abc"_s, NumberRule::Signed).errorKey, u"app.number_invalid"_s);
    // Blanks alone count as empty, not as an invalid number.
    EXPECT_EQ(checkTypedNumber(u"  "_s, NumberRule::Signed).errorKey, u"app.number_empty"_s);
    // The third argument is the value an empty text stands for; without it, as in the line above,
    // empty is an error.
    EXPECT_EQ(checkTypedNumber(u""_s, NumberRule::NonNegative, 0.0).value, 0.0);
    EXPECT_EQ(checkTypedNumber(u"২"_s, NumberRule::Positive).value, 2.0);
    EXPECT_EQ(checkTypedNumber(u"-৫"_s, NumberRule::Signed).value, -5.0);
    EXPECT_EQ(checkTypedNumber(u"12345678901234567.89"_s, NumberRule::NonNegative).errorKey, u"app.number_too_large"_s);
    // 308 nines still fit in a finite double, so a test for infinity alone would let them through;
    // the cap refuses them.
    EXPECT_EQ(checkTypedNumber(QString(308, u'9'), NumberRule::Signed).errorKey, u"app.number_too_large"_s);
    // With the commas simply dropped, "1,5" would read as 15 and "2,50" as 250.
    for (const QString& misgrouped : {u"1,5"_s, u"2,50"_s, u"10,00"_s, u"1,2,3"_s, u"১,৫"_s})
        EXPECT_EQ(checkTypedNumber(misgrouped, NumberRule::Signed).errorKey, u"app.number_grouping"_s) << qPrintable(misgrouped);
    EXPECT_EQ(checkTypedNumber(u",5"_s, NumberRule::Signed).errorKey, u"app.number_grouping"_s);
    // The comma is misplaced here as well, but the letter decides: the text is no number at all,
    // so the key is not the grouping one.
    EXPECT_EQ(checkTypedNumber(u"1,x"_s, NumberRule::Signed).errorKey, u"app.number_invalid"_s);
    // Percent runs from 0 to 100 with 100 itself allowed; below zero it shares the key of
    // NonNegative.
    EXPECT_EQ(checkTypedNumber(u"250"_s, NumberRule::Percent).errorKey, u"app.number_over_100"_s);
    EXPECT_EQ(checkTypedNumber(u"-1"_s, NumberRule::Percent).errorKey, u"app.number_negative"_s);
    EXPECT_EQ(checkTypedNumber(u"100"_s, NumberRule::Percent).value, 100.0);
}

TEST(TypedNumberCheck, WorkedOutFiguresAreFiniteAndWithinTheCap)
{
    EXPECT_TRUE(withinTypedNumberCap(kTypedNumberMax));
    EXPECT_TRUE(withinTypedNumberCap(-kTypedNumberMax));
    EXPECT_TRUE(withinTypedNumberCap(0));
    EXPECT_FALSE(withinTypedNumberCap(kTypedNumberMax * 2));
    EXPECT_FALSE(withinTypedNumberCap(std::numeric_limits<double>::infinity()));
    // Every ordered comparison with NaN is false, so a check written only as "greater than the
    // cap" would accept it.
    EXPECT_FALSE(withinTypedNumberCap(std::numeric_limits<double>::quiet_NaN()));
}

TEST(TypedNumberCheck, TheReasonIsTranslatedAndNamesTheField)
{
    auto& l10n = Localization::instance();
    // Stops here if the texts do not load, before the language is changed.
    ASSERT_TRUE(l10n.loadBundled());
    const QString before = l10n.language();
    l10n.setLanguage(u"en"_s);
    const auto bad = checkTypedNumber(u"abc"_s, NumberRule::NonNegative);
    EXPECT_EQ(bad.error(), u"This is not a number"_s);
    // The field's name is put before the reason exactly as passed.
    EXPECT_EQ(bad.error(u"Price"_s), u"Price: This is not a number"_s);
    l10n.setLanguage(u"bn"_s);
    EXPECT_EQ(checkTypedNumber(u"-1"_s, NumberRule::NonNegative).error(), u"এটি ঋণাত্মক হতে পারে না"_s);
    // An accepted number has an empty message.
    EXPECT_TRUE(checkTypedNumber(u"1"_s, NumberRule::NonNegative).error().isEmpty());
    // The checks since the switch are EXPECTs, which carry on after a failure, so this line is
    // still reached; an ASSERT among them could leave later tests in Bengali.
    l10n.setLanguage(before);
}

} // namespace
