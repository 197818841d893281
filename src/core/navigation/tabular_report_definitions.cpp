#include "core/navigation/tabular_report_definitions.h"

#include <QDate>
#include <QVariantList>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
using T = ReportCellType;

QList<QPair<QString, QString>> profitTotals()
{
    // "cost" has a label but no column: it shows among the totals only.
    return {{u"revenue"_s, u"মোট বিক্রি"_s}, {u"cost"_s, u"মোট খরচ"_s}, {u"profit"_s, u"মোট লাভ"_s}};
}

const QList<QPair<QString, TabularReportDefinition>>& table()
{
    static const QList<QPair<QString, TabularReportDefinition>> defs{
        {u"reports.product_profit"_s,
            {u"পণ্যভিত্তিক লাভ"_s, u"/accounting/reports/product-profit"_s, u"rep_product_profit"_s,
                {{u"পণ্য"_s, u"label"_s, T::Text, 3}, {u"পরিমাণ"_s, u"quantity"_s, T::Qty, 1},
                    {u"বিক্রি"_s, u"revenue"_s, T::Money, 2}, {u"লাভ"_s, u"profit"_s, T::Money, 2}},
                profitTotals(), {}, u"auto.no_data_for_period"_s, u"fromDate"_s, u"toDate"_s}},
        {u"reports.invoice_profit"_s,
            {u"চালানভিত্তিক লাভ"_s, u"/accounting/reports/invoice-profit"_s, u"rep_invoice_profit"_s,
                {{u"চালান"_s, u"label"_s, T::Text, 2}, {u"তারিখ"_s, u"date"_s, T::Date, 2},
                    {u"বিক্রি"_s, u"revenue"_s, T::Money, 2}, {u"লাভ"_s, u"profit"_s, T::Money, 2}},
                profitTotals(), {}, u"auto.no_data_for_period"_s, u"fromDate"_s, u"toDate"_s}},
        {u"reports.product_movement"_s,
            {u"দ্রুত ও ধীর পণ্য"_s, u"/accounting/reports/product-movement"_s, u"rep_product_movement"_s,
                {{u"পণ্য"_s, u"label"_s, T::Text, 3}, {u"বিক্রি"_s, u"quantity"_s, T::Qty, 1},
                    {u"শেষ বিক্রি"_s, u"lastSold"_s, T::Date, 2}},
                {}, {}, u"এই সময়ে কোনো পণ্যের নড়াচড়া নেই।"_s, u"fromDate"_s, u"toDate"_s}},
        {u"reports.purchase_breakdown"_s,
            {u"ক্রয় বিশ্লেষণ (সরবরাহকারী)"_s, u"/accounting/reports/purchase-breakdown"_s,
                u"rep_purchase_breakdown"_s,
                {{u"সরবরাহকারী"_s, u"label"_s, T::Text, 3}, {u"ভাউচার"_s, u"docCount"_s, T::Number, 1},
                    {u"মোট"_s, u"amount"_s, T::Money, 2}},
                {{u"amount"_s, u"মোট ক্রয়"_s}}, {{u"groupBy"_s, u"supplier"_s}}, u"auto.no_data_for_period"_s,
                u"fromDate"_s, u"toDate"_s}},
        {u"reports.purchase_returns"_s,
            {u"ক্রয় ফেরত"_s, u"/accounting/reports/purchase-returns"_s, u"rep_purchase_returns"_s,
                {{u"ভাউচার"_s, u"documentNo"_s, T::Text, 2}, {u"তারিখ"_s, u"date"_s, T::Date, 2},
                    {u"সরবরাহকারী"_s, u"supplier"_s, T::Text, 3}, {u"টাকা"_s, u"amount"_s, T::Money, 2}},
                {{u"total"_s, u"মোট ফেরত"_s}}, {}, u"এই সময়ে কোনো ক্রয় ফেরত নেই।"_s, u"fromDate"_s, u"toDate"_s}},
        {u"reports.expiry"_s,
            {u"মেয়াদ রিপোর্ট"_s, u"/accounting/reports/expiry"_s, u"rep_expiry"_s,
                {{u"পণ্য"_s, u"product"_s, T::Text, 3}, {u"পরিমাণ"_s, u"quantity"_s, T::Qty, 1},
                    {u"দিন বাকি"_s, u"daysLeft"_s, T::Number, 1}, {u"মূল্য"_s, u"value"_s, T::Money, 2}},
                {}, {{u"days"_s, u"90"_s}}, u"৯০ দিনের মধ্যে কোনো পণ্যের মেয়াদ শেষ হচ্ছে না।"_s, u"asOfDate"_s,
                QString()}},
    };
    return defs;
}
} // namespace

QString cellTypeName(ReportCellType type)
{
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

QList<QPair<QString, QString>> TabularReportDefinition::query(const QDate& from, const QDate& to) const
{
    QList<QPair<QString, QString>> q{{fromDateParam, from.toString(u"yyyy-MM-dd"_s)}};
    if (!toDateParam.isEmpty())
        q.append({toDateParam, to.toString(u"yyyy-MM-dd"_s)});
    for (const auto& extra : extraParams) {
        auto same = std::find_if(q.begin(), q.end(), [&](const auto& e) { return e.first == extra.first; });
        if (same != q.end())
            same->second = extra.second;
        else
            q.append(extra);
    }
    return q;
}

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
