/*
 * Keeps performance reviews, job applicants and training records in the local database and in step
 * with the server. Creating, deleting or changing the status of a record writes the row and its
 * sync queue entry in one transaction, so these work offline and are sent later. The refreshes go
 * the other way: they fetch a whole list and upsert it in chunks, guarded by a ScopeTicket taken
 * before the request. Converting an applicant into an employee is the exception, a money write
 * sent straight to the server, which needs the applicant to have a server id already.
 */
#include "features/hr/data/hr_advanced_repository.h"

#include "core/database/app_database.h"
#include "core/database/database_error.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/network/json_put.h"
#include "core/network/json_read.h"
#include "core/network/money_write.h"
#include "core/network/path_segment.h"
#include "core/sync/local_row_queue.h"
#include "core/sync/push/sync_helpers.h"
#include "core/utils/rounding.h"
#include "features/hr/data/hr_advanced_upserts.h"
#include "features/hr/data/hr_errors.h"
#include "features/hr/data/hr_money.h"
#include "features/hr/data/hr_payload.h"
#include "features/hr/data/hr_repository.h"
#include "features/hr/data/hr_watch.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace hr_advanced_repository {

// The entity types under which the three kinds stand in the sync queue. Create, update and delete
// of one kind must use the same one, or a delete would not find the unsent CREATE it has to
// withdraw.
const QString kReview = u"PerformanceReview"_s;
const QString kApplicant = u"JobApplicant"_s;
const QString kTraining = u"TrainingRecord"_s;

// The common part of the three refreshes; the caller supplies the running request and the upsert
// for its kind. Rows are only added or updated: a local record that the server no longer lists
// stays. The result counts the rows listed, also those for which the upsert gave no id.
template <typename Dto>
QCoro::Task<int> refreshKind(AppDatabase& db, ScopeTicket session, QCoro::Task<QList<Dto>> fetch,
    std::optional<qint64> (*upsert)(DbConnection&, const Dto&))
{
    // The ticket was taken before the caller started the request: an answer that comes
    // after a sign-out or a switch to another company is not written.
    const QList<Dto> listed = co_await std::move(fetch);
    // Needed besides the check in the loop: with an empty list the loop never runs, and a changed
    // session would pass for a refresh that found nothing.
    session.check();
    // In transactions of a few hundred: the chunks written stay when a later one fails.
    constexpr qsizetype chunk = 300;
    // With 650 rows the parts start at 0, 300 and 600, and the last holds 50, as mid() stops at
    // the end of the list.
    for (qsizetype at = 0; at < listed.size(); at += chunk) {
        // Each awaited transaction lets other work run, so the user may have switched company
        // between two chunks.
        session.check();
        const QList<Dto> part = listed.mid(at, chunk);
        auto t = db.transaction([part, upsert](DbConnection& c) {
            for (const Dto& r : part)
                upsert(c, r);
        });
        co_await std::move(t);
    }
    co_return int(listed.size());
}

} // namespace hr_advanced_repository

using namespace hr_advanced_repository;
using namespace hr_payload;

// Anything but an array counts as no records, so the refresh writes nothing and gives 0.
QList<QJsonObject> HrAdvancedApi::listOf(const QJsonValue& unwrapped)
{
    if (!unwrapped.isArray())
        return {};
    return JsonRead::objects(unwrapped.toArray());
}

// An answer that is no object is read as an empty one, so each figure then comes from a missing
// value.
HrAdvancedSummary HrAdvancedApi::summaryOf(const QJsonValue& unwrapped)
{
    const QJsonObject o = unwrapped.toObject();
    HrAdvancedSummary s;
    s.avgRating = JsonRead::number(o.value(u"avgRating"_s));
    s.hired = HrMoney::hrWhole(o.value(u"hired"_s));
    s.trainingSessions = HrMoney::hrWhole(o.value(u"trainingSessions"_s));
    return s;
}

