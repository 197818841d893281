#pragma once

#include "core/ui/form_controller.h"
#include "core/ui/remote_value.h"
#include "features/inventory/data/product_category.h"
#include "features/inventory/data/product_form_settings.h"
#include "features/sales/providers/remote_list_state.h"

#include <QPointer>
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
    Q_PROPERTY(bool canManage READ canManage NOTIFY accessChanged)
public:
    // The catalogue names no key of its own for brands and units: the screen's own
    // management key (the one its menu entry gives) covers the three lists.
    static constexpr auto managePermission = "inventory.category.manage";

    explicit TaxonomyController(QObject* parent = nullptr);

    QVariantList categories() const;
    bool categoriesLoading() const { return m_catValue && m_catValue->loading(); }
    QString categoriesError() const { return RemoteList::error(m_catValue); }
    bool categoryBusy() const { return m_catBusy; }
    QStringList brands() const;
    bool brandsLoading() const { return m_brandsValue && m_brandsValue->loading(); }
    QString brandsError() const { return RemoteList::error(m_brandsValue); }
    bool brandsBusy() const { return m_brandsBusy; }
    QVariantList units() const;
    QStringList baseCandidates() const;
    bool unitsLoading() const { return m_unitsValue && m_unitsValue->loading(); }
    QString unitsError() const { return RemoteList::error(m_unitsValue); }
    bool unitsBusy() const { return m_unitsBusy; }
    bool canManage() const;

    // Each tab's list from its provider, watched anew whenever the tab is shown (the
    // providers let go of what nobody watches, so a tab shown again fetches its list).
    Q_INVOKABLE void loadCategories();
    Q_INVOKABLE void loadBrands();
    Q_INVOKABLE void loadUnits();
    // The same, settled (tests).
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
    void accessChanged();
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
    // What a whole-list save needs of its tab: its busy flag, its provider's value, its
    // signal and the provider's way to fetch again.
    struct ListTab {
        bool TaxonomyController::*busy;
        RemoteValue* TaxonomyController::*value;
        void (TaxonomyController::*changed)();
        void (*invalidate)();
    };
    // The save both whole lists share: `write` reads the server's list, applies the
    // change and writes it, and gives false when the change was refused.
    QCoro::Task<bool> saveList(ListTab tab, std::function<QCoro::Task<bool>()> write);
    // How an add ends once its save is back, while the page is there (`guard`, taken
    // before the save started): a name another device added meanwhile (`exists`, set by
    // the change, nothing written) is told with `existsKey`, a saved one announced with
    // `added`.
    QCoro::Task<bool> endAdd(QPointer<TaxonomyController> guard, QCoro::Task<bool> save, const bool& exists,
        const QString& existsKey, void (TaxonomyController::*added)());
    BrandChange m_brandChange;
    UnitChange m_unitChange;

    UnitSettingsData unitSettings() const;
    // Lets go of the tab's last watch and watches its provider again.
    RemoteValue* rewatch(QObject*& watch, RemoteValue* (*provider)(QObject*), void (TaxonomyController::*changed)());
    bool refuseWithoutManage();
    // An add refused before any save starts: a blank name, a user without the key, or a
    // name the tab lists already (told with `existsKey`).
    bool refuseAdd(const QString& trimmed, const QStringList& listed, const QString& existsKey);
    // After a change: the provider of the changed list fetches it again (every screen
    // that shows it follows), and the tab waits for it.
    QCoro::Task<> reloadAfterChange(RemoteValue* value, void (*invalidate)());

    QObject* m_catWatch = nullptr;
    QObject* m_brandsWatch = nullptr;
    QObject* m_unitsWatch = nullptr;
    RemoteValue* m_catValue = nullptr;
    RemoteValue* m_brandsValue = nullptr;
    RemoteValue* m_unitsValue = nullptr;
    bool m_catBusy = false;
    bool m_brandsBusy = false;
    bool m_unitsBusy = false;
};

} // namespace brovan
