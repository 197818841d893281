// The settings forms against the stand-in's document: each loads once, marks dirty,
// sends exactly its own keys, keeps its values and the dirty mark on a failure and
// shows nothing once closed; the feature switches build on the server's flag map and
// the row follows at once; the marketplace lets one switch run at a time; a holder of
// the view right alone saves nothing anywhere.
#include "settings_test_env.h"

#include "core/database/company_store.h"
#include "core/database/db_epoch.h"
#include "core/database/db_scope.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
#include "features/settings/domain/settings_values.h"
#include "features/settings/providers/settings_local_forms.h"
#include "features/settings/providers/settings_tenant_forms.h"

#include <QJsonArray>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace settings_forms_test {

class SettingsFormsTest : public test::SettingsTest {
protected:
    template <class C>
    std::unique_ptr<C> loaded()
    {
        auto c = std::make_unique<C>();
        EXPECT_TRUE(test::spinUntil([&] { return c->loaded(); })) << "the document never arrived";
        return c;
    }
    // Snack bars a controller showed: (text, kind).
    static std::shared_ptr<std::vector<std::pair<QString, QString>>> notices(FormController* c)
    {
        auto out = std::make_shared<std::vector<std::pair<QString, QString>>>();
        QObject::connect(c, &FormController::notice, [out](const QString& t, const QString& k) { out->push_back({t, k}); });
        return out;
    }
    void failNextPatch(const std::string& path, int status = 500)
    {
        standIn.inject({"PATCH", path, status, QJsonObject{{u"message"_s, u"Server said no"_s}}});
    }
};

TEST_F(SettingsFormsTest, CompanyFormLoadsOnceMarksDirtyAndSendsItsTenKeysTrimmed)
{
    standIn.setSettings(QJsonObject{{u"name"_s, u"Shop"_s}, {u"phone"_s, u"017"_s}, {u"businessType"_s, u"pharmacy"_s},
        {u"currency"_s, u"USD"_s}});
    auto c = loaded<CompanySettingsController>();
    EXPECT_EQ(gets(), 1);
    EXPECT_EQ(c->values().value(u"name"_s).toString(), u"Shop"_s);
    EXPECT_EQ(c->values().value(u"businessSells"_s).toString(), u"products"_s);
    EXPECT_EQ(c->values().value(u"tradeType"_s).toString(), u"retail"_s);
    EXPECT_FALSE(c->dirty());
    c->set(u"name"_s, u"  Shop  "_s);
    c->set(u"email"_s, u"  me@shop.bd "_s);
    EXPECT_TRUE(c->dirty());
    auto shown = notices(c.get());
    EXPECT_TRUE(test::wait(c->saveAsync()));
    const auto sent = bodies("PATCH", "/settings");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (QJsonObject{{u"name"_s, u"Shop"_s}, {u"businessType"_s, u"pharmacy"_s}, {u"businessSells"_s, u"products"_s},
                           {u"tradeType"_s, u"retail"_s}, {u"phone"_s, u"017"_s}, {u"email"_s, u"me@shop.bd"_s},
                           {u"website"_s, u""_s}, {u"address"_s, u""_s}, {u"tinNumber"_s, u""_s}, {u"tradeLicense"_s, u""_s}}));
    EXPECT_FALSE(c->dirty());
    ASSERT_EQ(shown->size(), 1u);
    EXPECT_EQ(shown->at(0).second, u"success"_s);
    // The save invalidated the document; the refetch does not overwrite the form.
    EXPECT_TRUE(test::spinUntil([&] { return gets() == 2; }));
    c->set(u"name"_s, u"Mine"_s);
    standIn.setSettings(QJsonObject{{u"name"_s, u"Elsewhere"_s}});
    invalidateTenantSettings();
    EXPECT_TRUE(test::spinUntil([&] { return gets() == 3; }));
    test::spinFor(50);
    EXPECT_EQ(c->values().value(u"name"_s).toString(), u"Mine"_s);
}

TEST_F(SettingsFormsTest, AFailedSaveKeepsValuesAndTheDirtyMarkAndShowsTheServersWords)
{
    auto c = loaded<TaxSettingsController>();
    c->setRateText(u"12.5"_s);
    failNextPatch("/settings", 422);
    auto shown = notices(c.get());
    EXPECT_FALSE(test::wait(c->saveAsync()));
    EXPECT_TRUE(c->dirty());
    EXPECT_FALSE(c->busy());
    EXPECT_EQ(c->values().value(u"rateText"_s).toString(), u"12.5"_s);
    ASSERT_EQ(shown->size(), 1u);
    EXPECT_EQ(shown->at(0).second, u"error"_s);
    EXPECT_TRUE(shown->at(0).first.contains(u"Server said no"_s)) << qPrintable(shown->at(0).first);
    // Saved again: the held rate, and the five tax keys only.
    EXPECT_TRUE(test::wait(c->saveAsync()));
    const auto sent = bodies("PATCH", "/settings");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], (QJsonObject{{u"taxEnabled"_s, true}, {u"vatRegistered"_s, false}, {u"defaultVatRate"_s, 12.5},
                           {u"binNumber"_s, u""_s}, {u"priceIncludesVat"_s, false}}));
}

