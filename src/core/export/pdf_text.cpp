#include "core/export/pdf_text.h"

#include "core/ui/fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// The glyph-only copies keep their family names' lengths, so the name table's offsets
// stay as they are.
constexpr auto inkBengali = "Brovan Ink Bengal"; // "Noto Sans Bengali"
constexpr auto inkLatin = "Ink Latin";           // "Noto Sans"
constexpr auto asciiLatin = "Code Sans";         // "Noto Sans", its map cut to printable ASCII
constexpr auto arrayBengali = "Brovan Map Bengal"; // "Noto Sans Bengali", its map a plain array
// Windows' GDI font engine reads no array-form character map: there the PDF writer would
// find no letter for any glyph of the copy, so the real font is drawn.
#ifdef Q_OS_WIN
constexpr bool kArrayCopyReadable = false;
#else
constexpr bool kArrayCopyReadable = true;
#endif

QByteArray utf16be(const QByteArray& ascii)
{
    QByteArray out;
    for (char c : ascii) {
        out += '\0';
        out += c;
    }
    return out;
}

// A copy of a TrueType font whose glyphs map to no character: its 'cmap' and 'post'
// tables are renamed out of sight, and its family renamed so it never stands in for the original.
// The PDF writer names each glyph it embeds by the characters the font's map gives it,
// so glyphs drawn from this copy are ink and never text.
QByteArray glyphOnlyCopy(QByteArray ttf, const QByteArray& family, const QByteArray& renamed)
{
    if (ttf.size() < 12)
        return {};
    QByteArray psFamily = family, psRenamed = renamed;
    psFamily.replace(' ', "");
    psRenamed.replace(' ', "");
    const int tables = qFromBigEndian<quint16>(ttf.constData() + 4);
    for (int i = 0; i < tables && 12 + 16 * (i + 1) <= ttf.size(); ++i) {
        char* entry = ttf.data() + 12 + 16 * i;
        const quint32 offset = qFromBigEndian<quint32>(entry + 8), length = qFromBigEndian<quint32>(entry + 12);
        // Without a character map FreeType would build one from the glyph names of the
        // 'post' table ("comma", "hyphen"): that goes out of sight too.
        if (std::memcmp(entry, "cmap", 4) == 0)
            std::memcpy(entry, "cmaq", 4);
        else if (std::memcmp(entry, "post", 4) == 0)
            std::memcpy(entry, "posq", 4);
        else if (std::memcmp(entry, "name", 4) == 0 && qint64(offset) + length <= ttf.size()) {
            QByteArray name = ttf.mid(offset, length);
            for (const auto& [from, to] : {std::pair{family, renamed}, std::pair{psFamily, psRenamed}}) {
                name.replace(utf16be(from), utf16be(to));
                name.replace(from, to);
            }
            ttf.replace(qsizetype(offset), qsizetype(length), name);
        }
    }
    return ttf;
}

// A copy of a TrueType font whose character map holds printable ASCII alone (the same
// glyphs, metrics and PostScript name; the family renamed, of the same length, so it
// never stands in for the original). Qt's PDF writer finds each embedded glyph's letter
// by looking every code point of the BMP up in the font: in Noto Sans's map of 142
// ranges that pass is some 9 million instructions a document, in a plain array of 95
// glyphs a third of it. For texts of those letters only (the code under a label's bars).
QByteArray asciiOnlyCopy(QByteArray ttf, const QByteArray& family, const QByteArray& renamed)
{
    if (ttf.size() < 12 || family.size() != renamed.size())
        return {};
    constexpr char16_t first = 0x20, last = 0x7E;
    QString ascii;
    for (char16_t c = first; c <= last; ++c)
        ascii += QChar(c);
    const QList<quint32> glyphs = QRawFont(ttf, 12).glyphIndexesForString(ascii);
    if (glyphs.size() != ascii.size())
        return {};
    // One subtable (Windows, Unicode BMP) of format 6, a plain array of the range's
    // glyphs: a look-up is one subtraction and one comparison.
    QByteArray map;
    auto u16 = [&](quint32 v) {
        map += char((v >> 8) & 0xFF);
        map += char(v & 0xFF);
    };
    const quint32 head[] = {
        0, 1, 3, 1, 0, 12,                     // version, subtables; platform, encoding, offset (32 bits)
        6, quint32(10 + 2 * glyphs.size()), 0, // format, length, language
        first, quint32(glyphs.size()),         // first code, count
    };
    for (quint32 v : head)
        u16(v);
    for (quint32 g : glyphs)
        u16(g);
    const int tables = qFromBigEndian<quint16>(ttf.constData() + 4);
    bool mapped = false;
    for (int i = 0; i < tables && 12 + 16 * (i + 1) <= ttf.size(); ++i) {
        char* entry = ttf.data() + 12 + 16 * i;
        const quint32 offset = qFromBigEndian<quint32>(entry + 8), length = qFromBigEndian<quint32>(entry + 12);
        if (qint64(offset) + length > ttf.size())
            return {};
        if (std::memcmp(entry, "cmap", 4) == 0 && quint32(map.size()) <= length) {
            // In the old map's place, the rest of it zeros: no other table moves.
            std::memcpy(ttf.data() + offset, map.constData(), size_t(map.size()));
            std::memset(ttf.data() + offset + map.size(), 0, length - quint32(map.size()));
            qToBigEndian<quint32>(quint32(map.size()), entry + 12);
            mapped = true;
        } else if (std::memcmp(entry, "name", 4) == 0) {
            // The family, not the PostScript name ("NotoSans-Regular"): the document
            // names the font as before.
            QByteArray name = ttf.mid(offset, length);
            name.replace(utf16be(family), utf16be(renamed));
            name.replace(family, renamed);
            ttf.replace(qsizetype(offset), qsizetype(length), name);
        }
    }
    return mapped ? ttf : QByteArray();
}

