#include "core/network/session_test_env.h"

#include "core/access/session_profile_store.h"
#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "core/network/api_error.h"
#include "features/team/data/team_repository.h"
#include "features/team/providers/team_controllers.h"
#include "support/language_scope.h"
#include "support/latin_figures.h"
#include "support/qml_harness.h"
#include "support/stand_in_faults.h"
#include "support/sync_stand_in.h"

#include <QJsonArray>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace team_repository_test {

// Looks the text up in the language in force at the moment of the call. An expected text stored in
// a table is therefore fixed when the table is built, while one wrapped in a function follows a
// later switch of language.
QString tr(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

class TeamRepositoryTest : public SessionTest {
protected:
    TeamRepositoryTest()
    {
        signIn();
        standIn.withTeam([](SyncStandIn::TeamBook& t) {
            // The second role's id contains a slash on purpose, so that a path built without
            // encoding it would point elsewhere. That role also has a Bengali name and two
            // permission keys, whose order the role tests check.
            t.roles = QJsonArray{
                QJsonObject{{u"id"_s, u"role-admin"_s}, {u"name"_s, u"Admin"_s}, {u"isSystem"_s, true},
                    {u"permissions"_s, QJsonArray{u"settings.manage"_s}}},
                QJsonObject{{u"id"_s, u"role/cash"_s}, {u"name"_s, u"Cashier"_s}, {u"nameBn"_s, u"ক্যাশিয়ার"_s},
                    {u"permissions"_s, QJsonArray{u"sales.invoice.create"_s, u"legacy.key"_s}}},
            };
            // Each entry covers one irregular input: a numeric id, an inactive user who holds a
            // role only by its id, a user with no name, no role and a null active flag, and an
            // entry that is not an object and has to be skipped.
            t.users = QJsonArray{
                QJsonObject{{u"id"_s, 7}, {u"email"_s, u"rahim@shop.test"_s}, {u"fullName"_s, u"Rahim"_s}, {u"role"_s, u"tenant_admin"_s}},
                QJsonObject{{u"id"_s, u"usr-2"_s}, {u"email"_s, u"karim@shop.test"_s}, {u"fullName"_s, u"Karim"_s},
                    {u"roleId"_s, u"role/cash"_s}, {u"isActive"_s, false}},
                QJsonObject{{u"id"_s, u"usr-3"_s}, {u"email"_s, u"nil@shop.test"_s}, {u"isActive"_s, QJsonValue::Null}},
                u"not a user"_s,
            };
        });
    }
    // Runs the task to its end and unwraps the result. A failure is recorded without stopping the
    // test, and a default-made T comes back, so a caller must assert the size of a list before it
    // indexes into it.
    template <class T>
    T value(QCoro::Task<T> task)
    {
        auto o = run(std::move(task));
        // The stored exception is turned into the team message only when there is one, so the log
        // shows the words a user would have read.
        EXPECT_TRUE(o.ok()) << (o.error ? TeamException::from(o.error).message().toStdString() : std::string());
        return o.value.value_or(T{});
    }
    // Needed for tasks without a result, which have no value to hand back. Both overloads can
    // match such a task, and the compiler prefers this one because it is not a template.
    void value(QCoro::Task<> task)
    {
        auto o = run(std::move(task));
        EXPECT_TRUE(o.ok()) << (o.error ? TeamException::from(o.error).message().toStdString() : std::string());
    }
    // Gives the body of the latest matching request. An empty object is returned both for a
    // request with an empty body and for no request at all, so a comparison with an empty object
    // needs a second check beside it.
    QJsonObject lastBody(const std::string& method, const std::string& path)
    {
        const auto r = server.requestsTo(method, path);
        return r.empty() ? QJsonObject{} : r.back().json().object();
    }
    // The signed-in user's grant as the server gave it.
    void signedInAs(const QString& userId, const QSet<QString>& permissions)
    {
        SessionProfile p;
        p.fetchedAt = QDateTime::currentDateTimeUtc();
        p.userId = userId;
        p.permissions = permissions;
        // The save is run to its end, so the new grant is in force when the helper returns and the
        // next line of a test can rely on it.
        run(SessionProfileStore::save(p));
    }
    TeamRepository repo{ApiClient::instance()};
    SyncStandIn standIn{server};
};

// The same three users must come out however the server wraps the list, with missing, null and
// numeric fields read the same way each time.
TEST_F(TeamRepositoryTest, TheUserListReadsTheSameInEveryEnvelope)
{
    for (const char* envelope : {"bare", "data", "data.data"}) {
        SCOPED_TRACE(envelope);
        standIn.withTeam([envelope](SyncStandIn::TeamBook& t) { t.usersEnvelope = envelope; });
        const QList<TeamUser> users = value(repo.listUsers());
        // Four entries were seeded and the plain string is dropped, which leaves three. The
        // assertion stops the test here if that fails, because the lines below index up to 2.
        ASSERT_EQ(users.size(), 3);
        EXPECT_EQ(users[0].id, u"7"_s); // a number arrives as its text
        EXPECT_TRUE(users[0].isActive);
        // This user has the role text tenant_admin and no role id, and is shown under the
        // translated owner label instead of the raw text.
        EXPECT_EQ(users[0].displayRole(), tr(u"auto.owner_role"_s));
        EXPECT_FALSE(users[1].isActive);
        EXPECT_EQ(users[1].displayRole(), u"ক্যাশিয়ার"_s);
        EXPECT_TRUE(users[2].isActive); // null is not false
        EXPECT_EQ(users[2].fullName, QString());
        EXPECT_FALSE(users[2].roleId.has_value());
        // With neither a role nor a role id the text stays empty; no placeholder is put in its
        // place.
        EXPECT_EQ(users[2].displayRole(), QString());
    }
    // The role is named in the page's language.
    const QList<TeamUser> users = value(repo.listUsers());
    // The language changes after the list was read, and the same objects then give the English
    // name. The name is thus chosen when it is asked for, and both names have to be kept in the
    // record.
    test::LanguageScope en(u"en"_s);
    EXPECT_EQ(users[1].displayRole(), u"Cashier"_s);
    // A list answer that is a map is a failure with its own text.
    EXPECT_THROW(TeamRepository::readUsers(QJsonObject{{u"items"_s, QJsonArray{}}}), std::runtime_error);
    // A null answer counts as an empty list, unlike the map above, which throws.
    EXPECT_TRUE(TeamRepository::readUsers(QJsonValue::Null).isEmpty());
}

// Compares whole request bodies, so an extra key fails the test just as a missing one does.
TEST_F(TeamRepositoryTest, UsersAreCreatedUpdatedAndResetAsTyped)
{
    // The password keeps its leading and trailing spaces, since trimming it would store something
    // other than what was typed. Without a role the roleId key is left out entirely.
    value(repo.createUser(u"new@shop.test"_s, u"Nasrin"_s, u"  six ch "_s, std::nullopt));
    EXPECT_EQ(lastBody("POST", "/api/settings/users"),
        (QJsonObject{{u"email"_s, u"new@shop.test"_s}, {u"fullName"_s, u"Nasrin"_s}, {u"password"_s, u"  six ch "_s}}));
    // An empty role id is treated as no role: the key is absent and is not sent as an empty
    // string.
    value(repo.createUser(u"two@shop.test"_s, u"Two"_s, u"secret1"_s, u""_s));
    EXPECT_FALSE(lastBody("POST", "/api/settings/users").contains(u"roleId"_s));

    value(repo.updateUser(u"usr-2"_s, true, u"role-admin"_s));
    EXPECT_EQ(lastBody("PATCH", "/api/settings/users/usr-2"), (QJsonObject{{u"roleId"_s, u"role-admin"_s}, {u"isActive"_s, true}}));
    // The active flag is sent in both updates, the role only when one is given. The second body
    // therefore holds isActive alone.
    value(repo.updateUser(u"usr-2"_s, false, std::nullopt));
    EXPECT_EQ(lastBody("PATCH", "/api/settings/users/usr-2"), (QJsonObject{{u"isActive"_s, false}}));
    const QList<TeamUser> users = value(repo.listUsers());
    // The first update set role-admin and the second said nothing about the role, so the role has
    // to survive while the flag ends up false.
    EXPECT_EQ(users[1].roleId, u"role-admin"_s);
    EXPECT_FALSE(users[1].isActive);

    value(repo.resetPassword(u"usr-2"_s, u" spaced pw "_s));
    EXPECT_EQ(lastBody("POST", "/api/settings/users/usr-2/reset-password"), (QJsonObject{{u"newPassword"_s, u" spaced pw "_s}}));
    // A refusal comes back as the server's words.
    auto refused = run(repo.createUser(u"new@shop.test"_s, u"Again"_s, u"secret1"_s, std::nullopt));
    ASSERT_TRUE(refused.errorAs<TeamException>());
    EXPECT_EQ(refused.errorAs<TeamException>()->message(), u"A user with this email already exists"_s);
}

// Follows roles through a full round of list, create, change and delete, with an id that is only
// correct in a path once its slash is encoded.
TEST_F(TeamRepositoryTest, RolesAreListedCreatedUpdatedAndDeletedByEncodedId)
{
    QList<TeamRole> roles = value(repo.listRoles());
    ASSERT_EQ(roles.size(), 2);
    EXPECT_TRUE(roles[0].isSystem);
    EXPECT_EQ(roles[1].userCount, 1); // Karim holds it
    // The keys come back in the order the server gave them.
    EXPECT_EQ(roles[1].permissions, (QStringList{u"sales.invoice.create"_s, u"legacy.key"_s}));

    value(repo.createRole(u"Delivery"_s, u""_s, {}));
    // The empty Bengali name is left out of the body, but the empty permission list is sent as an
    // empty array, so the server is told that the role has none.
    EXPECT_EQ(lastBody("POST", "/api/roles"), (QJsonObject{{u"name"_s, u"Delivery"_s}, {u"permissions"_s, QJsonArray{}}}));
    value(repo.updateRole(u"role/cash"_s, u"Cashier"_s, u"ক্যাশ"_s, {u"legacy.key"_s, u"sales.invoice.create"_s}));
    const auto patched = server.requests().back();
    // The undecoded path is compared, because only there does role%2Fcash differ from role/cash.
    // An unencoded slash would split the id into two path segments.
    EXPECT_EQ(patched.rawPath, "/api/roles/role%2Fcash");
    // The keys were passed with legacy.key first and must arrive in that order, the reverse of the
    // stored one.
    EXPECT_EQ(patched.json().object().value(u"permissions"_s).toArray(),
        (QJsonArray{u"legacy.key"_s, u"sales.invoice.create"_s}));

    value(repo.deleteRole(u"role/cash"_s));
    EXPECT_EQ(server.requests().back().rawPath, "/api/roles/role%2Fcash");
    roles = value(repo.listRoles());
    // Two seeded roles plus the created one minus the deleted one leaves two, and Delivery moves
    // up to index 1.
    ASSERT_EQ(roles.size(), 2);
    EXPECT_EQ(roles[1].name, u"Delivery"_s);

    // "userCount" and "isSystem" as the server may spell them.
    EXPECT_EQ(TeamRole::fromJson(QJsonObject{{u"userCount"_s, u"3"_s}}).userCount, 3);
    // Only text that reads as a whole number is taken: "3" gives 3, while "3.0" and "abc" both
    // fall back to 0 without a failure.
    EXPECT_EQ(TeamRole::fromJson(QJsonObject{{u"userCount"_s, u"3.0"_s}}).userCount, 0);
    EXPECT_EQ(TeamRole::fromJson(QJsonObject{{u"userCount"_s, u"abc"_s}}).userCount, 0);
    // Only a JSON true marks a system role; the text "true" does not.
    EXPECT_FALSE(TeamRole::fromJson(QJsonObject{{u"isSystem"_s, u"true"_s}}).isSystem);
    EXPECT_THROW(TeamRepository::readRoles(QJsonObject{}), std::runtime_error);
}

TEST_F(TeamRepositoryTest, TheCatalogueTakesItsShapesAndFallbacks)
{
    const QList<CatalogModule> modules = value(repo.permissionCatalog());
    ASSERT_EQ(modules.size(), 3);
    EXPECT_EQ(modules[2].key, u"users"_s);
    EXPECT_EQ(modules[2].permissions[0].key, u"users.user.manage"_s);

    // A list where a map of modules is expected, and a null, both give an empty catalogue. Neither
    // is an error here, unlike a user or role list of the wrong shape.
    for (const QJsonValue& shape : {QJsonValue(QJsonArray{QJsonObject{}}), QJsonValue(QJsonValue::Null)}) {
        server.on("GET", "/api/roles/permissions", ScriptedResponse::json(QJsonObject{{u"data"_s, shape}}));
        EXPECT_TRUE(value(repo.permissionCatalog()).isEmpty());
    }
    // Module a has only a label, b has nothing and c is a number. The number is dropped, leaving
    // two modules; likewise the 5 among a's permissions is dropped while the empty object stays.
    const QList<CatalogModule> fallbacks = TeamRepository::readCatalog(QJsonObject{
        {u"a"_s, QJsonObject{{u"label"_s, u"Alpha"_s}, {u"permissions"_s, QJsonArray{QJsonObject{}, 5}}}},
        {u"b"_s, QJsonObject{}}, {u"c"_s, 3}});
    ASSERT_EQ(fallbacks.size(), 2);
    // A missing Bengali label falls back to the plain label, and a missing plain label to the
    // module's key. So a shows Alpha twice and b shows b twice.
    EXPECT_EQ(fallbacks[0].labelBn, u"Alpha"_s);
    ASSERT_EQ(fallbacks[0].permissions.size(), 1);
    // A permission without a key is kept with empty texts; it has no key of its own to fall back
    // on.
    EXPECT_EQ(fallbacks[0].permissions[0].key, QString());
    EXPECT_EQ(fallbacks[0].permissions[0].labelBn, QString());
    EXPECT_EQ(fallbacks[1].label, u"b"_s);
    EXPECT_EQ(fallbacks[1].labelBn, u"b"_s);
}

// Feeds one exception of each kind to TeamException::from and compares the message. No server or
// sign-in is needed, so it runs without the fixture.
TEST(TeamExceptionTest, FailuresBecomeReadyMessages)
{
    // Builds the error for an answer that did arrive but with a failing status, so that the
    // message has to come from the status and the body.
    auto answer = [](int status, QJsonValue body) {
        ApiResponse r;
        r.status = status;
        r.body = body;
        return ApiError(ApiError::Kind::BadResponse, u"status"_s, r);
    };
    struct Case {
        const char* name;
        std::exception_ptr error;
        QString message;
    };
    // The order of choice shows in the rows: the server's own message wins, a list of messages is
    // joined with a comma, and an empty one counts as none. A 403 without words then gets the
    // permission text, and other failures the status text, with a dash when no status ever came.
    // An exception that is already a TeamException keeps its message.
    const std::vector<Case> cases{
        {"409 with a text", std::make_exception_ptr(answer(409, QJsonObject{{u"message"_s, u"Role is in use"_s}})), u"Role is in use"_s},
        {"a list message", std::make_exception_ptr(answer(400, QJsonObject{{u"message"_s, QJsonArray{u"name too long"_s, u"bad key"_s}}})),
            u"name too long, bad key"_s},
        {"403 without a message", std::make_exception_ptr(answer(403, QJsonObject{{u"message"_s, u""_s}})), tr(u"auto.no_permission_for_action"_s)},
        {"403 with a message", std::make_exception_ptr(answer(403, QJsonObject{{u"message"_s, u"Owners only"_s}})), u"Owners only"_s},
        {"refused connection", std::make_exception_ptr(ApiError(ApiError::Kind::ConnectionError, u"refused"_s)),
            tr(u"auto.no_internet_user_role_management"_s)},
        {"no answer in time", std::make_exception_ptr(ApiError(ApiError::Kind::ReceiveTimeout, u"timeout"_s)),
            tr(u"auto.request_failed_status"_s, {{u"status"_s, u"—"_s}})},
        {"500 with a text body", std::make_exception_ptr(answer(500, u"oops"_s)), tr(u"auto.request_failed_status"_s, {{u"status"_s, Fmt::localiseDigits(u"500"_s)}})},
        {"not an HTTP failure", std::make_exception_ptr(std::runtime_error("roles: the answer is not a list")), u"roles: the answer is not a list"_s},
        {"already one", std::make_exception_ptr(TeamException(u"kept"_s)), u"kept"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TeamException::from(c.error).message(), c.message);
    }
}

TEST_F(TeamRepositoryTest, ARefusedConnectionReachesTheCallerAsTheOfflineMessage)
{
    // Port 1 on the local machine is used as an address where nothing listens, so the connection
    // is refused at once and the test does not wait for a timeout.
    ApiConfig::setServerUrl(u"http://127.0.0.1:1"_s);
    auto o = run(repo.listRoles());
    ASSERT_TRUE(o.errorAs<TeamException>());
    EXPECT_EQ(o.errorAs<TeamException>()->message(), tr(u"auto.no_internet_user_role_management"_s));
}

// Walks two branches through creation, a partial update and a change of the main branch, reading
// the list back from the server in between.
TEST_F(TeamRepositoryTest, BranchesAreListedCreatedClearedAndMadeMain)
{
    // An empty list must read as empty in each wrapping. The last one, data.data, stays set, so
    // every later read in this test is unwrapped from it.
    for (const char* envelope : {"bare", "data", "data.data"}) {
        standIn.withTeam([envelope](SyncStandIn::TeamBook& t) { t.branchesEnvelope = envelope; });
        EXPECT_TRUE(value(repo.listBranches()).isEmpty()) << envelope;
    }
    // The code is trimmed from " HQ " to "HQ". The Bengali name of two spaces counts as blank
    // after trimming, so it is left out of the body like the empty address and phone.
    value(repo.createBranch(BranchForm{u" HQ "_s, u"Head office"_s, u"  "_s, u""_s, u""_s}));
    EXPECT_EQ(lastBody("POST", "/api/branches"), (QJsonObject{{u"code"_s, u"HQ"_s}, {u"name"_s, u"Head office"_s}}));
    value(repo.createBranch(BranchForm{u"MP"_s, u"Mirpur"_s, u"মিরপুর"_s, u"Road 1"_s, u"01700"_s}));
    QList<TeamBranch> branches = value(repo.listBranches());
    ASSERT_EQ(branches.size(), 2);
    // The first branch created becomes the main one without being asked to.
    EXPECT_TRUE(branches[0].isDefault);
    EXPECT_EQ(branches[1].address, u"Road 1"_s);

    // The address cleared: it goes as "", and the server's record loses it; the other
    // fields, unchanged, are not sent.
    EXPECT_TRUE(value(repo.updateBranch(branches[1], BranchForm{u"MP"_s, u"Mirpur"_s, u"মিরপুর"_s, u""_s, u"01700"_s})));
    EXPECT_EQ(lastBody("PATCH", "/api/branches/" + branches[1].id.toStdString()), (QJsonObject{{u"address"_s, u""_s}}));
    // The result tells whether there was anything to change. The form matches the stored branch,
    // since its missing Bengali name, address and phone equal the empty fields, and so the answer
    // is false.
    EXPECT_FALSE(value(repo.updateBranch(branches[0], BranchForm{u"HQ"_s, u"Head office"_s, {}, {}, {}})));

    value(repo.setDefaultBranch(branches[1].id));
    // The request carries no fields; the branch is named by the path alone. The list read back
    // below shows that the server acted on it.
    EXPECT_EQ(lastBody("PATCH", "/api/branches/" + branches[1].id.toStdString() + "/set-default"), QJsonObject{});
    branches = value(repo.listBranches());
    // Making one branch the main one takes the mark from the other, so one main branch remains.
    EXPECT_FALSE(branches[0].isDefault);
    EXPECT_TRUE(branches[1].isDefault);
    EXPECT_FALSE(branches[1].address.has_value());
    EXPECT_EQ(branches[1].phone, u"01700"_s);
}

// The users and branches screens read their lists the same way: loading shows only
// until the first answer, and a reload that fails keeps the rows on screen and says why
// in the screen's own words (the branches screen asks for the internet whenever the
// server refused or could not be reached).
TEST_F(TeamRepositoryTest, AFailedReloadKeepsTheRowsAndSaysWhyInTheScreensWords)
{
    const ScriptedResponse users = ScriptedResponse::json(QJsonArray{
        QJsonObject{{u"id"_s, u"u-1"_s}, {u"email"_s, u"a@shop.test"_s}, {u"fullName"_s, u"Rahim"_s}},
        QJsonObject{{u"id"_s, u"u-2"_s}, {u"email"_s, u"b@shop.test"_s}, {u"fullName"_s, u"Karim"_s}}});
    const ScriptedResponse branches = ScriptedResponse::json(
        QJsonArray{QJsonObject{{u"id"_s, u"b-1"_s}, {u"code"_s, u"HQ"_s}, {u"name"_s, u"Head office"_s}}});
    const ScriptedResponse down = ScriptedResponse::json(503, QJsonObject{{u"message"_s, u"Server is resting"_s}});
    // A successful status with valid JSON that is a string. The request itself succeeds, so the
    // failure has to come from reading the list, which has different words from a refusal.
    const ScriptedResponse notAList = ScriptedResponse::text(200, "\"five\"", "application/json");
    struct Case {
        const char* name;
        bool branchScreen;
        ScriptedResponse failure;
        QString error;
    };
    const std::vector<Case> cases{
        {"users, refused", false, down, u"Server is resting"_s},
        {"users, unreadable", false, notAList, u"users: the answer is not a list"_s},
        {"branches, refused", true, down, tr(u"auto.internet_required_branch_data"_s)},
        {"branches, unreadable", true, notAList, u"branches: the answer is not a list"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first read answers the rows, every later one fails.
        server.on("GET", c.branchScreen ? "/api/branches" : "/api/settings/users",
            std::vector<ScriptedResponse>{c.branchScreen ? branches : users, c.failure});
        // The route is scripted before the screen is made, because making the controller already
        // starts the first read and uses up the first scripted answer.
        std::unique_ptr<TeamListController> screen;
        if (c.branchScreen)
            screen = std::make_unique<BranchesController>();
        else
            screen = std::make_unique<TeamUsersController>();
        // The row accessors belong to the derived controllers, so the base pointer is cast by the
        // same flag that chose the type above.
        const auto rows = [&] {
            return c.branchScreen ? static_cast<BranchesController&>(*screen).branches()
                                  : static_cast<TeamUsersController&>(*screen).users();
        };
        QSignalSpy changed(screen.get(), &TeamListController::listChanged);
        // True straight after construction, before any answer could have been handled.
        EXPECT_TRUE(screen->loading());
        spinUntil([&] { return !screen->loading(); });
        ASSERT_FALSE(screen->loading());
        EXPECT_EQ(screen->loadError(), QString());
        const QVariantList first = rows();
        ASSERT_EQ(first.size(), c.branchScreen ? 1 : 2);

        // The first read announced changes too, so only the difference from here on belongs to the
        // reload.
        const int before = changed.count();
        QMetaObject::invokeMethod(screen.get(), "reload");
        // Checked while the reload is still waiting for its answer: loading stays false so that
        // the rows are not replaced by a spinner.
        EXPECT_FALSE(screen->loading()) << "a reload keeps the rows on screen";
        spinUntil([&] { return !screen->loadError().isEmpty(); });
        EXPECT_EQ(screen->loadError(), c.error);
        EXPECT_FALSE(screen->loading());
        // The failed answer must leave the rows exactly as the first read delivered them.
        EXPECT_EQ(rows(), first);
        // Once as the reload starts, once as it ends.
        EXPECT_EQ(changed.count() - before, 2);
    }
}

// A list's failure stays on the screen until the next read: its words follow a switch of
// language while it shows (a server's own words stay as they came). Each screen's line
// and each kind of failure: a refusal, a bare status, the server's text.
TEST_F(TeamRepositoryTest, AListsFailureReadsInTheLanguageShownNow)
{
    enum class Line { Users, Branches, Roles, Catalogue };
    // Three failures that take their words from different places: a 403 without a message uses a
    // text of the screen, an empty 500 the status text, and the 503 the server's own sentence.
    const ScriptedResponse refused = ScriptedResponse::json(403, QJsonObject{});
    const ScriptedResponse bare = ScriptedResponse::text(500, "");
    const ScriptedResponse said = ScriptedResponse::json(503, QJsonObject{{u"message"_s, u"Server is resting"_s}});
    struct Case {
        const char* name;
        Line line;
        const char* path;
        ScriptedResponse failure;
        std::function<QString()> words; // in the language of the moment
    };
    // Returns a function and not a text, so the expected words are looked up again on each
    // comparison and follow the language scopes below.
    const auto key = [](const char16_t* k) { return [k] { return tr(QString::fromUtf16(k)); }; };
    const auto status = [] { return tr(u"auto.request_failed_status"_s, {{u"status"_s, failureStatus(500)}}); };
    const std::vector<Case> cases{
        {"users, refused", Line::Users, "/api/settings/users", refused, key(u"auto.no_permission_for_action")},
        {"users, bare status", Line::Users, "/api/settings/users", bare, status},
        {"users, server's text", Line::Users, "/api/settings/users", said, [] { return u"Server is resting"_s; }},
        {"branches, refused", Line::Branches, "/api/branches", refused, key(u"auto.internet_required_branch_data")},
        {"roles, refused", Line::Roles, "/api/roles", refused, key(u"auto.no_permission_for_action")},
        {"roles, bare status", Line::Roles, "/api/roles", bare, status},
        {"catalogue, refused", Line::Catalogue, "/api/roles/permissions", refused,
            key(u"auto.no_permission_for_action")},
    };
    // The failures come while the page is in English.
    LanguageScope english(u"en"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", c.path, c.failure);
        // The roles rows use the users controller, which reads the role list as well as the users
        // and keeps a separate error for it.
        std::unique_ptr<TeamListController> screen;
        if (c.line == Line::Branches)
            screen = std::make_unique<BranchesController>();
        else if (c.line == Line::Catalogue)
            screen = std::make_unique<TeamRolesController>();
        else
            screen = std::make_unique<TeamUsersController>();
        // Selects the error that belongs to the row: roles and catalogue have their own, while
        // users and branches share the general load error.
        const auto shown = [&] {
            switch (c.line) {
            case Line::Roles:
                return screen->rolesError();
            case Line::Catalogue:
                return static_cast<TeamRolesController&>(*screen).catalogueError();
            default:
                return screen->loadError();
            }
        };
        spinUntil([&] { return !shown().isEmpty(); });
        EXPECT_EQ(shown().toStdString(), c.words().toStdString());
        {
            // Nothing is requested again inside this scope. The failure has to be kept in a form
            // that can be worded anew, because a stored sentence would stay English here.
            LanguageScope bengali(u"bn"_s);
            EXPECT_EQ(shown().toStdString(), c.words().toStdString()) << "after a switch to Bengali";
        }
        EXPECT_EQ(shown().toStdString(), c.words().toStdString()) << "and back to English";
    }
}

// What each profile may see and do: the controls follow the permission keys, and a
// write without its key is refused here, before anything is sent.
TEST_F(TeamRepositoryTest, ProfilesDecideTheControlsAndTheWrites)
{
    struct Case {
        QStringList keys;
        bool users, roles, settings;
    };
    // No key at all, then each key alone, then all three. The single-key rows prove that one right
    // does not open the controls of another.
    const std::vector<Case> cases{
        {{}, false, false, false},
        {{u"users.user.manage"_s}, true, false, false},
        {{u"users.role.manage"_s}, false, true, false},
        {{u"settings.manage"_s}, false, false, true},
        {{u"users.user.manage"_s, u"users.role.manage"_s, u"settings.manage"_s}, true, true, true},
    };
    // The three controllers live through all the cases, so a case passes only if an open screen
    // follows the newly saved grant.
    TeamUsersController users;
    TeamRolesController roles;
    BranchesController branches;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.join(u',').toStdString());
        SessionProfile p;
        p.fetchedAt = QDateTime::currentDateTimeUtc();
        p.permissions = QSet<QString>(c.keys.begin(), c.keys.end());
        // The spy is set before the save, since the signal may come during it.
        QSignalSpy followed(&users, &TeamListController::accessChanged);
        run(SessionProfileStore::save(p));
        EXPECT_GE(followed.count(), 1);
        EXPECT_EQ(users.canManageUsers(), c.users);
        EXPECT_EQ(roles.canManageRoles(), c.roles);
        EXPECT_EQ(branches.canManageSettings(), c.settings);

        // The requests of the previous case are dropped, so that the counts below speak for this
        // case alone.
        server.clearRequests();
        QSignalSpy notices(&users, &FormController::notice);
        users.save(u"usr-2"_s, true, QString());
        roles.remove(u"role/cash"_s);
        branches.setDefault(u"br-1"_s);
        // Each allowed write is done once its answer is handled (its success notice
        // comes after the request reached the server): a fixed wait let a slow
        // machine carry one case's notice into the next.
        const auto settled = [&] {
            // For a write that is not allowed the count is expected to stay at zero, so its part
            // holds from the start. The delete has no count here and is covered by the roles
            // controller no longer being busy.
            return (server.count("PATCH", "/api/settings/users/usr-2") > 0) == c.users
                && (server.requestsTo("PATCH", "/api/branches/br-1/set-default").size() > 0) == c.settings
                && !users.busy() && !roles.busy() && !branches.settingDefault();
        };
        spinUntil(settled);
        // A little more time, so that a request sent in spite of a missing right would still be
        // recorded before the counts are read.
        spin(50);
        EXPECT_EQ(server.count("PATCH", "/api/settings/users/usr-2") > 0, c.users);
        // The delete is looked up under both spellings of the path, so the check does not depend
        // on whether the server records the id decoded.
        EXPECT_EQ(server.requestsTo("DELETE", "/api/roles/role/cash").size() + server.requestsTo("DELETE", "/api/roles/role%2Fcash").size() > 0, c.roles);
        EXPECT_EQ(server.requestsTo("PATCH", "/api/branches/br-1/set-default").size() > 0, c.settings);
        if (!c.users) {
            ASSERT_GE(notices.count(), 1);
            // The second argument of the notice is its kind; the first is the text.
            EXPECT_EQ(notices.at(0).at(1).toString(), u"error"_s);
        }
    }
}

