#include "core/export/code128.h"
#include "core/export/report_doc.h"
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/inventory/domain/barcode_label_pdf.h"
#include "features/inventory/providers/barcode_label_controller.h"
#include "platform/print_service.h"
#include "support/test_paths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPdfDocument>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace barcode_labels_test {

// Runs a poppler or zbar tool; its standard output, or none when it is not installed.
std::optional<QString> runTool(const QString& tool, const QStringList& args)
{
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(path, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The bounding box of the dark pixels.
QRect inkBox(const QImage& page)
{
    int left = page.width(), top = page.height(), right = -1, bottom = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

class LabelPdfFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString write(const QByteArray& pdf, const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdf);
        f.close();
        // Kept beside the other rendered pages for a person to open.
        QDir().mkpath(testOutputDir());
        QFile::remove(testOutputDir() + u'/' + name);
        QFile::copy(path, testOutputDir() + u'/' + name);
        return path;
    }
    // "164.41 x 85.04" for every page.
    QStringList pageSizes(const QString& pdf)
    {
        const auto info = runTool(u"pdfinfo"_s, {u"-f"_s, u"1"_s, u"-l"_s, u"999"_s, pdf});
        QStringList sizes;
        if (!info)
            return sizes;
        static const QRegularExpression line(u"Page\\s+\\d+ size:\\s+([\\d.]+ x [\\d.]+) pts"_s);
        for (auto it = line.globalMatch(*info); it.hasNext();)
            sizes << it.next().captured(1);
        return sizes;
    }
    // That a file has that many pages, each of about that size (a printer's PDF rounds
    // its page to whole points).
    bool pagesAbout(const QString& pdf, int count, QSizeF size)
    {
        const QStringList sizes = pageSizes(pdf);
        if (sizes.size() != count)
            return false;
        for (const QString& s : sizes) {
            const QStringList wh = s.split(u" x "_s);
            if (wh.size() != 2 || std::abs(wh[0].toDouble() - size.width()) > 1 || std::abs(wh[1].toDouble() - size.height()) > 1)
                return false;
        }
        return true;
    }
    // Every code zbar reads on a page rendered at 300 dpi.
    QStringList decoded(const QString& pdf, int page = 1)
    {
        const QString stem = dir.filePath(u"page"_s);
        runTool(u"pdftoppm"_s, {u"-r"_s, u"300"_s, u"-gray"_s, u"-png"_s, u"-f"_s, QString::number(page), u"-l"_s,
                                  QString::number(page), u"-singlefile"_s, pdf, stem});
        const auto out = runTool(u"zbarimg"_s, {u"-q"_s, u"--raw"_s, u"-Sdisable"_s, u"-Scode128.enable"_s, stem + u".png"_s});
        return out ? out->split(u'\n', Qt::SkipEmptyParts) : QStringList();
    }
    // The codes zbar reads in each label slot of an A4 page (a scanner merges equal
    // codes within one picture, so each slot is read on its own).
    QStringList decodedSlots(const QString& pdf, int page, int count)
    {
        const QString stem = dir.filePath(u"sheet"_s);
        runTool(u"pdftoppm"_s, {u"-r"_s, u"300"_s, u"-gray"_s, u"-png"_s, u"-f"_s, QString::number(page), u"-l"_s,
                                  QString::number(page), u"-singlefile"_s, pdf, stem});
        const QImage sheet(stem + u".png"_s);
        if (sheet.isNull())
            return {};
        const double k = 300.0 / 72.0;
        QStringList files;
        for (int i = 0; i < count; ++i) {
            const double x = BarcodeLabelPdf::a4Margin + (i % 3) * (BarcodeLabelPdf::slotWidth + BarcodeLabelPdf::slotGap);
            const double y = BarcodeLabelPdf::a4Margin + (i / 3) * (BarcodeLabelPdf::labelHeight() + BarcodeLabelPdf::slotGap);
            const QRect slot(int((x - 2) * k), int((y - 2) * k), int((BarcodeLabelPdf::slotWidth + 4) * k),
                int((BarcodeLabelPdf::labelHeight() + 4) * k));
            files << dir.filePath(u"slot%1.png"_s.arg(i));
            sheet.copy(slot).save(files.last());
        }
        const auto out = runTool(u"zbarimg"_s, QStringList{u"-q"_s, u"--raw"_s, u"-Sdisable"_s, u"-Scode128.enable"_s} + files);
        return out ? out->split(u'\n', Qt::SkipEmptyParts) : QStringList();
    }
    void requireTools()
    {
        for (const char* t : {"pdfinfo", "pdftoppm", "pdftotext", "zbarimg"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(t)).isEmpty())
                GTEST_SKIP() << t << " is not installed (scripts/bootstrap installs it)";
    }
    static LabelShapes shapesFor(const BarcodeLabel& label)
    {
        LabelShapes shapes;
        BarcodeLabelPdf::preShape(shapes, label.name, BarcodeLabelPdf::nameSize);
        BarcodeLabelPdf::preShape(shapes, label.price, BarcodeLabelPdf::priceSize, true);
        return shapes;
    }
};

TEST_F(LabelPdfFiles, TwelveA4LabelsFillOnePageThreeToARow)
{
    requireTools();
    const BarcodeLabel label{u"মিনিকেট চাল ৫ কেজি"_s, u"2010007919007"_s, u"৳390"_s};
    const QString pdf = write(BarcodeLabelPdf::build(label, 12, LabelPaper::A4, shapesFor(label)), u"labels_a4_12.pdf"_s);
    EXPECT_EQ(pageSizes(pdf), QStringList{u"595.28 x 841.89"_s});
    // The code's text under the bars stands once per label: three columns, four rows.
    const auto words = runTool(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
    ASSERT_TRUE(words);
    static const QRegularExpression word(u"<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>2010007919007</word>"_s);
    QSet<int> columns, rows;
    int count = 0;
    for (auto it = word.globalMatch(*words); it.hasNext();) {
        const auto m = it.next();
        columns.insert(int(m.captured(1).toDouble()));
        rows.insert(int(m.captured(2).toDouble()));
        ++count;
    }
    EXPECT_EQ(count, 12);
    EXPECT_EQ(columns.size(), 3);
    EXPECT_EQ(rows.size(), 4);
    // Every label on the page reads back.
    EXPECT_EQ(decodedSlots(pdf, 1, 12), QStringList(12, label.value));
}

TEST_F(LabelPdfFiles, FiveRollCopiesGiveFiveLabelPagesThatScanInsideTheMargins)
{
    requireTools();
    const BarcodeLabel label{u"Soybean Oil 5 L"_s, u"OIL-0027"_s, u"৳870"_s};
    const QString pdf = write(BarcodeLabelPdf::build(label, 5, LabelPaper::Roll, shapesFor(label)), u"labels_roll_5.pdf"_s);
    EXPECT_EQ(pageSizes(pdf), QStringList(5, u"164.41 x 85.04"_s));
    for (int page = 1; page <= 5; page += 4)
        EXPECT_EQ(decoded(pdf, page), QStringList{label.value}) << "page " << page;

    // The label is taller than the page's margins leave: it is scaled to fit, so no
    // ink reaches into the 2 mm margins.
    EXPECT_LT(BarcodeLabelPdf::rollScale(), 1.0);
    EXPECT_GT(BarcodeLabelPdf::labelHeight(), 73.70);
    const QString stem = dir.filePath(u"roll"_s);
    runTool(u"pdftoppm"_s, {u"-r"_s, u"288"_s, u"-gray"_s, u"-png"_s, u"-singlefile"_s, pdf, stem});
    QImage page(stem + u".png"_s);
    ASSERT_FALSE(page.isNull());
    const double perPoint = 288.0 / 72.0;
    const int margin = int(BarcodeLabelPdf::rollMargin * perPoint) - 1;
    const QRect ink = inkBox(page);
    EXPECT_GE(ink.left(), margin);
    EXPECT_GE(ink.top(), margin);
    EXPECT_LE(ink.right(), page.width() - margin);
    EXPECT_LE(ink.bottom(), page.height() - margin);
}

// The printing path without its dialog: a printer writing a PDF file stands in for the
// one the user picks.
TEST_F(LabelPdfFiles, PrintingKeepsEachPageItsSizeAndShapeAndRendersAtBoundedResolution)
{
    requireTools();
    const BarcodeLabel label{u"Soybean Oil 5 L"_s, u"OIL-0027"_s, u"৳870"_s};
    QByteArray roll = BarcodeLabelPdf::build(label, 3, LabelPaper::Roll, shapesFor(label));
    QBuffer source(&roll);
    source.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&source);
    ASSERT_EQ(document.pageCount(), 3);

    const auto printTo = [&](const QString& name, const QPageLayout& layout) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(name));
        printer.setPageLayout(layout);
        printer.setFullPage(true);
        DialogPrintService::printPages(document, printer, 0, document.pageCount() - 1);
        return dir.filePath(name);
    };
    // The paper follows the label, wide side across, and every copy is printed.
    const QString onRoll = printTo(u"printed_roll.pdf"_s, DialogPrintService::paperFor(document.pagePointSize(0)));
    EXPECT_TRUE(pagesAbout(onRoll, 3, QSizeF(164.41, 85.04))) << pageSizes(onRoll).join(u", "_s).toStdString();
    EXPECT_EQ(decoded(onRoll), QStringList{label.value});

    // On a larger sheet the label keeps its own size in the corner, not blown up to it.
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
    const QString onA4 = printTo(u"printed_on_a4.pdf"_s, DialogPrintService::paperFor(a4));
    EXPECT_TRUE(pagesAbout(onA4, 3, a4)) << pageSizes(onA4).join(u", "_s).toStdString();
    const QString stem = dir.filePath(u"on_a4"_s);
    runTool(u"pdftoppm"_s, {u"-r"_s, u"72"_s, u"-gray"_s, u"-png"_s, u"-singlefile"_s, onA4, stem});
    const QImage sheet(stem + u".png"_s);
    ASSERT_FALSE(sheet.isNull());
    const QRect ink = inkBox(sheet);
    EXPECT_GT(ink.width(), 100);
    EXPECT_LE(ink.right(), 165);
    EXPECT_LE(ink.bottom(), 86);

    // A 1200 dpi printer gets pages rendered at 300 dpi: an A4 page is some 35 MB of
    // image, not 560 MB; a lower resolution is kept.
    QPrinter fine(QPrinter::HighResolution);
    fine.setResolution(1200);
    EXPECT_EQ(DialogPrintService::renderSize(a4, fine), (a4 * 300 / 72).toSize());
    EXPECT_LE(DialogPrintService::renderSize(a4, fine).width(), 2480);
    QPrinter coarse(QPrinter::ScreenResolution);
    coarse.setResolution(150);
    EXPECT_EQ(DialogPrintService::renderSize(a4, coarse), (a4 * 150 / 72).toSize());
}

