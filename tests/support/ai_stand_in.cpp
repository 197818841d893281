/*
 * Plays four HTTP services on a test server, answering from scripts that a test queues beforehand.
 * The constructor binds one private handler to each route; a handler takes the shared mutex,
 * records the request if `keepRequests` is on, and replies. Chat, web voice and agent replies come
 * from the front of their own queue, or from a built-in default once it is empty, while the cloud
 * voice answers from `cloudStatus` and `cloudAudio`. The queue helpers wrap plain values in the
 * JSON envelope of the service and pass them on to `queueChat` or `queueAgent`, which do the
 * locking.
 */
#include "support/ai_stand_in.h"

#include <QJsonDocument>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

// The handlers capture a bare `this`, so this object must stay alive for as long as the server can
// still call the routes.
AiStandIn::AiStandIn(TestServer& server)
{
    server.on("POST", "/openai/v1/chat/completions", [this](const RecordedRequest& r) { return chat(r); });
    server.on("POST", "/v1/text:synthesize", [this](const RecordedRequest& r) { return cloud(r); });
    server.on("GET", "/translate_tts", [this](const RecordedRequest& r) { return web(r); });
    server.on("POST", "/api/ai/agent", [this](const RecordedRequest& r) { return agent(r); });
}

QJsonObject AiStandIn::textBlock(const QString& text)
{
    return {{u"type"_s, u"text"_s}, {u"text"_s, text}};
}

QJsonObject AiStandIn::toolUse(const QString& id, const QString& name, const QJsonObject& input)
{
    return {{u"type"_s, u"tool_use"_s}, {u"id"_s, id}, {u"name"_s, name}, {u"input"_s, input}};
}

void AiStandIn::queueChat(ScriptedResponse r)
{
    std::lock_guard g(m_lock);
    m_chat.push_back(std::move(r));
}

void AiStandIn::queueChatContent(const QString& content)
{
    // `queueChat` takes `m_lock` itself and the mutex is not recursive, so the helpers that build
    // on it must not hold the lock.
    queueChat(ScriptedResponse::json(QJsonObject{{u"choices"_s,
        QJsonArray{QJsonObject{{u"message"_s, QJsonObject{{u"role"_s, u"assistant"_s}, {u"content"_s, content}}}}}}}));
}

void AiStandIn::queueChatToolCalls(const QJsonArray& calls)
{
    QJsonArray toolCalls;
    for (const QJsonValue& c : calls) {
        const QJsonObject o = c.toObject();
        // The values are forwarded as given, so the caller supplies "arguments" in the very form
        // the client is meant to parse. A key missing from the call is left out here too, since
        // inserting an undefined value adds nothing.
        toolCalls.append(QJsonObject{{u"id"_s, o.value(u"id")}, {u"type"_s, u"function"_s},
            {u"function"_s, QJsonObject{{u"name"_s, o.value(u"name")}, {u"arguments"_s, o.value(u"arguments")}}}});
    }
    // The default-constructed value is JSON null: a message that only calls tools has a null
    // "content", and a client has to cope with that.
    queueChat(ScriptedResponse::json(QJsonObject{{u"choices"_s,
        QJsonArray{QJsonObject{{u"message"_s,
            QJsonObject{{u"role"_s, u"assistant"_s}, {u"content"_s, QJsonValue()}, {u"tool_calls"_s, toolCalls}}}}}}}));
}

void AiStandIn::queueChatRateLimit(const std::string& retryAfter)
{
    ScriptedResponse r = ScriptedResponse::json(429, QJsonObject{{u"error"_s, QJsonObject{{u"message"_s, u"Rate limit reached"_s}}}});
    if (!retryAfter.empty())
        r.headers.push_back({"retry-after", retryAfter});
    queueChat(r);
}

std::vector<QJsonObject> AiStandIn::chatBodies() const
{
    // The copy is made under the lock, so the caller's list does not change while server threads
    // go on recording.
    std::lock_guard g(m_lock);
    return m_chatBodies;
}

std::vector<std::string> AiStandIn::chatRefusals() const
{
    std::lock_guard g(m_lock);
    return m_refusals;
}

ScriptedResponse AiStandIn::chat(const RecordedRequest& r)
{
    std::lock_guard g(m_lock);
    const QJsonObject body = r.json().object();
    // Recorded ahead of the checks, so `chatBodies` also holds the requests that are refused
    // below.
    if (keepRequests)
        m_chatBodies.push_back(body);
    // Runs with `m_lock` already held by `chat`, so it must not lock again. Refusals are noted
    // even when `keepRequests` is off.
    auto refuse = [&](int status, const std::string& why) {
        m_refusals.push_back(why);
        return ScriptedResponse::json(
            status, QJsonObject{{u"error"_s, QJsonObject{{u"message"_s, QString::fromStdString(why)}}}});
    };
    if (r.header("authorization") != u"Bearer "_s + QString::fromStdString(chatKey))
        return refuse(401, "invalid api key");
    // Every tool call needs its reply before anything else is said.
    const QJsonArray messages = body.value(u"messages").toArray();
    // For each message with tool calls, gathers the ids answered directly after it and compares.
    // With calls a and b followed by a "tool" reply for a and then a user message, the set is {a}
    // and the request fails with "unanswered tool call b".
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const QJsonObject m = messages.at(i).toObject();
        if (!m.contains(u"tool_calls"))
            continue;
        QSet<QString> replies;
        for (qsizetype j = i + 1; j < messages.size(); ++j) {
            const QJsonObject n = messages.at(j).toObject();
            // The first message of another role ends the run, so a reply that comes later does not
            // count.
            if (n.value(u"role").toString() != u"tool")
                break;
            replies.insert(n.value(u"tool_call_id").toString());
        }
        for (const QJsonValue& call : m.value(u"tool_calls").toArray()) {
            const QString id = call.toObject().value(u"id").toString();
            if (!replies.contains(id))
                return refuse(400, "unanswered tool call " + id.toStdString());
        }
    }
    // An empty "tools" array passes; a missing one does not. A body that is no JSON object reads
    // as empty and ends here as well.
    if (!body.value(u"tools").isArray() || body.value(u"model").toString().isEmpty())
        return refuse(400, "model and tools are required");
    if (m_chat.empty())
        return ScriptedResponse::json(QJsonObject{{u"choices"_s,
            QJsonArray{QJsonObject{{u"message"_s, QJsonObject{{u"role"_s, u"assistant"_s}, {u"content"_s, u"ঠিক আছে"_s}}}}}}});
    // Reached only by requests that passed the checks, so a refused request uses up no queued
    // answer.
    ScriptedResponse next = m_chat.front();
    m_chat.pop_front();
    return next;
}

