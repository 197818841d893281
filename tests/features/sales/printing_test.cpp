// Printing a sale: the receipt's data and texts, the A4 invoice read back with
// pdftotext, thermal receipts through a private CUPS scheduler and over TCP to a
// loopback "printer", and the receipt view's actions against the platform doubles.
#include "core/utils/business_day.h"
#include "core/export/esc_pos_builder.h"
#include "core/l10n/localization.h"
#include "support/language_scope.h"
#include "support/pdf_readback.h"
#include "core/sync/sync_test_env.h"
#include "features/purchases/data/purchase_receipt.h"
#include "features/sales/data/receipt_builder.h"
#include "features/sales/data/receipt_data.h"
#include "features/sales/data/receipt_loaders.h"
#include "features/sales/data/thermal_printer.h"
#include "features/sales/providers/receipt_controller.h"
#include "support/cups_scheduler.h"
#include "support/qml_harness.h"
#include "support/test_paths.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <limits>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace printing_test {

QByteArray goldenReceipt()
{
    QFile f(testSourceDir() + u"/../../core/export/golden/sample_sale.escpos"_s);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using test::LanguageScope;

Invoice sampleInvoice()
{
    Invoice inv;
    inv.id = 5;
    inv.invoiceNumber = u"INV-K7-00000042"_s;
    inv.subTotal = 1000;
    inv.discount = 50;
    inv.tax = 50;
    inv.grandTotal = 1000;
    inv.paidAmount = 400;
    inv.createdAt = QDateTime(QDate(2025, 3, 7), QTime(10, 15), QTimeZone("Asia/Dhaka"));
    return inv;
}

AppSetting sampleSettings()
{
    AppSetting s;
    s.companyName = u"Karim Traders"_s;
    s.phone = u"01711000000"_s;
    s.address = u"12 Station Road, Dhaka"_s;
    s.binNumber = u"000123456-0101"_s;
    s.invoiceTerms = u"No returns after 7 days"_s;
    return s;
}

std::vector<InvoiceItem> itemsOf(int n, const QString& stem = u"Item"_s)
{
    std::vector<InvoiceItem> items;
    for (int i = 1; i <= n; ++i) {
        InvoiceItem it;
        it.productName = u"%1 %2"_s.arg(stem).arg(i, 2, 10, QLatin1Char('0'));
        it.quantity = i % 3 == 0 ? 2.5 : 1;
        it.unitPrice = 10 + i;
        it.total = it.quantity * it.unitPrice;
        items.push_back(it);
    }
    return items;
}

// Two Bengali lines: 2 x 20.00 = 40.00 and 2.5 x 24.00 = 60.00, 100.00 in all.
template <class Item> std::vector<Item> twoBengaliLines()
{
    std::vector<Item> items(2);
    items[0].productName = u"মিনিকেট চাল"_s;
    items[0].quantity = 2;
    items[0].unitPrice = 20;
    items[0].total = 40;
    items[1].productName = u"সয়াবিন তেল"_s;
    items[1].quantity = 2.5;
    items[1].unitPrice = 24;
    items[1].total = 60;
    return items;
}

// ---- the receipt's data ----------------------------------------------------------

TEST(ReceiptData, InvoiceAndQuotationFillTheirFields)
{
    TestPlatform platform;
    LanguageScope en(u"en"_s);
    Customer c;
    c.name = u"Rahim"_s;
    c.phone = u"017 1234-5678"_s;
    Invoice inv = sampleInvoice();
    const ReceiptData d = invoiceReceiptData(inv, itemsOf(2), sampleSettings(), c);
    EXPECT_EQ(d.title, u"Sales Receipt"_s);
    EXPECT_EQ(d.partyLabel, u"Customer"_s);
    EXPECT_EQ(d.docNo, u"INV-K7-00000042"_s);
    EXPECT_DOUBLE_EQ(d.vat, 50); // the sale's own: 1000 of lines, 50 off, 50 VAT, 1000 in all
    ASSERT_TRUE(d.paid && d.due);
    EXPECT_DOUBLE_EQ(*d.paid, 400);
    EXPECT_DOUBLE_EQ(*d.due, 600);
    EXPECT_EQ(d.partyPhone, u"017 1234-5678"_s);
    EXPECT_EQ(d.lines.size(), 2);

    // The VAT is the one the sale carries, never what the total happens to add to the
    // lines: a record of 1235 less 35 with 62.50 of VAT is 1262.50, and one that states
    // no VAT shows none, whatever its total.
    inv.subTotal = 1235;
    inv.discount = 35;
    inv.tax = 62.5;
    inv.grandTotal = 1262.5;
    EXPECT_DOUBLE_EQ(invoiceReceiptData(inv, {}, std::nullopt, std::nullopt).vat, 62.5);
    inv.tax = 0;
    EXPECT_DOUBLE_EQ(invoiceReceiptData(inv, {}, std::nullopt, std::nullopt).vat, 0);
    EXPECT_EQ(d.footer, u"No returns after 7 days"_s);
    EXPECT_FALSE(d.offersMushak());
    EXPECT_FALSE(d.offersMobileBanking());

    Quotation q;
    q.quotationNo = u"QUO-1"_s;
    q.date = QDateTime(QDate(2025, 2, 1), QTime(9, 0), QTimeZone("Asia/Dhaka"));
    q.createdAt = QDateTime(QDate(2025, 2, 3), QTime(9, 0), QTimeZone("Asia/Dhaka"));
    q.subTotal = 500;
    q.tax = 75;
    q.grandTotal = 575;
    q.customerId = 1;
    QuotationItem qi;
    qi.productName = u"Rice"_s;
    qi.quantity = 2;
    qi.unitPrice = 250;
    qi.discount = 10;
    qi.total = 500;
    const ReceiptData qd = quotationReceiptData(q, {qi}, std::nullopt, c);
    EXPECT_EQ(qd.title, u"Quotation"_s);
    EXPECT_EQ(qd.partyLabel, u"Buyer"_s);
    EXPECT_EQ(qd.businessName, u"My Business"_s);
    EXPECT_FALSE(qd.businessAddress || qd.businessPhone || qd.binNumber || qd.footer);
    EXPECT_EQ(qd.date, q.date); // its own date, not the creation time
    EXPECT_DOUBLE_EQ(qd.vat, 75);
    EXPECT_FALSE(qd.paid || qd.due || qd.currency || qd.partyPhone || qd.mushakInvoiceId);
    EXPECT_FALSE(qd.offersMushak() || qd.offersMobileBanking());
}

// A settings row whose company name is blank names the shop as no row does, on the
// card, the thermal bytes and the shared text of a sale and of a quotation.
TEST(ReceiptData, BlankCompanyNameReadsMyBusinessEverywhere)
{
    TestPlatform platform;
    LanguageScope en(u"en"_s);
    AppSetting blank = sampleSettings();
    for (const QString& name : {QString(), u"   "_s}) {
        SCOPED_TRACE(name.toStdString());
        blank.companyName = name;
        Quotation q;
        q.quotationNo = u"QUO-2"_s;
        q.grandTotal = 10;
        const ReceiptData docs[] = {invoiceReceiptData(sampleInvoice(), itemsOf(1), blank, std::nullopt),
            quotationReceiptData(q, {}, blank, std::nullopt)};
        for (const ReceiptData& d : docs) {
            EXPECT_EQ(d.businessName, u"My Business"_s);
            EXPECT_TRUE(ReceiptTexts::escposBytes(d).contains("My Business"));
            EXPECT_TRUE(ReceiptTexts::waMessage(d).startsWith(u"My Business\n"_s));
        }
    }
}

TEST(ReceiptData, ActionsFollowServerIdAndDue)
{
    struct Case {
        std::optional<QString> remoteId;
        double paid;
        bool mushak, banking;
    } cases[] = {
        {std::nullopt, 0, false, false},   // not synced: neither
        {u"srv-1"_s, 400, true, true},     // synced with a due
        {u"srv-1"_s, 1000, true, false},   // fully paid: no collection
        {u"srv-1"_s, 1200, true, false},   // overpaid: due negative
    };
    TestPlatform platform;
    for (const auto& c : cases) {
        Invoice inv = sampleInvoice();
        inv.remoteId = c.remoteId;
        inv.paidAmount = c.paid;
        const ReceiptData d = invoiceReceiptData(inv, {}, std::nullopt, std::nullopt);
        EXPECT_EQ(d.offersMushak(), c.mushak) << c.paid;
        EXPECT_EQ(d.offersMobileBanking(), c.banking) << c.paid;
    }
}

TEST(ReceiptData, CardShowsForeignRateToFourDecimalsAndEveryTotal)
{
    TestPlatform platform;
    LanguageScope en(u"en"_s);
    Invoice inv = sampleInvoice();
    inv.currency = u"usd"_s;
    inv.exchangeRate = 117.123456;
    inv.grandTotal = 10;
    inv.subTotal = 10;
    inv.discount = 0;
    inv.tax = 0;
    inv.paidAmount = 4;
    ReceiptController ctl;
    ctl.showDocument({invoiceReceiptData(inv, itemsOf(1), std::nullopt, std::nullopt), {}, {}});
    const QVariantMap card = ctl.card();
    const QVariantList totals = card.value(u"totals"_s).toList();
    QStringList texts;
    for (const auto& t : totals)
        texts << t.toMap().value(u"label"_s).toString() + u" = "_s + t.toMap().value(u"value"_s).toString();
    EXPECT_EQ(texts,
        QStringList({u"Grand total = USD 10.00"_s, u"BDT equivalent (USD @ 117.1235) = ৳ 1171.23"_s, u"Paid = USD 4.00"_s,
            u"Due = USD 6.00"_s}));
    EXPECT_EQ(card.value(u"partyLine"_s).toString(), u"Customer: Walk-in customer"_s);
    EXPECT_EQ(card.value(u"dateText"_s).toString(), u"07-03-2025"_s);
    // No discount and no VAT: neither row.
    EXPECT_EQ(card.value(u"sums"_s).toList().size(), 1);
    // A missing or non-positive rate counts as 1.
    inv.exchangeRate = -2;
    EXPECT_DOUBLE_EQ(invoiceReceiptData(inv, {}, std::nullopt, std::nullopt).grandTotalBase(), 10);
}

// A discount or VAT under half a paisa shows as no row on the card (and the receipt's
// PDF made from it), as on the A4 invoice and the thermal receipt: never "- ৳ 0.00".
TEST(ReceiptData, ADiscountOrVatBelowAPaisaIsNoRowOnTheCard)
{
    LanguageScope en(u"en"_s);
    const struct {
        double discount, vat;
        QStringList rows;
    } cases[] = {
        {0.004, 0.004, {u"৳ 100.00"_s}},
        {0.00499, 0.0049, {u"৳ 100.00"_s}},
        {0.005, 0.005, {u"৳ 100.00"_s, u"- ৳ 0.01"_s, u"৳ 0.01"_s}},
        {2.5, 15, {u"৳ 100.00"_s, u"- ৳ 2.50"_s, u"৳ 15.00"_s}},
        {-1, -1, {u"৳ 100.00"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "discount " << c.discount << ", VAT " << c.vat);
        ReceiptData d;
        d.subTotal = 100;
        d.discount = c.discount;
        d.vat = c.vat;
        QStringList rows;
        for (const ReceiptTexts::CardRow& r : ReceiptTexts::cardSums(d))
            rows << r.value;
        EXPECT_EQ(rows.join(u" | "_s).toStdString(), c.rows.join(u" | "_s).toStdString());
    }
}

TEST(ReceiptData, ChatMessageAndLink)
{
    TestPlatform platform;
    LanguageScope en(u"en"_s);
    ReceiptData d = invoiceReceiptData(sampleInvoice(), {}, sampleSettings(), std::nullopt);
    EXPECT_EQ(ReceiptTexts::waMessage(d), u"Karim Traders\nSales Receipt — INV-K7-00000042\nDate: 7/3/2025\n"
                                          "Grand total: ৳1000.00\nPaid: ৳400.00\nDue: ৳600.00\nThank you!"_s);
    struct Case {
        std::optional<QString> phone;
        QString path;
    } cases[] = {
        {std::nullopt, u"/"_s},                   // no recipient
        {u"  "_s, u"/"_s},
        {u"017-1234 5678"_s, u"/8801712345678"_s}, // local number: country code added
        {u"+880 1712 345678"_s, u"/8801712345678"_s}, // already international: no second 88
        {u"8801712345678"_s, u"/8801712345678"_s},
    };
    for (const auto& c : cases) {
        d.partyPhone = c.phone;
        const QUrl url = ReceiptTexts::waLink(d);
        EXPECT_EQ(url.scheme(), u"https"_s);
        EXPECT_EQ(url.host(), u"wa.me"_s);
        EXPECT_EQ(url.path(), c.path) << c.phone.value_or(u"none"_s).toStdString();
        EXPECT_EQ(QUrlQuery(url).queryItemValue(u"text"_s, QUrl::FullyDecoded), ReceiptTexts::waMessage(d));
    }
    // Paid absent (a quotation): no paid line; a due of 0 or less, or one that shows as
    // nothing (a purchase's 100.004 less 100 paid), no due line: never "Due: ৳0.00".
    for (const double due : {0.0, -5.0, 0.004, 0.1 + 0.2 - 0.3}) {
        d.due = due;
        EXPECT_FALSE(ReceiptTexts::waMessage(d).contains(u"Due"_s)) << due;
    }
    d.due = 0.005;
    EXPECT_TRUE(ReceiptTexts::waMessage(d).contains(u"Due: ৳0.01"_s));
    d.paid.reset();
    d.due.reset();
    EXPECT_FALSE(ReceiptTexts::waMessage(d).contains(u"Paid"_s));
}

TEST(ReceiptData, ThermalBytesOfAQuotationCarryNoPayment)
{
    TestPlatform platform;
    Quotation q;
    q.quotationNo = u"QUO-9"_s;
    q.date = QDateTime(QDate(2025, 2, 1), QTime(9, 0), QTimeZone("Asia/Dhaka"));
    q.subTotal = q.grandTotal = 300;
    const QByteArray quote = ReceiptTexts::escposBytes(quotationReceiptData(q, {}, sampleSettings(), std::nullopt));
    EXPECT_TRUE(quote.contains(EscPosBuilder::twoColumnText(u"TOTAL"_s, u"300.00"_s).toLatin1()));
    EXPECT_FALSE(quote.contains("Paid"));
    EXPECT_FALSE(quote.contains("Due"));
    EXPECT_FALSE(quote.contains("Change"));
    const QByteArray sale = ReceiptTexts::escposBytes(invoiceReceiptData(sampleInvoice(), {}, sampleSettings(), std::nullopt));
    EXPECT_TRUE(sale.contains(EscPosBuilder::twoColumnText(u"Due"_s, u"600.00"_s).toLatin1()));
}

// ---- the A4 invoice ----------------------------------------------------------------

QString pdfText(const QByteArray& pdf, const QString& name)
{
    const QString dir = testOutputDir();
    QDir().mkpath(dir); // a fresh build folder has none until some test makes it
    const QString path = dir + u'/' + name + u".pdf"_s;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(pdf);
    f.close();
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
    p.waitForFinished(30000);
    // Pages kept beside it to be looked at.
    QProcess::execute(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"60"_s, path, dir + u'/' + name});
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One page's text of a PDF that pdfText has written under that name.
QString pdfPageText(const QString& name, int page)
{
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, u"-f"_s, QString::number(page), u"-l"_s, QString::number(page),
                                testOutputDir() + u'/' + name + u".pdf"_s, u"-"_s});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(InvoicePdf, NumbersAndTexts)
{
    struct Case {
        QString number, memo;
    } memos[] = {{u"7"_s, u"INV-0007"_s}, {u"1234"_s, u"INV-1234"_s}, {u"INV-K7-12"_s, u"INV-K7-12"_s}, {u"inv-3"_s, u"inv-3"_s}};
    for (const auto& c : memos)
        EXPECT_EQ(InvoicePdf::memoNumber(c.number), c.memo);
    EXPECT_EQ(InvoicePdf::monogram(u"  K"_s), u"K"_s);
    EXPECT_EQ(InvoicePdf::monogram(u"   "_s), u"QZ"_s);
    EXPECT_EQ(InvoicePdf::monogram(u"Karim"_s), u"Ka"_s);
    {
        // Quantities and the date in the page's digits, as the card shows them.
        LanguageScope bn(u"bn"_s);
        EXPECT_EQ(InvoicePdf::quantity(2.5), u"২.৫০"_s);
        EXPECT_EQ(InvoicePdf::quantity(3), u"৩"_s);
        EXPECT_EQ(InvoicePdf::date(QDateTime(QDate(2025, 3, 7), QTime(1, 0), QTimeZone("Asia/Dhaka"))), u"০৭-০৩-২০২৫"_s);
        LanguageScope en(u"en"_s);
        EXPECT_EQ(InvoicePdf::quantity(2.5), u"2.50"_s);
        EXPECT_EQ(InvoicePdf::quantity(3), u"3"_s);
        EXPECT_EQ(InvoicePdf::date(QDateTime(QDate(2026, 12, 17), QTime(1, 0), QTimeZone("Asia/Dhaka"))), u"17-12-2026"_s);
    }
    EXPECT_EQ(InvoicePdf::money(2.675), u"2.68"_s);
    EXPECT_EQ(InvoicePdf::money(-2.675), u"-2.68"_s); // as the card and the thermal receipt
    EXPECT_EQ(InvoicePdf::money(-0.001), u"0.00"_s);
    // The discount row decides on the printed amount: one that rounds to 0.00 has no sign.
    const std::pair<double, const char16_t*> discounts[] = {{0, u"0.00"}, {0.004, u"0.00"}, {0.0049999, u"0.00"},
        {0.005, u"-0.01"}, {34.5, u"-34.50"}, {2.675, u"-2.68"}, {std::numeric_limits<double>::quiet_NaN(), u"0.00"},
        // A negative discount (only bad data makes one) raises the total: one sign, never "--5.00".
        {-5, u"+5.00"}, {-0.004, u"0.00"}, {-2.675, u"+2.68"}};
    for (const auto& [amount, text] : discounts)
        EXPECT_EQ(InvoicePdf::discount(amount).toStdString(), QString::fromUtf16(text).toStdString()) << amount;
}

TEST(InvoicePdf, TenLinesOnOnePageSixtyOnMoreEveryLinePresent)
{
    TestPlatform platform;
    LanguageScope en(u"en"_s);
    Invoice inv = sampleInvoice();
    inv.invoiceNumber = u"INV-K7-00000042"_s;
    inv.subTotal = 1234.5;
    inv.discount = 34.5;
    inv.tax = 180;
    inv.grandTotal = 1380;
    const QByteArray ten = wait(buildInvoicePdf(u"Mirpur 10"_s, u"Rahim"_s, u"01711"_s, inv, itemsOf(10), sampleSettings()));
    EXPECT_EQ(InvoicePdf::lastPageCount(), 1);
    const QString text = pdfText(ten, u"invoice_10_en"_s);
    EXPECT_TRUE(text.contains(u"INVOICE"_s));
    EXPECT_EQ(text.count(u"INV-K7-00000042"_s), 1);
    EXPECT_FALSE(text.contains(u"INV-INV"_s));
    for (const QString& amount : {u"1234.50"_s, u"-34.50"_s, u"180.00"_s, u"1380.00"_s, u"11.00"_s, u"32.50"_s})
        EXPECT_TRUE(text.contains(amount)) << amount.toStdString();
    EXPECT_TRUE(text.contains(u"Rahim"_s));
    EXPECT_TRUE(text.contains(u"BILL TO"_s) || text.contains(u"B I L L"_s));

    const QByteArray sixty = wait(buildInvoicePdf({}, {}, {}, inv, itemsOf(60), sampleSettings()));
    const int pages = InvoicePdf::lastPageCount();
    EXPECT_GT(pages, 1);
    const QString all = pdfText(sixty, u"invoice_60_en"_s);
    for (int i = 1; i <= 60; ++i)
        EXPECT_TRUE(all.contains(u"Item %1"_s.arg(i, 2, 10, QLatin1Char('0')))) << i;
    EXPECT_EQ(all.count(u"INVOICE"_s), 1);
    EXPECT_TRUE(all.contains(u"Customer"_s)); // walk-in: the customer title
    EXPECT_FALSE(all.contains(u"Phone:"_s));

    // Page by page: every page with lines starts them under the table's header row; each
    // line is on one page only; the totals, terms, signatures and footer are on the last.
    const QStringList lastOnly{u"Subtotal"_s, u"Grand total"_s, u"1380.00"_s, u"Thank you for your business!"_s,
        u"Name & Signature"_s, u"Authorised signatory"_s, u"This memo is computer generated."_s};
    int lines = 0;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const QString text = pdfPageText(u"invoice_60_en"_s, page);
        ASSERT_FALSE(text.trimmed().isEmpty());
        const int here = int(text.count(u"Item "_s));
        lines += here;
        if (here > 0) {
            for (const QString& head : {u"SL"_s, u"Description"_s, u"Rate"_s, u"Quantity"_s})
                EXPECT_EQ(text.count(head), 1) << head.toStdString();
            EXPECT_LT(text.indexOf(u"Description"_s), text.indexOf(u"Item "_s));
        }
        for (const QString& tail : lastOnly)
            EXPECT_EQ(text.contains(tail), page == pages) << tail.toStdString();
    }
    EXPECT_EQ(lines, 60);
}

