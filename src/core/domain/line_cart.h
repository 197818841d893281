#pragma once

#include "core/database/generated/catalogue.g.h"

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace brovan {

// What adding a product that already has a line in the cart does.
enum class AddAgain {
    // The new quantity and price take the line's place, at its position (quotations,
    // sales orders, purchase orders).
    Replace,
    // One more unit at the line's own cost; the price given is ignored (purchases).
    OneMoreUnit,
    // Nothing changes (goods received notes).
    Ignore,
};

// One line of a document cart: the product it stands for (the key: one line per
// product), its name when the line was made, and total = quantity x unit price,
// recomputed on every change and never rounded.
struct CartLine {
    qint64 productId = 0;
    QString name;
    double quantity = 0;
    double unitPrice = 0;
    double total = 0;
    bool operator==(const CartLine&) const = default;
};

// The document being written: its party (customer or supplier), its lines in the order
// their products were first added, a bill discount and a tax amount. Totals are worked
// out on demand from the lines.
template <typename Line = CartLine>
struct LineCartState {
    std::optional<Customer> party;
    std::vector<Line> items;
    double discount = 0;
    double tax = 0;

    double subTotal() const
    {
        double sum = 0.0;
        for (const Line& l : items)
            sum += l.total;
        return sum;
    }
    double grandTotal() const { return subTotal() - discount + tax; }
    bool operator==(const LineCartState& o) const
    {
        const bool sameParty = party.has_value() == o.party.has_value() && (!party || party->id == o.party->id);
        return sameParty && items == o.items && discount == o.discount && tax == o.tax;
    }
};

// The one cart of document lines that every document form uses (quotation, sales order,
// purchase, purchase order, goods received note); `Rule` is what adding a product again
// does. `Line` is CartLine or any line type with the same fields (productId, name,
// quantity, unitPrice, total); other fields of a new line keep their defaults.
//
// Each operation gives true when it changed the state, so a holder announces changes
// only when there are some. Prices that are negative or not finite are ignored, as are
// quantities that are not finite; a quantity of 0 or less removes the line. A discount
// or tax that is not a finite number counts as 0 (it comes from typed text).
template <AddAgain Rule, typename Line = CartLine>
class LineCart {
public:
    using State = LineCartState<Line>;

    const State& state() const { return m_state; }

    static bool usablePrice(double price) { return std::isfinite(price) && price >= 0; }

    bool add(const Product& product, double quantity, double unitPrice)
    {
        return add(product.id, product.name, quantity, unitPrice);
    }
    bool add(qint64 productId, const QString& name, double quantity, double unitPrice)
    {
        if (!usablePrice(unitPrice) || !std::isfinite(quantity))
            return false;
        auto it = find(productId);
        if (it == m_state.items.end()) {
            m_state.items.push_back(makeLine(productId, name, quantity, unitPrice));
            return true;
        }
        if constexpr (Rule == AddAgain::Replace) {
            *it = makeLine(productId, name, quantity, unitPrice);
            return true;
        } else if constexpr (Rule == AddAgain::OneMoreUnit) {
            it->quantity += 1;
            it->total = it->quantity * it->unitPrice;
            return true;
        } else {
            return false;
        }
    }

    bool updateQuantity(qint64 productId, double quantity)
    {
        if (!std::isfinite(quantity))
            return false;
        if (quantity <= 0)
            return removeProduct(productId);
        auto it = find(productId);
        if (it == m_state.items.end())
            return false;
        it->quantity = quantity;
        it->total = quantity * it->unitPrice;
        return true;
    }

    bool updateUnitPrice(qint64 productId, double unitPrice)
    {
        if (!usablePrice(unitPrice))
            return false;
        auto it = find(productId);
        if (it == m_state.items.end())
            return false;
        it->unitPrice = unitPrice;
        it->total = it->quantity * unitPrice;
        return true;
    }

    bool removeProduct(qint64 productId)
    {
        const auto before = m_state.items.size();
        std::erase_if(m_state.items, [productId](const Line& l) { return l.productId == productId; });
        return m_state.items.size() != before;
    }

    // None keeps the party chosen before: the forms replace a party, only clear() drops it.
    bool setParty(std::optional<Customer> party)
    {
        if (!party)
            return false;
        m_state.party = std::move(party);
        return true;
    }
    bool setDiscount(double amount) { return setAmount(m_state.discount, amount); }
    bool setTax(double amount) { return setAmount(m_state.tax, amount); }

    bool clear()
    {
        if (m_state == State{})
            return false;
        m_state = State{};
        return true;
    }

private:
    static Line makeLine(qint64 productId, const QString& name, double quantity, double unitPrice)
    {
        Line l{};
        l.productId = productId;
        l.name = name;
        l.quantity = quantity;
        l.unitPrice = unitPrice;
        l.total = quantity * unitPrice;
        return l;
    }
    static bool setAmount(double& slot, double amount)
    {
        const double v = std::isfinite(amount) ? amount : 0.0;
        if (v == slot)
            return false;
        slot = v;
        return true;
    }
    typename std::vector<Line>::iterator find(qint64 productId)
    {
        return std::find_if(
            m_state.items.begin(), m_state.items.end(), [productId](const Line& l) { return l.productId == productId; });
    }

    State m_state;
};

} // namespace brovan
