/*
 * Stateless calculations behind the sale form: text typed into fields becomes numbers, numbers
 * become prices, discounts and a balance, and figures go back out as field text. The excess choice
 * is first held against the current customer and total by effectiveExcess, and balance then takes
 * the resulting mode. Where balance and settlementOf use 0.005 as a margin, a remainder of less
 * than half a paisa left by binary arithmetic counts as nothing.
 */
#include "features/sales/domain/new_sale_rules.h"

#include "core/domain/unit_library.h"
#include "features/sales/data/pricing_rules.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "core/utils/typed_number.h"

#include <QLocale>

#include <QVariantMap>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan::NewSaleRules {

QString excessModeName(ExcessMode m)
{
    switch (m) {
    case ExcessMode::Change:
        return u"change"_s;
    case ExcessMode::Advance:
        return u"advance"_s;
    case ExcessMode::None:
        // With no default label, a compiler that warns about unhandled enumerators can point here
        // when a mode is added.
        break;
    }
    return u"none"_s;
}

QString methodOrCash(const QString& method)
{
    return method.isEmpty() ? u"cash"_s : method;
}

ExcessMode excessModeFrom(const QString& name)
{
    if (name == u"change"_s)
        return ExcessMode::Change;
    if (name == u"advance"_s)
        return ExcessMode::Advance;
    return ExcessMode::None;
}

QString discountTypeName(DiscountType t)
{
    return t == DiscountType::Percent ? u"percent"_s : u"amount"_s;
}

DiscountType discountTypeFrom(const QString& name)
{
    return name == u"percent"_s ? DiscountType::Percent : DiscountType::Amount;
}

std::optional<double> readDecimal(const QString& text)
{
    return readTypedNumber(text);
}

QString amountText(double value)
{
    // To the paisa as every figure is rounded (1.005 is 1.01); a whole amount without ".00".
    QString s = Fmt::fixed(value);
    if (s.endsWith(u".00"_s))
        s.chop(3);
    return s;
}

