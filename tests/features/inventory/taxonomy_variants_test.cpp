/*
 * Drives the taxonomy and product variant controllers against scripted HTTP answers and checks
 * what reaches the server, what the screen is told and what state the controllers keep. A typical
 * test scripts its routes first, builds a controller, waits on its coroutine and then reads back
 * the recorded requests. The taxonomy half is about lists shared between screens, which a save
 * re-reads before it writes. The variant half covers permission keys, number reading, attribute
 * order, a change of company under an open screen, and stock changes whose answer is lost. The
 * last two tests seed a record in standIn and read its stock back, so they check the effect of a
 * request as well as its text.
 */
#include "core/database/db_epoch.h"
#include "core/database/db_scope.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/inventory/providers/product_form_controller.h"
#include "features/inventory/providers/product_variants_controller.h"
#include "features/inventory/providers/taxonomy_controller.h"

#include <QSignalSpy>

#include <algorithm>
#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

class TaxonomyTest : public CatalogueTest { };

// A brand save sends the whole list, so building it from the list on screen would drop what
// another device added. The scripted answers are read in turn: the tab's load, the read at the
// write, then the reload after it.
TEST_F(TaxonomyTest, BrandSaveStartsFromTheServersCurrentList)
{
    server.on("GET", "/api/inventory/products/brands",
        std::vector<ScriptedResponse>{ScriptedResponse::json(wrap(QJsonArray{u"Pran"_s})),
            // Another device added "Aarong" since the tab loaded.
            ScriptedResponse::json(wrap(QJsonArray{u"Pran"_s, u"Aarong"_s})),
            ScriptedResponse::json(wrap(QJsonArray{u"Pran"_s, u"Aarong"_s, u"Bashundhara"_s}))});
    server.on("PATCH", "/api/settings", ScriptedResponse::json(wrap(QJsonObject{})));
    TaxonomyController tax;
    wait(tax.loadBrandsAsync());
    // The name is typed with spaces around it and must reach the server trimmed.
    EXPECT_TRUE(wait(tax.addBrandAsync(u" Bashundhara "_s)));
    // Built from the first answer the body would hold two brands; three, with the other device's
    // in the middle, shows that the second answer was the base.
    const QJsonObject body = server.requestsTo("PATCH", "/api/settings").front().json().object();
    EXPECT_EQ(body.value(u"brandList"_s).toArray(), (QJsonArray{u"Pran"_s, u"Aarong"_s, u"Bashundhara"_s}));
    EXPECT_EQ(tax.brands().size(), 3);
}

TEST_F(TaxonomyTest, NoSaveFromAnUnsettledListOrTwoAtOnce)
{
    server.on("GET", "/api/inventory/products/brands", ScriptedResponse::json(wrap(QJsonArray{u"Pran"_s})));
    auto slow = ScriptedResponse::json(wrap(QJsonObject{}));
    // The delay holds the first save in flight long enough for a second one to be tried against
    // it.
    slow.delayMs = 300;
    server.on("PATCH", "/api/settings", slow);
    TaxonomyController tax;
    EXPECT_FALSE(wait(tax.addBrandAsync(u"Early"_s))); // nothing loaded yet
    wait(tax.loadBrandsAsync());
    // A QCoro task starts running when it is called, so this save is under way before anyone waits
    // on it. It is kept and awaited further down, after the second try has been turned away.
    auto first = tax.addBrandAsync(u"One"_s);
    EXPECT_TRUE(spinUntil([&] { return tax.brandsBusy(); }));
    EXPECT_FALSE(wait(tax.addBrandAsync(u"Two"_s)));
    EXPECT_TRUE(wait(std::move(first)));
    // Three adds were tried and one request went out: both refusals happen before anything is
    // sent.
    EXPECT_EQ(server.count("PATCH", "/api/settings"), 1);
}

TEST_F(TaxonomyTest, DuplicatesAndBadCompoundUnitsAreRefused)
{
    // The settings hold one plain unit and one compound unit, a Box of 12. The tests of names,
    // factors and removal below all work from this answer.
    server.on("GET", "/api/settings",
        ScriptedResponse::json(wrap(QJsonObject{{u"unitSettings"_s,
            QJsonObject{{u"units"_s, QJsonArray{u"Box"_s, u"পিস"_s}},
                {u"conversions"_s, QJsonArray{QJsonObject{{u"fromUnit"_s, u"Box"_s}, {u"toUnit"_s, u"পিস"_s}, {u"factor"_s, 12}}}}}}})));
    server.on("PATCH", "/api/settings", ScriptedResponse::json(wrap(QJsonObject{})));
    TaxonomyController tax;
    wait(tax.loadUnitsAsync());
    EXPECT_EQ(tax.baseCandidates(), QStringList{u"পিস"_s}); // a compound unit is no base
    // The name differs from the stored "Box" in case alone, and that is enough to count as a
    // duplicate.
    EXPECT_FALSE(wait(tax.addUnitAsync(u"box"_s, false, {}, {})));
    // Each factor fails in its own way: blank, zero, negative, a word, an exponent, a comma that
    // does not group three digits, and a number of twenty digits. The name and the base are good
    // throughout, so the factor alone is what gets refused.
    for (const QString& factor : {u""_s, u"0"_s, u"-2"_s, u"twelve"_s, u"1e3"_s, u"1,5"_s, QString(20, u'9')})
        EXPECT_FALSE(wait(tax.addUnitAsync(u"Crate"_s, true, factor, u"পিস"_s))) << factor.toStdString();
    EXPECT_EQ(server.count("PATCH", "/api/settings"), 0);
    // Bengali digits read as every typed number does.
    EXPECT_TRUE(wait(tax.addUnitAsync(u"Sack"_s, true, u"১২"_s, u"পিস"_s)));
    const QJsonArray added = server.requestsTo("PATCH", "/api/settings").back().json().object()
        .value(u"unitSettings"_s).toObject().value(u"conversions"_s).toArray();
    // Stops the test here if no conversion was sent, since last() on an empty array has nothing to
    // return.
    ASSERT_FALSE(added.isEmpty());
    EXPECT_DOUBLE_EQ(added.last().toObject().value(u"factor"_s).toDouble(), 12);
    EXPECT_TRUE(wait(tax.addUnitAsync(u"Crate"_s, true, u"24"_s, u"পিস"_s)));
    // The Box conversion counts in this unit. Taking the unit away has to take the conversion with
    // it, or the settings would keep a factor to a unit that is gone.
    EXPECT_TRUE(wait(tax.removeUnitAsync(u"পিস"_s)));
    const QJsonObject last = server.requestsTo("PATCH", "/api/settings").back().json().object();
    EXPECT_TRUE(last.value(u"unitSettings"_s).toObject().value(u"conversions"_s).toArray().isEmpty());
}

