// Recurring bills against the stand-in server on a real encrypted file: the template's
// payload, a switch and a delete made before the first push, a customer that reaches
// the server later, the edit round trip of the switch, and the list and form rules.
#include "core/utils/business_day.h"
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "features/accounting/data/recurring_invoice_repository.h"
#include "features/accounting/providers/recurring_invoice_controllers.h"
#include "features/accounting/ledger_test_env.h"
#include "core/database/scope_ticket.h"
#include "support/worker_gate.h"

#include <QJsonArray>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace recurring_invoice_test {

class RecurringInvoiceTest : public test::LedgerTest {
protected:
    // Each call builds a new repository on the fixture's database, so the steps of a test meet
    // through the file and not through one repository object.
    RecurringInvoiceRepository repo() const { return RecurringInvoiceRepository(*database); }
    // Inserts the row directly and queues nothing for it, which is why the template's CREATE is
    // the first unsent entry in tests that call this. Without a remote id the column is NULL,
    // meaning the server does not know the customer yet.
    qint64 customer(const QString& name, std::optional<QString> remoteId)
    {
        return exec(u"INSERT INTO customers (name, contact_type, remote_id) VALUES (?, 'customer', ?)"_s,
            {name, remoteId ? QVariant(*remoteId) : QVariant()});
    }
    // Frequency, due days and autoSend are left at the struct's own defaults, which the first
    // payload test pins as monthly, 7 and false. The start is 22:30 in Dhaka, or 16:30 UTC; in a
    // zone at UTC+8 it would already be 00:30 on 6 March, so the expected 2025-03-05 depends on
    // which zone the date is taken in.
    RecurringInvoiceRepository::NewTemplate rent(qint64 customerId)
    {
        RecurringInvoiceRepository::NewTemplate t;
        t.name = u"Shop rent"_s;
        t.contactId = customerId;
        t.dayOfMonth = 5;
        t.startDate = QDateTime(QDate(2025, 3, 5), QTime(22, 30), QTimeZone("Asia/Dhaka")); // the shop's evening
        t.amount = 5000;
        t.notes = u""_s;
        return t;
    }
    std::vector<test::SyncStandIn::Record> templates() { return standIn.records("/accounting/recurring-invoices"); }
    // A pull counts as successful when its outcome carries no message.
    bool pull() { return !test::wait(service->pullFromServer()).message.has_value(); }
};

TEST_F(RecurringInvoiceTest, ThePayloadNamesOneItemAndLeavesOutWhatIsEmpty)
{
    const qint64 karim = customer(u"Karim"_s, u"cus-9"_s);
    test::wait(repo().create(rent(karim)));
    // The whole object is compared, so a stray endDate, notes or isActive key would fail as surely
    // as a wrong value. With no description set, the single item takes the template's name as its
    // text.
    EXPECT_EQ(payloadOf(unsent().at(0)), test::obj(R"({"name":"Shop rent","contactId":"cus-9","frequency":"monthly",
        "dayOfMonth":5,"dueDays":7,"startDate":"2025-03-05","items":[{"description":"Shop rent","quantity":1,"unitPrice":5000}],
        "autoSend":false})"));

    auto full = rent(karim);
    full.description = u"March rent"_s;
    full.endDate = QDateTime(QDate(2025, 12, 31), QTime(0, 0));
    full.notes = u"Pay by bKash"_s;
    full.autoSend = true;
    test::wait(repo().create(full));
    const QJsonObject p = payloadOf(unsent().at(1));
    // test::obj parses an object, so the expected array is wrapped under a throwaway key and taken
    // out again.
    EXPECT_EQ(p.value(u"items"_s).toArray(), test::obj(R"({"i":[{"description":"March rent","quantity":1,"unitPrice":5000}]})")
                                                   .value(u"i"_s).toArray());
    EXPECT_EQ(p.value(u"endDate"_s).toString(), u"2025-12-31"_s);
    EXPECT_EQ(p.value(u"notes"_s).toString(), u"Pay by bKash"_s);
    EXPECT_TRUE(p.value(u"autoSend"_s).toBool());
    // Even a fully filled CREATE does not state the active flag; switching off travels as an entry
    // of its own, as the next test shows.
    EXPECT_FALSE(p.contains(u"isActive"_s));
}

