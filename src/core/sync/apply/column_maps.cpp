#include "core/sync/apply/column_maps.h"

#include "core/sync/apply/mapper_reads.h"
#include "core/sync/sync_exceptions.h"
#include "core/utils/rounding.h"

#include <QDateTime>
#include <cmath>
#include <string>

using namespace Qt::Literals::StringLiterals;

namespace brovan::colmap {

namespace {

// The map's texts are static: read in place, never copied.
QString columnMapText(const char16_t* s)
{
    return QString::fromRawData(reinterpret_cast<const QChar*>(s), qsizetype(std::char_traits<char16_t>::length(s)));
}

QJsonValue columnMapValue(const QJsonObject& row, const Column& col)
{
    for (const char16_t* k : col.keys) {
        if (!k)
            break;
        const QJsonValue v = row.value(QStringView(k));
        if (!isAbsent(v))
            return v;
    }
    return QJsonValue(QJsonValue::Undefined);
}

QStringList columnMapGuard(const TableMap& map)
{
    QStringList out;
    for (const char16_t* t : map.guard)
        out << QString::fromUtf16(t);
    return out;
}

} // namespace

MappedValues read(MapperContext& cx, const TableMap& map, const QJsonObject& row, const QString& sid)
{
    MappedValues v;
    v.set(u"remote_id"_s, sid);
    for (const Column& col : map.columns) {
        const QString column = columnMapText(col.column);
        const QJsonValue value = columnMapValue(row, col);
        switch (col.read) {
        case Read::Text:
            v.set(column, mapper::text(value));
            break;
        case Read::TextOr:
            v.set(column, mapper::textOr(value, col.fallback ? QString::fromUtf16(col.fallback) : QString()));
            break;
        case Read::Number:
            v.set(column, coerceNum(value));
            break;
        case Read::NumberOrNull:
            v.set(column, isAbsent(value) ? QVariant() : QVariant(coerceNum(value)));
            break;
        case Read::Whole:
            v.set(column, Rounding::truncated(coerceNum(value)));
            break;
        case Read::Date:
            v.set(column, mapper::date(value));
            break;
        case Read::DateOrNow:
            v.set(column, mapper::dateOrNow(value));
            break;
        case Read::DateNowOrKeep:
            if (const auto d = mapper::dateNowOrKeep(value))
                v.set(column, *d);
            break;
        case Read::FlagNotFalse:
            v.set(column, mapper::isNotFalse(value));
            break;
        case Read::Money:
            v.set(column, Rounding::halfUp(coerceNum(value)));
            break;
        case Read::WholeOr:
        case Read::WholeOrNull: {
            const auto whole = coerceInt(value);
            if (whole)
                v.set(column, *whole);
            else if (col.read == Read::WholeOr && col.fallback)
                v.set(column, columnMapText(col.fallback).toLongLong());
            else
                v.set(column, QVariant());
            break;
        }
        case Read::Flag:
            v.set(column, mapper::flagOr(value, col.fallback && columnMapText(col.fallback) == u"1"_s));
            break;
        case Read::OptionalParent: {
            const auto parent = cx.resolve(QString::fromUtf16(col.fallback), value);
            v.set(column, parent ? QVariant(*parent) : QVariant());
            break;
        }
        case Read::ParentOrNull:
            // An empty id names no record: waiting for it would park the change for good.
            if (isAbsent(value) || (value.isString() && value.toString().trimmed().isEmpty())) {
                v.set(column, QVariant());
                break;
            }
            [[fallthrough]];
        case Read::Parent: {
            const QString table = QString::fromUtf16(col.fallback);
            const auto parent = cx.resolve(table, value);
            if (!parent)
                throw UnappliableChangeException(QString::fromUtf16(map.serverTable) + u' ' + sid + u": "_s
                    + QString::fromUtf16(col.word ? col.word : col.fallback) + u' ' + mapper::refText(value)
                    + u" not in local DB yet"_s);
            v.set(column, *parent);
            break;
        }
        }
    }
    v.set(u"is_synced"_s, true);
    return v;
}

std::optional<qint64> apply(MapperContext& cx, const TableMap& map, const QJsonObject& row, bool guarded)
{
    const auto sid = coerceStr(row.value(u"id"_s));
    if (!sid || sid->isEmpty())
        return std::nullopt;
    const QString table = QString::fromUtf16(map.localTable);
    MappedValues v = read(cx, map, row, *sid);
    std::optional<qint64> id;
    if (map.guard.empty() || !guarded) {
        id = cx.idByRemote(table, *sid);
    } else {
        const QStringList guard = columnMapGuard(map);
        const auto t = cx.locate(table, *sid, guard);
        if (t.skip)
            return std::nullopt;
        id = t.id;
        if (!id && map.adopt) {
            id = map.adopt(cx, v);
            // Adopted while its own mark is still unsent: the row learns its server id
            // and keeps what the user set; the queued entry carries it to the server.
            if (id && cx.pendingUpload(guard, *id)) {
                MappedValues only;
                only.set(u"remote_id"_s, *sid);
                cx.write(table, id, only);
                return id;
            }
        }
    }
    if (map.finish)
        map.finish(cx, id, v);
    return cx.write(table, id, v);
}

SyncFeatureWiring::Applier applier(const TableMap& map)
{
    const TableMap* m = &map;
    return [m](DbConnection& c, const QString& op, const QString& rowId, const QJsonObject& row) {
        MapperContext cx(c);
        if (op == u"D"_s) {
            if (!rowId.isEmpty())
                cx.deleteByRemote(QString::fromUtf16(m->localTable), rowId);
            return;
        }
        cx.setIncoming(&row);
        apply(cx, *m, row);
    };
}

} // namespace brovan::colmap
