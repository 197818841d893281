#include "features/inventory/providers/product_form_controller.h"

#include "core/access/access_control_provider.h"
#include "core/network/api_config.h"
#include "core/utils/assign.h"
#include "features/inventory/data/category_tree.h"
#include "features/inventory/data/product_online_repository.h"
#include "features/inventory/domain/catalogue_text.h"
#include "features/inventory/domain/product_form_rules.h"
#include "features/inventory/providers/catalogue_providers.h"
#include "features/inventory/providers/product_list_controller.h"
#include "features/inventory/providers/taxonomy_controller.h"
#include "platform/platform.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <cmath>

#include "core/utils/typed_number.h"
#include "core/ui/text_limits.h"
#include "core/utils/fmt.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

using CatalogueText::boxNumber;

QJsonObject attributesOf(const Product& row)
{
    const QJsonDocument doc = QJsonDocument::fromJson(row.customAttributes.toUtf8());
    return doc.isObject() ? doc.object() : QJsonObject();
}

// A factor box's text, refused when it is not a number above 0.
std::optional<double> factorOf(const QString& text)
{
    const std::optional<double> d = CatalogueText::readNumber(text);
    if (!d || *d <= 0)
        return std::nullopt;
    return d;
}

// The text a business field's box shows for a stored value: text as it is, a number
// in its shortest form, a yes/no as "true"/"false"; lists and objects have no box.
std::optional<QString> productFormCustomText(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return CatalogueText::shortNumber(v.toDouble());
    if (v.isBool())
        return v.toBool() ? u"true"_s : u"false"_s;
    return std::nullopt;
}

} // namespace

ProductFormController::ProductFormController(QObject* parent)
    : FormController(parent), m_repo(ProductRepository::forCurrentDatabase())
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &ProductFormController::canSaveChanged);
}

bool ProductFormController::canSave() const
{
    return AccessControlProvider::instance().can(QString::fromLatin1(ProductListController::editPermission));
}

bool ProductFormController::loadedOnline() const
{
    if (!m_loaded || m_editId <= 0)
        return false;
    const QJsonValue v = attributesOf(*m_loaded).value(u"displayEcommerce"_s);
    return v.isBool() && v.toBool();
}

bool ProductFormController::onlineThroughStore() const
{
    return m_loaded && m_editId > 0 && m_loaded->remoteId && !m_loaded->remoteId->isEmpty();
}

bool ProductFormController::canAddUnit() const
{
    return AccessControlProvider::instance().can(QString::fromLatin1(TaxonomyController::managePermission));
}

bool ProductFormController::canPublish() const
{
    return AccessControlProvider::instance().can(QString::fromLatin1(ProductListController::publishPermission));
}

QString ProductFormController::mode() const
{
    if (m_duplicateId > 0)
        return u"duplicate"_s;
    if (m_editId > 0)
        return u"edit"_s;
    return u"new"_s;
}

void ProductFormController::start(qint64 editId, qint64 duplicateId, const QString& initialBarcode)
{
    startAsync(editId, duplicateId, initialBarcode);
}

