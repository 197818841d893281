#include "core/database/device_rows_aside.h"

#include "core/database/database.g.h"
#include "core/database/db_connection.h"
#include "core/database/db_encryption.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

const QString kAsideSchema = u"device_aside"_s;

int asideRowsIn(DbConnection& c, const QString& table, const QString& where = {})
{
    if (!c.tableExists(table))
        return 0;
    return c.scalar(u"SELECT count(*) FROM \""_s + table + u"\""_s + where).toInt();
}

QString asidePathFor(DbConnection& c, const QDateTime& now)
{
    QString base = c.path();
    if (base.isEmpty() || base == u":memory:"_s)
        base = QDir::temp().filePath(u"brovan_erp.sqlite"_s);
    const QString stem = base + DeviceRowsAside::fileInfix + now.toString(u"yyyyMMdd-HHmmss"_s);
    QString path = stem + u".sqlite"_s;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + u'-' + QString::number(n) + u".sqlite"_s;
    return path;
}

// Attached under the main file's key (an ATTACH without a key takes the main one), and
// detached again whatever happens.
class AttachedAside {
public:
    AttachedAside(DbConnection& c, const QString& path) : m_c(c)
    {
        m_c.executeScript(u"ATTACH DATABASE "_s + DbEncryption::sqlLiteral(path) + u" AS "_s + kAsideSchema);
    }
    ~AttachedAside()
    {
        try {
            m_c.executeScript(u"DETACH DATABASE "_s + kAsideSchema);
        } catch (...) {
        }
    }
    AttachedAside(const AttachedAside&) = delete;
    AttachedAside& operator=(const AttachedAside&) = delete;

private:
    DbConnection& m_c;
};

} // namespace

int SetAsideRows::total() const
{
    int n = 0;
    for (const int k : counts)
        n += k;
    return n;
}

QString SetAsideRows::list() const
{
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        parts << it.key() + u" ×"_s + QString::number(it.value());
    return parts.join(u", "_s);
}

const QStringList& DeviceRowsAside::localOnlyTables()
{
    static const QStringList tables{u"todos"_s, u"installment_schedules"_s, u"quick_entry_drafts"_s};
    return tables;
}

const std::vector<std::pair<QString, QString>>& DeviceRowsAside::partlyLocalTables()
{
    // An attachment without a server id never reached the server: its row (and the
    // local file it names) is all there is of it.
    static const std::vector<std::pair<QString, QString>> tables{
        {u"attachments"_s, u"remote_id IS NULL OR remote_id = ''"_s}};
    return tables;
}

bool DeviceRowsAside::hasDeviceRows(DbConnection& c)
{
    if (asideRowsIn(c, u"sync_queues"_s, u" WHERE is_synced = 0"_s) > 0)
        return true;
    for (const QString& t : localOnlyTables())
        if (asideRowsIn(c, t) > 0)
            return true;
    for (const auto& [t, where] : partlyLocalTables())
        if (asideRowsIn(c, t, u" WHERE "_s + where) > 0)
            return true;
    return false;
}

std::optional<SetAsideRows> DeviceRowsAside::copy(DbConnection& c, const QDateTime& now)
{
    SetAsideRows out;
    if (c.tableExists(u"sync_queues"_s))
        for (const SqlRow& r : c.query(
                 u"SELECT entity_type, count(*) AS n FROM sync_queues WHERE is_synced = 0 GROUP BY entity_type"_s))
            out.counts.insert(r.value(u"entity_type"_s).toString(), r.value(u"n"_s).toInt());
    const bool outbox = !out.counts.isEmpty();
    QStringList tables;
    for (const QString& t : localOnlyTables())
        if (const int n = asideRowsIn(c, t); n > 0) {
            out.counts.insert(t, out.counts.value(t) + n);
            tables << t;
        }
    std::vector<std::pair<QString, QString>> partly;
    for (const auto& [t, where] : partlyLocalTables())
        if (const int n = asideRowsIn(c, t, u" WHERE "_s + where); n > 0) {
            out.counts.insert(t, out.counts.value(t) + n);
            partly.emplace_back(t, where);
        }
    if (out.counts.isEmpty())
        return std::nullopt;
    if (c.inTransaction())
        throw DatabaseError(DatabaseError::Kind::Engine, u"rows cannot be set aside inside a transaction"_s);
    out.path = asidePathFor(c, now);
    try {
        AttachedAside aside(c, out.path);
        // The table names are this file's own constants.
        if (outbox)
            c.executeScript(u"CREATE TABLE "_s + kAsideSchema
                + u".sync_queues AS SELECT * FROM main.sync_queues WHERE is_synced = 0"_s);
        for (const QString& t : tables)
            c.executeScript(u"CREATE TABLE "_s + kAsideSchema + u".\""_s + t + u"\" AS SELECT * FROM main.\""_s + t + u'"');
        for (const auto& [t, where] : partly)
            c.executeScript(u"CREATE TABLE "_s + kAsideSchema + u".\""_s + t + u"\" AS SELECT * FROM main.\""_s + t
                + u"\" WHERE "_s + where);
    } catch (...) {
        QFile::remove(out.path);
        throw;
    }
    return out;
}

