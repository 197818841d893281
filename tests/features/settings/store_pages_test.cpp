// The payment gateways, the store setup and the store design against the loopback
// stand-in: the reading rules, secrets that are never read back and sent only when
// typed, no save after a failed load, the store's slug and charge rules, the re-read
// after the design editor closes, and the theme's strict reader, writer and presets.
#include "core/network/api_client.h"
#include "core/network/json_read.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/settings/data/data_services_api.h"
#include "features/settings/data/ecommerce_design_repository.h"
#include "features/settings/providers/store_design_controller.h"
#include "features/settings/providers/store_pages_controllers.h"
#include "support/language_scope.h"
#include "support/stand_in_faults.h"
#include "core/l10n/localization.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace store_pages_test {

using namespace brovan::test;
using namespace brovan::ecommerce;

// Fixture for the payment gateway, store setup and store design tests. Each test starts with both
// settings rights and talks to the loopback server through real controllers, so a test reads a
// rule twice: in the controller's state and in the requests the server recorded.
class StorePages : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        // Granted after the base setup, so these are the rights in force when a test body starts.
        // A test about a missing right calls grantOnly again with a shorter list, which replaces
        // the saved session profile instead of adding to it.
        grantOnly({u"settings.view"_s, u"settings.manage"_s});
    }
    // A small image file in the documents folder, to be sent up.
    QString pngFile(const QString& name) const
    {
        // Writes four bytes, the start of the PNG signature, which is enough for a test that sends
        // the file but does not decode it. A file that cannot be opened is not reported: the path
        // comes back all the same, so a caller that depends on the file checks that it exists.
        const QString path = platform->directories().documents() + u'/' + name;
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("\x89PNG");
        return path;
    }
};

TEST_F(StorePages, GatewayReadingRules)
{
    // One form is passed through several reads in turn. An empty object already shows the
    // defaults: the gateway is off and its sandbox is on, so a store without settings does not
    // start out taking live payments.
    DataServices::PaymentGatewayForm f;
    DataServices::readPaymentSettings(QJsonObject{}, f);
    EXPECT_FALSE(f.sslEnabled);
    EXPECT_TRUE(f.sslSandbox);
    DataServices::readPaymentSettings(QJsonValue(), f);
    // Flags are read by their JSON type. The text "true" does not switch a gateway on and the
    // number 1 does not count as a stored secret, while a null sandbox stays on and a real false
    // turns it off. The storePasswd member is put in to show that the reader ignores a secret even
    // when the server sends one.
    DataServices::readPaymentSettings(QJsonObject{{u"sslcommerz"_s, QJsonObject{{u"enabled"_s, u"true"_s}, {u"sandbox"_s, QJsonValue()},
                                                       {u"storeId"_s, u"shop1"_s}, {u"hasStorePasswd"_s, true}, {u"storePasswd"_s, u"leaked"_s}}},
                                          {u"bkash"_s, QJsonObject{{u"enabled"_s, true}, {u"sandbox"_s, false}, {u"hasAppSecret"_s, 1}}}},
        f);
    EXPECT_FALSE(f.sslEnabled);
    EXPECT_TRUE(f.sslSandbox);
    EXPECT_TRUE(f.hasStorePasswd);
    EXPECT_EQ(f.storeId, u"shop1"_s);
    EXPECT_TRUE(f.storePasswd.isEmpty()); // a secret is never read back
    EXPECT_TRUE(f.bkashEnabled);
    EXPECT_FALSE(f.bkashSandbox);
    EXPECT_FALSE(f.hasAppSecret);
    // A copy to compare with after the two reads that throw. A number as storeId or a text in
    // place of a gateway's section is a format error, and the store id read earlier must survive
    // it, so a malformed answer does not leave that field half replaced.
    const DataServices::PaymentGatewayForm before = f;
    EXPECT_THROW(DataServices::readPaymentSettings(QJsonObject{{u"sslcommerz"_s, QJsonObject{{u"storeId"_s, 12345}}}}, f), JsonFormatError);
    EXPECT_THROW(DataServices::readPaymentSettings(QJsonObject{{u"nagad"_s, u"x"_s}}, f), JsonFormatError);
    EXPECT_EQ(f.storeId, before.storeId);
}

