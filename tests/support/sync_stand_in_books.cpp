// The stand-in's books: every document it holds posts one balanced journal entry, and
// the financial reports are read from those entries for the period asked.
//
// The entries are worked out from the documents each time they are read, so an edit of a
// document moves its entry with it and nothing can drift. What posts:
//   - a sales invoice (not a draft): receivable for the total, sales for the total less
//     VAT, VAT payable; what was paid at the counter (the paid amount that no payment
//     record carries) straight to cash or bank; the cost of its products' lines from
//     inventory to the cost of goods sold, at their cost prices as of the sale;
//   - a purchase invoice (bill): inventory and VAT (input VAT lowers what is payable)
//     against the supplier's payable, what was paid with it; a goods received note: its
//     total into inventory against the payable (the VAT return reads bills only);
//   - a payment: money against the party's receivable, or the payable for a payment out;
//   - a sales return: sales and VAT back, refunded in cash or set off the receivable, the
//     goods back into inventory at cost; a purchase return: payable against inventory;
//   - an expense: its head against the account it was paid from;
//   - a bank account's opening balance (against capital) and its movements (against cash
//     unless a movement names its other account), on the account's own ledger account;
//   - a party's opening balance (against capital);
//   - a product's opening stock (a stock movement of type "opening": one a device posts,
//     or the one a product made with stock starts its ledger with), at its cost,
//     against capital;
//   - a stock count this server applied: the shortfall (or surplus) against the stock it
//     replaced, at the cost of the count, between inventory and the cost of goods sold;
//   - a transfer between two of the company's accounts;
//   - a manual journal entry once posted, with its own lines;
//   - a samity loan's disbursement (money lent, from cash), its collections (principal
//     and interest in the loan's proportion, a fine as income) and members' savings;
//   - an online order once delivered, as a sale (settled at once when paid);
//   - an approved payroll run, its payment and the salary advances (bookPayroll).
// A voided document (or a voided entry) keeps its entry and gets a reversal beside it.
#include "core/domain/vat_lines.h"
#include "core/utils/rounding.h"
#include "support/stand_in_clock.h"
#include "support/stand_in_taka_rate.h"
#include "support/sync_stand_in.h"

#include <QDateTime>
#include <QJsonArray>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