// A discount of less than half a paisa prints as none: "0.00", never "-0.00".
TEST(InvoicePdf, ADiscountThatRoundsToNothingHasNoSign)
{
    TestPlatform platform;
    LanguageScope en(u"en"_s);
    Invoice inv = sampleInvoice();
    inv.subTotal = 1000;
    inv.discount = 0.004;
    inv.grandTotal = 999.996;
    const QString text = pdfText(wait(buildInvoicePdf({}, {}, {}, inv, itemsOf(3), sampleSettings())), u"invoice_tiny_discount"_s);
    EXPECT_FALSE(text.contains(u"-0.00"_s)) << text.toStdString();
    const QString row = text.mid(text.indexOf(u"Discount"_s)).section(u'\n', 0, 0);
    EXPECT_TRUE(row.contains(u"0.00"_s)) << row.toStdString();
}

TEST(InvoicePdf, BengaliPageWithoutSettings)
{
    TestPlatform platform;
    LanguageScope bn(u"bn"_s);
    Invoice inv = sampleInvoice();
    inv.invoiceNumber = u"7"_s;
    inv.discount = 0;
    inv.tax = 0;
    inv.grandTotal = 1000; // VAT 0: no VAT row
    const QByteArray pdf = wait(buildInvoicePdf(u"মিরপুর ১০, ঢাকা"_s, u"রহিম উদ্দিন"_s, u"01711000000"_s, inv,
        itemsOf(10, u"মিনিকেট চাল"_s), std::nullopt));
    EXPECT_EQ(InvoicePdf::lastPageCount(), 1);
    const QString text = pdfText(pdf, u"invoice_10_bn"_s);
    EXPECT_EQ(text.count(u"INV-0007"_s), 1);
    EXPECT_TRUE(text.contains(u"0.00"_s)); // the discount row
    EXPECT_FALSE(text.contains(u"VAT"_s));
    EXPECT_FALSE(text.contains(u"ভ্যাট"_s));
    EXPECT_TRUE(text.contains(QString::fromLatin1(InvoicePdf::builtInShopPhone)));
}

