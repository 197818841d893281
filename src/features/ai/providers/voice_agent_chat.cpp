#include "features/ai/providers/voice_agent_service.h"

#include "core/network/api_error.h"
#include "features/ai/data/agent_http_client.h"
#include "features/ai/data/server_voice_agent.h"
#include "features/ai/providers/voice_agent_detail.h"
#include "platform/secure_storage.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QSet>

#include <chrono>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace voice_agent_detail;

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
    const quint64 epoch = m_epoch;
    const auto key = co_await apiKey();
    if (epoch != m_epoch)
        co_return; // the text is the last session's: it goes into no history of the next
    if (!key) {
        endWithFailure(aiText(u"voice_server.unavailable_no_key"_s));
        co_return;
    }
    if (m_history.isEmpty())
        m_history.append(QJsonObject{{u"role"_s, u"system"_s}, {u"content"_s, systemPrompt()}});
    m_history.append(QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, text}});
    std::exception_ptr failure;
    try {
        const QJsonObject reply = co_await chat(*key);
        if (epoch != m_epoch)
            co_return;
        const QJsonArray calls = reply.value(u"tool_calls").toArray();
        if (calls.isEmpty()) {
            co_await endWithAnswer(reply.value(u"content").toString());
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
            // A change of company while it read: the turn is over, and what it still
            // carries (another read, a write to confirm, the next request) is not the
            // next session's.
            if (epoch != m_epoch)
                co_return;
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
        co_await endWithAnswer(answer);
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
        const auto answer = co_await offlineAnswer(text);
        if (epoch != m_epoch)
            co_return;
        if (answer) {
            if (!m_history.isEmpty() && m_history.last().toObject().value(u"role").toString() == u"user")
                m_history.removeLast();
            co_await endWithReply(aiText(u"auto.offline_answer_suffix"_s, {{u"answer"_s, *answer}}));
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
    const quint64 epoch = m_epoch;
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
        // Signed out or switched meanwhile: the conversation is the last session's and is
        // not sent again; the caller drops the turn.
        if (epoch != m_epoch)
            co_return QJsonObject();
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

} // namespace brovan
