/*
 * Backs a list screen with one live query; followRows must run before the getters, which read
 * through the pointer it stores.
 */
#include "core/ui/live_list_controller.h"

#include "core/ui/live_list_wiring.h"

namespace brovan {

bool LiveListController::loading() const
{
    // A query that failed before its first answer no longer counts as loading.
    return !m_rows->isReady() && m_rows->error().isEmpty();
}

QString LiveListController::loadError() const
{
    return m_rows->error();
}

void LiveListController::followRows(
    LiveQueryBase* live, std::function<int()> count, std::function<QVariantMap(int)> showRow)
{
    m_rows = live;
    m_count = std::move(count);
    m_rowAt = std::move(showRow);
    followLiveList(this, live, &LiveListController::rowsChanged, &LiveListController::accessChanged);
}

} // namespace brovan
