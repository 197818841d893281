/*
 * Flattens the permitted menu into rows, narrows them by a typed query and reports the id of the
 * row that is picked. The full list stays in m_items, and m_filtered holds indexes into it, so a
 * row number seen by the view must go through m_filtered to reach its item. New items and a
 * changed query both end in refilter(), which rebuilds those indexes and puts the highlight back
 * on top. Keys arrive through the window filter, which also holds the active state.
 */
#include "core/navigation/command_palette_model.h"

#include "core/access/access_control_provider.h"
#include "core/navigation/menu_registry.h"
#include "core/navigation/window_key_filter.h"
#include "core/utils/assign.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

CommandPaletteModel::CommandPaletteModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_filter(new WindowKeyFilter(
          [this](int key, Qt::KeyboardModifiers mods, bool repeat) { return handleKey(key, int(mods), repeat); }, this))
{
}

CommandPaletteModel::~CommandPaletteModel() = default;

QList<PaletteItem> CommandPaletteModel::itemsFor(const QList<MenuEntry>& menu, const AccessControl& access)
{
    QList<PaletteItem> items;
    for (const auto& e : menu) {
        if (!e.visibleFor(access))
            continue;
        if (!e.isGroup()) {
            items << PaletteItem{e.id, e.labelBn, e.labelEn, e.icon, {}, {}};
            continue;
        }
        for (const auto& c : e.visibleChildren(access))
            items << PaletteItem{c.id, c.labelBn, c.labelEn, c.icon, e.labelBn, e.labelEn};
    }
    return items;
}

void CommandPaletteModel::setItems(QList<PaletteItem> items)
{
    m_items.clear();
    for (auto& item : items) {
        // Labels are lower-cased once here, so a query only has to search them. They are read from
        // r.item because item has just been moved from.
        Row r{std::move(item), {}};
        r.haystack[0] = r.item.labelBn.toLower();
        r.haystack[1] = r.item.labelEn.toLower();
        r.haystack[2] = r.item.groupBn.toLower();
        r.haystack[3] = r.item.groupEn.toLower();
        m_items << std::move(r);
    }
    // The current query stays in force and is applied to the new items.
    refilter();
}

void CommandPaletteModel::loadFromMenu()
{
    setItems(itemsFor(buildMenu(), AccessControlProvider::current()));
}

void CommandPaletteModel::setQuery(const QString& query)
{
    if (!assignIfChanged(m_query, query))
        return;
    emit queryChanged();
    refilter();
}

void CommandPaletteModel::refilter()
{
    const QString q = m_query.trimmed().toLower();
    const int before = int(m_filtered.size());
    beginResetModel();
    m_filtered.clear();
    for (int i = 0; i < m_items.size(); ++i) {
        const Row& r = m_items[i];
        const bool hasGroup = !r.item.groupBn.isEmpty() || !r.item.groupEn.isEmpty();
        // A match on the group's label keeps its entries even when their own labels do not match.
        // An empty query keeps the whole list.
        if (q.isEmpty() || r.haystack[0].contains(q) || r.haystack[1].contains(q)
            || (hasGroup && (r.haystack[2].contains(q) || r.haystack[3].contains(q))))
            m_filtered << i;
    }
    endResetModel();
    if (before != m_filtered.size())
        emit countChanged();
    // Every change of the query starts again at the first row.
    m_highlighted = -1;
    // With -1 stored just before, 0 counts as a change, so highlightedChanged goes out even when
    // the first row was already highlighted.
    setHighlighted(0);
}

int CommandPaletteModel::highlighted() const
{
    if (m_filtered.isEmpty())
        return 0;
    // The stored row can lie past the end while a shorter list is being announced, since
    // refilter() resets it last: 7 stored with 3 rows reads as 2.
    return std::clamp(m_highlighted, 0, int(m_filtered.size()) - 1);
}

void CommandPaletteModel::setHighlighted(int row)
{
    if (!assignIfChanged(m_highlighted, row))
        return;
    emit highlightedChanged();
}

bool CommandPaletteModel::isActive() const
{
    return m_filter->isActive();
}

void CommandPaletteModel::setActive(bool active)
{
    if (m_filter->setActive(active))
        emit activeChanged();
}

bool CommandPaletteModel::handleKey(int key, int, bool autoRepeat)
{
    // Repeats of a held key are not consumed, so holding Enter cannot choose again and holding an
    // arrow does not run through the list.
    if (autoRepeat)
        return false;
    const int n = int(m_filtered.size());
    switch (key) {
    case Qt::Key_Down:
        if (n > 0)
            setHighlighted((highlighted() + 1) % n);
        return true;
    case Qt::Key_Up:
        if (n > 0)
            setHighlighted((highlighted() - 1 + n) % n);
        // Adding n keeps the remainder from going negative: from row 0 of 5, (0 - 1 + 5) % 5 gives
        // 4, the last row. With no rows the key is still consumed, and the guard avoids a division
        // by zero.
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (n > 0)
            choose(highlighted());
        return true;
    default:
        return false;
    }
}

void CommandPaletteModel::choose(int row)
{
    if (row < 0 || row >= m_filtered.size())
        return;
    // The id is copied before setActive(), whose activeChanged may lead a listener to replace the
    // items and so invalidate the row.
    const QString id = m_items[m_filtered[row]].item.id;
    setActive(false);
    emit chosen(id);
}

QString CommandPaletteModel::idAt(int row) const
{
    if (row < 0 || row >= m_filtered.size())
        return {};
    return m_items[m_filtered[row]].item.id;
}

int CommandPaletteModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_filtered.size());
}

QVariant CommandPaletteModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PaletteItem& it = m_items[m_filtered[index.row()]].item;
    switch (role) {
    case IdRole:
        return it.id;
    case Qt::DisplayRole:
    case LabelBnRole:
        return it.labelBn;
    case LabelEnRole:
        return it.labelEn;
    case IconRole:
        return it.icon;
    case GroupBnRole:
        return it.groupBn;
    case GroupEnRole:
        return it.groupEn;
    case HasGroupRole:
        return !it.groupBn.isEmpty() || !it.groupEn.isEmpty();
    default:
        return {};
    }
}

QHash<int, QByteArray> CommandPaletteModel::roleNames() const
{
    return {{IdRole, "entryId"}, {LabelBnRole, "labelBn"}, {LabelEnRole, "labelEn"}, {IconRole, "iconName"},
        {GroupBnRole, "groupBn"}, {GroupEnRole, "groupEn"}, {HasGroupRole, "hasGroup"}};
}

} // namespace brovan
