#include "core/export/esc_pos_builder.h"
#include "core/export/pos_receipt.h"
#include "core/utils/fmt.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <utility>
#include <gtest/gtest.h>

#include "support/test_paths.h"

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString receiptOutDir = brovan::test::testOutputDir();

// Compares with golden/<name>; a mismatch is written beside it as <name>.actual.
void expectGolden(const QString& name, const QByteArray& actual)
{
    QFile f(brovan::test::testSourceDir() + u"/golden/"_s + name);
    if (!f.exists() && qEnvironmentVariableIsSet("BROVAN_UPDATE_GOLDEN")) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(actual);
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(f.fileName());
    const QByteArray expected = f.readAll();
    if (expected != actual) {
        QFile out(f.fileName() + u".actual"_s);
        if (out.open(QIODevice::WriteOnly))
            out.write(actual);
    }
    EXPECT_EQ(expected, actual) << "see " << qPrintable(f.fileName()) << ".actual";
}

PosReceipt sampleSale()
{
    PosReceipt r;
    r.businessName = u"Karim Traders"_s;
    r.address = u"12 Station Road, Dhaka"_s;
    r.phone = u"01711000000"_s;
    r.bin = u"000123456-0101"_s;
    r.documentNumber = u"INV-K7-12345678"_s;
    // A moment of the shop's 5 March, whatever zone the machine runs in.
    r.date = QDateTime(QDate(2025, 3, 5), QTime(14, 30), QTimeZone("Asia/Dhaka"));
    r.customer = u"Walk-in"_s;
    r.lines = {{u"Rice 5kg"_s, 2, 150, 300}, {u"Soybean oil 1L"_s, 1, 185.5, 185.5}};
    r.subtotal = 485.5;
    r.discount = 5.5;
    r.vat = 24;
    r.total = 504;
    r.paid = 1000;
    return r;
}

TEST(EscPos, CommandBytes)
{
    EscPosBuilder b;
    b.init().align(1).bold(true).bold(false).size(0, 9).size(2, 2).feed(2).cut();
    EXPECT_EQ(b.build(), QByteArray::fromHex("1b40" "1b7410" "1b6101" "1b4501" "1b4500" "1d2107" "1d2111" "1b6402" "1b6403" "1d5600"));
    EscPosBuilder t;
    t.text(u"Aé\t\u00A0x😀?\u0080"_s);
    EXPECT_EQ(t.build(), QByteArray("A\xE9?\xA0x???"));
}

// "café" on a printer left in its default page (PC437) would print "cafΘ": the receipt
// names the page its 0xA0-0xFF bytes are written in before any text.
TEST(EscPos, TheCodePageOfTheTextIsChosenBeforeAnyText)
{
    PosReceipt r = sampleSale();
    r.businessName = u"Café Nirala"_s;
    r.customer = u"José"_s;
    const QByteArray bytes = buildPosReceipt(r);
    const qsizetype page = bytes.indexOf(QByteArray::fromHex("1b7410"));
    ASSERT_GE(page, 0) << "no ESC t";
    EXPECT_EQ(page, 2) << "chosen straight after the reset";
    EXPECT_LT(page, bytes.indexOf("Caf\xE9"));
    EXPECT_TRUE(bytes.contains("Customer: Jos\xE9\n"));
    // The reset that would undo it comes only once, first.
    EXPECT_EQ(bytes.count(QByteArray::fromHex("1b40")), 1);
}

TEST(EscPos, AmountsAndColumns)
{
    // Grouped in lakhs and rounded as the card and the A4 page are.
    EXPECT_EQ(receiptAmount(1234567.5), u"12,34,567.50"_s);
    EXPECT_EQ(receiptAmount(-1234.5), u"-1,234.50"_s);
    EXPECT_EQ(receiptAmount(0), u"0.00"_s);
    EXPECT_EQ(receiptAmount(999), u"999.00"_s);
    // Half a paisa rounds up although the double lies a hair below the half.
    const std::pair<double, QString> halves[] = {{49.995, u"50.00"_s}, {1000.005, u"1,000.01"_s},
        {2.675, u"2.68"_s}, {-2.675, u"-2.68"_s}, {-0.001, u"0.00"_s}, {0.125, u"0.13"_s}};
    for (const auto& [v, text] : halves) {
        SCOPED_TRACE(v);
        EXPECT_EQ(receiptAmount(v), text);
    }
    const QString line = EscPosBuilder::twoColumnText(u"Subtotal"_s, u"485.50"_s);
    EXPECT_EQ(line.size(), 48);
    EXPECT_TRUE(line.endsWith(u" 485.50"_s));
    const QString cut = EscPosBuilder::twoColumnText(QString(60, u'x'), u"10.00"_s);
    EXPECT_EQ(cut, QString(42, u'x') + u' ' + u"10.00"_s);
}

