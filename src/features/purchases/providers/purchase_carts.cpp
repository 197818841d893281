/*
 * Holds the two carts behind the purchase forms, each a function-local static. The order cart
 * keeps no lines of its own: it forwards edits to a document cart, relays that cart's signal and
 * converts its state on request. The goods-received cart keeps its own lines and ignores edits
 * while a save runs.
 */
#include "features/purchases/providers/purchase_carts.h"

#include <algorithm>

namespace brovan {

namespace {
// A cart's lines as they stand, summed in their order.
template <class Line>
double sumOfLines(const std::vector<Line>& items)
{
    double sum = 0;
    for (const Line& l : items)
        sum += l.total;
    return sum;
}
} // namespace

double PoCartState::subTotal() const
{
    return sumOfLines(items);
}

PoCartNotifier& PoCartNotifier::instance()
{
    static PoCartNotifier cart;
    return cart;
}

PoCartNotifier::PoCartNotifier()
{
    // The document cart empties itself for another company's file.
    connect(&m_cart, &DocumentCart::changed, this, &PoCartNotifier::changed);
}

PoCartState PoCartNotifier::stateOf(const DocumentCart::Cart::State& s)
{
    // Filled by position, so the order must follow PoCartState's fields: supplier, items,
    // discount, tax. Swapping the last two would turn 100 - 10 + 5 = 95 into 100 - 5 + 10 = 105.
    PoCartState out{s.party, {}, s.discount, s.tax};
    out.items.reserve(s.items.size());
    for (const CartLine& l : s.items)
        out.items.push_back(PoCartItem{l.productId, l.name, l.quantity, l.unitPrice, l.total});
    return out;
}

void PoCartNotifier::setSupplier(const Customer& supplier) { m_cart.setCustomer(supplier); }
void PoCartNotifier::addItemWithDetails(const Product& product, double quantity, double unitPrice)
{
    m_cart.addItemWithDetails(product, quantity, unitPrice);
}
void PoCartNotifier::updateQuantity(qint64 productId, double quantity) { m_cart.updateQuantity(productId, quantity); }
void PoCartNotifier::updateUnitPrice(qint64 productId, double unitPrice) { m_cart.updateUnitPrice(productId, unitPrice); }
void PoCartNotifier::removeProduct(qint64 productId) { m_cart.removeProduct(productId); }
void PoCartNotifier::setDiscount(double discount) { m_cart.setDiscount(discount); }
void PoCartNotifier::setTax(double tax) { m_cart.setTax(tax); }
void PoCartNotifier::clear() { m_cart.clear(); }

double GrnCartState::grandTotal() const
{
    return sumOfLines(items);
}

GrnCartNotifier& GrnCartNotifier::instance()
{
    static GrnCartNotifier cart;
    return cart;
}

GrnCartNotifier::GrnCartNotifier() = default;

void GrnCartNotifier::setSupplier(const Customer& supplier)
{
    if (saving())
        return;
    m_state.selectedSupplier = supplier;
    emit changed();
}

void GrnCartNotifier::addProduct(const Product& product)
{
    if (saving())
        return;
    // Keeps one line per product, which lets updateQty and removeProduct find a line by product id
    // alone.
    const bool there = std::any_of(
        m_state.items.begin(), m_state.items.end(), [&](const GrnCartItem& l) { return l.productId == product.id; });
    if (there)
        return;
    m_state.items.push_back(GrnCartItem::make(product.id, product.name, product.costPrice));
    emit changed();
}

void GrnCartNotifier::updateQty(qint64 productId, double received)
{
    if (saving())
        return;
    // A quantity of 0 stays as a line here. An unknown product changes no line, yet the signal
    // still goes out.
    for (GrnCartItem& l : m_state.items)
        if (l.productId == productId)
            l = l.copyWith(received);
    emit changed();
}

void GrnCartNotifier::removeProduct(qint64 productId)
{
    if (saving())
        return;
    std::erase_if(m_state.items, [productId](const GrnCartItem& l) { return l.productId == productId; });
    emit changed();
}

// Does not test saving(), unlike the edits above. A cart with neither supplier nor lines stays
// silent, so views are not told of a change that did not happen.
void GrnCartNotifier::drop()
{
    if (!m_state.selectedSupplier && m_state.items.empty())
        return;
    m_state = GrnCartState{};
    emit changed();
}

} // namespace brovan
