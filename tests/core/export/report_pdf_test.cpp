#include "core/export/bengali_pdf_text.h"
#include "core/export/csv.h"
#include "core/export/report_pdf.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

#include "support/language_scope.h"
#include "support/pdf_readback.h"
#include "support/tall_row_check.h"
#include "support/test_paths.h"

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString pdfOutDir = brovan::test::testOutputDir();

TEST(BengaliText, Detection)
{
    EXPECT_FALSE(BengaliPdfText::isBengali(u"Invoice 42"_s));
    EXPECT_TRUE(BengaliPdfText::isBengali(u"Paid by ক"_s));
    EXPECT_TRUE(BengaliPdfText::isBengali(u"১২৩"_s));
    EXPECT_FALSE(BengaliPdfText::isBengali(u"😀"_s));
}

TEST(BengaliText, ShapeSizes)
{
    const auto empty = BengaliPdfText::shape(u""_s, false, 10);
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(QImage::fromData(empty.png).width(), 1);

    const QString longText = u"বাংলাদেশের একটি ছোট দোকানের দৈনিক বিক্রির হিসাব এবং বাকি টাকার তালিকা"_s;
    const auto one = BengaliPdfText::shape(longText, false, 10);
    EXPECT_NEAR(one.height, 12.5, 0.01); // one line of 1.25 x size
    EXPECT_GT(one.width, 140);
    const QImage img = QImage::fromData(one.png);
    EXPECT_EQ(img.width(), int(std::ceil(3 * one.width)));
    EXPECT_EQ(img.height(), int(std::ceil(3 * one.height)));

    const auto wrapped = BengaliPdfText::shape(longText, false, 10, Qt::black, 140.0);
    EXPECT_LE(wrapped.width, 140.01);
    EXPECT_GE(wrapped.height, 3 * 12.5 - 0.01);

    const auto cut = BengaliPdfText::shape(u"প্রথম লাইন\nদ্বিতীয় লাইন"_s, true, 10);
    EXPECT_NEAR(cut.height, 12.5, 0.01);
    EXPECT_LT(cut.width, BengaliPdfText::shape(u"প্রথম লাইন দ্বিতীয় লাইন"_s, true, 10).width);
}

TEST(BengaliText, FontsLoadOnce)
{
    const auto a = PdfFonts::load();
    const int loads = PdfFonts::loadCount();
    const auto b = PdfFonts::load();
    EXPECT_EQ(PdfFonts::loadCount(), loads);
    EXPECT_EQ(a.regular, b.regular);
    EXPECT_FALSE(a.bold.isEmpty());
}

TEST(ReportDocText, KeysStemsAndCsvRows)
{
    EXPECT_EQ(shapedRunKey(u"x"_s, true, 15), u"x|15.0|true"_s);
    EXPECT_EQ(shapedRunKey(u"x"_s, false, 8.5), u"x|8.5|false"_s);
    EXPECT_EQ(pdfSafeText(u"a—b–c·d"_s), u"a-b-c*d"_s);
    EXPECT_EQ(reportFileStem(u"   "_s), u"report"_s);
    EXPECT_EQ(reportFileStem(u" Sales 01/02: day "_s), u"Sales 01-02- day"_s);
    ReportDoc doc{u"T"_s, std::nullopt, {u"A"_s, u"B"_s}, {{u"1"_s}}, {}, {}};
    EXPECT_EQ(reportCsvRows(doc).size(), 2);
    EXPECT_EQ(reportCsvRows(doc).at(1).size(), 1); // the CSV keeps the row's own length
    doc.summary = {{u"Total"_s, u"5"_s}};
    const auto rows = reportCsvRows(doc);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows.at(2).isEmpty());
}

