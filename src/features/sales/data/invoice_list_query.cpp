#include "features/sales/data/invoice_list_query.h"

#include "core/database/statement.h"
#include "core/utils/fx.h"
#include "core/utils/business_day.h"

#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

struct Where {
    QString sql; // " WHERE ..." or empty
    QVariantList args;
};

// The filter's conditions over the invoices under `p` ("" or "i.").
Where whereOf(const InvoiceListFilter& f, const QString& p, const QStringList& more = {})
{
    QStringList conds;
    Where w;
    if (!f.search.isEmpty()) {
        QString like = f.search;
        like.replace(u'\\', u"\\\\"_s).replace(u'%', u"\\%"_s).replace(u'_', u"\\_"_s);
        QString cond = p + u"invoice_number LIKE ? ESCAPE '\\'"_s;
        w.args << (u'%' + like + u'%');
        if (!f.customerIds.empty()) {
            // Our own ids, written as numbers: no text from outside reaches the statement.
            QStringList ids;
            ids.reserve(qsizetype(f.customerIds.size()));
            for (const qint64 id : f.customerIds)
                ids << QString::number(id);
            cond = u'(' + cond + u" OR "_s + p + u"customer_id IN ("_s + ids.join(u',') + u"))"_s;
        }
        conds << cond;
    }
    if (f.day.isValid()) {
        // The local calendar day, as the list shows the dates.
        conds << p + u"created_at >= ? AND "_s + p + u"created_at < ?"_s;
        w.args << BusinessDay::startOf(f.day).toSecsSinceEpoch() << BusinessDay::endOf(f.day).toSecsSinceEpoch();
    }
    if (f.status != u"all"_s) {
        conds << u"lower("_s + p + u"status) = ?"_s;
        w.args << f.status;
    }
    conds << more;
    if (!conds.isEmpty())
        w.sql = u" WHERE "_s + conds.join(u" AND "_s);
    return w;
}

struct Term {
    QString expr;
    bool ascending;
};

// A key's ascending order with the list's ties (newest first, then the higher id).
std::vector<Term> ascendingTerms(const QString& key)
{
    const Term newest{u"created_at"_s, false}, higherId{u"id"_s, false};
    if (key == u"invoice"_s)
        return {{u"invoice_number"_s, true}, newest, higherId};
    if (key == u"status"_s)
        return {{u"status"_s, true}, newest, higherId};
    if (key == u"total"_s)
        return {{InvoiceListQuery::totalBaseSql(), true}, newest, higherId};
    if (key == u"balance"_s)
        return {{InvoiceListQuery::balanceBaseSql(), true}, newest, higherId};
    return {{u"created_at"_s, true}, higherId}; // the date, and any other key
}

// Descending flips every term: the exact reverse of ascending.
QString orderBy(const std::vector<Term>& terms, bool ascending, const QString& p = {})
{
    QStringList out;
    for (const Term& t : terms)
        out << p + t.expr + (t.ascending == ascending ? u" ASC"_s : u" DESC"_s);
    return u" ORDER BY "_s + out.join(u", "_s);
}

// Rows of a statement that selects the invoice's columns and then its customer's name
// (NULL for none), the names kept by customer id.
std::vector<Invoice> selectRows(DbConnection& c, const QString& sql, QVariantList args, QHash<qint64, QString>& names)
{
    Statement st = c.prepare(sql);
    st.bindAll(args);
    const int nameColumn = int(InvoicesTable().meta().columns.size());
    std::vector<Invoice> rows;
    while (st.step()) {
        Invoice row = InvoicesTable::read(st, 0);
        const QVariant name = st.value(nameColumn);
        if (row.customerId && !name.isNull())
            names.insert(*row.customerId, name.toString());
        rows.push_back(std::move(row));
    }
    return rows;
}

const QString kNameOfCustomer = u"(SELECT name FROM customers c WHERE c.id = invoices.customer_id)"_s;

// The walk-in sales and those whose contact is unknown here or has no name: they sort
// as an empty name, before every named contact.
const QString kUnnamed = u"(customer_id IS NULL OR NOT EXISTS (SELECT 1 FROM customers c WHERE c.id = invoices.customer_id "
                         u"AND c.name <> ''))"_s;

std::vector<Invoice> unnamedRows(DbConnection& c, const InvoiceListFilter& f, bool ascending, int limit)
{
    // No names to read: these rows show the walk-in customer.
    const Where w = whereOf(f, {}, {kUnnamed});
    QVariantList args = w.args;
    args << limit;
    return c.select(InvoicesTable(), w.sql + orderBy({{u"created_at"_s, false}, {u"id"_s, false}}, ascending) + u" LIMIT ?"_s, args);
}