// The employee's id is set only when the answer holds an employee object; otherwise it keeps its
// default and convertApplicant hands that on.
ApplicantConversion HrAdvancedApi::conversionOf(const QJsonValue& unwrapped)
{
    const QJsonObject o = unwrapped.toObject();
    ApplicantConversion c;
    c.applicant = ApplicantDto::fromJson(o.value(u"applicant"_s).toObject());
    const QJsonValue employee = o.value(u"employee"_s);
    if (employee.isObject())
        c.employeeId = JsonRead::looseText(employee.toObject().value(u"id"_s));
    return c;
}

// An empty designation is left out of the body, while the salary is sent even when it is 0.
QJsonObject HrAdvancedApi::convertBody(const QString& designation, const QDateTime& joinDate, double basicSalary)
{
    QJsonObject body{{u"basicSalary"_s, basicSalary}, {u"joinDate"_s, HrRepository::isoDate(joinDate)}};
    if (!designation.isEmpty())
        body.insert(u"designation"_s, designation);
    return body;
}

QCoro::Task<QList<ReviewDto>> HrAdvancedApi::listReviews() const
{
    const ApiResponse r = co_await ApiClient::instance().getData(u"/hr-advanced/reviews"_s);
    co_return dtosOf<ReviewDto>(listOf(ApiClient::unwrap(r)));
}

QCoro::Task<QList<ApplicantDto>> HrAdvancedApi::listApplicants() const
{
    const ApiResponse r = co_await ApiClient::instance().getData(u"/hr-advanced/applicants"_s);
    co_return dtosOf<ApplicantDto>(listOf(ApiClient::unwrap(r)));
}

QCoro::Task<QList<TrainingDto>> HrAdvancedApi::listTraining() const
{
    const ApiResponse r = co_await ApiClient::instance().getData(u"/hr-advanced/training"_s);
    co_return dtosOf<TrainingDto>(listOf(ApiClient::unwrap(r)));
}

QCoro::Task<HrAdvancedSummary> HrAdvancedApi::summary() const
{
    co_return summaryOf(ApiClient::unwrap(co_await ApiClient::instance().getData(u"/hr-advanced/summary"_s)));
}

// Keyed by the applicant, so a conversion whose answer was lost is sent again as the same request
// instead of as a second one.
QCoro::Task<ApplicantConversion> HrAdvancedApi::convert(
    QString applicantServerId, QString designation, QDateTime joinDate, double basicSalary) const
{
    const QString path = u"/hr-advanced/applicants/"_s + pathSegment(applicantServerId) + u"/convert"_s;
    auto outcome = co_await MoneyWrites::send<ApiResponse>(u"hr.convert:"_s + applicantServerId,
        convertBody(designation, joinDate, basicSalary),
        [path](QJsonObject body) { return ApiClient::instance().postData(path, body); });
    co_return conversionOf(ApiClient::unwrap(outcome.answer));
}

// Built from the stored row, so the queue carries what was saved. "employeeId" is the employee's
// server id, not a local one, and the employee's name stays local: it is not part of the payload.
QJsonObject HrAdvancedRepository::reviewPayload(const PerformanceReview& r)
{
    QJsonObject p;
    putServerId(p, u"remoteId"_s, r.remoteId);
    putText(p, u"employeeId"_s, r.employeeRemoteId);
    p.insert(u"period"_s, r.period);
    putNotEmpty(p, u"reviewerName"_s, r.reviewerName);
    p.insert(u"kpiScore"_s, r.kpiScore);
    p.insert(u"rating"_s, r.rating);
    putNotEmpty(p, u"strengths"_s, r.strengths);
    putNotEmpty(p, u"improvements"_s, r.improvements);
    p.insert(u"status"_s, r.status);
    return p;
}

// Carries the whole applicant, for a create as well as for a status change, so a field added to
// the table has to be added here to reach the server.
QJsonObject HrAdvancedRepository::applicantPayload(const JobApplicant& a)
{
    QJsonObject p;
    putServerId(p, u"remoteId"_s, a.remoteId);
    p.insert(u"name"_s, a.name);
    p.insert(u"position"_s, a.position);
    putNotEmpty(p, u"phone"_s, a.phone);
    putNotEmpty(p, u"email"_s, a.email);
    insertIfSet(p, u"expectedSalary"_s, a.expectedSalary);
    putNotEmpty(p, u"resumeUrl"_s, a.resumeUrl);
    p.insert(u"status"_s, a.status);
    putNotEmpty(p, u"notes"_s, a.notes);
    return p;
}

