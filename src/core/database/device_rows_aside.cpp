#include "core/database/device_rows_aside.h"

#include "core/database/database.g.h"
#include "core/database/db_connection.h"
#include "core/database/db_encryption.h"
#include "platform/directories.h"
#include "platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <limits>
#include <tuple>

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

// A file's name stamps when it was set aside, in UTC with a "Z" ("20261221-060005Z"), so
// a change of the machine's time zone leaves the files in the order they were made. Files
// from before are named by the local time, without the "Z", and are read so.
constexpr auto kAsideStampFormat = u"yyyyMMdd-HHmmss";

QString asidePathFor(DbConnection& c, const QDateTime& now)
{
    QString base = c.path();
    if (base.isEmpty() || base == u":memory:"_s)
        base = QDir::temp().filePath(u"brovan_erp.sqlite"_s);
    const QString stem = base + DeviceRowsAside::fileInfix + now.toUTC().toString(QString::fromUtf16(kAsideStampFormat)) + u'Z';
    QString path = stem + u".sqlite"_s;
    // Nor the name of a file put back before: its put-back is noted under its name.
    const auto taken = [](const QString& p) { return QFileInfo::exists(p) || QFileInfo::exists(p + DeviceRowsAside::requeuedSuffix); };
    for (int n = 2; taken(path); ++n)
        path = stem + u'-' + QString::number(n) + u".sqlite"_s;
    return path;
}

