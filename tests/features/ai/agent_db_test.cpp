// The assistant's database tools on a real encrypted file: the look-ups over Bengali and
// English names, foreign-currency, unsynced, draft and voided invoices, local midnight in
// Dhaka and in another zone; each recorded action's document, stock movement and outbox
// row, and their push to the stand-in.
#include "core/database/company_store.h"
#include "core/database/scope_ticket.h"
#include "core/network/api_error.h"
#include "features/ai/ai_test_print.h"
#include "core/l10n/localization.h"
#include "features/accounting/ledger_test_env.h"
#include "features/ai/data/agent_db_repository.h"
#include "features/ai/data/ai_settings_repository.h"
#include "features/dashboard/domain/dashboard_figures.h"
#include "support/language_scope.h"

#include <QTimeZone>
#include <ctime>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace brovan { namespace agent_db_test {

// Seeds products, customers and invoices with plain SQL, calls the assistant's tools on
// AgentDbRepository and compares the sentence they return with the same localised text built
// through t(). Actions that write are also checked in the tables and in the unsent queue, and a
// refused action must leave that queue empty. The answers depend on the clock and the language, so
// the fixture fixes both before a test starts: 15:00 on 10 March 2025 in Dhaka, in English. Later
// tests cover name matching, an action overtaken by the end of its scope, the assistant's
// settings, and the presence of the texts in both languages.
QString t(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

// The row helpers write straight into the tables and queue nothing, so whatever unsent() returns
// in a test was put there by the action under test.
class AgentDbTest : public test::LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Has to run before the first t(): the tests compare against the bundled sentences, with
        // names and amounts filled in.
        Localization::instance().loadBundled();
        // 15:00 on 10 March 2025 in the zone of the run.
        platform->clock->set(at(0, 15, 0, 0));
    }
    AgentDbRepository repo() { return AgentDbRepository(*database); }
    QString run(QCoro::Task<QString> task) { return test::wait(std::move(task)); }
    // The defaults describe a tracked product sold at 100 with no cost price and no reorder level;
    // a missing Bengali name is stored as NULL.
    qint64 productRow(const QString& name, std::optional<QString> nameBn, double stock, double reorder = 0, double cost = 0,
        double price = 100, bool tracked = true, const QString& unit = u"pcs"_s)
    {
        return exec(u"INSERT INTO products (name, name_bn, current_stock, reorder_level, cost_price, sale_price, "
                    "track_inventory, unit) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
            {name, nameBn ? QVariant(*nameBn) : QVariant(), stock, reorder, cost, price, tracked, unit});
    }
    // The opening balance counts towards the due, and the contact type decides whether the
    // look-ups treat the row as a customer at all.
    qint64 customerRow(const QString& name, double opening = 0, const QString& type = u"customer"_s)
    {
        return exec(u"INSERT INTO customers (name, opening_balance, contact_type) VALUES (?, ?, ?)"_s, {name, opening, type});
    }
    // The defaults make a pending invoice that the server already knows. Passing no remote id
    // makes it an unsynced one, which changes how its paid amount counts towards a due.
    qint64 invoiceRow(std::optional<qint64> customer, double total, double paid, const QDateTime& at,
        const QString& status = u"Pending"_s, std::optional<QString> remoteId = u"srv"_s, std::optional<QString> currency = {},
        std::optional<double> rate = {})
    {
        // The counter lives for the whole run, so invoice numbers and remote ids stay unique. The
        // braced list is evaluated left to right: the number's ++n has happened when the remote id
        // reads n, so the first call gives T-1 and srv1.
        static int n = 0;
        return exec(u"INSERT INTO invoices (invoice_number, customer_id, sub_total, grand_total, paid_amount, status, "
                    "currency, exchange_rate, remote_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            {u"T-%1"_s.arg(++n), customer ? QVariant(*customer) : QVariant(), total, total, paid, status,
                currency ? QVariant(*currency) : QVariant(), rate ? QVariant(*rate) : QVariant(),
                remoteId ? QVariant(*remoteId + QString::number(n)) : QVariant(), at.toSecsSinceEpoch()});
    }
    void itemRow(qint64 invoice, qint64 product, double qty, double price)
    {
        exec(u"INSERT INTO invoice_items (invoice_id, product_id, product_name, quantity, unit_price, total) VALUES (?, ?, 'x', ?, ?, ?)"_s,
            {invoice, product, qty, price, qty * price});
    }
    // The shop's wall time (its zone is Dhaka's), on a day from 10 March 2025.
    QDateTime at(int dayOffset, int h, int m, int s) { return QDateTime(QDate(2025, 3, 10).addDays(dayOffset), QTime(h, m, s), QTimeZone("Asia/Dhaka")); }
    // As a member it takes effect before SetUp() and lasts as long as the fixture, so the expected
    // and the returned sentences are in the same language.
    test::LanguageScope english{u"en"_s};
};

TEST_F(AgentDbTest, ProductStockByWholeNameOrTokens)
{
    productRow(u"Rice 25kg"_s, std::nullopt, 12.5);
    // When a product has a Bengali name, the answer uses that one, even though the interface
    // language here is English.
    productRow(u"Sugar"_s, u"চিনি"_s, 12.0, 0, 0, 100, true, u"kg"_s);
    auto stock = [&](const QString& q) { return run(repo().getProductStock(q)); };
    const QString rice = t(u"auto.current_stock_of_product"_s, {{u"name"_s, u"Rice 25kg"_s}, {u"stock"_s, u"12.5"_s}, {u"unit"_s, u"pcs"_s}});
    EXPECT_EQ(stock(u"rice"_s), rice);
    // Neither the order of the words nor their case matters.
    EXPECT_EQ(stock(u"25KG Rice"_s), rice) << "two tokens";
    EXPECT_EQ(stock(u"চিনি"_s), t(u"auto.current_stock_of_product"_s, {{u"name"_s, u"চিনি"_s}, {u"stock"_s, u"12"_s}, {u"unit"_s, u"kg"_s}}));
    EXPECT_EQ(stock(u"oil"_s), t(u"auto.no_product_found"_s));
    // An empty question must not match every product and report the first one.
    EXPECT_EQ(stock(u""_s), t(u"auto.no_product_found"_s));
}

