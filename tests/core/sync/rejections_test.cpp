/*
 * Pushes a queued edit of a restaurant order item to a scripted server that refuses it, and checks
 * what becomes of the queued row and of the local item. A refusal ends in one of two ways: the row
 * is closed as rejected, marked synced with no retries, or it is marked failed with the refused
 * retry count. Each case supplies the server's answer and the queued payload, and the single test
 * body checks the row, its error text and the item's status after one push.
 */
#include "core/sync/push/push_rules.h"
#include "core/sync/sync_test_env.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace {

struct KotCase {
    const char* name;
    int status;
    const char* answer;
    const char* payload;
    // Queues a second edit of the same item before the push, so the refusal of the first arrives
    // while the second still waits.
    bool newerLocalChange;
    const char* expectStatus;
    const char* expectError;
    const char* expectKot;
};

class KitchenRefusalTest : public SyncTest, public ::testing::WithParamInterface<KotCase> { };

TEST_P(KitchenRefusalTest, ClosesTheRowOrCountsTheFailure)
{
    const KotCase& k = GetParam();
    const qint64 order = exec(u"INSERT INTO restaurant_orders (order_number, remote_id) VALUES ('ORD-1', 'o-1')"_s);
    // The item starts as 'ready', a value that no case's payload or answer carries, so the final
    // status tells what happened: 'served' was taken from the server's answer, 'ready' means the
    // item was left alone.
    const qint64 item = exec(u"INSERT INTO restaurant_order_items (order_id, name, kot_status, remote_id) VALUES (?, 'Tea', 'ready', 'i-1')"_s, {order});
    const qint64 row = queue(u"UPDATE"_s, u"RestaurantOrderItem"_s, item, obj(k.payload));
    if (k.newerLocalChange) {
        // Queued later but in the same second: it is still waiting when the first is refused.
        const qint64 later = queue(u"UPDATE"_s, u"RestaurantOrderItem"_s, item, {{u"kotStatus"_s, u"served"_s}});
        // Moves the second row's time past the first's, so the two cannot tie and the scripted
        // refusal meets the older row.
        exec(u"UPDATE sync_queues SET created_at = created_at + 5 WHERE id = ?"_s, {later});
    }
    // The newer change, sent after the refusal, meets a passing outage.
    server.on("PATCH", "/api/restaurant/orders/o-1/items/i-1",
        std::vector<ScriptedResponse>{ScriptedResponse::json(k.status, QJsonDocument::fromJson(k.answer).object()),
            ScriptedResponse::json(503, QJsonObject{})});
    const SyncResult r = push();
    const SyncQueue closed = outboxRow(row);
    EXPECT_EQ(closed.status, QString::fromLatin1(k.expectStatus));
    EXPECT_EQ(closed.lastError.value_or(QString()), QString::fromUtf8(k.expectError));
    EXPECT_EQ(scalar(u"SELECT kot_status FROM restaurant_order_items WHERE id = ?"_s, {item}).toString(), QString::fromLatin1(k.expectKot));
    if (closed.status == u"rejected"_s) {
        EXPECT_TRUE(closed.isSynced);
        EXPECT_EQ(closed.retryCount, 0);
        EXPECT_TRUE(closed.syncedAt);
        EXPECT_EQ(r.count, 0); // counted neither way
    } else {
        EXPECT_EQ(closed.retryCount, PushRules::refusedCount); // refused: one past the limit
    }
}

// A rejected row stores the bare message, or the code when there is none; a failed one appends the
// HTTP status, as in "stale (409)". The conflict code closes the row even when the payload also
// holds a quantity, whereas the 400 closes it for kotStatus with remoteId but fails it once
// quantity is added.
INSTANTIATE_TEST_SUITE_P(Refusals, KitchenRefusalTest,
    ::testing::Values(
        KotCase{"ConflictTakesTheKitchensStatus", 409, R"({"code":"KOT_STATUS_CONFLICT","message":"Already served","currentKotStatus":"served"})",
            R"({"kotStatus":"cooking"})", false, "rejected", "Already served", "served"},
        KotCase{"ConflictWithoutCurrentStatus", 409, R"({"code":"KOT_STATUS_CONFLICT","message":"Changed"})",
            R"({"kotStatus":"cooking"})", false, "rejected", "Changed", "ready"},
        KotCase{"ConflictWithoutMessage", 409, R"({"code":"KOT_STATUS_CONFLICT","currentKotStatus":"served"})",
            R"({"kotStatus":"cooking","quantity":2})", false, "rejected", "KOT_STATUS_CONFLICT", "served"},
        KotCase{"ConflictWhileANewerChangeWaits", 409, R"({"code":"KOT_STATUS_CONFLICT","message":"m","currentKotStatus":"served"})",
            R"({"kotStatus":"cooking"})", true, "rejected", "m", "ready"},
        KotCase{"OtherConflictCodeFails", 409, R"({"code":"VERSION","message":"stale"})",
            R"({"kotStatus":"cooking"})", false, "failed", "stale (409)", "ready"},
        KotCase{"ClosedOrderKitchenOnly", 400, R"({"message":"শুধু চলমান অর্ডারে পরিবর্তন করা যায়"})",
            R"({"kotStatus":"cooking","remoteId":"i-1"})", false, "rejected", "শুধু চলমান অর্ডারে পরিবর্তন করা যায়", "ready"},
        KotCase{"ClosedOrderWithOtherFieldsFails", 400, R"({"message":"শুধু চলমান অর্ডারে পরিবর্তন করা যায়"})",
            R"({"kotStatus":"cooking","quantity":3})", false, "failed", "শুধু চলমান অর্ডারে পরিবর্তন করা যায় (400)", "ready"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace brovan::test
