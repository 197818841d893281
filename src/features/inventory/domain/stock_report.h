#pragma once

#include "core/database/generated/catalogue.g.h"
#include "core/export/report_doc.h"

#include <QString>
#include <vector>

namespace brovan {

// The local stock report: what the stock on hand of the counted products is worth,
// how many are low or out, and the rows to list, the most valuable first.
struct StockReportFigures {
    std::vector<Product> rows;
    double valueAtCost = 0;
    double valueAtSale = 0;
    int tracked = 0;
    int lowCount = 0;
    int outCount = 0;
};

namespace StockReport {

// Over the products that count their stock only. The tiles describe all of them; the
// rows are the low ones when lowOnly, narrowed by the search (name or SKU, either
// case, the text as typed), sorted by stock value at cost, highest first.
StockReportFigures compute(const std::vector<Product>& products, const QString& search, bool lowOnly);
// "in", "low" or "out" (the catalogue's rule: out at 0 or less, low at or under a
// reorder level above 0).
QString state(const Product& p);
// The translation key of a state.
QString stateKey(const QString& state);
// Stock and unit: "12 pcs", "5.5 kg".
QString stockText(const Product& p);
// The printable report of the figures and filters.
ReportDoc document(const StockReportFigures& figures, const QString& search, bool lowOnly);

} // namespace StockReport

} // namespace brovan
