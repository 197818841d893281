// The root view as a user meets it: a first start on a machine without a credential
// store, the login page after a logout, the lock screen while the palette key is
// pressed, and the shell's menus of a shop and of a restaurant. BROVAN_SNAPSHOT_DIR=...
// keeps a picture of each (take them under xvfb-run for the style's effects).
#include "core/network/session_test_env.h"

#include "core/access/access_control_provider.h"
#include "core/auth/auth_service.h"
#include "core/l10n/localization.h"
#include "core/navigation/desktop_shell_controller.h"
#include "core/navigation/window_key_filter.h"
#include "core/security/app_lock.h"
#include "core/security/app_lock_gate.h"
#include "core/database/unreadable_file_notice.h"
#include "core/network/api_error.h"
#include "core/network/money_write.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "features/auth/providers/login_controller.h"
#include "features/auth/providers/onboarding_gate.h"
#include "features/team/providers/company_switch_controller.h"
#include "support/qml_harness.h"
#include "support/view_checks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlExpression>
#include <QPointer>
#include <functional>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace session_screens_test {

QJsonObject signInAnswer()
{
    return QJsonObject{{u"accessToken"_s, u"acc"_s}, {u"refreshToken"_s, u"ref"_s}, {u"tenantSlug"_s, u"shop-a"_s},
        {u"user"_s, QJsonObject{{u"fullName"_s, u"Karim Hossain"_s}}},
        {u"permissions"_s, QJsonArray{u"pos.sale.create"_s, u"pos.session.manage"_s, u"reports.sales.view"_s,
                               u"restaurant.order.create"_s, u"sales.invoice.view"_s, u"sales.invoice.create"_s,
                               u"inventory.product.view"_s, u"settings.manage"_s}}};
}

template <class T>
QList<T*> objectsOf(QObject* root)
{
    return root->findChildren<T*>();
}

// Items whose QML type (or a base of it) has this name.
QList<QObject*> itemsOfType(QObject* root, const char* typeName)
{
    QList<QObject*> out;
    for (QObject* o : root->findChildren<QObject*>())
        for (const QMetaObject* m = o->metaObject(); m; m = m->superClass())
            if (QByteArray(m->className()).startsWith(typeName)) {
                out << o;
                break;
            }
    return out;
}

class SessionScreens : public SessionTest {
protected:
    SessionScreens()
    {
        server.on("GET", "/api/settings", ScriptedResponse::json(QJsonObject{{u"onboardingCompletedAt"_s, u"2026-01-01"_s}}));
        server.on("POST", "/api/auth/login", ScriptedResponse::json(signInAnswer()));
        server.on("POST", "/api/auth/logout", ScriptedResponse::json(QJsonObject{}));
        Localization::instance().setLanguage(u"bn"_s);
    }
    ~SessionScreens() override
    {
        m_window.reset();
        m_engine.reset();
        OnboardingGate::setOwed(std::nullopt);
        WindowKeyFilter::setHeld(false);
        UnreadableFileNotice::resetForTests();
    }

