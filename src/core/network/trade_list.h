#pragma once

#include "core/network/api_client.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace brovan {

// The list answers of the online trade areas (service centre, LPG, manufacturing): the
// unwrapped answer itself, or its "data" member when that is a list; null or absent is
// empty; any other shape fails with JsonFormatError naming `what`. Members that are not
// objects are skipped.
QList<QJsonObject> tradeListObjects(const QJsonValue& unwrapped, const QString& what);

// The trade servers write some members in camelCase and older ones under another name
// (snake_case, a shorter word): the member under `key`, or under `olderKey` when the
// answer leaves `key` out or null.
QJsonValue tradeMember(const QJsonObject& o, const QString& key, const QString& olderKey);

// The list at `path` (of the rows in `status` when one is given: one of the list's own
// codes, sent as the server expects it), each object read by `T::fromJson`; `what` names
// the list in a format failure.
template <class T>
QCoro::Task<QList<T>> fetchTradeList(ApiClient* api, QString path, QString what, std::optional<QString> status = {})
{
    if (status)
        path += QStringLiteral("?status=") + *status;
    const ApiResponse response = co_await api->getData(path);
    QList<T> out;
    for (const QJsonObject& o : tradeListObjects(ApiClient::unwrap(response), what))
        out.append(T::fromJson(o));
    co_return out;
}

} // namespace brovan
