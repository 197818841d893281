#include "features/inventory/domain/barcode_label_pdf.h"

#include "core/export/code128.h"
#include "core/export/pdf_text.h"
#include "core/export/report_doc.h"
#include "core/ui/fonts.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
constexpr double labelBorder = 0.5;
constexpr double labelPadding = 6;
constexpr double labelGap = 4;
constexpr double labelBarcodeWidth = 140;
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
// and ends in "…", measured with the font it is drawn in.
void drawLabelLine(QPainter& p, PdfText& tx, const QRectF& box, const QString& text, double size, bool bold)
{
    if (text.isEmpty())
        return;
    const PdfTextStyle style = PdfTextStyle::of(size, bold);
    QString line = text;
    line.replace(u'\n', u' ');
    if (tx.measure(line, style).width() > box.width()) {
        // Metrics at three pixels a point: a pixel size is whole, a point size need not be.
        QFont font = PdfText::font(style);
        font.setPixelSize(std::max(1, int(std::lround(size * 3))));
        line = QFontMetricsF(font).elidedText(line, Qt::ElideRight, box.width() * 3);
    }
    const double top = box.top() + (box.height() - tx.lineHeight(style)) / 2;
    tx.draw(p, line, style, QRectF(box.left(), top, box.width(), tx.lineHeight(style)), Qt::AlignHCenter);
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

void BarcodeLabelPdf::paintLabel(QPainter& p, const QPointF& at, const BarcodeLabel& label, const LabelShapes&)
{
    PdfText tx;
    paintLabel(p, tx, at, label);
    tx.flush(p);
}

void BarcodeLabelPdf::paintLabel(QPainter& p, PdfText& tx, const QPointF& at, const BarcodeLabel& label)
{
    const QRectF outer(at, QSizeF(slotWidth, labelHeight()));
    p.setPen(QPen(Qt::black, labelBorder));
    p.setBrush(Qt::NoBrush);
    const double half = labelBorder / 2;
    p.drawRect(outer.adjusted(half, half, -half, -half));

    const double inset = labelBorder + labelPadding;
    const QRectF inner = outer.adjusted(inset, inset, -inset, -inset);
    double y = inner.top();
    drawLabelLine(p, tx, QRectF(inner.left(), y, inner.width(), labelLineHeight(nameSize)), label.name, nameSize, false);
    y += labelLineHeight(nameSize) + labelGap;

    const QRectF bars(inner.left() + (inner.width() - labelBarcodeWidth) / 2, y, labelBarcodeWidth, labelBarcodeHeight);
    p.setPen(Qt::NoPen);
    for (const Code128Element& e : Code128::layout(label.value, bars, true, labelLineHeight(labelBarcodeTextSize))) {
        if (e.isText) {
            p.setPen(Qt::black);
            p.setFont(labelPdfFont(labelBarcodeTextSize, false));
            p.drawText(e.rect, int(Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine), e.text);
        } else if (e.dark) {
            p.fillRect(e.rect, Qt::black);
        }
    }
    y += labelBarcodeHeight + labelGap;
    drawLabelLine(p, tx, QRectF(inner.left(), y, inner.width(), labelLineHeight(priceSize)), label.price, priceSize, true);
}

QByteArray BarcodeLabelPdf::build(const BarcodeLabel& label, int copies, LabelPaper paper, const LabelShapes&)
{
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
    PdfText tx;

    if (roll) {
        const double k = rollScale();
        const double width = slotWidth * k, height = labelHeight() * k;
        for (int i = 0; i < copies; ++i) {
            if (i > 0)
                writer.newPage();
            p.save();
            p.translate((rollWidth - width) / 2, (rollHeight - height) / 2);
            p.scale(k, k);
            paintLabel(p, tx, QPointF(0, 0), label);
            tx.flush(p); // under the label's scale
            p.restore();
        }
    } else {
        const auto [perRow, rows] = labelA4Grid();
        for (int i = 0; i < copies; ++i) {
            const int onPage = i % (perRow * rows);
            if (i > 0 && onPage == 0) {
                tx.flush(p);
                writer.newPage();
            }
            const double x = a4Margin + (onPage % perRow) * (slotWidth + slotGap);
            const double y = a4Margin + (onPage / perRow) * (labelHeight() + slotGap);
            paintLabel(p, tx, QPointF(x, y), label);
        }
        tx.flush(p);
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
