/*
 * Drives the product form from typed text to what is stored and sent. A test opens a controller
 * over a real database file and a loopback server, sets the boxes as properties, then either
 * builds the payload to read its error text or submits and looks at the product rows, the outbox
 * and the requests the server counted. The parameterised suites put one text at a time into a
 * single box. Permissions, language and file dialog answers are swapped while a form is open, and
 * the last test calls the form's rules without a controller.
 */
#include "features/inventory/catalogue_test_env.h"
#include "features/inventory/domain/product_form_rules.h"
#include "features/inventory/providers/product_form_controller.h"
#include "platform/file_dialogs.h"

#include <QSignalSpy>

#include "core/l10n/localization.h"
#include "core/ui/text_limits.h"
#include "support/language_scope.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

class ProductFormTest : public CatalogueTest {
protected:
    // The form opened without a server answering (settings are the defaults).
    std::unique_ptr<ProductFormController> open(qint64 editId = 0, qint64 duplicateId = 0, ProductFormSettings s = {},
        QList<ProductCategory> categories = {})
    {
        auto form = std::make_unique<ProductFormController>();
        // The fallback has to be in place before the start, so that a request with no scripted
        // answer gets 503. Tests that need a working endpoint script it after open() returns.
        server.setFallback([](const RecordedRequest&) { return ScriptedResponse::json(503, QJsonObject{}); });
        wait(form->startAsync(editId, duplicateId, {}));
        // Settings are put in after the start, and only when one of the values named here differs
        // from its default. A test that changes some other switch must also change one of these,
        // as the hidden tax box case does by turning multiple units off as well.
        if (s.businessType != u"general"_s || s.defaultVatRate != 0 || !categories.isEmpty()
            || !s.productSettings.statusEnabled || !s.productSettings.multipleUnitsEnabled)
            form->setSettingsForTests(s, categories, {});
        return form;
    }
    // For forms that are expected to be valid. An error fails the test but does not stop it, so
    // the caller still gets whatever object was built.
    QJsonObject payload(ProductFormController& form)
    {
        QString error;
        const QJsonObject p = form.buildPayload(&error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return p;
    }
};

TEST_F(ProductFormTest, SavesOfflineIntoTheCatalogueAndTheOutbox)
{
    auto form = open();
    EXPECT_TRUE(form->offline());
    form->setProperty("name", u"  Mug  "_s);
    form->setProperty("retailPrice", u"120"_s);
    form->setProperty("openingStock", u"২"_s); // Bengali digits count
    // A spy records only what is emitted after it is made, so it has to be attached before the
    // submit.
    QSignalSpy saved(form.get(), &FormController::saved);
    EXPECT_TRUE(wait(form->submitAsync()));
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(value(u"SELECT name FROM products"_s).toString(), u"Mug"_s);
    EXPECT_DOUBLE_EQ(value(u"SELECT current_stock FROM products"_s).toDouble(), 2);
    // One save leaves two traces that must agree: the product row with its stock of 2, and a
    // single CREATE entry whose payload carries the same 2 as the opening stock.
    const auto rows = queue();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].operation, u"CREATE"_s);
    EXPECT_EQ(payloadOf(rows[0]).value(u"openingStock"_s).toDouble(), 2);
}

// The form promises "Automatic if blank": a new product without a SKU gets the next
// "P" number above the stored ones; a typed SKU is kept as typed.
TEST_F(ProductFormTest, BlankSkuIsGivenTheNextAutomaticOne)
{
    // Each call opens a new form on the same database, so an automatic number has to come from the
    // products stored by the calls before it.
    const auto save = [&](const QString& name, const QString& sku) {
        auto form = open();
        form->setProperty("name", name);
        form->setProperty("purchasePrice", u"10"_s);
        form->setProperty("sku", sku);
        EXPECT_TRUE(wait(form->submitAsync())) << name.toStdString();
    };
    save(u"Tea"_s, QString());
    save(u"Salt"_s, u"  "_s);
    save(u"Soap"_s, u"P0041"_s);
    save(u"Oil"_s, u"OIL-5L"_s);
    save(u"Rice"_s, QString());
    // Tea and Salt get 1 and 2, as a SKU of spaces counts as blank. Soap's typed P0041 raises the
    // highest number to 41, OIL-5L does not take part, and Rice gets 42. The inner query sorts by
    // id so that the SKUs are joined in the order they were saved.
    EXPECT_EQ(value(u"SELECT group_concat(sku, ' ') FROM (SELECT sku FROM products ORDER BY id)"_s).toString(),
        u"P0001 P0002 P0041 OIL-5L P0042"_s);
    EXPECT_EQ(payloadOf(queue().front()).value(u"sku"_s).toString(), u"P0001"_s) << "the server gets it too";
}

