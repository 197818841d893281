#include "core/sync/sync_test_env.h"
#include "features/inventory/data/product_list_index.h"
#include "features/inventory/data/product_repository.h"
#include "features/inventory/providers/product_picker_model.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace product_list_index_test {

// The list's kept figures and its search index against the table itself: whatever is
// written, the page and its figures must be the ones a full read of the table gives.
class ProductListIndexTest : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        wait(db->run([](DbConnection&) { ProductListIndex::dropForTests(); }));
    }

    qint64 add(const QString& name, const QVariantList& cols)
    {
        // cols: sku, barcode, brand, type, category, stock, reorder, cost, price, tracked
        return exec(u"INSERT INTO products (name, sku, barcode, brand, product_type, category_id, current_stock, "
                    u"reorder_level, cost_price, sale_price, track_inventory) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            QVariantList{name} + cols);
    }

    LocalProductPage kept(const ProductQuery& q)
    {
        return wait(db->run([q](DbConnection& c) { return ProductRepository::readPage(c, q); }));
    }
    LocalProductPage counted(const ProductQuery& q)
    {
        return wait(db->run([q](DbConnection& c) { return ProductRepository::readPageFromTable(c, q); }));
    }

    // Every query of the table below, both ways.
    void expectSameAsTable(const char* when)
    {
        struct Case {
            const char* search;
            const char* type;
            const char* category;
            const char* brand;
            const char* stock;
            const char* sort;
        };
        const Case cases[] = {
            {"", "goods", "", "", "", "name:ASC"},
            {"", "", "", "", "low", "salePrice:DESC"},
            {"", "service", "", "", "", "name:ASC"},
            {"", "goods", "", "", "out", "sku:ASC"},
            {"s", "goods", "", "", "", "name:ASC"},
            {"s", "", "", "", "in", "sku:DESC"},
            {"SOAP", "goods", "", "", "", "salePrice:ASC"},
            {"so", "goods", "c1", "", "", "createdAt:DESC"},
            {"a", "", "", "  acme ", "", "name:DESC"},
            {"890", "", "", "", "", "name:ASC"},
            {"%", "", "", "", "", "name:ASC"},
            {"p_1", "", "", "", "", "name:ASC"},
            {"চা", "", "", "", "", "name:ASC"},
            {"s", "nothing", "", "", "", "name:ASC"},
            {"s", "", "no-such", "", "", "name:ASC"},
            // No text, narrowed by a category sorted otherwise than by name or by a brand:
            // read from the index once it is made.
            {"", "", "c1", "", "", "salePrice:DESC"},
            {"", "goods", "c1", "", "low", "createdAt:ASC"},
            {"", "", "", " ACME", "", "sku:ASC"},
            {"", "", "", "acme", "out", "name:DESC"},
            {"", "", "no-such", "", "", "salePrice:ASC"},
        };
        for (const Case& k : cases) {
            ProductQuery q = ProductQuery::initial();
            q.search = QString::fromUtf8(k.search);
            q.productType = *k.type ? std::optional<QString>(QString::fromUtf8(k.type)) : std::nullopt;
            if (*k.category)
                q.categoryId = QString::fromUtf8(k.category);
            if (*k.brand)
                q.brand = QString::fromUtf8(k.brand);
            if (*k.stock)
                q.stockState = QString::fromUtf8(k.stock);
            q.sortBy = QString::fromUtf8(k.sort).section(u':', 0, 0);
            q.sortOrder = QString::fromUtf8(k.sort).section(u':', 1, 1);
            q.limit = 3;
            for (int page : {1, 2}) {
                q.page = page;
                SCOPED_TRACE(std::string(when) + ": '" + k.search + "' " + k.type + " " + k.category + " [" + k.brand + "] "
                    + k.stock + " " + k.sort + " page " + std::to_string(page));
                const LocalProductPage a = kept(q);
                const LocalProductPage b = counted(q);
                std::vector<qint64> ia, ib;
                for (const Product& r : a.rows)
                    ia.push_back(r.id);
                for (const Product& r : b.rows)
                    ib.push_back(r.id);
                EXPECT_EQ(ia, ib);
                EXPECT_EQ(a.total, b.total);
                EXPECT_EQ(a.totalPages, b.totalPages);
                EXPECT_EQ(a.summary.count, b.summary.count);
                EXPECT_EQ(a.summary.lowCount, b.summary.lowCount);
                EXPECT_EQ(a.summary.outCount, b.summary.outCount);
                EXPECT_NEAR(a.summary.totalQty, b.summary.totalQty, 1e-6);
                EXPECT_NEAR(a.summary.totalValue, b.summary.totalValue, 1e-6);
            }
        }
    }
};

