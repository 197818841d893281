// The rules of particular appliers beyond the table of cases: lines that arrive inside
// their header and on their own, echoes of rows created here, twins, stock figures and
// references that resolve late.

#include "applier_test_env.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

struct LineDoubling {
    const char* header;      // server header table
    const char* headerLocal; // local header table
    const char* lineTable;   // server line table
    const char* lineLocal;
    const char* parentKey;   // key of the line row naming its header
    const char* parentColumn;
};

class CarriedLinesTest : public ApplierTest, public ::testing::WithParamInterface<LineDoubling> {
protected:
    QJsonObject header(bool withItems)
    {
        QJsonObject h{{u"id"_s, u"H1"_s}, {u"contact_id"_s, u"c1"_s}, {u"order_number"_s, u"N-1"_s},
            {u"invoice_number"_s, u"N-1"_s}, {u"subtotal"_s, 30}};
        if (withItems)
            h.insert(u"items"_s,
                QJsonArray{QJsonObject{{u"productId"_s, u"p1"_s}, {u"description"_s, u"Rice"_s},
                               {u"quantity"_s, 2}, {u"unitPrice"_s, 10}},
                    QJsonObject{{u"description"_s, u"Salt"_s}, {u"quantity"_s, 1}, {u"unitPrice"_s, 10}}});
        return h;
    }
    void line(const QString& rowId, const char* product, const QString& name, double qty)
    {
        QJsonObject l{{QString::fromUtf8(GetParam().parentKey), u"H1"_s}, {u"description"_s, name},
            {u"quantity"_s, qty}, {u"unit_price"_s, 10}};
        if (product)
            l.insert(u"product_id"_s, QString::fromUtf8(product));
        apply(QString::fromUtf8(GetParam().lineTable), l, rowId);
    }
    qint64 lines()
    {
        const auto& p = GetParam();
        return count(u"SELECT count(*) FROM "_s + QString::fromUtf8(p.lineLocal) + u" WHERE "_s
                + QString::fromUtf8(p.parentColumn) + u" = ?"_s,
            {idOf(QString::fromUtf8(p.headerLocal), u"H1"_s)});
    }
    qint64 linesWithServerId()
    {
        const auto& p = GetParam();
        return count(u"SELECT count(*) FROM "_s + QString::fromUtf8(p.lineLocal)
            + u" WHERE remote_id IN ('L1', 'L2')"_s);
    }
};

// The header carries its lines and the server also sends each line on its own: the
// lone line adopts the carried copy (same header, product and name, no server id yet).
TEST_P(CarriedLinesTest, LinesSentBothWaysAreStoredOnce)
{
    apply(QString::fromUtf8(GetParam().header), header(true));
    line(u"L1"_s, "p1", u"Rice"_s, 2);
    line(u"L2"_s, nullptr, u"Salt"_s, 1);
    EXPECT_EQ(lines(), 2);
    EXPECT_EQ(linesWithServerId(), 2);

    // The header again with its lines: they are replaced, keeping their server ids, so
    // a later change of one line still finds it.
    apply(QString::fromUtf8(GetParam().header), header(true));
    EXPECT_EQ(lines(), 2);
    EXPECT_EQ(linesWithServerId(), 2);
    line(u"L1"_s, "p1", u"Rice"_s, 5);
    EXPECT_EQ(lines(), 2);
}

TEST_P(CarriedLinesTest, LinesFirstThenTheHeaderWithItsLines)
{
    apply(QString::fromUtf8(GetParam().header), header(false));
    line(u"L1"_s, "p1", u"Rice"_s, 2);
    line(u"L2"_s, nullptr, u"Salt"_s, 1);
    apply(QString::fromUtf8(GetParam().header), header(true));
    EXPECT_EQ(lines(), 2);
    EXPECT_EQ(linesWithServerId(), 2);
}

