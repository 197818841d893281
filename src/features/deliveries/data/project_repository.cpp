/*
 * Stores new projects with their queued CREATE and registers the sync hook that deals with a
 * project's client. A project's days are stored as midnights and turned back into day texts for
 * the payload. That payload is built from the stored row inside the inserting transaction, and
 * names the client just when its server id is already known.
 */
#include "features/deliveries/data/project_repository.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/sync/local_row_queue.h"
#include "core/sync/push/sync_helpers.h"
#include "features/deliveries/data/local_row_changes.h"
#include "features/sales/data/row_customer_resolver.h"
#include "core/utils/business_day.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace project_repository {
// No day stays no value; a day becomes 00:00 local time, QDateTime's default.
std::optional<QDateTime> midnightOf(const std::optional<QDate>& day)
{
    if (!day)
        return std::nullopt;
    return QDateTime(*day, QTime(0, 0));
}
QString dayText(const QDateTime& value)
{
    return BusinessDay::dayOf(value).toString(u"yyyy-MM-dd"_s);
}
} // namespace project_repository

ProjectRepository ProjectRepository::forCurrentDatabase()
{
    return ProjectRepository(databaseProvider());
}

QJsonObject ProjectRepository::toPayload(DbConnection& c, const Project& row)
{
    QJsonObject p;
    p.insert(u"name"_s, row.name);
    // Without a known server id the key is left out, not sent empty; the row still holds the local
    // customerId.
    if (const auto client = SyncHelpers::customerRemoteId(c, row.customerId); client && !client->isEmpty())
        p.insert(u"customerId"_s, *client);
    p.insert(u"budget"_s, row.budget);
    if (row.startDate)
        p.insert(u"startDate"_s, project_repository::dayText(*row.startDate));
    if (row.endDate)
        p.insert(u"endDate"_s, project_repository::dayText(*row.endDate));
    return p;
}

qint64 ProjectRepository::createProject(DbConnection& c, const NewProject& p)
{
    ProjectsCompanion rest;
    rest.budget = p.budget;
    rest.startDate = project_repository::midnightOf(p.startDate);
    rest.endDate = project_repository::midnightOf(p.endDate);
    if (p.customerId)
        rest.customerId = p.customerId;
    const ProjectsCompanion record = ProjectsCompanion::insert(p.name, rest);
    // The payload is built through t, so the client's server id is read in the same transaction as
    // the insert.
    return c.transaction([&](DbConnection& t) {
        return insertAndQueueCreate<ProjectsTable>(
            t, record, u"Project"_s, [&t](const Project& row) { return toPayload(t, row); });
    });
}

QCoro::Task<qint64> ProjectRepository::createProject(NewProject p) const
{
    return m_db->run([p](DbConnection& c) { return createProject(c, p); });
}

void ProjectSummary::add(const QString& status, int count, double amount)
{
    // A list of what counts, unlike the leads' rule: 2 active projects worth 100 and 1 of an
    // unlisted status worth 50 give active 2 and budget 100.
    if (status == u"planning"_s || status == u"active"_s || status == u"on_hold"_s) {
        active += count;
        budget += amount;
    }
}

void addDeliveriesSyncHooks(SyncFeatureWiring& wiring)
{
    // A project without a client, or whose client was deleted here, goes without one.
    wiring.addFkResolver(rowCustomerResolver(u"Project"_s, u"projects"_s));
}

void installDeliveriesSyncWiring()
{
    SyncFeatureWiring::addToCurrent(addDeliveriesSyncHooks);
}

} // namespace brovan