// Like a review, it names the employee by server id and leaves the locally kept employee name out.
QJsonObject HrAdvancedRepository::trainingPayload(const TrainingRecord& t)
{
    QJsonObject p;
    putServerId(p, u"remoteId"_s, t.remoteId);
    putText(p, u"employeeId"_s, t.employeeRemoteId);
    p.insert(u"title"_s, t.title);
    putNotEmpty(p, u"provider"_s, t.provider);
    // The date is optional in the row; without this test an undated training would dereference an
    // empty value.
    if (t.trainingDate)
        p.insert(u"trainingDate"_s, HrRepository::isoDate(*t.trainingDate));
    p.insert(u"durationHours"_s, t.durationHours);
    p.insert(u"cost"_s, t.cost);
    p.insert(u"status"_s, t.status);
    putNotEmpty(p, u"notes"_s, t.notes);
    return p;
}

// Shared by the three deletes. The table name is joined into the SQL because a placeholder cannot
// stand for one, so it must stay a fixed name from the code and never come from input; the id is
// bound.
void HrAdvancedRepository::removeRecord(DbConnection& c, const QString& table, const QString& entityType, qint64 id)
{
    // Queue entry and row removal stand or fall together: if the DELETE failed after the entry was
    // queued, the server would lose a record that is still shown here.
    c.transaction([&](DbConnection& tx) {
        const auto rows = tx.query(u"SELECT remote_id FROM "_s + table + u" WHERE id = ?"_s, {id});
        // An id that is already gone throws before anything is queued, so deleting the same record
        // twice does not queue a second delete.
        if (rows.empty())
            throw DatabaseError(DatabaseError::Kind::NoRow, u"no row of "_s + table + u" matches"_s);
        QJsonObject p;
        // Read before the row goes, as the server's id is found nowhere else afterwards. A NULL
        // gives an empty text, and the payload then has no remoteId.
        const QString sid = rows.front().value(u"remote_id"_s).toString();
        if (!sid.isEmpty())
            p.insert(u"remoteId"_s, sid);
        // Also without a server id: an unsent CREATE is withdrawn, so the record does not
        // reach the server after the user removed it (and come back with the next pull).
        SyncHelpers::enqueueDelete(tx, entityType, id, p);
        tx.execute(u"DELETE FROM "_s + table + u" WHERE id = ?"_s, {id});
    });
}

// Starts as "draft". The lambda copies its arguments because the transaction may run after this
// method has returned. The row and its CREATE entry are written together by insertAndQueueCreate,
// which builds the payload with reviewPayload.
QCoro::Task<qint64> HrAdvancedRepository::createReview(QString employeeName, std::optional<QString> employeeRemoteId,
    QString period, qint64 kpiScore, qint64 rating, std::optional<QString> reviewerName,
    std::optional<QString> strengths, std::optional<QString> improvements) const
{
    return m_db->transaction([=](DbConnection& c) {
        PerformanceReviewsCompanion rest;
        rest.employeeName = employeeName;
        rest.employeeRemoteId = storedText(employeeRemoteId);
        rest.kpiScore = kpiScore;
        rest.rating = rating;
        rest.reviewerName = storedText(reviewerName);
        rest.strengths = storedText(strengths);
        rest.improvements = storedText(improvements);
        rest.status = u"draft"_s;
        return insertAndQueueCreate<PerformanceReviewsTable>(
            c, PerformanceReviewsCompanion::insert(period, rest), kReview, reviewPayload);
    });
}

