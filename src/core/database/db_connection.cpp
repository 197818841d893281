#include "core/database/db_connection.h"

#include <QVarLengthArray>
#include <bit>

#include "core/utils/search_text.h"

#include "core/database/db_encryption.h"
#include "core/database/db_rollbacks.h"

#include <atomic>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
std::atomic<quint64> dbRollbacksSoFar{0};
} // namespace

quint64 dbRollbackGeneration()
{
    return dbRollbacksSoFar.load();
}


namespace {
constexpr int kMaxCachedStatements = 256;

bool isInternalTable(const char* name)
{
    return !name || qstrncmp(name, "sqlite_", 7) == 0;
}

// search_fold(text): the search's fold of a text (normText), so that a query over the
// table finds what the in-memory searches find; NULL stays NULL.
void searchFoldFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int size = sqlite3_value_bytes(argv[0]);
    const std::string folded = normTextUtf8(std::string_view(text ? text : "", text ? size_t(size) : 0));
    sqlite3_result_text(ctx, folded.data(), int(folded.size()), SQLITE_TRANSIENT);
}

} // namespace

DbConnection::~DbConnection()
{
    close();
}

void DbConnection::open(const QString& path, const std::optional<QString>& key, const QStringList& cipherSettings)
{
    close();
    sqlite3* db = nullptr;
    const QByteArray file = path.toUtf8();
    // Only the database worker ever touches this connection, so the engine's own lock
    // around every call (three per column read) is dropped: it was a quarter of the
    // time a 1,000-row read took.
    const int rc = sqlite3_open_v2(
        file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw DatabaseError(DatabaseError::Kind::Engine, u"cannot open the database file: "_s + msg, rc);
    }
    m_db = db;
    m_path = path;
    sqlite3_extended_result_codes(m_db, 1);
    if (key) {
        // The key statement's text is never part of an error message.
        char* err = nullptr;
        const QByteArray sql = (u"PRAGMA key = "_s + DbEncryption::sqlLiteral(*key)).toUtf8();
        const int krc = sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &err);
        sqlite3_free(err);
        if (krc != SQLITE_OK) {
            close();
            throw DatabaseError(DatabaseError::Kind::Engine, u"the database key could not be set"_s, krc);
        }
        // Their outcome shows in the first read, which the caller makes.
        for (const QString& setting : cipherSettings)
            sqlite3_exec(m_db, setting.toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    // A page cache of up to 64 MiB: repeated searches over a large catalogue then read
    // decrypted pages from memory instead of decrypting them again (the default 2 MiB
    // holds a fraction of 100,000 products). It only grows as pages are read.
    sqlite3_exec(m_db, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(m_db, "search_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
        &searchFoldFunction, nullptr, nullptr, nullptr);
    sqlite3_set_authorizer(m_db, &DbConnection::authorizer, this);
    sqlite3_update_hook(m_db, &DbConnection::updateHook, this);
    sqlite3_rollback_hook(m_db, &DbConnection::rollbackHook, this);
}

void DbConnection::close()
{
    if (!m_db)
        return;
    clearCache();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_depth = 0;
    m_lost.reset();
    m_pendingWrites.clear();
    m_rootTables.clear();
    m_rootSchema = -1;
}

void DbConnection::clearCache()
{
    for (auto* c : std::as_const(m_cache)) {
        if (c->inUse)
            continue; // finalised by its handle's owner when it is released
        sqlite3_finalize(c->stmt);
        delete c;
    }
    m_cache.clear();
    m_byHandle.clear();
}

Statement DbConnection::prepare(const QString& sql)
{
    if (!m_db)
        throw DatabaseError(DatabaseError::Kind::Closed, u"the database is not open"_s);
    refuseWhileLost();
    auto it = m_cache.constFind(sql);
    if (it != m_cache.constEnd() && !(*it)->inUse) {
        (*it)->inUse = true;
        return Statement(this, (*it)->stmt, &(*it)->info, false);
    }
    auto info = std::make_unique<StatementInfo>();
    m_collecting = info.get();
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare16_v2(m_db, sql.utf16(), int(sql.size() * 2), &stmt, nullptr);
    m_collecting = nullptr;
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throwError(rc);
    }
    if (sqlite3_stmt_readonly(stmt) && sqlite3_column_count(stmt) > 0)
        collectOpenedTables(sql, *info);
    if (it != m_cache.constEnd()) // the cached one is busy (a nested use of the same SQL)
        return Statement(this, stmt, info.release(), true);
    if (m_cache.size() >= kMaxCachedStatements) {
        bool busy = false;
        for (auto* c : std::as_const(m_cache))
            busy = busy || c->inUse;
        if (!busy)
            clearCache();
        else
            return Statement(this, stmt, info.release(), true);
    }
    auto* c = new Cached{stmt, std::move(*info), true};
    m_cache.insert(sql, c);
    m_byHandle.insert(stmt, c);
    return Statement(this, stmt, &c->info, false);
}

// The authorizer names a table only through the columns that a statement reads, so
// "SELECT count(*) FROM t" (no column) would leave a live count blind to writes to t.
// The compiled program opens a cursor on every table or index it reads; their root
// pages name the tables.
void DbConnection::collectOpenedTables(const QString& sql, StatementInfo& info)
{
    const QString text = u"EXPLAIN "_s + sql;
    sqlite3_stmt* ex = nullptr;
    if (sqlite3_prepare16_v2(m_db, text.utf16(), int(text.size() * 2), &ex, nullptr) != SQLITE_OK) {
        sqlite3_finalize(ex);
        return;
    }
    QList<int> roots;
    while (sqlite3_step(ex) == SQLITE_ROW) {
        const auto* op = reinterpret_cast<const char*>(sqlite3_column_text(ex, 1));
        // Columns: addr, opcode, p1, p2 (root page), p3 (database, 0 for main), ...
        if (op && (qstrcmp(op, "OpenRead") == 0 || qstrcmp(op, "ReopenIdx") == 0) && sqlite3_column_int(ex, 4) == 0)
            roots << sqlite3_column_int(ex, 3);
    }
    sqlite3_finalize(ex);
    if (roots.isEmpty())
        return;
    sqlite3_stmt* version = nullptr;
    int schema = -1;
    if (sqlite3_prepare_v2(m_db, "PRAGMA schema_version", -1, &version, nullptr) == SQLITE_OK
        && sqlite3_step(version) == SQLITE_ROW)
        schema = sqlite3_column_int(version, 0);
    sqlite3_finalize(version);
    if (schema != m_rootSchema) {
        m_rootTables.clear();
        sqlite3_stmt* master = nullptr;
        if (sqlite3_prepare_v2(m_db, "SELECT rootpage, tbl_name FROM sqlite_master WHERE rootpage > 0", -1, &master,
                nullptr)
            == SQLITE_OK)
            while (sqlite3_step(master) == SQLITE_ROW)
                m_rootTables.insert(sqlite3_column_int(master, 0),
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(master, 1))));
        sqlite3_finalize(master);
        m_rootSchema = schema;
    }
    for (int root : std::as_const(roots)) {
        const QString table = m_rootTables.value(root);
        if (!table.isEmpty() && !table.startsWith(u"sqlite_"_s))
            info.reads.insert(table);
    }
}

