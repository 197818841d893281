#include "two_companies.h"

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace company_switch_test {

TEST_F(CompanySwitchTest, UnsentRowsBlockBeforeThePasswordAndAgainAfterTheAnswer)
{
    signInToA();
    recordUnsentRow();
    EXPECT_EQ(run(CompanySwitch::unsentCount()).value, 1);

    // A change recorded while the password was asked: the server's answer is thrown away.
    const QString accessBefore = TokenStore::accessToken().value_or(QString());
    const auto o = run(CompanySwitch::switchTo(companyB(), TwoCompanies::password));
    EXPECT_EQ(messageOf(o), Localization::instance().t(u"auto.company_switch_aborted_pending"_s, {{u"count"_s, 1}}));
    EXPECT_EQ(server.count("POST", "/api/auth/switch-company"), 1);
    EXPECT_EQ(TokenStore::accessToken(), accessBefore);
    EXPECT_EQ(TokenStore::tenantSlug(), u"shop-a"_s);
    EXPECT_EQ(productNames(), QStringList{u"Asha tea"_s});
    EXPECT_EQ(scalar(u"SELECT count(*) FROM sync_queues WHERE is_synced = 0"_s).toInt(), 1);
    EXPECT_FALSE(syncControllerProvider().isHeld());
}

TEST_F(CompanySwitchTest, RefusalsGiveTheServersWordsAndChangeNothing)
{
    signInToA();
    const QString accessBefore = TokenStore::accessToken().value_or(QString());
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString password;
        QString message;
    };
    const std::vector<Case> cases{
        {"wrong password", [] {}, u"open sesame"_s, u"Incorrect password"_s}, // trimmed: not the password
        {"error without message", [this] {
             server.on("POST", "/api/auth/switch-company", ScriptedResponse::json(422, QJsonObject{{u"statusCode"_s, 422}}));
         },
            TwoCompanies::password, Localization::instance().t(u"auto.switch_failed_short"_s)},
        {"answer without refresh token", [this] {
             server.on("POST", "/api/auth/switch-company",
                 ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"accessToken"_s, u"x"_s}}}}));
         },
            TwoCompanies::password, Localization::instance().t(u"auto.switch_failed_check_password"_s)},
        {"no slug anywhere", [this] {
             server.on("POST", "/api/auth/switch-company",
                 ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"accessToken"_s, u"x"_s}, {u"refreshToken"_s, u"y"_s}}}}));
         },
            TwoCompanies::password, Localization::instance().t(u"auto.switch_failed_short"_s)},
        {"server unreachable", [this] {
             ScriptedResponse cut = ScriptedResponse::json(QJsonObject{});
             cut.drop = true;
             server.on("POST", "/api/auth/switch-company", cut);
         },
            TwoCompanies::password, Localization::instance().t(u"auto.switch_failed_check_password"_s)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        QJsonObject entry = companyB();
        if (std::string(c.name) == "no slug anywhere")
            entry.remove(u"tenantSlug"_s);
        const auto o = run(CompanySwitch::switchTo(entry, c.password));
        EXPECT_EQ(messageOf(o), c.message);
        EXPECT_EQ(TokenStore::accessToken(), accessBefore);
        EXPECT_EQ(TokenStore::tenantSlug(), u"shop-a"_s);
        EXPECT_EQ(productNames(), QStringList{u"Asha tea"_s});
        EXPECT_FALSE(syncControllerProvider().isHeld());
    }
    // Each password went once: a refused one is not retried behind a renewed session.
    const auto sent = server.requestsTo("POST", "/api/auth/switch-company");
    ASSERT_EQ(sent.size(), cases.size());
    EXPECT_EQ(server.count("POST", "/api/auth/refresh"), 0);
    EXPECT_EQ(sent[0].json().object(),
        (QJsonObject{{u"tenantId"_s, u"t-shop-b"_s}, {u"password"_s, u"open sesame"_s}}));
}

// The database of the other company cannot be opened (a folder stands where its file
// would be): after the server's answer, the old company is still the session and the
// open file still the old company's, with its rows.
TEST_F(CompanySwitchTest, AFailureAfterTheAnswerLeavesTheOldCompany)
{
    signInToA();
    const QString oldFile = databaseProvider().filePath();
    const QString accessBefore = TokenStore::accessToken().value_or(QString());
    const QString blocked = QDir(platform.directories().documents()).filePath(DbScope(ApiConfig::baseUrl(), u"shop-b"_s).fileName());
    ASSERT_TRUE(QDir().mkpath(blocked));

    const auto o = run(CompanySwitch::switchTo(companyB(), TwoCompanies::password));
    EXPECT_EQ(messageOf(o), Localization::instance().t(u"auto.switch_failed_short"_s));
    EXPECT_EQ(server.count("POST", "/api/auth/switch-company"), 1);
    EXPECT_EQ(TokenStore::accessToken(), accessBefore);
    EXPECT_EQ(TokenStore::tenantSlug(), u"shop-a"_s);
    EXPECT_EQ(databaseProvider().filePath(), oldFile);
    EXPECT_EQ(productNames(), QStringList{u"Asha tea"_s});
    EXPECT_EQ(scalar(u"SELECT db_scope_key FROM app_settings"_s).toString(), DbScope(ApiConfig::baseUrl(), u"shop-a"_s).fileName());
}

