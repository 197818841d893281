// Rows the server refused and what the user does about them: a record refused on create
// and then corrected here goes as it is now (and what depends on it follows), a refused
// edit is carried by the next one, a refused record deleted here leaves nothing queued,
// a discard takes exactly the rows that cannot go without the discarded one, and the
// queue goes in the order it was written whatever the clock said.

#include "core/sync/push/push_rules.h"
#include "core/sync/status/stuck_reason.h"
#include "core/sync/status/sync_controller.h"
#include "core/utils/fmt.h"
#include "features/contacts/data/contact_repository.h"
#include "features/sales/data/invoice_repository.h"
#include "pull_test_env.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace correction_test {

class CorrectionTest : public PullTest {
protected:
    void SetUp() override
    {
        PullTest::SetUp();
        // The server wants a phone for every contact and a price of at least 0.
        standIn.setFaultPlan([](const RecordedRequest& r, const std::string& path) {
            using D = SyncStandIn::FaultDecision;
            const QJsonObject body = r.json().object();
            if (r.method == "POST" && path == "/accounting/contacts" && SyncHelpers::isBlank(body.value(u"phone"_s)))
                return D{D::Kind::Status, 422, QJsonObject{{u"message"_s, u"phone is required"_s}}, 0};
            if ((r.method == "PATCH" || r.method == "PUT") && body.value(u"salePrice"_s).toDouble() < 0)
                return D{D::Kind::Status, 422, QJsonObject{{u"message"_s, u"price < 0"_s}}, 0};
            return D{};
        });
    }
    // Two new customers, a product "Tea" with 10 in stock and a sale of 2 of it to the
    // second: the records a discard takes, and the stock it gives back.
    struct TeaSale {
        qint64 spare, customer, tea, sale;
    };
    TeaSale twoCustomersAndASaleOfTea(const QString& number)
    {
        TeaSale t{};
        t.spare = addCustomer(u"Spare"_s, {});
        t.customer = addCustomer(u"Dup"_s, {});
        t.tea = exec(u"INSERT INTO products (name, track_inventory, current_stock, remote_id) VALUES ('Tea', 1, 10, 'p-9')"_s);
        t.sale = wait(InvoiceRepository(*db).createInvoiceWithItems(InvoiceService::header(number, t.customer, 500, 0, 500),
            InvoiceService::lines({{t.tea, u"Tea"_s, 2, 250, 500, 0}})));
        return t;
    }
    // The outbox rows still to send, oldest first.
    QList<qint64> unsentIds()
    {
        QList<qint64> ids;
        for (const QVariant& id : wait(db->run([](DbConnection& c) {
                 QVariantList out;
                 for (const SqlRow& r : c.query(u"SELECT id FROM sync_queues WHERE is_synced = 0 ORDER BY id"_s))
                     out << r.value(u"id"_s);
                 return out;
             })))
            ids << id.toLongLong();
        return ids;
    }
    qint64 addCustomer(const QString& name, const QString& phone)
    {
        NewContact n;
        n.name = name;
        n.phone = phone;
        return wait(ContactService(ContactRepository(*db)).addContact(n));
    }
    void setPhone(qint64 id, const QString& phone)
    {
        const Customer loaded = wait(db->selectOne(CustomersTable(), u"WHERE id = ?"_s, {id}));
        Customer row = loaded;
        row.phone = phone;
        ASSERT_TRUE(wait(ContactRepository(*db).updateContact(loaded, row)));
    }
    // A credit sale of 900 to the customer, queued as the sales screen queues it.
    qint64 creditSale(qint64 customer, const QJsonArray& items = {})
    {
        return wait(db->transaction([customer, items](DbConnection& c) {
            c.execute(u"INSERT INTO invoices (invoice_number, customer_id, sub_total, grand_total) VALUES ('INV-9', ?, 900, 900)"_s,
                {customer});
            const qint64 id = c.lastInsertRowId();
            QJsonObject payload = SyncHelpers::documentPayloadHead(c, std::nullopt, customer);
            payload.insert(u"invoiceNumber"_s, u"INV-9"_s);
            payload.insert(u"totalAmount"_s, 900);
            payload.insert(u"items"_s, items);
            SyncHelpers::enqueueCreate(c, u"Invoice"_s, id, payload);
            return id;
        }));
    }
    qint64 unsent() { return count(u"SELECT count(*) FROM sync_queues WHERE is_synced = 0"_s); }
    QJsonObject serverContact(const QString& name)
    {
        for (const auto& r : standIn.records("/accounting/contacts"))
            if (r.body.value(u"name"_s).toString() == name)
                return r.body;
        return {};
    }
};