// The set-aside files beside a database, oldest first: by the moment in the name, then by
// the number a second file of one second carries ("-2"; none is the first). Name order
// alone put "…-2.sqlite" before its first and trusted the local time of each name.
QStringList asideFilesInOrder(const QDir& dir, const QString& databaseFileName)
{
    const QString prefix = databaseFileName + DeviceRowsAside::fileInfix;
    static const QRegularExpression stamp(uR"(^(\d{8}-\d{6})(Z?)(?:-(\d+))?\.sqlite$)"_s);
    using Key = std::tuple<qint64, qint64, QString>;
    std::vector<std::pair<Key, QString>> keyed;
    for (const QString& name : dir.entryList({prefix + u"*.sqlite"_s}, QDir::Files, QDir::Name)) {
        Key key{std::numeric_limits<qint64>::min(), 0, name}; // a name of no stamp: first
        const QRegularExpressionMatch m = stamp.match(name.mid(prefix.size()));
        if (m.hasMatch()) {
            const QDateTime read = QDateTime::fromString(m.captured(1), QString::fromUtf16(kAsideStampFormat));
            const QDateTime at = m.captured(2).isEmpty() ? read : QDateTime(read.date(), read.time(), QTimeZone::utc());
            if (at.isValid())
                key = Key{at.toMSecsSinceEpoch(), m.captured(3).isEmpty() ? 1 : m.captured(3).toLongLong(), name};
        }
        keyed.emplace_back(std::move(key), name);
    }
    std::sort(keyed.begin(), keyed.end());
    QStringList out;
    for (auto& [key, name] : keyed)
        out << std::move(name);
    return out;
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


// A file's put-back is noted in the database in the transaction that puts its rows in,
// and the file renamed after: a put-back cut off in between (the program closed at that
// moment, a rename the system refused) is known as done by the note, and the file is
// neither offered nor put back again, which would double its to-dos and drafts.
const QString kPutBackTable = u"sync_client_state"_s;

QString asidePutBackKey(const QString& path)
{
    return u"set_aside.put_back:"_s + QFileInfo(path).fileName();
}

bool asidePutBack(DbConnection& c, const QString& path)
{
    return c.tableExists(kPutBackTable)
        && !c.query(u"SELECT 1 FROM "_s + kPutBackTable + u" WHERE key = ?"_s, {asidePutBackKey(path)}).empty();
}

// The file goes out of the list once renamed. The note stays: a rename can also come
// undone (a copy of the folder brought back), and no later file takes a put-back file's name.
void asideFinishPutBack(const QString& path)
{
    QFile::rename(path, path + DeviceRowsAside::requeuedSuffix);
}

// The company of the open database (its scope key), none when it has none yet.
std::optional<QString> asideOpenCompany(DbConnection& c)
{
    if (!c.tableExists(u"app_settings"_s) || !c.columnNames(u"app_settings"_s).contains(u"db_scope_key"_s))
        return std::nullopt;
    const QVariant key = c.scalar(u"SELECT db_scope_key FROM app_settings WHERE id = 1"_s);
    return key.isNull() ? std::nullopt : std::optional<QString>(key.toString());
}

const QString kKeptPrefix = u"kept_"_s;
const QString kIdsTable = u"aside_ids"_s;
const QString kCompanyTable = u"aside_company"_s;

DeviceRowsAside::RecordTableOf& asideRecordTableOf()
{
    static DeviceRowsAside::RecordTableOf fn;
    return fn;
}

DeviceRowsAside::PutBackPayloadOf& asidePutBackPayloadOf()
{
    static DeviceRowsAside::PutBackPayloadOf fn;
    return fn;
}

const TableMeta* asideMetaOf(const QString& table)
{
    for (const TableMeta* t : allTableMetas())
        if (t->sqlName == table)
            return t;
    return nullptr;
}

// The table a column refers to ("REFERENCES products (id)"), or "".
QString asideReferencedTable(const ColumnMeta& col)
{
    static const QRegularExpression ref(u"REFERENCES\\s+\"?(\\w+)\"?"_s, QRegularExpression::CaseInsensitiveOption);
    const auto m = ref.match(col.constraint.toString());
    if (m.hasMatch())
        return m.captured(1);
    // Columns that name a record without declaring it (parties are rows of customers).
    static const QHash<QString, QString> named{{u"customer_id"_s, u"customers"_s}, {u"supplier_id"_s, u"customers"_s},
        {u"contact_id"_s, u"customers"_s}, {u"product_id"_s, u"products"_s}, {u"warehouse_id"_s, u"warehouses"_s},
        {u"batch_id"_s, u"batches"_s}};
    return col.type == ColumnType::Integer ? named.value(col.sqlName.toString()) : QString();
}

QString asideIdList(const QSet<qint64>& ids)
{
    QStringList parts;
    for (const qint64 id : ids)
        parts << QString::number(id);
    return parts.join(u',');
}

// The rows a set-aside copy keeps besides the outbox: the records its rows are about
// and their lines, by table and local id.
QMap<QString, QSet<qint64>> asideKeptRecords(DbConnection& c)
{
    QMap<QString, QSet<qint64>> out;
    const auto& tableOf = asideRecordTableOf();
    if (!tableOf || !c.tableExists(u"sync_queues"_s))
        return out;
    for (const SqlRow& r : c.query(u"SELECT DISTINCT entity_type, local_id FROM sync_queues WHERE is_synced = 0 "
                                   u"AND local_id IS NOT NULL"_s)) {
        const auto table = tableOf(r.value(u"entity_type"_s).toString());
        if (!table || !c.tableExists(*table) || !c.columnNames(*table).contains(u"id"_s))
            continue;
        const qint64 id = r.value(u"local_id"_s).toLongLong();
        if (c.scalar(u"SELECT count(*) FROM \""_s + *table + u"\" WHERE id = ?"_s, {id}).toInt() > 0)
            out[*table].insert(id);
    }
    for (const auto& [record, line] : DeviceRowsAside::lineTables()) {
        if (!out.contains(record) || !c.tableExists(line.first))
            continue;
        for (const SqlRow& r : c.query(u"SELECT id FROM \""_s + line.first + u"\" WHERE \""_s + line.second + u"\" IN ("_s
                 + asideIdList(out.value(record)) + u')'))
            out[line.first].insert(r.value(u"id"_s).toLongLong());
    }
    return out;
}

} // namespace

void DeviceRowsAside::setRecordTableOf(RecordTableOf fn)
{
    asideRecordTableOf() = std::move(fn);
}

void DeviceRowsAside::setPutBackPayloadOf(PutBackPayloadOf fn)
{
    asidePutBackPayloadOf() = std::move(fn);
}

