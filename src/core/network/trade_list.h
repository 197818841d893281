#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace brovan {

// The list answers of the online trade areas (service centre, LPG, manufacturing): the
// unwrapped answer itself, or its "data" member when that is a list; null or absent is
// empty; any other shape fails with JsonFormatError naming `what`. Members that are not
// objects are skipped.
QList<QJsonObject> tradeListObjects(const QJsonValue& unwrapped, const QString& what);

} // namespace brovan
