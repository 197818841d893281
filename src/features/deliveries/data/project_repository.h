#pragma once

#include "core/database/generated/catalogue.g.h"
#include "core/database/live_query.h"
#include "features/deliveries/data/local_list_repository.h"
#include "features/deliveries/data/newest_page.h"
#include "core/sync/sync_feature_wiring.h"

#include <QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QStringList>
#include <optional>
#include <vector>

namespace brovan {

class DbConnection;

struct ProjectSummary {
    int active = 0;
    double budget = 0;

    // Planning, active and on-hold projects count; any other status does not.
    void add(const QString& status, int count, double amount);
};

struct NewProject {
    QString name;
    std::optional<qint64> customerId;
    double budget = 0;
    std::optional<QDate> startDate; // stored as the local midnight of the day
    std::optional<QDate> endDate;
};

namespace local_lists {
// Before the first push a status is laid into the unsent CREATE, which alone is withdrawn.
inline constexpr LocalListSpec projects{u"Project", u"status", u"Project", u"budget"};
} // namespace local_lists

// Pieces of work for a client, with a budget, a time span and a status. Local first:
// each write and its outbox row are one transaction; a status set before the first push
// goes with the CREATE, and deleting a project that never reached the server withdraws
// its CREATE. The client's server id is written into the CREATE when it is pushed (the
// resolver addDeliveriesSyncHooks adds), so a client still offline is named once it is known.
class ProjectRepository : public LocalListRepository<ProjectsTable, local_lists::projects, ProjectSummary, &Project::status,
                                                     &Project::budget> {
public:
    using LocalListRepository::LocalListRepository;
    static ProjectRepository forCurrentDatabase();

    QCoro::Task<qint64> createProject(NewProject p) const;
    QCoro::Task<bool> setStatus(qint64 id, QString status) const { return writeStatus(id, std::move(status)); }
    QCoro::Task<int> deleteProject(qint64 id) const { return deleteRow(id); }

    static qint64 createProject(DbConnection& c, const NewProject& p);
    static bool setStatus(DbConnection& c, qint64 id, const QString& status) { return writeStatus(c, id, status); }
    static int deleteProject(DbConnection& c, qint64 id) { return deleteRow(c, id); }

    // The CREATE payload of a stored row: name and budget always, the client's server id
    // when it has one, the dates as local calendar days "yyyy-MM-dd" when set.
    static QJsonObject toPayload(DbConnection& c, const Project& row);
};

// Before a project's CREATE is pushed: puts in the client's server id, or holds the
// project back while its client has none yet.
void addDeliveriesSyncHooks(SyncFeatureWiring& wiring);
void installDeliveriesSyncWiring();

} // namespace brovan
