#include "features/inventory/domain/barcode_label_pdf.h"

#include "core/export/code128.h"
#include "core/export/pdf_text.h"
#include "core/export/report_doc.h"
#include "core/ui/fonts.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
constexpr double labelBorder = 0.5;
constexpr double labelPadding = 6;
constexpr double labelGap = 4;
constexpr double labelBarcodeHeight = 40;
constexpr double labelBarcodeTextSize = 8;

double labelLineHeight(double size)
{
    return 1.25 * size;
}

QFont labelPdfFont(double size, bool bold)
{
    QFont f;
    f.setFamilies({QString::fromLatin1(Fonts::latinFamily), QString::fromLatin1(Fonts::bengaliFamily)});
    f.setPointSizeF(size);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

// One line of label text centred in its box, as glyphs of the embedded fonts that read
// back as the letters they show (Bengali and "৳" too). A text wider than the box is cut
// and ends in "…", measured with the font it is drawn in. Gives the line drawn.
QString drawLabelLine(QPainter& p, PdfText& tx, const QRectF& box, const QString& text, double size, bool bold)
{
    if (text.isEmpty())
        return {};
    const PdfTextStyle style = PdfTextStyle::of(size, bold);
    QString line = text;
    line.replace(u'\n', u' ');
    if (tx.measure(line, style).width() > box.width()) {
        // Metrics at three pixels a point: a pixel size is whole, a point size need not be.
        QFont font = PdfText::font(style);
        font.setPixelSize(std::max(1, int(std::lround(size * 3))));
        line = QFontMetricsF(font).elidedText(line, Qt::ElideRight, box.width() * 3);
    }
    const double h = tx.lineHeight(style);
    tx.draw(p, line, style, QRectF(box.left(), box.top() + (box.height() - h) / 2, box.width(), h), Qt::AlignHCenter);
    return line;
}
// Qt's PDF writer rounds the page box to whole points (the page layout gives it as an
// integral rectangle): 58 x 30 mm would print as 164 x 85. The box is written back at
// its exact size in a text of the same length, so every cross-reference offset of the
// file stays right; the drawing, laid out on the rounded page, moves by under a tenth
// of a point.
void exactLabelMediaBox(QByteArray& pdf, double width, double height)
{
    const auto fixed = [](double v) { return QByteArray::number(v, 'f', 6); };
    const QByteArray from = "/MediaBox [0 0 " + fixed(qRound(width)) + ' ' + fixed(qRound(height)) + ']';
    const QByteArray to = "/MediaBox [0 0 " + fixed(width) + ' ' + fixed(height) + ']';
    if (from.size() == to.size())
        pdf.replace(from, to);
}

// Dots a module is wide when `modules` of them share `widthPoints` at `dpi`: whole
// dots, so that every bar and space prints at its true width; 0 when they do not fit.
int moduleDotsFor(int modules, double widthPoints, int dpi)
{
    if (modules <= 0 || dpi <= 0 || widthPoints <= 0)
        return 0;
    const int dots = int(std::floor(widthPoints * dpi / 72.0 + 1e-6));
    return dots / modules;
}

// What the labels of one document share. Every label of a document is the same, so the
// code's text is laid out once, and a page's borders, bars and code texts are drawn
// together at its end: each drawing call of the PDF writer sets its colour and state
// again, which for 30 bars a label was most of a page's content.
class LabelSheet {
public:
    PdfText text;

    // The label's border, in the painter's units.
    void border(const QRectF& r) { m_borders.append(r); }
    // A bar, in the page's own units (points from its corner).
    void bar(const QRectF& r) { m_bars.append(r); }
    // A value's symbol: its bar and space widths, dark first, and its modules with the
    // quiet zones; nothing when it cannot be encoded. Encoded once a document.
    struct Symbol {
        QList<int> widths;
        int modules = 0;
    };
    const std::optional<Symbol>& symbol(const QString& value)
    {
        auto it = m_symbols.find(value);
        if (it == m_symbols.end()) {
            std::optional<Symbol> symbol;
            if (const auto symbols = Code128::encode(value))
                symbol = Symbol{Code128::widths(*symbols), Code128::totalModules(*symbols)};
            it = m_symbols.insert(value, symbol);
        }
        return *it;
    }
    // A line the text writer draws (the name, the price): whether any of its letters
    // comes from Noto Sans, which the Bengali font lacks.
    void noteText(const QString& line)
    {
        if (m_latinElsewhere || line.isEmpty())
            return;
        if (!m_bengali.isValid())
            m_bengali = QRawFont::fromFont(PdfText::font(PdfTextStyle::of(BarcodeLabelPdf::nameSize, false)));
        m_latinElsewhere = std::any_of(line.cbegin(), line.cend(), [&](QChar c) { return !m_bengali.supportsCharacter(c); });
    }

    // The text under the bars: the whole code on one line, made smaller when the code
    // is wider than the label, never cut. It is placed as QPainter::drawText places a
    // line at the box's top, centred (the same glyphs at the same positions); a text
    // with spaces is left to drawText itself.
    void codeText(QPainter& p, const QRectF& box, const QString& text)
    {
        auto it = m_codeLines.find(CodeKey{text, box.width()});
        if (it == m_codeLines.end())
            it = m_codeLines.insert(CodeKey{text, box.width()}, layOutCode(p, box.width(), text));
        if (it->runs.isEmpty()) {
            p.setFont(it->font);
            p.setPen(Qt::black);
            p.drawText(box, int(Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip), text);
            return;
        }
        const QPointF at(box.left() + it->xOffset, box.top());
        for (const QGlyphRun& run : std::as_const(it->runs)) {
            const QRawFont font = run.rawFont();
            auto q = std::find_if(
                m_glyphs.begin(), m_glyphs.end(), [&](const Glyphs& g) { return g.font == font && g.ascii == it->ascii; });
            if (q == m_glyphs.end()) {
                m_glyphs.append(Glyphs{font, it->ascii, {}, {}});
                q = m_glyphs.end() - 1;
            }
            q->glyphs.append(run.glyphIndexes());
            for (const QPointF& pt : run.positions())
                q->positions.append(pt + at);
        }
    }

    // Draws what the page's labels queued, each kind in one call, under the transform
    // they were queued with (the bars under none).
    void flush(QPainter& p)
    {
        if (!m_borders.isEmpty()) {
            p.setPen(QPen(Qt::black, labelBorder));
            p.setBrush(Qt::NoBrush);
            p.drawRects(m_borders.constData(), int(m_borders.size()));
        }
        if (!m_bars.isEmpty()) {
            p.save();
            p.resetTransform();
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            // One fill each: a reader snaps a lone rectangle to whole pixels, which
            // keeps the bars as sharp on screen as they print.
            for (const QRectF& bar : std::as_const(m_bars))
                p.drawRect(bar);
            p.restore();
        }
        p.setPen(Qt::black);
        for (const Glyphs& g : std::as_const(m_glyphs)) {
            QGlyphRun run;
            // The code's letters are printable ASCII: unless the names and prices draw
            // from Noto Sans too, they come from its copy of an ASCII map, which the
            // writer embeds at a fraction of the cost (PdfText::asciiOnly).
            const QRawFont ascii = g.ascii && !m_latinElsewhere ? text.asciiOnly(g.font) : QRawFont();
            run.setRawFont(ascii.isValid() ? ascii : g.font);
            run.setGlyphIndexes(g.glyphs);
            run.setPositions(g.positions);
            p.drawGlyphRun(QPointF(0, 0), run);
        }
        m_borders.clear();
        m_bars.clear();
        m_glyphs.clear();
        text.flush(p);
    }

private:
    struct CodeLine {
        QFont font;
        double xOffset = 0;
        QList<QGlyphRun> runs; // from the line's left end at the box's top
        bool ascii = false;    // printable ASCII only
    };
    struct CodeKey {
        QString text;
        double width;
        bool operator==(const CodeKey&) const = default;
    };
    friend size_t qHash(const CodeKey& k, size_t seed) noexcept { return qHashMulti(seed, k.text, k.width); }
    struct Glyphs {
        QRawFont font;
        bool ascii = false;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };

    // Whether every glyph of the run is the glyph of a printable ASCII letter. Shaping
    // may join letters ("fi", "ffl" in lower-case codes become one ligature glyph),
    // and the ASCII copy maps no letter to such a glyph: drawn from it, the ligature
    // would read back as nothing.
    static bool asciiGlyphsOnly(const QGlyphRun& run)
    {
        QString ascii;
        for (char16_t c = 0x21; c < 0x7F; ++c)
            ascii += QChar(c);
        const QList<quint32> letters = run.rawFont().glyphIndexesForString(ascii);
        const QList<quint32> glyphs = run.glyphIndexes();
        return std::all_of(glyphs.cbegin(), glyphs.cend(), [&](quint32 g) { return g != 0 && letters.contains(g); });
    }

    static CodeLine layOutCode(QPainter& p, double width, const QString& text)
    {
        QFont font = labelPdfFont(labelBarcodeTextSize, false);
        const double natural = QFontMetricsF(font, p.device()).horizontalAdvance(text);
        if (natural > width && natural > 0)
            font.setPointSizeF(labelBarcodeTextSize * width / natural * 0.98);
        CodeLine line;
        line.font = font;
        if (text.isEmpty() || std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); }))
            return line;
        // The font as the painter holds it for this device, laid out as drawText lays
        // out one line: left to right, unbounded, at the top.
        p.setFont(font);
        QTextLayout layout(text, p.font(), p.device());
        layout.setCacheEnabled(true);
        QTextOption option;
        option.setTextDirection(p.layoutDirection());
        option.setAlignment(Qt::AlignLeft);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine l = layout.createLine();
        if (l.isValid()) {
            l.setLineWidth(0x01000000);
            l.setPosition(QPointF(0, 0));
        }
        const bool oneLine = l.isValid() && !layout.createLine().isValid();
        layout.endLayout();
        if (!oneLine)
            return line;
        line.xOffset = (width - l.horizontalAdvance()) / 2;
        line.runs = l.glyphRuns();
        line.ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; })
            && std::all_of(line.runs.cbegin(), line.runs.cend(), [](const QGlyphRun& run) { return asciiGlyphsOnly(run); });
        return line;
    }

    QList<QRectF> m_borders, m_bars;
    QList<Glyphs> m_glyphs;
    QHash<QString, std::optional<Symbol>> m_symbols;
    QRawFont m_bengali;
    bool m_latinElsewhere = false;
    QHash<CodeKey, CodeLine> m_codeLines;
};
} // namespace

