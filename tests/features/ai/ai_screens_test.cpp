// The assistant's screens below their views: the activity list over the stored log
// (its age texts on a pinned clock, entries that lack members, clearing) and the setup
// controller's saving of both keys, which reports a failed save instead of success.
#include "core/database/company_store.h"
#include "features/ai/ai_test_print.h"
#include "core/ai/ai_consent_store.h"
#include "core/database/db_scope.h"
#include "core/l10n/localization.h"
#include "features/ai/data/ai_activity_model.h"
#include "features/ai/data/ai_settings_repository.h"
#include "core/sync/sync_test_env.h"
#include "support/language_scope.h"
#include "support/test_paths.h"
#include "support/test_platform.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace ai_screens_test {

QString t(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

class AiScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Localization::instance().loadBundled();
        setDbScopeInputsSource([] { return DbScopeInputs{QStringLiteral("http://sync.test"), QStringLiteral("shop")}; });
        platform.clock->set(QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
    }
    void TearDown() override { setDbScopeInputsSource({}); }
    test::TestPlatform platform;
    test::LanguageScope language{u"en"_s};
};

TEST_F(AiScreensTest, AgeOfAnEntryInWords)
{
    // The log keeps the machine's wall time; the dates it shows are the shop's days, so
    // the moments are the shop's noons, whatever zone the machine is in.
    const QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(12, 0), QTimeZone("Asia/Dhaka")).toLocalTime();
    const auto ts = [&](qint64 secondsBefore) { return AiSettingsRepository::timestampText(now.addSecs(-secondsBefore)); };
    const auto count = [](const char* key, int n) { return t(QString::fromLatin1(key), {{u"count"_s, QString::number(n)}}); };
    const struct {
        QString ts;
        QString expected;
    } cases[] = {
        {ts(30), t(u"auto.just_now"_s)},
        {ts(59 * 60 + 59), count("auto.minutes_ago", 59)},
        {ts(60 * 60), count("auto.hours_ago", 1)},
        {ts(23 * 3600 + 59 * 60), count("auto.hours_ago", 23)},
        {ts(24 * 3600), count("auto.days_ago", 1)},
        {ts(6 * 86400 + 23 * 3600), count("auto.days_ago", 6)},
        {ts(7 * 86400), u"07-12-2026"_s}, // the program's one date form
        {ts(280 * 86400), u"09-03-2026"_s},
        {ts(-5 * 60), t(u"auto.just_now"_s)}, // the clock was moved back
        {ts(61 * 60) + u"123"_s, count("auto.hours_ago", 1)}, // with microseconds
        {u""_s, u""_s},
        {u"yesterday"_s, u""_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AiActivityModel::agoText(c.ts, now), c.expected) << c.ts.toStdString();
    EXPECT_NE(count("auto.minutes_ago", 5), u"auto.minutes_ago"_s);

    // A Bengali page writes the count and the date in its own digits.
    test::LanguageScope bn(u"bn"_s);
    EXPECT_EQ(AiActivityModel::agoText(ts(5 * 60), now), u"৫ মিনিট আগে"_s);
    EXPECT_EQ(AiActivityModel::agoText(ts(13 * 3600), now), u"১৩ ঘণ্টা আগে"_s);
    EXPECT_EQ(AiActivityModel::agoText(ts(2 * 86400), now), u"২ দিন আগে"_s);
    EXPECT_EQ(AiActivityModel::agoText(ts(7 * 86400), now), u"০৭-১২-২০২৬"_s);
}

TEST_F(AiScreensTest, ActivityListReadsOnceAndClears)
{
    AiSettingsRepository::logActivity(u"create_sale"_s, u"Sold 2 rice"_s);
    platform.clock->set(QDateTime(QDate(2026, 12, 14), QTime(12, 30)));
    QStringList raw = *companyStore().getStringList(AiSettingsRepository::logKey());
    raw.prepend(u"{\"summary\": \"no time, no type\"}"_s);
    companyStore().setStringList(AiSettingsRepository::logKey(), raw);

    AiActivityModel model;
    ASSERT_EQ(model.count(), 2);
    const auto at = [&](int row, AiActivityModel::Role role) { return model.data(model.index(row), role).toString(); };
    EXPECT_EQ(at(0, AiActivityModel::TypeRole), u""_s);
    EXPECT_EQ(at(0, AiActivityModel::TsRole), u""_s);
    EXPECT_EQ(at(0, AiActivityModel::AgoRole), u""_s);
    EXPECT_EQ(at(0, AiActivityModel::SummaryRole), u"no time, no type"_s);
    EXPECT_EQ(at(1, AiActivityModel::TypeRole), u"create_sale"_s);
    EXPECT_EQ(at(1, AiActivityModel::AgoRole), t(u"auto.minutes_ago"_s, {{u"count"_s, u"30"_s}}));

    // Entries logged while the list is open show only when it is read again.
    AiSettingsRepository::logActivity(u"adjust_stock"_s, u"Stock set"_s);
    EXPECT_EQ(model.count(), 2);
    QSignalSpy counted(&model, &AiActivityModel::countChanged);
    model.clear();
    EXPECT_EQ(model.count(), 0);
    EXPECT_EQ(counted.count(), 1);
    EXPECT_TRUE(AiSettingsRepository::getActivityLog().isEmpty());
}

