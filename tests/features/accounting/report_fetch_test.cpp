#include "core/utils/business_day.h"
#include "core/database/company_store.h"
#include "core/l10n/localization.h"
#include "core/sync/sync_test_env.h"
#include "features/accounting/data/report_fetch.h"
#include "support/scoped_time_zone.h"

#include <QJsonArray>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace report_fetch_test {

using test::ScriptedResponse;
using test::wait;

class ReportFetch : public test::SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        Localization::instance().setLanguage(u"en"_s);
    }
    ReportResult fetch() { return wait(fetchReport(u"/accounting/reports/trial-balance?asOfDate=2025-03-07"_s, u"report_cache_tb"_s)); }
    void answer(int status, const QJsonValue& body)
    {
        server.on("GET", "/api/accounting/reports/trial-balance", ScriptedResponse::json(status, body));
    }
    std::optional<QString> stored(const QString& suffix = {})
    {
        return companyStore().getString(ReportCache::storeKey(u"report_cache_tb"_s) + suffix);
    }
};

struct BodyCase {
    const char* name;
    const char* body;
    const char* live; // the data of a live answer, or null for a failed one
};

class ReportBodies : public ReportFetch, public ::testing::WithParamInterface<BodyCase> { };

// What the envelope gives: the "data" member (also when null), then a "data" map
// inside it; anything that is no map then counts as a failed request.
TEST_P(ReportBodies, EnvelopeDecidesLiveOrFallback)
{
    const BodyCase& c = GetParam();
    // An earlier good copy, which a failure returns.
    answer(200, test::obj(R"({"rows":["old"]})"));
    ASSERT_EQ(fetch().source, ReportSource::Live);

    answer(200, QJsonDocument::fromJson(c.body).isArray() ? QJsonValue(QJsonDocument::fromJson(c.body).array())
                                                           : QJsonValue(QJsonDocument::fromJson(c.body).object()));
    const ReportResult r = fetch();
    if (c.live) {
        EXPECT_EQ(r.source, ReportSource::Live);
        EXPECT_EQ(r.data, test::obj(c.live));
        EXPECT_FALSE(r.cachedAt);
        EXPECT_EQ(stored(), QString::fromUtf8(QJsonDocument(test::obj(c.live)).toJson(QJsonDocument::Compact)));
    } else {
        EXPECT_EQ(r.source, ReportSource::Cached);
        EXPECT_EQ(r.data, test::obj(R"({"rows":["old"]})"));
        EXPECT_TRUE(r.cachedAt);
    }
}

