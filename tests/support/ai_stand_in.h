#pragma once

// The assistant's outside services played on a loopback server: a strict
// chat-completions endpoint, the cloud and the web voice, and the company server's
// "/api/ai/agent". Answers are queued by the test (or the demo); every request is kept.
#include "support/test_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace brovan::test {

// Whether the last user message of an agent request is written in Bengali script.
bool standInAgentAsksInBengali(const QJsonObject& body);

class AiStandIn {
public:
    // Installs the routes on the server (its other routes stay as they are).
    explicit AiStandIn(TestServer& server);
    // Keeps every request's body for the test to read; a long-running server turns it off.
    bool keepRequests = true;

    // --- chat completions ("/openai/v1/chat/completions") ---
    // The key the endpoint accepts (401 for any other), and that every assistant
    // "tool_calls" has its "tool" replies before the next message (400 otherwise).
    std::string chatKey = "gsk-test";
    void queueChat(ScriptedResponse r);
    // An answer whose message is plain content.
    void queueChatContent(const QString& content);
    // An answer whose message calls these tools: each {"id", "name", "arguments"}.
    void queueChatToolCalls(const QJsonArray& calls);
    // A 429 with its "retry-after" header (none when empty).
    void queueChatRateLimit(const std::string& retryAfter);
    std::vector<QJsonObject> chatBodies() const;
    // Why strict checks refused a request, in order ("unanswered tool call X").
    std::vector<std::string> chatRefusals() const;

    // --- voices ---
    // Cloud voice: the MP3 it answers with as Base64 "audioContent", or a status.
    QByteArray cloudAudio = "cloud-mp3";
    int cloudStatus = 200;
    // Web voice: one queued answer per chunk in order, then 200 "web-mp3".
    void queueWebVoice(ScriptedResponse r);
    std::vector<std::string> webChunks() const; // the "q" of each request
    int cloudRequests() const;
    std::vector<std::string> cloudKeys() const;

    // --- the server's agent ("/api/ai/agent") ---
    void queueAgent(ScriptedResponse r);
    // A reply {"data": {"content": blocks}} (the envelope the server sends).
    void queueAgentBlocks(const QJsonArray& blocks);
    std::vector<QJsonObject> agentBodies() const;

    static QJsonObject textBlock(const QString& text);
    static QJsonObject toolUse(const QString& id, const QString& name, const QJsonObject& input);

private:
    ScriptedResponse chat(const RecordedRequest& r);
    ScriptedResponse cloud(const RecordedRequest& r);
    ScriptedResponse web(const RecordedRequest& r);
    ScriptedResponse agent(const RecordedRequest& r);

    mutable std::mutex m_lock;
    std::deque<ScriptedResponse> m_chat;
    std::vector<QJsonObject> m_chatBodies;
    std::vector<std::string> m_refusals;
    std::deque<ScriptedResponse> m_web;
    std::vector<std::string> m_webChunks;
    std::vector<std::string> m_cloudKeys;
    std::deque<ScriptedResponse> m_agent;
    std::vector<QJsonObject> m_agentBodies;
};

} // namespace brovan::test
