#pragma once

// The demo company's server program run as a child process, and a fixture that points
// the program's session, database and sync at it.
#include "core/sync/sync_test_env.h"

#include "app/session_wiring.h"
#include "core/access/access_control_provider.h"
#include "core/access/session_profile_store.h"
#include "core/auth/auth_service.h"
#include "core/auth/session_hooks.h"
#include "core/database/database_provider.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/sync/sync_scheduler.h"
#include "features/auth/providers/onboarding_gate.h"
#include "features/auth/providers/sign_in_flow.h"
#include "support/demo_company.h"
#include "support/scoped_time_zone.h"
#include "support/test_paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace brovan {
namespace demo_road_test {

using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

// The server program, its address and the figures of its demo company as it printed them.
class DemoServerProcess {
public:
    // Without the demo company (demo = false) the server prints its address only.
    // A zone given ("UTC") is the server's own, as a server abroad runs in it.
    explicit DemoServerProcess(const QStringList& extra = {}, bool demo = true, const QString& zone = {})
    {
        const int expected = demo ? 3 : 1;
        m_process.setProgram(requiredTestPath("STAND_IN_SERVER_PATH"));
        if (!zone.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"TZ"_s, zone);
            m_process.setProcessEnvironment(env);
        }
        m_process.setArguments(QStringList{u"--port"_s, u"0"_s} + (demo ? QStringList{u"--demo"_s} : QStringList{}) + extra);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000 && !m_process.canReadLine() && m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(200);
        // The address, the figures and the sign-in come in one write.
        while (t.elapsed() < 15000 && m_lines.size() < expected && m_process.state() != QProcess::NotRunning) {
            while (m_process.canReadLine())
                m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
            if (m_lines.size() < expected)
                m_process.waitForReadyRead(200);
        }
    }
    ~DemoServerProcess()
    {
        if (!stop(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
    // Asks the program to stop (SIGTERM); true when it has ended within ms.
    bool stop(int ms)
    {
        if (m_process.state() == QProcess::NotRunning)
            return true;
        m_process.terminate();
        return m_process.waitForFinished(ms);
    }
    int port() const { return QUrl(url()).port(); }
    QString url() const
    {
        static const QRegularExpression at(u"listening on (http://127\\.0\\.0\\.1:\\d+)"_s);
        const auto m = at.match(m_lines.value(0));
        return m.hasMatch() ? m.captured(1) : QString();
    }
    // "200 products" → 200.
    int figure(const QString& what) const
    {
        const QRegularExpression re(u"(\\d+) "_s + QRegularExpression::escape(what));
        const auto m = re.match(m_lines.value(1));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
    QString signInLine() const { return m_lines.value(2); }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    QStringList m_lines;
};

// Five past the last 18:00 UTC (midnight in Dhaka, the company's zone), or now when that
// is still ahead: the company's day has begun while a machine in UTC or west of it still
// has the day before. The real clock is within that company day too (it began at 18:00
// UTC and lasts 24 hours), so what the program stamps by it agrees; a run between 18:00
// and 18:05 UTC would otherwise pin the day before the real clock's.
inline QDateTime companyDayJustBegun()
{
    static const QDateTime at = [] {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QDateTime midnight(now.date(), QTime(18, 0), Qt::UTC);
        if (midnight > now)
            midnight = midnight.addDays(-1);
        return std::min(midnight.addSecs(5 * 60), now);
    }();
    return at;
}

// BROVAN_TEST_MACHINE_ZONE ("UTC", "America/New_York") plays the whole fixture on a
// computer in that zone at the hour the company's day has just begun: the machine's
// zone set, the program's clock and the server program's pinned there. The suite runs
// the shop day so once more in each of two zones.
inline QByteArray machineZoneForTests() { return qgetenv("BROVAN_TEST_MACHINE_ZONE"); }
inline QStringList pinnedServerArgs()
{
    if (machineZoneForTests().isEmpty())
        return {};
    return {u"--clock"_s, companyDayJustBegun().toString(Qt::ISODate)};
}

class DemoRoad : public ::testing::Test {
protected:
    // The server program's own switches, for a fixture that needs others.
    explicit DemoRoad(const QStringList& serverArgs = {}) : server(serverArgs + pinnedServerArgs()) { }
    void SetUp() override
    {
        if (const QByteArray zone = machineZoneForTests(); !zone.isEmpty()) {
            m_machineZone.emplace(zone.constData());
            platform.clock->set(companyDayJustBegun());
        }
        ASSERT_FALSE(server.url().isEmpty()) << "the server program did not start";
        QDir().mkpath(platform.directories().documents());
        ApiConfig::setServerUrl(server.url());
        ApiClient::resetForTests();
        TokenStore::resetForTests();
        SessionProfileStore::resetForTests();
        AccessControlProvider::resetForTests();
        SyncFeatureWiring::resetForTests();
        setDatabaseForTests(std::make_unique<AppDatabase>());
        SessionWiring::install();
    }
    void TearDown() override
    {
        if (auto& hooks = SessionHooks::instance(); hooks.stopRealtime)
            hooks.stopRealtime();
        // A sync still on its way (the scheduler's own, one asked for during the last
        // one) ends before its service goes: its steps would run on into the next test.
        // Runs are held, not only waited for: one asked for during the last run starts
        // after that run has stopped syncing, once its stuck rows are read, and would
        // still be on its way when its service is deleted.
        syncSchedulerProvider().dispose();
        auto held = syncControllerProvider().holdRuns();
        spinUntil([&] { return held.isReady(); }, 20000);
        spinFor(50);
        resetSyncForTests();
        spinFor(20);
        SessionHooks::instance() = SessionHooks();
        OnboardingGate::setOwed(std::nullopt);
        resetDatabaseForTests();
        SyncFeatureWiring::resetForTests();
        SessionProfileStore::resetForTests();
        AccessControlProvider::resetForTests();
        TokenStore::resetForTests();
        ApiClient::resetForTests();
        m_machineZone.reset();
    }
    QVariant scalar(const QString& sql, const QVariantList& args = {}) { return wait(databaseProvider().scalar(sql, args)); }
    // The demo company's owner signed in, the app entered and its first pull done.
    void signInAsOwner()
    {
        wait(AuthService::login(QString::fromLatin1(DemoCompany::ownerEmail), QString::fromLatin1(DemoCompany::ownerPassword)));
        ASSERT_TRUE(TokenStore::instance().loggedIn());
        wait(SignInFlow::enterApp(std::nullopt));
        ASSERT_TRUE(spinUntil([&] { return scalar(u"SELECT COUNT(*) FROM products"_s).toInt() > 0; }, 15000));
        ASSERT_TRUE(spinUntil([&] { return !syncControllerProvider().isSyncing(); }, 20000));
    }

    TestPlatform platform;
    DemoServerProcess server;

private:
    std::optional<test::ScopedTimeZone> m_machineZone;
};

} // namespace demo_road_test
} // namespace brovan
