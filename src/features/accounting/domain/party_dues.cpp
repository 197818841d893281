#include "features/accounting/domain/party_dues.h"

#include "core/l10n/localization.h"
#include "core/sync/apply/json_coerce.h"
#include "core/utils/fx.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

template <class Row> double dueRate(const Row& r)
{
    return Fx::rate(r.currency, r.exchangeRate);
}

void addDocuments(QHash<qint64, double>& sums, const std::vector<DueDocument>& docs, bool (*counts)(const QString&))
{
    for (const DueDocument& d : docs) {
        if (!d.partyId || !counts(d.status))
            continue;
        const double rate = dueRate(d);
        double v = d.total * rate;
        if (!d.onServer)
            v -= d.paid * rate;
        sums[*d.partyId] += v;
    }
}

void subtractPayments(QHash<qint64, double>& sums, const std::vector<DuePayment>& payments)
{
    for (const DuePayment& p : payments)
        if (p.partyId && p.status == u"confirmed"_s)
            sums[*p.partyId] -= p.amount * dueRate(p);
}

bool isReceivedNote(const QString& status)
{
    return status == u"complete"_s || status == u"received"_s;
}

PartyDueMap duesOfType(const std::vector<DueParty>& parties, const QString& type, const QHash<qint64, double>& sums)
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
    const QString s = status.toLower();
    return s != u"draft"_s && s != u"voided"_s;
}

PartyDueMap computeCustomerDues(const std::vector<DueParty>& parties, const std::vector<DueDocument>& invoices,
    const std::vector<DuePayment>& payments)
{
    QHash<qint64, double> sums;
    addDocuments(sums, invoices, isLiveDocStatus);
    subtractPayments(sums, payments);
    return duesOfType(parties, u"customer"_s, sums);
}

PartyDueMap computeSupplierDues(const std::vector<DueParty>& parties, const std::vector<DueDocument>& purchases,
    const std::vector<DueDocument>& goodsReceived, const std::vector<DuePayment>& payments,
    const std::vector<DuePayment>& returns)
{
    QHash<qint64, double> sums;
    addDocuments(sums, purchases, isLiveDocStatus);
    addDocuments(sums, goodsReceived, isReceivedNote);
    subtractPayments(sums, payments);
    for (const DuePayment& r : returns)
        if (r.partyId)
            sums[*r.partyId] -= r.amount;
    return duesOfType(parties, u"supplier"_s, sums);
}

PartyDueMap resolveDues(PartyDueMap local, const std::vector<DueParty>& parties, const ServerDueMap& server)
{
    if (server.isEmpty())
        return local;
    for (const DueParty& p : parties) {
        if (!p.remoteId || !local.contains(p.id))
            continue;
        const auto it = server.constFind(*p.remoteId);
        if (it != server.constEnd())
            local.insert(p.id, it.value());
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
