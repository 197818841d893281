#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace brovan {

// One tool call of a brain: the call's id ("" for the offline matcher's), the tool's
// name and its decoded arguments.
struct AgentAction {
    QString id;
    QString name;
    QJsonObject input;
    bool operator==(const AgentAction&) const = default;
};

// One line of the assistant's transcript.
struct TranscriptTurn {
    bool isUser = false;
    QString content;
    bool operator==(const TranscriptTurn&) const = default;
};

// One line of a spoken sale: the product as said and its quantity.
struct SaleLine {
    QString name;
    double qty = 0;
    bool operator==(const SaleLine&) const = default;
};

// The voice agent's pure rules: reading amounts and Bengali number words, sale lines,
// the permission of each tool, the offline keyword matcher, speech chunks, the retry
// wait of the chat service and the trimming of its history. No state, no I/O.
namespace AgentRules {

// A number as itself; a text by its number words ("দেড় হাজার"), else by its one number
// ("1,200 taka"), read by the reader of typed numbers; a text with figures in two places
// is none.
std::optional<double> asAmount(const QJsonValue& value);
// The ASCII and Bengali digits and points of the text read as one decimal number.
std::optional<double> digitsOnly(const QString& s);
// "এক হাজার পাঁচশো" → 1500; none when any word is no number word.
std::optional<double> bengaliWordsToNumber(const QString& s);
// An amount or quantity the assistant may record: finite, above 0 and within the cap of
// typed numbers; a number the books cannot hold exactly is refused, never rounded away.
bool recordable(double v);
// The most lines one spoken sale may have, and the longest confirmation card.
constexpr int maxSaleLines = 50;
constexpr int maxCardChars = 600;
// The readable lines of a sale's "items": a name and a quantity above 0.
std::vector<SaleLine> saleLines(const QJsonValue& value);
QJsonArray saleLinesJson(const std::vector<SaleLine>& lines);

// The user permission a tool needs ("" for none).
QString rolePermissionFor(const QString& tool);

// The arguments of a call: a map as it is, a JSON text decoded, anything else empty.
QJsonObject decodeArgs(const QJsonValue& raw);

// What an answer to a pending action says. A negation ("না", "বাতিল", "no", "cancel",
// "don't") wins over any yes-word; a yes-word counts only as a whole word ("yesterday"
// is none); anything else is a new command, and the pending action is dropped.
enum class PendingReply { confirm, refuse, other };
PendingReply replyToPending(const QString& text);
bool confirmsPending(const QString& text);
// A command that starts the conversation afresh.
bool asksReset(const QString& text);

// The read tool the offline keywords point to, or none.
std::optional<AgentAction> matchOfflineTool(const QString& text);
// The trimmed text before the first marker found past the start, else "".
QString extractBefore(const QString& text, const QStringList& markers);

// The pieces the web voice is sent in: at most 180 characters each, cut at blanks.
QStringList chunkText(const QString& text);
constexpr int chunkChars = 180;

// The wait before the one retry of a rate-limited or failing chat request, from its
// "retry-after" header: whole seconds clamped to 0.5-8 s, 1.5 s when absent or
// unreadable. None when the header holds several values (Qt joins them with ", ").
std::optional<int> retryWaitMs(const std::optional<QByteArray>& retryAfter);

// Keeps a chat history within limits: the system prompt stays, the oldest turns go,
// always cut right before a user message so that every "tool_calls" keeps its "tool"
// replies. A history without such a cut point stays as it is.
QJsonArray trimChatHistory(QJsonArray history, int maxMessages = 30, int maxChars = 18000);
int chatChars(const QJsonArray& history);

} // namespace AgentRules

// The ten tools offered to a language model; a name starting "get_" reads.
namespace VoiceAgentTools {
const QJsonArray& definitions();
// The function-calling form, built once.
const QJsonArray& openAi();
// A tool of the catalogue above; a call of any other name is answered "unknown tool".
bool isKnown(const QString& name);
// A known tool that records something (every known name not starting "get_").
bool isWrite(const QString& name);
// The error result a call of an unknown tool gets.
QString unknownToolResult(const QString& name);
} // namespace VoiceAgentTools

} // namespace brovan
