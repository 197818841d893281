// Local invoices on a real encrypted database file: header, lines, stock movements,
// batch draws and the outbox row commit together or not at all.
#include "core/utils/business_day.h"
#include "core/sync/sync_test_env.h"
#include "features/sales/data/invoice_repository.h"
#include "features/inventory/data/batch_repository.h"
#include "features/sales/process_database_env.h"
#include "platform/clock.h"
#include "platform/platform.h"

#include <QTimeZone>
#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace local_invoice_test {

class LocalInvoiceTest : public SyncTest {
protected:
    InvoiceRepository repo() { return InvoiceRepository(*db); }
    InvoiceService service_() { return InvoiceService(repo()); }
    qint64 product(const QString& name, bool tracked, double stock, double vat = 0, const QString& remoteId = {})
    {
        return exec(u"INSERT INTO products (name, track_inventory, current_stock, vat_rate, remote_id) VALUES (?, ?, ?, ?, ?)"_s,
            {name, tracked, stock, vat, remoteId.isEmpty() ? QVariant() : QVariant(remoteId)});
    }
    void batch(qint64 id, qint64 productId, std::optional<QDate> expiry, double qty)
    {
        exec(u"INSERT INTO batches (id, product_id, batch_number, expiry_date, received_qty, current_qty) VALUES (?, ?, ?, ?, ?, ?)"_s,
            {id, productId, u"B"_s + QString::number(id),
                expiry ? QVariant(QDateTime(*expiry, QTime(0, 0)).toSecsSinceEpoch()) : QVariant(), qty, qty});
    }
    double number(const QString& sql, const QVariantList& args = {}) { return scalar(sql, args).toDouble(); }
    QJsonObject payloadOf(const SyncQueue& row) { return QJsonDocument::fromJson(row.payload.toUtf8()).object(); }
    std::vector<SyncQueue> rowsOf(const QString& type)
    {
        std::vector<SyncQueue> out;
        for (auto& r : outbox())
            if (r.entityType == type)
                out.push_back(r);
        return out;
    }
};

TEST(InvoiceStatus, PaidPartialPending)
{
    EXPECT_EQ(InvoiceService::paymentStatus(0, 500), u"Pending"_s);
    EXPECT_EQ(InvoiceService::paymentStatus(200, 500), u"Partial"_s);
    EXPECT_EQ(InvoiceService::paymentStatus(500, 500), u"Paid"_s);
    EXPECT_EQ(InvoiceService::paymentStatus(600, 500), u"Paid"_s);
}

