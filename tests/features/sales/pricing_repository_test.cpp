/*
 * Runs PricingRepository calls against a test database and checks two results of each change: the
 * rows in the local tables and the rows queued in sync_queues for the server. The earlier tests
 * stop at the queue, reading its payloads through payloadOf and using giveServerId to put a record
 * into the state it has after a successful push. The later tests go on to push and pull against
 * standIn, which plays the server, and compare its records with the local ones. The state that
 * links the steps of a test is the database, so records are read again after a write before they
 * are checked or edited further.
 */
#include "core/utils/business_day.h"
#include "core/sync/sync_test_env.h"
#include "features/sales/data/pricing_repository.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace pricing_repository_test {

// Adds typed readers for the three synced pricing tables to SyncTest. They take local ids, the
// numbers the create calls return, not the server's text ids.
class PricingRepositoryTest : public SyncTest {
protected:
    // Builds a new repository for each call, so whatever a test sees carried from one step to the
    // next has gone through the database, not through a repository object.
    PricingRepository repo() { return PricingRepository(*db); }
    // A payload that is not a JSON object parses to an empty object, so a malformed one shows up
    // as a failed comparison, not a crash.
    QJsonObject payloadOf(const SyncQueue& row) { return QJsonDocument::fromJson(row.payload.toUtf8()).object(); }
    // Queries the row at the time of the call. A PriceList held in a variable does not follow
    // later writes, so the tests call this again after each change.
    PriceList list(qint64 id) { return wait(db->selectOne(db->priceLists(), u"WHERE id = ?"_s, {id})); }
    Promotion promotion(qint64 id) { return wait(db->selectOne(db->promotions(), u"WHERE id = ?"_s, {id})); }
    SalesTarget target(qint64 id) { return wait(db->selectOne(db->salesTargets(), u"WHERE id = ?"_s, {id})); }
    // The text is pasted in after FROM, so a caller may add a condition to the table name, as the
    // pull test does with "price_lists WHERE is_default = 1".
    int count(const QString& table) { return scalar(u"SELECT count(*) FROM "_s + table).toInt(); }
    // Marks a row as known to the server, as a pushed CREATE's answer does.
    void giveServerId(const QString& table, const QString& type, qint64 id, const QString& remoteId)
    {
        // A table name cannot be bound as a parameter, so it is concatenated. The table and the
        // queue's entity type are different names for one record kind, such as price_lists and
        // PriceList, and both must be given.
        exec(u"UPDATE "_s + table + u" SET remote_id = ? WHERE id = ?"_s, {remoteId, id});
        // The queued rows have to go as well: while the CREATE still waits, a later edit is folded
        // into it and a later delete withdraws it, whatever remote_id says.
        exec(u"DELETE FROM sync_queues WHERE entity_type = ? AND local_id = ?"_s, {type, id});
    }
};

TEST_F(PricingRepositoryTest, OneDefaultListAndTheCreatePayload)
{
    const qint64 a = wait(repo().createPriceList(true, u"Wholesale"_s, u"Dealers only"_s));
    const qint64 b = wait(repo().createPriceList(true, u"Eid"_s, std::nullopt));
    const qint64 c = wait(repo().createPriceList(false, u"Retail"_s, std::nullopt));
    // Creating b as default took the flag from a. Creating c without the flag takes it from
    // nobody, so b is still the default after the third call.
    EXPECT_FALSE(list(a).isDefault);
    EXPECT_TRUE(list(b).isDefault);
    EXPECT_FALSE(list(c).isDefault);
    EXPECT_FALSE(list(b).nameBn.has_value());
    const auto rows = outbox();
    // Three rows for three creates, in the order they were made; the indexes below rely on that
    // order.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].operation, u"CREATE"_s);
    EXPECT_EQ(rows[0].entityType, u"PriceList"_s);
    // Parsed objects are compared, so the order of keys in the queued text does not matter, but an
    // extra or missing key fails. The absent notes of the second list must therefore be left out,
    // not sent as null.
    EXPECT_EQ(payloadOf(rows[0]), obj(R"({"name":"Wholesale","notes":"Dealers only","isDefault":true})"));
    EXPECT_EQ(payloadOf(rows[1]), obj(R"({"name":"Eid","isDefault":true})"));
    // Losing the flag queues nothing for the list that lost it.
    EXPECT_EQ(payloadOf(rows[2]), obj(R"({"name":"Retail","isDefault":false})"));
}

