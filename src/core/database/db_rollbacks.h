#pragma once

#include <QtGlobal>

namespace brovan {

// How many rollbacks (of a whole transaction or of a savepoint) any connection of this
// program has made. A cache keyed on sqlite3_total_changes also keys on this: a rollback
// undoes rows without taking that count back. Rollbacks are rare, so one figure for all
// connections costs nothing worth a figure per connection.
quint64 dbRollbackGeneration();

} // namespace brovan