// One language per page: the English invoice has the card's date and quantities in
// Latin digits, the Bengali one its labels, date and quantities in Bengali (amounts in
// ASCII in both, as on the card); both say what was paid and what is still due. Every
// name, word and amount reads back from the PDF.
TEST(InvoicePdf, OneLanguageEachWithPaidAndDueAndTextThatReadsBack)
{
    TestPlatform platform;
    Invoice inv = sampleInvoice();
    inv.invoiceNumber = u"42"_s;
    inv.createdAt = QDateTime(QDate(2026, 12, 17), QTime(10, 15), QTimeZone("Asia/Dhaka"));
    inv.subTotal = 100;
    inv.discount = 0;
    inv.grandTotal = 105;
    inv.tax = 5;         // the sale's own VAT, as stored with it
    inv.paidAmount = 60; // due 45.00
    const auto items = twoBengaliLines<InvoiceItem>();
    AppSetting shop = sampleSettings();
    shop.companyName = u"লক্ষ্মী বস্ত্রালয়"_s;
    shop.phone = u"01811000000"_s;
    struct Case {
        QString language;
        QStringList present;
        QList<std::pair<QString, QString>> rows; // label and figure on one line of the page
        QStringList absent;
        QString firstRowNumber; // the line number of the first item, in the page's digits
    } cases[] = {
        {u"en"_s, {u"17-12-2026"_s, u"2.50"_s, u"20.00"_s, u"40.00"_s, u"INVOICE"_s, u"BILL TO"_s, u"Ph: 01811000000"_s},
            {{u"Subtotal"_s, u"100.00"_s}, {u"VAT"_s, u"5.00"_s}, {u"Grand total"_s, u"105.00"_s}, {u"Paid"_s, u"60.00"_s},
                {u"Due"_s, u"45.00"_s}},
            {u"১৭"_s, u"২"_s, u"উপমোট"_s, u"ভ্যাট"_s, u"চালান"_s, u"ক্রেতা"_s}, u"01"_s},
        {u"bn"_s, {u"১৭-১২-২০২৬"_s, u"২.৫০"_s, u"20.00"_s, u"40.00"_s, u"চালান"_s, u"ক্রেতা"_s, u"ফোন: 01811000000"_s},
            {{u"উপমোট"_s, u"100.00"_s}, {u"ভ্যাট"_s, u"5.00"_s}, {u"সর্বমোট"_s, u"105.00"_s}, {u"পরিশোধিত"_s, u"60.00"_s},
                {u"বাকি"_s, u"45.00"_s}},
            {u"Subtotal"_s, u"VAT"_s, u"17-12"_s, u"2.50"_s, u"INVOICE"_s, u"BILL TO"_s, u"Ph:"_s}, u"০১"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        LanguageScope language(c.language);
        const QByteArray pdf = wait(buildInvoicePdf(u"মিরপুর ১০, ঢাকা"_s, u"রহিম উদ্দিন"_s, u"01711000000"_s, inv, items, shop));
        const QString text = pdfText(pdf, u"invoice_one_language_"_s + c.language);
        for (const QString& name : {u"লক্ষ্মী বস্ত্রালয়"_s, u"রহিম উদ্দিন"_s, u"মিনিকেট চাল"_s, u"সয়াবিন তেল"_s, u"মিরপুর ১০, ঢাকা"_s,
                 u"INV-0042"_s})
            EXPECT_TRUE(text.contains(name)) << name.toStdString() << " not in:\n" << text.toStdString();
        for (const QString& t : c.present)
            EXPECT_TRUE(text.contains(t)) << t.toStdString() << " not in:\n" << text.toStdString();
        const QStringList lines = text.split(u'\n');
        for (const auto& [label, figure] : c.rows) {
            const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) {
                return l.simplified().startsWith(label + u' ') || l.contains(u"  "_s + label + u' ');
            });
            ASSERT_NE(line, lines.end()) << label.toStdString() << " not in:\n" << text.toStdString();
            EXPECT_TRUE(line->contains(figure)) << label.toStdString() << ": " << line->toStdString();
        }
        for (const QString& t : c.absent)
            EXPECT_FALSE(text.contains(t)) << t.toStdString() << " in:\n" << text.toStdString();
        const auto firstRow = std::find_if(
            lines.begin(), lines.end(), [](const QString& l) { return l.contains(u"মিনিকেট চাল"_s); });
        ASSERT_NE(firstRow, lines.end());
        EXPECT_TRUE(firstRow->simplified().startsWith(c.firstRowNumber + u' ')) << firstRow->toStdString();
    }
}

