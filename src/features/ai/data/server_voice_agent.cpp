/*
 * Carries on a tool-using conversation with the server's agent until it replies, proposes a write
 * or runs out of steps. handle() adds the utterance to the ServerConversation; loop() then trims
 * the history, sends it, runs the read tools through the runner and sends their results back. The
 * first write in a reply is returned to the caller without being run and stays open in the
 * history. A failed turn becomes a ServerAgentException and the history is put back. m_generation
 * is compared after waits, so a turn that outlived a reset leaves the new conversation alone.
 * Turns share one conversation and must not overlap.
 */
#include "features/ai/data/server_voice_agent.h"

#include "core/ai/ai_consent_store.h"
#include "core/l10n/localization.h"
#include "core/network/api_client.h"
#include "core/sync/apply/json_coerce.h"
#include "core/utils/enum_names.h"

#include <QJsonDocument>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QString serverAgentFailureName(ServerAgentFailure f)
{
    // Indexed by the enum's numeric value, so the names must keep the enum's order. A new failure
    // kind needs its entry at the same place, or the lookup gives a wrong name or reads past the
    // end.
    static const char* names[] = {"notDeployed", "unavailable", "quotaExceeded", "rateLimited", "rejected", "consent",
        "offline", "timeout", "auth", "other"};
    return QString::fromLatin1(names[int(f)]);
}

// toString() runs while the object is still being built and reads m_failure, so m_failure must be
// declared before m_what.
ServerAgentException::ServerAgentException(
    ServerAgentFailure failure, std::optional<int> limit, std::optional<int> used, std::exception_ptr cause)
    : m_failure(failure), m_limit(limit), m_used(used), m_cause(std::move(cause)), m_what(toString().toUtf8())
{
}

QString ServerAgentException::toString() const
{
    return u"ServerAgentException("_s + serverAgentFailureName(m_failure) + u')';
}

namespace {

// The message each failure shows, by its text key; one that is not here shows the
// general failure.
const EnumNames<ServerAgentFailure> failureMessageKeys = {{ServerAgentFailure::notDeployed, u"voice_server.unavailable_no_key"},
    {ServerAgentFailure::unavailable, u"voice_server.unavailable_no_key"},
    {ServerAgentFailure::rateLimited, u"voice_server.rate_limited"}, {ServerAgentFailure::rejected, u"voice_server.rejected"},
    {ServerAgentFailure::consent, u"ai_consent.blocked_server"}, {ServerAgentFailure::offline, u"voice_server.offline"},
    {ServerAgentFailure::timeout, u"voice_server.timeout"}, {ServerAgentFailure::auth, u"voice_server.auth"}};

} // namespace

QString ServerAgentException::message() const
{
    const Localization& l10n = Localization::instance();
    if (m_failure == ServerAgentFailure::quotaExceeded) {
        // Missing figures lean towards "nothing left": without `used` the whole limit counts as
        // used. Limit 50 and used 47 leave 3, and used 55 leaves 0 and not -5. The test for a
        // positive limit also keeps std::clamp from getting an upper bound below its lower one,
        // which is undefined.
        const int limit = m_limit.value_or(0);
        const int used = m_used.value_or(limit);
        const int remaining = limit > 0 ? std::clamp(limit - used, 0, limit) : 0;
        return l10n.t(u"voice_server.quota_exceeded"_s, {{u"used"_s, used}, {u"limit"_s, limit}, {u"remaining"_s, remaining}});
    }
    // quotaExceeded is not in the table because it was handled above with its figures.
    const QString key = enumName(failureMessageKeys, m_failure);
    return l10n.t(key.isEmpty() ? u"voice_server.failed"_s : key);
}

