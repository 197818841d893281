// The stored theme choice and which token set it puts in force.
#include "core/constants/app_colors.h"
#include "core/ui/theme_controller.h"
#include "support/test_platform.h"

#include <gtest/gtest.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace {
// Checks how the theme mode is chosen, stored and applied. The controller and the colour tokens
// are both process-wide singletons, so the fixture resets them around each test and stands in for
// the system's setting with a field of its own. A choice travels from set() to the "theme_mode"
// preference, and load() brings it back after a reset that plays the part of a restart.
class ThemeControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& c = ThemeController::instance();
        c.resetForTests();
        // The lambda reads the field when it is called, so a test switches the system by assigning
        // systemDark and then calling refreshSystem().
        c.setSystemDarkSource([this] { return systemDark; });
    }
    void TearDown() override
    {
        ThemeController::instance().resetForTests();
        // The token set outlives the fixture, and a dark one left in force would leak into later
        // tests.
        AppColors::instance().use(false);
    }
    test::TestPlatform platform;
    bool systemDark = false;
};
} // namespace

TEST_F(ThemeControllerTest, WithoutAStoredChoiceTheSystemDecides)
{
    auto& c = ThemeController::instance();
    c.load();
    EXPECT_EQ(c.mode(), ThemeController::System);
    EXPECT_FALSE(c.isDark());
    systemDark = true;
    c.refreshSystem();
    EXPECT_TRUE(c.isDark());
    EXPECT_TRUE(AppColors::instance().isDark());
}

TEST_F(ThemeControllerTest, ChoosingDarkIsStoredAndReadBackAfterARestart)
{
    auto& c = ThemeController::instance();
    EXPECT_TRUE(c.set(ThemeController::Dark));
    EXPECT_TRUE(c.isDark());
    EXPECT_EQ(platform.preferences->getString(u"theme_mode"_s), u"dark"_s);

    c.resetForTests(); // a new process: system mode until the preference is read
    EXPECT_EQ(c.mode(), ThemeController::System);
    EXPECT_FALSE(AppColors::instance().isDark());
    c.load();
    EXPECT_EQ(c.mode(), ThemeController::Dark);
    EXPECT_TRUE(AppColors::instance().isDark());
}

TEST_F(ThemeControllerTest, LightOverridesADarkSystem)
{
    systemDark = true;
    auto& c = ThemeController::instance();
    c.refreshSystem();
    EXPECT_TRUE(c.isDark());
    c.set(ThemeController::Light);
    EXPECT_FALSE(c.isDark());
    EXPECT_EQ(platform.preferences->getString(u"theme_mode"_s), u"light"_s);
}

class StoredThemeMode : public ThemeControllerTest,
                        public ::testing::WithParamInterface<std::pair<const char*, ThemeController::Mode>> { };

TEST_P(StoredThemeMode, ReadsAsItsMode)
{
    // This first write does not last: set() below stores "light" over it, so the case's text has
    // to be written again before load().
    platform.preferences->setString(u"theme_mode"_s, QString::fromLatin1(GetParam().first));
    auto& c = ThemeController::instance();
    c.set(ThemeController::Light); // start from something else than the stored text
    platform.preferences->setString(u"theme_mode"_s, QString::fromLatin1(GetParam().first));
    c.load();
    EXPECT_EQ(c.mode(), GetParam().second);
}

// Names match whole and in lower case; a misspelling, "Dark" or an empty text reads as System.
INSTANTIATE_TEST_SUITE_P(Names, StoredThemeMode,
    ::testing::Values(std::pair{"system", ThemeController::System}, std::pair{"light", ThemeController::Light},
        std::pair{"dark", ThemeController::Dark}, std::pair{"drak", ThemeController::System},
        std::pair{"Dark", ThemeController::System}, std::pair{"", ThemeController::System}));

TEST_F(ThemeControllerTest, AFailedWriteKeepsTheChoiceInForce)
{
    platform.preferences->failWrites = true;
    auto& c = ThemeController::instance();
    EXPECT_FALSE(c.set(ThemeController::Dark));
    EXPECT_EQ(c.mode(), ThemeController::Dark);
    EXPECT_TRUE(c.isDark());
}
