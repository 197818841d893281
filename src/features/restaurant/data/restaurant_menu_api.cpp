/*
 * Calls the restaurant endpoints for menu details, modifiers, reports and reservations, and turns
 * their JSON into typed values. Each read awaits the client, then passes the body to a parser that
 * needs no network. The menu and report parsers throw JsonFormatError on a wrong outer shape,
 * while odd single values fall back to defaults. Writes other than saveMenuMeta drop the answer,
 * so a caller has to load again to see what the server holds. The last two functions turn a caught
 * failure into a text for the user.
 */
#include "features/restaurant/data/restaurant_menu_api.h"

#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/api_error.h"
#include "core/network/json_put.h"
#include "core/network/json_read.h"
#include "core/network/path_segment.h"
#include "core/network/read_failure.h"
#include "core/utils/typed_number.h"

#include <QJsonArray>
#include <QUrlQuery>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace restaurant_envelope {

// Peels at most one more "data" layer after the client's own unwrapping: if {"data": [..]} is
// left, the list inside is returned. Fields beside that "data" are lost.
QJsonValue inner(const QJsonValue& body)
{
    QJsonValue v = ApiClient::unwrap(body);
    if (v.isObject() && v.toObject().contains(u"data"_s))
        v = v.toObject().value(u"data"_s);
    return v;
}

// No value means no rows, but a value of another type throws, so a malformed answer is not
// mistaken for an empty list. Elements that are not objects are skipped, so there can be fewer
// rows than elements.
QList<QJsonObject> asRows(const QJsonValue& value)
{
    if (value.isNull() || value.isUndefined())
        return {};
    if (!value.isArray())
        throw JsonFormatError(u"a list was expected in the answer"_s);
    QList<QJsonObject> rows;
    for (const QJsonValue& e : value.toArray())
        if (e.isObject())
            rows << e.toObject();
    return rows;
}

// Accepts numbers sent as text: " 12.5 " gives 12.5. Null, letters, an empty text and "inf" all
// give 0, so sums over the result stay finite-valued at the input.
double num(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const double parsed = (value.isNull() || value.isUndefined() ? QString() : JsonRead::textForm(value)).trimmed().toDouble(&ok);
    return ok && std::isfinite(parsed) ? parsed : 0.0;
}

} // namespace restaurant_envelope

namespace restaurant_menu_api {

// The fallback stands in for a missing or null value only; an empty text that was sent does not
// trigger it.
QString textOr(const QJsonValue& v, const QString& fallback = {})
{
    return v.isNull() || v.isUndefined() ? fallback : JsonRead::textForm(v);
}

// The rows of an answer that keeps its list under `key` when it is an object, or is
// the list itself.
QList<QJsonObject> rowsUnder(const QJsonValue& body, const QString& key)
{
    QJsonValue v = restaurant_envelope::inner(body);
    // An object without the key gives undefined here, which asRows reads as an empty list, not as
    // an error.
    if (v.isObject())
        v = v.toObject().value(key);
    return restaurant_envelope::asRows(v);
}

} // namespace restaurant_menu_api

using namespace restaurant_menu_api;

MenuMeta MenuMeta::fromJson(const QJsonObject& o)
{
    MenuMeta m;
    m.productId = textOr(o.value(u"productId"_s));
    // The two flags lean opposite ways when the value is missing or no boolean: a dish counts as
    // not vegetarian, yet as available. Only a literal false takes it off the menu.
    m.isVeg = o.value(u"isVeg"_s).isBool() && o.value(u"isVeg"_s).toBool();
    m.available = !(o.value(u"available"_s).isBool() && !o.value(u"available"_s).toBool());
    const QString prep = textOr(o.value(u"prepTime"_s));
    // Left unset when missing or empty, so an empty text never reaches the reader as a preparation
    // time.
    if (!prep.isEmpty())
        m.prepTime = prep;
    return m;
}

QJsonObject MenuMetaChange::toJson() const
{
    QJsonObject o;
    insertIfSet(o, u"isVeg"_s, isVeg);
    insertIfSet(o, u"available"_s, available);
    insertIfSet(o, u"prepTime"_s, prepTime);
    return o;
}