TEST_F(RecurringInvoiceTest, SwitchedOffBeforeThePushItIsInactiveOnTheServer)
{
    const qint64 id = test::wait(repo().create(rent(customer(u"Karim"_s, u"cus-9"_s))));
    test::wait(repo().toggleActive(id));
    EXPECT_FALSE(value(u"SELECT is_active FROM recurring_invoices WHERE id = ?"_s, {id}).toBool());
    ASSERT_EQ(unsent().size(), 2u) << "the switch is queued behind the CREATE";
    ASSERT_EQ(pushAll().message, std::nullopt);
    ASSERT_EQ(templates().size(), 1u);
    // The default of true matters: if the server's body had no isActive at all, this would read
    // true and fail, so only an explicit false passes.
    EXPECT_FALSE(templates()[0].body.value(u"isActive"_s).toBool(true));
    // The server's copy comes back switched off, as this device has it.
    ASSERT_TRUE(pull());
    EXPECT_FALSE(value(u"SELECT is_active FROM recurring_invoices WHERE id = ?"_s, {id}).toBool());
    // One row means that the pull matched the server's record to the row that was pushed and did
    // not insert it a second time.
    EXPECT_EQ(value(u"SELECT count(*) FROM recurring_invoices"_s).toInt(), 1);

    // Two switches before a push leave both sides as they were.
    test::wait(repo().toggleActive(id));
    // The flag goes from false to true and back to false, so the push must end with the value the
    // server already had.
    test::wait(repo().toggleActive(id));
    ASSERT_EQ(pushAll().message, std::nullopt);
    EXPECT_FALSE(templates()[0].body.value(u"isActive"_s).toBool(true));
    EXPECT_FALSE(value(u"SELECT is_active FROM recurring_invoices WHERE id = ?"_s, {id}).toBool());
}

TEST_F(RecurringInvoiceTest, DeletedBeforeThePushItStaysAbsentAfterThePull)
{
    const qint64 id = test::wait(repo().create(rent(customer(u"Karim"_s, u"cus-9"_s))));
    test::wait(repo().toggleActive(id));
    EXPECT_EQ(test::wait(repo().remove(id)), 1);
    EXPECT_TRUE(unsent().empty()) << "the CREATE and the switch behind it are withdrawn";
    ASSERT_EQ(pushAll().message, std::nullopt);
    // The pull is the real check here: had the withdrawn CREATE still reached the server, its
    // record would now be inserted as a new local row.
    ASSERT_TRUE(pull());
    EXPECT_TRUE(templates().empty());
    EXPECT_EQ(value(u"SELECT count(*) FROM recurring_invoices"_s).toInt(), 0);

    // One that reached the server sends its DELETE and does not come back either.
    const qint64 pushed = test::wait(repo().create(rent(customer(u"Rahim"_s, u"cus-10"_s))));
    ASSERT_EQ(pushAll().message, std::nullopt);
    ASSERT_EQ(templates().size(), 1u);
    // This template has already been pushed, so there is no waiting CREATE to withdraw and the
    // server has to be told.
    EXPECT_EQ(test::wait(repo().remove(pushed)), 1);
    ASSERT_EQ(pushAll().message, std::nullopt);
    ASSERT_TRUE(pull());
    EXPECT_TRUE(templates().empty());
    EXPECT_EQ(value(u"SELECT count(*) FROM recurring_invoices"_s).toInt(), 0);
}