TEST_F(LocalInvoiceTest, ASaleWritesEverythingInOneGo)
{
    const qint64 tea = product(u"Tea"_s, true, 20, 15, u"srv-tea"_s);
    const qint64 bag = product(u"Bag"_s, false, 0, 5);
    batch(11, tea, QDate(2026, 6, 1), 4);
    batch(12, tea, QDate(2026, 1, 1), 3); // expires first: drawn first
    batch(13, tea, std::nullopt, 10);
    const qint64 id = wait(service_().createInvoice(std::nullopt,
        {{tea, u"Tea"_s, 5, 40, 200, 15}, {bag, u"Bag"_s, 2, 10, 20, 5}}, 230, 100, 220));

    const Invoice inv = wait(db->selectOne(db->invoices(), u"WHERE id = ?"_s, {id}));
    EXPECT_TRUE(inv.invoiceNumber.startsWith(u"INV-"_s));
    EXPECT_EQ(inv.status, u"Partial"_s);
    EXPECT_DOUBLE_EQ(inv.subTotal, 220);
    EXPECT_DOUBLE_EQ(inv.grandTotal, 230);
    EXPECT_DOUBLE_EQ(inv.paidAmount, 100);
    EXPECT_FALSE(inv.customerId.has_value());
    EXPECT_FALSE(inv.currency.has_value());
    const auto items = wait(repo().getInvoiceItems(id));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_DOUBLE_EQ(items[0].total, 200);

    // Stock out for the tracked product only, batches by expiry.
    EXPECT_DOUBLE_EQ(number(u"SELECT current_stock FROM products WHERE id = ?"_s, {tea}), 15);
    EXPECT_DOUBLE_EQ(number(u"SELECT current_stock FROM products WHERE id = ?"_s, {bag}), 0);
    EXPECT_EQ(number(u"SELECT count(*) FROM stock_movements"_s), 1);
    EXPECT_EQ(scalar(u"SELECT reference_type || ' ' || movement_type || ' ' || quantity FROM stock_movements"_s).toString(),
        u"invoice out 5.0"_s);
    EXPECT_DOUBLE_EQ(number(u"SELECT current_qty FROM batches WHERE id = 12"_s), 0);
    EXPECT_DOUBLE_EQ(number(u"SELECT current_qty FROM batches WHERE id = 11"_s), 2);
    EXPECT_DOUBLE_EQ(number(u"SELECT current_qty FROM batches WHERE id = 13"_s), 10);
    EXPECT_EQ(rowsOf(u"BatchConsume"_s).size(), 1u);

    const auto invoices = rowsOf(u"Invoice"_s);
    ASSERT_EQ(invoices.size(), 1u);
    EXPECT_EQ(invoices[0].operation, u"CREATE"_s);
    EXPECT_EQ(invoices[0].localId, id);
    EXPECT_EQ(invoices[0].clientRequestId.value_or(QString()).size(), 36);
    const QJsonObject p = payloadOf(invoices[0]);
    EXPECT_FALSE(p.contains(u"remoteId"_s));
    EXPECT_FALSE(p.contains(u"currency"_s));
    EXPECT_FALSE(p.contains(u"contactId"_s));
    EXPECT_EQ(p.value(u"status"_s).toString(), u"Partial"_s);
    EXPECT_DOUBLE_EQ(p.value(u"paidAmount"_s).toDouble(), 100);
    const QJsonArray lines = p.value(u"items"_s).toArray();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].toObject(), obj(R"({"productId":"srv-tea","description":"Tea","quantity":5,"unitPrice":40,
        "discountPct":0,"vatRate":15})"));
    EXPECT_EQ(lines[1].toObject(), obj(R"({"description":"Bag","quantity":2,"unitPrice":10,"discountPct":0,"vatRate":5})"));
}

TEST_F(LocalInvoiceTest, AMissingProductRollsBackEveryPartIncludingBatchDraws)
{
    const qint64 tea = product(u"Tea"_s, true, 20);
    batch(21, tea, QDate(2026, 1, 1), 8);
    EXPECT_ANY_THROW(wait(service_().createInvoice(
        std::nullopt, {{tea, u"Tea"_s, 5, 40, 200, 0}, {tea + 100, u"Ghost"_s, 1, 1, 1, 0}}, 201, 0, 201)));
    EXPECT_EQ(number(u"SELECT count(*) FROM invoices"_s), 0);
    EXPECT_EQ(number(u"SELECT count(*) FROM invoice_items"_s), 0);
    EXPECT_EQ(number(u"SELECT count(*) FROM stock_movements"_s), 0);
    EXPECT_DOUBLE_EQ(number(u"SELECT current_stock FROM products WHERE id = ?"_s, {tea}), 20);
    EXPECT_DOUBLE_EQ(number(u"SELECT current_qty FROM batches WHERE id = 21"_s), 8);
    EXPECT_TRUE(outbox().empty());
}