// A report's CSV holds its amounts as plain numbers a spreadsheet sums, whichever
// language and digits the screen showed them in; codes, phones and dates stay text.
TEST(ReportCsv, AmountsArePlainNumbers)
{
    const std::pair<QString, std::optional<double>> cells[] = {{u"৳5,73,666.89"_s, 573666.89}, {u"৳৫,৭৩,৬৬৬.৮৯"_s, 573666.89},
        {u"-৳1,000.00"_s, -1000.0}, {u"৳12,34,567.50"_s, 1234567.5}, {u"999.00"_s, 999.0}, {u"৳০.০০"_s, 0.0}, {u"৳500"_s, 500.0},
        {u"১২"_s, 12.0}, {u"1010"_s, std::nullopt}, {u"01711000000"_s, std::nullopt}, {u"০৫-০৩-২০২৫"_s, std::nullopt},
        {u"1010 — নগদ"_s, std::nullopt}, {u"৳5,7,666.89"_s, std::nullopt}, {u"৳"_s, std::nullopt}, {u""_s, std::nullopt},
        {u"Total"_s, std::nullopt},
        // Latin digits without the taka sign or decimals: a code, a number typed in.
        {u"1,000"_s, std::nullopt}, {u"12"_s, std::nullopt}, {u"042"_s, std::nullopt}, {u"1,00,000"_s, std::nullopt},
        {u"০৪২"_s, std::nullopt}, {u"1,000.00"_s, 1000.0}, {u"৳1,000"_s, 1000.0}, {u"0.50"_s, 0.5}};
    for (const auto& [cell, number] : cells)
        EXPECT_EQ(reportFigure(cell), number) << cell.toStdString();

    // The trial balance as the Bengali screen hands it over.
    ReportDoc doc{u"রেওয়ামিল"_s, std::nullopt, {u"হিসাব"_s, u"ডেবিট"_s, u"ক্রেডিট"_s},
        {{u"1010 — নগদ"_s, u"৳৫,৭৩,৬৬৬.৮৯"_s, u""_s}, {u"4010 — বিক্রয়"_s, u""_s, u"৳৫,৭৩,৬৬৬.৮৯"_s}},
        {{u"ডেবিট"_s, u"৳৫,৭৩,৬৬৬.৮৯"_s}}, {}};
    const QList<QVariantList> rows = reportCsvRows(doc);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[1][0], QVariant(u"1010 — নগদ"_s));
    EXPECT_EQ(rows[1][1].typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(rows[1][1].toDouble(), 573666.89);
    EXPECT_EQ(rows[2][2].toDouble(), 573666.89);
    EXPECT_EQ(rows[4][1].typeId(), QMetaType::Double);
    const QString csv = QString::fromUtf8(Csv::toBytes(Csv::document(rows)));
    EXPECT_TRUE(csv.contains(u"573666.89"_s)) << csv.toStdString();
    EXPECT_FALSE(csv.contains(u"৳"_s)) << csv.toStdString();
}

// A signed whole number (days past a due date, "-12") is the program's figure in either
// language: the English page's file holds the same number as the Bengali page's, not a
// text that a spreadsheet shows with the formula guard's apostrophe ("'-12").
TEST(ReportCsv, ASignedWholeNumberIsTheSameNumberInBothLanguages)
{
    const auto csvOf = [](const QString& days) {
        const ReportDoc doc{u"Dues"_s, std::nullopt, {u"Party"_s, u"Days"_s}, {{u"Karim"_s, days}}, {}, {}};
        return Csv::document(reportCsvRows(doc));
    };
    for (const auto& [english, bengali] : {std::pair{u"-12"_s, u"-১২"_s}, std::pair{u"-1,250"_s, u"-১,২৫০"_s}}) {
        SCOPED_TRACE(english.toStdString());
        const QString en = csvOf(english);
        EXPECT_EQ(en, csvOf(bengali));
        EXPECT_FALSE(en.contains(u'\'')) << en.toStdString();
    }
    // A nought is never written "-0".
    for (const QString& nought : {u"-0"_s, u"-০"_s}) {
        const auto figure = reportFigure(nought);
        ASSERT_TRUE(figure.has_value()) << nought.toStdString();
        EXPECT_FALSE(std::signbit(*figure)) << nought.toStdString();
    }
    // A leading zero still marks a code, signed or not.
    EXPECT_EQ(reportFigure(u"-042"_s), std::nullopt);
}

ReportDoc bengaliReport(int rows)
{
    ReportDoc doc;
    doc.title = u"দৈনিক বিক্রয় প্রতিবেদন"_s;
    doc.subtitle = u"০১-০৩-২০২৫ থেকে ৩১-০৩-২০২৫"_s;
    doc.columns = {u"তারিখ"_s, u"ইনভয়েস"_s, u"গ্রাহক"_s, u"Product"_s, u"মোট"_s};
    for (int i = 0; i < rows; ++i)
        doc.rows.append({u"০৫-০৩-২০২৫"_s, u"INV-K7-%1"_s.arg(10000000 + i), u"গ্রাহক নং %1"_s.arg(i % 300),
            i % 2 ? u"মিনিকেট চাল"_s : u"Soybean oil — 1L"_s, u"৳%1.00"_s.arg(100 + i % 500)});
    doc.rows.append({u"short row"_s});
    doc.summary = {{u"মোট বিক্রয়"_s, u"৳১২,৩৪,৫৬৭.৫০"_s}, {u"Invoices"_s, QString::number(rows)}};
    return doc;
}