void DbConnection::releaseCached(sqlite3_stmt* stmt)
{
    if (auto* c = m_byHandle.value(stmt))
        c->inUse = false;
}

int DbConnection::execute(const QString& sql, const QVariantList& args)
{
    Statement st = prepare(sql);
    st.bindAll(args);
    st.run();
    return changes();
}

void DbConnection::executeScript(const QString& sql)
{
    if (!m_db)
        throw DatabaseError(DatabaseError::Kind::Closed, u"the database is not open"_s);
    refuseWhileLost();
    char* err = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_exec(m_db, text.constData(), nullptr, nullptr, &err);
    const QString msg = err ? QString::fromUtf8(err) : QString();
    sqlite3_free(err);
    if (rc != SQLITE_OK) {
        const DatabaseError error(
            DatabaseError::Kind::Engine, msg.isEmpty() ? QString::fromUtf8(sqlite3_errstr(rc)) : msg, rc);
        noteFailure(error);
        throw error;
    }
    if (sqlite3_get_autocommit(m_db))
        m_committedWrites.unite(std::exchange(m_pendingWrites, {}));
}

std::vector<SqlRow> DbConnection::query(const QString& sql, const QVariantList& args)
{
    Statement st = prepare(sql);
    st.bindAll(args);
    std::vector<SqlRow> rows;
    while (st.step())
        rows.push_back(st.row());
    return rows;
}

