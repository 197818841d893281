/*
 * Holds the product form's rules: which units and extra fields a kind of business offers, how
 * units convert, and how an opening quantity is read. The fixed tables are function-local statics,
 * built on first use and only read afterwards. unitChoice merges the table's units with the
 * company's and the product's own, then collects the conversions that belong to the merged list;
 * conversionFactor and checkOpeningQuantity work on such a list of conversions, passed in by the
 * caller.
 */
#include "features/inventory/domain/product_form_rules.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace brovan::ProductFormRules {

namespace {

const QHash<QString, QStringList>& businessUnits()
{
    static const QHash<QString, QStringList> table{
        {u"general"_s, {u"পিস"_s, u"ডজন"_s, u"কেজি"_s, u"গ্রাম"_s, u"লিটার"_s, u"মিলি"_s, u"সেট"_s, u"কার্টন"_s, u"বস্তা"_s}},
        {u"retail"_s, {u"পিস"_s, u"ডজন"_s, u"হালি"_s, u"জোড়া"_s, u"সেট"_s, u"প্যাক"_s, u"কার্টন"_s}},
        {u"garments"_s, {u"গজ"_s, u"গিরা"_s, u"থান"_s, u"পিস"_s, u"ডজন"_s, u"মিটার"_s}},
        {u"grocery"_s, {u"কেজি"_s, u"গ্রাম"_s, u"মণ"_s, u"পোয়া"_s, u"সের"_s, u"লিটার"_s, u"মিলি"_s, u"পিস"_s, u"ডজন"_s, u"হালি"_s,
                          u"বস্তা"_s, u"খাঁচি"_s, u"আঁটি"_s}},
        {u"pharmacy"_s, {u"পিস"_s, u"পাতা"_s, u"বক্স"_s, u"বোতল"_s, u"মিলি"_s, u"প্যাক"_s}},
        {u"hospital"_s, {u"পিস"_s, u"বক্স"_s, u"বোতল"_s, u"মিলি"_s, u"লিটার"_s, u"পাতা"_s}},
        {u"mobile"_s, {u"পিস"_s, u"সেট"_s, u"বক্স"_s, u"কার্টন"_s}},
        {u"computer"_s, {u"পিস"_s, u"সেট"_s, u"বক্স"_s, u"কার্টন"_s}},
        {u"electronics"_s, {u"পিস"_s, u"সেট"_s, u"বক্স"_s, u"কার্টন"_s}},
        {u"motorcycle"_s, {u"পিস"_s, u"সেট"_s, u"বক্স"_s}},
        {u"restaurant"_s, {u"প্লেট"_s, u"পিস"_s, u"কেজি"_s, u"গ্রাম"_s, u"লিটার"_s, u"মিলি"_s}},
        {u"hardware"_s, {u"কেজি"_s, u"টন"_s, u"বস্তা"_s, u"পিস"_s, u"ফুট"_s, u"ইঞ্চি"_s, u"মিটার"_s, u"বান্ডিল"_s}},
        {u"service"_s, {u"সার্ভিস"_s, u"ঘণ্টা"_s, u"দিন"_s}},
    };
    return table;
}

// Takes required before type, while the struct is filled with type before required; an entry that
// needs another type must therefore pass its required flag too, as the date and number fields do.
CategoryCustomField field(const char16_t* key, const char16_t* label, bool required = false, const char16_t* type = u"text")
{
    return CategoryCustomField{QString::fromUtf16(key), QString::fromUtf16(label), QString::fromUtf16(type), required};
}

} // namespace

QStringList unitsForBusinessType(const QString& businessType)
{
    // A business type that the table does not know gets the "general" units, so that entry must
    // stay in the table.
    return businessUnits().value(businessType, businessUnits().value(u"general"_s));
}

bool inAnyBusinessList(const QString& unit)
{
    for (const QStringList& list : businessUnits())
        if (list.contains(unit))
            return true;
    return false;
}

