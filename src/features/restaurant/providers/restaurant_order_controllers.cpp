/*
 * Runs the screen of one restaurant order and the picker for a dish's modifiers. Picking a dish
 * looks up its modifier groups: with none it is added at once, otherwise `modifiersNeeded` carries
 * the groups to the page in the shape ModifierPickerController::setGroups reads, and the picker's
 * selections() has the shape addDish takes back. Order facts such as total and canSettle are
 * looked up by `m_orderId` in the live list of open orders. Work that awaits checks afterwards
 * that the screen still exists and, where a ScopeTicket is held, that the session is still the
 * same.
 */
#include "features/restaurant/providers/restaurant_order_controllers.h"

#include "features/restaurant/providers/restaurant_views.h"
#include "core/database/database_provider.h"
#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"
#include "core/network/api_client.h"
#include "core/utils/assign.h"
#include "core/utils/rounding.h"
#include "features/restaurant/data/restaurant_settle_api.h"
#include "features/restaurant/providers/restaurant_provider.h"

#include <QPointer>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace restaurant_controllers;

// --- Order screen ---------------------------------------------------------------------

RestaurantOrderController::RestaurantOrderController(QObject* parent)
    : FormController(parent), m_views(std::make_unique<RestaurantViews>())
{
    m_views->grid = new CounterProductGrid(this);
    m_views->products = watchCounterProducts(databaseProvider(), this);
    connect(m_views->products, &LiveQueryBase::changed, this, [this] {
        // The grid is handed the address of the live list's own rows, not a copy, so it is set
        // again on each change before `dishesChanged` tells the page.
        m_views->grid->setProducts(&m_views->products->value());
        emit dishesChanged();
    });
    m_views->openOrders = ordersStreamProvider(u"open"_s, this);
    connect(m_views->openOrders, &LiveQueryBase::changed, this, &RestaurantOrderController::orderChanged);
    // canSettle() joins the order's state with a permission, so a change of access has to announce
    // the order as well.
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, [this] {
        emit accessChanged();
        emit orderChanged();
    });
    // The order is a local id of the file it was opened in. Once those rows are gone (a
    // reset that empties the file, another company's file) the same id names another
    // order or none: the screen lets it go rather than add dishes to that one or bill it.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] { setOrderId(0); });
    // The picker offers what the server's modifier administration holds now; offline it
    // offers the last copy read.
    RestaurantService::forCurrentDatabase().refreshModifierCatalogue();
}

RestaurantOrderController::~RestaurantOrderController() = default;

void RestaurantOrderController::setOrderId(qint64 id)
{
    // Setting the same id again keeps the list already open and emits nothing.
    if (!assignIfChanged(m_orderId, id))
        return;
    // The delete also ends the old list's connection, so late rows of the previous order cannot
    // raise `itemsChanged`. Before the first change of id there is no list, which is why items()
    // and itemsLoading() test for null.
    delete m_views->items;
    m_views->items = orderItemsStreamProvider(id, this);
    connect(m_views->items, &LiveQueryBase::changed, this, &RestaurantOrderController::itemsChanged);
    // Both signals go out at once, without waiting for the new list's first rows, so the page
    // stops showing the previous order's total and items.
    emit orderChanged();
    emit itemsChanged();
}

QObject* RestaurantOrderController::dishes() const { return m_views->grid; }
bool RestaurantOrderController::dishesLoading() const { return !m_views->products->isReady(); }

void RestaurantOrderController::setSearch(const QString& text)
{
    if (!assignIfChanged(m_search, text))
        return;
    m_views->grid->setFilter(text);
    emit dishesChanged();
}

QVariantList RestaurantOrderController::items() const
{
    QVariantList out;
    if (m_views->items)
        for (const RestaurantOrderItem& i : m_views->items->value())
            out << itemRow(i);
    return out;
}

// No list yet counts as loading too, so a screen without an order does not pass for an order with
// no dishes.
bool RestaurantOrderController::itemsLoading() const { return !m_views->items || !m_views->items->isReady(); }

namespace restaurant_controllers {
// The pointer leads into the live list's own rows and holds only until that list changes. Use it
// at once, or copy the order before a co_await as openSettleAsync() does. Null means the order is
// not among the open ones.
const RestaurantOrder* openOrder(const RestaurantViews& v, qint64 id)
{
    for (const RestaurantOrder& o : v.openOrders->value())
        if (o.id == id)
            return &o;
    return nullptr;
}
} // namespace restaurant_controllers

double RestaurantOrderController::total() const
{
    const RestaurantOrder* o = openOrder(*m_views, m_orderId);
    return o ? o->totalAmount : 0.0;
}

bool RestaurantOrderController::found() const { return openOrder(*m_views, m_orderId) != nullptr; }