// A stock with a fraction is told with one decimal, a half going up also where the
// double lies a hair below it: 1.15 kg is 1.2, not 1.1.
TEST_F(AgentDbTest, AStocksHalfOfADecimalGoesUp)
{
    productRow(u"Lentils"_s, std::nullopt, 1.15, 0, 0, 100, true, u"kg"_s);
    EXPECT_EQ(run(repo().getProductStock(u"lentils"_s)),
        t(u"auto.current_stock_of_product"_s, {{u"name"_s, u"Lentils"_s}, {u"stock"_s, u"1.2"_s}, {u"unit"_s, u"kg"_s}}));
}

TEST_F(AgentDbTest, DuesCountUnsyncedForeignAndSkipDraftsAndVoids)
{
    const qint64 store = customerRow(u"Green Store"_s, 100);
    const qint64 traders = customerRow(u"Green Traders"_s);
    const qint64 rahim = customerRow(u"রহিম স্টোর"_s);
    customerRow(u"Supplier only"_s, 9999, u"supplier"_s);
    const QDateTime day = at(-3, 10, 0, 0);
    invoiceRow(store, 500, 500, day, u"Paid"_s, std::nullopt); // unsynced cash sale: adds nothing
    invoiceRow(store, 500, 200, day, u"Partial"_s, std::nullopt); // unsynced: adds 300
    invoiceRow(store, 10, 0, day, u"Pending"_s, u"s"_s, u"USD"_s, 110.0); // 1100 in taka
    invoiceRow(store, 900, 0, day, u"Draft"_s);
    invoiceRow(store, 900, 0, day, u"voided"_s);
    invoiceRow(traders, 250.5, 250, day, u"Paid"_s, std::nullopt); // due exactly 0.5
    invoiceRow(rahim, 700, 100, day, u"Partial"_s, u"s"_s); // on the server: paid counts only by payments
    exec(u"INSERT INTO customer_payments (payment_no, customer_id, amount, status) VALUES ('P1', ?, 200, 'confirmed')"_s, {rahim});
    exec(u"INSERT INTO customer_payments (payment_no, customer_id, amount, status) VALUES ('P2', ?, 300, 'pending')"_s, {rahim});

    // The opening 100, plus 300 left on the unsynced partial sale, plus 10 USD at 110, which is
    // 1100, makes 1500. The paid cash sale adds 0, and the draft and the voided invoice are left
    // out, the latter although its status is in lower case.
    EXPECT_EQ(test::wait(repo().customerDue(store)), 1500);
    // The invoice is on the server, so its paid_amount of 100 is ignored and only confirmed
    // payments are taken off: 700 - 200 = 500. The pending payment of 300 does not count yet.
    EXPECT_EQ(test::wait(repo().customerDue(rahim)), 500);
    auto due = [&](const QString& q) { return run(repo().getCustomerDue(q)); };
    EXPECT_EQ(due(u"green"_s), t(u"auto.customer_total_due"_s, {{u"name"_s, u"Green Store"_s}, {u"amount"_s, u"1500"_s}}))
        << "the first in query order";
    // The due is 250.5 - 250 = 0.5, and it is told as 1 because a half goes up when the amount is
    // rounded to a whole number.
    EXPECT_EQ(due(u"green traders"_s), t(u"auto.customer_total_due"_s, {{u"name"_s, u"Green Traders"_s}, {u"amount"_s, u"1"_s}}));
    EXPECT_EQ(due(u"রহিম"_s), t(u"auto.customer_total_due"_s, {{u"name"_s, u"রহিম স্টোর"_s}, {u"amount"_s, u"500"_s}}));
    // The row exists with a balance of 9999, but a pure supplier is not found when asking for
    // customers.
    EXPECT_EQ(due(u"Supplier only"_s), t(u"auto.no_customer_found_with_name"_s));

    // Grouped sums agree with the one-customer figure; a due of exactly 0.5 is left out.
    const QString list = t(u"auto.name_amount_currency"_s, {{u"name"_s, u"Green Store"_s}, {u"amount"_s, u"1500"_s}}) + u", "_s
        + t(u"auto.name_amount_currency"_s, {{u"name"_s, u"রহিম স্টোর"_s}, {u"amount"_s, u"500"_s}});
    // The largest due comes first. Green Traders with its 0.5 is missing here although the single
    // look-up above still answers for it.
    EXPECT_EQ(run(repo().getTopCustomers()), t(u"auto.top_dues_list"_s, {{u"list"_s, list}}));
}

TEST_F(AgentDbTest, TopDebtorsReadTheCountedInvoicesIndexAlone)
{
    // The partial index serves the query only while both state the counted-invoice rule
    // in the same words: a change to either one would send the pass back to the table.
    QString plan;
    // The plan is taken for the very statement the repository runs, so the check follows the query
    // when it is edited.
    for (const SqlRow& r : test::wait(database->query(u"EXPLAIN QUERY PLAN "_s + AgentDbRepository::topCustomersSql())))
        plan += r.value(u"detail"_s).toString() + u'\n';
    // COVERING means that the index alone holds every column the query needs from invoices. The
    // plan is compared as text, so another SQLite version that words its plans differently would
    // fail here without the index being wrong.
    EXPECT_TRUE(plan.contains(u"SCAN TABLE invoices USING COVERING INDEX "
                              "idx_invoices_customer_id_status_currency_exchange_rate_grand_total_paid_amount_remote_id"_s))
        << plan.toStdString();
}

