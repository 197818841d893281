// Faults of the sync engine that lost or doubled data, each shown by the smallest
// sequence that made it happen: a reset that emptied unsent rows away, a push that sent
// a row withdrawn meanwhile, a lost answer followed by a pull, edits of records made
// offline that found no server id, withdrawals that left companions behind, refused
// rows nobody heard of, a stock pull frozen by one row, back-offs nothing woke, dates
// read from the wrong key, and an echo that came after its CREATE row was cleared.

#include "support/language_scope.h"
#include "applier_test_env.h"
#include "core/database/device_rows_aside.h"
#include "core/sync/entity_routes.h"
#include "core/sync/push/outbox_recorder.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_feature_wiring.h"
#include "core/sync/sync_scheduler.h"
#include "pull_test_env.h"

#include <QDirIterator>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace fault_mends_test {

class FaultMendsTest : public PullTest {
protected:
    void TearDown() override
    {
        scheduler.reset();
        controller.reset();
        PullTest::TearDown();
    }
    qint64 localProduct(const QString& name) { return exec(u"INSERT INTO products (name) VALUES (?)"_s, {name}); }
    QString remoteIdOf(const QString& table, qint64 id)
    {
        return scalar(u"SELECT remote_id FROM "_s + table + u" WHERE id = ?"_s, {id}).toString();
    }
    QStringList setAsideFiles()
    {
        QStringList files;
        QDirIterator it(QFileInfo(db->filePath()).absolutePath(), {u"*"_s + DeviceRowsAside::fileInfix + u"*"_s});
        while (it.hasNext())
            files << it.next();
        return files;
    }
    void makeController()
    {
        controller = std::make_unique<SyncController>([this]() -> SyncService& { return *service; });
    }

    std::unique_ptr<SyncController> controller;
    std::unique_ptr<SyncScheduler> scheduler;
};

// --- 1. a reset never empties this device's own rows away --------------------------

TEST_F(FaultMendsTest, AServerResetPushesFirstAndSetsAsideWhatCannotBeSent)
{
    seeded(standIn.headSeq());
    const qint64 sent = localProduct(u"Sent before the reset"_s);
    const qint64 refused = localProduct(u"Refused by the server"_s);
    queue(u"CREATE"_s, u"Product"_s, sent, {{u"name"_s, u"Sent before the reset"_s}});
    const qint64 refusedRow = queue(u"CREATE"_s, u"Product"_s, refused, {{u"name"_s, u"Refused by the server"_s}});
    exec(u"UPDATE sync_queues SET status = 'failed', retry_count = 5, last_error = 'bad name (422)' WHERE id = ?"_s,
        {refusedRow});
    exec(u"INSERT INTO todos (title) VALUES ('Call the supplier')"_s);
    standIn.logReset();

    const SyncResult r = pull();
    ASSERT_EQ(r.message, std::nullopt);
    // What could go went before the data was replaced, and came back with the seed.
    ASSERT_EQ(standIn.records("/inventory/products").size(), 1u);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM products WHERE name = 'Sent before the reset' AND remote_id = 'srv-1'"_s), 1);
    EXPECT_EQ(rowsOf(u"sync_queues"_s), 0);
    EXPECT_EQ(rowsOf(u"todos"_s), 0);

    // What could not is in a file beside the database that the program reads back.
    const QStringList files = setAsideFiles();
    ASSERT_EQ(files.size(), 1);
    const auto kept = wait(db->run([f = files[0]](DbConnection& c) { return DeviceRowsAside::read(c, f); }));
    ASSERT_EQ(kept.count(u"sync_queues"_s), 1u);
    ASSERT_EQ(kept.at(u"sync_queues"_s).size(), 1u);
    EXPECT_EQ(kept.at(u"sync_queues"_s)[0].value(u"id"_s).toLongLong(), refusedRow);
    EXPECT_TRUE(kept.at(u"sync_queues"_s)[0].value(u"payload"_s).toString().contains(u"Refused by the server"_s));
    ASSERT_EQ(kept.count(u"todos"_s), 1u);
    EXPECT_EQ(kept.at(u"todos"_s)[0].value(u"title"_s).toString(), u"Call the supplier"_s);
    // And the user is told what and how many.
    EXPECT_TRUE(r.setAside.contains(u"Product ×1"_s)) << r.setAside.toStdString();
    EXPECT_TRUE(r.setAside.contains(u"todos ×1"_s)) << r.setAside.toStdString();
    EXPECT_TRUE(r.setAside.contains(QFileInfo(files[0]).fileName()));
    ASSERT_EQ(platform->notifier->shown.size(), 1);
    EXPECT_TRUE(platform->notifier->shown[0].second.contains(u"Product ×1"_s));
}

