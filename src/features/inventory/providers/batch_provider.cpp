#include "features/inventory/providers/batch_provider.h"

#include "core/utils/typed_number.h"
#include "core/ui/row_write.h"

#include "core/access/access_control_provider.h"
#include "core/database/db_epoch.h"
#include "core/l10n/localization.h"
#include "platform/platform.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/utils/fmt.h"
#include "features/inventory/data/product_online_repository.h"
#include "features/inventory/providers/stock_provider.h"
#include "core/utils/business_day.h"

#include <QHash>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// Who may change a batch: the pharmacy's own key or the stock adjuster's.
const QStringList& batchManagePermissions()
{
    static const QStringList keys{u"pharmacy.batch.manage"_s, u"inventory.stock.adjust"_s};
    return keys;
}

std::optional<double> parseBatchNumber(const QString& text)
{
    return readTypedNumber(text);
}

} // namespace

LiveQuery<std::vector<Batch>>* batchesStreamProvider(QObject* parent)
{
    return BatchRepository::forCurrentDatabase().watchBatches(parent);
}

BatchListController::BatchListController(QObject* parent) : LiveListController(parent)
{
    m_live = batchesStreamProvider(this);
    follow(m_live, [](const Batch& b) { return rowOf(b, Platform::clock().now()); });
    m_clock.setInterval(60 * 1000);
    connect(&m_clock, &QTimer::timeout, this, &BatchListController::rowsChanged);
    m_clock.start();
}

BatchExpirySummary BatchListController::summary() const
{
    return BatchRepository::expirySummary(m_live->value(), Platform::clock().now());
}

bool BatchListController::canManage() const
{
    return AccessControlProvider::instance().canAny(batchManagePermissions());
}

QString BatchListController::statusLabel(const QString& status)
{
    static const QHash<QString, QString> keys{{u"active"_s, u"ui_inventory.batch_status_active"_s},
        {u"recalled"_s, u"ui_inventory.batch_status_recalled"_s}, {u"expired"_s, u"ui_inventory.batch_status_expired"_s},
        {u"depleted"_s, u"ui_inventory.batch_status_depleted"_s}};
    return stockWordLabel(keys, status);
}

QString BatchListController::tone(const Batch& b, const QDateTime& now)
{
    if (b.status != u"active"_s || !b.expiryDate)
        return u"muted"_s;
    if (BatchRepository::statusAt(b, now) == u"expired"_s)
        return u"expired"_s;
    if (BatchRepository::expiresSoon(b, now))
        return u"soon"_s;
    return u"fine"_s;
}

QVariantMap BatchListController::rowOf(const Batch& b, const QDateTime& now)
{
    const QString status = BatchRepository::statusAt(b, now);
    // The actions follow the stored status: an active batch past its date can still be
    // marked expired on the server, and recalled.
    return {{u"id"_s, b.id}, {u"batchNumber"_s, b.batchNumber}, {u"productName"_s, b.productName},
        {u"expiryText"_s, b.expiryDate ? Fmt::date(*b.expiryDate) : u"—"_s}, {u"status"_s, status},
        {u"statusLabel"_s, statusLabel(status)}, {u"qtyText"_s, Fmt::qty(b.currentQty)},
        {u"qtyWhole"_s, Fmt::localiseDigits(QString::number(std::round(b.currentQty), 'f', 0))}, {u"synced"_s, b.isSynced},
        {u"tone"_s, tone(b, now)}, {u"canRecall"_s, b.status != u"recalled"_s},
        {u"canExpire"_s, b.status != u"expired"_s}, {u"canActivate"_s, b.status != u"active"_s}};
}

bool BatchListController::mayManage()
{
    if (canManage())
        return true;
    showError(t(u"auto.stock_permission_needed"_s));
    return false;
}

void BatchListController::setStatus(qint64 batchId, const QString& status)
{
    // Taken after a switch or a reset: the id now names another company's batch, or none.
    if (m_pick.take(batchId))
        setStatusAsync(batchId, status);
}