// The customer refused for a missing phone, corrected here: the correction rewrites the
// refused CREATE, which goes again with the next sync, and the credit sale waiting for
// the customer follows it, booked to that customer. (Before: the edit queued an UPDATE
// behind the refused CREATE, which went again as it was, and nothing ever arrived.)
TEST_F(CorrectionTest, ACustomerRefusedOnCreateAndCorrectedHereReachesTheServerWithItsSale)
{
    const qint64 customer = addCustomer(u"Rahim Store"_s, {});
    const qint64 sale = creditSale(customer);
    push();
    ASSERT_TRUE(serverContact(u"Rahim Store"_s).isEmpty());
    const auto stuck = wait(service->stuckRows());
    ASSERT_EQ(stuck.size(), 2u);
    EXPECT_EQ(stuck[0].error, u"phone is required (422)"_s);
    EXPECT_TRUE(stuck[1].blocked);

    setPhone(customer, u"01711000000"_s);
    // One row carries the customer as it is now; nothing waits behind a stale CREATE.
    const auto rows = wait(db->query(u"SELECT operation, status, payload FROM sync_queues WHERE entity_type = 'Customer'"_s));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(u"operation"_s).toString(), u"CREATE"_s);
    EXPECT_EQ(rows[0].value(u"status"_s).toString(), u"pending"_s);
    EXPECT_TRUE(rows[0].value(u"payload"_s).toString().contains(u"01711000000"_s));

    push();
    const QJsonObject onServer = serverContact(u"Rahim Store"_s);
    EXPECT_EQ(onServer.value(u"phone"_s).toString(), u"01711000000"_s);
    const QString customerId = scalar(u"SELECT remote_id FROM customers WHERE id = ?"_s, {customer}).toString();
    ASSERT_FALSE(customerId.isEmpty());
    const auto invoices = standIn.records("/accounting/invoices");
    ASSERT_EQ(invoices.size(), 1u);
    EXPECT_EQ(invoices[0].body.value(u"contactId"_s).toString(), customerId);
    EXPECT_FALSE(scalar(u"SELECT remote_id FROM invoices WHERE id = ?"_s, {sale}).toString().isEmpty());
    EXPECT_EQ(unsent(), 0);
}

// A CREATE refused before its edits were folded (they were queued while it was in
// doubt) is rebuilt with them when the user retries it; a CREATE in doubt is never
// rewritten, for the server may hold it and would answer its request id from the old
// payload.
TEST_F(CorrectionTest, ARetriedRefusalTakesTheEditsQueuedBehindItAndACreateInDoubtIsNotRewritten)
{
    const qint64 customer = addCustomer(u"Karim"_s, {});
    const qint64 create = scalar(u"SELECT id FROM sync_queues WHERE entity_type = 'Customer'"_s).toLongLong();
    exec(u"UPDATE sync_queues SET retry_count = 1 WHERE id = ?"_s, {create}); // attempted: in doubt
    setPhone(customer, u"01822000000"_s);
    EXPECT_EQ(count(u"SELECT count(*) FROM sync_queues WHERE entity_type = 'Customer'"_s), 2);
    EXPECT_FALSE(outboxRow(create).payload.contains(u"01822000000"_s));

    // Now the server refuses it: nothing of it is there.
    exec(u"UPDATE sync_queues SET status = 'failed', retry_count = ? WHERE id = ?"_s, {PushRules::refusedCount, create});
    push(true); // "Retry refused rows"
    EXPECT_EQ(serverContact(u"Karim"_s).value(u"phone"_s).toString(), u"01822000000"_s);
    EXPECT_EQ(unsent(), 0);
    EXPECT_EQ(standIn.records("/accounting/contacts").size(), 1u);
}

