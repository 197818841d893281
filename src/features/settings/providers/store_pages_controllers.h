#pragma once

#include "features/settings/providers/store_page_controller.h"

#include <QCoroTask>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace brovan {

namespace DataServices {
struct PaymentGatewayForm;
struct StoreSetupForm;
}

// The payment gateways page. Secrets are write-only: never read back, sent only when
// typed, emptied after a save, never logged. Saving needs "settings.manage" and a
// load that succeeded: after a failed load the page offers a retry, never a save that
// would send empty credentials over the stored ones.
class PaymentGatewayController : public StorePageController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap form READ form NOTIFY stateChanged)
public:
    explicit PaymentGatewayController(QObject* parent = nullptr);
    ~PaymentGatewayController() override;
    QVariantMap form() const;
    // key: one of the form's members ("sslEnabled", "storeId", "storePasswd", ...).
    Q_INVOKABLE void setValue(const QString& key, const QVariant& value);
    QCoro::Task<bool> saveAsync() override;
    const DataServices::PaymentGatewayForm& values() const { return *m_form; }

signals:
    // The typed secrets were sent and forgotten: the page empties their fields.
    void secretsCleared();

private:
    QCoro::Task<void> loadRecord() override;

    std::unique_ptr<DataServices::PaymentGatewayForm> m_form;
};

// The online store setup page: identity, contacts, colour, delivery areas, payment
// options and the active switch of the store record. A save needs "settings.manage"
// and a load that succeeded. After the design editor closes, the logo, name and slug
// are read again, so this page never posts back a logo the editor replaced.
class StoreSetupController : public StorePageController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap form READ form NOTIFY stateChanged)
    Q_PROPERTY(QVariantList areas READ areas NOTIFY areasChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY stateChanged)
    Q_PROPERTY(QString slugError READ slugError NOTIFY stateChanged)
    Q_PROPERTY(QStringList palette READ palette CONSTANT)
public:
    explicit StoreSetupController(QObject* parent = nullptr);
    ~StoreSetupController() override;
    QVariantMap form() const;
    QVariantList areas() const;
    // In the interface language of the moment, also after a switch since the check.
    QString nameError() const;
    QString slugError() const;
    QStringList palette() const;
    // Not while the identity is read again after the design editor closed.
    bool canSave() const override { return !m_refreshing && StorePageController::canSave(); }

    Q_INVOKABLE void setValue(const QString& key, const QVariant& value);
    // Rows are named by a key made when the row was added, never by their position.
    Q_INVOKABLE void addArea();
    Q_INVOKABLE void removeArea(int key);
    Q_INVOKABLE void setArea(int key, const QString& field, const QString& text);
    // The design editor closed: take its logo, name and slug.
    Q_INVOKABLE void designClosed();
    QCoro::Task<void> refreshIdentity();
    bool validate();
    QCoro::Task<bool> saveAsync() override;
    const DataServices::StoreSetupForm& values() const { return *m_form; }

signals:
    void areasChanged();

private:
    QCoro::Task<void> loadRecord() override;
    void keyAreas();
    std::unique_ptr<DataServices::StoreSetupForm> m_form;
    QList<int> m_areaKeys;
    int m_nextAreaKey = 1;
    bool m_refreshing = false; // the re-read after the design editor closed runs: no save yet
    // What the last check found; the texts are worded when read.
    bool m_nameMissing = false, m_slugInvalid = false;
};

} // namespace brovan
