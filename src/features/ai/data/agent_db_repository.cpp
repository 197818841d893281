/*
 * Answers questions about a shop's local database and records stock adjustments, sales,
 * collections and expenses, replying in sentences built by aiText. The look-ups read inside
 * m_db->run and put the figures into words after it returns. An action takes a ScopeTicket before
 * its first read, matches spoken names to rows, checks the figures, checks the ticket again and
 * only then hands the write to a service or repository. An exception from that write becomes a
 * failure reply instead of reaching the caller. The name matchers work on positions, so the label
 * lists must keep the order of the rows. Questions settle for the best match, while actions refuse
 * a product or customer name that fits several rows equally well.
 */
#include "features/ai/data/agent_db_repository.h"

#include "core/utils/fmt.h"
#include "core/database/app_database.h"
#include "core/database/generated/documents.g.h"
#include "core/database/generated/ledger.g.h"
#include "core/database/scope_ticket.h"
#include "core/database/statement.h"
#include "core/l10n/localization.h"
#include "core/network/api_error.h"
#include "core/utils/fx.h"
#include "core/utils/rounding.h"
#include "core/utils/typed_number.h"
#include "features/ai/domain/agent_rules.h"
#include "features/ai/domain/ai_text.h"
#include "features/accounting/data/accounting_repository.h"
#include "features/accounting/data/expense_repository.h"
#include "features/accounting/domain/party_dues.h"
#include "features/inventory/data/stock_repository.h"
#include "features/sales/data/invoice_repository.h"
#include "platform/platform.h"
#include "core/utils/business_day.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace agent_db_detail {

// One product as productOf reads it. An unset nameBn means the column was null; display() treats
// an empty one the same way, so a reply falls back to name instead of showing a blank.
struct ProductRow {
    qint64 id = 0;
    QString name;
    std::optional<QString> nameBn;
    QString unit;
    double costPrice = 0;
    double salePrice = 0;
    double stock = 0;
    double reorderLevel = 0;
    bool trackInventory = true;
    QString display() const { return nameBn && !nameBn->isEmpty() ? *nameBn : name; }
};

// Filled by position in customerRows, so the fields must stay in the order of the SELECT there.
struct CustomerRow {
    qint64 id = 0;
    QString name;
    double openingBalance = 0;
};

// The order is a contract with productOf, which reads these columns by index 0 to 8. A column put
// in the middle would shift every later field without a compile error.
const QString productColumns
    = u"id, name, name_bn, unit, cost_price, sale_price, current_stock, reorder_level, track_inventory"_s;

// Expects a statement that selected productColumns and has just stepped onto a row.
ProductRow productOf(Statement& st)
{
    ProductRow p;
    p.id = st.value(0).toLongLong();
    p.name = st.value(1).toString();
    if (!st.value(2).isNull())
        p.nameBn = st.value(2).toString();
    p.unit = st.value(3).toString();
    p.costPrice = st.value(4).toDouble();
    p.salePrice = st.value(5).toDouble();
    p.stock = st.value(6).toDouble();
    p.reorderLevel = st.value(7).toDouble();
    p.trackInventory = st.value(8).toBool();
    return p;
}

// `where` is spliced into the SQL as it stands and must bring its own WHERE keyword, so pass only
// fixed text or a number, not spoken text. The id order decides which product wins a tie and keeps
// equal stock levels in a steady order.
std::vector<ProductRow> allProducts(DbConnection& c, const QString& where = {})
{
    std::vector<ProductRow> out;
    Statement st = c.prepare(u"SELECT "_s + productColumns + u" FROM products "_s + where + u" ORDER BY id"_s);
    while (st.step())
        out.push_back(productOf(st));
    return out;
}

// Contacts of type 'both' are customers too. The id order makes the earliest customer win when
// bestMatch finds a tie.
std::vector<CustomerRow> customerRows(DbConnection& c)
{
    std::vector<CustomerRow> out;
    Statement st = c.prepare(
        u"SELECT id, name, opening_balance FROM customers WHERE contact_type IN ('customer', 'both') ORDER BY id"_s);
    while (st.step())
        out.push_back({st.value(0).toLongLong(), st.value(1).toString(), st.value(2).toDouble()});
    return out;
}

// Draft and voided documents count nowhere ("Draft", "draft", "Voided", "voided").
const QString countedInvoice = u"status NOT IN ('Draft', 'draft', 'Voided', 'voided')"_s;
// The sales of a period, as the dashboard and the Z report count them: a sale whose every
// line came back (the server marks it "returned") was sold and given back, no sale of the
// day nor of the month, and none of its profit. It still counts in a customer's due,
// where its settled amount cancels its total.
const QString soldInvoice = u"LOWER(status) NOT IN ('draft', 'voided', 'returned')"_s;

// The tolerance hides what floating-point sums leave behind: 2.9999999999 is within 1e-9 of 3 and
// is shown whole, while 2.5 keeps one decimal.
QString stockText(double v)
{
    if (std::abs(v - std::round(v)) < 1e-9)
        return AgentDbRepository::whole(v);
    return Fmt::fixed(v, 1);
}

