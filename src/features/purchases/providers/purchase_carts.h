#pragma once

#include "core/database/generated/catalogue.g.h"
#include "core/domain/line_cart.h"
#include "features/purchases/data/purchase_lines.h"
#include "features/sales/providers/document_cart.h"
#include "features/sales/providers/savable_cart.h"

#include <QObject>
#include <optional>
#include <vector>

namespace brovan {

// The purchase order being written: supplier, lines in first-added order, discount and
// tax as entered; totals unrounded.
struct PoCartState {
    std::optional<Customer> selectedSupplier;
    std::vector<PoCartItem> items;
    double discount = 0;
    double tax = 0;
    double subTotal() const;
    double grandTotal() const { return subTotal() - discount + tax; }
};

// The one purchase-order cart (poCartProvider): it outlives its form, and only a save
// or clear() empties it, or a database of another company (its lines name local ids).
// Adding a product again replaces its line at the same position. It is a document cart
// like the quotation's, which the form binds to (`documentCart`).
class PoCartNotifier : public QObject {
    Q_OBJECT
public:
    static PoCartNotifier& instance();

    PoCartState state() const { return stateOf(m_cart.state()); }
    // The order as a purchase-order cart state, from a document cart's state.
    static PoCartState stateOf(const DocumentCart::Cart::State& s);
    void setSupplier(const Customer& supplier);
    void addItemWithDetails(const Product& product, double quantity, double unitPrice);
    // 0 or less removes the line.
    void updateQuantity(qint64 productId, double quantity);
    // A negative or not finite price changes nothing.
    void updateUnitPrice(qint64 productId, double unitPrice);
    void removeProduct(qint64 productId);
    void setDiscount(double discount);
    void setTax(double tax);
    void clear();
    DocumentCart& documentCart() { return m_cart; }

signals:
    void changed();

private:
    PoCartNotifier();
    DocumentCart m_cart;
};

// The goods received note being written: supplier and lines in first-added order.
struct GrnCartState {
    std::optional<Customer> selectedSupplier;
    std::vector<GrnCartItem> items;
    double grandTotal() const;
};

// The one note cart (grnCartProvider), kept and frozen by its save like the order
// cart, so a form opened again meanwhile cannot store the same note (and its stock) a
// second time. Adding a product again changes nothing; a received quantity of 0 keeps
// its line (the shared line cart would remove it), and a negative one is the store's
// to refuse.
class GrnCartNotifier : public SavableCart {
    Q_OBJECT
public:
    static GrnCartNotifier& instance();

    const GrnCartState& state() const { return m_state; }
    void setSupplier(const Customer& supplier);
    // One received unit at the product's cost price.
    void addProduct(const Product& product);
    void updateQty(qint64 productId, double received);
    void removeProduct(qint64 productId);

private:
    GrnCartNotifier();
    void drop() override;
    GrnCartState m_state;
};

} // namespace brovan