// Bad input has to be stopped in the controller. The grant allows both users and roles, so a
// missing request can only come from the checks of the input.
TEST_F(TeamRepositoryTest, TheUsersScreenChecksBeforeItSends)
{
    SessionProfile p;
    p.fetchedAt = QDateTime::currentDateTimeUtc();
    p.permissions = {u"users.user.manage"_s, u"users.role.manage"_s};
    run(SessionProfileStore::save(p));
    TeamUsersController users;
    QSignalSpy notices(&users, &FormController::notice);
    QSignalSpy created(&users, &TeamUsersController::created);
    // One fault in each row: a blank address, a blank name, and a password of five characters
    // where six are the least.
    for (const auto& [mail, name, pass] : {std::tuple{u"  "_s, u"Name"_s, u"123456"_s}, std::tuple{u"a@b.c"_s, u" "_s, u"123456"_s},
             std::tuple{u"a@b.c"_s, u"Name"_s, u"12345"_s}}) {
        users.create(mail, name, pass, QString());
        spin(20);
    }
    EXPECT_EQ(server.count("POST", "/api/settings/users"), 0);
    ASSERT_EQ(notices.count(), 3);
    EXPECT_EQ(notices.at(2).at(0).toString(), tr(u"auto.enter_email_name_password_min_6"_s));
    // The address and name are trimmed, the password is not. " 1234 " has four digits and two
    // spaces, six characters in all, and is accepted and sent with its spaces.
    users.create(u" six@shop.test "_s, u" Six "_s, u" 1234 "_s, QString());
    spinUntil([&] { return !created.isEmpty(); });
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(server.requestsTo("POST", "/api/settings/users").back().json().object(),
        (QJsonObject{{u"email"_s, u"six@shop.test"_s}, {u"fullName"_s, u"Six"_s}, {u"password"_s, u" 1234 "_s}}));
    // Five characters keep the reset dialog open; six go.
    EXPECT_FALSE(users.passwordAccepted(u"12345"_s));
    EXPECT_TRUE(users.passwordAccepted(u"123456"_s));

    TeamRolesController roles;
    // Switching on a key that is already there moves it to the end and does not repeat it: a, b
    // becomes b, a. Switching it off just removes it.
    EXPECT_EQ(TeamRolesController::toggled({u"a"_s, u"b"_s}, u"a"_s, true), (QStringList{u"b"_s, u"a"_s}));
    EXPECT_EQ(TeamRolesController::toggled({u"a"_s, u"b"_s}, u"a"_s, false), (QStringList{u"b"_s}));
    spinUntil([&] { return !roles.roles().isEmpty(); });
    // Karim holds the cashier role, so the question differs from the plain warning. No user has
    // the admin role's id, and there the plain warning is asked.
    const QVariantMap question = roles.deleteQuestion(u"role/cash"_s);
    EXPECT_NE(question.value(u"text"_s).toString(), tr(u"auto.delete_role_permanent_warning"_s));
    EXPECT_EQ(roles.deleteQuestion(u"role-admin"_s).value(u"text"_s).toString(), tr(u"auto.delete_role_permanent_warning"_s));
    // An empty id means a new role; its name of three spaces counts as blank, so nothing is
    // posted.
    roles.save(QString(), u"   "_s, QString(), {});
    spin(20);
    EXPECT_EQ(server.count("POST", "/api/roles"), 0);
}