// An order counts as synced once it has a remote id that is not empty; the settle quote passes
// that id on.
bool RestaurantOrderController::synced() const
{
    const RestaurantOrder* o = openOrder(*m_views, m_orderId);
    return o && o->remoteId && !o->remoteId->isEmpty();
}

bool RestaurantOrderController::canSettle() const
{
    const RestaurantOrder* o = openOrder(*m_views, m_orderId);
    return o && synced() && o->status == u"open"_s && can(u"restaurant.settle"_s);
}

bool RestaurantOrderController::canOrder() const { return can(u"restaurant.order.create"_s); }

QStringList RestaurantOrderController::voidReasonKeys()
{
    return {u"restaurant.void.reason_customer_cancelled"_s, u"restaurant.void.reason_wrong_order"_s,
        u"restaurant.void.reason_kitchen_unavailable"_s, u"restaurant.void.reason_quality_issue"_s,
        u"restaurant.void.reason_other"_s};
}

void RestaurantOrderController::pickDish(qint64 productId)
{
    pickDishAsync(productId);
}

// A true result means the dish was added or the picker was asked for, so a caller cannot read it
// as "added". Adding after the picker is a separate call to addDish().
QCoro::Task<bool> RestaurantOrderController::pickDishAsync(qint64 productId)
{
    if (busy() || refuseWithout(u"restaurant.order.create"_s))
        co_return false;
    const CounterProduct* found = m_views->grid->productById(productId);
    if (!found)
        co_return false;
    // Copied before the await, because the grid's rows can be replaced while the modifier groups
    // are being read.
    const CounterProduct product = *found;
    QPointer guard{this};
    // The dish goes on the order of the session that picked it: after a sign-out or a
    // switch of company the same local ids name another company's order and dishes.
    const ScopeTicket session;
    std::vector<ModifierGroupWithOptions> groups;
    try {
        groups = co_await RestaurantService::forCurrentDatabase().modifierGroupsFor(product);
    } catch (...) {
        // A failure is shown only to the session that picked the dish; after a switch it would
        // concern an order no longer on screen.
        if (guard && session)
            showError(t(u"restaurant.order.add_failed"_s, {{u"error"_s, errorTextOf(std::current_exception())}}));
        co_return false;
    }
    if (!guard || !session)
        co_return false;
    if (groups.empty())
        co_return co_await addDishAsync(productId, {}, 1);
    // The keys built here are the ones the picker looks up by name, so renaming one means changing
    // ModifierPickerController as well.
    QVariantList list;
    for (const ModifierGroupWithOptions& g : groups) {
        QVariantList options;
        for (const RestaurantModifierOption& o : g.options)
            options << QVariantMap{{u"remoteId"_s, o.remoteId}, {u"name"_s, o.name}, {u"price"_s, o.price}};
        list << QVariantMap{{u"remoteId"_s, g.group.remoteId}, {u"name"_s, g.group.name},
            {u"single"_s, g.isSingleSelect()}, {u"required"_s, g.group.isRequired}, {u"options"_s, options}};
    }
    emit modifiersNeeded(productId, product.name, product.salePrice, list);
    co_return true;
}

void RestaurantOrderController::addDish(qint64 productId, const QVariantList& selections, double quantity)
{
    addDishAsync(productId, selections, quantity);
}

QCoro::Task<bool> RestaurantOrderController::addDishAsync(qint64 productId, QVariantList selections, double quantity)
{
    if (refuseWithout(u"restaurant.order.create"_s))
        co_return false;
    // The dish is looked up afresh, since the picker may have been open for a while and the dish
    // may have left the grid.
    const CounterProduct* found = m_views->grid->productById(productId);
    // Written as a negated comparison so that NaN is refused too: `NaN >= 1` is false, whereas
    // `quantity < 1` would let it through. Order id 0 means no order is open.
    if (!found || m_orderId == 0 || !(quantity >= 1))
        co_return false;
    const CounterProduct product = *found;
    std::vector<ModifierSelection> chosen;
    for (const QVariant& v : selections) {
        const QVariantMap m = v.toMap();
        chosen.push_back({m.value(u"groupName"_s).toString(), m.value(u"optionName"_s).toString(),
            Rounding::finiteOr0(m.value(u"price"_s).toDouble())});
    }
    // The order id is copied into the lambda at this point, so a later setOrderId() cannot send
    // the dish to another order.
    co_return co_await runWrite(
        [service = RestaurantService::forCurrentDatabase(), orderId = m_orderId, product, chosen, quantity] {
            return service.addItem(orderId, product, chosen, quantity);
        },
        {.failureKey = u"restaurant.order.add_failed"_s, .done = [this, name = product.name] { emit itemAdded(name); }});
}

