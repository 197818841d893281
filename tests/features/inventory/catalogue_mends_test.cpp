// The product page's ledger from the server with this device's unsent movements, the
// permission behind every write, the server values held and retried for the screens,
// and the form's required boxes.
#include "core/database/scope_ticket.h"
#include "core/database/stock_ledger.h"
#include "core/l10n/localization.h"
#include "core/ui/cached_future_builder.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/inventory/data/catalogue_json.h"
#include "features/inventory/domain/catalogue_text.h"
#include "features/inventory/providers/product_form_controller.h"
#include "features/inventory/providers/product_list_controller.h"
#include "features/inventory/providers/product_view_controller.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace catalogue_mends_test {

class CatalogueMends : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        server.on("GET", "/api/inventory/categories", ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonArray{}}}));
    }
    // A local movement written the way the stock ledger writes it.
    void movement(qint64 product, const QString& type, const QString& refType, const QString& refNo, double signedQty)
    {
        wait(database->transaction([=](DbConnection& c) {
            StockLedger::apply(c, type, product, u"x"_s, refNo, refType, signedQty);
        }));
    }
    static QStringList column(const QVariantList& rows, const QString& key)
    {
        QStringList out;
        for (const QVariant& r : rows)
            out << r.toMap().value(key).toString();
        return out;
    }
};

// Quantities are doubles: the sum of many small movements must land on 0, not beside
// it, or the product shows "0.0 kg in stock" (or "-0.0 kg") and is not counted as out.
TEST_F(CatalogueMends, SmallMovementsThatEmptyTheStockLeaveNoDust)
{
    const qint64 rice = product(u"Rice"_s, u"srv-r"_s);
    const qint64 salt = product(u"Salt"_s, u"srv-s"_s);
    movement(rice, u"in"_s, u"grn"_s, u"GRN-1"_s, 1);
    for (int i = 0; i < 10; ++i) // 1 - 10 x 0.1 is 1.39e-16 in doubles
        movement(rice, u"out"_s, u"invoice"_s, u"INV-"_s + QString::number(i), -0.1);
    movement(salt, u"in"_s, u"grn"_s, u"GRN-2"_s, 0.3);
    movement(salt, u"out"_s, u"invoice"_s, u"INV-a"_s, -0.1);
    movement(salt, u"out"_s, u"invoice"_s, u"INV-b"_s, -0.2); // 0.3 - 0.1 - 0.2 is -2.8e-17
    for (const qint64 id : {rice, salt}) {
        const double stock = value(u"SELECT current_stock FROM products WHERE id = ?"_s, {id}).toDouble();
        EXPECT_EQ(stock, 0.0) << id;
        EXPECT_FALSE(std::signbit(stock)) << id;
        EXPECT_EQ(value(u"SELECT stock_after FROM stock_movements WHERE product_id = ? ORDER BY id DESC LIMIT 1"_s, {id})
                      .toDouble(),
            0.0)
            << id;
        EXPECT_EQ(value(u"SELECT current_stock <= 0 FROM products WHERE id = ?"_s, {id}).toInt(), 1) << id;
    }
}

