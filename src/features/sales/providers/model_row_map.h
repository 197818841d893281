#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <QVariantMap>

namespace brovan {

// One row of a list model as a map from each role's name to the row's value of it: what
// a view reads when it takes a whole row at once rather than through a delegate.
inline QVariantMap rowByRoleNames(const QAbstractItemModel& model, int row)
{
    QVariantMap out;
    const QModelIndex i = model.index(row, 0);
    const auto names = model.roleNames();
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        out.insert(QString::fromLatin1(it.value()), model.data(i, it.key()));
    return out;
}

} // namespace brovan
