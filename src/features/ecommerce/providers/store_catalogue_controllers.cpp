/*
 * Serves the store's online products, a product's variants and the brands to QML from live
 * database queries. Each controller keeps its queries and the rows derived from them in a private
 * Parts struct. An answer first rebuilds the derived rows, then a change signal makes the screen
 * read the counts and rows again. Commands check busy() and the user's permission, read the typed
 * texts, and hand a repository call to a write runner inherited from the form base. They leave the
 * held rows alone, so a change is seen once the query answers again.
 */
#include "features/ecommerce/providers/store_catalogue_controllers.h"

#include "features/ecommerce/providers/ecommerce_controller_support.h"
#include "core/database/database_provider.h"
#include "core/utils/assign.h"
#include "core/utils/fmt.h"
#include "features/ecommerce/data/ecommerce_repositories.h"
#include "features/inventory/data/product_repository.h"
#include "features/inventory/providers/product_list_controller.h"
#include "features/inventory/providers/product_variants_controller.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace ecommerce_controllers;

// --- online products ------------------------------------------------------------------

struct OnlineProductsController::Parts {
    // Set in the constructor before refilter() can run, which reads it without a null check.
    LiveQuery<std::vector<VariantableProduct>>* products = nullptr;
    // A filtered copy in the query's order. count() and row() work on this list, so an index from
    // the screen is a position after filtering, not one in the query's own list.
    std::vector<VariantableProduct> shown;
    QString query;
    // Has to run after a new answer and after a new search text, as `shown` depends on both. With
    // the names Red Shirt and Mug, the text " shirt " is trimmed and keeps only Red Shirt; a blank
    // text keeps every product.
    void refilter()
    {
        shown.clear();
        const QString q = query.trimmed();
        for (const VariantableProduct& p : products->value())
            if (q.isEmpty() || p.name.contains(q, Qt::CaseInsensitive))
                shown.push_back(p);
    }
};

OnlineProductsController::OnlineProductsController(QObject* parent) : StoreListController(parent), d(std::make_unique<Parts>())
{
    d->products = ProductVariantRepository::forCurrentDatabase().watchVariantableProducts(this);
    // Without the refilter, a new answer would be signalled while `shown` still held the old
    // products.
    showList(d->products, [this] { d->refilter(); });
}

// Defined here, where Parts is a complete type: the unique_ptr cannot delete it from the header's
// forward declaration.
OnlineProductsController::~OnlineProductsController() = default;
QString OnlineProductsController::query() const { return d->query; }
void OnlineProductsController::setQuery(const QString& q)
{
    // Kept untrimmed, so the search box reads back exactly what was typed; only refilter() trims.
    // The rows are rebuilt before the signal because the screen reads count() in answer to it.
    d->query = q;
    d->refilter();
    emit rowsChanged();
}
int OnlineProductsController::count() const { return int(d->shown.size()); }
bool OnlineProductsController::canPublish() const { return may(u"ecommerce.product.publish"); }

QVariantMap OnlineProductsController::row(int index) const
{
    // With 3 rows shown, -1 and 3 give an empty map, and 0 to 2 give a row.
    if (index < 0 || size_t(index) >= d->shown.size())
        return {};
    const VariantableProduct& p = d->shown[size_t(index)];
    return {{u"id"_s, p.id}, {u"remoteId"_s, p.remoteId}, {u"name"_s, p.name}, {u"salePrice"_s, p.salePrice}};
}

void OnlineProductsController::publish(qint64 productId, bool online, const QString& onlinePrice)
{
    // The task is not awaited: it runs up to its first suspension before this returns, and the
    // outcome reaches the screen through messages and the published() signal.
    publishAsync(productId, online, onlinePrice);
}

