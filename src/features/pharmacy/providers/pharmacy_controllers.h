#pragma once

#include <QCoroTask>

#include "core/database/generated/verticals.g.h"
#include "core/database/live_query.h"
#include "core/ui/form_controller.h"
#include "core/ui/load_slot.h"
#include "features/pharmacy/data/pharmacy_repository.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

class ActiveProductsWatch;

// The pharmacy's own stream of its batches (the stock-control batches have theirs).
LiveQuery<std::vector<PharmacyBatch>>* pharmacyBatchesStream(QObject* parent);

// A batch tile's texts and tone, the same in every language.
QVariantMap pharmacyBatchTile(const PharmacyBatch& b, const QDateTime& now);

// The pharmacy hub: every batch, and the 30-day banner read once when the hub opens.
class PharmacyHubController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowsChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(int expiringCount READ expiringCount NOTIFY bannerChanged)
public:
    explicit PharmacyHubController(QObject* parent = nullptr);
    bool loading() const;
    QString loadError() const;
    int count() const { return int(m_rows.size()); }
    // -1 until read, and when the read failed.
    int expiringCount() const { return m_expiring; }
    Q_INVOKABLE QVariantMap row(int index) const;
    Q_INVOKABLE void reload();

signals:
    void rowsChanged();
    void bannerChanged();

private:
    QCoro::Task<> readBanner();
    LiveQuery<std::vector<PharmacyBatch>>* m_live = nullptr;
    std::vector<PharmacyBatch> m_rows;
    int m_expiring = -1;
};

// The batches that expire within 90 days, read each time the screen opens. A tile is
// made when the list asks for its row, so only the rows shown are decoded.
class PharmacyExpiryController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY rowsChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowsChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
public:
    explicit PharmacyExpiryController(QObject* parent = nullptr);
    bool loading() const { return m_load.loading; }
    QString loadError() const { return m_load.error; }
    int count() const { return int(m_lines.size()); }
    // The tile of a batch, its days left counted from when the list was read.
    Q_INVOKABLE QVariantMap row(int index) const;
    Q_INVOKABLE void reload();
    QCoro::Task<> load();

signals:
    void rowsChanged();

private:
    LoadSlot m_load;
    ExpiringBatchLines m_lines;
    QDateTime m_readAt;
};

// The add-batch sheet: the active products and the save.
class AddPharmacyBatchController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool productsLoading READ productsLoading NOTIFY productsChanged)
    Q_PROPERTY(QVariantList products READ products NOTIFY productsChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY accessChanged)
public:
    explicit AddPharmacyBatchController(QObject* parent = nullptr);
    bool productsLoading() const;
    QVariantList products() const { return m_products; }
    bool canManage() const;
    // The expiry the sheet starts with: now plus 365 days.
    Q_INVOKABLE QDateTime defaultExpiry() const;
    // The sheet's product was chosen from the list now offered.
    Q_INVOKABLE void choose();
    Q_INVOKABLE void submit(qint64 productId, const QString& batchNumber, const QDateTime& expiry, const QString& quantity,
        const QString& mrp, const QString& costPrice);
    QCoro::Task<bool> submitAsync(qint64 productId, QString batchNumber, QDateTime expiry, QString quantity, QString mrp,
        QString costPrice);

signals:
    void productsChanged();
    void accessChanged();
    // The database changed: a product chosen before names another product, or none.
    void choiceDropped();

private:
    void refreshProducts();
    ActiveProductsWatch* m_watch = nullptr;
    QVariantList m_products;
    bool m_choiceDropped = false;
};

} // namespace brovan
