/*
 * Turns loosely written Bengali or English text and model-supplied JSON into amounts, sale lines,
 * tool choices and yes/no replies, and describes the tools a model may call. Amounts flow from
 * asAmount to bengaliWordsToNumber when a number word is present, and otherwise to
 * readTypedNumber; saleLines builds on the same path. The word tables match exact strings, so text
 * has to pass through foldNukta before it is looked up. Tool names tie the parts together:
 * definitions() is the source for openAi(), isKnown() and isWrite(), while rolePermissionFor() and
 * matchOfflineTool() repeat the names by hand. Nothing here keeps state between calls beyond
 * constant tables.
 */
#include "features/ai/domain/agent_rules.h"

#include "core/utils/typed_number.h"

#include <QHash>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace agent_rules_words {

// Look-ups compare whole strings, so a new entry containing ড়, ঢ় or য় has to be stored as
// letter plus nukta, or folded input will not find it.
const QList<QPair<QString, double>>& numberWords()
{
    static const QList<QPair<QString, double>> w{{u"শূন্য"_s, 0}, {u"এক"_s, 1}, {u"একটা"_s, 1}, {u"দুই"_s, 2},
        {u"দুটা"_s, 2}, {u"দুটো"_s, 2}, {u"তিন"_s, 3}, {u"চার"_s, 4}, {u"পাঁচ"_s, 5}, {u"ছয়"_s, 6}, {u"সাত"_s, 7},
        {u"আট"_s, 8}, {u"নয়"_s, 9}, {u"দশ"_s, 10}, {u"এগারো"_s, 11}, {u"বারো"_s, 12}, {u"তেরো"_s, 13},
        {u"চৌদ্দ"_s, 14}, {u"পনেরো"_s, 15}, {u"ষোল"_s, 16}, {u"সতেরো"_s, 17}, {u"আঠারো"_s, 18}, {u"উনিশ"_s, 19},
        {u"বিশ"_s, 20}, {u"পঁচিশ"_s, 25}, {u"ত্রিশ"_s, 30}, {u"চল্লিশ"_s, 40}, {u"পঞ্চাশ"_s, 50}, {u"ষাট"_s, 60},
        {u"সত্তর"_s, 70}, {u"আশি"_s, 80}, {u"নব্বই"_s, 90}};
    return w;
}
// In this order: a word is tried as an ending in the order given.
const QList<QPair<QString, double>>& multiplierWords()
{
    static const QList<QPair<QString, double>> w{{u"হাজার"_s, 1000}, {u"লাখ"_s, 100000}, {u"লক্ষ"_s, 100000},
        {u"কোটি"_s, 10000000}, {u"শত"_s, 100}, {u"শো"_s, 100}, {u"শ"_s, 100}};
    return w;
}
// These stand alone or before a multiplier: দেড় হাজার and the joined দেড়শ give 1500 and 150.
const QList<QPair<QString, double>>& fractionWords()
{
    static const QList<QPair<QString, double>> w{{u"দেড়"_s, 1.5}, {u"আড়াই"_s, 2.5}, {u"সোয়া"_s, 1.25}};
    return w;
}
// Kept out of the tables because it has no value of its own: it adds 0.5 to the number that
// follows, so সাড়ে তিন is 3.5.
const QString& halfWord()
{
    static const QString w = u"সাড়ে"_s;
    return w;
}

// A plain linear search; an empty result means the word is not in the table, which keeps শূন্য (0)
// distinct from an unknown word.
std::optional<double> lookUp(const QList<QPair<QString, double>>& table, const QString& word)
{
    for (const auto& [w, v] : table)
        if (w == word)
            return v;
    return std::nullopt;
}

// Keyboards and recognisers write ড়, ঢ় and য় either as one letter or as the letter and
// its nukta; the tables hold the second form.
QString foldNukta(QString s)
{
    s.replace(QChar(0x09DC), u"\u09A1\u09BC"_s);
    s.replace(QChar(0x09DD), u"\u09A2\u09BC"_s);
    s.replace(QChar(0x09DF), u"\u09AF\u09BC"_s);
    return s;
}

} // namespace agent_rules_words

