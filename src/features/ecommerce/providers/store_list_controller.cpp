/*
 * Answers a list screen's loading, error and retry from one live query, which it points to without
 * deleting it.
 */
#include "features/ecommerce/providers/store_list_controller.h"

#include "features/ecommerce/providers/ecommerce_controller_support.h"

namespace brovan {

void StoreListController::showList(LiveQueryBase* list, std::function<void()> refresh)
{
    m_list = list;
    ecommerce_controllers::followList(this, list, &StoreListController::rowsChanged, std::move(refresh));
}

bool StoreListController::loading() const
{
    // Before showList() there is no query: not loading, no error, nothing to retry.
    return m_list && ecommerce_controllers::firstReadRuns(*m_list);
}

QString StoreListController::loadError() const
{
    return m_list ? m_list->error() : QString();
}

void StoreListController::retry()
{
    if (m_list)
        m_list->refresh();
}

} // namespace brovan
