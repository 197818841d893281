#pragma once

#include <QCoroTask>

#include "features/hr/data/hr_advanced_repository.h"
#include "features/hr/data/hr_repository.h"

#include <optional>

namespace brovan {

// The HR area's readers and writers over the process-wide database. Each stream is one
// live query per key, shared by every reader for the life of that database (a new
// database after a sign-out or company switch gets its own).
namespace HrProviders {

HrRepository hrRepositoryProvider();
HrService hrServiceProvider();
// Employees of a status (every one for none), ordered by full name; the to-do board
// asks for "active".
LiveQuery<std::vector<Employee>>* employeesStreamProvider(std::optional<QString> status);
LiveQuery<std::vector<Department>>* departmentsStreamProvider();
LiveQuery<std::vector<Attendance>>* attendanceForDateProvider(QDateTime date);
LiveQuery<std::vector<LeaveRequest>>* leaveRequestsStreamProvider(std::optional<QString> status);

HrAdvancedRepository hrAdvancedRepositoryProvider();
LiveQuery<std::vector<PerformanceReview>>* reviewsStreamProvider(std::optional<QString> employeeRemoteId);
LiveQuery<std::vector<TrainingRecord>>* trainingStreamProvider(std::optional<QString> employeeRemoteId);
LiveQuery<std::vector<JobApplicant>>* applicantsStreamProvider(std::optional<QString> status);
// Applicants of every status that are neither hired nor rejected; 0 while loading.
int openApplicantCountProvider();
// The hub's figures; any failure gives zeros.
QCoro::Task<HrAdvancedSummary> hrAdvancedSummaryProvider();

} // namespace HrProviders

} // namespace brovan
