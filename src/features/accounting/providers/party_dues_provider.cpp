#include "features/accounting/providers/party_dues_provider.h"

#include "core/auth/token_store.h"
#include "core/database/app_database.h"
#include "core/database/db_connection.h"
#include "core/network/api_client.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "features/accounting/data/accounting_repository.h"
#include "features/sales/providers/sale_events.h"

#include <QUrlQuery>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

std::optional<QString> dueText(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
}
std::optional<qint64> dueId(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong());
}
std::optional<double> dueRateValue(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

std::vector<DueDocument> readDueDocuments(DbConnection& c, const QString& sql)
{
    std::vector<DueDocument> out;
    Statement st = c.prepare(sql);
    while (st.step()) {
        DueDocument d;
        d.partyId = dueId(st.value(0));
        d.status = st.value(1).toString();
        d.total = st.value(2).toDouble();
        d.paid = st.value(3).toDouble();
        d.currency = dueText(st.value(4));
        d.exchangeRate = dueRateValue(st.value(5));
        d.onServer = !st.value(6).isNull();
        out.push_back(std::move(d));
    }
    return out;
}

// The payments as the ledger's payment streams give them.
template <class Row>
std::vector<DuePayment> duePayments(const std::vector<Row>& rows, qint64 Row::*party)
{
    std::vector<DuePayment> out;
    out.reserve(rows.size());
    for (const Row& r : rows)
        out.push_back({r.*party, r.status, r.amount, r.currency, r.exchangeRate});
    return out;
}

} // namespace

PartyDuesProvider::PartyDuesProvider(AppDatabase& db, QObject* parent) : QObject(parent)
{
    m_refetch = new QTimer(this);
    m_refetch->setSingleShot(true);
    m_refetch->setInterval(kRefetchDelayMs);
    // A burst waited out in a session that has ended since asks nothing: the server
    // there is now is the next session's, asked when its own changes come.
    connect(m_refetch, &QTimer::timeout, this, [this] {
        if (m_refetchSession)
            refreshServer();
    });
    m_live = db.watchQuery<LocalDues>([](DbConnection& c) { return readLocalDues(c); }, this);
    connect(m_live, &LiveQueryBase::changed, this, [this] {
        // The first reading is the opening one, fetched for below; later ones are writes.
        if (m_ready)
            armRefetch();
        m_ready = true;
        resolve();
    });
    connect(&syncControllerProvider(), &SyncController::runFinished, this, &PartyDuesProvider::armRefetch);
    // A payment recorded online moves the server's figure before anything local changes:
    // the payment screens announce it, and the server is asked again.
    connect(&SaleEvents::instance(), &SaleEvents::balancesChanged, this, &PartyDuesProvider::armRefetch);
    refreshServer();
}

void PartyDuesProvider::armRefetch()
{
    m_refetchSession = SessionTicket();
    m_refetch->start();
}

LocalDues PartyDuesProvider::readLocalDues(DbConnection& c)
{
    LocalDues out;
    {
        Statement st = c.prepare(u"SELECT id, contact_type, opening_balance, remote_id FROM customers"_s);
        while (st.step())
            out.parties.push_back({st.value(0).toLongLong(), st.value(1).toString(), st.value(2).toDouble(),
                dueText(st.value(3))});
    }
    // remote_id empty counts as on the server only when it holds text.
    const auto invoices = readDueDocuments(c, u"SELECT customer_id, status, grand_total, paid_amount, currency, "
                                                "exchange_rate, remote_id FROM invoices"_s);
    const auto receipts = duePayments(AccountingRepository::customerPaymentsOn(c), &CustomerPayment::customerId);
    const auto purchases = readDueDocuments(c, u"SELECT supplier_id, status, grand_total, paid_amount, currency, "
                                                 "exchange_rate, remote_id FROM purchases"_s);
    const auto notes = readDueDocuments(c, u"SELECT supplier_id, status, total_amount, paid_amount, currency, "
                                             "exchange_rate, remote_id FROM goods_received_notes"_s);
    const auto paid = duePayments(AccountingRepository::supplierPaymentsOn(c), &SupplierPayment::supplierId);
    out.customers = computeCustomerDues(out.parties, invoices, receipts);
    std::vector<DuePayment> returns;
    {
        Statement st = c.prepare(u"SELECT supplier_id, total_amount FROM purchase_returns WHERE supplier_id IS NOT NULL"_s);
        while (st.step())
            returns.push_back({st.value(0).toLongLong(), u"confirmed"_s, st.value(1).toDouble(), std::nullopt, std::nullopt});
    }
    out.suppliers = computeSupplierDues(out.parties, purchases, notes, paid, returns);
    return out;
}

void PartyDuesProvider::resolve()
{
    const LocalDues& local = m_live->value();
    m_customers = resolveDues(local.customers, m_serverCustomers.byLocalId(local.parties));
    m_suppliers = resolveDues(local.suppliers, m_serverSuppliers.byLocalId(local.parties));
    emit changed();
}

void PartyDuesProvider::refreshServer()
{
    if (!TokenStore::isLoggedIn())
        return;
    ++m_round;
    fetchServer(u"customer"_s);
    fetchServer(u"vendor"_s);
}

QCoro::Task<void> PartyDuesProvider::fetchServer(QString type)
{
    QPointer<PartyDuesProvider> guard(this);
    // Dues answered for a session or a file that has ended are that company's: they
    // never stand for the parties of the file open now.
    const ScopeTicket ticket;
    const quint64 round = m_round;
    // Every page of the list, so that parties past the first keep their server figures.
    // A failed request leaves no server figures at all: each party shows its local one
    // rather than a figure of an earlier fetch that may be stale by now.
    std::optional<ServerDueMap> dues = ServerDueMap();
    try {
        for (int page = 1; page <= kMaxDuePages; ++page) {
            QUrlQuery q;
            q.addQueryItem(u"type"_s, type);
            q.addQueryItem(u"page"_s, QString::number(page));
            q.addQueryItem(u"limit"_s, QString::number(kDuePageSize));
            const ApiResponse r = co_await ApiClient::instance().getData(u"/accounting/contacts"_s, q);
            if (!guard || round != m_round || !ticket)
                co_return;
            const ServerDueMap part = serverDuesFromJson(r.body);
            for (auto it = part.begin(); it != part.end(); ++it)
                dues->insert(it.key(), it.value());
            const std::optional<int> total = dueListPages(r.body);
            if (!total || page >= *total || part.isEmpty())
                break;
        }
    } catch (...) {
        dues.reset();
    }
    if (!guard || round != m_round || !ticket)
        co_return;
    (type == u"customer"_s ? m_serverCustomers : m_serverSuppliers).setAnswer(dues.value_or(ServerDueMap()));
    if (m_ready)
        resolve();
}

} // namespace brovan
