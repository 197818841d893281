#pragma once

#include "core/ui/remote_value.h"

#include <QString>
#include <optional>

namespace brovan {

// The server's accounting values held for the screens, keyed by the company's database
// scope so that another company's accounts or entries are never shown; a scope change
// drops the other companies' values.
// - accounts: one list per account type (empty: all), kept for the process until an
//   account is created;
// - journal entries: the first page, dropped when no screen watches it;
// - a party's server ledger: one per party server id, kept.
namespace FinanceOnlineProviders {

RemoteValueCache& accounts();
RemoteValueCache& journalEntries();
RemoteValueCache& contactLedgers();

QString accountsKey(const QString& accountType);
QString journalKey();
QString ledgerKey(const QString& contactServerId);

// Drops every value, watched or not (tests start clean).
void resetForTests();

} // namespace FinanceOnlineProviders

} // namespace brovan
