/*
 * Turns typed text into the rows of the product and customer pickers. A row is only a position in
 * the picker's own list, so new items or a new query go through recompute, which hands fresh
 * positions to takeMatches for one model reset. New prices or dues leave the matches as they are
 * and only have the shown rows read again. Positions mean nothing for another list, so whoever
 * replaces the items must recompute in the same call.
 */
#include "features/sales/providers/sale_pickers.h"

#include "core/utils/assign.h"
#include "core/utils/fmt.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

int MatchListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_matches.size());
}

void MatchListModel::setQuery(const QString& text)
{
    if (assignIfChanged(m_query, text))
        recompute();
}

int MatchListModel::matchAt(int row) const
{
    // Also catches an invalid model index, whose row is -1, so both data() methods can look the
    // item up before they test the index.
    if (row < 0 || row >= int(m_matches.size()))
        return -1;
    return m_matches[size_t(row)];
}

void MatchListModel::refreshShown(const QList<int>& roles)
{
    // With no rows the last index would be row -1, which is no valid range to announce.
    if (!m_matches.empty())
        emit dataChanged(index(0), index(int(m_matches.size()) - 1), roles);
}

ProductSearchModel::ProductSearchModel(QObject* parent) : MatchListModel(parent) { }

QVariant ProductSearchModel::data(const QModelIndex& index, int role) const
{
    const Product* p = productAt(index.row());
    if (!index.isValid() || !p)
        return {};
    switch (role) {
    case ProductIdRole:
        return p->id;
    case NameRole:
        return p->name;
    case SubtitleRole: {
        QStringList parts;
        if (p->sku && !p->sku->isEmpty())
            parts << *p->sku;
        if (p->barcode && !p->barcode->isEmpty())
            parts << *p->barcode;
        return parts.join(u" · "_s);
    }
    case PriceTextRole:
        // Until a price function is set, the product's own sale price stands in.
        return Fmt::money(m_price ? m_price(*p) : p->salePrice);
    default:
        return {};
    }
}

QHash<int, QByteArray> ProductSearchModel::roleNames() const
{
    return {{ProductIdRole, "productId"}, {NameRole, "name"}, {SubtitleRole, "subtitle"}, {PriceTextRole, "priceText"}};
}

const Product* ProductSearchModel::productAt(int row) const
{
    const int at = matchAt(row);
    // Points into m_products, so it holds only until the next setProducts.
    return at < 0 ? nullptr : &m_products[size_t(at)];
}

void ProductSearchModel::setProducts(std::vector<Product> products)
{
    // The three folded lists run parallel to m_products, one entry per product even where a code
    // is missing (an empty string), so that one position serves all four.
    m_products = std::move(products);
    m_names.clear();
    m_skus.clear();
    m_barcodes.clear();
    m_byCode.clear();
    m_names.reserve(m_products.size());
    m_skus.reserve(m_products.size());
    m_barcodes.reserve(m_products.size());
    for (size_t i = 0; i < m_products.size(); ++i) {
        const Product& p = m_products[i];
        m_names.push_back(p.name.toLower());
        m_skus.push_back(p.sku ? p.sku->toLower() : QString());
        m_barcodes.push_back(p.barcode ? p.barcode->toLower() : QString());
    }
    // The first product in catalogue order owns a code that several carry.
    QHash<QString, int> first;
    for (size_t i = 0; i < m_products.size(); ++i)
        for (const QString* code : {&m_skus[i], &m_barcodes[i]})
            if (!code->isEmpty() && !first.contains(*code))
                first.insert(*code, int(i));
    m_byCode = std::move(first);
    // Until this runs, the matches still hold positions of the former list, which may lie beyond
    // the end of a shorter new one.
    recompute();
}

void ProductSearchModel::setPriceFunction(std::function<double(const Product&)> price)
{
    m_price = std::move(price);
    refreshPrices();
}

void ProductSearchModel::refreshPrices()
{
    refreshShown({PriceTextRole});
}

