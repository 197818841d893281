#pragma once

#include "core/ui/held_server_value.h"
#include "core/ui/remote_value.h"

#include <QObject>
#include <QString>
#include <functional>

namespace brovan {

// The HR server values held for the screens, keyed with the company's database scope (a
// scope change drops the other companies' values); each is dropped when no screen
// watches it and fetched anew on the next watch.
// - salary history, final settlement, linked login: one per employee server id;
// - the signed-in user's own HR record: one;
// - leave balances and attendance counts: one per (employee, month, year); the month is
//   part of the balances' key though the server is asked for the year only.
namespace HrOnlineProviders {

RemoteValueCache& salaryHistoryProvider();
RemoteValueCache& finalSettlementProvider();
RemoteValueCache& linkedUserProvider();
RemoteValueCache& myHrProvider();
RemoteValueCache& leaveBalanceProvider();
RemoteValueCache& attendanceSummaryProvider();
// The configuration: shifts (inactive ones too) and the HR rules, one each; holidays one
// per year (key: yearKey).
RemoteValueCache& shiftsProvider();
RemoteValueCache& holidaysProvider();
RemoteValueCache& hrSettingsProvider();

QString employeeKey(const QString& employeeServerId);
QString myKey(); // also the key of the shifts and the settings
QString yearKey(int year);
QString periodKey(const QString& employeeServerId, int month, int year);

// What every HR server value is keyed and held by (the pay screens' too): the key is the
// database scope, '|' and the part; the cache drops a value no screen watches, and a
// change of database drops the values of every other scope. Made once per value kind,
// for the life of the process.
QString scopedKey(const QString& part);
RemoteValueCache* scopedServerValues(RemoteValueCache::Fetch fetch);

void resetForTests();

} // namespace HrOnlineProviders

} // namespace brovan
