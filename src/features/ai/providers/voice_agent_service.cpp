/*
 * Runs one voice assistant command at a time, from spoken or typed words to a spoken answer, an
 * action awaiting confirmation, or an error message. Listening and typing both feed
 * processUserCommand(), which runs handleCommand() inside guarded(). That settles a waiting action
 * first, then a request to start over, and only then picks the server or the chat service.
 * Progress is written to m_state and announced by publish(). Because the work is coroutines that
 * suspend, each step that must not touch a later session saves m_epoch before waiting and compares
 * it afterwards; onCompanyChanged() bumps it.
 */
#include "features/ai/providers/voice_agent_service.h"

#include "core/access/session_profile_store.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "features/ai/data/agent_http_client.h"
#include "features/ai/data/ai_settings_repository.h"
#include "features/ai/data/server_voice_agent.h"
#include "features/ai/providers/voice_agent_detail.h"
#include "platform/audio_player.h"
#include "platform/platform.h"
#include "platform/speech_recognizer.h"

#include <QPointer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace voice_agent_detail {

// Goes false when the recogniser throws or reports not ready in startListening(), and only
// resetForTests() sets it back. It is static, so it does not depend on the service instance.
bool s_micAvailable = true;
// Empty unless a test installs a factory; the constructor then falls back to makeAudioPlayer().
std::function<std::unique_ptr<AudioPlayer>()>& playerFactory()
{
    static std::function<std::unique_ptr<AudioPlayer>()> f;
    return f;
}
std::function<void(int)>& retryWaitSeam()
{
    static std::function<void(int)> f;
    return f;
}
// Owns the single service: instance() fills it on first use and resetForTests() empties it, so
// references obtained before a reset dangle after it.
std::unique_ptr<GeminiAgentService>& serviceSlot()
{
    static std::unique_ptr<GeminiAgentService> s;
    return s;
}

} // namespace voice_agent_detail

using namespace voice_agent_detail;

// ---- life ----

GeminiAgentService::GeminiAgentService()
    : m_recognizer(&speechRecognizer())
    , m_player(playerFactory() ? playerFactory()() : makeAudioPlayer())
    , m_http(newHttpClient())
{
    // Needs m_player to exist already, since it connects to that player's signals.
    initTts();
    // The one agent outlives a change of company: what it holds (a pending sale, the
    // conversation about the other books) must not carry over into the new file.
    AppDatabase& db = databaseProvider();
    connect(&db, &AppDatabase::wasReset, this, &GeminiAgentService::onCompanyChanged);
    // The first opening of the process's file is no change; opening another one is.
    m_dbFile = db.filePath();
    connect(&db, &AppDatabase::opened, this, [this, &db] {
        const QString file = db.filePath();
        // With m_dbFile empty, opening a.db only records the name; opening a.db again changes
        // nothing; opening b.db clears the agent. The name is stored after the comparison, which
        // needs the old value.
        if (!m_dbFile.isEmpty() && file != m_dbFile)
            onCompanyChanged();
        m_dbFile = file;
    });
    // A sign-out, or another user signing in to the same books, empties it as well: the
    // next user neither reads the last one's conversation nor confirms what was left
    // pending under the last one's rights.
    m_userId = SessionProfileStore::current().userId;
    connect(&SessionProfileStore::instance(), &SessionProfileStore::changed, this, [this] {
        const auto user = SessionProfileStore::current().userId;
        if (user == m_userId)
            return;
        // Read before m_userId is overwritten. Signing out as user A clears the agent at once, so
        // the later step from nobody to user B only records B and has nothing to clear.
        const bool hadUser = m_userId.has_value();
        m_userId = user;
        if (hadUser)
            onCompanyChanged();
    });
}

GeminiAgentService::~GeminiAgentService()
{
    // The player goes first, while the other members still exist: its signals are connected to
    // handlers that write m_state and m_playbackFailures.
    m_player.reset();
}

GeminiAgentService& GeminiAgentService::instance()
{
    auto& s = serviceSlot();
    if (!s)
        s.reset(new GeminiAgentService());
    return *s;
}