TEST_F(CatalogueMends, LedgerIsTheServersWithTheUnsentMovementsOnTop)
{
    const qint64 id = product(u"Rice"_s, u"srv-r"_s);
    movement(id, u"in"_s, u"grn"_s, u"GRN-7"_s, 10); // the server has it already (below)
    movement(id, u"out"_s, u"invoice"_s, u"INV-9"_s, -3); // not yet
    // Newest first, as the server sends them: its own adjustment, the goods received
    // from this device, a sale made elsewhere, the opening.
    server.on("GET", "/api/inventory/stock-movements/srv-r",
        ScriptedResponse::json(QJsonObject{{u"data"_s,
            QJsonArray{QJsonObject{{u"id"_s, u"m4"_s}, {u"movementType"_s, u"adjustment"_s}, {u"quantity"_s, 2},
                           {u"movementDate"_s, u"2025-12-14T23:30:00Z"_s}, {u"notes"_s, u"count"_s}},
                QJsonObject{{u"id"_s, u"m3"_s}, {u"movementType"_s, u"purchase"_s}, {u"quantity"_s, 10},
                    {u"referenceType"_s, u"grn"_s}, {u"refNumber"_s, u"GRN-7"_s}},
                QJsonObject{{u"id"_s, u"m2"_s}, {u"movementType"_s, u"sale"_s}, {u"quantity"_s, 4}},
                QJsonObject{{u"id"_s, u"m1"_s}, {u"movementType"_s, u"opening"_s}, {u"quantity"_s, 5.5}}}}}));
    exec(u"UPDATE products SET current_stock = 10.5 WHERE id = ?"_s, {id}); // what this device counts

    ProductViewController view;
    view.setProductId(id);
    ASSERT_TRUE(spinUntil([&] { return !view.movementsLoading() && view.movements().size() == 5; }));
    const QVariantList rows = view.movements();
    EXPECT_FALSE(view.ledgerDeviceOnly());
    EXPECT_EQ(column(rows, u"reference"_s), (QStringList{u"INV-9"_s, u"—"_s, u"GRN-7"_s, u"—"_s, u"—"_s}));
    EXPECT_EQ(column(rows, u"qty"_s), (QStringList{u"-3"_s, u"+2"_s, u"+10"_s, u"-4"_s, u"+5.50"_s}));
    // The balances end at the stock figure and walk back from it.
    EXPECT_EQ(column(rows, u"balance"_s), (QStringList{u"10.50"_s, u"13.50"_s, u"11.50"_s, u"1.50"_s, u"5.50"_s}));
    EXPECT_TRUE(rows[0].toMap().value(u"pending"_s).toBool());
    EXPECT_FALSE(rows[2].toMap().value(u"pending"_s).toBool());
    // The company's day of the moment: 23:30 UTC on the 14th is 05:30 on the 15th in Dhaka.
    EXPECT_EQ(rows[1].toMap().value(u"date"_s).toString(), u"15-12-2025"_s);
    EXPECT_EQ(view.totalIn(), u"17.50"_s);
    EXPECT_EQ(view.totalOut(), u"7"_s);
    EXPECT_TRUE(view.broughtForward().isEmpty());
}

TEST_F(CatalogueMends, WithoutTheServerTheLedgerSaysItIsThisDevicesOnly)
{
    const qint64 id = product(u"Rice"_s, u"srv-r"_s, 2);
    movement(id, u"in"_s, u"grn"_s, u"GRN-7"_s, 10);
    movement(id, u"adjustment"_s, u"adjustment"_s, u"ADJ-1"_s, -1.5);
    server.on("GET", "/api/inventory/stock-movements/srv-r", ScriptedResponse::json(503, QJsonObject{}));
    ProductViewController view;
    view.setProductId(id);
    ASSERT_TRUE(spinUntil([&] { return !view.ledgerError().isEmpty(); }));
    EXPECT_TRUE(view.ledgerDeviceOnly());
    ASSERT_EQ(view.movements().size(), 2);
    EXPECT_EQ(column(view.movements(), u"qty"_s), (QStringList{u"-1.50"_s, u"+10"_s}));
    EXPECT_EQ(column(view.movements(), u"balance"_s), (QStringList{u"10.50"_s, u"12"_s}));
    EXPECT_EQ(view.broughtForward(), u"2"_s); // the stock the product started with
    // The value is retried by itself; once the server answers the ledger is its.
    server.on("GET", "/api/inventory/stock-movements/srv-r", ScriptedResponse::json(QJsonArray{}));
    ASSERT_TRUE(spinUntil([&] { return !view.ledgerDeviceOnly(); }));
    EXPECT_TRUE(view.ledgerError().isEmpty());
}

