/*
 * Turns a choice of report and period into the request targets and the file name stem for its
 * exports, without sending anything. Date arguments become a query map first; reports that follow
 * the common path pattern then go through one lookup, which decides from two fixed lists whether a
 * spreadsheet exists beside the PDF. Reports with an id in the path or another URL layout fill in
 * their spec by hand. Nothing is kept between calls, so the methods can be called in any order.
 */
#include "core/export/report_exports.h"

#include "core/utils/fmt.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "core/utils/business_day.h"

#include <QStringList>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QString mimeTypeOf(ExportFormat format)
{
    return format == ExportFormat::Excel ? u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s
                                         : u"application/pdf"_s;
}

QString extensionOf(ExportFormat format)
{
    return format == ExportFormat::Excel ? u"xlsx"_s : u"pdf"_s;
}

// A readable form, not a URL: nothing is percent-encoded. The map iterates in key order, so equal
// targets give equal text, such as "/a?{fromDate: 2024-01-01, toDate: 2024-01-31}".
QString ExportTarget::toString() const
{
    QStringList pairs;
    for (auto it = query.cbegin(); it != query.cend(); ++it)
        pairs << it.key() + u": "_s + it.value();
    return path + u"?{"_s + pairs.join(u", "_s) + u'}';
}

namespace {
const QStringList withSpreadsheet = {u"trial-balance"_s, u"profit-loss"_s, u"balance-sheet"_s, u"top-customers"_s,
    u"product-profit"_s, u"product-movement"_s, u"purchase-breakdown"_s, u"expiry"_s, u"purchase-returns"_s, u"day-book"_s,
    u"sales-register"_s, u"purchase-register"_s, u"ar-aging"_s, u"ap-aging"_s, u"mushak-6-2"_s, u"mushak-6-1"_s};
// "party-ledger" stands here although partyLedger() offers a spreadsheet too: that endpoint has
// the id inside its path, a form accounting() does not build.
const QStringList pdfOnly = {u"party-ledger"_s, u"general-ledger"_s, u"cash-book"_s, u"invoice-profit"_s};

// Ids from the server or the user travel as one path segment.
QString segment(const QString& id)
{
    // A "/" in an id becomes "%2F", so it cannot split the path into further segments. The encoded
    // result is plain ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

ReportExportSpec byKind(const QString& kind, const ReportExports::Query& query)
{
    // The kind must be in one of the two lists above, because the optional is dereferenced without
    // a check. A new caller needs its kind added there first.
    return *ReportExports::accounting(kind, query);
}
} // namespace

ReportExports::Query ReportExports::range(const QDate& from, const QDate& to)
{
    return {{u"fromDate"_s, Fmt::isoDate(from)}, {u"toDate"_s, Fmt::isoDate(to)}};
}

ReportExports::Query ReportExports::asOf(const QDate& date)
{
    return {{u"asOfDate"_s, Fmt::isoDate(date)}};
}

// A full date range wins over "asOfDate"; a range with one end missing does not count.
// "profit-loss" from 2024-01-01 to 2024-01-31 gives "profit-loss-2024-01-01_2024-01-31". Other
// query keys leave no trace in the name.
QString ReportExports::stem(const QString& kind, const Query& query)
{
    if (query.contains(u"fromDate"_s) && query.contains(u"toDate"_s))
        return kind + u'-' + query.value(u"fromDate"_s) + u'_' + query.value(u"toDate"_s);
    if (query.contains(u"asOfDate"_s))
        return kind + u'-' + query.value(u"asOfDate"_s);
    return kind;
}

std::optional<ReportExportSpec> ReportExports::accounting(const QString& kind, const Query& query)
{
    // An unknown kind gives no spec at all, while a known one has a PDF target in every case and a
    // spreadsheet target only when this is true.
    const bool both = withSpreadsheet.contains(kind);
    if (!both && !pdfOnly.contains(kind))
        return std::nullopt;
    ReportExportSpec spec;
    if (both)
        spec.excel = ExportTarget{u"/accounting/reports/"_s + kind + u"/export"_s, query};
    spec.pdf = ExportTarget{u"/accounting/reports/pdf/"_s + kind, query};
    spec.stem = stem(kind, query);
    return spec;
}

std::optional<ReportExportSpec> ReportExports::forAccountingPath(const QString& path, const Query& query)
{
    const QString prefix = u"/accounting/reports/"_s;
    if (!path.startsWith(prefix))
        return std::nullopt;
    const QString rest = path.mid(prefix.size());
    // Just one segment may follow the prefix: "/accounting/reports/pdf/cash-book" leaves
    // "pdf/cash-book" and is turned down, as is the bare prefix.
    if (rest.isEmpty() || rest.contains(u'/'))
        return std::nullopt;
    return accounting(rest, query);
}

ReportExportSpec ReportExports::trialBalance(const QDate& d) { return byKind(u"trial-balance"_s, asOf(d)); }
ReportExportSpec ReportExports::balanceSheet(const QDate& d) { return byKind(u"balance-sheet"_s, asOf(d)); }
ReportExportSpec ReportExports::arAging(const QDate& d) { return byKind(u"ar-aging"_s, asOf(d)); }
ReportExportSpec ReportExports::apAging(const QDate& d) { return byKind(u"ap-aging"_s, asOf(d)); }
ReportExportSpec ReportExports::profitLoss(const QDate& f, const QDate& t) { return byKind(u"profit-loss"_s, range(f, t)); }
ReportExportSpec ReportExports::productProfit(const QDate& f, const QDate& t) { return byKind(u"product-profit"_s, range(f, t)); }
ReportExportSpec ReportExports::dayBook(const QDate& f, const QDate& t) { return byKind(u"day-book"_s, range(f, t)); }
ReportExportSpec ReportExports::salesRegister(const QDate& f, const QDate& t) { return byKind(u"sales-register"_s, range(f, t)); }
ReportExportSpec ReportExports::purchaseRegister(const QDate& f, const QDate& t)
{
    return byKind(u"purchase-register"_s, range(f, t));
}

ReportExportSpec ReportExports::topCustomers(const QDate& f, const QDate& t)
{
    Query q = range(f, t);
    // The limit goes to both targets but not into the stem, which stem() builds from the dates
    // alone.
    q.insert(u"limit"_s, u"40"_s);
    return byKind(u"top-customers"_s, q);
}

ReportExportSpec ReportExports::mushak(bool purchaseSide, const QDate& f, const QDate& t)
{
    return byKind(purchaseSide ? u"mushak-6-1"_s : u"mushak-6-2"_s, range(f, t));
}

ReportExportSpec ReportExports::salesPeriod(const QString& period, const QDateTime& day)
{
    // Both ends come from the business day, not from the raw timestamp, so "month" starts in the
    // month of that day: 2024-05-17 gives 2024-05-01 to 2024-05-17.
    const QDate end = BusinessDay::dayOf(day);
    QDate start(2000, 1, 1);
    if (period == u"today"_s)
        start = end;
    else if (period == u"month"_s)
        start = QDate(end.year(), end.month(), 1);
    return salesRegister(start, end);
}

// Built by hand rather than through byKind(), because stem() would drop the id; here the name
// tells two accounts over the same dates apart.
ReportExportSpec ReportExports::cashBook(const QString& id, const QDate& f, const QDate& t)
{
    Query q = range(f, t);
    q.insert(u"id"_s, id);
    ReportExportSpec spec;
    spec.pdf = ExportTarget{u"/accounting/reports/pdf/cash-book"_s, q};
    spec.stem = u"cash-book-"_s + id + u'-' + Fmt::isoDate(f) + u'_' + Fmt::isoDate(t);
    return spec;
}

ReportExportSpec ReportExports::generalLedger(const QString& id, const QDate& f, const QDate& t)
{
    Query q = range(f, t);
    q.insert(u"id"_s, id);
    ReportExportSpec spec;
    spec.pdf = ExportTarget{u"/accounting/reports/pdf/general-ledger"_s, q};
    // The id travels in the query only; the name carries just the dates.
    spec.stem = u"general-ledger-"_s + Fmt::isoDate(f) + u'_' + Fmt::isoDate(t);
    return spec;
}

ReportExportSpec ReportExports::partyLedger(const QString& id, const QDate& f, const QDate& t)
{
    // The two endpoints take the id differently: the PDF reads it from the query, the spreadsheet
    // has it as an encoded path segment and gets the bare date range.
    Query withId = range(f, t);
    withId.insert(u"id"_s, id);
    ReportExportSpec spec;
    spec.excel = ExportTarget{u"/accounting/reports/party-ledger/"_s + segment(id) + u"/export"_s, range(f, t)};
    spec.pdf = ExportTarget{u"/accounting/reports/pdf/party-ledger"_s, withId};
    spec.stem = u"party-ledger-"_s + Fmt::isoDate(f) + u'_' + Fmt::isoDate(t);
    return spec;
}

ReportExportSpec ReportExports::stockReport(const QString& search, const std::optional<QString>& stockState)
{
    Query q;
    // A blank search is left out of the query instead of being sent empty. A stock state is sent
    // whenever it is set, even if it is an empty string.
    if (!search.trimmed().isEmpty())
        q.insert(u"search"_s, search.trimmed());
    if (stockState)
        q.insert(u"stockState"_s, *stockState);
    ReportExportSpec spec;
    spec.excel = ExportTarget{u"/inventory/products/stock-levels/export"_s, q};
    spec.pdf = ExportTarget{u"/inventory/pdf/stock-report"_s, q};
    // The query has no date, so the name takes the current one from the platform clock. Specs
    // built on different days therefore compare unequal even with the same filters.
    spec.stem = u"stock-report-"_s + Fmt::isoDate(Platform::clock().now());
    return spec;
}

ReportExportSpec ReportExports::musterRoll(int year, int month)
{
    const Query q{{u"year"_s, QString::number(year)}, {u"month"_s, QString::number(month)}};
    ReportExportSpec spec;
    spec.excel = ExportTarget{u"/hr/reports/muster-roll/export"_s, q};
    spec.pdf = ExportTarget{u"/hr/reports/pdf/muster-roll"_s, q};
    // Only the name pads the month to two digits: March 2024 sends month "3" and gives
    // "muster-roll-2024-03".
    spec.stem = u"muster-roll-%1-%2"_s.arg(year).arg(month, 2, 10, QChar(u'0'));
    return spec;
}

ReportExportSpec ReportExports::disbursement(const QString& periodId)
{
    // The spreadsheet target stays unset, so target() gives none for Excel.
    ReportExportSpec spec;
    spec.pdf = ExportTarget{u"/hr/reports/pdf/disbursement"_s, {{u"periodId"_s, periodId}}};
    spec.stem = u"disbursement-"_s + periodId;
    return spec;
}

ReportExportSpec ReportExports::salaryRegister(const QString& periodId)
{
    ReportExportSpec spec;
    // The id is encoded only here, as part of the path; the PDF query and the stem hold it as
    // given.
    spec.excel = ExportTarget{u"/hr/reports/salary-register/"_s + segment(periodId) + u"/export"_s, {}};
    spec.pdf = ExportTarget{u"/hr/reports/pdf/salary-register"_s, {{u"periodId"_s, periodId}}};
    spec.stem = u"salary-register-"_s + periodId;
    return spec;
}

} // namespace brovan