// Caps the list at four names so that a broad word does not fill the reply; a shorter list passes
// through unchanged.
QString namesOf(const QStringList& names)
{
    return names.mid(0, 4).join(u", "_s);
}

// The reply when a spoken name fits several products: the first few of them to choose from.
QString multipleProductsReply(const std::vector<ProductRow>& products, const std::vector<size_t>& hits)
{
    QStringList names;
    for (size_t i : hits)
        names << products[i].display();
    return aiText(u"auto.multiple_products_match"_s, {{u"names"_s, namesOf(names)}});
}

// Whom a spoken name picks among the customers: the row, or else the reply that says
// why none is picked (several match, or none does).
struct CustomerPick {
    // Exactly one of the two carries the answer: with a row the refusal is empty, without one it
    // holds the finished reply.
    std::optional<CustomerRow> row;
    QString refusal;
};

// The names are collected in the order of `customers`, so a position from resolve is also a
// position in the rows. Two customers with the same name both match and lead to the refusal, since
// a payment or sale must not land on a guess.
CustomerPick pickCustomer(const std::vector<CustomerRow>& customers, const QString& name)
{
    QStringList names;
    for (const CustomerRow& r : customers)
        names << r.name;
    const auto hits = AgentNames::resolve(name, names);
    if (hits.size() > 1) {
        QStringList found;
        for (size_t i : hits)
            found << customers[i].name;
        return {std::nullopt, aiText(u"auto.multiple_customers_match"_s, {{u"names"_s, namesOf(found)}})};
    }
    if (hits.empty())
        return {std::nullopt, aiText(u"auto.customer_not_found"_s)};
    return {customers[hits.front()], QString()};
}

} // namespace agent_db_detail

using namespace agent_db_detail;

// Rounds halves away from zero: 2.5 gives "3" and -2.5 gives "-3". A NaN or an infinity is shown
// as 0, and -0.3 gives "0" because the integer conversion drops the sign of a negative zero.
QString AgentDbRepository::whole(double v)
{
    const double r = std::round(std::isfinite(v) ? v : 0.0);
    // llround is undefined beyond the 64-bit range (1e20 came back as its lowest value).
    if (std::abs(r) < 9.0e18)
        return QString::number(std::llround(r));
    // Format 'f' writes all the digits; the default format would switch to an exponent for numbers
    // this large.
    return QString::number(r, 'f', 0);
}

// Rounds to at most `decimals` places and drops trailing zeros: with 3 places, 2.5 becomes "2.500"
// and then "2.5", and 0.125 stays as it is.
QString AgentDbRepository::exact(double v, int decimals)
{
    const double r = Rounding::halfUp(std::isfinite(v) ? v : 0.0, decimals);
    // Whole values must leave here. What remains has a nonzero decimal at which the loop below
    // stops; without this exit 3 would go from "3.000" to "3." with a bare point.
    if (r == std::round(r))
        return whole(r);
    QString text = QString::number(r, 'f', decimals);
    while (text.endsWith(u'0'))
        text.chop(1);
    return text;
}

namespace AgentNames {

// Expects text already in lower case. One-character pieces are dropped because they occur in
// almost any label, and repeats are dropped so that a word said twice does not score twice: "rice
// 5 rice" gives just "rice".
QStringList tokens(const QString& normalisedQuery)
{
    static const QRegularExpression blanks(u"\\s+"_s);
    QStringList out;
    for (const QString& piece : normalisedQuery.split(blanks, Qt::SkipEmptyParts))
        if (piece.size() >= 2 && !out.contains(piece))
            out << piece;
    return out;
}

namespace {
// Counts tokens found anywhere in the label, not only as whole words, so "oil" also scores in
// "boiled". The label must be in lower case like the tokens.
int scoreOf(const QStringList& toks, const QString& label)
{
    int n = 0;
    for (const QString& t : toks)
        if (label.contains(t))
            ++n;
    return n;
}
} // namespace

// Gives the position of one label, or nothing. The first label that contains the whole query wins
// at once; failing that, the label with the most query words does. For "red rice" against "Red
// Lentils" and "White Rice" both score 1, and position 0 is returned. getProductStock repeats this
// rule while it reads rows, so change the two together.
std::optional<size_t> bestMatch(const QString& query, const QStringList& labels)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty() || labels.isEmpty())
        return std::nullopt;
    QStringList lower;
    lower.reserve(labels.size());
    for (const QString& l : labels) {
        lower << l.toLower();
        // The label was appended just before, so the last position in `lower` is its position in
        // `labels`.
        if (lower.last().contains(q))
            return size_t(lower.size() - 1);
    }
    const QStringList toks = tokens(q);
    if (toks.isEmpty())
        return std::nullopt;
    int best = 0;
    std::optional<size_t> at;
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const int s = scoreOf(toks, lower.at(i));
        // Strictly greater, starting from 0: a label that shares no word is not chosen, and on a
        // tie the earlier one stays.
        if (s > best) {
            best = s;
            at = size_t(i);
        }
    }
    return at;
}

