/*
 * Keeps catalogue values fetched from the server in one cache per kind and hands them out as
 * RemoteValue objects tied to a watcher. A watch call builds a key from the current database
 * scope, and the cache's coroutine awaits ProductOnlineRepository and wraps the result in a
 * QVariant. The matching reader below unwraps it, so the type a fetch stores and the type its
 * reader asks for must change together. Watching and invalidating build their keys with the same
 * helper, which is how an invalidation finds the entry a watch made.
 */
#include "features/inventory/providers/catalogue_providers.h"

#include "core/database/db_scope.h"
#include "features/inventory/data/product_online_repository.h"

#include <QCoreApplication>
#include <QHash>
#include <QUrl>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// Must stay at one address, because the product page fetch captures this; the owning pointer below
// holds it on the heap.
struct CatalogueCaches {
    // The query of each product-list key, which the fetch reads back.
    QHash<QString, ProductQuery> productQueries;
    RemoteValueCache productPages{RemoteValueCache::Keep::ReleasedWhenUnwatched, [this](QString key) -> QCoro::Task<QVariant> {
        // Copied out before the await, so nothing after the suspension reads this struct again.
        const ProductQuery query = productQueries.value(key);
        const ProductListPage page = co_await ProductOnlineRepository::instance().fetchProducts(query);
        co_return QVariant::fromValue(page);
    }};
    // The fetch ignores its key: the key only keeps one scope's list apart from another's.
    RemoteValueCache categories{RemoteValueCache::Keep::ReleasedWhenUnwatched, [](QString) -> QCoro::Task<QVariant> {
        const QList<ProductCategory> list = co_await ProductOnlineRepository::instance().fetchCategories();
        co_return QVariant::fromValue(list);
    }};
    RemoteValueCache brands{RemoteValueCache::Keep::ReleasedWhenUnwatched, [](QString) -> QCoro::Task<QVariant> {
        const QStringList list = co_await ProductOnlineRepository::instance().fetchBrands();
        co_return QVariant::fromValue(list);
    }};
    RemoteValueCache formSettings{RemoteValueCache::Keep::ReleasedWhenUnwatched, [](QString) -> QCoro::Task<QVariant> {
        const ProductFormSettings settings = co_await ProductOnlineRepository::instance().fetchProductFormSettings();
        co_return QVariant::fromValue(settings);
    }};
    RemoteValueCache movements{RemoteValueCache::Keep::Kept, [](QString key) -> QCoro::Task<QVariant> {
        const QString id = key.section(u'|', -1);
        const QList<StockMovementRow> list = co_await ProductOnlineRepository::instance().fetchStockMovements(id);
        co_return QVariant::fromValue(list);
    }};
    RemoteValueCache variants{RemoteValueCache::Keep::Kept, [](QString key) -> QCoro::Task<QVariant> {
        const QString id = key.section(u'|', -1);
        const QList<catalogue::ProductVariant> list = co_await ProductOnlineRepository::instance().fetchVariants(id);
        co_return QVariant::fromValue(list);
    }};
};

// Returns the owning pointer itself, not the object, so that a reset can empty it and the next
// call builds fresh caches.
std::unique_ptr<CatalogueCaches>& catalogueCaches()
{
    static std::unique_ptr<CatalogueCaches> caches;
    if (!caches)
        caches = std::make_unique<CatalogueCaches>();
    return caches;
}

// The scope goes first; the server id, which may hold any character, last.
QString catalogueKey(const QString& id = {})
{
    // The scope is read at each call, so an invalidation reaches only entries of the scope current
    // at that moment. With no id the key is the digest and a bare "|", one entry per scope.
    return currentDbScope().digest() + u'|' + id;
}

} // namespace

namespace CatalogueProviders {

RemoteValue* productCategoriesProvider(QObject* watcher)
{
    return catalogueCaches()->categories.watch(catalogueKey(), watcher);
}

void invalidateCategories()
{
    catalogueCaches()->categories.invalidate(catalogueKey());
}

RemoteValue* productBrandsProvider(QObject* watcher)
{
    return catalogueCaches()->brands.watch(catalogueKey(), watcher);
}

void invalidateBrands()
{
    catalogueCaches()->brands.invalidate(catalogueKey());
}

RemoteValue* productFormSettingsProvider(QObject* watcher)
{
    return catalogueCaches()->formSettings.watch(catalogueKey(), watcher);
}

void invalidateFormSettings()
{
    catalogueCaches()->formSettings.invalidate(catalogueKey());
}

RemoteValue* stockMovementsProvider(const QString& productServerId, QObject* watcher)
{
    return catalogueCaches()->movements.watch(catalogueKey(productServerId), watcher);
}

// Touches this product's entry alone; the movements held for other products stay.
void invalidateStockMovements(const QString& productServerId)
{
    catalogueCaches()->movements.invalidate(catalogueKey(productServerId));
}

RemoteValue* productVariantsProvider(const QString& productServerId, QObject* watcher)
{
    return catalogueCaches()->variants.watch(catalogueKey(productServerId), watcher);
}

void invalidateVariants(const QString& productServerId)
{
    catalogueCaches()->variants.invalidate(catalogueKey(productServerId));
}

RemoteValue* productListProvider(const ProductQuery& query, QObject* watcher)
{
    CatalogueCaches& caches = *catalogueCaches();
    // The encoded query is part of the key, so equal queries share one entry and a query that
    // encodes differently gets its own.
    const QString key = catalogueKey(query.toQuery().toString(QUrl::FullyEncoded));
    // Must come before the watch: the fetch gets only the key, and a key not in the map would give
    // it a default query.
    caches.productQueries.insert(key, query);
    return caches.productPages.watch(key, watcher);
}

// A null pointer and a value not yet loaded both give a default page, so a caller that must tell
// loading from empty has to ask the RemoteValue.
ProductListPage productPageOf(const RemoteValue* v)
{
    return v && v->hasValue() ? v->value().value<ProductListPage>() : ProductListPage();
}

QList<ProductCategory> categoriesOf(const RemoteValue* v)
{
    return v && v->hasValue() ? v->value().value<QList<ProductCategory>>() : QList<ProductCategory>();
}

QStringList brandsOf(const RemoteValue* v)
{
    return v && v->hasValue() ? v->value().toStringList() : QStringList();
}

// Unlike the list readers, keeps "no settings yet" apart from settings that hold defaults: nullopt
// means there is no value to read.
std::optional<ProductFormSettings> formSettingsOf(const RemoteValue* v)
{
    if (!v || !v->hasValue())
        return std::nullopt;
    return v->value().value<ProductFormSettings>();
}

QList<StockMovementRow> movementsOf(const RemoteValue* v)
{
    return v && v->hasValue() ? v->value().value<QList<StockMovementRow>>() : QList<StockMovementRow>();
}

QList<catalogue::ProductVariant> variantsOf(const RemoteValue* v)
{
    return v && v->hasValue() ? v->value().value<QList<catalogue::ProductVariant>>() : QList<catalogue::ProductVariant>();
}

void resetForTests()
{
    // Destroys the stored queries together with the caches that read them, so no key outlives its
    // query.
    catalogueCaches().reset();
}

} // namespace CatalogueProviders

} // namespace brovan
