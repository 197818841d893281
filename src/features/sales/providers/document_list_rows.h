#pragma once

#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "core/utils/fx.h"

#include <QAbstractItemModel>
#include <QString>
#include <QVariantMap>

namespace brovan {

// What the lists of documents (invoices, purchases) show on their rows alike.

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

// Under a foreign document's grand total, what it comes to in taka; nothing for a
// document in taka.
template <class Row>
QString approxBaseTotalText(const Row& row)
{
    return InvoiceFx::isForeign(row) ? Localization::instance().t(QStringLiteral("fx.approx_bdt"),
                                           {{QStringLiteral("amount"), Fmt::amount(InvoiceFx::grandTotalBase(row))}})
                                     : QString();
}

} // namespace brovan
