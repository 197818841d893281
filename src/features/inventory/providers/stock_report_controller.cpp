/*
 * Turns the live product list and two filters into the figures and rows of the stock report. A
 * delivery from the watch and a filter change both end in recompute(), which rebuilds the figures
 * and rows together and then announces them. The printable document reads the same stored figures,
 * while the export is given only the filters.
 */
#include "features/inventory/providers/stock_report_controller.h"

#include "core/export/export_menu_controller.h"
#include "core/export/report_exports.h"
#include "core/utils/assign.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

StockReportController::StockReportController(QObject* parent) : FormController(parent), m_products(this)
{
    connect(&m_products, &ActiveProductsWatch::changed, this, &StockReportController::recompute);
    connect(&m_products, &ActiveProductsWatch::stateChanged, this, &StockReportController::stateChanged);
}

void StockReportController::retry()
{
    m_products.restart();
}

void StockReportController::setSearch(const QString& text)
{
    // An unchanged text stops here, so it costs neither a signal nor a recount.
    if (!assignIfChanged(m_search, text))
        return;
    emit filtersChanged();
    recompute();
}

void StockReportController::setLowOnly(bool on)
{
    if (!assignIfChanged(m_lowOnly, on))
        return;
    emit filtersChanged();
    recompute();
}

void StockReportController::recompute()
{
    // Before the first list arrives there is nothing to count. The filters are already stored, so
    // the first delivery is computed with them.
    if (!m_products.hasList())
        return;
    m_figures = StockReport::compute(m_products.products(), m_search, m_lowOnly);
    m_rows.clear();
    m_rows.reserve(qsizetype(m_figures.rows.size()));
    for (const Product& p : m_figures.rows) {
        // The row's value is stock times cost price: 12 in stock at a cost of 2.5 gives 30.
        const QString state = StockReport::state(p);
        m_rows << QVariantMap{{u"localId"_s, p.id}, {u"name"_s, p.name}, {u"stockText"_s, StockReport::stockText(p)},
            {u"state"_s, state}, {u"stateKey"_s, StockReport::stateKey(state)}, {u"value"_s, p.currentStock * p.costPrice}};
    }
    emit figuresChanged();
}

QVariant StockReportController::exportSpec() const
{
    return ReportExportsQml::wrap(ReportExports::stockReport(m_search, m_lowOnly ? std::optional<QString>(u"low"_s) : std::nullopt));
}

ReportDoc StockReportController::reportDoc() const
{
    return StockReport::document(m_figures, m_search, m_lowOnly);
}

QVariantMap StockReportController::document() const
{
    return reportDocVariant(reportDoc());
}

} // namespace brovan
