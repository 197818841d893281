// Two devices of one shop, each with its own encrypted database file, meet only through
// the server: what one records is pushed, logged by the server and brought home by the
// other's seed and pulls, with the faults of a real network on the way.
#include "pull_test_env.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

class RoundTripTest : public PullTest {
protected:
    void SetUp() override
    {
        PullTest::SetUp();
        wait(db->ensureOpen());
        // The second device: the same session, another file. Both share this process's
        // API client and device token, as two windows of one installation would.
        setDbScopeInputsSource([] { return DbScopeInputs{QStringLiteral("http://sync.test"), QStringLiteral("shop-b")}; });
        dbB = std::make_unique<AppDatabase>();
        wait(dbB->ensureOpen());
        setDbScopeInputsSource([] { return DbScopeInputs{QStringLiteral("http://sync.test"), QStringLiteral("shop")}; });
        serviceB = std::make_unique<SyncService>(*dbB, ApiClient::instance());
        ASSERT_NE(db->filePath(), dbB->filePath());
    }
    void TearDown() override
    {
        serviceB.reset();
        spinFor(10);
        dbB.reset();
        PullTest::TearDown();
    }

    // Device A records a sale the way the screens do: rows and outbox rows together.
    void recordSaleOnA()
    {
        wait(db->transaction([](DbConnection& c) {
            c.execute(u"INSERT INTO customers (name, phone) VALUES ('Karim Traders', '01711000000')"_s);
            const qint64 customer = c.lastInsertRowId();
            SyncHelpers::enqueueCreate(c, u"Customer"_s, customer, {{u"name"_s, u"Karim Traders"_s}, {u"phone"_s, u"01711000000"_s}});
            QList<qint64> products;
            for (const auto& [name, price] : {std::pair{u"Rice"_s, 50.0}, {u"Lentils"_s, 120.0}}) {
                c.execute(u"INSERT INTO products (name, sale_price, current_stock) VALUES (?, ?, 20)"_s, {name, price});
                products << c.lastInsertRowId();
                SyncHelpers::enqueueCreate(c, u"Product"_s, products.back(),
                    {{u"name"_s, name}, {u"salePrice"_s, price}, {u"currentStock"_s, 20}});
            }
            c.execute(u"INSERT INTO invoices (invoice_number, customer_id, sub_total, grand_total) VALUES ('INV-1', ?, 340, 340)"_s,
                {customer});
            const qint64 invoice = c.lastInsertRowId();
            c.execute(u"INSERT INTO invoice_items (invoice_id, product_id, product_name, quantity, unit_price, total) "
                      u"VALUES (?, ?, 'Rice', 2, 50, 100), (?, ?, 'Lentils', 2, 120, 240)"_s,
                {invoice, products[0], invoice, products[1]});
            SyncHelpers::enqueueCreate(c, u"Invoice"_s, invoice,
                {{u"invoiceNumber"_s, u"INV-1"_s}, {u"subtotal"_s, 340}, {u"totalAmount"_s, 340},
                    {u"items"_s, QJsonArray{QJsonObject{{u"description"_s, u"Rice"_s}, {u"quantity"_s, 2}, {u"unitPrice"_s, 50}},
                                     QJsonObject{{u"description"_s, u"Lentils"_s}, {u"quantity"_s, 2}, {u"unitPrice"_s, 120}}}}});
        }));
    }
    static qint64 countIn(AppDatabase& d, const QString& sql)
    {
        return wait(d.scalar(sql)).toLongLong();
    }
    // The invoice's lines with their product names, as "name×qty@product".
    static QStringList linesOf(AppDatabase& d)
    {
        QStringList out;
        for (const SqlRow& r : wait(d.query(u"SELECT li.product_name, li.quantity, p.name AS product, li.remote_id "
                                            u"FROM invoice_items li JOIN invoices i ON i.id = li.invoice_id "
                                            u"LEFT JOIN products p ON p.id = li.product_id WHERE i.invoice_number = 'INV-1' "
                                            u"ORDER BY li.product_name"_s)))
            out << r.value(u"product_name"_s).toString() + u'x' + QString::number(r.value(u"quantity"_s).toDouble())
                    + u'@' + r.value(u"product"_s).toString() + u'#' + r.value(u"remote_id"_s).toString();
        return out;
    }

    std::unique_ptr<AppDatabase> dbB;
    std::unique_ptr<SyncService> serviceB;
};

