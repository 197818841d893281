#pragma once

#include "core/ui/form_controller.h"
#include "features/inventory/providers/active_products_watch.h"

#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The barcode look-up: a code scanned or typed is matched against the active local
// products (barcode or SKU, exactly, the first in table order). It writes nothing.
class BarcodeScannerController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString lastCode READ lastCode NOTIFY resultChanged)
    Q_PROPERTY(bool found READ found NOTIFY resultChanged)
    Q_PROPERTY(bool notFound READ notFound NOTIFY resultChanged)
    // name, sku, barcode, salePrice, costPrice, stockText, lowStock (empty when none).
    Q_PROPERTY(QVariantMap product READ product NOTIFY resultChanged)
    Q_PROPERTY(bool scanning READ scanning WRITE setScanning NOTIFY scanningChanged)
public:
    explicit BarcodeScannerController(QObject* parent = nullptr);

    QString lastCode() const { return m_lastCode; }
    bool found() const { return m_product.has_value(); }
    bool notFound() const { return m_notFound; }
    QVariantMap product() const;
    bool scanning() const { return m_scanning; }
    void setScanning(bool on);

    // The field's text, trimmed; a blank text does nothing.
    Q_INVOKABLE void submitManual(const QString& text);
    // Looks the code up in the products as they stand; nothing changes while the list
    // has not arrived (or failed).
    Q_INVOKABLE void searchProduct(const QString& code);
    // After the product form closed: looks the code up now and once more when the
    // catalogue next changes, since the new row reaches the list a moment after the
    // form reports it saved. Any other look-up before that change cancels the recheck.
    Q_INVOKABLE void searchAgain(const QString& code);

    // The low-stock warning's rule: at or below the reorder level, whatever the level.
    static bool isLow(const Product& p) { return p.currentStock <= p.reorderLevel; }

signals:
    void resultChanged();
    void scanningChanged();

private:
    void lookUp(const QString& code);

    ActiveProductsWatch m_products;
    QString m_lastCode;
    std::optional<Product> m_product;
    bool m_notFound = false;
    bool m_scanning = false;
    std::optional<QString> m_recheck;
};

} // namespace brovan
