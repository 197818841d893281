/*
 * Turns chosen modifiers, void reasons and bills into rounded figures, stored text and the JSON
 * exchanged with the server. A bill runs one way: the discount is clamped to the subtotal, service
 * is charged on what remains, and delivery is added last. The bill's figures are rounded at each
 * step, so a later step works on amounts already at two decimals. Nothing here keeps state or
 * touches the database.
 */
#include "features/restaurant/data/restaurant_models.h"

#include "core/l10n/localization.h"
#include "core/network/json_read.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QJsonObject ModifierSelection::toJson() const
{
    return {{u"groupName"_s, groupName}, {u"optionName"_s, optionName}, {u"price"_s, price}};
}

ModifierSelection ModifierSelection::fromJson(const QJsonObject& o)
{
    ModifierSelection s;
    s.groupName = JsonRead::looseText(o.value(u"groupName"_s));
    s.optionName = JsonRead::looseText(o.value(u"optionName"_s));
    s.price = JsonRead::number(o.value(u"price"_s));
    return s;
}

std::optional<QString> encodeModifiers(const std::vector<ModifierSelection>& selections)
{
    if (selections.empty())
        return std::nullopt;
    QJsonArray list;
    for (const ModifierSelection& s : selections)
        list.append(s.toJson());
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

std::vector<ModifierSelection> decodeModifiers(const std::optional<QString>& text)
{
    std::vector<ModifierSelection> out;
    if (!text || text->isEmpty())
        return out;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    if (!doc.isArray())
        return out;
    // Elements that are no objects are skipped one by one, so a list holding one selection and a
    // stray 5 still gives that selection.
    for (const QJsonValue& v : doc.array())
        if (v.isObject())
            out.push_back(ModifierSelection::fromJson(v.toObject()));
    return out;
}

double restaurantRound2(double x)
{
    return Rounding::halfAway(Rounding::finiteOr0(x), 2);
}

QString restaurantAmountText(double x)
{
    return Fmt::fixed(restaurantRound2(x));
}

double modifierAddOn(const std::vector<ModifierSelection>& selections)
{
    double sum = 0;
    for (const ModifierSelection& s : selections)
        sum += s.price;
    return sum;
}

double modifierUnitPrice(const std::vector<ModifierSelection>& selections, double basePrice)
{
    // The add-ons are rounded once, together with the base: 100 with two add-ons of 10.004 is
    // 120.008, so 120.01, where rounding each first would give 120.00.
    return restaurantRound2(basePrice + modifierAddOn(selections));
}

double modifierLineTotal(const std::vector<ModifierSelection>& selections, double basePrice, double quantity)
{
    // The unit price is rounded before it is multiplied, so the line matches the unit price shown:
    // 33.333 times 3 gives 33.33 * 3 = 99.99, not 100.00.
    return restaurantRound2(modifierUnitPrice(selections, basePrice) * quantity);
}

bool isValidVoidReason(const QString& reason)
{
    // Counted in UTF-16 units after trimming, the same test normalizeVoidReason makes; change both
    // together.
    const qsizetype n = reason.trimmed().size();
    return n >= 1 && n <= maxVoidReasonLength;
}

QString normalizeVoidReason(const QString& reason)
{
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty())
        throw RestaurantException(Localization::instance().t(u"restaurant.void.error_empty"_s));
    if (trimmed.size() > maxVoidReasonLength)
        throw RestaurantException(Localization::instance().t(
            u"restaurant.void.error_too_long"_s, {{u"max"_s, Fmt::count(maxVoidReasonLength)}}));
    return trimmed;
}

double SettleQuote::clampedDiscount() const
{
    // The inner max keeps the upper bound at 0 or more, since std::clamp is undefined when the
    // bounds cross. On a subtotal of 300, a discount of 350 counts as 300 and one of -20 as 0.
    return restaurantRound2(std::clamp(discount, 0.0, std::max(subtotal, 0.0)));
}

double SettleQuote::discountedSubtotal() const
{
    // The floor also holds for a negative subtotal: its discount clamps to 0, so -5 comes out as
    // 0.
    return std::max(restaurantRound2(subtotal - clampedDiscount()), 0.0);
}

double SettleQuote::serviceCharge() const
{
    if (!serviceChargeRate || *serviceChargeRate <= 0 || orderType != u"dine_in"_s)
        return 0;
    // Delivery bears no service: 500 less a discount of 100, at 10 %, pays 40.
    return restaurantRound2(discountedSubtotal() * *serviceChargeRate / 100.0);
}

double SettleQuote::total() const
{
    return restaurantRound2(discountedSubtotal() + serviceCharge() + deliveryCharge);
}

QJsonObject SettlePaymentLeg::toJson() const
{
    return {{u"method"_s, method}, {u"amount"_s, restaurantRound2(amount)}};
}

std::vector<SettlePaymentLeg> SettleRequest::payableLegs() const
{
    std::vector<SettlePaymentLeg> out;
    // Tested before toJson rounds: a leg of 0.009 is dropped although it would round to 0.01.
    for (const SettlePaymentLeg& l : legs)
        if (l.amount >= 0.01)
            out.push_back(l);
    return out;
}

QJsonObject SettleRequest::toJson() const
{
    QJsonObject o;
    if (contactId && !contactId->isEmpty())
        o.insert(u"contactId"_s, *contactId);
    // Rounded but not clamped, as the request does not hold the subtotal.
    o.insert(u"discount"_s, restaurantRound2(discount));
    QJsonArray payments;
    for (const SettlePaymentLeg& l : payableLegs())
        payments.append(l.toJson());
    o.insert(u"payments"_s, payments);
    return o;
}

SettleResult SettleResult::fromJson(const QJsonObject& answer)
{
    SettleResult r;
    const QJsonValue orderValue = answer.value(u"order"_s);
    const QJsonObject order = orderValue.isObject() ? orderValue.toObject() : QJsonObject();
    // The order's invoiceId is read only when the answer's own is absent or null. isSettled()
    // judges the result by this id alone.
    QJsonValue invoice = answer.value(u"invoiceId"_s);
    if (invoice.isUndefined() || invoice.isNull())
        invoice = order.value(u"invoiceId"_s);
    r.invoiceId = JsonRead::looseTextOrNone(invoice);
    r.total = JsonRead::number(answer.value(u"total"_s));
    r.change = JsonRead::number(answer.value(u"changeAmount"_s));
    r.due = JsonRead::number(answer.value(u"dueAmount"_s));
    const QJsonValue status = order.value(u"status"_s);
    // applySettlement stores this status on the local order, so the fallback must be something
    // other than "open" to lock it.
    r.status = status.isUndefined() || status.isNull() ? u"billed"_s : JsonRead::looseText(status);
    r.orderHasTable = !JsonRead::looseText(order.value(u"tableId"_s)).isEmpty();
    return r;
}

} // namespace brovan