TEST_F(CatalogueMends, EveryWriteChecksTheProductPermissionAndFollowsTheProfile)
{
    const qint64 id = product(u"Tea"_s, u"srv-t"_s);
    grantOnly({u"inventory.product.view"_s});
    ProductListController list;
    ProductViewController view;
    EXPECT_FALSE(list.canEdit());
    EXPECT_FALSE(view.canEdit());
    list.toggleSelected(id);
    EXPECT_EQ(wait(list.bulkSetCategoryAsync(u"c1"_s)), -1);
    EXPECT_EQ(wait(list.bulkSetOnlineAsync(true)), -1);
    EXPECT_FALSE(wait(list.setOnlineAsync(id, true)));

    ProductFormController form;
    server.setFallback([](const RecordedRequest&) { return ScriptedResponse::json(503, QJsonObject{}); });
    wait(form.startAsync(0, 0, {}));
    form.setProperty("name", u"Coffee"_s);
    EXPECT_FALSE(form.canSave());
    QSignalSpy notices(&form, &FormController::notice);
    EXPECT_FALSE(wait(form.submitAsync())); // offline or not, never reported as saved
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][1].toString(), u"error"_s);
    EXPECT_EQ(value(u"SELECT count(*) FROM products"_s).toInt(), 1);
    EXPECT_TRUE(queue().empty());
    EXPECT_TRUE(server.requestsTo("PATCH", "/api/ecommerce/products/srv-t/online").empty());

    QSignalSpy listFlags(&list, &ProductListController::accessChanged);
    QSignalSpy formFlags(&form, &ProductFormController::canSaveChanged);
    grantOnly({u"inventory.product.view"_s, u"inventory.product.update"_s});
    EXPECT_GE(listFlags.count(), 1);
    EXPECT_GE(formFlags.count(), 1);
    EXPECT_TRUE(list.canEdit());
    EXPECT_TRUE(form.canSave());
    EXPECT_TRUE(wait(form.submitAsync()));
    EXPECT_EQ(value(u"SELECT count(*) FROM products"_s).toInt(), 2);
}

// The product page's delete dialog: confirmed after the file was put away (a switch, a
// reset), the page's local id names another product there, and nothing is deleted.
TEST_F(CatalogueMends, AProductPageDeleteConfirmedAfterTheFileChangedDeletesNothing)
{
    const qint64 id = product(u"Tea"_s, u"srv-t"_s);
    grantOnly({u"inventory.product.view"_s, u"inventory.product.update"_s});
    ProductViewController view;
    view.setProductId(id);
    const auto stored = [&] { return value(u"SELECT count(*) FROM products WHERE id = ?"_s, {id}).toInt(); };
    view.pickForDelete();
    ScopeTicket::endScope();
    view.deleteProduct();
    spinFor(50);
    EXPECT_EQ(stored(), 1);
    EXPECT_TRUE(queue().empty());
    view.deleteProduct(); // no dialog was opened for it
    spinFor(50);
    EXPECT_EQ(stored(), 1);
    view.pickForDelete();
    view.deleteProduct();
    ASSERT_TRUE(spinUntil([&] { return stored() == 0; }));
}

