#pragma once

#include "core/database/generated/catalogue.g.h"
#include "features/sales/data/invoice_item_data.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariantList>
#include <optional>
#include <vector>

namespace brovan {

// The arithmetic of the new-sale form, apart from its state, so each rule can be
// checked as a table of cases.
namespace NewSaleRules {

enum class DiscountType { Amount, Percent };
enum class ExcessMode { None, Change, Advance };
QString excessModeName(ExcessMode m); // "none", "change", "advance"
// The method a payment or a refund goes by: the one chosen, "cash" when none is.
QString methodOrCash(const QString& method);
ExcessMode excessModeFrom(const QString& name);
QString discountTypeName(DiscountType t); // "amount", "percent"
DiscountType discountTypeFrom(const QString& name); // anything but "percent" is an amount

// A typed amount through the shared reader (its groupings, Bengali digits and cap);
// none when it is no number.
std::optional<double> readDecimal(const QString& text);
// 2 decimals when fractional, none otherwise (150, 150.50).
QString amountText(double value);
// The text an edit field opens with for a stored quantity or price: at least
// `minDecimals` places and as many more as the figure needs to be read back as itself,
// so a dialog confirmed as it opened stores what was there (0.125 kg stays 0.125, a
// piece priced 100/12 stays so and twelve of them make 100, not 99.96).
QString exactFieldText(double value, int minDecimals);

// "yyyy-MM-dd" of a local date, as the server takes it.
QString isoDay(const QDate& d);
// The form's date as the lists write it (Fmt::date), in the interface language.
QString shownDate(const QDate& d);
// The payment methods the sale and purchase forms offer, in order: {key, label}.
QVariantList formPaymentMethods();

// What an amount field of the sale or purchase form holds: blank is 0, and so is a
// text that cannot be taken (amountError says why).
double typedAmount(const QString& text);
// Why an amount field's text cannot be taken (no number, or below 0), the field named
// `what`; empty when it can.
QString amountError(const QString& text, const QString& what);

// The bill discount the text asks for, clamped to 0 … subtotal.
double discountAmount(const QString& text, DiscountType type, double subTotal);
// (manual + promotion discount) / subtotal × 100 to 6 decimals; 0 without either.
double billDiscountPercent(double discount, double promoDiscount, double subTotal);

// The price a product is offered at: wholesale for a wholesale customer, or for a
// customer without tier (walk-in included) in a wholesale shop, when above 0.
double priceFor(const Product& product, const std::optional<QString>& customerTier, const QString& tradeType);

// The excess choice as it stands on screen: the stored one only while the customer and
// the grand total are those it was made for.
struct ExcessChoice {
    ExcessMode mode = ExcessMode::None;
    std::optional<QString> customerKey; // the local id as text, "" for a walk-in sale
    std::optional<double> total;
};
ExcessMode effectiveExcess(const ExcessChoice& stored, const QString& customerKey, double grandTotal);

struct Balance {
    double previousDue = 0;
    double totalReceivable = 0;
    double outstanding = 0;
    double excess = 0;
    double leftOnAccount = 0; // what the shop will owe the customer
    bool confirmBeforeCompleting = false;
    bool showPreviousDue = false;
    bool showBillOnly = false;
    bool showExcessNotice = false;
    bool cleared = false; // nothing outstanding
    // A bill or a due to settle: only then is a settled balance "paid" or "cleared" (an
    // empty form at 0 owes nothing and has paid nothing).
    bool somethingToPay = false;
};
Balance balance(bool hasCustomer, double previousDue, bool summaryReady, double received, double grandTotal,
    ExcessMode effective);

// Where a balance left to pay stands: more than 0.005 still owed, within 0.005 of 0
// settled, more than 0.005 paid beyond it.
enum class Settlement { Outstanding, Settled, Advance };
Settlement settlementOf(double balance);

// What "auto.bill_only" and "auto.full" put in the received field.
QString billOnlyText(double grandTotal);
QString fullText(bool hasCustomer, double previousDue, double grandTotal);

// Lines priced below their product's positive cost, in cart order.
std::vector<InvoiceItemData> belowCostLines(const std::vector<InvoiceItemData>& lines, const QHash<qint64, double>& costs);

} // namespace NewSaleRules

} // namespace brovan
