#pragma once

#include "core/export/bengali_pdf_text.h"

#include <QByteArray>
#include <QHash>
#include <QString>

class QPainter;
class QRectF;
class QPointF;

namespace brovan {

class PdfText;

enum class LabelPaper { A4, Roll };

// What one label shows: the product's name, the encoded value and the price text.
struct BarcodeLabel {
    QString name;
    QString value;
    QString price;
};

// Bengali texts shaped ahead of the document, by `shapedRunKey`. The document no longer
// draws from them: every text is written as text of the embedded fonts.
using LabelShapes = QHash<QString, ShapedRun>;

// Shop labels as a PDF: a box with a thin border holding the name (8 pt), a Code 128
// symbol with its text (140 x 40 pt) and the price (11 pt, bold). A roll gives one
// 58 x 30 mm page per copy; A4 flows the copies in 160-point slots, three to a row.
class BarcodeLabelPdf {
public:
    static constexpr double nameSize = 8;
    static constexpr double priceSize = 11;
    static constexpr double textMaxWidth = 140;
    // Page geometry in points.
    static constexpr double rollWidth = 164.41, rollHeight = 85.04, rollMargin = 5.67;
    static constexpr double a4Width = 595.28, a4Height = 841.89, a4Margin = 14.17;
    static constexpr double slotWidth = 160, slotGap = 8;

    // The natural height of a label: border, padding, the three lines and their gaps.
    static double labelHeight();
    // The roll label is taller than the 73.70 points its page leaves: it is scaled down
    // to fit, centred, and never clipped.
    static double rollScale();
    // Labels that fit on one A4 page.
    static int perA4Page();

    // Shapes a Bengali text as the label draws it (one line, "…" past 140 points) into
    // the cache, once per text, size and weight. Other texts are left to PDF text.
    static void preShape(LabelShapes& cache, const QString& text, double size, bool bold = false);

    // The whole document. The value must be encodable (Code128::isValid): the caller
    // refuses it with a message before building.
    static QByteArray build(const BarcodeLabel& label, int copies, LabelPaper paper, const LabelShapes& shapes);
    // One label in a box of the natural size at its top-left corner. Its texts are
    // written as text of the embedded fonts (the shapes are no longer needed to draw them).
    static void paintLabel(QPainter& p, const QPointF& at, const BarcodeLabel& label, const LabelShapes& shapes);
    // The same, its texts queued on the document's text writer (flushed by the caller).
    static void paintLabel(QPainter& p, PdfText& tx, const QPointF& at, const BarcodeLabel& label);
};

} // namespace brovan
