/*
 * Stores recurring invoice templates locally and queues each change for the server in the same
 * transaction. The public methods hand a lambda to the database, and the static functions do the
 * work on the connection they are given. Creating queues a payload built from the stored row,
 * toggling queues a flip, and removing settles the queue before the row goes.
 */
#include "features/accounting/data/recurring_invoice_repository.h"

#include "core/database/app_database.h"
#include "core/sync/local_row_queue.h"
#include "core/sync/push/sync_helpers.h"
#include "core/utils/business_day.h"

#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// Creating and deleting have to use the same type, so that a delete can find the template's unsent
// CREATE; toggles are queued under a type of their own.
const QString kTemplateType = u"RecurringInvoice"_s;
const QString kToggleType = u"RecurringToggle"_s;

QString dayText(const QDateTime& t)
{
    return BusinessDay::dayOf(t).toString(u"yyyy-MM-dd"_s);
}

// A present text is stored as text even when it is empty; Qt's null text would not be.
QString textOf(const QString& s)
{
    return s.isNull() ? u""_s : s;
}

} // namespace

QJsonObject RecurringInvoiceRepository::payload(DbConnection& c, const RecurringInvoice& row)
{
    QJsonObject p;
    p.insert(u"name"_s, row.name);
    // Without a server id for the customer the member is left out altogether, not sent empty.
    if (const auto contact = SyncHelpers::customerRemoteId(c, row.contactId); contact && !contact->isEmpty())
        p.insert(u"contactId"_s, *contact);
    p.insert(u"frequency"_s, row.frequency);
    p.insert(u"dayOfMonth"_s, row.dayOfMonth);
    p.insert(u"dueDays"_s, row.dueDays);
    p.insert(u"startDate"_s, dayText(row.startDate));
    if (row.endDate)
        p.insert(u"endDate"_s, dayText(*row.endDate));
    // A template named "Rent" with no description and an amount of 1500 becomes one item: "Rent",
    // quantity 1, unit price 1500.
    p.insert(u"items"_s,
        QJsonArray{QJsonObject{{u"description"_s, row.description.isEmpty() ? row.name : row.description},
            {u"quantity"_s, 1}, {u"unitPrice"_s, row.amount}}});
    if (row.notes && !row.notes->isEmpty())
        p.insert(u"notes"_s, *row.notes);
    p.insert(u"autoSend"_s, row.autoSend);
    return p;
}

qint64 RecurringInvoiceRepository::write(DbConnection& c, const NewTemplate& t)
{
    // Opens its own transaction although create() already runs in one, so the row and its outbox
    // entry stay together for any other caller too.
    return c.transaction([&](DbConnection& tx) {
        RecurringInvoicesCompanion rest;
        if (t.contactId)
            rest.contactId = t.contactId;
        rest.frequency = t.frequency;
        rest.dayOfMonth = qint64(t.dayOfMonth);
        rest.dueDays = qint64(t.dueDays);
        rest.startDate = t.startDate;
        rest.endDate = t.endDate;
        rest.description = textOf(t.description);
        rest.amount = t.amount;
        if (t.notes)
            rest.notes = std::optional<QString>(textOf(*t.notes));
        rest.autoSend = t.autoSend;
        // The payload is made from the row as stored, not from `t`, so it also reflects what the
        // database filled in.
        return insertAndQueueCreate<RecurringInvoicesTable>(tx, RecurringInvoicesCompanion::insert(t.name, rest),
            kTemplateType, [&tx](const RecurringInvoice& stored) { return payload(tx, stored); });
    });
}

void RecurringInvoiceRepository::flip(DbConnection& c, qint64 id)
{
    c.transaction([&](DbConnection& tx) {
        // The flag as stored now: two quick switches make two flips here and two there.
        const auto row = tx.selectOneOrNull(RecurringInvoicesTable(), u"WHERE id = ?"_s, {id});
        // An unknown id changes nothing and queues nothing.
        if (!row)
            return;
        tx.execute(u"UPDATE recurring_invoices SET is_active = ? WHERE id = ?"_s, {!row->isActive, id});
        // The new flag value is not in the payload, so each queued entry stands for one flip;
        // losing one would leave the server opposite to this device.
        SyncHelpers::enqueueUpdate(tx, kToggleType, id, serverIdPayload(row->remoteId));
    });
}

int RecurringInvoiceRepository::removeTemplate(DbConnection& c, qint64 id)
{
    return c.transaction([&](DbConnection& tx) {
        // Runs while the row still exists; when it reports nothing to delete, the result is 0
        // rows.
        if (!queueDelete<RecurringInvoicesTable>(tx, kTemplateType, id))
            return 0;
        return tx.execute(u"DELETE FROM recurring_invoices WHERE id = ?"_s, {id});
    });
}

QCoro::Task<qint64> RecurringInvoiceRepository::create(NewTemplate t) const
{
    // `t` is captured by value because the lambda can run after this function has returned.
    return m_db->transaction([t](DbConnection& c) { return write(c, t); });
}

LiveQuery<std::vector<RecurringInvoice>>* RecurringInvoiceRepository::watchAll(QObject* parent) const
{
    // Active rows sort first as 1 before 0, and the higher id counts as the newer template.
    return m_db->watch(RecurringInvoicesTable(), u"ORDER BY is_active DESC, id DESC"_s, {}, parent);
}

QCoro::Task<void> RecurringInvoiceRepository::toggleActive(qint64 id) const
{
    return m_db->transaction([id](DbConnection& c) { flip(c, id); });
}

QCoro::Task<int> RecurringInvoiceRepository::remove(qint64 id) const
{
    return m_db->transaction([id](DbConnection& c) { return removeTemplate(c, id); });
}

} // namespace brovan
