#pragma once

#include <QHash>
#include <QSharedData>
#include <QSharedDataPointer>
#include <algorithm>
#include <bit>
#include <initializer_list>
#include <utility>
#include <vector>

namespace brovan {

// A figure per local id (a party's due), used as a QHash<qint64, double> is: look-up by
// id, iteration over the entries, their count. Local ids count up from 1, so the figures
// sit in a vector indexed by id with one bit per id saying whether the map holds it: an
// insert is a store, not a hashed node, and a map can be made from a vector of figures
// by id without copying it (fromDense). Ids far beyond the count (or below 0) turn the
// map into a hash. Iteration is in order of id while the map is dense, in order of
// insertion once it is a hash; copies share the figures until one of them is changed,
// as a QHash's do.
class IdValueMap {
    struct Data;

public:
    using Entry = std::pair<qint64, double>;

    class const_iterator {
    public:
        const_iterator() = default;
        qint64 key() const { return m_x->sparse ? m_x->entries[size_t(m_pos)].first : m_pos; }
        const double& value() const
        {
            return m_x->sparse ? m_x->entries[size_t(m_pos)].second : m_x->values[size_t(m_pos)];
        }
        const double& operator*() const { return value(); }
        const double* operator->() const { return &value(); }
        const_iterator& operator++()
        {
            m_pos = m_x->sparse ? m_pos + 1 : m_x->nextPresent(m_pos + 1);
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        friend class IdValueMap;
        const_iterator(const Data* x, qint64 pos) : m_x(x), m_pos(pos) {}
        const Data* m_x = nullptr;
        qint64 m_pos = 0; // the id (dense) or the entry's place (a hash)
    };
    using iterator = const_iterator;
    using key_type = qint64;
    using mapped_type = double;

    IdValueMap() = default;
    IdValueMap(std::initializer_list<Entry> entries)
    {
        for (const Entry& e : entries)
            insert(e.first, e.second);
    }

    // The map of the ids whose bit is set in `present` (bit i of word i / 64 for id i),
    // each with its figure in `figures` (indexed by id); the vectors are taken, not copied.
    static IdValueMap fromDense(std::vector<double> figures, std::vector<quint64> present)
    {
        IdValueMap m;
        Data& x = m.mut();
        present.resize((figures.size() + 63) / 64, 0);
        if (!figures.empty() && figures.size() % 64 != 0)
            present.back() &= (quint64(1) << (figures.size() % 64)) - 1; // no bit past the figures
        x.values = std::move(figures);
        x.present = std::move(present);
        for (const quint64 w : x.present)
            x.count += std::popcount(w);
        return m;
    }

    // Room for `count` entries whose ids are at most `maxId`, so the inserts that follow
    // do not grow the map.
    void reserve(qsizetype count, qint64 maxId = -1)
    {
        Data& x = mut();
        if (x.sparse) {
            x.entries.reserve(size_t(count));
            x.slotByHash.reserve(count);
        } else if (maxId >= 0 && maxId <= denseLimit(count) && maxId >= qint64(x.values.size())) {
            growTo(x, maxId + 1);
        }
    }

    // Sets the id's figure, adding the id when it is not in the map yet.
    Q_ALWAYS_INLINE void insert(qint64 id, double value)
    {
        Data& x = mut();
        // An id inside the vector: a store (this runs once per party when the dues are
        // worked out, where a hashed insert each was as much as the whole baseline).
        if (!x.sparse && quint64(id) < quint64(x.values.size())) {
            quint64& word = x.present[size_t(id) / 64];
            const quint64 bit = quint64(1) << (id % 64);
            x.count += (word & bit) == 0;
            word |= bit;
            x.values[size_t(id)] = value;
            return;
        }
        insertElsewhere(x, id, value);
    }
    void clear() { d.reset(); }
    // Sets the figure of an id already in the map; false, and nothing changed, for another.
    bool replace(qint64 id, double value)
    {
        if (!contains(id))
            return false;
        Data& x = mut();
        (x.sparse ? x.entries[size_t(*x.slotByHash.constFind(id))].second : x.values[size_t(id)]) = value;
        return true;
    }

    // Sets, for every id both maps hold, this map's figure to the other's (one pass over
    // the other's entries; ids only the other holds are left out).
    void replaceFrom(const IdValueMap& other)
    {
        if (!d || !other.d || d->count == 0 || other.d->count == 0)
            return;
        Data& x = mut();
        const Data& o = *other.d;
        if (!x.sparse && !o.sparse) {
            // Both dense: the ids both hold are the common bits, word by word.
            const size_t words = std::min(x.present.size(), o.present.size());
            for (size_t w = 0; w < words; ++w)
                for (quint64 bits = x.present[w] & o.present[w]; bits != 0; bits &= bits - 1) {
                    const size_t id = w * 64 + size_t(std::countr_zero(bits));
                    x.values[id] = o.values[id];
                }
            return;
        }
        for (auto it = other.cbegin(); it != other.cend(); ++it)
            if (double* mine = const_cast<double*>(x.find(it.key())))
                *mine = it.value();
    }

