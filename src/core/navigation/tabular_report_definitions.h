#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace brovan {

// How a table report formats one cell.
enum class ReportCellType { Text, Money, Number, Qty, Percent, Date };

// One column of a table report: header (a translation key, or a text shown as it stands),
// the row's JSON key, format, share of the width.
struct ReportColumn {
    QString label;
    QString key;
    ReportCellType type = ReportCellType::Text;
    int flex = 1;
};

// A server table report that needs no screen of its own: the generic table report
// screen is built from one of these constants.
struct TabularReportDefinition {
    QString title;     // a translation key, or a text shown as it stands
    QString apiPath;   // under the server's "/api"
    QString cacheKey;  // "rep_" + the report's name, in the preference store
    QList<ReportColumn> columns;
    QList<QPair<QString, QString>> totalsLabels; // totals key → label (a key or a text), in display order
    QList<QPair<QString, QString>> extraParams;  // added to every request
    QString emptyText;      // fixed text or a translation key
    QString fromDateParam;  // carries the start of the chosen range
    QString toDateParam;    // the end; empty: the report takes one date

    // The query of one request ("yyyy-MM-dd" dates): the start date, the end date when
    // the report takes one, then the extra parameters (one of a date's name replaces it).
    QList<QPair<QString, QString>> query(const QDate& from, const QDate& to) const;
    // The definition for QML: title, apiPath, cacheKey, columns [{label, key, type,
    // flex}], totals [{key, label}], extraParams {name: value}, emptyText,
    // fromDateParam, toDateParam.
    QVariantMap toVariant() const;
};

QString cellTypeName(ReportCellType type);

// The definition that the menu entry opens ("reports.product_profit" …), if it is one.
std::optional<TabularReportDefinition> tabularReportFor(const QString& menuId);
// The menu ids that open a table report, in menu order.
QStringList tabularReportIds();

} // namespace brovan
