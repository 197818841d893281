#include "core/sync/sync_service.h"

namespace brovan {

// The inbound half (change-log loop, first-time seed, parked changes, stock-level and
// settings pulls, reconciliation) lands here. Until it does, a pull brings nothing
// and says so by its count.
QCoro::Task<SyncResult> SyncService::pullFromServer()
{
    if (!co_await isOnline())
        co_return offlineResult();
    co_return SyncResult{};
}

} // namespace brovan
