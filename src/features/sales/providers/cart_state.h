#pragma once

#include "core/database/generated/catalogue.g.h"
#include "core/domain/vat_lines.h"
#include "features/sales/data/invoice_item_data.h"
#include "features/sales/data/pricing_rules.h"

#include <optional>
#include <vector>

namespace brovan {

// The sales cart's value. Immutable: every change makes a new state, and its totals
// are worked out once, when it is made.
class CartState {
public:
    CartState() = default;
    CartState(std::optional<Customer> customer, std::vector<InvoiceItemData> items, double discount,
        double promoDiscount, std::vector<AppliedPromotion> appliedPromotions);

    const std::optional<Customer>& selectedCustomer() const { return m_customer; }
    const std::vector<InvoiceItemData>& items() const { return m_items; }
    double discount() const { return m_discount; }
    double promoDiscount() const { return m_promoDiscount; }
    const std::vector<AppliedPromotion>& appliedPromotions() const { return m_applied; }

    // A line's own promotion lowers that line, the rest of the discounts is spread over
    // what the lines have left after their own promotions, in proportion, before VAT is
    // worked out line by line; every step is rounded to four decimals.
    const VatTotals& vatTotals() const { return m_totals; }
    double grossTotal() const { return m_gross; }
    double subTotal() const { return m_totals.subtotal; }
    double vatAmount() const { return m_totals.vat; }
    double grandTotal() const { return m_totals.total; }

    // The customer always stays; an absent argument keeps its value.
    CartState copyWith(std::optional<std::vector<InvoiceItemData>> items = std::nullopt,
        std::optional<double> discount = std::nullopt, std::optional<double> promoDiscount = std::nullopt,
        std::optional<std::vector<AppliedPromotion>> appliedPromotions = std::nullopt) const;
    CartState withCustomer(std::optional<Customer> customer) const;

    // Each line's discount percent, out of the cart's whole discount (the hand discount
    // and every promotion): a line's own promotion on that line alone, the rest spread
    // by what each line has left after it (never beyond a line's gross), a stored line
    // that is as stored keeping its own.
    static std::vector<double> lineDiscountPercents(const std::vector<InvoiceItemData>& items, double billDiscount);
    // Whether a line carries a promotion of its own product.
    static bool anyLinePromotion(const std::vector<InvoiceItemData>& items);
    // The lines as the VAT routine takes them, each with its share of the discounts.
    static std::vector<VatLineInput> vatLines(const std::vector<InvoiceItemData>& items, double billDiscount);

private:
    static std::vector<double> spreadBillDiscount(const std::vector<InvoiceItemData>& items, double billDiscount);

    std::optional<Customer> m_customer;
    std::vector<InvoiceItemData> m_items;
    double m_discount = 0;
    double m_promoDiscount = 0;
    std::vector<AppliedPromotion> m_applied;
    double m_gross = 0;
    VatTotals m_totals;
};

} // namespace brovan