TEST_F(ProductFormTest, BlankNameIsRefusedAndNothingIsWritten)
{
    auto form = open();
    form->setProperty("name", u"   "_s);
    QSignalSpy notices(form.get(), &FormController::notice);
    EXPECT_FALSE(wait(form->submitAsync()));
    ASSERT_EQ(notices.count(), 1);
    // The second argument of a notice is its kind; the tests here tell a refusal by the value
    // "error".
    EXPECT_EQ(notices[0][1].toString(), u"error"_s);
    EXPECT_EQ(value(u"SELECT count(*) FROM products"_s).toInt(), 0);
}

TEST_F(ProductFormTest, DefaultVatIsTakenAsItIs)
{
    ProductFormSettings s;
    s.defaultVatRate = 7.5;
    auto form = open(0, 0, s);
    // The rate becomes box text without padding: 7.5 stays "7.5", and 15 is "15" rather than
    // "15.0".
    EXPECT_EQ(form->property("vat").toString(), u"7.5"_s);
    s.defaultVatRate = 15;
    auto other = open(0, 0, s);
    EXPECT_EQ(other->property("vat").toString(), u"15"_s);
}

TEST_F(ProductFormTest, EditKeepsWhatTheFormHides)
{
    // Giving a remote id also marks the row as synced, so this stands for a product the server
    // already knows.
    const qint64 id = product(u"Phone"_s, u"srv-1"_s);
    exec(u"UPDATE products SET is_active = 0, wholesale_price = 900, vat_rate = 7.5, purchase_unit = 'বক্স', "
         u"purchase_to_base_factor = 10, custom_attributes = ? WHERE id = ?"_s,
        {u"{\"imei\":\"3569\",\"warehouseNote\":\"rack 4\",\"images\":[\"https://cdn/a.png\"]}"_s, id});
    // The switches hide the boxes for values that the row above has set. The payload must then
    // take those values from the stored row, because a default sent in their place would overwrite
    // them.
    ProductFormSettings s;
    s.productSettings.statusEnabled = false;
    s.productSettings.wholesalePriceEnabled = false;
    s.productSettings.productTaxEnabled = false;
    s.productSettings.multipleUnitsEnabled = false;
    auto form = open(id, 0, s);
    EXPECT_EQ(form->mode(), u"edit"_s);
    const QJsonObject p = payload(*form);
    EXPECT_FALSE(p.value(u"isActive"_s).toBool()); // not switched back on
    EXPECT_DOUBLE_EQ(p.value(u"wholesalePrice"_s).toDouble(), 900);
    EXPECT_DOUBLE_EQ(p.value(u"vatRate"_s).toDouble(), 7.5);
    EXPECT_EQ(p.value(u"purchaseUnit"_s).toString(), u"বক্স"_s);
    EXPECT_DOUBLE_EQ(p.value(u"purchaseToBaseFactor"_s).toDouble(), 10);
    const QJsonObject attrs = p.value(u"customAttributes"_s).toObject();
    EXPECT_EQ(attrs.value(u"warehouseNote"_s).toString(), u"rack 4"_s); // a key the form never showed
    EXPECT_EQ(attrs.value(u"images"_s).toArray().size(), 1);
    // Opening stock belongs to creating a product, so an edit must leave the key out altogether.
    EXPECT_FALSE(p.contains(u"openingStock"_s));

    // Removing every image is sent as removed, not merged back.
    form->removeImage(0);
    // Stored attributes are carried over for keys the form does not show, but the image list is
    // the form's own: once emptied, it must win over the stored one.
    EXPECT_TRUE(payload(*form).value(u"customAttributes"_s).toObject().value(u"images"_s).toArray().isEmpty());
}

