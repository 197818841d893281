/*
 * Keeps two process-wide counters: a ticket copies their numbers, and each end adds one, so a
 * ticket taken at 4 no longer holds at 5.
 */
#include "core/database/scope_ticket.h"

#include <atomic>

namespace brovan {

namespace {
std::atomic<quint64> sessions{0};
std::atomic<quint64> scopes{0};
} // namespace

quint64 ScopeTicket::currentSession()
{
    return sessions.load(std::memory_order_acquire);
}

quint64 ScopeTicket::currentScope()
{
    return scopes.load(std::memory_order_acquire);
}

void ScopeTicket::endSession()
{
    sessions.fetch_add(1, std::memory_order_acq_rel);
}

void ScopeTicket::endScope()
{
    scopes.fetch_add(1, std::memory_order_acq_rel);
}

} // namespace brovan
