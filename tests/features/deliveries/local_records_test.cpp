// Deliveries, leads, projects and to-dos on a real encrypted file against the loopback
// stand-in: what each write stores and queues, what reaches the server and in which
// order, the summaries, lead conversion and the local-only to-do list.
#include "deliveries_test_env.h"
#include "features/deliveries/data/delivery_repository.h"
#include "features/deliveries/data/lead_repository.h"
#include "features/deliveries/data/todo_service.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace local_records_test {

using test::wait;

class LocalRecordsTest : public test::DeliveriesTest {
protected:
    // Each call builds a new repository over the fixture's one database, so what carries over
    // between two calls in a test lives in the database and not in the object. The temporary lasts
    // to the end of the full expression, which keeps it alive while wait() runs.
    DeliveryRepository deliveries() { return DeliveryRepository(*database); }
    LeadRepository leads() { return LeadRepository(*database); }
    ProjectRepository projects() { return ProjectRepository(*database); }
    TodoService todos() { return TodoService(*database); }
    // Phone and address are fixed and the charge is 0, so by default the payload holds just the
    // three recipient texts.
    qint64 delivery(const QString& name, double cod = 0, const QString& area = {})
    {
        return wait(deliveries().createDelivery(
            NewDelivery{name, u"01711-000000"_s, u"Mirpur 10"_s, area, QString(), cod, 0}));
    }
    // Sets three fields and leaves the others as NewLead makes them; tests that need an e-mail or
    // notes fill a NewLead themselves.
    qint64 lead(const QString& name, const QString& phone = {}, double value = 0)
    {
        NewLead l;
        l.name = name;
        l.phone = phone;
        l.estimatedValue = value;
        return wait(leads().createLead(l));
    }
    // The requests the stand-in received below "/api", as "METHOD path".
    std::vector<std::string> writesTo(const std::string& prefix)
    {
        std::vector<std::string> out;
        // GETs are dropped so that pulls do not mix with the writes. The match is on a prefix, so
        // "/delivery" also takes in the status and driver paths below it, and substr(4) cuts
        // "/api": a POST to "/api/delivery" is listed as "POST /delivery".
        for (const auto& r : server.requests())
            if (r.method != "GET" && r.path.find("/api" + prefix) == 0)
                out.push_back(r.method + " " + r.path.substr(4));
        return out;
    }
    // Each call reads the row anew. A copy taken before a push therefore still lacks the server
    // id, and tests take a second copy to see it.
    Delivery deliveryRow(qint64 id) { return wait(database->selectOne(DeliveriesTable(), u"WHERE id = ?"_s, {id})); }
    Lead leadRow(qint64 id) { return wait(database->selectOne(LeadsTable(), u"WHERE id = ?"_s, {id})); }
    Project projectRow(qint64 id) { return wait(database->selectOne(ProjectsTable(), u"WHERE id = ?"_s, {id})); }
    // A table name cannot be bound as an SQL parameter, so it is joined into the text; pass a
    // literal from the test, not data.
    int rows(const QString& table) { return value(u"SELECT COUNT(*) FROM "_s + table).toInt(); }
};

