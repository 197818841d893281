// The A4 business document (invoice, quotation, purchase, party statement) with the
// figures of a big shop: what stands under the table stays legible beside its figure.
#include "core/export/a4_document_pdf.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include "support/pdf_readback.h"
#include "support/tall_row_check.h"

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace {

// A word of the first page and where pdftotext finds it.
struct PlacedWord {
    QString text;
    double left, right, top, bottom;
};

QList<PlacedWord> placedWords(const QByteArray& pdf)
{
    const QString html = test::pdfTool(u"pdftotext"_s, {u"-bbox"_s, u"-enc"_s, u"UTF-8"_s, u"-l"_s, u"1"_s}, pdf);
    static const QRegularExpression word(
        uR"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_s);
    QList<PlacedWord> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out.append({m.captured(5), m.captured(1).toDouble(), m.captured(3).toDouble(), m.captured(2).toDouble(),
            m.captured(4).toDouble()});
    }
    return out;
}

// Where the words of a text on the left end and those of a text on the right begin,
// among the words at or below a height: 0 and 1e9 when none are found.
std::pair<double, double> facingEdges(const QList<PlacedWord>& words, const QString& left, const QString& right, double fromTop)
{
    double leftEnds = 0, rightBegins = 1e9;
    const QStringList leftWords = left.split(u' '), rightWords = right.split(u' ');
    for (const PlacedWord& w : words) {
        if (w.top < fromTop)
            continue;
        if (leftWords.contains(w.text))
            leftEnds = std::max(leftEnds, w.right);
        if (rightWords.contains(w.text))
            rightBegins = std::min(rightBegins, w.left);
    }
    return {leftEnds, rightBegins};
}

// The placed words of a text that stand above a height.
QList<PlacedWord> wordsOfAbove(const QList<PlacedWord>& words, const QString& text, double bottom)
{
    const QStringList wanted = text.split(u' ');
    QList<PlacedWord> out;
    for (const PlacedWord& w : words)
        if (wanted.contains(w.text) && w.top <= bottom)
            out.append(w);
    return out;
}

A4Document oneLineDocument()
{
    A4Document doc;
    doc.fileTitle = u"QUO-1"_s;
    doc.shopName = u"Karim Traders"_s;
    doc.monogram = u"Ka"_s;
    doc.partyCaption = u"BUYER"_s;
    doc.partyName = u"Rahim"_s;
    doc.heading = u"Quotation"_s;
    doc.meta = {{u"No."_s, u"QUO-1"_s}};
    doc.columns = {{u"Description"_s, A4Column::Kind::Text, Qt::AlignLeft, 0, 1, {}},
        {u"Total"_s, A4Column::Kind::Strong, Qt::AlignRight, 0, 1, {}}};
    doc.rows = {{u"Rice"_s, u"100.00"_s}};
    return doc;
}

// A label beside a figure of ten digits and more (the largest amount a shop types, a
// foreign document's taka figure): the label stands clear of the figure, narrowed where
// the row lacks room, and both read back whole, in the summary rows, the grand total's
// box and the rows under it.
TEST(A4DocumentPdf, LabelsUnderTheTableStandClearOfLargeFigures)
{
    if (!test::havePdfTools())
        GTEST_SKIP() << "pdftotext is not installed (scripts/bootstrap installs it)";
    A4Document doc = oneLineDocument();
    const A4Pair summary{u"Discount on the whole order"_s, u"- USD 9999999999.99"_s};
    const A4Pair grand{u"Total remaining"_s, u"৳99,99,99,999.99"_s};
    const A4Pair after{u"BDT equivalent (USD @ 121.5000)"_s, u"৳ 1214999999998.79"_s};
    const A4Pair small{u"Paid"_s, u"৳500.00"_s};
    doc.summary = {summary, small};
    doc.grand = grand;
    doc.after = {after};
    const QByteArray pdf = A4DocumentPdf::write(doc).bytes;
    const QList<PlacedWord> words = placedWords(pdf);
    ASSERT_FALSE(words.isEmpty());
    const QString back = test::squeezed(test::pdfToText(pdf));

    for (const A4Pair& pair : {summary, grand, after, small}) {
        SCOPED_TRACE(pair.label.toStdString());
        EXPECT_TRUE(back.contains(pair.label)) << back.toStdString();
        EXPECT_TRUE(back.contains(pair.value)) << back.toStdString();
        // The figure's words, and the label's on the figure's line.
        const QStringList valueWords = pair.value.split(u' ');
        const auto figure = std::find_if(words.begin(), words.end(), [&](const PlacedWord& w) { return w.text == valueWords.last(); });
        ASSERT_NE(figure, words.end());
        double valueLeft = figure->left;
        double labelRight = 0;
        for (const PlacedWord& w : words) {
            if (std::abs(w.top - figure->top) > 4)
                continue;
            if (valueWords.contains(w.text))
                valueLeft = std::min(valueLeft, w.left);
            else if (pair.label.split(u' ').contains(w.text))
                labelRight = std::max(labelRight, w.right);
        }
        EXPECT_GT(labelRight, 0);
        EXPECT_LT(labelRight, valueLeft) << "the label runs into its figure";
    }
}

// A long party name beside a long heading (a purchase receipt, a statement): the name
// is narrowed to stop short of the heading, never painted under it, and reads back whole.
TEST(A4DocumentPdf, ALongPartyNameStopsShortOfTheHeading)
{
    if (!test::havePdfTools())
        GTEST_SKIP() << "pdftotext is not installed (scripts/bootstrap installs it)";
    const QString name = u"Meghna Agency Wholesale Rice and Oil Dealers"_s;
    for (const QString& heading : {u"Purchase receipt"_s, u"Supplier statement"_s, u"হিসাব বিবরণী (খতিয়ান)"_s}) {
        SCOPED_TRACE(heading.toStdString());
        A4Document doc = oneLineDocument();
        doc.partyName = name;
        doc.heading = heading;
        const QByteArray pdf = A4DocumentPdf::write(doc).bytes;
        const QList<PlacedWord> words = placedWords(pdf);
        const QString back = test::squeezed(test::pdfToText(pdf));
        EXPECT_TRUE(back.contains(name)) << back.toStdString();
        double nameRight = 0, headingLeft = 1e9;
        for (const PlacedWord& w : words) {
            if (name.split(u' ').contains(w.text))
                nameRight = std::max(nameRight, w.right);
            if (heading.split(u' ').contains(w.text))
                headingLeft = std::min(headingLeft, w.left);
        }
        ASSERT_GT(nameRight, 0);
        ASSERT_LT(headingLeft, 1e9);
        EXPECT_LT(nameRight, headingLeft) << "the party's name runs under the heading";
    }
}

// A party's very long name (a trading house's full name, in either script) wraps beside
// the heading at its own size instead of shrinking onto one line too small to read; its
// last line stands above the party's phone, and the table starts under the party block.
TEST(A4DocumentPdf, AVeryLongPartyNameWrapsLegiblyBesideTheHeading)
{
    const QString names[] = {u"Messrs Abdul Karim Mia General Store and Wholesale Rice Oil and Pulses Traders Limited"_s,
        u"মেসার্স আব্দুল করিম মিয়া জেনারেল স্টোর অ্যান্ড হোলসেল চাল ডাল তেল ট্রেডার্স লিমিটেড"_s};
    if (!test::havePdfTools())
        GTEST_SKIP() << "pdftotext is not installed (scripts/bootstrap installs it)";
    A4Document doc = oneLineDocument();
    doc.heading = u"Supplier statement"_s;
    doc.partyLines = {u"01711000000"_s};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        doc.partyName = name;
        const QByteArray pdf = A4DocumentPdf::write(doc).bytes;
        EXPECT_TRUE(test::squeezed(test::pdfToText(pdf)).contains(name));
        const QList<PlacedWord> words = placedWords(pdf);
        double phoneTop = 0, tableTop = 0, headingLeft = 1e9;
        for (const PlacedWord& w : words) {
            if (w.text == u"01711000000"_s)
                phoneTop = w.top;
            if (w.text == u"Description"_s)
                tableTop = w.top;
            if (w.text == u"Supplier"_s)
                headingLeft = w.left;
        }
        ASSERT_GT(phoneTop, 0);
        ASSERT_GT(tableTop, phoneTop);
        const QList<PlacedWord> nameWords = wordsOfAbove(words, name, tableTop);
        EXPECT_GE(nameWords.size(), name.count(u' ') / 2);
        for (const PlacedWord& w : nameWords) {
            EXPECT_GT(w.bottom - w.top, 14) << w.text.toStdString() << " is squeezed below the name's size";
            EXPECT_LT(w.bottom, phoneTop + 1) << w.text.toStdString() << " runs into the party's phone";
            EXPECT_LT(w.right, headingLeft) << w.text.toStdString() << " runs under the heading";
        }
    }
}

