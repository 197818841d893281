/*
 * Writes a product list request as URL parameters and reads the page that comes back. A
 * ProductQuery goes out through toQuery and can serve as a hash key; ProductListPage::fromBody
 * then takes the products, the summary and the paging figures from the whole answer body, with the
 * page asked for as a fallback.
 */
#include "features/inventory/data/product_query.h"

#include "features/inventory/data/catalogue_json.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace CatalogueJson;

ProductQuery ProductQuery::initial()
{
    ProductQuery q;
    q.productType = u"goods"_s;
    return q;
}

QUrlQuery ProductQuery::toQuery() const
{
    QUrlQuery q;
    if (!search.isEmpty())
        q.addQueryItem(u"search"_s, search);
    // An unset filter and an empty one are both left out, so either way the server gets no
    // condition for it.
    const auto optional = [&q](const QString& key, const std::optional<QString>& v) {
        if (v && !v->isEmpty())
            q.addQueryItem(key, *v);
    };
    optional(u"categoryId"_s, categoryId);
    optional(u"productType"_s, productType);
    optional(u"brand"_s, brand);
    optional(u"stockState"_s, stockState);
    q.addQueryItem(u"sortBy"_s, sortBy);
    q.addQueryItem(u"sortOrder"_s, sortOrder);
    q.addQueryItem(u"page"_s, QString::number(page));
    q.addQueryItem(u"limit"_s, QString::number(limit));
    return q;
}

// The prefix keeps an unset filter apart from an empty one: unset gives "0", empty gives "1" and
// the text "0" gives "10". Queries that compare equal must hash alike, so a field added here must
// also count in the comparison.
size_t qHash(const ProductQuery& q, size_t seed)
{
    const auto opt = [](const std::optional<QString>& v) { return v ? u"1"_s + *v : u"0"_s; };
    return qHashMulti(seed, q.search, opt(q.categoryId), opt(q.productType), opt(q.brand), opt(q.stockState), q.sortBy,
        q.sortOrder, q.page, q.limit);
}

ProductListSummary ProductListSummary::fromJson(const QJsonObject& o)
{
    ProductListSummary s;
    readJsonMembers<CatalogueReads>(o, s,
        {{u"count", &ProductListSummary::count}, {u"totalQty", &ProductListSummary::totalQty},
            {u"totalValue", &ProductListSummary::totalValue}, {u"lowCount", &ProductListSummary::lowCount},
            {u"outCount", &ProductListSummary::outCount}});
    return s;
}

ProductListPage ProductListPage::fromBody(const QJsonValue& body, int queryPage)
{
    const QJsonObject o = body.isObject() ? body.toObject() : QJsonObject();
    ProductListPage page;
    for (const QJsonValue& e : listOrNull(o.value(u"data"_s), u"the product list"_s))
        if (e.isObject())
            page.products.append(ProductModel::fromJson(e.toObject()));
    page.summary = ProductListSummary::fromJson(objectOrNull(o.value(u"summary"_s), u"\"summary\""_s));
    const QJsonObject meta = objectOrNull(o.value(u"meta"_s), u"\"meta\""_s);
    const qint64 p = wholeNumber(meta.value(u"page"_s));
    // A page read as 0 counts as not stated: if page 3 was asked for, the result is then page 3.
    page.page = p != 0 ? int(p) : queryPage;
    // The server's figure, not the number of products read above, which skips elements that are
    // not objects.
    page.total = wholeNumber(meta.value(u"total"_s));
    page.totalPages = wholeNumber(meta.value(u"totalPages"_s));
    return page;
}

} // namespace brovan
