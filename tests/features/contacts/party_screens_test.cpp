// The controllers behind the party screens, on a real encrypted file and the stand-in:
// the list's window, sort, permissions and delete; the chat link; the form's rules; the
// area tidy-up; the import, the template and the purge.
#include "features/contacts/contacts_test_env.h"

#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "features/accounting/providers/party_dues_provider.h"
#include "core/access/access_control_provider.h"
#include "core/access/module_access.h"
#include "core/sync/sync_provider.h"
#include "core/utils/click_to_chat.h"
#include "features/contacts/data/contact_import_template.h"
#include "features/contacts/providers/area_merge_controller.h"
#include "features/contacts/providers/contact_form_controller.h"
#include "features/contacts/providers/contact_import_controller.h"
#include "features/contacts/providers/party_list_controller.h"
#include "features/contacts/providers/party_picker_controller.h"
#include "features/sales/providers/cart_notifier.h"
#include "platform/preferences.h"
#include "platform/url_launcher.h"
#include "support/language_scope.h"

#include <QFile>
#include <functional>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace party_screens_test {

class PartyScreens : public ContactsTest {
protected:
    void manyCustomers(int n)
    {
        wait(database->transaction([n](DbConnection& c) {
            for (int i = 0; i < n; ++i) {
                CustomersCompanion r = CustomersCompanion::insert(u"Customer %1"_s.arg(i, 4, 10, QChar(u'0')));
                r.openingBalance = i;
                c.insert(r);
            }
        }));
    }
};

TEST_F(PartyScreens, TheListBuilds50Then100ThenAllAndASearchStartsAgain)
{
    manyCustomers(120);
    PartyListController list;
    ASSERT_TRUE(spinUntil([&] { return !list.loading() && list.matchCount() == 120; }));
    EXPECT_EQ(list.rows().size(), 50);
    list.grow();
    EXPECT_EQ(list.rows().size(), 100);
    list.grow();
    EXPECT_EQ(list.rows().size(), 120);
    list.grow();
    EXPECT_EQ(list.rows().size(), 120);
    list.setSearch(u"Customer 0"_s);
    EXPECT_EQ(list.window(), 50);
    EXPECT_EQ(list.rows().size(), 50);
}

TEST_F(PartyScreens, PrintingHandsTheListsPdfToThePrintService)
{
    manyCustomers(3);
    PartyListController list;
    ASSERT_TRUE(spinUntil([&] { return !list.loading() && list.matchCount() == 3; }));
    EXPECT_TRUE(QCoro::waitFor(list.printNow()));
    ASSERT_EQ(platform->printer->jobs.size(), 1);
    EXPECT_EQ(platform->printer->jobs[0].jobName, Localization::instance().t(u"auto.customer_list"_s) + u".pdf"_s);
    EXPECT_TRUE(platform->printer->jobs[0].pdf.startsWith("%PDF"));
    platform->printer->accept = false; // cancelled in the dialog
    EXPECT_FALSE(QCoro::waitFor(list.printNow()));
}

TEST_F(PartyScreens, ASortChangeStartsTheWindowAgainAndCollectionIsForCustomersOnly)
{
    manyCustomers(120);
    PartyListController list;
    ASSERT_TRUE(spinUntil([&] { return !list.loading() && list.matchCount() == 120; }));
    list.grow();
    ASSERT_EQ(list.rows().size(), 100);
    list.setSort(u"balance"_s);
    EXPECT_EQ(list.window(), 50);
    EXPECT_EQ(list.rows().size(), 50);
    list.grow();
    list.setSort(u"balance"_s); // the same key flips the direction: also a new order
    EXPECT_EQ(list.rows().size(), 50);

    // The collection schedule is on by default, for the customer list alone.
    EXPECT_TRUE(list.collectionOn());
    list.setPartyType(u"supplier"_s);
    EXPECT_FALSE(list.collectionOn());
    EXPECT_EQ(list.todayTotal(), 0);
    list.setPartyType(u"customer"_s);
    EXPECT_TRUE(list.collectionOn());
    AccessControlProvider::setModuleAccess(
        ModuleAccess::fromRaw(u"{\"wholesale.collectionSchedule\":false}"_s, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_FALSE(list.collectionOn());
}

TEST_F(PartyScreens, SortFlipsAndTheDueSortStartsWithTheLargest)
{
    manyCustomers(3);
    PartyListController list;
    ASSERT_TRUE(spinUntil([&] { return list.matchCount() == 3; }));
    const auto firstName = [&] { return list.rows().first().toMap().value(u"name"_s).toString(); };
    EXPECT_EQ(firstName(), u"Customer 0000"_s);
    list.setSort(u"name"_s);
    EXPECT_FALSE(list.sortAscending());
    EXPECT_EQ(firstName(), u"Customer 0002"_s);
    list.setSort(u"balance"_s);
    EXPECT_FALSE(list.sortAscending());
    EXPECT_EQ(firstName(), u"Customer 0002"_s);
    list.setSort(u"balance"_s);
    EXPECT_TRUE(list.sortAscending());
    EXPECT_EQ(firstName(), u"Customer 0000"_s);
    // Print, PDF and CSV take every filtered row in name order whatever the sort.
    EXPECT_EQ(list.filteredInNameOrder().front().name, u"Customer 0000"_s);
}

TEST_F(PartyScreens, DeletingNeedsTheContactKeyAndAFailureIsShown)
{
    const qint64 id = storedContact(u"Keep me"_s, u"customer"_s, u"srv-k"_s);
    grantOnly({u"sales.order.view"_s});
    PartyListController list;
    ASSERT_TRUE(spinUntil([&] { return list.matchCount() == 1; }));
    EXPECT_FALSE(list.canManage());
    QSignalSpy notices(&list, &FormController::notice);
    EXPECT_FALSE(wait(list.deleteContactAsync(id)));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM customers"_s).toInt(), 1);
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][1].toString(), u"error"_s);

    grantOnly({u"accounting.contact.manage"_s});
    exec(u"CREATE TRIGGER refuse_delete BEFORE DELETE ON customers BEGIN SELECT RAISE(ABORT, 'locked'); END"_s);
    EXPECT_FALSE(wait(list.deleteContactAsync(id)));
    ASSERT_EQ(notices.size(), 2);
    // In the user's language; the engine's words ("locked") stay in the log.
    EXPECT_EQ(notices[1][0].toString(), Localization::instance().t(u"auto.delete_failed"_s,
        {{u"error"_s, Localization::instance().t(u"auto.contact_store_failed"_s)}}));
    exec(u"DROP TRIGGER refuse_delete"_s);
    EXPECT_TRUE(wait(list.deleteContactAsync(id)));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM customers"_s).toInt(), 0);
}

