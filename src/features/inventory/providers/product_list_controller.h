#pragma once

#include "core/database/picked_row.h"
#include "core/ui/form_controller.h"
#include "features/inventory/data/product_category.h"
#include "features/inventory/data/product_query.h"
#include "core/ui/remote_value.h"
#include "features/inventory/data/product_repository.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace brovan {

// The catalogue screen's state: a page of the local products (a live query, so a
// product created, synced or deleted shows at once) with its filters, sort, paging and
// summary, the selection and the bulk actions, the row actions and the CSV export.
// Categories come from the server and only label the rows.
class ProductListController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList rows READ rows NOTIFY pageChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY pageChanged)
    Q_PROPERTY(QString pageError READ pageError NOTIFY pageChanged)
    Q_PROPERTY(int page READ page NOTIFY pageChanged)
    Q_PROPERTY(int totalPages READ totalPages NOTIFY pageChanged)
    Q_PROPERTY(int total READ total NOTIFY pageChanged)
    Q_PROPERTY(double totalValue READ totalValue NOTIFY pageChanged)
    Q_PROPERTY(int lowCount READ lowCount NOTIFY pageChanged)
    Q_PROPERTY(int outCount READ outCount NOTIFY pageChanged)
    Q_PROPERTY(QString search READ search NOTIFY queryChanged)
    Q_PROPERTY(QString categoryId READ categoryId NOTIFY queryChanged)
    Q_PROPERTY(QString brand READ brand NOTIFY queryChanged)
    Q_PROPERTY(QString stockState READ stockState NOTIFY queryChanged)
    Q_PROPERTY(QString sortKey READ sortKey NOTIFY queryChanged)
    Q_PROPERTY(int limit READ limit NOTIFY queryChanged)
    Q_PROPERTY(QVariantList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(bool categoriesLoading READ categoriesLoading NOTIFY categoriesChanged)
    Q_PROPERTY(QString categoriesError READ categoriesError NOTIFY categoriesChanged)
    Q_PROPERTY(QStringList brands READ brands NOTIFY brandsChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(bool allOnPageSelected READ allOnPageSelected NOTIFY selectionChanged)
    Q_PROPERTY(bool confirmingBulkDelete READ confirmingBulkDelete NOTIFY selectionChanged)
    Q_PROPERTY(bool onlineStore READ onlineStore NOTIFY accessChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY accessChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY accessChanged)
    Q_PROPERTY(bool canPublish READ canPublish NOTIFY accessChanged)
public:
    // Deleting products (row, bulk, profile) needs this key of the permission catalogue.
    static constexpr auto deletePermission = "inventory.product.update";
    // Creating, editing and the bulk changes: the catalogue names no key of their
    // own, and this is the closest one.
    static constexpr auto editPermission = "inventory.product.update";
    // Putting products on or off the online store (the switch and the bulk change).
    static constexpr auto publishPermission = "ecommerce.product.publish";

    explicit ProductListController(QObject* parent = nullptr);
    ~ProductListController() override;

    // Sets a product on or off the store on the server, then the row; the failure's
    // text, or "" on success. The form's switch goes the same way.
    // With an online price, the store sells the product at it (the store's own price).
    static QCoro::Task<QString> switchOnline(
        ProductRepository repo, qint64 localId, bool online, std::optional<double> onlinePrice = std::nullopt);

    QVariantList rows() const { return m_rows; }
    bool loading() const { return m_loading; }
    QString pageError() const { return m_pageError; }
    int page() const { return m_data.page; }
    int totalPages() const { return int(m_data.totalPages); }
    int total() const { return int(m_data.total); }
    double totalValue() const { return m_data.summary.totalValue; }
    int lowCount() const { return int(m_data.summary.lowCount); }
    int outCount() const { return int(m_data.summary.outCount); }
    QString search() const { return m_query.search; }
    QString categoryId() const { return m_query.categoryId.value_or(QString()); }
    QString brand() const { return m_query.brand.value_or(QString()); }
    QString stockState() const { return m_query.stockState.value_or(QString()); }
    QString sortKey() const { return m_query.sortBy + u':' + m_query.sortOrder; }
    int limit() const { return m_query.limit; }
    QVariantList categories() const { return m_categoryItems; }
    bool categoriesLoading() const { return m_categoriesLoading; }
    QString categoriesError() const { return m_categoriesError; }
    QStringList brands() const { return m_brands; }
    int selectedCount() const { return int(m_selection.size()); }
    bool allOnPageSelected() const;
    bool confirmingBulkDelete() const { return m_confirmDelete; }
    bool onlineStore() const;
    bool canDelete() const;
    bool canEdit() const;
    bool canPublish() const;

    // Filters, sort and paging: every change but the page goes back to page 1 and
    // empties the selection.
    Q_INVOKABLE void setSearch(const QString& text);
    Q_INVOKABLE void setCategory(const QString& id);
    Q_INVOKABLE void setBrand(const QString& brand);
    Q_INVOKABLE void setStockState(const QString& state);
    Q_INVOKABLE void toggleStockCard(const QString& state);
    Q_INVOKABLE void setSort(const QString& key);
    Q_INVOKABLE void setLimit(int limit);
    Q_INVOKABLE void goToPage(int page);
    Q_INVOKABLE void reset();
    Q_INVOKABLE void reloadCategories();

    Q_INVOKABLE bool isSelected(qint64 localId) const { return m_selection.contains(localId); }
    Q_INVOKABLE void toggleSelected(qint64 localId);
    Q_INVOKABLE void toggleAllOnPage();
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void askBulkDelete();
    Q_INVOKABLE void cancelBulkDelete();

    Q_INVOKABLE void bulkSetCategory(const QString& categoryId);
    Q_INVOKABLE void bulkSetOnline(bool online);
    Q_INVOKABLE void bulkDelete();
    // A row's delete dialog opens on a product: its id with the file it was listed from.
    Q_INVOKABLE void pickForDelete(qint64 localId);
    // Deletes the product the dialog opened on, while that file is still open.
    Q_INVOKABLE void deleteProduct(qint64 localId);
    Q_INVOKABLE void setOnline(qint64 localId, bool online);
    Q_INVOKABLE void exportCsv();

    // The awaitable forms, for tests.
    QCoro::Task<int> bulkSetCategoryAsync(QString categoryId);
    QCoro::Task<int> bulkSetOnlineAsync(bool online);
    QCoro::Task<int> bulkDeleteAsync();
    QCoro::Task<bool> deleteProductAsync(qint64 localId);
    QCoro::Task<bool> setOnlineAsync(qint64 localId, bool online);

    const ProductQuery& query() const { return m_query; }
    QList<qint64> selection() const { return m_selection; }
    // "{failed} of {total} failed" or the success text.
    static QString bulkOutcome(int failed, int total, const QString& successKey);

signals:
    void pageChanged();
    void queryChanged();
    void categoriesChanged();
    void brandsChanged();
    void selectionChanged();
    void accessChanged();

private:
    void apply(ProductQuery next);
    void watch();
    void onPage();
    void onCategories();
    QCoro::Task<> loadBrands();
    // Shows "no permission" and gives true when the user may not change products.
    bool refuseWithoutEdit();
    // The same for the online store's switch.
    bool refuseWithoutPublish();
    // One bulk action over the selection, one product after the other (`one` gives false
    // for a product it failed on, and the next one is tried); its outcome is one notice.
    // The selection is cleared when every product went, or always with `clearAlways`.
    QCoro::Task<int> runBulk(std::function<QCoro::Task<bool>(ProductRepository, qint64)> one, QString successKey,
        bool clearAlways = false);

    ProductRepository m_repo;
    ProductQuery m_query = ProductQuery::initial();
    LiveQuery<LocalProductPage>* m_live = nullptr;
    LocalProductPage m_data;
    QVariantList m_rows;
    bool m_loading = true;
    bool m_searchPrepared = false;
    QString m_pageError;
    QPointer<RemoteValue> m_categorySource;
    QList<ProductCategory> m_categories;
    QVariantList m_categoryItems;
    QHash<QString, QPair<QString, QString>> m_categoryLabels; // id → (name, breadcrumb)
    bool m_categoriesLoading = false;
    QString m_categoriesError;
    QStringList m_brands;
    QList<qint64> m_selection;
    PickedRow m_deletePick;
    bool m_confirmDelete = false;
};

} // namespace brovan
