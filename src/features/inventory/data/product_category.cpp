/*
 * Reads categories and their custom fields from JSON, and writes custom fields back.
 * ProductCategory::fromJson fills a default category and has CategoryCustomField::fromJson read
 * each object in its "customFields" list.
 */
#include "features/inventory/data/product_category.h"

#include "features/inventory/data/catalogue_json.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace CatalogueJson;

CategoryCustomField CategoryCustomField::fromJson(const QJsonObject& o)
{
    CategoryCustomField f;
    readJsonMembers<CatalogueReads>(o, f,
        {{u"key", &CategoryCustomField::key}, {u"label", &CategoryCustomField::label}, {u"type", &CategoryCustomField::type},
            {u"required", &CategoryCustomField::required}});
    return f;
}

QJsonObject CategoryCustomField::toJson() const
{
    QJsonObject o{{u"key"_s, key}, {u"label"_s, label}, {u"type"_s, type}};
    // Leaving the key out loses nothing: a field read without it keeps the member's default,
    // false.
    if (required)
        o.insert(u"required"_s, true);
    return o;
}

ProductCategory ProductCategory::fromJson(const QJsonObject& o)
{
    ProductCategory c;
    c.id = requiredId(o, u"category"_s);
    readJsonMembers<CatalogueReads>(o, c,
        {{u"parentId", &ProductCategory::parentId}, {u"name", &ProductCategory::name}, {u"nameBn", &ProductCategory::nameBn},
            {u"description", &ProductCategory::description}, {u"defaultUnit", &ProductCategory::defaultUnit},
            {u"defaultVatRate", &ProductCategory::defaultVatRate}, {u"productProfile", &ProductCategory::productProfile}});
    // Entries that are not objects are skipped without an error, so the result can be shorter than
    // the list; the others keep their order.
    for (const QJsonValue& e : listOrNull(o.value(u"customFields"_s), u"\"customFields\""_s))
        if (e.isObject())
            c.customFields.append(CategoryCustomField::fromJson(e.toObject()));
    readJsonMembers<CatalogueReads>(o, c,
        {{u"imageUrl", &ProductCategory::imageUrl}, {u"position", &ProductCategory::position}, {u"path", &ProductCategory::path},
            {u"isActive", &ProductCategory::isActive}});
    // A missing or null depth stays unset, which keeps it apart from a real depth of 0.
    if (const QJsonValue v = o.value(u"depth"_s); !v.isNull() && !v.isUndefined())
        c.depth = wholeNumber(v);
    return c;
}

} // namespace brovan
