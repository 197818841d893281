/*
 * Encodes an ASCII string as Code 128 symbol values and turns these into bar rectangles. encode()
 * refuses what check() refuses, fills a table with the cheapest way to reach each position in each
 * code set, walks it back and appends check and stop values. layout() runs the whole chain:
 * encode(), then widths() for the bars and totalModules() for the scale. No state is kept between
 * calls.
 */
#include "core/export/code128.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace brovan {

namespace {

// Bar and space widths of the 107 symbol characters (the stop has seven elements).
constexpr std::array<const char*, 107> code128Patterns = {"212222", "222122", "222221", "121223", "121322", "131222",
    "122213", "122312", "132212", "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311",
    "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111",
    "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141", "114131", "311141",
    "411131", "211412", "211214", "211232", "2331112"};

// The values index code128Start, code128SwitchTo and the second dimension of the table in
// encode(), so their order has to match those arrays.
enum Code128Set { SetA = 0, SetB = 1, SetC = 2 };
constexpr int code128Start[3] = {103, 104, 105};
constexpr int code128SwitchTo[3] = {101, 100, 99}; // CODE A, CODE B, CODE C (same value in every set)
constexpr int code128Shift = 98;
constexpr int code128Stop = 106;

// How a node was reached. A Switch uses up no character, Char and Shift use one, Pair uses two
// digits.
enum class Code128Step { Start, Switch, Char, Shift, Pair };

// A cost of INT_MAX marks a state not reached yet, and a `fromPos` of -1 marks the start of the
// path.
struct Code128Node {
    int cost = std::numeric_limits<int>::max();
    int fromPos = -1;
    int fromSet = -1;
    Code128Step step = Code128Step::Start;
};

bool code128Digit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// In set A a TAB (9) becomes 73 and "A" (65) becomes 33; in set B "a" (97) becomes 65. The caller
// has to pick a set that holds the character: below 96 for A, 32 and above for B.
int code128CharValue(int set, int ch)
{
    if (set == SetA)
        return ch < 32 ? ch + 64 : ch - 32;
    return ch - 32;
}

} // namespace

Code128::Refusal Code128::check(const QString& value)
{
    // The length counts UTF-16 units. Both halves of a surrogate pair are above 127, so such text
    // ends as OutsideSet; a NUL character passes.
    if (value.isEmpty())
        return Refusal::Empty;
    if (value.size() > maxLength)
        return Refusal::TooLong;
    for (const QChar c : value)
        if (c.unicode() > 127)
            return Refusal::OutsideSet;
    return Refusal::None;
}