// A reset met while a row failed only for now waits for it: a busy answer to the DELETE
// pushed first must not set the DELETE aside, or the export brings the product back.
TEST_F(FaultMendsTest, AServerResetWaitsForARowThatFailedOnlyForNow)
{
    seeded(standIn.headSeq());
    standIn.seedRecord("/inventory/products", "srv-9", QJsonObject{{u"name"_s, u"Deleted here"_s}});
    standIn.putRow("products", "srv-9", QJsonObject{{u"name"_s, u"Deleted here"_s}});
    ASSERT_EQ(pull().message, std::nullopt);
    const qint64 id = scalar(u"SELECT id FROM products WHERE remote_id = 'srv-9'"_s).toLongLong();
    ASSERT_GT(id, 0);
    wait(db->transaction([id](DbConnection& c) {
        c.execute(u"DELETE FROM products WHERE id = ?"_s, {id});
        SyncHelpers::enqueueDelete(c, u"Product"_s, id, {{u"remoteId"_s, u"srv-9"_s}});
    }));
    standIn.logReset();
    standIn.inject({"DELETE", "/inventory/products", 503, QJsonObject{{u"message"_s, u"busy"_s}}});

    const SyncResult waited = pull();
    EXPECT_NE(waited.message, std::nullopt);
    EXPECT_TRUE(setAsideFiles().isEmpty());
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM products WHERE remote_id = 'srv-9'"_s), 0);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM sync_queues WHERE operation = 'DELETE' AND is_synced = 0"_s), 1);

    platform->clock->advanceSecs(400); // past the back-off
    const SyncResult done = pull();
    EXPECT_EQ(done.message, std::nullopt);
    EXPECT_TRUE(standIn.records("/inventory/products").empty());
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM products WHERE remote_id = 'srv-9'"_s), 0);
    EXPECT_TRUE(setAsideFiles().isEmpty());
}

// --- 3. a push takes each row as it is when it is sent ------------------------------

TEST_F(FaultMendsTest, ARowWithdrawnWhileThePushRunsIsNotSent)
{
    const qint64 first = localProduct(u"First"_s);
    const qint64 sale = localProduct(u"Deleted during the push"_s);
    queue(u"CREATE"_s, u"Product"_s, first, {{u"name"_s, u"First"_s}});
    queue(u"CREATE"_s, u"Product"_s, sale, {{u"name"_s, u"Deleted during the push"_s}});
    standIn.inject({"POST", "/inventory/products", 0, {}, 400});

    auto running = service->processPendingQueue();
    ASSERT_TRUE(spinUntil([&] { return server.count("POST", "/api/inventory/products") == 1; }));
    // The user deletes the second record while the first request is on its way: its
    // CREATE was never attempted, so it is withdrawn.
    const auto queued = wait(db->transaction([sale](DbConnection& c) {
        c.execute(u"DELETE FROM products WHERE id = ?"_s, {sale});
        return SyncHelpers::enqueueDelete(c, u"Product"_s, sale, QJsonObject{});
    }));
    EXPECT_FALSE(queued);
    const SyncResult r = wait(std::move(running));
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(server.count("POST", "/api/inventory/products"), 1);
    ASSERT_EQ(standIn.records("/inventory/products").size(), 1u);
    EXPECT_EQ(standIn.records("/inventory/products")[0].body.value(u"name"_s).toString(), u"First"_s);
    EXPECT_EQ(rowsOf(u"sync_queues WHERE is_synced = 0"_s), 0);
}

TEST_F(FaultMendsTest, AnEditInBackOffHoldsTheLaterRowsOfItsRecord)
{
    // Found by the soak: a newer edit went while the older one waited, and the older
    // one, sent last, won on the server.
    standIn.seedRecord("/inventory/products", "p-1", {{u"name"_s, u"Oil"_s}});
    const qint64 oil = exec(u"INSERT INTO products (name, remote_id) VALUES ('Oil', 'p-1')"_s);
    queue(u"UPDATE"_s, u"Product"_s, oil, {{u"name"_s, u"Oil 1L"_s}});
    standIn.inject({"PATCH", "/inventory/products", 503, QJsonObject{}});
    EXPECT_EQ(push(), (SyncResult{0, 1, std::nullopt}));
    queue(u"UPDATE"_s, u"Product"_s, oil, {{u"name"_s, u"Oil 2L"_s}});
    EXPECT_EQ(push(), (SyncResult{}));
    EXPECT_EQ(pushes().size(), 1u);
    platform->clock->advanceSecs(2);
    EXPECT_EQ(push(), (SyncResult{2, 0, std::nullopt}));
    EXPECT_EQ(standIn.record("p-1")->body.value(u"name"_s).toString(), u"Oil 2L"_s);
}

// --- 4. a lost answer and a pull before the retry -----------------------------------

struct TwinCase {
    const char* type;
    const char* table;
    const char* collection;
};