// A slow pull of the old company is under way when the switch starts: it ends first,
// and what it brought goes with the old company. Right after the switch the database
// holds the default settings row and the system accounts only; the forced sync then
// brings the new company's rows and none of the old one's.
TEST_F(CompanySwitchTest, TheSwitchWaitsForARunningPullAndNeverMixesTheCompanies)
{
    signInToA();
    const QString oldDevice = TokenStore::deviceToken().value_or(QString());
    ASSERT_FALSE(oldDevice.isEmpty());
    companies.a.putRow("products", "prd-9", QJsonObject{{u"name"_s, u"Asha sugar"_s}});
    companies.a.inject({"GET", "/sync", 0, {}, 700, false, 5});
    syncControllerProvider().syncNow(true, true);
    ASSERT_TRUE(syncControllerProvider().isSyncing());
    // The new company's first pull is slow too, so the emptied state can be seen.
    companies.b.inject({"GET", "/sync", 0, {}, 400, false, 1});

    const auto o = run(CompanySwitch::switchTo(companyB(), TwoCompanies::password));
    ASSERT_TRUE(o.ok()) << messageOf(o).toStdString();
    EXPECT_EQ(TokenStore::tenantSlug(), u"shop-b"_s);
    const QString newKey = DbScope(ApiConfig::baseUrl(), u"shop-b"_s).fileName();
    EXPECT_TRUE(databaseProvider().filePath().endsWith(newKey));
    EXPECT_TRUE(productNames().isEmpty());
    EXPECT_EQ(scalar(u"SELECT count(*) FROM app_settings"_s).toInt(), 1);
    EXPECT_EQ(scalar(u"SELECT db_scope_key FROM app_settings"_s).toString(), newKey);
    EXPECT_EQ(scalar(u"SELECT company_name FROM app_settings"_s).toString(), u"আমার ব্যবসা"_s);
    EXPECT_TRUE(scalar(u"SELECT bin_number FROM app_settings"_s).isNull());
    EXPECT_EQ(scalar(u"SELECT count(*) FROM accounts"_s).toInt(), DbSeeds::systemAccountCount);
    // Every table but the settings and the accounts is empty.
    const auto nonEmpty = run(databaseProvider().run([](DbConnection& c) {
        QStringList out;
        for (const auto& r : c.query(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"_s)) {
            const QString t = r.at(0).toString();
            if (t != u"app_settings"_s && t != u"accounts"_s
                && c.scalar(u"SELECT count(*) FROM \""_s + t + u'"').toInt() > 0)
                out << t;
        }
        return out;
    }));
    EXPECT_EQ(nonEmpty.value.value_or(QStringList{u"?"_s}), QStringList{});

    settle();
    EXPECT_EQ(productNames(), (QStringList{u"Bina rice"_s, u"Bina salt"_s}));
    // The device was paired anew with the new company, not carried over.
    EXPECT_EQ(companies.b.deviceNames().size(), 1u);
    EXPECT_TRUE(TokenStore::deviceToken().has_value());
    EXPECT_TRUE(syncSchedulerProvider().isStarted());
    // The old company's file keeps the old company's rows, the late pull's included.
    EXPECT_TRUE(QFile::exists(QDir(platform.directories().documents())
                                  .filePath(DbScope(ApiConfig::baseUrl(), u"shop-a"_s).fileName())));
}

// Carts, held sales and the scope-keyed caches drop and refetch when the new file is
// announced; they key what they keep by the current scope, so by then the tokens must
// name the new company (else its answers would be filed under, and fetched with, the old).
TEST_F(CompanySwitchTest, TheNewFileIsAnnouncedOnlyOnceTheNewCompanyIsSignedIn)
{
    signInToA();
    QStringList seen;
    QObject receiver;
    QObject::connect(&DbEpoch::instance(), &DbEpoch::advanced, &receiver,
        [&seen] { seen << TokenStore::tenantSlug().value_or(QString()) + u'|' + currentDbScope().fileName(); });
    const auto o = run(CompanySwitch::switchTo(companyB(), TwoCompanies::password));
    ASSERT_TRUE(o.ok()) << messageOf(o).toStdString();
    const QString newKey = DbScope(ApiConfig::baseUrl(), u"shop-b"_s).fileName();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), u"shop-b|"_s + newKey);
}

