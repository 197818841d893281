/*
 * Drives the restaurant admin screens for dish attributes, modifiers, reservations and reports.
 * Each controller starts loading in its constructor, keeps the answer behind a unique_ptr and
 * hands the page variant maps, with signals telling the page when to read them again. Changes go
 * to the server first, and a successful one is followed by a fresh load instead of an edit of the
 * held list. The menu screen joins a live query on local products with server data by remote id,
 * while the modifier screen also stores what it loaded in the local database. Since a screen may
 * close during a request, saves check a QPointer after waiting.
 */
#include "features/restaurant/providers/restaurant_admin_controllers.h"

#include "core/access/access_control_provider.h"
#include "core/auth/token_store.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_connection.h"
#include "core/database/scope_ticket.h"
#include "core/database/statement.h"
#include "core/l10n/localization.h"
#include "core/l10n/page_name.h"
#include "core/network/api_client.h"
#include "core/network/api_error.h"
#include "core/ui/load_into.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/restaurant/data/restaurant_menu_api.h"
#include "features/restaurant/data/restaurant_repository.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/url_launcher.h"
#include "core/utils/business_day.h"

#include <QJsonObject>
#include <QLocale>
#include <QUrl>
#include <QPointer>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace restaurant_admin_controllers {

// An active dish as the menu set-up lists it, by name in plain character order.
struct MenuDish {
    qint64 id = 0;
    // Empty while the product row has no server id. Such a dish is listed but cannot be edited,
    // because its attributes are kept under this id.
    QString remoteId;
    QString name;
    QString nameBn;
    double salePrice = 0;
};

// Reads the dishes for the live query. The id breaks ties between equal names, so two dishes
// called "Tea" keep the same order from one read to the next. A null remote id or Bengali name
// becomes empty text, and a null price becomes 0.
std::vector<MenuDish> readMenuDishes(DbConnection& c)
{
    std::vector<MenuDish> out;
    Statement st = c.prepare(u"SELECT id, remote_id, name, name_bn, sale_price FROM products "
                             "WHERE is_active = 1 ORDER BY name, id"_s);
    while (st.step()) {
        MenuDish d;
        d.id = st.readInt64(0, u"id");
        d.remoteId = st.readTextOpt(1).value_or(QString());
        d.name = st.readText(2, u"name");
        d.nameBn = st.readTextOpt(3).value_or(QString());
        d.salePrice = st.isNull(4) ? 0 : st.readDouble(4, u"sale_price");
        out.push_back(std::move(d));
    }
    return out;
}

// Decides what the screens offer. The save paths ask for the same permission again through
// refuseWithout(), so the key has to stay the same in both places.
bool canManageMenu()
{
    return AccessControlProvider::instance().can(u"restaurant.menu.manage"_s);
}

// A load's failure in the admin screens' words: offline it names what needs the internet.
std::function<QString(std::exception_ptr)> loadFailure(const QString& needsInternetKey)
{
    // The key is captured by value because the returned function is called later, when a load has
    // failed and the caller's string may be gone.
    return [needsInternetKey](std::exception_ptr failure) { return restaurantAdminLoadError(failure, needsInternetKey); };
}

} // namespace restaurant_admin_controllers

using namespace restaurant_admin_controllers;

// --- Menu set-up ----------------------------------------------------------------------

MenuSetupController::MenuSetupController(QObject* parent)
    : FormController(parent), m_meta(std::make_unique<QMap<QString, MenuMeta>>())
{
    // The query is held through its base class, and each reader of the value casts it back to
    // LiveQuery<std::vector<MenuDish>>. The static_cast is not checked at run time, so the type
    // here and in those casts must change together.
    m_products = databaseProvider().watchQuery<std::vector<MenuDish>>(
        [](DbConnection& c) { return readMenuDishes(c); }, this);
    // New products, a failed read and changed permissions all end in the one changed signal,
    // because dishes(), loading(), loadError() and canManage() each depend on at least one of
    // them.
    connect(m_products, &LiveQueryBase::changed, this, &MenuSetupController::changed);
    connect(m_products, &LiveQueryBase::errorChanged, this, &MenuSetupController::changed);
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &MenuSetupController::changed);
    loadAsync();
}

MenuSetupController::~MenuSetupController() = default;

