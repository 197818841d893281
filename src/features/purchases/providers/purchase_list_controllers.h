#pragma once

#include <QCoroTask>

#include "core/ui/stream_list_controller.h"
#include "features/purchases/providers/purchase_providers.h"

#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The purchase-order list: every local order, newest first, from the shared stream;
// the delete of an order (asked first by the view) takes "purchasing.po.create", the
// nearest key of the catalogue, and a failure is shown.
// Its rows (row(int)): id, orderNo, dateText, expectedText ("—" when none), totalText,
// synced, status, statusLabel, statusTone ("success", "destructive" or "warning").
class PurchaseOrderListController : public StreamRowsController<PurchaseOrder> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY accessChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY accessChanged)
public:
    explicit PurchaseOrderListController(QObject* parent = nullptr);
    bool canCreate() const;
    bool canDelete() const { return canCreate(); }

    // The confirmation's text: order number — grand total.
    Q_INVOKABLE QString confirmText(qint64 id) const;
    // The new-order form, as the shell opens a screen ({url, properties}).
    Q_INVOKABLE QVariantMap newOrderScreen() const;
    // Deletes the order the dialog opened on (pickForDelete), while that file is still open.
    Q_INVOKABLE void deleteOrder(qint64 id);
    QCoro::Task<bool> deleteOrderAsync(qint64 id);

    // "approved", "received" and "completed" (exactly as stored) are success,
    // "cancelled" destructive, every other text a warning.
    static QString statusTone(const QString& status);
    // Two-digit day "-" two-digit month "-" year, local time.
    static QString dateText(const QDateTime& at);
};

// The goods-received-note list: every local note, newest first; the return action is
// open only for a note the server knows.
// Its rows (row(int)): id, grnNo, dateText, status, statusLabel, remoteId (empty until
// pushed).
class GrnListController : public StreamRowsController<GoodsReceivedNote> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY accessChanged)
public:
    explicit GrnListController(QObject* parent = nullptr);
    bool canCreate() const;

    // The return form for the note of a row as the row showed it (row(index) when the
    // row was made; a row that moved since is not read again), as the shell opens a
    // screen ({url, properties}); empty, after the notice
    // "auto.sync_required_before_return", while the note has no server id.
    Q_INVOKABLE QVariantMap returnScreen(const QVariantMap& shownRow);
    // The purchase returns list, as the shell opens a screen.
    Q_INVOKABLE QVariantMap returnsListScreen() const;
    Q_INVOKABLE QVariantMap newGrnScreen() const;
};

} // namespace brovan
