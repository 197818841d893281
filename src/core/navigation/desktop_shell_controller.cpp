#include "core/navigation/desktop_shell_controller.h"
#include "brovan_version.h"

#include "core/access/access_control_provider.h"
#include "core/access/session_profile_store.h"
#include "core/auth/auth_service.h"
#include "core/auth/session_hooks.h"
#include "core/auth/token_store.h"
#include "core/l10n/localization.h"
#include "core/navigation/menu_registry.h"
#include "core/notifications/desktop_toast.h"
#include "core/utils/currency_format_provider.h"
#include "core/utils/fmt.h"
#include "platform/platform.h"
#include "core/sync/sync_provider.h"
#include "core/sync/status/sync_controller.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <algorithm>
#include <QTextBoundaryFinder>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
QString installedVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral(BROVAN_VERSION) : version;
}
std::pair<QString, QString> updateToastTexts(const QString& version)
{
    auto& l10n = Localization::instance();
    return {l10n.t(u"ui_shell.update_toast_title"_s), l10n.t(u"ui_shell.update_toast_body"_s, {{u"version"_s, version}})};
}
} // namespace

DesktopShellController::DesktopShellController(QObject* parent)
    : QObject(parent)
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, [this] {
        emit menuChanged();
        emit userChanged();
    });
    connect(&TokenStore::instance(), &TokenStore::sessionChanged, this, [this] {
        emit userChanged();
        // A company switch keeps the shell: the money format is the new company's.
        if (m_started && TokenStore::isLoggedIn())
            CurrencyFormatProvider::ensureLoaded();
    });
}

QString DesktopShellController::initialOf(const std::optional<QString>& name)
{
    const QString trimmed = name.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return u"?"_s;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = finder.toNextBoundary();
    return trimmed.left(end > 0 ? end : 1).toUpper();
}

QVariantList DesktopShellController::sidebarEntries() const
{
    const AccessControl access = AccessControlProvider::current();
    QVariantList out;
    for (const auto& e : buildMenu())
        if (e.id != u"settings" && e.visibleFor(access))
            out << e.toVariant(&access);
    return out;
}

QVariantMap DesktopShellController::footerEntry() const
{
    const AccessControl access = AccessControlProvider::current();
    for (const auto& e : buildMenu())
        if (e.id == u"settings" && e.visibleFor(access))
            return e.toVariant(&access);
    return {};
}

QString DesktopShellController::userLine() const
{
    // The e-mail stands in only when there is no name at all.
    const auto name = TokenStore::userName();
    return name ? *name : TokenStore::userEmail().value_or(QString());
}

QString DesktopShellController::userInitial() const
{
    const auto name = TokenStore::userName();
    return initialOf(name ? name : TokenStore::userEmail());
}

QString DesktopShellController::roleNameBn() const
{
    return AccessControlProvider::current().profile().roleNameBn.value_or(QString());
}

QString DesktopShellController::roleNameEn() const
{
    return AccessControlProvider::current().profile().roleName.value_or(QString());
}

void DesktopShellController::start()
{
    if (m_started)
        return;
    m_started = true;
    runStart();
}

QCoro::Task<> DesktopShellController::runStart()
{
    QPointer guard{this};
    if (const auto stored = Platform::preferences().getBool(QString::fromLatin1(collapsedKey));
        stored && *stored != m_collapsed) {
        m_collapsed = *stored;
        emit collapsedChanged();
    }
    m_appVersion = installedVersion();
    emit appVersionChanged();
    // A session restored at start-up has had no sign-in to bind the local data to its
    // company and start syncing; the first home screen does it.
    if (TokenStore::takeRestoredSession())
        resumeRestoredSession();
    // Not awaited: a toast for the update appears only if the facility is ready by
    // the time the feed has answered.
    DesktopToast::init();
    CurrencyFormatProvider::ensureLoaded();
    auto update = co_await UpdateChecker::check();
    if (!guard)
        co_return;
    if (update) {
        m_update = update;
        emit updateChanged();
        const auto [title, body] = updateToastTexts(update->version);
        co_await DesktopToast::show(title, body);
    }
    if (guard)
        emit startFinished();
}

