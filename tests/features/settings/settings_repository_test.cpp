// The local settings row and its way to the server, on a real encrypted file: the write
// and its "Settings" entry are one transaction, the entry carries only the members the
// save wrote, the pull leaves the row alone while the entry is unsent, and a push over
// a document changed online meanwhile changes only what this device saved.
#include "settings_test_env.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace settings_repository_test {

// Adds nothing of its own: run, row, queue, push, service and standIn all come from
// test::SettingsTest, and the subclass only gives these cases a suite name.
class SettingsRepositoryTest : public test::SettingsTest { };

// Assigns four members and leaves the others untouched, which is what the payload checks rely on.
// Passing std::nullopt for terms still counts as writing that member: it is expected in the
// payload as null, not left out.
AppSettingsCompanion documentsAndTax(bool tax, double rate, QString prefix, std::optional<QString> terms)
{
    AppSettingsCompanion c;
    c.taxEnabled = tax;
    c.defaultVatRate = rate;
    c.invoicePrefix = std::move(prefix);
    c.invoiceTerms = std::move(terms);
    return c;
}

AppSettingsCompanion stockSwitches(bool preventNegative, bool lowStockAlert)
{
    AppSettingsCompanion c;
    c.preventNegativeStock = preventNegative;
    c.lowStockAlertEnabled = lowStockAlert;
    return c;
}

TEST_F(SettingsRepositoryTest, DocumentsAndTaxSaveWritesTheRowAndOneEntryOfOnlyItsMembers)
{
    // OR REPLACE because row 1 may already be there. The name and phone are seeded so that the
    // later checks can show a save of other members leaves them alone.
    run(u"INSERT OR REPLACE INTO app_settings (id, company_name, phone, tax_enabled, default_vat_rate) VALUES (1, 'Shop', '017', 1, 15.0)"_s);
    const AppSetting saved = test::wait(SettingsService(repository()).save(documentsAndTax(false, 7.5, u"SL"_s, std::nullopt)));
    EXPECT_FALSE(saved.taxEnabled);
    const AppSetting r = row();
    EXPECT_EQ(r.companyName, u"Shop"_s);
    EXPECT_EQ(r.phone, std::optional<QString>(u"017"_s));
    EXPECT_FALSE(r.taxEnabled);
    EXPECT_DOUBLE_EQ(r.defaultVatRate, 7.5);
    EXPECT_EQ(r.invoicePrefix, u"SL"_s);
    EXPECT_FALSE(r.invoiceTerms.has_value());

    const auto q = queue();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].operation, u"UPDATE"_s);
    EXPECT_EQ(q[0].entityType, u"Settings"_s);
    EXPECT_EQ(q[0].localId, std::optional<qint64>(1));
    EXPECT_FALSE(q[0].clientRequestId.has_value());
    // The whole object is compared, so an extra key fails as surely as a missing one. QJsonValue()
    // is JSON null, the cleared terms.
    EXPECT_EQ(payloadOf(q[0]), (QJsonObject{{u"taxEnabled"_s, false}, {u"defaultVatRate"_s, 7.5},
                                   {u"invoicePrefix"_s, u"SL"_s}, {u"invoiceTerms"_s, QJsonValue()}}));
}

TEST_F(SettingsRepositoryTest, FirstSaveInsertsRowOneWithDefaultsAndQueuesTheStockSwitchesUnderThePullsKeys)
{
    // With no row to update, the save has to insert row 1 itself.
    run(u"DELETE FROM app_settings"_s);
    test::wait(SettingsService(repository()).save(stockSwitches(true, false)));
    const AppSetting r = row();
    EXPECT_EQ(r.id, 1);
    // The save gave only the two switches, so the currency, prefix, rate and month here must come
    // from defaults. They must not reach the payload checked at the end.
    EXPECT_EQ(r.currency, u"BDT"_s);
    EXPECT_EQ(r.invoicePrefix, u"INV"_s);
    EXPECT_DOUBLE_EQ(r.defaultVatRate, 15.0);
    EXPECT_EQ(r.fiscalYearStartMonth, 7);
    EXPECT_TRUE(r.preventNegativeStock);
    EXPECT_FALSE(r.lowStockAlertEnabled);
    const auto q = queue();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(payloadOf(q[0]), (QJsonObject{{u"preventNegativeStock"_s, true}, {u"lowStockAlertEnabled"_s, false}}));
}

TEST_F(SettingsRepositoryTest, EverySaveQueuesItsOwnEntryAlsoWithoutAChange)
{
    // The second and third rounds save the values that are already stored, yet each must add an
    // entry: three saves, three entries, none merged or dropped.
    for (int i = 0; i < 3; ++i)
        test::wait(SettingsService(repository()).save(stockSwitches(false, true)));
    const auto q = queue();
    ASSERT_EQ(q.size(), 3u);
    for (const SyncQueue& e : q) {
        EXPECT_EQ(e.operation, u"UPDATE"_s);
        EXPECT_EQ(e.localId, std::optional<qint64>(1));
    }
}