TEST_F(StorePages, GatewaySecretsAreSentOnlyWhenTypedAndEmptiedAfterASave)
{
    PaymentGatewayController page;
    wait(page.load());
    ASSERT_TRUE(page.loaded()) << qPrintable(page.loadError());
    // The typed values cover three cases. Text with blanks around it is trimmed, so "  shop1 "
    // goes out as "shop1". A secret of blanks counts as not typed and its key is left out. A plain
    // field of blanks, appKey, is sent as an empty text, which can clear the stored one.
    page.setValue(u"storeId"_s, u"  shop1 "_s);
    page.setValue(u"storePasswd"_s, u"  s3cret "_s);
    page.setValue(u"appSecret"_s, u"   "_s);
    page.setValue(u"appKey"_s, u"   "_s);
    page.setValue(u"nagadEnabled"_s, true);
    page.setValue(u"merchantKey"_s, u"KEY"_s);
    page.setValue(u"nagadEnabled"_s, false); // switched off: still sends what was typed
    // The spy is connected before the save because the signal comes during it. Exactly one signal
    // is expected, for a page that has to empty its own secret inputs.
    QSignalSpy cleared(&page, &PaymentGatewayController::secretsCleared);
    ASSERT_TRUE(wait(page.saveAsync()));
    const auto sent = server.requestsTo("PATCH", "/api/payment-settings");
    ASSERT_EQ(sent.size(), 1u);
    const QJsonObject body = sent[0].json().object();
    // The whole object is compared, not single members, so an additional key in the request, such
    // as the hasStorePasswd flag, would fail here too.
    EXPECT_EQ(body.value(u"sslcommerz"_s).toObject(),
        (QJsonObject{{u"enabled"_s, false}, {u"storeId"_s, u"shop1"_s}, {u"sandbox"_s, true}, {u"storePasswd"_s, u"s3cret"_s}}));
    EXPECT_FALSE(body.value(u"bkash"_s).toObject().contains(u"appSecret"_s));
    EXPECT_EQ(body.value(u"bkash"_s).toObject().value(u"appKey"_s).toString(), u""_s);
    EXPECT_FALSE(body.value(u"bkash"_s).toObject().contains(u"password"_s));
    EXPECT_EQ(body.value(u"nagad"_s).toObject().value(u"merchantKey"_s).toString(), u"KEY"_s);
    EXPECT_FALSE(body.value(u"nagad"_s).toObject().value(u"enabled"_s).toBool());
    EXPECT_EQ(cleared.size(), 1);
    EXPECT_TRUE(page.values().storePasswd.isEmpty());
    EXPECT_TRUE(page.values().merchantKey.isEmpty());
    // The reload shows the stored-secret flags, never the secrets.
    EXPECT_TRUE(page.values().hasStorePasswd);
    EXPECT_TRUE(page.values().hasMerchantKey);
    EXPECT_FALSE(page.form().value(u"storePasswd"_s).toString().contains(u"s3cret"_s));
    // Asks the server directly, past the controller, to show that the answer itself holds no
    // secret. The empty fields on the page could otherwise hide one that had been sent back.
    const QJsonObject answer = wait(ApiClient::instance().getData(u"/payment-settings"_s)).body.toObject();
    EXPECT_FALSE(QJsonDocument(answer).toJson().contains("s3cret"));

    // An empty secret field never sends its key: the stored one stays.
    ASSERT_TRUE(wait(page.saveAsync()));
    EXPECT_FALSE(server.requestsTo("PATCH", "/api/payment-settings").back().json().object().value(u"sslcommerz"_s).toObject().contains(u"storePasswd"_s));
}

// Every message written while it lives, debug output of every category included.
class GatewayLogCapture {
public:
    // Order matters little to the caller but the start does: the list is shared by all instances,
    // so it is emptied first, then debug output is switched on for every category, and the handler
    // is put in last. qInstallMessageHandler returns the handler it replaces, which is kept for
    // the destructor.
    GatewayLogCapture()
    {
        s_lines.clear();
        QLoggingCategory::setFilterRules(u"*.debug=true"_s);
        m_old = qInstallMessageHandler(&handler);
    }
    // Puts the earlier handler back before anything else, so later messages no longer reach the
    // shared list. The empty rule text then drops the debug rule set by the constructor.
    ~GatewayLogCapture()
    {
        qInstallMessageHandler(m_old);
        QLoggingCategory::setFilterRules(QString());
    }
    QString all() const { return s_lines.join(u'\n'); }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& msg) { s_lines << msg; }
    // Static because Qt takes a plain function as message handler and passes it no pointer to an
    // object. Two captures alive at once would therefore share, and clear, the same lines.
    static inline QStringList s_lines;
    QtMessageHandler m_old;
};

TEST_F(StorePages, GatewaySecretsReachNoLogNorNoticeOnASaveThatWorksOrFails)
{
    // Created before the controller, so messages from its construction, load and saves are all
    // caught.
    GatewayLogCapture log;
    PaymentGatewayController page;
    QStringList notices;
    QObject::connect(&page, &FormController::notice, [&](const QString& text) { notices << text; });
    wait(page.load());
    ASSERT_TRUE(page.loaded());
    // Four different texts, one for each secret field, so a failure names the field that leaked.
    // None of them is likely to turn up in a log line by chance.
    const QStringList secrets = {u"pw-SSL-71"_s, u"sec-BK-72"_s, u"pw-BK-73"_s, u"key-NG-74"_s};
    const auto typeSecrets = [&] {
        page.setValue(u"storePasswd"_s, secrets[0]);
        page.setValue(u"appSecret"_s, secrets[1]);
        page.setValue(u"password"_s, secrets[2]);
        page.setValue(u"merchantKey"_s, secrets[3]);
    };
    typeSecrets();
    // The answers are used in order, one for each save: a refusal in JSON, a gateway error with an
    // HTML body, then a success. The two failures take different routes to an error text, and
    // neither may quote what was sent.
    server.on("PATCH", "/api/payment-settings",
        std::vector<ScriptedResponse>{ScriptedResponse::json(422, QJsonObject{{u"message"_s, u"rejected"_s}}),
            ScriptedResponse::text(502, "<html>down</html>", "text/html"), ScriptedResponse::json(QJsonObject{})});
    EXPECT_FALSE(wait(page.saveAsync()));
    EXPECT_FALSE(wait(page.saveAsync()));
    // Typed again so that the third save carries all four secrets, whatever the failed saves left
    // in the fields.
    typeSecrets();
    ASSERT_TRUE(wait(page.saveAsync()));
    ASSERT_EQ(server.requestsTo("PATCH", "/api/payment-settings").size(), 3u);
    // Shows that the secret really went out in the request. Without this the searches below would
    // also pass if nothing had been sent.
    EXPECT_EQ(server.requestsTo("PATCH", "/api/payment-settings").back().json().object().value(u"nagad"_s).toObject().value(u"merchantKey"_s).toString(),
        secrets[3]);
    // Each of the three saves must have told the user something, otherwise the search through the
    // notices would prove nothing.
    EXPECT_GE(notices.size(), 3);
    for (const QString& secret : secrets) {
        EXPECT_FALSE(log.all().contains(secret)) << qPrintable(secret);
        EXPECT_FALSE(notices.join(u'\n').contains(secret)) << qPrintable(secret);
        // The form map is what the page binds to, so after the save that worked it must not hold
        // the secrets either.
        EXPECT_FALSE(QJsonDocument(QJsonObject::fromVariantMap(page.form())).toJson().contains(secret.toUtf8()));
    }
}