// Without the screen's key nothing is sent, whatever the tab; the flag follows the profile.
TEST_F(TaxonomyTest, EveryChangeChecksTheManagementKeyAndFollowsTheProfile)
{
    server.on("GET", "/api/inventory/categories", ScriptedResponse::json(wrap(QJsonArray{QJsonObject{{u"id"_s, u"c1"_s}, {u"name"_s, u"Food"_s}}})));
    server.on("GET", "/api/inventory/products/brands", ScriptedResponse::json(wrap(QJsonArray{u"Pran"_s})));
    server.on("GET", "/api/settings", ScriptedResponse::json(wrap(QJsonObject{{u"unitSettings"_s, QJsonObject{{u"units"_s, QJsonArray{u"Box"_s}}}}})));
    server.on("POST", "/api/inventory/categories", ScriptedResponse::json(wrap(QJsonObject{{u"id"_s, u"c2"_s}})));
    server.on("PATCH", "/api/settings", ScriptedResponse::json(wrap(QJsonObject{})));
    // The loads below still run with the view key alone; it is the changes that need the
    // management key.
    grantOnly({u"inventory.product.view"_s});
    TaxonomyController tax;
    wait(tax.loadCategoriesAsync());
    wait(tax.loadBrandsAsync());
    wait(tax.loadUnitsAsync());
    EXPECT_FALSE(tax.canManage());
    // The spy is attached after the three loads, so it counts the notices of the refused changes
    // and nothing from loading.
    QSignalSpy notices(&tax, &FormController::notice);
    EXPECT_FALSE(wait(tax.addCategoryAsync(u"Drinks"_s, {})));
    EXPECT_FALSE(wait(tax.deleteCategoryAsync(u"c1"_s)));
    EXPECT_FALSE(wait(tax.addBrandAsync(u"Aarong"_s)));
    EXPECT_FALSE(wait(tax.removeBrandAsync(u"Pran"_s)));
    EXPECT_FALSE(wait(tax.addUnitAsync(u"Crate"_s, false, {}, {})));
    EXPECT_FALSE(wait(tax.removeUnitAsync(u"Box"_s)));
    // Six changes, one notice each: a refusal for want of the key is told to the user and not just
    // returned as false.
    EXPECT_EQ(notices.count(), 6);
    for (const auto& n : notices)
        EXPECT_EQ(n[1].toString(), u"error"_s);
    EXPECT_EQ(server.count("POST", "/api/inventory/categories"), 0);
    EXPECT_EQ(server.count("DELETE", "/api/inventory/categories/c1"), 0);
    EXPECT_EQ(server.count("PATCH", "/api/settings"), 0);

    // Attached before the new grant, as the signal comes while the permissions are being replaced.
    // The same controller is used on, which shows that it follows the profile without being built
    // again.
    QSignalSpy flags(&tax, &TaxonomyController::accessChanged);
    grantOnly({u"inventory.product.view"_s, QString::fromLatin1(TaxonomyController::managePermission)});
    EXPECT_GE(flags.count(), 1);
    EXPECT_TRUE(tax.canManage());
    EXPECT_TRUE(wait(tax.addCategoryAsync(u"Drinks"_s, {})));
    EXPECT_TRUE(wait(tax.addBrandAsync(u"Aarong"_s)));
    EXPECT_EQ(server.count("POST", "/api/inventory/categories"), 1);
    EXPECT_EQ(server.count("PATCH", "/api/settings"), 1);
}