TEST_F(SettingsRepositoryTest, AFailingEnqueueLeavesNeitherTheRowChangeNorAnEntry)
{
    run(u"INSERT OR REPLACE INTO app_settings (id, tax_enabled, default_vat_rate, invoice_prefix) VALUES (1, 1, 15.0, 'INV')"_s);
    // RAISE(ABORT) undoes only the failing insert and leaves an open transaction's earlier
    // statements in place. A row change written before the enqueue therefore disappears only if
    // the failure rolls back the whole transaction.
    run(u"CREATE TRIGGER outbox_full BEFORE INSERT ON sync_queues BEGIN SELECT RAISE(ABORT, 'outbox full'); END"_s);
    EXPECT_ANY_THROW(test::wait(SettingsService(repository()).save(documentsAndTax(false, 5, u"X"_s, u"Terms"_s))));
    const AppSetting r = row();
    EXPECT_TRUE(r.taxEnabled);
    EXPECT_DOUBLE_EQ(r.defaultVatRate, 15.0);
    EXPECT_EQ(r.invoicePrefix, u"INV"_s);
    EXPECT_TRUE(queue().empty());
}

TEST_F(SettingsRepositoryTest, ThePullSkipsTheRowWhileTheEntryIsUnsentAndTakesTheServerAfterThePush)
{
    run(u"INSERT OR REPLACE INTO app_settings (id, company_name, tax_enabled, default_vat_rate) VALUES (1, 'Shop', 1, 15.0)"_s);
    // The server's name and rate differ from the local ones (10 against the saved 5), so a pull
    // that overwrote the row would show in both.
    standIn.setSettings(QJsonObject{{u"name"_s, u"Server shop"_s}, {u"taxEnabled"_s, true}, {u"defaultVatRate"_s, 10}});
    test::wait(SettingsService(repository()).save(documentsAndTax(false, 5, u"INV"_s, std::nullopt)));
    test::wait(service->pullSettings());
    EXPECT_EQ(row().companyName, u"Shop"_s);
    EXPECT_DOUBLE_EQ(row().defaultVatRate, 5);

    // Once the entry is sent, the next pull may write the row again. The name then turns into the
    // server's, which proves the pull ran, while the rate stays 5 because the push had put it on
    // the server.
    push();
    EXPECT_EQ(standIn.settings().value(u"defaultVatRate"_s).toDouble(), 5);
    test::wait(service->pullSettings());
    EXPECT_EQ(row().companyName, u"Server shop"_s);
    EXPECT_DOUBLE_EQ(row().defaultVatRate, 5);
    EXPECT_FALSE(row().taxEnabled);
}

TEST_F(SettingsRepositoryTest, OfflineStockSwitchesPushedAfterAnOnlineNameChangeKeepTheNewNameOnTheServer)
{
    // Both switches start as the opposite of what is saved later (false to true, true to false),
    // so each must turn up as a difference at the end.
    const QJsonObject server{{u"name"_s, u"Old name"_s}, {u"businessType"_s, u"grocery"_s}, {u"phone"_s, u"017"_s},
        {u"email"_s, u"a@b.co"_s}, {u"address"_s, u"Dhaka"_s}, {u"currency"_s, u"BDT"_s}, {u"tinNumber"_s, u"T1"_s},
        {u"binNumber"_s, u"B1"_s}, {u"tradeLicense"_s, u"L1"_s}, {u"taxEnabled"_s, true}, {u"defaultVatRate"_s, 15},
        {u"invoicePrefix"_s, u"INV"_s}, {u"invoiceTerms"_s, u"Thanks"_s}, {u"fiscalYearStartMonth"_s, 7},
        {u"preventNegativeStock"_s, false}, {u"lowStockAlertEnabled"_s, true}};
    standIn.setSettings(server);
    test::wait(service->pullSettings());
    ASSERT_EQ(row().companyName, u"Old name"_s);

    // Online, from another device: the name changes on the server only.
    test::wait(ApiClient::instance().patchData(u"/settings"_s, QJsonObject{{u"name"_s, u"New name"_s}}));
    // Offline here: the two stock switches.
    test::wait(SettingsService(repository()).save(stockSwitches(true, false)));
    EXPECT_EQ(row().companyName, u"Old name"_s); // the row still has the old copy
    // If the push sent the whole row, its stale "Old name" would overwrite the new one here.
    push();

    const QJsonObject after = standIn.settings();
    EXPECT_EQ(after.value(u"name"_s).toString(), u"New name"_s);
    EXPECT_EQ(after.value(u"preventNegativeStock"_s), QJsonValue(true));
    EXPECT_EQ(after.value(u"lowStockAlertEnabled"_s), QJsonValue(false));
    // The expected document is the first one plus the online rename, so whatever still differs was
    // changed by the push. List equality depends on order, hence the alphabetical names.
    QJsonObject expected = server;
    expected.insert(u"name"_s, u"New name"_s);
    EXPECT_EQ(test::differingKeys(expected, after), (QStringList{u"lowStockAlertEnabled"_s, u"preventNegativeStock"_s}));
}

} } // namespace brovan::settings_repository_test
