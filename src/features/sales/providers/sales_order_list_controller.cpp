/*
 * Lists the server's sales orders as filtered rows and runs what a row offers: confirming,
 * delivering and invoicing. Rows are built whole in rebuild from the held value, the query and the
 * status filter. An action that succeeds does not patch its row but invalidates the shared order
 * list. Confirming and opening a delivery wait on the server, and keep their order marked between
 * beginRowAction and endRowAction; the dialogs report back through the methods called at their
 * closing.
 */
#include "features/sales/providers/sales_order_list_controller.h"

#include "core/utils/assign.h"
#include "core/access/access_control_provider.h"
#include "core/l10n/localization.h"
#include "core/l10n/status_labels.h"
#include "core/network/api_error.h"
#include "core/utils/fmt.h"
#include "features/sales/presentation/sales_order_rules.h"
#include "features/sales/providers/sales_order_providers.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// The keys that the order actions ask for: the closest of the permission catalogue, as
// no key of their own exists.
const QString confirmKey = u"sales.order.create"_s;
const QString deliveryKey = u"sales.delivery.manage"_s;
const QString invoiceKey = u"sales.invoice.create"_s;

QString orderActionKey(const QString& action)
{
    // Whatever is neither confirm nor delivery falls to the invoice key, so a new action needs its
    // own case here or it is judged by the invoice permission.
    return action == u"confirm"_s ? confirmKey : action == u"delivery"_s ? deliveryKey : invoiceKey;
}

// The order screen's own word for a code it knows; any other code (the rules give it
// back as it came) through the program's status table, never raw.
QString shownLabel(const QString& key, const QString& code)
{
    return key == code ? StatusLabels::of(code) : Localization::instance().t(key);
}

} // namespace

SalesOrderListController::SalesOrderListController(QObject* parent) : ServerListController(parent)
{
    follow(SalesOrderProviders::salesOrdersOnlineProvider(this));
}

void SalesOrderListController::setStatusFilter(const QString& s)
{
    // An empty code means all, so setting it while all is already chosen rebuilds nothing.
    const QString v = s.isEmpty() ? u"all"_s : s;
    if (assignIfChanged(m_status, v))
        rebuild();
}

QVariantList SalesOrderListController::statusOptions() const
{
    QVariantList out{QVariantMap{{u"code"_s, u"all"_s}, {u"label"_s, t(u"auto.all_statuses"_s)}}};
    for (const QString& code : SalesOrderRules::statusCodes())
        out.append(QVariantMap{{u"code"_s, code}, {u"label"_s, t(SalesOrderRules::statusLabelKey(code))}});
    return out;
}

bool SalesOrderListController::canCreate() const
{
    // The same key governs confirming, so the two are granted together.
    return AccessControlProvider::instance().can(confirmKey);
}

void SalesOrderListController::reset()
{
    // Both fields are set directly for a single rebuild; through setStatusFilter, a status already
    // at all would skip it and leave the cleared query unshown.
    m_query.clear();
    m_status = u"all"_s;
    rebuild();
}

void SalesOrderListController::retry()
{
    SalesOrderProviders::invalidateSalesOrdersOnline();
}

void SalesOrderListController::rebuild()
{
    // Kept unfiltered, as openInvoice looks orders up here by id.
    m_orders = SalesOrderProviders::ordersOf(m_value);
    const auto& access = AccessControlProvider::instance();
    m_rows.clear();
    for (const SalesOrderModel& o : SalesOrderRules::filterOrders(m_orders, m_query, m_status)) {
        QStringList actions;
        // The order's two statuses decide what is possible, and the user's permissions then narrow
        // it.
        for (const QString& a : SalesOrderRules::actionsFor(o.status, o.fulfillmentStatus))
            if (access.can(orderActionKey(a)))
                actions << a;
        // `busy` is a snapshot taken now: a row shows a change of it only after another rebuild.
        m_rows.append(QVariantMap{{u"id"_s, o.id}, {u"orderNumber"_s, o.orderNumber},
            {u"customer"_s, o.contactName.value_or(t(u"auto.no_name"_s))}, {u"phone"_s, o.contactPhone.value_or(QString())},
            {u"date"_s, Fmt::date(o.orderDate.value_or(QDateTime()))}, {u"status"_s, o.status},
            {u"statusLabel"_s, shownLabel(SalesOrderRules::statusLabelKey(o.status), o.status)},
            {u"statusTone"_s, SalesOrderRules::statusTone(o.status)},
            {u"fulfillmentLabel"_s, shownLabel(SalesOrderRules::fulfillmentLabelKey(o.fulfillmentStatus), o.fulfillmentStatus)},
            {u"fulfillmentTone"_s, SalesOrderRules::fulfillmentTone(o.fulfillmentStatus)},
            {u"total"_s, Fmt::money(o.totalAmount)}, {u"actions"_s, actions}, {u"busy"_s, isBusy(o.id)}});
    }
    emit changed();
}