namespace server_voice_agent_detail {

// A whole number from a number or a numeric text, else none (also beyond an int).
std::optional<int> intOf(const QJsonValue& v)
{
    if (!v.isDouble() && !v.isString())
        return std::nullopt;
    return coerceInt32(v);
}

// Accepts a body that is still JSON text as well as one already parsed. Text that is not a JSON
// object or array comes back unchanged, and toObject() on it then gives an empty object.
QJsonValue decodedBody(const QJsonValue& body)
{
    if (body.isString()) {
        const auto doc = QJsonDocument::fromJson(body.toString().toUtf8());
        if (doc.isObject())
            return doc.object();
        if (doc.isArray())
            return doc.array();
    }
    return body;
}

// The failure code and quota figures of an error body: inside "message" first.
struct ErrorBody {
    QString code;
    std::optional<int> limit;
    std::optional<int> used;
};
ErrorBody errorBodyOf(const QJsonValue& raw)
{
    const QJsonObject o = decodedBody(raw).toObject();
    const QJsonObject inner = o.value(u"message").toObject();
    // Each figure is looked up on its own, inside "message" first and then beside it. With
    // {"message": {"code": "X", "limit": 50}, "used": 50} the limit comes from inside and `used`
    // from outside.
    auto member = [&](const QString& k) { return inner.contains(k) ? inner.value(k) : o.value(k); };
    ErrorBody e;
    // The code has no such second place: once "message" is an object, only its own code counts. If
    // "message" is plain text, the code is read beside it.
    e.code = o.value(u"message").isObject() ? inner.value(u"code").toString() : o.value(u"code").toString();
    e.limit = intOf(member(u"limit"_s));
    e.used = intOf(member(u"used"_s));
    return e;
}

} // namespace server_voice_agent_detail

// Sorts an error into one failure kind, testing consent first, then the connection kinds, then the
// status. An exception that is already sorted is returned as it is, so handle() can convert what
// send() threw without losing its kind or quota figures. The other results keep the original error
// as their cause.
ServerAgentException ServerAgentException::from(std::exception_ptr error)
{
    using namespace server_voice_agent_detail;
    try {
        std::rethrow_exception(error);
    } catch (const ServerAgentException& e) {
        return e;
    } catch (const AiConsentRequiredException&) {
        return ServerAgentException(ServerAgentFailure::consent, std::nullopt, std::nullopt, error);
    } catch (const ApiError& e) {
        // A consent refusal may be wrapped in an ApiError; it must be found before the kind is
        // examined, or it would be reported as a network or status failure.
        if (e.inner() && dynamic_cast<AiConsentRequiredException*>(e.inner().get()))
            return ServerAgentException(ServerAgentFailure::consent, std::nullopt, std::nullopt, error);
        switch (e.kind()) {
        case ApiError::Kind::ConnectionTimeout:
        case ApiError::Kind::SendTimeout:
        case ApiError::Kind::ReceiveTimeout:
            return ServerAgentException(ServerAgentFailure::timeout, std::nullopt, std::nullopt, error);
        case ApiError::Kind::ConnectionError:
            return ServerAgentException(ServerAgentFailure::offline, std::nullopt, std::nullopt, error);
        default:
            break;
        }
        // An error without a status counts as 0, matches none of the tests below and ends as
        // `other`.
        const int status = e.status().value_or(0);
        auto make = [&](ServerAgentFailure f) { return ServerAgentException(f, std::nullopt, std::nullopt, error); };
        if (status == 400)
            return make(ServerAgentFailure::rejected);
        if (status == 401 || status == 403)
            return make(ServerAgentFailure::auth);
        if (status == 404)
            return make(ServerAgentFailure::notDeployed);
        // Status 429 has two meanings here. Only the quota code in the body makes it
        // quotaExceeded, with its figures; any other 429 is a rate limit.
        if (status == 429) {
            const ErrorBody body = errorBodyOf(e.body());
            if (body.code == u"AI_QUOTA_EXCEEDED")
                return ServerAgentException(ServerAgentFailure::quotaExceeded, body.limit, body.used, error);
            return make(ServerAgentFailure::rateLimited);
        }
        if (status == 502 || status == 503 || status == 504)
            return make(ServerAgentFailure::unavailable);
        return make(ServerAgentFailure::other);
    } catch (...) {
    }
    return ServerAgentException(ServerAgentFailure::other, std::nullopt, std::nullopt, error);
}

