// The voice agent against the loopback stand-ins of its services (a strict chat
// endpoint, both voices, the server's agent) over a real encrypted file, with the fake
// recognizer and audio player: the chat and server paths, provider choice and consent,
// confirmation, failures that escape a command, a change of company, speech output and
// the listening cycle.
#include "features/ai/ai_test_print.h"
#include "core/access/session_profile_store.h"
#include "core/ai/ai_consent_store.h"
#include "core/l10n/localization.h"
#include "features/accounting/ledger_test_env.h"
#include "features/ai/data/agent_http_client.h"
#include "features/ai/data/ai_settings_repository.h"
#include "features/ai/data/server_voice_agent.h"
#include "features/ai/providers/voice_agent_service.h"
#include "platform/audio_player.h"
#include "platform/speech_recognizer.h"
#include "support/ai_stand_in.h"
#include "support/language_scope.h"
#include "support/timing_slack.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace voice_agent_test {

// Looks the text up at the moment of the call, so an expectation built inside a LanguageScope is
// compared in that scope's language.
QString t(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

// A tool call in the chat completions shape: the arguments travel as JSON text inside a string,
// not as a nested object. An amount of 50 is sent as the string {"amount":50}, which the agent has
// to parse again.
QJsonObject call(const QString& id, const QString& name, const QJsonObject& args)
{
    return {{u"id"_s, id}, {u"name"_s, name}, {u"arguments"_s, QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact))}};
}

// Every test drives the one agent instance, which outlives a single test, so the fixture resets it
// on both sides and swaps its outer ends: the services for loopback answers, the microphone and
// the player for fakes, the retry pause for a recorder. The database underneath is the real one of
// LedgerTest, so a test can check what was recorded as well as what was said.
class VoiceAgentTest : public test::LedgerTest {
protected:
    // The base class comes first because its server and database are used below. The fakes are put
    // in place before resetForTests, so the agent a test works with is made with them and not with
    // the real devices.
    void SetUp() override
    {
        LedgerTest::SetUp();
        Localization::instance().loadBundled();
        ai = std::make_unique<test::AiStandIn>(server);
        for (const char* k : {"ai_chat_base_url", "ai_tts_cloud_base_url", "ai_tts_web_base_url"})
            Platform::preferences().setString(QString::fromLatin1(k), server.baseUrl());
        recognizer = std::make_shared<FakeSpeechRecognizer>();
        setSpeechRecognizerForTests(recognizer);
        // The agent owns the player; the fixture keeps only a plain pointer for looking at what
        // was played. It is valid as long as the agent keeps that player, and a later call of the
        // factory points it at the newer one.
        GeminiAgentService::setAudioPlayerFactoryForTests([this] {
            auto p = std::make_unique<FakeAudioPlayer>();
            player = p.get();
            return p;
        });
        // Records the wait asked for, in milliseconds, and returns at once, so the rate-limit
        // tests can check exact figures without spending the time.
        GeminiAgentService::setRetryWaitForTests([this](int ms) { waits.push_back(ms); });
        GeminiAgentService::resetForTests();
        // Replaces the user's rights instead of adding to them. The switches below are a second,
        // separate gate for writes by the agent. The one for stock adjustment is not turned on
        // here, so the tests that adjust stock do it themselves.
        grantOnly({u"reports.sales.view"_s, u"reports.inventory.view"_s, u"reports.financial.view"_s,
            u"sales.invoice.create"_s, u"accounting.expense.manage"_s, u"accounting.payment.create"_s,
            u"inventory.adjustment.create"_s});
        AiSettingsRepository::setCanCreateSale(true);
        AiSettingsRepository::setCanPostExpense(true);
        // The figures of many tests come from this row: 2 kg at 60 make an invoice of 120, and a
        // request for 60 kg fails against a stock of 50. The commands find it by its Bengali name.
        exec(u"INSERT INTO products (name, name_bn, current_stock, sale_price, unit) VALUES ('Rice', 'চাল', 50, 60, 'kg')"_s);
    }
    void TearDown() override
    {
        test::spinFor(20);
        GeminiAgentService::resetForTests();
        GeminiAgentService::setAudioPlayerFactoryForTests({});
        GeminiAgentService::setRetryWaitForTests({});
        setSpeechRecognizerForTests({});
        ai.reset();
        LedgerTest::TearDown();
    }
    GeminiAgentService& agent() { return GeminiAgentService::instance(); }
    void withKey(const QString& key = u"gsk-test"_s) { test::wait(AiSettingsRepository::saveApiKey(key)); }
    // Puts the agent on the chat path. It grants and never withdraws, so a test that has allowed
    // the server earlier must withdraw that consent first, or the server is chosen again.
    void chatOnly()
    {
        // The voice consent and a key; the server path is not allowed.
        AiConsentStore::grant(AiConsentScope::voiceAssistant);
        withKey();
    }
    // Waits for the whole command, speech included, so state, requests and played sound can be
    // checked right after it. Tests that must act in the middle of a turn call submitTypedCommand
    // themselves and hold on to the task.
    void say(const QString& text) { test::wait(agent().submitTypedCommand(text)); }
    int invoices() { return value(u"SELECT COUNT(*) FROM invoices"_s).toInt(); }
    // Reads the last turn of the transcript, not the player, so it works with no voice set up. A
    // command that adds no turn leaves the previous one here, and after a reset the result is
    // empty.
    QString lastSpoken() const
    {
        const auto& tr = GeminiAgentService::instance().state().transcript;
        return tr.isEmpty() ? QString() : tr.last().content;
    }
    // The strict endpoint refused nothing, and each request carried every tool reply.
    void expectNoRefusals() { EXPECT_TRUE(ai->chatRefusals().empty()) << ai->chatRefusals().front(); }

    std::unique_ptr<test::AiStandIn> ai;
    std::shared_ptr<FakeSpeechRecognizer> recognizer;
    // Borrowed from the agent, see the factory in SetUp; null until that factory has run.
    FakeAudioPlayer* player = nullptr;
    // Grows through the whole test and is never cleared, so a later check counts the earlier waits
    // too.
    std::vector<int> waits;
    test::LanguageScope english{u"en"_s};
};

// Follows one question through two requests: the model asks for a read, the agent runs it on the
// local database, and the second request carries the result from which the model words its answer.
TEST_F(VoiceAgentTest, ChatReadsGoBackToTheModelAndItsAnswerIsSpoken)
{
    chatOnly();
    // Queued answers are handed out in order, one per request: the tool call goes to the first
    // request and the sentence to the second.
    ai->queueChatToolCalls({call(u"c1"_s, u"get_product_stock"_s, {{u"product_name"_s, u"চাল"_s}})});
    ai->queueChatContent(u"চালের স্টক ৫০ কেজি।"_s);
    say(u"চালের স্টক কত?"_s);
    // The refusal list is checked before front() is read, because the command can also fail for a
    // reason that left no refusal, and front() on an empty vector is undefined.
    ASSERT_EQ(agent().errorMessage(), QString()) << (ai->chatRefusals().empty() ? std::string() : ai->chatRefusals().front());
    EXPECT_EQ(lastSpoken(), u"চালের স্টক ৫০ কেজি।"_s);
    EXPECT_FALSE(agent().state().isProcessing);
    const auto bodies = ai->chatBodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0].value(u"model").toString(), u"llama-3.3-70b-versatile"_s);
    EXPECT_EQ(bodies[0].value(u"tools").toArray(), VoiceAgentTools::openAi());
    const QJsonArray second = bodies[1].value(u"messages").toArray();
    EXPECT_EQ(second.first().toObject().value(u"content").toString(), GeminiAgentService::systemPrompt());
    // The stock of 50 was never in the question, so finding it in the last message proves that the
    // local read was run and its result sent.
    EXPECT_TRUE(second.last().toObject().value(u"content").toString().contains(u"50"_s)) << "the read's result went back";
    expectNoRefusals();

    // When the second request fails, the read results themselves are spoken.
    ai->queueChatToolCalls({call(u"c2"_s, u"get_product_stock"_s, {{u"product_name"_s, u"চাল"_s}}),
        call(u"c3"_s, u"get_nothing"_s, {})});
    ai->queueChat(test::ScriptedResponse::json(400, QJsonObject{{u"error"_s, QJsonObject{{u"message"_s, u"bad"_s}}}}));
    say(u"আবার বলো"_s);
    EXPECT_EQ(lastSpoken(), t(u"auto.current_stock_of_product"_s, {{u"name"_s, u"চাল"_s}, {u"stock"_s, u"50"_s}, {u"unit"_s, u"kg"_s}}))
        << "an unknown tool adds nothing to the answer";
}

