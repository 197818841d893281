#pragma once

#include "core/database/table_meta.h"
#include "core/database/validation_result.h"

#include <QList>
#include <QString>
#include <memory>

namespace brovan {

// The descriptor of one column of a table object: its declaration and the name of the
// table it belongs to (the alias when the table object is an alias).
class Column {
public:
    Column(const ColumnMeta* meta, QString tableName) : m_meta(meta), m_tableName(std::move(tableName)) { }

    const ColumnMeta& meta() const { return *m_meta; }
    QString name() const { return m_meta->sqlName.toString(); }
    QString fieldName() const { return m_meta->fieldName.toString(); }
    const QString& tableName() const { return m_tableName; }
    // "table"."column", for queries over several tables.
    QString qualified() const { return u'"' + m_tableName + QStringLiteral("\".\"") + name() + u'"'; }

private:
    const ColumnMeta* m_meta;
    QString m_tableName;
};

// Base of every generated table definition: the table's declaration, the database
// object it is bound to and an optional alias. Column objects are built on first use.
class Table {
public:
    Table(const TableMeta& meta, const void* database, QString alias);
    virtual ~Table() = default;
    Table(const Table& o);
    Table& operator=(const Table&) = delete;

    const TableMeta& meta() const { return *m_meta; }
    QString actualTableName() const { return m_meta->sqlName.toString(); }
    // The alias when one was given, else the table's own SQL name.
    QString aliasedName() const { return m_alias.isEmpty() ? actualTableName() : m_alias; }
    const void* database() const { return m_database; }

    const QList<Column>& columns() const;
    Column column(int i) const { return columns().at(i); }
    QList<Column> primaryKey() const;

    // The test before a write over a column map (SQL name to value).
    ValidationResult validateIntegrity(const ColumnValues& values, bool isInserting) const;

    // Same table, same aliased name, same database object.
    bool operator==(const Table& o) const
    {
        return m_meta == o.m_meta && aliasedName() == o.aliasedName() && m_database == o.m_database;
    }

    // The test over a column map, with the text form that the failure message shows.
    ValidationResult validateColumns(const ColumnValues& values, bool isInserting, QString recordText) const;
    static ValidationResult validateColumns(
        const TableMeta& meta, const ColumnValues& values, bool isInserting, QString recordText);
    // "<Companion>(field: Value(x), other: Value.absent(), ...)" for a column map.
    static QString columnsText(const TableMeta& meta, const ColumnValues& values);

private:
    const TableMeta* m_meta;
    const void* m_database;
    QString m_alias;
    mutable std::unique_ptr<QList<Column>> m_columns;
};

} // namespace brovan
