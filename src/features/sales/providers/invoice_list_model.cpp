#include "features/sales/providers/invoice_list_model.h"

#include "core/database/database_provider.h"
#include "core/l10n/localization.h"
#include "core/l10n/status_labels.h"
#include "core/utils/fmt.h"
#include "core/utils/fx.h"
#include "features/contacts/providers/live_contacts.h"
#include "features/sales/providers/invoice_providers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

struct InvoiceStatusChoice {
    const char* code;
    const char* labelKey;
};
constexpr InvoiceStatusChoice kInvoiceStatuses[] = {{"draft", "auto.status_draft"}, {"sent", "auto.status_sent"},
    {"partial", "auto.status_partial"}, {"paid", "auto.status_paid"}, {"overdue", "auto.status_overdue"},
    {"voided", "auto.status_voided"}};

// Positions ordered by a text key (character codes, case-sensitive), as ranks.
std::vector<int> ranksOf(const std::vector<QString>& keys)
{
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
    std::vector<int> rank(keys.size());
    int r = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && keys[size_t(order[i])] != keys[size_t(order[i - 1])])
            ++r;
        rank[size_t(order[i])] = r;
    }
    return rank;
}

// The same ranks for keys with few distinct values (statuses, customer names): the
// distinct texts are ordered once and each position takes its text's rank.
std::vector<int> ranksOfFew(const std::vector<QString>& keys)
{
    QHash<QString, int> distinct;
    const QString* last = nullptr;
    for (const QString& k : keys) {
        if (!last || k != *last)
            distinct.insert(k, 0);
        last = &k;
    }
    std::vector<QString> texts;
    texts.reserve(size_t(distinct.size()));
    for (auto it = distinct.cbegin(); it != distinct.cend(); ++it)
        texts.push_back(it.key());
    std::sort(texts.begin(), texts.end());
    for (size_t i = 0; i < texts.size(); ++i)
        distinct[texts[i]] = int(i);
    std::vector<int> rank;
    rank.reserve(keys.size());
    last = nullptr;
    int lastRank = 0;
    for (const QString& k : keys) {
        if (!last || k != *last)
            lastRank = distinct.value(k);
        rank.push_back(lastRank);
        last = &k;
    }
    return rank;
}

// Orders the rows by a key worked out once per row (stable: rows of equal keys keep
// their order). The keys sit beside the rows, so the sort reads one flat array.
template <class KeyOf>
void sortRowsBy(std::vector<int>& rows, KeyOf keyOf)
{
    using Key = decltype(keyOf(0));
    std::vector<std::pair<Key, int>> keyed;
    keyed.reserve(rows.size());
    for (const int r : rows)
        keyed.emplace_back(keyOf(r), r);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        rows[i] = keyed[i].second;
}

// A creation time as a number that orders as the times do (an invalid one first).
qint64 timeKey(const QDateTime& at)
{
    return at.isValid() ? at.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

} // namespace

InvoiceListModel::InvoiceListModel(QObject* parent) : InvoiceListModel(true, parent) { }

InvoiceListModel::InvoiceListModel(bool live, QObject* parent) : QAbstractListModel(parent)
{
    if (!live)
        return;
    m_contacts = new LiveContacts(
        ContactRepository(databaseProvider()), [this](const std::vector<Customer>& rows) { setContacts(rows); }, this);
    auto* stream = InvoiceProviders::invoicesStreamProvider();
    m_stream = stream;
    const auto take = [this, stream] {
        if (!stream->error().isEmpty()) {
            m_error = stream->error();
            emit stateChanged();
            return;
        }
        if (!stream->isReady())
            return;
        m_error.clear();
        m_invoices = stream->value();
        m_ready = true;
        reindex();
        emit stateChanged();
    };
    connect(stream, &LiveQueryBase::changed, this, take);
    connect(stream, &LiveQueryBase::errorChanged, this, take);
    take();
}

InvoiceListModel::~InvoiceListModel() = default;

void InvoiceListModel::retry()
{
    InvoiceProviders::invalidateInvoicesStream();
    if (m_contacts)
        m_contacts->retry();
}

int InvoiceListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString InvoiceListModel::statusLabelKey(const QString& status)
{
    for (const auto& s : kInvoiceStatuses)
        if (status == QLatin1String(s.code))
            return QString::fromLatin1(s.labelKey);
    return {};
}

