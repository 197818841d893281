/*
 * Carries one server row through the steps of a header mapper: collect column values, find the
 * local row, write. The collected values, the local id and the list of kept keys live in the
 * object, so each step builds on the ones before it. Locating needs a server id, and dropping
 * left-out columns needs both the located id and the setKept calls.
 */
#include "core/sync/apply/mapper_steps.h"

#include "core/sync/apply/json_coerce.h"
#include "core/sync/apply/mapper_reads.h"
#include "core/sync/sync_exceptions.h"

#include <string>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace brovan::mapper {

// The row is held by reference and read again by later steps, so it must outlive this object. The
// server id is read once, here; callers check hasServerId before any step that dereferences it.
HeaderUpsert::HeaderUpsert(MapperContext& cx, const QJsonObject& row, QString table)
    : m_cx(cx)
    , m_row(row)
    , m_table(std::move(table))
    , m_sid(coerceStr(row.value(u"id"_s)))
{
    if (m_sid)
        m_values.set(u"remote_id"_s, *m_sid);
}

qint64 HeaderUpsert::requireParent(
    const QString& table, const QJsonValue& ref, const QString& label, const QString& word)
{
    const auto id = m_cx.resolve(table, ref);
    if (!id)
        throw UnappliableChangeException(
            label + u' ' + sid() + u": "_s + word + u' ' + refText(ref) + u" not in local DB yet"_s);
    return *id;
}

bool HeaderUpsert::locate(const QStringList& guard)
{
    const auto t = m_cx.locate(m_table, *m_sid, guard);
    // The id is stored before the skip is reported, so a caller told false can still use id().
    m_id = t.id;
    return !t.skip;
}

bool HeaderUpsert::locateEcho(const QStringList& guard, const QStringList& echoTypes)
{
    const auto t = m_cx.locate(m_table, *m_sid, guard, &m_row, echoTypes);
    m_id = t.id;
    return !t.skip;
}

void HeaderUpsert::findByServerId()
{
    m_id = m_cx.idByRemote(m_table, *m_sid);
}

namespace {

// The keys and columns are static texts: read in place, never copied (a product row of a
// change-log page sets a score of them).
QString staticText(const char16_t* s)
{
    return QString::fromRawData(reinterpret_cast<const QChar*>(s), qsizetype(std::char_traits<char16_t>::length(s)));
}

} // namespace

QJsonValue HeaderUpsert::valueOf(const Key& k) const
{
    return k.otherKey ? firstOf(m_row, {k.key, k.otherKey}) : m_row.value(QStringView(k.key));
}

void HeaderUpsert::setKeptValue(const Key& k, QVariant value)
{
    m_values.set(staticText(k.column), std::move(value));
    m_kept.append(k);
}

void HeaderUpsert::keepColumnsTheRowLeavesOut()
{
    // A new row has no earlier values to protect, so its defaults stay in the set.
    if (!m_id)
        return;
    // Presence of the key decides, not its value: a key sent as null is still written. With two
    // keys, either one being present is enough to keep the column in the write.
    for (const Key& k : m_kept)
        if (!m_row.contains(QStringView(k.key)) && !(k.otherKey && m_row.contains(QStringView(k.otherKey))))
            m_values.remove(staticText(k.column));
}

qint64 HeaderUpsert::writeRow()
{
    // The row is the server's, so it is synced, in the tables that keep the flag.
    if (MapperContext::meta(m_table).column(u"is_synced"))
        m_values.set(u"is_synced"_s, true);
    return m_cx.write(m_table, m_id, m_values);
}

int HeaderUpsert::write()
{
    writeRow();
    return 1;
}

// Does not drop the columns a partial row leaves out; a mapper that needs this calls locate,
// keepColumnsTheRowLeavesOut and write itself.
int HeaderUpsert::locateAndWrite(const QStringList& guard)
{
    return locate(guard) ? write() : 0;
}

int HeaderUpsert::locateEchoAndWrite(const QStringList& guard, const QStringList& echoTypes)
{
    return locateEcho(guard, echoTypes) ? write() : 0;
}

} // namespace brovan::mapper
