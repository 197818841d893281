#include "core/database/table.h"

#include "core/database/row_format.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

Table::Table(const TableMeta& meta, const void* database, QString alias)
    : m_meta(&meta), m_database(database), m_alias(std::move(alias))
{
}

Table::Table(const Table& o) : m_meta(o.m_meta), m_database(o.m_database), m_alias(o.m_alias) { }

const QList<Column>& Table::columns() const
{
    if (!m_columns) {
        auto list = std::make_unique<QList<Column>>();
        const QString name = aliasedName();
        for (const auto& c : m_meta->columns)
            list->append(Column(&c, name));
        m_columns = std::move(list);
    }
    return *m_columns;
}

QList<Column> Table::primaryKey() const
{
    QList<Column> keys;
    for (auto k : m_meta->primaryKey)
        keys.append(column(m_meta->columnIndex(k)));
    return keys;
}

ValidationResult Table::validateIntegrity(const ColumnValues& values, bool isInserting) const
{
    return validateColumns(*m_meta, values, isInserting, columnsText(*m_meta, values));
}

ValidationResult Table::validateColumns(const ColumnValues& values, bool isInserting, QString recordText) const
{
    return validateColumns(*m_meta, values, isInserting, std::move(recordText));
}

ValidationResult Table::validateColumns(
    const TableMeta& meta, const ColumnValues& values, bool isInserting, QString recordText)
{
    ValidationResult r(std::move(recordText));
    for (const auto& c : meta.columns) {
        // Compared as views: every row of a pull passes here, column by column.
        const QStringView name = c.sqlName;
        auto it = std::find_if(values.begin(), values.end(), [&](const auto& p) { return QStringView(p.first) == name; });
        if (it != values.end()) {
            if (c.nullable)
                continue;
            const QVariant& v = it->second;
            if (!v.isValid() || v.isNull())
                r.addNull(c.fieldName.toString());
            // Qt 6 does not count an invalid date-time as a null variant, but it is
            // bound as NULL: the engine would refuse it with its own bare error.
            else if (v.typeId() == QMetaType::QDateTime && !v.toDateTime().isValid())
                r.addInvalidDateTime(c.fieldName.toString());
            // Nor a null text, which would be bound as '' and pass for an empty value the
            // caller never gave.
            else if (v.typeId() == QMetaType::QString && v.toString().isNull())
                r.addNullText(c.fieldName.toString());
        } else if (c.required && isInserting) {
            r.addMissing(c.fieldName.toString());
        }
    }
    return r;
}

QString Table::columnsText(const TableMeta& meta, const ColumnValues& values)
{
    QStringList parts;
    for (const auto& c : meta.columns) {
        const QString name = c.sqlName.toString();
        auto it = std::find_if(values.begin(), values.end(), [&](const auto& p) { return p.first == name; });
        QString v;
        if (it == values.end())
            v = u"Value.absent()"_s;
        else if (!it->second.isValid() || it->second.isNull())
            v = u"Value(null)"_s;
        else
            v = u"Value("_s + it->second.toString() + u')';
        parts << c.fieldName.toString() + u": "_s + v;
    }
    return meta.companionClass.toString() + u'(' + parts.join(u", "_s) + u')';
}

} // namespace brovan
