/*
 * Writes deliveries to the local database and queues the matching server change in the outbox. The
 * static methods do the work on a connection they are given; the task versions copy their
 * arguments into a lambda and run the same method through the database. Text and amounts are
 * shaped separately for the local row and for the payload, so the two can differ in form.
 */
#include "features/deliveries/data/delivery_repository.h"

#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/sync/push/sync_helpers.h"
#include "features/deliveries/data/local_row_changes.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

DeliveryRepository DeliveryRepository::forCurrentDatabase()
{
    return DeliveryRepository(databaseProvider());
}

// Name, phone and address are sent even when empty. The rest is left out when empty or not above
// zero: a codAmount of 0 gives no member, though the local row still stores the 0.
QJsonObject DeliveryRepository::createPayload(const NewDelivery& d)
{
    QJsonObject p;
    p.insert(u"recipientName"_s, d.recipientName);
    p.insert(u"recipientPhone"_s, d.recipientPhone);
    p.insert(u"recipientAddress"_s, d.recipientAddress);
    if (!d.area.isEmpty())
        p.insert(u"area"_s, d.area);
    if (d.codAmount > 0)
        p.insert(u"codAmount"_s, d.codAmount);
    if (d.deliveryCharge > 0)
        p.insert(u"deliveryCharge"_s, d.deliveryCharge);
    if (!d.notes.isEmpty())
        p.insert(u"notes"_s, d.notes);
    return p;
}

qint64 DeliveryRepository::createDelivery(DbConnection& c, const NewDelivery& d)
{
    DeliveriesCompanion rest;
    rest.recipientPhone = textAsStored(d.recipientPhone);
    rest.recipientAddress = textAsStored(d.recipientAddress);
    rest.area = std::optional<QString>(textAsStored(d.area));
    rest.notes = std::optional<QString>(textAsStored(d.notes));
    rest.codAmount = d.codAmount;
    rest.deliveryCharge = d.deliveryCharge;
    const DeliveriesCompanion record = DeliveriesCompanion::insert(textAsStored(d.recipientName), rest);
    return insertQueuingCreate(c, record, u"Delivery"_s, createPayload(d));
}

QCoro::Task<qint64> DeliveryRepository::createDelivery(NewDelivery d) const
{
    return m_db->run([d](DbConnection& c) { return createDelivery(c, d); });
}

bool DeliveryRepository::assignDriver(DbConnection& c, qint64 id, const QString& name, const QString& phone)
{
    const QString n = name.trimmed();
    const QString p = phone.trimmed();
    return c.transaction([&](DbConnection& t) {
        // Read inside the transaction, so the server id in the payload belongs to the row being
        // updated, and a missing row ends it before anything is written.
        const auto row = t.selectOneOrNull(DeliveriesTable(), u"WHERE id = ?"_s, {id});
        if (!row)
            return false;
        // A blank text, also one of spaces only, is stored as NULL.
        t.execute(u"UPDATE deliveries SET driver_name = ?, driver_phone = ? WHERE id = ?"_s,
            {n.isEmpty() ? QVariant() : QVariant(n), p.isEmpty() ? QVariant() : QVariant(p), id});
        QJsonObject payload = serverIdPayload(row->remoteId);
        payload.insert(u"driverName"_s, n);
        if (!p.isEmpty())
            payload.insert(u"driverPhone"_s, p);
        SyncHelpers::enqueueUpdate(t, u"DeliveryDriver"_s, id, payload);
        return true;
    });
}

QCoro::Task<bool> DeliveryRepository::assignDriver(qint64 id, QString name, QString phone) const
{
    return m_db->run([id, name, phone](DbConnection& c) { return assignDriver(c, id, name, phone); });
}

// cod is the sum for the whole group, added once and not multiplied by count: "delivered" with 3
// and 900 raises delivered by 3 and leaves pendingCod alone, while an open status with 2 and 500
// adds 2 to active and 500 to pendingCod.
void DeliverySummary::add(const QString& status, int count, double cod)
{
    if (status == u"delivered"_s) {
        delivered += count;
    } else if (status != u"cancelled"_s && status != u"returned"_s) {
        active += count;
        pendingCod += cod;
    }
}

} // namespace brovan
