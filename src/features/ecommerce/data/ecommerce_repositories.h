#pragma once

#include "core/database/live_query.h"
#include "features/ecommerce/data/ecommerce_rules.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <stdexcept>

namespace brovan {

class AppDatabase;
class DbConnection;

// The refusal of a create, thrown with its reason; `message()` is the translated text.
class StoreRejected : public std::runtime_error {
public:
    explicit StoreRejected(StoreRefusal refusal) : std::runtime_error(refusal.key.toStdString()), m_refusal(std::move(refusal)) { }
    const StoreRefusal& refusal() const { return m_refusal; }
    QString message() const { return m_refusal.text(); }

private:
    StoreRefusal m_refusal;
};
class CouponRejected : public StoreRejected {
    using StoreRejected::StoreRejected;
};
class VariantRejected : public StoreRejected {
    using StoreRejected::StoreRejected;
};
class BrandRejected : public StoreRejected {
    using StoreRejected::StoreRejected;
};

// The online store's administration writes, local first. Every write reads the row
// inside its own transaction (never the caller's copy, which may be stale) and appends
// its outbox row in that same transaction. The static functions run on the database
// worker and give the refusal's key; the tasks give its translated text (none: done).
// The repositories hold nothing but the database.

// Orders and their lines, the status changes and the hand-over to delivery.
struct OrderBook {
    std::vector<EcommerceOrder> orders; // newest server time first, undated last
    QSet<qint64> pendingStatus; // orders with an unsent status change
    // Orders whose status change the server refused for good, with the stored reason:
    // the order shows the server's status again, and why the change did not hold.
    QHash<qint64, QString> refusedStatus;
};
class EcommerceOrderRepository {
public:
    explicit EcommerceOrderRepository(AppDatabase& db) : m_db(&db) { }
    static EcommerceOrderRepository forCurrentDatabase();

    LiveQuery<OrderBook>* watchOrders(QObject* parent) const;
    LiveQuery<std::vector<EcommerceOrderItem>>* watchItems(qint64 orderId, QObject* parent) const;
    QCoro::Task<std::optional<QString>> setStatus(qint64 orderId, QString next) const;
    QCoro::Task<std::optional<QString>> dispatchToDelivery(qint64 orderId) const;

    static OrderBook readOrders(DbConnection& c);
    static MaybeRefusal setStatus(DbConnection& c, qint64 orderId, const QString& next);
    static MaybeRefusal dispatchToDelivery(DbConnection& c, qint64 orderId);
    static bool hasPendingDispatch(DbConnection& c, qint64 orderId);

private:
    AppDatabase* m_db;
};

// Variants of products the server knows, and their stock commands.
struct VariantableProduct {
    qint64 id = 0;
    QString remoteId;
    QString name;
    double salePrice = 0;
};
class ProductVariantRepository {
public:
    explicit ProductVariantRepository(AppDatabase& db) : m_db(&db) { }
    static ProductVariantRepository forCurrentDatabase();

    LiveQuery<std::vector<VariantableProduct>>* watchVariantableProducts(QObject* parent) const;
    LiveQuery<std::vector<ProductVariant>>* watchVariants(const QString& productRemoteId, QObject* parent) const;

    struct VariantInput {
        QString sku;
        std::optional<QString> barcode;
        EcommerceRules::Attributes attributes;
        std::optional<double> salePrice;
        std::optional<double> costPrice;
        std::optional<bool> isActive; // edits only: none keeps the row's flag
    };
    // Throws VariantRejected.
    QCoro::Task<qint64> createVariant(QString productRemoteId, VariantInput input) const;
    QCoro::Task<std::optional<QString>> updateVariant(ProductVariant loaded, VariantInput input) const;
    QCoro::Task<std::optional<QString>> deleteVariant(qint64 id) const;
    QCoro::Task<std::optional<QString>> adjustStock(qint64 id, QString mode, double quantity) const;

    static qint64 createVariant(DbConnection& c, const QString& productRemoteId, const VariantInput& input);
    // Writes only the columns the form changed, onto the row as it is now; the outbox
    // row carries those fields alone, a cleared barcode or price as null (a PATCH
    // without the key would keep the server's value). Before the first push the edit
    // is laid over the unsent CREATE; while that CREATE is on its way it waits behind it.
    static MaybeRefusal updateVariant(DbConnection& c, const ProductVariant& loaded, const VariantInput& input);
    static MaybeRefusal deleteVariant(DbConnection& c, qint64 id);
    static MaybeRefusal adjustStock(DbConnection& c, qint64 id, const QString& mode, double quantity);

private:
    AppDatabase* m_db;
};

class CouponRepository {
public:
    explicit CouponRepository(AppDatabase& db) : m_db(&db) { }
    static CouponRepository forCurrentDatabase();

    LiveQuery<std::vector<EcommerceCoupon>>* watchCoupons(QObject* parent) const;
    QCoro::Task<qint64> createCoupon(EcommerceRules::CouponDraft draft) const; // throws CouponRejected
    QCoro::Task<std::optional<QString>> replaceCoupon(qint64 id, EcommerceRules::CouponDraft draft) const;
    QCoro::Task<std::optional<QString>> toggleCoupon(qint64 id) const;
    QCoro::Task<std::optional<QString>> deleteCoupon(qint64 id) const;