QString exactFieldText(double value, int minDecimals)
{
    value = Rounding::finiteOr0(value);
    // A hair off the figure is binary dust of its sums (0.1 + 0.2), not a digit of it. It
    // is a few dozen units of the double's last place, so that a large figure's third
    // decimal (12,34,567.891) is still a digit.
    const double hair = 1e-14 * std::max(1.0, std::abs(value));
    // Tries one more decimal at a time until the text reads back as the figure: 0.125 from 2
    // places is off by 0.005 at first, then matches at 3.
    for (int d = minDecimals; d <= 6; ++d) {
        const QString s = Fmt::fixed(value, d);
        if (std::abs(s.toDouble() - value) <= hair)
            return s;
    }
    // No text of up to 6 places was close enough, as with 100/12, so this writes the fewest digits
    // that still give the same double.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString isoDay(const QDate& d)
{
    // A plain %1 ignores the locale, so the digits stay ASCII in any interface language, and zero
    // padding turns 5 March 2024 into 2024-03-05.
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

QString shownDate(const QDate& d)
{
    // The form's date as every list writes it, in the interface language's digits.
    return Fmt::date(d);
}

QVariantList formPaymentMethods()
{
    QVariantList out;
    for (const auto& [key, label] : std::initializer_list<std::pair<const char*, const char*>>{{"cash", "auto.cash"},
             {"bkash", "auto.bkash"}, {"nagad", "auto.nagad"}, {"bank_transfer", "auto.bank_transfer"},
             {"cheque", "auto.cheque"}, {"card", "auto.card"}})
        out.append(QVariantMap{{u"key"_s, QString::fromLatin1(key)}, {u"label"_s, QString::fromLatin1(label)}});
    return out;
}

Settlement settlementOf(double balance)
{
    // Both bounds are strict: 0.01 is outstanding, while 0.004 and -0.004 are settled.
    if (balance > 0.005)
        return Settlement::Outstanding;
    if (balance < -0.005)
        return Settlement::Advance;
    return Settlement::Settled;
}

double typedAmount(const QString& text)
{
    return checkTypedNumber(text, NumberRule::NonNegative, 0.0).value.value_or(0);
}

QString amountError(const QString& text, const QString& what)
{
    // The same rule and bound as in typedAmount, so both judge a text alike.
    const TypedNumber n = checkTypedNumber(text, NumberRule::NonNegative, 0.0);
    return n.ok() ? QString() : n.error(what);
}

double discountAmount(const QString& text, DiscountType type, double subTotal)
{
    double n = readDecimal(text).value_or(0);
    if (type == DiscountType::Percent)
        n = subTotal * n / 100;
    // With a subtotal of 500, 10 percent gives 50, a typed 600 is cut to 500 and a negative entry
    // becomes 0. The inner max keeps the upper bound from falling below the lower one, which
    // std::clamp does not allow.
    return std::clamp(n, 0.0, std::max(subTotal, 0.0));
}

double billDiscountPercent(double discount, double promoDiscount, double subTotal)
{
    const double d = discount + promoDiscount;
    // Written as negated comparisons so that NaN also ends here, and the division below never
    // meets a zero subtotal.
    if (!(d > 0) || !(subTotal > 0))
        return 0;
    // A discount of 50 on 300 gives 16.666667.
    return std::round(d / subTotal * 100 * 1000000) / 1000000; // halves away from zero
}

double priceFor(const Product& product, const std::optional<QString>& customerTier, const QString& tradeType)
{
    if (pricesWholesale(customerTier, tradeType) && product.wholesalePrice > 0)
        return product.wholesalePrice;
    return product.salePrice;
}

ExcessMode effectiveExcess(const ExcessChoice& stored, const QString& customerKey, double grandTotal)
{
    // Totals are compared exactly, so a bill that changes by one paisa drops the choice to None.
    // An unset key matches no customer, not even the empty key of a walk-in.
    if (stored.customerKey && *stored.customerKey == customerKey && stored.total.value_or(-1) == grandTotal)
        return stored.mode;
    return ExcessMode::None;
}

Balance balance(bool hasCustomer, double previousDue, bool summaryReady, double received, double grandTotal,
    ExcessMode effective)
{
    Balance b;
    b.previousDue = hasCustomer ? previousDue : 0;
    // A bill of 500 with a due of 200 makes 700 receivable; receiving 1000 gives an outstanding of
    // -300 and an excess of 300. A negative due, an advance, lowers the receivable instead.
    b.totalReceivable = grandTotal + b.previousDue;
    b.outstanding = b.totalReceivable - received;
    b.excess = received - b.totalReceivable;
    // Only the Advance mode leaves the excess with the shop; under Change or None the same 300
    // gives 0 here, and so no confirmation.
    b.leftOnAccount = effective == ExcessMode::Advance && b.excess > 0.005 ? b.excess : 0;
    b.confirmBeforeCompleting = b.leftOnAccount > 0.005;
    b.showPreviousDue = std::abs(b.previousDue) > 0.005;
    b.showBillOnly = b.previousDue > 0;
    // A customer's notice waits for the summary, but a walk-in's does not, since its previous due
    // is set to 0 above.
    b.showExcessNotice = b.excess > 0.005 && (summaryReady || !hasCustomer);
    b.cleared = !(b.outstanding > 0.005);
    b.somethingToPay = grandTotal > 0.005 || b.previousDue > 0.005;
    return b;
}

QString billOnlyText(double grandTotal)
{
    return Fmt::fixed(grandTotal);
}

QString fullText(bool hasCustomer, double previousDue, double grandTotal)
{
    if (hasCustomer && previousDue > 0)
        return Fmt::fixed(grandTotal + previousDue);
    return Fmt::fixed(grandTotal);
}

std::vector<InvoiceItemData> belowCostLines(const std::vector<InvoiceItemData>& lines, const QHash<qint64, double>& costs)
{
    std::vector<InvoiceItemData> out;
    for (const InvoiceItemData& l : lines) {
        // A product without an entry gets cost 0 and is never listed; a price equal to the cost is
        // not listed either.
        const double cost = costs.value(l.productId, 0);
        if (cost > 0 && l.unitPrice < cost)
            out.push_back(l);
    }
    return out;
}

} // namespace brovan::NewSaleRules