// A long shop name in the band wraps beside the monogram at its own size, as the shop's
// lines do, instead of being squeezed onto one line too small to read; the band grows
// with it, so the party block still stands under the band.
TEST(A4DocumentPdf, ALongShopNameWrapsLegiblyInTheBand)
{
    if (!test::havePdfTools())
        GTEST_SKIP() << "pdftotext is not installed (scripts/bootstrap installs it)";
    for (const QString& name : {u"Messrs Abdul Karim Mia General Store and Wholesale Traders Limited Chattogram"_s,
             u"মেসার্স আব্দুল করিম মিয়া জেনারেল স্টোর অ্যান্ড হোলসেল ট্রেডার্স লিমিটেড চট্টগ্রাম"_s}) {
        SCOPED_TRACE(name.toStdString());
        A4Document doc = oneLineDocument();
        doc.shopName = name;
        doc.partyCaption = u"BILL"_s;
        const QByteArray pdf = A4DocumentPdf::write(doc).bytes;
        EXPECT_TRUE(test::squeezed(test::pdfToText(pdf)).contains(name));
        double captionTop = 0, nameBottom = 0, smallest = 1e9;
        const QStringList nameWords = name.split(u' ');
        for (const PlacedWord& w : placedWords(pdf)) {
            if (w.text == u"BILL"_s)
                captionTop = w.top;
            // The band's words (the footer repeats the name smaller).
            if (w.top < 200 && nameWords.contains(w.text)) {
                nameBottom = std::max(nameBottom, w.bottom);
                smallest = std::min(smallest, w.bottom - w.top);
            }
        }
        ASSERT_GT(captionTop, 0);
        ASSERT_GT(nameBottom, 0);
        EXPECT_GT(smallest, 14) << "the shop's name is squeezed below its size";
        EXPECT_LT(nameBottom, captionTop) << "the name runs into the party block";
    }
}

