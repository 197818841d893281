#pragma once

#include <QCoroTask>
#include <QObject>

#include "features/hr/data/hr_advanced_repository.h"
#include "features/hr/data/hr_repository.h"

#include <optional>

namespace brovan {

// The HR area's readers and writers over the process-wide database. Each stream is one
// live query per key, shared by every reader for the life of that database (a new
// database after a sign-out or company switch gets its own).
namespace HrProviders {

// A stream's shared name: the name with its optional key.
QString keyed(const QString& name, const std::optional<QString>& key);

HrRepository hrRepositoryProvider();
HrService hrServiceProvider();
// Employees of a status (every one for none), ordered by full name; the to-do board
// asks for "active".
LiveQuery<std::vector<Employee>>* employeesStreamProvider(std::optional<QString> status);
LiveQuery<std::vector<Department>>* departmentsStreamProvider();
LiveQuery<std::vector<Attendance>>* attendanceForDateProvider(QDateTime date);
LiveQuery<std::vector<LeaveRequest>>* leaveRequestsStreamProvider(std::optional<QString> status);

// The "/hr-advanced" client over the shared API client, and the repository over it and
// the current database.
HrAdvancedApi hrAdvancedApiProvider();
HrAdvancedRepository hrAdvancedRepositoryProvider();
LiveQuery<std::vector<PerformanceReview>>* reviewsStreamProvider(std::optional<QString> employeeRemoteId);
LiveQuery<std::vector<TrainingRecord>>* trainingStreamProvider(std::optional<QString> employeeRemoteId);
LiveQuery<std::vector<JobApplicant>>* applicantsStreamProvider(std::optional<QString> status);
// Applicants of every status that are neither hired nor rejected; 0 while loading.
int openApplicantCountProvider();
// The hub's figures; any failure gives zeros.
QCoro::Task<HrAdvancedSummary> hrAdvancedSummaryProvider();

} // namespace HrProviders

// Says that the server's advanced summary is out of date (a refresh or a hire changed
// its counts): an open hub fetches it again.
class HrAdvancedSummaryNotice : public QObject {
    Q_OBJECT
public:
    static HrAdvancedSummaryNotice& instance();
signals:
    void stale();
};

// The advanced HR writes that do more than the repository's: they take the repository of
// the database current at that moment (a company switch meanwhile is honoured) and mark
// the summary stale once they succeeded. The plain writes go to
// HrProviders::hrAdvancedRepositoryProvider() straight.
class HrAdvancedActions {
public:
    // Reviews, then applicants, then training; a failure stops the rest and propagates.
    QCoro::Task<> refreshAll() const;
    QCoro::Task<QString> convertApplicant(qint64 id, QString designation, QDateTime joinDate, double basicSalary) const;

private:
    static HrAdvancedRepository _repo();
};

namespace HrProviders {
HrAdvancedActions hrAdvancedActionsProvider();
} // namespace HrProviders

} // namespace brovan