// The copy takes the name with a suffix and the purchase price, but starts without the source's
// SKU and images. Submitting it adds a second row, where an edit would have left the count at 1.
TEST_F(ProductFormTest, DuplicateStartsAFreshProduct)
{
    const qint64 id = product(u"Shirt"_s, u"srv-2"_s);
    exec(u"UPDATE products SET sku = 'SH-1', barcode = '890', cost_price = 250, custom_attributes = '{\"images\":[\"https://x/1.png\"]}' WHERE id = ?"_s, {id});
    auto form = open(0, id);
    EXPECT_EQ(form->mode(), u"duplicate"_s);
    EXPECT_EQ(form->property("name").toString(), u"Shirt (Copy)"_s);
    EXPECT_TRUE(form->property("sku").toString().isEmpty());
    EXPECT_TRUE(form->images().isEmpty());
    EXPECT_EQ(form->property("purchasePrice").toString(), u"250"_s);
    EXPECT_TRUE(wait(form->submitAsync()));
    EXPECT_EQ(value(u"SELECT count(*) FROM products"_s).toInt(), 2);
}

struct FactorCase {
    const char* text;
    bool accepted;
};
class FactorBoxTest : public ProductFormTest, public ::testing::WithParamInterface<FactorCase> { };

TEST_P(FactorBoxTest, ConversionFactorMustBeANumberAboveZero)
{
    auto form = open();
    form->setProperty("name", u"Eggs"_s);
    // The base unit is set first because the factor is looked up for the pair of units when the
    // purchase unit is chosen: one ডজন is 12 পিস.
    form->setBaseUnit(u"পিস"_s);
    form->choosePurchaseUnit(u"ডজন"_s);
    EXPECT_EQ(form->property("purchaseFactorText").toString(), u"12"_s); // from the built-in conversion
    // The case's text replaces the 12 filled in above, so an empty text really tests an emptied
    // box.
    form->setProperty("purchaseFactorText", QString::fromUtf8(GetParam().text));
    QString error;
    form->buildPayload(&error);
    EXPECT_EQ(error.isEmpty(), GetParam().accepted) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Factors, FactorBoxTest,
    ::testing::Values(FactorCase{"12", true}, FactorCase{"0.5", true}, FactorCase{"0", false}, FactorCase{"-3", false},
        FactorCase{"", false}, FactorCase{"dozen", false}));

// Every number box of the form goes through the one reader: a text that is no number
// or a negative is refused at save by the box's name, never read as 0; an empty price
// other than the purchase price is 0. A name longer than the box takes is refused.
struct BoxCase {
    const char* property;
    const char* text;
    const char* error; // "" when the form saves
};
class NumberBoxTest : public ProductFormTest, public ::testing::WithParamInterface<BoxCase> {
protected:
    // The expected errors are compared as literal English text. As a member, the scope is set
    // before SetUp runs and lasts until after TearDown.
    LanguageScope english{u"en"_s};
};

TEST_P(NumberBoxTest, RefusesWhatIsNoNumberByName)
{
    auto form = open();
    form->setProperty("name", u"Tea"_s);
    form->setProperty("purchasePrice", u"10"_s);
    // Set last, so it replaces the valid name or price given above when the case is about that
    // box. The box under test is then the only one that can cause an error.
    form->setProperty(GetParam().property, QString::fromUtf8(GetParam().text));
    QString error;
    form->buildPayload(&error);
    EXPECT_EQ(error, QString::fromUtf8(GetParam().error)) << GetParam().property << " " << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Boxes, NumberBoxTest,
    ::testing::Values(BoxCase{"purchasePrice", "abc", "Purchase price: This is not a number"},
        BoxCase{"purchasePrice", "", "Please enter the Purchase price"}, BoxCase{"purchasePrice", "১২০", ""},
        BoxCase{"purchasePrice", "-5", "Purchase price: This cannot be negative"},
        BoxCase{"retailPrice", "1.2.3", "Retail price: This is not a number"}, BoxCase{"retailPrice", "", ""},
        BoxCase{"wholesalePrice", "x1", "Wholesale price: This is not a number"},
        BoxCase{"reorderLevel", "-1", "Reorder level: This cannot be negative"},
        BoxCase{"openingStock", "-5", "Opening stock: This cannot be negative"},
        BoxCase{"openingStock", "abc", "Opening stock: This is not a number"}, BoxCase{"openingStock", "3", ""},
        BoxCase{"name", "", "Please enter the product name"}));

