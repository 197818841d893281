/*
 * Feeds two QML controllers from live database queries: one reduces orders, reviews and affiliate
 * withdrawals to figures, the other offers a filtered order list with the detail of one selected
 * order. A query's change signal updates the state held in the private part, then a signal tells
 * readers to fetch again. New lists and new filters both pass through refilter(), while select()
 * swaps the query for the order's lines. Writes go through act(), which takes only the selected
 * order, stops when the form is busy or the permission is lacking, and hands the repository call
 * to runRefusableWrite().
 */
#include "features/ecommerce/providers/ecommerce_order_controllers.h"

#include "features/ecommerce/providers/ecommerce_controller_support.h"
#include "core/database/db_epoch.h"
#include "core/l10n/localization.h"
#include "core/sync/status/stuck_reason.h"
#include "core/utils/assign.h"
#include "features/ecommerce/data/ecommerce_repositories.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace ecommerce_controllers;

// --- hub ------------------------------------------------------------------------------

struct EcommerceHubController::Parts {
    LiveQuery<OrderBook>* orders = nullptr;
    LiveQuery<ReviewBook>* reviews = nullptr;
    LiveQuery<AffiliateBook>* affiliates = nullptr;
    // Kept between reads and renewed only when the order list changes; the two pending counts are
    // instead counted afresh on each read.
    EcommerceRules::OrderSummary summary;
};

EcommerceHubController::EcommerceHubController(QObject* parent) : QObject(parent), d(std::make_unique<Parts>())
{
    d->orders = EcommerceOrderRepository::forCurrentDatabase().watchOrders(this);
    d->reviews = ReviewRepository::forCurrentDatabase().watchReviews(this);
    d->affiliates = AffiliateRepository::forCurrentDatabase().watchAffiliateBook(this);
    // The summary is renewed before the signal goes out, since the getters return the stored
    // figures and readers would otherwise fetch the old ones.
    connect(d->orders, &LiveQueryBase::changed, this, [this] {
        d->summary = EcommerceRules::summarise(d->orders->value().orders);
        emit changed();
    });
    // Forwarded as they are: these two lists have no cached figures to renew first.
    connect(d->reviews, &LiveQueryBase::changed, this, &EcommerceHubController::changed);
    connect(d->affiliates, &LiveQueryBase::changed, this, &EcommerceHubController::changed);
    followAccess(this);
}

EcommerceHubController::~EcommerceHubController() = default;
int EcommerceHubController::orderCount() const { return d->summary.orderCount; }
int EcommerceHubController::newCount() const { return d->summary.newCount; }
int EcommerceHubController::openCount() const { return d->summary.openCount; }
double EcommerceHubController::salesTotal() const { return d->summary.salesTotal; }
bool EcommerceHubController::canManage() const { return may(u"ecommerce.store.manage"); }
bool EcommerceHubController::canPublish() const { return may(u"ecommerce.product.publish"); }

int EcommerceHubController::pendingReviews() const
{
    int n = 0;
    // The comparison adds 1 or 0, so statuses pending, approved, pending give 2.
    for (const ProductReview& r : d->reviews->value().reviews)
        n += r.status == u"pending"_s;
    return n;
}

int EcommerceHubController::pendingWithdrawals() const
{
    int n = 0;
    for (const AffiliateWithdrawal& w : d->affiliates->value().withdrawals)
        n += w.status == u"pending"_s;
    return n;
}

// --- orders ---------------------------------------------------------------------------

struct OnlineOrdersController::Parts {
    LiveQuery<OrderBook>* orders = nullptr;
    LiveQuery<std::vector<EcommerceOrderItem>>* items = nullptr;
    // Made for a search over the list now held (again after each new list); the shown
    // orders are positions in that list.
    EcommerceRules::OrderSearchTexts texts;
    bool textsMade = false;
    // Positions in the order list, not ids: they hold only for the list they were made from, so
    // refilter() must run after each new list before rows are read.
    std::vector<size_t> shown;
    QString query;
    QString statusFilter;
    qint64 selectedId = 0;
};

OnlineOrdersController::OnlineOrdersController(QObject* parent) : FormController(parent), d(std::make_unique<Parts>())
{
    d->orders = EcommerceOrderRepository::forCurrentDatabase().watchOrders(this);
    // The flag is dropped first, or refilter() would search the new orders with texts made from
    // the old ones. The selection is announced too, because its detail is looked up in this same
    // list and may have changed or gone.
    connect(d->orders, &LiveQueryBase::changed, this, [this] {
        d->textsMade = false;
        refilter();
        emit selectionChanged();
    });
    connect(d->orders, &LiveQueryBase::errorChanged, this, &OnlineOrdersController::rowsChanged);
    // The chosen order is a local id: in the file that takes the open one's place it
    // names another order, or none.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] { select(0); });
    followAccess(this);
}

