// The catalogue's screens over a realistic shop. CatalogueScreens checks that they
// survive their data arriving and the language switching while they are built;
// CatalogueSnapshots takes pictures of them in both languages for a person to look at:
// QT_QPA_PLATFORM=xcb CATALOGUE_SNAPSHOTS=/some/dir xvfb-run -a test_features_inventory
// --gtest_filter='CatalogueSnapshots.*' (without the platform the tests run offscreen,
// where the software renderer leaves out the style's shadowed parts: raised buttons'
// fills, switch knobs). Without the folder that test does nothing.
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "features/inventory/domain/catalogue_text.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/inventory/providers/product_view_controller.h"
#include "support/qml_harness.h"
#include "support/view_checks.h"

#include <QDir>
#include <QJsonArray>
#include <functional>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

class CatalogueScreens : public CatalogueTest {
protected:
    void seed()
    {
        struct P {
            const char* name;
            const char* sku;
            const char* brand;
            const char* category;
            const char* unit;
            double cost, sale, wholesale, vat, stock, reorder;
            bool online;
        };
        const P rows[] = {
            {"মিনিকেট চাল ২৫ কেজি", "RICE-25", "রশিদ", "c2", "বস্তা", 1650, 1780, 1720, 0, 42, 10, true},
            {"মসুর ডাল (দেশি)", "DAL-01", "প্রাণ", "c2", "কেজি", 118, 135, 128, 0, 6, 8, false},
            {"সয়াবিন তেল ৫ লিটার", "OIL-5L", "তীর", "c3", "বোতল", 760, 820, 800, 5, 0, 5, true},
            {"Lux Soap 100g", "LUX-100", "Unilever", "c4", "পিস", 52, 65, 60, 15, 120, 24, true},
            {"Sunsilk Shampoo 180ml", "SUN-180", "Unilever", "c4", "বোতল", 210, 245, 0, 15, 14, 12, false},
            {"প্রাণ চানাচুর ৩০০ গ্রাম", "PRAN-CH", "প্রাণ", "c5", "প্যাক", 72, 90, 85, 7.5, 60, 20, false},
            {"Olympic Energy Plus Biscuit", "OLY-EP", "Olympic", "c5", "প্যাক", 18, 25, 22, 7.5, 3, 10, true},
            {"ইস্পাহানি মির্জাপুর চা ৪০০ গ্রাম", "ISP-400", "ইস্পাহানি", "c3", "প্যাক", 210, 240, 230, 0, 35, 12, false},
            {"ফ্রেশ চিনি ১ কেজি", "SUG-1", "ফ্রেশ", "c2", "কেজি", 128, 140, 135, 0, 80, 25, false},
            {"Cotton Panjabi (M)", "PNJ-M", "Aarong", "c6", "পিস", 1450, 2200, 1900, 7.5, 9, 3, true},
        };
        for (const P& p : rows) {
            const qint64 id = product(QString::fromUtf8(p.name), u"srv-"_s + QString::fromUtf8(p.sku));
            exec(u"UPDATE products SET sku = ?, brand = ?, category_id = ?, unit = ?, base_unit = ?, cost_price = ?, "
                 u"sale_price = ?, wholesale_price = ?, vat_rate = ?, current_stock = ?, reorder_level = ?, "
                 u"custom_attributes = ?, barcode = ? WHERE id = ?"_s,
                {QString::fromUtf8(p.sku), QString::fromUtf8(p.brand), QString::fromUtf8(p.category), QString::fromUtf8(p.unit),
                    QString::fromUtf8(p.unit), p.cost, p.sale, p.wholesale, p.vat, p.stock, p.reorder,
                    p.online ? u"{\"displayEcommerce\":true}"_s : u"{}"_s, u"8901000"_s + QString::number(id), id});
            if (id == 10) {
                exec(u"INSERT INTO stock_movements (product_id, product_name, movement_type, reference_type, reference_no, "
                     u"quantity, stock_before, stock_after, date) VALUES (10, 'x', 'in', 'opening', 'OPENING', 3, 0, 3, 1765700000), "
                     u"(10, 'x', 'in', 'grn', 'GRN-XX-00412', 10, 3, 13, 1765790000), "
                     u"(10, 'x', 'out', 'invoice', 'INV-XX-01877', 3, 13, 10, 1765800000), "
                     u"(10, 'x', 'adjustment', 'adjustment', 'ADJ-XX-0091', 1, 10, 9, 1765810000)"_s);
            }
        }
        // A product whose unit this grocery's list lacks: the form keeps it.
        const qint64 fabric = product(u"Khadi cotton fabric"_s, u"srv-KHADI"_s, 140);
        exec(u"UPDATE products SET sku = 'KHD-01', unit = 'গজ', base_unit = 'গজ', purchase_unit = 'থান', "
             u"purchase_to_base_factor = 40, sale_unit = 'হাত', sale_to_base_factor = 0.5, cost_price = 180, sale_price = 240, category_id = 'c6', "
             u"custom_attributes = '{\"displayEcommerce\":true}' WHERE id = ?"_s,
            {fabric});
        // The server's ledger of the panjabi, newest first: the goods received from this
        // device are there already; the sale below is not sent yet.
        const auto move = [](const char* id, const char* type, double qty, const char* date, const char* ref, const char* notes) {
            QJsonObject m{{u"id"_s, QString::fromUtf8(id)}, {u"movementType"_s, QString::fromUtf8(type)}, {u"quantity"_s, qty},
                {u"movementDate"_s, QString::fromUtf8(date)}};
            if (*ref)
                m.insert(u"refNumber"_s, QString::fromUtf8(ref));
            if (*notes)
                m.insert(u"notes"_s, QString::fromUtf8(notes));
            return m;
        };
        server.on("GET", "/api/inventory/stock-movements/srv-PNJ-M",
            ScriptedResponse::json(wrap(QJsonArray{move("m5", "adjustment", 1, "2025-12-15T09:00:00Z", "ADJ-XX-0091", "Shelf count"),
                move("m4", "transfer_out", 2, "2025-12-14T11:20:00Z", "TRF-0007", "To Banani branch"),
                move("m3", "purchase", 10, "2025-12-13T10:00:00Z", "GRN-XX-00412", ""),
                move("m2", "sale", 4, "2025-12-10T16:45:00Z", "WEB-2231", "Online order"),
                move("m1", "opening", 7, "2025-12-01T08:00:00Z", "OPENING", "")})));
        exec(u"UPDATE products SET current_stock = 9, has_variants = 1 WHERE id = 10"_s);
        // The store is switched on for this shop: the list shows the online column.
        ModuleAccess store;
        store.addons = QStringList{u"ecommerce"_s};
        AccessControlProvider::setModuleAccess(store);
        const auto cat = [](const char* id, const char* name, const char* bn, const char* path) {
            return QJsonObject{{u"id"_s, QString::fromUtf8(id)}, {u"name"_s, QString::fromUtf8(name)},
                {u"nameBn"_s, QString::fromUtf8(bn)}, {u"path"_s, QString::fromUtf8(path)}};
        };
        server.on("GET", "/api/inventory/categories",
            ScriptedResponse::json(wrap(QJsonArray{cat("c1", "Grocery", "মুদি", "c1"), cat("c2", "Rice & Lentils", "চাল ও ডাল", "c1/c2"),
                cat("c3", "Oil & Tea", "তেল ও চা", "c1/c3"), cat("c4", "Personal Care", "প্রসাধনী", "c4"),
                cat("c5", "Snacks", "নাস্তা", "c1/c5"), cat("c6", "Clothing", "পোশাক", "c6")})));
        server.on("GET", "/api/inventory/products/brands",
            ScriptedResponse::json(wrap(QJsonArray{u"প্রাণ"_s, u"Unilever"_s, u"Olympic"_s, u"Aarong"_s, u"রশিদ"_s})));
        server.on("GET", "/api/settings",
            ScriptedResponse::json(wrap(QJsonObject{{u"businessType"_s, u"grocery"_s}, {u"defaultVatRate"_s, 7.5},
                {u"unitSettings"_s, QJsonObject{{u"units"_s, QJsonArray{u"বস্তা"_s, u"প্যাক"_s, u"ক্রেট"_s}},
                    {u"conversions"_s, QJsonArray{QJsonObject{{u"fromUnit"_s, u"বস্তা"_s}, {u"toUnit"_s, u"কেজি"_s}, {u"factor"_s, 25}},
                        QJsonObject{{u"fromUnit"_s, u"ক্রেট"_s}, {u"toUnit"_s, u"পিস"_s}, {u"factor"_s, 24}}}}}}})));
        const auto variant = [](const char* id, const char* sku, const char* color, const char* size, double price, double stock) {
            return QJsonObject{{u"id"_s, QString::fromUtf8(id)}, {u"sku"_s, QString::fromUtf8(sku)},
                {u"attributes"_s, QJsonObject{{u"Color"_s, QString::fromUtf8(color)}, {u"Size"_s, QString::fromUtf8(size)}}},
                {u"salePrice"_s, price}, {u"currentStock"_s, stock}, {u"barcode"_s, u"77012"_s + QString::fromUtf8(id)}};
        };
        server.on("GET", "/api/inventory/products/srv-PNJ-M/variants",
            ScriptedResponse::json(wrap(QJsonArray{variant("v1", "PNJ-WHT-M", "White", "M", 2200, 4),
                variant("v2", "PNJ-WHT-L", "White", "L", 2200, 3), variant("v3", "PNJ-BLU-M", "Navy", "M", 2350, 2)})));
    }