// A copy of a TrueType font whose character map is one plain array of glyphs from the
// first code point to the last it maps (format 10): the same letters to the same
// glyphs, the same metrics and PostScript name, the family renamed (same length). Qt's
// PDF writer finds each embedded glyph's letter by looking every code point of the BMP
// up in the font; in Noto Sans Bengali's map of 48 ranges that pass is some 9 million
// instructions a document, in the array a quarter of it. Nothing when the font maps a
// surrogate's code point or above, or when the copy would map any letter otherwise.
QByteArray arrayMapCopy(QByteArray ttf, const QByteArray& family, const QByteArray& renamed)
{
    if (ttf.size() < 12 || family.size() != renamed.size())
        return {};
    QString all;
    for (char32_t c = 0; c < 0x10000; ++c)
        if (c < 0xD800 || c > 0xDFFF)
            all += QChar(char16_t(c));
    const QList<quint32> glyphs = QRawFont(ttf, 12).glyphIndexesForString(all);
    if (glyphs.size() != all.size())
        return {};
    qsizetype count = 0; // the last mapped code point, plus one
    for (qsizetype i = glyphs.size(); i > 0 && count == 0; --i)
        if (glyphs.at(i - 1) != 0)
            count = i;
    if (count == 0 || count > 0xD800)
        return {};
    QByteArray map;
    auto u16 = [&](quint32 v) {
        map += char((v >> 8) & 0xFF);
        map += char(v & 0xFF);
    };
    const quint32 length = quint32(20 + 2 * count);
    const quint32 head[] = {
        0, 1, 3, 10, 0, 12,                 // version, subtables; Windows, full Unicode, offset (32 bits)
        10, 0, length >> 16, length & 0xFFFF, // format, reserved, length (32 bits)
        0, 0, 0, 0, 0, quint32(count),      // language, first code point, count (32 bits each)
    };
    for (quint32 v : head)
        u16(v);
    for (qsizetype i = 0; i < count; ++i)
        u16(glyphs.at(i));
    const int tables = qFromBigEndian<quint16>(ttf.constData() + 4);
    bool mapped = false;
    for (int i = 0; i < tables && 12 + 16 * (i + 1) <= ttf.size(); ++i) {
        const quint32 offset = qFromBigEndian<quint32>(ttf.constData() + 12 + 16 * i + 8);
        const quint32 length = qFromBigEndian<quint32>(ttf.constData() + 12 + 16 * i + 12);
        if (qint64(offset) + length > ttf.size())
            return {};
        if (std::memcmp(ttf.constData() + 12 + 16 * i, "cmap", 4) == 0) {
            // The new map after the last table (on a four-byte boundary), the old one
            // left where it was, unread.
            while (ttf.size() % 4)
                ttf += '\0';
            qToBigEndian<quint32>(quint32(ttf.size()), ttf.data() + 12 + 16 * i + 8);
            qToBigEndian<quint32>(quint32(map.size()), ttf.data() + 12 + 16 * i + 12);
            ttf += map;
            mapped = true;
        } else if (std::memcmp(ttf.constData() + 12 + 16 * i, "name", 4) == 0) {
            // The family, not the PostScript name: the document names the font as before.
            QByteArray name = ttf.mid(offset, length);
            name.replace(utf16be(family), utf16be(renamed));
            name.replace(family, renamed);
            ttf.replace(qsizetype(offset), qsizetype(length), name);
        }
    }
    if (!mapped || QRawFont(ttf, 12).glyphIndexesForString(all) != glyphs)
        return {};
    return ttf;
}

std::once_flag g_inkOnce;

void registerInk()
{
    auto add = [](const char* file, const char* family, const char* renamed) {
        QFile f(Fonts::resourcePath(QString::fromLatin1(file)));
        if (!f.open(QIODevice::ReadOnly))
            return;
        const QByteArray copy = glyphOnlyCopy(f.readAll(), family, renamed);
        if (QFontDatabase::addApplicationFontFromData(copy) < 0)
            qWarning("could not register the glyph-only copy of %s", file);
    };
    add("NotoSansBengali-Regular.ttf", Fonts::bengaliFamily, inkBengali);
    add("NotoSansBengali-Bold.ttf", Fonts::bengaliFamily, inkBengali);
    add("NotoSans-Regular.ttf", Fonts::latinFamily, inkLatin);
    add("NotoSans-Bold.ttf", Fonts::latinFamily, inkLatin);
}

// Registered when a document first asks for it, not at start (the array copy takes a
// few milliseconds to make and check).
std::once_flag g_arrayOnce;

