/*
 * Finds menu entries and local records that contain a typed text and returns them as groups, one
 * per kind. Menu hits come from walking the menu tree in memory; record hits come from LIKE
 * queries built for the kind and run in a database job. Both paths keep up to one hit beyond the
 * limit, and a shared last step cuts that extra hit off and reports it as `hasMore`. The numeric
 * order of `SearchKind` ties the parts together: it indexes the name table and sets the order of
 * the groups. The kinds a user may search are worked out separately and handed to the combined
 * search by its caller.
 */
#include "features/search/data/global_search_repository.h"

#include "core/access/access_control.h"
#include "core/database/app_database.h"
#include "core/database/db_connection.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// Indexed by the numeric value of `SearchKind`, so the order here must follow the enum: invoice is
// 4, and entry 4 is "invoice".
const char* const kSearchKindNames[] = {"menu", "customer", "supplier", "product", "invoice", "purchase",
    "customerPayment", "supplierPayment"};

// Where each record kind lives in the menu, and what else it needs.
struct SearchKindLeaf {
    SearchKind kind;
    const char* menuId;
    bool needsPaymentView;
};
// Payments have no leaf of their own here: they share the leaf of their party's list and differ
// from it by the extra permission.
const SearchKindLeaf kSearchKindLeaves[] = {{SearchKind::customer, "customers.list", false},
    {SearchKind::supplier, "suppliers.list", false}, {SearchKind::product, "stock.products", false},
    {SearchKind::invoice, "sales.invoices", false}, {SearchKind::purchase, "purchase.list", false},
    {SearchKind::customerPayment, "customers.list", true}, {SearchKind::supplierPayment, "suppliers.list", true}};

// An entry with children counts as a branch even if it has a screen itself. The collected pointers
// refer into the caller's menu list, so that list must outlive `out` and stay unchanged.
void searchWalk(const MenuEntry& e, const MenuEntry* parent, std::vector<MenuLeaf>& out)
{
    if (!e.children.isEmpty()) {
        for (const MenuEntry& child : e.children)
            searchWalk(child, &e, out);
        return;
    }
    if (e.screen)
        out.push_back({&e, parent});
}

// The query's variants: as typed, and with Bengali digits made ASCII when that differs.
QStringList searchVariants(const QString& q)
{
    // Typed Bengali digits give two variants, so stored text in either script is found; typed
    // ASCII digits give one.
    const QString ascii = asciiDigits(q);
    return ascii == q ? QStringList{q} : QStringList{q, ascii};
}

// "(col LIKE ? ESCAPE '\' OR ...)" for every variant, with its bound patterns.
QString searchContains(const QString& column, const QStringList& variants, QVariantList& args)
{
    // Adds one placeholder and one bound pattern per variant, in step. The column name goes into
    // the SQL text itself, so it must be a fixed name and not user input.
    QStringList parts;
    for (const QString& v : variants) {
        parts << column + u" LIKE ? ESCAPE '\\'"_s;
        args << u"%"_s + escapeLike(v) + u"%"_s;
    }
    return u"("_s + parts.join(u" OR "_s) + u")"_s;
}

// The phone condition: separators taken out on both sides; none for fewer than three
// digits or anything but digits.
std::optional<QString> searchPhoneDigits(const QString& q)
{
    // For example "+০১৭ (12)-3" becomes "017123", while "017a" yields nothing because of the
    // letter.
    QString digits;
    for (const QChar ch : asciiDigits(q)) {
        if (ch.isSpace() || ch == u'-' || ch == u'+' || ch == u'(' || ch == u')')
            continue;
        digits += ch;
    }
    if (digits.size() < 3)
        return std::nullopt;
    for (const QChar ch : digits)
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
    return digits;
}

std::optional<QString> searchText(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

// With a limit of 5, six hits become five with `hasMore` set, and five hits stay five without it.
// The limit must not be negative, as it is cast to an unsigned size for the cut.
SearchGroup searchTake(SearchKind kind, std::vector<SearchHit> hits, int limit)
{
    SearchGroup g;
    g.kind = kind;
    g.hasMore = int(hits.size()) > limit;
    if (g.hasMore)
        hits.resize(size_t(limit));
    g.hits = std::move(hits);
    return g;
}

} // namespace

QString searchKindName(SearchKind kind) { return QString::fromLatin1(kSearchKindNames[int(kind)]); }