TEST_F(SettingsFormsTest, APageClosedDuringItsSaveShowsNothingAndTheNextPageReadsTheDocumentAnew)
{
    auto c = loaded<CompanySettingsController>();
    c->set(u"name"_s, u"Shop"_s); // a save needs the shop's name
    standIn.inject({"PATCH", "/settings", 0, {}, 300});
    auto shown = notices(c.get());
    c->save();
    test::spinUntil([&] { return c->busy(); });
    c.reset();
    // The request ends after the page has gone: its answer comes 300 ms after it arrived;
    // the wait leaves a busy machine room to deliver it.
    ASSERT_TRUE(test::spinUntil([&] { return bodies("PATCH", "/settings").size() == 1u; }));
    test::spinFor(1200);
    EXPECT_TRUE(shown->empty());
    EXPECT_EQ(bodies("PATCH", "/settings").size(), 1u);
    // The save still invalidated the kept document: the next page reads it anew.
    auto again = loaded<CompanySettingsController>();
    EXPECT_EQ(gets(), 2);
}

// A page opened again later reads the company's settings as the server holds them then,
// not the document the page before it read: changed elsewhere meanwhile (another computer,
// the web), a save built on that old copy would put back what was changed, a whole
// custom-field list without the fields added since.
TEST_F(SettingsFormsTest, APageOpenedLaterReadsTheSettingsAsTheyAreThen)
{
    const QJsonObject field{{u"key"_s, u"size"_s}, {u"label"_s, u"Size"_s}, {u"type"_s, u"text"_s}, {u"required"_s, false}};
    const QJsonObject added{{u"key"_s, u"colour"_s}, {u"label"_s, u"Colour"_s}, {u"type"_s, u"text"_s}, {u"required"_s, false}};
    standIn.setSettings(QJsonObject{{u"name"_s, u"Shop"_s}, {u"phone"_s, u"017"_s}, {u"productCustomFields"_s, QJsonArray{field}}});
    loaded<CompanySettingsController>().reset(); // opened and closed
    {
        TenantSettingsPatchController fields;
        ASSERT_TRUE(test::spinUntil([&] { return fields.ready(); }));
    }
    // Changed elsewhere while no page was open.
    standIn.setSettings(QJsonObject{{u"name"_s, u"Shop"_s}, {u"phone"_s, u"018"_s}, {u"productCustomFields"_s, QJsonArray{field, added}}});

    {
        TenantSettingsPatchController fields;
        ASSERT_TRUE(test::spinUntil([&] { return fields.ready(); }));
        EXPECT_EQ(fields.fieldsOf(u"productCustomFields"_s).size(), 2) << "the field added elsewhere is missing from the list";
    }
    auto company = loaded<CompanySettingsController>();
    EXPECT_EQ(company->values().value(u"phone"_s).toString(), u"018"_s);
    company->set(u"tradeLicense"_s, u"TL-1"_s);
    ASSERT_TRUE(test::wait(company->saveAsync()));
    EXPECT_EQ(bodies("PATCH", "/settings").back().value(u"phone"_s).toString(), u"018"_s) << "the old phone was put back";
}

struct DateCase {
    const char* mode;
    const char* picked; // "" for none
    QJsonValue sent;
};

TEST_F(SettingsFormsTest, TransactionGroupIsSentWholeAndCustomDateOnlyInTheFixedDateMode)
{
    standIn.setSettings(QJsonObject{{u"transactionSettings"_s,
        QJsonObject{{u"defaultDateMode"_s, u"custom"_s}, {u"customDate"_s, u"2026-03-31"_s}, {u"warnBelowCost"_s, u"true"_s},
            {u"warnCreditLimit"_s, true}}}});
    auto c = loaded<TransactionSettingsController>();
    EXPECT_EQ(c->values().value(u"customDate"_s).toString(), u"2026-03-31"_s);
    EXPECT_FALSE(c->values().value(u"warnBelowCost"_s).toBool()); // the text "true" is off
    EXPECT_TRUE(c->values().value(u"warnCreditLimit"_s).toBool());
    EXPECT_EQ(c->pickerStart(), QDate(2026, 3, 31));

    const DateCase cases[] = {{"today", "2027-03-05", QJsonValue()}, {"lastVoucher", "", QJsonValue()},
        {"custom", "2027-03-05", QJsonValue(u"2027-03-05"_s)}};
    for (const DateCase& k : cases) {
        c->set(u"defaultDateMode"_s, QString::fromLatin1(k.mode));
        if (*k.picked)
            c->pickDate(QDate::fromString(QString::fromLatin1(k.picked), Qt::ISODate));
        const QJsonObject group = c->body().value(u"transactionSettings"_s).toObject();
        EXPECT_EQ(group.value(u"customDate"_s), k.sent) << k.mode;
        EXPECT_EQ(group.keys().size(), 8);
        EXPECT_EQ(c->body().keys(), QStringList{u"transactionSettings"_s});
    }
    // A fixed-date mode with no date picked yet sends null.
    auto fresh = std::make_unique<TransactionSettingsController>();
    test::spinUntil([&] { return fresh->loaded(); });
    fresh->set(u"customDate"_s, QString());
    fresh->set(u"defaultDateMode"_s, u"custom"_s);
    EXPECT_EQ(fresh->body().value(u"transactionSettings"_s).toObject().value(u"customDate"_s), QJsonValue());
    EXPECT_TRUE(test::wait(fresh->saveAsync()));
    EXPECT_EQ(standIn.settings().value(u"transactionSettings"_s).toObject().value(u"defaultDateMode"_s).toString(), u"custom"_s);
}

