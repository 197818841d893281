// Paying a supplier on a shop's day against the demo company's server program and a
// real encrypted file: a payment on account in cash and one by bank transfer, each
// through the supplier-payment form. After each the supplier's due (the server's list,
// this device's own figure, the supplier's ledger), the due of the supplier's purchases
// here, the dashboard's payable, cash and bank, the banking screen and the books move by
// the amount paid, worked out by hand; the day's sales, collections and Z report do not
// move: money paid out is neither sold nor collected.
#include "road/demo_server_process.h"

#include "core/auth/auth_service.h"
#include "core/database/db_connection.h"
#include "core/network/api_client.h"
#include "core/utils/business_day.h"
#include "features/accounting/data/finance_online_repository.h"
#include "features/accounting/domain/party_dues.h"
#include "features/accounting/providers/party_dues_provider.h"
#include "features/accounting/providers/payment_form_controller.h"
#include "features/auth/providers/sign_in_flow.h"
#include "features/dashboard/data/dashboard_kpi.h"
#include "features/sales/data/pos_online_repository.h"
#include "support/demo_company.h"
#include "support/timing_slack.h"

#include <QJsonArray>
#include <QUrlQuery>

#include <cmath>
#include <map>
#include <set>

namespace brovan {
namespace demo_road_test {
namespace supplier_day {

constexpr int atOnceMs = int(1000 * test::kTimingSlack);

// What the day's screens and the books show at one moment.
struct Moment {
    DashboardKpi kpi;
    ZReport z;
    double serverDue = 0;    // the supplier's due on the server's list
    double localDue = 0;     // and as this device works it out
    double purchasesDue = 0; // what the supplier's purchases here are still owed
    double banking = 0;      // the banking screen's total
    std::map<QString, double> balance; // the trial balance by account code
};

class ShopDaySupplierTest : public DemoRoad {
protected:
    void signIn()
    {
        wait(AuthService::login(QString::fromLatin1(DemoCompany::ownerEmail), QString::fromLatin1(DemoCompany::ownerPassword)));
        ASSERT_TRUE(TokenStore::instance().loggedIn());
        wait(SignInFlow::enterApp(std::nullopt));
        ASSERT_TRUE(spinUntil([&] { return scalar(u"SELECT COUNT(*) FROM products"_s).toInt() > 0; }, 15000));
        ASSERT_TRUE(spinUntil([&] { return !syncControllerProvider().isSyncing(); }, 20000));
    }
    double serverDue(const QString& remoteId)
    {
        QUrlQuery q;
        q.addQueryItem(u"type"_s, u"vendor"_s);
        q.addQueryItem(u"limit"_s, u"1000"_s);
        return serverDuesFromJson(wait(ApiClient::instance().getData(u"/accounting/contacts"_s, q)).body).value(remoteId);
    }
    double localDue(qint64 supplierId)
    {
        return wait(databaseProvider().run([](DbConnection& c) { return PartyDuesProvider::readLocalDues(c); }))
            .suppliers.value(supplierId);
    }
    double purchasesDue(qint64 supplierId)
    {
        return scalar(u"SELECT COALESCE(SUM(grand_total - paid_amount), 0) FROM purchases WHERE supplier_id = ?"_s, {supplierId})
            .toDouble();
    }
    double banking() { return scalar(u"SELECT SUM(current_balance) FROM bank_accounts WHERE is_active = 1"_s).toDouble(); }
    Moment moment(qint64 supplierId, const QString& supplier)
    {
        Moment m;
        if (const auto k = wait(fetchDashboardKpi(ApiClient::instance())))
            m.kpi = *k;
        m.z = wait(PosOnlineRepository(ApiClient::instance()).fetchZReport(BusinessDay::today().toString(Qt::ISODate)));
        m.serverDue = serverDue(supplier);
        m.localDue = localDue(supplierId);
        m.purchasesDue = purchasesDue(supplierId);
        m.banking = banking();
        QUrlQuery q;
        q.addQueryItem(u"asOfDate"_s, BusinessDay::today().toString(Qt::ISODate));
        const QJsonValue body = wait(ApiClient::instance().getData(u"/accounting/reports/trial-balance"_s, q)).body;
        const QJsonObject tb = body.toObject().value(u"data"_s).isObject() ? body.toObject().value(u"data"_s).toObject() : body.toObject();
        for (const QJsonValue& v : tb.value(u"rows"_s).toArray())
            m.balance[v.toObject().value(u"code"_s).toString()] = v.toObject().value(u"balance"_s).toDouble();
        return m;
    }
};

TEST_F(ShopDaySupplierTest, APaymentToASupplierMovesTheDueTheMoneyAndTheBooksAlike)
{
    signIn();
    // A supplier the shop owes more than the day pays, on purchases this device holds.
    const QVariant supplierId = scalar(u"SELECT supplier_id FROM purchases WHERE supplier_id IS NOT NULL"
                                       u" GROUP BY supplier_id HAVING SUM(grand_total - paid_amount) > 400"
                                       u" ORDER BY supplier_id LIMIT 1"_s);
    ASSERT_FALSE(supplierId.isNull()) << "the demo company owes no supplier enough";
    const qint64 sid = supplierId.toLongLong();
    const QString supplier = scalar(u"SELECT remote_id FROM customers WHERE id = ?"_s, {supplierId}).toString();
    ASSERT_FALSE(supplier.isEmpty());
    const Moment morning = moment(sid, supplier);
    ASSERT_GT(morning.serverDue, 400);
    EXPECT_NEAR(morning.localDue, morning.serverDue, 0.005) << "the supplier's due here is not the server's";

    struct Step {
        const char* method;
        double amount;
        double cash, bank; // how far each moves the books' cash in hand (1110) and bank (1121)
    };
    const Step steps[] = {
        {"cash", 120.50, -120.50, 0},
        {"bank_transfer", 200, 0, -200},
    };
    double paid = 0, cashOut = 0, bankOut = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.method);
        {
            PaymentFormController pay;
            pay.setKind(u"supplier"_s);
            pay.setPartyId(supplierId);
            ASSERT_TRUE(spinUntil([&] { return pay.party().isValid(); })) << "the form does not know the supplier";
            pay.setAmountText(QString::number(s.amount, 'f', 2));
            pay.setMethod(QString::fromLatin1(s.method));
            QStringList said;
            QObject::connect(&pay, &FormController::notice, [&](const QString& text, const QString&) { said << text; });
            ASSERT_TRUE(wait(pay.saveNow())) << said.join(u" | "_s).toStdString();
        }
        paid += s.amount;
        cashOut -= s.cash;
        bankOut -= s.bank;
        const double owed = morning.serverDue - paid;
        EXPECT_TRUE(spinUntil([&] { return std::abs(localDue(sid) - owed) < 0.005; }, atOnceMs))
            << "the supplier's due here is " << localDue(sid) << ", not " << owed;
        EXPECT_TRUE(spinUntil([&] { return std::abs(purchasesDue(sid) - (morning.purchasesDue - paid)) < 0.005; }, atOnceMs))
            << "the supplier's purchases here are still owed " << purchasesDue(sid);
        EXPECT_TRUE(spinUntil([&] { return std::abs(banking() - (morning.banking - bankOut)) < 0.005; }, atOnceMs))
            << "the banking screen's total is " << banking();
        const Moment now = moment(sid, supplier);
        EXPECT_NEAR(now.serverDue, owed, 0.005);
        const QList<ContactLedgerEntry> ledger = wait(FinanceOnlineRepository::instance().fetchContactLedger(supplier));
        ASSERT_FALSE(ledger.isEmpty());
        EXPECT_NEAR(std::abs(ledger.last().balance), owed, 0.005) << "the supplier's ledger ends on another due";
        EXPECT_NEAR(now.kpi.payable, morning.kpi.payable - paid, 0.005);
        EXPECT_NEAR(now.kpi.cash, morning.kpi.cash - cashOut, 0.005);
        EXPECT_NEAR(now.kpi.bank, morning.kpi.bank - bankOut, 0.005);
        EXPECT_NEAR(now.banking, now.kpi.bank, 0.005) << "the banking screen's total is the dashboard's bank";
        // The books, account by account (debit less credit): what is owed falls, the money
        // leaves the account of its method, and nothing else moves.
        const std::map<QString, double> moved{{u"2100"_s, paid}, {u"1110"_s, -cashOut}, {u"1121"_s, -bankOut}};
        std::set<QString> codes;
        for (const auto& m : {morning.balance, now.balance})
            for (const auto& [code, b] : m)
                codes.insert(code);
        for (const QString& code : codes) {
            const auto at = [&](const std::map<QString, double>& m) { return m.count(code) ? m.at(code) : 0.0; };
            EXPECT_NEAR(at(now.balance) - at(morning.balance), at(moved), 0.005) << "account " << code.toStdString();
        }
        // Paid out, not sold or collected.
        EXPECT_NEAR(now.kpi.todaySales, morning.kpi.todaySales, 0.005);
        EXPECT_NEAR(now.kpi.todayCollection, morning.kpi.todayCollection, 0.005) << "a payment out counts as collected";
        EXPECT_NEAR(now.z.totalSales, morning.z.totalSales, 0.005);
        EXPECT_NEAR(now.z.totalPaid, morning.z.totalPaid, 0.005) << "the Z report counts a payment out as received";
        EXPECT_EQ(now.z.invoiceCount, morning.z.invoiceCount);
    }
}

} // namespace supplier_day
} // namespace demo_road_test
} // namespace brovan
