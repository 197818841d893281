#include "core/auth/token_store.h"
#include "core/database/scope_ticket.h"
#include "features/accounting/providers/party_dues_provider.h"
#include "features/inventory/catalogue_test_env.h"
#include "features/sales/providers/sale_events.h"
#include "support/stand_in_faults.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace brovan {
namespace party_dues_file_test {

using test::spinFor;
using test::spinUntil;

class DuesOnFile : public test::CatalogueTest {
protected:
    size_t contactReads() { return server.requestsTo("GET", "/api/accounting/contacts").size(); }
};

// A sale's paid part counts while the sale is only here; once the server has it, money
// received counts only through the payment rows the pull brings (confirmed ones).
TEST_F(DuesOnFile, PaidPartMovesToThePaymentRows)
{
    TokenStore::resetForTests(); // signed out: local figures, no request
    const qint64 c = exec(u"INSERT INTO customers (name, opening_balance) VALUES ('Rahim', 500)"_s);
    const qint64 inv = exec(u"INSERT INTO invoices (invoice_number, customer_id, sub_total, grand_total, paid_amount, status) "
                            "VALUES ('I1', ?, 1000, 1000, 300, 'Pending')"_s,
        {c});
    PartyDuesProvider dues(*database);
    ASSERT_TRUE(spinUntil([&] { return dues.ready() && dues.customerDuesResolved().value(c) == 1200; }))
        << dues.customerDuesResolved().value(c);

    exec(u"UPDATE invoices SET remote_id = 'srv-i1' WHERE id = ?"_s, {inv});
    ASSERT_TRUE(spinUntil([&] { return dues.customerDuesResolved().value(c) == 1500; }));
    exec(u"INSERT INTO customer_payments (payment_no, customer_id, amount, status) VALUES ('P1', ?, 300, 'pending')"_s, {c});
    spinFor(100);
    EXPECT_DOUBLE_EQ(dues.customerDuesResolved().value(c), 1500);
    exec(u"UPDATE customer_payments SET status = 'confirmed'"_s);
    ASSERT_TRUE(spinUntil([&] { return dues.customerDuesResolved().value(c) == 1200; }));
    // A dollar payment at its own rate.
    exec(u"INSERT INTO customer_payments (payment_no, customer_id, amount, status, currency, exchange_rate) "
         "VALUES ('P2', ?, 2, 'confirmed', 'USD', 110)"_s,
        {c});
    ASSERT_TRUE(spinUntil([&] { return dues.customerDuesResolved().value(c) == 980; }));
    spinFor(PartyDuesProvider::kRefetchDelayMs + 200);
    EXPECT_EQ(contactReads(), 0u);
}

// Signed in, the server's figure stands for the parties it lists; a payment recorded
// online (announced, nothing local written) asks the server again.
TEST_F(DuesOnFile, ServerFigureAndTheRefreshAfterAPayment)
{
    const qint64 listed = exec(u"INSERT INTO customers (name, remote_id, opening_balance) VALUES ('Listed', 'srv-c', 10)"_s);
    const qint64 local = exec(u"INSERT INTO customers (name, contact_type, opening_balance) VALUES ('Both', 'both', 70)"_s);
    standIn.seedRecord("/accounting/contacts", "srv-c",
        QJsonObject{{u"name"_s, u"Listed"_s}, {u"contactType"_s, u"customer"_s}, {u"outstandingBalance"_s, 900}});
    PartyDuesProvider dues(*database);
    ASSERT_TRUE(spinUntil([&] { return dues.customerDuesResolved().value(listed) == 900; }));
    EXPECT_DOUBLE_EQ(dues.customerDuesResolved().value(local), 70);
    EXPECT_DOUBLE_EQ(dues.supplierDuesResolved().value(local), 70);

    standIn.seedRecord("/accounting/contacts", "srv-c",
        QJsonObject{{u"name"_s, u"Listed"_s}, {u"contactType"_s, u"customer"_s}, {u"outstandingBalance"_s, 400}});
    spinFor(100);
    const size_t before = contactReads();
    SaleEvents::instance().notifyBalancesChanged();
    ASSERT_TRUE(spinUntil([&] { return dues.customerDuesResolved().value(listed) == 400; }));
    EXPECT_GT(contactReads(), before);

    // A burst of announcements is waited out: one more round (both kinds of party), not
    // one per announcement. They come with no turn of the event loop between them, so
    // the delay cannot end inside the burst however slow the machine; rounds are counted
    // once no fetch has come for three delays.
    const auto settled = [&] {
        size_t seen = contactReads();
        for (int i = 0; i < 20; ++i) {
            spinFor(PartyDuesProvider::kRefetchDelayMs * 3);
            if (contactReads() == seen)
                break;
            seen = contactReads();
        }
        return seen;
    };
    const size_t afterOne = settled();
    for (int i = 0; i < 5; ++i)
        SaleEvents::instance().notifyBalancesChanged();
    EXPECT_EQ(settled() - afterOne, 2u);
}

// Nothing of a session that has ended (a sign-out, another sign-in, a switch) reaches
// the next one: an announcement or a burst of balance writes waited out across its end
// asks the server nothing under the session there is now, and dues answered after it
// never stand for the parties of the file here.
TEST_F(DuesOnFile, NothingOfAnEndedSessionIsAskedOrShown)
{
    const qint64 listed = exec(u"INSERT INTO customers (name, remote_id, opening_balance) VALUES ('Listed', 'srv-c', 10)"_s);
    const auto serverDue = [this](double due) {
        standIn.seedRecord("/accounting/contacts", "srv-c",
            QJsonObject{{u"name"_s, u"Listed"_s}, {u"contactType"_s, u"customer"_s}, {u"outstandingBalance"_s, due}});
    };
    serverDue(900);
    PartyDuesProvider dues(*database);
    ASSERT_TRUE(spinUntil([&] { return dues.customerDuesResolved().value(listed) == 900; }));
    spinFor(PartyDuesProvider::kRefetchDelayMs + 200);

    {
        SCOPED_TRACE("an announcement waited out");
        const size_t before = contactReads();
        SaleEvents::instance().notifyBalancesChanged();
        ScopeTicket::endSession();
        spinFor(PartyDuesProvider::kRefetchDelayMs + 300);
        EXPECT_EQ(contactReads(), before) << "the next session's server was asked";
    }
    {
        SCOPED_TRACE("dues answered after their session");
        serverDue(400);
        test::RouteHold hold("GET", "/api/accounting/contacts", 2); // customers and suppliers
        server.setMiddleware(hold.middleware());
        dues.refreshServer();
        ASSERT_TRUE(hold.waitHeld(2));
        ScopeTicket::endSession();
        hold.release();
        spinFor(300);
        server.setMiddleware({});
        EXPECT_DOUBLE_EQ(dues.customerDuesResolved().value(listed), 900);
    }
    {
        SCOPED_TRACE("a burst of balance writes waited out");
        SaleEvents::instance().watch(*database);
        QSignalSpy told(&SaleEvents::instance(), &SaleEvents::balancesChanged);
        QSignalSpy written(database, &AppDatabase::tablesChanged);
        exec(u"UPDATE customers SET opening_balance = 20 WHERE id = ?"_s, {listed});
        // The burst starts when the file says what changed, in this session.
        ASSERT_TRUE(written.count() > 0 || written.wait(5000));
        ScopeTicket::endSession();
        spinFor(SaleEvents::burstMs + 200);
        EXPECT_EQ(told.size(), 0) << "the next session was told of the last one's writes";
    }
}

} // namespace party_dues_file_test
} // namespace brovan
