// The contact form's saves against the stand-in: a form opened before the contact's
// first push keeps the server id the push brought, a profile without the contact key
// changes nothing, typed figures go through the shared number reader, a server-spelled
// collection day reads as its code everywhere, an area merge holds after a pull, and
// the dues fall back to the local figure when the server cannot be asked.
#include "features/contacts/contacts_test_env.h"

#include "core/database/db_epoch.h"
#include "core/database/row_edit.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "features/accounting/domain/collection_schedule.h"
#include "features/accounting/providers/party_dues_provider.h"
#include "features/contacts/presentation/party_filter.h"
#include "features/contacts/providers/area_merge_controller.h"
#include "features/contacts/providers/contact_form_controller.h"
#include "features/contacts/providers/party_list_controller.h"
#include "features/dashboard/domain/today_collection.h"
#include "support/language_scope.h"
#include "support/worker_gate.h"
#include "core/utils/business_day.h"
#include "platform/platform.h"

#include <QSignalSpy>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace contact_edits_test {

class ContactEdits : public ContactsTest {
protected:
    void SetUp() override
    {
        ContactsTest::SetUp();
        grantOnly({u"accounting.contact.manage"_s});
    }
    SyncResult pull() { return wait(service->pullFromServer()); }
    qint64 newCustomer(const QString& name)
    {
        NewContact n;
        n.name = name;
        n.phone = u"01711111111"_s;
        return wait(ContactService(contacts()).addContact(n));
    }
};

// The form's copy is taken before the first push; the save after it must neither blank
// the server id the push brought nor send anything but the change.
TEST_F(ContactEdits, AFormOpenedBeforeTheFirstPushKeepsTheServerIdAndSendsOnlyTheChange)
{
    const qint64 id = newCustomer(u"Rahim Store"_s);
    ContactFormController form;
    wait(form.startEditAsync(id));
    ASSERT_TRUE(form.editing());
    ASSERT_EQ(push().count, 1);
    const QString serverId = contactRow(id).remoteId.value_or(QString());
    ASSERT_FALSE(serverId.isEmpty());

    form.setProperty("phone", u"01922222222"_s);
    ASSERT_TRUE(wait(form.submitAsync()));
    const Customer row = contactRow(id);
    EXPECT_EQ(row.remoteId, serverId);
    EXPECT_TRUE(row.isSynced);
    const auto queued = queue();
    ASSERT_EQ(queued.back().operation, u"UPDATE"_s);
    QStringList keys = payloadOf(queued.back()).keys();
    EXPECT_EQ(keys, (QStringList{u"phone"_s, u"remoteId"_s}));

    const SyncResult sent = push();
    EXPECT_EQ(sent.failed, 0);
    EXPECT_EQ(value(u"SELECT count(*) FROM sync_queues WHERE is_synced = 0"_s).toInt(), 0);
    ASSERT_EQ(standIn.records("/accounting/contacts").size(), 1u);
    EXPECT_EQ(standIn.record(serverId.toStdString())->body.value(u"phone"_s), u"01922222222"_s);
}