TEST_F(ProductListIndexTest, FiguresAndSearchFollowEveryWrite)
{
    const qint64 soap = add(u"Soap Lux"_s, {u"S-1"_s, u"890001"_s, u"Acme"_s, u"goods"_s, u"c1"_s, 5.0, 5.0, 3.5, 10.0, 1});
    add(u"soap Dove"_s, {QVariant(), QVariant(), u" acme"_s, u"goods"_s, u"c1"_s, 0.0, 2.0, 2.0, 12.0, 1});
    const qint64 bar = add(u"SOAP bar 12"_s, {u"S-3"_s, u"890003"_s, QVariant(), u"goods"_s, u"c2"_s, 8.0, 2.0, 1.25, 7.0, 1});
    add(u"Shampoo"_s, {u"P_1"_s, QVariant(), u"Glow"_s, u"goods"_s, QVariant(), 1.5, 0.0, 4.0, 20.0, 0});
    add(u"Repair"_s, {u"S-5"_s, QVariant(), QVariant(), u"service"_s, QVariant(), 0.0, 0.0, 0.0, 50.0, 0});
    add(u"চাল 100% খাঁটি"_s, {u"R-6"_s, QVariant(), u"ACME "_s, u"goods"_s, u"c1"_s, 30.0, 10.0, 60.0, 70.0, 1});
    expectSameAsTable("fresh");

    // Figures move, a name changes, a type changes, a product goes and one comes.
    exec(u"UPDATE products SET current_stock = 1, cost_price = 9 WHERE id = ?"_s, {soap});
    exec(u"UPDATE products SET name = 'Tea', product_type = 'service' WHERE id = ?"_s, {bar});
    exec(u"UPDATE products SET sale_price = sale_price + 1"_s);
    exec(u"DELETE FROM products WHERE name = 'Shampoo'"_s);
    add(u"Soap Neem"_s, {u"S-9"_s, u"890009"_s, u"acme"_s, u"goods"_s, u"c1"_s, 2.0, 4.0, 3.0, 9.0, 1});
    expectSameAsTable("after writes");

    // A write rolled back leaves neither figures nor index changed.
    EXPECT_ANY_THROW(wait(db->transaction([](DbConnection& c) {
        c.execute(u"UPDATE products SET current_stock = 99, name = 'Gone'"_s);
        throw std::runtime_error("undone");
    })));
    expectSameAsTable("after a rollback");

    // Inside a transaction the page reads the table (what it sees may still be undone).
    const qint64 inside = wait(db->transaction([](DbConnection& c) {
        c.execute(u"UPDATE products SET name = 'Soap Inside' WHERE name = 'Tea'"_s);
        ProductQuery q = ProductQuery::initial();
        q.productType.reset();
        q.search = u"inside"_s;
        return ProductRepository::readPage(c, q).total;
    }));
    EXPECT_EQ(inside, 1);
    expectSameAsTable("after a transaction");
}

