// The assistant's pure rules: amounts and Bengali number words, sale lines, the offline
// keywords, speech chunks, the chat service's retry wait and history trimming, the tool
// catalogue, and the server agent's conversation, reply and failure mapping.
#include "features/ai/ai_test_print.h"
#include "core/ai/ai_consent_store.h"
#include "core/network/api_error.h"
#include "features/ai/data/server_voice_agent.h"
#include "features/ai/domain/agent_rules.h"
#include "features/ai/domain/ai_text.h"
#include "support/language_scope.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace agent_rules_test {

// Text that does not parse gives a null document, whose object() is empty, so a typo in a literal
// shows up as missing keys in the test, not as a parse error. Text holding an array gives an empty
// object too, so tests that need an array call fromJson themselves.
QJsonObject obj(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

struct AmountCase {
    const char* text;
    // nullopt means the text names no amount at all, which is a different answer from an amount of
    // 0.
    std::optional<double> expected;
};

// Number words combine as they are read: সাড়ে adds a half to the number after it before the
// multiplier applies, so "সাড়ে তিন হাজার" is (3 + 0.5) x 1000 = 3500. A multiplier with no number
// before it counts once, and a smaller part is added on, as in 1000 + 500 = 1500. Commas are
// dropped wherever they stand, so "1,00,000" groups as well as "1,200".
TEST(AgentRules, AmountsFromWordsAndDigits)
{
    const AmountCase cases[] = {
        {"পাঁচ হাজার", 5000},
        {"দেড় হাজার", 1500},
        {"সাড়ে তিন হাজার", 3500},
        {"দুইশ", 200},
        {"এক হাজার পাঁচশো", 1500},
        {"হাজার", 1000},
        {"৫ হাজার", 5000},
        {"পাঁচ হাজার টাকা", std::nullopt}, // টাকা is no number word and there are no digits
        {"১২০০", 1200},
        {"1,200 taka", 1200},
        {"1.2.3", std::nullopt},
        {"আড়াই", 2.5},
        {"সাড়ে", 0.5},
        {"তিনশো পঞ্চাশ", 350},
        {"", std::nullopt},
        // A sign is not dropped with the other characters: a negative amount is none.
        {"-500", std::nullopt},
        {"- ৫০০ টাকা", std::nullopt},
        {"\u2212200", std::nullopt},
        {"500-", 500},
        // The figures are one number, read as any typed number: not digits run together.
        {"1e+20", std::nullopt},
        {"1e20", std::nullopt},
        {"12 34", std::nullopt},
        {"1,00,000 টাকা", 100000},
        {"৳1,250.50.", 1250.5},
        // A point before the first digit is the number's own: half, not five.
        {".5", 0.5},
        {"৳.৫০", 0.5},
        {"Tk .50", 0.5},
        {".5 কেজি", 0.5},
        {"0.5", 0.5},
        {"Tk.500", 500},
        {"1 .5", std::nullopt},
    };
    // Exact comparison is sound here because the expected values, halves included, have exact
    // binary forms.
    for (const auto& c : cases)
        EXPECT_EQ(AgentRules::asAmount(QString::fromUtf8(c.text)), c.expected) << c.text;
    // A JSON number comes back unchanged, with no rounding on the way.
    EXPECT_EQ(AgentRules::asAmount(QJsonValue(4999.99)), 4999.99);
    // A JSON bool is no amount; it must not be read as 1.
    EXPECT_EQ(AgentRules::asAmount(QJsonValue(true)), std::nullopt);
    // The one-letter form of ড় reads like the letter with its nukta.
    EXPECT_EQ(AgentRules::asAmount(u"\u09A6\u09C7\u09DC \u09B9\u09BE\u099C\u09BE\u09B0"_s), 1500);
}

// Of the five entries only two survive: the blank name, the zero quantity and the bare string are
// each dropped without spoiling the rest. Names are trimmed, and a quantity may be a number word,
// so "দুই" becomes 2.
TEST(AgentRules, SaleLinesKeepOnlyNamedPositiveLines)
{
    const auto lines = AgentRules::saleLines(QJsonDocument::fromJson(R"([
        {"product_name": " চাল ", "quantity": "দুই"}, {"product_name": "", "quantity": 3},
        {"product_name": "ডাল", "quantity": 0}, "text", {"product_name": "তেল", "quantity": 1.5}])").array());
    // This has to be an ASSERT, since the next lines index into the list.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (SaleLine{u"চাল"_s, 2}));
    EXPECT_EQ(lines[1], (SaleLine{u"তেল"_s, 1.5}));
    // Input that is not an array gives no lines instead of an error.
    EXPECT_TRUE(AgentRules::saleLines(QJsonValue(u"চাল"_s)).empty());
}

TEST(AgentRules, OfflineKeywordsPickTheReadTool)
{
    // An empty key means the row checks the tool's name alone, not its input.
    struct Case {
        QString text;
        QString tool; // "" for no answer
        QString key;
        QString value;
    };
    // Several rows hold keywords of more than one tool, so they fix the precedence: profit wins
    // over stock, a low-stock word wins even with a product named, and a "most" question wins over
    // one customer's due. A name is the text before the separate word এর, as in "Green Store", but
    // a suffix joined to the name stays, as in "করিমের". Due or stock words without a name match
    // nothing, and sales without a period mean today.
    const Case cases[] = {
        {u"আজ লাভ কত, স্টক কেমন"_s, u"get_profit_today"_s, {}, {}},
        {u"কোন পণ্যের স্টক কম"_s, u"get_low_stock"_s, {}, {}},
        {u"চালের স্টক শেষ"_s, u"get_low_stock"_s, {}, {}},
        {u"রহিমের বাকি সবচেয়ে বেশি কার"_s, u"get_top_customers"_s, {}, {}},
        {u"Green Store এর বাকি কত"_s, u"get_customer_due"_s, u"customer_name"_s, u"Green Store"_s},
        {u"করিমের পাওনা"_s, u"get_customer_due"_s, u"customer_name"_s, u"করিমের"_s},
        {u"Rice 25kg এর স্টক"_s, u"get_product_stock"_s, u"product_name"_s, u"Rice 25kg"_s},
        {u"স্টক কত আছে"_s, {}, {}, {}},
        {u"গতকাল কত বিক্রি"_s, u"get_daily_sales"_s, u"period"_s, u"yesterday"_s},
        {u"এই মাসের সেল"_s, u"get_daily_sales"_s, u"period"_s, u"this_month"_s},
        {u"বিক্রি কেমন"_s, u"get_daily_sales"_s, u"period"_s, u"today"_s},
        {u"বাকি"_s, {}, {}, {}},
        {u"হ্যালো"_s, {}, {}, {}},
    };
    for (const auto& c : cases) {
        const auto a = AgentRules::matchOfflineTool(c.text);
        if (c.tool.isEmpty()) {
            EXPECT_FALSE(a) << c.text.toStdString();
            continue;
        }
        ASSERT_TRUE(a) << c.text.toStdString();
        EXPECT_EQ(a->name, c.tool) << c.text.toStdString();
        // A call made offline has no model behind it to issue an id, so the id stays empty.
        EXPECT_EQ(a->id, u""_s);
        if (!c.key.isEmpty())
            EXPECT_EQ(a->input.value(c.key).toString(), c.value) << c.text.toStdString();
    }
}

TEST(AgentRules, ConfirmAndResetWords)
{
    EXPECT_TRUE(AgentRules::confirmsPending(u"হ্যাঁ, লিখে দাও"_s));
    EXPECT_TRUE(AgentRules::confirmsPending(u"ok yes"_s));
    EXPECT_TRUE(AgentRules::confirmsPending(u"Yes"_s)) << "a yes in any case";
    EXPECT_FALSE(AgentRules::confirmsPending(u"না"_s));
    // A negation wins over a yes-word; a yes-word counts only whole; the rest is new.
    using R = AgentRules::PendingReply;
    // The look-alikes matter most here: "yesterday" starts with "yes" and "করোনা" starts with
    // "করো", yet neither may confirm a pending write. The curly apostrophe in "don’t" must still
    // read as a negation, and the danda after "ঠিক আছে" must not hide the confirmation.
    const std::pair<QString, R> replies[] = {{u"না, বাতিল করো"_s, R::refuse}, {u"করো না"_s, R::refuse},
        {u"না না, এটা করো না"_s, R::refuse}, {u"don\u2019t do it"_s, R::refuse}, {u"Cancel"_s, R::refuse},
        {u"what were yesterday's sales?"_s, R::other}, {u"yesterday"_s, R::other}, {u"করোনা"_s, R::other},
        {u"ঠিক আছে।"_s, R::confirm}, {u"হ্যাঁ করো"_s, R::confirm}, {u"OK"_s, R::confirm}};
    for (const auto& [reply, want] : replies)
        EXPECT_EQ(AgentRules::replyToPending(reply), want) << reply.toStdString();
    EXPECT_TRUE(AgentRules::asksReset(u"রিসেট"_s));
    EXPECT_FALSE(AgentRules::asksReset(u"বিক্রি"_s));
}

TEST(AgentRules, SpeechChunksCutAtBlanks)
{
    // Exactly 180 characters still fit in one chunk, so the limit is inclusive.
    const QString exact(180, u'ক');
    EXPECT_EQ(AgentRules::chunkText(exact), QStringList{exact});
    // 100 + 1 + 80 = 181, one over the limit, so the text is cut at its blank, and the blank
    // belongs to neither chunk.
    const QString words = QString(100, u'ক') + u' ' + QString(80, u'খ'); // 181 characters
    EXPECT_EQ(AgentRules::chunkText(words), (QStringList{QString(100, u'ক'), QString(80, u'খ')}));
    const QString longWord(200, u'গ');
    // A word longer than the limit has no blank to cut at, so it stays whole as a chunk of 200
    // instead of being broken inside.
    EXPECT_EQ(AgentRules::chunkText(u"ক "_s + longWord), (QStringList{u"ক"_s, longWord}));
}

// The header's seconds become milliseconds held between 500 and 8000: 3 gives 3000, 20 is cut to
// 8000, 0 is raised to 500. A missing, blank or unreadable header falls back to 1500. The first
// huge value fits in 64 bits but its product with 1000 does not, so the limit has to be applied
// before a multiplication can wrap.
TEST(AgentRules, RetryWaitFromTheHeader)
{
    EXPECT_EQ(AgentRules::retryWaitMs(QByteArray("3")), 3000);
    EXPECT_EQ(AgentRules::retryWaitMs(QByteArray("20")), 8000);
    EXPECT_EQ(AgentRules::retryWaitMs(QByteArray("0")), 500);
    EXPECT_EQ(AgentRules::retryWaitMs(std::nullopt), 1500);
    EXPECT_EQ(AgentRules::retryWaitMs(QByteArray(" ")), 1500);
    EXPECT_EQ(AgentRules::retryWaitMs(QByteArray("soon")), 1500);
    EXPECT_EQ(AgentRules::retryWaitMs(QByteArray("3, 5")), std::nullopt) << "Qt joins repeated headers with a comma";
    // A wait too long to count in milliseconds is the longest wait, never a wrapped short one.
    for (const char* huge : {"10000000000000000", "9223372036854775807"})
        EXPECT_EQ(AgentRules::retryWaitMs(QByteArray(huge)), 8000) << huge;
}

// The assistant's whole figures: halves away from zero, no grouping, and a figure past the
// 64-bit integers written out rather than wrapped into their lowest value.
TEST(AgentRules, WholeFiguresAtAnySize)
{
    // The expected strings use Latin digits, so the language is set for the length of this test.
    test::LanguageScope language{u"en"_s};
    // -0.2 rounds to zero and must lose its sign, not show "-0". 1e20 is past the 64-bit limit of
    // about 9.22e18, and a double holds it exactly, so its digits can be compared in full.
    const std::pair<double, const char*> cases[] = {{2.5, "3"}, {-2.5, "-3"}, {-0.2, "0"}, {1234567.4, "1234567"},
        {1e20, "100000000000000000000"}, {-1e20, "-100000000000000000000"}};
    for (const auto& [v, shown] : cases)
        EXPECT_EQ(aiWhole(v), QString::fromLatin1(shown)) << v;
}

QJsonObject msg(const QString& role, const QString& content)
{
    return {{u"role"_s, role}, {u"content"_s, content}};
}

// One system message and 12 turns of three make 37 messages, over the limit of 30. Since the cut
// falls before a user message, turns are kept whole: at most nine fit beside the system message, 1
// + 9 x 3 = 28.
TEST(AgentRules, ChatHistoryIsTrimmedBeforeAUserMessage)
{
    QJsonArray h{msg(u"system"_s, u"prompt"_s)};
    for (int i = 0; i < 12; ++i) {
        h.append(msg(u"user"_s, u"q%1"_s.arg(i)));
        // The call and its reply share an id, and a reply left without its call would make the
        // history invalid for the chat service.
        h.append(QJsonObject{{u"role"_s, u"assistant"_s},
            {u"tool_calls"_s, QJsonArray{QJsonObject{{u"id"_s, u"c%1"_s.arg(i)}}}}});
        h.append(QJsonObject{{u"role"_s, u"tool"_s}, {u"tool_call_id"_s, u"c%1"_s.arg(i)}, {u"content"_s, u"r"_s}});
    }
    const QJsonArray t = AgentRules::trimChatHistory(h);
    ASSERT_LE(t.size(), 30);
    EXPECT_EQ(t.first().toObject().value(u"role").toString(), u"system"_s);
    EXPECT_EQ(t.at(1).toObject().value(u"role").toString(), u"user"_s);
    // Each kept call still has its reply right after it.
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t.at(i).toObject().contains(u"tool_calls"))
            EXPECT_EQ(t.at(i + 1).toObject().value(u"role").toString(), u"tool"_s);
    // Trimming takes from the old end, so the newest message is still the last.
    EXPECT_EQ(t.last(), h.last());

    // Characters count too; one huge turn without a later user message stays.
    QJsonArray big{msg(u"system"_s, u"p"_s), msg(u"user"_s, QString(10000, u'a')), msg(u"assistant"_s, u"x"_s),
        msg(u"user"_s, QString(9000, u'b'))};
    // Four messages are far below the count limit, so only the length of their text can force this
    // cut. The first turn goes, and the system message and the 9000-character question stay.
    const QJsonArray cut = AgentRules::trimChatHistory(big);
    EXPECT_EQ(cut.size(), 2);
    EXPECT_EQ(cut.at(1).toObject().value(u"content").toString().size(), 9000);
    // Trimming again changes nothing, because no later user message is left to cut at.
    EXPECT_EQ(AgentRules::trimChatHistory(cut), cut);
}

