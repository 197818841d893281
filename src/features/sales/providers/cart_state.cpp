#include "features/sales/providers/cart_state.h"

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

std::vector<double> CartState::lineDiscountPercents(const std::vector<InvoiceItemData>& items, double billDiscount)
{
    // A product's promotion lowers its own line: only the rest (the hand discount and a
    // bill promotion) is spread over the lines by their gross.
    double own = 0;
    for (const auto& line : items)
        own += line.promoDiscount;
    std::vector<double> out = spreadBillDiscount(items, std::max(0.0, billDiscount - own));
    for (size_t i = 0; i < items.size(); ++i) {
        const double gross = items[i].quantity * items[i].unitPrice;
        if (items[i].promoDiscount > 0 && gross > 0)
            out[i] += items[i].promoDiscount / gross * 100;
    }
    return out;
}

bool CartState::anyLinePromotion(const std::vector<InvoiceItemData>& items)
{
    return std::any_of(items.cbegin(), items.cend(), [](const auto& l) { return l.promoDiscount > 0; });
}

std::vector<double> CartState::spreadBillDiscount(const std::vector<InvoiceItemData>& items, double billDiscount)
{
    const auto promotionLine = [](const InvoiceItemData& l) { return PromotionLine{l.productId, l.quantity, l.unitPrice}; };
    std::vector<PromotionLine> all, others;
    double kept = 0;
    bool anyKept = false;
    for (const auto& line : items) {
        all.push_back(promotionLine(line));
        if (line.asStored()) {
            anyKept = true;
            kept += line.quantity * line.unitPrice * line.storedDiscountPct() / 100;
        } else {
            others.push_back(promotionLine(line));
        }
    }
    if (!anyKept)
        return spreadDiscountPercents(all, billDiscount);
    // A stored line keeps its own discount; what the bill discount holds beyond the
    // stored lines' discounts goes to the other lines. A bill discount the stored
    // lines' share does not fit (the user lowered it, or there is no other line to take
    // the rest) is spread over every line.
    const double rest = billDiscount - kept;
    std::vector<double> spread;
    if (std::abs(rest) < 0.005)
        spread.assign(others.size(), 0.0);
    else if (rest > 0 && !others.empty())
        spread = spreadDiscountPercents(others, rest);
    else
        return spreadDiscountPercents(all, billDiscount);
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