// A manager with the right to manage users selects his own row: his role and his active
// flag are not his to change, so nothing of it is sent; another user's row still is, and
// his own row saved unchanged too.
TEST_F(TeamRepositoryTest, NobodyChangesHisOwnRoleOrActiveFlag)
{
    SessionProfile p;
    p.fetchedAt = QDateTime::currentDateTimeUtc();
    // This is the id of Karim's seeded row, who is stored as inactive with the cashier role. The
    // cases below are changes measured against those two values.
    p.userId = u"usr-2"_s;
    p.permissions = {u"users.user.manage"_s};
    run(SessionProfileStore::save(p));
    TeamUsersController users;
    spinUntil([&] { return !users.users().isEmpty(); });
    ASSERT_FALSE(users.users().isEmpty());
    EXPECT_TRUE(users.user(u"usr-2"_s).value(u"isSelf"_s).toBool());
    EXPECT_FALSE(users.user(u"7"_s).value(u"isSelf"_s).toBool());
    QSignalSpy notices(&users, &FormController::notice);
    struct Case {
        bool isActive;
        QString roleId;
    };
    // Against the stored pair of inactive and role/cash, the first case changes only the role, the
    // second only the flag and the third both. Each is refused with one notice.
    for (const Case& c : {Case{false, u"role-admin"_s}, Case{true, u"role/cash"_s}, Case{true, u"role-admin"_s}}) {
        users.save(u"usr-2"_s, c.isActive, c.roleId);
        spin(30);
    }
    EXPECT_EQ(server.count("PATCH", "/api/settings/users/usr-2"), 0);
    ASSERT_EQ(notices.count(), 3);
    EXPECT_EQ(notices.last().at(0).toString(), tr(u"auto.cannot_change_own_role"_s));

    users.save(u"usr-2"_s, false, u"role/cash"_s); // as stored: nothing of his changes
    // Waits until the request has been recorded and the controller is idle again, because a save
    // started while the previous one is running could be turned away.
    spinUntil([&] { return !(server.count("PATCH", "/api/settings/users/usr-2") == 0 || users.busy()); });
    EXPECT_EQ(server.count("PATCH", "/api/settings/users/usr-2"), 1);
    users.save(u"7"_s, true, u"role/cash"_s);
    spinUntil([&] { return server.count("PATCH", "/api/settings/users/7") > 0; });
    EXPECT_EQ(server.count("PATCH", "/api/settings/users/7"), 1);
}