TEST_F(FaultMendsTest, ALostAnswerFollowedByAPullLeavesOneLocalRowForEveryType)
{
    seeded(standIn.headSeq());
    for (const TwinCase k : {TwinCase{"Product", "products", "/inventory/products"},
             TwinCase{"Customer", "customers", "/accounting/contacts"}, TwinCase{"Lead", "leads", "/crm/leads"}}) {
        const QString type = QString::fromLatin1(k.type);
        const QString table = QString::fromLatin1(k.table);
        SCOPED_TRACE(k.type);
        const QString name = u"Made offline "_s + type;
        const qint64 local = exec(u"INSERT INTO "_s + table + u" (name) VALUES (?)"_s, {name});
        const qint64 row = queue(u"CREATE"_s, type, local, {{u"name"_s, name}});
        standIn.inject({"POST", k.collection, 0, {}, 0, true});
        EXPECT_EQ(push(), (SyncResult{0, 1, std::nullopt}));
        ASSERT_EQ(outboxRow(row).retryCount, 1); // the server has it; this device does not know

        EXPECT_EQ(pull().message, std::nullopt);
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM "_s + table + u" WHERE name = ?"_s, {name}), 1);
        const std::string serverId = standIn.records(k.collection).back().id;
        EXPECT_EQ(remoteIdOf(table, local), QString::fromStdString(serverId));

        // The retry is recognised by its request id; a later edit reaches the one record.
        platform->clock->advanceSecs(2);
        EXPECT_EQ(push(), (SyncResult{1, 0, std::nullopt}));
        queue(u"UPDATE"_s, type, local, {{u"name"_s, name + u" (edited)"_s}});
        EXPECT_EQ(push(), (SyncResult{1, 0, std::nullopt}));
        EXPECT_EQ(standIn.records(k.collection).size(), 1u);
        EXPECT_EQ(standIn.record(serverId)->body.value(u"name"_s).toString(), name + u" (edited)"_s);
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM "_s + table + u" WHERE remote_id = ?"_s, {QString::fromStdString(serverId)}), 1);
    }
}

// --- 2. edits of records made offline find their server id --------------------------

struct LaterEditCase {
    const char* type;
    const char* insert;
    const char* collection;
    const char* companion; // a status or stage row of the same record, or null
    const char* companionPath; // where the companion goes, after the server id
};

TEST_F(FaultMendsTest, LaterEditsOfRecordsCreatedOfflineGoToTheirServerId)
{
    const LaterEditCase cases[] = {
        {"Lead", "INSERT INTO leads (name) VALUES ('Shop')", "/crm/leads", "LeadStage", "/stage"},
        {"Cheque", "INSERT INTO cheques (cheque_number, bank_name) VALUES ('1001', 'Bank')", "/banking/cheques",
            "ChequeStatus", "/status"},
        {"Expense", "INSERT INTO expenses (category_account_id, payment_account_id) VALUES (1, 2)",
            "/accounting/expenses", nullptr, nullptr},
        {"PurchaseOrder", "INSERT INTO purchase_orders (order_no) VALUES ('PO-1')", "/purchasing/purchase-orders",
            nullptr, nullptr},
        // A note goes with its supplier (one the server knows) or not at all.
        {"GRN",
            "INSERT INTO goods_received_notes (grn_no, supplier_id) SELECT 'G-1', id FROM customers WHERE remote_id = 'sup-1'",
            "/purchasing/grn", nullptr, nullptr},
        {"Delivery", "INSERT INTO deliveries (recipient_name) VALUES ('Rahim')", "/delivery", "DeliveryStatus",
            "/status"},
    };
    exec(u"INSERT INTO customers (name, contact_type, remote_id) VALUES ('Supplier', 'supplier', 'sup-1')"_s);
    for (const LaterEditCase& k : cases) {
        SCOPED_TRACE(k.type);
        const QString type = QString::fromLatin1(k.type);
        const qint64 local = exec(QString::fromLatin1(k.insert));
        const qint64 create = queue(u"CREATE"_s, type, local, {{u"note"_s, u"new"_s}});
        // The first attempt fails, so the CREATE is in doubt: the edit and the companion
        // queued behind it must wait, not fail.
        standIn.inject({"POST", k.collection, 503, QJsonObject{}});
        push();
        const qint64 update = queue(u"UPDATE"_s, type, local, {{u"note"_s, u"edited"_s}});
        std::optional<qint64> companion;
        if (k.companion)
            companion = queue(u"UPDATE"_s, QString::fromLatin1(k.companion), local, {{u"status"_s, u"won"_s}, {u"stage"_s, u"won"_s}});
        push();
        EXPECT_EQ(outboxRow(update).status, u"pending"_s);
        EXPECT_EQ(outboxRow(update).retryCount, 0);
        if (companion) {
            EXPECT_EQ(outboxRow(*companion).status, u"pending"_s);
            EXPECT_EQ(outboxRow(*companion).retryCount, 0) << outboxRow(*companion).lastError.value_or(QString()).toStdString();
        }
        platform->clock->advanceSecs(2);
        server.clearRequests();
        push();
        EXPECT_EQ(outboxRow(create).status, u"synced"_s);
        EXPECT_EQ(outboxRow(update).status, u"synced"_s) << outboxRow(update).lastError.value_or(QString()).toStdString();
        const std::string serverId = standIn.records(k.collection).back().id;
        const auto sent = pushes();
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent[1].method, "PATCH");
        EXPECT_EQ(sent[1].rawPath, "/api" + std::string(k.collection) + "/" + serverId);
        if (companion) {
            EXPECT_EQ(outboxRow(*companion).status, u"synced"_s);
            ASSERT_EQ(sent.size(), 3u);
            EXPECT_EQ(sent[2].rawPath, "/api" + std::string(k.collection) + "/" + serverId + k.companionPath);
        }
    }
}