QString InvoiceListModel::statusTone(const QString& status)
{
    if (status == u"paid"_s)
        return u"success"_s;
    if (status == u"partial"_s)
        return u"warning"_s;
    if (status == u"overdue"_s)
        return u"destructive"_s;
    if (status == u"sent"_s)
        return u"primary"_s;
    return u"muted"_s; // "voided", "draft" and texts in other cases ("Paid", "Pending")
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
    if (!idx.isValid() || idx.row() >= int(m_rows.size()))
        return {};
    const Invoice& inv = m_invoices[size_t(m_rows[size_t(idx.row())])];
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
        const QString name = inv.customerId && m_names.contains(*inv.customerId) ? m_names.value(*inv.customerId) : QString();
        return name.isEmpty() ? Localization::instance().t(u"auto.walk_in_customer"_s) : name;
    }
    case TotalTextRole:
        return Fx::money(inv.grandTotal, inv.currency);
    case ApproxBaseTextRole:
        return InvoiceFx::isForeign(inv)
            ? Localization::instance().t(u"fx.approx_bdt"_s, {{u"amount"_s, Fmt::amount(InvoiceFx::grandTotalBase(inv))}})
            : QString();
    case BalanceKindRole: {
        const double b = inv.grandTotal - inv.paidAmount;
        return b > 0.005 ? u"due"_s : b < -0.005 ? u"credit"_s : u"settled"_s;
    }
    case BalanceTextRole: {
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
        return inv.status != u"voided"_s && inv.remoteId && !inv.remoteId->isEmpty();
    case CanReturnRole:
        return inv.status != u"voided"_s && inv.status != u"draft"_s;
    default:
        return {};
    }
}

QHash<int, QByteArray> InvoiceListModel::roleNames() const
{
    return {{LocalIdRole, "localId"}, {RemoteIdRole, "remoteId"}, {NumberRole, "number"}, {DateTextRole, "dateText"},
        {CustomerRole, "customer"}, {TotalTextRole, "totalText"}, {ApproxBaseTextRole, "approxBaseText"},
        {BalanceKindRole, "balanceKind"}, {BalanceTextRole, "balanceText"}, {StatusRole, "status"},
        {StatusLabelRole, "statusLabel"}, {StatusToneRole, "statusTone"}, {CanEditRole, "canEdit"},
        {CanReturnRole, "canReturn"}};
}

QVariantMap InvoiceListModel::invoiceAt(int row) const
{
    QVariantMap out;
    if (row < 0 || row >= int(m_rows.size()))
        return out;
    const QModelIndex i = index(row);
    const auto roles = roleNames();
    for (auto it = roles.begin(); it != roles.end(); ++it)
        out.insert(QString::fromLatin1(it.value()), data(i, it.key()));
    return out;
}

void InvoiceListModel::setRows(std::vector<Invoice> invoices, const std::vector<Customer>& contacts)
{
    m_invoices = std::move(invoices);
    m_ready = true;
    m_names.clear();
    m_phones.clear();
    for (const Customer& c : contacts) {
        m_names.insert(c.id, c.name);
        if (c.phone)
            m_phones.insert(c.id, *c.phone);
    }
    reindex();
    emit stateChanged();
}

void InvoiceListModel::setContacts(const std::vector<Customer>& contacts)
{
    m_names.clear();
    m_phones.clear();
    for (const Customer& c : contacts) {
        m_names.insert(c.id, c.name);
        if (c.phone)
            m_phones.insert(c.id, *c.phone);
    }
    reindex();
}

void InvoiceListModel::reindex()
{
    m_entries.clear();
    m_entries.reserve(m_invoices.size());
    m_customerLower.clear();
    m_customerLower.reserve(m_invoices.size());
    m_ranks.clear();
    m_days.clear();
    QHash<qint64, QString> lowerNames; // one fold per customer, not per invoice
    for (auto it = m_names.constBegin(); it != m_names.constEnd(); ++it)
        lowerNames.insert(it.key(), it.value().toLower());
    for (const Invoice& inv : m_invoices) {
        m_entries.push_back({inv.invoiceNumber.toLower(), inv.status.toLower(), InvoiceFx::grandTotalBase(inv),
            InvoiceFx::paidAmountBase(inv), timeKey(inv.createdAt)});
        m_customerLower.push_back(inv.customerId ? lowerNames.value(*inv.customerId) : QString());
    }
    rebuild();
}