// A role saved from the roles page, which is closed before the server has answered: the
// signed-in user's own rights still follow a change of the role he may hold, as they do
// while the page stays open.
TEST_F(TeamRepositoryTest, ARoleSavedAsItsPageClosesStillRefreshesTheOwnRights)
{
    signedInAs(u"usr-2"_s, {u"users.role.manage"_s});
    // The answer carries one right more than the grant saved above. Finding it in the current
    // profile later proves that the profile was read again.
    server.on("GET", "/api/auth/me",
        ScriptedResponse::json(QJsonObject{{u"user"_s, QJsonObject{{u"id"_s, u"usr-2"_s}}},
            {u"permissions"_s, QJsonArray{u"users.role.manage"_s, u"sales.invoice.create"_s}}}));
    ScriptedResponse slow = ScriptedResponse::json(QJsonObject{});
    // Long enough for the page to be closed while the answer is still outstanding; the waits
    // before the close add up to far less.
    slow.delayMs = 400;
    // The slow answer is set for both spellings of the path, so it applies whichever of them the
    // server matches on.
    for (const char* path : {"/api/roles/role%2Fcash", "/api/roles/role/cash"})
        server.on("PATCH", path, slow);
    auto roles = std::make_unique<TeamRolesController>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return roles->roles().size() == 2; }, 5000));
    roles->save(u"role/cash"_s, u"Cashier"_s, QString(), {u"sales.invoice.create"_s});
    ASSERT_TRUE(QTest::qWaitFor([&] { return roles->busy(); }, 2000));
    // Gives the request time to leave. Closing the page before that would test a save that never
    // started.
    spin(50);
    roles.reset(); // the page closes while the save is on its way
    // The refresh must not depend on the controller, which no longer exists at this point.
    ASSERT_TRUE(QTest::qWaitFor([&] { return SessionProfileStore::current().permissions.contains(u"sales.invoice.create"_s); }, 3000))
        << "the own rights were not read again after the role was saved";
    EXPECT_EQ(server.count("GET", "/api/auth/me"), 1);
}