// A VAT rate is a share of the price: 0 to 100 saves, above 100 is refused as a rate, as
// the company's default rate is, and nothing is written. A product whose
// tax box the form hides keeps its stored rate, whatever it is.
TEST_F(ProductFormTest, VatAboveAHundredPercentIsRefused)
{
    LanguageScope english{u"en"_s};
    auto& l10n = Localization::instance();
    // Built from the same keys the form's message uses, then checked against the literal text. A
    // changed translation thus stops the test here and is not mistaken for a wrong rule in the
    // loop.
    const QString refused = l10n.t(u"app.number_field_error"_s,
        {{u"field"_s, l10n.t(u"auto.vat"_s)}, {u"reason"_s, l10n.t(u"app.number_over_100"_s)}});
    ASSERT_EQ(refused, u"VAT: A rate is at most 100"_s);
    struct Case {
        const char* vat;
        bool saves;
    };
    for (const Case& c : {Case{"0", true}, Case{"15", true}, Case{"১০০", true}, Case{"100.5", false}, Case{"150", false}}) {
        auto form = open();
        form->setProperty("name", u"Tea"_s);
        form->setProperty("purchasePrice", u"10"_s);
        form->setProperty("vat", QString::fromUtf8(c.vat));
        QString error;
        const QJsonObject p = form->buildPayload(&error);
        EXPECT_EQ(error, c.saves ? QString() : refused) << c.vat;
        // A refused form returns an empty object as well as the error text, so a caller can't pick
        // up a half-built payload.
        EXPECT_EQ(p.isEmpty(), !c.saves) << c.vat;
        // Submitting has to reach the same verdict as building the payload did just before.
        EXPECT_EQ(wait(form->submitAsync()), c.saves) << c.vat;
    }
    // Of the five rates only 0, 15 and ১০০ were saved, so a refused one that still wrote a row
    // would show up here.
    EXPECT_EQ(value(u"SELECT count(*) FROM products"_s).toInt(), 3);

    const qint64 id = product(u"Cigarettes"_s, u"srv-9"_s);
    // Written by SQL because the form would refuse 150. With the tax box hidden the limit is not
    // applied, and the stored rate goes out unchanged.
    exec(u"UPDATE products SET vat_rate = 150 WHERE id = ?"_s, {id});
    ProductFormSettings hidden;
    hidden.productSettings.productTaxEnabled = false;
    hidden.productSettings.multipleUnitsEnabled = false;
    auto form = open(id, 0, hidden);
    EXPECT_DOUBLE_EQ(payload(*form).value(u"vatRate"_s).toDouble(), 150);
}

