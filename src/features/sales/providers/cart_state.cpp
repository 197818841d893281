#include "features/sales/providers/cart_state.h"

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

std::vector<VatLineInput> CartState::vatLines(const std::vector<InvoiceItemData>& items, double billDiscount)
{
    std::vector<PromotionLine> lines;
    lines.reserve(items.size());
    for (const auto& line : items)
        lines.push_back({line.productId, line.quantity, line.unitPrice});
    const std::vector<double> pct = spreadDiscountPercents(lines, billDiscount);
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