TEST_F(LabelPdfFiles, HundredA4LabelsFlowOverPagesAndMixedSetsReadBack)
{
    requireTools();
    EXPECT_EQ(BarcodeLabelPdf::perA4Page(), 24);
    const BarcodeLabel label{u"Shapla Foods Cream Biscuit 150 g"_s, u"ab12345678cd"_s, u"৳42"_s};
    const QString pdf = write(BarcodeLabelPdf::build(label, 100, LabelPaper::A4, shapesFor(label)), u"labels_a4_100.pdf"_s);
    EXPECT_EQ(pageSizes(pdf).size(), 5); // 24 + 24 + 24 + 24 + 4
    EXPECT_EQ(decodedSlots(pdf, 5, 4), QStringList(4, label.value));
}

// Label values of every kind on the roll at 203 and 300 dpi and on A4 at 300 dpi: each
// either reads back with zbar from a rendering at the printer's own resolution, its
// text under the bars whole and inside the label, or is refused before any document.
// The module widths are worked out by hand: the bars may use the label inside its
// border, 152.20 points on the roll (the label spans the page between its 2 mm margins,
// scaled by 73.70 / 84.75 to its height) and 159 points in an A4 slot; a symbol of d
// data characters has 11 d + 55 modules with its quiet zones.
TEST_F(LabelPdfFiles, LabelValuesReadBackAtThePrintersResolutionOrAreRefused)
{
    requireTools();
    using V = LabelFit::Verdict;
    struct Paper {
        LabelPaper paper;
        int dpi;
        int dots; // printer dots across the bars' room
    };
    const Paper papers[] = {{LabelPaper::Roll, 203, 429}, {LabelPaper::Roll, 300, 634}, {LabelPaper::A4, 300, 662}};
    struct Case {
        QString value;
        int modules;
        int moduleDots[3]; // per paper above; a module under 0.125 mm is refused
    };
    const QString digits40 = u"0123456789"_s.repeated(4);
    const Case cases[] = {
        {u"RICE-MINIKET-25KG"_s, 242, {1, 2, 2}},                  // 17 in set B
        {u"SHIRT-RED-M-COTTON-42"_s, 286, {1, 2, 2}},              // 21 in set B
        {u"Product-Code-0123456789"_s, 264, {1, 2, 2}},            // 13 in B, a switch, 5 pairs in C
        {digits40, 275, {1, 2, 2}},                                // 20 pairs in C
        {u"2010007919007"_s, 143, {3, 4, 4}},                      // EAN-13: one in B, a switch, 6 pairs
        {u"1234567"_s, 110, {3, 5, 6}},                            // odd length: 3 pairs, a switch, one
        {u"abcdefghijklmnopqrstuvwxyz"_s, 341, {1, 1, 1}},         // lower case, 26 in B
        {u"A+B/C.D%E$F*G(H)"_s, 231, {1, 2, 2}},                   // punctuation, 16 in B
        {u"ABCDEFGHIJ-"_s.repeated(4), 539, {0, 1, 1}},            // 44 characters
        {u"0123456789"_s.repeated(8), 495, {0, 1, 1}},             // 80 digits
    };
    for (size_t k = 0; k < std::size(papers); ++k) {
        const Paper& paper = papers[k];
        for (const Case& c : cases) {
            SCOPED_TRACE(c.value.toStdString() + (paper.paper == LabelPaper::Roll ? " on the roll at " : " on A4 at ")
                + std::to_string(paper.dpi) + " dpi");
            const LabelFit fit = BarcodeLabelPdf::fit(c.value, paper.paper, paper.dpi);
            EXPECT_EQ(fit.modules, c.modules);
            EXPECT_EQ(fit.moduleDots, c.moduleDots[k]);
            EXPECT_EQ(fit.moduleDots, paper.dots / c.modules);
            const double mm = c.moduleDots[k] * 25.4 / paper.dpi;
            const V expected = mm < 0.125 ? V::TooDense : mm < 0.19 ? V::Thin : V::Fits;
            EXPECT_EQ(fit.verdict, expected);
            if (fit.verdict == V::TooDense)
                continue; // refused before printing (the controller's test shows it)

            const BarcodeLabel label{u"Label"_s, c.value, u"৳10"_s};
            const QString pdf = write(BarcodeLabelPdf::build(label, 1, paper.paper, shapesFor(label), paper.dpi),
                u"label_value_%1_%2.pdf"_s.arg(k).arg(qHash(c.value)));
            // Rendered at the printer's resolution, as the printer prints it.
            const QString stem = dir.filePath(u"at_dpi"_s);
            runTool(u"pdftoppm"_s, {u"-r"_s, QString::number(paper.dpi), u"-gray"_s, u"-png"_s, u"-f"_s, u"1"_s, u"-l"_s,
                                      u"1"_s, u"-singlefile"_s, pdf, stem});
            QImage page(stem + u".png"_s);
            ASSERT_FALSE(page.isNull());
            const double perPoint = paper.dpi / 72.0;
            const double left = paper.paper == LabelPaper::Roll ? BarcodeLabelPdf::rollMargin : BarcodeLabelPdf::a4Margin;
            const double right = paper.paper == LabelPaper::Roll ? BarcodeLabelPdf::rollWidth - BarcodeLabelPdf::rollMargin
                                                                 : BarcodeLabelPdf::a4Margin + BarcodeLabelPdf::slotWidth;
            if (paper.paper == LabelPaper::A4)
                page = page.copy(QRect(0, 0, int((right + 4) * perPoint), int((BarcodeLabelPdf::labelHeight() + 20) * perPoint)));
            page.save(stem + u"_cut.png"_s);
            const auto read = runTool(u"zbarimg"_s, {u"-q"_s, u"--raw"_s, u"-Sdisable"_s, u"-Scode128.enable"_s, stem + u"_cut.png"_s});
            ASSERT_TRUE(read);
            EXPECT_EQ(read->split(u'\n', Qt::SkipEmptyParts), QStringList{c.value});

            // The code's text, whole, inside the label's border.
            const auto words = runTool(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
            ASSERT_TRUE(words);
            static const QRegularExpression word(u"<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\"[^>]*>([^<]*)</word>"_s);
            bool found = false;
            for (auto it = word.globalMatch(*words); it.hasNext();) {
                const auto m = it.next();
                if (m.captured(3).toHtmlEscaped() != c.value.toHtmlEscaped() && m.captured(3) != c.value.toHtmlEscaped())
                    continue;
                found = true;
                EXPECT_GE(m.captured(1).toDouble(), left);
                EXPECT_LE(m.captured(2).toDouble(), right);
            }
            EXPECT_TRUE(found) << qPrintable(*words);
        }
    }
}

// A label's Bengali name and its price ("৳" is in the Bengali block) read back as text,
// on A4 and on the roll, and no text is a picture; a name too long for the label ends in "…".
TEST_F(LabelPdfFiles, BengaliNameAndPriceReadBackAsText)
{
    requireTools();
    const BarcodeLabel label{u"মিনিকেট চাল ৫ কেজি"_s, u"2010007919007"_s, u"৳390"_s};
    const BarcodeLabel longName{u"সুপার প্রিমিয়াম মিনিকেট চাল পঞ্চাশ কেজির বস্তা বিশেষ ছাড়"_s, u"OIL-0027"_s, u"৳1,250"_s};
    for (const LabelPaper paper : {LabelPaper::A4, LabelPaper::Roll}) {
        SCOPED_TRACE(paper == LabelPaper::A4 ? "A4" : "roll");
        const QString pdf = write(BarcodeLabelPdf::build(label, 2, paper, shapesFor(label)),
            paper == LabelPaper::A4 ? u"labels_text_a4.pdf"_s : u"labels_text_roll.pdf"_s);
        const auto text = runTool(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
        ASSERT_TRUE(text);
        EXPECT_EQ(text->count(u"মিনিকেট চাল ৫ কেজি"_s), 2) << text->toStdString();
        EXPECT_EQ(text->count(u"৳390"_s), 2) << text->toStdString();
        const auto images = runTool(u"pdfimages"_s, {u"-list"_s, pdf});
        if (images)
            EXPECT_EQ(images->split(u'\n', Qt::SkipEmptyParts).size(), 2) << images->toStdString(); // the header only
        // The bars still scan from the page with its texts.
        EXPECT_EQ(paper == LabelPaper::A4 ? decodedSlots(pdf, 1, 2) : decoded(pdf, 1),
            paper == LabelPaper::A4 ? QStringList(2, label.value) : QStringList{label.value});
    }
    const QString pdf = write(BarcodeLabelPdf::build(longName, 1, LabelPaper::A4, shapesFor(longName)), u"labels_long.pdf"_s);
    const auto text = runTool(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains(u"সুপার প্রিমিয়াম"_s)) << text->toStdString();
    EXPECT_TRUE(text->contains(u"…"_s)) << text->toStdString();
    EXPECT_FALSE(text->contains(u"বিশেষ ছাড়"_s)) << text->toStdString();
    EXPECT_TRUE(text->contains(u"৳1,250"_s)) << text->toStdString();
}

TEST(BarcodeLabelShapes, BengaliTextsShapedOnceLatinLeftToPdfText)
{
    LabelShapes shapes;
    BarcodeLabelPdf::preShape(shapes, u"চাল"_s, 8);
    BarcodeLabelPdf::preShape(shapes, u"চাল"_s, 8);
    BarcodeLabelPdf::preShape(shapes, u"চাল"_s, 11, true);
    BarcodeLabelPdf::preShape(shapes, u"Rice"_s, 8);
    BarcodeLabelPdf::preShape(shapes, QString(), 8);
    EXPECT_EQ(shapes.size(), 2);
    EXPECT_TRUE(shapes.contains(shapedRunKey(u"চাল"_s, true, 11)));
    // A long name keeps one line, cut to the label's width.
    BarcodeLabelPdf::preShape(shapes, QString(60, QChar(0x0995)), 8);
    const ShapedRun& run = shapes.value(shapedRunKey(QString(60, QChar(0x0995)), false, 8));
    EXPECT_LE(run.width, BarcodeLabelPdf::textMaxWidth + 0.5);
    EXPECT_LE(run.height, 1.25 * 8 + 0.5);
}

ProductModel labelProduct(const QString& id, const QString& name, std::optional<QString> nameBn, const QString& sku,
    std::optional<QString> barcode, double price)
{
    ProductModel p;
    p.id = id;
    p.name = name;
    p.nameBn = nameBn;
    p.sku = sku;
    p.barcode = barcode;
    p.salePrice = price;
    return p;
}

TEST(BarcodeLabelTexts, ValueNamePriceAndCopies)
{
    using C = BarcodeLabelController;
    EXPECT_EQ(C::labelValueOf(labelProduct(u"1"_s, u"A"_s, {}, u"SKU-1"_s, u"  2001 "_s, 0)), u"2001"_s);
    EXPECT_EQ(C::labelValueOf(labelProduct(u"1"_s, u"A"_s, {}, u" SKU-1"_s, u"   "_s, 0)), u" SKU-1"_s); // blanks: the SKU as it is
    EXPECT_EQ(C::labelValueOf(labelProduct(u"1"_s, u"A"_s, {}, u"SKU-1"_s, std::nullopt, 0)), u"SKU-1"_s);
    EXPECT_EQ(C::labelNameOf(labelProduct(u"1"_s, u"Rice"_s, u""_s, u""_s, {}, 0)), QString()); // present, even empty
    EXPECT_EQ(C::labelNameOf(labelProduct(u"1"_s, u"Rice"_s, std::nullopt, u""_s, {}, 0)), u"Rice"_s);
    EXPECT_EQ(C::priceLabelOf(149.6), u"৳150"_s);
    EXPECT_EQ(C::priceLabelOf(123456.4), u"৳123456"_s); // no grouping
    EXPECT_EQ(C::priceLabelOf(0.4), u"৳0"_s);
    const std::pair<const char*, int> copies[] = {{"7", 7}, {"abc", 1}, {"", 1}, {"0", 1}, {"-4", 1}, {"250", 100}, {"2.5", 1}};
    for (const auto& [text, n] : copies)
        EXPECT_EQ(C::copiesFrom(QString::fromLatin1(text)), n) << text;
    // Typed as a Bengali shop types it: the shared reader's digits and groupings.
    EXPECT_EQ(C::copiesFrom(u"১০"_s), 10);
    EXPECT_EQ(C::copiesFrom(u" ২৫ "_s), 25);
    EXPECT_EQ(C::copiesFrom(u"1,000"_s), 100);
    EXPECT_EQ(C::copiesFrom(u"1e3"_s), 1);
}

class LabelControllerTest : public CatalogueTest { };

TEST_F(LabelControllerTest, ListsTheFirstTwoHundredByNameAndFiltersWithoutLosingTheChoice)
{
    for (int i = 1; i <= 3; ++i)
        standIn.seedWrite("/inventory/products", "prd-" + std::to_string(i),
            QJsonObject{{u"name"_s, u"Product %1"_s.arg(i)}, {u"sku"_s, u"SKU-%1"_s.arg(i)}, {u"salePrice"_s, 10 * i}});
    BarcodeLabelController ctl;
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading(); }));
    ASSERT_EQ(ctl.items().size(), 3);
    const auto asked = server.requests();
    ASSERT_FALSE(asked.empty());
    const RecordedRequest& list = asked.back();
    EXPECT_EQ(list.param("limit"), u"200"_s);
    EXPECT_EQ(list.param("sortBy"), u"name"_s);
    EXPECT_EQ(list.param("sortOrder"), u"ASC"_s);
    EXPECT_EQ(list.param("page"), u"1"_s);
    EXPECT_EQ(ctl.items().at(0).toMap().value(u"text"_s).toString(), u"Product 1 (SKU-1)"_s);

    ctl.select(u"prd-2"_s);
    EXPECT_EQ(ctl.selectedIndex(), 1);
    EXPECT_EQ(ctl.previewCount(), 12);
    ctl.setSearchText(u"sku-3"_s);
    EXPECT_EQ(ctl.items().size(), 1);
    EXPECT_EQ(ctl.selectedIndex(), -1); // hidden by the search, still chosen
    EXPECT_TRUE(ctl.hasSelection());
    EXPECT_EQ(ctl.labelValue(), u"SKU-2"_s);
    ctl.setSearchText(u"   "_s); // blanks only: no filter
    EXPECT_EQ(ctl.items().size(), 3);
    ctl.setCopiesText(u"100"_s);
    EXPECT_EQ(ctl.previewCount(), 24);
}

