#include "core/database/db_epoch.h"

namespace brovan {

DbEpoch& DbEpoch::instance()
{
    static DbEpoch* epoch = new DbEpoch; // lives as long as the process
    return *epoch;
}

void DbEpoch::advance()
{
    DbEpoch& e = instance();
    ++e.m_value;
    emit e.advanced();
}

} // namespace brovan
