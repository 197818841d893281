#include "features/restaurant/providers/settle_sheet_controller.h"

#include "features/restaurant/providers/restaurant_views.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_epoch.h"
#include "core/network/api_client.h"
#include "core/network/money_write.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "core/utils/typed_number.h"
#include "features/restaurant/data/restaurant_settle_api.h"
#include "features/restaurant/providers/restaurant_provider.h"

#include <QPointer>
#include <cmath>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace restaurant_controllers;


SettleSheetController::SettleSheetController(QObject* parent) : FormController(parent)
{
    auto* contacts = databaseProvider().watchQuery<QVariantList>(
        [](DbConnection& c) {
            QVariantList out;
            for (const SqlRow& r : c.query(u"SELECT remote_id, name FROM customers WHERE remote_id IS NOT NULL "
                                           u"AND remote_id <> '' ORDER BY name ASC, id ASC"_s))
                out << QVariantMap{{u"remoteId"_s, r.value(u"remote_id"_s)}, {u"name"_s, r.value(u"name"_s)}};
            return out;
        },
        this);
    m_contacts = contacts;
    connect(contacts, &LiveQueryBase::changed, this, &SettleSheetController::contactsChanged);
    m_apiFactory = [] { return std::make_shared<RestaurantSettleApi>(ApiClient::instance()); };
    // The quote names its order by the local id of the file it was read from: in the
    // file that takes that one's place the id is another order's, or none's. The bill
    // is let go, and confirming sends nothing.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] { setQuote({}); });
}

SettleSheetController::~SettleSheetController() = default;

void SettleSheetController::setApiFactory(std::function<std::shared_ptr<RestaurantSettleApi>()> factory)
{
    m_apiFactory = std::move(factory);
}

QVariantList SettleSheetController::contacts() const
{
    return static_cast<LiveQuery<QVariantList>*>(m_contacts)->value();
}

QString SettleSheetController::editable(double amount)
{
    const double a = restaurantRound2(amount);
    if (a == std::floor(a))
        return QString::number(qint64(a));
    return Fmt::fixed(a);
}

QStringList SettleSheetController::methods()
{
    return {u"cash"_s, u"bank_transfer"_s, u"cheque"_s, u"bkash"_s, u"nagad"_s, u"rocket"_s, u"card"_s};
}

namespace restaurant_controllers {
SettleQuote quoteOf(const QVariantMap& m, double discount)
{
    SettleQuote q;
    q.subtotal = m.value(u"subtotal"_s).toDouble();
    q.discount = discount;
    q.deliveryCharge = m.value(u"deliveryCharge"_s).toDouble();
    q.orderType = m.value(u"orderType"_s).toString();
    if (m.value(u"rateKnown"_s).toBool())
        q.serviceChargeRate = m.value(u"rate"_s).toDouble();
    return q;
}
// A typed amount: a text that is no number counts as 0 in the figures, and confirming
// refuses it with its reason.
double typedOr0(const QString& text)
{
    return Rounding::finiteOr0(readTypedNumber(text.trimmed()).value_or(0.0));
}
} // namespace restaurant_controllers

void SettleSheetController::setQuote(const QVariantMap& quote)
{
    m_quoteMap = quote;
    m_discountText.clear();
    m_contactId.clear();
    clearSheetError();
    // The first line is cash for the bill as it stands, with the order's own discount.
    m_legs = {Leg{u"cash"_s, editable(quoteOf(quote, quote.value(u"discount"_s).toDouble()).total())}};
    showHeld();
    emit changed();
}

bool SettleSheetController::showHeld()
{
    const std::optional<MoneyAttempt> held
        = MoneyWrites::held(RestaurantRepository::settleKey(m_quoteMap.value(u"orderRemoteId"_s).toString()));
    if (!held)
        return false;
    // A settlement in doubt is sent again as it went: the sheet shows its tender, its
    // discount and its customer, and none of them can change until the server answers.
    std::vector<Leg> legs;
    for (const QJsonValue& p : held->body.value(u"payments"_s).toArray()) {
        const QJsonObject leg = p.toObject();
        legs.push_back(Leg{leg.value(u"method"_s).toString(), editable(leg.value(u"amount"_s).toDouble())});
    }
    if (!legs.empty())
        m_legs = std::move(legs);
    const double discount = held->body.value(u"discount"_s).toDouble();
    m_discountText = discount > 0 ? editable(discount) : QString();
    m_contactId = held->body.value(u"contactId"_s).toString();
    return true;
}