QCoro::Task<> ProductFormController::startAsync(qint64 editId, qint64 duplicateId, QString initialBarcode)
{
    QPointer guard{this};
    m_duplicateId = std::max<qint64>(0, duplicateId);
    m_editId = m_duplicateId > 0 ? 0 : std::max<qint64>(0, editId);
    emit loadedChanged();
    const qint64 source = m_duplicateId > 0 ? m_duplicateId : m_editId;
    if (source > 0) {
        const ScopeTicket ticket;
        std::optional<Product> row;
        try {
            row = co_await m_repo.findProduct(source);
        } catch (...) {
        }
        if (!guard)
            co_return;
        m_loadedUnder = ticket;
        if (row)
            loadRow(*row, m_duplicateId > 0);
        else if (m_editId > 0)
            m_editId = 0; // the product is gone: what is saved now is a new one
    } else if (const QString code = initialBarcode.trimmed(); !code.isEmpty()) {
        m_barcode = code;
    }
    emit fieldsChanged();

    // The settings, categories and brands are the catalogue's providers', held while the
    // form is open: another screen showing them shares the fetch, and a change made
    // elsewhere (a unit added on the taxonomy screen) reaches them all.
    const QPointer<RemoteValue> settingsValue = CatalogueProviders::productFormSettingsProvider(this);
    const QPointer<RemoteValue> categoriesValue = CatalogueProviders::productCategoriesProvider(this);
    const QPointer<RemoteValue> brandsValue = CatalogueProviders::productBrandsProvider(this);
    co_await remoteValueSettled(settingsValue);
    if (guard)
        co_await remoteValueSettled(categoriesValue);
    if (guard)
        co_await remoteValueSettled(brandsValue);
    if (!guard)
        co_return;
    const std::optional<ProductFormSettings> held = CatalogueProviders::formSettingsOf(settingsValue);
    // Without any of them the form works on the defaults, as it does offline.
    const bool offline = !held || !categoriesValue || !categoriesValue->hasValue() || !brandsValue || !brandsValue->hasValue();
    ProductFormSettings settings;
    QList<ProductCategory> categories;
    QStringList brands;
    if (!offline) {
        settings = *held;
        categories = CatalogueProviders::categoriesOf(categoriesValue);
        brands = CatalogueProviders::brandsOf(brandsValue);
    } else {
        try {
            brands = co_await m_repo.localBrands();
        } catch (...) {
        }
        if (!guard)
            co_return;
    }
    m_offline = offline;
    applySettings(settings, categories, brands);
}

void ProductFormController::setSettingsForTests(
    const ProductFormSettings& s, const QList<ProductCategory>& categories, const QStringList& brands)
{
    m_offline = false;
    applySettings(s, categories, brands);
}

void ProductFormController::applySettings(
    const ProductFormSettings& s, const QList<ProductCategory>& categories, const QStringList& brands)
{
    m_settings = s;
    m_categories = categories;
    m_brands = brands;
    m_ready = true;
    rebuild();
    emit loadedChanged();
    emit fieldsChanged();
}

void ProductFormController::loadRow(const Product& row, bool duplicate)
{
    const QJsonObject attrs = attributesOf(row);
    m_name = duplicate ? row.name + u" (Copy)"_s : row.name;
    m_brand = row.brand.value_or(QString());
    m_productType = row.productType;
    m_categoryId = row.categoryId.value_or(QString());
    m_baseUnit = row.baseUnit;
    m_storedBaseUnit = true;
    // A required box: a cost of 0 shows as 0, not as an empty box the save refuses.
    m_purchasePrice = row.costPrice == 0 ? u"0"_s : boxNumber(row.costPrice);
    m_retailPrice = boxNumber(row.salePrice);
    m_wholesalePrice = boxNumber(row.wholesalePrice);
    m_vat = boxNumber(row.vatRate);
    m_reorderLevel = boxNumber(row.reorderLevel);
    m_description = row.description.value_or(QString());
    m_vatDefaultSet = true; // the product's own rate stays
    if (duplicate) {
        m_purchaseUnit = row.purchaseUnit.isEmpty() ? row.baseUnit : row.purchaseUnit;
        m_saleUnit = row.saleUnit.isEmpty() ? row.baseUnit : row.saleUnit;
        m_active = true;
        return; // SKU, barcode, profile, factors, tracking, store flags and images start afresh
    }
    m_loaded = row;
    m_sku = row.sku.value_or(QString());
    m_barcode = row.barcode.value_or(QString());
    m_businessProfile = row.businessProfile;
    m_purchaseUnit = row.purchaseUnit;
    m_saleUnit = row.saleUnit;
    m_purchaseFactorText = CatalogueText::shortNumber(row.purchaseToBaseFactor);
    m_saleFactorText = CatalogueText::shortNumber(row.saleToBaseFactor);
    m_trackInventory = row.trackInventory;
    m_active = row.isActive;
    m_displayOnline = attrs.value(u"displayEcommerce"_s).isBool() && attrs.value(u"displayEcommerce"_s).toBool();
    m_featured = attrs.value(u"isFeatured"_s).isBool() && attrs.value(u"isFeatured"_s).toBool();
    m_images.clear();
    if (const QJsonValue imgs = attrs.value(u"images"_s); imgs.isArray())
        for (const QJsonValue& e : imgs.toArray())
            if (e.isString())
                m_images.append(e.toString());
    // A business field the server holds as a number or a yes/no is shown as its text;
    // what was shown is kept to tell an edit from a box merely opened.
    m_customValues.clear();
    m_editedCustomKeys.clear();
    for (auto it = attrs.begin(); it != attrs.end(); ++it)
        if (const std::optional<QString> text = productFormCustomText(it.value()))
            m_customValues.insert(it.key(), *text);
    m_loadedCustomValues = m_customValues;
    emit imagesChanged();
}

