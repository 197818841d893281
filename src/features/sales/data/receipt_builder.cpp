/*
 * Turns a stored invoice or a receipt's data into an A4Document of finished texts and has it
 * written as PDF bytes. buildInvoicePdf formats database figures itself through the InvoicePdf
 * helpers, while receiptA4Document takes its rows ready-made from ReceiptTexts; both share the
 * columns and the shop block. The document is filled, translations included, before a copy goes to
 * a worker thread, so text look-ups belong ahead of that hand-over. The invoice path also leaves
 * its page count in a counter shared by the whole process.
 */
#include "features/sales/data/receipt_builder.h"

#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// Atomic because a worker writes it while another thread may read it. With several invoice builds
// running, it holds the count of whichever stored last.
std::atomic<int> g_invoicePdfPages{0};

QString invTr(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

} // namespace

namespace InvoicePdf {

// "7" becomes "INV-0007" and "12345" becomes "INV-12345", since padding never shortens. The prefix
// is matched in any letter case, so "inv-12" is returned as it is.
QString memoNumber(const QString& invoiceNumber)
{
    const QString n = invoiceNumber.trimmed();
    if (n.startsWith(u"INV-"_s, Qt::CaseInsensitive))
        return n;
    return u"INV-"_s + n.rightJustified(4, u'0');
}

QString monogram(const QString& shopName)
{
    const QString t = shopName.trimmed();
    if (t.isEmpty())
        return u"QZ"_s;
    return t.left(2);
}

QString money(double amount)
{
    // Rounded as Fmt and the thermal receipt round: -2.675 is -2.68 here too, never "-0.00".
    return Fmt::fixed(amount);
}

QString discount(double amount)
{
    // The sign is chosen from the printed text, not the amount: 5 gives "-5.00", -5 gives "+5.00",
    // and 0.004 gives a plain "0.00".
    const QString printed = money(amount);
    if (printed == u"0.00"_s)
        return printed;
    // A negative discount (only bad data makes one) raised the total: it carries the one
    // sign that says so, never "--5.00".
    return printed.startsWith(u'-') ? u"+"_s + printed.mid(1) : u"-"_s + printed;
}

QString bngNum(const QString& text)
{
    QString out = text;
    // The Bengali digits stand in a row from U+09E6 (zero), so the distance from "0" is enough:
    // "7" becomes U+09ED.
    for (QChar& c : out)
        if (c >= u'0' && c <= u'9')
            c = QChar(0x09E6 + (c.unicode() - u'0'));
    return out;
}

QString date(const QDateTime& at)
{
    return Fmt::date(at);
}

QString quantity(double qty)
{
    // A NaN or infinite quantity is replaced first, so that the whole-number test and the
    // formatting below work on a real figure: 2 prints as "2" and 2.5 as "2.50".
    qty = Rounding::finiteOr0(qty);
    const QString n = qty == std::floor(qty) ? QString::number(qty, 'f', 0) : Fmt::fixed(qty);
    return Fmt::localiseDigits(n);
}

int lastPageCount()
{
    return g_invoicePdfPages;
}

} // namespace InvoicePdf

namespace {

// The invoice's table and the receipt documents': line number, name, rate, quantity, total.
QList<A4Column> lineColumns()
{
    using K = A4Column::Kind;
    // Both builders append their row cells in this order; adding or moving a column means changing
    // both. The titles are looked up on each call and so follow the current language.
    return {
        {invTr(u"auto.sl_no"_s), K::Serial, Qt::AlignHCenter, 42, 0, {}},
        {invTr(u"auto.description"_s), K::Text, Qt::AlignLeft, 0, 4, {}},
        {invTr(u"auto.rate"_s), K::Figure, Qt::AlignRight, 0, 1.6, {}},
        {invTr(u"auto.quantity"_s), K::Figure, Qt::AlignHCenter, 0, 1.4, {}},
        {invTr(u"auto.total"_s), K::Strong, Qt::AlignRight, 0, 1.8, {}},
    };
}

// The band, the signature block and the footer of every sales and purchase document.
void fillShopAndSignature(A4Document& doc, const QString& shopName, const QString& phoneLine, const QStringList& moreLines)
{
    doc.shopName = shopName;
    doc.monogram = InvoicePdf::monogram(shopName);
    // The phone line goes first even when it is empty; fillA4Shop relies on that place when it
    // removes a blank one.
    doc.shopLines = QStringList{phoneLine} + moreLines;
    doc.footerLine = phoneLine;
    doc.signature = invTr(u"auto.name_and_signature"_s);
    doc.authority = invTr(u"auto.authority"_s);
    doc.computerGenerated = invTr(u"auto.computer_generated_memo"_s);
}

} // namespace

