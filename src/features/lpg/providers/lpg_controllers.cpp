#include "features/lpg/providers/lpg_controllers.h"

#include "core/access/access_control_provider.h"
#include "core/network/api_error.h"
#include "core/network/json_read.h"
#include "features/lpg/data/lpg_repository.h"
#include "core/network/money_write.h"
#include "core/utils/fmt.h"

#include <QPointer>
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

struct LpgStatusLabel {
    QString code;
    QString key;
};

// Built at each use in the caller's language.
const QList<LpgStatusLabel>& lpgDeliveryStatuses()
{
    static const QList<LpgStatusLabel> table{{u"pending"_s, u"auto.status_pending"_s},
        {u"delivered"_s, u"auto.status_delivered"_s}, {u"cancelled"_s, u"auto.cancel"_s}};
    return table;
}

} // namespace

LpgHubController::LpgHubController(QObject* parent) : FormController(parent)
{
    reload();
}

void LpgHubController::reload()
{
    load(++m_generation);
}

QCoro::Task<> LpgHubController::load(int generation)
{
    QPointer guard{this};
    m_loading = true;
    m_error.clear();
    emit stockChanged();
    std::optional<LpgStock> stock;
    QString error;
    try {
        stock = co_await LpgRepository::shared().stock();
    } catch (const ApiError&) {
        error = t(u"auto.lpg_internet_required"_s);
    } catch (const JsonFormatError& e) {
        error = e.text();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!guard || generation != m_generation)
        co_return;
    m_loading = false;
    m_error = error;
    m_rows.clear();
    m_totals.clear();
    if (stock) {
        m_totals = {{u"full"_s, stock->totalFull}, {u"empty"_s, stock->totalEmpty}, {u"atCustomer"_s, stock->totalAtCustomer}};
        for (const LpgStockRow& r : stock->rows)
            m_rows.append(QVariantMap{{u"label"_s, r.label},
                {u"summary"_s, t(u"auto.stock_row_summary"_s,
                                   {{u"full"_s, Fmt::count(r.full)}, {u"empty"_s, Fmt::count(r.empty)},
                                       {u"atCustomer"_s, Fmt::count(r.atCustomers)}})}});
    }
    emit stockChanged();
}

LpgDeliveriesController::LpgDeliveriesController(QObject* parent) : FormController(parent)
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &LpgDeliveriesController::accessChanged);
    reload();
}

void LpgDeliveriesController::setFilter(const QString& filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    emit filterChanged();
    reload();
}

QVariantList LpgDeliveriesController::statuses() const
{
    QVariantList out;
    for (const LpgStatusLabel& s : lpgDeliveryStatuses())
        out.append(QVariantMap{{u"code"_s, s.code}, {u"labelKey"_s, s.key}});
    return out;
}

bool LpgDeliveriesController::canMark() const
{
    return AccessControlProvider::instance().can(kLpgDeliverKey);
}

void LpgDeliveriesController::reload()
{
    load(++m_generation);
}

QCoro::Task<> LpgDeliveriesController::load(int generation)
{
    QPointer guard{this};
    m_loading = true;
    m_error.clear();
    emit rowsChanged();
    QVariantList rows;
    QString error;
    try {
        const auto list = co_await LpgRepository::shared().deliveries(
            m_filter.isEmpty() ? std::nullopt : std::optional<QString>(m_filter));
        for (const LpgDelivery& d : list) {
            QString label = d.status;
            for (const LpgStatusLabel& s : lpgDeliveryStatuses())
                if (s.code == d.status)
                    label = t(s.key);
            rows.append(QVariantMap{{u"id"_s, d.id},
                {u"title"_s, d.driverName ? lpgShownDate(d.date) + u" · "_s + *d.driverName : lpgShownDate(d.date)},
                {u"summary"_s, t(u"auto.delivery_row_summary"_s,
                                   {{u"customers"_s, Fmt::count(d.customerCount)}, {u"cylinders"_s, Fmt::count(d.fullCylinders)},
                                       {u"amount"_s, Fmt::amount(d.amount)}})},
                {u"status"_s, d.status}, {u"statusLabel"_s, label}});
        }
    } catch (...) {
        error = errorTextOf(std::current_exception());
    }
    if (!guard || generation != m_generation)
        co_return;
    m_loading = false;
    m_error = error;
    m_rows = rows;
    emit rowsChanged();
}

void LpgDeliveriesController::markDelivered(const QString& deliveryId)
{
    markDeliveredAsync(deliveryId);
}

QCoro::Task<bool> LpgDeliveriesController::markDeliveredAsync(QString deliveryId)
{
    if (busy() || refuseWithout(kLpgDeliverKey))
        co_return false;
    QPointer guard{this};
    setBusy(true);
    bool ok = false;
    // A delivery marked delivered books the cash its stops collected: its request id is
    // kept until the server has answered, so a lost answer retried books it once.
    try {
        co_await MoneyWrites::send<bool>(u"lpg-delivered|"_s + deliveryId, LpgRepository::deliveredBody(),
            [deliveryId](QJsonObject body) -> QCoro::Task<bool> {
                co_await LpgRepository::shared().sendDelivered(deliveryId, std::move(body));
                co_return true;
            });
        ok = true;
    } catch (...) {
        ok = false;
    }
    if (!guard)
        co_return ok;
    setBusy(false);
    if (!ok) {
        showError(t(u"auto.update_failed_retry"_s));
        co_return false;
    }
    reload();
    showSuccess(u"✅ "_s + t(u"auto.delivery_completed"_s));
    co_return true;
}

} // namespace brovan
