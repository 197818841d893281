#pragma once

#include "core/database/generated/hr.g.h"
#include "core/database/live_query.h"
#include "features/hr/data/hr_dtos.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

namespace brovan {

class AppDatabase;
class DbConnection;

// The hub's figures; "reviews" and "openApplicants" of the answer are not kept.
struct HrAdvancedSummary {
    double avgRating = 0;
    qint64 hired = 0;
    qint64 trainingSessions = 0;
};

// What hiring an applicant gave: the applicant as the server now has it and the new
// employee's server id ("" when the answer named none).
struct ApplicantConversion {
    ApplicantDto applicant;
    QString employeeId;
};

// The "/hr-advanced" resources. Lists keep only their object members; an answer that is
// no list is empty. Failures are the client's own.
class HrAdvancedApi {
public:
    QCoro::Task<QList<ReviewDto>> listReviews() const;
    QCoro::Task<QList<ApplicantDto>> listApplicants() const;
    QCoro::Task<QList<TrainingDto>> listTraining() const;
    QCoro::Task<HrAdvancedSummary> summary() const;
    // One hiring per applicant: the POST carries a client request id kept until it is
    // answered, so a retry after a lost answer makes no second employee.
    QCoro::Task<ApplicantConversion> convert(QString applicantServerId, QString designation, QDateTime joinDate,
        double basicSalary) const;

    static QList<QJsonObject> listOf(const QJsonValue& unwrapped);
    static HrAdvancedSummary summaryOf(const QJsonValue& unwrapped);
    static ApplicantConversion conversionOf(const QJsonValue& unwrapped);
    static QJsonObject convertBody(const QString& designation, const QDateTime& joinDate, double basicSalary);
};

// Performance reviews, job applicants and training records, local first: each change is
// its row and its outbox entry in one transaction; a record the server never had is
// deleted by withdrawing its unsent CREATE. The lists can be refreshed from the server,
// which overwrites what it lists.
class HrAdvancedRepository {
public:
    explicit HrAdvancedRepository(AppDatabase& db, HrAdvancedApi api = {}) : m_db(&db), m_api(api) { }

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
    // Fails with "ui_hr.errors.applicant_not_synced" (nothing sent) while the applicant
    // has no server id; marked "hired" only once the server answered.
    QCoro::Task<QString> convertApplicant(qint64 id, QString designation, QDateTime joinDate, double basicSalary) const;
    // Gives how many records the server listed; rows it did not list stay.
    QCoro::Task<int> refreshReviews() const;
    QCoro::Task<int> refreshApplicants() const;
    QCoro::Task<int> refreshTraining() const;
    QCoro::Task<HrAdvancedSummary> summary() const { return m_api.summary(); }

    LiveQuery<std::vector<PerformanceReview>>* watchReviews(std::optional<QString> employeeRemoteId, QObject* parent) const;
    LiveQuery<std::vector<JobApplicant>>* watchApplicants(std::optional<QString> status, QObject* parent) const;
    LiveQuery<std::vector<TrainingRecord>>* watchTraining(std::optional<QString> employeeRemoteId, QObject* parent) const;

    static QJsonObject reviewPayload(const PerformanceReview& r);
    static QJsonObject applicantPayload(const JobApplicant& a);
    static QJsonObject trainingPayload(const TrainingRecord& t);
    // On the worker: the record's row and its DELETE (or the withdrawal of its CREATE).
    static void removeRecord(DbConnection& c, const QString& table, const QString& entityType, qint64 id);

private:
    AppDatabase* m_db;
    HrAdvancedApi m_api;
};

// Labels: the translation of a known code, any other code as it stands.
QString applicantStatusLabel(const QString& status);
QString trainingStatusLabel(const QString& status);
// Applicants neither hired nor rejected.
int openApplicantCount(const std::vector<JobApplicant>& applicants);

} // namespace brovan