// An edit of a record whose CREATE has not gone yet becomes part of that CREATE (they
// were queued as updates waiting for it before; a refused CREATE then could never be
// put right).
TEST_F(PricingRepositoryTest, EditsOfUnsentRecordsBecomePartOfTheirCreate)
{
    const qint64 a = wait(repo().createPriceList(true, u"A"_s, std::nullopt));
    const qint64 b = wait(repo().createPriceList(false, u"B"_s, std::nullopt));
    // The repository takes the whole record, read just before the call. Moving the flag to b also
    // clears it on a, in the local table.
    wait(repo().setDefault(list(b)));
    EXPECT_FALSE(list(a).isDefault);
    EXPECT_TRUE(list(b).isDefault);
    // The four numbers are buy quantity, get quantity, minimum amount and value, in that order:
    // here a 10 percent promotion with no minimum.
    const qint64 p = wait(repo().createPromotion(u"Ten"_s, u"percent"_s, 0, 0, 0, 10));
    wait(repo().setPromotionActive(promotion(p), false));
    EXPECT_FALSE(promotion(p).isActive);
    const auto rows = outbox();
    // Two lists and one promotion make three rows, so neither setDefault nor setPromotionActive
    // has queued a row of its own.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].operation, u"CREATE"_s);
    EXPECT_EQ(rows[1].localId, b);
    EXPECT_EQ(payloadOf(rows[1]).value(u"isDefault"_s), QJsonValue(true));
    EXPECT_EQ(payloadOf(rows[2]).value(u"name"_s), QJsonValue(u"Ten"_s));
    EXPECT_EQ(payloadOf(rows[2]).value(u"isActive"_s), QJsonValue(false));
    // Once known to the server, the update names it.
    giveServerId(u"promotions"_s, u"Promotion"_s, p, u"srv-77"_s);
    // The promotion is read again after giveServerId, so the record passed in carries srv-77. The
    // update then holds that id and the changed field, without name, type or value.
    wait(repo().setPromotionActive(promotion(p), true));
    EXPECT_EQ(payloadOf(outbox().back()), obj(R"({"remoteId":"srv-77","isActive":true})"));
}

TEST_F(PricingRepositoryTest, DeletingWhatNeverLeftWithdrawsItsCreate)
{
    const qint64 a = wait(repo().createPriceList(false, u"A"_s, std::nullopt));
    wait(repo().addSlab(a, 7, u"Tea"_s, 5, 95));
    // This edit is folded into the waiting CREATE, so there is still a single queued row for the
    // delete to withdraw.
    wait(repo().setDefault(list(a)));
    // The result counts price lists, not the slabs removed along with them: one list with one slab
    // gives 1.
    EXPECT_EQ(wait(repo().deletePriceList(list(a))), 1);
    EXPECT_EQ(count(u"price_lists"_s), 0);
    EXPECT_EQ(count(u"price_list_items"_s), 0);
    const qint64 p = wait(repo().createPromotion(u"P"_s, u"flat"_s, 0, 0, 0, 5));
    EXPECT_EQ(wait(repo().deletePromotion(promotion(p))), 1);
    const qint64 t = wait(repo().setTarget(u"2025-04"_s, u""_s, 1000));
    // Same month, so this edits the first target and its CREATE; deleting t below has to leave
    // neither a row nor a queue entry.
    wait(repo().setTarget(u"2025-04"_s, u""_s, 2000));
    EXPECT_EQ(wait(repo().deleteTarget(target(t))), 1);
    // No DELETE may be queued either: the server never heard of these records, and there is no
    // remote id to name them by.
    EXPECT_TRUE(outbox().empty());
    // A row that has gone already deletes and queues nothing.
    EXPECT_EQ(wait(repo().deleteTarget(SalesTarget{})), 0);
}

TEST_F(PricingRepositoryTest, DeletingAKnownRecordQueuesItsDelete)
{
    const qint64 a = wait(repo().createPriceList(false, u"A"_s, std::nullopt));
    // This empties the queue of the list's CREATE, so the single row expected below can only come
    // from the delete.
    giveServerId(u"price_lists"_s, u"PriceList"_s, a, u"srv-pl"_s);
    EXPECT_EQ(wait(repo().deletePriceList(list(a))), 1);
    const auto rows = outbox();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].operation, u"DELETE"_s);
    // The local row is gone by the time this is pushed, so the payload itself has to carry the
    // server's id.
    EXPECT_EQ(payloadOf(rows[0]), obj(R"({"remoteId":"srv-pl"})"));
}