TEST_F(StorePages, NoSaveAfterAFailedLoadOnAnyOfTheThreePages)
{
    // Two failing routes cover three pages, because the store setup and the store design both read
    // from /api/ecommerce/store.
    server.on("GET", "/api/payment-settings", ScriptedResponse::json(500, QJsonObject{{u"message"_s, u"down"_s}}));
    server.on("GET", "/api/ecommerce/store", ScriptedResponse::json(500, QJsonObject{{u"message"_s, u"down"_s}}));
    PaymentGatewayController gateways;
    StoreSetupController store;
    StoreDesignController design;
    wait(gateways.load());
    wait(store.load());
    wait(design.load());
    EXPECT_FALSE(gateways.canSave());
    EXPECT_FALSE(store.canSave());
    EXPECT_FALSE(design.canSave());
    EXPECT_FALSE(wait(gateways.saveAsync()));
    // A valid name and slug are filled in first, so the refusal can come from the failed load
    // alone and not from the check of the fields.
    store.setValue(u"name"_s, u"Shop"_s);
    store.setValue(u"slug"_s, u"shop"_s);
    EXPECT_FALSE(wait(store.saveAsync()));
    EXPECT_FALSE(wait(design.saveAsync()));
    EXPECT_TRUE(server.requestsTo("PATCH", "/api/payment-settings").empty());
    // The setup and the design post to the same path, so this one check covers both pages.
    EXPECT_TRUE(server.requestsTo("POST", "/api/ecommerce/store").empty());
    // The failed store still offers its default areas, and a retry that works enables the save.
    EXPECT_EQ(store.values().areas.size(), 2);
    // An answer whose data is null is still a successful load: it means that nothing is stored
    // yet. It has to enable the save, or a new store could never enter its first settings.
    server.on("GET", "/api/payment-settings", ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonValue()}}));
    wait(gateways.load());
    EXPECT_TRUE(gateways.canSave());

    // The right is taken away after a load that worked. canSave must follow the current rights,
    // not those at load time, and saveAsync must refuse by itself instead of relying on a disabled
    // button.
    grantOnly({u"settings.view"_s});
    EXPECT_FALSE(gateways.canSave());
    EXPECT_FALSE(wait(gateways.saveAsync()));
    EXPECT_TRUE(server.requestsTo("PATCH", "/api/payment-settings").empty());
}

