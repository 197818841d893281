// The contacts store on a real encrypted file and the stand-in: what it queues, what it
// refuses to queue, and what reaches the server when the network misbehaves.
#include "features/contacts/contacts_test_env.h"

#include "core/sync/status/sync_result.h"
#include "features/contacts/providers/live_contacts.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace contact_store_test {

// Checks the contacts store from the local write to the server: how a row becomes a payload, which
// outbox entries a write leaves, and what arrives after a push. Most tests write through the
// repository or the service on top of it and then read the queue back in order. Others follow the
// live list as rows are added, or let a write fail and check that rows and queue are as before.
// Entries pile up within a test until a push, so the expected counts include the earlier ones.
class ContactStore : public ContactsTest { };

TEST_F(ContactStore, PayloadTable)
{
    // One row of the table: the local type and terms that go in, and the JSON values expected to
    // come out.
    struct Case {
        const char* what;
        QString type;
        std::optional<QString> terms;
        QJsonValue sentType;
        QJsonValue sentTerms; // undefined: the key is left out
    };
    const std::vector<Case> cases{
        {"a supplier goes as vendor, the label as its token", u"supplier"_s, u"Net 30 days"_s, u"vendor"_s, u"net30"_s},
        {"both stays both", u"both"_s, u"net15"_s, u"both"_s, u"net15"_s},
        {"a customer; no term leaves the key out", u"customer"_s, std::nullopt, u"customer"_s, QJsonValue::Undefined},
        {"an unknown term leaves the key out", u"customer"_s, u"Net 45 days"_s, u"customer"_s, QJsonValue::Undefined},
        {"a loose token is read", u"customer"_s, u" NET-60 "_s, u"customer"_s, u"net60"_s},
    };
    // The last case shows how loosely terms are read: " NET-60 " has capitals, a hyphen and outer
    // spaces and still goes as "net60", while "Net 45 days" matches no known term and is dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Customer row;
        row.id = 9;
        row.name = u"Rahim Store"_s;
        row.contactType = c.type;
        row.paymentTerms = c.terms;
        // Filled in on purpose: the area name must be missing from the payload because it is left
        // out, not because the row had none.
        row.areaZone = u"Bazar"_s;
        row.openingBalance = 150.5;
        const QJsonObject p = ContactRepository::toPayload(row);
        EXPECT_EQ(p.value(u"contactType"_s), c.sentType);
        EXPECT_EQ(p.value(u"paymentTerms"_s), c.sentTerms);
        // Checks the key itself too, because a term that is left out must be absent and not sent
        // as null.
        EXPECT_EQ(p.contains(u"paymentTerms"_s), !c.sentTerms.isUndefined());
        // Nulls go as JSON null; the local-only columns never go.
        EXPECT_TRUE(p.value(u"remoteId"_s).isNull());
        EXPECT_TRUE(p.value(u"phone"_s).isNull());
        EXPECT_TRUE(p.value(u"areaId"_s).isNull());
        EXPECT_EQ(p.value(u"openingBalance"_s).toDouble(), 150.5);
        for (const char* never : {"id", "areaZone", "area", "isSynced", "createdAt"})
            EXPECT_FALSE(p.contains(QString::fromLatin1(never))) << never;
    }
}

TEST_F(ContactStore, AddQueuesOneCreateWithARequestIdInTheSameTransaction)
{
    NewContact n;
    n.name = u"করিম ট্রেডার্স"_s;
    n.phone = u"01711000000"_s;
    n.email = QString(); // empty texts stay NULL
    n.paymentTerms = u"Net 30 days"_s;
    n.collectionDay = u""_s;
    const qint64 id = wait(ContactService(contacts()).addContact(n));
    const Customer row = contactRow(id);
    // The null text and the empty one both come back as no value, so later code has a single form
    // of "not given" to handle.
    EXPECT_EQ(row.email, std::nullopt);
    EXPECT_EQ(row.collectionDay, std::nullopt);
    const auto rows = queue();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].entityType, u"Customer"_s);
    EXPECT_EQ(rows[0].operation, u"CREATE"_s);
    EXPECT_EQ(rows[0].localId, id);
    // A missing request id turns into an empty text here and fails on its size, where reading the
    // empty optional directly would be undefined.
    EXPECT_EQ(rows[0].clientRequestId.value_or(QString()).size(), 36);
    EXPECT_TRUE(payloadOf(rows[0]).value(u"remoteId"_s).isNull());
    EXPECT_EQ(payloadOf(rows[0]).value(u"paymentTerms"_s), u"net30"_s);
}