TEST_F(AiScreensTest, SavingTheKeysSaysSavedOnlyWhenBothAreStored)
{
    test::wait(Platform::secureStorage().write(u"groq_api_key"_s, u"gsk-stored"_s));
    AiSettingsController ctl;
    ASSERT_TRUE(test::spinUntil([&] { return !ctl.loading(); }));
    EXPECT_TRUE(ctl.hasApiKey());
    EXPECT_EQ(ctl.storedApiKey(), u"gsk-stored"_s);
    EXPECT_FALSE(ctl.hasTtsKey());
    EXPECT_TRUE(ctl.consentLoaded());
    EXPECT_FALSE(ctl.voiceConsent());

    QSignalSpy saved(&ctl, &AiSettingsController::keysSaved);
    QSignalSpy failed(&ctl, &AiSettingsController::keysSaveFailed);
    platform.secrets->failWritesOf = {u"gcp_tts_api_key"_s};
    test::wait(ctl.saveKeys(u" gsk-new "_s, u"tts-key"_s));
    EXPECT_EQ(saved.count(), 0);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.first().first().toString(), Localization::instance().t(u"auth_keyring.store_failed"_s));
    // The settings stay on screen; the key that was stored counts, the other does not.
    EXPECT_EQ(ctl.errorText(), u""_s);
    EXPECT_FALSE(ctl.loading());
    EXPECT_EQ(ctl.state()->apiKey, u"gsk-new"_s);
    EXPECT_FALSE(ctl.hasTtsKey());
    EXPECT_FALSE(ctl.savingKeys());

    platform.secrets->failWritesOf.clear();
    test::wait(ctl.saveKeys(u""_s, u"tts-key"_s));
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_FALSE(ctl.hasApiKey());
    EXPECT_FALSE(test::wait(Platform::secureStorage().read(u"groq_api_key"_s)).found());
    EXPECT_TRUE(ctl.hasTtsKey());

    AiConsentStore::grant(AiConsentScope::voiceAssistant);
    ctl.reloadConsent();
    EXPECT_TRUE(ctl.voiceConsent());
    EXPECT_FALSE(ctl.serverConsent());
    ctl.withdrawConsent(int(AiConsentScope::voiceAssistant));
    EXPECT_FALSE(ctl.voiceConsent());
    EXPECT_FALSE(AiConsentStore::has(AiConsentScope::voiceAssistant));
}

// A removal the credential store refuses is no "saved": the old key is still stored and
// still used, so the screen says so (in the user's language) and keeps showing it.
TEST_F(AiScreensTest, AKeyRemovalTheStoreRefusesIsReportedAndTheKeyStaysShown)
{
    test::wait(Platform::secureStorage().write(u"groq_api_key"_s, u"gsk-stored"_s));
    AiSettingsController ctl;
    ASSERT_TRUE(test::spinUntil([&] { return !ctl.loading(); }));
    QSignalSpy saved(&ctl, &AiSettingsController::keysSaved);
    QSignalSpy failed(&ctl, &AiSettingsController::keysSaveFailed);
    platform.secrets->failRemoves = true;
    QStringList messages;
    for (const QString& lang : {u"en"_s, u"bn"_s}) {
        test::LanguageScope scope{lang};
        test::wait(ctl.saveKeys(u""_s, QString()));
        ASSERT_EQ(failed.count(), int(messages.size()) + 1) << lang.toStdString();
        messages << failed.last().first().toString();
        EXPECT_EQ(messages.last(), Localization::instance().t(u"auth_keyring.store_failed"_s));
    }
    EXPECT_NE(messages[0], messages[1]);
    EXPECT_EQ(saved.count(), 0);
    EXPECT_TRUE(ctl.hasApiKey());
    EXPECT_EQ(test::wait(AiSettingsRepository::getApiKey()), u"gsk-stored"_s);
    platform.secrets->failRemoves = false;
}

// The setup screen says a save went through in the user's language: its message is a
// key of both tables, not a text that only the Bengali one happens to know.
TEST_F(AiScreensTest, TheSavedMessageIsTranslatedInBothLanguages)
{
    QFile qml(test::testSourceDir() + u"/../../../src/features/ai/presentation/AiSetupScreen.qml"_s);
    ASSERT_TRUE(qml.open(QIODevice::ReadOnly));
    static const QRegularExpression handler(u"onKeysSaved:.*qsTr\\(\"([^\"]+)\"\\)"_s);
    const QRegularExpressionMatch m = handler.match(QString::fromUtf8(qml.readAll()));
    ASSERT_TRUE(m.hasMatch());
    const QString key = m.captured(1);
    for (const QString& lang : {u"en"_s, u"bn"_s}) {
        test::LanguageScope in(lang);
        EXPECT_NE(t(key), key) << lang.toStdString() << " has no text for " << key.toStdString();
    }
    test::LanguageScope bn(u"bn"_s);
    EXPECT_TRUE(t(key).contains(QChar(u'\u0995'))) << t(key).toStdString();
}

}} // namespace brovan::ai_screens_test