void RestaurantOrderController::voidItem(qint64 itemId, const QString& reason)
{
    voidItemAsync(itemId, reason);
}

QCoro::Task<bool> RestaurantOrderController::voidItemAsync(qint64 itemId, QString reason)
{
    if (busy() || refuseWithout(u"restaurant.order.create"_s))
        co_return false;
    co_return co_await runWrite(
        [service = RestaurantService::forCurrentDatabase(), itemId, orderId = m_orderId, reason] {
            return service.removeItem(itemId, orderId, reason);
        },
        {.success = t(u"restaurant.void.done"_s)});
}

void RestaurantOrderController::openSettle()
{
    openSettleAsync();
}

QCoro::Task<bool> RestaurantOrderController::openSettleAsync()
{
    if (busy() || refuseWithout(u"restaurant.settle"_s))
        co_return false;
    const RestaurantOrder* o = openOrder(*m_views, m_orderId);
    if (!o || !o->remoteId || o->remoteId->isEmpty())
        co_return false;
    // A copy, because the open orders can be read anew during the two awaits below and `o` would
    // then point at rows that are gone.
    const RestaurantOrder order = *o;
    QPointer guard{this};
    // The quote is of an order of the session that asked. Ended while the rate was on
    // its way (a sign-out, a switch of company), no sheet opens: confirming it would
    // settle whatever order bears the same local id in the file open by then.
    const ScopeTicket session;
    // Busy spans both awaits, the rate and the items, so a second press is turned away by the
    // check at the top and does not open a second quote.
    setBusy(true);
    RestaurantSettleApi api(ApiClient::instance());
    const std::optional<double> rate = co_await api.serviceChargeRate();
    // The guard comes before any member call: if the screen was destroyed during the await, even
    // setBusy() would touch freed memory.
    if (!guard)
        co_return false;
    if (!session) {
        setBusy(false);
        co_return false;
    }
    // The quote's subtotal is quantity × unit price over the order's items as stored: the
    // list on screen may not have been read yet (or not since the last dish), and a bill
    // quoted on it would open short.
    std::vector<RestaurantOrderItem> items;
    try {
        items = co_await RestaurantService::forCurrentDatabase().repository().getOrderItems(order.id);
    } catch (...) {
        if (guard && session) {
            setBusy(false);
            showError(errorTextOf(std::current_exception()));
        }
        co_return false;
    }
    if (!guard)
        co_return false;
    // Busy is lowered before the session check, so a session that ended while the items were read
    // leaves the screen usable.
    setBusy(false);
    if (!session)
        co_return false;
    // For example, 2 at 150 and 1 at 80 give 380. Discount and delivery charge are not worked in
    // here but travel beside the subtotal.
    double subtotal = 0;
    for (const RestaurantOrderItem& i : items)
        subtotal += i.quantity * i.unitPrice;
    // A missing rate does not stop the sheet: it goes out as 0 with `rateKnown` false, which tells
    // an unknown rate from a real rate of 0.
    emit settleReady({{u"orderId"_s, order.id}, {u"orderRemoteId"_s, *order.remoteId}, {u"subtotal"_s, subtotal},
        {u"discount"_s, order.discount}, {u"deliveryCharge"_s, order.deliveryCharge}, {u"orderType"_s, order.orderType},
        {u"rate"_s, rate.value_or(0.0)}, {u"rateKnown"_s, rate.has_value()}});
    co_return true;
}

// Amounts missing from the result read as 0. Change is tested before due, so if both were positive
// only the change would be named; total 500, change 0 and due 120 gives the text with the due
// amount.
QString RestaurantOrderController::settledText(const QVariantMap& result)
{
    const double total = result.value(u"total"_s).toDouble();
    const double change = result.value(u"change"_s).toDouble();
    const double due = result.value(u"due"_s).toDouble();
    const QString totalText = restaurantAmountText(total);
    if (change > 0)
        return t(u"restaurant.settle.done_with_change"_s, {{u"total"_s, totalText}, {u"change"_s, restaurantAmountText(change)}});
    if (due > 0)
        return t(u"restaurant.settle.done_with_due"_s, {{u"total"_s, totalText}, {u"due"_s, restaurantAmountText(due)}});
    return t(u"restaurant.settle.done"_s, {{u"total"_s, totalText}});
}

// --- Modifier picker ------------------------------------------------------------------

QStringList* ModifierPickerController::picksOf(const QString& groupId)
{
    for (auto& [id, picks] : m_picks)
        if (id == groupId)
            return &picks;
    return nullptr;
}

const QStringList* ModifierPickerController::picksOf(const QString& groupId) const
{
    // Shares the search above; the cast changes nothing, as that search only reads and the result
    // is const again.
    return const_cast<ModifierPickerController*>(this)->picksOf(groupId);
}