TEST_F(PricingRepositoryTest, SlabsAreOnePerListProductAndMinimumAndStayLocal)
{
    const qint64 a = wait(repo().createPriceList(false, u"A"_s, std::nullopt));
    // Taken after the list's own CREATE is queued, so that the comparison at the end measures the
    // slab calls alone.
    const qint64 before = qint64(outbox().size());
    wait(repo().addSlab(a, 7, u"Tea"_s, 5, 95));
    // The same list, product and minimum as the line before: the price 95 is replaced by 90 and no
    // second row appears. The minimum of 10 makes a slab of its own, which gives the two rows
    // expected below.
    wait(repo().addSlab(a, 7, u"Tea"_s, 5.0, 90));
    const qint64 ten = wait(repo().addSlab(a, 7, u"Tea"_s, 10, 85));
    const auto slabs = wait(db->select(db->priceListItems(), u"ORDER BY min_qty"_s));
    ASSERT_EQ(slabs.size(), 2u);
    EXPECT_DOUBLE_EQ(slabs[0].unitPrice, 90);
    EXPECT_EQ(slabs[0].productName, u"Tea"_s);
    EXPECT_EQ(wait(repo().removeSlab(ten)), 1);
    EXPECT_EQ(qint64(outbox().size()), before);
}

TEST_F(PricingRepositoryTest, PromotionPayloadsCarryOnlyFiguresAboveZero)
{
    wait(repo().createPromotion(u"Two plus one"_s, u"buy_x_get_y"_s, 2, 1, 0, 0));
    wait(repo().createPromotion(u"Big bill"_s, u"flat"_s, 0, 0, 500, 50));
    const auto rows = outbox();
    ASSERT_EQ(rows.size(), 2u);
    // The zero value and zero minimum of this promotion are dropped from the payload. In the
    // second one the zero quantities are dropped instead.
    EXPECT_EQ(payloadOf(rows[0]), obj(R"({"name":"Two plus one","type":"buy_x_get_y","buyQty":2,"getQty":1})"));
    EXPECT_EQ(payloadOf(rows[1]), obj(R"({"name":"Big bill","type":"flat","value":50,"minAmount":500})"));
    const auto stored = wait(db->select(db->promotions(), u"ORDER BY id"_s));
    // A new promotion is active locally although its CREATE payload does not mention isActive.
    EXPECT_TRUE(stored[0].isActive);
    EXPECT_FALSE(stored[0].productId.has_value());
    EXPECT_FALSE(stored[0].startDate.has_value());
}

// The target dialog leaves the salesperson untouched (a null text) unless it is typed
// in: a month's target is edited so as it is made, as the whole shop's.
TEST_F(PricingRepositoryTest, AMonthsTargetIsEditedWithoutASalespersonTyped)
{
    const qint64 t = wait(repo().setTarget(u"2025-02"_s, u"Rahim"_s, 50000));
    // The month alone identifies a target: a different salesperson still gives the same id, and
    // the row is edited in place.
    EXPECT_EQ(wait(repo().setTarget(u"2025-02"_s, QString(), 60000)), t);
    EXPECT_DOUBLE_EQ(target(t).targetAmount, 60000);
    // The null text replaces Rahim; it does not mean that the stored name is kept.
    EXPECT_EQ(target(t).salespersonName, u""_s);
    // C++ does not fix which of the two calls runs first. Either way one creates the March target
    // and the other edits it, so the ids must match, while the amount left behind depends on the
    // order and is not checked.
    EXPECT_EQ(wait(repo().setTarget(u"2025-03"_s, QString(), 10000)), wait(repo().setTarget(u"2025-03"_s, QString(), 20000)));
    EXPECT_EQ(count(u"sales_targets"_s), 2);
}

