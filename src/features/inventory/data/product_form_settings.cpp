/*
 * Reads the product form's settings out of a settings answer. ProductFormSettings::fromAnswer
 * finds the object that holds them, passes its sections to ProductSettings and UnitSettingsData,
 * and reads the remaining values itself. UnitSettingsData can also be written back as JSON.
 */
#include "features/inventory/data/product_form_settings.h"

#include "features/inventory/data/catalogue_json.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace CatalogueJson;

ProductSettings ProductSettings::fromJson(const QJsonObject& o)
{
    ProductSettings s;
    // A switch the answer leaves out keeps its default: on, but for bilingual names.
    readJsonMembers<CatalogueReads>(o, s,
        {{u"inventoryTrackingEnabled", &ProductSettings::inventoryTrackingEnabled},
            {u"multipleUnitsEnabled", &ProductSettings::multipleUnitsEnabled},
            {u"customUnitsEnabled", &ProductSettings::customUnitsEnabled},
            {u"productTaxEnabled", &ProductSettings::productTaxEnabled},
            {u"businessFieldsEnabled", &ProductSettings::businessFieldsEnabled},
            {u"barcodeEnabled", &ProductSettings::barcodeEnabled},
            {u"bilingualNameEnabled", &ProductSettings::bilingualNameEnabled},
            {u"wholesalePriceEnabled", &ProductSettings::wholesalePriceEnabled},
            {u"brandEnabled", &ProductSettings::brandEnabled}, {u"skuEnabled", &ProductSettings::skuEnabled},
            {u"reorderLevelEnabled", &ProductSettings::reorderLevelEnabled},
            {u"statusEnabled", &ProductSettings::statusEnabled}});
    return s;
}

namespace {

// A missing or null factor counts as 1. Any other value that is not a number, such as the text
// "12", throws CatalogueFormatError; nothing here catches it, so one such conversion ends the
// whole fromAnswer call.
Conversion conversionFromJson(const QJsonObject& o)
{
    Conversion c;
    c.fromUnit = text(o, u"fromUnit"_s);
    c.toUnit = text(o, u"toUnit"_s);
    const QJsonValue f = o.value(u"factor"_s);
    if (f.isNull() || f.isUndefined())
        c.factor = 1;
    else if (f.isDouble())
        c.factor = number(f);
    else
        throw CatalogueFormatError(u"a conversion \"factor\" is not a number"_s);
    return c;
}

} // namespace

UnitSettingsData UnitSettingsData::fromJson(const QJsonValue& v)
{
    UnitSettingsData d;
    // Anything but an object, a missing section included, gives empty lists and no error.
    if (!v.isObject())
        return d;
    const QJsonObject o = v.toObject();
    for (const QJsonValue& e : listOrNull(o.value(u"units"_s), u"\"units\""_s))
        d.units.append(textForm(e));
    // A conversion that is not an object is dropped, while each entry of "units" above is taken in
    // its text form.
    for (const QJsonValue& e : listOrNull(o.value(u"conversions"_s), u"\"conversions\""_s))
        if (e.isObject())
            d.conversions.append(conversionFromJson(e.toObject()));
    return d;
}

// The factor is written every time, so a conversion read without one goes out with a factor of 1.
QJsonObject UnitSettingsData::toJson() const
{
    QJsonArray list;
    for (const Conversion& c : conversions)
        list.append(QJsonObject{{u"fromUnit"_s, c.fromUnit}, {u"toUnit"_s, c.toUnit}, {u"factor"_s, c.factor}});
    return QJsonObject{{u"units"_s, QJsonArray::fromStringList(units)}, {u"conversions"_s, list}};
}

ProductFormSettings ProductFormSettings::fromAnswer(const QJsonValue& unwrapped)
{
    QJsonObject o;
    if (unwrapped.isObject()) {
        o = unwrapped.toObject();
        // The settings may sit one level down: in {"data": {"taxEnabled": false}} the inner object
        // is read and the keys beside "data" are ignored. A "data" that is not an object leaves
        // the outer one in use. When the answer itself is no object, o stays empty and the reads
        // below find each key missing.
        if (const QJsonValue inner = o.value(u"data"_s); inner.isObject())
            o = inner.toObject();
    }
    ProductFormSettings s;
    const QJsonValue ps = o.value(u"productSettings"_s);
    // An empty object stands in for a missing section, so the switches keep their defaults.
    s.productSettings = ProductSettings::fromJson(ps.isObject() ? ps.toObject() : QJsonObject());
    s.unitSettings = UnitSettingsData::fromJson(o.value(u"unitSettings"_s));
    // The fallback repeats the default of the businessType member; change the two together.
    s.businessType = optionalText(o, u"businessType"_s).value_or(u"general"_s);
    for (const QJsonValue& e : listOrNull(o.value(u"businessProfiles"_s), u"\"businessProfiles\""_s))
        s.businessProfiles.append(textForm(e));
    s.taxEnabled = boolean(o, u"taxEnabled"_s, true);
    s.defaultVatRate = number(o.value(u"defaultVatRate"_s));
    return s;
}

} // namespace brovan
