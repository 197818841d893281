#include "core/network/session_test_env.h"
#include "brovan_version.h"

#include "core/auth/session_hooks.h"
#include "core/l10n/localization.h"
#include "core/utils/currency_format_provider.h"
#include "core/utils/fmt.h"
#include "core/access/access_control_provider.h"
#include "core/navigation/desktop_shell_controller.h"
#include "core/navigation/menu_entry.h"
#include "core/navigation/menu_registry.h"
#include "core/notifications/desktop_toast.h"
#include "core/update/update_checker.h"

#include <QJsonArray>
#include <QSignalSpy>

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class ShellTest : public SessionTest {
protected:
    ShellTest()
        : savedHooks(SessionHooks::instance())
    {
        DesktopToast::resetForTests();
        CurrencyFormatProvider::resetForTests();
        // Nothing of a shell's start is answered unless a test scripts it.
        server.on("GET", "/api/settings", ScriptedResponse::json(404, QJsonObject{}));
        server.on("GET", "/api/auth/me", ScriptedResponse::json(404, QJsonObject{}));
    }
    ~ShellTest() override
    {
        DesktopToast::resetForTests();
        CurrencyFormatProvider::resetForTests();
        SessionHooks::instance() = savedHooks;
        Fmt::setMoneyDecimals(2);
    }
    SessionHooks savedHooks;

    // A profile from the server with exactly these permissions.
    void grant(QStringList permissions)
    {
        QJsonArray list;
        for (const auto& p : permissions)
            list.append(p);
        run(SessionProfileStore::save(*SessionProfile::fromAuthBody(QJsonObject{{u"permissions"_s, list}})));
    }
    void feed(const QJsonObject& body) { server.on("GET", "/desktop/latest.json", ScriptedResponse::json(body)); }
    void useFeed() { platform.preferences->setString(QString::fromLatin1(UpdateChecker::feedUrlKey), server.baseUrl() + u"/desktop/latest.json"_s); }
    static void started(DesktopShellController& shell)
    {
        QSignalSpy done(&shell, &DesktopShellController::startFinished);
        shell.start();
        if (done.isEmpty()) {
            ASSERT_TRUE(done.wait(30000));
        }
    }
    static QString viewOf(const QVariantMap& spec) { return spec.value(u"url"_s).toUrl().fileName(); }
};

TEST_F(ShellTest, SidebarStateStartsExpandedThenFollowsTheStoredChoice)
{
    {
        DesktopShellController shell;
        started(shell);
        EXPECT_FALSE(shell.collapsed());
        shell.toggleSidebar();
        EXPECT_TRUE(shell.collapsed());
        EXPECT_EQ(platform.preferences->getBool(QString::fromLatin1(DesktopShellController::collapsedKey)), true);
    }
    DesktopShellController next; // the next start
    EXPECT_FALSE(next.collapsed()); // expanded until the stored choice has been read
    started(next);
    EXPECT_TRUE(next.collapsed());
    next.toggleSidebar();
    EXPECT_EQ(platform.preferences->getBool(QString::fromLatin1(DesktopShellController::collapsedKey)), false);
}

struct SelectCase {
    QString id;
    QStringList permissions;
    QString view;      // file name of the view shown
    QString property;  // one property of it to check, empty for none
    QString value;
};

class ShellSelect : public ShellTest, public ::testing::WithParamInterface<SelectCase> { };

TEST_P(ShellSelect, ReplacesContentWithWhatTheEntryMayShow)
{
    const SelectCase c = GetParam();
    Localization::instance().setLanguage(u"en"_s);
    grant(c.permissions);
    DesktopShellController shell;
    QSignalSpy replaced(&shell, &DesktopShellController::contentReplaced);
    shell.select(c.id);
    ASSERT_EQ(replaced.count(), 1);
    EXPECT_EQ(shell.selectedId(), c.id);
    const QVariantMap spec = replaced.at(0).at(0).toMap();
    EXPECT_EQ(viewOf(spec), c.view);
    if (!c.property.isEmpty()) {
        EXPECT_EQ(spec.value(u"properties"_s).toMap().value(c.property).toString(), c.value);
    }
    Localization::instance().setLanguage(u"bn"_s);
}