void BatchListController::pickBatch(qint64 batchId)
{
    m_pick.pick(batchId);
}

void BatchListController::deleteBatch(qint64 batchId)
{
    if (m_pick.take(batchId))
        deleteBatchAsync(batchId);
}

QCoro::Task<bool> BatchListController::setStatusAsync(qint64 batchId, QString status)
{
    if (!mayManage())
        co_return false;
    co_return co_await writeFromRow(
        this, u"auto.save_failed"_s,
        [batchId, status]() -> QCoro::Task<> { co_await BatchRepository::forCurrentDatabase().updateStatus(batchId, status); },
        catalogueErrorText);
}

QCoro::Task<bool> BatchListController::deleteBatchAsync(qint64 batchId)
{
    if (!mayManage())
        co_return false;
    co_return co_await writeFromRow(
        this, u"auto.save_failed"_s,
        [batchId]() -> QCoro::Task<> { co_await BatchRepository::forCurrentDatabase().deleteBatch(batchId); },
        catalogueErrorText);
}

CreateBatchController::CreateBatchController(QObject* parent) : FormController(parent)
{
    // The page holds its product by local id: in the file that takes the open one's
    // place the same id is another product (or none), and the batch and its stock would
    // be booked on it.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        m_choiceDropped = true;
        emit choiceDropped();
    });
}

void CreateBatchController::submit(const QVariantMap& product, const QString& batchNumber, const QString& quantity,
    const QString& rate, const QString& notes, const QVariant& manufactured, const QVariant& expires)
{
    // A date from the view is a local midnight; its calendar day is the date.
    const auto day = [](const QVariant& v) { return v.isValid() && !v.isNull() ? BusinessDay::dayOf(v.toDateTime()) : QDate(); };
    submitAsync(product, batchNumber, quantity, rate, notes, day(manufactured), day(expires));
}

QCoro::Task<bool> CreateBatchController::submitAsync(QVariantMap product, QString batchNumber, QString quantity,
    QString rate, QString notes, QDate manufactured, QDate expires)
{
    if (busy())
        co_return false;
    const std::optional<double> qty = parseBatchNumber(quantity);
    const qint64 productId = m_choiceDropped ? 0 : product.value(u"id"_s).toLongLong();
    if (productId <= 0) {
        showError(t(u"auto.select_product"_s));
        co_return false;
    }
    if (batchNumber.trimmed().isEmpty()) {
        showError(t(u"auto.enter_batch_number"_s));
        co_return false;
    }
    if (!qty || *qty <= 0) {
        showError(t(u"auto.enter_valid_quantity"_s));
        co_return false;
    }
    // A rate that is no number counts as none (0). A negative one would be stored here
    // and never sent (only a rate above 0 goes), so this file and the server's would
    // disagree about the batch's cost: it is refused instead.
    const std::optional<double> purchaseRate = parseBatchNumber(rate);
    if (purchaseRate && *purchaseRate < 0) {
        showError(t(u"auto.enter_valid_purchase_rate"_s));
        co_return false;
    }
    if (!AccessControlProvider::instance().canAny(batchManagePermissions())) {
        showError(t(u"auto.stock_permission_needed"_s));
        co_return false;
    }
    NewBatch b;
    b.productId = productId;
    b.productName = product.value(u"name"_s).toString();
    b.batchNumber = batchNumber.trimmed();
    if (manufactured.isValid())
        b.manufactureDate = manufactured;
    if (expires.isValid())
        b.expiryDate = expires;
    b.receivedQty = *qty;
    b.purchaseRate = purchaseRate.value_or(0);
    b.notes = notes.trimmed();
    co_return co_await runWrite([b] { return BatchRepository::forCurrentDatabase().createBatch(b); },
        {.success = t(u"auto.batch_saved"_s), .syncNow = true, .failureKey = u"auto.save_failed"_s,
            .wordFailure = catalogueErrorText, .saved = QVariant(true)});
}

} // namespace brovan
