#include "features/purchases/providers/purchase_bills_controller.h"

#include "core/access/access_control_provider.h"
#include "core/database/db_epoch.h"
#include "core/database/db_scope.h"
#include "core/l10n/localization.h"
#include "core/network/api_error.h"
#include "core/utils/fmt.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

const QStringList kApproveKeys{u"accounting.invoice.create"_s, u"purchasing.purchase.update"_s};

// The bills of each status are kept for the process, keyed by the company's database
// scope, so a switch to another company never shows the first one's bills.
RemoteValueCache& purchaseBillsCache()
{
    static RemoteValueCache cache(RemoteValueCache::Keep::Kept, [](QString key) -> QCoro::Task<QVariant> {
        const QString status = key.section(u'|', 1);
        QList<PurchaseBill> bills;
        try {
            bills = co_await PurchaseBillsRepository::instance().fetchBills(status);
        } catch (const ApiError&) {
            // The server could not be asked (no connection, a time-out, an error status).
            throw std::runtime_error(Localization::instance().t(u"auto.internet_required_purchase_bills"_s).toStdString());
        }
        co_return QVariant::fromValue(bills);
    });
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

PurchaseBillsController::PurchaseBillsController(QObject* parent) : FormController(parent)
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, [this] {
        emit accessChanged();
        rebuild();
    });
    // Another company: its own kept lists.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, &PurchaseBillsController::watchFilter);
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
    if (status == m_filter)
        return;
    m_filter = status;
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
    return m_value && !m_value->hasValue() && m_value->state() != RemoteValue::State::Failed;
}

QString PurchaseBillsController::loadError() const
{
    return m_value && m_value->state() == RemoteValue::State::Failed ? m_value->error() : QString();
}

bool PurchaseBillsController::hasList() const
{
    return m_value && m_value->hasValue() && m_value->state() != RemoteValue::State::Failed;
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
    m_rows.clear();
    for (const PurchaseBill& b : m_bills) {
        const QString labelKey = PurchaseBillRules::statusLabelKey(b.status);
        m_rows.append(QVariantMap{{u"id"_s, b.id}, {u"number"_s, b.number},
            {u"party"_s, b.partyName.value_or(u"-"_s)}, {u"date"_s, b.dayText()},
            {u"status"_s, b.status}, {u"statusLabel"_s, labelKey.isEmpty() ? b.status : t(labelKey)},
            {u"statusTone"_s, PurchaseBillRules::statusTone(b.status)}, {u"totalText"_s, Fmt::money(b.total)},
            {u"dueText"_s, Fmt::money(b.due)}, {u"owing"_s, b.due > 0}, {u"draft"_s, b.isDraft()}});
    }
    emit changed();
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

QCoro::Task<bool> PurchaseBillsController::approveNow(int index)
{
    if (busy() || index < 0 || index >= m_bills.size() || !m_bills.at(index).isDraft())
        co_return false;
    // Checked here too: the view's gate is not the only way in.
    if (!canApprove())
        co_return false;
    const QString billId = m_bills.at(index).id;
    const QString key = cacheKey(m_filter);
    QPointer guard{this};
    setBusy(true);
    bool ok = false;
    try {
        co_await PurchaseBillsRepository::instance().approve(billId);
        ok = true;
    } catch (...) {
        ok = false;
    }
    if (ok)
        purchaseBillsCache().invalidate(key); // even when the screen has closed meanwhile
    if (!guard)
        co_return ok;
    setBusy(false);
    if (!ok)
        showError(t(u"auto.approve_failed_retry"_s));
    co_return ok;
}

} // namespace brovan