// The price is taken by value because the coroutine can outlive the caller's string; a reference
// could dangle after a suspension.
QCoro::Task<void> OnlineProductsController::publishAsync(qint64 productId, bool online, QString price)
{
    if (busy() || refuseWithout(u"ecommerce.product.publish"_s))
        co_return;
    // Stays empty for a blank field, and also when the product is withdrawn: a text left in the
    // price field is then neither checked nor sent.
    std::optional<double> onlinePrice;
    if (online && !price.trimmed().isEmpty()) {
        // The signed rule lets -5 through as a number, so that it gets the message about negative
        // prices below. 0 is accepted.
        const TypedNumber n = checkTypedNumber(price.trimmed(), NumberRule::Signed);
        if (!n.ok()) {
            showError(n.error(t(u"ui_ecommerce.products.online_price"_s)));
            co_return;
        }
        if (*n.value < 0) {
            showError(t(u"ui_ecommerce.error.online_price_negative"_s));
            co_return;
        }
        onlinePrice = n.value;
    }
    // The store's switch is the server's: set there, the refusal shown, and the row
    // follows the answer (the catalogue's own switch).
    co_await runRefusableWrite(
        [productId, online, onlinePrice]() -> QCoro::Task<std::optional<QString>> {
            // The switch answers with a text, where empty means no refusal. The runner takes an
            // optional, so the empty text has to become nullopt; passed on as it is, it would be a
            // refusal without words.
            const QString refusal = co_await ProductListController::switchOnline(
                ProductRepository(databaseProvider()), productId, online, onlinePrice);
            co_return refusal.isEmpty() ? std::nullopt : std::optional(refusal);
        },
        {.success = t(online ? u"ui_ecommerce.products.published"_s : u"ui_ecommerce.products.unpublished"_s),
            .done = [this] { emit published(); }});
}

// --- variants -------------------------------------------------------------------------

struct StoreVariantsController::Parts {
    LiveQuery<std::vector<VariantableProduct>>* products = nullptr;
    // Null while no product is chosen, so each reader tests it first.
    LiveQuery<std::vector<ProductVariant>>* variants = nullptr;
    // Empty for no choice. setProductRemoteId() changes it together with `variants`, so the two
    // name the same product.
    QString productRemoteId;
};

StoreVariantsController::StoreVariantsController(QObject* parent) : StoreFormController(parent), d(std::make_unique<Parts>())
{
    d->products = ProductVariantRepository::forCurrentDatabase().watchVariantableProducts(this);
    connect(d->products, &LiveQueryBase::changed, this, &StoreVariantsController::productsChanged);
    // A failed read changes no rows: the screen is told of it by itself.
    connect(d->products, &LiveQueryBase::errorChanged, this, &StoreVariantsController::productsChanged);
    // The shown variants' local ids name other variants, or none, in the file that takes
    // the open one's place: the product is chosen again there.
    connect(this, &StoreFormController::databaseChanged, this, [this] { setProductRemoteId(QString()); });
}

StoreVariantsController::~StoreVariantsController() = default;

QVariantList StoreVariantsController::products() const
{
    // The picker identifies a product by its remote id, which is also what the variants query is
    // asked with, so the local id is left out.
    QVariantList out;
    for (const VariantableProduct& p : d->products->value())
        out << QVariantMap{{u"remoteId"_s, p.remoteId}, {u"name"_s, p.name}, {u"salePrice"_s, p.salePrice}};
    return out;
}

QString StoreVariantsController::productRemoteId() const { return d->productRemoteId; }
// Swaps the variants query for the new product's. Setting the same id again keeps the running
// query and signals nothing.
void StoreVariantsController::setProductRemoteId(const QString& id)
{
    if (!assignIfChanged(d->productRemoteId, id))
        return;
    // The deletion waits for the event loop, so the pointer is replaced at once: a late signal
    // from the old query then only makes the screen read the new state.
    if (d->variants)
        d->variants->deleteLater();
    d->variants = nullptr;
    if (!id.isEmpty()) {
        d->variants = ProductVariantRepository::forCurrentDatabase().watchVariants(id, this);
        followList(this, d->variants, &StoreVariantsController::variantsChanged);
    }
    // Told without waiting for an answer: the chosen id has already changed, and after clearing
    // the choice there is no query left that could signal.
    emit variantsChanged();
}
bool StoreVariantsController::productsLoading() const { return firstReadRuns(*d->products); }
QString StoreVariantsController::productsError() const { return d->products->error(); }
void StoreVariantsController::retryProducts() { d->products->refresh(); }
// With no product chosen the list is empty, not loading and without an error.
int StoreVariantsController::count() const { return d->variants ? int(d->variants->value().size()) : 0; }
bool StoreVariantsController::loading() const
{
    return d->variants && firstReadRuns(*d->variants);
}
QString StoreVariantsController::loadError() const { return d->variants ? d->variants->error() : QString(); }
void StoreVariantsController::retry()
{
    if (d->variants)
        d->variants->refresh();
}
bool StoreVariantsController::canEdit() const { return may(u"inventory.product.update"); }
bool StoreVariantsController::canAdjust() const { return may(u"inventory.stock.adjust"); }