TEST_F(AgentDbTest, LowStockListsTheFiveLowestAndCountsTheRest)
{
    // The stocks run from 6 down to 0, all under the reorder level of 10.
    for (int i = 0; i < 7; ++i)
        productRow(u"Low %1"_s.arg(i), std::nullopt, 6 - i, 10);
    productRow(u"Zero"_s, std::nullopt, 0);
    // With a reorder level of 0, a stock of 0 is low and one of 0.5 is not.
    productRow(u"Half"_s, std::nullopt, 0.5);
    productRow(u"Untracked"_s, std::nullopt, -3, 0, 0, 100, false);
    const QString result = run(repo().getLowStock());
    EXPECT_TRUE(result.contains(u"Zero"_s));
    EXPECT_FALSE(result.contains(u"Half"_s));
    EXPECT_FALSE(result.contains(u"Untracked"_s));
    // Eight products are low: the seven and Zero. The five lowest are Zero, Low 6, Low 5, Low 4
    // and Low 3 with stocks 0, 0, 1, 2 and 3, which leaves Low 2, Low 1 and Low 0 for the count of
    // 3.
    EXPECT_TRUE(result.contains(t(u"auto.and_more_count"_s, {{u"count"_s, 3}}))) << result.toStdString();
    EXPECT_TRUE(result.contains(u"Low 6"_s));
    EXPECT_FALSE(result.contains(u"Low 1"_s));
    exec(u"UPDATE products SET current_stock = 100"_s);
    EXPECT_EQ(run(repo().getLowStock()), t(u"auto.all_products_stock_ok"_s));
}

TEST_F(AgentDbTest, SalesAndProfitWindowsFollowTheCompanysMidnight)
{
    // The whole scenario is a lambda because it has to give the same figures twice, once in the
    // machine's own zone and once in New York.
    auto checkDay = [&] {
        // Empties the invoices of the earlier run, lines first. The products stay, which does no
        // harm since each run refers to its own new ids.
        exec(u"DELETE FROM invoice_items"_s);
        exec(u"DELETE FROM invoices"_s);
        // The end of the previous run left the clock on 12 March, so it is set back here.
        platform->clock->set(at(0, 15, 0, 0));
        const qint64 rice = productRow(u"Rice"_s, std::nullopt, 100, 0, 40);
        const qint64 gift = productRow(u"Gift"_s, std::nullopt, 100, 0, 0);
        // The last second of yesterday and, below, the first second of today: a window that was
        // off by one second or by a zone would move one of the two sales.
        invoiceRow(std::nullopt, 300, 300, at(-1, 23, 59, 59));
        // The evening before yesterday: the day windows are the company's, the same on a
        // machine in New York, where 9 March 2025 had 23 hours.
        invoiceRow(std::nullopt, 7, 7, at(-2, 23, 30, 0));
        const qint64 today = invoiceRow(std::nullopt, 1000, 400, at(0, 0, 0, 0));
        itemRow(today, rice, 10, 60);
        itemRow(today, gift, 1, 400);
        const qint64 draft = invoiceRow(std::nullopt, 5000, 0, at(0, 9, 0, 0), u"Draft"_s);
        itemRow(draft, rice, 50, 100);
        // Falls on 1 March, the first day of the month, and counts as 50 x 120 = 6000 in taka.
        invoiceRow(std::nullopt, 50, 50, at(-9, 12, 0, 0), u"Paid"_s, u"s"_s, u"EUR"_s, 120.0);

        EXPECT_EQ(run(repo().getDailySalesSummary(u"yesterday"_s)),
            t(u"auto.sales_summary_for_period"_s, {{u"period"_s, t(u"auto.yesterday_label"_s)}, {u"total"_s, u"300"_s},
                                                       {u"cash"_s, u"300"_s}, {u"due"_s, u"0"_s}}));
        // A period the tool does not know is answered as today, with today's label.
        EXPECT_EQ(run(repo().getDailySalesSummary(u"whenever"_s)),
            t(u"auto.sales_summary_for_period"_s, {{u"period"_s, t(u"auto.today_label"_s)}, {u"total"_s, u"1000"_s},
                                                       {u"cash"_s, u"400"_s}, {u"due"_s, u"600"_s}}));
        // The total is 300 + 7 + 1000 + 6000 = 7307. In cash that is 300 + 7 + 400 + 6000 = 6707,
        // and the rest of 600 is what today's sale still owes.
        EXPECT_EQ(run(repo().getDailySalesSummary(u"this_month"_s)),
            t(u"auto.sales_summary_for_period"_s, {{u"period"_s, t(u"auto.this_month_label"_s)}, {u"total"_s, u"7307"_s},
                                                       {u"cash"_s, u"6707"_s}, {u"due"_s, u"600"_s}}));
        // The gift has no cost price: pure profit. Drafts are left out.
        EXPECT_EQ(run(repo().getProfitToday()),
            t(u"auto.todays_estimated_profit"_s, {{u"profit"_s, u"600"_s}, {u"revenue"_s, u"1000"_s}, {u"cost"_s, u"400"_s}}));
        // Two days on, at 08:00 on 12 March, nothing has been sold, and both tools have a sentence
        // for that instead of a row of zeros.
        platform->clock->set(at(2, 8, 0, 0));
        EXPECT_EQ(run(repo().getProfitToday()), t(u"auto.no_sales_yet_today"_s));
        EXPECT_EQ(run(repo().getDailySalesSummary(u"today"_s)), t(u"auto.no_sales_for_period"_s, {{u"period"_s, t(u"auto.today_label"_s)}}));
    };
    checkDay();
    const QByteArray zone = qgetenv("TZ");
    // Changing the variable is not enough by itself: tzset() makes the C library read it again,
    // both here and when the old value is put back for the tests that follow.
    qputenv("TZ", "America/New_York");
    ::tzset();
    checkDay();
    qputenv("TZ", zone);
    ::tzset();
}