int pdfPages(const QByteArray& pdf)
{
    int pages = 0;
    qsizetype at = 0;
    while ((at = pdf.indexOf("/Type /Page\n", at)) >= 0 || (at = pdf.indexOf("/Type /Page", at)) >= 0) {
        if (pdf.mid(at, 12) != "/Type /Pages")
            ++pages;
        at += 10;
    }
    return pages;
}

TEST(ReportPdf, EveryTextReadsBackInBothLanguages)
{
    if (!test::havePdfTools())
        GTEST_SKIP() << "pdftotext is not installed (scripts/bootstrap installs it)";
    // The Bengali report, and the same report as the English page shows it.
    ReportDoc bn = bengaliReport(40);
    ReportDoc en;
    en.title = u"Trial balance"_s;
    en.subtitle = u"As of 17-12-2026"_s;
    en.columns = {u"Account"_s, u"Debit"_s, u"Credit"_s};
    en.rows = {{u"1010 — নগদ টাকা"_s, u"৳5,73,666.89"_s, u""_s}, {u"4010 — Sales (বিক্রয়)"_s, u""_s, u"৳5,73,666.89"_s}};
    en.summary = {{u"Total"_s, u"৳5,73,666.89"_s}};
    for (const ReportDoc& doc : {bn, en}) {
        const QByteArray pdf = QCoro::waitFor(reportPdfBytes(doc));
        const QString back = test::squeezed(test::pdfToText(pdf));
        QStringList wanted{doc.title, *doc.subtitle};
        wanted << doc.columns;
        for (const auto& r : doc.rows)
            for (const auto& c : r)
                if (!c.isEmpty())
                    wanted << c; // as the screen shows it, dashes and all
        for (const auto& [label, value] : doc.summary)
            wanted << label + u": "_s + value;
        for (const QString& w : wanted)
            EXPECT_TRUE(back.contains(w)) << w.toStdString() << " not in the text of " << doc.title.toStdString();
        EXPECT_TRUE(test::pdfFontsEmbedded(pdf));
        // Text, not pictures.
        EXPECT_FALSE(pdf.contains("/Subtype /Image"));
    }
}

TEST(ReportPdf, ManyRowsFlowOverPagesAndRenderWithPoppler)
{
    const QByteArray pdf = QCoro::waitFor(reportPdfBytes(bengaliReport(120)));
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    QDir().mkpath(pdfOutDir);
    const QString path = pdfOutDir + u"/report.pdf"_s;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    EXPECT_GE(pdfPages(pdf), 3);
    const QString pdftoppm = QStandardPaths::findExecutable(u"pdftoppm"_s);
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    QProcess p;
    p.start(pdftoppm, {u"-r"_s, u"60"_s, u"-png"_s, path, pdfOutDir + u"/report_page"_s});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    const QImage first(pdfOutDir + u"/report_page-1.png"_s);
    ASSERT_FALSE(first.isNull());
    EXPECT_GT(first.width(), first.height()); // landscape
}

