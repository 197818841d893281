/*
 * Checks the exact HTTP requests that queued outbox rows turn into, and how the answers and pull
 * pages that come back are read. Most push tests follow one path: queue() stores a row, push()
 * runs the engine against a local test server, and then pushes() shows what was sent while
 * outboxRow() shows what became of the row. Table-driven tests cover the request kinds, the server
 * id in an answer and the fields of a change page. The remaining tests call the path, rule, route
 * and page helpers directly, so they need no queued row.
 */
#include "core/sync/pull/change_page.h"
#include "core/sync/entity_routes.h"
#include "core/sync/push/push_request_builder.h"
#include "core/sync/push/push_rules.h"
#include "core/sync/sync_test_env.h"
#include "features/inventory/data/product_online_repository.h"
#include "features/sales/data/invoice_online_repository.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

// Every request answered 200 with an empty envelope: the shape of what was sent is
// what these tests read.
class PushRequestsTest : public SyncTest {
protected:
    // The empty envelope carries no server id, yet the CREATE cases still expect their rows to end
    // as synced: a 200 is enough, with or without an id.
    void SetUp() override
    {
        SyncTest::SetUp();
        server.setFallback([](const RecordedRequest&) { return ScriptedResponse::json(200, QJsonObject{{u"data"_s, QJsonObject{}}}); });
    }
};

// One queued row and the request it must become. The op is the queue operation, which need not
// match the HTTP method: a DELETE of OrderDispatch goes out as a POST. The rawPath is compared
// still percent-encoded, so a slash inside an id stays visible as %2F.
struct RequestCase {
    const char* name;
    const char* op;
    const char* type;
    const char* payload;
    const char* method; // nullptr: nothing is sent
    const char* rawPath;
    const char* body; // nullptr: no body
};

class RequestKindTest : public PushRequestsTest, public ::testing::WithParamInterface<RequestCase> { };

// Runs one row through a whole push and compares method, raw path and body exactly. An extra key
// left in the body fails the case just as a missing one does, which is how the table proves that
// local fields are stripped.
TEST_P(RequestKindTest, SendsTheRequestOfTheTypesKind)
{
    const RequestCase& k = GetParam();
    const qint64 id = queue(QString::fromLatin1(k.op), QString::fromLatin1(k.type), 3, obj(k.payload));
    // Counted as one done and none failed even when the case expects no request: a row with
    // nothing to send is settled as synced, so it does not stay in the outbox.
    EXPECT_EQ(push(), (SyncResult{1, 0, std::nullopt}));
    EXPECT_EQ(outboxRow(id).status, u"synced"_s);
    const auto sent = pushes();
    if (!k.method) {
        EXPECT_TRUE(sent.empty());
        return;
    }
    // Must be an ASSERT, because the lines below index sent[0].
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, k.method);
    EXPECT_EQ(sent[0].rawPath, k.rawPath);
    if (!k.body) {
        EXPECT_TRUE(sent[0].body.empty()) << sent[0].body;
        return;
    }
    QJsonObject body = sent[0].json().object();
    // The request id is not known to the table, so it is checked against the one stored in the
    // outbox row. take() also removes it from the body, which leaves only the payload for the
    // exact comparison below.
    if (QString::fromLatin1(k.op) == u"CREATE"_s) {
        EXPECT_EQ(body.take(u"clientRequestId"_s).toString(), *outboxRow(id).clientRequestId);
    }
    EXPECT_EQ(body, obj(k.body)) << sent[0].body;
}