TEST_F(StorePages, StoreRecordReadingSlugsAndCharges)
{
    DataServices::StoreSetupForm f;
    // A null record stands for a store not yet set up. It gives the defaults: cash on delivery on,
    // the store not active, and two delivery areas whose charges are kept as text for the input
    // fields.
    DataServices::readStoreRecord(QJsonValue(), f);
    EXPECT_EQ(f.primaryColor, u"#3b82f6"_s);
    EXPECT_TRUE(f.codEnabled);
    EXPECT_FALSE(f.isActive);
    ASSERT_EQ(f.areas.size(), 2);
    EXPECT_EQ(f.areas[0].name, u"ঢাকা"_s);
    EXPECT_EQ(f.areas[1].charge, u"120"_s);

    // Charges arrive as numbers, texts or null and all become text: 60 gives "60" without
    // decimals, 62.5 gives "62.5", the text "80" stays and null gives "0". A colour keeps the case
    // it was stored in.
    DataServices::readStoreRecord(QJsonObject{{u"deliveryAreas"_s, QJsonArray{QJsonObject{{u"name"_s, u"A"_s}, {u"charge"_s, 60}},
                                                  QJsonObject{{u"name"_s, u"B"_s}, {u"charge"_s, 62.5}}, QJsonObject{{u"charge"_s, u"80"_s}},
                                                  QJsonObject{{u"charge"_s, QJsonValue()}}}},
                                      {u"primaryColor"_s, u"#3B82F6"_s}, {u"codEnabled"_s, QJsonValue()}},
        f);
    QStringList charges;
    for (const auto& a : f.areas)
        charges << a.charge;
    EXPECT_EQ(charges, (QStringList{u"60"_s, u"62.5"_s, u"80"_s, u"0"_s}));
    EXPECT_EQ(f.primaryColor, u"#3B82F6"_s);
    // The form still holds four areas from the read above. An empty stored list brings back the
    // two defaults; it neither keeps the old rows nor leaves the page without any.
    DataServices::readStoreRecord(QJsonObject{{u"deliveryAreas"_s, QJsonArray()}}, f);
    EXPECT_EQ(f.areas.size(), 2);
    EXPECT_THROW(DataServices::readStoreRecord(QJsonObject{{u"name"_s, 5}}, f), JsonFormatError);
    EXPECT_THROW(DataServices::readStoreRecord(QJsonObject{{u"deliveryAreas"_s, QJsonArray{1}}}, f), JsonFormatError);

    // Blanks around a slug are accepted because the save trims them. Capitals, a blank inside, an
    // underscore and an empty text are refused.
    const std::pair<const char*, bool> slugs[] = {{"my-shop-1", true}, {"shop2024", true}, {"  shop ", true}, {"My-Shop", false},
        {"my shop", false}, {"my_shop", false}, {"", false}};
    for (const auto& [slug, ok] : slugs)
        EXPECT_EQ(DataServices::slugValid(QString::fromUtf8(slug)), ok) << slug;

    // Charges go through the shared number reader: thousands separators read, a text
    // that is no number and a negative charge are refused with a reason, never sent as 0.
    DataServices::StoreSetupForm typed;
    // The last row is empty in both fields: an empty charge is valid and goes out as 0, unlike a
    // text that is no number. The third charge is 120 in Bengali digits.
    typed.areas = {{u"A"_s, u"75.5"_s}, {u"B"_s, u"1,000"_s}, {u"C"_s, u"১২০"_s}, {u""_s, u""_s}};
    EXPECT_FALSE(DataServices::badChargeRow(typed).has_value());
    const QJsonArray areas = DataServices::storeRecordBody(typed).value(u"deliveryAreas"_s).toArray();
    EXPECT_EQ(areas[0].toObject().value(u"charge"_s).toDouble(), 75.5);
    EXPECT_EQ(areas[1].toObject().value(u"charge"_s).toDouble(), 1000);
    EXPECT_EQ(areas[2].toObject().value(u"charge"_s).toDouble(), 120);
    EXPECT_EQ(areas[3].toObject().value(u"charge"_s).toDouble(), 0);
    typed.areas = {{u"A"_s, u"abc"_s}};
    // badChargeRow gives the index of the offending row, so 0 here means the first row and is not
    // the same as the empty result for a form without errors.
    EXPECT_EQ(DataServices::badChargeRow(typed), 0);
    typed.areas = {{u"A"_s, u"10"_s}, {u"B"_s, u"-20"_s}};
    EXPECT_EQ(DataServices::badChargeRow(typed), 1);
}

// The name's and the address's errors of a check stand in the language the page is in
// now: after a switch they read in the new language at once, not only after the next
// check.
TEST_F(StorePages, StoreErrorsFollowASwitchOfLanguage)
{
    // Fixes the starting language, so the test does not depend on the one the machine or an
    // earlier test uses. The scope puts the previous language back when it ends, which the check
    // after the inner block relies on.
    test::LanguageScope english(u"en"_s);
    StoreSetupController page;
    wait(page.load());
    ASSERT_TRUE(page.loaded());
    page.setValue(u"name"_s, u" "_s);
    page.setValue(u"slug"_s, u"আমার দোকান"_s);
    EXPECT_FALSE(page.validate());
    auto& l10n = Localization::instance();
    const QString englishSlug = l10n.t(u"auto.slug_pattern_hint"_s);
    EXPECT_EQ(page.slugError(), englishSlug);
    ASSERT_FALSE(page.nameError().isEmpty());
    const QString englishName = page.nameError();
    // Set up after the check of the fields, so that the signals counted come from the switch of
    // language and not from typing or validating.
    QSignalSpy redrawn(&page, &StoreSetupController::stateChanged);
    {
        test::LanguageScope bengali(u"bn"_s);
        EXPECT_GE(redrawn.count(), 1);
        EXPECT_EQ(page.slugError(), l10n.t(u"auto.slug_pattern_hint"_s));
        // Comparing with the lookup alone would pass if both languages gave the same text, so the
        // new text must also differ from the English one.
        EXPECT_NE(page.slugError(), englishSlug);
        EXPECT_NE(page.nameError(), englishName);
        EXPECT_FALSE(page.nameError().isEmpty());
    }
    EXPECT_EQ(page.nameError(), englishName);
    // A check that passes leaves no error in either language.
    page.setValue(u"name"_s, u"Rahim Store"_s);
    page.setValue(u"slug"_s, u"rahim-store"_s);
    EXPECT_TRUE(page.validate());
    EXPECT_TRUE(page.nameError().isEmpty());
    EXPECT_TRUE(page.slugError().isEmpty());
}

// The re-read after the design editor closes may fail: its failure, shown on the page,
// follows a switch of language as a failed opening read does.
TEST_F(StorePages, TheReReadsFailureFollowsASwitchOfLanguage)
{
    test::LanguageScope inEnglish(u"en"_s);
    StoreSetupController page;
    wait(page.load());
    ASSERT_TRUE(page.loaded());
    // Replaces the route after the first load has worked, so just the re-read fails. That failure
    // must block the save as a failed first load does, because the identity on the page may be out
    // of date.
    server.on("GET", "/api/ecommerce/store", ScriptedResponse::json(503, QJsonObject{}));
    wait(page.refreshIdentity());
    EXPECT_FALSE(page.canSave());
    const QString english = page.loadError();
    ASSERT_FALSE(english.isEmpty());
    QSignalSpy redrawn(&page, &StoreSetupController::stateChanged);
    test::LanguageScope bengali(u"bn"_s);
    EXPECT_GE(redrawn.count(), 1) << "the page is told to read its error again";
    EXPECT_NE(page.loadError(), english);
    EXPECT_FALSE(page.loadError().isEmpty());
}