OnlineOrdersController::~OnlineOrdersController() = default;

void OnlineOrdersController::refilter()
{
    const auto& orders = d->orders->value().orders;
    // The search texts are made only once a query has more than spaces in it, and then reused:
    // typing "a" and then "ab" over the same list builds them once. A change of status alone does
    // not build them.
    if (!d->query.trimmed().isEmpty() && !d->textsMade) {
        d->texts = EcommerceRules::OrderSearchTexts(orders);
        d->textsMade = true;
    }
    d->shown = d->texts.filter(orders, d->statusFilter, d->query);
    emit rowsChanged();
}

QString OnlineOrdersController::statusFilter() const { return d->statusFilter; }
void OnlineOrdersController::setStatusFilter(const QString& status)
{
    if (assignIfChanged(d->statusFilter, status))
        refilter();
}

void OnlineOrdersController::retry() { d->orders->refresh(); }

bool OnlineOrdersController::selectedGone() const
{
    // Waiting for the list to be ready keeps an order selected during loading from being reported
    // as gone merely because nothing has arrived yet.
    return d->selectedId != 0 && d->orders->isReady() && selected().isEmpty();
}

QString OnlineOrdersController::query() const { return d->query; }
void OnlineOrdersController::setQuery(const QString& q)
{
    if (assignIfChanged(d->query, q))
        refilter();
}
int OnlineOrdersController::count() const { return int(d->shown.size()); }
int OnlineOrdersController::totalCount() const { return int(d->orders->value().orders.size()); }
bool OnlineOrdersController::loading() const { return !d->orders->isReady(); }
QString OnlineOrdersController::loadError() const { return d->orders->error(); }
qint64 OnlineOrdersController::selectedId() const { return d->selectedId; }
bool OnlineOrdersController::canFulfil() const { return may(u"ecommerce.order.fulfil"); }

void OnlineOrdersController::select(qint64 id)
{
    // Selecting the same id again keeps the running item query and sends no signal.
    if (!assignIfChanged(d->selectedId, id))
        return;
    // The item query is swapped before the signal, so readers that respond to it get the new
    // order's lines and loading state.
    watchItemsOf(id);
    emit selectionChanged();
}

void OnlineOrdersController::watchItemsOf(qint64 id)
{
    // Deletion waits for the event loop, so the old query is not destroyed in the middle of a
    // signal it may be sending. If it still reports a change before then, readers only fetch again
    // from the current query, as items() goes through the pointer.
    if (d->items)
        d->items->deleteLater();
    d->items = nullptr;
    // Id 0 means no selection: the pointer stays null, which items() reads as an empty list and
    // itemsLoading() as not loading.
    if (id == 0)
        return;
    d->items = EcommerceOrderRepository::forCurrentDatabase().watchItems(id, this);
    connect(d->items, &LiveQueryBase::changed, this, &OnlineOrdersController::selectionChanged);
}

namespace {

// Flattens an order for QML and adds what the book knows of its status change: whether one is
// pending, and the reason text if one was refused, else an empty text. The creation time is the
// server's when there is one, otherwise the local one; hasArea tells a missing delivery area from
// a blank one.
QVariantMap orderRow(const EcommerceOrder& o, const OrderBook& book)
{
    const bool pending = book.pendingStatus.contains(o.id);
    const auto refused = book.refusedStatus.constFind(o.id);
    const QString refusal = refused == book.refusedStatus.cend() ? QString()
        : Localization::instance().t(u"ui_ecommerce.order_detail.change_refused"_s, {{u"reason"_s, stuckReasonText(*refused)}});
    return {{u"id"_s, o.id}, {u"remoteId"_s, optionalText(o.remoteId)}, {u"orderNumber"_s, o.orderNumber},
        {u"customerName"_s, o.customerName}, {u"customerPhone"_s, o.customerPhone},
        {u"customerAddress"_s, o.customerAddress}, {u"deliveryArea"_s, optionalText(o.deliveryArea)},
        {u"hasArea"_s, o.deliveryArea.has_value()}, {u"deliveryCharge"_s, o.deliveryCharge}, {u"subtotal"_s, o.subtotal},
        {u"discountAmount"_s, o.discountAmount}, {u"totalAmount"_s, o.totalAmount}, {u"paymentMethod"_s, o.paymentMethod},
        {u"paymentStatus"_s, o.paymentStatus}, {u"status"_s, o.status}, {u"notes"_s, optionalText(o.notes)},
        {u"createdAt"_s, o.serverCreatedAt ? QVariant(*o.serverCreatedAt) : QVariant(o.createdAt)},
        {u"isSynced"_s, o.isSynced}, {u"pending"_s, pending}, {u"refusal"_s, refusal}};
}

} // namespace