TEST(EntityTableTest, WriteBackLookUpAndCompanionsComeFromOneTable)
{
    EXPECT_EQ(EntityRoutes::knownCount(), 75);
    int writesBack = 0;
    for (const char* t : {"Customer", "CustomerArea", "Product", "Warehouse", "Batch", "Invoice", "Purchase",
             "PurchaseOrder", "Quotation", "SalesOrder", "SupplierPayment", "CustomerPayment", "Expense", "Transfer",
             "Employee", "Attendance", "Department", "LeaveRequest", "BankAccount", "BankTransaction", "FixedAsset",
             "Budget", "GRN", "RestaurantTable", "RestaurantOrder", "RestaurantOrderItem", "PharmacyBatch", "BikeModel",
             "ShowroomSale", "Cheque", "RecurringInvoice", "Lead", "Loan", "Delivery", "Project", "PriceList",
             "Promotion", "SalesTarget", "SamityBranch", "SamityCenter", "SamityMember", "SamitySavingsScheme",
             "SamitySavingsAccount", "SamitySavingsTransaction", "SamityLoanScheme", "SamityLoanApplication",
             "SamityLoanCollection", "PerformanceReview", "JobApplicant", "TrainingRecord", "Coupon", "ProductVariant",
             "Store", "Brand"}) {
        const QString type = QString::fromLatin1(t);
        SCOPED_TRACE(t);
        ASSERT_TRUE(EntityRoutes::writeBackTable(type));
        // Whatever the write-back stores, the look-up finds.
        EXPECT_EQ(EntityRoutes::writeBackTable(type), EntityRoutes::recordTable(type));
        ++writesBack;
    }
    EXPECT_EQ(writesBack, 54);
    for (const char* t : {"StockAdjustment", "AssetDepreciation", "ChequeStatus", "LeadStage", "Payment", "Settings"})
        EXPECT_FALSE(EntityRoutes::writeBackTable(QString::fromLatin1(t))) << t;
    struct Companion {
        const char* type;
        const char* record;
    };
    for (const Companion k : {Companion{"LeadStage", "Lead"}, Companion{"ChequeStatus", "Cheque"},
             Companion{"DeliveryStatus", "Delivery"}, Companion{"DeliveryDriver", "Delivery"},
             Companion{"RestaurantItemVoid", "RestaurantOrderItem"}, Companion{"BatchStatus", "Batch"},
             Companion{"RecurringToggle", "RecurringInvoice"}, Companion{"CouponToggle", "Coupon"},
             Companion{"ProductOnline", "Product"}, Companion{"VariantStock", "ProductVariant"}}) {
        const QString type = QString::fromLatin1(k.type), record = QString::fromLatin1(k.record);
        SCOPED_TRACE(k.type);
        EXPECT_EQ(EntityRoutes::creatingType(type), record);
        EXPECT_EQ(EntityRoutes::recordTable(type), EntityRoutes::recordTable(record));
        EXPECT_TRUE(EntityRoutes::family(record).contains(type));
    }
}

// --- 6. a withdrawn CREATE takes every row of its record ------------------------------

TEST_F(FaultMendsTest, WithdrawingAnUnsentCreateWithdrawsItsCompanionAndLineRows)
{
    const qint64 lead = exec(u"INSERT INTO leads (name) VALUES ('Shop')"_s);
    queue(u"CREATE"_s, u"Lead"_s, lead, {{u"name"_s, u"Shop"_s}});
    queue(u"UPDATE"_s, u"LeadStage"_s, lead, {{u"stage"_s, u"won"_s}});
    // A stage row that failed before the record had a server id goes too.
    const qint64 failedStage = queue(u"UPDATE"_s, u"LeadStage"_s, lead, {{u"stage"_s, u"lost"_s}});
    exec(u"UPDATE sync_queues SET status = 'failed', retry_count = 5 WHERE id = ?"_s, {failedStage});

    const qint64 order = exec(u"INSERT INTO restaurant_orders (order_number) VALUES ('R-1')"_s);
    const qint64 tea = exec(u"INSERT INTO restaurant_order_items (order_id, name) VALUES (?, 'Tea')"_s, {order});
    const qint64 cake = exec(u"INSERT INTO restaurant_order_items (order_id, name) VALUES (?, 'Cake')"_s, {order});
    queue(u"CREATE"_s, u"RestaurantOrder"_s, order, {});
    queue(u"CREATE"_s, u"RestaurantOrderItem"_s, tea, {{u"name"_s, u"Tea"_s}});
    queue(u"CREATE"_s, u"RestaurantOrderItem"_s, cake, {{u"name"_s, u"Cake"_s}});
    queue(u"UPDATE"_s, u"RestaurantItemVoid"_s, cake, {{u"reason"_s, u"burnt"_s}});
    // Another order's rows stay.
    const qint64 other = exec(u"INSERT INTO restaurant_orders (order_number) VALUES ('R-2')"_s);
    const qint64 keep = queue(u"CREATE"_s, u"RestaurantOrder"_s, other, {});

    EXPECT_FALSE(queue(u"DELETE"_s, u"Lead"_s, lead, {}));
    EXPECT_FALSE(queue(u"DELETE"_s, u"RestaurantOrder"_s, order, {}));
    const auto left = outbox();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, keep);
    EXPECT_EQ(wait(service->pendingCount()), 1);
}

