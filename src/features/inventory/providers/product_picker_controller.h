#pragma once

#include "core/ui/form_controller.h"
#include "features/inventory/data/product_repository.h"
#include "features/inventory/providers/active_products_watch.h"
#include "features/inventory/providers/product_picker_model.h"

#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The product picker dialog's state: the live list of active local products (so it
// works offline and follows a sync while open), the search, and the code look-up of
// the scan button. A choice is reported through `picked` with the product's fields.
class ProductPickerController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ProductPickerModel* model READ model CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY stateChanged)
    Q_PROPERTY(QString query READ query NOTIFY stateChanged)
public:
    explicit ProductPickerController(QObject* parent = nullptr);

    ProductPickerModel* model() { return &m_model; }
    bool loading() const { return m_products.loading(); }
    QString loadError() const { return m_products.error(); }
    QString query() const { return m_query; }

    Q_INVOKABLE void search(const QString& text);
    Q_INVOKABLE void pick(int row);
    // True when a product has the code as barcode or SKU (it is then picked).
    Q_INVOKABLE bool scan(const QString& code);
    Q_INVOKABLE void retry();

    static QVariantMap toMap(const Product& p);

signals:
    void stateChanged();
    void picked(const QVariantMap& product);

private:
    ActiveProductsWatch m_products;
    ProductPickerModel m_model;
    QString m_query;
};

} // namespace brovan
