/*
 * Drives the restaurant screens: the table floor, an order, the modifier picker, the settle sheet
 * and the kitchen display. Rows come from live queries whose change signals are passed on, so a
 * write here emits no new rows itself. Most writes start in a plain method that launches a
 * coroutine; the coroutine checks rights and input, awaits RestaurantService and reports the
 * outcome by signal or message. An order flows from openTableAsync to pickDishAsync, through the
 * picker's selections into addDishAsync, then from openSettleAsync's quote map into the settle
 * sheet. Money is rounded per tender line, and a settlement still in doubt locks the sheet's
 * input.
 */
#include "features/restaurant/providers/restaurant_controllers.h"

#include "core/access/access_control_provider.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/network/api_client.h"
#include "core/network/money_write.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "core/utils/typed_number.h"
#include "features/restaurant/data/restaurant_settle_api.h"
#include "features/restaurant/providers/restaurant_provider.h"
#include "features/sales/providers/counter_product_grid.h"

#include <QJsonArray>
#include <QPointer>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

// The live lists a restaurant screen follows; each screen fills the ones it uses.
struct RestaurantViews {
    // Raw pointers that this struct does not free. They start null, so a getter may use one
    // without a check only if its controller's constructor fills it.
    LiveQuery<std::vector<RestaurantTable>>* tables = nullptr;
    // On the order screen this stays null until setOrderId() runs, which is why the order's
    // getters test it; the kitchen fills it in its constructor.
    LiveQuery<std::vector<RestaurantOrderItem>>* items = nullptr;
    LiveQuery<std::vector<RestaurantOrder>>* openOrders = nullptr;
    // The grid is handed a pointer to this query's value, not a copy, so the two belong together
    // and the pointer is set again on each change.
    LiveQuery<std::vector<CounterProduct>>* products = nullptr;
    CounterProductGrid* grid = nullptr;
};

namespace restaurant_controllers {

bool can(const QString& key)
{
    return AccessControlProvider::instance().can(key);
}

// The row that both the order screen and the kitchen display show. "synced" is true only for a
// remote id that is present and not empty, and missing notes become an empty text.
QVariantMap itemRow(const RestaurantOrderItem& i)
{
    return {{u"id"_s, i.id}, {u"name"_s, i.name}, {u"quantity"_s, i.quantity}, {u"unitPrice"_s, i.unitPrice},
        {u"lineTotal"_s, i.lineTotal}, {u"kotStatus"_s, i.kotStatus}, {u"notes"_s, i.notes.value_or(QString())},
        {u"synced"_s, i.remoteId && !i.remoteId->isEmpty()},
        // Quantity shown whole, halves away from zero: 1.5 shows 2.
        {u"wholeQuantity"_s, qint64(std::round(i.quantity))}};
}

} // namespace restaurant_controllers

using namespace restaurant_controllers;

// --- Table floor ----------------------------------------------------------------------

RestaurantFloorController::RestaurantFloorController(QObject* parent)
    : FormController(parent), m_views(std::make_unique<RestaurantViews>())
{
    // Has to come first: tables(), loading() and loadError() dereference the query without a null
    // check.
    watch();
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this,
        &RestaurantFloorController::accessChanged);
}

RestaurantFloorController::~RestaurantFloorController() = default;

// Starts the table query afresh. Deleting the old one also drops its connections, so a retry does
// not leave rowsChanged firing twice; on the first call the pointer is null and the delete does
// nothing. Errors are routed to the same signal because loading() and loadError() depend on them.
void RestaurantFloorController::watch()
{
    delete m_views->tables;
    m_views->tables = tablesStreamProvider(this);
    connect(m_views->tables, &LiveQueryBase::changed, this, &RestaurantFloorController::rowsChanged);
    connect(m_views->tables, &LiveQueryBase::errorChanged, this, &RestaurantFloorController::rowsChanged);
}

void RestaurantFloorController::retry()
{
    watch();
    // The new query has its own ready and error state, so the page must read both again without
    // waiting for the first delivery.
    emit rowsChanged();
}

