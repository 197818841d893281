// The theme's colours, the brightness-dependent accessors and the animated switch.
#include "core/constants/app_colors.h"
#include "core/ui/app_theme.h"
#include "core/ui/radius_scale.h"
#include "core/ui/theme_controller.h"
#include "support/test_platform.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace brovan;

namespace {
QRgb rgba(const QColor& c)
{
    return c.rgba();
}

class AppColorsTest : public ::testing::Test {
protected:
    void SetUp() override { ThemeController::instance().resetForTests(); }
    void TearDown() override
    {
        ThemeController::instance().resetForTests();
        AppColors::instance().use(false);
    }
    test::TestPlatform platform;
};
} // namespace

TEST_F(AppColorsTest, BrightnessColoursFollowTheSetInForce)
{
    auto& c = AppColors::instance();
    c.use(true);
    EXPECT_TRUE(c.isDark());
    EXPECT_EQ(rgba(c.primary()), 0xFF5E96EFu);
    EXPECT_EQ(rgba(c.chrome()), 0xFF122036u);
    EXPECT_EQ(rgba(c.secondaryAction()), 0xFF2B4E8Cu);
    EXPECT_EQ(c.tintPrimary().alpha(), 38); // 15 % of the dark primary
    EXPECT_EQ(rgba(c.canvas()), 0xFF0B1524u);

    c.use(false);
    EXPECT_FALSE(c.isDark());
    EXPECT_EQ(rgba(c.primary()), 0xFF3B7DE8u);
    EXPECT_EQ(rgba(c.chrome()), 0xFFE3E8F0u);
    EXPECT_EQ(rgba(c.tintPrimary()), 0xFFEFF5FFu);
    EXPECT_EQ(rgba(c.tintWarning()), 0xFFFFF8E6u);
    EXPECT_EQ(rgba(c.canvas()), 0xFFF4F6FAu);
}

TEST_F(AppColorsTest, AliasesAgreeInBothSets)
{
    auto& c = AppColors::instance();
    for (bool dark : {false, true}) {
        c.use(dark);
        EXPECT_EQ(c.secondary(), c.canvas());
        EXPECT_EQ(c.background(), c.card());
        EXPECT_EQ(c.destructive(), (dark ? AppTokens::dark() : AppTokens::light()).destructive);
    }
}

TEST(AppTokensTest, HalfwayBetweenTheSets)
{
    const AppTokens half = AppTokens::light().lerp(AppTokens::dark(), 0.5);
    EXPECT_EQ(half.inkNavy.rgba(), 0xFF0E1E33u); // the same in both sets
    // card FFFFFFFF → FF14263F: each channel half way, rounded.
    EXPECT_EQ(half.card.rgba(), qRgba(138, 147, 159, 255));
    EXPECT_EQ(AppTokens::light().lerp(AppTokens::dark(), 0.0), AppTokens::light());
    EXPECT_EQ(AppTokens::light().lerp(AppTokens::dark(), 1.0), AppTokens::dark());
}

TEST_F(AppColorsTest, AnimatedSwitchEndsOnTheTargetSet)
{
    auto& c = AppColors::instance();
    c.use(false);
    int changes = 0;
    QObject listener;
    QObject::connect(&c, &AppColors::changed, &listener, [&] { ++changes; });
    c.use(true, true);
    EXPECT_TRUE(c.isDark()); // at once
    EXPECT_EQ(rgba(c.primary()), 0xFF5E96EFu);
    EXPECT_TRUE(QTest::qWaitFor([&] { return c.tokens() == AppTokens::dark(); }, 30000));
    EXPECT_GT(changes, 2); // passed through interpolated sets
}

TEST_F(AppColorsTest, MixedComponentColours)
{
    auto& c = AppColors::instance();
    auto& t = AppTheme::instance();
    c.use(false);
    EXPECT_EQ(t.outlinedButtonBorder().alpha(), 128);
    EXPECT_EQ(t.chipSelectedFill().alpha(), 31);
    EXPECT_EQ(t.tableHeadingFill().alpha(), 255); // laid over the card, opaque
    c.use(true);
    EXPECT_EQ(t.outlinedButtonBorder(), c.border());
    EXPECT_EQ(t.chipSelectedFill().alpha(), 64);
    EXPECT_EQ(t.materialTheme(), 1);
}