std::map<QString, std::vector<SqlRow>> DeviceRowsAside::read(DbConnection& c, const QString& path)
{
    std::map<QString, std::vector<SqlRow>> out;
    if (!QFileInfo::exists(path))
        return out;
    AttachedAside aside(c, path);
    QStringList known = localOnlyTables();
    known << u"sync_queues"_s;
    for (const auto& entry : partlyLocalTables())
        known << entry.first;
    // Only tables of ours are read back, under names from this file, not from the file read.
    for (const QString& t : known) {
        const bool present = c.scalar(u"SELECT count(*) FROM "_s + kAsideSchema
                                    + u".sqlite_master WHERE type = 'table' AND name = ?"_s,
                                  {t})
                                 .toInt()
            > 0;
        if (present)
            out[t] = c.query(u"SELECT * FROM "_s + kAsideSchema + u".\""_s + t + u'"');
    }
    return out;
}

QString DeviceRowsAside::latestFile(const QString& databasePath)
{
    const QFileInfo db(databasePath);
    if (databasePath.isEmpty())
        return {};
    // The stamp in the name sorts as the time does.
    QStringList files = QDir(db.absolutePath())
                            .entryList({db.fileName() + fileInfix + u"*.sqlite"_s}, QDir::Files, QDir::Name);
    return files.isEmpty() ? QString() : QDir(db.absolutePath()).filePath(files.last());
}

int DeviceRowsAside::requeue(DbConnection& c, const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return 0;
    const auto kept = read(c, path);
    const auto outbox = kept.find(u"sync_queues"_s);
    int queued = 0;
    if (outbox != kept.end()) {
        queued = c.transaction([&](DbConnection& t) {
            int n = 0;
            for (const SqlRow& r : outbox->second) {
                const QString requestId = r.value(u"client_request_id"_s).toString();
                const bool present = requestId.isEmpty()
                    ? t.scalar(u"SELECT EXISTS(SELECT 1 FROM sync_queues WHERE operation = ? AND entity_type = ? "
                               u"AND payload = ?)"_s,
                           {r.value(u"operation"_s), r.value(u"entity_type"_s), r.value(u"payload"_s)})
                          .toBool()
                    : t.scalar(u"SELECT EXISTS(SELECT 1 FROM sync_queues WHERE client_request_id = ?)"_s, {requestId}).toBool();
                if (present)
                    continue;
                // Without its local id: the reset emptied the record away, and the id may
                // name another record now. The server's copy comes home through the pull.
                t.execute(u"INSERT INTO sync_queues (operation, entity_type, local_id, payload, client_request_id, "
                          u"created_at, is_synced, status, retry_count) VALUES (?, ?, NULL, ?, ?, ?, 0, 'pending', 0)"_s,
                    {r.value(u"operation"_s), r.value(u"entity_type"_s), r.value(u"payload"_s),
                        requestId.isEmpty() ? QVariant() : QVariant(requestId), r.value(u"created_at"_s)});
                ++n;
            }
            return n;
        });
    }
    QFile::rename(path, path + requeuedSuffix);
    return queued;
}

} // namespace brovan
