// A product the server holds with every field set comes home through the pull, is edited
// here and goes back: the server's record may differ in what the user changed alone.
// The store's switch goes through the store's own resource, never a product edit.
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/inventory/providers/product_form_controller.h"
#include "features/inventory/providers/product_list_controller.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace catalogue_round_trip_test {

// Every key of the server's product, none at its default.
QJsonObject fullServerProduct()
{
    return QJsonObject{
        {u"id"_s, u"srv-p"_s},
        {u"sku"_s, u"NAPA-500"_s},
        {u"barcode"_s, u"8941100500019"_s},
        {u"name"_s, u"Napa 500"_s},
        {u"nameBn"_s, u"নাপা ৫০০"_s},
        {u"brand"_s, u"Beximco"_s},
        {u"productType"_s, u"service"_s},
        {u"businessProfile"_s, u"pharmacy"_s},
        {u"categoryId"_s, u"cat-7"_s},
        {u"unit"_s, u"পাতা"_s},
        {u"baseUnit"_s, u"পাতা"_s},
        {u"purchaseUnit"_s, u"বক্স"_s},
        {u"saleUnit"_s, u"পিস"_s},
        {u"purchaseToBaseFactor"_s, 10},
        {u"saleToBaseFactor"_s, 0.1},
        {u"costPrice"_s, 8.5},
        {u"salePrice"_s, 12},
        {u"wholesalePrice"_s, 10.5},
        {u"vatRate"_s, 7.5},
        {u"trackInventory"_s, false},
        {u"trackBatches"_s, true},
        {u"hasVariants"_s, true},
        {u"reorderLevel"_s, 20},
        {u"description"_s, u"Paracetamol 500 mg"_s},
        {u"customAttributes"_s, QJsonObject{{u"displayEcommerce"_s, true}, {u"isFeatured"_s, true},
                                    {u"images"_s, QJsonArray{u"https://cdn.example/napa-1.png"_s, u"https://cdn.example/napa-2.png"_s}},
                                    {u"genericName"_s, u"Paracetamol"_s}, {u"strength"_s, u"500 mg"_s},
                                    {u"mrp"_s, 15.5}, // a shown business field the server keeps as a number
                                    {u"shelf"_s, QJsonObject{{u"rack"_s, 4}, {u"bin"_s, u"B"_s}}}}},
        {u"isActive"_s, false},
        {u"createdAt"_s, u"2025-03-02T10:00:00Z"_s},
    };
}

class CatalogueRoundTrip : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        server.on("GET", "/api/inventory/categories",
            ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonArray{QJsonObject{{u"id"_s, u"cat-7"_s}, {u"name"_s, u"Medicine"_s}}}}}));
        server.on("GET", "/api/inventory/products/brands", ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonArray{u"Beximco"_s}}}));
        standIn.setSettings(QJsonObject{{u"businessType"_s, u"pharmacy"_s}});
    }
    // The server holds the product (its record for writes, its row for the pull), and
    // the pull brings it here.
    qint64 pullServerProduct(const QJsonObject& product)
    {
        standIn.seedRecord("/inventory/products", "srv-p", product);
        QJsonObject row;
        for (auto it = product.begin(); it != product.end(); ++it)
            row.insert(SyncStandIn::snakeKey(it.key()), it.value());
        standIn.putRow("products", "srv-p", row);
        const SyncResult pulled = wait(service->pullFromServer());
        EXPECT_EQ(pulled.message, std::nullopt);
        return value(u"SELECT id FROM products WHERE remote_id = 'srv-p'"_s).toLongLong();
    }
    QJsonObject serverRecord() { return standIn.record("srv-p").value_or(SyncStandIn::Record{}).body; }
    // The full product with purchase and sale units of its own.
    static QJsonObject withUnits(const QString& purchase, double purchaseFactor, const QString& sale, double saleFactor)
    {
        QJsonObject p = fullServerProduct();
        p[u"purchaseUnit"_s] = purchase;
        p[u"purchaseToBaseFactor"_s] = purchaseFactor;
        p[u"saleUnit"_s] = sale;
        p[u"saleToBaseFactor"_s] = saleFactor;
        return p;
    }
};