TEST_F(RecurringInvoiceTest, ACustomerSynchronisedLaterIsNamedAtPushTime)
{
    const qint64 karim = customer(u"Karim"_s, std::nullopt);
    // customer() only inserts the row, so its CREATE is queued by hand. It has to come before the
    // template's, which makes the template entry 1 in the queue.
    test::wait(database->transaction([karim](DbConnection& c) {
        return SyncHelpers::enqueueCreate(c, u"Customer"_s, karim, QJsonObject{{u"name"_s, u"Karim"_s}});
    }));
    // The customer's first push fails: the template must not go without it.
    standIn.inject({"POST", "/accounting/contacts", 503, QJsonObject{{u"message"_s, u"busy"_s}}});
    test::wait(repo().create(rent(karim)));
    // The payload is stored without a contact because the customer has no remote id at that
    // moment; the id can only be filled in when the entry is sent.
    EXPECT_FALSE(payloadOf(unsent().at(1)).contains(u"contactId"_s));
    // The outcome is not asserted, since the injected 503 is meant to make this push fall short.
    pushAll();
    EXPECT_TRUE(templates().empty());
    // Each round moves the test clock on by 400 seconds before trying the queue again, at most
    // 2400 seconds in six rounds, and the loop stops as soon as the template has arrived. No real
    // time is waited for.
    for (int i = 0; i < 6 && templates().empty(); ++i) {
        platform->clock->advanceSecs(400);
        test::wait(service->processPendingQueue(true));
    }
    ASSERT_EQ(templates().size(), 1u);
    const QString karimId = value(u"SELECT remote_id FROM customers WHERE id = ?"_s, {karim}).toString();
    // Without this guard two empty strings would compare equal below and a template sent without
    // its contact would pass.
    ASSERT_FALSE(karimId.isEmpty());
    EXPECT_EQ(templates()[0].body.value(u"contactId"_s).toString(), karimId);
}

TEST_F(RecurringInvoiceTest, ASwitchOfAPulledTemplateChangesThatFieldAlone)
{
    customer(u"Karim"_s, u"cus-9"_s);
    // The seeded values differ from what rent() and the defaults give (weekly, day 12, 3 due days,
    // autoSend on), so a switch that rebuilt the template from defaults would show up as further
    // differing keys.
    standIn.seedWrite("/accounting/recurring-invoices", "rec-7",
        test::obj(R"({"name":"Rent","contactId":"cus-9","frequency":"weekly","dayOfMonth":12,"dueDays":3,
            "startDate":"2025-01-01","endDate":"2025-12-31","notes":"n","autoSend":true,"isActive":true,"totalAmount":900,
            "items":[{"description":"Rent line","quantity":1,"unitPrice":900}]})"));
    ASSERT_TRUE(pull());
    const qint64 id = value(u"SELECT id FROM recurring_invoices WHERE remote_id = 'rec-7'"_s).toLongLong();
    // A missing row would read as id 0, and the later steps would then act on nothing.
    ASSERT_GT(id, 0);
    // Both sides are copied before the switch, the server's body and the local row, because the
    // test is about what did not change.
    const QJsonObject before = standIn.record("rec-7")->body;
    const RecurringInvoice rowBefore = test::wait(database->selectOne(RecurringInvoicesTable(), u"WHERE id = ?"_s, {id}));
    test::wait(repo().toggleActive(id));
    ASSERT_EQ(pushAll().message, std::nullopt);
    EXPECT_EQ(test::differingKeys(before, standIn.record("rec-7")->body), QStringList{u"isActive"_s});
    // Locally the flag alone moved too.
    RecurringInvoice expected = rowBefore;
    expected.isActive = !rowBefore.isActive;
    EXPECT_EQ(test::wait(database->selectOne(RecurringInvoicesTable(), u"WHERE id = ?"_s, {id})), expected);
}