// A refused edit is superseded by the next edit of the record, which carries both.
TEST_F(CorrectionTest, ARefusedEditIsCarriedByTheNextEditOfTheRecord)
{
    standIn.seedRecord("/inventory/products", "p-1", QJsonObject{{u"name"_s, u"Tea"_s}, {u"salePrice"_s, 10}});
    const qint64 id = exec(u"INSERT INTO products (name, sale_price, remote_id) VALUES ('Tea', 10, 'p-1')"_s);
    queue(u"UPDATE"_s, u"Product"_s, id, {{u"remoteId"_s, u"p-1"_s}, {u"name"_s, u"Green tea"_s}, {u"salePrice"_s, -5}});
    push();
    ASSERT_EQ(count(u"SELECT count(*) FROM sync_queues WHERE status = 'failed'"_s), 1);
    queue(u"UPDATE"_s, u"Product"_s, id, {{u"remoteId"_s, u"p-1"_s}, {u"salePrice"_s, 12}});
    ASSERT_EQ(unsent(), 1);
    push();
    const auto p = standIn.record("p-1");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->body.value(u"name"_s).toString(), u"Green tea"_s);
    EXPECT_EQ(p->body.value(u"salePrice"_s).toDouble(), 12);
    EXPECT_EQ(unsent(), 0);
}

// A refused edit with a newer edit of the record queued before the refusal came: the
// user's retry lays the refused one into the newer one, which goes with both. (Before:
// the retry sent the refused edit again, it was refused again, and the newer one waited
// behind it for ever.)
TEST_F(CorrectionTest, ARetriedRefusedEditIsCarriedByTheNewerEditQueuedBeforeTheRefusal)
{
    standIn.seedRecord("/inventory/products", "p-4", QJsonObject{{u"name"_s, u"Oil"_s}, {u"salePrice"_s, 10}});
    const qint64 id = exec(u"INSERT INTO products (name, sale_price, remote_id) VALUES ('Oil', 10, 'p-4')"_s);
    queue(u"UPDATE"_s, u"Product"_s, id, {{u"remoteId"_s, u"p-4"_s}, {u"name"_s, u"Mustard oil"_s}, {u"salePrice"_s, -1}});
    queue(u"UPDATE"_s, u"Product"_s, id, {{u"remoteId"_s, u"p-4"_s}, {u"salePrice"_s, 11}});
    push();
    ASSERT_EQ(count(u"SELECT count(*) FROM sync_queues WHERE status = 'failed'"_s), 1);
    ASSERT_EQ(unsent(), 2);

    push(true); // "Retry refused rows"
    const auto p = standIn.record("p-4");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->body.value(u"name"_s).toString(), u"Mustard oil"_s);
    EXPECT_EQ(p->body.value(u"salePrice"_s).toDouble(), 11);
    EXPECT_EQ(unsent(), 0);
}

// A CREATE that ran out of tries for want of an answer may be on the server: after the
// user's retry its count starts again, yet an edit made then still queues behind it and
// reaches the server. (Before: the retried row looked never sent, the edit was folded
// into it, and the server answered its request id from the first payload: the edit was
// lost.)
TEST_F(CorrectionTest, AnEditAfterARetryOfACreateInDoubtIsNotFoldedIntoIt)
{
    standIn.inject({"POST", "/accounting/contacts", 0, {}, 0, true}); // committed, answer lost
    const qint64 customer = addCustomer(u"Jamal"_s, u"0155"_s);
    push();
    ASSERT_EQ(standIn.records("/accounting/contacts").size(), 1u);
    exec(u"UPDATE sync_queues SET status = 'failed', retry_count = ? WHERE local_id = ?"_s, {PushRules::retryLimit, customer});
    wait(service->retryFailed());
    setPhone(customer, u"01999000000"_s);
    EXPECT_EQ(count(u"SELECT count(*) FROM sync_queues WHERE entity_type = 'Customer' AND is_synced = 0"_s), 2);
    platform->clock->advanceSecs(400); // past its back-off
    push();
    ASSERT_EQ(standIn.records("/accounting/contacts").size(), 1u);
    EXPECT_EQ(serverContact(u"Jamal"_s).value(u"phone"_s).toString(), u"01999000000"_s);
    EXPECT_FALSE(serverContact(u"Jamal"_s).contains(SyncHelpers::inDoubtKey()));
    EXPECT_EQ(unsent(), 0);
}

