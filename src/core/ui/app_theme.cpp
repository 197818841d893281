/*
 * Supplies the colours, contrast maths and scaled text sizes that views draw with. The free
 * functions mix, fade and measure colours; AppTheme applies them to the set AppColors holds at the
 * moment of the call and caches no result. Views stay current through two forwarded signals, one
 * for colours and one for text sizes, so a getter that drew on another source would go stale
 * without a signal of its own.
 */
#include "core/ui/app_theme.h"

#include "core/constants/app_colors.h"
#include "core/l10n/localization.h"
#include "core/ui/fonts.h"
#include "core/ui/theme_controller.h"
#include "core/utils/qml_singleton.h"

#include <QJSEngine>
#include <algorithm>
#include <cmath>

namespace brovan {

namespace {
QColor argb(quint32 v)
{
    // fromRgba keeps the top byte as alpha; the QColor constructor that takes a QRgb would ignore
    // it.
    return QColor::fromRgba(v);
}
} // namespace

const AppTokens& AppTokens::light()
{
    // Filled by position, in the order the fields are declared. All are QColor, so swapping two
    // fields in the struct still compiles and silently swaps their colours.
    static const AppTokens t{argb(0xFF0E1E33), argb(0xFFC9A84C), argb(0xFFA16207), argb(0xFFF4F6FA),
        argb(0xFFFFFFFF), argb(0xFFE5E5EA), argb(0xFF1C1C1E), argb(0xFF8E8E93), argb(0xFF34C759),
        argb(0xFFFF9500), argb(0xFFFF3B30)};
    return t;
}

const AppTokens& AppTokens::dark()
{
    static const AppTokens t{argb(0xFF0E1E33), argb(0xFFD4B968), argb(0xFFE3C97F), argb(0xFF0B1524),
        argb(0xFF14263F), argb(0xFF24385A), argb(0xFFE8EEF7), argb(0xFF93A5C1), argb(0xFF4ADE80),
        argb(0xFFFBBF24), argb(0xFFF87171)};
    return t;
}

AppTokens AppTokens::lerp(const AppTokens& o, double t) const
{
    // Positional like the two sets: each entry must stand at its field's place. t is limited to 0
    // … 1 in lerpColor, so an overshooting animation stops at an end colour.
    return AppTokens{lerpColor(inkNavy, o.inkNavy, t), lerpColor(gold, o.gold, t),
        lerpColor(goldText, o.goldText, t), lerpColor(canvas, o.canvas, t), lerpColor(card, o.card, t),
        lerpColor(border, o.border, t), lerpColor(foreground, o.foreground, t),
        lerpColor(mutedForeground, o.mutedForeground, t), lerpColor(success, o.success, t),
        lerpColor(warning, o.warning, t), lerpColor(destructive, o.destructive, t)};
}

bool AppTokens::operator==(const AppTokens& o) const
{
    // A new token has to be added here too, or two sets that differ only in it compare as equal.
    return inkNavy == o.inkNavy && gold == o.gold && goldText == o.goldText && canvas == o.canvas
        && card == o.card && border == o.border && foreground == o.foreground
        && mutedForeground == o.mutedForeground && success == o.success && warning == o.warning
        && destructive == o.destructive;
}

QColor lerpColor(const QColor& a, const QColor& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const QRgb x = a.rgba();
    const QRgb y = b.rgba();
    // Works on 8-bit channels and rounds: red going from 255 to 20 at t = 0.5 gives 137.5, stored
    // as 138. With t limited above, the result cannot leave 0 … 255.
    auto mix = [t](int p, int q) { return int(std::lround(p + (q - p) * t)); };
    return QColor(mix(qRed(x), qRed(y)), mix(qGreen(x), qGreen(y)), mix(qBlue(x), qBlue(y)),
        mix(qAlpha(x), qAlpha(y)));
}

QColor withOpacity(const QColor& c, double opacity)
{
    QColor r = c;
    // Replaces the alpha rather than multiplying it: a half-transparent colour given 0.25 ends at
    // 0.25, not 0.125.
    r.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return r;
}

double contrastRatio(const QColor& a, const QColor& b)
{
    auto luminance = [](const QColor& c) {
        // Undoes the sRGB curve, as luminance is a weighted sum of linear light. Alpha plays no
        // part.
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double x = luminance(a);
    const double y = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. The 0.05 also
    // keeps black from dividing by zero: 1.05 / 0.05 = 21.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QColor overlay(const QColor& top, const QColor& bottom)
{
    const double a = top.alphaF();
    auto mix = [a](double p, double q) { return p * a + q * (1.0 - a); };
    // Comes out opaque whatever the alpha of `bottom`. A channel of 28 at 5.5 % over 255 gives 28
    // x 0.055 + 255 x 0.945, about 242.5.
    return QColor::fromRgbF(float(mix(top.redF(), bottom.redF())), float(mix(top.greenF(), bottom.greenF())),
        float(mix(top.blueF(), bottom.blueF())), 1.0f);
}

AppTheme::AppTheme()
{
    // Kept apart so that a colour change does not re-evaluate the size bindings, nor a language
    // switch the colours.
    connect(&AppColors::instance(), &AppColors::changed, this, &AppTheme::changed);
    connect(&Localization::instance(), &Localization::languageChanged, this, &AppTheme::typeScaleChanged);
}

double AppTheme::textScale() const
{
    return Localization::instance().textScale();
}

int AppTheme::scaledText(int pixels) const
{
    // Rounded here: a fractional size given to a font in a view is cut off, not rounded,
    // by the compiled bindings (14 x 1.12 would draw at 15, not 16).
    return qRound(pixels * textScale());
}

AppTheme& AppTheme::instance()
{
    // Created on first use and never deleted, so it is still there for whatever runs during static
    // destruction.
    static AppTheme* theme = new AppTheme;
    return *theme;
}

AppTheme* AppTheme::create(QQmlEngine*, QJSEngine*)
{
    // Called for its effect alone, before QML receives the theme: the result is dropped.
    ThemeController::instance();
    return keptByCpp(instance());
}

AppTokens AppTheme::tokens() const
{
    return AppColors::instance().tokens();
}

int AppTheme::materialTheme() const
{
    return AppColors::instance().isDark() ? 1 : 0;
}

QString AppTheme::fontFamily() const
{
    return QString::fromLatin1(Fonts::latinFamily);
}

QString AppTheme::bengaliFontFamily() const
{
    return QString::fromLatin1(Fonts::bengaliFamily);
}

QColor AppTheme::readable(const QColor& color, const QColor& against) const
{
    // 4.5 : 1 with a little to spare: text is drawn smoothed, and its strokes seldom reach
    // the full colour.
    constexpr double wanted = 4.6;
    // Shades are made in HSV so that the hue stays put. A grey has hue -1, which fromHsvF accepts,
    // and stays grey.
    const QColor base = color.toHsv();
    // Darken against a light colour, lighten against a dark one: the side that can reach
    // the ratio at all.
    const bool darken = contrastRatio(against, Qt::black) >= contrastRatio(against, Qt::white);
    QColor c = base;
    // The ratio is tested before each change, so a colour that already reads well is left alone.
    // The better of black and white gives at least the square root of 21, about 4.58; against a
    // mid tone 4.6 can thus be out of reach, and the step limit ends the loop at plain black or
    // white.
    for (int step = 0; step <= 100 && contrastRatio(c, against) < wanted; ++step) {
        const double f = step / 100.0;
        // Computed from `base`, not from the last shade, so steps do not compound: a value of 0.8
        // darkened at step 25 is 0.8 x 0.75 = 0.6.
        const double value = darken ? base.valueF() * (1 - f) : base.valueF() + (1 - base.valueF()) * f;
        // Lightening has to fade the saturation as well; value alone would stop at the vivid hue
        // and never reach white.
        const double saturation = darken ? base.saturationF() : base.saturationF() * (1 - f);
        c = QColor::fromHsvF(base.hsvHueF(), float(saturation), float(value), base.alphaF()).toRgb();
    }
    // `c` is still HSV when the loop made no change, and QColor's equality also compares the
    // colour model.
    return c.toRgb();
}

QColor AppTheme::tableHeadingFill() const
{
    const auto& c = AppColors::instance();
    return overlay(withOpacity(c.foreground(), 0.055), c.card());
}

QColor AppTheme::tableHeadingText() const
{
    return withOpacity(AppColors::instance().foreground(), 0.75);
}

QColor AppTheme::outlinedButtonBorder() const
{
    const auto& c = AppColors::instance();
    return c.isDark() ? c.border() : withOpacity(c.primary(), 0.5);
}

QColor AppTheme::chipSelectedFill() const
{
    const auto& c = AppColors::instance();
    return withOpacity(c.primary(), c.isDark() ? 0.25 : 0.12);
}

QColor AppTheme::scrollThumb() const
{
    return withOpacity(AppColors::instance().foreground(), 0.18);
}

QColor AppTheme::scrollThumbHovered() const
{
    return withOpacity(AppColors::instance().foreground(), 0.32);
}

QColor AppTheme::scrollThumbPressed() const
{
    return withOpacity(AppColors::instance().foreground(), 0.45);
}

QColor AppTheme::filledFill() const
{
    const auto& c = AppColors::instance();
    // White as the ground makes readable() darken. The light set's primary is used as it is,
    // without a contrast check.
    return c.isDark() ? readable(c.primary(), onPrimary()) : c.primary();
}

QColor AppTheme::toneAccent() const
{
    // fromRgb treats the six-digit constant as opaque; fromRgba would read its missing top byte as
    // alpha 0.
    return readable(QColor::fromRgb(0x1976D2), AppColors::instance().card());
}

QColor AppTheme::tonePurple() const
{
    // About 7 : 1 on the white card of the light set, so unchanged there; only about 2.2 : 1 on
    // the dark card, so lightened.
    return readable(QColor::fromRgb(0x8E24AA), AppColors::instance().card());
}

QColor AppTheme::toneCyan() const
{
    return readable(QColor::fromRgb(0x0097A7), AppColors::instance().card());
}

QColor AppTheme::toneLightBlue() const
{
    // About 3.9 : 1 on a white card, so the light set gets a darker shade.
    return readable(QColor::fromRgb(0x0288D1), AppColors::instance().card());
}

} // namespace brovan