std::optional<ProductCategory> ProductFormController::selectedCategory() const
{
    if (m_categoryId.isEmpty())
        return std::nullopt;
    for (const ProductCategory& c : m_categories)
        if (c.id == m_categoryId)
            return c;
    return std::nullopt;
}

QString ProductFormController::resolvedProfile() const
{
    if (const auto c = selectedCategory(); c && c->productProfile && !c->productProfile->isEmpty())
        return *c->productProfile;
    if (m_settings.businessType == u"hybrid"_s)
        return m_settings.businessProfiles.isEmpty() ? u"general"_s : m_settings.businessProfiles.first();
    return m_settings.businessType;
}

QList<CategoryCustomField> ProductFormController::fieldList() const
{
    if (!m_settings.productSettings.businessFieldsEnabled)
        return {};
    if (const auto c = selectedCategory(); c && !c->customFields.isEmpty())
        return c->customFields;
    return ProductFormRules::profileFields(resolvedProfile());
}

void ProductFormController::rebuild()
{
    const ProductFormRules::UnitChoice choice = ProductFormRules::unitChoice(m_settings.businessType,
        m_settings.unitSettings.units, m_settings.unitSettings.conversions, m_customUnits, m_baseUnit);
    m_units = choice.units;
    m_conversions = choice.conversions;
    if (!m_units.contains(m_baseUnit)) {
        const QString canonical = ProductFormRules::canonicalUnit(m_baseUnit);
        if (m_storedBaseUnit && m_units.contains(canonical)) {
            // A stored "pcs" is the library's "পিস": kept under that key with its
            // purchase and sale units and factors, never swapped for another unit.
            m_baseUnit = canonical;
            m_purchaseUnit = ProductFormRules::canonicalUnit(m_purchaseUnit);
            m_saleUnit = ProductFormRules::canonicalUnit(m_saleUnit);
        } else if (m_storedBaseUnit && !m_baseUnit.isEmpty()) {
            // The product's own unit, though this shop's list lacks it: kept and
            // offered, with its purchase and sale units and factors.
            m_units.append(m_baseUnit);
        } else {
            const QString first = m_units.isEmpty() ? u"pcs"_s : m_units.first();
            m_baseUnit = m_purchaseUnit = m_saleUnit = first;
            m_purchaseFactorText = m_saleFactorText = u"1"_s;
        }
    }
    // The product's purchase and sale units likewise: offered as they are stored (the
    // library's key when it names the same unit), so the boxes show them and an
    // unchanged save sends nothing.
    if (m_storedBaseUnit) {
        for (QString* unit : {&m_purchaseUnit, &m_saleUnit}) {
            if (unit->isEmpty() || m_units.contains(*unit))
                continue;
            const QString canonical = ProductFormRules::canonicalUnit(*unit);
            if (m_units.contains(canonical))
                *unit = canonical;
            else
                m_units.append(*unit);
        }
    }
    // The offline defaults carry no rate of the company's: they never fill the box.
    if (m_ready && !m_offline && !m_vatDefaultSet) {
        // The default rate as it is: 7.5 stays 7.5, it is not rounded to 8.
        m_vat = CatalogueText::shortNumber(m_settings.defaultVatRate);
        m_vatDefaultSet = true;
    }
    emit derivedChanged();
    emit fieldsChanged();
}

void ProductFormController::setCategoryId(const QString& id)
{
    if (assignIfChanged(m_categoryId, id))
        rebuild();
}

void ProductFormController::setBaseUnit(const QString& unit)
{
    m_baseUnit = m_purchaseUnit = m_saleUnit = unit;
    m_purchaseFactorText = m_saleFactorText = u"1"_s;
    m_storedBaseUnit = false;
    rebuild();
}