void ProductSearchModel::recompute()
{
    const QString q = query().trimmed().toLower();
    std::vector<int> next;
    // Either -1 or 0, as a product found by its code is always put in the first row.
    int exact = -1;
    if (q.isEmpty()) {
        for (int i = 0; i < int(m_products.size()) && i < kEmptyLimit; ++i)
            next.push_back(i);
    } else {
        const auto code = m_byCode.constFind(q);
        if (code != m_byCode.constEnd()) {
            next.push_back(*code);
            exact = 0;
        }
        for (int i = 0; i < int(m_products.size()) && int(next.size()) < kQueryLimit + (exact == 0 ? 1 : 0); ++i) {
            // The exact product's code contains the query too, so without this skip it would be
            // listed twice.
            if (exact == 0 && i == next.front())
                continue;
            if (m_names[size_t(i)].contains(q) || m_skus[size_t(i)].contains(q) || m_barcodes[size_t(i)].contains(q))
                next.push_back(i);
        }
        // One exact product and 8 further matches make 9; the cut drops the last, leaving the
        // exact one and 7 others.
        if (int(next.size()) > kQueryLimit)
            next.resize(kQueryLimit);
    }
    // Set inside the reset, so that a view reading exactIndex on matchesChanged gets the row of
    // the new matches and not of the old ones.
    takeMatches(std::move(next), [this, exact] { m_exact = exact; });
}

CustomerPickerModel::CustomerPickerModel(QObject* parent) : MatchListModel(parent) { }

const Customer* CustomerPickerModel::customerAt(int row) const
{
    const int at = matchAt(row);
    // Points into the index's rows, so it must not be kept across setContacts.
    return at < 0 ? nullptr : &m_index.rows()[size_t(at)];
}

QString CustomerPickerModel::subtitleOf(const Customer& c)
{
    // Trimmed before the test, so an area of blanks alone gives way to the address.
    const QString area = c.areaZone.value_or(QString()).trimmed();
    const QString place = area.isEmpty() ? c.address.value_or(QString()).trimmed() : area;
    const QString phone = c.phone.value_or(QString()).trimmed();
    QStringList parts;
    if (!place.isEmpty())
        parts << place;
    if (!phone.isEmpty())
        parts << phone;
    return parts.join(u" · "_s);
}

QString CustomerPickerModel::dueText(double due)
{
    // A due of 0.004 gives no text, and -120.5 reads as 120.5; the sign is to be had from DueRole
    // only.
    return std::abs(due) <= 0.005 ? QString() : Fmt::moneyAbs(due);
}

QVariant CustomerPickerModel::data(const QModelIndex& index, int role) const
{
    const Customer* c = customerAt(index.row());
    if (!index.isValid() || !c)
        return {};
    switch (role) {
    case LocalIdRole:
        return c->id;
    case NameRole:
        return c->name;
    case SubtitleRole:
        return subtitleOf(*c);
    case WholesaleRole:
        // A contact without a tier counts as not wholesale.
        return c->tier.value_or(QString()) == u"wholesale"_s;
    case DueRole:
        return dueOf(*c);
    case DueTextRole:
        return dueText(dueOf(*c));
    default:
        return {};
    }
}

QHash<int, QByteArray> CustomerPickerModel::roleNames() const
{
    return {{LocalIdRole, "localId"}, {NameRole, "name"}, {SubtitleRole, "subtitle"}, {WholesaleRole, "wholesale"},
        {DueRole, "due"}, {DueTextRole, "dueText"}};
}

void CustomerPickerModel::setContacts(const std::vector<Customer>& contacts)
{
    m_index.reset(contacts);
    recompute();
}

void CustomerPickerModel::setDues(const DueMap& dues)
{
    m_dues = dues;
    // Only the two due roles are read again; the rows and their order stay, so a selection in the
    // view is not lost to a reset.
    refreshShown({DueRole, DueTextRole});
}

void CustomerPickerModel::setPartyType(const QString& type)
{
    if (assignIfChanged(m_partyType, type))
        recompute();
}

void CustomerPickerModel::recompute()
{
    PartyFilter f;
    f.query = query();
    std::vector<int> all = m_index.filter(m_partyType, f);
    // Blanks alone count as no query, so they get the 50 rows of the empty box and not 20.
    const size_t limit = query().trimmed().isEmpty() ? kEmptyLimit : kQueryLimit;
    // Only ever shortened: resizing 3 matches to 20 would add 17 zeros, each showing the first
    // contact again.
    if (all.size() > limit)
        all.resize(limit);
    takeMatches(std::move(all));
}

} // namespace brovan
