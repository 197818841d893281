/*
 * Hands out the HR area's repositories, services and live queries, and carries out the two
 * advanced writes that also change the server's summary. Repositories are built anew on each call
 * from databaseProvider(), whereas a stream goes through sharedQuery() under a text name, with a
 * function that opens the query. That name must hold everything the query depends on, or readers
 * with different filters would meet in one query. After a write succeeds, HrAdvancedActions emits
 * stale() on the one HrAdvancedSummaryNotice.
 */
#include "features/hr/providers/hr_provider.h"

#include "core/database/database_provider.h"
#include "core/database/shared_watch.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::HrProviders {

// For "hr.leaves", no key gives "hr.leaves:*", the key "pending" gives "hr.leaves:=pending" and a
// key that is present but empty gives "hr.leaves:=", so the three stay apart.
QString keyed(const QString& name, const std::optional<QString>& key)
{
    // "*" for none: no status or id is ever that text with the prefix.
    return name + u':' + (key ? u"="_s + *key : u"*"_s);
}

HrRepository hrRepositoryProvider()
{
    return HrRepository(databaseProvider());
}

HrService hrServiceProvider()
{
    return HrService(hrRepositoryProvider());
}

LiveQuery<std::vector<Employee>>* employeesStreamProvider(std::optional<QString> status)
{
    return sharedQuery(databaseProvider(), keyed(u"hr.employees"_s, status),
        [status](QObject* parent) { return hrRepositoryProvider().watchEmployees(status, parent); });
}

LiveQuery<std::vector<Department>>* departmentsStreamProvider()
{
    return sharedQuery(databaseProvider(), u"hr.departments"_s,
        [](QObject* parent) { return hrRepositoryProvider().watchDepartments(parent); });
}

LiveQuery<std::vector<Attendance>>* attendanceForDateProvider(QDateTime date)
{
    // Date-times that isoDate() turns into the same text share one query.
    const QString day = HrRepository::isoDate(date);
    return sharedQuery(databaseProvider(), u"hr.attendance:"_s + day,
        [date](QObject* parent) { return hrRepositoryProvider().watchAttendanceForDate(date, parent); });
}

LiveQuery<std::vector<LeaveRequest>>* leaveRequestsStreamProvider(std::optional<QString> status)
{
    return sharedQuery(databaseProvider(), keyed(u"hr.leaves"_s, status),
        [status](QObject* parent) { return hrRepositoryProvider().watchLeaveRequests(status, parent); });
}

HrAdvancedApi hrAdvancedApiProvider()
{
    return HrAdvancedApi{};
}

HrAdvancedRepository hrAdvancedRepositoryProvider()
{
    return HrAdvancedRepository(databaseProvider(), hrAdvancedApiProvider());
}

LiveQuery<std::vector<PerformanceReview>>* reviewsStreamProvider(std::optional<QString> employeeRemoteId)
{
    return sharedQuery(databaseProvider(), keyed(u"hr.reviews"_s, employeeRemoteId), [employeeRemoteId](QObject* parent) {
        return hrAdvancedRepositoryProvider().watchReviews(employeeRemoteId, parent);
    });
}

LiveQuery<std::vector<TrainingRecord>>* trainingStreamProvider(std::optional<QString> employeeRemoteId)
{
    return sharedQuery(databaseProvider(), keyed(u"hr.training"_s, employeeRemoteId), [employeeRemoteId](QObject* parent) {
        return hrAdvancedRepositoryProvider().watchTraining(employeeRemoteId, parent);
    });
}

LiveQuery<std::vector<JobApplicant>>* applicantsStreamProvider(std::optional<QString> status)
{
    return sharedQuery(databaseProvider(), keyed(u"hr.applicants"_s, status),
        [status](QObject* parent) { return hrAdvancedRepositoryProvider().watchApplicants(status, parent); });
}

int openApplicantCountProvider()
{
    // Uses the stream of all statuses, the same one an unfiltered list reads, so the two share a
    // query.
    auto* all = applicantsStreamProvider(std::nullopt);
    return all->isReady() ? openApplicantCount(all->value()) : 0;
}

HrAdvancedActions hrAdvancedActionsProvider()
{
    return HrAdvancedActions{};
}

QCoro::Task<HrAdvancedSummary> hrAdvancedSummaryProvider()
{
    const HrAdvancedRepository repo = hrAdvancedRepositoryProvider();
    try {
        // Awaited inside the try: handing the task on without awaiting it would let a failure past
        // the catch.
        co_return co_await repo.summary();
    } catch (...) {
    }
    co_return HrAdvancedSummary{};
}

} // namespace brovan::HrProviders

namespace brovan {

HrAdvancedSummaryNotice& HrAdvancedSummaryNotice::instance()
{
    static HrAdvancedSummaryNotice notice;
    return notice;
}

HrAdvancedRepository HrAdvancedActions::_repo()
{
    return HrProviders::hrAdvancedRepositoryProvider();
}

QCoro::Task<> HrAdvancedActions::refreshAll() const
{
    // One repository serves all three refreshes, so a company switch between two of them does not
    // send the later ones to another database.
    const HrAdvancedRepository repo = _repo();
    co_await repo.refreshReviews();
    co_await repo.refreshApplicants();
    co_await repo.refreshTraining();
    emit HrAdvancedSummaryNotice::instance().stale();
}

QCoro::Task<QString> HrAdvancedActions::convertApplicant(
    qint64 id, QString designation, QDateTime joinDate, double basicSalary) const
{
    // The temporary repository lives to the end of this statement, thus through the whole wait. A
    // failure leaves here before stale() is emitted.
    const QString employeeId = co_await _repo().convertApplicant(id, designation, joinDate, basicSalary);
    emit HrAdvancedSummaryNotice::instance().stale(); // the hired count moved
    co_return employeeId;
}

} // namespace brovan