// --- 5. refused rows are counted and shown; only their products' stock waits --------

TEST_F(FaultMendsTest, ARefusedRecordAndItsDependantsAreListedAndAForcedSyncRetriesThem)
{
    // The panel's texts read in English here; the Bengali ones are the same rows.
    brovan::test::LanguageScope english(u"en"_s);
    makeController();
    const qint64 customer = exec(u"INSERT INTO customers (name) VALUES ('Karim')"_s);
    const qint64 invoice
        = exec(u"INSERT INTO invoices (invoice_number, customer_id, sub_total, grand_total) VALUES ('I-1', ?, 5, 5)"_s,
            {customer});
    queue(u"CREATE"_s, u"Customer"_s, customer, {{u"name"_s, u"Karim"_s}});
    queue(u"CREATE"_s, u"Invoice"_s, invoice, {{u"invoiceNumber"_s, u"I-1"_s}});
    standIn.inject({"POST", "/accounting/contacts", 422, QJsonObject{{u"message"_s, u"phone missing"_s}}});

    wait(controller->pushNow());
    ASSERT_EQ(controller->stuckRows().size(), 2);
    EXPECT_EQ(controller->failedRowCount(), 1);
    EXPECT_EQ(controller->blockedRowCount(), 1);
    EXPECT_EQ(controller->stuckRows()[0], u"Customer #"_s + QString::number(customer) + u" (CREATE): The server refused it: phone missing (422)"_s);
    EXPECT_EQ(controller->stuckRows()[1], u"Invoice #"_s + QString::number(invoice) + u" (CREATE) waits for Customer #"_s
            + QString::number(customer) + u": The server refused it: phone missing (422)"_s);
    // An ordinary push leaves them as they are: still listed.
    wait(controller->pushNow());
    EXPECT_EQ(controller->stuckRows().size(), 2);

    // The server takes the customer now; a forced sync retries the refused row, and the
    // invoice behind it goes in the same run.
    wait(controller->syncNow(true));
    EXPECT_TRUE(controller->stuckRows().isEmpty());
    EXPECT_EQ(wait(service->pendingCount()), 0);
    ASSERT_EQ(standIn.records("/accounting/invoices").size(), 1u);
    EXPECT_EQ(standIn.records("/accounting/invoices")[0].body.value(u"contactId"_s).toString(),
        remoteIdOf(u"customers"_s, customer));
}

TEST_F(FaultMendsTest, ARowAFeatureResolverHoldsBackIsBlockedWhenItsParentIsRefused)
{
    // The panel's texts read in English here; the Bengali ones are the same rows.
    brovan::test::LanguageScope english(u"en"_s);
    const qint64 customer = exec(u"INSERT INTO customers (name) VALUES ('Karim')"_s);
    SyncFeatureWiring wiring;
    wiring.fkResolvers = [customer] {
        return std::vector<SyncFeatureWiring::FkResolver>{[customer](DbConnection& c, const QString& type,
                                                              std::optional<qint64>, QJsonObject& payload)
                                                              -> std::optional<SyncFeatureWiring::FkWait> {
            if (type != u"SamityLoanCollection"_s)
                return std::nullopt;
            const auto remote = SyncHelpers::remoteIdIn(c, u"customers"_s, customer);
            if (!remote || remote->isEmpty())
                return SyncFeatureWiring::FkWait{u"member"_s, DeferredOpException::Awaited{u"Customer"_s, customer}};
            payload.insert(u"memberId"_s, *remote);
            return std::nullopt;
        }};
    };
    SyncFeatureWiring::replace(wiring);
    service = std::make_unique<SyncService>(*db, ApiClient::instance());
    makeController();
    queue(u"CREATE"_s, u"Customer"_s, customer, {{u"name"_s, u"Karim"_s}});
    queue(u"CREATE"_s, u"SamityLoanCollection"_s, 7, {{u"amount"_s, 10}});
    standIn.inject({"POST", "/accounting/contacts", 422, QJsonObject{{u"message"_s, u"phone missing"_s}}});

    wait(controller->pushNow());
    EXPECT_EQ(controller->failedRowCount(), 1);
    EXPECT_EQ(controller->blockedRowCount(), 1);
    ASSERT_EQ(controller->stuckRows().size(), 2);
    EXPECT_TRUE(controller->stuckRows()[1].startsWith(u"Loan collection #7 (CREATE) waits for Customer #"_s))
        << controller->stuckRows()[1].toStdString();
}

