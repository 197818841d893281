#pragma once

#include "core/database/scope_ticket.h"
#include "core/ui/form_controller.h"
#include "features/inventory/data/product_category.h"
#include "features/inventory/data/product_form_settings.h"
#include "features/inventory/data/product_repository.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace brovan {

// The product form's one controller: creates, edits and duplicates a product of the
// local catalogue (the outbox takes it to the server), with its units, online-store
// fields and images. Settings, categories and brands come from the server; without it
// the form works on the defaults, so a product can be recorded offline.
class ProductFormController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString mode READ mode NOTIFY loadedChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY loadedChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY loadedChanged)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY fieldsChanged)
    Q_PROPERTY(QString barcode MEMBER m_barcode NOTIFY fieldsChanged)
    Q_PROPERTY(QString sku MEMBER m_sku NOTIFY fieldsChanged)
    Q_PROPERTY(QString purchasePrice MEMBER m_purchasePrice NOTIFY fieldsChanged)
    Q_PROPERTY(QString retailPrice MEMBER m_retailPrice NOTIFY fieldsChanged)
    Q_PROPERTY(QString wholesalePrice MEMBER m_wholesalePrice NOTIFY fieldsChanged)
    Q_PROPERTY(QString vat MEMBER m_vat NOTIFY fieldsChanged)
    Q_PROPERTY(QString reorderLevel MEMBER m_reorderLevel NOTIFY fieldsChanged)
    Q_PROPERTY(QString openingStock MEMBER m_openingStock NOTIFY fieldsChanged)
    Q_PROPERTY(QString description MEMBER m_description NOTIFY fieldsChanged)
    Q_PROPERTY(QString brand MEMBER m_brand NOTIFY fieldsChanged)
    Q_PROPERTY(bool active MEMBER m_active NOTIFY fieldsChanged)
    Q_PROPERTY(bool displayOnline MEMBER m_displayOnline NOTIFY fieldsChanged)
    Q_PROPERTY(bool featured MEMBER m_featured NOTIFY fieldsChanged)
    Q_PROPERTY(QString purchaseFactorText MEMBER m_purchaseFactorText NOTIFY fieldsChanged)
    Q_PROPERTY(QString saleFactorText MEMBER m_saleFactorText NOTIFY fieldsChanged)
    Q_PROPERTY(QString customUnitBox MEMBER m_customUnitBox NOTIFY fieldsChanged)
    Q_PROPERTY(QString categoryId READ categoryId WRITE setCategoryId NOTIFY derivedChanged)
    Q_PROPERTY(QString baseUnit READ baseUnit WRITE setBaseUnit NOTIFY derivedChanged)
    Q_PROPERTY(QString purchaseUnit READ purchaseUnit NOTIFY derivedChanged)
    Q_PROPERTY(QString saleUnit READ saleUnit NOTIFY derivedChanged)
    Q_PROPERTY(QStringList images READ images NOTIFY imagesChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY imagesChanged)
    Q_PROPERTY(QVariantMap flags READ flags NOTIFY derivedChanged)
    Q_PROPERTY(QVariantList units READ units NOTIFY derivedChanged)
    Q_PROPERTY(QVariantList customFields READ customFields NOTIFY derivedChanged)
    Q_PROPERTY(QVariantMap customValues READ customValues NOTIFY fieldsChanged)
    Q_PROPERTY(QVariantList categories READ categories NOTIFY derivedChanged)
    Q_PROPERTY(QStringList brandItems READ brandItems NOTIFY derivedChanged)
    Q_PROPERTY(bool showAdvanced READ showAdvanced NOTIFY derivedChanged)
    Q_PROPERTY(bool productTaxShown READ productTaxShown NOTIFY derivedChanged)
    Q_PROPERTY(bool openingHasSubUnit READ openingHasSubUnit NOTIFY derivedChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)
    Q_PROPERTY(bool canAddUnit READ canAddUnit NOTIFY canSaveChanged)
    Q_PROPERTY(bool canPublish READ canPublish NOTIFY canSaveChanged)
