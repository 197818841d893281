#pragma once

#include "core/sync/apply/mapper_context.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <optional>
#include <utility>

namespace brovan::mapper {

// The steps every header mapper takes, each where the mapper takes it: the row's server
// id (its "id"; a row that names none is skipped, never stored under a made-up id), the
// values to write (the server id in remote_id from the start), where they go, and the
// write. Some mappers read the whole row before they look for its local row, some
// after: a value that fails the change fails it only once it is read, so a skipped row
// may or may not fail, and each mapper keeps its own order of the steps.
class HeaderUpsert {
public:
    HeaderUpsert(MapperContext& cx, const QJsonObject& row, QString table);
    HeaderUpsert(const HeaderUpsert&) = delete;
    HeaderUpsert& operator=(const HeaderUpsert&) = delete;

    // Without a server id the mapper gives 0.
    bool hasServerId() const { return m_sid.has_value(); }
    const QString& sid() const { return *m_sid; }

    // The columns to write.
    MappedValues& values() { return m_values; }

    // The local id of a record the row cannot go without (its product, its account):
    // while that is not here, the change is parked with "<label> <server id>: <word>
    // <reference> not in local DB yet".
    qint64 requireParent(const QString& table, const QJsonValue& ref, const QString& label, const QString& word);

    // Where the row goes (MapperContext::locate); false when the change is skipped: an
    // unsent local edit of the guard types wins, or the record's delete is still queued.
    // The row found stays known either way.
    bool locate(const QStringList& guard);
    // The same for a mapper that matches its own echoes: a record made here comes back
    // under the client request id of its CREATE among the echo types.
    bool locateEcho(const QStringList& guard, const QStringList& echoTypes);
    // The row by its server id alone: a record no edit here can hold back.
    void findByServerId();
    // The local row; none for a new one.
    std::optional<qint64> id() const { return m_id; }
    // A local row the mapper found by a test of its own (a twin made here).
    void adopt(qint64 id) { m_id = id; }

    // A column and the server key that fills it (or the other key, when it has two).
    // The names are held, not copied, until the row is written: pass string literals
    // (u"..."), never the text of a QString that may be gone by then.
    struct Key {
        const char16_t* column;
        const char16_t* key;
        const char16_t* otherKey = nullptr;
    };
    // Sets the column from its key's value (with two keys, the first one sent), read by
    // `read` (text, figureOf, ...), and notes the keys for keepColumnsTheRowLeavesOut,
    // which must come after every setKept of the row.
    template <typename Read>
    void setKept(const Key& k, Read&& read)
    {
        setKeptValue(k, read(valueOf(k)));
    }
    // A partial row (a change that names only what changed) must not reset the rest of
    // a record this device holds: on a row found here, a column set by setKept whose
    // keys the row leaves out stays as it is. A new row takes the defaults.
    void keepColumnsTheRowLeavesOut();

    // Writes the values to the row found, or as a new row; a table that keeps the synced
    // flag is told the row is the server's. Gives 1, the mapper's answer for a row taken.
    int write();
    // The same, giving the local id written (the parent of the lines that follow).
    qint64 writeRow();

    // The usual end: the row located, then written unless the change is skipped. 1
    // written, 0 skipped.
    int locateAndWrite(const QStringList& guard);
    int locateEchoAndWrite(const QStringList& guard, const QStringList& echoTypes);

private:
    QJsonValue valueOf(const Key& k) const;
    void setKeptValue(const Key& k, QVariant value);

    MapperContext& m_cx;
    const QJsonObject& m_row;
    const QString m_table;
    const std::optional<QString> m_sid;
    MappedValues m_values;
    std::optional<qint64> m_id;
    QVarLengthArray<Key, 24> m_kept;
};

// A header mapper whose values come from the row alone: without a server id it gives
// 0; otherwise `fill` sets the values, and the row is located under the guard and
// written (1) unless the change is skipped (0).
template <typename Fill>
int upsertMapped(MapperContext& cx, const QJsonObject& row, QString table, const QStringList& guard, Fill&& fill)
{
    HeaderUpsert h(cx, row, std::move(table));
    if (!h.hasServerId())
        return 0;
    fill(h.values());
    return h.locateAndWrite(guard);
}

} // namespace brovan::mapper