QVariantList RestaurantFloorController::tables() const
{
    QVariantList out;
    for (const RestaurantTable& t : m_views->tables->value())
        out << QVariantMap{{u"id"_s, t.id}, {u"name"_s, t.name}, {u"section"_s, t.section.value_or(QString())},
            {u"capacity"_s, t.capacity}, {u"status"_s, t.status}, {u"occupied"_s, t.status == u"occupied"_s}};
    return out;
}

// A query that failed before its first delivery is not loading: the error ends the loading state
// and loadError() takes over.
bool RestaurantFloorController::loading() const { return !m_views->tables->isReady() && m_views->tables->error().isEmpty(); }
QString RestaurantFloorController::loadError() const { return m_views->tables->error(); }
bool RestaurantFloorController::canOrder() const { return can(u"restaurant.order.create"_s); }
bool RestaurantFloorController::canManageMenu() const { return can(u"restaurant.menu.manage"_s); }
bool RestaurantFloorController::canViewReports() const { return can(u"reports.sales.view"_s); }

void RestaurantFloorController::addTable(const QString& name, const QString& section, const QString& seats)
{
    addTableAsync(name, section, seats);
}

// The texts are taken by value because the coroutine can outlive the call that started it, and
// addTable() only holds references. A blank name or a write already running ends it silently; bad
// seats or a missing right show their reason.
QCoro::Task<bool> RestaurantFloorController::addTableAsync(QString name, QString section, QString seats)
{
    const QString trimmed = name.trimmed();
    if (busy() || trimmed.isEmpty())
        co_return false;
    const TypedNumber count = checkTypedNumber(seats.trimmed(), NumberRule::NonNegative, 4.0);
    // NonNegative still lets fractions through, so whole seats are checked here: 4 equals its
    // floor and passes, 2.5 has the floor 2 and is refused. The value is read only after ok()
    // holds, and ok() then picks which of the two messages fits.
    if (!count.ok() || *count.value != std::floor(*count.value)) {
        showError(count.ok() ? t(u"restaurant.table.seats_whole"_s) : count.error(t(u"auto.seat_count"_s)));
        co_return false;
    }
    // Setting up the floor is for those who take orders or keep the menu.
    if (!canOrder() && !canManageMenu()) {
        showError(t(u"auto.no_permission"_s));
        co_return false;
    }
    const QString s = section.trimmed();
    // The screen can be closed while the write is awaited, which destroys this controller. The
    // guard turns null then, and has to be looked at before any member is used after the await.
    QPointer guard{this};
    setBusy(true);
    // The exception is carried out of the catch block so that success and failure share one
    // ending, where the guard is checked and the busy state is released.
    std::exception_ptr failure;
    try {
        // A section left blank or holding only spaces is passed as no section at all, not as an
        // empty text.
        co_await RestaurantService::forCurrentDatabase().createTable(
            trimmed, qint64(*count.value), s.isEmpty() ? std::nullopt : std::optional<QString>(s));
    } catch (...) {
        failure = std::current_exception();
    }
    co_return endWrite(guard, failure, [&](const auto& f) { return t(u"auto.save_failed"_s, {{u"error"_s, errorTextOf(f)}}); }, [&] {
        emit saved(true);
    });
}

void RestaurantFloorController::openTable(qint64 tableId, const QString& name)
{
    openTableAsync(tableId, name);
}

// Asks the service for the table's order and announces its id with the table's name. The result is
// 0 when the call is refused or fails, so callers can take 0 as "no order"; orderOpened is emitted
// only on success.
QCoro::Task<qint64> RestaurantFloorController::openTableAsync(qint64 tableId, QString name)
{
    if (busy() || refuseWithout(u"restaurant.order.create"_s))
        co_return 0;
    QPointer guard{this};
    setBusy(true);
    qint64 id = 0;
    std::exception_ptr failure;
    try {
        id = co_await RestaurantService::forCurrentDatabase().openOrderForTable(tableId);
    } catch (...) {
        failure = std::current_exception();
    }
    // The controller is gone, so no member or signal may be used. The id still goes back to the
    // awaiting caller; it is 0 if the service threw, because the assignment never took place.
    if (!guard)
        co_return id;
    setBusy(false);
    if (failure) {
        showError(t(u"restaurant.order.open_failed"_s, {{u"error"_s, errorTextOf(failure)}}));
        co_return 0;
    }
    emit orderOpened(id, name);
    co_return id;
}