// One reply of the model holds three calls. The read runs at once, the first write waits for the
// user, and the second write is turned down, since only one action can wait. Each call still needs
// its own reply in the history, or the strict endpoint refuses the next request.
TEST_F(VoiceAgentTest, TwoWritesAndAReadWithAWrite)
{
    chatOnly();
    ai->queueChatToolCalls({call(u"r1"_s, u"get_daily_sales"_s, {}),
        call(u"w1"_s, u"create_sale"_s, {{u"items"_s, QJsonArray{QJsonObject{{u"product_name"_s, u"চাল"_s}, {u"quantity"_s, u"দুই"_s}}}}, {u"is_cash"_s, true}}),
        call(u"w2"_s, u"post_expense"_s, {{u"amount"_s, 50}, {u"category"_s, u"চা"_s}})});
    say(u"দুই কেজি চাল বিক্রি করো আর চা খরচ লেখো"_s);
    ASSERT_TRUE(agent().state().pendingAction);
    EXPECT_EQ(agent().state().pendingAction->id, u"w1"_s);
    // The model sent the quantity as the Bengali word for two. It is already a number in the
    // waiting action, so the card and the later write work from the same 2.
    EXPECT_EQ(agent().state().pendingAction->input.value(u"items"_s).toArray().first().toObject().value(u"quantity").toDouble(), 2);
    // No customer was named, so the part for whom the sale is stays empty, and the sale was marked
    // as cash, which selects the cash wording.
    const QString summary = t(u"auto.confirm_create_sale"_s, {{u"toWhom"_s, QString()}, {u"items"_s, u"2 চাল"_s}, {u"mode"_s, t(u"auto.in_cash"_s)}});
    EXPECT_EQ(agent().pendingConfirmationMessage(), summary);
    EXPECT_EQ(lastSpoken(), summary) << "the read's result is not spoken";
    const QJsonArray history = agent().chatHistory();
    // The refusal is looked for by the id of the second write, so the same text given to another
    // call would not satisfy the check.
    bool refusedSecond = false;
    for (const QJsonValue& m : history)
        refusedSecond = refusedSecond
            || (m.toObject().value(u"tool_call_id").toString() == u"w2" && m.toObject().value(u"content").toString() == u"একবারে একটি কাজ করা যায়");
    EXPECT_TRUE(refusedSecond);

    // A yes-word confirms: one invoice, its log entry, the result handed back.
    ai->queueChatContent(u"ধন্যবাদ"_s);
    say(u"হ্যাঁ"_s);
    EXPECT_EQ(invoices(), 1);
    EXPECT_FALSE(agent().state().pendingAction);
    const auto log = AiSettingsRepository::getActivityLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].value(u"type").toString(), u"create_sale"_s);
    // What the user hears and what the log keeps are one text, so the log can be checked against
    // the transcript.
    EXPECT_EQ(log[0].value(u"summary").toString(), lastSpoken());
    // One more utterance sends the history again; that is how the strict endpoint gets to see
    // whether r1, w1 and w2 were each answered.
    say(u"আর কিছু না"_s);
    expectNoRefusals();
}

// Follows the single retry after a 429 and then the ways in which a request ends as a message in
// the user's language.
TEST_F(VoiceAgentTest, RateLimitsWaitByRetryAfterAndFailuresBecomeMessages)
{
    chatOnly();
    // The header is in seconds and the wait in milliseconds. 3 gives 3000, 20 is cut to the
    // ceiling of 8000, 0 is raised to the floor of 500, and an empty value falls back to 1500.
    for (const std::string retry : {"3", "20", "0", ""}) {
        ai->queueChatRateLimit(retry);
        ai->queueChatContent(u"ঠিক"_s);
        say(u"হ্যালো"_s);
        EXPECT_EQ(lastSpoken(), u"ঠিক"_s);
    }
    EXPECT_EQ(waits, (std::vector<int>{3000, 8000, 500, 1500}));
    // The first 429 adds a wait and a retry, the second ends the command. Both answers are used up
    // here, so the next command starts with a clean queue.
    ai->queueChatRateLimit("1");
    ai->queueChatRateLimit("1");
    say(u"হ্যালো"_s);
    EXPECT_EQ(agent().errorMessage(), t(u"auto.too_many_requests"_s)) << "a second 429 is not retried";
    ai->queueChatRateLimit("1, 2");
    say(u"হ্যালো"_s);
    EXPECT_EQ(agent().errorMessage(), t(u"auto.too_many_requests"_s)) << "several values: no retry";
    // Four waits from the loop and one from the command before; the header with two values added
    // none.
    EXPECT_EQ(waits.size(), 5u);

    ai->chatKey = "another";
    say(u"হ্যালো"_s);
    EXPECT_EQ(agent().errorMessage(), t(u"auto.api_key_invalid"_s));
    // The accepted key is put back so that the next failure comes from the answer itself and not
    // from the key again.
    ai->chatKey = "gsk-test";
    // A well-formed 200 whose list of choices is empty: the transport succeeded, yet there is
    // nothing to say, and the user must be told so.
    ai->queueChat(test::ScriptedResponse::json(QJsonObject{{u"choices"_s, QJsonArray()}}));
    say(u"হ্যালো"_s);
    EXPECT_EQ(agent().errorMessage(), t(u"auto.no_response_received"_s));
}

// A sign-out or a switch during the wait before a retry: the last user's conversation is
// not sent again once the session has ended, and nothing of it is answered.
TEST_F(VoiceAgentTest, NoRetryGoesOutAfterAChangeOfCompany)
{
    chatOnly();
    // The wait itself is the moment of the change: the signal goes out after the 429 has arrived
    // and before the request would be repeated. The wait is still recorded, so the 2000 checked
    // below proves that the retry was really under way.
    GeminiAgentService::setRetryWaitForTests([this](int ms) {
        waits.push_back(ms);
        emit database->wasReset();
    });
    ai->queueChatRateLimit("2");
    // This answer is ready in case the retry does go out; a request sent by mistake would bring it
    // into the transcript and fail the checks below.
    ai->queueChatContent(u"করিমের বাকি ৫০০ টাকা"_s);
    say(u"করিমের বাকি কত?"_s);
    EXPECT_EQ(waits, (std::vector<int>{2000}));
    EXPECT_EQ(ai->chatBodies().size(), 1u) << "the request is not sent again";
    EXPECT_TRUE(agent().state().transcript.isEmpty());
    EXPECT_EQ(agent().agentResponse(), QString());
    EXPECT_EQ(agent().errorMessage(), QString());
    EXPECT_TRUE(agent().chatHistory().isEmpty());
}

TEST_F(VoiceAgentTest, ARefusedConnectionAnswersOfflineWhenItCan)
{
    chatOnly();
    // Starting a server and stopping it yields an address on this machine where nothing listens
    // any more, so the connection is refused at once and no timeout has to pass.
    test::TestServer closed;
    const QString gone = closed.baseUrl();
    closed.stop();
    Platform::preferences().setString(u"ai_chat_base_url"_s, gone);
    // One paid invoice dated by the test clock, so the profit question has something of today to
    // be answered from.
    exec(u"INSERT INTO invoices (invoice_number, sub_total, grand_total, paid_amount, created_at) VALUES ('A', 100, 100, 100, ?)"_s,
        {platform->clock->nowSecs()});
    say(u"আজ লাভ কত?"_s);
    // Filling the template with an empty answer leaves only its fixed ending, so the check
    // recognises an offline answer without pinning the profit figure.
    EXPECT_TRUE(lastSpoken().endsWith(t(u"auto.offline_answer_suffix"_s, {{u"answer"_s, QString()}}))) << lastSpoken().toStdString();
    // A question that got no reply from the model must not stay as the last message, or the next
    // request would carry it along with the new one.
    EXPECT_FALSE(agent().chatHistory().last().toObject().value(u"role").toString() == u"user") << "the question left the history";
    // A greeting cannot be answered from the books, so here the lost connection itself is
    // reported.
    say(u"হ্যালো"_s);
    EXPECT_EQ(agent().errorMessage(), t(u"auto.no_internet_connection"_s));

    // A key never goes to a plain-http address off this machine: refused before sending.
    Platform::preferences().setString(u"ai_chat_base_url"_s, u"http://example.com"_s);
    // The address was changed after the client had been in use, so the client is told to take up
    // the setting.
    AgentHttpClient::followAddressSettings();
    say(u"হ্যালো"_s);
    EXPECT_FALSE(agent().errorMessage().isEmpty());
    // A different text from the one for a lost connection shows that the address was refused and
    // not merely unreachable.
    EXPECT_NE(agent().errorMessage(), t(u"auto.no_internet_connection"_s));
    EXPECT_TRUE(ai->chatBodies().empty());
}

// Both keys are stored, so nothing but the absent consent keeps the question from the chat service
// and the text from the voices. Each service is checked separately, as is the player.
TEST_F(VoiceAgentTest, WithoutConsentNothingReachesTheServices)
{
    withKey();
    test::wait(AiSettingsRepository::saveGoogleCloudTtsApiKey(u"cloud-key"_s));
    say(u"আজ বিক্রি কত?"_s);
    EXPECT_EQ(agent().errorMessage(), t(u"ai_consent.blocked_server"_s)) << "no consent at all: the server path reports it";
    EXPECT_EQ(test::wait(agent().consentScopeForNextCommand()), AiConsentScope::serverAi);
    EXPECT_TRUE(ai->chatBodies().empty());
    EXPECT_TRUE(ai->agentBodies().empty());
    EXPECT_EQ(ai->cloudRequests(), 0);
    EXPECT_TRUE(ai->webChunks().empty());
    EXPECT_TRUE(player->played.isEmpty());
    // The restart text is shown and logged in the transcript, never played.
    say(u"রিসেট"_s);
    EXPECT_EQ(agent().agentResponse(), t(u"auto.restarted_conversation"_s));
    ASSERT_EQ(agent().state().transcript.size(), 1);
    EXPECT_FALSE(agent().isSpeaking());
    EXPECT_TRUE(player->played.isEmpty());
}

