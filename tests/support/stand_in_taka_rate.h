#pragma once

// What the stand-in's books multiply a document's own figures by to have them in taka:
// its "exchangeRate", or 1 for a document in taka (no rate, or none usable).
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace brovan::test {

inline double takaRate(const QJsonObject& doc)
{
    const QJsonValue v = doc.value(QStringLiteral("exchangeRate"));
    const double rate = v.isString() ? v.toString().toDouble() : v.toDouble();
    return rate > 0 ? rate : 1;
}

// A document made against another (a payment of an invoice, a return of a sale) is in the
// other's currency and at its rate, so the books take both at one rate.
inline void carryCurrency(QJsonObject& to, const QJsonObject& from)
{
    for (const QString& key : {QStringLiteral("currency"), QStringLiteral("exchangeRate")})
        if (from.contains(key))
            to.insert(key, from.value(key));
}

} // namespace brovan::test
