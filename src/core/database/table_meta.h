#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <span>

namespace brovan {

enum class ColumnType { Integer, Real, Text, Boolean, DateTime };
enum class DefaultKind { None, Constant, CurrentTime };

// One column as its table description declares it.
struct ColumnMeta {
    QStringView sqlName;
    QStringView fieldName;
    ColumnType type;
    bool nullable;
    DefaultKind defaultKind;
    QStringView defaultSql; // the SQL form of the default, as written into CREATE TABLE
    bool autoIncrement;
    QStringView constraint; // "PRIMARY KEY AUTOINCREMENT", the 0/1 check, a reference, or empty
    int since;              // schema version that added the column to an existing table; 0: with the table
    bool required;          // not nullable, no default, not the generated id
    QStringView fill;       // value for existing rows when a NOT NULL column without default is added

    QString sqlType() const;
    // "name" TYPE NOT NULL DEFAULT x constraint
    QString definition() const;
    // ALTER TABLE ... ADD COLUMN cannot add it on this SQLite (non-constant default,
    // NOT NULL without default): the table is rebuilt instead.
    bool needsRebuildToAdd() const
    {
        return defaultKind == DefaultKind::CurrentTime || (!nullable && defaultKind == DefaultKind::None);
    }
};

// An index over one column or several joined by ", "; a partial one holds only the rows
// that meet its condition (a query uses it when its own WHERE states that condition as
// written).
struct IndexMeta {
    QStringView columns;
    int since;
    QStringView where = {};
};

struct TableMeta {
    QStringView sqlName;
    QStringView rowClass;
    QStringView companionClass;
    QStringView tableClass;
    QStringView accessor;
    int since; // schema version that created the table; 1: in the first schema
    std::span<const ColumnMeta> columns;
    std::span<const QStringView> primaryKey;
    bool tableLevelKey; // key declared as PRIMARY KEY (...) after the columns
    std::span<const IndexMeta> indexes;
    std::span<const QStringView> uniqueKeys;

    int columnIndex(QStringView sqlName) const;
    const ColumnMeta* column(QStringView sqlName) const;
    // CREATE TABLE IF NOT EXISTS with the current definition, optionally under another name.
    QString createSql(QStringView asName = {}) const;
    // The list of every column in declared order, quoted ("a", "b", ...).
    QString quotedColumnList(QStringView prefix = {}) const;
};

// "idx_" + table + "_" + columns with ", " turned into "_" and blanks removed.
QString indexName(QStringView table, QStringView columns);
QString indexSql(QStringView table, QStringView columns, QStringView where = {});

// A column map: SQL column name to value (an invalid or null QVariant writes NULL).
using ColumnValues = QList<QPair<QString, QVariant>>;

// Which columns of a record are present; one bit per column in declared order.
struct ColumnMask {
    quint64 lo = 0;
    quint64 hi = 0;
    void set(int i)
    {
        if (i < 64)
            lo |= quint64(1) << i;
        else
            hi |= quint64(1) << (i - 64);
    }
    bool test(int i) const { return i < 64 ? (lo >> i) & 1 : (hi >> (i - 64)) & 1; }
    bool empty() const { return lo == 0 && hi == 0; }
    bool operator==(const ColumnMask&) const = default;
};

inline size_t qHash(const ColumnMask& m, size_t seed = 0)
{
    return qHashMulti(seed, m.lo, m.hi);
}

} // namespace brovan