double SettleSheetController::typedDiscount() const { return typedOr0(m_discountText); }
// Each line to the paisa as typed, the way it is sent: two lines of 293.334 are 586.66,
// not a 586.67 that reads "paid in full" and is not what goes.
double SettleSheetController::legAmount(const Leg& l) const { return restaurantRound2(typedOr0(l.amountText)); }

void SettleSheetController::invalidate()
{
    clearSheetError();
    emit changed();
}

void SettleSheetController::setDiscountText(const QString& text)
{
    if (m_discountText == text || pending())
        return;
    m_discountText = text;
    invalidate();
}

QVariantList SettleSheetController::legs() const
{
    QVariantList out;
    for (const Leg& l : m_legs)
        out << QVariantMap{{u"method"_s, l.method}, {u"amountText"_s, l.amountText}};
    return out;
}

double SettleSheetController::subtotal() const { return m_quoteMap.value(u"subtotal"_s).toDouble(); }
double SettleSheetController::clampedDiscount() const { return quoteOf(m_quoteMap, typedDiscount()).clampedDiscount(); }
double SettleSheetController::serviceCharge() const { return quoteOf(m_quoteMap, typedDiscount()).serviceCharge(); }
double SettleSheetController::deliveryCharge() const { return m_quoteMap.value(u"deliveryCharge"_s).toDouble(); }
double SettleSheetController::total() const { return quoteOf(m_quoteMap, typedDiscount()).total(); }
bool SettleSheetController::rateKnown() const { return m_quoteMap.value(u"rateKnown"_s).toBool(); }

double SettleSheetController::tendered() const
{
    double sum = 0;
    for (const Leg& l : m_legs)
        if (const double a = legAmount(l); a >= 0.01)
            sum += a;
    return restaurantRound2(sum);
}

double SettleSheetController::remaining() const
{
    const double r = total() - tendered();
    return r > 0.004 ? restaurantRound2(r) : 0.0;
}

double SettleSheetController::change() const
{
    const double c = tendered() - total();
    return c > 0.004 ? restaurantRound2(c) : 0.0;
}

bool SettleSheetController::pending() const
{
    return MoneyWrites::inDoubt(RestaurantRepository::settleKey(m_quoteMap.value(u"orderRemoteId"_s).toString()));
}

void SettleSheetController::setLegMethod(int index, const QString& method)
{
    if (index < 0 || size_t(index) >= m_legs.size() || !methods().contains(method) || pending())
        return;
    m_legs[size_t(index)].method = method;
    invalidate();
}

void SettleSheetController::setLegAmount(int index, const QString& text)
{
    if (index < 0 || size_t(index) >= m_legs.size() || m_legs[size_t(index)].amountText == text || pending())
        return;
    m_legs[size_t(index)].amountText = text;
    invalidate();
}

void SettleSheetController::addLeg()
{
    if (m_legs.size() >= 7 || pending())
        return;
    QString method;
    for (const QString& m : methods()) {
        bool used = false;
        for (const Leg& l : m_legs)
            used = used || l.method == m;
        if (!used) {
            method = m;
            break;
        }
    }
    m_legs.push_back(Leg{method, editable(remaining())});
    invalidate();
}

void SettleSheetController::removeLeg(int index)
{
    if (m_legs.size() <= 1 || index < 0 || size_t(index) >= m_legs.size() || pending())
        return;
    m_legs.erase(m_legs.begin() + index);
    invalidate();
}

void SettleSheetController::chooseContact(const QString& remoteId)
{
    if (pending())
        return;
    m_contactId = remoteId;
    invalidate();
}

void SettleSheetController::showSheetError(const QString& text)
{
    setSheetError(LoadError(text));
}

