/*
 * Keeps a running total of returned quantities per document line, as one JSON object per kind and
 * company in the preference store. addSent feeds each line of a booked return to add, which reads
 * the object, raises one entry and writes the whole object back; returned looks one entry up. The
 * database scope is read on each call and nothing is cached, so a change of company needs no reset
 * here.
 */
#include "features/sales/data/returns_known_here.h"

#include "core/database/company_store.h"
#include "core/database/db_scope.h"
#include "core/network/json_read.h"
#include "core/utils/json_preference.h"
#include "platform/platform.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace {

QString entryKey(const QString& document, const QString& lineKey)
{
    return document + QChar(u'\x1f') + lineKey;
}

QJsonObject knownStored(const QString& key)
{
    const JsonPreference::Read r = JsonPreference::read(companyStore(), key);
    // An unreadable store counts as none: the server's refusal of an over-return
    // still stands behind the cap.
    return r.json && r.json->isObject() ? r.json->object() : QJsonObject{};
}

} // namespace

ReturnsKnownHere& ReturnsKnownHere::sales()
{
    static ReturnsKnownHere known(u"returns_known_here_sales_"_s);
    return known;
}

ReturnsKnownHere& ReturnsKnownHere::purchases()
{
    static ReturnsKnownHere known(u"returns_known_here_purchases_"_s);
    return known;
}

QString ReturnsKnownHere::storeKey(const QString& digest) const
{
    return m_storeName + digest;
}

QString ReturnsKnownHere::lineKey(const std::optional<QString>& productId, const QString& description)
{
    // The prefixes keep a product id "rice" apart from a description "rice". An empty product id
    // counts as none.
    return productId && !productId->isEmpty() ? u"p|"_s + *productId : u"d|"_s + description;
}

void ReturnsKnownHere::add(const QString& document, const QString& lineKey, double quantity)
{
    // Written as a negation so that NaN is turned away too; `quantity <= 0` would let it through.
    if (!(quantity > 0))
        return;
    const QString key = storeKey(currentDbScope().digest());
    QJsonObject stored = knownStored(key);
    const QString entry = entryKey(document, lineKey);
    // Totals accumulate: returns of 2 and then 3 leave 5. The same return added twice counts
    // twice.
    stored.insert(entry, JsonRead::number(stored.value(entry)) + quantity);
    JsonPreference::write(companyStore(), key, QJsonDocument(stored));
}

void ReturnsKnownHere::addSent(const QString& document, const QJsonObject& body)
{
    for (const QJsonValue& v : body.value(u"items"_s).toArray()) {
        const QJsonObject line = v.toObject();
        // A null or non-string product id falls back to the description.
        const QJsonValue product = line.value(u"productId"_s);
        add(document,
            lineKey(product.isString() ? std::optional<QString>(product.toString()) : std::nullopt,
                line.value(u"description"_s).toString()),
            JsonRead::number(line.value(u"quantity"_s)));
    }
}

double ReturnsKnownHere::returned(const QString& document, const QString& lineKey) const
{
    return JsonRead::number(knownStored(storeKey(currentDbScope().digest())).value(entryKey(document, lineKey)));
}

void ReturnsKnownHere::clear()
{
    companyStore().remove(storeKey(currentDbScope().digest()));
}

void ReturnsKnownHere::wipeScopeOfDatabase(const QString& databaseFile)
{
    const QString digest = scopeDigestOfDatabaseFile(databaseFile);
    // Uses the digest of the given file, not the scope in force, so that company need not be the
    // open one.
    for (const ReturnsKnownHere* known : {&sales(), &purchases()})
        companyStore().remove(known->storeKey(digest));
}

} // namespace brovan