TEST(VoiceAgentToolsTest, CatalogueAndItsTwoForms)
{
    const QJsonArray& d = VoiceAgentTools::definitions();
    ASSERT_EQ(d.size(), 10);
    QStringList names;
    for (const QJsonValue& t : d)
        names << t.toObject().value(u"name").toString();
    // The order is part of the check: the lines below pick tools by position, first and last.
    EXPECT_EQ(names,
        (QStringList{u"get_daily_sales"_s, u"get_product_stock"_s, u"get_customer_due"_s, u"post_expense"_s,
            u"post_customer_collection"_s, u"get_top_customers"_s, u"get_low_stock"_s, u"get_profit_today"_s,
            u"create_sale"_s, u"adjust_stock"_s}));
    const QJsonArray& f = VoiceAgentTools::openAi();
    ASSERT_EQ(f.size(), 10);
    const QJsonObject fn = f.at(0).toObject().value(u"function").toObject();
    EXPECT_EQ(f.at(0).toObject().value(u"type").toString(), u"function"_s);
    // Both forms carry the same schema; only the key differs, "input_schema" in one and
    // "parameters" in the other.
    EXPECT_EQ(fn.value(u"parameters"), d.at(0).toObject().value(u"input_schema"));
    // A tool without mandatory inputs leaves the key out instead of listing an empty array.
    EXPECT_FALSE(fn.value(u"parameters").toObject().contains(u"required"));
    EXPECT_EQ(d.at(9).toObject().value(u"input_schema").toObject().value(u"required").toArray().size(), 3);
    // False from isWrite covers both a read tool and a name outside the catalogue, so a caller
    // needs isKnown to tell the two apart.
    EXPECT_FALSE(VoiceAgentTools::isWrite(u"get_low_stock"_s));
    EXPECT_TRUE(VoiceAgentTools::isWrite(u"create_sale"_s));
    EXPECT_FALSE(VoiceAgentTools::isWrite(u"delete_everything"_s)) << "not in the catalogue: no tool at all";
    EXPECT_FALSE(VoiceAgentTools::isKnown(u"delete_everything"_s));
    EXPECT_TRUE(VoiceAgentTools::isKnown(u"adjust_stock"_s));
    EXPECT_EQ(AgentRules::decodeArgs(u"{\"a\": 1}"_s), obj(R"({"a": 1})"));
    // Arguments that cannot be decoded count as no arguments, not as an error.
    EXPECT_EQ(AgentRules::decodeArgs(u"not json"_s), QJsonObject());
    EXPECT_EQ(AgentRules::decodeArgs(QJsonValue(3)), QJsonObject());
}

