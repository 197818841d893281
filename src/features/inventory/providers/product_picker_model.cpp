/*
 * Serves a shared, read-only product list to a view through a vector of indexes, so filtering
 * copies no product. A new list gets one folded search text per product, and a new list or a
 * changed query rebuilds the indexes inside a model reset. The search texts line up with the
 * products by position, and the rows hold those positions, so the three must change together.
 */
#include "features/inventory/providers/product_picker_model.h"

#include "core/utils/assign.h"
#include "core/utils/search_text.h"

#include "core/domain/unit_library.h"
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "features/inventory/domain/catalogue_text.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

int ProductPickerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QHash<int, QByteArray> ProductPickerModel::roleNames() const
{
    return {{LocalIdRole, "localId"}, {NameRole, "name"}, {SkuRole, "sku"}, {BarcodeRole, "barcode"}, {UnitRole, "unit"},
        {StockRole, "currentStock"}, {SalePriceRole, "salePrice"}, {StockLineRole, "stockLine"}, {CostPriceRole, "costPrice"}};
}

QVariant ProductPickerModel::data(const QModelIndex& index, int role) const
{
    const Product* p = index.isValid() ? at(index.row()) : nullptr;
    if (!p)
        return {};
    switch (role) {
    case LocalIdRole:
        return p->id;
    case NameRole:
        return p->name;
    case SkuRole:
        return p->sku.value_or(QString());
    case BarcodeRole:
        return p->barcode.value_or(QString());
    case UnitRole:
        return p->unit;
    case StockRole:
        return p->currentStock;
    case SalePriceRole:
        return p->salePrice;
    case CostPriceRole:
        return p->costPrice;
    case StockLineRole:
        // Halves away from zero: 2.5 shows 3, -2.5 shows -3.
        return Localization::instance().t(u"ui_inventory.stock_qty_unit"_s,
            {{u"qty"_s, Fmt::localiseDigits(QString::number(qint64(std::round(p->currentStock))))}, {u"unit"_s, CatalogueText::unitName(p->unit)}});
    default:
        return {};
    }
}

const Product* ProductPickerModel::at(int row) const
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return nullptr;
    // The pointer aims into the shared list: a later setProducts may free it, so use it at once or
    // copy the product.
    return &(*m_products)[size_t(m_rows[size_t(row)])];
}

void ProductPickerModel::setProducts(std::vector<Product> products)
{
    setProducts(std::make_shared<const std::vector<Product>>(std::move(products)));
}

void ProductPickerModel::setProducts(std::shared_ptr<const std::vector<Product>> products)
{
    // A null list becomes an empty one, because the other methods dereference m_products without a
    // check.
    m_products = products ? std::move(products) : std::make_shared<const std::vector<Product>>();
    m_haystacks.clear();
    m_haystacks.reserve(m_products->size());
    for (const Product& p : *m_products) {
        QString h;
        h.reserve(p.name.size() + (p.sku ? p.sku->size() : 0) + (p.barcode ? p.barcode->size() : 0) + 2);
        appendNormText(h, p.name);
        // Both separators are written even when a field is absent: name "tea", no SKU and barcode
        // "89" give "tea\x1f\x1f89".
        h += u'\x1f';
        if (p.sku)
            appendNormText(h, *p.sku);
        h += u'\x1f';
        if (p.barcode)
            appendNormText(h, *p.barcode);
        m_haystacks.push_back(std::move(h));
    }
    // The old rows index the previous list and could run past the end of a shorter one.
    refilter();
}

void ProductPickerModel::setFilter(const QString& text)
{
    // The party filter's fold: ড় typed as one letter finds ড + nukta, a joiner left out
    // still finds র‍্যাব.
    const QString q = normText(text);
    if (assignIfChanged(m_query, q))
        refilter();
}

void ProductPickerModel::refilter()
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(m_products->size());
    // The separator never occurs in a query's text, so a match never spans two fields.
    for (size_t i = 0; i < m_products->size(); ++i)
        if (m_query.isEmpty() || m_haystacks[i].contains(m_query))
            m_rows.push_back(int(i));
    endResetModel();
    emit countChanged();
}

const Product* ProductPickerModel::findByCode(const QString& code) const
{
    // Compares the raw code, not the folded text, so case and spaces count. List order decides
    // between products: an earlier SKU match wins over a later barcode match.
    for (const Product& p : *m_products)
        if ((p.barcode && *p.barcode == code) || (p.sku && *p.sku == code))
            return &p;
    return nullptr;
}

} // namespace brovan
