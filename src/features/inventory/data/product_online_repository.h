#pragma once

#include "core/network/money_write.h"
#include "features/inventory/data/catalogue_records.h"
#include "features/inventory/data/product_category.h"
#include "features/inventory/data/product_form_settings.h"
#include "features/inventory/data/product_query.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace brovan {

class ApiClient;

// The server's catalogue API: products, categories, brands, unit settings, stock
// levels, stock movements and variants. Stateless over the shared client; every call
// is online and fails with the client's ApiError, or with CatalogueFormatError when
// the answer has the wrong shape. Ids travel as one percent-encoded path segment; an
// empty id is refused before anything is sent.
class ProductOnlineRepository {
public:
    explicit ProductOnlineRepository(ApiClient& client) : m_client(&client) { }
    static ProductOnlineRepository& instance();

    QCoro::Task<ProductListPage> fetchProducts(ProductQuery query);
    QCoro::Task<ProductModel> fetchProduct(QString id);
    QCoro::Task<ProductModel> createProduct(QJsonObject body);
    QCoro::Task<ProductModel> updateProduct(QString id, QJsonObject body);
    QCoro::Task<> deleteProduct(QString id);
    QCoro::Task<> setProductOnline(QString id, bool online, std::optional<double> onlinePrice = std::nullopt);
    QCoro::Task<> bulkEdit(QList<QJsonObject> items);
    QCoro::Task<QString> uploadProductImage(QString filePath);

    QCoro::Task<QList<ProductCategory>> fetchCategories();
    QCoro::Task<ProductCategory> createCategory(QJsonObject body);
    QCoro::Task<> deleteCategory(QString id);
    QCoro::Task<QStringList> fetchBrands(std::optional<QString> categoryId = std::nullopt);
    QCoro::Task<> updateBrandList(QStringList brands);
    QCoro::Task<ProductFormSettings> fetchProductFormSettings();
    QCoro::Task<> updateUnitSettings(UnitSettingsData data);

    QCoro::Task<QList<StockLevel>> fetchStockLevels();
    QCoro::Task<QList<StockMovementRow>> fetchStockMovements(QString productId);

    QCoro::Task<QList<catalogue::ProductVariant>> fetchVariants(QString productId);
    // The body is JSON text, so the attributes go in the order it writes them.
    QCoro::Task<catalogue::ProductVariant> createVariant(QString productId, QByteArray body);
    QCoro::Task<catalogue::ProductVariant> updateVariant(QString productId, QString variantId, QByteArray body);
    QCoro::Task<> deleteVariant(QString productId, QString variantId);
    // Sends {"quantity", "mode", "clientRequestId"}; while a change of the variant is in
    // doubt that change is sent again instead (the attempt says so, and whether the one
    // asked for differed).
    QCoro::Task<MoneyAttempt> adjustVariantStock(QString productId, QString variantId, QString mode, double quantity);
    static QString variantStockKey(const QString& productId, const QString& variantId);

    // One id as a path segment: percent-encoded, never empty (std::invalid_argument).
    static QString segment(const QString& id);
    // The list inside a list answer: the unwrapped answer, or its "data" member when
    // that is not null.
    static QJsonArray listOf(const QJsonValue& unwrapped, const QString& what);

private:
    ApiClient* m_client;
};

// The text a screen shows for a failed catalogue call.
QString catalogueErrorText(std::exception_ptr error);

// Awaits the task and gives the ready text of its failure, empty when it succeeded.
template <class T>
QCoro::Task<QString> catalogueFailureOf(QCoro::Task<T> task)
{
    QString failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = catalogueErrorText(std::current_exception());
    }
    co_return failure;
}

} // namespace brovan
