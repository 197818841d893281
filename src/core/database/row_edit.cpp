/*
 * Matches column names exactly, case included, against four fixed SQL names.
 */
#include "core/database/row_edit.h"

namespace brovan {

bool isEngineColumn(QStringView sqlName)
{
    return sqlName == u"id" || sqlName == u"remote_id" || sqlName == u"is_synced" || sqlName == u"created_at";
}

} // namespace brovan
