/*
 * Turns the user's filters, sort and page into one query and shows its result as a live page of
 * rows for QML. A filter change goes through apply(), which drops the selection and calls watch()
 * for a new live query; each delivery then reaches onPage(), which flattens the products into
 * maps. Categories load separately, and their arrival rebuilds the rows because these carry the
 * category labels. The bulk actions hand a per-product step to runBulk(), and both the single and
 * the bulk store switch use switchOnline(). Work that outlives a co_await checks a QPointer before
 * it touches the controller again.
 */
#include "features/inventory/providers/product_list_controller.h"

#include "core/access/access_control_provider.h"
#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"
#include "core/domain/unit_library.h"
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "features/inventory/data/category_tree.h"
#include "features/inventory/data/product_online_repository.h"
#include "features/inventory/domain/catalogue_text.h"
#include "features/inventory/providers/catalogue_providers.h"
#include "features/inventory/providers/product_csv_export.h"
#include "features/sales/providers/remote_list_state.h"

#include <QJsonDocument>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// Trims the names, drops empty ones and keeps the first spelling of names that differ only in
// case, in the order given. For example " Red", "RED", "" and "Blue" give "Red" and "Blue".
QStringList dedupeBrands(const QStringList& names)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString& raw : names) {
        const QString name = raw.trimmed();
        if (name.isEmpty() || seen.contains(name.toLower()))
            continue;
        seen.insert(name.toLower());
        out.append(name);
    }
    return out;
}

// Text that is empty, malformed or not a JSON object yields an empty object here, so the product
// counts as not online. The same goes for a value of another type, such as the string "true" or
// the number 1.
bool displayOnline(const QString& attributes)
{
    const QJsonValue v = QJsonDocument::fromJson(attributes.toUtf8()).object().value(u"displayEcommerce"_s);
    return v.isBool() && v.toBool();
}

} // namespace

ProductListController::ProductListController(QObject* parent)
    : FormController(parent), m_repo(ProductRepository::forCurrentDatabase())
{
    // Passed on so that QML reads onlineStore, canDelete, canEdit and canPublish again; they are
    // computed on each read and hold no state here.
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &ProductListController::accessChanged);
    // The selection holds local ids, which name other products (or none) in another
    // company's file: a bulk delete there must not take them.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, &ProductListController::clearSelection);
    watch();
    m_categorySource = CatalogueProviders::productCategoriesProvider(this);
    connect(m_categorySource, &RemoteValue::changed, this, &ProductListController::onCategories);
    // Run once by hand too, so a value the source already holds is used without waiting for its
    // next signal. It must follow watch(), whose live query it looks at.
    onCategories();
    loadBrands();
}

ProductListController::~ProductListController() = default;

bool ProductListController::onlineStore() const
{
    return AccessControlProvider::instance().hasAddon(u"ecommerce"_s);
}

bool ProductListController::canDelete() const
{
    return AccessControlProvider::instance().can(QString::fromLatin1(deletePermission));
}

// Gives the same answer as canDelete() while editPermission and deletePermission hold the same
// key.
bool ProductListController::canEdit() const
{
    return AccessControlProvider::instance().can(QString::fromLatin1(editPermission));
}

bool ProductListController::canPublish() const
{
    return AccessControlProvider::instance().can(QString::fromLatin1(publishPermission));
}

bool ProductListController::refuseWithoutEdit()
{
    return refuseWithout(QString::fromLatin1(editPermission));
}

bool ProductListController::refuseWithoutPublish()
{
    return refuseWithout(QString::fromLatin1(publishPermission));
}

bool ProductListController::allOnPageSelected() const
{
    // std::all_of is true for an empty range, so without this an empty page would count as fully
    // selected.
    if (m_data.rows.empty())
        return false;
    return std::all_of(m_data.rows.begin(), m_data.rows.end(), [this](const Product& p) { return m_selection.contains(p.id); });
}