// The tabs read the catalogue's providers: a list another screen holds is not fetched
// twice, a change fetches it again for every screen, and a tab shown again after
// nobody watched its list fetches it anew.
TEST_F(TaxonomyTest, TabsShareTheProvidersAndAChangeReachesEveryScreen)
{
    // The first answer serves the other screen, the second the read at the write and the third the
    // reload. The fourth is not reached when sharing works, as the count of 3 at the end shows.
    server.on("GET", "/api/inventory/products/brands",
        std::vector<ScriptedResponse>{ScriptedResponse::json(wrap(QJsonArray{u"Pran"_s})),
            ScriptedResponse::json(wrap(QJsonArray{u"Pran"_s})), ScriptedResponse::json(wrap(QJsonArray{u"Pran"_s, u"Aarong"_s})),
            ScriptedResponse::json(wrap(QJsonArray{u"Pran"_s, u"Aarong"_s}))});
    server.on("PATCH", "/api/settings", ScriptedResponse::json(wrap(QJsonObject{})));
    // Plays the part of another open screen: the brands provider is asked for on behalf of this
    // object and stays held while the tab works.
    QObject otherScreen;
    RemoteValue* held = CatalogueProviders::productBrandsProvider(&otherScreen);
    wait(remoteValueSettled(held));
    TaxonomyController tax;
    wait(tax.loadBrandsAsync());
    EXPECT_EQ(server.count("GET", "/api/inventory/products/brands"), 1); // shared
    EXPECT_TRUE(wait(tax.addBrandAsync(u"Aarong"_s))); // fetches the current list, then the new one
    EXPECT_EQ(tax.brands(), (QStringList{u"Pran"_s, u"Aarong"_s}));
    // The other screen made no request of its own; the value it holds was renewed by the tab's
    // change.
    EXPECT_EQ(CatalogueProviders::brandsOf(held), (QStringList{u"Pran"_s, u"Aarong"_s}));
    EXPECT_EQ(server.count("GET", "/api/inventory/products/brands"), 3);
}

TEST_F(TaxonomyTest, FailedLoadShowsItsErrorAndTheNextShowingFetchesAgain)
{
    server.on("GET", "/api/inventory/categories",
        // A wrong shape: not fetched again by itself.
        std::vector<ScriptedResponse>{ScriptedResponse::json(wrap(u"not a list"_s)),
            ScriptedResponse::json(wrap(QJsonArray{QJsonObject{{u"id"_s, u"c1"_s}, {u"name"_s, u"Food"_s}}}))});
    TaxonomyController tax;
    wait(tax.loadCategoriesAsync());
    EXPECT_FALSE(tax.categoriesError().isEmpty());
    EXPECT_TRUE(tax.categories().isEmpty());
    // Leaves the event loop running for a moment, so that a retry started by itself would show up
    // in the count below.
    spinFor(30);
    EXPECT_EQ(server.count("GET", "/api/inventory/categories"), 1);
    wait(tax.loadCategoriesAsync()); // the tab shown again
    EXPECT_EQ(server.count("GET", "/api/inventory/categories"), 2);
    // A good answer clears the error of the load before it; otherwise the tab would show its list
    // and an old error together.
    EXPECT_TRUE(tax.categoriesError().isEmpty());
    ASSERT_EQ(tax.categories().size(), 1);
}

// The unit is added through the product form, yet the taxonomy tab has to show it, because both
// read the same settings value. The three answers are the tab's load, the read at the write and
// the reload that carries the new unit.
TEST_F(TaxonomyTest, FormAndTaxonomyShareTheSettingsAndAUnitAddedInTheFormReachesTheTab)
{
    const auto units = [](QJsonArray list) {
        return ScriptedResponse::json(wrap(QJsonObject{{u"unitSettings"_s, QJsonObject{{u"units"_s, list}}}}));
    };
    server.on("GET", "/api/settings",
        std::vector<ScriptedResponse>{units({u"Box"_s}), units({u"Box"_s}), units({u"Box"_s, u"crate"_s})});
    server.on("PATCH", "/api/settings", ScriptedResponse::json(wrap(QJsonObject{})));
    server.on("GET", "/api/inventory/categories", ScriptedResponse::json(wrap(QJsonArray{})));
    server.on("GET", "/api/inventory/products/brands", ScriptedResponse::json(wrap(QJsonArray{})));
    TaxonomyController tax;
    wait(tax.loadUnitsAsync());
    ProductFormController form;
    wait(form.startAsync(0, 0, {}));
    EXPECT_FALSE(form.offline());
    EXPECT_EQ(server.count("GET", "/api/settings"), 1); // the tab's value serves the form
    EXPECT_TRUE(wait(form.quickAddUnitAsync(u"Crate"_s, false, {}, {})));
    // The form's task does not promise that the tab is already up to date when it ends, so the
    // test waits for the tab's list to grow from one unit to two.
    EXPECT_TRUE(spinUntil([&] { return tax.units().size() == 2; }));
    EXPECT_EQ(server.count("GET", "/api/settings"), 3); // the current list at the write, then the new one
}

class VariantsTest : public CatalogueTest { };

