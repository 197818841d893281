#pragma once

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <optional>

namespace brovan {

enum class ExportFormat { Excel, Pdf };
QString mimeTypeOf(ExportFormat format);
QString extensionOf(ExportFormat format);

// One export endpoint of the server: a path below the API base address and its query.
struct ExportTarget {
    QString path;
    QMap<QString, QString> query;
    QString toString() const;
    bool operator==(const ExportTarget&) const = default;
};

// The spreadsheet and PDF exports of one report, and the stem of their file names.
struct ReportExportSpec {
    std::optional<ExportTarget> excel;
    std::optional<ExportTarget> pdf;
    QString stem;

    QString filename(ExportFormat format) const { return stem + u'.' + extensionOf(format); }
    std::optional<ExportTarget> target(ExportFormat format) const { return format == ExportFormat::Excel ? excel : pdf; }
    bool hasTargets() const { return excel || pdf; }
    bool operator==(const ReportExportSpec&) const = default;
};

// Every server-rendered report export, by report. Dates travel as "yyyy-MM-dd".
class ReportExports {
public:
    using Query = QMap<QString, QString>;

    static std::optional<ReportExportSpec> accounting(const QString& kind, const Query& query);
    // A spec for a generic report path "/accounting/reports/<kind>", none otherwise.
    static std::optional<ReportExportSpec> forAccountingPath(const QString& path, const Query& query);

    static ReportExportSpec trialBalance(const QDate& asOf);
    static ReportExportSpec balanceSheet(const QDate& asOf);
    static ReportExportSpec arAging(const QDate& asOf);
    static ReportExportSpec apAging(const QDate& asOf);
    static ReportExportSpec profitLoss(const QDate& from, const QDate& to);
    static ReportExportSpec productProfit(const QDate& from, const QDate& to);
    static ReportExportSpec dayBook(const QDate& from, const QDate& to);
    static ReportExportSpec salesRegister(const QDate& from, const QDate& to);
    static ReportExportSpec purchaseRegister(const QDate& from, const QDate& to);
    static ReportExportSpec topCustomers(const QDate& from, const QDate& to);
    static ReportExportSpec mushak(bool purchaseSide, const QDate& from, const QDate& to);
    // "today": that day; "month": the 1st of its month to that day; else from 1 Jan 2000.
    static ReportExportSpec salesPeriod(const QString& period, const QDateTime& day);
    static ReportExportSpec cashBook(const QString& accountId, const QDate& from, const QDate& to);
    static ReportExportSpec generalLedger(const QString& accountId, const QDate& from, const QDate& to);
    static ReportExportSpec partyLedger(const QString& partyId, const QDate& from, const QDate& to);
    static ReportExportSpec stockReport(const QString& search, const std::optional<QString>& stockState);
    static ReportExportSpec musterRoll(int year, int month);
    static ReportExportSpec disbursement(const QString& periodId);
    static ReportExportSpec salaryRegister(const QString& periodId);

    static Query range(const QDate& from, const QDate& to);
    static Query asOf(const QDate& date);
    static QString stem(const QString& kind, const Query& query);
};

} // namespace brovan

Q_DECLARE_METATYPE(brovan::ReportExportSpec)