double BarcodeLabelPdf::labelHeight()
{
    return 2 * (labelBorder + labelPadding) + labelLineHeight(nameSize) + labelGap + labelBarcodeHeight + labelGap
        + labelLineHeight(priceSize);
}

double BarcodeLabelPdf::rollScale()
{
    const double width = rollWidth - 2 * rollMargin;
    const double height = rollHeight - 2 * rollMargin;
    return std::min({1.0, width / slotWidth, height / labelHeight()});
}

double BarcodeLabelPdf::labelWidth(LabelPaper paper)
{
    // The roll's label spans the page between its margins; its height sets the scale.
    return paper == LabelPaper::Roll ? (rollWidth - 2 * rollMargin) / rollScale() : slotWidth;
}

LabelFit BarcodeLabelPdf::fit(const QString& value, LabelPaper paper, int dpi)
{
    LabelFit f;
    const auto symbols = Code128::encode(value);
    if (!symbols || dpi <= 0)
        return f;
    f.modules = Code128::totalModules(*symbols);
    const double scale = paper == LabelPaper::Roll ? rollScale() : 1.0;
    f.moduleDots = moduleDotsFor(f.modules, (labelWidth(paper) - 2 * labelBorder) * scale, dpi);
    f.moduleMm = f.moduleDots * 25.4 / dpi;
    if (f.moduleDots == 0 || f.moduleMm < finestModuleMm)
        f.verdict = LabelFit::Verdict::TooDense;
    else if (f.moduleMm < thinModuleMm)
        f.verdict = LabelFit::Verdict::Thin;
    else
        f.verdict = LabelFit::Verdict::Fits;
    return f;
}