// An unknown profile gives an empty list, just as "general" and "retail" do, so a caller cannot
// tell them apart by the result.
QList<CategoryCustomField> profileFields(const QString& profile)
{
    static const QHash<QString, QList<CategoryCustomField>> table{
        {u"general"_s, {}},
        {u"retail"_s, {}},
        {u"hospital"_s,
            {field(u"batchNumber", u"Batch Number"), field(u"expiryDate", u"Expiry Date", false, u"date"),
                field(u"manufacturer", u"Manufacturer")}},
        {u"garments"_s,
            {field(u"size", u"Size", true), field(u"color", u"Color", true), field(u"fabricType", u"Fabric Type"),
                field(u"styleCode", u"Style/Design Code")}},
        {u"mobile"_s,
            {field(u"imei", u"IMEI Number", true), field(u"brand", u"Brand", true), field(u"model", u"Model", true),
                field(u"warrantyPeriod", u"Warranty Period")}},
        {u"computer"_s,
            {field(u"serialNumber", u"Serial Number"), field(u"model", u"Model"), field(u"configuration", u"Configuration"),
                field(u"warrantyPeriod", u"Warranty Period")}},
        {u"electronics"_s, {field(u"serialNumber", u"Serial Number"), field(u"model", u"Model"), field(u"warrantyPeriod", u"Warranty Period")}},
        {u"grocery"_s, {field(u"mrp", u"MRP", false, u"number"), field(u"weight", u"Weight")}},
        {u"pharmacy"_s,
            {field(u"genericName", u"Generic Name"), field(u"strength", u"Strength"), field(u"batchNumber", u"Batch Number"),
                field(u"expiryDate", u"Expiry Date", false, u"date"), field(u"mrp", u"MRP", false, u"number")}},
        {u"restaurant"_s,
            {field(u"recipeCode", u"Recipe Code"), field(u"prepTime", u"Preparation Time"), field(u"servingSize", u"Serving Size")}},
        {u"service"_s, {field(u"serviceDuration", u"Service Duration"), field(u"serviceWarranty", u"Service Warranty")}},
    };
    return table.value(profile, {});
}

// Looks up the translation key by the exact English label, case included. The labels match those
// in profileFields, so a label changed or added there needs the same change here; any other label
// gives nullopt.
std::optional<QString> labelKey(const QString& label)
{
    static const QHash<QString, QString> table{
        {u"Batch Number"_s, u"ui_inventory.cf_batch_number"_s},
        {u"Expiry Date"_s, u"ui_inventory.cf_expiry_date"_s},
        {u"Manufacturer"_s, u"ui_inventory.cf_manufacturer"_s},
        {u"Size"_s, u"ui_inventory.cf_size"_s},
        {u"Color"_s, u"ui_inventory.cf_color"_s},
        {u"Fabric Type"_s, u"ui_inventory.cf_fabric_type"_s},
        {u"Style/Design Code"_s, u"ui_inventory.cf_style_code"_s},
        {u"IMEI Number"_s, u"ui_inventory.cf_imei"_s},
        {u"Brand"_s, u"ui_inventory.cf_brand"_s},
        {u"Model"_s, u"ui_inventory.cf_model"_s},
        {u"Warranty Period"_s, u"ui_inventory.cf_warranty_period"_s},
        {u"Serial Number"_s, u"ui_inventory.cf_serial_number"_s},
        {u"Configuration"_s, u"ui_inventory.cf_configuration"_s},
        {u"MRP"_s, u"ui_inventory.cf_mrp"_s},
        {u"Weight"_s, u"ui_inventory.cf_weight"_s},
        {u"Generic Name"_s, u"ui_inventory.cf_generic_name"_s},
        {u"Strength"_s, u"ui_inventory.cf_strength"_s},
        {u"Recipe Code"_s, u"ui_inventory.cf_recipe_code"_s},
        {u"Preparation Time"_s, u"ui_inventory.cf_prep_time"_s},
        {u"Serving Size"_s, u"ui_inventory.cf_serving_size"_s},
        {u"Service Duration"_s, u"ui_inventory.cf_service_duration"_s},
        {u"Service Warranty"_s, u"ui_inventory.cf_service_warranty"_s},
    };
    const auto it = table.constFind(label);
    if (it == table.cend())
        return std::nullopt;
    return *it;
}