namespace AgentRules {

using namespace agent_rules_words;

// Skips every character that is not a Bengali digit, an ASCII digit or a point, so "১২০টি" gives
// 120. Two points, as in "1.2.3", make the conversion fail and give nothing. Because the skipping
// is so lenient, bengaliWordsToNumber also checks the whole token against a pattern before using
// the result.
std::optional<double> digitsOnly(const QString& s)
{
    QString out;
    for (const QChar ch : s) {
        const ushort u = ch.unicode();
        if (u >= 0x09E6 && u <= 0x09EF)
            out += QChar(u'0' + (u - 0x09E6));
        else if ((u >= u'0' && u <= u'9') || u == u'.')
            out += ch;
    }
    if (out.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = out.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Adds up tokens from left to right: current holds the number still waiting for a multiplier,
// total the groups already closed. For দুই হাজার পাঁচশ, current becomes 2, হাজার moves 2000 into
// total, and পাঁচশ splits into 5 and 100, giving 2500. One token that cannot be read makes the
// whole text no number.
std::optional<double> bengaliWordsToNumber(const QString& text)
{
    static const QRegularExpression blanks(u"\\s+"_s);
    // The Bengali range is spelled out because \d matches only ASCII digits unless Unicode
    // properties are switched on.
    static const QRegularExpression digitsPattern(u"^[\\d০-৯.]+$"_s);
    const QStringList tokens = foldNukta(text).split(blanks, Qt::SkipEmptyParts);
    if (tokens.isEmpty())
        return std::nullopt;
    double total = 0;
    double current = 0;
    bool half = false;
    for (const QString& t : tokens) {
        // Only remembered here; the half is added to the next token that has a value, before any
        // multiplier, so সাড়ে তিন হাজার is 3.5 times 1000, or 3500.
        if (t == halfWord()) {
            half = true;
            continue;
        }
        std::optional<double> value;
        std::optional<double> multiplier;
        const auto digits = digitsOnly(t);
        const auto asMultiplier = lookUp(multiplierWords(), t);
        // The pattern keeps out mixed tokens such as "500x", which digitsOnly alone would read as
        // 500.
        if (digits && digitsPattern.match(t).hasMatch()) {
            value = digits;
        } else if (auto simple = lookUp(fractionWords(), t).has_value() ? lookUp(fractionWords(), t) : lookUp(numberWords(), t);
                   simple && !asMultiplier) {
            value = simple;
        } else if (asMultiplier) {
            multiplier = asMultiplier;
        } else {
            // Endings are tried only after the whole word was looked up. বিশ (20) also ends in শ,
            // but the rest of it is no number, so splitting it first would reject a valid word.
            for (const auto& [word, factor] : multiplierWords()) {
                if (word.size() < t.size() && t.endsWith(word)) {
                    const QString stem = t.left(t.size() - word.size());
                    const auto stemValue = lookUp(fractionWords(), stem).has_value() ? lookUp(fractionWords(), stem)
                                                                                     : lookUp(numberWords(), stem);
                    if (stemValue) {
                        value = stemValue;
                        multiplier = factor;
                    }
                    // The first ending that fits decides, even when its stem is unknown; value and
                    // multiplier then stay empty and the function returns nothing.
                    break;
                }
            }
        }
        if (!value && !multiplier)
            return std::nullopt;
        if (half && value) {
            *value += 0.5;
            half = false;
        }
        // Values without a multiplier are summed, so neighbouring numbers add up until a
        // multiplier or the end of the text closes the group.
        if (!multiplier) {
            current += *value;
        } else {
            // A joined token such as পাঁচশ brings its own value; a multiplier standing alone uses
            // what has gathered in current, or 1 when there is nothing, so a bare হাজার is 1000.
            if (value)
                current = *value;
            else if (current == 0)
                current = 1;
            total += current * *multiplier;
            current = 0;
        }
    }
    // The half is still pending here if no valued token followed it, so সাড়ে alone gives 0.5.
    total += current + (half ? 0.5 : 0);
    // Zero counts as no number, so শূন্য gives an empty result and not 0.
    if (total > 0)
        return total;
    return std::nullopt;
}

// Reads a JSON number or a text as an amount. An empty result means unreadable, but a JSON number
// is returned as it is, zero and negative values included, so callers have to check the range
// themselves, as saleLines does and recordable allows.
std::optional<double> asAmount(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double v = value.toDouble();
        // A non-finite number becomes 0 and not empty; saleLines then drops the line and
        // recordable answers false.
        return std::isfinite(v) ? std::optional<double>(v) : std::optional<double>(0.0);
    }
    if (!value.isString())
        return std::nullopt;
    const QString s = foldNukta(value.toString().trimmed().toLower());
    if (s.isEmpty())
        return std::nullopt;
    // Reading digits alone would turn "-500" into 500: a signed text is no amount here.
    static const QRegularExpression minusBeforeDigits(u"[-\u2212]\\s*[\\d\u09E6-\u09EF.]"_s);
    // The minus may stand anywhere in front of a figure, so a range such as "10-20" is refused as
    // well. This has to come before the figures are picked out, since their pattern leaves the
    // sign behind.
    if (s.contains(minusBeforeDigits))
        return std::nullopt;
    // A substring test, so it can fire inside an unrelated word: চার্জ contains চার. It only
    // decides whether the word reader is tried.
    bool hasWord = s.contains(halfWord());
    for (const auto* table : {&numberWords(), &multiplierWords(), &fractionWords()})
        for (const auto& [w, v] : *table)
            hasWord = hasWord || s.contains(w);
    // A failed word reading is not final: "চার্জ 500" cannot be read as words, so it falls through
    // to the figures and the run "500" is used.
    if (hasWord) {
        if (auto words = bengaliWordsToNumber(s))
            return words;
    }
    // The figures are one number, read as every typed number is ("1,200 taka"); figures
    // in two places ("1e+20", "12 34") are no amount, not their digits run together. A
    // point before the first digit, opening the text or after a blank or the taka sign,
    // belongs to the number: ".5" is half, never 5 ("Tk.500" stays 500).
    static const QRegularExpression figures(
        u"(?:(?<![^\\s\u09F3])\\.(?=[\\d\u09E6-\u09EF]))?[\\d\u09E6-\u09EF](?:[\\d\u09E6-\u09EF,.]*[\\d\u09E6-\u09EF])?"_s);
    QRegularExpressionMatchIterator runs = figures.globalMatch(s);
    if (!runs.hasNext())
        return std::nullopt;
    // A run has to end on a digit, so the closing point in "500." is left out of it.
    const QString run = runs.next().captured();
    if (runs.hasNext())
        return std::nullopt;
    return readTypedNumber(run);
}

// NaN fails the first comparison, so it is refused together with zero and negative values.
bool recordable(double v)
{
    return v > 0 && withinTypedNumberCap(v);
}

// Entries that are not objects, have a blank name or lack a positive quantity are dropped
// silently, so the result can be shorter than the input, or empty. Repeated products stay as
// separate lines.
std::vector<SaleLine> saleLines(const QJsonValue& value)
{
    std::vector<SaleLine> out;
    if (!value.isArray())
        return out;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isObject())
            continue;
        const QJsonObject o = item.toObject();
        // Going through a variant lets a product name sent as a number, such as 7, become the text
        // "7"; toString() on the JSON value itself would give an empty string.
        const QString name = o.value(u"product_name").toVariant().toString().trimmed();
        const auto qty = asAmount(o.value(u"quantity"));
        if (!name.isEmpty() && qty && *qty > 0)
            out.push_back({name, *qty});
    }
    return out;
}

