#pragma once

#include "core/database/app_database.h"
#include "core/database/generated/ledger.g.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace brovan {

// The server's exchange rates (taka for one unit of a currency, per date) and their
// local copy in exchange_rates, which keeps the last known rates visible offline. Rates
// are written on the server only; the copy is filled from its answers, never queued.
class ExchangeRateApi {
public:
    explicit ExchangeRateApi(AppDatabase& db) : m_db(db) { }

    // Fetches the list and makes it the whole truth of the server's rows, in one
    // transaction: each usable rate cached, every row with a server id the list did not
    // give (usable) removed; rows without a server id stay. Gives the count of distinct
    // server ids cached. Errors reach the caller, and then nothing changed.
    QCoro::Task<int> refresh();
    // Posts a rate for the date and caches the server's answer. Errors reach the caller.
    QCoro::Task<void> create(QString currency, QDateTime date, double rate);
    // Every cached row, latest effective date first, then the highest local id.
    LiveQuery<std::vector<ExchangeRate>>* watchCached(QObject* parent);

    // One server rate object written by its server id (a look-up, then an insert or an
    // update); none, and nothing written, when an id, currency, rate or date is missing
    // or unreadable.
    static std::optional<QString> cacheOn(DbConnection& c, const QJsonObject& rate);
    // Per upper-case currency, the row to show: the first in the given order (that of
    // watchCached), a row known to the server winning over a device-only one.
    static QHash<QString, ExchangeRate> latestRatesByCurrency(const std::vector<ExchangeRate>& rows);

private:
    AppDatabase& m_db;
};

} // namespace brovan