// Like bestMatch, but returns every position that ties for best, in ascending order, so the caller
// can tell none, one and several apart. "rice" against "Rice 5kg" and "Rice 25kg" gives both
// positions, and the caller then asks instead of choosing.
std::vector<size_t> resolve(const QString& query, const QStringList& labels)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty() || labels.isEmpty())
        return {};
    QStringList lower;
    std::vector<size_t> whole;
    for (const QString& l : labels) {
        lower << l.toLower();
        if (lower.last().contains(q))
            whole.push_back(size_t(lower.size() - 1));
    }
    // Labels holding the full phrase shut out those that share only some words: "red rice" picks
    // "Red Rice Flour" alone, although "Red Lentils" shares a word with it.
    if (!whole.empty())
        return whole;
    const QStringList toks = tokens(q);
    if (toks.isEmpty())
        return {};
    int best = 0;
    std::vector<size_t> top;
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const int s = scoreOf(toks, lower.at(i));
        if (s <= 0)
            continue;
        // A higher score empties the list, and the equality test that follows then admits this
        // same label. Scores of 1, 2, 2 leave positions 1 and 2.
        if (s > best) {
            best = s;
            top.clear();
        }
        if (s == best)
            top.push_back(size_t(i));
    }
    return top;
}

} // namespace AgentNames

// ---- look-ups ----

QCoro::Task<QString> AgentDbRepository::getDailySalesSummary(QString period) const
{
    // The clock is read once, so the day and the end of the range come from the same instant even
    // when midnight passes meanwhile.
    const QDateTime now = Platform::clock().now();
    const QDate today = BusinessDay::dayOf(now);
    const QDateTime midnight = BusinessDay::startOf(today);
    // Today is the default: a period text other than the two tested below keeps this range and
    // this label.
    QDateTime start = midnight;
    // The query leaves the end out and compares whole seconds, so one second is added to count a
    // sale made in the current second.
    QDateTime end = now.addSecs(1);
    QString label = aiText(u"auto.today_label"_s);
    if (period == u"yesterday") {
        // The calendar day before: 23 or 25 hours long when the clock changed on it.
        start = BusinessDay::startOf(today.addDays(-1));
        end = midnight;
        label = aiText(u"auto.yesterday_label"_s);
    } else if (period == u"this_month") {
        // Only the start moves; the end stays at the present, which makes this the month so far.
        start = BusinessDay::startOf(QDate(today.year(), today.month(), 1));
        label = aiText(u"auto.this_month_label"_s);
    }
    struct Sums {
        int count = 0;
        double total = 0;
        double cash = 0;
    };
    // Each row is multiplied by its own rate expression before the sum, so invoices in different
    // currencies can be added up. The bounds are turned into seconds before the work is handed to
    // the database.
    const Sums sums = co_await m_db->run([s = start.toSecsSinceEpoch(), e = end.toSecsSinceEpoch()](DbConnection& c) {
        const QString r = Fx::sqlRate();
        Statement st = c.prepare(u"SELECT COUNT(*), SUM(grand_total * "_s + r + u"), SUM(paid_amount * "_s + r
            + u") FROM invoices WHERE created_at >= ? AND created_at < ? AND "_s + soldInvoice);
        st.bind(1, s);
        st.bind(2, e);
        Sums out;
        if (st.step()) {
            out.count = st.value(0).toInt();
            out.total = st.value(1).toDouble();
            out.cash = st.value(2).toDouble();
        }
        return out;
    });
    if (sums.count == 0)
        co_return aiText(u"auto.no_sales_for_period"_s, {{u"period"_s, label}});
    // The due is taken from the unrounded sums and each figure is rounded on its own, so they can
    // differ by one: a total of 100.5 with 50.2 paid is shown as 101, 50 and a due of 50.
    co_return aiText(u"auto.sales_summary_for_period"_s,
        {{u"period"_s, label}, {u"total"_s, whole(sums.total)}, {u"cash"_s, whole(sums.cash)},
            {u"due"_s, whole(sums.total - sums.cash)}});
}