QVariantMap StoreVariantsController::row(int index) const
{
    if (!d->variants || index < 0 || size_t(index) >= d->variants->value().size())
        return {};
    const ProductVariant& v = d->variants->value()[size_t(index)];
    // Decoded once for both the attribute list and the label, so the two agree.
    const auto attrs = EcommerceRules::decodeVariantAttributes(v.attributesJson);
    QVariantList list;
    for (const auto& [name, value] : attrs)
        list << QVariantMap{{u"name"_s, name}, {u"value"_s, value}};
    // Barcode and prices go out as texts for the editor's fields. A remote id that is missing and
    // one that is empty both count as not synced.
    return {{u"id"_s, v.id}, {u"sku"_s, v.sku}, {u"barcode"_s, optionalText(v.barcode)},
        {u"salePrice"_s, priceText(v.salePrice)}, {u"costPrice"_s, priceText(v.costPrice)}, {u"attributes"_s, list},
        {u"label"_s, EcommerceRules::variantLabel(attrs)}, {u"active"_s, v.isActive},
        {u"synced"_s, v.remoteId && !v.remoteId->isEmpty()}};
}

void StoreVariantsController::save(qint64 variantId, const QString& sku, const QString& barcode, const QString& salePrice,
    const QString& costPrice, const QVariantList& attributes, bool active)
{
    saveAsync(variantId, sku, barcode, salePrice, costPrice, attributes, active);
}

// Reads the fields in turn, stops at the first one refused, then creates or updates. All
// parameters are copies, since the coroutine may go on after the caller's values are gone.
QCoro::Task<void> StoreVariantsController::saveAsync(qint64 variantId, QString sku, QString barcode, QString sale,
    QString cost, QVariantList attributes, bool active)
{
    if (busy() || refuseWithout(u"inventory.product.update"_s))
        co_return;
    QString failure;
    ProductVariantRepository::VariantInput in;
    in.sku = sku;
    in.barcode = barcode.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(barcode.trimmed());
    in.salePrice = typed(sale, NumberRule::NonNegative, std::nullopt, &failure);
    // A blank price means none, whatever typed() made of it, so both the value and the failure are
    // cleared. A refused text that is not blank keeps its failure.
    if (sale.trimmed().isEmpty())
        in.salePrice.reset(), failure.clear();
    // Reading the cost regardless would lose the first failure: with "abc" as sale price and a
    // blank cost, the clear() below would wipe the message and the save would go on without a sale
    // price.
    if (failure.isEmpty()) {
        in.costPrice = typed(cost, NumberRule::NonNegative, std::nullopt, &failure);
        if (cost.trimmed().isEmpty())
            in.costPrice.reset(), failure.clear();
    }
    if (!failure.isEmpty()) {
        showError(failure);
        co_return;
    }
    // The dialog's rows as the product screen's variant editor reads them: a repeated
    // name keeps its first place and its last value.
    in.attributes = ProductVariantsController::variantAttributes(attributes);
    in.isActive = active;
    const auto repo = ProductVariantRepository::forCurrentDatabase();
    const bool isNew = variantId == 0;
    // An edit starts from the row the list holds now. It is copied out, so a new answer during the
    // write cannot change it.
    const std::optional<ProductVariant> loaded
        = !isNew && d->variants ? rowWithId(d->variants->value(), variantId) : std::nullopt;
    if (!isNew && !loaded) {
        showError(t(u"ui_ecommerce.error.variant_gone"_s));
        co_return;
    }
    // Only one of the two lambdas runs. `*loaded` is read in the update alone, which runs for an
    // edit, and the check above has made sure it is filled. The product id is copied, so choosing
    // another product meanwhile does not redirect a new variant.
    co_await saveNewOrEdit(isNew, [repo, product = d->productRemoteId, in] { return repo.createVariant(product, in); },
        [repo, loaded, in] { return repo.updateVariant(*loaded, in); }, t(u"ui_ecommerce.variants.saved"_s),
        rejectionOr<VariantRejected>);
}