TEST_F(StorePages, StoreSaveValidatesSendsTrimmedAndTakesTheEditorsLogoAfterItCloses)
{
    StoreSetupController page;
    wait(page.load());
    ASSERT_TRUE(page.loaded());
    page.setValue(u"name"_s, u"   "_s);
    page.setValue(u"slug"_s, u"My Shop"_s);
    EXPECT_FALSE(wait(page.saveAsync()));
    EXPECT_FALSE(page.nameError().isEmpty());
    EXPECT_FALSE(page.slugError().isEmpty());
    EXPECT_TRUE(server.requestsTo("POST", "/api/ecommerce/store").empty());

    page.setValue(u"name"_s, u" Rahim Store "_s);
    page.setValue(u"slug"_s, u" rahim-store "_s);
    page.setValue(u"logoUrl"_s, u"https://cdn.example.com/old.png"_s);
    // A snapshot of the rows taken before any change. Rows are addressed by key, not by position,
    // so the key of the second row still finds it after the first has been removed.
    const QVariantList areas = page.areas();
    page.removeArea(areas[0].toMap().value(u"key"_s).toInt());
    page.setArea(areas[1].toMap().value(u"key"_s).toInt(), u"charge"_s, u"150"_s);
    ASSERT_TRUE(wait(page.saveAsync()));
    QJsonObject sent = server.requestsTo("POST", "/api/ecommerce/store").back().json().object();
    EXPECT_EQ(sent.value(u"name"_s).toString(), u"Rahim Store"_s);
    EXPECT_EQ(sent.value(u"slug"_s).toString(), u"rahim-store"_s);
    // The setup page leaves the theme out altogether. Sending one would overwrite what the design
    // editor saved, while a member left out keeps its stored value.
    EXPECT_FALSE(sent.contains(u"theme"_s));
    ASSERT_EQ(sent.value(u"deliveryAreas"_s).toArray().size(), 1);
    EXPECT_EQ(sent.value(u"deliveryAreas"_s).toArray()[0].toObject().value(u"charge"_s).toDouble(), 150);

    // The editor uploads a new logo and saves; closing it re-reads, so the next setup
    // save keeps the editor's logo instead of posting the stale one.
    StoreDesignController editor;
    wait(editor.load());
    ASSERT_TRUE(editor.loaded());
    const QString img = platform->directories().documents() + u"/logo.png"_s;
    {
        // The inner block closes the file, which writes the buffered bytes out, before the upload
        // reads it.
        QFile f(img);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG");
    }
    wait(editor.uploadPath(u"logo"_s, img));
    EXPECT_EQ(editor.logoUrl(), u"https://cdn.example.com/store/logo.png"_s);
    ASSERT_TRUE(wait(editor.saveAsync()));
    // Reads the store again for the members the editor can change. Without it the page would still
    // hold old.png and its next save would undo the new logo.
    wait(page.refreshIdentity());
    EXPECT_EQ(page.values().logoUrl, u"https://cdn.example.com/store/logo.png"_s);
    ASSERT_TRUE(wait(page.saveAsync()));
    sent = server.requestsTo("POST", "/api/ecommerce/store").back().json().object();
    EXPECT_EQ(sent.value(u"logoUrl"_s).toString(), u"https://cdn.example.com/store/logo.png"_s);

    // No save while the re-read runs: it would post the logo the re-read is replacing.
    ScriptedResponse slow = ScriptedResponse::json(QJsonObject{{u"data"_s,
        QJsonObject{{u"name"_s, u"Rahim Store"_s}, {u"slug"_s, u"rahim-store"_s}, {u"logoUrl"_s, u"https://cdn.example.com/new.png"_s}}}});
    // The delay of 300 ms keeps the re-read under way while the checks below run. The answer
    // carries yet another logo, so the last save shows which one the page took.
    slow.delayMs = 300;
    server.on("GET", "/api/ecommerce/store", slow);
    const size_t posts = server.requestsTo("POST", "/api/ecommerce/store").size();
    // Started but not waited for: the page must refuse to save from the moment of the call, before
    // the answer has come. The number of posts taken just above proves that no request slipped
    // out.
    auto refresh = page.refreshIdentity();
    EXPECT_FALSE(page.canSave());
    EXPECT_FALSE(wait(page.saveAsync()));
    EXPECT_EQ(server.requestsTo("POST", "/api/ecommerce/store").size(), posts);
    wait(std::move(refresh));
    EXPECT_TRUE(page.canSave());
    ASSERT_TRUE(wait(page.saveAsync()));
    EXPECT_EQ(server.requestsTo("POST", "/api/ecommerce/store").back().json().object().value(u"logoUrl"_s).toString(),
        u"https://cdn.example.com/new.png"_s);
}