// Joins the local dishes with the server's attributes by remote id. The list is empty until the
// first read of the products is done; loading() and productsFailed() tell that case from a menu
// without dishes.
QVariantList MenuSetupController::dishes() const
{
    QVariantList out;
    if (!m_products->isReady())
        return out;
    const bool may = canManage();
    for (const MenuDish& d : static_cast<LiveQuery<std::vector<MenuDish>>*>(m_products)->value()) {
        const bool unsynced = d.remoteId.isEmpty();
        // QMap::value() gives a default MenuMeta for a key it lacks, so a synced dish the server
        // sent nothing about looks the same as an unsynced one, apart from the unsynced flag.
        const MenuMeta meta = unsynced ? MenuMeta() : m_meta->value(d.remoteId);
        const bool saving = m_saving.contains(d.id);
        out << QVariantMap {{u"id"_s, d.id}, {u"name"_s, pageName(d.name, d.nameBn)},
                            {u"price"_s, d.salePrice}, {u"unsynced"_s, unsynced}, {u"available"_s, meta.available},
                            {u"isVeg"_s, meta.isVeg}, {u"prepTime"_s, meta.prepTime.value_or(QString())},
                            {u"hasPrepTime"_s, meta.prepTime.has_value()}, {u"saving"_s, saving},
                            {u"editable"_s, may && !unsynced && !saving}};
    }
    return out;
}

// Until the products are read, the screen is loading unless that read failed. After that only the
// server's attributes are waited for, and only if there are dishes to show them on.
bool MenuSetupController::loading() const
{
    if (!m_products->isReady())
        return m_products->error().isEmpty();
    return m_metaLoad.loading && !empty();
}

// A failed product read comes first, since without dishes there is nothing to list. With an empty
// menu a failed attribute load is kept quiet, as it concerns no dish on the screen.
QString MenuSetupController::loadError() const
{
    if (!m_products->error().isEmpty())
        return m_products->error();
    return empty() ? QString() : m_metaLoad.error.text();
}

bool MenuSetupController::productsFailed() const { return !m_products->error().isEmpty(); }

// True only once the products have been read, so a menu still being read is not taken for an empty
// one.
bool MenuSetupController::empty() const
{
    return m_products->isReady() && static_cast<LiveQuery<std::vector<MenuDish>>*>(m_products)->value().empty();
}

bool MenuSetupController::canManage() const { return canManageMenu(); }

void MenuSetupController::refresh() { loadAsync(); }
void MenuSetupController::retryProducts() { m_products->refresh(); }

// Fills the map behind m_meta, keyed by remote id. The constructor and refresh() start it without
// waiting, whereas saveAsync() awaits it so that the saved values are fetched before it finishes.
QCoro::Task<> MenuSetupController::loadAsync()
{
    return loadInto(
        this, &m_metaLoad, m_meta.get(),
        []() -> QCoro::Task<QMap<QString, MenuMeta>> { co_return co_await RestaurantMenuApi(ApiClient::instance()).menuMeta(); },
        {.wordError = loadFailure(u"restaurant_admin.menu_needs_internet"_s), .changed = [this] { emit changed(); },
            .notRead = NotRead::KeepShown});
}

// Gives no value in three cases: the products are not read yet, the id is not among the active
// dishes, or the dish has no server id. saveAsync() turns each of them down.
std::optional<QString> MenuSetupController::remoteIdOf(qint64 productId) const
{
    if (!m_products->isReady())
        return std::nullopt;
    for (const MenuDish& d : static_cast<LiveQuery<std::vector<MenuDish>>*>(m_products)->value())
        if (d.id == productId)
            return d.remoteId.isEmpty() ? std::nullopt : std::optional<QString>(d.remoteId);
    return std::nullopt;
}

void MenuSetupController::setAvailable(qint64 productId, bool value)
{
    // Only the switched value is set in the change; the other fields are left as a new
    // MenuMetaChange has them.
    MenuMetaChange c;
    c.available = value;
    saveAsync(productId, c);
}

void MenuSetupController::setVeg(qint64 productId, bool value)
{
    MenuMetaChange c;
    c.isVeg = value;
    saveAsync(productId, c);
}

