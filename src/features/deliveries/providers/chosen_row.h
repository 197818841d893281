#pragma once

#include "core/database/db_epoch.h"

#include <QObject>

#include <utility>

namespace brovan {

// A form's choice of a row by its local id (a client, an assignee) names another row, or
// none, in the file that takes the open one's place: the choice goes with the database
// it was made in, and `changed` tells the page. `chosen` is a member of `form`.
template <class Changed>
void dropChoiceWithDatabase(QObject* form, qint64& chosen, Changed changed)
{
    QObject::connect(&DbEpoch::instance(), &DbEpoch::advanced, form, [&chosen, changed = std::move(changed)] {
        if (chosen == 0)
            return;
        chosen = 0;
        changed();
    });
}

} // namespace brovan