// The named contacts' sales: the contacts walked in name order, each one's invoices
// through its (customer, newest, id) index; rows of two contacts of one name are put
// in the list's order among themselves.
std::vector<Invoice> namedRows(
    DbConnection& c, const InvoiceListFilter& f, bool ascending, int limit, QHash<qint64, QString>& names)
{
    const Where w = whereOf(f, u"i."_s, {u"i.customer_id = c.id"_s, u"c.name <> ''"_s});
    QVariantList args = w.args;
    args << limit;
    const QString dir = ascending ? u" ASC"_s : u" DESC"_s, flip = ascending ? u" DESC"_s : u" ASC"_s;
    return selectRows(c,
        u"SELECT "_s + InvoicesTable().meta().quotedColumnList(u"i") + u", c.name FROM customers c CROSS JOIN invoices i"_s
            + w.sql + u" ORDER BY c.name"_s + dir + u", i.created_at"_s + flip + u", i.id"_s + flip + u" LIMIT ?"_s,
        args, names);
}

int countOf(DbConnection& c, const Where& w)
{
    Statement st = c.prepare(u"SELECT COUNT(*) FROM invoices"_s + w.sql);
    st.bindAll(w.args);
    return st.step() ? int(st.readInt64(0, u"count")) : 0;
}

} // namespace

int& InvoiceListQuery::fewRows()
{
    static int rows = 5000;
    return rows;
}

QString InvoiceListQuery::orderSql(const InvoiceListOrder& o)
{
    return orderBy(ascendingTerms(o.key), o.ascending);
}

QString InvoiceListQuery::unindexedOrderSql(const InvoiceListOrder& o)
{
    // A unary plus makes each term an expression no index serves.
    return orderBy(ascendingTerms(o.key), o.ascending, u"+"_s);
}

QString InvoiceListQuery::totalBaseSql()
{
    return u"(grand_total * "_s + Fx::sqlRate() + u')';
}

QString InvoiceListQuery::balanceBaseSql()
{
    // The base total less the base paid amount, each converted as the sums convert it.
    return u"((grand_total * "_s + Fx::sqlRate() + u") - (paid_amount * "_s + Fx::sqlRate() + u"))"_s;
}

InvoiceListPage InvoiceListQuery::readPage(DbConnection& c, const InvoiceListFilter& f, const InvoiceListOrder& o, int window,
    InvoiceListFiguresRead figures, qint64 unlessSince, int knownCount)
{
    InvoiceListPage page;
    // The figures first: how many rows pass tells how to find the first of them.
    page.changes = sqlite3_total_changes(c.handle());
    if (figures == InvoiceListFiguresRead::CountOnly && !f.any()) {
        InvoiceListFigures count;
        count.count = count.all = countOf(c, {});
        count.sums = false;
        page.figures = count;
    } else if (figures != InvoiceListFiguresRead::None || (unlessSince >= 0 && page.changes != unlessSince)) {
        page.figures = readFigures(c, f);
    }
    const int passing = page.figures ? page.figures->count : knownCount;
    const int limit = window < 0 ? -1 : window;
    if (passing == 0) {
        // Nothing passes: no page to look for.
    } else if (o.key == u"customer"_s) {
        // Ascending: the unnamed first; descending, its reverse: the named first.
        page.rows = o.ascending ? unnamedRows(c, f, true, limit) : namedRows(c, f, false, limit, page.names);
        if (limit < 0 || int(page.rows.size()) < limit) {
            const int rest = limit < 0 ? -1 : limit - int(page.rows.size());
            auto more = o.ascending ? namedRows(c, f, true, rest, page.names) : unnamedRows(c, f, false, rest);
            page.rows.insert(page.rows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        }
    } else {
        const Where w = whereOf(f, {});
        QVariantList args = w.args;
        args << limit;
        // Few rows pass a search: one pass over the table and a sort of those few beats
        // walking the order's index, which may pass over most of the table (the matches
        // of "inv-012" are all old) before it has a page. Many pass: the index finds a
        // page of them soon.
        const bool few = f.any() && passing >= 0 && passing <= fewRows();
        page.rows = selectRows(c,
            u"SELECT "_s + InvoicesTable().meta().quotedColumnList() + u", "_s + kNameOfCustomer + u" FROM invoices"_s + w.sql
                + (few ? unindexedOrderSql(o) : orderSql(o)) + u" LIMIT ?"_s,
            args, page.names);
    }
    return page;
}

InvoiceListFigures InvoiceListQuery::readFigures(DbConnection& c, const InvoiceListFilter& f)
{
    // One pass over the rows that pass: their count and sums.
    InvoiceListFigures out;
    const Where w = whereOf(f, {});
    Statement st = c.prepare(u"SELECT COUNT(*), TOTAL("_s + totalBaseSql() + u"), TOTAL(paid_amount * "_s + Fx::sqlRate()
        + u"), TOTAL("_s + balanceBaseSql() + u") FROM invoices"_s + w.sql);
    st.bindAll(w.args);
    if (st.step()) {
        out.count = int(st.readInt64(0, u"count"));
        out.total = st.readDouble(1, u"total");
        out.received = st.readDouble(2, u"received");
        out.due = st.readDouble(3, u"due");
    }
    out.all = f.any() ? countOf(c, {}) : out.count;
    return out;
}

} // namespace brovan
