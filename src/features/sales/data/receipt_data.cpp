/*
 * Turns a stored invoice or quotation into a ReceiptData, then renders that as card rows, a chat
 * message with its link, or thermal printer bytes. The two builders at the end both start from
 * receiptOpening, which calls fillBusiness, and then copy their own document's party, lines and
 * amounts. The ReceiptTexts functions work from the finished ReceiptData alone. Amounts stay
 * doubles until one of them formats the number; card values then get the interface's digits as a
 * last step, while chat amounts are passed on without it.
 */
#include "features/sales/data/receipt_data.h"

#include "core/export/pos_receipt.h"
#include "core/l10n/localization.h"
#include "core/utils/click_to_chat.h"
#include "core/utils/fmt.h"
#include "core/utils/fx.h"
#include "core/utils/rounding.h"
#include "features/contacts/presentation/party_filter.h"
#include "core/utils/business_day.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
using ReceiptTexts::fixed2;
QString receiptTr(const QString& key, const QVariantMap& args = {})
{
    return ReceiptTexts::tr(key, args);
}

// Blank text becomes none, so later has_value and value_or tests need no blank check of their own.
// Text with content comes back untrimmed: " Dhaka " keeps its spaces.
std::optional<QString> presentText(const std::optional<QString>& s)
{
    if (!s || s->trimmed().isEmpty())
        return std::nullopt;
    return s;
}
} // namespace

bool ReceiptData::isForeign() const
{
    return Fx::isForeign(currency);
}

double ReceiptData::grandTotalBase() const
{
    return grandTotal * Fx::rate(currency, exchangeRate);
}

// A missing due counts as 0, so a document without payment is never offered collection. An
// invoice's due is already rounded to two places, so a residue of 0.004 does not offer it either.
bool ReceiptData::offersMobileBanking() const
{
    return collectInvoiceId && !collectInvoiceId->isEmpty() && due.value_or(0) > 0;
}