const std::vector<std::pair<QString, std::pair<QString, QString>>>& DeviceRowsAside::lineTables()
{
    static const std::vector<std::pair<QString, std::pair<QString, QString>>> lines{
        {u"invoices"_s, {u"invoice_items"_s, u"invoice_id"_s}},
        {u"purchases"_s, {u"purchase_items"_s, u"purchase_id"_s}},
        {u"quotations"_s, {u"quotation_items"_s, u"quotation_id"_s}},
        {u"sales_orders"_s, {u"sales_order_items"_s, u"sales_order_id"_s}},
        {u"purchase_orders"_s, {u"purchase_order_items"_s, u"purchase_order_id"_s}},
        {u"goods_received_notes"_s, {u"grn_items"_s, u"grn_id"_s}},
        {u"stock_adjustments"_s, {u"stock_adjustment_items"_s, u"adjustment_id"_s}},
        {u"bills"_s, {u"bill_items"_s, u"bill_id"_s}},
    };
    return lines;
}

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
    const QMap<QString, QSet<qint64>> records = outbox ? asideKeptRecords(c) : QMap<QString, QSet<qint64>>{};
    out.company = asideOpenCompany(c);
    out.path = asidePathFor(c, now);
    // Made empty and the owner's alone before SQLite writes to it (it keeps the mode of a
    // file that is there, and its journal takes the same): like the database itself.
    PrivateFiles::write(out.path, {});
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
        // The records the outbox rows are about, with their lines, and the server ids of
        // every record they link to: what the put-back needs to tie them again.
        c.executeScript(u"CREATE TABLE "_s + kAsideSchema + u'.' + kCompanyTable + u" (scope_key TEXT)"_s);
        if (out.company)
            c.execute(u"INSERT INTO "_s + kAsideSchema + u'.' + kCompanyTable + u" (scope_key) VALUES (?)"_s, {*out.company});
        c.executeScript(u"CREATE TABLE "_s + kAsideSchema + u'.' + kIdsTable + u" (tbl TEXT, old_id INTEGER, remote_id TEXT)"_s);
        QMap<QString, QSet<qint64>> linked = records;
        auto noteLinks = [&](const QString& table, const QString& where) {
            const TableMeta* meta = asideMetaOf(table);
            if (!meta)
                return;
            for (const ColumnMeta& col : meta->columns) {
                const QString target = asideReferencedTable(col);
                if (target.isEmpty() || !c.tableExists(target))
                    continue;
                for (const SqlRow& r : c.query(u"SELECT DISTINCT \""_s + col.sqlName.toString() + u"\" AS v FROM main.\""_s
                         + table + u"\" WHERE "_s + where))
                    if (!r.value(u"v"_s).isNull())
                        linked[target].insert(r.value(u"v"_s).toLongLong());
            }
        };
        for (auto it = records.cbegin(); it != records.cend(); ++it) {
            c.executeScript(u"CREATE TABLE "_s + kAsideSchema + u".\""_s + kKeptPrefix + it.key() + u"\" AS SELECT * FROM main.\""_s
                + it.key() + u"\" WHERE id IN ("_s + asideIdList(it.value()) + u')');
            noteLinks(it.key(), u"id IN ("_s + asideIdList(it.value()) + u')');
        }
        for (const QString& t : tables)
            noteLinks(t, u"1"_s);
        for (const auto& [t, where] : partly)
            noteLinks(t, where);
        for (auto it = linked.cbegin(); it != linked.cend(); ++it)
            if (c.columnNames(it.key()).contains(u"remote_id"_s))
                c.executeScript(u"INSERT INTO "_s + kAsideSchema + u'.' + kIdsTable + u" (tbl, old_id, remote_id) SELECT '"_s
                    + it.key() + u"', id, remote_id FROM main.\""_s + it.key() + u"\" WHERE id IN ("_s + asideIdList(it.value())
                    + u')');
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
    known << u"sync_queues"_s << kIdsTable << kCompanyTable;
    for (const auto& entry : partlyLocalTables())
        known << entry.first;
    for (const TableMeta* t : allTableMetas())
        known << kKeptPrefix + t->sqlName.toString();
    // Only tables of ours are read back, under names from this file, not from the file read.
    for (const QString& t : known) {
        const bool present = c.scalar(u"SELECT count(*) FROM "_s + kAsideSchema
                                    + u".sqlite_master WHERE type = 'table' AND name = ?"_s,
                                  {t})
                                 .toInt()
            > 0;
        if (present)
            out[t] = c.query(u"SELECT * FROM "_s + kAsideSchema + u".\""_s + t + u"\" ORDER BY rowid"_s);
    }
    return out;
}

