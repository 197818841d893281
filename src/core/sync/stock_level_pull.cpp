/*
 * Reads id and quantity pairs out of a server answer, then writes them to the local products as
 * absolute figures, matched by remote_id.
 */
#include "core/sync/stock_level_pull.h"

#include "core/database/db_connection.h"
#include "core/sync/json_coerce.h"
#include "core/sync/sync_helpers.h"

#include <QJsonObject>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

std::vector<std::pair<QString, double>> StockLevelPull::levelsFrom(const QJsonValue& body)
{
    std::vector<std::pair<QString, double>> out;
    for (const QJsonValue& e : extractList(body)) {
        if (!e.isObject())
            continue;
        const QJsonObject o = e.toObject();
        const auto id = coerceStr(o.value(u"id"_s));
        const auto qty = jsonTextForm(o.value(u"stockQty"_s));
        if (!id || !qty)
            continue;
        bool ok = false;
        const double d = qty->trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(d))
            continue;
        out.emplace_back(*id, d);
    }
    return out;
}

int StockLevelPull::apply(DbConnection& c, const std::vector<std::pair<QString, double>>& levels)
{
    return c.transaction([&](DbConnection& t) {
        if (SyncHelpers::hasUnsyncedStockMovement(t))
            return 0;
        int updated = 0;
        // An id that matches no local product changes no row and adds 0 to the count; for a
        // repeated id the last pair wins.
        for (const auto& [id, qty] : levels)
            updated += t.execute(u"UPDATE products SET current_stock = ? WHERE remote_id = ?"_s, {qty, id});
        return updated;
    });
}

} // namespace brovan