QVariant DbConnection::scalar(const QString& sql, const QVariantList& args)
{
    Statement st = prepare(sql);
    st.bindAll(args);
    if (!st.step())
        return QVariant();
    QVariant v = st.value(0);
    while (st.step()) { }
    return v;
}

qint64 DbConnection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int DbConnection::changes() const
{
    return sqlite3_changes(m_db);
}

int DbConnection::userVersion()
{
    return int(scalar(u"PRAGMA user_version"_s).toLongLong());
}

void DbConnection::setUserVersion(int v)
{
    executeScript(u"PRAGMA user_version = "_s + QString::number(v));
}

bool DbConnection::tableExists(const QString& name)
{
    return scalar(u"SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"_s, {name}).toLongLong() > 0;
}

QStringList DbConnection::columnNames(const QString& table)
{
    // No table-valued pragma functions on this SQLite: the pragma itself, with the
    // (internal) table name quoted as an identifier.
    QString quoted = table;
    quoted.replace(u'"', u"\"\""_s);
    QStringList names;
    for (const auto& row : query(u"PRAGMA table_info(\""_s + quoted + u"\")"_s))
        names << row.value(u"name"_s).toString();
    return names;
}

bool DbConnection::inTransaction() const
{
    return m_db && !sqlite3_get_autocommit(m_db);
}

void DbConnection::beginLevel()
{
    if (m_depth == 0)
        executeScript(u"BEGIN"_s);
    else
        executeScript(u"SAVEPOINT s"_s + QString::number(m_depth));
    ++m_depth;
}

void DbConnection::noteFailure(const DatabaseError& error)
{
    // A full disk or an I/O error during a statement may make the engine roll back the
    // whole transaction, not just the statement (a one-row INSERT keeps no statement
    // journal to undo it alone). Our levels are still open then, but the connection is
    // back in autocommit: the savepoints are gone, and whatever the caller ran next
    // would be committed at once, on its own.
    if (m_depth > 0 && !m_lost && m_db && sqlite3_get_autocommit(m_db))
        m_lost = error;
}

void DbConnection::refuseWhileLost() const
{
    if (m_lost && m_depth > 0)
        throw *m_lost;
}

void DbConnection::endLevel(bool commit)
{
    // The engine has rolled the transaction back already: there is no savepoint to
    // release nor anything to commit. The level ends; a commit asked for fails with
    // the engine's reason, also where the caller went on past the failed statement.
    if (m_lost && m_depth > 0) {
        const DatabaseError error = *m_lost;
        if (--m_depth == 0)
            m_lost.reset();
        if (commit)
            throw error;
        return;
    }
    // A COMMIT the engine refused (the file locked by another connection, a full disk)
    // has rolled back and ended its level already; the transaction's own clean-up then
    // finds no level left. Counting it again would take the depth below zero and name a
    // savepoint "s-1" in every later transaction of this connection.
    if (m_depth == 0) {
        if (inTransaction())
            executeScript(u"ROLLBACK"_s);
        return;
    }
    --m_depth;
    if (m_depth == 0) {
        if (commit) {
            try {
                executeScript(u"COMMIT"_s);
            } catch (...) {
                if (inTransaction())
                    executeScript(u"ROLLBACK"_s);
                throw;
            }
        } else if (inTransaction()) {
            executeScript(u"ROLLBACK"_s);
        }
        return;
    }
    const QString name = u"s"_s + QString::number(m_depth);
    if (!commit) {
        executeScript(u"ROLLBACK TO "_s + name);
        dbRollbacksSoFar.fetch_add(1); // the rollback hook does not fire for a savepoint
    }
    executeScript(u"RELEASE "_s + name);
}

