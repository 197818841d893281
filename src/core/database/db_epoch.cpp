#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"

namespace brovan {

DbEpoch& DbEpoch::instance()
{
    static DbEpoch* epoch = new DbEpoch; // lives as long as the process
    return *epoch;
}

void DbEpoch::advance()
{
    // Work still on its way for the rows that are gone drops its results.
    ScopeTicket::endScope();
    DbEpoch& e = instance();
    ++e.m_value;
    emit e.advanced();
}

} // namespace brovan