ServerFailureOutcome serverFailureOutcome(const ServerAgentException& e, bool hasOwnKey)
{
    // With a key of the user's own, a server that has no agent to offer gives no message, only the
    // true flag. The other failures, an exhausted quota among them, show their message even when
    // there is such a key.
    if ((e.failure() == ServerAgentFailure::notDeployed || e.failure() == ServerAgentFailure::unavailable) && hasOwnKey)
        return {std::nullopt, true};
    return {e.message(), false};
}

// Checks the shape of a reply before anything is added to the history. Missing or null content is
// an empty reply, but content of another type is a failure.
ServerAgentResponse ServerAgentResponse::fromJson(const QJsonValue& raw)
{
    const QJsonValue body = server_voice_agent_detail::decodedBody(raw);
    if (!body.isObject())
        throw ServerAgentException(ServerAgentFailure::other);
    QJsonObject o = body.toObject();
    // The reply may be wrapped in "data". It is unwrapped only when there is no "content" at the
    // top, so an unwrapped reply that also has a "data" member is read as it stands.
    if (!o.contains(u"content") && o.value(u"data").isObject())
        o = o.value(u"data").toObject();
    ServerAgentResponse r;
    const QJsonValue content = o.value(u"content");
    if (!content.isUndefined() && !content.isNull()) {
        if (!content.isArray())
            throw ServerAgentException(ServerAgentFailure::other);
        // Entries that are not objects are dropped, so text(), toolUses() and the history see only
        // blocks.
        for (const QJsonValue& b : content.toArray())
            if (b.isObject())
                r.content.append(b);
    }
    // The stop reason is checked for its type and not kept. Whether a turn goes on depends on the
    // tool calls in the reply.
    const QJsonValue stop = o.value(u"stopReason");
    if (!stop.isUndefined() && !stop.isNull() && !stop.isString())
        throw ServerAgentException(ServerAgentFailure::other);
    if (o.value(u"quota").isObject()) {
        const QJsonObject q = o.value(u"quota").toObject();
        // Only a JSON number counts here; a figure sent as text gives none, unlike in an error
        // body, where intOf() reads both.
        auto num = [&](const char* k) -> std::optional<int> {
            const QJsonValue v = q.value(QLatin1String(k));
            return v.isDouble() ? coerceInt32(v) : std::nullopt;
        };
        r.quota = AgentQuota{num("limit"), num("used"), num("remaining")};
    }
    return r;
}

QString ServerAgentResponse::text() const
{
    QStringList parts;
    for (const QJsonValue& b : content) {
        const QJsonObject o = b.toObject();
        if (o.value(u"type").toString() == u"text")
            parts << o.value(u"text").toString();
    }
    return parts.join(u'\n').trimmed();
}

std::vector<AgentAction> ServerAgentResponse::toolUses() const
{
    std::vector<AgentAction> out;
    for (const QJsonValue& b : content) {
        const QJsonObject o = b.toObject();
        if (o.value(u"type").toString() != u"tool_use")
            continue;
        // A call without an id could not be answered and one without a name could not be run, so
        // the whole reply is refused. Input that is not an object becomes an empty one.
        if (!o.value(u"id").isString() || !o.value(u"name").isString())
            throw ServerAgentException(ServerAgentFailure::other);
        out.push_back({o.value(u"id").toString(), o.value(u"name").toString(), o.value(u"input").toObject()});
    }
    return out;
}

namespace server_voice_agent_detail {

// Brings both forms of content to a list of blocks, so that a block can be appended to a message
// that was stored as plain text.
QJsonArray blocksOf(const QJsonValue& content)
{
    if (content.isString())
        return QJsonArray{QJsonObject{{u"type"_s, u"text"_s}, {u"text"_s, content.toString()}}};
    return content.toArray();
}

// Tells whether the history may begin with this message. A user message made only of tool results
// may not, because the calls it answers would have been cut away before it.
bool startable(const QJsonObject& message)
{
    if (message.value(u"role").toString() != u"user")
        return false;
    const QJsonValue c = message.value(u"content");
    if (c.isString())
        return !c.toString().trimmed().isEmpty();
    for (const QJsonValue& b : c.toArray())
        if (b.toObject().value(u"type").toString() != u"tool_result")
            return true;
    return false;
}

} // namespace server_voice_agent_detail

