/*
 * Labels categories and searches them through a flat index by id. breadcrumb looks up each id of a
 * category's path in that index, and searchCategories matches the query's words against the
 * breadcrumbs in both languages. The index holds copies and is passed in by the caller, so it has
 * to be built again when the categories change.
 */
#include "features/inventory/data/category_tree.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace brovan::CategoryTree {

Index indexById(const QList<ProductCategory>& categories)
{
    Index index;
    index.reserve(categories.size());
    for (const ProductCategory& c : categories)
        index.insert(c.id, c);
    return index;
}

QString categoryLabel(const ProductCategory& category, const QString& language)
{
    if (language == u"bn"_s && category.nameBn && !category.nameBn->isEmpty())
        return *category.nameBn;
    return category.name;
}

QString breadcrumb(const ProductCategory& category, const QString& language, const Index& index)
{
    QStringList labels;
    // Empty parts are dropped, so "/1/7/" gives the ids 1 and 7. An id the index lacks is skipped,
    // which shortens the trail.
    for (const QString& id : category.path.split(u'/', Qt::SkipEmptyParts)) {
        const auto it = index.constFind(id);
        if (it != index.cend())
            labels.append(categoryLabel(*it, language));
    }
    return labels.isEmpty() ? categoryLabel(category, language) : labels.join(u" \u203A "_s);
}

QList<ProductCategory> searchCategories(const QList<ProductCategory>& categories, const QString& query, const Index& index)
{
    const QString q = query.trimmed().toLower();
    // A blank query filters nothing out.
    if (q.isEmpty())
        return categories;
    static const QRegularExpression blanks(u"\\s+"_s);
    const QStringList tokens = q.split(blanks, Qt::SkipEmptyParts);
    QList<ProductCategory> out;
    for (const ProductCategory& c : categories) {
        const QString hay = (breadcrumb(c, u"bn"_s, index) + u' ' + breadcrumb(c, u"en"_s, index) + u' ' + c.name + u' '
            + c.nameBn.value_or(QString()))
                                .toLower();
        // Tokens match as substrings in any order: "shi men" finds "Men › Shirt".
        if (std::all_of(tokens.begin(), tokens.end(), [&hay](const QString& t) { return hay.contains(t); }))
            out.append(c);
    }
    return out;
}

} // namespace brovan::CategoryTree