// Starts as "applied"; the email is written as none, since the method takes no address.
QCoro::Task<qint64> HrAdvancedRepository::createApplicant(QString name, QString position, std::optional<QString> phone,
    std::optional<QString> notes, std::optional<double> expectedSalary) const
{
    return m_db->transaction([=](DbConnection& c) {
        JobApplicantsCompanion rest;
        rest.phone = storedText(phone);
        rest.notes = storedText(notes);
        rest.email = std::optional<QString>();
        rest.status = u"applied"_s;
        // Rounded to two decimals before it is stored, so the row and the payload agree: 25000.456
        // becomes 25000.46. Without a salary the field is left unset.
        if (expectedSalary)
            rest.expectedSalary = std::optional<double>(Rounding::halfUp(*expectedSalary, 2));
        return insertAndQueueCreate<JobApplicantsTable>(
            c, JobApplicantsCompanion::insert(name, position, rest), kApplicant, applicantPayload);
    });
}

// Unlike the other two creates, the status comes from the caller, as a training may be entered
// when it is already over. The cost is rounded to two decimals, the hours are kept as given, and
// the date may be missing.
QCoro::Task<qint64> HrAdvancedRepository::createTraining(QString employeeName, std::optional<QString> employeeRemoteId,
    QString title, QString status, std::optional<QString> provider, double cost, double durationHours,
    std::optional<QDateTime> trainingDate) const
{
    return m_db->transaction([=](DbConnection& c) {
        TrainingRecordsCompanion rest;
        rest.employeeName = employeeName;
        rest.employeeRemoteId = storedText(employeeRemoteId);
        rest.status = status;
        rest.provider = storedText(provider);
        rest.cost = Rounding::halfUp(cost, 2);
        rest.durationHours = durationHours;
        rest.trainingDate = trainingDate;
        rest.notes = std::optional<QString>();
        return insertAndQueueCreate<TrainingRecordsTable>(
            c, TrainingRecordsCompanion::insert(title, rest), kTraining, trainingPayload);
    });
}

// The table and the entity type passed to removeRecord must belong to the same kind: the first
// picks the row, the second the queue entries.
QCoro::Task<void> HrAdvancedRepository::deleteReview(qint64 id) const
{
    return m_db->transaction([id](DbConnection& c) { removeRecord(c, u"performance_reviews"_s, kReview, id); });
}

QCoro::Task<void> HrAdvancedRepository::deleteApplicant(qint64 id) const
{
    return m_db->transaction([id](DbConnection& c) { removeRecord(c, u"job_applicants"_s, kApplicant, id); });
}

QCoro::Task<void> HrAdvancedRepository::deleteTraining(qint64 id) const
{
    return m_db->transaction([id](DbConnection& c) { removeRecord(c, u"training_records"_s, kTraining, id); });
}

// Stores any status it is given; it is not compared with the ones applicantStatusLabel knows.
QCoro::Task<void> HrAdvancedRepository::setApplicantStatus(qint64 id, QString status) const
{
    return m_db->transaction([=](DbConnection& c) {
        const auto before = c.selectOne(JobApplicantsTable(), u"WHERE id = ?"_s, {id});
        JobApplicantsCompanion values;
        values.status = status;
        c.update(values, u"id = ?"_s, {before.id});
        // Read again after the update: a payload made from the earlier copy would send the old
        // status to the server.
        const auto row = c.selectOne(JobApplicantsTable(), u"WHERE id = ?"_s, {id});
        SyncHelpers::enqueueUpdate(c, kApplicant, id, applicantPayload(row));
    });
}

// Works online only and puts nothing into the sync queue. Gives the new employee's server id as
// the answer named it.
QCoro::Task<QString> HrAdvancedRepository::convertApplicant(
    qint64 id, QString designation, QDateTime joinDate, double basicSalary) const
{
    // The database pointer and the API are copied so that the coroutine does not need this object
    // after its first suspension.
    AppDatabase* db = m_db;
    const HrAdvancedApi api = m_api;
    // Taken before the local read, as the local id means something only in the file that is open
    // now.
    const ScopeTicket session;
    auto read = db->selectOne(JobApplicantsTable(), u"WHERE id = ?"_s, {id});
    const JobApplicant applicant = co_await std::move(read);
    // Stops before the request: after a switch, the applicant just read may not belong to the
    // session that would send it.
    session.check();
    // The request path is built from the server id, so an applicant still waiting in the sync
    // queue cannot be converted yet.
    if (!applicant.remoteId || applicant.remoteId->isEmpty())
        throw HrFailure(Localization::instance().t(u"ui_hr.errors.applicant_not_synced"_s));
    const ApplicantConversion done = co_await api.convert(*applicant.remoteId, designation, joinDate, basicSalary);
    // The local id names another company's applicant once the file has changed.
    if (!session)
        co_return done.employeeId;
    // A direct UPDATE instead of setApplicantStatus, which would also queue an update, although
    // the conversion has already been made on the server.
    auto mark = db->run([id](DbConnection& c) {
        c.execute(u"UPDATE job_applicants SET status = 'hired' WHERE id = ?"_s, {id});
    });
    co_await std::move(mark);
    co_return done.employeeId;
}