TEST_F(SettingsFormsTest, ADocumentWithWrongTypedKeysStillOpensEveryFormOnItsDefaults)
{
    standIn.setSettings(QJsonObject{{u"name"_s, QJsonArray{1}}, {u"businessType"_s, QJsonObject{}}, {u"phone"_s, 17},
        {u"priceDecimals"_s, u"abc"_s}, {u"showCurrencySymbol"_s, u"no"_s}, {u"fiscalYearStartMonth"_s, 3.5},
        {u"currency"_s, false}, {u"defaultVatRate"_s, QJsonObject{{u"a"_s, 1}}}, {u"taxEnabled"_s, u"false"_s},
        {u"transactionSettings"_s, u"weekly"_s}});
    auto company = loaded<CompanySettingsController>();
    EXPECT_EQ(company->values().value(u"name"_s).toString(), QString());
    EXPECT_EQ(company->values().value(u"businessType"_s).toString(), u"general"_s);
    EXPECT_EQ(company->values().value(u"phone"_s).toString(), u"17"_s);
    auto regional = loaded<RegionalSettingsController>();
    EXPECT_EQ(regional->body(), (QJsonObject{{u"currency"_s, u"BDT"_s}, {u"priceDecimals"_s, 2}, {u"showCurrencySymbol"_s, true},
                                    {u"dateFormat"_s, u"dd/MM/yyyy"_s}, {u"timeFormat"_s, u"12h"_s},
                                    {u"timezone"_s, u"Asia/Dhaka"_s}, {u"fiscalYearStartMonth"_s, 7}}));
    auto tax = loaded<TaxSettingsController>();
    EXPECT_TRUE(tax->values().value(u"taxEnabled"_s).toBool());
    EXPECT_EQ(tax->values().value(u"rateText"_s).toString(), u"0.00"_s);
    auto transaction = loaded<TransactionSettingsController>();
    EXPECT_EQ(transaction->values().value(u"defaultDateMode"_s).toString(), u"today"_s);
    EXPECT_EQ(gets(), 1); // one document for every form
}

TEST_F(SettingsFormsTest, ARegionalSaveReformatsMoneyAtOnce)
{
    Fmt::setMoneyDecimals(2);
    const QString before = Fmt::money(1234.5);
    auto c = loaded<RegionalSettingsController>();
    c->set(u"priceDecimals"_s, 0);
    EXPECT_TRUE(test::wait(c->saveAsync()));
    EXPECT_EQ(Fmt::moneyDecimals(), 0);
    EXPECT_NE(Fmt::money(1234.5), before);
    EXPECT_EQ(bodies("PATCH", "/settings").at(0).value(u"priceDecimals"_s), QJsonValue(0));
    c->set(u"priceDecimals"_s, 2);
    EXPECT_TRUE(test::wait(c->saveAsync()));
    EXPECT_EQ(Fmt::moneyDecimals(), 2);

    // The server took the whole-number format although the page closed before the answer:
    // the amounts follow all the same, or every screen shows a format the company left.
    c->set(u"priceDecimals"_s, 0);
    standIn.inject({"PATCH", "/settings", 0, {}, 300});
    c->save();
    test::spinUntil([&] { return c->busy(); });
    c.reset();
    // The answer comes 300 ms after the request arrived: waited for, not timed.
    EXPECT_TRUE(test::spinUntil([&] { return Fmt::moneyDecimals() == 0; }));
    EXPECT_EQ(standIn.settings().value(u"priceDecimals"_s), QJsonValue(0));
    Fmt::setMoneyDecimals(2);
}