int DbConnection::deleteWhere(const Table& table, const QString& where, const QVariantList& args)
{
    QString sql = u"DELETE FROM \""_s + table.actualTableName() + u'"';
    if (!where.isEmpty())
        sql += u" WHERE "_s + where;
    return execute(sql, args);
}

qint64 DbConnection::insertColumns(const TableMeta& meta, const ColumnValues& values, OnConflict onConflict)
{
    const ValidationResult r = Table::validateColumns(meta, values, true, {});
    if (!r.isValid())
        throwInvalid(r, Table::columnsText(meta, values));
    // A pull or a list refresh inserts tens of thousands of rows of the same columns:
    // the statement of a set of columns is written once (in the table's column order)
    // and each value is bound at its column's place.
    ColumnMask mask;
    QVarLengthArray<int, 64> at;
    bool repeated = false;
    for (const auto& [name, value] : values) {
        const int i = meta.columnIndex(name);
        if (i < 0)
            throw DatabaseError(
                DatabaseError::Kind::InvalidData, u"no column "_s + name + u" in "_s + meta.sqlName.toString());
        repeated = repeated || mask.test(i);
        mask.set(i);
        at.push_back(i);
    }
    if (!repeated) {
        auto& known = m_insertColumnsSql[onConflict == OnConflict::Fail ? 1 : 0];
        const auto key = qMakePair(&meta, mask);
        auto it = known.constFind(key);
        if (it == known.constEnd()) {
            const QString plain = insertSql(meta, mask); // "INSERT INTO …"
            it = known.insert(key, onConflict == OnConflict::Fail ? u"INSERT OR FAIL"_s + plain.mid(6) : plain);
        }
        Statement st = prepare(*it);
        const auto below = [&mask](int i) {
            const auto bits = [](quint64 w, int n) { return n <= 0 ? 0 : std::popcount(n >= 64 ? w : w & ((quint64(1) << n) - 1)); };
            return bits(mask.lo, i) + bits(mask.hi, i - 64);
        };
        for (qsizetype k = 0; k < values.size(); ++k)
            st.bind(below(at[k]) + 1, values.at(k).second);
        st.run();
        return lastInsertRowId();
    }
    // A column named twice: written as given, straight into one string.
    QString sql;
    sql.reserve(40 + meta.sqlName.size() + values.size() * 28);
    sql += onConflict == OnConflict::Fail ? u"INSERT OR FAIL INTO \""_s : u"INSERT INTO \""_s;
    sql += meta.sqlName;
    sql += u'"';
    if (values.isEmpty()) {
        sql += u" DEFAULT VALUES"_s;
    } else {
        sql += u" ("_s;
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QString& name = values.at(i).first;
            if (meta.columnIndex(name) < 0)
                throw DatabaseError(DatabaseError::Kind::InvalidData,
                    u"no column "_s + name + u" in "_s + meta.sqlName.toString());
            if (i > 0)
                sql += u", "_s;
            sql += u'"';
            sql += name;
            sql += u'"';
        }
        sql += u") VALUES (?"_s;
        for (qsizetype i = 1; i < values.size(); ++i)
            sql += u", ?"_s;
        sql += u')';
    }
    Statement st = prepare(sql);
    for (qsizetype i = 0; i < values.size(); ++i)
        st.bind(int(i + 1), values.at(i).second);
    st.run();
    return lastInsertRowId();
}

int DbConnection::updateColumns(const TableMeta& meta, const ColumnValues& values, const QString& where,
    const QVariantList& args, OnConflict onConflict)
{
    const ValidationResult r = Table::validateColumns(meta, values, false, {});
    if (!r.isValid())
        throwInvalid(r, Table::columnsText(meta, values));
    if (values.isEmpty())
        return 0;
    QStringList sets;
    QVariantList all;
    for (const auto& [name, value] : values) {
        if (meta.columnIndex(name) < 0)
            throw DatabaseError(DatabaseError::Kind::InvalidData,
                u"no column "_s + name + u" in "_s + meta.sqlName.toString());
        sets << u'"' + name + u"\" = ?"_s;
        all << value;
    }
    all += args;
    return execute((onConflict == OnConflict::Fail ? u"UPDATE OR FAIL \""_s : u"UPDATE \""_s) + meta.sqlName.toString()
            + u"\" SET "_s + sets.join(u", "_s) + u" WHERE "_s + where,
        all);
}