// The parameters are taken by value because a coroutine can outlive the caller's variables.
// Missing or blank shop fields fall back to the built-in name and phone and the translated
// address; a blank phone or address of the customer leaves its line out.
QCoro::Task<QByteArray> buildInvoicePdf(std::optional<QString> customerAddress, std::optional<QString> customerName,
    std::optional<QString> customerPhone, Invoice invoice, std::vector<InvoiceItem> items,
    std::optional<AppSetting> settings)
{
    using namespace InvoicePdf;
    A4Document in;
    const QString storedName = settings ? settings->companyName.trimmed() : QString();
    const QString shopName = storedName.isEmpty() ? QString::fromUtf16(builtInShopName) : storedName;
    const QString storedPhone = settings && settings->phone ? settings->phone->trimmed() : QString();
    const QString shopPhone = storedPhone.isEmpty() ? QString::fromLatin1(builtInShopPhone) : storedPhone;
    const QString storedAddress = settings && settings->address ? settings->address->trimmed() : QString();
    const QString shopAddress = storedAddress.isEmpty() ? invTr(u"auto.default_company_address"_s) : storedAddress;
    fillShopAndSignature(in, shopName, invTr(u"auto.ph_colon"_s, {{u"value"_s, shopPhone}}), {shopAddress});
    in.heading = invTr(u"auto.invoice_heading"_s);
    in.partyCaption = invTr(u"auto.bill_to"_s);
    const QString name = customerName.value_or(QString()).trimmed();
    in.partyName = name.isEmpty() ? invTr(u"auto.customer"_s) : name;
    const QString phone = customerPhone.value_or(QString()).trimmed();
    if (!phone.isEmpty())
        in.partyLines.append(invTr(u"auto.phone_colon"_s, {{u"value"_s, phone}}));
    const QString address = customerAddress.value_or(QString()).trimmed();
    if (!address.isEmpty())
        in.partyLines.append(invTr(u"auto.address_colon"_s, {{u"value"_s, address}}));
    in.fileTitle = memoNumber(invoice.invoiceNumber);
    in.meta = {{invTr(u"auto.memo_no"_s), in.fileTitle}, {invTr(u"auto.date"_s), date(invoice.createdAt)}};
    in.columns = lineColumns();
    int n = 0;
    for (const auto& it : items) {
        ++n;
        // The serial is padded to two places before its digits are localised, so the first row
        // reads 01 in the page's digits.
        in.rows.append({Fmt::localiseDigits(QString::number(n).rightJustified(2, u'0')), it.productName, money(it.unitPrice),
            invTr(u"auto.qty_yards"_s, {{u"qty"_s, quantity(it.quantity)}}), money(it.total)});
    }
    in.thanks = invTr(u"auto.thank_you_for_business"_s);
    in.terms = invTr(u"auto.terms_and_conditions"_s);
    in.policy = invTr(u"auto.return_policy_text"_s);
    // Figures as the card shows them: two decimals in ASCII digits in either language
    // (dates and quantities follow the page's digits, as on the card).
    in.summary = {{invTr(u"auto.subtotal"_s), money(invoice.subTotal)}, {invTr(u"auto.discount"_s), discount(invoice.discount)}};
    const double vat = Rounding::halfUp(invoice.tax, 2); // the sale's own VAT, as on its receipt
    // Tested after rounding, so a tax of 0.004 adds no row instead of one reading "0.00".
    if (vat > 0)
        in.summary.append({invTr(u"auto.vat"_s), money(vat)});
    in.grand = {invTr(u"auto.grand_total"_s), money(invoice.grandTotal)};
    // Due of the printed figures, so the lines add up on paper.
    const double due = Rounding::halfUp(invoice.grandTotal, 2) - Rounding::halfUp(invoice.paidAmount, 2);
    in.after = {{invTr(u"auto.paid"_s), money(invoice.paidAmount)}};
    // Subtracting two decimal amounts held as doubles can leave a tiny remainder, so anything up
    // to half a hundredth counts as settled. An overpaid invoice gives a negative figure and no
    // due row.
    if (due > 0.005)
        in.after.append({invTr(u"auto.due"_s), money(due)});

    // Shaping, layout and painting on a worker: Qt's text layout and raster painting
    // are safe off the UI thread, and the UI keeps drawing frames meanwhile.
    co_return co_await QtConcurrent::run([in]() {
        A4DocumentPdf pdf = A4DocumentPdf::write(in);
        // Stored before the bytes are returned, so the count is already in place when the awaiting
        // caller resumes.
        g_invoicePdfPages = pdf.pages;
        return pdf.bytes;
    });
}