// Replaces the live query with one for the current m_query. m_loading is not raised again here, so
// it covers the wait for the first result; after that the old rows stay on show until the new page
// arrives.
void ProductListController::watch()
{
    // Deleting the old query also ends its connections, so a late result for the previous filters
    // cannot reach onPage(). On the first call the pointer is null, which delete allows.
    delete m_live;
    m_live = m_repo.watchPage(m_query, this);
    connect(m_live, &LiveQueryBase::changed, this, &ProductListController::onPage);
    connect(m_live, &LiveQueryBase::errorChanged, this, [this] {
        m_loading = false;
        m_pageError = m_live->error();
        emit pageChanged();
    });
}

// Runs for each live result and again from onCategories(), so it reads the page from m_live afresh
// and builds all the rows anew.
void ProductListController::onPage()
{
    m_data = m_live->value();
    m_loading = false;
    if (!m_searchPrepared) {
        // With the first page shown, the search index is made in the idle time before
        // the user types, so the first letter is answered from it.
        m_searchPrepared = true;
        m_repo.prepareSearch();
    }
    m_pageError.clear();
    m_rows.clear();
    for (const Product& p : m_data.rows) {
        // A product without a category, or with one not loaded yet, gets two empty texts;
        // onCategories() calls back here once labels are known.
        const auto label = m_categoryLabels.value(p.categoryId.value_or(QString()));
        const QString state = CatalogueText::stockState(p.trackInventory, p.currentStock, p.reorderLevel);
        // Prices go out as numbers, while VAT and stock are finished texts with localised digits.
        // A VAT rate of 0 and an empty stock state are both shown as a dash.
        m_rows.append(QVariantMap{
            {u"localId"_s, p.id},
            {u"remoteId"_s, p.remoteId.value_or(QString())},
            {u"name"_s, p.name},
            {u"sku"_s, p.sku.value_or(QString())},
            {u"brand"_s, p.brand.value_or(QString())},
            {u"categoryName"_s, label.first},
            {u"categoryPath"_s, label.second},
            {u"unit"_s, p.unit},
            {u"unitLabel"_s, CatalogueText::unitName(p.unit)},
            {u"costPrice"_s, p.costPrice},
            {u"wholesalePrice"_s, p.wholesalePrice},
            {u"salePrice"_s, p.salePrice},
            {u"vatText"_s, p.vatRate > 0 ? Fmt::localiseDigits(CatalogueText::shortNumber(p.vatRate)) + u'%' : u"—"_s},
            {u"stockState"_s, state},
            {u"stockText"_s, state.isEmpty() ? u"—"_s : Fmt::localiseDigits(CatalogueText::shortNumber(p.currentStock)) + u' ' + CatalogueText::unitName(p.unit)},
            {u"displayOnline"_s, displayOnline(p.customAttributes)},
            {u"isActive"_s, p.isActive},
            {u"synced"_s, p.isSynced},
        });
    }
    emit pageChanged();
    // allOnPageSelected depends on the rows of the page as well as on the selection, so a new page
    // can change it.
    emit selectionChanged();
}

void ProductListController::apply(ProductQuery next)
{
    // The new filters may match fewer pages than the one now open.
    next.page = 1;
    // Selected products may no longer match the new filters, and a bulk action would then change
    // rows the user cannot see.
    m_selection.clear();
    m_confirmDelete = false;
    // Compared before m_query is overwritten below, since the old category is gone after that.
    const bool categoryChanged = next.categoryId != m_query.categoryId;
    m_query = std::move(next);
    emit queryChanged();
    emit selectionChanged();
    watch();
    if (categoryChanged)
        loadBrands();
}

void ProductListController::setSearch(const QString& text)
{
    ProductQuery q = m_query;
    q.search = text;
    apply(q);
}

void ProductListController::setCategory(const QString& id)
{
    ProductQuery q = m_query;
    // An empty text from the screen means no filter, stored as nullopt; categoryId() turns it back
    // into an empty text.
    q.categoryId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    q.brand.reset(); // a brand of the old category may not exist in the new one
    apply(q);
}

void ProductListController::setBrand(const QString& brand)
{
    ProductQuery q = m_query;
    q.brand = brand.isEmpty() ? std::nullopt : std::optional<QString>(brand);
    apply(q);
}

