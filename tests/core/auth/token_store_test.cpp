#include "core/network/session_test_env.h"

#include <QJsonDocument>
#include <QSignalSpy>

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class TokenStoreTest : public SessionTest {
protected:
    void storeSessionOf(const QString& server)
    {
        platform.preferences->setString(u"session_server"_s, server);
        platform.secrets->put(u"access_token"_s, u"acc"_s);
        platform.secrets->put(u"refresh_token"_s, u"ref"_s);
        platform.preferences->setString(u"tenant_slug"_s, u"shop-a"_s);
        platform.preferences->setString(u"user_name"_s, u"Rahim"_s);
    }
};

TEST_F(TokenStoreTest, FirstStartIsSignedOutAndRemembersServer)
{
    run(TokenStore::load());
    EXPECT_FALSE(TokenStore::isLoggedIn());
    EXPECT_EQ(platform.preferences->getString(u"session_server"_s), ApiConfig::baseUrl());
}

TEST_F(TokenStoreTest, SessionOfAnotherServerIsDiscardedThenSameServerLoads)
{
    storeSessionOf(u"https://old.example.com/api"_s);
    run(TokenStore::load());
    EXPECT_FALSE(TokenStore::isLoggedIn());
    EXPECT_FALSE(platform.secrets->peek(u"access_token"_s));
    EXPECT_FALSE(platform.preferences->contains(u"tenant_slug"_s));

    storeSessionOf(ApiConfig::baseUrl());
    run(TokenStore::load());
    EXPECT_TRUE(TokenStore::isLoggedIn());
    EXPECT_TRUE(TokenStore::instance().loggedIn());
    EXPECT_EQ(TokenStore::tenantSlug(), u"shop-a"_s);
    EXPECT_EQ(TokenStore::userName(), u"Rahim"_s);
    EXPECT_EQ(TokenStore::refreshToken(), u"ref"_s);
}

// The program's start shows the login screen before the secure storage is touched when
// no session can be restored; the forgotten session's secrets go after the first frame,
// and a sign-in before that still keeps its own tokens (the removal goes first).
TEST_F(TokenStoreTest, StartWithNoSessionToRestoreLeavesTheSecureStorageForAfterTheFirstFrame)
{
    storeSessionOf(u"https://old.example.com/api"_s);
    run(TokenStore::loadForStart());
    EXPECT_FALSE(TokenStore::isLoggedIn());
    EXPECT_FALSE(platform.preferences->contains(u"tenant_slug"_s));
    EXPECT_TRUE(platform.secrets->peek(u"access_token"_s)) << "touched before the first frame";
    // Cut off before the first frame: the next start must not take the old server's
    // tokens for a session of this one (they would be sent to it).
    TokenStore::resetForTests();
    run(TokenStore::loadForStart());
    EXPECT_FALSE(TokenStore::isLoggedIn()) << "the old server's session restored against this one";
    run(TokenStore::settleStart());
    EXPECT_FALSE(platform.secrets->peek(u"access_token"_s));
    EXPECT_FALSE(platform.secrets->peek(u"refresh_token"_s));
    EXPECT_EQ(platform.preferences->getString(u"session_server"_s), ApiConfig::baseUrl());

    storeSessionOf(u"https://old.example.com/api"_s);
    run(TokenStore::loadForStart());
    run(TokenStore::save(u"new-acc"_s, std::nullopt, std::nullopt, u"new-ref"_s, u"shop-b"_s));
    run(TokenStore::settleStart()); // the first frame after a quick sign-in
    EXPECT_EQ(platform.secrets->peek(u"access_token"_s), u"new-acc"_s);
    EXPECT_EQ(platform.secrets->peek(u"refresh_token"_s), u"new-ref"_s);

    // A session of this server is read before the first frame, as the shell needs it.
    run(TokenStore::loadForStart());
    EXPECT_TRUE(TokenStore::isLoggedIn());
    EXPECT_EQ(TokenStore::refreshToken(), u"new-ref"_s);
}

TEST_F(TokenStoreTest, LegacyPlainTokensMoveIntoSecureStorage)
{
    platform.preferences->setString(u"session_server"_s, ApiConfig::baseUrl());
    platform.preferences->setString(u"access_token"_s, u"legacy-acc"_s);
    platform.preferences->setString(u"refresh_token"_s, u"legacy-ref"_s);
    platform.secrets->put(u"refresh_token"_s, u"secure-ref"_s);

    run(TokenStore::load());

    EXPECT_EQ(TokenStore::accessToken(), u"legacy-acc"_s);
    EXPECT_EQ(TokenStore::refreshToken(), u"secure-ref"_s); // the secure value wins
    EXPECT_FALSE(platform.preferences->contains(u"access_token"_s));
    EXPECT_FALSE(platform.preferences->contains(u"refresh_token"_s));
}