// The footer band: a long shop name on the left stops short of the shop's phones on the
// right (a shop with four numbers), in the page's languages; both read back whole.
TEST(A4DocumentPdf, ALongShopNameInTheFooterStopsShortOfItsPhones)
{
    if (!test::havePdfTools())
        GTEST_SKIP() << "pdftotext is not installed (scripts/bootstrap installs it)";
    const QString name = u"Messrs Abdul Karim Mia General Store and Wholesale Traders Limited"_s;
    for (const QString& phones : {u"Mobile: 01711-000000, 01811-000000, 01911-000000, 01611-000000"_s,
             u"মোবাইল: 01711-000000, 01811-000000, 01911-000000"_s}) {
        SCOPED_TRACE(phones.toStdString());
        A4Document doc = oneLineDocument();
        doc.shopName = name;
        doc.footerLine = phones;
        const QByteArray pdf = A4DocumentPdf::write(doc).bytes;
        const QString back = test::squeezed(test::pdfToText(pdf));
        EXPECT_TRUE(back.contains(phones.section(u' ', 1))) << back.toStdString();
        // The footer's words: those below the signature line.
        const auto [nameRight, phonesLeft] = facingEdges(placedWords(pdf), name, phones, 780);
        ASSERT_GT(nameRight, 0);
        ASSERT_LT(phonesLeft, 1e9);
        EXPECT_LT(nameRight, phonesLeft) << "the shop's name runs under its phones";
    }
}

// A party's long address (as typed on the customer's card) wraps under the name at its
// own size, as the shop's own lines do in the band, instead of being squeezed onto one
// line too small to read; the table starts under its last line.
TEST(A4DocumentPdf, ALongPartyAddressWrapsLegiblyAboveTheTable)
{
    if (!test::havePdfTools())
        GTEST_SKIP() << "pdftotext is not installed (scripts/bootstrap installs it)";
    for (const QString& address : {u"House 12, Road 5, Block C, Mirpur 10, Dhaka 1216, near the big mosque opposite the "
                                    u"primary school, beside the pharmacy, second floor"_s,
             u"বাড়ি ১২, রোড ৫, ব্লক সি, মিরপুর ১০, ঢাকা ১২১৬, বড় মসজিদের কাছে, প্রাথমিক বিদ্যালয়ের বিপরীতে, "
             u"ফার্মেসির পাশে, দোতলা"_s}) {
        SCOPED_TRACE(address.toStdString());
        A4Document doc = oneLineDocument();
        doc.partyLines = {u"01711000000"_s, address};
        const QByteArray pdf = A4DocumentPdf::write(doc).bytes;
        EXPECT_TRUE(test::squeezed(test::pdfToText(pdf)).contains(address));
        const QList<PlacedWord> words = placedWords(pdf);
        double tableTop = 0;
        for (const PlacedWord& w : words)
            if (w.text == u"Description"_s)
                tableTop = w.top;
        ASSERT_GT(tableTop, 0);
        const QStringList addressWords = address.split(u' ');
        int found = 0;
        for (const PlacedWord& w : words) {
            if (!addressWords.contains(w.text) || w.top > tableTop)
                continue;
            ++found;
            EXPECT_GT(w.bottom - w.top, 9) << w.text.toStdString() << " is squeezed too small to read";
        }
        EXPECT_GE(found, int(addressWords.size()) / 2);
    }
}

