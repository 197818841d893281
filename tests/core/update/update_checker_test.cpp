// The update check: version comparison, digest cleaning, the feed's members and the
// network's failures, against a real loopback server.
#include "core/update/update_checker.h"
#include "brovan_version.h"
#include "support/test_platform.h"
#include "support/test_server.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

// Tests the update check from its pure parts outward. Tables drive the version comparison and the
// digest clean-up, then JSON objects go straight into evaluate(), and last check() fetches the
// feed over HTTP from a local server. Preferences are the shared input: "update_feed_url" says
// where check() looks, and "update_download_url" replaces the built-in fallback address. An empty
// optional means that no update is offered, whether the feed is unusable, the network failed or
// the version is not newer.
struct VersionCase {
    const char* published;
    const char* installed;
    bool newer;
};

class VersionComparison : public ::testing::TestWithParam<VersionCase> { };

TEST_P(VersionComparison, Compares)
{
    const auto& c = GetParam();
    EXPECT_EQ(UpdateChecker::isNewerVersion(QString::fromUtf8(c.published), QString::fromUtf8(c.installed)), c.newer)
        << c.published << " vs " << c.installed;
}

// The first differing part decides: 1.10.0 beats 1.9.9 because 10 is greater than 9, though as
// text "1.10" sorts before "1.9", and 2 beats 1.99.99 on its first part alone. An empty version is
// never an update, and a "-beta" suffix does not make 1.0.0 newer than itself.
INSTANTIATE_TEST_SUITE_P(Cases, VersionComparison,
    ::testing::Values(VersionCase{"1.10.0", "1.9.9", true},  // numbers, not text
        VersionCase{"1.2", "1.2.0", false},                   // a missing part is 0
        VersionCase{"2.0.0+7", "2.0.0+3", false},             // build part ignored
        VersionCase{"V2.0.0", "1.9.9", true},                 // letters dropped
        VersionCase{"1.2.3.9", "1.2.3", false},               // three parts only
        VersionCase{"1.2.3", "1.2.3", false},
        VersionCase{"1.2.4", "1.2.3", true},
        VersionCase{"1.2.3", "1.2.4", false},
        VersionCase{"2", "1.99.99", true},
        VersionCase{"1.0.0-beta", "1.0.0", false},
        VersionCase{"", "0.0.1", false},
        VersionCase{"1..1", "1.0.0", true}));

// The program's own version carries its build number, which the check passes over.
TEST(ProgramVersion, IsComparedWithoutItsBuildNumber)
{
    // Pins the literal that the comparisons below are written around; when the program's version
    // changes, this line and those versions have to move together.
    EXPECT_STREQ(BROVAN_VERSION, "1.5.9+45");
    const QString installed = QStringLiteral(BROVAN_VERSION);
    EXPECT_FALSE(UpdateChecker::isNewerVersion(u"1.5.9"_s, installed));
    EXPECT_FALSE(UpdateChecker::isNewerVersion(u"1.5.9+46"_s, installed));
    EXPECT_FALSE(UpdateChecker::isNewerVersion(u"1.5.8"_s, installed));
    // 10 against 9 as numbers; compared as text, "1.5.10" would come out older.
    EXPECT_TRUE(UpdateChecker::isNewerVersion(u"1.5.10"_s, installed));
    EXPECT_TRUE(UpdateChecker::isNewerVersion(u"1.6"_s, installed));
}

// An empty expected value means that the input is rejected as a digest.
struct DigestCase {
    QJsonValue value;
    std::optional<QString> expected;
};

