#include "core/network/session_test_env.h"

#include "core/access/access_control.h"
#include "core/access/module_access.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <limits>

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace {

QJsonObject meAnswer(QStringList permissions)
{
    return QJsonObject{{u"data"_s,
        QJsonObject{{u"user"_s, QJsonObject{{u"id"_s, 12}}}, {u"roleName"_s, u"Cashier"_s},
            {u"permissions"_s, QJsonArray::fromStringList(permissions)}, {u"permissionsCatalogVersion"_s, u"v3"_s}}}};
}

class ProfileStoreTest : public SessionTest {
protected:
    AccessControl access() const { return AccessControlProvider::current(); }
};

TEST_F(ProfileStoreTest, NothingStoredAllowsEverything)
{
    run(SessionProfileStore::load());
    EXPECT_TRUE(access().can(u"sales.invoice.create"_s));
    EXPECT_TRUE(access().canAny({u"a.b.c"_s, u"d.e.f"_s}));
    EXPECT_EQ(server.count("GET", "/api/auth/me"), 0);
}

// A stored profile that cannot be trusted denies every non-empty check until the
// server answers, then the server's grant applies.
class UnreadableProfile : public ProfileStoreTest, public ::testing::WithParamInterface<const char*> { };

TEST_P(UnreadableProfile, DeniesUntilServerAnswers)
{
    platform.preferences->setString(u"session_profile"_s, QString::fromUtf8(GetParam()));
    auto me = ScriptedResponse::json(meAnswer({u"sales.invoice.create"_s}));
    me.delayMs = 100;
    server.on("GET", "/api/auth/me", me);

    run(SessionProfileStore::load());
    EXPECT_TRUE(SessionProfileStore::current().restricted);
    EXPECT_FALSE(access().can(u"sales.invoice.create"_s));
    EXPECT_FALSE(access().canAny({u"sales.invoice.create"_s}));
    EXPECT_TRUE(access().canAny({}));

    spinUntil([&] { return !SessionProfileStore::current().restricted; });
    EXPECT_EQ(server.count("GET", "/api/auth/me"), 1);
    EXPECT_TRUE(access().can(u"sales.invoice.create"_s));
    EXPECT_FALSE(access().can(u"settings.manage"_s));
    EXPECT_EQ(SessionProfileStore::current().userId, u"12"_s);
}

INSTANTIATE_TEST_SUITE_P(Stored, UnreadableProfile,
    ::testing::Values("not json", "[1,2]", R"({"permissions":"all"})", R"({"userId":"1","permissions":["a"]})",
        R"({"permissions":["a"],"fetchedAt":"yesterday"})"));

TEST_F(ProfileStoreTest, SavedProfileSurvivesRestartAndEmptyGrantDenies)
{
    auto p = SessionProfile::fromAuthBody(meAnswer({}).value(u"data"_s).toObject());
    ASSERT_TRUE(p);
    run(SessionProfileStore::save(*p));
    SessionProfileStore::resetForTests();
    run(SessionProfileStore::load());

    EXPECT_FALSE(SessionProfileStore::current().restricted);
    EXPECT_TRUE(SessionProfileStore::current().fetchedAt.has_value());
    EXPECT_EQ(SessionProfileStore::current().roleName, u"Cashier"_s);
    EXPECT_FALSE(access().can(u"anything"_s));
    EXPECT_FALSE(access().canAny({u"anything"_s}));
    EXPECT_TRUE(access().canAny({}));
}

// The role and permissions gate writes while offline. They live in the credential
// store: a preference file edited to grant more (or to drop the profile) changes
// nothing, and a well-formed grant found only in that file is not trusted.
TEST_F(ProfileStoreTest, AnEditedPreferenceFileGrantsNothing)
{
    auto cashier = SessionProfile::fromAuthBody(meAnswer({u"sales.invoice.create"_s}).value(u"data"_s).toObject());
    ASSERT_TRUE(cashier);
    run(SessionProfileStore::save(*cashier));
    EXPECT_FALSE(platform.preferences->contains(u"session_profile"_s)) << "nothing of the grant is in the file";
    ASSERT_TRUE(platform.secrets->peek(u"session_profile"_s));

    SessionProfile owner = *cashier;
    owner.roleName = u"Owner"_s;
    owner.permissions = {u"settings.manage"_s, u"sales.invoice.delete"_s};
    const QString forged = QString::fromUtf8(QJsonDocument(owner.toJson()).toJson(QJsonDocument::Compact));
    platform.preferences->setString(u"session_profile"_s, forged);
    SessionProfileStore::resetForTests();
    run(SessionProfileStore::load());
    EXPECT_EQ(SessionProfileStore::current().roleName, u"Cashier"_s);
    EXPECT_TRUE(access().can(u"sales.invoice.create"_s));
    EXPECT_FALSE(access().can(u"settings.manage"_s));
    EXPECT_FALSE(platform.preferences->contains(u"session_profile"_s)) << "the forged copy is dropped";

    // Only the file holds a grant (the store lost its own): it waits for the server.
    run(platform.secrets->remove(u"session_profile"_s));
    platform.preferences->setString(u"session_profile"_s, forged);
    server.on("GET", "/api/auth/me", ScriptedResponse::json(meAnswer({u"sales.invoice.create"_s})));
    SessionProfileStore::resetForTests();
    run(SessionProfileStore::load());
    EXPECT_FALSE(access().can(u"settings.manage"_s));
    spinUntil([&] { return !SessionProfileStore::current().restricted; });
    EXPECT_FALSE(access().can(u"settings.manage"_s));
    EXPECT_TRUE(access().can(u"sales.invoice.create"_s));
}

// Upgrading from a version that kept the grant in the preference file, with the server
// out of reach: the old copy is not trusted, and the next start, which finds no copy at
// all, must not pass every check either. Once the server answers, its grant is kept in
// the credential store and a later start offline works with it.
TEST_F(ProfileStoreTest, AnUpgradeOfflineWaitsForTheServersGrantOnEveryStart)
{
    signIn();
    auto cashier = SessionProfile::fromAuthBody(meAnswer({u"sales.invoice.create"_s}).value(u"data"_s).toObject());
    ASSERT_TRUE(cashier);
    platform.preferences->setString(
        u"session_profile"_s, QString::fromUtf8(QJsonDocument(cashier->toJson()).toJson(QJsonDocument::Compact)));
    server.on("GET", "/api/auth/me", ScriptedResponse::json(503, QJsonObject{}));

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        SessionProfileStore::resetForTests();
        run(SessionProfileStore::load());
        spinUntil([&] { return server.count("GET", "/api/auth/me") >= start; });
        spin(20);
        EXPECT_GE(server.count("GET", "/api/auth/me"), start) << "each start asks the server";
        EXPECT_TRUE(SessionProfileStore::current().decided());
        EXPECT_FALSE(access().can(u"settings.manage"_s));
        EXPECT_FALSE(access().can(u"sales.invoice.create"_s)) << "nothing is granted before the server says so";
    }

    server.on("GET", "/api/auth/me", ScriptedResponse::json(meAnswer({u"sales.invoice.create"_s})));
    run(SessionProfileStore::refresh());
    EXPECT_TRUE(access().can(u"sales.invoice.create"_s));
    server.on("GET", "/api/auth/me", ScriptedResponse::json(503, QJsonObject{}));
    SessionProfileStore::resetForTests();
    run(SessionProfileStore::load());
    EXPECT_TRUE(access().can(u"sales.invoice.create"_s)) << "kept in the credential store";
    EXPECT_FALSE(access().can(u"settings.manage"_s));
}