TEST_F(PricingRepositoryTest, OneTargetPerMonthAndOnlyRealMonths)
{
    const qint64 t = wait(repo().setTarget(u"2025-01"_s, u"Rahim"_s, 50000));
    EXPECT_EQ(wait(repo().setTarget(u"2025-01"_s, u"Karim"_s, 60000)), t);
    EXPECT_EQ(count(u"sales_targets"_s), 1);
    EXPECT_DOUBLE_EQ(target(t).targetAmount, 60000);
    EXPECT_EQ(target(t).salespersonName, u"Karim"_s);
    // The CREATE has not gone: it carries the new amount (it was a second, UPDATE row).
    const auto rows = outbox();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].operation, u"CREATE"_s);
    // The salesperson's name is kept in the local row but is not part of the payload.
    EXPECT_EQ(payloadOf(rows[0]), obj(R"({"periodMonth":"2025-01","targetAmount":60000})"));
    // The macro covers both the call and the wait, so the exception may come from either. The
    // count after it shows that nothing was stored for the bad month.
    EXPECT_THROW(wait(repo().setTarget(u"2025-13"_s, u""_s, 1)), std::invalid_argument);
    EXPECT_EQ(count(u"sales_targets"_s), 1);
}

TEST_F(PricingRepositoryTest, ActivePromotionsAndDefaultSlabs)
{
    const QDateTime now(QDate(2025, 3, 15), QTime(10, 0), QTimeZone("Asia/Dhaka"));
    const qint64 open = wait(repo().createPromotion(u"Open"_s, u"flat"_s, 0, 0, 0, 5));
    const qint64 ended = wait(repo().createPromotion(u"Ended"_s, u"flat"_s, 0, 0, 0, 5));
    const qint64 off = wait(repo().createPromotion(u"Off"_s, u"flat"_s, 0, 0, 0, 5));
    const qint64 endsToday = wait(repo().createPromotion(u"Today"_s, u"flat"_s, 0, 0, 0, 5));
    // Dates are stored as seconds since the epoch. This one is 23:00 on the 14th in Dhaka, the
    // evening before now.
    exec(u"UPDATE promotions SET end_date = ? WHERE id = ?"_s, {QDateTime(QDate(2025, 3, 14), QTime(23, 0), QTimeZone("Asia/Dhaka")).toSecsSinceEpoch(), ended});
    // Midnight at the start of the 15th is ten hours before now, yet the promotion must still
    // count as active, because its end date covers the whole day.
    exec(u"UPDATE promotions SET end_date = ? WHERE id = ?"_s, {QDateTime(QDate(2025, 3, 15), QTime(0, 0), QTimeZone("Asia/Dhaka")).toSecsSinceEpoch(), endsToday});
    exec(u"UPDATE promotions SET is_active = 0 WHERE id = ?"_s, {off});
    QStringList names;
    for (const Promotion& p : wait(repo().activePromotions(now)))
        names << p.name;
    // The order activePromotions returns is not part of this test, so the names are sorted before
    // they are compared.
    names.sort();
    EXPECT_EQ(names, (QStringList{u"Open"_s, u"Today"_s}));
    Q_UNUSED(open);

    // With no price list at all the answer is an empty list, not an error.
    EXPECT_TRUE(wait(repo().defaultListItems()).empty());
    const qint64 a = wait(repo().createPriceList(true, u"A"_s, std::nullopt));
    wait(repo().addSlab(a, 7, u"Tea"_s, 1, 100));
    EXPECT_EQ(wait(repo().defaultListItems()).size(), 1u);
    // The list keeps its default flag here, so the empty answer below shows that a default list
    // must also be active for its slabs to be used.
    exec(u"UPDATE price_lists SET is_active = 0"_s);
    EXPECT_TRUE(wait(repo().defaultListItems()).empty());
}

