#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace brovan {

// What a document's line (a sale's, a return's, a purchase return's) starts with on the
// wire: its product, left out for a line typed in by hand, its words and how many. The
// price and the VAT follow in each document's own terms.
inline QJsonObject lineJsonHead(const std::optional<QString>& productId, const QString& description, double quantity)
{
    QJsonObject o;
    if (productId)
        o.insert(QStringLiteral("productId"), *productId);
    o.insert(QStringLiteral("description"), description);
    o.insert(QStringLiteral("quantity"), quantity);
    return o;
}

// Each of a document's lines (or payments) as it goes on the wire, in their order.
template <class Values>
QJsonArray jsonListOf(const Values& values)
{
    QJsonArray out;
    for (const auto& v : values)
        out.append(v.toJson());
    return out;
}

} // namespace brovan
