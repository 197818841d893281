#include "core/network/session_test_env.h"

#include "core/access/session_profile_store.h"
#include "core/l10n/localization.h"
#include "features/auth/providers/onboarding_controller.h"
#include "features/auth/providers/onboarding_gate.h"

#include <QJsonArray>
#include <QSignalSpy>

using namespace brovan;
using namespace brovan::test;
using namespace Qt::Literals::StringLiterals;

namespace {

class OnboardingTest : public SessionTest {
protected:
    OnboardingTest()
    {
        signIn();
        OnboardingGate::setOwed(OnboardingOwed{u"shop-a"_s, std::nullopt, std::nullopt});
        server.on("POST", "/api/settings/complete-onboarding", ScriptedResponse::json(QJsonObject{}));
    }
    ~OnboardingTest() override { OnboardingGate::setOwed(std::nullopt); }

    // Through the company and trade steps to the review, as the user would.
    void toReview(OnboardingController& form)
    {
        form.setProperty("name", u"  Karim Traders "_s);
        form.submit();
        form.setBusinessType(u"grocery"_s);
        form.submit();
        form.submit();
        ASSERT_EQ(form.step(), 4);
    }
};

TEST_F(OnboardingTest, StepsRefuseAMissingNameOrTrade)
{
    OnboardingController form;
    QSignalSpy notices(&form, &AuthFormController::notice);
    form.submit();
    EXPECT_EQ(form.step(), 1);
    form.setProperty("name", u"Karim"_s);
    form.submit();
    form.submit(); // no trade yet
    EXPECT_EQ(form.step(), 2);
    ASSERT_EQ(notices.count(), 2);
    EXPECT_EQ(notices.at(0).at(0).toString(), Localization::instance().t(u"onboarding.name_required"_s));
    EXPECT_EQ(notices.at(1).at(0).toString(), Localization::instance().t(u"onboarding.trade_required"_s));
}

struct VatCase {
    bool registered;
    QString typed;
    std::optional<double> sent; // none: no "defaultVatRate" in the body
    bool refused;               // the review shows an error and nothing is sent
};

class VatOnReview : public OnboardingTest, public ::testing::WithParamInterface<VatCase> { };

// What is sent is what the review showed: an unreadable rate is refused on the review
// step instead of quietly becoming 15 %.
TEST_P(VatOnReview, SendsWhatWasShown)
{
    const VatCase c = GetParam();
    OnboardingController form;
    form.setVatRegistered(c.registered);
    form.setProperty("vatRate", c.typed);
    toReview(form);
    QSignalSpy saved(&form, &AuthFormController::saved);
    form.submit();
    if (!c.refused) {
        ASSERT_TRUE(saved.wait(20000));
    }
    spin(30);

    if (c.refused) {
        EXPECT_EQ(server.count("POST", "/api/settings/complete-onboarding"), 0);
        EXPECT_FALSE(form.vatRateError().isEmpty());
        EXPECT_TRUE(OnboardingGate::owed().has_value());
        return;
    }
    const auto body = server.requestsTo("POST", "/api/settings/complete-onboarding").at(0).json().object();
    EXPECT_EQ(body.value(u"name"_s).toString(), u"Karim Traders"_s);
    EXPECT_EQ(body.value(u"businessType"_s).toString(), u"grocery"_s);
    EXPECT_EQ(body.value(u"fiscalYearStartMonth"_s).toInt(), 7);
    EXPECT_EQ(body.value(u"vatRegistered"_s).toBool(), c.registered);
    EXPECT_EQ(body.contains(u"defaultVatRate"_s), c.sent.has_value());
    if (c.sent) {
        EXPECT_DOUBLE_EQ(body.value(u"defaultVatRate"_s).toDouble(), *c.sent);
    }
    EXPECT_FALSE(OnboardingGate::owed().has_value()); // the shell replaces the wizard
}

INSTANTIATE_TEST_SUITE_P(Rates, VatOnReview,
    ::testing::Values(VatCase{true, u"7.5"_s, 7.5, false}, VatCase{true, u" 15 "_s, 15.0, false},
        VatCase{true, u"৭.৫"_s, 7.5, false}, // typed with a Bengali keyboard, as the field shows it
        VatCase{true, u"abc"_s, std::nullopt, true}, VatCase{true, u""_s, std::nullopt, true},
        VatCase{true, u"120"_s, std::nullopt, true}, VatCase{false, u"abc"_s, std::nullopt, false}));

TEST_F(OnboardingTest, ServerRefusalKeepsEverythingOnTheReview)
{
    server.on("POST", "/api/settings/complete-onboarding", ScriptedResponse::json(500, QJsonObject{{u"message"_s, u"boom"_s}}));
    OnboardingController form;
    QSignalSpy notices(&form, &AuthFormController::notice);
    toReview(form);
    form.submit();
    spinUntil([&] { return !notices.isEmpty(); });
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.last().at(0).toString(), Localization::instance().t(u"onboarding.finish_failed"_s));
    EXPECT_EQ(form.step(), 4);
    EXPECT_TRUE(OnboardingGate::owed().has_value());
}

// What the server says about one company's set-up belongs to that company's session: an
// answer that comes after the user signed in to another company neither marks the other
// company as owing its set-up nor clears the mark that company has found for itself.
TEST_F(OnboardingTest, ALateAnswerAboutOneCompanyLeavesTheNextCompanysMarkAlone)
{
    const auto mayComplete = [] {
        run(SessionProfileStore::save(
            *SessionProfile::fromAuthBody(QJsonObject{{u"permissions"_s, QJsonArray{u"settings.manage"_s}}})));
    };
    {
        SCOPED_TRACE("asked for shop-a, answered while shop-b is open");
        OnboardingGate::setOwed(std::nullopt);
        mayComplete();
        ScriptedResponse owes = ScriptedResponse::json(
            QJsonObject{{u"data"_s, QJsonObject{{u"data"_s, QJsonObject{{u"onboardingCompletedAt"_s, QJsonValue::Null}}}}}});
        owes.delayMs = 3000; // long after the switch below, even on a busy machine
        server.on("GET", "/api/settings", owes);
        QCoro::Task<> asked = OnboardingGate::checkAfterAuth(std::nullopt);
        signIn(u"acc-2"_s, u"ref-2"_s, u"shop-b"_s);
        run(std::move(asked));
        EXPECT_FALSE(OnboardingGate::instance().owedForCurrentTenant());
        EXPECT_FALSE(OnboardingGate::owed().has_value());
    }
    {
        SCOPED_TRACE("shop-a's set-up finished while shop-b owes its own");
        signIn();
        OnboardingGate::setOwed(OnboardingOwed{u"shop-a"_s, std::nullopt, std::nullopt});
        // The answer comes long after the switch below, even on a busy machine.
        ScriptedResponse done = ScriptedResponse::json(QJsonObject{});
        done.delayMs = 3000;
        server.on("POST", "/api/settings/complete-onboarding", done);
        OnboardingController form;
        toReview(form);
        form.submit();
        spinUntil([&] { return server.count("POST", "/api/settings/complete-onboarding") > 0; });
        ASSERT_EQ(server.count("POST", "/api/settings/complete-onboarding"), 1);
        signIn(u"acc-2"_s, u"ref-2"_s, u"shop-b"_s);
        OnboardingGate::setOwed(OnboardingOwed{u"shop-b"_s, std::nullopt, std::nullopt});
        spinUntil([&] { return !form.busy(); });
        spin(100);
        EXPECT_TRUE(OnboardingGate::instance().owedForCurrentTenant()) << "shop-b still owes its set-up";
    }
}

} // namespace