AdminModifierOption AdminModifierOption::fromJson(const QJsonObject& o)
{
    // A price that cannot be read becomes 0 and the option is still listed.
    return {textOr(o.value(u"id"_s)), textOr(o.value(u"name"_s)), restaurant_envelope::num(o.value(u"price"_s))};
}

AdminModifierGroup AdminModifierGroup::fromJson(const QJsonObject& o)
{
    AdminModifierGroup g;
    g.id = textOr(o.value(u"id"_s));
    g.name = textOr(o.value(u"name"_s));
    g.selectionType = textOr(o.value(u"selectionType"_s), u"single"_s);
    g.required = o.value(u"required"_s).isBool() && o.value(u"required"_s).toBool();
    // toArray() gives an empty array for any other type, so a group with malformed options or
    // dishes still loads, unlike the outer list, which throws.
    for (const QJsonValue& e : o.value(u"options"_s).toArray())
        if (e.isObject())
            g.options.push_back(AdminModifierOption::fromJson(e.toObject()));
    // The dishes as ids, or as objects with their id.
    for (const QJsonValue& e : o.value(u"productIds"_s).toArray()) {
        // An entry 7 and an entry {"id": 7} give the same id. Null entries and objects without an
        // id come out empty and are dropped.
        const QString id = e.isObject() ? textOr(e.toObject().value(u"id"_s)) : textOr(e);
        if (!id.isEmpty())
            g.productIds.push_back(id);
    }
    return g;
}

QMap<QString, MenuMeta> RestaurantMenuApi::menuMetaOf(const QJsonValue& body)
{
    QMap<QString, MenuMeta> out;
    for (const QJsonObject& row : restaurant_envelope::asRows(restaurant_envelope::inner(body))) {
        const QJsonValue id = row.value(u"productId"_s);
        // A row without a product id has nothing to be looked up by and is left out. When two rows
        // share an id, the later one replaces the earlier.
        if (id.isNull() || id.isUndefined())
            continue;
        out.insert(JsonRead::textForm(id), MenuMeta::fromJson(row));
    }
    return out;
}

std::vector<AdminModifierGroup> RestaurantMenuApi::modifiersOf(const QJsonValue& body)
{
    std::vector<AdminModifierGroup> groups;
    for (const QJsonObject& row : rowsUnder(body, u"groups"_s))
        groups.push_back(AdminModifierGroup::fromJson(row));
    return groups;
}

MenuMeta RestaurantMenuApi::savedMetaOf(const QJsonValue& body)
{
    const QJsonValue v = restaurant_envelope::inner(body);
    // Unlike the list parsers, this has no empty result to fall back on: the caller expects the
    // saved entry, so an answer without one counts as a failure.
    if (!v.isObject())
        throw JsonFormatError(u"the saved menu entry is not an object"_s);
    return MenuMeta::fromJson(v.toObject());
}

QJsonObject RestaurantMenuApi::groupBody(const QString& name, bool required, const QString& selectionType)
{
    // Shared by create and update, so an update sends all three fields and the caller must pass
    // the current value of those it does not change.
    return {{u"name"_s, name}, {u"selectionType"_s, selectionType}, {u"required"_s, required}};
}

QJsonObject RestaurantMenuApi::optionBody(const QString& name, double price)
{
    return {{u"name"_s, name}, {u"price"_s, price}};
}

QCoro::Task<QMap<QString, MenuMeta>> RestaurantMenuApi::menuMeta()
{
    // The pointer is copied into the coroutine's frame, so m_client is not read again after the
    // wait. The other calls here follow the same pattern.
    ApiClient* client = m_client;
    const ApiResponse r = co_await client->getData(u"/restaurant/menu-meta"_s);
    co_return menuMetaOf(r.body);
}

