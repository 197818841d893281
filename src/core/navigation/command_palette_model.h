#pragma once

#include "core/navigation/menu_entry.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace brovan {

class WindowKeyFilter;

// One row the palette can open: a permitted leaf, with the group it sits in.
struct PaletteItem {
    QString id;
    QString labelBn;
    QString labelEn;
    QString icon;
    QString groupBn; // empty when the entry is top-level
    QString groupEn;
};

// The command palette's rows: every permitted menu screen, filtered by the query over
// both languages' labels and the group's labels, in menu order. Up and Down move the
// highlight round the list, Enter opens the highlighted row; while the palette is
// active it sees these keys before its search field does.
class CommandPaletteModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int highlighted READ highlighted NOTIFY highlightedChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
public:
    enum Roles { IdRole = Qt::UserRole + 1, LabelBnRole, LabelEnRole, IconRole, GroupBnRole, GroupEnRole, HasGroupRole };

    explicit CommandPaletteModel(QObject* parent = nullptr);
    ~CommandPaletteModel() override;

    // The items of a menu for this user: visible top-level leaves (voice entry too),
    // and of each visible group its visible children; groups give no row themselves.
    static QList<PaletteItem> itemsFor(const QList<MenuEntry>& menu, const AccessControl& access);

    void setItems(QList<PaletteItem> items);
    // Takes the items once from the menu and the access in force now.
    Q_INVOKABLE void loadFromMenu();

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    // The highlighted row, clamped to the list (0 when it is empty).
    int highlighted() const;
    bool isActive() const;
    void setActive(bool active);

    // The palette's key handling; true when the key is consumed.
    Q_INVOKABLE bool handleKey(int key, int modifiers, bool autoRepeat = false);
    Q_INVOKABLE void choose(int row);
    Q_INVOKABLE QString idAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void queryChanged();
    void highlightedChanged();
    void countChanged();
    void activeChanged();
    // A row was picked: close the palette and open the entry.
    void chosen(const QString& id);

private:
    void refilter();
    void setHighlighted(int row);

    struct Row {
        PaletteItem item;
        QString haystack[4]; // lower-cased labels: entry bn, en, group bn, en
    };
    QList<Row> m_items;
    QList<int> m_filtered;
    QString m_query;
    int m_highlighted = 0;
    WindowKeyFilter* m_filter;
};

} // namespace brovan
