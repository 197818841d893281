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

// The figures of the screens the dashboard's cards open, as the stand-in works them out
// from its records: the party lists' dues, the banking screen's accounts, the cash in
// hand, the day's sales (as the Z report counts them) and what was collected today.
struct DashboardBalances {
    double receivable = 0;
    double payable = 0;
    double cash = 0;
    double bank = 0;
    double todaySales = 0;
    double todayCollection = 0;
};
using DashboardBalancesOf = std::function<DashboardBalances()>;

// The answer to a dashboard or notifications request, or none for any other path.
std::optional<ScriptedResponse> dashboardStandInAnswer(const void* owner, const RecordedRequest& request,
    const std::string& path, const DashboardInvoices& invoices, const DashboardBalancesOf& balancesOf);
// Drops the notices kept for that stand-in.
void dashboardStandInForget(const void* owner);

} // namespace brovan::test