// The owner switched to another company while a settings request of the first one was
// out: its late answer must change nothing of the company open now. Not the zone its
// document names (nor is that kept in the new company's file), not the feature map the
// next company's server would be sent, not the money format or zone of a regional save.
TEST_F(SettingsFormsTest, ASettingsAnswerThatComesAfterTheCompanyEndedChangesNothingOfTheNext)
{
    BusinessDay::setZoneId(u"Asia/Dhaka"_s);
    Fmt::setMoneyDecimals(2);
    const QString keptKey = QString::fromLatin1(BusinessDay::keptKey);
    const std::optional<QString> keptBefore = companyStore().getString(keptKey);
    auto regional = loaded<RegionalSettingsController>();
    FeaturesSettingsController features;
    const QJsonObject left{{u"timezone"_s, u"Asia/Kolkata"_s}, {u"featureFlags"_s, QJsonObject{{u"tasks"_s, true}}}};
    // Each step arms one answer that comes after its company ended; any other answer
    // (a refetch of the next company's settings) says nothing of the zone, so it neither
    // ends that session again (a refetch would then never settle) nor changes the figures.
    // Shared with the server's handlers, which may still answer a refetch after the test.
    const auto leavingGetsHeld = std::make_shared<std::atomic<int>>(0);
    const auto leavingPatchesHeld = std::make_shared<std::atomic<int>>(0);
    std::atomic<int>& leavingGets = *leavingGetsHeld;
    std::atomic<int>& leavingPatches = *leavingPatchesHeld;
    const auto answerAfterLeaving = [&](const char* method, std::shared_ptr<std::atomic<int>> armed) {
        server.on(method, "/api/settings", [left, armed](const test::RecordedRequest&) {
            if (armed->fetch_sub(1) <= 0)
                return test::ScriptedResponse::json(200, QJsonObject{{u"data"_s, QJsonObject{}}});
            ScopeTicket::endSession();
            return test::ScriptedResponse::json(200, QJsonObject{{u"data"_s, left}});
        });
    };
    answerAfterLeaving("GET", leavingGetsHeld);
    answerAfterLeaving("PATCH", leavingPatchesHeld);

    leavingGets = 1;
    try {
        test::wait(fetchTenantSettings());
    } catch (const ScopeEnded&) {
    }
    EXPECT_EQ(BusinessDay::zoneId(), u"Asia/Dhaka"_s) << "a document read";
    EXPECT_EQ(companyStore().getString(keptKey), keptBefore);

    leavingGets = 1;
    EXPECT_FALSE(test::wait(features.setFlagAsync(u"salesRep"_s, true)));
    EXPECT_EQ(server.count("PATCH", "/api/settings"), 0) << "the old company's flags went to the next one";
    EXPECT_EQ(BusinessDay::zoneId(), u"Asia/Dhaka"_s) << "a feature switch";

    regional->set(u"timezone"_s, u"Asia/Kolkata"_s);
    regional->set(u"priceDecimals"_s, 0);
    leavingGets = 0;
    leavingPatches = 1;
    test::wait(regional->saveAsync());
    EXPECT_EQ(server.count("PATCH", "/api/settings"), 1);
    EXPECT_EQ(BusinessDay::zoneId(), u"Asia/Dhaka"_s) << "a regional save";
    EXPECT_EQ(Fmt::moneyDecimals(), 2);
    EXPECT_EQ(companyStore().getString(keptKey), keptBefore);

    BusinessDay::setZoneId(u"Asia/Dhaka"_s);
    Fmt::setMoneyDecimals(2);
}

// A settings page left open while another company's file opens: the document it showed
// was the last company's, and the kept documents go with their company. The page reads
// the next company's document and shows it (it read a deleted one, or went on showing
// the last company's values, which its save would have put into the next company's).
TEST_F(SettingsFormsTest, AnOpenSettingsPageShowsTheNextCompanysDocumentAfterASwitch)
{
    standIn.setSettings(QJsonObject{{u"name"_s, u"Last shop"_s}, {u"addons"_s, QJsonArray{u"pos"_s}}});
    auto company = loaded<CompanySettingsController>();
    TenantSettingsPatchController fields;
    MarketplaceController market;
    ASSERT_TRUE(test::spinUntil([&] { return fields.ready() && market.ready(); }));
    company->set(u"name"_s, u"Typed in the last shop"_s);
    ASSERT_TRUE(company->dirty());

    standIn.setSettings(QJsonObject{{u"name"_s, u"Next shop"_s}, {u"addons"_s, QJsonArray{u"tasks"_s}}});
    const DbScopeInputs here = dbScopeInputs();
    setDbScopeInputsSource([here] { return DbScopeInputs{here.server, u"another-shop"_s}; });
    DbEpoch::advance();
    test::spinFor(50); // the last company's document is deleted by now
    EXPECT_TRUE(test::spinUntil([&] { return company->values().value(u"name"_s).toString() == u"Next shop"_s; }))
        << qPrintable(company->values().value(u"name"_s).toString());
    EXPECT_FALSE(company->dirty());
    EXPECT_TRUE(test::spinUntil([&] { return fields.document().value(u"name"_s).toString() == u"Next shop"_s; }));
    EXPECT_TRUE(test::spinUntil([&] { return market.enabled() == QStringList{u"tasks"_s}; }));
    setDbScopeInputsSource([here] { return here; });
}

