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

} // namespace brovan::test
