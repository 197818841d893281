#pragma once

#include "core/database/db_connection.h"
#include "core/database/generated/documents.g.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace brovan {

// What the invoice list shows: a search over the number and the customer's name, one
// calendar day, a status, and one of its orders.
struct InvoiceListFilter {
    QString search; // trimmed and lower-cased; empty: any
    // The contacts whose lower-cased name holds the search (folded in memory, as the
    // names are shown), so the customer half of the search needs no text fold in SQL.
    std::vector<qint64> customerIds;
    QDate day; // invalid: any
    QString status = QStringLiteral("all"); // matched against the lower-cased status
    bool any() const { return !search.isEmpty() || day.isValid() || status != u"all"; }
};

struct InvoiceListOrder {
    QString key = QStringLiteral("date"); // invoice, customer, total, balance, status, date
    bool ascending = false;
};

// The shown rows' count and sums in the base currency, and the table's length.
struct InvoiceListFigures {
    int count = 0; // rows that pass the filter
    int all = 0; // rows in the table
    bool sums = true; // false: the count alone was read (the sums come with the next read)
    double total = 0, received = 0, due = 0;
};

// Which figures a page is read with: none (a new order or a longer window of the same
// rows), the count alone (cheap without a filter: the open's first page comes before
// the sums, which need every row), or all of them.
enum class InvoiceListFiguresRead { None, CountOnly, All };

// The first `window` rows in the list's order, with the figures when asked for (a new
// order or a longer window of the same rows leaves them as they were).
struct InvoiceListPage {
    std::vector<Invoice> rows;
    QHash<qint64, QString> names; // the names of the rows' customers, as the page was read
    std::optional<InvoiceListFigures> figures;
    qint64 changes = 0; // the connection's count of written rows when the figures were read
};

// The invoice list as statements, every order served by an index of the invoices
// (schema step 65), so a page costs the same at 100 rows as at 100,000. Ascending is a
// key's order with ties in the list's own order (newest first, then the higher id);
// descending is exactly its reverse. The customer order walks the contacts by name
// (the walk-in sales, unknown contacts and nameless ones first, as an empty name).
// Texts order by character codes, as the list has always ordered them (UTF-8 bytes
// order as UTF-16 units do, but for characters above U+FFFF against those from U+E000). The search
// folds the invoice number as SQLite's LIKE does (ASCII letters; Bengali has no case).
namespace InvoiceListQuery {
// `window` < 0 reads every row that passes. With no figures asked for, they are read all
// the same when anything was written since `unlessSince` (a count of written rows of the
// connection, as InvoiceListPage::changes keeps it), so figures held from before a write
// are never kept. The count alone is read only without a filter (else it costs a pass,
// as the sums do).
// `knownCount` is how many rows pass when the figures are not read (-1: unknown).
InvoiceListPage readPage(DbConnection& c, const InvoiceListFilter& f, const InvoiceListOrder& o, int window,
    InvoiceListFiguresRead figures, qint64 unlessSince = -1, int knownCount = -1);
// Up to this many passing rows (5,000), a filtered page is found by a pass and a sort;
// a test sets it to find every page through the indexes as well.
int& fewRows();
InvoiceListFigures readFigures(DbConnection& c, const InvoiceListFilter& f);
// " ORDER BY ..." of an order other than the customer's (which walks the contacts).
QString orderSql(const InvoiceListOrder& o);
// The same order, served by no index.
QString unindexedOrderSql(const InvoiceListOrder& o);
// The rate and base-amount expressions that the indexes spell.
QString totalBaseSql();
QString balanceBaseSql();
} // namespace InvoiceListQuery

} // namespace brovan