TEST_F(FaultMendsTest, OnlyTheProductsOfAnUnsentStockMoveKeepTheirStock)
{
    standIn.putRow("products", "p-sold", product(u"Sold offline"_s, 50));
    standIn.putRow("products", "p-other", product(u"Untouched"_s, 70));
    const qint64 sold = exec(u"INSERT INTO products (name, remote_id, current_stock) VALUES ('Sold offline', 'p-sold', 48)"_s);
    const qint64 other = exec(u"INSERT INTO products (name, remote_id, current_stock) VALUES ('Untouched', 'p-other', 1)"_s);
    const qint64 invoice = exec(u"INSERT INTO invoices (invoice_number, sub_total, grand_total) VALUES ('I-1', 2, 2)"_s);
    exec(u"INSERT INTO invoice_items (invoice_id, product_id, product_name, quantity, unit_price, total) "
         u"VALUES (?, ?, 'Sold offline', 2, 1, 2)"_s,
        {invoice, sold});
    const qint64 row = queue(u"CREATE"_s, u"Invoice"_s, invoice, {});
    exec(u"UPDATE sync_queues SET status = 'failed', retry_count = 5 WHERE id = ?"_s, {row});
    // A refused bike sale moves no product's stock: it holds none back.
    const qint64 buyer = exec(u"INSERT INTO customers (name) VALUES ('Karim')"_s);
    const qint64 sale = exec(
        u"INSERT INTO showroom_sales (sale_number, customer_id, bike_name) VALUES ('S-1', ?, 'Roadster')"_s, {buyer});
    const qint64 saleRow = queue(u"CREATE"_s, u"ShowroomSale"_s, sale, {{u"saleNumber"_s, u"S-1"_s}});
    exec(u"UPDATE sync_queues SET status = 'failed', retry_count = 5 WHERE id = ?"_s, {saleRow});

    wait(service->pullStockLevels());
    EXPECT_EQ(scalar(u"SELECT current_stock FROM products WHERE id = ?"_s, {sold}).toDouble(), 48);
    EXPECT_EQ(scalar(u"SELECT current_stock FROM products WHERE id = ?"_s, {other}).toDouble(), 70);

    // A stock move whose products cannot be told (its record is gone) holds every one.
    queue(u"DELETE"_s, u"StockAdjustment"_s, 99, {{u"remoteId"_s, u"sa-9"_s}});
    standIn.putRow("products", "p-other", product(u"Untouched"_s, 80));
    wait(service->pullStockLevels());
    EXPECT_EQ(scalar(u"SELECT current_stock FROM products WHERE id = ?"_s, {other}).toDouble(), 70);
}

// --- 7. nothing asked for is lost -----------------------------------------------------

TEST_F(FaultMendsTest, APushFollowsWhenTheShortestBackOffEnds)
{
    makeController();
    scheduler = std::make_unique<SyncScheduler>(*controller, [this]() -> SyncService& { return *service; });
    scheduler->start();
    const qint64 row = queue(u"CREATE"_s, u"Product"_s, localProduct(u"Oil"_s), {{u"name"_s, u"Oil"_s}});
    standIn.inject({"POST", "/inventory/products", 500, QJsonObject{}});
    wait(controller->pushNow());
    ASSERT_EQ(outboxRow(row).retryCount, 1);
    ASSERT_TRUE(scheduler->wakeTimer().isActive());
    EXPECT_EQ(scheduler->wakeTimer().intervalMs(), 2000);

    QSignalSpy finished(controller.get(), &SyncController::runFinished);
    platform->clock->advanceMs(2000);
    scheduler->wakeTimer().fireNow();
    ASSERT_TRUE(spinUntil([&] { return finished.count() >= 1 && !controller->isSyncing(); }));
    EXPECT_EQ(outboxRow(row).status, u"synced"_s);
    spinFor(20);
    EXPECT_FALSE(scheduler->wakeTimer().isActive());
}

TEST_F(FaultMendsTest, ASyncAskedForDuringARunIsCarriedOutWhenItEnds)
{
    makeController();
    seeded(standIn.headSeq());
    queue(u"CREATE"_s, u"Product"_s, localProduct(u"Slow"_s), {{u"name"_s, u"Slow"_s}});
    standIn.inject({"POST", "/inventory/products", 0, {}, 300});
    QSignalSpy finished(controller.get(), &SyncController::runFinished);
    auto first = controller->pushNow();
    ASSERT_TRUE(controller->isSyncing());
    // Connectivity comes back meanwhile: its forced sync is remembered, not dropped.
    controller->syncNow(true);
    wait(std::move(first));
    ASSERT_TRUE(spinUntil([&] { return finished.count() == 2 && !controller->isSyncing(); }));
    EXPECT_GE(server.count("GET", "/api/sync/pull"), 1);
}

