#include "features/samity/data/samity_reports.h"

#include "core/database/company_store.h"
#include "core/database/scope_ticket.h"
#include "core/export/export_exception.h"
#include "core/export/report_exporter.h"
#include "core/network/api_client.h"
#include "core/network/json_members.h"
#include "core/network/path_segment.h"
#include "core/utils/calendar_days.h"
#include "core/utils/fmt.h"
#include "platform/platform.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace samity_reports_read {

// The server sends figures as numbers or as texts; anything else (and a non-finite
// number) reads as 0.
double numberOf(const QJsonValue& v)
{
    if (v.isDouble())
        return std::isfinite(v.toDouble()) ? v.toDouble() : 0.0;
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(d) ? d : 0.0;
    }
    return 0.0;
}

// A whole number as a number or as a text of digits; "3.0" is not one.
int integerOf(const QJsonValue& v)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        return std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 2e9 ? int(d) : 0;
    }
    if (v.isString()) {
        bool ok = false;
        const int i = v.toString().trimmed().toInt(&ok);
        return ok ? i : 0;
    }
    return 0;
}

std::optional<QString> textOf(const QJsonValue& v)
{
    QString s;
    if (v.isString())
        s = v.toString();
    else if (v.isDouble())
        s = QString::number(v.toDouble(), 'g', 15);
    else if (v.isBool())
        s = v.toBool() ? u"true"_s : u"false"_s;
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

// The answer's list, bare or as its "data" member; none for any other shape.
std::optional<QJsonArray> listOf(const QJsonValue& answer)
{
    if (answer.isArray())
        return answer.toArray();
    if (answer.isObject() && answer.toObject().value(u"data"_s).isArray())
        return answer.toObject().value(u"data"_s).toArray();
    return std::nullopt;
}

// How the reports' members are read, by their type (json_members.h): texts, counts and
// figures as above; a date that does not parse is none.
struct ReportReads {
    template <typename T>
    using Member = JsonMemberOf<T, std::optional<QString>, int, double, std::optional<QDateTime>>;
    static std::optional<QString> read(const QJsonObject& o, const QString& key, const std::optional<QString>&)
    {
        return textOf(o.value(key));
    }
    static int read(const QJsonObject& o, const QString& key, int) { return integerOf(o.value(key)); }
    static double read(const QJsonObject& o, const QString& key, double) { return numberOf(o.value(key)); }
    static std::optional<QDateTime> read(const QJsonObject& o, const QString& key, const std::optional<QDateTime>&)
    {
        const QDateTime at = Fmt::parse(o.value(key).toVariant());
        return at.isValid() ? std::optional<QDateTime>(at) : std::nullopt;
    }
};

} // namespace samity_reports_read

using namespace samity_reports_read;

SamityOverdueRow SamityOverdueRow::fromJson(const QJsonObject& o)
{
    SamityOverdueRow r;
    readJsonMembers<ReportReads, SamityOverdueRow>(o, r,
        {{u"loanNo", &SamityOverdueRow::loanNo}, {u"memberCode", &SamityOverdueRow::memberCode},
            {u"memberName", &SamityOverdueRow::memberName}, {u"installmentNo", &SamityOverdueRow::installmentNo},
            {u"dueDate", &SamityOverdueRow::dueDate}, {u"paidAmount", &SamityOverdueRow::paidAmount},
            {u"outstanding", &SamityOverdueRow::outstanding}});
    return r;
}

int SamityOverdueRow::daysLate(const QDateTime& asOf) const
{
    if (!dueDate)
        return 0;
    // Calendar days from the due day to the as-of day: the day after the due day is 1
    // late, the due day itself 0 and any earlier day negative (not late).
    return int(calendarDaysBetween(*dueDate, asOf));
}

SamityTopsheet SamityTopsheet::fromJson(const QJsonObject& o)
{
    SamityTopsheet t;
    readJsonMembers<ReportReads, SamityTopsheet>(o, t,
        {{u"savingsDeposit", &SamityTopsheet::savingsDeposit}, {u"savingsWithdraw", &SamityTopsheet::savingsWithdraw},
            {u"loanCollected", &SamityTopsheet::loanCollected}, {u"penaltyCollected", &SamityTopsheet::penaltyCollected},
            {u"netCashIn", &SamityTopsheet::netCashIn}});
    return t;
}

QString SamityReportsRepository::overdueCacheKey(const QDate& asOf)
{
    return u"samity.overdue:"_s + Fmt::isoDate(asOf);
}

QString SamityReportsRepository::topsheetCacheKey(const QDate& day)
{
    return u"samity.topsheet:"_s + Fmt::isoDate(day);
}

std::vector<SamityOverdueRow> SamityReportsRepository::rowsOf(const QJsonArray& list)
{
    std::vector<SamityOverdueRow> rows;
    rows.reserve(size_t(list.size()));
    for (const QJsonValue& v : list)
        if (v.isObject())
            rows.push_back(SamityOverdueRow::fromJson(v.toObject()));
    return rows;
}