TEST_F(LocalRecordsTest, DeliveryPayloadLeavesOutEmptyTextsAndAmountsNotAboveZero)
{
    const qint64 plain = wait(deliveries().createDelivery(NewDelivery{u"Rahim"_s, u"017"_s, u"Road 4"_s, {}, {}, 0, 0}));
    // A negative amount beside a charge of 60 shows both outcomes in one payload: codAmount is
    // left out and deliveryCharge is kept.
    const qint64 owed = wait(deliveries().createDelivery(
        NewDelivery{u"Karim"_s, u"018"_s, u"Road 5"_s, u"Mirpur"_s, u"fragile"_s, -50, 60}));
    const auto q = queue();
    ASSERT_EQ(q.size(), 2u);
    // QJsonObject::keys() returns the keys sorted, so the expected lists are alphabetical and say
    // nothing about the order in which the payload was filled.
    EXPECT_EQ(payloadOf(q[0]).keys(), (QStringList{u"recipientAddress"_s, u"recipientName"_s, u"recipientPhone"_s}));
    EXPECT_EQ(payloadOf(q[1]).keys(), (QStringList{u"area"_s, u"deliveryCharge"_s, u"notes"_s, u"recipientAddress"_s,
                                          u"recipientName"_s, u"recipientPhone"_s}));
    // value_or() turns a missing id into an empty text, so a missing and an empty request id both
    // fail here.
    EXPECT_FALSE(q[0].clientRequestId.value_or(QString()).isEmpty());
    const Delivery a = deliveryRow(plain);
    // The row keeps an empty text where the payload has no key at all; the two must not be taken
    // for each other when a payload is built from a row.
    EXPECT_EQ(a.area, std::optional<QString>(u""_s));
    EXPECT_EQ(a.notes, std::optional<QString>(u""_s));
    EXPECT_EQ(a.status, u"pending"_s);
    EXPECT_EQ(deliveryRow(owed).codAmount, -50) << "stored as given, left out of the payload";
}

TEST_F(LocalRecordsTest, OfflineDeliveryGoesAsCreateThenStatusThenDriverOnceEach)
{
    const qint64 id = delivery(u"Rahim"_s, 500);
    EXPECT_TRUE(wait(deliveries().setStatus(id, u"dispatched"_s)));
    EXPECT_TRUE(wait(deliveries().assignDriver(id, u"  Karim  "_s, u"  "_s)));
    const Delivery local = deliveryRow(id);
    // assignDriver() trims both texts, and a phone of blanks ends as null, not as the empty text
    // that createDelivery() stores for a missing area.
    EXPECT_EQ(local.driverName, std::optional<QString>(u"Karim"_s));
    EXPECT_EQ(local.driverPhone, std::nullopt);
    const auto q = queue();
    ASSERT_EQ(q.size(), 3u) << "the status and the driver wait behind the CREATE";
    // Comparing the whole object also proves that no driverPhone key is sent for the blank phone.
    EXPECT_EQ(payloadOf(q[2]), (QJsonObject{{u"driverName"_s, u"Karim"_s}}));

    pushAll();
    const Delivery pushed = deliveryRow(id);
    ASSERT_TRUE(pushed.remoteId.has_value());
    // The server id exists only after the push, and the ASSERT above keeps this dereference from
    // running without one.
    const std::string sid = pushed.remoteId->toStdString();
    // The order is part of the check: both PATCH paths contain the id that the POST's answer
    // brings, so neither can go before it.
    EXPECT_EQ(writesTo("/delivery"), (std::vector<std::string>{"POST /delivery", "PATCH /delivery/" + sid + "/status",
                                         "PATCH /delivery/" + sid + "/driver"}));
    // From here on this local hides the fixture's member of the same name; writesTo() is a member
    // function and still reads the fixture's one.
    const QJsonObject server = standIn.record(sid)->body;
    EXPECT_EQ(server.value(u"status"_s).toString(), u"dispatched"_s);
    EXPECT_EQ(server.value(u"driverName"_s).toString(), u"Karim"_s);
    EXPECT_FALSE(server.contains(u"driverPhone"_s));
    pushAll();
    EXPECT_EQ(writesTo("/delivery").size(), 3u) << "nothing is sent twice";

    // Deleting it now queues a DELETE under its server id.
    EXPECT_EQ(wait(deliveries().deleteDelivery(id)), 1);
    pushAll();
    EXPECT_FALSE(standIn.record(sid).has_value());
}