TEST(ServerConversationTest, ResultsTravelTogetherAndUnansweredWritesAreCancelled)
{
    ServerConversation c;
    c.addUserText(u"আজ বিক্রি কত?"_s);
    // One reply asks for a read and a write together, so the conversation has two open ids and
    // must answer both before it can go on.
    c.addAssistant(QJsonArray{obj(R"({"type":"tool_use","id":"r1","name":"get_daily_sales","input":{}})"),
        obj(R"({"type":"tool_use","id":"w1","name":"create_sale","input":{}})")});
    EXPECT_EQ(c.openToolUseIds(), (QStringList{u"r1"_s, u"w1"_s}));
    EXPECT_TRUE(c.addToolResult(u"r1"_s, u"  "_s, false));
    // A result for an id that was never asked for is refused and leaves the conversation as it
    // was.
    EXPECT_FALSE(c.addToolResult(u"zz"_s, u"x"_s, false));
    EXPECT_EQ(c.messages().size(), 2) << "nothing is flushed while the write waits";
    // The next utterance cancels the write and joins the results in one user message.
    c.addUserText(u"থাক"_s);
    ASSERT_EQ(c.messages().size(), 3);
    // The results come first, in the order of their calls, and the user's new text follows them.
    const QJsonArray blocks = c.messages().last().toObject().value(u"content").toArray();
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks[0].toObject().value(u"content").toString(), u"(কোনো তথ্য নেই)"_s);
    // A successful result leaves the flag out; it is not written as false.
    EXPECT_FALSE(blocks[0].toObject().contains(u"is_error"));
    EXPECT_EQ(blocks[1].toObject().value(u"content").toString(), u"বাতিল হয়েছে"_s);
    EXPECT_TRUE(blocks[1].toObject().value(u"is_error").toBool());
    EXPECT_EQ(blocks[2].toObject().value(u"text").toString(), u"থাক"_s);

    // An empty reply adds nothing; the next text joins the same user message.
    ServerConversation e;
    e.addUserText(u"এক"_s);
    // Because the empty reply leaves no message, the two user texts are neighbours and merge into
    // one message of two blocks, which keeps the roles alternating.
    e.addAssistant({});
    e.addUserText(u"দুই"_s);
    ASSERT_EQ(e.messages().size(), 1);
    EXPECT_EQ(e.messages().first().toObject().value(u"content").toArray().size(), 2);

    // Long results are cut to 3000 characters and an ellipsis.
    ServerConversation l;
    l.addUserText(u"x"_s);
    l.addAssistant(QJsonArray{obj(R"({"type":"tool_use","id":"a","name":"get_low_stock","input":{}})")});
    // This answers the only open call, so the results message is written at once, without waiting
    // for another user text.
    l.addToolResult(u"a"_s, QString(3001, u'z'), false);
    EXPECT_EQ(l.messages().last().toObject().value(u"content").toArray().first().toObject().value(u"content").toString(),
        QString(3000, u'z') + u"…"_s);
}

