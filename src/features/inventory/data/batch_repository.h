#pragma once

#include "core/database/generated/catalogue.g.h"
#include "core/database/live_query.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <stdexcept>
#include <vector>

namespace brovan {

class AppDatabase;
class DbConnection;
class DbExecutor;

// What a new batch is made of.
struct NewBatch {
    qint64 productId = 0;
    QString productName;
    QString batchNumber;
    std::optional<QDate> manufactureDate;
    std::optional<QDate> expiryDate;
    double receivedQty = 0;
    double purchaseRate = 0;
    std::optional<QString> notes;
};

// The stock a sale would have to take past its expiry date: the product and the batch,
// the earliest expired one that still holds stock.
struct ExpiredStock {
    qint64 productId = 0;
    QString productName;
    QString batchNumber;
    QDate expiry;
    bool operator==(const ExpiredStock&) const = default;
};

// A sale refused because only expired stock is left for one of its lines.
class ExpiredStockRefusal : public std::runtime_error {
public:
    explicit ExpiredStockRefusal(ExpiredStock stock);
    const ExpiredStock& stock() const { return m_stock; }
    // The reason in the user's language, naming the product and the batch; with another
    // key (its arguments product, batch and date) the same stock in other words.
    QString text(const QString& key = QStringLiteral("auto.sale_only_expired_stock")) const;

private:
    ExpiredStock m_stock;
};

// Expired and soon-expiring active batches of a list.
struct BatchExpirySummary {
    int expired = 0;
    int expiringSoon = 0; // unexpired, the expiry day within the next 30 days (expiresSoon)
    bool operator==(const BatchExpirySummary&) const = default;
};

// The product batches of the local database and the draw of sold quantities from them,
// earliest expiry first. Every write is one transaction with its outbox row.
class BatchRepository {
public:
    explicit BatchRepository(AppDatabase& db) : m_db(&db) { }
    static BatchRepository forCurrentDatabase();

    // Draws `quantity` of the product from its active batches with stock, earliest
    // expiry first (undated last, then the oldest batch), marks a batch emptied by it
    // "depleted" and queues one "BatchConsume" row naming the batches drawn from. On the
    // worker, inside the caller's transaction (as a savepoint of it), so the draws
    // commit or roll back with the caller's document. Gives the part of the quantity
    // the batches could not cover (0 when they covered it, and for a quantity of 0 or
    // less, which touches nothing).
    //
    // A batch past its expiry date (see statusAt) is never drawn while it is sold by the
    // rule: when the unexpired batches cannot cover the quantity and expired stock is
    // left, the draw is refused (ExpiredStockRefusal, naming the batch, nothing drawn);
    // with `sellExpired` (the shop allows it) the rest is drawn from the expired
    // batches, earliest first.
    // `forInvoice`, the local sale the draw is for: the draw goes to the server after
    // that sale, and leaves with it when the sale's CREATE is discarded.
    static double consumeFromBatches(DbConnection& c, qint64 productId, double quantity, bool sellExpired = false,
        std::optional<qint64> forInvoice = std::nullopt);
    // The same without a savepoint of its own, for a caller whose transaction is rolled
    // back whole when any of its draws fails (a sale draws once for each line).
    static double drawInTransaction(DbConnection& c, qint64 productId, double quantity, bool sellExpired,
        std::optional<qint64> forInvoice);
    // The same, submitted through an executor (the caller's DbTransaction).
    static QCoro::Task<double> consumeFromBatches(DbExecutor& db, qint64 productId, double quantity, bool sellExpired = false);
    // What a sale of these lines (product, quantity) would take past its expiry: the first
    // line whose quantity the product's unexpired batches (its stock batches and its
    // medicine batches) cannot cover while expired ones still hold stock. None when every
    // line is covered, or its product keeps no expired stock.
    static std::optional<ExpiredStock> expiredStockForSale(
        DbConnection& c, const std::vector<std::pair<qint64, double>>& lines, const QDateTime& now);

    // Stores the batch (current quantity = received, "active") with its "Batch" CREATE.
    // Gives the local id.
    QCoro::Task<qint64> createBatch(NewBatch batch) const;
    static qint64 createBatch(DbConnection& c, const NewBatch& batch);
    // Sets the status and queues the "BatchStatus" UPDATE; one of a batch whose CREATE
    // is unsent waits for it. False when the batch is gone.
    QCoro::Task<bool> updateStatus(qint64 batchId, QString status) const;
    static bool updateStatus(DbConnection& c, qint64 batchId, const QString& status);
    // Deletes the batch and queues its DELETE, or withdraws its unsent CREATE with
    // every row queued behind it. Gives the rows deleted.
    QCoro::Task<int> deleteBatch(qint64 batchId) const;
    static int deleteBatch(DbConnection& c, qint64 batchId);

    // Every batch: earliest expiry first, undated last, then the newest.
    LiveQuery<std::vector<Batch>>* watchBatches(QObject* parent) const;

    // The "Batch" payload of a stored row (the product's server id is taken at push time).
    static QJsonObject payloadOf(const Batch& row);
    static BatchExpirySummary expirySummary(const std::vector<Batch>& batches, const QDateTime& now);
    // The status a batch has now: an active batch whose expiry date has passed is
    // expired, whatever its stored status still says. The list, its tones and the
    // expiry summary all read this one rule.
    static QString statusAt(const Batch& b, const QDateTime& now);
    // A batch is sold through the end of its expiry day, the company's day: it expires
    // before `day` when that day comes after its expiry day.
    static bool expiresBefore(const Batch& b, const QDate& day);
    // An unexpired batch is expiring soon when its expiry day comes within the next 30
    // days, the 30th included, as the dashboard's expiry alert counts it.
    static bool expiresSoon(const Batch& b, const QDateTime& now);
    // The kept expiry at or after which a batch is still sellable at `now` (seconds).
    static qint64 sellableFrom(const QDateTime& now);

private:
    AppDatabase* m_db;
};

} // namespace brovan
