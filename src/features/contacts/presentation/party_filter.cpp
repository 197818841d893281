/*
 * Narrows and orders an in-memory list of parties for the contacts screens. One path filters the
 * rows directly and returns copies; the other folds every row's search text once at reset and then
 * answers each filter and sort with positions in that list. Both paths share the type test and the
 * test of area, day, tier and balance, so they must stay in step on what a search matches. Below
 * them stand helpers for area names, collection days and phone digits. Positions and cached ranks
 * belong to the list last given to reset and mean nothing after the next one.
 */
#include "features/contacts/presentation/party_filter.h"

#include "core/l10n/localization.h"
#include "core/utils/search_text.h"

#include <QSet>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

constexpr double kSettledBelow = 0.005;

struct PartyCriteria {
    QString query; // folded; empty: any
    std::optional<QString> area; // folded
    // Borrowed, not copied, so the criteria must not outlive the filter they were made from.
    const PartyFilter* filter;
};

PartyCriteria partyCriteria(const PartyFilter& f)
{
    // The query and area are folded once here instead of once per row.
    PartyCriteria c{normText(f.query), std::nullopt, &f};
    if (f.area)
        c.area = normText(*f.area);
    return c;
}

// Everything but the search text, which the callers test on their folded fields.
bool passesPartyRest(const Customer& row, QStringView foldedArea, const PartyCriteria& c)
{
    const PartyFilter& f = *c.filter;
    if (c.area && foldedArea != *c.area)
        return false;
    // The stored day exactly, as the collection schedule and today's collection match it:
    // a day spelled another way is under no day on any of them.
    if (f.collectionDay && row.collectionDay != f.collectionDay)
        return false;
    if (f.tier && row.tier != f.tier)
        return false;
    if (f.balance != BalanceFilter::All) {
        // "Due" means anything not settled, so an advance of -50 passes under Due as well as a
        // debt of 50.
        const bool settled = isSettledFigure(dueFigure(row, f.dues));
        if (settled != (f.balance == BalanceFilter::Settled))
            return false;
    }
    return true;
}

} // namespace

bool isPartyOfType(const Customer& row, const QString& type)
{
    return row.contactType == type || row.contactType == u"both"_s;
}

double dueFigure(const Customer& row, const DueMap* dues)
{
    // An entry of 0 in the map is an answer and is returned as 0; the opening balance steps in
    // just for a missing map or a missing entry.
    if (dues) {
        const auto it = dues->constFind(row.id);
        if (it != dues->constEnd())
            return it.value();
    }
    return row.openingBalance;
}

bool isSettledFigure(double due)
{
    return std::abs(due) <= kSettledBelow;
}

std::vector<Customer> filterParties(const std::vector<Customer>& rows, const QString& type, const PartyFilter& filter)
{
    const PartyCriteria c = partyCriteria(filter);
    std::vector<Customer> out;
    for (const Customer& row : rows) {
        if (!isPartyOfType(row, type))
            continue;
        // Folded once for both the search and the area test, and left empty when neither needs it.
        // The area test reads it only when an area is set, so the empty text can't reject a row.
        const QString area = (c.area || !c.query.isEmpty()) ? normText(row.areaZone) : QString();
        // Each field is searched by itself, so a query can't match across the end of one and the
        // start of the next. The index keeps the same rule with its line breaks.
        if (!c.query.isEmpty() && !normText(row.name).contains(c.query) && !normText(row.phone).contains(c.query)
            && !normText(row.address).contains(c.query) && !area.contains(c.query))
            continue;
        if (passesPartyRest(row, area, c))
            out.push_back(row);
    }
    return out;
}

namespace {

// One shared empty list stands in for "no rows", so that m_rows is never null and rows() can
// dereference it unchecked.
const std::shared_ptr<const std::vector<Customer>>& noParties()
{
    static const auto none = std::make_shared<const std::vector<Customer>>();
    return none;
}

} // namespace

PartyFilterIndex::PartyFilterIndex() : m_rows(noParties()) { }

void PartyFilterIndex::reset(const std::vector<Customer>& rows)
{
    reset(std::make_shared<const std::vector<Customer>>(rows));
}

