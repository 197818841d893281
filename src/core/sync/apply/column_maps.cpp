#include "core/sync/apply/column_maps.h"

#include "core/database/database_error.h"
#include "core/database/row_format.h"
#include "core/sync/apply/mapper_reads.h"
#include "core/sync/sync_exceptions.h"
#include "core/utils/rounding.h"
#include "core/utils/business_day.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QVarLengthArray>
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

// A change-log row read in place, as a Record would be read.
struct JsonRow {
    const QJsonObject& row;
    QJsonValue value(QStringView key) const { return row.value(key); }
};

// The same row with its keys taken out once, for the whole map to read: the map asks for
// each of its columns, present in the row or not, and each ask searched the object's
// keys (a quarter of reading a row of a list refresh). A row has few keys, most of
// another length than the one asked for.
struct KeyedJsonRow {
    QVarLengthArray<std::pair<QString, QJsonValue>, 32> entries;
    explicit KeyedJsonRow(const QJsonObject& row)
    {
        entries.reserve(row.size());
        for (auto it = row.constBegin(); it != row.constEnd(); ++it)
            entries.append({it.key(), it.value()});
    }
    QJsonValue value(QStringView key) const
    {
        for (const auto& [k, v] : entries)
            if (k.size() == key.size() && QStringView(k) == key)
                return v;
        return QJsonValue(QJsonValue::Undefined);
    }
};

template <typename Row>
QJsonValue columnMapValue(const Row& row, const Column& col)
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

// Bounded: the texts come from the server.
constexpr qsizetype kTimeMemoEntries = 4096;

std::optional<qint64> computedDateSeconds(const QJsonValue& value)
{
    const auto d = coerceDate(value);
    return d ? std::optional<qint64>(unixSeconds(*d)) : std::nullopt;
}

qint64 nowSeconds()
{
    return unixSeconds(QDateTime::currentDateTimeUtc());
}

} // namespace

std::optional<qint64> dateSeconds(const QJsonValue& value)
{
    if (isAbsent(value))
        return std::nullopt;
    ApplyScope::State* scope = ApplyScope::current();
    if (!scope || !value.isString())
        return computedDateSeconds(value);
    const QString text = value.toString();
    if (const auto hit = scope->dates.constFind(text); hit != scope->dates.constEnd())
        return *hit;
    const auto seconds = computedDateSeconds(value);
    if (scope->dates.size() < kTimeMemoEntries)
        scope->dates.insert(text, seconds);
    return seconds;
}

std::pair<qint64, qint64> localDayOf(qint64 seconds)
{
    ApplyScope::State* scope = ApplyScope::current();
    if (scope)
        if (const auto hit = scope->days.constFind(seconds); hit != scope->days.constEnd())
            return *hit;
    const QDate day = BusinessDay::dayOf(QDateTime::fromSecsSinceEpoch(seconds));
    const std::pair<qint64, qint64> bounds{unixSeconds(BusinessDay::startOf(day)), unixSeconds(BusinessDay::endOf(day))};
    if (scope && scope->days.size() < kTimeMemoEntries)
        scope->days.insert(seconds, bounds);
    return bounds;
}

