// Quotations and sales orders on a real encrypted database file: header, lines and the
// outbox row commit together or not at all, the payloads, and the road to the stand-in
// for a customer and products that were made offline too.
#include "core/utils/business_day.h"
#include "features/contacts/data/contact_repository.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/sales/data/quotation_repository.h"
#include "features/sales/data/sales_order_repository.h"
#include "features/sales/providers/quotation_providers.h"

#include <QJsonArray>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace local_quotation_test {

class LocalQuotationTest : public CatalogueTest {
protected:
    QuotationService quotes() { return QuotationProviders::quotationServiceProvider(); }
    SalesOrderService orders() { return QuotationProviders::salesOrderServiceProvider(); }
    qint64 customer(const QString& name, std::optional<QString> remoteId)
    {
        CustomersCompanion c = CustomersCompanion::insert(name);
        c.remoteId = remoteId;
        return wait(database->run([c](DbConnection& conn) { return conn.insert(c); }));
    }
    std::vector<SyncQueue> rowsOf(const QString& type)
    {
        std::vector<SyncQueue> out;
        for (auto& r : queue())
            if (r.entityType == type)
                out.push_back(r);
        return out;
    }
    int count(const QString& table) { return value(u"SELECT count(*) FROM "_s + table).toInt(); }
};

TEST_F(LocalQuotationTest, AQuotationIsStoredWithItsLinesAndOneCreate)
{
    const qint64 tea = product(u"Tea"_s, u"srv-tea"_s);
    const qint64 salt = product(u"Salt"_s);
    const qint64 karim = customer(u"Karim"_s, u"srv-karim"_s);
    const QDateTime picked(QDate(2025, 3, 5), QTime(0, 0));
    const qint64 id = wait(quotes().createQuotation(
        karim, {{salt, u"Salt"_s, 2, 20, 40}, {tea, u"Tea"_s, 3, 20, 60}}, 10, 95, 100, 5, picked));

    const Quotation q = wait(database->selectOne(QuotationsTable(), u"WHERE id = ?"_s, {id}));
    EXPECT_TRUE(q.quotationNo.startsWith(u"QUO-"_s));
    EXPECT_EQ(q.status, u"draft"_s);
    EXPECT_EQ(q.customerId, karim);
    EXPECT_EQ(q.date, picked); // the date picked on the form is the stored date
    EXPECT_DOUBLE_EQ(q.subTotal, 100);
    EXPECT_DOUBLE_EQ(q.grandTotal, 95);
    const auto items = wait(QuotationProviders::quotationRepositoryProvider().getItemsForQuotation(id));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].productName, u"Salt"_s);
    EXPECT_DOUBLE_EQ(items[1].total, 60);
    EXPECT_DOUBLE_EQ(items[1].discount, 0);
    EXPECT_TRUE(wait(QuotationProviders::quotationRepositoryProvider().getItemsForQuotation(id + 100)).empty());

    const auto rows = rowsOf(u"Quotation"_s);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].operation, u"CREATE"_s);
    EXPECT_EQ(rows[0].localId, id);
    EXPECT_EQ(rows[0].clientRequestId.value_or(QString()).size(), 36);
    const QJsonObject p = payloadOf(rows[0]);
    EXPECT_EQ(p.value(u"contactId"_s).toString(), u"srv-karim"_s);
    EXPECT_EQ(p.value(u"quoteDate"_s).toString(), u"2025-03-05T00:00:00.000"_s);
    EXPECT_EQ(p.value(u"status"_s).toString(), u"draft"_s);
    for (const char16_t* absent : {u"remoteId", u"validUntil", u"notes"})
        EXPECT_FALSE(p.contains(QString::fromUtf16(absent))) << QString::fromUtf16(absent).toStdString();
    EXPECT_DOUBLE_EQ(p.value(u"subTotal"_s).toDouble(), 100);
    EXPECT_DOUBLE_EQ(p.value(u"discount"_s).toDouble(), 10);
    EXPECT_DOUBLE_EQ(p.value(u"tax"_s).toDouble(), 5);
    EXPECT_DOUBLE_EQ(p.value(u"grandTotal"_s).toDouble(), 95);
    // Lines in cart order, the name as "description"; a product without a server id
    // has no "productId"; no total, discount or number goes out.
    const QJsonArray lines = p.value(u"items"_s).toArray();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].toObject(), (QJsonObject{{u"description"_s, u"Salt"_s}, {u"quantity"_s, 2}, {u"unitPrice"_s, 20}}));
    EXPECT_EQ(lines[1].toObject(),
        (QJsonObject{{u"productId"_s, u"srv-tea"_s}, {u"description"_s, u"Tea"_s}, {u"quantity"_s, 3}, {u"unitPrice"_s, 20}}));
}