TEST_F(RecurringInvoiceTest, ListRowsAndTheKeysOfTheSwitchAndTheDelete)
{
    const qint64 karim = customer(u"Karim"_s, u"cus-9"_s);
    auto weekly = rent(karim);
    weekly.frequency = u"weekly"_s;
    const qint64 off = test::wait(repo().create(weekly));
    test::wait(repo().toggleActive(off));
    // The repository stores a frequency it has no special text for; the list then shows the raw
    // word instead of a translated label.
    auto odd = rent(karim);
    odd.frequency = u"fortnightly"_s;
    test::wait(repo().create(odd));
    test::wait(repo().create(rent(karim)));
    RecurringInvoiceListController list;
    // The controller loads its rows asynchronously, so the test runs the event loop until all
    // three are there before it reads by index.
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 3; }));
    const QString money = Fmt::money(5000);
    // Only the monthly row names its day, with the digit written in the current language; the
    // other two subtitles end after the amount.
    EXPECT_EQ(list.row(0).value(u"subtitle"_s).toString(), Localization::instance().t(u"auto.frequency_monthly"_s) + u" • "_s
            + money + u" • "_s + Localization::instance().t(u"auto.on_day_of_month"_s, {{u"day"_s, Fmt::localiseDigits(u"5"_s)}}));
    EXPECT_EQ(list.row(1).value(u"subtitle"_s).toString(), u"fortnightly • "_s + money);
    EXPECT_EQ(list.row(2).value(u"subtitle"_s).toString(), Localization::instance().t(u"auto.frequency_weekly"_s) + u" • "_s + money)
        << "the inactive one last, without a day";
    EXPECT_FALSE(list.row(2).value(u"active"_s).toBool());
    // Nothing has been pushed in this test, so the row must not claim to be synced.
    EXPECT_FALSE(list.row(0).value(u"synced"_s).toBool());

    grantOnly({u"accounting.invoice.view"_s});
    EXPECT_FALSE(list.canCreate());
    EXPECT_FALSE(list.canDelete());
    // The controller itself has to refuse, not just hide the buttons. The template is already off,
    // so a switch that slipped through would turn it on and be caught below.
    EXPECT_FALSE(test::wait(list.toggleAsync(off)));
    EXPECT_FALSE(test::wait(list.deleteTemplateAsync(off)));
    EXPECT_FALSE(value(u"SELECT is_active FROM recurring_invoices WHERE id = ?"_s, {off}).toBool());
    EXPECT_EQ(value(u"SELECT count(*) FROM recurring_invoices"_s).toInt(), 3);

    // All rights are given back so that the failures that follow can only come from the database.
    grantOnly({u"accounting.invoice.view"_s, u"accounting.invoice.create"_s, u"accounting.invoice.delete"_s});
    // The trigger lets the update of the template through and aborts the insert into the queue.
    // The flag staying false therefore shows that both writes share one transaction and are undone
    // together.
    exec(u"CREATE TEMP TRIGGER refuse_outbox BEFORE INSERT ON sync_queues BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
    QSignalSpy notice(&list, &FormController::notice);
    EXPECT_FALSE(test::wait(list.toggleAsync(off)));
    EXPECT_FALSE(value(u"SELECT is_active FROM recurring_invoices WHERE id = ?"_s, {off}).toBool()) << "nothing half-done";
    // Removed before the delete is tried, so that the second notice comes from the other trigger
    // and carries its text.
    exec(u"DROP TRIGGER refuse_outbox"_s);
    exec(u"CREATE TEMP TRIGGER refuse_delete BEFORE DELETE ON recurring_invoices BEGIN SELECT RAISE(ABORT, 'locked'); END"_s);
    EXPECT_FALSE(test::wait(list.deleteTemplateAsync(off)));
    ASSERT_EQ(notice.size(), 2);
    EXPECT_TRUE(notice.at(0).at(0).toString().contains(u"disk full"_s));
    EXPECT_TRUE(notice.at(1).at(0).toString().contains(u"locked"_s));
    EXPECT_EQ(notice.at(1).at(1).toString(), u"error"_s);
}

// One row of form input as typed, with what should come of it. When message is set nothing is
// saved, and savedDay and savedDue are not looked at.
struct TemplateCase {
    const char* name;
    const char* title;
    bool customer;
    const char* amount;
    const char* day;
    const char* due;
    const char* message; // empty: saved
    int savedDay;
    int savedDue;
};