QVariantMap OnlineOrdersController::row(int index) const
{
    // The index counts shown rows, not orders in the book: with shown positions 0 and 4, row 1 is
    // the order at 4, and row 2 gives an empty map.
    if (index < 0 || size_t(index) >= d->shown.size())
        return {};
    const EcommerceOrder& o = d->orders->value().orders[d->shown[size_t(index)]];
    return orderRow(o, d->orders->value());
}

QVariantMap OnlineOrdersController::selected() const
{
    // Searches the whole book rather than the shown rows, so the detail stays open when a filter
    // hides the selected order.
    for (const EcommerceOrder& o : d->orders->value().orders)
        if (o.id == d->selectedId)
            return orderRow(o, d->orders->value());
    return {};
}

QVariantList OnlineOrdersController::items() const
{
    QVariantList out;
    if (!d->items)
        return out;
    for (const EcommerceOrderItem& i : d->items->value())
        out << QVariantMap{{u"productName"_s, i.productName}, {u"variantLabel"_s, optionalText(i.variantLabel)},
            {u"unitPrice"_s, i.unitPrice}, {u"quantity"_s, i.quantity}, {u"lineTotal"_s, i.lineTotal}};
    return out;
}

bool OnlineOrdersController::itemsLoading() const
{
    return d->items && !d->items->isReady();
}

QVariantList OnlineOrdersController::nextStatuses() const
{
    QVariantList out;
    const QVariantMap s = selected();
    // With no order found there is no current status to start from, so no next step is offered.
    if (s.isEmpty())
        return out;
    const auto labels = EcommerceRules::orderStatusLabels();
    for (const QString& code : EcommerceRules::allowedNextStatuses(s.value(u"status"_s).toString()))
        out << QVariantMap{{u"code"_s, code}, {u"label"_s, EcommerceRules::label(labels, code)}};
    return out;
}

QString OnlineOrdersController::statusLabel(const QString& code) const
{
    return EcommerceRules::label(EcommerceRules::orderStatusLabels(), code);
}
QString OnlineOrdersController::paymentStatusLabel(const QString& code) const
{
    return EcommerceRules::label(EcommerceRules::paymentStatusLabels(), code);
}
QString OnlineOrdersController::paymentMethodLabel(const QString& code) const
{
    return EcommerceRules::label(EcommerceRules::paymentMethodLabels(), code);
}

void OnlineOrdersController::setStatus(qint64 orderId, const QString& status)
{
    // The returned task is dropped on purpose of a plain call from QML: a QCoro task starts at
    // once and runs on without its handle.
    act(orderId, status, false);
}

void OnlineOrdersController::dispatch(qint64 orderId)
{
    act(orderId, QString(), true);
}

// The status is taken by value because the coroutine can outlive the caller's string once it
// suspends.
QCoro::Task<void> OnlineOrdersController::act(qint64 orderId, QString status, bool dispatch)
{
    // Only the order the pane holds: a question opened before the database changed
    // names an order of the file that is gone, whose id is another's, or none, here.
    if (orderId == 0 || orderId != d->selectedId)
        co_return;
    if (busy() || refuseWithout(u"ecommerce.order.fulfil"_s))
        co_return;
    // The lambda holds its own copies of the repository, id and status. The success text is made
    // before the write starts, from the status asked for, not from one read back afterwards.
    co_await runRefusableWrite(
        [repo = EcommerceOrderRepository::forCurrentDatabase(), orderId, status, dispatch]() {
            return dispatch ? repo.dispatchToDelivery(orderId) : repo.setStatus(orderId, status);
        },
        {.success = dispatch ? t(u"ui_ecommerce.order_detail.dispatched"_s)
                             : t(u"ui_ecommerce.order_detail.status_set"_s, {{u"status"_s, statusLabel(status)}})});
}

} // namespace brovan