// The dialog's row is a local id of the file it was listed from: a confirm that comes
// after that file was put away (a reset, a switch) deletes nothing, and only the row the
// dialog was opened on is deleted.
TEST_F(PartyScreens, ADeleteConfirmedAfterTheFileChangedDeletesNothing)
{
    const qint64 kept = storedContact(u"Kept"_s, u"customer"_s, u"srv-a"_s);
    const qint64 other = storedContact(u"Other"_s, u"customer"_s, u"srv-b"_s);
    grantOnly({u"accounting.contact.manage"_s});
    PartyListController list;
    ASSERT_TRUE(spinUntil([&] { return list.matchCount() == 2; }));
    const auto stored = [&](qint64 id) { return value(u"SELECT COUNT(*) FROM customers WHERE id = ?"_s, {id}).toInt(); };

    list.pickForDelete(kept);
    ScopeTicket::endScope();
    list.deleteContact(kept);
    list.pickForDelete(kept);
    list.deleteContact(other); // not the row the dialog was opened on
    list.pickForDelete(other);
    list.deleteContact(other);
    ASSERT_TRUE(spinUntil([&] { return stored(other) == 0; }));
    EXPECT_EQ(stored(kept), 1);
}

TEST_F(PartyScreens, ANewInvoiceTakesThePartyIntoTheCart)
{
    const qint64 id = storedContact(u"Cart Buyer"_s, u"customer"_s, u"srv-cb"_s);
    PartyListController list;
    ASSERT_TRUE(spinUntil([&] { return list.matchCount() == 1; }));
    list.newInvoiceFor(id);
    ASSERT_TRUE(cartProvider().state().selectedCustomer().has_value());
    EXPECT_EQ(cartProvider().state().selectedCustomer()->id, id);
    cartProvider().setCustomer(std::nullopt);
}

TEST_F(PartyScreens, ClickToChatGoesToTheHttpsHostWith88)
{
    CustomersCompanion r = CustomersCompanion::insert(u"Chat"_s);
    r.phone = u"01711-223344"_s;
    const qint64 id = wait(database->run([r](DbConnection& c) { return c.insert(r); }));
    PartyListController list;
    ASSERT_TRUE(spinUntil([&] { return list.matchCount() == 1; }));
    list.openWhatsApp(id);
    ASSERT_EQ(platform->urls->opened.size(), 1);
    EXPECT_EQ(platform->urls->opened[0], QUrl(u"https://wa.me/8801711223344"_s));
    for (const auto& [stored, used] : std::vector<std::pair<QString, QString>>{{u"https://chat.example/"_s, u"https://chat.example"_s},
             {u"http://chat.example"_s, u"https://wa.me"_s}, {u"https://chat.example?x=1"_s, u"https://wa.me"_s}}) {
        platform->preferences->setValue(QString::fromLatin1(ClickToChat::settingKey), stored);
        EXPECT_EQ(ClickToChat::host(), used) << qPrintable(stored);
    }
}

