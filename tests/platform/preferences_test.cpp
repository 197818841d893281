/*
 * Holds the INI store and the memory store to one contract, so that either can stand behind the
 * Preferences interface. The fixture builds one of the two for each run, and the shared tests
 * reach it through that interface alone. Getters answer with an optional, empty both for a missing
 * key and for a value that does not read as the type asked for. The last tests cover what belongs
 * to one store: the file's reopening and unwritable path, and the memory store's failure switches.
 */
#include "platform/preferences.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace {

// The same behaviour is asked of the INI store of the program and the memory store of tests.
class PreferencesContract : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (GetParam())
            prefs = std::make_unique<IniPreferences>(dir.filePath(u"prefs.ini"_s));
        else
            prefs = std::make_unique<MemoryPreferences>();
    }
    // Declared before prefs and so destroyed after it: the INI store goes while its directory
    // still exists.
    QTemporaryDir dir;
    std::unique_ptr<Preferences> prefs;
};

TEST_P(PreferencesContract, TypedValuesReadBack)
{
    ASSERT_TRUE(prefs->setString(u"user_name"_s, u"রহিম স্টোর"_s));
    ASSERT_TRUE(prefs->setBool(u"desktop_sidebar_collapsed"_s, true));
    // This is 2^53 + 1, the first whole number a double cannot hold: a store that passed it
    // through one would give back 9007199254740992.
    ASSERT_TRUE(prefs->setInt(u"big"_s, 9007199254740993LL));
    ASSERT_TRUE(prefs->setDouble(u"rate"_s, 117.25));
    ASSERT_TRUE(prefs->setStringList(u"one"_s, {u"only"_s}));
    ASSERT_TRUE(prefs->setStringList(u"bounds"_s, {u"10"_s, u"20"_s, u"1366"_s, u"800"_s}));

    EXPECT_EQ(prefs->getString(u"user_name"_s), u"রহিম স্টোর"_s);
    EXPECT_EQ(prefs->getBool(u"desktop_sidebar_collapsed"_s), true);
    EXPECT_EQ(prefs->getInt(u"big"_s), 9007199254740993LL);
    EXPECT_DOUBLE_EQ(*prefs->getDouble(u"rate"_s), 117.25);
    // A one-element list must stay a list (an INI store would otherwise give a text back).
    EXPECT_EQ(prefs->getStringList(u"one"_s), QStringList{u"only"_s});
    EXPECT_EQ(prefs->getStringList(u"bounds"_s)->size(), 4);
}

TEST_P(PreferencesContract, AbsentAndMismatchedValues)
{
    EXPECT_FALSE(prefs->getString(u"missing"_s).has_value());
    EXPECT_FALSE(prefs->contains(u"missing"_s));
    prefs->setString(u"word"_s, u"hello"_s);
    EXPECT_FALSE(prefs->getBool(u"word"_s).has_value());
    EXPECT_FALSE(prefs->getInt(u"word"_s).has_value());
    EXPECT_FALSE(prefs->getStringList(u"word"_s).has_value());
    prefs->setString(u"inf"_s, u"inf"_s);
    EXPECT_FALSE(prefs->getDouble(u"inf"_s).has_value()) << "non-finite numbers are not numbers";
}

TEST_P(PreferencesContract, KeysWithSeparatorsAndPrefixRemoval)
{
    // Report caches are keyed by scope and report, with ':' and '/' inside.
    prefs->setString(u"report:abc/trial_balance"_s, u"{}"_s);
    prefs->setString(u"report:abc/trial_balance:at"_s, u"1700000000"_s);
    prefs->setString(u"report:xyz/cash_book"_s, u"{}"_s);
    prefs->setString(u"theme_mode"_s, u"dark"_s);
    EXPECT_TRUE(prefs->keys().contains(u"report:abc/trial_balance:at"_s));
    // The prefix takes trial_balance and trial_balance:at, hence 2; the xyz report and theme_mode
    // do not begin with it and stay.
    EXPECT_EQ(prefs->removeWithPrefix(u"report:abc/"_s), 2);
    EXPECT_FALSE(prefs->contains(u"report:abc/trial_balance"_s));
    EXPECT_TRUE(prefs->contains(u"report:xyz/cash_book"_s));
    EXPECT_TRUE(prefs->remove(u"theme_mode"_s));
    EXPECT_FALSE(prefs->contains(u"theme_mode"_s));
}

// Runs each contract test twice, true for the INI store and false for the memory store, with Ini
// or Memory at the end of the test's name.
INSTANTIATE_TEST_SUITE_P(Stores, PreferencesContract, ::testing::Values(true, false),
    [](const auto& info) { return info.param ? std::string("Ini") : std::string("Memory"); });

TEST(IniPreferences, SurvivesReopening)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"prefs.ini"_s);
    {
        IniPreferences p(path);
        p.setString(u"tenant_slug"_s, u"rahim-store"_s);
        p.setBool(u"desktop_window_maximized"_s, false);
    }
    IniPreferences again(path);
    EXPECT_EQ(again.getString(u"tenant_slug"_s), u"rahim-store"_s);
    // An absent value would not equal false here, so this also proves that the false itself was
    // saved.
    EXPECT_EQ(again.getBool(u"desktop_window_maximized"_s), false);
}

TEST(IniPreferences, ReportsAFileThatCannotBeWritten)
{
    QTemporaryDir dir;
    // A directory where the file should be: nothing can be written there.
    const QString path = dir.filePath(u"prefs.ini"_s);
    ASSERT_TRUE(QDir().mkpath(path));
    IniPreferences p(path);
    EXPECT_FALSE(p.setString(u"k"_s, u"v"_s));
}

TEST(MemoryPreferences, InjectedFailures)
{
    MemoryPreferences p;
    p.setString(u"device_code"_s, u"A7"_s);
    p.failWrites = true;
    EXPECT_FALSE(p.setString(u"device_code"_s, u"B2"_s));
    EXPECT_FALSE(p.remove(u"device_code"_s));
    // A failing read looks like an absent key. Turning only the reads back on then shows that the
    // refused write and remove left A7 in place.
    p.failReads = true;
    EXPECT_FALSE(p.getString(u"device_code"_s).has_value());
    p.failReads = false;
    EXPECT_EQ(p.getString(u"device_code"_s), u"A7"_s);
}

} // namespace
