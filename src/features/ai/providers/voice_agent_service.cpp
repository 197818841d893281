#include "features/ai/providers/voice_agent_service.h"

#include "core/access/access_control_provider.h"
#include "core/access/session_profile_store.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "features/ai/data/agent_db_repository.h"
#include "features/ai/data/agent_http_client.h"
#include "features/ai/data/ai_settings_repository.h"
#include "features/ai/data/server_voice_agent.h"
#include "platform/audio_player.h"
#include "platform/platform.h"
#include "platform/secure_storage.h"
#include "platform/speech_recognizer.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QJSEngine>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <chrono>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace voice_agent_detail {

QString aiText(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

// A figure on a confirmation card: the exact number the action records (amounts to the
// paisa, quantities to three places), grouped and in the page's digits, as the card is
// read and spoken in the page's language.
QString cardFigure(double v, int decimals = 2)
{
    return Fmt::qty(Rounding::halfUp(v, decimals));
}

bool s_micAvailable = true;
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
std::unique_ptr<GeminiAgentService>& serviceSlot()
{
    static std::unique_ptr<GeminiAgentService> s;
    return s;
}

QString textOf(const QJsonValue& v)
{
    return v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble()) : QString();
}

} // namespace voice_agent_detail

using namespace voice_agent_detail;

// ---- life ----

GeminiAgentService::GeminiAgentService()
    : m_recognizer(&speechRecognizer())
    , m_player(playerFactory() ? playerFactory()() : makeAudioPlayer())
    , m_http(newHttpClient())
{
    initTts();
    // The one agent outlives a change of company: what it holds (a pending sale, the
    // conversation about the other books) must not carry over into the new file.
    AppDatabase& db = databaseProvider();
    connect(&db, &AppDatabase::wasReset, this, &GeminiAgentService::onCompanyChanged);
    // The first opening of the process's file is no change; opening another one is.
    m_dbFile = db.filePath();
    connect(&db, &AppDatabase::opened, this, [this, &db] {
        const QString file = db.filePath();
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
        const bool hadUser = m_userId.has_value();
        m_userId = user;
        if (hadUser)
            onCompanyChanged();
    });
}

GeminiAgentService::~GeminiAgentService()
{
    m_player.reset();
}

GeminiAgentService& GeminiAgentService::instance()
{
    auto& s = serviceSlot();
    if (!s)
        s.reset(new GeminiAgentService());
    return *s;
}

GeminiAgentService* GeminiAgentService::create(QQmlEngine*, QJSEngine*)
{
    auto* s = &instance();
    QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
    return s;
}

void GeminiAgentService::resetForTests()
{
    serviceSlot().reset();
    s_micAvailable = true;
}