TEST_F(ProfileStoreTest, ForbiddenAnswerRefreshesProfile)
{
    run(SessionProfileStore::load());
    server.on("GET", "/api/auth/me", ScriptedResponse::json(meAnswer({u"reports.view"_s})));
    server.on("GET", "/api/reports", ScriptedResponse::json(403, QJsonObject{}));

    EXPECT_FALSE(run(ApiClient::instance().getData(u"/reports"_s)).ok());
    spinUntil([&] { return SessionProfileStore::current().decided(); });
    EXPECT_TRUE(access().can(u"reports.view"_s));
    EXPECT_FALSE(access().can(u"sales.invoice.create"_s));
}

TEST_F(ProfileStoreTest, RefreshSwallowsFailuresAndListenersHearChanges)
{
    std::vector<bool> heard;
    int id = SessionProfileStore::addListener([&heard](const SessionProfile& p) { heard.push_back(p.decided()); });
    server.on("GET", "/api/auth/me", ScriptedResponse::json(QJsonObject{{u"permissions"_s, QJsonValue::Null}}));
    run(SessionProfileStore::refresh());
    EXPECT_TRUE(heard.empty());

    server.on("GET", "/api/auth/me", ScriptedResponse::json(meAnswer({u"x.y.z"_s})));
    run(SessionProfileStore::refresh());
    run(SessionProfileStore::clear());
    SessionProfileStore::removeListener(id);
    run(SessionProfileStore::refresh());
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

// The grant "/auth/me" gives belongs to the session that asked: one that ended while the
// answer was on its way (a company switch, a sign-out) keeps what its successor holds.
TEST_F(ProfileStoreTest, AGrantAnsweredAfterTheSessionEndedIsNotTaken)
{
    signIn();
    ScriptedResponse late = ScriptedResponse::json(meAnswer({u"settings.manage"_s}));
    late.delayMs = 3000;
    server.on("GET", "/api/auth/me", late);
    QCoro::Task<> asked = SessionProfileStore::refresh();
    spinUntil([&] { return server.count("GET", "/api/auth/me") > 0; });
    ASSERT_EQ(server.count("GET", "/api/auth/me"), 1);

    // Switched meanwhile: the other company's own grant is in force.
    TokenStore::commitSwitch(u"acc-2"_s, u"ref-2"_s, u"shop-b"_s);
    SessionProfile other;
    other.permissions = {u"sales.view"_s};
    other.fetchedAt = QDateTime::currentDateTime();
    run(SessionProfileStore::save(other));

    EXPECT_TRUE(run(std::move(asked)).ok());
    EXPECT_TRUE(access().can(u"sales.view"_s));
    EXPECT_FALSE(access().can(u"settings.manage"_s)) << "the company left behind granted it";

    // Signed out meanwhile: nobody's grant is in force afterwards.
    server.on("GET", "/api/auth/me", late);
    asked = SessionProfileStore::refresh();
    spinUntil([&] { return server.count("GET", "/api/auth/me") > 1; });
    run(TokenStore::clear());
    run(SessionProfileStore::clear());
    EXPECT_TRUE(run(std::move(asked)).ok());
    EXPECT_FALSE(SessionProfileStore::current().decided());
}

TEST(SessionProfileJson, RoundTripsStoredForm)
{
    SessionProfile p;
    p.userId = u"u1"_s;
    p.roleNameBn = u"ক্যাশিয়ার"_s;
    p.permissions = {u"b.c.d"_s, u"a.b.c"_s};
    p.fetchedAt = QDateTime(QDate(2026, 3, 1), QTime(10, 30, 15, 250));
    const QJsonObject json = p.toJson();
    EXPECT_EQ(json.keys().size(), 6);
    EXPECT_TRUE(json.value(u"roleName"_s).isNull());
    EXPECT_EQ(json.value(u"fetchedAt"_s).toString(), u"2026-03-01T10:30:15.250"_s);
    EXPECT_EQ(SessionProfile::fromJson(json), p);
    EXPECT_FALSE(SessionProfile::fromAuthBody(QJsonObject{{u"permissions"_s, QJsonValue::Null}}));
}

// Ids and names sent as numbers keep their digits; one beyond an integer's range, or not
// a number at all, keeps the double's own text instead of going through an undefined cast.
TEST(SessionProfileJson, NumbersFromTheServerAtTheEdges)
{
    const QJsonObject body{{u"user"_s, QJsonObject{{u"id"_s, 1e20}}},
        {u"roleName"_s, -1e30},
        {u"roleNameBn"_s, std::numeric_limits<double>::quiet_NaN()},
        {u"permissionsCatalogVersion"_s, 42.0},
        {u"permissions"_s, QJsonArray{1e20, -1e30, 7.0, 2.5, std::numeric_limits<double>::infinity()}}};
    const auto p = SessionProfile::fromAuthBody(body);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->userId, u"1e+20"_s);
    EXPECT_EQ(p->roleName, u"-1e+30"_s);
    EXPECT_EQ(p->roleNameBn, u"nan"_s);
    EXPECT_EQ(p->catalogVersion, u"42"_s);
    EXPECT_EQ(p->permissions, (QSet<QString>{u"1e+20"_s, u"-1e+30"_s, u"7"_s, u"2.5"_s, u"inf"_s}));
}

