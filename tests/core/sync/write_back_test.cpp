/*
 * Checks that the id a server gives a pushed record is written to the local row of that record's
 * type and nowhere else. Each case inserts its rows into a new database, has the recorder write
 * back "srv-9" for one row id, then reads the tables again. Types with no target table must leave
 * the inserted product and depreciation rows without a remote id.
 */
#include "core/sync/push/outbox_recorder.h"
#include "core/sync/sync_test_env.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

struct WriteBackCase {
    const char* entityType;
    const char* table; // "" when nothing may be written
    // False means is_synced is not queried at all, not that it is expected to be 0.
    bool syncedFlag;
};
class WriteBackTest : public SyncTest, public ::testing::WithParamInterface<WriteBackCase> { };

TEST_P(WriteBackTest, TheServerIdLandsOnTheRowOfItsTypeOnly)
{
    const WriteBackCase& k = GetParam();
    const qint64 product = exec(u"INSERT INTO products (name) VALUES ('untouched')"_s);
    const qint64 asset = exec(u"INSERT INTO asset_depreciations (asset_id, period, depreciation_amount, book_value_after) "
                              u"VALUES (1, '2026-01', 1, 1)"_s);
    const QString table = QString::fromUtf8(k.table);
    qint64 id = product;
    if (!table.isEmpty() && table != u"products"_s) {
        // Any table not named here falls through to the invoices insert, so a case for a new table
        // needs its own branch or its id would belong to an invoice.
        const QString sql = table == u"customer_areas"_s ? u"INSERT INTO customer_areas (name) VALUES ('Mirpur')"_s
            : table == u"goods_received_notes"_s         ? u"INSERT INTO goods_received_notes (grn_no, supplier_id) VALUES ('G', 1)"_s
            : table == u"bike_models"_s                  ? u"INSERT INTO bike_models (name) VALUES ('M')"_s
                                                         : u"INSERT INTO invoices (invoice_number, sub_total, grand_total) VALUES ('I', 0, 0)"_s;
        id = exec(sql);
    }
    // Capturing k by reference holds because wait() returns only once the task has ended.
    wait(db->run([&k, id](DbConnection& c) {
        OutboxRecorder::writeBackRemoteId(c, QString::fromUtf8(k.entityType), id, u"srv-9"_s);
    }));
    // A NULL column reads as an empty string, which equals QString().
    EXPECT_EQ(scalar(u"SELECT remote_id FROM asset_depreciations WHERE id = ?"_s, {asset}).toString(), QString());
    if (table.isEmpty()) {
        // The id passed was this product's own, so a write wrongly sent to products would show
        // here.
        EXPECT_EQ(scalar(u"SELECT remote_id FROM products WHERE id = ?"_s, {product}).toString(), QString());
        return;
    }
    EXPECT_EQ(scalar(u"SELECT remote_id FROM "_s + table + u" WHERE id = ?"_s, {id}).toString(), u"srv-9"_s);
    if (k.syncedFlag) {
        EXPECT_EQ(scalar(u"SELECT is_synced FROM "_s + table + u" WHERE id = ?"_s, {id}).toInt(), 1);
    }
}

// "product" in lower case expects no write, which pins the type match as case-sensitive.
INSTANTIATE_TEST_SUITE_P(Types, WriteBackTest,
    ::testing::Values(WriteBackCase{"Product", "products", true}, WriteBackCase{"Invoice", "invoices", true},
        WriteBackCase{"GRN", "goods_received_notes", true}, WriteBackCase{"CustomerArea", "customer_areas", false},
        WriteBackCase{"BikeModel", "bike_models", false}, WriteBackCase{"AssetDepreciation", "", false},
        WriteBackCase{"StockAdjustment", "", false}, WriteBackCase{"ChequeStatus", "", false},
        WriteBackCase{"product", "", false}),
    [](const auto& info) { return std::string(info.param.entityType) + (info.param.table[0] ? "" : "_writesNothing"); });

} // namespace
} // namespace brovan::test
