/*
 * Drives the dealer pages: the hub's figures, the dues with their payments, and the orders with
 * their delivery. Loads go through one shared read, which fetches into a local and copies it into
 * the members after success. DistributionNews links the controllers: a collected payment makes
 * dues and hub load again, a delivered order the hub. Orders are kept as one list per filter and
 * all dropped after a delivery. Both writes check the access key themselves, apart from what the
 * page was told it may do.
 */
#include "features/deliveries/providers/distribution_controllers.h"

#include "core/access/access_control_provider.h"
#include "core/l10n/localization.h"
#include "core/network/money_write.h"
#include "core/utils/assign.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/deliveries/data/distribution_repository.h"
#include "platform/platform.h"
#include "platform/url_launcher.h"
#include "core/utils/business_day.h"

#include <QDate>
#include <QPointer>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace distribution_controllers {
// Used for both canCollect and the check before the write, so the two cannot disagree on the key.
const QString kCollect = u"accounting.payment.create"_s;
// No key is named for delivering a dealer order: the delivery manager's is the closest.
const QString kDeliver = u"sales.delivery.manage"_s;
QString distFailureText(std::exception_ptr e)
{
    return DistributionException::from(e).message();
}
} // namespace distribution_controllers

using namespace distribution_controllers;

// Made on first use and never deleted, so no order of teardown at exit leaves a controller with a
// dead sender.
DistributionNews& DistributionNews::instance()
{
    static DistributionNews* news = new DistributionNews;
    return *news;
}

// `fetch` fills the caller's local and `keep` moves it into the members. After a failed fetch
// `keep` is not run, so the earlier figures stay beside the error.
QCoro::Task<void> DistributionReadController::read(std::function<QCoro::Task<>()> fetch, std::function<void()> keep)
{
    co_await runLoad(this, &m_load,
        {{}, std::move(fetch), distFailureText,
            [keep = std::move(keep)](bool ok) {
                if (ok)
                    keep();
            },
            [this] { emit stateChanged(); }});
}

// --- hub ---

DistributionHubController::DistributionHubController(QObject* parent) : DistributionReadController(parent)
{
    connect(&DistributionNews::instance(), &DistributionNews::dashboardStale, this, [this] { load(); });
    load();
}

QCoro::Task<void> DistributionHubController::load()
{
    // Both lambdas refer to this local. It lives in the coroutine's frame, so the read must be
    // awaited here; returning earlier would leave them with a dangling reference.
    DistDashboard d;
    co_await read([&d]() -> QCoro::Task<> { d = co_await DistributionRepository::shared().dashboard(); },
        [this, &d] {
            m_active = int(d.activeDistributors);
            m_pending = int(d.pendingOrders);
            m_receivable = d.totalReceivable;
            m_monthSales = d.monthSales;
            // Emptied first, as the same controller loads again whenever the dashboard goes stale.
            m_top.clear();
            for (const DistTopDealer& t : d.topDealers)
                m_top.append(QVariantMap{{u"name"_s, t.name}, {u"area"_s, t.area.value_or(QString())},
                    {u"sales"_s, t.totalSales}, {u"balance"_s, t.balance}});
        });
}

// --- dues ---

DistReceivablesController::DistReceivablesController(QObject* parent) : DistributionReadController(parent)
{
    connect(&DistributionNews::instance(), &DistributionNews::receivablesStale, this, [this] { load(); });
    // No reload is needed: canCollect asks the access provider afresh each time it is read.
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this,
        &DistReceivablesController::accessChanged);
    load();
}

bool DistReceivablesController::canCollect() const
{
    return AccessControlProvider::instance().can(kCollect);
}

QCoro::Task<void> DistReceivablesController::load()
{
    DistReceivables r;
    co_await read([&r]() -> QCoro::Task<> { r = co_await DistributionRepository::shared().receivables(); },
        [this, &r] {
            m_total = r.totalReceivable;
            m_over = int(r.overLimitCount);
            m_dealers.clear();
            for (const Distributor& d : r.distributors) {
                // With an area "North" and no phone the subtitle reads "North · —"; with no area
                // it is the phone alone. The separate phone entry stays empty instead of holding
                // the dash, so it can be told from a number.
                QStringList parts;
                if (d.area)
                    parts << *d.area;
                parts << d.phone.value_or(u"—"_s);
                m_dealers.append(QVariantMap{{u"id"_s, d.id}, {u"name"_s, d.shownName()},
                    {u"subtitle"_s, parts.join(u" · "_s)}, {u"balance"_s, d.currentBalance},
                    {u"phone"_s, d.phone.value_or(QString())}, {u"overLimit"_s, d.overLimit()}});
            }
        });
}