QString DeviceRowsAside::latestFile(const QString& databasePath)
{
    const QFileInfo db(databasePath);
    if (databasePath.isEmpty())
        return {};
    const QStringList files = asideFilesInOrder(QDir(db.absolutePath()), db.fileName());
    return files.isEmpty() ? QString() : QDir(db.absolutePath()).filePath(files.last());
}

std::vector<SetAsideRows> DeviceRowsAside::files(DbConnection& c, const QString& databasePath)
{
    std::vector<SetAsideRows> out;
    const QFileInfo db(databasePath);
    if (databasePath.isEmpty())
        return out;
    const std::optional<QString> company = asideOpenCompany(c);
    const QDir dir(db.absolutePath());
    for (const QString& name : asideFilesInOrder(dir, db.fileName())) {
        SetAsideRows f;
        f.path = dir.filePath(name);
        if (asidePutBack(c, f.path)) {
            asideFinishPutBack(f.path);
            continue;
        }
        std::map<QString, std::vector<SqlRow>> kept;
        try {
            kept = read(c, f.path);
        } catch (...) {
            continue; // unreadable (another key): not this company's
        }
        // A file naming its company is offered to that company alone. One that names
        // none (written before files named it, or by a database that had no company
        // yet) may hold another company's rows: a database file can have been taken
        // over by another company since. It is listed as of no known company, never
        // put back with this company's files.
        if (const auto named = kept.find(kCompanyTable); named != kept.end() && !named->second.empty()) {
            f.company = named->second.front().value(u"scope_key"_s).toString();
            if (f.company != company)
                continue;
        }
        for (const auto& [table, rows] : kept) {
            if (table == kIdsTable || table == kCompanyTable || table.startsWith(kKeptPrefix) || rows.empty())
                continue;
            if (table == u"sync_queues"_s)
                for (const SqlRow& r : rows)
                    f.counts[r.value(u"entity_type"_s).toString()] += 1;
            else
                f.counts[table] += int(rows.size());
        }
        if (!f.counts.isEmpty())
            out.push_back(std::move(f));
    }
    return out;
}