void ProductFormController::choosePurchaseUnit(const QString& unit)
{
    chooseUnit(m_purchaseUnit, m_purchaseFactorText, unit);
}

void ProductFormController::chooseSaleUnit(const QString& unit)
{
    chooseUnit(m_saleUnit, m_saleFactorText, unit);
}

void ProductFormController::chooseUnit(QString& unit, QString& factorText, const QString& chosen)
{
    unit = chosen;
    factorText = CatalogueText::shortNumber(ProductFormRules::conversionFactor(chosen, m_baseUnit, m_conversions));
    emit derivedChanged();
    emit fieldsChanged();
}

void ProductFormController::setCustomValue(const QString& key, const QString& text)
{
    m_customValues.insert(key, text);
    m_editedCustomKeys.insert(key);
}

void ProductFormController::addCustomUnit()
{
    const QString unit = m_customUnitBox.trimmed().toLower();
    if (unit.isEmpty())
        return;
    if (!m_customUnits.contains(unit))
        m_customUnits.append(unit);
    m_customUnitBox.clear();
    rebuild();
}

void ProductFormController::addBrand(const QString& name)
{
    const QString brand = name.trimmed();
    if (brand.isEmpty())
        return;
    m_brand = brand;
    emit fieldsChanged();
    emit derivedChanged();
}

bool ProductFormController::quickAddUnit(const QString& name, bool asMultiple, const QString& factorText, const QString& ofUnit)
{
    if (name.trimmed().isEmpty())
        return false;
    if (!canAddUnit()) {
        showError(t(u"auto.no_permission"_s));
        return false;
    }
    if (asMultiple && (ofUnit.isEmpty() || !factorOf(factorText))) {
        showError(t(u"auto.enter_valid_rate_and_unit"_s));
        return false;
    }
    quickAddUnitAsync(name, asMultiple, factorText, ofUnit);
    return true;
}

QCoro::Task<bool> ProductFormController::quickAddUnitAsync(QString name, bool asMultiple, QString factorText, QString ofUnit)
{
    QPointer guard{this};
    const QString unit = name.trimmed().toLower();
    if (unit.isEmpty())
        co_return false;
    if (asMultiple && (ofUnit.isEmpty() || !factorOf(factorText)))
        co_return false;
    // Checked here as well as in the view: the shop's unit list is never written
    // without the key the taxonomy's unit writes need.
    if (!canAddUnit()) {
        showError(t(u"auto.no_permission"_s));
        co_return false;
    }
    ProductOnlineRepository& api = ProductOnlineRepository::instance();
    QString failure;
    ProductFormSettings fresh;
    try {
        // Built from the stored list as it is now, not from what the form loaded.
        fresh = co_await api.fetchProductFormSettings();
        UnitSettingsData next;
        for (const QString& u : fresh.unitSettings.units)
            if (!next.units.contains(u))
                next.units.append(u);
        if (!next.units.contains(unit))
            next.units.append(unit);
        next.conversions = fresh.unitSettings.conversions;
        if (asMultiple)
            next.conversions.append(Conversion{unit, ofUnit, *factorOf(factorText)});
        co_await api.updateUnitSettings(next);
        fresh.unitSettings = next;
    } catch (...) {
        failure = catalogueErrorText(std::current_exception());
    }
    if (!guard)
        co_return false;
    if (!failure.isEmpty()) {
        showError(t(u"ui_inventory.error_x"_s, {{u"error"_s, failure}}));
        co_return false;
    }
    m_settings.unitSettings = fresh.unitSettings;
    CatalogueProviders::invalidateFormSettings(); // the taxonomy screen and other forms follow
    setBaseUnit(unit);
    co_return true;
}

void ProductFormController::addImages(const QStringList& paths)
{
    addImagesAsync(paths);
}

