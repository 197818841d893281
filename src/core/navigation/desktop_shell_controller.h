#pragma once

#include "core/update/update_checker.h"

#include <QObject>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace brovan {

// The state of the desktop shell: which entry is selected, whether the sidebar is
// collapsed (kept in "desktop_sidebar_collapsed"), the version, the update found at
// start, the sidebar's entries for the user in force, and the logout flow. The view
// (DesktopShell.qml) owns one and draws it.
class DesktopShellController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY selectedIdChanged)
    Q_PROPERTY(bool collapsed READ collapsed NOTIFY collapsedChanged)
    Q_PROPERTY(QString appVersion READ appVersion NOTIFY appVersionChanged)
    Q_PROPERTY(bool hasUpdate READ hasUpdate NOTIFY updateChanged)
    Q_PROPERTY(QString updateVersion READ updateVersion NOTIFY updateChanged)
    Q_PROPERTY(QString updateSha256 READ updateSha256 NOTIFY updateChanged)
    Q_PROPERTY(QVariantList sidebarEntries READ sidebarEntries NOTIFY menuChanged)
    Q_PROPERTY(QVariantMap footerEntry READ footerEntry NOTIFY menuChanged)
    Q_PROPERTY(QString userLine READ userLine NOTIFY userChanged)
    Q_PROPERTY(QString userInitial READ userInitial NOTIFY userChanged)
    Q_PROPERTY(QString roleNameBn READ roleNameBn NOTIFY userChanged)
    Q_PROPERTY(QString roleNameEn READ roleNameEn NOTIFY userChanged)
public:
    static constexpr auto collapsedKey = "desktop_sidebar_collapsed";
    static constexpr int expandedWidth = 264;
    static constexpr int collapsedWidth = 68;

    explicit DesktopShellController(QObject* parent = nullptr);

    // "?" for an empty name; else the first letter (grapheme) after leading spaces,
    // upper-cased.
    static QString initialOf(const std::optional<QString>& name);

    QString selectedId() const { return m_selectedId; }
    bool collapsed() const { return m_collapsed; }
    QString appVersion() const { return m_appVersion; }
    bool hasUpdate() const { return m_update.has_value(); }
    QString updateVersion() const { return m_update ? m_update->version : QString(); }
    QString updateSha256() const { return m_update && m_update->sha256 ? *m_update->sha256 : QString(); }
    QVariantList sidebarEntries() const;
    QVariantMap footerEntry() const;
    QString userLine() const;
    QString userInitial() const;
    QString roleNameBn() const;
    QString roleNameEn() const;

    // The tasks of the first show: the stored sidebar state, the version, desktop
    // notifications and the update check (once per shell).
    Q_INVOKABLE void start();
    // Makes the entry current; `contentReplaced` carries its view.
    Q_INVOKABLE void select(const QString& id);
    // {url, properties} of what the content area shows for the entry.
    Q_INVOKABLE QVariantMap contentFor(const QString& id) const;
    Q_INVOKABLE QVariantMap dashboardSpec() const;
    Q_INVOKABLE QVariantMap searchSpec() const;
    // Whether the page shows a way back of its own (an arrow_back icon, a "←" button, a
    // back button): a page opened over another that has none gets the shell's.
    Q_INVOKABLE bool showsWayBack(QQuickItem* page) const;
    Q_INVOKABLE void toggleSidebar();
    Q_INVOKABLE void dismissUpdate();
    Q_INVOKABLE void openUpdateDownload();
    Q_INVOKABLE void copyUpdateDigest();
    // The logout flow: asks first when changes are unsent (`confirmLogout` answers).
    Q_INVOKABLE void logout();
    Q_INVOKABLE void confirmLogout(bool yes);

    void setUpdateForTests(std::optional<UpdateInfo> info);

signals:
    void selectedIdChanged();
    void collapsedChanged();
    void appVersionChanged();
    void updateChanged();
    void menuChanged();
    void userChanged();
    void contentReplaced(const QVariantMap& spec);
    // The count of unsent rows, formatted for the interface's digits.
    void logoutConfirmationRequested(const QString& countText);
    void startFinished();
    // The restored session's local data is bound, its sync started, its profile fresh.
    void sessionResumed();

private:
    QCoro::Task<> runStart();
    QCoro::Task<> resumeRestoredSession();
    QCoro::Task<> runLogout();
    QCoro::Task<> finishLogout();

    QString m_selectedId = QStringLiteral("dashboard");
    bool m_collapsed = false;
    QString m_appVersion;
    std::optional<UpdateInfo> m_update;
    bool m_started = false;
    bool m_loggingOut = false;
};

} // namespace brovan