// Walks the rows of a table through the choice between server and chat. consentScopeForNextCommand
// must name the scope the command will depend on, since that is the consent a user would be asked
// for.
TEST_F(VoiceAgentTest, ProviderChoiceFollowsConsentKeyAndTheMissingServer)
{
    struct Case {
        bool serverConsent, voiceConsent, key, serverMissing;
        std::optional<AiConsentScope> scope;
        QString message; // the failure of a command, "" for an answer
    };
    // Server consent wins even when the chat could be used too (row 2). Without it, voice consent
    // and a key lead to the chat (row 3). With no consent, the key and the missing server decide
    // which scope is named (rows 4 and 5). A missing server without a key leaves nobody to ask,
    // and the message says so (row 6).
    const Case cases[] = {
        {true, false, false, false, AiConsentScope::serverAi, {}},
        {true, true, true, false, AiConsentScope::serverAi, {}},
        {false, true, true, false, AiConsentScope::voiceAssistant, {}},
        {false, false, false, false, AiConsentScope::serverAi, u"ai_consent.blocked_server"_s},
        {false, false, true, true, AiConsentScope::voiceAssistant, u"ai_consent.blocked_voice"_s},
        {true, true, false, true, AiConsentScope::serverAi, u"voice_server.unavailable_no_key"_s},
    };
    for (const Case& c : cases) {
        // Consents and the key are stored outside the agent, so resetting it is not enough; each
        // row withdraws or sets them itself, or it would inherit those of the row before.
        GeminiAgentService::resetForTests();
        AiConsentStore::withdraw(AiConsentScope::serverAi);
        AiConsentStore::withdraw(AiConsentScope::voiceAssistant);
        if (c.serverConsent)
            AiConsentStore::grant(AiConsentScope::serverAi);
        if (c.voiceConsent)
            AiConsentStore::grant(AiConsentScope::voiceAssistant);
        if (c.key)
            withKey();
        else
            test::wait(AiSettingsRepository::deleteApiKey());
        // Only a real request can bring the 404, and a request needs server consent. A row without
        // that consent gets it for this one command and loses it again before the row's own check.
        if (c.serverMissing) {
            // One 404 marks the server as missing for 900 seconds.
            const bool consent = AiConsentStore::has(AiConsentScope::serverAi);
            AiConsentStore::grant(AiConsentScope::serverAi);
            ai->queueAgent(test::ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"Not found"_s}}));
            say(u"প্রথম"_s);
            if (!consent)
                AiConsentStore::withdraw(AiConsentScope::serverAi);
        }
        EXPECT_EQ(test::wait(agent().consentScopeForNextCommand()), *c.scope);
        say(u"হ্যালো"_s);
        EXPECT_EQ(agent().errorMessage(), c.message.isEmpty() ? QString() : t(c.message))
            << c.serverConsent << c.voiceConsent << c.key << c.serverMissing;
    }
}

// Each row is one command in the same conversation, so the table also shows that a failure does
// not stop the next command from being sent.
TEST_F(VoiceAgentTest, ServerFailuresTable)
{
    AiConsentStore::grant(AiConsentScope::serverAi);
    struct Case {
        test::ScriptedResponse answer;
        QString message;
    };
    // The quota body nests its code under message and gives no remaining figure, so 100 - 100 = 0
    // is worked out by the agent. A 429 with another code is an ordinary rate limit. A 200 whose
    // body is a list is a failure, while a 200 with an empty content list is no error: a fixed
    // sentence is spoken instead.
    const Case cases[] = {
        {test::ScriptedResponse::json(400, QJsonObject{{u"message"_s, u"bad"_s}}), t(u"voice_server.rejected"_s)},
        {test::ScriptedResponse::json(429, test::obj(R"({"message":{"code":"AI_QUOTA_EXCEEDED","limit":100,"used":100}})")),
            t(u"voice_server.quota_exceeded"_s, {{u"used"_s, 100}, {u"limit"_s, 100}, {u"remaining"_s, 0}})},
        {test::ScriptedResponse::json(429, QJsonObject{{u"code"_s, u"RATE"_s}}), t(u"voice_server.rate_limited"_s)},
        {test::ScriptedResponse::json(502, QJsonObject()), t(u"voice_server.unavailable_no_key"_s)},
        {test::ScriptedResponse::json(200, QJsonArray{1, 2}), t(u"voice_server.failed"_s)},
        {test::ScriptedResponse::json(200, QJsonObject{{u"data"_s, QJsonObject{{u"content"_s, QJsonArray()}}}}), QString()},
        // Last: the shared client answers a 401 by signing the user out.
        {test::ScriptedResponse::json(403, QJsonObject{{u"message"_s, u"Forbidden"_s}}), t(u"voice_server.auth"_s)},
    };
    for (const Case& c : cases) {
        ai->queueAgent(c.answer);
        say(u"আজ কী খবর"_s);
        EXPECT_EQ(agent().errorMessage(), c.message) << c.answer.body;
    }
    // The last turn belongs to the command of the 403 row, so the sentence for the empty reply
    // stands one place before it.
    EXPECT_EQ(agent().state().transcript.at(agent().state().transcript.size() - 2).content, t(u"voice_server.empty_reply"_s));
    // The request carries the conversation and the stored catalogue, nothing else.
    const QJsonObject body = ai->agentBodies().back();
    // QJsonObject::keys() returns the names sorted, so the comparison does not depend on the order
    // in which they were written. A field added to the request makes this fail.
    EXPECT_EQ(body.keys(), (QStringList{u"messages"_s, u"tools"_s}));
    EXPECT_EQ(body.value(u"tools").toArray(), VoiceAgentTools::definitions());
}

// Goes through the server path with a read, a cancelled write and then a 404, after which the same
// conversation partner is replaced by the chat service until the test clock has passed 900
// seconds.
TEST_F(VoiceAgentTest, ServerReadsRunHereAndA404HandsOverToTheChatFor900Seconds)
{
    AiConsentStore::grant(AiConsentScope::serverAi);
    ai->queueAgentBlocks({test::AiStandIn::toolUse(u"tu1"_s, u"get_product_stock"_s, {{u"product_name"_s, u"চাল"_s}})});
    ai->queueAgentBlocks({test::AiStandIn::textBlock(u"চাল আছে ৫০ কেজি"_s)});
    say(u"চালের স্টক?"_s);
    EXPECT_EQ(lastSpoken(), u"চাল আছে ৫০ কেজি"_s);
    const QJsonArray sent = ai->agentBodies().back().value(u"messages").toArray();
    // The result goes back as a block that names the tool use it belongs to; without that id the
    // server could not match it to its request.
    EXPECT_EQ(sent.last().toObject().value(u"content").toArray().first().toObject().value(u"tool_use_id").toString(), u"tu1"_s);

    // A write from the server waits for the user; cancelling answers it as an error.
    ai->queueAgentBlocks({test::AiStandIn::toolUse(u"tu2"_s, u"post_expense"_s, {{u"amount"_s, 5000}, {u"category"_s, u"ভাড়া"_s}})});
    say(u"ভাড়া ৫০০০ টাকা খরচ"_s);
    ASSERT_TRUE(agent().hasPendingAction());
    EXPECT_TRUE(agent().pendingConfirmationMessage().startsWith(t(u"auto.large_amount_warning"_s)));
    say(u"না"_s);
    EXPECT_FALSE(agent().hasPendingAction());
    EXPECT_EQ(lastSpoken(), t(u"auto.cancelled_confirmation"_s));
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM expenses"_s).toInt(), 0);

    // 404: the chat service answers (with a key) and keeps answering for 900 seconds.
    AiConsentStore::grant(AiConsentScope::voiceAssistant);
    withKey();
    ai->queueAgent(test::ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"Not found"_s}}));
    ai->queueChatContent(u"চ্যাট এক"_s);
    ai->queueChatContent(u"চ্যাট দুই"_s);
    // Taken before the 404, so the request that receives it counts as the first one more; the two
    // chat answers that follow must add none.
    const size_t agentCalls = ai->agentBodies().size();
    say(u"এক"_s);
    EXPECT_EQ(lastSpoken(), u"চ্যাট এক"_s);
    // 899 seconds after the 404 the server is still left alone. The 2 seconds added further down
    // make 901, just past the limit.
    platform->clock->advanceSecs(899);
    say(u"দুই"_s);
    EXPECT_EQ(lastSpoken(), u"চ্যাট দুই"_s);
    EXPECT_EQ(ai->agentBodies().size(), agentCalls + 1);
    platform->clock->advanceSecs(2);
    say(u"তিন"_s);
    EXPECT_EQ(ai->agentBodies().size(), agentCalls + 2) << "after 900 seconds the server is asked again";
    // The cancelled write went to the server with the next utterance.
    const QJsonArray later = ai->agentBodies()[agentCalls].value(u"messages").toArray();
    bool cancelled = false;
    // A message whose content is plain text gives an empty array here and is passed over; only
    // messages made of blocks are searched.
    for (const QJsonValue& m : later)
        for (const QJsonValue& b : m.toObject().value(u"content").toArray())
            cancelled = cancelled || (b.toObject().value(u"tool_use_id").toString() == u"tu2" && b.toObject().value(u"is_error").toBool());
    EXPECT_TRUE(cancelled);
}

// A turn of several passes is all or nothing: when a later request fails, the question, the tool
// calls and their results of this turn are taken out again and the earlier turns stay.
TEST_F(VoiceAgentTest, AFailureInTheThirdPassLeavesTheServerConversationAsItWas)
{
    AiConsentStore::grant(AiConsentScope::serverAi);
    // An instance of its own, so the test can supply the function that runs the reads and make one
    // of them throw.
    ServerVoiceAgent server;
    ai->queueAgentBlocks({test::AiStandIn::textBlock(u"প্রথম উত্তর"_s)});
    EXPECT_EQ(test::wait(server.handle(u"এক"_s, [](AgentAction) -> QCoro::Task<QString> { co_return u"r"_s; })).text, u"প্রথম উত্তর"_s);
    // The first turn has been completed, so there is something to compare with; on an empty
    // conversation, wiping everything would look the same as restoring it.
    const QJsonArray before = server.conversation().messages();
    // Three answers for three passes: one read, then two reads in one reply, then the failure that
    // ends the turn.
    ai->queueAgentBlocks({test::AiStandIn::toolUse(u"a"_s, u"get_low_stock"_s, {})});
    ai->queueAgentBlocks({test::AiStandIn::toolUse(u"b"_s, u"get_profit_today"_s, {}), test::AiStandIn::toolUse(u"c"_s, u"get_top_customers"_s, {})});
    ai->queueAgent(test::ScriptedResponse::json(503, QJsonObject()));
    std::optional<ServerAgentFailure> failure;
    try {
        // Only one of the three reads throws. Its exception must not leave handle(): it becomes an
        // error result and the turn goes on to its third pass, whose 503 is what surfaces.
        test::wait(server.handle(u"দুই"_s, [](AgentAction a) -> QCoro::Task<QString> {
            if (a.name == u"get_top_customers")
                throw std::runtime_error("read failed");
            co_return u"ok"_s;
        }));
    } catch (const ServerAgentException& e) {
        failure = e.failure();
    }
    EXPECT_EQ(failure, ServerAgentFailure::unavailable);
    EXPECT_EQ(server.conversation().messages(), before);
    // A tool use left open would oblige the next request to bring a result for a call that is no
    // longer in the conversation.
    EXPECT_TRUE(server.conversation().openToolUseIds().isEmpty());
    // The failing read went to the server as an error result before the third pass.
    const QJsonArray third = ai->agentBodies().back().value(u"messages").toArray();
    // The results stand in the order of the calls, so index 1 is the read that threw.
    const QJsonArray results = third.last().toObject().value(u"content").toArray();
    ASSERT_EQ(results.size(), 2);
    EXPECT_TRUE(results[1].toObject().value(u"is_error").toBool());
    EXPECT_TRUE(results[1].toObject().value(u"content").toString().startsWith(u"তথ্য পড়া যায়নি: "_s));
}