TEST_F(LabelControllerTest, RefusesAValueCode128CannotCarryBeforeBuildingAndPrintsTheRest)
{
    BarcodeLabelController ctl;
    QSignalSpy notices(&ctl, &FormController::notice);
    ctl.selectProduct(labelProduct(u"prd-9"_s, u"Rice"_s, u"চাল"_s, u"চাল-১"_s, std::nullopt, 78));
    wait(ctl.printNow());
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][1].toString(), u"error"_s);
    EXPECT_TRUE(notices[0][0].toString().contains(u"চাল-১"_s)) << notices[0][0].toString().toStdString();
    EXPECT_EQ(notices[0][0].toString(),
        Localization::instance().t(u"ui_inventory.barcode_outside_set"_s, {{u"value"_s, u"চাল-১"_s}}));
    EXPECT_TRUE(platform->printer->jobs.isEmpty());
    EXPECT_TRUE(ctl.shapes().isEmpty()); // nothing was even shaped

    // Too long: its own reason, and the value only by its first characters.
    const QString tooLong = u"LONG-"_s + QString(Code128::maxLength, u'7');
    ctl.selectProduct(labelProduct(u"prd-9"_s, u"Rice"_s, u"চাল"_s, tooLong, std::nullopt, 78));
    wait(ctl.printNow());
    ASSERT_EQ(notices.count(), 2);
    const QString refusal = notices[1][0].toString();
    EXPECT_EQ(refusal,
        Localization::instance().t(u"ui_inventory.barcode_too_long"_s, {{u"value"_s, tooLong.left(24) + u'\u2026'}}));
    EXPECT_LT(refusal.size(), 200);
    EXPECT_TRUE(platform->printer->jobs.isEmpty());

    ctl.selectProduct(labelProduct(u"prd-9"_s, u"Rice"_s, u"চাল"_s, u"RIC-1"_s, std::nullopt, 78));
    ctl.setPaper(u"roll"_s);
    ctl.setCopiesText(u"3"_s);
    wait(ctl.printNow());
    ASSERT_EQ(platform->printer->jobs.size(), 1);
    const QByteArray pdf = platform->printer->jobs.first().pdf;
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    QBuffer buffer(const_cast<QByteArray*>(&pdf));
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument doc;
    doc.load(&buffer);
    EXPECT_EQ(doc.pageCount(), 3);
    EXPECT_NEAR(doc.pagePointSize(0).width(), BarcodeLabelPdf::rollWidth, 0.01);
    EXPECT_EQ(ctl.shapes().size(), 2); // the name and the price, kept for the next print
    EXPECT_FALSE(ctl.busy());

    // A product with neither barcode nor SKU prints nothing and says nothing.
    ctl.selectProduct(labelProduct(u"prd-8"_s, u"Salt"_s, {}, QString(), u" "_s, 25));
    wait(ctl.printNow());
    EXPECT_EQ(platform->printer->jobs.size(), 1);
    EXPECT_EQ(notices.count(), 2);
}