TEST(EscPos, SampleSaleMatchesGoldenBytes)
{
    const QByteArray bytes = buildPosReceipt(sampleSale());
    expectGolden(u"sample_sale.escpos"_s, bytes);
    EXPECT_TRUE(bytes.endsWith(QByteArray::fromHex("0a1b64031d5600")));
    EXPECT_TRUE(bytes.contains("Change"));
    EXPECT_FALSE(bytes.contains("Due"));
    EXPECT_TRUE(EscPosBuilder::rasterImages(bytes).isEmpty()); // Latin-1 stays text
}

TEST(EscPos, SparseDocumentAndTotalsRules)
{
    PosReceipt r;
    r.businessName = u"Shop"_s;
    r.documentNumber = u"1"_s;
    r.date = QDateTime(QDate(2025, 1, 9), QTime(0, 0));
    r.total = 1000.005;
    r.paid = 1000;
    r.discount = -3;
    const QByteArray bytes = buildPosReceipt(r);
    const QByteArray rule = QByteArray(48, '-') + '\n';
    // No address, phone, BIN or customer: the rule, the Inv line, the rule; no items:
    // the header's closing rule is followed by the totals' opening rule.
    const QByteArray inv = EscPosBuilder::twoColumnText(u"Inv: 1"_s, u"09/01/2025"_s).toLatin1() + '\n';
    EXPECT_TRUE(bytes.contains(rule + QByteArray::fromHex("1b6100") + inv + rule + rule)) << bytes.toHex().constData();
    EXPECT_FALSE(bytes.contains("Discount"));
    EXPECT_FALSE(bytes.contains("VAT"));
    EXPECT_FALSE(bytes.contains("Change"));
    // The total prints rounded as the card shows it, and the Due line is that of the
    // printed figures, so TOTAL, Paid and Due add up on paper.
    EXPECT_TRUE(bytes.contains(EscPosBuilder::twoColumnText(u"TOTAL"_s, u"1,000.01"_s).toLatin1())) << bytes.toHex().constData();
    EXPECT_TRUE(bytes.contains(EscPosBuilder::twoColumnText(u"Due"_s, u"0.01"_s).toLatin1()));
    r.total = 1000.004;
    EXPECT_FALSE(buildPosReceipt(r).contains("Due"));
    r.total = 800;
    r.paid = 500;
    EXPECT_TRUE(buildPosReceipt(r).contains(EscPosBuilder::twoColumnText(u"Due"_s, u"300.00"_s).toLatin1()));
    // A document that takes no payment (a quotation) prints its total and nothing of
    // a payment: not "Paid" in full, no Due, no Change.
    r.paid.reset();
    const QByteArray quote = buildPosReceipt(r);
    EXPECT_TRUE(quote.contains(EscPosBuilder::twoColumnText(u"TOTAL"_s, u"800.00"_s).toLatin1()));
    EXPECT_FALSE(quote.contains("Paid"));
    EXPECT_FALSE(quote.contains("Due"));
    EXPECT_FALSE(quote.contains("Change"));
}