void ProductListController::setStockState(const QString& state)
{
    ProductQuery q = m_query;
    q.stockState = state.isEmpty() ? std::nullopt : std::optional<QString>(state);
    apply(q);
}

// Choosing the state already filtered on clears the filter. With no filter set the optional is
// empty and equals no state, so the choice is applied.
void ProductListController::toggleStockCard(const QString& state)
{
    setStockState(m_query.stockState == state ? QString() : state);
}

// Takes the form sortKey() gives: "name:asc" becomes sortBy "name" and sortOrder "asc". A key
// without exactly one colon is ignored.
void ProductListController::setSort(const QString& key)
{
    const QStringList parts = key.split(u':');
    if (parts.size() != 2)
        return;
    ProductQuery q = m_query;
    q.sortBy = parts[0];
    q.sortOrder = parts[1];
    apply(q);
}

void ProductListController::setLimit(int limit)
{
    if (limit <= 0)
        return;
    ProductQuery q = m_query;
    q.limit = limit;
    apply(q);
}

void ProductListController::goToPage(int page)
{
    // The upper bound applies once a page count is known: with 5 pages, page 6 is refused, but
    // with a count of 0 any page from 1 up goes through.
    if (page < 1 || (m_data.totalPages > 0 && page > m_data.totalPages))
        return;
    // Moving between pages keeps the selection and the confirmation.
    m_query.page = page;
    emit queryChanged();
    watch();
}

void ProductListController::reset()
{
    apply(ProductQuery::initial());
}

void ProductListController::reloadCategories()
{
    if (m_categorySource)
        m_categorySource->invalidate();
}

void ProductListController::onCategories()
{
    const RemoteValue* src = m_categorySource;
    // A refresh while a list is already held does not count as loading, so that list stays usable.
    m_categoriesLoading = src && src->loading() && !src->hasValue();
    m_categoriesError = RemoteList::error(src);
    const QList<ProductCategory> list = CatalogueProviders::categoriesOf(src);
    m_categories = list;
    m_categoryItems.clear();
    m_categoryLabels.clear();
    // Built once for the whole list and shared by each breadcrumb call below.
    const CategoryTree::Index index = CategoryTree::indexById(list);
    for (const ProductCategory& c : list) {
        const QString crumb = CategoryTree::breadcrumb(c, Localization::instance().language(), index);
        m_categoryItems.append(QVariantMap{{u"id"_s, c.id}, {u"label"_s, crumb}, {u"name"_s, c.name}});
        m_categoryLabels.insert(c.id, {CategoryTree::categoryLabel(c, Localization::instance().language()), crumb});
    }
    emit categoriesChanged();
    // The rows hold copies of the labels, so they are rebuilt. Before the first result there is
    // nothing to rebuild, and calling onPage() then would end the loading state too early.
    if (m_live && m_live->isReady())
        onPage();
}

QCoro::Task<> ProductListController::loadBrands()
{
    QPointer guard{this};
    // Remembered to recognise an outdated answer after the wait.
    const std::optional<QString> category = m_query.categoryId;
    QStringList names;
    try {
        names = co_await m_repo.localBrands(category);
    } catch (...) {
        // A failed read leaves the brand filter without choices and shows no error.
        names.clear();
    }
    // If the user picks category A and then B, a late answer for A is dropped here and cannot
    // replace the brands of B.
    if (!guard || category != m_query.categoryId)
        co_return;
    m_brands = dedupeBrands(names);
    emit brandsChanged();
}

void ProductListController::toggleSelected(qint64 localId)
{
    // removeOne() gives false when the id was absent, and only then is it added, so no id is held
    // twice and selectedCount stays right.
    if (!m_selection.removeOne(localId))
        m_selection.append(localId);
    emit selectionChanged();
}