TEST_F(ContactStore, NothingIsQueuedWhenNothingWasReplacedOrDeleted)
{
    Customer ghost;
    // No contact is stored in this test, so the id matches no row: the update reports false, the
    // delete reports 0, and neither may leave an entry behind.
    ghost.id = 4711;
    ghost.name = u"Gone"_s;
    ghost.contactType = u"customer"_s;
    ghost.createdAt = QDateTime::currentDateTimeUtc();
    EXPECT_FALSE(wait(contacts().updateContact(ghost, ghost)));
    EXPECT_EQ(wait(contacts().deleteContact(4711)), 0);
    EXPECT_TRUE(queue().empty());
}

TEST_F(ContactStore, AnAreaNameChangeAloneQueuesAnUpdateWithoutTheName)
{
    const qint64 id = storedContact(u"Rahim"_s, u"customer"_s, u"srv-c"_s, u"Old Market"_s);
    Customer row = contactRow(id);
    row.areaZone = u"New Market"_s;
    // The first argument is the row as stored and the second the wanted one. The payload is built
    // from their difference, so a stale first argument would change what is sent.
    EXPECT_TRUE(wait(contacts().updateContact(contactRow(id), row)));
    EXPECT_EQ(contactRow(id).areaZone, u"New Market"_s);
    const auto rows = queue();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].operation, u"UPDATE"_s);
    EXPECT_EQ(payloadOf(rows[0]).value(u"remoteId"_s), u"srv-c"_s);
    EXPECT_FALSE(payloadOf(rows[0]).contains(u"area"_s));
    // Only the change travels: the area as its link, which the push fills in.
    EXPECT_EQ(payloadOf(rows[0]).keys(), (QStringList{u"areaId"_s, u"remoteId"_s}));
}

TEST_F(ContactStore, ListedByNameInByteOrder)
{
    storedContact(u"রহিম"_s);
    storedContact(u"babul"_s);
    storedContact(u"Zaman"_s);
    storedContact(u"Abdul"_s);
    auto* live = contacts().watchContacts(nullptr);
    // The query is created without a parent, so this pointer has to own it.
    std::unique_ptr<LiveQuery<std::vector<Customer>>> owner(live);
    // The list arrives through the event loop, so its value is read only once the query says it is
    // ready.
    ASSERT_TRUE(spinUntil([&] { return live->isReady(); }));
    QStringList names;
    for (const Customer& c : live->value())
        names << c.name;
    // Capitals come before small letters in byte order, so "Zaman" precedes "babul", and the
    // Bengali name follows all ASCII ones because its UTF-8 bytes are higher.
    EXPECT_EQ(names, (QStringList{u"Abdul"_s, u"Zaman"_s, u"babul"_s, u"রহিম"_s}));
}