    static qint64 createCoupon(DbConnection& c, const EcommerceRules::CouponDraft& draft);
    // An edit is the old coupon's DELETE and a new coupon's CREATE, in one transaction.
    static MaybeRefusal replaceCoupon(DbConnection& c, qint64 id, const EcommerceRules::CouponDraft& draft);
    // Writes the opposite of the flag as the file holds it now.
    static MaybeRefusal toggleCoupon(DbConnection& c, qint64 id);
    static MaybeRefusal deleteCoupon(DbConnection& c, qint64 id);

private:
    AppDatabase* m_db;
};

struct ReviewBook {
    std::vector<ProductReview> reviews;
    QSet<qint64> pendingDecision;
};
class ReviewRepository {
public:
    explicit ReviewRepository(AppDatabase& db) : m_db(&db) { }
    static ReviewRepository forCurrentDatabase();

    LiveQuery<ReviewBook>* watchReviews(QObject* parent) const;
    QCoro::Task<std::optional<QString>> moderate(qint64 id, QString status) const;
    // Refused also while an earlier decision of the review is unsent: the server would
    // get both, and the screen shows only the last.
    static MaybeRefusal moderate(DbConnection& c, qint64 id, const QString& status);

private:
    AppDatabase* m_db;
};

struct StoreProfileInput {
    QString slug;
    QString name;
    QString description;
    QString phone;
    QString notifyPhone;
    QString email;
    QString address;
    QList<EcommerceRules::DeliveryArea> deliveryAreas;
    bool codEnabled = true;
    bool onlinePaymentEnabled = false;
    bool isActive = false;
    QString metaPixelId;
    QString gaTrackingId;
};
class StoreRepository {
public:
    explicit StoreRepository(AppDatabase& db) : m_db(&db) { }
    static StoreRepository forCurrentDatabase();

    // The store row with the lowest id, or none.
    LiveQuery<std::optional<EcommerceStore>>* watchStore(QObject* parent) const;
    QCoro::Task<std::optional<QString>> saveStore(std::optional<qint64> existingId, StoreProfileInput input) const;
    // The stored primary colour (the store design's) is kept in the row and sent as it
    // is; a new store starts with the column's default.
    static MaybeRefusal saveStore(DbConnection& c, std::optional<qint64> existingId, const StoreProfileInput& input);
    static QJsonObject storePayload(const EcommerceStore& row);

private:
    AppDatabase* m_db;
};

class BrandRepository {
public:
    explicit BrandRepository(AppDatabase& db) : m_db(&db) { }
    static BrandRepository forCurrentDatabase();

    LiveQuery<std::vector<StoreBrand>>* watchBrands(QObject* parent) const;
    // Brand key to the number of active products naming it, folded with Qt's case
    // rules (SQLite's lower() folds ASCII only).
    LiveQuery<std::map<QString, int>>* watchBrandProductCounts(QObject* parent) const;
    struct BrandInput {
        QString name;
        std::optional<QString> logoUrl;
        std::optional<qint64> sortOrder; // edits: none keeps the row's
        bool isOnline = true;
        std::optional<bool> isFeatured; // edits: none keeps the row's
    };
    QCoro::Task<qint64> createBrand(BrandInput input) const; // throws BrandRejected
    QCoro::Task<std::optional<QString>> updateBrand(StoreBrand loaded, BrandInput input) const;
    QCoro::Task<std::optional<QString>> deleteBrand(qint64 id) const;

    static qint64 createBrand(DbConnection& c, const BrandInput& input);
    // Only the columns the form changed are written; the PUT carries the whole brand as
    // the row is then (a cleared logo as null), before the first push laid over the CREATE.
    static MaybeRefusal updateBrand(DbConnection& c, const StoreBrand& loaded, const BrandInput& input);
    static MaybeRefusal deleteBrand(DbConnection& c, qint64 id);
    static std::map<QString, int> readBrandProductCounts(DbConnection& c);

private:
    AppDatabase* m_db;
};

struct AffiliateBook {
    std::vector<StoreCustomer> affiliates;
    std::vector<AffiliateCommission> commissions;
    std::vector<AffiliateWithdrawal> withdrawals;
};
class AffiliateRepository {
public:
    explicit AffiliateRepository(AppDatabase& db) : m_db(&db) { }
    static AffiliateRepository forCurrentDatabase();

    LiveQuery<AffiliateBook>* watchAffiliateBook(QObject* parent) const;
    QCoro::Task<std::optional<QString>> updateSettings(qint64 storeId, bool enabled, double rate, double minWithdrawal) const;
    QCoro::Task<std::optional<QString>> processWithdrawal(qint64 id, QString decision, QString note) const;

    static AffiliateBook readBook(DbConnection& c);
    // A rate or minimum that is no finite number is refused with its range message.
    static MaybeRefusal updateSettings(DbConnection& c, qint64 storeId, bool enabled, double rate, double minWithdrawal);
    static MaybeRefusal processWithdrawal(
        DbConnection& c, qint64 id, const QString& decision, const QString& note, const QDateTime& now);
    static bool hasPendingAction(DbConnection& c, qint64 withdrawalId);

private:
    AppDatabase* m_db;
};

} // namespace brovan
