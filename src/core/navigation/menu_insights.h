#pragma once

#include "core/navigation/menu_entry.h"

namespace brovan {

// The insights group (pipeline, AI insights, projects, to-dos) and the settings
// entry, the last of the menu. Built afresh on each call.
QList<MenuEntry> insightsMenuEntries();

} // namespace brovan