// --- 9. the echo of a stock adjustment after the clean-up ----------------------------

TEST_F(FaultMendsTest, AStockAdjustmentEchoAfterTheCleanUpIsStillMatched)
{
    seeded(standIn.headSeq());
    const qint64 adj = exec(u"INSERT INTO stock_adjustments (adjustment_no, reason) VALUES ('ADJ-1', 'damage')"_s);
    const qint64 row = queue(u"CREATE"_s, u"StockAdjustment"_s, adj, {{u"adjustmentNo"_s, u"ADJ-1"_s}, {u"reason"_s, u"damage"_s}});
    EXPECT_EQ(push(), (SyncResult{1, 0, std::nullopt}));
    // The user clears the finished rows before the echo arrives: the CREATE the match
    // needs stays.
    wait(service->clearSynced());
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM sync_queues WHERE id = ?"_s, {row}), 1);
    EXPECT_EQ(pull().message, std::nullopt);
    EXPECT_EQ(rowsOf(u"stock_adjustments"_s), 1);
    EXPECT_EQ(remoteIdOf(u"stock_adjustments"_s, adj), QString::fromStdString(standIn.records("/inventory/stock-adjustments")[0].id));
    // Seen: the next clean-up lets it go. A CREATE still waiting goes after a week.
    wait(service->clearSynced());
    EXPECT_EQ(rowsOf(u"sync_queues"_s), 0);
    const qint64 late = exec(u"INSERT INTO stock_adjustments (adjustment_no, reason) VALUES ('ADJ-2', 'count')"_s);
    queue(u"CREATE"_s, u"StockAdjustment"_s, late, {});
    push();
    platform->clock->advanceSecs(OutboxRecorder::echoKeepSecs - 1);
    wait(service->clearSynced());
    EXPECT_EQ(rowsOf(u"sync_queues"_s), 1);
    platform->clock->advanceSecs(2);
    wait(service->clearSynced());
    EXPECT_EQ(rowsOf(u"sync_queues"_s), 0);
}

// --- 8. the first date key decides ---------------------------------------------------

// --- a retry is harmless for every kind of row ------------------------------------

struct RetryCase {
    const char* name;
    const char* type;
    const char* payload;
    const char* collection; // where the server holds the record
    const char* record;
    const char* seed;
    const char* method;
    const char* path; // below "/api"
    const char* field; // what the write moves there
    double expected;
};

class RetryOnceTest : public FaultMendsTest, public ::testing::WithParamInterface<RetryCase> { };

// An update whose answer is lost after the server did it is sent again under the id the
// row has kept: a toggle is not flipped back, an "add 5" is not added twice and a
// hand-over is not made twice.
TEST_P(RetryOnceTest, AnUpdateWhoseAnswerWasLostIsDoneOnce)
{
    const RetryCase& k = GetParam();
    standIn.seedRecord(k.collection, k.record, obj(k.seed));
    const qint64 row = queue(u"UPDATE"_s, QString::fromLatin1(k.type), 7, obj(k.payload));
    standIn.inject({k.method, k.path, 0, {}, 0, true, 1});
    push();
    EXPECT_EQ(outboxRow(row).status, u"pending"_s) << "its answer was lost";
    push(true);
    EXPECT_EQ(outboxRow(row).status, u"synced"_s);
    const auto sent = server.requestsTo(k.method, std::string("/api") + k.path);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_FALSE(sent[0].header("x-client-request-id").isEmpty());
    EXPECT_EQ(sent[0].header("x-client-request-id"), sent[1].header("x-client-request-id"));
    EXPECT_EQ(sent[0].header("x-client-request-id"), outboxRow(row).clientRequestId.value_or(QString()));
    EXPECT_DOUBLE_EQ(standIn.record(k.record)->body.value(QLatin1String(k.field)).toDouble(), k.expected);
}