// The grant that names the signed-in user comes while the users page is open (a start
// that waited for the server, a sign-in answer without a permission list): his own row
// is marked his at once, so its role and active controls lock without a reload.
TEST_F(TeamRepositoryTest, TheOwnRowIsKnownAsSoonAsTheGrantNamesTheUser)
{
    // A grant without a user id: the right to manage users is there, but no row can be recognised
    // as the user's own yet.
    signedInAs(QString(), {u"users.user.manage"_s});
    TeamUsersController users;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !users.users().isEmpty(); }, 5000));
    EXPECT_FALSE(users.user(u"usr-2"_s).value(u"isSelf"_s).toBool());
    QSignalSpy reread(&users, &TeamListController::listChanged);
    // Taken after the first load, so an equal count at the end shows that the mark was worked out
    // from the rows already held.
    const int gets = server.count("GET", "/api/settings/users");
    signedInAs(u"usr-2"_s, {u"users.user.manage"_s});
    EXPECT_GE(reread.count(), 1) << "the rows were not read again";
    EXPECT_TRUE(users.user(u"usr-2"_s).value(u"isSelf"_s).toBool());
    EXPECT_EQ(server.count("GET", "/api/settings/users"), gets) << "no reload is needed";
}

// The roles and branches screens open on an English page turn Bengali with the page: they
// are told to read again, and the role cards, the permission groups and the branches are
// named (and the cards' counts written) in the page's language, not the one they opened in.
TEST_F(TeamRepositoryTest, OpenTeamScreensNameTheirRecordsInTheLanguageShownNow)
{
    // Created before the controllers, so that their first read already finds a branch with both an
    // English and a Bengali name.
    value(repo.createBranch(BranchForm{u"MP"_s, u"Mirpur"_s, u"মিরপুর"_s, u""_s, u""_s}));
    LanguageScope english(u"en"_s);
    TeamRolesController roles;
    BranchesController branches;
    ASSERT_TRUE(QTest::qWaitFor([&] { return roles.roles().size() == 2 && roles.catalogue().size() == 3; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return branches.branches().size() == 1; }, 30000));
    spin(50);
    // The language argument only labels a failure; the caller must already have switched the page.
    // The counts are two permissions and one holder, written by the same formatter in the language
    // of the moment.
    const auto expectShownIn = [&](const QString& lang, const QString& cashier, const QString& sales, const QString& mirpur) {
        SCOPED_TRACE(lang.toStdString());
        const QVariantMap role = roles.role(u"role/cash"_s);
        EXPECT_EQ(role.value(u"title"_s).toString(), cashier);
        EXPECT_EQ(role.value(u"subtitle"_s).toString(),
            tr(u"auto.role_card_subtitle"_s, {{u"name"_s, u"Cashier"_s}, {u"permCount"_s, Fmt::count(2)}, {u"userCount"_s, Fmt::count(1)}}));
        EXPECT_EQ(roles.catalogue().value(0).toMap().value(u"label"_s).toString(), sales);
        EXPECT_EQ(branches.branches().value(0).toMap().value(u"title"_s).toString(), mirpur);
    };
    expectShownIn(u"en"_s, u"Cashier"_s, u"Sales"_s, u"Mirpur"_s);
    // The spies start after the first English check, so the signals of loading are not taken for
    // those of the switch.
    QSignalSpy rolesTold(&roles, &TeamListController::rolesChanged);
    QSignalSpy catalogueTold(&roles, &TeamRolesController::catalogueChanged);
    QSignalSpy branchesTold(&branches, &TeamListController::listChanged);
    {
        LanguageScope bengali(u"bn"_s);
        for (QSignalSpy* told : {&rolesTold, &catalogueTold, &branchesTold})
            EXPECT_GE(told->size(), 1) << "the screen reads its records again";
        expectShownIn(u"bn"_s, u"ক্যাশিয়ার"_s, u"বিক্রয়"_s, u"মিরপুর"_s);
    }
    // The same spies run on, so one signal for each of the two switches makes at least two.
    for (QSignalSpy* told : {&rolesTold, &catalogueTold, &branchesTold})
        EXPECT_GE(told->size(), 2) << "and again on the way back";
    expectShownIn(u"en"_s, u"Cashier"_s, u"Sales"_s, u"Mirpur"_s);
}

