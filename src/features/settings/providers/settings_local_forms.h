#pragma once

#include "features/settings/providers/settings_tenant_forms.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace brovan {

class RemoteValue;
class LiveQueryBase;
struct AppSettingsCompanion;

// The settings hub: the live settings row (tiles only while it exists) and the row as
// the hub shows it, which it hands to the two pages that edit the row.
class SettingsHubController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY rowChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY rowChanged)
    Q_PROPERTY(bool hasRow READ hasRow NOTIFY rowChanged)
    // companyName, taxEnabled, defaultVatRate, invoicePrefix, invoiceTerms,
    // preventNegativeStock, lowStockAlertEnabled.
    Q_PROPERTY(QVariantMap row READ row NOTIFY rowChanged)
public:
    explicit SettingsHubController(QObject* parent = nullptr);
    bool loading() const;
    QString loadError() const;
    bool hasRow() const;
    QVariantMap row() const;

signals:
    void rowChanged();

private:
    LiveQueryBase* m_live = nullptr;
};

// A page over the local settings row: its values are taken once from the row the hub
// hands in (an empty row, while there is none, changes nothing), and a save writes the
// page's columns of the row and queues them in one transaction.
class LocalSettingsPageController : public SettingsPageController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool saving READ busy NOTIFY busyChanged)
public:
    Q_INVOKABLE void start(const QVariantMap& row);
    Q_INVOKABLE void save() { saveAsync(); }
    virtual QCoro::Task<bool> saveAsync() = 0;

signals:
    void valuesChanged();

protected:
    using SettingsPageController::SettingsPageController;
    // The page's fields from a row that is there.
    virtual void take(const QVariantMap& row) = 0;
    // Writes `record`; a success says `successKey`, a failure is worded as the settings
    // pages word theirs.
    QCoro::Task<bool> saveRecord(AppSettingsCompanion record, const QString& successKey);
};

// The documents-and-tax page over the local row: VAT switch, default rate, invoice
// prefix and terms, taken once from the row handed in; a save writes those four columns
// and queues them (one transaction). A rate the field still shows as it opened is
// written as stored (7.5 stays 7.5); a typed rate is one from 0 to 100, and a prefix or
// terms too long for the server are refused: nothing is saved and `errors` says why
// under the field (keys rateText, invoicePrefix, invoiceTerms).
class DocumentTaxSettingsController : public LocalSettingsPageController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool taxEnabled MEMBER m_taxEnabled NOTIFY valuesChanged)
    Q_PROPERTY(QString rateText MEMBER m_rateText NOTIFY valuesChanged)
    Q_PROPERTY(QString invoicePrefix MEMBER m_prefix NOTIFY valuesChanged)
    Q_PROPERTY(QString invoiceTerms MEMBER m_terms NOTIFY valuesChanged)
    Q_PROPERTY(QVariantMap errors MEMBER m_errors NOTIFY valuesChanged)
public:
    explicit DocumentTaxSettingsController(QObject* parent = nullptr) : LocalSettingsPageController(parent) { }
    QVariantMap errors() const { return m_errors; }
    QCoro::Task<bool> saveAsync() override;

private:
    void take(const QVariantMap& row) override;
    bool m_taxEnabled = true;
    QString m_rateText = QStringLiteral("15");
    QString m_startRateText = QStringLiteral("15");
    double m_storedRate = 15.0;
    QString m_prefix = QStringLiteral("INV");
    QString m_terms;
    QVariantMap m_errors;
};

// The inventory policy of the local row: the two stock switches, taken once from the
// row handed in; a save writes those two columns and queues them.
class InventorySettingsController : public LocalSettingsPageController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool preventNegativeStock MEMBER m_preventNegative NOTIFY valuesChanged)
    Q_PROPERTY(bool lowStockAlert MEMBER m_lowStockAlert NOTIFY valuesChanged)
public:
    explicit InventorySettingsController(QObject* parent = nullptr) : LocalSettingsPageController(parent) { }
    QCoro::Task<bool> saveAsync() override;

private:
    void take(const QVariantMap& row) override;
    bool m_preventNegative = false;
    bool m_lowStockAlert = true;
};

// Module flags, self-service add-ons and the collection-schedule feature, shown from the
// module access of the local row. One change at a time; each change is followed by a
// sync whose settings pull is forced, so the row (and the menu) follow at once. The
// flag map is read fresh from the server for each change: the row may be up to a pull
// interval old, and sending it whole would undo a switch made since.
class FeaturesSettingsController : public SettingsPageController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList flags READ flags NOTIFY accessChanged)
    Q_PROPERTY(QVariantList addons READ addons NOTIFY accessChanged)
    Q_PROPERTY(bool collectionSchedule READ collectionSchedule NOTIFY accessChanged)
public:
    explicit FeaturesSettingsController(QObject* parent = nullptr) : SettingsPageController(parent) { }
    // [{key, label, description, on}] (label and description as translation keys), in page order.
    QVariantList flags() const;
    QVariantList addons() const;
    bool collectionSchedule() const;

    Q_INVOKABLE void setFlag(const QString& key, bool on) { setFlagAsync(key, on); }
    Q_INVOKABLE void setAddon(const QString& key, bool on) { setAddonAsync(key, on); }
    Q_INVOKABLE void setCollectionSchedule(bool on) { setCollectionScheduleAsync(on); }
    QCoro::Task<bool> setFlagAsync(QString key, bool on);
    QCoro::Task<bool> setAddonAsync(QString key, bool on);
    QCoro::Task<bool> setCollectionScheduleAsync(bool on);

    // The flag map a change sends: the server's map with the one key set.
    static QJsonObject flagsBody(const QJsonObject& serverFlags, const QString& key, bool on);

signals:

private:
    QCoro::Task<bool> run(std::function<QCoro::Task<void>()> action);
};

// The add-on marketplace: the enabled list is taken from the tenant document once and
// then kept by the page; a switch shows at once and is put back if the server refuses.
// While one switch is sent every card's button waits, so a late failure of one cannot
// undo another's success on screen.
class MarketplaceController : public TenantDocumentPage {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList enabled READ enabled NOTIFY enabledChanged)
    Q_PROPERTY(QString busyKey READ busyKey NOTIFY enabledChanged)
public:
    explicit MarketplaceController(QObject* parent = nullptr);
    bool ready() const override { return m_loaded; }
    QStringList enabled() const { return m_enabled; }
    QString busyKey() const { return m_busyKey; }
    // [{key, icon, title, description, adds: [...], selfService}], in catalogue order.
    Q_INVOKABLE QVariantList catalogue() const;
    Q_INVOKABLE void toggle(const QString& key) { toggleAsync(key); }
    QCoro::Task<bool> toggleAsync(QString key);

signals:
    void enabledChanged();

private:
    void take();
    bool m_loaded = false;
    QStringList m_enabled;
    QString m_busyKey;
};

} // namespace brovan