TEST_F(ProductFormTest, NameLongerThanTheBoxTakesIsRefused)
{
    LanguageScope english(u"en"_s);
    auto form = open();
    form->setProperty("purchasePrice", u"10"_s);
    // A name of exactly the limit still passes; the limit is inclusive.
    form->setProperty("name", QString(TextLimits::nameLength, u'a'));
    QString error;
    form->buildPayload(&error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    form->setProperty("name", QString(10000, u'a'));
    form->buildPayload(&error);
    EXPECT_EQ(error, u"Product name: at most 200 characters"_s);
}

TEST_F(ProductFormTest, StoredPcsKeepsItsCanonicalUnit)
{
    const qint64 id = product(u"Pen"_s, u"srv-3"_s); // base unit "pcs" by default
    ProductFormSettings s;
    s.businessType = u"grocery"_s; // whose list begins with কেজি
    auto form = open(id, 0, s);
    // The stored "pcs" is shown as পিস, its name in the form's lists. Opening the product must not
    // move it to কেজি, the first unit of this business, as that would change the unit its stock is
    // counted in.
    EXPECT_EQ(form->baseUnit(), u"পিস"_s);
    // A new product in the same business starts on the list's first unit.
    EXPECT_EQ(ProductFormRules::unitChoice(u"grocery"_s, {}, {}, {}, u"pcs"_s).units.value(0), u"কেজি"_s);
    EXPECT_FALSE(ProductFormRules::unitChoice(u"grocery"_s, {}, {}, {}, u"pcs"_s).units.contains(u"pcs"_s));
}

TEST_F(ProductFormTest, FailingUnitSettingsSaveIsShown)
{
    auto form = open();
    // The settings read succeeds with an empty object, so the save that follows is the step that
    // fails.
    server.on("GET", "/api/settings", ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{}}}));
    server.on("PATCH", "/api/settings", ScriptedResponse::json(500, QJsonObject{{u"message"_s, u"boom"_s}}));
    QSignalSpy notices(form.get(), &FormController::notice);
    EXPECT_FALSE(form->quickAddUnit(u"tray"_s, true, u"0"_s, u"পিস"_s)); // refused before sending
    EXPECT_FALSE(wait(form->quickAddUnitAsync(u"tray"_s, true, u"30"_s, u"পিস"_s)));
    // At least one notice for each attempt: the factor of 0, refused at once, and the server's
    // 500.
    ASSERT_GE(notices.count(), 2);
    EXPECT_EQ(notices.last()[1].toString(), u"error"_s);
    // The new unit is chosen only after the settings were saved; a failed save leaves the base
    // unit alone.
    EXPECT_NE(form->baseUnit(), u"tray"_s);
}

TEST_F(ProductFormTest, ImagesLoadOnlyFromSafeAddresses)
{
    auto form = open();
    // An https address on another host and one below the server's own base address come back
    // unchanged. Plain http elsewhere, file and data addresses come back empty, which leaves the
    // page nothing to load.
    EXPECT_EQ(form->displayUrl(u"https://cdn.example/a.png"_s), u"https://cdn.example/a.png"_s);
    EXPECT_EQ(form->displayUrl(server.baseUrl() + u"/media/a.png"_s), server.baseUrl() + u"/media/a.png"_s);
    EXPECT_TRUE(form->displayUrl(u"http://tracker.example/a.png"_s).isEmpty());
    EXPECT_TRUE(form->displayUrl(u"file:///etc/passwd"_s).isEmpty());
    EXPECT_TRUE(form->displayUrl(u"data:image/png;base64,AAAA"_s).isEmpty());
}

TEST_F(ProductFormTest, UploadStopsAtTheFirstFailure)
{
    QTemporaryDir dir;
    QStringList files;
    for (const char* n : {"a.png", "b.png", "c.png"}) {
        // The file object closes at the end of each pass, which writes its bytes to disk before
        // the form reads the file.
        QFile f(dir.filePath(QString::fromLatin1(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("png");
        files << f.fileName();
    }
    auto form = open();
    // The two answers are used in order: the first image succeeds and the second fails. Had the
    // upload gone on to the third file, the count below would be 3.
    server.on("POST", "/api/inventory/products/media",
        std::vector<ScriptedResponse>{ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"imageUrl"_s, u"https://cdn/a.png"_s}}}}),
            ScriptedResponse::json(500, QJsonObject{})});
    wait(form->addImagesAsync(files));
    EXPECT_EQ(form->images(), QStringList{u"https://cdn/a.png"_s});
    EXPECT_EQ(server.count("POST", "/api/inventory/products/media"), 2); // the third is not sent
    // The flag has to be cleared on the failure path too, or the form would go on showing an
    // upload.
    EXPECT_FALSE(form->uploading());
}