QString canonicalUnit(const QString& unit)
{
    // A list of one unit goes through the same dedupeUnits as unitChoice's list, so the spelling
    // returned follows the same rule; a unit that it drops altogether is returned unchanged.
    const QStringList d = dedupeUnits({unit});
    return d.isEmpty() ? unit : d.first();
}

UnitChoice unitChoice(const QString& businessType, const QStringList& companyUnits,
    const QList<Conversion>& companyConversions, const QStringList& customUnits, const QString& baseUnit)
{
    QStringList list = unitsForBusinessType(businessType);
    list += companyUnits;
    list += customUnits;
    // The test covers the lists of all business types, not just the current one: only a base unit
    // found in none of them is appended here.
    if (!inAnyBusinessList(baseUnit))
        list.append(baseUnit);
    UnitChoice out;
    out.units = dedupeUnits(list);
    // Needs the merged list without duplicates, since both the default conversions and the filter
    // below are based on it.
    out.conversions = defaultConversionsFor(out.units);
    for (const Conversion& c : companyConversions)
        if (out.units.contains(c.fromUnit) && out.units.contains(c.toUnit))
            out.conversions.append(c);
    return out;
}

// The first entry from unit to baseUnit decides, and reversed entries are tried only when there is
// none. With one entry from কেজি to গ্রাম of factor 1000, unit কেজি on base গ্রাম gives 1000, and
// গ্রাম on base কেজি gives 1 / 1000 = 0.001. Entries are not chained through a third unit, and a
// pair without an entry gives 1.
double conversionFactor(const QString& unit, const QString& baseUnit, const QList<Conversion>& conversions)
{
    if (unit.isEmpty() || baseUnit.isEmpty() || unit == baseUnit)
        return 1;
    for (const Conversion& c : conversions)
        if (c.fromUnit == unit && c.toUnit == baseUnit)
            return c.factor == 0 ? 1 : c.factor;
    for (const Conversion& c : conversions)
        if (c.fromUnit == baseUnit && c.toUnit == unit)
            return c.factor > 0 ? 1 / c.factor : 1;
    return 1;
}

// Reads "5-250" as 5 base units and 250 sub-units: for a sub-unit of factor 1000 the result is 5 +
// 250 / 1000 = 5.25. The sub-unit part is not limited to the factor, so "5-1500" gives 6.5.
TypedNumber checkOpeningQuantity(const QString& text, const QString& baseUnit, const QList<Conversion>& conversions)
{
    std::optional<SubUnit> sub;
    // For a count unit sub stays empty, so its text is checked as one number even when it holds a
    // dash.
    if (!isCountUnit(baseUnit))
        sub = subUnitOf(baseUnit, conversions);
    // Trimmed before the search, so that a minus typed after spaces is still found at position 0.
    const QString typed = text.trimmed();
    const qsizetype dash = typed.indexOf(u'-');
    if (!sub || dash < 0)
        return checkTypedNumber(typed, NumberRule::NonNegative, 0.0);
    // A leading dash reads as a minus to the one who typed it: "-5" is no 5 grams.
    if (dash == 0)
        return {std::nullopt, u"app.number_negative"_s};
    const TypedNumber whole = checkTypedNumber(typed.left(dash), NumberRule::NonNegative);
    const TypedNumber part = checkTypedNumber(typed.mid(dash + 1), NumberRule::NonNegative);
    // When both parts fail, the error of the whole part is the one returned. Both checks must pass
    // before the values are dereferenced below.
    if (!whole.ok())
        return whole;
    if (!part.ok())
        return part;
    return {*whole.value + *part.value / sub->factor, {}};
}

} // namespace brovan::ProductFormRules
