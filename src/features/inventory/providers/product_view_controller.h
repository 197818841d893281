#pragma once

#include "core/ui/form_controller.h"
#include "features/inventory/data/product_repository.h"

#include <QCoroTask>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The product page: one local product (followed live, so an edit or a synced change
// shows at once), its local stock ledger with the totals, its category from the
// server and, once the server knows the product, its variants. Deleting is gated by
// the product-management permission and removes the row with its queued delete.
class ProductViewController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 productId READ productId WRITE setProductId NOTIFY productChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY productChanged)
    Q_PROPERTY(bool found READ found NOTIFY productChanged)
    Q_PROPERTY(QVariantMap product READ product NOTIFY productChanged)
    Q_PROPERTY(QVariantList movements READ movements NOTIFY movementsChanged)
    Q_PROPERTY(bool movementsLoading READ movementsLoading NOTIFY movementsChanged)
    Q_PROPERTY(QString totalIn READ totalIn NOTIFY movementsChanged)
    Q_PROPERTY(QString totalOut READ totalOut NOTIFY movementsChanged)
    Q_PROPERTY(QVariantList variants READ variants NOTIFY variantsChanged)
    Q_PROPERTY(bool variantsLoading READ variantsLoading NOTIFY variantsChanged)
    Q_PROPERTY(QString variantsError READ variantsError NOTIFY variantsChanged)
    Q_PROPERTY(bool canDelete READ canDelete CONSTANT)
public:
    explicit ProductViewController(QObject* parent = nullptr);

    qint64 productId() const { return m_id; }
    void setProductId(qint64 id);
    bool loading() const { return m_loading; }
    bool found() const { return m_found; }
    QVariantMap product() const { return m_product; }
    QVariantList movements() const { return m_movements; }
    bool movementsLoading() const { return m_movementsLoading; }
    QString totalIn() const { return m_totalIn; }
    QString totalOut() const { return m_totalOut; }
    QVariantList variants() const { return m_variants; }
    bool variantsLoading() const { return m_variantsLoading; }
    QString variantsError() const { return m_variantsError; }
    bool canDelete() const;

    Q_INVOKABLE void reloadVariants();
    Q_INVOKABLE void deleteProduct();
    QCoro::Task<bool> deleteProductAsync();

    // The page's figures for a row (tests read them without a view).
    static QVariantMap describe(const Product& p, const QString& categoryLabel);
    static QVariantList ledger(const std::vector<StockMovement>& rows, double* in, double* out);

signals:
    void productChanged();
    void movementsChanged();
    void variantsChanged();
    // The product is gone (deleted here): the page closes.
    void closed();

private:
    void onProduct();
    QCoro::Task<> loadCategory(QString categoryId);
    QCoro::Task<> loadVariants();

    ProductRepository m_repo;
    qint64 m_id = 0;
    LiveQuery<std::optional<Product>>* m_live = nullptr;
    LiveQuery<std::vector<StockMovement>>* m_liveMovements = nullptr;
    bool m_loading = true;
    bool m_found = false;
    std::optional<Product> m_row;
    QString m_categoryLabel;
    QString m_categoryFor;
    QVariantMap m_product;
    QVariantList m_movements;
    bool m_movementsLoading = true;
    QString m_totalIn, m_totalOut;
    QVariantList m_variants;
    bool m_variantsLoading = false;
    QString m_variantsError;
    QString m_variantsFor;
};

} // namespace brovan
