/*
 * Feeds the invoice list from a live query that is replaced whenever the filter or the order
 * changes. The query's lambda reads a page on the database side, takePage copies the result into
 * the held rows and figures, and signals tell the view. The row count is the number of invoices
 * that pass the filter, so the view may ask for rows not read yet: those come back empty while
 * reachFor widens the window and refreshes the same query. A small shared block tells each run
 * whether to read the figures, only the count, or neither. Contacts arrive separately and supply
 * the customer ids that match the search text.
 */
#include "features/sales/providers/invoice_list_model.h"

#include "core/utils/assign.h"
#include "core/utils/business_day.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/l10n/localization.h"
#include "core/l10n/status_labels.h"
#include "core/utils/fmt.h"
#include "core/utils/fx.h"
#include "core/utils/rounding.h"
#include "features/contacts/providers/live_contacts.h"
#include "features/contacts/data/contact_repository.h"
#include "features/sales/providers/document_list_rows.h"

#include <QHash>
#include <QPointer>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

struct InvoiceStatusChoice {
    const char* code;
    const char* labelKey;
};
// The order here is the order of the menu. Codes are matched exactly, case included, and "all" is
// not among them because it is the absence of a status filter.
constexpr InvoiceStatusChoice kInvoiceStatuses[] = {{"draft", "auto.status_draft"}, {"sent", "auto.status_sent"},
    {"partial", "auto.status_partial"}, {"paid", "auto.status_paid"}, {"overdue", "auto.status_overdue"},
    {"voided", "auto.status_voided"}};

} // namespace

InvoiceListModel::InvoiceListModel(QObject* parent) : InvoiceListModel(databaseProvider(), parent) { }

InvoiceListModel::InvoiceListModel(AppDatabase& db, QObject* parent) : QAbstractListModel(parent), m_db(&db)
{
    // The walk-in customer's and the statuses' words are read at each row's showing.
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        // With no rows loaded the last index would be -1, so the signal is skipped.
        if (!m_page.rows.empty())
            emit dataChanged(index(0), index(int(m_page.rows.size()) - 1));
        emit rowsChanged();
    });
    requery(true);
    // After the page: the contacts serve the search and the export, not the first rows.
    m_contacts = new LiveContacts(ContactRepository(db), [this](const std::vector<Customer>& rows) { setContacts(rows); }, this);
}

InvoiceListModel::~InvoiceListModel() = default;

// Builds the filter from the current fields. A search of "  Ali " becomes "ali", and the ids of
// contacts whose lowered name contains it go along, so an invoice can match by its customer as
// well as by its number.
InvoiceListFilter InvoiceListModel::filter() const
{
    InvoiceListFilter f;
    f.search = m_search.trimmed().toLower();
    if (!f.search.isEmpty())
        for (const auto& [id, lower] : m_lowerNames)
            if (lower.contains(f.search))
                f.customerIds.push_back(id);
    // Sorted so that the same matches give the same filter whatever order the contacts came in.
    std::sort(f.customerIds.begin(), f.customerIds.end());
    f.day = m_day;
    f.status = m_status;
    return f;
}

void InvoiceListModel::requery(bool figures)
{
    // A new filter or order starts again at the first page; the rows shown stay until
    // the new ones come.
    m_window.reset();
    const InvoiceListFilter f = filter();
    const InvoiceListOrder o{m_sortKey, m_ascending};
    // A new round marks the held figures as belonging to an earlier filter until takePage stores
    // new ones.
    if (figures)
        ++m_filterRound;
    // Deleting the old query also drops its connections, so a late result for the former filter
    // cannot reach takePage.
    delete m_pageQuery;
    m_fresh = false;
    using Read = InvoiceListFiguresRead;
    // The count alone comes first only while no sums were ever shown (the open): later,
    // a count without its sums would stand beside the sums of the filter before.
    const Read first = !figures && m_figuresRound == m_filterRound && m_figures.sums ? Read::None
        : f.any() || m_sumsShown                                                    ? Read::All
                                                                                    : Read::CountOnly;
    // Each query gets its own block. A run of the old query that is still going holds the old one
    // and cannot use up the choice meant for the new query's first run.
    m_shared = std::make_shared<SharedFigures>();
    m_shared->next = int(first);
    m_shared->changes = m_figuresChanges;
    m_shared->count = m_figures.count;
    m_pageQuery = m_db->watchQuery<InvoiceListPage>(
        [f, o, window = m_window.shared(), held = m_shared](DbConnection& c) {
            // The choice serves one run only: the exchange puts All back, so a later run caused by
            // a write reads the figures in full. With None, the held write count and row count go
            // along so the read can tell whether those figures still stand.
            const Read read = Read(held->next.exchange(int(Read::All)));
            return read == Read::None
                ? InvoiceListQuery::readPage(c, f, o, window->load(), read, held->changes.load(), held->count.load())
                : InvoiceListQuery::readPage(c, f, o, window->load(), read);
        },
        this);
    connect(m_pageQuery, &LiveQueryBase::changed, this, &InvoiceListModel::takePage);
    connect(m_pageQuery, &LiveQueryBase::errorChanged, this, &InvoiceListModel::takePage);
}