TEST(AppRadiusTest, Scale)
{
    const auto& r = AppRadius::instance();
    EXPECT_EQ(r.controlR(), 10);
    EXPECT_EQ(r.cardR(), 14);
    EXPECT_EQ(r.surfaceR(), 20);
    EXPECT_EQ(r.chipR(), 6);
    EXPECT_EQ(r.pillR(), 999);
}

// A palette colour too pale for its text is darkened (or, on a dark ground, lightened)
// in its own hue just enough to read at 4.5 : 1; one that reads already is kept.
TEST(AppThemeReadable, ShadesAPaleColourInItsOwnHueJustEnough)
{
    const auto& theme = AppTheme::instance();
    const QColor white(Qt::white);
    struct Case {
        QColor color;
        QColor against;
    };
    const std::vector<Case> cases{
        {QColor(0x3B7DE8), white},              // the primary under white text
        {QColor(0xFF3B30), white},              // destructive
        {QColor(0x34C759), white},              // success
        {QColor(0x8E8E93), QColor(0xF4F6FA)},   // muted text on the canvas
        {QColor(0x2B4E8C), QColor(0x0E1E33)},   // a dark blue on the navy: lightened
    };
    for (const auto& c : cases) {
        const QColor r = theme.readable(c.color, c.against);
        EXPECT_GE(contrastRatio(r, c.against), 4.5) << qPrintable(c.color.name());
        EXPECT_LT(contrastRatio(r, c.against), 5.2) << qPrintable(c.color.name()) << " shaded too far: " << qPrintable(r.name());
        if (c.color.hsvSaturation() > 20)
            EXPECT_NEAR(r.hsvHue(), c.color.hsvHue(), 3) << qPrintable(c.color.name());
    }
    EXPECT_EQ(theme.readable(QColor(0x1C1C1E), white), QColor(0x1C1C1E));
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
}

// The status tones beyond the tokens read on the card of either set, in their own hue.
TEST_F(AppColorsTest, StatusTonesReadOnTheCardOfEitherSet)
{
    auto& c = AppColors::instance();
    const auto& t = AppTheme::instance();
    struct Case {
        const char* name;
        QColor (AppTheme::*tone)() const;
        QColor hue;
    };
    const std::vector<Case> cases{
        {"accent", &AppTheme::toneAccent, QColor(0x1976D2)},
        {"purple", &AppTheme::tonePurple, QColor(0x8E24AA)},
        {"cyan", &AppTheme::toneCyan, QColor(0x0097A7)},
        {"lightBlue", &AppTheme::toneLightBlue, QColor(0x0288D1)},
    };
    for (bool dark : {false, true}) {
        c.use(dark);
        for (const Case& k : cases) {
            const QColor tone = (t.*k.tone)();
            EXPECT_GE(contrastRatio(tone, c.card()), 4.5) << k.name << (dark ? " dark" : " light");
            EXPECT_NEAR(tone.hsvHue(), k.hue.hsvHue(), 3) << k.name;
        }
    }
}

// A filled button's fill under its white label: the light set's brand blue as it is, the
// dark set's own blue (2.96 : 1 under white) shaded in its hue until white reads on it.
TEST_F(AppColorsTest, FilledFillReadsUnderWhiteInEitherSet)
{
    auto& c = AppColors::instance();
    const auto& t = AppTheme::instance();
    c.use(false);
    EXPECT_EQ(rgba(t.filledFill()), rgba(c.primary()));
    c.use(true);
    EXPECT_GE(contrastRatio(t.filledFill(), t.onPrimary()), 4.5);
    EXPECT_NEAR(t.filledFill().hsvHue(), c.primary().hsvHue(), 3);
}