INSTANTIATE_TEST_SUITE_P(DocumentsWithLines, CarriedLinesTest,
    ::testing::Values(
        LineDoubling{"invoices", "invoices", "invoice_items", "invoice_items", "invoice_id", "invoice_id"},
        LineDoubling{
            "sales_orders", "sales_orders", "sales_order_items", "sales_order_items", "sales_order_id", "sales_order_id"},
        LineDoubling{"purchase_orders", "purchase_orders", "purchase_order_items", "purchase_order_items",
            "purchase_order_id", "purchase_order_id"}),
    [](const auto& info) { return std::string(info.param.header); });

TEST_F(ApplierTest, AnInvoiceCreatedHereIsMatchedByItsClientRequestId)
{
    const qint64 local
        = exec(u"INSERT INTO invoices (invoice_number, sub_total, grand_total) VALUES ('INV-XX-1', 100, 100)"_s);
    queue(u"CREATE"_s, u"Invoice"_s, local, {});
    const QString crid = outbox().back().clientRequestId.value_or(QString());
    ASSERT_FALSE(crid.isEmpty());
    apply(u"invoices"_s, QJsonObject{{u"id"_s, u"S9"_s}, {u"client_request_id"_s, crid}, {u"total_amount"_s, 100}});
    EXPECT_EQ(count(u"SELECT count(*) FROM invoices WHERE grand_total = 100"_s), 1);
    EXPECT_EQ(idOf(u"invoices"_s, u"S9"_s), local);
    EXPECT_EQ(scalar(u"SELECT is_synced FROM invoices WHERE id = ?"_s, {local}).toInt(), 1);
    // A client request id that is not a text fails the change.
    EXPECT_FALSE(
        applyError(u"invoices"_s, QJsonObject{{u"id"_s, u"S10"_s}, {u"client_request_id"_s, 5}}).isEmpty());
}

// A sale keeps the VAT it was stored with against a record that states none (an echo
// of its push, a change of its status): 1235 of lines, 35 off, 62.50 VAT, 1262.50 in
// all. A record that states the VAT, under any of its names, is the figure kept.
TEST_F(ApplierTest, AnInvoiceKeepsItsVatAgainstARecordThatStatesNone)
{
    const qint64 local = exec(u"INSERT INTO invoices (invoice_number, sub_total, discount, tax, grand_total) "
                              "VALUES ('INV-XX-2', 1235, 35, 62.5, 1262.5)"_s);
    queue(u"CREATE"_s, u"Invoice"_s, local, {});
    const QString crid = outbox().back().clientRequestId.value_or(QString());
    const auto tax = [&] { return scalar(u"SELECT tax FROM invoices WHERE id = ?"_s, {local}).toDouble(); };
    apply(u"invoices"_s, QJsonObject{{u"id"_s, u"S11"_s}, {u"client_request_id"_s, crid}, {u"total_amount"_s, 1262.5},
                             {u"status"_s, u"partial"_s}});
    ASSERT_EQ(idOf(u"invoices"_s, u"S11"_s), local);
    EXPECT_DOUBLE_EQ(tax(), 62.5) << "a record naming no VAT wrote 0 over the sale's";
    apply(u"invoices"_s, QJsonObject{{u"id"_s, u"S11"_s}, {u"tax_amount"_s, QJsonValue()}, {u"total_amount"_s, 1262.5}});
    EXPECT_DOUBLE_EQ(tax(), 62.5) << "a null VAT is none stated";
    apply(u"invoices"_s, QJsonObject{{u"id"_s, u"S11"_s}, {u"tax"_s, 60}, {u"total_amount"_s, 1260}});
    EXPECT_DOUBLE_EQ(tax(), 60);
    apply(u"invoices"_s, QJsonObject{{u"id"_s, u"S11"_s}, {u"vat_amount"_s, 0}, {u"total_amount"_s, 1200}});
    EXPECT_DOUBLE_EQ(tax(), 0) << "a VAT of 0 stated is kept as 0";
}

