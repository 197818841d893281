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

// What the advanced HR screens call. Each call takes the repository of the database
// current at that moment (a company switch meanwhile is honoured); the arguments and
// results are the repository's. A refresh of all three lists and a hire mark the
// summary stale once they succeeded.
class HrAdvancedActions {
public:
    // Reviews, then applicants, then training; a failure stops the rest and propagates.
    QCoro::Task<> refreshAll() const;
    QCoro::Task<qint64> createReview(QString employeeName, std::optional<QString> employeeRemoteId, QString period,
        qint64 kpiScore, qint64 rating, std::optional<QString> reviewerName = {}, std::optional<QString> strengths = {},
        std::optional<QString> improvements = {}) const;
    QCoro::Task<qint64> createApplicant(QString name, QString position, std::optional<QString> phone = {},
        std::optional<QString> notes = {}, std::optional<double> expectedSalary = {}) const;
    QCoro::Task<qint64> createTraining(QString employeeName, std::optional<QString> employeeRemoteId, QString title,
        QString status, std::optional<QString> provider, double cost, double durationHours,
        std::optional<QDateTime> trainingDate) const;
    QCoro::Task<void> deleteReview(qint64 id) const;
    QCoro::Task<void> deleteApplicant(qint64 id) const;
    QCoro::Task<void> deleteTraining(qint64 id) const;
    QCoro::Task<void> setApplicantStatus(qint64 id, QString status) const;
    QCoro::Task<QString> convertApplicant(qint64 id, QString designation, QDateTime joinDate, double basicSalary) const;

private:
    static HrAdvancedRepository _repo();
};

namespace HrProviders {
HrAdvancedActions hrAdvancedActionsProvider();
} // namespace HrProviders

} // namespace brovan