class RecurringFormTest : public RecurringInvoiceTest, public ::testing::WithParamInterface<TemplateCase> { };

TEST_P(RecurringFormTest, NameCustomerThenAmountAndWholeNumbersAsTyped)
{
    const TemplateCase& k = GetParam();
    const qint64 karim = customer(u"Karim"_s, u"cus-9"_s);
    RecurringInvoiceFormController form;
    // The fields are set as text through the property system, the way a form page hands them over,
    // so parsing and trimming belong to the controller.
    form.setProperty("name", QString::fromUtf8(k.title));
    if (k.customer)
        form.setCustomerId(karim);
    form.setProperty("amount", QString::fromUtf8(k.amount));
    form.setProperty("dayOfMonth", QString::fromUtf8(k.day));
    form.setProperty("dueDays", QString::fromUtf8(k.due));
    QSignalSpy notice(&form, &FormController::notice);
    const bool ok = test::wait(form.saveAsync());
    // A press gives exactly one notice whether it saves or refuses.
    ASSERT_EQ(notice.size(), 1);
    if (*k.message) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(notice.at(0).at(0).toString(), Localization::instance().t(QString::fromLatin1(k.message)));
        EXPECT_EQ(value(u"SELECT count(*) FROM recurring_invoices"_s).toInt(), 0);
        return;
    }
    ASSERT_TRUE(ok);
    // No WHERE is needed, since each case starts with an empty table and saves one template.
    EXPECT_EQ(value(u"SELECT day_of_month FROM recurring_invoices"_s).toInt(), k.savedDay);
    EXPECT_EQ(value(u"SELECT due_days FROM recurring_invoices"_s).toInt(), k.savedDue);
    EXPECT_EQ(value(u"SELECT notes FROM recurring_invoices"_s).toString(), u""_s);
}

// The no_customer case also has an unreadable amount, which fixes the order of the checks: the
// customer is asked for first. An unreadable amount refuses the save, but an unreadable day or due
// count falls back to 1 or 7: "fifth" and "2.5" both give day 1. A whole number is kept as typed,
// even 45.
INSTANTIATE_TEST_SUITE_P(Cases, RecurringFormTest,
    ::testing::Values(TemplateCase{"blank_name", "   ", true, "100", "1", "7", "auto.enter_name_example_shop_rent", 0, 0},
        TemplateCase{"no_customer", "Rent", false, "abc", "1", "7", "auto.select_customer", 0, 0},
        TemplateCase{"zero", "Rent", true, "0", "1", "7", "auto.enter_valid_amount", 0, 0},
        TemplateCase{"negative", "Rent", true, "-1", "1", "7", "auto.enter_valid_amount", 0, 0},
        TemplateCase{"text_amount", "Rent", true, "lots", "1", "7", "auto.enter_valid_amount", 0, 0},
        TemplateCase{"day_text_due_empty", "Rent", true, "5000", "fifth", "", "", 1, 7},
        TemplateCase{"day_45_kept", "Rent", true, " 5000 ", "45", "10", "", 45, 10},
        TemplateCase{"bengali_digits", "Rent", true, "৫০০০", "১২", "৩", "", 12, 3},
        TemplateCase{"fraction_day", "Rent", true, "5000", "2.5", "7", "", 1, 7}),
    [](const auto& info) { return std::string(info.param.name); });