// A form's contact is known by its local id, which names another contact (or none) once
// the database it was read from is gone: a sign-out, a company switch or a reset that
// empties the file, before the form opens, while it is open or while it saves. The save
// writes nothing, queues nothing and says the contact is not there.
TEST_F(ContactEdits, AFormLeftOpenOverTheEndOfItsDatabaseWritesOntoNoOtherContact)
{
    struct Case {
        const char* what;
        std::function<void()> end;
        bool duringTheSave;
    };
    const std::vector<Case> cases = {
        {"a reset empties the file", [] { DbEpoch::advance(); }, false},
        {"a sign-out", [] { ScopeTicket::endSession(); }, false},
        {"a reset while the save runs", [] { DbEpoch::advance(); }, true},
    };
    for (const Case& c : cases) {
        exec(u"DELETE FROM customers"_s);
        exec(u"DELETE FROM sync_queues"_s);
        const qint64 id = storedContact(u"Rahim Store"_s, u"customer"_s, u"srv-old"_s);
        ContactFormController form;
        wait(form.startEditAsync(id));
        ASSERT_TRUE(form.editing()) << c.what;
        form.setProperty("name", u"Rahim Store (typed)"_s);
        form.setProperty("phone", u"01922222222"_s);
        // The file is emptied and refilled: another contact holds the same id now.
        exec(u"DELETE FROM customers"_s);
        exec(u"INSERT INTO customers (id, name, contact_type, remote_id, is_synced) "
             u"VALUES (?, 'Karim Traders', 'customer', 'srv-new', 1)"_s,
            {id});
        QSignalSpy notices(&form, &FormController::notice);
        bool saved = true;
        if (c.duringTheSave) {
            QCoro::Task<bool> saving = form.submitAsync();
            c.end();
            saved = wait(std::move(saving));
        } else {
            c.end();
            saved = wait(form.submitAsync());
        }
        EXPECT_FALSE(saved) << c.what;
        const Customer other = contactRow(id);
        EXPECT_EQ(other.name, u"Karim Traders"_s) << c.what;
        EXPECT_EQ(other.phone, std::nullopt) << c.what;
        EXPECT_TRUE(queue().empty()) << c.what;
        ASSERT_FALSE(notices.isEmpty()) << c.what;
        EXPECT_EQ(notices.back()[0].toString(), Localization::instance().t(u"auto.contact_not_found"_s)) << c.what;
        EXPECT_FALSE(form.busy()) << c.what;
    }

    // Opened while the database ends: the row read is of the file that went.
    const qint64 id = storedContact(u"Late Opener"_s);
    ContactFormController late;
    QCoro::Task<void> opening = late.startEditAsync(id);
    DbEpoch::advance();
    wait(std::move(opening));
    EXPECT_FALSE(late.editing());
    EXPECT_EQ(late.errorText(), Localization::instance().t(u"auto.contact_not_found"_s));
}

// An edit whose contact is not there is no new-contact form: what the user types and
// saves is refused with the reason, and no contact is written or queued. The same form
// started afresh for a new contact saves again.
TEST_F(ContactEdits, AnEditWhoseContactIsGoneWritesNoNewContact)
{
    const QString notFound = Localization::instance().t(u"auto.contact_not_found"_s);
    struct Case {
        const char* what;
        std::function<qint64()> open; // the id opened; may end the file on the way
        bool endWhileOpening;
    };
    const std::vector<Case> cases = {
        {"deleted before the form opens",
            [&] {
                const qint64 id = storedContact(u"Gone Store"_s);
                exec(u"DELETE FROM customers WHERE id = ?"_s, {id});
                return id;
            },
            false},
        {"another company's file opened while it loads", [&] { return storedContact(u"Old File Store"_s); }, true},
        {"an id that never was", [] { return qint64(987654); }, false},
    };
    for (const Case& c : cases) {
        exec(u"DELETE FROM customers"_s);
        exec(u"DELETE FROM sync_queues"_s);
        const qint64 id = c.open();
        ContactFormController form;
        QCoro::Task<void> opening = form.startEditAsync(id);
        if (c.endWhileOpening)
            DbEpoch::advance();
        wait(std::move(opening));
        EXPECT_FALSE(form.canSave()) << c.what;
        EXPECT_EQ(form.errorText(), notFound) << c.what;
        form.setProperty("name", u"Typed After The Error"_s);
        form.setProperty("phone", u"01933333333"_s);
        QSignalSpy notices(&form, &FormController::notice);
        EXPECT_FALSE(wait(form.submitAsync())) << c.what;
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM customers WHERE name = 'Typed After The Error'"_s).toLongLong(), 0) << c.what;
        EXPECT_TRUE(queue().empty()) << c.what;
        ASSERT_FALSE(notices.isEmpty()) << c.what;
        EXPECT_EQ(notices.back()[0].toString(), notFound) << c.what;
        EXPECT_FALSE(form.busy()) << c.what;

        form.startNew(u"customer"_s);
        EXPECT_TRUE(form.canSave()) << c.what;
        EXPECT_TRUE(wait(form.submitAsync())) << c.what;
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM customers WHERE name = 'Typed After The Error'"_s).toLongLong(), 1) << c.what;
    }
}

