#pragma once

#include "core/access/access_control_provider.h"
#include "core/database/live_query.h"

#include <QObject>

namespace brovan {

// A list screen over local rows (expenses, transfers, cheques, purchase orders...) shows its
// live query's rows or its error, and its actions follow the signed-in user's keys:
// `rowsChanged` is told when either of the query's changes, `accessChanged` when the keys do.
template <class Controller>
void followLiveList(Controller* self, LiveQueryBase* live, void (Controller::*rowsChanged)(),
    void (Controller::*accessChanged)())
{
    QObject::connect(live, &LiveQueryBase::changed, self, rowsChanged);
    QObject::connect(live, &LiveQueryBase::errorChanged, self, rowsChanged);
    QObject::connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, self, accessChanged);
}

} // namespace brovan