// Starts the picker over for a new dish: earlier picks are dropped and the quantity returns to 1.
// Each group gets an entry, even an empty one, because toggle() ignores a group without one.
void ModifierPickerController::setGroups(const QVariantList& groups)
{
    m_groups = groups;
    m_picks.clear();
    m_quantity = 1;
    for (const QVariant& v : groups) {
        const QVariantMap g = v.toMap();
        const QVariantList options = g.value(u"options"_s).toList();
        QStringList picks;
        // A required single choice starts on its first option.
        if (g.value(u"required"_s).toBool() && g.value(u"single"_s).toBool() && !options.isEmpty())
            picks << options.first().toMap().value(u"remoteId"_s).toString();
        m_picks.emplace_back(g.value(u"remoteId"_s).toString(), picks);
    }
    emit groupsChanged();
    emit picksChanged();
}

void ModifierPickerController::setBasePrice(double price)
{
    m_basePrice = Rounding::finiteOr0(price);
    emit picksChanged();
}

QVariantMap ModifierPickerController::picks() const
{
    QVariantMap out;
    for (const auto& [id, picks] : m_picks)
        out.insert(id, picks);
    return out;
}

bool ModifierPickerController::isPicked(const QString& groupId, const QString& optionId) const
{
    const QStringList* p = picksOf(groupId);
    return p && p->contains(optionId);
}

// With option A picked in a single-choice group, pressing B replaces it; pressing A again clears
// it only if the group is optional. In other groups each press adds or removes that option alone,
// and picks stay in the order pressed.
void ModifierPickerController::toggle(const QString& groupId, const QString& optionId)
{
    QStringList* p = picksOf(groupId);
    if (!p)
        return;
    QVariantMap group;
    for (const QVariant& v : m_groups)
        if (v.toMap().value(u"remoteId"_s).toString() == groupId)
            group = v.toMap();
    if (group.value(u"single"_s).toBool()) {
        if (p->size() == 1 && p->first() == optionId) {
            if (!group.value(u"required"_s).toBool())
                p->clear();
        } else {
            *p = QStringList{optionId};
        }
    } else if (p->contains(optionId)) {
        p->removeAll(optionId);
    } else {
        p->append(optionId);
    }
    emit picksChanged();
}

void ModifierPickerController::increase()
{
    ++m_quantity;
    emit picksChanged();
}

void ModifierPickerController::decrease()
{
    // The quantity stays at 1 or more, which is also the least addDishAsync() accepts; at 1 a
    // press does nothing and emits nothing.
    if (m_quantity <= 1)
        return;
    --m_quantity;
    emit picksChanged();
}

// Names of the required groups still without a pick. A required single choice with options is met
// from the start because setGroups() picks its first; a required multiple choice begins unmet, as
// does a required group with no options.
QStringList ModifierPickerController::unmet() const
{
    QStringList out;
    for (const QVariant& v : m_groups) {
        const QVariantMap g = v.toMap();
        const QStringList* p = picksOf(g.value(u"remoteId"_s).toString());
        if (g.value(u"required"_s).toBool() && (!p || p->isEmpty()))
            out << g.value(u"name"_s).toString();
    }
    return out;
}

// Turns picked ids back into names and prices, under the keys addDishAsync() reads. Rows follow
// the order of the groups and, within a group, the order of picking; an id that matches none of
// the group's options adds no row.
QVariantList ModifierPickerController::selections() const
{
    QVariantList out;
    for (const QVariant& v : m_groups) {
        const QVariantMap g = v.toMap();
        const QStringList* p = picksOf(g.value(u"remoteId"_s).toString());
        if (!p)
            continue;
        const QVariantList options = g.value(u"options"_s).toList();
        for (const QString& id : *p)
            for (const QVariant& ov : options) {
                const QVariantMap o = ov.toMap();
                if (o.value(u"remoteId"_s).toString() == id)
                    out << QVariantMap{{u"groupName"_s, g.value(u"name"_s)}, {u"optionName"_s, o.value(u"name"_s)},
                        {u"price"_s, o.value(u"price"_s).toDouble()}};
            }
    }
    return out;
}

double ModifierPickerController::lineTotal() const
{
    std::vector<ModifierSelection> chosen;
    // The names are left empty because only the price of each selection is filled in for the sum.
    // Going through selections() bases the total shown on the same rows that are handed over for
    // adding.
    for (const QVariant& v : selections())
        chosen.push_back({QString(), QString(), v.toMap().value(u"price"_s).toDouble()});
    return modifierLineTotal(chosen, m_basePrice, m_quantity);
}

} // namespace brovan