QCoro::Task<> DesktopShellController::resumeRestoredSession()
{
    QPointer guard{this};
    auto& hooks = SessionHooks::instance();
    if (hooks.claimScope && hooks.currentScopeKey) {
        // The file keeps its rows when it already belongs to this company (unsent sales
        // stay); a file of another company is emptied first.
        bool claimed = false;
        try {
            co_await hooks.claimScope(hooks.currentScopeKey());
            claimed = true;
        } catch (const std::exception& e) {
            qWarning("local data could not be bound to the company: %s", e.what());
            // Said in the sync line too: nothing is sent until a dashboard binds it.
            syncControllerProvider().reportStartFailure(Localization::instance().t(
                u"dashboard.scope_claim_failed"_s, {{u"error"_s, QString::fromUtf8(e.what())}}));
        }
        // Syncing into a file bound to another company would mix two companies' data.
        if (!claimed)
            co_return;
    }
    if (!guard)
        co_return;
    if (hooks.syncNow)
        hooks.syncNow(false); // records its own failures; starts the scheduler and the stream
    co_await SessionProfileStore::refresh();
    if (guard)
        emit sessionResumed();
}

static bool wayBackIn(const QQuickItem* item)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return false;
    static const QString arrow = u"arrow_back"_s;
    if (item->objectName() == u"backButton"_s || item->property("iconName").toString() == arrow)
        return true;
    // A Material icon by its name.
    if (item->property("name").toString() == arrow && item->property("size").isValid())
        return true;
    if (item->inherits("QQuickAbstractButton") && item->property("text").toString().startsWith(QChar(0x2190)))
        return true;
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.begin(), children.end(), [](const QQuickItem* c) { return wayBackIn(c); });
}

bool DesktopShellController::showsWayBack(QQuickItem* page) const
{
    return page && wayBackIn(page);
}

QVariantMap DesktopShellController::dashboardSpec() const
{
    return MenuRegistry::instance().resolveType(u"DashboardScreen"_s, u"ড্যাশবোর্ড"_s, u"Dashboard"_s);
}

QVariantMap DesktopShellController::searchSpec() const
{
    return MenuRegistry::instance().resolveType(u"GlobalSearchScreen"_s, u"রেকর্ড খুঁজুন"_s, u"Find records"_s,
        {{u"menuEntries"_s, MenuRegistry::instance().desktopMenu()}});
}

QVariantMap DesktopShellController::contentFor(const QString& id) const
{
    const auto menu = buildMenu();
    const MenuEntry* e = findEntry(menu, id);
    if (!e || id == u"dashboard" || !e->screen)
        return dashboardSpec();
    return openSpec(*e, AccessControlProvider::current());
}

void DesktopShellController::select(const QString& id)
{
    if (id != m_selectedId) {
        m_selectedId = id;
        emit selectedIdChanged();
    }
    emit contentReplaced(contentFor(id));
}

void DesktopShellController::toggleSidebar()
{
    m_collapsed = !m_collapsed;
    emit collapsedChanged();
    Platform::preferences().setBool(QString::fromLatin1(collapsedKey), m_collapsed);
}

void DesktopShellController::dismissUpdate()
{
    if (!m_update)
        return;
    m_update.reset();
    emit updateChanged();
}

void DesktopShellController::openUpdateDownload()
{
    if (!m_update)
        return;
    // Checked again here: only an https address ever reaches the browser.
    Platform::urlLauncher().open(QUrl(UpdateChecker::safeDownloadUrl(m_update->url)));
}

void DesktopShellController::copyUpdateDigest()
{
    if (!m_update || !m_update->sha256)
        return;
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(*m_update->sha256);
    DesktopToast::show(u"SHA-256 কপি হয়েছে"_s, u"ডাউনলোড করা ফাইলের সাথে মিলিয়ে নিন।"_s);
}

void DesktopShellController::logout()
{
    if (m_loggingOut)
        return;
    runLogout();
}

QCoro::Task<> DesktopShellController::runLogout()
{
    QPointer guard{this};
    m_loggingOut = true;
    // A database that cannot be read has nothing a logout could wipe either.
    const int pending = co_await AuthService::pendingUnsyncedCountOrNone();
    if (!guard)
        co_return;
    if (pending > 0) {
        // The view asks; `confirmLogout` goes on or stops.
        emit logoutConfirmationRequested(Fmt::count(pending));
        co_return;
    }
    co_await finishLogout();
}

void DesktopShellController::confirmLogout(bool yes)
{
    if (!m_loggingOut)
        return;
    if (!yes) {
        m_loggingOut = false;
        return;
    }
    finishLogout();
}

QCoro::Task<> DesktopShellController::finishLogout()
{
    QPointer guard{this};
    if (auto stop = SessionHooks::instance().stopRealtime)
        stop();
    // Ends the server session and wipes the local scope; the signed-out state then
    // replaces the shell by the login screen.
    co_await AuthService::logout(true);
    if (guard)
        m_loggingOut = false;
}

void DesktopShellController::setUpdateForTests(std::optional<UpdateInfo> info)
{
    m_update = std::move(info);
    emit updateChanged();
}

} // namespace brovan