// A delete asks the sync to send it at once, also when its page closed meanwhile; one
// whose session ended before it landed in the file still goes for its company, but the
// sync of the session there is now is not started for it.
TEST_F(RecurringInvoiceTest, ADeleteSyncsOnlyWhileItsSessionLasts)
{
    const qint64 karim = customer(u"Karim"_s, u"cus-1"_s);
    struct Case {
        const char* name;
        bool pageCloses;
        bool sessionEnds;
        bool syncs;
    };
    // The case that ends the session stands last, so the two before it run in the session the
    // fixture began with.
    for (const Case& c : {Case{"the page still open", false, false, true}, Case{"the page closed meanwhile", true, false, true},
             Case{"the session ended meanwhile", false, true, false}}) {
        SCOPED_TRACE(c.name);
        const qint64 id = test::wait(repo().create(rent(karim)));
        auto list = std::make_unique<RecurringInvoiceListController>();
        // Set up before the delete, so that a sync which finishes quickly is still counted.
        QSignalSpy syncRuns(&syncControllerProvider(), &SyncController::runFinished);
        bool deleted = false;
        {
            test::WorkerGate gate(database); // the delete waits in the worker's queue
            // The coroutine starts at once and gets as far as the held worker, so the page closing
            // or the session ending below falls between the press and the write.
            QCoro::Task<bool> pressed = list->deleteTemplateAsync(id);
            if (c.pageCloses)
                list.reset();
            if (c.sessionEnds)
                ScopeTicket::endSession();
            // Must come before the wait: the delete cannot finish while the gate holds the worker.
            gate.open();
            deleted = test::wait(std::move(pressed));
        }
        // After the session ended the caller is told false although the row is gone, because the
        // result no longer belongs to the session on screen.
        EXPECT_EQ(deleted, !c.sessionEnds);
        EXPECT_EQ(value(u"SELECT count(*) FROM recurring_invoices WHERE id = ?"_s, {id}).toInt(), 0)
            << "the delete went for its company";
        // An absent sync can only be shown by waiting, so that case watches for 500 ms and expects
        // nothing.
        if (c.syncs)
            EXPECT_TRUE(test::spinUntil([&] { return syncRuns.size() > 0; }));
        else
            EXPECT_FALSE(test::spinUntil([&] { return syncRuns.size() > 0; }, 500))
                << "a sync of the session there is now was started for it";
        // Lets a running sync finish before the next round, where its end would otherwise be
        // counted by the new spy.
        EXPECT_TRUE(test::spinUntil([] { return !syncControllerProvider().isSyncing(); }));
    }
}

// The delete dialog holds a local id of the file the list was read from: confirmed after
// that file was put away, it names another template there, or none, and deletes nothing;
// only the template it opened on goes.
TEST_F(RecurringInvoiceTest, ADeleteConfirmedAfterTheFileChangedDeletesNothing)
{
    const qint64 karim = customer(u"Karim"_s, u"cus-9"_s);
    const qint64 a = test::wait(repo().create(rent(karim)));
    const qint64 b = test::wait(repo().create(rent(karim)));
    RecurringInvoiceListController list;
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 2; }));
    // Picking and deleting are handed over as two separate steps, so that the shared check can act
    // between them as a user with an open dialog would.
    expectOnlyThePickedRowDeleted(u"recurring_invoices"_s, a, b, [&](qint64 id) { list.pickForDelete(id); },
        [&](qint64 id) { list.deleteTemplate(id); });
}

// The chosen customer is a local id of the file the form was filled in: once another
// company's file is open (a switch, a reset) that id names another customer there, so the
// choice goes and a press saves no template for whoever carries that id.
TEST_F(RecurringInvoiceTest, AnotherFileEmptiesTheChosenCustomer)
{
    const qint64 karim = customer(u"Karim"_s, u"cus-9"_s);
    // Name and amount are valid as well, so the missing customer is the only reason left to refuse
    // the press.
    RecurringInvoiceFormController form;
    form.setProperty("name", u"Rent"_s);
    form.setCustomerId(karim);
    form.setProperty("amount", u"5000"_s);
    expectAnotherFileEmptiesTheChoice(form, u"auto.select_customer"_s);
    // 0 stands for no customer chosen.
    EXPECT_EQ(form.customerId(), 0);
    EXPECT_EQ(value(u"SELECT count(*) FROM recurring_invoices"_s).toInt(), 0);
}

}} // namespace brovan::recurring_invoice_test