void MenuSetupController::setPrepTime(qint64 productId, const QString& text)
{
    // Saved after a switch or a reset: the id now names another company's dish, or none,
    // and the time would go to that dish on its server.
    if (!m_prepPick.take(productId))
        return;
    MenuMetaChange c;
    c.prepTime = text.trimmed();
    saveAsync(productId, c);
}

// Sends one change for one dish. An unsynced or unknown dish, or one whose earlier save is still
// running, gives false without a message, since dishes() already shows such a row as not editable.
QCoro::Task<bool> MenuSetupController::saveAsync(qint64 productId, MenuMetaChange change)
{
    const std::optional<QString> remoteId = remoteIdOf(productId);
    if (!remoteId || m_saving.contains(productId))
        co_return false;
    if (refuseWithout(u"restaurant.menu.manage"_s))
        co_return false;
    QPointer<MenuSetupController> self(this);
    // Marked before the first wait, so a second tap on the same dish is turned down while the
    // request runs. The mark is per dish: saving dish 4 does not hold up dish 9.
    m_saving.insert(productId);
    emit changed();
    // The failure is kept as text outside the handler because co_await may not stand in a catch
    // block, and the clean-up below is the same for both outcomes.
    QString error;
    try {
        RestaurantMenuApi api(ApiClient::instance());
        co_await api.saveMenuMeta(*remoteId, change);
    } catch (...) {
        error = restaurantAdminSaveError(std::current_exception(), u"restaurant_admin.menu_no_permission"_s);
    }
    // The controller may have been destroyed during the request. Its members are out of reach
    // then, but the result still tells whether the save went through.
    if (!self)
        co_return error.isEmpty();
    // Unmarked before the error is looked at, so a failed save makes the row editable again as
    // well.
    self->m_saving.remove(productId);
    emit self->changed();
    if (!error.isEmpty()) {
        self->showError(error);
        co_return false;
    }
    // The saved values show when the whole list comes back.
    co_await self->loadAsync();
    // The result speaks for the save and not for the reload: the server has accepted the change by
    // this point.
    co_return true;
}

// --- Modifier administration ----------------------------------------------------------

ModifierAdminController::ModifierAdminController(QObject* parent)
    : FormController(parent), m_groups(std::make_unique<std::vector<AdminModifierGroup>>())
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &ModifierAdminController::changed);
    loadAsync();
}

ModifierAdminController::~ModifierAdminController() = default;

// Turns the loaded groups into maps for the page. Each option carries both its numeric price and
// priceText, the form that fits the edit field.
QVariantList ModifierAdminController::groups() const
{
    QVariantList out;
    for (const AdminModifierGroup& g : *m_groups) {
        QVariantList options;
        for (const AdminModifierOption& o : g.options)
            options << QVariantMap {{u"id"_s, o.id}, {u"name"_s, o.name}, {u"price"_s, o.price},
                                    {u"free"_s, o.price == 0}, {u"priceText"_s, priceFieldText(o.price)}};
        out << QVariantMap {{u"id"_s, g.id}, {u"name"_s, g.name}, {u"single"_s, g.isSingle()},
                            {u"required"_s, g.required}, {u"options"_s, options},
                            {u"optionCount"_s, Fmt::count(double(g.options.size()))}};
    }
    return out;
}

bool ModifierAdminController::loading() const { return m_groupsLoad.loading; }
QString ModifierAdminController::loadError() const { return m_groupsLoad.error; }
bool ModifierAdminController::canManage() const { return canManageMenu(); }
void ModifierAdminController::refresh() { loadAsync(); }

// Writes a whole price without decimals, so 120.0 gives "120", while 12.5 goes through
// Fmt::fixed(). The limit of 1e15 keeps the cast to qint64 in range and below the point where a
// double stops holding every whole number; infinity fails the limit and NaN fails the comparison,
// so neither is cast.
QString ModifierAdminController::priceFieldText(double price)
{
    if (price == std::floor(price) && std::abs(price) < 1e15)
        return QString::number(qint64(price));
    return Fmt::fixed(price);
}

