/*
 * Copies server records into the local review, applicant and training tables by three column maps,
 * each naming the JSON key behind a column. A refreshed list arrives as DTOs, turned back into
 * records by record() and written unguarded through upsert; the change log gets the same maps
 * through hrAdvancedApplierEntries. A column added to a map therefore serves both ways, but a
 * refresh fills it only if the DTO carries its key too.
 */
#include "features/hr/data/hr_advanced_upserts.h"

#include "core/database/db_connection.h"
#include "core/sync/apply/column_maps.h"
#include "core/sync/push/sync_helpers.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::HrAdvancedMirror {

namespace hr_advanced_upserts {

using colmap::Read;

// The stored name stays when the server sends none.
void keepStoredName(MapperContext&, std::optional<qint64> id, MappedValues& v)
{
    // Dropping the column from the values leaves it out of the write, where "" would wipe the
    // stored name. Without an id there is no row to protect, so a new one takes the empty name.
    if (id && v.get(u"employee_name"_s).toString().isEmpty())
        v.remove(u"employee_name"_s);
}

// The name has the same two source keys that ReviewDto::fromJson tries in turn. A DTO's record
// holds only employeeName, already resolved.
const colmap::TableMap kReviews{u"performance_reviews", u"performance_reviews",
    {
        {u"employee_remote_id", {u"employeeId"}},
        {u"employee_name", {u"employeeName", u"employeeNumber"}, Read::TextOr, u""},
        {u"period", {u"period"}, Read::TextOr, u""},
        {u"reviewer_name", {u"reviewerName"}},
        {u"kpi_score", {u"kpiScore"}, Read::Whole},
        {u"rating", {u"rating"}, Read::Whole},
        {u"strengths", {u"strengths"}},
        {u"improvements", {u"improvements"}},
        {u"status", {u"status"}, Read::TextOr, u"draft"},
    },
    {u"PerformanceReview"}, nullptr, keepStoredName};

const colmap::TableMap kApplicants{u"job_applicants", u"job_applicants",
    {
        {u"name", {u"name"}, Read::TextOr, u""},
        {u"position", {u"position"}, Read::TextOr, u""},
        {u"phone", {u"phone"}},
        {u"email", {u"email"}},
        {u"expected_salary", {u"expectedSalary"}, Read::NumberOrNull},
        {u"resume_url", {u"resumeUrl"}},
        {u"status", {u"status"}, Read::TextOr, u"applied"},
        {u"notes", {u"notes"}},
    },
    {u"JobApplicant"}};

// A DTO's record gives trainingDate as a bare date for a local midnight, as UTC text with
// milliseconds for other moments, and leaves the key out when there is none; Read::Date must take
// both forms.
const colmap::TableMap kTraining{u"training_records", u"training_records",
    {
        {u"employee_remote_id", {u"employeeId"}},
        {u"employee_name", {u"employeeName"}, Read::TextOr, u""},
        {u"title", {u"title"}, Read::TextOr, u""},
        {u"provider", {u"provider"}},
        {u"training_date", {u"trainingDate"}, Read::Date},
        {u"duration_hours", {u"durationHours"}, Read::Number},
        {u"cost", {u"cost"}, Read::Number},
        {u"status", {u"status"}, Read::TextOr, u"planned"},
        {u"notes", {u"notes"}},
    },
    {u"TrainingRecord"}, nullptr, keepStoredName};

const colmap::TableMap& mapOf(Kind kind)
{
    // No default case, so a compiler can warn when a new Kind is not handled here; until then it
    // would get the training map.
    switch (kind) {
    case Kind::Review:
        return kReviews;
    case Kind::Applicant:
        return kApplicants;
    case Kind::Training:
        break;
    }
    return kTraining;
}

} // namespace hr_advanced_upserts

using namespace hr_advanced_upserts;

std::optional<qint64> upsert(DbConnection& c, Kind kind, const QJsonObject& record, bool guarded)
{
    // A copy, since the caller's record must keep its employeeId. For applicants, which have none,
    // the removal changes nothing.
    QJsonObject r = record;
    // A list names "no employee" with an empty id; stored as none.
    if (!guarded && SyncHelpers::isBlank(r.value(u"employeeId"_s)))
        r.remove(u"employeeId"_s);
    // The context is built on tx, not c, so finding the row and writing it belong to one
    // transaction.
    return c.transaction([&](DbConnection& tx) {
        MapperContext cx(tx);
        return colmap::apply(cx, mapOf(kind), r, guarded);
    });
}

// record() leaves out an empty id, so a listed review without one is skipped and gives none.
std::optional<qint64> upsertReviewFromDto(DbConnection& c, const ReviewDto& dto)
{
    return upsert(c, Kind::Review, dto.record(), false);
}

std::optional<qint64> upsertApplicantFromDto(DbConnection& c, const ApplicantDto& dto)
{
    return upsert(c, Kind::Applicant, dto.record(), false);
}

std::optional<qint64> upsertTrainingFromDto(DbConnection& c, const TrainingDto& dto)
{
    return upsert(c, Kind::Training, dto.record(), false);
}

SyncFeatureWiring::ApplierMap hrAdvancedApplierEntries(AppDatabase&, SyncFeatureWiring::PendingUpload)
{
    // The guard is the engine's own (MapperContext::locate over the map's types), the
    // one every applier shares: a queued edit wins, a queued CREATE is a retry the
    // server has already applied.
    return colmap::appliers({&kReviews, &kApplicants, &kTraining});
}

} // namespace brovan::HrAdvancedMirror
