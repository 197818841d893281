/*
 * Loads, shows and edits three lists of product classifications held on the server. Each tab
 * watches a RemoteValue, and its getters build what the page shows from that value on each read.
 * Categories are created and deleted one by one. Brands and units share one path: an add or
 * removal stores a change function, saveList() runs a write that fetches the server's list,
 * applies the change and sends the whole list back, and the provider then fetches again. The
 * public void methods only start the matching coroutine, whose outcome reaches the page through
 * signals and notices.
 */
#include "features/inventory/providers/taxonomy_controller.h"

#include "core/access/access_control_provider.h"
#include "core/l10n/localization.h"
#include "core/utils/typed_number.h"
#include "features/inventory/data/category_tree.h"
#include "features/inventory/data/product_online_repository.h"
#include "features/inventory/providers/catalogue_providers.h"
#include "features/inventory/domain/catalogue_text.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

ProductOnlineRepository& api()
{
    return ProductOnlineRepository::instance();
}

// Compares without regard to case, so "box" counts as a duplicate of "Box". Spaces do count, which
// is why the adds trim the typed name first.
bool containsIgnoringCase(const QStringList& list, const QString& name)
{
    return std::any_of(list.begin(), list.end(), [&](const QString& b) { return b.compare(name, Qt::CaseInsensitive) == 0; });
}

// Adds `name` to the list as the server holds it, unless another device added it
// meanwhile: then `exists` is set and nothing is to be written.
bool appendNew(QStringList& names, const QString& name, bool& exists)
{
    if (containsIgnoringCase(names, name)) {
        exists = true;
        return false;
    }
    names.append(name);
    return true;
}

} // namespace

TaxonomyController::TaxonomyController(QObject* parent) : FormController(parent)
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &TaxonomyController::accessChanged);
}

bool TaxonomyController::canManage() const
{
    return AccessControlProvider::instance().can(QString::fromLatin1(managePermission));
}

bool TaxonomyController::refuseWithoutManage()
{
    return refuseWithout(QString::fromLatin1(managePermission));
}

// The order matters: a blank name ends quietly, the permission comes next, and the duplicate
// notice is shown only to a user who may add. The check uses the list the tab holds, so a known
// name is refused without a request; appendNew() repeats it on the server's list.
bool TaxonomyController::refuseAdd(const QString& trimmed, const QStringList& listed, const QString& existsKey)
{
    if (trimmed.isEmpty() || refuseWithoutManage())
        return true;
    if (!containsIgnoringCase(listed, trimmed))
        return false;
    showInfo(t(existsKey));
    return true;
}

QVariantList TaxonomyController::categories() const
{
    QVariantList out;
    const QList<ProductCategory> list = CatalogueProviders::categoriesOf(m_catValue);
    // The index is built once and shared by the breadcrumbs of the whole loop.
    const CategoryTree::Index index = CategoryTree::indexById(list);
    // Named in the page's language, where the category has a name in it.
    const QString language = Localization::instance().language();
    for (const ProductCategory& c : list)
        out.append(QVariantMap{{u"id"_s, c.id}, {u"name"_s, c.name}, {u"label"_s, CategoryTree::breadcrumb(c, language, index)}});
    return out;
}

QStringList TaxonomyController::brands() const
{
    return CatalogueProviders::brandsOf(m_brandsValue);
}

UnitSettingsData TaxonomyController::unitSettings() const
{
    // Without form settings to read, default settings are used, so units() and baseCandidates()
    // need no check of their own.
    const std::optional<ProductFormSettings> s = CatalogueProviders::formSettingsOf(m_unitsValue);
    return s ? s->unitSettings : UnitSettingsData();
}