// A form started again before the contact of an earlier edit has come belongs to the
// later start: the late contact (or its "not found") is dropped.
TEST_F(ContactEdits, ALateContactIsDroppedOnceTheFormWasStartedAgain)
{
    const qint64 gone = storedContact(u"Gone Store"_s);
    exec(u"DELETE FROM customers WHERE id = ?"_s, {gone});
    {
        // An edit of a gone contact, then at once a new contact: the new one saves.
        ContactFormController form;
        QCoro::Task<void> opening = form.startEditAsync(gone);
        form.startNew(u"customer"_s);
        wait(std::move(opening));
        EXPECT_FALSE(form.editing());
        EXPECT_TRUE(form.canSave()) << "the new-contact form took the late \"not found\"";
        form.setProperty("name", u"New After All"_s);
        EXPECT_TRUE(wait(form.submitAsync()));
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM customers WHERE name = 'New After All'"_s).toLongLong(), 1);
    }
    {
        // An edit of A, then of B before A has come: the form ends on B, a save writes B only.
        const qint64 a = storedContact(u"Store A"_s);
        const qint64 b = storedContact(u"Store B"_s);
        exec(u"DELETE FROM sync_queues"_s);
        ContactFormController form;
        QCoro::Task<void> openingA = form.startEditAsync(a);
        // B's read waits behind the gate, so A's answer comes while B is still loading.
        WorkerGate gate(database);
        QCoro::Task<void> openingB = form.startEditAsync(b);
        wait(std::move(openingA));
        EXPECT_FALSE(form.canSave()) << "the form opened onto A while B was loading";
        EXPECT_NE(form.property("name").toString(), u"Store A"_s);
        gate.open();
        wait(std::move(openingB));
        ASSERT_TRUE(form.canSave());
        EXPECT_EQ(form.property("name").toString(), u"Store B"_s);
        form.setProperty("phone", u"01955555555"_s);
        EXPECT_TRUE(wait(form.submitAsync()));
        EXPECT_EQ(value(u"SELECT phone FROM customers WHERE id = ?"_s, {b}).toString(), u"01955555555"_s);
        EXPECT_NE(value(u"SELECT phone FROM customers WHERE id = ?"_s, {a}).toString(), u"01955555555"_s);
        EXPECT_EQ(value(u"SELECT name FROM customers WHERE id = ?"_s, {a}).toString(), u"Store A"_s);
        const auto rows = queue();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].localId, b);
    }
}

// A save asked for, then the form started again before the save has read its areas: the
// save writes nothing, neither the edited fields onto the contact nor a new contact of them.
TEST_F(ContactEdits, ASaveOfAFormStartedAgainMeanwhileWritesNothing)
{
    const qint64 a = storedContact(u"Store A"_s);
    const qint64 b = storedContact(u"Store B"_s);
    exec(u"DELETE FROM sync_queues"_s);
    for (const bool toNew : {true, false}) {
        SCOPED_TRACE(toNew ? "then a new contact" : "then another contact");
        ContactFormController form;
        wait(form.startEditAsync(a));
        ASSERT_TRUE(form.canSave());
        form.setProperty("name", u"Edited A"_s);
        QCoro::Task<bool> saving = form.submitAsync();
        std::optional<QCoro::Task<void>> opening;
        if (toNew)
            form.startNew(u"customer"_s);
        else
            opening.emplace(form.startEditAsync(b));
        EXPECT_FALSE(wait(std::move(saving)));
        if (opening)
            wait(std::move(*opening));
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM customers WHERE name = 'Edited A'"_s).toLongLong(), 0);
        EXPECT_EQ(value(u"SELECT name FROM customers WHERE id = ?"_s, {a}).toString(), u"Store A"_s);
        EXPECT_EQ(value(u"SELECT name FROM customers WHERE id = ?"_s, {b}).toString(), u"Store B"_s);
        EXPECT_TRUE(queue().empty());
    }
}

