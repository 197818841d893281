#pragma once

#include "core/database/scope_ticket.h"
#include "core/utils/qml_singleton.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class QTimer;

namespace brovan {

class AppDatabase;

// Told when a customer's balance may have moved (a sale, an edit, a return, a payment
// recorded or voided, invoices, payments or contacts brought in by a pull or the change
// feed), so an open sale or purchase form fetches the customer's summary again instead
// of showing an old due. Online actions call notifyBalancesChanged at their success;
// writes to the local invoices, payments and contacts (whoever makes them) are watched
// on the database the forms use and announced once per burst.
class SaleEvents : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static constexpr int burstMs = 150;

    static SaleEvents& instance();
    static SaleEvents* create(QQmlEngine*, QJSEngine*) { return keptByCpp(instance()); }
    Q_INVOKABLE void notifyBalancesChanged() { emit balancesChanged(); }
    // Watches this database's writes (once; a new database replaces the old one).
    void watch(AppDatabase& db);

signals:
    void balancesChanged();

private:
    SaleEvents();
    QPointer<AppDatabase> m_db;
    QMetaObject::Connection m_connection;
    QTimer* m_burst;
    SessionTicket m_burstSession; // the session of the writes the running burst waits out
};

} // namespace brovan
