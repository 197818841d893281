/*
 * Feeds the picker's row model from a live product list, and turns a chosen row or a scanned code
 * into one `picked` signal that carries the product as a map.
 */
#include "features/inventory/providers/product_picker_controller.h"

#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

ProductPickerController::ProductPickerController(QObject* parent) : FormController(parent), m_products(this)
{
    connect(&m_products, &ActiveProductsWatch::changed, this, [this] { m_model.setProducts(m_products.sharedProducts()); });
    connect(&m_products, &ActiveProductsWatch::stateChanged, this, &ProductPickerController::stateChanged);
}

void ProductPickerController::retry()
{
    m_products.restart();
}

void ProductPickerController::search(const QString& text)
{
    m_query = text;
    m_model.setFilter(text);
    emit stateChanged();
}

QVariantMap ProductPickerController::toMap(const Product& p)
{
    return p.toJson().toVariantMap();
}

void ProductPickerController::pick(int row)
{
    // A row outside the filtered list gives null, so nothing is emitted for it.
    if (const Product* p = m_model.at(row))
        emit picked(toMap(*p));
}

bool ProductPickerController::scan(const QString& code)
{
    if (code.isEmpty())
        return false;
    // The look-up passes over the search filter, so a product hidden by the typed text is still
    // found.
    if (const Product* p = m_model.findByCode(code)) {
        emit picked(toMap(*p));
        return true;
    }
    showInfo(t(u"auto.no_product_for_barcode"_s));
    return false;
}

} // namespace brovan