    struct Screen {
        QString type;
        QVariantMap props;
        QString file; // the picture's name, before "-<language>.png"
        QSize size{1366, 860};
    };
    static QList<Screen> screens()
    {
        return {
            {u"ProductListScreen"_s, {}, u"list"_s},
            {u"DesktopProductFormScreen"_s, {{u"editId"_s, 1}}, u"form-basic"_s},
            {u"DesktopProductFormScreen"_s, {{u"editId"_s, 10}, {u"advancedOpen"_s, true}}, u"form-advanced"_s, {1366, 1180}},
            {u"DesktopProductFormScreen"_s, {{u"editId"_s, 10}, {u"tab"_s, 1}}, u"form-store"_s},
            {u"DesktopProductViewScreen"_s, {{u"productId"_s, 10}}, u"view"_s, {1366, 1100}},
            {u"DesktopProductFormScreen"_s, {{u"editId"_s, 11}, {u"advancedOpen"_s, true}}, u"form-foreign-unit"_s, {1366, 1180}},
            {u"DesktopTaxonomyScreen"_s, {}, u"taxonomy"_s},
            {u"DesktopProductVariantsScreen"_s, {{u"productId"_s, u"srv-PNJ-M"_s}, {u"productName"_s, u"Cotton Panjabi"_s}},
                u"variants"_s},
            {u"ProductPicker"_s, {}, u"picker"_s, {760, 600}},
        };
    }
};

