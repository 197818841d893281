// The catalogue's whole road against the server stand-in: a product made without the
// server shows in the list at once, goes up, is edited here, comes back changed by
// the server through the change log, and is deleted.
#include "features/inventory/catalogue_test_env.h"
#include "features/inventory/providers/product_list_controller.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

class CatalogueMainRoad : public CatalogueTest {
protected:
    QStringList names(const ProductListController& list)
    {
        QStringList out;
        for (const QVariant& r : list.rows())
            out << r.toMap().value(u"name"_s).toString();
        return out;
    }
    std::optional<QJsonObject> serverProduct(const std::string& id)
    {
        const auto rows = standIn.rows("products");
        const auto it = rows.find(id);
        return it == rows.end() ? std::nullopt : std::optional(it->second);
    }
};

TEST_F(CatalogueMainRoad, CreateOfflineListPushEditPullDelete)
{
    server.on("GET", "/api/inventory/categories", ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonArray{}}}));
    ProductListController list;
    ASSERT_TRUE(spinUntil([&] { return !list.loading(); }));

    // Made while nothing has talked to the server: the row and its outbox entry only.
    const qint64 id = wait(repo().createProduct(QJsonObject{{u"name"_s, u"চা পাতা"_s}, {u"salePrice"_s, 60}}));
    ASSERT_TRUE(spinUntil([&] { return names(list) == QStringList{u"চা পাতা"_s}; }));
    EXPECT_TRUE(standIn.rows("products").empty());

    ASSERT_EQ(wait(service->processPendingQueue()).count, 1);
    const QString remoteId = value(u"SELECT remote_id FROM products WHERE id = ?"_s, {id}).toString();
    ASSERT_FALSE(remoteId.isEmpty());
    ASSERT_TRUE(serverProduct(remoteId.toStdString()));
    EXPECT_EQ(serverProduct(remoteId.toStdString())->value(u"name"_s).toString(), u"চা পাতা"_s);

    wait(repo().updateProduct(id, QJsonObject{{u"name"_s, u"চা পাতা (খোলা)"_s}, {u"salePrice"_s, 65}}));
    ASSERT_TRUE(spinUntil([&] { return names(list) == QStringList{u"চা পাতা (খোলা)"_s}; }));
    ASSERT_EQ(wait(service->processPendingQueue()).count, 1);
    EXPECT_EQ(serverProduct(remoteId.toStdString())->value(u"name"_s).toString(), u"চা পাতা (খোলা)"_s);

    // The server changes it (another device, the web office); the pull brings it home
    // onto the same row, and the list follows.
    QJsonObject changed = *serverProduct(remoteId.toStdString());
    changed[u"name"_s] = u"চা পাতা ৫০০ গ্রাম"_s;
    changed[u"sale_price"_s] = 70;
    standIn.putRow("products", remoteId.toStdString(), changed);
    const SyncResult pulled = wait(service->pullFromServer());
    ASSERT_EQ(pulled.message, std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return names(list) == QStringList{u"চা পাতা ৫০০ গ্রাম"_s}; }));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM products"_s).toInt(), 1);
    EXPECT_DOUBLE_EQ(value(u"SELECT sale_price FROM products WHERE id = ?"_s, {id}).toDouble(), 70);

    EXPECT_EQ(wait(repo().deleteProduct(id)), 1);
    ASSERT_TRUE(spinUntil([&] { return list.rows().isEmpty(); }));
    ASSERT_EQ(wait(service->processPendingQueue()).count, 1);
    EXPECT_FALSE(serverProduct(remoteId.toStdString()));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM sync_queues WHERE status <> 'synced'"_s).toInt(), 0);
}

} // namespace
} // namespace brovan::test
