#include "features/dashboard/domain/dashboard_figures.h"

#include "core/database/db_connection.h"
#include "core/utils/fx.h"
#include "core/utils/business_day.h"

#include <QDate>
#include <QTime>
#include <tuple>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// One rate expression per alias the statements use.
const QString& dashRateI() { static const QString s = Fx::sqlRate(u"i"_s); return s; }
const QString& dashRateP() { static const QString s = Fx::sqlRate(u"p"_s); return s; }
const QString& dashRatePu() { static const QString s = Fx::sqlRate(u"pu"_s); return s; }
const QString& dashRateG() { static const QString s = Fx::sqlRate(u"g"_s); return s; }
const QString& dashRateSp() { static const QString s = Fx::sqlRate(u"sp"_s); return s; }
const QString& dashRateBare() { static const QString s = Fx::sqlRate(); return s; }

const QString dashCounted = u"LOWER(status) NOT IN ('draft', 'voided')"_s;
// The sales of a day or a month: a sale whose every line came back (the server marks it
// "returned") is no sale, as the server's figures of the day and the Z report give it.
// It still counts in the receivable, where its settled amount cancels its total.
const QString dashSold = u"LOWER(status) NOT IN ('draft', 'voided', 'returned')"_s;

double dashDouble(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

double dashSum(DbConnection& c, const QString& sql, const QVariantList& args = {})
{
    return dashDouble(c.scalar(sql, args));
}

} // namespace

QVariantMap DashboardStats::toVariant() const
{
    return {{u"customerCount"_s, customerCount}, {u"supplierCount"_s, supplierCount}, {u"todaySales"_s, todaySales},
        {u"todayPurchases"_s, todayPurchases}, {u"monthSales"_s, monthSales}, {u"monthPurchases"_s, monthPurchases},
        {u"receivable"_s, receivable}, {u"payable"_s, payable}, {u"lowStockCount"_s, lowStockCount},
        {u"productCount"_s, productCount}, {u"stockValue"_s, stockValue}};
}

TimeWindow dayWindowOf(const QDateTime& now)
{
    // The company's day: the next midnight, not start + 86400, since a day of a clock
    // change is not 24 hours.
    const QDate day = BusinessDay::dayOf(now);
    const QDateTime start = BusinessDay::startOf(day);
    const QDateTime end = BusinessDay::endOf(day);
    return {start.toSecsSinceEpoch(), end.toSecsSinceEpoch()};
}

TimeWindow monthWindowOf(const QDateTime& now)
{
    const QDate today = BusinessDay::dayOf(now);
    const QDate first(today.year(), today.month(), 1);
    return {BusinessDay::startOf(first).toSecsSinceEpoch(), BusinessDay::startOf(first.addMonths(1)).toSecsSinceEpoch()};
}

// The condition of the counted invoices' partial covering index, word for word: stated
// beside the rule (which it never narrows: every status the rule keeps passes it), it
// lets each customer's sums read that index alone instead of every invoice row.
const QString dashCountedIndexed = u"i.status NOT IN ('Draft', 'draft', 'Voided', 'voided')"_s;

const QString& receivableSql()
{
    static const QString s = u"SELECT COALESCE(SUM(c.opening_balance"
                             " + COALESCE((SELECT SUM(i.grand_total * "_s
        + dashRateI() + u") FROM invoices i WHERE i.customer_id = c.id AND "_s + dashCountedIndexed
        + u" AND LOWER(i.status) NOT IN ('draft', 'voided')), 0)"
          " - COALESCE((SELECT SUM(i.paid_amount * "_s
        + dashRateI() + u") FROM invoices i WHERE i.customer_id = c.id AND "_s + dashCountedIndexed
        + u" AND LOWER(i.status) NOT IN ('draft', 'voided')"
          " AND i.remote_id IS NULL), 0)"
          " - COALESCE((SELECT SUM(p.amount * "_s
        + dashRateP() + u") FROM customer_payments p WHERE p.customer_id = c.id AND p.status = 'confirmed'), 0)"
                        "), 0) AS r FROM customers c WHERE c.contact_type IN ('customer', 'both')"_s;
    return s;
}

const QString& payableSql()
{
    static const QString s = u"SELECT COALESCE(SUM(c.opening_balance"
                             " + COALESCE((SELECT SUM(pu.grand_total * "_s
        + dashRatePu()
        + u") FROM purchases pu WHERE pu.supplier_id = c.id AND LOWER(pu.status) NOT IN ('draft', 'voided')), 0)"
          " - COALESCE((SELECT SUM(pu.paid_amount * "_s
        + dashRatePu()
        + u") FROM purchases pu WHERE pu.supplier_id = c.id AND LOWER(pu.status) NOT IN ('draft', 'voided')"
          " AND pu.remote_id IS NULL), 0)"
          " + COALESCE((SELECT SUM(g.total_amount * "_s
        + dashRateG()
        + u") FROM goods_received_notes g WHERE g.supplier_id = c.id AND g.status IN ('complete', 'received')), 0)"
          " - COALESCE((SELECT SUM(g.paid_amount * "_s
        + dashRateG()
        + u") FROM goods_received_notes g WHERE g.supplier_id = c.id AND g.status IN ('complete', 'received')"
          " AND g.remote_id IS NULL), 0)"
          " - COALESCE((SELECT SUM(sp.amount * "_s
        + dashRateSp() + u") FROM supplier_payments sp WHERE sp.supplier_id = c.id AND sp.status = 'confirmed'), 0)"
          // what the supplier took back, as the server's books count it
          " - COALESCE((SELECT SUM(pr.total_amount) FROM purchase_returns pr WHERE pr.supplier_id = c.id), 0)"
                         "), 0) AS p FROM customers c WHERE c.contact_type IN ('supplier', 'both')"_s;
    return s;
}

