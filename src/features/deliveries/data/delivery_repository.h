#pragma once

#include "core/database/generated/catalogue.g.h"
#include "core/database/live_query.h"
#include "features/deliveries/data/local_list_repository.h"
#include "features/deliveries/data/newest_page.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QStringList>
#include <vector>

namespace brovan {

class DbConnection;

struct DeliverySummary {
    int active = 0;
    int delivered = 0;
    double pendingCod = 0;

    // Unknown statuses count as active; returned and cancelled ones are left out.
    void add(const QString& status, int count, double cod);
};

// The fields of a new delivery, texts trimmed and amounts parsed by the form.
struct NewDelivery {
    QString recipientName;
    QString recipientPhone;
    QString recipientAddress;
    QString area;
    QString notes;
    double codAmount = 0;
    double deliveryCharge = 0;
};

namespace local_lists {
inline constexpr QStringView deliveryFollowUps[] = {u"DeliveryStatus", u"DeliveryDriver"};
inline constexpr LocalListSpec deliveries{u"Delivery", u"status", u"DeliveryStatus", u"cod_amount", deliveryFollowUps};
} // namespace local_lists

// Parcels sent to a recipient, with cash to collect and a driver. Local first: every
// write and its outbox row are one transaction. A status or driver change is queued
// also before the delivery's first push (the engine holds it behind the CREATE and
// sends it under the server id); deleting a delivery that never reached the server
// withdraws everything queued for it. Actions act on the id and read the row afresh.
class DeliveryRepository : public LocalListRepository<DeliveriesTable, local_lists::deliveries, DeliverySummary,
                                                       &Delivery::status, &Delivery::codAmount> {
public:
    using LocalListRepository::LocalListRepository;
    static DeliveryRepository forCurrentDatabase();

    QCoro::Task<qint64> createDelivery(NewDelivery d) const;
    // False when no delivery has the id (nothing is written or queued).
    QCoro::Task<bool> setStatus(qint64 id, QString status) const { return writeStatus(id, std::move(status)); }
    QCoro::Task<bool> assignDriver(qint64 id, QString name, QString phone) const;
    // Never pushed: its CREATE is withdrawn instead, with its status and driver rows.
    QCoro::Task<int> deleteDelivery(qint64 id) const { return deleteRow(id); }

    static qint64 createDelivery(DbConnection& c, const NewDelivery& d);
    static bool setStatus(DbConnection& c, qint64 id, const QString& status) { return writeStatus(c, id, status); }
    static bool assignDriver(DbConnection& c, qint64 id, const QString& name, const QString& phone);
    static int deleteDelivery(DbConnection& c, qint64 id) { return deleteRow(c, id); }

    static QJsonObject createPayload(const NewDelivery& d);
};

} // namespace brovan
