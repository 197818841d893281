#pragma once

#include "core/database/sql_row.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace brovan {

class DbConnection;

// What the engine told us about a statement while preparing it: the tables it reads
// and the tables it deletes from (the update hook does not report a DELETE without
// WHERE, so deletes are recorded here).
struct StatementInfo {
    QSet<QString> reads;
    QSet<QString> deletes;
};

// One prepared statement, borrowed from the connection's cache or owned. Values are
// always bound, never spliced into the SQL. Reset (or finalised) when it goes.
class Statement {
public:
    Statement(DbConnection* connection, sqlite3_stmt* stmt, StatementInfo* info, bool owned);
    Statement(Statement&& o) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    ~Statement();

    void bindNull(int index);
    void bind(int index, qint64 v);
    void bind(int index, int v) { bind(index, qint64(v)); }
    void bind(int index, double v);
    void bind(int index, const QString& v);
    void bind(int index, bool v);
    void bind(int index, const QDateTime& v); // whole Unix seconds
    void bind(int index, const QVariant& v);
    template <class T>
    void bind(int index, const std::optional<T>& v)
    {
        if (v)
            bind(index, *v);
        else
            bindNull(index);
    }
    // Binds the values to ?first, ?first+1, ...
    void bindAll(const QVariantList& values, int first = 1);

    // Runs one step: true while a row is available, false when done. Fails with the
    // engine's error.
    bool step();
    // Runs the statement to its end.
    void run();

    int columnCount() const;
    QString columnName(int i) const;
    bool isNull(int i) const;
    QVariant value(int i) const;
    SqlRow row() const;

    qint64 readInt64(int i, QStringView what) const;
    double readDouble(int i, QStringView what) const;
    QString readText(int i, QStringView what) const;
    bool readBool(int i, QStringView what) const;
    QDateTime readDateTime(int i, QStringView what) const;
    // The text's UTF-8 bytes as the engine holds them, not decoded: valid until the next
    // step. Empty for NULL (refused where `what` names a column).
    QByteArrayView readUtf8(int i, QStringView what) const;
    // The same, for a column named by a literal (the generated readers): its length is
    // the array's, where the view made from it counted the characters at every row.
    template <size_t N>
    qint64 readInt64(int i, const char16_t (&what)[N]) const { return readInt64(i, literal(what)); }
    template <size_t N>
    double readDouble(int i, const char16_t (&what)[N]) const { return readDouble(i, literal(what)); }
    template <size_t N>
    QString readText(int i, const char16_t (&what)[N]) const { return readText(i, literal(what)); }
    template <size_t N>
    bool readBool(int i, const char16_t (&what)[N]) const { return readBool(i, literal(what)); }
    template <size_t N>
    QDateTime readDateTime(int i, const char16_t (&what)[N]) const { return readDateTime(i, literal(what)); }
    template <size_t N>
    QByteArrayView readUtf8(int i, const char16_t (&what)[N]) const { return readUtf8(i, literal(what)); }
    std::optional<qint64> readInt64Opt(int i) const;
    std::optional<double> readDoubleOpt(int i) const;
    std::optional<QString> readTextOpt(int i) const;
    std::optional<bool> readBoolOpt(int i) const;
    std::optional<QDateTime> readDateTimeOpt(int i) const;

    sqlite3_stmt* handle() const { return m_stmt; }

private:
    template <size_t N>
    static constexpr QStringView literal(const char16_t (&what)[N]) { return QStringView(what, qsizetype(N) - 1); }
    void requireValue(int i, QStringView what) const;
    QDateTime localTime(int i, qint64 secs) const;
    QString sharedText(int i, const char* utf8, int bytes) const;

    // The last date-time read in a few column slots. Each local time costs a zone lookup,
    // and dates repeat down a column: a pull gives every row it writes one creation time,
    // a list in date order meets each date many times over. Kept for this run only, so a
    // change of zone between runs is always seen.
    struct RecentTime {
        bool filled = false;
        qint64 secs = 0;
        QDateTime value;
    };
    mutable std::array<RecentTime, 4> m_recentTimes;
    // The last short text read in each column. Types, units, statuses and category codes
    // repeat down a column: a repeat shares the text already decoded (one allocation per
    // run of equal values, not one per row, and as many fewer to free with the rows).
    // Longer texts (notes, descriptions) seldom repeat and are decoded each time.
    struct RecentText {
        bool filled = false;
        std::string bytes;
        QString value;
    };
    static constexpr int kSharedTextBytes = 48;
    mutable std::vector<RecentText> m_recentTexts;

    DbConnection* m_connection;
    sqlite3_stmt* m_stmt;
    StatementInfo* m_info;
    bool m_owned;
    bool m_done = false;
};

} // namespace brovan
