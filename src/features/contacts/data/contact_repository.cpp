/*
 * Keeps contacts and their areas in the local database and queues each change for the server. The
 * public writes open a transaction and do their work through static functions that take the
 * connection, so several steps can share one transaction: promoting an area may insert it, then
 * rewrites the contacts, each through the same edit as the form's. One function turns a stored row
 * into the server's JSON, and creates, edits and deletes all draw on it. The service at the end
 * turns form values into the record to insert.
 */
#include "features/contacts/data/contact_repository.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/db_connection.h"
#include "core/database/row_edit.h"
#include "core/l10n/localization.h"
#include "core/network/api_error.h"
#include "core/sync/push/payload_resolver.h"
#include "core/sync/push/sync_helpers.h"
#include "core/utils/payment_terms.h"
#include "features/contacts/data/contact_import.h"

#include <QLoggingCategory>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// A missing text becomes an explicit JSON null, so its key stays in the payload and an edit that
// clears a field can be told from one that never touched it. A text that is present but empty goes
// as "".
QJsonValue contactJsonText(const std::optional<QString>& v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

std::optional<QString> nonEmptyText(const QString& v)
{
    return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
}

// The payload key of each column an edit can change (the area's name travels as the
// area's server id, which the push fills in from the row as it is then).
const QHash<QString, QString>& payloadKeyOfColumn()
{
    // Both area columns lead to "areaId", so a change of either one sends the link, and a change
    // of both sets the same key once. A changed column without an entry here is written locally
    // but stays out of the UPDATE, so a new editable column needs its line here and its key in
    // toPayload.
    static const QHash<QString, QString> keys{{u"contact_type"_s, u"contactType"_s}, {u"name"_s, u"name"_s},
        {u"phone"_s, u"phone"_s}, {u"email"_s, u"email"_s}, {u"address"_s, u"address"_s},
        {u"area_zone"_s, u"areaId"_s}, {u"area_remote_id"_s, u"areaId"_s}, {u"tax_id"_s, u"taxId"_s},
        {u"opening_balance"_s, u"openingBalance"_s}, {u"payment_terms"_s, u"paymentTerms"_s},
        {u"notes"_s, u"notes"_s}, {u"collection_day"_s, u"collectionDay"_s}, {u"tier"_s, u"customerTier"_s},
        {u"credit_limit"_s, u"creditLimit"_s}, {u"bank_name"_s, u"bankName"_s},
        {u"account_number"_s, u"bankAccount"_s}};
    return keys;
}

} // namespace

// Rethrows the stored exception to sort it by type, so the pointer must hold one. The order of the
// handlers matters: ContactStoreError and ImportFormatError are runtime errors themselves and
// would be swallowed by the std::exception handler if it came first. That handler only logs and
// then, like the catch-all, falls through to the general text at the end.
QString contactFailureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ContactStoreError& e) {
        return Localization::instance().t(e.key());
    } catch (const ApiError& e) {
        return e.userMessage();
    } catch (const ImportFormatError& e) {
        qWarning("contacts: %s", e.what());
        return Localization::instance().t(u"auto.server_answer_unreadable"_s);
    } catch (const std::exception& e) {
        qWarning("contacts: %s", e.what());
    } catch (...) {
    }
    return Localization::instance().t(u"auto.contact_store_failed"_s);
}

ContactRepository ContactRepository::forCurrentDatabase()
{
    return ContactRepository(databaseProvider());
}

LiveQuery<std::vector<Customer>>* ContactRepository::watchContacts(QObject* parent) const
{
    return m_db->watch(CustomersTable(), u"ORDER BY name COLLATE BINARY"_s, {}, parent);
}

LiveQuery<std::shared_ptr<const std::vector<Customer>>>* ContactRepository::watchContactsShared(QObject* parent) const
{
    return m_db->watchShared(CustomersTable(), u"ORDER BY name COLLATE BINARY"_s, parent);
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
    // A term that yields no token leaves the key out altogether instead of sending null;
    // editContact checks for the key and so leaves it out of an UPDATE too.
    if (const auto token = paymentTermsToServer(row.paymentTerms))
        p.insert(u"paymentTerms"_s, *token);
    return p;
}

QCoro::Task<qint64> ContactRepository::addContact(CustomersCompanion record) const
{
    return m_db->transaction([record](DbConnection& c) {
        const qint64 id = c.insert(record);
        // The row is read back so that the payload describes what was stored, including the
        // columns that the record left unset.
        const Customer row = c.selectOne(CustomersTable(), u"WHERE id = ?"_s, {id});
        SyncHelpers::enqueueCreate(c, QString::fromLatin1(entityType), id, toPayload(row));
        return id;
    });
}