void fillA4Shop(A4Document& doc, const ReceiptData& d)
{
    QStringList shopLines;
    if (d.binNumber)
        shopLines.append(ReceiptTexts::tr(u"ui_sales.bin_x"_s, {{u"bin"_s, *d.binNumber}}));
    if (d.businessAddress && !d.businessAddress->trimmed().isEmpty())
        shopLines.append(d.businessAddress->trimmed());
    const QString phoneLine = d.businessPhone ? ReceiptTexts::tr(u"ui_sales.mobile_x"_s, {{u"phone"_s, *d.businessPhone}}) : QString();
    fillShopAndSignature(doc, d.businessName, phoneLine, shopLines);
    // Without a phone, the first entry is the empty string put there by fillShopAndSignature; left
    // in, it would stand as a blank line above the BIN and address.
    if (phoneLine.isEmpty())
        doc.shopLines.removeFirst();
}

A4Document receiptA4Document(const ReceiptData& d)
{
    A4Document doc;
    fillA4Shop(doc, d);
    doc.fileTitle = d.docNo;
    doc.heading = d.title;
    doc.partyCaption = d.partyLabel;
    doc.partyName = d.partyName.value_or(ReceiptTexts::tr(u"auto.walk_in"_s));
    if (d.partyPhone && !d.partyPhone->trimmed().isEmpty())
        doc.partyLines.append(invTr(u"auto.phone_colon"_s, {{u"value"_s, d.partyPhone->trimmed()}}));
    doc.meta = {{invTr(u"ui_sales.document_no"_s), d.docNo}, {invTr(u"auto.date"_s), Fmt::date(d.date)}};
    doc.columns = lineColumns();
    int n = 0;
    for (const ReceiptLine& l : d.lines) {
        // The cells come from the same ReceiptTexts helper the card uses, so formatting changes
        // belong there and not here.
        const ReceiptTexts::CardLine c = ReceiptTexts::cardLine(l);
        doc.rows.append({Fmt::localiseDigits(QString::number(++n).rightJustified(2, u'0')), c.name, c.rate, c.qty, c.total});
    }
    doc.thanks = d.footer.value_or(ReceiptTexts::tr(u"auto.thank_you_visit_again"_s));
    for (const ReceiptTexts::CardRow& r : ReceiptTexts::cardSums(d))
        doc.summary.append({r.label, r.value});
    const QList<ReceiptTexts::CardRow> totals = ReceiptTexts::cardTotals(d);
    for (qsizetype i = 0; i < totals.size(); ++i) {
        // The first total becomes the highlighted grand total and the others follow under it in
        // their order: total, paid and due give one grand row and two after it. With no totals,
        // doc.grand keeps its default.
        if (i == 0)
            doc.grand = {totals.at(i).label, totals.at(i).value};
        else
            doc.after.append({totals.at(i).label, totals.at(i).value});
    }
    return doc;
}

QCoro::Task<QByteArray> buildReceiptPdf(ReceiptData data)
{
    // Translated here, on the calling thread; laid out and painted on a worker.
    const A4Document doc = receiptA4Document(data);
    // This path does not touch the page counter, so lastPageCount still tells of the last invoice
    // built.
    co_return co_await QtConcurrent::run([doc]() { return A4DocumentPdf::write(doc).bytes; });
}

} // namespace brovan