// Closes the calls still open, then adds the text. An open call must get its result before the
// history goes on, so a missing one is filled in as an error.
void ServerConversation::addUserText(const QString& text)
{
    using namespace server_voice_agent_detail;
    if (!m_openToolUseIds.isEmpty()) {
        // A write left unanswered counts as cancelled.
        for (const QString& id : QStringList(m_openToolUseIds))
            if (!m_results.contains(id))
                m_results.insert(id,
                    QJsonObject{{u"type"_s, u"tool_result"_s}, {u"tool_use_id"_s, id}, {u"content"_s, u"বাতিল হয়েছে"_s},
                        {u"is_error"_s, true}});
        flushResults();
    }
    const QJsonObject textBlock{{u"type"_s, u"text"_s}, {u"text"_s, text}};
    // Two user messages in a row are joined into one. After the flush above the last message is
    // the user's, so with write w1 open the outcome is a single message holding the result for w1
    // and then the text. The same happens after an empty reply, which adds no message.
    if (!m_messages.isEmpty() && m_messages.last().toObject().value(u"role").toString() == u"user") {
        QJsonArray blocks = blocksOf(m_messages.last().toObject().value(u"content"));
        blocks.append(textBlock);
        m_messages.removeLast();
        m_messages.append(QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, blocks}});
    } else {
        m_messages.append(QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, text}});
    }
}

void ServerConversation::addAssistant(const QJsonArray& blocks)
{
    m_results.clear();
    // An empty reply is not stored, so the history gets no assistant message without content.
    if (blocks.isEmpty()) {
        m_openToolUseIds.clear();
        return;
    }
    // QJsonArray is a value: this copy shares nothing the caller can change.
    const QJsonArray copy = blocks;
    m_messages.append(QJsonObject{{u"role"_s, u"assistant"_s}, {u"content"_s, copy}});
    // The open ids are listed in the order of the blocks, which is also the order flushResults()
    // sends the results in.
    m_openToolUseIds.clear();
    for (const QJsonValue& b : copy) {
        const QJsonObject o = b.toObject();
        if (o.value(u"type").toString() == u"tool_use")
            m_openToolUseIds << o.value(u"id").toString();
    }
}

// Holds each result back until every open call has one, then adds them as one message. With a and
// b open, a's result waits and b's triggers the flush. False means the id is not open: unknown,
// answered and flushed already, or closed by a new utterance.
bool ServerConversation::addToolResult(const QString& id, const QString& text, bool isError)
{
    if (!m_openToolUseIds.contains(id))
        return false;
    QString content = text;
    // A blank result is replaced by a short text, so the agent always gets something to read. A
    // long one is cut to 3000 characters and an ellipsis is added, so 3500 characters become 3001.
    if (content.trimmed().isEmpty())
        content = u"(কোনো তথ্য নেই)"_s;
    else if (content.size() > 3000)
        content = content.left(3000) + u"…"_s;
    QJsonObject block{{u"type"_s, u"tool_result"_s}, {u"tool_use_id"_s, id}, {u"content"_s, content}};
    if (isError)
        block.insert(u"is_error"_s, true);
    m_results.insert(id, block);
    if (std::all_of(m_openToolUseIds.cbegin(), m_openToolUseIds.cend(), [&](const QString& i) { return m_results.contains(i); }))
        flushResults();
    return true;
}

void ServerConversation::flushResults()
{
    QJsonArray blocks;
    // Goes by the open ids, not by the order the results came in. Both callers make sure that each
    // id has its result before they get here.
    for (const QString& id : m_openToolUseIds)
        if (m_results.contains(id))
            blocks.append(m_results.value(id));
    m_messages.append(QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, blocks}});
    m_openToolUseIds.clear();
    m_results.clear();
}