TEST_F(CatalogueMends, RequiredBoxesAreChecked)
{
    ProductFormController form;
    server.setFallback([](const RecordedRequest&) { return ScriptedResponse::json(503, QJsonObject{}); });
    wait(form.startAsync(0, 0, {}));
    ProductFormSettings s;
    s.businessType = u"garments"_s; // size and colour are required there
    form.setSettingsForTests(s, {}, {});
    form.setProperty("name", u"Shirt"_s);
    QString error;
    form.setProperty("purchasePrice", u""_s);
    EXPECT_TRUE(form.buildPayload(&error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    form.setProperty("purchasePrice", u"250"_s);
    error.clear();
    form.setCustomValue(u"size"_s, u"M"_s);
    EXPECT_TRUE(form.buildPayload(&error).isEmpty()); // the colour is missing
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    form.setCustomValue(u"color"_s, u"Blue"_s);
    EXPECT_FALSE(form.buildPayload(&error).isEmpty());
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // A price typed in Bengali digits is a price, and is sent as the number.
    form.setProperty("purchasePrice", u"২৫০.৫"_s);
    const QJsonObject payload = form.buildPayload(&error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_DOUBLE_EQ(payload.value(u"costPrice"_s).toDouble(), 250.5);
    form.setProperty("purchasePrice", u"২৫x"_s);
    EXPECT_TRUE(form.buildPayload(&error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(CatalogueMends, UnitsAreNamedInTheInterfaceLanguage)
{
    EXPECT_EQ(CatalogueText::unitNameIn(u"পিস"_s, u"en"_s), u"Piece"_s);
    EXPECT_EQ(CatalogueText::unitNameIn(u"pcs"_s, u"en"_s), u"Piece"_s);
    EXPECT_EQ(CatalogueText::unitNameIn(u"pcs"_s, u"bn"_s), u"পিস"_s);
    EXPECT_EQ(CatalogueText::unitNameIn(u"tray-30"_s, u"en"_s), u"tray-30"_s); // the shop's own unit as stored
    // Stored "kg" and "কেজি" are one unit (the library keys the Bengali name, "kg" its
    // alias): neither is renamed in the rows, both read in the interface's language.
    for (const QString& stored : {u"kg"_s, u"KG"_s, u"কেজি"_s}) {
        EXPECT_EQ(CatalogueText::unitNameIn(stored, u"bn"_s), u"কেজি"_s) << stored.toStdString();
        EXPECT_EQ(CatalogueText::unitNameIn(stored, u"en"_s), u"Kg"_s) << stored.toStdString();
    }
    const QString before = Localization::instance().language();
    Localization::instance().setLanguage(u"en"_s);
    EXPECT_EQ(CatalogueText::unitNameWithSub(u"কেজি"_s, defaultConversions()), u"Kg (1000 Gram)"_s);
    Localization::instance().setLanguage(u"bn"_s);
    EXPECT_EQ(CatalogueText::unitNameWithSub(u"কেজি"_s, defaultConversions()), u"কেজি (১০০০ গ্রাম)"_s);
    Localization::instance().setLanguage(before);
}

// The product form's unit factors ("1 carton = 24 pieces") are typed numbers like any
// other: Bengali digits and the groupings read, an exponent or a figure past the cap
// does not (it used to reach the conversions as 1000 or 1e20).
TEST_F(CatalogueMends, AUnitFactorIsReadAsEveryTypedNumberIs)
{
    const struct {
        QString text;
        std::optional<double> read;
    } cases[] = {{u"24"_s, 24}, {u" ২৪ "_s, 24}, {u"2.5"_s, 2.5}, {u"1,000"_s, 1000}, {u"১০,০০০"_s, 10000},
        {u"1e3"_s, std::nullopt}, {u"1e20"_s, std::nullopt}, {QString(20, u'9'), std::nullopt}, {u"1,5"_s, std::nullopt},
        {u"abc"_s, std::nullopt}, {u""_s, std::nullopt}, {u"inf"_s, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(CatalogueText::readNumber(c.text), c.read) << c.text.toStdString();
}

TEST_F(CatalogueMends, ServerValuesRetryRequestErrorsButNotWrongShapes)
{
    int calls = 0;
    server.on("GET", "/api/inventory/categories", [&calls](const RecordedRequest&) {
        ++calls;
        return calls < 3 ? ScriptedResponse::json(503, QJsonObject{})
                         : ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonArray{QJsonObject{{u"id"_s, u"c1"_s}}}}});
    });
    ProductListController list;
    ASSERT_TRUE(spinUntil([&] { return list.categories().size() == 1; }));
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(list.categoriesError().isEmpty());
    // Held while watched: a second screen reads it without asking again.
    ProductViewController view;
    spinFor(30);
    EXPECT_EQ(calls, 3);

    // An answer of the wrong shape is not asked again; the error view's retry does.
    int shapes = 0;
    server.on("GET", "/api/inventory/stock-movements/srv-x", [&shapes](const RecordedRequest&) {
        ++shapes;
        return ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"data"_s, u"not a list"_s}}}});
    });
    const qint64 id = product(u"X"_s, u"srv-x"_s);
    view.setProductId(id);
    ASSERT_TRUE(spinUntil([&] { return !view.ledgerError().isEmpty(); }));
    spinFor(60);
    EXPECT_EQ(shapes, 1);
    view.reloadLedger();
    ASSERT_TRUE(spinUntil([&] { return shapes == 2; }));
}

