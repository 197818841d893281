#include "features/purchases/providers/purchase_bills_controller.h"

#include "core/access/access_control_provider.h"
#include "core/database/db_epoch.h"
#include "core/database/db_scope.h"
#include "core/l10n/localization.h"
#include "core/l10n/status_labels.h"
#include "core/utils/assign.h"
#include "core/utils/fmt.h"
#include "core/utils/fx.h"
#include "features/accounting/domain/party_profile.h"
#include "features/sales/providers/remote_list_state.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

const QStringList kApproveKeys{u"accounting.invoice.create"_s, u"purchasing.purchase.update"_s};

// The bills of each status are kept for the process, keyed by the company's database
// scope; when the scope changes the other companies' lists are dropped, so only the open
// company's bills are held and a switch never shows the first one's bills. A request
// error goes through as it is, so the value fetches again by itself as on other screens.
RemoteValueCache& purchaseBillsCache()
{
    static RemoteValueCache cache(RemoteValueCache::Keep::Kept, [](QString key) -> QCoro::Task<QVariant> {
        const QList<PurchaseBill> bills = co_await PurchaseBillsRepository::instance().fetchBills(key.section(u'|', 1));
        co_return QVariant::fromValue(bills);
    });
    static const bool dropsOtherScopes = [] {
        QObject::connect(&DbEpoch::instance(), &DbEpoch::advanced, &cache, [] {
            const QString scope = currentDbScope().digest() + u'|';
            cache.dropWhere([&scope](const QString& key) { return !key.startsWith(scope); });
        });
        return true;
    }();
    Q_UNUSED(dropsOtherScopes);
    return cache;
}

} // namespace

QString PurchaseBillsController::cacheKey(const QString& status)
{
    return currentDbScope().digest() + u'|' + status;
}

void PurchaseBillsController::resetForTests()
{
    purchaseBillsCache().invalidateAll();
}

bool PurchaseBillsController::cacheHolds(const QString& key)
{
    return purchaseBillsCache().holds(key);
}

PurchaseBillsController::PurchaseBillsController(QObject* parent) : FormController(parent)
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, [this] {
        emit accessChanged();
        rebuild();
    });
    // Another company: its own kept lists.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, &PurchaseBillsController::watchFilter);
    // The labels, the chips and the error are translated when they are read.
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        emit filterChanged();
        emit changed();
    });
    watchFilter();
}

void PurchaseBillsController::watchFilter()
{
    if (m_value)
        disconnect(m_value, nullptr, this, nullptr);
    m_value = purchaseBillsCache().watch(cacheKey(m_filter), this);
    connect(m_value, &RemoteValue::changed, this, &PurchaseBillsController::rebuild);
    rebuild();
}

void PurchaseBillsController::setStatusFilter(const QString& status)
{
    if (!assignIfChanged(m_filter, status))
        return;
    emit filterChanged();
    watchFilter();
}

QVariantList PurchaseBillsController::chips() const
{
    QVariantList out;
    out << QVariantMap{{u"code"_s, QString()}, {u"label"_s, t(u"auto.all"_s)}, {u"selected"_s, m_filter.isEmpty()}};
    for (const QString& s : PurchaseBillRules::statuses())
        out << QVariantMap{{u"code"_s, s}, {u"label"_s, t(PurchaseBillRules::statusLabelKey(s))}, {u"selected"_s, m_filter == s}};
    return out;
}

bool PurchaseBillsController::loading() const
{
    return RemoteList::loading(m_value);
}

QString PurchaseBillsController::loadError() const
{
    if (!m_value || m_value->state() != RemoteValue::State::Failed)
        return {};
    // The server could not be asked: this screen's own words. An answer of the wrong
    // shape keeps its own text.
    return m_value->failedOnRequest() ? t(u"auto.internet_required_purchase_bills"_s) : m_value->error();
}

bool PurchaseBillsController::hasList() const
{
    return RemoteList::holdsList(m_value);
}

bool PurchaseBillsController::canApprove() const
{
    return AccessControlProvider::instance().canAny(kApproveKeys);
}

QString PurchaseBillsController::outstandingText() const
{
    return Fmt::money(outstanding());
}

void PurchaseBillsController::refresh()
{
    purchaseBillsCache().invalidate(cacheKey(m_filter));
}

void PurchaseBillsController::rebuild()
{
    m_bills = m_value && m_value->hasValue() ? m_value->value().value<QList<PurchaseBill>>() : QList<PurchaseBill>{};
    emit changed();
}

QVariantList PurchaseBillsController::rows() const
{
    QVariantList out;
    out.reserve(m_bills.size());
    for (const PurchaseBill& b : m_bills) {
        const QString labelKey = PurchaseBillRules::statusLabelKey(b.status);
        out.append(QVariantMap{{u"id"_s, b.id}, {u"number"_s, b.number},
            {u"party"_s, b.partyName.value_or(u"-"_s)}, {u"date"_s, b.dayText()},
            {u"status"_s, b.status}, {u"statusLabel"_s, labelKey.isEmpty() ? StatusLabels::of(b.status) : t(labelKey)},
            {u"statusTone"_s, PurchaseBillRules::statusTone(b.status)},
            // In the bill's own currency, as the purchase list shows the same purchase; owed
            // as it shows, at whole paisa (the dust of the server's sums is no due).
            {u"totalText"_s, Fx::money(b.total, b.currency)}, {u"dueText"_s, Fx::money(b.due, b.currency)}, {u"owing"_s, dueOwing(b.due)}, {u"draft"_s, b.isDraft()}});
    }
    return out;
}

bool PurchaseBillsController::asksApproval(int index) const
{
    return index >= 0 && index < m_bills.size() && m_bills.at(index).isDraft() && canApprove();
}

QString PurchaseBillsController::approveTitle(int index) const
{
    if (index < 0 || index >= m_bills.size())
        return {};
    return t(u"auto.confirm_approve_bill"_s, {{u"invoiceNumber"_s, m_bills.at(index).number}});
}

QString PurchaseBillsController::attachmentsTitle(int index) const
{
    if (index < 0 || index >= m_bills.size())
        return {};
    return t(u"attachments.title"_s) + u" · "_s + m_bills.at(index).number;
}

QString PurchaseBillsController::billIdAt(int index) const
{
    return index >= 0 && index < m_bills.size() ? m_bills.at(index).id : QString();
}

QCoro::Task<bool> PurchaseBillsController::approveNow(QString billId)
{
    // By the id the dialog named: the list may have changed while it was open. An empty
    // id would post to the list's own path.
    if (busy() || billId.isEmpty())
        co_return false;
    const auto it = std::find_if(m_bills.cbegin(), m_bills.cend(), [&billId](const PurchaseBill& b) { return b.id == billId; });
    if (it == m_bills.cend() || !it->isDraft())
        co_return false;
    // Checked here too: the view's gate is not the only way in.
    if (!canApprove())
        co_return false;
    const QString key = cacheKey(m_filter);
    co_return co_await runWrite([billId] { return PurchaseBillsRepository::instance().approve(billId); },
        {.wordFailure = [](std::exception_ptr) { return t(u"auto.approve_failed_retry"_s); },
            // Even when the screen has closed meanwhile.
            .afterSuccess = [key] { purchaseBillsCache().invalidate(key); }});
}

} // namespace brovan
