#pragma once

#include <QColor>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <optional>
#include <utility>

class QPainter;

namespace brovan {

struct PdfTextStyle {
    double size = 10; // points
    bool bold = false;
    QColor colour = Qt::black;
    // Wraps at this width (points); without it the text stays on one line.
    std::optional<double> maxWidth;
    double letterSpacing = 0;

    static PdfTextStyle of(double size, bool bold, const QColor& colour = Qt::black,
        std::optional<double> maxWidth = std::nullopt)
    {
        PdfTextStyle s;
        s.size = size;
        s.bold = bold;
        s.colour = colour;
        s.maxWidth = maxWidth;
        return s;
    }
};

// Every text of every PDF the program writes goes through here, so that it looks as on
// screen and reads back as what it says. The text is laid out and shaped by Qt's text
// engine (HarfBuzz, as on screen) with Noto Sans Bengali first and Noto Sans for Latin,
// and written as glyphs of the embedded fonts. Where a line's glyphs are its letters one
// by one, in reading order (Latin, digits, "৳", most amounts), that is all. A shaped
// Bengali line is not: a conjunct is one glyph that maps to no letter, and a vowel sign
// drawn before its consonant would be read first. Such a line is drawn from copies of
// the fonts that map their glyphs to no letter at all, and beneath each of its words
// that word's letters in reading order, unshaped, in all but transparent ink: the page
// shows the shaped glyphs, a reader finds, copies and searches the letters, and finds
// the words apart where the shaped words stand apart. No space is drawn as a glyph (Qt
// would map it back to a tab): a reader takes the gap between two words for a space.
// A bold line is always drawn so, its letters for reading in the regular weight: a
// document then maps back to letters (a slow step of the writer) only its regular fonts.
//
// One object per document and thread: it keeps each distinct text and style laid out
// once, and texts that differ only in their digits ("৳1,234.00", "INV-10000123") share
// one layout where the digits are found to take each other's place. Units are points (a painter on a 72-dpi writer, or scaled to points).
class PdfText {
public:
    PdfText();
    ~PdfText();
    PdfText(const PdfText&) = delete;
    PdfText& operator=(const PdfText&) = delete;

    // The size the text takes: one line, or wrapped at the style's maximum width.
    QSizeF measure(const QString& text, const PdfTextStyle& style);
    // A wrapped text cut after the last of its lines (as the style lays them out) that
    // ends within maxHeight, and the rest: a cell taller than a page goes on over the
    // next. The head is empty when not one line fits, the rest when the whole text does;
    // a text on one line is never cut.
    std::pair<QString, QString> splitAtHeight(const QString& text, const PdfTextStyle& style, double maxHeight);
    // The height of one line of the style, and from its top to its baseline.
    double lineHeight(const PdfTextStyle& style);
    double ascent(const PdfTextStyle& style);
    // Places the text with its top at box.top(), aligned in the box's width. A one-line
    // text wider than its box is narrowed to fit it. The glyphs go out at `flush`, with
    // the painter's transform of that moment: call it before every new page and before
    // the painter ends.
    void draw(QPainter& p, const QString& text, const PdfTextStyle& style, const QRectF& box,
        Qt::Alignment align = Qt::AlignLeft);
    // Draws every text placed since the last flush.
    void flush(QPainter& p);

    // Noto Sans of the font's size from a copy whose character map holds printable ASCII
    // only, for a text of those letters drawn from it (the same glyphs, read back as the
    // same letters): the writer looks every code point up in each font it embeds, and
    // in that copy's map a look-up costs a fraction of one in the full font's. Invalid
    // for any other font. Worth it only where nothing else on the document
    // is drawn from Noto Sans: both would be embedded.
    QRawFont asciiOnly(const QRawFont& font);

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

    struct Pending {
        QRawFont font;
        QColor colour;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    void queue(const QGlyphRun& run, const QPointF& at, const QColor& colour);

    // A text and the parts of its style that change its shape (not its colour).
    struct Key {
        QString text;
        double size;
        bool bold;
        double letterSpacing;
        double maxWidth; // -1: one line
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& k, size_t seed) noexcept
    {
        return qHashMulti(seed, k.text, k.size, k.bold, k.letterSpacing, k.maxWidth);
    }

    struct Fonts;
    Fonts* m_fonts;
    QList<Pending> m_pending;
    QHash<Key, Laid*> m_cache;
};

} // namespace brovan
