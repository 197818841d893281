/*
 * Registers fixed assets and charges them one month of depreciation at a time. The overloads that
 * return a task copy their arguments into a lambda for m_db->run, which calls the static overload
 * of the same name with a connection; the static ones do the work inside a transaction. Creating
 * an asset first settles its code through freeAssetCode, then inserts the row and queues the JSON
 * built by assetPayload. A depreciation run counts the months already charged from the stored
 * accumulated total, so that total and the charge rows have to change together.
 */
#include "features/banking/data/fixed_asset_repository.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/sync/push/sync_helpers.h"
#include "core/sync/local_row_queue.h"
#include "core/utils/rounding.h"
#include "core/utils/business_day.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

FixedAssetRepository FixedAssetRepository::forCurrentDatabase()
{
    return FixedAssetRepository(databaseProvider());
}

LiveQuery<std::vector<FixedAsset>>* FixedAssetRepository::watchAssets(QObject* parent) const
{
    return m_db->watch(FixedAssetsTable(), u"ORDER BY purchase_date DESC, id DESC"_s, {}, parent);
}

LiveQuery<std::vector<qint64>>* FixedAssetRepository::watchChargedIn(QString period, QObject* parent) const
{
    // The lambda holds its own copy of the period because the live query still needs it after this
    // call has returned.
    auto* live = m_db->watchQuery<std::vector<qint64>>(
        [period](DbConnection& c) {
            std::vector<qint64> ids;
            // DISTINCT keeps an asset to one entry even if several charge rows carry the same
            // period.
            for (const SqlRow& r : c.query(u"SELECT DISTINCT asset_id FROM asset_depreciations WHERE period = ?"_s, {period}))
                ids.push_back(r.value(u"asset_id"_s).toLongLong());
            return ids;
        },
        parent);
    return live;
}

QCoro::Task<std::optional<FixedAsset>> FixedAssetRepository::getAsset(qint64 id) const
{
    return m_db->run([id](DbConnection& c) { return c.selectOneOrNull(FixedAssetsTable(), u"WHERE id = ?"_s, {id}); });
}

QCoro::Task<std::vector<AssetDepreciation>> FixedAssetRepository::getDepreciations(qint64 assetId) const
{
    return m_db->run([assetId](DbConnection& c) {
        return c.select(AssetDepreciationsTable(), u"WHERE asset_id = ? ORDER BY period DESC, id DESC"_s, {assetId});
    });
}

QJsonObject FixedAssetRepository::assetPayload(const FixedAsset& row)
{
    // Dates go out as calendar days without a time, the day being the one BusinessDay gives for
    // the stored moment.
    const auto day = [](const QDateTime& d) { return BusinessDay::dayOf(d).toString(u"yyyy-MM-dd"_s); };
    QJsonObject p = serverIdPayload(row.remoteId);
    p.insert(u"assetCode"_s, row.assetCode);
    p.insert(u"name"_s, row.name);
    // An unset optional field is left out of the payload instead of being sent as null; the
    // description and the disposal fields follow the same rule.
    if (row.nameBn)
        p.insert(u"nameBn"_s, *row.nameBn);
    p.insert(u"assetCategory"_s, row.assetCategory);
    p.insert(u"purchaseDate"_s, day(row.purchaseDate));
    p.insert(u"purchaseCost"_s, row.purchaseCost);
    p.insert(u"residualValue"_s, row.residualValue);
    p.insert(u"usefulLifeMonths"_s, row.usefulLifeMonths);
    p.insert(u"depreciationMethod"_s, row.depreciationMethod);
    p.insert(u"accumulatedDepreciation"_s, row.accumulatedDepreciation);
    if (row.description)
        p.insert(u"description"_s, *row.description);
    p.insert(u"status"_s, row.status);
    if (row.disposedDate)
        p.insert(u"disposedDate"_s, day(*row.disposedDate));
    if (row.disposalProceeds)
        p.insert(u"disposalProceeds"_s, *row.disposalProceeds);
    return p;
}

QString FixedAssetRepository::freeAssetCode(DbConnection& c, const QString& wanted)
{
    // A null scalar means the SELECT found no row, so the code is free.
    const auto taken = [&c](const QString& code) {
        return !c.scalar(u"SELECT 1 FROM fixed_assets WHERE asset_code = ? LIMIT 1"_s, {code}).isNull();
    };
    if (!taken(wanted))
        return wanted;
    // The clock's five digits repeat every 100,000 ms: step on to the next free code.
    bool ok = false;
    // Skips the three characters of "FA-", so "FA-00042" starts from 42. A code whose rest is not
    // a number starts from 0, which makes "FA-00001" the first one tried.
    const int start = wanted.mid(3).toInt(&ok);
    for (int step = 1; step <= 100000; ++step) {
        // The remainder wraps the search round: after "FA-99999" comes 100000 % 100000 = 0,
        // written "FA-00000". With 100,000 steps the search comes back to its starting number
        // last.
        const QString code = u"FA-"_s + QString::number(((ok ? start : 0) + step) % 100000).rightJustified(5, u'0');
        if (!taken(code))
            return code;
    }
    // Reached once all the steps have met taken codes: the wanted code then gets the number of
    // assets as a suffix.
    return wanted + u'-' + QString::number(c.scalar(u"SELECT COUNT(*) FROM fixed_assets"_s).toLongLong());
}