TEST_F(CatalogueRoundTrip, APriceEditChangesThePriceAlone)
{
    const qint64 id = pullServerProduct(fullServerProduct());
    ASSERT_GT(id, 0);
    // The local row keeps every field the form edits.
    EXPECT_EQ(value(u"SELECT business_profile FROM products WHERE id = ?"_s, {id}).toString(), u"pharmacy"_s);
    EXPECT_EQ(value(u"SELECT product_type FROM products WHERE id = ?"_s, {id}).toString(), u"service"_s);
    EXPECT_EQ(value(u"SELECT purchase_unit FROM products WHERE id = ?"_s, {id}).toString(), u"বক্স"_s);
    EXPECT_DOUBLE_EQ(value(u"SELECT sale_to_base_factor FROM products WHERE id = ?"_s, {id}).toDouble(), 0.1);
    EXPECT_EQ(value(u"SELECT name_bn FROM products WHERE id = ?"_s, {id}).toString(), u"নাপা ৫০০"_s);
    const QJsonObject stored = QJsonDocument::fromJson(
        value(u"SELECT custom_attributes FROM products WHERE id = ?"_s, {id}).toString().toUtf8()).object();
    EXPECT_EQ(stored, fullServerProduct().value(u"customAttributes"_s).toObject());

    const QJsonObject before = serverRecord();
    ProductFormController form;
    wait(form.startAsync(id, 0, {}));
    ASSERT_EQ(form.mode(), u"edit"_s);
    EXPECT_FALSE(form.offline());
    EXPECT_EQ(form.customValues().value(u"mrp"_s).toString(), u"15.5"_s);
    form.setCustomValue(u"mrp"_s, u" 15.5 "_s); // typed in, the same text: no change
    EXPECT_TRUE(form.property("displayOnline").toBool());
    EXPECT_EQ(form.images().size(), 2);
    form.setProperty("retailPrice", u"13.25"_s);
    ASSERT_TRUE(wait(form.submitAsync()));

    const auto rows = queue();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(payloadOf(rows[0]), (QJsonObject{{u"salePrice"_s, 13.25}, {u"remoteId"_s, u"srv-p"_s}}));
    ASSERT_EQ(push().count, 1);

    const QJsonObject after = serverRecord();
    EXPECT_EQ(differingKeys(before, after), QStringList{u"salePrice"_s});
    EXPECT_DOUBLE_EQ(after.value(u"salePrice"_s).toDouble(), 13.25);

    // The server's answer comes back through the pull onto the same, unchanged row.
    ASSERT_EQ(wait(service->pullFromServer()).message, std::nullopt);
    EXPECT_EQ(value(u"SELECT count(*) FROM products"_s).toInt(), 1);
    EXPECT_EQ(value(u"SELECT business_profile FROM products WHERE id = ?"_s, {id}).toString(), u"pharmacy"_s);
    EXPECT_DOUBLE_EQ(value(u"SELECT sale_price FROM products WHERE id = ?"_s, {id}).toDouble(), 13.25);
}

TEST_F(CatalogueRoundTrip, OpeningAndSavingUnchangedSendsNothing)
{
    const qint64 id = pullServerProduct(fullServerProduct());
    ProductFormController form;
    wait(form.startAsync(id, 0, {}));
    ASSERT_TRUE(wait(form.submitAsync()));
    EXPECT_TRUE(queue().empty());
}

// A product form opened on a file that was put away before its save (a switch, a reset):
// its local id names another product of the file open now, which keeps its price, and
// nothing is queued for the server; the form says so.
TEST_F(CatalogueRoundTrip, AnEditSavedAfterTheFileChangedWritesNothing)
{
    const qint64 id = pullServerProduct(fullServerProduct());
    const double price = value(u"SELECT sale_price FROM products WHERE id = ?"_s, {id}).toDouble();
    ProductFormController form;
    wait(form.startAsync(id, 0, {}));
    ASSERT_EQ(form.mode(), u"edit"_s);
    ScopeTicket::endScope();
    form.setProperty("retailPrice", u"99.75"_s);
    QSignalSpy notice(&form, &FormController::notice);
    EXPECT_FALSE(wait(form.submitAsync()));
    EXPECT_DOUBLE_EQ(value(u"SELECT sale_price FROM products WHERE id = ?"_s, {id}).toDouble(), price);
    EXPECT_TRUE(queue().empty());
    ASSERT_EQ(notice.size(), 1);
    EXPECT_EQ(notice.at(0).at(0).toString(), Localization::instance().t(u"ui_inventory.edit_of_another_file"_s));
}