TEST_F(RoundTripTest, ASaleRecordedOnOneDeviceArrivesWholeOnTheOtherThroughFaults)
{
    recordSaleOnA();
    ASSERT_EQ(push(), (SyncResult{4, 0, std::nullopt}));
    const auto serverLines = standIn.rows("invoice_items");
    ASSERT_EQ(serverLines.size(), 2u);
    QStringList lineIds;
    for (const auto& [id, row] : serverLines)
        lineIds << QString::fromStdString(id);

    // A line whose header the export does not hold yet: its seed slice fails, is applied
    // again row by row, and the line waits parked.
    standIn.putRow("invoice_items", "late-line", {{u"invoice_id"_s, u"inv-late"_s}, {u"description"_s, u"Sugar"_s},
                                                     {u"quantity"_s, 1}, {u"unit_price"_s, 90}});
    SyncResult r = wait(serviceB->pullFromServer());
    ASSERT_EQ(r.message, std::nullopt);
    EXPECT_EQ(r.parked, 1);
    EXPECT_EQ(countIn(*dbB, u"SELECT COUNT(*) FROM customers WHERE name = 'Karim Traders' AND is_synced = 1"_s), 1);
    EXPECT_EQ(countIn(*dbB, u"SELECT COUNT(*) FROM products"_s), 2);
    EXPECT_EQ(countIn(*dbB, u"SELECT COUNT(*) FROM invoices i JOIN customers c ON c.id = i.customer_id "
                            u"WHERE c.name = 'Karim Traders' AND i.grand_total = 340"_s),
        1);
    // Lines come inside the header and again as rows of their own: stored once, each
    // with its server id and its product.
    EXPECT_EQ(linesOf(*dbB), (QStringList{u"Lentilsx2@Lentils#"_s + lineIds[1], u"Ricex2@Rice#"_s + lineIds[0]}));
    EXPECT_EQ(countIn(*dbB, u"SELECT COUNT(*) FROM parked_changes WHERE row_id = 'late-line'"_s), 1);
    EXPECT_EQ(countIn(*dbB, u"SELECT COUNT(*) FROM sync_queues"_s), 0);

    // The header arrives later, and a page is cut off mid-answer on the way: nothing of
    // it is applied, the cursor stays, and the next pull takes the page whole.
    standIn.putRow("invoices", "inv-late", {{u"invoice_number"_s, u"INV-LATE"_s}, {u"total_amount"_s, 90}});
    standIn.putRow("products", "srv-2", {{u"name"_s, u"Rice (5 kg)"_s}, {u"sale_price"_s, 55}, {u"current_stock"_s, 18}});
    const qint64 cursorBefore = wait(dbB->run([](DbConnection& c) { return SyncClientStateDao::cursor(c); }));
    standIn.inject({"GET", "/sync/pull", 0, {}, 0, true});
    r = wait(serviceB->pullFromServer());
    ASSERT_TRUE(r.message);
    EXPECT_EQ(wait(dbB->run([](DbConnection& c) { return SyncClientStateDao::cursor(c); })), cursorBefore);
    EXPECT_EQ(countIn(*dbB, u"SELECT COUNT(*) FROM invoices WHERE remote_id = 'inv-late'"_s), 0);

    r = wait(serviceB->pullFromServer());
    ASSERT_EQ(r.message, std::nullopt);
    EXPECT_EQ(r.parked, 0);
    EXPECT_EQ(countIn(*dbB, u"SELECT COUNT(*) FROM invoice_items li JOIN invoices i ON i.id = li.invoice_id "
                            u"WHERE i.remote_id = 'inv-late' AND li.remote_id = 'late-line'"_s),
        1);
    EXPECT_EQ(countIn(*dbB, u"SELECT COUNT(*) FROM parked_changes"_s), 0);
    EXPECT_EQ(wait(dbB->scalar(u"SELECT name FROM products WHERE remote_id = 'srv-2'"_s)).toString(), u"Rice (5 kg)"_s);
    EXPECT_EQ(wait(dbB->scalar(u"SELECT current_stock FROM products WHERE remote_id = 'srv-2'"_s)).toDouble(), 18);
    EXPECT_EQ(wait(dbB->run([](DbConnection& c) { return SyncClientStateDao::cursor(c); })), standIn.headSeq());
}

TEST_F(RoundTripTest, AnEditOnTheSecondDeviceComesBackToTheFirstWithoutTwins)
{
    recordSaleOnA();
    ASSERT_EQ(push().count, 4);
    ASSERT_EQ(wait(serviceB->pullFromServer()).message, std::nullopt);

    const qint64 riceB = wait(dbB->scalar(u"SELECT id FROM products WHERE name = 'Rice'"_s)).toLongLong();
    const QString riceId = wait(dbB->scalar(u"SELECT remote_id FROM products WHERE id = ?"_s, {riceB})).toString();
    wait(dbB->transaction([riceB, riceId](DbConnection& c) {
        c.execute(u"UPDATE products SET name = 'Rice (miniket)' WHERE id = ?"_s, {riceB});
        SyncHelpers::enqueueUpdate(c, u"Product"_s, riceB, {{u"remoteId"_s, riceId}, {u"name"_s, u"Rice (miniket)"_s}});
    }));
    ASSERT_EQ(wait(serviceB->processPendingQueue()).count, 1);

    // Device A has never pulled: it seeds from the export, which holds its own rows too,
    // then follows the log, which holds its own pushes and B's edit.
    const SyncResult r = pull();
    ASSERT_EQ(r.message, std::nullopt);
    EXPECT_EQ(countIn(*db, u"SELECT COUNT(*) FROM customers"_s), 1);
    EXPECT_EQ(countIn(*db, u"SELECT COUNT(*) FROM products"_s), 2);
    EXPECT_EQ(countIn(*db, u"SELECT COUNT(*) FROM invoices"_s), 1);
    EXPECT_EQ(countIn(*db, u"SELECT COUNT(*) FROM invoice_items"_s), 2);
    EXPECT_EQ(wait(db->scalar(u"SELECT name FROM products WHERE remote_id = ?"_s, {riceId})).toString(), u"Rice (miniket)"_s);
    QStringList lines = linesOf(*db);
    for (QString& l : lines)
        l = l.section(u'#', 0, 0);
    EXPECT_EQ(lines, (QStringList{u"Lentilsx2@Lentils"_s, u"Ricex2@Rice (miniket)"_s}));
    EXPECT_EQ(countIn(*db, u"SELECT COUNT(*) FROM invoice_items WHERE remote_id IS NULL OR remote_id = ''"_s), 0);
}

} // namespace
} // namespace brovan::test
