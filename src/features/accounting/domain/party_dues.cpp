#include "features/accounting/domain/party_dues.h"

#include "core/l10n/localization.h"
#include "core/sync/apply/json_coerce.h"
#include "core/utils/fx.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// The rate of a row that names a currency (most rows name none and are at the base
// rate). Out of line, so the loops over the rows keep their figures in registers.
template <class Row> Q_NEVER_INLINE double namedRate(const Row& r)
{
    return Fx::rate(r.currency, r.exchangeRate);
}

// Whether a text is exactly the given word, compared in place: these run once per
// document or party, where a call into Qt's string comparison per row was a good part
// of the whole. The word's length is known here, so the compare is a few loads.
template <qsizetype N> bool isWord(const QString& text, const char16_t (&word)[N])
{
    return text.size() == N - 1 && std::memcmp(text.constData(), word, size_t(N - 1) * sizeof(char16_t)) == 0;
}

// The same as isWord, ASCII letters in either case.
template <qsizetype N> bool isWordAnyCase(const QString& text, const char (&word)[N])
{
    if (text.size() != N - 1)
        return false;
    const QChar* u = text.constData();
    for (qsizetype i = 0; i < N - 1; ++i) {
        const char16_t c = u[i].unicode();
        if ((c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c) != char16_t(word[i]))
            return false;
    }
    return true;
}

// A status of five or six code units: "draft" or "voided" in any letter case? Most
// statuses are plain ASCII words, compared without folding them into a new string;
// any other text is lowered as before.
bool isDraftOrVoided(const QString& status)
{
    for (const QChar ch : status)
        if (ch.unicode() >= 0x80) {
            const QString s = status.toLower();
            return s == u"draft"_s || s == u"voided"_s;
        }
    return isWordAnyCase(status, "draft") || isWordAnyCase(status, "voided");
}

Q_ALWAYS_INLINE bool liveDocStatus(const QString& status)
{
    // Lowering never changes the length of a text that lowers to plain ASCII (the one
    // letter whose lower case is longer, U+0130, gains a combining mark), so only a
    // text of five or six code units can read "draft" or "voided".
    const qsizetype n = status.size();
    return (n != 5 && n != 6) || !isDraftOrVoided(status);
}

// The sums by party: in a vector indexed by id when the parties' ids are compact (local
// ids count up from 1), else in a hash. Only the parties' own ids are read back, so a
// document of any other id may be left out.
class PartySums {
public:
    explicit PartySums(const std::vector<DueParty>& parties)
    {
        bool compact = true;
        for (const DueParty& p : parties) {
            compact = compact && p.id >= 0;
            m_maxId = std::max(m_maxId, p.id);
        }
        if (compact && m_maxId <= 4 * qint64(parties.size()) + 1024) {
            m_compact = true;
            m_byId.assign(size_t(m_maxId) + 1, 0.0);
        }
    }
    qint64 maxId() const { return m_maxId; }
    // Every party's id is in 0..maxId(), kept in a vector by id.
    bool compact() const { return m_compact; }
    void add(qint64 id, double v)
    {
        if (!m_compact)
            m_hash[id] += v;
        else if (id >= 0 && id < qint64(m_byId.size()))
            m_byId[size_t(id)] += v;
    }
    double value(qint64 id) const
    {
        if (!m_compact)
            return m_hash.value(id);
        return id >= 0 && id < qint64(m_byId.size()) ? m_byId[size_t(id)] : 0.0;
    }

private:
    bool m_compact = false;
    qint64 m_maxId = 0;
    std::vector<double> m_byId;
    QHash<qint64, double> m_hash;
};

template <class Counts> void addDocuments(PartySums& sums, const std::vector<DueDocument>& docs, Counts counts)
{
    for (const DueDocument& d : docs) {
        if (!d.partyId || !counts(d.status))
            continue;
        // Without a currency the rate is 1 and x * 1 is x: the figures are taken as
        // they are.
        double total = d.total;
        double paid = d.paid;
        if (d.currency) [[unlikely]] {
            const double rate = namedRate(d);
            total *= rate;
            paid *= rate;
        }
        // Whether a document is on the server follows no order in the list, and a
        // branch on it was mispredicted about every other document: the paid part is
        // masked to +0.0 instead (x - 0.0 is x, so the sum is the same as subtracting
        // it only for documents not on the server).
        const quint64 keep = quint64(0) - quint64(!d.onServer);
        sums.add(*d.partyId, total - std::bit_cast<double>(std::bit_cast<quint64>(paid) & keep));
    }
}

void subtractPayments(PartySums& sums, const std::vector<DuePayment>& payments)
{
    for (const DuePayment& p : payments)
        if (p.partyId && isWord(p.status, u"confirmed"))
            sums.add(*p.partyId, -(p.currency ? p.amount * namedRate(p) : p.amount));
}

bool isReceivedNote(const QString& status)
{
    return isWord(status, u"complete") || isWord(status, u"received");
}

