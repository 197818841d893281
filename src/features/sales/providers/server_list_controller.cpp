/*
 * Keeps a list screen in step with the remote value it follows: load state is read straight from
 * that value, and a new answer, a change of access, another search or a row's busy mark runs the
 * subclass's rebuild.
 */
#include "features/sales/providers/server_list_controller.h"

#include "core/access/access_control_provider.h"
#include "core/utils/assign.h"
#include "features/sales/providers/remote_list_state.h"

namespace brovan {

bool ServerListController::loading() const
{
    return RemoteList::loading(m_value);
}

QString ServerListController::loadError() const
{
    return RemoteList::error(m_value);
}

bool ServerListController::hasList() const
{
    return RemoteList::holdsList(m_value);
}

void ServerListController::setSearchQuery(const QString& q)
{
    if (assignIfChanged(m_query, q))
        rebuild();
}

bool ServerListController::beginRowAction(const QString& id, const QString& permission)
{
    // The busy test comes first: a second action on a running row is refused before the permission
    // is even asked about.
    if (m_busy.contains(id) || refuseWithout(permission))
        return false;
    m_busy.insert(id);
    rebuild();
    return true;
}

void ServerListController::endRowAction(const QString& id)
{
    m_busy.remove(id);
    rebuild();
}

void ServerListController::follow(RemoteValue* value)
{
    m_value = value;
    connect(m_value, &RemoteValue::changed, this, &ServerListController::rebuild);
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &ServerListController::rebuild);
    rebuild();
}

} // namespace brovan