INSTANTIATE_TEST_SUITE_P(Entries, ShellSelect,
    ::testing::Values(
        // The dashboard, and a group (no screen of its own), show the dashboard.
        SelectCase{u"dashboard"_s, {}, u"DashboardScreen.qml"_s, u""_s, u""_s},
        SelectCase{u"sales"_s, {u"sales.order.view"_s}, u"DashboardScreen.qml"_s, u""_s, u""_s},
        // The samity's reference data, the last entry that waited for its screen.
        SelectCase{u"samity.setup"_s, {u"samity.member.manage"_s}, u"SamityReferenceDataScreen.qml"_s, u""_s, u""_s},
        // A built one opens its view.
        SelectCase{u"sales.orders"_s, {u"sales.order.view"_s}, u"SalesOrderListScreen.qml"_s, u""_s, u""_s},
        // Not permitted: the Bengali label, whatever the interface language.
        SelectCase{u"sales.orders"_s, {u"pos.sale.create"_s}, u"NoPermissionScreen.qml"_s, u"featureName"_s, u"বিক্রয় অর্ডার"_s}));

// Every menu entry has its screen now; an entry whose screen type the module does not
// hold still shows the placeholder naming the entry, and only to a user it admits.
TEST_F(ShellTest, AnEntryWhoseScreenIsMissingShowsThePlaceholderWithItsName)
{
    const MenuEntry later = leaf(u"samity.later"_s, u"পরে আসবে"_s, u"Coming later"_s, u"schedule"_s,
        {u"samity.member.manage"_s}, u"NoSuchScreenYet"_s);
    grant({u"samity.member.manage"_s});
    const QVariantMap spec = openSpec(later, AccessControlProvider::current());
    EXPECT_EQ(viewOf(spec), u"UnavailableScreen.qml"_s);
    const QVariantMap props = spec.value(u"properties"_s).toMap();
    EXPECT_EQ(props.value(u"titleEn"_s).toString(), u"Coming later"_s);
    EXPECT_EQ(props.value(u"titleBn"_s).toString(), u"পরে আসবে"_s);
    grant({u"pos.sale.create"_s});
    EXPECT_EQ(viewOf(openSpec(later, AccessControlProvider::current())), u"NoPermissionScreen.qml"_s);
    // A type the module does hold opens its own view.
    EXPECT_EQ(viewOf(MenuRegistry::instance().resolveType(u"SamityReferenceDataScreen"_s, {}, {}, {})),
        u"SamityReferenceDataScreen.qml"_s);
}

TEST_F(ShellTest, SidebarListsQuickEntryAndKeepsSettingsForTheFooter)
{
    grant({u"sales.invoice.create"_s, u"settings.manage"_s});
    DesktopShellController shell;
    QStringList ids;
    for (const auto& e : shell.sidebarEntries())
        ids << e.toMap().value(u"id"_s).toString();
    // Voice entry is a leaf like any other: nothing else would open it.
    EXPECT_TRUE(ids.contains(u"quick_entry"_s));
    EXPECT_FALSE(ids.contains(u"settings"_s));
    EXPECT_TRUE(ids.contains(u"dashboard"_s));
    EXPECT_EQ(shell.footerEntry().value(u"id"_s).toString(), u"settings"_s);
}

TEST_F(ShellTest, NewerVersionShowsBannerAndOneToast)
{
    useFeed();
    feed(QJsonObject{{u"version"_s, u"99.0.0"_s}, {u"url"_s, u"https://downloads.example.test/setup.exe"_s},
        {u"sha256"_s, QString(64, u'a')}});
    DesktopShellController shell;
    started(shell);
    ASSERT_TRUE(shell.hasUpdate());
    EXPECT_EQ(shell.updateVersion(), u"99.0.0"_s);
    EXPECT_EQ(shell.updateSha256(), QString(64, u'A'));
    ASSERT_EQ(platform.notifier->shown.size(), 1);
    EXPECT_TRUE(platform.notifier->shown.at(0).second.contains(u"99.0.0"_s));

    shell.openUpdateDownload();
    ASSERT_EQ(platform.urls->opened.size(), 1);
    EXPECT_EQ(platform.urls->opened.at(0), QUrl(u"https://downloads.example.test/setup.exe"_s));
    shell.dismissUpdate();
    EXPECT_FALSE(shell.hasUpdate());
}

TEST_F(ShellTest, NoBannerForTheSameVersionOrAFailingFeed)
{
    useFeed();
    feed(QJsonObject{{u"version"_s, QStringLiteral(BROVAN_VERSION)}});
    DesktopShellController same;
    started(same);
    EXPECT_FALSE(same.hasUpdate());

    server.on("GET", "/desktop/latest.json", ScriptedResponse::json(500, QJsonObject{}));
    DesktopShellController failing;
    started(failing);
    EXPECT_FALSE(failing.hasUpdate());
    EXPECT_TRUE(platform.notifier->shown.isEmpty());
}