QCoro::Task<> ModifierAdminController::loadAsync()
{
    // These two locals are shared by reference with the functions given to runLoad(). They live in
    // this coroutine's frame, which lasts through the co_await, so the load must be awaited here
    // and not merely started.
    std::vector<AdminModifierGroup> groups;
    bool otherSession = false;
    co_await runLoad(this, &m_groupsLoad,
        {{},
            [this, &groups, &otherSession]() -> QCoro::Task<> {
                QPointer<ModifierAdminController> self(this);
                // Taken before the request so that it can be compared afterwards. A different
                // number then means that another load has begun, and this one need not start a
                // further one.
                const int run = m_groupsLoad.run;
                // The groups are the company's that asked: after a sign-out, a switch or a
                // reset they are not stored in the database open by then, nor shown; a
                // screen still open asks again for the session there is now, if anybody is
                // signed in (that newer load then speaks instead of this one).
                const ScopeTicket session;
                groups = co_await RestaurantMenuApi(ApiClient::instance()).modifiers();
                // Checked after the network wait and before the store, because the wait is where
                // the session can change under the request.
                if (!session) {
                    // Returning from here ends the load without an exception, so it counts as
                    // successful. The flag is what keeps the other session's groups from being
                    // shown.
                    otherSession = true;
                    if (self && run == self->m_groupsLoad.run && TokenStore::isLoggedIn())
                        self->loadAsync();
                    co_return;
                }
                // The order screen's picker reads this device's copy: every load (after each
                // change, too) brings it up to what the server holds.
                co_await RestaurantRepository::forCurrentDatabase().storeModifierCatalogue(groups);
            },
            loadFailure(u"restaurant_admin.modifiers_need_internet"_s),
            [this, &groups, &otherSession](bool ok) {
                // Reached with ok only after the local store has succeeded too. If either the
                // request or the store fails, the groups already on the screen stay as they were.
                if (ok && !otherSession)
                    *m_groups = std::move(groups);
            },
            [this] { emit changed(); }});
}

// Starts the save and returns at once. The page learns the outcome from the busy state, the
// messages and sheetDone.
void ModifierAdminController::saveGroup(const QString& groupId, const QString& name, bool multiple, bool required)
{
    saveGroupAsync(groupId, name, multiple, required);
}

void ModifierAdminController::saveOption(const QString& groupId, const QString& optionId, const QString& name,
                                         const QString& price)
{
    saveOptionAsync(groupId, optionId, name, price);
}

void ModifierAdminController::deleteGroup(const QString& groupId) { deleteAsync(true, groupId); }
void ModifierAdminController::deleteOption(const QString& optionId) { deleteAsync(false, optionId); }

// An empty groupId creates a group, any other id updates that one. The strings are taken by value
// because the coroutine goes on after the caller's references may have ended.
QCoro::Task<bool> ModifierAdminController::saveGroupAsync(QString groupId, QString name, bool multiple, bool required)
{
    const QString trimmed = name.trimmed();
    if (busy())
        co_return false;
    // A refusal here returns before sendChange(), so sheetDone is not emitted and the sheet stays
    // open for the name to be corrected.
    if (trimmed.isEmpty()) {
        showError(t(u"restaurant_admin.group_name_required"_s));
        co_return false;
    }
    const QString type = multiple ? u"multiple"_s : u"single"_s;
    co_return co_await sendChange(
        [groupId, trimmed, required, type]() -> QCoro::Task<> {
            RestaurantMenuApi api(ApiClient::instance());
            if (groupId.isEmpty())
                co_await api.createGroup(trimmed, required, type);
            else
                co_await api.updateGroup(groupId, trimmed, required, type);
        },
        t(groupId.isEmpty() ? u"restaurant_admin.group_added"_s : u"restaurant_admin.group_updated"_s), true);
}