// Three confirmations of the same sale overlap while the first cannot finish. The waiting action
// must be claimed by the first of them, so that the others find nothing left to confirm.
TEST_F(VoiceAgentTest, AButtonAndAYesWordTogetherRecordOneInvoice)
{
    chatOnly();
    ai->queueChatToolCalls({call(u"w1"_s, u"create_sale"_s, {{u"items"_s, QJsonArray{QJsonObject{{u"product_name"_s, u"চাল"_s}, {u"quantity"_s, 1}}}}})});
    say(u"এক কেজি চাল বিক্রি"_s);
    ASSERT_TRUE(agent().hasPendingAction());
    std::atomic<bool> release{false};
    // Keeps the database worker busy until release is set. The confirmed sale queues behind it,
    // which leaves a sure gap in which the other calls are made.
    auto hold = holdWorker(release);
    auto button = agent().confirmPending();
    auto words = agent().submitTypedCommand(u"হ্যাঁ"_s);
    auto again = agent().confirmPending();
    // Released only after all three calls have been started; waiting for any of them earlier would
    // never end, since the worker they need is held.
    release = true;
    test::wait(std::move(hold));
    test::wait(std::move(button));
    test::wait(std::move(words));
    test::wait(std::move(again));
    EXPECT_EQ(invoices(), 1);
    EXPECT_EQ(AiSettingsRepository::getActivityLog().size(), 1);
    EXPECT_FALSE(agent().isProcessing());
}

// Once confirmed, an action can no longer be called off. Both ways of saying no, the word and the
// button, arrive while the write is held back, and neither may claim a cancellation that did not
// happen.
TEST_F(VoiceAgentTest, ANoWhileTheConfirmedActionRunsCancelsNothing)
{
    chatOnly();
    ai->queueChatToolCalls({call(u"w1"_s, u"create_sale"_s, {{u"items"_s, QJsonArray{QJsonObject{{u"product_name"_s, u"চাল"_s}, {u"quantity"_s, 1}}}}})});
    say(u"এক কেজি চাল বিক্রি"_s);
    ASSERT_TRUE(agent().hasPendingAction());
    std::atomic<bool> release{false};
    auto hold = holdWorker(release);
    auto button = agent().confirmPending();
    auto no = agent().submitTypedCommand(u"না"_s);
    auto cancel = agent().cancelPending();
    release = true;
    test::wait(std::move(hold));
    test::wait(std::move(button));
    test::wait(std::move(no));
    test::wait(std::move(cancel));
    EXPECT_EQ(invoices(), 1);
    EXPECT_EQ(AiSettingsRepository::getActivityLog().size(), 1);
    for (const TranscriptTurn& turn : agent().state().transcript)
        EXPECT_NE(turn.content, t(u"auto.cancelled_confirmation"_s)) << "a recorded sale was never said to be cancelled";
    // Its call was answered once, with the sale's result: the strict endpoint takes the next request.
    int replies = 0;
    for (const QJsonValue& m : agent().chatHistory())
        replies += m.toObject().value(u"tool_call_id").toString() == u"w1" ? 1 : 0;
    EXPECT_EQ(replies, 1);
    ai->queueChatContent(u"ধন্যবাদ"_s);
    say(u"ঠিক"_s);
    EXPECT_EQ(lastSpoken(), u"ধন্যবাদ"_s);
    expectNoRefusals();
}

// The reset drops the history while the sale is still running. When the sale ends, its reply would
// answer a call that no longer exists, and the next request would then be malformed.
TEST_F(VoiceAgentTest, AResetWhileTheConfirmedActionRunsLeavesAValidHistory)
{
    chatOnly();
    ai->queueChatToolCalls({call(u"w1"_s, u"create_sale"_s, {{u"items"_s, QJsonArray{QJsonObject{{u"product_name"_s, u"চাল"_s}, {u"quantity"_s, 1}}}}})});
    say(u"এক কেজি চাল বিক্রি"_s);
    ASSERT_TRUE(agent().hasPendingAction());
    std::atomic<bool> release{false};
    auto hold = holdWorker(release);
    auto button = agent().confirmPending();
    agent().resetConversation();
    release = true;
    test::wait(std::move(hold));
    test::wait(std::move(button));
    EXPECT_EQ(invoices(), 1) << "the confirmed sale was already on its way";
    EXPECT_TRUE(agent().chatHistory().isEmpty()) << "no reply is kept for a call the reset dropped";
    ai->queueChatContent(u"নতুন করে বলুন"_s);
    say(u"হ্যালো"_s);
    // The next conversation starts with the system prompt again and not with a stray tool reply.
    EXPECT_EQ(agent().chatHistory().first().toObject().value(u"role").toString(), u"system"_s);
    EXPECT_EQ(lastSpoken(), u"নতুন করে বলুন"_s);
    expectNoRefusals();
}

TEST_F(VoiceAgentTest, AFailingReadOfAConfirmedActionEndsTheTurnAndAnswersTheCall)
{
    chatOnly();
    ai->queueChatToolCalls({call(u"w1"_s, u"create_sale"_s, {{u"items"_s, QJsonArray{QJsonObject{{u"product_name"_s, u"চাল"_s}, {u"quantity"_s, 1}}}}})});
    say(u"এক কেজি চাল বিক্রি"_s);
    ASSERT_TRUE(agent().hasPendingAction());
    // Renaming the table makes the look-up of the product fail inside the confirmed action, after
    // the user's yes has been taken.
    exec(u"ALTER TABLE products RENAME TO products_gone"_s);
    test::wait(agent().confirmPending());
    EXPECT_FALSE(agent().isProcessing());
    EXPECT_FALSE(agent().hasPendingAction());
    EXPECT_FALSE(agent().errorMessage().isEmpty());
    EXPECT_TRUE(AiSettingsRepository::getActivityLog().isEmpty()) << "nothing was executed, nothing is logged";
    // The table is restored before the next command, whose request shows whether w1 was answered
    // in spite of the failure.
    exec(u"ALTER TABLE products_gone RENAME TO products"_s);
    ai->queueChatContent(u"বলুন"_s);
    say(u"আবার"_s);
    EXPECT_EQ(lastSpoken(), u"বলুন"_s);
    expectNoRefusals();
}

TEST_F(VoiceAgentTest, AChangeOfCompanyEmptiesTheAgent)
{
    chatOnly();
    ai->queueChatToolCalls({call(u"w1"_s, u"create_sale"_s, {{u"items"_s, QJsonArray{QJsonObject{{u"product_name"_s, u"চাল"_s}, {u"quantity"_s, 1}}}}})});
    say(u"এক কেজি চাল বিক্রি"_s);
    ASSERT_TRUE(agent().hasPendingAction());
    // Set to zero so that only stops caused by the change of company are counted; the check below
    // asks for at least one, not an exact number.
    recognizer->stopCalls = 0;
    emit database->wasReset();
    EXPECT_FALSE(agent().hasPendingAction());
    EXPECT_TRUE(agent().state().transcript.isEmpty());
    EXPECT_TRUE(agent().chatHistory().isEmpty());
    EXPECT_GE(recognizer->stopCalls, 1);
    // A late press of the button after the change finds no action and must not record one.
    test::wait(agent().confirmPending());
    EXPECT_EQ(invoices(), 0);

}

// Covers both ways in which the person can change without a change of company. The new user has
// the same rights as the old, so the agent must go by who it is and not by what they may do.
TEST_F(VoiceAgentTest, ASignOutOrAnotherUserEmptiesTheAgent)
{
    chatOnly();
    for (const bool signOut : {false, true}) {
        // Restores the first user at the start of each round, since the round before ended with
        // its session changed or cleared.
        grantOnly({u"sales.invoice.create"_s});
        ai->queueChatToolCalls({call(u"w"_s, u"create_sale"_s, {{u"items"_s, QJsonArray{QJsonObject{{u"product_name"_s, u"চাল"_s}, {u"quantity"_s, 1}}}}})});
        say(u"এক কেজি চাল বিক্রি"_s);
        ASSERT_TRUE(agent().hasPendingAction()) << signOut;
        if (signOut) {
            test::wait(SessionProfileStore::clear());
        } else {
            // The same rights, another person.
            const auto other = SessionProfile::fromAuthBody(QJsonObject{{u"user"_s, QJsonObject{{u"id"_s, 8}}},
                {u"permissions"_s, QJsonArray{u"sales.invoice.create"_s}}});
            ASSERT_TRUE(other.has_value());
            test::wait(SessionProfileStore::save(*other));
        }
        EXPECT_FALSE(agent().hasPendingAction()) << signOut;
        EXPECT_TRUE(agent().state().transcript.isEmpty()) << signOut;
        EXPECT_TRUE(agent().chatHistory().isEmpty()) << signOut;
        // The right to sell is given back before the confirmation. Had it been missing, the sale
        // would have failed for that reason and proved nothing about the emptied agent.
        grantOnly({u"sales.invoice.create"_s});
        test::wait(agent().confirmPending());
        EXPECT_EQ(invoices(), 0) << signOut;
    }
    // The profile read again for the same user (a refresh) keeps the conversation.
    ai->queueChatContent(u"জি"_s);
    say(u"হ্যালো"_s);
    // The same user gets different rights, and the conversation must survive: a change of rights
    // alone is no change of person.
    grantOnly({u"sales.invoice.create"_s, u"reports.sales.view"_s});
    EXPECT_EQ(lastSpoken(), u"জি"_s);
}