// Goes through three profiles with one controller: view alone, view with the edit key, view with
// the stock key. Each grant replaces the one before, so the last profile can change stock but can
// no longer edit.
TEST_F(VariantsTest, WritesCheckTheirKeysAndTheFlagsFollowTheProfile)
{
    server.on("GET", "/api/inventory/products/srv-1/variants", ScriptedResponse::json(wrap(QJsonArray{})));
    server.on("POST", "/api/inventory/products/srv-1/variants", ScriptedResponse::json(wrap(QJsonObject{{u"id"_s, u"v1"_s}})));
    server.on("DELETE", "/api/inventory/products/srv-1/variants/v1", ScriptedResponse::json(wrap(QJsonValue())));
    server.on("POST", "/api/inventory/products/srv-1/variants/v1/stock", ScriptedResponse::json(wrap(QJsonValue())));
    grantOnly({u"inventory.product.view"_s});
    ProductVariantsController variants;
    variants.setProductId(u"srv-1"_s);
    EXPECT_FALSE(variants.canEdit());
    EXPECT_FALSE(variants.canAdjust());
    // An empty first argument means a new variant, which goes out as a POST to the list; with an
    // id the same call edits that variant through PATCH.
    EXPECT_FALSE(wait(variants.saveAsync({}, u"SKU-1"_s, {}, {}, {}, {})));
    EXPECT_FALSE(wait(variants.removeAsync(u"v1"_s)));
    EXPECT_FALSE(wait(variants.adjustStockAsync(u"v1"_s, u"add"_s, u"2"_s)));
    EXPECT_EQ(server.count("POST", "/api/inventory/products/srv-1/variants"), 0);
    EXPECT_EQ(server.count("DELETE", "/api/inventory/products/srv-1/variants/v1"), 0);
    EXPECT_EQ(server.count("POST", "/api/inventory/products/srv-1/variants/v1/stock"), 0);

    // Editing without the stock key: the variant may change, its stock may not.
    QSignalSpy flags(&variants, &ProductVariantsController::accessChanged);
    grantOnly({u"inventory.product.view"_s, QString::fromLatin1(ProductVariantsController::editPermission)});
    EXPECT_GE(flags.count(), 1);
    EXPECT_TRUE(variants.canEdit());
    EXPECT_FALSE(variants.canAdjust());
    EXPECT_TRUE(wait(variants.saveAsync({}, u"SKU-1"_s, {}, {}, {}, {})));
    EXPECT_FALSE(wait(variants.adjustStockAsync(u"v1"_s, u"add"_s, u"2"_s)));
    grantOnly({u"inventory.product.view"_s, QString::fromLatin1(ProductVariantsController::adjustPermission)});
    EXPECT_TRUE(variants.canAdjust());
    EXPECT_TRUE(wait(variants.adjustStockAsync(u"v1"_s, u"add"_s, u"2"_s)));
    // Deleting belongs to the edit key. Holding the stock key does not open it, and the DELETE
    // count below stays at zero.
    EXPECT_FALSE(wait(variants.removeAsync(u"v1"_s)));
    EXPECT_EQ(server.count("POST", "/api/inventory/products/srv-1/variants"), 1);
    EXPECT_EQ(server.count("POST", "/api/inventory/products/srv-1/variants/v1/stock"), 1);
    EXPECT_EQ(server.count("DELETE", "/api/inventory/products/srv-1/variants/v1"), 0);
}

TEST_F(VariantsTest, PayloadSkipsEmptiesAndKeepsTheLastOfARepeatedName)
{
    // The arguments are SKU, barcode, sale price, cost price and attribute rows. The four rows
    // cover a name given twice, a blank name, which drops its row, and a blank value, which is
    // kept. "5." reads as 5.
    const QJsonObject p = ProductVariantsController::variantPayload(u"  ABC "_s, u""_s, u"."_s, u"5."_s,
        {QVariantMap{{u"name"_s, u"Color"_s}, {u"value"_s, u"Red"_s}}, QVariantMap{{u"name"_s, u" "_s}, {u"value"_s, u"XL"_s}},
            QVariantMap{{u"name"_s, u"Size"_s}, {u"value"_s, u""_s}}, QVariantMap{{u"name"_s, u"Color"_s}, {u"value"_s, u"Blue"_s}}});
    EXPECT_EQ(p.value(u"sku"_s).toString(), u"ABC"_s);
    EXPECT_FALSE(p.contains(u"barcode"_s));
    EXPECT_FALSE(p.contains(u"salePrice"_s)); // "." is no number: the save refuses it first
    EXPECT_DOUBLE_EQ(p.value(u"costPrice"_s).toDouble(), 5);
    // QJsonObject compares without regard to the order its keys were given in, so this proves the
    // content alone. The list of pairs below proves the order: a repeated name keeps its first
    // place and takes its last value, so Color stays ahead of Size and turns Blue.
    EXPECT_EQ(p.value(u"attributes"_s).toObject(), (QJsonObject{{u"Color"_s, u"Blue"_s}, {u"Size"_s, u""_s}}));
    const QList<QPair<QString, QString>> ordered{{u"Color"_s, u"Blue"_s}, {u"Size"_s, u""_s}};
    EXPECT_EQ(ProductVariantsController::variantAttributes(
                  {QVariantMap{{u"name"_s, u"Color"_s}, {u"value"_s, u"Red"_s}}, QVariantMap{{u"name"_s, u"Size"_s}, {u"value"_s, u""_s}},
                      QVariantMap{{u"name"_s, u"Color"_s}, {u"value"_s, u"Blue"_s}}}),
        ordered);
    // Reading stops at the second point, giving 12.5 and not 12.53. A leading minus gives an empty
    // text, so "-4" does not quietly turn into 4.
    EXPECT_EQ(ProductVariantsController::decimalOnly(u"12.5.3a"_s), u"12.5"_s);
    EXPECT_EQ(ProductVariantsController::decimalOnly(u"-4"_s), QString());
}