void ProductListController::toggleAllOnPage()
{
    // Read before the loop, because the loop changes the answer. With 1 of 3 rows selected the
    // first call adds the other 2 and the next removes all 3; ids selected on other pages are left
    // alone.
    const bool all = allOnPageSelected();
    for (const Product& p : m_data.rows) {
        if (all)
            m_selection.removeOne(p.id);
        else if (!m_selection.contains(p.id))
            m_selection.append(p.id);
    }
    emit selectionChanged();
}

void ProductListController::clearSelection()
{
    m_selection.clear();
    m_confirmDelete = false;
    emit selectionChanged();
}

void ProductListController::askBulkDelete()
{
    // Announced through selectionChanged, the signal the confirmingBulkDelete property is bound
    // to.
    m_confirmDelete = true;
    emit selectionChanged();
}

void ProductListController::cancelBulkDelete()
{
    m_confirmDelete = false;
    emit selectionChanged();
}

QString ProductListController::bulkOutcome(int failed, int total, const QString& successKey)
{
    if (failed == 0)
        return Localization::instance().t(successKey);
    return Localization::instance().t(u"auto.bulk_n_of_m_failed"_s,
        {{u"failed"_s, Fmt::count(failed)}, {u"total"_s, Fmt::count(total)}});
}

// Gives the number of products that failed. The step's captures live in its closure, not in the
// coroutine it starts; `one` stays in this frame and each call is awaited before the next, which
// keeps them alive.
QCoro::Task<int> ProductListController::runBulk(
    std::function<QCoro::Task<bool>(ProductRepository, qint64)> one, QString successKey, bool clearAlways)
{
    QPointer guard{this};
    // The ids are this session's and this file's: once either ends (a sign-out, another
    // company, a reset) the products not yet done are left alone, and counted as failed.
    const ScopeTicket ticket;
    setBusy(true);
    const int total = int(m_selection.size());
    // The loop works on copies, since the controller may be destroyed or its selection changed
    // while a product is awaited.
    const ProductRepository repo = m_repo;
    const QList<qint64> ids = m_selection;
    int failed = 0;
    // The ticket is asked before each product. If it ends after 2 of 5 succeeded, the step is not
    // called for the other 3 and the result is 3.
    for (qint64 id : ids)
        if (!ticket.holds() || !co_await one(repo, id))
            ++failed;
    if (!guard)
        co_return failed;
    setBusy(false);
    // After a partial failure the selection is kept whole, including the products that went
    // through, so the action can be repeated. Bulk delete clears it regardless, as deleted ids
    // name no row any more.
    if (failed == 0 || clearAlways)
        clearSelection();
    emit notice(bulkOutcome(failed, total, successKey), failed == 0 ? u"success"_s : u"error"_s);
    co_return failed;
}

// Gives -1 when nothing was started, otherwise the number of failures. A call during another
// action is turned away silently, before the permission check can show its message.
QCoro::Task<int> ProductListController::bulkSetCategoryAsync(QString categoryId)
{
    if (busy() || refuseWithoutEdit())
        co_return -1;
    // An empty id is sent as an explicit JSON null, not as an empty text.
    const QJsonValue value = categoryId.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(categoryId);
    // Each product in its own transaction with its outbox row.
    co_return co_await runBulk(
        [change = QJsonObject{{u"categoryId"_s, value}}](ProductRepository repo, qint64 id) -> QCoro::Task<bool> {
            bool ok = true;
            try {
                co_await repo.updateProduct(id, change);
            } catch (...) {
                // An exception is turned into false so that it counts as one failure and does not
                // end the whole run.
                ok = false;
            }
            co_return ok;
        },
        u"auto.category_set"_s);
}

QCoro::Task<int> ProductListController::bulkSetOnlineAsync(bool online)
{
    if (busy() || refuseWithoutPublish())
        co_return -1;
    // A refusal is counted, and the next product is tried.
    co_return co_await runBulk(
        [online](ProductRepository repo, qint64 id) -> QCoro::Task<bool> {
            auto task = switchOnline(repo, id, online);
            // An empty text means success. The reason for a failure is dropped here, as the single
            // notice gives only the counts.
            co_return (co_await std::move(task)).isEmpty();
        },
        online ? u"auto.set_online"_s : u"auto.remove_online"_s);
}