// Writes the difference between the two copies and queues it. An edit without changes still gives
// true, because the row exists; only a missing row gives false. Callers such as rewriteAreas rely
// on that difference.
bool ContactRepository::editContact(DbConnection& c, const Customer& loaded, const Customer& edited)
{
    const auto edit = writeRowEdit(c, loaded, edited);
    if (!edit)
        return false;
    if (edit->changed.isEmpty())
        return true;
    // Only the changed fields go, with the server id the row has now (a copy taken before
    // the contact's first push has none).
    const QJsonObject whole = toPayload(edit->row);
    // The server id goes along even when it is null, so each queued edit names its contact the
    // same way. If only the phone changed, the payload holds "remoteId" and "phone" and nothing
    // else, so the other fields on the server are not overwritten with values from here.
    QJsonObject payload{{u"remoteId"_s, whole.value(u"remoteId"_s)}};
    for (const QString& column : edit->changed)
        if (const QString key = payloadKeyOfColumn().value(column); !key.isEmpty() && whole.contains(key))
            payload.insert(key, whole.value(key));
    SyncHelpers::enqueueUpdate(c, QString::fromLatin1(entityType), loaded.id, payload);
    return true;
}

QCoro::Task<bool> ContactRepository::updateContact(Customer loaded, Customer edited) const
{
    return m_db->transaction([loaded, edited](DbConnection& c) { return editContact(c, loaded, edited); });
}

QCoro::Task<int> ContactRepository::deleteContact(qint64 localId) const
{
    return m_db->transaction([localId](DbConnection& c) {
        // The row must be read before the DELETE, since the payload is made from it and nothing is
        // left to read afterwards.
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
        // The name and server id are those of the area passed in, while the row itself is found by
        // its local id.
        SyncHelpers::enqueueUpdate(c, QString::fromLatin1(areaEntityType), area.id,
            QJsonObject{{u"remoteId"_s, contactJsonText(area.remoteId)}, {u"name"_s, area.name}, {u"isActive"_s, true}});
    });
}

int ContactRepository::rewriteAreas(DbConnection& c, const QStringList& from, const QString& target)
{
    // Only the contact's side is trimmed below, so the names in `from` must come trimmed: a
    // contact with " Mirpur " matches "Mirpur", but an entry " Mirpur " would match nothing. Case
    // counts. A contact without an area compares as an empty text and moves only if `from` holds
    // one.
    const QSet<QString> names(from.begin(), from.end());
    // The contacts take the target area's link too, or the server keeps the old one and
    // the next pull undoes the merge. An area without a server id yet leaves the link
    // empty: the push finds the area by name and waits for it.
    std::optional<QString> targetRemote;
    if (const auto area = PayloadResolver::resolveAreaByName(c, target); area && !area->remoteId.isEmpty())
        targetRemote = area->remoteId;
    int count = 0;
    for (const Customer& row : c.select(CustomersTable(), u"ORDER BY name COLLATE BINARY"_s)) {
        if (!names.contains(row.areaZone.value_or(QString()).trimmed()))
            continue;
        // Changing a copy and keeping the original lets editContact find the difference. A contact
        // that already has the target's name and link therefore writes and queues nothing, yet is
        // still counted.
        Customer moved = row;
        moved.areaZone = target;
        moved.areaRemoteId = targetRemote;
        if (editContact(c, row, moved))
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
        // The comparison is by bytes, so "mirpur" does not count as an existing "Mirpur". The
        // check for several rows comes before the first write.
        const auto same = c.select(CustomerAreasTable(), u"WHERE name = ? COLLATE BINARY"_s, {name});
        if (same.size() > 1)
            throw ContactStoreError(u"auto.area_name_ambiguous"_s);
        // The area has to exist before the contacts are rewritten, because rewriteAreas looks up
        // its server id by name. Its CREATE is thereby also queued ahead of the contacts' UPDATEs.
        if (same.empty())
            insertArea(c, name);
        return rewriteAreas(c, names, name);
    });
}

// Starts from the name, the one value the record requires, and sets the type and the two amounts
// even when they are still the form's defaults. The texts are set only when they hold something.
CustomersCompanion ContactService::record(const NewContact& v)
{
    CustomersCompanion r = CustomersCompanion::insert(v.name);
    r.contactType = v.contactType;
    r.openingBalance = v.openingBalance;
    r.creditLimit = v.creditLimit;
    // The optional texts of the form and the columns they fill; an empty one stays NULL.
    static const std::pair<QString NewContact::*, Value<std::optional<QString>> CustomersCompanion::*> texts[] = {
        {&NewContact::phone, &CustomersCompanion::phone}, {&NewContact::email, &CustomersCompanion::email},
        {&NewContact::address, &CustomersCompanion::address}, {&NewContact::areaName, &CustomersCompanion::areaZone},
        {&NewContact::areaRemoteId, &CustomersCompanion::areaRemoteId}, {&NewContact::taxId, &CustomersCompanion::taxId},
        {&NewContact::notes, &CustomersCompanion::notes}, {&NewContact::paymentTerms, &CustomersCompanion::paymentTerms},
        {&NewContact::bankName, &CustomersCompanion::bankName},
        {&NewContact::accountNumber, &CustomersCompanion::accountNumber}};
    // The table holds pointers to members, not values, so one static copy serves every call. A new
    // optional text needs only another pair there.
    for (const auto& [text, column] : texts)
        if (!(v.*text).isEmpty())
            r.*column = nonEmptyText(v.*text);
    // No choice and an empty choice are treated alike here: both leave the column unset.
    if (v.collectionDay && !v.collectionDay->isEmpty())
        r.collectionDay = v.collectionDay;
    if (v.tier && !v.tier->isEmpty())
        r.tier = v.tier;
    return r;
}

} // namespace brovan
