#pragma once

#include "core/network/json_read.h"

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

// The lines of a document looked up for a return (a sale, a goods received note) as the
// server lists them under "items", objects only, in order; none without a list. Each
// line's product, words and what earlier returns took back ("returnedQuantity", and
// whether the server says so at all) read alike; `readTerms(line, item)` reads what the
// line came in at, in the document's own terms.
template <class Line, class ReadTerms>
QList<Line> returnableLinesOf(const QJsonObject& document, ReadTerms readTerms)
{
    QList<Line> out;
    const QJsonValue items = document.value(QStringLiteral("items"));
    if (!items.isArray())
        return out;
    for (const QJsonObject& item : JsonRead::objects(items.toArray())) {
        Line line;
        line.productId = JsonRead::looseTextOrNone(item.value(QStringLiteral("productId")));
        line.description = JsonRead::looseText(item.value(QStringLiteral("description")));
        line.quantityReturned = JsonRead::number(item.value(QStringLiteral("returnedQuantity")));
        line.returnedGiven = item.contains(QStringLiteral("returnedQuantity"));
        readTerms(line, item);
        out.append(line);
    }
    return out;
}

} // namespace brovan
