/*
 * Fills JSON payloads from optional texts and checks the sync_queues table for a CREATE that is
 * still unsent.
 */
#include "features/hr/data/hr_payload.h"

#include "core/database/db_connection.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::hr_payload {

void putText(QJsonObject& p, const QString& key, const std::optional<QString>& v)
{
    if (v)
        p.insert(key, *v);
}

void putNotEmpty(QJsonObject& p, const QString& key, const std::optional<QString>& v)
{
    if (v && !v->isEmpty())
        p.insert(key, *v);
}

bool hasUnsentCreate(DbConnection& c, const QString& type, qint64 id)
{
    // Type and local id are matched together, since ids repeat between tables. An entry with
    // is_synced = 1 no longer counts.
    return c.scalar(u"SELECT EXISTS(SELECT 1 FROM sync_queues WHERE entity_type = ? AND local_id = ? "
                    u"AND operation = 'CREATE' AND is_synced = 0)"_s,
               {type, id})
        .toBool();
}

} // namespace brovan::hr_payload