// Made offline, changed before their first push: the server ends with the last state,
// and what was deleted before its push never reaches it.
TEST_F(PricingRepositoryTest, OfflineChangesReachTheServerInTheirFinalState)
{
    const qint64 first = wait(repo().createPriceList(true, u"First"_s, std::nullopt));
    const qint64 second = wait(repo().createPriceList(false, u"Second"_s, u"Later default"_s));
    wait(repo().setDefault(list(second)));
    const qint64 promo = wait(repo().createPromotion(u"Ten"_s, u"percent"_s, 0, 0, 0, 10));
    wait(repo().setPromotionActive(promotion(promo), false));
    const qint64 t = wait(repo().setTarget(u"2025-05"_s, u""_s, 1000));
    wait(repo().setTarget(u"2025-05"_s, u""_s, 2500));
    const qint64 gone = wait(repo().createPromotion(u"Gone"_s, u"flat"_s, 0, 0, 0, 1));
    wait(repo().deletePromotion(promotion(gone)));
    Q_UNUSED(first);

    const SyncResult r = push();
    EXPECT_EQ(r.message, std::nullopt);
    EXPECT_EQ(wait(service->pendingCount()), 0);

    const auto lists = standIn.records("/sales/price-lists");
    ASSERT_EQ(lists.size(), 2u);
    std::map<QString, bool> defaults;
    for (const auto& l : lists)
        defaults[l.body.value(u"name"_s).toString()] = l.body.value(u"isDefault"_s).toBool();
    EXPECT_EQ(defaults, (std::map<QString, bool>{{u"First"_s, false}, {u"Second"_s, true}}))
        << "the server clears the old default itself; this device sends only the new one";
    const auto promos = standIn.records("/sales/promotions");
    // Gone was created and deleted before the push, so its absence here shows that neither step
    // was sent.
    ASSERT_EQ(promos.size(), 1u);
    EXPECT_EQ(promos[0].body.value(u"name"_s).toString(), u"Ten"_s);
    // The fallback is true, so a body without isActive fails the check: the server must have been
    // told false explicitly.
    EXPECT_FALSE(promos[0].body.value(u"isActive"_s).toBool(true));
    const auto targets = standIn.records("/sales/targets");
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_DOUBLE_EQ(targets[0].body.value(u"targetAmount"_s).toDouble(), 2500);
    // The push has to write the server's id back into the local row; later edits name the record
    // by it. A null id and an empty one both fail.
    EXPECT_FALSE(target(t).remoteId.value_or(QString()).isEmpty());
    EXPECT_FALSE(promotion(promo).remoteId.value_or(QString()).isEmpty());
}

// A list that the pull brings as the default takes the flag from the lists here, in
// the same transaction; a list whose own change is unsent keeps it, and the server,
// once told, clears the other one, which the next pull brings home.
TEST_F(PricingRepositoryTest, ThePullKeepsOneDefaultList)
{
    const auto serverList = [](const char* name, bool isDefault) {
        return QJsonObject{{u"name"_s, QString::fromLatin1(name)}, {u"isDefault"_s, isDefault}, {u"isActive"_s, true}};
    };
    standIn.seedWrite("/sales/price-lists", "srv-a", serverList("Retail", true));
    standIn.seedWrite("/sales/price-lists", "srv-b", serverList("Dealers", false));
    ASSERT_EQ(wait(service->pullFromServer()).message, std::nullopt);
    const auto isDefault = [this](const QString& name) {
        // Pulled rows get local ids that the test does not know, so they are looked up by name.
        return scalar(u"SELECT is_default FROM price_lists WHERE name = ?"_s, {name}).toBool();
    };
    ASSERT_TRUE(isDefault(u"Retail"_s));

    // A page that holds only the new default's change.
    standIn.putRow("price_lists", "srv-b",
        QJsonObject{{u"name"_s, u"Dealers"_s}, {u"is_default"_s, true}, {u"is_active"_s, true}});
    // The change for srv-b says nothing about Retail, so Retail's flag can only be cleared by the
    // pull itself, on seeing a new default arrive.
    ASSERT_EQ(wait(service->pullFromServer()).message, std::nullopt);
    EXPECT_FALSE(isDefault(u"Retail"_s));
    EXPECT_TRUE(isDefault(u"Dealers"_s));

    // Made default here and not sent yet: it stays the default through a pull that
    // names another one.
    const qint64 mine = wait(repo().createPriceList(true, u"Eid"_s, std::nullopt));
    standIn.seedWrite("/sales/price-lists", "srv-a", serverList("Retail", true));
    ASSERT_EQ(wait(service->pullFromServer()).message, std::nullopt);
    // Retail arrives with the flag set and must lose to the unsent Eid. Dealers had already lost
    // its flag when Eid was created, so Eid is the single default again.
    EXPECT_TRUE(list(mine).isDefault);
    EXPECT_FALSE(isDefault(u"Retail"_s));
    EXPECT_FALSE(isDefault(u"Dealers"_s));

    // Sent: the server moves its default to it, and the pull agrees.
    ASSERT_EQ(push().message, std::nullopt);
    ASSERT_EQ(wait(service->pullFromServer()).message, std::nullopt);
    EXPECT_TRUE(list(mine).isDefault);
    // Counts over the whole table, so a second default under any name would show.
    EXPECT_EQ(count(u"price_lists WHERE is_default = 1"_s), 1);
    std::map<QString, bool> server;
    for (const auto& r : standIn.records("/sales/price-lists"))
        server[r.body.value(u"name"_s).toString()] = r.body.value(u"isDefault"_s).toBool();
    EXPECT_EQ(server, (std::map<QString, bool>{{u"Dealers"_s, false}, {u"Eid"_s, true}, {u"Retail"_s, false}}));
}