// listReviews() starts its request when it is called, so the ticket must be taken on a line of its
// own before it. The two refreshes below keep the same order.
QCoro::Task<int> HrAdvancedRepository::refreshReviews() const
{
    const ScopeTicket session; // before the request goes
    return refreshKind(*m_db, session, m_api.listReviews(), &HrAdvancedMirror::upsertReviewFromDto);
}

QCoro::Task<int> HrAdvancedRepository::refreshApplicants() const
{
    const ScopeTicket session; // before the request goes
    return refreshKind(*m_db, session, m_api.listApplicants(), &HrAdvancedMirror::upsertApplicantFromDto);
}

QCoro::Task<int> HrAdvancedRepository::refreshTraining() const
{
    const ScopeTicket session; // before the request goes
    return refreshKind(*m_db, session, m_api.listTraining(), &HrAdvancedMirror::upsertTrainingFromDto);
}

// Filters by the employee's server id, not the local one. Newest first, with the id deciding
// between rows created at the same time.
LiveQuery<std::vector<PerformanceReview>>* HrAdvancedRepository::watchReviews(
    std::optional<QString> employeeRemoteId, QObject* parent) const
{
    return hr_watch::rowsWhere(*m_db, PerformanceReviewsTable(), u"employee_remote_id", employeeRemoteId,
        u"ORDER BY created_at DESC, id DESC"_s, parent);
}

LiveQuery<std::vector<JobApplicant>>* HrAdvancedRepository::watchApplicants(
    std::optional<QString> status, QObject* parent) const
{
    return hr_watch::rowsWhere(
        *m_db, JobApplicantsTable(), u"status", status, u"ORDER BY created_at DESC, id DESC"_s, parent);
}

LiveQuery<std::vector<TrainingRecord>>* HrAdvancedRepository::watchTraining(
    std::optional<QString> employeeRemoteId, QObject* parent) const
{
    return hr_watch::rowsWhere(*m_db, TrainingRecordsTable(), u"employee_remote_id", employeeRemoteId,
        u"ORDER BY created_at DESC, id DESC"_s, parent);
}

// Only known statuses become a translation key: "offered" looks up ui_hr.labels.applicant_offered,
// while a status the server adds later, say "on_hold", is shown as it stands instead of as a
// missing key.
QString applicantStatusLabel(const QString& status)
{
    static const QStringList known{
        u"applied"_s, u"screening"_s, u"interview"_s, u"offered"_s, u"hired"_s, u"rejected"_s};
    return known.contains(status) ? Localization::instance().t(u"ui_hr.labels.applicant_"_s + status) : status;
}

// Follows the same rule with its own list and key prefix, so a new training status needs an entry
// here as well as a translation.
QString trainingStatusLabel(const QString& status)
{
    static const QStringList known{u"planned"_s, u"completed"_s, u"cancelled"_s};
    return known.contains(status) ? Localization::instance().t(u"ui_hr.labels.training_"_s + status) : status;
}

// Open means neither hired nor rejected: applied, offered and hired give 2. A status unknown to
// the labels counts as open too.
int openApplicantCount(const std::vector<JobApplicant>& applicants)
{
    int n = 0;
    for (const JobApplicant& a : applicants)
        n += a.status != u"hired"_s && a.status != u"rejected"_s ? 1 : 0;
    return n;
}

} // namespace brovan
