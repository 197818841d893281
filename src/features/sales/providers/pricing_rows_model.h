#pragma once

#include "core/database/middle_range_list_model.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// Rows as a view shows them (names, ready texts, flags), one role per key: the pricing
// settings' panels, the counter's payment legs and returned lines. A new list replaces
// only the middle range that changed, so a switch turned or a row added keeps the
// view's position and its other rows, and a field typed in keeps its focus.
class PricingRowsModel : public MiddleRangeListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the pricing settings controller")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit PricingRowsModel(QStringList roles, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    void setRows(QList<QVariantMap> rows);
    const QList<QVariantMap>& rows() const { return m_rows; }
    Q_INVOKABLE QVariantMap get(int row) const;

signals:
    void countChanged();

private:
    QStringList m_roles;
    QList<QVariantMap> m_rows;
};

} // namespace brovan