// The same company's file emptied in place (the server's reset) keeps the pages open
// and the company's document: what the user typed and what a page has just sent stay.
TEST_F(SettingsFormsTest, TheSameCompanysFileEmptiedInPlaceKeepsWhatWasTypedAndSent)
{
    standIn.setSettings(QJsonObject{{u"name"_s, u"Shop"_s}, {u"loyaltyEnabled"_s, false}});
    auto company = loaded<CompanySettingsController>();
    company->set(u"name"_s, u"Typed"_s);
    TenantSettingsPatchController page;
    ASSERT_TRUE(test::spinUntil([&] { return page.ready(); }));
    standIn.inject({"GET", "/settings", 0, {}, 400}); // the read after the send runs on
    ASSERT_TRUE(test::wait(page.sendAsync(QJsonObject{{u"loyaltyEnabled"_s, true}})));
    DbEpoch::advance();
    test::spinFor(20);
    EXPECT_EQ(company->values().value(u"name"_s).toString(), u"Typed"_s);
    EXPECT_TRUE(company->dirty());
    EXPECT_TRUE(page.document().value(u"loyaltyEnabled"_s).toBool());
    test::spinFor(600);
}

// A change answered after another company's file opened is the last company's: the
// next company's page is told nothing of it.
TEST_F(SettingsFormsTest, AChangeAnsweredAfterASwitchIsToldToNobody)
{
    for (const int status : {200, 500}) {
        standIn.setSettings(QJsonObject{{u"loyaltyEnabled"_s, false}});
        TenantSettingsPatchController page;
        ASSERT_TRUE(test::spinUntil([&] { return page.ready(); }));
        auto shown = notices(&page);
        standIn.inject({"PATCH", "/settings", status == 200 ? 0 : status, {}, 200});
        auto sent = page.sendAsync(QJsonObject{{u"loyaltyEnabled"_s, true}});
        const DbScopeInputs here = dbScopeInputs();
        setDbScopeInputsSource([here] { return DbScopeInputs{here.server, u"another-shop"_s}; });
        DbEpoch::advance();
        EXPECT_FALSE(test::wait(std::move(sent))) << status;
        EXPECT_TRUE(shown->empty()) << status << " " << qPrintable(shown->empty() ? QString() : shown->front().first);
        EXPECT_FALSE(page.busy()) << status;
        setDbScopeInputsSource([here] { return here; });
        DbEpoch::advance();
        test::spinFor(50);
    }
}

TEST_F(SettingsFormsTest, TwoFeatureSwitchesInARowBothSurviveAndTheRowFollowsAtOnce)
{
    standIn.setSettings(QJsonObject{{u"featureFlags"_s, QJsonObject{{u"vatTax"_s, false}}}});
    FeaturesSettingsController c;
    EXPECT_TRUE(test::wait(c.setFlagAsync(u"salesRep"_s, true)));
    EXPECT_EQ(bodies("PATCH", "/settings").at(0),
        (QJsonObject{{u"featureFlags"_s, QJsonObject{{u"vatTax"_s, false}, {u"salesRep"_s, true}}}}));
    // Well inside the pull interval: the second change still builds on the server's map.
    EXPECT_TRUE(test::wait(c.setFlagAsync(u"tasks"_s, true)));
    EXPECT_EQ(standIn.settings().value(u"featureFlags"_s).toObject(),
        (QJsonObject{{u"vatTax"_s, false}, {u"salesRep"_s, true}, {u"tasks"_s, true}}));
    EXPECT_EQ(QJsonDocument::fromJson(row().featureFlags.value_or(QString()).toUtf8()).object(),
        (QJsonObject{{u"vatTax"_s, false}, {u"salesRep"_s, true}, {u"tasks"_s, true}}));

    EXPECT_TRUE(test::wait(c.setAddonAsync(u"emi"_s, true)));
    EXPECT_TRUE(test::wait(c.setCollectionScheduleAsync(false)));
    EXPECT_EQ(bodies("PATCH", "/settings/addons").at(0), (QJsonObject{{u"addon"_s, u"emi"_s}, {u"enabled"_s, true}}));
    EXPECT_EQ(bodies("PATCH", "/settings/addon-features").at(0),
        (QJsonObject{{u"feature"_s, u"wholesale.collectionSchedule"_s}, {u"enabled"_s, false}}));
    EXPECT_EQ(row().addons.value_or(QString()), u"[\"emi\"]"_s);

    failNextPatch("/settings/addons");
    auto shown = notices(&c);
    EXPECT_FALSE(test::wait(c.setAddonAsync(u"distribution"_s, true)));
    ASSERT_EQ(shown->size(), 1u);
    EXPECT_EQ(shown->at(0).second, u"error"_s);
    EXPECT_FALSE(c.busy());
}