TEST_F(PartyScreens, FormRulesForNewContacts)
{
    ContactFormController form;
    form.startNew(u"customer"_s);
    EXPECT_EQ(form.paymentTerm(), u"Immediate"_s);
    form.setProperty("name", QString());
    EXPECT_FALSE(wait(form.submitAsync()));
    EXPECT_FALSE(form.nameError().isEmpty());
    EXPECT_TRUE(queue().empty());
    // A day and tier chosen before the switch are not saved for the supplier; the credit
    // limit typed before it is.
    form.setProperty("name", u"   "_s);
    form.setCollectionDay(u"saturday"_s);
    form.setTier(u"vip"_s);
    form.setProperty("creditLimit", u"1500.5"_s);
    form.setPartyType(u"supplier"_s);
    EXPECT_EQ(form.paymentTerm(), u"Net 30 days"_s);
    ASSERT_TRUE(wait(form.submitAsync()));
    const Customer row = wait(database->selectOne(CustomersTable(), u"ORDER BY id DESC"_s));
    EXPECT_EQ(row.name, u"   "_s);
    EXPECT_EQ(row.contactType, u"supplier"_s);
    EXPECT_EQ(row.collectionDay, std::nullopt);
    EXPECT_EQ(row.tier, std::nullopt);
    EXPECT_DOUBLE_EQ(row.creditLimit, 1500.5);
    EXPECT_EQ(row.paymentTerms, u"Net 30 days"_s);
    EXPECT_EQ(ContactFormController::editableAmount(2500), u"2500"_s);
    EXPECT_EQ(ContactFormController::editableAmount(99.5), u"99.50"_s);
}

TEST_F(PartyScreens, AnEditKeepsWhatTheFormDoesNotOfferAndUnchangedSendsNothing)
{
    CustomersCompanion r = CustomersCompanion::insert(u"Both Ways"_s);
    r.contactType = u"both"_s;
    r.tier = u"gold"_s;
    r.paymentTerms = u"net45"_s;
    r.collectionDay = u"Sunday"_s;
    r.areaZone = u"Retired Road"_s;
    r.areaRemoteId = u"srv-area-9"_s;
    r.remoteId = u"srv-b"_s;
    r.openingBalance = 99.5;
    const qint64 id = wait(database->run([r](DbConnection& c) { return c.insert(r); }));
    storedArea(u"Retired Road"_s, false, u"srv-area-9"_s);
    ContactFormController form;
    wait(form.startEditAsync(id));
    ASSERT_TRUE(form.editing());
    EXPECT_EQ(form.partyType(), u"customer"_s);
    EXPECT_EQ(form.collectionDay(), u"sunday"_s); // a stored day name reads as its code
    EXPECT_EQ(form.property("openingBalance").toString(), u"99.50"_s);
    ASSERT_TRUE(spinUntil([&] { return form.areaKey() == -1; })); // the retired area, first and kept
    ASSERT_TRUE(wait(form.submitAsync()));
    EXPECT_TRUE(queue().empty());

    form.setProperty("phone", u"01900000000"_s);
    ASSERT_TRUE(wait(form.submitAsync()));
    const Customer row = contactRow(id);
    EXPECT_EQ(row.contactType, u"both"_s);
    EXPECT_EQ(row.tier, u"gold"_s);
    EXPECT_EQ(row.paymentTerms, u"net45"_s);
    EXPECT_EQ(row.areaZone, u"Retired Road"_s);
    EXPECT_EQ(row.areaRemoteId, u"srv-area-9"_s);
    EXPECT_EQ(row.phone, u"01900000000"_s);
    EXPECT_EQ(queue().size(), 1u);
}

TEST_F(PartyScreens, EditingAContactDeletedMeanwhileShowsAnError)
{
    const qint64 id = storedContact(u"Gone Soon"_s, u"customer"_s, u"srv-g"_s);
    ContactFormController form;
    wait(form.startEditAsync(id));
    ASSERT_TRUE(form.editing());
    exec(u"DELETE FROM customers WHERE id = ?"_s, {id});
    form.setProperty("phone", u"01900000001"_s);
    QSignalSpy notices(&form, &FormController::notice);
    QSignalSpy saved(&form, &FormController::saved);
    EXPECT_FALSE(wait(form.submitAsync()));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][1].toString(), u"error"_s);
    EXPECT_EQ(notices[0][0].toString(), Localization::instance().t(u"auto.contact_not_found"_s));
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_FALSE(form.busy());
    EXPECT_TRUE(queue().empty());
}

TEST_F(PartyScreens, TheCreateAreaPromptFindsAnExistingArea)
{
    const qint64 active = storedArea(u"Kali Bazar"_s, true, u"srv-1"_s);
    ContactFormController form;
    form.startNew(u"customer"_s);
    wait(form.addAreaAsync(u" kali bazar "_s));
    EXPECT_EQ(form.areaKey(), active);
    EXPECT_TRUE(queue().empty());
    wait(form.addAreaAsync(u"Notun Hat"_s));
    EXPECT_EQ(queue().size(), 1u);
    form.setProperty("name", u"Rahim"_s);
    ASSERT_TRUE(wait(form.submitAsync()));
    const Customer row = wait(database->selectOne(CustomersTable(), u"ORDER BY id DESC"_s));
    EXPECT_EQ(row.areaZone, u"Notun Hat"_s);
    EXPECT_EQ(row.areaRemoteId, std::nullopt);
}