// The quick unit add writes the shop's unit list and needs the taxonomy's key; an image
// upload is part of the save and needs the save's key.
TEST_F(ProductFormTest, UnitAddAndUploadNeedTheirKeys)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(u"a.png"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("png");
    // Closed by hand because this object lives until the end of the test, and the bytes could
    // otherwise still sit in its buffer when the upload reads the file.
    f.close();
    auto form = open();
    server.on("GET", "/api/settings", ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{}}}));
    server.on("PATCH", "/api/settings", ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{}}}));
    server.on("POST", "/api/inventory/products/media",
        ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"imageUrl"_s, u"https://cdn/a.png"_s}}}}));

    // The rights are changed with the form already open, so canSave and canAddUnit must follow the
    // current profile and not the one from when the form was opened.
    grantOnly({u"inventory.product.view"_s});
    EXPECT_FALSE(form->canAddUnit());
    EXPECT_FALSE(form->canSave());
    QSignalSpy notices(form.get(), &FormController::notice);
    EXPECT_FALSE(form->quickAddUnit(u"tray"_s, false, {}, {}));
    EXPECT_FALSE(wait(form->quickAddUnitAsync(u"tray"_s, false, {}, {})));
    wait(form->addImagesAsync({f.fileName()}));
    EXPECT_EQ(server.count("PATCH", "/api/settings"), 0);
    EXPECT_EQ(server.count("POST", "/api/inventory/products/media"), 0);
    EXPECT_TRUE(form->images().isEmpty());
    // One notice for each refused call: the plain unit add, the awaited one and the upload. The
    // counts above show that none of them reached the server.
    ASSERT_EQ(notices.count(), 3);
    for (const auto& n : notices)
        EXPECT_EQ(n[1].toString(), u"error"_s);

    // The product key alone still adds no unit; with the taxonomy's key it does.
    grantOnly({u"inventory.product.view"_s, u"inventory.product.update"_s});
    EXPECT_TRUE(form->canSave());
    EXPECT_FALSE(form->canAddUnit());
    EXPECT_FALSE(wait(form->quickAddUnitAsync(u"tray"_s, false, {}, {})));
    wait(form->addImagesAsync({f.fileName()}));
    EXPECT_EQ(form->images(), QStringList{u"https://cdn/a.png"_s});
    grantOnly({u"inventory.product.view"_s, u"inventory.category.manage"_s, u"inventory.product.update"_s});
    EXPECT_TRUE(wait(form->quickAddUnitAsync(u"tray"_s, false, {}, {})));
    // Exactly one save in the whole test: the earlier refused attempts sent nothing, and only the
    // last call held the taxonomy's key.
    EXPECT_EQ(server.count("PATCH", "/api/settings"), 1);
    EXPECT_EQ(form->baseUnit(), u"tray"_s);
}

// "Add image" asks the program's own dialog, in the page's language, for several images
// at once and uploads each chosen one; a cancel adds nothing, and a user without the
// save's key is shown no dialog at all.
TEST_F(ProductFormTest, AddImageAsksTheProgramsDialogAndAddsWhatWasChosen)
{
    QTemporaryDir dir;
    QStringList files;
    for (const char* n : {"a.png", "b.webp"}) {
        QFile f(dir.filePath(QString::fromLatin1(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("img");
        files << f.fileName();
    }
    auto form = open();
    server.on("POST", "/api/inventory/products/media",
        std::vector<ScriptedResponse>{ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"imageUrl"_s, u"https://cdn/a.png"_s}}}}),
            ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"imageUrl"_s, u"https://cdn/b.webp"_s}}}})});
    FakeFileDialogs& dialogs = *platform->dialogs;
    // One entry answers one dialog, so this queue serves the first request only.
    dialogs.fileListAnswers = {files};
    {
        LanguageScope bengali(u"bn"_s);
        wait(form->chooseImagesAsync());
        EXPECT_EQ(form->images(), (QStringList{u"https://cdn/a.png"_s, u"https://cdn/b.webp"_s}));
        EXPECT_FALSE(form->uploading());
        wait(form->chooseImagesAsync()); // the queue is empty: cancelled
    }
    EXPECT_EQ(form->images().size(), 2) << "a cancel adds nothing";
    EXPECT_EQ(server.count("POST", "/api/inventory/products/media"), 2);
    {
        LanguageScope english(u"en"_s);
        wait(form->chooseImagesAsync());
    }
    // A cancelled dialog is recorded too: one with an answer, then two without, the last of them
    // in English.
    ASSERT_EQ(dialogs.asked.size(), 3);
    for (const auto& a : dialogs.asked)
        EXPECT_EQ(a.kind, u"openFiles"_s);
    EXPECT_EQ(dialogs.asked.at(0).title, u"ছবি যোগ করুন"_s);
    EXPECT_EQ(dialogs.asked.at(0).filters, QStringList{u"ছবি (*.jpg *.jpeg *.png *.webp)"_s});
    EXPECT_EQ(dialogs.asked.at(2).title, u"Add image"_s);
    EXPECT_EQ(dialogs.asked.at(2).filters, QStringList{u"Images (*.jpg *.jpeg *.png *.webp)"_s});

    grantOnly({u"inventory.product.view"_s});
    // An answer is queued although no dialog is expected. If one were opened after all, its files
    // would be there to upload, and the checks below would catch it.
    dialogs.fileListAnswers = {files};
    QSignalSpy notices(form.get(), &FormController::notice);
    wait(form->chooseImagesAsync());
    EXPECT_EQ(dialogs.asked.size(), 3) << "no dialog without the save's key";
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.at(0)[1].toString(), u"error"_s);
    EXPECT_EQ(form->images().size(), 2);
}