QString DistReceivablesController::amountTextFor(double balance) const
{
    // The exact balance: a due of 1,234.56 left unchanged collects 1,234.56.
    QString s = Fmt::fixed(balance);
    // Only whole amounts are shortened: "500.00" becomes "500", while "500.50" stays.
    if (s.endsWith(u".00"_s))
        s.chop(3);
    return s;
}

QVariantList DistReceivablesController::methods() const
{
    // Each pair is the method's code, passed on as the value, and the key of its label, which is
    // looked up at each call.
    static const char16_t* const codes[][2] = {{u"cash", u"auto.cash_method"}, {u"bkash", u"auto.bkash_method"},
        {u"nagad", u"auto.nagad_method"}, {u"rocket", u"auto.rocket_method"}, {u"bank_transfer", u"auto.bank_method"},
        {u"cheque", u"auto.cheque_method"}};
    QVariantList out;
    for (const auto& c : codes)
        out.append(QVariantMap{{u"value"_s, QString::fromUtf16(c[0])}, {u"label"_s, t(QString::fromUtf16(c[1]))}});
    return out;
}

void DistReceivablesController::clearAmountError()
{
    // The signal goes out just when there was an error to remove.
    if (m_amountError.isEmpty())
        return;
    m_amountError.clear();
    emit amountErrorChanged();
}

// Gives false when nothing was sent: a write is under way, the amount is refused or access is
// missing. Otherwise the result is that of runWrite.
QCoro::Task<bool> DistReceivablesController::collectAsync(QString dealerId, QString amountText, QString method)
{
    // Comes before the amount check, so a second press leaves the shown error alone.
    if (busy())
        co_return false;
    const TypedNumber amount = checkTypedNumber(amountText.trimmed(), NumberRule::Positive);
    // A good amount also clears the error of the previous try.
    m_amountError = amount.ok() ? QString() : amount.error();
    emit amountErrorChanged();
    if (!amount.ok())
        co_return false;
    if (refuseWithout(kCollect))
        co_return false;
    const QString day = BusinessDay::today().toString(u"yyyy-MM-dd"_s);
    // A payment in doubt goes again as it went, with its own amount, whatever was typed
    // since: the notice names what the server is sent.
    const std::optional<MoneyAttempt> held = MoneyWrites::held(DistributionRepository::paymentKey(dealerId));
    // With 500 held and 700 typed, the success notice says 500. The typed amount stands in if the
    // held body has no numeric one.
    const double taken = held ? held->body.value(u"amount"_s).toDouble(*amount.value) : *amount.value;
    co_return co_await runWrite(
        [dealerId, day, method = method.isEmpty() ? u"cash"_s : method, value = *amount.value] {
            return DistributionRepository::shared().collectPayment(dealerId, day, method, value);
        },
        {.success = t(u"auto.collected_amount"_s, {{u"amount"_s, Fmt::money(taken)}}),
            .wordFailure =
                [dealerId](std::exception_ptr e) {
                    // Whether the payment is in doubt is asked here, after the failure, since this
                    // very attempt may have put it there.
                    const QString f = distFailureText(e);
                    // A lost answer keeps the request: the next press sends it again, unchanged.
                    const bool held = MoneyWrites::inDoubt(DistributionRepository::paymentKey(dealerId));
                    return held ? f + u" — "_s + t(u"auto.payment_in_doubt_retry"_s) : f;
                },
            .afterSuccess =
                [] {
                    // This controller listens to receivablesStale itself, so its own dues are read
                    // again by this signal.
                    emit DistributionNews::instance().receivablesStale();
                    emit DistributionNews::instance().dashboardStale();
                },
            .done = [this] { emit collected(); }});
}

void DistReceivablesController::call(const QString& phone) const
{
    QUrl url;
    url.setScheme(u"tel"_s);
    // Set as a path rather than parsed from a text, so a "#" in the number is encoded and does not
    // start a fragment.
    url.setPath(phone.trimmed());
    Platform::urlLauncher().open(url);
}

// --- orders ---

DistOrdersController::DistOrdersController(QObject* parent) : DistributionReadController(parent)
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this,
        &DistOrdersController::accessChanged);
    load();
}

DistOrdersController::~DistOrdersController() = default;