// An estimate from the invoice lines since midnight. The cost is the product's present cost_price,
// so changing that price during the day also changes the profit of earlier sales. The LEFT JOIN
// keeps a line whose product row is gone, and COALESCE then counts its cost as 0.
QCoro::Task<QString> AgentDbRepository::getProfitToday() const
{
    const QDateTime now = Platform::clock().now();
    const qint64 midnight = BusinessDay::startOf(BusinessDay::dayOf(now)).toSecsSinceEpoch();
    struct Profit {
        int invoices = 0;
        double revenue = 0;
        double cost = 0;
    };
    const Profit p = co_await m_db->run([midnight](DbConnection& c) {
        Profit out;
        // Counted apart from the sums so that a day without sales gets its own reply and is not
        // mistaken for a day whose profit is zero.
        out.invoices = c.scalar(u"SELECT COUNT(*) FROM invoices WHERE created_at >= ? AND "_s + soldInvoice, {midnight}).toInt();
        if (out.invoices == 0)
            return out;
        // Figures as stored: no currency conversion, no invoice discounts.
        Statement st = c.prepare(u"SELECT SUM(ii.unit_price * ii.quantity), SUM(ii.quantity * COALESCE(p.cost_price, 0)) "
                                 "FROM invoice_items ii LEFT JOIN products p ON p.id = ii.product_id "
                                 "WHERE ii.invoice_id IN (SELECT id FROM invoices WHERE created_at >= ? AND "_s
            + soldInvoice + u")"_s);
        st.bind(1, midnight);
        if (st.step()) {
            out.revenue = st.value(0).toDouble();
            out.cost = st.value(1).toDouble();
        }
        return out;
    });
    if (p.invoices == 0)
        co_return aiText(u"auto.no_sales_yet_today"_s);
    co_return aiText(u"auto.todays_estimated_profit"_s,
        {{u"profit"_s, whole(p.revenue - p.cost)}, {u"revenue"_s, whole(p.revenue)}, {u"cost"_s, whole(p.cost)}});
}

// Names the scarcest tracked products. With a reorder level, stock at or below it is low; without
// one, only stock at zero or less is. A level of 10 with 10 in stock is listed, a level of 0 with
// 1 in stock is not.
QCoro::Task<QString> AgentDbRepository::getLowStock() const
{
    const auto low = co_await m_db->run([](DbConnection& c) {
        std::vector<ProductRow> out;
        // The loop keeps the returned vector alive until it ends, so its rows can be moved out
        // instead of copied.
        for (ProductRow& p : allProducts(c, u"WHERE track_inventory = 1"_s))
            if (p.reorderLevel > 0 ? p.stock <= p.reorderLevel : p.stock <= 0)
                out.push_back(std::move(p));
        // Lowest stock first, because only the first five are named; a stable sort leaves equal
        // levels in id order.
        std::stable_sort(out.begin(), out.end(), [](const ProductRow& a, const ProductRow& b) { return a.stock < b.stock; });
        return out;
    });
    if (low.empty())
        co_return aiText(u"auto.all_products_stock_ok"_s);
    QStringList parts;
    for (size_t i = 0; i < low.size() && i < 5; ++i)
        parts << aiText(u"auto.name_stock_unit"_s,
            {{u"name"_s, low[i].display()}, {u"stock"_s, stockText(low[i].stock)}, {u"unit"_s, low[i].unit}});
    QString list = parts.join(u", "_s);
    // Tells how many were left out: with 8 low products, 5 are named and 3 are counted here.
    if (low.size() > 5)
        list += aiText(u"auto.and_more_count"_s, {{u"count"_s, int(low.size() - 5)}});
    co_return aiText(u"auto.low_stock_list"_s, {{u"list"_s, list}});
}

// The SQL works out one due per customer; filtering, ranking and the cut to three names happen
// here.
QCoro::Task<QString> AgentDbRepository::getTopCustomers() const
{
    struct Due {
        QString name;
        double due = 0;
    };
    auto dues = co_await m_db->run([](DbConnection& c) {
        Statement st = c.prepare(topCustomersSql());
        std::vector<Due> out;
        while (st.step()) {
            const double due = st.value(1).toDouble();
            // Drops settled customers, those who paid in advance (a negative due) and remainders
            // of half a taka or less. What passes rounds to at least 1, so nobody is listed with a
            // due of 0.
            if (due > 0.5)
                out.push_back({st.value(0).toString(), due});
        }
        return out;
    });
    if (dues.empty())
        co_return aiText(u"auto.no_one_has_due_now"_s);
    std::stable_sort(dues.begin(), dues.end(), [](const Due& a, const Due& b) { return a.due > b.due; });
    QStringList parts;
    for (size_t i = 0; i < dues.size() && i < 3; ++i)
        parts << aiText(u"auto.name_amount_currency"_s, {{u"name"_s, dues[i].name}, {u"amount"_s, whole(dues[i].due)}});
    co_return aiText(u"auto.top_dues_list"_s, {{u"list"_s, parts.join(u", "_s)}});
}