TEST_F(StorePages, ThemeReadsStrictlyFillsDefaultsAndRoundTrips)
{
    const StoreTheme none = StoreTheme::withDefaults();
    EXPECT_EQ(none, StoreTheme::withDefaults(QJsonObject{}));
    EXPECT_EQ(activeTemplate(none), u"classic"_s);
    EXPECT_EQ(StoreDesignData::fromJson(QJsonObject{{u"theme"_s, QJsonValue()}}).theme, none);

    // An unknown text falls back to the default: "Serif" with a capital is not a known font, so it
    // reads as Sans, and "round" reads as Rounded. An empty colour is a value and stays, while the
    // missing accent is filled in. Of the three slides, the number and the null are dropped and
    // one remains.
    const StoreTheme read = StoreTheme::withDefaults(QJsonObject{{u"font"_s, u"Serif"_s}, {u"layout"_s, QJsonObject{{u"radius"_s, u"round"_s}}},
        {u"colors"_s, QJsonObject{{u"primary"_s, u""_s}}},
        {u"hero"_s, QJsonObject{{u"slides"_s, QJsonArray{1, QJsonObject{{u"heading"_s, u"Eid"_s}}, QJsonValue()}}}},
        {u"sections"_s, QJsonObject{{u"brands"_s, false}}}});
    EXPECT_EQ(read.font, StoreFont::Sans);
    EXPECT_EQ(read.layout.radius, LayoutRadius::Rounded);
    EXPECT_EQ(read.colors.primary, u""_s);
    EXPECT_EQ(read.colors.accent, u"#2563eb"_s);
    ASSERT_EQ(read.hero.slides.size(), 1);
    EXPECT_EQ(read.hero.slides[0].heading, u"Eid"_s);
    EXPECT_FALSE(read.hero.slides[0].imageUrl.has_value());
    EXPECT_FALSE(read.sections.brands);
    EXPECT_TRUE(read.sections.featured);

    // The other half of the rule: an unknown text of the right type gets the default, but a value
    // of the wrong type throws. A null slug counts as absent and reads as empty.
    EXPECT_THROW(StoreDesignData::fromJson(QJsonObject{{u"theme"_s, u"x"_s}}), JsonFormatError);
    EXPECT_THROW(StoreDesignData::fromJson(QJsonObject{{u"slug"_s, 5}}), JsonFormatError);
    EXPECT_THROW(StoreTheme::withDefaults(QJsonObject{{u"sections"_s, QJsonObject{{u"brands"_s, u"no"_s}}}}), JsonFormatError);
    EXPECT_THROW(StoreTheme::withDefaults(QJsonObject{{u"font"_s, 1}}), JsonFormatError);
    EXPECT_EQ(StoreDesignData::fromJson(QJsonObject{{u"slug"_s, QJsonValue()}}).slug, u""_s);

    // Built to cover both kinds of missing text. The first slide has no texts at all and must be
    // written as an empty object, while the second has an empty heading, which must be written as
    // "" and not be left out. Losing that difference would break the round trip.
    StoreTheme full = none.copyWith({.announcement = ThemeAnnouncement{true, u"Sale"_s},
        .hero = ThemeHero{{ThemeSlide{}, ThemeSlide{}.copyWith({.heading = u""_s, .ctaLink = u"/eid"_s})}},
        .footer = ThemeFooter{u"About"_s, {ThemeFooterColumn{u"Help"_s, {ThemeFooterLink{u"FAQ"_s, u"/faq"_s}}}},
            ThemeFooterSocial{}.copyWith({.facebook = u""_s})},
        .font = StoreFont::Modern,
        .layout = ThemeLayout{LayoutRadius::Sharp, CardStyle::Overlay, HeroStyle::Split, HeaderStyle::Center}});
    const QJsonObject json = full.toJson();
    EXPECT_EQ(StoreTheme::withDefaults(json), full);
    EXPECT_EQ(json.value(u"hero"_s).toObject().value(u"slides"_s).toArray()[0].toObject(), QJsonObject());
    EXPECT_EQ(json.value(u"hero"_s).toObject().value(u"slides"_s).toArray()[1].toObject().value(u"heading"_s).toString(), u""_s);
    EXPECT_EQ(json.value(u"footer"_s).toObject().value(u"social"_s).toObject(), (QJsonObject{{u"facebook"_s, u""_s}}));
    EXPECT_EQ(json.value(u"font"_s).toString(), u"modern"_s);
    EXPECT_EQ(json.value(u"layout"_s).toObject(),
        (QJsonObject{{u"radius"_s, u"sharp"_s}, {u"cardStyle"_s, u"overlay"_s}, {u"heroStyle"_s, u"split"_s}, {u"headerStyle"_s, u"center"_s}}));
    // copyWith without a value keeps an optional text: it can never be made absent again.
    EXPECT_EQ(full.hero.slides[1].copyWith({}).ctaLink, u"/eid"_s);

    // Without a logo value the body has no logoUrl key at all. QJsonObject returns its keys
    // sorted, so the expected list is alphabetical.
    EXPECT_EQ(EcommerceDesignRepository::saveBody(std::nullopt, u"n"_s, u"s"_s, none).keys(), (QStringList{u"name"_s, u"slug"_s, u"theme"_s}));
    EXPECT_EQ(EcommerceDesignRepository::imageUrlOf(QJsonObject{{u"imageUrl"_s, u"https://x/y.png"_s}}), u"https://x/y.png"_s);
    EXPECT_EQ(EcommerceDesignRepository::imageUrlOf(QJsonArray()), u""_s);
    EXPECT_EQ(EcommerceDesignRepository::imageUrlOf(QJsonObject{{u"imageUrl"_s, QJsonValue()}}), u""_s);
    EXPECT_THROW(EcommerceDesignRepository::imageUrlOf(QJsonObject{{u"imageUrl"_s, 3}}), JsonFormatError);
}