    QQuickWindow* openRoot()
    {
        m_engine = makeEngine();
        auto load = loadQml(*m_engine, moduleQmlFile(u"BrovanErpApp"_s));
        EXPECT_TRUE(load.object) << load.problems.join(u'\n').toStdString();
        m_window.reset(qobject_cast<QQuickWindow*>(load.object.release()));
        if (!m_window)
            return nullptr;
        m_window->resize(1366, 800);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        settle();
        return m_window.get();
    }
    void settle(int ms = 300)
    {
        spin(ms);
    }
    void snapshot(const char* name)
    {
        const QString dir = qEnvironmentVariable("BROVAN_SNAPSHOT_DIR");
        if (dir.isEmpty() || !m_window)
            return;
        settle(400); // transitions
        m_window->grabWindow().save(QDir(dir).filePath(QString::fromLatin1(name)));
    }
    LoginController* loginForm()
    {
        const auto forms = objectsOf<LoginController>(m_window.get());
        return forms.isEmpty() ? nullptr : forms.constFirst();
    }
    AppLockGate* coverGate()
    {
        for (AppLockGate* g : objectsOf<AppLockGate>(m_window.get()))
            if (g->holdsKeys())
                return g;
        return nullptr;
    }
    // Karim signed in and the shell open: the shell and its content stack, or nulls.
    std::pair<QObject*, QQuickItem*> signedInShell()
    {
        run(AuthService::login(u"karim@shop.com"_s, u"secret123"_s));
        if (!TokenStore::isLoggedIn() || !openRoot())
            return {};
        waitFor([&] { return !itemsOfType(m_window.get(), "DesktopShell").isEmpty(); });
        const QList<QObject*> shells = itemsOfType(m_window.get(), "DesktopShell");
        if (shells.size() != 1)
            return {};
        QQuickItem* stack = nullptr;
        for (QObject* o : itemsOfType(shells.constFirst(), "QQuickStackView"))
            stack = qobject_cast<QQuickItem*>(o);
        return {shells.constFirst(), stack};
    }
    // Waits for the event a check needs; generous, since a loaded machine draws late and
    // an event that comes returns at once.
    void waitFor(const std::function<bool()>& done, int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            spin(10);
    }

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

TEST_F(SessionScreens, FirstStartWithoutACredentialStoreShowsTheLoginAndSaysWhatIsMissing)
{
    platform.secrets->failReads = true;
    platform.secrets->failWrites = true;
    ASSERT_TRUE(openRoot());
    AppLockGate* gate = coverGate();
    ASSERT_TRUE(gate);
    waitFor([&] { return !gate->checking(); });
    EXPECT_FALSE(gate->covering()); // no "the app lock cannot be read" over a fresh install
    LoginController* form = loginForm();
    ASSERT_TRUE(form);
    form->setProperty("identifier", u"karim@shop.com"_s);
    form->setProperty("password", u"secret123"_s);
    form->submit();
    waitFor([&] { return !form->busy() && !form->errorText().isEmpty(); });
    EXPECT_EQ(form->errorText(), Localization::instance().t(u"auth_keyring.missing"_s));
    EXPECT_FALSE(TokenStore::isLoggedIn());
    snapshot("first_start_without_keyring.png");
}

QQuickItem* imageShowing(QObject* root, const QString& file)
{
    for (QObject* o : itemsOfType(root, "QQuickImage"))
        if (o->property("source").toUrl().toString().endsWith(file))
            return qobject_cast<QQuickItem*>(o);
    return nullptr;
}

// The logos: the horizontal one, 200 wide, on the sign-in page's brand panel; the
// stacked one centred in the expanded sidebar's header, the collapse button over its
// top-right corner.
TEST_F(SessionScreens, LogosShowOnTheLoginPageAndInTheSidebarHeader)
{
    ASSERT_TRUE(openRoot());
    QQuickItem* horizontal = imageShowing(m_window.get(), u"logo-horizontal-dark.png"_s);
    ASSERT_TRUE(horizontal);
    EXPECT_TRUE(horizontal->isVisible());
    EXPECT_EQ(horizontal->property("status").toInt(), 1) << "the picture loaded";
    EXPECT_EQ(horizontal->width(), 200);
    EXPECT_GT(horizontal->height(), 30);
    snapshot("login_with_logo.png");

    LoginController* form = loginForm();
    ASSERT_TRUE(form);
    form->setProperty("identifier", u"karim@shop.com"_s);
    form->setProperty("password", u"secret123"_s);
    form->submit();
    waitFor([&] { return TokenStore::isLoggedIn(); });
    ASSERT_TRUE(TokenStore::isLoggedIn());
    settle(600);
    QQuickItem* stacked = imageShowing(m_window.get(), u"logo-stacked.png"_s);
    ASSERT_TRUE(stacked);
    EXPECT_TRUE(stacked->isVisible());
    EXPECT_EQ(stacked->property("status").toInt(), 1);
    QQuickItem* header = stacked->parentItem();
    EXPECT_NEAR(stacked->x() + stacked->width() / 2, header->width() / 2, 1) << "centred";
    QQuickItem* toggle = m_window->findChild<QQuickItem*>(u"sidebarToggle"_s);
    ASSERT_TRUE(toggle);
    const QPointF corner = stacked->mapToScene(QPointF(stacked->width(), 0));
    const QRectF button = toggle->mapRectToScene(QRectF(0, 0, toggle->width(), toggle->height()));
    EXPECT_TRUE(button.adjusted(-6, -6, 6, 6).contains(corner)) << "over the logo's top-right corner";
    EXPECT_LT(button.right(), header->mapToScene(QPointF(header->width(), 0)).x() + 12) << "inside the sidebar";
    snapshot("sidebar_header.png");
}

// The items below root of a QML type (by the visual tree: a view's delegates have no
// object parent).
QList<QQuickItem*> itemsBelow(QQuickItem* root, const char* typeName)
{
    QList<QQuickItem*> out;
    for (QQuickItem* child : root->childItems()) {
        if (QByteArray(child->metaObject()->className()).startsWith(typeName))
            out << child;
        out << itemsBelow(child, typeName);
    }
    return out;
}

// A sidebar group opened near the menu's bottom edge scrolls the menu so its children
// show, rather than opening out of sight below the fold.
TEST_F(SessionScreens, AGroupOpenedBelowTheFoldIsScrolledIntoView)
{
    ASSERT_TRUE(openRoot());
    m_window->resize(1366, 700);
    LoginController* form = loginForm();
    ASSERT_TRUE(form);
    form->setProperty("identifier", u"karim@shop.com"_s);
    form->setProperty("password", u"secret123"_s);
    form->submit();
    waitFor([&] { return TokenStore::isLoggedIn(); });
    ASSERT_TRUE(TokenStore::isLoggedIn());
    settle(600);
    auto* menu = m_window->findChild<QQuickItem*>(u"sidebarMenu"_s);
    ASSERT_TRUE(menu);
    // The lowest closed group whose header shows whole and whose children, opened in
    // place, would reach past the menu's bottom edge.
    QQuickItem* group = nullptr;
    qreal lowest = -1;
    for (QQuickItem* g : itemsBelow(menu, "ShellSidebarGroup")) {
        if (!g->isVisible() || g->property("expanded").toBool())
            continue;
        const qreal top = g->mapToItem(menu, QPointF(0, 0)).y();
        const int kids = g->property("kids").toList().size();
        if (top >= 0 && top + g->height() <= menu->height() && top + g->height() * (kids + 1) > menu->height() && top > lowest) {
            group = g;
            lowest = top;
        }
    }
    QString seen;
    for (QQuickItem* g : itemsBelow(menu, "ShellSidebarGroup"))
        seen += u"%1 at %2 "_s.arg(g->property("entry").toMap().value(u"id"_s).toString()).arg(g->mapToItem(menu, QPointF(0, 0)).y());
    ASSERT_TRUE(group) << "no group near the fold in a menu " << menu->height() << " high: " << seen.toStdString();
    const qreal before = menu->property("contentY").toReal();
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, group->mapToScene(QPointF(group->width() / 2, group->height() / 2)).toPoint());
    settle(400);
    ASSERT_TRUE(group->property("expanded").toBool());
    const qreal top = group->mapToItem(menu, QPointF(0, 0)).y();
    EXPECT_GT(menu->property("contentY").toReal(), before) << "the menu scrolled";
    EXPECT_GE(top, -1) << "the group's header stays in view";
    EXPECT_LE(top + group->height(), menu->height() + 1) << "its last child shows";
    snapshot("sidebar_group_revealed.png");
}