void GeminiAgentService::setAudioPlayerFactoryForTests(std::function<std::unique_ptr<AudioPlayer>()> factory)
{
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

ServerVoiceAgent& GeminiAgentService::serverAgent()
{
    if (!m_server)
        m_server = std::make_unique<ServerVoiceAgent>();
    return *m_server;
}

void GeminiAgentService::onCompanyChanged()
{
    ++m_epoch;
    m_recognizer->stop();
    if (m_player)
        m_player->stop();
    m_history = {};
    if (m_server)
        m_server->reset();
    m_serverMissingUntil.reset();
    m_busy = false;
    m_executing = false;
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

QCoro::Task<void> GeminiAgentService::handleCommand(QString text)
{
    m_state.isProcessing = true;
    addTranscript(true, text);
    publish();
    if (m_state.pendingAction) {
        // Only an explicit yes records; a no cancels; anything else drops the waiting
        // action and is a command of its own (a question asked meanwhile records nothing).
        const AgentRules::PendingReply reply = AgentRules::replyToPending(text);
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
        closeToolCall(m_state.pendingAction->id, u"ব্যবহারকারী বাতিল করেছেন"_s, true);
        clearPending();
        publish();
    }
    if (AgentRules::asksReset(text)) {
        resetConversation();
        m_state.isProcessing = false;
        publish();
        co_await speak(aiText(u"auto.restarted_conversation"_s));
        co_return;
    }
    const auto provider = co_await chooseProvider();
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
    return m_serverMissingUntil && Platform::clock().now() < *m_serverMissingUntil;
}

QCoro::Task<std::optional<QString>> GeminiAgentService::apiKey()
{
    const auto key = co_await AiSettingsRepository::getApiKey();
    if (!key || key->trimmed().isEmpty())
        co_return std::nullopt;
    co_return key->trimmed();
}

QCoro::Task<std::optional<VoiceAgentProvider>> GeminiAgentService::chooseProvider()
{
    const bool serverPossible = !serverKnownMissing();
    const bool hasKey = (co_await apiKey()).has_value();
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
    co_return provider == VoiceAgentProvider::groq ? AiConsentScope::voiceAssistant : AiConsentScope::serverAi;
}

void GeminiAgentService::resetConversation()
{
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
    if (!AiConsentStore::has(AiConsentScope::serverAi)) {
        endWithFailure(aiText(u"ai_consent.blocked_server"_s));
        co_return;
    }
    const quint64 epoch = m_epoch;
    std::optional<ServerAgentException> failure;
    ServerTurnResult result;
    try {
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
            m_state.isProcessing = false;
            publish();
            co_await speak(result.text.isEmpty() ? aiText(u"voice_server.empty_reply"_s) : result.text);
        }
        co_return;
    }
    if (failure->failure() == ServerAgentFailure::notDeployed)
        m_serverMissingUntil = Platform::clock().now().addSecs(serverMissingSecs);
    const bool hasKey = (co_await apiKey()).has_value();
    const ServerFailureOutcome outcome = serverFailureOutcome(*failure, hasKey);
    if (outcome.fallBack) {
        co_await handleViaGroq(text, true);
        co_return;
    }
    if (failure->failure() == ServerAgentFailure::rejected)
        serverAgent().reset();
    if (failure->failure() == ServerAgentFailure::offline) {
        if (const auto answer = co_await offlineAnswer(text)) {
            m_state.isProcessing = false;
            publish();
            co_await speak(aiText(u"auto.offline_answer_suffix"_s, {{u"answer"_s, *answer}}));
            co_return;
        }
    }
    endWithFailure(outcome.message.value_or(failure->message()));
}

// ---- the chat-completions path ----

const QString& GeminiAgentService::systemPrompt()
{
    static const QString prompt = u"You are a helpful ERP assistant for 'Brovan Business' in Bangladesh.\n"
                                  "You MUST always reply in polite Bengali (Bangla).\n"
                                  "Do NOT use markdown in your reply.\n"
                                  "If the user asks for data (sales, stock, dues, top debtors, low stock, today's profit), call the matching tool.\n"
                                  "If the user wants to post an expense, collect a due, create a sale, or adjust stock, call the tool.\n"
                                  "For create_sale, put each product and its quantity in the items list; customer, cash/credit and a partial paid_amount are optional.\n"
                                  "IMPORTANT: You only speak (no UI). Keep answers short and concise.\n"_s;
    return prompt;
}

QCoro::Task<void> GeminiAgentService::handleViaGroq(QString text, bool fallback)
{
    if (!AiConsentStore::has(AiConsentScope::voiceAssistant)) {
        const QString blocked = aiText(u"ai_consent.blocked_voice"_s);
        endWithFailure(fallback ? aiText(u"voice_server.server_unavailable"_s) + u' ' + blocked : blocked);
        co_return;
    }
    const auto key = co_await apiKey();
    if (!key) {
        endWithFailure(aiText(u"voice_server.unavailable_no_key"_s));
        co_return;
    }
    if (m_history.isEmpty())
        m_history.append(QJsonObject{{u"role"_s, u"system"_s}, {u"content"_s, systemPrompt()}});
    m_history.append(QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, text}});
    const quint64 epoch = m_epoch;
    std::exception_ptr failure;
    try {
        const QJsonObject reply = co_await chat(*key);
        if (epoch != m_epoch)
            co_return;
        const QJsonArray calls = reply.value(u"tool_calls").toArray();
        if (calls.isEmpty()) {
            const QString answer = reply.value(u"content").toString();
            m_state.isProcessing = false;
            publish();
            if (!answer.isEmpty()) {
                m_history.append(QJsonObject{{u"role"_s, u"assistant"_s}, {u"content"_s, answer}});
                co_await speak(answer);
            }
            co_return;
        }
        m_history.append(reply);
        std::vector<AgentAction> reads;
        std::vector<AgentAction> writes;
        for (const QJsonValue& cv : calls) {
            const QJsonObject call = cv.toObject();
            const QJsonObject fn = call.value(u"function").toObject();
            AgentAction a{call.value(u"id").toString(), fn.value(u"name").toString(), AgentRules::decodeArgs(fn.value(u"arguments"))};
            if (!VoiceAgentTools::isKnown(a.name))
                closeToolCall(a.id, VoiceAgentTools::unknownToolResult(a.name), true); // offered nothing, logged nowhere
            else
                (VoiceAgentTools::isWrite(a.name) ? writes : reads).push_back(std::move(a));
        }
        QStringList results;
        for (const AgentAction& r : reads) {
            const QString result = co_await queryResult(r);
            closeToolCall(r.id, result);
            results << result;
        }
        if (!writes.empty()) {
            for (size_t i = 1; i < writes.size(); ++i)
                closeToolCall(writes[i].id, u"একবারে একটি কাজ করা যায়"_s);
            co_await prepareActionTool(writes.front());
            co_return;
        }
        QString answer;
        std::exception_ptr second;
        try {
            const QJsonValue content = (co_await chat(*key)).value(u"content");
            if (content.isString())
                answer = content.toString();
        } catch (...) {
            second = std::current_exception();
        }
        if (epoch != m_epoch)
            co_return;
        if (answer.isEmpty())
            answer = results.join(u' ');
        m_state.isProcessing = false;
        publish();
        if (!answer.isEmpty()) {
            m_history.append(QJsonObject{{u"role"_s, u"assistant"_s}, {u"content"_s, answer}});
            co_await speak(answer);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || epoch != m_epoch)
        co_return;
    bool connectivity = false;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError& e) {
        connectivity = e.kind() == ApiError::Kind::ConnectionError || e.kind() == ApiError::Kind::ConnectionTimeout;
    } catch (...) {
    }
    if (connectivity) {
        if (const auto answer = co_await offlineAnswer(text)) {
            if (!m_history.isEmpty() && m_history.last().toObject().value(u"role").toString() == u"user")
                m_history.removeLast();
            m_state.isProcessing = false;
            publish();
            co_await speak(aiText(u"auto.offline_answer_suffix"_s, {{u"answer"_s, *answer}}));
            co_return;
        }
    }
    endWithFailure(readable(failure));
}

