#include "features/lpg/providers/lpg_controllers.h"

#include "core/access/access_control_provider.h"
#include "core/l10n/localization.h"
#include "core/network/read_failure.h"
#include "core/ui/load_into.h"
#include "features/lpg/data/lpg_repository.h"
#include "core/network/money_write.h"
#include "core/utils/fmt.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
// The day as the interface writes dates (its digits), the server's text when unreadable.
QString lpgShownDate(const QString& isoDay)
{
    const QDate d = QDate::fromString(isoDay, Qt::ISODate);
    return d.isValid() ? Fmt::date(d) : isoDay;
}
} // namespace


namespace {

// Marking a trip delivered is a delivery of goods: the closest key of the catalogue.
const QString kLpgDeliverKey = u"sales.delivery.manage"_s;

// Labelled at each use in the caller's language.
const QList<StatusLabel>& lpgDeliveryStatuses()
{
    static const QList<StatusLabel> table{{u"pending"_s, u"auto.status_pending"_s},
        {u"delivered"_s, u"auto.status_delivered"_s}, {u"cancelled"_s, u"auto.cancel"_s}};
    return table;
}

QString lpgStockError(std::exception_ptr failure)
{
    return readFailureText(failure, u"auto.lpg_internet_required"_s);
}

// Whatever failed, the user is asked to try again.
QString lpgMarkFailure(std::exception_ptr)
{
    return Localization::instance().t(u"auto.update_failed_retry"_s);
}

} // namespace

LpgHubController::LpgHubController(QObject* parent) : FormController(parent)
{
    reload();
}

void LpgHubController::reload()
{
    load();
}

QCoro::Task<> LpgHubController::load()
{
    std::optional<LpgStock> stock;
    co_await runLoad(this, &m_stockLoad,
        {.fetch = [&stock]() -> QCoro::Task<> { stock = co_await LpgRepository::shared().stock(); },
            .wordError = lpgStockError,
            .store =
                [this, &stock](bool ok) {
                    m_rows.clear();
                    m_totals.clear();
                    // Not read, or read for a company whose file was put away meanwhile (a
                    // switch, a reset): no stock is shown.
                    if (!ok || !stock)
                        return;
                    m_totals = {{u"full"_s, stock->totalFull}, {u"empty"_s, stock->totalEmpty},
                        {u"atCustomer"_s, stock->totalAtCustomer}};
                    for (const LpgStockRow& r : stock->rows)
                        m_rows.append(QVariantMap{{u"label"_s, r.label},
                            {u"summary"_s, t(u"auto.stock_row_summary"_s,
                                               {{u"full"_s, Fmt::count(r.full)}, {u"empty"_s, Fmt::count(r.empty)},
                                                   {u"atCustomer"_s, Fmt::count(r.atCustomers)}})}});
                },
            .changed = [this] { emit stockChanged(); }});
}

LpgDeliveriesController::LpgDeliveriesController(QObject* parent)
    : StatusFilterController(lpgDeliveryStatuses(), u"pending"_s, parent)
{
    reload();
}

bool LpgDeliveriesController::canMark() const
{
    return AccessControlProvider::instance().can(kLpgDeliverKey);
}

void LpgDeliveriesController::reload()
{
    load();
}

QCoro::Task<> LpgDeliveriesController::load()
{
    // Trips answered for a company whose file was put away meanwhile are that company's:
    // none are listed.
    return loadRowsOfStatus(this, &m_rowsLoad, &m_rows, statusFilter(), &LpgRepository::deliveries,
        [](const LpgDelivery& d) {
            return QVariantMap{{u"id"_s, d.id},
                {u"title"_s, d.driverName ? lpgShownDate(d.date) + u" · "_s + *d.driverName : lpgShownDate(d.date)},
                {u"summary"_s, t(u"auto.delivery_row_summary"_s,
                                   {{u"customers"_s, Fmt::count(d.customerCount)}, {u"cylinders"_s, Fmt::count(d.fullCylinders)},
                                       // A trip's cash is shown in whole taka, whatever the
                                       // company's money decimals: the row is a glance at the round, not a bill.
                                       {u"amount"_s, Fmt::count(d.amount)}})},
                {u"status"_s, d.status}, {u"statusLabel"_s, statusLabelOf(lpgDeliveryStatuses(), d.status)}};
        },
        {.changed = [this] { emit rowsChanged(); }});
}

void LpgDeliveriesController::markDelivered(const QString& deliveryId)
{
    markDeliveredAsync(deliveryId);
}

QCoro::Task<bool> LpgDeliveriesController::markDeliveredAsync(QString deliveryId)
{
    if (busy() || refuseWithout(kLpgDeliverKey))
        co_return false;
    // A delivery marked delivered books the cash its stops collected: its request id is
    // kept until the server has answered, so a lost answer retried books it once.
    co_return co_await runWrite(
        [deliveryId] {
            return MoneyWrites::send<bool>(u"lpg-delivered|"_s + deliveryId, LpgRepository::deliveredBody(),
                [deliveryId](QJsonObject body) -> QCoro::Task<bool> {
                    co_await LpgRepository::shared().sendDelivered(deliveryId, std::move(body));
                    co_return true;
                });
        },
        {.wordFailure = lpgMarkFailure, .done = [this] {
             reload();
             showSuccess(u"✅ "_s + t(u"auto.delivery_completed"_s));
         }});
}

} // namespace brovan
