#include "core/network/session_test_env.h"

#include "core/l10n/localization.h"
#include "core/security/app_lock.h"
#include "core/security/lock_screen_controller.h"
#include "features/team/providers/security_settings_controller.h"
#include "platform/local_auth.h"
#include "support/sync_stand_in.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <mutex>

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace security_settings_test {

QString tr(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

// Every message the program logs while a test runs.
QStringList& logged()
{
    // One list serves the whole process, so lines outlive a test unless the fixture clears them.
    static QStringList lines;
    return lines;
}
QtMessageHandler& previousHandler()
{
    // Qt's handler is a plain function pointer that can capture nothing, so the handler to forward
    // to has to live in static storage.
    static QtMessageHandler h = nullptr;
    return h;
}
void keepLine(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    logged() << text;
    if (previousHandler())
        previousHandler()(type, context, text);
}

class SecuritySettingsTest : public SessionTest {
protected:
    SecuritySettingsTest()
    {
        logged().clear();
        // Installed before signIn(), so whatever the sign-in logs is also searched for secrets.
        previousHandler() = qInstallMessageHandler(keepLine);
        signIn();
    }
    // Without this, the next fixture would store keepLine as its own previous handler, and
    // keepLine would then call itself without end.
    ~SecuritySettingsTest() override { qInstallMessageHandler(previousHandler()); }

    void loaded(SecuritySettingsController& c)
    {
        spinUntil([&] { return !c.loading(); });
        // ASSERT_FALSE leaves only this helper: on a timeout the failure is recorded, but the
        // calling test runs on.
        ASSERT_FALSE(c.loading());
    }
    void idle(SecuritySettingsController& c)
    {
        // Busy may still be false right after an action is called. Polling at once could then end
        // before the work began, so the event loop runs a little first, and again afterwards for
        // late signals.
        spin(30);
        spinUntil([&] { return !c.busy(); });
        spin(30);
    }
    // Asks AppLock rather than the controller, so a test can tell the stored PIN from what the
    // page shows. A failed read counts as no PIN.
    bool pinSet() { return run(AppLock::isPinSet()).value.value_or(false); }
    // The PIN's key derivation takes its time on a loaded machine.
    static bool waitUntil(const std::function<bool()>& done)
    {
        return spinUntil(done);
    }
    SyncStandIn standIn{server};
};

TEST(SecurityStatusTest, TheStatusShapes)
{
    struct Case {
        QJsonValue payload;
        bool on;
    };
    // Only a JSON true under one of the two keys counts, and either key is enough: enabled false
    // with twoFactorEnabled true gives on. The text "true", an array holding true and a bare
    // string all give off.
    const std::vector<Case> cases{
        {QJsonObject{{u"enabled"_s, true}}, true},
        {QJsonObject{{u"enabled"_s, false}, {u"twoFactorEnabled"_s, true}}, true},
        {QJsonObject{{u"enabled"_s, u"true"_s}}, false},
        {QJsonObject{}, false},
        {QJsonArray{true}, false},
        {u"enabled"_s, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SecuritySettingsController::twoFactorOnIn(c.payload), c.on) << QJsonDocument::fromVariant(c.payload.toVariant()).toJson().toStdString();
}

TEST_F(SecuritySettingsTest, OfflineTheTwoFactorRowIsUnknownAndThePinStillWorks)
{
    // Set before the controller exists, because its first load already asks for the two-factor
    // status.
    ApiConfig::setServerUrl(u"http://127.0.0.1:1"_s);
    SecuritySettingsController c;
    loaded(c);
    EXPECT_TRUE(c.twoFactorUnknown());
    EXPECT_FALSE(c.twoFactorOn());
    EXPECT_EQ(c.deviceLabel(), u"windows"_s);
    QSignalSpy asked(&c, &SecuritySettingsController::codeAsked);
    c.toggleTwoFactor(true);
    spin(50);
    // With the status unknown, the switch must not open the code dialog.
    EXPECT_EQ(asked.count(), 0);

    c.enableLock(u"1234"_s);
    EXPECT_TRUE(waitUntil([&] { return c.pinSet(); }));
    EXPECT_TRUE(pinSet());
}

TEST_F(SecuritySettingsTest, PinOnChangeAndOffWithTheFingerprintFollowing)
{
    SecuritySettingsController c;
    loaded(c);
    EXPECT_FALSE(c.pinSet());
    // An empty answer means the PIN is acceptable. Three digits or a letter give the format
    // message even when both entries match; 1234 against 1235 passes the format and fails on the
    // comparison.
    EXPECT_EQ(c.newPinProblem(u"123"_s, u"123"_s), tr(u"auto.enter_a_4_digit_pin"_s));
    EXPECT_EQ(c.newPinProblem(u"12a4"_s, u"12a4"_s), tr(u"auto.enter_a_4_digit_pin"_s));
    EXPECT_EQ(c.newPinProblem(u"1234"_s, u"1235"_s), tr(u"auto.pins_do_not_match"_s));
    EXPECT_EQ(c.newPinProblem(u"1234"_s, u"1234"_s), QString());

    c.enableLock(u"1234"_s);
    ASSERT_TRUE(waitUntil([&] { return c.pinSet(); }));
    c.toggleBiometric(true);
    idle(c);
    EXPECT_TRUE(c.biometricOn());

    QSignalSpy changed(&c, &FormController::notice);
    // A correct check leaves the proof that takeProof() fetches on the next line; changePin()
    // needs it.
    ASSERT_TRUE(run(AppLock::verifyPin(u"1234"_s)).value.value_or(false));
    c.changePin(u"5678"_s, AppLock::takeProof());
    EXPECT_TRUE(waitUntil([&] { return changed.count() > 0; }));
    EXPECT_TRUE(run(AppLock::verifyPin(u"5678"_s)).value.value_or(false));
    EXPECT_TRUE(run(AppLock::isBiometricEnabled()).value.value_or(false)); // the switch stays

    c.disableLock(AppLock::takeProof()); // the proof of the check of "5678" just above
    EXPECT_TRUE(waitUntil([&] { return !c.pinSet(); }));
    EXPECT_FALSE(c.pinSet());
    EXPECT_FALSE(c.biometricOn());
    EXPECT_FALSE(pinSet());
    // The fallback is the opposite of the expected value, so a failed read fails the test instead
    // of passing as off.
    EXPECT_FALSE(run(AppLock::isBiometricEnabled()).value.value_or(true));
}

// Turning the lock off and changing the PIN need the lock view's proof that the current
// PIN was confirmed just now: a caller that skips the check, forges a proof, or uses a
// spent or stale one changes nothing.
TEST_F(SecuritySettingsTest, TheLockChangesOnlyWithAFreshProofOfTheCurrentPin)
{
    SecuritySettingsController c;
    loaded(c);
    c.enableLock(u"1234"_s);
    ASSERT_TRUE(waitUntil([&] { return c.pinSet(); }));
    QSignalSpy notices(&c, &FormController::notice);
    c.disableLock(QString());
    c.disableLock(u"forged"_s);
    c.changePin(u"5678"_s, QString());
    // Each of the three refused calls gives its own notice, so the count shows that all have
    // ended.
    spinUntil([&] { return notices.count() >= 3; });
    ASSERT_EQ(notices.count(), 3);
    for (const auto& n : notices)
        EXPECT_EQ(n.at(0).toString(), tr(u"auto.verification_failed"_s));
    EXPECT_TRUE(pinSet());

    // The lock view's proof turns it off, once.
    LockScreenController lock;
    lock.setProperty("pin", u"1234"_s);
    run(lock.runSubmit());
    const QString proof = lock.proof();
    ASSERT_FALSE(proof.isEmpty());
    c.disableLock(proof);
    ASSERT_TRUE(waitUntil([&] { return !pinSet(); }));
    // The same PIN is set again, so the second use of the proof has a lock to turn off and can
    // only fail because the proof was already used.
    c.enableLock(u"1234"_s);
    ASSERT_TRUE(waitUntil([&] { return pinSet(); }));
    c.disableLock(proof);
    // A refusal leaves no state change to poll for, so a fixed wait gives a wrongful change time
    // to show.
    spin(100);
    EXPECT_TRUE(pinSet()) << "a spent proof";

    // A proof older than its time changes nothing either.
    ASSERT_TRUE(run(AppLock::verifyPin(u"1234"_s)).value.value_or(false));
    const QString old = AppLock::takeProof();
    // Moves the test clock one second past the proof's lifetime instead of sleeping.
    platform.clock->advanceSecs(AppLock::proofSecs + 1);
    c.changePin(u"5678"_s, old);
    spin(100);
    EXPECT_TRUE(run(AppLock::verifyPin(u"1234"_s)).value.value_or(false)) << "the PIN stays";
}

// Setting a new PIN is for a lock without one. Over a PIN that is set it would change
// the PIN without the proof a change needs: whether the page knew of the PIN (a caller
// past the view) or showed none because the lock store could not be read as it opened.
TEST_F(SecuritySettingsTest, ANewPinIsNotSetOverOneThatIsThere)
{
    run(AppLock::setPin(u"1234"_s));
    struct Case {
        const char* name;
        bool unreadableAtOpening;
    };
    for (const Case& k : {Case{"the page knows of the PIN", false}, Case{"the store was unreadable at opening", true}}) {
        SCOPED_TRACE(k.name);
        // Reads fail only while the controller loads. They work again before enableLock(), so in
        // the second case the page believes there is no PIN while the store holds 1234.
        platform.secrets->failReads = k.unreadableAtOpening;
        SecuritySettingsController c;
        loaded(c);
        platform.secrets->failReads = false;
        EXPECT_EQ(c.pinSet(), !k.unreadableAtOpening);
        QSignalSpy notices(&c, &FormController::notice);
        c.enableLock(u"5678"_s);
        ASSERT_TRUE(waitUntil([&] { return notices.count() > 0; }));
        spin(100);
        EXPECT_EQ(notices.at(0).at(1).toString(), u"error"_s);
        EXPECT_TRUE(run(AppLock::verifyPin(u"1234"_s)).value.value_or(false)) << "the PIN was changed without its proof";
        // In the second case this was false at opening, so the refused attempt must also correct
        // what the page shows.
        EXPECT_TRUE(c.pinSet()) << "the page shows the PIN that is there";
    }
}

TEST_F(SecuritySettingsTest, TheFingerprintThroughEachOutcome)
{
    run(AppLock::setPin(u"1234"_s));
    struct Case {
        const char* name;
        LocalAuth::Result result;
        bool usable;
        bool on;
        QString message;
    };
    const std::vector<Case> cases{
        {"passed", LocalAuth::Result::Passed, true, true, tr(u"auto.fingerprint_enabled"_s)},
        {"failed", LocalAuth::Result::Failed, true, false, tr(u"auto.verification_failed"_s)},
        {"unavailable", LocalAuth::Result::Unavailable, false, false, tr(u"auto.no_fingerprint_registered_on_this_phone"_s)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Clears what the case before left: "passed" turns the switch on, which would spoil the
        // expected off of "failed".
        run(AppLock::setBiometricEnabled(false));
        platform.localAuth->nextResult = k.result;
        // Set before the controller is built, since its availability is checked right after
        // loading.
        platform.localAuth->canCheck = k.usable;
        SecuritySettingsController c;
        loaded(c);
        EXPECT_EQ(c.biometricAvailable(), k.usable);
        QSignalSpy notices(&c, &FormController::notice);
        c.toggleBiometric(true);
        idle(c);
        EXPECT_EQ(c.biometricOn(), k.on);
        EXPECT_EQ(run(AppLock::isBiometricEnabled()).value.value_or(!k.on), k.on);
        ASSERT_EQ(notices.count(), 1);
        EXPECT_EQ(notices.at(0).at(0).toString(), k.message);
    }
}

TEST_F(SecuritySettingsTest, TwoFactorOnAndOffThroughTheCodeDialogAndNothingOfItLogged)
{
    SecuritySettingsController c;
    loaded(c);
    EXPECT_FALSE(c.twoFactorUnknown());
    QSignalSpy asked(&c, &SecuritySettingsController::codeAsked);
    QSignalSpy notices(&c, &FormController::notice);

    c.toggleTwoFactor(true);
    spinUntil([&] { return !asked.isEmpty(); });
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked.at(0).at(0).toString(), u"enable"_s);
    EXPECT_EQ(asked.at(0).at(2).toString(), u"JBFHX9CSUMMI2IFV"_s);
    c.confirmCode(u"enable"_s, u"12345"_s); // five digits: nothing goes
    spin(30);
    EXPECT_EQ(server.count("POST", "/api/auth/2fa/enable"), 0);
    c.confirmCode(u"enable"_s, u"654321"_s);
    idle(c);
    EXPECT_FALSE(c.twoFactorOn());
    EXPECT_EQ(notices.last().at(0).toString(), tr(u"auto.code_did_not_match"_s));
    // The refused code does not end the exchange: a second code is accepted without a new
    // question, which is why the count is only 2 after switching off is asked.
    c.confirmCode(u"enable"_s, u"123456"_s);
    idle(c);
    EXPECT_TRUE(c.twoFactorOn());

    c.toggleTwoFactor(false);
    // No wait here: switching off asks within the call itself, while switching on had to be waited
    // for.
    ASSERT_EQ(asked.count(), 2);
    EXPECT_EQ(asked.at(1).at(2).toString(), QString()); // no key when switching off
    c.confirmCode(u"disable"_s, u"123456"_s);
    idle(c);
    EXPECT_FALSE(c.twoFactorOn());
    EXPECT_EQ(notices.last().at(0).toString(), tr(u"auto.two_factor_disabled"_s));

    // Sets a PIN as well, so the search below also covers what setting it logs.
    c.enableLock(u"4321"_s);
    waitUntil([&] { return c.pinSet(); });
    for (const QString& line : logged())
        for (const QString& secret : {u"JBFHX9CSUMMI2IFV"_s, u"123456"_s, u"654321"_s, u"4321"_s})
            EXPECT_FALSE(line.contains(secret)) << line.toStdString();
}

TEST_F(SecuritySettingsTest, ThePasswordResetMailAsksFirstAndNeedsAnEmail)
{
    SecuritySettingsController c;
    loaded(c);
    QSignalSpy asked(&c, &SecuritySettingsController::resetAsked);
    QSignalSpy notices(&c, &FormController::notice);
    c.sendPasswordReset();
    // The first call only asks; the request goes out after confirmPasswordReset().
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(server.count("POST", "/api/auth/forgot-password"), 0);
    c.confirmPasswordReset();
    idle(c);
    ASSERT_EQ(server.count("POST", "/api/auth/forgot-password"), 1);
    EXPECT_EQ(server.requestsTo("POST", "/api/auth/forgot-password")[0].json().object(), (QJsonObject{{u"email"_s, u"a@b.co"_s}}));
    EXPECT_EQ(notices.last().at(0).toString(), tr(u"auto.email_sent"_s));

    // The session is saved again without an email. The next call then gives its notice at once and
    // asks nothing, so the count stays 1.
    run(TokenStore::save(u"acc"_s, std::nullopt, std::nullopt, u"ref"_s, u"shop-a"_s));
    c.sendPasswordReset();
    EXPECT_EQ(asked.count(), 1);
    EXPECT_EQ(notices.last().at(0).toString(), tr(u"auto.account_email_not_found"_s));
}

} // namespace security_settings_test
} // namespace brovan