bool DistOrdersController::canDeliver() const
{
    return AccessControlProvider::instance().can(kDeliver);
}

QString DistOrdersController::statusLabel(const QString& status)
{
    // An unlisted status gives an empty label instead of a made-up key; orders() then shows the
    // raw status.
    if (status == u"pending"_s || status == u"delivered"_s || status == u"cancelled"_s)
        return Localization::instance().t(u"auto.status_"_s + status);
    return {};
}

QVariantList DistOrdersController::filters() const
{
    // The empty value means no filter: load() turns it into nullopt.
    QVariantList out{QVariantMap{{u"value"_s, QString()}, {u"label"_s, t(u"auto.all"_s)}}};
    for (const QString& s : {u"pending"_s, u"delivered"_s, u"cancelled"_s})
        out.append(QVariantMap{{u"value"_s, s}, {u"label"_s, statusLabel(s)}});
    return out;
}

void DistOrdersController::setFilter(const QString& f)
{
    if (!assignIfChanged(m_filter, f))
        return;
    emit filterChanged();
    // A kept list is shown without a new read, so the loading flag and the error left by another
    // filter are cleared here.
    if (m_cache.contains(m_filter)) {
        m_load.loading = false;
        m_load.error.clear();
        emit stateChanged();
    } else {
        load();
    }
}

namespace {

// An order's day in the shared form and the page's digits; one in no known form as it came.
QString orderDay(const QString& iso)
{
    const QDate d = QDate::fromString(iso, Qt::ISODate);
    return d.isValid() ? Fmt::date(d) : Fmt::localiseDigits(iso);
}

} // namespace

QVariantList DistOrdersController::orders() const
{
    QVariantList out;
    // A filter not read yet gives a null pointer, hence an empty list.
    const auto list = m_cache.value(m_filter);
    if (!list)
        return out;
    for (const DistOrder& o : *list) {
        const QString label = statusLabel(o.status);
        out.append(QVariantMap{{u"id"_s, o.id}, {u"dealer"_s, o.distributorName},
            {u"subtitle"_s, o.orderNumber + u" · "_s + orderDay(o.orderDate) + u" · "_s + (label.isEmpty() ? o.status : label)},
            {u"status"_s, o.status}, {u"pending"_s, o.status == u"pending"_s}, {u"amount"_s, o.totalAmount},
            {u"delivering"_s, m_delivering.contains(o.id)}});
    }
    return out;
}

QCoro::Task<void> DistOrdersController::load()
{
    // Copied, as the filter may change during the wait. If "pending" was asked for and the page
    // now shows "delivered", the answer is still kept under "pending".
    const QString filter = m_filter;
    QList<DistOrder> list;
    co_await read(
        [&list, filter]() -> QCoro::Task<> {
            list = co_await DistributionRepository::shared().orders(
                filter.isEmpty() ? std::nullopt : std::optional<QString>(filter));
        },
        [this, &list, filter] { m_cache.insert(filter, std::make_shared<QList<DistOrder>>(std::move(list))); });
}

QCoro::Task<bool> DistOrdersController::deliverAsync(QString orderId)
{
    if (m_delivering.contains(orderId))
        co_return false; // a second click while the first is on its way sends nothing
    if (refuseWithout(kDeliver))
        co_return false;
    // Marked before the signal, so orders() already reports this order as being delivered when the
    // page reads it.
    m_delivering.insert(orderId);
    emit stateChanged();
    // The controller may be destroyed during the wait; no member is touched after it until the
    // guard is checked.
    QPointer guard{this};
    std::optional<QString> failure;
    try {
        co_await DistributionRepository::shared().deliverOrder(orderId);
    } catch (...) {
        failure = distFailureText(std::current_exception());
    }
    // Sent ahead of the guard check, so the hub hears of the delivery even when this page is gone.
    if (!failure)
        emit DistributionNews::instance().dashboardStale();
    if (!guard)
        co_return !failure;
    // Taken out after success and failure alike; otherwise a failed order could not be tried
    // again.
    m_delivering.remove(orderId);
    if (failure) {
        emit stateChanged();
        showError(*failure);
        co_return false;
    }
    // Every kept list may hold the order under its old status (a pending list would offer
    // it again): all are dropped, and the one in view is read again.
    m_cache.clear();
    // Not awaited: the success notice and the result do not wait for the new list.
    load();
    showSuccess(t(u"auto.delivery_done"_s));
    co_return true;
}

} // namespace brovan
