#pragma once

#include "core/ui/remote_value.h"
#include "features/inventory/data/catalogue_records.h"
#include "features/inventory/data/product_category.h"
#include "features/inventory/data/product_form_settings.h"
#include "features/inventory/data/product_query.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace brovan {

// The catalogue's server values held for the screens, by the providers' rules: the
// category list, the brands and the form settings are released when no screen watches them, a product's stock movements
// and variants are kept per server id until a screen invalidates them. Every key
// carries the session's database scope, so another company's values never show.
namespace CatalogueProviders {

// Value: QList<ProductCategory>.
RemoteValue* productCategoriesProvider(QObject* watcher);
void invalidateCategories();
// Value: QStringList, every brand (no category).
RemoteValue* productBrandsProvider(QObject* watcher);
void invalidateBrands();
// Value: ProductFormSettings.
RemoteValue* productFormSettingsProvider(QObject* watcher);
void invalidateFormSettings();
// Value: QList<StockMovementRow>, newest first, at most 200.
RemoteValue* stockMovementsProvider(const QString& productServerId, QObject* watcher);
void invalidateStockMovements(const QString& productServerId);
// Value: QList<catalogue::ProductVariant>.
RemoteValue* productVariantsProvider(const QString& productServerId, QObject* watcher);
void invalidateVariants(const QString& productServerId);

// Value: ProductListPage, one page of the server's catalogue for a query; released
// when no screen watches it.
RemoteValue* productListProvider(const ProductQuery& query, QObject* watcher);

QList<ProductCategory> categoriesOf(const RemoteValue* v);
QStringList brandsOf(const RemoteValue* v);
std::optional<ProductFormSettings> formSettingsOf(const RemoteValue* v);
ProductListPage productPageOf(const RemoteValue* v);
QList<StockMovementRow> movementsOf(const RemoteValue* v);
QList<catalogue::ProductVariant> variantsOf(const RemoteValue* v);

// Drops every held value (tests; a new session).
void resetForTests();

} // namespace CatalogueProviders

} // namespace brovan