// The draws share the sale's transaction: a line whose draw is refused after an earlier
// line's draw was made takes that draw, its outbox row and the whole sale back with it.
TEST_F(LocalInvoiceTest, ARefusedDrawAfterAnotherRollsBackTheWholeSale)
{
    const QDate today = Platform::clock().now().date();
    const qint64 tea = product(u"Tea"_s, true, 20);
    const qint64 milk = product(u"Milk"_s, true, 20);
    batch(31, tea, today.addDays(30), 8);
    batch(32, milk, today.addDays(-1), 8); // only expired stock: the draw is refused
    EXPECT_THROW(wait(repo().createInvoiceWithItems(InvoiceService::header(u"INV-R1"_s, std::nullopt, 50, 0, 50),
                     InvoiceService::lines({{tea, u"Tea"_s, 5, 5, 25, 0}, {milk, u"Milk"_s, 5, 5, 25, 0}}))),
        ExpiredStockRefusal);
    EXPECT_EQ(number(u"SELECT count(*) FROM invoices"_s), 0);
    EXPECT_EQ(number(u"SELECT count(*) FROM invoice_items"_s), 0);
    EXPECT_EQ(number(u"SELECT count(*) FROM stock_movements"_s), 0);
    EXPECT_DOUBLE_EQ(number(u"SELECT current_stock FROM products WHERE id = ?"_s, {tea}), 20);
    EXPECT_DOUBLE_EQ(number(u"SELECT current_stock FROM products WHERE id = ?"_s, {milk}), 20);
    EXPECT_DOUBLE_EQ(number(u"SELECT current_qty FROM batches WHERE id = 31"_s), 8);
    EXPECT_TRUE(outbox().empty());
    // The next sale is written whole: nothing of the refused one is left open.
    wait(repo().createInvoiceWithItems(InvoiceService::header(u"INV-R2"_s, std::nullopt, 25, 0, 25),
        InvoiceService::lines({{tea, u"Tea"_s, 5, 5, 25, 0}})));
    EXPECT_DOUBLE_EQ(number(u"SELECT current_qty FROM batches WHERE id = 31"_s), 3);
    EXPECT_EQ(rowsOf(u"BatchConsume"_s).size(), 1u);
}

TEST_F(LocalInvoiceTest, HeaderDiscountIsSpreadIntoTheLines)
{
    const qint64 a = product(u"A"_s, false, 0, 15);
    const qint64 b = product(u"B"_s, false, 0);
    const qint64 customer = exec(u"INSERT INTO customers (name, remote_id) VALUES ('Karim', 'srv-c')"_s);
    InvoicesCompanion header = InvoiceService::header(u"INV-T-1"_s, customer, 373.5, 0, 400);
    header.discount = 40.0;
    const qint64 id = wait(repo().createInvoiceWithItems(header,
        InvoiceService::lines({{a, u"A"_s, 1, 100, 100, 15}, {b, u"B"_s, 1, 300, 300, 0}})));
    const QJsonObject p = payloadOf(rowsOf(u"Invoice"_s).at(0));
    EXPECT_EQ(p.value(u"contactId"_s).toString(), u"srv-c"_s);
    EXPECT_EQ(p.value(u"status"_s).toString(), u"Pending"_s);
    const QJsonArray lines = p.value(u"items"_s).toArray();
    EXPECT_DOUBLE_EQ(lines[0].toObject().value(u"discountPct"_s).toDouble(), 10);
    EXPECT_DOUBLE_EQ(lines[1].toObject().value(u"discountPct"_s).toDouble(), 10);
    Q_UNUSED(id);
}

// A sale recorded here reaches the server with its number and totals, the server's
// totals come from the lines, and the pull that follows keeps the device's row as it
// was: neither a record without a number nor one with zero totals writes over it.
TEST_F(LocalInvoiceTest, ASaleKeepsItsNumberAndTotalsThroughThePushAndThePull)
{
    const qint64 tea = product(u"Tea"_s, true, 20, 0, u"srv-tea"_s);
    const qint64 salt = product(u"Salt"_s, true, 20, 0, u"srv-salt"_s);
    const qint64 id = wait(service_().createInvoice(std::nullopt,
        {{tea, u"Tea"_s, 3, 40, 120, 0}, {salt, u"Salt"_s, 3, 50, 150, 0}}, 270, 270, 270));
    const QString invoiceNo = wait(db->selectOne(db->invoices(), u"WHERE id = ?"_s, {id})).invoiceNumber;
    ASSERT_EQ(push().message, std::nullopt);
    const auto records = standIn.records("/accounting/invoices");
    ASSERT_EQ(records.size(), 1u);
    const QJsonObject stored = records.front().body;
    EXPECT_EQ(stored.value(u"invoiceNumber"_s).toString(), invoiceNo);
    EXPECT_DOUBLE_EQ(stored.value(u"totalAmount"_s).toDouble(), 270);
    EXPECT_DOUBLE_EQ(stored.value(u"subtotal"_s).toDouble(), 270);

    const auto local = [&] { return wait(db->selectOne(db->invoices(), u"WHERE id = ?"_s, {id})); };
    ASSERT_EQ(wait(service->pullFromServer()).message, std::nullopt);
    EXPECT_EQ(local().invoiceNumber, invoiceNo);
    EXPECT_DOUBLE_EQ(local().grandTotal, 270);

    // The server's record loses its number and figures (an older server, a partial
    // edit): the device keeps what it recorded and sent.
    standIn.putRow("invoices", local().remoteId->toStdString(),
        {{u"invoiceNumber"_s, u""_s}, {u"subtotal"_s, 0}, {u"totalAmount"_s, 0}, {u"paidAmount"_s, 270},
            {u"status"_s, u"paid"_s}});
    ASSERT_EQ(wait(service->pullFromServer()).message, std::nullopt);
    EXPECT_EQ(local().invoiceNumber, invoiceNo);
    EXPECT_DOUBLE_EQ(local().grandTotal, 270);
    EXPECT_DOUBLE_EQ(local().subTotal, 270);
    EXPECT_EQ(number(u"SELECT count(*) FROM stock_movements WHERE reference_no = ?"_s, {invoiceNo}), 2);
}