// With a session stored and the credential store failing, the unreadable screen still
// covers it: only a start without a session opens to the login screen.
TEST_F(SessionScreens, UnreadableLockStateCoversASession)
{
    signIn();
    platform.secrets->failReads = true;
    ASSERT_TRUE(openRoot());
    AppLockGate* gate = coverGate();
    ASSERT_TRUE(gate);
    waitFor([&] { return !gate->checking(); });
    EXPECT_TRUE(gate->unreadable());
    EXPECT_TRUE(gate->covering());
    snapshot("lock_unreadable.png");
}

TEST_F(SessionScreens, LoginAfterALogoutShowsNothingOfTheLastSession)
{
    ASSERT_TRUE(openRoot());
    LoginController* form = loginForm();
    ASSERT_TRUE(form);
    form->setProperty("identifier", u"karim@shop.com"_s);
    form->setProperty("password", u"secret123"_s);
    form->togglePasswordHidden(); // the eye shows it
    form->submit();
    waitFor([&] { return TokenStore::isLoggedIn(); });
    ASSERT_TRUE(TokenStore::isLoggedIn());
    settle();
    EXPECT_TRUE(objectsOf<LoginController>(m_window.get()).isEmpty()); // no login page behind the shell

    run(AuthService::logout(false));
    waitFor([&] { return loginForm() != nullptr; });
    LoginController* again = loginForm();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->property("password").toString().isEmpty());
    EXPECT_TRUE(again->passwordHidden());
    EXPECT_FALSE(again->authenticatorStep());
    for (QObject* field : itemsOfType(m_window.get(), "QQuickTextField"))
        EXPECT_NE(field->property("text").toString(), u"secret123"_s);
    snapshot("login_after_logout.png");
}