namespace {

template <typename Row>
MappedValues readRow(MapperContext& cx, const TableMap& map, const Row& row, const QString& sid)
{
    MappedValues v;
    // The remote id and the synced flag besides, and room for what a map's finish adds
    // (a scheme's name): the list is not grown again for it.
    v.reserve(qsizetype(map.columns.size()) + 4);
    v.set(u"remote_id"_s, sid);
    for (const Column& col : map.columns) {
        const QString column = columnMapText(col.column);
        const QJsonValue value = columnMapValue(row, col);
        switch (col.read) {
        case Read::Text:
            v.set(column, mapper::text(value));
            break;
        case Read::TextOr:
            v.set(column, mapper::textOr(value, col.fallback ? columnMapText(col.fallback) : QString()));
            break;
        case Read::Number:
            v.set(column, mapper::figureOf(value));
            break;
        case Read::NumberOrNull:
            v.set(column, isAbsent(value) ? QVariant() : QVariant(mapper::figureOf(value)));
            break;
        case Read::Whole:
            // Held within the integers (1e30 gives the type's end), as these columns
            // (scores, ratings) have always been read.
            v.set(column, Rounding::truncated(coerceNum(value)));
            break;
        case Read::Date: {
            const auto seconds = dateSeconds(value);
            v.set(column, seconds ? QVariant(*seconds) : QVariant());
            break;
        }
        case Read::DateOrNow: {
            const auto seconds = dateSeconds(value);
            v.set(column, seconds ? *seconds : nowSeconds());
            break;
        }
        case Read::DateNowOrKeep:
            if (isAbsent(value))
                v.set(column, nowSeconds());
            else if (const auto seconds = dateSeconds(value))
                v.set(column, *seconds);
            break;
        case Read::FlagNotFalse:
            v.set(column, mapper::isNotFalse(value));
            break;
        case Read::Money: {
            // Rounded through paisa: a finite figure near the largest double overflows
            // there, and an infinite amount would poison every sum it joins.
            const double money = Rounding::halfUp(mapper::figureOf(value));
            if (!std::isfinite(money))
                throw DatabaseError(DatabaseError::Kind::InvalidData,
                    u"an amount is out of range: "_s + jsonText(value, QString()));
            v.set(column, money);
            break;
        }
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
            const auto parent = cx.resolveParent(columnMapText(col.fallback), value);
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
            const QString table = columnMapText(col.fallback);
            const auto parent = cx.resolveParent(table, value);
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

template <typename Row>
std::optional<qint64> applyRow(MapperContext& cx, const TableMap& map, const Row& row, bool guarded, bool* namedId = nullptr)
{
    const auto sid = coerceStr(row.value(u"id"));
    if (!sid || sid->isEmpty())
        return std::nullopt;
    if (namedId)
        *namedId = true;
    const QString table = columnMapText(map.localTable);
    MappedValues v = readRow(cx, map, row, *sid);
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

template <typename Rows, typename RowOf>
void preloadRows(MapperContext& cx, const TableMap& map, const Rows& rows, RowOf rowOf)
{
    // Each server id once: a list of one employee's entries names that employee in
    // every row.
    QSet<QString> sids;
    sids.reserve(qsizetype(rows.size()));
    QHash<QString, QSet<QString>> parents;
    for (const auto& each : rows) {
        decltype(auto) row = rowOf(each);
        if (const auto id = coerceStr(row.value(u"id")); id && !id->isEmpty())
            sids.insert(*id);
        for (const Column& col : map.columns) {
            if (col.read != Read::Parent && col.read != Read::OptionalParent && col.read != Read::ParentOrNull)
                continue;
            if (const auto ref = coerceStr(columnMapValue(row, col)))
                parents[columnMapText(col.fallback)].insert(*ref);
        }
    }
    const QString table = columnMapText(map.localTable);
    cx.preloadRemoteIds(table, sids.values());
    for (auto p = parents.cbegin(); p != parents.cend(); ++p)
        if (p.key() != table)
            cx.preloadRemoteIds(p.key(), p.value().values());
}

} // namespace

MappedValues read(MapperContext& cx, const TableMap& map, const QJsonObject& row, const QString& sid)
{
    return readRow(cx, map, JsonRow{row}, sid);
}

std::optional<qint64> apply(MapperContext& cx, const TableMap& map, const QJsonObject& row, bool guarded)
{
    return applyRow(cx, map, KeyedJsonRow(row), guarded);
}

std::optional<qint64> apply(MapperContext& cx, const TableMap& map, const QJsonObject& row, bool guarded, bool& namedId)
{
    namedId = false;
    return applyRow(cx, map, KeyedJsonRow(row), guarded, &namedId);
}

std::optional<qint64> apply(MapperContext& cx, const TableMap& map, const Record& row, bool guarded)
{
    return applyRow(cx, map, row, guarded);
}

void preload(MapperContext& cx, const TableMap& map, const QList<QJsonObject>& rows)
{
    preloadRows(cx, map, rows, [](const QJsonObject& r) { return JsonRow{r}; });
}

void preload(MapperContext& cx, const TableMap& map, const std::vector<const Record*>& rows)
{
    preloadRows(cx, map, rows, [](const Record* r) -> const Record& { return *r; });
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

SyncFeatureWiring::ApplierMap appliers(const std::vector<const TableMap*>& maps)
{
    SyncFeatureWiring::ApplierMap out;
    for (const TableMap* m : maps)
        out.emplace(QString::fromUtf16(m->serverTable), applier(*m));
    return out;
}

} // namespace brovan::colmap