void registerArray()
{
    QFile bengali(Fonts::resourcePath(u"NotoSansBengali-Regular.ttf"_s));
    if (!bengali.open(QIODevice::ReadOnly))
        return;
    const QByteArray copy = arrayMapCopy(bengali.readAll(), Fonts::bengaliFamily, arrayBengali);
    if (copy.isEmpty() || QFontDatabase::addApplicationFontFromData(copy) < 0)
        qWarning("could not register the array-mapped copy of NotoSansBengali-Regular.ttf");
}

std::once_flag g_asciiOnce;

void registerAscii()
{
    QFile latin(Fonts::resourcePath(u"NotoSans-Regular.ttf"_s));
    if (latin.open(QIODevice::ReadOnly)
        && QFontDatabase::addApplicationFontFromData(asciiOnlyCopy(latin.readAll(), Fonts::latinFamily, asciiLatin)) < 0)
        qWarning("could not register the ASCII-only copy of NotoSans-Regular.ttf");
}

// A report's rows differ mostly in their figures ("৳1,234.00", "INV-10000123", "গ্রাহক নং
// ৪২"), and laying out and shaping each text on its own is most of a document's work. So
// a one-line text is laid out with its digits as the zero of their kind (0-9, ০-৯) once,
// and each text like it takes that layout with the zeros' glyphs replaced by its digits'.
// That is only sound where a digit takes the zero's place without moving a glyph or
// changing the line's width: which digits do is found out once per weight, by laying
// out each beside every neighbour tried (printable ASCII, the Bengali block, the
// documents' punctuation) and comparing with the zero. A digit that does not, or that
// stands beside a character not tried (or before a vowel sign or other mark), is laid
// out as it stands. The last glyph's ink beyond its advance widens the line, and that
// follows the size (the outlines are measured on its grid): a text's last digit is
// also compared at its own size.
constexpr char16_t digitZero[2] = {u'0', u'\u09E6'};

int digitKind(char16_t c)
{
    return c >= u'0' && c <= u'9' ? 0 : c >= u'\u09E6' && c <= u'\u09EF' ? 1 : -1;
}

bool isMark(char16_t c)
{
    const auto cat = QChar::category(char32_t(c));
    return cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing;
}

constexpr char16_t extraNeighbours[] = {u'\u00A0', u'\u00B7', u'\u00D7', u'\u2013', u'\u2014', u'\u2026', u'\u200C', u'\u200D',
    u'\u2212'};

bool triedNeighbour(char16_t c)
{
    return (c >= 0x20 && c <= 0x7E) || (c >= 0x0980 && c <= 0x09FF && QChar::category(char32_t(c)) != QChar::Other_NotAssigned)
        || std::find(std::begin(extraNeighbours), std::end(extraNeighbours), c) != std::end(extraNeighbours);
}

struct DigitShapes {
    bool same[2][10] = {};
};

struct Probe {
    QList<QGlyphRun> runs;
    double width = 0;
};

Probe probeLine(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setNumColumns(int(text.size()));
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    if (!line.isValid())
        return {};
    return {line.glyphRuns(), line.naturalTextWidth()};
}

// Whether b is a laid out as it stands but for `changed` glyphs: the same fonts, glyph
// positions and width.
bool sameBut(const Probe& a, const Probe& b, qsizetype changed)
{
    if (a.width != b.width || a.runs.size() != b.runs.size())
        return false;
    qsizetype differ = 0;
    for (qsizetype r = 0; r < a.runs.size(); ++r) {
        const QGlyphRun &ra = a.runs.at(r), &rb = b.runs.at(r);
        if (ra.rawFont().familyName() != rb.rawFont().familyName() || ra.positions() != rb.positions())
            return false;
        const QList<quint32> ga = ra.glyphIndexes(), gb = rb.glyphIndexes();
        if (ga.size() != gb.size())
            return false;
        for (qsizetype g = 0; g < ga.size(); ++g)
            differ += ga.at(g) != gb.at(g);
    }
    return differ == changed;
}

DigitShapes findDigitShapes(bool bold)
{
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    device.setDotsPerMeterX(2835);
    device.setDotsPerMeterY(2835);
    // Large, so that a kerning of a unit of the font's design shows in the positions.
    const QFont font(PdfText::font(PdfTextStyle::of(100, bold)), &device);
    QString neighbours;
    for (char16_t c = 0x20; c <= 0x7E; ++c)
        neighbours += QChar(c);
    for (char16_t c = 0x0980; c <= 0x09FF; ++c)
        if (triedNeighbour(c))
            neighbours += QChar(c);
    for (char16_t c : extraNeighbours)
        neighbours += QChar(c);
    // Each neighbour before the digit, and each but the marks after it, a space between.
    auto contexts = [&](QChar digit, bool before) {
        QString s;
        for (QChar n : std::as_const(neighbours)) {
            if (!before && isMark(n.unicode()))
                continue;
            s += before ? QString(n) + digit : QString(digit) + n;
            s += u' ';
        }
        return s;
    };
    DigitShapes shapes;
    for (int kind = 0; kind < 2; ++kind) {
        const QChar zero(digitZero[kind]);
        const QString before = contexts(zero, true), after = contexts(zero, false);
        const Probe zeroBefore = probeLine(before, font), zeroAfter = probeLine(after, font);
        shapes.same[kind][0] = true;
        for (int v = 1; v < 10; ++v) {
            const QChar digit(char16_t(digitZero[kind] + v));
            const QString b = contexts(digit, true), a = contexts(digit, false);
            const qsizetype countBefore = neighbours.size();
            qsizetype countAfter = 0;
            for (QChar n : std::as_const(neighbours))
                countAfter += !isMark(n.unicode());
            // (A space ends every context: the line's end is compared at each size.)
            shapes.same[kind][v] = sameBut(zeroBefore, probeLine(b, font), countBefore)
                && sameBut(zeroAfter, probeLine(a, font), countAfter);
        }
    }
    return shapes;
}