// The id is taken by value because the coroutine outlives the call, and a reference could dangle
// after the wait.
QCoro::Task<> SalesOrderListController::runConfirm(QString orderId)
{
    if (!beginRowAction(orderId, confirmKey))
        co_return;
    // The controller may be destroyed while the request is under way; the guard tells so
    // afterwards.
    QPointer guard{this};
    bool confirmed = false;
    QString failure;
    try {
        co_await SalesOrderProviders::salesOrderOnlineRepositoryProvider().confirmOrder(orderId);
        confirmed = true;
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // Comes before the guard is asked: the order was confirmed on the server even if this
    // controller is gone, and the call needs none of its members.
    if (confirmed)
        SalesOrderProviders::invalidateSalesOrdersOnline();
    if (!guard)
        co_return;
    if (confirmed)
        showInfo(t(u"auto.order_confirmed_stock_reserved"_s));
    else
        showError(t(u"auto.failed_with_reason"_s, {{u"reason"_s, failure}}));
    // Pairs with the beginRowAction that returned true; a way out that skips it while the
    // controller lives would leave the order marked busy.
    endRowAction(orderId);
}

QCoro::Task<> SalesOrderListController::runOpenDelivery(QString orderId)
{
    if (!beginRowAction(orderId, deliveryKey))
        co_return;
    QPointer guard{this};
    std::optional<SalesOrderModel> order;
    QString failure;
    try {
        order = co_await SalesOrderProviders::salesOrderOnlineRepositoryProvider().fetchOrder(orderId);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!guard)
        co_return;
    // Released before the outcome is looked at, so a failed fetch frees the order just as a
    // successful one does.
    endRowAction(orderId);
    if (!order) {
        showError(t(u"auto.order_load_failed"_s, {{u"reason"_s, failure}}));
        co_return;
    }
    // Hands over the order fetched just now, not the list's copy, which may be older.
    emit deliveryDialogRequested(QVariant::fromValue(*order));
}

void SalesOrderListController::openInvoice(const QString& orderId)
{
    if (refuseWithout(invoiceKey))
        return;
    // Works on the list's copy without asking the server; an id no longer held opens nothing.
    for (const SalesOrderModel& o : m_orders)
        if (o.id == orderId) {
            emit invoiceDialogRequested(QVariant::fromValue(o));
            // Must leave at once: a slot that leads to a rebuild replaces m_orders, and the loop
            // would run on over the old list.
            return;
        }
}

void SalesOrderListController::deliveryDialogClosed(const QVariant& result)
{
    // A result that is no map converts to an empty one, so a dialog closed without a note ends
    // here.
    const QVariantMap note = result.toMap();
    if (note.isEmpty())
        return;
    SalesOrderProviders::invalidateSalesOrdersOnline();
    SalesOrderProviders::invalidateDeliveryNotesOnline();
    showSuccess(t(u"auto.delivery_created"_s, {{u"number"_s, note.value(u"deliveryNumber"_s).toString()}}));
}

void SalesOrderListController::invoiceDialogClosed(const QVariant& result)
{
    // Unlike a delivery's, the result need not be a map: any valid, non-null one counts as an
    // invoice made.
    if (!result.isValid() || result.isNull())
        return;
    SalesOrderProviders::invalidateSalesOrdersOnline();
    const QVariantMap answer = result.toMap();
    showSuccess(t(u"auto.invoice_created"_s, {{u"number"_s, answer.value(u"invoiceNumber"_s).toString()}}));
}

void SalesOrderListController::newOrderClosed()
{
    // No result is passed, so the list is invalidated whether or not an order was saved.
    SalesOrderProviders::invalidateSalesOrdersOnline();
}

} // namespace brovan