// ---- thermal printers -------------------------------------------------------------------

// A port taken between its choice and cupsd's start (a second test run beside this one)
// is left for another: the scheduler in use is the private cupsd, never the program that
// took the port.
TEST(CupsScheduler, APortTakenBeforeCupsdBindsItIsLeftForAnother)
{
    QTcpServer stranger;
    ASSERT_TRUE(stranger.listen(QHostAddress::LocalHost, 0));
    PrivateCupsScheduler cups(stranger.serverPort());
    if (!cups.running() && cups.skipReason().startsWith(u"cupsd is not installed"_s))
        GTEST_SKIP() << cups.skipReason().toStdString();
    ASSERT_TRUE(cups.running()) << cups.skipReason().toStdString();
    EXPECT_NE(cups.server().toStdString(), u"127.0.0.1:%1"_s.arg(stranger.serverPort()).toStdString())
        << "the scheduler is the program on the taken port";
    LoopbackPrinter printer;
    EXPECT_EQ(cups.addRawQueue(u"receipt_raw"_s, u"socket://127.0.0.1:%1"_s.arg(printer.port())), QString());
}

class CupsPrinting : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!cups.running())
            GTEST_SKIP() << cups.skipReason().toStdString();
        const QString answer = cups.addRawQueue(u"receipt_raw"_s, u"socket://127.0.0.1:%1"_s.arg(printer.port()));
        ASSERT_TRUE(answer.isEmpty()) << answer.toStdString() << cups.logTail().toStdString();
        Platform::setRawPrinter(std::make_shared<SpoolerRawPrinter>(cups.server()));
    }
    TestPlatform platform;
    LoopbackPrinter printer;
    PrivateCupsScheduler cups;
};

