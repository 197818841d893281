#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace brovan {

// The eleven named colours of the theme, in a light and a dark set. A plain value:
// the sets are constants, and an animated theme change interpolates between them.
struct AppTokens {
    Q_GADGET
    QML_VALUE_TYPE(appTokens)
    Q_PROPERTY(QColor inkNavy MEMBER inkNavy CONSTANT)
    Q_PROPERTY(QColor gold MEMBER gold CONSTANT)
    Q_PROPERTY(QColor goldText MEMBER goldText CONSTANT)
    Q_PROPERTY(QColor canvas MEMBER canvas CONSTANT)
    Q_PROPERTY(QColor card MEMBER card CONSTANT)
    Q_PROPERTY(QColor border MEMBER border CONSTANT)
    Q_PROPERTY(QColor foreground MEMBER foreground CONSTANT)
    Q_PROPERTY(QColor mutedForeground MEMBER mutedForeground CONSTANT)
    Q_PROPERTY(QColor success MEMBER success CONSTANT)
    Q_PROPERTY(QColor warning MEMBER warning CONSTANT)
    Q_PROPERTY(QColor destructive MEMBER destructive CONSTANT)
public:
    QColor inkNavy;         // brand navy; snack-bar background
    QColor gold;            // brand gold accent
    QColor goldText;        // text drawn in the gold family
    QColor canvas;          // page background behind cards
    QColor card;            // cards, dialogs, sheets, drawers, input fill
    QColor border;          // borders and dividers
    QColor foreground;      // body text and icons
    QColor mutedForeground; // secondary text, hints, labels
    QColor success;
    QColor warning;
    QColor destructive;     // errors and destructive actions

    static const AppTokens& light();
    static const AppTokens& dark();

    // Each colour moved linearly by t (0 … 1) towards the other set's colour.
    Q_INVOKABLE brovan::AppTokens lerp(const brovan::AppTokens& other, double t) const;

    bool operator==(const AppTokens& o) const;
    bool operator!=(const AppTokens& o) const { return !(*this == o); }
};

// Colour interpolation in ARGB, channel by channel.
QColor lerpColor(const QColor& a, const QColor& b, double t);
// The colour with its alpha replaced by the fraction (0 … 1).
QColor withOpacity(const QColor& c, double opacity);
// `top` laid over an opaque `bottom` (alpha compositing).
QColor overlay(const QColor& top, const QColor& bottom);
// The contrast ratio of two opaque colours (relative luminance, as the accessibility
// guidelines define it): 1 for equal colours, 21 for black on white.
double contrastRatio(const QColor& a, const QColor& b);