QString DbConnection::selectSql(const TableMeta& meta, const QString& tail)
{
    QString sql = u"SELECT "_s + meta.quotedColumnList() + u" FROM \""_s + meta.sqlName.toString() + u'"';
    if (!tail.isEmpty())
        sql += u' ' + tail;
    return sql;
}

QString DbConnection::updateSql(const TableMeta& meta, const ColumnMask& mask, const QString& where)
{
    QStringList sets;
    for (size_t i = 0; i < meta.columns.size(); ++i)
        if (mask.test(int(i)))
            sets << u'"' + meta.columns[i].sqlName.toString() + u"\" = ?"_s;
    QString sql = u"UPDATE \""_s + meta.sqlName.toString() + u"\" SET "_s + sets.join(u", "_s);
    if (!where.isEmpty())
        sql += u" WHERE "_s + where;
    return sql;
}

QString DbConnection::insertSql(const TableMeta& meta, const ColumnMask& mask)
{
    QStringList names, marks;
    for (size_t i = 0; i < meta.columns.size(); ++i)
        if (mask.test(int(i))) {
            names << u'"' + meta.columns[i].sqlName.toString() + u'"';
            marks << u"?"_s;
        }
    const QString table = u'"' + meta.sqlName.toString() + u'"';
    if (names.isEmpty())
        return u"INSERT INTO "_s + table + u" DEFAULT VALUES"_s;
    return u"INSERT INTO "_s + table + u" ("_s + names.join(u", "_s) + u") VALUES ("_s + marks.join(u", "_s) + u')';
}

Statement DbConnection::insertStatement(const TableMeta& meta, const ColumnMask& mask)
{
    const auto key = qMakePair(&meta, mask);
    auto it = m_insertSql.constFind(key);
    if (it == m_insertSql.constEnd())
        it = m_insertSql.insert(key, insertSql(meta, mask));
    return prepare(*it);
}

QSet<QString> DbConnection::takeCommittedTables()
{
    return std::exchange(m_committedWrites, {});
}

QSet<QString> DbConnection::takeReadTables()
{
    return std::exchange(m_reads, {});
}

void DbConnection::noteRead(const StatementInfo& info)
{
    if (!info.reads.isEmpty())
        m_reads.unite(info.reads);
}

void DbConnection::noteStatementDone(const StatementInfo& info)
{
    if (!info.deletes.isEmpty())
        m_pendingWrites.unite(info.deletes);
    if (sqlite3_get_autocommit(m_db))
        m_committedWrites.unite(std::exchange(m_pendingWrites, {}));
}

void DbConnection::throwError(int rc, const QString& context)
{
    QString msg = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (!context.isEmpty())
        msg = context + u": "_s + msg;
    const DatabaseError error(DatabaseError::Kind::Engine, msg, rc);
    noteFailure(error);
    throw error;
}

void DbConnection::throwInvalid(const ValidationResult& r, const QString& recordText)
{
    ValidationResult withText(recordText);
    for (const auto& [field, text] : r.failures())
        withText.add(field, text);
    throw DatabaseError(DatabaseError::Kind::InvalidData, withText.message());
}

int DbConnection::authorizer(void* self, int action, const char* a, const char*, const char*, const char*)
{
    auto* conn = static_cast<DbConnection*>(self);
    if (!conn->m_collecting || isInternalTable(a))
        return SQLITE_OK;
    if (action == SQLITE_READ)
        conn->m_collecting->reads.insert(QString::fromUtf8(a));
    else if (action == SQLITE_DELETE)
        conn->m_collecting->deletes.insert(QString::fromUtf8(a));
    return SQLITE_OK;
}

void DbConnection::updateHook(void* self, int, const char*, const char* table, long long)
{
    auto* conn = static_cast<DbConnection*>(self);
    if (!isInternalTable(table))
        conn->m_pendingWrites.insert(QString::fromUtf8(table));
}

void DbConnection::rollbackHook(void* self)
{
    static_cast<DbConnection*>(self)->m_pendingWrites.clear();
    dbRollbacksSoFar.fetch_add(1);
}

} // namespace brovan
