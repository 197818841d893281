/*
 * Completes queued staff, attendance and leave payloads as they are pushed, and adds the HR
 * appliers to the sync wiring. The resolver finds the parent through the entry's own local row,
 * then either writes the parent's server id into the payload or returns the parent to wait for. An
 * empty result means the entry need not wait, whether or not an id was put in.
 */
#include "features/hr/data/hr_sync_wiring.h"

#include "core/database/db_connection.h"
#include "core/sync/push/sync_helpers.h"
#include "features/hr/data/hr_advanced_upserts.h"
#include "features/hr/data/hr_local_upserts.h"
#include "features/hr/data/hr_payload.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

std::optional<SyncFeatureWiring::FkWait> hrParentsResolver(
    DbConnection& c, const QString& entityType, std::optional<qint64> localId, QJsonObject& payload)
{
    // The parent is read from the entry's row, so without a local id there is nothing to look up.
    if (!localId)
        return std::nullopt;
    if (entityType == u"Employee"_s) {
        // A department already named in the payload is kept, even if the row has since been moved
        // to another.
        if (!SyncHelpers::isBlank(payload.value(u"departmentId"_s)))
            return std::nullopt;
        const QVariant department = c.scalar(u"SELECT department_id FROM employees WHERE id = ?"_s, {*localId});
        if (!department.isValid() || department.isNull())
            return std::nullopt;
        const qint64 id = department.toLongLong();
        const auto remote = SyncHelpers::departmentRemoteId(c, id);
        if (remote && !remote->isEmpty()) {
            payload.insert(u"departmentId"_s, *remote);
            return std::nullopt;
        }
        if (!hr_payload::hasUnsentCreate(c, u"Department"_s, id))
            return std::nullopt; // a department the server will never hear of: none is named
        const QString name = c.scalar(u"SELECT name FROM departments WHERE id = ?"_s, {id}).toString();
        return SyncFeatureWiring::FkWait{name, DeferredOpException::Awaited{u"Department"_s, id}};
    }
    // A table name cannot be bound as a parameter, so it comes from these literals. Another entity
    // type leaves it empty and ends at the next test.
    const QString table = entityType == u"Attendance"_s ? u"attendances"_s
        : entityType == u"LeaveRequest"_s              ? u"leave_requests"_s
                                                        : QString();
    if (table.isEmpty() || !SyncHelpers::isBlank(payload.value(u"employeeId"_s)))
        return std::nullopt;
    const QVariant employee = c.scalar(u"SELECT employee_id FROM "_s + table + u" WHERE id = ?"_s, {*localId});
    if (!employee.isValid() || employee.isNull())
        return std::nullopt; // the row is gone here: the entry goes as it was queued
    const qint64 id = employee.toLongLong();
    const auto remote = SyncHelpers::employeeRemoteId(c, id);
    if (remote && !remote->isEmpty()) {
        payload.insert(u"employeeId"_s, *remote);
        return std::nullopt;
    }
    // Unlike a department, an employee without a server id holds the entry back whether or not its
    // own CREATE is still queued.
    const QString name = c.scalar(u"SELECT full_name FROM employees WHERE id = ?"_s, {id}).toString();
    return SyncFeatureWiring::FkWait{name, DeferredOpException::Awaited{u"Employee"_s, id}};
}

void addHrSyncHooks(SyncFeatureWiring& wiring)
{
    wiring.addFkResolver(hrParentsResolver);
    // The list so far is captured by value before the member is replaced. Calling the member from
    // inside the new lambda would call itself without end.
    auto earlier = wiring.applierContributors;
    wiring.applierContributors = [earlier] {
        auto list = earlier();
        list.push_back([](AppDatabase& db, SyncFeatureWiring::PendingUpload) { return HrMirror::hrApplierEntries(db); });
        list.push_back([](AppDatabase& db, SyncFeatureWiring::PendingUpload pending) {
            return HrAdvancedMirror::hrAdvancedApplierEntries(db, std::move(pending));
        });
        return list;
    };
}

void installHrSyncWiring()
{
    SyncFeatureWiring::addToCurrent(addHrSyncHooks);
}

} // namespace brovan
