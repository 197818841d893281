#include "core/domain/unit_library.h"

#include <gtest/gtest.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace {

const auto& defaults = defaultConversions();

TEST(Units, TableAndAliases)
{
    EXPECT_EQ(allUnits().size(), 34);
    EXPECT_EQ(defaults.size(), 13);
    EXPECT_EQ(unitLabel(u"KG"_s), u"কেজি"_s);
    EXPECT_EQ(unitLabel(u" kg"_s), u" kg"_s); // not trimmed
    EXPECT_EQ(unitLabel(u"widget"_s), u"widget"_s);
    EXPECT_EQ(unitLabel(u""_s), u""_s);
    EXPECT_EQ(unitLabel(u"sq ft"_s), u"বর্গফুট"_s);
    EXPECT_EQ(unitLabel(u"month"_s), u"দিন"_s);
    EXPECT_EQ(unitType(u"widget"_s), UnitType::measure);
    EXPECT_EQ(unitType(u"ডজন"_s), UnitType::count);
    EXPECT_TRUE(isCountUnit(u"দিন"_s));
    EXPECT_FALSE(isCountUnit(u"hour"_s));
    EXPECT_EQ(toString(UnitType::count), u"UnitType.count"_s);
    EXPECT_FALSE(unitDef(u""_s).has_value());
    EXPECT_EQ(unitDef(u"Pcs"_s)->labelEn, u"Piece"_s);
}

TEST(Units, SubUnits)
{
    const auto yard = subUnitOf(u"গজ"_s, defaults);
    ASSERT_TRUE(yard.has_value());
    EXPECT_EQ(yard->factor, 16);
    EXPECT_EQ(yard->unit, u"গিরা"_s);
    EXPECT_FALSE(subUnitOf(u"পোয়া"_s, defaults).has_value()); // factor below 1
    EXPECT_EQ(unitLabelWithSub(u"ডজন"_s, defaults), u"ডজন (১২ পিস)"_s);
    EXPECT_EQ(unitLabelWithSub(u"মিটার"_s, defaults), u"মিটার (৩.২৮১ ফুট)"_s);
    EXPECT_EQ(unitLabelWithSub(u"পিস"_s, defaults), u"পিস"_s);
}

TEST(Units, ShorthandBothWays)
{
    EXPECT_EQ(toMixedShorthand(2.5, 12), u"2-6"_s);
    EXPECT_EQ(toMixedShorthand(3, 12), u"3"_s);
    EXPECT_EQ(toMixedShorthand(0, 12), u""_s);
    EXPECT_EQ(toMixedShorthand(2.5, 1000), u"2-500"_s);
    EXPECT_EQ(toMixedShorthand(1.0 / 3, 3), u"0-1"_s);
    // Read with 12 to the unit (a dozen): a text that does not read is refused with its
    // reason, never read as 0 (which would take the line out). A leading "-" is a minus.
    struct Case {
        QString text;
        std::optional<double> expected;
        const char* reason = "";
    };
    const Case cases[] = {{u"২-৬"_s, 2.5}, {u"2 - 6"_s, 2.5}, {u""_s, 0}, {u"  "_s, 0}, {u"3.25"_s, 3.25},
        {u"2-"_s, 2}, {u"0-6"_s, 0.5}, {u"1,000"_s, 1000}, {u"১০,০০,০০০"_s, 1e6},
        {u"-6"_s, std::nullopt, "app.number_negative"}, {u"−6"_s, std::nullopt, "app.number_negative"},
        {u"-3.25x"_s, std::nullopt, "app.number_negative"}, {u"-"_s, std::nullopt, "app.number_invalid"},
        {u"abc"_s, std::nullopt, "app.number_invalid"}, {u"x-6"_s, std::nullopt, "app.number_invalid"},
        {u"2-x"_s, std::nullopt, "app.number_invalid"}, {u"1-2-3"_s, std::nullopt, "app.number_invalid"},
        {u"1.5.2"_s, std::nullopt, "app.number_invalid"}, {u"1,5"_s, std::nullopt, "app.number_grouping"},
        {u"1e3"_s, std::nullopt, "app.number_invalid"}, {QString(20, u'9'), std::nullopt, "app.number_too_large"},
        {u"999999999999-24"_s, std::nullopt, "app.number_too_large"}};
    for (const auto& c : cases) {
        const TypedNumber got = parseMixedQty(c.text, 12);
        EXPECT_EQ(got.value, c.expected) << qPrintable(c.text);
        EXPECT_EQ(got.errorKey, QString::fromLatin1(c.reason)) << qPrintable(c.text);
    }
    EXPECT_EQ(parseMixedQty(u"4-6"_s, 0).value, 4.0); // no division by zero
}