template <qsizetype N>
PartyDueMap duesOfType(const std::vector<DueParty>& parties, const char16_t (&type)[N], const PartySums& sums)
{
    if (sums.compact()) {
        // The figures by id, and a bit for each party of the type, handed to the map as
        // they are: no insert per party.
        std::vector<double> figures(size_t(sums.maxId()) + 1, 0.0);
        std::vector<quint64> present((figures.size() + 63) / 64, 0);
        for (const DueParty& p : parties)
            if (isWord(p.contactType, type) || isWord(p.contactType, u"both")) {
                figures[size_t(p.id)] = p.openingBalance + sums.value(p.id);
                present[size_t(p.id) / 64] |= quint64(1) << (p.id % 64);
            }
        return PartyDueMap::fromDense(std::move(figures), std::move(present));
    }
    PartyDueMap out;
    out.reserve(qsizetype(parties.size()), sums.maxId());
    for (const DueParty& p : parties)
        if (isWord(p.contactType, type) || isWord(p.contactType, u"both"))
            out.insert(p.id, p.openingBalance + sums.value(p.id));
    return out;
}

} // namespace

bool isLiveDocStatus(const QString& status) { return liveDocStatus(status); }

PartyDueMap computeCustomerDues(const std::vector<DueParty>& parties, const std::vector<DueDocument>& invoices,
    const std::vector<DuePayment>& payments)
{
    PartySums sums(parties);
    addDocuments(sums, invoices, [](const QString& s) { return liveDocStatus(s); });
    subtractPayments(sums, payments);
    return duesOfType(parties, u"customer", sums);
}

PartyDueMap computeSupplierDues(const std::vector<DueParty>& parties, const std::vector<DueDocument>& purchases,
    const std::vector<DueDocument>& goodsReceived, const std::vector<DuePayment>& payments,
    const std::vector<DuePayment>& returns)
{
    PartySums sums(parties);
    addDocuments(sums, purchases, [](const QString& s) { return liveDocStatus(s); });
    addDocuments(sums, goodsReceived, [](const QString& s) { return isReceivedNote(s); });
    subtractPayments(sums, payments);
    for (const DuePayment& r : returns)
        if (r.partyId)
            sums.add(*r.partyId, -r.amount);
    return duesOfType(parties, u"supplier", sums);
}

PartyDueMap resolveDues(PartyDueMap local, const std::vector<DueParty>& parties, const ServerDueMap& server)
{
    if (server.isEmpty())
        return local;
    return resolveDues(std::move(local), matchServerDues(parties, server));
}

PartyDueMap resolveDues(PartyDueMap local, const PartyDueMap& serverByLocalId)
{
    local.replaceFrom(serverByLocalId);
    return local;
}

PartyDueMap matchServerDues(const std::vector<DueParty>& parties, const ServerDueMap& server)
{
    PartyDueMap out;
    if (server.isEmpty())
        return out;
    qint64 maxId = -1;
    for (const DueParty& p : parties)
        maxId = std::max(maxId, p.id);
    out.reserve(server.size(), maxId);
    for (const DueParty& p : parties) {
        if (!p.remoteId)
            continue;
        const auto it = server.constFind(*p.remoteId);
        if (it != server.constEnd())
            out.insert(p.id, it.value());
    }
    return out;
}

void ServerDueMatch::setAnswer(ServerDueMap answer)
{
    m_answer = std::move(answer);
    m_matched = {};
    m_serverIds.clear();
    m_matchedOnce = false;
}

bool ServerDueMatch::sameServerIds(const std::vector<DueParty>& parties) const
{
    size_t k = 0;
    for (const DueParty& p : parties) {
        if (!p.remoteId)
            continue;
        if (k == m_serverIds.size() || m_serverIds[k].first != p.id)
            return false;
        const QString& was = m_serverIds[k].second;
        const QString& now = *p.remoteId;
        if (was.size() != now.size()
            || std::memcmp(was.constData(), now.constData(), size_t(now.size()) * sizeof(QChar)) != 0)
            return false;
        ++k;
    }
    return k == m_serverIds.size();
}

const PartyDueMap& ServerDueMatch::byLocalId(const std::vector<DueParty>& parties)
{
    if (m_answer.isEmpty())
        return m_matched; // left empty by setAnswer
    if (m_matchedOnce && sameServerIds(parties))
        return m_matched;
    m_matched = matchServerDues(parties, m_answer);
    m_serverIds.clear();
    for (const DueParty& p : parties)
        if (p.remoteId)
            m_serverIds.emplace_back(p.id, *p.remoteId);
    m_matchedOnce = true;
    return m_matched;
}

ServerDueMap serverDuesFromJson(const QJsonValue& answer)
{
    QJsonArray list;
    if (answer.isArray())
        list = answer.toArray();
    else if (answer.toObject().value(u"data"_s).isArray())
        list = answer.toObject().value(u"data"_s).toArray();
    ServerDueMap out;
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        const auto id = coerceStr(o.value(u"id"_s));
        if (!id || id->isEmpty())
            continue;
        out.insert(*id, coerceNum(o.value(u"outstandingBalance"_s)));
    }
    return out;
}

QList<QPair<QString, QString>> _kTierBn()
{
    const Localization& l = Localization::instance();
    return {{u"regular"_s, l.t(u"auto.tier_regular"_s)}, {u"wholesale"_s, l.t(u"auto.tier_wholesale"_s)},
        {u"vip"_s, l.t(u"auto.tier_vip"_s)}};
}

std::optional<int> dueListPages(const QJsonValue& answer)
{
    const QJsonValue meta = answer.toObject().value(u"meta"_s);
    if (!meta.isObject())
        return std::nullopt;
    const QJsonValue total = meta.toObject().value(u"totalPages"_s);
    if (total.isDouble())
        return coerceInt32(total); // none past an int, where a cast would be undefined
    if (const auto text = coerceStr(total)) {
        bool ok = false;
        const int n = text->toInt(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

} // namespace brovan
