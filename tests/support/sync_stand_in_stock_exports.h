#pragma once

#include "support/test_server.h"

#include <QJsonObject>
#include <map>
#include <optional>
#include <string>

namespace brovan::test {

// The server's stock report downloads, worked out from its product rows:
// "/inventory/products/stock-levels/export" as a spreadsheet (one sheet: SKU, name,
// stock, reorder level, value at cost) and "/inventory/pdf/stock-report" as a one-page
// PDF, both narrowed by "search" (name or SKU, any case) and "stockState" ("in",
// "low", "out"). Products that do not count their stock are left out.
std::optional<ScriptedResponse> stockReportExport(
    const std::map<std::string, QJsonObject>& products, const RecordedRequest& request, const std::string& path);

// An accounting report as its download: the spreadsheet of "/accounting/reports/<kind>/export"
// (one row per row of the report, one column per member) or the PDF of
// "/accounting/reports/pdf/<kind>".
std::optional<ScriptedResponse> reportDownload(const std::string& kind, bool pdf, const QJsonObject& report);

} // namespace brovan::test