INSTANTIATE_TEST_SUITE_P(Routes, RetryOnceTest,
    ::testing::Values(
        RetryCase{"CouponSwitchedOff", "CouponToggle", R"({"remoteId":"k-1"})", "/ecommerce/marketing/coupons", "k-1",
            R"({"code":"EID","isActive":1})", "PATCH", "/ecommerce/marketing/coupons/k-1/toggle", "isActive", 0},
        RetryCase{"VariantStockAddFive", "VariantStock", R"({"remoteId":"v-1","_parentRemoteId":"p-1","quantity":5.0,"mode":"add"})",
            "/inventory/products/p-1/variants", "v-1", R"({"sku":"S-1","currentStock":10})", "POST",
            "/inventory/products/p-1/variants/v-1/stock", "currentStock", 15},
        RetryCase{"OrderHandedOver", "OrderDispatch", R"({"remoteId":"e-1"})", "/ecommerce/orders", "e-1",
            R"({"status":"confirmed"})", "POST", "/ecommerce/orders/e-1/dispatch", "dispatchCount", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused CREATE that is corrected (or retried) goes under a new id: a server that
// keeps its refusals under their id would answer the corrected record with the old 422.
TEST_F(FaultMendsTest, ARefusedCreateCorrectedOrRetriedGoesUnderANewId)
{
    standIn.setKeepRefusalsById(true);
    for (const bool corrected : {true, false}) {
        const qint64 customer = exec(u"INSERT INTO customers (name) VALUES ('Karim')"_s);
        const qint64 row = queue(u"CREATE"_s, u"Customer"_s, customer, {{u"name"_s, u"Karim"_s}});
        standIn.inject({"POST", "/accounting/contacts", 422, QJsonObject{{u"message"_s, u"phone missing"_s}}});
        push();
        ASSERT_EQ(outboxRow(row).status, u"failed"_s) << corrected;
        const QString refusedId = outboxRow(row).clientRequestId.value_or(QString());
        if (corrected)
            queue(u"UPDATE"_s, u"Customer"_s, customer, {{u"phone"_s, u"01711000000"_s}});
        push(true);
        EXPECT_EQ(outboxRow(row).status, u"synced"_s) << corrected << " " << outboxRow(row).lastError.value_or(QString()).toStdString();
        EXPECT_NE(outboxRow(row).clientRequestId.value_or(QString()), refusedId) << corrected;
        EXPECT_FALSE(remoteIdOf(u"customers"_s, customer).isEmpty()) << corrected;
    }
}

class FirstDateKeyTest : public ApplierTest { };

TEST_F(FirstDateKeyTest, AnUnreadableFirstDateIsNowNotTheSecondKey)
{
    const auto near = [&](const QString& table, const QString& sid) {
        const qint64 at = scalar(u"SELECT date FROM "_s + table + u" WHERE remote_id = ?"_s, {sid}).toLongLong();
        return std::llabs(at - QDateTime::currentSecsSinceEpoch()) < 120;
    };
    apply(u"stock_movements"_s,
        obj(R"({"id":"M1","product_id":"p1","quantity":1,"movement_date":"yesterday","created_at":"2020-01-02T03:04:05Z"})"));
    EXPECT_TRUE(near(u"stock_movements"_s, u"M1"_s));
    apply(u"stock_movements"_s,
        obj(R"({"id":"M2","product_id":"p1","quantity":1,"movement_date":null,"created_at":"2020-01-02T03:04:05Z"})"));
    EXPECT_EQ(scalar(u"SELECT date FROM stock_movements WHERE remote_id = 'M2'"_s).toLongLong(),
        QDateTime::fromString(u"2020-01-02T03:04:05Z"_s, Qt::ISODate).toSecsSinceEpoch());
    apply(u"stock_adjustments"_s, obj(R"({"id":"A1","reason":"r","adjustment_date":"13/13/2020","date":"2020-01-02"})"));
    EXPECT_TRUE(near(u"stock_adjustments"_s, u"A1"_s));
}

// A pulled quotation that names none of its date keys (or names them as null) keeps
// the date it has; a new one is dated now, and a date that does not parse is now too.
TEST_F(FirstDateKeyTest, AQuotationThatNamesNoDateKeepsItsDate)
{
    // A date without an offset is the shop's wall time (Dhaka), whatever zone the machine is in.
    const qint64 day = QDateTime(QDate(2025, 3, 5), QTime(10, 0), QTimeZone("Asia/Dhaka")).toSecsSinceEpoch();
    const auto dateOf = [&] { return scalar(u"SELECT date FROM quotations WHERE remote_id = 'Q1'"_s).toLongLong(); };
    const auto isNow = [](qint64 at) { return std::llabs(at - QDateTime::currentSecsSinceEpoch()) < 120; };
    apply(u"sales_quotations"_s, obj(R"({"id":"Q1","quotation_number":"Q-1","total_amount":50})"));
    EXPECT_TRUE(isNow(dateOf()));
    apply(u"sales_quotations"_s, obj(R"({"id":"Q1","quote_date":"2025-03-05T10:00:00","total_amount":50})"));
    ASSERT_EQ(dateOf(), day);
    const char* keeping[] = {R"({"id":"Q1","total_amount":60})",
        R"({"id":"Q1","quotation_date":null,"quote_date":null,"date":null,"total_amount":70})"};
    for (const char* json : keeping) {
        apply(u"sales_quotations"_s, obj(json));
        EXPECT_EQ(dateOf(), day) << json;
    }
    EXPECT_DOUBLE_EQ(scalar(u"SELECT grand_total FROM quotations WHERE remote_id = 'Q1'"_s).toDouble(), 70);
    apply(u"sales_quotations"_s, obj(R"({"id":"Q1","quotation_date":"yesterday","total_amount":70})"));
    EXPECT_TRUE(isNow(dateOf()));
}

} // namespace fault_mends_test
} // namespace brovan::test