// The arguments are taken by value because a coroutine's frame keeps its own copies; references to
// a caller's temporaries could dangle across the wait. The result is the entry as the server
// answered it, not the change that was sent.
QCoro::Task<MenuMeta> RestaurantMenuApi::saveMenuMeta(QString productRemoteId, MenuMetaChange change)
{
    ApiClient* client = m_client;
    ApiRequest request;
    request.method = "PUT";
    request.path = u"/restaurant/menu-meta/"_s + pathSegment(productRemoteId);
    request.json = change.toJson();
    const ApiResponse r = co_await client->send(std::move(request));
    co_return savedMetaOf(r.body);
}

QCoro::Task<std::vector<AdminModifierGroup>> RestaurantMenuApi::modifiers()
{
    ApiClient* client = m_client;
    const ApiResponse r = co_await client->getData(u"/restaurant/modifiers"_s);
    co_return modifiersOf(r.body);
}

QCoro::Task<> RestaurantMenuApi::createGroup(QString name, bool required, QString selectionType)
{
    ApiClient* client = m_client;
    // The answer is not read, so the new group's id becomes known only by loading modifiers()
    // again. A failure leaves through the co_await as an exception.
    co_await client->postData(u"/restaurant/modifier-groups"_s, groupBody(name, required, selectionType));
}

QCoro::Task<> RestaurantMenuApi::updateGroup(QString groupId, QString name, bool required, QString selectionType)
{
    ApiClient* client = m_client;
    co_await client->patchData(u"/restaurant/modifier-groups/"_s + pathSegment(groupId), groupBody(name, required, selectionType));
}

QCoro::Task<> RestaurantMenuApi::deleteGroup(QString groupId)
{
    ApiClient* client = m_client;
    co_await client->deleteData(u"/restaurant/modifier-groups/"_s + pathSegment(groupId));
}

QCoro::Task<> RestaurantMenuApi::createOption(QString groupId, QString name, double price)
{
    ApiClient* client = m_client;
    // Creating needs the group in the path; updating and deleting an option go by the option's id
    // alone.
    co_await client->postData(u"/restaurant/modifier-groups/"_s + pathSegment(groupId) + u"/options"_s, optionBody(name, price));
}

QCoro::Task<> RestaurantMenuApi::updateOption(QString optionId, QString name, double price)
{
    ApiClient* client = m_client;
    co_await client->patchData(u"/restaurant/modifier-options/"_s + pathSegment(optionId), optionBody(name, price));
}

QCoro::Task<> RestaurantMenuApi::deleteOption(QString optionId)
{
    ApiClient* client = m_client;
    co_await client->deleteData(u"/restaurant/modifier-options/"_s + pathSegment(optionId));
}

// --- Reports --------------------------------------------------------------------------

namespace restaurant_menu_api {

int wholeOf(const QJsonValue& v)
{
    // Cuts towards zero, so 12.9 gives 12 and -3.7 gives -3. Beyond two billion either way the
    // result is 0, since converting a double that does not fit an int is undefined: 3e9 gives 0.
    const double d = std::trunc(restaurant_envelope::num(v));
    return d > 2e9 || d < -2e9 ? 0 : int(d);
}

} // namespace restaurant_menu_api

RestaurantSalesReport RestaurantSalesReport::fromJson(const QJsonObject& o)
{
    using restaurant_envelope::asRows;
    using restaurant_envelope::num;
    RestaurantSalesReport r;
    r.salesTotal = num(o.value(u"salesTotal"_s));
    r.orderCount = wholeOf(o.value(u"orderCount"_s));
    r.avgOrder = num(o.value(u"avgOrder"_s));
    // A missing breakdown leaves its list empty, but one that is present and not a list throws and
    // fails the whole report.
    for (const QJsonObject& row : asRows(o.value(u"byType"_s)))
        r.byType.push_back({textOr(row.value(u"orderType"_s)), wholeOf(row.value(u"count"_s)), num(row.value(u"total"_s))});
    for (const QJsonObject& row : asRows(o.value(u"byDay"_s)))
        r.byDay.push_back({textOr(row.value(u"date"_s)), wholeOf(row.value(u"count"_s)), num(row.value(u"total"_s))});
    // The quantity stays a double, so 1.5 of an item is kept, where the order counts above are cut
    // to whole numbers.
    for (const QJsonObject& row : asRows(o.value(u"topItems"_s)))
        r.topItems.push_back({textOr(row.value(u"name"_s)), num(row.value(u"qty"_s)), num(row.value(u"total"_s))});
    return r;
}

