/*
 * Turns the server's settings answer into column values and writes them to the local settings row.
 * settingsOf finds the object inside the answer, columnsFrom maps its keys to a list of column and
 * value pairs, and apply builds one UPDATE from that list. A column that is not in the list is not
 * touched, so leaving a pair out is how a local value is kept.
 */
#include "core/sync/pull/settings_pull.h"

#include "core/database/db_connection.h"
#include "core/sync/apply/json_coerce.h"
#include "core/sync/push/sync_helpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// The text true is cut out of [true], and a string keeps its quotes: "a" comes out of ["a"].
// Objects and lists pass through the same way.
QString jsonEncoded(const QJsonValue& v)
{
    // Scalars are no documents for Qt: encode inside a list and strip the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// The text form is compared exactly, so a JSON true, the number 1 and their string forms can all
// be read, while any other text gives none rather than false.
std::optional<bool> switchValue(const QJsonValue& v)
{
    const auto text = jsonTextForm(v);
    if (!text)
        return std::nullopt;
    if (*text == u"true"_s || *text == u"1"_s)
        return true;
    if (*text == u"false"_s || *text == u"0"_s)
        return false;
    return std::nullopt;
}

std::optional<double> rateValue(const QJsonValue& v)
{
    const auto text = jsonTextForm(v);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double d = text->trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// 4 gives 4, 4.5 fails the whole-number test and 13 the range. Both tests come before the cast, so
// the cast to int loses nothing.
std::optional<int> monthValue(const QJsonValue& v)
{
    const auto d = rateValue(v);
    if (!d || *d != std::trunc(*d) || *d < 1 || *d > 12)
        return std::nullopt;
    return int(*d);
}

} // namespace

std::optional<QJsonObject> SettingsPull::settingsOf(const QJsonValue& body)
{
    QJsonValue v = body;
    // The first step takes any data value that is there, the second only an object. So
    // {"data":{"data":{"name":"A"}}} gives {"name":"A"}, while {"data":[1]} is unwrapped to a list
    // and gives none.
    if (v.isObject() && !isAbsent(v.toObject().value(u"data"_s)))
        v = v.toObject().value(u"data"_s);
    if (v.isObject() && v.toObject().value(u"data"_s).isObject())
        v = v.toObject().value(u"data"_s);
    if (!v.isObject())
        return std::nullopt;
    return v.toObject();
}

ColumnValues SettingsPull::columnsFrom(const QJsonObject& s)
{
    ColumnValues out;
    // A missing key has two outcomes: a null QVariant, which writes NULL to the column, or no pair
    // at all, which leaves the column out of the UPDATE.
    const auto text = [&](const char16_t* key, const char16_t* column, bool nullWhenMissing) {
        const QJsonValue v = s.value(QString::fromUtf16(key));
        if (isAbsent(v)) {
            if (nullWhenMissing)
                out.append({QString::fromUtf16(column), QVariant()});
            return;
        }
        out.append({QString::fromUtf16(column), coerceStr(v).value_or(QString())});
    };
    const auto keep = [&](const char16_t* key, const char16_t* column) { text(key, column, false); };
    const auto clear = [&](const char16_t* key, const char16_t* column) { text(key, column, true); };
    // A switch is taken only when the answer holds a readable one.
    const auto flag = [&](const char16_t* key, const char16_t* column) {
        if (const auto b = switchValue(s.value(QString::fromUtf16(key))))
            out.append({QString::fromUtf16(column), *b});
    };
    keep(u"name", u"company_name");
    keep(u"businessType", u"business_type");
    keep(u"tradeType", u"trade_type");
    clear(u"phone", u"phone");
    clear(u"email", u"email");
    clear(u"website", u"website");
    clear(u"address", u"address");
    keep(u"currency", u"currency");
    keep(u"dateFormat", u"date_format");
    keep(u"timeFormat", u"time_format");
    if (const auto month = monthValue(s.value(u"fiscalYearStartMonth"_s)))
        out.append({u"fiscal_year_start_month"_s, *month});
    clear(u"tinNumber", u"tin_number");
    clear(u"binNumber", u"bin_number");
    clear(u"tradeLicense", u"trade_license");
    flag(u"taxEnabled", u"tax_enabled");
    if (const auto rate = rateValue(s.value(u"defaultVatRate"_s)))
        out.append({u"default_vat_rate"_s, *rate});
    keep(u"invoicePrefix", u"invoice_prefix");
    clear(u"invoiceTerms", u"invoice_terms");
    flag(u"preventNegativeStock", u"prevent_negative_stock");
    flag(u"lowStockAlertEnabled", u"low_stock_alert_enabled");
    // These columns hold JSON text. The answer's value replaces the stored text as a whole;
    // nothing is merged key by key.
    for (const auto& [key, column] : {std::pair{u"featureFlags", u"feature_flags"}, {u"addons", u"addons"},
             {u"addonFeatures", u"addon_features"}}) {
        const QJsonValue v = s.value(QString::fromUtf16(key));
        if (!isAbsent(v))
            out.append({QString::fromUtf16(column), jsonEncoded(v)});
    }
    return out;
}

bool SettingsPull::apply(DbConnection& c, const ColumnValues& columns)
{
    return c.transaction([&](DbConnection& t) {
        // An empty list must stop here, since an UPDATE without assignments is not valid SQL.
        if (columns.isEmpty() || SyncHelpers::hasPendingUpload(t, {u"Settings"_s}, 1))
            return false;
        QStringList sets;
        QVariantList args;
        // Column names come from the fixed list above, never from the answer.
        for (const auto& [column, value] : columns) {
            // sets and args grow together, so the nth placeholder gets the nth value: phone and
            // currency give "SET phone = ?, currency = ?" with two arguments in that order.
            sets << column + u" = ?"_s;
            args << value;
        }
        t.execute(u"UPDATE app_settings SET "_s + sets.join(u", "_s) + u" WHERE id = 1"_s, args);
        return true;
    });
}

} // namespace brovan