// On a Bengali page the roles editor's counts of chosen permissions per group are in
// Bengali digits.
TEST_F(TeamRepositoryTest, RoleEditorCountsAreInThePageDigits)
{
    // The language is set directly and has to be put back by hand at the end, because it is shared
    // by the whole process.
    const QString before = Localization::instance().language();
    Localization::instance().setLanguage(u"bn"_s);
    auto engine = test::makeEngine();
    auto window = test::makeProgramWindow(*engine);
    test::QmlLoad load = test::loadQml(*engine, test::moduleQmlFile(u"DesktopRolesScreen"_s));
    ASSERT_TRUE(load.ok()) << load.problems.join(u'\n').toStdString();
    auto* page = qobject_cast<QQuickItem*>(load.object.get());
    ASSERT_TRUE(page);
    // A loaded page is not visible by itself: it needs the window's content item as its parent and
    // a size of its own before its texts are laid out.
    page->setParentItem(window->contentItem());
    page->setSize({1280, 800});
    window->resize(1280, 800);
    window->show();
    auto* ctl = page->findChild<TeamRolesController*>();
    ASSERT_TRUE(ctl);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ctl->property("roles").toList().size() == 2; }, 30000));
    // Selecting the role fills the editor, whose counts for each group are what the check is
    // about.
    page->setProperty("selectedId", u"role/cash"_s);
    QTest::qWait(100);
    const QStringList latin = test::latinFigures(page);
    EXPECT_TRUE(latin.isEmpty()) << latin.join(u'\n').toStdString();
    // The page is destroyed before the language is restored, so it is not there to follow that
    // change.
    load.object.reset();
    Localization::instance().setLanguage(before);
}