// Measures what trim() weighs: texts, tool inputs as compact JSON, and tool results. The text
// "abc" with the input {"q":"x"} counts 3 + 9 = 12. Roles, ids and tool names are left out, so the
// figure is below the size of the request.
int ServerConversation::charsOf(const QJsonObject& message)
{
    const QJsonValue c = message.value(u"content");
    if (c.isString())
        return int(c.toString().size());
    int n = 0;
    for (const QJsonValue& bv : c.toArray()) {
        const QJsonObject b = bv.toObject();
        const QString type = b.value(u"type").toString();
        if (type == u"text") {
            n += int(b.value(u"text").toString().size());
        } else if (type == u"tool_use") {
            n += int(QString::fromUtf8(QJsonDocument(b.value(u"input").toObject()).toJson(QJsonDocument::Compact)).size());
        } else if (type == u"tool_result") {
            const QJsonValue rc = b.value(u"content");
            if (rc.isString())
                n += int(rc.toString().size());
            else
                for (const QJsonValue& item : rc.toArray())
                    n += int(item.toObject().value(u"text").toString().size());
        }
    }
    return n;
}

int ServerConversation::totalChars() const
{
    int n = 0;
    for (const QJsonValue& m : m_messages)
        n += charsOf(m.toObject());
    return n;
}

// Drops whole exchanges from the front until both limits hold. Each pass removes at least one
// message, so the loop ends. It expects no open calls, which holds in loop(): it starts after
// addUserText() has closed them and repeats only when each call of the last reply was answered.
void ServerConversation::trim()
{
    using namespace server_voice_agent_detail;
    while (m_messages.size() > maxMessages || totalChars() > maxChars) {
        int cut = -1;
        // Starts at 1 because a cut at 0 would remove nothing.
        for (int i = 1; i < m_messages.size(); ++i) {
            if (startable(m_messages.at(i).toObject())) {
                cut = i;
                break;
            }
        }
        // No later message can start the history, so it stays as it is, over the limit. Cutting
        // elsewhere would leave results without their calls.
        if (cut < 0)
            return;
        for (int i = 0; i < cut; ++i)
            m_messages.removeFirst();
        const QJsonValue c = m_messages.first().toObject().value(u"content");
        // The new first message may still hold results for calls that were just removed. Of
        // [result, text] only the text is kept, and startable() has made sure that at least one
        // such block is there.
        if (c.isArray()) {
            QJsonArray kept;
            for (const QJsonValue& b : c.toArray())
                if (b.toObject().value(u"type").toString() != u"tool_result")
                    kept.append(b);
            m_messages.replace(0, QJsonObject{{u"role"_s, u"user"_s}, {u"content"_s, kept}});
        }
    }
}

// Messages, open ids and results belong together and are set back together. With only the messages
// restored, an id could be open whose call is no longer in the history.
void ServerConversation::restore(const Snapshot& s)
{
    m_openToolUseIds = s.openToolUseIds;
    m_messages = s.messages;
    m_results = s.results;
}

void ServerConversation::clear()
{
    m_messages = {};
    m_openToolUseIds.clear();
    m_results.clear();
}