QCoro::Task<SamityListReport> SamityReportsRepository::overdue(QDate asOf) const
{
    const QString d = Fmt::isoDate(asOf);
    // The same scoped store as every report copy: keyed by the database scope and wiped
    // with it (ReportCache::wipeScopeOfDatabase).
    const QString key = ReportCache::storeKey(overdueCacheKey(asOf));
    // The company asked for: an answer that comes after a sign-out or a switch is
    // neither kept (the store is the next company's file by then) nor shown.
    const ScopeTicket session;
    std::optional<QJsonArray> live;
    try {
        QUrlQuery query;
        query.addQueryItem(u"asOf"_s, d);
        const ApiResponse response = co_await ApiClient::instance().getData(u"/samity/loans/reports/overdue"_s, query);
        live = listOf(ApiClient::unwrap(response));
    } catch (...) {
        // No connection, a time-out or an error status: the stored copy below.
    }
    if (!session)
        co_return SamityListReport{};
    Preferences& prefs = companyStore();
    if (live) {
        // A copy that cannot be kept changes nothing of the live answer.
        if (prefs.setString(key, QString::fromUtf8(QJsonDocument(*live).toJson(QJsonDocument::Compact))))
            prefs.setString(key + u":at"_s, ReportCache::stampText(QDateTime::currentDateTime()));
        co_return SamityListReport{rowsOf(*live), ReportSource::Live, std::nullopt};
    }
    const std::optional<QString> text = prefs.getString(key);
    if (!text)
        co_return SamityListReport{};
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray())
        co_return SamityListReport{};
    SamityListReport r{rowsOf(doc.array()), ReportSource::Cached, std::nullopt};
    if (const std::optional<QString> at = prefs.getString(key + u":at"_s)) {
        const QDateTime t = QDateTime::fromString(*at, Qt::ISODateWithMs);
        if (t.isValid())
            r.cachedAt = t;
    }
    co_return r;
}

QCoro::Task<std::pair<std::optional<SamityTopsheet>, ReportResult>> SamityReportsRepository::topsheet(QDate day) const
{
    QUrlQuery query;
    query.addQueryItem(u"date"_s, Fmt::isoDate(day));
    const QString path = u"/samity/loans/reports/topsheet?"_s + query.toString(QUrl::FullyEncoded);
    ReportResult result = co_await fetchReport(path, topsheetCacheKey(day));
    std::optional<SamityTopsheet> sheet;
    if (result.data)
        sheet = SamityTopsheet::fromJson(*result.data);
    co_return std::pair{sheet, std::move(result)};
}

SamityReportsRepository& samityReportsRepository()
{
    static SamityReportsRepository repo;
    return repo;
}

namespace samity_reports_pdf {

// The shared download flow, with the empty answer named as this area's failure.
QCoro::Task<QString> downloadSamityPdf(QString path, QString fileName, ReportExports::Query query)
{
    QString saved;
    bool empty = false;
    try {
        saved = co_await ReportExporter::instance().downloadAndShare(path, fileName, u"application/pdf"_s, query);
    } catch (const ExportCancelled&) {
        throw;
    } catch (const ExportException& e) {
        if (e.key() != u"export.empty_file"_s)
            throw;
        empty = true;
    }
    if (empty)
        throw ExportException(u"ui_samity.error.empty_file"_s);
    co_return saved;
}

} // namespace samity_reports_pdf

QString SamityPdfApi::overdueFileName(const QDate& asOf)
{
    return u"samity-overdue-"_s + Fmt::isoDate(asOf) + u".pdf"_s;
}

QString SamityPdfApi::passbookFileName(const std::optional<QString>& memberCode, const QString& memberServerId)
{
    const QString code = memberCode && !memberCode->isEmpty() ? *memberCode : memberServerId;
    return ReportExporter::safeFilename(u"passbook-"_s + code + u".pdf"_s);
}

QCoro::Task<QString> SamityPdfApi::shareOverdueReport(QDate asOf) const
{
    co_return co_await samity_reports_pdf::downloadSamityPdf(
        u"/samity/loans/reports/pdf/overdue"_s, overdueFileName(asOf), {{u"asOf"_s, Fmt::isoDate(asOf)}});
}

QCoro::Task<QString> SamityPdfApi::sharePassbook(std::optional<QString> memberCode, QString memberServerId) const
{
    if (memberServerId.trimmed().isEmpty())
        throw ExportException(u"ui_samity.error.not_synced"_s);
    // The id travels as one encoded path segment; "." and ".." are refused there.
    QString segment;
    try {
        segment = pathSegment(memberServerId);
    } catch (const std::invalid_argument&) {
        segment.clear();
    }
    if (segment.isEmpty())
        throw ExportException(u"ui_samity.error.not_synced"_s);
    co_return co_await samity_reports_pdf::downloadSamityPdf(
        u"/samity/members/"_s + segment + u"/passbook.pdf"_s, passbookFileName(memberCode, memberServerId), {});
}

SamityPdfApi& samityPdfApi()
{
    static SamityPdfApi api;
    return api;
}

} // namespace brovan