// Column 0 is the name, column 1 the due: opening balance plus billed, less paid_amount on
// invoices without a remote_id, less confirmed payments. An invoice with a remote_id is lowered
// only through payments. Opening 100, a local invoice of 500 with 200 paid, a remote one of 300
// and payments of 300 give 100 + 800 - 200 - 300 = 400.
QString AgentDbRepository::topCustomersSql()
{
    // One grouped pass over invoices and one over payments, whatever the number of
    // customers: the same rule as customerDue, summed in the database. Rows in taka (no
    // currency) skip the rate rule, which reads the currency text. The invoices' pass
    // reads only the partial index of counted invoices (its WHERE is that index's
    // condition word for word), in customer order, without a look-up in the table.
    const QString r = Fx::sqlRate();
    const QString billed = u"CASE WHEN currency IS NULL THEN grand_total ELSE grand_total * "_s + r + u" END"_s;
    const QString paid = u"CASE WHEN currency IS NULL THEN paid_amount ELSE paid_amount * "_s + r + u" END"_s;
    // Both sides are grouped by customer before the join; joined raw, 3 invoices and 2 payments
    // would make 6 rows and inflate the sums. The COALESCE calls matter for customers without
    // invoices or payments, whose due would otherwise be null.
    return u"SELECT c.name, c.opening_balance + COALESCE(inv.billed, 0) - COALESCE(inv.paid_here, 0) "
           "- COALESCE(pay.paid, 0) FROM customers c "
           "LEFT JOIN (SELECT customer_id, SUM("_s
        + billed + u") AS billed, SUM(CASE WHEN remote_id IS NULL OR remote_id = '' THEN "_s + paid
        + u" ELSE 0 END) AS paid_here FROM invoices WHERE "_s + countedInvoice
        + u" GROUP BY customer_id) inv ON inv.customer_id = c.id "
          "LEFT JOIN (SELECT customer_id, SUM(amount * "_s
        + r
        + u") AS paid FROM customer_payments WHERE status = 'confirmed' GROUP BY customer_id) pay "
          "ON pay.customer_id = c.id WHERE c.contact_type IN ('customer', 'both') ORDER BY c.id"_s;
}

namespace {

// A document's or a payment's currency and rate, in the two columns from `column` on;
// each stays unset when its column is null.
template <class Row>
void agentReadCurrency(Row& row, const Statement& st, int column)
{
    if (!st.value(column).isNull())
        row.currency = st.value(column).toString();
    if (!st.value(column + 1).isNull())
        row.exchangeRate = st.value(column + 1).toDouble();
}

} // namespace

// Gathers one customer's rows and leaves the arithmetic to computeCustomerDues. Documents and
// payments are passed on whatever their status, with the status alongside. The due of
// topCustomersSql is meant to agree with this one, so a change to the rule belongs in both.
QCoro::Task<double> AgentDbRepository::customerDue(qint64 customerId) const
{
    co_return co_await m_db->run([customerId](DbConnection& c) {
        std::vector<DueParty> parties;
        {
            // Each statement has a block of its own, so it is destroyed before the next one is
            // prepared.
            Statement st = c.prepare(u"SELECT id, contact_type, opening_balance, remote_id FROM customers WHERE id = ?"_s);
            st.bind(1, customerId);
            if (st.step())
                parties.push_back({st.value(0).toLongLong(), st.value(1).toString(), st.value(2).toDouble(),
                    st.value(3).isNull() ? std::nullopt : std::optional<QString>(st.value(3).toString())});
        }
        std::vector<DueDocument> invoices;
        {
            Statement st = c.prepare(u"SELECT status, grand_total, paid_amount, currency, exchange_rate, remote_id "
                                     "FROM invoices WHERE customer_id = ?"_s);
            st.bind(1, customerId);
            while (st.step()) {
                DueDocument d;
                d.partyId = customerId;
                d.status = st.value(0).toString();
                d.total = st.value(1).toDouble();
                d.paid = st.value(2).toDouble();
                agentReadCurrency(d, st, 3);
                // A null remote_id reads as an empty string, so null and '' both mean not on the
                // server, just as the SQL in topCustomersSql tests it.
                d.onServer = !st.value(5).toString().isEmpty();
                invoices.push_back(d);
            }
        }
        std::vector<DuePayment> payments;
        {
            Statement st = c.prepare(u"SELECT status, amount, currency, exchange_rate FROM customer_payments WHERE customer_id = ?"_s);
            st.bind(1, customerId);
            while (st.step()) {
                DuePayment p;
                p.partyId = customerId;
                p.status = st.value(0).toString();
                p.amount = st.value(1).toDouble();
                agentReadCurrency(p, st, 2);
                payments.push_back(p);
            }
        }
        // An id without a customer row leaves `parties` empty; a customer missing from the result
        // counts as owing 0.
        return computeCustomerDues(parties, invoices, payments).value(customerId, 0.0);
    });
}

// Takes the single best match even when several names fit equally, since nothing is written. The
// reply carries the matched name, which lets the user notice that another customer was meant.
QCoro::Task<QString> AgentDbRepository::getCustomerDue(QString name) const
{
    const auto customers = co_await m_db->run([](DbConnection& c) { return customerRows(c); });
    QStringList labels;
    for (const CustomerRow& r : customers)
        labels << r.name;
    const auto at = AgentNames::bestMatch(name, labels);
    if (!at)
        co_return aiText(u"auto.no_customer_found_with_name"_s);
    const CustomerRow row = customers[*at];
    const double due = co_await customerDue(row.id);
    co_return aiText(u"auto.customer_total_due"_s, {{u"name"_s, row.name}, {u"amount"_s, whole(due)}});
}

