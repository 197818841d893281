#include "core/network/session_test_env.h"

#include "core/security/app_lock.h"
#include "core/security/app_lock_gate.h"
#include "core/security/lock_screen_controller.h"
#include "core/l10n/localization.h"
#include "core/navigation/shell_shortcuts.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QWindow>

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

class AppLockTest : public SessionTest {
protected:
    bool verify(const QString& pin) { return *run(AppLock::verifyPin(pin)).value; }
    qint64 remainingSecs() { return run(AppLock::lockoutRemaining()).value->count() / 1000; }
};

TEST_F(AppLockTest, SetAndVerifyStoresOnlyHashAndSalt)
{
    ASSERT_TRUE(run(AppLock::setPin(u"1234"_s)).ok());
    EXPECT_TRUE(*run(AppLock::isPinSet()).value);
    const auto hash = platform.secrets->peek(u"app_lock_pin_hash"_s);
    ASSERT_TRUE(hash);
    EXPECT_EQ(QByteArray::fromBase64(hash->toLatin1()).size(), 32);
    EXPECT_EQ(QByteArray::fromBase64(platform.secrets->peek(u"app_lock_pin_salt"_s)->toLatin1()).size(), 16);
    EXPECT_TRUE(verify(u"1234"_s));
    EXPECT_FALSE(verify(u"4321"_s));

    run(AppLock::setPin(u"1234"_s)); // a new salt: a new hash, the PIN still verifies
    EXPECT_NE(platform.secrets->peek(u"app_lock_pin_hash"_s), hash);
    EXPECT_TRUE(verify(u"1234"_s));
}

TEST_F(AppLockTest, LockoutScheduleAndAttemptsDuringLockout)
{
    run(AppLock::setPin(u"1234"_s));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(verify(u"0000"_s));
    EXPECT_EQ(remainingSecs(), 0);
    EXPECT_FALSE(verify(u"0000"_s)); // the fifth
    EXPECT_EQ(remainingSecs(), 30);
    platform.clock->advanceSecs(10);
    EXPECT_FALSE(verify(u"1234"_s)); // refused although right, and longer now
    EXPECT_EQ(remainingSecs(), 60);
    platform.clock->advanceSecs(61);
    EXPECT_TRUE(verify(u"1234"_s));
    EXPECT_FALSE(platform.secrets->peek(u"app_lock_failures"_s));

    const std::vector<int> expected{0, 0, 0, 0, 0, 30, 60, 120, 240, 480, 900, 900, 900};
    for (int n = 0; n < int(expected.size()); ++n)
        EXPECT_EQ(AppLock::lockoutFor(n).count(), expected[n]) << n;
}

TEST_F(AppLockTest, RightPinResetsCountAndNoPinCountsNothing)
{
    EXPECT_FALSE(verify(u"1234"_s));
    EXPECT_FALSE(platform.secrets->peek(u"app_lock_failures"_s));
    run(AppLock::setPin(u"1234"_s));
    for (int i = 0; i < 4; ++i)
        verify(u"9999"_s);
    EXPECT_TRUE(verify(u"1234"_s));
    for (int i = 0; i < 4; ++i)
        verify(u"9999"_s);
    EXPECT_EQ(remainingSecs(), 0);
}

TEST_F(AppLockTest, BiometricClearsFailuresAndClearPinSwitchesItOff)
{
    run(AppLock::setPin(u"1234"_s));
    run(AppLock::setBiometricEnabled(true));
    for (int i = 0; i < 5; ++i)
        verify(u"0000"_s);
    EXPECT_GT(remainingSecs(), 0);
    EXPECT_TRUE(*run(AppLock::authenticateBiometric(u"why"_s)).value);
    EXPECT_EQ(remainingSecs(), 0);
    EXPECT_EQ(platform.localAuth->prompts, QStringList{u"why"_s});

    run(AppLock::clearPin());
    run(AppLock::setPin(u"5678"_s));
    EXPECT_FALSE(*run(AppLock::isBiometricEnabled()).value);
}

TEST(AppLockCompare, ConstantTime)
{
    EXPECT_TRUE(AppLock::constantTimeEquals("abc", "abc"));
    EXPECT_FALSE(AppLock::constantTimeEquals("abc", "abd"));
    EXPECT_FALSE(AppLock::constantTimeEquals("abc", "abcd"));
}

TEST_F(AppLockTest, GateLocksAtStartAndAfterSixtySecondsHidden)
{
    run(AppLock::setPin(u"1234"_s));
    AppLockGate gate; // the memory store answers at once: the check may already be over
    spinUntil([&] { return !gate.checking(); });
    EXPECT_TRUE(gate.locked());
    gate.unlock();

    gate.onLifecycle(Lifecycle::State::Inactive); // focus elsewhere: never locks
    gate.onLifecycle(Lifecycle::State::Hidden);
    platform.clock->advanceSecs(59);
    gate.onLifecycle(Lifecycle::State::Resumed);
    spin(50);
    EXPECT_FALSE(gate.locked());

    gate.onLifecycle(Lifecycle::State::Hidden);
    platform.clock->advanceSecs(60);
    gate.onLifecycle(Lifecycle::State::Resumed);
    spinUntil([&] { return gate.locked(); });
    EXPECT_TRUE(gate.locked());
}

