// The stand-in's faults decided request by request by a plan (a seeded one in the fault
// soak): answers refused with a status, connections cut before or after the commit, and
// change-log pages delivered again from an earlier cursor.
#include "support/sync_stand_in.h"

#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

void SyncStandIn::setFaultPlan(FaultPlan plan)
{
    std::lock_guard lock(m_mutex);
    m_faultPlan = std::move(plan);
}

std::map<std::string, int> SyncStandIn::faultCounts() const
{
    std::lock_guard lock(m_mutex);
    return m_faultCounts;
}

std::optional<ScriptedResponse> SyncStandIn::planned(const RecordedRequest& request, const std::string& path)
{
    if (!m_faultPlan)
        return std::nullopt;
    const FaultDecision d = m_faultPlan(request, path);
    using Kind = FaultDecision::Kind;
    switch (d.kind) {
    case Kind::None:
        return std::nullopt;
    case Kind::Status:
        ++m_faultCounts["status " + std::to_string(d.status)];
        return ScriptedResponse::json(d.status, d.body);
    case Kind::DropBefore: {
        ++m_faultCounts["dropped before the commit"];
        ScriptedResponse r = ScriptedResponse::json(200, QJsonObject{{u"data"_s, QJsonObject{{u"pending"_s, true}}}});
        r.drop = true;
        return r;
    }
    case Kind::DropAfter: {
        ++m_faultCounts["dropped after the commit"];
        // Committed as the request would be without the fault: through its area's route.
        ScriptedResponse r = commitOnce(request, path);
        r.drop = true;
        return r;
    }
    case Kind::ReplayPage: {
        if (request.method != "GET" || path != "/sync/pull")
            return std::nullopt;
        ++m_faultCounts["page delivered again"];
        RecordedRequest earlier = request;
        const qint64 cursor = request.param("cursor").toLongLong();
        earlier.query.erase("cursor");
        earlier.query.emplace("cursor", std::to_string(std::max<qint64>(0, cursor - d.replay)));
        return handleFeed(earlier, path);
    }
    }
    return std::nullopt;
}

} // namespace brovan::test