void PartyFilterIndex::reset(std::shared_ptr<const std::vector<Customer>> rows)
{
    m_rows = rows ? std::move(rows) : noParties();
    // Ranks are stored by position, so those of the previous list would misorder this one, or be
    // read past their end if it is longer.
    m_ranks.clear();
    m_folded.clear();
    m_folded.reserve(m_rows->size());
    const auto fold = [](QString& into, const std::optional<QString>& text) {
        if (text)
            appendNormText(into, *text);
    };
    for (const Customer& r : *m_rows) {
        Folded& f = m_folded.emplace_back();
        // Room for all four at once (and one more: the fold asks for room for each text
        // it appends, and asking for exactly the room there is moves the text).
        f.text.reserve(r.name.size() + r.phone.value_or(QString()).size() + r.address.value_or(QString()).size()
            + r.areaZone.value_or(QString()).size() + 4);
        appendNormText(f.text, r.name);
        // The break is added even when the next field is missing. With name "ab" and phone "12"
        // the text holds "ab\n12", so the query "b1" finds nothing.
        f.text += u'\n';
        fold(f.text, r.phone);
        f.text += u'\n';
        fold(f.text, r.address);
        f.text += u'\n';
        // Taken after the last break and before the area is appended, so area() gives the area
        // alone. For a row without one this equals the text's length and the view is empty.
        f.areaAt = f.text.size();
        fold(f.text, r.areaZone);
    }
}

std::vector<int> PartyFilterIndex::filter(const QString& type, const PartyFilter& filter) const
{
    const PartyCriteria c = partyCriteria(filter);
    std::vector<int> out;
    for (size_t i = 0; i < m_rows->size(); ++i) {
        const Customer& row = (*m_rows)[i];
        if (!isPartyOfType(row, type))
            continue;
        // m_folded runs parallel to m_rows: entry i belongs to row i, which holds because reset
        // fills both together.
        const Folded& f = m_folded[i];
        if (!c.query.isEmpty() && !f.text.contains(c.query))
            continue;
        if (passesPartyRest(row, f.area(), c))
            out.push_back(int(i));
    }
    return out;
}

namespace {

// These texts must stay the same as those sortParties compares, or a table sorted through the
// index would come out in another order than one sorted without it.
QString partySortText(const Customer& r, const QString& key)
{
    if (key == u"phone"_s)
        return r.phone.value_or(QString());
    if (key == u"area"_s)
        return r.areaZone.value_or(QString()).trimmed();
    if (key == u"day"_s)
        return r.collectionDay.value_or(QString());
    return r.name;
}

} // namespace

// Gives each row's place in the ascending order of one text key, worked out at the first request
// and kept until reset. It writes the cache although it is const, so calls on one index must not
// overlap. The reference points into the hash: use it before asking for another key.
const std::vector<int>& PartyFilterIndex::rankOf(const QString& key) const
{
    auto it = m_ranks.find(key);
    if (it != m_ranks.end())
        return it.value();
    std::vector<QString> texts(m_rows->size());
    std::vector<int> order(m_rows->size());
    for (size_t i = 0; i < m_rows->size(); ++i) {
        texts[i] = partySortText((*m_rows)[i], key);
        order[i] = int(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return texts[size_t(a)] < texts[size_t(b)]; });
    std::vector<int> rank(m_rows->size());
    // Texts "b", "a", "b" give the order 1, 0, 2 and the ranks 1, 0, 1. Sharing the rank lets the
    // stable sort leave equal rows in the order the caller passed them, as sortParties does.
    for (size_t i = 0; i < order.size(); ++i) // equal texts share a rank
        rank[size_t(order[i])] = i > 0 && texts[size_t(order[i])] == texts[size_t(order[i - 1])] ? rank[size_t(order[i - 1])] : int(i);
    return m_ranks.insert(key, std::move(rank)).value();
}

void PartyFilterIndex::sort(std::vector<int>& positions, const QString& key, bool ascending, const DueMap* dues) const
{
    // Balances come from the dues passed with the call, which may change while the list stays the
    // same, so they are never ranked in advance.
    if (key == u"balance"_s) {
        sortParties(positions, *m_rows, key, ascending, dues);
        return;
    }
    // An unknown key becomes "name" before the lookup, so the cache holds at most four rankings.
    const QString textKey = key == u"phone"_s || key == u"area"_s || key == u"day"_s ? key : u"name"_s;
    const std::vector<int>& rank = rankOf(textKey);
    std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) { return rank[size_t(a)] < rank[size_t(b)]; });
    if (!ascending)
        std::reverse(positions.begin(), positions.end());
}

