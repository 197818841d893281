/*
 * Fills an open database with a made-up set of accounts, journal entries, contacts and trade
 * documents, sized by the caller. The account list serves twice: its rows are inserted as
 * accounts, and the journal lines then pick their codes and names from it. The filling takes three
 * transactions in a fixed order, because payments, purchases and invoices need the ids of contacts
 * inserted before them. All random values come from one generator, so adding, removing or moving a
 * single draw changes everything generated after it. The tables must already exist.
 */
#pragma once

// A seeded book for the ledger's measurements: accounts of every type, journal entries
// (posted, draft and void) of 2 to 6 balanced lines over a year, contacts, sales
// invoices with their lines, purchases, and customer and supplier payments. The same
// seed gives the same book; the reports' measurements reuse it.

#include "bench_database.h"
#include "core/database/db_connection.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QStringList>
#include <cmath>

namespace brovan::bench {

// The number of contacts must be above zero whenever invoices, purchases or payments are wanted,
// as each of those draws a contact.
struct BookSize {
    int entries = 100000;
    int contacts = 2000;
    int invoices = 20000;
    int purchases = 5000;
    int payments = 10000;
};

// The pointers refer to string literals, so copies are cheap and nothing has to be freed.
struct BookAccount {
    const char16_t* code;
    const char16_t* name;
    const char16_t* type;
    const char16_t* subType; // nullptr: none
};

// The accounts the book posts to (the seed's 1110, 1120, 1130 and 5100 among them).
inline const std::vector<BookAccount>& bookAccounts()
{
    // Journal lines choose an account by its random index here, so adding or reordering entries
    // gives a different book for the same seed.
    static const std::vector<BookAccount> accounts = {
        {u"1110", u"Cash", u"asset", u"cash"},
        {u"1120", u"Bank", u"asset", u"bank"},
        {u"1130", u"Petty cash", u"asset", u"cash"},
        {u"1200", u"Receivables", u"asset", u"receivable"},
        {u"1300", u"Inventory", u"asset", u"inventory"},
        {u"2100", u"Payables", u"liability", nullptr},
        {u"2200", u"VAT payable", u"liability", nullptr},
        {u"3100", u"Owner's equity", u"equity", nullptr},
        {u"4100", u"Sales", u"revenue", nullptr},
        {u"4200", u"Other income", u"revenue", nullptr},
        {u"5100", u"Cost of goods sold", u"expense", u"cogs"},
        {u"5200", u"Purchases (COGS)", u"cost_of_goods_sold", nullptr},
        {u"6100", u"Rent", u"expense", nullptr},
        {u"6200", u"Salaries", u"expense", nullptr},
        {u"6300", u"Utilities", u"expense", nullptr},
    };
    return accounts;
}

// The first day of the book; entries spread over the 365 days from it.
inline QDate bookStart()
{
    // With 365 days, the last possible date is 30 June 2026.
    return QDate(2025, 7, 1);
}

// Writes the book into an open database, in one transaction per table.
inline void seedBook(DbConnection& c, const BookSize& size = {}, quint32 seed = 42)
{
    using namespace Qt::Literals::StringLiterals;
    QRandomGenerator rng(seed);
    const auto& accounts = bookAccounts();
    // The day starts at local midnight, so the same seed gives timestamps shifted by the offset on
    // a machine in another time zone.
    const qint64 start = bookStart().startOfDay().toSecsSinceEpoch();
    // The upper bound is exclusive: the offset runs from 0 to 31,535,999 seconds, which keeps the
    // last moment within day 365.
    const auto when = [&] { return start + qint64(rng.bounded(365 * 86400)); };

    c.transaction([&](DbConnection& c) {
        // An account whose code is already there is left as it is, opening balance included. Its
        // random balance is drawn all the same, so the later draws don't depend on which accounts
        // existed.
        for (const BookAccount& a : accounts)
            c.execute(u"INSERT INTO accounts (code, name, account_type, sub_type, opening_balance, is_active) "
                      "SELECT ?, ?, ?, ?, ?, 1 WHERE NOT EXISTS (SELECT 1 FROM accounts WHERE code = ?)"_s,
                {QString::fromUtf16(a.code), QString::fromUtf16(a.name), QString::fromUtf16(a.type),
                    a.subType ? QVariant(QString::fromUtf16(a.subType)) : QVariant(), double(rng.bounded(50000)),
                    QString::fromUtf16(a.code)});
    });
    c.transaction([&](DbConnection& c) {
        // Statements are kept by the connection: each text is prepared once.
        const QString entrySql = u"INSERT INTO journal_entries (remote_id, entry_no, date, description, status) VALUES (?, ?, ?, ?, ?)"_s;
        // The account_id is 0 on each line; the code and name alone tie a line to its account.
        const QString lineSql = u"INSERT INTO journal_lines (journal_entry_id, account_id, account_code, account_name, debit, credit, narration) "
                                "VALUES (?, 0, ?, ?, ?, ?, ?)"_s;
        for (int i = 0; i < size.entries; ++i) {
            // Rolls 0 to 89 give posted, 90 to 95 draft and 96 to 99 void: about 90, 6 and 4 per
            // cent.
            const int roll = int(rng.bounded(100));
            const QString status = roll < 90 ? u"posted"_s : (roll < 96 ? u"draft"_s : u"void"_s);
            c.execute(entrySql, {u"je-%1"_s.arg(i), u"JE-%1"_s.arg(i, 6, 10, QChar(u'0')), when(), u"Entry %1"_s.arg(i), status});
            // Must be read before the lines are inserted, since each of them changes the last row
            // id.
            const qint64 id = c.lastInsertRowId();
            // 2 to 6 lines that balance: the last line takes the difference.
            const int lines = 2 + int(rng.bounded(5));
            double debits = 0, credits = 0;
            for (int k = 0; k < lines; ++k) {
                const BookAccount& a = accounts[size_t(rng.bounded(int(accounts.size())))];
                double debit = 0, credit = 0;
                // The conditional picks which variable is assigned. With 500 in debits and 120.5
                // in credits so far, the last line becomes a credit of 379.5; if the sides are
                // already equal, it is a line of zeros.
                if (k == lines - 1) {
                    (debits > credits ? credit : debit) = std::abs(debits - credits);
                } else {
                    // Amounts go from 0 to 9999.9 in steps of a tenth.
                    const double amount = double(rng.bounded(100000)) / 10.0;
                    (rng.bounded(2) ? debit : credit) = amount;
                }
                debits += debit;
                credits += credit;
                c.execute(lineSql, {id, QString::fromUtf16(a.code), QString::fromUtf16(a.name), debit, credit,
                                       k % 3 == 0 ? QVariant() : QVariant(u"Line %1"_s.arg(k))});
            }
        }
    });
    c.transaction([&](DbConnection& c) {
        // The test for suppliers comes first: contact 9 is both, but contact 45, divisible by 5
        // and 9, is a supplier.
        for (int i = 0; i < size.contacts; ++i)
            c.execute(u"INSERT INTO customers (remote_id, name, contact_type, opening_balance) VALUES (?, ?, ?, ?)"_s,
                {u"c-%1"_s.arg(i), u"Party %1"_s.arg(i), i % 5 == 0 ? u"supplier"_s : (i % 9 == 0 ? u"both"_s : u"customer"_s),
                    double(rng.bounded(5000))});
        // The table may already hold customers, so the first id is looked up. The others are taken
        // to follow it without gaps, which is why all contacts are inserted before anything else
        // here.
        const qint64 firstContact = c.scalar(u"SELECT id FROM customers WHERE remote_id = 'c-0'"_s).toLongLong();
        // Draws from all the contacts whatever their type, so an invoice may belong to a supplier
        // and a purchase to a customer.
        const auto contact = [&] { return firstContact + qint64(rng.bounded(size.contacts)); };
        const QStringList statuses{u"Paid"_s, u"Pending"_s, u"Partial"_s, u"draft"_s, u"Voided"_s};
        for (int i = 0; i < size.invoices; ++i) {
            // The status is drawn separately from the amounts; half of the total is paid whichever
            // one comes up.
            const double total = double(rng.bounded(20000));
            c.execute(u"INSERT INTO invoices (remote_id, invoice_number, customer_id, sub_total, grand_total, paid_amount, status, created_at) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
                {u"inv-%1"_s.arg(i), u"INV-%1"_s.arg(i), contact(), total, total, total / 2,
                    statuses[int(rng.bounded(int(statuses.size())))], when()});
            const qint64 id = c.lastInsertRowId();
            // Each of the three lines carries a third of the invoice's total, so they add up to it
            // but for rounding; quantity times unit price plays no part.
            for (int k = 0; k < 3; ++k)
                c.execute(u"INSERT INTO invoice_items (invoice_id, product_id, product_name, quantity, unit_price, total) VALUES (?, 0, ?, ?, ?, ?)"_s,
                    {id, u"Product %1"_s.arg(rng.bounded(300)), double(1 + rng.bounded(10)), 100.0, total / 3});
        }
        for (int i = 0; i < size.purchases; ++i)
            c.execute(u"INSERT INTO purchases (remote_id, supplier_id, purchase_no, grand_total, paid_amount, status) VALUES (?, ?, ?, ?, 0, 'received')"_s,
                {u"pur-%1"_s.arg(i), contact(), u"PUR-%1"_s.arg(i), double(rng.bounded(30000))});
        // Every third payment goes to a supplier, 3,334 of the default 10,000. Both statements
        // take their parameters in the same order, so one list of values serves either. A draw of
        // 0 out of ten leaves a payment pending.
        for (int i = 0; i < size.payments; ++i)
            c.execute((i % 3 == 0 ? u"INSERT INTO supplier_payments (remote_id, payment_no, supplier_id, amount, status, date) VALUES (?, ?, ?, ?, ?, ?)"_s
                                  : u"INSERT INTO customer_payments (remote_id, payment_no, customer_id, amount, status, date) VALUES (?, ?, ?, ?, ?, ?)"_s),
                {u"pay-%1"_s.arg(i), u"PAY-%1"_s.arg(i), contact(), double(rng.bounded(5000)),
                    rng.bounded(10) ? u"confirmed"_s : u"pending"_s, when()});
    });
}

} // namespace brovan::bench