void GeminiAgentService::resetForTests()
{
    serviceSlot().reset();
    s_micAvailable = true;
}

void GeminiAgentService::setAudioPlayerFactoryForTests(std::function<std::unique_ptr<AudioPlayer>()> factory)
{
    // Read only by the service's constructor, so a factory set after the first instance() takes
    // effect only once resetForTests() has dropped that instance.
    playerFactory() = std::move(factory);
}

void GeminiAgentService::setRetryWaitForTests(std::function<void(int ms)> record)
{
    retryWaitSeam() = std::move(record);
}

bool GeminiAgentService::micAvailable()
{
    return s_micAvailable && speechRecognizer().present();
}

std::unique_ptr<AgentHttpClient> GeminiAgentService::newHttpClient()
{
    AgentHttpClient::followAddressSettings();
    return std::make_unique<AgentHttpClient>();
}

// Made on first use. Code that merely wants to clear the server conversation tests m_server
// instead of calling this, so that a reset does not create an agent.
ServerVoiceAgent& GeminiAgentService::serverAgent()
{
    if (!m_server)
        m_server = std::make_unique<ServerVoiceAgent>();
    return *m_server;
}

void GeminiAgentService::onCompanyChanged()
{
    // Bumped before anything is cleared, so a suspended command that resumes later sees a
    // different number and leaves the new session's state alone.
    ++m_epoch;
    m_recognizer->stop();
    if (m_player)
        m_player->stop();
    m_history = {};
    if (m_server)
        m_server->reset();
    // Forgets that the server was found missing, so the next command may try it again without
    // waiting out the window.
    m_serverMissingUntil.reset();
    // Has to be cleared here: the interrupted command sees a changed epoch and will not release
    // the flag itself, which would leave later commands dropped.
    m_busy = false;
    m_executing = false;
    // Replaces the whole state, so the pending action, the transcript and continuous mode all go
    // together.
    m_state = AgentState();
    publish();
}

QVariantMap GeminiAgentService::pendingActionMap() const
{
    if (!m_state.pendingAction)
        return {};
    return {{u"id"_s, m_state.pendingAction->id}, {u"name"_s, m_state.pendingAction->name},
        {u"input"_s, m_state.pendingAction->input.toVariantMap()}};
}

QVariantList GeminiAgentService::transcriptList() const
{
    QVariantList out;
    for (const TranscriptTurn& t : m_state.transcript)
        out << QVariantMap{{u"isUser"_s, t.isUser}, {u"content"_s, t.content}};
    return out;
}

// Does not publish; the callers here do so once their other changes are made, so the overlay sees
// one consistent state.
void GeminiAgentService::clearPending()
{
    m_state.pendingAction.reset();
    m_state.pendingConfirmationMessage.reset();
}

void GeminiAgentService::addTranscript(bool isUser, const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    m_state.transcript.append({isUser, text});
    // Trims from the front: adding a 21st turn removes the oldest and leaves 20.
    while (m_state.transcript.size() > transcriptLimit)
        m_state.transcript.removeFirst();
    publish();
}

// ---- listening and commands ----