TEST_F(CupsPrinting, QueueListedReceiptArrivesByteForByteUnknownQueueRefused)
{
    const QByteArray golden = goldenReceipt();
    ASSERT_FALSE(golden.isEmpty());
    const QStringList queues = wait(ThermalPrinter::spoolerPrinters());
    EXPECT_TRUE(queues.contains(u"receipt_raw"_s)) << queues.join(u',').toStdString();

    EXPECT_TRUE(wait(ThermalPrinter::printTo({PrinterTransport::spooler, u"receipt_raw"_s, 0}, golden)));
    ASSERT_TRUE(printer.waitForJobs(1, 30000)) << cups.logTail().toStdString();
    EXPECT_EQ(printer.received().at(0), golden);
    EXPECT_EQ(cups.jobCount(u"receipt_raw"_s), 1);

    // An unknown queue: false, and no job anywhere on the scheduler, nothing at the printer.
    const int jobsBefore = cups.jobCount();
    ASSERT_EQ(jobsBefore, 1) << "the scheduler's jobs cannot be counted";
    EXPECT_FALSE(wait(ThermalPrinter::printTo({PrinterTransport::spooler, u"no_such_queue"_s, 0}, golden)));
    EXPECT_FALSE(wait(ThermalPrinter::printTo({PrinterTransport::spooler, QString(), 0}, golden)));
    EXPECT_EQ(cups.jobCount(), jobsBefore);
    EXPECT_EQ(cups.jobCount(u"receipt_raw"_s), 1);
    EXPECT_FALSE(printer.waitForJobs(2, 1500));
    EXPECT_EQ(printer.received().size(), 1);
}

TEST(ThermalPrinting, SchedulerGoneGivesEmptyListAndFalse)
{
    TestPlatform platform;
    // A loopback port with nothing behind it.
    int port = 0;
    {
        QTcpServer s;
        ASSERT_TRUE(s.listen(QHostAddress::LocalHost, 0));
        port = s.serverPort();
    }
    Platform::setRawPrinter(std::make_shared<SpoolerRawPrinter>(u"127.0.0.1:%1"_s.arg(port)));
    EXPECT_TRUE(wait(ThermalPrinter::spoolerPrinters()).isEmpty());
    EXPECT_FALSE(wait(ThermalPrinter::printViaSpooler(u"x"_s, "abc")));
}

TEST(ThermalPrinting, TcpSendsTheStreamClosedPortFailsInTime)
{
    TestPlatform platform;
    LoopbackPrinter printer;
    const QByteArray golden = goldenReceipt();
    EXPECT_TRUE(wait(ThermalPrinter::printTo({PrinterTransport::tcp, u" 127.0.0.1 "_s, printer.port()}, golden)));
    ASSERT_TRUE(printer.waitForJobs(1, 30000));
    EXPECT_EQ(printer.received().at(0), golden);

    int closed = 0;
    {
        QTcpServer s;
        ASSERT_TRUE(s.listen(QHostAddress::LocalHost, 0));
        closed = s.serverPort();
    }
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(wait(ThermalPrinter::printViaTcp(u"127.0.0.1"_s, closed, golden)));
    EXPECT_LT(t.elapsed(), ThermalPrinter::connectTimeoutMs + 1000);
    for (int bad : {0, -1, 70000})
        EXPECT_FALSE(wait(ThermalPrinter::printViaTcp(u"127.0.0.1"_s, bad, golden))) << bad;
    EXPECT_FALSE(wait(ThermalPrinter::printViaTcp(u"  "_s, printer.port(), golden)));
    EXPECT_EQ(printer.received().size(), 1);
}