namespace ReceiptTexts {

QString tr(const QString& key, const QVariantMap& args)
{
    return Localization::instance().t(key, args);
}

QString fixed2(double v)
{
    return Fmt::fixed(v); // the screens' rounding, never "-0.00"
}

QString cardMoney(const ReceiptData& d, double amount)
{
    if (d.isForeign())
        return Fx::code(d.currency) + u' ' + fixed2(amount);
    return u"৳ "_s + fixed2(amount);
}

QString messageMoney(const ReceiptData& d, double amount)
{
    if (d.isForeign())
        return Fx::code(d.currency) + u' ' + fixed2(amount);
    return u"৳"_s + fixed2(amount);
}

QString cardQty(double qty)
{
    // An infinite quantity equals its own floor and would otherwise print as "inf".
    qty = Rounding::finiteOr0(qty);
    // The test is exact: 3 prints as "3", but 2.999 is not whole and goes through fixed2.
    if (qty == std::floor(qty))
        return QString::number(qty, 'f', 0);
    return fixed2(qty);
}

CardLine cardLine(const ReceiptLine& l)
{
    return {l.name, Fmt::localiseDigits(cardQty(l.qty)), Fmt::localiseDigits(fixed2(l.rate)), Fmt::localiseDigits(fixed2(l.total))};
}

namespace {
// Digits are localised here, on the finished value, so callers pass plain ASCII amounts. The label
// is left as given.
CardRow cardRow(const QString& label, const QString& value, bool bold = false)
{
    return {label, Fmt::localiseDigits(value), bold};
}
} // namespace

QList<CardRow> cardSums(const ReceiptData& d)
{
    QList<CardRow> sums{cardRow(tr(u"auto.sub_total"_s), cardMoney(d, d.subTotal))};
    // A row when the amount shows as more than nothing at the card's two places, as on
    // the A4 invoice and the thermal receipt: 0.004 is no "- ৳ 0.00".
    if (Rounding::halfUp(d.discount, 2) > 0)
        sums.append(cardRow(tr(u"auto.discount"_s), u"- "_s + cardMoney(d, d.discount)));
    // Same two-place test as the discount: 0.004 or a negative amount gives no row, 0.01 does.
    if (Rounding::halfUp(d.vat, 2) > 0)
        sums.append(cardRow(tr(u"auto.tax_vat"_s), cardMoney(d, d.vat)));
    return sums;
}

QList<CardRow> cardTotals(const ReceiptData& d)
{
    QList<CardRow> totals{cardRow(tr(u"auto.grand_total"_s), cardMoney(d, d.grandTotal), true)};
    // The rate sits in the label, which cardRow does not localise, so its digits are converted
    // here; 110.5 is written with four decimals as 110.5000. The value is in taka whatever the
    // document's currency, so it bypasses cardMoney, which would put the foreign code before it.
    if (d.isForeign())
        totals.append(cardRow(tr(u"fx.bdt_equivalent"_s,
                                  {{u"code"_s, Fx::code(d.currency)},
                                      {u"rate"_s, Fmt::localiseDigits(QString::number(Fx::rate(d.currency, d.exchangeRate), 'f', 4))}}),
            u"৳ "_s + fixed2(d.grandTotalBase())));
    // Presence decides here, not size: a paid or due of 0 still gets its row, unlike the due line
    // of the chat message.
    if (d.paid)
        totals.append(cardRow(tr(u"auto.paid"_s), cardMoney(d, *d.paid)));
    if (d.due)
        totals.append(cardRow(tr(u"auto.due"_s), cardMoney(d, *d.due), true));
    return totals;
}

QString waMessage(const ReceiptData& d)
{
    QStringList lines;
    lines << d.businessName;
    lines << d.title + u" — "_s + d.docNo;
    // The day comes from BusinessDay, not from the timestamp's own date, and is passed on as
    // day/month/year without leading zeros: 5 March 2025 gives 5/3/2025.
    const QDate day = BusinessDay::dayOf(d.date);
    lines << receiptTr(u"auto.wa_date"_s, {{u"date"_s, u"%1/%2/%3"_s.arg(day.day()).arg(day.month()).arg(day.year())}});
    lines << receiptTr(u"auto.wa_grand_total"_s, {{u"amount"_s, messageMoney(d, d.grandTotal)}});
    if (d.paid)
        lines << receiptTr(u"auto.wa_paid"_s, {{u"amount"_s, messageMoney(d, *d.paid)}});
    // Above 0 as the message shows it: a binary residue of a due is no "Due: ৳0.00".
    if (d.due && Rounding::halfUp(*d.due, 2) > 0)
        lines << receiptTr(u"auto.wa_due"_s, {{u"amount"_s, messageMoney(d, *d.due)}});
    lines << receiptTr(u"auto.thank_you"_s);
    return lines.join(u'\n');
}

QUrl waLink(const ReceiptData& d)
{
    // Percent-encoding leaves only ASCII, so the Latin-1 conversion loses nothing. A line break
    // becomes %0A and an ampersand %26.
    const QString text = QString::fromLatin1(QUrl::toPercentEncoding(waMessage(d)));
    const QString digits = whatsAppDigits(d.partyPhone);
    // Built from encoded parts, so the message cannot add a path or another query.
    const QString address = ClickToChat::host() + u'/' + digits + u"?text="_s + text;
    // Strict parsing yields an invalid URL for a malformed address, where the tolerant mode would
    // try to repair it.
    return QUrl(address, QUrl::StrictMode);
}

QByteArray escposBytes(const ReceiptData& d)
{
    PosReceipt r;
    r.businessName = d.businessName;
    r.address = d.businessAddress.value_or(QString());
    r.phone = d.businessPhone.value_or(QString());
    r.bin = d.binNumber.value_or(QString());
    r.documentNumber = d.docNo;
    r.date = d.date;
    r.customer = d.partyName.value_or(QString());
    // The fields are matched by position: name, quantity, rate, total. The last three are all
    // doubles, so a swapped order would still compile.
    for (const auto& l : d.lines)
        r.lines.append({l.name, l.qty, l.rate, l.total});
    r.subtotal = d.subTotal;
    r.discount = d.discount;
    r.vat = d.vat;
    r.total = d.grandTotal;
    // A quotation has no payment: it must not print as paid in full.
    r.paid = d.paid;
    return buildPosReceipt(r);
}

} // namespace ReceiptTexts

