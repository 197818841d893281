#pragma once

#include "core/database/generated/documents.g.h"
#include "core/database/live_query.h"
#include "features/purchases/data/purchase_lines.h"

#include <QCoroTask>
#include <QJsonObject>
#include <vector>

namespace brovan {

class AppDatabase;
class DbConnection;

// Local goods received notes. A new note is written with its lines, the stock-in of
// every tracked product (through StockLedger, movements of reference type "grn") and
// its outbox row ("GRN" CREATE) in one transaction: no reader ever sees the note
// without its stock, or the stock without the note.
class GrnRepository {
public:
    explicit GrnRepository(AppDatabase& db) : m_db(&db) { }

    // Gives the new note's local id. A missing product or a negative received quantity
    // fails it all.
    QCoro::Task<qint64> createGrnWithItems(GoodsReceivedNotesCompanion header, std::vector<GrnItemsCompanion> lines) const;
    QCoro::Task<std::vector<GrnItem>> getItemsForGrn(qint64 grnId) const;
    // All notes, newest first.
    LiveQuery<std::vector<GoodsReceivedNote>>* watchGrns(QObject* parent) const;

    // On the worker, inside the caller's transaction.
    static qint64 writeGrn(DbConnection& c, const GoodsReceivedNotesCompanion& header, const std::vector<GrnItemsCompanion>& lines);
    // The outbox payload. Each line keeps its product's local id ("productLocalId"), so
    // the push can name a product made offline once it has reached the server (and
    // waits until then); the local id itself is never sent.
    static QJsonObject payload(DbConnection& c, const GoodsReceivedNote& header, const std::vector<GrnItem>& lines);

private:
    AppDatabase* m_db;
};

// Numbers a new note on the device ("GRN-…"), totals it and hands it to the repository.
class GrnService {
public:
    explicit GrnService(GrnRepository repository) : m_repository(repository) { }

    // Gives the new note's local id.
    QCoro::Task<qint64> createGrn(std::vector<GrnCartItem> items, qint64 supplierId) const;

    static double total(const std::vector<GrnCartItem>& items);
    static std::vector<GrnItemsCompanion> lines(const std::vector<GrnCartItem>& items);

private:
    GrnRepository m_repository;
};

} // namespace brovan