QVariantList TaxonomyController::units() const
{
    const UnitSettingsData settings = unitSettings();
    QVariantList out;
    for (const QString& u : settings.units) {
        QVariantMap row{{u"name"_s, u}, {u"compound"_s, false}, {u"line"_s, QString()}};
        for (const Conversion& c : settings.conversions) {
            // A unit is compound when a conversion starts from it, and the first such conversion
            // supplies its line. A conversion from Box to Piece with factor 12 means that 12 Piece
            // make 1 Box.
            if (c.fromUnit == u) {
                row[u"compound"_s] = true;
                row[u"line"_s] = CatalogueText::oneDecimalNumber(c.factor) + u' ' + c.toUnit + u" = 1 "_s + u;
                break;
            }
        }
        out.append(row);
    }
    return out;
}

// Offers only units that no conversion starts from. With Box converted to Piece, Piece stays on
// offer and Box does not, so a compound unit is not proposed as the base of another.
QStringList TaxonomyController::baseCandidates() const
{
    const UnitSettingsData settings = unitSettings();
    QStringList out;
    for (const QString& u : settings.units)
        if (std::none_of(settings.conversions.begin(), settings.conversions.end(), [&](const Conversion& c) { return c.fromUnit == u; }))
            out.append(u);
    return out;
}

RemoteValue* TaxonomyController::rewatch(
    QObject*& watch, RemoteValue* (*provider)(QObject*), void (TaxonomyController::*changed)())
{
    // Deleting the old watch also ends its connection, since the watch is the context object of
    // the connect below. Without this, each showing of the tab would add another handler. On the
    // first load the pointer is null and the delete does nothing.
    delete watch;
    watch = new QObject(this);
    RemoteValue* value = provider(watch);
    connect(value, &RemoteValue::changed, watch, [this, changed] { emit(this->*changed)(); });
    emit(this->*changed)();
    return value;
}

void TaxonomyController::loadCategories()
{
    m_catValue = rewatch(m_catWatch, &CatalogueProviders::productCategoriesProvider, &TaxonomyController::categoriesChanged);
}

void TaxonomyController::loadBrands()
{
    m_brandsValue = rewatch(m_brandsWatch, &CatalogueProviders::productBrandsProvider, &TaxonomyController::brandsChanged);
}

void TaxonomyController::loadUnits()
{
    m_unitsValue = rewatch(m_unitsWatch, &CatalogueProviders::productFormSettingsProvider, &TaxonomyController::unitsChanged);
}

QCoro::Task<> TaxonomyController::loadCategoriesAsync()
{
    loadCategories();
    co_await remoteValueSettled(m_catValue);
}

QCoro::Task<> TaxonomyController::loadBrandsAsync()
{
    loadBrands();
    co_await remoteValueSettled(m_brandsValue);
}

QCoro::Task<> TaxonomyController::loadUnitsAsync()
{
    loadUnits();
    co_await remoteValueSettled(m_unitsValue);
}

QCoro::Task<> TaxonomyController::reloadAfterChange(RemoteValue* value, void (*invalidate)())
{
    // Invalidating comes before the wait, so that the wait is for the new fetch and not for the
    // value already there.
    invalidate();
    co_await remoteValueSettled(value);
}

void TaxonomyController::addCategory(const QString& name, const QString& parentId) { addCategoryAsync(name, parentId); }

// The arguments are taken by value because the coroutine outlives the call that started it; a
// reference to the caller's string could be gone after the first wait.
QCoro::Task<bool> TaxonomyController::addCategoryAsync(QString name, QString parentId)
{
    QPointer guard{this};
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || m_catBusy)
        co_return false;
    if (refuseWithoutManage())
        co_return false;
    // Set before the request is awaited, so a second add made meanwhile is turned away above.
    m_catBusy = true;
    emit categoriesChanged();
    QJsonObject body{{u"name"_s, trimmed}};
    if (!parentId.isEmpty())
        body.insert(u"parentId"_s, parentId);
    const QString failure = co_await catalogueFailureOf(api().createCategory(body));
    // The page may have closed during the request. From here members are touched only if the
    // controller still exists, but the result is still reported.
    if (!guard)
        co_return failure.isEmpty();
    m_catBusy = false;
    emit categoriesChanged();
    if (!failure.isEmpty()) {
        showInfo(t(u"ui_inventory.error_x"_s, {{u"error"_s, failure}}));
        co_return false;
    }
    // Announced before the reload, so the page can empty its input without waiting for the new
    // list.
    emit categoryAdded();
    co_await reloadAfterChange(m_catValue, &CatalogueProviders::invalidateCategories);
    co_return true;
}