// The attributes keep the order the user gave them through a save and the list read
// after it: the request's text writes them in that order, and the server keeps its text.
TEST_F(VariantsTest, AttributeOrderSurvivesASave)
{
    // The record is kept as raw text because QJsonObject sorts its keys and would lose the very
    // order under test. While it is empty the list route answers with an empty array, which is
    // what the controller may read before the first save.
    std::string stored;
    const auto keep = [&](const RecordedRequest& r) {
        // Cuts the opening brace off the request and puts the id in front, so {"sku":...} becomes
        // {"id":"v1","sku":...} with the rest untouched. This needs a body with at least one
        // field, which the SKU provides.
        stored = "{\"id\":\"v1\"," + r.body.substr(1);
        ScriptedResponse a;
        a.body = "{\"data\":" + stored + "}";
        return a;
    };
    server.on("POST", "/api/inventory/products/srv-1/variants", keep);
    server.on("PATCH", "/api/inventory/products/srv-1/variants/v1", keep);
    server.on("GET", "/api/inventory/products/srv-1/variants", [&](const RecordedRequest&) {
        ScriptedResponse a;
        a.body = "{\"data\":[" + stored + "]}";
        return a;
    });
    ProductVariantsController variants;
    variants.setProductId(u"srv-1"_s);
    const auto row = [](const QString& n, const QString& v) { return QVariant(QVariantMap{{u"name"_s, n}, {u"value"_s, v}}); };
    // Gives the attribute names of the first variant in the order the controller lists them, or an
    // empty list while no variant is loaded, so it can be polled during a reload.
    const auto names = [&] {
        QStringList out;
        const QVariantList list = variants.variants();
        if (!list.isEmpty())
            for (const QVariant& a : list.first().toMap().value(u"attributes"_s).toList())
                out << a.toMap().value(u"name"_s).toString();
        return out;
    };
    // Size, Color, Material is not alphabetical, so any step that sorts the names would be seen.
    // The quotes inside the second value check that the text is escaped properly when the request
    // is written.
    ASSERT_TRUE(wait(variants.saveAsync({}, u"SKU-1"_s, {}, {}, {},
        {row(u"Size"_s, u"XL"_s), row(u"Color"_s, u"Red \"dark\""_s), row(u"Material"_s, u"Cotton"_s)})));
    ASSERT_TRUE(spinUntil([&] { return !names().isEmpty(); }));
    EXPECT_EQ(names(), (QStringList{u"Size"_s, u"Color"_s, u"Material"_s}));
    EXPECT_EQ(variants.variants().first().toMap().value(u"title"_s).toString(), u"Size: XL · Color: Red \"dark\" · Material: Cotton"_s);

    ASSERT_TRUE(wait(variants.saveAsync(u"v1"_s, u"SKU-1"_s, {}, {}, {}, {row(u"Material"_s, u"Silk"_s), row(u"Size"_s, u"M"_s)})));
    // The edit sends two attributes in place of three, so the count tells the reloaded list from
    // the old one. It also shows that an edit replaces the whole set and does not merge into it.
    ASSERT_TRUE(spinUntil([&] { return names().size() == 2; }));
    EXPECT_EQ(names(), (QStringList{u"Material"_s, u"Size"_s}));
}

// The variant's prices and stock are read as every typed number is; a price that does
// not read is refused with its reason, never dropped from the request unseen.
TEST_F(VariantsTest, PricesAndStockAreReadByTheSharedReader)
{
    // Each row is a typed price, the number expected in the request and the reason key if it is
    // refused. A blank price has neither: it is allowed and simply left out.
    const struct {
        QString text;
        std::optional<double> price; // in the request; none: the save is refused
        const char* reason;
    } prices[] = {{u""_s, std::nullopt, ""}, {u"১০"_s, 10, ""}, {u"1,000"_s, 1000, ""}, {u"৳250.50"_s, 250.5, ""},
        {u"."_s, std::nullopt, "app.number_invalid"}, {u"1e3"_s, std::nullopt, "app.number_invalid"},
        {u"1,5"_s, std::nullopt, "app.number_grouping"}, {u"-5"_s, std::nullopt, "app.number_negative"},
        {QString(20, u'9'), std::nullopt, "app.number_too_large"}};
    for (const auto& c : prices) {
        SCOPED_TRACE(c.text.toStdString());
        // The same text is tried as sale price and then as cost price, with the other left blank,
        // so both fields have to give the same reason.
        EXPECT_EQ(ProductVariantsController::priceProblem(c.text, {}), QString::fromLatin1(c.reason));
        EXPECT_EQ(ProductVariantsController::priceProblem({}, c.text), QString::fromLatin1(c.reason));
        const QJsonObject p = ProductVariantsController::variantPayload(u"S"_s, {}, c.text, {}, {});
        if (c.price)
            EXPECT_DOUBLE_EQ(p.value(u"salePrice"_s).toDouble(), *c.price);
        else if (std::string(c.reason) != "app.number_negative") // a number, refused by the save
            EXPECT_FALSE(p.contains(u"salePrice"_s));
    }
    ProductVariantsController variants;
    variants.setProductId(u"srv-1"_s);
    // The unreadable text is the sale price here. The save has to stop before the request, since
    // the payload would otherwise go out without a price and the user would not know.
    EXPECT_FALSE(wait(variants.saveAsync({}, u"SKU-1"_s, {}, u"1e3"_s, {}, {})));
    EXPECT_EQ(server.count("POST", "/api/inventory/products/srv-1/variants"), 0);

    // The quantity comes back as an optional: Bengali digits and grouped thousands give a number,
    // while an exponent or a number too large gives none.
    EXPECT_EQ(ProductVariantsController::stockQuantity(u"add"_s, u"১২"_s), 12.0);
    EXPECT_EQ(ProductVariantsController::stockQuantity(u"set"_s, u"1,000"_s), 1000.0);
    EXPECT_FALSE(ProductVariantsController::stockQuantity(u"add"_s, u"1e3"_s));
    EXPECT_FALSE(ProductVariantsController::stockQuantity(u"set"_s, QString(20, u'9')));
}