TEST(ServerConversationTest, TrimCutsAtAStartableUserMessage)
{
    ServerConversation c;
    for (int i = 0; i < 15; ++i) {
        c.addUserText(u"q%1"_s.arg(i));
        c.addAssistant(QJsonArray{QJsonObject{{u"type"_s, u"tool_use"_s}, {u"id"_s, u"t%1"_s.arg(i)},
            {u"name"_s, u"get_low_stock"_s}, {u"input"_s, QJsonObject()}}});
        c.addToolResult(u"t%1"_s.arg(i), u"r"_s, false);
    }
    // The count so far is one opening question plus two messages for each of the 15 turns, since
    // each later question joins the results before it: 31. The final reply makes 32, just over the
    // limit.
    c.addUserText(u"last"_s); // joins the results message
    c.addAssistant(QJsonArray{obj(R"({"type":"text","text":"ok"})")});
    ASSERT_GT(c.messages().size(), 30);
    c.trim();
    ASSERT_LE(c.messages().size(), 30);
    // Every user message after the first carries a tool result beside its text, so cutting at a
    // message boundary is not enough. The result whose call was cut away must be gone from the new
    // first message as well.
    const QJsonObject first = c.messages().first().toObject();
    EXPECT_EQ(first.value(u"role").toString(), u"user"_s);
    for (const QJsonValue& b : first.value(u"content").toArray())
        EXPECT_NE(b.toObject().value(u"type").toString(), u"tool_result"_s) << "no result without its tool use";

    ServerConversation one;
    one.addUserText(QString(20000, u'a'));
    one.trim();
    EXPECT_EQ(one.messages().size(), 1) << "no cut point: sent unchanged";
}