bool InvoiceListModel::dueOwed() const
{
    return Rounding::halfUp(Rounding::finiteOr0(m_figures.due)) > 0;
}

// Takes both results and errors of the current query. On an error the rows and figures already
// shown stay, and the message is cleared by the next good read.
void InvoiceListModel::takePage()
{
    auto* q = m_pageQuery;
    if (!q->error().isEmpty()) {
        m_error = q->error();
        emit stateChanged();
        return;
    }
    if (!q->isReady())
        return;
    const InvoiceListPage& page = q->value();
    // A full reset, because the row count and the loaded rows change together and the view must
    // not see one without the other.
    beginResetModel();
    m_page.rows = page.rows;
    m_page.names = page.names;
    if (page.figures) {
        // For example, a first read may bring a count of 120 without sums: the count is taken,
        // while total, received and due keep their former values.
        const InvoiceListFigures held = m_figures;
        m_figures = *page.figures;
        if (!m_figures.sums) {
            // The count came first; the sums shown stay until theirs come.
            m_figures.total = held.total;
            m_figures.received = held.received;
            m_figures.due = held.due;
        }
        m_figuresChanges = page.changes;
        m_figuresRound = m_filterRound;
        m_shared->changes = m_figuresChanges;
        m_shared->count = m_figures.count;
    }
    endResetModel();
    // A page read without figures leaves the held ones in place, so their sums still count and the
    // model is settled.
    m_fresh = m_figures.sums;
    m_sumsShown = m_sumsShown || m_figures.sums;
    if (!m_fresh)
        QMetaObject::invokeMethod(this, [q = QPointer(q)] { if (q) q->refresh(); }, Qt::QueuedConnection);
    // Taken before both are overwritten, so stateChanged is sent only on the first load or on
    // recovery from an error.
    const bool wasReady = m_ready, hadError = !m_error.isEmpty();
    m_ready = true;
    m_error.clear();
    emit rowsChanged();
    if (page.figures)
        emit figuresChanged();
    if (!wasReady || hadError)
        emit stateChanged();
}

void InvoiceListModel::retry()
{
    m_error.clear();
    emit stateChanged();
    requery(true);
    // The contacts are still null while the constructor makes its first query, but a retry reloads
    // them as well.
    if (m_contacts)
        m_contacts->retry();
}

int InvoiceListModel::rowCount(const QModelIndex& parent) const
{
    // With 1200 matches and 50 rows loaded this gives 1200, so the scroll bar has its full length
    // from the start. A flat list has no children, hence 0 under a valid parent.
    return parent.isValid() ? 0 : m_figures.count;
}

// Called from const reads, so the window and the flag are mutable. The flag folds the many cell
// reads of one pass into a single refresh.
void InvoiceListModel::reachFor(int row) const
{
    if (m_widening || !m_pageQuery || !m_window.reachFor(row, int(m_page.rows.size()), m_figures.count))
        return;
    // Asked for from a view's binding or a model reader: the page is read again after
    // it; the cells read their rows again on rowsChanged.
    m_widening = true;
    // Queued, because refreshing here could reset the model while a view is still reading it.
    QMetaObject::invokeMethod(
        const_cast<InvoiceListModel*>(this),
        [this] {
            // Cleared first, so rows asked for after this refresh can widen the window again.
            m_widening = false;
            if (!m_pageQuery)
                return;
            // More of the same rows: the figures held stay (read again only when
            // something was written since they were read).
            if (m_fresh)
                m_shared->next = int(InvoiceListFiguresRead::None);
            m_pageQuery->refresh();
        },
        Qt::QueuedConnection);
}

