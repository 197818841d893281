#pragma once

#include "features/ecommerce/providers/store_form_controller.h"

#include <QCoroTask>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace brovan {

// The store's profile form. It loads once from the row, and saves only after that.
class StoreSettingsController : public StoreFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loaded READ loaded NOTIFY formChanged)
    Q_PROPERTY(QVariantMap form READ form NOTIFY formChanged)
    Q_PROPERTY(QVariantList areas READ areas NOTIFY areasChanged)
public:
    explicit StoreSettingsController(QObject* parent = nullptr);
    ~StoreSettingsController() override;
    bool loaded() const;
    QVariantMap form() const;
    QVariantList areas() const;
    // The charge is a typed amount: refused with its reason when it is none or negative.
    Q_INVOKABLE bool addArea(const QString& name, const QString& charge);
    Q_INVOKABLE void removeArea(int index);
    Q_INVOKABLE void save(const QVariantMap& form);
signals:
    void formChanged();
    void areasChanged();

private:
    QCoro::Task<void> saveAsync(QVariantMap form);
    void readForm();
    struct Parts;
    std::unique_ptr<Parts> d;
};

} // namespace brovan