// Before the contact has come, the form is already an edit: a save then writes nothing.
TEST_F(ContactEdits, AnEditSavesNothingBeforeItsContactHasCome)
{
    const qint64 id = storedContact(u"Rahim Store"_s);
    ContactFormController form;
    QCoro::Task<void> opening = form.startEditAsync(id);
    EXPECT_FALSE(form.canSave());
    form.setProperty("name", u"Typed Early"_s);
    QSignalSpy notices(&form, &FormController::notice);
    EXPECT_FALSE(wait(form.submitAsync()));
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.back()[0].toString(), Localization::instance().t(u"auto.contact_still_loading"_s));
    wait(std::move(opening));
    EXPECT_TRUE(form.canSave());
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM customers"_s).toLongLong(), 1);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM customers WHERE name = 'Typed Early'"_s).toLongLong(), 0);
    EXPECT_TRUE(queue().empty());
}

// A new contact's area chosen in a file that has gone since is not carried into the next
// one, where the same local id is another area: the contact is saved with none.
TEST_F(ContactEdits, AnAreaChosenInAFileThatWentIsNotSavedIntoTheNextOne)
{
    exec(u"INSERT INTO customer_areas (id, remote_id, name, is_active) VALUES (5, 'srv-a5', 'Notun Hat', 1)"_s);
    ContactFormController form;
    form.startNew(u"customer"_s);
    ASSERT_TRUE(spinUntil([&] {
        for (const QVariant& o : form.areaOptions())
            if (o.toMap().value(u"name"_s).toString().contains(u"Notun Hat"_s))
                return true;
        return false;
    }));
    int key = ContactFormController::kNoArea;
    for (const QVariant& o : form.areaOptions())
        if (o.toMap().value(u"name"_s).toString().contains(u"Notun Hat"_s))
            key = o.toMap().value(u"key"_s).toInt();
    form.selectArea(key);
    ASSERT_EQ(form.areaKey(), key);
    exec(u"UPDATE customer_areas SET remote_id = 'srv-other', name = 'Puran Bazar' WHERE id = 5"_s);
    DbEpoch::advance();
    EXPECT_EQ(form.areaKey(), ContactFormController::kNoArea);
    form.setProperty("name", u"New Shop"_s);
    ASSERT_TRUE(wait(form.submitAsync()));
    EXPECT_EQ(value(u"SELECT area_zone FROM customers WHERE name = 'New Shop'"_s), QVariant());
}

// An area typed while the file goes (a reset, a switch) is made in neither file and
// chosen in none: the areas read were of the file that went.
TEST_F(ContactEdits, AnAreaAddedAsTheFileGoesIsMadeNowhere)
{
    ContactFormController form;
    form.startNew(u"customer"_s);
    QSignalSpy notices(&form, &FormController::notice);
    QCoro::Task<void> adding = form.addAreaAsync(u"Fresh Bazar"_s);
    DbEpoch::advance();
    wait(std::move(adding));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM customer_areas WHERE name = 'Fresh Bazar'"_s).toInt(), 0);
    EXPECT_EQ(form.areaKey(), ContactFormController::kNoArea);
    EXPECT_TRUE(notices.isEmpty());
}