// An adjustment pushed from here never gets its server id written back; when the
// server's copy and its lines come back they are matched, not stored a second time.
TEST_F(ApplierTest, OwnStockAdjustmentComingBackIsMatchedByClientRequestId)
{
    const qint64 adj
        = exec(u"INSERT INTO stock_adjustments (adjustment_no, reason) VALUES ('ADJ-XX-1', 'damage')"_s);
    exec(u"INSERT INTO stock_adjustment_items (adjustment_id, product_id, product_name, current_qty, adjusted_qty, "
         "adjustment_type) VALUES (?, 1, 'Parent product', 10, -2, 'decrease')"_s,
        {adj});
    queue(u"CREATE"_s, u"StockAdjustment"_s, adj, {});
    const QString crid = outbox().back().clientRequestId.value_or(QString());
    exec(u"UPDATE sync_queues SET status = 'synced', is_synced = 1"_s);

    apply(u"stock_adjustments"_s, QJsonObject{{u"id"_s, u"SA9"_s}, {u"adjustment_number"_s, u"ADJ-XX-1"_s},
                                      {u"reason"_s, u"damage"_s}, {u"client_request_id"_s, crid}});
    apply(u"stock_adjustment_items"_s,
        QJsonObject{{u"adjustment_id"_s, u"SA9"_s}, {u"product_id"_s, u"p1"_s}, {u"product_name"_s, u"Parent product"_s},
            {u"system_qty"_s, 10}, {u"counted_qty"_s, 8}},
        u"SAI9"_s);
    EXPECT_EQ(count(u"SELECT count(*) FROM stock_adjustments"_s), 2); // the parent fixture's and this one
    EXPECT_EQ(idOf(u"stock_adjustments"_s, u"SA9"_s), adj);
    EXPECT_EQ(count(u"SELECT count(*) FROM stock_adjustment_items WHERE adjustment_id = ?"_s, {adj}), 1);
    EXPECT_EQ(idOf(u"stock_adjustment_items"_s, u"SAI9"_s),
        scalar(u"SELECT id FROM stock_adjustment_items WHERE adjustment_id = ?"_s, {adj}).toLongLong());
}

TEST_F(ApplierTest, ProductStockStaysWhileStockMovesAreUnsent)
{
    apply(u"products"_s, obj(R"({"id":"P7","name":"Oil","current_stock":10})"));
    const qint64 sale = exec(u"INSERT INTO invoices (invoice_number, sub_total, grand_total) VALUES ('I', 1, 1)"_s);
    queue(u"CREATE"_s, u"Invoice"_s, sale, {});
    exec(u"UPDATE products SET current_stock = 9 WHERE remote_id = 'P7'"_s);
    apply(u"products"_s, obj(R"({"id":"P7","name":"Mustard oil","current_stock":10})"));
    EXPECT_EQ(scalar(u"SELECT current_stock FROM products WHERE remote_id = 'P7'"_s).toDouble(), 9);
    EXPECT_EQ(scalar(u"SELECT name FROM products WHERE remote_id = 'P7'"_s).toString(), u"Mustard oil"_s);
    // A product new here takes the server's figure all the same.
    apply(u"products"_s, obj(R"({"id":"P8","name":"Ghee","stock":"4"})"));
    EXPECT_EQ(scalar(u"SELECT current_stock FROM products WHERE remote_id = 'P8'"_s).toDouble(), 4);
}

// Only the products an unsent stock-moving row names keep their figure: a sale of oil
// waiting to go does not freeze the stock of ghee (it froze every product's before).
TEST_F(ApplierTest, OnlyTheProductsOfUnsentStockMovesKeepTheirStock)
{
    apply(u"products"_s, obj(R"({"id":"P7","name":"Oil","current_stock":10})"));
    apply(u"products"_s, obj(R"({"id":"P8","name":"Ghee","current_stock":4})"));
    const qint64 oil = idOf(u"products"_s, u"P7"_s);
    const qint64 sale = exec(u"INSERT INTO invoices (invoice_number, sub_total, grand_total) VALUES ('I', 1, 1)"_s);
    exec(u"INSERT INTO invoice_items (invoice_id, product_id, product_name, quantity, unit_price, total) VALUES (?, ?, 'Oil', 1, 1, 1)"_s,
        {sale, oil});
    queue(u"CREATE"_s, u"Invoice"_s, sale, {});
    exec(u"UPDATE products SET current_stock = current_stock - 1"_s);
    apply(u"products"_s, obj(R"({"id":"P7","name":"Oil","current_stock":10})"));
    apply(u"products"_s, obj(R"({"id":"P8","name":"Ghee","current_stock":6})"));
    EXPECT_EQ(scalar(u"SELECT current_stock FROM products WHERE remote_id = 'P7'"_s).toDouble(), 9);
    EXPECT_EQ(scalar(u"SELECT current_stock FROM products WHERE remote_id = 'P8'"_s).toDouble(), 6);
}

