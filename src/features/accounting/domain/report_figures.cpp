/*
 * Builds the request for each accounting report and reshapes the JSON that answers it into plain
 * maps for the views. A request pairs a path with the key of its stored copy, and the reader of
 * the same report then takes the parsed object. Trial balance and cash book go through a typed
 * form in between, so their view functions do not depend on the server's JSON. Some readers refuse
 * a list of the wrong type, while the others read it as having no rows. Nothing is kept between
 * calls except constant lists of names, so every function can be called on its own.
 */
#include "features/accounting/domain/report_figures.h"

#include "core/l10n/page_name.h"
#include "core/l10n/status_labels.h"
#include "core/network/json_read.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "features/accounting/domain/listed_amounts.h"

#include <QJsonArray>
#include <QUrl>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan::ReportFigures {

namespace {

double num(const QJsonValue& v) { return JsonRead::number(v); }

QString textOf(const QJsonValue& v) { return JsonRead::looseText(v); }

// The Bengali name when there is one, else the plain one.
// A record's name in the page's language from its pair of fields.
QString nameOf(const QJsonObject& o, const QString& bn, const QString& plain)
{
    // The order flips here: callers name the Bengali field first, while pageName takes the plain
    // name first.
    return pageName(textOf(o.value(plain)), textOf(o.value(bn)));
}

// A member that is missing or not an array gives no rows, because toArray() falls back to an empty
// array. Readers that must tell a malformed list from an empty one check the member before they
// read it.
QList<QJsonObject> rowsOf(const QJsonObject& report, const QString& member = u"rows"_s)
{
    return JsonRead::objects(report.value(member).toArray());
}

// Cuts the text at the first T and converts nothing: "2025-03-09T18:30:00Z" gives "2025-03-09"
// whatever the local time zone. A text without a T comes back whole.
QString datePart(const QJsonValue& v)
{
    const QString s = textOf(v);
    const qsizetype t = s.indexOf(u'T');
    return t < 0 ? s : s.left(t);
}

// A figure of a form or a document: rounded as the screens round it.
QString fixed2(double v) { return Fmt::fixed(v); }

// Takes the rows by value, so what keepListedAmounts does to them leaves the caller's lists, such
// as those of a LocalProfitLoss, as they were.
QVariantList pairs(std::vector<std::pair<QString, double>> rows, bool sort)
{
    keepListedAmounts(rows, sort);
    QVariantList out;
    for (const auto& [name, amount] : rows)
        out << QVariantMap{{u"name"_s, name}, {u"amount"_s, amount}};
    return out;
}

// The first member present of two names.
QJsonValue either(const QJsonObject& o, const QString& a, const QString& b)
{
    // Null counts as absent, but 0 and an empty text count as present: a row with "debit": 0 gives
    // 0 and its "debitAmount" is not looked at.
    const QJsonValue v = o.value(a);
    return v.isUndefined() || v.isNull() ? o.value(b) : v;
}

// Encodes '/', '?' and '&' too, so an id such as "A/1" becomes "A%2F1" and stays one path segment
// or one query value. The encoded bytes are plain ASCII, so reading them as Latin-1 loses nothing.
QString segment(const QString& id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }

// A table's cells: per row the texts of its columns, in their order, each as `cell`
// reads it from the row and the column's definition.
template <class Cell>
QVariantList cellsOf(const QList<QJsonObject>& rows, const QVariantList& columns, Cell cell)
{
    QVariantList cells;
    for (const QJsonObject& r : rows) {
        QStringList line;
        for (const QVariant& c : columns)
            line << cell(r, c.toMap());
        // Each line is wrapped as a single QVariant, which makes the result a list of rows and not
        // one flat list of texts.
        cells << QVariant(line);
    }
    return cells;
}

} // namespace

QString iso(const QDate& d) { return d.toString(u"yyyy-MM-dd"_s); }

QString srText(const QJsonValue& v)
{
    // Absent and null both leave the cell empty here; tabularCell shows a dash for them instead.
    if (v.isUndefined() || v.isNull())
        return {};
    return textOf(v);
}

QString srDate(const QJsonValue& v)
{
    if (v.isUndefined() || v.isNull())
        return {};
    return datePart(v);
}

namespace {
// The shared rounding, as every other figure on screen: a sum the server sent as
// 2010.4999999999998 is 2011 here as it is on the total beside it.
QString wholeText(double v)
{
    // Infinity and NaN are turned into 0 before rounding, so they cannot reach a cell as "inf" or
    // "nan".
    const double n = Rounding::halfAway(Rounding::finiteOr0(v), 0);
    // Negative zero compares equal to 0, so a small negative such as -0.3 is printed as "0" and
    // not as "-0".
    return QString::number(n == 0 ? 0.0 : n, 'f', 0);
}
} // namespace