// A refused record deleted here: nothing of it is on the server, so nothing is queued.
TEST_F(CorrectionTest, ARefusedRecordDeletedHereLeavesNothingQueued)
{
    const qint64 customer = addCustomer(u"Gone"_s, {});
    push();
    ASSERT_EQ(count(u"SELECT count(*) FROM sync_queues WHERE status = 'failed'"_s), 1);
    wait(ContactRepository(*db).deleteContact(customer));
    EXPECT_EQ(unsent(), 0);
    // One that failed five times for want of an answer may be there: a DELETE is queued.
    const qint64 other = addCustomer(u"Maybe"_s, u"0199"_s);
    exec(u"UPDATE sync_queues SET status = 'failed', retry_count = ? WHERE local_id = ?"_s, {PushRules::retryLimit, other});
    wait(ContactRepository(*db).deleteContact(other));
    EXPECT_EQ(count(u"SELECT count(*) FROM sync_queues WHERE operation = 'DELETE' AND is_synced = 0"_s), 1);
}

// An edit refused for good after the user deleted its record: the DELETE queued behind
// it goes in the same run instead of waiting behind the refusal for ever, and the
// record the user deleted is gone from the server too.
TEST_F(CorrectionTest, AnEditRefusedAfterItsRecordWasDeletedGivesWayToTheDelete)
{
    standIn.seedRecord("/inventory/products", "p-3", QJsonObject{{u"name"_s, u"Oil"_s}});
    const qint64 oil = exec(u"INSERT INTO products (name, remote_id) VALUES ('Oil', 'p-3')"_s);
    wait(db->transaction([oil](DbConnection& c) {
        SyncHelpers::enqueueUpdate(c, u"Product"_s, oil, {{u"remoteId"_s, u"p-3"_s}, {u"salePrice"_s, -1}});
        c.execute(u"DELETE FROM products WHERE id = ?"_s, {oil});
        SyncHelpers::enqueueDelete(c, u"Product"_s, oil, {{u"remoteId"_s, u"p-3"_s}});
    }));
    push();
    EXPECT_EQ(unsent(), 0);
    EXPECT_TRUE(wait(service->stuckRows()).empty());
    EXPECT_FALSE(standIn.record("p-3").has_value());
}