// Rows worth knowing before changing the builder: StandardUpdate puts remoteId p-1 in the path,
// not id 3, and drops both from the body; IdWhenNoRemoteId falls back to the payload's id 77, not
// to the row's local id 3. BatchConsumeItems drops an item with a null batchLocalId and one that
// is not an object, yet still sends the empty list. UnknownTypeFallback lower-cases Widget into
// /api/sync/widget.
INSTANTIATE_TEST_SUITE_P(Kinds, RequestKindTest,
    ::testing::Values(
        RequestCase{"StandardCreate", "CREATE", "Product", R"({"name":"Rice","id":9,"remoteId":null})", "POST", "/api/inventory/products", R"({"name":"Rice"})"},
        RequestCase{"StandardUpdate", "UPDATE", "Product", R"({"remoteId":"p-1","id":3,"name":"Rice"})", "PATCH", "/api/inventory/products/p-1", R"({"name":"Rice"})"},
        RequestCase{"IdWhenNoRemoteId", "UPDATE", "Expense", R"({"id":77,"amount":5})", "PATCH", "/api/accounting/expenses/77", R"({"amount":5})"},
        RequestCase{"StandardDelete", "DELETE", "Lead", R"({"remoteId":"l-1"})", "DELETE", "/api/crm/leads/l-1", nullptr},
        RequestCase{"IdIsOneEncodedSegment", "UPDATE", "Cheque", R"({"remoteId":"a/b c?d","amount":1})", "PATCH", "/api/banking/cheques/a%2Fb%20c%3Fd", R"({"amount":1})"},
        RequestCase{"BrandPut", "UPDATE", "Brand", R"({"remoteId":"b-1","name":"X"})", "PUT", "/api/ecommerce/brands/b-1", R"({"name":"X"})"},
        RequestCase{"AffiliateSettingsPut", "UPDATE", "AffiliateSettings", R"({"rate":5})", "PUT", "/api/ecommerce/affiliate/settings", R"({"rate":5})"},
        RequestCase{"SettingsPatch", "UPDATE", "Settings", R"({"currency":"BDT"})", "PATCH", "/api/settings", R"({"currency":"BDT"})"},
        RequestCase{"SettingsDeleteSendsNothing", "DELETE", "Settings", R"({"remoteId":"s"})", nullptr, nullptr, nullptr},
        RequestCase{"ProductOnline", "UPDATE", "ProductOnline", R"({"remoteId":"p-2","isOnline":true})", "PATCH", "/api/ecommerce/products/p-2/online", R"({"isOnline":true})"},
        RequestCase{"ChequeStatus", "UPDATE", "ChequeStatus", R"({"remoteId":"c-1","status":"cleared","note":"x"})", "PATCH", "/api/banking/cheques/c-1/status", R"({"status":"cleared"})"},
        RequestCase{"CouponToggle", "UPDATE", "CouponToggle", R"({"remoteId":"k-1","active":true})", "PATCH", "/api/ecommerce/marketing/coupons/k-1/toggle", nullptr},
        RequestCase{"LeadStage", "UPDATE", "LeadStage", R"({"remoteId":"l-2","stage":"won","x":1})", "PATCH", "/api/crm/leads/l-2/stage", R"({"stage":"won"})"},
        RequestCase{"DriverWithoutPhone", "UPDATE", "DeliveryDriver", R"({"remoteId":"d-1","driverName":"Rafiq","driverPhone":null})", "PATCH", "/api/delivery/d-1/driver", R"({"driverName":"Rafiq"})"},
        RequestCase{"DriverWithPhone", "UPDATE", "DeliveryDriver", R"({"remoteId":"d-1","driverName":"Rafiq","driverPhone":"017"})", "PATCH", "/api/delivery/d-1/driver", R"({"driverName":"Rafiq","driverPhone":"017"})"},
        RequestCase{"ItemVoidAction", "UPDATE", "RestaurantItemVoid", R"({"remoteId":"i-9","_parentRemoteId":"o-4","reason":"spilt"})", "POST", "/api/restaurant/orders/o-4/items/i-9/void", R"({"reason":"spilt"})"},
        RequestCase{"DispatchAction", "DELETE", "OrderDispatch", R"({"remoteId":"e-1"})", "POST", "/api/ecommerce/orders/e-1/dispatch", R"({})"},
        RequestCase{"VariantCreateUnderParent", "CREATE", "ProductVariant", R"({"_parentRemoteId":"p-8","sku":"S"})", "POST", "/api/inventory/products/p-8/variants", R"({"sku":"S"})"},
        RequestCase{"BatchConsumeItems", "CREATE", "BatchConsume", R"({"items":[{"batchLocalId":null,"take":1},"x"]})", "POST", "/api/inventory/batches/consume", R"({"items":[]})"},
        RequestCase{"UnknownTypeFallback", "CREATE", "Widget", R"({"a":1})", "POST", "/api/sync/widget", R"({"a":1})"},
        RequestCase{"DeleteOfNeverSentRecord", "DELETE", "Project", R"({})", nullptr, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Three rows that each lack an id their path needs: the item's own, its order's, and the variant's
// product. None may reach the server with a gap in its path.
TEST_F(PushRequestsTest, ActionsAndParentsWaitForTheirServerIds)
{
    const qint64 noTarget = queue(u"UPDATE"_s, u"RestaurantItemVoid"_s, 3, obj(R"({"_parentRemoteId":"o-1"})"));
    const qint64 noParent = queue(u"UPDATE"_s, u"RestaurantItemVoid"_s, 4, obj(R"({"remoteId":"i-1"})"));
    const qint64 variant = queue(u"CREATE"_s, u"ProductVariant"_s, 5, obj(R"({"sku":"S"})"));
    // Postponed rows and the refused one are both counted as failed, hence 3. The stored texts and
    // status below tell them apart.
    EXPECT_EQ(push(), (SyncResult{0, 3, std::nullopt}));
    EXPECT_TRUE(pushes().empty());
    EXPECT_EQ(outboxRow(noTarget).lastError.value_or(QString()), u"RestaurantItemVoid: target row not synced yet — deferring"_s);
    // A void whose item (and so its order) is not here can never be sent: it fails at once.
    EXPECT_EQ(outboxRow(noParent).lastError.value_or(QString()),
        u"RestaurantItemVoid #4: the item and its order are not on this device"_s);
    EXPECT_EQ(outboxRow(noParent).status, u"failed"_s);
    EXPECT_EQ(outboxRow(variant).lastError.value_or(QString()), u"ProductVariant CREATE: parent not synced yet — deferring"_s);
}

// The payload names batches by local id, and the server id is looked up at sending time. The row
// therefore waits while the batch has no remote_id, and goes out once it has one.
TEST_F(PushRequestsTest, BatchConsumptionIsSentByBatchServerIds)
{
    const qint64 batch = exec(u"INSERT INTO batches (product_id, batch_number) VALUES (1, 'B1')"_s);
    const qint64 row = queue(u"CREATE"_s, u"BatchConsume"_s, 1,
        QJsonObject{{u"items"_s, QJsonArray{QJsonObject{{u"batchLocalId"_s, batch}, {u"take"_s, 2}, {u"extra"_s, 1}}}}});
    push();
    EXPECT_EQ(outboxRow(row).lastError.value_or(QString()), u"BatchConsume: batch "_s + QString::number(batch) + u" not synced yet — deferring"_s);
    // The clock is not moved before the second push: a postponed row gets no back-off, so the next
    // run takes it up.
    exec(u"UPDATE batches SET remote_id = 'b-77' WHERE id = ?"_s, {batch});
    push();
    // pushes() covers both runs, so a size of 1 also proves that the first run sent nothing.
    ASSERT_EQ(pushes().size(), 1u);
    // The item is rebuilt, not passed through: batchLocalId becomes batchId b-77, take stays 2,
    // and the key named extra is dropped.
    EXPECT_EQ(pushes()[0].json()[u"items"_s].toArray(), QJsonArray({QJsonObject{{u"batchId"_s, u"b-77"_s}, {u"take"_s, 2}}}));
}

// The payload holds no remoteId here, so the id p-55 in the path can only come from the products
// row that the queue row's local id points to.
TEST_F(PushRequestsTest, UpdateFindsTheServerIdInItsLookUpTable)
{
    const qint64 product = exec(u"INSERT INTO products (name, remote_id) VALUES ('Oil', 'p-55')"_s);
    queue(u"UPDATE"_s, u"Product"_s, product, obj(R"({"name":"Oil 1L"})"));
    push();
    ASSERT_EQ(pushes().size(), 1u);
    EXPECT_EQ(pushes()[0].rawPath, "/api/inventory/products/p-55");
}

// One answer body and the server id expected from it, always as text: the number 42 is read as
// "42".
struct AnswerCase {
    const char* name;
    const char* answer;
    const char* expect; // nullptr: no server id
};

class AnswerIdTest : public ::testing::TestWithParam<AnswerCase> { };

// Uses an empty plan, so only the general places for an id are tried: inside data, beside a null
// data, and in a nested transaction or collection. A null transaction is passed over for the
// collection's id 7.
TEST_P(AnswerIdTest, ReadsTheServerIdOfTheAnswer)
{
    const AnswerCase& k = GetParam();
    const auto id = PushRequestBuilder::serverIdFrom(PushPlan{}, QJsonDocument::fromJson(k.answer).object());
    if (!k.expect)
        EXPECT_FALSE(id) << id.value_or(QString()).toStdString();
    else
        EXPECT_EQ(id.value_or(u"<none>"_s), QString::fromLatin1(k.expect));
}

INSTANTIATE_TEST_SUITE_P(Answers, AnswerIdTest,
    ::testing::Values(AnswerCase{"EnvelopeNumber", R"({"data":{"id":42}})", "42"},
        AnswerCase{"PlainText", R"({"id":"inv-3"})", "inv-3"},
        AnswerCase{"NullDataReadsTheBody", R"({"data":null,"id":"x"})", "x"},
        AnswerCase{"Transaction", R"({"data":{"transaction":{"id":"t-1"}}})", "t-1"},
        AnswerCase{"Collection", R"({"data":{"transaction":null,"collection":{"id":7}}})", "7"},
        AnswerCase{"Nothing", R"({"data":{"ok":true}})", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Every helper that puts an id into a path reads it the same way: ".." and "." never
// step to a parent path ("PushRequestBuilder::segment("..")" gave DELETE /api/inventory).
TEST(PathSegmentTest, EveryIdHelperRefusesDotSegmentsAndEncodesTheRest)
{
    // The helpers are wrapped in one function type so that the same checks run on each. Add any
    // new helper that puts an id into a path here.
    const std::vector<std::pair<const char*, std::function<QString(const QString&)>>> helpers{
        {"push", [](const QString& id) { return PushRequestBuilder::segment(id); }},
        {"catalogue", [](const QString& id) { return ProductOnlineRepository::segment(id); }},
        {"invoices", [](const QString& id) { return InvoiceOnlineRepository::segment(id); }},
    };
    for (const auto& [name, segment] : helpers) {
        // The empty id is refused too: it would leave the path of the collection instead of one
        // record.
        for (const QString& bad : {u".."_s, u"."_s, QString()})
            EXPECT_THROW(segment(bad), std::invalid_argument) << name << " " << bad.toStdString();
        EXPECT_EQ(segment(u"a/b c?d"_s), u"a%2Fb%20c%3Fd"_s) << name;
        // Only an id that is exactly one or two dots is refused; a longer id that starts with dots
        // is an ordinary segment and passes unchanged.
        EXPECT_EQ(segment(u"..a"_s), u"..a"_s) << name;
    }
}

// The same rule through a whole push. Any request sent is reported with its method and path, and
// the row must not be marked synced, as nothing was deleted.
TEST_F(PushRequestsTest, ADotSegmentIdNeverReachesAParentPath)
{
    const qint64 row = queue(u"DELETE"_s, u"Product"_s, 4, {{u"remoteId"_s, u".."_s}});
    push();
    for (const RecordedRequest& r : pushes())
        ADD_FAILURE() << r.method << " " << r.path;
    EXPECT_EQ(outboxRow(row).isSynced, false);
}

// The ids remoteId and _parentRemoteId do not count against a kitchen-only update, but one further
// field such as notes does. A payload that cannot be parsed gives false instead of throwing.
TEST(PushRulesTest, KitchenStatusOnlyUpdatesAreRecognisedByTheirKeys)
{
    SyncQueue row;
    row.entityType = u"RestaurantOrderItem"_s;
    row.operation = u"UPDATE"_s;
    row.payload = uR"({"kotStatus":"ready","remoteId":"i-1","_parentRemoteId":"o"})"_s;
    EXPECT_TRUE(PushRules::isKotOnlyUpdate(row));
    row.payload = uR"({"kotStatus":"ready","notes":"no sugar"})"_s;
    EXPECT_FALSE(PushRules::isKotOnlyUpdate(row));
    row.payload = u"not json"_s;
    EXPECT_FALSE(PushRules::isKotOnlyUpdate(row));
}

TEST(EntityRoutesTest, TheMapHoldsEveryQueuedType)
{
    // Adding or removing a known type changes this count, so it must be updated along with the
    // map. An unknown type still gets a route: FooBar becomes /sync/foobar.
    EXPECT_EQ(EntityRoutes::knownCount(), 75);
    EXPECT_EQ(EntityRoutes::routeFor(u"Invoice"_s).path, u"/accounting/invoices"_s);
    EXPECT_EQ(EntityRoutes::routeFor(u"FooBar"_s).path, u"/sync/foobar"_s);
}

// A page body, the cursor the request was sent with, and what must be read from them. The
// sentCursor matters when the body has no nextCursor: the result is then the sent one, so the pull
// does not lose its place.
struct PageCase {
    const char* name;
    const char* body;
    qint64 sentCursor;
    size_t changes;
    qint64 nextCursor;
    bool hasMore;
};

class ChangePageTest : public ::testing::TestWithParam<PageCase> { };

TEST_P(ChangePageTest, ReadsThePage)
{
    const PageCase& k = GetParam();
    // The array has to be picked out first: object() on a document that holds an array returns an
    // empty object, and the ListBody case would then no longer test a list.
    const ChangePage page = ChangePage::parse(QJsonDocument::fromJson(k.body).isArray()
            ? QJsonValue(QJsonDocument::fromJson(k.body).array())
            : QJsonValue(QJsonDocument::fromJson(k.body).object()),
        k.sentCursor);
    EXPECT_EQ(page.changes.size(), k.changes);
    EXPECT_EQ(page.nextCursor, k.nextCursor);
    EXPECT_EQ(page.hasMore, k.hasMore);
}

// JSON numbers are doubles, so 42.0 is read as 42 and 12.7 is cut to 12. The largest case is 2^53,
// up to which a double holds each whole number exactly. The text "true" is not taken as a boolean.
INSTANTIATE_TEST_SUITE_P(Pages, ChangePageTest,
    ::testing::Values(PageCase{"Envelope", R"({"data":{"changes":[],"nextCursor":42,"hasMore":false}})", 5, 0, 42, false},
        PageCase{"Plain", R"({"changes":[{"table":"products"}],"nextCursor":42.0,"hasMore":true})", 5, 1, 42, true},
        PageCase{"ListBody", R"([1,2])", 9, 0, 9, false},
        PageCase{"MissingCursorKeepsSent", R"({"changes":[]})", 9, 0, 9, false},
        PageCase{"HasMoreAsTextIsFalse", R"({"hasMore":"true"})", 1, 0, 1, false},
        PageCase{"FractionCut", R"({"nextCursor":12.7})", 1, 0, 12, false},
        PageCase{"LargestCursor", R"({"nextCursor":9007199254740992})", 1, 0, 9007199254740992LL, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing field has a default, but a field of the wrong type fails the page: changes as an
// object, or nextCursor as the text "7". Of the refused numbers, 1e19 is just past the 64-bit
// range, which ends near 9.22e18.
TEST(ChangePageTest, MalformedPagesFailAndTheResetMarkerIsRecognised)
{
    EXPECT_THROW(ChangePage::parse(QJsonDocument::fromJson(R"({"changes":{}})").object(), 0), std::runtime_error);
    EXPECT_THROW(ChangePage::parse(QJsonDocument::fromJson(R"({"nextCursor":"7"})").object(), 0), std::runtime_error);
    // A cursor past the integers or below 0 is refused with the page (stored, 1e300 was
    // INT64_MIN and restarted the next pull from the log's beginning).
    for (const char* body : {R"({"nextCursor":1e300})", R"({"nextCursor":-1e300})", R"({"nextCursor":1e19})",
             R"({"nextCursor":-5})", R"({"nextCursor":true})", R"({"nextCursor":[7]})"})
        EXPECT_THROW(ChangePage::parse(QJsonDocument::fromJson(body).object(), 3), std::runtime_error) << body;
    // The marker is recognised by its table name and may stand anywhere in the list; here it is
    // the third change, after two ordinary ones.
    const ChangePage page = ChangePage::parse(
        QJsonDocument::fromJson(R"({"changes":[{"table":"a"},{"table":"b"},{"table":"__reset__"}]})").object(), 0);
    EXPECT_FALSE(ChangePage::isReset(page.changes[0]));
    EXPECT_TRUE(ChangePage::isReset(page.changes[2]));
}

// Checks both directions of a page request: cursor 7 and the device token go out as given,
// together with a limit of 500, and the nextCursor 12 is read back out of the envelope.
TEST_F(PushRequestsTest, APageIsAskedWithCursorLimitAndDeviceToken)
{
    server.on("GET", "/api/sync/pull", ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"changes"_s, QJsonArray{}}, {u"nextCursor"_s, 12}}}}));
    const ChangePage page = wait(ChangePage::request(ApiClient::instance(), 7, u"dev-1"_s));
    EXPECT_EQ(page.nextCursor, 12);
    const auto reqs = server.requestsTo("GET", "/api/sync/pull");
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].param("cursor"), u"7"_s);
    EXPECT_EQ(reqs[0].param("limit"), u"500"_s);
    EXPECT_EQ(reqs[0].header("x-device-token"), u"dev-1"_s);
}

} // namespace
} // namespace brovan::test
