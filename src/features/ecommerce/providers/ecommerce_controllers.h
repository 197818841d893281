#pragma once

#include "core/ui/form_controller.h"

#include <QCoroTask>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace brovan {

// The online store's screens. Each controller keeps its live lists behind a private
// part (the database types stay out of this header), checks the permission of every
// write here as the view does, and shows a refusal as an error notice; any other
// failure is shown with its text and the form is usable again.

// The hub: order figures, the two badge counts and which cards the user may open.
class EcommerceHubController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int orderCount READ orderCount NOTIFY changed)
    Q_PROPERTY(int newCount READ newCount NOTIFY changed)
    Q_PROPERTY(int openCount READ openCount NOTIFY changed)
    Q_PROPERTY(double salesTotal READ salesTotal NOTIFY changed)
    Q_PROPERTY(int pendingReviews READ pendingReviews NOTIFY changed)
    Q_PROPERTY(int pendingWithdrawals READ pendingWithdrawals NOTIFY changed)
    Q_PROPERTY(bool canManage READ canManage NOTIFY accessChanged)
    Q_PROPERTY(bool canPublish READ canPublish NOTIFY accessChanged)
public:
    explicit EcommerceHubController(QObject* parent = nullptr);
    ~EcommerceHubController() override;
    int orderCount() const;
    int newCount() const;
    int openCount() const;
    double salesTotal() const;
    int pendingReviews() const;
    int pendingWithdrawals() const;
    bool canManage() const;
    bool canPublish() const;
signals:
    void changed();
    void accessChanged();

private:
    struct Parts;
    std::unique_ptr<Parts> d;
};

// The order list (filtered as the user types) and the selected order's detail, status
// sheet and hand-over to delivery.
class OnlineOrdersController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY rowsChanged)
    // A status code, or empty for every status; applied before the search.
    Q_PROPERTY(QString statusFilter READ statusFilter WRITE setStatusFilter NOTIFY rowsChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowsChanged)
    // A selected order that is no longer in the table.
    Q_PROPERTY(bool selectedGone READ selectedGone NOTIFY selectionChanged)
    Q_PROPERTY(qint64 selectedId READ selectedId WRITE select NOTIFY selectionChanged)
    Q_PROPERTY(QVariantMap selected READ selected NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList items READ items NOTIFY selectionChanged)
    Q_PROPERTY(bool itemsLoading READ itemsLoading NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList nextStatuses READ nextStatuses NOTIFY selectionChanged)
    Q_PROPERTY(bool canFulfil READ canFulfil NOTIFY accessChanged)
public:
    explicit OnlineOrdersController(QObject* parent = nullptr);
    ~OnlineOrdersController() override;
    QString query() const;
    void setQuery(const QString& q);
    QString statusFilter() const;
    void setStatusFilter(const QString& status);
    int count() const;
    int totalCount() const;
    bool loading() const;
    QString loadError() const;
    bool selectedGone() const;
    // Runs the orders' query again after a failed load.
    Q_INVOKABLE void retry();
    qint64 selectedId() const;
    void select(qint64 id);
    QVariantMap selected() const;
    QVariantList items() const;
    bool itemsLoading() const;
    QVariantList nextStatuses() const;
    bool canFulfil() const;
    Q_INVOKABLE QVariantMap row(int index) const;
    Q_INVOKABLE QString statusLabel(const QString& code) const;
    Q_INVOKABLE QString paymentStatusLabel(const QString& code) const;
    Q_INVOKABLE QString paymentMethodLabel(const QString& code) const;
    // On the order whose id the row or button captured.
    Q_INVOKABLE void setStatus(qint64 orderId, const QString& status);
    Q_INVOKABLE void dispatch(qint64 orderId);
signals:
    void rowsChanged();
    void selectionChanged();
    void accessChanged();

private:
    void refilter();
    void watchItemsOf(qint64 id);
    QCoro::Task<void> act(qint64 orderId, QString status, bool dispatch);
    struct Parts;
    std::unique_ptr<Parts> d;
};

// Products the server knows: publish to the store with its own price, or withdraw.
class OnlineProductsController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY rowsChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(bool canPublish READ canPublish NOTIFY accessChanged)
public:
    explicit OnlineProductsController(QObject* parent = nullptr);
    ~OnlineProductsController() override;
    QString query() const;
    void setQuery(const QString& q);
    int count() const;
    bool loading() const;
    bool canPublish() const;
    Q_INVOKABLE QVariantMap row(int index) const;
    // The price field is typed: empty is none, a text that is no number or a negative
    // one is refused with its reason.
    Q_INVOKABLE void publish(qint64 productId, bool online, const QString& onlinePrice);
    Q_INVOKABLE QString filtered(const QString& text, const QString& kind) const;