qint64 FixedAssetRepository::createAsset(DbConnection& c, FixedAssetsCompanion record)
{
    return c.transaction([&](DbConnection& t) {
        // The code is chosen in the same transaction as the insert, so the lookup and the row that
        // takes the code belong to one unit.
        record.assetCode = freeAssetCode(t, record.assetCode.present() ? record.assetCode.value() : QString());
        return insertAndQueueCreate<FixedAssetsTable>(t, record, u"FixedAsset"_s, assetPayload);
    });
}

QCoro::Task<qint64> FixedAssetRepository::createAsset(FixedAssetsCompanion record) const
{
    // The captured record stays as it is: the static overload takes its own copy and sets the code
    // there.
    return m_db->run([record](DbConnection& c) { return createAsset(c, record); });
}

// Checks run from cheap to specific, and nothing is written until all have passed, so each early
// return leaves the asset, its charges and the outbox unchanged.
DepreciationRun FixedAssetRepository::runDepreciation(DbConnection& c, qint64 assetId, const QString& period)
{
    return c.transaction([&](DbConnection& t) {
        const auto asset = t.selectOneOrNull(FixedAssetsTable(), u"WHERE id = ?"_s, {assetId});
        // A life of zero must stop here because the monthly share below divides by it.
        if (!asset || asset->status != u"active"_s || asset->usefulLifeMonths <= 0)
            return DepreciationRun::NothingToCharge;
        // One charge a month: a second run in the month would charge another month.
        if (!t.scalar(u"SELECT 1 FROM asset_depreciations WHERE asset_id = ? AND period = ? LIMIT 1"_s, {assetId, period})
                 .isNull())
            return DepreciationRun::AlreadyCharged;
        const double depreciable = asset->purchaseCost - asset->residualValue;
        // Written as a negated comparison so that a NaN is refused too. It also keeps a zero out
        // of the division that counts the charged months.
        if (!(depreciable > 0))
            return DepreciationRun::NothingToCharge;
        const double before = asset->accumulatedDepreciation;
        const int life = asset->usefulLifeMonths;
        // Exactly `life` charges: the months charged so far are read from what was
        // charged (each a life-th of the depreciable amount), and the last month takes the
        // remainder. Summing the charges leaves a hair of binary error (9.1e-13 after 60
        // months), which must not make a charge of its own.
        const double charged = std::llround(Rounding::snap(before * life / depreciable));
        // With a cost of 1,300, a residual value of 100 and a life of 12, the depreciable amount
        // is 1,200. An accumulated 300 then reads as 300 * 12 / 1200 = 3 months charged, and 1,200
        // reads as 12, which ends the charging.
        if (charged >= life)
            return DepreciationRun::NothingToCharge;
        // The last month goes straight to the depreciable amount instead of adding one more share.
        // For 1,000 over 3 months the first two charges are about 333.33 each, and the third is
        // whatever is missing from 1,000.
        double after = charged + 1 >= life ? depreciable : before + depreciable / double(life);
        if (after > depreciable)
            after = depreciable;
        // Taken as the difference of the two totals, so the stored charge matches what the
        // accumulated figure moves by.
        const double charge = after - before;
        if (charge <= 0)
            return DepreciationRun::NothingToCharge;
        // The last value is the book value after this charge: in the example of 1,300, the fourth
        // charge brings the total to 400 and leaves 900.
        t.insert(AssetDepreciationsCompanion::insert(assetId, period, charge, asset->purchaseCost - after));
        // The next run derives its month count from this total; without the update it would work
        // out the same month again under a new period.
        t.execute(u"UPDATE fixed_assets SET accumulated_depreciation = ? WHERE id = ?"_s, {after, assetId});
        // Under the asset's local id; the push fills in the asset's server id, waiting
        // for it when the asset has not reached the server yet.
        QJsonObject payload;
        const bool known = asset->remoteId && !asset->remoteId->isEmpty();
        if (known)
            payload.insert(u"remoteId"_s, *asset->remoteId);
        // An empty server id counts as none. The key is present either way, with an explicit null
        // while the id is unknown.
        payload.insert(u"assetId"_s, known ? QJsonValue(*asset->remoteId) : QJsonValue(QJsonValue::Null));
        payload.insert(u"period"_s, period);
        payload.insert(u"depreciationAmount"_s, charge);
        SyncHelpers::enqueueCreate(t, u"AssetDepreciation"_s, assetId, payload);
        return DepreciationRun::Charged;
    });
}

QCoro::Task<DepreciationRun> FixedAssetRepository::runDepreciation(qint64 assetId, QString period) const
{
    return m_db->run([assetId, period](DbConnection& c) { return runDepreciation(c, assetId, period); });
}

} // namespace brovan
