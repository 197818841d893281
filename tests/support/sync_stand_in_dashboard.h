#pragma once

// The stand-in's dashboard figures and notifications feed, beside the stand-in proper:
// the figures from the invoices it is given, the notices kept per stand-in.
#include "support/test_server.h"

#include <QJsonObject>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brovan::test {

using DashboardInvoices = std::function<std::vector<std::pair<std::string, QJsonObject>>()>;

// The answer to a dashboard or notifications request, or none for any other path.
std::optional<ScriptedResponse> dashboardStandInAnswer(const void* owner, const RecordedRequest& request,
    const std::string& path, const DashboardInvoices& invoices);
// Drops the notices kept for that stand-in.
void dashboardStandInForget(const void* owner);

} // namespace brovan::test