QCoro::Task<void> GeminiAgentService::startListening()
{
    m_state.agentResponse.clear();
    m_state.recognizedText.clear();
    m_state.errorMessage.reset();
    publish();
    // The recogniser keeps the callbacks below beyond this call, so they hold a guarded pointer
    // that turns null if the service is destroyed.
    QPointer<GeminiAgentService> self(this);
    bool ready = false;
    bool threw = false;
    try {
        ready = co_await m_recognizer->initialize(
            [self](const QString& error) {
                if (!self)
                    return;
                self->m_state.errorMessage = error;
                self->m_state.isListening = false;
                self->publish();
            },
            [self](const QString& status) {
                // A status arriving while a command runs is ignored. stopListening() may already
                // have submitted the same words, and its command sets isProcessing before it first
                // suspends.
                if (!self || (status != u"done" && status != u"notListening") || self->m_state.isProcessing)
                    return;
                self->m_state.isListening = false;
                self->publish();
                if (!self->m_state.recognizedText.isEmpty())
                    self->processUserCommand(self->m_state.recognizedText);
            });
    } catch (...) {
        threw = true;
    }
    if (!self)
        co_return;
    if (threw || !ready) {
        s_micAvailable = false;
        m_state.isListening = false;
        // In the user's language: a system without a recogniser is no fault of the microphone.
        m_state.errorMessage = aiText(threw ? u"auto.mic_failed"_s : u"auto.speech_unavailable"_s);
        publish();
        co_return;
    }
    m_state.isListening = true;
    publish();
    m_recognizer->listen(
        [self](const QString& words, bool) {
            if (!self)
                return;
            // Each report replaces the earlier text instead of adding to it, so the last one
            // received is what gets submitted.
            self->m_state.recognizedText = words;
            self->publish();
        },
        u"bn_BD"_s, 3000);
}

void GeminiAgentService::stopListening()
{
    m_recognizer->stop();
    m_state.isListening = false;
    publish();
    // Submits what was heard so far without waiting for the recogniser's own end status; with
    // nothing heard, listening just ends.
    if (!m_state.recognizedText.isEmpty())
        processUserCommand(m_state.recognizedText);
}

QCoro::Task<void> GeminiAgentService::submitTypedCommand(QString text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return;
    m_state.errorMessage.reset();
    m_state.agentResponse.clear();
    m_state.recognizedText = trimmed;
    m_state.isListening = false;
    publish();
    co_await processUserCommand(trimmed);
}

void GeminiAgentService::askNextCommandScope()
{
    // The pointer is a parameter, not a capture: a coroutine copies its parameters into its frame,
    // while captures would die with this temporary lambda at the first suspension.
    [](QPointer<GeminiAgentService> self) -> QCoro::Task<> {
        AiConsentScope scope = AiConsentScope::serverAi;
        try {
            scope = co_await self->consentScopeForNextCommand();
        } catch (const std::exception&) {
            // A secure-storage failure: the server's consent is the one to ask first.
        }
        if (self)
            emit self->nextCommandScopeReady(int(scope));
    }(this);
}

// These four drop the returned task on purpose. A QCoro task starts at once and carries on after
// its task object is gone.
void GeminiAgentService::startListeningAsync() { startListening(); }
void GeminiAgentService::submitTypedCommandAsync(const QString& text) { submitTypedCommand(text); }
void GeminiAgentService::confirmPendingAsync() { confirmPending(); }
void GeminiAgentService::cancelPendingAsync() { cancelPending(); }

QCoro::Task<void> GeminiAgentService::processUserCommand(QString text)
{
    if (m_busy)
        co_return; // one command at a time: a second one, spoken or typed, is dropped
    m_busy = true;
    const quint64 epoch = m_epoch;
    co_await guarded([this, text]() { return handleCommand(text); });
    // After a change of company the flag may already belong to a newer command, so the old one
    // must not release it.
    if (epoch == m_epoch)
        m_busy = false;
}