void StoreVariantsController::remove(qint64 variantId)
{
    // Only a variant the list shows: an id kept from before the database changed is
    // another variant's, or none, here.
    if (!d->variants || !rowWithId(d->variants->value(), variantId)) {
        showError(t(u"ui_ecommerce.error.variant_gone"_s));
        return;
    }
    if (busy() || refuseWithout(u"inventory.product.update"_s))
        return;
    // The repository is made here, along with the row check, and not later inside the lambda.
    runRefusableWrite([repo = ProductVariantRepository::forCurrentDatabase(), variantId] { return repo.deleteVariant(variantId); },
        {.success = t(u"ui_ecommerce.variants.deleted"_s)});
}

void StoreVariantsController::adjustStock(qint64 variantId, const QString& mode, const QString& quantity)
{
    if (!d->variants || !rowWithId(d->variants->value(), variantId)) {
        showError(t(u"ui_ecommerce.error.variant_gone"_s));
        return;
    }
    if (busy() || refuseWithout(u"inventory.stock.adjust"_s))
        return;
    // Negative quantities pass, and no sign check follows as it does for the online price: what a
    // mode makes of the number is left to the repository.
    const TypedNumber n = checkTypedNumber(quantity.trimmed(), NumberRule::Signed);
    if (!n.ok()) {
        showError(n.error(t(u"auto.quantity"_s)));
        return;
    }
    runRefusableWrite([repo = ProductVariantRepository::forCurrentDatabase(), variantId, mode, quantity = *n.value] {
        return repo.adjustStock(variantId, mode, quantity);
    },
        {.success = t(u"ui_ecommerce.variants.stock_queued"_s), .saved = QVariant()});
}

// --- brands ---------------------------------------------------------------------------

struct BrandsController::Parts {
    LiveQuery<std::vector<StoreBrand>>* brands = nullptr;
    LiveQuery<std::map<QString, int>>* counts = nullptr;
    // Derived from both queries, so an answer from either one makes it stale until refresh() runs.
    QStringList unlisted;
    void refresh()
    {
        // Counts whose read failed are replaced by an empty map, so they add no names to the list.
        unlisted = EcommerceRules::unlistedBrandNames(
            brands->value(), counts->error().isEmpty() ? counts->value() : std::map<QString, int>{});
    }
    // The key must have the form the counts use: brand rows pass brandKey() of their name,
    // unlisted names go in unchanged. A key that is absent counts 0, and so does every key after a
    // failed read.
    int countOf(const QString& key) const
    {
        if (!counts->error().isEmpty())
            return 0;
        const auto it = counts->value().find(key);
        return it == counts->value().end() ? 0 : it->second;
    }
};

BrandsController::BrandsController(QObject* parent) : StoreListController(parent), d(std::make_unique<Parts>())
{
    const auto repo = BrandRepository::forCurrentDatabase();
    d->brands = repo.watchBrands(this);
    // Both queries exist before either is followed, because refresh() reads the two of them
    // whichever one answers.
    d->counts = repo.watchBrandProductCounts(this);
    // The brands are the list shown; their product counts only fill its rows.
    showList(d->brands, [this] { d->refresh(); });
    // The base class is named because rowsChanged is declared there, while `this` is a
    // BrandsController.
    followList<StoreListController>(this, d->counts, &StoreListController::rowsChanged, [this] { d->refresh(); });
}

BrandsController::~BrandsController() = default;
// Must match the split in row(): brands first, then the unlisted names.
int BrandsController::count() const { return int(d->brands->value().size()) + int(d->unlisted.size()); }

void BrandsController::retry()
{
    StoreListController::retry();
    // The base only knows the query given to showList(), so the counts are asked separately.
    d->counts->refresh();
}

