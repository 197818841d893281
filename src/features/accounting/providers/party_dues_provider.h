#pragma once

#include "core/database/live_query.h"
#include "core/database/scope_ticket.h"
#include "features/accounting/domain/party_dues.h"

#include <QObject>
#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace brovan {

class AppDatabase;
class DbConnection;

// The local dues worked out on the database worker, re-run on every write to the parties,
// their documents or their payments.
struct LocalDues {
    std::vector<DueParty> parties;
    PartyDueMap customers;
    PartyDueMap suppliers;
};

// The resolved dues of every customer and supplier (customerDuesResolvedProvider and
// supplierDuesResolvedProvider): the local figures, with the server's outstanding
// balance in place of a party's own where the server lists it. The server's figures
// are fetched when a session exists, and again (debounced) after a sync run, a write
// to the local inputs or a payment recorded online (SaleEvents::notifyBalancesChanged),
// so a payment or a pulled document never leaves a stale server figure in place; a
// failed fetch leaves the local figures. Payments are read as the ledger's payment
// streams give them (AccountingRepository::customerPaymentsOn, supplierPaymentsOn).
class PartyDuesProvider : public QObject {
    Q_OBJECT
public:
    explicit PartyDuesProvider(AppDatabase& db, QObject* parent = nullptr);

    const PartyDueMap& customerDuesResolved() const { return m_customers; }
    const PartyDueMap& supplierDuesResolved() const { return m_suppliers; }
    bool ready() const { return m_ready; }
    // How long a burst of changes is waited out before the server is asked again.
    static constexpr int kRefetchDelayMs = 800;
    // The dues list is read in pages of this size, at most this many of them.
    static constexpr int kDuePageSize = 100;
    static constexpr int kMaxDuePages = 1000;
    // Fetches the server's dues of both kinds again (no-op without a session).
    void refreshServer();

    // On the worker: reads the inputs and computes both local maps.
    static LocalDues readLocalDues(DbConnection& c);

signals:
    void changed();

private:
    void resolve();
    // Starts the wait out of a burst, for the session there is now.
    void armRefetch();
    QCoro::Task<void> fetchServer(QString type);

    LiveQuery<LocalDues>* m_live = nullptr;
    // The server's answers, matched to local ids once per answer (and again only when a
    // party's server id changes).
    ServerDueMatch m_serverCustomers, m_serverSuppliers;
    PartyDueMap m_customers, m_suppliers;
    bool m_ready = false;
    QTimer* m_refetch = nullptr;
    SessionTicket m_refetchSession; // the session the running wait was started in
    // Answers of an older round are dropped, so a slow first answer never overwrites a newer one.
    quint64 m_round = 0;
};

} // namespace brovan