// Writes the same keys that saleLines reads, so lines it produced can be read back by it.
QJsonArray saleLinesJson(const std::vector<SaleLine>& lines)
{
    QJsonArray out;
    for (const SaleLine& l : lines)
        out.append(QJsonObject{{u"product_name"_s, l.name}, {u"quantity"_s, l.qty}});
    return out;
}

// Covers the same ten tools as VoiceAgentTools::definitions(), and the two lists have to be
// extended together. An unlisted tool gives an empty string, which a caller must not take for a
// permission key.
QString rolePermissionFor(const QString& tool)
{
    static const QHash<QString, QString> keys{{u"get_daily_sales"_s, u"reports.sales.view"_s},
        {u"get_product_stock"_s, u"reports.inventory.view"_s}, {u"get_customer_due"_s, u"reports.financial.view"_s},
        {u"get_top_customers"_s, u"reports.financial.view"_s}, {u"get_profit_today"_s, u"reports.financial.view"_s},
        {u"get_low_stock"_s, u"reports.inventory.view"_s}, {u"post_expense"_s, u"accounting.expense.manage"_s},
        {u"post_customer_collection"_s, u"accounting.payment.create"_s}, {u"create_sale"_s, u"sales.invoice.create"_s},
        {u"adjust_stock"_s, u"inventory.adjustment.create"_s}};
    return keys.value(tool);
}

