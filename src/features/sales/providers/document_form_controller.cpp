#include "features/sales/providers/document_form_controller.h"

#include "core/utils/typed_number.h"

#include "core/access/access_control_provider.h"
#include "core/utils/fmt.h"
#include "features/inventory/data/product_online_repository.h"
#include "features/sales/domain/new_sale_rules.h"
#include "features/sales/providers/quotation_providers.h"
#include "core/utils/business_day.h"

#include <QLocale>
#include <QPointer>
#include <QTimeZone>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

std::optional<qint64> partyIdOf(const DocumentCart::Cart::State& s)
{
    return s.party ? std::optional<qint64>(s.party->id) : std::nullopt;
}

} // namespace

std::optional<QDateTime> DocumentFormController::pickedDay(const QDateTime& date)
{
    if (!date.isValid())
        return std::nullopt;
    return QDateTime(BusinessDay::dayOf(date), QTime(0, 0));
}

DocumentFormController::DocumentFormController(DocumentCart& cart, Texts texts, QObject* parent)
    : FormController(parent), m_cart(&cart), m_texts(std::move(texts))
{
    connect(this, &FormController::busyChanged, this, &DocumentFormController::savingChanged);
    connect(m_cart, &DocumentCart::savingChanged, this, &DocumentFormController::savingChanged);
}

QDateTime DocumentFormController::minimumDate()
{
    return QDateTime(QDate(2020, 1, 1), QTime(0, 0));
}

QDateTime DocumentFormController::maximumDate()
{
    return QDateTime(QDate(2030, 1, 1), QTime(0, 0));
}

double DocumentFormController::parseAmount(const QString& text)
{
    return readTypedNumber(text).value_or(0.0);
}

bool DocumentFormController::takeAmount(const QString& text, const QString& fieldKey, double& out)
{
    const std::optional<double> n = typedOrShown(text, NumberRule::NonNegative, t(fieldKey), 0.0);
    if (n)
        out = *n;
    return n.has_value();
}

bool DocumentFormController::setDiscountText(const QString& text)
{
    double amount = 0;
    return takeAmount(text, u"auto.discount"_s, amount) && m_cart->setDiscount(amount);
}

bool DocumentFormController::setTaxText(const QString& text)
{
    double amount = 0;
    return takeAmount(text, u"auto.tax_vat"_s, amount) && m_cart->setTax(amount);
}

QString DocumentFormController::amountText(double amount)
{
    // Read back by parseAmount: C-locale digits, no grouping.
    return QString::number(std::isfinite(amount) ? amount : 0.0, 'g', 15);
}

QString DocumentFormController::quantityTextFor(const QVariantMap& existing)
{
    if (existing.isEmpty())
        return u"1"_s;
    const double q = existing.value(u"quantity"_s).toDouble();
    return q == std::floor(q) ? QString::number(q, 'f', 0) : NewSaleRules::exactFieldText(q, 2);
}

QString DocumentFormController::priceTextFor(const QVariantMap& product, const QVariantMap& existing)
{
    double price = 0;
    if (!existing.isEmpty())
        price = existing.value(u"unitPrice"_s).toDouble();
    else if (!product.isEmpty())
        price = product.value(u"salePrice"_s).toDouble();
    return NewSaleRules::exactFieldText(price, 2);
}

QString DocumentFormController::lineTotalText(const QString& quantity, const QString& price)
{
    return Fmt::money(parseAmount(quantity) * parseAmount(price));
}

bool DocumentFormController::confirmItem(
    const QVariantMap& product, const QVariantMap& existing, const QString& quantity, const QString& price)
{
    if (m_cart->saving()) // a save freezes the cart: the dialog stays open
        return false;
    const std::optional<double> typedQuantity = typedOrShown(quantity, NumberRule::Positive, t(u"auto.quantity"_s));
    if (!typedQuantity)
        return false;
    const std::optional<double> typedPrice = typedOrShown(price, NumberRule::NonNegative, t(u"auto.unit_price"_s), 0.0);
    if (!typedPrice)
        return false;
    const double q = *typedQuantity;
    const double p = *typedPrice;
    if (!product.isEmpty()) {
        Product row{};
        row.id = product.value(u"id"_s).toLongLong();
        row.name = product.value(u"name"_s).toString();
        if (row.id > 0)
            m_cart->addItemWithDetails(row, q, p);
        return true;
    }
    const qint64 id = existing.value(u"productId"_s).toLongLong();
    m_cart->updateQuantity(id, q);
    m_cart->updateUnitPrice(id, p); // a refused price keeps the old one
    return true;
}