// The shared edit writes the changed columns only, never the engine's, onto the row as
// it is now: a column changed by a pull meanwhile keeps its new value.
TEST_F(ContactEdits, TheSharedEditWritesOnlyTheChangedColumns)
{
    const qint64 id = storedContact(u"Karim"_s, u"customer"_s, std::nullopt);
    const Customer loaded = contactRow(id);
    exec(u"UPDATE customers SET remote_id = 'srv-k', is_synced = 1, email = 'pulled@x.bd' WHERE id = ?"_s, {id});
    Customer edited = loaded;
    edited.phone = u"0155"_s;
    edited.remoteId = u"form-forged"_s;
    edited.isSynced = false;
    const auto edit = wait(database->transaction([&](DbConnection& c) { return writeRowEdit(c, loaded, edited); }));
    ASSERT_TRUE(edit.has_value());
    EXPECT_EQ(edit->changed, QStringList{u"phone"_s});
    EXPECT_EQ(edit->row.remoteId, u"srv-k"_s);
    EXPECT_TRUE(edit->row.isSynced);
    EXPECT_EQ(edit->row.email, u"pulled@x.bd"_s);
    EXPECT_EQ(edit->row.phone, u"0155"_s);
    exec(u"DELETE FROM customers WHERE id = ?"_s, {id});
    EXPECT_FALSE(wait(database->transaction([&](DbConnection& c) { return writeRowEdit(c, loaded, edited); })));
}

// A view-only profile opens the list and a contact and can change nothing: the form
// says it is read-only, its save is refused in the controller, the list's delete too.
TEST_F(ContactEdits, AViewOnlyProfileChangesNothing)
{
    const qint64 id = storedContact(u"Read Only"_s, u"customer"_s, u"srv-r"_s);
    grantOnly({u"sales.order.view"_s});
    ContactFormController form;
    QSignalSpy changed(&form, &ContactFormController::changed);
    wait(form.startEditAsync(id));
    EXPECT_FALSE(form.canEdit());
    form.setProperty("openingBalance", u"5000"_s);
    form.setProperty("creditLimit", u"9000"_s);
    QSignalSpy notices(&form, &FormController::notice);
    EXPECT_FALSE(wait(form.submitAsync()));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][0].toString(), Localization::instance().t(u"auto.no_permission"_s));
    // Nor may it make an area through the form's "+ new area".
    wait(form.addAreaAsync(u"Notun Hat"_s));
    EXPECT_EQ(value(u"SELECT count(*) FROM customer_areas"_s).toInt(), 0);
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[1][0].toString(), Localization::instance().t(u"auto.no_permission"_s));
    PartyListController list;
    EXPECT_FALSE(list.canManage());
    EXPECT_FALSE(wait(list.deleteContactAsync(id)));
    EXPECT_TRUE(queue().empty());
    EXPECT_DOUBLE_EQ(contactRow(id).openingBalance, 0);
    EXPECT_DOUBLE_EQ(contactRow(id).creditLimit, 0);
    // The flag follows the profile.
    const int before = int(changed.size());
    grantOnly({u"accounting.contact.manage"_s});
    EXPECT_TRUE(spinUntil([&] { return form.canEdit() && changed.size() > before; }));
}

struct TypedCase {
    const char* opening;
    const char* credit;
    std::optional<double> savedOpening; // none: refused
    std::optional<double> savedCredit;
};

class TypedFigures : public ContactEdits, public ::testing::WithParamInterface<TypedCase> { };