std::optional<SearchKind> searchKindFromName(const QString& name)
{
    // The bound is the length of the name table and must grow with it. The comparison is
    // case-sensitive.
    for (int i = 0; i < 8; ++i)
        if (name == QLatin1String(kSearchKindNames[i]))
            return SearchKind(i);
    return std::nullopt;
}

std::vector<MenuLeaf> menuLeaves(const QList<MenuEntry>& roots)
{
    std::vector<MenuLeaf> out;
    for (const MenuEntry& r : roots)
        searchWalk(r, nullptr, out);
    return out;
}

QSet<SearchKind> allowedSearchKinds(const AccessControl& access, const QList<MenuEntry>& roots)
{
    QHash<QString, const MenuEntry*> byId;
    for (const MenuLeaf& l : menuLeaves(roots))
        byId.insert(l.entry->id, l.entry); // a later leaf of the same id replaces an earlier one
    QSet<SearchKind> out{SearchKind::menu};
    for (const SearchKindLeaf& k : kSearchKindLeaves) {
        // An id without a leaf gives a null pointer here, which leaves the kind out just as a
        // hidden leaf does.
        const MenuEntry* leaf = byId.value(QString::fromLatin1(k.menuId));
        if (!leaf || !leaf->visibleFor(access))
            continue;
        if (k.needsPaymentView && !access.can(u"accounting.payment.view"_s))
            continue;
        out.insert(k.kind);
    }
    return out;
}

QString escapeLike(const QString& text)
{
    QString s = text;
    // The backslash goes first, or the ones added for the wildcards would be doubled: "5%" must
    // end as "5\%", whereas the reverse order gives "5\\%", in which the percent sign is a
    // wildcard again.
    s.replace(u"\\"_s, u"\\\\"_s);
    s.replace(u"%"_s, u"\\%"_s);
    s.replace(u"_"_s, u"\\_"_s);
    return s;
}

QString asciiDigits(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // The ten Bengali digits are contiguous, so the offset from the first is the value: U+09E9
        // is 3 past U+09E6 and becomes '3'.
        if (u >= 0x09E6 && u <= 0x09EF)
            out += QChar(u'0' + (u - 0x09E6));
        else
            out += ch;
    }
    return out;
}

SearchGroup GlobalSearchRepository::searchMenu(const QString& query, const AccessControl& access,
    const QList<MenuEntry>& roots, int limit)
{
    const QString q = query.trimmed().toLower();
    std::vector<SearchHit> direct;
    std::vector<SearchHit> viaParent;
    // Every string contains the empty one, so without this check a blank query would list the
    // whole visible menu.
    if (!q.isEmpty()) {
        for (const MenuLeaf& l : menuLeaves(roots)) {
            if (!l.entry->visibleFor(access))
                continue;
            SearchHit h;
            h.kind = SearchKind::menu;
            h.title = l.entry->labelEn;
            if (l.parent)
                h.subtitle = l.parent->labelEn;
            // The entries are copied, so a hit stays usable after the menu list it came from is
            // gone.
            h.entry = *l.entry;
            if (l.parent)
                h.parent = *l.parent;
            // A match on the leaf itself wins over one on its parent, so a leaf lands in one list
            // at most. Leaves found through the parent follow the direct ones.
            if (l.entry->labelBn.toLower().contains(q) || l.entry->labelEn.toLower().contains(q)
                || l.entry->id.toLower().contains(q))
                direct.push_back(std::move(h));
            else if (l.parent && (l.parent->labelBn.toLower().contains(q) || l.parent->labelEn.toLower().contains(q)))
                viaParent.push_back(std::move(h));
        }
    }
    for (auto& h : viaParent)
        direct.push_back(std::move(h));
    // One hit past the limit is kept on purpose: cut to the limit itself, the group could no
    // longer tell that there was more.
    if (int(direct.size()) > limit + 1)
        direct.resize(size_t(limit + 1));
    return searchTake(SearchKind::menu, std::move(direct), limit);
}