DashboardStats computeDashboardStats(DbConnection& c, const QDateTime& now)
{
    const TimeWindow day = dayWindowOf(now);
    const TimeWindow month = monthWindowOf(now);
    // The day lies within the month: one pass over the month's rows gives both sums.
    const auto dayAndMonth = [&c, &day, &month](const QString& table, const QString& at, const QString& counted) {
        const QString sql = u"SELECT COALESCE(SUM(CASE WHEN "_s + at + u" >= ? AND "_s + at + u" < ? THEN grand_total * "_s
            + dashRateBare() + u" END), 0.0), COALESCE(SUM(grand_total * "_s + dashRateBare() + u"), 0.0) FROM "_s + table
            + u" WHERE "_s + at + u" >= ? AND "_s + at + u" < ? AND "_s + counted;
        const auto rows = c.query(sql, {day.start, day.end, month.start, month.end});
        return rows.empty() ? std::pair<double, double>{0.0, 0.0}
                            : std::pair<double, double>{dashDouble(rows.front().at(0)), dashDouble(rows.front().at(1))};
    };
    DashboardStats s;
    for (const SqlRow& r : c.query(u"SELECT contact_type, COUNT(*) FROM customers WHERE contact_type IN ('customer', 'supplier') "
                                   u"GROUP BY contact_type"_s)) {
        (r.at(0).toString() == u"customer"_s ? s.customerCount : s.supplierCount) = r.at(1).toLongLong();
    }
    std::tie(s.todaySales, s.monthSales) = dayAndMonth(u"invoices"_s, u"created_at"_s, dashSold);
    std::tie(s.todayPurchases, s.monthPurchases) = dayAndMonth(u"purchases"_s, u"date"_s, dashCounted);
    s.receivable = dashSum(c, receivableSql());
    s.payable = dashSum(c, payableSql());
    // Low as the product list and the stock report count it: a product that keeps stock,
    // some left, at or under a reorder level above 0.
    const auto stock = c.query(u"SELECT COUNT(*) as c, COALESCE(SUM(current_stock * cost_price), 0.0) as v, "
                               u"COALESCE(SUM(track_inventory = 1 AND current_stock > 0 AND reorder_level > 0 "
                               u"AND current_stock <= reorder_level), 0) as low "
                               u"FROM products WHERE is_active = 1"_s);
    if (!stock.empty()) {
        s.productCount = stock.front().value(u"c"_s).toLongLong();
        s.stockValue = dashDouble(stock.front().value(u"v"_s));
        s.lowStockCount = stock.front().value(u"low"_s).toLongLong();
    }
    return s;
}

std::vector<HomeTx> recentTransactions(DbConnection& c, const QString& collectionTitle, int limit)
{
    const QString sql = u"SELECT 'sale' AS kind, COALESCE(cu.name, i.invoice_number) AS title, i.grand_total * "_s
        + dashRateI()
        + u" AS amount, i.created_at AS date FROM invoices i LEFT JOIN customers cu ON cu.id = i.customer_id"
          " WHERE LOWER(i.status) NOT IN ('draft', 'voided')"
          " UNION ALL SELECT 'receive', COALESCE(cu.name, ?), p.amount * "_s
        + dashRateP()
        + u", p.date FROM customer_payments p LEFT JOIN customers cu ON cu.id = p.customer_id"
          " UNION ALL SELECT 'expense', CASE WHEN e.payee IS NOT NULL AND e.payee <> '' THEN e.payee"
          " ELSE e.category_name END, e.amount, e.expense_date FROM expenses e"
          " ORDER BY date DESC LIMIT ?"_s;
    std::vector<HomeTx> out;
    for (const SqlRow& r : c.query(sql, {collectionTitle, limit})) {
        HomeTx t;
        t.kind = r.value(u"kind"_s).toString();
        t.title = r.value(u"title"_s).toString();
        t.amount = dashDouble(r.value(u"amount"_s));
        t.date = QDateTime::fromSecsSinceEpoch(r.value(u"date"_s).toLongLong());
        out.push_back(std::move(t));
    }
    return out;
}

TodayPulse todayPulse(DbConnection& c, const QDateTime& now)
{
    const TimeWindow day = dayWindowOf(now);
    const QVariantList w{day.start, day.end};
    TodayPulse p;
    p.sales = dashSum(c,
        u"SELECT COALESCE(SUM(grand_total * "_s + dashRateBare()
            + u"), 0.0) FROM invoices WHERE created_at >= ? AND created_at < ? AND "_s + dashSold,
        w);
    // A credit note is a confirmed row that lowers a due, but no money came in with it.
    p.collected = dashSum(c,
                      u"SELECT COALESCE(SUM(amount * "_s + dashRateBare()
                          + u"), 0.0) FROM customer_payments WHERE date >= ? AND date < ? AND status = 'confirmed'"
                            " AND COALESCE(payment_method, '') <> 'credit_note'"_s,
                      w)
        // What a sale took with it: the payment rows hold it once the server knows the
        // sale, except a walk-in sale's, which the change log keeps no row of (it has no
        // party to keep it under): its own paid amount is all this device has of it.
        + dashSum(c,
            u"SELECT COALESCE(SUM(paid_amount * "_s + dashRateBare()
                + u"), 0.0) FROM invoices WHERE created_at >= ? AND created_at < ?"
                  " AND (remote_id IS NULL OR customer_id IS NULL) AND "_s
                + dashSold,
            w);
    p.expense = dashSum(c, u"SELECT COALESCE(SUM(amount), 0.0) FROM expenses WHERE expense_date >= ? AND expense_date < ?"_s, w);
    return p;
}

} // namespace brovan