// Discarding the refused customer takes the sale that waits for it (named in the
// question), and nothing else; discarding a refused edit takes that row alone.
TEST_F(CorrectionTest, ADiscardTakesExactlyTheRowsThatCannotGoWithoutIt)
{
    const qint64 customer = addCustomer(u"Dup"_s, {});
    creditSale(customer);
    const qint64 fine = addCustomer(u"Fine"_s, u"017"_s);
    standIn.inject({"POST", "/accounting/contacts", 503, QJsonObject{{u"message"_s, u"busy"_s}}});
    push(); // "Fine" meets a busy server and stays queued
    push();
    const auto stuck = wait(service->stuckRows());
    ASSERT_GE(stuck.size(), 2u);
    const qint64 create = stuck[0].outboxId;
    const auto plan = wait(service->discardPlan(create));
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[0].outboxId, create);
    EXPECT_EQ(plan[1].entityType, u"Invoice"_s);
    EXPECT_TRUE(plan[1].text().contains(stuckTypeName(u"Customer"_s) + u" #"_s + Fmt::localiseDigits(QString::number(customer)))) << plan[1].text().toStdString();
    QList<qint64> ids;
    for (const auto& r : plan)
        ids << r.outboxId;
    EXPECT_EQ(wait(service->discardRows(ids)), 2);
    // The records go with their rows; the unrelated customer still goes.
    EXPECT_EQ(count(u"SELECT count(*) FROM customers WHERE id = ?"_s, {customer}), 0);
    EXPECT_EQ(count(u"SELECT count(*) FROM invoices WHERE invoice_number = 'INV-9'"_s), 0);
    platform->clock->advanceSecs(400); // past its back-off
    push();
    EXPECT_EQ(count(u"SELECT count(*) FROM sync_queues WHERE is_synced = 0 AND entity_type = 'Customer' AND local_id = ?"_s, {fine}), 0);
    EXPECT_TRUE(wait(service->stuckRows()).empty());

    standIn.seedRecord("/inventory/products", "p-2", QJsonObject{{u"name"_s, u"Salt"_s}});
    const qint64 salt = exec(u"INSERT INTO products (name, remote_id) VALUES ('Salt', 'p-2')"_s);
    const qint64 bad = queue(u"UPDATE"_s, u"Product"_s, salt, {{u"remoteId"_s, u"p-2"_s}, {u"salePrice"_s, -1}});
    push();
    const auto alone = wait(service->discardPlan(bad));
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0].outboxId, bad);
}

// Discarding a refused customer with a sale made here that waits for it: neither stays
// on the device looking like a record the server holds, and the stock the sale took
// comes back. A record that already has a server id is never removed by a discard.
TEST_F(CorrectionTest, ADiscardedCustomerAndItsSaleLeaveTheDeviceAndTheStockComesBack)
{
    const qint64 customer = addCustomer(u"Dup"_s, {});
    const qint64 tea = exec(u"INSERT INTO products (name, track_inventory, current_stock, remote_id) VALUES ('Tea', 1, 10, 'p-9')"_s);
    const qint64 sale = wait(InvoiceRepository(*db).createInvoiceWithItems(
        InvoiceService::header(u"INV-D-1"_s, customer, 500, 0, 500), InvoiceService::lines({{tea, u"Tea"_s, 2, 250, 500, 0}})));
    ASSERT_EQ(scalar(u"SELECT current_stock FROM products WHERE id = ?"_s, {tea}).toDouble(), 8);
    push();
    const auto stuck = wait(service->stuckRows());
    ASSERT_FALSE(stuck.empty());
    QList<qint64> ids;
    for (const auto& r : wait(service->discardPlan(stuck[0].outboxId)))
        ids << r.outboxId;
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(wait(service->discardRows(ids)), 2);

    EXPECT_EQ(count(u"SELECT count(*) FROM customers WHERE id = ?"_s, {customer}), 0);
    EXPECT_EQ(count(u"SELECT count(*) FROM invoices WHERE id = ?"_s, {sale}), 0);
    EXPECT_EQ(count(u"SELECT count(*) FROM invoice_items WHERE invoice_id = ?"_s, {sale}), 0);
    EXPECT_EQ(scalar(u"SELECT current_stock FROM products WHERE id = ?"_s, {tea}).toDouble(), 10);
    EXPECT_EQ(unsent(), 0);
    EXPECT_TRUE(standIn.records("/accounting/invoices").empty());

    // A row of a record the server holds (an edit, refused) goes alone; the record stays.
    const qint64 kept = exec(u"INSERT INTO customers (name, phone, remote_id) VALUES ('Held', '017', 'c-7')"_s);
    wait(db->transaction([kept](DbConnection& c) {
        SyncHelpers::enqueueCreate(c, u"Customer"_s, kept, {{u"name"_s, u"Held"_s}});
    }));
    const auto again = wait(service->discardRows({count(u"SELECT max(id) FROM sync_queues"_s)}));
    EXPECT_EQ(again, 1);
    EXPECT_EQ(count(u"SELECT count(*) FROM customers WHERE id = ?"_s, {kept}), 1);
}