int DeviceRowsAside::requeue(DbConnection& c, const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return 0;
    if (asidePutBack(c, path)) {
        asideFinishPutBack(path);
        return 0;
    }
    const auto kept = read(c, path);
    const auto rowsOf = [&](const QString& table) -> const std::vector<SqlRow>& {
        static const std::vector<SqlRow> none;
        const auto it = kept.find(table);
        return it == kept.end() ? none : it->second;
    };
    // A file naming another company holds that company's rows: never this database's,
    // however its path came here (a list read before a switch of company). It stays for
    // its own company. A file naming none goes back when asked for by itself.
    if (const auto& named = rowsOf(kCompanyTable); !named.empty())
        if (named.front().value(u"scope_key"_s).toString() != asideOpenCompany(c))
            return 0;
    const int queued = c.transaction([&](DbConnection& t) {
        // table → the kept local id → the id of the same record in this database.
        QHash<QString, QHash<qint64, qint64>> now;
        QHash<QString, QHash<qint64, QString>> serverIds;
        for (const SqlRow& r : rowsOf(kIdsTable))
            serverIds[r.value(u"tbl"_s).toString()].insert(r.value(u"old_id"_s).toLongLong(), r.value(u"remote_id"_s).toString());
        const auto relink = [&](const QString& table, const QVariant& old) -> QVariant {
            if (old.isNull())
                return {};
            const qint64 id = old.toLongLong();
            if (const auto it = now.value(table).constFind(id); it != now.value(table).constEnd())
                return *it;
            const QString remote = serverIds.value(table).value(id);
            if (!remote.isEmpty() && t.tableExists(table))
                for (const SqlRow& r : t.query(u"SELECT id FROM \""_s + table + u"\" WHERE remote_id = ? LIMIT 1"_s, {remote}))
                    return r.value(u"id"_s);
            return {};
        };
        // Inserts a kept row anew (its links tied again); gives its new id.
        const auto insertRow = [&](const QString& table, const SqlRow& r, const QSet<QString>& later) -> qint64 {
            const TableMeta* meta = asideMetaOf(table);
            const QStringList present = t.columnNames(table);
            QStringList names;
            QVariantList values;
            for (const QString& col : r.names()) {
                if (col == u"id"_s || !present.contains(col))
                    continue;
                QVariant v = r.value(col);
                const ColumnMeta* cm = meta ? meta->column(col) : nullptr;
                if (cm && !asideReferencedTable(*cm).isEmpty() && !v.isNull()) {
                    const QString target = asideReferencedTable(*cm);
                    v = later.contains(target) && cm->nullable ? QVariant() : relink(target, v);
                    // A link that finds nothing here: empty where it may be, else 0, and
                    // the row keeps the name it carries.
                    if (v.isNull() && cm && !cm->nullable)
                        v = 0;
                }
                names << u'"' + col + u'"';
                values << v;
            }
            QStringList marks;
            for (qsizetype i = 0; i < names.size(); ++i)
                marks << u"?"_s;
            t.execute(u"INSERT INTO \""_s + table + u"\" ("_s + names.join(u',') + u") VALUES ("_s + marks.join(u',') + u')',
                values);
            return t.lastInsertRowId();
        };

        // Which outbox rows go back (one the outbox holds already stays out), and so
        // which kept records: theirs, and the kept records those link to.
        const auto& tableOf = asideRecordTableOf();
        // The records this device deleted since (by table and server id): neither they nor
        // their edits come back, the delete being the user's last word. Put back, such an
        // edit had no record here, and when the server refused it nobody could open
        // anything to correct.
        QSet<QString> deletedHere;
        if (tableOf)
            for (const SqlRow& d : t.query(u"SELECT entity_type, payload FROM sync_queues WHERE operation = 'DELETE'"_s)) {
                const QString remote = QJsonDocument::fromJson(d.value(u"payload"_s).toString().toUtf8()).object().value(u"remoteId"_s).toString();
                if (const auto table = tableOf(d.value(u"entity_type"_s).toString()); table && !remote.isEmpty())
                    deletedHere.insert(*table + u'\n' + remote);
            }
        // So are the records whose DELETE goes back with the file: an edit before its
        // record's DELETE is moot, and one refused would stay with no record behind it.
        if (tableOf)
            for (const SqlRow& d : rowsOf(u"sync_queues"_s)) {
                if (d.value(u"operation"_s).toString() != u"DELETE"_s)
                    continue;
                const auto table = tableOf(d.value(u"entity_type"_s).toString());
                QString remote = QJsonDocument::fromJson(d.value(u"payload"_s).toString().toUtf8()).object().value(u"remoteId"_s).toString();
                if (remote.isEmpty() && table && !d.value(u"local_id"_s).isNull())
                    remote = serverIds.value(*table).value(d.value(u"local_id"_s).toLongLong());
                if (table && !remote.isEmpty())
                    deletedHere.insert(*table + u'\n' + remote);
            }
        std::vector<bool> goesBack;
        QHash<QString, QSet<qint64>> wanted;
        for (const SqlRow& r : rowsOf(u"sync_queues"_s)) {
            const QString requestId = r.value(u"client_request_id"_s).toString();
            const bool present = requestId.isEmpty()
                ? t.scalar(u"SELECT EXISTS(SELECT 1 FROM sync_queues WHERE operation = ? AND entity_type = ? "
                           u"AND payload = ?)"_s,
                       {r.value(u"operation"_s), r.value(u"entity_type"_s), r.value(u"payload"_s)})
                      .toBool()
                : t.scalar(u"SELECT EXISTS(SELECT 1 FROM sync_queues WHERE client_request_id = ?)"_s, {requestId}).toBool();
            goesBack.push_back(!present);
            if (!present && tableOf && !r.value(u"local_id"_s).isNull())
                if (const auto table = tableOf(r.value(u"entity_type"_s).toString()))
                    wanted[*table].insert(r.value(u"local_id"_s).toLongLong());
        }
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& [name, rows] : kept) {
                if (!name.startsWith(kKeptPrefix))
                    continue;
                const QString table = name.mid(kKeptPrefix.size());
                const TableMeta* meta = asideMetaOf(table);
                if (!meta)
                    continue;
                for (const SqlRow& r : rows) {
                    if (!wanted.value(table).contains(r.value(u"id"_s).toLongLong()))
                        continue;
                    for (const ColumnMeta& col : meta->columns) {
                        const QString target = asideReferencedTable(col);
                        const QVariant v = r.value(col.sqlName.toString());
                        if (target.isEmpty() || v.isNull() || !kept.count(kKeptPrefix + target)
                            || wanted.value(target).contains(v.toLongLong()))
                            continue;
                        wanted[target].insert(v.toLongLong());
                        grew = true;
                    }
                }
            }
        }

        // The records first (a record the pull brought back is taken as it is), their
        // links to one another tied once all are in, then their lines.
        QSet<QString> lineTableNames;
        for (const auto& entry : lineTables())
            lineTableNames.insert(entry.second.first);
        QSet<QString> recordTables;
        for (const auto& [name, rows] : kept)
            if (name.startsWith(kKeptPrefix) && !lineTableNames.contains(name.mid(kKeptPrefix.size())))
                recordTables.insert(name.mid(kKeptPrefix.size()));
        std::vector<std::tuple<QString, qint64, SqlRow>> inserted;
        QHash<QString, QSet<qint64>> fresh; // the kept ids of the records inserted anew
        for (const QString& table : recordTables) {
            if (!t.tableExists(table))
                continue;
            for (const SqlRow& r : rowsOf(kKeptPrefix + table)) {
                const qint64 old = r.value(u"id"_s).toLongLong();
                if (!wanted.value(table).contains(old))
                    continue;
                const QString remote = r.value(u"remote_id"_s).toString();
                if (!remote.isEmpty()) {
                    const auto found = t.query(u"SELECT id FROM \""_s + table + u"\" WHERE remote_id = ? LIMIT 1"_s, {remote});
                    if (!found.empty()) {
                        now[table].insert(old, found.front().value(u"id"_s).toLongLong());
                        continue;
                    }
                    if (deletedHere.contains(table + u'\n' + remote))
                        continue;
                }
                const qint64 id = insertRow(table, r, recordTables);
                now[table].insert(old, id);
                fresh[table].insert(old);
                inserted.emplace_back(table, id, r);
            }
        }
        for (const auto& [table, id, r] : inserted) {
            const TableMeta* meta = asideMetaOf(table);
            if (!meta)
                continue;
            for (const ColumnMeta& col : meta->columns) {
                const QString target = asideReferencedTable(col);
                if (target.isEmpty() || !recordTables.contains(target) || !col.nullable)
                    continue;
                const QVariant v = relink(target, r.value(col.sqlName.toString()));
                if (!v.isNull())
                    t.execute(u"UPDATE \""_s + table + u"\" SET \""_s + col.sqlName.toString() + u"\" = ? WHERE id = ?"_s, {v, id});
            }
        }
        for (const auto& [record, line] : lineTables()) {
            if (!t.tableExists(line.first))
                continue;
            for (const SqlRow& r : rowsOf(kKeptPrefix + line.first)) {
                if (!fresh.value(record).contains(r.value(line.second).toLongLong()))
                    continue; // its document is here already, lines and all
                if (!r.value(u"remote_id"_s).toString().isEmpty()
                    && t.scalar(u"SELECT count(*) FROM \""_s + line.first + u"\" WHERE remote_id = ?"_s, {r.value(u"remote_id"_s)}).toInt() > 0)
                    continue;
                now[line.first].insert(r.value(u"id"_s).toLongLong(), insertRow(line.first, r, {}));
            }
        }

        int n = 0;
        size_t at = 0;
        for (const SqlRow& r : rowsOf(u"sync_queues"_s)) {
            if (!goesBack[at++])
                continue;
            const QString requestId = r.value(u"client_request_id"_s).toString();
            // The record it is about, as it is in this database now; none when it was
            // not kept (the server's copy comes home through the pull).
            QVariant localId;
            if (tableOf && !r.value(u"local_id"_s).isNull())
                if (const auto table = tableOf(r.value(u"entity_type"_s).toString()))
                    localId = relink(*table, r.value(u"local_id"_s));
            QString payload = r.value(u"payload"_s).toString();
            // Products named by local id inside the payload.
            QJsonObject body = QJsonDocument::fromJson(payload.toUtf8()).object();
            bool changed = false;
            if (const QJsonValue p = body.value(u"_productLocalId"_s); p.isDouble()) {
                const QVariant id = relink(u"products"_s, qint64(p.toDouble()));
                body.insert(u"_productLocalId"_s, id.isNull() ? QJsonValue() : QJsonValue(id.toLongLong()));
                changed = true;
            }
            if (const QJsonValue list = body.value(u"_stockProductIds"_s); list.isArray()) {
                QJsonArray ids;
                for (const QJsonValue& p : list.toArray())
                    if (const QVariant id = relink(u"products"_s, qint64(p.toDouble())); !id.isNull())
                        ids.append(id.toLongLong());
                body.insert(u"_stockProductIds"_s, ids);
                changed = true;
            }
            // And the products of its lines, named by local id until they have server ids.
            const auto relinkProduct = [&](QJsonObject& o) {
                const QJsonValue p = o.value(u"productLocalId"_s);
                if (!p.isDouble())
                    return false;
                const QVariant id = relink(u"products"_s, qint64(p.toDouble()));
                if (id.isNull()) {
                    // Gone here: a product the server knew is named by its server id (as a
                    // queued DELETE names it), any other line goes by its name.
                    o.remove(u"productLocalId"_s);
                    const QString remote = serverIds.value(u"products"_s).value(qint64(p.toDouble()));
                    const QJsonValue named = o.value(u"productId"_s);
                    if (!remote.isEmpty() && !named.isDouble() && named.toString().isEmpty())
                        o.insert(u"productId"_s, remote);
                } else
                    o.insert(u"productLocalId"_s, id.toLongLong());
                return true;
            };
            changed = relinkProduct(body) || changed;
            if (body.value(u"items"_s).isArray()) {
                QJsonArray items = body.value(u"items"_s).toArray();
                bool any = false;
                for (qsizetype i = 0; i < items.size(); ++i) {
                    QJsonObject item = items.at(i).toObject();
                    if (items.at(i).isObject() && relinkProduct(item)) {
                        items.replace(i, item);
                        any = true;
                    }
                }
                if (any) {
                    body.insert(u"items"_s, items);
                    changed = true;
                }
            }
            // An edit of a record deleted here, since or in the file, stays out.
            if (const QString op = r.value(u"operation"_s).toString(); op != u"CREATE"_s && op != u"DELETE"_s && tableOf)
                if (const auto table = tableOf(r.value(u"entity_type"_s).toString())) {
                    QString remote = body.value(u"remoteId"_s).toString();
                    if (remote.isEmpty() && !r.value(u"local_id"_s).isNull())
                        remote = serverIds.value(*table).value(r.value(u"local_id"_s).toLongLong());
                    if (!remote.isEmpty() && deletedHere.contains(*table + u'\n' + remote))
                        continue;
                }
            if (changed)
                payload = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
            if (const auto& putBack = asidePutBackPayloadOf())
                payload = putBack(r, payload);
            t.execute(u"INSERT INTO sync_queues (operation, entity_type, local_id, payload, client_request_id, "
                      u"created_at, is_synced, status, retry_count) VALUES (?, ?, ?, ?, ?, ?, 0, 'pending', 0)"_s,
                {r.value(u"operation"_s), r.value(u"entity_type"_s), localId, payload,
                    requestId.isEmpty() ? QVariant() : QVariant(requestId), r.value(u"created_at"_s)});
            ++n;
        }

        // The rows that were this device's alone.
        QStringList own = localOnlyTables();
        for (const auto& entry : partlyLocalTables())
            own << entry.first;
        for (const QString& table : own) {
            if (!t.tableExists(table))
                continue;
            for (const SqlRow& r : rowsOf(table)) {
                insertRow(table, r, {});
                ++n;
            }
        }
        if (t.tableExists(kPutBackTable))
            t.execute(u"INSERT OR REPLACE INTO "_s + kPutBackTable + u" (key, value) VALUES (?, ?)"_s,
                {asidePutBackKey(path), QString::number(n)});
        return n;
    });
    asideFinishPutBack(path);
    return queued;
}

} // namespace brovan