// Bengali and Latin digits read alike; a text that is no number, or a negative credit
// limit, is refused with a reason and nothing is stored.
TEST_P(TypedFigures, AreReadByTheSharedReader)
{
    const TypedCase c = GetParam();
    ContactFormController form;
    form.startNew(u"customer"_s);
    form.setProperty("name", u"Typed"_s);
    form.setProperty("openingBalance", QString::fromUtf8(c.opening));
    form.setProperty("creditLimit", QString::fromUtf8(c.credit));
    const bool refused = !c.savedOpening || !c.savedCredit;
    EXPECT_EQ(wait(form.submitAsync()), !refused);
    EXPECT_EQ(form.openingError().isEmpty(), c.savedOpening.has_value());
    EXPECT_EQ(form.creditError().isEmpty(), c.savedCredit.has_value());
    if (refused) {
        EXPECT_EQ(value(u"SELECT count(*) FROM customers"_s).toInt(), 0);
        EXPECT_TRUE(queue().empty());
        return;
    }
    const Customer row = wait(database->selectOne(CustomersTable(), u"ORDER BY id DESC"_s));
    EXPECT_DOUBLE_EQ(row.openingBalance, *c.savedOpening);
    EXPECT_DOUBLE_EQ(row.creditLimit, *c.savedCredit);
}

INSTANTIATE_TEST_SUITE_P(Figures, TypedFigures,
    ::testing::Values(TypedCase{"১৫০০", "২০০০.৫০", 1500, 2000.5}, TypedCase{"১,০০,০০০", "", 100000, 0},
        TypedCase{"-250", "0", -250, 0}, TypedCase{"১২abc", "0", std::nullopt, 0},
        TypedCase{"0", "-5", 0, std::nullopt}, TypedCase{"1e5", "0", std::nullopt, 0}));

// An edit that retypes a figure in Bengali digits stores it too (it was stored as 0).
TEST_F(ContactEdits, AnEditTypedInBengaliDigitsIsStored)
{
    const qint64 id = storedContact(u"Bengali Digits"_s, u"customer"_s, u"srv-b"_s);
    ContactFormController form;
    wait(form.startEditAsync(id));
    form.setProperty("creditLimit", u"৭৫০০"_s);
    ASSERT_TRUE(wait(form.submitAsync()));
    EXPECT_DOUBLE_EQ(contactRow(id).creditLimit, 7500);
    EXPECT_DOUBLE_EQ(payloadOf(queue().back()).value(u"creditLimit"_s).toDouble(), 7500);
}

// A day stored in another spelling ("Sunday" from a server) is no day code: the list's
// day filter, its today's collectible card and the collection schedule all match the
// stored day exactly, so such a customer is under no day of any of them, and its cell
// shows the stored text as the profile does, not a day's label it is not filed under.
TEST_F(ContactEdits, ADayInAnotherSpellingIsUnderNoDayOnAnyCollectionScreen)
{
    LanguageScope bn(u"bn"_s);
    Customer c;
    c.id = 1;
    c.name = u"Sunday Shop"_s;
    c.contactType = u"customer"_s;
    c.collectionDay = u"Sunday"_s;
    c.openingBalance = 300;
    Customer coded = c;
    coded.id = 2;
    coded.collectionDay = u"sunday"_s;
    PartyFilter f;
    f.collectionDay = u"sunday"_s;
    const auto listed = filterParties({c, coded}, u"customer"_s, f);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, 2);
    const TodayCollection today = todayCollection({c, coded}, {}, QDate(2026, 12, 13)); // a Sunday
    EXPECT_EQ(today.count, 1);
    EXPECT_DOUBLE_EQ(today.total, 300);
    const CollectionSchedule schedule = collectionSchedule({c, coded}, {}, u"sunday"_s, false);
    ASSERT_EQ(schedule.rows.size(), 1u);
    EXPECT_EQ(schedule.rows[0].customer.id, 2);

    exec(u"INSERT INTO customers (name, contact_type, collection_day) VALUES ('Sunday Shop', 'customer', 'Sunday')"_s);
    PartyListController list;
    ASSERT_TRUE(spinUntil([&] { return list.rows().size() == 1; }));
    EXPECT_EQ(list.rows()[0].toMap().value(u"day"_s).toString(), u"Sunday"_s);
    list.setDayFilter(u"sunday"_s);
    EXPECT_TRUE(list.rows().isEmpty());
}