// The server's running balance gives a pulled movement its stock before and after
// (they showed "—" before); a movement without one keeps 0 and 0. Without a "before" the
// server's rule tells which way it went: a sale takes its quantity away, a purchase and
// an adjustment add theirs (a negative adjustment takes stock away).
TEST_F(ApplierTest, APulledMovementTakesTheServersRunningBalance)
{
    struct Case {
        const char* row;
        double before, after;
    };
    const Case cases[] = {
        {R"({"id":"M1","product_id":"p1","movement_type":"out","quantity":2,"runningBalance":8})", 10, 8},
        {R"({"id":"M2","product_id":"p1","movement_type":"sale","quantity":3,"runningBalance":5})", 8, 5},
        {R"({"id":"M3","product_id":"p1","movement_type":"purchase","quantity":12,"runningBalance":17})", 5, 17},
        {R"({"id":"M6","product_id":"p1","movement_type":"adjustment","quantity":-2,"runningBalance":15})", 17, 15},
        {R"({"id":"M7","product_id":"p1","movement_type":"adjustment","quantity":4,"runningBalance":19})", 15, 19},
        // A type outside the server's list takes away, as the product's ledger shows it.
        {R"({"id":"M8","product_id":"p1","movement_type":"sales_return","quantity":1,"runningBalance":18})", 19, 18},
        {R"({"id":"M4","product_id":"p1","movement_type":"in","quantity":1,"stockBefore":3,"stockAfter":4})", 3, 4},
        {R"({"id":"M5","product_id":"p1","movement_type":"in","quantity":1})", 0, 0},
        // A row without a type is stored as "in", and every reader counts "in" as stock
        // coming in: its stock before is the balance less its quantity, not more.
        {R"({"id":"M9","product_id":"p1","quantity":3,"runningBalance":21})", 18, 21},
        {R"({"id":"M10","product_id":"p1","movement_type":"in","quantity":2,"runningBalance":23})", 21, 23},
    };
    for (const Case& k : cases) {
        const QJsonObject row = obj(k.row);
        apply(u"stock_movements"_s, row);
        const QString id = row.value(u"id"_s).toString();
        EXPECT_EQ(scalar(u"SELECT stock_before FROM stock_movements WHERE remote_id = ?"_s, {id}).toDouble(), k.before) << k.row;
        EXPECT_EQ(scalar(u"SELECT stock_after FROM stock_movements WHERE remote_id = ?"_s, {id}).toDouble(), k.after) << k.row;
    }
    EXPECT_EQ(scalar(u"SELECT movement_type FROM stock_movements WHERE remote_id = 'M9'"_s).toString(), u"in"_s);
}