TEST_F(PartyScreens, TheTidyUpMergesAllTypesAndNeedsTheKey)
{
    storedContact(u"A"_s, u"customer"_s, std::nullopt, u"Kalibazar"_s);
    storedContact(u"B"_s, u"customer"_s, std::nullopt, u"Kalibazar"_s);
    storedContact(u"C"_s, u"customer"_s, std::nullopt, u"kalibazar"_s);
    storedContact(u"S"_s, u"supplier"_s, std::nullopt, u"kalibazar"_s);
    AreaMergeController tidy;
    ASSERT_TRUE(spinUntil([&] { return tidy.clusters().size() == 1; }));
    const QString key = tidy.clusters()[0].toMap().value(u"key"_s).toString();
    EXPECT_EQ(key, u"Kalibazar"_s);
    EXPECT_EQ(tidy.clusters()[0].toMap().value(u"total"_s).toInt(), 3);
    EXPECT_EQ(tidy.mergeCount(key), 2); // the supplier too: more than the card's 3 − 2
    grantOnly({u"sales.order.view"_s});
    EXPECT_FALSE(wait(tidy.mergeAsync(key)));
    grantOnly({u"accounting.contact.manage"_s});
    EXPECT_TRUE(wait(tidy.mergeAsync(key)));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM customers WHERE area_zone = 'Kalibazar'"_s).toInt(), 4);
    EXPECT_TRUE(tidy.clusters().isEmpty());
}

// A merge takes the spellings the user leaves ticked: the one left out keeps its contacts
// and its card stays for what is left.
TEST_F(PartyScreens, AMergeTakesOnlyTheVariantsTheUserTicks)
{
    storedContact(u"A"_s, u"customer"_s, std::nullopt, u"Kalibazar"_s);
    storedContact(u"B"_s, u"customer"_s, std::nullopt, u"Kalibazar"_s);
    storedContact(u"C"_s, u"customer"_s, std::nullopt, u"Kalibazaar"_s);
    storedContact(u"D"_s, u"customer"_s, std::nullopt, u"Kalibazer"_s);
    grantOnly({u"accounting.contact.manage"_s});
    AreaMergeController tidy;
    ASSERT_TRUE(spinUntil([&] { return tidy.clusters().size() == 1; }));
    const QString key = tidy.clusters()[0].toMap().value(u"key"_s).toString();
    ASSERT_EQ(key, u"Kalibazar"_s);
    EXPECT_EQ(tidy.mergeCount(key), 2);
    tidy.take(key, u"Kalibazer"_s, false);
    tidy.take(key, key, false); // the name merged into is always taken
    EXPECT_TRUE(tidy.takes(key, key));
    EXPECT_EQ(tidy.mergeCount(key), 1);
    EXPECT_EQ(tidy.promoteCount(key), 3);
    EXPECT_TRUE(wait(tidy.mergeAsync(key)));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM customers WHERE area_zone = 'Kalibazar'"_s).toInt(), 3);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM customers WHERE area_zone = 'Kalibazer'"_s).toInt(), 1);
    // What is left is still a group of two: Kalibazar (3) and the spelling left out.
    ASSERT_TRUE(spinUntil([&] {
        return tidy.clusters().size() == 1 && tidy.clusters()[0].toMap().value(u"total"_s).toInt() == 4;
    }));
    tidy.take(key, u"Kalibazer"_s, true);
    EXPECT_TRUE(wait(tidy.mergeAsync(key)));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM customers WHERE area_zone = 'Kalibazar'"_s).toInt(), 4);
    EXPECT_TRUE(tidy.clusters().isEmpty());
}

TEST_F(PartyScreens, AFailedMergeOrPromotionSaysSoAndChangesNothing)
{
    // Three in the chosen spelling, two to move: the refusal meets the second contact's
    // write, after the first went through, so only the transaction can undo it.
    storedContact(u"A"_s, u"customer"_s, std::nullopt, u"Kalibazar"_s);
    storedContact(u"B"_s, u"customer"_s, std::nullopt, u"Kalibazar"_s);
    storedContact(u"C"_s, u"customer"_s, std::nullopt, u"Kalibazar"_s);
    storedContact(u"D"_s, u"customer"_s, std::nullopt, u"kalibazar"_s);
    storedContact(u"E"_s, u"customer"_s, std::nullopt, u"kalibazar"_s);
    grantOnly({u"accounting.contact.manage"_s});
    AreaMergeController tidy;
    ASSERT_TRUE(spinUntil([&] { return tidy.clusters().size() == 1; }));
    const QString key = tidy.clusters()[0].toMap().value(u"key"_s).toString();
    ASSERT_EQ(key, u"Kalibazar"_s);
    QSignalSpy notices(&tidy, &FormController::notice);
    const QString mergedPrefix = Localization::instance().t(u"auto.areas_merged"_s, {{u"count"_s, u"1"_s}, {u"name"_s, key}});
    exec(u"CREATE TRIGGER refuse_area BEFORE UPDATE ON customers WHEN OLD.name = 'E' "
         "BEGIN SELECT RAISE(ABORT, 'area locked'); END"_s);
    for (const bool promote : {false, true}) {
        notices.clear();
        EXPECT_FALSE(wait(promote ? tidy.promoteAsync(key) : tidy.mergeAsync(key))) << promote;
        ASSERT_EQ(notices.size(), 1) << promote;
        EXPECT_EQ(notices[0][1].toString(), u"error"_s) << promote;
        // Said in the user's language: the engine's own words stay in the log.
        EXPECT_EQ(notices[0][0].toString(),
            Localization::instance().t(promote ? u"auto.area_promote_failed"_s : u"auto.area_merge_failed"_s,
                {{u"error"_s, Localization::instance().t(u"auto.contact_store_failed"_s)}}));
        EXPECT_NE(notices[0][0].toString(), mergedPrefix);
        EXPECT_FALSE(tidy.busy());
        EXPECT_EQ(tidy.clusters().size(), 1); // the card stays for another try
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM customers WHERE area_zone = 'kalibazar'"_s).toInt(), 2);
        EXPECT_EQ(value(u"SELECT COUNT(*) FROM customer_areas"_s).toInt(), 0);
        EXPECT_TRUE(queue().empty());
    }
    exec(u"DROP TRIGGER refuse_area"_s);
    EXPECT_TRUE(wait(tidy.mergeAsync(key)));
    EXPECT_EQ(notices.last()[1].toString(), u"success"_s);
}