// A sale drawn from batches: its draws wait for the sale, so discarding the refused
// customer takes them too, and each batch gets back what the sale took (an emptied one
// is in use again); the server draws nothing for the sale it never got.
TEST_F(CorrectionTest, ADiscardedSaleGivesItsBatchesBackAndTheServerDrawsNothing)
{
    const qint64 customer = addCustomer(u"Dup"_s, {});
    const qint64 syrup = exec(u"INSERT INTO products (name, track_inventory, current_stock, remote_id) VALUES ('Syrup', 1, 15, 'p-5')"_s);
    for (const auto& [id, qty, expiry] : {std::tuple{21, 5.0, 100}, std::tuple{22, 10.0, 200}}) {
        exec(u"INSERT INTO batches (id, product_id, batch_number, expiry_date, received_qty, current_qty, remote_id) "
             u"VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
            {id, syrup, u"B"_s + QString::number(id),
                QDateTime(QDate(2031, 1, 1).addDays(expiry), QTime(0, 0)).toSecsSinceEpoch(), qty, qty,
                u"b-"_s + QString::number(id)});
        standIn.seedRecord("/inventory/batches", "b-" + std::to_string(id),
            QJsonObject{{u"productId"_s, u"p-5"_s}, {u"receivedQty"_s, qty}, {u"currentQty"_s, qty}});
    }
    wait(InvoiceRepository(*db).createInvoiceWithItems(
        InvoiceService::header(u"INV-B-1"_s, customer, 700, 0, 700), InvoiceService::lines({{syrup, u"Syrup"_s, 7, 100, 700, 0}})));
    ASSERT_EQ(scalar(u"SELECT current_qty FROM batches WHERE id = 21"_s).toDouble(), 0);
    ASSERT_EQ(scalar(u"SELECT current_qty FROM batches WHERE id = 22"_s).toDouble(), 8);
    push();
    EXPECT_EQ(standIn.record("b-21")->body.value(u"currentQty"_s).toDouble(), 5); // the draw waits for its sale

    const auto stuck = wait(service->stuckRows());
    ASSERT_FALSE(stuck.empty());
    QList<qint64> ids;
    for (const auto& r : wait(service->discardPlan(stuck[0].outboxId)))
        ids << r.outboxId;
    EXPECT_EQ(ids.size(), 3); // the customer, the sale, its draw
    wait(service->discardRows(ids));

    EXPECT_EQ(scalar(u"SELECT current_qty FROM batches WHERE id = 21"_s).toDouble(), 5);
    EXPECT_EQ(scalar(u"SELECT status FROM batches WHERE id = 21"_s).toString(), u"active"_s);
    EXPECT_EQ(scalar(u"SELECT current_qty FROM batches WHERE id = 22"_s).toDouble(), 10);
    EXPECT_EQ(scalar(u"SELECT current_stock FROM products WHERE id = ?"_s, {syrup}).toDouble(), 15);
    EXPECT_EQ(unsent(), 0);
    platform->clock->advanceSecs(400);
    push();
    EXPECT_EQ(standIn.record("b-21")->body.value(u"currentQty"_s).toDouble(), 5);
    EXPECT_EQ(standIn.record("b-22")->body.value(u"currentQty"_s).toDouble(), 10);
}

