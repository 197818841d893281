// The pure readers of the settings pages: the hub's two columns, the feature-flag
// defaults, the lenient numbers, the rate field and the custom-field list edits.
#include "features/settings/domain/settings_values.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace settings_values_test {

QJsonValue json(const char* text)
{
    // A scalar is no document for Qt: read it inside a list.
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

struct LayoutCase {
    const char* kinds; // h = header, t = any other child
    const char* left;
    const char* right;
};

QString indices(const QList<int>& list)
{
    QStringList out;
    for (int i : list)
        out << QString::number(i);
    return out.join(u',');
}

class SettingsLayoutTable : public ::testing::TestWithParam<LayoutCase> { };

TEST_P(SettingsLayoutTable, GroupsGoToTheShorterColumnTiesLeft)
{
    QList<bool> headers;
    for (const char* c = GetParam().kinds; *c; ++c)
        headers << (*c == 'h');
    const SettingsRead::Columns c = SettingsRead::settingsLayout(headers);
    EXPECT_EQ(indices(c.left), QString::fromLatin1(GetParam().left));
    EXPECT_EQ(indices(c.right), QString::fromLatin1(GetParam().right));
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsLayoutTable,
    ::testing::Values(LayoutCase{"", "", ""},
        // A list without a header still forms a first group.
        LayoutCase{"tt", "0,1", ""}, LayoutCase{"tthtt", "0,1", "2,3,4"},
        // Two headers in a row make a group of one header.
        LayoutCase{"hht", "0", "1,2"},
        // Equal counts put the next group on the left.
        LayoutCase{"htht", "0,1", "2,3"}, LayoutCase{"hththt", "0,1,4,5", "2,3"},
        // The hub's own shape: 19 general children, then groups of 3, 5, 5 and 3.
        LayoutCase{"htttttttttttttttttthtthtttthtttthtt", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18",
            "19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34"}));

TEST(SettingsFlags, DefaultOnAndDefaultOffFlagsReadAsTheFeaturesPageShowsThem)
{
    const QJsonObject none;
    for (const char* key : {"creditAndDueDate", "vatTax", "lowStockAlert"})
        EXPECT_TRUE(SettingsRead::featureFlagOn(none, QString::fromLatin1(key))) << key;
    for (const char* key : {"multiWarehouse", "salesRep", "multiCurrency", "tasks"})
        EXPECT_FALSE(SettingsRead::featureFlagOn(none, QString::fromLatin1(key))) << key;
    // Stored: only true is on; false, a text or a number is off, whatever the default.
    const QJsonObject stored{{u"vatTax"_s, false}, {u"tasks"_s, true}, {u"lowStockAlert"_s, u"true"_s},
        {u"creditAndDueDate"_s, 1}};
    EXPECT_FALSE(SettingsRead::featureFlagOn(stored, u"vatTax"_s));
    EXPECT_TRUE(SettingsRead::featureFlagOn(stored, u"tasks"_s));
    EXPECT_FALSE(SettingsRead::featureFlagOn(stored, u"lowStockAlert"_s));
    EXPECT_FALSE(SettingsRead::featureFlagOn(stored, u"creditAndDueDate"_s));
    // The two lenient flag kinds of the document.
    EXPECT_TRUE(SettingsRead::unlessFalse(QJsonValue()));
    EXPECT_TRUE(SettingsRead::unlessFalse(json("\"false\"")));
    EXPECT_FALSE(SettingsRead::unlessFalse(json("false")));
    EXPECT_FALSE(SettingsRead::onlyTrue(json("\"true\"")));
    EXPECT_TRUE(SettingsRead::onlyTrue(json("true")));
}

struct NumCase {
    const char* json;
    double num;
    int integerOr7;
};

class SettingsNumbers : public ::testing::TestWithParam<NumCase> { };

TEST_P(SettingsNumbers, LenientNumberAndWholeNumberReadings)
{
    const QJsonValue v = std::string(GetParam().json).empty() ? QJsonValue(QJsonValue::Undefined) : json(GetParam().json);
    EXPECT_DOUBLE_EQ(SettingsRead::num(v), GetParam().num) << GetParam().json;
    EXPECT_EQ(SettingsRead::integer(v, 7), GetParam().integerOr7) << GetParam().json;
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsNumbers,
    ::testing::Values(NumCase{"", 0, 7}, NumCase{"null", 0, 7}, NumCase{"\"3.5\"", 3.5, 7}, NumCase{"\" 4 \"", 4, 4},
        NumCase{"\"\"", 0, 7}, NumCase{"{\"a\": 1}", 0, 7}, NumCase{"[1]", 0, 7}, NumCase{"7", 7, 7},
        NumCase{"0", 0, 0}, NumCase{"\"0\"", 0, 0}, NumCase{"12", 12, 12}, NumCase{"\"abc\"", 0, 7},
        NumCase{"\"1e2\"", 100, 7}, NumCase{"\"inf\"", 0, 7}, NumCase{"\"nan\"", 0, 7}, NumCase{"true", 0, 7},
        // A whole-valued decimal cannot be told from the integer in QJsonValue.
        NumCase{"3.0", 3, 3}, NumCase{"2.5", 2.5, 7}));

TEST(SettingsRateField, StoredRateShowsAsItIsAndAnUntouchedSaveKeepsIt)
{
    EXPECT_EQ(SettingsRead::rateText(15.0), u"15"_s);
    EXPECT_EQ(SettingsRead::rateText(7.5), u"7.5"_s);
    EXPECT_EQ(SettingsRead::wholeText(12.6), u"13"_s);
    EXPECT_EQ(SettingsRead::wholeText(12.5), u"13"_s);
    EXPECT_EQ(SettingsRead::wholeText(-2.4), u"-2"_s);
    // Untouched: the stored rate, not the number the text reads as.
    EXPECT_DOUBLE_EQ(*SettingsRead::rateToWrite(u"7.5"_s, u"7.5"_s, 7.5).value, 7.5);
    EXPECT_DOUBLE_EQ(*SettingsRead::rateToWrite(u"0.1"_s, u"0.1"_s, 0.1).value, 0.1);
    // Typed: through the shared reader, Bengali digits read, a rate from 0 to 100; no
    // rate is refused with its reason, never replaced by another rate.
    EXPECT_DOUBLE_EQ(*SettingsRead::rateToWrite(u"৭.৫"_s, u"15"_s, 15).value, 7.5);
    EXPECT_EQ(SettingsRead::rateToWrite(u"-3"_s, u"15"_s, 15).errorKey, u"app.number_negative"_s);
    EXPECT_EQ(SettingsRead::rateToWrite(u"250"_s, u"15"_s, 15).errorKey, u"app.number_over_100"_s);
    EXPECT_EQ(SettingsRead::rateToWrite(u"-5"_s, u"-5"_s, -5).errorKey, u"app.number_negative"_s) << "a stored rate that is none";
    for (const QString& bad : {u""_s, u"abc"_s, u"inf"_s, u"nan"_s, u"1e999"_s, u"  "_s})
        EXPECT_FALSE(SettingsRead::rateToWrite(bad, u"15"_s, 10).ok()) << qPrintable(bad);
}

TEST(SettingsFieldSection, AddEditDeleteGiveNewListsAndBlankKeysOrLabelsChangeNothing)
{
    const QJsonArray empty;
    const auto one = SettingsRead::withField(empty, -1, u" size "_s, u" Size "_s, u"number"_s, true);
    ASSERT_TRUE(one.has_value());
    ASSERT_EQ(one->size(), 1);
    const QJsonObject def = one->at(0).toObject();
    EXPECT_EQ(def, (QJsonObject{{u"key"_s, u"size"_s}, {u"label"_s, u"Size"_s}, {u"type"_s, u"number"_s}, {u"required"_s, true}}));
    EXPECT_EQ(def.keys().size(), 4);

    QJsonArray three{QJsonObject{{u"key"_s, u"a"_s}, {u"label"_s, u"A"_s}, {u"extra"_s, 1}},
        QJsonObject{{u"key"_s, u"b"_s}, {u"label"_s, u"B"_s}, {u"type"_s, u"select"_s}},
        QJsonObject{{u"key"_s, u"c"_s}, {u"label"_s, u"C"_s}}};
    const QJsonArray before = three;
    const auto edited = SettingsRead::withField(three, 1, u"b2"_s, u"B2"_s, u"date"_s, false);
    ASSERT_TRUE(edited.has_value());
    EXPECT_EQ(edited->size(), 3);
    EXPECT_EQ(edited->at(0), three.at(0)); // untouched entries go back as they came
    EXPECT_EQ(edited->at(1).toObject().value(u"key"_s).toString(), u"b2"_s);
    EXPECT_EQ(edited->at(2), three.at(2));
    EXPECT_EQ(three, before); // the given list is never changed

    const QJsonArray deleted = SettingsRead::withoutField(three, 1);
    ASSERT_EQ(deleted.size(), 2);
    EXPECT_EQ(deleted.at(0), three.at(0));
    EXPECT_EQ(deleted.at(1), three.at(2));

    EXPECT_FALSE(SettingsRead::withField(three, -1, u"   "_s, u"Label"_s, u"text"_s, false));
    EXPECT_FALSE(SettingsRead::withField(three, 0, u"key"_s, u"  "_s, u"text"_s, false));
    // Duplicate keys are accepted.
    EXPECT_TRUE(SettingsRead::withField(three, -1, u"a"_s, u"Again"_s, u"text"_s, false));

    // Only object members of a stored list are read.
    const QJsonArray mixed = SettingsRead::fieldsOf(json("[{\"key\": \"x\"}, 3, \"y\", null, {\"key\": \"z\"}]"));
    EXPECT_EQ(mixed.size(), 2);
    EXPECT_TRUE(SettingsRead::fieldsOf(json("{\"key\": \"x\"}")).isEmpty());
}

} } // namespace brovan::settings_values_test