// An empty optionId adds an option to groupId; otherwise the option is updated by its own id and
// groupId is not used. The name and price are checked before anything is sent, which leaves the
// sheet open on a mistake.
QCoro::Task<bool> ModifierAdminController::saveOptionAsync(QString groupId, QString optionId, QString name, QString price)
{
    const QString trimmed = name.trimmed();
    if (busy())
        co_return false;
    if (trimmed.isEmpty()) {
        showError(t(u"restaurant_admin.option_name_required"_s));
        co_return false;
    }
    // Through the shared reader: letters or a sign are refused, never read as 0.
    const TypedNumber typed = checkTypedNumber(price.trimmed(), NumberRule::NonNegative, 0.0);
    if (!typed.ok()) {
        showError(t(u"restaurant_admin.price_invalid"_s));
        co_return false;
    }
    // Read only after ok() has been checked, and copied into the call below, so later typing in
    // the field does not alter the price being sent.
    const double value = *typed.value;
    co_return co_await sendChange(
        [groupId, optionId, trimmed, value]() -> QCoro::Task<> {
            RestaurantMenuApi api(ApiClient::instance());
            if (optionId.isEmpty())
                co_await api.createOption(groupId, trimmed, value);
            else
                co_await api.updateOption(optionId, trimmed, value);
        },
        t(optionId.isEmpty() ? u"restaurant_admin.option_added"_s : u"restaurant_admin.option_updated"_s), true);
}

// One path for both kinds of row: group decides which endpoint receives the id. The last argument
// is false because no sheet is open that would need closing.
QCoro::Task<bool> ModifierAdminController::deleteAsync(bool group, QString id)
{
    co_return co_await sendChange(
        [group, id]() -> QCoro::Task<> {
            RestaurantMenuApi api(ApiClient::instance());
            if (group)
                co_await api.deleteGroup(id);
            else
                co_await api.deleteOption(id);
        },
        t(u"restaurant_admin.deleted"_s), false);
}

// The common course of every modifier change: check the permission, send, release the sheet,
// report, reload. Input checks belong in the callers, before this point, because once the call has
// run the sheet is closed whatever came of it.
QCoro::Task<bool> ModifierAdminController::sendChange(std::function<QCoro::Task<>()> call, QString success, bool closesSheet)
{
    if (refuseWithout(u"restaurant.menu.manage"_s))
        co_return false;
    QPointer<ModifierAdminController> self(this);
    // A delete is pressed on a row: it holds no sheet busy.
    if (closesSheet)
        setBusy(true);
    QString error;
    try {
        // The lambda behind call is itself a coroutine and reads its captures from the function
        // object, not from its own frame. Taking call by value keeps that object alive in this
        // frame until the request ends; a reference to a temporary would not be enough if this
        // task were not awaited at once.
        co_await call();
    } catch (...) {
        error = restaurantAdminSaveError(std::current_exception(), u"restaurant_admin.modifiers_no_permission"_s);
    }
    if (!self)
        co_return error.isEmpty();
    if (closesSheet) {
        self->setBusy(false);
        // The sheet closes after a failure too; its words say what happened.
        emit self->sheetDone();
    }
    // After a failure the list is not loaded again, so the page goes on showing the groups it had.
    if (!error.isEmpty()) {
        self->showError(error);
        co_return false;
    }
    self->showSuccess(success);
    co_await self->loadAsync();
    co_return true;
}

// --- Reservations ---------------------------------------------------------------------

ReservationsController::ReservationsController(QObject* parent)
    : FormController(parent), m_rows(std::make_unique<std::vector<RestaurantReservation>>())
{
    loadAsync();
}

ReservationsController::~ReservationsController() = default;

namespace {

// A booking's day and time as the booking sheet shows them; a day or time the server
// wrote in no form known is shown as it came rather than not at all.
QString rowWhen(const RestaurantReservation& r)
{
    // Two time forms are known: "19:30" matches the first pattern and "19:30:00" only the second.
    // Both give the label for 19:30, as seconds are not shown. If either the day or the time
    // cannot be read, both are shown as received, with only their digits localised.
    const QDate day = QDate::fromString(r.reservationDate, Qt::ISODate);
    QTime time = QTime::fromString(r.reservationTime, u"HH:mm"_s);
    if (!time.isValid())
        time = QTime::fromString(r.reservationTime, u"HH:mm:ss"_s);
    if (!day.isValid() || !time.isValid())
        return Fmt::localiseDigits(r.reservationDate + u" · "_s + r.reservationTime);
    return ReservationsController::whenLabel(day, time.hour(), time.minute());
}

// A booking the server refused, in its own message when it gave one.
QString reservationFailure(std::exception_ptr failure)
{
    // Words a refusal by what the answer holds: without a JSON object it is the general retry
    // text, with an object but no message the plain failure text, and otherwise the server's
    // message. Failures other than ApiError use their own what() text.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError& e) {
        const QJsonValue body = e.body();
        if (!body.isObject())
            return Localization::instance().t(u"auto.failed_retry"_s);
        const QJsonValue message = body.toObject().value(u"message"_s);
        return message.isNull() || message.isUndefined() ? Localization::instance().t(u"auto.failed"_s)
                                                         : message.toVariant().toString();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return failureText(std::current_exception());
    }
}

} // namespace