// A discard reads the outbox as it is now, not the last run's list: a sale queued after
// that run for the refused customer is named and removed too, though it waits first for
// a product that is on its way; the product itself stays and goes.
TEST_F(CorrectionTest, ADiscardFindsTheRowsQueuedSinceTheLastRunThatWaitForIt)
{
    const qint64 customer = addCustomer(u"Dup"_s, {});
    push();
    const auto stuck = wait(service->stuckRows());
    ASSERT_EQ(stuck.size(), 1u);
    const qint64 create = stuck[0].outboxId;

    const qint64 oil = exec(u"INSERT INTO products (name) VALUES ('Oil')"_s);
    const qint64 product = queue(u"CREATE"_s, u"Product"_s, oil, {{u"name"_s, u"Oil"_s}});
    const qint64 sale = creditSale(customer,
        QJsonArray{QJsonObject{{u"productLocalId"_s, oil}, {u"name"_s, u"Oil"_s}, {u"quantity"_s, 1}, {u"unitPrice"_s, 900}}});
    const qint64 saleRow = count(u"SELECT id FROM sync_queues WHERE entity_type = 'Invoice' AND local_id = ?"_s, {sale});

    const auto plan = wait(service->discardPlan(create));
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[0].outboxId, create);
    EXPECT_EQ(plan[1].outboxId, saleRow);
    EXPECT_TRUE(plan[1].text().contains(stuckTypeName(u"Customer"_s) + u" #"_s + Fmt::localiseDigits(QString::number(customer)))) << plan[1].text().toStdString();
    EXPECT_EQ(wait(service->discardRows({plan[0].outboxId, plan[1].outboxId})), 2);
    // Asking changed nothing of the rest: the product goes as it was queued.
    push();
    EXPECT_EQ(count(u"SELECT count(*) FROM sync_queues WHERE id = ? AND is_synced = 0"_s, {product}), 0);
    ASSERT_EQ(standIn.records("/inventory/products").size(), 1u);
    EXPECT_TRUE(standIn.records("/accounting/invoices").empty());
    EXPECT_EQ(unsent(), 0);
}

// An edit queued after the record's CREATE was discarded can never go (nothing will give
// the record a server id): it is listed as refused at once, after a forced sync too, so
// the user sees it and can discard it. (Before: it waited in back-off between tries and
// was never listed, though it was counted as unsent.)
TEST_F(CorrectionTest, AnEditOfARecordWhoseCreateWasDiscardedIsListedAsRefused)
{
    const qint64 customer = addCustomer(u"Dup"_s, {});
    push();
    const auto stuck = wait(service->stuckRows());
    ASSERT_EQ(stuck.size(), 1u);
    ASSERT_EQ(wait(service->discardRows({stuck[0].outboxId})), 1);
    const qint64 edit = queue(u"UPDATE"_s, u"Customer"_s, customer, {{u"phone"_s, u"0171"_s}});
    for (const bool forced : {false, true}) {
        platform->clock->advanceSecs(400);
        push(forced);
        const auto now = wait(service->stuckRows());
        ASSERT_EQ(now.size(), 1u) << "forced " << forced;
        EXPECT_EQ(now[0].outboxId, edit);
        EXPECT_FALSE(now[0].blocked);
        EXPECT_EQ(wait(service->pendingCount()), 1);
    }
    EXPECT_EQ(wait(service->discardRows({edit})), 1);
    EXPECT_EQ(unsent(), 0);
}

// The queue goes in the order it was written: a clock set back between two edits does
// not let the older one land last.
TEST_F(CorrectionTest, AClockSetBackBetweenTwoEditsDoesNotReorderThem)
{
    standIn.seedRecord("/inventory/products", "p-3", QJsonObject{{u"name"_s, u"Rice"_s}});
    const qint64 id = exec(u"INSERT INTO products (name, remote_id) VALUES ('Rice', 'p-3')"_s);
    queue(u"UPDATE"_s, u"Product"_s, id, {{u"remoteId"_s, u"p-3"_s}, {u"name"_s, u"Rice (old)"_s}});
    const qint64 newer = queue(u"UPDATE"_s, u"Product"_s, id, {{u"remoteId"_s, u"p-3"_s}, {u"name"_s, u"Rice (new)"_s}});
    // The newer edit was written after the clock went back an hour.
    exec(u"UPDATE sync_queues SET created_at = created_at - 3600 WHERE id = ?"_s, {newer});
    push();
    EXPECT_EQ(standIn.record("p-3")->body.value(u"name"_s).toString(), u"Rice (new)"_s);
}