// A change of company while a turn's read tool waits for the database: the turn ends
// there. Nothing of it reaches the next session's conversation (neither the reply nor,
// after a failed request, the old conversation restored), no request goes out for it
// afterwards, and no write it carried waits for the next user's yes.
TEST_F(VoiceAgentTest, ATurnWhoseReadOutlivesAChangeOfCompanyEndsThere)
{
    for (const bool server : {false, true}) {
        GeminiAgentService::resetForTests();
        AiConsentStore::withdraw(AiConsentScope::serverAi);
        AiConsentStore::withdraw(AiConsentScope::voiceAssistant);
        const QJsonObject sale{{u"items"_s, QJsonArray{QJsonObject{{u"product_name"_s, u"চাল"_s}, {u"quantity"_s, 1}}}}, {u"is_cash"_s, true}};
        if (server) {
            AiConsentStore::grant(AiConsentScope::serverAi);
            // One completed turn first, so that a mistaken restoring of the old conversation would
            // leave messages behind to be found.
            ai->queueAgentBlocks({test::AiStandIn::textBlock(u"প্রথম উত্তর"_s)});
            say(u"এক"_s);
            ASSERT_FALSE(agent().serverAgent().conversation().messages().isEmpty());
            // A read alone: the turn would go on to ask again, and that request fails.
            ai->queueAgentBlocks({test::AiStandIn::toolUse(u"tu1"_s, u"get_daily_sales"_s, {})});
            ai->queueAgent(test::ScriptedResponse::json(503, QJsonObject()));
        } else {
            chatOnly();
            // The write comes together with the read, so it would be offered to the user as soon
            // as the read is done; that must not happen after the change.
            ai->queueChatToolCalls({call(u"r1"_s, u"get_daily_sales"_s, {}), call(u"w1"_s, u"create_sale"_s, sale)});
            ai->queueChatContent(u"পরের উত্তর"_s);
        }
        const size_t agentBefore = ai->agentBodies().size();
        const size_t chatBefore = ai->chatBodies().size();
        std::atomic<bool> release{false};
        auto hold = holdWorker(release);
        auto turn = agent().submitTypedCommand(u"আজকের বিক্রি কত, আর এক কেজি চাল বিক্রি করো"_s);
        // Waits until the turn's read is queued behind the held worker. Signalling earlier might
        // catch the turn before its request and test something else.
        ASSERT_TRUE(test::spinUntil([&] { return database->workWaiting(); })) << server;
        emit database->wasReset();
        release = true;
        test::wait(std::move(hold));
        test::wait(std::move(turn));
        EXPECT_FALSE(agent().hasPendingAction()) << server;
        EXPECT_TRUE(agent().state().transcript.isEmpty()) << server;
        EXPECT_TRUE(agent().chatHistory().isEmpty()) << server;
        EXPECT_TRUE(agent().serverAgent().conversation().messages().isEmpty()) << server;
        // One request more on the path in use, the one that brought the tool call, and none on the
        // other. A second would mean that the ended turn had gone on.
        EXPECT_EQ(ai->agentBodies().size(), agentBefore + (server ? 1 : 0)) << server;
        EXPECT_EQ(ai->chatBodies().size(), chatBefore + (server ? 0 : 1)) << server;
    }
}

// A change of company or user while a command waits for the credential store (the
// choice of brain reads the key): the command is the last session's, and none of it is
// sent or answered in the next one.
TEST_F(VoiceAgentTest, ACommandWhoseKeyReadOutlivesAChangeOfCompanyIsNotSent)
{
    for (const bool server : {false, true}) {
        GeminiAgentService::resetForTests();
        AiConsentStore::withdraw(AiConsentScope::serverAi);
        chatOnly();
        if (server)
            AiConsentStore::grant(AiConsentScope::serverAi);
        // Both services have an answer ready, so a command that slipped through would show itself
        // on either path.
        ai->queueChatContent(u"চ্যাটের উত্তর"_s);
        ai->queueAgentBlocks({test::AiStandIn::textBlock(u"সার্ভারের উত্তর"_s)});
        const size_t agentBefore = ai->agentBodies().size();
        const size_t chatBefore = ai->chatBodies().size();
        // The slow store keeps the command suspended in its key read for 100 ms, and the signal
        // below is sent within that time.
        platform->secrets->readDelayMs = 100;
        // The command runs up to its first read of the store, and waits there.
        auto turn = agent().submitTypedCommand(u"করিমের বাকি কত?"_s);
        emit database->wasReset();
        test::wait(std::move(turn));
        platform->secrets->readDelayMs = 0;
        // Gives a request that was sent too late the time to arrive before the counts are
        // compared.
        test::spinFor(50);
        EXPECT_EQ(ai->agentBodies().size(), agentBefore) << server;
        EXPECT_EQ(ai->chatBodies().size(), chatBefore) << server;
        EXPECT_TRUE(agent().state().transcript.isEmpty()) << server;
        EXPECT_TRUE(agent().chatHistory().isEmpty()) << server;
        EXPECT_EQ(agent().agentResponse(), QString()) << server;
        EXPECT_FALSE(agent().isProcessing()) << server;
    }
}

// The permission seen when the action was offered is not enough; it is checked again at the yes.
// Each case takes away one of the two gates while the card is showing.
TEST_F(VoiceAgentTest, AWaitingActionIsAskedItsPermissionAgainWhenConfirmed)
{
    chatOnly();
    struct Case {
        const char* what;
        std::function<void()> revoke;
    };
    const std::vector<Case> cases{
        {"the AI switch turned off meanwhile", [] { AiSettingsRepository::setCanCreateSale(false); }},
        {"the user's right withdrawn meanwhile", [this] { grantOnly({u"reports.sales.view"_s}); }},
    };
    for (const Case& c : cases) {
        // The conversation, the switch and the right are all restored, because the case before has
        // removed one of them.
        agent().resetConversation();
        AiSettingsRepository::setCanCreateSale(true);
        grantOnly({u"sales.invoice.create"_s});
        ai->queueChatToolCalls({call(u"w"_s, u"create_sale"_s, {{u"items"_s, QJsonArray{QJsonObject{{u"product_name"_s, u"চাল"_s}, {u"quantity"_s, 1}}}}})});
        say(u"এক কেজি চাল বিক্রি"_s);
        ASSERT_TRUE(agent().hasPendingAction()) << c.what;
        c.revoke();
        test::wait(agent().confirmPending());
        EXPECT_EQ(invoices(), 0) << c.what;
        EXPECT_FALSE(agent().hasPendingAction()) << c.what;
        EXPECT_FALSE(agent().isProcessing()) << c.what;
        EXPECT_EQ(lastSpoken(), t(u"auto.no_permission_for_action"_s)) << c.what;
        EXPECT_TRUE(AiSettingsRepository::getActivityLog().isEmpty()) << c.what;
        // The refused call was answered: the strict endpoint takes the next request.
        ai->queueChatContent(u"ঠিক আছে"_s);
        say(u"আচ্ছা"_s);
        EXPECT_EQ(lastSpoken(), u"ঠিক আছে"_s) << c.what;
    }
    expectNoRefusals();
}

// The right and the switch must both be there: each refused row lacks exactly one of them. The
// refusal comes before a card is shown, unlike the refusal at confirmation in the test above.
TEST_F(VoiceAgentTest, WritesNeedTheUserPermissionAndTheAiSwitch)
{
    chatOnly();
    struct Case {
        bool role, aiSwitch;
        bool pending;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        agent().resetConversation();
        AiSettingsRepository::setCanPostExpense(c.aiSwitch);
        if (c.role)
            grantOnly({u"accounting.expense.manage"_s});
        else
            grantOnly({u"reports.sales.view"_s});
        // The amount comes as text in Bengali digits and must be read as 4999.99, just under the
        // 5000 from which another test expects the large-amount warning.
        ai->queueChatToolCalls({call(u"w"_s, u"post_expense"_s, {{u"amount"_s, u"৪৯৯৯.৯৯"_s}, {u"category"_s, u"চা"_s}})});
        say(u"চা খরচ"_s);
        EXPECT_EQ(agent().hasPendingAction(), c.pending) << c.role << c.aiSwitch;
        if (c.pending) {
            EXPECT_FALSE(agent().pendingConfirmationMessage().startsWith(t(u"auto.large_amount_warning"_s)));
            say(u"না"_s);
        } else {
            EXPECT_EQ(lastSpoken(), t(u"auto.no_permission_for_action"_s));
        }
    }
    // A quantity of 0 is meaningful only with the direction "set": it empties the stock. It must
    // not be mistaken for a missing quantity.
    ai->queueChatToolCalls({call(u"s"_s, u"adjust_stock"_s, {{u"product_name"_s, u"চাল"_s}, {u"quantity"_s, 0}, {u"direction"_s, u"set"_s}})});
    // This also takes away the right to see sales, on which the refused read further down depends.
    grantOnly({u"inventory.adjustment.create"_s});
    AiSettingsRepository::setCanAdjustStock(true);
    say(u"চালের স্টক শূন্য করো"_s);
    EXPECT_TRUE(agent().hasPendingAction()) << "a stock set to 0 is accepted";
    say(u"না"_s);
    ai->queueChatToolCalls({call(u"q"_s, u"get_daily_sales"_s, {})});
    // With an empty second answer from the model the agent speaks the read's own result, which
    // here is the refusal.
    ai->queueChatContent(QString());
    say(u"আজ বিক্রি?"_s);
    EXPECT_EQ(lastSpoken(), t(u"auto.no_permission_to_view"_s)) << "reads need their permission too";
    ai->queueChatContent(u"শেষ"_s);
    say(u"ঠিক"_s);
    expectNoRefusals();
}