const DigitShapes& digitShapes(bool bold)
{
    static std::once_flag once[2];
    static DigitShapes shapes[2];
    std::call_once(once[bold], [&] { shapes[bold] = findDigitShapes(bold); });
    return shapes[bold];
}

// A text with the digits that can as zeros, and the kind and value of every zero of the
// result in reading order (a zero of the text too); nothing when no digit changed.
struct DigitTemplate {
    QString text;
    QList<std::pair<int, int>> zeros;
};

// `lastShapes` gives the digits that end a line as their zero does at the text's size;
// it is asked only for a text whose last character is such a digit (finding out lays
// out each digit alone).
template <class LastShapes>
std::optional<DigitTemplate> digitTemplate(const QString& text, const DigitShapes& shapes, LastShapes&& lastShapes)
{
    DigitTemplate t{text, {}};
    bool changed = false;
    const qsizetype n = text.size();
    qsizetype last = n - 1;
    while (last >= 0 && text.at(last).isSpace())
        --last;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        const int kind = digitKind(c);
        if (kind < 0)
            continue;
        const int v = c - digitZero[kind];
        if (v != 0) {
            const bool leftTried = i == 0 || triedNeighbour(text.at(i - 1).unicode());
            const char16_t right = i + 1 < n ? text.at(i + 1).unicode() : u' ';
            if (!shapes.same[kind][v] || (i == last && !lastShapes().same[kind][v]) || !leftTried || !triedNeighbour(right)
                || isMark(right))
                continue;
            t.text[i] = QChar(digitZero[kind]);
            changed = true;
        }
        t.zeros.append({kind, v});
    }
    if (!changed)
        return std::nullopt;
    return t;
}

} // namespace

// The raw fonts of one size and weight: the two shown on screen, and their copies.
struct PdfText::Fonts {
    struct Set {
        QRawFont bengali, latin, inkBengali, inkLatin;
        double ascent = 0, height = 0;
        QHash<char16_t, std::pair<int, quint32>> glyphOf; // character → (font, glyph)
        QHash<quint64, QPointF> advance;                   // (font, glyph) → advance
        // The layout font of each letter spacing, made for the 72-dpi device once: a
        // font made afresh for every text would look its engines up again each time.
        QHash<double, QFont> layoutFont;
        // Which digits end a line as wide as their zero does, at this size.
        std::optional<DigitShapes> lastDigits;

        // The glyph the font of a letter maps it to: the Bengali font where it has the
        // letter, else the Latin one.
        std::pair<int, quint32> glyphFor(QChar ch)
        {
            auto g = glyphOf.find(ch.unicode());
            if (g == glyphOf.end()) {
                const int k = bengali.supportsCharacter(ch) ? 0 : 1;
                const QList<quint32> glyph = (k == 0 ? bengali : latin).glyphIndexesForString(QString(ch));
                g = glyphOf.insert(ch.unicode(), {k, glyph.isEmpty() ? 0u : glyph.first()});
            }
            return *g;
        }
    };
    QImage device{1, 1, QImage::Format_ARGB32_Premultiplied};
    // A map: a set stays where it is while others are added.
    std::map<std::pair<double, bool>, Set> sets;
    std::map<double, Set> readingSets; // of the bold sizes
    QRawFont readingBase[2];
    QRawFont asciiBase;
    std::map<double, QRawFont> asciiCopies; // by pixel size
    // The array-mapped copy of the regular Bengali font, by pixel size.
    QRawFont arrayBase;
    std::map<double, QRawFont> arrayCopies;

    // What a glyph run of `font` is drawn from: the regular Bengali letters (every plain
    // line's and every line's letters for reading) from the copy of an array map, the
    // same glyphs and cheaper to embed; any other font as it is. Only the drawing
    // changes font: the texts are laid out, measured and grouped as before.
    QRawFont drawnFont(const QRawFont& font)
    {
        if (!kArrayCopyReadable)
            return font;
        if (font.familyName() != QLatin1StringView(brovan::Fonts::bengaliFamily) || font.weight() != QFont::Normal
            || font.style() != QFont::StyleNormal)
            return font;
        if (!arrayBase.isValid()) {
            std::call_once(g_arrayOnce, registerArray);
            QFont f(QString::fromLatin1(arrayBengali));
            f.setPixelSize(10);
            arrayBase = QRawFont::fromFont(QFont(f, &device));
        }
        if (arrayBase.familyName() != QLatin1StringView(arrayBengali))
            return font;
        auto it = arrayCopies.find(font.pixelSize());
        if (it == arrayCopies.end()) {
            QRawFont copy = arrayBase;
            copy.setPixelSize(font.pixelSize());
            it = arrayCopies.emplace(font.pixelSize(), copy).first;
        }
        return it->second;
    }

    Fonts()
    {
        // 72 dots per inch: one pixel is one point, whatever device the page goes to.
        device.setDotsPerMeterX(2835);
        device.setDotsPerMeterY(2835);
    }

