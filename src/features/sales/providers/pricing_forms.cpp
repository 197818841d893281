/*
 * Turns the text typed into the pricing dialogs into repository writes. A submitAsync works out
 * the first broken rule, or passes an empty key when there is none, and hands it to submitChecked
 * with a lambda holding the write. The lambda's captures copy, trim and parse the fields as it is
 * made, so edits typed while the save runs do not reach it. With a rule broken the lambda is
 * dropped unrun, so a figure captured as 0 because it did not read is not written.
 */
#include "features/sales/providers/pricing_forms.h"

#include "features/sales/data/pricing_rules.h"
#include "core/utils/assign.h"
#include "core/utils/typed_number.h"
#include "platform/platform.h"
#include "core/utils/business_day.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
// A typed number, read as every typed number is ("১০" and "1,000" read, "1e3" and
// figures past the cap do not); what does not read is 0, which every rule here refuses.
double pricingFormNumber(const QString& text, bool* isNumber = nullptr)
{
    const std::optional<double> v = readTypedNumber(text);
    if (isNumber)
        *isNumber = v.has_value();
    return v.value_or(0);
}
} // namespace

QCoro::Task<bool> PriceListFormController::submitAsync()
{
    // Tested here as well as in submitChecked, since a blank name emits saved(false) before that
    // call and would close the dialog over a running save.
    if (busy())
        co_return false;
    const QString name = m_name.trimmed();
    if (name.isEmpty()) {
        emit saved(false);
        co_return false;
    }
    const QString notes = m_notes.trimmed();
    // The empty key means no rule is broken. Blank notes go in as no value, not as empty text.
    co_return co_await submitChecked({}, [name, notes, isDefault = m_useForBilling](PricingRepository repo) -> QCoro::Task<void> {
        co_await repo.createPriceList(isDefault, name, notes.isEmpty() ? std::nullopt : std::optional<QString>(notes));
    });
}

QString PriceSlabFormController::validate(const QString& minQty, const QString& unitPrice)
{
    bool isNumber = false;
    // Text that does not read comes back as 0, so "abc" and "0" give the same message.
    if (pricingFormNumber(minQty, &isNumber) <= 0 || !isNumber)
        return u"auto.quantity_must_be_positive"_s;
    if (pricingFormNumber(unitPrice, &isNumber) <= 0 || !isNumber)
        return u"auto.price_must_be_positive"_s;
    return {};
}

QCoro::Task<bool> PriceSlabFormController::submitAsync()
{
    // Without a list there is nothing to save the slab to (the screen always gives one).
    if (m_priceListId <= 0)
        co_return false;
    // The product comes first in the dialog: a list that emptied while it was open
    // leaves no product chosen, and that is the rule to show.
    const QString broken = m_productId <= 0 ? u"auto.select_product"_s : validate(m_minQty, m_unitPrice);
    co_return co_await submitChecked(broken, [listId = m_priceListId, productId = m_productId, name = m_productName,
                                              minQty = pricingFormNumber(m_minQty),
                                              price = pricingFormNumber(m_unitPrice)](PricingRepository repo) -> QCoro::Task<void> {
        co_await repo.addSlab(listId, productId, name, minQty, price);
    });
}

void PromotionFormController::setType(const QString& type)
{
    // The match is exact, so "Flat" becomes "percent". m_type thus holds one of the three types
    // that validate and submitAsync compare against.
    const QString next = type == u"flat"_s || type == u"buy_x_get_y"_s ? type : u"percent"_s;
    if (assignIfChanged(m_type, next))
        emit fieldsChanged();
}

QString PromotionFormController::validate(const QString& name, const QString& type, const QString& value,
    const QString& buyQty, const QString& getQty, const QString& minBill)
{
    if (name.trimmed().isEmpty())
        return u"auto.enter_offer_name"_s;
    // The minimum bill may stay empty (no minimum); typed, it must read.
    if (const TypedNumber minimum = checkTypedNumber(minBill, NumberRule::NonNegative, 0.0); !minimum.ok())
        return minimum.errorKey;
    // Returns before the value is read: text left in that field from another type does not block
    // the save.
    if (type == u"buy_x_get_y"_s) {
        if (pricingFormNumber(buyQty) <= 0 || pricingFormNumber(getQty) <= 0)
            return u"auto.buy_get_qty_must_be_positive"_s;
        return {};
    }
    const double v = pricingFormNumber(value);
    if (v <= 0)
        return u"auto.enter_discount_amount"_s;
    // Exactly 100 passes and 101 is refused. A flat amount has no upper limit here.
    if (type == u"percent"_s && v > 100)
        return u"auto.percent_discount_max_100"_s;
    return {};
}

QCoro::Task<bool> PromotionFormController::submitAsync()
{
    // Fields the type does not use are written as 0; otherwise a percent promotion would carry the
    // quantity fields' starting texts, "2" and "1".
    const bool buyGet = m_type == u"buy_x_get_y"_s;
    co_return co_await submitChecked(validate(m_name, m_type, m_value, m_buyQty, m_getQty, m_minBill), [name = m_name.trimmed(), type = m_type,
                                              buy = buyGet ? pricingFormNumber(m_buyQty) : 0.0,
                                              get = buyGet ? pricingFormNumber(m_getQty) : 0.0,
                                              minimum = pricingFormNumber(m_minBill),
                                              value = buyGet ? 0.0 : pricingFormNumber(m_value)](PricingRepository repo) -> QCoro::Task<void> {
        co_await repo.createPromotion(name, type, buy, get, minimum, value);
    });
}

// Members are initialised in the order the class declares them, m_month before m_monthHint, so the
// hint can copy it. The clock is read once: a dialog left open into the next month keeps its
// month.
SalesTargetFormController::SalesTargetFormController(QObject* parent)
    : PricingFormController(parent),
      m_month(BusinessDay::dayOf(Platform::clock().now()).toString(u"yyyy-MM"_s)),
      m_monthHint(m_month)
{
}

QString SalesTargetFormController::validate(const QString& amount, const QString& month)
{
    if (pricingFormNumber(amount) <= 0)
        return u"auto.target_must_be_positive"_s;
    if (!isPeriodMonth(month.trimmed()))
        return u"auto.enter_month_as_yyyy_mm"_s;
    return {};
}

QCoro::Task<bool> SalesTargetFormController::submitAsync()
{
    // An empty salesperson is passed on as it is; the settings panel titles such a target as the
    // whole shop's.
    co_return co_await submitChecked(validate(m_amount, m_month), [month = m_month.trimmed(), person = m_salesperson.trimmed(),
                                              amount = pricingFormNumber(m_amount)](PricingRepository repo) -> QCoro::Task<void> {
        co_await repo.setTarget(month, person, amount);
    });
}

} // namespace brovan