TEST_F(AppLockTest, UnreadableStateOffersSignInAgain)
{
    run(AppLock::setPin(u"1234"_s));
    signIn();
    platform.secrets->failReads = true;
    AppLockGate gate;
    spinUntil([&] { return !gate.checking(); });
    EXPECT_TRUE(gate.unreadable());
    EXPECT_FALSE(gate.locked());

    gate.retry();
    spinUntil([&] { return !gate.busy(); });
    EXPECT_TRUE(gate.unreadable());
    EXPECT_FALSE(gate.errorText().isEmpty());

    server.on("POST", "/api/auth/logout", ScriptedResponse::json(QJsonObject{}));
    gate.signIn(false);
    spinUntil([&] { return !(gate.busy() || gate.unreadable()); });
    EXPECT_FALSE(gate.unreadable());
    EXPECT_FALSE(TokenStore::isLoggedIn());
}

// A first start on a machine whose credential store cannot be reached: no lock was ever
// set and nobody is signed in, so nothing covers the login screen.
TEST_F(AppLockTest, UnreachableStoreWithoutASessionLeavesTheLoginScreenOpen)
{
    platform.secrets->failReads = true;
    AppLockGate gate;
    spinUntil([&] { return !gate.checking(); });
    EXPECT_FALSE(gate.checking());
    EXPECT_FALSE(gate.unreadable());
    EXPECT_FALSE(gate.locked());
    EXPECT_FALSE(gate.covering());
}

// While the lock covers the window, the shell's window-wide keys do nothing (Ctrl+K would
// open the palette behind it and take the focus from the PIN field); after the unlock
// they act again.
TEST_F(AppLockTest, ShellKeysAreHeldWhileLocked)
{
    run(AppLock::setPin(u"1234"_s));
    ShellShortcuts shortcuts;
    QSignalSpy palette(&shortcuts, &ShellShortcuts::openPalette);
    QSignalSpy sidebar(&shortcuts, &ShellShortcuts::toggleSidebar);
    QWindow window;
    auto press = [&](int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::ControlModifier);
        QGuiApplication::sendEvent(&window, &e);
    };
    {
        AppLockGate gate;
        gate.setHoldsKeys(true);
        spinUntil([&] { return !gate.checking(); });
        ASSERT_TRUE(gate.locked());
        press(Qt::Key_K);
        press(Qt::Key_B);
        EXPECT_EQ(palette.size(), 0);
        EXPECT_EQ(sidebar.size(), 0);

        gate.unlock();
        press(Qt::Key_K);
        EXPECT_EQ(palette.size(), 1);

        // Locked again after a long absence: held again.
        gate.onLifecycle(Lifecycle::State::Hidden);
        platform.clock->advanceSecs(60);
        gate.onLifecycle(Lifecycle::State::Resumed);
        spinUntil([&] { return gate.locked(); });
        press(Qt::Key_K);
        EXPECT_EQ(palette.size(), 1);
    }
    // A gate that goes away never leaves the keys held.
    press(Qt::Key_K);
    EXPECT_EQ(palette.size(), 2);

    // A gate that does not cover the window (one made for a dialog) holds nothing.
    AppLockGate other;
    spinUntil([&] { return !other.checking(); });
    ASSERT_TRUE(other.locked());
    press(Qt::Key_K);
    EXPECT_EQ(palette.size(), 3);
}

// The PIN screen: four digits before a check, the wrong-PIN text with the field emptied,
// the lock-out text naming its seconds, and one `unlocked` for the right PIN.
TEST_F(AppLockTest, LockScreenChecksFourDigitsAndNamesTheLockoutSeconds)
{
    run(AppLock::setPin(u"1234"_s));
    auto& l10n = Localization::instance();
    LockScreenController form;
    QSignalSpy unlocked(&form, &LockScreenController::unlocked);
    auto submit = [&](const QString& pin) {
        form.setProperty("pin", pin);
        run(form.runSubmit());
    };

    submit(u"123"_s);
    EXPECT_EQ(form.errorText(), l10n.t(u"auto.enter_four_digit_pin"_s));
    EXPECT_FALSE(platform.secrets->peek(u"app_lock_failures"_s)); // no attempt counted

    submit(u"0000"_s);
    EXPECT_EQ(form.errorText(), l10n.t(u"auto.pin_mismatch"_s));
    EXPECT_TRUE(form.property("pin").toString().isEmpty());
    EXPECT_FALSE(form.busy());
    for (int i = 0; i < 3; ++i)
        submit(u"0000"_s);
    submit(u"0000"_s); // the fifth: 30 s
    EXPECT_EQ(form.errorText(), l10n.t(u"auto.pin_locked_out"_s, {{u"seconds"_s, u"30"_s}}));
    platform.clock->advanceSecs(10);
    submit(u"1234"_s); // during the lock-out even the right PIN fails, and lengthens it to 60 s
    EXPECT_EQ(form.errorText(), l10n.t(u"auto.pin_locked_out"_s, {{u"seconds"_s, u"60"_s}}));
    EXPECT_EQ(unlocked.size(), 0);

    platform.clock->advanceSecs(61);
    submit(u"1234"_s);
    EXPECT_EQ(unlocked.size(), 1);
    EXPECT_TRUE(form.errorText().isEmpty());

    const std::vector<std::pair<qint64, int>> shown{{30000, 30}, {29999, 30}, {29001, 30}, {29000, 29}, {1, 1}};
    for (const auto& [ms, seconds] : shown)
        EXPECT_EQ(LockScreenController::lockoutSecondsShown(std::chrono::milliseconds(ms)), seconds) << ms;
}

} // namespace
