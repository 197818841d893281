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
#include <mutex>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// The glyph-only copies keep their family names' lengths, so the name table's offsets
// stay as they are.
constexpr auto inkBengali = "Brovan Ink Bengal"; // "Noto Sans Bengali"
constexpr auto inkLatin = "Ink Latin";           // "Noto Sans"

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
    };
    QImage device{1, 1, QImage::Format_ARGB32_Premultiplied};
    QHash<std::pair<double, bool>, Set> sets;

    Fonts()
    {
        // 72 dots per inch: one pixel is one point, whatever device the page goes to.
        device.setDotsPerMeterX(2835);
        device.setDotsPerMeterY(2835);
    }

    Set& of(const PdfTextStyle& s)
    {
        const std::pair<double, bool> key{s.size, s.bold};
        auto it = sets.find(key);
        if (it != sets.end())
            return *it;
        Set set;
        auto raw = [&](const char* family) {
            QFont f(QString::fromLatin1(family));
            f.setPointSizeF(s.size);
            f.setWeight(s.bold ? QFont::Bold : QFont::Normal);
            QRawFont r = QRawFont::fromFont(QFont(f, &device));
            r.setPixelSize(s.size);
            return r;
        };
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
        return *sets.insert(key, set);
    }
};

struct PdfText::Line {
    double width = 0;
    // Relative to the line's left end and baseline.
    QList<QGlyphRun> ink;
    // The letters for reading, spread over the line's width; empty when the ink is the
    // text itself.
    QList<QGlyphRun> reading;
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

double PdfText::lineHeight(const PdfTextStyle& style)
{
    return m_fonts->of(style).height;
}

QSizeF PdfText::measure(const QString& text, const PdfTextStyle& style)
{
    if (text.isEmpty())
        return {0, 0};
    return laid(text, style).size;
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
    auto lf = fonts.layoutFont.find(style.letterSpacing);
    if (lf == fonts.layoutFont.end())
        lf = fonts.layoutFont.insert(style.letterSpacing, QFont(font(style), &m_fonts->device));
    QTextLayout layout(text, *lf);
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

    const QRawFont* raws[4] = {&fonts.bengali, &fonts.latin, &fonts.inkBengali, &fonts.inkLatin};
    double widest = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        Line l;
        l.width = line.naturalTextWidth();
        widest = std::max(widest, l.width);
        const QPointF origin(line.x(), line.y() + line.ascent());

        // The letters one by one, each by the glyph its font maps it to.
        const QString letters = text.mid(line.textStart(), line.textLength());
        QList<std::pair<int, quint32>> expected;
        expected.reserve(letters.size());
        for (const QChar ch : letters) {
            auto g = fonts.glyphOf.find(ch.unicode());
            if (g == fonts.glyphOf.end()) {
                const int k = fonts.bengali.supportsCharacter(ch) ? 0 : 1;
                const QList<quint32> glyph = raws[k]->glyphIndexesForString(QString(ch));
                g = fonts.glyphOf.insert(ch.unicode(), {k, glyph.isEmpty() ? 0u : glyph.first()});
            }
            expected.append(*g);
        }

        // The shaped glyphs are the letters themselves when each letter stands by its
        // own glyph, in reading order, from the Bengali or the Latin font.
        const QList<QGlyphRun> runs = line.glyphRuns();
        bool plain = true;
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

        for (QGlyphRun run : runs) {
            QList<QPointF> positions = run.positions();
            for (QPointF& pt : positions)
                pt -= origin;
            run.setPositions(positions);
            if (!plain) {
                const QString family = run.rawFont().familyName();
                if (family == QLatin1StringView(brovan::Fonts::bengaliFamily))
                    run.setRawFont(fonts.inkBengali);
                else if (family == QLatin1StringView(brovan::Fonts::latinFamily))
                    run.setRawFont(fonts.inkLatin);
            }
            l.ink.append(run);
        }

        if (!plain && !letters.trimmed().isEmpty() && l.width > 0) {
            double x = 0;
            for (qsizetype j = 0; j < expected.size();) {
                const int k = expected[j].first;
                QList<quint32> glyphs;
                QList<QPointF> positions;
                for (; j < expected.size() && expected[j].first == k; ++j) {
                    const quint32 glyph = expected[j].second;
                    if (glyph == 0)
                        continue;
                    const quint64 ak = (quint64(k) << 32) | glyph;
                    auto a = fonts.advance.find(ak);
                    if (a == fonts.advance.end()) {
                        const QList<QPointF> adv = raws[k]->advancesForGlyphIndexes(QList<quint32>{glyph});
                        a = fonts.advance.insert(ak, adv.isEmpty() ? QPointF() : adv.first());
                    }
                    glyphs << glyph;
                    positions << QPointF(x, 0);
                    x += std::max(0.0, a->x());
                }
                if (glyphs.isEmpty())
                    continue;
                QGlyphRun run;
                run.setRawFont(*raws[k]);
                run.setGlyphIndexes(glyphs);
                run.setPositions(positions);
                l.reading.append(run);
            }
            // Drawn at their own advances, drawn closer where the shaped line is narrower
            // (a conjunct is narrower than its letters), never spread wider: a gap
            // between letters would read as a space between words.
            const double spread = x > 0 ? std::min(1.0, l.width / x) : 1;
            for (QGlyphRun& run : l.reading) {
                QList<QPointF> at = run.positions();
                for (QPointF& pt : at)
                    pt.rx() *= spread;
                run.setPositions(at);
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
        run.setRawFont(q.font);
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
        p.setPen(style.colour);
        for (const QGlyphRun& run : line.ink)
            p.drawGlyphRun(QPointF(0, 0), run);
        p.setPen(readingInk);
        for (const QGlyphRun& run : line.reading)
            p.drawGlyphRun(QPointF(0, 0), run);
        p.restore();
    }
}

} // namespace brovan