namespace {

double bookRound(double v)
{
    const double r = std::round(v * 100) / 100;
    return r == 0 ? 0.0 : r;
}

double numberOf(const QJsonValue& v)
{
    return v.isString() ? v.toString().toDouble() : v.toDouble();
}

// The company's zone while the books are read (set from its settings by each reading).
thread_local QTimeZone t_bookZone = QTimeZone("Asia/Dhaka");

// The company's day of a time the server holds: a time with its zone is read in that
// zone and turned to the company's; a plain date is that date.
QDate bookDay(const QJsonValue& v)
{
    return companyDayOf(v.toString(), t_bookZone);
}

// A time as the reports send it: in the company's zone, with that zone's offset, so that
// the date part of the text is the company's day. A plain date stays as it is.
QString companyTime(const QJsonValue& v)
{
    const QString s = v.toString();
    if (s.size() <= 10)
        return s;
    QDateTime t = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(s, Qt::ISODate);
    if (!t.isValid())
        return s;
    // A time written without a zone is the company's wall time: it gets the zone's offset.
    const QDateTime local = t.timeSpec() == Qt::LocalTime ? QDateTime(t.date(), t.time(), t_bookZone) : t.toTimeZone(t_bookZone);
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

struct DefaultAccount {
    const char* role;
    const char16_t* code;
    const char16_t* name;
    const char16_t* nameBn;
    const char16_t* type;
};

// Where a role's account is looked for when the company's chart has none of that kind:
// the codes of the program's own starting chart.
const DefaultAccount kDefaults[] = {
    {"cash", u"1110", u"Cash", u"নগদ", u"asset"},
    {"bank", u"1120", u"Bank accounts", u"ব্যাংক হিসাব", u"asset"},
    {"receivable", u"1140", u"Accounts receivable", u"প্রাপ্য হিসাব", u"asset"},
    {"inventory", u"1150", u"Inventory", u"মজুদ পণ্য", u"asset"},
    {"payable", u"2110", u"Accounts payable", u"প্রদেয় হিসাব", u"liability"},
    {"tax", u"2120", u"VAT payable", u"প্রদেয় ভ্যাট", u"liability"},
    {"capital", u"3100", u"Owner's capital", u"মালিকের মূলধন", u"equity"},
    {"sales", u"4100", u"Sales", u"বিক্রয়", u"revenue"},
    {"cogs", u"5100", u"Cost of goods sold", u"বিক্রীত পণ্যের ব্যয়", u"expense"},
    {"expense", u"5800", u"Other expenses", u"অন্যান্য ব্যয়", u"expense"},
    {"salary", u"5310", u"Salaries and wages", u"বেতন ও মজুরি", u"expense"},
    {"salary_payable", u"2130", u"Salaries payable", u"প্রদেয় বেতন", u"liability"},
    {"withheld", u"2140", u"Payroll deductions payable", u"প্রদেয় বেতন কর্তন", u"liability"},
    {"staff_advance", u"1160", u"Staff advances", u"কর্মীদের অগ্রিম", u"asset"},
    {"member_loans", u"1170", u"Loans to members", u"সদস্যদের ঋণ", u"asset"},
    {"member_savings", u"2150", u"Members' savings", u"সদস্যদের সঞ্চয়", u"liability"},
    {"loan_income", u"4300", u"Interest and charges on loans", u"ঋণের সুদ ও চার্জ", u"revenue"},
};

bool roleMatches(const std::string& role, const QString& subtype, const QString& code, const QString& name)
{
    // A chart of the company's own may name its salaries account without a subtype; an
    // account with another subtype ("Salaries payable", a liability) is not it.
    if (role == "salary")
        return subtype == u"salary"_s || subtype == u"salaries"_s
            || (subtype.isEmpty() && name.startsWith(u"Salar"_s, Qt::CaseInsensitive));
    if (role == "tax")
        return subtype == u"tax"_s || subtype == u"tax_payable"_s;
    if (role == "capital")
        return subtype == u"capital"_s || code == u"3100"_s;
    if (role == "expense")
        return false;
    return subtype == QString::fromStdString(role);
}

bool isLive(const QJsonObject& doc)
{
    const QString s = doc.value(u"status"_s).toString();
    return s != u"draft"_s && s != u"cancelled"_s;
}

bool isVoided(const QJsonObject& doc)
{
    return doc.value(u"status"_s).toString() == u"voided"_s;
}

// The VAT an invoice states, under either name the routes write it.
double statedVat(const QJsonObject& invoice)
{
    return numberOf(invoice.contains(u"taxAmount"_s) ? invoice.value(u"taxAmount"_s) : invoice.value(u"vatAmount"_s));
}

// The VAT a sale's return took back, in taka at the sale's rate: each line's quantity at
// the unit price it was billed at and its rate, rounded once. Its entry takes this off
// the VAT account and the VAT return off the sale's output VAT: one figure for both.
double returnedVat(const QJsonObject& ret)
{
    double vat = 0;
    for (const QJsonValue& v : ret.value(u"items"_s).toArray()) {
        const QJsonObject l = v.toObject();
        vat += numberOf(l.value(u"quantity"_s)) * numberOf(l.value(u"unitPrice"_s)) * numberOf(l.value(u"vatRate"_s)) / 100;
    }
    // Half up as the sale's own VAT and the refund are, so a sale taken back whole keeps
    // none (0.145 is a hair below the half as a double: a plain round would leave 0.01).
    return Rounding::halfUp(vat * takaRate(ret), 2);
}

} // namespace

SyncStandIn::BookChart SyncStandIn::bookChart() const
{
    BookChart chart;
    const auto take = [&](const std::string& id, const QJsonObject& a, bool snake) {
        const QString code = a.value(u"code"_s).toString();
        if (code.isEmpty() || a.value(snake ? u"is_group"_s : u"isGroup"_s).toBool())
            return;
        BookAccount acc{code, a.value(u"name"_s).toString(), a.value(snake ? u"name_bn"_s : u"nameBn"_s).toString(),
            a.value(snake ? u"account_type"_s : u"accountType"_s).toString(),
            a.value(snake ? u"sub_type"_s : u"accountSubtype"_s).toString()};
        if (acc.subtype.isEmpty())
            acc.subtype = a.value(snake ? u"account_subtype"_s : u"subType"_s).toString();
        chart.byId[id] = code;
        chart.accounts.emplace(code, acc);
    };
    // The chart's records first: a row of the same account (or code) does not replace one.
    std::set<std::string> seen;
    for (const auto& [id, rec] : m_records)
        if (rec.collection == "/accounting/accounts") {
            seen.insert(id);
            if (rec.body.value(u"isGroup"_s).toBool())
                chart.groups.insert(rec.body.value(u"code"_s).toString());
            take(id, rec.body, false);
            if (const QString bank = rec.body.value(u"bankAccountId"_s).toString(); !bank.isEmpty() && chart.byId.count(id))
                chart.bankLedger[bank.toStdString()] = chart.byId[id];
        }
    if (const auto rows = m_rows.find("accounts"); rows != m_rows.end())
        for (const auto& [id, row] : rows->second)
            if (!seen.count(id) && !chart.groups.count(row.value(u"code"_s).toString()))
                take(id, row, true);
    for (const DefaultAccount& d : kDefaults) {
        QString found;
        for (const auto& [code, acc] : chart.accounts)
            if (roleMatches(d.role, acc.subtype, code, acc.name)) {
                found = code;
                break;
            }
        if (found.isEmpty()) {
            found = QString::fromUtf16(d.code);
            if (!chart.accounts.count(found))
                chart.accounts.emplace(found, BookAccount{found, QString::fromUtf16(d.name), QString::fromUtf16(d.nameBn),
                                                  QString::fromUtf16(d.type), QString::fromLatin1(d.role)});
        }
        chart.roles[d.role] = found;
    }
    if (const auto it = std::find_if(chart.accounts.begin(), chart.accounts.end(),
            [](const auto& a) { return a.second.subtype == u"mobile_banking"_s; });
        it != chart.accounts.end())
        chart.roles["mobile"] = it->first;
    else
        chart.roles["mobile"] = chart.roles["bank"];
    return chart;
}

QString SyncStandIn::BookChart::role(const std::string& name) const
{
    const auto it = roles.find(name);
    return it == roles.end() ? QString() : it->second;
}

QString SyncStandIn::BookChart::bankCode(const std::string& bankAccountId) const
{
    const auto it = bankLedger.find(bankAccountId);
    return it == bankLedger.end() ? role("bank") : it->second;
}

QString SyncStandIn::BookChart::moneyAccount(const QString& method) const
{
    const QString m = method.toLower();
    if (m.isEmpty() || m == u"cash"_s)
        return role("cash");
    if (m == u"bkash"_s || m == u"nagad"_s || m == u"rocket"_s || m == u"mobile_banking"_s)
        return role("mobile");
    return role("bank");
}

QString SyncStandIn::BookChart::codeOf(const QJsonValue& accountId, const std::string& fallbackRole) const
{
    const auto it = byId.find(accountId.toString().toStdString());
    if (it != byId.end())
        return it->second;
    if (accounts.count(accountId.toString()))
        return accountId.toString();
    return role(fallbackRole);
}

double SyncStandIn::BookEntry::amount() const
{
    double d = 0;
    for (const BookLine& l : lines)
        d += l.debit;
    return bookRound(d);
}

std::vector<SyncStandIn::BookEntry> SyncStandIn::journal() const
{
    std::lock_guard lock(m_mutex);
    return bookEntries(bookChart());
}

std::vector<SyncStandIn::BookEntry> SyncStandIn::bookEntries(const BookChart& chart, bool keepUndated) const
{
    t_bookZone = companyZone(m_settings);
    std::vector<BookEntry> out;
    const auto post = [&](BookEntry e, bool voided) {
        // Lines of no amount say nothing; lines of the same account and side are one.
        std::vector<BookLine> lines;
        for (BookLine l : e.lines) {
            l.debit = bookRound(l.debit);
            l.credit = bookRound(l.credit);
            if (l.debit < 0 || l.credit < 0) { // a negative amount is the other side
                const double d = l.debit, c = l.credit;
                l.debit = std::max(0.0, d) + std::max(0.0, -c);
                l.credit = std::max(0.0, c) + std::max(0.0, -d);
            }
            if (l.debit == 0 && l.credit == 0)
                continue;
            lines.push_back(l);
        }
        if (lines.empty() || (!e.date.isValid() && !keepUndated))
            return;
        e.lines = lines;
        e.at = companyTime(QJsonValue(e.at));
        if (const auto doc = m_records.find(e.docId); doc != m_records.end())
            e.made = doc->second.made;
        out.push_back(e);
        if (voided) {
            BookEntry r = e;
            r.number = e.number + u"-R"_s;
            r.kind = u"reversal"_s;
            r.description = u"Void of "_s + e.number;
            for (BookLine& l : r.lines)
                std::swap(l.debit, l.credit);
            out.push_back(r);
        }
    };
    const auto costOf = [&](const std::string& docId, const QJsonArray& items) {
        double cost = 0;
        for (const QJsonValue& v : items) {
            const QJsonObject line = v.toObject();
            cost += numberOf(line.value(u"quantity"_s)) * bookedUnitCost(docId, line);
        }
        return bookRound(cost);
    };
    // What each invoice's payment records carry, so the rest of its paid amount is the
    // money taken with the invoice itself.
    std::map<std::string, double> paidByRecords;
    // A payment on account names the invoices it settled in its allocations.
    for (const auto& [id, rec] : m_records)
        if (rec.collection == "/accounting/payments" && !isVoided(rec.body)) {
            paidByRecords[rec.body.value(u"invoiceId"_s).toString().toStdString()] += numberOf(rec.body.value(u"amount"_s));
            for (const QJsonValue& a : rec.body.value(u"allocations"_s).toArray())
                paidByRecords[a.toObject().value(u"invoiceId"_s).toString().toStdString()] +=
                    numberOf(a.toObject().value(u"amount"_s));
        }
    // A payment matched to a movement of a bank account's statement is the money of that
    // movement: it posts to that account, and the movement posts only what no payment took.
    std::map<std::string, double> matchedOf;
    for (const auto& [id, rec] : m_records)
        if (const std::string txn = matchedMovement(rec); !txn.empty() && !isVoided(rec.body)) {
            const double rate = numberOf(rec.body.value(u"exchangeRate"_s));
            const double amount = numberOf(rec.body.value(u"amount"_s)) * (rate > 0 ? rate : 1);
            matchedOf[txn] += rec.body.value(u"paymentType"_s).toString() == u"payment"_s ? -amount : amount;
        }

    // An entry's head: the document's time and day, number, party, kind and words.
    const auto head = [](BookEntry& e, const QJsonValue& when, const QString& number, const QJsonValue& party,
                          const QString& kind, const QString& description) {
        e.at = when.toString();
        e.date = bookDay(when);
        e.number = number;
        e.partyId = party.toString().toStdString();
        e.kind = kind;
        e.description = description;
    };
    for (const auto& [id, rec] : m_records) {
        const QJsonObject& d = rec.body;
        BookEntry e;
        e.docId = id;
        if (rec.collection == "/accounting/invoices" && isLive(d)) {
            const bool purchase = d.value(u"invoiceType"_s).toString() == u"purchase"_s;
            const double total = numberOf(d.value(u"totalAmount"_s));
            const double vat = statedVat(d);
            const double fx = takaRate(d); // a bill in a foreign currency is booked in taka
            const double paidHere = std::max(0.0, numberOf(d.value(u"paidAmount"_s)) - paidByRecords[id]);
            e.at = d.value(u"invoiceDate"_s).toString();
            e.date = bookDay(d.value(u"invoiceDate"_s));
            e.number = d.value(u"invoiceNumber"_s).toString();
            e.partyId = d.value(u"contactId"_s).toString().toStdString();
            if (purchase) {
                e.kind = u"purchase"_s;
                e.description = u"Purchase "_s + e.number;
                e.lines = {{chart.role("inventory"), (total - vat) * fx, 0}, {chart.role("tax"), vat * fx, 0},
                    {chart.role("payable"), 0, total * fx, true}};
                if (paidHere > 0)
                    e.lines.insert(e.lines.end(), {{chart.role("payable"), paidHere * fx, 0, true}, {chart.role("bank"), 0, paidHere * fx}});
            } else {
                e.kind = u"sale"_s;
                e.description = u"Sale "_s + e.number;
                // In taka, as a bill is: a sale in a foreign currency at its own rate.
                e.lines = {{chart.role("receivable"), total * fx, 0, true}, {chart.role("sales"), 0, (total - vat) * fx},
                    {chart.role("tax"), 0, vat * fx}};
                if (paidHere > 0) {
                    // A counter sale says what each method took; the rest is cash.
                    const QJsonObject methods = d.value(u"payments"_s).toObject();
                    double told = 0;
                    for (auto it = methods.begin(); it != methods.end() && told < paidHere; ++it) {
                        const double take = std::min(numberOf(it.value()), paidHere - told);
                        e.lines.push_back({chart.moneyAccount(it.key()), take * fx, 0});
                        told += take;
                    }
                    if (paidHere - told > 0.004)
                        e.lines.push_back({chart.moneyAccount(d.value(u"paymentMethod"_s).toString()), (paidHere - told) * fx, 0});
                    e.lines.push_back({chart.role("receivable"), 0, paidHere * fx, true});
                }
                const double cost = costOf(id, d.value(u"items"_s).toArray());
                e.lines.insert(e.lines.end(), {{chart.role("cogs"), cost, 0}, {chart.role("inventory"), 0, cost}});
            }
            post(e, isVoided(d));
        } else if (rec.collection == "/accounting/payments"
            && d.value(u"paymentMethod"_s).toString() != u"credit_note"_s) {
            // (A credit note's row moves no money: the return's own entry sets it off the
            // receivable.) A payment in a foreign currency is booked in taka at its rate.
            const double rate = numberOf(d.value(u"exchangeRate"_s));
            const double amount = numberOf(d.value(u"amount"_s)) * (rate > 0 ? rate : 1);
            std::string party = d.value(u"contactId"_s).toString().toStdString();
            bool out = d.value(u"paymentType"_s).toString() == u"payment"_s;
            if (const auto inv = m_records.find(d.value(u"invoiceId"_s).toString().toStdString()); inv != m_records.end()) {
                if (party.empty())
                    party = inv->second.body.value(u"contactId"_s).toString().toStdString();
                if (!d.contains(u"paymentType"_s))
                    out = inv->second.body.value(u"invoiceType"_s).toString() == u"purchase"_s;
            }
            head(e, d.value(u"paymentDate"_s), d.value(u"paymentNumber"_s).toString(), QJsonValue(QString::fromStdString(party)),
                out ? u"payment"_s : u"receipt"_s,
                (out ? u"Payment "_s : u"Receipt "_s) + d.value(u"paymentNumber"_s).toString());
            const std::string matched = matchedMovement(rec);
            const QString money = matched.empty()
                ? chart.moneyAccount(d.value(u"paymentMethod"_s).toString())
                : chart.bankCode(m_records.at(matched).body.value(u"bankAccountId"_s).toString().toStdString());
            if (out)
                e.lines = {{chart.role("payable"), amount, 0, true}, {money, 0, amount}};
            else
                e.lines = {{money, amount, 0}, {chart.role("receivable"), 0, amount, true}};
            post(e, isVoided(d));
        } else if (rec.collection == "/purchasing/grn" && isLive(d)) {
            const double total = numberOf(d.value(u"totalAmount"_s));
            const double paid = numberOf(d.value(u"paidAmount"_s));
            head(e, d.value(u"receivedDate"_s), d.value(u"grnNumber"_s).toString(), d.value(u"contactId"_s), u"purchase"_s,
                u"Goods received "_s + d.value(u"grnNumber"_s).toString());
            e.lines = {{chart.role("inventory"), total, 0}, {chart.role("payable"), 0, total, true},
                {chart.role("payable"), paid, 0, true}, {chart.role("bank"), 0, paid}};
            post(e, isVoided(d));
        } else if (rec.collection == "/purchasing/returns") {
            const double total = std::abs(numberOf(d.value(u"totalAmount"_s)));
            head(e, d.value(u"receivedDate"_s), d.value(u"grnNumber"_s).toString(), d.value(u"contactId"_s),
                u"purchase_return"_s, u"Purchase return "_s + d.value(u"grnNumber"_s).toString());
            e.lines = {{chart.role("payable"), total, 0, true}, {chart.role("inventory"), 0, total}};
            post(e, false);
        } else if (rec.collection == "/pos/return") {
            const QJsonArray items = d.value(u"items"_s).toArray();
            // In taka at the sale's rate, as the sale it takes back was booked (its cost is in
            // taka already).
            const double fx = takaRate(d);
            const double vat = returnedVat(d);
            const double refund = numberOf(d.value(u"refund"_s)) * fx;
            const double credit = numberOf(d.value(u"creditApplied"_s)) * fx;
            const double cost = costOf(id, items);
            head(e, d.value(u"returnedAt"_s), d.value(u"returnNumber"_s).toString(QString::fromStdString(id)),
                d.value(u"contactId"_s), u"sales_return"_s, u"Return of "_s + d.value(u"originalInvoiceNumber"_s).toString());
            e.lines = {{chart.role("sales"), refund - vat, 0}, {chart.role("tax"), vat, 0},
                // What went back in money leaves the account of the method it went back by.
                {chart.role("receivable"), 0, credit, true},
                {chart.moneyAccount(d.value(u"paymentMethod"_s).toString()), 0, refund - credit},
                {chart.role("inventory"), cost, 0}, {chart.role("cogs"), 0, cost}};
            post(e, false);
        } else if (rec.collection == "/accounting/expenses") {
            const double amount = numberOf(d.value(u"amount"_s));
            head(e, d.value(u"expenseDate"_s), d.value(u"expenseNumber"_s).toString(QString::fromStdString(id)), QJsonValue(),
                u"expense"_s, d.value(u"note"_s).toString(d.value(u"payee"_s).toString(u"Expense"_s)));
            e.lines = {{chart.codeOf(d.value(u"categoryAccountId"_s), "expense"), amount, 0},
                {chart.codeOf(d.value(u"paymentAccountId"_s), "cash"), 0, amount}};
            post(e, isVoided(d));
        } else if (rec.collection == "/banking/accounts") {
            const double opening = numberOf(d.value(u"openingBalance"_s));
            e.at = d.value(u"openingBalanceDate"_s).toString(u"2000-01-01"_s);
            e.date = bookDay(QJsonValue(e.at));
            e.number = u"OB-"_s + QString::fromStdString(id);
            e.kind = u"opening"_s;
            e.description = u"Opening balance "_s + d.value(u"name"_s).toString();
            e.lines = {{chart.bankCode(id), opening, 0}, {chart.role("capital"), 0, opening}};
            post(e, false);
        } else if (rec.collection == "/banking/transactions" && !d.contains(u"sourceKey"_s)) {
            // (A movement the server wrote for a posting of another document is that
            // document's entry.)
            const double in = numberOf(d.value(u"creditAmount"_s)), outAmount = numberOf(d.value(u"debitAmount"_s));
            const QString other = chart.codeOf(d.value(u"counterAccountId"_s), "cash");
            head(e, d.value(u"transactionDate"_s), d.value(u"reference"_s).toString(QString::fromStdString(id)), QJsonValue(),
                u"bank"_s, d.value(u"description"_s).toString());
            const auto matched = matchedOf.find(id);
            const double own = in - outAmount - (matched == matchedOf.end() ? 0.0 : matched->second);
            e.lines = {{chart.bankCode(d.value(u"bankAccountId"_s).toString().toStdString()), own, 0}, {other, 0, own}};
            post(e, false);
        } else if (rec.collection == "/accounting/journal-entries/transfer") {
            // Money moved between two of the company's own accounts.
            const double amount = numberOf(d.value(u"amount"_s));
            head(e, d.value(u"entryDate"_s), d.value(u"entryNumber"_s).toString(QString::fromStdString(id)), QJsonValue(),
                u"transfer"_s, d.value(u"description"_s).toString(u"Transfer"_s));
            e.lines = {{chart.codeOf(d.value(u"toAccountId"_s), "bank"), amount, 0},
                {chart.codeOf(d.value(u"fromAccountId"_s), "cash"), 0, amount}};
            post(e, isVoided(d));
        } else if (rec.collection == "/accounting/contacts") {
            const double opening = numberOf(d.value(u"openingBalance"_s));
            const bool supplier = d.value(u"contactType"_s).toString() == u"supplier"_s;
            e.at = u"2000-01-01"_s;
            e.date = QDate(2000, 1, 1);
            e.number = u"OB-"_s + QString::fromStdString(id);
            e.partyId = id;
            e.kind = u"opening"_s;
            e.description = u"Opening balance "_s + d.value(u"name"_s).toString();
            if (supplier)
                e.lines = {{chart.role("capital"), opening, 0}, {chart.role("payable"), 0, opening, true}};
            else
                e.lines = {{chart.role("receivable"), opening, 0, true}, {chart.role("capital"), 0, opening}};
            post(e, false);
        } else if (rec.collection == "/samity/loans/apply" && d.contains(u"disbursedDate"_s)
            && (d.value(u"status"_s).toString() == u"disbursed"_s || d.value(u"status"_s).toString() == u"closed"_s)) {
            // The principal handed to the member in cash.
            const double principal = numberOf(d.value(u"principal"_s));
            head(e, d.value(u"disbursedDate"_s), d.value(u"loanNo"_s).toString(QString::fromStdString(id)), QJsonValue(),
                u"loan_disbursement"_s, u"Loan disbursed "_s + d.value(u"loanNo"_s).toString());
            e.lines = {{chart.role("member_loans"), principal, 0}, {chart.role("cash"), 0, principal}};
            post(e, false);
        } else if (rec.collection == "/samity/loans/collect") {
            // A collection repays the principal and interest of the instalments it settles
            // (as the server split it; a collection with no split, in the loan's own
            // proportion of principal over the total payable); a fine is income as well.
            const auto loan = m_records.find(d.value(u"loanId"_s).toString().toStdString());
            if (loan == m_records.end())
                continue;
            const QJsonObject& l = loan->second.body;
            const double amount = numberOf(d.value(u"amount"_s));
            const double payable = numberOf(l.value(u"totalPayable"_s));
            const double principal = d.contains(u"principalPaid"_s)
                ? numberOf(d.value(u"principalPaid"_s))
                : bookRound(payable > 0 ? amount * numberOf(l.value(u"principal"_s)) / payable : amount);
            const double fine = numberOf(d.value(u"penalty"_s));
            head(e, d.value(u"txnDate"_s), l.value(u"loanNo"_s).toString() + u"/"_s + QString::fromStdString(id), QJsonValue(),
                u"loan_collection"_s, u"Loan collection "_s + l.value(u"loanNo"_s).toString());
            e.lines = {{chart.role("cash"), amount + fine, 0}, {chart.role("member_loans"), 0, principal},
                {chart.role("loan_income"), 0, amount - principal + fine}};
            post(e, false);
        } else if (rec.collection == "/samity/savings/accounts" || rec.collection == "/samity/savings/transactions") {
            // Members' savings are money the samity holds for them.
            const bool account = rec.collection == "/samity/savings/accounts";
            const bool out = !account && d.value(u"type"_s).toString() == u"withdraw"_s;
            const double amount = numberOf(d.value(account ? u"openingDeposit"_s : u"amount"_s)) * (out ? -1 : 1);
            head(e, d.value(account ? u"openedDate"_s : u"txnDate"_s),
                account ? d.value(u"accountNo"_s).toString() : QString::fromStdString(id), QJsonValue(),
                out ? u"savings_withdrawal"_s : u"savings_deposit"_s, (out ? u"Savings withdrawal"_s : u"Savings deposit"_s));
            e.lines = {{chart.role("cash"), amount, 0}, {chart.role("member_savings"), 0, amount}};
            post(e, false);
        } else if (rec.collection == "/ecommerce/orders" && d.value(u"status"_s).toString() == u"delivered"_s) {
            // An online order is a sale once delivered; paid, it is settled at once (cash
            // on delivery to cash, an online payment to the bank).
            const double total = numberOf(d.value(u"totalAmount"_s));
            QJsonValue when = d.value(u"deliveredAt"_s);
            if (when.toString().isEmpty())
                when = d.value(u"updatedAt"_s).toString().isEmpty() ? d.value(u"createdAt"_s) : d.value(u"updatedAt"_s);
            head(e, when, d.value(u"orderNumber"_s).toString(), QJsonValue(), u"sale"_s,
                u"Online order "_s + d.value(u"orderNumber"_s).toString());
            e.lines = {{chart.role("receivable"), total, 0}, {chart.role("sales"), 0, total}};
            if (d.value(u"paymentStatus"_s).toString() == u"paid"_s)
                e.lines.insert(e.lines.end(),
                    {{chart.moneyAccount(d.value(u"paymentMethod"_s).toString() == u"online"_s ? u"bank"_s : u"cash"_s), total, 0},
                        {chart.role("receivable"), 0, total}});
            const double cost = costOf(id, d.value(u"items"_s).toArray());
            e.lines.insert(e.lines.end(), {{chart.role("cogs"), cost, 0}, {chart.role("inventory"), 0, cost}});
            post(e, false);
        } else if (rec.collection == "/inventory/stock-movements" && d.value(u"movementType"_s).toString() == u"opening"_s) {
            // The stock a business already held when it began: its quantity at the cost
            // the movement names (the product's cost price when it names none) comes into
            // the books as the owner's, as a party's or a bank account's opening does.
            // (Every other movement is a document's, booked by that document's entry.)
            const auto product = m_records.find(d.value(u"productId"_s).toString().toStdString());
            const double unitCost = d.contains(u"unitCost"_s) || product == m_records.end()
                ? numberOf(d.value(u"unitCost"_s))
                : numberOf(product->second.body.value(u"costPrice"_s));
            const double value = bookRound(numberOf(d.value(u"quantity"_s)) * unitCost);
            head(e, d.value(u"movementDate"_s), d.value(u"referenceNo"_s).toString(QString::fromStdString(id)), QJsonValue(),
                u"opening_stock"_s, u"Opening stock "_s + d.value(u"productName"_s).toString());
            e.lines = {{chart.role("inventory"), value, 0}, {chart.role("capital"), 0, value}};
            post(e, false);
        } else if (rec.collection == "/inventory/stock-adjustments" && m_countNotes.count(id)) {
            // A count that found less than the stock held takes the shortfall out of the
            // stock into the cost of goods sold at a unit's cost of the count; a surplus
            // comes in the other way. (Only a count this server applied, which noted what
            // it changed.)
            const CountNote& note = m_countNotes.at(id);
            const QString day = d.value(u"adjustmentDate"_s).toString();
            head(e, QJsonValue(day.isEmpty() ? note.day : day), d.value(u"adjustmentNumber"_s).toString(QString::fromStdString(id)),
                QJsonValue(), u"stock_adjustment"_s, u"Stock count "_s + d.value(u"adjustmentNumber"_s).toString());
            e.lines = {{chart.role("inventory"), note.value, 0}, {chart.role("cogs"), 0, note.value}};
            post(e, false);
        } else if (rec.collection == "/accounting/journal-entries") {
            const QString status = d.value(u"status"_s).toString();
            if (status != u"posted"_s && status != u"voided"_s)
                continue;
            head(e, d.value(u"entryDate"_s), d.value(u"entryNumber"_s).toString(), QJsonValue(), u"journal"_s,
                d.value(u"description"_s).toString());
            for (const QJsonValue& v : d.value(u"lines"_s).toArray()) {
                const QJsonObject l = v.toObject();
                QString code = l.value(u"account"_s).toObject().value(u"code"_s).toString();
                if (code.isEmpty())
                    code = chart.codeOf(l.value(u"accountId"_s), "expense");
                e.lines.push_back({code, numberOf(l.value(u"debitAmount"_s)), numberOf(l.value(u"creditAmount"_s))});
            }
            post(e, status == u"voided"_s);
        }
    }
    bookPayroll(chart, post);
    // Within a day, in the order the documents were made: a payment or an expense carries
    // its day only, a sale its time as well, so their times' text does not order them (a
    // day alone sorts before every time of it, and the cash it pays out would leave before
    // the sales that brought it in).
    std::stable_sort(out.begin(), out.end(), [](const BookEntry& a, const BookEntry& b) {
        return a.date != b.date ? a.date < b.date : a.made < b.made;
    });
    return out;
}

// Pay: an approved payroll run books the month's salaries (its gross) as an expense,
// owed to the staff (the net), to the deductions withheld (provident fund, tax) and
// back from their advances (what the run recovered); its payment settles what is owed
// from cash or the bank. An advance paid out is money lent to the employee; a cancelled
// one came back. A reversed run, or a cancelled advance, keeps its entries and gets
// their reversal beside them.
void SyncStandIn::bookPayroll(const BookChart& chart, const std::function<void(BookEntry, bool)>& post) const
{
    const auto rowsOf = [this](const char* table) -> const std::map<std::string, QJsonObject>* {
        const auto it = m_rows.find(table);
        return it == m_rows.end() ? nullptr : &it->second;
    };
    const auto* items = rowsOf("hr_payroll_items");
    if (const auto* periods = rowsOf("hr_payroll_periods"))
        for (const auto& [id, p] : *periods) {
            const QString status = p.value(u"status"_s).toString();
            const QString approved = p.value(u"approvedDate"_s).toString();
            if (approved.isEmpty() || (status != u"approved"_s && status != u"paid"_s && status != u"reversed"_s))
                continue;
            const bool reversed = status == u"reversed"_s;
            double gross = 0, net = 0, withheld = 0, advance = 0;
            if (items)
                for (const auto& [iid, i] : *items) {
                    if (i.value(u"periodId"_s).toString() != QString::fromStdString(id))
                        continue;
                    gross += numberOf(i.value(u"grossSalary"_s));
                    net += numberOf(i.value(u"netSalary"_s));
                    withheld += numberOf(i.value(u"providentFund"_s)) + numberOf(i.value(u"incomeTax"_s));
                    advance += numberOf(i.value(u"advanceRecovery"_s));
                }
            // The month's salaries, on its last day (or the day approved, when earlier).
            const QDate monthEnd = QDate(p.value(u"year"_s).toInt(), p.value(u"month"_s).toInt(), 1).addMonths(1).addDays(-1);
            const QDate approvedDay = QDate::fromString(approved.left(10), Qt::ISODate);
            const QDate day = approvedDay.isValid() && approvedDay < monthEnd ? approvedDay : monthEnd;
            const QString number = u"PAY-%1-%2"_s.arg(p.value(u"year"_s).toInt()).arg(p.value(u"month"_s).toInt(), 2, 10, QLatin1Char('0'));
            BookEntry e;
            e.docId = id;
            e.at = day.toString(Qt::ISODate);
            e.date = day;
            e.number = number;
            e.kind = u"payroll"_s;
            e.made = m_rowMade.count("hr_payroll_periods/" + id) ? m_rowMade.at("hr_payroll_periods/" + id) : 0;
            e.description = u"Salaries "_s + number.mid(4);
            e.lines = {{chart.role("salary"), gross, 0}, {chart.role("salary_payable"), 0, net},
                {chart.role("withheld"), 0, withheld}, {chart.role("staff_advance"), 0, advance},
                {chart.role("salary_payable"), 0, gross - net - withheld - advance}}; // any other deduction stays owed
            post(e, reversed);
            const QString paid = p.value(u"paidDate"_s).toString();
            if (paid.isEmpty())
                continue;
            BookEntry pay;
            pay.docId = id;
            pay.at = paid;
            pay.date = bookDay(QJsonValue(paid));
            pay.number = number + u"-P"_s;
            pay.kind = u"payment"_s;
            // Paid when it was paid: after the day's sales made before it.
            pay.made = m_rowMade.count("hr_payroll_periods/" + id + "/paid") ? m_rowMade.at("hr_payroll_periods/" + id + "/paid") : e.made;
            pay.description = u"Salaries paid "_s + number.mid(4);
            pay.lines = {{chart.role("salary_payable"), net, 0}, {chart.moneyAccount(p.value(u"paymentMethod"_s).toString()), 0, net}};
            post(pay, reversed);
        }
    if (const auto* advances = rowsOf("employee_advances"))
        for (const auto& [id, a] : *advances) {
            const double amount = numberOf(a.value(u"amount"_s));
            BookEntry e;
            e.docId = id;
            e.at = a.value(u"advance_date"_s).toString(a.value(u"created_at"_s).toString());
            e.date = bookDay(QJsonValue(e.at));
            e.number = u"ADV-"_s + QString::fromStdString(id);
            e.kind = u"advance"_s;
            if (const auto made = m_rowMade.find("employee_advances/" + id); made != m_rowMade.end())
                e.made = made->second; // seeded as a row; one posted as a record takes the record's
            e.description = u"Salary advance"_s;
            e.lines = {{chart.role("staff_advance"), amount, 0},
                {chart.moneyAccount(a.value(u"payment_method"_s).toString()), 0, amount}};
            post(e, a.value(u"status"_s).toString() == u"cancelled"_s);
        }
}

namespace {

// The documents whose lines the books take out of stock at cost.
bool booksCostOfSales(const SyncStandIn::Record& rec)
{
    const QJsonObject& d = rec.body;
    if (rec.collection == "/accounting/invoices")
        return isLive(d) && d.value(u"invoiceType"_s).toString() != u"purchase"_s;
    if (rec.collection == "/ecommerce/orders")
        return d.value(u"status"_s).toString() == u"delivered"_s;
    return rec.collection == "/pos/return";
}

} // namespace

void SyncStandIn::keepBookedCosts(const std::string& productId, const QJsonObject& newBody)
{
    const auto product = m_records.find(productId);
    if (product == m_records.end() || product->second.collection != "/inventory/products" || !newBody.contains(u"costPrice"_s))
        return;
    const double was = numberOf(product->second.body.value(u"costPrice"_s));
    if (numberOf(newBody.value(u"costPrice"_s)) == was)
        return;
    const QString id = QString::fromStdString(productId);
    for (const auto& [docId, rec] : m_records) {
        if (!booksCostOfSales(rec))
            continue;
        for (const QJsonValue& v : rec.body.value(u"items"_s).toArray())
            if (v.toObject().value(u"productId"_s).toString() == id) {
                m_bookedCosts[docId].emplace(productId, was); // a cost kept before stays
                break;
            }
    }
}

double SyncStandIn::bookedUnitCost(const std::string& docId, const QJsonObject& line) const
{
    const std::string productId = line.value(u"productId"_s).toString().toStdString();
    if (const auto doc = m_bookedCosts.find(docId); doc != m_bookedCosts.end())
        if (const auto kept = doc->second.find(productId); kept != doc->second.end())
            return kept->second;
    const auto product = m_records.find(productId);
    return product == m_records.end() ? 0.0 : numberOf(product->second.body.value(u"costPrice"_s));
}

bool SyncStandIn::voidedDocument(const BookEntry& e) const
{
    const auto doc = m_records.find(e.docId);
    return doc != m_records.end() && isVoided(doc->second.body);
}

std::map<std::string, SyncStandIn::ContactTotals> SyncStandIn::partyTotals() const
{
    const BookChart chart = bookChart();
    const QString receivable = chart.role("receivable");
    std::map<std::string, ContactTotals> out;
    // A document the server holds without its date still counts in what its party owes.
    for (const BookEntry& e : bookEntries(chart, true)) {
        if (e.partyId.empty())
            continue;
        const auto doc = m_records.find(e.docId);
        const bool voided = voidedDocument(e);
        ContactTotals& t = out[e.partyId];
        for (const BookLine& l : e.lines) {
            if (!l.party)
                continue;
            // The due as the party's kind reads it: what a customer owes the shop (its
            // receivable's debits), what the shop owes a supplier (its payable's credits).
            const double owed = l.code == receivable ? l.debit - l.credit : l.credit - l.debit;
            if (e.kind == u"opening"_s && e.docId == e.partyId)
                t.opening += owed;
            else if (!voided && owed > 0)
                t.invoiced += owed;
            else if (!voided)
                t.paid -= owed;
        }
        if (!voided && doc != m_records.end() && doc->second.collection == "/accounting/invoices" && e.kind != u"reversal"_s)
            ++t.count;
    }
    return out;
}

std::optional<ScriptedResponse> SyncStandIn::bookReport(
    const std::string& name, const std::multimap<std::string, std::string>& query) const
{
    auto q = [&](const std::string& k) {
        auto it = query.find(k);
        return it == query.end() ? QString() : QUrl::fromPercentEncoding(QByteArray::fromStdString(it->second));
    };
    const QDate asOf = QDate::fromString(q("asOfDate").isEmpty() ? q("toDate") : q("asOfDate"), Qt::ISODate);
    const QDate to = asOf.isValid() ? asOf : QDate(9999, 12, 31);
    const QDate fromAsked = QDate::fromString(q("fromDate"), Qt::ISODate);
    const QDate from = fromAsked.isValid() ? fromAsked : QDate(1, 1, 1);
    const BookChart chart = bookChart();
    const std::vector<BookEntry> entries = bookEntries(chart);
    const auto account = [&](const QString& code) {
        const auto it = chart.accounts.find(code);
        return it == chart.accounts.end() ? BookAccount{code, code, {}, u"asset"_s, {}} : it->second;
    };
    const auto partyName = [&](const std::string& id, bool bengali) {
        const auto it = m_records.find(id);
        if (it == m_records.end())
            return QString();
        const QString bn = it->second.body.value(u"nameBn"_s).toString();
        return bengali && !bn.isEmpty() ? bn : it->second.body.value(u"name"_s).toString();
    };
    const auto partyBin = [&](const std::string& id) -> QJsonValue {
        const auto it = m_records.find(id);
        if (it == m_records.end())
            return QJsonValue();
        for (const QString& k : {u"binNumber"_s, u"bin"_s, u"vatRegistrationNo"_s})
            if (!it->second.body.value(k).toString().isEmpty())
                return it->second.body.value(k);
        return QJsonValue();
    };
    // Every account's debit less credit over the entries of [a, b].
    const auto balances = [&](QDate a, QDate b) {
        std::map<QString, double> out;
        for (const BookEntry& e : entries)
            if (e.date >= a && e.date <= b)
                for (const BookLine& l : e.lines)
                    out[l.code] += l.debit - l.credit;
        return out;
    };
    const auto plType = [&](const BookAccount& a) {
        if (a.subtype == u"cogs"_s || a.type == u"cost_of_goods_sold"_s)
            return u"cost_of_goods_sold"_s;
        return a.type;
    };
    // The VAT forms are in taka, as the books take an invoice in a foreign currency: at its rate.
    const auto takaOf = [](const QJsonObject& b, const QString& key) { return numberOf(b.value(key)) * takaRate(b); };
    const auto takaVatOf = [](const QJsonObject& b) { return bookRound(statedVat(b) * takaRate(b)); };
    QJsonObject d;
    if (name == "trial-balance") {
        QJsonArray rows;
        double debit = 0, credit = 0;
        for (const auto& [code, b] : balances(QDate(1, 1, 1), to)) {
            if (std::abs(b) < 0.005)
                continue;
            const BookAccount a = account(code);
            rows.append(QJsonObject{{u"code"_s, code}, {u"name"_s, a.name}, {u"nameBn"_s, a.nameBn},
                {u"accountType"_s, a.type}, {u"debit"_s, b > 0 ? bookRound(b) : 0.0},
                {u"credit"_s, b < 0 ? bookRound(-b) : 0.0}, {u"balance"_s, bookRound(b)}});
            (b > 0 ? debit : credit) += std::abs(b);
        }
        d = {{u"rows"_s, rows}, {u"totalDebit"_s, bookRound(debit)}, {u"totalCredit"_s, bookRound(credit)},
            {u"isBalanced"_s, std::abs(debit - credit) < 0.01}};
    } else if (name == "profit-loss") {
        QJsonArray rows;
        double revenue = 0, cogs = 0, expenses = 0;
        for (const auto& [code, b] : balances(from, to)) {
            const BookAccount a = account(code);
            const QString type = plType(a);
            if (type != u"revenue"_s && type != u"expense"_s && type != u"cost_of_goods_sold"_s)
                continue;
            const double amount = bookRound(type == u"revenue"_s ? -b : b);
            if (amount == 0)
                continue;
            (type == u"revenue"_s ? revenue : type == u"expense"_s ? expenses : cogs) += amount;
            rows.append(QJsonObject{{u"code"_s, code}, {u"accountType"_s, type}, {u"name"_s, a.name},
                {u"nameBn"_s, a.nameBn}, {u"amount"_s, amount}});
        }
        d = {{u"rows"_s, rows}, {u"revenue"_s, bookRound(revenue)}, {u"cogs"_s, bookRound(cogs)},
            {u"expenses"_s, bookRound(expenses)}, {u"grossProfit"_s, bookRound(revenue - cogs)},
            {u"netProfit"_s, bookRound(revenue - cogs - expenses)}};
    } else if (name == "balance-sheet") {
        QJsonArray rows;
        double assets = 0, liabilities = 0, equity = 0, profit = 0;
        for (const auto& [code, b] : balances(QDate(1, 1, 1), to)) {
            const BookAccount a = account(code);
            if (a.type == u"revenue"_s || a.type == u"expense"_s || a.type == u"cost_of_goods_sold"_s) {
                profit -= b;
                continue;
            }
            if (std::abs(b) < 0.005)
                continue;
            const bool debitNormal = a.type == u"asset"_s;
            if (a.type == u"asset"_s || a.type == u"contra_asset"_s)
                assets += b;
            else if (a.type == u"liability"_s)
                liabilities -= b;
            else
                equity -= b;
            rows.append(QJsonObject{{u"code"_s, code}, {u"accountType"_s, a.type},
                {u"normalBalance"_s, debitNormal ? u"debit"_s : u"credit"_s}, {u"name"_s, a.name}, {u"nameBn"_s, a.nameBn},
                {u"balance"_s, bookRound(b)}});
        }
        if (std::abs(profit) >= 0.005)
            rows.append(QJsonObject{{u"accountType"_s, u"equity"_s}, {u"normalBalance"_s, u"credit"_s},
                {u"name"_s, u"Current profit"_s}, {u"nameBn"_s, u"চলতি মুনাফা"_s}, {u"balance"_s, bookRound(-profit)}});
        equity += profit;
        d = {{u"rows"_s, rows}, {u"assets"_s, bookRound(assets)}, {u"liabilities"_s, bookRound(liabilities)},
            {u"equity"_s, bookRound(equity)}, {u"isBalanced"_s, std::abs(assets - liabilities - equity) < 0.01}};
    } else if (name == "cash-book" || name == "general-ledger" || name.compare(0, 13, "party-ledger/") == 0) {
        const bool party = name.compare(0, 13, "party-ledger/") == 0;
        const bool cashBook = name == "cash-book";
        const std::string partyId = party ? QUrl::fromPercentEncoding(QByteArray::fromStdString(name.substr(13))).toStdString() : std::string();
        QString code;
        if (cashBook)
            code = q("accountCode").isEmpty() ? chart.role("cash") : q("accountCode");
        else if (!party)
            code = chart.codeOf(QJsonValue(q("accountId")), "cash");
        const auto counts = [&](const BookEntry& e, const BookLine& l) {
            return party ? l.party && e.partyId == partyId : l.code == code;
        };
        double opening = 0, in = 0, outSum = 0;
        QJsonArray lines;
        for (const BookEntry& e : entries) {
            if (e.date > to)
                continue;
            double debit = 0, credit = 0;
            for (const BookLine& l : e.lines)
                if (counts(e, l)) {
                    debit += l.debit;
                    credit += l.credit;
                }
            if (debit == 0 && credit == 0)
                continue;
            if (e.date < from) {
                opening += debit - credit;
                continue;
            }
            in += debit;
            outSum += credit;
            const double running = bookRound(opening + in - outSum);
            if (cashBook)
                lines.append(QJsonObject{{u"date"_s, e.at}, {u"voucherNo"_s, e.number}, {u"description"_s, e.description},
                    {u"debit"_s, bookRound(debit)}, {u"credit"_s, bookRound(credit)}, {u"balance"_s, running}});
            else
                lines.append(QJsonObject{{u"entryDate"_s, e.at}, {u"entryNumber"_s, e.number},
                    {u"lineDescription"_s, e.description}, {u"debitAmount"_s, bookRound(debit)},
                    {u"creditAmount"_s, bookRound(credit)}, {u"runningBalance"_s, running}});
        }
        d = {{u"opening"_s, bookRound(opening)}, {u"lines"_s, lines}};
        if (cashBook) {
            d.insert(u"accountCode"_s, code);
            d.insert(u"totalIn"_s, bookRound(in));
            d.insert(u"totalOut"_s, bookRound(outSum));
        }
        d.insert(u"closing"_s, bookRound(opening + in - outSum));
    } else if (name == "day-book") {
        QJsonArray rows;
        double total = 0;
        for (const BookEntry& e : entries) {
            if (e.date < from || e.date > to)
                continue;
            total += e.amount();
            const QString party = partyName(e.partyId, true);
            rows.append(QJsonObject{{u"voucherNo"_s, e.number}, {u"date"_s, e.at}, {u"type"_s, e.kind},
                {u"party"_s, party.isEmpty() ? QJsonValue() : QJsonValue(party)}, {u"description"_s, e.description},
                {u"amount"_s, e.amount()}});
        }
        d = {{u"rows"_s, rows}, {u"total"_s, bookRound(total)}, {u"count"_s, int(rows.size())}, {u"truncated"_s, false},
            {u"rowLimit"_s, 500}};
    } else if (name == "vat-return" || name == "mushak-6-1" || name == "mushak-6-2" || name == "sales-register"
        || name == "purchase-register") {
        // The invoices of the period, oldest first.
        std::vector<const Record*> invoices;
        for (const auto& [id, rec] : m_records)
            if (rec.collection == "/accounting/invoices" && isLive(rec.body) && !isVoided(rec.body)) {
                const QDate day = bookDay(rec.body.value(u"invoiceDate"_s));
                if (day >= from && day <= to)
                    invoices.push_back(&rec);
            }
        std::stable_sort(invoices.begin(), invoices.end(), [](const Record* a, const Record* b) {
            return companyTime(a->body.value(u"invoiceDate"_s)) < companyTime(b->body.value(u"invoiceDate"_s));
        });
        const auto isPurchase = [](const Record* r) { return r->body.value(u"invoiceType"_s).toString() == u"purchase"_s; };
        if (name == "sales-register" || name == "purchase-register") {
            const bool purchases = name == "purchase-register";
            QJsonArray rows;
            double total = 0;
            for (const Record* r : invoices) {
                if (isPurchase(r) != purchases)
                    continue;
                const double amount = bookRound(takaOf(r->body, u"totalAmount"_s)); // in taka, as the books
                total += amount;
                const QString party = partyName(r->body.value(u"contactId"_s).toString().toStdString(), true);
                rows.append(QJsonObject{{u"voucherNo"_s, r->body.value(u"invoiceNumber"_s)},
                    {u"invoiceNumber"_s, r->body.value(u"invoiceNumber"_s)}, {u"date"_s, companyTime(r->body.value(u"invoiceDate"_s))},
                    {u"type"_s, purchases ? u"purchase"_s : u"sale"_s},
                    {u"party"_s, party.isEmpty() ? QJsonValue() : QJsonValue(party)},
                    {u"status"_s, r->body.value(u"status"_s)}, {u"amount"_s, amount}});
            }
            d = {{u"rows"_s, rows}, {u"total"_s, bookRound(total)}, {u"count"_s, int(rows.size())}, {u"truncated"_s, false},
                {u"rowLimit"_s, 500}};
        } else if (name == "vat-return") {
            // The returns of the period, by the sale they take back: what they took back
            // comes off that sale's figures (its VAT by the VAT its lines bore, its taxable
            // value by the rest of the refund), as their entries take it off the VAT and
            // sales accounts on the day they were made. A return of a sale of an earlier
            // period is a row of its own, its figures negative; one after the period
            // is a later period's. So the output VAT is what the VAT account took in.
            struct TakenBack {
                const QJsonObject* ret;
                double vat, value;
            };
            std::map<QString, std::vector<TakenBack>> returnsOf;
            for (const auto& [id, rec] : m_records)
                if (rec.collection == "/pos/return") {
                    const QDate day = bookDay(rec.body.value(u"returnedAt"_s));
                    if (day >= from && day <= to)
                        returnsOf[rec.body.value(u"originalInvoiceNumber"_s).toString()].push_back(
                            {&rec.body, returnedVat(rec.body), bookRound(numberOf(rec.body.value(u"refund"_s)) * takaRate(rec.body))});
                }
            QJsonArray sales, purchases;
            double output = 0, input = 0;
            for (const Record* r : invoices) {
                const QJsonObject& b = r->body;
                const std::string party = b.value(u"contactId"_s).toString().toStdString();
                double vat = takaVatOf(b);
                if (isPurchase(r)) {
                    input += vat;
                    purchases.append(QJsonObject{{u"invoiceNumber"_s, b.value(u"invoiceNumber"_s)},
                        {u"invoiceDate"_s, companyTime(b.value(u"invoiceDate"_s))}, {u"vendorName"_s, partyName(party, false)},
                        {u"vendorNameBn"_s, partyName(party, true)}, {u"vendorBin"_s, partyBin(party)},
                        {u"subtotal"_s, bookRound(takaOf(b, u"subtotal"_s))}, {u"inputVat"_s, vat},
                        {u"totalAmount"_s, bookRound(takaOf(b, u"totalAmount"_s))}});
                } else {
                    double value = 0;
                    if (const auto taken = returnsOf.find(b.value(u"invoiceNumber"_s).toString()); taken != returnsOf.end()) {
                        for (const TakenBack& t : taken->second) {
                            vat -= t.vat;
                            value += t.value;
                        }
                        returnsOf.erase(taken);
                    }
                    vat = bookRound(vat);
                    output += vat;
                    sales.append(QJsonObject{{u"invoiceNumber"_s, b.value(u"invoiceNumber"_s)},
                        {u"invoiceDate"_s, companyTime(b.value(u"invoiceDate"_s))}, {u"customerName"_s, partyName(party, false)},
                        {u"customerNameBn"_s, partyName(party, true)}, {u"customerBin"_s, partyBin(party)},
                        {u"subtotal"_s, bookRound(bookRound(takaOf(b, u"subtotal"_s)) - (value - (takaVatOf(b) - vat)))},
                        {u"discountAmount"_s, bookRound(takaOf(b, u"discountAmount"_s))}, {u"outputVat"_s, vat},
                        {u"totalAmount"_s, bookRound(bookRound(takaOf(b, u"totalAmount"_s)) - value)}});
                }
            }
            // Returns of sales outside the period, in the order they were made.
            std::vector<TakenBack> earlier;
            for (const auto& [number, taken] : returnsOf)
                earlier.insert(earlier.end(), taken.begin(), taken.end());
            std::stable_sort(earlier.begin(), earlier.end(), [](const TakenBack& a, const TakenBack& b) {
                return companyTime(a.ret->value(u"returnedAt"_s)) < companyTime(b.ret->value(u"returnedAt"_s));
            });
            for (const TakenBack& t : earlier) {
                const std::string party = t.ret->value(u"contactId"_s).toString().toStdString();
                output -= t.vat;
                sales.append(QJsonObject{{u"invoiceNumber"_s, t.ret->value(u"originalInvoiceNumber"_s)},
                    {u"invoiceDate"_s, companyTime(t.ret->value(u"returnedAt"_s))}, {u"customerName"_s, partyName(party, false)},
                    {u"customerNameBn"_s, partyName(party, true)}, {u"customerBin"_s, partyBin(party)},
                    {u"subtotal"_s, bookRound(t.vat - t.value)}, {u"discountAmount"_s, 0.0}, {u"outputVat"_s, bookRound(-t.vat)},
                    {u"totalAmount"_s, bookRound(-t.value)}});
            }
            d = {{u"salesRows"_s, sales}, {u"purchaseRows"_s, purchases}, {u"totalOutputVat"_s, bookRound(output)},
                {u"totalInputVat"_s, bookRound(input)}, {u"netVatPayable"_s, bookRound(output - input)}};
        } else {
            const bool purchases = name == "mushak-6-1";
            const QString vatKey = purchases ? u"inputVat"_s : u"outputVat"_s;
            QJsonArray rows;
            double net = 0, vatSum = 0, total = 0;
            for (const Record* r : invoices) {
                if (isPurchase(r) != purchases)
                    continue;
                const QJsonObject& b = r->body;
                const std::string party = b.value(u"contactId"_s).toString().toStdString();
                const double vat = takaVatOf(b);
                const double amount = bookRound(takaOf(b, u"totalAmount"_s));
                const double taxable = bookRound(takaOf(b, u"subtotal"_s) - takaOf(b, u"discountAmount"_s));
                net += taxable;
                vatSum += vat;
                total += amount;
                QJsonObject row{{u"serial"_s, int(rows.size()) + 1}, {u"invoiceNumber"_s, b.value(u"invoiceNumber"_s)},
                    {u"invoiceDate"_s, companyTime(b.value(u"invoiceDate"_s))}, {u"netTaxable"_s, taxable}, {vatKey, vat},
                    {u"totalAmount"_s, amount}};
                row.insert(purchases ? u"vendorName"_s : u"customerName"_s, partyName(party, true));
                row.insert(purchases ? u"vendorBin"_s : u"customerBin"_s, partyBin(party));
                rows.append(row);
            }
            d = {{u"rows"_s, rows},
                {u"totals"_s, QJsonObject{{u"netTaxable"_s, bookRound(net)}, {vatKey, bookRound(vatSum)},
                                  {u"totalAmount"_s, bookRound(total)}}}};
        }
    } else if (name.compare(0, 11, "mushak-6-3/") == 0) {
        std::string rest = name.substr(11);
        const bool vds = rest.size() > 4 && rest.compare(rest.size() - 4, 4, "/vds") == 0;
        if (vds)
            rest = rest.substr(0, rest.size() - 4);
        const std::string invoiceId = QUrl::fromPercentEncoding(QByteArray::fromStdString(rest)).toStdString();
        const auto inv = m_records.find(invoiceId);
        if (inv == m_records.end() || inv->second.collection != "/accounting/invoices")
            return ScriptedResponse::json(404, QJsonObject{{u"message"_s, u"invoice not found"_s}});
        const QJsonObject& b = inv->second.body;
        // The VAT invoice is in taka, as the VAT return and the books take the same sale: a
        // sale in a foreign currency at its rate.
        const double fx = takaRate(b);
        QJsonArray items;
        int n = 0;
        for (const QJsonValue& v : b.value(u"items"_s).toArray()) {
            const QJsonObject l = v.toObject();
            const double qty = numberOf(l.value(u"quantity"_s)), price = numberOf(l.value(u"unitPrice"_s));
            const double pct = numberOf(l.value(u"discountPct"_s)), rate = numberOf(l.value(u"vatRate"_s));
            // In the four-decimal steps the invoice's own total was worked out in.
            const double lineTotal = Rounding::halfUp(splitVatLine({qty, price, pct, rate}).total * fx, 2);
            items.append(QJsonObject{{u"lineNumber"_s, ++n}, {u"description"_s, l.value(u"description"_s)},
                {u"descriptionBn"_s, l.value(u"productName"_s).toString()}, {u"quantity"_s, qty},
                {u"unitPrice"_s, Rounding::halfUp(price * fx, 4)}, {u"discountPct"_s, pct}, {u"vatRate"_s, rate},
                {u"lineTotal"_s, lineTotal}});
        }
        const double vat = takaVatOf(b);
        const double total = bookRound(takaOf(b, u"totalAmount"_s));
        // Withholding at source takes half the VAT off what the buyer pays.
        const double withheld = vds ? bookRound(vat / 2) : 0;
        const QJsonObject settings = m_settings;
        const std::string party = b.value(u"contactId"_s).toString().toStdString();
        const auto setting = [&](const QString& key, const QString& fallback) {
            const QString v = settings.value(key).toString();
            return v.isEmpty() ? fallback : v;
        };
        QString buyerAddress;
        if (const auto c = m_records.find(party); c != m_records.end())
            buyerAddress = c->second.body.value(u"address"_s).toString();
        // The seller is the company of the business profile, under the name its own
        // invoices and receipts print.
        const QString company = setting(u"name"_s, u"ব্রোভান ডেমো দোকান"_s);
        d = {{u"sellerNameBn"_s, setting(u"nameBn"_s, company)}, {u"sellerName"_s, company},
            {u"sellerBin"_s, setting(u"binNumber"_s, u"000123456-0101"_s)},
            {u"sellerTin"_s, setting(u"tinNumber"_s, u"123456789012"_s)},
            {u"sellerAddress"_s, setting(u"address"_s, u"১২ মতিঝিল, ঢাকা ১০০০"_s)},
            {u"buyerNameBn"_s, partyName(party, true)}, {u"buyerName"_s, partyName(party, false)},
            {u"buyerBin"_s, partyBin(party)}, {u"buyerAddress"_s, buyerAddress},
            {u"invoiceNumber"_s, b.value(u"invoiceNumber"_s)}, {u"invoiceDate"_s, companyTime(b.value(u"invoiceDate"_s))},
            {u"items"_s, items}, {u"subtotal"_s, bookRound(takaOf(b, u"subtotal"_s))},
            {u"discountAmount"_s, bookRound(takaOf(b, u"discountAmount"_s))}, {u"vatAmount"_s, vat},
            {u"vdsAmount"_s, withheld}, {u"totalAmount"_s, bookRound(total - withheld)}};
    } else if (name == "dashboard-full" || name == "dashboard-summary") {
        // The first screen's figures, read from the same books as the reports.
        const QDate today = companyToday(t_bookZone);
        const std::map<QString, double> now = balances(QDate(1, 1, 1), today);
        const auto sumOf = [&](const std::function<bool(const BookAccount&)>& which) {
            double total = 0;
            for (const auto& [code, b] : now)
                if (which(account(code)))
                    total += b;
            return bookRound(total);
        };
        const auto isBank = [](const BookAccount& a) { return a.subtype == u"bank"_s || a.subtype == u"mobile_banking"_s; };
        const double bank = sumOf(isBank);
        if (name == "dashboard-summary")
            return ScriptedResponse::json(QJsonObject{{u"data"_s, QJsonObject{{u"bankBalance"_s, bank}}}});
        const double cash = sumOf([](const BookAccount& a) { return a.subtype == u"cash"_s; });
        const auto monthFigures = [&](QDate first) {
            double revenue = 0, costs = 0;
            for (const auto& [code, b] : balances(first, first.addMonths(1).addDays(-1))) {
                const QString type = plType(account(code));
                if (type == u"revenue"_s)
                    revenue -= b;
                else if (type == u"expense"_s || type == u"cost_of_goods_sold"_s)
                    costs += b;
            }
            return std::make_pair(bookRound(revenue), bookRound(costs));
        };
        const QDate thisMonth(today.year(), today.month(), 1);
        QJsonArray trend;
        for (int back = 5; back >= 0; --back) {
            const QDate m = thisMonth.addMonths(-back);
            const auto [revenue, costs] = monthFigures(m);
            trend.append(QJsonObject{{u"month"_s, m.toString(u"yyyy-MM"_s)}, {u"revenue"_s, revenue}, {u"expenses"_s, costs}});
        }
        const auto [revenue, costs] = monthFigures(thisMonth);
        // Today: the day's sales less what the day's returns took back (as the Z report
        // gives them), and the money the day's sales and receipts brought in less what the
        // day's returns paid back out of it. A voided document is no sale and brought no
        // money: its entry and its reversal both stand in the journal, and the day's
        // figures take neither (the reversal's lines are not of the kinds counted here).
        std::set<std::string> voided;
        for (const BookEntry& e : entries)
            if (e.kind == u"reversal"_s && !e.docId.empty())
                voided.insert(e.docId);
        double sales = 0, collection = 0;
        for (const BookEntry& e : entries) {
            if (e.date != today || voided.count(e.docId))
                continue;
            if (e.kind == u"sale"_s)
                sales += e.lines.front().debit;
            if (e.kind == u"sales_return"_s && e.lines.size() >= 2)
                sales -= e.lines[0].debit + e.lines[1].debit; // its sales and VAT lines: the refund
            if (e.kind == u"sale"_s || e.kind == u"receipt"_s || e.kind == u"sales_return"_s)
                for (const BookLine& l : e.lines) {
                    const BookAccount a = account(l.code);
                    if (a.subtype == u"cash"_s || isBank(a))
                        collection += l.debit - (e.kind == u"sales_return"_s ? l.credit : 0.0);
                }
        }
        int overdue = 0;
        double overdueAmount = 0;
        std::vector<std::pair<std::string, const QJsonObject*>> invoices;
        for (const auto& [id, rec] : m_records)
            if (rec.collection == "/accounting/invoices" && rec.body.value(u"invoiceType"_s).toString() != u"purchase"_s
                && isLive(rec.body) && !isVoided(rec.body))
                invoices.emplace_back(id, &rec.body);
        std::sort(invoices.begin(), invoices.end(), [](const auto& a, const auto& b) { return idOrdinal(a.first) > idOrdinal(b.first); });
        QJsonArray recent;
        for (const auto& [id, b] : invoices) {
            const double total = numberOf(b->value(u"totalAmount"_s));
            const double owed = total - numberOf(b->value(u"paidAmount"_s));
            if (owed > 0.005 && b->value(u"status"_s).toString() == u"overdue"_s) {
                ++overdue;
                overdueAmount += owed * takaRate(*b); // in taka, as the dashboard's other sums
            }
            // Listed in taka too: the screen shows these totals with the taka sign.
            if (recent.size() < 5)
                recent.append(QJsonObject{{u"id"_s, QString::fromStdString(id)}, {u"invoiceNumber"_s, b->value(u"invoiceNumber"_s)},
                    {u"totalAmount"_s, bookRound(total * takaRate(*b))}, {u"status"_s, b->value(u"status"_s)},
                    {u"contact"_s, QJsonObject{{u"name"_s, partyName(b->value(u"contactId"_s).toString().toStdString(), true)}}}});
        }
        d = {{u"arBalance"_s, sumOf([](const BookAccount& a) { return a.subtype == u"receivable"_s; })},
            {u"apBalance"_s, -sumOf([](const BookAccount& a) { return a.subtype == u"payable"_s; })},
            {u"cashBalance"_s, bookRound(cash + bank)}, {u"revenue"_s, revenue}, {u"expenses"_s, costs},
            {u"netProfit"_s, bookRound(revenue - costs)},
            {u"today"_s, QJsonObject{{u"sales"_s, bookRound(sales)}, {u"collection"_s, bookRound(collection)}}},
            {u"overdueCount"_s, overdue}, {u"overdueAmount"_s, bookRound(overdueAmount)}, {u"pendingLeaveCount"_s, 0},
            {u"trendData"_s, trend}, {u"recentInvoices"_s, recent}};
    } else if (name == "ar-aging" || name == "ap-aging") {
        // What each party owes (or is owed) today, by how long past due: its due is set
        // against its invoices newest first (a payment on account settles the oldest), an
        // invoice's age counted from its due date (else its date); what is left beyond
        // its invoices (an opening balance) is the oldest. The due is in taka, as the
        // books hold it, so an invoice in a foreign currency is set against it at its rate.
        const bool ar = name == "ar-aging";
        const QDate today = companyToday(t_bookZone);
        std::map<std::string, std::vector<std::pair<QDate, double>>> invoicesOf;
        for (const auto& [id, rec] : m_records) {
            const QJsonObject& b = rec.body;
            if (rec.collection != "/accounting/invoices" || !isLive(b) || isVoided(b)
                || (b.value(u"invoiceType"_s).toString() == u"purchase"_s) == ar)
                continue;
            const QJsonValue due = b.value(u"dueDate"_s).toString().isEmpty() ? b.value(u"invoiceDate"_s) : b.value(u"dueDate"_s);
            invoicesOf[b.value(u"contactId"_s).toString().toStdString()].emplace_back(bookDay(due), numberOf(b.value(u"totalAmount"_s)) * takaRate(b));
        }
        static const QString keys[] = {u"current"_s, u"days1to30"_s, u"days31to60"_s, u"days61to90"_s, u"over90"_s};
        double totals[6] = {0, 0, 0, 0, 0, 0};
        QJsonArray rows;
        for (const auto& [party, t] : partyTotals()) {
            const auto c = m_records.find(party);
            const QString kind = c == m_records.end() ? QString() : c->second.body.value(u"contactType"_s).toString();
            const bool supplier = kind == u"supplier"_s || kind == u"vendor"_s;
            double left = bookRound(t.opening + t.invoiced - t.paid);
            if (supplier == ar || left <= 0.004)
                continue;
            auto invoices = invoicesOf[party];
            std::sort(invoices.begin(), invoices.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            double bucket[5] = {0, 0, 0, 0, 0};
            for (const auto& [due, amount] : invoices) {
                const double take = std::min(left, amount);
                const qint64 late = due.isValid() ? due.daysTo(today) : 0;
                bucket[late <= 0 ? 0 : late <= 30 ? 1 : late <= 60 ? 2 : late <= 90 ? 3 : 4] += take;
                left = bookRound(left - take);
                if (left <= 0.004)
                    break;
            }
            bucket[4] += std::max(0.0, left);
            QJsonObject row{{u"nameBn"_s, partyName(party, true)}, {u"name"_s, partyName(party, false)}};
            double total = 0;
            for (int k = 0; k < 5; ++k) {
                row.insert(keys[k], bookRound(bucket[k]));
                total += bucket[k];
                totals[k] += bucket[k];
            }
            row.insert(u"total"_s, bookRound(total));
            totals[5] += total;
            rows.append(row);
        }
        QJsonObject sums{{u"total"_s, bookRound(totals[5])}};
        for (int k = 0; k < 5; ++k)
            sums.insert(keys[k], bookRound(totals[k]));
        d = {{u"rows"_s, rows}, {u"totals"_s, sums}};
    } else if (name == "top-customers") {
        // The period's sales to each named customer in taka (a sale in a foreign currency at
        // its rate), the largest first.
        std::map<std::string, std::pair<int, double>> byCustomer;
        for (const auto& [id, rec] : m_records) {
            const QJsonObject& b = rec.body;
            const QDate day = bookDay(b.value(u"invoiceDate"_s));
            const std::string party = b.value(u"contactId"_s).toString().toStdString();
            if (rec.collection != "/accounting/invoices" || !isLive(b) || isVoided(b) || party.empty()
                || b.value(u"invoiceType"_s).toString() == u"purchase"_s || !day.isValid() || day < from || day > to)
                continue;
            auto& [count, revenue] = byCustomer[party];
            ++count;
            revenue += numberOf(b.value(u"totalAmount"_s)) * takaRate(b);
        }
        std::vector<std::pair<std::string, std::pair<int, double>>> ranked(byCustomer.begin(), byCustomer.end());
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second.second > b.second.second; });
        QJsonArray rows;
        double total = 0;
        for (const auto& [party, figures] : ranked) {
            rows.append(QJsonObject{{u"customer"_s, partyName(party, true)}, {u"invoiceCount"_s, figures.first},
                {u"revenue"_s, bookRound(figures.second)}});
            total += figures.second;
        }
        d = {{u"rows"_s, rows}, {u"total"_s, bookRound(total)}, {u"count"_s, int(rows.size())}};
    } else if (name == "cash-flow") {
        // The period's money in and out (cash, bank and wallets), by what the other side
        // of each entry is: a fixed asset is investing, capital or a loan financing, the
        // rest operating.
        double operating = 0, investing = 0, financing = 0;
        const auto isMoney = [](const BookAccount& a) {
            return a.subtype == u"cash"_s || a.subtype == u"bank"_s || a.subtype == u"mobile_banking"_s;
        };
        for (const BookEntry& e : entries) {
            if (e.date < from || e.date > to)
                continue;
            double money = 0;
            bool invest = false, finance = false;
            for (const BookLine& l : e.lines) {
                const BookAccount a = account(l.code);
                if (isMoney(a)) {
                    money += l.debit - l.credit;
                    continue;
                }
                invest = invest || a.subtype == u"fixed_asset"_s;
                finance = finance || a.type == u"equity"_s || a.subtype == u"loan"_s;
            }
            (invest ? investing : finance ? financing : operating) += money;
        }
        d = {{u"operating"_s, bookRound(operating)}, {u"investing"_s, bookRound(investing)},
            {u"financing"_s, bookRound(financing)}, {u"netCash"_s, bookRound(operating + investing + financing)}};
    } else if (name == "product-profit" || name == "invoice-profit" || name == "product-movement") {
        // The period's live sales, as the books take them: an invoice's revenue is its
        // total less its VAT (in taka), shared among its lines by their own amounts, its
        // cost each line's quantity at the product's cost price.
        struct Product {
            QString label;
            double quantity = 0, revenue = 0, cost = 0;
            QDate lastSold;
        };
        std::map<QString, Product> products;
        std::vector<std::pair<qint64, QJsonObject>> invoices; // by their time
        double revenueAll = 0, costAll = 0;
        for (const auto& [id, rec] : m_records) {
            const QJsonObject& b = rec.body;
            const QDate day = bookDay(b.value(u"invoiceDate"_s));
            if (rec.collection != "/accounting/invoices" || !isLive(b) || isVoided(b)
                || b.value(u"invoiceType"_s).toString() == u"purchase"_s || !day.isValid() || day < from || day > to)
                continue;
            const double rate = numberOf(b.value(u"exchangeRate"_s));
            const double vat = numberOf(b.contains(u"taxAmount"_s) ? b.value(u"taxAmount"_s) : b.value(u"vatAmount"_s));
            const double revenue = (numberOf(b.value(u"totalAmount"_s)) - vat) * (rate > 0 ? rate : 1);
            const QJsonArray items = b.value(u"items"_s).toArray();
            double linesSum = 0;
            for (const QJsonValue& v : items) {
                const QJsonObject l = v.toObject();
                linesSum += numberOf(l.value(u"quantity"_s)) * numberOf(l.value(u"unitPrice"_s)) * (1 - numberOf(l.value(u"discountPct"_s)) / 100);
            }
            double cost = 0;
            for (const QJsonValue& v : items) {
                const QJsonObject l = v.toObject();
                const double qty = numberOf(l.value(u"quantity"_s));
                const double own = qty * numberOf(l.value(u"unitPrice"_s)) * (1 - numberOf(l.value(u"discountPct"_s)) / 100);
                const auto product = m_records.find(l.value(u"productId"_s).toString().toStdString());
                const double lineCost = qty * bookedUnitCost(id, l);
                const QString key = product == m_records.end() ? l.value(u"description"_s).toString() : QString::fromStdString(product->first);
                Product& p = products[key];
                if (p.label.isEmpty())
                    p.label = product == m_records.end() ? key
                        : product->second.body.value(u"nameBn"_s).toString(product->second.body.value(u"name"_s).toString());
                p.quantity += qty;
                p.revenue += linesSum > 0 ? revenue * own / linesSum : revenue / std::max<qsizetype>(1, items.size());
                p.cost += lineCost;
                p.lastSold = std::max(p.lastSold, day);
                cost += lineCost;
            }
            revenueAll += revenue;
            costAll += cost;
            QDateTime at = QDateTime::fromString(b.value(u"invoiceDate"_s).toString(), Qt::ISODateWithMs);
            if (!at.isValid())
                at = QDateTime(day, QTime(0, 0), t_bookZone);
            invoices.emplace_back(at.toMSecsSinceEpoch(), QJsonObject{{u"label"_s, b.value(u"invoiceNumber"_s)}, {u"date"_s, day.toString(Qt::ISODate)},
                {u"revenue"_s, bookRound(revenue)}, {u"cost"_s, bookRound(cost)}, {u"profit"_s, bookRound(revenue - cost)}});
        }
        QJsonArray rows;
        if (name == "invoice-profit") {
            std::stable_sort(invoices.begin(), invoices.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [at, row] : invoices)
                rows.append(row);
        } else {
            std::vector<const Product*> ranked;
            for (const auto& [key, p] : products)
                ranked.push_back(&p);
            std::stable_sort(ranked.begin(), ranked.end(), [&](const Product* a, const Product* b) {
                return name == "product-movement" ? a->quantity > b->quantity : a->revenue > b->revenue;
            });
            for (const Product* p : ranked)
                rows.append(QJsonObject{{u"label"_s, p->label}, {u"quantity"_s, p->quantity}, {u"revenue"_s, bookRound(p->revenue)},
                    {u"cost"_s, bookRound(p->cost)}, {u"profit"_s, bookRound(p->revenue - p->cost)},
                    {u"lastSold"_s, p->lastSold.toString(Qt::ISODate)}});
        }
        d = {{u"rows"_s, rows}, {u"totals"_s, QJsonObject{{u"revenue"_s, bookRound(revenueAll)}, {u"cost"_s, bookRound(costAll)},
                                              {u"profit"_s, bookRound(revenueAll - costAll)}}}};
    } else if (name == "purchase-breakdown" || name == "purchase-returns") {
        // The period's live purchases (bills and goods received) by supplier, or its
        // returns to suppliers one by one (a return's total is kept negative).
        const bool returns = name == "purchase-returns";
        std::map<std::string, std::pair<int, double>> bySupplier;
        std::vector<std::pair<QDate, QJsonObject>> returned;
        double total = 0;
        for (const auto& [id, rec] : m_records) {
            const QJsonObject& b = rec.body;
            const bool bill = rec.collection == "/accounting/invoices" && b.value(u"invoiceType"_s).toString() == u"purchase"_s;
            const bool note = rec.collection == "/purchasing/grn";
            const bool back = rec.collection == "/purchasing/returns";
            if ((returns ? !back : !(bill || note)) || !isLive(b) || isVoided(b))
                continue;
            const QDate day = bookDay(b.value(bill ? u"invoiceDate"_s : u"receivedDate"_s));
            if (!day.isValid() || day < from || day > to)
                continue;
            const std::string party = b.value(u"contactId"_s).toString().toStdString();
            const double rate = numberOf(b.value(u"exchangeRate"_s));
            const double amount = std::abs(numberOf(b.value(u"totalAmount"_s))) * (bill && rate > 0 ? rate : 1);
            total += amount;
            if (returns) {
                const QString supplier = b.value(u"supplierName"_s).toString();
                returned.emplace_back(day, QJsonObject{{u"documentNo"_s, b.value(u"grnNumber"_s)}, {u"date"_s, day.toString(Qt::ISODate)},
                    {u"supplier"_s, supplier.isEmpty() ? partyName(party, true) : supplier}, {u"amount"_s, bookRound(amount)}});
                continue;
            }
            auto& [count, sum] = bySupplier[party];
            ++count;
            sum += amount;
        }
        QJsonArray rows;
        if (returns) {
            std::stable_sort(returned.begin(), returned.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [day, row] : returned)
                rows.append(row);
        } else {
            std::vector<std::pair<std::string, std::pair<int, double>>> ranked(bySupplier.begin(), bySupplier.end());
            std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second.second > b.second.second; });
            for (const auto& [party, figures] : ranked)
                rows.append(QJsonObject{{u"label"_s, partyName(party, true)}, {u"docCount"_s, figures.first},
                    {u"amount"_s, bookRound(figures.second)}});
        }
        d = {{u"rows"_s, rows}, {u"total"_s, bookRound(total)},
            {u"totals"_s, QJsonObject{{returns ? u"total"_s : u"amount"_s, bookRound(total)}}}};
    } else if (name == "expiry") {
        // The batches still in stock whose date comes within the asked days of the day
        // asked (today when none), the soonest first, valued at their purchase rate.
        const QDate day = asOf.isValid() ? asOf : companyToday(t_bookZone);
        const int days = q("days").isEmpty() ? 90 : q("days").toInt();
        std::vector<std::pair<qint64, QJsonObject>> batches;
        for (const auto& [id, rec] : m_records) {
            const QJsonObject& b = rec.body;
            const QDate expiry = QDate::fromString(b.value(u"expiryDate"_s).toString().left(10), Qt::ISODate);
            const double qty = numberOf(b.value(u"currentQty"_s));
            if (rec.collection != "/inventory/batches" || !expiry.isValid() || qty <= 0
                || b.value(u"status"_s).toString(u"active"_s) != u"active"_s)
                continue;
            const qint64 left = day.daysTo(expiry);
            if (left < 0 || left > days)
                continue;
            batches.emplace_back(left, QJsonObject{{u"product"_s, b.value(u"productName"_s)}, {u"batchNumber"_s, b.value(u"batchNumber"_s)},
                {u"quantity"_s, qty}, {u"daysLeft"_s, left}, {u"value"_s, bookRound(qty * numberOf(b.value(u"purchaseRate"_s)))}});
        }
        std::stable_sort(batches.begin(), batches.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QJsonArray rows;
        for (const auto& [left, row] : batches)
            rows.append(row);
        d = {{u"rows"_s, rows}};
    } else {
        return std::nullopt;
    }
    return ScriptedResponse::json(QJsonObject{{u"data"_s, d}});
}

