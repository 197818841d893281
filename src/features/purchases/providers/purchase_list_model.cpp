/*
 * Lists purchases with supplier names, a text search and base-currency sums over the rows shown.
 * Purchases and contacts arrive separately, in either order; each arrival runs reindex, which
 * prepares lowercase search data and then calls rebuild. A new search text runs only rebuild. The
 * shown rows are positions in m_purchases, so filtering copies no purchase, and the sums are made
 * in the same pass as the filter.
 */
#include "features/purchases/providers/purchase_list_model.h"

#include "core/access/access_control_provider.h"
#include "core/database/database_provider.h"
#include "core/l10n/localization.h"
#include "core/utils/assign.h"
#include "core/utils/fmt.h"
#include "core/utils/fx.h"
#include "features/accounting/domain/party_profile.h"
#include "features/contacts/providers/live_contacts.h"
#include "features/purchases/providers/purchase_providers.h"
#include "features/sales/providers/document_list_rows.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

PurchaseListModel::PurchaseListModel(QObject* parent) : PurchaseListModel(true, parent) { }

// With live false neither contacts nor purchases are subscribed, and rows come only through
// setRows and setContacts.
PurchaseListModel::PurchaseListModel(bool live, QObject* parent) : QAbstractListModel(parent)
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &PurchaseListModel::accessChanged);
    if (!live)
        return;
    // A failing or loading contact list only leaves names out: rows show "supplier #id".
    m_contacts = new LiveContacts(
        ContactRepository(databaseProvider()), [this](const std::vector<Customer>& rows) { setContacts(rows); }, this);
    auto* stream = PurchaseProviders::purchasesStreamProvider();
    const auto take = [this, stream] {
        // An error leaves the earlier rows in place and returns before m_error is cleared. A
        // stream that is still loading changes nothing.
        if (!stream->error().isEmpty()) {
            m_error = stream->error();
            emit stateChanged();
            return;
        }
        if (!stream->isReady())
            return;
        m_error.clear();
        m_ready = true;
        setRows(stream->value());
        emit stateChanged();
    };
    connect(stream, &LiveQueryBase::changed, this, take);
    connect(stream, &LiveQueryBase::errorChanged, this, take);
    // The stream is shared and may already hold a value or an error, for which no further signal
    // would come.
    take();
}

PurchaseListModel::~PurchaseListModel() = default;

bool PurchaseListModel::canCreate() const
{
    return AccessControlProvider::instance().can(u"purchasing.purchase.create"_s);
}

void PurchaseListModel::retry()
{
    // Clears the error and signals before the restart, so the view stops showing the old failure
    // while the new query runs.
    m_error.clear();
    emit stateChanged();
    PurchaseProviders::invalidatePurchasesStream();
    if (m_contacts)
        m_contacts->retry();
}

void PurchaseListModel::setRows(std::vector<Purchase> purchases)
{
    m_purchases = std::move(purchases);
    m_ready = true;
    reindex();
}

void PurchaseListModel::setContacts(const std::vector<Customer>& contacts)
{
    m_names.clear();
    for (const Customer& c : contacts)
        if (!m_names.contains(c.id)) // the first contact of an id names it
            m_names.insert(c.id, c.name);
    reindex();
}

void PurchaseListModel::setSearchText(const QString& text)
{
    if (!assignIfChanged(m_search, text))
        return;
    emit searchChanged();
    rebuild();
}

// Must run after each change of m_purchases or m_names, because m_numbersLower and m_supplierOf
// run parallel to m_purchases, and m_supplierOf holds positions in m_suppliersLower. If supplier 7
// sits at position 0, a purchase of supplier 7 stores 0, and one whose supplier has no contact
// stores -1.
void PurchaseListModel::reindex()
{
    // One fold per contact, not per purchase: a purchase keeps its supplier's index.
    QHash<qint64, int> supplierAt;
    supplierAt.reserve(m_names.size());
    m_suppliersLower.clear();
    m_suppliersLower.reserve(size_t(m_names.size()));
    for (auto it = m_names.constBegin(); it != m_names.constEnd(); ++it) {
        supplierAt.insert(it.key(), int(m_suppliersLower.size()));
        m_suppliersLower.push_back(it.value().toLower());
    }
    qsizetype chars = 0;
    for (const Purchase& p : m_purchases)
        chars += p.purchaseNo.size();
    m_numbersLower.reset(m_purchases.size(), chars);
    m_supplierOf.clear();
    m_supplierOf.reserve(m_purchases.size());
    for (const Purchase& p : m_purchases) {
        m_numbersLower.append(p.purchaseNo);
        m_supplierOf.push_back(supplierAt.value(p.supplierId, -1));
    }
    rebuild();
}