// Posts the history with the tool definitions and reads the reply. Network errors are sorted by
// ServerAgentException::from(), while a reply of the wrong shape is thrown as `other` by
// fromJson(), so callers meet one type for both.
QCoro::Task<ServerAgentResponse> ServerVoiceAgent::send(QJsonArray messages)
{
    ApiRequest request;
    request.method = "POST";
    request.path = u"/ai/agent"_s;
    request.json = QJsonObject{{u"messages"_s, messages}, {u"tools"_s, VoiceAgentTools::definitions()}};
    request.receiveTimeoutMs = receiveTimeoutMs;
    std::exception_ptr failure;
    ApiResponse response;
    try {
        response = co_await ApiClient::instance().send(std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        throw ServerAgentException::from(failure);
    co_return ServerAgentResponse::fromJson(response.body);
}

QCoro::Task<ServerTurnResult> ServerVoiceAgent::handle(QString text, ReadToolRunner runner)
{
    // The snapshot is taken before addUserText(), which may cancel an open write. If the turn
    // fails, that write is open again and can still be answered.
    const ServerConversation::Snapshot before = m_conversation.snapshot();
    const quint64 generation = m_generation;
    m_conversation.addUserText(text);
    std::exception_ptr failure;
    ServerTurnResult result;
    try {
        result = co_await loop(std::move(runner), generation);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The utterance leaves no trace: the next one starts from the same history. After
        // a reset that history is gone, and stays gone (another user's, another company's).
        if (generation == m_generation)
            m_conversation.restore(before);
        throw ServerAgentException::from(failure);
    }
    co_return result;
}

// One pass is one request. It ends the turn when the reply has no tool call or holds a write; with
// reads alone, their results are in the history by the end of the pass and the next request
// carries them.
QCoro::Task<ServerTurnResult> ServerVoiceAgent::loop(ReadToolRunner runner, quint64 generation)
{
    QString answer;
    for (int step = 0; step < maxSteps; ++step) {
        m_conversation.trim();
        const ServerAgentResponse reply = co_await send(m_conversation.messages());
        // The reset happened during the wait: the reply's text is still returned, but the history
        // and the quota now belong to a newer conversation and stay untouched.
        if (generation != m_generation)
            co_return ServerTurnResult{false, reply.text(), {}};
        if (reply.quota)
            m_lastQuota = reply.quota;
        // Read before the reply is stored, so a malformed call throws before it enters the
        // history.
        const std::vector<AgentAction> uses = reply.toolUses();
        m_conversation.addAssistant(reply.content);
        if (uses.empty())
            co_return ServerTurnResult{false, reply.text(), {}};
        QStringList readResults;
        std::optional<AgentAction> firstWrite;
        std::vector<AgentAction> extraWrites;
        // Writes are sorted out before any read runs. Only the first can be handed over, since a
        // turn result carries a single action.
        for (const AgentAction& use : uses) {
            if (VoiceAgentTools::isWrite(use.name)) {
                if (!firstWrite)
                    firstWrite = use;
                else
                    extraWrites.push_back(use);
            }
        }
        for (const AgentAction& use : uses) {
            if (VoiceAgentTools::isWrite(use.name))
                continue;
            if (!VoiceAgentTools::isKnown(use.name)) {
                // The agent is told that the tool doesn't exist and can try another in the next
                // pass. This text is not put into readResults, so it is not part of the answer.
                m_conversation.addToolResult(use.id, VoiceAgentTools::unknownToolResult(use.name), true);
                continue;
            }
            QString result;
            bool isError = false;
            std::exception_ptr readFailure;
            try {
                result = co_await runner(use);
            } catch (...) {
                readFailure = std::current_exception();
            }
            // A failed read doesn't end the turn. Its failure text goes back to the agent as an
            // error result, and the agent can word a reply from it.
            if (readFailure) {
                result = u"তথ্য পড়া যায়নি: "_s + failureText(readFailure);
                isError = true;
            }
            readResults << result;
            // The runner may have waited long enough for a reset, so the generation is compared
            // again before the result is stored.
            if (generation != m_generation)
                co_return ServerTurnResult{false, readResults.join(u' '), {}};
            m_conversation.addToolResult(use.id, result, isError);
        }
        // The reads are answered by now and the extra writes are refused here, which leaves the
        // first write as the one open call. With read r1 and writes w1 and w2, r1 is run, w2 gets
        // an error and w1 is returned. Its result comes through addToolResult(), or the next
        // utterance cancels it.
        if (firstWrite) {
            for (const AgentAction& extra : extraWrites)
                m_conversation.addToolResult(extra.id, u"একবারে একটি কাজ করা যায় — আগেরটি শেষ হলে আবার বলুন।"_s, true);
            co_return ServerTurnResult{true, QString(), *firstWrite};
        }
        // Kept for the case that the steps run out: the results of the last pass then serve as the
        // answer, since the agent has not worded one.
        answer = readResults.join(u' ');
    }
    co_return ServerTurnResult{false, answer, {}};
}

} // namespace brovan