TEST_F(CatalogueRoundTrip, AnEmptiedBusinessFieldIsRemovedAndTheRestStays)
{
    const qint64 id = pullServerProduct(fullServerProduct());
    ProductFormController form;
    wait(form.startAsync(id, 0, {}));
    form.setCustomValue(u"strength"_s, u"  "_s);
    ASSERT_TRUE(wait(form.submitAsync()));
    ASSERT_EQ(push().count, 1);
    QJsonObject expected = fullServerProduct().value(u"customAttributes"_s).toObject();
    expected.remove(u"strength"_s);
    EXPECT_EQ(serverRecord().value(u"customAttributes"_s).toObject(), expected);
}

TEST_F(CatalogueRoundTrip, AnAttributeEditKeepsImagesTheServerChangedSinceThePull)
{
    const qint64 id = pullServerProduct(fullServerProduct());
    // After the pull the shop changes the pictures on the server, twice.
    QJsonObject changed = fullServerProduct();
    QJsonObject serverAttrs = changed.value(u"customAttributes"_s).toObject();
    serverAttrs.insert(u"images"_s, QJsonArray{u"https://cdn.example/napa-3.png"_s});
    changed.insert(u"customAttributes"_s, serverAttrs);
    standIn.seedRecord("/inventory/products", "srv-p", changed);
    serverAttrs.insert(u"images"_s, QJsonArray{u"https://cdn.example/napa-4.png"_s, u"https://cdn.example/napa-3.png"_s});
    serverAttrs.insert(u"isFeatured"_s, false);
    changed.insert(u"customAttributes"_s, serverAttrs);
    standIn.seedRecord("/inventory/products", "srv-p", changed);

    ProductFormController form;
    wait(form.startAsync(id, 0, {}));
    ASSERT_FALSE(form.offline());
    form.setCustomValue(u"strength"_s, u"650 mg"_s);
    ASSERT_TRUE(wait(form.submitAsync()));
    ASSERT_EQ(push().count, 1);

    QJsonObject expected = serverAttrs;
    expected.insert(u"strength"_s, u"650 mg"_s);
    EXPECT_EQ(serverRecord().value(u"customAttributes"_s).toObject(), expected);
    const QJsonObject local = QJsonDocument::fromJson(
        value(u"SELECT custom_attributes FROM products WHERE id = ?"_s, {id}).toString().toUtf8()).object();
    EXPECT_EQ(local, expected);
}

// Offline, the edit is queued with the keys it changed alone; when it goes, they are
// merged over the server's map as it is then, so what another device changed there in
// the meantime (pictures, the featured flag) stays.
TEST_F(CatalogueRoundTrip, AnOfflineAttributeEditSendsItsKeysOverTheServersMapAtThePush)
{
    const qint64 id = pullServerProduct(fullServerProduct());
    const QJsonObject changes{{u"strength"_s, u"650 mg"_s}, {u"genericName"_s, QJsonValue::Null}};
    wait(repo().updateProduct(id, QJsonObject{{u"customAttributes"_s, changes}}));
    const auto rows = queue();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(payloadOf(rows[0]).value(u"customAttributes"_s).toObject(), changes);

    QJsonObject changed = fullServerProduct();
    QJsonObject serverAttrs = changed.value(u"customAttributes"_s).toObject();
    serverAttrs.insert(u"images"_s, QJsonArray{u"https://cdn.example/napa-9.png"_s});
    serverAttrs.insert(u"isFeatured"_s, false);
    changed.insert(u"customAttributes"_s, serverAttrs);
    standIn.seedRecord("/inventory/products", "srv-p", changed);
    const QJsonObject before = serverRecord();
    ASSERT_EQ(push().count, 1);
    const QJsonObject after = serverRecord();
    EXPECT_EQ(differingKeys(before, after), QStringList{u"customAttributes"_s});
    QJsonObject expected = serverAttrs;
    expected.insert(u"strength"_s, u"650 mg"_s);
    expected.remove(u"genericName"_s);
    EXPECT_EQ(after.value(u"customAttributes"_s).toObject(), expected);
}