namespace {
// Slots across and rows down on an A4 page inside its margins.
std::pair<int, int> labelA4Grid()
{
    using L = BarcodeLabelPdf;
    const double usableW = L::a4Width - 2 * L::a4Margin;
    const double usableH = L::a4Height - 2 * L::a4Margin;
    const int perRow = int((usableW + L::slotGap) / (L::slotWidth + L::slotGap));
    const int rows = int((usableH + L::slotGap) / (L::labelHeight() + L::slotGap));
    return {std::max(1, perRow), std::max(1, rows)};
}
} // namespace

int BarcodeLabelPdf::perA4Page()
{
    const auto [perRow, rows] = labelA4Grid();
    return perRow * rows;
}

void BarcodeLabelPdf::preShape(LabelShapes& cache, const QString& text, double size, bool bold)
{
    if (text.isEmpty() || !BengaliPdfText::isBengali(text))
        return;
    const QString key = shapedRunKey(text, bold, size);
    if (cache.contains(key))
        return;
    // One line: a text wider than the label is cut and ends in "…", measured with the
    // font the raster is drawn with.
    QFont font = Fonts::applicationFont();
    font.setPixelSize(std::max(1, int(std::lround(size * BengaliPdfText::scale))));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QString line = QFontMetricsF(font).elidedText(text, Qt::ElideRight, textMaxWidth * BengaliPdfText::scale);
    cache.insert(key, BengaliPdfText::shapeForPdf(line, bold, size));
}

