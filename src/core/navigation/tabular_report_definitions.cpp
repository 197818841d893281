/*
 * Keeps the table reports as constant data and hands them out by menu id. tabularReportFor and
 * tabularReportIds both read the one static table, so a new row there is found by its id and
 * listed at its place. From a definition, toVariant makes the map for QML, and query makes the
 * parameters of one request for a chosen range. Nothing here sends a request.
 */
#include "core/navigation/tabular_report_definitions.h"

#include <QDate>
#include <QVariantList>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
using T = ReportCellType;

// Shared by the two profit reports, so a change here alters the totals of both.
QList<QPair<QString, QString>> profitTotals()
{
    // "cost" has a label but no column: it shows among the totals only.
    return {{u"revenue"_s, u"table_report.total_sales"_s}, {u"cost"_s, u"table_report.total_cost"_s}, {u"profit"_s, u"table_report.total_profit"_s}};
}

// Built on the first call and kept for the life of the process, so the reference stays valid. It
// is a list and not a hash because the order of the rows is part of the result.
const QList<QPair<QString, TabularReportDefinition>>& table()
{
    // The fields are filled by position, in the order the struct declares them. Totals labels and
    // extra parameters have the same type, so swapping them still compiles: {"days", "90"} one
    // place too early would become a total. In a column the last number is its share of the width:
    // product_profit has 3+1+2+2 = 8, so the product takes 3/8.
    static const QList<QPair<QString, TabularReportDefinition>> defs{
        {u"reports.product_profit"_s,
            {u"table_report.product_profit"_s, u"/accounting/reports/product-profit"_s, u"rep_product_profit"_s,
                {{u"table_report.product"_s, u"label"_s, T::Text, 3}, {u"table_report.quantity"_s, u"quantity"_s, T::Qty, 1},
                    {u"table_report.sales"_s, u"revenue"_s, T::Money, 2}, {u"table_report.profit"_s, u"profit"_s, T::Money, 2}},
                profitTotals(), {}, u"auto.no_data_for_period"_s, u"fromDate"_s, u"toDate"_s}},
        {u"reports.invoice_profit"_s,
            {u"table_report.invoice_profit"_s, u"/accounting/reports/invoice-profit"_s, u"rep_invoice_profit"_s,
                {{u"table_report.invoice"_s, u"label"_s, T::Text, 2}, {u"table_report.date"_s, u"date"_s, T::Date, 2},
                    {u"table_report.sales"_s, u"revenue"_s, T::Money, 2}, {u"table_report.profit"_s, u"profit"_s, T::Money, 2}},
                profitTotals(), {}, u"auto.no_data_for_period"_s, u"fromDate"_s, u"toDate"_s}},
        {u"reports.product_movement"_s,
            {u"table_report.product_movement"_s, u"/accounting/reports/product-movement"_s, u"rep_product_movement"_s,
                {{u"table_report.product"_s, u"label"_s, T::Text, 3}, {u"table_report.sales"_s, u"quantity"_s, T::Qty, 1},
                    {u"table_report.last_sold"_s, u"lastSold"_s, T::Date, 2}},
                {}, {}, u"table_report.no_movement"_s, u"fromDate"_s, u"toDate"_s}},
        {u"reports.purchase_breakdown"_s,
            {u"table_report.purchase_breakdown"_s, u"/accounting/reports/purchase-breakdown"_s,
                u"rep_purchase_breakdown"_s,
                {{u"table_report.supplier"_s, u"label"_s, T::Text, 3}, {u"table_report.vouchers"_s, u"docCount"_s, T::Number, 1},
                    {u"table_report.total"_s, u"amount"_s, T::Money, 2}},
                {{u"amount"_s, u"table_report.total_purchases"_s}}, {{u"groupBy"_s, u"supplier"_s}}, u"auto.no_data_for_period"_s,
                u"fromDate"_s, u"toDate"_s}},
        {u"reports.purchase_returns"_s,
            {u"table_report.purchase_returns"_s, u"/accounting/reports/purchase-returns"_s, u"rep_purchase_returns"_s,
                {{u"table_report.vouchers"_s, u"documentNo"_s, T::Text, 2}, {u"table_report.date"_s, u"date"_s, T::Date, 2},
                    {u"table_report.supplier"_s, u"supplier"_s, T::Text, 3}, {u"table_report.amount"_s, u"amount"_s, T::Money, 2}},
                {{u"total"_s, u"table_report.total_returns"_s}}, {}, u"table_report.no_purchase_returns"_s, u"fromDate"_s, u"toDate"_s}},
        {u"reports.expiry"_s,
            {u"table_report.expiry"_s, u"/accounting/reports/expiry"_s, u"rep_expiry"_s,
                {{u"table_report.product"_s, u"product"_s, T::Text, 3}, {u"table_report.quantity"_s, u"quantity"_s, T::Qty, 1},
                    {u"table_report.days_left"_s, u"daysLeft"_s, T::Number, 1}, {u"table_report.value"_s, u"value"_s, T::Money, 2}},
                {}, {{u"days"_s, u"90"_s}}, u"table_report.no_expiry_90"_s, u"asOfDate"_s,
                QString()}},
    };
    return defs;
}
} // namespace

