/*
 * Backs the table floor and the kitchen display, two screens that each show one live list and
 * write through RestaurantService. The base class opens the list through a function passed in by
 * the derived constructor and turns the list's changes and errors into `rowsChanged`; the row
 * getters then build fresh maps from the list held in `m_views`. Invokable methods such as
 * addTable start a coroutine and drop its result, while the Async twin gives the outcome to a
 * caller that awaits it. Permissions are checked again when a write starts, not only when the page
 * reads its `can…` properties.
 */
#include "features/restaurant/providers/restaurant_floor_controllers.h"

#include "features/restaurant/providers/restaurant_views.h"
#include "core/utils/typed_number.h"
#include "features/restaurant/providers/restaurant_provider.h"

#include <QPointer>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace restaurant_controllers;

// --- A screen over one live list ------------------------------------------------------

RestaurantLiveScreen::RestaurantLiveScreen(QObject* parent, OpenList open)
    : FormController(parent), m_views(std::make_unique<RestaurantViews>()), m_open(open)
{
    // The opener is a plain function pointer because a virtual called from this constructor would
    // not yet reach the derived class.
    watch();
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this,
        &RestaurantLiveScreen::accessChanged);
}

// Defined here, where RestaurantViews is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
RestaurantLiveScreen::~RestaurantLiveScreen() = default;

// The list read anew: the old one dropped first, then the new one's rows and its
// failure both tell the screen's `rowsChanged`.
void RestaurantLiveScreen::watch()
{
    // On the first call `m_rows` is null and the delete does nothing. Later it also ends the old
    // list's connections, and the pointer in `m_views` is stale until the next line stores the new
    // list, so nothing may read rows in between.
    delete m_rows;
    m_rows = m_open(*m_views, this);
    connect(m_rows, &LiveQueryBase::changed, this, &RestaurantLiveScreen::rowsChanged);
    connect(m_rows, &LiveQueryBase::errorChanged, this, &RestaurantLiveScreen::rowsChanged);
}

void RestaurantLiveScreen::retry()
{
    watch();
    // The getters already read the new list, so the page is told now instead of showing the old
    // error until that list answers.
    emit rowsChanged();
}

// A list that failed before its first answer counts as failed, not loading, so the page can show
// the error.
bool RestaurantLiveScreen::loading() const { return !m_rows->isReady() && m_rows->error().isEmpty(); }
QString RestaurantLiveScreen::loadError() const { return m_rows->error(); }

// --- Table floor ----------------------------------------------------------------------

RestaurantFloorController::RestaurantFloorController(QObject* parent)
    : RestaurantLiveScreen(parent, [](RestaurantViews& views, QObject* screen) -> LiveQueryBase* {
          // The assignment's value is returned, so `m_views->tables` (typed rows) and the base's
          // `m_rows` are the same list.
          return views.tables = tablesStreamProvider(screen);
      })
{
}

RestaurantFloorController::~RestaurantFloorController() = default;

QVariantList RestaurantFloorController::tables() const
{
    QVariantList out;
    for (const RestaurantTable& t : m_views->tables->value())
        out << QVariantMap{{u"id"_s, t.id}, {u"name"_s, t.name}, {u"section"_s, t.section.value_or(QString())},
            {u"capacity"_s, t.capacity}, {u"status"_s, t.status}, {u"occupied"_s, t.status == u"occupied"_s}};
    return out;
}

bool RestaurantFloorController::canOrder() const { return can(u"restaurant.order.create"_s); }
bool RestaurantFloorController::canManageMenu() const { return can(u"restaurant.menu.manage"_s); }
bool RestaurantFloorController::canViewReports() const { return can(u"reports.sales.view"_s); }

void RestaurantFloorController::addTable(const QString& name, const QString& section, const QString& seats)
{
    addTableAsync(name, section, seats);
}