TEST(ThermalPrinting, PickerPortField)
{
    ReceiptController ctl;
    struct Case {
        QString text;
        int port;
    } cases[] = {{u""_s, 9100}, {u"  "_s, 9100}, {u"abc"_s, 9100}, {u"9100"_s, 9100}, {u" 515 "_s, 515}, {u"1"_s, 1},
        {u"65535"_s, 65535}, {u"0"_s, -1}, {u"70000"_s, -1}, {u"-5"_s, -1}, {u"99999999999999"_s, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(ctl.portFor(c.text), c.port) << c.text.toStdString();
}

// The picker in a scene of its own with the receipt view's port reader, open on its
// network printer form.
struct PickerScene {
    QTemporaryDir dir;
    std::unique_ptr<QQmlEngine> engine;
    QmlLoad load;
    QObject* picker = nullptr;
    QObject* ip = nullptr;
    QObject* port = nullptr;

    void open()
    {
        QFile qml(dir.filePath(u"PickerScene.qml"_s));
        ASSERT_TRUE(qml.open(QIODevice::WriteOnly));
        qml.write("import QtQuick\nimport Brovan\nItem {\n property alias picker: p\n ReceiptController { id: c }\n"
                  " PrinterPicker { id: p; printers: ['POS-80']; portFor: t => c.portFor(t) }\n}\n");
        qml.close();
        engine = makeEngine();
        load = loadQml(*engine, QUrl::fromLocalFile(qml.fileName()));
        ASSERT_TRUE(load.ok()) << load.problems.join(u'\n').toStdString();
        picker = load.object->property("picker").value<QObject*>();
        ASSERT_TRUE(picker);
        QMetaObject::invokeMethod(picker, "open");
        picker->setProperty("showNetwork", true);
        spinFor(50);
        ip = picker->findChild<QObject*>(u"ipField"_s);
        port = picker->findChild<QObject*>(u"portField"_s);
        ASSERT_TRUE(ip && port);
    }
};

TEST(ThermalPrinting, PickerSheetRefusesPortsOutsideTheRange)
{
    TestPlatform platform;
    PickerScene scene;
    ASSERT_NO_FATAL_FAILURE(scene.open());
    QObject* picker = scene.picker;
    QSignalSpy chosen(picker, SIGNAL(chosen(int, QString, int)));
    QObject* ip = scene.ip;
    QObject* port = scene.port;
    ip->setProperty("text", u"192.168.0.50"_s);
    for (const QString& bad : {u"0"_s, u"70000"_s}) {
        port->setProperty("text", bad);
        QMetaObject::invokeMethod(picker, "submitNetwork");
        EXPECT_EQ(chosen.count(), 0) << bad.toStdString();
        EXPECT_FALSE(picker->property("portError").toString().isEmpty());
    }
    // An address of blanks does nothing, says nothing.
    ip->setProperty("text", u"   "_s);
    port->setProperty("text", u""_s);
    QMetaObject::invokeMethod(picker, "submitNetwork");
    EXPECT_EQ(chosen.count(), 0);
    ip->setProperty("text", u" 192.168.0.50 "_s);
    QMetaObject::invokeMethod(picker, "submitNetwork");
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 1);
    EXPECT_EQ(chosen.at(0).at(1).toString(), u"192.168.0.50"_s);
    EXPECT_EQ(chosen.at(0).at(2).toInt(), 9100);
}

// On a Bengali page the port field shows its default in Bengali digits, and a port
// typed in them is the port (not the default in their place); one typed from a Latin
// keyboard is shown back in Bengali digits and is the port too.
TEST(ThermalPrinting, PickerPortInThePagesDigits)
{
    TestPlatform platform;
    LanguageScope bn(u"bn"_s);
    PickerScene scene;
    ASSERT_NO_FATAL_FAILURE(scene.open());
    QObject* picker = scene.picker;
    QSignalSpy chosen(picker, SIGNAL(chosen(int, QString, int)));
    QObject* ip = scene.ip;
    QObject* port = scene.port;
    EXPECT_EQ(port->property("text").toString(), u"৯১০০"_s);
    ip->setProperty("text", u"192.168.0.50"_s);
    port->setProperty("text", u"৯১০১"_s);
    QMetaObject::invokeMethod(picker, "submitNetwork");
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(2).toInt(), 9101);
    QMetaObject::invokeMethod(picker, "open");
    picker->setProperty("showNetwork", true);
    port->setProperty("text", u"9102"_s);
    EXPECT_EQ(port->property("text").toString(), u"৯১০২"_s);
    QMetaObject::invokeMethod(picker, "submitNetwork");
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(1).at(2).toInt(), 9102);
    ReceiptController ctl;
    EXPECT_EQ(ctl.portFor(u" ৫১৫ "_s), 515);
    EXPECT_EQ(ctl.portFor(u"৭০০০০"_s), -1);
}

// ---- the receipt view's actions -------------------------------------------------------------

class FixedReceiptLoader final : public ReceiptLoader {
public:
    explicit FixedReceiptLoader(ReceiptDocument doc) : m_doc(std::move(doc)) { }
    QCoro::Task<ReceiptSource> load(qint64) override
    {
        ++reads;
        if (fail)
            throw std::runtime_error("disk gone");
        ReceiptSource source;
        source.compose = [doc = m_doc](const ReceiptLive&) { return doc; };
        co_return source;
    }
    int reads = 0;
    bool fail = false;

private:
    ReceiptDocument m_doc;
};

TEST(ReceiptView, ReadsOnceFailureShowsErrorRetryReadsAgain)
{
    TestPlatform platform;
    auto loader = std::make_shared<FixedReceiptLoader>(
        ReceiptDocument{invoiceReceiptData(sampleInvoice(), {}, std::nullopt, std::nullopt), {}, {}});
    loader->fail = true;
    ReceiptController ctl;
    ctl.setDocumentId(5);
    ctl.useLoader(loader);
    ctl.load();
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading(); }));
    EXPECT_FALSE(ctl.ready());
    EXPECT_EQ(ctl.errorText(), u"disk gone"_s);
    loader->fail = false;
    ctl.retry();
    ASSERT_TRUE(spinUntil([&] { return ctl.ready(); }));
    EXPECT_TRUE(ctl.errorText().isEmpty());
    ctl.load();
    ctl.load();
    spinFor(20);
    EXPECT_EQ(loader->reads, 2);
}

TEST(ReceiptView, PrintHandsTheA4InvoiceToTheDialogWithoutStallingTheUi)
{
    TestPlatform platform;
    LanguageScope bn(u"bn"_s);
    Invoice inv = sampleInvoice();
    const auto items = itemsOf(30, u"মিনিকেট চাল"_s);
    ReceiptDocument doc{invoiceReceiptData(inv, items, sampleSettings(), std::nullopt),
        [inv, items]() { return buildInvoicePdf({}, {}, {}, inv, items, sampleSettings()); }, {}};
    ReceiptController ctl;
    ctl.showDocument(doc);

    // The UI thread's longest gap between two 1 ms timer ticks while the print runs. A
    // machine busy with other work may take the thread away for longer now and then; a
    // print that stalls the thread does so every time, so the best of three prints counts.
    qint64 best = std::numeric_limits<qint64>::max();
    int prints = 0;
    while (prints < 3 && best > 16) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, worst = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            worst = std::max(worst, now - last);
            last = now;
        });
        tick.start();
        last = clock.elapsed();
        EXPECT_TRUE(wait(ctl.printNow()));
        tick.stop();
        ++prints;
        best = std::min(best, worst);
    }
    ASSERT_EQ(int(platform.printer->jobs.size()), prints);
    EXPECT_EQ(platform.printer->jobs.at(0).jobName, u"INV-K7-00000042.pdf"_s);
    EXPECT_TRUE(platform.printer->jobs.at(0).pdf.startsWith("%PDF"));
    EXPECT_FALSE(ctl.busy());
    EXPECT_LE(best, 16) << "the UI thread waited " << best << " ms at best of " << prints << " prints";
}