// Every item a Quick Layout arranges, watched until the watcher goes: an item destroyed
// while its layout lives is one the layout may still hold (Qt 6.4 keeps it until its
// next polish, and a screen built before it is shown has had none).
class LayoutChildWatch {
public:
    void watch(QQuickItem* root)
    {
        if (root->inherits("QQuickLayout")) {
            for (QQuickItem* child : root->childItems()) {
                if (watched.contains(child))
                    continue;
                watched.insert(child);
                const QString what = QString::fromLatin1(child->metaObject()->className()) + u" in "_s
                    + QString::fromLatin1(root->metaObject()->className());
                QObject::connect(child, &QObject::destroyed, &context, [this, child, what] {
                    watched.remove(child);
                    lost << what;
                });
            }
        }
        for (QQuickItem* child : root->childItems())
            watch(child);
    }
    QStringList lost;

private:
    QSet<QQuickItem*> watched;
    QObject context;
};

// A screen is built before it is shown (a pushed page, a dialog's content): its data
// arrives and the language may switch before its layouts ever run. No layout may lose
// an item then, or showing the screen reads freed memory (a crash on a real display,
// a hang on others).
TEST_F(CatalogueScreens, LayoutsKeepTheirItemsWhileDataArrivesAndLanguageSwitches)
{
    seed();
    const QString before = Localization::instance().language();
    Localization::instance().setLanguage(u"bn"_s);
    for (const Screen& screen : screens()) {
        SCOPED_TRACE(screen.file.toStdString());
        auto engine = makeEngine();
        QQuickWindow window;
        // Created here rather than through loadQml, which lets the events run (and the
        // data come) before the watch could start.
        QQmlComponent component(engine.get(), moduleQmlFile(screen.type), QQmlComponent::PreferSynchronous);
        std::unique_ptr<QObject> object(component.createWithInitialProperties(screen.props));
        ASSERT_TRUE(object) << component.errorString().toStdString();
        auto* item = qobject_cast<QQuickItem*>(object.get());
        ASSERT_TRUE(item);
        LayoutChildWatch watch;
        watch.watch(item);
        spinFor(300);
        watch.watch(item);
        for (const QString& lang : {u"en"_s, u"bn"_s}) {
            Localization::instance().setLanguage(lang);
            spinFor(50);
            watch.watch(item);
        }
        ASSERT_TRUE(watch.lost.isEmpty()) << watch.lost.join(u", "_s).toStdString();
        item->setParentItem(window.contentItem());
        item->setSize(screen.size);
        window.resize(screen.size);
        window.show();
        spinFor(100);
        EXPECT_TRUE(watch.lost.isEmpty()) << watch.lost.join(u", "_s).toStdString();
    }
    Localization::instance().setLanguage(before);
}