void RestaurantFloorController::newTakeaway()
{
    newTakeawayAsync();
}

// The same path as openTableAsync() without a table: the translated takeaway label stands in for
// the table's name in orderOpened, and 0 again means that no order was opened.
QCoro::Task<qint64> RestaurantFloorController::newTakeawayAsync()
{
    if (busy() || refuseWithout(u"restaurant.order.create"_s))
        co_return 0;
    QPointer guard{this};
    setBusy(true);
    qint64 id = 0;
    std::exception_ptr failure;
    try {
        id = co_await RestaurantService::forCurrentDatabase().createTakeawayOrder();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return id;
    setBusy(false);
    if (failure) {
        showError(t(u"restaurant.order.open_failed"_s, {{u"error"_s, errorTextOf(failure)}}));
        co_return 0;
    }
    emit orderOpened(id, t(u"ui_restaurant.takeaway"_s));
    co_return id;
}

// --- Order screen ---------------------------------------------------------------------

RestaurantOrderController::RestaurantOrderController(QObject* parent)
    : FormController(parent), m_views(std::make_unique<RestaurantViews>())
{
    m_views->grid = new CounterProductGrid(this);
    m_views->products = watchCounterProducts(databaseProvider(), this);
    // The grid works on the vector inside the live query, so it must receive the new value before
    // dishesChanged makes the page read the grid.
    connect(m_views->products, &LiveQueryBase::changed, this, [this] {
        m_views->grid->setProducts(&m_views->products->value());
        emit dishesChanged();
    });
    m_views->openOrders = ordersStreamProvider(u"open"_s, this);
    connect(m_views->openOrders, &LiveQueryBase::changed, this, &RestaurantOrderController::orderChanged);
    // canSettle() combines the order's state with a user right, so a change of rights has to
    // announce the order as well as the access.
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, [this] {
        emit accessChanged();
        emit orderChanged();
    });
    // The picker offers what the server's modifier administration holds now; offline it
    // offers the last copy read.
    RestaurantService::forCurrentDatabase().refreshModifierCatalogue();
}

RestaurantOrderController::~RestaurantOrderController() = default;

// Points the screen at another order. The same id again returns early and keeps the running query;
// a new id replaces the items query, while the open orders query serves any order and stays.
void RestaurantOrderController::setOrderId(qint64 id)
{
    if (m_orderId == id)
        return;
    m_orderId = id;
    // Null on the first call, where the delete does nothing. Later it ends the old order's
    // deliveries, so they can no longer raise itemsChanged for the new one.
    delete m_views->items;
    m_views->items = orderItemsStreamProvider(id, this);
    connect(m_views->items, &LiveQueryBase::changed, this, &RestaurantOrderController::itemsChanged);
    emit orderChanged();
    // Emitted at once so that the previous order's lines leave the page before the new query has
    // delivered.
    emit itemsChanged();
}

QObject* RestaurantOrderController::dishes() const { return m_views->grid; }
bool RestaurantOrderController::dishesLoading() const { return !m_views->products->isReady(); }