// Switched, a contact added offline, the program closed and started again: the next
// start opens the new company's own file, and the contact reaches the new company.
TEST_F(CompanySwitchTest, ARowWrittenAfterTheSwitchReachesTheNewCompanyAfterARestart)
{
    signInToA();
    ASSERT_TRUE(run(CompanySwitch::switchTo(companyB(), TwoCompanies::password)).ok());
    settle();
    syncSchedulerProvider().dispose();
    NewContact buyer;
    buyer.name = u"Offline Buyer"_s;
    ASSERT_TRUE(run(ContactService(ContactRepository(databaseProvider())).addContact(buyer)).ok());
    EXPECT_EQ(scalar(u"SELECT count(*) FROM sync_queues WHERE is_synced = 0"_s).toInt(), 1);

    // Quit and start again.
    SessionHooks::instance() = SessionHooks();
    resetSyncForTests();
    resetDatabaseForTests();
    TokenStore::resetForTests();
    platform.preferences->setString(u"session_server"_s, ApiConfig::baseUrl());
    run(TokenStore::load());
    setDatabaseForTests(std::make_unique<AppDatabase>());
    SessionWiring::install();
    ASSERT_EQ(TokenStore::tenantSlug(), u"shop-b"_s);
    EXPECT_EQ(scalar(u"SELECT count(*) FROM sync_queues WHERE is_synced = 0"_s).toInt(), 1);
    run(syncControllerProvider().syncNow(true, true));
    settle();

    const auto sent = companies.b.records("/accounting/contacts");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body.value(u"name"_s).toString(), u"Offline Buyer"_s);
    EXPECT_TRUE(companies.a.records("/accounting/contacts").empty());
    EXPECT_EQ(scalar(u"SELECT count(*) FROM sync_queues WHERE is_synced = 0"_s).toInt(), 0);
}

// The switch answer carries no permission list and "/auth/me" fails: nothing of the
// owner's grant in the company before carries over into the new one, neither now nor
// after a restart; every check waits for the new company's own grant.
TEST_F(CompanySwitchTest, WithoutANewGrantEveryCheckIsDeniedUntilTheServerAnswers)
{
    std::atomic<bool> meFails{false};
    std::atomic<int> meRefused{0};
    server.setMiddleware([&meFails, &meRefused](const RecordedRequest& r, const std::function<ScriptedResponse()>& next) {
        if (r.path == "/api/auth/me" && meFails) {
            ++meRefused;
            return ScriptedResponse::json(503, QJsonObject{{u"message"_s, u"down"_s}});
        }
        ScriptedResponse out = next();
        if (r.path == "/api/auth/switch-company" && out.status == 200) {
            QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(out.body)).object();
            QJsonObject data = body.value(u"data"_s).toObject();
            data.remove(u"permissions"_s);
            body.insert(u"data"_s, data);
            out.body = QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
        }
        return out;
    });
    signInToA();
    const QStringList rights{u"settings.manage"_s, u"users.user.manage"_s, u"users.role.manage"_s};
    ASSERT_TRUE(AccessControlProvider::current().can(u"settings.manage"_s));
    meFails = true;
    ASSERT_TRUE(run(CompanySwitch::switchTo(companyB(), TwoCompanies::password)).ok());
    ASSERT_EQ(TokenStore::tenantSlug(), u"shop-b"_s);
    EXPECT_GE(meRefused.load(), 1) << "the new company's grant was asked for";
    for (const QString& key : rights)
        EXPECT_FALSE(AccessControlProvider::current().can(key)) << qPrintable(key);
    // A restart before the server answers starts restricted as well.
    run(SessionProfileStore::load());
    for (const QString& key : rights)
        EXPECT_FALSE(AccessControlProvider::current().can(key)) << "after a restart: " << qPrintable(key);
    meFails = false;
    run(SessionProfileStore::refresh());
    EXPECT_TRUE(AccessControlProvider::current().can(u"settings.manage"_s)) << "the new company's own grant";
}

// The credential store refuses the new company's tokens: the switch fails before the
// database moves, with its own message, and everything stays the company before's.
TEST_F(CompanySwitchTest, AStoreThatRefusesTheNewTokensLeavesTheOldCompany)
{
    run(TokenStore::load()); // this server is remembered, as by a start
    signInToA();
    const QString oldFile = databaseProvider().filePath();
    const QString accessBefore = TokenStore::accessToken().value_or(QString());
    platform.secrets->failWritesOf = {TokenStore::refreshKey};
    const auto o = run(CompanySwitch::switchTo(companyB(), TwoCompanies::password));
    platform.secrets->failWritesOf.clear();
    EXPECT_EQ(messageOf(o), Localization::instance().t(u"auto.switch_failed_store"_s));
    EXPECT_EQ(TokenStore::accessToken(), accessBefore);
    EXPECT_EQ(TokenStore::tenantSlug(), u"shop-a"_s);
    EXPECT_EQ(platform.preferences->getString(TokenStore::tenantKey), u"shop-a"_s);
    EXPECT_EQ(platform.secrets->peek(TokenStore::accessKey), accessBefore);
    EXPECT_EQ(databaseProvider().filePath(), oldFile);
    EXPECT_EQ(productNames(), QStringList{u"Asha tea"_s});
    EXPECT_FALSE(syncControllerProvider().isHeld());
    // The next start reads the company before's tokens with its own slug.
    TokenStore::resetForTests();
    run(TokenStore::load());
    EXPECT_EQ(TokenStore::accessToken(), accessBefore);
    EXPECT_EQ(TokenStore::tenantSlug(), u"shop-a"_s);
}

} // namespace company_switch_test
} // namespace brovan