TEST_F(LocalRecordsTest, DeliveryDeletedBeforeItsPushNeverReachesTheServer)
{
    const qint64 id = delivery(u"Rahim"_s);
    wait(deliveries().setStatus(id, u"cancelled"_s));
    wait(deliveries().assignDriver(id, u"Karim"_s, u"019"_s));
    // The return value counts the removed deliveries: 1 here, and 0 for the second call further
    // down.
    EXPECT_EQ(wait(deliveries().deleteDelivery(id)), 1);
    EXPECT_TRUE(queue().empty()) << "the CREATE and its status and driver rows are withdrawn";
    // Push and pull cover both ways the record could survive: a leftover queue row would show as a
    // request, a copy on the server as a row coming back.
    pushAll();
    pullAll();
    EXPECT_TRUE(writesTo("/delivery").empty());
    EXPECT_EQ(rows(u"deliveries"_s), 0) << "the deleted delivery does not come back";
    // An id without a row is an ordinary outcome and not an error: the delete reports 0 and the
    // status change false.
    EXPECT_EQ(wait(deliveries().deleteDelivery(id)), 0);
    EXPECT_FALSE(wait(deliveries().setStatus(id, u"pending"_s)));
}

TEST_F(LocalRecordsTest, SummariesCountWhatThePartsCount)
{
    // summarise() is static and takes plain rows, so records built in memory with the two fields
    // set here are enough.
    auto d = [](const QString& status, double cod) {
        Delivery x;
        x.status = status;
        x.codAmount = cod;
        return x;
    };
    const auto ds = DeliveryRepository::summarise({d(u"pending"_s, 500), d(u"dispatched"_s, 300), d(u"delivered"_s, 200),
        d(u"returned"_s, 100), d(u"cancelled"_s, 50)});
    EXPECT_EQ(ds.active, 2);
    EXPECT_EQ(ds.delivered, 1);
    // 500 + 300 = 800: pending and dispatched still count, while delivered, returned and cancelled
    // add nothing.
    EXPECT_DOUBLE_EQ(ds.pendingCod, 800);
    EXPECT_EQ(DeliveryRepository::summarise({d(u"in_transit"_s, 10)}).active, 1) << "an unknown status is active";

    auto p = [](const QString& status, double budget) {
        Project x;
        x.status = status;
        x.budget = budget;
        return x;
    };
    const auto ps = ProjectRepository::summarise({p(u"planning"_s, 1000), p(u"active"_s, 2000), p(u"on_hold"_s, 500),
        p(u"completed"_s, 4000), p(u"cancelled"_s, 800), p(u"archived"_s, 70)});
    // Planning, active and on_hold make the three, with 1000 + 2000 + 500 = 3500. Completed,
    // cancelled and the unlisted "archived" stay out, so an unknown status is not active here,
    // unlike in the delivery summary.
    EXPECT_EQ(ps.active, 3);
    EXPECT_DOUBLE_EQ(ps.budget, 3500);

    auto l = [](const QString& stage, double value) {
        Lead x;
        x.stage = stage;
        x.estimatedValue = value;
        return x;
    };
    const auto ls = LeadRepository::summarise({l(u"new"_s, 1000), l(u"proposal"_s, 2500), l(u"won"_s, 4000), l(u"lost"_s, 900)});
    // New and proposal are open, 1000 + 2500 = 3500. The won lead counts only in its own number
    // and the lost one in neither.
    EXPECT_EQ(ls.open, 2);
    EXPECT_DOUBLE_EQ(ls.openValue, 3500);
    EXPECT_EQ(ls.won, 1);
    // An empty list has to give zeros, not unset numbers.
    const auto none = LeadRepository::summarise({});
    EXPECT_EQ(none.open + none.won, 0);
    EXPECT_EQ(none.openValue, 0);
}

