#pragma once

#include "features/inventory/data/product_model.h"

#include <QList>
#include <QString>
#include <QUrlQuery>
#include <optional>

namespace brovan {

// The query of the paged product list: filters, sort and page. Equal queries share one
// cached page.
struct ProductQuery {
    QString search;
    std::optional<QString> categoryId;
    std::optional<QString> productType;
    std::optional<QString> brand;
    std::optional<QString> stockState; // "in", "low" or "out"
    QString sortBy = QStringLiteral("name");
    QString sortOrder = QStringLiteral("ASC");
    int page = 1;
    int limit = 20;

    // The list screen's starting query: goods by name, 20 a page.
    static ProductQuery initial();
    QUrlQuery toQuery() const;
    bool operator==(const ProductQuery&) const = default;
};

size_t qHash(const ProductQuery& q, size_t seed = 0);

// The figures the list shows above its table.
struct ProductListSummary {
    qint64 count = 0;
    double totalQty = 0;
    double totalValue = 0;
    qint64 lowCount = 0;
    qint64 outCount = 0;
    static ProductListSummary fromJson(const QJsonObject& o);
    bool operator==(const ProductListSummary&) const = default;
};

struct ProductListPage {
    QList<ProductModel> products;
    ProductListSummary summary;
    int page = 1;
    qint64 total = 0;
    qint64 totalPages = 0;
    // The body of GET /inventory/products (not unwrapped).
    static ProductListPage fromBody(const QJsonValue& body, int queryPage);
};

} // namespace brovan
