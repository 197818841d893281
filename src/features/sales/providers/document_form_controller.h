#pragma once

#include "core/ui/form_controller.h"
#include "core/utils/business_day.h"
#include "features/sales/providers/document_cart.h"

#include <QCoroTask>
#include <QDateTime>
#include <QVariant>

namespace brovan {

// What the quotation and the sales-order forms share: their cart, the discount and tax
// inputs (typed text to the cart's amounts), the item dialog's texts and confirm, the
// date pickers' range, and the save, which stores the cart through the form's service
// and empties the cart once it is stored, whether or not the form is still open (the
// cart outlives the form: left full, the next visit would store it again).
class DocumentFormController : public FormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(DocumentCart* cart READ cart CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(bool selectQuantityOnOpen READ selectQuantityOnOpen CONSTANT)
    Q_PROPERTY(QDateTime minimumDate READ minimumDate CONSTANT)
    Q_PROPERTY(QDateTime maximumDate READ maximumDate CONSTANT)
public:
    DocumentCart* cart() const { return m_cart; }
    bool saving() const { return busy() || m_cart->saving(); }
    virtual bool selectQuantityOnOpen() const = 0;
    static QDateTime minimumDate();
    static QDateTime maximumDate();

    // Typed text of an amount (Bengali or Latin digits), 0 when it is no number: for the
    // live line total only; what is stored goes through the checks below.
    static double parseAmount(const QString& text);
    // False while the cart refuses changes (a save runs), or when the text is no number
    // or below 0 (the reason is shown): the field then shows the cart's amount again
    // (amountText), so a retry stores what the field shows.
    Q_INVOKABLE bool setDiscountText(const QString& text);
    Q_INVOKABLE bool setTaxText(const QString& text);
    Q_INVOKABLE static QString amountText(double amount);

    // The item dialog: quantity "1" for a new line, an existing line's with 0 decimals
    // when whole and 2 otherwise; price the line's, else the product's sale price, else
    // 0, with 2 decimals; the live line total.
    Q_INVOKABLE static QString quantityTextFor(const QVariantMap& existing);
    Q_INVOKABLE static QString priceTextFor(const QVariantMap& product, const QVariantMap& existing);
    // The price the item dialog opens with: priceTextFor, unless the form prices new
    // lines otherwise (a purchase order takes the cost price).
    Q_INVOKABLE virtual QString initialPriceText(const QVariantMap& product, const QVariantMap& existing) const
    {
        return priceTextFor(product, existing);
    }
    Q_INVOKABLE static QString lineTotalText(const QString& quantity, const QString& price);
    // False (the dialog stays open, the reason shown) when the quantity is no number or
    // 0 or less, or the price no number or below 0; otherwise the
    // product's line is put (replacing one it has) or the existing line is changed.
    Q_INVOKABLE bool confirmItem(const QVariantMap& product, const QVariantMap& existing, const QString& quantity,
        const QString& price);

    // A date field's text in the shared form (Fmt::date); "—" for none.
    Q_INVOKABLE static QString dateText(const QVariant& date);
    // Where the picker opens: the date (today when none) kept inside the picker's range.
    Q_INVOKABLE static QDateTime pickerStart(const QVariant& date);

    Q_INVOKABLE void save();
    // The save as a task (tests await it); gives the new document's local id, or 0.
    QCoro::Task<qint64> saveAsync();

signals:
    void savingChanged();

protected:
    // The form's cart, the permission its save needs, and the messages for an empty cart
    // and for a stored document.
    struct Texts {
        QString permission;
        QString emptyCartKey;
        QString savedKey;
        QString errorKey = QStringLiteral("ui_sales.error_x");
    };
    DocumentFormController(DocumentCart& cart, Texts texts, QObject* parent);
    // A picked date is a calendar day: midnight of its local day; none for no date.
    static std::optional<QDateTime> pickedDay(const QDateTime& date);
    // Stores the snapshot through the form's service.
    virtual QCoro::Task<qint64> store(DocumentCart::Cart::State snapshot) const = 0;

private:
    // The typed amount, or false with the reason shown (the field named by its key).
    bool takeAmount(const QString& text, const QString& fieldKey, double& out);
    DocumentCart* m_cart;
    Texts m_texts;
};

class QuotationFormController : public DocumentFormController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDateTime date READ dateValue WRITE setDate NOTIFY datesChanged)
public:
    explicit QuotationFormController(QObject* parent = nullptr);
    bool selectQuantityOnOpen() const override { return true; }
    QDateTime date() const { return m_date; }
    // The shop's day of the date as a picked day, for the page (see the order date).
    QDateTime dateValue() const { return BusinessDay::pickerValue(BusinessDay::dayOf(m_date)); }
    void setDate(const QDateTime& date);

signals:
    void datesChanged();

protected:
    QCoro::Task<qint64> store(DocumentCart::Cart::State snapshot) const override;

private:
    QDateTime m_date = QDateTime::currentDateTime();
};

// The two dates of an order form (sales order, purchase order): the order date, now
// when the form opens or a picked day, and a later date (delivery, expected) that is
// none until picked and, once picked, can be changed but not cleared.
class OrderDatesFormController : public DocumentFormController {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QDateTime orderDate READ orderDateValue WRITE setOrderDate NOTIFY datesChanged)
public:
    QDateTime orderDate() const { return m_orderDate; }
    // The day the page shows and its calendar marks: the shop's day of the order date as
    // a picked day. Until a day is picked the order date is the moment the form opened,
    // whose date on the machine may be the shop's yesterday or tomorrow.
    QDateTime orderDateValue() const { return BusinessDay::pickerValue(BusinessDay::dayOf(m_orderDate)); }
    void setOrderDate(const QDateTime& date);

signals:
    void datesChanged();

protected:
    using DocumentFormController::DocumentFormController;
    const std::optional<QDateTime>& laterDate() const { return m_laterDate; }
    QVariant laterDateValue() const { return m_laterDate ? QVariant(*m_laterDate) : QVariant(); }
    void setLaterDate(const QDateTime& date);

private:
    QDateTime m_orderDate = QDateTime::currentDateTime();
    std::optional<QDateTime> m_laterDate;
};

class SalesOrderFormController : public OrderDatesFormController {
    Q_OBJECT
    QML_ELEMENT
    // Null until a date is picked.
    Q_PROPERTY(QVariant deliveryDate READ deliveryDate NOTIFY datesChanged)
public:
    explicit SalesOrderFormController(QObject* parent = nullptr);
    bool selectQuantityOnOpen() const override { return false; }
    QVariant deliveryDate() const { return laterDateValue(); }
    Q_INVOKABLE void setDeliveryDate(const QDateTime& date) { setLaterDate(date); }

protected:
    QCoro::Task<qint64> store(DocumentCart::Cart::State snapshot) const override;
};

} // namespace brovan