TEST(ProductFormRulesTest, ConversionFactorBothWays)
{
    // The list is read in both directions. ডজন to পিস is stored as 12 and used as it is; হালি to
    // পিস is stored only the other way round as 4, so it gives 1 / 4 = 0.25. A pair that is not in
    // the list gives 1.
    const QList<Conversion> c{{u"ডজন"_s, u"পিস"_s, 12}, {u"পিস"_s, u"হালি"_s, 4}};
    EXPECT_DOUBLE_EQ(ProductFormRules::conversionFactor(u"ডজন"_s, u"পিস"_s, c), 12);
    EXPECT_DOUBLE_EQ(ProductFormRules::conversionFactor(u"হালি"_s, u"পিস"_s, c), 0.25);
    EXPECT_DOUBLE_EQ(ProductFormRules::conversionFactor(u"বক্স"_s, u"পিস"_s, c), 1);
    const QList<Conversion> kg{{u"কেজি"_s, u"গ্রাম"_s, 1000}};
    // A leading dash is a minus, never "0 kg and so many grams": "-5" once went out as
    // 0.005 kg. Anything that is no number is refused, not read as 0.
    struct Case {
        const char* typed;
        const char* unit;
        std::optional<double> quantity;
    };
    // For কেজি a dash splits whole and small units: "2-500" is 2 + 500 / 1000 = 2.5. An empty box
    // is 0, while a missing part before the dash, a part that is no number or a second dash is
    // refused. পিস has no smaller unit in this list, so "3" stays 3.
    for (const Case& c : {Case{"2-500", "কেজি", 2.5}, Case{"২-৫০০", "কেজি", 2.5}, Case{"0-500", "কেজি", 0.5},
             Case{"3", "পিস", 3.0}, Case{"", "কেজি", 0.0}, Case{"1.5", "কেজি", 1.5}, Case{"-500", "কেজি", std::nullopt},
             Case{"-5", "কেজি", std::nullopt}, Case{"-5", "পিস", std::nullopt}, Case{"abc", "কেজি", std::nullopt},
             Case{"2-abc", "কেজি", std::nullopt}, Case{"2-5-1", "কেজি", std::nullopt}}) {
        const TypedNumber q = ProductFormRules::checkOpeningQuantity(QString::fromUtf8(c.typed), QString::fromUtf8(c.unit), kg);
        // Whether there is a value is compared first, so the value is read only when both sides
        // have one. A refusal must also name an error key, or the form would have no reason to
        // show.
        EXPECT_EQ(q.value.has_value(), c.quantity.has_value()) << c.typed << " " << c.unit;
        if (q.value && c.quantity)
            EXPECT_DOUBLE_EQ(*q.value, *c.quantity) << c.typed;
        else if (!q.value)
            EXPECT_FALSE(q.errorKey.isEmpty()) << c.typed;
    }
}

} // namespace
} // namespace brovan::test
