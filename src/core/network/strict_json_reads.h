#pragma once

#include "core/network/json_members.h"
#include "core/network/json_read.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace brovan {

// Members read by their type for readJsonMembers, as the records of the money and order
// answers are: texts strictly (a member of another kind fails; an absent one keeps the
// record's default, or is none), amounts as JsonRead::number reads them, dates as
// JsonRead::isoDate does (an unreadable one is none).
struct StrictJsonReads {
    template <typename T>
    using Member = JsonMemberOf<T, QString, std::optional<QString>, double, std::optional<QDateTime>>;
    static QString read(const QJsonObject& o, const QString& key, const QString& before)
    {
        return JsonRead::text(o, key, before);
    }
    static std::optional<QString> read(const QJsonObject& o, const QString& key, const std::optional<QString>&)
    {
        return JsonRead::textOrNone(o, key);
    }
    static double read(const QJsonObject& o, const QString& key, double) { return JsonRead::number(o.value(key)); }
    static std::optional<QDateTime> read(const QJsonObject& o, const QString& key, const std::optional<QDateTime>&)
    {
        return JsonRead::isoDate(o.value(key));
    }
};

} // namespace brovan
