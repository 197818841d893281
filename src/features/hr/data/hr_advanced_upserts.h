#pragma once

#include "core/sync/sync_feature_wiring.h"
#include "features/hr/data/hr_dtos.h"

#include <QJsonObject>
#include <optional>

namespace brovan {

class AppDatabase;
class DbConnection;

// The server's performance reviews, job applicants and training records into their
// local tables. The change log never writes over a row with an unsent local edit (a
// server delete still removes it); an explicit refresh of a list does. A record without
// a server id is skipped; an empty employee name never replaces a stored one.
namespace HrAdvancedMirror {

enum class Kind { Review, Applicant, Training };

// On the worker. guarded: the change log's rule; unguarded: a list refresh (an empty
// employee id is then stored as none). Gives the local id written, none when skipped.
std::optional<qint64> upsert(DbConnection& c, Kind kind, const QJsonObject& record, bool guarded);
// A listed record of the server (a list refresh: unguarded, an empty employee id none).
std::optional<qint64> upsertReviewFromDto(DbConnection& c, const ReviewDto& dto);
std::optional<qint64> upsertApplicantFromDto(DbConnection& c, const ApplicantDto& dto);
std::optional<qint64> upsertTrainingFromDto(DbConnection& c, const TrainingDto& dto);

// "performance_reviews", "job_applicants", "training_records".
SyncFeatureWiring::ApplierMap hrAdvancedApplierEntries(AppDatabase& db, SyncFeatureWiring::PendingUpload pendingUpload);

} // namespace HrAdvancedMirror

} // namespace brovan
