/*
 * Turns the counter's cart into a sale request, sends it, and reads a request back into text or a
 * cart. run() freezes the cart, sends the body through MoneyWrites under the cart's sale key, then
 * unfreezes the cart and clears it only after a success. heldLinesText() and cartOfRequest() work
 * from the request's JSON alone and need no live cart. checkExpiredStock() stands apart: it
 * compares lines with the batches in the local database before asking whether expired stock may be
 * sold.
 */
#include "features/sales/providers/counter_checkout.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_connection.h"
#include "core/l10n/localization.h"
#include "core/network/json_read.h"
#include "core/network/money_write.h"
#include "features/inventory/data/batch_repository.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"

#include <QJsonArray>
#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace brovan::CounterCheckout {

FastBillingRequest requestFor(const CartState& cart, const std::function<std::optional<QString>(qint64)>& serverIdOf,
    const CounterTender& tender)
{
    FastBillingRequest r;
    if (const auto& customer = cart.selectedCustomer(); customer && customer->remoteId && !customer->remoteId->isEmpty())
        r.customerId = customer->remoteId;
    for (const InvoiceItemData& line : cart.items()) {
        FastBillingItem item;
        // An empty id counts as none: the line then goes with its description, price and VAT rate
        // but no product id.
        if (const auto id = serverIdOf(line.productId); id && !id->isEmpty())
            item.productId = id;
        item.description = line.name;
        item.quantity = line.quantity;
        item.unitPrice = line.unitPrice;
        item.vatRate = line.vatRate;
        item.discount = line.promoDiscount;
        r.items.push_back(std::move(item));
    }
    // The lines carry their own promotions; the bill's discount is what is left to spread.
    double own = 0;
    for (const InvoiceItemData& line : cart.items())
        own += line.promoDiscount;
    // With a hand discount of 5 and promotions of 8, 3 of them on lines, 5 + 8 - 3 = 10 goes here
    // and the 3 travels in the items. At zero or less the field stays unset.
    const double discount = Rounding::halfUp(cart.discount() + cart.promoDiscount() - own, 2);
    if (discount > 0)
        r.discount = discount;
    r.payments = tender.legs;
    r.keepExcessAsAdvance = tender.keepExcessAsAdvance;
    return r;
}

QCoro::Task<CounterSale> run(PosOnlineRepository* repository, CartNotifier* cart, FastBillingRequest request)
{
    cart->beginCheckout();
    const QJsonObject body = PosOnlineRepository::fastBillingBody(QString(), request);
    std::optional<MoneyOutcome<FastBillingResult>> outcome;
    std::exception_ptr failure;
    try {
        outcome = co_await MoneyWrites::send<FastBillingResult>(CartNotifier::saleKey(), body,
            [repository](QJsonObject sent) { return repository->sendFastBilling(std::move(sent)); });
    } catch (...) {
        // Kept instead of let through, so that endCheckout() and noteDoubtMoved() run after a
        // failed send too; the rethrow then skips clearCart().
        failure = std::current_exception();
    }
    cart->endCheckout();
    cart->noteDoubtMoved();
    if (failure)
        std::rethrow_exception(failure);
    cart->clearCart();
    CounterSale sale{std::move(outcome->answer), outcome->attempt.resend, false};
    // The sale's total is the server's to work out; what was handed over is the request's.
    double tendered = 0;
    // Summed from the body that was really sent, which on a resend is the held one: held legs of
    // 50 and 20 give 70, even if this press offered 100.
    for (const QJsonValue& leg : outcome->attempt.body.value(u"payments"_s).toArray())
        tendered += leg.toObject().value(u"amount"_s).toDouble();
    // Both sides carry the server's total, so only the tendered sums can set them apart, as when
    // 70 was sent and the answer holds 50.
    sale.answersAnother = MoneyWrites::answersAnotherRequest(
        sale.resent, MoneyFigures{sale.result.totalAmount, std::nullopt, tendered},
        MoneyFigures{sale.result.totalAmount, std::nullopt, sale.result.tendered});
    co_return sale;
}

QString parkedSaleKey(const QString& heldKey)
{
    return u"counter-sale|held|"_s + heldKey;
}

QString heldLinesText(const QJsonObject& body)
{
    QStringList lines;
    for (const QJsonValue& v : body.value(u"items"_s).toArray()) {
        const QJsonObject line = v.toObject();
        // Twelve significant digits hide floating-point noise and trailing zeros: 0.1 + 0.2 reads
        // as 0.3, and 2.0 as 2.
        lines << Localization::instance().t(u"ui_sales.doubt_line"_s,
            {{u"name"_s, line.value(u"description"_s).toString()},
                {u"quantity"_s, Fmt::localiseDigits(QString::number(line.value(u"quantity"_s).toDouble(), 'g', 12))}});
    }
    return lines.join(u", "_s);
}

CartState cartOfRequest(const QJsonObject& body)
{
    std::vector<InvoiceItemData> items;
    double own = 0;
    for (const QJsonObject& line : JsonRead::objects(body.value(u"items"_s).toArray())) {
        const double quantity = JsonRead::number(line.value(u"quantity"_s));
        const double price = JsonRead::number(line.value(u"unitPrice"_s));
        InvoiceItemData item{0, JsonRead::looseText(line.value(u"description"_s)), quantity, price, quantity * price,
            JsonRead::number(line.value(u"vatRate"_s))};
        item.promoDiscount = JsonRead::number(line.value(u"discount"_s));
        // The sum becomes the cart's promotion discount, so a line discount of 3 and a bill
        // discount of 10 give 13 in all, as in the cart that was sent. How the 10 was split
        // between hand discount and bill promotion is not recoverable.
        own += item.promoDiscount;
        items.push_back(std::move(item));
    }
    // The request's discount is what the bill takes beyond the lines' own promotions.
    return CartState(std::nullopt, std::move(items), JsonRead::number(body.value(u"discount"_s)), own, {});
}

QCoro::Task<ExpiryVerdict> checkExpiredStock(std::vector<InvoiceItemData> lines, std::function<QCoro::Task<bool>()> sellsExpired)
{
    std::vector<std::pair<qint64, double>> wanted;
    // A line without a positive local product id cannot be matched to batches, so it takes no part
    // in the check.
    for (const InvoiceItemData& l : lines)
        if (l.productId > 0)
            wanted.emplace_back(l.productId, l.quantity);
    const QDateTime now = Platform::clock().now();
    const std::optional<ExpiredStock> expired = co_await databaseProvider().run(
        [wanted, now](DbConnection& c) { return BatchRepository::expiredStockForSale(c, wanted, now); });
    if (!expired)
        co_return ExpiryVerdict{};
    bool allowed = false;
    try {
        allowed = co_await sellsExpired();
    } catch (...) {
        allowed = false;
    }
    const ExpiredStockRefusal stock(*expired);
    if (!allowed)
        co_return ExpiryVerdict{stock.text(), QString()};
    co_return ExpiryVerdict{QString(), stock.text(u"auto.sale_sells_expired_stock"_s)};
}

} // namespace brovan::CounterCheckout