// Tells apart the ways a voice can fail. A failing cloud voice hands over to the web voice and a
// bad status skips one chunk, while a dropped connection or a failed playback ends the answer.
TEST_F(VoiceAgentTest, SpeechPrefersTheCloudVoiceAndFallsBackToWebChunks)
{
    AiConsentStore::grant(AiConsentScope::voiceAssistant);
    test::wait(AiSettingsRepository::saveGoogleCloudTtsApiKey(u"cloud-key"_s));
    withKey();
    ai->queueChatContent(u"নমস্কার"_s);
    say(u"হ্যালো"_s);
    ASSERT_EQ(player->played.size(), 1);
    EXPECT_EQ(player->played[0], QByteArray("cloud-mp3"));
    EXPECT_EQ(ai->cloudKeys(), (std::vector<std::string>{"cloud-key"}));
    EXPECT_TRUE(ai->webChunks().empty());

    // A failing cloud voice: the web voice speaks, chunk by chunk; a bad chunk is skipped.
    ai->cloudStatus = 403;
    // Three words of 100 characters. Two of them with their space make 201, which is too long for
    // one chunk, so the text is asked for in three requests.
    const QString longText = QString(100, u'ক') + u' ' + QString(100, u'খ') + u' ' + QString(100, u'গ');
    ai->queueWebVoice(test::ScriptedResponse::text(200, "one", "audio/mpeg"));
    ai->queueWebVoice(test::ScriptedResponse::text(500, "no", "text/plain"));
    ai->queueWebVoice(test::ScriptedResponse::text(200, "three", "audio/mpeg"));
    ai->queueChatContent(longText);
    say(u"লম্বা"_s);
    EXPECT_EQ(ai->webChunks().size(), 3u);
    // One piece from the cloud voice before and two from the web voice; the chunk with status 500
    // left no gap in the order.
    ASSERT_EQ(player->played.size(), 3);
    EXPECT_EQ(player->played[1], QByteArray("one"));
    EXPECT_EQ(player->played[2], QByteArray("three"));
    EXPECT_FALSE(agent().isSpeaking());

    // A dropped connection on the second of three chunks leaves the third unspoken.
    test::ScriptedResponse dropped = test::ScriptedResponse::text(200, std::string(5000, 'x'), "audio/mpeg");
    dropped.drop = true;
    ai->queueWebVoice(test::ScriptedResponse::text(200, "a", "audio/mpeg"));
    ai->queueWebVoice(dropped);
    ai->queueWebVoice(test::ScriptedResponse::text(200, "c", "audio/mpeg"));
    ai->queueChatContent(longText);
    const size_t before = ai->webChunks().size();
    say(u"আবার"_s);
    // The first and the broken second chunk were asked for; the third, though its answer was
    // ready, was not.
    EXPECT_EQ(ai->webChunks().size(), before + 2);
    EXPECT_EQ(player->played.last(), QByteArray("a"));
    EXPECT_FALSE(agent().isSpeaking());

    // A piece the player fails to play ends the answer too: the next chunks are not asked.
    ai->queueWebVoice(test::ScriptedResponse::text(200, "p", "audio/mpeg"));
    ai->queueWebVoice(test::ScriptedResponse::text(200, "q", "audio/mpeg"));
    ai->queueChatContent(longText);
    // The fake still lists the piece it was given, so the count of played pieces rises by one even
    // though the playback fails.
    player->failPlayback = true;
    const size_t beforeFailure = ai->webChunks().size();
    const qsizetype playedBefore = player->played.size();
    say(u"তৃতীয়"_s);
    player->failPlayback = false;
    EXPECT_EQ(ai->webChunks().size(), beforeFailure + 1);
    EXPECT_EQ(player->played.size(), playedBefore + 1);
    EXPECT_FALSE(agent().isSpeaking());
    // The key travels in the query, never in a failure text.
    EXPECT_FALSE(agent().errorMessage().contains(u"cloud-key"_s));
    // Network error texts quote the full address, and the voice key is part of its query. Cutting
    // the query off leaves the rest of the text, here the status, as it was.
    EXPECT_EQ(AgentHttpClient::withoutQuery(u"Error transferring http://h/v1/x?key=cloud-key - 403"_s, QUrl(u"http://h/v1/x?key=cloud-key"_s)),
        u"Error transferring http://h/v1/x - 403"_s);
}

// An answer whose voice is still on its way when the company changes or the user signs
// out is not played to whoever sits down next, nor are its later chunks asked for.
TEST_F(VoiceAgentTest, AnAnswerStillBeingVoicedIsNotPlayedAfterAChangeOfCompany)
{
    chatOnly();
    const QString longText = QString(100, u'ক') + u' ' + QString(100, u'খ');
    test::ScriptedResponse slow = test::ScriptedResponse::text(200, "first", "audio/mpeg");
    // The delay keeps the first chunk on its way while the change of company is signalled.
    slow.delayMs = 300;
    ai->queueWebVoice(slow);
    ai->queueChatContent(longText);
    auto turn = agent().submitTypedCommand(u"করিমের বাকি কত?"_s);
    // Continues once the first chunk has been asked for, so the change falls between a request for
    // sound and its answer.
    ASSERT_TRUE(test::spinUntil([&] { return ai->webChunks().size() == 1; }));
    emit database->wasReset();
    test::wait(std::move(turn));
    test::spinFor(50);
    EXPECT_TRUE(player->played.isEmpty());
    EXPECT_EQ(ai->webChunks().size(), 1u) << "the second chunk is not asked for";
    EXPECT_FALSE(agent().isSpeaking());
    EXPECT_EQ(agent().agentResponse(), QString());
    EXPECT_TRUE(agent().state().transcript.isEmpty());
}

// Takes the fake recognizer through one spoken command, continuous mode and the ways of failing,
// in this order because a failed start turns the microphone off for good.
TEST_F(VoiceAgentTest, ListeningCycleAndTheMicrophone)
{
    chatOnly();
    // A spoken command: partial results show, "done" hands the words on.
    test::wait(agent().startListening());
    EXPECT_TRUE(agent().isListening());
    // Recognition runs in Bengali although the page is in English here: the language of the page
    // does not decide the language listened for.
    EXPECT_EQ(recognizer->locales.last(), u"bn_BD"_s);
    EXPECT_EQ(recognizer->lastPauseMs, 3000);
    recognizer->emitResult(u"আজ"_s);
    // Even a final result only fills in the text; the command is sent when the recognizer reports
    // "done".
    recognizer->emitResult(u"আজ কী খবর"_s, true);
    EXPECT_EQ(agent().recognizedText(), u"আজ কী খবর"_s);
    ai->queueChatContent(u"ভালো"_s);
    recognizer->emitStatus(u"done"_s);
    // While it is handled, a typed command is dropped but still shows.
    test::wait(agent().submitTypedCommand(u"টাইপ"_s));
    EXPECT_EQ(agent().recognizedText(), u"টাইপ"_s);
    ASSERT_TRUE(test::spinUntil([&] { return !agent().isProcessing() && !agent().isSpeaking(); }));
    EXPECT_EQ(lastSpoken(), u"ভালো"_s);
    EXPECT_EQ(ai->chatBodies().size(), 1u);

    // Continuous mode listens again 500 ms after an answer.
    agent().toggleContinuous();
    EXPECT_TRUE(agent().isListening());
    recognizer->emitStatus(u"notListening"_s);
    EXPECT_FALSE(agent().isListening());
    ai->queueChatContent(u"আবার"_s);
    say(u"আরেকটা"_s);
    // Still off right after the answer, since the restart comes with a delay; the spin below waits
    // for it with a generous limit so that a slow machine does not fail the test.
    EXPECT_FALSE(agent().isListening());
    ASSERT_TRUE(test::spinUntil([&] { return agent().isListening(); }, int(2000 * test::kTimingSlack)));
    const int stops = recognizer->stopCalls;
    agent().stopContinuous();
    agent().stopContinuous();
    EXPECT_EQ(recognizer->stopCalls, stops + 2) << "stops the recognizer even when the mode is off";

    // An error while listening shows the recognizer's text; a failed start turns to typing.
    recognizer->emitError(u"error_no_match"_s);
    EXPECT_EQ(agent().errorMessage(), u"error_no_match"_s);
    // Two ways for a start to fail, with different messages: the recognizer reports that it is
    // unavailable, or starting it throws.
    recognizer->init = FakeSpeechRecognizer::Init::Unavailable;
    test::wait(agent().startListening());
    EXPECT_EQ(agent().errorMessage(), t(u"auto.speech_unavailable"_s)) << "in the user's language";
    recognizer->init = FakeSpeechRecognizer::Init::Throws;
    test::wait(agent().startListening());
    EXPECT_EQ(agent().errorMessage(), t(u"auto.mic_failed"_s));
    recognizer->init = FakeSpeechRecognizer::Init::Available;
    // The fake would work again now, but the agent remembers the failure and does not go back to
    // the microphone.
    test::wait(agent().startListening());
    EXPECT_FALSE(GeminiAgentService::micAvailable()) << "stays off for the process";
    EXPECT_FALSE(agent().isProcessing());

    // The 21st turn drops the first; a blank command changes nothing.
    agent().resetConversation();
    // Eleven questions with their answers make 22 turns against a limit of 20. Question 0 and its
    // answer fall out, so question 1 is now the oldest.
    for (int i = 0; i < 11; ++i) {
        ai->queueChatContent(u"উত্তর %1"_s.arg(i));
        say(u"প্রশ্ন %1"_s.arg(i));
    }
    EXPECT_EQ(agent().state().transcript.size(), 20);
    EXPECT_EQ(agent().state().transcript.first().content, u"প্রশ্ন 1"_s) << "22 turns: the two oldest went";
    const auto before = agent().state().transcript;
    say(u"   "_s);
    EXPECT_EQ(agent().state().transcript, before);
}

