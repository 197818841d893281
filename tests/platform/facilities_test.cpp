// The smaller facilities: what the program's implementation does on this machine,
// and that each test double behaves as the code that uses it expects.
#include "platform/platform.h"
#include "platform/preferences.h"
#include "platform/single_instance.h"
#include "core/ui/fonts.h"
#include "support/test_platform.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

using namespace brovan;
using namespace Qt::Literals::StringLiterals;

TEST(Directories, UnderARootAreCreatedAndSeparate)
{
    QTemporaryDir tmp;
    // Every folder lies under a temporary directory that is deleted with the test, so the user's
    // own folders are not touched.
    const auto d = Directories::under(tmp.path());
    ASSERT_TRUE(d.ensureExist());
    EXPECT_TRUE(QFileInfo(d.documents()).isDir());
    EXPECT_TRUE(QFileInfo(d.temporary()).isDir());
    EXPECT_TRUE(QFileInfo(d.config()).isDir());
    EXPECT_NE(d.documents(), d.config());
}

#ifndef Q_OS_WIN
// The data and settings folders and the preference file are the user's alone, also
// when an older version left them open to everyone: the file after every write (a
// write replaces it), the folders whenever the program makes sure they exist.
TEST(Directories, DataSettingsAndPreferencesAreTheOwnersAlone)
{
    QTemporaryDir tmp;
    const auto d = Directories::under(tmp.path());
    const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::ExeOther;
    // Folders keep read, write and enter for the owner, which is 0700; files keep read and write,
    // which is 0600.
    const int folder = (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner).toInt();
    const int file = (QFile::ReadOwner | QFile::WriteOwner).toInt();
    // As an older version left them: 0755 folders, a 0644 file.
    ASSERT_TRUE(QDir().mkpath(d.config()) && QDir().mkpath(d.documents()));
    const QString ini = QDir(d.config()).filePath(u"preferences.ini"_s);
    {
        // The inner block closes the file, so its content is on disk before the permissions change
        // and the preferences read it.
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\nold=1\n");
    }
    // Set explicitly, because the mode mkpath() gives depends on the umask of whoever runs the
    // tests.
    for (const QString& path : {d.config(), d.documents()})
        QFile::setPermissions(path, open);
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    ASSERT_TRUE(d.ensureExist());
    const auto mode = [](const QString& path) {
        // Qt also reports what the current user may do, as separate flags. The mask keeps the
        // owner, group and other bits only; without it the comparison with the plain owner modes
        // would fail.
        return (QFileInfo(path).permissions()
            & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
                | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther))
            .toInt();
    };
    EXPECT_EQ(mode(d.config()), folder);
    EXPECT_EQ(mode(d.documents()), folder);
    IniPreferences prefs(ini);
    EXPECT_EQ(mode(ini), file) << "an old file is closed when it is opened";
    // Opened up again before each step, so that every check shows what that step did and not what
    // an earlier one left behind.
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    ASSERT_TRUE(prefs.setString(u"email"_s, u"owner@example.com"_s));
    EXPECT_EQ(mode(ini), file) << "a write leaves the file open to others";
    QFile::setPermissions(ini, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    ASSERT_TRUE(prefs.remove(u"email"_s));
    EXPECT_EQ(mode(ini), file);
    // This file does not exist yet: its first write has to create it closed as well.
    const QString fresh = QDir(d.config()).filePath(u"new.ini"_s);
    IniPreferences made(fresh);
    ASSERT_TRUE(made.setBool(u"k"_s, true));
    EXPECT_EQ(mode(fresh), file);
}
#endif