TEST_F(SettingsFormsTest, MarketplaceRunsOneSwitchAtATimeAndPutsBackARefusedOne)
{
    standIn.setSettings(QJsonObject{{u"addons"_s, QJsonArray{u"emi"_s, u"ecommerce"_s}}});
    MarketplaceController c;
    ASSERT_TRUE(test::spinUntil([&] { return c.ready(); }));
    EXPECT_EQ(c.enabled(), (QStringList{u"emi"_s, u"ecommerce"_s}));

    standIn.inject({"PATCH", "/settings/addons", 0, {}, 300});
    QCoro::Task<bool> first = c.toggleAsync(u"distribution"_s); // runs up to its request
    EXPECT_TRUE(c.enabled().contains(u"distribution"_s)); // shown at once
    EXPECT_EQ(c.busyKey(), u"distribution"_s);
    EXPECT_FALSE(test::wait(c.toggleAsync(u"emi"_s))); // every button waits meanwhile
    EXPECT_TRUE(test::wait(std::move(first)));
    EXPECT_TRUE(c.busyKey().isEmpty());
    EXPECT_EQ(bodies("PATCH", "/settings/addons").size(), 1u);

    failNextPatch("/settings/addons");
    EXPECT_FALSE(test::wait(c.toggleAsync(u"emi"_s)));
    EXPECT_EQ(c.enabled(), (QStringList{u"emi"_s, u"ecommerce"_s, u"distribution"_s}));
    // The page keeps its own list after the document is fetched again.
    standIn.setSettings(QJsonObject{{u"addons"_s, QJsonArray{}}});
    invalidateTenantSettings();
    test::spinFor(50);
    EXPECT_EQ(c.enabled().size(), 3);
}

TEST_F(SettingsFormsTest, APageThatSendsEachChangeKeepsOnlyItsKeyAndSaysTheErrorsWords)
{
    standIn.setSettings(QJsonObject{{u"smsSettings"_s, QJsonObject{{u"provider"_s, u"x"_s}, {u"enabled"_s, false}}}});
    TenantSettingsPatchController c;
    ASSERT_TRUE(test::spinUntil([&] { return c.ready(); }));
    EXPECT_TRUE(test::wait(c.sendAsync(QJsonObject{{u"whatsappOverdueDays"_s, 10}})));
    EXPECT_EQ(bodies("PATCH", "/settings").at(0), (QJsonObject{{u"whatsappOverdueDays"_s, 10}}));
    EXPECT_EQ(standIn.settings().value(u"smsSettings"_s).toObject().value(u"provider"_s).toString(), u"x"_s);
    failNextPatch("/settings");
    auto shown = notices(&c);
    EXPECT_FALSE(test::wait(c.sendAsync(QJsonObject{{u"rewardPointsEnabled"_s, true}})));
    ASSERT_EQ(shown->size(), 1u);
    EXPECT_TRUE(shown->at(0).first.contains(u"Server said no"_s));
}

// A custom-field list goes whole with each change. The document is read again after a
// change, and until it is back the page shows (and builds the next change on) what it
// sent: two fields added one after the other are both kept, even when the read after
// the first is slow or fails.
TEST_F(SettingsFormsTest, FieldsAddedOneAfterTheOtherAreAllKeptWhileTheDocumentIsReadAgain)
{
    const QString key = u"productCustomFields"_s;
    standIn.setSettings(QJsonObject{{key, QJsonArray{}}});
    TenantSettingsPatchController c;
    ASSERT_TRUE(test::spinUntil([&] { return c.ready(); }));
    const auto keysOf = [](const QJsonArray& list) {
        QStringList keys;
        for (const QJsonValue& f : list)
            keys << f.toObject().value(u"key"_s).toString();
        return keys;
    };
    // As the page does it: the list shown, with one field more, sent whole.
    const auto add = [&](const QString& field) {
        const auto next = SettingsRead::withField(QJsonArray::fromVariantList(c.fieldsOf(key)), -1, field, field, u"text"_s, false);
        return next && test::wait(c.sendAsync(QJsonObject{{key, *next}}));
    };
    const std::pair<const char*, test::SyncStandIn::Fault> slowReads[] = {
        {"a slow read", {"GET", "/settings", 0, {}, 1500}},
        {"a failed read", {"GET", "/settings", 503, QJsonObject{{u"message"_s, u"down"_s}}, 0, false, 3}},
    };
    for (const auto& [what, fault] : slowReads) {
        standIn.setSettings(QJsonObject{{key, QJsonArray{}}});
        invalidateTenantSettings();
        ASSERT_TRUE(test::spinUntil([&] { return c.ready() && c.fieldsOf(key).isEmpty(); })) << what;
        standIn.inject(fault);
        EXPECT_TRUE(add(u"colour"_s)) << what;
        EXPECT_EQ(keysOf(QJsonArray::fromVariantList(c.fieldsOf(key))), QStringList{u"colour"_s}) << what;
        EXPECT_TRUE(add(u"size"_s)) << what;
        EXPECT_EQ(keysOf(standIn.settings().value(key).toArray()), (QStringList{u"colour"_s, u"size"_s})) << what;
        // The document read after the second change shows both as well.
        test::spinFor(1700);
        EXPECT_EQ(keysOf(QJsonArray::fromVariantList(c.fieldsOf(key))), (QStringList{u"colour"_s, u"size"_s})) << what;
    }
}