// The party screens' contacts stream shares each list it delivers: the rows it reads
// are the shared list, in the same order; a write brings a new list and leaves the one
// a screen kept as it was (its index points into it).
TEST_F(ContactStore, TheStreamSharesEachListAndAWriteBringsANewOne)
{
    storedContact(u"রহিম"_s);
    storedContact(u"babul"_s);
    storedContact(u"Zaman"_s);
    int deliveries = 0;
    QStringList delivered;
    // The callback writes to the two locals above by reference. They are declared before the
    // stream and so outlive it.
    LiveContacts stream(contacts(), [&](const std::vector<Customer>& rows) {
        ++deliveries;
        delivered.clear();
        for (const Customer& c : rows)
            delivered << c.name;
    }, nullptr);
    // Before the first delivery there is no shared list, but rows() still gives an empty one. Code
    // that takes the shared list has to allow for null.
    EXPECT_EQ(stream.sharedRows(), nullptr);
    EXPECT_TRUE(stream.rows().empty());
    ASSERT_TRUE(spinUntil([&] { return deliveries == 1; }));
    const std::shared_ptr<const std::vector<Customer>> kept = stream.sharedRows();
    ASSERT_NE(kept, nullptr);
    // Same address, not just equal content: rows() refers to the very list that is shared, so an
    // index into one is valid in the other.
    EXPECT_EQ(&stream.rows(), kept.get());
    EXPECT_EQ(delivered, (QStringList{u"Zaman"_s, u"babul"_s, u"রহিম"_s}));
    storedContact(u"Abdul"_s);
    ASSERT_TRUE(spinUntil([&] { return deliveries == 2; }));
    EXPECT_EQ(delivered, (QStringList{u"Abdul"_s, u"Zaman"_s, u"babul"_s, u"রহিম"_s}));
    // The first list is still held by kept, so its address cannot have been reused and unequal
    // pointers do mean a new list.
    EXPECT_NE(stream.sharedRows(), kept);
    EXPECT_EQ(stream.rows().size(), 4u);
    QStringList keptNames;
    for (const Customer& c : *kept)
        keptNames << c.name;
    EXPECT_EQ(keptNames, (QStringList{u"Zaman"_s, u"babul"_s, u"রহিম"_s}));
}

TEST_F(ContactStore, CreatedAndDeletedOfflineNeverReachesTheServer)
{
    NewContact n;
    n.name = u"Short-lived"_s;
    const qint64 id = wait(ContactService(contacts()).addContact(n));
    // The edit puts an update behind the unsent CREATE, so the delete has two entries to withdraw
    // and not one.
    Customer row = contactRow(id);
    row.phone = u"01800000000"_s;
    ASSERT_TRUE(wait(contacts().updateContact(contactRow(id), row)));
    EXPECT_EQ(wait(contacts().deleteContact(id)), 1);
    EXPECT_TRUE(queue().empty()); // the unsent CREATE and the update behind it are withdrawn
    // Pushes anyway, to show that nothing was left that could still be sent.
    push();
    EXPECT_TRUE(standIn.records("/accounting/contacts").empty());
    EXPECT_TRUE(pushes().empty());
}

TEST_F(ContactStore, ACreateRetriedAfterALostAnswerLeavesOneServerContact)
{
    NewContact n;
    n.name = u"Once Only"_s;
    const qint64 id = wait(ContactService(contacts()).addContact(n));
    // The server stores the contact, but the answer is lost, so from here the create looks failed
    // and has to be tried again.
    standIn.inject({"POST", "/accounting/contacts", 0, {}, 0, true, 1}); // committed, answer cut
    push();
    push(true);
    push(true);
    const auto recs = standIn.records("/accounting/contacts");
    ASSERT_EQ(recs.size(), 1u);
    // The row ends up with the id of the one stored record, so later edits and deletes address
    // that contact.
    EXPECT_EQ(contactRow(id).remoteId, QString::fromStdString(recs[0].id));
    // Without a second attempt, a single record would say nothing about retries.
    EXPECT_GE(standIn.createAttempts(), 2);
}

TEST_F(ContactStore, DeletingASentContactQueuesItsDeleteWithTheServerId)
{
    // This contact has a server id, so its delete has to travel, unlike that of a contact that was
    // never sent.
    const qint64 id = storedContact(u"Sent"_s, u"supplier"_s, u"srv-s"_s);
    EXPECT_EQ(wait(contacts().deleteContact(id)), 1);
    const auto rows = queue();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].operation, u"DELETE"_s);
    EXPECT_EQ(payloadOf(rows[0]).value(u"remoteId"_s), u"srv-s"_s);
    // The delete's payload uses the server's word for the type as well: "supplier" goes as
    // "vendor".
    EXPECT_EQ(payloadOf(rows[0]).value(u"contactType"_s), u"vendor"_s);
}