// A Bengali product page writes every figure in Bengali digits: the stock and reorder
// level, the VAT and margin, the ledger's totals, dates, quantities and balances and the
// variants' stock; only the record's own codes (barcode, references, SKUs) keep theirs.
// The category's path is in the page's language and follows a switch.
TEST_F(CatalogueScreens, TheProductPageShowsFiguresInThePagesDigitsAndTheCategoryInItsLanguage)
{
    seed();
    const QString before = Localization::instance().language();
    Localization::instance().setLanguage(u"bn"_s);
    auto engine = makeEngine();
    QQuickWindow window;
    auto load = loadQml(*engine, moduleQmlFile(u"DesktopProductViewScreen"_s), {{u"productId"_s, 10}});
    ASSERT_TRUE(load.object) << load.problems.join(u'\n').toStdString();
    auto* item = qobject_cast<QQuickItem*>(load.object.get());
    ASSERT_TRUE(item);
    item->setParentItem(window.contentItem());
    item->setSize({1366, 1400});
    window.resize(1366, 1400);
    window.show();
    auto* ctl = load.object->findChild<ProductViewController*>();
    ASSERT_TRUE(ctl);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ctl->movementsLoading() && !ctl->movements().isEmpty() && ctl->variants().size() == 3; }, 30000));
    spinFor(300);

    RecordWords records;
    const QVariantMap p = ctl->product();
    for (const char* key : {"name", "sku", "barcode", "brand"})
        records.addText(p.value(QString::fromLatin1(key)).toString());
    for (const QVariant& row : ctl->movements())
        records.addText(row.toMap().value(u"reference"_s).toString());
    for (const char* code : {"PNJ-WHT-M", "PNJ-WHT-L", "PNJ-BLU-M"})
        records.addText(QString::fromLatin1(code));
    // What the controller gives is the page's text before its digits: each is shown.
    const QVariantMap first = ctl->movements().first().toMap();
    const struct {
        const char* what;
        QString figure;
    } figures[] = {{"stock", p.value(u"stockText"_s).toString()}, {"reorder level", p.value(u"reorderText"_s).toString()},
        {"VAT", p.value(u"vatText"_s).toString()}, {"margin", p.value(u"marginText"_s).toString()},
        {"total in", ctl->totalIn()}, {"total out", ctl->totalOut()}, {"ledger date", first.value(u"date"_s).toString()},
        {"ledger quantity", first.value(u"qty"_s).toString()}, {"ledger balance", first.value(u"balance"_s).toString()}};
    QStringList shown;
    const std::function<void(QQuickItem*)> collect = [&](QQuickItem* at) {
        if (!at->isVisible())
            return;
        if (at->inherits("QQuickText"))
            shown << at->property("text").toString();
        for (QQuickItem* c : at->childItems())
            collect(c);
    };
    collect(item);
    for (const auto& f : figures) {
        SCOPED_TRACE(f.what);
        ASSERT_TRUE(f.figure.contains(QRegularExpression(u"[0-9]"_s))) << f.figure.toStdString();
        const QString bengali = Fmt::toBengaliDigits(f.figure);
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const QString& t) { return t.contains(bengali); }))
            << bengali.toStdString() << " is not shown";
    }
    // No figure in Latin digits anywhere on the page outside the record's own codes.
    QStringList latinFigures;
    for (const QString& fault : languageFaults(item, u"bn"_s, records, {}))
        if (!fault.isEmpty() && fault.front().isDigit() && fault.front().unicode() < 0x80)
            latinFigures << fault;
    EXPECT_TRUE(latinFigures.isEmpty()) << latinFigures.join(u"; "_s).toStdString();
    window.hide();
    item->setParentItem(nullptr);
    load.object.reset();

    // The rice sits in a category with a parent: its path in each language.
    ProductViewController rice;
    Localization::instance().setLanguage(u"en"_s);
    rice.setProductId(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rice.product().value(u"category"_s).toString().isEmpty(); }, 30000));
    EXPECT_EQ(rice.product().value(u"category"_s).toString(), u"Grocery \u203A Rice & Lentils"_s);
    Localization::instance().setLanguage(u"bn"_s);
    EXPECT_EQ(rice.product().value(u"category"_s).toString(), u"\u09AE\u09C1\u09A6\u09BF \u203A \u099A\u09BE\u09B2 \u0993 \u09A1\u09BE\u09B2"_s);
    Localization::instance().setLanguage(before);
}