SearchGroup GlobalSearchRepository::searchRecords(DbConnection& c, SearchKind kind, const QString& query, int limit)
{
    const QString q = query.trimmed();
    // A blank query would turn into the pattern "%%", which matches every non-null text.
    if (q.isEmpty() || kind == SearchKind::menu)
        return searchTake(kind, {}, limit);
    const QStringList variants = searchVariants(q);
    const QString prefix = escapeLike(q) + u"%"_s;
    QVariantList args;
    QString sql;
    switch (kind) {
    case SearchKind::customer:
    case SearchKind::supplier: {
        const QString types = kind == SearchKind::customer ? u"('customer', 'both')"_s : u"('supplier', 'both')"_s;
        // C++ does not fix which of the two calls runs first, but both append the same patterns in
        // the same order, so the placeholders are filled correctly either way.
        QString cond = searchContains(u"name"_s, variants, args) + u" OR "_s + searchContains(u"phone"_s, variants, args);
        if (const auto digits = searchPhoneDigits(q)) {
            // Strips the separators from the stored number as well, so "01712" finds "017-12". Its
            // pattern is bound after those of the name and phone conditions, matching its place in
            // the text.
            cond += u" OR REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(phone, ' ', ''), '-', ''), '+', ''), '(', ''), ')', '')"
                    " LIKE ? ESCAPE '\\'"_s;
            args << u"%"_s + *digits + u"%"_s;
        }
        // The brackets around the condition keep its ORs from bypassing the contact type test.
        // `NOT (name LIKE ...)` is 0 for names starting with the query, so these sort first.
        sql = u"SELECT id, name, phone, contact_type, remote_id FROM customers WHERE contact_type IN "_s + types + u" AND ("_s + cond
            + u") ORDER BY NOT (name LIKE ? ESCAPE '\\'), name LIMIT ?"_s;
        args << prefix << limit + 1;
        break;
    }
    case SearchKind::product:
        // Inactive products are found too but sort after all active ones, even when their name
        // starts with the query.
        sql = u"SELECT id, name, name_bn, sku, barcode, sale_price FROM products WHERE "_s
            + searchContains(u"name"_s, variants, args) + u" OR "_s + searchContains(u"name_bn"_s, variants, args)
            + u" OR "_s + searchContains(u"sku"_s, variants, args) + u" OR "_s
            + searchContains(u"barcode"_s, variants, args)
            + u" ORDER BY is_active DESC, NOT (name LIKE ? ESCAPE '\\'), name LIMIT ?"_s;
        args << prefix << limit + 1;
        break;
    case SearchKind::invoice:
    case SearchKind::purchase: {
        // A document by its number or its party's name, the newest first.
        const bool invoice = kind == SearchKind::invoice;
        const QString table = invoice ? u"invoices"_s : u"purchases"_s;
        const QString number = invoice ? u"d.invoice_number"_s : u"d.purchase_no"_s;
        const QString party = invoice ? u"customer_id"_s : u"supplier_id"_s;
        const QString at = invoice ? u"d.created_at"_s : u"d.date"_s;
        // The left join keeps documents whose party has no contact row; they can still match by
        // number. The aliases give both tables the column names read from the rows below.
        sql = u"SELECT d.id AS id, "_s + number + u" AS title, cu.name AS party, d.grand_total AS amount, d.currency AS currency, "_s + at
            + u" AS at FROM "_s + table + u" d LEFT JOIN customers cu ON cu.id = d."_s + party + u" WHERE "_s
            + searchContains(number, variants, args) + u" OR "_s + searchContains(u"cu.name"_s, variants, args)
            + u" ORDER BY "_s + at + u" DESC LIMIT ?"_s;
        args << limit + 1;
        break;
    }
    case SearchKind::customerPayment:
    case SearchKind::supplierPayment: {
        const bool customer = kind == SearchKind::customerPayment;
        const QString table = customer ? u"customer_payments"_s : u"supplier_payments"_s;
        const QString party = customer ? u"customer_id"_s : u"supplier_id"_s;
        // The id is the contact's, not the payment's, so two payments of one party give two hits
        // with the same `recordId`. The inner join drops payments without a contact row.
        sql = u"SELECT cu.id AS id, p.payment_no AS title, cu.name AS party, cu.name AS name, cu.phone AS phone,"
              " cu.contact_type AS contact_type, cu.remote_id AS remote_id, p.amount AS amount, p.currency AS currency,"
              " p.date AS at FROM "_s
            + table + u" p JOIN customers cu ON cu.id = p."_s + party + u" WHERE "_s
            + searchContains(u"p.payment_no"_s, variants, args) + u" ORDER BY p.date DESC LIMIT ?"_s;
        args << limit + 1;
        break;
    }
    case SearchKind::menu:
        break;
    }
    std::vector<SearchHit> hits;
    for (const SqlRow& r : c.query(sql, args)) {
        SearchHit h;
        h.kind = kind;
        h.recordId = r.value(u"id"_s).toLongLong();
        if (kind == SearchKind::customer || kind == SearchKind::supplier) {
            h.title = r.value(u"name"_s).toString();
            h.subtitle = searchText(r.value(u"phone"_s));
        } else if (kind == SearchKind::product) {
            h.title = r.value(u"name"_s).toString();
            h.titleBn = r.value(u"name_bn"_s).toString();
            QStringList parts;
            // The SKU comes before the barcode and empty ones are skipped; with neither, the
            // subtitle stays unset.
            for (const char* col : {"sku", "barcode"}) {
                const QString v = r.value(QString::fromLatin1(col)).toString();
                if (!v.isEmpty())
                    parts << v;
            }
            if (!parts.isEmpty())
                h.subtitle = parts.join(u" · "_s);
            h.amount = r.value(u"sale_price"_s).toDouble();
        } else {
            h.title = r.value(u"title"_s).toString();
            h.subtitle = searchText(r.value(u"party"_s));
            h.amount = r.value(u"amount"_s).toDouble();
            h.currency = searchText(r.value(u"currency"_s));
            h.date = QDateTime::fromSecsSinceEpoch(r.value(u"at"_s).toLongLong());
        }
        // The invoice, purchase and product queries select no contact columns, so their hits keep
        // an empty map.
        if (kind == SearchKind::customer || kind == SearchKind::supplier || kind == SearchKind::customerPayment
            || kind == SearchKind::supplierPayment)
            h.contact = QVariantMap{{u"id"_s, h.recordId}, {u"remoteId"_s, r.value(u"remote_id"_s)},
                {u"contactType"_s, r.value(u"contact_type"_s)}, {u"name"_s, r.value(u"name"_s)},
                {u"phone"_s, r.value(u"phone"_s)}};
        hits.push_back(std::move(h));
    }
    return searchTake(kind, std::move(hits), limit);
}