TEST_F(SessionScreens, LockScreenKeepsThePinFieldWhenThePaletteKeyIsPressed)
{
    signIn();
    run(AppLock::setPin(u"1234"_s));
    ASSERT_TRUE(openRoot());
    AppLockGate* gate = coverGate();
    ASSERT_TRUE(gate);
    waitFor([&] { return gate->locked(); });
    ASSERT_TRUE(gate->locked());
    settle();
    QTest::keyClick(m_window.get(), Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(m_window.get(), Qt::Key_B, Qt::ControlModifier);
    settle();
    for (QObject* palette : itemsOfType(m_window.get(), "ShellCommandPalette"))
        EXPECT_FALSE(palette->property("opened").toBool());
    QQuickItem* focused = m_window->activeFocusItem();
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->property("maximumLength").toInt(), 4) << focused->metaObject()->className(); // the PIN field
    snapshot("lock_screen_palette_key.png");

    gate->unlock();
    // The shell takes the keys back only once the cover has gone, which on a busy
    // machine may be a few frames after the unlock.
    waitFor([&] { return !gate->locked(); });
    settle();
    const auto paletteOpened = [&] {
        for (QObject* palette : itemsOfType(m_window.get(), "ShellCommandPalette"))
            if (palette->property("opened").toBool())
                return true;
        return false;
    };
    QTest::keyClick(m_window.get(), Qt::Key_K, Qt::ControlModifier);
    waitFor(paletteOpened);
    EXPECT_TRUE(paletteOpened());
}

// The notice that the local data file was set aside waits under the app lock, is shown
// once the lock is lifted and stays until acknowledged.
TEST_F(SessionScreens, UnreadableFileNoticeOutlastsTheLock)
{
    signIn();
    run(AppLock::setPin(u"1234"_s));
    UnreadableFileNotice::instance().raise(u"/tmp/business.db.unreadable-20260301-093005"_s);
    ASSERT_TRUE(openRoot());
    AppLockGate* gate = coverGate();
    ASSERT_TRUE(gate);
    waitFor([&] { return gate->locked(); });
    ASSERT_TRUE(gate->locked());
    const QList<QObject*> dialogs = itemsOfType(m_window.get(), "UnreadableFileNoticeDialog");
    ASSERT_EQ(dialogs.size(), 1);
    QObject* dialog = dialogs.constFirst();
    settle();
    EXPECT_FALSE(dialog->property("opened").toBool()); // not under the cover

    gate->unlock();
    waitFor([&] { return dialog->property("opened").toBool(); });
    EXPECT_TRUE(dialog->property("opened").toBool());
    EXPECT_TRUE(UnreadableFileNotice::instance().pending());
    snapshot("unreadable_file_notice.png");
    // It says where the old file is kept.
    bool namesTheFile = false;
    for (QQuickItem* item : dialog->findChildren<QQuickItem*>())
        namesTheFile = namesTheFile || item->property("text").toString().contains(u"business.db.unreadable-20260301-093005"_s);
    EXPECT_TRUE(namesTheFile);
    // Its button is drawn: its face holds more than one colour (a highlighted button
    // under the software renderer was white text on white).
    auto* button = dialog->findChild<QQuickItem*>(u"acknowledgeUnreadable"_s);
    ASSERT_TRUE(button);
    settle(400);
    const QImage frame = m_window->grabWindow();
    const QRectF face = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
    const qreal dpr = frame.devicePixelRatio();
    QSet<QRgb> colours;
    for (int y = int(face.top() * dpr); y < int(face.bottom() * dpr) && y < frame.height(); ++y)
        for (int x = int(face.left() * dpr); x < int(face.right() * dpr) && x < frame.width(); ++x)
            colours.insert(frame.pixel(x, y));
    EXPECT_GT(colours.size(), 2);

    QMetaObject::invokeMethod(dialog, "closeWith", Q_ARG(QVariant, QVariant(true)));
    // Hidden once its exit transition has run.
    waitFor([&] { return !dialog->property("visible").toBool(); });
    EXPECT_FALSE(UnreadableFileNotice::instance().pending());
    EXPECT_FALSE(dialog->property("visible").toBool());
}