// Bengali search folds as the party filter does: the product list (from its index and
// from the table) and the picker find the same products for each typed text.
TEST_F(ProductListIndexTest, BengaliSearchFoldsNuktaAndJoinersInTheListAndThePicker)
{
    const QString kaporDecomposed = u"কাপ\u09A1\u09BC"_s; // ড + nukta, as the import template writes it
    const QString rab = u"র\u200D\u09CD\u09AF\u09BEব"_s;  // র‍্যাব, with the joiner
    const qint64 kapor = add(kaporDecomposed + u" সুতি"_s, {u"K-1"_s, QVariant(), QVariant(), u"goods"_s, QVariant(), 1.0, 0.0, 1.0, 2.0, 1});
    const qint64 rabId = add(rab + u" সাবান"_s, {u"R-1"_s, QVariant(), QVariant(), u"goods"_s, QVariant(), 1.0, 0.0, 1.0, 2.0, 1});
    const qint64 doi = add(u"দই"_s, {u"D-1"_s, QVariant(), u"Mil\u200Ck Vita"_s, u"goods"_s, QVariant(), 1.0, 0.0, 1.0, 2.0, 1});
    const qint64 rice = add(u"Rice  MINIKET"_s, {u"RM-25"_s, u"8901"_s, QVariant(), u"goods"_s, QVariant(), 1.0, 0.0, 1.0, 2.0, 1});
    struct Case {
        QString typed;
        std::vector<qint64> found;
    };
    const Case cases[] = {
        {u"কাপ\u09DC"_s, {kapor}},           // ড় typed as one letter
        {kaporDecomposed, {kapor}},            // as written
        {u"র\u09CD\u09AF\u09BEব"_s, {rabId}}, // র্যাব without the joiner
        {rab, {rabId}},
        {u"সাবান"_s, {rabId}},
        {u"কাপা"_s, {}},
        {u"দৈ"_s, {}},                         // a different vowel is a different word
        {u"milk vita"_s, {doi}},               // the brand, a non-joiner inside it
        {u"rice miniket"_s, {rice}},           // the name's run of blanks is one
        {u"  RICE   miniket "_s, {rice}},
        {u"rm-25"_s, {rice}},
        {u"8901"_s, {rice}},
    };
    // The list searches its index; the table answers the same (inside a transaction
    // and before the index is made).
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed.toStdString());
        ProductQuery q = ProductQuery::initial();
        q.productType.reset();
        q.search = k.typed;
        q.sortBy = u"name"_s;
        std::vector<qint64> listed, fromTable;
        for (const Product& r : kept(q).rows)
            listed.push_back(r.id);
        for (const Product& r : counted(q).rows)
            fromTable.push_back(r.id);
        EXPECT_EQ(listed, k.found);
        EXPECT_EQ(fromTable, k.found);
    }
    ProductPickerModel picker;
    std::vector<Product> all = wait(db->run([](DbConnection& c) { return c.select(ProductsTable(), u"WHERE 1"_s); }));
    picker.setProducts(all);
    for (const Case& k : cases) {
        if (k.typed == u"milk vita"_s)
            continue; // the picker does not search brands
        SCOPED_TRACE(k.typed.toStdString() + " (picker)");
        picker.setFilter(k.typed);
        std::vector<qint64> found;
        for (int i = 0; i < picker.rowCount(); ++i)
            found.push_back(picker.data(picker.index(i), ProductPickerModel::LocalIdRole).toLongLong());
        EXPECT_EQ(found, k.found);
    }
}