TEST_F(LocalRecordsTest, LeadPayloadAndStageWaitForTheCreate)
{
    const qint64 id = lead(u"Nasir Traders"_s);
    // estimatedValue goes even at 0, where a delivery's amounts are left out, and source goes
    // although the test sets none.
    EXPECT_EQ(payloadOf(queue()[0]).keys(), (QStringList{u"estimatedValue"_s, u"name"_s, u"source"_s}));
    EXPECT_EQ(leadRow(id).phone, std::optional<QString>(u""_s));
    wait(leads().setStage(id, u"proposal"_s));
    pushAll();
    const std::string sid = leadRow(id).remoteId->toStdString();
    // The stage is a PATCH of its own after the POST, since its path needs the server id.
    EXPECT_EQ(writesTo("/crm/leads"), (std::vector<std::string>{"POST /crm/leads", "PATCH /crm/leads/" + sid + "/stage"}));
    EXPECT_EQ(standIn.record(sid)->body.value(u"stage"_s).toString(), u"proposal"_s);

    const qint64 dropped = lead(u"Gone"_s);
    wait(leads().setStage(dropped, u"lost"_s));
    EXPECT_EQ(wait(leads().deleteLead(dropped)), 1);
    pushAll();
    // The one record is the first lead; the dropped one took its CREATE and its stage row with it.
    EXPECT_EQ(standIn.records("/crm/leads").size(), 1u) << "a lead deleted before its push never arrives";
}

TEST_F(LocalRecordsTest, ConversionMatchesByTrimmedPhoneThenExactNameElseMakesOneContact)
{
    // The contact's name differs from the lead's below, so a match can come from the phone alone.
    const qint64 supplier = insertCustomer(u"Padma Supply"_s, u"01811-222333"_s, {}, u"supplier"_s);
    const qint64 named = insertCustomer(u"Rupa Store"_s);

    // By trimmed phone, whatever the name; a supplier counts.
    const qint64 byPhone = lead(u"Someone else"_s, u"  01811-222333 "_s);
    const LeadConversion a = wait(leads().convertToCustomer(byPhone));
    EXPECT_EQ(a.contactId, supplier);
    EXPECT_FALSE(a.created);
    EXPECT_EQ(leadRow(byPhone).stage, u"won"_s);

    // By the exact name; a trailing blank or another case does not match.
    const qint64 byName = lead(u"Rupa Store"_s, u"  "_s);
    // The lead's phone is two blanks. Trimmed, it counts as no phone, and the search falls through
    // to the name.
    EXPECT_EQ(wait(leads().convertToCustomer(byName)).contactId, named);
    // Each near miss must make a contact of its own, which adds two to the total checked at the
    // end.
    for (const QString& other : {u"Rupa Store "_s, u"rupa store"_s}) {
        const qint64 miss = lead(other);
        const LeadConversion made = wait(leads().convertToCustomer(miss));
        EXPECT_TRUE(made.created) << other.toStdString();
        EXPECT_NE(made.contactId, named);
    }

    // A new contact, with its CREATE, once: the second run finds it.
    const qint64 fresh = lead(u"Hena Begum"_s, u"01999-000111"_s, 1200);
    const LeadConversion first = wait(leads().convertToCustomer(fresh));
    EXPECT_TRUE(first.created);
    // The same lead is converted again: its phone now finds the contact made by the first run, so
    // nothing is created.
    const LeadConversion second = wait(leads().convertToCustomer(fresh));
    EXPECT_FALSE(second.created);
    EXPECT_EQ(second.contactId, first.contactId);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM customers WHERE name = 'Hena Begum'"_s).toInt(), 1);
    EXPECT_EQ(value(u"SELECT phone FROM customers WHERE id = ?"_s, {first.contactId}).toString(), u"01999-000111"_s);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM sync_queues WHERE entity_type = 'Customer' AND local_id = ?"_s,
                  {first.contactId}).toInt(), 1);
    // The stage went to won once: the second run left the won lead alone.
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM sync_queues WHERE entity_type = 'LeadStage' AND local_id = ?"_s, {fresh}).toInt(), 1);

    pushAll();
    // Two contacts from the near misses and one for Hena Begum. The two put in with
    // insertCustomer() are not among them.
    EXPECT_EQ(standIn.records("/accounting/contacts").size(), 3u) << "the made contacts reach the server";
}