INSTANTIATE_TEST_SUITE_P(Bodies, ReportBodies,
    ::testing::Values(BodyCase{"Wrapped", R"({"data":{"rows":[1],"total":10}})", R"({"rows":[1],"total":10})"},
        BodyCase{"DoublyWrapped", R"({"data":{"data":{"rows":[]}}})", R"({"rows":[]})"},
        BodyCase{"Bare", R"({"rows":[2]})", R"({"rows":[2]})"},
        BodyCase{"InnerDataNotAMap", R"({"data":{"data":[1],"x":1}})", R"({"data":[1],"x":1})"},
        BodyCase{"DataList", R"({"data":[1,2]})", nullptr}, BodyCase{"PlainList", R"([1,2])", nullptr},
        BodyCase{"DataNullBesideRows", R"({"data":null,"rows":[3]})", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A live answer stores its copy and the time; offline, the same map comes back as the
// stored copy with that time; an error status does too.
TEST_F(ReportFetch, LiveAnswerIsStoredAndServedOffline)
{
    answer(200, test::obj(R"({"data":{"rows":[1]}})"));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_EQ(fetch().source, ReportSource::Live);
    ASSERT_TRUE(stored(u":at"_s));
    const QDateTime at = QDateTime::fromString(*stored(u":at"_s), Qt::ISODateWithMs);
    EXPECT_TRUE(at.isValid()) << qPrintable(*stored(u":at"_s));
    EXPECT_GE(at, before);
    EXPECT_TRUE(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"_s).match(*stored(u":at"_s)).hasMatch());

    answer(500, test::obj(R"({"message":"down"})"));
    ReportResult r = fetch();
    EXPECT_EQ(r.source, ReportSource::Cached);
    EXPECT_EQ(r.data, test::obj(R"({"rows":[1]})"));
    EXPECT_EQ(r.cachedAt, at);

    ApiConfig::setServerUrl(u"http://127.0.0.1:1"_s);
    r = fetch();
    EXPECT_EQ(r.source, ReportSource::Cached);
    EXPECT_EQ(r.data, test::obj(R"({"rows":[1]})"));
}

// Nothing stored and no server: none, without data; a stored copy that is no map is
// none too; one without a readable time is cached without a time.
TEST_F(ReportFetch, MissingOrBrokenCopies)
{
    ApiConfig::setServerUrl(u"http://127.0.0.1:1"_s);
    ReportResult r = fetch();
    EXPECT_EQ(r.source, ReportSource::None);
    EXPECT_FALSE(r.data);
    EXPECT_FALSE(r.cachedAt);

    const QString key = ReportCache::storeKey(u"report_cache_tb"_s);
    companyStore().setString(key, u"[1,2]"_s);
    EXPECT_EQ(fetch().source, ReportSource::None);
    companyStore().setString(key, u"{not json"_s);
    EXPECT_EQ(fetch().source, ReportSource::None);

    companyStore().setString(key, u"{\"a\":1}"_s);
    companyStore().setString(key + u":at"_s, u"yesterday"_s);
    r = fetch();
    EXPECT_EQ(r.source, ReportSource::Cached);
    EXPECT_FALSE(r.cachedAt);
    EXPECT_EQ(ReportFreshness::noticeText(r.source, r.cachedAt),
        Localization::instance().t(u"auto.offline_last_cached_report"_s, {{u"stamp"_s, QString()}}));
}

// A store that refuses the copy does not turn the server's answer into the old copy.
TEST_F(ReportFetch, FailedWriteStillGivesTheLiveAnswer)
{
    answer(200, test::obj(R"({"rows":["old"]})"));
    ASSERT_EQ(fetch().source, ReportSource::Live);
    companyStore().failWrites = true;
    answer(200, test::obj(R"({"rows":["new"]})"));
    const ReportResult r = fetch();
    EXPECT_EQ(r.source, ReportSource::Live);
    EXPECT_EQ(r.data, test::obj(R"({"rows":["new"]})"));
    companyStore().failWrites = false;
}

// Copies belong to the database scope: another company's copy under the same key is not
// shown, and a reset of the database forgets its own copies only.
TEST_F(ReportFetch, CopiesBelongToTheirScope)
{
    answer(200, test::obj(R"({"rows":["shop"]})"));
    ASSERT_EQ(fetch().source, ReportSource::Live);
    const QString shopFile = currentDbScope().fileName();

    setDbScopeInputsSource([] { return DbScopeInputs{u"http://sync.test"_s, u"other"_s}; });
    ApiConfig::setServerUrl(u"http://127.0.0.1:1"_s);
    EXPECT_EQ(fetch().source, ReportSource::None);
    companyStore().setString(ReportCache::storeKey(u"report_cache_tb"_s), u"{\"rows\":[\"other\"]}"_s);

    ReportCache::wipeScopeOfDatabase(u"/somewhere/"_s + shopFile);
    EXPECT_EQ(fetch().data, test::obj(R"({"rows":["other"]})"));
    setDbScopeInputsSource([] { return DbScopeInputs{u"http://sync.test"_s, u"shop"_s}; });
    EXPECT_EQ(fetch().source, ReportSource::None);
}

// The banner: nothing for live figures; the stored time as " (day/month HH:mm)" without
// the year; the local-figures notice without a stamp.
TEST_F(ReportFetch, BannerStampAndTexts)
{
    // Moments at the shop's wall times, whatever zone the machine is in.
    const QTimeZone dhaka("Asia/Dhaka");
    EXPECT_EQ(ReportFreshness::stamp(QDateTime(QDate(2025, 12, 31), QTime(23, 59), dhaka)), u" (31/12 23:59)"_s);
    EXPECT_EQ(ReportFreshness::stamp(QDateTime(QDate(2025, 3, 7), QTime(9, 5), dhaka)), u" (7/3 09:05)"_s);
    EXPECT_EQ(ReportFreshness::stamp(std::nullopt), QString());

    ReportFreshness banner;
    EXPECT_FALSE(banner.shown());
    EXPECT_TRUE(banner.text().isEmpty());
    banner.setSourceName(u"cached"_s);
    banner.setCachedAt(QDateTime(QDate(2025, 3, 7), QTime(9, 5), dhaka));
    EXPECT_TRUE(banner.shown());
    EXPECT_TRUE(banner.text().contains(u" (7/3 09:05)"_s)) << qPrintable(banner.text());
    banner.setSourceName(u"none"_s);
    EXPECT_EQ(banner.text(), Localization::instance().t(u"auto.offline_local_report_mismatch"_s));
    EXPECT_NE(banner.text(), u"auto.offline_local_report_mismatch"_s);

    Localization::instance().setLanguage(u"bn"_s);
    EXPECT_EQ(ReportFreshness::stamp(QDateTime(QDate(2025, 3, 7), QTime(9, 5), dhaka)), u" (৭/৩ ০৯:০৫)"_s);
    Localization::instance().setLanguage(u"en"_s);
}

// The stored time is shown in the company's zone (Dhaka, UTC+6) on a machine in UTC:
// 20:30 UTC on 7 March is 02:30 on the 8th there.
TEST_F(ReportFetch, BannerStampIsTheCompanysWallTime)
{
    const test::ScopedTimeZone machine("UTC");
    EXPECT_EQ(ReportFreshness::stamp(QDateTime(QDate(2025, 3, 7), QTime(20, 30), Qt::UTC)), u" (8/3 02:30)"_s);
}

} // namespace report_fetch_test
} // namespace brovan
