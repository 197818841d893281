/*
 * Stores new leads on the device and turns a lead into a contact. Each write exists as a static
 * step on a given connection and as an awaitable that hands that same step to the database's run.
 * Creating a lead puts the row and its queued CREATE in one transaction. Conversion looks for a
 * contact, adds one if none is found, then moves the lead to won through setStage, again inside
 * one transaction. The summary's add is the single counting rule behind both the tallies and rows
 * already read.
 */
#include "features/deliveries/data/lead_repository.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/sync/local_row_queue.h"
#include "core/sync/push/sync_helpers.h"
#include "features/deliveries/data/local_row_changes.h"
#include "features/contacts/data/contact_repository.h"

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

// The repository keeps a bare pointer to the database, so it must not outlive it.
LeadRepository LeadRepository::forCurrentDatabase()
{
    return LeadRepository(databaseProvider());
}

const QStringList& LeadRepository::sources()
{
    static const QStringList list{
        u"facebook"_s, u"whatsapp"_s, u"referral"_s, u"walk_in"_s, u"phone"_s, u"website"_s, u"other"_s};
    return list;
}

// Works from the typed lead, not the stored row. Empty optional texts leave their key out, while
// name, source and estimatedValue go in even when empty or 0: a lead with just a name and a phone
// gives name, phone, source and estimatedValue.
QJsonObject LeadRepository::createPayload(const NewLead& lead)
{
    QJsonObject p;
    p.insert(u"name"_s, lead.name);
    if (!lead.phone.isEmpty())
        p.insert(u"phone"_s, lead.phone);
    if (!lead.email.isEmpty())
        p.insert(u"email"_s, lead.email);
    p.insert(u"source"_s, lead.source);
    if (!lead.productInterest.isEmpty())
        p.insert(u"productInterest"_s, lead.productInterest);
    p.insert(u"estimatedValue"_s, lead.estimatedValue);
    if (!lead.notes.isEmpty())
        p.insert(u"notes"_s, lead.notes);
    return p;
}

qint64 LeadRepository::createLead(DbConnection& c, const NewLead& lead)
{
    LeadsCompanion rest;
    // The row gets "" where the payload has no key at all: textAsStored turns a null QString into
    // an empty one.
    rest.phone = std::optional<QString>(textAsStored(lead.phone));
    rest.email = std::optional<QString>(textAsStored(lead.email));
    rest.source = textAsStored(lead.source);
    rest.productInterest = std::optional<QString>(textAsStored(lead.productInterest));
    rest.estimatedValue = lead.estimatedValue;
    rest.notes = std::optional<QString>(textAsStored(lead.notes));
    const LeadsCompanion record = LeadsCompanion::insert(textAsStored(lead.name), rest);
    return insertQueuingCreate(c, record, u"Lead"_s, createPayload(lead));
}

QCoro::Task<qint64> LeadRepository::createLead(NewLead lead) const
{
    // The lambda holds its own copy, because this function's parameter is gone once the task is
    // returned.
    return m_db->run([lead](DbConnection& c) { return createLead(c, lead); });
}

LeadConversion LeadRepository::convertToCustomer(DbConnection& c, qint64 id)
{
    return c.transaction([&](DbConnection& t) {
        const auto lead = t.selectOneOrNull(LeadsTable(), u"WHERE id = ?"_s, {id});
        if (!lead)
            throw std::runtime_error("the lead is no longer on this device");
        // Only the lead's side is trimmed: " 017 " looks for "017", and a new contact is stored
        // with "017" too.
        const std::optional<QString> phone = lead->phone ? std::optional<QString>(lead->phone->trimmed()) : std::nullopt;
        std::optional<qint64> found;
        // Any kind of contact counts: a supplier with the lead's number is the same party.
        if (phone && !phone->isEmpty()) {
            const QVariant byPhone = t.scalar(u"SELECT id FROM customers WHERE phone = ? LIMIT 1"_s, {*phone});
            if (byPhone.isValid() && !byPhone.isNull())
                found = byPhone.toLongLong();
        }
        // The name is tried when the phone is missing, blank or matches nobody. Comparing blobs
        // goes byte by byte, so the column's collation plays no part.
        if (!found) {
            // Exact and case-sensitive, the name as stored (a trailing blank differs).
            const QVariant byName
                = t.scalar(u"SELECT id FROM customers WHERE CAST(name AS BLOB) = CAST(? AS BLOB) LIMIT 1"_s, {lead->name});
            if (byName.isValid() && !byName.isNull())
                found = byName.toLongLong();
        }
        LeadConversion result;
        if (found) {
            // An existing contact stays as it is: the lead's e-mail and notes are not copied onto
            // it.
            result = LeadConversion{*found, false};
        } else {
            CustomersCompanion rest;
            rest.contactType = u"customer"_s;
            rest.phone = phone;
            rest.email = lead->email;
            rest.notes = lead->notes;
            const qint64 contactId = insertAndQueueCreate<CustomersTable>(t,
                CustomersCompanion::insert(lead->name, rest), QString::fromLatin1(ContactRepository::entityType),
                [](const Customer& row) {
                    // A lead keeps a missing phone, e-mail or note as an empty text: the
                    // server is sent none rather than "" (which is no phone or address).
                    QJsonObject p = ContactRepository::toPayload(row);
                    for (const QString& key : {u"phone"_s, u"email"_s, u"notes"_s})
                        if (p.value(key).toString().isEmpty())
                            p.remove(key);
                    return p;
                });
            result = LeadConversion{contactId, true};
        }
        // A lead already won queues no second stage change. setStage opens its own transaction on
        // t, so this step relies on transactions nesting.
        if (lead->stage != u"won"_s)
            setStage(t, id, u"won"_s);
        return result;
    });
}

QCoro::Task<LeadConversion> LeadRepository::convertToCustomer(qint64 id) const
{
    return m_db->run([id](DbConnection& c) { return convertToCustomer(c, id); });
}

// Example: 3 leads in another stage worth 300, 2 won worth 500 and 1 lost give open 3, openValue
// 300 and won 2. A stage unknown here counts as open.
void LeadPipelineSummary::add(const QString& stage, int count, double value)
{
    if (stage == u"won"_s) {
        won += count;
    } else if (stage != u"lost"_s) {
        open += count;
        openValue += value;
    }
}

} // namespace brovan