// A change that names only some of a product's fields changes those alone; a field
// sent as null is cleared.
TEST_F(ApplierTest, APartialProductRowLeavesTheFieldsItLeavesOut)
{
    apply(u"products"_s, obj(R"({"id":"P9","name":"Rice","sku":"R-1","brand":"Chashi","unit":"kg","base_unit":"kg",
        "cost_price":50,"sale_price":55,"vat_rate":5,"track_inventory":true,"current_stock":12,"reorder_level":3,
        "description":"Miniket","is_active":false,"has_variants":true})"));
    apply(u"products"_s, obj(R"({"id":"P9","sale_price":60,"brand":null})"));
    const auto col = [this](const char* c) {
        return scalar(u"SELECT "_s + QString::fromLatin1(c) + u" FROM products WHERE remote_id = 'P9'"_s);
    };
    EXPECT_EQ(col("sale_price").toDouble(), 60);
    EXPECT_TRUE(col("brand").isNull());
    EXPECT_EQ(col("name").toString(), u"Rice"_s);
    EXPECT_EQ(col("sku").toString(), u"R-1"_s);
    EXPECT_EQ(col("base_unit").toString(), u"kg"_s);
    EXPECT_EQ(col("cost_price").toDouble(), 50);
    EXPECT_EQ(col("vat_rate").toDouble(), 5);
    EXPECT_TRUE(col("track_inventory").toBool());
    EXPECT_EQ(col("current_stock").toDouble(), 12);
    EXPECT_EQ(col("reorder_level").toDouble(), 3);
    EXPECT_EQ(col("description").toString(), u"Miniket"_s);
    EXPECT_FALSE(col("is_active").toBool());
    EXPECT_TRUE(col("has_variants").toBool());
}

// The other records whose changes may name only what changed: the partial row changes
// what it names, and every other column keeps what the full row stored, also a column
// the full row filled through its second key and a flag whose default is true.
TEST_F(ApplierTest, PartialRowsOfOtherRecordsKeepWhatTheyLeaveOut)
{
    apply(u"contacts"_s, obj(R"({"id":"C1","name":"Rahim"})"));
    struct Case {
        const char* table;
        const char* local;
        const char* full;
        const char* partial;
        const char* expected; // holds after the partial row
    };
    const Case cases[] = {
        {"promotions", "promotions",
            R"({"id":"PR1","name":"Eid","type":"flat","buy_qty":2,"min_amount":500,"is_active":false})",
            R"({"id":"PR1","value":10})",
            "value = 10 AND name = 'Eid' AND type = 'flat' AND buy_qty = 2 AND min_amount = 500 AND is_active = 0"},
        {"price_lists", "price_lists", R"({"id":"PL1","name":"Wholesale","notes":"Bulk","is_active":false})",
            R"({"id":"PL1","name":"Retail"})", "name = 'Retail' AND notes = 'Bulk' AND is_active = 0"},
        {"sales_targets", "sales_targets",
            R"({"id":"ST1","salesperson_name":"Karim","period_month":"2026-03","target_amount":5000})",
            R"({"id":"ST1","target_amount":6000})",
            "target_amount = 6000 AND salesperson_name = 'Karim' AND period_month = '2026-03'"},
        {"showroom_sales", "showroom_sales",
            R"({"id":"SS1","contact_id":"C1","sale_number":"SR-9","model_name":"Roadster","color":"red",
                "sale_price":150000,"duration_months":12,"status":"closed"})",
            R"({"id":"SS1","contact_id":"C1","total_due":1000})",
            "total_due = 1000 AND sale_number = 'SR-9' AND bike_name = 'Roadster' AND bike_color = 'red' "
            "AND bike_price = 150000 AND duration_months = 12 AND status = 'closed'"},
    };
    for (const Case& k : cases) {
        apply(QString::fromUtf8(k.table), obj(k.full));
        apply(QString::fromUtf8(k.table), obj(k.partial));
        EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM "_s + QString::fromUtf8(k.local) + u" WHERE "_s
                      + QString::fromUtf8(k.expected))
                      .toInt(),
            1)
            << k.table;
    }
}

struct FlagCase {
    const char* json;
    bool expected;
};
class TrackInventoryTest : public ApplierTest, public ::testing::WithParamInterface<FlagCase> { };
TEST_P(TrackInventoryTest, AcceptsBooleansTextsAndNumbers)
{
    apply(u"products"_s, obj((std::string(R"({"id":"T1","name":"x","track_inventory":)") + GetParam().json + "}").c_str()));
    EXPECT_EQ(scalar(u"SELECT track_inventory FROM products WHERE remote_id = 'T1'"_s).toBool(), GetParam().expected)
        << GetParam().json;
}
INSTANTIATE_TEST_SUITE_P(Values, TrackInventoryTest,
    ::testing::Values(FlagCase{"1", true}, FlagCase{"\"1\"", true}, FlagCase{"true", true}, FlagCase{"\"true\"", true},
        FlagCase{"null", true}, FlagCase{"0", false}, FlagCase{"\"0\"", false}, FlagCase{"false", false},
        FlagCase{"\"false\"", false}));