void PurchaseListModel::rebuild()
{
    // Trimmed, so a search of blanks alone counts as empty and keeps every purchase.
    const QString q = m_search.trimmed().toLower();
    // Whether each supplier's name holds the text: once per supplier, not per purchase.
    std::vector<char> supplierHolds;
    if (!q.isEmpty()) {
        supplierHolds.reserve(m_suppliersLower.size());
        for (const QString& name : m_suppliersLower)
            supplierHolds.push_back(name.contains(q));
    }
    std::vector<int> rows;
    rows.reserve(m_purchases.size());
    double total = 0, due = 0;
    for (size_t i = 0; i < m_purchases.size(); ++i) {
        if (!q.isEmpty()) {
            const int supplier = m_supplierOf[i];
            // The number is tried first, then the supplier's precomputed answer. The test for 0 or
            // more guards the index: a purchase without a known contact can match by its number
            // only.
            if (!m_numbersLower.has(i, q) && !(supplier >= 0 && supplierHolds[size_t(supplier)]))
                continue;
        }
        rows.push_back(int(i));
        const Purchase& p = m_purchases[i];
        // Over-payments lower the due: nothing is clamped.
        const double base = PurchaseFx::grandTotalBase(p);
        total += base;
        // With totals of 100 and 50 and payments of 120 and 0, the total is 150 and the due is -20
        // + 50 = 30. Purchases are converted to base currency first because their own currencies
        // may differ.
        due += base - PurchaseFx::paidAmountBase(p);
    }
    // Rows are swapped inside the reset, so views drop their old indexes; rowsChanged follows once
    // the sums match the new rows.
    beginResetModel();
    m_rows = std::move(rows);
    m_totalSum = total;
    m_dueSum = due;
    endResetModel();
    emit rowsChanged();
}

int PurchaseListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString PurchaseListModel::totalSumText() const
{
    return Fmt::money(m_totalSum);
}

QString PurchaseListModel::dueSumText() const
{
    return Fmt::money(m_dueSum);
}

QString PurchaseListModel::supplierText(const Purchase& p) const
{
    // Tests for the id and not for an empty name, so a contact with a blank name shows blank
    // instead of the numbered fallback.
    if (m_names.contains(p.supplierId))
        return m_names.value(p.supplierId);
    return Localization::instance().t(u"auto.supplier_hash"_s, {{u"id"_s, QString::number(p.supplierId)}});
}

QVariant PurchaseListModel::data(const QModelIndex& idx, int role) const
{
    if (!idx.isValid() || idx.row() >= int(m_rows.size()))
        return {};
    const Purchase& p = m_purchases[size_t(m_rows[size_t(idx.row())])];
    // Owed as it shows, at whole paisa: the dust of a total paid as typed, or a rest under
    // half a paisa, shows 0.00 and is paid off.
    const double due = p.grandTotal - p.paidAmount;
    const bool owing = dueOwing(due);
    switch (role) {
    case LocalIdRole:
        return p.id;
    case SupplierRole:
        return supplierText(p);
    case NumberRole:
        return p.purchaseNo;
    case DateTextRole:
        return Fmt::date(p.date.toLocalTime());
    case TotalTextRole:
        return Fx::money(p.grandTotal, p.currency);
    case ApproxBaseTextRole:
        return approxBaseTotalText(p);
    case PaidOffRole:
        return !owing;
    case DueTextRole:
        return owing ? Fx::money(due, p.currency) : QString();
    default:
        return {};
    }
}

QHash<int, QByteArray> PurchaseListModel::roleNames() const
{
    return {{LocalIdRole, "localId"}, {SupplierRole, "supplier"}, {NumberRole, "purchaseNo"}, {DateTextRole, "dateText"},
        {TotalTextRole, "totalText"}, {ApproxBaseTextRole, "approxBaseText"}, {PaidOffRole, "paidOff"},
        {DueTextRole, "dueText"}};
}

std::vector<Purchase> PurchaseListModel::shownRows() const
{
    std::vector<Purchase> out;
    out.reserve(m_rows.size());
    // Keeps the filter and the order of the list; the result is a copy that later updates do not
    // touch.
    for (int i : m_rows)
        out.push_back(m_purchases[size_t(i)]);
    return out;
}

QVariantMap PurchaseListModel::purchaseAt(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return {};
    return {{u"purchaseId"_s, m_purchases[size_t(m_rows[size_t(row)])].id}};
}

QVariantMap PurchaseListModel::row(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return {};
    return rowByRoleNames(*this, row);
}

} // namespace brovan
