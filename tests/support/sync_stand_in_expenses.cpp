// The stand-in's expenses and recurring invoice templates. Expenses are kept as records
// only (the server's change log carries none back to devices). Templates come home as
// "recurring_invoices" rows, made active, and ".../{id}/toggle" flips the server's own
// flag: the request carries no value.
#include "support/sync_stand_in.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {
const std::string kTemplates = "/accounting/recurring-invoices";
} // namespace

void SyncStandIn::mapExpenses()
{
    mapCollection(kTemplates, "recurring_invoices");
}

std::optional<ScriptedResponse> SyncStandIn::handleExpenses(const RecordedRequest& request, const std::string& path)
{
    if (path.compare(0, kTemplates.size(), kTemplates) != 0)
        return std::nullopt;
    if (request.method == "POST" && path == kTemplates) {
        QJsonObject body = request.json().object();
        if (!body.contains(u"isActive"_s))
            body.insert(u"isActive"_s, true);
        return handleLocked(request.method, path, body);
    }
    const std::string suffix = "/toggle";
    if (request.method != "PATCH" || path.size() <= suffix.size()
        || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::nullopt;
    const std::string id = path.substr(kTemplates.size() + 1, path.size() - kTemplates.size() - 1 - suffix.size());
    const auto it = m_records.find(id);
    if (it == m_records.end())
        return ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"not found"_s}});
    QJsonObject& body = it->second.body;
    body.insert(u"isActive"_s, !body.value(u"isActive"_s).toBool(true));
    recordWrite(it->second.collection, id, body, false);
    return ScriptedResponse::json(200, QJsonObject{{u"data"_s, body}});
}

} // namespace brovan::test