// A role with a long name (or a long Bengali one) leaves the user's name and e-mail on the
// row: the role's chip keeps to its share of the narrow list and is cut, not the name.
TEST_F(TeamRepositoryTest, ALongRoleNameLeavesTheUsersNameOnTheRow)
{
    const QString longRole = u"সিনিয়র বিক্রয় নির্বাহী ও ক্যাশ কাউন্টার তত্ত্বাবধায়ক (প্রধান শাখা, সকাল ও সন্ধ্যার পালা)"_s;
    // One user whose role is given by name and not by id. Both names are the same long text, so
    // the row looks alike in either language.
    standIn.withTeam([&](SyncStandIn::TeamBook& t) {
        t.users = QJsonArray{QJsonObject{{u"id"_s, u"u-1"_s}, {u"email"_s, u"rahim@shop.test"_s},
            {u"fullName"_s, u"Rahim Uddin"_s}, {u"roleName"_s, longRole}, {u"roleNameBn"_s, longRole}}};
    });
    test::ShownView shown = test::showView(u"DesktopUsersScreen"_s, QSize(1280, 800));
    QQuickItem* page = shown.page;
    ASSERT_TRUE(page) << shown.load.problems.join(u'\n').toStdString();
    auto* ctl = page->findChild<TeamUsersController*>();
    ASSERT_TRUE(ctl);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ctl->users().size() == 1; }, 5000));
    QTest::qWait(100);
    QQuickItem* row = nullptr;
    QQuickItem* name = nullptr;
    QQuickItem* chip = nullptr;
    // The rows are the list's delegates: found by walking the items as they are drawn.
    const auto walk = [&](const auto& self, QQuickItem* item) -> void {
        const QString text = item->property("text").toString();
        // QML adds a suffix to the class name of its own types, hence the comparison of the
        // beginning only. The first match is kept.
        if (!row && QString::fromLatin1(item->metaObject()->className()).startsWith(u"TeamUserRow"_s))
            row = item;
        if (item->inherits("QQuickText") && text == u"Rahim Uddin"_s)
            name = item;
        // The text found is only the label; the chip whose width matters is the item around it.
        if (item->inherits("QQuickText") && text == longRole)
            chip = item->parentItem();
        for (QQuickItem* child : item->childItems())
            self(self, child);
    };
    walk(walk, page);
    ASSERT_TRUE(row && name && chip);
    EXPECT_GE(name->width(), chip->width()) << "the name is squeezed to " << name->width() << " beside a chip of " << chip->width();
    // The right edge is mapped into the row's coordinates, since the chip's own position is
    // relative to whatever item it sits in.
    const QPointF chipEnd = chip->mapToItem(row, QPointF(chip->width(), 0));
    EXPECT_LE(chipEnd.x(), row->width()) << "the chip runs past the row";
}

} // namespace team_repository_test
} // namespace brovan

