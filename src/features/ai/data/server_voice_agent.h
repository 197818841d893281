#pragma once

#include "features/ai/domain/agent_rules.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace brovan {

// Why a turn of the server's agent failed; each has its user message.
enum class ServerAgentFailure { notDeployed, unavailable, quotaExceeded, rateLimited, rejected, consent, offline, timeout, auth, other };
QString serverAgentFailureName(ServerAgentFailure f);

// Every failure of a server-agent turn arrives as one of these.
class ServerAgentException : public std::exception {
public:
    explicit ServerAgentException(ServerAgentFailure failure, std::optional<int> limit = std::nullopt,
        std::optional<int> used = std::nullopt, std::exception_ptr cause = nullptr);
    // The error as one of these (an existing one is returned unchanged).
    static ServerAgentException from(std::exception_ptr error);

    ServerAgentFailure failure() const { return m_failure; }
    std::optional<int> limit() const { return m_limit; }
    std::optional<int> used() const { return m_used; }
    std::exception_ptr cause() const { return m_cause; }
    // The translated user text of the failure.
    QString message() const;
    // "ServerAgentException(<failure>)".
    QString toString() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    ServerAgentFailure m_failure;
    std::optional<int> m_limit;
    std::optional<int> m_used;
    std::exception_ptr m_cause;
    QByteArray m_what;
};

// (message, fall back to the chat service): a missing or unavailable server agent
// hands the utterance to the chat service when the user has a key of their own.
struct ServerFailureOutcome {
    std::optional<QString> message;
    bool fallBack = false;
};
ServerFailureOutcome serverFailureOutcome(const ServerAgentException& e, bool hasOwnKey);

struct AgentQuota {
    std::optional<int> limit;
    std::optional<int> used;
    std::optional<int> remaining;
};

// The parsed answer of "/ai/agent".
struct ServerAgentResponse {
    QJsonArray content;
    std::optional<AgentQuota> quota;
    // Throws ServerAgentException(other) for a reply of the wrong shape.
    static ServerAgentResponse fromJson(const QJsonValue& body);
    // The text blocks joined by line breaks, trimmed.
    QString text() const;
    // One action per tool-use block; throws ServerAgentException(other) for a block
    // without a text id or name.
    std::vector<AgentAction> toolUses() const;
};

// The conversation with the server's agent in content blocks: the results of one
// assistant message travel together in the next user message, and the history sent is
// trimmed so that no tool result is left without its tool use.
class ServerConversation {
public:
    int maxMessages = 30;
    int maxChars = 18000;

    struct Snapshot {
        QStringList openToolUseIds;
        QJsonArray messages;
        QHash<QString, QJsonObject> results;
    };

    void addUserText(const QString& text);
    void addAssistant(const QJsonArray& blocks);
    // False when the id is not waiting here (nothing changes).
    bool addToolResult(const QString& id, const QString& text, bool isError);
    void trim();
    static int charsOf(const QJsonObject& message);
    int totalChars() const;
    Snapshot snapshot() const { return {m_openToolUseIds, m_messages, m_results}; }
    void restore(const Snapshot& s);
    void clear();

    const QJsonArray& messages() const { return m_messages; }
    const QStringList& openToolUseIds() const { return m_openToolUseIds; }
    bool isWaitingFor(const QString& id) const { return m_openToolUseIds.contains(id); }

private:
    void flushResults();
    QJsonArray m_messages;
    QStringList m_openToolUseIds;
    QHash<QString, QJsonObject> m_results;
};

// One turn's outcome: an answer to speak, or a write waiting for the user.
struct ServerTurnResult {
    bool needsConfirm = false;
    QString text; // the answer (ServerReply)
    AgentAction action; // the write (ServerNeedsConfirm)
};

// Runs a read tool and gives its result sentence.
using ReadToolRunner = std::function<QCoro::Task<QString>(AgentAction)>;

// One user turn against "/ai/agent": up to six requests, read tools run here, the first
// write handed back for confirmation. A failed turn leaves the conversation as it was.
class ServerVoiceAgent {
public:
    static constexpr int maxSteps = 6;
    static constexpr int receiveTimeoutMs = 60000;

    // A reset while the turn runs ends it where it is: it adds nothing to the emptied
    // conversation, restores nothing into it and asks the server nothing more.
    QCoro::Task<ServerTurnResult> handle(QString text, ReadToolRunner runner);
    void reset()
    {
        m_conversation.clear();
        ++m_generation;
    }
    ServerConversation& conversation() { return m_conversation; }
    const std::optional<AgentQuota>& lastQuota() const { return m_lastQuota; }

    // One request (ServerAgentApi.send); fails only with ServerAgentException.
    static QCoro::Task<ServerAgentResponse> send(QJsonArray messages);

private:
    QCoro::Task<ServerTurnResult> loop(ReadToolRunner runner, quint64 generation);
    ServerConversation m_conversation;
    // Bumped by every reset: a turn begun before it leaves the conversation alone.
    quint64 m_generation = 0;
    std::optional<AgentQuota> m_lastQuota;
};

} // namespace brovan
