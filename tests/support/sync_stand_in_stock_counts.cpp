// A count-based server's stock: a stock adjustment line that states a counted quantity
// sets the product's level to it, whatever the level was (so a sale that arrives after
// the count it was counted in takes its quantity off again: the sale's own booking,
// bookInvoiceStock, takes it, once). Only products whose row holds a level are kept.
#include "support/sync_stand_in.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

void SyncStandIn::setCountedStock(const std::string& collection, const QJsonObject& body)
{
    if (collection != "/inventory/stock-adjustments")
        return;
    for (const QJsonValue& e : body.value(u"items"_s).toArray()) {
        const QJsonObject line = e.toObject();
        const QJsonValue counted = line.value(u"countedQty"_s);
        const std::string product = line.value(u"productId"_s).toString().toStdString();
        if (!counted.isDouble() || product.empty())
            continue;
        auto& products = m_rows["products"];
        const auto it = products.find(product);
        if (it == products.end())
            continue;
        it->second.insert(u"current_stock"_s, counted.toDouble());
        // The record answers the product's own read and is the base of later edits: it
        // keeps the counted figure too, or an edit would write the old stock back.
        if (const auto rec = m_records.find(product); rec != m_records.end())
            rec->second.body.insert(u"currentStock"_s, counted.toDouble());
        append("products", "U", product, it->second);
    }
}

} // namespace brovan::test