TEST_F(PartyScreens, TemplateBytes)
{
    const QString path = platform->directories().documents() + u"/t.csv"_s;
    for (const QString& type : {u"customer"_s, u"vendor"_s}) {
        writeContactTemplateFile(path, type);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        EXPECT_FALSE(bytes.contains('\r'));
        EXPECT_EQ(bytes.count('\n'), 2);
        EXPECT_TRUE(bytes.endsWith('\n'));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(u'\n');
        EXPECT_EQ(lines[0], u"name,type,phone,email,address,area,collection_day,opening_balance,opening_date,credit_limit,"
                            "payment_terms,customer_tier,tax_id,notes"_s);
        if (type == u"vendor"_s) {
            EXPECT_TRUE(lines[1].endsWith(u",,,"_s));
            EXPECT_TRUE(lines[1].startsWith(u"দোরিক টেক্সটাইল,vendor,"_s));
        } else
            EXPECT_TRUE(lines[1].contains(u",saturday,15000,2026-07-01,50000,net30,wholesale,,"_s));
    }
}

TEST_F(PartyScreens, ImportThroughTheStandInAndThePurgeWord)
{
    grantOnly({u"accounting.contact.manage"_s});
    const QString path = platform->directories().documents() + u"/import.csv"_s;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBFname,phone,area\nRahim,0171,Kalibazar\n,0181,\n\"Karim, Sons\",0191,Hat\n");
    }
    ContactImportController dialog;
    wait(dialog.importPath(path));
    ASSERT_TRUE(dialog.hasOutcome()) << qPrintable(dialog.errorText());
    EXPECT_EQ(dialog.summary(), Localization::instance().t(u"auto.import_summary"_s,
                                    {{u"total"_s, 3}, {u"imported"_s, 2}, {u"skipped"_s, 0}, {u"failed"_s, 1}}));
    EXPECT_EQ(dialog.failureLines().size(), 1);
    const auto recs = standIn.records("/accounting/contacts");
    ASSERT_EQ(recs.size(), 2u);
    ImportOutcome many;
    for (int i = 0; i < 25; ++i)
        many.failures.append({i, u"n"_s, u"r"_s});
    dialog.setOutcome(many);
    EXPECT_EQ(dialog.failureLines().size(), 10);

    // The word: trimmed, case-sensitive (told in English, whose word has letter case).
    Localization::instance().setLanguage(u"en"_s);
    EXPECT_TRUE(dialog.wordMatches(u"  customers "_s));
    EXPECT_FALSE(dialog.wordMatches(u"Customers"_s));
    Localization::instance().setLanguage(u"bn"_s);
    const QString word = dialog.confirmWord();
    EXPECT_TRUE(dialog.wordMatches(u"  "_s + word + u" "_s));
    EXPECT_FALSE(wait(dialog.purgeAsync(u"nope"_s)));
    ASSERT_TRUE(wait(dialog.purgeAsync(word)));
    EXPECT_TRUE(standIn.records("/accounting/contacts").empty());

    grantOnly({u"sales.order.view"_s, u"purchasing.po.view"_s});
    ContactImportController refused;
    wait(refused.importPath(path));
    EXPECT_FALSE(refused.hasOutcome());
    EXPECT_FALSE(refused.errorText().isEmpty());

    // Purge-all without the contact key: refused before anything reaches the server.
    standIn.seedRecord("/accounting/contacts", "srv-keep", QJsonObject{{u"name"_s, u"Kept"_s}, {u"contactType"_s, u"customer"_s}});
    const auto purgeRequests = [&] { return server.requestsTo("POST", "/api/accounting/contacts/purge").size(); };
    const size_t requestsBefore = purgeRequests();
    QSignalSpy purgeNotices(&refused, &FormController::notice);
    EXPECT_FALSE(wait(refused.purgeAsync(word)));
    EXPECT_EQ(purgeRequests(), requestsBefore);
    EXPECT_EQ(standIn.records("/accounting/contacts").size(), 1u);
    EXPECT_FALSE(refused.busy());
    EXPECT_TRUE(!purgeNotices.isEmpty() || !refused.errorText().isEmpty());
}