TEST(Clock, FakeMovesOnlyWhenTold)
{
    FakeClock clock(QDateTime::fromSecsSinceEpoch(1700000000));
    EXPECT_EQ(clock.nowSecs(), 1700000000);
    // 60000 ms are 60 seconds, so 1700000000 becomes 1700000060, and the milliseconds are a
    // thousand times that.
    clock.advanceMs(60000);
    EXPECT_EQ(clock.nowSecs(), 1700000060);
    EXPECT_EQ(clock.nowMs(), 1700000060000);
    SystemClock real;
    // The two clocks are read one after the other and may fall on different seconds, hence the
    // margin of two.
    EXPECT_NEAR(double(real.nowSecs()), double(QDateTime::currentSecsSinceEpoch()), 2.0);
}

TEST(Platform, TestDoublesReplaceTheRealFacilitiesAndResetPutsThemBack)
{
    {
        test::TestPlatform platform;
        EXPECT_EQ(&Platform::preferences(), platform.preferences.get());
        EXPECT_EQ(&Platform::secureStorage(), platform.secrets.get());
        EXPECT_EQ(&Platform::clock(), platform.clock.get());
        EXPECT_TRUE(Platform::directories().documents().startsWith(platform.root()));
        // Written through the platform and read from the double, which shows that both are the
        // same store.
        Platform::preferences().setString(u"k"_s, u"v"_s);
        EXPECT_EQ(platform.preferences->getString(u"k"_s), u"v"_s);
    }
    // After the test the real clock is created again on first use.
    EXPECT_EQ(dynamic_cast<SystemClock*>(&Platform::clock()) != nullptr, true);
    // Drops the real clock just created, so that the next test does not start with it.
    Platform::resetForTests();
}

TEST(Connectivity, OnlineWhenNothingCanTellAndFollowsTheBackend)
{
    NetworkConnectivity real;
    // Whether a backend exists depends on the machine, so the real facility is checked only where
    // the answer is certain.
    if (!real.hasBackend()) {
        EXPECT_TRUE(real.online()) << "without a backend the machine counts as online";
    }

    FakeConnectivity fake;
    QSignalSpy spy(&fake, &Connectivity::onlineChanged);
    EXPECT_TRUE(fake.online());
    fake.setOnline(false);
    fake.setOnline(false);
    fake.setOnline(true);
    // Three calls but two signals: setting the same value again is silent. The first signal
    // carries the new value, false.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_FALSE(spy.at(0).at(0).toBool());
}

TEST(Tray, SetupFailsCleanlyWithoutASystemTray)
{
    SystemTray tray;
    const bool ok = tray.setup(QIcon(), u"Brovan Business"_s, {{u"show"_s, u"খুলুন"_s}, {u"exit"_s, u"বন্ধ করুন"_s}});
    // The outcome depends on the desktop the test runs on, so setup() is compared with what Qt
    // reports. The failure path is checked only where there is no tray.
    EXPECT_EQ(ok, QSystemTrayIcon::isSystemTrayAvailable());
    if (!ok) {
        EXPECT_FALSE(tray.isShown());
        EXPECT_FALSE(tray.showMessage(u"t"_s, u"b"_s)) << "no icon, no message";
        TrayNotifier notifier(tray);
        EXPECT_FALSE(notifier.notify(u"t"_s, u"b"_s));
    }
    // Called whether or not the setup worked, so remove() has to cope with an icon that was never
    // shown.
    tray.remove();
}

TEST(Tray, FakeDeliversClicksAndMenuChoices)
{
    FakeTray tray;
    ASSERT_TRUE(tray.setup(QIcon(), u"Brovan Business"_s, {{u"show"_s, u"খুলুন"_s}, {u"exit"_s, u"বন্ধ করুন"_s}}));
    QSignalSpy clicks(&tray, &Tray::activated);
    QSignalSpy items(&tray, &Tray::itemTriggered);
    tray.click();
    // A choice is reported by the id given in setup(), not by the label the user sees.
    tray.choose(u"exit"_s);
    EXPECT_EQ(clicks.count(), 1);
    ASSERT_EQ(items.count(), 1);
    EXPECT_EQ(items.at(0).at(0).toString(), u"exit"_s);
    TrayNotifier notifier(tray);
    EXPECT_TRUE(notifier.notify(u"হালনাগাদ"_s, u"নতুন সংস্করণ"_s));
    EXPECT_EQ(tray.messages.size(), 1);
    tray.remove();
    // The notifier depends on the tray's icon: once that is removed it reports failure, though the
    // notifier itself is unchanged.
    EXPECT_FALSE(notifier.notify(u"x"_s, u"y"_s));
    FakeTray broken;
    broken.failSetup = true;
    EXPECT_FALSE(broken.setup(QIcon(), QString(), {}));
}