// The contact a conversion makes is sent with the lead's phone, e-mail and notes only
// where the lead has them: a lead keeps a missing one as an empty text.
TEST_F(LocalRecordsTest, AConvertedLeadSendsOnlyTheTextsItHas)
{
    struct Case {
        const char* what;
        QString phone, email, notes;
        QJsonObject sent; // the texts in the contact's CREATE
    };
    const std::vector<Case> cases = {
        {"none", {}, {}, {}, {}},
        {"a phone of blanks is none", u"   "_s, {}, {}, {}},
        {"all three", u" 01711-000222 "_s, u"hena@shop.bd"_s, u"Pays on Thursdays"_s,
            QJsonObject{{u"phone"_s, u"01711-000222"_s}, {u"email"_s, u"hena@shop.bd"_s}, {u"notes"_s, u"Pays on Thursdays"_s}}},
        {"an e-mail only", {}, u"rupa@shop.bd"_s, {}, QJsonObject{{u"email"_s, u"rupa@shop.bd"_s}}},
    };
    // The counter gives each lead its own name. With a shared name, a later case without a phone
    // would match the contact of an earlier one and created would be false.
    int n = 0;
    for (const Case& c : cases) {
        NewLead l;
        l.name = u"Lead %1"_s.arg(++n);
        l.phone = c.phone;
        l.email = c.email;
        l.notes = c.notes;
        const qint64 id = wait(leads().createLead(l));
        const LeadConversion made = wait(leads().convertToCustomer(id));
        ASSERT_TRUE(made.created) << c.what;
        const auto queued = queue();
        // Nothing is pushed inside the loop, so the queue still holds the rows of earlier cases.
        // Type and local id are both needed, as local ids of different tables can coincide.
        const auto create = std::find_if(queued.begin(), queued.end(), [&](const SyncQueue& q) {
            return q.entityType == u"Customer"_s && q.localId == made.contactId;
        });
        ASSERT_NE(create, queued.end()) << c.what;
        const QJsonObject payload = payloadOf(*create);
        EXPECT_EQ(payload.value(u"name"_s).toString(), l.name) << c.what;
        EXPECT_EQ(payload.value(u"contactType"_s).toString(), u"customer"_s) << c.what;
        // Only the three optional texts are gathered, so the comparison catches a missing key as
        // well as one sent without need.
        QJsonObject texts;
        for (const QString& key : {u"phone"_s, u"email"_s, u"notes"_s})
            if (payload.contains(key))
                texts.insert(key, payload.value(key));
        EXPECT_EQ(texts, c.sent) << c.what;
    }
    pushAll();
    EXPECT_EQ(standIn.records("/accounting/contacts").size(), cases.size());
}