void fillBusiness(ReceiptData& d, const std::optional<AppSetting>& settings)
{
    // No settings row and a row whose name is blank read alike: the shop is "My Business".
    const QString name = settings ? settings->companyName.trimmed() : QString();
    d.businessName = name.isEmpty() ? receiptTr(u"auto.my_business"_s) : name;
    // The optional fields stay as the caller had them, which is none for the fresh ReceiptData
    // from receiptOpening.
    if (!settings)
        return;
    d.businessAddress = presentText(settings->address);
    d.businessPhone = presentText(settings->phone);
    d.binNumber = presentText(settings->binNumber);
    d.footer = presentText(settings->invoiceTerms);
}

// The title and party label are translated once, here, and stored as text. After a switch of
// language the data must be built again to change them, whereas the row labels are translated on
// each call of cardSums and cardTotals.
ReceiptData receiptOpening(const QString& titleKey, const std::optional<AppSetting>& settings, const QString& docNo,
    const QDateTime& date, const QString& partyLabelKey)
{
    ReceiptData d;
    d.title = receiptTr(titleKey);
    fillBusiness(d, settings);
    d.docNo = docNo;
    d.date = date;
    d.partyLabel = receiptTr(partyLabelKey);
    return d;
}

ReceiptData invoiceReceiptData(const Invoice& invoice, const std::vector<InvoiceItem>& items,
    const std::optional<AppSetting>& settings, const std::optional<Customer>& customer)
{
    ReceiptData d
        = receiptOpening(u"auto.sales_receipt"_s, settings, invoice.invoiceNumber, invoice.createdAt, u"auto.customer"_s);
    if (customer) {
        d.partyName = presentText(customer->name);
        d.partyPhone = presentText(customer->phone);
    }
    d.mushakInvoiceId = presentText(invoice.remoteId);
    // Both actions hang on the same row id, so a blank one turns off both at once.
    d.collectInvoiceId = d.mushakInvoiceId;
    d.lines = receiptLinesOf(items);
    d.subTotal = invoice.subTotal;
    d.discount = invoice.discount;
    // The VAT the sale was recorded with; a difference between the total and the lines
    // that the record does not explain is not VAT.
    d.vat = Rounding::halfUp(invoice.tax, 2);
    d.grandTotal = invoice.grandTotal;
    d.paid = invoice.paidAmount;
    // Rounding removes the binary residue of the subtraction: 100.10 - 100.00 gives slightly less
    // than 0.10 and becomes 0.10. An overpaid invoice gets a negative due, which the card shows
    // but the chat message leaves out.
    d.due = Rounding::halfUp(invoice.grandTotal - invoice.paidAmount, 2);
    d.currency = invoice.currency;
    d.exchangeRate = invoice.exchangeRate;
    return d;
}

ReceiptData quotationReceiptData(const Quotation& quotation, const std::vector<QuotationItem>& items,
    const std::optional<AppSetting>& settings, const std::optional<Customer>& customer)
{
    // Paid and due stay unset, so the card's totals and the chat message carry no payment lines.
    // No phone is copied either, so the chat link names no recipient.
    ReceiptData d = receiptOpening(u"auto.quotation"_s, settings, quotation.quotationNo, quotation.date, u"auto.buyer"_s);
    if (customer)
        d.partyName = presentText(customer->name);
    d.lines = receiptLinesOf(items);
    d.subTotal = quotation.subTotal;
    d.discount = quotation.discount;
    d.vat = quotation.tax;
    d.grandTotal = quotation.grandTotal;
    return d;
}

} // namespace brovan