// The card's today's collectible names the parties the schedule lists for today: a
// customer and a "both" contact count, a supplier due the same day does not.
TEST_F(ContactEdits, TodaysCollectibleCountsNoSupplier)
{
    const QString today = collectionDayCodeOf(BusinessDay::dayOf(Platform::clock().now()));
    for (const auto& [name, type, opening] : {std::tuple{u"Buyer"_s, u"customer"_s, 100.0},
             std::tuple{u"Trader"_s, u"both"_s, 50.0}, std::tuple{u"Miller"_s, u"supplier"_s, 400.0}})
        exec(u"INSERT INTO customers (name, contact_type, opening_balance, collection_day) VALUES (?, ?, ?, ?)"_s,
            {name, type, opening, today});
    PartyListController list;
    ASSERT_TRUE(spinUntil([&] { return !list.loading() && list.matchCount() == 2; }));
    EXPECT_TRUE(spinUntil([&] { return list.todayTotal() == 150; })) << list.todayTotal();
}

// Server due 1000; then the server cannot be asked and an offline sale of 500 is made:
// the list shows the local figure, not the stale server one.
TEST_F(ContactEdits, DuesShowTheLocalFigureWhenTheServerFetchFails)
{
    const qint64 id = storedContact(u"Due Buyer"_s, u"customer"_s, u"srv-d"_s);
    standIn.seedRecord("/accounting/contacts", "srv-d", QJsonObject{{u"name"_s, u"Due Buyer"_s},
        {u"contactType"_s, u"customer"_s}, {u"outstandingBalance"_s, 1000}});
    PartyListController list;
    ASSERT_TRUE(spinUntil([&] { return list.dueTotal() == 1000; })) << list.dueTotal();
    standIn.inject({"GET", "/accounting/contacts", 503, QJsonObject{{u"message"_s, u"down"_s}}, 0, false, 1000});
    exec(u"INSERT INTO invoices (invoice_number, customer_id, sub_total, grand_total, paid_amount, status) "
         "VALUES ('OFF-1', ?, 500, 500, 0, 'Pending')"_s,
        {id});
    EXPECT_TRUE(spinUntil([&] { return list.dueTotal() == 500; })) << list.dueTotal();
}

// The dues list pages (by 20 unless asked otherwise): a party past the first page the
// client asks for keeps its server figure.
TEST_F(ContactEdits, EveryPageOfTheServerDuesIsRead)
{
    const int parties = PartyDuesProvider::kDuePageSize + 5;
    wait(database->transaction([&](DbConnection& c) {
        for (int i = 1; i <= parties; ++i) {
            CustomersCompanion r = CustomersCompanion::insert(u"Paged %1"_s.arg(i, 3, 10, QChar(u'0')));
            r.remoteId = u"srv-%1"_s.arg(i);
            c.insert(r);
        }
    }));
    for (int i = 1; i <= parties; ++i)
        standIn.seedRecord("/accounting/contacts", "srv-" + std::to_string(i),
            QJsonObject{{u"name"_s, u"Paged %1"_s.arg(i)}, {u"contactType"_s, u"customer"_s}, {u"outstandingBalance"_s, 10}});
    PartyListController list;
    EXPECT_TRUE(spinUntil([&] { return list.dueTotal() == 10.0 * parties; })) << list.dueTotal();
}