// A document without a PDF builder of its own (a quotation) prints and shares its A4
// document, written from its data: no picture of the card is asked for.
TEST(ReceiptView, QuotationPrintsAndSharesItsA4Document)
{
    TestPlatform platform;
    LanguageScope en(u"en"_s);
    Quotation q;
    q.quotationNo = u"QUO-77"_s;
    q.date = QDateTime(QDate(2025, 2, 1), QTime(9, 0), QTimeZone("Asia/Dhaka"));
    ReceiptController ctl;
    ctl.showDocument({quotationReceiptData(q, {}, std::nullopt, std::nullopt), {}, {}});
    EXPECT_TRUE(wait(ctl.printNow()));
    ASSERT_EQ(platform.printer->jobs.size(), 1);
    EXPECT_EQ(platform.printer->jobs.at(0).jobName, u"QUO-77.pdf"_s);
    EXPECT_TRUE(pdfText(platform.printer->jobs.at(0).pdf, u"quotation_print"_s).contains(u"QUO-77"_s));

    QTemporaryDir dir;
    platform.dialogs->answers << dir.filePath(u"q.pdf"_s);
    EXPECT_TRUE(wait(ctl.shareNow()));
    ASSERT_EQ(platform.dialogs->asked.size(), 1);
    EXPECT_EQ(platform.dialogs->asked.at(0).suggestedName, u"QUO-77.pdf"_s);
    QFile saved(dir.filePath(u"q.pdf"_s));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = pdfText(saved.readAll(), u"quotation_share"_s);
    EXPECT_TRUE(text.contains(u"Quotation"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Walk-in customer"_s)) << text.toStdString();
}

// The name offered for a shared document is one file in the folder the user picks, whatever
// the number holds: a "/" of the server's numbering is no sub-folder, a ":" no drive.
TEST(ReceiptView, TheSharedFileNameIsOneFileWhateverTheNumberHolds)
{
    TestPlatform platform;
    LanguageScope en(u"en"_s);
    struct Case {
        const char16_t* number;
        const char16_t* offered;
    };
    for (const Case c : {Case{u"QUO/24-25/7", u"QUO_24-25_7.pdf"}, Case{u"C:QUO\\8", u"C_QUO_8.pdf"},
             Case{u"উদ্ধৃতি-৯", u"উদ্ধৃতি-৯.pdf"}}) {
        Quotation q;
        q.quotationNo = QString::fromUtf16(c.number);
        q.date = QDateTime(QDate(2025, 2, 1), QTime(9, 0), QTimeZone("Asia/Dhaka"));
        ReceiptController ctl;
        ctl.showDocument({quotationReceiptData(q, {}, std::nullopt, std::nullopt), {}, {}});
        QTemporaryDir dir;
        platform.dialogs->asked.clear();
        platform.dialogs->answers << dir.filePath(u"q.pdf"_s);
        EXPECT_TRUE(wait(ctl.shareNow()));
        ASSERT_EQ(platform.dialogs->asked.size(), 1);
        EXPECT_EQ(platform.dialogs->asked.at(0).suggestedName, QString::fromUtf16(c.offered));
    }
}

TEST(ReceiptView, ThermalPrintReportsTheResultAndWhatsAppOpensTheLink)
{
    TestPlatform platform;
    LanguageScope en(u"en"_s);
    platform.rawPrinter->queueNames = {u"POS-80"_s};
    ReceiptController ctl;
    ctl.showDocument({invoiceReceiptData(sampleInvoice(), {}, sampleSettings(), std::nullopt), {}, {}});
    QSignalSpy notices(&ctl, &ReceiptController::notice);
    QSignalSpy listed(&ctl, &ReceiptController::printersListed);
    ctl.listPrinters();
    ASSERT_TRUE(spinUntil([&] { return listed.count() == 1; }));
    EXPECT_EQ(listed.at(0).at(0).toStringList(), QStringList{u"POS-80"_s});

    // Listing twice gives the same queues (the fake's list is not handed away).
    EXPECT_EQ(wait(ThermalPrinter::spoolerPrinters()), QStringList{u"POS-80"_s});
    EXPECT_TRUE(wait(ctl.thermalPrintNow(0, u"POS-80"_s, 0)));
    ASSERT_EQ(platform.rawPrinter->jobs.size(), 1);
    EXPECT_EQ(platform.rawPrinter->jobs.at(0).name, u"Brovan Receipt"_s);
    EXPECT_EQ(platform.rawPrinter->jobs.at(0).bytes, ReceiptTexts::escposBytes(ctl.document()->data));
    EXPECT_FALSE(wait(ctl.thermalPrintNow(0, u"gone"_s, 0)));
    ASSERT_EQ(notices.count(), 2);
    EXPECT_EQ(notices.at(0).at(0).toString(), u"Sent to the printer"_s);
    EXPECT_EQ(notices.at(1).at(1).toString(), u"error"_s);

    // A failed listing shows the picker with no queues.
    platform.rawPrinter->failListing = true;
    ctl.listPrinters();
    ASSERT_TRUE(spinUntil([&] { return listed.count() == 2; }));
    EXPECT_TRUE(listed.at(1).at(0).toStringList().isEmpty());

    ctl.shareWhatsApp();
    ASSERT_EQ(platform.urls->opened.size(), 1);
    EXPECT_EQ(platform.urls->opened.at(0).path(), u"/"_s);
    platform.urls->succeed = false;
    ctl.shareWhatsApp();
    EXPECT_EQ(notices.last().at(0).toString(), u"WhatsApp could not be opened"_s);
}

// Quotations and purchases on A4: every name, word and figure the card shows reads back
// from the PDF, one language per page: the English page in Latin digits throughout, the
// Bengali one in Bengali digits (only the document number and the phone numbers keep
// theirs, as written), each with its own labels and none of the other's.
TEST(ReceiptPdf, QuotationsAndPurchasesCarryTheCardsTextInOneLanguage)
{
    TestPlatform platform;
    AppSetting shop;
    shop.companyName = u"লক্ষ্মী বস্ত্রালয়"_s;
    shop.phone = u"01811000000"_s;
    shop.address = u"স্টেশন রোড, ঢাকা"_s;
    Customer rahim;
    rahim.id = 3;
    rahim.name = u"রহিম উদ্দিন"_s;
    rahim.phone = u"01711000000"_s;
    Customer meghna;
    meghna.id = 4;
    meghna.name = u"মেঘনা এজেন্সি"_s;
    // Sub-total 100, discount 10, VAT 5: 95 in all.
    Quotation q;
    q.quotationNo = u"QUO-EF"_s;
    q.date = QDateTime(QDate(2026, 12, 17), QTime(10, 15), QTimeZone("Asia/Dhaka"));
    q.customerId = rahim.id;
    q.subTotal = 100;
    q.discount = 10;
    q.tax = 5;
    q.grandTotal = 95;
    Purchase pu;
    pu.purchaseNo = u"PUR-EF"_s;
    pu.date = q.date;
    pu.supplierId = meghna.id;
    pu.subTotal = 100;
    pu.discount = 10;
    pu.tax = 5;
    pu.grandTotal = 95;
    pu.paidAmount = 60; // due 35
    Purchase usd = pu;  // in dollars at 120: 11,400 taka
    usd.currency = u"USD"_s;
    usd.exchangeRate = 120;

    struct Case {
        const char* name;
        std::function<ReceiptData()> data;
        QString party;
        QStringList en, bn;     // figures and words of that page
        QStringList enOnly, bnOnly;
        QString docNo;
    } cases[] = {
        {"quotation", [&] { return quotationReceiptData(q, twoBengaliLines<QuotationItem>(), shop, rahim); }, u"রহিম উদ্দিন"_s,
            {u"Quotation"_s, u"৳ 100.00"_s, u"- ৳ 10.00"_s, u"৳ 5.00"_s, u"৳ 95.00"_s}, {u"কোটেশন"_s, u"৳ ১০০.০০"_s, u"- ৳ ১০.০০"_s, u"৳ ৫.০০"_s, u"৳ ৯৫.০০"_s},
            {u"Buyer"_s}, {u"ক্রেতা"_s}, u"QUO-EF"_s},
        {"purchase", [&] { return purchaseReceiptData(pu, twoBengaliLines<PurchaseItem>(), shop, meghna); }, u"মেঘনা এজেন্সি"_s,
            {u"Purchase receipt"_s, u"Supplier"_s, u"৳ 95.00"_s, u"Paid"_s, u"৳ 60.00"_s, u"Due"_s, u"৳ 35.00"_s},
            {u"ক্রয় রসিদ"_s, u"সরবরাহকারী"_s, u"৳ ৯৫.০০"_s, u"পরিশোধিত"_s, u"৳ ৬০.০০"_s, u"বাকি"_s, u"৳ ৩৫.০০"_s}, {}, {}, u"PUR-EF"_s},
        {"purchase_usd", [&] { return purchaseReceiptData(usd, twoBengaliLines<PurchaseItem>(), shop, meghna); }, u"মেঘনা এজেন্সি"_s,
            {u"USD 95.00"_s, u"USD 35.00"_s, u"৳ 11400.00"_s, u"120.0000"_s}, {u"USD ৯৫.০০"_s, u"USD ৩৫.০০"_s, u"৳ ১১৪০০.০০"_s, u"১২০.০০০০"_s},
            {}, {}, u"PUR-EF"_s},
    };
    for (const Case& c : cases) {
        for (const QString& language : {u"en"_s, u"bn"_s}) {
            const bool bn = language == u"bn"_s;
            SCOPED_TRACE(std::string(c.name) + " " + language.toStdString());
            LanguageScope scope(language);
            const QByteArray pdf = wait(buildReceiptPdf(c.data()));
            const QString text = pdfText(pdf, u"receipt_"_s + QString::fromLatin1(c.name) + u'_' + language);
            const QString flat = text.simplified();
            ASSERT_FALSE(flat.isEmpty());
            EXPECT_TRUE(pdfFontsEmbedded(pdf));
            QStringList present{u"লক্ষ্মী বস্ত্রালয়"_s, u"স্টেশন রোড, ঢাকা"_s, c.party, u"মিনিকেট চাল"_s, u"সয়াবিন তেল"_s, c.docNo};
            present << (bn ? QStringList{u"১৭-১২-২০২৬"_s, u"২.৫০"_s, u"২০.০০"_s, u"৪০.০০"_s, u"৬০.০০"_s, u"মোবাইল: 01811000000"_s,
                                 u"উপমোট"_s, u"সর্বমোট"_s, u"তারিখ"_s}
                           : QStringList{u"17-12-2026"_s, u"2.50"_s, u"20.00"_s, u"40.00"_s, u"60.00"_s, u"Mobile: 01811000000"_s,
                                 u"Subtotal"_s, u"Grand total"_s, u"Date"_s});
            present << (bn ? c.bn + c.bnOnly : c.en + c.enOnly);
            for (const QString& t : present)
                EXPECT_TRUE(flat.contains(t)) << t.toStdString() << " not in:\n" << text.toStdString();
            for (const QString& t : bn ? c.en + c.enOnly + QStringList{u"Subtotal"_s, u"Date"_s} : c.bn + c.bnOnly + QStringList{u"উপমোট"_s, u"তারিখ"_s})
                EXPECT_FALSE(flat.contains(t)) << t.toStdString() << " in:\n" << text.toStdString();
            // Digits: none of the other script's. Bengali pages keep the number and the
            // phones as written.
            QString figures = flat;
            for (const QString& asWritten : {c.docNo, u"01811000000"_s, u"01711000000"_s})
                figures.remove(asWritten);
            static const QRegularExpression latinDigit(u"[0-9]"_s), bengaliDigit(u"[০-৯]"_s);
            EXPECT_FALSE(figures.contains(bn ? latinDigit : bengaliDigit)) << text.toStdString();
        }
    }
}

// ---- the local documents behind the views --------------------------------------------------

class ReceiptLoadersTest : public SyncTest { };

TEST_F(ReceiptLoadersTest, InvoiceAndQuotationReadFromTheDatabase)
{
    LanguageScope en(u"en"_s);
    const qint64 customer = exec(u"INSERT INTO customers (name, phone, address) VALUES ('Rahim', '01711000000', 'Mirpur')"_s);
    exec(u"DELETE FROM app_settings"_s);
    exec(u"INSERT INTO app_settings (id, company_name, phone) VALUES (1, 'Karim Traders', '0171')"_s);
    const qint64 inv = exec(u"INSERT INTO invoices (remote_id, invoice_number, customer_id, sub_total, discount, grand_total, paid_amount) "
                            "VALUES ('srv-9', 'INV-1', ?, 1000, 50, 1000, 400)"_s,
        {customer});
    exec(u"INSERT INTO invoice_items (invoice_id, product_id, product_name, quantity, unit_price, total) VALUES (?, 1, 'Tea', 2, 250, 500)"_s, {inv});
    exec(u"INSERT INTO invoice_items (invoice_id, product_id, product_name, quantity, unit_price, total) VALUES (?, 2, 'Oil', 1, 500, 500)"_s, {inv});
    // The settings row and the customer come from what the view follows.
    ReceiptLive live;
    live.settings = wait(db->run([](DbConnection& c) { return c.selectOneOrNull(AppSettingsTable(), u"ORDER BY id LIMIT 1"_s); }));
    const std::vector<Customer> contacts = wait(db->select(CustomersTable(), u"ORDER BY id"_s));
    live.contact = [contacts](std::optional<qint64> id) -> std::optional<Customer> {
        for (const Customer& c : contacts)
            if (id && c.id == *id)
                return c;
        return std::nullopt;
    };
    const ReceiptDocument d = wait(InvoiceReceiptLoader(*db).load(inv)).compose(live);
    EXPECT_EQ(d.data.partyName, u"Rahim"_s);
    EXPECT_EQ(d.data.partyPhone, u"01711000000"_s);
    EXPECT_EQ(d.data.businessName, u"Karim Traders"_s);
    ASSERT_EQ(d.data.lines.size(), 2);
    EXPECT_EQ(d.data.lines.at(0).name, u"Tea"_s);
    EXPECT_TRUE(d.data.offersMobileBanking());
    EXPECT_EQ(d.attachmentsEntityId, u"srv-9"_s);
    ASSERT_TRUE(d.pdfBuilder);
    EXPECT_TRUE(wait(d.pdfBuilder()).startsWith("%PDF"));

    const qint64 q = exec(u"INSERT INTO quotations (quotation_no, customer_id, sub_total, tax, grand_total) VALUES ('QUO-5', ?, 100, 15, 115)"_s, {customer});
    exec(u"INSERT INTO quotation_items (quotation_id, product_id, product_name, quantity, unit_price, discount, total) VALUES (?, 1, 'Tea', 1, 100, 5, 100)"_s, {q});
    const ReceiptDocument qd = wait(QuotationReceiptLoader(*db).load(q)).compose(live);
    EXPECT_EQ(qd.data.docNo, u"QUO-5"_s);
    EXPECT_EQ(qd.data.partyName, u"Rahim"_s);
    EXPECT_FALSE(qd.data.partyPhone);
    EXPECT_DOUBLE_EQ(qd.data.vat, 15);
    EXPECT_FALSE(qd.pdfBuilder);
    EXPECT_EQ(qd.data.lines.size(), 1);

    // A document not on this device fails as "gone", worded when read.
    EXPECT_THROW(wait(InvoiceReceiptLoader(*db).load(999)), KeyedFailure);
}

} // namespace printing_test
} // namespace brovan::test