// The product's page shows its variants only when the product says it has some: the
// panjabi (flagged) shows the server's three; the rice, synced and without the flag,
// shows no section although the server would answer for it too.
TEST_F(CatalogueScreens, TheVariantsSectionShowsOnlyForAProductWithVariants)
{
    seed();
    server.on("GET", "/api/inventory/products/srv-RICE-25/variants",
        ScriptedResponse::json(wrap(QJsonArray{QJsonObject{{u"id"_s, u"v9"_s}, {u"sku"_s, u"RICE-25-B"_s}}})));
    struct Case {
        qint64 productId;
        bool shown;
    };
    for (const Case k : {Case{10, true}, Case{1, false}}) {
        SCOPED_TRACE(k.productId);
        auto engine = makeEngine();
        auto load = loadQml(*engine, moduleQmlFile(u"DesktopProductViewScreen"_s), {{u"productId"_s, k.productId}});
        ASSERT_TRUE(load.object) << load.problems.join(u'\n').toStdString();
        QObject* section = load.object->findChild<QObject*>(u"variantsSection"_s);
        ASSERT_TRUE(section);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !load.object->property("p").toMap().value(u"remoteId"_s).toString().isEmpty(); }, 30000));
        spinFor(200);
        EXPECT_EQ(section->property("visible").toBool(), k.shown);
    }
}