// Follows the rule of bestMatch row by row: the first label with the whole query, else the highest
// word count, with ties going to the lowest id.
QCoro::Task<QString> AgentDbRepository::getProductStock(QString name) const
{
    // Matched while the rows are read: a catalogue of 100,000 products is scanned once
    // and only the matched row is kept whole.
    const auto found = co_await m_db->run([name](DbConnection& c) -> std::optional<ProductRow> {
        const QString q = name.trimmed().toLower();
        if (q.isEmpty())
            return std::nullopt;
        const QStringList toks = AgentNames::tokens(q);
        // One joined label per row, its ASCII letters folded by SQLite; QString::toLower
        // then folds the rest (it hands back the same text when nothing changes).
        Statement st = c.prepare(u"SELECT id, lower(name || ' ' || COALESCE(name_bn, '')) FROM products ORDER BY id"_s);
        std::optional<qint64> whole;
        std::optional<qint64> best;
        int bestScore = 0;
        while (st.step()) {
            // The query puts COALESCE around name_bn because joining a null in SQL makes the whole
            // text null; a product without that name would then have no label to match.
            const QString label = st.value(1).toString().toLower();
            if (label.contains(q)) {
                // A full-phrase hit ends the scan, and it outranks any word score gathered so far
                // when the id is chosen below.
                whole = st.value(0).toLongLong();
                break;
            }
            int s = 0;
            for (const QString& t : toks)
                s += label.contains(t) ? 1 : 0;
            if (s > bestScore) {
                bestScore = s;
                best = st.value(0).toLongLong();
            }
        }
        const auto id = whole ? whole : best;
        if (!id)
            return std::nullopt;
        // The scan kept only an id, so the full row is fetched now. The id is a number from the
        // table, which makes it fit to splice into the condition.
        auto rows = allProducts(c, u"WHERE id = "_s + QString::number(*id));
        return rows.empty() ? std::nullopt : std::optional<ProductRow>(rows.front());
    });
    if (!found)
        co_return aiText(u"auto.no_product_found"_s);
    co_return aiText(u"auto.current_stock_of_product"_s,
        {{u"name"_s, found->display()}, {u"stock"_s, stockText(found->stock)}, {u"unit"_s, found->unit}});
}

// ---- recorded actions ----

namespace agent_db_detail {

// One label per product, in row order, so a match position is also a position in the rows. Holding
// both names in one label lets either be spoken without the product counting as two matches. A
// missing nameBn leaves a leading space, which a contains test ignores.
QStringList productLabels(const std::vector<ProductRow>& rows)
{
    QStringList out;
    for (const ProductRow& p : rows)
        out << p.nameBn.value_or(QString()) + u' ' + p.name;
    return out;
}

QString failureOf(std::exception_ptr e)
{
    return failureText(e);
}

} // namespace agent_db_detail

