#pragma once

#include "core/ui/form_controller.h"

#include <QCoroTask>
#include <QHash>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The goods-received-note form over the process-wide note cart: the supplier, the
// products (each at its cost price, added once) and their received quantities. A
// typed quantity that does not read as a number leaves the line as it was; a negative
// one is refused (it would take goods out of stock). The save ("purchasing.grn.create")
// stores the note with its stock-in on this device and empties the cart once stored,
// whether or not the form is still open (left full, the next visit would store the
// same goods again); the cart takes no changes while the save runs. The form keeps each
// line's typed text (a field rebuilt after a line is removed shows what was typed).
class GrnFormController : public FormController {
    Q_OBJECT
    QML_ELEMENT
    // The chosen supplier's fields by name, or empty.
    Q_PROPERTY(QVariantMap supplier READ supplier NOTIFY cartChanged)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY cartChanged)
    Q_PROPERTY(int revision READ revision NOTIFY cartChanged)
    Q_PROPERTY(double grandTotal READ grandTotal NOTIFY cartChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
public:
    explicit GrnFormController(QObject* parent = nullptr);

    QVariantMap supplier() const;
    int itemCount() const;
    int revision() const { return m_revision; }
    double grandTotal() const;
    bool saving() const;

    // {productId, name, receivedQty, quantityText, unitCost, total, costTotalText} of
    // the line at that position, empty past the end.
    Q_INVOKABLE QVariantMap line(int index) const;
    // The picker row's subtitle: cost price and current stock.
    Q_INVOKABLE static QString costStockText(const QVariantMap& product);

    // From a party picker's row; an empty map keeps the supplier.
    Q_INVOKABLE void setSupplierFrom(const QVariantMap& party);
    // From the product picker's fields; a product already in the cart changes nothing, and
    // one whose cost price is below 0 or no number gives no line (the form says why).
    Q_INVOKABLE void addProduct(const QVariantMap& product);
    // The line's field text in the screen's digits: as typed on this form, else the
    // cart's quantity without trailing zeros.
    Q_INVOKABLE QString quantityText(qint64 productId) const;
    // Gives false when the text was refused (negative, or a save runs): the field then
    // shows quantityText again, the cart's quantity.
    Q_INVOKABLE bool editReceived(qint64 productId, const QString& text);
    Q_INVOKABLE void removeProduct(qint64 productId);

    Q_INVOKABLE void save();
    // The save as a task (tests await it); gives the new note's local id, or 0.
    QCoro::Task<qint64> saveAsync();

signals:
    void cartChanged();
    void savingChanged();

private:
    int m_revision = 0;
    QHash<qint64, QString> m_texts; // typed text by product id

};

} // namespace brovan