    const QFont& layoutFont(Set& set, const PdfTextStyle& style)
    {
        auto lf = set.layoutFont.find(style.letterSpacing);
        if (lf == set.layoutFont.end())
            lf = set.layoutFont.insert(style.letterSpacing, QFont(PdfText::font(style), &device));
        return *lf;
    }

    const DigitShapes& lastDigits(Set& set, const PdfTextStyle& style)
    {
        if (!set.lastDigits) {
            PdfTextStyle plain = style;
            plain.letterSpacing = 0;
            const QFont& font = layoutFont(set, plain);
            DigitShapes shapes;
            for (int kind = 0; kind < 2; ++kind) {
                const Probe zero = probeLine(QString(QChar(digitZero[kind])), font);
                for (int v = 0; v < 10; ++v)
                    shapes.same[kind][v]
                        = v == 0 || sameBut(zero, probeLine(QString(QChar(char16_t(digitZero[kind] + v))), font), 1);
            }
            set.lastDigits = shapes;
        }
        return *set.lastDigits;
    }

    // The fonts of a style's letters for reading: the regular weight's. They are never
    // seen, and a bold font written only as ink need not be mapped back to letters.
    Set& readingSet(const PdfTextStyle& s)
    {
        if (!s.bold)
            return of(s);
        Set& bold = of(s);
        auto it = readingSets.find(s.size);
        if (it != readingSets.end())
            return it->second;
        // Only their glyphs and advances are used: the regular fonts at the bold ones'
        // pixel sizes, made from one copy each without looking the fonts up again.
        if (!readingBase[0].isValid()) {
            PdfTextStyle regular = s;
            regular.bold = false;
            regular.size = 10;
            readingBase[0] = rawFont(brovan::Fonts::bengaliFamily, regular);
            readingBase[1] = rawFont(brovan::Fonts::latinFamily, regular);
        }
        Set set;
        set.bengali = readingBase[0];
        set.bengali.setPixelSize(bold.bengali.pixelSize());
        set.latin = readingBase[1];
        set.latin.setPixelSize(bold.latin.pixelSize());
        return readingSets.emplace(s.size, std::move(set)).first->second;
    }

    QRawFont rawFont(const char* family, const PdfTextStyle& s)
    {
        QFont f(QString::fromLatin1(family));
        f.setPointSizeF(s.size);
        f.setWeight(s.bold ? QFont::Bold : QFont::Normal);
        // At the pixel size the layout's engines have (Qt rounds a size to whole
        // pixels): a shaped line's glyphs are placed for that size.
        return QRawFont::fromFont(QFont(f, &device));
    }

    Set& of(const PdfTextStyle& s)
    {
        const std::pair<double, bool> key{s.size, s.bold};
        auto it = sets.find(key);
        if (it != sets.end())
            return it->second;
        Set set;
        auto raw = [&](const char* family) { return rawFont(family, s); };
        set.bengali = raw(brovan::Fonts::bengaliFamily);
        set.latin = raw(brovan::Fonts::latinFamily);
        set.inkBengali = raw(inkBengali);
        set.inkLatin = raw(inkLatin);
        const QFontMetricsF bn(QFont(PdfText::font(s), &device)), latin(QFont([&] {
            QFont f = PdfText::font(s);
            f.setFamilies({QString::fromLatin1(brovan::Fonts::latinFamily)});
            return f;
        }(), &device));
        set.ascent = std::max(bn.ascent(), latin.ascent());
        set.height = set.ascent + std::max(bn.descent(), latin.descent());
        return sets.emplace(key, std::move(set)).first->second;
    }
};

struct PdfText::Line {
    double width = 0;
    // Where the line's letters begin in the text.
    int textStart = 0;
    // Relative to the line's left end and baseline.
    QList<QGlyphRun> ink;
    // The letters for reading, each word's beneath the shaped word; empty when the ink
    // is the text itself.
    QList<QGlyphRun> reading;
    // The font of each run: 0 Bengali, 1 Latin (or their glyph-only copies), -1 another.
    QList<qint8> inkFonts, readingFonts;
};

struct PdfText::Laid {
    QSizeF size;
    double lineHeight = 0, ascent = 0;
    QList<Line> lines;
};

PdfText::PdfText() : m_fonts(new Fonts) { }

PdfText::~PdfText()
{
    qDeleteAll(m_cache);
    delete m_fonts;
}

QFont PdfText::font(const PdfTextStyle& s)
{
    QFont f;
    f.setFamilies({QString::fromLatin1(brovan::Fonts::bengaliFamily), QString::fromLatin1(brovan::Fonts::latinFamily)});
    f.setPointSizeF(s.size);
    f.setWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setHintingPreference(QFont::PreferNoHinting);
    if (s.letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, s.letterSpacing);
    return f;
}

void PdfText::registerInkFonts()
{
    std::call_once(g_inkOnce, registerInk);
}