TEST_F(VariantsTest, SetCanSetAStockOfZero)
{
    // Zero makes sense for "set", which empties the stock, but not for "add", where nothing would
    // change. Negative quantities are refused under "subtract" and "set" alike, as the mode alone
    // gives the direction.
    EXPECT_EQ(ProductVariantsController::stockQuantity(u"set"_s, u"0"_s), 0.0);
    EXPECT_FALSE(ProductVariantsController::stockQuantity(u"add"_s, u"0"_s));
    EXPECT_FALSE(ProductVariantsController::stockQuantity(u"subtract"_s, u"-5"_s));
    EXPECT_FALSE(ProductVariantsController::stockQuantity(u"set"_s, u"-1"_s));
    EXPECT_FALSE(ProductVariantsController::stockQuantity(u"set"_s, u"x"_s));

    server.on("GET", "/api/inventory/products/srv-1/variants", ScriptedResponse::json(wrap(QJsonArray{})));
    // The variant id "v/1" contains a slash, which has to be sent as %2F; left as it is, it would
    // split the id into two path segments.
    server.on("POST", "/api/inventory/products/srv-1/variants/v%2F1/stock", ScriptedResponse::json(wrap(QJsonValue())));
    ProductVariantsController variants;
    variants.setProductId(u"srv-1"_s);
    EXPECT_TRUE(wait(variants.adjustStockAsync(u"v/1"_s, u"set"_s, u" 0 "_s)));
    std::vector<RecordedRequest> sent;
    // Compares the raw path, because the encoding itself is what is being checked.
    for (const auto& r : server.requests())
        if (r.method == "POST" && r.rawPath == "/api/inventory/products/srv-1/variants/v%2F1/stock")
            sent.push_back(r);
    ASSERT_EQ(sent.size(), 1u);
    QJsonObject body = sent[0].json().object();
    // The request id differs from one change to the next, so it is checked for being present and
    // taken out. What remains can then be compared as a whole, which also shows that no other
    // field is sent.
    EXPECT_FALSE(body.take(u"clientRequestId"_s).toString().isEmpty());
    EXPECT_EQ(body, (QJsonObject{{u"quantity"_s, 0}, {u"mode"_s, u"set"_s}}));
}

// The screen left open while another company's file opens: the product it was opened on
// is a server id of the last company, which means nothing (or another product) in the
// next one. It drops the last company's variants, and a save, a delete or a stock
// change pressed afterwards sends nothing and says so.
TEST_F(VariantsTest, AScreenLeftOpenAcrossASwitchDropsTheLastCompanysVariantsAndWritesNothing)
{
    const QJsonObject v1{{u"id"_s, u"v1"_s}, {u"sku"_s, u"SKU-1"_s}, {u"currentStock"_s, 4}};
    server.on("GET", "/api/inventory/products/srv-1/variants", ScriptedResponse::json(wrap(QJsonArray{v1})));
    server.on("POST", "/api/inventory/products/srv-1/variants", ScriptedResponse::json(wrap(v1)));
    server.on("PATCH", "/api/inventory/products/srv-1/variants/v1", ScriptedResponse::json(wrap(v1)));
    server.on("DELETE", "/api/inventory/products/srv-1/variants/v1", ScriptedResponse::json(wrap(QJsonValue())));
    server.on("POST", "/api/inventory/products/srv-1/variants/v1/stock", ScriptedResponse::json(wrap(QJsonValue())));
    ProductVariantsController variants;
    variants.setProductId(u"srv-1"_s);
    // Waits until the list is in and loading has ended, so that the request count taken next does
    // not miss a fetch still on its way.
    ASSERT_TRUE(spinUntil([&] { return variants.variants().size() == 1 && !variants.loading(); }));
    const size_t before = server.requests().size();

    const DbScopeInputs here = dbScopeInputs();
    // The server stays the same and only the shop differs. The new inputs are set before the
    // session, the scope and the epoch move on, so whatever reads them during the switch already
    // sees the other company.
    setDbScopeInputsSource([here] { return DbScopeInputs{here.server, u"other-shop"_s}; });
    ScopeTicket::endSession();
    ScopeTicket::endScope();
    DbEpoch::advance();
    // Checked without running the event loop: the variants have to be gone by the time the epoch
    // has advanced, with no moment in which the old rows can still be pressed.
    EXPECT_TRUE(variants.variants().isEmpty());
    EXPECT_FALSE(variants.loading());

    const QString refusal = Localization::instance().t(u"ui_inventory.edit_of_another_file"_s);
    struct Write {
        const char* name;
        // Holds the call and not a running task, so that each write starts inside the loop, after
        // its own spy is attached.
        std::function<QCoro::Task<bool>()> press;
    };
    const Write writes[] = {{"a new variant", [&] { return variants.saveAsync({}, u"SKU-2"_s, {}, {}, {}, {}); }},
        {"an edit", [&] { return variants.saveAsync(u"v1"_s, u"SKU-1"_s, {}, u"12"_s, {}, {}); }},
        {"a delete", [&] { return variants.removeAsync(u"v1"_s); }},
        {"a stock change", [&] { return variants.adjustStockAsync(u"v1"_s, u"add"_s, u"2"_s); }}};
    for (const Write& w : writes) {
        SCOPED_TRACE(w.name);
        QSignalSpy notices(&variants, &FormController::notice);
        EXPECT_FALSE(wait(w.press()));
        ASSERT_EQ(notices.count(), 1);
        EXPECT_EQ(notices.at(0).at(0).toString(), refusal);
    }
    spinFor(50);
    // Compares the number of all requests, so a reload of the old product would fail the test just
    // as a write would.
    EXPECT_EQ(server.requests().size(), before) << server.requests().back().path;
    EXPECT_TRUE(variants.variants().isEmpty());
    // The inputs source is shared beyond this test, so it is put back to the company the test
    // started with.
    setDbScopeInputsSource([here] { return here; });
}