QCoro::Task<> ProductFormController::addImagesAsync(QStringList paths)
{
    QPointer guard{this};
    if (m_uploading)
        co_return;
    // An upload is part of the product's save: it needs the save's key.
    if (!canSave()) {
        showError(t(u"auto.no_permission"_s));
        co_return;
    }
    m_uploading = true;
    emit imagesChanged();
    static const QStringList allowed{u"jpg"_s, u"jpeg"_s, u"png"_s, u"webp"_s};
    for (const QString& raw : paths) {
        const QString path = raw.startsWith(u"file:"_s) ? QUrl(raw).toLocalFile() : raw;
        if (path.isEmpty() || !allowed.contains(QFileInfo(path).suffix().toLower()))
            continue;
        QString url, failure;
        try {
            url = co_await ProductOnlineRepository::instance().uploadProductImage(path);
        } catch (...) {
            failure = catalogueErrorText(std::current_exception());
        }
        if (!guard)
            co_return;
        if (!failure.isEmpty()) {
            showError(t(u"auto.image_upload_failed"_s) + u": "_s + failure);
            break;
        }
        if (!url.isEmpty()) {
            m_images.append(url);
            emit imagesChanged();
        }
    }
    m_uploading = false;
    emit imagesChanged();
}

void ProductFormController::chooseImages()
{
    chooseImagesAsync();
}

QCoro::Task<> ProductFormController::chooseImagesAsync()
{
    if (m_uploading)
        co_return;
    // No dialog for a user whose choice could not be uploaded.
    if (!canSave()) {
        showError(t(u"auto.no_permission"_s));
        co_return;
    }
    QPointer guard{this};
    const QStringList paths = co_await Platform::fileDialogs().openFiles(
        t(u"ui_inventory.add_image"_s), {t(u"auto.image_files"_s) + u" (*.jpg *.jpeg *.png *.webp)"_s});
    if (!guard || paths.isEmpty())
        co_return;
    co_await addImagesAsync(paths);
}

void ProductFormController::removeImage(int index)
{
    if (index < 0 || index >= m_images.size())
        return;
    m_images.removeAt(index);
    emit imagesChanged();
}

QString ProductFormController::displayUrl(const QString& url) const
{
    return CatalogueText::loadableImageUrl(url, ApiConfig::baseUrl());
}

QString ProductFormController::unitLabel(const QString& unit) const
{
    return CatalogueText::unitName(unit);
}

QString ProductFormController::customFieldLabel(const QString& label) const
{
    const auto key = ProductFormRules::labelKey(label);
    return key ? t(*key) : label;
}

QVariantMap ProductFormController::flags() const
{
    const ProductSettings& s = m_settings.productSettings;
    return {
        {u"inventoryTracking"_s, s.inventoryTrackingEnabled},
        {u"multipleUnits"_s, s.multipleUnitsEnabled},
        {u"customUnits"_s, s.customUnitsEnabled},
        {u"businessFields"_s, s.businessFieldsEnabled},
        {u"barcode"_s, s.barcodeEnabled},
        {u"wholesalePrice"_s, s.wholesalePriceEnabled},
        {u"brand"_s, s.brandEnabled},
        {u"sku"_s, s.skuEnabled},
        {u"reorderLevel"_s, s.reorderLevelEnabled},
        {u"status"_s, s.statusEnabled},
    };
}

QVariantList ProductFormController::units() const
{
    QVariantList out;
    for (const QString& u : m_units)
        out.append(QVariantMap{{u"key"_s, u}, {u"label"_s, CatalogueText::unitNameWithSub(u, m_conversions)}});
    return out;
}

QVariantList ProductFormController::customFields() const
{
    QVariantList out;
    for (const CategoryCustomField& f : fieldList())
        out.append(QVariantMap{{u"key"_s, f.key}, {u"label"_s, customFieldLabel(f.label)}, {u"type"_s, f.type},
            {u"required"_s, f.required}});
    return out;
}

QVariantList ProductFormController::categories() const
{
    QVariantList out;
    const CategoryTree::Index index = CategoryTree::indexById(m_categories);
    for (const ProductCategory& c : m_categories)
        out.append(QVariantMap{{u"id"_s, c.id}, {u"label"_s, CategoryTree::breadcrumb(c, u"bn"_s, index)},
            {u"search"_s, (CategoryTree::breadcrumb(c, u"bn"_s, index) + u' ' + CategoryTree::breadcrumb(c, u"en"_s, index)
                               + u' ' + c.name + u' ' + c.nameBn.value_or(QString()))
                              .toLower()}});
    return out;
}

