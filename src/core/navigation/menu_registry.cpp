/*
 * Joins the menu tables into one tree and turns an entry or a type name into the URL and
 * properties a view opens. screenFor builds the menu, finds the entry and hands it to openSpec,
 * which checks visibility and asks ScreenResolver for the page. The resolver answers from a map of
 * the QML files in the resources, filled when it is first used.
 */
#include "core/navigation/menu_registry.h"

#include "core/access/access_control_provider.h"
#include "core/navigation/menu_core.h"
#include "core/navigation/menu_insights.h"
#include "core/navigation/menu_verticals.h"

#include <QDirIterator>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QList<MenuEntry> buildMenu()
{
    QList<MenuEntry> menu = coreMenuEntries();
    menu << verticalMenuEntries();
    menu << insightsMenuEntries();
    return menu;
}

ScreenResolver::ScreenResolver()
{
    rescan();
}

ScreenResolver& ScreenResolver::instance()
{
    static ScreenResolver r;
    return r;
}

void ScreenResolver::rescan()
{
    m_views.clear();
    QDirIterator it(u":/Brovan"_s, {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // ":/Brovan/a/Foo.qml" is stored under "Foo" as "qrc:/Brovan/a/Foo.qml". Folders are not
        // part of the key, so of two files with one name the last found wins.
        m_views.insert(QFileInfo(path).completeBaseName(), QUrl(u"qrc"_s + path));
    }
}

QUrl ScreenResolver::viewUrl(const QString& typeName) const
{
    return m_views.value(typeName);
}

QVariantMap ScreenResolver::resolve(const ScreenSpec& spec, const QString& titleBn, const QString& titleEn) const
{
    const QUrl url = viewUrl(spec.type);
    if (!url.isEmpty())
        return {{u"url"_s, url}, {u"properties"_s, spec.properties}};
    // The spec's own properties are dropped here; the fallback page gets just the two titles.
    return {{u"url"_s, viewUrl(u"UnavailableScreen"_s)},
        {u"properties"_s, QVariantMap{{u"titleBn"_s, titleBn}, {u"titleEn"_s, titleEn}}}};
}

QVariantMap ScreenResolver::noPermission(const QString& featureName) const
{
    return {{u"url"_s, viewUrl(u"NoPermissionScreen"_s)},
        {u"properties"_s, QVariantMap{{u"featureName"_s, featureName}}}};
}

QVariantMap openSpec(const MenuEntry& entry, const AccessControl& access)
{
    // Tested before visibility, so a hidden group gives an empty map and not the no-permission
    // page.
    if (!entry.screen)
        return {};
    if (!entry.visibleFor(access))
        return ScreenResolver::instance().noPermission(entry.labelBn);
    return ScreenResolver::instance().resolve(*entry.screen, entry.labelBn, entry.labelEn);
}

MenuRegistry::MenuRegistry()
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, [this] {
        // Raised before the signal, so whoever rereads `revision` in answer to it sees the new
        // number.
        ++m_revision;
        emit changed();
    });
}

MenuRegistry& MenuRegistry::instance()
{
    static MenuRegistry* r = new MenuRegistry;
    return *r;
}

QVariantMap MenuRegistry::screenFor(const QString& id) const
{
    // Kept in a local because findEntry returns a pointer into this list.
    const auto menu = buildMenu();
    const MenuEntry* e = findEntry(menu, id);
    return e ? openSpec(*e, AccessControlProvider::current()) : QVariantMap{};
}

QVariantList MenuRegistry::desktopMenu() const
{
    QVariantList out;
    for (const auto& e : buildMenu())
        if (e.id != u"quick_entry")
            out << e.toVariant();
    return out;
}

QVariantMap MenuRegistry::resolveType(const QString& typeName, const QString& titleBn, const QString& titleEn,
    const QVariantMap& properties) const
{
    return ScreenResolver::instance().resolve({typeName, properties}, titleBn, titleEn);
}

} // namespace brovan