TEST(Units, BaseQuantityText)
{
    EXPECT_EQ(formatBaseQty(u"কেজি"_s, defaults, 2.5), u"২ কেজি ৫০০ গ্রাম"_s);
    EXPECT_EQ(formatBaseQty(u"কেজি"_s, defaults, 0.25), u"২৫০ গ্রাম"_s);
    EXPECT_EQ(formatBaseQty(u"কেজি"_s, defaults, 3), u"৩ কেজি"_s);
    EXPECT_EQ(formatBaseQty(u"kg"_s, defaults, 3), u"৩ কেজি"_s);
    EXPECT_EQ(formatBaseQty(u"ডজন"_s, defaults, 2.5), u"২.৫ ডজন"_s); // a count unit is never split
    EXPECT_EQ(formatBaseQty(u"বাক্স"_s, {}, 1.23456), u"১.২৩৫ বাক্স"_s);
    EXPECT_EQ(trimZeros(12), u"12"_s);
    EXPECT_EQ(trimZeros(0.933), u"0.933"_s);
    EXPECT_EQ(fromBnDigits(u"১২৩.৪"_s), u"123.4"_s);
    EXPECT_EQ(toBnDigits(u"a1"_s), u"a১"_s);
}

// A quantity a hair below a whole unit (the dust a sum of doubles leaves, or a rest that
// rounds up to the whole sub-unit count) is shown as the whole unit, in the quantity box
// and in the line's base quantity alike, and the box's text reads back as that quantity.
TEST(Units, ARestThatRoundsToAWholeUnitIsCarried)
{
    const struct {
        double quantity;
        const char* shorthand;
        const char16_t* base;
    } cases[] = {
        {1.9999999999999998, "2", u"২ কেজি"},
        {0.9999999999999999, "1", u"১ কেজি"},
        {2.9999999, "3", u"৩ কেজি"},
        {2.9994, "2-999.4", u"২ কেজি ৯৯৯.৪ গ্রাম"}, // a rest that stays a rest
        {0.5, "0-500", u"৫০০ গ্রাম"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quantity);
        const QString shorthand = toMixedShorthand(c.quantity, 1000);
        EXPECT_EQ(shorthand, QString::fromLatin1(c.shorthand));
        EXPECT_EQ(formatBaseQty(u"কেজি"_s, defaults, c.quantity), QString::fromUtf16(c.base));
        EXPECT_NEAR(*parseMixedQty(shorthand, 1000).value, c.quantity, 1e-6);
    }
    EXPECT_EQ(toMixedShorthand(0.999, 0), u"0"_s); // no sub-unit: nothing to carry
}

TEST(Units, DedupeAndConversions)
{
    EXPECT_EQ(dedupeUnits({u"pcs"_s, u"পিস"_s, u""_s, u"kg"_s}), (QStringList{u"পিস"_s, u"কেজি"_s}));
    EXPECT_EQ(dedupeUnits({u"thing"_s, u"thing"_s}), (QStringList{u"thing"_s}));
    const auto forList = defaultConversionsFor({u"গজ"_s, u"ফুট"_s, u"ইঞ্চি"_s});
    ASSERT_EQ(forList.size(), 2);
    EXPECT_EQ(forList.at(0), (Conversion{u"গজ"_s, u"ফুট"_s, 3}));
    EXPECT_EQ(forList.at(1), (Conversion{u"ফুট"_s, u"ইঞ্চি"_s, 12}));
    const QList<Conversion> company{{u"ডজন"_s, u"পিস"_s, 10}};
    const auto merged = effectiveConversions(company);
    ASSERT_EQ(merged.size(), 13);
    EXPECT_EQ(merged.at(0).factor, 10);
    EXPECT_EQ(merged.at(1).fromUnit, u"হালি"_s);
}

} // namespace