namespace {
// One label of that width at its top-left corner. The painter's device counts in points
// from the page's corner, so that the bars land on the printer's dots. What it draws is
// queued on the sheet, flushed by the caller under the same transform.
void paintLabel(QPainter& p, LabelSheet& sheet, const QPointF& at, double width, const BarcodeLabel& label, int dpi)
{
    const QRectF outer(at, QSizeF(width, BarcodeLabelPdf::labelHeight()));
    const double half = labelBorder / 2;
    sheet.border(outer.adjusted(half, half, -half, -half));

    const double inset = labelBorder + labelPadding;
    const QRectF inner = outer.adjusted(inset, inset, -inset, -inset);
    double y = inner.top();
    using L = BarcodeLabelPdf;
    sheet.noteText(drawLabelLine(
        p, sheet.text, QRectF(inner.left(), y, inner.width(), labelLineHeight(L::nameSize)), label.name, L::nameSize, false));
    y += labelLineHeight(L::nameSize) + labelGap;

    // The bars are laid out on the page itself, in printer dots: the label may be drawn
    // scaled, the dots are not. The symbol and its quiet zones may use the padding, up
    // to the border.
    const double textHeight = labelLineHeight(labelBarcodeTextSize);
    const QRectF barsBox(outer.left() + labelBorder, y, outer.width() - 2 * labelBorder, labelBarcodeHeight - textHeight);
    if (const auto& symbol = sheet.symbol(label.value)) {
        const QRectF onPage = p.worldTransform().mapRect(barsBox);
        const int modules = symbol->modules;
        const int moduleDots = moduleDotsFor(modules, onPage.width(), dpi);
        if (moduleDots > 0) {
            const double dot = 72.0 / dpi;
            const double module = moduleDots * dot;
            // Centred, then moved onto the dot grid counted from the page's left edge.
            double x = std::round((onPage.left() + (onPage.width() - modules * module) / 2) / dot) * dot;
            x += Code128::quietModules * module;
            const QList<int>& widths = symbol->widths;
            for (qsizetype i = 0; i < widths.size(); ++i) {
                if (i % 2 == 0)
                    sheet.bar(QRectF(x, onPage.top(), widths.at(i) * module, onPage.height()));
                x += widths.at(i) * module;
            }
        }
        sheet.codeText(p, QRectF(inner.left(), barsBox.bottom(), inner.width(), textHeight), Code128::humanReadable(label.value));
    }
    y += labelBarcodeHeight + labelGap;
    sheet.noteText(drawLabelLine(
        p, sheet.text, QRectF(inner.left(), y, inner.width(), labelLineHeight(L::priceSize)), label.price, L::priceSize, true));
}
} // namespace

QByteArray BarcodeLabelPdf::build(const BarcodeLabel& label, int copies, LabelPaper paper, const LabelShapes&, int dpi)
{
    if (dpi <= 0)
        dpi = defaultDpi(paper);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72); // one unit is one point
    writer.setCreator(u"Brovan Business"_s);
    const bool roll = paper == LabelPaper::Roll;
    const QPageSize size = roll ? QPageSize(QSizeF(58, 30), QPageSize::Millimeter, u"Roll 58 x 30 mm"_s)
                                : QPageSize(QPageSize::A4);
    // The pages carry no margins of their own: the labels keep them, so the printed
    // page is exactly what was laid out.
    writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
    QPainter p(&writer);
    if (!p.isActive())
        throw std::runtime_error("the label document could not be started");
    LabelSheet sheet;

    if (roll) {
        const double k = rollScale();
        const double width = labelWidth(paper) * k, height = labelHeight() * k;
        for (int i = 0; i < copies; ++i) {
            if (i > 0)
                writer.newPage();
            p.save();
            p.translate((rollWidth - width) / 2, (rollHeight - height) / 2);
            p.scale(k, k);
            paintLabel(p, sheet, QPointF(0, 0), labelWidth(paper), label, dpi);
            sheet.flush(p); // under the label's scale
            p.restore();
        }
    } else {
        const auto [perRow, rows] = labelA4Grid();
        for (int i = 0; i < copies; ++i) {
            const int onPage = i % (perRow * rows);
            if (i > 0 && onPage == 0) {
                sheet.flush(p);
                writer.newPage();
            }
            const double x = a4Margin + (onPage % perRow) * (slotWidth + slotGap);
            const double y = a4Margin + (onPage / perRow) * (labelHeight() + slotGap);
            paintLabel(p, sheet, QPointF(x, y), slotWidth, label, dpi);
        }
        sheet.flush(p);
    }
    p.end();
    buffer.close();
    if (roll)
        exactLabelMediaBox(bytes, rollWidth, rollHeight);
    else
        exactLabelMediaBox(bytes, a4Width, a4Height);
    return bytes;
}

} // namespace brovan