TEST_F(TokenStoreTest, UnreadableSecretIsDroppedAndOthersLoad)
{
    storeSessionOf(ApiConfig::baseUrl());
    platform.secrets->unreadableKeys << u"refresh_token"_s;
    run(TokenStore::load());
    EXPECT_TRUE(TokenStore::isLoggedIn());
    EXPECT_FALSE(TokenStore::refreshToken());
    EXPECT_FALSE(platform.secrets->peek(u"refresh_token"_s));
}

TEST_F(TokenStoreTest, MalformedCompaniesGiveEmptyList)
{
    storeSessionOf(ApiConfig::baseUrl());
    for (const QString& stored : {u"not json"_s, u"{\"a\":1}"_s, u"[1, {\"tenantId\":\"t2\"}]"_s}) {
        platform.preferences->setString(u"companies"_s, stored);
        run(TokenStore::load());
        EXPECT_TRUE(TokenStore::isLoggedIn());
    }
    ASSERT_EQ(TokenStore::companies().size(), 1); // the last one: only the object survives
    EXPECT_EQ(TokenStore::companies().at(0).value(u"tenantId"_s).toString(), u"t2"_s);
}

// A session whose tokens the store refuses is not entered: nothing of it stays in
// memory or in the store, and the caller hears of it (either token refused).
TEST_F(TokenStoreTest, SaveKeepsNothingWhenTheStoreRefusesATokenAndEmptyTokenIsSignedOut)
{
    for (const QString& refused : {TokenStore::accessKey, TokenStore::refreshKey}) {
        QSignalSpy spy(&TokenStore::instance(), &TokenStore::loggedInChanged);
        platform.secrets->failWritesOf = {refused};
        auto out = run(TokenStore::save(u"acc"_s, std::nullopt, std::nullopt, u"ref"_s, u"shop-b"_s));
        EXPECT_TRUE(out.errorAs<SecretNotKept>()) << qPrintable(refused);
        EXPECT_FALSE(TokenStore::isLoggedIn());
        EXPECT_FALSE(TokenStore::accessToken());
        EXPECT_FALSE(TokenStore::tenantSlug());
        EXPECT_FALSE(platform.secrets->peek(TokenStore::accessKey));
        EXPECT_FALSE(platform.secrets->peek(TokenStore::refreshKey));
        EXPECT_EQ(spy.count(), 0) << "never published";
    }
    platform.secrets->failWritesOf.clear();
    QSignalSpy spy(&TokenStore::instance(), &TokenStore::loggedInChanged);
    ASSERT_TRUE(run(TokenStore::save(u"acc"_s, std::nullopt, std::nullopt, u"ref"_s, u"shop-b"_s)).ok());
    EXPECT_TRUE(TokenStore::isLoggedIn());
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(platform.secrets->peek(TokenStore::accessKey), u"acc"_s);

    run(TokenStore::updateAccess(u""_s, u"ref"_s));
    EXPECT_FALSE(TokenStore::isLoggedIn());
}

TEST_F(TokenStoreTest, NewSessionWithoutTenantRemovesThePreviousOne)
{
    run(TokenStore::save(u"a1"_s, u"a@x.co"_s, u"A"_s, u"r1"_s, u"shop-a"_s));
    run(TokenStore::save(u"a2"_s, std::nullopt, std::nullopt, u"r2"_s, std::nullopt));
    EXPECT_FALSE(platform.preferences->contains(u"tenant_slug"_s));
    EXPECT_FALSE(platform.preferences->contains(u"user_email"_s));

    run(TokenStore::save(u"a3"_s, std::nullopt, std::nullopt, u"r3"_s, u"shop-c"_s));
    run(TokenStore::switchTo(u"a4"_s, u"r4"_s, std::nullopt));
    EXPECT_FALSE(TokenStore::tenantSlug());
    EXPECT_FALSE(platform.preferences->contains(u"tenant_slug"_s));
    EXPECT_TRUE(TokenStore::isLoggedIn());
}

TEST_F(TokenStoreTest, ClearKeepsCompaniesAndServer)
{
    run(TokenStore::load());
    signIn();
    run(TokenStore::saveCompanies({QJsonObject{{u"tenantId"_s, u"t1"_s}, {u"tenantName"_s, u"Shop"_s}}}));
    run(TokenStore::saveDeviceToken(u"dev"_s));

    run(TokenStore::clear());

    EXPECT_FALSE(TokenStore::isLoggedIn());
    EXPECT_FALSE(TokenStore::deviceToken());
    EXPECT_EQ(platform.secrets->size(), 0);
    EXPECT_FALSE(platform.preferences->contains(u"tenant_slug"_s));
    EXPECT_EQ(TokenStore::companies().size(), 1);
    EXPECT_TRUE(platform.preferences->contains(u"companies"_s));
    EXPECT_TRUE(platform.preferences->contains(u"session_server"_s));
}

} // namespace

