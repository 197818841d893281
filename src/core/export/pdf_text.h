#pragma once

#include <QColor>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

namespace brovan {

struct PdfTextStyle {
    double size = 10; // points
    bool bold = false;
    QColor colour = Qt::black;
    // Wraps at this width (points); without it the text stays on one line.
    std::optional<double> maxWidth;
    double letterSpacing = 0;
};

// Every text of every PDF the program writes goes through here, so that it looks as on
// screen and reads back as what it says. The text is laid out and shaped by Qt's text
// engine (HarfBuzz, as on screen) with Noto Sans Bengali first and Noto Sans for Latin,
// and written as glyphs of the embedded fonts. Where a line's glyphs are its letters one
// by one, in reading order (Latin, digits, "৳", most amounts), that is all. A shaped
// Bengali line is not: a conjunct is one glyph that maps to no letter, and a vowel sign
// drawn before its consonant would be read first. Such a line is drawn from copies of
// the fonts that map their glyphs to no letter at all, and beneath it the line's letters
// in reading order, unshaped, spread over the same width, in all but transparent ink:
// the page shows the shaped glyphs, a reader finds, copies and searches the letters.
//
// One object per document and thread: it keeps each distinct text and style laid out
// once. Units are points (a painter on a 72-dpi writer, or scaled to points).
class PdfText {
public:
    PdfText();
    ~PdfText();
    PdfText(const PdfText&) = delete;
    PdfText& operator=(const PdfText&) = delete;

    // The size the text takes: one line, or wrapped at the style's maximum width.
    QSizeF measure(const QString& text, const PdfTextStyle& style);
    // The height of one line of the style.
    double lineHeight(const PdfTextStyle& style);
    // Draws the text with its top at box.top(), aligned in the box's width. A one-line
    // text wider than its box is narrowed to fit it.
    void draw(QPainter& p, const QString& text, const PdfTextStyle& style, const QRectF& box,
        Qt::Alignment align = Qt::AlignLeft);

    // The font of a style: Noto Sans Bengali first (its shaping tables), Noto Sans after.
    static QFont font(const PdfTextStyle& style);
    // Registers the fonts' glyph-only copies with the font database (once per process;
    // call on the UI thread at start, as with the bundled fonts).
    static void registerInkFonts();

private:
    struct Line;
    struct Laid;
    const Laid& laid(const QString& text, const PdfTextStyle& style);
    Laid layOut(const QString& text, const PdfTextStyle& style);

    struct Fonts;
    Fonts* m_fonts;
    QHash<QString, Laid*> m_cache;
};

} // namespace brovan