QCoro::Task<void> GeminiAgentService::waitBeforeRetry(int ms)
{
    if (retryWaitSeam()) {
        retryWaitSeam()(ms);
        co_return;
    }
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
}

QCoro::Task<QJsonObject> GeminiAgentService::chat(QString key)
{
    // Long conversations would outgrow what the service accepts.
    m_history = AgentRules::trimChatHistory(m_history);
    QUrl url = AgentHttpClient::chatBase();
    url.setPath(url.path() + u"/openai/v1/chat/completions"_s);
    const QByteArray body = QJsonDocument(QJsonObject{{u"model"_s, u"llama-3.3-70b-versatile"_s}, {u"messages"_s, m_history},
                                              {u"tools"_s, VoiceAgentTools::openAi()}})
                                .toJson(QJsonDocument::Compact);
    const QList<QPair<QByteArray, QByteArray>> headers{
        {"Authorization", "Bearer " + key.toUtf8()}, {"Content-Type", "application/json"}};
    ApiResponse response;
    for (int attempt = 0;; ++attempt) {
        std::optional<ApiError> failure;
        try {
            response = co_await m_http->send("POST", url, headers, body);
        } catch (const ApiError& e) {
            failure = e;
        }
        if (!failure)
            break;
        const int status = failure->status().value_or(0);
        if (attempt > 0 || !(status == 429 || status >= 500))
            throw *failure;
        std::optional<QByteArray> retryAfter;
        if (failure->response()) {
            for (const auto& [name, value] : failure->response()->headers)
                if (name.compare("retry-after", Qt::CaseInsensitive) == 0)
                    retryAfter = value;
        }
        const auto waitMs = AgentRules::retryWaitMs(retryAfter);
        if (!waitMs)
            throw *failure; // several "retry-after" values: no wait can be trusted
        co_await waitBeforeRetry(*waitMs);
    }
    const QJsonArray choices = response.body.toObject().value(u"choices").toArray();
    if (choices.isEmpty())
        throw std::runtime_error(aiText(u"auto.no_response_received"_s).toStdString());
    co_return choices.first().toObject().value(u"message").toObject();
}