// Typing on narrows the last search's matches in memory; the answer must be the one the
// table gives, whatever the sort, the stock filter or the letter case.
TEST_F(CatalogueMends, NarrowedSearchAnswersAsTheTableDoes)
{
    const char* names[] = {"Soap Lux", "soap Dove", "SOAP bar 12", "Shampoo", "Rice", "Soap-12 (pack)", "Tea"};
    for (int i = 0; i < 7; ++i) {
        const qint64 id = product(QString::fromLatin1(names[i]));
        exec(u"UPDATE products SET sku = ?, sale_price = ?, current_stock = ?, reorder_level = 2, cost_price = 3 WHERE id = ?"_s,
            {i % 3 == 0 ? QVariant() : QVariant(u"S-"_s + QString::number(7 - i)), 10.0 * (i % 4), double(i % 3), id});
    }
    const auto ids = [](const LocalProductPage& p) {
        QList<qint64> out;
        for (const Product& r : p.rows)
            out << r.id;
        return out;
    };
    const auto read = [&](const ProductQuery& q) {
        return wait(database->run([q](DbConnection& c) { return ProductRepository::readPage(c, q); }));
    };
    for (const char* sort : {"name:ASC", "name:DESC", "sku:ASC", "salePrice:DESC", "createdAt:DESC"}) {
        for (const char* stock : {"", "low", "out", "in"}) {
            SCOPED_TRACE(std::string(sort) + " " + stock);
            ProductQuery q = ProductQuery::initial();
            q.sortBy = QString::fromLatin1(sort).section(u':', 0, 0);
            q.sortOrder = QString::fromLatin1(sort).section(u':', 1, 1);
            if (*stock)
                q.stockState = QString::fromLatin1(stock);
            q.limit = 2;
            for (const char* typed : {"s", "so", "soa", "soap", "soap 1", "soap 12"}) {
                q.search = QString::fromLatin1(typed);
                const LocalProductPage narrowed = read(q);
                exec(u"UPDATE products SET reorder_level = 2"_s); // a change: the table is read again
                const LocalProductPage fresh = read(q);
                EXPECT_EQ(ids(narrowed), ids(fresh)) << typed;
                EXPECT_EQ(narrowed.total, fresh.total) << typed;
                EXPECT_EQ(narrowed.summary.lowCount, fresh.summary.lowCount) << typed;
                EXPECT_EQ(narrowed.summary.outCount, fresh.summary.outCount) << typed;
                EXPECT_DOUBLE_EQ(narrowed.summary.totalValue, fresh.summary.totalValue) << typed;
            }
        }
    }
    ProductQuery q = ProductQuery::initial();
    q.search = u"SOAP"_s;
    EXPECT_EQ(read(q).total, 4);
    q.search = u"soap 12"_s;
    EXPECT_EQ(read(q).total, 0); // the words are not side by side anywhere
    q.search = u"p-1"_s;
    EXPECT_EQ(read(q).total, 1); // "Soap-12"
}

TEST_F(CatalogueMends, CachedFutureBuilderRunsOncePerKey)
{
    int runs = 0;
    CachedFutureBuilder builder([&runs](QVariant key) -> QCoro::Task<QVariant> {
        ++runs;
        co_return QVariant(key.toString() + u"!"_s);
    });
    for (int i = 0; i < 10; ++i)
        builder.setKey(u"2025-01"_s);
    ASSERT_TRUE(spinUntil([&] { return builder.state() == CachedFutureBuilder::State::Done; }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(builder.value().toString(), u"2025-01!"_s);
    builder.setKey(u"2025-02"_s);
    ASSERT_TRUE(spinUntil([&] { return builder.value().toString() == u"2025-02!"_s; }));
    EXPECT_EQ(runs, 2);
    builder.retry();
    ASSERT_TRUE(spinUntil([&] { return runs == 3 && !builder.waiting(); }));
}

} // namespace catalogue_mends_test
} // namespace brovan::test