// A delete or a stock change refused after the file changed under the screen: the
// refusal is the last company's, told to nobody, and the list stays let go. The stock
// change waits for its request to be kept in the file before it goes: a session ended
// meanwhile sends nothing under the next session's token.
TEST_F(VariantsTest, ARowChangeAnsweredAfterASwitchIsToldToNobody)
{
    server.on("GET", "/api/inventory/products/srv-1/variants",
        ScriptedResponse::json(wrap(QJsonArray{QJsonObject{{u"id"_s, u"v1"_s}, {u"sku"_s, u"SKU-1"_s}}})));
    auto refused = ScriptedResponse::json(422, QJsonObject{{u"message"_s, u"locked"_s}});
    // Long enough for the switch to happen while the request is still unanswered; the refusal then
    // arrives in the next company's time.
    refused.delayMs = 1500;
    server.on("DELETE", "/api/inventory/products/srv-1/variants/v1", refused);
    server.on("POST", "/api/inventory/products/srv-1/variants/v1/stock", refused);
    const DbScopeInputs here = dbScopeInputs();
    struct Case {
        const char* name;
        std::function<QCoro::Task<bool>(ProductVariantsController&)> press;
        const char* method;
        const char* path;
        // How many requests may reach the server. The delete goes out at once and is counted as 1;
        // the stock change is still being stored when the session ends, so it must be 0.
        int sent;
    };
    const Case cases[] = {{"a delete", [](ProductVariantsController& v) { return v.removeAsync(u"v1"_s); }, "DELETE",
                              "/api/inventory/products/srv-1/variants/v1", 1},
        {"a stock change", [](ProductVariantsController& v) { return v.adjustStockAsync(u"v1"_s, u"add"_s, u"2"_s); }, "POST",
            "/api/inventory/products/srv-1/variants/v1/stock", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before left the other shop in place. Each case has to start in the first
        // company again, with a new controller that loads its list there.
        setDbScopeInputsSource([here] { return here; });
        ProductVariantsController variants;
        variants.setProductId(u"srv-1"_s);
        ASSERT_TRUE(spinUntil([&] { return variants.variants().size() == 1 && !variants.loading(); }));
        QSignalSpy notices(&variants, &FormController::notice);
        // The write starts here and the switch follows with no event loop turn between them, so
        // the stock change cannot get past its wait before the session has ended.
        auto pressed = c.press(variants);
        setDbScopeInputsSource([here] { return DbScopeInputs{here.server, u"other-shop"_s}; });
        ScopeTicket::endSession();
        ScopeTicket::endScope();
        DbEpoch::advance();
        EXPECT_FALSE(wait(std::move(pressed)));
        spinFor(50);
        // value(0) gives an empty default when there is no notice, so the message can be built
        // even when the check passes.
        EXPECT_EQ(notices.count(), 0) << qPrintable(notices.value(0).value(0).toString());
        EXPECT_TRUE(variants.variants().isEmpty());
        const auto requests = server.requests();
        EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                      [&](const auto& r) { return r.method == c.method && r.path == c.path; }),
            c.sent);
        // Both cases are counted over all recorded requests, so the record is emptied between
        // them.
        server.clearRequests();
    }
    setDbScopeInputsSource([here] { return here; });
}

// A refused save must not emit saved, which would tell the screen that the dialog is done, and
// must clear busy so that the user can correct the SKU and press again.
TEST_F(VariantsTest, FailedSaveKeepsTheDialogOpen)
{
    server.on("GET", "/api/inventory/products/srv-1/variants", ScriptedResponse::json(wrap(QJsonArray{})));
    server.on("POST", "/api/inventory/products/srv-1/variants", ScriptedResponse::json(422, QJsonObject{{u"message"_s, u"SKU taken"_s}}));
    ProductVariantsController variants;
    variants.setProductId(u"srv-1"_s);
    QSignalSpy saved(&variants, &FormController::saved);
    QSignalSpy notices(&variants, &FormController::notice);
    EXPECT_FALSE(wait(variants.saveAsync({}, u"SKU-1"_s, {}, {}, {}, {})));
    EXPECT_EQ(saved.count(), 0);
    ASSERT_EQ(notices.count(), 1);
    EXPECT_FALSE(variants.busy());
    EXPECT_FALSE(wait(variants.saveAsync({}, u"  "_s, {}, {}, {}, {}))); // empty SKU: nothing sent
    EXPECT_EQ(server.count("POST", "/api/inventory/products/srv-1/variants"), 1);
}

