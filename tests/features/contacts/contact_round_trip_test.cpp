// A contact the server holds with every field set comes home through the pull, is edited
// here and goes back: the server's record differs in what the user changed alone.
#include "features/contacts/contacts_test_env.h"

#include "core/sync/status/sync_result.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace contact_round_trip_test {

QJsonObject fullServerContact()
{
    return QJsonObject{
        {u"id"_s, u"srv-c"_s},
        {u"name"_s, u"দোরিক টেক্সটাইল"_s},
        {u"contactType"_s, u"vendor"_s},
        {u"phone"_s, u"01800000000"_s},
        {u"email"_s, u"dorik@example.com"_s},
        {u"address"_s, u"Narayanganj"_s},
        {u"area"_s, u"Tanbazar"_s},
        {u"areaId"_s, u"srv-area-3"_s},
        {u"taxId"_s, u"BIN-123456789"_s},
        {u"openingBalance"_s, 25000.5},
        {u"paymentTerms"_s, u"net15"_s},
        {u"notes"_s, u"old dues"_s},
        {u"collectionDay"_s, u"monday"_s},
        {u"customerTier"_s, u"wholesale"_s},
        {u"creditLimit"_s, 70000},
        {u"bankName"_s, u"Shapla Bank"_s},
        {u"bankAccount"_s, u"1234567890"_s},
    };
}

class ContactRoundTrip : public ContactsTest { };

TEST_F(ContactRoundTrip, APhoneEditChangesThePhoneAlone)
{
    const QJsonObject server = fullServerContact();
    standIn.seedRecord("/accounting/contacts", "srv-c", server);
    QJsonObject row;
    // Both views come from the same object, so a difference found at the end cannot stem from two
    // hand-written copies that disagree.
    for (auto it = server.begin(); it != server.end(); ++it)
        row.insert(SyncStandIn::snakeKey(it.key()), it.value());
    standIn.putRow("contacts", "srv-c", row);
    const SyncResult pulled = wait(service->pullFromServer());
    ASSERT_EQ(pulled.message, std::nullopt);
    const qint64 id = value(u"SELECT id FROM customers WHERE remote_id = 'srv-c'"_s).toLongLong();
    ASSERT_GT(id, 0);
    // Copied as a value before the edit, so the push cannot change it. The record is read again
    // afterwards.
    const QJsonObject before = standIn.record("srv-c")->body;

    // The form's edit: a copy of the row with one field changed.
    Customer edited = contactRow(id);
    // The server's "vendor" and "net15" are held here as "supplier" and "Net 15 days". If the way
    // back did not undo this, both keys would show up as differing.
    EXPECT_EQ(edited.contactType, u"supplier"_s);
    EXPECT_EQ(edited.paymentTerms, u"Net 15 days"_s);
    edited.phone = u"01900000000"_s;
    // The stored row is read again as the old state, so old and new differ in the phone alone.
    ASSERT_TRUE(wait(contacts().updateContact(contactRow(id), edited)));
    EXPECT_EQ(push().count, 1);

    const QJsonObject after = standIn.record("srv-c")->body;
    QStringList differing;
    // Takes the keys of both bodies, so a field the push dropped or added counts as well: a
    // missing key reads as undefined, which equals no value that is present, not even null.
    QStringList keys = before.keys() + after.keys();
    keys.removeDuplicates();
    for (const QString& k : keys)
        if (before.value(k) != after.value(k))
            differing << k;
    EXPECT_EQ(differing, QStringList{u"phone"_s});
    EXPECT_EQ(after.value(u"phone"_s), u"01900000000"_s);
}

} // namespace contact_round_trip_test
} // namespace brovan::test
