/*
 * Serves list rows to a view by asking m_size for the count and m_field for each value, with
 * rowCount() bounding both readers.
 */
#include "core/database/live_list_model.h"

namespace brovan {

LiveListModel::LiveListModel(QObject* parent) : MiddleRangeListModel(parent) { }

LiveListModel::~LiveListModel() = default;

int LiveListModel::rowCount(const QModelIndex& parent) const
{
    // Zero until both are set, which also keeps data() and get() from reaching m_field.
    if (parent.isValid() || !m_size || !m_query)
        return 0;
    return m_size();
}

QVariant LiveListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || !m_roles.contains(role))
        return {};
    // Qt::UserRole + 1 is field 0, Qt::UserRole + 3 field 2.
    return m_field(index.row(), role - Qt::UserRole - 1);
}

QVariantMap LiveListModel::get(int row) const
{
    QVariantMap m;
    if (row < 0 || row >= rowCount())
        return m;
    for (auto it = m_roles.constBegin(); it != m_roles.constEnd(); ++it)
        m.insert(QString::fromUtf8(it.value()), m_field(row, it.key() - Qt::UserRole - 1));
    return m;
}

} // namespace brovan