TEST_F(LocalRecordsTest, ProjectPayloadDatesAndAClientPushedLaterCarriesItsServerId)
{
    const qint64 bare = wait(projects().createProject(NewProject{u"Shop fit-out"_s, std::nullopt, 0, std::nullopt, std::nullopt}));
    // Comparing the whole object shows that missing dates and a missing client leave no key, while
    // a budget of 0 is sent.
    EXPECT_EQ(payloadOf(queue()[0]), (QJsonObject{{u"name"_s, u"Shop fit-out"_s}, {u"budget"_s, 0}}));
    EXPECT_EQ(projectRow(bare).status, u"planning"_s);

    // The client is made here and not pushed yet; the project's push waits for it.
    const qint64 client = wait(database->transaction([](DbConnection& c) {
        const qint64 id = c.insert(CustomersCompanion::insert(u"Meghna Builders"_s));
        SyncHelpers::enqueueCreate(c, u"Customer"_s, id, QJsonObject{{u"name"_s, u"Meghna Builders"_s}});
        return id;
    }));
    const qint64 id = wait(projects().createProject(
        NewProject{u"Warehouse"_s, client, 2500.75, QDate(2026, 3, 5), QDate(2026, 2, 1)}));
    const QJsonObject queued = payloadOf(queue().back());
    // The client has no server id yet, and a local id would mean nothing to the server, so the
    // payload leaves the link out and the local row keeps it.
    EXPECT_FALSE(queued.contains(u"customerId"_s));
    EXPECT_EQ(queued.value(u"startDate"_s).toString(), u"2026-03-05"_s);
    EXPECT_EQ(queued.value(u"endDate"_s).toString(), u"2026-02-01"_s) << "an end before the start goes unchanged";
    EXPECT_EQ(projectRow(id).customerId, std::optional<qint64>(client));
    wait(projects().setStatus(id, u"active"_s));

    pushAll();
    // The second push gives rows that had to wait for another record in the first one a further
    // turn.
    pushAll();
    const Project pushed = projectRow(id);
    ASSERT_TRUE(pushed.remoteId.has_value());
    const QJsonObject server = standIn.record(pushed.remoteId->toStdString())->body;
    const QString clientServerId = value(u"SELECT remote_id FROM customers WHERE id = ?"_s, {client}).toString();
    ASSERT_FALSE(clientServerId.isEmpty());
    // The server must hold the client's server id, which was not known when the project was
    // queued.
    EXPECT_EQ(server.value(u"customerId"_s).toString(), clientServerId);
    EXPECT_EQ(server.value(u"status"_s).toString(), u"active"_s) << "a status set before the push is not lost";

    const qint64 dropped = wait(projects().createProject(NewProject{u"Dropped"_s, std::nullopt, 10, std::nullopt, std::nullopt}));
    wait(projects().deleteProject(dropped));
    pushAll();
    // Two projects arrived, the bare one and the warehouse; the third was deleted before its push.
    EXPECT_EQ(standIn.records("/projects").size(), 2u);
}

TEST_F(LocalRecordsTest, EditsOfPulledRecordsChangeTheirOneFieldOnTheServer)
{
    wait(database->run([](DbConnection& c) {
        SyncClientStateDao::setCursor(c, 0);
        SyncClientStateDao::markSeeded(c);
    }));
    // Nearly all fields carry a value of their own, so one that a later edit drops or resets shows
    // up as a differing key.
    standIn.seedWrite("/delivery", "srv-d1", QJsonObject{{u"trackingCode"_s, u"TRK-1"_s}, {u"recipientName"_s, u"Rahim"_s},
        {u"recipientPhone"_s, u"017"_s}, {u"recipientAddress"_s, u"Road 1"_s}, {u"area"_s, u"Mirpur"_s}, {u"codAmount"_s, 500},
        {u"deliveryCharge"_s, 60}, {u"status"_s, u"pending"_s}, {u"notes"_s, u"call first"_s},
        {u"driverName"_s, u"Karim"_s}, {u"driverPhone"_s, u"019"_s}});
    standIn.seedWrite("/crm/leads", "srv-l1", QJsonObject{{u"name"_s, u"Nasir"_s}, {u"phone"_s, u"015"_s},
        {u"email"_s, u"n@x.co"_s}, {u"source"_s, u"referral"_s}, {u"productInterest"_s, u"rice"_s}, {u"stage"_s, u"new"_s},
        {u"estimatedValue"_s, 900}, {u"notes"_s, u"met at fair"_s}});
    standIn.seedWrite("/projects", "srv-p1", QJsonObject{{u"code"_s, u"PRJ-1"_s}, {u"name"_s, u"Fit-out"_s}, {u"budget"_s, 5000},
        {u"startDate"_s, u"2026-03-01"_s}, {u"endDate"_s, u"2026-04-01"_s}, {u"status"_s, u"planning"_s}});
    // These copies are the baseline and have to be taken before the edits are pushed.
    const QJsonObject d0 = standIn.record("srv-d1")->body;
    const QJsonObject l0 = standIn.record("srv-l1")->body;
    const QJsonObject p0 = standIn.record("srv-p1")->body;
    pullAll();
    const qint64 d = value(u"SELECT id FROM deliveries WHERE remote_id = 'srv-d1'"_s).toLongLong();
    const qint64 l = value(u"SELECT id FROM leads WHERE remote_id = 'srv-l1'"_s).toLongLong();
    const qint64 p = value(u"SELECT id FROM projects WHERE remote_id = 'srv-p1'"_s).toLongLong();
    // A lookup that finds no row gives 0, and a single 0 makes the product 0, so one check covers
    // the three ids.
    ASSERT_GT(d * l * p, 0);
    const Delivery before = deliveryRow(d);
    wait(deliveries().setStatus(d, u"delivered"_s));
    wait(leads().setStage(l, u"contacted"_s));
    wait(projects().setStatus(p, u"active"_s));
    // The expected row is the old one with one field changed; comparing whole rows catches a write
    // that touches another column.
    Delivery expected = before;
    expected.status = u"delivered"_s;
    EXPECT_EQ(deliveryRow(d), expected) << "the local write changes the status alone";
    pushAll();
    EXPECT_EQ(test::differingKeys(d0, standIn.record("srv-d1")->body), QStringList{u"status"_s});
    EXPECT_EQ(test::differingKeys(l0, standIn.record("srv-l1")->body), QStringList{u"stage"_s});
    EXPECT_EQ(test::differingKeys(p0, standIn.record("srv-p1")->body), (QStringList{u"status"_s}));
}

