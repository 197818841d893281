#pragma once

#include "core/database/live_query.h"

#include <QObject>
#include <initializer_list>

namespace brovan::samity_watch {

// The queries a detail screen watched for the record it showed, dropped when it is given
// another: deleted later, as a delivery of theirs may already be on its way.
template <class... Query>
void dropWatched(Query*&... queries)
{
    ((queries ? queries->deleteLater() : void()), ...);
    ((queries = nullptr), ...);
}

// The screen is rebuilt on each change of its record's queries, a failure included.
template <class Controller>
void rebuildOnChanges(Controller* self, void (Controller::*rebuild)(), std::initializer_list<LiveQueryBase*> queries)
{
    for (LiveQueryBase* q : queries)
        if (q) {
            QObject::connect(q, &LiveQueryBase::changed, self, rebuild);
            QObject::connect(q, &LiveQueryBase::errorChanged, self, rebuild);
        }
}

} // namespace brovan::samity_watch