QStringList ProductFormController::brandItems() const
{
    QStringList items = m_brands;
    if (!m_brand.isEmpty() && !items.contains(m_brand))
        items.append(m_brand);
    items.removeDuplicates();
    std::sort(items.begin(), items.end());
    return items;
}

bool ProductFormController::showAdvanced() const
{
    return m_settings.productSettings.multipleUnitsEnabled || !fieldList().isEmpty();
}

bool ProductFormController::productTaxShown() const
{
    return m_settings.taxEnabled && m_settings.productSettings.productTaxEnabled;
}

bool ProductFormController::openingHasSubUnit() const
{
    return !isCountUnit(m_baseUnit) && subUnitOf(m_baseUnit, m_conversions).has_value();
}

QJsonObject ProductFormController::buildPayload(QString* error) const
{
    const ProductSettings& s = m_settings.productSettings;
    const bool edit = m_loaded.has_value() && m_editId > 0;
    const QString name = m_name.trimmed();
    if (name.isEmpty()) {
        *error = t(u"auto.please_enter_field"_s, {{u"field"_s, t(u"auto.product_name"_s)}});
        return {};
    }
    // The box takes no more; a name set another way is refused rather than cut.
    if (name.size() > TextLimits::nameLength) {
        QString field = t(u"auto.product_name"_s);
        field[0] = field.at(0).toUpper();
        *error = t(u"auto.text_too_long"_s, {{u"field"_s, field}, {u"count"_s, Fmt::count(TextLimits::nameLength)}});
        return {};
    }
    // The boxes the form marks required: the purchase price and the business fields
    // flagged so. A number box that holds no number ("abc", "-5") is refused by name,
    // never read as 0.
    if (m_purchasePrice.trimmed().isEmpty()) {
        *error = t(u"auto.please_enter_field"_s, {{u"field"_s, t(u"auto.purchase_price"_s)}});
        return {};
    }
    const std::pair<const QString*, const char*> numberBoxes[] = {{&m_purchasePrice, "auto.purchase_price"},
        {&m_retailPrice, "auto.retail_price"}, {&m_wholesalePrice, "auto.wholesale_price"}, {&m_vat, "auto.vat"},
        {&m_reorderLevel, "auto.reorder_level"}};
    QHash<const QString*, double> numbers;
    for (const auto& [box, label] : numberBoxes) {
        // A VAT rate above 100 % is a slip of the keys (150 for 15.0), and every sale of
        // the product would charge it: refused as the company's default rate is. A box
        // the form hides is not the user's to mend and keeps what is stored.
        const bool rate = box == &m_vat && productTaxShown();
        const TypedNumber n = checkTypedNumber(*box, rate ? NumberRule::Percent : NumberRule::NonNegative, 0.0);
        if (!n.ok()) {
            *error = n.error(t(QString::fromLatin1(label)));
            return {};
        }
        numbers.insert(box, *n.value);
    }
    const TypedNumber opening = ProductFormRules::checkOpeningQuantity(m_openingStock, m_baseUnit, m_conversions);
    if (!opening.ok()) {
        *error = opening.error(t(u"auto.opening_stock"_s));
        return {};
    }
    if (s.businessFieldsEnabled) {
        for (const CategoryCustomField& f : fieldList()) {
            if (f.required && m_customValues.value(f.key).toString().trimmed().isEmpty()) {
                *error = t(u"auto.please_enter_field"_s, {{u"field"_s, customFieldLabel(f.label)}});
                return {};
            }
        }
    }
    double purchaseFactor = 1, saleFactor = 1;
    if (s.multipleUnitsEnabled) {
        const auto pf = m_purchaseUnit == m_baseUnit ? std::optional<double>(1) : factorOf(m_purchaseFactorText);
        const auto sf = m_saleUnit == m_baseUnit ? std::optional<double>(1) : factorOf(m_saleFactorText);
        if (!pf || !sf) {
            *error = t(u"auto.conversion_factor_invalid"_s);
            return {};
        }
        purchaseFactor = *pf;
        saleFactor = *sf;
    }

    // Custom attributes: over the stored map when editing, so keys this form does not
    // show survive the edit; a shown field changes only when the user changed its text
    // (a stored number or yes/no merely shown stays as stored), and one emptied is removed.
    QJsonObject attrs = edit ? attributesOf(*m_loaded) : QJsonObject();
    if (s.businessFieldsEnabled) {
        for (const CategoryCustomField& f : fieldList()) {
            const QString v = m_customValues.value(f.key).toString().trimmed();
            if (edit && (!m_editedCustomKeys.contains(f.key)
                            || v == m_loadedCustomValues.value(f.key).toString().trimmed()))
                continue;
            if (!v.isEmpty())
                attrs.insert(f.key, v);
            else
                attrs.remove(f.key);
        }
    }
    // The store's switch of a product the server knows is set through the store's own
    // resource (submitAsync), never in the product's update: here it stays as loaded.
    attrs.insert(u"displayEcommerce"_s, onlineThroughStore() ? loadedOnline() : m_displayOnline);
    attrs.insert(u"isFeatured"_s, m_featured);
    if (!m_images.isEmpty())
        attrs.insert(u"images"_s, QJsonArray::fromStringList(m_images));
    else if (attrs.contains(u"images"_s))
        attrs.insert(u"images"_s, QJsonArray()); // every image was removed

    QJsonObject p;
    p.insert(u"name"_s, name);
    p.insert(u"brand"_s, m_brand.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(m_brand));
    p.insert(u"productType"_s, m_productType);
    p.insert(u"businessProfile"_s, m_businessProfile.isEmpty() ? resolvedProfile() : m_businessProfile);
    if (!m_categoryId.isEmpty())
        p.insert(u"categoryId"_s, m_categoryId);
    else if (edit)
        p.insert(u"categoryId"_s, QJsonValue::Null); // a removed category is sent as removed
    p.insert(u"unit"_s, m_baseUnit);
    p.insert(u"baseUnit"_s, m_baseUnit);
    p.insert(u"sku"_s, m_sku.trimmed());
    const QString barcode = m_barcode.trimmed();
    if (!barcode.isEmpty() && (s.barcodeEnabled || edit))
        p.insert(u"barcode"_s, barcode);
    else if (edit && s.barcodeEnabled)
        p.insert(u"barcode"_s, QJsonValue::Null);
    // A field the form hides keeps the product's stored value on an edit, and the
    // default on a new product.
    p.insert(u"vatRate"_s, productTaxShown() ? numbers.value(&m_vat) : (edit ? m_loaded->vatRate : 0.0));
    p.insert(u"trackInventory"_s, s.inventoryTrackingEnabled ? m_trackInventory : (edit ? m_loaded->trackInventory : false));
    p.insert(u"reorderLevel"_s,
        s.inventoryTrackingEnabled ? numbers.value(&m_reorderLevel) : (edit ? m_loaded->reorderLevel : 0.0));
    if (s.multipleUnitsEnabled) {
        // A unit at a factor of 1 is sent as the base unit on a new product; on an edit a
        // unit the user left alone goes as stored (a "box" kept at 1 stays a box), so only
        // a unit the user changed can reach the server.
        const auto unitSent = [&](const QString& chosen, double factor, const QString& stored) {
            if (edit && ProductFormRules::canonicalUnit(chosen) == ProductFormRules::canonicalUnit(stored))
                return stored;
            return factor != 1 ? chosen : m_baseUnit;
        };
        p.insert(u"purchaseUnit"_s, unitSent(m_purchaseUnit, purchaseFactor, edit ? m_loaded->purchaseUnit : QString()));
        p.insert(u"saleUnit"_s, unitSent(m_saleUnit, saleFactor, edit ? m_loaded->saleUnit : QString()));
        p.insert(u"purchaseToBaseFactor"_s, purchaseFactor);
        p.insert(u"saleToBaseFactor"_s, saleFactor);
    } else if (edit) {
        p.insert(u"purchaseUnit"_s, m_loaded->purchaseUnit);
        p.insert(u"saleUnit"_s, m_loaded->saleUnit);
        p.insert(u"purchaseToBaseFactor"_s, m_loaded->purchaseToBaseFactor);
        p.insert(u"saleToBaseFactor"_s, m_loaded->saleToBaseFactor);
    } else {
        p.insert(u"purchaseUnit"_s, m_baseUnit);
        p.insert(u"saleUnit"_s, m_baseUnit);
        p.insert(u"purchaseToBaseFactor"_s, 1.0);
        p.insert(u"saleToBaseFactor"_s, 1.0);
    }
    p.insert(u"costPrice"_s, numbers.value(&m_purchasePrice));
    p.insert(u"salePrice"_s, numbers.value(&m_retailPrice));
    p.insert(u"wholesalePrice"_s,
        s.wholesalePriceEnabled ? numbers.value(&m_wholesalePrice) : (edit ? m_loaded->wholesalePrice : 0.0));
    p.insert(u"isActive"_s, s.statusEnabled ? m_active : (edit ? m_loaded->isActive : true));
    p.insert(u"description"_s, m_description.trimmed());
    p.insert(u"customAttributes"_s, attrs);
    if (m_editId == 0 && s.inventoryTrackingEnabled && m_trackInventory) {
        if (*opening.value > 0)
            p.insert(u"openingStock"_s, *opening.value);
    }
    return p;
}