QRawFont PdfText::asciiOnly(const QRawFont& font)
{
    if (font.familyName() != QLatin1StringView(brovan::Fonts::latinFamily) || font.weight() != QFont::Normal
        || font.style() != QFont::StyleNormal)
        return {};
    std::call_once(g_asciiOnce, registerAscii);
    QRawFont& base = m_fonts->asciiBase;
    if (!base.isValid()) {
        QFont f(QString::fromLatin1(asciiLatin));
        f.setPixelSize(10);
        base = QRawFont::fromFont(QFont(f, &m_fonts->device));
        if (base.familyName() != QLatin1StringView(asciiLatin)) {
            base = QRawFont(); // not registered: the font stays as it is
            return {};
        }
    }
    auto it = m_fonts->asciiCopies.find(font.pixelSize());
    if (it == m_fonts->asciiCopies.end()) {
        QRawFont sized = base;
        sized.setPixelSize(font.pixelSize());
        it = m_fonts->asciiCopies.emplace(font.pixelSize(), sized).first;
    }
    return it->second;
}

double PdfText::lineHeight(const PdfTextStyle& style)
{
    return m_fonts->of(style).height;
}

double PdfText::ascent(const PdfTextStyle& style)
{
    return m_fonts->of(style).ascent;
}

QSizeF PdfText::measure(const QString& text, const PdfTextStyle& style)
{
    if (text.isEmpty())
        return {0, 0};
    return laid(text, style).size;
}

std::pair<QString, QString> PdfText::splitAtHeight(const QString& text, const PdfTextStyle& style, double maxHeight)
{
    if (text.isEmpty() || !style.maxWidth)
        return {text, {}};
    const Laid& l = laid(text, style);
    const qsizetype lines = l.lines.size();
    const qsizetype fit = l.lineHeight > 0 ? qsizetype(std::floor(maxHeight / l.lineHeight + 1e-9)) : lines;
    if (fit >= lines)
        return {text, {}};
    if (fit <= 0)
        return {{}, text};
    const int at = l.lines.at(fit).textStart;
    QString head = text.left(at);
    // The break between the parts (a space or a new line) belongs to neither.
    while (head.size() > 1 && head.back().isSpace())
        head.chop(1);
    return {head, text.mid(at)};
}

const PdfText::Laid& PdfText::laid(const QString& text, const PdfTextStyle& style)
{
    const Key key{text, style.size, style.bold, style.letterSpacing, style.maxWidth ? *style.maxWidth : -1.0};
    auto it = m_cache.constFind(key);
    if (it != m_cache.constEnd())
        return **it;
    // A text that fits its width on one line is the one-line text: laid out once.
    if (style.maxWidth) {
        PdfTextStyle oneLine = style;
        oneLine.maxWidth.reset();
        const Laid& natural = laid(text, oneLine);
        if (natural.size.width() <= *style.maxWidth)
            return natural;
    }
    if (!style.maxWidth && style.letterSpacing == 0) {
        if (const std::optional<DigitTemplate> t
            = digitTemplate(text, digitShapes(style.bold), [&]() -> const DigitShapes& {
                  return m_fonts->lastDigits(m_fonts->of(style), style);
              })) {
            const Laid& shape = laid(t->text, style);
            // The zeros' glyphs of each run, in reading order, become the digits' glyphs.
            auto digitsInto = [&](QList<QGlyphRun>& runs, const QList<qint8>& fontOf, Fonts::Set& fonts) {
                qsizetype next = 0;
                for (qsizetype r = 0; r < runs.size(); ++r) {
                    QList<quint32> glyphs = runs.at(r).glyphIndexes();
                    bool changed = false;
                    for (quint32& g : glyphs) {
                        int kind = -1;
                        for (int k = 0; k < 2; ++k) {
                            const auto zero = fonts.glyphFor(QChar(digitZero[k]));
                            if (zero.first == fontOf.at(r) && zero.second == g && g != 0)
                                kind = kind < 0 ? k : 2;
                        }
                        if (kind < 0)
                            continue;
                        if (kind > 1 || next >= t->zeros.size() || t->zeros.at(next).first != kind)
                            return false;
                        const auto digit = fonts.glyphFor(QChar(char16_t(digitZero[kind] + t->zeros.at(next).second)));
                        if (digit.first != fontOf.at(r))
                            return false;
                        g = digit.second;
                        changed = true;
                        ++next;
                    }
                    if (changed)
                        runs[r].setGlyphIndexes(glyphs);
                }
                return next == t->zeros.size();
            };
            Laid copy = shape;
            bool fits = true;
            for (Line& line : copy.lines)
                fits = fits && digitsInto(line.ink, line.inkFonts, m_fonts->of(style))
                    && (line.reading.isEmpty()
                        || digitsInto(line.reading, line.readingFonts, m_fonts->readingSet(style)));
            if (fits && copy.lines.size() == 1) {
                Laid* l = new Laid(std::move(copy));
                m_cache.insert(key, l);
                return *l;
            }
        }
    }
    Laid* l = new Laid(layOut(text, style));
    m_cache.insert(key, l);
    return *l;
}