TEST_F(ContactStore, AreaWritesQueueWithTheirRowsAndAMergeIsAllOrNothing)
{
    const qint64 area = wait(contacts().createArea(u"Kalibazar"_s));
    auto rows = queue();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].entityType, u"CustomerArea"_s);
    // Compares the whole object: a new area sends its name and nothing else.
    EXPECT_EQ(payloadOf(rows[0]), (QJsonObject{{u"name"_s, u"Kalibazar"_s}}));
    EXPECT_EQ(rows[0].clientRequestId.value_or(QString()).size(), 36);
    EXPECT_EQ(rows[0].localId, area);

    const qint64 retired = storedArea(u"Old Town"_s, false, u"srv-a"_s);
    wait(contacts().reactivateArea(wait(database->selectOne(CustomerAreasTable(), u"WHERE id = ?"_s, {retired}))));
    rows = queue();
    // Nothing has been pushed, so the area's create is still the first entry and the reactivation
    // comes second.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(payloadOf(rows[1]),
        (QJsonObject{{u"remoteId"_s, u"srv-a"_s}, {u"name"_s, u"Old Town"_s}, {u"isActive"_s, true}}));
    EXPECT_EQ(value(u"SELECT is_active FROM customer_areas WHERE id = ?"_s, {retired}).toInt(), 1);

    // The second rewrite fails: the first is rolled back with its outbox row.
    const qint64 a = storedContact(u"A"_s, u"customer"_s, u"srv-1"_s, u" kali bazar "_s);
    const qint64 b = storedContact(u"B"_s, u"supplier"_s, u"srv-2"_s, u"kali bazar"_s);
    // Refuses updates of B alone, so A's rewrite can succeed before the whole call fails.
    exec(u"CREATE TRIGGER refuse_b BEFORE UPDATE ON customers WHEN old.name = 'B' BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    EXPECT_ANY_THROW(wait(contacts().renameContactsArea({u"kali bazar"_s}, u"Kalibazar"_s)));
    // A has its outer spaces back, so its rewrite was undone. They do not keep it from matching
    // either: the same call below rewrites both contacts.
    EXPECT_EQ(contactRow(a).areaZone, u" kali bazar "_s);
    EXPECT_EQ(queue().size(), 2u);
    exec(u"DROP TRIGGER refuse_b"_s);
    // Suppliers are rewritten too.
    EXPECT_EQ(wait(contacts().renameContactsArea({u"kali bazar"_s}, u"Kalibazar"_s)), 2);
    EXPECT_EQ(contactRow(b).areaZone, u"Kalibazar"_s);
    // The two area entries from before plus one for each rewritten contact.
    EXPECT_EQ(queue().size(), 4u);
}

TEST_F(ContactStore, PromotionMakesOneAreaKeepsARetiredOneAndRefusesATwin)
{
    storedContact(u"A"_s, u"customer"_s, std::nullopt, u"Notun Bazar"_s);
    storedContact(u"B"_s, u"customer"_s, std::nullopt, u"notun bazar"_s);
    storedArea(u"Notun Bazar"_s, false);
    // Both spellings are folded into one name. The result is 2 even though A already carries
    // exactly the target name.
    EXPECT_EQ(wait(contacts().promoteArea({u"Notun Bazar"_s, u"notun bazar"_s}, u"Notun Bazar"_s)), 2);
    // The retired area of that name is used as it is: no second row is made, and it stays
    // inactive.
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM customer_areas"_s).toInt(), 1);
    EXPECT_EQ(value(u"SELECT is_active FROM customer_areas"_s).toInt(), 0);

    // With two areas of the same name there is no single one to link the contacts to, so the
    // promotion throws.
    storedArea(u"Twin"_s);
    storedArea(u"Twin"_s);
    // Counted here and not assumed, as the promotion above may have queued entries of its own. The
    // refused one must add none.
    const size_t before = queue().size();
    EXPECT_ANY_THROW(wait(contacts().promoteArea({u"Notun Bazar"_s}, u"Twin"_s)));
    EXPECT_EQ(queue().size(), before);
}

} // namespace contact_store_test
} // namespace brovan::test