TEST(UpdateDigest, Normalised)
{
    const QString upper = u"E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"_s;
    QString spaced;
    // Puts a colon before each pair but the first and lowers the case, giving "e3:b0:c4" and so
    // on: 32 pairs and 31 colons, 95 characters.
    for (int i = 0; i < upper.size(); i += 2)
        spaced += (i ? u":"_s : QString()) + upper.mid(i, 2).toLower();
    // The entries are evaluated from top to bottom, which matters because replace() changes spaced
    // in place: the entry with colons must come before the one with spaces, or both would test
    // spaces.
    const std::vector<DigestCase> cases{
        {QJsonValue(upper), upper},
        {QJsonValue(upper.toLower()), upper},
        {QJsonValue(spaced), upper},                           // colons between byte pairs
        {QJsonValue(spaced.replace(u':', u' ')), upper},       // or spaces
        {QJsonValue(upper.left(63)), std::nullopt},            // one short
        {QJsonValue(upper + u"A"_s), std::nullopt},
        {QJsonValue(42), std::nullopt},
        {QJsonValue(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateChecker::normalizeSha256(c.value), c.expected) << qPrintable(c.value.toString());
}

namespace {
// Builds a feed holding just the members that are given. An Undefined argument leaves its member
// out altogether, which is a different case from a member with an empty text or a wrong type.
QJsonObject feed(const QJsonValue& version, const QJsonValue& url = QJsonValue::Undefined)
{
    QJsonObject o;
    if (!version.isUndefined())
        o[u"version"_s] = version;
    if (!url.isUndefined())
        o[u"url"_s] = url;
    return o;
}
} // namespace

TEST(UpdateFeed, MembersAndTheirTypes)
{
    TestPlatform platform;
    const QString installed = u"1.0.0"_s;
    EXPECT_FALSE(UpdateChecker::evaluate(feed(QJsonValue::Undefined), installed));
    EXPECT_FALSE(UpdateChecker::evaluate(feed(u"   "_s), installed));
    EXPECT_FALSE(UpdateChecker::evaluate(feed(2), installed));               // numeric version
    // A url of the wrong type voids the whole feed, while a text that is merely not a usable https
    // address still gives an update, with the fallback address.
    EXPECT_FALSE(UpdateChecker::evaluate(feed(u"2.0.0"_s, 5), installed));    // non-text url
    EXPECT_FALSE(UpdateChecker::evaluate(QJsonValue(u"2.0.0"_s), installed)); // not an object

    // Spaces around both texts are trimmed, and a feed without "sha256" is still offered, just
    // with no digest.
    const auto info = UpdateChecker::evaluate(feed(u" 2.0.0 "_s, u" https://dl.example.com/setup.exe "_s), installed);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->version, u"2.0.0"_s);
    EXPECT_EQ(info->url, u"https://dl.example.com/setup.exe"_s);
    EXPECT_FALSE(info->sha256);
}

TEST(UpdateFeed, OnlyHttpsAddressesAreOffered)
{
    TestPlatform platform;
    const QString fallback = QString::fromLatin1(UpdateChecker::defaultFallbackUrl);
    for (const QString& url : {u"http://dl.example.com/setup.exe"_s, u"file:///C:/Windows/System32/cmd.exe"_s,
             u"javascript:alert(1)"_s, u"ms-settings:"_s, u"https://"_s, u""_s, u"setup.exe"_s}) {
        const auto info = UpdateChecker::evaluate(feed(u"9.0.0"_s, url), u"1.0.0"_s);
        ASSERT_TRUE(info) << qPrintable(url);
        EXPECT_EQ(info->url, fallback) << qPrintable(url);
    }
    // Without "url" the fallback address is offered; a configured fallback that is not
    // https is not trusted either.
    EXPECT_EQ(UpdateChecker::evaluate(feed(u"9.0.0"_s), u"1.0.0"_s)->url, fallback);
    // The configured address takes the place of the built-in one while it is https; the ftp
    // address further down brings the built-in one back.
    platform.preferences->setString(u"update_download_url"_s, u"https://mirror.example.com/"_s);
    EXPECT_EQ(UpdateChecker::evaluate(feed(u"9.0.0"_s), u"1.0.0"_s)->url, u"https://mirror.example.com/"_s);
    platform.preferences->setString(u"update_download_url"_s, u"ftp://mirror.example.com/"_s);
    EXPECT_EQ(UpdateChecker::evaluate(feed(u"9.0.0"_s), u"1.0.0"_s)->url, fallback);
}

class UpdateCheckOverHttp : public ::testing::Test {
protected:
    // Has to be stored before check() runs. Tests that need another address overwrite this
    // preference.
    void SetUp() override { platform.preferences->setString(u"update_feed_url"_s, server.url(u"/desktop/latest.json"_s).toString()); }
    // Blocks until the coroutine finishes while an event loop keeps running, so network replies
    // and timers still get through. The installed version is fixed at 1.4.2, which the feeds below
    // are measured against.
    std::optional<UpdateInfo> run(int timeoutMs = 8000) { return QCoro::waitFor(UpdateChecker::check(u"1.4.2"_s, timeoutMs)); }
    TestPlatform platform;
    TestServer server;
};

TEST_F(UpdateCheckOverHttp, ANewerPublishedVersionIsOffered)
{
    QJsonObject body = feed(u"1.5.0+12"_s, u"https://dl.example.com/BrovanSetup-1.5.0.exe"_s);
    body[u"sha256"_s] = u"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"_s;
    body[u"notes"_s] = u"ignored"_s;
    server.on("GET", "/desktop/latest.json", ScriptedResponse::json(body));
    const auto info = run();
    ASSERT_TRUE(info);
    // The build part is ignored when comparing but kept in the version that is reported.
    EXPECT_EQ(info->version, u"1.5.0+12"_s);
    EXPECT_EQ(info->url, u"https://dl.example.com/BrovanSetup-1.5.0.exe"_s);
    EXPECT_EQ(info->sha256, u"E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"_s);
    // One check makes exactly one request, and that request carries no credentials.
    ASSERT_EQ(server.count("GET", "/desktop/latest.json"), 1);
    EXPECT_TRUE(server.requests().front().header("authorization").isEmpty());
}

TEST_F(UpdateCheckOverHttp, FailuresGiveNoUpdate)
{
    // The only well-formed, successful answer here: it fails because 1.4.2 equals the installed
    // version. The other JSON bodies name 9.0.0, so an offer would show that the failure had been
    // overlooked.
    server.on("GET", "/same", ScriptedResponse::json(feed(u"1.4.2"_s)));
    server.on("GET", "/status", ScriptedResponse::json(503, feed(u"9.0.0"_s)));
    server.on("GET", "/html", ScriptedResponse::text(200, "<html>maintenance</html>", "text/html"));
    server.on("GET", "/array", ScriptedResponse::json(QJsonArray{feed(u"9.0.0"_s)}));
    server.on("GET", "/dropped", [](const RecordedRequest&) {
        auto r = ScriptedResponse::json(feed(u"9.0.0"_s));
        r.drop = true;
        return r;
    });
    for (const char* path : {"/same", "/status", "/html", "/array", "/dropped", "/missing"}) {
        platform.preferences->setString(u"update_feed_url"_s, server.url(QString::fromLatin1(path)).toString());
        EXPECT_FALSE(run()) << path;
    }
}

TEST_F(UpdateCheckOverHttp, ASilentServerTimesOut)
{
    auto slow = ScriptedResponse::json(feed(u"9.0.0"_s));
    // The delay is well past the 400 ms limit passed to run(), and the body would be a valid offer
    // if the check waited for it.
    slow.delayMs = 3000;
    server.on("GET", "/desktop/latest.json", slow);
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(run(400));
    // The bound lies below the 3000 ms delay, so passing proves that the limit ended the wait, and
    // leaves about two seconds of slack for a slow machine.
    EXPECT_LT(t.elapsed(), 2500);
}

TEST_F(UpdateCheckOverHttp, AnUnreachableFeedGivesNoUpdate)
{
    // A port that was free a moment ago: the connection is refused.
    QTcpServer probe;
    // Without a port argument the system picks a free one, which is read before close() gives it
    // up.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    platform.preferences->setString(u"update_feed_url"_s, u"http://127.0.0.1:%1/latest.json"_s.arg(port));
    EXPECT_FALSE(run(1000));
}