// The assistant's sales of today and of the month are the dashboard's: a sale whose
// every line came back is no sale of either, nor any profit, whatever case its status
// is written in; a draft or a voided one neither.
TEST_F(AgentDbTest, ThePeriodsSalesAndProfitAreTheDashboards)
{
    const qint64 rice = productRow(u"Rice"_s, std::nullopt, 100, 0, 40);
    const qint64 sold = invoiceRow(std::nullopt, 600, 600, at(0, 9, 0, 0));
    itemRow(sold, rice, 10, 60);
    invoiceRow(std::nullopt, 90, 90, at(-3, 11, 0, 0), u"Paid"_s);
    // Were such an invoice counted, today would show 1400 instead of 600 and the month 1530
    // instead of 690, so each status fails clearly on its own.
    for (const QString& status : {u"returned"_s, u"Returned"_s, u"VOIDED"_s, u"DRAFT"_s}) {
        SCOPED_TRACE(status.toStdString());
        const qint64 gone = invoiceRow(std::nullopt, 800, 800, at(0, 10, 0, 0), status);
        itemRow(gone, rice, 10, 80);
        invoiceRow(std::nullopt, 40, 40, at(-2, 10, 0, 0), status);
        // The time is read once and captured, so the dashboard's figures are computed for the same
        // fixed moment the assistant's tools see.
        const DashboardStats board = test::wait(
            database->run([now = platform->clock->now()](DbConnection& c) { return computeDashboardStats(c, now); }));
        // Pins the dashboard's own figures first; otherwise the two could agree on a wrong number.
        ASSERT_DOUBLE_EQ(board.todaySales, 600);
        ASSERT_DOUBLE_EQ(board.monthSales, 690);
        // Every sale counted was paid in full: its cash is its total.
        for (const auto& [period, label, total] : {std::tuple{u"today"_s, u"auto.today_label"_s, u"600"_s},
                 std::tuple{u"this_month"_s, u"auto.this_month_label"_s, u"690"_s}})
            EXPECT_EQ(run(repo().getDailySalesSummary(period)),
                t(u"auto.sales_summary_for_period"_s,
                    {{u"period"_s, t(label)}, {u"total"_s, total}, {u"cash"_s, total}, {u"due"_s, u"0"_s}}));
        // Only the kept sale counts: 10 x 60 = 600 of revenue less 10 x 40 = 400 of cost. The
        // lines of the other invoice would have added 800 and 400.
        EXPECT_EQ(run(repo().getProfitToday()),
            t(u"auto.todays_estimated_profit"_s, {{u"profit"_s, u"200"_s}, {u"revenue"_s, u"600"_s}, {u"cost"_s, u"400"_s}}));
        // The lines go before the invoices because they are found through them. The next status
        // then starts again from the two counted sales.
        exec(u"DELETE FROM invoice_items WHERE invoice_id IN (SELECT id FROM invoices WHERE status = ?)"_s, {status});
        exec(u"DELETE FROM invoices WHERE status = ?"_s, {status});
    }
}

TEST_F(AgentDbTest, NamesResolveStrictlyForActions)
{
    // resolve() returns the positions of all candidates that fit, so that an action can ask which
    // one was meant instead of choosing for the user.
    EXPECT_EQ(AgentNames::resolve(u"green"_s, {u"Green Store"_s, u"Green Traders"_s}), (std::vector<size_t>{0, 1}));
    // The full name settles it, although Green Store shares the word "green".
    EXPECT_EQ(AgentNames::resolve(u"green traders"_s, {u"Green Store"_s, u"Green Traders"_s}), (std::vector<size_t>{1}));
    EXPECT_EQ(AgentNames::resolve(u"g"_s, {u"Green Store"_s, u"Gold"_s}), (std::vector<size_t>{0, 1}));
    EXPECT_TRUE(AgentNames::resolve(u"x"_s, {u"Green Store"_s}).empty());
    EXPECT_EQ(AgentNames::bestMatch(u"g"_s, {u"Anis"_s, u"Gold"_s}), std::optional<size_t>(1));
    // Both names contain "green", but only the second contains both words, in whatever order they
    // were said.
    EXPECT_EQ(AgentNames::bestMatch(u"store green"_s, {u"Green Traders"_s, u"Green Store"_s}), std::optional<size_t>(1));
    // bestMatch() is the lenient one, used for questions: one shared word out of two is enough
    // here.
    EXPECT_EQ(AgentNames::bestMatch(u"ঢাকা স্টোর"_s, {u"রহিম স্টোর"_s}), std::optional<size_t>(0));
}

TEST_F(AgentDbTest, StockAdjustmentsWriteTheirMovementAndOutboxRow)
{
    const qint64 rice = productRow(u"Rice"_s, u"চাল"_s, 5);
    // A second product that "rice" also fits, so that the plain word becomes ambiguous and has to
    // be refused.
    productRow(u"Rice bran"_s, std::nullopt, 1);
    auto adjust = [&](const QString& name, const QString& dir, double qty) {
        return run(repo().adjustStock(name, dir, std::nullopt, qty));
    };
    EXPECT_EQ(adjust(u"rice"_s, u"set"_s, 5.0005), t(u"auto.multiple_products_match"_s, {{u"names"_s, u"চাল, Rice bran"_s}}));
    // 5.0005 is within a thousandth of the stock of 5, so it counts as already there: no movement
    // of 0.0005 is written and nothing is queued.
    EXPECT_EQ(adjust(u"চাল"_s, u"set"_s, 5.0005),
        t(u"auto.stock_already_at_value"_s, {{u"name"_s, u"চাল"_s}, {u"stock"_s, u"5"_s}, {u"unit"_s, u"pcs"_s}}));
    EXPECT_EQ(adjust(u"চাল"_s, u"increase"_s, -1), t(u"auto.quantity_invalid"_s));
    EXPECT_EQ(adjust(u"চাল"_s, u"increase"_s, 0), t(u"auto.quantity_invalid"_s));
    EXPECT_EQ(adjust(u"ডাল"_s, u"increase"_s, 1), t(u"auto.product_not_found"_s));
    // All the answers above were refusals, and a refusal must leave no document behind for the
    // next push.
    EXPECT_TRUE(unsent().empty());

    // Setting to 0 is told and stored as the difference, a decrease of 5, not as the target value.
    EXPECT_EQ(adjust(u"চাল"_s, u"set"_s, 0),
        t(u"auto.stock_adjusted_summary"_s, {{u"name"_s, u"চাল"_s}, {u"qty"_s, u"5"_s}, {u"unit"_s, u"pcs"_s},
                                                {u"verb"_s, t(u"auto.verb_decreased"_s)}, {u"after"_s, u"0"_s}}));
    EXPECT_EQ(value(u"SELECT stock_after FROM stock_movements WHERE product_id = ? ORDER BY id DESC LIMIT 1"_s, {rice}).toDouble(), 0);
    // The stock goes from 0 to 3, which is what the next step starts from.
    EXPECT_EQ(adjust(u"চাল"_s, u""_s, 3).contains(t(u"auto.verb_increased"_s)), true) << "an empty direction increases";
    // 8 are taken from a stock of 3. The sentence names the 8 that was asked for, while the stock
    // stops at 0 and does not become -5.
    EXPECT_EQ(adjust(u"চাল"_s, u"decrease"_s, 8),
        t(u"auto.stock_adjusted_summary"_s, {{u"name"_s, u"চাল"_s}, {u"qty"_s, u"8"_s}, {u"unit"_s, u"pcs"_s},
                                                {u"verb"_s, t(u"auto.verb_decreased"_s)}, {u"after"_s, u"0"_s}}));
    // One movement for each adjustment that went through: the set, the increase and the decrease.
    EXPECT_EQ(value(u"SELECT COUNT(*) FROM stock_movements WHERE product_id = ?"_s, {rice}).toInt(), 3);
    const auto queued = unsent();
    ASSERT_EQ(queued.size(), 3u);
    EXPECT_EQ(queued[0].entityType, u"StockAdjustment"_s);
    // No reason was passed, and the row is stored with "correction".
    EXPECT_EQ(value(u"SELECT reason FROM stock_adjustments ORDER BY id LIMIT 1"_s).toString(), u"correction"_s);
}