    double value(qint64 id, double otherwise = 0.0) const
    {
        const double* v = d ? d->find(id) : nullptr;
        return v ? *v : otherwise;
    }
    bool contains(qint64 id) const { return d && d->find(id); }
    const_iterator constFind(qint64 id) const
    {
        if (!d || !d->find(id))
            return constEnd();
        return const_iterator(d.constData(), d->sparse ? qint64(*d->slotByHash.constFind(id)) : id);
    }
    const_iterator find(qint64 id) const { return constFind(id); }

    qsizetype size() const { return d ? d->count : 0; }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }

    const_iterator constBegin() const
    {
        return d ? const_iterator(d.constData(), d->sparse ? 0 : d->nextPresent(0)) : const_iterator();
    }
    const_iterator constEnd() const { return d ? const_iterator(d.constData(), d->endPos()) : const_iterator(); }
    const_iterator cbegin() const { return constBegin(); }
    const_iterator cend() const { return constEnd(); }
    const_iterator begin() const { return constBegin(); }
    const_iterator end() const { return constEnd(); }

    // The same ids with the same figures, in any order (as two QHashes compare).
    friend bool operator==(const IdValueMap& a, const IdValueMap& b)
    {
        if (a.size() != b.size())
            return false;
        for (auto it = a.cbegin(); it != a.cend(); ++it) {
            const double* there = b.d ? b.d->find(it.key()) : nullptr;
            if (!there || !(*there == *it))
                return false;
        }
        return true;
    }

private:
    struct Data : QSharedData {
        // Dense: the figure by id, and a bit per id held.
        std::vector<double> values;
        std::vector<quint64> present;
        // A hash: the entries in order of insertion, and each one's place by id.
        std::vector<Entry> entries;
        QHash<qint64, qint32> slotByHash;
        bool sparse = false;
        qsizetype count = 0;

        const double* find(qint64 id) const
        {
            if (!sparse) {
                if (quint64(id) >= quint64(values.size()) || !(present[size_t(id) / 64] >> (id % 64) & 1))
                    return nullptr;
                return &values[size_t(id)];
            }
            const auto it = slotByHash.constFind(id);
            return it == slotByHash.constEnd() ? nullptr : &entries[size_t(*it)].second;
        }
        // The first id from `from` on that the map holds, or endPos().
        qint64 nextPresent(qint64 from) const
        {
            const qint64 end = qint64(values.size());
            if (from >= end)
                return end;
            size_t w = size_t(from) / 64;
            quint64 bits = present[w] & (~quint64(0) << (from % 64));
            while (bits == 0) {
                if (++w == present.size())
                    return end;
                bits = present[w];
            }
            return std::min(end, qint64(w * 64) + std::countr_zero(bits));
        }
        qint64 endPos() const { return sparse ? qint64(entries.size()) : qint64(values.size()); }
    };

    // Ids up to this many are kept in the vector by id; beyond, the vector would be
    // mostly empty and a hash is smaller.
    static qint64 denseLimit(qsizetype count) { return 4 * qint64(count) + 1024; }

    static void growTo(Data& x, qint64 size)
    {
        x.values.resize(size_t(size), 0.0);
        x.present.resize((size_t(size) + 63) / 64, 0);
    }

    // An id beyond the vector, or any id once the map is a hash.
    Q_NEVER_INLINE static void insertElsewhere(Data& x, qint64 id, double value)
    {
        if (!x.sparse) {
            // The vector grows by doubling, as far as the ids stay dense.
            const qint64 limit = denseLimit(x.count + 1);
            if (id >= 0 && id <= limit) {
                growTo(x, std::min(limit, std::max(id, 2 * qint64(x.values.size()))) + 1);
                x.present[size_t(id) / 64] |= quint64(1) << (id % 64);
                x.values[size_t(id)] = value;
                ++x.count;
                return;
            }
            makeSparse(x);
        }
        if (const auto it = x.slotByHash.constFind(id); it != x.slotByHash.constEnd()) {
            x.entries[size_t(*it)].second = value;
            return;
        }
        x.entries.push_back({id, value});
        x.slotByHash.insert(id, qint32(x.entries.size() - 1));
        ++x.count;
    }
    static void makeSparse(Data& x)
    {
        std::vector<Entry> entries;
        entries.reserve(size_t(x.count) + 1);
        for (qint64 id = x.nextPresent(0); id < qint64(x.values.size()); id = x.nextPresent(id + 1))
            entries.push_back({id, x.values[size_t(id)]});
        x.values = {};
        x.present = {};
        x.sparse = true;
        x.entries = std::move(entries);
        x.slotByHash.reserve(qsizetype(x.entries.size()) + 1);
        for (size_t i = 0; i < x.entries.size(); ++i)
            x.slotByHash.insert(x.entries[i].first, qint32(i));
    }

    // Made at the first insert, so an empty map costs no allocation.
    Data& mut()
    {
        if (!d)
            d.reset(new Data);
        return *d;
    }

    QSharedDataPointer<Data> d;
};

} // namespace brovan
