/*
 * Checks the online catalogue calls from both ends: the fixture's server is given a scripted
 * answer for a method and path, the repository call is waited for, and then the returned value or
 * the recorded request is examined. An answer has to be scripted before its call, since the call
 * runs to its end inside wait. The tests cover how ids are placed in paths, which wrappings and
 * wrong shapes an answer may have, which defaults go out as parameters, and how variant attributes
 * keep their order.
 */
#include "core/sync/sync_test_env.h"
#include "features/inventory/data/catalogue_json.h"
#include "features/inventory/data/product_online_repository.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

class CatalogueApiTest : public SyncTest {
protected:
    ProductOnlineRepository repo{ApiClient::instance()};
};

TEST_F(CatalogueApiTest, IdsTravelAsOneEncodedSegment)
{
    // The slash must become %2F and the space %20; sent bare, the slash would split the id into
    // two path segments and name another resource.
    server.on("PATCH", "/api/inventory/products/a%2Fb%20c", ScriptedResponse::json(obj(R"({"data":{"id":"a/b c","name":"Tea"}})")));
    const ProductModel p = wait(repo.updateProduct(u"a/b c"_s, QJsonObject{{u"name"_s, u"Tea"_s}}));
    EXPECT_EQ(p.id, u"a/b c"_s);
    // Picked out by method alone, so that a wrongly encoded path is still found here and shown by
    // the check on rawPath.
    std::vector<RecordedRequest> reqs;
    for (const auto& r : server.requests())
        if (r.method == "PATCH")
            reqs.push_back(r);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs.front().rawPath, "/api/inventory/products/a%2Fb%20c");
}

TEST_F(CatalogueApiTest, EmptyIdIsRefusedBeforeSending)
{
    EXPECT_THROW(wait(repo.deleteProduct(u""_s)), std::invalid_argument);
    // An id of nothing but spaces counts as empty too.
    EXPECT_THROW(wait(repo.fetchVariants(u"  "_s)), std::invalid_argument);
    EXPECT_THROW(wait(repo.deleteVariant(u"p1"_s, u""_s)), std::invalid_argument);
    EXPECT_TRUE(pushes().empty());
}

TEST_F(CatalogueApiTest, ListsAnswerSinglyOrDoublyWrapped)
{
    // The list sits two data levels deep here and one level deep for the categories below. The
    // number 7 is not dropped but read as the text "7".
    server.on("GET", "/api/inventory/products/brands", ScriptedResponse::json(obj(R"({"data":{"data":["Pran",7]}})")));
    EXPECT_EQ(wait(repo.fetchBrands(u""_s)), (QStringList{u"Pran"_s, u"7"_s}));
    EXPECT_TRUE(server.requestsTo("GET", "/api/inventory/products/brands").front().param("categoryId").isEmpty());

    // The bare string "x" is no category object and is skipped, so one of the two entries remains.
    server.on("GET", "/api/inventory/categories", ScriptedResponse::json(obj(R"({"data":[{"id":"c1","name":"Food"},"x"]})")));
    const auto cats = wait(repo.fetchCategories());
    ASSERT_EQ(cats.size(), 1);
    EXPECT_EQ(server.requestsTo("GET", "/api/inventory/categories").front().param("includeInactive"), u"false"_s);

    // Two answers for one path, served in order: a bare array with the quantity as text, then a
    // doubly wrapped one with it as a number. Both must read alike.
    server.on("GET", "/api/inventory/stock-movements/p1",
        std::vector<ScriptedResponse>{ScriptedResponse::json(QJsonArray{obj(R"({"id":"m","quantity":"3"})")}),
            ScriptedResponse::json(obj(R"({"data":{"data":[{"id":"m","quantity":3}]}})"))});
    const auto bare = wait(repo.fetchStockMovements(u"p1"_s));
    const auto wrapped = wait(repo.fetchStockMovements(u"p1"_s));
    ASSERT_EQ(bare.size(), 1);
    ASSERT_EQ(wrapped.size(), 1);
    EXPECT_DOUBLE_EQ(bare[0].quantity, wrapped[0].quantity);
    EXPECT_EQ(server.requestsTo("GET", "/api/inventory/stock-movements/p1").front().param("limit"), u"200"_s);
}