TEST_F(AgentDbTest, SalesAreRecordedAsInvoicesWithTheirPayment)
{
    const qint64 rice = productRow(u"Rice"_s, u"চাল"_s, 5, 0, 40, 60, true, u"kg"_s);
    // Untracked and with a stock of 0, so its sales below also show that the stock check applies
    // to tracked products only.
    productRow(u"Bag"_s, std::nullopt, 0, 0, 0, 25, false);
    customerRow(u"Green Store"_s);
    customerRow(u"Green Traders"_s);
    auto sale = [&](std::vector<SaleLine> lines, std::optional<QString> customer, bool cash, std::optional<double> paid) {
        return run(repo().createSale(std::move(lines), std::move(customer), cash, paid));
    };
    EXPECT_EQ(sale({}, {}, true, {}), t(u"auto.could_not_understand_what_to_sell"_s));
    // Tracked stock is checked before anything is written: 6 are asked for and 5 are there.
    EXPECT_EQ(sale({{u"চাল"_s, 6}}, {}, true, {}),
        t(u"auto.insufficient_stock_for_product"_s, {{u"name"_s, u"চাল"_s}, {u"stock"_s, u"5"_s}, {u"unit"_s, u"kg"_s}}));
    // Stock would be enough here; the sale is refused because the customer's name fits two rows.
    EXPECT_EQ(sale({{u"চাল"_s, 1}}, u"green"_s, true, {}),
        t(u"auto.multiple_customers_match"_s, {{u"names"_s, u"Green Store, Green Traders"_s}}));
    EXPECT_EQ(sale({{u"ডাল"_s, 1}}, {}, true, {}), t(u"auto.product_not_found_named"_s, {{u"name"_s, u"ডাল"_s}}));
    EXPECT_TRUE(unsent().empty());

    // Each line within the stock on its own but together above it: the lines of one
    // product count together, so it is refused; within the stock they make one line.
    EXPECT_EQ(sale({{u"চাল"_s, 3}, {u"rice"_s, 3}, {u"bag"_s, 4}}, u"green store"_s, false, 1000),
        t(u"auto.insufficient_stock_for_product"_s, {{u"name"_s, u"চাল"_s}, {u"stock"_s, u"5"_s}, {u"unit"_s, u"kg"_s}}));
    EXPECT_TRUE(unsent().empty());
    // The Bengali and the English name lead to the same product, so 2 and 3 become one line of 5
    // kg. The total is 5 x 60 + 4 x 25 = 400, and the 1000 offered is cut down to that.
    const QString done = sale({{u"চাল"_s, 2}, {u"rice"_s, 3}, {u"bag"_s, 4}}, u"green store"_s, false, 1000);
    EXPECT_EQ(done,
        t(u"auto.sale_completed_summary"_s, {{u"customer"_s, u"Green Store"_s},
                                                {u"items"_s, u"5 kg চাল, 4 pcs Bag"_s}, {u"total"_s, u"400"_s},
                                                {u"payLine"_s, t(u"auto.paid_in_full_cash"_s)}}));
    EXPECT_EQ(value(u"SELECT paid_amount FROM invoices ORDER BY id DESC LIMIT 1"_s).toDouble(), 400) << "paid kept within the total";
    EXPECT_EQ(value(u"SELECT current_stock FROM products WHERE id = ?"_s, {rice}).toDouble(), 0);

    // The sale above took the last rice; the checks that follow are about the wording of the
    // payment only.
    exec(u"UPDATE products SET current_stock = 100"_s);
    // Each of these sales totals 4 x 25 = 100. A remainder below half a unit is told as paid in
    // full.
    EXPECT_TRUE(sale({{u"bag"_s, 4}}, {}, false, 99.6).contains(t(u"auto.paid_in_full_cash"_s))) << "due 0.4";
    // The other end of the same rule: 0.3 paid is as good as nothing and is told as all on credit.
    EXPECT_TRUE(sale({{u"bag"_s, 4}}, {}, false, 0.3).contains(t(u"auto.fully_on_credit"_s)));
    EXPECT_TRUE(sale({{u"bag"_s, 4}}, {}, false, 40).contains(
        t(u"auto.partial_cash_with_due"_s, {{u"paid"_s, u"40"_s}, {u"due"_s, u"60"_s}})));
    const auto queued = unsent();
    // Four sales went through, the large one and the three of bags; the refused ones before them
    // left nothing.
    ASSERT_EQ(queued.size(), 4u);
    EXPECT_EQ(queued[0].entityType, u"Invoice"_s);
}