// The import dialog's error line reads in the language of the moment: a failure shown
// before a switch reads after it as the same failure come in the new language, and back
// again. An import refused for want of the key and a purge the server failed alike; the
// purge tried again once the server is well goes through and clears the line.
TEST_F(PartyScreens, TheImportDialogsErrorLineFollowsASwitchOfLanguage)
{
    const QString path = platform->directories().documents() + u"/import.csv"_s;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("name,phone\nRahim,0171\n");
    }
    standIn.seedRecord("/accounting/contacts", "srv-1", QJsonObject{{u"name"_s, u"Rahim"_s}, {u"contactType"_s, u"customer"_s}});
    struct Case {
        const char* what;
        std::function<void()> before; // what makes the step fail
        std::function<void(ContactImportController&)> fail;
    };
    const std::vector<Case> cases = {
        {"an import without the key", [&] { grantOnly({u"sales.order.view"_s}); },
            [&](ContactImportController& d) { wait(d.importPath(path)); }},
        {"a purge the server failed",
            [&] {
                grantOnly({u"accounting.contact.manage"_s});
                standIn.inject({"POST", "/accounting/contacts/purge", 500, QJsonObject{}, 0, false, 1});
            },
            [](ContactImportController& d) { EXPECT_FALSE(wait(d.purgeAsync(d.confirmWord()))); }},
    };
    const QString here = Localization::instance().language();
    const QString other = here == u"bn"_s ? u"en"_s : u"bn"_s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString wordedThere;
        {
            LanguageScope scope(other);
            c.before();
            ContactImportController fresh;
            c.fail(fresh);
            wordedThere = fresh.errorText();
        }
        c.before();
        ContactImportController dialog;
        c.fail(dialog);
        const QString wordedHere = dialog.errorText();
        ASSERT_FALSE(wordedHere.isEmpty());
        ASSERT_NE(wordedHere, wordedThere);
        QSignalSpy told(&dialog, &FormController::errorTextChanged);
        {
            LanguageScope switched(other);
            EXPECT_EQ(dialog.errorText().toStdString(), wordedThere.toStdString());
            EXPECT_GE(told.count(), 1);
        }
        EXPECT_EQ(dialog.errorText().toStdString(), wordedHere.toStdString());
        if (std::string(c.what) == "a purge the server failed") {
            EXPECT_TRUE(wait(dialog.purgeAsync(dialog.confirmWord())));
            EXPECT_TRUE(dialog.errorText().isEmpty());
            EXPECT_TRUE(standIn.records("/accounting/contacts").empty());
        }
    }
}

// On a Bengali page the contacts' import, purge and area tidy-up write their counts and
// row numbers in the page's digits, as every other import does.
TEST_F(PartyScreens, CountsOnABengaliPageAreInThePageDigits)
{
    const LanguageScope bengali(u"bn"_s);
    grantOnly({u"accounting.contact.manage"_s});
    static const QRegularExpression latin(u"[0-9]"_s);
    ContactImportController dialog;
    ImportOutcome outcome;
    outcome.total = 1234;
    outcome.imported = 1200;
    outcome.skipped = 25;
    outcome.failed = 9;
    outcome.failures.append({17, u"দোরিক"_s, u"bad"_s});
    dialog.setOutcome(outcome);
    EXPECT_EQ(dialog.summary(), u"১,২৩৪ সারি: ১,২০০ ইমপোর্ট, ২৫ বাদ, ৯ ব্যর্থ"_s);
    ASSERT_EQ(dialog.failureLines().size(), 1);
    EXPECT_EQ(dialog.failureLines()[0], u"সারি ১৭ (দোরিক): bad"_s);

    // The purge's notice: what went and what the documents kept.
    for (int i = 0; i < 12; ++i)
        standIn.seedRecord("/accounting/contacts", "srv-" + std::to_string(i),
            QJsonObject{{u"name"_s, u"C%1"_s.arg(i)}, {u"contactType"_s, u"customer"_s}});
    standIn.seedRecord("/sales/invoices", "inv-1", QJsonObject{{u"customerId"_s, u"srv-0"_s}});
    QSignalSpy purgeNotices(&dialog, &FormController::notice);
    ASSERT_TRUE(wait(dialog.purgeAsync(dialog.confirmWord()))) << qPrintable(dialog.errorText());
    ASSERT_FALSE(purgeNotices.isEmpty());
    EXPECT_EQ(purgeNotices.last()[0].toString(), u"১১টি মুছে ফেলা হয়েছে, ১টি রাখা হয়েছে (লেনদেন আছে)"_s);

    // The tidy-up's notice: how many contacts it moved to the spelling most of them use.
    storedContact(u"A"_s, u"customer"_s, std::nullopt, u"Kalibazar"_s);
    storedContact(u"B"_s, u"customer"_s, std::nullopt, u"Kalibazar"_s);
    for (const QString& name : {u"C"_s, u"D"_s, u"E"_s})
        storedContact(name, u"customer"_s, std::nullopt, u"kalibazar"_s);
    AreaMergeController tidy;
    ASSERT_TRUE(spinUntil([&] { return tidy.clusters().size() == 1; }));
    QSignalSpy mergeNotices(&tidy, &FormController::notice);
    ASSERT_TRUE(wait(tidy.mergeAsync(tidy.clusters()[0].toMap().value(u"key"_s).toString())));
    ASSERT_FALSE(mergeNotices.isEmpty());
    const QString merged = mergeNotices.last()[0].toString();
    EXPECT_FALSE(merged.contains(latin)) << qPrintable(merged);
    EXPECT_TRUE(merged.startsWith(u"২ জনকে"_s)) << merged.toStdString();
}