// Each column the triggers name, written alone: the kept figures and the search follow
// the one write (a column missing from a trigger's list would leave them stale).
TEST_F(ProductListIndexTest, EachWatchedColumnWrittenAloneIsFollowed)
{
    struct Case {
        const char* column;
        QVariant value;
        const char* search; // finds the row by its new value alone ("" for none)
    };
    const Case cases[] = {
        {"cost_price", 42.5, ""},
        {"reorder_level", 50.0, ""},
        {"sku", u"ZQ-77"_s, "zq-77"},
        {"barcode", u"5550123"_s, "5550123"},
        {"category_id", u"c9"_s, ""},
        {"track_inventory", 0, ""},
        {"current_stock", 0.0, ""},
        {"product_type", u"service"_s, ""},
        {"brand", u"Zenith"_s, "zenith"},
        {"name", u"Quartz Lamp"_s, "quartz"},
        {"sale_price", 999.0, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.column);
        exec(u"DELETE FROM products"_s);
        const qint64 id = add(u"Soap Lux"_s, {u"S-1"_s, u"890001"_s, u"Acme"_s, u"goods"_s, u"c1"_s, 5.0, 5.0, 3.5, 10.0, 1});
        add(u"soap Dove"_s, {u"S-2"_s, QVariant(), u"Acme"_s, u"goods"_s, u"c1"_s, 8.0, 2.0, 2.0, 12.0, 1});
        add(u"Repair"_s, {u"S-5"_s, QVariant(), QVariant(), u"service"_s, QVariant(), 0.0, 0.0, 0.0, 50.0, 0});
        expectSameAsTable("before"); // the index and the figures are made, then kept
        exec(u"UPDATE products SET "_s + QString::fromLatin1(k.column) + u" = ? WHERE id = ?"_s, {k.value, id});
        expectSameAsTable("after");
        ProductQuery q = ProductQuery::initial();
        q.productType.reset();
        q.categoryId = u"c9"_s;
        EXPECT_EQ(kept(q).total, counted(q).total);
        if (*k.search) {
            q = ProductQuery::initial();
            q.productType.reset();
            q.search = QString::fromUtf8(k.search);
            EXPECT_EQ(kept(q).total, 1);
            EXPECT_EQ(counted(q).total, 1);
        }
    }
}

TEST_F(ProductListIndexTest, MissedLogAndDroppedTriggersAreMadeGood)
{
    for (int i = 0; i < 30; ++i)
        add(u"Soap "_s + QString::number(i), {u"S-"_s + QString::number(i), QVariant(), u"Acme"_s, u"goods"_s, u"c1"_s,
                                                 double(i % 4), 2.0, 1.0 + i, 5.0 + i, 1});
    expectSameAsTable("fresh");
    // Rows rewritten again and again: the index's text store is written anew on the way.
    for (int round = 0; round < 12; ++round) {
        exec(u"UPDATE products SET name = name || ?, brand = ? WHERE id % 3 <> ?"_s,
            {QString::number(round % 10), round % 2 ? u" acme "_s : u"Acme"_s, round % 3});
        ProductQuery q = ProductQuery::initial();
        q.search = u"soap"_s;
        EXPECT_EQ(kept(q).total, counted(q).total) << round;
    }
    expectSameAsTable("after many rewrites");
    // More writes than the log keeps: the index reads the table again.
    wait(db->transaction([](DbConnection& c) {
        for (int i = 0; i < 2000; ++i)
            c.execute(u"UPDATE products SET current_stock = current_stock + 1, name = name || 'x' WHERE id % 2 = ?"_s, {i % 2});
    }));
    expectSameAsTable("after a long burst");
    // A table rebuilt by an upgrade step loses its triggers: they, the figures and the
    // index are made again.
    exec(u"DROP TRIGGER temp.product_list_summary_updated"_s);
    exec(u"UPDATE products SET current_stock = 0 WHERE id % 3 = 0"_s);
    expectSameAsTable("after the triggers went");
}

// The index is made in the background once the company's database is open, before
// any list asks: the first search typed (from the palette, a picker, the list) finds it.
TEST_F(ProductListIndexTest, TheSearchIndexIsMadeOnceTheDatabaseIsOpen)
{
    wait(db->transaction([](DbConnection& c) {
        for (int i = 0; i < 6000; ++i)
            c.execute(u"INSERT INTO products (name, sku) VALUES (?, ?)"_s, {u"Soap "_s + QString::number(i), u"S-"_s + QString::number(i)});
    }));
    wait(db->run([](DbConnection&) { ProductListIndex::dropForTests(); }));
    // Asked to build nothing, the warm-up says whether the index is complete.
    const auto complete = [&] { return wait(db->run([](DbConnection& c) { return ProductListIndex::warmUp(c, 0); })); };
    ASSERT_FALSE(complete());
    ProductRepository::prepareSearchOnOpen(*db);
    EXPECT_TRUE(spinUntil(complete));
    ProductQuery q = ProductQuery::initial();
    q.search = u"soap 59"_s;
    EXPECT_EQ(kept(q).total, counted(q).total);
}

} // namespace product_list_index_test
} // namespace brovan::test
