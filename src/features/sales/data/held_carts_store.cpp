/*
 * Turns parked sales into JSON and back, and keeps them as one array under a preference key of the
 * current database scope. Nothing is cached: a hold or a removal reads the whole array, changes it
 * and writes it back. Failures have two levels: a value that is no array throws before anything is
 * written, while an element that does not parse is only counted on load and carried along on
 * removal.
 */
#include "features/sales/data/held_carts_store.h"

#include "core/database/company_store.h"
#include "core/database/db_scope.h"
#include "core/utils/rounding.h"
#include "platform/platform.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <chrono>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// Carries no zone offset, so the ISO parse in fromJson takes the text as local time; toJson must
// convert to local time before it formats.
const QString kHeldCreatedAtFormat = u"yyyy-MM-ddTHH:mm:ss.zzz"_s;

[[noreturn]] void heldCartBad(const char* what)
{
    throw HeldCartsError(std::string("a held cart has a wrong member: ") + what);
}

// Absent and null both mean "not set". A number written as text, such as "12", is refused rather
// than converted.
std::optional<double> heldNumberOrNull(const QJsonValue& v, const char* what)
{
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    if (!v.isDouble())
        heldCartBad(what);
    return v.toDouble();
}

} // namespace

QJsonObject HeldCart::toJson() const
{
    QJsonArray lines;
    for (const Item& i : items)
        lines.append(QJsonObject{{u"productId"_s, i.productId}, {u"name"_s, i.name}, {u"qty"_s, i.qty},
            {u"price"_s, i.price}, {u"vatRate"_s, i.vatRate}});
    // Kept as the machine's wall time, as it is read back: a moment held in another zone
    // (the company's) would otherwise come back hours off.
    return QJsonObject{{u"key"_s, key}, {u"createdAt"_s, createdAt.toLocalTime().toString(kHeldCreatedAtFormat)},
        {u"customerName"_s, customerName ? QJsonValue(*customerName) : QJsonValue()},
        {u"customerId"_s, customerId ? QJsonValue(*customerId) : QJsonValue()}, {u"items"_s, lines},
        {u"discount"_s, discount}};
}

// A wrong kind of key, customer, item list or discount refuses the whole cart; a bad time or line
// member falls back to a default, so the cart can still be recalled.
HeldCart HeldCart::fromJson(const QJsonObject& o)
{
    HeldCart cart;
    if (!o.value(u"key"_s).isString())
        heldCartBad("key");
    cart.key = o.value(u"key"_s).toString();
    cart.createdAt = QDateTime::fromString(o.value(u"createdAt"_s).toString(), Qt::ISODateWithMs);
    if (!cart.createdAt.isValid())
        cart.createdAt = Platform::clock().now();
    const QJsonValue name = o.value(u"customerName"_s);
    if (name.isString())
        cart.customerName = name.toString();
    else if (!name.isNull() && !name.isUndefined())
        heldCartBad("customerName");
    if (const auto id = heldNumberOrNull(o.value(u"customerId"_s), "customerId")) {
        // Through the held conversion: a plain cast of an id past the type (1e300 in a
        // damaged file) would be undefined.
        const qint64 whole = Rounding::truncated(*id);
        // Refuses a fraction: 12.5 truncates to 12, which differs from 12.5, so the cart is not
        // tied to customer 12.
        if (*id != double(whole))
            heldCartBad("customerId");
        cart.customerId = whole;
    }
    const QJsonValue items = o.value(u"items"_s);
    if (!items.isArray() && !items.isNull() && !items.isUndefined())
        heldCartBad("items");
    for (const QJsonValue& v : items.toArray()) {
        const QJsonObject line = v.toObject();
        Item item;
        // A line without a readable product id is kept with id 0: recall skips it.
        const QJsonValue pid = line.value(u"productId"_s);
        item.productId = pid.isDouble() ? Rounding::truncated(pid.toDouble()) : 0;
        item.name = line.value(u"name"_s).toString();
        item.qty = line.value(u"qty"_s).toDouble();
        item.price = line.value(u"price"_s).toDouble();
        item.vatRate = line.value(u"vatRate"_s).toDouble();
        cart.items.push_back(item);
    }
    cart.discount = heldNumberOrNull(o.value(u"discount"_s), "discount").value_or(0);
    return cart;
}

double HeldCart::itemsTotal() const
{
    double sum = 0;
    for (const Item& i : items)
        sum += i.qty * i.price;
    return sum;
}

QString HeldCartsStore::storeKey()
{
    return QString::fromLatin1(keyPrefix) + u"_"_s + currentDbScope().digest();
}

namespace {

// The stored list as it stands, elements that cannot be read included.
QJsonArray heldStoredArray()
{
    // A missing or blank value is an empty list, so the first hold in a scope starts a new array
    // instead of failing.
    const std::optional<QString> text = companyStore().getString(HeldCartsStore::storeKey());
    if (!text || text->trimmed().isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw HeldCartsError("the held carts are not a readable list");
    return doc.array();
}

// Turns only HeldCartsError into "unreadable"; any other exception still reaches the caller.
std::optional<HeldCart> heldReadable(const QJsonValue& v)
{
    if (!v.isObject())
        return std::nullopt;
    try {
        return HeldCart::fromJson(v.toObject());
    } catch (const HeldCartsError&) {
        return std::nullopt;
    }
}

void heldSaveArray(const QJsonArray& list)
{
    const QString text = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    if (!companyStore().setString(HeldCartsStore::storeKey(), text))
        throw HeldCartsError("the held carts could not be stored");
}

} // namespace

HeldCartsStore::Loaded HeldCartsStore::load()
{
    Loaded out;
    for (const QJsonValue& v : heldStoredArray()) {
        if (auto cart = heldReadable(v))
            out.carts.push_back(std::move(*cart));
        else
            ++out.skipped;
    }
    return out;
}

// Both rewrite the stored list element by element: one that cannot be read today (a
// newer program's, a hand edit) is left exactly as it was, never dropped.
void HeldCartsStore::hold(const HeldCart& cart)
{
    // Keys are not compared here: a cart held twice under one key is stored twice, and remove then
    // drops both.
    QJsonArray list = heldStoredArray();
    list.append(cart.toJson());
    heldSaveArray(list);
}

void HeldCartsStore::remove(const QString& key)
{
    const QJsonArray stored = heldStoredArray();
    QJsonArray kept;
    for (const QJsonValue& v : stored) {
        const auto cart = heldReadable(v);
        // An unreadable element has no key to compare, so it is kept whatever key is asked for.
        if (!cart || cart->key != key)
            kept.append(v);
    }
    heldSaveArray(kept);
}

void HeldCartsStore::wipeScopeOfDatabase(const QString& databaseFile)
{
    // Must spell the key exactly as storeKey does, only with the digest taken from the given file
    // instead of the current scope.
    companyStore().remove(QString::fromLatin1(keyPrefix) + u"_"_s + scopeDigestOfDatabaseFile(databaseFile));
}

QString HeldCartsStore::newKey()
{
    static qint64 last = 0;
    using namespace std::chrono;
    qint64 micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // Covers two calls within one microsecond and a clock set back: after 1000, a reading of 1000
    // or 900 gives 1001.
    if (micros <= last)
        micros = last + 1;
    last = micros;
    return u"hold_"_s + QString::number(micros);
}

} // namespace brovan