// A quantity to the gram at a price to the paisa makes a total of more decimals: the
// invoice keeps it to the paisa, and a cash sale is paid exactly that, in full.
TEST_F(AgentDbTest, ASaleOfPartOfAUnitIsTotalledToThePaisa)
{
    productRow(u"Lentils"_s, u"ডাল"_s, 10, 0, 40, 45.25, true, u"kg"_s);
    productRow(u"Oil"_s, std::nullopt, 10, 0, 100, 33.33, true, u"l"_s);
    productRow(u"Salt"_s, std::nullopt, 10, 0, 100, 10.07, true, u"kg"_s);
    struct Case {
        std::vector<SaleLine> lines;
        bool cash;
        std::optional<double> paid;
        double total;
        double paidStored;
        QString status;
    };
    // 0.5 x 45.25 = 22.625 gives 22.63, and 1.255 x 33.33 = 41.82915 gives 41.83. The third case
    // shows that the sum is rounded and not each line: 22.625 + 16.665 = 39.29, whereas rounded
    // lines would make 22.63 + 16.67 = 39.30. Its 100 paid is cut to that total, and the fourth,
    // on credit with nothing paid, stays Pending.
    const std::vector<Case> cases{
        {{{u"ডাল"_s, 0.5}}, true, std::nullopt, 22.63, 22.63, u"Paid"_s},
        {{{u"oil"_s, 1.255}}, true, std::nullopt, 41.83, 41.83, u"Paid"_s},
        {{{u"ডাল"_s, 0.5}, {u"oil"_s, 0.5}}, false, 100, 39.29, 39.29, u"Paid"_s},
        {{{u"oil"_s, 0.125}}, false, std::nullopt, 4.17, 0, u"Pending"_s},
        // 2.15498 is 2.1550 to four places, and so 2.16 as the cart totals it.
        {{{u"salt"_s, 0.214}}, true, std::nullopt, 2.16, 2.16, u"Paid"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        // The sentence returned is not looked at here; it shows whole amounts, so only the stored
        // row can prove the paisa.
        run(repo().createSale(c.lines, std::nullopt, c.cash, c.paid));
        const auto row = test::wait(database->query(
            u"SELECT grand_total, sub_total, paid_amount, status FROM invoices ORDER BY id DESC LIMIT 1"_s));
        ASSERT_EQ(row.size(), 1u);
        EXPECT_DOUBLE_EQ(row[0].value(u"grand_total"_s).toDouble(), c.total);
        EXPECT_DOUBLE_EQ(row[0].value(u"sub_total"_s).toDouble(), c.total);
        EXPECT_DOUBLE_EQ(row[0].value(u"paid_amount"_s).toDouble(), c.paidStored);
        EXPECT_EQ(row[0].value(u"status"_s).toString(), c.status);
    }
}

TEST_F(AgentDbTest, CollectionsAndExpensesAreRecordedAndPushedOnce)
{
    const qint64 store = customerRow(u"Green Store"_s);
    // Gives the customer a remote id, so that the collection recorded below can name it on the
    // server when it is pushed.
    exec(u"UPDATE customers SET remote_id = 'cus-1', is_synced = 1 WHERE id = ?"_s, {store});
    // Switches off the expense accounts that the file already has, which leaves none to book on
    // and brings up the first refusal.
    exec(u"UPDATE accounts SET is_active = 0 WHERE account_type = 'expense'"_s);
    EXPECT_EQ(run(repo().postExpense(u"rent"_s, u""_s, 100)), t(u"auto.no_expense_account_setup"_s));
    account(u"6100"_s, u"Tea and snacks"_s, u"expense"_s, u"acc-tea"_s);
    account(u"6200"_s, u"Shop rent"_s, u"expense"_s, u"acc-rent"_s);
    // No account is marked as cash any more, so an expense account is found but nothing to pay
    // from.
    exec(u"UPDATE accounts SET sub_type = NULL"_s);
    EXPECT_EQ(run(repo().postExpense(u"rent"_s, u""_s, 100)), t(u"auto.no_cash_account_setup"_s));
    // Inserted before the account with the lower code on purpose: the choice has to follow the
    // code and not the order of insertion.
    account(u"1120"_s, u"Petty cash"_s, u"asset"_s, u"acc-petty"_s);
    account(u"1110"_s, u"Cash"_s, u"asset"_s, u"acc-cash"_s);
    exec(u"UPDATE accounts SET sub_type = 'cash' WHERE code IN ('1110', '1120')"_s);

    // Finds "Shop rent" by one word, in any case.
    EXPECT_EQ(run(repo().postExpense(u"RENT"_s, u"March"_s, 1500)), t(u"auto.expense_entered_successfully"_s));
    EXPECT_EQ(run(repo().postExpense(u"transport"_s, u""_s, 50)), t(u"auto.expense_entered_successfully"_s));
    const auto rows = test::wait(database->query(u"SELECT category_name, payment_name, amount FROM expenses ORDER BY id"_s));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value(u"category_name"_s).toString(), u"Shop rent"_s);
    EXPECT_EQ(rows[0].value(u"payment_name"_s).toString(), u"Cash"_s) << "the lower code pays";
    EXPECT_EQ(rows[1].value(u"category_name"_s).toString(), u"Tea and snacks"_s) << "no match: the first expense account";

    EXPECT_EQ(run(repo().postCustomerCollection(u"green"_s, 700)),
        t(u"auto.collection_recorded"_s, {{u"name"_s, u"Green Store"_s}, {u"amount"_s, u"700"_s}}));
    EXPECT_EQ(run(repo().postCustomerCollection(u"nobody"_s, 700)), t(u"auto.customer_not_found"_s));
    EXPECT_TRUE(value(u"SELECT payment_no FROM customer_payments"_s).toString().startsWith(u"AI-"_s));
    // There is no invoice and no opening balance, so the collection leaves the customer 700 in
    // credit, and the due is not cut off at 0.
    EXPECT_EQ(test::wait(repo().customerDue(store)), -700);

    ASSERT_EQ(pushAll().message, std::nullopt);
    EXPECT_EQ(standIn.records("/accounting/expenses").size(), 2u);
    // The collection may arrive under either address, so both are added up and exactly one record
    // is expected in all.
    ASSERT_EQ(standIn.records("/accounting/payments").size() + standIn.records("/accounting/customer-payments").size(), 1u);
    EXPECT_TRUE(unsent().empty());
    ASSERT_EQ(pushAll().message, std::nullopt);
    EXPECT_EQ(standIn.records("/accounting/expenses").size(), 2u) << "a second push sends nothing again";
}

