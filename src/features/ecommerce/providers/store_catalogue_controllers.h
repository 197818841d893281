#pragma once

#include "features/ecommerce/providers/store_list_controller.h"

#include <QCoroTask>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace brovan {

// Products the server knows: publish to the store with its own price, or withdraw.
class OnlineProductsController : public StoreListController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY rowsChanged)
    Q_PROPERTY(bool canPublish READ canPublish NOTIFY accessChanged)
public:
    explicit OnlineProductsController(QObject* parent = nullptr);
    ~OnlineProductsController() override;
    QString query() const;
    void setQuery(const QString& q);
    int count() const override;
    bool canPublish() const;
    Q_INVOKABLE QVariantMap row(int index) const;
    // The price field is typed: empty is none, a text that is no number or a negative
    // one is refused with its reason.
    Q_INVOKABLE void publish(qint64 productId, bool online, const QString& onlinePrice);
signals:
    void published();

private:
    QCoro::Task<void> publishAsync(qint64 productId, bool online, QString price);
    struct Parts;
    std::unique_ptr<Parts> d;
};

// A product's store variants: the editor (create and edit), delete and stock commands.
class StoreVariantsController : public StoreFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList products READ products NOTIFY productsChanged)
    Q_PROPERTY(bool productsLoading READ productsLoading NOTIFY productsChanged)
    Q_PROPERTY(QString productsError READ productsError NOTIFY productsChanged)
    Q_PROPERTY(QString productRemoteId READ productRemoteId WRITE setProductRemoteId NOTIFY variantsChanged)
    Q_PROPERTY(int count READ count NOTIFY variantsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY variantsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY variantsChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY accessChanged)
    Q_PROPERTY(bool canAdjust READ canAdjust NOTIFY accessChanged)
public:
    explicit StoreVariantsController(QObject* parent = nullptr);
    ~StoreVariantsController() override;
    QVariantList products() const;
    // The products' read: a failed first read has ended too (its failure shows instead).
    bool productsLoading() const;
    QString productsError() const;
    // After a failed read: the products are read again.
    Q_INVOKABLE void retryProducts();
    QString productRemoteId() const;
    void setProductRemoteId(const QString& id);
    int count() const;
    // The chosen product's variants, likewise.
    bool loading() const;
    QString loadError() const;
    Q_INVOKABLE void retry();
    bool canEdit() const;
    bool canAdjust() const;
    // id, sku, barcode, salePrice, costPrice (texts), attributes [{name, value}], label, active, synced.
    Q_INVOKABLE QVariantMap row(int index) const;
    // variantId 0: a new variant of the chosen product.
    Q_INVOKABLE void save(qint64 variantId, const QString& sku, const QString& barcode, const QString& salePrice,
        const QString& costPrice, const QVariantList& attributes, bool active);
    Q_INVOKABLE void remove(qint64 variantId);
    Q_INVOKABLE void adjustStock(qint64 variantId, const QString& mode, const QString& quantity);
signals:
    void productsChanged();
    void variantsChanged();

private:
    QCoro::Task<void> saveAsync(qint64 variantId, QString sku, QString barcode, QString sale, QString cost,
        QVariantList attributes, bool active);
    struct Parts;
    std::unique_ptr<Parts> d;
};

// The store's brands with their product counts, and the brand names products use that
// no brand row lists yet: the editor, the online switch and delete.
class BrandsController : public StoreListController {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit BrandsController(QObject* parent = nullptr);
    ~BrandsController() override;
    int count() const override;
    // Brand rows (id > 0) then the unlisted names (id 0, unlisted true).
    Q_INVOKABLE QVariantMap row(int index) const;
    Q_INVOKABLE void save(qint64 brandId, const QString& name, const QString& logoUrl, const QString& sortOrder,
        bool isOnline, bool isFeatured);
    Q_INVOKABLE void toggleOnline(qint64 brandId);
    Q_INVOKABLE void remove(qint64 brandId);
    // After a failed read: the brands and their product counts are read again.
    void retry() override;

private:
    QCoro::Task<void> saveAsync(qint64 brandId, QVariantMap form);
    struct Parts;
    std::unique_ptr<Parts> d;
};

} // namespace brovan