// The shop's own terms, printed where the thanks stand (a quotation's or a purchase's
// footer from the settings), wrap within the left column at their own size instead of
// being squeezed onto one line too small to read; the totals beside them stay clear.
TEST(A4DocumentPdf, TheShopsLongTermsWrapLegiblyBesideTheTotals)
{
    if (!test::havePdfTools())
        GTEST_SKIP() << "pdftotext is not installed (scripts/bootstrap installs it)";
    for (const QString& terms : {u"Goods once sold will not be taken back. Exchange within 7 days with this memo. "
                                  u"No warranty on electrical items."_s,
             u"বিক্রিত পণ্য ফেরত নেওয়া হয় না। মেমোসহ ৭ দিনের মধ্যে পরিবর্তন করা যাবে। বৈদ্যুতিক পণ্যের কোনো ওয়ারেন্টি নেই।"_s}) {
        SCOPED_TRACE(terms.toStdString());
        A4Document doc = oneLineDocument();
        doc.thanks = terms;
        doc.summary = {{u"Subtotal"_s, u"৳100.00"_s}};
        doc.grand = {u"Grand total"_s, u"৳100.00"_s};
        const QByteArray pdf = A4DocumentPdf::write(doc).bytes;
        EXPECT_TRUE(test::squeezed(test::pdfToText(pdf)).contains(terms));
        const QStringList termWords = terms.split(u' ');
        double subtotalLeft = 1e9;
        for (const PlacedWord& w : placedWords(pdf))
            if (w.text == u"Subtotal"_s)
                subtotalLeft = w.left;
        int found = 0;
        for (const PlacedWord& w : placedWords(pdf)) {
            if (!termWords.contains(w.text) || w.top < 200)
                continue;
            ++found;
            EXPECT_GT(w.bottom - w.top, 9) << w.text.toStdString() << " is squeezed too small to read";
            EXPECT_LT(w.right, subtotalLeft) << w.text.toStdString();
        }
        EXPECT_GE(found, int(termWords.size()) / 2);
    }
}

} // namespace

// One line whose note is longer than a page holds (some three thousand letters typed
// into a description): the note goes on over the next pages under the table's header,
// every word once and none below the page's foot, the line's figures with its first
// part, and the lines after it follow.
TEST(A4DocumentPdf, ARowTallerThanAPageGoesOnOverTheNextPages)
{
    if (!test::havePdfTools())
        GTEST_SKIP() << "pdftotext is not installed (scripts/bootstrap installs it)";
    A4Document doc = oneLineDocument();
    doc.columns = {{u"SL"_s, A4Column::Kind::Serial, Qt::AlignHCenter, 42, 1, {}},
        {u"Description"_s, A4Column::Kind::Text, Qt::AlignLeft, 0, 4, {}},
        {u"Rate"_s, A4Column::Kind::Figure, Qt::AlignRight, 0, 1.6, {}},
        {u"Quantity"_s, A4Column::Kind::Figure, Qt::AlignHCenter, 0, 1.4, {}},
        {u"Total"_s, A4Column::Kind::Strong, Qt::AlignRight, 0, 1.8, {}}};
    doc.grand = {u"Grand total"_s, u"251.75"_s};
    int pages = 0;
    const auto write = [&](const QString& note) {
        doc.rows = {{u"01"_s, u"Rice"_s, u"10.00"_s, u"1"_s, u"10.00"_s}, {u"02"_s, note, u"77.25"_s, u"3"_s, u"231.75"_s},
            {u"03"_s, u"Oil"_s, u"5.00"_s, u"2"_s, u"10.00"_s}};
        const A4DocumentPdf pdf = A4DocumentPdf::write(doc);
        pages = pdf.pages;
        return pdf.bytes;
    };
    // The table ends a margin above the page's foot.
    test::expectTallRowGoesOn({write, u'w', 700, 841.89 - 40 + 0.5, u"Description"_s,
        {u"231.75"_s, u"77.25"_s, u"Rice"_s, u"Oil"_s, u"251.75"_s}});
    EXPECT_GE(pages, 3); // as the writer counts them
}