TEST(ServerAgentResponseTest, EnvelopeShapesAndTextJoin)
{
    // The content may sit under "data" or at the top level. The stray 7 is skipped, and the trim
    // applies to the joined text, not to each block, so the blank before the line break survives.
    const auto r = ServerAgentResponse::fromJson(
        obj(R"({"data":{"content":[{"type":"text","text":" এক "},7,{"type":"text","text":"দুই"}],"quota":{"limit":100,"used":"x"}}})"));
    EXPECT_EQ(r.content.size(), 2);
    EXPECT_EQ(r.text(), u"এক \nদুই"_s);
    ASSERT_TRUE(r.quota);
    EXPECT_EQ(r.quota->limit, 100);
    // One unreadable figure does not discard the quota: the limit beside it is still kept.
    EXPECT_EQ(r.quota->used, std::nullopt);
    // Quota figures past an int are none, never cast (1e300 gave INT_MIN).
    const auto huge = ServerAgentResponse::fromJson(obj(R"({"content":[],"quota":{"limit":1e300,"used":3e9,"remaining":7}})"));
    ASSERT_TRUE(huge.quota);
    EXPECT_EQ(huge.quota->limit, std::nullopt);
    EXPECT_EQ(huge.quota->used, std::nullopt);
    EXPECT_EQ(huge.quota->remaining, 7);
    EXPECT_THROW(ServerAgentResponse::fromJson(QJsonDocument::fromJson("[1]").array()), ServerAgentException);
    EXPECT_THROW(ServerAgentResponse::fromJson(obj(R"({"content":"text"})")), ServerAgentException);
    // A missing stop reason is accepted by the other cases here, but one of the wrong type is an
    // error.
    EXPECT_THROW(ServerAgentResponse::fromJson(obj(R"({"content":[],"stopReason":3})")), ServerAgentException);
    // A body that arrives as JSON text is parsed first and then read like an object.
    EXPECT_EQ(ServerAgentResponse::fromJson(u"{\"content\": []}"_s).content.size(), 0);
    // The numeric id passes fromJson and is caught only when toolUses() reads the block, so
    // callers must expect that call to throw too.
    const auto bad = ServerAgentResponse::fromJson(obj(R"({"content":[{"type":"tool_use","id":5,"name":"x"}]})"));
    EXPECT_THROW(bad.toolUses(), ServerAgentException);
}

