#include "features/inventory/data/product_category.h"

#include "features/inventory/data/catalogue_json.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace CatalogueJson;

CategoryCustomField CategoryCustomField::fromJson(const QJsonObject& o)
{
    CategoryCustomField f;
    f.key = text(o, u"key"_s);
    f.label = text(o, u"label"_s);
    f.type = text(o, u"type"_s, u"text"_s);
    f.required = boolean(o, u"required"_s, false);
    return f;
}

QJsonObject CategoryCustomField::toJson() const
{
    QJsonObject o{{u"key"_s, key}, {u"label"_s, label}, {u"type"_s, type}};
    if (required)
        o.insert(u"required"_s, true);
    return o;
}

ProductCategory ProductCategory::fromJson(const QJsonObject& o)
{
    ProductCategory c;
    c.id = requiredId(o, u"category"_s);
    c.parentId = optionalText(o, u"parentId"_s);
    c.name = text(o, u"name"_s);
    c.nameBn = optionalText(o, u"nameBn"_s);
    c.description = optionalText(o, u"description"_s);
    c.defaultUnit = optionalText(o, u"defaultUnit"_s);
    c.defaultVatRate = JsonRead::optionalNumber(o.value(u"defaultVatRate"_s));
    c.productProfile = optionalText(o, u"productProfile"_s);
    for (const QJsonValue& e : listOrNull(o.value(u"customFields"_s), u"\"customFields\""_s))
        if (e.isObject())
            c.customFields.append(CategoryCustomField::fromJson(e.toObject()));
    c.imageUrl = optionalText(o, u"imageUrl"_s);
    c.position = wholeNumber(o.value(u"position"_s));
    if (const QJsonValue v = o.value(u"depth"_s); !v.isNull() && !v.isUndefined())
        c.depth = wholeNumber(v);
    c.path = text(o, u"path"_s);
    c.isActive = optionalBoolean(o, u"isActive"_s);
    return c;
}

} // namespace brovan
