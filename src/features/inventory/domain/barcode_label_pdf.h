#pragma once

#include "core/export/bengali_pdf_text.h"

#include <QByteArray>
#include <QHash>
#include <QString>


namespace brovan {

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

// How a value's symbol sits on a label at a printer's resolution: every module is a
// whole number of printer dots, as many as the label's width allows, so the symbol is
// as wide as the value needs and no wider than the label.
struct LabelFit {
    enum class Verdict { Fits, Thin, TooDense };
    Verdict verdict = Verdict::TooDense;
    int modules = 0;     // the symbol's modules, quiet zones included
    int moduleDots = 0;  // printer dots a module is wide; 0 when the symbol does not fit
    double moduleMm = 0; // the module's width on paper
};

// Shop labels as a PDF: a box with a thin border holding the name (8 pt), a Code 128
// symbol with its text (40 pt high) and the price (11 pt, bold). A roll gives one
// 58 x 30 mm page per copy, the label across the page's width; A4 flows the copies in
// 160-point slots, three to a row.
class BarcodeLabelPdf {
public:
    static constexpr double nameSize = 8;
    static constexpr double priceSize = 11;
    static constexpr double textMaxWidth = 140;
    // Page geometry in points.
    static constexpr double rollWidth = 164.41, rollHeight = 85.04, rollMargin = 5.67;
    static constexpr double a4Width = 595.28, a4Height = 841.89, a4Margin = 14.17;
    static constexpr double slotWidth = 160, slotGap = 8;
    // The usual label printer prints at 203 dpi; a sheet goes to an office printer,
    // whose pages are printed from a 300 dpi rendering.
    static constexpr int rollDpi = 203, sheetDpi = 300;
    // A module narrower than this many millimetres is refused (scanners do not resolve
    // it); one narrower than the second is printed with a warning.
    static constexpr double finestModuleMm = 0.125, thinModuleMm = 0.19;

    static int defaultDpi(LabelPaper paper) { return paper == LabelPaper::Roll ? rollDpi : sheetDpi; }
    // A label's width in its own units (the roll's label is drawn scaled by rollScale()).
    static double labelWidth(LabelPaper paper);
    // How the value's symbol fits the label at that resolution.
    static LabelFit fit(const QString& value, LabelPaper paper, int dpi);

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

    // The whole document for a printer of that resolution (0: the paper's usual one).
    // The value must be encodable (Code128::isValid) and fit (not TooDense): the caller
    // refuses it with a message before building.
    static QByteArray build(const BarcodeLabel& label, int copies, LabelPaper paper, const LabelShapes& shapes, int dpi = 0);
};

} // namespace brovan