// The usual delete: the invoice reached the server, the server copy was deleted, and
// this brings the device in line. Stock goes back; nothing is queued or sent.
TEST_F(LocalInvoiceTest, DeleteAfterThePushPutsStockBackAndQueuesNothing)
{
    const qint64 tea = product(u"Tea"_s, true, 10, 0, u"srv-tea"_s);
    const qint64 id = wait(service_().createInvoice(std::nullopt, {{tea, u"Tea"_s, 3, 40, 120, 0}}, 120, 120, 120));
    ASSERT_EQ(push().message, std::nullopt);
    ASSERT_EQ(standIn.records("/accounting/invoices").size(), 1u);
    ASSERT_FALSE(wait(db->selectOne(db->invoices(), u"WHERE id = ?"_s, {id})).remoteId.value_or(QString()).isEmpty());
    const auto sentBefore = pushes().size();

    EXPECT_EQ(wait(repo().deleteInvoice(id)), 1);
    EXPECT_DOUBLE_EQ(number(u"SELECT current_stock FROM products WHERE id = ?"_s, {tea}), 10);
    EXPECT_EQ(scalar(u"SELECT reference_type || ' ' || movement_type || ' ' || quantity FROM stock_movements ORDER BY id DESC LIMIT 1"_s)
                  .toString(),
        u"invoice_delete in 3.0"_s);
    EXPECT_EQ(number(u"SELECT count(*) FROM invoice_items"_s), 0);
    EXPECT_EQ(number(u"SELECT count(*) FROM sync_queues WHERE is_synced = 0"_s), 0);
    ASSERT_EQ(push().message, std::nullopt);
    EXPECT_EQ(pushes().size(), sentBefore); // the server copy is its caller's to delete
    EXPECT_EQ(wait(repo().deleteInvoice(id)), 0);
}

// Deleted before it ever left: its CREATE is withdrawn, so the server never hears of it
// and no later push brings it back.
TEST_F(LocalInvoiceTest, DeleteBeforeThePushWithdrawsTheCreate)
{
    const qint64 tea = product(u"Tea"_s, true, 10, 0, u"srv-tea"_s);
    const qint64 id = wait(service_().createInvoice(std::nullopt, {{tea, u"Tea"_s, 3, 40, 120, 0}}, 120, 120, 120));
    ASSERT_EQ(rowsOf(u"Invoice"_s).size(), 1u);
    EXPECT_EQ(wait(repo().deleteInvoice(id)), 1);
    EXPECT_DOUBLE_EQ(number(u"SELECT current_stock FROM products WHERE id = ?"_s, {tea}), 10);
    EXPECT_TRUE(outbox().empty());
    ASSERT_EQ(push().message, std::nullopt);
    EXPECT_TRUE(pushes().empty());
    EXPECT_TRUE(standIn.records("/accounting/invoices").empty());
}

