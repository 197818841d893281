// The company's business type, switches and add-ons reach the shell's menu from the
// real settings row of an encrypted file, as the settings pull writes it.
#include "core/database/db_test_env.h"

#include "core/access/access_control_provider.h"
#include "core/access/module_access_feed.h"
#include "core/access/session_profile_store.h"
#include "core/database/generated/system.g.h"
#include "core/navigation/desktop_shell_controller.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace module_access_feed_test {

using test::await;

void collectIds(const QVariantList& entries, QStringList& out)
{
    for (const QVariant& v : entries) {
        const QVariantMap m = v.toMap();
        out << m.value(u"id"_s).toString();
        collectIds(m.value(u"children"_s).toList(), out);
    }
}

class ModuleAccessFeedTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        SessionProfileStore::resetForTests(); // no profile fetched: every permission passes
        AccessControlProvider::resetForTests();
    }
    void TearDown() override
    {
        test::DbTest::TearDown();
        AccessControlProvider::resetForTests();
    }
    // Writes the settings row as the settings pull does, then waits for the menus.
    void writeSettings(const AppSettingsCompanion& changes)
    {
        const int before = AccessControlProvider::instance().revision();
        await(db->update(changes, u"id = 1"_s));
        QElapsedTimer t;
        t.start();
        while (AccessControlProvider::instance().revision() == before && t.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QStringList shellMenuIds()
    {
        DesktopShellController shell;
        QStringList ids;
        collectIds(shell.sidebarEntries(), ids);
        return ids;
    }
};

TEST_F(ModuleAccessFeedTest, SettingsRowDecidesTheShellsMenuLive)
{
    // Followed before the first statement: the feed waits for the opening, never causes it.
    db = std::make_unique<AppDatabase>();
    ModuleAccessFeed::follow(*db);
    QCoreApplication::processEvents();
    EXPECT_EQ(db->state(), AppDatabase::State::Unopened);
    await(db->ensureOpen());

    writeSettings(AppSettingsCompanion{.businessType = u"retail"_s});
    EXPECT_EQ(AccessControlProvider::instance().businessType(), u"retail"_s);
    QStringList ids = shellMenuIds();
    EXPECT_TRUE(ids.contains(u"pos"_s)) << ids.join(u' ').toStdString();
    EXPECT_TRUE(ids.contains(u"pos.z_report"_s));
    EXPECT_FALSE(ids.contains(u"restaurant"_s));

    writeSettings(AppSettingsCompanion{.businessType = u"restaurant"_s,
        .featureFlags = std::optional<QString>(u"{\"beta\": true}"_s),
        .addons = std::optional<QString>(u"[\"ecommerce\", \"distribution\"]"_s)});
    ids = shellMenuIds();
    EXPECT_TRUE(ids.contains(u"restaurant"_s)) << ids.join(u' ').toStdString();
    EXPECT_FALSE(ids.contains(u"pos"_s));
    EXPECT_TRUE(ids.contains(u"distribution"_s)); // by its add-on
    EXPECT_TRUE(AccessControlProvider::instance().hasAddon(u"ecommerce"_s)); // the catalogue's check
    EXPECT_TRUE(AccessControlProvider::instance().hasFlag(u"beta"_s, false));

    // Malformed switch columns give the defaults, never a failure.
    writeSettings(AppSettingsCompanion{.addons = std::optional<QString>(u"not json"_s)});
    EXPECT_FALSE(AccessControlProvider::instance().hasAddon(u"ecommerce"_s));
    EXPECT_FALSE(shellMenuIds().contains(u"distribution"_s));
}

} // namespace module_access_feed_test
} // namespace brovan
