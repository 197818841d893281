#pragma once

#include "core/database/database_error.h"
#include "core/database/sql_row.h"
#include "core/database/statement.h"
#include "core/database/table.h"
#include "core/database/table_meta.h"
#include "core/database/validation_result.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <algorithm>
#include <optional>
#include <type_traits>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace brovan {

// The one SQLCipher connection, used only on the database worker thread. Everything
// that touches the file runs here, synchronously: statements (prepared once and kept),
// typed reads and writes of the generated tables, transactions (nested ones become
// savepoints) and the record of which tables were read and written.
class DbConnection {
public:
    DbConnection() = default;
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Opens (or creates) the file; a key is set before any other statement.
    // `cipherSettings` run right after the key, before anything reads the file (the
    // engine's format settings, such as its migration from an older format).
    void open(const QString& path, const std::optional<QString>& key, const QStringList& cipherSettings = {});
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }
    sqlite3* handle() const { return m_db; }

    // --- plain SQL (values always bound) ---
    Statement prepare(const QString& sql);
    // Runs one statement; gives the number of rows it changed.
    int execute(const QString& sql, const QVariantList& args = {});
    // Runs several statements without values (schema scripts, transaction control).
    void executeScript(const QString& sql);
    std::vector<SqlRow> query(const QString& sql, const QVariantList& args = {});
    // The first column of the first row, or an invalid QVariant when there is none.
    QVariant scalar(const QString& sql, const QVariantList& args = {});
    qint64 lastInsertRowId() const;
    int changes() const;
    int userVersion();
    void setUserVersion(int v);
    bool tableExists(const QString& name);
    QStringList columnNames(const QString& table); // PRAGMA table_info

    // --- transactions ---
    // Runs fn(connection) as one transaction, or as a savepoint inside an open one.
    // An exception rolls it back and propagates. The level is ended once: a level
    // whose end itself fails (a refused COMMIT) has been ended by then.
    template <class F>
    auto transaction(F&& fn) -> std::invoke_result_t<F, DbConnection&>
    {
        using R = std::invoke_result_t<F, DbConnection&>;
        beginLevel();
        if constexpr (std::is_void_v<R>) {
            try {
                fn(*this);
            } catch (...) {
                endLevel(false);
                throw;
            }
            endLevel(true);
        } else {
            R r = [&]() -> R {
                try {
                    return fn(*this);
                } catch (...) {
                    endLevel(false);
                    throw;
                }
            }();
            endLevel(true);
            return r;
        }
    }
    void beginLevel();
    void endLevel(bool commit);
    int transactionDepth() const { return m_depth; }
    bool inTransaction() const;

    // --- typed access to the generated tables ---
    // Inserts a companion (absent columns take their defaults); gives the new rowid.
    template <class C>
    qint64 insert(const C& record)
    {
        ValidationResult r;
        record.check(r, true);
        if (!r.isValid())
            throwInvalid(r, record.toString());
        Statement st = insertStatement(C::Table::staticMeta(), record.mask());
        record.bind(st, 1);
        st.run();
        return lastInsertRowId();
    }
    // The table-first forms take a generated table as their first argument only, so a
    // companion followed by a condition text never resolves to them.
    template <class T, class C>
        requires requires { T::staticMeta(); }
    qint64 insert(const T&, const C& record)
    {
        return insert(record);
    }
    // Writes the present columns of the companion to the rows matching the condition
    // ("id = ?" with its values; plain "?" placeholders). Gives the rows changed.
    template <class C>
    int update(const C& record, const QString& where, const QVariantList& args = {})
    {
        ValidationResult r;
        record.check(r, false);
        if (!r.isValid())
            throwInvalid(r, record.toString());
        const ColumnMask mask = record.mask();
        if (mask.empty())
            return 0;
        Statement st = prepare(updateSql(C::Table::staticMeta(), mask, where));
        const int next = record.bind(st, 1);
        st.bindAll(args, next);
        st.run();
        return changes();
    }
    template <class T, class C>
        requires requires { T::staticMeta(); }
    int update(const T&, const C& record, const QString& where, const QVariantList& args = {})
    {
        return update(record, where, args);
    }
    // Inserts when no row has the record's primary key, else updates that row.
    template <class C>
    void insertOrUpdate(const C& record)
    {
        const TableMeta& m = C::Table::staticMeta();
        const ColumnValues cols = record.toColumns();
        QStringList conds;
        QVariantList keys;
        for (auto k : m.primaryKey) {
            auto it = std::find_if(cols.begin(), cols.end(), [&](const auto& p) { return p.first == k; });
            if (it == cols.end()) {
                insert(record);
                return;
            }
            conds << u'"' + k.toString() + QStringLiteral("\" = ?");
            keys << it->second;
        }
        const QString where = conds.join(QStringLiteral(" AND "));
        if (scalar(QStringLiteral("SELECT count(*) FROM \"") + m.sqlName.toString() + QStringLiteral("\" WHERE ")
                + where,
                keys)
                .toLongLong()
            > 0)
            update(record, where, keys);
        else
            insert(record);
    }
    // Writes a whole row back by its primary key; true when a row was replaced.
    template <class R>
    bool replace(const R& row)
    {
        const TableMeta& m = R::Table::staticMeta();
        QStringList conds;
        QVariantList keys;
        const ColumnValues cols = row.toColumns();
        for (auto k : m.primaryKey) {
            conds << u'"' + k.toString() + QStringLiteral("\" = ?");
            for (const auto& p : cols)
                if (p.first == k)
                    keys << p.second;
        }
        return update(row.toCompanion(), conds.join(QStringLiteral(" AND ")), keys) > 0;
    }
    // Rows of the table, with an optional tail ("WHERE ... ORDER BY ... LIMIT ...").
    template <class T>
    std::vector<typename T::Row> select(const T& table, const QString& tail = {}, const QVariantList& args = {})
    {
        Statement st = prepare(selectSql(table.meta(), tail));
        st.bindAll(args);
        std::vector<typename T::Row> rows;
        while (st.step())
            rows.push_back(T::read(st, 0));
        return rows;
    }
    // The same, with room made first for every row of the table, so a long list (a
    // picker's 100,000 products) is not grown by doubling: each step moved every row read
    // so far into memory touched for the first time, about twice the list's size in all.
    // Counting all rows, not the tail's, lets the engine walk the table's narrowest index;
    // the room of rows the tail leaves out (inactive products) is reserved, not touched.
    template <class T>
    std::vector<typename T::Row> selectReserved(const T& table, const QString& tail = {})
    {
        const qint64 all
            = scalar(QStringLiteral("SELECT count(*) FROM \"") + table.actualTableName() + QStringLiteral("\"")).toLongLong();
        Statement st = prepare(selectSql(table.meta(), tail));
        std::vector<typename T::Row> rows;
        rows.reserve(size_t(std::max<qint64>(all, 0)));
        while (st.step())
            rows.push_back(T::read(st, 0));
        return rows;
    }
    // Exactly one row; fails when none or several match.
    template <class T>
    typename T::Row selectOne(const T& table, const QString& tail = {}, const QVariantList& args = {})
    {
        auto r = selectOneOrNull(table, tail, args);
        if (!r)
            throw DatabaseError(DatabaseError::Kind::NoRow,
                QStringLiteral("no row of ") + table.actualTableName() + QStringLiteral(" matches"));
        return std::move(*r);
    }
    // One row or none; fails when several match.
    template <class T>
    std::optional<typename T::Row> selectOneOrNull(
        const T& table, const QString& tail = {}, const QVariantList& args = {})
    {
        Statement st = prepare(selectSql(table.meta(), tail));
        st.bindAll(args);
        if (!st.step())
            return std::nullopt;
        auto row = T::read(st, 0);
        if (st.step())
            throw DatabaseError(DatabaseError::Kind::TooManyRows,
                QStringLiteral("more than one row of ") + table.actualTableName() + QStringLiteral(" matches"));
        return row;
    }
    // Deletes the rows matching the condition (all rows without one); gives their number.
    int deleteWhere(const Table& table, const QString& where = {}, const QVariantList& args = {});
    // How a failed constraint ends the statement. `Fail` keeps no statement journal for
    // a table with triggers (this SQLCipher encrypts every page such a journal takes, a
    // few times the cost of the write); use it only where the caller's savepoint is
    // rolled back whole on any failure, as every change of the change log is.
    enum class OnConflict { Abort, Fail };
    // Inserts a column map (SQL name to value) after the same test as a companion.
    qint64 insertColumns(const TableMeta& meta, const ColumnValues& values, OnConflict onConflict = OnConflict::Abort);
    int updateColumns(const TableMeta& meta, const ColumnValues& values, const QString& where,
        const QVariantList& args = {}, OnConflict onConflict = OnConflict::Abort);

    // --- change tracking (used by the database object) ---
    // Tables written by committed work since the last call.
    QSet<QString> takeCommittedTables();
    // Tables read by statements since the last call.
    QSet<QString> takeReadTables();
    void noteRead(const StatementInfo& info);
    void noteStatementDone(const StatementInfo& info);
    void releaseCached(sqlite3_stmt* stmt);
    [[noreturn]] void throwError(int rc, const QString& context = {});
    [[noreturn]] static void throwInvalid(const ValidationResult& r, const QString& recordText);

    // SQL builders (shared with the schema code).
    static QString selectSql(const TableMeta& meta, const QString& tail);
    static QString updateSql(const TableMeta& meta, const ColumnMask& mask, const QString& where);
    static QString insertSql(const TableMeta& meta, const ColumnMask& mask);