TEST_F(SettingsFormsTest, AnOfflineDocumentSaysTheInternetIsNeededAndRetryFetchesAgain)
{
    standIn.inject({"GET", "/settings", 503, QJsonObject{{u"message"_s, u"down"_s}}});
    TenantSettingsPatchController c;
    ASSERT_TRUE(test::spinUntil([&] { return !c.loadError().isEmpty() || c.ready(); }));
    if (!c.ready())
        EXPECT_EQ(c.loadError(), Localization::instance().t(u"auto.internet_required_settings"_s));
    c.retry();
    EXPECT_TRUE(test::spinUntil([&] { return c.ready(); }));
}

TEST_F(SettingsFormsTest, AViewOnlyProfileSavesNothingAnywhere)
{
    grantOnly({u"settings.view"_s});
    run(u"INSERT OR REPLACE INTO app_settings (id, tax_enabled) VALUES (1, 1)"_s);
    auto company = loaded<CompanySettingsController>();
    EXPECT_FALSE(company->canManage());
    auto shown = notices(company.get());
    EXPECT_FALSE(test::wait(company->saveAsync()));
    EXPECT_EQ(shown->size(), 1u); // the shared refusal
    auto regional = loaded<RegionalSettingsController>();
    auto tax = loaded<TaxSettingsController>();
    auto transaction = loaded<TransactionSettingsController>();
    EXPECT_FALSE(test::wait(regional->saveAsync()));
    EXPECT_FALSE(test::wait(tax->saveAsync()));
    EXPECT_FALSE(test::wait(transaction->saveAsync()));
    TenantSettingsPatchController patch;
    EXPECT_FALSE(test::wait(patch.sendAsync(QJsonObject{{u"whatsappEnabled"_s, true}})));
    FeaturesSettingsController features;
    EXPECT_FALSE(test::wait(features.setFlagAsync(u"tasks"_s, true)));
    EXPECT_FALSE(test::wait(features.setAddonAsync(u"emi"_s, true)));
    MarketplaceController market;
    test::spinUntil([&] { return market.ready(); });
    EXPECT_FALSE(test::wait(market.toggleAsync(u"emi"_s)));
    DocumentTaxSettingsController docs;
    docs.start(QVariantMap{{u"taxEnabled"_s, true}, {u"defaultVatRate"_s, 15.0}, {u"invoicePrefix"_s, u"INV"_s}});
    EXPECT_FALSE(test::wait(docs.saveAsync()));
    InventorySettingsController inventory;
    EXPECT_FALSE(test::wait(inventory.saveAsync()));

    for (const char* m : {"PATCH", "POST", "PUT"})
        for (const test::RecordedRequest& r : server.requests())
            EXPECT_NE(r.method, m) << r.path;
    EXPECT_TRUE(queue().empty());
}

TEST_F(SettingsFormsTest, DocumentsAndTaxPageKeepsAStoredFractionalRateAndReadsTypedRates)
{
    run(u"INSERT OR REPLACE INTO app_settings (id, tax_enabled, default_vat_rate, invoice_prefix) VALUES (1, 1, 7.5, 'INV')"_s);
    const QVariantMap handed{{u"taxEnabled"_s, true}, {u"defaultVatRate"_s, 7.5}, {u"invoicePrefix"_s, u"INV"_s},
        {u"invoiceTerms"_s, QString()}};
    DocumentTaxSettingsController c;
    c.start(handed);
    EXPECT_EQ(c.property("rateText").toString(), u"7.5"_s);
    c.setProperty("invoicePrefix", u"   "_s);
    c.setProperty("invoiceTerms", u"  \n "_s);
    EXPECT_TRUE(test::wait(c.saveAsync()));
    EXPECT_DOUBLE_EQ(row().defaultVatRate, 7.5);
    EXPECT_EQ(row().invoicePrefix, u"INV"_s);
    EXPECT_FALSE(row().invoiceTerms.has_value());
    c.setProperty("rateText", u" ১২ "_s);
    c.setProperty("invoicePrefix", u" SL "_s);
    EXPECT_TRUE(test::wait(c.saveAsync()));
    EXPECT_DOUBLE_EQ(row().defaultVatRate, 12.0);
    EXPECT_EQ(row().invoicePrefix, u"SL"_s);
    EXPECT_EQ(queue().size(), 2u);
}