signals:
    void rowsChanged();
    void accessChanged();
    void published();

private:
    QCoro::Task<void> publishAsync(qint64 productId, bool online, QString price);
    struct Parts;
    std::unique_ptr<Parts> d;
};

// A product's store variants: the editor (create and edit), delete and stock commands.
class StoreVariantsController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList products READ products NOTIFY productsChanged)
    Q_PROPERTY(QString productRemoteId READ productRemoteId WRITE setProductRemoteId NOTIFY variantsChanged)
    Q_PROPERTY(int count READ count NOTIFY variantsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY variantsChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY accessChanged)
    Q_PROPERTY(bool canAdjust READ canAdjust NOTIFY accessChanged)
public:
    explicit StoreVariantsController(QObject* parent = nullptr);
    ~StoreVariantsController() override;
    QVariantList products() const;
    QString productRemoteId() const;
    void setProductRemoteId(const QString& id);
    int count() const;
    bool loading() const;
    bool canEdit() const;
    bool canAdjust() const;
    // id, sku, barcode, salePrice, costPrice (texts), attributes [{name, value}], label, active, synced.
    Q_INVOKABLE QVariantMap row(int index) const;
    // variantId 0: a new variant of the chosen product.
    Q_INVOKABLE void save(qint64 variantId, const QString& sku, const QString& barcode, const QString& salePrice,
        const QString& costPrice, const QVariantList& attributes, bool active);
    Q_INVOKABLE void remove(qint64 variantId);
    Q_INVOKABLE void adjustStock(qint64 variantId, const QString& mode, const QString& quantity);
    Q_INVOKABLE QString filtered(const QString& text, const QString& kind) const;
signals:
    void productsChanged();
    void variantsChanged();
    void accessChanged();

private:
    QCoro::Task<void> saveAsync(qint64 variantId, QString sku, QString barcode, QString sale, QString cost,
        QVariantList attributes, bool active);
    QCoro::Task<void> runRefusable(QCoro::Task<std::optional<QString>> task, QString success, bool closes);
    struct Parts;
    std::unique_ptr<Parts> d;
};

// Coupons: the list with usability, the form with its live preview, toggle and delete.
class CouponsController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY accessChanged)
public:
    explicit CouponsController(QObject* parent = nullptr);
    ~CouponsController() override;
    int count() const;
    bool loading() const;
    bool canManage() const;
    Q_INVOKABLE QVariantMap row(int index) const;
    // The discount on an order of 1000 for the form as typed (texts that are no number count as 0).
    Q_INVOKABLE double preview(const QString& type, const QString& value, const QString& maxDiscount) const;
    // couponId 0: a new coupon; expiry "yyyy-MM-dd" or empty.
    Q_INVOKABLE void save(qint64 couponId, const QString& code, const QString& type, const QString& value,
        const QString& minOrder, const QString& maxDiscount, const QString& usageLimit, const QString& expiry);
    Q_INVOKABLE void toggle(qint64 couponId);
    Q_INVOKABLE void remove(qint64 couponId);
    Q_INVOKABLE QString filtered(const QString& text, const QString& kind) const;
signals:
    void rowsChanged();
    void accessChanged();

private:
    QCoro::Task<void> saveAsync(qint64 couponId, QVariantMap form);
    QCoro::Task<void> runRefusable(QCoro::Task<std::optional<QString>> task, QString success);
    struct Parts;
    std::unique_ptr<Parts> d;
};

class ReviewsController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY rowsChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowsChanged)
    Q_PROPERTY(double average READ average NOTIFY rowsChanged)
    Q_PROPERTY(int approvedCount READ approvedCount NOTIFY rowsChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY accessChanged)
public:
    explicit ReviewsController(QObject* parent = nullptr);
    ~ReviewsController() override;
    QString filter() const;
    void setFilter(const QString& f);
    int count() const;
    int totalCount() const;
    bool loading() const;
    QString loadError() const;
    double average() const;
    int approvedCount() const;
    bool canManage() const;
    Q_INVOKABLE QVariantMap row(int index) const;
    Q_INVOKABLE QString statusLabel(const QString& code) const;
    Q_INVOKABLE void moderate(qint64 reviewId, const QString& status);
    Q_INVOKABLE void retry();
signals:
    void rowsChanged();
    void accessChanged();