TEST_F(CatalogueRoundTrip, AnAnswerWithoutTheAttributeMapLeavesTheMergeOnTheLocalCopy)
{
    const qint64 id = pullServerProduct(fullServerProduct());
    const QJsonObject before = serverRecord();
    QJsonObject bare = fullServerProduct();
    bare.remove(u"customAttributes"_s);
    server.on("GET", "/api/inventory/products/srv-p", ScriptedResponse::json(QJsonObject{{u"data"_s, bare}}));
    ProductFormController form;
    wait(form.startAsync(id, 0, {}));
    form.setCustomValue(u"strength"_s, u"650 mg"_s);
    ASSERT_TRUE(wait(form.submitAsync()));
    ASSERT_EQ(server.count("GET", "/api/inventory/products/srv-p"), 1);
    ASSERT_EQ(push().count, 1);
    const QJsonObject after = serverRecord();
    EXPECT_EQ(differingKeys(before, after), QStringList{u"customAttributes"_s});
    QJsonObject expected = fullServerProduct().value(u"customAttributes"_s).toObject();
    expected.insert(u"strength"_s, u"650 mg"_s);
    EXPECT_EQ(after.value(u"customAttributes"_s).toObject(), expected);
}

TEST_F(CatalogueRoundTrip, StoreSwitchGoesThroughTheStoreAndKeepsTheImages)
{
    const qint64 id = pullServerProduct(fullServerProduct());
    server.on("GET", "/api/inventory/categories", ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonArray{}}}));
    ProductListController list;
    ASSERT_TRUE(spinUntil([&] { return !list.loading(); }));

    // An unsent edit of the same product carries its attribute changes and the map it
    // falls back on; the switch must not be taken back when it goes.
    wait(repo().updateProduct(id, QJsonObject{{u"customAttributes"_s, QJsonObject{{u"strength"_s, u"650 mg"_s}}}}));
    QSignalSpy notices(&list, &FormController::notice);
    EXPECT_TRUE(wait(list.setOnlineAsync(id, false)));
    ASSERT_EQ(server.requestsTo("PATCH", "/api/ecommerce/products/srv-p/online").size(), 1u);
    EXPECT_EQ(server.requestsTo("PATCH", "/api/ecommerce/products/srv-p/online")[0].json().object(),
        (QJsonObject{{u"displayEcommerce"_s, false}}));
    EXPECT_EQ(notices.last()[1].toString(), u"success"_s);
    ASSERT_EQ(push().count, 1);

    const QJsonObject attrs = serverRecord().value(u"customAttributes"_s).toObject();
    EXPECT_FALSE(attrs.value(u"displayEcommerce"_s).toBool());
    EXPECT_EQ(attrs.value(u"images"_s).toArray().size(), 2);
    EXPECT_TRUE(attrs.value(u"isFeatured"_s).toBool());
    EXPECT_EQ(attrs.value(u"strength"_s).toString(), u"650 mg"_s);

    // The server refuses: the refusal is shown and the row keeps the server's state.
    standIn.inject({"PATCH", "/ecommerce/products", 422, QJsonObject{{u"message"_s, u"Store is closed"_s}}});
    EXPECT_FALSE(wait(list.setOnlineAsync(id, true)));
    EXPECT_EQ(notices.last()[1].toString(), u"error"_s);
    const QJsonObject local = QJsonDocument::fromJson(
        value(u"SELECT custom_attributes FROM products WHERE id = ?"_s, {id}).toString().toUtf8()).object();
    EXPECT_FALSE(local.value(u"displayEcommerce"_s).toBool());

    // A product the server does not know yet cannot go online.
    const qint64 fresh = product(u"Unsent"_s);
    EXPECT_FALSE(wait(list.setOnlineAsync(fresh, true)));
    EXPECT_EQ(server.requestsTo("PATCH", "/api/ecommerce/products/srv-p/online").size(), 2u);
}