TEST(ServerAgentExceptionTest, ErrorsMapToFailures)
{
    // from() takes an exception_ptr, so each error is wrapped as it would be when caught.
    auto mapped = [](ApiError e) { return ServerAgentException::from(std::make_exception_ptr(e)); };
    // With the default empty body the status alone decides the failure.
    auto withStatus = [&](int status, const char* body = "{}") {
        ApiResponse r;
        r.status = status;
        r.body = obj(body);
        return mapped(ApiError(ApiError::Kind::BadResponse, u"HTTP"_s, r));
    };
    const std::pair<int, ServerAgentFailure> statuses[] = {{400, ServerAgentFailure::rejected}, {401, ServerAgentFailure::auth},
        {403, ServerAgentFailure::auth}, {404, ServerAgentFailure::notDeployed}, {429, ServerAgentFailure::rateLimited},
        {502, ServerAgentFailure::unavailable}, {503, ServerAgentFailure::unavailable}, {504, ServerAgentFailure::unavailable},
        {500, ServerAgentFailure::other}};
    for (const auto& [status, failure] : statuses)
        EXPECT_EQ(withStatus(status).failure(), failure) << status;
    // A spent quota and plain rate limiting share status 429; only the code in the body separates
    // them, here nested under "message".
    const auto quota = withStatus(429, R"({"message":{"code":"AI_QUOTA_EXCEEDED","limit":100,"used":100}})");
    EXPECT_EQ(quota.failure(), ServerAgentFailure::quotaExceeded);
    EXPECT_EQ(quota.limit(), 100);
    EXPECT_EQ(quota.used(), 100);
    // The code is also found at the top level, and a limit sent as text is read as a number.
    EXPECT_EQ(withStatus(429, R"({"code":"AI_QUOTA_EXCEEDED","limit":"50"})").limit(), 50);
    // Without a response there is no status, so the error's kind decides.
    EXPECT_EQ(mapped(ApiError(ApiError::Kind::ConnectionError, u"refused"_s)).failure(), ServerAgentFailure::offline);
    EXPECT_EQ(mapped(ApiError(ApiError::Kind::ReceiveTimeout, u"slow"_s)).failure(), ServerAgentFailure::timeout);
    // An exception of an unrelated type still maps to a failure instead of escaping.
    EXPECT_EQ(ServerAgentException::from(std::make_exception_ptr(std::runtime_error("x"))).failure(), ServerAgentFailure::other);
    EXPECT_EQ(ServerAgentException::from(std::make_exception_ptr(AiConsentRequiredException(AiConsentScope::serverAi))).failure(),
        ServerAgentFailure::consent);
    EXPECT_EQ(ServerAgentException(ServerAgentFailure::offline).toString(), u"ServerAgentException(offline)"_s);
    // A missing or unavailable server hands over to the chat service only with a key.
    EXPECT_TRUE(serverFailureOutcome(ServerAgentException(ServerAgentFailure::notDeployed), true).fallBack);
    EXPECT_FALSE(serverFailureOutcome(ServerAgentException(ServerAgentFailure::notDeployed), false).fallBack);
    // An auth failure does not hand over even when a key is there.
    EXPECT_FALSE(serverFailureOutcome(ServerAgentException(ServerAgentFailure::auth), true).fallBack);
}

}} // namespace brovan::agent_rules_test