// A save that says "saved" saved something sound: a rate from 0 to 100 (finite, a number),
// a shop name, texts within their limits. Anything else is refused under its field and
// nothing is written or sent.
TEST_F(SettingsFormsTest, SettingsThatAreNotSoundAreRefusedUnderTheirFields)
{
    struct RateCase {
        const char* text;
        std::optional<double> saved;
    };
    const RateCase rates[] = {{"-5", {}}, {"250", {}}, {"1e300", {}}, {"100.01", {}}, {"abc", {}}, {"", {}},
        {"-15", {}}, {"0", 0.0}, {"100", 100.0}, {"15.5", 15.5}, {"৭.৫", 7.5}};
    run(u"INSERT OR REPLACE INTO app_settings (id, tax_enabled, default_vat_rate, invoice_prefix) VALUES (1, 1, 7.5, 'INV')"_s);
    auto tax = loaded<TaxSettingsController>();
    double stored = 7.5;
    for (const RateCase& r : rates) {
        const QString text = QString::fromUtf8(r.text);
        // The documents-and-tax page over the local row.
        DocumentTaxSettingsController docs;
        docs.start(QVariantMap{{u"taxEnabled"_s, true}, {u"defaultVatRate"_s, 7.5}, {u"invoicePrefix"_s, u"INV"_s}});
        auto shown = notices(&docs);
        docs.setProperty("rateText", text);
        const auto queued = queue().size();
        EXPECT_EQ(test::wait(docs.saveAsync()), r.saved.has_value()) << r.text;
        const QString error = docs.property("errors").toMap().value(u"rateText"_s).toString();
        EXPECT_EQ(error.isEmpty(), r.saved.has_value()) << r.text;
        stored = r.saved.value_or(stored);
        EXPECT_DOUBLE_EQ(row().defaultVatRate, stored) << r.text;
        if (!r.saved) {
            EXPECT_EQ(queue().size(), queued) << r.text;
            ASSERT_FALSE(shown->empty());
            EXPECT_EQ(shown->back(), (std::pair{error, u"error"_s})) << r.text;
        }
        // The tax page over the server's document.
        const size_t patches = bodies("PATCH", "/settings").size();
        tax->setRateText(text);
        EXPECT_EQ(test::wait(tax->saveAsync()), r.saved.has_value()) << r.text;
        EXPECT_EQ(tax->errors().value(u"rateText"_s).toString().isEmpty(), r.saved.has_value()) << r.text;
        const auto sent = bodies("PATCH", "/settings");
        ASSERT_EQ(sent.size(), patches + (r.saved ? 1 : 0)) << r.text;
        if (r.saved)
            EXPECT_DOUBLE_EQ(sent.back().value(u"defaultVatRate"_s).toDouble(), *r.saved) << r.text;
    }

    // The prefix and the terms are held to the server's limits by the controller too.
    DocumentTaxSettingsController docs;
    docs.start(QVariantMap{{u"taxEnabled"_s, true}, {u"defaultVatRate"_s, 15.0}, {u"invoicePrefix"_s, u"INV"_s}});
    docs.setProperty("invoicePrefix", QString(5000, u'P'));
    EXPECT_FALSE(test::wait(docs.saveAsync()));
    EXPECT_FALSE(docs.property("errors").toMap().value(u"invoicePrefix"_s).toString().isEmpty());
    EXPECT_EQ(row().invoicePrefix, u"INV"_s);
    docs.setProperty("invoicePrefix", QString(64, u'P'));
    docs.setProperty("invoiceTerms", QString(1001, u't'));
    EXPECT_FALSE(test::wait(docs.saveAsync()));
    EXPECT_TRUE(docs.property("errors").toMap().value(u"invoicePrefix"_s).toString().isEmpty());
    EXPECT_FALSE(docs.property("errors").toMap().value(u"invoiceTerms"_s).toString().isEmpty());
    docs.setProperty("invoiceTerms", u"Thank you"_s);
    EXPECT_TRUE(test::wait(docs.saveAsync()));
    EXPECT_TRUE(docs.property("errors").toMap().isEmpty()) << "a sound save clears the reasons";
    EXPECT_EQ(row().invoicePrefix, QString(64, u'P'));

    // The company page: no empty shop name, no text beyond its limit.
    auto company = loaded<CompanySettingsController>();
    const size_t patches = bodies("PATCH", "/settings").size();
    company->set(u"name"_s, u"   "_s);
    EXPECT_FALSE(test::wait(company->saveAsync()));
    EXPECT_EQ(company->errors().value(u"name"_s).toString(), Localization::instance().t(u"settings.shop_name_required"_s));
    company->set(u"name"_s, QString(201, u'n'));
    EXPECT_FALSE(test::wait(company->saveAsync()));
    EXPECT_FALSE(company->errors().value(u"name"_s).toString().isEmpty());
    company->set(u"name"_s, u"Shop"_s);
    company->set(u"phone"_s, QString(21, u'1'));
    EXPECT_FALSE(test::wait(company->saveAsync()));
    EXPECT_TRUE(company->errors().value(u"name"_s).toString().isEmpty());
    EXPECT_FALSE(company->errors().value(u"phone"_s).toString().isEmpty());
    EXPECT_EQ(bodies("PATCH", "/settings").size(), patches) << "nothing was sent";
    company->set(u"phone"_s, u"017"_s);
    EXPECT_TRUE(test::wait(company->saveAsync()));
    EXPECT_EQ(bodies("PATCH", "/settings").size(), patches + 1);
}

} } // namespace brovan::settings_forms_test
