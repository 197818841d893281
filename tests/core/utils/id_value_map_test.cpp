// The figure-per-id map the dues are handed around in: it must answer as the hash it
// replaced did, whether its ids are dense (a vector by id) or far apart (a hash).
#include "core/utils/id_value_map.h"

#include <QHash>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace brovan::test {
namespace id_value_map_test {

// The map's answers against a QHash fed the same inserts: every id asked (present or
// not), the count, the entries iterated, equality.
void expectSameAs(const IdValueMap& m, const QHash<qint64, double>& h, const std::vector<qint64>& asked)
{
    ASSERT_EQ(m.size(), h.size());
    EXPECT_EQ(m.isEmpty(), h.isEmpty());
    for (const qint64 id : asked) {
        EXPECT_EQ(m.contains(id), h.contains(id)) << id;
        EXPECT_EQ(m.value(id, -7.5), h.value(id, -7.5)) << id;
        const auto it = m.constFind(id);
        EXPECT_EQ(it != m.cend(), h.contains(id)) << id;
        if (it != m.cend()) {
            EXPECT_EQ(it.key(), id);
            EXPECT_EQ(*it, h.value(id));
        }
    }
    QHash<qint64, double> walked;
    for (auto it = m.cbegin(); it != m.cend(); ++it) {
        EXPECT_FALSE(walked.contains(it.key())) << "an id iterated twice: " << it.key();
        walked.insert(it.key(), it.value());
    }
    EXPECT_EQ(walked, h);
}

TEST(IdValueMap, AnswersAsAHashOfTheSameInserts)
{
    struct Case {
        const char* what;
        std::vector<qint64> ids; // inserted in this order, each twice over with a new value
    };
    std::vector<Case> cases{
        {"local ids from 1, in order", {}},
        {"local ids from 1, shuffled, with 0", {0, 5, 3, 9, 1, 2, 8}},
        {"one id far beyond the rest turns the map to a hash", {1, 2, 3, 5000000000LL, 4}},
        {"an id below 0", {3, -1, 7}},
        {"ids far apart", {1000000007LL, 2000000014LL, 7, 3000000021LL}},
        {"ids growing past the first index", {}},
    };
    for (qint64 id = 1; id <= 3000; ++id)
        cases[0].ids.push_back(id);
    for (qint64 id = 1; id <= 60000; id += 3)
        cases[5].ids.push_back(id);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IdValueMap m;
        QHash<qint64, double> h;
        std::vector<qint64> asked{-2, -1, 0, 1, 4, 6, 10, 4096, 1LL << 40};
        for (const qint64 id : c.ids) {
            m.insert(id, double(id) * 0.5);
            h.insert(id, double(id) * 0.5);
            asked.push_back(id);
            asked.push_back(id + 1);
        }
        for (const qint64 id : c.ids) {
            m.insert(id, -double(id)); // a second insert replaces, never adds
            h.insert(id, -double(id));
        }
        expectSameAs(m, h, asked);
    }
    expectSameAs(IdValueMap{{4, 1.0}, {2, 2.0}, {4, 3.0}}, QHash<qint64, double>{{4, 3.0}, {2, 2.0}}, {1, 2, 3, 4});
    expectSameAs(IdValueMap(), {}, {0, 1});
}

TEST(IdValueMap, CopiesAreApartAndEqualityIgnoresOrder)
{
    IdValueMap a;
    a.reserve(3, 10);
    a.insert(1, 10.0);
    a.insert(2, 20.0);
    IdValueMap b = a;
    EXPECT_TRUE(b.replace(1, 11.0));
    EXPECT_FALSE(b.replace(3, 30.0)); // only an id already there is replaced
    EXPECT_FALSE(b.contains(3));
    EXPECT_EQ(a.value(1), 10.0);
    EXPECT_EQ(b.value(1), 11.0);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE((a == IdValueMap{{2, 20.0}, {1, 10.0}}));
    EXPECT_FALSE((a == IdValueMap{{1, 10.0}}));
    EXPECT_FALSE((a == IdValueMap{{1, 10.0}, {3, 20.0}}));
    // The same entries put in another order, a far id among them, are equal.
    IdValueMap hashed{{1, 10.0}, {1LL << 50, 1.0}};
    IdValueMap dense{{1, 10.0}};
    dense.insert(1LL << 50, 1.0);
    EXPECT_TRUE(hashed == dense);
    IdValueMap empty;
    EXPECT_FALSE(empty.replace(1, 1.0));
    EXPECT_EQ(empty.constFind(1), empty.cend());
}

} // namespace id_value_map_test
} // namespace brovan::test