void GeminiAgentService::closeToolCall(const QString& id, const QString& text, bool isError)
{
    if (id.isEmpty())
        return;
    if (m_server && m_server->conversation().addToolResult(id, text, isError))
        return;
    // Only a call the history still waits for: after a reset (or a change of company)
    // meanwhile, a reply without its call would make every later request invalid.
    for (qsizetype i = m_history.size() - 1; i >= 0; --i) {
        const QJsonObject m = m_history.at(i).toObject();
        if (m.value(u"role").toString() == u"tool" && m.value(u"tool_call_id").toString() == id)
            return; // answered already
        if (m.value(u"role").toString() != u"assistant" || !m.contains(u"tool_calls"))
            continue;
        for (const QJsonValue& call : m.value(u"tool_calls").toArray())
            if (call.toObject().value(u"id").toString() == id) {
                m_history.append(QJsonObject{{u"role"_s, u"tool"_s}, {u"tool_call_id"_s, id}, {u"content"_s, text}});
                return;
            }
        return; // the last calls are not this one's
    }
}

void GeminiAgentService::closeOpenToolCalls(const QString& text)
{
    if (m_server)
        for (const QString& id : QStringList(m_server->conversation().openToolUseIds()))
            m_server->conversation().addToolResult(id, text, true);
    // The chat history: every call of the last assistant message that has no reply yet.
    for (qsizetype i = m_history.size() - 1; i >= 0; --i) {
        const QJsonObject m = m_history.at(i).toObject();
        if (m.value(u"role").toString() != u"assistant" || !m.contains(u"tool_calls"))
            continue;
        QSet<QString> answered;
        for (qsizetype j = i + 1; j < m_history.size(); ++j)
            answered.insert(m_history.at(j).toObject().value(u"tool_call_id").toString());
        for (const QJsonValue& call : m.value(u"tool_calls").toArray()) {
            const QString id = call.toObject().value(u"id").toString();
            if (!id.isEmpty() && !answered.contains(id))
                m_history.append(QJsonObject{{u"role"_s, u"tool"_s}, {u"tool_call_id"_s, id}, {u"content"_s, text}});
        }
        break;
    }
}

bool GeminiAgentService::roleAllows(const QString& tool) const
{
    const QString key = AgentRules::rolePermissionFor(tool);
    return key.isEmpty() || AccessControlProvider::current().can(key);
}

QCoro::Task<QString> GeminiAgentService::queryResult(AgentAction action)
{
    if (!roleAllows(action.name) || !AiSettingsRepository::canQuerySales())
        co_return aiText(u"auto.no_permission_to_view"_s);
    const AgentDbRepository repo(databaseProvider());
    auto arg = [&](const char* name, const QString& fallback) {
        const QJsonValue v = action.input.value(QLatin1String(name));
        return v.isUndefined() || v.isNull() ? fallback : textOf(v);
    };
    if (action.name == u"get_daily_sales")
        co_return co_await repo.getDailySalesSummary(arg("period", u"today"_s));
    if (action.name == u"get_product_stock")
        co_return co_await repo.getProductStock(arg("product_name", QString()));
    if (action.name == u"get_customer_due")
        co_return co_await repo.getCustomerDue(arg("customer_name", QString()));
    if (action.name == u"get_top_customers")
        co_return co_await repo.getTopCustomers();
    if (action.name == u"get_low_stock")
        co_return co_await repo.getLowStock();
    if (action.name == u"get_profit_today")
        co_return co_await repo.getProfitToday();
    co_return QString();
}