TEST_F(ApplierTest, APharmacyBatchGetsItsProductWhenTheProductArrivesLater)
{
    apply(u"pharmacy_batches"_s, obj(R"({"id":"PB1","product_id":"P5","product_name":"Napa","batch_number":"N"})"));
    EXPECT_EQ(scalar(u"SELECT product_id FROM pharmacy_batches WHERE remote_id = 'PB1'"_s).toLongLong(), 0);
    apply(u"products"_s, obj(R"({"id":"P5","name":"Napa"})"));
    apply(u"pharmacy_batches"_s, obj(R"({"id":"PB1","product_id":"P5","product_name":"Napa","batch_number":"N"})"));
    EXPECT_EQ(scalar(u"SELECT product_id FROM pharmacy_batches WHERE remote_id = 'PB1'"_s).toLongLong(),
        idOf(u"products"_s, u"P5"_s));
    // A product set here is never replaced by the server's.
    exec(u"UPDATE pharmacy_batches SET product_id = 1 WHERE remote_id = 'PB1'"_s);
    apply(u"pharmacy_batches"_s, obj(R"({"id":"PB1","product_id":"P5","product_name":"Napa","batch_number":"N"})"));
    EXPECT_EQ(scalar(u"SELECT product_id FROM pharmacy_batches WHERE remote_id = 'PB1'"_s).toLongLong(), 1);
}

TEST_F(ApplierTest, APaymentTwinIsAdoptedOnlyOnceItsCreateIsSent)
{
    const qint64 twin = exec(
        u"INSERT INTO customer_payments (payment_no, customer_id, amount) VALUES ('PAY-XX-1', 1, 500)"_s);
    const qint64 create = queue(u"CREATE"_s, u"CustomerPayment"_s, twin, {});
    const QJsonObject server = obj(R"({"id":"SP1","contact_id":"c1","amount":500})");
    const QString error = applyError(u"payments"_s, server);
    EXPECT_TRUE(error.endsWith(u"matched by amount only while its own CREATE is still queued"_s)) << error.toStdString();
    exec(u"UPDATE sync_queues SET status = 'rejected' WHERE id = ?"_s, {create});
    apply(u"payments"_s, server);
    EXPECT_EQ(idOf(u"customer_payments"_s, u"SP1"_s), twin);
    EXPECT_EQ(count(u"SELECT count(*) FROM customer_payments"_s), 1);
    // 500.01 is not a twin of 500.
    apply(u"payments"_s, obj(R"({"id":"SP2","contact_id":"c1","amount":500.01})"));
    EXPECT_EQ(count(u"SELECT count(*) FROM customer_payments"_s), 2);
}

TEST_F(ApplierTest, ParentMessagesNameTheMissingParent)
{
    EXPECT_EQ(applyError(u"invoice_items"_s, obj(R"({"invoice_id":"77"})"), u"991"_s),
        u"UnappliableChangeException: invoice_items 991: parent invoice 77 not in local DB yet"_s);
    EXPECT_EQ(applyError(u"sales_order_items"_s, obj(R"({"quantity":1})"), u"5"_s),
        u"UnappliableChangeException: sales_order_items 5: parent order _ not in local DB yet"_s);
    EXPECT_EQ(applyError(u"payments"_s, obj(R"({"id":"9","amount":1})")),
        u"UnappliableChangeException: payment 9: contact null not in local DB yet"_s);
    EXPECT_EQ(applyError(u"stock_movements"_s, obj(R"({"id":"9","product_id":"zz"})")),
        u"UnappliableChangeException: stock_movements 9: product zz not in local DB yet"_s);
}

