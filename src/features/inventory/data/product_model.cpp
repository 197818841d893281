#include "features/inventory/data/product_model.h"

#include "features/inventory/data/catalogue_json.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace CatalogueJson;

ProductCategoryRef ProductCategoryRef::fromJson(const QJsonObject& o)
{
    ProductCategoryRef r;
    r.id = requiredId(o, u"category"_s);
    r.name = text(o, u"name"_s);
    r.nameBn = optionalText(o, u"nameBn"_s);
    return r;
}

namespace {

double factor(const QJsonValue& v)
{
    const double f = number(v);
    return f == 0 ? 1 : f;
}

} // namespace

ProductModel ProductModel::fromJson(const QJsonObject& o)
{
    ProductModel p;
    p.id = requiredId(o, u"product"_s);
    p.sku = text(o, u"sku"_s);
    p.barcode = optionalText(o, u"barcode"_s);
    p.name = text(o, u"name"_s);
    p.nameBn = optionalText(o, u"nameBn"_s);
    p.brand = optionalText(o, u"brand"_s);
    p.productType = text(o, u"productType"_s, u"goods"_s);
    p.businessProfile = text(o, u"businessProfile"_s, u"general"_s);
    p.categoryId = optionalText(o, u"categoryId"_s);
    if (const QJsonValue c = o.value(u"category"_s); c.isObject())
        p.category = ProductCategoryRef::fromJson(c.toObject());
    p.unit = text(o, u"unit"_s, u"pcs"_s);
    p.baseUnit = text(o, u"baseUnit"_s, u"pcs"_s);
    p.purchaseUnit = text(o, u"purchaseUnit"_s, u"pcs"_s);
    p.saleUnit = text(o, u"saleUnit"_s, u"pcs"_s);
    p.purchaseToBaseFactor = factor(o.value(u"purchaseToBaseFactor"_s));
    p.saleToBaseFactor = factor(o.value(u"saleToBaseFactor"_s));
    p.costPrice = number(o.value(u"costPrice"_s));
    p.salePrice = number(o.value(u"salePrice"_s));
    p.wholesalePrice = number(o.value(u"wholesalePrice"_s));
    p.vatRate = number(o.value(u"vatRate"_s));
    p.trackInventory = boolean(o, u"trackInventory"_s, true);
    p.trackBatches = optionalBoolean(o, u"trackBatches"_s);
    p.hasVariants = boolean(o, u"hasVariants"_s, false);
    p.reorderLevel = number(o.value(u"reorderLevel"_s));
    p.description = optionalText(o, u"description"_s);
    if (const QJsonValue a = o.value(u"customAttributes"_s); a.isObject()) {
        p.customAttributes = a.toObject();
        p.customAttributesSent = true;
    } else if (a.isNull()) {
        p.customAttributesSent = true; // the server holds none
    }
    p.isActive = boolean(o, u"isActive"_s, true);
    p.createdAt = dateTime(o.value(u"createdAt"_s));
    return p;
}

QStringList ProductModel::images() const
{
    QStringList out;
    const QJsonValue v = customAttributes.value(u"images"_s);
    if (!v.isArray())
        return out;
    for (const QJsonValue& e : v.toArray())
        if (e.isString())
            out.append(e.toString());
    return out;
}

bool ProductModel::isFeatured() const
{
    const QJsonValue v = customAttributes.value(u"isFeatured"_s);
    return v.isBool() && v.toBool();
}

bool ProductModel::displayOnline() const
{
    const QJsonValue v = customAttributes.value(u"displayEcommerce"_s);
    return v.isBool() && v.toBool();
}

} // namespace brovan