// The page numbers are the document's own text and follow the language the report was
// asked for in, as its other texts do: "২ / ৩" in Bengali, "2 / 3" in English. The pages
// are laid out on a worker, so the language comes with the document; each is asked
// for while the interface runs in the other language, and a document that names none
// takes the interface's at the moment it is prepared, not when the worker lays it out.
TEST(ReportPdf, PageNumbersAreInTheDigitsOfTheReportsLanguage)
{
    if (!test::havePdfTools())
        GTEST_SKIP() << "pdftotext is not installed (scripts/bootstrap installs it)";
    struct Case {
        QString language, interfaceLanguage;
        QStringList footers, notFooters;
    };
    const Case cases[] = {
        {u"bn"_s, u"en"_s, {u"১/৩"_s, u"২/৩"_s, u"৩/৩"_s}, {u"1/3"_s, u"2/3"_s, u"3/3"_s}},
        {u"en"_s, u"bn"_s, {u"1/3"_s, u"2/3"_s, u"3/3"_s}, {u"১/৩"_s, u"২/৩"_s, u"৩/৩"_s}},
    };
    // pdftotext reads the footer's "2 / 3" as "2/3" or with its blanks: compared without them.
    const auto pageText = [](const QByteArray& pdf, int page) {
        const QString n = QString::number(page);
        return test::pdfTool(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, u"-f"_s, n, u"-l"_s, n}, pdf)
            .remove(QRegularExpression(u"\\s+"_s));
    };
    QDir().mkpath(pdfOutDir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        ReportDoc doc = bengaliReport(60);
        doc.language = c.language;
        test::LanguageScope other(c.interfaceLanguage);
        const QByteArray pdf = QCoro::waitFor(reportPdfBytes(doc));
        ASSERT_EQ(pdfPages(pdf), 3) << "the report should fill three pages: change its rows";
        for (int page = 1; page <= 3; ++page) {
            const QString text = pageText(pdf, page);
            EXPECT_TRUE(text.contains(c.footers.at(page - 1))) << "page " << page << ":\n" << text.toStdString();
            for (const QString& wrong : c.notFooters)
                EXPECT_FALSE(text.contains(wrong)) << "page " << page << " reads " << wrong.toStdString();
        }
        QFile f(pdfOutDir + u"/report_footer_"_s + c.language + u".pdf"_s);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pdf);
    }

    // None named: the interface's language when the report is prepared, kept through a
    // switch before the worker lays it out.
    ReportDoc unnamed = bengaliReport(60);
    ReportDoc prepared;
    {
        test::LanguageScope bn(u"bn"_s);
        prepared = prepareReport(unnamed);
    }
    EXPECT_EQ(prepared.language, u"bn"_s);
    test::LanguageScope en(u"en"_s);
    const QString last = pageText(renderReportPdf(prepared), 3);
    EXPECT_TRUE(last.contains(u"৩/৩"_s)) << last.toStdString();
    EXPECT_EQ(reportPageFooter(ReportDoc{}, 12, 40), u"12 / 40"_s) << "a document of no language keeps Latin digits";
}

