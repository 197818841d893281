#pragma once

#include <QString>

namespace brovan {

class DbConnection;

// Every account's balance over the posted journal, kept by the file itself. Triggers on
// the journal's lines and entries adjust it inside the statement that writes them
// (whoever writes: the change log, a reset, rows put back), so a trial balance reads
// one row per account instead of every line of the book. A balance counts the lines of
// entries whose status is "posted"; a line whose entry is missing counts nothing.
//
// The sums are adjusted, not made afresh, so a balance can differ from a fresh sum of
// its lines in its last bits (never near a paisa); each upgrade of the schema makes
// them afresh.
namespace KeptBalances {

inline constexpr auto table = u"account_balances";

// The table and its triggers where the file has the journal, and the balances made
// afresh from the lines.
void install(DbConnection& c);
// The triggers dropped (the table stays), before work that rebuilds or empties the
// journal's tables; `install` afterwards puts them back and sums again.
void removeTriggers(DbConnection& c);
// True when the table and every trigger, as this build writes it, are in the file.
bool installed(DbConnection& c);
// True for the tables whose writes fire the triggers.
bool hasTriggers(QStringView table);
// `install` only when something of it is missing or written otherwise.
void ensure(DbConnection& c);

// (account code, balance) of every code with a counted line: kept, and summed afresh
// from the lines (the latter with the count of lines as a third column).
QString keptSql();
QString freshSumsSql();

} // namespace KeptBalances
} // namespace brovan