QCoro::Task<int> ProductListController::bulkDeleteAsync()
{
    if (busy())
        co_return -1;
    if (!canDelete()) {
        showError(t(u"auto.no_permission"_s));
        co_return -1;
    }
    co_return co_await runBulk(
        [](ProductRepository repo, qint64 id) -> QCoro::Task<bool> {
            bool ok = true;
            try {
                co_await repo.deleteProduct(id);
            } catch (...) {
                ok = false;
            }
            co_return ok;
        },
        u"auto.products_deleted"_s, true);
}

QCoro::Task<bool> ProductListController::deleteProductAsync(qint64 localId)
{
    QPointer guard{this};
    if (!canDelete()) {
        showError(t(u"auto.no_permission"_s));
        co_return false;
    }
    const QString failure = co_await catalogueFailureOf(m_repo.deleteProduct(localId));
    // With the controller gone the result is still returned, but no member is touched and no
    // message shown.
    if (!guard)
        co_return failure.isEmpty();
    if (!failure.isEmpty()) {
        showError(t(u"ui_inventory.error_x"_s, {{u"error"_s, failure}}));
        co_return false;
    }
    // Otherwise a later bulk action would still include the deleted id.
    m_selection.removeOne(localId);
    emit selectionChanged();
    showSuccess(t(u"auto.product_deleted"_s));
    co_return true;
}

// A QCoro task starts at once and runs on when its handle is dropped, so these QML entry points
// ignore the result; the user learns it from the notice or message.
void ProductListController::bulkSetCategory(const QString& categoryId) { bulkSetCategoryAsync(categoryId); }
void ProductListController::bulkSetOnline(bool online) { bulkSetOnlineAsync(online); }
void ProductListController::bulkDelete() { bulkDeleteAsync(); }
void ProductListController::pickForDelete(qint64 localId) { m_deletePick.pick(localId); }
void ProductListController::deleteProduct(qint64 localId)
{
    // Confirmed after a switch or a reset: the id now names another company's product, or none.
    if (m_deletePick.take(localId))
        deleteProductAsync(localId);
}

void ProductListController::setOnline(qint64 localId, bool online)
{
    setOnlineAsync(localId, online);
}

QCoro::Task<bool> ProductListController::setOnlineAsync(qint64 localId, bool online)
{
    QPointer guard{this};
    if (refuseWithoutPublish()) {
        emit pageChanged(); // the switch goes back to what the row says
        co_return false;
    }
    auto task = switchOnline(m_repo, localId, online);
    const QString failure = co_await std::move(task);
    if (!guard)
        co_return failure.isEmpty();
    if (failure.isEmpty()) {
        showSuccess(t(online ? u"auto.product_now_online"_s : u"auto.product_removed_from_store"_s));
        co_return true;
    }
    showError(failure);
    emit pageChanged();
    co_return false;
}

// Static, with the repository taken by value, so it needs no controller and is unaffected if the
// caller's is destroyed during a wait.
QCoro::Task<QString> ProductListController::switchOnline(
    ProductRepository repo, qint64 localId, bool online, std::optional<double> onlinePrice)
{
    // The store's switch is the server's: it is set there, through the store's own
    // resource, and the row follows only once the server has taken it.
    std::optional<Product> row;
    QString failure;
    try {
        row = co_await repo.findProduct(localId);
        const QString remote = row ? row->remoteId.value_or(QString()) : QString();
        // A product that is not found, or that has no server id yet, ends here with a message and
        // the server is not called.
        if (remote.isEmpty()) {
            failure = t(u"auto.online_after_sync"_s);
        } else {
            co_await ProductOnlineRepository::instance().setProductOnline(remote, online, onlinePrice);
            co_await repo.recordOnlineState(localId, online);
        }
    } catch (...) {
        // Errors from the lookup, the server and the local write all become text here, so callers
        // test for an empty string and need no try block.
        failure = catalogueErrorText(std::current_exception());
    }
    co_return failure;
}

void ProductListController::exportCsv()
{
    ProductCsvExport::run(this);
}

} // namespace brovan