// An unknown status gives an empty key, and data() then falls back to StatusLabels.
QString InvoiceListModel::statusLabelKey(const QString& status)
{
    for (const auto& s : kInvoiceStatuses)
        if (status == QLatin1String(s.code))
            return QString::fromLatin1(s.labelKey);
    return {};
}

QString InvoiceListModel::statusTone(const QString& status)
{
    static const QHash<QString, QString> tones{{u"paid"_s, u"success"_s}, {u"partial"_s, u"warning"_s},
        {u"overdue"_s, u"destructive"_s}, {u"sent"_s, u"primary"_s}};
    return tones.value(status, u"muted"_s); // "voided", "draft" and texts in other cases ("Paid", "Pending")
}

QVariantList InvoiceListModel::statusChoices() const
{
    QVariantList out;
    for (const auto& s : kInvoiceStatuses)
        out.append(QVariantMap{{u"code"_s, QString::fromLatin1(s.code)}, {u"labelKey"_s, QString::fromLatin1(s.labelKey)}});
    return out;
}

QVariant InvoiceListModel::data(const QModelIndex& idx, int role) const
{
    if (!idx.isValid() || idx.row() >= m_figures.count)
        return {};
    // Must come before the size check below: asking for an unread row is what gets it loaded.
    reachFor(idx.row());
    if (idx.row() >= int(m_page.rows.size()))
        return {};
    const Invoice& inv = m_page.rows[size_t(idx.row())];
    switch (role) {
    case LocalIdRole:
        return inv.id;
    case RemoteIdRole:
        return inv.remoteId.value_or(QString());
    case NumberRole:
        return inv.invoiceNumber;
    case DateTextRole:
        return Fmt::date(inv.createdAt.toLocalTime());
    case CustomerRole: {
        // Uses the names read with the page, not the contacts, so rows do not wait for the
        // contacts. No customer, or no name found, shows as walk-in.
        const QString name = inv.customerId ? m_page.names.value(*inv.customerId) : QString();
        return name.isEmpty() ? Localization::instance().t(u"auto.walk_in_customer"_s) : name;
    }
    case TotalTextRole:
        return Fx::money(inv.grandTotal, inv.currency);
    case ApproxBaseTextRole:
        return approxBaseTotalText(inv);
    case BalanceKindRole: {
        // Differences within 0.005 count as settled, which absorbs binary rounding. A total of 100
        // with 99.996 paid is settled, with 80 paid is due, and with 120 paid is a credit.
        const double b = inv.grandTotal - inv.paidAmount;
        return b > 0.005 ? u"due"_s : b < -0.005 ? u"credit"_s : u"settled"_s;
    }
    case BalanceTextRole: {
        // Keeps the same limits as BalanceKindRole, so the text and the kind agree. A credit is
        // shown as a positive amount: -20 becomes 20 in its phrase.
        const double b = inv.grandTotal - inv.paidAmount;
        if (b > 0.005)
            return Fx::money(b, inv.currency);
        if (b < -0.005)
            return Localization::instance().t(u"auto.credit_amount"_s, {{u"amount"_s, Fx::money(-b, inv.currency)}});
        return u"—"_s;
    }
    case StatusRole:
        return inv.status;
    case StatusLabelRole: {
        const QString key = statusLabelKey(inv.status);
        return key.isEmpty() ? StatusLabels::of(inv.status) : Localization::instance().t(key);
    }
    case StatusToneRole:
        return statusTone(inv.status);
    case CanEditRole:
        // Editing needs the invoice to have a server id, while returning below depends on the
        // status alone.
        return inv.status != u"voided"_s && inv.remoteId && !inv.remoteId->isEmpty();
    case CanReturnRole:
        return inv.status != u"voided"_s && inv.status != u"draft"_s;
    default:
        return {};
    }
}

