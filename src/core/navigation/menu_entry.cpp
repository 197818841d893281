/*
 * Builds the nodes of the menu and decides which of them a given access may see. Tables make nodes
 * with leaf and group; visibleFor then judges a node by its condition, permissions and children,
 * and visibleChildren and toVariant rest on that answer. The business-type predicates all read the
 * type through businessTypeOf, so its fallback holds for each of them. No result is kept between
 * calls.
 */
#include "core/navigation/menu_entry.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QString MenuEntry::label(const QString& languageCode) const
{
    // Only the exact code "bn" gives Bengali; an empty or longer code such as "bn-BD" gives
    // English.
    return languageCode == u"bn" ? labelBn : labelEn;
}

bool MenuEntry::visibleFor(const AccessControl& access) const
{
    if (when && !when(access))
        return false;
    if (!access.canAny(permissions))
        return false;
    // A group with nothing to show hides itself. One built with no children is not a group by
    // isGroup, so it skips this and counts as visible.
    if (isGroup()) {
        for (const auto& child : children)
            if (child.visibleFor(access))
                return true;
        return false;
    }
    return true;
}

QList<MenuEntry> MenuEntry::visibleChildren(const AccessControl& access) const
{
    QList<MenuEntry> out;
    for (const auto& child : children)
        if (child.visibleFor(access))
            out << child;
    return out;
}

QVariantMap MenuEntry::toVariant(const AccessControl* access) const
{
    QVariantMap m{{u"id"_s, id}, {u"labelBn"_s, labelBn}, {u"labelEn"_s, labelEn}, {u"icon"_s, icon},
        {u"isGroup"_s, isGroup()}, {u"hasScreen"_s, screen.has_value()}};
    if (isGroup()) {
        QVariantList kids;
        // Passing `access` down filters nested groups by the same rule. The node itself is not
        // tested here, and a group whose children are all hidden still gets an empty list.
        for (const auto& child : access ? visibleChildren(*access) : children)
            kids << child.toVariant(access);
        m.insert(u"children"_s, kids);
    }
    return m;
}

const MenuEntry* findEntry(const QList<MenuEntry>& menu, const QString& id)
{
    for (const auto& e : menu) {
        if (e.id == id)
            return &e;
        // Depth first, a node before its children. The pointer leads into the caller's list, which
        // must outlive it.
        if (const MenuEntry* hit = findEntry(e.children, id))
            return hit;
    }
    return nullptr;
}

QString businessTypeOf(const AccessControl& access)
{
    const QString t = access.moduleAccess().businessType;
    // With no type set, isBasicTrade is therefore true and isShop false.
    return t.isEmpty() ? u"general"_s : t;
}

bool isShop(const AccessControl& access)
{
    const QString t = businessTypeOf(access);
    return t == u"retail" || t == u"grocery";
}

bool hasBatches(const AccessControl& access)
{
    const QString t = businessTypeOf(access);
    return t == u"pharmacy" || t == u"grocery" || t == u"restaurant" || t == u"garments";
}

bool isMotorcycle(const AccessControl& access)
{
    return businessTypeOf(access) == u"motorcycle";
}

bool isBasicTrade(const AccessControl& access)
{
    const QString t = businessTypeOf(access);
    return t == u"retail" || t == u"grocery" || t == u"wholesale" || t == u"general";
}

MenuPredicate businessTypeIs(const QString& type)
{
    return [type](const AccessControl& a) { return businessTypeOf(a) == type; };
}

// What a leaf and a group both carry.
static MenuEntry named(QString id, QString labelBn, QString labelEn, QString icon, MenuPredicate when)
{
    MenuEntry e;
    e.id = std::move(id);
    e.labelBn = std::move(labelBn);
    e.labelEn = std::move(labelEn);
    e.icon = std::move(icon);
    e.when = std::move(when);
    return e;
}

MenuEntry leaf(QString id, QString labelBn, QString labelEn, QString icon, QStringList permissions,
    QString screenType, MenuPredicate when, QVariantMap properties)
{
    MenuEntry e = named(std::move(id), std::move(labelBn), std::move(labelEn), std::move(icon), std::move(when));
    e.permissions = std::move(permissions);
    e.screen = ScreenSpec{std::move(screenType), std::move(properties)};
    return e;
}

MenuEntry group(QString id, QString labelBn, QString labelEn, QString icon, QList<MenuEntry> children,
    MenuPredicate when)
{
    // Permissions and screen stay unset, so a group opens nothing itself.
    MenuEntry e = named(std::move(id), std::move(labelBn), std::move(labelEn), std::move(icon), std::move(when));
    e.children = std::move(children);
    return e;
}

} // namespace brovan
