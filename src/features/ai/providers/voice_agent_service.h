#pragma once

#include "core/ai/ai_consent_store.h"
#include "core/utils/cpp_owned_singleton.h"
#include "features/ai/domain/agent_rules.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace brovan {

class AgentHttpClient;
class AudioPlayer;
class ServerVoiceAgent;
class SpeechRecognizer;

// What the assistant's overlay shows.
struct AgentState {
    bool isListening = false;
    bool isProcessing = false;
    bool isSpeaking = false;
    QString recognizedText;
    QString agentResponse;
    std::optional<QString> errorMessage;
    std::optional<AgentAction> pendingAction;
    std::optional<QString> pendingConfirmationMessage;
    bool continuousMode = false;
    QList<TranscriptTurn> transcript; // oldest first, at most 20
};

enum class VoiceAgentProvider { groq, server };

// The voice assistant behind the overlay (QML singleton `VoiceAgent`): one per process,
// so its conversation, transcript, pending action and continuous mode outlive the
// overlay. A command goes to the company server's agent or to the chat-completions
// service with the user's own key; read tools answer from the local database at once,
// a write waits for the user's confirmation (the next command or a button); every answer
// is spoken. A change of company (the database reset or reopened) empties it.
class GeminiAgentService final : public QObject, public CppOwnedSingleton<GeminiAgentService> {
    Q_OBJECT
    QML_NAMED_ELEMENT(VoiceAgent)
    QML_SINGLETON
    Q_PROPERTY(bool isListening READ isListening NOTIFY stateChanged)
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY stateChanged)
    Q_PROPERTY(bool isSpeaking READ isSpeaking NOTIFY stateChanged)
    Q_PROPERTY(QString recognizedText READ recognizedText NOTIFY stateChanged)
    Q_PROPERTY(QString agentResponse READ agentResponse NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(bool hasPendingAction READ hasPendingAction NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap pendingAction READ pendingActionMap NOTIFY stateChanged)
    Q_PROPERTY(QString pendingConfirmationMessage READ pendingConfirmationMessage NOTIFY stateChanged)
    Q_PROPERTY(bool continuousMode READ continuousMode NOTIFY stateChanged)
    Q_PROPERTY(QVariantList transcript READ transcriptList NOTIFY stateChanged)
    Q_PROPERTY(bool micAvailable READ micAvailable NOTIFY stateChanged)

public:
    static constexpr int transcriptLimit = 20;
    static constexpr int serverMissingSecs = 900;
    static constexpr int continueDelayMs = 500;
    static constexpr int playbackWaitMs = 20000;

    static GeminiAgentService& instance();
    ~GeminiAgentService() override;

    const AgentState& state() const { return m_state; }
    bool isListening() const { return m_state.isListening; }
    bool isProcessing() const { return m_state.isProcessing; }
    bool isSpeaking() const { return m_state.isSpeaking; }
    QString recognizedText() const { return m_state.recognizedText; }
    QString agentResponse() const { return m_state.agentResponse; }
    QString errorMessage() const { return m_state.errorMessage.value_or(QString()); }
    bool hasPendingAction() const { return m_state.pendingAction.has_value(); }
    QVariantMap pendingActionMap() const;
    QString pendingConfirmationMessage() const { return m_state.pendingConfirmationMessage.value_or(QString()); }
    bool continuousMode() const { return m_state.continuousMode; }
    QVariantList transcriptList() const;
    // False for the rest of the process once the recognizer could not start.
    static bool micAvailable();

    // The overlay's operations. The tasks never fail: every failure ends as errorMessage.
    QCoro::Task<void> startListening();
    Q_INVOKABLE void stopListening();
    QCoro::Task<void> submitTypedCommand(QString text);
    QCoro::Task<void> confirmPending();
    QCoro::Task<void> cancelPending();
    Q_INVOKABLE void resetConversation();
    Q_INVOKABLE void toggleContinuous();
    Q_INVOKABLE void stopContinuous();
    // The consent the next command needs: voiceAssistant when it goes to the chat service.
    QCoro::Task<AiConsentScope> consentScopeForNextCommand();
    // For QML: the same operations, started and left to run.
    Q_INVOKABLE void startListeningAsync();
    Q_INVOKABLE void submitTypedCommandAsync(const QString& text);
    Q_INVOKABLE void confirmPendingAsync();
    Q_INVOKABLE void cancelPendingAsync();
    // The consent scope of the next command, as `AiConsentPrompt.Scope`, through
    // `nextCommandScopeReady` (the overlay asks it before it opens).
    Q_INVOKABLE void askNextCommandScope();

    // The chat-completions history as it would be sent (tests read it).
    const QJsonArray& chatHistory() const { return m_history; }
    ServerVoiceAgent& serverAgent();
    AgentHttpClient& httpClient() { return *m_http; }
    static std::unique_ptr<AgentHttpClient> newHttpClient();
    static const QString& systemPrompt();

    // Test seams: the audio player the service makes, the waits before a retry (recorded
    // and skipped while set), and a fresh instance (micAvailable back to true).
    static void setAudioPlayerFactoryForTests(std::function<std::unique_ptr<AudioPlayer>()> factory);
    static void setRetryWaitForTests(std::function<void(int ms)> record);
    static void resetForTests();
    AudioPlayer& audioPlayer() { return *m_player; }

signals:
    void nextCommandScopeReady(int scope);
    void stateChanged();

private:
    GeminiAgentService();
    void publish() { emit stateChanged(); }
    void clearPending();
    void addTranscript(bool isUser, const QString& text);
    void onCompanyChanged();

    // Each runs one step of a command; failures that escape are caught by guarded().
    QCoro::Task<void> processUserCommand(QString text);
    QCoro::Task<void> handleCommand(QString text);
    QCoro::Task<void> guarded(std::function<QCoro::Task<void>()> work);
    void endWithFailure(const QString& message);
    // The command ends with `text` spoken.
    QCoro::Task<void> endWithReply(QString text);
    // The command ends with the assistant's answer, kept in the conversation and spoken;
    // an empty one ends it silently.
    QCoro::Task<void> endWithAnswer(QString answer);
    QCoro::Task<std::optional<VoiceAgentProvider>> chooseProvider();
    bool serverKnownMissing() const;
    QCoro::Task<std::optional<QString>> apiKey();
    QCoro::Task<void> handleViaServer(QString text);
    QCoro::Task<void> handleViaGroq(QString text, bool fallback);
    QCoro::Task<QJsonObject> chat(QString key);
    void closeToolCall(const QString& id, const QString& text, bool isError = false);
    void closeOpenToolCalls(const QString& text);
    QCoro::Task<QString> queryResult(AgentAction action);
    QString readable(std::exception_ptr failure) const;
    bool roleAllows(const QString& tool) const;
    bool writeAllowed(const QString& tool) const;
    QCoro::Task<void> prepareActionTool(AgentAction action);
    QCoro::Task<void> refuse(QString id, QString toolResult, QString spokenKey);
    QCoro::Task<void> executeActionTool(AgentAction action);
    QCoro::Task<std::optional<QString>> offlineAnswer(QString text);
    QCoro::Task<void> speak(QString text);
    QCoro::Task<void> speakOnce(QString text);
    QCoro::Task<bool> speakCloud(QString text);
    QCoro::Task<bool> waitForPlayback();
    void maybeContinueListening();
    void initTts();
    QCoro::Task<void> waitBeforeRetry(int ms);

    AgentState m_state;
    SpeechRecognizer* m_recognizer = nullptr;
    std::unique_ptr<AudioPlayer> m_player;
    std::unique_ptr<AgentHttpClient> m_http;
    QJsonArray m_history;
    bool m_busy = false;
    bool m_executing = false;
    std::optional<QDateTime> m_serverMissingUntil;
    std::unique_ptr<ServerVoiceAgent> m_server;
    // Bumped by a change of company: work begun before it publishes nothing after it.
    quint64 m_epoch = 0;
    // Pieces the player failed to play, so a wait can tell a failure from a completion.
    quint64 m_playbackFailures = 0;
    // The signed-in user the agent's state belongs to.
    std::optional<QString> m_userId;
    QString m_dbFile;
};

} // namespace brovan