WaiterRow WaiterRow::fromJson(const QJsonObject& o)
{
    const QJsonValue name = o.value(u"waiterName"_s);
    // The second value records that the name was missing, so a reader can tell the fallback word
    // from a waiter who really has that name. An empty name counts as given.
    return {textOr(name, u"অজানা"_s), name.isNull() || name.isUndefined(), wholeOf(o.value(u"orderCount"_s)),
        restaurant_envelope::num(o.value(u"totalSales"_s))};
}

RestaurantSalesReport RestaurantMenuApi::salesReportOf(const QJsonValue& body)
{
    const QJsonValue v = restaurant_envelope::inner(body);
    if (!v.isObject())
        throw JsonFormatError(u"the sales report is not an object"_s);
    return RestaurantSalesReport::fromJson(v.toObject());
}

std::vector<WaiterRow> RestaurantMenuApi::waiterReportOf(const QJsonValue& body)
{
    std::vector<WaiterRow> rows;
    for (const QJsonObject& row : rowsUnder(body, u"rows"_s))
        rows.push_back(WaiterRow::fromJson(row));
    return rows;
}

QList<std::pair<QString, QString>> RestaurantMenuApi::reportQuery(QDate from, QDate to)
{
    // The fixed pattern keeps the dates independent of the user's language. An invalid date
    // becomes an empty text and is still sent.
    return {{u"from"_s, from.toString(u"yyyy-MM-dd"_s)}, {u"to"_s, to.toString(u"yyyy-MM-dd"_s)}};
}

namespace restaurant_menu_api {

QUrlQuery reportUrlQuery(QDate from, QDate to)
{
    QUrlQuery q;
    // Both reports build their query here, so the same pair of dates asks for the same period in
    // each.
    q.setQueryItems(RestaurantMenuApi::reportQuery(from, to));
    return q;
}

} // namespace restaurant_menu_api

QCoro::Task<RestaurantSalesReport> RestaurantMenuApi::salesReport(QDate from, QDate to)
{
    ApiClient* client = m_client;
    const ApiResponse r = co_await client->getData(u"/restaurant/reports"_s, reportUrlQuery(from, to));
    co_return salesReportOf(r.body);
}

QCoro::Task<std::vector<WaiterRow>> RestaurantMenuApi::waiterReport(QDate from, QDate to)
{
    ApiClient* client = m_client;
    const ApiResponse r = co_await client->getData(u"/restaurant/reports/waiter"_s, reportUrlQuery(from, to));
    co_return waiterReportOf(r.body);
}

// --- Reservations ---------------------------------------------------------------------

RestaurantReservation RestaurantReservation::fromJson(const QJsonObject& o)
{
    RestaurantReservation r;
    r.id = textOr(o.value(u"id"_s));
    r.customerName = textOr(o.value(u"customerName"_s));
    const QJsonValue phone = o.value(u"customerPhone"_s);
    // Stays unset when the server has no phone, which keeps "none" apart from an empty text.
    if (!phone.isNull() && !phone.isUndefined())
        r.customerPhone = JsonRead::textForm(phone);
    // A whole number only: "4.5" or letters are no party size.
    bool ok = false;
    const QJsonValue size = o.value(u"partySize"_s);
    const int parsed = size.isNull() || size.isUndefined() ? 0 : JsonRead::textForm(size).trimmed().toInt(&ok);
    // Anything unreadable counts as one guest: "4" gives 4, while "4.5" and a missing size give 1,
    // as ok stays false when toInt is not run.
    r.partySize = ok ? parsed : 1;
    // Keeps the part before the "T", so "2030-05-01T18:00:00Z" gives "2030-05-01". No time zone is
    // applied, and a plain date passes unchanged.
    r.reservationDate = textOr(o.value(u"reservationDate"_s)).section(u'T', 0, 0);
    r.reservationTime = textOr(o.value(u"reservationTime"_s));
    r.status = textOr(o.value(u"status"_s), u"pending"_s);
    return r;
}