ScriptedResponse AiStandIn::cloud(const RecordedRequest& r)
{
    std::lock_guard g(m_lock);
    // The key is recorded but not compared with anything; a denial comes from `cloudStatus` alone,
    // and denied requests are recorded too.
    if (keepRequests)
        m_cloudKeys.push_back(r.param("key").toStdString());
    if (cloudStatus != 200)
        return ScriptedResponse::json(cloudStatus, QJsonObject{{u"error"_s, QJsonObject{{u"message"_s, u"denied"_s}}}});
    return ScriptedResponse::json(QJsonObject{{u"audioContent"_s, QString::fromLatin1(cloudAudio.toBase64())}});
}

int AiStandIn::cloudRequests() const
{
    std::lock_guard g(m_lock);
    // Derived from the recorded keys, so requests that arrive while `keepRequests` is off are not
    // counted.
    return int(m_cloudKeys.size());
}

std::vector<std::string> AiStandIn::cloudKeys() const
{
    std::lock_guard g(m_lock);
    return m_cloudKeys;
}

void AiStandIn::queueWebVoice(ScriptedResponse r)
{
    std::lock_guard g(m_lock);
    m_web.push_back(std::move(r));
}

std::vector<std::string> AiStandIn::webChunks() const
{
    std::lock_guard g(m_lock);
    return m_webChunks;
}

ScriptedResponse AiStandIn::web(const RecordedRequest& r)
{
    std::lock_guard g(m_lock);
    if (keepRequests)
        m_webChunks.push_back(r.param("q").toStdString());
    // An empty queue means success, so a test queues only the answers that should differ, in the
    // order the chunks arrive.
    if (m_web.empty())
        return ScriptedResponse::text(200, "web-mp3", "audio/mpeg");
    ScriptedResponse next = m_web.front();
    m_web.pop_front();
    return next;
}

void AiStandIn::queueAgent(ScriptedResponse r)
{
    std::lock_guard g(m_lock);
    m_agent.push_back(std::move(r));
}

void AiStandIn::queueAgentBlocks(const QJsonArray& blocks)
{
    queueAgent(ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"content"_s, blocks}}}}));
}

std::vector<QJsonObject> AiStandIn::agentBodies() const
{
    std::lock_guard g(m_lock);
    return m_agentBodies;
}

// Whether the last user message's text is written in Bengali script.
bool standInAgentAsksInBengali(const QJsonObject& body)
{
    const QJsonArray messages = body.value(u"messages"_s).toArray();
    // Walks backwards to the newest user message that has text. User messages without any, such as
    // ones holding only tool results, are passed over.
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        const QJsonObject m = messages.at(i).toObject();
        if (m.value(u"role"_s).toString() != u"user"_s)
            continue;
        QString text;
        const QJsonValue c = m.value(u"content"_s);
        if (c.isString())
            text = c.toString();
        // `toArray` gives an empty array for a string, so only one of the two content forms adds
        // text.
        for (const QJsonValue& b : c.toArray())
            text += b.toObject().value(u"text"_s).toString();
        if (text.trimmed().isEmpty())
            continue;
        // One character of the Bengali block (U+0980 to U+09FF) is enough: "PDF আছে?" counts as
        // Bengali, "PDF?" does not.
        for (const QChar ch : text)
            if (ch.unicode() >= 0x0980 && ch.unicode() <= 0x09FF)
                return true;
        return false;
    }
    // With no user text at all the answer defaults to Bengali.
    return true;
}

ScriptedResponse AiStandIn::agent(const RecordedRequest& r)
{
    std::lock_guard g(m_lock);
    if (keepRequests)
        m_agentBodies.push_back(r.json().object());
    // `textBlock` and the script check touch no shared state, so they can run under the lock held
    // here.
    if (m_agent.empty()) {
        // The default reply answers in the script of the user's last words, as the
        // server's model does: a Bengali question gets a Bengali answer.
        const QString reply = standInAgentAsksInBengali(r.json().object())
            ? u"আমি সার্ভারের সহকারী। কী জানতে চান?"_s
            : u"I am the server's assistant. What would you like to know?"_s;
        return ScriptedResponse::json(QJsonObject{{u"data"_s,
            QJsonObject{{u"content"_s, QJsonArray{textBlock(reply)}}, {u"stopReason"_s, u"end_turn"_s}}}});
    }
    ScriptedResponse next = m_agent.front();
    m_agent.pop_front();
    return next;
}

} // namespace brovan::test