// The phone comes as a flag and a text, since an absent number and an empty one would both read as
// empty text. Which buttons a row offers is decided by the reservation itself through canConfirm()
// and canArriveOrCancel().
QVariantList ReservationsController::rows() const
{
    QVariantList out;
    for (const RestaurantReservation& r : *m_rows)
        out << QVariantMap {{u"id"_s, r.id}, {u"customerName"_s, r.customerName},
                            {u"hasPhone"_s, r.customerPhone.has_value()},
                            {u"customerPhone"_s, r.customerPhone.value_or(QString())}, {u"partySize"_s, r.partySize},
                            {u"when"_s, rowWhen(r)}, {u"status"_s, r.status},
                            {u"canConfirm"_s, r.canConfirm()}, {u"canArriveOrCancel"_s, r.canArriveOrCancel()}};
    return out;
}

bool ReservationsController::loading() const { return m_rowsLoad.loading; }
QString ReservationsController::loadError() const { return m_rowsLoad.error; }
void ReservationsController::refresh() { loadAsync(); }

QCoro::Task<> ReservationsController::loadAsync()
{
    return loadInto(
        this, &m_rowsLoad, m_rows.get(),
        []() -> QCoro::Task<std::vector<RestaurantReservation>> {
            co_return co_await RestaurantReservationsApi(ApiClient::instance()).list();
        },
        {.wordError = loadFailure(u"auto.internet_required_reservations"_s), .changed = [this] { emit changed(); },
            .notRead = NotRead::KeepShown});
}

void ReservationsController::setStatus(const QString& id, const QString& status) { setStatusAsync(id, status); }

// Sends the new status and reloads the list on success. The held row is not touched beforehand, so
// after a failure it still shows the status it had and nothing has to be undone.
QCoro::Task<bool> ReservationsController::setStatusAsync(QString id, QString status)
{
    QPointer<ReservationsController> self(this);
    bool ok = true;
    try {
        RestaurantReservationsApi api(ApiClient::instance());
        co_await api.setStatus(id, status);
    } catch (...) {
        ok = false;
    }
    if (!self)
        co_return ok;
    if (!ok) {
        self->showError(t(u"auto.update_failed_retry"_s));
        co_return false;
    }
    co_await self->loadAsync();
    co_return true;
}

void ReservationsController::call(const QString& phone)
{
    QUrl url;
    // The address is put together from scheme and path, so the number is not parsed as a whole
    // URL. Typed as " 12345 ", it is opened as "tel:12345".
    url.setScheme(u"tel"_s);
    url.setPath(phone.trimmed());
    Platform::urlLauncher().open(url);
}

QString ReservationsController::whenLabel(const QDate& date, int hour, int minute)
{
    // Language "bn" gets Bengali digits through its locale; any other language falls back to the
    // British one, where five past seven in the evening reads "19:05".
    const QLocale locale(Localization::instance().language() == u"bn"_s ? u"bn_BD"_s : u"en_GB"_s);
    // The 24-hour clock the time entry uses, in the language's digits (the locale's
    // short form writes a Latin "PM" after Bengali digits).
    return Fmt::date(date) + u" · "_s + locale.toString(QTime(hour, minute), u"HH:mm"_s);
}

void ReservationsController::create(const QString& name, const QString& phone, const QString& partySize,
                                    const QDate& date, int hour, int minute)
{
    createAsync(name, phone, partySize, date, QTime(hour, minute));
}

