#pragma once

#include "core/database/generated/catalogue.g.h"
#include "core/database/generated/documents.g.h"
#include "core/database/generated/system.g.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace brovan {

// One printed line of a document, as stored on its line.
struct ReceiptLine {
    QString name;
    double qty = 0;
    double rate = 0;
    double total = 0;
};

// Everything a printed sales invoice, quotation or purchase shows, already resolved to
// texts and numbers. The receipt card, the WhatsApp text and the thermal bytes read
// only this.
struct ReceiptData {
    QString title;
    QString businessName;
    std::optional<QString> businessAddress;
    std::optional<QString> businessPhone;
    std::optional<QString> binNumber;
    std::optional<QString> footer;
    QString docNo;
    QDateTime date;
    QString partyLabel;
    std::optional<QString> partyName;
    std::optional<QString> partyPhone;
    // The invoice's server id for the VAT invoice form and for the mobile-banking
    // collection; none until the invoice has synced.
    std::optional<QString> mushakInvoiceId;
    std::optional<QString> collectInvoiceId;
    QList<ReceiptLine> lines;
    double subTotal = 0;
    double discount = 0;
    double vat = 0;
    double grandTotal = 0;
    // None for documents that take no payment (quotations); due is none with it.
    std::optional<double> paid;
    std::optional<double> due;
    std::optional<QString> currency;
    std::optional<double> exchangeRate;

    bool isForeign() const;
    double grandTotalBase() const;
    // The actions the view offers.
    bool offersMushak() const { return mushakInvoiceId.has_value() && !mushakInvoiceId->isEmpty(); }
    bool offersMobileBanking() const;
};

namespace ReceiptTexts {

// The translation of a key in the interface's language.
QString tr(const QString& key, const QVariantMap& args = {});
// Two decimals, ASCII, no grouping; "-0.00" never.
QString fixed2(double v);

// Card money: "৳ 1234.50" in the base currency, "USD 12.00" in another; ASCII digits,
// no grouping.
QString cardMoney(const ReceiptData& d, double amount);
// The same in the chat message, the taka sign written against the number: "৳1234.50".
QString messageMoney(const ReceiptData& d, double amount);
// Quantity on the card: no decimals when whole, else two.
QString cardQty(double qty);
// A line as the card shows it: quantity, rate and total in the interface's digits.
struct CardLine {
    QString name, qty, rate, total;
};
CardLine cardLine(const ReceiptLine& l);
// The card's rows under the lines, in the interface's digits: the sums (sub-total, and
// discount and VAT when there are any), then the totals (the grand total, what a
// foreign document comes to in taka, paid and due when the document takes payment).
struct CardRow {
    QString label, value;
    bool bold = false;
};
QList<CardRow> cardSums(const ReceiptData& d);
QList<CardRow> cardTotals(const ReceiptData& d);
// The chat message: name, title and number, date, total, paid, due above 0, thanks.
QString waMessage(const ReceiptData& d);
// The click-to-chat link: to the party's phone (digits only, "88" before a leading 0)
// or, without a phone, to no recipient.
QUrl waLink(const ReceiptData& d);
// The 48-column ESC/POS receipt; a document without a payment prints no payment lines.
QByteArray escposBytes(const ReceiptData& d);

} // namespace ReceiptTexts

// A stored document's lines as printed: name, quantity, unit price and line total.
template <class Item>
QList<ReceiptLine> receiptLinesOf(const std::vector<Item>& items)
{
    QList<ReceiptLine> lines;
    for (const auto& it : items)
        lines.append({it.productName, it.quantity, it.unitPrice, it.total});
    return lines;
}

// The shop fields from the settings row (none: the translated "my business" and
// nothing else).
void fillBusiness(ReceiptData& d, const std::optional<AppSetting>& settings);
// What every stored document's receipt opens with: its title, the shop fields, its
// number and day, and what its party is called (the title and the party's word given
// by their translation keys).
ReceiptData receiptOpening(const QString& titleKey, const std::optional<AppSetting>& settings, const QString& docNo,
    const QDateTime& date, const QString& partyLabelKey);

// The sales invoice as printed: VAT is what the grand total holds above the
// discounted sub-total (the row keeps no VAT amount), due is what is not paid.
ReceiptData invoiceReceiptData(const Invoice& invoice, const std::vector<InvoiceItem>& items,
    const std::optional<AppSetting>& settings, const std::optional<Customer>& customer);
// A quotation: its own tax as VAT, no payment, no currency, no server ids.
ReceiptData quotationReceiptData(const Quotation& quotation, const std::vector<QuotationItem>& items,
    const std::optional<AppSetting>& settings, const std::optional<Customer>& customer);

} // namespace brovan