TEST_F(PartyScreens, ThePickerListsBothKindsAndItsSubtitles)
{
    CustomersCompanion a = CustomersCompanion::insert(u"Area Only"_s);
    a.areaZone = u" Hat "_s;
    a.openingBalance = -300;
    CustomersCompanion b = CustomersCompanion::insert(u"Both"_s);
    b.contactType = u"both"_s;
    b.openingBalance = 0.004;
    wait(database->run([a, b](DbConnection& c) {
        c.insert(a);
        c.insert(b);
    }));
    PartyPickerController picker;
    picker.setPartyType(u"supplier"_s);
    ASSERT_TRUE(spinUntil([&] { return !picker.loading(); }));
    ASSERT_EQ(picker.rows().size(), 1);
    EXPECT_FALSE(picker.rows()[0].toMap().value(u"badge"_s).toBool());
    picker.setPartyType(u"customer"_s);
    ASSERT_EQ(picker.rows().size(), 2);
    const QVariantMap first = picker.rows()[0].toMap();
    EXPECT_EQ(first.value(u"subtitle"_s).toString(), u"Hat"_s);
    EXPECT_TRUE(first.value(u"badge"_s).toBool());
    EXPECT_TRUE(first.value(u"negative"_s).toBool());
    EXPECT_EQ(picker.rowAt(1).value(u"name"_s).toString(), u"Both"_s);
    picker.search(u"   "_s);
    EXPECT_EQ(picker.rows().size(), 2);
}

} // namespace party_screens_test
} // namespace brovan::test