// Ctrl+Q closes the window as its close button does, wherever the focus is.
TEST_F(SessionScreens, CtrlQClosesTheWindow)
{
    run(AuthService::login(u"karim@shop.com"_s, u"secret123"_s));
    ASSERT_TRUE(openRoot());
    QSignalSpy closing(m_window.get(), SIGNAL(closing(QQuickCloseEvent*)));
    QTest::keyClick(m_window.get(), Qt::Key_Q, Qt::ControlModifier);
    settle();
    EXPECT_EQ(closing.count(), 1);
}

// Every tooltip fastened to an item is the style's one shared instance: one naming a
// record (a category path, a bill's number, a phone) shows its markup as written, on
// the login page already.
TEST_F(SessionScreens, ATooltipShowsARecordsMarkupAsWritten)
{
    ASSERT_TRUE(openRoot());
    QQmlComponent component(m_engine.get());
    component.setData("import QtQuick\nimport QtQuick.Controls\n"
                      "Item { property bool shown: false; width: 40; height: 40; ToolTip.visible: shown; ToolTip.delay: 0;"
                      " ToolTip.text: '<b class=\"walk-markup\">Rice</b> / <img class=\"walk-markup\" src=\"http://127.0.0.1:9/c.png\">' }",
        QUrl(u"qrc:/Brovan/tooltip_probe.qml"_s));
    std::unique_ptr<QObject> probe(component.create());
    ASSERT_TRUE(probe) << component.errorString().toStdString();
    qobject_cast<QQuickItem*>(probe.get())->setParentItem(m_window->contentItem());
    probe->setProperty("shown", true);
    settle();
    ASSERT_TRUE(showsMarkedText(m_window->contentItem())) << "the tooltip never showed";
    const QStringList marked = markupTexts(m_window->contentItem());
    EXPECT_TRUE(marked.isEmpty()) << marked.join(u'\n').toStdString();
    probe.reset();
}

// The quit question is built the first time a quit asks it, not at the start: until
// then the root view holds no dialog. Asked, it keeps the window open; "Quit" closes it.
TEST_F(SessionScreens, TheQuitDialogIsMadeWhenAQuitFirstAsks)
{
    // A database of this test's own folders: an earlier test's may be gone with its folders.
    resetDatabaseForTests();
    run(AuthService::login(u"karim@shop.com"_s, u"secret123"_s));
    ASSERT_TRUE(openRoot());
    EXPECT_EQ(m_window->findChild<QObject*>(u"quitDialog"_s), nullptr);

    // Nothing waits: the window closes without a question, and none is made.
    QSignalSpy closing(m_window.get(), SIGNAL(closing(QQuickCloseEvent*)));
    m_window->close();
    settle();
    EXPECT_EQ(closing.count(), 1);
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(m_window->findChild<QObject*>(u"quitDialog"_s), nullptr);

    // A sale in doubt: the close is held and the question names it.
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    run(databaseProvider().ensureOpen()); // the requests in doubt are kept in the company's file
    const MoneyAttempt sale = MoneyWrites::begin(u"counter-sale|cart"_s, QJsonObject{{u"amount"_s, 100}});
    MoneyWrites::failed(sale, std::make_exception_ptr(ApiError(ApiError::Kind::ReceiveTimeout, u"x"_s)));
    for (int round = 0; round < 2; ++round) { // the second close finds the dialog made
        m_window->close();
        settle();
        EXPECT_TRUE(m_window->isVisible()) << round;
        QObject* dialog = m_window->findChild<QObject*>(u"quitDialog"_s);
        ASSERT_TRUE(dialog) << round;
        // Open once its enter transition has run, which a loaded machine draws late.
        waitFor([&] { return dialog->property("opened").toBool(); });
        EXPECT_TRUE(dialog->property("opened").toBool()) << round;
        EXPECT_TRUE(dialog->property("text").toString().contains(Localization::instance().t(u"sync_status.quit_in_doubt"_s)))
            << dialog->property("text").toString().toStdString();
        if (round == 0) {
            QMetaObject::invokeMethod(dialog, "reject");
            settle();
            EXPECT_TRUE(m_window->isVisible());
        } else {
            QMetaObject::invokeMethod(dialog, "accept");
            settle();
            EXPECT_FALSE(m_window->isVisible()) << "Quit closes the window";
        }
    }
    EXPECT_EQ(m_window->findChildren<QObject*>(u"quitDialog"_s).size(), 1);
    MoneyWrites::succeeded(sale);
    resetDatabaseForTests();
}

