/*
 * Wraps one SQLite statement from binding to reading. Values are bound before the first step,
 * since the engine takes no bindings in mid-run; each true step then makes one row readable, and
 * the readers fetch from that row until the next step. Readers given a column name refuse NULL
 * with an InvalidData error, while the Opt readers turn it into nullopt. Two small caches spare
 * repeated decoding of times and short texts. The connection is told of the statement's tables
 * when the object is made and again when a run ends.
 */
#include "core/database/statement.h"

#include "core/database/db_connection.h"
#include "core/database/row_format.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

Statement::Statement(DbConnection* connection, sqlite3_stmt* stmt, StatementInfo* info, bool owned)
    : m_connection(connection), m_stmt(stmt), m_info(info), m_owned(owned)
{
    m_connection->noteRead(*m_info);
}

// The emptied source is skipped by its destructor, so the handle is released once. The recent
// times and texts are not carried over; they fill again as rows are read.
Statement::Statement(Statement&& o) noexcept
    : m_connection(o.m_connection), m_stmt(o.m_stmt), m_info(o.m_info), m_owned(o.m_owned), m_done(o.m_done)
{
    o.m_stmt = nullptr;
}

Statement::~Statement()
{
    if (!m_stmt)
        return;
    if (m_owned) {
        sqlite3_finalize(m_stmt);
        delete m_info;
    } else {
        // A cached statement goes back without its values: a reset alone keeps them, and a
        // parameter the next borrower left unbound would still hold the old one.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_connection->releaseCached(m_stmt);
    }
}

void Statement::bindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
}

void Statement::bind(int index, qint64 v)
{
    sqlite3_bind_int64(m_stmt, index, v);
}

void Statement::bind(int index, double v)
{
    sqlite3_bind_double(m_stmt, index, v);
}

// The length is passed in bytes, two for each UTF-16 unit: a text of 5 units gives 10.
void Statement::bind(int index, const QString& v)
{
    // The text lives until the step that uses it (the record outlives the statement run).
    sqlite3_bind_text16(m_stmt, index, v.isNull() ? reinterpret_cast<const void*>(u"") : reinterpret_cast<const void*>(v.utf16()), int(v.size() * 2), SQLITE_TRANSIENT);
}

void Statement::bind(int index, bool v)
{
    sqlite3_bind_int64(m_stmt, index, v ? 1 : 0);
}

void Statement::bind(int index, const QDateTime& v)
{
    if (!v.isValid())
        bindNull(index);
    else
        sqlite3_bind_int64(m_stmt, index, unixSeconds(v));
}

// An invalid date-time is not a null variant in Qt 6, so it passes the first test and becomes NULL
// only in the date overload. Types without a case are stored in their string form.
void Statement::bind(int index, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        bindNull(index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        bind(index, v.toBool());
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        bind(index, v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        bind(index, v.toDouble());
        break;
    case QMetaType::QDateTime:
        bind(index, v.toDateTime());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(m_stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default:
        bind(index, v.toString());
        break;
    }
}

// With first = 3, two values go to ?3 and ?4.
void Statement::bindAll(const QVariantList& values, int first)
{
    for (int i = 0; i < values.size(); ++i)
        bind(first + i, values.at(i));
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    m_done = true;
    // The run is over. A step after this starts the statement anew (the engine resets
    // it), maybe in another zone: it must not meet this run's local times.
    for (RecentTime& recent : m_recentTimes)
        recent.filled = false;
    if (rc == SQLITE_DONE) {
        m_connection->noteStatementDone(*m_info);
        return false;
    }
    // A failed run is reset before the error is thrown, so the statement is not left in mid-run.
    // The connection hears of its end just as after a full run.
    sqlite3_reset(m_stmt);
    m_connection->noteStatementDone(*m_info);
    m_connection->throwError(rc);
}

void Statement::run()
{
    while (step()) { }
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int i) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

bool Statement::isNull(int i) const
{
    return sqlite3_column_type(m_stmt, i) == SQLITE_NULL;
}

// The type comes from the stored value, not from the column's declaration: a bool or a date-time
// comes back as a plain qint64, and two rows may differ in type.
QVariant Statement::value(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(m_stmt, i));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_TEXT:
        // Decoded as read: only the typed readers share a repeated text (`sharedText`).
        return QVariant(QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)), sqlite3_column_bytes(m_stmt, i)));
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(m_stmt, i));
        return QVariant(QByteArray(p, sqlite3_column_bytes(m_stmt, i)));
    }
    default:
        return QVariant();
    }
}

SqlRow Statement::row() const
{
    const int n = columnCount();
    QStringList names;
    QVariantList values;
    names.reserve(n);
    values.reserve(n);
    for (int i = 0; i < n; ++i) {
        names << columnName(i);
        values << value(i);
    }
    return SqlRow(std::move(names), std::move(values));
}