// The strings are taken by value: they must live in the coroutine's frame, since addTable returns
// at the first suspension and its caller's references may then be gone.
QCoro::Task<bool> RestaurantFloorController::addTableAsync(QString name, QString section, QString seats)
{
    const QString trimmed = name.trimmed();
    if (busy() || trimmed.isEmpty())
        co_return false;
    const TypedNumber count = checkTypedNumber(seats.trimmed(), NumberRule::NonNegative, 4.0);
    // ok() is tested first, so the value is read only when there is one. "6" passes; "2.5" is a
    // number but differs from its floor, 2, and gets the whole-seats message, while unreadable
    // text gets the reader's own error.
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
    co_return co_await runWrite(
        [service = RestaurantService::forCurrentDatabase(), trimmed, seats = qint64(*count.value),
            s = s.isEmpty() ? std::nullopt : std::optional<QString>(s)] { return service.createTable(trimmed, seats, s); },
        {.failureKey = u"auto.save_failed"_s, .saved = QVariant(true)});
}

void RestaurantFloorController::openTable(qint64 tableId, const QString& name)
{
    openTableAsync(tableId, name);
}

QCoro::Task<qint64> RestaurantFloorController::openTableAsync(qint64 tableId, QString name)
{
    co_return co_await startOrder(
        [tableId](const RestaurantService& service) { return service.openOrderForTable(tableId); }, name);
}

void RestaurantFloorController::newTakeaway()
{
    newTakeawayAsync();
}

QCoro::Task<qint64> RestaurantFloorController::newTakeawayAsync()
{
    co_return co_await startOrder(
        [](const RestaurantService& service) { return service.createTakeawayOrder(); }, t(u"ui_restaurant.takeaway"_s));
}

// Shared path of table orders and takeaways; only the `open` call differs. `id` lives in this
// coroutine's frame, which lasts until the awaited write ends, so both lambdas can hold it by
// reference: the first fills it, then `done` announces it.
QCoro::Task<qint64> RestaurantFloorController::startOrder(
    std::function<QCoro::Task<qint64>(const RestaurantService&)> open, QString title)
{
    if (busy() || refuseWithout(u"restaurant.order.create"_s))
        co_return 0;
    qint64 id = 0;
    // The order's id once it is open (also when the floor has closed meanwhile); 0 when it failed.
    co_await runWrite(
        [&id, open = std::move(open), service = RestaurantService::forCurrentDatabase()]() -> QCoro::Task<> {
            id = co_await open(service);
        },
        {.failureKey = u"restaurant.order.open_failed"_s, .done = [this, &id, title] { emit orderOpened(id, title); }});
    co_return id;
}

// --- Kitchen display ------------------------------------------------------------------

KitchenController::KitchenController(QObject* parent)
    : RestaurantLiveScreen(parent, [](RestaurantViews& views, QObject* screen) -> LiveQueryBase* {
          return views.items = kitchenQueueProvider(screen);
      })
{
}

KitchenController::~KitchenController() = default;

QVariantList KitchenController::newItems() const
{
    QVariantList out;
    // Whatever is not "preparing" lands here, so together with preparingItems() each row of the
    // queue shows in exactly one of the two columns.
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

bool KitchenController::canMove() const { return can(u"restaurant.kot.manage"_s); }

void KitchenController::advance(qint64 itemId, const QString& currentStatus)
{
    advanceAsync(itemId, currentStatus);
}

QCoro::Task<bool> KitchenController::advanceAsync(qint64 itemId, QString currentStatus)
{
    if (refuseWithout(u"restaurant.kot.manage"_s))
        co_return false;
    // The next step follows from the status the page displayed, not from a fresh read: "preparing"
    // gives "served", and any other value gives "preparing".
    const QString next = currentStatus == u"preparing"_s ? u"served"_s : u"preparing"_s;
    QPointer guard{this};
    // The exception is kept so that one check after the await decides whether the screen still
    // exists to show either message.
    std::exception_ptr failure;
    bool moved = false;
    try {
        moved = co_await RestaurantService::forCurrentDatabase().setKotStatus(itemId, next);
    } catch (...) {
        failure = std::current_exception();
    }
    // Two outcomes are told apart: an exception shows its own text, while a plain false from
    // setKotStatus shows that the ticket has moved on. With the screen gone nothing is shown, but
    // the caller still gets `moved`.
    if (guard && failure)
        showError(errorTextOf(failure));
    else if (guard && !moved)
        showError(t(u"ui_restaurant.kot_moved_on"_s));
    co_return moved;
}

} // namespace brovan