void TaxonomyController::deleteCategory(const QString& id) { deleteCategoryAsync(id); }

QCoro::Task<bool> TaxonomyController::deleteCategoryAsync(QString id)
{
    QPointer guard{this};
    if (refuseWithoutManage())
        co_return false;
    const QString failure = co_await catalogueFailureOf(api().deleteCategory(id));
    if (!guard)
        co_return failure.isEmpty();
    if (!failure.isEmpty()) {
        showError(t(u"ui_inventory.error_x"_s, {{u"error"_s, failure}}));
        co_return false;
    }
    co_await reloadAfterChange(m_catValue, &CatalogueProviders::invalidateCategories);
    co_return true;
}

QCoro::Task<bool> TaxonomyController::saveList(ListTab tab, std::function<QCoro::Task<bool>()> write)
{
    QPointer guard{this};
    const RemoteValue* settled = this->*tab.value;
    if (this->*tab.busy || !settled || settled->loading() || !settled->hasValue())
        co_return false; // only from a settled list, one save at a time
    if (refuseWithoutManage())
        co_return false;
    // There is no wait between the busy check and this line, so two saves of one tab cannot both
    // pass.
    this->*tab.busy = true;
    emit(this->*tab.changed)();
    QString failure;
    bool applied = false;
    try {
        // The function is a parameter of this coroutine and so lives in its frame, which keeps the
        // captured change alive through the waits inside the write.
        applied = co_await write();
    } catch (...) {
        failure = catalogueErrorText(std::current_exception());
    }
    if (!guard)
        co_return false;
    this->*tab.busy = false;
    emit(this->*tab.changed)();
    if (!failure.isEmpty())
        showError(t(u"ui_inventory.error_x"_s, {{u"error"_s, failure}}));
    // Runs after a failed or refused write too, so the tab catches up with the server. If another
    // device added the same name, this is what brings it into view.
    co_await reloadAfterChange(this->*tab.value, tab.invalidate);
    co_return failure.isEmpty() && applied;
}

QCoro::Task<bool> TaxonomyController::saveBrands()
{
    co_return co_await saveList({&TaxonomyController::m_brandsBusy, &TaxonomyController::m_brandsValue,
                                    &TaxonomyController::brandsChanged, &CatalogueProviders::invalidateBrands},
        [change = m_brandChange]() -> QCoro::Task<bool> {
            // The change is applied to a fresh copy. If the tab shows A and B while another device
            // has added C, adding D writes A, B, C and D. An empty result means the change was
            // refused, and nothing is sent.
            const auto next = change(co_await api().fetchBrands());
            if (next)
                co_await api().updateBrandList(*next);
            co_return next.has_value();
        });
}

QCoro::Task<bool> TaxonomyController::endAdd(QPointer<TaxonomyController> guard, QCoro::Task<bool> save,
    const bool& exists, const QString& existsKey, void (TaxonomyController::*added)())
{
    // The save has already started when it arrives here. The references stay valid because the
    // caller awaits this task, and `exists` has its final value only after this wait.
    const bool ok = co_await std::move(save);
    if (!guard)
        co_return ok;
    if (exists)
        showInfo(t(existsKey));
    if (ok)
        emit(this->*added)();
    co_return ok;
}

void TaxonomyController::addBrand(const QString& name) { addBrandAsync(name); }