std::optional<QList<int>> Code128::encode(const QString& value)
{
    // From here on there is at least one character and each is 0 to 127, which the value
    // arithmetic below relies on.
    if (!isValid(value))
        return std::nullopt;
    const int n = int(value.size());
    // best[i][set]: the fewest symbol characters (start included) that encode the first
    // i characters and leave the symbol in that set.
    std::vector<std::array<Code128Node, 3>> best(size_t(n) + 1);
    // The start character costs 1 in each set, so the search is free to begin in any of them.
    for (int s = 0; s < 3; ++s)
        best[0][size_t(s)].cost = 1;
    // B first: among equally short symbols the ordinary set is taken.
    constexpr int order[3] = {SetB, SetA, SetC};
    // Keeps the cheaper route. On a tie the earlier offer stays, which is why the order of the
    // loops decides between equally short symbols.
    const auto relax = [&](int pos, int set, int cost, int fromPos, int fromSet, Code128Step step) {
        Code128Node& node = best[size_t(pos)][size_t(set)];
        if (cost < node.cost)
            node = Code128Node{cost, fromPos, fromSet, step};
    };
    // Steps lead only to i, i + 1 or i + 2, so once the switches at i are done its costs are final
    // and can be built on.
    for (int i = 0; i <= n; ++i) {
        // A set change at the same place (twice in a row never helps).
        std::array<Code128Node, 3> here = best[size_t(i)];
        for (int to : order)
            for (int from : order)
                if (from != to && here[size_t(from)].cost != std::numeric_limits<int>::max())
                    relax(i, to, here[size_t(from)].cost + 1, i, from, Code128Step::Switch);
        if (i == n)
            break;
        const int ch = value.at(i).unicode();
        for (int s : order) {
            // Read from the table and not from `here`, so that a set just entered by a switch
            // counts as well.
            const int cost = best[size_t(i)][size_t(s)].cost;
            if (cost == std::numeric_limits<int>::max())
                continue;
            // A shift costs two symbols and leaves the set unchanged, so for a single foreign
            // character it beats switching there and back, which costs three.
            if (s == SetA) {
                if (ch < 96)
                    relax(i + 1, SetA, cost + 1, i, s, Code128Step::Char);
                else
                    relax(i + 1, SetA, cost + 2, i, s, Code128Step::Shift);
            } else if (s == SetB) {
                if (ch >= 32)
                    relax(i + 1, SetB, cost + 1, i, s, Code128Step::Char);
                else
                    relax(i + 1, SetB, cost + 2, i, s, Code128Step::Shift);
            } else if (i + 1 < n && code128Digit(value.at(i)) && code128Digit(value.at(i + 1))) {
                relax(i + 2, SetC, cost + 1, i, s, Code128Step::Pair);
            }
        }
    }
    // Starting from B with a strict comparison, another set wins only if its symbol is shorter.
    // For "1234" set C ends at 3 (start, 12, 34) and B at 4, by a last switch out of C.
    int endSet = order[0];
    for (int s : order)
        if (best[size_t(n)][size_t(s)].cost < best[size_t(n)][size_t(endSet)].cost)
            endSet = s;

    // Walk back to the start, then write the values front to back.
    struct Taken {
        // `pos` is where the step begins reading and `set` is the set in force after it; for a
        // shift that is the unchanged set.
        int pos, set;
        Code128Step step;
        int fromSet;
    };
    QList<Taken> path;
    for (int pos = n, set = endSet;;) {
        const Code128Node& node = best[size_t(pos)][size_t(set)];
        // Only the start nodes have no predecessor. A switch at position 0 costs 2 and can't
        // replace their cost of 1.
        if (node.fromPos < 0) {
            path.prepend(Taken{pos, set, Code128Step::Start, set});
            break;
        }
        path.prepend(Taken{node.fromPos, set, node.step, node.fromSet});
        pos = node.fromPos;
        set = node.fromSet;
    }
    QList<int> symbols;
    for (const Taken& t : path) {
        switch (t.step) {
        case Code128Step::Start:
            symbols << code128Start[t.set];
            break;
        case Code128Step::Switch:
            symbols << code128SwitchTo[t.set];
            break;
        case Code128Step::Char:
            symbols << code128CharValue(t.set, value.at(t.pos).unicode());
            break;
        case Code128Step::Shift:
            // One character of the other set of A and B.
            symbols << code128Shift << code128CharValue(t.set == SetA ? SetB : SetA, value.at(t.pos).unicode());
            break;
        case Code128Step::Pair:
            symbols << (value.at(t.pos).unicode() - u'0') * 10 + (value.at(t.pos + 1).unicode() - u'0');
            break;
        }
    }
    // The start value and the first value after it both have weight 1, then the weights go up by
    // one. For "1234" the sum is 105 + 12 x 1 + 34 x 2 = 185, and 185 % 103 = 82, so the symbol is
    // 105, 12, 34, 82, 106.
    int sum = symbols.first();
    for (qsizetype k = 1; k < symbols.size(); ++k)
        sum += symbols.at(k) * int(k);
    symbols << sum % 103 << code128Stop;
    return symbols;
}

QList<int> Code128::widths(const QList<int>& symbols)
{
    QList<int> out;
    // at() throws for a value outside 0 to 106. Apart from the stop each pattern has six elements,
    // so each symbol begins with a bar.
    for (int v : symbols)
        for (const char* p = code128Patterns.at(size_t(v)); *p; ++p)
            out << (*p - '0');
    return out;
}

int Code128::totalModules(const QList<int>& symbols)
{
    // Each symbol character is 11 modules wide and the stop 13. The five values of "1234" give 20
    // + 4 x 11 + 13 = 77.
    int modules = 2 * quietModules;
    for (int w : widths(symbols))
        modules += w;
    return modules;
}

QString Code128::humanReadable(const QString& value)
{
    QString out = value;
    // Characters are replaced one for one, so the text keeps its length; DEL (127) counts as a
    // control character here.
    for (QChar& c : out)
        if (c.unicode() < 32 || c.unicode() == 127)
            c = u' ';
    return out;
}

QList<Code128Element> Code128::layout(const QString& value, const QRectF& box, bool withText, double textHeight)
{
    const auto symbols = encode(value);
    if (!symbols || box.width() <= 0 || box.height() <= 0)
        return {};
    const QList<int> w = widths(*symbols);
    // The symbol fills the box exactly, so a module can be a fraction of a unit: 77 modules in a
    // width of 154 make 2 units each.
    const double module = box.width() / totalModules(*symbols);
    // The text takes its height from the bars. If it asks for the whole box or more, the bars are
    // left with height 0.
    const double text = withText ? std::min(textHeight, box.height()) : 0.0;
    const double barHeight = box.height() - text;
    QList<Code128Element> out;
    out.reserve(w.size() + 1);
    double x = box.left() + quietModules * module;
    const double barsLeft = x;
    for (qsizetype i = 0; i < w.size(); ++i) {
        Code128Element e;
        e.rect = QRectF(x, box.top(), w.at(i) * module, barHeight);
        // The list starts with a bar and alternates, so even indexes are dark.
        e.dark = i % 2 == 0;
        out << e;
        x += w.at(i) * module;
    }
    if (withText && text > 0) {
        // Comes last in the list and spans the bars without the quiet zones.
        Code128Element t;
        t.isText = true;
        t.rect = QRectF(barsLeft, box.top() + barHeight, x - barsLeft, text);
        t.text = humanReadable(value);
        out << t;
    }
    return out;
}

} // namespace brovan
