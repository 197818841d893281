#include "features/sales/providers/sale_events.h"

#include "core/database/app_database.h"

#include <QSet>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

SaleEvents& SaleEvents::instance()
{
    static SaleEvents* events = new SaleEvents();
    return *events;
}

SaleEvents::SaleEvents() : m_burst(new QTimer(this))
{
    // A pull writes page after page: one announcement when the writes pause.
    m_burst->setSingleShot(true);
    m_burst->setInterval(burstMs);
    // A burst of writes of a session that has ended since is that session's file's:
    // nobody of the next one is told of it.
    connect(m_burst, &QTimer::timeout, this, [this] {
        if (m_burstSession)
            emit balancesChanged();
    });
}

void SaleEvents::watch(AppDatabase& db)
{
    if (m_db == &db)
        return;
    disconnect(m_connection);
    m_db = &db;
    m_connection = connect(&db, &AppDatabase::tablesChanged, this, [this](const QSet<QString>& tables) {
        static const QSet<QString> balanceTables{u"invoices"_s, u"customer_payments"_s, u"customers"_s};
        if (tables.intersects(balanceTables)) {
            m_burstSession = SessionTicket();
            m_burst->start();
        }
    });
}

} // namespace brovan