private:
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        StatementInfo info;
        bool inUse = false;
    };
    Statement insertStatement(const TableMeta& meta, const ColumnMask& mask);
    void collectOpenedTables(const QString& sql, StatementInfo& info);
    void clearCache();
    static int authorizer(void* self, int action, const char* a, const char* b, const char* dbName, const char* trigger);
    static void updateHook(void* self, int op, const char* dbName, const char* table, long long rowid);
    static void rollbackHook(void* self);

    void noteFailure(const DatabaseError& error);
    void refuseWhileLost() const;

    sqlite3* m_db = nullptr;
    QString m_path;
    int m_depth = 0;
    // Set when the engine itself rolled back the whole open transaction (a full disk,
    // an I/O error): until its levels are ended, every statement fails with that error.
    // Run on, they would each commit on their own, outside what the caller meant as one.
    std::optional<DatabaseError> m_lost;
    QHash<QString, Cached*> m_cache;
    QHash<sqlite3_stmt*, Cached*> m_byHandle;
    QHash<QPair<const TableMeta*, ColumnMask>, QString> m_insertSql;
    // insertColumns' statements by column set, plain and OR FAIL.
    QHash<QPair<const TableMeta*, ColumnMask>, QString> m_insertColumnsSql[2];
    StatementInfo* m_collecting = nullptr;
    QSet<QString> m_pendingWrites;
    QSet<QString> m_committedWrites;
    QSet<QString> m_reads;
    QHash<int, QString> m_rootTables; // root page to table, for schema m_rootSchema
    int m_rootSchema = -1;
};

} // namespace brovan