QVariantMap BrandsController::row(int index) const
{
    const auto& brands = d->brands->value();
    if (index < 0)
        return {};
    if (size_t(index) < brands.size()) {
        const StoreBrand& b = brands[size_t(index)];
        return {{u"id"_s, b.id}, {u"name"_s, b.name}, {u"logoUrl"_s, optionalText(b.logoUrl)},
            {u"sortOrder"_s, b.sortOrder}, {u"isOnline"_s, b.isOnline}, {u"isFeatured"_s, b.isFeatured},
            {u"count"_s, d->countOf(EcommerceRules::brandKey(b.name))}, {u"unlisted"_s, false},
            {u"synced"_s, b.remoteId && !b.remoteId->isEmpty()}};
    }
    // With 3 brands, index 3 becomes 0 and index 4 becomes 1 in the unlisted names; an index past
    // both lists gives an empty map.
    const qsizetype u = qsizetype(index) - qsizetype(brands.size());
    if (u >= d->unlisted.size())
        return {};
    const QString& name = d->unlisted[u];
    // Id 0 is also what save() takes for a new brand, so saving such a row creates the brand. The
    // logo, order and flags are absent from this map.
    return {{u"id"_s, 0}, {u"name"_s, name}, {u"count"_s, d->countOf(name)}, {u"unlisted"_s, true}};
}

void BrandsController::save(qint64 brandId, const QString& name, const QString& logoUrl, const QString& sortOrder,
    bool isOnline, bool isFeatured)
{
    saveAsync(brandId,
        {{u"name"_s, name}, {u"logoUrl"_s, logoUrl}, {u"sortOrder"_s, sortOrder}, {u"isOnline"_s, isOnline},
            {u"isFeatured"_s, isFeatured}});
}

// The form's keys must be spelled as in save(): a key that is not found reads as an empty text or
// false, without an error.
QCoro::Task<void> BrandsController::saveAsync(qint64 brandId, QVariantMap form)
{
    if (busy() || refuseWithout(u"ecommerce.store.manage"_s))
        co_return;
    BrandRepository::BrandInput in;
    in.name = form.value(u"name"_s).toString();
    const QString logo = form.value(u"logoUrl"_s).toString().trimmed();
    in.logoUrl = logo.isEmpty() ? std::nullopt : std::optional<QString>(logo);
    bool ok = false;
    // The box shows the page's digits; the order is kept as a number.
    const qint64 sort = Fmt::latinDigits(form.value(u"sortOrder"_s).toString().trimmed()).toLongLong(&ok);
    // A text that is no whole number, such as "" or "2b", or one beyond 64 bits, gives 0 instead
    // of a refusal.
    in.sortOrder = ok ? sort : 0;
    in.isOnline = form.value(u"isOnline"_s).toBool();
    in.isFeatured = form.value(u"isFeatured"_s).toBool();
    const auto repo = BrandRepository::forCurrentDatabase();
    const bool isNew = brandId == 0;
    // As with the variants, an edit needs the row from the list, and a new brand does not.
    const std::optional<StoreBrand> loaded = isNew ? std::nullopt : rowWithId(d->brands->value(), brandId);
    if (!isNew && !loaded) {
        showError(t(u"ui_ecommerce.error.brand_gone"_s));
        co_return;
    }
    co_await saveNewOrEdit(isNew, [repo, in] { return repo.createBrand(in); },
        [repo, loaded, in] { return repo.updateBrand(*loaded, in); }, t(u"ui_ecommerce.brands.saved"_s),
        rejectionOr<BrandRejected>);
}

void BrandsController::toggleOnline(qint64 brandId)
{
    if (busy() || refuseWithout(u"ecommerce.store.manage"_s))
        return;
    // An id the list does not hold, such as the 0 of an unlisted name, ends the loop with nothing
    // written and no message.
    for (const StoreBrand& b : d->brands->value())
        if (b.id == brandId) {
            // Filled by position, so it depends on the member order of BrandInput: name and logo
            // are carried over and the online flag is flipped. The lambda copies the row, as `b`
            // only refers into the query's list.
            BrandRepository::BrandInput in{b.name, b.logoUrl, std::nullopt, !b.isOnline, std::nullopt};
            runRefusableWrite([repo = BrandRepository::forCurrentDatabase(), b, in] { return repo.updateBrand(b, in); },
                {.success = t(u"ui_ecommerce.brands.updated"_s)});
            return;
        }
}

void BrandsController::remove(qint64 brandId)
{
    if (busy() || refuseWithout(u"ecommerce.store.manage"_s))
        return;
    runRefusableWrite([repo = BrandRepository::forCurrentDatabase(), brandId] { return repo.deleteBrand(brandId); },
        {.success = t(u"ui_ecommerce.brands.deleted"_s)});
}

} // namespace brovan