PdfText::Laid PdfText::layOut(const QString& textIn, const PdfTextStyle& style)
{
    registerInkFonts();
    Fonts::Set& fonts = m_fonts->of(style);
    QString text = textIn;
    if (!style.maxWidth)
        for (QChar& c : text)
            if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                c = u' ';

    Laid out;
    out.lineHeight = fonts.height;
    out.ascent = fonts.ascent;
    QTextLayout layout(text, m_fonts->layoutFont(fonts, style));
    // Kept after endLayout: the glyph runs below would otherwise shape the text again.
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(style.maxWidth ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (style.maxWidth)
            line.setLineWidth(*style.maxWidth);
        else
            line.setNumColumns(int(text.size()));
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();

    Fonts::Set& reading = m_fonts->readingSet(style);
    const QRawFont* raws[2] = {&reading.bengali, &reading.latin};
    double widest = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        Line l;
        l.width = line.naturalTextWidth();
        l.textStart = line.textStart();
        widest = std::max(widest, l.width);
        const QPointF origin(line.x(), line.y() + line.ascent());

        // The letters one by one, each by the glyph its font maps it to.
        const QString letters = text.mid(line.textStart(), line.textLength());
        QList<std::pair<int, quint32>> expected;
        expected.reserve(letters.size());
        for (const QChar ch : letters)
            expected.append(fonts.glyphFor(ch));

        // The shaped glyphs are the letters themselves when each letter stands by its
        // own glyph, in reading order, from the Bengali or the Latin font (of the
        // regular weight: a bold line is always ink and letters beneath).
        const QList<QGlyphRun> runs = line.glyphRuns();
        bool plain = !style.bold;
        qsizetype at = 0;
        for (const QGlyphRun& run : runs) {
            const QString family = run.rawFont().familyName();
            const int k = family == QLatin1StringView(brovan::Fonts::bengaliFamily) ? 0
                : family == QLatin1StringView(brovan::Fonts::latinFamily)            ? 1
                                                                                     : -1;
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype g = 0; g < glyphs.size() && plain; ++g, ++at) {
                if (k < 0 || at >= expected.size() || expected[at].first != k || expected[at].second != glyphs[g]
                    || (g > 0 && positions[g].x() < positions[g - 1].x()))
                    plain = false;
            }
            if (!plain)
                break;
        }
        if (at != expected.size())
            plain = false;

        // A plain line's glyphs are its text: its spaces are left out. Qt's writer maps
        // the space glyph back to the lowest character that takes it, a tab (its font
        // engine draws a tab as a space), and a reader finds the space between words
        // in the gap anyway, as it does in every other line.
        qsizetype letter = 0;
        for (QGlyphRun run : runs) {
            QList<QPointF> positions = run.positions();
            for (QPointF& pt : positions)
                pt -= origin;
            const QString family = run.rawFont().familyName();
            const qint8 k = family == QLatin1StringView(brovan::Fonts::bengaliFamily) ? 0
                : family == QLatin1StringView(brovan::Fonts::latinFamily)             ? 1
                                                                                      : -1;
            if (plain) {
                QList<quint32> glyphs = run.glyphIndexes();
                qsizetype kept = 0;
                for (qsizetype g = 0; g < glyphs.size(); ++g, ++letter)
                    if (!letters.at(letter).isSpace()) {
                        glyphs[kept] = glyphs.at(g);
                        positions[kept++] = positions.at(g);
                    }
                if (kept == 0)
                    continue;
                if (kept < glyphs.size()) {
                    glyphs.resize(kept);
                    positions.resize(kept);
                    run.setGlyphIndexes(glyphs);
                }
            }
            run.setPositions(positions);
            if (!plain && k >= 0)
                run.setRawFont(k == 0 ? fonts.inkBengali : fonts.inkLatin);
            l.ink.append(run);
            l.inkFonts.append(k);
        }

        if (!plain && !letters.trimmed().isEmpty() && l.width > 0) {
            if (&reading != &fonts) {
                expected.clear();
                for (const QChar ch : letters)
                    expected.append(reading.glyphFor(ch));
            }
            auto advanceOf = [&](int k, quint32 glyph) {
                const quint64 ak = (quint64(k) << 32) | glyph;
                auto a = reading.advance.find(ak);
                if (a == reading.advance.end()) {
                    const QList<QPointF> adv = raws[k]->advancesForGlyphIndexes(QList<quint32>{glyph});
                    a = reading.advance.insert(ak, adv.isEmpty() ? QPointF() : adv.first());
                }
                return std::max(0.0, a->x());
            };
            // A reader (pdftotext, a viewer's search) measures each glyph by its
            // advance and finds a space between words where the gap between two glyphs
            // is wider than a tenth of the size; a glyph that starts further back
            // than half the size before the end of those before it goes to another
            // line. So each word's letters start where the shaped word starts, at
            // their own advances, drawn closer as far as it takes for their boxes to
            // end within the shaped word (a conjunct is narrower than its letters),
            // never closer than `closest` of their advances; a word whose letters
            // still end beyond it moves the words after it on, a fifth of the size
            // apart. Drawn closer across the whole line instead, the last letter of a
            // word ran over the next word's first, and the two read as one. The space
            // itself is no glyph (see above).
            constexpr double closest = 0.55;
            const double em = raws[0]->pixelSize();
            QList<double> xs(expected.size(), 0);
            const int textStart = line.textStart();
            double readEnd = -1;
            for (qsizetype a = 0; a < letters.size();) {
                if (letters.at(a).isSpace()) {
                    ++a;
                    continue;
                }
                qsizetype b = a;
                while (b < letters.size() && !letters.at(b).isSpace())
                    ++b;
                double left = line.cursorToX(int(textStart + a)) - line.x();
                const double right = line.cursorToX(int(textStart + b)) - line.x();
                if (readEnd >= 0)
                    left = std::max(left, readEnd + 0.2 * em);
                const double room = std::max(0.0, right - left);
                double natural = 0, closer = 1;
                for (qsizetype j = a; j < b; ++j) {
                    if (expected.at(j).second == 0)
                        continue;
                    const double advance = advanceOf(expected.at(j).first, expected.at(j).second);
                    xs[j] = natural;
                    if (natural > 0 && natural * closer + advance > room)
                        closer = (room - advance) / natural;
                    natural += advance;
                }
                closer = std::max(closer, closest);
                for (qsizetype j = a; j < b; ++j) {
                    if (expected.at(j).second == 0)
                        continue;
                    const double advance = advanceOf(expected.at(j).first, expected.at(j).second);
                    xs[j] = left + xs.at(j) * closer;
                    readEnd = std::max(readEnd, xs.at(j) + advance);
                }
                a = b;
            }
            // Where the words pushed on carried the letters beyond the shaped line, they
            // would run into whatever stands after it (a table's next cell), and the two
            // read as one word: the line's letters are then drawn smaller, their places
            // and their size alike, to end where the line ends. A reader measures gaps
            // and overlaps against the size, so they read the same.
            const double scale = readEnd > l.width ? l.width / readEnd : 1.0;
            QRawFont scaled[2];
            for (int k = 0; k < 2; ++k) {
                scaled[k] = *raws[k];
                if (scale < 1)
                    scaled[k].setPixelSize(raws[k]->pixelSize() * scale);
            }
            for (qsizetype j = 0; j < expected.size();) {
                const int k = expected[j].first;
                QList<quint32> glyphs;
                QList<QPointF> positions;
                for (; j < expected.size() && expected[j].first == k; ++j) {
                    const quint32 glyph = expected[j].second;
                    if (glyph == 0 || letters.at(j).isSpace())
                        continue;
                    glyphs << glyph;
                    positions << QPointF(xs.at(j) * scale, 0);
                }
                if (glyphs.isEmpty())
                    continue;
                QGlyphRun run;
                run.setRawFont(scaled[k]);
                run.setGlyphIndexes(glyphs);
                run.setPositions(positions);
                l.reading.append(run);
                l.readingFonts.append(qint8(k));
            }
        }
        out.lines.append(l);
    }
    out.size = QSizeF(widest, text.isEmpty() ? 0 : fonts.height * std::max(1, layout.lineCount()));
    return out;
}