// Should two lists ever carry the flag, the cart reads the same one every time: the one
// made first, its slabs by minimum quantity.
TEST_F(PricingRepositoryTest, DefaultSlabsReadOneListInAFixedOrder)
{
    const qint64 first = wait(repo().createPriceList(true, u"First"_s, std::nullopt));
    const qint64 second = wait(repo().createPriceList(false, u"Second"_s, std::nullopt));
    // The second list's slab is stored before the others and has the lowest minimum, so it would
    // show up if slabs were taken from both lists or from whichever was stored first.
    wait(repo().addSlab(second, 7, u"Tea"_s, 1, 70));
    // The first list's slabs go in as 10, 1, 5, so neither insertion order nor its reverse gives
    // the expected 1, 5, 10.
    wait(repo().addSlab(first, 7, u"Tea"_s, 10, 90));
    wait(repo().addSlab(first, 7, u"Tea"_s, 1, 100));
    wait(repo().addSlab(first, 7, u"Tea"_s, 5, 95));
    // Set by direct SQL because the repository moves the flag and would not leave two lists with
    // it.
    exec(u"UPDATE price_lists SET is_default = 1"_s);
    std::vector<double> mins;
    for (const PriceListItem& s : wait(repo().defaultListItems())) {
        EXPECT_EQ(s.priceListId, first);
        mins.push_back(s.minQty);
    }
    EXPECT_EQ(mins, (std::vector<double>{1, 5, 10}));
}

// A server record with every field set comes home through the pull; one edit goes back
// and the server's record differs in that field alone.
TEST_F(PricingRepositoryTest, EditsRoundTripChangingOneFieldEach)
{
    const QJsonObject serverList{{u"id"_s, u"srv-l"_s}, {u"name"_s, u"Dealers"_s}, {u"nameBn"_s, u"ডিলার"_s},
        {u"notes"_s, u"Net 30"_s}, {u"isDefault"_s, false}, {u"isActive"_s, true}};
    const QJsonObject serverPromo{{u"id"_s, u"srv-o"_s}, {u"name"_s, u"Winter"_s}, {u"nameBn"_s, u"শীত"_s},
        {u"type"_s, u"buy_x_get_y"_s}, {u"buyQty"_s, 3}, {u"getQty"_s, 1}, {u"value"_s, 0}, {u"minAmount"_s, 200},
        {u"startDate"_s, u"2025-01-01T00:00:00Z"_s}, {u"endDate"_s, u"2025-12-31T00:00:00Z"_s}, {u"isActive"_s, true}};
    const QJsonObject serverTarget{{u"id"_s, u"srv-t"_s}, {u"periodMonth"_s, u"2025-06"_s}, {u"targetAmount"_s, 40000},
        {u"salespersonName"_s, u""_s}};
    // Each entry pairs a server collection with the table name and body of its record, so one loop
    // can fill both forms below.
    const std::vector<std::pair<std::string, std::pair<std::string, QJsonObject>>> seeded{
        {"/sales/price-lists", {"price_lists", serverList}}, {"/sales/promotions", {"promotions", serverPromo}},
        {"/sales/targets", {"sales_targets", serverTarget}}};
    for (const auto& [collection, tableAndBody] : seeded) {
        const QJsonObject& body = tableAndBody.second;
        // The same record is seeded twice: here under the keys that pushes write, and through
        // putRow as the table row that the pull reads, with keys such as nameBn turned into snake
        // case.
        standIn.seedRecord(collection, body.value(u"id"_s).toString().toStdString(), body);
        QJsonObject row;
        for (auto it = body.begin(); it != body.end(); ++it)
            row.insert(SyncStandIn::snakeKey(it.key()), it.value());
        standIn.putRow(tableAndBody.first, body.value(u"id"_s).toString().toStdString(), row);
    }
    ASSERT_EQ(wait(service->pullFromServer()).message, std::nullopt);
    const auto lists = wait(db->select(db->priceLists()));
    const auto promos = wait(db->select(db->promotions()));
    const auto targets = wait(db->select(db->salesTargets()));
    // These sizes are asserted, not just expected, because the first elements are used without
    // further checks.
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(promos.size(), 1u);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(promos[0].buyQty, 3);

    // The bodies are copied before the edits, so the later push cannot change what they are
    // compared with.
    const QJsonObject listBefore = standIn.record("srv-l")->body;
    const QJsonObject promoBefore = standIn.record("srv-o")->body;
    const QJsonObject targetBefore = standIn.record("srv-t")->body;
    wait(repo().setDefault(lists[0]));
    wait(repo().setPromotionActive(promos[0], false));
    // The month matches the pulled target, so this edits it. The empty salesperson equals the
    // seeded one, which leaves the amount as the one difference.
    wait(repo().setTarget(u"2025-06"_s, u""_s, 45000));
    ASSERT_EQ(push().message, std::nullopt);
    EXPECT_EQ(differingKeys(listBefore, standIn.record("srv-l")->body), QStringList{u"isDefault"_s});
    EXPECT_EQ(differingKeys(promoBefore, standIn.record("srv-o")->body), QStringList{u"isActive"_s});
    EXPECT_EQ(differingKeys(targetBefore, standIn.record("srv-t")->body), QStringList{u"targetAmount"_s});
}