TEST_F(LocalRecordsTest, TodosStayOnThisDevice)
{
    // Taken in whole seconds, like the value compared below, so a to-do made within the same
    // second still passes.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    wait(todos().createTodo(u"Count the till"_s, std::nullopt, u"medium"_s, std::nullopt));
    wait(todos().createTodo(u"Call supplier"_s, u"about oil"_s, u"high"_s, qint64(42)));
    auto all = wait(database->select(TodosTable(), u"ORDER BY id"_s));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].description, std::nullopt);
    EXPECT_FALSE(all[0].isCompleted);
    EXPECT_EQ(all[0].dueDate, std::nullopt);
    // Null until the first change, which is what tells an untouched to-do from one switched on and
    // off again.
    EXPECT_EQ(all[0].updatedAt, std::nullopt);
    EXPECT_EQ(all[0].remoteId, std::nullopt);
    EXPECT_GE(all[0].createdAt.toSecsSinceEpoch(), before);
    EXPECT_EQ(all[1].assignedToId, std::optional<qint64>(42));
    EXPECT_EQ(all[1].priority, u"high"_s);

    wait(todos().toggleTodoStatus(all[0].id, true));
    // The flag is back where it began, so only updatedAt can show that the toggles were written.
    wait(todos().toggleTodoStatus(all[0].id, false));
    const Todo toggled = wait(database->selectOne(TodosTable(), u"WHERE id = ?"_s, {all[0].id}));
    EXPECT_FALSE(toggled.isCompleted);
    EXPECT_TRUE(toggled.updatedAt.has_value());
    wait(todos().deleteTodo(all[1].id));
    // Deleting twice and toggling an id that has no row must pass quietly and leave the one
    // remaining to-do alone.
    wait(todos().deleteTodo(all[1].id));
    wait(todos().toggleTodoStatus(999, true));
    EXPECT_EQ(rows(u"todos"_s), 1);
    EXPECT_TRUE(queue().empty()) << "no to-do is ever queued";
    pushAll();
    EXPECT_EQ(rows(u"todos"_s), 1);
}

} // namespace local_records_test
} // namespace brovan