const std::vector<int>& InvoiceListModel::ranks(const QString& key)
{
    auto it = m_ranks.find(key);
    if (it == m_ranks.end() && key == u"customer"_s) {
        // The contacts' names ordered once (the empty name of a walk-in sale first),
        // each invoice ranked by its customer's id.
        std::vector<QString> names{QString()};
        names.reserve(size_t(m_names.size()) + 1);
        for (auto n = m_names.cbegin(); n != m_names.cend(); ++n)
            names.push_back(n.value());
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        QHash<qint64, int> byId;
        byId.reserve(m_names.size());
        for (auto n = m_names.cbegin(); n != m_names.cend(); ++n)
            byId.insert(n.key(), int(std::lower_bound(names.begin(), names.end(), n.value()) - names.begin()));
        std::vector<int> rank;
        rank.reserve(m_invoices.size());
        for (const Invoice& inv : m_invoices)
            rank.push_back(inv.customerId ? byId.value(*inv.customerId, 0) : 0);
        it = m_ranks.insert(key, std::move(rank));
    } else if (it == m_ranks.end()) {
        std::vector<QString> texts;
        texts.reserve(m_invoices.size());
        for (const Invoice& inv : m_invoices)
            texts.push_back(key == u"invoice"_s ? inv.invoiceNumber : inv.status);
        // Invoice numbers are all different; statuses repeat.
        it = m_ranks.insert(key, key == u"invoice"_s ? ranksOf(texts) : ranksOfFew(texts));
    }
    return *it;
}

const std::vector<QDate>& InvoiceListModel::days()
{
    if (m_days.size() != m_invoices.size()) {
        m_days.clear();
        m_days.reserve(m_invoices.size());
        for (const Invoice& inv : m_invoices)
            m_days.push_back(inv.createdAt.toLocalTime().date());
    }
    return m_days;
}

void InvoiceListModel::rebuild()
{
    const QString q = m_search.trimmed().toLower();
    const std::vector<QDate>* day = m_day.isValid() ? &days() : nullptr;
    std::vector<int> rows;
    rows.reserve(m_invoices.size());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        if (!q.isEmpty() && !e.number.contains(q) && !m_customerLower[i].contains(q))
            continue;
        if (day && (*day)[i] != m_day)
            continue;
        if (m_status != u"all"_s && e.status != m_status)
            continue;
        rows.push_back(int(i));
    }
    if (m_sortKey == u"invoice"_s || m_sortKey == u"customer"_s || m_sortKey == u"status"_s) {
        const std::vector<int>& rank = ranks(m_sortKey);
        sortRowsBy(rows, [&rank](int r) { return rank[size_t(r)]; });
    } else if (m_sortKey == u"total"_s) {
        sortRowsBy(rows, [this](int r) { return m_entries[size_t(r)].totalBase; });
    } else if (m_sortKey == u"balance"_s) {
        sortRowsBy(rows, [this](int r) { return m_entries[size_t(r)].totalBase - m_entries[size_t(r)].paidBase; });
    } else {
        sortRowsBy(rows, [this](int r) { return m_entries[size_t(r)].at; });
    }
    if (!m_ascending)
        std::reverse(rows.begin(), rows.end()); // descending is the reverse of ascending
    double total = 0, received = 0, due = 0;
    for (int r : rows) {
        total += m_entries[size_t(r)].totalBase;
        received += m_entries[size_t(r)].paidBase;
        due += m_entries[size_t(r)].totalBase - m_entries[size_t(r)].paidBase;
    }
    beginResetModel();
    m_rows = std::move(rows);
    m_totalSum = total;
    m_receivedSum = received;
    m_dueSum = due;
    endResetModel();
    emit rowsChanged();
}

void InvoiceListModel::setSearchText(const QString& text)
{
    if (text == m_search)
        return;
    m_search = text;
    emit filtersChanged();
    rebuild();
}

void InvoiceListModel::setDayFilter(const QDate& day)
{
    if (day == m_day)
        return;
    m_day = day;
    emit filtersChanged();
    rebuild();
}

void InvoiceListModel::setStatusFilter(const QString& status)
{
    const QString s = status.isEmpty() ? u"all"_s : status;
    if (s == m_status)
        return;
    m_status = s;
    emit filtersChanged();
    rebuild();
}

void InvoiceListModel::setSort(const QString& key)
{
    if (key == m_sortKey)
        m_ascending = !m_ascending;
    else {
        m_sortKey = key;
        m_ascending = key == u"invoice"_s || key == u"customer"_s || key == u"status"_s;
    }
    emit filtersChanged();
    rebuild();
}

void InvoiceListModel::resetFilters()
{
    m_search.clear();
    m_day = QDate();
    m_status = u"all"_s;
    emit filtersChanged();
    rebuild(); // the sort stays
}

std::vector<Invoice> InvoiceListModel::shownRows() const
{
    std::vector<Invoice> out;
    out.reserve(m_rows.size());
    for (int r : m_rows)
        out.push_back(m_invoices[size_t(r)]);
    return out;
}

} // namespace brovan