TEST(ModuleAccessRaw, SwitchColumns)
{
    const auto m = ModuleAccess::fromRaw(u"{\"wholesale.collectionSchedule\":false,\"x\":true}"_s, u"[1, \"pos\"]"_s,
        std::nullopt, u"{\"pos\":true,\"hr\":\"true\"}"_s);
    EXPECT_EQ(m.businessType, u"general"_s);
    EXPECT_EQ(m.addons, (QStringList{u"1"_s, u"pos"_s}));
    EXPECT_TRUE(m.hasAddon(u"pos"_s));
    EXPECT_TRUE(m.hasFlag(u"pos"_s));
    EXPECT_FALSE(m.hasFlag(u"hr"_s)); // text "true" is not true
    EXPECT_TRUE(m.hasFlag(u"absent"_s));
    EXPECT_FALSE(m.hasFlag(u"absent"_s, false));
    EXPECT_FALSE(m.hasAddonFeature(u"wholesale.collectionSchedule"_s));
    EXPECT_TRUE(m.hasAddonFeature(u"never.set"_s));

    // Numbers beyond an integer's range, fractions and signs read as their text.
    const auto numbers = ModuleAccess::fromRaw(std::nullopt, u"[1e300, -1e300, 2.5, -7, 9007199254740993]"_s, std::nullopt, std::nullopt);
    EXPECT_EQ(numbers.addons, (QStringList{u"1e+300"_s, u"-1e+300"_s, u"2.5"_s, u"-7"_s, u"9007199254740992"_s}));

    const auto broken = ModuleAccess::fromRaw(u"[1]"_s, u"{oops"_s, u"pharmacy"_s, u"\"text\""_s);
    EXPECT_EQ(broken.businessType, u"pharmacy"_s);
    EXPECT_TRUE(broken.addons.isEmpty());
    EXPECT_TRUE(broken.featureFlags.isEmpty());
    EXPECT_TRUE(broken.addonFeatures.isEmpty());
}

} // namespace
