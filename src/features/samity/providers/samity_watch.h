#pragma once

#include "core/database/live_query.h"

#include <QObject>
#include <QString>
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

// A view made from the shared streams is made again on each change of those it reads; a
// stream that is not open (no database yet) is left out.
template <class Controller, class Slot>
void followStreams(Controller* self, Slot remake, std::initializer_list<LiveQueryBase*> streams)
{
    for (LiveQueryBase* s : streams)
        if (s)
            QObject::connect(s, &LiveQueryBase::changed, self, remake);
}

// A watched query is loading until its first delivery or failure; one that is not open
// (a shared stream without a database yet) is loading too.
inline bool watchLoading(const LiveQueryBase* query)
{
    return !query || (!query->isReady() && query->error().isEmpty());
}

// The query's latest read failure, also over rows an earlier read delivered.
inline QString watchError(const LiveQueryBase* query)
{
    return query ? query->error() : QString();
}

} // namespace brovan::samity_watch