// Putting products on the store needs the store's publishing key, not the product
// editing one: the switch and the bulk change alike.
TEST_F(CatalogueRoundTrip, TheStoreSwitchNeedsThePublishingKey)
{
    const qint64 id = pullServerProduct(fullServerProduct());
    server.on("GET", "/api/inventory/categories", ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonArray{}}}));
    const char* online = "/api/ecommerce/products/srv-p/online";
    grantOnly({u"inventory.product.view"_s, u"inventory.product.update"_s});
    ProductListController list;
    ASSERT_TRUE(spinUntil([&] { return !list.loading(); }));
    EXPECT_FALSE(list.canPublish());
    EXPECT_FALSE(wait(list.setOnlineAsync(id, false)));
    list.toggleSelected(id);
    EXPECT_EQ(wait(list.bulkSetOnlineAsync(false)), -1);
    EXPECT_TRUE(server.requestsTo("PATCH", online).empty());

    grantOnly({u"inventory.product.view"_s, u"ecommerce.product.publish"_s});
    EXPECT_TRUE(list.canPublish());
    EXPECT_TRUE(wait(list.setOnlineAsync(id, false)));
    EXPECT_EQ(server.requestsTo("PATCH", online).size(), 1u);
}

// Base, purchase and sale units this shop's list lacks are kept and offered, with their
// factors, and a price edit sends the price alone.
TEST_F(CatalogueRoundTrip, ForeignUnitsAreKeptAndOfferedWithTheirFactors)
{
    QJsonObject p = withUnits(u"থান"_s, 40, u"হাত"_s, 0.5);
    p[u"baseUnit"_s] = u"গজ"_s; // a garments unit in a pharmacy's list
    p[u"unit"_s] = u"গজ"_s;
    const qint64 id = pullServerProduct(p);
    const QJsonObject before = serverRecord();
    ProductFormController form;
    wait(form.startAsync(id, 0, {}));
    EXPECT_EQ(form.baseUnit(), u"গজ"_s);
    EXPECT_EQ(form.purchaseUnit(), u"থান"_s);
    EXPECT_EQ(form.saleUnit(), u"হাত"_s);
    EXPECT_EQ(form.property("purchaseFactorText").toString(), u"40"_s);
    EXPECT_EQ(form.property("saleFactorText").toString(), u"0.5"_s);
    QStringList offered;
    for (const QVariant& u : form.units())
        offered << u.toMap().value(u"key"_s).toString();
    for (const QString& unit : {u"গজ"_s, u"থান"_s, u"হাত"_s})
        EXPECT_EQ(offered.count(unit), 1) << unit.toStdString();
    form.setProperty("purchasePrice", u"9"_s);
    ASSERT_TRUE(wait(form.submitAsync()));
    ASSERT_EQ(push().count, 1);
    EXPECT_EQ(differingKeys(before, serverRecord()), QStringList{u"costPrice"_s});

    // Another base unit chosen: purchase and sale follow it, the foreign ones leave the list.
    form.setBaseUnit(offered.first() == u"গজ"_s ? offered.value(1) : offered.first());
    EXPECT_EQ(form.purchaseUnit(), form.baseUnit());
    offered.clear();
    for (const QVariant& u : form.units())
        offered << u.toMap().value(u"key"_s).toString();
    EXPECT_FALSE(offered.contains(u"থান"_s));
}

