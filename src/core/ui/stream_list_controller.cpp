/*
 * Retrying calls the refresh function that the constructor was given.
 */
#include "core/ui/stream_list_controller.h"

namespace brovan {

void StreamListController::retry()
{
    m_refresh();
}

} // namespace brovan
