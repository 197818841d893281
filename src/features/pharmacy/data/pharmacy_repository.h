#pragma once

#include "core/database/generated/catalogue.g.h"
#include "core/database/generated/verticals.g.h"
#include "core/database/live_query.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <vector>

namespace brovan {

class AppDatabase;
class DbConnection;

// What the expiry list shows of a batch. Read alone, so the list does not decode the
// batch's other six columns (its server id, sync state and received and cost figures)
// for every row.
struct ExpiringBatchLine {
    qint64 id = 0;
    QString productName;
    QString batchNumber;
    QDateTime expiryDate;
    double quantity = 0;
    double mrp = 0;
};

// The expiry list's batches as read: the figures per batch, the two texts as the file's
// UTF-8 bytes side by side in one buffer. A list of 20,000 batches makes a few
// allocations instead of two per batch, and only the tiles shown decode their texts
// (and make their local dates).
class ExpiringBatchLines {
public:
    size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    qint64 id(size_t i) const { return m_rows[i].id; }
    // The batch decoded, as the list shows it.
    ExpiringBatchLine at(size_t i) const;

    void append(qint64 id, QByteArrayView productName, QByteArrayView batchNumber, qint64 expirySecs, double quantity,
        double mrp);

private:
    struct Row {
        qint64 id;
        qint64 expirySecs;
        double quantity;
        double mrp;
        qsizetype textAt; // the product name, the batch number right after it
        int nameSize;
        int batchSize;
    };
    std::vector<Row> m_rows;
    QByteArray m_texts;
};

// The pharmacy's batches of medicine: written here first, with the product's stock
// raised in the same transaction and the batch's CREATE queued with it.
class PharmacyRepository {
public:
    explicit PharmacyRepository(AppDatabase& db) : m_db(&db) { }
    static PharmacyRepository forCurrentDatabase();

    static qint64 createBatch(DbConnection& c, const PharmacyBatchesCompanion& batch);
    QCoro::Task<qint64> createBatch(PharmacyBatchesCompanion batch) const;
    // Every batch, earliest expiry first, empty ones too.
    LiveQuery<std::vector<PharmacyBatch>>* watchBatches(QObject* parent) const;
    // Batches with stock whose expiry lies before now + days × 24 h, earliest first;
    // those already expired with stock left among them.
    static std::vector<PharmacyBatch> expiringBatches(DbConnection& c, int days, const QDateTime& now);
    // Their condition and order ("WHERE ... ORDER BY ..."), one bound value: the limit in
    // Unix seconds. Worded as the stocked batches' index states it, which serves it alone.
    static QString expiringBatchesTail();
    QCoro::Task<std::vector<PharmacyBatch>> getExpiringBatches(int days) const;
    // The same batches, as the expiry list shows them; and how many there are.
    static ExpiringBatchLines expiringLines(DbConnection& c, int days, const QDateTime& now);
    QCoro::Task<ExpiringBatchLines> getExpiringLines(int days) const;
    QCoro::Task<qint64> countExpiring(int days) const;

    // The batch's outbox payload. The product goes by local id and is named by its
    // server id when the row is pushed, so a product made offline is waited for.
    static QJsonObject batchPayload(const PharmacyBatch& row);

private:
    AppDatabase* m_db;
};

class PharmacyService {
public:
    explicit PharmacyService(PharmacyRepository repository) : m_repository(repository) { }
    static PharmacyService forCurrentDatabase();
    QCoro::Task<qint64> addBatch(QString batchNumber, QDateTime expiry, Product product, double costPrice, double mrp,
        double quantity) const;

private:
    PharmacyRepository m_repository;
};

// Whole days from now until the expiry instant, cut toward zero (12 hours past is 0).
qint64 pharmacyDaysLeft(const QDateTime& expiry, const QDateTime& now);

} // namespace brovan
