#include "features/sales/providers/pricing_rows_model.h"

namespace brovan {

PricingRowsModel::PricingRowsModel(QStringList roles, QObject* parent)
    : QAbstractListModel(parent), m_roles(std::move(roles))
{
}

int PricingRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PricingRowsModel::data(const QModelIndex& index, int role) const
{
    const int column = role - (Qt::UserRole + 1);
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || column < 0
        || column >= m_roles.size())
        return {};
    return m_rows.at(index.row()).value(m_roles.at(column));
}

QHash<int, QByteArray> PricingRowsModel::roleNames() const
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + i, m_roles.at(i).toUtf8());
    return names;
}

QVariantMap PricingRowsModel::get(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : QVariantMap();
}

void PricingRowsModel::setRows(QList<QVariantMap> next)
{
    const qsizetype oldN = m_rows.size(), newN = next.size();
    qsizetype prefix = 0;
    while (prefix < oldN && prefix < newN && m_rows.at(prefix) == next.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < oldN - prefix && suffix < newN - prefix && m_rows.at(oldN - 1 - suffix) == next.at(newN - 1 - suffix))
        ++suffix;
    const int first = int(prefix);
    const int oldMid = int(oldN - prefix - suffix), newMid = int(newN - prefix - suffix);
    const int common = std::min(oldMid, newMid);
    for (int i = 0; i < common; ++i)
        m_rows[first + i] = next.at(first + i);
    if (common > 0)
        emit dataChanged(index(first), index(first + common - 1));
    if (oldMid > common) {
        beginRemoveRows({}, first + common, first + oldMid - 1);
        m_rows.remove(first + common, oldMid - common);
        endRemoveRows();
    } else if (newMid > common) {
        beginInsertRows({}, first + common, first + newMid - 1);
        for (int i = common; i < newMid; ++i)
            m_rows.insert(first + i, next.at(first + i));
        endInsertRows();
    }
    if (oldN != newN)
        emit countChanged();
}

} // namespace brovan