// Takes arguments either as an object or as JSON text. Malformed text and JSON that is not an
// object both give an empty object, so to the caller a parse failure looks like missing fields.
QJsonObject decodeArgs(const QJsonValue& raw)
{
    if (raw.isObject())
        return raw.toObject();
    if (raw.isString() && !raw.toString().isEmpty()) {
        const auto doc = QJsonDocument::fromJson(raw.toString().toUtf8());
        return doc.isObject() ? doc.object() : QJsonObject();
    }
    return {};
}

// Sorts the user's answer to a waiting action into refuse, confirm or other. Whole words are
// compared, so a negation is not found inside a longer word.
PendingReply replyToPending(const QString& text)
{
    // Words are runs of letters, vowel signs and digits: "করো," and "করো।" are the word "করো".
    static const QRegularExpression separators(u"[^\\p{L}\\p{M}\\p{N}']+"_s);
    QString folded = foldNukta(text.toLower());
    // Keyboards often insert the curly apostrophe; without this, "don’t" would miss the straight
    // form in the list.
    folded.replace(QChar(0x2019), u'\'');
    const QStringList words = folded.split(separators, Qt::SkipEmptyParts);
    static const QStringList negations{u"না"_s, u"নাহ"_s, u"নো"_s, u"no"_s, u"not"_s, u"don't"_s, u"dont"_s,
        u"cancel"_s, u"stop"_s};
    static const QStringList yesWords{u"হ্যাঁ"_s, u"হ্যা"_s, u"হাঁ"_s, u"করো"_s, u"করুন"_s, u"yes"_s, u"ok"_s, u"okay"_s};
    // Refusals are searched through the whole text before any yes word counts: করো না contains
    // করো, yet must refuse. For বাতিল a prefix is enough, so its inflected forms refuse too.
    for (const QString& w : words)
        if (negations.contains(w) || w.startsWith(foldNukta(u"বাতিল"_s)))
            return PendingReply::refuse;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (yesWords.contains(words[i]))
            return PendingReply::confirm;
        // ঠিক confirms only when আছে follows directly; on its own it leaves the reply as other.
        if (words[i] == u"ঠিক" && i + 1 < words.size() && words[i + 1] == u"আছে")
            return PendingReply::confirm;
    }
    return PendingReply::other;
}

// False covers both a refusal and an unrelated reply; use replyToPending where the two must be
// told apart.
bool confirmsPending(const QString& text)
{
    return replyToPending(text) == PendingReply::confirm;
}

// Looks for the phrases anywhere in the text, so a longer sentence containing one also asks for a
// reset.
bool asksReset(const QString& text)
{
    return text.contains(u"নতুন কথা"_s) || text.contains(u"রিসেট"_s) || text.contains(u"নতুন করে"_s);
}

// Markers are tried in the order given, not by position, so longer ones go first: for "করিম এর
// বাকি", the marker এর বাকি leaves "করিম", while বাকি alone would leave "করিম এর". A marker at the
// very start has no name before it and is passed over.
QString extractBefore(const QString& text, const QStringList& markers)
{
    for (const QString& m : markers) {
        const qsizetype at = text.indexOf(m);
        if (at > 0)
            return text.left(at).trimmed();
    }
    return {};
}