TEST_F(ShellTest, TheDownloadButtonOpensOnlyHttpsAddresses)
{
    DesktopShellController shell;
    const QString fallback = UpdateChecker::fallbackUrl();
    const QList<QPair<QString, QString>> cases{
        {u"https://downloads.example.test/setup.exe"_s, u"https://downloads.example.test/setup.exe"_s},
        {u"http://downloads.example.test/setup.exe"_s, fallback},
        {u"javascript:alert(1)"_s, fallback},
        {u"ms-settings:"_s, fallback},
        {u"file:///C:/Windows/System32/cmd.exe"_s, fallback},
    };
    for (const auto& [url, opened] : cases) {
        platform.urls->opened.clear();
        shell.setUpdateForTests(UpdateInfo{u"9.0.0"_s, url, std::nullopt});
        shell.openUpdateDownload();
        ASSERT_EQ(platform.urls->opened.size(), 1) << qPrintable(url);
        EXPECT_EQ(platform.urls->opened.at(0), QUrl(opened)) << qPrintable(url);
        EXPECT_EQ(platform.urls->opened.at(0).scheme(), u"https"_s);
    }
}

TEST_F(ShellTest, FirstShowLoadsTheMoneyFormatOnce)
{
    server.on("GET", "/api/settings", ScriptedResponse::json(QJsonObject{
        {u"data"_s, QJsonObject{{u"priceDecimals"_s, 0}, {u"showCurrencySymbol"_s, true}}}}));
    {
        DesktopShellController shell;
        started(shell);
        spinUntil([&] { return Fmt::moneyDecimals() == 0; });
    }
    EXPECT_EQ(Fmt::moneyDecimals(), 0);
    DesktopShellController next; // the shell after the next sign-in
    started(next);
    spin(100);
    EXPECT_EQ(server.count("GET", "/api/settings"), 1);
}

TEST_F(ShellTest, AFailingMoneyFormatLoadChangesNothing)
{
    server.on("GET", "/api/settings", ScriptedResponse::json(500, QJsonObject{{u"priceDecimals"_s, 0}}));
    DesktopShellController shell;
    started(shell);
    spinUntil([&] { return server.count("GET", "/api/settings") > 0; });
    spin(200);
    EXPECT_EQ(server.count("GET", "/api/settings"), 1);
    EXPECT_EQ(Fmt::moneyDecimals(), 2);
}

// The money format is the company's. A switch keeps the shell and reads the next
// company's; a company whose format cannot be read shows the program's own, not the last
// company's; and an answer that comes after its session ended is not applied.
TEST_F(ShellTest, TheMoneyFormatFollowsTheSessionsCompany)
{
    const auto format = [](int decimals, bool symbol) {
        return ScriptedResponse::json(QJsonObject{
            {u"data"_s, QJsonObject{{u"priceDecimals"_s, decimals}, {u"showCurrencySymbol"_s, symbol}}}});
    };
    auto late = format(0, false);
    late.delayMs = 400;
    server.on("GET", "/api/settings",
        std::vector<ScriptedResponse>{format(0, false), format(2, false), ScriptedResponse::json(500, QJsonObject{}), late,
            ScriptedResponse::json(500, QJsonObject{})});
    const auto answered = [&](int n) {
        spinUntil([&] { return server.count("GET", "/api/settings") >= n; });
        return server.count("GET", "/api/settings") == n;
    };
    signIn(u"tok-a"_s);
    DesktopShellController shell;
    started(shell);
    ASSERT_TRUE(answered(1));
    spinUntil([&] { return Fmt::moneyDecimals() == 0; });
    EXPECT_EQ(Fmt::moneyDecimals(), 0);
    EXPECT_FALSE(Fmt::showCurrencySymbol());

    run(TokenStore::switchTo(u"tok-b"_s, u"ref-b"_s, u"shop-b"_s));
    ASSERT_TRUE(answered(2));
    // The switch itself puts back the program's format (paisa, with the sign): the answer
    // is in once the sign has gone.
    spinUntil([&] { return !Fmt::showCurrencySymbol(); });
    EXPECT_EQ(Fmt::moneyDecimals(), 2);
    EXPECT_FALSE(Fmt::showCurrencySymbol());

    run(TokenStore::switchTo(u"tok-c"_s, u"ref-c"_s, u"shop-c"_s));
    ASSERT_TRUE(answered(3));
    spin(100);
    EXPECT_EQ(Fmt::moneyDecimals(), 2);
    EXPECT_TRUE(Fmt::showCurrencySymbol());

    run(TokenStore::switchTo(u"tok-d"_s, u"ref-d"_s, u"shop-d"_s));
    ASSERT_TRUE(answered(4));
    run(TokenStore::switchTo(u"tok-e"_s, u"ref-e"_s, u"shop-e"_s));
    ASSERT_TRUE(answered(5));
    spin(late.delayMs + 400); // the company before it answers meanwhile, and is let go
    EXPECT_EQ(Fmt::moneyDecimals(), 2);
    EXPECT_TRUE(Fmt::showCurrencySymbol());
}