QJsonObject reservationBody(const QString& name, const QString& phone, const QString& partySize, QDate date, QTime time)
{
    QJsonObject o;
    o.insert(u"customerName"_s, name.trimmed());
    // A blank phone is left out of the body instead of being sent as an empty text.
    if (!phone.trimmed().isEmpty())
        o.insert(u"customerPhone"_s, phone.trimmed());
    // Read as every typed number is (the box shows Bengali digits on Bengali pages); a
    // text that is no whole number is the usual table for two.
    const std::optional<double> size = readTypedNumber(partySize.trimmed());
    // The bound keeps the conversion to int in range and also stops infinity, which equals its own
    // truncation. "4" gives 4; "2.5" and "1000000" give 2.
    const bool whole = size && *size == std::trunc(*size) && std::abs(*size) < 1e6;
    o.insert(u"partySize"_s, whole ? int(*size) : 2);
    o.insert(u"reservationDate"_s, date.toString(u"yyyy-MM-dd"_s));
    o.insert(u"reservationTime"_s, time.toString(u"HH:mm"_s));
    return o;
}

std::vector<RestaurantReservation> RestaurantReservationsApi::listOf(const QJsonValue& body)
{
    std::vector<RestaurantReservation> out;
    for (const QJsonObject& row : restaurant_envelope::asRows(JsonRead::dataList(ApiClient::unwrap(body))))
        out.push_back(RestaurantReservation::fromJson(row));
    return out;
}

QCoro::Task<std::vector<RestaurantReservation>> RestaurantReservationsApi::list()
{
    ApiClient* client = m_client;
    const ApiResponse r = co_await client->getData(u"/restaurant/reservations"_s);
    co_return listOf(r.body);
}

QCoro::Task<> RestaurantReservationsApi::setStatus(QString id, QString status)
{
    ApiClient* client = m_client;
    // Sends the status alone and does not check it here; the caller supplies a word the server
    // knows.
    co_await client->patchData(u"/restaurant/reservations/"_s + pathSegment(id), QJsonObject {{u"status"_s, status}});
}

QCoro::Task<> RestaurantReservationsApi::create(QJsonObject body)
{
    ApiClient* client = m_client;
    // The body goes out as given, so trimming and defaults have to be settled beforehand, as
    // reservationBody does.
    co_await client->postData(u"/restaurant/reservations"_s, body);
}

// --- Failure texts --------------------------------------------------------------------

QString restaurantAdminSaveError(std::exception_ptr failure, const QString& noPermissionKey)
{
    const Localization& l = Localization::instance();
    try {
        // Rethrowing is how the stored exception's type is recovered. The pointer must not be
        // null, as rethrowing a null one is undefined.
        std::rethrow_exception(failure);
    } catch (const ApiError& e) {
        if (e.kind() == ApiError::Kind::Cancelled)
            return l.t(u"restaurant_admin.save_failed_retry"_s);
        // Checked before the server's message, so a refusal shows the caller's own permission text
        // even when the body carries words. A failure without a status counts as 0 and passes on.
        if (e.status().value_or(0) == 403)
            return l.t(noPermissionKey);
        const QJsonValue body = e.body();
        if (body.isObject()) {
            const QJsonValue message = body.toObject().value(u"message"_s);
            if (!message.isNull() && !message.isUndefined())
                return JsonRead::looseText(message);
        }
        // Reached by any other API failure without a message, so a server error with an empty body
        // reads as offline too.
        return l.t(u"restaurant_admin.save_failed_offline"_s);
    } catch (...) {
        return l.t(u"restaurant_admin.save_failed_retry"_s);
    }
}

QString restaurantAdminLoadError(std::exception_ptr failure, const QString& needsInternetKey)
{
    try {
        return readFailureText(failure, needsInternetKey);
    } catch (...) {
        // Catches whatever readFailureText throws instead of answering, so the screen still gets a
        // text; the wording is shared with failed saves.
        return Localization::instance().t(u"restaurant_admin.save_failed_retry"_s);
    }
}

} // namespace brovan
