#pragma once

#include <QCoroTask>

#include "features/sales/providers/document_form_controller.h"

#include <QVariant>

namespace brovan {

// The new-purchase-order form over the process-wide order cart: the order date (now
// when the form opens, a picked day at midnight) and an optional expected date that,
// once picked, can be changed but not cleared. A new line opens at the product's cost
// price, or its sale price when it has no cost. The save stores the order on this
// device only ("purchasing.po.create"); a supplier is not required.
class PurchaseOrderFormController : public OrderDatesFormController {
    Q_OBJECT
    QML_ELEMENT
    // Null until a date is picked.
    Q_PROPERTY(QVariant expectedDate READ expectedDate NOTIFY datesChanged)
public:
    explicit PurchaseOrderFormController(QObject* parent = nullptr);
    bool selectQuantityOnOpen() const override { return false; }
    QString initialPriceText(const QVariantMap& product, const QVariantMap& existing) const override;
    QVariant expectedDate() const { return laterDateValue(); }
    Q_INVOKABLE void setExpectedDate(const QDateTime& date) { setLaterDate(date); }

protected:
    QCoro::Task<qint64> store(DocumentCart::Cart::State snapshot) const override;
};

} // namespace brovan