TEST_F(ApplierTest, AnEmployeeKeepsItsDepartmentAndWaitsForOneNotHereYet)
{
    if (!registry.count(u"employees"_s))
        GTEST_SKIP() << "no staff tables in this schema";
    exec(u"INSERT INTO departments (remote_id, name) VALUES ('d1', 'Sales')"_s);
    const qint64 sales = idOf(u"departments"_s, u"d1"_s);

    apply(u"employees"_s, obj(R"({"id":"E1","full_name":"Rahim","department_id":"d1"})"));
    EXPECT_EQ(scalar(u"SELECT department_id FROM employees WHERE remote_id = 'E1'"_s).toLongLong(), sales);

    // None named (absent, null or an empty id): stored without one, never parked.
    for (const char* row : {R"({"id":"E2","full_name":"Karim"})", R"({"id":"E2","full_name":"Karim","department_id":null})",
             R"({"id":"E2","full_name":"Karim","department_id":""})"}) {
        EXPECT_EQ(applyError(u"employees"_s, obj(row)), QString()) << row;
        EXPECT_TRUE(scalar(u"SELECT department_id FROM employees WHERE remote_id = 'E2'"_s).isNull()) << row;
    }
    // A department moved away on the server clears it here too.
    apply(u"employees"_s, obj(R"({"id":"E1","full_name":"Rahim","department_id":null})"));
    EXPECT_TRUE(scalar(u"SELECT department_id FROM employees WHERE remote_id = 'E1'"_s).isNull());

    EXPECT_EQ(applyError(u"employees"_s, obj(R"({"id":"E3","full_name":"Shila","department_id":"d9"})")),
        u"UnappliableChangeException: employees E3: department d9 not in local DB yet"_s);
    EXPECT_EQ(count(u"SELECT count(*) FROM employees WHERE remote_id = 'E3'"_s), 0);
    apply(u"departments"_s, obj(R"({"id":"d9","name":"Store"})"));
    EXPECT_EQ(applyError(u"employees"_s, obj(R"({"id":"E3","full_name":"Shila","department_id":"d9"})")), QString());
    EXPECT_EQ(scalar(u"SELECT department_id FROM employees WHERE remote_id = 'E3'"_s).toLongLong(), idOf(u"departments"_s, u"d9"_s));
}

TEST_F(ApplierTest, StockMovementOfThisDeviceIsLinkedByReference)
{
    exec(u"INSERT INTO stock_movements (product_id, product_name, movement_type, reference_type, reference_no, "
         "quantity, stock_before, stock_after) VALUES (1, 'Parent product', 'in', 'grn', 'GRN-XX-1', 5, 3, 8)"_s);
    apply(u"stock_movements"_s,
        obj(R"({"id":"M1","product_id":"p1","movement_type":"in","reference_type":"grn","reference_no":"GRN-XX-1","quantity":5})"));
    EXPECT_EQ(count(u"SELECT count(*) FROM stock_movements"_s), 1);
    EXPECT_EQ(count(u"SELECT count(*) FROM stock_movements WHERE remote_id = 'M1' AND stock_before = 3 AND stock_after = 8"_s), 1);
}

TEST_F(ApplierTest, WarehouseFlagsMustBeBooleans)
{
    EXPECT_FALSE(applyError(u"warehouses"_s, obj(R"({"id":"W1","is_default":1})")).isEmpty());
    EXPECT_EQ(count(u"SELECT count(*) FROM warehouses"_s), 0);
}

TEST_F(ApplierTest, ASeededAccountTakesTheServerIdByItsCode)
{
    const qint64 seeded = scalar(u"SELECT id FROM accounts WHERE code = '1000'"_s).toLongLong();
    ASSERT_GT(seeded, 0);
    apply(u"accounts"_s, obj(R"({"id":"A1000","code":"1000","name":"Assets on the server","account_type":"asset"})"));
    EXPECT_EQ(idOf(u"accounts"_s, u"A1000"_s), seeded);
    EXPECT_EQ(scalar(u"SELECT is_system FROM accounts WHERE id = ?"_s, {seeded}).toInt(), 1);
}

} // namespace
} // namespace brovan::test
