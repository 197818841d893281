#pragma once

#include "features/inventory/data/product_category.h"

#include <QHash>
#include <QList>
#include <QString>

namespace brovan {

// Categories are shown by their breadcrumb (the labels along their path) and found by
// searching breadcrumbs; the client never builds the tree as nodes.
namespace CategoryTree {

using Index = QHash<QString, ProductCategory>;

// A later category with the same id replaces an earlier one.
Index indexById(const QList<ProductCategory>& categories);
// "bn": the Bengali name when set, else the name; any other language: the name.
QString categoryLabel(const ProductCategory& category, const QString& language);
// The labels of the path's known ids joined with " › ", or the category's own label.
QString breadcrumb(const ProductCategory& category, const QString& language, const Index& index);
// Every token of the query must occur in the category's breadcrumbs or names.
QList<ProductCategory> searchCategories(const QList<ProductCategory>& categories, const QString& query, const Index& index);

} // namespace CategoryTree

} // namespace brovan
