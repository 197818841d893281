/*
 * Builds product and category records from the server's JSON and answers questions about a
 * product's custom attributes. ProductModel::fromJson reads the id first, then hands tables of
 * member names to readJsonMembers, and treats by hand the members that need a rule of their own:
 * the embedded category, the two unit factors and the attribute map. The getters look into that
 * map on each call, so they follow any later change to it.
 */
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
    readJsonMembers<CatalogueReads>(o, r, {{u"name", &ProductCategoryRef::name}, {u"nameBn", &ProductCategoryRef::nameBn}});
    return r;
}

namespace {

// A factor of 0 becomes 1, so that one purchase or sale unit then stands for one base unit: 12
// stays 12 and 0 gives 1.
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
    readJsonMembers<CatalogueReads>(o, p,
        {{u"sku", &ProductModel::sku}, {u"barcode", &ProductModel::barcode}, {u"name", &ProductModel::name},
            {u"nameBn", &ProductModel::nameBn}, {u"brand", &ProductModel::brand}, {u"productType", &ProductModel::productType},
            {u"businessProfile", &ProductModel::businessProfile}, {u"categoryId", &ProductModel::categoryId}});
    // A category that is null, absent or not an object leaves the reference empty, though
    // categoryId may still be set.
    if (const QJsonValue c = o.value(u"category"_s); c.isObject())
        p.category = ProductCategoryRef::fromJson(c.toObject());
    // A text or flag the answer leaves out keeps the default the record states.
    readJsonMembers<CatalogueReads>(o, p,
        {{u"unit", &ProductModel::unit}, {u"baseUnit", &ProductModel::baseUnit}, {u"purchaseUnit", &ProductModel::purchaseUnit},
            {u"saleUnit", &ProductModel::saleUnit}, {u"costPrice", &ProductModel::costPrice},
            {u"salePrice", &ProductModel::salePrice}, {u"wholesalePrice", &ProductModel::wholesalePrice},
            {u"vatRate", &ProductModel::vatRate}, {u"trackInventory", &ProductModel::trackInventory},
            {u"trackBatches", &ProductModel::trackBatches}, {u"hasVariants", &ProductModel::hasVariants},
            {u"reorderLevel", &ProductModel::reorderLevel}, {u"description", &ProductModel::description},
            {u"isActive", &ProductModel::isActive}, {u"createdAt", &ProductModel::createdAt}});
    p.purchaseToBaseFactor = factor(o.value(u"purchaseToBaseFactor"_s));
    p.saleToBaseFactor = factor(o.value(u"saleToBaseFactor"_s));
    // A missing key reads as undefined, not null, so it takes neither branch; nor does a text or a
    // number.
    if (const QJsonValue a = o.value(u"customAttributes"_s); a.isObject()) {
        p.customAttributes = a.toObject();
        p.customAttributesSent = true;
    } else if (a.isNull()) {
        p.customAttributesSent = true; // the server holds none
    }
    return p;
}

// Elements that are not texts are skipped, so positions can shift: ["a", 3, "b"] gives "a" and
// "b".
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

// Only a JSON true counts; 1 or "true" gives false.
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