QString srMoney(const QJsonValue& v) { return wholeText(num(v)); }

// extraQuery is put at the end of the path as it stands, so it must bring its own leading '&' and
// be encoded already. It does not enter the key: only cacheKeyBase can tell two such variants
// apart.
Request listRequest(const QString& kind, const QString& cacheKeyBase, const QDate& from, const QDate& to,
    const QString& extraQuery)
{
    // Both dates in the key: a copy stored for another end date is another period.
    return {u"/accounting/reports/"_s + kind + u"?fromDate="_s + iso(from) + u"&toDate="_s + iso(to) + extraQuery,
        cacheKeyBase + u'_' + iso(from) + u'_' + iso(to)};
}

QVariantMap listReport(const QJsonObject& report, const QVariantList& columns)
{
    const QList<QJsonObject> rows = rowsOf(report);
    // Columns lead and rows follow: each cell is looked up by the column's "field", so the cells
    // stand in the order of `columns` whatever the order in the JSON. A kind other than money or
    // date is read as plain text.
    const QVariantList cells = cellsOf(rows, columns, [](const QJsonObject& r, const QVariantMap& col) {
        const QJsonValue v = r.value(col.value(u"field"_s).toString());
        const QString kind = col.value(u"kind"_s).toString();
        return kind == u"money"_s ? srMoney(v) : kind == u"date"_s ? srDate(v) : srText(v);
    });
    // The server's count wins over the number of rows received, since a truncated report holds
    // fewer rows than it counts: 500 rows with a count of 1200 give "rows" 500 and "count" "1200".
    // Without a count, the received rows are counted.
    const QJsonValue count = report.value(u"count"_s);
    return {{u"rows"_s, rows.size()}, {u"cells"_s, cells}, {u"total"_s, num(report.value(u"total"_s))},
        {u"count"_s, count.isUndefined() || count.isNull() ? QString::number(rows.size()) : textOf(count)},
        {u"truncated"_s, report.value(u"truncated"_s).toBool(false)},
        {u"rowLimit"_s, textOf(report.value(u"rowLimit"_s))}};
}

Request trialBalanceRequest(const QDate& today)
{
    // As of today; the one copy is shown, with its time, on a later day without a server.
    return {u"/accounting/reports/trial-balance?asOfDate="_s + iso(today), u"report_cache_trial_balance"_s};
}

Balances trialBalanceFromServer(const QJsonObject& report)
{
    // Absent or null rows mean an empty trial balance. Any other type is refused, because
    // toArray() would turn it into an empty list and the report would look as if no account had a
    // balance.
    const QJsonValue rows = report.value(u"rows"_s);
    if (!rows.isUndefined() && !rows.isNull() && !rows.isArray())
        throw ReportShapeError("trial balance rows");
    Balances out;
    for (const QJsonObject& r : JsonRead::objects(rows.toArray())) {
        const QString code = textOf(r.value(u"code"_s));
        if (code.isEmpty())
            continue;
        const double b = num(r.value(u"balance"_s));
        // Drops the residue of summed doubles. This is a looser test than the one in
        // trialBalanceView: 0.004 passes here and is left out there, as it rounds to 0.00.
        if (std::abs(b) <= 0.001)
            continue;
        // A code that comes twice keeps its first place and takes the last balance; the two are
        // not added. Rows of 50 and then 70 for one code leave a single entry of 70. The list is
        // searched, not keyed, so that the server's order survives.
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == code; });
        if (it != out.end())
            it->second = b;
        else
            out.emplace_back(code, b);
    }
    return out;
}