QString cellTypeName(ReportCellType type)
{
    // There is no default case, so a compiler can warn when a new type is left out. Text shares
    // the final return with any value outside the enum.
    switch (type) {
    case T::Money:
        return u"money"_s;
    case T::Number:
        return u"number"_s;
    case T::Qty:
        return u"qty"_s;
    case T::Percent:
        return u"percent"_s;
    case T::Date:
        return u"date"_s;
    case T::Text:
        break;
    }
    return u"text"_s;
}

// An invalid date gives an empty text, and its parameter is still sent with that empty value.
QList<QPair<QString, QString>> TabularReportDefinition::query(const QDate& from, const QDate& to) const
{
    QList<QPair<QString, QString>> q{{fromDateParam, from.toString(u"yyyy-MM-dd"_s)}};
    // With no end parameter, `to` is ignored: the expiry report yields asOfDate=<from> and then
    // days=90.
    if (!toDateParam.isEmpty())
        q.append({toDateParam, to.toString(u"yyyy-MM-dd"_s)});
    for (const auto& extra : extraParams) {
        // Replacing in place keeps each name single and in its position. An extra named "fromDate"
        // would overwrite the first pair, and of two extras with one name the later wins.
        // "groupBy" and "days" match no date name, so they are appended.
        auto same = std::find_if(q.begin(), q.end(), [&](const auto& e) { return e.first == extra.first; });
        if (same != q.end())
            same->second = extra.second;
        else
            q.append(extra);
    }
    return q;
}

// Columns and totals go out as lists because a QVariantMap sorts by key and would lose their
// display order. The extra parameters become a map, where order is not kept.
QVariantMap TabularReportDefinition::toVariant() const
{
    QVariantList cols;
    for (const auto& c : columns)
        cols << QVariantMap{{u"label"_s, c.label}, {u"key"_s, c.key}, {u"type"_s, cellTypeName(c.type)},
            {u"flex"_s, c.flex}};
    QVariantList totals;
    for (const auto& [key, label] : totalsLabels)
        totals << QVariantMap{{u"key"_s, key}, {u"label"_s, label}};
    QVariantMap extra;
    for (const auto& [name, value] : extraParams)
        extra.insert(name, value);
    return {{u"title"_s, title}, {u"apiPath"_s, apiPath}, {u"cacheKey"_s, cacheKey}, {u"columns"_s, cols},
        {u"totals"_s, totals}, {u"extraParams"_s, extra}, {u"emptyText"_s, emptyText},
        {u"fromDateParam"_s, fromDateParam}, {u"toDateParam"_s, toDateParam}};
}

// The id must match exactly, case included. Any other id gives nullopt, and a match is returned as
// a copy, so the caller cannot alter the table.
std::optional<TabularReportDefinition> tabularReportFor(const QString& menuId)
{
    for (const auto& [id, def] : table())
        if (id == menuId)
            return def;
    return std::nullopt;
}

QStringList tabularReportIds()
{
    QStringList ids;
    for (const auto& entry : table())
        ids << entry.first;
    return ids;
}

} // namespace brovan