TEST_F(StorePages, PresetsColoursAndTheUploadThatFinishesAfterItsSlideMoved)
{
    StoreTheme t = StoreTheme::withDefaults();
    const auto presets = storeTemplates();
    // A preset sets the look and leaves the content alone: the announcement text must still be
    // there after it is applied.
    t = applyTemplate(t.copyWith({.announcement = ThemeAnnouncement{true, u"Hi"_s}}), presets[1]);
    EXPECT_EQ(activeTemplate(t), u"minimal"_s);
    EXPECT_EQ(t.announcement.text, u"Hi"_s);
    // The active preset is worked out by comparing the theme's look with the presets; no name is
    // stored. Setting the colours, font and layout by hand is therefore enough to be "boutique",
    // and changing one accent colour below leaves no preset active.
    EXPECT_EQ(activeTemplate(t.copyWith({.colors = ThemeColors{u"#3F1D38"_s, u"#B45309"_s}, .font = StoreFont::Serif,
                  .layout = presets[2].layout})),
        u"boutique"_s);
    EXPECT_EQ(activeTemplate(t.copyWith({.colors = t.colors.copyWith({.accent = u"#ef4444"_s})})), QString());

    // The numbers are in the order alpha, red, green, blue. Six digits give an opaque colour, but
    // the three-digit form is not expanded and ends up with alpha 0. Text that is no number gives
    // the opaque grey 0xFF9E9E9E, and a lone "#" gives alpha 0 with blue 255.
    EXPECT_EQ(hexToColor(u"#3b82f6"_s).rgba(), 0xFF3B82F6u);
    EXPECT_EQ(hexToColor(u"#abc"_s).alpha(), 0);
    EXPECT_EQ(hexToColor(u"not hex"_s).rgba(), 0xFF9E9E9Eu);
    EXPECT_EQ(hexToColor(u"#"_s).rgba(), 0x000000FFu);
    EXPECT_EQ(colorToHex(QColor(0x3b, 0x82, 0xf6)), u"#3b82f6"_s);

    StoreDesignController editor;
    wait(editor.load());
    editor.addSlide();
    editor.addSlide();
    editor.addSlide();
    // Each slide keeps its key when others are removed. The upload below names its target by key,
    // which is what lets the answer find the slide after it has moved.
    const QList<int> keys = editor.slideKeys();
    const QString img = platform->directories().documents() + u"/third.png"_s;
    {
        QFile f(img);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG");
    }
    // The third slide's upload is under way when the second is removed: its answer
    // goes to the third slide (now second), not to whatever sits at its old position.
    server.on("POST", "/api/ecommerce/store/media",
        [](const RecordedRequest&) {
            ScriptedResponse r = ScriptedResponse::json(QJsonObject{{u"imageUrl"_s, u"https://cdn.example.com/third.png"_s}});
            r.delayMs = 300;
            return r;
        });
    auto upload = editor.uploadPath(u"slide-%1"_s.arg(keys[2]), img);
    // Long enough for the upload to get under way and well within the 300 ms delay, so the removal
    // falls between the request and its answer.
    spinFor(50);
    editor.removeSlide(keys[1]);
    wait(std::move(upload));
    const auto& slides = editor.currentTheme().hero.slides;
    ASSERT_EQ(slides.size(), 2);
    EXPECT_FALSE(slides[0].imageUrl.has_value());
    EXPECT_EQ(slides[1].imageUrl, u"https://cdn.example.com/third.png"_s);
    // An upload for a slide removed meanwhile lands nowhere.
    wait(editor.uploadPath(u"slide-%1"_s.arg(keys[1]), img));
    // The first slide is the one to check: the other slide already has this same address from the
    // earlier upload, so a wrong write there would not show.
    EXPECT_FALSE(editor.currentTheme().hero.slides[0].imageUrl.has_value());

    // Removing the logo and saving sends no "logoUrl"; a new slide goes as an empty object.
    editor.removeLogo();
    ASSERT_TRUE(wait(editor.saveAsync()));
    const QJsonObject sent = server.requestsTo("POST", "/api/ecommerce/store").back().json().object();
    EXPECT_FALSE(sent.contains(u"logoUrl"_s));
    EXPECT_EQ(sent.value(u"theme"_s).toObject().value(u"hero"_s).toObject().value(u"slides"_s).toArray()[0].toObject(), QJsonObject());

    // A logo the store had, removed and saved, is gone from the store: it goes as an
    // empty address, since a left-out member keeps its stored value.
    wait(editor.uploadPath(u"logo"_s, img));
    ASSERT_TRUE(wait(editor.saveAsync()));
    // A fresh controller loads the saved logo, so it knows that the store has one. This differs
    // from the removal above, where the logo had not been stored and could simply be left out.
    StoreDesignController again;
    wait(again.load());
    ASSERT_FALSE(again.logoUrl().isEmpty());
    again.removeLogo();
    EXPECT_TRUE(again.logoUrl().isEmpty());
    ASSERT_TRUE(wait(again.saveAsync()));
    // Compared as a JSON value on purpose. toString() would give an empty text for a missing
    // member as well, and the missing member is just what must not happen here.
    EXPECT_EQ(server.requestsTo("POST", "/api/ecommerce/store").back().json().object().value(u"logoUrl"_s), QJsonValue(u""_s));
    const QJsonObject stored = ApiClient::unwrap(wait(ApiClient::instance().getData(u"/ecommerce/store"_s))).toObject();
    EXPECT_EQ(stored.value(u"logoUrl"_s).toString(), u""_s);
}