// Units are the shop's own words (typed on the units tab, kept by the server): a unit
// holding markup is listed as written in every unit drop-down of the form and the
// units tab, the open list included.
TEST_F(CatalogueScreens, UnitDropDownsListTheShopsUnitsAsWritten)
{
    seed();
    const auto marked = [](const char* unit) {
        return u"<b class=\"walk-markup\">"_s + QString::fromUtf8(unit) + u"</b>"_s;
    };
    server.on("GET", "/api/settings",
        ScriptedResponse::json(wrap(QJsonObject{{u"businessType"_s, u"grocery"_s}, {u"defaultVatRate"_s, 7.5},
            {u"unitSettings"_s, QJsonObject{{u"units"_s, QJsonArray{marked("বস্তা"), marked("প্যাক"), marked("ক্রেট")}},
                {u"conversions"_s, QJsonArray{QJsonObject{{u"fromUnit"_s, marked("বস্তা")}, {u"toUnit"_s, u"কেজি"_s}, {u"factor"_s, 25}},
                    QJsonObject{{u"fromUnit"_s, marked("ক্রেট")}, {u"toUnit"_s, u"পিস"_s}, {u"factor"_s, 24}}}}}}})));
    const QList<Screen> cases{{u"DesktopProductFormScreen"_s, {{u"editId"_s, 10}, {u"advancedOpen"_s, true}}, u"form"_s, {1366, 1180}},
        {u"DesktopTaxonomyScreen"_s, {{u"tab"_s, 2}}, u"taxonomy units"_s}};
    for (const Screen& screen : cases) {
        SCOPED_TRACE(screen.file.toStdString());
        auto engine = makeEngine();
        QQuickWindow window;
        auto load = loadQml(*engine, moduleQmlFile(screen.type), screen.props);
        ASSERT_TRUE(load.object) << load.problems.join(u'\n').toStdString();
        auto* item = qobject_cast<QQuickItem*>(load.object.get());
        ASSERT_TRUE(item);
        item->setParentItem(window.contentItem());
        item->setSize(screen.size);
        window.resize(screen.size);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        spinFor(500);
        // The units tab asks for the base unit once the new unit is a compound one.
        const std::function<void(QQuickItem*)> tick = [&](QQuickItem* at) {
            if (at->isVisible() && at->inherits("QQuickCheckBox") && screen.type == u"DesktopTaxonomyScreen"_s)
                at->setProperty("checked", true);
            for (QQuickItem* child : at->childItems())
                tick(child);
        };
        tick(item);
        spinFor(200);
        QList<QQuickItem*> boxes;
        const std::function<void(QQuickItem*)> collect = [&](QQuickItem* at) {
            if (at->isVisible() && at->inherits("QQuickComboBox"))
                boxes << at;
            for (QQuickItem* child : at->childItems())
                collect(child);
        };
        collect(item);
        int listedMarked = 0;
        for (QQuickItem* box : boxes) {
            auto* popup = box->property("popup").value<QObject*>();
            ASSERT_TRUE(popup);
            QMetaObject::invokeMethod(popup, "open");
            spinFor(300);
            listedMarked += showsMarkedText(window.contentItem()) ? 1 : 0;
            const QStringList shown = markupTexts(window.contentItem());
            EXPECT_TRUE(shown.isEmpty()) << box->objectName().toStdString() << ": " << shown.join(u'\n').toStdString();
            QMetaObject::invokeMethod(popup, "close");
            spinFor(300);
        }
        // The units did reach the boxes: the check above looked at them.
        EXPECT_GE(listedMarked, 1);
    }
}

