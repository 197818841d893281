#pragma once

#include "core/network/json_read.h"

#include <QJsonObject>
#include <QString>
#include <QStringView>

#include <initializer_list>
#include <utility>
#include <variant>

namespace brovan {

// A record of a server answer read from a table of (key, member) entries. How a member
// is read follows from its type alone, through the overloads of a reader class that one
// kind of answer shares:
//
//     struct Reads {
//         template <typename T>
//         using Member = JsonMemberOf<T, QString, std::optional<QString>, double>;
//         static QString read(const QJsonObject& o, const QString& key, const QString& before);
//         ...
//     };
//
// `before` is the member's value ahead of the read, the record's default: a reader may
// keep it for an absent key, so that the default is stated once, in the record.
template <typename T, typename... Kinds>
using JsonMemberOf = std::variant<Kinds T::*...>;

template <typename Reads, typename T>
using JsonMembers = std::initializer_list<std::pair<QStringView, typename Reads::template Member<T>>>;

// The entries are read in the order given, so that a reader that refuses a malformed
// member names the same one as a statement per member would.
template <typename Reads, typename T>
void readJsonMembers(const QJsonObject& o, T& record, JsonMembers<Reads, T> members)
{
    for (const auto& [key, member] : members) {
        // The keys are literals: a QString over them needs no copy.
        const QString name = QString::fromRawData(key.data(), key.size());
        std::visit([&](auto m) { record.*m = Reads::read(o, name, record.*m); }, member);
    }
}

// Texts read loosely, as the answers that hold only texts and labels are: any kind in
// its text form (12 reads "12"), absent or null as none or as an empty text.
struct LooseTextReads {
    template <typename T>
    using Member = JsonMemberOf<T, QString, std::optional<QString>>;
    static QString read(const QJsonObject& o, const QString& key, const QString&) { return JsonRead::looseText(o.value(key)); }
    static std::optional<QString> read(const QJsonObject& o, const QString& key, const std::optional<QString>&)
    {
        return JsonRead::looseTextOrNone(o.value(key));
    }
};

// The same texts, with amounts as JsonRead::number reads them and counts as
// JsonRead::wholeNumber does: none of them fails, as the trade areas' answers are read.
struct LooseReads : LooseTextReads {
    template <typename T>
    using Member = JsonMemberOf<T, QString, std::optional<QString>, double, qint64>;
    using LooseTextReads::read;
    static double read(const QJsonObject& o, const QString& key, double) { return JsonRead::number(o.value(key)); }
    static qint64 read(const QJsonObject& o, const QString& key, qint64) { return JsonRead::wholeNumber(o.value(key)); }
};

} // namespace brovan
