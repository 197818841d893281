#pragma once

#include "core/database/database_error.h"

#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace brovan {

// One result row of a custom query: values under their result column names (for a
// join, "table.column" when the query names them so). NULL is a null QVariant.
class SqlRow {
public:
    SqlRow() = default;
    SqlRow(QStringList names, QVariantList values) : m_names(std::move(names)), m_values(std::move(values)) { }

    int size() const { return int(m_values.size()); }
    const QStringList& names() const { return m_names; }
    const QVariant& at(int i) const { return m_values.at(i); }
    bool contains(const QString& name) const { return m_names.contains(name); }
    // NULL (an invalid QVariant) when the column is absent or NULL.
    QVariant value(const QString& name) const
    {
        const auto i = m_names.indexOf(name);
        return i < 0 ? QVariant() : m_values.at(i);
    }
    // The value of a column that must hold one; fails for a missing column or NULL.
    QVariant required(const QString& name) const
    {
        const auto i = m_names.indexOf(name);
        if (i < 0 || m_values.at(i).isNull())
            throw DatabaseError(DatabaseError::Kind::InvalidData,
                QStringLiteral("the non-nullable column ") + name + QStringLiteral(" holds no value"));
        return m_values.at(i);
    }

private:
    QStringList m_names;
    QVariantList m_values;
};

} // namespace brovan