// Checks only that there is a name, then leaves the writing and its busy state to runWrite(). On
// success the created signal and the message come first and the list is reloaded afterwards, so
// the page need not wait for the second request.
QCoro::Task<bool> ReservationsController::createAsync(QString name, QString phone, QString partySize, QDate date,
                                                      QTime time)
{
    if (busy())
        co_return false;
    if (name.trimmed().isEmpty()) {
        showError(t(u"auto.enter_customer_name"_s));
        co_return false;
    }
    QPointer<ReservationsController> self(this);
    // The body is built while the lambda is being made, before any wait, so the request carries
    // the values as they were when the button was pressed.
    const bool ok = co_await runWrite(
        [body = reservationBody(name, phone, partySize, date, time)]() -> QCoro::Task<> {
            co_await RestaurantReservationsApi(ApiClient::instance()).create(body);
        },
        {.wordFailure = reservationFailure,
            .done =
                [this] {
                    emit created();
                    showSuccess(t(u"auto.reservation_created"_s));
                }});
    // Loading touches members, so the controller has to be still there after the write; ok alone
    // does not show that.
    if (ok && self)
        co_await loadAsync();
    co_return ok;
}

// --- Reports --------------------------------------------------------------------------

QString ReportRange::text() const
{
    // Both days are written out even when they are the same: a single day reads
    // "2025-03-09..2025-03-09".
    return first.toString(u"yyyy-MM-dd"_s) + u".."_s + last.toString(u"yyyy-MM-dd"_s);
}

namespace restaurant_admin_controllers {

// The day comes from BusinessDay and not from the calendar date of the clock, so the presets count
// from the same day that the business day rules give.
QDate reportToday()
{
    return BusinessDay::dayOf(Platform::clock().now());
}

// Only the three types listed have a translation key here. Another type is shown as the server
// wrote it, which avoids looking up a key built from an unknown word.
QString orderTypeLabel(const QString& type)
{
    if (type == u"dine_in"_s || type == u"takeaway"_s || type == u"delivery"_s)
        return Localization::instance().t(u"restaurant_admin."_s + type);
    return type;
}

} // namespace restaurant_admin_controllers

// The range and both result objects are set up before refresh(), because the loads copy m_range as
// they start and write into the objects behind m_sales and m_waiters.
RestaurantReportsController::RestaurantReportsController(QObject* parent)
    : FormController(parent), m_range(ReportRange::today(reportToday())),
      m_sales(std::make_unique<RestaurantSalesReport>()), m_waiters(std::make_unique<std::vector<WaiterRow>>())
{
    refresh();
}

RestaurantReportsController::~RestaurantReportsController() = default;

QDate RestaurantReportsController::from() const { return m_range.first; }
QDate RestaurantReportsController::to() const { return m_range.last; }
QDateTime RestaurantReportsController::fromValue() const { return BusinessDay::pickerValue(m_range.first); }
QDateTime RestaurantReportsController::toValue() const { return BusinessDay::pickerValue(m_range.last); }
ReportRange RestaurantReportsController::range() const { return m_range; }

// Both figures must be zero: a day with orders that add up to nothing still has something to
// report.
bool RestaurantReportsController::salesEmpty() const
{
    return m_sales->orderCount == 0 && m_sales->salesTotal == 0;
}

QVariantMap RestaurantReportsController::sales() const
{
    const RestaurantSalesReport& r = *m_sales;
    QVariantList byType, byDay, topItems;
    for (const auto& row : r.byType)
        byType << QVariantMap{{u"label"_s, orderTypeLabel(row.orderType)}, {u"count"_s, row.count}, {u"total"_s, row.total}};
    for (const auto& row : r.byDay)
        {
            // The day in the shared form and the page's digits; one in no known form as it came.
            const QDate day = QDate::fromString(row.date.left(10), Qt::ISODate);
            // The first ten characters are enough for the day, so "2025-03-09T00:00:00" is read as
            // "2025-03-09". The fallback shows the whole text, not the shortened one.
            byDay << QVariantMap{{u"label"_s, day.isValid() ? Fmt::date(day) : Fmt::localiseDigits(row.date)},
                {u"count"_s, row.count}, {u"total"_s, row.total}};
        }
    for (const auto& row : r.topItems)
        topItems << QVariantMap{{u"label"_s, row.name}, {u"qty"_s, row.qty}, {u"total"_s, row.total}};
    return {{u"salesTotal"_s, r.salesTotal}, {u"orderCount"_s, r.orderCount}, {u"avgOrder"_s, r.avgOrder},
        {u"byType"_s, byType}, {u"byDay"_s, byDay}, {u"topItems"_s, topItems},
        // One day is the whole range: the daily section would repeat the total.
        {u"showDaily"_s, r.byDay.size() > 1}};
}