// Each mode moves the stock its own way: 15 + 5 = 20, 20 - 4 = 16, set to 3 is 3.
TEST_F(VariantsTest, EachStockModeMovesTheStockItsOwnWay)
{
    standIn.seedRecord("/inventory/products/srv-1/variants", "v1", QJsonObject{{u"sku"_s, u"SKU-1"_s}, {u"currentStock"_s, 15}});
    ProductVariantsController variants;
    variants.setProductId(u"srv-1"_s);
    const struct {
        const char* mode;
        const char* quantity;
        double after;
    } steps[] = {{"add", "5", 20}, {"subtract", "4", 16}, {"set", "3", 3}};
    // The steps build on one another, so each starts from the stock the last one left. The result
    // is read from the server's record and not from the controller's list, which could be right on
    // screen and wrong on the server.
    for (const auto& step : steps) {
        EXPECT_TRUE(wait(variants.adjustStockAsync(u"v1"_s, QString::fromLatin1(step.mode), QString::fromLatin1(step.quantity))))
            << step.mode;
        EXPECT_EQ(standIn.record("v1")->body.value(u"currentStock"_s).toDouble(), step.after) << step.mode;
    }
}

// "Add 5" whose answer is lost or late reaches the server once: the retry carries the
// same request id; a different change typed meanwhile waits, and the screen says so.
TEST_F(VariantsTest, AStockChangeWhoseAnswerIsLostOrLateIsAddedOnce)
{
    standIn.seedRecord("/inventory/products/srv-1/variants", "v1", QJsonObject{{u"sku"_s, u"SKU-1"_s}, {u"currentStock"_s, 15}});
    const auto stock = [&] { return standIn.record("v1")->body.value(u"currentStock"_s).toDouble(); };
    const std::string route = "/inventory/products/srv-1/variants/v1/stock";
    ProductVariantsController variants;
    variants.setProductId(u"srv-1"_s);
    QSignalSpy notices(&variants, &FormController::notice);
    // A prompt answer fits in the receive time even on a busy machine; the late one
    // comes long after it.
    ApiClient::instance().setTimeouts(2000, 1500);

    // Cut after the server added 5, then an answer later than the receive time.
    standIn.inject({"POST", route, 0, {}, 0, true});
    EXPECT_FALSE(wait(variants.adjustStockAsync(u"v1"_s, u"add"_s, u"5"_s)));
    EXPECT_EQ(stock(), 20);
    // Pressing the same change again sends the same request id, and the server recognises it: the
    // call succeeds and the stock stays at 20 where a second add would give 25.
    EXPECT_TRUE(wait(variants.adjustStockAsync(u"v1"_s, u"add"_s, u"5"_s)));
    EXPECT_EQ(stock(), 20);
    // The same again with an answer that comes after 6000 ms, far beyond the timeouts set above.
    // This add is a new one, as the last was confirmed, so the stock goes from 20 to 25 once.
    standIn.inject({"POST", route, 0, {}, 6000});
    EXPECT_FALSE(wait(variants.adjustStockAsync(u"v1"_s, u"add"_s, u"5"_s)));
    EXPECT_EQ(stock(), 25);
    EXPECT_TRUE(wait(variants.adjustStockAsync(u"v1"_s, u"add"_s, u"5"_s)));
    EXPECT_EQ(stock(), 25);
    const auto sent = server.requestsTo("POST", "/api" + route);
    ASSERT_EQ(sent.size(), 4u);
    const auto idOf = [](const RecordedRequest& r) { return r.json().object().value(u"clientRequestId"_s).toString(); };
    EXPECT_FALSE(idOf(sent[0]).isEmpty());
    EXPECT_EQ(idOf(sent[0]), idOf(sent[1]));
    EXPECT_EQ(idOf(sent[2]), idOf(sent[3]));
    // The two adds look alike, but the first was settled before the second was pressed. Reusing
    // its id would make the server take the second for a repeat and lose it.
    EXPECT_NE(idOf(sent[0]), idOf(sent[2]));

    // A changed retry: "set 3" while "add 5" is in doubt sends the add again, not the set.
    standIn.inject({"POST", route, 0, {}, 0, true});
    EXPECT_FALSE(wait(variants.adjustStockAsync(u"v1"_s, u"add"_s, u"5"_s)));
    EXPECT_EQ(stock(), 30);
    // Clears the notices of the failed calls above, so that the count below belongs to the changed
    // retry alone.
    notices.clear();
    // Returns false even though the add is now confirmed, because the "set 3" the user asked for
    // was not done. The stock stays at 30: not 35, as the repeat is recognised, and not 3.
    EXPECT_FALSE(wait(variants.adjustStockAsync(u"v1"_s, u"set"_s, u"3"_s)));
    EXPECT_EQ(stock(), 30);
    ASSERT_EQ(notices.count(), 1);
    // The notice has to name the add, so the user learns which change was sent in place of the one
    // just typed.
    EXPECT_TRUE(notices[0][0].toString().contains(Localization::instance().t(u"auto.stock_add"_s)));
    // With the add settled nothing is in doubt any more, and the same "set 3" now goes out as its
    // own change.
    EXPECT_TRUE(wait(variants.adjustStockAsync(u"v1"_s, u"set"_s, u"3"_s)));
    EXPECT_EQ(stock(), 3);
}

} // namespace
} // namespace brovan::test
