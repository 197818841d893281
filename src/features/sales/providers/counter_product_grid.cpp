/*
 * Presents the products that match a search text as list rows, each row an index into a product
 * vector that this model borrows and does not own. setProducts() and setFilter() both rebuild the
 * rows through refilter(), which resets the model, while setWholesale() and setCartQuantities()
 * keep the rows and announce only the roles that changed. The vector must stay alive and unchanged
 * until the next setProducts() call, because the rows, the folded names and the id map all rely on
 * its positions.
 */
#include "features/sales/providers/counter_product_grid.h"

#include "core/utils/assign.h"
#include "core/utils/fmt.h"

#include <cmath>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

CounterProductGrid::CounterProductGrid(QObject* parent) : QAbstractListModel(parent) { }

int CounterProductGrid::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QHash<int, QByteArray> CounterProductGrid::roleNames() const
{
    return {{LocalIdRole, "localId"}, {NameRole, "name"}, {PriceRole, "price"}, {InCartRole, "inCart"},
        {CartQtyRole, "cartQty"}};
}

double CounterProductGrid::shownPrice(const CounterProduct& p) const
{
    // A wholesale price of 0 means the product has none: with the flag on, wholesale 0 and sale
    // price 12 show 12.
    return m_wholesale && p.wholesalePrice > 0 ? p.wholesalePrice : p.salePrice;
}

QVariant CounterProductGrid::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()) || !m_products)
        return {};
    const CounterProduct& p = (*m_products)[size_t(m_rows[size_t(index.row())])];
    switch (role) {
    case LocalIdRole:
        return p.id;
    case NameRole:
        return p.name;
    case PriceRole:
        return Fmt::money(shownPrice(p));
    case InCartRole:
        return m_cartQty.contains(p.id);
    case CartQtyRole: {
        const auto it = m_cartQty.constFind(p.id);
        return it == m_cartQty.constEnd() ? QString() : u"×"_s + Fmt::qty(*it);
    }
    default:
        return {};
    }
}

void CounterProductGrid::setProducts(const std::vector<CounterProduct>* products)
{
    m_products = products;
    m_names.reset(0, 0);
    m_byId.clear();
    m_idsAscending = true;
    if (products) {
        qsizetype length = 0;
        for (const CounterProduct& p : *products)
            length += p.name.size();
        m_names.reset(products->size(), length);
        for (size_t i = 0; i < products->size(); ++i) {
            m_names.append((*products)[i].name);
            // Strictly ascending: ids 2, 5, 9 keep the flag, while 2, 5, 5 or 5, 2 drop it. The
            // map built below then holds a repeated id at its last position.
            m_idsAscending = m_idsAscending && (i == 0 || (*products)[i - 1].id < (*products)[i].id);
        }
        // The counter's list comes ordered by id: a look-up is a binary search then,
        // with no map to build per delivered list.
        if (!m_idsAscending) {
            m_byId.reserve(qsizetype(products->size()));
            for (size_t i = 0; i < products->size(); ++i)
                m_byId.insert((*products)[i].id, int(i));
        }
    }
    // The old rows are positions in the previous vector, so they cannot be narrowed and every new
    // name is checked.
    refilter(false);
}

void CounterProductGrid::setFilter(const QString& text)
{
    const QString folded = text.toLower();
    if (folded == m_filter)
        return;
    // Going from "mi" to "mil" narrows, and so does "il" to "mil", since containing the old text
    // is enough. Going back from "mil" to "mi" needs the full scan, as products dropped earlier
    // may match again.
    const bool narrows = !m_filter.isEmpty() && folded.contains(m_filter);
    m_filter = folded;
    refilter(narrows);
}

void CounterProductGrid::refilter(bool narrowOnly)
{
    std::vector<int> rows;
    if (m_products) {
        if (m_filter.isEmpty()) {
            rows.resize(m_products->size());
            for (size_t i = 0; i < rows.size(); ++i)
                rows[i] = int(i);
        } else if (narrowOnly) {
            // Every match of the longer text is a match of the shorter one.
            rows.reserve(m_rows.size());
            for (int i : m_rows)
                if (m_names.has(size_t(i), m_filter))
                    rows.push_back(i);
        } else {
            for (size_t i = 0; i < m_products->size(); ++i)
                if (m_names.has(i, m_filter))
                    rows.push_back(int(i));
        }
    }
    // Compared before the move below replaces m_rows. Different rows in the same number still
    // reset the model but emit no countChanged().
    const bool countMoves = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countMoves)
        emit countChanged();
}

void CounterProductGrid::setWholesale(bool on)
{
    if (!assignIfChanged(m_wholesale, on))
        return;
    // Without rows the last index would be row -1, so nothing is announced; the stored flag
    // applies to rows that come later.
    if (!m_rows.empty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {PriceRole});
}

void CounterProductGrid::setCartQuantities(QHash<qint64, double> quantities)
{
    if (!assignIfChanged(m_cartQty, std::move(quantities)))
        return;
    if (!m_rows.empty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {InCartRole, CartQtyRole});
}

const CounterProduct* CounterProductGrid::productById(qint64 localId) const
{
    if (!m_products)
        return nullptr;
    if (m_idsAscending) {
        // lower_bound() stops at the first id not below the one sought, so the id has to be
        // compared again: looking for 7 among 2, 5, 9 lands on 9 and must give null.
        const auto it = std::lower_bound(m_products->begin(), m_products->end(), localId,
            [](const CounterProduct& p, qint64 id) { return p.id < id; });
        return it == m_products->end() || it->id != localId ? nullptr : &*it;
    }
    const auto it = m_byId.constFind(localId);
    return it == m_byId.constEnd() ? nullptr : &(*m_products)[size_t(*it)];
}

const CounterProduct* CounterProductGrid::productAt(int row) const
{
    if (!m_products || row < 0 || row >= int(m_rows.size()))
        return nullptr;
    // Two steps: the visible row gives the position in the product vector, and that gives the
    // product. A caller must not keep the pointer past the next setProducts().
    return &(*m_products)[size_t(m_rows[size_t(row)])];
}

const CounterProduct* CounterProductGrid::byCode(const QString& code) const
{
    if (!m_products || code.isEmpty())
        return nullptr;
    for (const CounterProduct& p : *m_products)
        if (((p.barcode && *p.barcode == code) || (p.sku && *p.sku == code)))
            return &p;
    return nullptr;
}

std::vector<const CounterProduct*> CounterProductGrid::matchesFor(const QString& text) const
{
    std::vector<const CounterProduct*> out;
    if (!m_products)
        return out;
    // An exact code wins alone, even when other names contain the same text. Both searches cover
    // the whole product list, whatever filter the tiles have at the moment.
    if (const CounterProduct* exact = byCode(text)) {
        out.push_back(exact);
        return out;
    }
    const QString folded = text.toLower();
    for (size_t i = 0; i < m_products->size(); ++i)
        if (m_names.has(i, folded))
            out.push_back(&(*m_products)[i]);
    return out;
}

} // namespace brovan
