#pragma once

#include "core/database/scope_ticket.h"

#include <QtGlobal>
#include <optional>
#include <utility>

namespace brovan {

// The row a confirmation opened on, by its local id, with the ticket of the file it was
// listed from. A local id names another row (or none) of another company's file, or of
// this one emptied and pulled again: a confirm that comes after the file was put away
// acts on nothing, and only the row the dialog opened on is acted on.
class PickedRow {
public:
    void pick(qint64 localId) { m_pick.emplace(localId, ScopeTicket()); }
    // Whether `localId` is the row picked and its file still open; the pick is used up.
    bool take(qint64 localId)
    {
        const bool held = m_pick && m_pick->first == localId && m_pick->second.holds();
        m_pick.reset();
        return held;
    }
    // The same, leaving the pick in place: for a view that goes on showing the row.
    bool holds(qint64 localId) const { return m_pick && m_pick->first == localId && m_pick->second.holds(); }

private:
    std::optional<std::pair<qint64, ScopeTicket>> m_pick;
};

} // namespace brovan