// The top and bottom of each word of a PDF's first page, as pdftotext finds them.
struct WordBox {
    QString word;
    double top, bottom;
};
QList<WordBox> wordBoxes(const QByteArray& pdf)
{
    const QString html = test::pdfTool(u"pdftotext"_s, {u"-bbox"_s, u"-enc"_s, u"UTF-8"_s, u"-l"_s, u"1"_s}, pdf);
    static const QRegularExpression word(uR"re(<word xMin="[\d.]+" yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">([^<]*)</word>)re"_s);
    QList<WordBox> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.append({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return out;
}

// A title or subtitle too long for one line wraps, and what follows it moves down: the
// subtitle stands under the title's last line and the table under the subtitle's, and
// the summary's lines stand one under the other.
TEST(ReportPdf, LongTitleSubtitleAndSummaryWrapWithoutRunningOverWhatFollows)
{
    if (!test::havePdfTools())
        GTEST_SKIP() << "pdftotext is not installed (scripts/bootstrap installs it)";
    ReportDoc doc;
    doc.title = u"Ledger of "_s + u"Abdur Rahman Trading Corporation "_s.repeated(5) + u"TITLEEND"_s;
    doc.subtitle = u"SUBSTART "_s + u"from 01-01-2026 to 31-12-2026, all branches, "_s.repeated(6) + u"SUBEND"_s;
    doc.columns = {u"HEADCELL"_s, u"Amount"_s};
    doc.rows = {{u"Opening"_s, u"৳5.00"_s}};
    doc.summary = {{u"FIRSTSUM "_s + u"closing balance of every branch "_s.repeated(8), u"FIRSTEND"_s},
        {u"SECONDSUM"_s, u"৳5.00"_s}};
    const QList<WordBox> words = wordBoxes(QCoro::waitFor(reportPdfBytes(doc)));
    const auto box = [&](const QString& w) {
        for (const WordBox& b : words)
            if (b.word == w)
                return b;
        ADD_FAILURE() << w.toStdString() << " not found on the page";
        return WordBox{w, 0, 0};
    };
    const WordBox titleFirst = box(u"Ledger"_s), titleEnd = box(u"TITLEEND"_s);
    const WordBox subStart = box(u"SUBSTART"_s), subEnd = box(u"SUBEND"_s), head = box(u"HEADCELL"_s);
    ASSERT_GT(titleEnd.top, titleFirst.bottom - 1) << "the title does not wrap: make it longer";
    ASSERT_GT(subEnd.top, subStart.bottom - 1) << "the subtitle does not wrap: make it longer";
    EXPECT_GE(subStart.top, titleEnd.bottom - 0.5);
    EXPECT_GE(head.top, subEnd.bottom - 0.5);
    const WordBox firstSum = box(u"FIRSTSUM"_s), firstEnd = box(u"FIRSTEND"_s);
    ASSERT_GT(firstEnd.top, firstSum.bottom - 1) << "the summary line does not wrap: make it longer";
    EXPECT_GE(box(u"SECONDSUM"_s).top, firstEnd.bottom - 0.5);
}

// A table wider than the page narrows its columns of long text, not its figures: every
// amount, date and document number reads back whole, the minus beside its amount, and
// the long narration still reads back word for word.
TEST(ReportPdf, ATableTooWideForThePageKeepsItsFiguresWhole)
{
    if (!test::havePdfTools())
        GTEST_SKIP() << "pdftotext is not installed (scripts/bootstrap installs it)";
    const QString narration = u"Being cash paid to the supplier for the goods received against the purchase order "
                              u"number 4711, less the discount agreed"_s;
    ReportDoc doc;
    doc.title = u"Day book"_s;
    doc.columns = {u"Date"_s, u"Voucher"_s, u"Narration"_s, u"Account"_s, u"Debit"_s, u"Credit"_s, u"Balance"_s};
    for (int i = 0; i < 3; ++i)
        doc.rows.append({u"20-12-2026"_s, u"JV-K7-1234567%1"_s.arg(i), narration, u"2010 — Accounts payable (trade creditors)"_s,
            u"৳12,34,567.50"_s, u"৳৫,৭৩,৬৬৬.৮৯"_s, u"-৳1,23,45,678.50"_s});
    const QString back = test::pdfToText(QCoro::waitFor(reportPdfBytes(doc)));
    // The page's text split at every blank and line end: a figure broken over two lines
    // comes back as two pieces, neither of which is the figure.
    const QStringList words = back.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    for (const QString& whole : {u"20-12-2026"_s, u"JV-K7-12345670"_s, u"৳12,34,567.50"_s, u"৳৫,৭৩,৬৬৬.৮৯"_s, u"-৳1,23,45,678.50"_s})
        EXPECT_TRUE(words.contains(whole)) << whole.toStdString() << " is broken in:\n" << back.toStdString();
    EXPECT_TRUE(test::squeezed(back).contains(narration)) << back.toStdString();
}

// A row whose narration is longer than a page holds goes on over the next pages: every
// word once and none below the footer's line, the row's figures with its first part,
// and the rows after it follow.
TEST(ReportPdf, ARowTallerThanAPageGoesOnOverTheNextPages)
{
    if (!test::havePdfTools())
        GTEST_SKIP() << "pdftotext is not installed (scripts/bootstrap installs it)";
    const auto write = [](const QString& narration) {
        ReportDoc doc;
        doc.title = u"Day book"_s;
        doc.columns = {u"Date"_s, u"Narration"_s, u"Debit"_s};
        doc.rows = {{u"19-12-2026"_s, u"Opening"_s, u"৳1.00"_s}, {u"20-12-2026"_s, narration, u"৳7,777.25"_s},
            {u"21-12-2026"_s, u"Closing"_s, u"৳2.00"_s}};
        return QCoro::waitFor(reportPdfBytes(doc));
    };
    // The table ends above the footer's line: the page less its bottom margin and the
    // footer. The header row stands once, on the first page.
    test::expectTallRowGoesOn({write, u'n', 3000, 595.28 - 32 - 14 + 0.5, {},
        {u"৳7,777.25"_s, u"20-12-2026"_s, u"Opening"_s, u"Closing"_s, u"21-12-2026"_s}});
}

TEST(ReportPdf, EmptyTableAndNoSummary)
{
    ReportDoc doc;
    doc.title = u"Empty"_s;
    const QByteArray pdf = QCoro::waitFor(reportPdfBytes(doc));
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(pdfPages(pdf), 1);
}

} // namespace
