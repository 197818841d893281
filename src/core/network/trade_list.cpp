/*
 * Reads trade list answers and members that may go by either of two names.
 */
#include "core/network/trade_list.h"

#include "core/network/json_read.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QList<QJsonObject> tradeListObjects(const QJsonValue& unwrapped, const QString& what)
{
    const QJsonValue v = JsonRead::dataList(unwrapped);
    // Checked before the array test, so that no answer gives an empty list instead of a format
    // failure.
    if (v.isNull() || v.isUndefined())
        return {};
    if (!v.isArray())
        throw JsonFormatError(what + u": the answer is not a list"_s);
    return JsonRead::objects(v.toArray());
}

QJsonValue tradeMember(const QJsonObject& o, const QString& key, const QString& olderKey)
{
    const QJsonValue v = o.value(key);
    // An empty text, 0 or false under the first key still counts.
    return v.isNull() || v.isUndefined() ? o.value(olderKey) : v;
}

} // namespace brovan