namespace {
// Near-transparent white: no ink on any fill, but text for a reader. (The PDF writer
// drops what is fully transparent.)
const QColor readingInk(255, 255, 255, 1);
} // namespace

void PdfText::queue(const QGlyphRun& run, const QPointF& at, const QColor& colour)
{
    const QRawFont font = run.rawFont();
    auto it = std::find_if(m_pending.begin(), m_pending.end(),
        [&](const Pending& q) { return q.colour == colour && q.font == font; });
    if (it == m_pending.end()) {
        m_pending.append(Pending{font, colour, {}, {}});
        it = m_pending.end() - 1;
    }
    it->glyphs.append(run.glyphIndexes());
    for (const QPointF& pt : run.positions())
        it->positions.append(pt + at);
}

void PdfText::flush(QPainter& p)
{
    for (const Pending& q : std::as_const(m_pending)) {
        QGlyphRun run;
        run.setRawFont(m_fonts->drawnFont(q.font));
        run.setGlyphIndexes(q.glyphs);
        run.setPositions(q.positions);
        p.setPen(q.colour);
        p.drawGlyphRun(QPointF(0, 0), run);
    }
    m_pending.clear();
}

void PdfText::draw(QPainter& p, const QString& text, const PdfTextStyle& style, const QRectF& box, Qt::Alignment align)
{
    if (text.isEmpty())
        return;
    const Laid& l = laid(text, style);
    // One line wider than its box is narrowed to fit it (the shape kept).
    const double k = !style.maxWidth && l.size.width() > box.width() && box.width() > 0 ? box.width() / l.size.width() : 1.0;
    for (int i = 0; i < l.lines.size(); ++i) {
        const Line& line = l.lines.at(i);
        double x = box.left();
        if (align & Qt::AlignRight)
            x = box.right() - line.width * k;
        else if (align & Qt::AlignHCenter)
            x = box.left() + (box.width() - line.width * k) / 2;
        const double baseline = box.top() + (i * l.lineHeight + l.ascent) * k;
        if (k == 1.0) {
            // Queued: the glyphs of one font and colour go out together at flush, one
            // text object for many texts, the painter's state changed once.
            for (const QGlyphRun& run : line.ink)
                queue(run, QPointF(x, baseline), style.colour);
            for (const QGlyphRun& run : line.reading)
                queue(run, QPointF(x, baseline), readingInk);
            continue;
        }
        p.save();
        p.translate(x, baseline);
        p.scale(k, k);
        auto drawn = [&](QGlyphRun run) {
            run.setRawFont(m_fonts->drawnFont(run.rawFont()));
            return run;
        };
        p.setPen(style.colour);
        for (const QGlyphRun& run : line.ink)
            p.drawGlyphRun(QPointF(0, 0), drawn(run));
        p.setPen(readingInk);
        for (const QGlyphRun& run : line.reading)
            p.drawGlyphRun(QPointF(0, 0), drawn(run));
        p.restore();
    }
}

} // namespace brovan