// A change that names only what changed leaves the rest of the local record alone.
TEST_F(PricingRepositoryTest, APartialChangeKeepsWhatItLeavesOut)
{
    // The flags are the opposite of what a plain new record would have, default on and active off,
    // so a later change that reset omitted fields would be noticed.
    standIn.putRow("price_lists", "srv-l",
        QJsonObject{{u"id"_s, u"srv-l"_s}, {u"name"_s, u"Dealers"_s}, {u"notes"_s, u"Net 30"_s}, {u"is_default"_s, true},
            {u"is_active"_s, false}});
    standIn.putRow("promotions", "srv-o",
        QJsonObject{{u"id"_s, u"srv-o"_s}, {u"name"_s, u"Winter"_s}, {u"type"_s, u"flat"_s}, {u"value"_s, 30},
            {u"min_amount"_s, 500}, {u"is_active"_s, false}});
    standIn.putRow("sales_targets", "srv-t",
        QJsonObject{{u"id"_s, u"srv-t"_s}, {u"period_month"_s, u"2025-06"_s}, {u"target_amount"_s, 40000},
            {u"salesperson_name"_s, u"Rahim"_s}});
    ASSERT_EQ(wait(service->pullFromServer()).message, std::nullopt);
    // Each second change carries the id and one field. The pull has to merge it into the existing
    // row, not build a new record from it.
    standIn.putRow("price_lists", "srv-l", QJsonObject{{u"id"_s, u"srv-l"_s}, {u"name"_s, u"Dealers 2"_s}});
    standIn.putRow("promotions", "srv-o", QJsonObject{{u"id"_s, u"srv-o"_s}, {u"value"_s, 35}});
    standIn.putRow("sales_targets", "srv-t", QJsonObject{{u"id"_s, u"srv-t"_s}, {u"target_amount"_s, 45000}});
    ASSERT_EQ(wait(service->pullFromServer()).message, std::nullopt);
    // Found by the server's id, since the local id was assigned during the pull.
    const PriceList l = wait(db->selectOne(db->priceLists(), u"WHERE remote_id = 'srv-l'"_s));
    EXPECT_EQ(l.name, u"Dealers 2"_s);
    EXPECT_EQ(l.notes, u"Net 30"_s);
    EXPECT_TRUE(l.isDefault);
    EXPECT_FALSE(l.isActive);
    const Promotion o = wait(db->selectOne(db->promotions(), u"WHERE remote_id = 'srv-o'"_s));
    EXPECT_DOUBLE_EQ(o.value, 35);
    EXPECT_EQ(o.type, u"flat"_s);
    // The value moved from 30 to 35 while the minimum of 500, absent from the change, stays and
    // does not fall back to 0.
    EXPECT_DOUBLE_EQ(o.minAmount, 500);
    EXPECT_FALSE(o.isActive);
    const SalesTarget t = wait(db->selectOne(db->salesTargets(), u"WHERE remote_id = 'srv-t'"_s));
    EXPECT_DOUBLE_EQ(t.targetAmount, 45000);
    EXPECT_EQ(t.periodMonth, u"2025-06"_s);
    EXPECT_EQ(t.salespersonName, u"Rahim"_s);
}

} // namespace pricing_repository_test
} // namespace brovan::test
