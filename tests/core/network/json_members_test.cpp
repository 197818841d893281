// A record read from a table of (key, member) entries: each member by the reader its
// type selects, in the table's order, an absent member keeping the record's default.
#include "core/network/json_members.h"
#include "core/network/json_read.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace json_members_test {

struct Sample {
    QString name;
    QString unit = u"pcs"_s;
    std::optional<QString> note;
    double price = 0;
    bool active = true;
};

// Strict texts and flags that keep the default when absent; lenient amounts.
struct StrictReads {
    template <typename T>
    using Member = JsonMemberOf<T, QString, std::optional<QString>, double, bool>;
    static QString read(const QJsonObject& o, const QString& key, const QString& before) { return JsonRead::text(o, key, before); }
    static std::optional<QString> read(const QJsonObject& o, const QString& key, const std::optional<QString>&)
    {
        return JsonRead::textOrNone(o, key);
    }
    static double read(const QJsonObject& o, const QString& key, double) { return JsonRead::number(o.value(key)); }
    static bool read(const QJsonObject& o, const QString& key, bool before) { return JsonRead::boolean(o, key, before); }
};

Sample read(const char* json)
{
    Sample s;
    readJsonMembers<StrictReads>(QJsonDocument::fromJson(json).object(), s,
        {{u"name", &Sample::name}, {u"unit", &Sample::unit}, {u"note", &Sample::note}, {u"price", &Sample::price},
            {u"active", &Sample::active}});
    return s;
}

TEST(JsonMembers, EachMemberByItsTypeAndAbsentOnesKeepTheDefault)
{
    const Sample all = read(R"({"name":"Rice","unit":"kg","note":"dry","price":"12.5","active":false})");
    EXPECT_EQ(all.name, u"Rice"_s);
    EXPECT_EQ(all.unit, u"kg"_s);
    EXPECT_EQ(all.note, std::optional<QString>(u"dry"_s));
    EXPECT_DOUBLE_EQ(all.price, 12.5);
    EXPECT_FALSE(all.active);

    const Sample none = read(R"({"unit":null})");
    EXPECT_TRUE(none.name.isEmpty());
    EXPECT_EQ(none.unit, u"pcs"_s);
    EXPECT_FALSE(none.note.has_value());
    EXPECT_DOUBLE_EQ(none.price, 0);
    EXPECT_TRUE(none.active);
}

TEST(JsonMembers, TheFirstMalformedMemberInTableOrderIsTheOneNamed)
{
    try {
        read(R"({"active":"yes","note":7,"unit":3})");
        FAIL() << "a malformed answer was read";
    } catch (const JsonFormatError& e) {
        // "unit" comes before "note" and "active" in the table, whatever the answer's order.
        EXPECT_TRUE(e.text().contains(u"\"unit\""_s)) << e.text().toStdString();
    }
}

struct TradeRow {
    QString id;
    std::optional<QString> phone;
    double amount = 0;
    qint64 count = 0;
};

TradeRow readLoose(const char* json)
{
    TradeRow r;
    readJsonMembers<LooseReads>(QJsonDocument::fromJson(json).object(), r,
        {{u"id", &TradeRow::id}, {u"phone", &TradeRow::phone}, {u"amount", &TradeRow::amount}, {u"count", &TradeRow::count}});
    return r;
}

TEST(JsonMembers, LooseReadsTakeAnyKindAndNeverFail)
{
    const TradeRow given = readLoose(R"({"id":42,"phone":"017","amount":"12.5","count":"3.5"})");
    EXPECT_EQ(given.id, u"42"_s);
    EXPECT_EQ(given.phone, std::optional<QString>(u"017"_s));
    EXPECT_DOUBLE_EQ(given.amount, 12.5);
    EXPECT_EQ(given.count, 4); // half away from zero

    // Absent, null or unreadable: empty, none and 0; nothing throws.
    const TradeRow odd = readLoose(R"({"id":null,"amount":"twelve","count":[1]})");
    EXPECT_TRUE(odd.id.isEmpty());
    EXPECT_FALSE(odd.phone.has_value());
    EXPECT_DOUBLE_EQ(odd.amount, 0);
    EXPECT_EQ(odd.count, 0);
}

} // namespace json_members_test
} // namespace brovan