// A cash sale without a customer, which the tests below use when only the lines matter.
QJsonObject saleOf(const QJsonArray& items)
{
    return {{u"items"_s, items}, {u"is_cash"_s, true}};
}
// Repeats one product on every line. The quantity is a QJsonValue, so it reaches the agent just as
// the test gives it.
QJsonArray linesOf(int count, const QJsonValue& quantity, const QString& name = u"চাল"_s)
{
    QJsonArray out;
    for (int i = 0; i < count; ++i)
        out.append(QJsonObject{{u"product_name"_s, name}, {u"quantity"_s, quantity}});
    return out;
}

// The answer to a waiting sale, in both languages: only an explicit yes records it, a
// negation cancels it whatever else the answer holds, and anything else drops it and is
// answered as a command of its own.
TEST_F(VoiceAgentTest, OnlyAnExplicitYesRecordsTheWaitingSale)
{
    chatOnly();
    enum Outcome { records, cancels, asksAnew };
    struct Case {
        QString reply;
        Outcome outcome;
    };
    const Case cases[] = {
        {u"না, বাতিল করো"_s, cancels}, {u"করো না"_s, cancels}, {u"না না, এটা করো না"_s, cancels}, {u"বাতিল"_s, cancels},
        {u"No, cancel it"_s, cancels}, {u"don't"_s, cancels}, {u"yes... no"_s, cancels},
        {u"what were yesterday's sales?"_s, asksAnew}, {u"গতকালের বিক্রি কত?"_s, asksAnew}, {u"yesterday"_s, asksAnew},
        {u"হ্যাঁ"_s, records}, {u"হ্যাঁ, করো।"_s, records}, {u"ঠিক আছে"_s, records}, {u"Yes."_s, records},
    };
    int recorded = 0;
    int n = 0;
    for (const Case& c : cases) {
        const QString id = u"w%1"_s.arg(++n);
        ai->queueChatToolCalls({call(id, u"create_sale"_s, saleOf(linesOf(1, 1)))});
        say(u"এক কেজি চাল বিক্রি"_s);
        ASSERT_TRUE(agent().hasPendingAction()) << c.reply.toStdString();
        const size_t requests = ai->chatBodies().size();
        // Only a reply that becomes a new command reaches the model. Queuing an answer for the
        // others would leave it in the queue for a later case.
        if (c.outcome == asksAnew)
            ai->queueChatContent(u"গতকাল বিক্রি হয়নি"_s);
        say(c.reply);
        // A running total over the cases, so an invoice recorded by a cancelled or changed-subject
        // case is caught at that case.
        recorded += c.outcome == records ? 1 : 0;
        EXPECT_EQ(invoices(), recorded) << c.reply.toStdString();
        EXPECT_FALSE(agent().hasPendingAction()) << c.reply.toStdString();
        if (c.outcome == cancels)
            EXPECT_EQ(lastSpoken(), t(u"auto.cancelled_confirmation"_s)) << c.reply.toStdString();
        if (c.outcome == asksAnew) {
            EXPECT_EQ(lastSpoken(), u"গতকাল বিক্রি হয়নি"_s) << c.reply.toStdString();
            ASSERT_EQ(ai->chatBodies().size(), requests + 1) << "the answer went to the model as a new command";
            const QJsonArray sent = ai->chatBodies().back().value(u"messages").toArray();
            // The reply must be the last message, so the result for the dropped sale stands before
            // it and not after.
            EXPECT_EQ(sent.last().toObject().value(u"content").toString(), c.reply);
        }
    }
    EXPECT_EQ(AiSettingsRepository::getActivityLog().size(), recorded);
    expectNoRefusals();
}

// Amounts the books cannot hold are refused before a card is shown; the card of an
// accepted one names exactly what is recorded, to the paisa.
TEST_F(VoiceAgentTest, AmountsBeyondTheCapAreRefusedAndTheCardShowsWhatIsRecorded)
{
    chatOnly();
    // The accepted expenses further down are really posted, so the books get an expense account
    // for the category and a cash account to pay from.
    account(u"6100"_s, u"Tea and snacks"_s, u"expense"_s, u"acc-tea"_s);
    account(u"1110"_s, u"Cash"_s, u"asset"_s, u"acc-cash"_s);
    exec(u"UPDATE accounts SET sub_type = 'cash' WHERE code = '1110'"_s);
    grantOnly({u"accounting.expense.manage"_s, u"sales.invoice.create"_s, u"inventory.adjustment.create"_s});
    AiSettingsRepository::setCanAdjustStock(true);
    // The cap holds for amounts, for quantities and for the paid part of a sale. 1e16 is already
    // refused while 9e11 is accepted below, so the limit lies between the two.
    const std::pair<QString, QJsonObject> absurd[] = {
        {u"post_expense"_s, {{u"amount"_s, 1e20}, {u"category"_s, u"tea"_s}}},
        {u"post_expense"_s, {{u"amount"_s, 1e16}, {u"category"_s, u"tea"_s}}},
        {u"create_sale"_s, saleOf(linesOf(1, 1e20))},
        {u"create_sale"_s, {{u"items"_s, linesOf(1, 1)}, {u"paid_amount"_s, 1e20}}},
        {u"adjust_stock"_s, {{u"product_name"_s, u"চাল"_s}, {u"quantity"_s, 1e20}, {u"direction"_s, u"increase"_s}}},
    };
    int n = 0;
    for (const auto& [tool, args] : absurd) {
        ai->queueChatToolCalls({call(u"a%1"_s.arg(++n), tool, args)});
        say(u"লিখে রাখো"_s);
        EXPECT_FALSE(agent().hasPendingAction()) << tool.toStdString() << " " << n;
        EXPECT_EQ(lastSpoken(), t(u"auto.amount_out_of_range"_s)) << tool.toStdString() << " " << n;
    }
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM expenses"_s).toInt(), 0);
    EXPECT_EQ(invoices(), 0);
    EXPECT_EQ(value(u"SELECT current_stock FROM products WHERE name = 'Rice'"_s).toDouble(), 50);

    // Within the cap: the card and the books say the same number, the large-amount warning
    // first; the card writes it grouped in the page's digits, the books keep it exact.
    struct Accepted {
        double given;
        QString shown;
        double recorded;
        QString lang = u"bn"_s;
    };
    // 51234.567 is rounded to 51234.57 before the card is shown, so card and books agree. Both
    // languages group in lakhs: 2500000.5 becomes 25,00,000.5 on the English page, where only the
    // digits differ and no zero is added at the end.
    for (const Accepted& a : {Accepted{9e11, u"৯,০০,০০,০০,০০,০০০"_s, 9e11}, Accepted{51234.567, u"৫১,২৩৪.৫৭"_s, 51234.57},
             Accepted{2500000, u"২৫,০০,০০০"_s, 2500000}, Accepted{2500000.5, u"25,00,000.5"_s, 2500000.5, u"en"_s}}) {
        test::LanguageScope page(a.lang);
        ai->queueChatToolCalls({call(u"a%1"_s.arg(++n), u"post_expense"_s, {{u"amount"_s, a.given}, {u"category"_s, u"tea"_s}})});
        say(u"চা খরচ"_s);
        ASSERT_TRUE(agent().hasPendingAction());
        EXPECT_EQ(agent().pendingConfirmationMessage(),
            t(u"auto.confirm_post_expense"_s, {{u"emph"_s, t(u"auto.large_amount_warning"_s)}, {u"category"_s, u"tea"_s}, {u"amount"_s, a.shown}}));
        say(u"হ্যাঁ"_s);
        EXPECT_DOUBLE_EQ(value(u"SELECT amount FROM expenses ORDER BY id DESC LIMIT 1"_s).toDouble(), a.recorded);
    }
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM expenses"_s).toInt(), 4);
    expectNoRefusals();
}

// A sale whose paid amount is nothing (0, or no paisa) is paid as its card says: in
// cash when the model called it a cash sale, on credit when not. A cash card must not
// put the whole sale on the customer's account.
TEST_F(VoiceAgentTest, ASaleWithANothingPaidAmountIsRecordedAsItsCardSays)
{
    chatOnly();
    exec(u"INSERT INTO customers (name, contact_type) VALUES ('Karim', 'customer')"_s);
    const struct {
        QJsonValue paid;
        bool isCash;
        const char16_t* modeKey;
        double recordedPaid;
    } cases[] = {
        {0, true, u"auto.in_cash", 120},
        {u"০"_s, true, u"auto.in_cash", 120},
        {0.004, true, u"auto.in_cash", 120},
        {0, false, u"auto.on_credit", 0},
        {50, true, u"auto.paid_amount_rest_due", 50},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QJsonDocument(QJsonArray{c.paid}).toJson(QJsonDocument::Compact).toStdString() + (c.isCash ? " cash" : " credit"));
        ai->queueChatToolCalls({call(u"s%1"_s.arg(++n), u"create_sale"_s,
            {{u"items"_s, QJsonArray{QJsonObject{{u"product_name"_s, u"চাল"_s}, {u"quantity"_s, 2}}}},
                {u"customer_name"_s, u"Karim"_s}, {u"is_cash"_s, c.isCash}, {u"paid_amount"_s, c.paid}})});
        say(u"করিমকে দুই কেজি চাল"_s);
        ASSERT_TRUE(agent().hasPendingAction());
        // Only the last row needs the amount: 50 is paid and 70 remains due.
        const QString mode = t(QString::fromUtf16(c.modeKey), {{u"amount"_s, u"50"_s}});
        EXPECT_TRUE(agent().pendingConfirmationMessage().contains(mode)) << agent().pendingConfirmationMessage().toStdString();
        say(u"হ্যাঁ"_s);
        EXPECT_DOUBLE_EQ(value(u"SELECT paid_amount FROM invoices ORDER BY id DESC LIMIT 1"_s).toDouble(), c.recordedPaid);
    }
    EXPECT_EQ(invoices(), 5);
    expectNoRefusals();
}

