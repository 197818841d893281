#include "features/accounting/data/report_fetch.h"

#include "core/utils/assign.h"
#include "core/utils/business_day.h"
#include "core/utils/enum_names.h"
#include "core/database/company_store.h"
#include "core/database/db_scope.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/utils/fmt.h"
#include "platform/platform.h"

#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

const QString reportPrefix = u"report_copies_"_s;

QString scopePrefix(const QString& digest)
{
    return reportPrefix + digest + u'_';
}

ReportResult storedCopy(const QString& key)
{
    Preferences& prefs = companyStore();
    const std::optional<QString> text = prefs.getString(key);
    if (!text)
        return {};
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    ReportResult r;
    r.data = doc.object();
    r.source = ReportSource::Cached;
    if (const std::optional<QString> at = prefs.getString(key + u":at"_s)) {
        const QDateTime t = QDateTime::fromString(*at, Qt::ISODateWithMs);
        if (t.isValid())
            r.cachedAt = t;
    }
    return r;
}

} // namespace

namespace ReportCache {

QString storeKey(const QString& cacheKey)
{
    return scopePrefix(currentDbScope().digest()) + cacheKey;
}

void wipeScopeOfDatabase(const QString& databaseFile)
{
    companyStore().removeWithPrefix(scopePrefix(scopeDigestOfDatabaseFile(databaseFile)));
}

QString stampText(const QDateTime& t)
{
    // Local time without a zone; microseconds are never held, so three digits.
    return t.toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
}

} // namespace ReportCache

QCoro::Task<ReportResult> fetchReport(QString path, QString cacheKey)
{
    const QString key = ReportCache::storeKey(cacheKey);
    // The company asked for: an answer that comes after a sign-out or a switch is
    // neither kept (the store is the next company's file by then) nor shown.
    const ScopeTicket session;
    try {
        const ApiResponse response = co_await ApiClient::instance().getData(path);
        if (!session)
            co_return ReportResult{};
        QJsonValue answer = ApiClient::unwrap(response);
        if (answer.isObject() && answer.toObject().value(u"data"_s).isObject())
            answer = answer.toObject().value(u"data"_s);
        if (answer.isObject()) {
            const QJsonObject data = answer.toObject();
            // A copy that could not be kept takes nothing from the answer itself: the
            // figures are the server's of this moment and are shown as live. The time is
            // written only beside the copy it dates.
            Preferences& prefs = companyStore();
            if (prefs.setString(key, QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact))))
                prefs.setString(key + u":at"_s, ReportCache::stampText(QDateTime::currentDateTime()));
            co_return ReportResult{data, ReportSource::Live, std::nullopt};
        }
    } catch (...) {
        // No connection, a time-out or an error status: the stored copy below.
    }
    if (!session)
        co_return ReportResult{};
    co_return storedCopy(key);
}

ReportFreshness::ReportFreshness(QObject* parent) : QObject(parent)
{
    connect(&Localization::instance(), &Localization::languageChanged, this, &ReportFreshness::changed);
}

namespace report_fetch {
const EnumNames<ReportSource> sourceNames
    = {{ReportSource::Live, u"live"}, {ReportSource::Cached, u"cached"}, {ReportSource::None, u"none"}};
} // namespace report_fetch

QString ReportFreshness::sourceName(ReportSource s)
{
    return enumName(report_fetch::sourceNames, s);
}

void ReportFreshness::setSourceName(const QString& name)
{
    // A name the view does not know reads as live.
    if (assignIfChanged(m_source, enumNamed(report_fetch::sourceNames, name, ReportSource::Live)))
        emit changed();
}

void ReportFreshness::setCachedAt(const QDateTime& t)
{
    const std::optional<QDateTime> v = t.isValid() ? std::optional<QDateTime>(t) : std::nullopt;
    if (assignIfChanged(m_cachedAt, v))
        emit changed();
}

QString ReportFreshness::stamp(const std::optional<QDateTime>& cachedAt)
{
    if (!cachedAt || !cachedAt->isValid())
        return {};
    // The company's wall time, as every other time on the screen is shown.
    const QDateTime t = BusinessDay::wallTime(*cachedAt);
    return Fmt::localiseDigits(u" (%1/%2 %3)"_s.arg(t.date().day()).arg(t.date().month()).arg(t.toString(u"HH:mm"_s)));
}

QString ReportFreshness::noticeText(ReportSource s, const std::optional<QDateTime>& cachedAt)
{
    switch (s) {
    case ReportSource::Live:
        return {};
    case ReportSource::Cached:
        return Localization::instance().t(u"auto.offline_last_cached_report"_s, {{u"stamp"_s, stamp(cachedAt)}});
    case ReportSource::None:
        break;
    }
    return Localization::instance().t(u"auto.offline_local_report_mismatch"_s);
}

} // namespace brovan
