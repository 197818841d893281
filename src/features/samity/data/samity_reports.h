#pragma once

#include "features/accounting/data/report_fetch.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace brovan {

// One overdue instalment as the server reports it. Further members of the server's row
// (its loan id, the instalment's amount) stay in the stored copy and are ignored here.
struct SamityOverdueRow {
    std::optional<QString> loanNo;
    std::optional<QString> memberCode;
    std::optional<QString> memberName;
    int installmentNo = 0;
    std::optional<QDateTime> dueDate;
    double paidAmount = 0;
    double outstanding = 0;

    static SamityOverdueRow fromJson(const QJsonObject& o);
    // Whole days from local midnight of the due date's calendar day to the moment, cut
    // toward zero; 0 without a due date, negative before it.
    int daysLate(const QDateTime& asOf) const;
};

struct SamityListReport {
    std::vector<SamityOverdueRow> rows;
    ReportSource source = ReportSource::None;
    std::optional<QDateTime> cachedAt;
};

// The day's cash totals of the cooperative, as the server computes them.
struct SamityTopsheet {
    double savingsDeposit = 0;
    double savingsWithdraw = 0;
    double loanCollected = 0;
    double penaltyCollected = 0;
    double netCashIn = 0;

    static SamityTopsheet fromJson(const QJsonObject& o);
};

// The server's overdue report and daily top sheet, each keeping its last answer per
// date in the database scope's report store (the one `fetchReport` writes), so that a
// screen opened without a connection shows what it last saw, marked as cached, and
// another company's members and amounts never show. Never fails.
class SamityReportsRepository {
public:
    static QString overdueCacheKey(const QDate& asOf); // "samity.overdue:<yyyy-MM-dd>"
    static QString topsheetCacheKey(const QDate& day); // "samity.topsheet:<yyyy-MM-dd>"

    QCoro::Task<SamityListReport> overdue(QDate asOf) const;
    QCoro::Task<std::pair<std::optional<SamityTopsheet>, ReportResult>> topsheet(QDate day) const;

    // The rows of a stored or answered list: its object members, in order.
    static std::vector<SamityOverdueRow> rowsOf(const QJsonArray& list);
};

SamityReportsRepository& samityReportsRepository();

// The two PDFs the server renders: downloaded, then saved through the save-as flow of
// `ReportExporter`. Each gives the path saved to; failures are `ExportException`s with
// a ready message ("ui_samity.error.empty_file" for an empty answer), or
// `ExportCancelled` when the user dismissed the save dialog.
class SamityPdfApi {
public:
    static QString overdueFileName(const QDate& asOf);
    // "passbook-<code>.pdf" (the server id without a code), made safe as a file name.
    static QString passbookFileName(const std::optional<QString>& memberCode, const QString& memberServerId);

    QCoro::Task<QString> shareOverdueReport(QDate asOf) const;
    QCoro::Task<QString> sharePassbook(std::optional<QString> memberCode, QString memberServerId) const;
};

SamityPdfApi& samityPdfApi();

} // namespace brovan