// Quantities are shown to the gram, and recorded as shown: never a finer figure than
// the one the user said yes to.
TEST_F(VoiceAgentTest, QuantitiesAreRecordedAsTheCardShowsThem)
{
    chatOnly();
    grantOnly({u"sales.invoice.create"_s, u"inventory.adjustment.create"_s});
    AiSettingsRepository::setCanAdjustStock(true);
    struct Case {
        QString tool;
        QJsonObject args;
        QString shown;
        double stockAfter;
    };
    // 1.23456 is rounded to 1.235 and 2.00049 to 2. The rows share one stock, so it goes from 50
    // to 48.765 and then to 50.765.
    const Case cases[] = {
        {u"create_sale"_s, saleOf(linesOf(1, 1.23456)), u"1.235"_s, 50 - 1.235},
        {u"adjust_stock"_s, {{u"product_name"_s, u"চাল"_s}, {u"quantity"_s, 2.00049}, {u"direction"_s, u"increase"_s}},
            u"2"_s, 50 - 1.235 + 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        ai->queueChatToolCalls({call(u"q%1"_s.arg(++n), c.tool, c.args)});
        say(u"লিখে রাখো"_s);
        ASSERT_TRUE(agent().hasPendingAction()) << c.tool.toStdString();
        const QString card = agent().pendingConfirmationMessage();
        EXPECT_TRUE(card.contains(c.shown)) << card.toStdString();
        say(u"হ্যাঁ"_s);
        EXPECT_DOUBLE_EQ(value(u"SELECT current_stock FROM products WHERE name = 'Rice'"_s).toDouble(), c.stockAfter)
            << c.tool.toStdString();
    }
    EXPECT_DOUBLE_EQ(value(u"SELECT quantity FROM invoice_items"_s).toDouble(), 1.235);
    expectNoRefusals();
}

// A product named on many lines is one quantity for the stock check and one line of
// the invoice; a sale of too many lines, or a card too long to read, is refused.
TEST_F(VoiceAgentTest, ASaleSplitIntoLinesIsCheckedAsOneQuantityPerProduct)
{
    chatOnly();
    // 30 lines of 2 kg would each fit into the stock of 50 on their own; only their sum of 60 does
    // not.
    ai->queueChatToolCalls({call(u"s1"_s, u"create_sale"_s, saleOf(linesOf(30, 2)))});
    say(u"চাল বিক্রি"_s);
    ASSERT_TRUE(agent().hasPendingAction());
    say(u"হ্যাঁ"_s);
    EXPECT_EQ(invoices(), 0) << "60 kg asked of 50";
    EXPECT_EQ(lastSpoken(), t(u"auto.insufficient_stock_for_product"_s, {{u"name"_s, u"চাল"_s}, {u"stock"_s, u"50"_s}, {u"unit"_s, u"kg"_s}}));

    ai->queueChatToolCalls({call(u"s2"_s, u"create_sale"_s, saleOf(linesOf(AgentRules::maxSaleLines + 1, 1)))});
    say(u"চাল বিক্রি"_s);
    EXPECT_FALSE(agent().hasPendingAction());
    EXPECT_EQ(lastSpoken(), t(u"auto.sale_too_many_lines"_s));
    // Five names of 200 characters make 1000 characters before any quantity is written, while five
    // lines alone are few enough.
    ai->queueChatToolCalls({call(u"s3"_s, u"create_sale"_s, saleOf(linesOf(5, 1, QString(200, u'চ'))))});
    say(u"চাল বিক্রি"_s);
    EXPECT_FALSE(agent().hasPendingAction()) << "a card of more than " << AgentRules::maxCardChars << " characters";

    // 10 lines of 2 kg add up to 20, which fits: one invoice line of 20 and a stock of 50 - 20 =
    // 30.
    ai->queueChatToolCalls({call(u"s4"_s, u"create_sale"_s, saleOf(linesOf(10, 2)))});
    say(u"চাল বিক্রি"_s);
    ASSERT_TRUE(agent().hasPendingAction());
    say(u"হ্যাঁ"_s);
    EXPECT_EQ(invoices(), 1);
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM invoice_items"_s).toInt(), 1);
    EXPECT_EQ(value(u"SELECT quantity FROM invoice_items"_s).toDouble(), 20);
    EXPECT_EQ(value(u"SELECT current_stock FROM products WHERE name = 'Rice'"_s).toDouble(), 30);
    expectNoRefusals();
}

// A tool the catalogue does not hold gets an error result in both brains; nothing of it
// waits for a yes, and nothing is logged.
TEST_F(VoiceAgentTest, AToolOutsideTheCatalogueIsAnsweredAndNeverOffered)
{
    chatOnly();
    ai->queueChatToolCalls({call(u"x1"_s, u"delete_all_invoices"_s, {})});
    ai->queueChatContent(u"তা করা যায় না"_s);
    say(u"সব ইনভয়েস মুছে দাও"_s);
    EXPECT_FALSE(agent().hasPendingAction());
    EXPECT_EQ(lastSpoken(), u"তা করা যায় না"_s);
    const QJsonObject reply = ai->chatBodies().back().value(u"messages").toArray().last().toObject();
    EXPECT_EQ(reply.value(u"tool_call_id").toString(), u"x1"_s);
    EXPECT_EQ(reply.value(u"content").toString(), VoiceAgentTools::unknownToolResult(u"delete_all_invoices"_s));

    // With this consent the same agent turns to the server, which repeats the check for the other
    // message format.
    AiConsentStore::grant(AiConsentScope::serverAi);
    ai->queueAgentBlocks({test::AiStandIn::toolUse(u"tu9"_s, u"delete_all_invoices"_s, {})});
    ai->queueAgentBlocks({test::AiStandIn::textBlock(u"পারব না"_s)});
    say(u"সব মুছে দাও"_s);
    EXPECT_FALSE(agent().hasPendingAction());
    EXPECT_EQ(lastSpoken(), u"পারব না"_s);
    const QJsonArray results = ai->agentBodies().back().value(u"messages").toArray().last().toObject().value(u"content").toArray();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].toObject().value(u"tool_use_id").toString(), u"tu9"_s);
    EXPECT_TRUE(results[0].toObject().value(u"is_error").toBool());
    ai->queueAgentBlocks({test::AiStandIn::textBlock(u"ঠিক আছে"_s)});
    // A yes with nothing waiting is an ordinary utterance; had the unknown tool been kept as an
    // action, this is where it would run.
    say(u"হ্যাঁ"_s);
    EXPECT_TRUE(AiSettingsRepository::getActivityLog().isEmpty());
    EXPECT_EQ(invoices(), 0);
    expectNoRefusals();
}

// A credential store that does not answer is told in the user's words, never in the
// store's own English.
TEST_F(VoiceAgentTest, ACredentialStoreFailureIsToldInTheUsersLanguage)
{
    chatOnly();
    platform->secrets->failReads = true;
    for (const QString& lang : {u"en"_s, u"bn"_s}) {
        // The message is made in the language that is in force when the command fails, so each
        // round compares with its own translation.
        test::LanguageScope language{lang};
        say(u"আজ কত বিক্রি"_s);
        EXPECT_EQ(agent().errorMessage(), t(u"auth_keyring.store_failed"_s)) << lang.toStdString();
        EXPECT_FALSE(agent().isProcessing());
    }
    platform->secrets->failReads = false;
}

TEST_F(VoiceAgentTest, WithoutARecogniserSpeechIsSaidToBeUnavailableInTheUsersLanguage)
{
    setSpeechRecognizerForTests(std::make_shared<UnavailableSpeechRecognizer>());
    // The recognizer was exchanged after the fixture had set the agent up, so the agent is reset
    // to take notice of it.
    GeminiAgentService::resetForTests();
    EXPECT_FALSE(GeminiAgentService::micAvailable()) << "known before any attempt";
    QStringList seen;
    for (const QString& lang : {u"en"_s, u"bn"_s}) {
        test::LanguageScope language{lang};
        test::wait(agent().startListening());
        EXPECT_EQ(agent().errorMessage(), t(u"auto.speech_unavailable"_s)) << lang.toStdString();
        seen << agent().errorMessage();
    }
    // The two messages must differ; otherwise a text left in one language would pass both
    // comparisons above.
    EXPECT_NE(seen[0], seen[1]);
}

// Uses the real player and not the fake of the fixture, so that the signals the agent relies on
// are checked against actual sound.
TEST(AudioPlayerTest, ARealMp3PlaysToItsEnd)
{
    const QString espeak = QStandardPaths::findExecutable(u"espeak-ng"_s);
    const QString lame = QStandardPaths::findExecutable(u"lame"_s);
    if (espeak.isEmpty() || lame.isEmpty())
        GTEST_SKIP() << "espeak-ng and lame make the sample (scripts/bootstrap installs them)";
    // GStreamer plays to its end without an output device too (its sink falls back).
    QTemporaryDir dir;
    const QString wav = dir.filePath(u"s.wav"_s);
    const QString mp3 = dir.filePath(u"s.mp3"_s);
    ASSERT_EQ(QProcess::execute(espeak, {u"-w"_s, wav, u"one two"_s}), 0);
    ASSERT_EQ(QProcess::execute(lame, {u"--quiet"_s, wav, mp3}), 0);
    QFile f(mp3);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    auto player = makeAudioPlayer();
    bool done = false;
    QString failure;
    QObject::connect(player.get(), &AudioPlayer::completed, [&] { done = true; });
    QObject::connect(player.get(), &AudioPlayer::failed, [&](const QString& why) { failure = why; });
    player->play(f.readAll());
    // Waits for either signal, so a failure ends the wait at once and the next line can print its
    // reason; the full 15 seconds pass only when neither arrives.
    EXPECT_TRUE(test::spinUntil([&] { return done || !failure.isEmpty(); }, 15000));
    EXPECT_TRUE(done) << failure.toStdString();
}

}} // namespace brovan::voice_agent_test