TEST_F(LocalQuotationTest, ASalesOrderCarriesItsDatesAndWaitsWithoutAContact)
{
    const qint64 tea = product(u"Tea"_s, u"srv-tea"_s);
    const qint64 offline = customer(u"New shop"_s, std::nullopt);
    const QDateTime ordered(QDate(2025, 3, 5), QTime(14, 30), QTimeZone("Asia/Dhaka")); // the shop's afternoon
    const qint64 withDate = wait(orders().createOrder(
        offline, ordered, QDateTime(QDate(2025, 3, 9), QTime(0, 0)), {{tea, u"Tea"_s, 1, 50, 50}}, 0, 50, 50, 0));
    const qint64 without = wait(orders().createOrder(std::nullopt, ordered, std::nullopt, {{tea, u"Tea"_s, 2, 50, 100}}, 0, 100, 100, 0));

    const SalesOrder a = wait(database->selectOne(SalesOrdersTable(), u"WHERE id = ?"_s, {withDate}));
    EXPECT_TRUE(a.orderNo.startsWith(u"SO-"_s));
    EXPECT_EQ(a.status, u"pending"_s);
    EXPECT_EQ(a.date, ordered);
    EXPECT_FALSE(a.quotationId.has_value());
    const SalesOrder b = wait(database->selectOne(SalesOrdersTable(), u"WHERE id = ?"_s, {without}));
    EXPECT_FALSE(b.deliveryDate.has_value());

    const auto rows = rowsOf(u"SalesOrder"_s);
    ASSERT_EQ(rows.size(), 2u);
    const QJsonObject pa = payloadOf(rows[0]);
    EXPECT_FALSE(pa.contains(u"contactId"_s)); // the customer has no server id yet
    EXPECT_EQ(pa.value(u"orderDate"_s).toString(), u"2025-03-05T14:30:00.000"_s);
    EXPECT_EQ(pa.value(u"deliveryDate"_s).toString(), u"2025-03-09T00:00:00.000"_s);
    EXPECT_EQ(pa.value(u"status"_s).toString(), u"pending"_s);
    const QJsonObject pb = payloadOf(rows[1]);
    EXPECT_FALSE(pb.contains(u"contactId"_s)); // no customer at all
    EXPECT_FALSE(pb.contains(u"deliveryDate"_s));
    EXPECT_EQ(count(u"sales_order_items"_s), 2);
}

