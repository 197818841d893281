/*
 * Finds spellings of customer areas that probably mean the same place, so they can be offered for
 * merging. It counts each trimmed spelling, folds it and extracts its numbers, then compares every
 * pair and joins those that match in a union-find forest. The joined groups of two or more are
 * sorted by use. The similarity measure is an edit distance in which swapping two neighbouring
 * letters is one edit; its work rows are passed in, so the pair loop does not allocate them anew
 * for each comparison.
 */
#include "features/contacts/presentation/area_merge_logic.h"

#include "core/utils/search_text.h"
#include "features/contacts/presentation/party_filter.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// Rows of the distance table are reused from pair to pair.
int osaDistance(const QString& a, const QString& b, std::vector<int>& prev2, std::vector<int>& prev, std::vector<int>& cur)
{
    const int m = int(a.size());
    const int n = int(b.size());
    // The zeros are placeholders: this row is read only from i = 2 on, and by then the swaps have
    // put a real row in its place.
    prev2.assign(n + 1, 0);
    prev.resize(n + 1);
    cur.resize(n + 1);
    for (int j = 0; j <= n; ++j)
        prev[j] = j;
    for (int i = 1; i <= m; ++i) {
        cur[0] = i;
        const QChar ai = a[i - 1];
        for (int j = 1; j <= n; ++j) {
            const QChar bj = b[j - 1];
            int d = std::min({cur[j - 1] + 1, prev[j] + 1, prev[j - 1] + (ai == bj ? 0 : 1)});
            // Two neighbours in swapped order cost one edit instead of two. "Mripur" against
            // "Mirpur" thus has distance 1 and similarity 1 - 1/6 = 0.83, above the limit; as two
            // substitutions it would reach only 0.67.
            if (i > 1 && j > 1 && ai == b[j - 2] && a[i - 2] == bj)
                d = std::min(d, prev2[j - 2] + 1);
            cur[j] = d;
        }
        // After both swaps `prev` is the row just filled, `prev2` the one before it, and `cur` the
        // oldest, free to be overwritten. That is why the result is read from `prev`, also when
        // `a` is empty and the loop never ran.
        std::swap(prev2, prev);
        std::swap(prev, cur);
    }
    return prev[n];
}

double areaSimilarityWith(const QString& a, const QString& b, std::vector<int>& r0, std::vector<int>& r1, std::vector<int>& r2)
{
    // Equality is tested first, so two empty texts give 1 and the division below never meets a
    // length of zero.
    if (a == b)
        return 1;
    if (a.isEmpty() || b.isEmpty())
        return 0;
    const int longer = int(std::max(a.size(), b.size()));
    return 1.0 - double(osaDistance(a, b, r0, r1, r2)) / longer;
}

// The numbers a name holds, in order and by value: "Mirpur 10" holds 10, "Road 02" and
// "রোড ২" hold 2, "Sector 3 Block 4" holds 3 and 4. Numbered places (Mirpur 1 and
// Mirpur 10, Road 2 and Road 12) are one edit apart yet different places.
QStringList numbersIn(const QString& name)
{
    QStringList out;
    QString run;
    const auto close = [&] {
        if (run.isEmpty())
            return;
        // Leading zeros go but the last digit stays: "02" becomes "2" and "00" becomes "0". The
        // number remains text, so a long run of digits cannot overflow.
        qsizetype zeros = 0;
        while (zeros + 1 < run.size() && run.at(zeros) == u'0')
            ++zeros;
        out << run.mid(zeros);
        run.clear();
    };
    for (const QChar ch : name) {
        const int d = ch.digitValue();
        if (ch.isDigit() && d >= 0)
            run += QChar(u'0' + d);
        else
            close();
    }
    // A name that ends in a digit has no later character to close its run.
    close();
    return out;
}

} // namespace

double similarity(const QString& a, const QString& b)
{
    std::vector<int> r0, r1, r2;
    return areaSimilarityWith(a, b, r0, r1, r2);
}

std::vector<AreaCluster> areaClusters(const std::vector<Customer>& contacts)
{
    std::map<QString, int> counts; // ordered by UTF-16 units
    for (const Customer& c : contacts) {
        if (!isPartyOfType(c, u"customer"_s))
            continue;
        const QString name = c.areaZone.value_or(QString()).trimmed();
        if (!name.isEmpty())
            ++counts[name];
    }
    std::vector<QString> names;
    std::vector<QString> folded;
    std::vector<QStringList> numbers;
    for (const auto& [name, count] : counts) {
        names.push_back(name);
        folded.push_back(normText(name));
        numbers.push_back(numbersIn(name));
    }
    const int size = int(names.size());
    // Each name starts as its own root; linking two names hangs one root under the other.
    std::vector<int> parent(size);
    for (int i = 0; i < size; ++i)
        parent[i] = i;
    const auto find = [&](int x) {
        int root = x;
        while (parent[root] != root)
            root = parent[root];
        // Points every name on the path straight at the root, which keeps later lookups short.
        while (parent[x] != root) {
            const int next = parent[x];
            parent[x] = root;
            x = next;
        }
        return root;
    };
    std::vector<int> r0, r1, r2;
    for (int i = 0; i < size; ++i) {
        for (int j = i + 1; j < size; ++j) {
            const QString& a = folded[i];
            const QString& b = folded[j];
            // Names that differ in their numbers never link, however alike the rest.
            if (numbers[i] != numbers[j])
                continue;
            bool linked = a == b;
            if (!linked && !a.isEmpty() && !b.isEmpty()) {
                // The distance is at least the difference of the lengths: a pair whose
                // lengths alone keep it under the limit needs no table.
                const double longer = double(std::max(a.size(), b.size()));
                // Lengths 5 and 7 allow at best 1 - 2/7 = 0.71, so such a pair is dropped here.
                const double best = 1.0 - double(std::abs(int(a.size()) - int(b.size()))) / longer;
                linked = best >= kAreaSimilarityLimit && areaSimilarityWith(a, b, r0, r1, r2) >= kAreaSimilarityLimit;
            }
            if (linked) {
                const int ri = find(i);
                const int rj = find(j);
                if (ri != rj)
                    parent[ri] = rj;
            }
        }
    }
    std::vector<int> order; // roots in the order first met
    QHash<int, AreaCluster> groups;
    for (int i = 0; i < size; ++i) {
        const int root = find(i);
        if (!groups.contains(root))
            order.push_back(root);
        groups[root].variants.push_back({counts[names[i]], names[i]});
    }
    std::vector<AreaCluster> out;
    for (int root : order) {
        AreaCluster g = groups.value(root);
        if (g.variants.size() < 2)
            continue;
        // A stable sort keeps equally used spellings in the map's order, so the first variant,
        // which gives the cluster its key, does not depend on the order of the contacts.
        std::stable_sort(g.variants.begin(), g.variants.end(),
            [](const AreaVariant& x, const AreaVariant& y) { return x.count > y.count; });
        for (const AreaVariant& v : g.variants)
            g.total += v.count;
        out.push_back(std::move(g));
    }
    std::stable_sort(out.begin(), out.end(), [](const AreaCluster& x, const AreaCluster& y) { return x.total > y.total; });
    return out;
}

} // namespace brovan