public:
    explicit ProductFormController(QObject* parent = nullptr);

    // Opens the form: 0 for no id. A duplicate id wins over an edit id.
    Q_INVOKABLE void start(qint64 editId, qint64 duplicateId, const QString& initialBarcode);
    QCoro::Task<> startAsync(qint64 editId, qint64 duplicateId, QString initialBarcode);

    QString mode() const;
    bool ready() const { return m_ready; }
    bool offline() const { return m_offline; }
    QString categoryId() const { return m_categoryId; }
    void setCategoryId(const QString& id);
    QString baseUnit() const { return m_baseUnit; }
    // Base, purchase and sale units all become the unit; both factors 1.
    void setBaseUnit(const QString& unit);
    QString purchaseUnit() const { return m_purchaseUnit; }
    QString saleUnit() const { return m_saleUnit; }
    QStringList images() const { return m_images; }
    bool uploading() const { return m_uploading; }
    QVariantMap flags() const;
    QVariantList units() const;
    QVariantList customFields() const;
    QVariantMap customValues() const { return m_customValues; }
    QVariantList categories() const;
    QStringList brandItems() const;
    bool showAdvanced() const;
    bool productTaxShown() const;
    bool openingHasSubUnit() const;
    // Creating and editing products need the catalogue's product key.
    bool canSave() const;
    // The quick unit add writes the shop's unit list: the taxonomy's key.
    bool canAddUnit() const;
    // The "Display online" switch is the store's: its publishing key.
    bool canPublish() const;

    Q_INVOKABLE void choosePurchaseUnit(const QString& unit);
    Q_INVOKABLE void chooseSaleUnit(const QString& unit);
    Q_INVOKABLE void setCustomValue(const QString& key, const QString& text);
    Q_INVOKABLE void addCustomUnit();
    Q_INVOKABLE void addBrand(const QString& name);
    // The quick-add unit dialog: false (dialog stays open) for an empty name or, as a
    // multiple, a missing unit or a factor that is not a number above 0.
    Q_INVOKABLE bool quickAddUnit(const QString& name, bool asMultiple, const QString& factorText, const QString& ofUnit);
    QCoro::Task<bool> quickAddUnitAsync(QString name, bool asMultiple, QString factorText, QString ofUnit);
    Q_INVOKABLE void addImages(const QStringList& paths);
    QCoro::Task<> addImagesAsync(QStringList paths);
    // "Add image": the program's file dialog, several images at once, each chosen one added.
    Q_INVOKABLE void chooseImages();
    QCoro::Task<> chooseImagesAsync();
    Q_INVOKABLE void removeImage(int index);
    // An image address the form may load: https, or the company server's own address.
    Q_INVOKABLE QString displayUrl(const QString& url) const;
    Q_INVOKABLE QString unitLabel(const QString& unit) const;
    Q_INVOKABLE QString customFieldLabel(const QString& label) const;

    Q_INVOKABLE void submit();
    QCoro::Task<bool> submitAsync();
    // What the save would send; empty with an error text when the input is refused.
    QJsonObject buildPayload(QString* error) const;

    // Tests set what the server would have answered.
    void setSettingsForTests(const ProductFormSettings& s, const QList<ProductCategory>& categories, const QStringList& brands);

signals:
    void loadedChanged();
    void fieldsChanged();
    void derivedChanged();
    void imagesChanged();
    void canSaveChanged();

private:
    void applySettings(const ProductFormSettings& s, const QList<ProductCategory>& categories, const QStringList& brands);
    void loadRow(const Product& row, bool duplicate);
    void rebuild();
    // The purchase or the sale unit chosen, with its factor to the base unit as the
    // conversions give it.
    void chooseUnit(QString& unit, QString& factorText, const QString& chosen);
    // The store flag the edited product was loaded with (false for a new one).
    bool loadedOnline() const;
    // Whether the store flag is set through the store's resource: an edit of a product
    // the server knows.
    bool onlineThroughStore() const;
    QString resolvedProfile() const;
    std::optional<ProductCategory> selectedCategory() const;
    QList<CategoryCustomField> fieldList() const;
    QList<Conversion> conversionList() const { return m_conversions; }

    ProductRepository m_repo;
    qint64 m_editId = 0;
    qint64 m_duplicateId = 0;
    std::optional<Product> m_loaded; // the row being edited
    // The file the row was read from: its local id names another product in any other.
    ScopeTicket m_loadedUnder;
    bool m_ready = false;
    bool m_offline = false;
    bool m_vatDefaultSet = false;
    bool m_storedBaseUnit = false;

    ProductFormSettings m_settings;
    QList<ProductCategory> m_categories;
    QStringList m_brands;

    QString m_name, m_barcode, m_sku;
    QString m_purchasePrice = QStringLiteral("0"), m_retailPrice = QStringLiteral("0"), m_wholesalePrice = QStringLiteral("0");
    QString m_vat = QStringLiteral("0"), m_reorderLevel = QStringLiteral("0"), m_openingStock = QStringLiteral("0");
    QString m_description, m_brand, m_customUnitBox;
    QString m_categoryId;
    QString m_productType = QStringLiteral("goods");
    QString m_businessProfile = QStringLiteral("general");
    QString m_baseUnit = QStringLiteral("pcs"), m_purchaseUnit = QStringLiteral("pcs"), m_saleUnit = QStringLiteral("pcs");
    QString m_purchaseFactorText = QStringLiteral("1"), m_saleFactorText = QStringLiteral("1");
    bool m_trackInventory = true;
    bool m_active = true;
    bool m_displayOnline = false;
    bool m_featured = false;
    QStringList m_images;
    bool m_uploading = false;
    QStringList m_customUnits;
    QVariantMap m_customValues;
    QVariantMap m_loadedCustomValues;   // the boxes' texts as the product was opened
    QSet<QString> m_editedCustomKeys;   // boxes the user typed in since
    QStringList m_units;
    QList<Conversion> m_conversions;
};

} // namespace brovan