// Picks a tool by keywords, without a model. The order matters, because specific questions share
// words with general ones: a sentence with both লাভ and বিক্রি asks for profit, and বাকি with বেশি
// asks for the top customers before a single name is tried. Only get_ tools are chosen, so no
// write can start from here.
std::optional<AgentAction> matchOfflineTool(const QString& text)
{
    const QString lower = text.toLower();
    auto has = [&](const QString& w) { return lower.contains(w); };
    auto action = [](const QString& name, QJsonObject input = {}) {
        return AgentAction{QString(), name, std::move(input)};
    };
    if (has(u"লাভ"_s))
        return action(u"get_profit_today"_s);
    if (has(u"স্টক"_s) && (has(u"কম"_s) || has(u"শেষ"_s)))
        return action(u"get_low_stock"_s);
    if (has(u"বাকি"_s) && (has(u"বেশি"_s) || has(u"সবচেয়ে"_s)))
        return action(u"get_top_customers"_s);
    if (has(u"বাকি"_s) || has(u"পাওনা"_s)) {
        // The name is cut from the original text, not the lowercased copy, so it keeps its
        // capitals. Without a name the search goes on to the later rules.
        const QString name = extractBefore(text, {u"এর বাকি"_s, u"বাকি"_s, u"এর পাওনা"_s, u"পাওনা"_s});
        if (!name.isEmpty())
            return action(u"get_customer_due"_s, {{u"customer_name"_s, name}});
    }
    if (has(u"স্টক"_s)) {
        const QString name = extractBefore(text, {u"এর স্টক"_s, u"স্টক"_s});
        if (!name.isEmpty())
            return action(u"get_product_stock"_s, {{u"product_name"_s, name}});
    }
    if (has(u"সেল"_s) || has(u"বিক্রি"_s)) {
        const QString period = has(u"গতকাল"_s) ? u"yesterday"_s : has(u"মাস"_s) ? u"this_month"_s : u"today"_s;
        return action(u"get_daily_sales"_s, {{u"period"_s, period}});
    }
    return std::nullopt;
}

// Packs whole words into pieces of up to chunkChars UTF-16 units, splitting at spaces only. A
// single word longer than that becomes an oversized piece of its own. The list is never empty.
QStringList chunkText(const QString& text)
{
    if (text.size() <= chunkChars)
        return {text};
    QStringList chunks;
    QString current;
    for (const QString& word : text.split(u' ')) {
        const QString candidate = current.isEmpty() ? word : current + u' ' + word;
        if (candidate.size() > chunkChars) {
            // Prevents an empty piece when the very first word is already too long.
            if (!current.isEmpty())
                chunks << current;
            current = word;
        } else {
            current = candidate;
        }
    }
    if (!current.isEmpty())
        chunks << current;
    // Reached when a long text consists only of spaces: no word was gathered, so the text is
    // returned whole.
    if (chunks.isEmpty())
        return {text};
    return chunks;
}

// Turns a Retry-After value into milliseconds: "3" gives 3000, "0" is raised to 500 and "120" is
// cut to 8000. Missing or unreadable values give 1500.
std::optional<int> retryWaitMs(const std::optional<QByteArray>& retryAfter)
{
    if (!retryAfter || retryAfter->trimmed().isEmpty())
        return 1500;
    // An HTTP date has a comma after the weekday, so this form gives no wait time instead of the
    // 1500 default.
    if (retryAfter->contains(','))
        return std::nullopt;
    bool ok = false;
    const qint64 seconds = retryAfter->trimmed().toLongLong(&ok);
    if (!ok)
        return 1500;
    // Bounded in seconds first: a huge figure would overflow when counted in milliseconds.
    return int(std::clamp<qint64>(std::clamp<qint64>(seconds, 0, 8) * 1000, 500, 8000));
}

