#pragma once

#include "core/sync/sync_feature_wiring.h"
#include "features/hr/data/hr_dtos.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <optional>

namespace brovan {

class AppDatabase;
class DbConnection;

// The one writer of the server's pay records into their local mirrors: salary
// advances, wage-ledger entries and statutory deposits. Only the server changes these
// rows, so they are applied without a guard; a row without a server id is skipped.
// The change log's rows (camel-case keys after conversion) and the API's data objects,
// written in the same key form, are read by one column map per table.
namespace HrMirror {

// The local employee whose remote_id is the value's text form; none for none or "".
std::optional<qint64> resolveLocalEmployee(DbConnection& c, const QJsonValue& serverId);
// The name given when not empty, else the employee's Bengali name, else the full name
// ("" without the employee).
QString employeeName(DbConnection& c, qint64 employeeId, const QString& given);

// On the worker. False (nothing written) when the employee is not local; the change-log
// appliers throw UnappliableChangeException instead, which parks the change.
bool upsertAdvanceFromDto(DbConnection& c, const AdvanceDto& dto);
bool upsertAdvanceRow(DbConnection& c, const QJsonObject& row);
// A ledger entry without an employee of its own belongs to the employee whose ledger
// was read.
bool upsertLedgerEntryFromDto(DbConnection& c, const WageEntryDto& dto, const QString& employeeServerId);
bool upsertLedgerEntryRow(DbConnection& c, const QJsonObject& row);
bool upsertStatutoryFromDto(DbConnection& c, const StatutoryPaymentDto& dto);

// Writes a refreshed list in transactions of `chunk` records, each its own job on the
// worker: the chunks already written stay when a later one fails (the failure then
// propagates). Gives how many records were written. A ledger's entries are read by the
// map straight from the entries, so a chunk of 600 holds the worker about as long as
// one of 300 built as JSON records did, with half the commits and trips to the worker.
QCoro::Task<int> mirrorList(AppDatabase& db, QList<AdvanceDto> advances, int chunk = 300);
QCoro::Task<int> mirrorList(AppDatabase& db, QList<WageEntryDto> entries, QString employeeServerId, int chunk = 600);
QCoro::Task<int> mirrorList(AppDatabase& db, QList<StatutoryPaymentDto> deposits, int chunk = 300);

// "employee_advances", "employee_ledger_entries", "statutory_payments".
SyncFeatureWiring::ApplierMap hrApplierEntries(AppDatabase& db);

} // namespace HrMirror

} // namespace brovan