// An action reads the company's rows (ids, stock, the customer) before it writes: when
// the file is put away on the way (a sign-out, a switch, a reset), what it read is not
// written into the file open after it, and the answer says it was not recorded.
TEST_F(AgentDbTest, AnActionWhoseFileWasPutAwayOnTheWayRecordsNothing)
{
    productRow(u"Rice"_s, u"চাল"_s, 5, 0, 40, 60, true, u"kg"_s);
    customerRow(u"Green Store"_s);
    account(u"6200"_s, u"Shop rent"_s, u"expense"_s, u"acc-rent"_s);
    account(u"1110"_s, u"Cash"_s, u"asset"_s, u"acc-cash"_s);
    exec(u"UPDATE accounts SET sub_type = 'cash' WHERE code = '1110'"_s);
    // The coroutines started below still use the repository while they are suspended, so it has to
    // be a named object; a temporary from repo() would be gone by then.
    const AgentDbRepository tools = repo(); // outlives each action on its way
    // start is a function and not a ready task, because each action must begin only when its own
    // round does, after the previous scope change.
    struct Case {
        const char* what;
        std::function<QCoro::Task<QString>()> start;
        QString failedKey;
    };
    const std::vector<Case> cases{
        {"stock", [&] { return tools.adjustStock(u"চাল"_s, u"increase"_s, std::nullopt, 2); }, u"auto.stock_adjustment_failed"_s},
        {"sale", [&] { return tools.createSale({{u"চাল"_s, 2}}, u"green"_s, true, std::nullopt); }, u"auto.sale_save_failed"_s},
        {"collection", [&] { return tools.postCustomerCollection(u"green"_s, 700); }, u"auto.collection_failed"_s},
        {"expense", [&] { return tools.postExpense(u"rent"_s, u""_s, 1500); }, u"auto.expense_entry_failed"_s},
    };
    // Puts the four document counts and the stock into one string, so a single comparison shows
    // that nothing was written by any of the actions. The plain subquery for the stock works
    // because there is just one product.
    const QString counts = u"SELECT (SELECT COUNT(*) FROM stock_movements) || '/' || (SELECT COUNT(*) FROM invoices) "
                           "|| '/' || (SELECT COUNT(*) FROM customer_payments) || '/' || (SELECT COUNT(*) FROM expenses) "
                           "|| '/' || (SELECT current_stock FROM products)"_s;
    const QString before = value(counts).toString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The action runs until it first has to wait; ending the scope on the next line therefore
        // comes between its start and its write.
        auto task = c.start();
        ScopeTicket::endScope();
        const QString answer = run(std::move(task));
        // The failure is not thrown at the caller: each action turns it into its own sentence with
        // the reason filled in.
        EXPECT_EQ(answer, t(c.failedKey, {{u"error"_s, failureText(std::make_exception_ptr(ScopeEnded()))}}));
        EXPECT_EQ(value(counts).toString(), before);
        EXPECT_TRUE(unsent().empty());
    }
}