// For "set" the quantity is the level wanted, otherwise it is the amount of change. With 12 in
// stock, setting 20 records an increase of 8 and setting 5 a decrease of 7. A direction other than
// "set" or "decrease" counts as an increase.
QCoro::Task<QString> AgentDbRepository::adjustStock(
    QString productName, QString direction, std::optional<QString> reason, double quantity) const
{
    // Zero passes here because setting the stock to 0 is a valid request; the branch for a plain
    // change refuses it later.
    if (quantity < 0)
        co_return aiText(u"auto.quantity_invalid"_s);
    // The rows read are one company's: ids and stock levels they hold never reach the
    // file that is open after a sign-out, a switch or a reset on the way.
    const ScopeTicket scope;
    const auto products = co_await m_db->run([](DbConnection& c) { return allProducts(c); });
    const auto hits = AgentNames::resolve(productName, productLabels(products));
    if (hits.size() > 1)
        co_return multipleProductsReply(products, hits);
    if (hits.empty())
        co_return aiText(u"auto.product_not_found"_s);
    const ProductRow p = products[hits.front()];
    QString type;
    double qty = quantity;
    if (direction == u"set") {
        const double delta = quantity - p.stock;
        // A difference under 0.001 counts as none, so floating-point noise does not record an
        // adjustment.
        if (std::abs(delta) < 0.001)
            co_return aiText(u"auto.stock_already_at_value"_s,
                {{u"name"_s, p.display()}, {u"stock"_s, stockText(p.stock)}, {u"unit"_s, p.unit}});
        type = delta > 0 ? u"increase"_s : u"decrease"_s;
        qty = std::abs(delta);
    } else {
        type = direction == u"decrease" ? u"decrease"_s : u"increase"_s;
        if (qty <= 0)
            co_return aiText(u"auto.quantity_invalid"_s);
    }
    // An absent and an empty reason are both stored as "correction".
    const QString why = reason && !reason->isEmpty() ? *reason : u"correction"_s;
    std::exception_ptr failure;
    try {
        // Checked after the last read and right before the write, because the scope may have
        // changed while the coroutine was suspended. It stands inside the try so that an exception
        // from it also ends as the failure reply.
        scope.check();
        co_await StockService(StockRepository(*m_db))
            .createAdjustment({AdjustmentItem{p.id, p.display(), p.stock, qty, type}}, why);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return aiText(u"auto.stock_adjustment_failed"_s, {{u"error"_s, failureOf(failure)}});
    // Worked out from the stock read at the start, not read again. A decrease is shown as 0 at the
    // lowest: 3 less 5 gives 0.
    const double after = type == u"increase" ? p.stock + qty : std::max(0.0, p.stock - qty);
    co_return aiText(u"auto.stock_adjusted_summary"_s,
        {{u"name"_s, p.display()}, {u"qty"_s, whole(qty)}, {u"unit"_s, p.unit},
            {u"verb"_s, aiText(type == u"increase" ? u"auto.verb_increased"_s : u"auto.verb_decreased"_s)},
            {u"after"_s, whole(after)}});
}

// Refuses the whole sale at the first line or figure that fails. All the checks come before
// createInvoice, the one write made here, so a refusal leaves nothing half recorded. When
// paidAmount is given it decides what was paid, and isCash is not consulted.
QCoro::Task<QString> AgentDbRepository::createSale(
    std::vector<SaleLine> lines, std::optional<QString> customerName, bool isCash, std::optional<double> paidAmount) const
{
    if (lines.empty())
        co_return aiText(u"auto.could_not_understand_what_to_sell"_s);
    const ScopeTicket scope; // as for a stock adjustment
    const auto products = co_await m_db->run([](DbConnection& c) { return allProducts(c); });
    const QStringList labels = productLabels(products);
    if (int(lines.size()) > AgentRules::maxSaleLines)
        co_return aiText(u"auto.sale_too_many_lines"_s);
    // One line per product, its quantities added up before the stock check: a product
    // named on many lines must not pass the check line by line and oversell.
    std::vector<std::pair<size_t, double>> perProduct;
    for (const SaleLine& line : lines) {
        if (!AgentRules::recordable(line.qty))
            co_return aiText(u"auto.quantity_invalid"_s);
        const auto hits = AgentNames::resolve(line.name, labels);
        if (hits.size() > 1)
            co_return multipleProductsReply(products, hits);
        if (hits.empty())
            co_return aiText(u"auto.product_not_found_named"_s, {{u"name"_s, line.name}});
        // Lines are merged by matched product, not by the words spoken: 2 and 3 of the same
        // product under its two names become one line of 5.
        auto at = std::find_if(perProduct.begin(), perProduct.end(), [&](const auto& e) { return e.first == hits.front(); });
        if (at == perProduct.end())
            perProduct.emplace_back(hits.front(), line.qty);
        else
            at->second += line.qty;
    }
    std::vector<InvoiceItemData> items;
    QStringList pieces;
    double total = 0;
    for (const auto& [index, qty] : perProduct) {
        const ProductRow& p = products[index];
        // Each spoken quantity passed this test alone, but their sum is a new number and has to
        // pass it as well.
        if (!AgentRules::recordable(qty))
            co_return aiText(u"auto.quantity_invalid"_s);
        // Selling exactly what is left is allowed, and products that do not track inventory skip
        // the check.
        if (p.trackInventory && p.stock < qty)
            co_return aiText(u"auto.insufficient_stock_for_product"_s,
                {{u"name"_s, p.display()}, {u"stock"_s, stockText(p.stock)}, {u"unit"_s, p.unit}});
        InvoiceItemData item;
        item.productId = p.id;
        item.name = p.display();
        item.quantity = qty;
        item.unitPrice = p.salePrice;
        // Each line to four places and their sum to the paisa, as the counter's cart and
        // the return screens total a sale: a whole return comes to the sale's total.
        item.total = Rounding::halfUp(qty * p.salePrice, 4);
        item.vatRate = 0;
        items.push_back(item);
        // Three decimals keep small weights readable: 0.125 appears as such, where whole() would
        // show 0.
        pieces << exact(qty, 3) + u' ' + p.unit + u' ' + p.display();
        total += item.total;
    }
    // Kept to the paisa, as every stored total is: half a kilo at 45.25 is a sale of
    // 22.63, paid in full at 22.63, never 22.625 that a day's sum adds up unrounded.
    total = Rounding::halfUp(total);
    // Tested after rounding, on the same figure that goes to the invoice.
    if (!withinTypedNumberCap(total))
        co_return aiText(u"auto.amount_out_of_range"_s);
    // Stays unset for a walk-in sale, which is what an absent or blank name means. A name that was
    // given but fits no customer refuses the sale instead of turning it into a walk-in one.
    std::optional<qint64> customerId;
    QString customerShown = aiText(u"auto.walk_in_customer"_s);
    if (customerName && !customerName->trimmed().isEmpty()) {
        const auto customers = co_await m_db->run([](DbConnection& c) { return customerRows(c); });
        const CustomerPick pick = pickCustomer(customers, *customerName);
        if (!pick.row)
            co_return pick.refusal;
        customerId = pick.row->id;
        customerShown = pick.row->name;
    }
    double paid = 0;
    // Keeps the payment between 0 and the total: 500 against a total of 300 becomes 300, and -5
    // becomes 0. The test on the total comes first because std::clamp is undefined when its upper
    // bound lies below its lower one.
    if (paidAmount)
        paid = total > 0 ? std::clamp(*paidAmount, 0.0, total) : 0.0;
    else if (isCash)
        paid = total;
    std::exception_ptr failure;
    try {
        scope.check();
        co_await InvoiceService(InvoiceRepository(*m_db)).createInvoice(customerId, items, total, paid, total);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return aiText(u"auto.sale_save_failed"_s, {{u"error"_s, failureOf(failure)}});
    const double due = total - paid;
    QString payLine;
    // The margin of 0.5 affects only the wording; the invoice was given the exact amounts. For a
    // total of 100, 99.6 paid reads as paid in full, 40 as part payment and 0.3 as fully on
    // credit.
    if (due <= 0.5)
        payLine = aiText(u"auto.paid_in_full_cash"_s);
    else if (paid > 0.5)
        payLine = aiText(u"auto.partial_cash_with_due"_s, {{u"paid"_s, whole(paid)}, {u"due"_s, whole(due)}});
    else
        payLine = aiText(u"auto.fully_on_credit"_s);
    co_return aiText(u"auto.sale_completed_summary"_s,
        {{u"customer"_s, customerShown}, {u"items"_s, pieces.join(u", "_s)}, {u"total"_s, whole(total)},
            {u"payLine"_s, payLine}});
}

// The customer must be settled before a record is built, so an unclear name returns its refusal
// with nothing written.
QCoro::Task<QString> AgentDbRepository::postCustomerCollection(QString customerName, double amount) const
{
    const ScopeTicket scope; // as for a stock adjustment
    const auto customers = co_await m_db->run([](DbConnection& c) { return customerRows(c); });
    const CustomerPick pick = pickCustomer(customers, customerName);
    if (!pick.row)
        co_return pick.refusal;
    const CustomerRow customer = *pick.row;
    // One reading of the clock serves both the record's "AI-" text and its date, so the two agree.
    const QDateTime now = Platform::clock().now();
    CustomerPaymentsCompanion record
        = CustomerPaymentsCompanion::insert(u"AI-"_s + QString::number(now.toMSecsSinceEpoch()), customer.id, amount);
    record.date = now;
    record.paymentMethod = u"cash"_s;
    std::exception_ptr failure;
    try {
        scope.check();
        co_await AccountingRepository(*m_db).createCustomerPayment(record);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return aiText(u"auto.collection_failed"_s, {{u"error"_s, failureOf(failure)}});
    // The reply rounds to a whole amount while the record holds what was passed in: 99.5 is stored
    // and 100 is shown.
    co_return aiText(u"auto.collection_recorded"_s, {{u"name"_s, customer.name}, {u"amount"_s, whole(amount)}});
}

// Unlike the other actions it also reads inside the try, so a failed account look-up ends in the
// same failure reply as a failed write. The answer is set along the way and returned after the
// handler.
QCoro::Task<QString> AgentDbRepository::postExpense(QString category, QString note, double amount) const
{
    const ScopeTicket scope; // as for a stock adjustment
    std::exception_ptr failure;
    QString answer;
    try {
        // The accounts the entry needs, fetched in one run call: the candidates for the expense
        // side and the cash account that pays.
        struct Books {
            std::vector<Account> expense;
            std::optional<Account> cash;
        };
        const Books books = co_await m_db->run([](DbConnection& c) {
            Books b;
            b.expense = c.select(AccountsTable(), u"WHERE account_type = 'expense' AND is_active = 1 ORDER BY id"_s);
            // With several active cash accounts, the one whose code sorts first pays; with none,
            // the optional stays empty and the expense is refused below.
            b.cash = c.selectOneOrNull(AccountsTable(), u"WHERE is_active = 1 AND sub_type = 'cash' ORDER BY code LIMIT 1"_s);
            return b;
        });
        if (books.expense.empty()) {
            answer = aiText(u"auto.no_expense_account_setup"_s);
        } else {
            // The first active expense account by id is the fallback when the category is empty or
            // fits no account name. Calling front() relies on the empty case having been handled
            // above.
            Account chosen = books.expense.front();
            const QString wanted = category.toLower();
            if (!wanted.isEmpty()) {
                for (const Account& a : books.expense) {
                    // A part of the name is enough, whatever its case, and the first account in id
                    // order wins: "rent" finds "Shop Rent".
                    if (a.name.toLower().contains(wanted)) {
                        chosen = a;
                        break;
                    }
                }
            }
            if (!books.cash) {
                answer = aiText(u"auto.no_cash_account_setup"_s);
            } else {
                scope.check();
                // An empty note is passed as no note at all, not as an empty text.
                co_await ExpenseRepository(*m_db).createExpense(chosen, Platform::clock().now(),
                    note.isEmpty() ? std::nullopt : std::optional<QString>(note), *books.cash, amount);
                answer = aiText(u"auto.expense_entered_successfully"_s);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return aiText(u"auto.expense_entry_failed"_s, {{u"error"_s, failureOf(failure)}});
    co_return answer;
}

} // namespace brovan