void Statement::requireValue(int i, QStringView what) const
{
    if (sqlite3_column_type(m_stmt, i) == SQLITE_NULL)
        throw DatabaseError(DatabaseError::Kind::InvalidData,
            u"the non-nullable column "_s + what.toString() + u" holds no value"_s);
}

// A NULL reads as 0 (as no text): the column's type is asked only then, instead of for
// every column of every row.
qint64 Statement::readInt64(int i, QStringView what) const
{
    const qint64 v = sqlite3_column_int64(m_stmt, i);
    if (v == 0)
        requireValue(i, what);
    return v;
}

double Statement::readDouble(int i, QStringView what) const
{
    const double v = sqlite3_column_double(m_stmt, i);
    if (v == 0)
        requireValue(i, what);
    return v;
}

QString Statement::readText(int i, QStringView what) const
{
    // Text is stored as UTF-8: decoding it here is one allocation, where asking the
    // engine for UTF-16 converts into its own buffer first and is then copied again.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
    if (!p) {
        // Without a name, NULL comes back as a null QString instead of an error; readTextOpt
        // passes none because it has already ruled NULL out.
        if (!what.isEmpty())
            requireValue(i, what);
        return QString();
    }
    return sharedText(i, p, sqlite3_column_bytes(m_stmt, i));
}

QString Statement::sharedText(int i, const char* utf8, int bytes) const
{
    // A text of 48 bytes is still compared with the last one, a text of 49 is decoded afresh. The
    // count is of UTF-8 bytes, so "é" takes two.
    if (bytes > kSharedTextBytes || i < 0)
        return QString::fromUtf8(utf8, bytes);
    if (m_recentTexts.empty())
        m_recentTexts.resize(size_t(std::max(columnCount(), 1)));
    if (size_t(i) >= m_recentTexts.size())
        return QString::fromUtf8(utf8, bytes);
    RecentText& recent = m_recentTexts[size_t(i)];
    // Equal bytes decode alike, so unlike the times a text kept from an earlier run is still right
    // and step() leaves it. For kg, kg, pcs, kg the text is decoded at rows one, three and four.
    if (!recent.filled || recent.bytes.size() != size_t(bytes) || std::memcmp(recent.bytes.data(), utf8, size_t(bytes)) != 0) {
        recent.bytes.assign(utf8, size_t(bytes));
        recent.value = QString::fromUtf8(utf8, bytes);
        recent.filled = true;
    }
    return recent.value;
}

QByteArrayView Statement::readUtf8(int i, QStringView what) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
    if (!p) {
        if (!what.isEmpty())
            requireValue(i, what);
        return {};
    }
    return QByteArrayView(p, sqlite3_column_bytes(m_stmt, i));
}

bool Statement::readBool(int i, QStringView what) const
{
    return readInt64(i, what) != 0;
}

QDateTime Statement::localTime(int i, qint64 secs) const
{
    // Columns 1 and 5 share slot 1. Since the seconds are compared too, a clash costs another zone
    // lookup but never gives the wrong time.
    RecentTime& recent = m_recentTimes[size_t(i) % m_recentTimes.size()];
    if (!recent.filled || recent.secs != secs) {
        recent.value = QDateTime::fromSecsSinceEpoch(secs);
        recent.secs = secs;
        recent.filled = true;
    }
    return recent.value;
}

// NULL is refused in readInt64 before a time is made, so it never passes for the epoch; a stored 0
// does read as the epoch.
QDateTime Statement::readDateTime(int i, QStringView what) const
{
    return localTime(i, readInt64(i, what));
}

// The type is asked first because the engine reads NULL as 0 too: NULL gives nullopt, a stored 0
// gives 0.
std::optional<qint64> Statement::readInt64Opt(int i) const
{
    if (isNull(i))
        return std::nullopt;
    return sqlite3_column_int64(m_stmt, i);
}

std::optional<double> Statement::readDoubleOpt(int i) const
{
    if (isNull(i))
        return std::nullopt;
    return sqlite3_column_double(m_stmt, i);
}

std::optional<QString> Statement::readTextOpt(int i) const
{
    if (isNull(i))
        return std::nullopt;
    return readText(i, {});
}

std::optional<bool> Statement::readBoolOpt(int i) const
{
    if (isNull(i))
        return std::nullopt;
    return sqlite3_column_int64(m_stmt, i) != 0;
}

std::optional<QDateTime> Statement::readDateTimeOpt(int i) const
{
    if (isNull(i))
        return std::nullopt;
    return localTime(i, sqlite3_column_int64(m_stmt, i));
}

} // namespace brovan