QHash<int, QByteArray> InvoiceListModel::roleNames() const
{
    // These names are also keys: InvoiceListController::deleteInvoice looks up "localId",
    // "remoteId" and "number" by text, so renaming one here would break it without a compile
    // error.
    return {{LocalIdRole, "localId"}, {RemoteIdRole, "remoteId"}, {NumberRole, "number"}, {DateTextRole, "dateText"},
        {CustomerRole, "customer"}, {TotalTextRole, "totalText"}, {ApproxBaseTextRole, "approxBaseText"},
        {BalanceKindRole, "balanceKind"}, {BalanceTextRole, "balanceText"}, {StatusRole, "status"},
        {StatusLabelRole, "statusLabel"}, {StatusToneRole, "statusTone"}, {CanEditRole, "canEdit"},
        {CanReturnRole, "canReturn"}};
}

QVariantMap InvoiceListModel::invoiceAt(int row) const
{
    // Callers from QML may pass -1 for no row, which gives an empty map.
    if (row < 0 || row >= m_figures.count)
        return {};
    reachFor(row);
    if (row >= int(m_page.rows.size()))
        return {};
    return rowByRoleNames(*this, row);
}

// Replaces all the contact lookups at once. The names and phones serve the export, the lowered
// names the search.
void InvoiceListModel::setContacts(const std::vector<Customer>& contacts)
{
    m_names.clear();
    m_phones.clear();
    m_lowerNames.clear();
    m_lowerNames.reserve(contacts.size());
    for (const Customer& c : contacts) {
        m_names.insert(c.id, c.name);
        m_lowerNames.emplace_back(c.id, c.name.toLower()); // folded once, not per keystroke
        if (c.phone)
            m_phones.insert(c.id, *c.phone);
    }
    // The customer half of the search is matched against these names.
    if (!m_search.trimmed().isEmpty())
        requery(true);
}

void InvoiceListModel::setSearchText(const QString& text)
{
    if (text == m_search)
        return;
    // Compared before the old text is overwritten. Going from "Ali" to "ali " keeps the typed text
    // but does not read again, since the filter comes out the same.
    const bool same = text.trimmed().toLower() == m_search.trimmed().toLower();
    m_search = text;
    emit filtersChanged();
    if (!same)
        requery(true);
}

void InvoiceListModel::setDayFilter(const QDate& day)
{
    if (!assignIfChanged(m_day, day))
        return;
    emit filtersChanged();
    requery(true);
}

QDateTime InvoiceListModel::dayFilterValue() const
{
    return BusinessDay::pickerValue(m_day);
}

void InvoiceListModel::setDayFilterValue(const QDateTime& day)
{
    // An invalid value becomes a null date, which lifts the day filter.
    setDayFilter(day.isValid() ? day.toLocalTime().date() : QDate());
}

void InvoiceListModel::setStatusFilter(const QString& status)
{
    // Empty and "all" mean the same, so switching between them reads nothing.
    const QString s = status.isEmpty() ? u"all"_s : status;
    if (!assignIfChanged(m_status, s))
        return;
    emit filtersChanged();
    requery(true);
}

// The same key again flips the direction. A new key starts ascending for invoice, customer and
// status, and descending otherwise: from the initial date order, "customer" gives ascending, and
// "customer" once more descending.
void InvoiceListModel::setSort(const QString& key)
{
    if (key == m_sortKey)
        m_ascending = !m_ascending;
    else {
        m_sortKey = key;
        m_ascending = key == u"invoice"_s || key == u"customer"_s || key == u"status"_s;
    }
    emit filtersChanged();
    requery(false); // the same rows in another order: the figures stay
}

void InvoiceListModel::resetFilters()
{
    m_search.clear();
    m_day = QDate();
    m_status = u"all"_s;
    emit filtersChanged();
    requery(true); // the sort stays
}

QCoro::Task<std::vector<Invoice>> InvoiceListModel::readShownRows() const
{
    // The filter and order are copied at the call, so changes made while the read runs do not
    // affect it. The window of -1 lifts the page limit, and no figures are read because only the
    // rows are wanted.
    return m_db->run([f = filter(), o = InvoiceListOrder{m_sortKey, m_ascending}](DbConnection& c) {
        return InvoiceListQuery::readPage(c, f, o, -1, InvoiceListFiguresRead::None).rows;
    });
}

} // namespace brovan