// Unlike the combined search, this returns the group even when it has no hits, and it takes no set
// of allowed kinds.
QCoro::Task<SearchGroup> GlobalSearchRepository::searchKind(SearchKind kind, QString query, const AccessControl& access,
    int limit, QList<MenuEntry> roots)
{
    if (kind == SearchKind::menu)
        co_return searchMenu(query, access, roots, limit);
    // The job captures copies of what it needs and not `access`, which is a reference the caller
    // may not keep alive during the wait.
    auto task = m_db.run([kind, query, limit](DbConnection& c) { return searchRecords(c, kind, query, limit); });
    co_return co_await std::move(task);
}

QCoro::Task<std::vector<SearchGroup>> GlobalSearchRepository::search(QString query, const AccessControl& access,
    QSet<SearchKind> allowed, QList<MenuEntry> roots, int limit)
{
    const QString q = query.trimmed();
    std::vector<SearchGroup> out;
    if (q.isEmpty())
        co_return out;
    // The menu is searched here, before the first wait; the record kinds one after
    // another in one job on the worker.
    if (allowed.contains(SearchKind::menu)) {
        SearchGroup menu = searchMenu(q, access, roots, limit);
        if (!menu.hits.empty())
            out.push_back(std::move(menu));
    }
    std::vector<SearchKind> kinds;
    // A `QSet` has no order, so the enum's range is walked instead to get the kinds in group
    // order. A record kind added outside this range would not be searched.
    for (int k = int(SearchKind::customer); k <= int(SearchKind::supplierPayment); ++k)
        if (allowed.contains(SearchKind(k)))
            kinds.push_back(SearchKind(k));
    auto task = m_db.run([kinds, q, limit](DbConnection& c) {
        std::vector<SearchGroup> groups;
        for (SearchKind k : kinds) {
            SearchGroup g = searchRecords(c, k, q, limit);
            if (!g.hits.empty())
                groups.push_back(std::move(g));
        }
        return groups;
    });
    std::vector<SearchGroup> records = co_await std::move(task);
    // Appended after the menu group, in the order the job searched them, which keeps the whole
    // result in kind order.
    for (auto& g : records)
        out.push_back(std::move(g));
    co_return out;
}

} // namespace brovan