// The same company signed in again keeps its format while its answer is on its way, and
// when the answer fails: the format held is its own.
TEST_F(ShellTest, TheSameCompanySignedInAgainKeepsItsFormat)
{
    server.on("GET", "/api/settings",
        std::vector<ScriptedResponse>{ScriptedResponse::json(QJsonObject{
                                          {u"data"_s, QJsonObject{{u"priceDecimals"_s, 0}, {u"showCurrencySymbol"_s, false}}}}),
            ScriptedResponse::json(500, QJsonObject{})});
    signIn(u"tok-a"_s);
    {
        DesktopShellController shell;
        started(shell);
        spinUntil([&] { return Fmt::moneyDecimals() == 0; });
        ASSERT_EQ(Fmt::moneyDecimals(), 0);
    }
    signIn(u"tok-a2"_s); // a sign-in again to shop-a: a new session of the same company
    DesktopShellController next;
    started(next);
    EXPECT_EQ(Fmt::moneyDecimals(), 0) << "before its answer";
    spinUntil([&] { return server.count("GET", "/api/settings") >= 2; });
    ASSERT_EQ(server.count("GET", "/api/settings"), 2) << "each session reads it";
    spin(100);
    EXPECT_EQ(Fmt::moneyDecimals(), 0);
    EXPECT_FALSE(Fmt::showCurrencySymbol());
    Fmt::setShowCurrencySymbol(true);
}

// A session restored at start-up has had no sign-in: the first shell binds the local
// data to its company and starts syncing; after a sign-in it leaves that to the sign-in.
class RestoredSession : public ShellTest {
protected:
    RestoredSession()
    {
        auto& hooks = SessionHooks::instance();
        hooks.currentScopeKey = [] { return u"scope-shop-a"_s; };
        hooks.claimScope = [this](QString key) -> QCoro::Task<> {
            calls << u"claim "_s + key;
            co_return;
        };
        hooks.syncNow = [this](bool force) -> QCoro::Task<> {
            calls << (force ? u"sync forced"_s : u"sync"_s);
            co_return;
        };
    }
    void storeSession()
    {
        platform.preferences->setString(TokenStore::serverKey, ApiConfig::baseUrl());
        platform.preferences->setString(TokenStore::tenantKey, u"shop-a"_s);
        run(platform.secrets->write(TokenStore::accessKey, u"acc-1"_s));
        run(platform.secrets->write(TokenStore::refreshKey, u"ref-1"_s));
    }
    QStringList calls;
};

TEST_F(RestoredSession, FirstShellClaimsTheScopeThenSyncsAndRefreshesTheProfile)
{
    storeSession();
    run(TokenStore::load());
    ASSERT_TRUE(TokenStore::isLoggedIn());
    DesktopShellController shell;
    QSignalSpy resumed(&shell, &DesktopShellController::sessionResumed);
    shell.start();
    ASSERT_TRUE(resumed.wait(30000));
    EXPECT_EQ(calls, (QStringList{u"claim scope-shop-a"_s, u"sync"_s}));
    EXPECT_EQ(server.count("GET", "/api/auth/me"), 1);

    // A second shell of the same session (after the set-up wizard, say) starts nothing.
    DesktopShellController again;
    started(again);
    spin(100);
    EXPECT_EQ(calls.size(), 2);
}

TEST_F(RestoredSession, AfterASignInTheShellLeavesSyncToTheSignIn)
{
    storeSession();
    run(TokenStore::load());
    signIn(); // a new session replaces the restored one
    DesktopShellController shell;
    started(shell);
    spin(100);
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(RestoredSession, NoSyncWhenTheLocalDataCannotBeBound)
{
    SessionHooks::instance().claimScope = [this](QString) -> QCoro::Task<> {
        calls << u"claim"_s;
        throw std::runtime_error("database is locked");
        co_return;
    };
    storeSession();
    run(TokenStore::load());
    DesktopShellController shell;
    started(shell);
    spinUntil([&] { return !calls.isEmpty(); });
    spin(200);
    EXPECT_EQ(calls, QStringList{u"claim"_s});
}

TEST(ShellInitial, FirstLetterAfterSpacesOrQuestionMark)
{
    EXPECT_EQ(DesktopShellController::initialOf(std::nullopt), u"?"_s);
    EXPECT_EQ(DesktopShellController::initialOf(u"   "_s), u"?"_s);
    EXPECT_EQ(DesktopShellController::initialOf(u"  rahim"_s), u"R"_s);
    EXPECT_EQ(DesktopShellController::initialOf(u"শাহিন"_s), u"শা"_s); // one grapheme, not one code unit
}

} // namespace