// The sign-up page is loaded when its link is clicked (not with the login page), and
// its way back returns to the login page.
TEST_F(SessionScreens, TheSignUpLinkOpensTheSignUpPageAndItsBackReturns)
{
    ASSERT_TRUE(openRoot());
    EXPECT_TRUE(itemsOfType(m_window.get(), "SignupScreen").isEmpty());
    const QString linkText = Localization::instance().t(u"auto.signup_title"_s);
    QQuickItem* link = nullptr;
    for (QObject* o : itemsOfType(m_window.get(), "QQuickText"))
        if (o->property("text").toString() == linkText)
            link = qobject_cast<QQuickItem*>(o);
    ASSERT_TRUE(link) << linkText.toStdString();
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, link->mapToScene(QPointF(link->width() / 2, link->height() / 2)).toPoint());
    waitFor([&] { return itemsOfType(m_window.get(), "SignupScreen").size() == 1; });
    const QList<QObject*> pages = itemsOfType(m_window.get(), "SignupScreen");
    ASSERT_EQ(pages.size(), 1);
    QQuickItem* signup = qobject_cast<QQuickItem*>(pages.constFirst());
    ASSERT_TRUE(signup);
    settle(600); // the push transition
    EXPECT_TRUE(signup->isVisible());

    QMetaObject::invokeMethod(signup, "back");
    waitFor([&] { return itemsOfType(m_window.get(), "SignupScreen").isEmpty(); });
    EXPECT_TRUE(itemsOfType(m_window.get(), "SignupScreen").isEmpty());
    settle(600);
    ASSERT_TRUE(loginForm());
    EXPECT_TRUE(link->isVisible()) << "back on the login page";
}

// The notice's dialog is made only once there is something to say: a start without a
// set-aside file builds none, and a file set aside later (the database opens after the
// sign-in) still brings it up.
TEST_F(SessionScreens, UnreadableFileNoticeRaisedAfterTheStartIsShown)
{
    ASSERT_TRUE(openRoot());
    EXPECT_TRUE(itemsOfType(m_window.get(), "UnreadableFileNoticeDialog").isEmpty());
    UnreadableFileNotice::instance().raise(u"/tmp/business.db.unreadable-20260301-093005"_s);
    waitFor([&] { return itemsOfType(m_window.get(), "UnreadableFileNoticeDialog").size() == 1; });
    const QList<QObject*> dialogs = itemsOfType(m_window.get(), "UnreadableFileNoticeDialog");
    ASSERT_EQ(dialogs.size(), 1);
    waitFor([&] { return dialogs.constFirst()->property("opened").toBool(); });
    EXPECT_TRUE(dialogs.constFirst()->property("opened").toBool());
}

TEST_F(SessionScreens, ShellMenusOfAShopAndOfARestaurant)
{
    run(AuthService::login(u"karim@shop.com"_s, u"secret123"_s));
    ASSERT_TRUE(TokenStore::isLoggedIn());
    struct Company {
        const char* type;
        const char* picture;
        const char* shown;
        const char* hidden;
    };
    for (const Company& c : {Company{"retail", "shell_menu_retail.png", "pos", "restaurant"},
             Company{"restaurant", "shell_menu_restaurant.png", "restaurant", "pos"}}) {
        ModuleAccess access;
        access.businessType = QString::fromLatin1(c.type);
        AccessControlProvider::setModuleAccess(access);
        if (!m_window)
            ASSERT_TRUE(openRoot());
        settle();
        snapshot(c.picture);
        const auto shells = objectsOf<DesktopShellController>(m_window.get());
        ASSERT_EQ(shells.size(), 1);
        QStringList ids;
        std::function<void(const QVariantList&)> collect = [&](const QVariantList& entries) {
            for (const QVariant& v : entries) {
                ids << v.toMap().value(u"id"_s).toString();
                collect(v.toMap().value(u"children"_s).toList());
            }
        };
        collect(shells.constFirst()->sidebarEntries());
        EXPECT_TRUE(ids.contains(QString::fromLatin1(c.shown))) << c.type << ": " << ids.join(u' ').toStdString();
        EXPECT_FALSE(ids.contains(QString::fromLatin1(c.hidden))) << c.type;
        EXPECT_EQ(AccessControlProvider::instance().businessType(), QString::fromLatin1(c.type));
    }
}

} // namespace session_screens_test

