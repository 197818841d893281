// The demo company with markup in its records' texts, for the view walk's check that
// every screen shows record data as plain text and fetches nothing it names.
#include "support/demo_company.h"
#include "support/sync_stand_in.h"

#include <QJsonArray>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

enum class Kind { Name, Area, Note };

std::optional<Kind> kindOf(const QString& key)
{
    static const QSet<QString> names{u"name"_s, u"nameBn"_s, u"name_bn"_s};
    static const QSet<QString> areas{u"area"_s, u"areaZone"_s, u"area_zone"_s};
    static const QSet<QString> notes{u"notes"_s, u"note"_s, u"description"_s, u"address"_s};
    if (names.contains(key))
        return Kind::Name;
    if (areas.contains(key))
        return Kind::Area;
    if (notes.contains(key))
        return Kind::Note;
    return std::nullopt;
}

// The same text always gets the same markup, so that a contact's area still names its
// area record.
QString marked(const QString& text, Kind kind, const QString& listener)
{
    if (text.isEmpty())
        return text;
    const QString c = u" class=\"walk-markup\""_s;
    switch (kind) {
    case Kind::Name:
        return u"<b"_s + c + u'>' + text + u"</b><img"_s + c + u" src=\""_s + listener + u"/track-name.png\">"_s;
    case Kind::Area:
        return u"<a"_s + c + u" href=\""_s + listener + u"/area\">"_s + text + u"</a>"_s;
    case Kind::Note:
        return text + u" <img"_s + c + u" src=\""_s + listener + u"/track-note.png\"><i"_s + c + u">!</i>"_s;
    }
    return text;
}

QJsonObject markedObject(const QJsonObject& in, const QString& listener)
{
    QJsonObject out = in;
    for (auto it = out.begin(); it != out.end(); ++it) {
        if (it->isString()) {
            if (const auto kind = kindOf(it.key()))
                *it = marked(it->toString(), *kind, listener);
        } else if (it->isObject()) {
            *it = markedObject(it->toObject(), listener);
        }
    }
    return out;
}

} // namespace

void DemoCompany::useMarkupTexts(SyncStandIn& sync, const QString& listener)
{
    for (const char* collection : {"/accounting/contacts", "/inventory/products", "/accounting/contacts/areas", "/inventory/warehouses"})
        for (const SyncStandIn::Record& r : sync.records(collection))
            sync.seedRecord(collection, r.id, markedObject(r.body, listener));
    for (const char* table : {"contacts", "products", "customer_areas", "warehouses"})
        for (const auto& [id, row] : sync.rows(table))
            sync.putRow(table, id, markedObject(row, listener));
}

} // namespace brovan::test