// Too dense for the label at the printer's resolution: said on the screen before
// printing, and refused by the print; a thin one is warned of and printed.
TEST_F(LabelControllerTest, ADenseValueIsRefusedAndAThinOneWarnedOfBeforePrinting)
{
    BarcodeLabelController ctl;
    QSignalSpy notices(&ctl, &FormController::notice);
    const QString letters = u"abcdefghijklmnopqrstuvwxyz"_s;
    ctl.selectProduct(labelProduct(u"prd-7"_s, u"Cloth"_s, {}, letters, std::nullopt, 120));
    EXPECT_EQ(ctl.dpi(), 300); // A4 goes to an office printer
    EXPECT_TRUE(ctl.densityRefused());
    const QString refusal = Localization::instance().t(u"ui_inventory.barcode_too_dense"_s,
        {{u"value"_s, letters.left(24) + u'\u2026'}, {u"dpi"_s, Fmt::localiseDigits(u"300"_s)}});
    EXPECT_EQ(ctl.densityNote(), refusal);
    wait(ctl.printNow());
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][0].toString(), refusal);
    EXPECT_TRUE(platform->printer->jobs.isEmpty());

    // On the roll the usual printer is 203 dpi: one dot a module, 0.13 mm, thin.
    ctl.setPaper(u"roll"_s);
    EXPECT_EQ(ctl.dpi(), 203);
    EXPECT_FALSE(ctl.densityRefused());
    EXPECT_EQ(ctl.densityNote(), Localization::instance().t(u"ui_inventory.barcode_thin"_s,
        {{u"value"_s, letters.left(24) + u'\u2026'}, {u"dpi"_s, Fmt::localiseDigits(u"203"_s)},
            {u"width"_s, Fmt::localiseDigits(u"0.13"_s)}}));
    ctl.setCopiesText(u"1"_s);
    wait(ctl.printNow());
    EXPECT_EQ(platform->printer->jobs.size(), 1);
    // At 300 dpi the roll cannot carry it either; a short code prints without a word.
    ctl.setDpi(300);
    EXPECT_TRUE(ctl.densityRefused());
    ctl.selectProduct(labelProduct(u"prd-6"_s, u"Oil"_s, {}, u"OIL-0027"_s, std::nullopt, 120));
    EXPECT_TRUE(ctl.densityNote().isEmpty());
}

// The code under the bars reads back as the code, whatever the shaper makes of it:
// lower-case codes where "fi", "fl", "ffi" join into one glyph, beside a Bengali name and
// price (the sheet's only Latin letters are the code's) and beside a Latin name.
TEST_F(LabelPdfFiles, CodeTextReadsBackWholeWhenItsLettersJoin)
{
    requireTools();
    for (const QString& name : {u"মিনিকেট চাল"_s, u"Cream Biscuit"_s}) {
        for (const QString& value : {u"office-fi-fl"_s, u"ffi_ffl~`{}"_s, u"AB-12-cd"_s}) {
            SCOPED_TRACE((name + u" / "_s + value).toStdString());
            const BarcodeLabel label{name, value, u"৳৪২"_s};
            const QString pdf = write(BarcodeLabelPdf::build(label, 2, LabelPaper::A4, shapesFor(label)), u"labels_code.pdf"_s);
            const auto text = runTool(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
            ASSERT_TRUE(text);
            // A ligature may read back as its own letter ("ﬃ"), which stands for the same.
            EXPECT_EQ(text->normalized(QString::NormalizationForm_KC).count(value), 2) << text->toStdString();
        }
    }
}
} // namespace barcode_labels_test
} // namespace brovan::test
