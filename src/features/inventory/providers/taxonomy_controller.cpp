#include "features/inventory/providers/taxonomy_controller.h"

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

bool containsIgnoringCase(const QStringList& list, const QString& name)
{
    return std::any_of(list.begin(), list.end(), [&](const QString& b) { return b.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace

TaxonomyController::TaxonomyController(QObject* parent) : FormController(parent) { }

QVariantList TaxonomyController::categories() const
{
    QVariantList out;
    const CategoryTree::Index index = CategoryTree::indexById(m_categories);
    for (const ProductCategory& c : m_categories)
        out.append(QVariantMap{{u"id"_s, c.id}, {u"name"_s, c.name}, {u"label"_s, CategoryTree::breadcrumb(c, u"bn"_s, index)}});
    return out;
}

QVariantList TaxonomyController::units() const
{
    QVariantList out;
    for (const QString& u : m_units.units) {
        QVariantMap row{{u"name"_s, u}, {u"compound"_s, false}, {u"line"_s, QString()}};
        for (const Conversion& c : m_units.conversions) {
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

QStringList TaxonomyController::baseCandidates() const
{
    QStringList out;
    for (const QString& u : m_units.units)
        if (std::none_of(m_units.conversions.begin(), m_units.conversions.end(), [&](const Conversion& c) { return c.fromUnit == u; }))
            out.append(u);
    return out;
}

void TaxonomyController::loadCategories() { loadCategoriesAsync(); }
void TaxonomyController::loadBrands() { loadBrandsAsync(); }
void TaxonomyController::loadUnits() { loadUnitsAsync(); }

QCoro::Task<> TaxonomyController::loadCategoriesAsync()
{
    QPointer guard{this};
    m_catLoading = true;
    emit categoriesChanged();
    QList<ProductCategory> list;
    QString failure;
    try {
        list = co_await api().fetchCategories();
    } catch (...) {
        failure = catalogueErrorText(std::current_exception());
    }
    if (!guard)
        co_return;
    m_catLoading = false;
    m_catError = failure;
    if (failure.isEmpty())
        m_categories = list;
    emit categoriesChanged();
}

QCoro::Task<> TaxonomyController::loadBrandsAsync()
{
    QPointer guard{this};
    m_brandsLoading = true;
    emit brandsChanged();
    QStringList list;
    QString failure;
    try {
        list = co_await api().fetchBrands();
    } catch (...) {
        failure = catalogueErrorText(std::current_exception());
    }
    if (!guard)
        co_return;
    m_brandsLoading = false;
    m_brandsError = failure;
    if (failure.isEmpty()) {
        m_brands = list;
        m_brandsLoaded = true;
    }
    emit brandsChanged();
}

QCoro::Task<> TaxonomyController::loadUnitsAsync()
{
    QPointer guard{this};
    m_unitsLoading = true;
    emit unitsChanged();
    UnitSettingsData units;
    QString failure;
    try {
        units = (co_await api().fetchProductFormSettings()).unitSettings;
    } catch (...) {
        failure = catalogueErrorText(std::current_exception());
    }
    if (!guard)
        co_return;
    m_unitsLoading = false;
    m_unitsError = failure;
    if (failure.isEmpty()) {
        m_units = units;
        m_unitsLoaded = true;
    }
    emit unitsChanged();
}

void TaxonomyController::addCategory(const QString& name, const QString& parentId) { addCategoryAsync(name, parentId); }

QCoro::Task<bool> TaxonomyController::addCategoryAsync(QString name, QString parentId)
{
    QPointer guard{this};
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || m_catBusy)
        co_return false;
    m_catBusy = true;
    emit categoriesChanged();
    QJsonObject body{{u"name"_s, trimmed}};
    if (!parentId.isEmpty())
        body.insert(u"parentId"_s, parentId);
    QString failure;
    try {
        co_await api().createCategory(body);
    } catch (...) {
        failure = catalogueErrorText(std::current_exception());
    }
    if (!guard)
        co_return failure.isEmpty();
    m_catBusy = false;
    emit categoriesChanged();
    if (!failure.isEmpty()) {
        showInfo(t(u"ui_inventory.error_x"_s, {{u"error"_s, failure}}));
        co_return false;
    }
    emit categoryAdded();
    CatalogueProviders::invalidateCategories(); // the list and the product page read them too
    co_await loadCategoriesAsync();
    co_return true;
}

void TaxonomyController::deleteCategory(const QString& id) { deleteCategoryAsync(id); }

QCoro::Task<bool> TaxonomyController::deleteCategoryAsync(QString id)
{
    QPointer guard{this};
    QString failure;
    try {
        co_await api().deleteCategory(id);
    } catch (...) {
        failure = catalogueErrorText(std::current_exception());
    }
    if (!guard)
        co_return failure.isEmpty();
    if (!failure.isEmpty()) {
        showError(t(u"ui_inventory.error_x"_s, {{u"error"_s, failure}}));
        co_return false;
    }
    CatalogueProviders::invalidateCategories(); // the list and the product page read them too
    co_await loadCategoriesAsync();
    co_return true;
}

QCoro::Task<bool> TaxonomyController::saveBrands()
{
    QPointer guard{this};
    if (m_brandsBusy || m_brandsLoading || !m_brandsLoaded)
        co_return false; // only from a settled list, one save at a time
    m_brandsBusy = true;
    emit brandsChanged();
    QString failure;
    bool refused = false;
    try {
        const QStringList current = co_await api().fetchBrands();
        if (const auto next = m_brandChange(current))
            co_await api().updateBrandList(*next);
        else
            refused = true;
    } catch (...) {
        failure = catalogueErrorText(std::current_exception());
    }
    if (!guard)
        co_return false;
    m_brandsBusy = false;
    emit brandsChanged();
    if (!failure.isEmpty())
        showError(t(u"ui_inventory.error_x"_s, {{u"error"_s, failure}}));
    co_await loadBrandsAsync();
    co_return failure.isEmpty() && !refused;
}

void TaxonomyController::addBrand(const QString& name) { addBrandAsync(name); }

QCoro::Task<bool> TaxonomyController::addBrandAsync(QString name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        co_return false;
    if (containsIgnoringCase(m_brands, trimmed)) {
        showInfo(t(u"auto.brand_already_exists"_s));
        co_return false;
    }
    QPointer guard{this};
    bool exists = false;
    if (m_brandsBusy)
        co_return false;
    m_brandChange = [trimmed, &exists](QStringList current) -> std::optional<QStringList> {
        if (containsIgnoringCase(current, trimmed)) {
            exists = true;
            return std::nullopt;
        }
        current.append(trimmed);
        return current;
    };
    const bool ok = co_await saveBrands();
    if (!guard)
        co_return ok;
    if (exists)
        showInfo(t(u"auto.brand_already_exists"_s));
    if (ok)
        emit brandAdded();
    co_return ok;
}

void TaxonomyController::removeBrand(const QString& name) { removeBrandAsync(name); }

QCoro::Task<bool> TaxonomyController::removeBrandAsync(QString name)
{
    if (m_brandsBusy)
        co_return false;
    m_brandChange = [name](QStringList current) -> std::optional<QStringList> {
        current.removeAll(name);
        return current;
    };
    auto result = co_await saveBrands();
    co_return result;
}

QCoro::Task<bool> TaxonomyController::saveUnits()
{
    QPointer guard{this};
    if (m_unitsBusy || m_unitsLoading || !m_unitsLoaded)
        co_return false;
    m_unitsBusy = true;
    emit unitsChanged();
    QString failure;
    bool refused = false;
    try {
        const UnitSettingsData current = (co_await api().fetchProductFormSettings()).unitSettings;
        if (const auto next = m_unitChange(current))
            co_await api().updateUnitSettings(*next);
        else
            refused = true;
    } catch (...) {
        failure = catalogueErrorText(std::current_exception());
    }
    if (!guard)
        co_return false;
    m_unitsBusy = false;
    emit unitsChanged();
    if (!failure.isEmpty())
        showError(t(u"ui_inventory.error_x"_s, {{u"error"_s, failure}}));
    co_await loadUnitsAsync();
    co_return failure.isEmpty() && !refused;
}

void TaxonomyController::addUnit(const QString& name, bool compound, const QString& factor, const QString& baseUnit)
{
    addUnitAsync(name, compound, factor, baseUnit);
}

QCoro::Task<bool> TaxonomyController::addUnitAsync(QString name, bool compound, QString factor, QString baseUnit)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        co_return false;
    if (containsIgnoringCase(m_units.units, trimmed)) {
        showInfo(t(u"auto.unit_already_exists"_s));
        co_return false;
    }
    bool ok = false;
    const double f = factor.trimmed().toDouble(&ok);
    if (compound && (baseUnit.isEmpty() || !ok || !std::isfinite(f) || f <= 0)) {
        showInfo(t(u"auto.enter_valid_rate_and_unit"_s));
        co_return false;
    }
    QPointer guard{this};
    bool exists = false;
    if (m_unitsBusy)
        co_return false;
    m_unitChange = [=, &exists](UnitSettingsData current) -> std::optional<UnitSettingsData> {
        if (containsIgnoringCase(current.units, trimmed)) {
            exists = true;
            return std::nullopt;
        }
        current.units.append(trimmed);
        if (compound)
            current.conversions.append(Conversion{trimmed, baseUnit, f});
        return current;
    };
    const bool saved = co_await saveUnits();
    if (!guard)
        co_return saved;
    if (exists)
        showInfo(t(u"auto.unit_already_exists"_s));
    if (saved)
        emit unitAdded();
    co_return saved;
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
