#pragma once

#include "core/database/generated/ledger.g.h"
#include "core/database/live_query.h"

#include <QCoroTask>
#include <QJsonObject>
#include <optional>
#include <vector>

namespace brovan {

class AppDatabase;
class DbConnection;

// What a monthly depreciation run did.
enum class DepreciationRun {
    Charged,
    NothingToCharge, // not here, not active, no life, or nothing left to charge
    AlreadyCharged,  // the asset already has a charge for that month
};

// The fixed-asset register and its straight-line depreciation, one month per run, in
// doubles at full precision and without tolerance. Each write and its outbox row are
// one transaction.
class FixedAssetRepository {
public:
    explicit FixedAssetRepository(AppDatabase& db) : m_db(&db) { }
    static FixedAssetRepository forCurrentDatabase();

    // Newest purchase first.
    LiveQuery<std::vector<FixedAsset>>* watchAssets(QObject* parent) const;
    // The assets charged for a month ("yyyy-MM"), live.
    LiveQuery<std::vector<qint64>>* watchChargedIn(QString period, QObject* parent) const;
    QCoro::Task<std::optional<FixedAsset>> getAsset(qint64 id) const;
    // One read, the latest month first.
    QCoro::Task<std::vector<AssetDepreciation>> getDepreciations(qint64 assetId) const;

    // A code already in use ("FA-" and five digits) is replaced by the next free one.
    QCoro::Task<qint64> createAsset(FixedAssetsCompanion record) const;
    static qint64 createAsset(DbConnection& c, FixedAssetsCompanion record);
    QCoro::Task<DepreciationRun> runDepreciation(qint64 assetId, QString period) const;
    static DepreciationRun runDepreciation(DbConnection& c, qint64 assetId, const QString& period);

    static QString freeAssetCode(DbConnection& c, const QString& wanted);
    static QJsonObject assetPayload(const FixedAsset& row);

private:
    AppDatabase* m_db;
};

} // namespace brovan