// A merge moves the contacts to the chosen area's link; pushed and pulled again, they
// stay in it, here and on the server.
TEST_F(ContactEdits, AMergeHoldsAfterPushAndPull)
{
    storedArea(u"Kalibazar"_s, true, u"srv-a1"_s);
    storedArea(u"kalibazar"_s, true, u"srv-a2"_s);
    standIn.seedWrite("/accounting/contacts/areas", "srv-a1", QJsonObject{{u"name"_s, u"Kalibazar"_s}, {u"isActive"_s, true}});
    standIn.seedWrite("/accounting/contacts/areas", "srv-a2", QJsonObject{{u"name"_s, u"kalibazar"_s}, {u"isActive"_s, true}});
    const auto contact = [&](const QString& name, const QString& remote, const QString& area, const QString& areaId) {
        CustomersCompanion r = CustomersCompanion::insert(name);
        r.remoteId = remote;
        r.isSynced = true;
        r.areaZone = area;
        r.areaRemoteId = areaId;
        wait(database->run([r](DbConnection& c) { return c.insert(r); }));
        standIn.seedWrite("/accounting/contacts", remote.toStdString(),
            QJsonObject{{u"name"_s, name}, {u"contactType"_s, u"customer"_s}, {u"areaId"_s, areaId}});
    };
    contact(u"A"_s, u"srv-c1"_s, u"Kalibazar"_s, u"srv-a1"_s);
    contact(u"B"_s, u"srv-c2"_s, u"Kalibazar"_s, u"srv-a1"_s);
    contact(u"C"_s, u"srv-c3"_s, u"kalibazar"_s, u"srv-a2"_s);
    ASSERT_EQ(pull().message, std::nullopt);
    ASSERT_EQ(contactRow(3).areaZone, u"kalibazar"_s); // the pull keeps the area's name

    ASSERT_EQ(wait(contacts().renameContactsArea({u"kalibazar"_s}, u"Kalibazar"_s)), 1);
    EXPECT_EQ(contactRow(3).areaRemoteId, u"srv-a1"_s);
    ASSERT_EQ(push().failed, 0);
    EXPECT_EQ(standIn.rows("contacts").at("srv-c3").value(u"area_id"_s), u"srv-a1"_s);
    ASSERT_EQ(pull().message, std::nullopt);
    EXPECT_EQ(contactRow(3).areaZone, u"Kalibazar"_s);
    EXPECT_EQ(contactRow(3).areaRemoteId, u"srv-a1"_s);
}

// A promotion to an area not on the server yet: the contacts wait for its CREATE and
// then name it by its new server id.
TEST_F(ContactEdits, APromotedAreaIsNamedOnceItHasAServerId)
{
    storedArea(u"Old Hat"_s, true, u"srv-a9"_s);
    standIn.seedWrite("/accounting/contacts/areas", "srv-a9", QJsonObject{{u"name"_s, u"Old Hat"_s}, {u"isActive"_s, true}});
    CustomersCompanion r = CustomersCompanion::insert(u"Mover"_s);
    r.remoteId = u"srv-m"_s;
    r.isSynced = true;
    r.areaZone = u"Old Hat"_s;
    r.areaRemoteId = u"srv-a9"_s;
    const qint64 id = wait(database->run([r](DbConnection& c) { return c.insert(r); }));
    standIn.seedWrite("/accounting/contacts", "srv-m",
        QJsonObject{{u"name"_s, u"Mover"_s}, {u"contactType"_s, u"customer"_s}, {u"areaId"_s, u"srv-a9"_s}});

    ASSERT_EQ(wait(contacts().promoteArea({u"Old Hat"_s}, u"Notun Hat"_s)), 1);
    EXPECT_EQ(contactRow(id).areaRemoteId, std::nullopt);
    standIn.inject({"POST", "/accounting/contacts/areas", 503, QJsonObject{{u"message"_s, u"busy"_s}}});
    push();
    EXPECT_EQ(standIn.rows("contacts").at("srv-m").value(u"area_id"_s), u"srv-a9"_s); // it waited
    platform->clock->advanceSecs(400);
    push(true);
    const QString areaId = value(u"SELECT remote_id FROM customer_areas WHERE name = 'Notun Hat'"_s).toString();
    ASSERT_FALSE(areaId.isEmpty());
    EXPECT_EQ(standIn.rows("contacts").at("srv-m").value(u"area_id"_s), areaId);
    ASSERT_EQ(pull().message, std::nullopt);
    EXPECT_EQ(contactRow(id).areaZone, u"Notun Hat"_s);
}

} // namespace contact_edits_test
} // namespace brovan::test
