#pragma once

#include "core/ui/form_controller.h"
#include "features/inventory/data/product_category.h"
#include "features/inventory/data/product_form_settings.h"

#include <QCoroTask>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace brovan {

// The three lists that classify products, kept on the server: categories, brands and
// units with their conversions. The brand list and the unit settings are written
// whole, so a change is taken only from a settled list, one save at a time, and is
// applied to the list as the server holds it right before the write, never to a copy
// that another device may have changed meanwhile.
class TaxonomyController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(bool categoriesLoading READ categoriesLoading NOTIFY categoriesChanged)
    Q_PROPERTY(QString categoriesError READ categoriesError NOTIFY categoriesChanged)
    Q_PROPERTY(bool categoryBusy READ categoryBusy NOTIFY categoriesChanged)
    Q_PROPERTY(QStringList brands READ brands NOTIFY brandsChanged)
    Q_PROPERTY(bool brandsLoading READ brandsLoading NOTIFY brandsChanged)
    Q_PROPERTY(QString brandsError READ brandsError NOTIFY brandsChanged)
    Q_PROPERTY(bool brandsBusy READ brandsBusy NOTIFY brandsChanged)
    Q_PROPERTY(QVariantList units READ units NOTIFY unitsChanged)
    Q_PROPERTY(QStringList baseCandidates READ baseCandidates NOTIFY unitsChanged)
    Q_PROPERTY(bool unitsLoading READ unitsLoading NOTIFY unitsChanged)
    Q_PROPERTY(QString unitsError READ unitsError NOTIFY unitsChanged)
    Q_PROPERTY(bool unitsBusy READ unitsBusy NOTIFY unitsChanged)
public:
    explicit TaxonomyController(QObject* parent = nullptr);

    QVariantList categories() const;
    bool categoriesLoading() const { return m_catLoading; }
    QString categoriesError() const { return m_catError; }
    bool categoryBusy() const { return m_catBusy; }
    QStringList brands() const { return m_brands; }
    bool brandsLoading() const { return m_brandsLoading; }
    QString brandsError() const { return m_brandsError; }
    bool brandsBusy() const { return m_brandsBusy; }
    QVariantList units() const;
    QStringList baseCandidates() const;
    bool unitsLoading() const { return m_unitsLoading; }
    QString unitsError() const { return m_unitsError; }
    bool unitsBusy() const { return m_unitsBusy; }

    Q_INVOKABLE void loadCategories();
    Q_INVOKABLE void loadBrands();
    Q_INVOKABLE void loadUnits();
    QCoro::Task<> loadCategoriesAsync();
    QCoro::Task<> loadBrandsAsync();
    QCoro::Task<> loadUnitsAsync();

    // True when the add went through (the page then clears its fields).
    Q_INVOKABLE void addCategory(const QString& name, const QString& parentId);
    QCoro::Task<bool> addCategoryAsync(QString name, QString parentId);
    Q_INVOKABLE void deleteCategory(const QString& id);
    QCoro::Task<bool> deleteCategoryAsync(QString id);
    Q_INVOKABLE void addBrand(const QString& name);
    QCoro::Task<bool> addBrandAsync(QString name);
    Q_INVOKABLE void removeBrand(const QString& name);
    QCoro::Task<bool> removeBrandAsync(QString name);
    Q_INVOKABLE void addUnit(const QString& name, bool compound, const QString& factor, const QString& baseUnit);
    QCoro::Task<bool> addUnitAsync(QString name, bool compound, QString factor, QString baseUnit);
    Q_INVOKABLE void removeUnit(const QString& name);
    QCoro::Task<bool> removeUnitAsync(QString name);

signals:
    void categoriesChanged();
    void brandsChanged();
    void unitsChanged();
    // One of the inputs was taken: the page empties it.
    void categoryAdded();
    void brandAdded();
    void unitAdded();

private:
    using BrandChange = std::function<std::optional<QStringList>(QStringList current)>;
    using UnitChange = std::function<std::optional<UnitSettingsData>(UnitSettingsData current)>;
    // The change to apply is held here while its save runs (one at a time).
    QCoro::Task<bool> saveBrands();
    QCoro::Task<bool> saveUnits();
    BrandChange m_brandChange;
    UnitChange m_unitChange;

    QList<ProductCategory> m_categories;
    bool m_catLoading = false, m_catBusy = false;
    QString m_catError;
    QStringList m_brands;
    bool m_brandsLoading = false, m_brandsBusy = false, m_brandsLoaded = false;
    QString m_brandsError;
    UnitSettingsData m_units;
    bool m_unitsLoading = false, m_unitsBusy = false, m_unitsLoaded = false;
    QString m_unitsError;
};

} // namespace brovan
