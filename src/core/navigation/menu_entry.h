#pragma once

#include "core/access/access_control.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace brovan {

// What a menu entry opens: a view of the module named by its type, with the initial
// properties it is built with.
struct ScreenSpec {
    QString type;
    QVariantMap properties;
};

using MenuPredicate = std::function<bool(const AccessControl&)>;

// One node of the menu tree: a leaf that opens a screen, or a group of leaves. A table
// builds each node once; nothing changes it afterwards.
struct MenuEntry {
    QString id;       // stable dotted id, unique in the whole menu
    QString labelBn;  // shown in the Bengali interface and on the no-permission screen
    QString labelEn;
    QString icon;     // a Material Icons ligature name
    QStringList permissions; // any one admits; empty: none needed
    MenuPredicate when;      // business type, module flags, add-ons; empty: always
    std::optional<ScreenSpec> screen; // groups and the dashboard have none
    QList<MenuEntry> children;

    bool isGroup() const { return !children.isEmpty(); }
    QString label(const QString& languageCode) const;
    // Evaluated afresh on every call: the condition, then the permissions, then (for a
    // group) at least one shown child.
    bool visibleFor(const AccessControl& access) const;
    QList<MenuEntry> visibleChildren(const AccessControl& access) const;

    // The entry for views: id, labels, icon, isGroup, hasScreen; with `children` (the
    // visible ones when `access` is given, else all).
    QVariantMap toVariant(const AccessControl* access = nullptr) const;
};

// Finds an entry by id anywhere in the tree.
const MenuEntry* findEntry(const QList<MenuEntry>& menu, const QString& id);

// Business-type predicates of the menu tables. The business type is "general" when the
// settings row gives none.
QString businessTypeOf(const AccessControl& access);
bool isShop(const AccessControl& access);       // retail, grocery
bool hasBatches(const AccessControl& access);   // pharmacy, grocery, restaurant, garments
bool isMotorcycle(const AccessControl& access); // motorcycle
bool isBasicTrade(const AccessControl& access); // retail, grocery, wholesale, general
MenuPredicate businessTypeIs(const QString& type);

// Table helpers: a leaf that opens `screenType`, and a group.
MenuEntry leaf(QString id, QString labelBn, QString labelEn, QString icon, QStringList permissions,
    QString screenType, MenuPredicate when = {}, QVariantMap properties = {});
MenuEntry group(QString id, QString labelBn, QString labelEn, QString icon, QList<MenuEntry> children,
    MenuPredicate when = {});

} // namespace brovan