void SyncStandIn::postJournal()
{
    std::lock_guard lock(m_mutex);
    postJournalLocked();
}

void SyncStandIn::postJournalLocked()
{
    if (!postsJournal)
        return;
    BookChart chart = bookChart();
    // The account a line names by its server id; an account of the starting chart that
    // the company's chart lacks is opened as the server would have it.
    std::map<QString, std::string> idOf;
    for (const auto& [id, code] : chart.byId)
        idOf.emplace(code, id);
    const auto accountId = [&](const QString& code) {
        if (const auto it = idOf.find(code); it != idOf.end())
            return it->second;
        const BookAccount& a = chart.accounts[code];
        const std::string id = "acc-" + code.toStdString();
        m_records[id] = Record{id, "/accounting/accounts",
            QJsonObject{{u"code"_s, code}, {u"name"_s, a.name.isEmpty() ? code : a.name}, {u"nameBn"_s, a.nameBn},
                {u"accountType"_s, a.type.isEmpty() ? u"asset"_s : a.type}, {u"accountSubtype"_s, a.subtype},
                {u"isActive"_s, true}, {u"isSystem"_s, true}}};
        logLedgerRecordLocked(id);
        idOf.emplace(code, id);
        return id;
    };
    // What every document posts, as the change log carries it; a manual entry is logged
    // as it is written (logLedgerRecord). Ids are the document's and the entry's kind, so
    // an edited document's entry is the same entry with its new lines.
    std::map<std::string, QJsonObject> entries, lines;
    std::map<std::string, int> seen;
    for (const BookEntry& e : bookEntries(chart)) {
        const auto doc = m_records.find(e.docId);
        if (doc != m_records.end() && doc->second.collection == "/accounting/journal-entries")
            continue;
        std::string id = "gje-" + e.docId + '-' + e.kind.toStdString();
        if (const int n = seen[id]++; n > 0)
            id += '-' + std::to_string(n);
        entries[id] = QJsonObject{{u"id"_s, QString::fromStdString(id)}, {u"entry_number"_s, e.number},
            {u"entry_date"_s, e.at}, {u"description"_s, e.description}, {u"status"_s, u"posted"_s},
            {u"reference_type"_s, e.kind}, {u"reference_id"_s, QString::fromStdString(e.docId)}};
        int n = 0;
        for (const BookLine& l : e.lines) {
            const std::string lineId = id + "-l" + std::to_string(++n);
            lines[lineId] = QJsonObject{{u"id"_s, QString::fromStdString(lineId)},
                {u"journal_entry_id"_s, QString::fromStdString(id)}, {u"account_id"_s, QString::fromStdString(accountId(l.code))},
                {u"debit_amount"_s, l.debit}, {u"credit_amount"_s, l.credit}, {u"description"_s, e.description}};
        }
    }
    // Only what changed is logged: the entries before their lines, the lines gone first.
    const auto generated = [](const std::string& id) { return id.compare(0, 4, "gje-") == 0; };
    const auto settle = [&](const std::string& table, const std::map<std::string, QJsonObject>& want, bool removals) {
        auto& have = m_rows[table];
        if (removals) {
            std::vector<std::string> gone;
            for (const auto& [id, row] : have)
                if (generated(id) && !want.count(id))
                    gone.push_back(id);
            for (const std::string& id : gone) {
                have.erase(id);
                append(table, "D", id, {});
            }
            return;
        }
        for (const auto& [id, row] : want)
            if (const auto it = have.find(id); it == have.end() || it->second != row) {
                have[id] = row;
                append(table, "U", id, row);
            }
    };
    settle("journal_entry_lines", lines, true);
    settle("journal_entries", entries, true);
    settle("journal_entries", entries, false);
    settle("journal_entry_lines", lines, false);
}

} // namespace brovan::test
