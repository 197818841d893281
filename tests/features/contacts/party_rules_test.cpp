// The pure rules of the parties: filters, area choices and de-duplication, clustering,
// dues, today's collection, the click-to-chat digits and the import answers.
#include "core/utils/fx.h"
#include "features/accounting/domain/party_dues.h"
#include "features/contacts/data/contact_import.h"
#include "features/contacts/presentation/area_merge_logic.h"
#include "features/contacts/presentation/area_options.h"
#include "features/contacts/presentation/party_filter.h"
#include "features/dashboard/domain/today_collection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <bit>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {
namespace party_rules_test {

// Checks the rules behind the party lists by calling them directly on rows built in memory, with
// no controller, database or server in between. Small builders make the parties and areas, and
// results are boiled down to ids so that one comparison covers both who is in a list and in what
// order. Filtering and sorting go two ways, through free functions and through an index that must
// be reset with the rows first, and both must agree. Dues run in two stages: local figures from
// documents and payments, then the server's figures laid over them by server id. The large dues
// test works out its expected figures separately, so a change in how sums are added shows up as a
// difference in bits. The remaining tests feed the JSON readers good and bad answers.
Customer party(qint64 id, const QString& name, const QString& type = u"customer"_s, double opening = 0,
    std::optional<QString> area = std::nullopt)
{
    Customer c;
    c.id = id;
    c.name = name;
    c.contactType = type;
    c.openingBalance = opening;
    c.areaZone = area;
    return c;
}

// An area is active and has no server id unless the caller says so, because those two properties
// decide which of several areas with the same name is chosen.
CustomerArea area(qint64 id, const QString& name, bool active = true, std::optional<QString> remote = std::nullopt)
{
    CustomerArea a;
    a.id = id;
    a.name = name;
    a.isActive = active;
    a.remoteId = remote;
    return a;
}

// Keeps the order of the rows, so comparing against a list of ids checks the ordering along with
// the membership.
QList<qint64> ids(const std::vector<Customer>& rows)
{
    QList<qint64> out;
    for (const Customer& r : rows)
        out << r.id;
    return out;
}

TEST(PartyFilters, TableOfCases)
{
    // Most rows sit on an edge. 1 and 2 hold one area in different case and blanks, while 3 only
    // begins with that name. 4 and 5 lie exactly on the settled limit at plus and minus 0.005, and
    // 7 has a zero-width character inside its name that a typed search will not contain.
    std::vector<Customer> rows{
        party(1, u"Rahim Store"_s, u"customer"_s, 0.004, u"Kali  Bazar"_s),
        party(2, u"Both Ways"_s, u"both"_s, -300, u"kali bazar"_s),
        party(3, u"Supply Co"_s, u"supplier"_s, 5000, u"Kali Bazar Road"_s),
        party(4, u"Edge Plus"_s, u"customer"_s, 0.005),
        party(5, u"Edge Minus"_s, u"customer"_s, -0.005),
        party(6, u"Mapped"_s, u"customer"_s, 900),
        party(7, u"ক\u200Cরিম"_s, u"customer"_s, 10),
    };
    rows[0].phone = u"01711-223344"_s;
    rows[0].collectionDay = u"saturday"_s;
    rows[1].tier = u"vip"_s;
    // Party 6 has an opening balance of 900 but an entry of 0 here, so it is due without this map
    // and settled with it. Parties missing from the map fall back on their opening balance: 7
    // stays due at 10. The filter holds a pointer to the map, so the map has to outlive the cases.
    const DueMap dues{{6, 0.0}};
    struct Case {
        const char* what;
        QString type;
        PartyFilter filter;
        QList<qint64> expected;
    };
    const std::vector<Case> cases{
        {"both is a customer", u"customer"_s, {}, {1, 2, 4, 5, 6, 7}},
        {"both is a supplier; a customer never is", u"supplier"_s, {}, {2, 3}},
        {"blanks remove nothing", u"customer"_s, {.query = u"   "_s}, {1, 2, 4, 5, 6, 7}},
        {"search folds case, inside words", u"customer"_s, {.query = u"STORE"_s}, {1}},
        {"search inside a phone", u"customer"_s, {.query = u"223"_s}, {1}},
        {"search ignores joiners", u"customer"_s, {.query = u"করিম"_s}, {7}},
        {"search covers the area", u"supplier"_s, {.query = u"road"_s}, {3}},
        {"a search never runs from one field into the next", u"customer"_s, {.query = u"store 017"_s}, {}},
        {"nor across a line break typed in it", u"customer"_s, {.query = u"store\n01711"_s}, {}},
        {"area is a whole value after folding", u"supplier"_s, {.area = u"KALI BAZAR"_s}, {2}},
        {"area folds runs of blanks", u"customer"_s, {.area = u"kali bazar"_s}, {1, 2}},
        {"collection day exact", u"customer"_s, {.collectionDay = u"saturday"_s}, {1}},
        {"tier exact", u"customer"_s, {.tier = u"vip"_s}, {2}},
        {"due: an advance counts, 0.004 not, 0.005 not", u"customer"_s, {.balance = BalanceFilter::Due}, {2, 6, 7}},
        {"settled: both edges, and a map entry of 0 wins over the opening balance", u"customer"_s,
            {.balance = BalanceFilter::Settled, .dues = &dues}, {1, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ids(filterParties(rows, c.type, c.filter)), c.expected);
        PartyFilterIndex index;
        index.reset(rows);
        QList<qint64> viaIndex;
        // The index answers with positions in the list it was reset with, not with ids, so they
        // are looked up in that same list, whose order must not change between the reset and this
        // read.
        for (int p : index.filter(c.type, c.filter))
            viaIndex << rows[size_t(p)].id;
        EXPECT_EQ(viaIndex, c.expected);
    }
}

TEST(PartyFilters, AreasDaysAndSorting)
{
    // Retired and blank areas drop out, names are trimmed, and spellings that fold alike give one
    // entry. Area 2 folds to the same text as area 1 and disappears, and Amtola, given fourth,
    // comes first because the result is sorted.
    EXPECT_EQ(partyFilterAreas({area(1, u" Kali Bazar "_s), area(2, u"kali  bazar"_s), area(3, u"Zeta"_s, false),
                  area(4, u"Amtola"_s), area(5, u"  "_s)}),
        (QStringList{u"Amtola"_s, u"Kali Bazar"_s}));
    EXPECT_TRUE(partyFilterAreas({}).isEmpty());
    // Typing in the area box narrows its entries: folded like the names, anywhere in them.
    const QStringList names{u"Amtola"_s, u"Kali Bazar"_s, u"Notun Bazar"_s, u"কালিবাড়ি"_s};
    struct Narrow {
        QString typed;
        QStringList expected;
    };
    // What is typed is trimmed and folded before matching, so blanks alone keep the whole list.
    // The match may run over a word break: "i b" is found in "Kali Bazar" but not in "Notun
    // Bazar", where an n stands before the blank.
    for (const Narrow& n : {Narrow{u""_s, names}, Narrow{u"   "_s, names},
             Narrow{u"bazar"_s, {u"Kali Bazar"_s, u"Notun Bazar"_s}}, Narrow{u" KALI  "_s, {u"Kali Bazar"_s}},
             Narrow{u"i b"_s, {u"Kali Bazar"_s}}, Narrow{u"কালি"_s, {names[3]}}, Narrow{u"xyz"_s, {}}})
        EXPECT_EQ(narrowPartyAreas(names, n.typed), n.expected) << n.typed.toStdString();
    EXPECT_EQ(kCollectionDayBn().size(), 7);
    EXPECT_EQ(kCollectionDayBn().first().first, u"saturday"_s);
    // The label lookup takes the code exactly as written and has no answer for "Sunday", while the
    // code lookup turns a stored day name into its code and hands an unknown text back unchanged.
    EXPECT_EQ(collectionDayLabel(u"Sunday"_s), std::nullopt);
    EXPECT_EQ(collectionDayCode(u"Sunday"_s), u"sunday"_s);
    EXPECT_EQ(collectionDayCode(u"someday"_s), u"someday"_s);

    std::vector<Customer> rows{party(1, u"b"_s, u"customer"_s, 5), party(2, u"A"_s, u"customer"_s, 50),
        party(3, u"a"_s, u"customer"_s, -20)};
    // Days sort as text, not by their place in the week: "friday" comes before "saturday" although
    // saturday opens the list of days, and party 3 with no day comes first.
    rows[0].collectionDay = u"friday"_s;
    rows[1].collectionDay = u"saturday"_s;
    // Sorting rearranges positions and leaves the rows alone. With no dues map, the balance key
    // reads the opening balances with their sign: 5, 50 and -20 ascend as parties 3, 1, 2.
    const auto sorted = [&](const QString& key, bool asc) {
        std::vector<int> p{0, 1, 2};
        sortParties(p, rows, key, asc, nullptr);
        QList<qint64> out;
        for (int i : p)
            out << rows[size_t(i)].id;
        return out;
    };
    EXPECT_EQ(sorted(u"name"_s, true), (QList<qint64>{2, 3, 1}));
    EXPECT_EQ(sorted(u"balance"_s, false), (QList<qint64>{2, 1, 3}));
    EXPECT_EQ(sorted(u"balance"_s, true), (QList<qint64>{3, 1, 2}));
    EXPECT_EQ(sorted(u"day"_s, true), (QList<qint64>{3, 1, 2})); // empty, "friday", "saturday"
    // The index's sort (ranks worked out once per list) gives the same orders.
    PartyFilterIndex index;
    index.reset(rows);
    // No row here has a phone or an area, so under those keys all three are equal and the two
    // sorts must also agree on how they leave ties. That is why each round starts again from
    // positions 0, 1, 2.
    for (const QString& key : {u"name"_s, u"phone"_s, u"area"_s, u"day"_s, u"balance"_s})
        for (bool asc : {true, false}) {
            std::vector<int> p{0, 1, 2};
            index.sort(p, key, asc, nullptr);
            QList<qint64> got;
            for (int i : p)
                got << rows[size_t(i)].id;
            EXPECT_EQ(got, sorted(key, asc)) << qPrintable(key);
        }
}

// A list handed over shared is indexed in place: the index's rows are that list, its
// searches and sorts answer as over a copy, and a second list (shared or copied) drops
// the first one's folded texts and sort orders.
TEST(PartyFilters, ASharedListIsIndexedInPlaceAndAnswersAsACopy)
{
    const auto first = std::make_shared<const std::vector<Customer>>(std::vector<Customer>{
        party(1, u"Zaman"_s, u"customer"_s, 0, u"Kali Bazar"_s), party(2, u"Babul"_s, u"both"_s),
        party(3, u"Amin"_s, u"supplier"_s), party(4, u"Karim"_s, u"customer"_s, 0, u"Notun Bazar"_s)});
    const auto second = std::make_shared<const std::vector<Customer>>(
        std::vector<Customer>{party(8, u"Abdul"_s), party(7, u"Kalam"_s, u"customer"_s, 0, u"Bazar Road"_s)});
    // Filters first, then puts the matching positions in name order, and reads the ids through the
    // index's own rows. The same lambda therefore works whichever list the index holds at the
    // time.
    const auto answer = [](const PartyFilterIndex& index, const QString& query) {
        PartyFilter f;
        f.query = query;
        std::vector<int> p = index.filter(u"customer"_s, f);
        index.sort(p, u"name"_s, true, nullptr);
        QList<qint64> out;
        for (int i : p)
            out << index.rows()[size_t(i)].id;
        return out;
    };
    PartyFilterIndex shared, copied;
    // An index that was never reset has to behave as one over an empty list, because a caller may
    // ask before any rows have arrived.
    EXPECT_TRUE(shared.rows().empty());
    EXPECT_TRUE(answer(shared, QString()).isEmpty());
    shared.reset(first);
    copied.reset(*first);
    EXPECT_EQ(&shared.rows(), first.get());
    EXPECT_NE(&copied.rows(), first.get());
    for (const QString& q : {QString(), u"bazar"_s, u"KA"_s, u"xyz"_s})
        EXPECT_EQ(answer(shared, q), answer(copied, q)) << qPrintable(q);
    // Amin is a supplier and drops out, Babul counts as a customer through "both", so the name
    // order is Babul, Karim, Zaman. Searching for "bazar" then leaves Karim and Zaman, who match
    // by their area.
    EXPECT_EQ(answer(shared, QString()), (QList<qint64>{2, 4, 1}));
    EXPECT_EQ(answer(shared, u"bazar"_s), (QList<qint64>{4, 1}));
    // The next list, by either way: nothing of the first list's texts or order is left.
    shared.reset(second);
    EXPECT_EQ(&shared.rows(), second.get());
    EXPECT_EQ(answer(shared, QString()), (QList<qint64>{8, 7}));
    EXPECT_EQ(answer(shared, u"bazar"_s), (QList<qint64>{7}));
    shared.reset(*first);
    EXPECT_EQ(answer(shared, u"bazar"_s), (QList<qint64>{4, 1}));
    // A null shared list is taken as an empty one, and the previous rows must not go on answering
    // searches.
    shared.reset(std::shared_ptr<const std::vector<Customer>>());
    EXPECT_TRUE(shared.rows().empty());
    EXPECT_TRUE(answer(shared, u"bazar"_s).isEmpty());
    EXPECT_EQ(first->size(), 4u); // the shared lists were never changed
    EXPECT_EQ(second->size(), 2u);
}

TEST(PartyFilters, ClickToChatDigits)
{
    // Only the digits are kept, and a local number gets 88 in front: 01711223344 becomes
    // 8801711223344. A number already written with +880 is not given the prefix twice. A blank or
    // missing phone gives an empty text.
    EXPECT_EQ(whatsAppDigits(u" 01711-223344 "_s), u"8801711223344"_s);
    EXPECT_EQ(whatsAppDigits(u"+880 1711 223344"_s), u"8801711223344"_s);
    EXPECT_EQ(whatsAppDigits(u"   "_s), QString());
    EXPECT_EQ(whatsAppDigits(std::nullopt), QString());
}

TEST(AreaOptions, OptionsSelectionAndDedup)
{
    const std::vector<CustomerArea> areas{area(1, u"Kali Bazar"_s, true, u"srv-1"_s), area(2, u"Old Town"_s, false),
        area(3, u"kali bazar"_s, true), area(4, u"New Market"_s, true)};
    // A stored area that is retired comes first, keyed -1, and is picked.
    auto options = buildAreaOptions(areas, std::nullopt, u"Old Town"_s);
    // The three active areas 1, 3 and 4, plus one entry made for the stored area, which is retired
    // and would otherwise be missing from the choices. The key -1 lets it be picked and resolved
    // like the others, while an unknown key or no key resolves to nothing.
    ASSERT_EQ(options.size(), 4u);
    EXPECT_EQ(options[0].key(), -1);
    EXPECT_EQ(selectInitialAreaOption(options, std::nullopt, u"Old Town"_s)->key(), -1);
    EXPECT_EQ(resolveSelectedArea(options, -1)->name, u"Old Town"_s);
    EXPECT_EQ(resolveSelectedArea(options, 99), std::nullopt);
    EXPECT_EQ(resolveSelectedArea(options, std::nullopt), std::nullopt);
    // No stored area: no synthetic entry, no selection.
    options = buildAreaOptions(areas, std::nullopt, std::nullopt);
    EXPECT_EQ(options.size(), 3u);
    EXPECT_EQ(selectInitialAreaOption(options, std::nullopt, std::nullopt), std::nullopt);
    // The server id finds an area renamed since.
    options = buildAreaOptions(areas, u"srv-1"_s, u"Kalibazar (old)"_s);
    EXPECT_EQ(options.size(), 3u);
    EXPECT_EQ(selectInitialAreaOption(options, u"srv-1"_s, u"Kalibazar (old)"_s)->name, u"Kali Bazar"_s);

    struct Case {
        const char* what;
        std::vector<CustomerArea> areas;
        QString typed;
        AreaDedupAction action;
        // The id of the area the decision must point to; 0 stands for a decision that carries no
        // area, which is the case when a new one is to be created.
        qint64 areaId;
    };
    // Among areas whose names match, an active one goes before a retired one, then one with a
    // server id before one without, then the lower id. Names are trimmed and case-folded here, but
    // blanks inside them count, unlike in the list's area filter, so "Kali  Bazar" is a new area.
    const std::vector<Case> cases{
        {"trimmed and case-folded finds the active one", areas, u"  KALI BAZAR "_s, AreaDedupAction::SelectExistingActive, 1},
        {"two blanks inside do not match one", areas, u"Kali  Bazar"_s, AreaDedupAction::CreateNew, 0},
        {"a retired match is brought back", areas, u"old town"_s, AreaDedupAction::ReactivateRetired, 2},
        {"active beats retired", {area(5, u"Dup"_s, false), area(6, u"dup"_s, true)}, u"DUP"_s,
            AreaDedupAction::SelectExistingActive, 6},
        {"neither has a server id: the lower id", {area(8, u"X"_s), area(7, u"x"_s)}, u"x"_s,
            AreaDedupAction::SelectExistingActive, 7},
        {"the server id wins", {area(7, u"x"_s), area(8, u"X"_s, true, u"s"_s)}, u"x"_s,
            AreaDedupAction::SelectExistingActive, 8},
        {"an empty list creates", {}, u"Anything"_s, AreaDedupAction::CreateNew, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AreaDedupDecision d = decideAreaDedup(c.areas, c.typed);
        EXPECT_EQ(d.action, c.action);
        EXPECT_EQ(d.area ? d.area->id : 0, c.areaId);
    }
}

TEST(AreaClusters, SimilarityBoundaryChainsAndFolds)
{
    // One edit: linked at six units (0.833), not at five (0.8).
    EXPECT_NEAR(similarity(u"abcdef"_s, u"abcdeg"_s), 1 - 1.0 / 6, 1e-9);
    EXPECT_NEAR(similarity(u"abcde"_s, u"abcdf"_s), 0.8, 1e-9);
    // Similarity is 1 minus the edits divided by the longer length. Swapping two neighbours costs
    // one edit, giving 1 - 1/2; counted as two replacements it would be 0.
    EXPECT_NEAR(similarity(u"ab"_s, u"ba"_s), 0.5, 1e-9); // one transposition
    EXPECT_EQ(similarity(u""_s, u"a"_s), 0);
    EXPECT_EQ(similarity(u"x"_s, u"x"_s), 1);

    // Makes as many customers as each count says, with ids running on from 1. The counts matter
    // because the variants of a cluster are ordered by use.
    const auto customers = [](std::initializer_list<std::pair<const char16_t*, int>> names) {
        std::vector<Customer> out;
        qint64 id = 0;
        for (const auto& [name, count] : names)
            for (int i = 0; i < count; ++i)
                out.push_back(party(++id, u"c"_s, u"customer"_s, 0, QString::fromUtf16(name)));
        return out;
    };
    struct Case {
        const char* what;
        std::vector<Customer> rows;
        std::vector<std::vector<QString>> expected; // variant names per cluster, as ordered
    };
    // A variant keeps its own spelling apart from trimmed ends: " a b " is listed as "a b", while
    // "a  b" keeps both inner blanks. Numbers are compared by value and must be equal before
    // spelling is weighed, so "Road 02" joins "Road 2", but "Road 12" does not, however close the
    // texts are.
    const std::vector<Case> cases{
        {"one name alone forms nothing", customers({{u"Kalibazar", 5}}), {}},
        {"six units, one edit", customers({{u"abcdef", 2}, {u"abcdeg", 1}}), {{u"abcdef"_s, u"abcdeg"_s}}},
        {"five units, one edit", customers({{u"abcde", 2}, {u"abcdf", 1}}), {}},
        {"case folds at any length", customers({{u"AB", 2}, {u"ab", 1}}), {{u"AB"_s, u"ab"_s}}},
        {"runs of blanks fold", customers({{u"a  b", 1}, {u" a b ", 2}}), {{u"a b"_s, u"a  b"_s}}},
        {"composed and decomposed nukta", customers({{u"\u09AA\u099E\u09CD\u099A\u0997\u09A1\u09BC", 1},
                                               {u"\u09AA\u099E\u09CD\u099A\u0997\u09DC", 2}}),
            {{u"\u09AA\u099E\u09CD\u099A\u0997\u09DC"_s, u"\u09AA\u099E\u09CD\u099A\u0997\u09A1\u09BC"_s}}},
        // Numbered places are one edit apart and still different places.
        {"Mirpur 1, 2, 10 and 12 stay apart",
            customers({{u"Mirpur 1", 4}, {u"Mirpur 2", 3}, {u"Mirpur 10", 2}, {u"Mirpur 12", 1}}), {}},
        {"Road 2 and Road 12", customers({{u"Road 2", 2}, {u"Road 12", 1}}), {}},
        {"Uttara Sector 3 and 4", customers({{u"Uttara Sector 3", 2}, {u"Uttara Sector 4", 1}}), {}},
        {"মিরপুর ১ and মিরপুর ১০", customers({{u"মিরপুর ১", 2}, {u"মিরপুর ১০", 1}}), {}},
        {"numbers on both sides of a name", customers({{u"House 5 Road 2", 2}, {u"House 5 Road 3", 1}}), {}},
        // The same number, however it is written, and a misspelt name around it link.
        {"same number, a misspelling", customers({{u"Mirpur 10", 3}, {u"Mirpr 10", 1}}), {{u"Mirpur 10"_s, u"Mirpr 10"_s}}},
        {"a leading zero is the same number", customers({{u"Road 02", 1}, {u"Road 2", 2}}), {{u"Road 2"_s, u"Road 02"_s}}},
        {"a dash for a blank", customers({{u"Mirpur-1", 1}, {u"Mirpur 1", 5}}), {{u"Mirpur 1"_s, u"Mirpur-1"_s}}},
        {"a Bengali misspelling keeps its number", customers({{u"মিরপুর ১০", 2}, {u"মীরপুর ১০", 1}}),
            {{u"মিরপুর ১০"_s, u"মীরপুর ১০"_s}}},
        {"a number against none", customers({{u"Uttara Sector", 2}, {u"Uttara Sector 4", 1}}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto clusters = areaClusters(c.rows);
        // Stops this test on a mismatch, since the loop below uses the cluster's position to read
        // the expected list.
        ASSERT_EQ(clusters.size(), c.expected.size());
        for (size_t i = 0; i < clusters.size(); ++i) {
            std::vector<QString> names;
            for (const AreaVariant& v : clusters[i].variants)
                names.push_back(v.name);
            EXPECT_EQ(names, c.expected[i]);
        }
    }
    // A near B, B near C, A not near C: one cluster of three, the most used first.
    const auto chain = areaClusters(customers({{u"Kalibazar", 1}, {u"Kalibazaar", 3}, {u"Kalibazaaar", 2}}));
    // The two ends are two edits apart over eleven letters, 1 - 2/11 or about 0.818, which is
    // below the limit. Each is one edit from the middle spelling, at 0.9 and about 0.909, so only
    // the chain through it brings them together.
    EXPECT_LT(similarity(u"kalibazar"_s, u"kalibazaaar"_s), kAreaSimilarityLimit);
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain[0].total, 6);
    EXPECT_EQ(chain[0].variants.front(), (AreaVariant{3, u"Kalibazaar"_s}));
    // Suppliers are not counted.
    auto withSupplier = customers({{u"Kalibazar", 1}});
    // This spelling folds to the same text as the customer's, so the two would form a cluster if
    // suppliers were counted.
    withSupplier.push_back(party(99, u"s"_s, u"supplier"_s, 0, u"kalibazar"_s));
    EXPECT_TRUE(areaClusters(withSupplier).empty());
}

TEST(PartyDues, RulesOfTheLedger)
{
    // Party 2 is "both" and belongs to the customers' and the suppliers' figures alike. Party 3's
    // server id is the text "42", which has to match an id the server sends as a number.
    const std::vector<DueParty> parties{{1, u"customer"_s, 100, u"srv-1"_s}, {2, u"both"_s, 0, std::nullopt},
        {3, u"supplier"_s, -50, u"42"_s}, {4, u"customer"_s, 10, std::nullopt}};
    const std::vector<DueDocument> invoices{
        {1, u"Pending"_s, 1000, 200, std::nullopt, std::nullopt, false}, // 1000 − 200
        {1, u"DRAFT"_s, 999, 0, std::nullopt, std::nullopt, false},
        {1, u"Voided"_s, 999, 0, std::nullopt, std::nullopt, false},
        {1, u"paid"_s, 500, 500, std::nullopt, std::nullopt, true}, // on the server: paid not taken off
        {2, u"pending"_s, 10, 0, u"USD"_s, 0.0, false}, // a rate of 0 counts as 1
        {2, u"pending"_s, 10, 0, u"usd"_s, 110.0, false},
    };
    // A payment counts only when its status is exactly "confirmed". The 999 under "Confirmed" is
    // left out, though document statuses are read in any case, and the pending 5 leaves party 4 at
    // its opening 10.
    const std::vector<DuePayment> receipts{{1, u"confirmed"_s, 300, std::nullopt, std::nullopt},
        {1, u"Confirmed"_s, 999, std::nullopt, std::nullopt}, {4, u"pending"_s, 5, std::nullopt, std::nullopt}};
    const PartyDueMap c = computeCustomerDues(parties, invoices, receipts);
    EXPECT_EQ(c.size(), 3);
    EXPECT_DOUBLE_EQ(c.value(1), 100 + 800 + 500 - 300);
    // The dollar invoice with a rate of 0 adds 10 and the one at 110 adds 1100, with the currency
    // code accepted in either case.
    EXPECT_DOUBLE_EQ(c.value(2), 10 + 1100);
    EXPECT_DOUBLE_EQ(c.value(4), 10);

    const std::vector<DueDocument> purchases{{3, u"completed"_s, 400, 100, std::nullopt, std::nullopt, false},
        {2, u"draft"_s, 400, 0, std::nullopt, std::nullopt, false}};
    // Goods notes count once received or complete, while a pending one does not, unlike a pending
    // invoice. The note already on the server enters with its full 30, because its paid amount is
    // not taken off.
    const std::vector<DueDocument> notes{{3, u"received"_s, 70, 20, std::nullopt, std::nullopt, false},
        {3, u"complete"_s, 30, 30, std::nullopt, std::nullopt, true}, {3, u"pending"_s, 999, 0, std::nullopt, std::nullopt, false}};
    const std::vector<DuePayment> paid{{3, u"confirmed"_s, 25, std::nullopt, std::nullopt}};
    const PartyDueMap s = computeSupplierDues(parties, purchases, notes, paid);
    EXPECT_EQ(s.size(), 2); // "both" is in both maps
    EXPECT_DOUBLE_EQ(s.value(3), -50 + 300 + 50 + 30 - 25);
    EXPECT_DOUBLE_EQ(s.value(2), 0);

    // The server's figures replace the local ones by server id, sent as a number too.
    const ServerDueMap server = serverDuesFromJson(QJsonDocument::fromJson(
        R"({"data":[{"id":"srv-1","outstandingBalance":77},{"id":42,"outstandingBalance":-5},{"id":"x"}]})").object());
    EXPECT_EQ(server.value(u"x"_s), 0);
    const PartyDueMap rc = resolveDues(c, parties, server);
    // Party 1 takes the server's 77 in place of its local 1100. Party 2 has no server id and keeps
    // 1110. An empty answer from the server leaves the local figures as they are.
    EXPECT_DOUBLE_EQ(rc.value(1), 77);
    EXPECT_DOUBLE_EQ(rc.value(2), 1110);
    EXPECT_DOUBLE_EQ(resolveDues(s, parties, server).value(3), -5);
    EXPECT_EQ(resolveDues(c, parties, {}), c);

    EXPECT_FALSE(isLiveDocStatus(u"dRaFt"_s));
    EXPECT_TRUE(isLiveDocStatus(u"Pending"_s));
    // Only the whole words draft and voided, in any case, take a document out. The text is not
    // trimmed, so "voided " with a blank after it is live, and so are an empty status and an
    // unknown one.
    for (const auto& [status, live] : std::vector<std::pair<QString, bool>>{{u"VOIDED"_s, false}, {u"voided "_s, true},
             {u"drafts"_s, true}, {u""_s, true}, {u"খসড়া"_s, true}, {u"dr\u00C4ft"_s, true}})
        EXPECT_EQ(isLiveDocStatus(status), live) << status.toStdString();

    // Ids far apart (no compact range to index by) give the same figures.
    std::vector<DueParty> farParties = parties;
    // The same function must be applied to the parties, the invoices and the receipts, or the
    // documents would lose their party. Party 4 becomes 4000000028, which no longer fits in 32
    // bits.
    const auto far = [](qint64 id) { return id * 1000000007LL; };
    for (DueParty& p : farParties)
        p.id = far(p.id);
    std::vector<DueDocument> farInvoices = invoices;
    for (DueDocument& d : farInvoices)
        d.partyId = far(*d.partyId);
    std::vector<DuePayment> farReceipts = receipts;
    for (DuePayment& p : farReceipts)
        p.partyId = far(*p.partyId);
    const PartyDueMap farDues = computeCustomerDues(farParties, farInvoices, farReceipts);
    ASSERT_EQ(farDues.size(), c.size());
    for (auto it = c.cbegin(); it != c.cend(); ++it)
        EXPECT_DOUBLE_EQ(farDues.value(far(it.key())), it.value());
    // A document of an id no party has changes nobody's figure.
    std::vector<DueDocument> stray = invoices;
    // One id above and one below those of the parties: either would reach outside a table indexed
    // by id, so each has to be passed over without touching a neighbour's sum.
    stray.push_back({999999, u"pending"_s, 5, 0, std::nullopt, std::nullopt, false});
    stray.push_back({-3, u"pending"_s, 5, 0, std::nullopt, std::nullopt, false});
    EXPECT_EQ(computeCustomerDues(parties, stray, receipts), c);
    const auto tiers = _kTierBn();
    ASSERT_EQ(tiers.size(), 3);
    EXPECT_EQ(tiers[0].first, u"regular"_s);
    EXPECT_EQ(tiers[2].first, u"vip"_s);
}

// The dues as a plain hash works them out, in the same order of additions, and the
// server's figures laid over by server id: what the dues must equal to the bit.
struct PlainDues {
    QHash<qint64, double> customers, suppliers;
};
// Adds the documents in order, then the payments, then that sum to the opening balance.
// Floating-point sums depend on their order, so regrouping any step, even taking total minus paid
// before applying the rate, could change the last bits. It takes no goods notes, so a caller
// comparing suppliers must pass none to the other side.
PlainDues plainDues(const std::vector<DueParty>& parties, const std::vector<DueDocument>& invoices,
    const std::vector<DuePayment>& receipts, const std::vector<DueDocument>& purchases,
    const std::vector<DuePayment>& paid, const QHash<QString, double>& server)
{
    const auto rate = [](const auto& r) { return r.currency ? Fx::rate(r.currency, r.exchangeRate) : 1.0; };
    const auto sumUp = [&](const std::vector<DueDocument>& docs, const std::vector<DuePayment>& payments, bool supplier) {
        QHash<qint64, double> sums;
        for (const DueDocument& d : docs) {
            const QString s = d.status.toLower();
            if (d.partyId && s != u"draft"_s && s != u"voided"_s)
                sums[*d.partyId] += d.total * rate(d) - (d.onServer ? 0.0 : d.paid * rate(d));
        }
        for (const DuePayment& p : payments)
            if (p.partyId && p.status == u"confirmed"_s)
                sums[*p.partyId] += -(p.amount * rate(p));
        QHash<qint64, double> out;
        for (const DueParty& p : parties)
            if (p.contactType == (supplier ? u"supplier"_s : u"customer"_s) || p.contactType == u"both"_s) {
                // A party with no documents gets its opening balance, since a missing sum reads as
                // 0. The server's figure then replaces the local one entirely instead of being
                // added to it.
                out.insert(p.id, p.openingBalance + sums.value(p.id));
                if (p.remoteId && server.contains(*p.remoteId))
                    out[p.id] = server.value(*p.remoteId);
            }
        return out;
    };
    return {sumUp(invoices, receipts, false), sumUp(purchases, paid, true)};
}

// Equal sizes together with every expected key being found prove that both hold the same parties.
// Comparing the bits catches a last-place rounding difference that EXPECT_DOUBLE_EQ would let
// pass, and tells 0.0 from -0.0. A failed assertion leaves only this helper, and the calling test
// goes on.
void expectBitForBit(const PartyDueMap& dues, const QHash<qint64, double>& plain)
{
    ASSERT_EQ(dues.size(), plain.size());
    for (auto it = plain.cbegin(); it != plain.cend(); ++it) {
        const auto mine = dues.constFind(it.key());
        ASSERT_NE(mine, dues.cend()) << it.key();
        EXPECT_EQ(std::bit_cast<quint64>(*mine), std::bit_cast<quint64>(it.value())) << it.key();
    }
}

TEST(PartyDues, TheSameFiguresAsAPlainHashToTheBitWithTheServersMatchKept)
{
    // 10,000 parties over random documents, as a shop's file at its largest; local ids
    // counting from 1, then the same parties with ids far apart.
    for (const qint64 spread : {qint64(1), qint64(1000000007)}) {
        SCOPED_TRACE(spread);
        // The fixed seed is set anew for each spread, so both rounds draw the same documents and
        // differ only in how far apart the ids lie.
        QRandomGenerator rng(11);
        std::vector<DueParty> parties;
        // The party at index i has local id (i + 1) * spread, and an odd i carries the server id
        // srv-i. Index 1 is therefore id 2 * spread with srv-1, which the changes and the last
        // checks below rely on. The added 0.1 has no exact binary form, so rounding takes part in
        // the sums.
        for (int i = 0; i < 10000; ++i)
            parties.push_back({(i + 1) * spread, i % 3 == 0 ? u"supplier"_s : (i % 10 == 0 ? u"both"_s : u"customer"_s),
                double(i % 500) + 0.1, i % 2 ? std::optional<QString>(u"srv-%1"_s.arg(i)) : std::nullopt});
        const auto doc = [&](bool supplier) {
            // Party numbers run from 0 to 10000 while the parties start at 1, so some documents
            // belong to nobody. About one in twenty is a draft and one in ten is in dollars.
            // Braces evaluate their items from left to right, which keeps the random draws in a
            // fixed order.
            return DueDocument{qint64(rng.bounded(10001)) * spread,
                rng.bounded(20) ? (supplier ? u"completed"_s : u"Pending"_s) : u"draft"_s, rng.bounded(50000) / 7.0,
                rng.bounded(1000) / 3.0, rng.bounded(10) ? std::nullopt : std::optional<QString>(u"USD"_s), 110.3,
                rng.bounded(2) == 0};
        };
        const auto pay = [&] {
            return DuePayment{qint64(rng.bounded(10001)) * spread, rng.bounded(9) ? u"confirmed"_s : u"pending"_s,
                rng.bounded(3000) / 7.0, std::nullopt, std::nullopt};
        };
        std::vector<DueDocument> invoices, purchases;
        std::vector<DuePayment> receipts, paid;
        for (int i = 0; i < 30000; ++i)
            invoices.push_back(doc(false));
        for (int i = 0; i < 10000; ++i)
            purchases.push_back(doc(true));
        for (int i = 0; i < 9000; ++i)
            receipts.push_back(pay());
        for (int i = 0; i < 3000; ++i)
            paid.push_back(pay());
        ServerDueMap server;
        // Leaves out some parties that do have a server id, so that a party the server's answer
        // does not mention is seen to keep its local figure.
        for (const DueParty& p : parties)
            if (p.remoteId && p.id % 7 != 3)
                server.insert(*p.remoteId, double(p.id % 977) / 3.0);

        const PartyDueMap c = computeCustomerDues(parties, invoices, receipts);
        const PartyDueMap s = computeSupplierDues(parties, purchases, {}, paid);
        const PlainDues local = plainDues(parties, invoices, receipts, purchases, paid, {});
        expectBitForBit(c, local.customers);
        expectBitForBit(s, local.suppliers);

        const PlainDues resolved = plainDues(parties, invoices, receipts, purchases, paid, server);
        expectBitForBit(resolveDues(c, parties, server), resolved.customers);
        // The match is given the server's answer once and then turns it into figures by local id
        // for whichever parties it is asked about. One match serves both the customers' and the
        // suppliers' dues.
        ServerDueMatch match;
        match.setAnswer(server);
        expectBitForBit(resolveDues(c, match.byLocalId(parties)), resolved.customers);
        expectBitForBit(resolveDues(s, match.byLocalId(parties)), resolved.suppliers);
        expectBitForBit(c, local.customers); // the local figures are left as they were

        // A later reading of the same parties (their ids new texts) keeps the match; a
        // party given another server id, one given its first, one that lost its own and
        // a new party each match again.
        std::vector<DueParty> reread = parties;
        // Copying a QString shares its characters, so the copied list alone would still point at
        // the old texts. Building each id from its characters gives equal text in new storage, as
        // a fresh read would.
        for (DueParty& p : reread)
            if (p.remoteId)
                p.remoteId = QString(p.remoteId->constData(), p.remoteId->size());
        expectBitForBit(resolveDues(c, match.byLocalId(reread)), resolved.customers);
        struct Change {
            const char* what;
            std::function<void(std::vector<DueParty>&)> apply;
        };
        const std::vector<Change> changes{
            {"another server id", [](auto& ps) { ps[1].remoteId = u"srv-3"_s; }},
            {"a first server id", [](auto& ps) { ps[2].remoteId = u"srv-5"_s; }},
            {"a server id lost", [](auto& ps) { ps[5].remoteId.reset(); }},
            {"a new party", [&](auto& ps) { ps.push_back({10001 * spread, u"customer"_s, 4, u"srv-11"_s}); }},
        };
        for (const Change& ch : changes) {
            SCOPED_TRACE(ch.what);
            // Each change starts from the original parties, but the match lives on from one to the
            // next. It therefore has to notice the new change and also that the previous one is
            // gone.
            std::vector<DueParty> changed = parties;
            ch.apply(changed);
            const PartyDueMap cc = computeCustomerDues(changed, invoices, receipts);
            const QHash<qint64, double> expected = plainDues(changed, invoices, receipts, purchases, paid, server).customers;
            expectBitForBit(resolveDues(cc, match.byLocalId(changed)), expected);
            expectBitForBit(resolveDues(cc, changed, server), expected);
        }
        // A new answer replaces the old; an empty one leaves the local figures.
        ServerDueMap other = server;
        // Replaces the figure of the party at index 1, whose local id is 2 * spread. 12.5 is exact
        // in binary, so plain equality is enough.
        other.insert(u"srv-1"_s, 12.5);
        match.setAnswer(other);
        EXPECT_EQ(resolveDues(c, match.byLocalId(parties)).value(2 * spread), 12.5);
        match.setAnswer({});
        expectBitForBit(resolveDues(c, match.byLocalId(parties)), local.customers);
    }
}

TEST(PartyDues, TodaysCollection)
{
    // Party 1 brings 100 and party 3 brings 25 from the map instead of its opening 50, making 125
    // from two parties. Party 2 owes just 0.01, which is too little to be counted, and party 4 is
    // collected on another day.
    std::vector<Customer> rows{party(1, u"a"_s, u"customer"_s, 100), party(2, u"b"_s, u"customer"_s, 0.01),
        party(3, u"c"_s, u"customer"_s, 50), party(4, u"d"_s, u"customer"_s, 500)};
    for (auto& r : rows)
        r.collectionDay = u"saturday"_s;
    rows[3].collectionDay = u"sunday"_s;
    const QDate saturday(2026, 12, 19);
    // Qt numbers the days from Monday as 1, so 6 is Saturday. The check makes sure the date fits
    // the day given to the rows before anything is concluded from the totals.
    ASSERT_EQ(saturday.dayOfWeek(), 6);
    EXPECT_EQ(collectionDayCodeOf(saturday), u"saturday"_s);
    EXPECT_EQ(collectionDayCodeOf(saturday.addDays(6)), u"friday"_s);
    const TodayCollection t = todayCollection(rows, DueMap{{3, 25.0}}, saturday);
    EXPECT_EQ(t.count, 2);
    EXPECT_DOUBLE_EQ(t.total, 125);
}

// The due list's page count as the server gives it; past an int it is none, never cast
// (1e300 gave INT_MIN).
TEST(PartyDues, PageCountOfTheDueList)
{
    // A fraction is cut off, so 4.9 pages read as 4, and a number sent as text is accepted. 3e9 is
    // above 2147483647, the largest int, and gives no count, as do text that is not a number and
    // an answer without the field.
    const struct {
        const char* answer;
        std::optional<int> pages;
    } cases[] = {{R"({"meta":{"totalPages":4}})", 4}, {R"({"meta":{"totalPages":4.9}})", 4},
        {R"({"meta":{"totalPages":"3"}})", 3}, {R"({"meta":{"totalPages":1e300}})", std::nullopt},
        {R"({"meta":{"totalPages":3e9}})", std::nullopt}, {R"({"meta":{"totalPages":"abc"}})", std::nullopt},
        {R"({"meta":{}})", std::nullopt}, {R"({"data":[]})", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(dueListPages(QJsonDocument::fromJson(c.answer).object()), c.pages) << c.answer;
}

TEST(ContactImport, AnswersOfTheServer)
{
    const auto parse = [](const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); };
    ImportOutcome o = ImportOutcome::fromJson(parse(R"({"imported": 3, "total": 3})"));
    EXPECT_EQ(o.imported, 3);
    EXPECT_EQ(o.total, 3);
    // Counts the answer does not mention read as 0, and a missing list of failures reads as an
    // empty one.
    EXPECT_EQ(o.skipped + o.repaired + o.failed, 0);
    EXPECT_TRUE(o.failures.isEmpty());
    o = ImportOutcome::fromJson(parse(R"({"failed": 2.9, "failures": [{"reason": "bad"}, {"row": 4, "name": 7}]})"));
    // A fractional count is cut to 2. Inside a failure the reader is lenient: a missing row
    // becomes 0, a missing name an empty text, and a name sent as the number 7 is kept as "7".
    EXPECT_EQ(o.failed, 2);
    ASSERT_EQ(o.failures.size(), 2);
    EXPECT_EQ(o.failures[0].row, 0);
    EXPECT_EQ(o.failures[0].name, QString());
    EXPECT_EQ(o.failures[1].name, u"7"_s);
    // A count past an int is refused with the answer, never cast (1e300 was undefined).
    o = ImportOutcome::fromJson(parse(R"({"failures": [{"row": 1e300, "reason": "bad"}]})"));
    // A row number too large for an int only falls back to 0, so the reason for the failure can
    // still be shown; a count that large makes the whole answer unusable.
    EXPECT_EQ(o.failures[0].row, 0);
    // Counts must be JSON numbers here, so "3" as text is refused, although the due list's page
    // count accepts it. Failures must be an array and each entry an object.
    for (const char* bad : {R"({"imported": "3"})", R"({"failures": {}})", R"({"failures": [1]})",
             R"({"imported": 1e300})", R"({"total": -1e300})", R"({"skipped": 3e9})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ImportOutcome::fromJson(parse(bad)), ImportFormatError);
    }
    // The server's word for a supplier is "vendor"; the customer type goes through unchanged.
    EXPECT_EQ(ContactImportApi::serverType(u"supplier"_s), u"vendor"_s);
    EXPECT_EQ(ContactImportApi::serverType(u"customer"_s), u"customer"_s);
}

} // namespace party_rules_test
} // namespace brovan::test