Balances trialBalanceFromLocal(const AccountBalances& balances)
{
    Balances out;
    for (auto it = balances.begin(); it != balances.end(); ++it)
        out.emplace_back(it.key(), it.value());
    // Codes are compared as text, not as numbers, so "1010" comes before "200". Balances near zero
    // are still in the list at this point; trialBalanceView leaves them out.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

// Names are read apart from the balances because Balances holds only codes and figures. A row
// without a name gets no entry, and trialBalanceView then labels the account by its code alone.
// For a repeated code the last name found stays.
AccountNames trialBalanceNames(const QJsonObject& report)
{
    AccountNames out;
    for (const QJsonObject& r : rowsOf(report)) {
        const QString code = textOf(r.value(u"code"_s));
        const QString name = pageName(textOf(r.value(u"name"_s)), textOf(r.value(u"nameBn"_s)));
        if (!code.isEmpty() && !name.isEmpty())
            out.insert(code, name);
    }
    return out;
}

QVariantMap trialBalanceView(const Balances& balances, const AccountNames& names)
{
    QVariantList debit, credit, entries;
    double totalDebit = 0, totalCredit = 0;
    for (const auto& [code, b] : balances) {
        // An account whose lines net to nothing (0.10 + 0.20 - 0.30 leaves 5.55e-17) has
        // no row: a balance is shown only when it is at least a paisa.
        if (Rounding::halfAway(b, 2) == 0)
            continue;
        const QString name = names.value(code);
        // The code in the page's digits, as every account is named on screen and on paper.
        const QString shownCode = Fmt::localiseDigits(code);
        // A name equal to the code is treated as no name, which avoids a label that says the same
        // thing twice. The comparison uses the raw code, before its digits are localised.
        const QString label = name.isEmpty() || name == code ? shownCode : shownCode + u" \u2014 "_s + name;
        // "entries" keeps the sign of the balance, while the two columns hold positive amounts: a
        // balance of -250 is -250 here, 250 under credit, and adds 250 to totalCredit.
        entries << QVariantMap{{u"code"_s, code}, {u"name"_s, name}, {u"label"_s, label}, {u"balance"_s, b}};
        if (b > 0) {
            debit << QVariantMap{{u"code"_s, code}, {u"name"_s, name}, {u"label"_s, label}, {u"amount"_s, b}};
            totalDebit += b;
        } else if (b < 0) {
            credit << QVariantMap{{u"code"_s, code}, {u"name"_s, name}, {u"label"_s, label}, {u"amount"_s, -b}};
            totalCredit += -b;
        }
    }
    // Balanced only when the totals are equal to the paisa; otherwise the difference is
    // said.
    const double difference = Rounding::halfUp(totalDebit, 2) - Rounding::halfUp(totalCredit, 2);
    // The totals were each rounded before the subtraction, so 100.004 against 100.00 balances.
    // Subtracting two doubles can still leave a tiny remainder, so the result is rounded again
    // before it is compared with zero, and a balanced sheet reports a difference of exactly 0.
    const bool balanced = Rounding::halfAway(difference, 2) == 0;
    return {{u"debit"_s, debit}, {u"credit"_s, credit}, {u"entries"_s, entries}, {u"totalDebit"_s, totalDebit},
        {u"totalCredit"_s, totalCredit}, {u"balanced"_s, balanced}, {u"difference"_s, balanced ? 0.0 : difference},
        {u"empty"_s, entries.isEmpty()}};
}

std::pair<QDate, QDate> profitLossPeriod(const QDate& today)
{
    const QDate first(today.year(), today.month(), 1);
    // Stepping to the first of the next month and back one day works for every month length:
    // February 2024 goes to 1 March and back to 29 February.
    return {first, first.addMonths(1).addDays(-1)};
}

Request profitLossRequest(const QDate& today)
{
    const auto [first, last] = profitLossPeriod(today);
    // The key needs only the first day, since the last day follows from it.
    return {u"/accounting/reports/profit-loss?fromDate="_s + iso(first) + u"&toDate="_s + iso(last),
        u"report_cache_profit_loss_"_s + iso(first)};
}

QVariantMap profitLossFromServer(const QJsonObject& report)
{
    // Checked as in trialBalanceFromServer: a list of the wrong type must raise an error and not
    // pass for a month without movements.
    const QJsonValue rowsValue = report.value(u"rows"_s);
    if (!rowsValue.isUndefined() && !rowsValue.isNull() && !rowsValue.isArray())
        throw ReportShapeError("profit and loss rows");
    std::vector<std::pair<QString, double>> revenue, cogs, expenses;
    for (const QJsonObject& r : JsonRead::objects(rowsValue.toArray())) {
        const QString type = textOf(r.value(u"accountType"_s));
        auto row = std::make_pair(pageName(textOf(r.value(u"name"_s)), textOf(r.value(u"nameBn"_s))), num(r.value(u"amount"_s)));
        if (type == u"revenue"_s)
            revenue.push_back(row);
        else if (type == u"cost_of_goods_sold"_s)
            cogs.push_back(row);
        else if (type == u"expense"_s)
            expenses.push_back(row);
    }
    // The totals are the server's own and are not summed from the lists, so a row of another
    // account type, which lands in no list, does not change them.
    return {{u"revenue"_s, pairs(revenue, true)}, {u"cogs"_s, pairs(cogs, true)}, {u"expenses"_s, pairs(expenses, true)},
        {u"revenueTotal"_s, num(report.value(u"revenue"_s))}, {u"cogsTotal"_s, num(report.value(u"cogs"_s))},
        {u"expensesTotal"_s, num(report.value(u"expenses"_s))}, {u"grossProfit"_s, num(report.value(u"grossProfit"_s))},
        {u"netProfit"_s, num(report.value(u"netProfit"_s))}};
}

// Gives the same keys as profitLossFromServer, so a view can show either source. It asks for no
// sorting, and the totals come from the methods of `pl` instead of a report.
QVariantMap profitLossFromLocal(const LocalProfitLoss& pl)
{
    return {{u"revenue"_s, pairs(pl.revenue, false)}, {u"cogs"_s, pairs(pl.cogs, false)},
        {u"expenses"_s, pairs(pl.expenses, false)}, {u"revenueTotal"_s, pl.revenueTotal()},
        {u"cogsTotal"_s, pl.cogsTotal()}, {u"expensesTotal"_s, pl.expensesTotal()},
        {u"grossProfit"_s, pl.grossProfit()}, {u"netProfit"_s, pl.netProfit()}};
}

Request balanceSheetRequest(const QDate& today)
{
    // The key leaves the date out, as the trial balance's does, so one copy serves every day and a
    // newer one takes its place.
    return {u"/accounting/reports/balance-sheet?asOfDate="_s + iso(today), u"report_cache_balance_sheet"_s};
}

QVariantMap balanceSheet(const QJsonObject& report)
{
    std::vector<std::pair<QString, double>> assets, liabilities, equity;
    for (const QJsonObject& r : rowsOf(report)) {
        const QString type = textOf(r.value(u"accountType"_s));
        // With balances signed debit positive, a credit-normal liability of -500 is listed as 500,
        // while a contra asset of -200 stays -200 among the assets.
        double amount = num(r.value(u"balance"_s));
        // Credit-normal accounts are shown with their natural sign; a contra asset keeps
        // its sign and so lowers the assets.
        if (textOf(r.value(u"normalBalance"_s)) == u"credit"_s && type != u"contra_asset"_s)
            amount = -amount;
        auto row = std::make_pair(nameOf(r, u"nameBn"_s, u"name"_s), amount);
        if (type == u"asset"_s || type == u"contra_asset"_s)
            assets.push_back(row);
        else if (type == u"liability"_s)
            liabilities.push_back(row);
        else if (type == u"equity"_s)
            equity.push_back(row);
    }
    // The sign change above touches the rows only; the three totals are passed on with the sign
    // the server gave them. "isBalanced" is true only for a JSON true: a missing value, a text or
    // a number reads as false.
    return {{u"assets"_s, pairs(assets, false)}, {u"liabilities"_s, pairs(liabilities, false)},
        {u"equity"_s, pairs(equity, false)}, {u"assetsTotal"_s, num(report.value(u"assets"_s))},
        {u"liabilitiesTotal"_s, num(report.value(u"liabilities"_s))}, {u"equityTotal"_s, num(report.value(u"equity"_s))},
        {u"isBalanced"_s, report.value(u"isBalanced"_s).toBool(false)}};
}

Request cashBookRequest(const QString& code, const QDate& from, const QDate& to)
{
    // The code is encoded in the path, where a '&' in it would otherwise start a new parameter.
    // The key takes it as it is.
    return {u"/accounting/reports/cash-book?accountCode="_s + QString::fromLatin1(QUrl::toPercentEncoding(code))
            + u"&fromDate="_s + iso(from) + u"&toDate="_s + iso(to),
        u"rpt_cashbook_"_s + code + u'_' + iso(from) + u'_' + iso(to)};
}

CashBookResult cashBookFromServer(const QJsonObject& report, const QDateTime& now)
{
    const QJsonValue lines = report.value(u"lines"_s);
    if (!lines.isUndefined() && !lines.isNull() && !lines.isArray())
        throw ReportShapeError("cash book lines");
    CashBookResult out;
    // Walks the raw array so that an entry that is not an object is noticed. One such entry
    // rejects the whole book, since skipping it would leave lines that no longer explain the
    // closing balance.
    for (const QJsonValue& v : lines.toArray()) {
        if (!v.isObject())
            throw ReportShapeError("cash book line");
        const QJsonObject l = v.toObject();
        // A line for which isoDate gives no date takes `now`. The caller passes that moment in, so
        // the result depends only on the arguments.
        out.lines.push_back({JsonRead::isoDate(l.value(u"date"_s)).value_or(now), srText(l.value(u"voucherNo"_s)),
            srText(l.value(u"description"_s)), num(l.value(u"debit"_s)), num(l.value(u"credit"_s))});
    }
    out.opening = num(report.value(u"opening"_s));
    out.totalIn = num(report.value(u"totalIn"_s));
    out.totalOut = num(report.value(u"totalOut"_s));
    out.closing = num(report.value(u"closing"_s));
    return out;
}

QVariantMap cashBookView(const CashBookResult& book)
{
    // A cash book line carries no voucher type, a day book row does: the type is the one
    // whose words head the description ("Sale INV-12"), so the page can word it as the
    // day book does.
    static const QStringList voucherTypes{u"sale"_s, u"purchase"_s, u"receipt"_s, u"payment"_s, u"journal"_s,
        u"bank"_s, u"reversal"_s, u"purchase_return"_s, u"sales_return"_s, u"opening"_s, u"expense"_s, u"transfer"_s};
    QVariantList lines;
    for (const CashBookRow& r : book.lines)
        lines << QVariantMap{{u"date"_s, r.date}, {u"voucherNo"_s, r.voucherNo}, {u"description"_s, r.description},
            {u"type"_s, StatusLabels::headingCode(voucherTypes, r.description)}, {u"debit"_s, r.debit},
            {u"credit"_s, r.credit}};
    return {{u"opening"_s, book.opening}, {u"closing"_s, book.closing}, {u"totalIn"_s, book.totalIn},
        {u"totalOut"_s, book.totalOut}, {u"lines"_s, lines}};
}

Request agingRequest(const QString& side)
{
    return {u"/accounting/reports/"_s + side + u"-aging"_s, u"report_cache_"_s + side + u"_aging"_s};
}

QVariantMap aging(const QJsonObject& report)
{
    // Each name serves both as the JSON field and as the key the view reads. The list is static,
    // which lets the lambda below use it without capturing it.
    static const QStringList buckets{u"current"_s, u"days1to30"_s, u"days31to60"_s, u"days61to90"_s, u"over90"_s};
    auto figures = [](const QJsonObject& o) {
        QVariantMap m{{u"total"_s, num(o.value(u"total"_s))}};
        for (const QString& b : buckets)
            m.insert(b, num(o.value(b)));
        return m;
    };
    QVariantList rows;
    for (const QJsonObject& r : rowsOf(report)) {
        // Rows and totals go through the same lambda, so both carry "total" and every bucket key,
        // even where the server left a bucket out.
        QVariantMap m = figures(r);
        m.insert(u"name"_s, nameOf(r, u"nameBn"_s, u"name"_s));
        rows << m;
    }
    return {{u"rows"_s, rows}, {u"totals"_s, figures(report.value(u"totals"_s).toObject())}};
}

Request vatReturnRequest(int year, int month)
{
    // `month` counts from 1. The key carries it without padding, so March 2025 gives
    // "report_cache_vat_return_2025_3"; copies stored under one format are not found under
    // another.
    const QDate first(year, month, 1);
    return {u"/accounting/reports/vat-return?fromDate="_s + iso(first) + u"&toDate="_s
            + iso(first.addMonths(1).addDays(-1)),
        u"report_cache_vat_return_%1_%2"_s.arg(year).arg(month)};
}

QVariantMap vatReturn(const QJsonObject& report)
{
    // The rows carry their amounts as text with two decimals, while the totals returned below stay
    // numbers.
    QVariantList sales, purchases;
    for (const QJsonObject& r : rowsOf(report, u"salesRows"_s))
        sales << QVariantMap{{u"invoiceNumber"_s, srText(r.value(u"invoiceNumber"_s))},
            {u"date"_s, srDate(r.value(u"invoiceDate"_s))},
            {u"party"_s, nameOf(r, u"customerNameBn"_s, u"customerName"_s)}, {u"bin"_s, srText(r.value(u"customerBin"_s))},
            {u"subtotal"_s, fixed2(num(r.value(u"subtotal"_s)))},
            {u"discount"_s, fixed2(num(r.value(u"discountAmount"_s)))},
            {u"vat"_s, fixed2(num(r.value(u"outputVat"_s)))}, {u"total"_s, fixed2(num(r.value(u"totalAmount"_s)))}};
    for (const QJsonObject& r : rowsOf(report, u"purchaseRows"_s))
        purchases << QVariantMap{{u"invoiceNumber"_s, srText(r.value(u"invoiceNumber"_s))},
            {u"date"_s, srDate(r.value(u"invoiceDate"_s))},
            {u"party"_s, nameOf(r, u"vendorNameBn"_s, u"vendorName"_s)}, {u"bin"_s, srText(r.value(u"vendorBin"_s))},
            {u"subtotal"_s, fixed2(num(r.value(u"subtotal"_s)))}, {u"vat"_s, fixed2(num(r.value(u"inputVat"_s)))},
            {u"total"_s, fixed2(num(r.value(u"totalAmount"_s)))}};
    // Kept with its sign and unrounded. The refund flag negates it and then rounds: -12.50 becomes
    // 12.50 and is a refund, while -0.004 becomes 0.004, rounds to 0 and is not.
    const double net = num(report.value(u"netVatPayable"_s));
    return {{u"totalOutputVat"_s, num(report.value(u"totalOutputVat"_s))},
        {u"totalInputVat"_s, num(report.value(u"totalInputVat"_s))}, {u"netVatPayable"_s, net},
        {u"netVatRefund"_s, Rounding::halfUp(-Rounding::finiteOr0(net)) > 0}, {u"salesCount"_s, sales.size()},
        {u"salesRows"_s, sales}, {u"purchaseRows"_s, purchases}};
}

QVariantList vatYears(int currentYear)
{
    QVariantList out;
    // The lower bound of 2023 on the end keeps the list from being empty: a device whose clock
    // says 2019 still offers 2023.
    for (int y = 2023; y <= std::max(2023, currentYear + 1); ++y)
        out << y;
    return out;
}

Request ledgerRequest(const QString& which, const QString& id, const QDate& from, const QDate& to)
{
    const QString range = u"fromDate="_s + iso(from) + u"&toDate="_s + iso(to);
    // Keyed by the id and the range's start (the end is the moment of opening).
    if (which == u"party"_s)
        return {u"/accounting/reports/party-ledger/"_s + segment(id) + u'?' + range,
            u"report_cache_party_ledger_"_s + id + u'_' + iso(from)};
    // Any value of `which` other than "party" comes here. The id is a query value in this path and
    // a path segment in the other.
    return {u"/accounting/reports/general-ledger?accountId="_s + segment(id) + u'&' + range,
        u"report_cache_general_ledger_"_s + id + u'_' + iso(from)};
}

QVariantMap ledger(const QJsonObject& report)
{
    // Only the presence of "rows" is tested, so one that is null or empty is used as it is and
    // "lines" is not consulted. The field pairs below differ: there a null falls through to the
    // second name.
    const QJsonValue rows = report.contains(u"rows"_s) ? report.value(u"rows"_s) : report.value(u"lines"_s);
    QVariantList out;
    for (const QJsonObject& r : JsonRead::objects(rows.toArray())) {
        // The two ledgers name their fields differently. The choice is made field by field, so no
        // flag for the kind of ledger is needed and a row may even mix both sets.
        out << QVariantMap{{u"date"_s, srDate(either(r, u"date"_s, u"entryDate"_s))},
            {u"voucher"_s, srText(either(r, u"ref"_s, u"entryNumber"_s))},
            {u"description"_s, srText(either(r, u"description"_s, u"lineDescription"_s))},
            {u"debit"_s, num(either(r, u"debit"_s, u"debitAmount"_s))},
            {u"credit"_s, num(either(r, u"credit"_s, u"creditAmount"_s))},
            {u"balance"_s, num(either(r, u"balance"_s, u"runningBalance"_s))}};
    }
    return {{u"opening"_s, num(report.value(u"opening"_s))}, {u"rows"_s, out}};
}

QDate fiscalYearStart(const QDate& today)
{
    // The year turns on 1 July: 30 June 2025 gives 1 July 2024, and 1 July 2025 gives itself.
    return QDate(today.month() >= 7 ? today.year() : today.year() - 1, 7, 1);
}

Request mushakRequest(bool purchase, const QDate& from, const QDate& to)
{
    // The slug goes into both the path and the key, so the purchase and sales registers for the
    // same dates keep separate copies.
    const QString slug = purchase ? u"mushak-6-1"_s : u"mushak-6-2"_s;
    return {u"/accounting/reports/"_s + slug + u"?fromDate="_s + iso(from) + u"&toDate="_s + iso(to),
        u"report_cache_"_s + slug + u'_' + iso(from) + u'_' + iso(to)};
}

QVariantMap mushak(const QJsonObject& report, bool purchase)
{
    // Purchases and sales differ only in these three field names. The result uses "vat", "party"
    // and "bin" for both, so one view can show either register.
    const QString vatKey = purchase ? u"inputVat"_s : u"outputVat"_s;
    const QString partyKey = purchase ? u"vendorName"_s : u"customerName"_s;
    const QString binKey = purchase ? u"vendorBin"_s : u"customerBin"_s;
    QVariantList rows;
    for (const QJsonObject& r : rowsOf(report)) {
        // Only a missing or null value becomes the dash; an empty text goes through srText like
        // any other.
        const QJsonValue bin = r.value(binKey);
        rows << QVariantMap{{u"serial"_s, srText(r.value(u"serial"_s))},
            {u"invoiceNumber"_s, srText(r.value(u"invoiceNumber"_s))}, {u"date"_s, srDate(r.value(u"invoiceDate"_s))},
            {u"party"_s, srText(r.value(partyKey))},
            {u"bin"_s, bin.isNull() || bin.isUndefined() ? QString(u"\u2014"_s) : srText(bin)},
            {u"netTaxable"_s, num(r.value(u"netTaxable"_s))}, {u"vat"_s, num(r.value(vatKey))},
            {u"vatWhole"_s, srMoney(r.value(vatKey))}, {u"totalAmount"_s, num(r.value(u"totalAmount"_s))}};
    }
    // A missing "totals" gives an empty object, so the figures below are still present in the
    // result. The VAT total sits under the same field name as in the rows.
    const QJsonObject totals = report.value(u"totals"_s).toObject();
    // The screen shows the VAT and the total in whole taka: rounded here, as the list
    // reports' figures are, never by the view's own rounding.
    return {{u"rows"_s, rows}, {u"count"_s, rows.size()}, {u"netTaxable"_s, num(totals.value(u"netTaxable"_s))},
        {u"vat"_s, num(totals.value(vatKey))}, {u"vatWhole"_s, srMoney(totals.value(vatKey))},
        {u"totalAmount"_s, num(totals.value(u"totalAmount"_s))}, {u"totalWhole"_s, srMoney(totals.value(u"totalAmount"_s))}};
}

Request cashFlowRequest(const QDate& from, const QDate& to)
{
    return {u"/accounting/reports/cash-flow?fromDate="_s + iso(from) + u"&toDate="_s + iso(to),
        u"report_cache_cash_flow_"_s + iso(from) + u'_' + iso(to)};
}

QVariantMap cashFlow(const QJsonObject& report)
{
    const QJsonValue net = either(report, u"netChange"_s, u"netCash"_s);
    // Holds the signed figures first, since the loop below reads them back to derive the texts: an
    // "operating" of -1520.5 adds "operatingWhole" as "1521", and the minus remains only in
    // "operating".
    QVariantMap out{{u"operating"_s, num(report.value(u"operating"_s))}, {u"investing"_s, num(report.value(u"investing"_s))},
        {u"financing"_s, num(report.value(u"financing"_s))}, {u"net"_s, num(net)}};
    // Each figure's magnitude in whole taka, which the screen shows after its sign.
    for (const QString& k : {u"operating"_s, u"investing"_s, u"financing"_s, u"net"_s})
        out.insert(k + u"Whole"_s, wholeText(std::abs(out.value(k).toDouble())));
    return out;
}

Request mushak63Request(const QString& invoiceId)
{
    return {u"/accounting/reports/mushak-6-3/"_s + segment(invoiceId), u"mushak63_"_s + invoiceId};
}

// The report object is the invoice itself: seller, buyer and totals are read straight from `r`,
// and only the lines come from a list. Line figures become text with two decimals, while the
// invoice totals stay numbers.
QVariantMap mushak63(const QJsonObject& r)
{
    QVariantList items;
    for (const QJsonObject& l : rowsOf(r, u"items"_s))
        items << QVariantMap{{u"no"_s, srText(l.value(u"lineNumber"_s))},
            {u"description"_s, nameOf(l, u"descriptionBn"_s, u"description"_s)},
            {u"quantity"_s, fixed2(num(l.value(u"quantity"_s)))}, {u"unitPrice"_s, fixed2(num(l.value(u"unitPrice"_s)))},
            {u"discountPct"_s, fixed2(num(l.value(u"discountPct"_s)))}, {u"vatRate"_s, fixed2(num(l.value(u"vatRate"_s)))},
            {u"lineTotal"_s, fixed2(num(l.value(u"lineTotal"_s)))}};
    const QVariantMap seller{{u"name"_s, nameOf(r, u"sellerNameBn"_s, u"sellerName"_s)},
        {u"bin"_s, srText(r.value(u"sellerBin"_s))}, {u"tin"_s, srText(r.value(u"sellerTin"_s))},
        {u"address"_s, srText(r.value(u"sellerAddress"_s))}};
    const QVariantMap buyer{{u"name"_s, nameOf(r, u"buyerNameBn"_s, u"buyerName"_s)},
        {u"bin"_s, srText(r.value(u"buyerBin"_s))}, {u"address"_s, srText(r.value(u"buyerAddress"_s))}};
    return {{u"seller"_s, seller}, {u"buyer"_s, buyer}, {u"invoiceNumber"_s, srText(r.value(u"invoiceNumber"_s))},
        {u"date"_s, srDate(r.value(u"invoiceDate"_s))}, {u"items"_s, items},
        {u"subtotal"_s, num(r.value(u"subtotal"_s))}, {u"discount"_s, num(r.value(u"discountAmount"_s))},
        {u"vat"_s, num(r.value(u"vatAmount"_s))}, {u"vds"_s, num(r.value(u"vdsAmount"_s))},
        {u"total"_s, num(r.value(u"totalAmount"_s))}};
}

Request tabularRequest(const QVariantMap& def, const QDate& from, const QDate& to)
{
    // The start date is always sent, under the name the definition gives it. With "from" as that
    // name, no end name and an extra "limit" of 50, the query becomes "from=2025-01-01&limit=50".
    QList<QPair<QString, QString>> query{{def.value(u"fromDateParam"_s).toString(), iso(from)}};
    const QString endName = def.value(u"toDateParam"_s).toString();
    if (!endName.isEmpty())
        query.append({endName, iso(to)});
    // A QVariantMap is walked in key order, so the same definition and dates always give the same
    // text. The cache key depends on this, as it contains the whole request text.
    const QVariantMap extra = def.value(u"extraParams"_s).toMap();
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        // A fixed parameter with the name of a date replaces its value in place. Appending it
        // would send the name twice and leave the choice between them to the server.
        auto same = std::find_if(query.begin(), query.end(), [&](const auto& q) { return q.first == it.key(); });
        if (same != query.end())
            same->second = it.value().toString();
        else
            query.append({it.key(), it.value().toString()});
    }
    QStringList parts;
    for (const auto& [name, value] : query)
        parts << name + u'=' + value;
    const QString text = def.value(u"apiPath"_s).toString() + u'?' + parts.join(u'&');
    // The definition's key names the report; the request text names the period.
    return {text, def.value(u"cacheKey"_s).toString() + u'|' + text};
}