namespace brovan::team_repository_test {

// Another company of the login, as a switch meets it: one user, one role, one branch.
void becomeTheNextCompany(SyncStandIn& standIn)
{
    standIn.withTeam([](SyncStandIn::TeamBook& t) {
        t.users = QJsonArray{QJsonObject{{u"id"_s, u"b-usr-1"_s}, {u"email"_s, u"bina@next.test"_s}, {u"fullName"_s, u"Bina"_s}}};
        t.roles = QJsonArray{QJsonObject{{u"id"_s, u"b-role-1"_s}, {u"name"_s, u"Packer"_s}, {u"permissions"_s, QJsonArray{}}}};
        t.branches = QJsonArray{QJsonObject{{u"id"_s, u"b-br-1"_s}, {u"code"_s, u"CTG"_s}, {u"name"_s, u"Chattogram"_s}}};
    });
    ScopeTicket::endSession();
    DbEpoch::advance();
}

// A team screen left open across a switch to another company lists that company's
// records: what it held of the first one goes at once, and a read of the first one's list
// that was on its way is not shown when it comes (after the next company's own).
TEST_F(TeamRepositoryTest, AnOpenTeamScreenListsTheNextCompanysRecordsAfterASwitch)
{
    standIn.withTeam([](SyncStandIn::TeamBook& t) {
        t.branches = QJsonArray{QJsonObject{{u"id"_s, u"br-1"_s}, {u"code"_s, u"HQ"_s}, {u"name"_s, u"Head office"_s}}};
    });
    // One screen and one list of it: the path to hold back, how to make the controller, how to
    // take the shown names from it, and the names expected before and after the switch.
    struct Case {
        const char* name;
        const char* heldPath;
        std::function<std::unique_ptr<TeamListController>()> make;
        std::function<QStringList(TeamListController&)> shown;
        QStringList first, next;
    };
    const auto titles = [](const QVariantList& rows, const QString& key) {
        QStringList out;
        for (const QVariant& r : rows)
            out << r.toMap().value(key).toString();
        return out;
    };
    const std::vector<Case> cases{
        {"users", "/api/settings/users", [] { return std::make_unique<TeamUsersController>(); },
            [&](TeamListController& c) { return titles(static_cast<TeamUsersController&>(c).users(), u"email"_s); },
            {u"rahim@shop.test"_s, u"karim@shop.test"_s, u"nil@shop.test"_s}, {u"bina@next.test"_s}},
        {"the users' role choices", "/api/roles", [] { return std::make_unique<TeamUsersController>(); },
            [&](TeamListController& c) { return titles(c.roles(), u"name"_s); }, {u"Admin"_s, u"Cashier"_s},
            {u"Packer"_s}},
        {"roles", "/api/roles", [] { return std::make_unique<TeamRolesController>(); },
            [&](TeamListController& c) { return titles(c.roles(), u"name"_s); }, {u"Admin"_s, u"Cashier"_s},
            {u"Packer"_s}},
        {"branches", "/api/branches", [] { return std::make_unique<BranchesController>(); },
            [&](TeamListController& c) { return titles(static_cast<BranchesController&>(c).branches(), u"name"_s); },
            {u"Head office"_s}, {u"Chattogram"_s}},
    };
    // Copies of the first company's records. Each case overwrites the book through the switch, so
    // it is filled from these again at the start of the next.
    QJsonArray users, roles, branches;
    standIn.withTeam([&](SyncStandIn::TeamBook& t) {
        users = t.users;
        roles = t.roles;
        branches = t.branches;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standIn.withTeam([&](SyncStandIn::TeamBook& t) {
            t.users = users;
            t.roles = roles;
            t.branches = branches;
        });
        std::unique_ptr<TeamListController> screen = c.make();
        ASSERT_TRUE(spinUntil([&] { return c.shown(*screen) == c.first; })) << c.shown(*screen).join(u", "_s).toStdString();
        // The hold is placed only after the first load is complete, so the request it catches is
        // the reload's.
        RouteHold hold("GET", c.heldPath);
        server.setMiddleware(hold.middleware());
        // Both lists are asked for again, so one sequence serves every case, whether the held path
        // is the screen's main list or its roles.
        QMetaObject::invokeMethod(screen.get(), "reload");
        screen->reloadRoles();
        ASSERT_TRUE(hold.waitHeld(1));
        becomeTheNextCompany(standIn);
        // Checked with no waiting in between: the old rows must be gone as soon as the switch
        // returns, before the next company's answer can arrive.
        EXPECT_TRUE(c.shown(*screen).isEmpty()) << "still shown: " << c.shown(*screen).join(u", "_s).toStdString();
        // The next company's read gets through while the old one is still held, which sets up the
        // order wanted: the old answer comes last.
        ASSERT_TRUE(spinUntil([&] { return c.shown(*screen) == c.next; })) << c.shown(*screen).join(u", "_s).toStdString();
        hold.release();
        // Two answers have passed by then, the next company's and the released old one. The short
        // wait after it lets the controller handle the late answer before the final look.
        ASSERT_TRUE(spinUntil([&] { return hold.passed() >= 2; }));
        spin(100);
        EXPECT_EQ(c.shown(*screen), c.next) << "the first company's answer came last";
        EXPECT_TRUE(screen->loadError().isEmpty());
        EXPECT_FALSE(screen->loading());
        // The middleware is taken off before the hold it came from goes out of scope at the end of
        // this pass.
        server.setMiddleware({});
    }
}

// A password reset or a change of the main branch answered after its session ended
// tells whoever works on next nothing, and the branches are not read for it.
TEST_F(TeamRepositoryTest, ATeamChangeAnsweredAfterItsSessionEndedTellsNothing)
{
    standIn.withTeam([](SyncStandIn::TeamBook& t) {
        t.branches = QJsonArray{QJsonObject{{u"id"_s, u"br-1"_s}, {u"code"_s, u"HQ"_s}, {u"name"_s, u"Head office"_s}},
            QJsonObject{{u"id"_s, u"br-2"_s}, {u"code"_s, u"MP"_s}, {u"name"_s, u"Mirpur"_s}}};
    });
    TeamUsersController users;
    BranchesController branches;
    ASSERT_TRUE(spinUntil([&] { return users.users().size() == 3 && branches.branches().size() == 2; }));
    QSignalSpy usersTold(&users, &FormController::notice);
    QSignalSpy branchesTold(&branches, &FormController::notice);
    // The first pass lets both changes succeed, the second refuses them with a 503. Neither
    // outcome may produce a notice once the session has ended.
    for (const int status : {0, 503}) {
        SCOPED_TRACE(status ? "refused" : "done");
        // The delay of 300 ms keeps both answers outstanding while the session is ended below.
        standIn.inject(SyncStandIn::Fault{"POST", "/settings/users/usr-2/reset-password", status, QJsonObject{}, 300});
        standIn.inject(SyncStandIn::Fault{"PATCH", "/branches/br-2/set-default", status, QJsonObject{}, 300});
        const size_t read = server.requestsTo("GET", "/api/branches").size();
        users.resetPassword(u"usr-2"_s, u"new secret"_s);
        branches.setDefault(u"br-2"_s);
        ASSERT_TRUE(branches.settingDefault());
        ScopeTicket::endSession();
        // The flag must still be cleared for an answer that is otherwise ignored, or the control
        // would stay locked for the next user.
        ASSERT_TRUE(spinUntil([&] { return !branches.settingDefault(); }));
        // Longer than the injected delay, because the password reset is not covered by the wait
        // above and its answer may come later.
        spin(400);
        EXPECT_EQ(usersTold.size(), 0) << qPrintable(usersTold.isEmpty() ? QString() : usersTold[0][0].toString());
        EXPECT_EQ(branchesTold.size(), 0) << qPrintable(branchesTold.isEmpty() ? QString() : branchesTold[0][0].toString());
        // A successful change normally leads to a new read of the branches; an unchanged count
        // shows that it was left out here.
        EXPECT_EQ(server.requestsTo("GET", "/api/branches").size(), read);
    }
}

} // namespace brovan::team_repository_test