// A sale whose product is gone from here (deleted since) cannot give its stock back: the
// discard keeps that record, unsent, and still takes the rest, as it always has; only a
// failure of the file itself fails the whole discard.
TEST_F(CorrectionTest, ADiscardKeepsASaleWhoseProductIsGoneAndTakesTheRest)
{
    const auto [spare, customer, tea, sale] = twoCustomersAndASaleOfTea(u"INV-G-1"_s);
    exec(u"DELETE FROM products WHERE id = ?"_s, {tea});
    const QList<qint64> ids = unsentIds();
    ASSERT_EQ(ids.size(), 3);
    int discarded = -1;
    EXPECT_NO_THROW(discarded = wait(service->discardRows(ids)));
    EXPECT_EQ(count(u"SELECT count(*) FROM customers WHERE id = ?"_s, {spare}), 0);
    EXPECT_EQ(count(u"SELECT count(*) FROM invoices WHERE id = ?"_s, {sale}), 1);
    EXPECT_GE(discarded, 1);
}

// A discard on a full disk fails whole and says so: the records, their rows and the
// stock stay as they were, none of them half taken, and the same discard goes once
// there is room. The disk fills where a record's stock is booked back: at the new
// movement (which makes the engine drop the whole transaction) or at the product's
// stock figure (which drops only that statement).
struct FullDiskCase {
    const char* name;
    const char* longNameIn; // the table whose row is made too big to be written again
};
class DiscardOnAFullDisk : public CorrectionTest, public ::testing::WithParamInterface<FullDiskCase> { };

TEST_P(DiscardOnAFullDisk, FailsWholeAndGoesOnceThereIsRoom)
{
    const auto [spare, customer, tea, sale] = twoCustomersAndASaleOfTea(u"INV-F-1"_s);
    // A name long enough to need pages of its own wherever it is written.
    const QString longName = QString(20000, QChar(0x099A)); // "চ"
    if (QByteArray(GetParam().longNameIn) == "stock_movements")
        exec(u"UPDATE stock_movements SET product_name = ? WHERE product_id = ?"_s, {longName, tea});
    else
        exec(u"UPDATE products SET name = ? WHERE id = ?"_s, {longName, tea});
    const QList<qint64> ids = unsentIds();
    ASSERT_EQ(ids.size(), 3);

    const auto limit = [this](bool full) {
        wait(db->run([full](DbConnection& c) {
            const qint64 pages = c.scalar(u"PRAGMA page_count"_s).toLongLong();
            c.executeScript(u"PRAGMA max_page_count = "_s + QString::number(full ? pages : 1000000000));
        }));
    };
    limit(true);
    QString error;
    try {
        wait(service->discardRows(ids));
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(error.contains(u"full"_s)) << "reported as: " << error.toStdString();
    EXPECT_EQ(unsent(), 3);
    EXPECT_EQ(count(u"SELECT count(*) FROM customers WHERE id IN (?, ?)"_s, {spare, customer}), 2);
    EXPECT_EQ(count(u"SELECT count(*) FROM invoices WHERE id = ?"_s, {sale}), 1);
    EXPECT_EQ(count(u"SELECT count(*) FROM invoice_items WHERE invoice_id = ?"_s, {sale}), 1);
    EXPECT_EQ(scalar(u"SELECT current_stock FROM products WHERE id = ?"_s, {tea}).toDouble(), 8);

    limit(false);
    EXPECT_EQ(wait(service->discardRows(ids)), 3);
    EXPECT_EQ(unsent(), 0);
    EXPECT_EQ(count(u"SELECT count(*) FROM customers WHERE id IN (?, ?)"_s, {spare, customer}), 0);
    EXPECT_EQ(count(u"SELECT count(*) FROM invoices WHERE id = ?"_s, {sale}), 0);
    EXPECT_EQ(scalar(u"SELECT current_stock FROM products WHERE id = ?"_s, {tea}).toDouble(), 10);
}

INSTANTIATE_TEST_SUITE_P(Where, DiscardOnAFullDisk,
    ::testing::Values(FullDiskCase{"AtTheMovement", "stock_movements"}, FullDiskCase{"AtTheStockFigure", "products"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace correction_test
} // namespace brovan::test