QString GeminiAgentService::readable(std::exception_ptr failure) const
{
    try {
        std::rethrow_exception(failure);
    } catch (const AiConsentRequiredException& e) {
        return aiText(e.scope() == AiConsentScope::voiceAssistant ? u"ai_consent.blocked_voice"_s : u"ai_consent.blocked_server"_s);
    } catch (const ApiError& e) {
        if (auto* consent = dynamic_cast<AiConsentRequiredException*>(e.inner().get()))
            return aiText(consent->scope() == AiConsentScope::voiceAssistant ? u"ai_consent.blocked_voice"_s
                                                                         : u"ai_consent.blocked_server"_s);
        switch (e.kind()) {
        case ApiError::Kind::ConnectionTimeout:
        case ApiError::Kind::ReceiveTimeout:
        case ApiError::Kind::SendTimeout:
            return aiText(u"auto.server_slow_retry"_s);
        case ApiError::Kind::ConnectionError:
            return aiText(u"auto.no_internet_connection"_s);
        default:
            break;
        }
        const int status = e.status().value_or(0);
        if (status == 401 || status == 403)
            return aiText(u"auto.api_key_invalid"_s);
        if (status == 429)
            return aiText(u"auto.too_many_requests"_s);
        if (status >= 500)
            return aiText(u"auto.server_error_retry"_s);
        QJsonValue body = e.body();
        if (body.isString()) {
            const auto doc = QJsonDocument::fromJson(body.toString().toUtf8());
            if (doc.isObject())
                body = doc.object();
        }
        const QJsonValue error = body.toObject().value(u"error");
        if (error.isObject()) {
            const QJsonObject err = error.toObject();
            QStringList parts;
            if (err.contains(u"message"))
                parts << textOf(err.value(u"message"));
            const QJsonObject meta = err.value(u"metadata").toObject();
            if (meta.contains(u"provider_name"))
                parts << u"["_s + textOf(meta.value(u"provider_name")) + u"]"_s;
            if (meta.contains(u"raw"))
                parts << textOf(meta.value(u"raw"));
            if (status)
                parts << u"("_s + QString::number(status) + u")"_s;
            return parts.join(u' ');
        }
        const QString own = e.description();
        return (status ? QString::number(status) : QString()) + u' ' + (own.isEmpty() ? aiText(u"auto.network_problem"_s) : own);
    } catch (const SecureStorageFailure&) {
        return aiText(u"auth_keyring.store_failed"_s);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return aiText(u"auto.network_problem"_s);
}

// ---- write actions ----

QCoro::Task<void> GeminiAgentService::refuse(QString id, QString toolResult, QString spokenKey)
{
    closeToolCall(id, toolResult, true);
    m_state.isProcessing = false;
    clearPending();
    publish();
    co_await speak(aiText(spokenKey));
}

bool GeminiAgentService::writeAllowed(const QString& tool) const
{
    // The user's own permission first; the AI switch is read only when it holds.
    if (!AiSettingsRepository::writeSwitchFor(tool).has_value())
        return true;
    return roleAllows(tool) && AiSettingsRepository::writeSwitchFor(tool).value_or(false);
}

QCoro::Task<void> GeminiAgentService::prepareActionTool(AgentAction action)
{
    if (!writeAllowed(action.name)) {
        co_await refuse(action.id, u"অনুমতি নেই"_s, u"auto.no_permission_for_action"_s);
        co_return;
    }
    const QJsonObject& in = action.input;
    QString summary;
    if (action.name == u"create_sale") {
        auto lines = AgentRules::saleLines(in.value(u"items"));
        // Recorded as the card shows them: to the gram, as every quantity is shown.
        for (SaleLine& l : lines)
            l.qty = Rounding::halfUp(l.qty, 3);
        if (lines.empty()) {
            co_await refuse(action.id, u"পণ্য/পরিমাণ বোঝা যায়নি"_s, u"auto.could_not_understand_sale_items"_s);
            co_return;
        }
        if (int(lines.size()) > AgentRules::maxSaleLines) {
            co_await refuse(action.id, u"একবারে এত পণ্য বিক্রি করা যায় না"_s, u"auto.sale_too_many_lines"_s);
            co_return;
        }
        for (const SaleLine& l : lines)
            if (!AgentRules::recordable(l.qty)) {
                co_await refuse(action.id, u"পরিমাণ সীমার বাইরে"_s, u"auto.amount_out_of_range"_s);
                co_return;
            }
        action.input.insert(u"items"_s, AgentRules::saleLinesJson(lines));
        const QString customer = textOf(in.value(u"customer_name")).trimmed();
        const auto paid = AgentRules::asAmount(in.value(u"paid_amount"));
        if (paid && *paid != 0 && !AgentRules::recordable(*paid)) {
            co_await refuse(action.id, u"পরিমাণ সীমার বাইরে"_s, u"auto.amount_out_of_range"_s);
            co_return;
        }
        if (paid)
            action.input.insert(u"paid_amount"_s, Rounding::halfUp(*paid));
        const QString mode = paid && *paid > 0 ? aiText(u"auto.paid_amount_rest_due"_s, {{u"amount"_s, cardFigure(*paid)}})
            : in.value(u"is_cash").toBool(false) && in.value(u"is_cash").isBool() ? aiText(u"auto.in_cash"_s)
                                                                                   : aiText(u"auto.on_credit"_s);
        const QString toWhom = customer.isEmpty() ? QString() : aiText(u"auto.to_customer"_s, {{u"name"_s, customer}});
        QStringList items;
        for (const SaleLine& l : lines)
            items << cardFigure(l.qty, 3) + u' ' + l.name;
        summary = aiText(u"auto.confirm_create_sale"_s, {{u"toWhom"_s, toWhom}, {u"items"_s, items.join(u", "_s)}, {u"mode"_s, mode}});
    } else if (action.name == u"adjust_stock") {
        const QString product = textOf(in.value(u"product_name")).trimmed();
        auto qty = AgentRules::asAmount(in.value(u"quantity"));
        if (qty)
            qty = Rounding::halfUp(*qty, 3);
        const QString direction = textOf(in.value(u"direction"));
        if (product.isEmpty() || !qty || *qty < 0 || direction.isEmpty()) {
            co_await refuse(action.id, u"স্টক তথ্য বোঝা যায়নি"_s, u"auto.could_not_understand_stock"_s);
            co_return;
        }
        if (*qty != 0 && !AgentRules::recordable(*qty)) {
            co_await refuse(action.id, u"পরিমাণ সীমার বাইরে"_s, u"auto.amount_out_of_range"_s);
            co_return;
        }
        action.input.insert(u"quantity"_s, *qty); // recorded as the card shows it
        const QString noun = aiText(u"auto.stock_of_product"_s, {{u"product"_s, product}, {u"qty"_s, cardFigure(*qty, 3)}});
        const QString askKey = direction == u"set"  ? u"auto.stock_set_to"_s
            : direction == u"decrease"               ? u"auto.stock_decrease_by"_s
                                                     : u"auto.stock_increase_by"_s;
        summary = aiText(u"auto.confirm_generic_action"_s, {{u"ask"_s, aiText(askKey, {{u"noun"_s, noun}})}});
    } else {
        const auto amount = AgentRules::asAmount(in.value(u"amount"));
        if (!amount || !(Rounding::halfUp(*amount) > 0)) {
            co_await refuse(action.id, u"পরিমাণ বোঝা যায়নি"_s, u"auto.could_not_understand_amount"_s);
            co_return;
        }
        if (!AgentRules::recordable(*amount)) {
            co_await refuse(action.id, u"পরিমাণ সীমার বাইরে"_s, u"auto.amount_out_of_range"_s);
            co_return;
        }
        action.input.insert(u"amount"_s, Rounding::halfUp(*amount)); // recorded as the card shows it
        const QString emph = *amount >= 5000 ? aiText(u"auto.large_amount_warning"_s) : QString();
        if (action.name == u"post_expense")
            summary = aiText(u"auto.confirm_post_expense"_s,
                {{u"emph"_s, emph}, {u"category"_s, textOf(in.value(u"category"))}, {u"amount"_s, cardFigure(*amount)}});
        else if (action.name == u"post_customer_collection")
            summary = aiText(u"auto.confirm_post_collection"_s,
                {{u"emph"_s, emph}, {u"customer"_s, textOf(in.value(u"customer_name"))},
                    {u"amount"_s, cardFigure(*amount)}});
    }
    if (summary.size() > AgentRules::maxCardChars) {
        // A card too long to read is not one the user can say yes to.
        co_await refuse(action.id, u"বিবরণ অনেক লম্বা"_s, u"auto.sale_too_many_lines"_s);
        co_return;
    }
    m_state.pendingAction = action;
    m_state.pendingConfirmationMessage = summary;
    m_state.isProcessing = false;
    publish();
    co_await speak(summary);
}

QCoro::Task<void> GeminiAgentService::confirmPending()
{
    if (!m_state.pendingAction || m_executing)
        co_return; // at most once: a second press or a yes-word meanwhile does nothing
    const AgentAction action = *m_state.pendingAction;
    // Asked again at the moment it runs: the switch may have been turned off on the setup
    // screen, or the user's rights changed, while the action waited. Refused unlogged.
    if (!writeAllowed(action.name)) {
        co_await refuse(action.id, u"অনুমতি নেই"_s, u"auto.no_permission_for_action"_s);
        co_return;
    }
    m_executing = true;
    m_state.isProcessing = true;
    publish();
    co_await guarded([this, action]() { return executeActionTool(action); });
}

QCoro::Task<void> GeminiAgentService::executeActionTool(AgentAction action)
{
    const quint64 epoch = m_epoch;
    const AgentDbRepository repo(databaseProvider());
    const QJsonObject& in = action.input;
    auto amountOf = [&](const char* k) { return AgentRules::asAmount(in.value(QLatin1String(k))).value_or(0.0); };
    QString result;
    if (action.name == u"post_expense") {
        result = co_await repo.postExpense(textOf(in.value(u"category")), textOf(in.value(u"note")), amountOf("amount"));
    } else if (action.name == u"post_customer_collection") {
        result = co_await repo.postCustomerCollection(textOf(in.value(u"customer_name")), amountOf("amount"));
    } else if (action.name == u"create_sale") {
        const QJsonValue customer = in.value(u"customer_name");
        result = co_await repo.createSale(AgentRules::saleLines(in.value(u"items")),
            customer.isString() ? std::optional<QString>(customer.toString()) : std::nullopt,
            in.value(u"is_cash").isBool() && in.value(u"is_cash").toBool(), AgentRules::asAmount(in.value(u"paid_amount")));
    } else if (action.name == u"adjust_stock") {
        const QJsonValue reason = in.value(u"reason");
        const QJsonValue direction = in.value(u"direction");
        result = co_await repo.adjustStock(textOf(in.value(u"product_name")),
            direction.isUndefined() || direction.isNull() ? u"increase"_s : textOf(direction),
            reason.isString() ? std::optional<QString>(reason.toString()) : std::nullopt, amountOf("quantity"));
    }
    if (epoch != m_epoch)
        co_return;
    AiSettingsRepository::logActivity(action.name, result);
    closeToolCall(action.id, result);
    m_executing = false;
    m_state.isProcessing = false;
    clearPending();
    publish();
    co_await speak(result);
}

QCoro::Task<void> GeminiAgentService::cancelPending()
{
    // Too late once it runs: a "no" (or the button) then would say "cancelled" of an
    // action that is being recorded, and answer its call twice.
    if (!m_state.pendingAction || m_executing)
        co_return;
    closeToolCall(m_state.pendingAction->id, u"ব্যবহারকারী বাতিল করেছেন"_s, true);
    m_state.isProcessing = false;
    clearPending();
    publish();
    co_await speak(aiText(u"auto.cancelled_confirmation"_s));
}

// ---- offline answers ----

QCoro::Task<std::optional<QString>> GeminiAgentService::offlineAnswer(QString text)
{
    const auto action = AgentRules::matchOfflineTool(text);
    if (!action)
        co_return std::nullopt;
    co_return co_await queryResult(*action);
}

// ---- speech ----

void GeminiAgentService::initTts()
{
    connect(m_player.get(), &AudioPlayer::completed, this, [this] {
        m_state.isSpeaking = false;
        publish();
    });
    // A piece that fails to play ends its wait like one that completed, counted first
    // so the wait knows it failed.
    connect(m_player.get(), &AudioPlayer::failed, this, [this] { ++m_playbackFailures; });
    connect(m_player.get(), &AudioPlayer::failed, m_player.get(), &AudioPlayer::completed);
}

QCoro::Task<void> GeminiAgentService::speak(QString text)
{
    addTranscript(false, text);
    co_await speakOnce(text);
    maybeContinueListening();
}

QCoro::Task<bool> GeminiAgentService::waitForPlayback()
{
    // True when the piece played to its end; false after a failure or the time-out.
    const quint64 failures = m_playbackFailures;
    const auto done = co_await qCoro(m_player.get(), &AudioPlayer::completed, std::chrono::milliseconds(playbackWaitMs));
    co_return done.has_value() && failures == m_playbackFailures;
}

QCoro::Task<bool> GeminiAgentService::speakCloud(QString text)
{
    std::optional<QString> key;
    try {
        key = co_await AiSettingsRepository::getGoogleCloudTtsApiKey();
    } catch (...) {
    }
    if (!key || key->isEmpty())
        co_return false;
    QUrl url = AgentHttpClient::cloudVoiceBase();
    url.setPath(url.path() + u"/v1/text:synthesize"_s);
    url.setQuery(QUrlQuery{{u"key"_s, *key}});
    const QByteArray body = QJsonDocument(QJsonObject{{u"input"_s, QJsonObject{{u"text"_s, text}}},
                                              {u"voice"_s, QJsonObject{{u"languageCode"_s, u"bn-IN"_s}, {u"name"_s, u"bn-IN-Wavenet-A"_s}}},
                                              {u"audioConfig"_s, QJsonObject{{u"audioEncoding"_s, u"MP3"_s}}}})
                                .toJson(QJsonDocument::Compact);
    QByteArray audio;
    try {
        const ApiResponse r = co_await m_http->send("POST", url, {{"Content-Type", "application/json"}}, body);
        if (r.status == 200)
            audio = QByteArray::fromBase64(r.body.toObject().value(u"audioContent").toString().toLatin1());
    } catch (...) {
    }
    if (audio.isEmpty())
        co_return false;
    m_player->stop();
    m_player->play(audio);
    co_await waitForPlayback();
    co_return true;
}

QCoro::Task<void> GeminiAgentService::speakOnce(QString text)
{
    QPointer<GeminiAgentService> self(this);
    m_state.isSpeaking = true;
    m_state.agentResponse = text;
    publish();
    if (AiConsentStore::has(AiConsentScope::voiceAssistant)) {
        const bool spoken = co_await speakCloud(text);
        if (!self)
            co_return;
        if (!spoken) {
            for (const QString& chunk : AgentRules::chunkText(text)) {
                QUrl url = AgentHttpClient::webVoiceBase();
                url.setPath(url.path() + u"/translate_tts"_s);
                url.setQuery(QUrlQuery{{u"ie"_s, u"UTF-8"_s}, {u"client"_s, u"tw-ob"_s}, {u"tl"_s, u"bn"_s}, {u"q"_s, chunk}});
                QByteArray audio;
                bool stop = false;
                try {
                    const ApiResponse r = co_await m_http->send("GET", url, {{"User-Agent", "Mozilla/5.0"}}, {}, false);
                    if (r.status == 200)
                        audio = r.raw;
                } catch (const ApiError& e) {
                    // Another status skips the piece; a network failure ends the answer.
                    stop = e.kind() != ApiError::Kind::BadResponse;
                } catch (...) {
                    stop = true;
                }
                if (!self)
                    co_return;
                if (stop)
                    break;
                if (audio.isEmpty())
                    continue;
                m_player->stop();
                m_player->play(audio);
                const bool played = co_await waitForPlayback();
                if (!self)
                    co_return;
                if (!played)
                    break; // a piece that failed or never ended: the rest stays unspoken
            }
        }
    }
    m_state.isSpeaking = false;
    publish();
}

void GeminiAgentService::maybeContinueListening()
{
    if (!m_state.continuousMode || m_state.isProcessing)
        return;
    QTimer::singleShot(continueDelayMs, this, [this] {
        if (m_state.continuousMode && !m_state.isProcessing && !m_state.isListening && !m_state.isSpeaking)
            startListening();
    });
}

} // namespace brovan
