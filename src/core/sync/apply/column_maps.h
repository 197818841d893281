#pragma once

#include "core/sync/apply/mapper_context.h"
#include "core/sync/sync_feature_wiring.h"

#include <QJsonObject>
#include <QList>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace brovan::colmap {

// How one server value becomes one column value. None of them throws, except a parent
// that is not here yet, which parks the change.
enum class Read : unsigned char {
    Text, // the text form; NULL when absent
    TextOr, // the text form; the fallback when absent
    Number, // 0 when absent or unreadable; non-finite numbers read 0
    NumberOrNull, // NULL when absent, else as Number
    Whole, // as Number, cut toward zero
    Date, // NULL when absent or unreadable
    DateOrNow, // now when absent or unreadable
    DateNowOrKeep, // now when absent; a value that does not parse leaves the column as it is
    FlagNotFalse, // true for everything but the boolean false
    Parent, // the local id of the row of table `fallback` with that server id; parks when not here
    Money, // as Number, then half up to the paisa
    WholeOr, // the integer part of the text form; the fallback (a number text) when absent or unreadable
    WholeOrNull, // as WholeOr, NULL instead of a fallback
    Flag, // true, 1 and "1" (and "true") true; false, 0 and "0" false; the fallback ("1" or "0") when absent
    OptionalParent, // as Parent, but NULL (never parked) when absent or not here
    ParentOrNull, // as Parent, but NULL when absent (a reference the record may go without)
};

// One column of a map: the server keys in order (the first that is not null wins), the
// column it fills, how it is read, and the fallback text (TextOr) or parent table
// (Parent, ParentOrNull, with `word` naming the parent in the parking message).
struct Column {
    const char16_t* column;
    std::array<const char16_t*, 3> keys;
    Read read = Read::Text;
    const char16_t* fallback = nullptr;
    const char16_t* word = nullptr;
};

// A server table described as data: its local table, its columns and the outbox types
// whose unsent edits win over the server's row. The rest (a name filled from the
// employee, a row adopted from another key) are named hooks.
struct TableMap {
    const char16_t* serverTable;
    const char16_t* localTable;
    std::vector<Column> columns;
    // Empty: the table is a mirror that only the server writes, applied without a guard.
    std::vector<const char16_t*> guard;
    // A row that is the incoming one although it has no server id yet (looked for only
    // when neither the server id nor an echo found one).
    std::optional<qint64> (*adopt)(MapperContext& cx, const MappedValues& values) = nullptr;
    // Last changes to the values before they are written (id: the row written, none
    // for a new one).
    void (*finish)(MapperContext& cx, std::optional<qint64> id, MappedValues& values) = nullptr;
};

// A row the map reads that is not held as a JSON object: a data object already read from
// the server's answer hands each value as the JSON row would hold it, so a list refresh
// does not build an object per record only for the map to read it back.
class Record {
public:
    virtual ~Record() = default;
    // The value under the server key; Undefined when the row has none.
    virtual QJsonValue value(QStringView key) const = 0;
};

// Maps the row and writes it (insert, or update by local id); gives the local id, or
// none when the row was skipped: no "id" (never stored under a made-up server id), or
// an unsent local edit that wins. `guarded` false overwrites even such a row (an
// explicit refresh of a list). A parent that is not local throws
// UnappliableChangeException "<server table> <id>: <word> <ref> not in local DB yet".
std::optional<qint64> apply(MapperContext& cx, const TableMap& map, const QJsonObject& row, bool guarded = true);
std::optional<qint64> apply(MapperContext& cx, const TableMap& map, const Record& row, bool guarded = true);
// The same for a row of a list, telling besides whether the row named a server id at all
// (a row without one is not stored; one its guard passed over did name one), so the list
// does not look the id up a second time.
std::optional<qint64> apply(MapperContext& cx, const TableMap& map, const QJsonObject& row, bool guarded, bool& namedId);

// Loads in one query each the local ids of the rows' server ids in the map's table and
// of their parents (Parent, OptionalParent, ParentOrNull), so that a chunk of a list
// applied with this context looks them up in memory (MapperContext::preloadRemoteIds).
void preload(MapperContext& cx, const TableMap& map, const QList<QJsonObject>& rows);
void preload(MapperContext& cx, const TableMap& map, const std::vector<const Record*>& rows);

// The change applier over a map: "D" deletes every local row of that server id (an
// empty id deletes nothing); anything else is `apply`.
SyncFeatureWiring::Applier applier(const TableMap& map);
// The appliers of the maps, each under its server table (the "table" a change names).
SyncFeatureWiring::ApplierMap appliers(const std::vector<const TableMap*>& maps);

// The values of the map alone, without look-up or write (parents resolved, so a
// missing one throws as in apply). Dates are given as Unix seconds, as they are stored.
MappedValues read(MapperContext& cx, const TableMap& map, const QJsonObject& row, const QString& sid);

// A date's Unix seconds as coerceDate reads it; none when absent or unreadable.
std::optional<qint64> dateSeconds(const QJsonValue& value);
// The local day holding that instant: its first second and the first of the next day.
std::pair<qint64, qint64> localDayOf(qint64 seconds);
// Both answer from the memory of an ApplyScope while one is alive (mapper_context.h).

} // namespace brovan::colmap