namespace brovan::test {
namespace party_screens_dues_test {

class PartyListDues : public ContactsTest { };

// The list's due figures come from the local documents, and from the server's
// outstanding balance where the server lists the party; a "both" party is in both lists
// with each list's own figure, and the due filter counts what the second card counts.
TEST_F(PartyListDues, DuesFromDocumentsAndTheServer)
{
    const qint64 local = storedContact(u"Local Dues"_s);
    const qint64 both = storedContact(u"Both Ways"_s, u"both"_s);
    const qint64 onServer = storedContact(u"Server Dues"_s, u"customer"_s, u"srv-9"_s);
    storedContact(u"Settled"_s);
    standIn.seedRecord("/accounting/contacts", "srv-9", QJsonObject{{u"name"_s, u"Server Dues"_s},
        {u"contactType"_s, u"customer"_s}, {u"outstandingBalance"_s, 4321}});
    exec(u"INSERT INTO invoices (invoice_number, customer_id, sub_total, grand_total, paid_amount, status) "
         "VALUES ('I1', ?, 1000, 1000, 300, 'Pending'), ('I2', ?, 50, 50, 0, 'DRAFT'), ('I3', ?, 10, 10, 0, 'Pending')"_s,
        {local, local, onServer});
    exec(u"INSERT INTO purchases (supplier_id, purchase_no, grand_total, paid_amount) VALUES (?, 'P1', 800, 0)"_s, {both});

    PartyListController customers;
    customers.setBalance(u"due"_s);
    QHash<QString, double> due;
    const auto read = [&] {
        due.clear();
        for (const QVariant& v : customers.rows())
            due.insert(v.toMap().value(u"name"_s).toString(), v.toMap().value(u"due"_s).toDouble());
        return due.size() == 2 && due.value(u"Server Dues"_s) == 4321;
    };
    ASSERT_TRUE(spinUntil(read)) << due.value(u"Server Dues"_s);
    EXPECT_DOUBLE_EQ(due.value(u"Local Dues"_s), 700);
    EXPECT_DOUBLE_EQ(due.value(u"Server Dues"_s), 4321);
    EXPECT_EQ(customers.matchCount(), customers.withDueCount());

    PartyListController suppliers;
    suppliers.setPartyType(u"supplier"_s);
    ASSERT_TRUE(spinUntil([&] { return suppliers.matchCount() == 1 && suppliers.dueTotal() == 800; }));
    EXPECT_EQ(suppliers.rows()[0].toMap().value(u"name"_s).toString(), u"Both Ways"_s);
}

// Suppliers' server dues are asked for as "vendor" (the server's word), and the server
// figures are fetched again after a write to the dues' inputs, so a payment taken here
// never leaves the figure the list opened with.
TEST_F(PartyListDues, SupplierDuesAskForVendorsAndAWriteFetchesTheServerAgain)
{
    storedContact(u"Server Supplier"_s, u"supplier"_s, u"srv-s"_s);
    const qint64 buyer = storedContact(u"Server Buyer"_s, u"customer"_s, u"srv-c"_s);
    standIn.seedRecord("/accounting/contacts", "srv-s", QJsonObject{{u"name"_s, u"Server Supplier"_s},
        {u"contactType"_s, u"supplier"_s}, {u"outstandingBalance"_s, 555}});
    standIn.seedRecord("/accounting/contacts", "srv-c", QJsonObject{{u"name"_s, u"Server Buyer"_s},
        {u"contactType"_s, u"customer"_s}, {u"outstandingBalance"_s, 1000}});

    PartyListController suppliers;
    suppliers.setPartyType(u"supplier"_s);
    ASSERT_TRUE(spinUntil([&] { return suppliers.dueTotal() == 555; })) << suppliers.dueTotal();
    QStringList types;
    for (const auto& r : server.requestsTo("GET", "/api/accounting/contacts"))
        for (const auto& [k, v] : r.query)
            if (k == "type")
                types << QString::fromStdString(v);
    EXPECT_TRUE(types.contains(u"vendor"_s)) << qPrintable(types.join(u','));
    EXPECT_FALSE(types.contains(u"supplier"_s));

    PartyListController customers;
    ASSERT_TRUE(spinUntil([&] { return customers.dueTotal() == 1000; })) << customers.dueTotal();
    // The payment reaches the server (another device, or this one's push); the local
    // write alone must bring the new server figure, without reopening the list.
    standIn.seedRecord("/accounting/contacts", "srv-c", QJsonObject{{u"name"_s, u"Server Buyer"_s},
        {u"contactType"_s, u"customer"_s}, {u"outstandingBalance"_s, 400}});
    const size_t before = server.requestsTo("GET", "/api/accounting/contacts").size();
    exec(u"INSERT INTO customer_payments (payment_no, customer_id, status, amount) VALUES ('R0', ?, 'confirmed', 600)"_s, {buyer});
    EXPECT_TRUE(spinUntil([&] { return customers.dueTotal() == 400; })) << customers.dueTotal();
    // A burst of writes is one more round of fetches, not one per write. Rounds are
    // waited out until no fetch has come for three refetch delays (the other list's round
    // lands too; a busy machine may take longer than that to send it).
    const auto settled = [&] {
        size_t seen = server.requestsTo("GET", "/api/accounting/contacts").size();
        for (int i = 0; i < 20; ++i) {
            spinFor(PartyDuesProvider::kRefetchDelayMs * 3);
            const size_t now = server.requestsTo("GET", "/api/accounting/contacts").size();
            if (now == seen)
                break;
            seen = now;
        }
        return seen;
    };
    const size_t afterOne = settled();
    EXPECT_GT(afterOne, before);
    // The five go to the database together, as a burst does: awaited one by one, a busy
    // machine can space them wider than the refetch delay, and each would then be a round
    // of its own, as it is meant to be.
    std::vector<QCoro::Task<void>> burst;
    for (int i = 0; i < 5; ++i)
        burst.push_back(database->run([i, buyer](DbConnection& c) {
            c.execute(u"INSERT INTO customer_payments (payment_no, customer_id, status, amount) "
                       "VALUES (?, ?, 'confirmed', 1)"_s,
                {u"R%1"_s.arg(i + 1), buyer});
        }));
    for (auto& write : burst)
        wait(std::move(write));
    EXPECT_LE(settled() - afterOne, 4u); // two lists, one round each
}

// A supplier's figure in the party picker is its due, the one its row in the supplier
// list shows: opening balance and its purchases, not the opening balance alone.
TEST_F(PartyListDues, ThePickerShowsTheDueTheSupplierListShows)
{
    const qint64 meghna = storedContact(u"Meghna"_s, u"supplier"_s);
    exec(u"UPDATE customers SET opening_balance = 40841 WHERE id = ?"_s, {meghna});
    exec(u"INSERT INTO purchases (supplier_id, purchase_no, grand_total, paid_amount) VALUES (?, 'P1', 2100, 0)"_s, {meghna});
    const double owed = 40841 + 2100;

    PartyListController suppliers;
    suppliers.setPartyType(u"supplier"_s);
    ASSERT_TRUE(spinUntil([&] { return suppliers.rows().size() == 1 && suppliers.rows()[0].toMap().value(u"due"_s).toDouble() == owed; }));
    EXPECT_DOUBLE_EQ(suppliers.dueTotal(), owed);

    PartyPickerController picker;
    picker.setPartyType(u"supplier"_s);
    ASSERT_TRUE(spinUntil([&] { return picker.rows().size() == 1 && picker.rows()[0].toMap().value(u"balance"_s).toDouble() == owed; }))
        << picker.rows().value(0).toMap().value(u"balance"_s).toDouble();
    EXPECT_TRUE(picker.rows()[0].toMap().value(u"badge"_s).toBool());
}

} // namespace party_screens_dues_test
} // namespace brovan::test
