#pragma once

#include "core/database/generated/documents.g.h"
#include "core/database/generated/system.g.h"
#include "core/export/a4_document_pdf.h"
#include "features/sales/data/receipt_data.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>
#include <vector>

namespace brovan {

// The branded A4 invoice of one local sales invoice: navy header band with the shop's
// monogram, bill-to and memo block, the item table, totals with the terms, signature
// line and navy footer band (the shared A4 document). A table too long for one page
// continues on further pages under its header row; the totals, signatures and footer
// stand on the last page.
QCoro::Task<QByteArray> buildInvoicePdf(std::optional<QString> customerAddress, std::optional<QString> customerName,
    std::optional<QString> customerPhone, Invoice invoice, std::vector<InvoiceItem> items,
    std::optional<AppSetting> settings);

// A quotation or a purchase on A4, in the invoice's layout, showing what its card shows:
// the shop, the party, the number and date, the lines, the sums, the grand total and
// the rows under it (what it comes to in taka, paid, due), all in the interface's
// language and digits. Made on the calling thread (it translates).
A4Document receiptA4Document(const ReceiptData& d);
// The same, laid out and written on a worker.
QCoro::Task<QByteArray> buildReceiptPdf(ReceiptData data);
// The shop's band (name, monogram, phone, BIN and address lines as the card shows
// them), the footer and the signature block of a document, from a receipt's business
// fields (`fillBusiness`).
void fillA4Shop(A4Document& doc, const ReceiptData& business);

namespace InvoicePdf {

// Shop fields used when the settings row has none.
inline constexpr auto builtInShopName = u"আমার দোকান";
inline constexpr auto builtInShopPhone = "01700-000000";

// "INV-" and the number padded with "0" to four characters, the prefix only when the
// number does not carry it already ("INV-K7-0012" stays as it is).
QString memoNumber(const QString& invoiceNumber);
// The trimmed name's first two UTF-16 units (one for a one-character name); "QZ" for
// an empty one.
QString monogram(const QString& shopName);
// Half away from zero to 2 decimals, exactly 2 decimals, ASCII, no grouping.
QString money(double amount);
// The discount row's value: "-" and money of the discount, decided on the printed
// (rounded) amount, so one that rounds to 0.00 prints "0.00" as no discount does and a
// negative one (it raised the total) "+" and its money.
QString discount(double amount);
// ASCII digits as Bengali digits; nothing else changes.
QString bngNum(const QString& text);
// The memo date as the card shows it (dd-MM-yyyy, in the page's digits).
QString date(const QDateTime& at);
// No decimals when whole, else two; in the page's digits.
QString quantity(double qty);

// How many pages a build gave (for tests).
int lastPageCount();

} // namespace InvoicePdf

} // namespace brovan