class CatalogueSnapshots : public CatalogueScreens {
protected:
    void render(const Screen& screen, const QString& lang)
    {
        auto engine = makeEngine();
        // Before the view, so that the view goes first and never outlives the window
        // that holds it.
        QQuickWindow window;
        window.setColor(Qt::white);
        auto load = loadQml(*engine, moduleQmlFile(screen.type), screen.props);
        ASSERT_TRUE(load.object) << load.problems.join(u'\n').toStdString();
        EXPECT_TRUE(load.problems.isEmpty()) << screen.type.toStdString() << ": " << load.problems.join(u'\n').toStdString();
        auto* item = qobject_cast<QQuickItem*>(load.object.get());
        ASSERT_TRUE(item);
        // The program's window sets the style's colours for every screen below it; a
        // bare window would show the style's own pink accents instead.
        QQmlComponent stageComponent(engine.get());
        stageComponent.setData("import QtQuick\nimport QtQuick.Controls.Material\nimport Brovan\n"
                               "Item { Material.theme: AppTheme.materialTheme; Material.accent: AppColors.primary;"
                               " Material.primary: AppColors.chrome; Material.background: AppColors.canvas;"
                               " Material.foreground: AppColors.foreground }",
            QUrl(u"qrc:/Brovan/stage.qml"_s));
        std::unique_ptr<QObject> stageObject(stageComponent.create());
        auto* stage = qobject_cast<QQuickItem*>(stageObject.get());
        ASSERT_TRUE(stage) << stageComponent.errorString().toStdString();
        stage->setParentItem(window.contentItem());
        stage->setSize(screen.size);
        item->setParentItem(stage);
        item->setSize(screen.size);
        window.resize(screen.size);
        window.show();
        spinFor(900);
        const QImage image = window.grabWindow();
        EXPECT_TRUE(image.save(QDir(dir).filePath(screen.file + u"-"_s + lang + u".png"_s)));
        // The view goes before its stage.
        item->setParentItem(nullptr);
        load.object.reset();
    }

    QString dir = qEnvironmentVariable("CATALOGUE_SNAPSHOTS");
};

TEST_F(CatalogueSnapshots, Render)
{
    if (dir.isEmpty())
        GTEST_SKIP() << "set CATALOGUE_SNAPSHOTS to a folder to take the pictures";
    QDir().mkpath(dir);
    seed();
    const QString before = Localization::instance().language();
    for (const QString& lang : {u"bn"_s, u"en"_s}) {
        Localization::instance().setLanguage(lang);
        for (const Screen& screen : screens())
            render(screen, lang);
    }
    Localization::instance().setLanguage(before);
}

} // namespace
// The product form fills its prices in the page's digits: the rice's 1650 and 1780 and
// its reorder level 10 read in Bengali digits on a Bengali page, Latin ones on an English.
TEST_F(CatalogueScreens, TheFormsPricesShowInThePagesDigits)
{
    seed();
    const QString before = Localization::instance().language();
    for (const QString& lang : {u"bn"_s, u"en"_s}) {
        SCOPED_TRACE(lang.toStdString());
        Localization::instance().setLanguage(lang);
        auto engine = makeEngine();
        QQuickWindow window;
        auto load = loadQml(*engine, moduleQmlFile(u"DesktopProductFormScreen"_s), {{u"editId"_s, 1}});
        ASSERT_TRUE(load.object) << load.problems.join(u'\n').toStdString();
        auto* item = qobject_cast<QQuickItem*>(load.object.get());
        ASSERT_TRUE(item);
        item->setParentItem(window.contentItem());
        item->setSize({1366, 860});
        window.resize(1366, 860);
        window.show();
        QStringList texts;
        const auto collect = [&] {
            texts.clear();
            std::function<void(QQuickItem*)> walk = [&](QQuickItem* i) {
                if (!i->isVisible())
                    return;
                if (i->inherits("QQuickTextField"))
                    texts << i->property("text").toString();
                for (QQuickItem* c : i->childItems())
                    walk(c);
            };
            walk(item);
        };
        const QString cost = Fmt::localiseDigits(CatalogueText::boxNumber(1650));
        ASSERT_TRUE(QTest::qWaitFor([&] { collect(); return texts.contains(cost); }, 30000)) << texts.join(u" | "_s).toStdString();
        EXPECT_TRUE(texts.contains(Fmt::localiseDigits(CatalogueText::boxNumber(1780)))) << texts.join(u" | "_s).toStdString();
        EXPECT_TRUE(texts.contains(Fmt::localiseDigits(u"10"_s))) << texts.join(u" | "_s).toStdString();
        if (lang == u"bn"_s)
            EXPECT_FALSE(texts.contains(CatalogueText::boxNumber(1780))) << texts.join(u" | "_s).toStdString();
        item->setParentItem(nullptr);
        load.object.reset();
    }
    Localization::instance().setLanguage(before);
}

} // namespace brovan::test
