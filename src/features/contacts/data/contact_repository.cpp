#include "features/contacts/data/contact_repository.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_connection.h"
#include "core/sync/sync_helpers.h"
#include "core/utils/payment_terms.h"

#include <QSet>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

QJsonValue contactJsonText(const std::optional<QString>& v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

std::optional<QString> nonEmptyText(const QString& v)
{
    return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
}

} // namespace

ContactRepository ContactRepository::forCurrentDatabase()
{
    return ContactRepository(databaseProvider());
}

LiveQuery<std::vector<Customer>>* ContactRepository::watchContacts(QObject* parent) const
{
    return m_db->watch(CustomersTable(), u"ORDER BY name COLLATE BINARY"_s, {}, parent);
}

LiveQuery<std::vector<CustomerArea>>* ContactRepository::watchAreas(QObject* parent) const
{
    return m_db->watch(CustomerAreasTable(), {}, {}, parent);
}

QCoro::Task<std::vector<CustomerArea>> ContactRepository::allAreas() const
{
    return m_db->run([](DbConnection& c) { return c.select(CustomerAreasTable()); });
}

QCoro::Task<std::optional<Customer>> ContactRepository::findContact(qint64 localId) const
{
    return m_db->run([localId](DbConnection& c) { return c.selectOneOrNull(CustomersTable(), u"WHERE id = ?"_s, {localId}); });
}

QJsonObject ContactRepository::toPayload(const Customer& row)
{
    QJsonObject p;
    p.insert(u"remoteId"_s, contactJsonText(row.remoteId));
    p.insert(u"name"_s, row.name);
    p.insert(u"contactType"_s, row.contactType == u"supplier"_s ? u"vendor"_s : row.contactType);
    p.insert(u"phone"_s, contactJsonText(row.phone));
    p.insert(u"email"_s, contactJsonText(row.email));
    p.insert(u"address"_s, contactJsonText(row.address));
    p.insert(u"openingBalance"_s, row.openingBalance);
    p.insert(u"creditLimit"_s, row.creditLimit);
    p.insert(u"customerTier"_s, contactJsonText(row.tier));
    p.insert(u"areaId"_s, contactJsonText(row.areaRemoteId));
    p.insert(u"taxId"_s, contactJsonText(row.taxId));
    p.insert(u"bankName"_s, contactJsonText(row.bankName));
    p.insert(u"bankAccount"_s, contactJsonText(row.accountNumber));
    p.insert(u"notes"_s, contactJsonText(row.notes));
    p.insert(u"collectionDay"_s, contactJsonText(row.collectionDay));
    if (const auto token = paymentTermsToServer(row.paymentTerms))
        p.insert(u"paymentTerms"_s, *token);
    return p;
}

QCoro::Task<qint64> ContactRepository::addContact(CustomersCompanion record) const
{
    return m_db->transaction([record](DbConnection& c) {
        const qint64 id = c.insert(record);
        const Customer row = c.selectOne(CustomersTable(), u"WHERE id = ?"_s, {id});
        SyncHelpers::enqueueCreate(c, QString::fromLatin1(entityType), id, toPayload(row));
        return id;
    });
}

bool ContactRepository::replaceContact(DbConnection& c, const Customer& contact)
{
    // One UPDATE of every column by id: the row becomes the given object as a whole.
    if (c.update(contact.toCompanion(), u"id = ?"_s, {contact.id}) == 0)
        return false;
    SyncHelpers::enqueueUpdate(c, QString::fromLatin1(entityType), contact.id, toPayload(contact));
    return true;
}

QCoro::Task<bool> ContactRepository::updateContact(Customer contact) const
{
    return m_db->transaction([contact](DbConnection& c) { return replaceContact(c, contact); });
}

QCoro::Task<int> ContactRepository::deleteContact(qint64 localId) const
{
    return m_db->transaction([localId](DbConnection& c) {
        const std::optional<Customer> row = c.selectOneOrNull(CustomersTable(), u"WHERE id = ?"_s, {localId});
        const int deleted = c.execute(u"DELETE FROM customers WHERE id = ?"_s, {localId});
        if (row)
            SyncHelpers::enqueueDelete(c, QString::fromLatin1(entityType), localId, toPayload(*row));
        return deleted;
    });
}

qint64 ContactRepository::insertArea(DbConnection& c, const QString& name)
{
    const qint64 id = c.insert(CustomerAreasCompanion::insert(name));
    SyncHelpers::enqueueCreate(c, QString::fromLatin1(areaEntityType), id, QJsonObject{{u"name"_s, name}});
    return id;
}

QCoro::Task<qint64> ContactRepository::createArea(QString name) const
{
    return m_db->transaction([name](DbConnection& c) { return insertArea(c, name); });
}

QCoro::Task<void> ContactRepository::reactivateArea(CustomerArea area) const
{
    return m_db->transaction([area](DbConnection& c) {
        c.execute(u"UPDATE customer_areas SET is_active = 1 WHERE id = ?"_s, {area.id});
        SyncHelpers::enqueueUpdate(c, QString::fromLatin1(areaEntityType), area.id,
            QJsonObject{{u"remoteId"_s, contactJsonText(area.remoteId)}, {u"name"_s, area.name}, {u"isActive"_s, true}});
    });
}

int ContactRepository::rewriteAreas(DbConnection& c, const QStringList& from, const QString& target)
{
    const QSet<QString> names(from.begin(), from.end());
    int count = 0;
    for (Customer row : c.select(CustomersTable(), u"ORDER BY name COLLATE BINARY"_s)) {
        if (!names.contains(row.areaZone.value_or(QString()).trimmed()))
            continue;
        row.areaZone = target;
        if (replaceContact(c, row))
            ++count;
    }
    return count;
}

QCoro::Task<int> ContactRepository::renameContactsArea(QStringList from, QString target) const
{
    return m_db->transaction([from, target](DbConnection& c) { return rewriteAreas(c, from, target); });
}

QCoro::Task<int> ContactRepository::promoteArea(QStringList names, QString name) const
{
    return m_db->transaction([names, name](DbConnection& c) {
        const auto same = c.select(CustomerAreasTable(), u"WHERE name = ? COLLATE BINARY"_s, {name});
        if (same.size() > 1)
            throw std::runtime_error("several areas have this name");
        if (same.empty())
            insertArea(c, name);
        return rewriteAreas(c, names, name);
    });
}

CustomersCompanion ContactService::record(const NewContact& v)
{
    CustomersCompanion r = CustomersCompanion::insert(v.name);
    r.contactType = v.contactType;
    r.openingBalance = v.openingBalance;
    r.creditLimit = v.creditLimit;
    const auto setText = [](Value<std::optional<QString>>& field, const QString& text) {
        if (!text.isEmpty())
            field = nonEmptyText(text);
    };
    setText(r.phone, v.phone);
    setText(r.email, v.email);
    setText(r.address, v.address);
    setText(r.areaZone, v.areaName);
    setText(r.areaRemoteId, v.areaRemoteId);
    setText(r.taxId, v.taxId);
    setText(r.notes, v.notes);
    setText(r.paymentTerms, v.paymentTerms);
    setText(r.bankName, v.bankName);
    setText(r.accountNumber, v.accountNumber);
    if (v.collectionDay && !v.collectionDay->isEmpty())
        r.collectionDay = v.collectionDay;
    if (v.tier && !v.tier->isEmpty())
        r.tier = v.tier;
    return r;
}

} // namespace brovan
