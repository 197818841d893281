// Text of the PDFs: drawn as glyphs of the embedded fonts, shaped as on screen, and
// given back by pdftotext as the letters it was made of.
#include "core/export/pdf_text.h"
#include "core/export/report_pdf.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <gtest/gtest.h>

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

} // namespace