void sortParties(std::vector<int>& positions, const std::vector<Customer>& rows, const QString& key, bool ascending,
    const DueMap* dues)
{
    // Works out each key once, not at every comparison. The keys are indexed by row position, so
    // every position must lie within rows; slots of rows not being sorted stay empty.
    const auto byText = [&](auto field) {
        std::vector<QString> keys(rows.size());
        for (int p : positions)
            keys[p] = field(rows[p]);
        std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    };
    if (key == u"phone"_s)
        byText([](const Customer& r) { return r.phone.value_or(QString()); });
    else if (key == u"area"_s)
        byText([](const Customer& r) { return r.areaZone.value_or(QString()).trimmed(); });
    else if (key == u"day"_s)
        byText([](const Customer& r) { return r.collectionDay.value_or(QString()); });
    else if (key == u"balance"_s) {
        std::vector<double> keys(rows.size());
        for (int p : positions)
            keys[p] = dueFigure(rows[p], dues);
        std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) { return keys[a] < keys[b]; });
    } else
        std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) { return rows[a].name < rows[b].name; });
    // Reversing also turns ties round: equal rows that came in as 3, 7 leave as 7, 3.
    if (!ascending)
        std::reverse(positions.begin(), positions.end());
}

QStringList partyFilterAreas(const std::vector<CustomerArea>& areas)
{
    QSet<QString> seen;
    QStringList out;
    for (const CustomerArea& a : areas) {
        // Skipped before its name is noted, so a retired area can't claim the folded name and hide
        // an active one.
        if (!a.isActive)
            continue;
        const QString name = a.name.trimmed();
        if (name.isEmpty())
            continue;
        const QString key = normText(name);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out << name;
    }
    std::sort(out.begin(), out.end());
    return out;
}

QStringList narrowPartyAreas(const QStringList& names, const QString& typed)
{
    const QString needle = normText(typed);
    if (needle.isEmpty())
        return names;
    QStringList out;
    for (const QString& name : names)
        if (normText(name).contains(needle))
            out << name;
    return out;
}

const QStringList& collectionDayCodes()
{
    // The codes are lower case because collectionDayCode lowers a stored day before looking it up,
    // and each is also the ending of its label's translation key.
    static const QStringList codes{u"saturday"_s, u"sunday"_s, u"monday"_s, u"tuesday"_s, u"wednesday"_s, u"thursday"_s,
        u"friday"_s};
    return codes;
}

QList<QPair<QString, QString>> kCollectionDayBn()
{
    QList<QPair<QString, QString>> out;
    for (const QString& code : collectionDayCodes())
        out.append({code, Localization::instance().t(u"auto.day_"_s + code)});
    return out;
}

std::optional<QString> collectionDayLabel(const QString& code)
{
    // The match is exact, so "Sunday" has no label here unless it first goes through
    // collectionDayCode.
    if (!collectionDayCodes().contains(code))
        return std::nullopt;
    return Localization::instance().t(u"auto.day_"_s + code);
}

std::optional<QString> collectionDayCode(const std::optional<QString>& stored)
{
    if (!stored)
        return std::nullopt;
    const QString lower = stored->trimmed().toLower();
    if (collectionDayCodes().contains(lower))
        return lower;
    // An unknown day goes back untouched, blanks and capitals included, not in its trimmed form.
    return stored;
}

QString whatsAppDigits(const std::optional<QString>& phone)
{
    const QString trimmed = phone.value_or(QString()).trimmed();
    QString digits;
    for (QChar ch : trimmed)
        if (ch >= u'0' && ch <= u'9')
            digits += ch;
    // "017-12" becomes "01712" and then "8801712"; "+88017" already begins with 8 and stays
    // "88017".
    if (digits.startsWith(u'0'))
        digits.prepend(u"88"_s);
    return digits;
}

} // namespace brovan
