#include "core/database/table_meta.h"

#include <QCryptographicHash>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
QString quoted(QStringView name)
{
    return u'"' + name.toString() + u'"';
}
} // namespace

QString ColumnMeta::sqlType() const
{
    switch (type) {
    case ColumnType::Real:
        return u"REAL"_s;
    case ColumnType::Text:
        return u"TEXT"_s;
    default:
        return u"INTEGER"_s;
    }
}

QString ColumnMeta::definition() const
{
    QString s = quoted(sqlName) + u' ' + sqlType() + (nullable ? u" NULL"_s : u" NOT NULL"_s);
    if (defaultKind != DefaultKind::None)
        s += u" DEFAULT "_s + defaultSql.toString();
    if (!constraint.isEmpty())
        s += u' ' + constraint.toString();
    return s;
}

int TableMeta::columnIndex(QStringView name) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].sqlName == name)
            return int(i);
    return -1;
}

const ColumnMeta* TableMeta::column(QStringView name) const
{
    const int i = columnIndex(name);
    return i < 0 ? nullptr : &columns[size_t(i)];
}

QString TableMeta::createSql(QStringView asName) const
{
    QString s = u"CREATE TABLE IF NOT EXISTS "_s + quoted(asName.isEmpty() ? sqlName : asName) + u" ("_s;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i)
            s += u", "_s;
        s += columns[i].definition();
    }
    if (tableLevelKey) {
        QStringList keys;
        for (auto k : primaryKey)
            keys << quoted(k);
        s += u", PRIMARY KEY ("_s + keys.join(u", "_s) + u')';
    }
    for (auto u : uniqueKeys) {
        QStringList keys;
        for (auto k : u.split(u", "_s))
            keys << quoted(k);
        s += u", UNIQUE ("_s + keys.join(u", "_s) + u')';
    }
    return s + u')';
}

QString TableMeta::quotedColumnList(QStringView prefix) const
{
    QString s;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i)
            s += u", "_s;
        if (!prefix.isEmpty())
            s += prefix.toString() + u'.';
        s += quoted(columns[i].sqlName);
    }
    return s;
}

QString indexName(QStringView table, QStringView columns)
{
    QString cols = columns.toString();
    cols.replace(u", "_s, u"_"_s);
    cols.replace(u" DESC"_s, u"_desc"_s);
    cols.remove(u' ');
    // An index over an expression is named by a digest of its text (stable from run to
    // run, so the upgrade's IF NOT EXISTS finds it again).
    const bool plain = std::all_of(cols.cbegin(), cols.cend(), [](QChar ch) {
        return ch == u'_' || (ch.unicode() < 128 && ch.isLetterOrNumber());
    });
    if (!plain)
        cols = u"expr_"_s
            + QString::fromLatin1(QCryptographicHash::hash(columns.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    return u"idx_"_s + table.toString() + u'_' + cols;
}

QString indexSql(QStringView table, QStringView columns, QStringView where)
{
    QString sql = u"CREATE INDEX IF NOT EXISTS "_s + indexName(table, columns) + u" ON "_s + table.toString() + u" ("_s
        + columns.toString() + u')';
    if (!where.isEmpty())
        sql += u" WHERE "_s + where.toString();
    return sql;
}

} // namespace brovan
