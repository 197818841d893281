/*
 * Feeds the purchase-order and goods-received lists from shared streams and turns each record into
 * a map of ready-made texts for the views. Both controllers hand their stream, row builder and
 * stream invalidator to the common base, which supplies the rows. On top of that they check
 * permissions, describe the screens to open and, for orders, run the delete.
 */
#include "features/purchases/providers/purchase_list_controllers.h"

#include "core/access/access_control_provider.h"
#include "core/l10n/localization.h"
#include "core/navigation/menu_registry.h"
#include "core/utils/fmt.h"
#include "features/purchases/domain/purchase_status.h"

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// A screen the purchase lists open, as the shell opens a screen ({url, properties}),
// titled alike in both languages by the translation of `titleKey`.
QVariantMap purchaseScreen(const QString& type, const QString& titleKey, const QVariantMap& properties = {})
{
    const QString title = Localization::instance().t(titleKey);
    return ScreenResolver::instance().resolve(ScreenSpec{type, properties}, title, title);
}

QVariantMap purchaseOrderRow(const PurchaseOrder& o)
{
    // The expected date is optional and shows a dash when absent; the order date is not, and an
    // invalid one shows as empty text.
    return {{u"id"_s, o.id}, {u"orderNo"_s, o.orderNo}, {u"dateText"_s, PurchaseOrderListController::dateText(o.date)},
        {u"expectedText"_s, o.expectedDate ? PurchaseOrderListController::dateText(*o.expectedDate) : u"—"_s},
        {u"totalText"_s, Fmt::money(o.grandTotal)}, {u"synced"_s, o.isSynced}, {u"status"_s, o.status},
        {u"statusLabel"_s, purchaseStatusLabel(o.status)}, {u"statusTone"_s, PurchaseOrderListController::statusTone(o.status)}};
}

QVariantMap grnRow(const GoodsReceivedNote& n)
{
    return {{u"id"_s, n.id}, {u"grnNo"_s, n.grnNo}, {u"dateText"_s, PurchaseOrderListController::dateText(n.date)},
        {u"status"_s, n.status}, {u"statusLabel"_s, purchaseStatusLabel(n.status)},
        {u"remoteId"_s, n.remoteId.value_or(QString())}};
}

} // namespace

PurchaseOrderListController::PurchaseOrderListController(QObject* parent)
    : StreamRowsController(parent, PurchaseProviders::purchaseOrdersStreamProvider(), purchaseOrderRow,
          PurchaseProviders::invalidatePurchaseOrdersStream)
{
}

bool PurchaseOrderListController::canCreate() const
{
    return AccessControlProvider::instance().can(u"purchasing.po.create"_s);
}

QString PurchaseOrderListController::statusTone(const QString& status)
{
    // Compared exactly, case included: "received" gives success, while "Received" falls through to
    // warning.
    if (status == u"approved"_s || status == u"received"_s || status == u"completed"_s)
        return u"success"_s;
    return status == u"cancelled"_s ? u"destructive"_s : u"warning"_s;
}

QString PurchaseOrderListController::dateText(const QDateTime& at)
{
    // The stored moment is turned to local time first, so an order made near midnight shows the
    // user's own day.
    return at.isValid() ? Fmt::date(at.toLocalTime()) : QString();
}

QString PurchaseOrderListController::confirmText(qint64 id) const
{
    const PurchaseOrder* o = findRow(id);
    // An id that is not among the rows gives an empty text.
    return o ? o->orderNo + u" — "_s + Fmt::money(o->grandTotal) : QString();
}

QVariantMap PurchaseOrderListController::newOrderScreen() const
{
    return purchaseScreen(u"CreatePurchaseOrderScreen"_s, u"auto.new_order"_s);
}

void PurchaseOrderListController::deleteOrder(qint64 id)
{
    // The order is deleted only when takeDeletePick accepts the id; otherwise the call ends
    // without a message.
    if (takeDeletePick(id))
        deleteOrderAsync(id);
}

// Checks for a running write first, then the permission, and tells the user about either refusal.
// The permission is read again here because it may have changed since the view offered the action.
// False means refused or not deleted.
QCoro::Task<bool> PurchaseOrderListController::deleteOrderAsync(qint64 id)
{
    if (busy()) {
        // The view rests its delete actions meanwhile; a call that gets through is told.
        showInfo(t(u"ui_purchases.delete_order_running"_s));
        co_return false;
    }
    // The delete queues a server DELETE: viewers of the list may not.
    if (!canDelete()) {
        showError(t(u"ui_purchases.delete_needs_permission"_s));
        co_return false;
    }
    // The id is captured by value, so the write does not depend on this function's parameter.
    // runWrite gets the message key to use on failure.
    co_return co_await runWrite([id] { return PurchaseProviders::purchaseOrderRepositoryProvider().deleteOrder(id); },
        {.failureKey = u"ui_purchases.delete_order_failed"_s});
}

GrnListController::GrnListController(QObject* parent)
    : StreamRowsController(parent, PurchaseProviders::grnsStreamProvider(), grnRow, PurchaseProviders::invalidateGrnsStream)
{
}

bool GrnListController::canCreate() const
{
    return AccessControlProvider::instance().can(u"purchasing.grn.create"_s);
}

QVariantMap GrnListController::returnScreen(const QVariantMap& shownRow)
{
    // Taken from the map the view passes in, not from the current list, so rows that moved
    // meanwhile cannot switch the return to another note.
    const QString remoteId = shownRow.value(u"remoteId"_s).toString();
    if (remoteId.isEmpty()) {
        showInfo(t(u"auto.sync_required_before_return"_s));
        return {};
    }
    return purchaseScreen(u"CreatePurchaseReturnScreen"_s, u"auto.purchase_return"_s, {{u"grnId"_s, remoteId}});
}

QVariantMap GrnListController::returnsListScreen() const
{
    return purchaseScreen(u"PurchaseReturnsListScreen"_s, u"auto.purchase_return_list"_s);
}

QVariantMap GrnListController::newGrnScreen() const
{
    return purchaseScreen(u"CreateGrnScreen"_s, u"auto.new_grn"_s);
}

} // namespace brovan