// Measures a history for trimChatHistory. Content counts in UTF-16 units, but tool calls count as
// bytes of compact JSON, where a Bengali letter takes three. Content that is not a string counts
// as 0.
int chatChars(const QJsonArray& history)
{
    int n = 0;
    for (const QJsonValue& m : history) {
        const QJsonObject o = m.toObject();
        n += int(o.value(u"content").toString().size());
        if (o.contains(u"tool_calls"))
            n += int(QJsonDocument(o.value(u"tool_calls").toArray()).toJson(QJsonDocument::Compact).size());
    }
    return n;
}

// Drops the oldest exchanges until both limits hold, keeping a leading system message, which still
// counts towards them. With system, user, assistant, user, assistant and a limit of 4 messages,
// the cut falls at index 3 and three messages remain.
QJsonArray trimChatHistory(QJsonArray history, int maxMessages, int maxChars)
{
    const bool hasSystem = !history.isEmpty() && history.first().toObject().value(u"role").toString() == u"system";
    const int first = hasSystem ? 1 : 0;
    while (history.size() > maxMessages || chatChars(history) > maxChars) {
        // The cut lands right before a user message past the first kept one, so every
        // pass drops at least one message and no tool reply loses its call.
        int cut = -1;
        for (int i = first + 1; i < history.size(); ++i) {
            if (history.at(i).toObject().value(u"role").toString() == u"user") {
                cut = i;
                break;
            }
        }
        // With no later user message to cut at, the loop has to stop, so the result can still
        // exceed the limits.
        if (cut < 0)
            break;
        // Each removal shifts the rest down, so the same index is removed every time.
        for (int i = first; i < cut; ++i)
            history.removeAt(first);
    }
    return history;
}

} // namespace AgentRules

