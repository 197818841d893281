#include "features/manufacturing/providers/manufacturing_hub_controller.h"

#include "core/access/access_control_provider.h"
#include "core/database/scope_ticket.h"
#include "core/ui/load_into.h"
#include "core/utils/fmt.h"
#include "features/manufacturing/data/manufacturing_repository.h"

#include <QPointer>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

const QString kMfgCompleteKey = u"manufacturing.order.complete"_s;

const QList<StatusLabel>& mfgStatuses()
{
    static const QList<StatusLabel> table{{u"draft"_s, u"auto.mfg_status_draft"_s},
        {u"in_progress"_s, u"auto.mfg_status_in_progress"_s}, {u"completed"_s, u"auto.mfg_status_completed"_s},
        {u"cancelled"_s, u"auto.mfg_status_cancelled"_s}};
    return table;
}

} // namespace

ManufacturingHubController::ManufacturingHubController(QObject* parent)
    : StatusFilterController(mfgStatuses(), QString(), parent)
{
    loadBoms();
    reload();
}

bool ManufacturingHubController::canComplete() const
{
    return AccessControlProvider::instance().can(kMfgCompleteKey);
}

QString ManufacturingHubController::quantityText(double q)
{
    if (q == std::floor(q))
        return QString::number(q, 'f', 0);
    return Fmt::fixed(q, 1);
}

void ManufacturingHubController::reload()
{
    load();
}

QCoro::Task<> ManufacturingHubController::loadBoms()
{
    // A count read for a session that ended meanwhile is that session's company's.
    const ScopeTicket session(this);
    int count = -1;
    try {
        count = int((co_await ManufacturingRepository::shared().boms()).size());
    } catch (...) {
        count = -1; // the box is left out, without a message
    }
    if (!session)
        co_return;
    m_bomCount = count;
    emit bomsChanged();
}

QCoro::Task<> ManufacturingHubController::load()
{
    // Orders answered for a company whose file was put away meanwhile are that company's:
    // none are listed.
    return loadRowsOfStatus(this, &m_ordersLoad, &m_orders, statusFilter(), &ManufacturingRepository::orders,
        [](const MfgOrder& o) {
            // The quantity and the date in the page's digits; the order number is a code,
            // kept as the server wrote it.
            QStringList meta{o.orderNumber};
            if (o.orderDate)
                meta << Fmt::localiseDigits(*o.orderDate);
            meta << statusLabelOf(mfgStatuses(), o.status);
            return QVariantMap{{u"id"_s, o.id}, {u"orderNumber"_s, o.orderNumber},
                {u"title"_s, o.finishedProductName + u" × "_s + Fmt::localiseDigits(quantityText(o.quantity))},
                {u"meta"_s, meta.join(u" · "_s)}, {u"completable"_s, o.completable()}};
        },
        {.wordError = ManufacturingRepository::listFailureText, .changed = [this] { emit ordersChanged(); }});
}

void ManufacturingHubController::complete(const QString& orderId)
{
    completeAsync(orderId);
}

QCoro::Task<bool> ManufacturingHubController::completeAsync(QString orderId)
{
    if (busy() || refuseWithout(kMfgCompleteKey))
        co_return false;
    co_return co_await runWrite(
        // Awaited here: the repository is a temporary that must outlive its request.
        [orderId]() -> QCoro::Task<> { co_await ManufacturingRepository::shared().completeOrder(orderId); },
        {.wordFailure = ManufacturingRepository::completeFailureText, .done = [this] {
             reload();
             showSuccess(t(u"auto.production_completed_stock_updated"_s));
         }});
}

} // namespace brovan