TEST_F(AgentDbTest, SettingsDefaultsKeysAndTheActivityLog)
{
    // Asking about sales is allowed from the start, while each action that writes has to be
    // switched on by the user.
    EXPECT_TRUE(AiSettingsRepository::canQuerySales());
    EXPECT_FALSE(AiSettingsRepository::canPostExpense());
    EXPECT_FALSE(AiSettingsRepository::canCollectDue());
    EXPECT_FALSE(AiSettingsRepository::canCreateSale());
    EXPECT_FALSE(AiSettingsRepository::canAdjustStock());
    // No stored key reads as nullopt, which is different from the empty voice key further down.
    EXPECT_EQ(test::wait(AiSettingsRepository::getApiKey()), std::nullopt);
    EXPECT_EQ(test::wait(AiSettingsRepository::getGoogleCloudTtsApiKey()), std::nullopt);
    EXPECT_TRUE(AiSettingsRepository::getActivityLog().isEmpty());

    // A legacy key is moved to the new name; an empty legacy key moves nothing.
    auto& secrets = Platform::secureStorage();
    test::wait(secrets.write(u"gemini_api_key"_s, u""_s));
    EXPECT_EQ(test::wait(AiSettingsRepository::getApiKey()), std::nullopt);
    // An empty value under the new name must not hide a usable key under the old one.
    test::wait(secrets.write(u"groq_api_key"_s, u""_s));
    test::wait(secrets.write(u"gemini_api_key"_s, u"old-key"_s));
    EXPECT_EQ(test::wait(AiSettingsRepository::getApiKey()), u"old-key"_s);
    // The read above also moved the key: it is now stored under the new name and the old entry is
    // gone, so the move happens once.
    EXPECT_EQ(test::wait(secrets.read(u"groq_api_key"_s)).valueOrNone(), u"old-key"_s);
    EXPECT_FALSE(test::wait(secrets.read(u"gemini_api_key"_s)).found());

    // The controller trims; spaces alone remove the chat key and store an empty voice key.
    AiSettingsController ctl;
    // The controller reads its keys asynchronously; saving before it has loaded would mix the two.
    ASSERT_TRUE(test::spinUntil([&] { return !ctl.loading(); }));
    EXPECT_TRUE(ctl.hasApiKey());
    test::wait(ctl.saveApiKey(u"  new-key  "_s));
    EXPECT_EQ(test::wait(AiSettingsRepository::getApiKey()), u"new-key"_s);
    test::wait(ctl.saveApiKey(u"   "_s));
    EXPECT_EQ(ctl.state()->apiKey, u""_s);
    EXPECT_FALSE(test::wait(secrets.read(u"groq_api_key"_s)).found());
    test::wait(ctl.saveGoogleCloudTtsApiKey(u"  "_s));
    EXPECT_EQ(test::wait(AiSettingsRepository::getGoogleCloudTtsApiKey()), u""_s);
    ctl.setCanCreateSale(true);
    EXPECT_TRUE(AiSettingsRepository::canCreateSale());

    // 61 entries keep the 60 newest, newest first; an unreadable element is skipped.
    for (int i = 0; i < 61; ++i)
        AiSettingsRepository::logActivity(u"create_sale"_s, u"entry %1"_s.arg(i));
    auto log = AiSettingsRepository::getActivityLog();
    ASSERT_EQ(log.size(), 60);
    EXPECT_EQ(log.first().value(u"summary"_s).toString(), u"entry 60"_s);
    EXPECT_EQ(log.last().value(u"summary"_s).toString(), u"entry 1"_s);
    // The time comes from the platform clock the fixture has set, not from the machine.
    EXPECT_EQ(log.first().value(u"ts"_s).toString(), u"2025-03-10T15:00:00.000"_s);
    EXPECT_EQ(log.first().keys(), (QStringList{u"summary"_s, u"ts"_s, u"type"_s}));
    QStringList raw = *companyStore().getStringList(AiSettingsRepository::logKey());
    // Goes in as a second raw element, so reading has to step over it and carry on with the older
    // entries behind it.
    raw.insert(1, u"not json"_s);
    companyStore().setStringList(AiSettingsRepository::logKey(), raw);
    // The stored list now has 61 elements, of which 60 can be read.
    EXPECT_EQ(AiSettingsRepository::getActivityLog().size(), 60);

    // Another company keeps its own log.
    setDbScopeInputsSource([] { return DbScopeInputs{QStringLiteral("http://sync.test"), QStringLiteral("other")}; });
    EXPECT_TRUE(AiSettingsRepository::getActivityLog().isEmpty());
    // Back to the first company before clearing, since the clear acts on the log of the scope that
    // is open.
    setDbScopeInputsSource([] { return DbScopeInputs{QStringLiteral("http://sync.test"), QStringLiteral("shop")}; });
    AiSettingsRepository::clearActivityLog();
    EXPECT_TRUE(AiSettingsRepository::getActivityLog().isEmpty());
}

// Needs no database, so it is a plain test without the fixture and loads the texts itself.
TEST(AgentTexts, EveryResultSentenceExistsInBothLanguages)
{
    Localization::instance().loadBundled();
    // The list is kept by hand: a sentence newly used by the assistant is covered only once its
    // key is added here.
    const char* keys[] = {"auto.all_products_stock_ok", "auto.and_more_count", "auto.api_key_invalid", "auto.cancelled_confirmation",
        "auto.collection_failed", "auto.collection_recorded", "auto.confirm_create_sale", "auto.confirm_generic_action",
        "auto.confirm_post_collection", "auto.confirm_post_expense", "auto.could_not_understand_amount",
        "auto.could_not_understand_sale_items", "auto.could_not_understand_stock", "auto.could_not_understand_what_to_sell",
        "auto.current_stock_of_product", "auto.customer_not_found", "auto.customer_total_due", "auto.expense_entered_successfully",
        "auto.expense_entry_failed", "auto.fully_on_credit", "auto.in_cash", "auto.insufficient_stock_for_product",
        "auto.large_amount_warning", "auto.low_stock_list", "auto.multiple_customers_match", "auto.multiple_products_match",
        "auto.name_amount_currency", "auto.name_stock_unit", "auto.network_problem", "auto.no_cash_account_setup",
        "auto.no_customer_found_with_name", "auto.no_expense_account_setup", "auto.no_internet_connection",
        "auto.no_one_has_due_now", "auto.no_permission_for_action", "auto.no_permission_to_view", "auto.no_product_found",
        "auto.no_response_received", "auto.no_sales_for_period", "auto.no_sales_yet_today", "auto.offline_answer_suffix",
        "auto.on_credit", "auto.paid_amount_rest_due", "auto.paid_in_full_cash", "auto.partial_cash_with_due",
        "auto.product_not_found", "auto.product_not_found_named", "auto.quantity_invalid", "auto.restarted_conversation",
        "auto.sale_completed_summary", "auto.sale_save_failed", "auto.sales_summary_for_period", "auto.server_error_retry",
        "auto.server_slow_retry", "auto.stock_adjusted_summary", "auto.stock_adjustment_failed", "auto.stock_already_at_value",
        "auto.stock_decrease_by", "auto.stock_increase_by", "auto.stock_of_product", "auto.stock_set_to", "auto.this_month_label",
        "auto.to_customer", "auto.today_label", "auto.todays_estimated_profit", "auto.too_many_requests", "auto.top_dues_list",
        "auto.verb_decreased", "auto.verb_increased", "auto.walk_in_customer", "auto.yesterday_label", "voice_server.auth",
        "voice_server.empty_reply", "voice_server.failed", "voice_server.offline", "voice_server.quota_exceeded",
        "voice_server.rate_limited", "voice_server.rejected", "voice_server.server_unavailable", "voice_server.timeout",
        "voice_server.unavailable_no_key", "ai_consent.blocked_server", "ai_consent.blocked_voice"};
    // Each language is asked separately, so a key translated in only one of them fails and the
    // message names the key and the language.
    for (const char* k : keys)
        for (const char* lang : {"bn", "en"})
            EXPECT_TRUE(Localization::instance().has(QString::fromLatin1(k), QString::fromLatin1(lang))) << k << " " << lang;
}

}} // namespace brovan::agent_db_test
