#include "features/inventory/domain/stock_report.h"

#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "features/inventory/domain/catalogue_text.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan::StockReport {

namespace {
QString stockReportT(const QString& key)
{
    return Localization::instance().t(key);
}
} // namespace

QString state(const Product& p)
{
    return CatalogueText::stockState(true, p.currentStock, p.reorderLevel);
}

QString stateKey(const QString& s)
{
    return s == u"out"_s ? u"auto.out_of_stock"_s : s == u"low"_s ? u"auto.low_stock"_s : u"auto.in_stock"_s;
}

QString stockText(const Product& p)
{
    // A stock summed from sold fractions carries binary dust (0.7 + 0.1 + 0.2 is not 1):
    // dropped first, so a whole stock prints whole and a rest of nothing no "-0.0"; the
    // one decimal is rounded half up on the magnitude, as every figure is (1.45 is 1.5).
    const double q = Rounding::snap(Rounding::dropQuantityDust(Rounding::finiteOr0(p.currentStock)));
    const bool whole = q == std::floor(q);
    const double shown = whole ? std::abs(q) : Rounding::halfUp(std::abs(q), 1);
    const QString sign = q < 0 && shown != 0 ? u"-"_s : QString();
    // The page's digits and the unit's name in the page's language: a stored key such as
    // "pcs" or "kg" is the catalogue's, not a word the reader knows.
    return Fmt::localiseDigits(sign + QString::number(shown, 'f', whole ? 0 : 1)) + u' ' + CatalogueText::unitName(p.unit);
}

StockReportFigures compute(const std::vector<Product>& products, const QString& search, bool lowOnly)
{
    StockReportFigures f;
    const QString needle = search.toLower();
    for (const Product& p : products) {
        if (!p.trackInventory)
            continue;
        ++f.tracked;
        f.valueAtCost += p.currentStock * p.costPrice;
        f.valueAtSale += p.currentStock * p.salePrice;
        // Low and out as the product list counts them: low is stock still on the shelf
        // at or below the reorder level, out is none left; no product is both.
        const bool out = p.currentStock <= 0;
        const bool low = !out && p.reorderLevel > 0 && p.currentStock <= p.reorderLevel;
        if (out)
            ++f.outCount;
        else if (low)
            ++f.lowCount;
        // The low-stock filter lists the products its tile counts (the product list's
        // low filter and the server's "low" export list the same).
        if (lowOnly && !low)
            continue;
        if (!needle.isEmpty() && !p.name.toLower().contains(needle) && !p.sku.value_or(QString()).toLower().contains(needle))
            continue;
        f.rows.push_back(p);
    }
    std::stable_sort(f.rows.begin(), f.rows.end(),
        [](const Product& a, const Product& b) { return a.currentStock * a.costPrice > b.currentStock * b.costPrice; });
    return f;
}

ReportDoc document(const StockReportFigures& figures, const QString& search, bool lowOnly)
{
    ReportDoc doc;
    doc.title = stockReportT(u"auto.stock_report"_s);
    QStringList parts;
    if (lowOnly)
        parts << stockReportT(u"auto.low_stock"_s);
    if (!search.isEmpty())
        parts << search;
    if (!parts.isEmpty())
        doc.subtitle = parts.join(u" · "_s);
    doc.columns = {stockReportT(u"auto.product"_s), stockReportT(u"auto.stock"_s), stockReportT(u"auto.status"_s),
        stockReportT(u"auto.stock_value_cost"_s)};
    for (const Product& p : figures.rows)
        doc.rows << QStringList{p.name, stockText(p), stockReportT(stateKey(state(p))), Fmt::money(p.currentStock * p.costPrice)};
    doc.summary = {
        {stockReportT(u"auto.stock_value_cost"_s), Fmt::money(figures.valueAtCost)},
        {stockReportT(u"auto.stock_value_sale"_s), Fmt::money(figures.valueAtSale)},
        // Products that keep no stock have no place here: the figure says so, so that it
        // is not read as the catalogue's count.
        {stockReportT(u"auto.stock_kept_products"_s), Fmt::count(figures.tracked)},
        {stockReportT(u"auto.low_stock_out_of_stock"_s), Fmt::count(figures.lowCount) + u" / "_s + Fmt::count(figures.outCount)},
    };
    return doc;
}

} // namespace brovan::StockReport