// A failure at the third line rolls back the header, the first two lines and the outbox row.
TEST_F(LocalQuotationTest, AFailingThirdLineLeavesNothing)
{
    const qint64 tea = product(u"Tea"_s);
    for (const char* table : {"quotation_items", "sales_order_items"})
        exec(u"CREATE TRIGGER third_line_%1 BEFORE INSERT ON %1 WHEN (SELECT count(*) FROM %1) >= 2 "
             "BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s.arg(QString::fromLatin1(table)));
    const std::vector<CartLine> lines{{tea, u"A"_s, 1, 1, 1}, {tea + 1, u"B"_s, 1, 1, 1}, {tea + 2, u"C"_s, 1, 1, 1}};
    EXPECT_THROW(wait(quotes().createQuotation(std::nullopt, lines, 0, 3, 3, 0, QDateTime::currentDateTime())), std::exception);
    EXPECT_THROW(wait(orders().createOrder(std::nullopt, QDateTime::currentDateTime(), std::nullopt, lines, 0, 3, 3, 0)),
        std::exception);
    for (const char* table : {"quotations", "quotation_items", "sales_orders", "sales_order_items", "sync_queues"})
        EXPECT_EQ(count(QString::fromLatin1(table)), 0) << table;
    // Two lines still go in: the trigger is what failed, not the write.
    EXPECT_NO_THROW(wait(quotes().createQuotation(std::nullopt, {lines[0], lines[1]}, 0, 2, 2, 0, QDateTime::currentDateTime())));
}

TEST_F(LocalQuotationTest, TheListIsNewestFirstAndFollowsTheDatabase)
{
    auto* live = QuotationProviders::quotationsStreamProvider();
    ASSERT_TRUE(spinUntil([&] { return live->isReady(); }));
    EXPECT_TRUE(live->value().empty());
    const qint64 first = wait(quotes().createQuotation(std::nullopt, {{1, u"A"_s, 1, 1, 1}}, 0, 1, 1, 0, QDateTime::currentDateTime()));
    const qint64 second = wait(quotes().createQuotation(std::nullopt, {{1, u"A"_s, 1, 1, 1}}, 0, 1, 1, 0, QDateTime::currentDateTime()));
    ASSERT_TRUE(spinUntil([&] { return live->value().size() == 2; }));
    EXPECT_EQ(live->value()[0].id, second);
    EXPECT_EQ(live->value()[1].id, first);
}

// Made offline: a customer, two products, then a quotation and a sales order for them.
// Each document goes out after its customer and products, with every server id, and
// the pull that follows keeps the local numbers and dates.
TEST_F(LocalQuotationTest, OfflineDocumentsReachTheServerAfterTheirCustomerAndProducts)
{
    NewContact n;
    n.name = u"নতুন দোকান"_s;
    const qint64 shop = wait(ContactService(ContactRepository(*database)).addContact(n));
    const qint64 tea = wait(repo().createProduct(QJsonObject{{u"name"_s, u"চা পাতা"_s}, {u"salePrice"_s, 60}}));
    const qint64 salt = wait(repo().createProduct(QJsonObject{{u"name"_s, u"লবণ"_s}, {u"salePrice"_s, 40}}));
    const QDateTime day(QDate(2025, 3, 5), QTime(0, 0));
    const std::vector<CartLine> lines{{tea, u"চা পাতা"_s, 2, 60, 120}, {salt, u"লবণ"_s, 1, 40, 40}};
    const qint64 quoteId = wait(quotes().createQuotation(shop, lines, 0, 160, 160, 0, day));
    const qint64 orderId = wait(orders().createOrder(shop, day, std::nullopt, lines, 10, 150, 160, 0));
    const QString quoteNo = value(u"SELECT quotation_no FROM quotations"_s).toString();

    ASSERT_EQ(push().message, std::nullopt);
    std::vector<std::string> order;
    QJsonObject quote, salesOrder;
    for (const auto& r : pushes()) {
        order.push_back(r.path);
        if (r.path == "/api/sales/quotations")
            quote = r.json().object();
        if (r.path == "/api/sales/orders")
            salesOrder = r.json().object();
    }
    // The first and the last time a path was sent (both the size when never).
    const auto first = [&](const char* path) { return std::find(order.begin(), order.end(), path) - order.begin(); };
    const auto last = [&](const char* path) {
        const auto it = std::find(order.rbegin(), order.rend(), path);
        return it == order.rend() ? qsizetype(order.size()) : qsizetype(order.rend() - it - 1);
    };
    ASSERT_EQ(std::count(order.begin(), order.end(), "/api/inventory/products"), 2);
    for (const char* document : {"/api/sales/quotations", "/api/sales/orders"}) {
        SCOPED_TRACE(document);
        EXPECT_EQ(std::count(order.begin(), order.end(), document), 1);
        EXPECT_LT(last("/api/accounting/contacts"), first(document));
        EXPECT_LT(last("/api/inventory/products"), first(document)); // after both products
    }
    const QString shopId = value(u"SELECT remote_id FROM customers WHERE id = ?"_s, {shop}).toString();
    ASSERT_FALSE(shopId.isEmpty());
    for (const QJsonObject& doc : {quote, salesOrder}) {
        EXPECT_EQ(doc.value(u"contactId"_s).toString(), shopId);
        const QJsonArray items = doc.value(u"items"_s).toArray();
        ASSERT_EQ(items.size(), 2);
        for (const QJsonValue& item : items)
            EXPECT_FALSE(item.toObject().value(u"productId"_s).toString().isEmpty());
        EXPECT_FALSE(doc.value(u"clientRequestId"_s).toString().isEmpty());
    }
    for (const SyncQueue& r : queue())
        EXPECT_NE(r.status, u"pending"_s) << r.entityType.toStdString();
    EXPECT_FALSE(value(u"SELECT remote_id FROM quotations WHERE id = ?"_s, {quoteId}).toString().isEmpty());
    EXPECT_FALSE(value(u"SELECT remote_id FROM sales_orders WHERE id = ?"_s, {orderId}).toString().isEmpty());

    // The server's echo comes home through the change log: one quotation and one order,
    // each with its local number, date and amounts.
    ASSERT_EQ(wait(service->pullFromServer()).message, std::nullopt);
    EXPECT_EQ(count(u"quotations"_s), 1);
    EXPECT_EQ(count(u"sales_orders"_s), 1);
    // The echo's lines take the place of the local ones: two each, never four.
    EXPECT_EQ(count(u"quotation_items"_s), 2);
    EXPECT_EQ(count(u"sales_order_items"_s), 2);
    EXPECT_EQ(value(u"SELECT count(*) FROM sales_order_items WHERE sales_order_id = ? AND product_id IN (?, ?)"_s,
                  {orderId, tea, salt})
                  .toInt(),
        2);
    EXPECT_EQ(value(u"SELECT quotation_no FROM quotations"_s).toString(), quoteNo);
    // The picked day is kept at the start of the shop's day, whatever zone the machine is in.
    EXPECT_EQ(value(u"SELECT date FROM quotations"_s).toLongLong(),
        QDateTime(QDate(2025, 3, 5), QTime(0, 0), QTimeZone("Asia/Dhaka")).toSecsSinceEpoch());
    EXPECT_TRUE(value(u"SELECT order_no FROM sales_orders"_s).toString().startsWith(u"SO-"_s));
    EXPECT_DOUBLE_EQ(value(u"SELECT grand_total FROM sales_orders"_s).toDouble(), 150);
    EXPECT_DOUBLE_EQ(value(u"SELECT sub_total FROM sales_orders"_s).toDouble(), 160);
}

} // namespace local_quotation_test
} // namespace brovan::test
