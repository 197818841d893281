#pragma once

#include "core/utils/search_text.h"
#include "features/sales/data/counter_products.h"

#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace brovan {

// The counter's product tiles: the active products whose name contains the search text
// (letter case aside), in the stream's order. Names are folded once per delivered list,
// and a text that only grows narrows the previous matches instead of scanning all
// products again, so a keystroke over 100,000 products stays inside a frame. Each tile
// also shows the price the counter shows (wholesale when the flag is on and the
// product has one) and the quantity the cart holds of it.
class CounterProductGrid : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Roles {
        LocalIdRole = Qt::UserRole + 1,
        NameRole,
        PriceRole,
        InCartRole,
        CartQtyRole,
    };

    explicit CounterProductGrid(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A new list from the stream; the text filter applies to it at once.
    void setProducts(const std::vector<CounterProduct>* products);
    void setFilter(const QString& text);
    void setWholesale(bool on);
    // Product id → quantity in the cart.
    void setCartQuantities(QHash<qint64, double> quantities);

    const CounterProduct* productById(qint64 localId) const;
    const CounterProduct* productAt(int row) const;
    // Enter in the search box: the first product whose barcode or SKU is the text
    // exactly, else every product whose name contains it (letter case aside).
    std::vector<const CounterProduct*> matchesFor(const QString& text) const;
    // A scanned code: the first product whose barcode or SKU is the code exactly.
    const CounterProduct* byCode(const QString& code) const;

    double shownPrice(const CounterProduct& p) const;

signals:
    void countChanged();

private:
    void refilter(bool narrowOnly);

    const std::vector<CounterProduct>* m_products = nullptr;
    LoweredTexts m_names; // one per product, in the products' order
    bool m_idsAscending = true; // then found by a binary search, m_byId left empty
    QHash<qint64, int> m_byId; // local id → index into the products
    std::vector<int> m_rows; // indexes of the products shown
    QString m_filter; // folded
    bool m_wholesale = false;
    QHash<qint64, double> m_cartQty;
};

} // namespace brovan