// A purchase and sale unit of their own at a factor of 1 (a box the shop counts as one
// strip): a price edit leaves them as the server holds them.
TEST_F(CatalogueRoundTrip, UnitsAtAFactorOfOneSurviveAPriceEdit)
{
    const qint64 id = pullServerProduct(withUnits(u"বক্স"_s, 1, u"পিস"_s, 1));
    const QJsonObject before = serverRecord();
    ProductFormController form;
    wait(form.startAsync(id, 0, {}));
    EXPECT_EQ(form.purchaseUnit(), u"বক্স"_s);
    form.setProperty("retailPrice", u"13.25"_s);
    ASSERT_TRUE(wait(form.submitAsync()));
    const auto rows = queue();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(payloadOf(rows[0]), (QJsonObject{{u"salePrice"_s, 13.25}, {u"remoteId"_s, u"srv-p"_s}}));
    ASSERT_EQ(push().count, 1);
    EXPECT_EQ(differingKeys(before, serverRecord()), QStringList{u"salePrice"_s});

    // The user picks the base unit for purchases: that is sent.
    ProductFormController again;
    wait(again.startAsync(id, 0, {}));
    again.choosePurchaseUnit(again.baseUnit());
    ASSERT_TRUE(wait(again.submitAsync()));
    const auto next = queue();
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(payloadOf(next.back()).value(u"purchaseUnit"_s).toString(), again.baseUnit());
    EXPECT_FALSE(payloadOf(next.back()).contains(u"saleUnit"_s));
}

// The form's "Display online" switch is the store's as the list's is: its key, its
// resource, its refusal; the product's update never carries the flag.
TEST_F(CatalogueRoundTrip, TheFormsStoreSwitchGoesThroughTheStore)
{
    const qint64 id = pullServerProduct(fullServerProduct());
    const char* online = "/api/ecommerce/products/srv-p/online";
    const QJsonObject before = serverRecord();

    // The switch turned off with a price edit, refused: the refusal's text, nothing sent
    // in the product's update.
    const auto refusedSave = [&](bool mayPublish) {
        ProductFormController form;
        wait(form.startAsync(id, 0, {}));
        EXPECT_EQ(form.canPublish(), mayPublish);
        form.setProperty("displayOnline", false);
        form.setProperty("retailPrice", u"13.25"_s);
        QSignalSpy notices(&form, &FormController::notice);
        EXPECT_FALSE(wait(form.submitAsync()));
        EXPECT_TRUE(queue().empty());
        if (notices.isEmpty())
            return QString();
        EXPECT_EQ(notices.last()[1].toString(), u"error"_s);
        return notices.last()[0].toString();
    };
    grantOnly({u"inventory.product.view"_s, u"inventory.product.update"_s});
    EXPECT_FALSE(refusedSave(false).isEmpty());
    EXPECT_TRUE(server.requestsTo("PATCH", online).empty());

    grantOnly({u"inventory.product.view"_s, u"inventory.product.update"_s, u"ecommerce.product.publish"_s});
    standIn.inject({"PATCH", "/ecommerce/products", 422, QJsonObject{{u"message"_s, u"Store is closed"_s}}});
    EXPECT_TRUE(refusedSave(true).contains(u"Store is closed"_s));
    EXPECT_EQ(server.requestsTo("PATCH", online).size(), 1u);
    {
        ProductFormController form;
        wait(form.startAsync(id, 0, {}));
        form.setProperty("displayOnline", false);
        form.setProperty("retailPrice", u"13.25"_s);
        ASSERT_TRUE(wait(form.submitAsync()));
        ASSERT_EQ(server.requestsTo("PATCH", online).size(), 2u);
        EXPECT_EQ(server.requestsTo("PATCH", online).back().json().object(), (QJsonObject{{u"displayEcommerce"_s, false}}));
        const auto rows = queue();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(payloadOf(rows[0]), (QJsonObject{{u"salePrice"_s, 13.25}, {u"remoteId"_s, u"srv-p"_s}}));
        ASSERT_EQ(push().count, 1);
        const QJsonObject after = serverRecord();
        EXPECT_EQ(differingKeys(before, after), (QStringList{u"customAttributes"_s, u"salePrice"_s}));
        QJsonObject attrs = before.value(u"customAttributes"_s).toObject();
        attrs.insert(u"displayEcommerce"_s, false);
        EXPECT_EQ(after.value(u"customAttributes"_s).toObject(), attrs);
    }
}

} // namespace catalogue_round_trip_test
} // namespace brovan::test