namespace session_screens_test {

// Every page opened over another has its way back: one without an arrow of its own (the
// sync queue, opened from the sidebar's panel) gets the shell's, which returns to the
// page below; one with its own (the search) gets no second arrow; the page at the
// bottom of the stack has none.
TEST_F(SessionScreens, APageOpenedOverAnotherHasItsWayBack)
{
    const auto [shell, stack] = signedInShell();
    ASSERT_TRUE(shell && stack);
    QQuickItem* bar = shell->findChild<QQuickItem*>(u"shellBackBar"_s);
    QQuickItem* back = shell->findChild<QQuickItem*>(u"shellBack"_s);
    ASSERT_TRUE(bar && back);
    settle(800);
    EXPECT_EQ(stack->property("depth").toInt(), 1);
    EXPECT_FALSE(bar->isVisible()) << "nothing below the dashboard";

    QMetaObject::invokeMethod(shell, "openSyncQueue");
    waitFor([&] { return stack->property("depth").toInt() == 2 && bar->isVisible(); }, 5000);
    ASSERT_EQ(stack->property("depth").toInt(), 2);
    EXPECT_TRUE(bar->isVisible()) << "the sync queue has no arrow of its own";
    snapshot("shell_back_sync_queue.png");
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, back->mapToScene(QPointF(back->width() / 2, back->height() / 2)).toPoint());
    waitFor([&] { return stack->property("depth").toInt() == 1; }, 5000);
    EXPECT_EQ(stack->property("depth").toInt(), 1);
    settle();
    EXPECT_FALSE(bar->isVisible());

    QMetaObject::invokeMethod(shell, "openSearch");
    waitFor([&] { return stack->property("depth").toInt() == 2; }, 5000);
    ASSERT_EQ(stack->property("depth").toInt(), 2);
    settle(900);
    EXPECT_FALSE(bar->isVisible()) << "the search shows its own arrow";
}

} // namespace session_screens_test

namespace session_screens_test {

// A company switch reached over a page of the last session (the dashboard, then the
// search, then the switch screen) leaves no page of it in the shell's stack: the root
// is built anew, so nothing filled in for the last company can save into the next.
TEST_F(SessionScreens, ACompanySwitchBuildsTheRootPageAnew)
{
    const auto [shell, stack] = signedInShell();
    ASSERT_TRUE(shell && stack);
    settle(800);
    ASSERT_EQ(stack->property("depth").toInt(), 1);
    const QPointer<QObject> oldRoot = stack->property("currentItem").value<QObject*>();
    ASSERT_TRUE(oldRoot);

    QMetaObject::invokeMethod(shell, "openSearch");
    waitFor([&] { return stack->property("depth").toInt() == 2; }, 5000);
    QQmlExpression push(qmlContext(stack), stack,
        u"content.push(AppMenu.resolveType(\"CompanySwitchScreen\", \"\", \"\", {}).url, {})"_s);
    push.evaluate();
    ASSERT_FALSE(push.hasError()) << push.error().toString().toStdString();
    waitFor([&] { return stack->property("depth").toInt() == 3; }, 5000);
    ASSERT_EQ(stack->property("depth").toInt(), 3);
    const auto switchers = objectsOf<CompanySwitchController>(m_window.get());
    ASSERT_EQ(switchers.size(), 1);

    // The switch itself is the team tests'; here only its outcome reaches the page.
    QMetaObject::invokeMethod(switchers.constFirst(), "switched", Q_ARG(QString, u"Switched"_s));
    waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !oldRoot;
    }, 5000);
    EXPECT_EQ(stack->property("depth").toInt(), 1);
    QObject* root = stack->property("currentItem").value<QObject*>();
    ASSERT_TRUE(root);
    EXPECT_NE(root, oldRoot.data()) << "the last session's root page is still the root";
    EXPECT_FALSE(oldRoot) << "the last session's root page is still alive";
}

} // namespace session_screens_test