QCoro::Task<bool> TaxonomyController::addBrandAsync(QString name)
{
    const QString trimmed = name.trimmed();
    if (refuseAdd(trimmed, brands(), u"auto.brand_already_exists"_s))
        co_return false;
    bool exists = false;
    if (m_brandsBusy)
        co_return false;
    // The change writes into a local of this coroutine, which stays alive because the save is
    // awaited below. An empty result stands for a name found on the server's list.
    m_brandChange = [trimmed, &exists](QStringList current) -> std::optional<QStringList> {
        if (!appendNew(current, trimmed, exists))
            return std::nullopt;
        return current;
    };
    // Taken before the save starts: its start already tells the screen of the list.
    const QPointer guard{this};
    co_return co_await endAdd(guard, saveBrands(), exists, u"auto.brand_already_exists"_s, &TaxonomyController::brandAdded);
}

void TaxonomyController::removeBrand(const QString& name) { removeBrandAsync(name); }

QCoro::Task<bool> TaxonomyController::removeBrandAsync(QString name)
{
    if (m_brandsBusy)
        co_return false;
    m_brandChange = [name](QStringList current) -> std::optional<QStringList> {
        // Removal matches the exact spelling, unlike the duplicate check. The list is returned
        // even if the name is already gone, so it is written back either way.
        current.removeAll(name);
        return current;
    };
    auto result = co_await saveBrands();
    co_return result;
}

QCoro::Task<bool> TaxonomyController::saveUnits()
{
    co_return co_await saveList({&TaxonomyController::m_unitsBusy, &TaxonomyController::m_unitsValue,
                                    &TaxonomyController::unitsChanged, &CatalogueProviders::invalidateFormSettings},
        [change = m_unitChange]() -> QCoro::Task<bool> {
            const auto next = change((co_await api().fetchProductFormSettings()).unitSettings);
            if (next)
                co_await api().updateUnitSettings(*next);
            co_return next.has_value();
        });
}

void TaxonomyController::addUnit(const QString& name, bool compound, const QString& factor, const QString& baseUnit)
{
    addUnitAsync(name, compound, factor, baseUnit);
}

QCoro::Task<bool> TaxonomyController::addUnitAsync(QString name, bool compound, QString factor, QString baseUnit)
{
    const QString trimmed = name.trimmed();
    if (refuseAdd(trimmed, unitSettings().units, u"auto.unit_already_exists"_s))
        co_return false;
    // The rate is read as every typed number is: "১২" and "1,000" are rates, "1e3" is not.
    const std::optional<double> rate = readTypedNumber(factor);
    const double f = rate.value_or(0);
    // A plain unit skips this check and its factor is ignored. A compound one needs a base unit
    // and a rate above 0, so "0" and unreadable text are both refused.
    if (compound && (baseUnit.isEmpty() || !rate || f <= 0)) {
        showInfo(t(u"auto.enter_valid_rate_and_unit"_s));
        co_return false;
    }
    bool exists = false;
    if (m_unitsBusy)
        co_return false;
    m_unitChange = [=, &exists](UnitSettingsData current) -> std::optional<UnitSettingsData> {
        if (!appendNew(current.units, trimmed, exists))
            return std::nullopt;
        // The unit and its conversion go into the same settings and are saved in one write.
        if (compound)
            current.conversions.append(Conversion{trimmed, baseUnit, f});
        return current;
    };
    const QPointer guard{this};
    co_return co_await endAdd(guard, saveUnits(), exists, u"auto.unit_already_exists"_s, &TaxonomyController::unitAdded);
}

void TaxonomyController::removeUnit(const QString& name) { removeUnitAsync(name); }

QCoro::Task<bool> TaxonomyController::removeUnitAsync(QString name)
{
    if (m_unitsBusy)
        co_return false;
    m_unitChange = [name](UnitSettingsData current) -> std::optional<UnitSettingsData> {
        current.units.removeAll(name);
        QList<Conversion> kept;
        for (const Conversion& c : current.conversions)
            if (c.fromUnit != name && c.toUnit != name)
                kept.append(c);
        current.conversions = kept;
        return current;
    };
    auto result = co_await saveUnits();
    co_return result;
}

} // namespace brovan
