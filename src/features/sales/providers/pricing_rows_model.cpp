#include "features/sales/providers/pricing_rows_model.h"

namespace brovan {

PricingRowsModel::PricingRowsModel(QStringList roles, QObject* parent)
    : MiddleRangeListModel(parent), m_roles(std::move(roles))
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
    // Copied out of the list as given: a caller's list shares its rows with `next`, and
    // taking them would copy the whole list first.
    if (replaceRows(m_rows, std::as_const(next)))
        emit countChanged();
}

} // namespace brovan