void SettleSheetController::setSheetError(LoadError error)
{
    m_error = std::move(error);
    // Worded when read: the line follows a switch of language while it shows.
    m_errorLanguage.follow(this, m_error.isEmpty() ? std::function<void()>() : [this] { emit changed(); });
    emit changed();
}

void SettleSheetController::showSheetKey(const QString& key)
{
    showSheetWords([key] { return t(key); });
}

void SettleSheetController::showSheetWords(std::function<QString()> words)
{
    LoadError error;
    error.setFailure(std::make_exception_ptr(std::runtime_error("refused on the sheet")),
        [words = std::move(words)](std::exception_ptr) { return words(); });
    setSheetError(std::move(error));
}

void SettleSheetController::clearSheetError()
{
    m_error.clear();
    m_errorLanguage.follow(this, {});
}

void SettleSheetController::confirm()
{
    confirmAsync();
}

QCoro::Task<bool> SettleSheetController::confirmAsync()
{
    if (busy())
        co_return false;
    if (!can(u"restaurant.settle"_s)) {
        showSheetKey(u"auto.no_permission"_s);
        co_return false;
    }
    const qint64 orderId = m_quoteMap.value(u"orderId"_s).toLongLong();
    if (orderId <= 0) {
        showSheetKey(u"restaurant.settle.error_generic"_s);
        co_return false;
    }
    // Typed figures go through the shared reader: a text that is no number is refused.
    if (!m_discountText.trimmed().isEmpty()) {
        const TypedNumber d = checkTypedNumber(m_discountText.trimmed(), NumberRule::NonNegative);
        if (!d.ok()) {
            showSheetWords([d] { return d.error(t(u"restaurant.settle.discount_label"_s)); });
            co_return false;
        }
    }
    SettleRequest request;
    for (const Leg& l : m_legs) {
        if (l.amountText.trimmed().isEmpty())
            continue;
        const TypedNumber a = checkTypedNumber(l.amountText.trimmed(), NumberRule::NonNegative);
        if (!a.ok()) {
            showSheetWords([a, method = l.method] { return a.error(t(u"restaurant.settle.method_"_s + method)); });
            co_return false;
        }
        if (const double amount = restaurantRound2(*a.value); amount >= 0.01)
            request.legs.push_back({l.method, amount});
    }
    if (request.legs.empty()) {
        showSheetKey(u"restaurant.settle.error_no_tender"_s);
        co_return false;
    }
    // A settlement in doubt goes again as it went, its customer included: the bill may
    // read short now (a service-charge rate unknown then is known), and the customer
    // cannot be chosen until it is settled, so asking for one would hold the order for good.
    if (isShort() && m_contactId.isEmpty() && !pending()) {
        showSheetKey(u"restaurant.settle.error_contact_required"_s);
        co_return false;
    }
    request.discount = clampedDiscount();
    if (!m_contactId.isEmpty())
        request.contactId = m_contactId;
    QPointer guard{this};
    setBusy(true);
    clearSheetError();
    emit changed();
    SettleResult result;
    std::exception_ptr failure;
    bool ended = false;
    try {
        result = co_await RestaurantService::forCurrentDatabase().repository().settleOrder(orderId, request, m_apiFactory());
    } catch (const ScopeEnded&) {
        // Signed out or switched meanwhile: the order is the session's that ended, and
        // there is nobody to tell. One that went stays in doubt for its own session.
        ended = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return !failure && !ended;
    setBusy(false);
    if (ended) {
        showHeld();
        emit changed();
        co_return false;
    }
    if (failure) {
        // Still in doubt: the sheet holds what went, whatever was typed meanwhile.
        showHeld();
        // Kept as the failure's kind: its words follow a switch of language.
        LoadError error;
        error.setFailure(failure, settleErrorMessage);
        setSheetError(std::move(error));
        co_return false;
    }
    emit changed();
    emit settled({{u"total"_s, result.total}, {u"change"_s, result.change}, {u"due"_s, result.due},
        {u"status"_s, result.status}, {u"invoiceId"_s, result.invoiceId.value_or(QString())}});
    co_return true;
}

} // namespace brovan
