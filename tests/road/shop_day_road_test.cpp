// A shopkeeper's day with the demo company, over real HTTP against the server program
// started as a child process: sign in, a counter sale, a sale on credit, a purchase, a
// goods received note and a counter return. After one sync each document is in its
// list with the figures the server stored, and every product's stock moved once, here
// and on the server.
#include "road/demo_server_process.h"

#include "core/auth/auth_service.h"
#include "core/database/db_connection.h"
#include "core/network/api_client.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/status/sync_status_controller.h"
#include "features/auth/providers/sign_in_flow.h"
#include "features/purchases/data/grn_repository.h"
#include "features/purchases/data/purchase_online_repository.h"
#include "features/purchases/providers/purchase_list_model.h"
#include "features/sales/data/invoice_online_repository.h"
#include "features/sales/data/pos_online_repository.h"
#include "features/sales/providers/invoice_list_model.h"
#include "support/demo_company.h"

#include <QDate>
#include <QJsonArray>
#include <QUuid>

namespace brovan {
namespace demo_road_test {

namespace {

struct DayProduct {
    qint64 localId = 0;
    QString remoteId;
    QString name;
    double stock = 0;
    double price = 0;
    double cost = 0;
};

QString newRequestId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

class ShopDay : public DemoRoad {
protected:
    void signIn()
    {
        wait(AuthService::login(QString::fromLatin1(DemoCompany::ownerEmail), QString::fromLatin1(DemoCompany::ownerPassword)));
        ASSERT_TRUE(TokenStore::instance().loggedIn());
        wait(SignInFlow::enterApp(std::nullopt));
        ASSERT_TRUE(spinUntil([&] { return scalar(u"SELECT COUNT(*) FROM products"_s).toInt() > 0; }, 15000));
    }
    // Tracked products with stock, a server id and a price, in a fixed order.
    std::vector<DayProduct> products(int n)
    {
        std::vector<DayProduct> out;
        const QString sql = u"SELECT id, remote_id, name, current_stock, sale_price, cost_price FROM products WHERE remote_id IS NOT NULL "
            u"AND track_inventory = 1 AND current_stock >= 10 AND sale_price > 0 AND cost_price > 0 ORDER BY id LIMIT ?"_s;
        const auto rows = wait(databaseProvider().run([&](DbConnection& c) { return c.query(sql, {n}); }));
        for (const SqlRow& r : rows)
            out.push_back(DayProduct{r.at(0).toLongLong(), r.at(1).toString(), r.at(2).toString(), r.at(3).toDouble(),
                r.at(4).toDouble(), r.at(5).toDouble()});
        return out;
    }
    QString partyRemote(const QString& kind)
    {
        return scalar(u"SELECT remote_id FROM customers WHERE contact_type = ? AND remote_id IS NOT NULL ORDER BY id LIMIT 1"_s,
            {kind})
            .toString();
    }
    double localStock(qint64 id) { return scalar(u"SELECT current_stock FROM products WHERE id = ?"_s, {id}).toDouble(); }
    // The server's figure, from the stock levels the program reads.
    std::optional<double> serverStock(const QString& remoteId)
    {
        const QJsonValue levels = ApiClient::unwrap(wait(ApiClient::instance().getData(u"/inventory/products/stock-levels"_s)));
        for (const QJsonValue& v : levels.toArray())
            if (v.toObject().value(u"id"_s).toString() == remoteId)
                return v.toObject().value(u"stockQty"_s).toDouble();
        return std::nullopt;
    }
    QJsonObject serverInvoice(const QString& id)
    {
        return ApiClient::unwrap(wait(ApiClient::instance().getData(u"/accounting/invoices/"_s + id))).toObject();
    }
};

TEST_F(ShopDay, EveryDocumentIsListedAfterOneSyncAndEveryProductsStockMovedOnce)
{
    signIn();
    const std::vector<DayProduct> p = products(4);
    ASSERT_EQ(p.size(), 4u);
    const QString customer = partyRemote(u"customer"_s);
    const QString supplier = partyRemote(u"supplier"_s);
    ASSERT_FALSE(customer.isEmpty());
    ASSERT_FALSE(supplier.isEmpty());
    const qint64 supplierLocal
        = scalar(u"SELECT id FROM customers WHERE remote_id = ?"_s, {supplier}).toLongLong();
    for (const DayProduct& d : p)
        ASSERT_EQ(serverStock(d.remoteId), d.stock) << d.name.toStdString();

    // A counter sale: 3 of the first product, paid in cash.
    PosOnlineRepository pos(ApiClient::instance());
    FastBillingRequest sale;
    sale.items.push_back(FastBillingItem{p[0].remoteId, p[0].name, 3, p[0].price, 0});
    sale.payments.push_back(FastBillingPaymentLeg{u"cash"_s, 3 * p[0].price});
    const FastBillingResult counter = wait(pos.createFastBilling(newRequestId(), sale));
    ASSERT_FALSE(counter.invoiceNumber.isEmpty());

    // A sale on credit: 2 of the second product to a customer, nothing paid.
    QuickSaleRequest credit;
    credit.contactId = customer;
    credit.invoiceDate = QDate::currentDate().toString(Qt::ISODate);
    credit.items.push_back(QuickSaleItem{p[1].remoteId, p[1].name, 2, p[1].price, 0, 0});
    QJsonObject creditBody = InvoiceOnlineRepository::quickSaleBody(credit, true);
    creditBody.insert(u"clientRequestId"_s, newRequestId());
    const QString creditId = wait(InvoiceOnlineRepository(ApiClient::instance()).sendQuickSale(creditBody));
    ASSERT_FALSE(creditId.isEmpty());

    // A purchase: 20 of the third product from a supplier, half paid.
    PurchaseRequest buy;
    buy.contactId = supplier;
    buy.purchaseDate = QDate::currentDate().toString(Qt::ISODate);
    buy.items.push_back(PurchaseLineItem{p[2].remoteId, 20, p[2].cost, 0});
    buy.paidAmount = 10 * p[2].cost;
    buy.clientRequestId = newRequestId();
    const PurchaseModel bought = wait(PurchaseOnlineRepository(ApiClient::instance()).createPurchase(buy));
    ASSERT_FALSE(bought.id.isEmpty());

    // A goods received note made here: 5 of the fourth product, queued for the server.
    const int notesBefore = scalar(u"SELECT COUNT(*) FROM goods_received_notes"_s).toInt();
    const qint64 grn = wait(GrnService(GrnRepository(databaseProvider()))
            .createGrn({GrnCartItem::make(p[3].localId, p[3].name, p[3].cost).copyWith(5)}, supplierLocal));
    ASSERT_GT(grn, 0);

    // One of the counter sale's three comes back.
    PosReturnRequest back;
    back.originalInvoiceNumber = counter.invoiceNumber;
    back.items.push_back(PosReturnItem{p[0].remoteId, p[0].name, 1, p[0].price, 0});
    back.paymentMethod = u"cash"_s;
    back.refundMode = u"cash"_s;
    EXPECT_DOUBLE_EQ(wait(pos.postReturn(newRequestId(), back)).refund, p[0].price);

    InvoiceListModel invoices;
    PurchaseListModel purchases;
    // "Sync now", as the person presses it in the sync panel, minutes after the
    // sign-in's own pull.
    SyncStatusController panel;
    ASSERT_TRUE(spinUntil([&] { return !syncControllerProvider().isSyncing(); }));
    panel.syncNow();
    EXPECT_TRUE(syncControllerProvider().isSyncing()) << "the panel's button started no sync";
    ASSERT_TRUE(spinUntil([&] { return !syncControllerProvider().isSyncing(); }, 20000));

    // Each document in its list, with the figures the server stored.
    const auto listedInvoice = [&](const QString& number) -> std::optional<Invoice> {
        for (const Invoice& i : invoices.loadedRows())
            if (i.invoiceNumber == number)
                return i;
        return std::nullopt;
    };
    ASSERT_TRUE(spinUntil([&] { return listedInvoice(counter.invoiceNumber).has_value(); }))
        << counter.invoiceNumber.toStdString() << " is not in the invoice list after one sync";
    EXPECT_DOUBLE_EQ(listedInvoice(counter.invoiceNumber)->grandTotal, counter.totalAmount);
    EXPECT_DOUBLE_EQ(counter.totalAmount, 3 * p[0].price) << "the server stored what the counter sold";
    const QJsonObject creditStored = serverInvoice(creditId);
    const QString creditNumber = creditStored.value(u"invoiceNumber"_s).toString();
    ASSERT_TRUE(spinUntil([&] { return listedInvoice(creditNumber).has_value(); })) << creditNumber.toStdString();
    EXPECT_DOUBLE_EQ(listedInvoice(creditNumber)->grandTotal, creditStored.value(u"totalAmount"_s).toDouble());
    EXPECT_DOUBLE_EQ(listedInvoice(creditNumber)->paidAmount, 0);
    EXPECT_DOUBLE_EQ(listedInvoice(creditNumber)->grandTotal, 2 * p[1].price);

    const QJsonObject boughtStored = serverInvoice(bought.id);
    const auto listedPurchase = [&]() -> std::optional<Purchase> {
        for (const Purchase& x : purchases.shownRows())
            if (x.remoteId == bought.id)
                return x;
        return std::nullopt;
    };
    ASSERT_TRUE(spinUntil([&] { return listedPurchase().has_value(); }))
        << boughtStored.value(u"invoiceNumber"_s).toString().toStdString() << " is not in the purchase list after one sync";
    EXPECT_EQ(listedPurchase()->purchaseNo, boughtStored.value(u"invoiceNumber"_s).toString());
    EXPECT_DOUBLE_EQ(listedPurchase()->grandTotal, 20 * p[2].cost);
    EXPECT_DOUBLE_EQ(listedPurchase()->paidAmount, 10 * p[2].cost);
    EXPECT_FALSE(scalar(u"SELECT remote_id FROM goods_received_notes WHERE id = ?"_s, {grn}).isNull())
        << "the note reached the server";
    const QString grnRemote = scalar(u"SELECT remote_id FROM goods_received_notes WHERE id = ?"_s, {grn}).toString();
    EXPECT_DOUBLE_EQ(scalar(u"SELECT total_amount FROM goods_received_notes WHERE id = ?"_s, {grn}).toDouble(), 5 * p[3].cost);
    const QJsonObject grnStored
        = ApiClient::unwrap(wait(ApiClient::instance().getData(u"/purchasing/grn/"_s + grnRemote))).toObject();
    EXPECT_DOUBLE_EQ(grnStored.value(u"totalAmount"_s).toDouble(), 5 * p[3].cost) << "the server stored the note's figures";
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM goods_received_notes"_s).toInt(), notesBefore + 1) << "the note came home once";

    // Every product moved once, by what its documents say, here and on the server.
    const double moved[] = {-3 + 1, -2, +20, +5};
    for (size_t i = 0; i < p.size(); ++i) {
        SCOPED_TRACE(p[i].name.toStdString());
        EXPECT_DOUBLE_EQ(localStock(p[i].localId), p[i].stock + moved[i]);
        EXPECT_EQ(serverStock(p[i].remoteId), p[i].stock + moved[i]);
    }
    EXPECT_EQ(scalar(u"SELECT COUNT(*) FROM sync_queues WHERE status <> 'synced'"_s).toInt(), 0);
    EXPECT_FALSE(server.errors().contains(u"unknown:"_s)) << server.errors().toStdString();
}

} // namespace demo_road_test
} // namespace brovan