private:
    void watch();
    QCoro::Task<void> moderateAsync(qint64 reviewId, QString status);
    struct Parts;
    std::unique_ptr<Parts> d;
};

// The store's profile form. It loads once from the row, and saves only after that.
class StoreSettingsController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loaded READ loaded NOTIFY formChanged)
    Q_PROPERTY(QVariantMap form READ form NOTIFY formChanged)
    Q_PROPERTY(QVariantList areas READ areas NOTIFY areasChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY accessChanged)
public:
    explicit StoreSettingsController(QObject* parent = nullptr);
    ~StoreSettingsController() override;
    bool loaded() const;
    QVariantMap form() const;
    QVariantList areas() const;
    bool canManage() const;
    // The charge is a typed amount: refused with its reason when it is none or negative.
    Q_INVOKABLE bool addArea(const QString& name, const QString& charge);
    Q_INVOKABLE void removeArea(int index);
    Q_INVOKABLE void save(const QVariantMap& form);
    Q_INVOKABLE QString filtered(const QString& text, const QString& kind) const;
signals:
    void formChanged();
    void areasChanged();
    void accessChanged();

private:
    QCoro::Task<void> saveAsync(QVariantMap form);
    struct Parts;
    std::unique_ptr<Parts> d;
};

class BrandsController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowsChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY accessChanged)
public:
    explicit BrandsController(QObject* parent = nullptr);
    ~BrandsController() override;
    int count() const;
    bool loading() const;
    QString loadError() const;
    bool canManage() const;
    // Brand rows (id > 0) then the unlisted names (id 0, unlisted true).
    Q_INVOKABLE QVariantMap row(int index) const;
    Q_INVOKABLE void save(qint64 brandId, const QString& name, const QString& logoUrl, const QString& sortOrder,
        bool isOnline, bool isFeatured);
    Q_INVOKABLE void toggleOnline(qint64 brandId);
    Q_INVOKABLE void remove(qint64 brandId);
    Q_INVOKABLE QString filtered(const QString& text, const QString& kind) const;
signals:
    void rowsChanged();
    void accessChanged();

private:
    QCoro::Task<void> saveAsync(qint64 brandId, QVariantMap form);
    QCoro::Task<void> runRefusable(QCoro::Task<std::optional<QString>> task, QString success, bool closes);
    struct Parts;
    std::unique_ptr<Parts> d;
};

// The affiliate summary, the withdrawal decisions and the programme's terms.
class AffiliateController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasStore READ hasStore NOTIFY changed)
    Q_PROPERTY(bool programEnabled READ programEnabled NOTIFY changed)
    Q_PROPERTY(double rate READ rate NOTIFY changed)
    Q_PROPERTY(double minWithdrawal READ minWithdrawal NOTIFY changed)
    Q_PROPERTY(double totalEarned READ totalEarned NOTIFY changed)
    Q_PROPERTY(double totalPending READ totalPending NOTIFY changed)
    Q_PROPERTY(QVariantList affiliates READ affiliates NOTIFY changed)
    Q_PROPERTY(QVariantList commissions READ commissions NOTIFY changed)
    Q_PROPERTY(QVariantList requests READ requests NOTIFY changed)
    Q_PROPERTY(bool canManage READ canManage NOTIFY accessChanged)
public:
    explicit AffiliateController(QObject* parent = nullptr);
    ~AffiliateController() override;
    bool hasStore() const;
    bool programEnabled() const;
    double rate() const;
    double minWithdrawal() const;
    double totalEarned() const;
    double totalPending() const;
    QVariantList affiliates() const;
    QVariantList commissions() const; // the 20 newest
    QVariantList requests() const; // pending withdrawals, newest first
    bool canManage() const;
    Q_INVOKABLE void decide(qint64 withdrawalId, const QString& decision, const QString& note);
    // The programme's terms; the texts are typed numbers (empty is 0).
    Q_INVOKABLE void saveSettings(bool enabled, const QString& rate, const QString& minWithdrawal);
    // 5.0 as "5", 7.5 as "7.5".
    Q_INVOKABLE QString numberText(double v) const;
    Q_INVOKABLE QString filtered(const QString& text, const QString& kind) const;
signals:
    void changed();
    void accessChanged();

private:
    QCoro::Task<void> decideAsync(qint64 withdrawalId, QString decision, QString note);
    QCoro::Task<void> saveSettingsAsync(bool enabled, QString rate, QString minWithdrawal);
    struct Parts;
    std::unique_ptr<Parts> d;
};

} // namespace brovan
