#pragma once

#include "features/sales/providers/pricing_settings_controller.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The four small dialogs of the pricing settings, one controller each: the fields as
// typed, checked on save (the first failing rule's message in `errorText`, the input
// kept), one save at a time, `saved(true)` when the write went through. A failed
// write is shown as a snack bar and leaves the dialog open with its input.

// What the four dialogs share: their fields tell `fieldsChanged`, and `submit` starts
// the dialog's own save.
class PricingFormController : public PricingController {
    Q_OBJECT
    QML_ANONYMOUS
public:
    using PricingController::PricingController;
    Q_INVOKABLE void submit() { submitAsync(); }
    virtual QCoro::Task<bool> submitAsync() = 0;

signals:
    void fieldsChanged();
};

// A new price list. A blank name closes the dialog (`saved(false)`) and creates nothing.
class PriceListFormController : public PricingFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name MEMBER m_name NOTIFY fieldsChanged)
    Q_PROPERTY(QString notes MEMBER m_notes NOTIFY fieldsChanged)
    Q_PROPERTY(bool useForBilling MEMBER m_useForBilling NOTIFY fieldsChanged)
public:
    using PricingFormController::PricingFormController;
    QCoro::Task<bool> submitAsync() override;

private:
    QString m_name, m_notes;
    bool m_useForBilling = false;
};

// A quantity slab of one price list: from `minQty` upwards the product costs `unitPrice`.
class PriceSlabFormController : public PricingFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 priceListId MEMBER m_priceListId NOTIFY fieldsChanged)
    Q_PROPERTY(qint64 productId MEMBER m_productId NOTIFY fieldsChanged)
    Q_PROPERTY(QString productName MEMBER m_productName NOTIFY fieldsChanged)
    Q_PROPERTY(QString minQty MEMBER m_minQty NOTIFY fieldsChanged)
    Q_PROPERTY(QString unitPrice MEMBER m_unitPrice NOTIFY fieldsChanged)
public:
    using PricingFormController::PricingFormController;
    // The first rule the texts break, as a translation key, or "".
    static QString validate(const QString& minQty, const QString& unitPrice);
    QCoro::Task<bool> submitAsync() override;

private:
    qint64 m_priceListId = 0, m_productId = 0;
    QString m_productName, m_minQty = QStringLiteral("1"), m_unitPrice;
};

// A new promotion: a percentage or an amount off, or buy a quantity and get one free.
class PromotionFormController : public PricingFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name MEMBER m_name NOTIFY fieldsChanged)
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY fieldsChanged)
    Q_PROPERTY(QString value MEMBER m_value NOTIFY fieldsChanged)
    Q_PROPERTY(QString buyQty MEMBER m_buyQty NOTIFY fieldsChanged)
    Q_PROPERTY(QString getQty MEMBER m_getQty NOTIFY fieldsChanged)
    Q_PROPERTY(QString minBill MEMBER m_minBill NOTIFY fieldsChanged)
public:
    using PricingFormController::PricingFormController;
    QString type() const { return m_type; }
    // A cleared or unknown type is "percent".
    void setType(const QString& type);
    static QString validate(const QString& name, const QString& type, const QString& value, const QString& buyQty,
        const QString& getQty, const QString& minBill = {});
    QCoro::Task<bool> submitAsync() override;

private:
    QString m_name, m_type = QStringLiteral("percent"), m_value, m_buyQty = QStringLiteral("2"),
                    m_getQty = QStringLiteral("1"), m_minBill;
};

// The shop's target of one month; the month opens as the current one.
class SalesTargetFormController : public PricingFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString salesperson MEMBER m_salesperson NOTIFY fieldsChanged)
    Q_PROPERTY(QString month MEMBER m_month NOTIFY fieldsChanged)
    Q_PROPERTY(QString amount MEMBER m_amount NOTIFY fieldsChanged)
    // The month field's example: this month, in the form the field wants.
    Q_PROPERTY(QString monthHint READ monthHint CONSTANT)
public:
    explicit SalesTargetFormController(QObject* parent = nullptr);
    QString monthHint() const { return m_monthHint; }
    // A month is four digits, "-" and 01 to 12: "2025-13" matches the plain pattern
    // but is a target no invoice could ever count towards.
    static QString validate(const QString& amount, const QString& month);
    QCoro::Task<bool> submitAsync() override;

private:
    QString m_salesperson, m_month, m_amount, m_monthHint;
};

} // namespace brovan
