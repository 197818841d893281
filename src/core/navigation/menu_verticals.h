#pragma once

#include "core/navigation/menu_entry.h"

namespace brovan {

// One entry per trade vertical (the cooperative is a group), shown only to companies
// of that trade or with that add-on. Built afresh on each call.
QList<MenuEntry> verticalMenuEntries();

} // namespace brovan