// A discount or VAT that prints as nothing at the receipt's places is no row: never a
// "Discount -0.00" (or "-0" in whole taka) under a total it did not change, and the
// same rows as the A4 invoice of the same sale.
TEST(EscPos, ADiscountOrVatBelowWhatPrintsIsNoRow)
{
    struct Restore {
        ~Restore() { Fmt::setMoneyDecimals(2); }
    } restore;
    const struct {
        int moneyDecimals;
        double discount, vat;
        const char* discountRow; // the figure of the Discount row, or none
        const char* vatRow;
    } cases[] = {
        {2, 0.004, 0.004, nullptr, nullptr},
        {2, 0.00499, 0.0049, nullptr, nullptr},
        {2, 0.005, 0.005, "-0.01", "0.01"},
        {2, 5.5, 24, "-5.50", "24.00"},
        {0, 0.4, 0.49, nullptr, nullptr},
        {0, 0.5, 0.5, "-1", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.moneyDecimals << " places, discount " << c.discount << ", VAT " << c.vat);
        Fmt::setMoneyDecimals(c.moneyDecimals);
        PosReceipt r = sampleSale();
        r.discount = c.discount;
        r.vat = c.vat;
        const QByteArray bytes = buildPosReceipt(r);
        if (c.discountRow)
            EXPECT_TRUE(bytes.contains(EscPosBuilder::twoColumnText(u"Discount"_s, QString::fromLatin1(c.discountRow)).toLatin1()));
        else
            EXPECT_FALSE(bytes.contains("Discount"));
        if (c.vatRow)
            EXPECT_TRUE(bytes.contains(EscPosBuilder::twoColumnText(u"VAT"_s, QString::fromLatin1(c.vatRow)).toLatin1()));
        else
            EXPECT_FALSE(bytes.contains("VAT"));
    }
}

// A shop that keeps whole taka prints every figure whole, and Due or Change is the
// difference of the figures printed above it: never a "Due 0" under equal figures, never
// a due that is not TOTAL less Paid.
TEST(EscPos, WholeTakaDueAndChangeAddUpOnPaper)
{
    Fmt::setMoneyDecimals(0);
    struct Restore {
        ~Restore() { Fmt::setMoneyDecimals(2); }
    } restore;
    const struct {
        double total, paid;
        const char* total_, *paid_, *rest; // the printed TOTAL and Paid, and the line under them
    } cases[] = {
        {100.40, 100, "100", "100", nullptr},
        {100.60, 101, "101", "101", nullptr},
        {100.50, 100.49, "101", "100", "Due 1"},
        {504, 1000, "504", "1,000", "Change 496"},
        {99.6, 50, "100", "50", "Due 50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        PosReceipt r;
        r.businessName = u"Shop"_s;
        r.documentNumber = u"1"_s;
        r.date = QDateTime(QDate(2025, 1, 9), QTime(10, 0), QTimeZone("Asia/Dhaka"));
        r.total = c.total;
        r.paid = c.paid;
        const QByteArray bytes = buildPosReceipt(r);
        const auto row = [](const char* label, const char* figure) {
            return EscPosBuilder::twoColumnText(QString::fromLatin1(label), QString::fromLatin1(figure)).toLatin1();
        };
        EXPECT_TRUE(bytes.contains(row("TOTAL", c.total_)));
        EXPECT_TRUE(bytes.contains(row("Paid", c.paid_)));
        if (!c.rest) {
            EXPECT_FALSE(bytes.contains("Due"));
            EXPECT_FALSE(bytes.contains("Change"));
            continue;
        }
        const QList<QByteArray> parts = QByteArray(c.rest).split(' ');
        EXPECT_TRUE(bytes.contains(row(parts.at(0).constData(), parts.at(1).constData()))) << c.rest;
    }
}

// A Bengali shop's names print as raster lines, not as "????": the images decode
// back and are written beside the golden file to be looked at.
TEST(EscPos, BengaliNamesPrintAsRasterLines)
{
    PosReceipt r = sampleSale();
    r.businessName = u"করিম ট্রেডার্স"_s;
    r.customer = u"রহিম উদ্দিন"_s;
    r.lines[0].name = u"মিনিকেট চাল ৫ কেজি"_s;
    const QByteArray bytes = buildPosReceipt(r);
    EXPECT_FALSE(bytes.contains("??"));
    const auto images = EscPosBuilder::rasterImages(bytes);
    ASSERT_EQ(images.size(), 3);
    for (const auto& img : images) {
        EXPECT_EQ(img.width(), 576);
        EXPECT_GT(img.height(), 10);
        int black = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                black += img.pixelColor(x, y).value() < 128;
        EXPECT_GT(black, 100); // something is printed
    }
    EXPECT_GT(images.at(0).height(), images.at(1).height()); // the name is double size
    QDir().mkpath(receiptOutDir);
    for (int i = 0; i < images.size(); ++i)
        images.at(i).save(receiptOutDir + u"/receipt_raster_%1.png"_s.arg(i));
    expectGolden(u"bengali_sale.escpos"_s, bytes);
}

} // namespace
