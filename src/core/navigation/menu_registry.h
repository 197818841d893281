#pragma once

#include "core/navigation/menu_entry.h"
#include "core/utils/cpp_owned_singleton.h"

#include <QHash>
#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The whole menu: the core table, then the verticals, then insights and settings.
// Each call builds fresh entries.
QList<MenuEntry> buildMenu();

// Finds the view of a screen type in the module. A screen whose subsystem has not
// arrived yet opens a plain page that names it, so the whole menu can be walked
// today; when a feature adds its view, the menu opens it without further wiring.
class ScreenResolver {
public:
    static ScreenResolver& instance();

    // The module's view of that type name, or an empty URL.
    QUrl viewUrl(const QString& typeName) const;
    // {url, properties}: the screen with its properties, or the "not available in this
    // version" page titled with the two labels.
    QVariantMap resolve(const ScreenSpec& spec, const QString& titleBn, const QString& titleEn) const;
    // The no-permission page naming the feature.
    QVariantMap noPermission(const QString& featureName) const;

    void rescan();

private:
    ScreenResolver();
    QHash<QString, QUrl> m_views;
};

// What opening an entry shows, checked at this moment: nothing for an entry without a
// screen (groups, the dashboard); the screen when the entry is visible to `access`;
// otherwise the no-permission page with the entry's Bengali label.
QVariantMap openSpec(const MenuEntry& entry, const AccessControl& access);

// The menu for views: `screenFor` gives what opening an entry pushes
// (`stack.push(spec.url, spec.properties)` when `spec.url` is set); `desktopMenu` is
// the whole menu less "quick_entry", permitted or not (global search filters itself).
class MenuRegistry final : public QObject, public CppOwnedSingleton<MenuRegistry> {
    Q_OBJECT
    QML_NAMED_ELEMENT(AppMenu)
    QML_SINGLETON
    Q_PROPERTY(int revision READ revision NOTIFY changed)
public:
    static MenuRegistry& instance();

    int revision() const { return m_revision; }
    Q_INVOKABLE QVariantMap screenFor(const QString& id) const;
    Q_INVOKABLE QVariantList desktopMenu() const;
    Q_INVOKABLE QVariantMap resolveType(const QString& typeName, const QString& titleBn, const QString& titleEn,
        const QVariantMap& properties = {}) const;

signals:
    void changed();

private:
    MenuRegistry();
    int m_revision = 0;
};

} // namespace brovan