// Adds up all rows, those without a waiter's name included, so that the shares in waiters() are
// parts of the same whole.
double RestaurantReportsController::waitersTotal() const
{
    double sum = 0;
    for (const WaiterRow& w : *m_waiters)
        sum += w.totalSales;
    return sum;
}

// Rows are numbered from 1 in the order they were received. The share is a fraction, not a
// percentage: sales of 300 and 100 give 0.75 and 0.25. With a total of zero each share is 0, which
// avoids dividing by it.
QVariantList RestaurantReportsController::waiters() const
{
    const double sum = waitersTotal();
    QVariantList out;
    int number = 0;
    for (const WaiterRow& w : *m_waiters)
        out << QVariantMap{{u"number"_s, Fmt::count(++number)},
            {u"name"_s, w.unnamed ? t(u"restaurant_admin.unknown_waiter"_s) : w.waiterName},
            {u"orderCount"_s, w.orderCount}, {u"totalSales"_s, w.totalSales},
            {u"share"_s, sum == 0 ? 0.0 : w.totalSales / sum}};
    return out;
}

// The range is stored before refresh(), since each load copies it when it starts. The signal goes
// out first, so the page can show the new dates while the figures are still on their way.
void RestaurantReportsController::setRange(const QString& preset, ReportRange range)
{
    m_preset = preset;
    m_range = range;
    emit rangeChanged();
    refresh();
}

// A known key works out its dates from the current day on every press, so choosing "today" again
// after the day has changed moves the range and reloads.
void RestaurantReportsController::setPreset(const QString& key)
{
    const QDate now = reportToday();
    if (key == u"today"_s)
        setRange(key, ReportRange::today(now));
    else if (key == u"week"_s)
        setRange(key, ReportRange::lastDays(now));
    else if (key == u"month"_s)
        setRange(key, ReportRange::thisMonth(now));
    else if (m_preset != key) {
        // Any other key, such as "custom", only changes the marked choice. Dates and figures stay
        // until setCustomRange() brings two days.
        m_preset = key;
        emit rangeChanged();
    }
}

void RestaurantReportsController::setCustomRange(const QDate& first, const QDate& last)
{
    if (!first.isValid() || !last.isValid())
        return;
    // Days picked in reverse are swapped: 31 March to 1 March becomes 1 March to 31 March, so
    // first is never after last.
    setRange(u"custom"_s, first <= last ? ReportRange{first, last} : ReportRange{last, first});
}

// The two reports load side by side, each with its own load state and signal. One can fail or be
// retried while the other stays on the screen.
void RestaurantReportsController::refresh()
{
    loadSalesAsync();
    loadWaitersAsync();
}

void RestaurantReportsController::retrySales() { loadSalesAsync(); }
void RestaurantReportsController::retryWaiters() { loadWaitersAsync(); }

// The range is copied into the request, so picking other dates while it waits cannot mix the start
// of one range with the end of another.
QCoro::Task<> RestaurantReportsController::loadSalesAsync()
{
    return loadInto(
        this, &m_salesLoad, m_sales.get(),
        [range = m_range]() -> QCoro::Task<RestaurantSalesReport> {
            co_return co_await RestaurantMenuApi(ApiClient::instance()).salesReport(range.first, range.last);
        },
        {.permission = u"reports.sales.view"_s, .wordError = loadFailure(u"restaurant_admin.reports_need_internet"_s),
            .changed = [this] { emit salesChanged(); }});
}

// Asks for the same permission as the sales report, so a user sees both sections or neither as far
// as access goes.
QCoro::Task<> RestaurantReportsController::loadWaitersAsync()
{
    return loadInto(
        this, &m_waitersLoad, m_waiters.get(),
        [range = m_range]() -> QCoro::Task<std::vector<WaiterRow>> {
            co_return co_await RestaurantMenuApi(ApiClient::instance()).waiterReport(range.first, range.last);
        },
        {.permission = u"reports.sales.view"_s, .wordError = loadFailure(u"restaurant_admin.reports_need_internet"_s),
            .changed = [this] { emit waitersChanged(); }});
}

} // namespace brovan