// Stock comes back only for a product that still exists and tracks its stock; a line
// whose product is gone is passed over, and the rest of the delete goes on.
TEST_F(LocalInvoiceTest, DeleteGivesStockBackOnlyToTrackedProductsThatExist)
{
    const qint64 tea = product(u"Tea"_s, true, 10);
    const qint64 bag = product(u"Bag"_s, false, 4);
    const qint64 gone = product(u"Gone"_s, true, 6);
    const qint64 id = wait(service_().createInvoice(std::nullopt,
        {{tea, u"Tea"_s, 3, 40, 120, 0}, {bag, u"Bag"_s, 2, 10, 20, 0}, {gone, u"Gone"_s, 1, 5, 5, 0}}, 145, 145, 145));
    exec(u"DELETE FROM products WHERE id = ?"_s, {gone});
    const double movementsBefore = number(u"SELECT count(*) FROM stock_movements"_s);

    EXPECT_EQ(wait(repo().deleteInvoice(id)), 1);
    EXPECT_DOUBLE_EQ(number(u"SELECT current_stock FROM products WHERE id = ?"_s, {tea}), 10);
    EXPECT_DOUBLE_EQ(number(u"SELECT current_stock FROM products WHERE id = ?"_s, {bag}), 4);
    EXPECT_EQ(number(u"SELECT count(*) FROM stock_movements"_s), movementsBefore + 1);
    EXPECT_EQ(number(u"SELECT count(*) FROM stock_movements WHERE reference_type = 'invoice_delete' AND product_id = ?"_s, {tea}), 1);
    EXPECT_EQ(number(u"SELECT count(*) FROM invoice_items"_s), 0);
    EXPECT_EQ(number(u"SELECT count(*) FROM invoices"_s), 0);
}

TEST_F(LocalInvoiceTest, DayWindowEndsAtTheNextLocalMidnight)
{
    // The shop's wall times and midnights, whatever zone the machine is in.
    const QTimeZone dhaka("Asia/Dhaka");
    auto at = [this, dhaka](QDate d, QTime t) {
        InvoicesCompanion h = InvoiceService::header(u"N-"_s + d.toString(Qt::ISODate) + t.toString(), std::nullopt, 1, 0, 1);
        h.createdAt = QDateTime(d, t, dhaka);
        return wait(repo().createInvoiceWithItems(h, {}));
    };
    const qint64 first = at(QDate(2024, 12, 31), QTime(0, 0));
    const qint64 last = at(QDate(2024, 12, 31), QTime(23, 59, 59));
    const qint64 next = at(QDate(2025, 1, 1), QTime(0, 0));
    at(QDate(2024, 12, 30), QTime(23, 59, 59));
    const auto [start, end] = InvoiceRepository::dayWindow(QDateTime(QDate(2024, 12, 31), QTime(15, 0), dhaka));
    auto* q = repo().watchInvoicesBetween(start, end, nullptr);
    ASSERT_TRUE(spinUntil([q] { return q->isReady(); }));
    std::vector<qint64> ids;
    for (const Invoice& i : q->value())
        ids.push_back(i.id);
    EXPECT_EQ(ids, (std::vector<qint64>{last, first})); // newest first
    delete q;
    auto* all = repo().watchInvoices(nullptr);
    ASSERT_TRUE(spinUntil([all] { return all->isReady(); }));
    EXPECT_EQ(all->value().front().id, next);
    delete all;
}

// The creation time is sent as the company's wall time with milliseconds and no zone,
// whatever the machine's zone (the server reads a time without an offset so).
class InvoiceDateZones : public LocalInvoiceTest, public ::testing::WithParamInterface<const char*> {
protected:
    ScopedTimeZone zone{GetParam()};
};

TEST_P(InvoiceDateZones, LateOnTheLastOfTheMonth)
{
    const qint64 tea = product(u"Tea"_s, false, 0);
    InvoicesCompanion h = InvoiceService::header(u"INV-T-2"_s, std::nullopt, 10, 0, 10);
    h.createdAt = QDateTime(QDate(2025, 1, 31), QTime(23, 30), QTimeZone("Asia/Dhaka"));
    wait(repo().createInvoiceWithItems(h, InvoiceService::lines({{tea, u"Tea"_s, 1, 10, 10, 0}})));
    EXPECT_EQ(payloadOf(rowsOf(u"Invoice"_s).at(0)).value(u"invoiceDate"_s).toString(), u"2025-01-31T23:30:00.000"_s);
}

INSTANTIATE_TEST_SUITE_P(Zones, InvoiceDateZones, ::testing::Values("Asia/Dhaka", "America/New_York"));

} // namespace local_invoice_test
} // namespace brovan::test