QCoro::Task<void> GeminiAgentService::guarded(std::function<QCoro::Task<void>()> work)
{
    const quint64 epoch = m_epoch;
    std::exception_ptr failure;
    try {
        co_await work();
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure from a session that has ended is swallowed: its message and its clean-up would
    // otherwise land in the new session.
    if (!failure || epoch != m_epoch)
        co_return;
    // A failure no path handles (a secure-storage or database read): the turn ends with
    // its message, and the brain's open tool call gets an error result, so the next
    // request is still one the service accepts. A pending action is dropped unlogged.
    const QString message = readable(failure);
    closeOpenToolCalls(u"ব্যর্থ: "_s + message);
    m_executing = false;
    clearPending();
    endWithFailure(message);
}

void GeminiAgentService::endWithFailure(const QString& message)
{
    m_state.isProcessing = false;
    m_state.errorMessage = message;
    publish();
}

QCoro::Task<void> GeminiAgentService::endWithReply(QString text)
{
    m_state.isProcessing = false;
    publish();
    co_await speak(std::move(text));
}

QCoro::Task<void> GeminiAgentService::endWithAnswer(QString answer)
{
    m_state.isProcessing = false;
    publish();
    if (answer.isEmpty())
        co_return;
    // Kept in m_history so the next chat request includes this answer. endWithReply() skips this
    // step, so its texts reach the transcript through speak() but not the chat history.
    m_history.append(QJsonObject{{u"role"_s, u"assistant"_s}, {u"content"_s, answer}});
    co_await speak(std::move(answer));
}

QCoro::Task<void> GeminiAgentService::handleCommand(QString text)
{
    m_state.isProcessing = true;
    addTranscript(true, text);
    publish();
    if (m_state.pendingAction) {
        // Only an explicit yes records; a no cancels; anything else drops the waiting
        // action and is a command of its own (a question asked meanwhile records nothing).
        const AgentRules::PendingReply reply = AgentRules::replyToPending(text);
        // Tested before m_executing, so a yes goes to confirmPending() even while an action is
        // being recorded; other replies stop at the check below.
        if (reply == AgentRules::PendingReply::confirm) {
            co_await confirmPending();
            co_return;
        }
        if (m_executing)
            co_return; // too late: the action is being recorded
        if (reply == AgentRules::PendingReply::refuse) {
            co_await cancelPending();
            co_return;
        }
        // Must come before clearPending(), which destroys the action whose id is used here.
        closeToolCall(m_state.pendingAction->id, u"ব্যবহারকারী বাতিল করেছেন"_s, true);
        clearPending();
        publish();
    }
    if (AgentRules::asksReset(text)) {
        // Also wipes the user's words added to the transcript above, so the spoken reply becomes
        // the first turn of the new conversation.
        resetConversation();
        co_await endWithReply(aiText(u"auto.restarted_conversation"_s));
        co_return;
    }
    // The choice reads the credential store: a change of company or user meanwhile ends
    // the command, which belongs to the session it was given in.
    const quint64 epoch = m_epoch;
    const auto provider = co_await chooseProvider();
    if (epoch != m_epoch)
        co_return;
    if (!provider) {
        endWithFailure(aiText(u"voice_server.unavailable_no_key"_s));
    } else if (*provider == VoiceAgentProvider::server) {
        co_await handleViaServer(text);
    } else {
        co_await handleViaGroq(text, false);
    }
}

bool GeminiAgentService::serverKnownMissing() const
{
    // The comparison is strict: a server found missing at 10:00:00 is skipped until 10:14:59 and
    // may be tried again from 10:15:00, 900 seconds later.
    return m_serverMissingUntil && Platform::clock().now() < *m_serverMissingUntil;
}

QCoro::Task<std::optional<QString>> GeminiAgentService::apiKey()
{
    const auto key = co_await AiSettingsRepository::getApiKey();
    // A key of blanks only counts as no key.
    if (!key || key->trimmed().isEmpty())
        co_return std::nullopt;
    co_return key->trimmed();
}

QCoro::Task<std::optional<VoiceAgentProvider>> GeminiAgentService::chooseProvider()
{
    const bool serverPossible = !serverKnownMissing();
    const bool hasKey = (co_await apiKey()).has_value();
    // Consent outranks preference. With the server possible but only the voiceAssistant consent
    // given, a user with a key gets groq. With neither consent the server is still returned, so
    // the caller knows which consent to ask for. Nothing is returned only when the server is known
    // missing and there is no key.
    if (serverPossible && AiConsentStore::has(AiConsentScope::serverAi))
        co_return VoiceAgentProvider::server;
    if (hasKey && AiConsentStore::has(AiConsentScope::voiceAssistant))
        co_return VoiceAgentProvider::groq;
    if (serverPossible)
        co_return VoiceAgentProvider::server;
    if (hasKey)
        co_return VoiceAgentProvider::groq;
    co_return std::nullopt;
}

QCoro::Task<AiConsentScope> GeminiAgentService::consentScopeForNextCommand()
{
    const auto provider = co_await chooseProvider();
    // No provider at all also yields serverAi, as nullopt does not equal groq.
    co_return provider == VoiceAgentProvider::groq ? AiConsentScope::voiceAssistant : AiConsentScope::serverAi;
}

void GeminiAgentService::resetConversation()
{
    // Leaves m_epoch, m_busy and continuous mode as they are: this starts a new conversation
    // within the same session and does not cut off a running command.
    m_history = {};
    if (m_server)
        m_server->reset();
    m_state.recognizedText.clear();
    m_state.agentResponse.clear();
    m_state.errorMessage.reset();
    clearPending();
    m_state.transcript.clear();
    publish();
}

void GeminiAgentService::toggleContinuous()
{
    m_state.continuousMode = !m_state.continuousMode;
    publish();
    // If the assistant is busy now, nothing starts here; speak() resumes listening through
    // maybeContinueListening() when the answer ends.
    if (m_state.continuousMode && !m_state.isListening && !m_state.isProcessing && !m_state.isSpeaking)
        startListening();
}

void GeminiAgentService::stopContinuous()
{
    if (m_state.continuousMode) {
        m_state.continuousMode = false;
        publish();
    }
    m_recognizer->stop();
}

// ---- the server path ----

QCoro::Task<void> GeminiAgentService::handleViaServer(QString text)
{
    // Checked here because chooseProvider() can return the server without its consent.
    if (!AiConsentStore::has(AiConsentScope::serverAi)) {
        endWithFailure(aiText(u"ai_consent.blocked_server"_s));
        co_return;
    }
    const quint64 epoch = m_epoch;
    // Copied out of the handler because co_await is not allowed inside a catch block, and the
    // recovery below has to wait.
    std::optional<ServerAgentException> failure;
    ServerTurnResult result;
    try {
        // Lets the server agent have read tools answered by queryResult() on this side during its
        // turn.
        result = co_await serverAgent().handle(text, [this](AgentAction a) { return queryResult(std::move(a)); });
    } catch (const ServerAgentException& e) {
        failure = e;
    }
    if (epoch != m_epoch)
        co_return;
    if (!failure) {
        if (result.needsConfirm) {
            co_await prepareActionTool(result.action);
        } else {
            co_await endWithReply(result.text.isEmpty() ? aiText(u"voice_server.empty_reply"_s) : result.text);
        }
        co_return;
    }
    if (failure->failure() == ServerAgentFailure::notDeployed)
        m_serverMissingUntil = Platform::clock().now().addSecs(serverMissingSecs);
    const bool hasKey = (co_await apiKey()).has_value();
    // Reading the key suspended again, so the earlier epoch check no longer holds.
    if (epoch != m_epoch)
        co_return;
    const ServerFailureOutcome outcome = serverFailureOutcome(*failure, hasKey);
    if (outcome.fallBack) {
        co_await handleViaGroq(text, true);
        co_return;
    }
    // Drops the server conversation after a rejection, so the next command starts a fresh one.
    if (failure->failure() == ServerAgentFailure::rejected)
        serverAgent().reset();
    if (failure->failure() == ServerAgentFailure::offline) {
        // Reached only when there was no fallback to the chat service. If the text matches no
        // offline tool, the command ends with the failure message below.
        const auto answer = co_await offlineAnswer(text);
        if (epoch != m_epoch)
            co_return;
        if (answer) {
            co_await endWithReply(aiText(u"auto.offline_answer_suffix"_s, {{u"answer"_s, *answer}}));
            co_return;
        }
    }
    endWithFailure(outcome.message.value_or(failure->message()));
}

// ---- offline answers ----

QCoro::Task<std::optional<QString>> GeminiAgentService::offlineAnswer(QString text)
{
    const auto action = AgentRules::matchOfflineTool(text);
    if (!action)
        co_return std::nullopt;
    co_return co_await queryResult(*action);
}

} // namespace brovan