TEST_F(CatalogueApiTest, VariantAttributesKeepTheServersOrder)
{
    // Written by hand: the order of the names is the point, and a QJsonObject sorts them.
    server.on("GET", "/api/inventory/products/p1/variants",
        ScriptedResponse::text(200,
            R"({"data":[{"id":"v1","attributes":{"size":"M","colour":"Red","fit":"slim"}},)"
            R"({"id":"v2","attributes":{}},{"id":"v3","note":{"attributes":"x"},"attributes":{"colour":"Blue","size":"L"}},)"
            R"({"id":"v4","attributes":{"z\"q":"1","a":{"attributes":{"k":1}}}}]})",
            "application/json; charset=utf-8"));
    // Sorted keys would give colour, fit, size for v1. In v3 a member of the same name sits inside
    // note, ahead of the real one, and v4 has an escaped quote in a key and a nested attributes
    // object; none of these may shift an order onto the wrong variant.
    const auto list = wait(repo.fetchVariants(u"p1"_s));
    ASSERT_EQ(list.size(), 4);
    const auto names = [](const catalogue::ProductVariant& v) {
        QStringList out;
        for (const auto& a : v.attributes)
            out << a.first;
        return out;
    };
    EXPECT_EQ(names(list[0]), (QStringList{u"size"_s, u"colour"_s, u"fit"_s}));
    EXPECT_TRUE(list[1].attributes.isEmpty());
    EXPECT_EQ(names(list[2]), (QStringList{u"colour"_s, u"size"_s}));
    EXPECT_EQ(names(list[3]), (QStringList{u"z\"q"_s, u"a"_s}));
    // The outer object is never closed here, but the attributes object inside it is complete, so
    // its order b, a is still returned.
    EXPECT_EQ(CatalogueJson::memberKeyOrders("{\"attributes\":{\"b\":1,\"a\":[{}]}", u"attributes"_s),
        (QList<QStringList>{{u"b"_s, u"a"_s}}));
    EXPECT_TRUE(CatalogueJson::memberKeyOrders("{\"attributes\":{\"b\"", u"attributes"_s).isEmpty()); // cut short
}

TEST_F(CatalogueApiTest, WrongShapesFailLikeRequests)
{
    // An array for a product and a string for a list are readable JSON of the wrong shape and
    // raise CatalogueFormatError; the 404 further down raises ApiError.
    server.on("POST", "/api/inventory/products", ScriptedResponse::json(obj(R"({"data":["not","an","object"]})")));
    EXPECT_THROW(wait(repo.createProduct({})), CatalogueFormatError);
    server.on("GET", "/api/inventory/products/p1/variants", ScriptedResponse::json(obj(R"({"data":"none"})")));
    EXPECT_THROW(wait(repo.fetchVariants(u"p1"_s)), CatalogueFormatError);
    server.on("GET", "/api/inventory/products/p2", ScriptedResponse::json(404, obj(R"({"message":"gone"})")));
    EXPECT_THROW(wait(repo.fetchProduct(u"p2"_s)), ApiError);
}

TEST_F(CatalogueApiTest, WritesSendTheirBodies)
{
    server.on("PATCH", "/api/settings", ScriptedResponse::json(obj(R"({"data":{}})")));
    UnitSettingsData units;
    units.units = {u"ডজন"_s};
    units.conversions = {Conversion{u"ডজন"_s, u"পিস"_s, 12}};
    wait(repo.updateUnitSettings(units));
    const QJsonObject body = server.requestsTo("PATCH", "/api/settings").back().json().object();
    EXPECT_EQ(body.value(u"unitSettings"_s).toObject().value(u"conversions"_s).toArray().at(0).toObject(),
        obj(R"({"fromUnit":"ডজন","toUnit":"পিস","factor":12})"));

    server.on("POST", "/api/inventory/products/p1/variants/v1/stock", ScriptedResponse::json(obj(R"({"data":null})")));
    // Zero is a real quantity in set mode, so it must be in the body and not be left out as empty.
    wait(repo.adjustVariantStock(u"p1"_s, u"v1"_s, u"set"_s, 0));
    QJsonObject stockBody = server.requestsTo("POST", "/api/inventory/products/p1/variants/v1/stock").back().json().object();
    // The call makes the request id itself, so it is checked for presence and taken out; the rest
    // can then be compared whole, which also catches extra members.
    EXPECT_FALSE(stockBody.take(u"clientRequestId"_s).toString().isEmpty());
    EXPECT_EQ(stockBody, obj(R"({"quantity":0,"mode":"set"})"));

    server.on("DELETE", "/api/inventory/categories/c1", ScriptedResponse::json(obj(R"({})")));
    // No strategy is passed, so block is what goes out by default.
    wait(repo.deleteCategory(u"c1"_s));
    EXPECT_EQ(server.requestsTo("DELETE", "/api/inventory/categories/c1").back().param("strategy"), u"block"_s);
}

TEST_F(CatalogueApiTest, UploadSendsOneFilePartAndReadsTheAddress)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"shirt.png"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG\r\n\x1a\n");
    // Closing flushes the bytes to disk before the repository reads the file by its path.
    f.close();
    // The second answer has no imageUrl in it, which yields an empty string and not an exception.
    server.on("POST", "/api/inventory/products/media",
        std::vector<ScriptedResponse>{ScriptedResponse::json(obj(R"({"data":{"imageUrl":"https://cdn/x.png"}})")),
            ScriptedResponse::json(QJsonArray{1})});
    EXPECT_EQ(wait(repo.uploadProductImage(path)), u"https://cdn/x.png"_s);
    EXPECT_EQ(wait(repo.uploadProductImage(path)), QString());
    const auto req = server.requestsTo("POST", "/api/inventory/products/media").front();
    EXPECT_TRUE(req.header("content-type").startsWith(u"multipart/form-data"_s));
}

} // namespace
} // namespace brovan::test
