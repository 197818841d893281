#include "features/inventory/providers/barcode_scanner_controller.h"

#include "core/l10n/localization.h"
#include "core/utils/assign.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "features/inventory/domain/catalogue_text.h"

#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

BarcodeScannerController::BarcodeScannerController(QObject* parent) : FormController(parent), m_products(this)
{
    // The shown stock is in the page's digits and unit names: a switch rewrites it.
    connect(&Localization::instance(), &Localization::languageChanged, this, &BarcodeScannerController::resultChanged);
    // Read at each look-up, not followed: a change of the catalogue does not redo a
    // look-up by itself (only the one asked for after the product form).
    // The recheck is taken (cleared) before it runs, so it runs once, and only while no
    // other look-up has come since it was asked for.
    connect(&m_products, &ActiveProductsWatch::changed, this, [this] {
        if (const auto code = std::exchange(m_recheck, std::nullopt))
            lookUp(*code);
    });
}

void BarcodeScannerController::searchAgain(const QString& code)
{
    lookUp(code);
    m_recheck = code;
}

void BarcodeScannerController::setScanning(bool on)
{
    if (assignIfChanged(m_scanning, on))
        emit scanningChanged();
}

void BarcodeScannerController::submitManual(const QString& text)
{
    const QString code = text.trimmed();
    if (code.isEmpty())
        return;
    m_lastCode = code;
    emit resultChanged();
    searchProduct(code);
}

void BarcodeScannerController::searchProduct(const QString& code)
{
    // A new look-up: a recheck still waiting for an older code must not overwrite it.
    m_recheck.reset();
    lookUp(code);
}

void BarcodeScannerController::lookUp(const QString& code)
{
    if (!m_products.hasList())
        return;
    m_product.reset();
    // Barcodes take no precedence over SKUs: the first product with either wins.
    for (const Product& p : m_products.products()) {
        if ((p.barcode && *p.barcode == code) || (p.sku && *p.sku == code)) {
            m_product = p;
            break;
        }
    }
    m_notFound = !m_product;
    emit resultChanged();
}

QVariantMap BarcodeScannerController::product() const
{
    if (!m_product)
        return {};
    const Product& p = *m_product;
    const double whole = Rounding::halfAway(p.currentStock, 0) + 0.0; // + 0.0: never "-0"
    return QVariantMap{{u"localId"_s, p.id}, {u"name"_s, p.name}, {u"sku"_s, p.sku.value_or(QString())},
        {u"barcode"_s, p.barcode.value_or(QString())}, {u"salePrice"_s, p.salePrice}, {u"costPrice"_s, p.costPrice},
        {u"stockText"_s, QString::number(whole, 'f', 0) + u' ' + p.unit},
        // What the page shows: the page's digits and the unit by its name.
        {u"stockShown"_s, Fmt::localiseDigits(QString::number(whole, 'f', 0)) + u' ' + CatalogueText::unitName(p.unit)},
        {u"lowStock"_s, isLow(p)}};
}

} // namespace brovan