TEST(LocalAuth, UnavailableOnThisSystem)
{
    UnavailableLocalAuth auth;
    EXPECT_FALSE(auth.isDeviceSupported());
    EXPECT_FALSE(auth.canCheckBiometrics());
    EXPECT_EQ(auth.availableBiometricCount(), 0);
    // waitFor() runs the event loop until the coroutine has finished, so the test needs no signal
    // spy.
    EXPECT_EQ(QCoro::waitFor(auth.authenticate(u"unlock"_s)), LocalAuth::Result::Unavailable);

    FakeLocalAuth fake;
    fake.nextResult = LocalAuth::Result::Failed;
    EXPECT_EQ(QCoro::waitFor(fake.authenticate(u"reason"_s)), LocalAuth::Result::Failed);
    EXPECT_EQ(fake.prompts, QStringList{u"reason"_s});
}

TEST(FileDialogs, FakeAnswersInTurnThenCancels)
{
    FakeFileDialogs dialogs;
    // The queue holds one path and one explicit cancel. The third question finds it empty and is
    // answered as a cancel too, and all three are still noted in asked.
    dialogs.answers = {u"/tmp/a.csv"_s, std::nullopt};
    EXPECT_EQ(QCoro::waitFor(dialogs.saveFile(u"Export"_s, u"parties.csv"_s, {u"CSV (*.csv)"_s})), u"/tmp/a.csv"_s);
    EXPECT_FALSE(QCoro::waitFor(dialogs.openFile(u"Import"_s, {})).has_value());
    EXPECT_FALSE(QCoro::waitFor(dialogs.directory(u"Folder"_s)).has_value()) << "an empty queue is a cancel";
    ASSERT_EQ(dialogs.asked.size(), 3);
    EXPECT_EQ(dialogs.asked.at(0).suggestedName, u"parties.csv"_s);
}

TEST(UrlLauncher, RefusesAnInvalidAddress)
{
    DesktopUrlLauncher launcher;
    // The real launcher is given only an invalid address, so no browser opens during the tests;
    // the valid one goes to the fake.
    EXPECT_FALSE(launcher.open(QUrl()));
    FakeUrlLauncher fake;
    EXPECT_TRUE(fake.open(QUrl(u"https://example.com/update"_s)));
    EXPECT_EQ(fake.opened.size(), 1);
}

TEST(Fonts, BundledFamiliesCoverBengaliAndLatin)
{
    const QStringList families = Fonts::registerBundled();
    // The families are checked first because QFont accepts an unknown name and quietly uses
    // another font, which would make the glyph checks below speak of the wrong one.
    EXPECT_TRUE(QFontDatabase::families().contains(u"Noto Sans Bengali"_s)) << families.join(u", "_s).toStdString();
    EXPECT_TRUE(QFontDatabase::families().contains(u"Noto Sans"_s));
    QFont bengali(u"Noto Sans Bengali"_s);
    EXPECT_TRUE(QFontMetrics(bengali).inFontUcs4(0x09F3)) << "the taka sign ৳";
    EXPECT_TRUE(QFontMetrics(bengali).inFontUcs4(0x0995)) << "ক";
    QFont latin(u"Noto Sans"_s);
    EXPECT_TRUE(QFontMetrics(latin).inFontUcs4('A'));
    // Bengali comes first in the list, so Qt tries it before the families that follow.
    EXPECT_EQ(Fonts::applicationFont().families().first(), u"Noto Sans Bengali"_s);
}