// The component metrics and derived colours of the theme, in one place so that every
// base view draws a button, a field, a card or a table the same way. Colours follow
// the set in force (AppColors); sizes are logical pixels.
class AppTheme final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(brovan::AppTokens lightTokens READ lightTokens CONSTANT)
    Q_PROPERTY(brovan::AppTokens darkTokens READ darkTokens CONSTANT)
    // The set in force (follows AppColors, also while a theme change animates).
    Q_PROPERTY(brovan::AppTokens tokens READ tokens NOTIFY changed)
    // Material.theme for the set in force (Material.Light = 0, Material.Dark = 1).
    Q_PROPERTY(int materialTheme READ materialTheme NOTIFY changed)
    // The sign-in, sign-up and lock pages stay on the brand's dark surface in both
    // modes: they draw with `darkTokens` and this primary colour of the dark set.
    Q_PROPERTY(QColor darkPrimary READ darkPrimary CONSTANT)
    // Text and icons on primary, success and destructive fills.
    Q_PROPERTY(QColor onPrimary READ onPrimary CONSTANT)
    // The kitchen display keeps one dark palette in both modes, to read across a kitchen.
    Q_PROPERTY(QColor kitchenBackground READ kitchenBackground CONSTANT)
    Q_PROPERTY(QColor kitchenBar READ kitchenBar CONSTANT)
    Q_PROPERTY(QColor kitchenCard READ kitchenCard CONSTANT)
    Q_PROPERTY(QColor kitchenNew READ kitchenNew CONSTANT)
    Q_PROPERTY(QColor kitchenCooking READ kitchenCooking CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString bengaliFontFamily READ bengaliFontFamily CONSTANT)
    // Component colours mixed from tokens.
    Q_PROPERTY(QColor tableHeadingFill READ tableHeadingFill NOTIFY changed)
    Q_PROPERTY(QColor tableHeadingText READ tableHeadingText NOTIFY changed)
    Q_PROPERTY(QColor outlinedButtonBorder READ outlinedButtonBorder NOTIFY changed)
    Q_PROPERTY(QColor chipSelectedFill READ chipSelectedFill NOTIFY changed)
    Q_PROPERTY(QColor scrollThumb READ scrollThumb NOTIFY changed)
    Q_PROPERTY(QColor scrollThumbHovered READ scrollThumbHovered NOTIFY changed)
    Q_PROPERTY(QColor scrollThumbPressed READ scrollThumbPressed NOTIFY changed)
    // Status colours beyond the tokens (order and delivery pills, action labels), each
    // shaded to read on the card of the set in force.
    Q_PROPERTY(QColor toneAccent READ toneAccent NOTIFY changed)
    // The fill of a filled button, under its white label: the brand blue; in the dark set
    // a deeper shade of it, as the dark set's own blue is too pale under white.
    Q_PROPERTY(QColor filledFill READ filledFill NOTIFY changed)
    Q_PROPERTY(QColor tonePurple READ tonePurple NOTIFY changed)
    Q_PROPERTY(QColor toneCyan READ toneCyan NOTIFY changed)
    Q_PROPERTY(QColor toneLightBlue READ toneLightBlue NOTIFY changed)
    // The type scale: text sizes in logical pixels, multiplied by the language's text
    // scale (Bengali is drawn 1.12 times as large) and rounded, so a binding to one of
    // them follows a language switch. Text in views takes its size from here.
    Q_PROPERTY(double textScale READ textScale NOTIFY typeScaleChanged)
    Q_PROPERTY(int captionSize READ captionSize NOTIFY typeScaleChanged)
    Q_PROPERTY(int smallSize READ smallSize NOTIFY typeScaleChanged)
    Q_PROPERTY(int bodySize READ bodySize NOTIFY typeScaleChanged)
    Q_PROPERTY(int labelSize READ labelSize NOTIFY typeScaleChanged)
    Q_PROPERTY(int bodyLargeSize READ bodyLargeSize NOTIFY typeScaleChanged)
    Q_PROPERTY(int fieldSize READ fieldSize NOTIFY typeScaleChanged)
    Q_PROPERTY(int subtitleSize READ subtitleSize NOTIFY typeScaleChanged)
    Q_PROPERTY(int titleSize READ titleSize NOTIFY typeScaleChanged)
    Q_PROPERTY(int titleLargeSize READ titleLargeSize NOTIFY typeScaleChanged)
    Q_PROPERTY(int headlineSmallSize READ headlineSmallSize NOTIFY typeScaleChanged)
    Q_PROPERTY(int headlineSize READ headlineSize NOTIFY typeScaleChanged)
    Q_PROPERTY(int headlineLargeSize READ headlineLargeSize NOTIFY typeScaleChanged)
    Q_PROPERTY(int displaySmallSize READ displaySmallSize NOTIFY typeScaleChanged)
    Q_PROPERTY(int displaySize READ displaySize NOTIFY typeScaleChanged)
    // The title of a dialog of the style (its own title label fixes 16 px).
    Q_PROPERTY(int dialogTitleSize READ dialogTitleSize NOTIFY typeScaleChanged)
    // Component sizes, in logical pixels (text sizes scaled as above).
    Q_PROPERTY(int appBarTitleSize READ appBarTitleSize NOTIFY typeScaleChanged)
    Q_PROPERTY(int buttonRadius READ buttonRadius CONSTANT)
    Q_PROPERTY(int buttonMinWidth READ buttonMinWidth CONSTANT)
    Q_PROPERTY(int filledButtonMinHeight READ filledButtonMinHeight CONSTANT)
    Q_PROPERTY(int outlinedButtonMinHeight READ outlinedButtonMinHeight CONSTANT)
    Q_PROPERTY(int inputRadius READ inputRadius CONSTANT)
    Q_PROPERTY(int inputPadding READ inputPadding CONSTANT)
    Q_PROPERTY(double inputFocusedBorder READ inputFocusedBorder CONSTANT)
    Q_PROPERTY(int cardRadius READ cardRadius CONSTANT)
    Q_PROPERTY(int chipRadius READ chipRadius CONSTANT)
    Q_PROPERTY(int chipLabelSize READ chipLabelSize NOTIFY typeScaleChanged)
    Q_PROPERTY(int snackRadius READ snackRadius CONSTANT)
    Q_PROPERTY(int snackTextSize READ snackTextSize NOTIFY typeScaleChanged)
    Q_PROPERTY(int sheetRadius READ sheetRadius CONSTANT)
    Q_PROPERTY(int dialogRadius READ dialogRadius CONSTANT)
    Q_PROPERTY(int scrollbarThickness READ scrollbarThickness CONSTANT)
    Q_PROPERTY(int scrollbarRadius READ scrollbarRadius CONSTANT)
    Q_PROPERTY(int scrollbarMargin READ scrollbarMargin CONSTANT)
    Q_PROPERTY(int tableHeadingHeight READ tableHeadingHeight CONSTANT)
    Q_PROPERTY(int tableHeadingTextSize READ tableHeadingTextSize NOTIFY typeScaleChanged)
    Q_PROPERTY(double tableHeadingLetterSpacing READ tableHeadingLetterSpacing CONSTANT)
    Q_PROPERTY(int tableDataTextSize READ tableDataTextSize NOTIFY typeScaleChanged)
    Q_PROPERTY(int tableHorizontalMargin READ tableHorizontalMargin CONSTANT)
    Q_PROPERTY(int tableColumnSpacing READ tableColumnSpacing CONSTANT)
    Q_PROPERTY(int tableRowMinHeight READ tableRowMinHeight CONSTANT)
    Q_PROPERTY(int tableRowMaxHeight READ tableRowMaxHeight CONSTANT)
    Q_PROPERTY(double titleLineHeight READ titleLineHeight CONSTANT)
    Q_PROPERTY(double bodyLineHeight READ bodyLineHeight CONSTANT)
    Q_PROPERTY(double labelLineHeight READ labelLineHeight CONSTANT)