QString tabularCell(const QJsonValue& v, const QString& type)
{
    // A missing figure shows as a dash, which keeps it apart from a real 0. This has to come
    // before the numeric kinds, which would format it as a number.
    if (v.isUndefined() || v.isNull())
        return u"\u2014"_s;
    if (type == u"money"_s)
        return Fmt::money(num(v));
    if (type == u"number"_s)
        return Fmt::count(num(v));
    if (type == u"qty"_s)
        return Fmt::qty(num(v));
    // The value is already in percent: 12.34 shows as 12.3%, with no multiplication by 100.
    if (type == u"percent"_s)
        return Fmt::fixed(num(v), 1) + u'%';
    if (type == u"date"_s) {
        const QDateTime t = Fmt::parse(v.toVariant());
        // A date that cannot be parsed gets the same dash as a missing one, so the raw text does
        // not reach the table.
        return t.isValid() ? Fmt::date(t) : u"\u2014"_s;
    }
    return textOf(v);
}

QVariantMap tabular(const QJsonObject& report, const QVariantMap& def)
{
    const QVariantList columns = def.value(u"columns"_s).toList();
    const QList<QJsonObject> rows = rowsOf(report);
    const QVariantList cells = cellsOf(rows, columns, [](const QJsonObject& r, const QVariantMap& col) {
        return tabularCell(r.value(col.value(u"key"_s).toString()), col.value(u"type"_s).toString());
    });
    // A total may stand at the top of the report or inside its "totals" object. Both are merged
    // into this copy, and where a name is in both, the inner value wins because it is inserted
    // later.
    QJsonObject lookup = report;
    const QJsonValue inner = report.value(u"totals"_s);
    if (inner.isObject()) {
        const QJsonObject o = inner.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            lookup.insert(it.key(), it.value());
    }
    QVariantList totals;
    for (const QVariant& t : def.value(u"totals"_s).toList()) {
        const QVariantMap m = t.toMap();
        // A key found in neither place still gives a line, so the view has as many totals as the
        // definition lists, in the same order.
        const double value = num(lookup.value(m.value(u"key"_s).toString()));
        totals << QVariantMap{{u"label"_s, m.value(u"label"_s)}, {u"value"_s, value}, {u"text"_s, Fmt::money(value)}};
    }
    return {{u"cells"_s, cells}, {u"totals"_s, totals}, {u"rows"_s, rows.size()}};
}

} // namespace brovan::ReportFigures
