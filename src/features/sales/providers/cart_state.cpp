#include "features/sales/providers/cart_state.h"

#include "core/utils/rounding.h"

#include <algorithm>
#include <cmath>

namespace brovan {

CartState::CartState(std::optional<Customer> customer, std::vector<InvoiceItemData> items, double discount,
    double promoDiscount, std::vector<AppliedPromotion> appliedPromotions)
    : m_customer(std::move(customer)), m_items(std::move(items)), m_discount(discount), m_promoDiscount(promoDiscount),
      m_applied(std::move(appliedPromotions))
{
    for (const auto& line : m_items)
        m_gross += line.quantity * line.unitPrice;
    const auto lines = vatLines(m_items, m_discount + m_promoDiscount);
    m_totals = sumVatLines(QList<VatLineInput>(lines.begin(), lines.end()));
}

namespace {

double grossOf(const InvoiceItemData& l)
{
    return l.quantity * l.unitPrice;
}

// What a line has left after its own promotion (never below nothing): a bill discount
// is spread over that, so it cannot push a line its offer already made free below zero,
// which would give it a negative VAT.
double leftOf(const InvoiceItemData& l)
{
    const double gross = grossOf(l);
    return gross > 0 ? gross - std::clamp(l.promoDiscount, 0.0, gross) : 0.0;
}

// `amount` spread over the lines in proportion to what each has left, each share to four
// decimals, as a percent of the line's gross.
std::vector<double> spreadOverLeft(const std::vector<const InvoiceItemData*>& lines, double amount)
{
    double left = 0;
    for (const InvoiceItemData* l : lines)
        left += leftOf(*l);
    std::vector<double> out;
    out.reserve(lines.size());
    for (const InvoiceItemData* l : lines) {
        const double gross = grossOf(*l);
        const double share = left > 0 ? Rounding::halfUp(amount * leftOf(*l) / left, 4) : 0.0;
        out.push_back(gross > 0 ? share / gross * 100 : 0.0);
    }
    return out;
}

} // namespace

std::vector<double> CartState::lineDiscountPercents(const std::vector<InvoiceItemData>& items, double billDiscount)
{
    // A product's promotion lowers its own line: only the rest (the hand discount and a
    // bill promotion) is spread over what the lines have left, and no line is discounted
    // beyond its gross.
    double own = 0;
    for (const auto& line : items)
        own += line.promoDiscount;
    std::vector<double> out = spreadBillDiscount(items, std::max(0.0, billDiscount - own));
    for (size_t i = 0; i < items.size(); ++i) {
        const double gross = grossOf(items[i]);
        if (items[i].promoDiscount > 0 && gross > 0)
            out[i] = std::min(gross, out[i] * gross / 100 + items[i].promoDiscount) / gross * 100;
        else if (!items[i].asStored())
            out[i] = std::min(out[i], 100.0);
    }
    return out;
}

bool CartState::anyLinePromotion(const std::vector<InvoiceItemData>& items)
{
    return std::any_of(items.cbegin(), items.cend(), [](const auto& l) { return l.promoDiscount > 0; });
}

std::vector<double> CartState::spreadBillDiscount(const std::vector<InvoiceItemData>& items, double billDiscount)
{
    std::vector<const InvoiceItemData*> all, others;
    double kept = 0;
    bool anyKept = false;
    for (const auto& line : items) {
        all.push_back(&line);
        if (line.asStored()) {
            anyKept = true;
            kept += line.quantity * line.unitPrice * line.storedDiscountPct() / 100;
        } else {
            others.push_back(&line);
        }
    }
    if (!anyKept)
        return spreadOverLeft(all, billDiscount);
    // A stored line keeps its own discount; what the bill discount holds beyond the
    // stored lines' discounts goes to the other lines. A bill discount the stored
    // lines' share does not fit (the user lowered it, or there is no other line to take
    // the rest) is spread over every line.
    const double rest = billDiscount - kept;
    std::vector<double> spread;
    if (std::abs(rest) < 0.005)
        spread.assign(others.size(), 0.0);
    else if (rest > 0 && !others.empty())
        spread = spreadOverLeft(others, rest);
    else
        return spreadOverLeft(all, billDiscount);
    std::vector<double> out;
    out.reserve(items.size());
    size_t next = 0;
    for (const auto& line : items)
        out.push_back(line.asStored() ? line.storedDiscountPct() : spread[next++]);
    return out;
}

std::vector<VatLineInput> CartState::vatLines(const std::vector<InvoiceItemData>& items, double billDiscount)
{
    const std::vector<double> pct = lineDiscountPercents(items, billDiscount);
    std::vector<VatLineInput> out;
    out.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        out.push_back({items[i].quantity, items[i].unitPrice, pct[i], items[i].vatRate});
    return out;
}

CartState CartState::copyWith(std::optional<std::vector<InvoiceItemData>> items, std::optional<double> discount,
    std::optional<double> promoDiscount, std::optional<std::vector<AppliedPromotion>> appliedPromotions) const
{
    return CartState(m_customer, items ? std::move(*items) : m_items, discount.value_or(m_discount),
        promoDiscount.value_or(m_promoDiscount), appliedPromotions ? std::move(*appliedPromotions) : m_applied);
}

CartState CartState::withCustomer(std::optional<Customer> customer) const
{
    return CartState(std::move(customer), m_items, m_discount, m_promoDiscount, m_applied);
}

} // namespace brovan