public:
    static AppTheme& instance();
    static AppTheme* create(QQmlEngine*, QJSEngine*);

    AppTokens lightTokens() const { return AppTokens::light(); }
    AppTokens darkTokens() const { return AppTokens::dark(); }
    AppTokens tokens() const;
    int materialTheme() const;
    QColor darkPrimary() const { return QColor::fromRgba(0xFF5E96EF); }
    QColor onPrimary() const { return QColor::fromRgba(0xFFFFFFFF); }
    QColor kitchenBackground() const { return QColor::fromRgba(0xFF1A1A2E); }
    QColor kitchenBar() const { return QColor::fromRgba(0xFF16213E); }
    QColor kitchenCard() const { return QColor::fromRgba(0xFF0F3460); }
    QColor kitchenNew() const { return QColor::fromRgba(0xFFFF5252); }
    QColor kitchenCooking() const { return QColor::fromRgba(0xFFFF9800); }
    QString fontFamily() const;
    QString bengaliFontFamily() const;
    // `color` in a darker (or, against a darker colour, lighter) shade of its own hue,
    // just far enough that text and its ground read at 4.5 : 1; unchanged when it does
    // already. For a palette colour that is too pale under white text or on the canvas.
    Q_INVOKABLE QColor readable(const QColor& color, const QColor& against) const;
    // foreground at 5.5 % laid over card
    QColor tableHeadingFill() const;
    // foreground at 75 %
    QColor tableHeadingText() const;
    // border in the dark theme, the primary colour at 50 % in the light one
    QColor outlinedButtonBorder() const;
    // the primary colour at 25 % (dark) or 12 % (light)
    QColor chipSelectedFill() const;
    // foreground at 18 %, 32 % while hovered, 45 % while dragged
    QColor scrollThumb() const;
    QColor scrollThumbHovered() const;
    QColor scrollThumbPressed() const;
    // blue, purple, cyan and light blue, as readable(hue, card)
    QColor toneAccent() const;
    QColor filledFill() const;
    QColor tonePurple() const;
    QColor toneCyan() const;
    QColor toneLightBlue() const;

    double textScale() const;
    // A size of the type scale at the language's text scale.
    int scaledText(int pixels) const;
    int captionSize() const { return scaledText(11); }   // badges, the smallest captions
    int smallSize() const { return scaledText(12); }     // hints, secondary lines, field labels
    int bodySize() const { return scaledText(13); }      // list and table text
    int labelSize() const { return scaledText(14); }     // the style's control text (labels, buttons)
    int bodyLargeSize() const { return scaledText(15); } // emphasised body text
    int fieldSize() const { return scaledText(16); }     // fields, combo boxes, menus (the style's editor text)
    int subtitleSize() const { return scaledText(17); }
    int titleSize() const { return scaledText(18); }     // page and dialog headings
    int titleLargeSize() const { return scaledText(20); }
    int headlineSmallSize() const { return scaledText(22); }
    int headlineSize() const { return scaledText(24); }  // figures of summary tiles
    int headlineLargeSize() const { return scaledText(26); }
    int displaySmallSize() const { return scaledText(28); }
    int displaySize() const { return scaledText(42); }   // the brand lettering of the sign-in page
    int dialogTitleSize() const { return scaledText(16); }

    // app bar title size (bold)
    int appBarTitleSize() const { return scaledText(18); }
    // filled, raised and outlined buttons
    int buttonRadius() const { return 12; }
    int buttonMinWidth() const { return 44; }
    int filledButtonMinHeight() const { return 48; }
    int outlinedButtonMinHeight() const { return 44; }
    // text inputs: dense, filled with card
    int inputRadius() const { return 10; }
    int inputPadding() const { return 12; }
    // focused outline width, in the primary colour
    double inputFocusedBorder() const { return 1.6; }
    // cards: no elevation, 1-pixel border
    int cardRadius() const { return 12; }
    int chipRadius() const { return 10; }
    int chipLabelSize() const { return scaledText(13); }
    // snack bars: inkNavy, white text
    int snackRadius() const { return 10; }
    int snackTextSize() const { return scaledText(13); }
    // top corners of bottom sheets
    int sheetRadius() const { return 18; }
    int dialogRadius() const { return 16; }
    int scrollbarThickness() const { return 8; }
    int scrollbarRadius() const { return 4; }
    int scrollbarMargin() const { return 2; }
    int tableHeadingHeight() const { return 38; }
    // bold
    int tableHeadingTextSize() const { return scaledText(12); }
    double tableHeadingLetterSpacing() const { return 0.2; }
    int tableDataTextSize() const { return scaledText(13); }
    int tableHorizontalMargin() const { return 12; }
    int tableColumnSpacing() const { return 20; }
    int tableRowMinHeight() const { return 34; }
    int tableRowMaxHeight() const { return 48; }
    // proportional line heights
    double titleLineHeight() const { return 1.25; }
    double bodyLineHeight() const { return 1.35; }
    double labelLineHeight() const { return 1.3; }

signals:
    void changed();
    void typeScaleChanged();

private:
    AppTheme();
};

} // namespace brovan