namespace VoiceAgentTools {

namespace {
// Appended to the description of each tool for which isWrite() is true; a new write tool needs it
// too.
const QString confirmNote = u" The app shows the details and asks the user to confirm on screen before it runs, so call it as soon as the details are clear."_s;

// The enum key is left out when no values are given, since an empty list would allow no value at
// all.
QJsonObject prop(const QString& type, const QString& description, const QStringList& enumValues = {})
{
    QJsonObject p{{u"type"_s, type}, {u"description"_s, description}};
    if (!enumValues.isEmpty())
        p.insert(u"enum"_s, QJsonArray::fromStringList(enumValues));
    return p;
}

QJsonObject tool(const QString& name, const QString& description, const QJsonObject& properties, const QStringList& required = {})
{
    QJsonObject schema{{u"type"_s, u"object"_s}, {u"properties"_s, properties}};
    if (!required.isEmpty())
        schema.insert(u"required"_s, QJsonArray::fromStringList(required));
    return QJsonObject{{u"name"_s, name}, {u"description"_s, description}, {u"input_schema"_s, schema}};
}
} // namespace

// Built once on the first call and then shared by reference. The argument names are a contract
// with the code that reads them: saleLines, for one, expects product_name and quantity in every
// entry of items.
const QJsonArray& definitions()
{
    static const QJsonArray tools = [] {
        const QJsonObject line{{u"type"_s, u"object"_s},
            {u"properties"_s,
                QJsonObject{{u"product_name"_s, prop(u"string"_s, u"Product being sold."_s)},
                    {u"quantity"_s, prop(u"number"_s, u"Quantity sold."_s)}}},
            {u"required"_s, QJsonArray{u"product_name"_s, u"quantity"_s}}};
        // The array's own description comes from prop(); the schema of one entry is then nested
        // under "items".
        QJsonObject items = prop(u"array"_s, u"The products being sold."_s);
        items.insert(u"items"_s, line);
        return QJsonArray{
            tool(u"get_daily_sales"_s, u"Gets total sales, cash and due for a period (today by default)."_s,
                {{u"period"_s, prop(u"string"_s, u"Which period: today, yesterday, or this_month."_s,
                                   {u"today"_s, u"yesterday"_s, u"this_month"_s})}}),
            tool(u"get_product_stock"_s, u"Finds the available stock quantity for a product."_s,
                {{u"product_name"_s, prop(u"string"_s, u"Product name in Bengali or English."_s)}}, {u"product_name"_s}),
            tool(u"get_customer_due"_s, u"Gets the total due/balance for a customer."_s,
                {{u"customer_name"_s, prop(u"string"_s, u"The name of the customer."_s)}}, {u"customer_name"_s}),
            tool(u"post_expense"_s, u"Posts an expense entry to the database."_s + confirmNote,
                {{u"amount"_s, prop(u"number"_s, u"Expense amount in taka."_s)},
                    {u"category"_s, prop(u"string"_s, u"Expense category (e.g. যাতায়াত, চা নাস্তা)."_s)},
                    {u"note"_s, prop(u"string"_s, u"A short note."_s)}},
                {u"amount"_s, u"category"_s}),
            tool(u"post_customer_collection"_s, u"Collects a due amount from a customer."_s + confirmNote,
                {{u"customer_name"_s, prop(u"string"_s, u"The customer paying the due."_s)},
                    {u"amount"_s, prop(u"number"_s, u"The amount collected in taka."_s)}},
                {u"customer_name"_s, u"amount"_s}),
            tool(u"get_top_customers"_s, u"Lists the customers who owe the most money (highest dues)."_s, {}),
            tool(u"get_low_stock"_s, u"Lists products at or below their reorder level (running low)."_s, {}),
            tool(u"get_profit_today"_s, u"Gets today's approximate profit (sales minus cost of goods)."_s, {}),
            tool(u"create_sale"_s, u"Creates a sale/invoice for one or more products to a customer."_s + confirmNote,
                {{u"items"_s, items}, {u"customer_name"_s, prop(u"string"_s, u"Customer name; omit for walk-in."_s)},
                    {u"is_cash"_s, prop(u"boolean"_s, u"true if fully paid in cash now, false for a due (credit) sale."_s)},
                    {u"paid_amount"_s, prop(u"number"_s, u"Cash received now for a partial payment; overrides is_cash."_s)}},
                {u"items"_s}),
            tool(u"adjust_stock"_s, u"Adjusts a product's stock for a correction, damage, or a physical count."_s + confirmNote,
                {{u"product_name"_s, prop(u"string"_s, u"Product to adjust."_s)},
                    {u"quantity"_s, prop(u"number"_s, u"Amount to change by, or the new stock level when direction is \"set\"."_s)},
                    {u"direction"_s, prop(u"string"_s, u"increase/decrease by quantity, or set the stock to quantity."_s,
                                      {u"increase"_s, u"decrease"_s, u"set"_s})},
                    {u"reason"_s, prop(u"string"_s, u"Optional reason: correction, damage, or count."_s)}},
                {u"product_name"_s, u"quantity"_s, u"direction"_s}),
        };
    }();
    return tools;
}

// Derived from definitions(), with input_schema passed on as parameters, so a tool added there
// appears here without further work.
const QJsonArray& openAi()
{
    static const QJsonArray tools = [] {
        QJsonArray out;
        for (const QJsonValue& d : definitions()) {
            const QJsonObject o = d.toObject();
            out.append(QJsonObject{{u"type"_s, u"function"_s},
                {u"function"_s,
                    QJsonObject{{u"name"_s, o.value(u"name")}, {u"description"_s, o.value(u"description")},
                        {u"parameters"_s, o.value(u"input_schema")}}}});
        }
        return out;
    }();
    return tools;
}

bool isKnown(const QString& name)
{
    for (const QJsonValue& d : definitions())
        if (d.toObject().value(u"name").toString() == name)
            return true;
    return false;
}

// Rests on a naming rule: a tool that only reads must start with get_, and one that changes data
// must not. An unknown name gives false as well, so false alone does not prove a read tool; check
// isKnown() first.
bool isWrite(const QString& name)
{
    return isKnown(name) && !name.startsWith(u"get_"_s);
}

// Gives a text that can stand as the tool's result, naming the tool that was not found.
QString unknownToolResult(const QString& name)
{
    return u"unknown tool: "_s + name;
}

} // namespace VoiceAgentTools

} // namespace brovan
