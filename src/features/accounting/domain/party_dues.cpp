#include "features/accounting/domain/party_dues.h"

#include "core/l10n/localization.h"
#include "core/sync/apply/json_coerce.h"
#include "core/utils/fx.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

template <class Row> double dueRate(const Row& r)
{
    return Fx::rate(r.currency, r.exchangeRate);
}

// The sums by party: in a vector indexed by id when the parties' ids are compact (local
// ids count up from 1), else in a hash. Only the parties' own ids are read back, so a
// document of any other id may be left out.
class PartySums {
public:
    explicit PartySums(const std::vector<DueParty>& parties)
    {
        qint64 maxId = 0;
        bool compact = true;
        for (const DueParty& p : parties) {
            compact = compact && p.id >= 0;
            maxId = std::max(maxId, p.id);
        }
        if (compact && maxId <= 4 * qint64(parties.size()) + 1024) {
            m_compact = true;
            m_byId.assign(size_t(maxId) + 1, 0.0);
        }
    }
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
    std::vector<double> m_byId;
    QHash<qint64, double> m_hash;
};

void addDocuments(PartySums& sums, const std::vector<DueDocument>& docs, bool (*counts)(const QString&))
{
    for (const DueDocument& d : docs) {
        if (!d.partyId || !counts(d.status))
            continue;
        const double rate = dueRate(d);
        double v = d.total * rate;
        if (!d.onServer)
            v -= d.paid * rate;
        sums.add(*d.partyId, v);
    }
}

void subtractPayments(PartySums& sums, const std::vector<DuePayment>& payments)
{
    for (const DuePayment& p : payments)
        if (p.partyId && p.status == u"confirmed"_s)
            sums.add(*p.partyId, -(p.amount * dueRate(p)));
}

bool isReceivedNote(const QString& status)
{
    return status == u"complete"_s || status == u"received"_s;
}

PartyDueMap duesOfType(const std::vector<DueParty>& parties, const QString& type, const PartySums& sums)
{
    PartyDueMap out;
    out.reserve(qsizetype(parties.size()));
    for (const DueParty& p : parties)
        if (p.contactType == type || p.contactType == u"both"_s)
            out.insert(p.id, p.openingBalance + sums.value(p.id));
    return out;
}

} // namespace

bool isLiveDocStatus(const QString& status)
{
    // Most statuses are plain ASCII words: compared without folding them into a new
    // string; any other text is lowered as before.
    bool ascii = true;
    for (const QChar ch : status)
        if (ch.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (!ascii) {
        const QString s = status.toLower();
        return s != u"draft"_s && s != u"voided"_s;
    }
    if (status.size() == 5)
        return status.compare(QLatin1String("draft"), Qt::CaseInsensitive) != 0;
    if (status.size() == 6)
        return status.compare(QLatin1String("voided"), Qt::CaseInsensitive) != 0;
    return true;
}

PartyDueMap computeCustomerDues(const std::vector<DueParty>& parties, const std::vector<DueDocument>& invoices,
    const std::vector<DuePayment>& payments)
{
    PartySums sums(parties);
    addDocuments(sums, invoices, isLiveDocStatus);
    subtractPayments(sums, payments);
    return duesOfType(parties, u"customer"_s, sums);
}

PartyDueMap computeSupplierDues(const std::vector<DueParty>& parties, const std::vector<DueDocument>& purchases,
    const std::vector<DueDocument>& goodsReceived, const std::vector<DuePayment>& payments,
    const std::vector<DuePayment>& returns)
{
    PartySums sums(parties);
    addDocuments(sums, purchases, isLiveDocStatus);
    addDocuments(sums, goodsReceived, isReceivedNote);
    subtractPayments(sums, payments);
    for (const DuePayment& r : returns)
        if (r.partyId)
            sums.add(*r.partyId, -r.amount);
    return duesOfType(parties, u"supplier"_s, sums);
}

PartyDueMap resolveDues(PartyDueMap local, const std::vector<DueParty>& parties, const ServerDueMap& server)
{
    if (server.isEmpty())
        return local;
    for (const DueParty& p : parties) {
        if (!p.remoteId)
            continue;
        const auto mine = local.find(p.id);
        if (mine == local.end())
            continue;
        const auto it = server.constFind(*p.remoteId);
        if (it != server.constEnd())
            *mine = it.value();
    }
    return local;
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
    if (total.isDouble() && std::isfinite(total.toDouble()))
        return int(total.toDouble());
    if (const auto text = coerceStr(total)) {
        bool ok = false;
        const int n = text->toInt(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

} // namespace brovan