namespace {

// A sign-out whose token removal the store refuses is reported once, and no later start
// restores it: on a shared computer nobody is signed in as the one who left.
TEST_F(TokenStoreTest, ASignOutTheStoreRefusesIsReportedAndNeverRestored)
{
    run(TokenStore::load());
    signIn();
    platform.secrets->failRemoves = true;
    const auto out = run(TokenStore::clear());
    ASSERT_TRUE(out.ok());
    EXPECT_FALSE(*out.value) << "the refusal is reported";
    EXPECT_TRUE(TokenStore::takeSignOutUnfinished());
    EXPECT_FALSE(TokenStore::takeSignOutUnfinished()) << "once";
    EXPECT_TRUE(platform.secrets->peek(TokenStore::accessKey)) << "the store kept it";

    // Both kinds of start, the store still refusing and then answering again.
    for (bool refusing : {true, true, false}) {
        platform.secrets->failRemoves = refusing;
        TokenStore::resetForTests();
        run(TokenStore::loadForStart());
        run(TokenStore::settleStart());
        EXPECT_FALSE(TokenStore::isLoggedIn()) << refusing;
        TokenStore::resetForTests();
        run(TokenStore::load());
        EXPECT_FALSE(TokenStore::isLoggedIn()) << refusing;
        EXPECT_FALSE(TokenStore::tenantSlug());
    }
    EXPECT_FALSE(platform.secrets->peek(TokenStore::accessKey)) << "removed once the store answers";
}

// A company switch stores the new tokens with the company they belong to, or nothing:
// a refusal leaves the session it had, in memory, in the store and in the preferences;
// tokens of one company under another one's slug are never restored.
TEST_F(TokenStoreTest, ASwitchStoresTheTokensWithTheirCompanyOrNothing)
{
    run(TokenStore::load());
    ASSERT_TRUE(run(TokenStore::save(u"a1"_s, std::nullopt, std::nullopt, u"r1"_s, u"shop-a"_s)).ok());
    run(TokenStore::saveDeviceToken(u"dev-a"_s));
    for (const QString& refused : {TokenStore::accessKey, TokenStore::refreshKey, TokenStore::tenantSecretKey}) {
        platform.secrets->failWritesOf = {refused};
        const auto out = run(TokenStore::switchTo(u"b1"_s, u"rb1"_s, u"shop-b"_s));
        EXPECT_TRUE(out.errorAs<SecretNotKept>()) << qPrintable(refused);
        platform.secrets->failWritesOf.clear();
        EXPECT_EQ(TokenStore::accessToken(), u"a1"_s);
        EXPECT_EQ(TokenStore::tenantSlug(), u"shop-a"_s);
        EXPECT_EQ(TokenStore::deviceToken(), u"dev-a"_s);
        EXPECT_EQ(platform.preferences->getString(TokenStore::tenantKey), u"shop-a"_s);
        EXPECT_EQ(platform.secrets->peek(TokenStore::accessKey), u"a1"_s) << qPrintable(refused);
        EXPECT_EQ(platform.secrets->peek(TokenStore::refreshKey), u"r1"_s);
        EXPECT_EQ(platform.secrets->peek(TokenStore::deviceKey), u"dev-a"_s);
        TokenStore::resetForTests();
        run(TokenStore::load());
        EXPECT_EQ(TokenStore::accessToken(), u"a1"_s) << "the next start opens the company before";
        EXPECT_EQ(TokenStore::tenantSlug(), u"shop-a"_s);
    }
    // Cut off after the tokens were stored and before the slug followed.
    run(TokenStore::storeSwitch(u"b1"_s, u"rb1"_s, u"shop-b"_s));
    TokenStore::resetForTests();
    run(TokenStore::load());
    EXPECT_FALSE(TokenStore::isLoggedIn()) << "shop-b's tokens never open shop-a's file";

    ASSERT_TRUE(run(TokenStore::save(u"a2"_s, std::nullopt, std::nullopt, u"r2"_s, u"shop-a"_s)).ok());
    ASSERT_TRUE(run(TokenStore::switchTo(u"b2"_s, u"rb2"_s, u"shop-b"_s)).ok());
    TokenStore::resetForTests();
    run(TokenStore::load());
    EXPECT_EQ(TokenStore::accessToken(), u"b2"_s);
    EXPECT_EQ(TokenStore::tenantSlug(), u"shop-b"_s);
    EXPECT_FALSE(TokenStore::deviceToken());
}

} // namespace
