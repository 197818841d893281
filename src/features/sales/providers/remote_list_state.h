#pragma once

#include "core/ui/remote_value.h"

#include <QString>

namespace brovan::RemoteList {

// The faces of a watched server list (none watched yet counts as nothing to show):
// loading while nothing is held and no failure came, the failure's words, or the list.
inline bool loading(const RemoteValue* v)
{
    return v && !v->hasValue() && v->state() != RemoteValue::State::Failed;
}

inline QString error(const RemoteValue* v)
{
    return v && v->state() == RemoteValue::State::Failed ? v->error() : QString();
}

inline bool holdsList(const RemoteValue* v)
{
    return v && v->hasValue() && v->state() != RemoteValue::State::Failed;
}

} // namespace brovan::RemoteList
