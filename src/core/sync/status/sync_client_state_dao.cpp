/*
 * Keeps the pull's state as text in sync_client_state, with the typed accessors all going through
 * get and put. Numbers are written as decimal text and parsed again on each read, since nothing is
 * cached here.
 */
#include "core/sync/status/sync_client_state_dao.h"

#include "core/database/db_connection.h"
#include "platform/platform.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
qint64 decimalOrZero(const std::optional<QString>& text)
{
    if (!text)
        return 0;
    bool ok = false;
    const qint64 v = text->toLongLong(&ok);
    return ok ? v : 0;
}
} // namespace

std::optional<QString> SyncClientStateDao::get(DbConnection& c, const QString& key)
{
    const auto rows = c.query(u"SELECT value FROM sync_client_state WHERE key = ?"_s, {key});
    if (rows.empty())
        return std::nullopt;
    return rows.front().value(u"value"_s).toString();
}

void SyncClientStateDao::put(DbConnection& c, const QString& key, const QString& value)
{
    c.execute(u"INSERT OR REPLACE INTO sync_client_state (key, value) VALUES (?, ?)"_s, {key, value});
}

qint64 SyncClientStateDao::cursor(DbConnection& c)
{
    return decimalOrZero(get(c, cursorKey));
}

std::optional<qint64> SyncClientStateDao::storedCursor(DbConnection& c, const QString& key)
{
    const auto text = get(c, key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 v = text->toLongLong(&ok);
    // Unlike cursor(), this tells a stored 0 from no usable value: "0" gives 0, while "-5" and
    // "12x" give none.
    return ok && v >= 0 ? std::optional<qint64>(v) : std::nullopt;
}

void SyncClientStateDao::setCursor(DbConnection& c, qint64 cursor)
{
    put(c, cursorKey, QString::number(cursor));
}

int SyncClientStateDao::seededVersion(DbConnection& c)
{
    return int(decimalOrZero(get(c, seedVersionKey)));
}

bool SyncClientStateDao::needsSeed(DbConnection& c)
{
    // With no stored version this compares 0 with 7, so a new database asks for a seed, as does
    // one seeded at 6.
    return seededVersion(c) < currentSeedVersion;
}

void SyncClientStateDao::markSeeded(DbConnection& c)
{
    put(c, seededAtKey, Platform::clock().now().toLocalTime().toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz"_s));
    // Written last because needsSeed reads this key alone: if the write above throws, the seed
    // still counts as due.
    put(c, seedVersionKey, QString::number(currentSeedVersion));
}

} // namespace brovan
