#pragma once

#include "core/database/generated/catalogue.g.h"
#include "core/utils/id_value_map.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace brovan {

// The rules that narrow an in-memory list of parties: by type, search text, area,
// collection day, tier and balance. Pure functions over rows the caller holds.
enum class BalanceFilter { All, Due, Settled };

// Party local id → due, from the accounting ledger's resolved dues.
using DueMap = IdValueMap;

// A "both" contact is a customer and a supplier.
bool isPartyOfType(const Customer& row, const QString& type);
// The map's entry for the party, else its opening balance.
double dueFigure(const Customer& row, const DueMap* dues);
// Settled when the figure is at most 0.005 away from 0.
bool isSettledFigure(double due);

struct PartyFilter {
    QString query;
    BalanceFilter balance = BalanceFilter::All;
    std::optional<QString> area;
    std::optional<QString> collectionDay;
    std::optional<QString> tier;
    const DueMap* dues = nullptr;
};

// The rows of the type that pass every set criterion, in the given order.
std::vector<Customer> filterParties(const std::vector<Customer>& rows, const QString& type, const PartyFilter& filter = {});

// The same over a list whose search texts are folded once, so that a keystroke over a
// large list costs substring tests only. Gives positions in the indexed list.
class PartyFilterIndex {
public:
    PartyFilterIndex();
    // Indexes a copy of the rows.
    void reset(const std::vector<Customer>& rows);
    // Indexes the list itself, kept shared and never changed here (none: an empty list),
    // so a list delivered by a watched query is indexed without copying it.
    void reset(std::shared_ptr<const std::vector<Customer>> rows);
    std::vector<int> filter(const QString& type, const PartyFilter& filter) const;
    // The table's sort (as sortParties) over positions of this list. The order of each
    // text key is worked out once per list, so a keystroke sorts by integers.
    void sort(std::vector<int>& positions, const QString& key, bool ascending, const DueMap* dues) const;
    const std::vector<Customer>& rows() const { return *m_rows; }

private:
    const std::vector<int>& rankOf(const QString& key) const;
    mutable QHash<QString, std::vector<int>> m_ranks;
    // A row's folded name, phone, address and area in one text, each after a line break
    // (which no folded text or query holds: the fold turns every break into a blank), so a
    // search is one scan of one text per row. The area is the last of them.
    struct Folded {
        QString text;
        qsizetype areaAt = 0;
        QStringView area() const { return QStringView(text).sliced(areaAt); }
    };
    std::shared_ptr<const std::vector<Customer>> m_rows;
    std::vector<Folded> m_folded;
};

// The table's sort: "phone", "area", "day", "balance", anything else by name; texts by
// plain character codes; descending is the ascending order reversed.
void sortParties(std::vector<int>& positions, const std::vector<Customer>& rows, const QString& key, bool ascending,
    const DueMap* dues);

// The active area names for the list's area filter: trimmed, one per folded name (the
// first spelling), sorted by character codes.
QStringList partyFilterAreas(const std::vector<CustomerArea>& areas);
// The names the area box offers while `typed` is in it: all of them for nothing typed
// (or blanks), otherwise those whose folded name contains the folded text.
QStringList narrowPartyAreas(const QStringList& names, const QString& typed);

// The collection-day codes, in the order of a week that begins on Saturday.
const QStringList& collectionDayCodes();
// The day codes with their translated labels ("auto.day_<code>"), built at each call.
QList<QPair<QString, QString>> kCollectionDayBn();
// The label of a stored day code, or none when it has none.
std::optional<QString> collectionDayLabel(const QString& code);
// A stored day read as its code: "Sunday" and " sunday " read "sunday"; anything else
// stays as stored. The contact form opens a day through it, so saving a day a server
// spelled its way stores the code; the list, today's collection and the schedule match
// and label the stored day exactly, so they agree on who is due on a day.
std::optional<QString> collectionDayCode(const std::optional<QString>& stored);

// The digits of a click-to-chat link: the phone's digits, "88" put in front of a
// number that begins with 0; empty when the trimmed phone is empty.
QString whatsAppDigits(const std::optional<QString>& phone);

} // namespace brovan
