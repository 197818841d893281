#pragma once

#include "core/navigation/menu_entry.h"

namespace brovan {

// The menu every company has: dashboard, voice entry, the counter and its day-end
// report, and the groups sales, customers, purchase, suppliers, stock, accounts,
// reports and staff. Built afresh on each call.
QList<MenuEntry> coreMenuEntries();

} // namespace brovan