void RestaurantOrderController::setSearch(const QString& text)
{
    if (m_search == text)
        return;
    m_search = text;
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

bool RestaurantOrderController::itemsLoading() const { return !m_views->items || !m_views->items->isReady(); }

namespace restaurant_controllers {
// Finds an order in the open list, or gives null once it is no longer there or before the list has
// it. The pointer leads into the live query's value, so it must not be kept across a co_await,
// where a new delivery can replace that value; openSettleAsync() copies the order first.
const RestaurantOrder* openOrder(const RestaurantViews& v, qint64 id)
{
    for (const RestaurantOrder& o : v.openOrders->value())
        if (o.id == id)
            return &o;
    return nullptr;
}
} // namespace restaurant_controllers

// Falls back to 0 when the order is not in the open list. found() tells that case apart from an
// order whose amount really is 0.
double RestaurantOrderController::total() const
{
    const RestaurantOrder* o = openOrder(*m_views, m_orderId);
    return o ? o->totalAmount : 0.0;
}

bool RestaurantOrderController::found() const { return openOrder(*m_views, m_orderId) != nullptr; }

bool RestaurantOrderController::synced() const
{
    const RestaurantOrder* o = openOrder(*m_views, m_orderId);
    return o && o->remoteId && !o->remoteId->isEmpty();
}

// Settling needs the order's remote id, because the settlement is keyed by it; an order that has
// none yet cannot be settled, whatever the user's rights.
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

// Decides whether a dish needs the picker. Without modifier groups it is added directly, one piece
// with no selections; with groups, modifiersNeeded hands them to the page and the adding happens
// later through addDish(). A result of true in the second case therefore means that the picker was
// asked for, not that the dish was added.
QCoro::Task<bool> RestaurantOrderController::pickDishAsync(qint64 productId)
{
    if (busy() || refuseWithout(u"restaurant.order.create"_s))
        co_return false;
    const CounterProduct* found = m_views->grid->productById(productId);
    if (!found)
        co_return false;
    // Copied before the await: the pointer leads into the grid's products, which a delivery during
    // the wait can replace.
    const CounterProduct product = *found;
    QPointer guard{this};
    std::vector<ModifierGroupWithOptions> groups;
    try {
        groups = co_await RestaurantService::forCurrentDatabase().modifierGroupsFor(product);
    } catch (...) {
        if (guard)
            showError(t(u"restaurant.order.add_failed"_s, {{u"error"_s, errorTextOf(std::current_exception())}}));
        co_return false;
    }
    // Checked before addDishAsync() and the signal below, since both need the controller alive.
    if (!guard)
        co_return false;
    if (groups.empty())
        co_return co_await addDishAsync(productId, {}, 1);
    // These keys are a contract with ModifierPickerController, which reads "remoteId", "name",
    // "single", "required" and "options" back out of the same maps. A key renamed here has to be
    // renamed there too.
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

// Adds the dish to the current order with the chosen modifiers. The product is looked up again by
// id, so a dish that left the list while the picker was open is refused without a message, as is a
// call made before an order id was set.
QCoro::Task<bool> RestaurantOrderController::addDishAsync(qint64 productId, QVariantList selections, double quantity)
{
    if (refuseWithout(u"restaurant.order.create"_s))
        co_return false;
    const CounterProduct* found = m_views->grid->productById(productId);
    // Written as a negation so that NaN is refused too: every ordered comparison with NaN is
    // false, so "quantity < 1" would let it pass.
    if (!found || m_orderId == 0 || !(quantity >= 1))
        co_return false;
    const CounterProduct product = *found;
    std::vector<ModifierSelection> chosen;
    // Reads the maps built by ModifierPickerController::selections(). The names and price are
    // copied as values, so the line does not depend on the picker's state during the await.
    for (const QVariant& v : selections) {
        const QVariantMap m = v.toMap();
        chosen.push_back({m.value(u"groupName"_s).toString(), m.value(u"optionName"_s).toString(),
            Rounding::finiteOr0(m.value(u"price"_s).toDouble())});
    }
    QPointer guard{this};
    setBusy(true);
    std::exception_ptr failure;
    try {
        co_await RestaurantService::forCurrentDatabase().addItem(m_orderId, product, chosen, quantity);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return endWrite(guard, failure, [&](const auto& f) { return t(u"restaurant.order.add_failed"_s, {{u"error"_s, errorTextOf(f)}}); }, [&] {
        emit itemAdded(product.name);
    });
}

void RestaurantOrderController::voidItem(qint64 itemId, const QString& reason)
{
    voidItemAsync(itemId, reason);
}

// Removes one item from the current order, with the reason passed along. It takes the same right
// as adding a dish, and the item disappears from the page through the live query, not through a
// change made here.
QCoro::Task<bool> RestaurantOrderController::voidItemAsync(qint64 itemId, QString reason)
{
    if (busy() || refuseWithout(u"restaurant.order.create"_s))
        co_return false;
    QPointer guard{this};
    setBusy(true);
    std::exception_ptr failure;
    try {
        co_await RestaurantService::forCurrentDatabase().removeItem(itemId, m_orderId, reason);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return endWrite(guard, failure, errorTextOf, [&] {
        showSuccess(t(u"restaurant.void.done"_s));
    });
}

void RestaurantOrderController::openSettle()
{
    openSettleAsync();
}

// Collects what the settle sheet needs and emits it as one map. The order is taken from the open
// list and must have its remote id; otherwise nothing is shown and the result is false.
QCoro::Task<bool> RestaurantOrderController::openSettleAsync()
{
    if (busy() || refuseWithout(u"restaurant.settle"_s))
        co_return false;
    const RestaurantOrder* o = openOrder(*m_views, m_orderId);
    if (!o || !o->remoteId || o->remoteId->isEmpty())
        co_return false;
    // A copy, because the open orders can be delivered anew while the rate is awaited and the
    // pointer would then dangle.
    const RestaurantOrder order = *o;
    QPointer guard{this};
    setBusy(true);
    RestaurantSettleApi api(ApiClient::instance());
    const std::optional<double> rate = co_await api.serviceChargeRate();
    if (!guard)
        co_return false;
    setBusy(false);
    // The quote's subtotal is quantity × unit price over the items as last delivered.
    double subtotal = 0;
    // Summed after the await, so it uses the newest items: 2 at 150 and 1 at 80 give 380. The
    // order's own total is not used.
    if (m_views->items)
        for (const RestaurantOrderItem& i : m_views->items->value())
            subtotal += i.quantity * i.unitPrice;
    // "rateKnown" travels beside "rate" because an unknown rate is also sent as 0. quoteOf() needs
    // the flag to keep a true rate of 0 apart from one that could not be had.
    emit settleReady({{u"orderId"_s, order.id}, {u"orderRemoteId"_s, *order.remoteId}, {u"subtotal"_s, subtotal},
        {u"discount"_s, order.discount}, {u"deliveryCharge"_s, order.deliveryCharge}, {u"orderType"_s, order.orderType},
        {u"rate"_s, rate.value_or(0.0)}, {u"rateKnown"_s, rate.has_value()}});
    co_return true;
}

// Words the outcome from the map that settled() carries. Change is looked at first, then an amount
// due; with neither, only the total is named. Missing keys read as 0 and so lead to the plain
// text.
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
    // The cast selects the non-const overload; without it this method would call itself without
    // end. The list is only read through the const pointer returned.
    return const_cast<ModifierPickerController*>(this)->picksOf(groupId);
}

// Starts the picker for a new dish: old picks are dropped and the quantity returns to 1. The base
// price is left as it is, so setBasePrice() may be called before or after. Both signals go out
// only once groups and picks agree.
void ModifierPickerController::setGroups(const QVariantList& groups)
{
    m_groups = groups;
    m_picks.clear();
    m_quantity = 1;
    for (const QVariant& v : groups) {
        const QVariantMap g = v.toMap();
        const QVariantList options = g.value(u"options"_s).toList();
        // Any other group starts empty. A required group with several choices is then listed by
        // unmet() until something is picked.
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

// Applies one tap. In a single-choice group, tapping B while A is picked leaves only B; tapping B
// again clears it, unless the group is required, where B stays. In other groups a tap adds the
// option or takes it out again. An unknown group is ignored.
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

// The quantity never goes below 1, which is also the least that addDishAsync() accepts.
void ModifierPickerController::decrease()
{
    if (m_quantity <= 1)
        return;
    --m_quantity;
    emit picksChanged();
}

// Names the required groups that have no pick yet, in the order the groups were given. An empty
// list means that every required choice is made.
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

// Turns the picked ids into the name and price maps that addDishAsync() reads. Groups keep their
// given order, and options within a group the order they were picked in. An id that matches no
// option of its group adds nothing.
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

// Prices the dish as picked so far. Only the prices of the selections are carried over, with the
// names left blank, and the base price and quantity are added in modifierLineTotal().
double ModifierPickerController::lineTotal() const
{
    std::vector<ModifierSelection> chosen;
    for (const QVariant& v : selections())
        chosen.push_back({QString(), QString(), v.toMap().value(u"price"_s).toDouble()});
    return modifierLineTotal(chosen, m_basePrice, m_quantity);
}

// --- Settle sheet ---------------------------------------------------------------------

SettleSheetController::SettleSheetController(QObject* parent) : FormController(parent)
{
    // Only customers with a remote id are offered, because that id is what the settlement sends as
    // its contact. The id as second sort key keeps customers of the same name in a steady order.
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
    // Stored as a factory and not as an object, so each confirmation gets its own client and
    // setApiFactory() can put another in its place.
    m_apiFactory = [] { return std::make_shared<RestaurantSettleApi>(ApiClient::instance()); };
}

SettleSheetController::~SettleSheetController() = default;

void SettleSheetController::setApiFactory(std::function<std::shared_ptr<RestaurantSettleApi>()> factory)
{
    m_apiFactory = std::move(factory);
}

QVariantList SettleSheetController::contacts() const
{
    // The cast must name the same value type the constructor watched with, since a static_cast
    // does not check it at run time.
    return static_cast<LiveQuery<QVariantList>*>(m_contacts)->value();
}

// Writes an amount for an input field. It is rounded first, so 499.999 becomes 500 and shows as
// "500" without decimals; an amount that is not whole keeps them.
QString SettleSheetController::editable(double amount)
{
    const double a = restaurantRound2(amount);
    if (a == std::floor(a))
        return QString::number(qint64(a));
    return Fmt::fixed(a);
}

// The keys double as the end of the translation key "restaurant.settle.method_". Their order
// matters as well: addLeg() suggests the first one not in use, and setLegMethod() refuses any key
// outside this list.
QStringList SettleSheetController::methods()
{
    return {u"cash"_s, u"bank_transfer"_s, u"cheque"_s, u"bkash"_s, u"nagad"_s, u"rocket"_s, u"card"_s};
}

namespace restaurant_controllers {
// Builds the figures' input from the quote map. The discount is a separate argument because
// callers pass either the order's own or the typed one. The service charge rate stays unset when
// it is not known.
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
    m_error.clear();
    // The first line is cash for the bill as it stands, with the order's own discount.
    m_legs = {Leg{u"cash"_s, editable(quoteOf(quote, quote.value(u"discount"_s).toDouble()).total())}};
    // Has to run after the defaults above: it overwrites them when a settlement is held for this
    // order and leaves them alone otherwise.
    showHeld();
    emit changed();
}

// Returns whether a held settlement was found. It is looked up under the key made from the order's
// remote id, the same key pending() asks about. A held body without payments keeps the current
// lines, and a discount of 0 shows as an empty field.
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

// Ends each accepted edit. The last error spoke about the earlier input, so it is cleared before
// the page reads the new figures.
void SettleSheetController::invalidate()
{
    m_error.clear();
    emit changed();
}

void SettleSheetController::setDiscountText(const QString& text)
{
    // An unchanged text returns early, so it neither clears a shown error nor redraws the sheet.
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

// Adds the lines under the rules confirmAsync() sends them by: each rounded on its own, and those
// below 0.01 left out. A line of 0.004 rounds to 0 and counts for nothing. The sum is rounded
// again to remove binary fractions gathered while adding.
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
    // Differences up to 0.004 are taken as rounding noise of doubles, not as money. With a total
    // of 500 and 300 tendered, 200 remain; a true gap of 0.01 is still reported.
    return r > 0.004 ? restaurantRound2(r) : 0.0;
}

// The mirror of remaining(), with the same tolerance. At most one of the two is above 0, and both
// are 0 when the bill is met exactly.
double SettleSheetController::change() const
{
    const double c = tendered() - total();
    return c > 0.004 ? restaurantRound2(c) : 0.0;
}

// Asked of MoneyWrites each time instead of being kept in the sheet, so a settlement left in doubt
// by an earlier sheet locks this one too. The methods that edit the discount, the lines or the
// customer check it before changing anything.
bool SettleSheetController::pending() const
{
    return MoneyWrites::inDoubt(RestaurantRepository::settleKey(m_quoteMap.value(u"orderRemoteId"_s).toString()));
}

void SettleSheetController::setLegMethod(int index, const QString& method)
{
    // The negative test must come before the cast, because size_t(-1) is a huge number and only
    // the size comparison would then stand in its way.
    if (index < 0 || size_t(index) >= m_legs.size() || !methods().contains(method) || pending())
        return;
    m_legs[size_t(index)].method = method;
    invalidate();
}

void SettleSheetController::setLegAmount(int index, const QString& text)
{
    // The order of the tests matters: the line's text may be compared only after the index is
    // known to be in range.
    if (index < 0 || size_t(index) >= m_legs.size() || m_legs[size_t(index)].amountText == text || pending())
        return;
    m_legs[size_t(index)].amountText = text;
    invalidate();
}

// Adds a line for what is still open. With a total of 500 and 300 in cash, the new line is a bank
// transfer of "200". When nothing remains it holds "0", which confirmAsync() leaves out.
void SettleSheetController::addLeg()
{
    // Seven is also the number of methods. With six lines or fewer at least one method is free,
    // even if lines share one, so the search below always finds a method.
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
    // One line always stays, so the sheet keeps a place to type the tender.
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

// Errors of the sheet are kept in m_error and not sent through showError(). They stay visible
// until the next accepted edit, a new quote or the next attempt.
void SettleSheetController::showSheetError(const QString& text)
{
    m_error = text;
    emit changed();
}

void SettleSheetController::confirm()
{
    confirmAsync();
}

// Checks in turn the right, the discount, each line, that something is tendered, and that a short
// payment names a customer. The first failure is shown in the sheet and nothing is sent. Only then
// is the request built from the sheet and awaited.
QCoro::Task<bool> SettleSheetController::confirmAsync()
{
    if (busy())
        co_return false;
    if (!can(u"restaurant.settle"_s)) {
        showSheetError(t(u"auto.no_permission"_s));
        co_return false;
    }
    // Typed figures go through the shared reader: a text that is no number is refused.
    if (!m_discountText.trimmed().isEmpty()) {
        // The figures count an unreadable text as 0, so without this check a mistyped discount
        // would be sent as none.
        const TypedNumber d = checkTypedNumber(m_discountText.trimmed(), NumberRule::NonNegative);
        if (!d.ok()) {
            showSheetError(d.error(t(u"restaurant.settle.discount_label"_s)));
            co_return false;
        }
    }
    SettleRequest request;
    for (const Leg& l : m_legs) {
        // A line left blank is skipped, not refused. If all lines are blank or round to 0, the
        // missing tender is reported further down.
        if (l.amountText.trimmed().isEmpty())
            continue;
        const TypedNumber a = checkTypedNumber(l.amountText.trimmed(), NumberRule::NonNegative);
        if (!a.ok()) {
            showSheetError(a.error(t(u"restaurant.settle.method_"_s + l.method)));
            co_return false;
        }
        // Rounded and filtered as in tendered(), so the amounts sent add up to the one the sheet
        // shows.
        if (const double amount = restaurantRound2(*a.value); amount >= 0.01)
            request.legs.push_back({l.method, amount});
    }
    if (request.legs.empty()) {
        showSheetError(t(u"restaurant.settle.error_no_tender"_s));
        co_return false;
    }
    // A bill not covered in full leaves an amount due, and that needs a customer it can be put to.
    if (isShort() && m_contactId.isEmpty()) {
        showSheetError(t(u"restaurant.settle.error_contact_required"_s));
        co_return false;
    }
    // The clamped discount is sent and not the typed one, so the request matches the discount
    // shown.
    request.discount = clampedDiscount();
    if (!m_contactId.isEmpty())
        request.contactId = m_contactId;
    const qint64 orderId = m_quoteMap.value(u"orderId"_s).toLongLong();
    QPointer guard{this};
    setBusy(true);
    m_error.clear();
    emit changed();
    // The request and the result live in the coroutine's frame, so they outlast the wait even if
    // the controller does not.
    SettleResult result;
    std::exception_ptr failure;
    try {
        result = co_await RestaurantService::forCurrentDatabase().repository().settleOrder(orderId, request, m_apiFactory());
    } catch (...) {
        failure = std::current_exception();
    }
    // With the sheet gone there is nobody to signal, but the awaiting caller still learns whether
    // the settlement went through.
    if (!guard)
        co_return !failure;
    setBusy(false);
    if (failure) {
        // Still in doubt: the sheet holds what went, whatever was typed meanwhile.
        showHeld();
        // Comes after showHeld() because it emits changed(), so the page reads the restored lines
        // and the error together.
        showSheetError(settleErrorMessage(failure));
        co_return false;
    }
    // The figures and the lock are read again before settled() tells the page to finish. The map's
    // "total", "change" and "due" are what settledText() reads.
    emit changed();
    emit settled({{u"total"_s, result.total}, {u"change"_s, result.change}, {u"due"_s, result.due},
        {u"status"_s, result.status}, {u"invoiceId"_s, result.invoiceId.value_or(QString())}});
    co_return true;
}

// --- Kitchen display ------------------------------------------------------------------

KitchenController::KitchenController(QObject* parent) : FormController(parent), m_views(std::make_unique<RestaurantViews>())
{
    watch();
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &KitchenController::accessChanged);
}

KitchenController::~KitchenController() = default;

// Restarts the kitchen queue in the way the floor restarts its tables: the old query goes with its
// connections, and changes and errors both arrive as rowsChanged. The constructor must call it, as
// the getters use the query without a null check.
void KitchenController::watch()
{
    delete m_views->items;
    m_views->items = kitchenQueueProvider(this);
    connect(m_views->items, &LiveQueryBase::changed, this, &KitchenController::rowsChanged);
    connect(m_views->items, &LiveQueryBase::errorChanged, this, &KitchenController::rowsChanged);
}

void KitchenController::retry()
{
    watch();
    emit rowsChanged();
}

// Anything in the queue that is not "preparing" counts as new, so this list and preparingItems()
// never share an item and together hold the whole queue, whatever other status may turn up.
QVariantList KitchenController::newItems() const
{
    QVariantList out;
    for (const RestaurantOrderItem& i : m_views->items->value())
        if (i.kotStatus != u"preparing"_s)
            out << itemRow(i);
    return out;
}

QVariantList KitchenController::preparingItems() const
{
    QVariantList out;
    for (const RestaurantOrderItem& i : m_views->items->value())
        if (i.kotStatus == u"preparing"_s)
            out << itemRow(i);
    return out;
}

bool KitchenController::loading() const { return !m_views->items->isReady() && m_views->items->error().isEmpty(); }
QString KitchenController::loadError() const { return m_views->items->error(); }
bool KitchenController::canMove() const { return can(u"restaurant.kot.manage"_s); }

void KitchenController::advance(qint64 itemId, const QString& currentStatus)
{
    advanceAsync(itemId, currentStatus);
}

// Moves one item a step on. It neither checks nor sets busy(), so another item can be moved while
// this one is awaited. The item changes lists when the queue is delivered again, not through this
// method.
QCoro::Task<bool> KitchenController::advanceAsync(qint64 itemId, QString currentStatus)
{
    if (refuseWithout(u"restaurant.kot.manage"_s))
        co_return false;
    // The step follows from the status the caller saw: "preparing" goes to "served", and any other
    // status goes to "preparing".
    const QString next = currentStatus == u"preparing"_s ? u"served"_s : u"preparing"_s;
    QPointer guard{this};
    std::exception_ptr failure;
    bool moved = false;
    try {
        moved = co_await RestaurantService::forCurrentDatabase().setKotStatus(itemId, next);
    } catch (...) {
        failure = std::current_exception();
    }
    // Two outcomes leave the item unmoved: an exception, shown with its own text, and an answer of
    // false without one, shown as the item having moved on. In both, moved stays false and is
    // returned even when the controller is gone.
    if (guard && failure)
        showError(errorTextOf(failure));
    else if (guard && !moved)
        showError(t(u"ui_restaurant.kot_moved_on"_s));
    co_return moved;
}

} // namespace brovan