TEST_F(StorePages, DesignSaveWaitsForAnImageUpload)
{
    StoreDesignController editor;
    wait(editor.load());
    ASSERT_TRUE(editor.canSave());
    const QString img = platform->directories().documents() + u"/slow.png"_s;
    {
        QFile f(img);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG");
    }
    server.on("POST", "/api/ecommerce/store/media",
        [](const RecordedRequest&) {
            ScriptedResponse r = ScriptedResponse::json(QJsonObject{{u"imageUrl"_s, u"https://cdn.example.com/slow.png"_s}});
            r.delayMs = 300;
            return r;
        });
    // A save while the logo uploads would send the old logo and the editor would then
    // show the new one as if it were stored.
    const size_t posts = server.requestsTo("POST", "/api/ecommerce/store").size();
    auto upload = editor.uploadPath(u"logo"_s, img);
    // Lets the upload start, so the checks run inside its 300 ms delay.
    spinFor(50);
    EXPECT_FALSE(editor.canSave());
    EXPECT_FALSE(wait(editor.saveAsync()));
    EXPECT_EQ(server.requestsTo("POST", "/api/ecommerce/store").size(), posts);
    wait(std::move(upload));
    EXPECT_TRUE(editor.canSave());
    ASSERT_TRUE(wait(editor.saveAsync()));
    EXPECT_EQ(server.requestsTo("POST", "/api/ecommerce/store").back().json().object().value(u"logoUrl"_s).toString(),
        u"https://cdn.example.com/slow.png"_s);

    // Two uploads at once (a slide's, then the logo's): the quicker one ending does not
    // let a save go while the other is still on its way.
    // The slide's answer is held until the logo's has come, whichever reaches the server
    // first.
    server.on("POST", "/api/ecommerce/store/media",
        ScriptedResponse::json(QJsonObject{{u"imageUrl"_s, u"https://cdn.example.com/two.png"_s}}));
    RouteHold slideHeld("POST", "/api/ecommerce/store/media");
    server.setMiddleware(slideHeld.middleware());
    // No slide has the key "x", so this answer changes no slide, but the upload still counts as
    // running until it ends.
    auto slide = editor.uploadPath(u"slide-x"_s, img);
    // Waits until the slide's request is the one being held. If the logo's upload started earlier,
    // it might be caught instead and the wait for it below would not end.
    ASSERT_TRUE(slideHeld.waitHeld());
    wait(editor.uploadPath(u"logo"_s, img));
    // The logo's upload has ended, but the slide's has not. A single flag cleared by whichever
    // ends first would allow the save here.
    EXPECT_FALSE(editor.canSave());
    slideHeld.release();
    wait(std::move(slide));
    // The server belongs to the fixture and outlives slideHeld, so the middleware is taken off
    // before that local object goes away.
    server.setMiddleware({});
    EXPECT_TRUE(editor.canSave());
}

// Without the right to change the settings the design opens to be read: an image is
// not uploaded to the store's media (the design that would use it cannot be saved), and
// the refusal says why.
TEST_F(StorePages, NoImageUploadWithoutTheRightToChangeTheDesign)
{
    grantOnly({u"settings.view"_s});
    StoreDesignController editor;
    wait(editor.load());
    ASSERT_TRUE(editor.loaded());
    EXPECT_FALSE(editor.canManage());
    const QString img = pngFile(u"logo.png"_s);
    ASSERT_TRUE(QFile::exists(img));
    // The route is set to succeed, so a missing request and an unchanged logo can come from the
    // controller's refusal alone and not from a server error.
    server.on("POST", "/api/ecommerce/store/media",
        ScriptedResponse::json(QJsonObject{{u"imageUrl"_s, u"https://cdn.example.com/logo.png"_s}}));
    const QString logoBefore = editor.logoUrl();
    QSignalSpy notices(&editor, &FormController::notice);
    wait(editor.uploadPath(u"logo"_s, img));
    EXPECT_TRUE(server.requestsTo("POST", "/api/ecommerce/store/media").empty()) << "an image went up without the right";
    EXPECT_EQ(editor.logoUrl(), logoBefore);
    ASSERT_EQ(notices.count(), 1);
    // The second argument of the notice is its kind. The refusal must show as an error, and no
    // upload may be left marked as running, since that would keep the page busy.
    EXPECT_EQ(notices.at(0).at(1).toString(), u"error"_s);
    EXPECT_TRUE(editor.uploadingKey().isEmpty());

    // With the right the same upload goes.
    grantOnly({u"settings.view"_s, u"settings.manage"_s});
    // The same controller is used without a new load, so the right is looked up at the time of the
    // upload and not remembered from when the page opened.
    wait(editor.uploadPath(u"logo"_s, img));
    EXPECT_EQ(server.requestsTo("POST", "/api/ecommerce/store/media").size(), 1u);
    EXPECT_EQ(editor.logoUrl(), u"https://cdn.example.com/logo.png"_s);
}

}} // namespace brovan::store_pages_test