void ProductFormController::submit()
{
    submitAsync();
}

QCoro::Task<bool> ProductFormController::submitAsync()
{
    QPointer guard{this};
    if (busy() || !m_ready)
        co_return false;
    QString error;
    const QJsonObject payload = buildPayload(&error);
    if (!error.isEmpty()) {
        showError(error);
        co_return false;
    }
    // Checked here as well as in the view: a save the server would refuse for want
    // of the permission is never reported as saved.
    if (!canSave()) {
        showError(t(u"auto.no_permission"_s));
        co_return false;
    }
    // The store's switch needs the store's publishing key, whatever the form may save.
    const bool onlineChanged = m_displayOnline != loadedOnline();
    if (onlineChanged && !canPublish()) {
        showError(t(u"auto.no_permission"_s));
        co_return false;
    }
    const bool edit = m_editId > 0 && m_loaded.has_value();
    // The edit of a product read from a file put away since (a switch, a reset): its id
    // names another product here, or none, and that one is not the user's to change.
    const auto fileChanged = [this, edit] {
        if (!edit || m_loadedUnder.holds())
            return false;
        showError(t(u"ui_inventory.edit_of_another_file"_s));
        return true;
    };
    if (fileChanged())
        co_return false;
    setBusy(true);
    // A product the server knows goes on or off the store as the list's switch does it;
    // a refusal is shown and nothing else is saved, so the form stays as the user left it.
    if (onlineChanged && onlineThroughStore()) {
        auto task = ProductListController::switchOnline(m_repo, m_editId, m_displayOnline);
        const QString refused = co_await std::move(task);
        if (!guard)
            co_return false;
        if (!refused.isEmpty()) {
            setBusy(false);
            showError(refused);
            co_return false;
        }
    }
    // An edit sends only what the user changed.
    const QJsonObject changes = edit ? ProductRepository::changedFields(payload, *m_loaded) : QJsonObject();
    // The server replaces the attribute map whole, and its images or store flags may
    // have moved since the last pull: online, the changed keys go over its current map
    // rather than over this device's copy. Offline, or when the fetch fails, the copy
    // is all there is.
    std::optional<QJsonObject> currentAttributes;
    if (edit && changes.contains(u"customAttributes"_s) && !m_offline && m_loaded->remoteId
        && !m_loaded->remoteId->isEmpty()) {
        try {
            const ProductModel current = co_await ProductOnlineRepository::instance().fetchProduct(*m_loaded->remoteId);
            // An answer without the map leaves the merge on this device's copy: starting
            // from nothing would send a map without the keys the user never touched.
            if (current.customAttributesSent)
                currentAttributes = current.customAttributes;
        } catch (...) {
        }
        if (!guard)
            co_return false;
    }
    if (fileChanged()) {
        setBusy(false);
        co_return false;
    }
    co_return co_await runWrite(
        [repo = m_repo, edit, id = m_editId, changes, currentAttributes, payload]() -> QCoro::Task<> {
            if (edit)
                co_await repo.updateProduct(id, changes, currentAttributes);
            else
                co_await repo.createProduct(payload);
        },
        {.success = t(edit ? u"auto.product_updated"_s : u"auto.product_has_been_saved"_s),
            .failureKey = u"ui_inventory.error_x"_s, .wordFailure = catalogueErrorText, .saved = QVariant(true)});
}

} // namespace brovan
