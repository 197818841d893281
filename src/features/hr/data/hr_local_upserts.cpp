#include "features/hr/data/hr_local_upserts.h"

#include "core/database/app_database.h"
#include "core/database/scope_ticket.h"
#include "core/sync/apply/column_maps.h"
#include "core/sync/apply/json_coerce.h"
#include "core/sync/push/sync_helpers.h"
#include "core/sync/sync_exceptions.h"

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace brovan::HrMirror {

namespace hr_local_upserts {

using colmap::Read;

void advanceName(MapperContext& cx, std::optional<qint64>, MappedValues& v)
{
    v.set(u"employee_name"_s,
        employeeName(cx.connection(), v.get(u"employee_id"_s).toLongLong(), v.get(u"employee_name"_s).toString()));
}

const colmap::TableMap kAdvances{u"employee_advances", u"employee_advances",
    {
        {u"employee_id", {u"employeeId"}, Read::Parent, u"employees", u"employee"},
        {u"employee_name", {u"employeeName"}},
        {u"advance_date", {u"advanceDate"}, Read::DateOrNow},
        {u"amount", {u"amount"}, Read::Number},
        {u"recovered_amount", {u"recoveredAmount"}, Read::Number},
        {u"instalment_amount", {u"instalmentAmount"}, Read::Number},
        {u"status", {u"status"}, Read::TextOr, u"active"},
        {u"payment_method", {u"paymentMethod"}, Read::TextOr, u"cash"},
        {u"notes", {u"notes"}},
    },
    {}, nullptr, advanceName};

const colmap::TableMap kLedger{u"employee_ledger_entries", u"employee_ledger_entries",
    {
        {u"employee_id", {u"employeeId"}, Read::Parent, u"employees", u"employee"},
        {u"type", {u"type"}, Read::TextOr, u"earning"},
        {u"entry_date", {u"entryDate"}, Read::DateOrNow},
        {u"amount", {u"amount"}, Read::Number},
        {u"advance_portion", {u"advancePortion"}, Read::Number},
        {u"units", {u"units"}, Read::NumberOrNull},
        {u"rate", {u"rate"}, Read::NumberOrNull},
        {u"period_start", {u"periodStart"}, Read::Date},
        {u"period_end", {u"periodEnd"}, Read::Date},
        {u"payment_method", {u"paymentMethod"}},
        {u"notes", {u"notes"}},
    },
    {}};

const colmap::TableMap kStatutory{u"statutory_payments", u"statutory_payments",
    {
        {u"type", {u"type"}, Read::TextOr, u"tds"},
        {u"payment_date", {u"paymentDate"}, Read::DateOrNow},
        {u"amount", {u"amount"}, Read::Number},
        {u"payment_method", {u"paymentMethod"}, Read::TextOr, u"bank_transfer"},
        {u"challan_number", {u"challanNumber"}},
        {u"period_label", {u"periodLabel"}},
        {u"notes", {u"notes"}},
    },
    {}};

// The value forms answer false for an employee not here yet instead of parking.
template <typename Row>
bool appliedOrAbsent(MapperContext& cx, const colmap::TableMap& map, const Row& record)
{
    try {
        // A missing employee throws while the values are read, before anything is
        // written: no savepoint is needed to keep a record whole.
        return colmap::apply(cx, map, record, false).has_value();
    } catch (const UnappliableChangeException&) {
        return false;
    }
}

bool appliedOrAbsent(DbConnection& c, const colmap::TableMap& map, const QJsonObject& record)
{
    MapperContext cx(c);
    return appliedOrAbsent(cx, map, record);
}

// A ledger entry without an employee of its own belongs to the employee whose ledger
// was read.
QJsonObject withLedgerEmployee(QJsonObject r, const QString& employeeServerId)
{
    if (SyncHelpers::isBlank(r.value(u"employeeId"_s)))
        r.insert(u"employeeId"_s, employeeServerId);
    return r;
}

// The same record read straight from the entry.
class LedgerEntryRecord final : public colmap::Record {
public:
    LedgerEntryRecord(const WageEntryDto& entry, const QString& employeeServerId)
        : m_entry(&entry), m_employee(&employeeServerId)
    {
    }
    QJsonValue value(QStringView key) const override
    {
        QJsonValue v = m_entry->recordValue(key);
        if (key == u"employeeId" && SyncHelpers::isBlank(v))
            return *m_employee;
        return v;
    }

private:
    const WageEntryDto* m_entry;
    const QString* m_employee;
};

} // namespace hr_local_upserts

using namespace hr_local_upserts;

std::optional<qint64> resolveLocalEmployee(DbConnection& c, const QJsonValue& serverId)
{
    const auto sid = coerceStr(serverId);
    if (!sid || sid->isEmpty())
        return std::nullopt;
    const QVariant id = c.scalar(u"SELECT id FROM employees WHERE remote_id = ? ORDER BY id LIMIT 1"_s, {*sid});
    return id.isValid() && !id.isNull() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
}

QString employeeName(DbConnection& c, qint64 employeeId, const QString& given)
{
    if (!given.isEmpty())
        return given;
    const auto rows = c.query(u"SELECT full_name, full_name_bn FROM employees WHERE id = ?"_s, {employeeId});
    if (rows.empty())
        return u""_s;
    const QVariant bn = rows.front().value(u"full_name_bn"_s);
    return bn.isNull() ? rows.front().value(u"full_name"_s).toString() : bn.toString();
}

bool upsertAdvanceFromDto(DbConnection& c, const AdvanceDto& dto)
{
    return appliedOrAbsent(c, kAdvances, dto.record());
}

bool upsertAdvanceRow(DbConnection& c, const QJsonObject& row)
{
    QJsonObject r = row;
    r.remove(u"employeeName"_s); // the change log's row names no employee: the local one does
    return appliedOrAbsent(c, kAdvances, r);
}

bool upsertLedgerEntryFromDto(DbConnection& c, const WageEntryDto& dto, const QString& employeeServerId)
{
    return appliedOrAbsent(c, kLedger, withLedgerEmployee(dto.record(), employeeServerId));
}

bool upsertLedgerEntryRow(DbConnection& c, const QJsonObject& row)
{
    return appliedOrAbsent(c, kLedger, row);
}

bool upsertStatutoryFromDto(DbConnection& c, const StatutoryPaymentDto& dto)
{
    return appliedOrAbsent(c, kStatutory, dto.record());
}

namespace hr_local_upserts {

// Each chunk in one transaction over one context: its server ids and employees are
// loaded in one query each rather than looked up record by record. Each chunk is a job
// of its own, handed to the worker only once the one before is done, so work queued in
// the meantime (a screen's read, a sale) waits for at most one chunk, not for the whole
// list; a chunk that fails is taken back alone and the chunks before it stay. The next
// chunk is made ready here while the worker writes the current one.
template <typename Part, typename MakePart, typename ApplyPart>
QCoro::Task<int> mirrorInChunks(AppDatabase& db, qsizetype count, int chunk, MakePart makePart, ApplyPart applyPart)
{
    // A chunk is not written once the session or the file it was read for has ended.
    const ScopeTicket session;
    const qsizetype step = std::max(1, chunk);
    const auto partAt = [&](qsizetype at) { return makePart(at, std::min(at + step, count)); };
    int written = 0;
    Part next = count > 0 ? partAt(0) : Part();
    for (qsizetype at = 0; at < count; at += step) {
        session.check();
        auto t = db.transaction([part = std::move(next), applyPart](DbConnection& c) {
            const ApplyScope scope;
            MapperContext cx(c);
            return applyPart(cx, part);
        });
        next = at + step < count ? partAt(at + step) : Part();
        written += co_await std::move(t);
    }
    co_return written;
}

// Data objects written through their JSON records, made here a chunk at a time.
template <typename Dto, typename Record>
QCoro::Task<int> mirrorChunks(AppDatabase& db, QList<Dto> records, int chunk, const colmap::TableMap& map, Record toRecord)
{
    const qsizetype count = records.size();
    return mirrorInChunks<QList<QJsonObject>>(
        db, count, chunk,
        [records = std::move(records), toRecord](qsizetype from, qsizetype to) {
            QList<QJsonObject> part;
            part.reserve(to - from);
            for (qsizetype i = from; i < to; ++i)
                part.append(toRecord(records.at(i)));
            return part;
        },
        [map = &map](MapperContext& cx, const QList<QJsonObject>& part) {
            colmap::preload(cx, *map, part);
            int n = 0;
            for (const QJsonObject& r : part)
                n += appliedOrAbsent(cx, *map, r) ? 1 : 0;
            return n;
        });
}

// A ledger's entries, shared by the chunks, each chunk a range of them read by the map
// on the worker without a JSON record in between.
struct LedgerPart {
    std::shared_ptr<const QList<WageEntryDto>> entries;
    qsizetype from = 0;
    qsizetype to = 0;
};

QCoro::Task<int> mirrorLedger(AppDatabase& db, QList<WageEntryDto> entries, QString employeeServerId, int chunk)
{
    const auto shared = std::make_shared<const QList<WageEntryDto>>(std::move(entries));
    return mirrorInChunks<LedgerPart>(
        db, shared->size(), chunk,
        [shared](qsizetype from, qsizetype to) { return LedgerPart{shared, from, to}; },
        [employeeServerId = std::move(employeeServerId)](MapperContext& cx, const LedgerPart& part) {
            std::vector<LedgerEntryRecord> records;
            records.reserve(size_t(part.to - part.from));
            for (qsizetype i = part.from; i < part.to; ++i)
                records.emplace_back(part.entries->at(i), employeeServerId);
            std::vector<const colmap::Record*> rows;
            rows.reserve(records.size());
            for (const LedgerEntryRecord& r : records)
                rows.push_back(&r);
            colmap::preload(cx, kLedger, rows);
            int n = 0;
            for (const LedgerEntryRecord& r : records)
                n += appliedOrAbsent(cx, kLedger, r) ? 1 : 0;
            return n;
        });
}

} // namespace hr_local_upserts

QCoro::Task<int> mirrorList(AppDatabase& db, QList<AdvanceDto> advances, int chunk)
{
    return mirrorChunks(db, std::move(advances), chunk, kAdvances, [](const AdvanceDto& a) { return a.record(); });
}

QCoro::Task<int> mirrorList(AppDatabase& db, QList<WageEntryDto> entries, QString employeeServerId, int chunk)
{
    return mirrorLedger(db, std::move(entries), std::move(employeeServerId), chunk);
}

QCoro::Task<int> mirrorList(AppDatabase& db, QList<StatutoryPaymentDto> deposits, int chunk)
{
    return mirrorChunks(db, std::move(deposits), chunk, kStatutory, [](const StatutoryPaymentDto& d) { return d.record(); });
}

SyncFeatureWiring::ApplierMap hrApplierEntries(AppDatabase&)
{
    return colmap::appliers({&kAdvances, &kLedger, &kStatutory});
}

} // namespace brovan::HrMirror
