// Text of the PDFs: drawn as glyphs of the embedded fonts, shaped as on screen, and
// given back by pdftotext as the letters it was made of.
#include "core/export/pdf_text.h"
#include "core/export/report_pdf.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <thread>

#include "support/pdf_readback.h"

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace {

QByteArray pageOf(const QStringList& texts, PdfTextStyle style, bool onDarkFill = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    PdfText text;
    QPainter p(&writer);
    double y = 20;
    for (const QString& t : texts) {
        const QSizeF size = text.measure(t, style);
        if (onDarkFill)
            p.fillRect(QRectF(20, y, 400, size.height()), QColor(0x1F, 0x2A, 0x44));
        text.draw(p, t, style, QRectF(20, y, 400, size.height()));
        y += size.height() + 6;
    }
    text.flush(p);
    p.end();
    return bytes;
}

// Conjuncts (স্ট, ক্ষ, ন্দ, র্ম, শ্র), vowel signs drawn before their consonant (ি, ে, ৈ),
// split vowels (ো, ৌ), Bengali digits, the taka sign, Latin beside Bengali.
const QStringList kTexts{u"রহিম স্টোর"_s, u"মিনিকেট চাল ৫ কেজি"_s, u"লক্ষ্মী বস্ত্রালয়"_s, u"আনন্দ কর্মী শ্রী"_s,
    u"৳৫,৭৩,৬৬৬.৮৯"_s, u"৳5,73,666.89"_s, u"Karim Traders"_s, u"পৌর বাজার, ঢাকা-১২০৫"_s, u"কৈশোর"_s,
    u"INV-0007 তারিখ ১৭/১২/২০২৬"_s, u"পরিশোধিত বাকি"_s};

TEST(PdfText, EveryTextReadsBackAsWrittenInEitherWeightAndOnAnyFill)
{
    if (!test::havePdfTools())
        GTEST_SKIP() << "pdftotext is not installed (scripts/bootstrap installs it)";
    for (const bool bold : {false, true}) {
        PdfTextStyle style;
        style.size = 11;
        style.bold = bold;
        const QByteArray pdf = pageOf(kTexts, style, bold);
        const QString back = test::squeezed(test::pdfToText(pdf));
        for (const QString& t : kTexts)
            EXPECT_TRUE(back.contains(t)) << "bold " << bold << ": " << t.toStdString() << " not in: " << back.toStdString();
        EXPECT_TRUE(test::pdfFontsEmbedded(pdf)) << test::pdfFonts(pdf).toStdString();
    }
}

TEST(PdfText, WrappedLinesReadBackInOrder)
{
    if (!test::havePdfTools())
        GTEST_SKIP() << "pdftotext is not installed";
    PdfTextStyle style;
    style.maxWidth = 120;
    const QString longText = u"বাংলাদেশের একটি ছোট দোকানের দৈনিক বিক্রির হিসাব এবং বাকি টাকার তালিকা"_s;
    PdfText text;
    const QSizeF one = text.measure(longText, PdfTextStyle{});
    const QSizeF wrapped = text.measure(longText, style);
    EXPECT_GT(one.width(), 120);
    EXPECT_LE(wrapped.width(), 120.01);
    EXPECT_NEAR(wrapped.height(), std::ceil(one.width() / 120) * one.height(), one.height() * 1.01);
    EXPECT_EQ(test::squeezed(test::pdfToText(pageOf({longText}, style))), longText);
}

// A search for a name of two words finds it only where the reader puts one space
// between them, and none inside a word. Lines thick with conjuncts shape far narrower
// than their letters side by side: ya-phala (্য), ra-phala (্র), reph (র্), a written
// hasanta (্‌), khanda ta (ৎ), stacked conjuncts; and lines whose glyphs are their
// letters as they stand (Latin, "চাল ডাল আটা"). A word whose last letter alone is
// wider than its conjunct ("ফ্লো") must neither run into the next word nor leave the line.
const QStringList kSpacedLines{u"স্বাস্থ্য ক্ষেত্রে রাষ্ট্রীয় উদ্যোক্তা"_s, u"শ্রীমঙ্গল চা বাগান"_s,
    u"ব্যবসা প্রতিষ্ঠান অ্যাকাউন্ট সত্য"_s, u"প্রদীপ চক্রবর্তী ক্রয় মূল্য"_s, u"সর্বোচ্চ কর্মকর্তা মুর্শিদাবাদ"_s,
    u"উদ্\u200Cযাপন বাক্\u200Cস্বাধীনতা বিদ্যুৎ বিল"_s, u"লক্ষ্মীপুর স্ট্রিট ক্ষুদ্র উজ্জ্বল"_s,
    u"রাজ্জাক ট্রেডার্স ৳১,২৩৪.৫০"_s, u"কৃষ্ণ চন্দ্র দত্ত"_s, u"ক্যাশ ফ্লো জ্ঞান স্ত্রী"_s, u"চাল ডাল আটা"_s, u"Karim Rice & Oil Traders"_s,
    u"Invoice INV-0042 total 1,234.50"_s};

// The characters the fonts' maps (ToUnicode) give for the glyphs drawn, as a reader
// that takes them as they stand gets them; the map of glyph 0 aside.
QList<uint> mappedCharacters(const QByteArray& pdf)
{
    QList<uint> out;
    static const QRegularExpression block(u"begin(bfrange|bfchar)(.*?)end\\1"_s, QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression code(u"<([0-9A-Fa-f]+)>"_s);
    for (auto b = block.globalMatch(QString::fromLatin1(pdf)); b.hasNext();) {
        const QRegularExpressionMatch m = b.next();
        const int sources = m.captured(1) == u"bfrange"_s ? 2 : 1;
        for (const QString& entry : m.captured(2).split(u'\n', Qt::SkipEmptyParts)) {
            QList<uint> codes;
            for (auto c = code.globalMatch(entry); c.hasNext();)
                codes << c.next().captured(1).toUInt(nullptr, 16);
            if (codes.size() > sources && codes.first() != 0)
                out << codes.mid(sources);
        }
    }
    return out;
}

TEST(PdfText, WordsOfConjunctDenseLinesReadBackOneSpaceApart)
{
    if (!test::havePdfTools())
        GTEST_SKIP() << "pdftotext is not installed";
    for (const double size : {8.5, 11.0, 16.0})
        for (const bool bold : {false, true}) {
            // The widest line fits the box at every size; a line narrowed into its box
            // follows.
            const QByteArray pdf = pageOf(kSpacedLines, PdfTextStyle::of(size, bold));
            const QString back = test::pdfToText(pdf);
            QStringList lines;
            for (const QString& l : back.split(u'\n'))
                if (!l.trimmed().isEmpty())
                    lines << l.trimmed();
            ASSERT_EQ(lines.size(), kSpacedLines.size()) << back.toStdString();
            for (qsizetype i = 0; i < lines.size(); ++i)
                EXPECT_EQ(lines.at(i).toStdString(), kSpacedLines.at(i).toStdString())
                    << size << (bold ? " bold: " : ": ") << lines.at(i).toStdString();
            // No glyph stands for a control character: a space that maps to a tab reads
            // as one in a reader that does not fold it into a space.
            for (const uint c : mappedCharacters(pdf))
                EXPECT_GE(c, 0x20u) << size << (bold ? " bold" : "");
        }
    for (const QString& t : kSpacedLines) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        PdfText text;
        QPainter p(&writer);
        const PdfTextStyle style = PdfTextStyle::of(11, false);
        const double width = text.measure(t, style).width();
        text.draw(p, t, style, QRectF(20, 20, width * 0.8, text.lineHeight(style)));
        text.flush(p);
        p.end();
        const QString back = test::pdfToText(bytes).trimmed();
        EXPECT_EQ(back.toStdString(), t.toStdString()) << "narrowed: " << back.toStdString();
    }
    // Wrapped: each line of the paragraph as its own.
    PdfTextStyle wrapped = PdfTextStyle::of(11, false);
    wrapped.maxWidth = 150;
    const QString paragraph = kSpacedLines.join(u' ');
    const QString back = test::squeezed(test::pdfToText(pageOf({paragraph}, wrapped)));
    EXPECT_EQ(back.toStdString(), paragraph.toStdString()) << "wrapped: " << back.toStdString();
}

// A row of a table: a cell's letters for reading must end where its shaped text ends,
// or the cell beside it reads as part of it ("স্ত্রAী 1", "ফ্লোA1"). Words whose letters overrun their conjuncts
// even drawn as close as they go ("স্ত্রী", "ফ্লো") push the words after them on; a line
// of many such ends far beyond its shaped width unless its letters are drawn smaller.
TEST(PdfText, LettersForReadingEndWithinTheirLine)
{
    if (!test::havePdfTools())
        GTEST_SKIP() << "pdftotext is not installed";
    const QStringList dense{u"স্ত্রী স্ত্রীর ক্যাশ ফ্লো স্ত্রী ফ্লো স্ত্রী"_s, u"ফ্লো স্ত্রী ক্ষৌর স্ত্রী ফ্লো ক্ষৌর"_s,
        u"স্ত্রী ফ্লো"_s, u"ক্যাশ ফ্লো"_s};
    const QString beside = u"A1"_s;
    for (const double size : {9.0, 11.0})
        for (const bool bold : {false, true})
            for (const Qt::Alignment align : {Qt::AlignLeft, Qt::AlignRight}) {
                const PdfTextStyle style = PdfTextStyle::of(size, bold);
                QByteArray bytes;
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                QPdfWriter writer(&buffer);
                writer.setResolution(72);
                PdfText text;
                QPainter p(&writer);
                QList<QRectF> cells;
                double y = 20;
                for (const QString& t : dense) {
                    // The cell as wide as its text, the next one a gap of 4 points after it.
                    const QSizeF natural = text.measure(t, style);
                    const QRectF cell(20, y, natural.width() + (align == Qt::AlignRight ? 30 : 0), natural.height());
                    text.draw(p, t, style, cell, align);
                    text.draw(p, beside, style, QRectF(cell.right() + 4, y, 40, natural.height()));
                    cells << cell;
                    y += natural.height() * 2;
                }
                text.flush(p);
                p.end();
                const std::string what = std::to_string(size) + (bold ? " bold" : "") + (align == Qt::AlignRight ? " right" : " left");
                QStringList lines;
                for (const QString& l : test::pdfToText(bytes).split(u'\n'))
                    if (!l.trimmed().isEmpty())
                        lines << l.simplified();
                QStringList wanted;
                for (const QString& t : dense)
                    wanted << t + u' ' + beside;
                EXPECT_EQ(lines.join(u" | "_s).toStdString(), wanted.join(u" | "_s).toStdString()) << what;
                // Each word pdftotext finds on a cell's line ends within the cell, or is the next cell's.
                static const QRegularExpression word(u"<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"_s);
                const QString boxes = test::pdfTool(u"pdftotext"_s, {u"-bbox"_s}, bytes);
                for (auto m = word.globalMatch(boxes); m.hasNext();) {
                    const QRegularExpressionMatch w = m.next();
                    if (w.captured(5) == beside)
                        continue;
                    const double middle = (w.captured(2).toDouble() + w.captured(4).toDouble()) / 2;
                    for (const QRectF& cell : cells)
                        if (middle > cell.top() && middle < cell.bottom())
                            EXPECT_LE(w.captured(3).toDouble(), cell.right() + 0.5) << what << ": " << w.captured(5).toStdString();
                }
            }
}

TEST(PdfText, ShapedAsOnScreen)
{
    // The conjunct's one glyph is narrower than its letters side by side, as on screen.
    PdfText text;
    const double shaped = text.measure(u"ক্ষ"_s, PdfTextStyle{}).width();
    const double apart = text.measure(u"ক"_s, PdfTextStyle{}).width() + text.measure(u"ষ"_s, PdfTextStyle{}).width();
    EXPECT_GT(shaped, 0);
    EXPECT_LT(shaped, apart);
    EXPECT_EQ(text.measure(QString(), PdfTextStyle{}), QSizeF(0, 0));
}

// Texts that differ only in their digits share one layout, the zeros' glyphs replaced by
// the digits'. Each must still look, measure and read back as laid out on its own: the
// ink of the line's last glyph widens it by what its digit's outline overhangs, which
// differs between digits at some sizes (৫ at 8.5 points, ৮ in bold), and a shaped line
// carries the digits twice (its ink and its letters for reading).
const QList<QStringList> kDigitGroups{{u"৳100.00"_s, u"৳183.58"_s, u"৳5,73,666.89"_s},
    {u"০০-০০-০০০০"_s, u"০৫-০৩-২০২৫"_s, u"১৮-০৮-২০২৮"_s}, {u"INV-K7-10000000"_s, u"INV-K7-10001999"_s},
    {u"গ্রাহক নং 0"_s, u"গ্রাহক নং 1999"_s, u"গ্রাহক নং 48"_s}, {u"কর্মী নং ১০ রহমান"_s, u"কর্মী নং ৪৮ রহমান"_s},
    {u"মিনিকেট চাল ৫ কেজি"_s, u"মিনিকেট চাল ৮ কেজি"_s, u"মিনিকেট চাল ৫৯ কেজি"_s},
    // Beside vowel signs, before and after a conjunct, after a reph.
    {u"০টি ১০ই কি০ দু০"_s, u"৫টি ২১ই কি৭ দু৯"_s, u"৮টি ৩১ই কি৪ দু৬"_s},
    {u"ক্ষ০"_s, u"ক্ষ১"_s, u"ক্ষ৯"_s, u"স্ত্র৫"_s, u"ন্ত৮২"_s, u"৭ক্ষ"_s, u"৩ন্দ্র"_s},
    {u"পৃষ্ঠা ৩ / ১২"_s, u"পৃষ্ঠা ১০ / ১২"_s, u"কর্ম১ র্৭"_s, u"কর্ম০ র্০"_s},
    // Taka sign, decimal point, minus, thousands commas, brackets, percent.
    {u"৳১,২৩,৪৫৬.৭৮"_s, u"৳০.০০"_s, u"-৳৯,৯৯৯.৯৯"_s, u"(৳১,০০০.০০)"_s},
    {u"-৳1,234.50"_s, u"\u2212৳7,654.32"_s, u"-0.75"_s, u"15% 7.5%"_s, u"৳ 48"_s},
    // Bengali and Latin digits in one text, and beside Latin letters that kern.
    {u"১২ / 34"_s, u"INV-১২৩4-৫৬"_s, u"০০ / 00"_s, u"৯৮ / 76"_s},
    {u"T1 V7 Y4 W9 L1 1T 7A P4 F7"_s, u"T0 V0 Y0 W0 L0 0T 0A P0 F0"_s}};

constexpr int kImageHeight = 64; // points: a 32-point Bengali line and its top margin

// The text as Qt lays it out and draws it alone, on its baseline at (x, baseline), in
// points scaled by `scale`; and its width.
std::pair<QImage, double> drawnAlone(const QString& text, const PdfTextStyle& style, QPointF at, double baseline, int scale)
{
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    device.setDotsPerMeterX(2835);
    device.setDotsPerMeterY(2835);
    QTextLayout layout(text, QFont(PdfText::font(style), &device));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setNumColumns(int(text.size()));
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    const double width = line.naturalTextWidth();
    QImage image(600 * scale, kImageHeight * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.scale(scale, scale);
    p.setPen(Qt::black);
    layout.draw(&p, QPointF(at.x(), baseline - line.ascent()));
    p.end();
    return {image, width};
}

TEST(PdfText, TextsThatDifferInTheirDigitsLookMeasureAndReadAsEachOnItsOwn)
{
    constexpr int scale = 3;
    // The sizes the documents' builders use.
    for (const double size : {8.0, 8.5, 9.0, 10.0, 11.0, 12.0, 13.0, 14.0, 15.0, 16.0, 17.0, 19.0, 20.0, 32.0})
        for (const bool bold : {false, true}) {
            const PdfTextStyle style = PdfTextStyle::of(size, bold);
            QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
            device.setDotsPerMeterX(2835);
            device.setDotsPerMeterY(2835);
            QFont latin = PdfText::font(style);
            latin.setFamilies({u"Noto Sans"_s});
            const double ascent = std::max(QFontMetricsF(QFont(PdfText::font(style), &device)).ascent(),
                QFontMetricsF(QFont(latin, &device)).ascent());
            PdfText text;
            for (const QStringList& group : kDigitGroups)
                for (const QString& t : group) {
                    const QRectF box(10, 5, 580, text.lineHeight(style));
                    QImage drawn(600 * scale, kImageHeight * scale, QImage::Format_RGB32);
                    drawn.fill(Qt::white);
                    QPainter p(&drawn);
                    p.scale(scale, scale);
                    text.draw(p, t, style, box);
                    text.flush(p);
                    p.end();
                    const auto [alone, width] = drawnAlone(t, style, box.topLeft(), box.top() + ascent, scale);
                    const std::string what = t.toStdString() + " at " + std::to_string(size) + (bold ? " bold" : "");
                    EXPECT_DOUBLE_EQ(text.measure(t, style).width(), width) << what;
                    // The letters for reading lie on the ink in all but transparent white:
                    // a pixel may differ by a shade, never by a glyph.
                    int differing = 0;
                    for (int y = 0; y < drawn.height(); ++y) {
                        const auto *a = reinterpret_cast<const QRgb*>(drawn.constScanLine(y)),
                                   *b = reinterpret_cast<const QRgb*>(alone.constScanLine(y));
                        for (int x = 0; x < drawn.width(); ++x)
                            differing += a[x] != b[x] && std::abs(qGray(a[x]) - qGray(b[x])) > 24;
                    }
                    EXPECT_EQ(differing, 0) << what;
                }
        }
    if (!test::havePdfTools())
        GTEST_SKIP() << "pdftotext is not installed";
    // A page of each group: the texts of all would run past the page's foot.
    for (const QStringList& group : kDigitGroups)
        for (const bool bold : {false, true}) {
            const QString back = test::squeezed(test::pdfToText(pageOf(group, PdfTextStyle::of(8.5, bold))));
            for (const QString& t : group)
                EXPECT_TRUE(back.contains(t)) << t.toStdString() << " not in: " << back.toStdString();
        }
}

// Documents are written on worker threads, each with its own PdfText; the digits'
// probes are shared by the process. Several writing at once measure every text as one
// writer alone does, and their pages read back as written.
TEST(PdfText, DocumentsWrittenAtOnceOnWorkersMeasureAndReadAsWrittenAlone)
{
    QStringList all;
    for (const QStringList& group : kDigitGroups)
        all << group;
    const QList<PdfTextStyle> styles{PdfTextStyle::of(8.5, false), PdfTextStyle::of(9, true), PdfTextStyle::of(15, true)};
    auto widths = [&] {
        PdfText text;
        QList<double> out;
        for (const PdfTextStyle& style : styles)
            for (const QString& t : std::as_const(all))
                out << text.measure(t, style).width();
        return out;
    };
    constexpr int writers = 4;
    QList<double> measured[writers];
    QByteArray pages[writers];
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            measured[w] = widths();
            pages[w] = pageOf(kDigitGroups.at(w % kDigitGroups.size()), PdfTextStyle::of(8.5, w % 2 == 1));
        });
    for (std::thread& t : threads)
        t.join();
    const QList<double> alone = widths();
    for (int w = 0; w < writers; ++w)
        EXPECT_EQ(measured[w], alone) << "writer " << w;
    if (!test::havePdfTools())
        GTEST_SKIP() << "pdftotext is not installed";
    for (int w = 0; w < writers; ++w) {
        const QString back = test::squeezed(test::pdfToText(pages[w]));
        for (const QString& t : kDigitGroups.at(w % kDigitGroups.size()))
            EXPECT_TRUE(back.contains(t)) << t.toStdString() << " not in: " << back.toStdString();
    }
}

} // namespace