QString DocumentFormController::dateText(const QVariant& date)
{
    const QDateTime d = date.toDateTime();
    if (!date.isValid() || date.isNull() || !d.isValid())
        return u"—"_s;
    return Fmt::date(d);
}

QDateTime DocumentFormController::pickerStart(const QVariant& date)
{
    const QDateTime given = date.toDateTime();
    // The calendar reads the machine's date of the value, which for a moment (a new
    // document's date is the moment it was opened) on a computer in another zone is not
    // the shop's day: it opens on the shop's day of the date, or on the shop's today
    // when there is no date yet, as a picked day.
    const bool dated = date.isValid() && !date.isNull() && given.isValid();
    const QDateTime d = BusinessDay::pickerValue(dated ? BusinessDay::dayOf(given) : BusinessDay::today());
    return std::clamp(d, minimumDate(), maximumDate());
}

void DocumentFormController::save()
{
    saveAsync();
}

QCoro::Task<qint64> DocumentFormController::saveAsync()
{
    if (busy())
        co_return 0;
    if (refuseWithout(m_texts.permission))
        co_return 0;
    DocumentCart* cart = m_cart; // process-wide: outlives this form
    if (cart->state().items.empty()) {
        showInfo(t(m_texts.emptyCartKey));
        co_return 0;
    }
    // A discount past the lines (typed too large, or left when lines went) would store a
    // document worth less than nothing, or its tax charged on goods given away.
    if (cart->state().discount - cart->state().subTotal() > 0.005) {
        showError(TypedNumber{std::nullopt, u"app.number_too_large"_s}.error(t(u"auto.discount"_s)));
        co_return 0;
    }
    if (!cart->beginSave()) // a save of this cart from a closed form is still running
        co_return 0;
    qint64 id = 0;
    const bool ok = co_await runWrite(
        [this, cart, &id]() -> QCoro::Task<> {
            // The cart is let go as the write ends, also when the form has closed meanwhile:
            // emptied once the document is stored, kept as it was otherwise.
            try {
                id = co_await store(cart->state());
            } catch (...) {
                cart->endSave(false);
                throw;
            }
            cart->endSave(true);
        },
        {.success = t(m_texts.savedKey), .failureKey = m_texts.errorKey, .wordFailure = catalogueErrorText,
            .done = [this, &id] { emit saved(id); }});
    co_return ok ? id : 0;
}

// --- quotation ---

QuotationFormController::QuotationFormController(QObject* parent)
    : DocumentFormController(quotationCartProvider(),
          {u"sales.quotation.manage"_s, u"auto.add_an_item"_s, u"auto.quotation_has_been_saved"_s}, parent)
{
}

void QuotationFormController::setDate(const QDateTime& date)
{
    if (const auto day = pickedDay(date)) {
        m_date = *day;
        emit datesChanged();
    }
}

QCoro::Task<qint64> QuotationFormController::store(DocumentCart::Cart::State s) const
{
    return QuotationProviders::quotationServiceProvider().createQuotation(
        partyIdOf(s), s.items, s.discount, s.grandTotal(), s.subTotal(), s.tax, m_date);
}

// --- sales order ---

void OrderDatesFormController::setOrderDate(const QDateTime& date)
{
    if (const auto day = pickedDay(date)) {
        m_orderDate = *day;
        emit datesChanged();
    }
}

void OrderDatesFormController::setLaterDate(const QDateTime& date)
{
    if (const auto day = pickedDay(date)) {
        m_laterDate = *day;
        emit datesChanged();
    }
}

SalesOrderFormController::SalesOrderFormController(QObject* parent)
    : OrderDatesFormController(
          salesOrderCartProvider(), {u"sales.order.create"_s, u"auto.add_a_product"_s, u"auto.sales_order_saved"_s}, parent)
{
}

QCoro::Task<qint64> SalesOrderFormController::store(DocumentCart::Cart::State s) const
{
    return QuotationProviders::salesOrderServiceProvider().createOrder(
        partyIdOf(s), orderDate(), laterDate(), s.items, s.discount, s.grandTotal(), s.subTotal(), s.tax);
}

} // namespace brovan
