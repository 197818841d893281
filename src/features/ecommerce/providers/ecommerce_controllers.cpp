/*
 * Backs the online store's screens with controllers that hold live database lists and hand rows to
 * the view as variant maps. When a list answers, its controller rebuilds what it derives (filtered
 * rows, totals, unlisted brands) and only then emits its signal, because the getters read that
 * derived state. A write runs the other way: a slot starts a coroutine that checks busy and the
 * permission, parses the typed text, awaits a repository and ends in endWrite with a refusal, a
 * failure text or nothing. The rows themselves are not edited here; they change when the live list
 * answers again.
 */
#include "features/ecommerce/providers/ecommerce_controllers.h"

#include "core/access/access_control_provider.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/l10n/localization.h"
#include "core/sync/status/stuck_reason.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/ecommerce/data/ecommerce_repositories.h"
#include "features/inventory/data/product_repository.h"
#include "features/inventory/providers/product_list_controller.h"
#include "core/utils/business_day.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace ecommerce_controllers {

// The permission is looked up on each call and kept nowhere, so a view must ask again after
// accessChanged. The key has to be a null-terminated UTF-16 literal, since fromUtf16 reads up to
// the terminator.
bool may(const char16_t* key)
{
    return AccessControlProvider::instance().can(QString::fromUtf16(key));
}

// An unset value and an empty text become the same here; where the difference matters, the row
// carries its own flag, as hasArea does for an order.
QString optionalText(const std::optional<QString>& v)
{
    return v.value_or(QString());
}

// Whole numbers lose their decimals and others keep up to 15 significant digits: 1250.0 gives
// "1250", 12.5 gives "12.5", and 0.1 + 0.2 gives "0.3".
QString numberText(double v)
{
    // Below 1e15 a double holds whole numbers exactly, so the cast to qint64 changes nothing.
    // Infinity fails the size test and NaN fails the comparison with its own floor, so neither
    // reaches the cast, which would be undefined for them.
    if (std::floor(v) == v && std::abs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

// Keeps an unset price apart from a price of zero: no value gives an empty text, 0 gives "0". The
// variant form relies on this, because it saves an empty box as no price.
QString priceText(const std::optional<double>& v)
{
    return v ? numberText(*v) : QString();
}

// An unset time becomes an invalid QVariant, which QML sees as undefined, rather than an invalid
// date that would still count as a value.
QVariant when(const std::optional<QDateTime>& t)
{
    return t ? QVariant(*t) : QVariant();
}

// A typed number of a form field, or the reason it is none.
std::optional<double> typed(const QString& text, NumberRule rule, std::optional<double> empty, QString* failure)
{
    // Trimmed first, so a box holding only spaces counts as empty and takes the `empty` value.
    const TypedNumber n = checkTypedNumber(text.trimmed(), rule, empty);
    // The reason is written on failure only and is not cleared on success. Callers that read
    // several fields into one text test it before the next call, so the first bad field is the one
    // reported. The pointer must not be null.
    if (!n.ok())
        *failure = n.error();
    return n.value;
}

} // namespace ecommerce_controllers

using namespace ecommerce_controllers;

// Names `this`, so it works only inside a member function, and the class passed in must declare
// accessChanged. The controller is the receiver, so Qt drops the connection when it is destroyed.
// The #undef at the end keeps the name out of whatever is compiled after this file in one unit.
#define FOLLOW_ACCESS(Class)                                                                                              \
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &Class::accessChanged)

// --- hub ------------------------------------------------------------------------------

struct EcommerceHubController::Parts {
    LiveQuery<OrderBook>* orders = nullptr;
    LiveQuery<ReviewBook>* reviews = nullptr;
    LiveQuery<AffiliateBook>* affiliates = nullptr;
    // Folded from the order list when that list changes; the four order getters only read it.
    EcommerceRules::OrderSummary summary;
};

EcommerceHubController::EcommerceHubController(QObject* parent) : QObject(parent), d(std::make_unique<Parts>())
{
    d->orders = EcommerceOrderRepository::forCurrentDatabase().watchOrders(this);
    d->reviews = ReviewRepository::forCurrentDatabase().watchReviews(this);
    d->affiliates = AffiliateRepository::forCurrentDatabase().watchAffiliateBook(this);
    // Only a new order list needs the fold over all orders. The review and affiliate lists below
    // emit the same signal without it, and their pending numbers are counted when they are read.
    connect(d->orders, &LiveQueryBase::changed, this, [this] {
        d->summary = EcommerceRules::summarise(d->orders->value().orders);
        emit changed();
    });
    connect(d->reviews, &LiveQueryBase::changed, this, &EcommerceHubController::changed);
    connect(d->affiliates, &LiveQueryBase::changed, this, &EcommerceHubController::changed);
    FOLLOW_ACCESS(EcommerceHubController);
}

// The destructor has to be defined here, where Parts is complete: unique_ptr cannot delete a type
// that the header only declares. The same holds for the other controllers below.
EcommerceHubController::~EcommerceHubController() = default;
int EcommerceHubController::orderCount() const { return d->summary.orderCount; }
int EcommerceHubController::newCount() const { return d->summary.newCount; }
int EcommerceHubController::openCount() const { return d->summary.openCount; }
double EcommerceHubController::salesTotal() const { return d->summary.salesTotal; }
bool EcommerceHubController::canManage() const { return may(u"ecommerce.store.manage"); }
bool EcommerceHubController::canPublish() const { return may(u"ecommerce.product.publish"); }

// Counted anew at each read, a comparison adding 1 or 0: statuses pending, approved, pending give
// 2.
int EcommerceHubController::pendingReviews() const
{
    int n = 0;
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
    // Null while no order is selected, so every reader tests it first.
    LiveQuery<std::vector<EcommerceOrderItem>>* items = nullptr;
    // Made for a search over the list now held (again after each new list); the shown
    // orders are positions in that list.
    EcommerceRules::OrderSearchTexts texts;
    // Says whether `texts` belongs to the list now held. It must go back to false with each new
    // list, or a search would match the old orders' texts and return positions that belong to
    // other orders.
    bool textsMade = false;
    // Valid only for the list they were computed from, and row() uses them as indexes into it
    // without a further check. Any change of the list therefore has to pass through refilter()
    // before a view reads rows.
    std::vector<size_t> shown;
    QString query;
    QString statusFilter;
    // 0 stands for no selection.
    qint64 selectedId = 0;
};

OnlineOrdersController::OnlineOrdersController(QObject* parent) : FormController(parent), d(std::make_unique<Parts>())
{
    d->orders = EcommerceOrderRepository::forCurrentDatabase().watchOrders(this);
    // The order matters: the texts are marked stale first, then the positions are rebuilt and
    // rowsChanged goes out, and last selectionChanged makes the detail pane read the chosen order
    // again, whose status or pending mark may have changed.
    connect(d->orders, &LiveQueryBase::changed, this, [this] {
        d->textsMade = false;
        refilter();
        emit selectionChanged();
    });
    // A failed read leaves the positions as they are, so no refilter is needed; the signal only
    // makes the view read loadError again.
    connect(d->orders, &LiveQueryBase::errorChanged, this, &OnlineOrdersController::rowsChanged);
    FOLLOW_ACCESS(OnlineOrdersController);
}

OnlineOrdersController::~OnlineOrdersController() = default;

// Recomputes the shown positions from the list, the status and the query. Folding the texts is put
// off until there is something to search for: with an empty box a new list costs no folding, the
// first letter typed folds it once, and the next letters reuse the result.
void OnlineOrdersController::refilter()
{
    const auto& orders = d->orders->value().orders;
    // The trimmed query is tested because the filter treats a blank one as keeping every order and
    // then needs no texts, so stale ones left in place do no harm.
    if (!d->query.trimmed().isEmpty() && !d->textsMade) {
        d->texts = EcommerceRules::OrderSearchTexts(orders);
        d->textsMade = true;
    }
    d->shown = d->texts.filter(orders, d->statusFilter, d->query);
    emit rowsChanged();
}

QString OnlineOrdersController::statusFilter() const { return d->statusFilter; }
// The folded texts survive a change of status, since they cover the whole list and not only the
// shown part. Setting the same status again emits nothing.
void OnlineOrdersController::setStatusFilter(const QString& status)
{
    if (status == d->statusFilter)
        return;
    d->statusFilter = status;
    refilter();
}

void OnlineOrdersController::retry() { d->orders->refresh(); }

// True when an order was chosen but the list no longer holds it. Without the isReady test a
// selection made before the first answer would be reported as gone while the list is still
// loading.
bool OnlineOrdersController::selectedGone() const
{
    return d->selectedId != 0 && d->orders->isReady() && selected().isEmpty();
}

QString OnlineOrdersController::query() const { return d->query; }
void OnlineOrdersController::setQuery(const QString& q)
{
    if (q == d->query)
        return;
    d->query = q;
    refilter();
}
// The filtered number, while totalCount is that of the whole list; with both a view can tell
// "nothing matches" from "no orders yet".
int OnlineOrdersController::count() const { return int(d->shown.size()); }
int OnlineOrdersController::totalCount() const { return int(d->orders->value().orders.size()); }
bool OnlineOrdersController::loading() const { return !d->orders->isReady(); }
QString OnlineOrdersController::loadError() const { return d->orders->error(); }
qint64 OnlineOrdersController::selectedId() const { return d->selectedId; }
bool OnlineOrdersController::canFulfil() const { return may(u"ecommerce.order.fulfil"); }

// Choosing the order already selected returns early, which keeps its item query running instead of
// starting it over. The item query is replaced before the signal, so a view that reacts reads the
// new order's items.
void OnlineOrdersController::select(qint64 id)
{
    if (d->selectedId == id)
        return;
    d->selectedId = id;
    watchItemsOf(id);
    emit selectionChanged();
}

// Replaces the item query by one for the given order, or by none for 0.
void OnlineOrdersController::watchItemsOf(qint64 id)
{
    // deleteLater and not delete, because a selection can change in answer to a signal this very
    // query is still emitting. Should the old query signal once more before it goes, the view
    // merely reads again, and finds the new query.
    if (d->items)
        d->items->deleteLater();
    d->items = nullptr;
    if (id == 0)
        return;
    d->items = EcommerceOrderRepository::forCurrentDatabase().watchItems(id, this);
    connect(d->items, &LiveQueryBase::changed, this, &OnlineOrdersController::selectionChanged);
}

namespace {

// Builds the map for the list rows and for the selected order alike, so both show the same keys.
// The pending mark and the refusal are looked up by the order's local id in the book, which must
// be the one the order came from.
QVariantMap orderRow(const EcommerceOrder& o, const OrderBook& book)
{
    const bool pending = book.pendingStatus.contains(o.id);
    // The iterator is compared with the end before use; the reason is read only in the branch
    // where an entry was found. No entry gives an empty refusal text.
    const auto refused = book.refusedStatus.constFind(o.id);
    const QString refusal = refused == book.refusedStatus.cend() ? QString()
        : Localization::instance().t(u"ui_ecommerce.order_detail.change_refused"_s, {{u"reason"_s, stuckReasonText(*refused)}});
    // The creation time is the server's when the row has one, otherwise the local one. hasArea
    // keeps "no area" apart from an area with an empty name.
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

// An index outside the shown rows gives an empty map, which covers a view asking for a row that a
// filter has just removed.
QVariantMap OnlineOrdersController::row(int index) const
{
    if (index < 0 || size_t(index) >= d->shown.size())
        return {};
    const EcommerceOrder& o = d->orders->value().orders[d->shown[size_t(index)]];
    return orderRow(o, d->orders->value());
}

// Searches the whole list and not the shown rows, so the detail of a chosen order stays open when
// the status filter or the query hides it.
QVariantMap OnlineOrdersController::selected() const
{
    for (const EcommerceOrder& o : d->orders->value().orders)
        if (o.id == d->selectedId)
            return orderRow(o, d->orders->value());
    return {};
}

// Empty without a selection as well as for an order with no items; itemsLoading tells whether an
// answer is still awaited.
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

// The choices depend on the selected order's status, so they are empty without a selection and for
// a delivered or cancelled order. The label table is fetched once for the loop because each call
// resolves its translations anew.
QVariantList OnlineOrdersController::nextStatuses() const
{
    QVariantList out;
    const QVariantMap s = selected();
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

// The slot only starts the coroutine and drops its task; a QCoro task starts at once and runs on
// without its handle. The other slots that call an Async method work the same way.
void OnlineOrdersController::setStatus(qint64 orderId, const QString& status)
{
    act(orderId, status, false);
}

void OnlineOrdersController::dispatch(qint64 orderId)
{
    act(orderId, QString(), true);
}

// Carries both order writes: a dispatch passes an empty status, which is then not read. The status
// is taken by value because the coroutine outlives the call; a reference to the slot's argument
// would dangle after the first suspension.
QCoro::Task<void> OnlineOrdersController::act(qint64 orderId, QString status, bool dispatch)
{
    // Busy is tested first, so a second click during a write ends silently, without a permission
    // notice. Both tests must come before setBusy, since an early return after it would leave the
    // form locked.
    if (busy() || refuseWithout(u"ecommerce.order.fulfil"_s))
        co_return;
    // The screen can be closed while the write runs. A QPointer turns null when its object is
    // destroyed, so endWrite can tell after the await whether the controller still exists.
    QPointer guard(this);
    setBusy(true);
    // Two outcomes are kept apart: a refusal is the text the repository returns, a failure is an
    // exception turned into text.
    std::optional<QString> refusal;
    QString failure;
    try {
        const auto repo = EcommerceOrderRepository::forCurrentDatabase();
        refusal = dispatch ? co_await repo.dispatchToDelivery(orderId) : co_await repo.setStatus(orderId, status);
    } catch (...) {
        failure = errorTextOf(std::current_exception());
    }
    // One optional goes to endWrite: the failure if there is one, else the refusal, and no value
    // means success. The lambda with the success notice captures by reference, which holds only
    // while this coroutine's frame exists, so it must not be stored for later.
    endWrite(guard, failure.isEmpty() ? refusal : std::optional(failure), [&] {
        if (dispatch)
            showSuccess(t(u"ui_ecommerce.order_detail.dispatched"_s));
        else
            showSuccess(t(u"ui_ecommerce.order_detail.status_set"_s, {{u"status"_s, statusLabel(status)}}));
    });
}

// --- online products ------------------------------------------------------------------

struct OnlineProductsController::Parts {
    LiveQuery<std::vector<VariantableProduct>>* products = nullptr;
    // Copies and not positions, so the shown rows stay intact even when the live list moves on.
    std::vector<VariantableProduct> shown;
    QString query;
    // Rebuilds the shown rows from scratch, in the list's order. A blank query keeps all,
    // otherwise the name must contain the trimmed query in any case.
    void refilter()
    {
        shown.clear();
        const QString q = query.trimmed();
        for (const VariantableProduct& p : products->value())
            if (q.isEmpty() || p.name.contains(q, Qt::CaseInsensitive))
                shown.push_back(p);
    }
};

OnlineProductsController::OnlineProductsController(QObject* parent) : FormController(parent), d(std::make_unique<Parts>())
{
    d->products = ProductVariantRepository::forCurrentDatabase().watchVariantableProducts(this);
    connect(d->products, &LiveQueryBase::changed, this, [this] {
        d->refilter();
        emit rowsChanged();
    });
    FOLLOW_ACCESS(OnlineProductsController);
}

OnlineProductsController::~OnlineProductsController() = default;
QString OnlineProductsController::query() const { return d->query; }
// The rows are rebuilt before the signal, because count and row read `shown`, not the live list.
void OnlineProductsController::setQuery(const QString& q)
{
    d->query = q;
    d->refilter();
    emit rowsChanged();
}
int OnlineProductsController::count() const { return int(d->shown.size()); }
bool OnlineProductsController::loading() const { return !d->products->isReady(); }
bool OnlineProductsController::canPublish() const { return may(u"ecommerce.product.publish"); }
QString OnlineProductsController::filtered(const QString& text, const QString& kind) const
{
    return EcommerceRules::leadingMatch(text, kind);
}

QVariantMap OnlineProductsController::row(int index) const
{
    if (index < 0 || size_t(index) >= d->shown.size())
        return {};
    const VariantableProduct& p = d->shown[size_t(index)];
    return {{u"id"_s, p.id}, {u"remoteId"_s, p.remoteId}, {u"name"_s, p.name}, {u"salePrice"_s, p.salePrice}};
}

void OnlineProductsController::publish(qint64 productId, bool online, const QString& onlinePrice)
{
    publishAsync(productId, online, onlinePrice);
}

// Switches a product on or off in the store, with an optional price of its own. All checks of the
// typed price come before setBusy, so a refused price leaves the form usable.
QCoro::Task<void> OnlineProductsController::publishAsync(qint64 productId, bool online, QString price)
{
    if (busy() || refuseWithout(u"ecommerce.product.publish"_s))
        co_return;
    std::optional<double> onlinePrice;
    // The price is read only when switching on and only if something was typed. Switching off
    // ignores the box, so a half-typed price there cannot block it, and no price is passed on.
    if (online && !price.trimmed().isEmpty()) {
        // The signed rule lets a negative number through the parser, so that the test below can
        // refuse it with its own message: "-5" is reported as a negative price, not as something
        // that is no number.
        const TypedNumber n = checkTypedNumber(price.trimmed(), NumberRule::Signed);
        if (!n.ok()) {
            showError(n.error(t(u"ui_ecommerce.products.online_price"_s)));
            co_return;
        }
        if (*n.value < 0) {
            showError(t(u"ui_ecommerce.error.online_price_negative"_s));
            co_return;
        }
        onlinePrice = n.value;
    }
    QPointer guard(this);
    setBusy(true);
    // The store's switch is the server's: set there, the refusal shown, and the row
    // follows the answer (the catalogue's own switch).
    const QString failure = co_await ProductListController::switchOnline(
        ProductRepository(databaseProvider()), productId, online, onlinePrice);
    endWrite(guard, failure.isEmpty() ? std::nullopt : std::optional(failure), [&] {
        showSuccess(t(online ? u"ui_ecommerce.products.published"_s : u"ui_ecommerce.products.unpublished"_s));
        emit published();
    });
}

// --- variants -------------------------------------------------------------------------

struct StoreVariantsController::Parts {
    LiveQuery<std::vector<VariantableProduct>>* products = nullptr;
    LiveQuery<std::vector<ProductVariant>>* variants = nullptr;
    // The product whose variants are shown; while it is empty there is no variant query and
    // `variants` is null.
    QString productRemoteId;
};

StoreVariantsController::StoreVariantsController(QObject* parent) : FormController(parent), d(std::make_unique<Parts>())
{
    d->products = ProductVariantRepository::forCurrentDatabase().watchVariantableProducts(this);
    connect(d->products, &LiveQueryBase::changed, this, &StoreVariantsController::productsChanged);
    FOLLOW_ACCESS(StoreVariantsController);
}

StoreVariantsController::~StoreVariantsController() = default;

QVariantList StoreVariantsController::products() const
{
    QVariantList out;
    for (const VariantableProduct& p : d->products->value())
        out << QVariantMap{{u"remoteId"_s, p.remoteId}, {u"name"_s, p.name}, {u"salePrice"_s, p.salePrice}};
    return out;
}

QString StoreVariantsController::productRemoteId() const { return d->productRemoteId; }
// Moves the variant query to another product. The old one is released with deleteLater, as it may
// be the sender of the signal being handled.
void StoreVariantsController::setProductRemoteId(const QString& id)
{
    if (id == d->productRemoteId)
        return;
    d->productRemoteId = id;
    if (d->variants)
        d->variants->deleteLater();
    d->variants = nullptr;
    if (!id.isEmpty()) {
        d->variants = ProductVariantRepository::forCurrentDatabase().watchVariants(id, this);
        connect(d->variants, &LiveQueryBase::changed, this, &StoreVariantsController::variantsChanged);
    }
    // Emitted at once, without waiting for the new query: the view has to drop the previous
    // product's rows, and with an empty id there is no query that would ever signal.
    emit variantsChanged();
}
int StoreVariantsController::count() const { return d->variants ? int(d->variants->value().size()) : 0; }
bool StoreVariantsController::loading() const { return d->variants && !d->variants->isReady(); }
bool StoreVariantsController::canEdit() const { return may(u"inventory.product.update"); }
bool StoreVariantsController::canAdjust() const { return may(u"inventory.stock.adjust"); }
QString StoreVariantsController::filtered(const QString& text, const QString& kind) const
{
    return EcommerceRules::leadingMatch(text, kind);
}

// The attributes are decoded from the row's JSON at each read and passed as a list of name and
// value pairs, because a variant map would sort them by name and lose their order.
QVariantMap StoreVariantsController::row(int index) const
{
    if (!d->variants || index < 0 || size_t(index) >= d->variants->value().size())
        return {};
    const ProductVariant& v = d->variants->value()[size_t(index)];
    const auto attrs = EcommerceRules::decodeVariantAttributes(v.attributesJson);
    QVariantList list;
    for (const auto& [name, value] : attrs)
        list << QVariantMap{{u"name"_s, name}, {u"value"_s, value}};
    return {{u"id"_s, v.id}, {u"sku"_s, v.sku}, {u"barcode"_s, optionalText(v.barcode)},
        {u"salePrice"_s, priceText(v.salePrice)}, {u"costPrice"_s, priceText(v.costPrice)}, {u"attributes"_s, list},
        {u"label"_s, EcommerceRules::variantLabel(attrs)}, {u"active"_s, v.isActive},
        {u"synced"_s, v.remoteId && !v.remoteId->isEmpty()}};
}

void StoreVariantsController::save(qint64 variantId, const QString& sku, const QString& barcode, const QString& salePrice,
    const QString& costPrice, const QVariantList& attributes, bool active)
{
    saveAsync(variantId, sku, barcode, salePrice, costPrice, attributes, active);
}

// Creates a variant for id 0 and otherwise updates the one with the id. The prices and attributes
// are checked and gathered first, so the repository is reached only with a complete input.
QCoro::Task<void> StoreVariantsController::saveAsync(qint64 variantId, QString sku, QString barcode, QString sale,
    QString cost, QVariantList attributes, bool active)
{
    if (busy() || refuseWithout(u"inventory.product.update"_s))
        co_return;
    QString failure;
    ProductVariantRepository::VariantInput in;
    in.sku = sku;
    in.barcode = barcode.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(barcode.trimmed());
    in.salePrice = typed(sale, NumberRule::NonNegative, std::nullopt, &failure);
    // No value is given for an empty text, so typed() may report one as a failure. For a price,
    // empty is allowed and means none, so both the value and the reason are cleared; "abc" keeps
    // its reason.
    if (sale.trimmed().isEmpty())
        in.salePrice.reset(), failure.clear();
    // The cost is read only if the sale price passed, since clearing the reason for an empty cost
    // would otherwise wipe the sale price's failure.
    if (failure.isEmpty()) {
        in.costPrice = typed(cost, NumberRule::NonNegative, std::nullopt, &failure);
        if (cost.trimmed().isEmpty())
            in.costPrice.reset(), failure.clear();
    }
    if (!failure.isEmpty()) {
        showError(failure);
        co_return;
    }
    // A repeated name keeps its first place and its last value.
    for (const QVariant& a : attributes) {
        const QVariantMap m = a.toMap();
        const QString name = m.value(u"name"_s).toString().trimmed();
        // A form line without a name is dropped, while a named one with an empty value is kept.
        if (name.isEmpty())
            continue;
        const QString value = m.value(u"value"_s).toString().trimmed();
        // Color=Red, Size=M, Color=Blue becomes Color=Blue, Size=M: the third entry finds the
        // first and overwrites its value. Names are compared after trimming and with their case.
        auto same = std::find_if(in.attributes.begin(), in.attributes.end(), [&](const auto& p) { return p.first == name; });
        if (same != in.attributes.end())
            same->second = value;
        else
            in.attributes.append({name, value});
    }
    in.isActive = active;
    const auto repo = ProductVariantRepository::forCurrentDatabase();
    if (variantId == 0) {
        QPointer guard(this);
        setBusy(true);
        QString error;
        // A create reports a refusal by throwing, while an update returns it. The named exception
        // has to be caught before the general one, to show the repository's own words.
        try {
            co_await repo.createVariant(d->productRemoteId, in);
        } catch (const VariantRejected& e) {
            error = e.message();
        } catch (...) {
            error = errorTextOf(std::current_exception());
        }
        endWrite(guard, error.isEmpty() ? std::nullopt : std::optional(error), [&] {
            showSuccess(t(u"ui_ecommerce.variants.saved"_s));
            emit saved(QVariant());
        });
        co_return;
    }
    // A copy of the row as the screen knows it, so a new answer of the live list cannot change or
    // free it while the update is awaited.
    std::optional<ProductVariant> loaded;
    if (d->variants)
        for (const ProductVariant& v : d->variants->value())
            if (v.id == variantId)
                loaded = v;
    // The variant may have left the list while its form was open; the user is told instead of the
    // update running without a row.
    if (!loaded) {
        showError(t(u"ui_ecommerce.error.variant_gone"_s));
        co_return;
    }
    co_await runRefusable(repo.updateVariant(*loaded, in), t(u"ui_ecommerce.variants.saved"_s), true);
}

// Awaits a write that returns its refusal and reports the outcome. The task is already under way
// when it arrives, since QCoro tasks start when they are made, so callers must check busy and the
// permission before building the argument. `closes` chooses whether success also emits saved.
QCoro::Task<void> StoreVariantsController::runRefusable(QCoro::Task<std::optional<QString>> task, QString success, bool closes)
{
    QPointer guard(this);
    setBusy(true);
    std::optional<QString> refusal;
    QString failure;
    try {
        refusal = co_await std::move(task);
    } catch (...) {
        failure = errorTextOf(std::current_exception());
    }
    endWrite(guard, failure.isEmpty() ? refusal : std::optional(failure), [&] {
        showSuccess(success);
        if (closes)
            emit saved(QVariant());
    });
}

// Does not emit saved on success; the deletion reaches the view through the live list.
void StoreVariantsController::remove(qint64 variantId)
{
    if (busy() || refuseWithout(u"inventory.product.update"_s))
        return;
    runRefusable(ProductVariantRepository::forCurrentDatabase().deleteVariant(variantId), t(u"ui_ecommerce.variants.deleted"_s), false);
}

// The sign of the quantity and the mode go to the repository as given; only text that is no number
// is stopped here. Success emits saved, unlike a deletion.
void StoreVariantsController::adjustStock(qint64 variantId, const QString& mode, const QString& quantity)
{
    if (busy() || refuseWithout(u"inventory.stock.adjust"_s))
        return;
    const TypedNumber n = checkTypedNumber(quantity.trimmed(), NumberRule::Signed);
    if (!n.ok()) {
        showError(n.error(t(u"auto.quantity"_s)));
        return;
    }
    runRefusable(ProductVariantRepository::forCurrentDatabase().adjustStock(variantId, mode, *n.value),
        t(u"ui_ecommerce.variants.stock_queued"_s), true);
}

// --- coupons --------------------------------------------------------------------------

struct CouponsController::Parts {
    LiveQuery<std::vector<EcommerceCoupon>>* coupons = nullptr;
};

CouponsController::CouponsController(QObject* parent) : FormController(parent), d(std::make_unique<Parts>())
{
    d->coupons = CouponRepository::forCurrentDatabase().watchCoupons(this);
    connect(d->coupons, &LiveQueryBase::changed, this, &CouponsController::rowsChanged);
    FOLLOW_ACCESS(CouponsController);
}

CouponsController::~CouponsController() = default;
int CouponsController::count() const { return int(d->coupons->value().size()); }
bool CouponsController::loading() const { return !d->coupons->isReady(); }
bool CouponsController::canManage() const { return may(u"ecommerce.store.manage"); }
QString CouponsController::filtered(const QString& text, const QString& kind) const
{
    return EcommerceRules::leadingMatch(text, kind);
}

QVariantMap CouponsController::row(int index) const
{
    if (index < 0 || size_t(index) >= d->coupons->value().size())
        return {};
    const EcommerceCoupon& c = d->coupons->value()[size_t(index)];
    // Judged against the clock at each read, so a coupon can turn unusable between two reads
    // without any change to its row. No order amount is passed: the answer concerns the coupon
    // itself and not a particular order.
    const auto usable = EcommerceRules::couponUsabilityRejection(
        c.expiresAt, c.isActive, c.usageLimit, c.usedCount, QDateTime::currentDateTime());
    // The expiry text has the same yyyy-MM-dd form that saveAsync parses, so an unchanged date in
    // the edit form goes back in as it came out.
    return {{u"id"_s, c.id}, {u"code"_s, c.code}, {u"type"_s, c.type},
        {u"typeLabel"_s, EcommerceRules::label(EcommerceRules::couponTypeLabels(), c.type)}, {u"value"_s, c.value},
        {u"valueText"_s, numberText(c.value)}, {u"minOrder"_s, c.minOrder}, {u"minOrderText"_s, numberText(c.minOrder)},
        {u"maxDiscount"_s, c.maxDiscount}, {u"maxDiscountText"_s, numberText(c.maxDiscount)},
        {u"usageLimit"_s, c.usageLimit}, {u"usedCount"_s, c.usedCount}, {u"expiresAt"_s, when(c.expiresAt)},
        {u"expiryText"_s, c.expiresAt ? BusinessDay::dayOf(*c.expiresAt).toString(u"yyyy-MM-dd"_s) : QString()},
        {u"active"_s, c.isActive}, {u"synced"_s, c.remoteId && !c.remoteId->isEmpty()},
        {u"usable"_s, !usable.has_value()}, {u"unusableReason"_s, usable ? usable->text() : QString()}};
}

// Shows what the coupon would take off an order of 1000. It runs on unfinished input, so a text
// that is no number counts as 0 and raises no notice; the same text is refused on saving.
double CouponsController::preview(const QString& type, const QString& value, const QString& maxDiscount) const
{
    const double v = readTypedNumber(value.trimmed()).value_or(0);
    const double cap = readTypedNumber(maxDiscount.trimmed()).value_or(0);
    return EcommerceRules::couponDiscount(type, v, cap, 1000);
}

// The texts are packed into a map that the coroutine takes by value, so it owns its copies after
// this call returns.
void CouponsController::save(qint64 couponId, const QString& code, const QString& type, const QString& value,
    const QString& minOrder, const QString& maxDiscount, const QString& usageLimit, const QString& expiry)
{
    saveAsync(couponId,
        {{u"code"_s, code}, {u"type"_s, type}, {u"value"_s, value}, {u"minOrder"_s, minOrder},
            {u"maxDiscount"_s, maxDiscount}, {u"usageLimit"_s, usageLimit}, {u"expiry"_s, expiry}});
}

// Turns the form into a draft, then replaces the coupon with the id or creates one for id 0. Only
// the form of the numbers and the date is checked here; a refusal by the coupon rules comes back
// from the repository.
QCoro::Task<void> CouponsController::saveAsync(qint64 couponId, QVariantMap form)
{
    if (busy() || refuseWithout(u"ecommerce.store.manage"_s))
        co_return;
    QString failure;
    EcommerceRules::CouponDraft draft;
    draft.code = form.value(u"code"_s).toString();
    draft.type = form.value(u"type"_s).toString();
    draft.value = typed(form.value(u"value"_s).toString(), NumberRule::NonNegative, 0, &failure).value_or(0);
    // Each field is read only if those before it passed, so the notice names the first bad field
    // and a later one cannot overwrite the reason. An empty box counts as 0.
    if (failure.isEmpty())
        draft.minOrder = typed(form.value(u"minOrder"_s).toString(), NumberRule::NonNegative, 0, &failure).value_or(0);
    if (failure.isEmpty())
        draft.maxDiscount = typed(form.value(u"maxDiscount"_s).toString(), NumberRule::NonNegative, 0, &failure).value_or(0);
    if (failure.isEmpty()) {
        const double limit = typed(form.value(u"usageLimit"_s).toString(), NumberRule::NonNegative, 0, &failure).value_or(0);
        // The parser accepts fractions, but a number of uses must be whole and at most 1e9: 100
        // passes, 2.5 and 2000000000 are refused.
        if (failure.isEmpty() && (limit != std::floor(limit) || limit > 1e9))
            failure = t(u"ui_ecommerce.error.usage_limit_whole"_s);
        draft.usageLimit = qint64(limit);
    }
    const QString expiry = form.value(u"expiry"_s).toString().trimmed();
    if (failure.isEmpty() && !expiry.isEmpty()) {
        // A date that does not exist, such as 2025-02-30, parses as invalid and is refused. An
        // empty box skips this block and leaves the coupon without an expiry.
        const QDate day = QDate::fromString(expiry, u"yyyy-MM-dd"_s);
        if (!day.isValid())
            failure = t(u"ui_ecommerce.error.expiry_invalid"_s);
        else
            draft.expiresAt = QDateTime(day, QTime(0, 0));
    }
    if (!failure.isEmpty()) {
        showError(failure);
        co_return;
    }
    const auto repo = CouponRepository::forCurrentDatabase();
    if (couponId != 0) {
        co_await runRefusable(repo.replaceCoupon(couponId, draft), t(u"ui_ecommerce.coupons.saved"_s));
        co_return;
    }
    QPointer guard(this);
    setBusy(true);
    QString error;
    try {
        co_await repo.createCoupon(draft);
    } catch (const CouponRejected& e) {
        error = e.message();
    } catch (...) {
        error = errorTextOf(std::current_exception());
    }
    endWrite(guard, error.isEmpty() ? std::nullopt : std::optional(error), [&] {
        showSuccess(t(u"ui_ecommerce.coupons.saved"_s));
        emit saved(QVariant());
    });
}

// Works for saving, toggling and deleting alike, and every success emits saved. The task passed in
// is already running, so the callers do their checks before they make it.
QCoro::Task<void> CouponsController::runRefusable(QCoro::Task<std::optional<QString>> task, QString success)
{
    QPointer guard(this);
    setBusy(true);
    std::optional<QString> refusal;
    QString failure;
    try {
        refusal = co_await std::move(task);
    } catch (...) {
        failure = errorTextOf(std::current_exception());
    }
    endWrite(guard, failure.isEmpty() ? refusal : std::optional(failure), [&] {
        showSuccess(success);
        emit saved(QVariant());
    });
}

void CouponsController::toggle(qint64 couponId)
{
    if (busy() || refuseWithout(u"ecommerce.store.manage"_s))
        return;
    runRefusable(CouponRepository::forCurrentDatabase().toggleCoupon(couponId), t(u"ui_ecommerce.coupons.updated"_s));
}

void CouponsController::remove(qint64 couponId)
{
    if (busy() || refuseWithout(u"ecommerce.store.manage"_s))
        return;
    runRefusable(CouponRepository::forCurrentDatabase().deleteCoupon(couponId), t(u"ui_ecommerce.coupons.deleted"_s));
}

// --- reviews --------------------------------------------------------------------------

struct ReviewsController::Parts {
    LiveQuery<ReviewBook>* reviews = nullptr;
    std::vector<ProductReview> shown;
    // The screen opens on the reviews that await a decision. An empty filter shows all of them.
    QString filter = u"pending"_s;
    void refilter()
    {
        shown.clear();
        for (const ProductReview& r : reviews->value().reviews)
            if (filter.isEmpty() || r.status == filter)
                shown.push_back(r);
    }
};

ReviewsController::ReviewsController(QObject* parent) : FormController(parent), d(std::make_unique<Parts>())
{
    // Must come first in the constructor: the getters use the review list without a null test.
    watch();
    FOLLOW_ACCESS(ReviewsController);
}

ReviewsController::~ReviewsController() = default;

// Starts a fresh review query, at construction and again on retry. The replaced query goes with
// deleteLater; if it still signals, the handler works on d->reviews, which is the new one by then.
void ReviewsController::watch()
{
    if (d->reviews)
        d->reviews->deleteLater();
    d->reviews = ReviewRepository::forCurrentDatabase().watchReviews(this);
    connect(d->reviews, &LiveQueryBase::changed, this, [this] {
        d->refilter();
        emit rowsChanged();
    });
    // Makes the view read loading and loadError of the new query right away, before its first
    // answer.
    emit rowsChanged();
}

void ReviewsController::retry() { watch(); }
QString ReviewsController::filter() const { return d->filter; }
void ReviewsController::setFilter(const QString& f)
{
    d->filter = f;
    d->refilter();
    emit rowsChanged();
}
int ReviewsController::count() const { return int(d->shown.size()); }
int ReviewsController::totalCount() const { return int(d->reviews->value().reviews.size()); }
bool ReviewsController::loading() const { return !d->reviews->isReady(); }
QString ReviewsController::loadError() const { return d->reviews->error(); }
// Computed over the whole list and not the filtered rows, so the average does not move when the
// filter changes. Each read folds the list again.
double ReviewsController::average() const { return EcommerceRules::approvedRatingSummary(d->reviews->value().reviews).average; }
int ReviewsController::approvedCount() const { return EcommerceRules::approvedRatingSummary(d->reviews->value().reviews).count; }
bool ReviewsController::canManage() const { return may(u"ecommerce.store.manage"); }
QString ReviewsController::statusLabel(const QString& code) const
{
    return EcommerceRules::label(EcommerceRules::reviewStatusLabels(), code);
}

// The review comes from the filtered copies, but its pending mark is looked up by id in the live
// book.
QVariantMap ReviewsController::row(int index) const
{
    if (index < 0 || size_t(index) >= d->shown.size())
        return {};
    const ProductReview& r = d->shown[size_t(index)];
    return {{u"id"_s, r.id}, {u"customerName"_s, r.customerName}, {u"rating"_s, r.rating},
        {u"comment"_s, optionalText(r.comment)}, {u"status"_s, r.status}, {u"createdAt"_s, when(r.serverCreatedAt)},
        {u"pending"_s, d->reviews->value().pendingDecision.contains(r.id)}};
}

void ReviewsController::moderate(qint64 reviewId, const QString& status)
{
    moderateAsync(reviewId, status);
}

// The status goes to the repository as given. The notice knows two outcomes only: anything other
// than "approved" is announced as rejected.
QCoro::Task<void> ReviewsController::moderateAsync(qint64 reviewId, QString status)
{
    if (busy() || refuseWithout(u"ecommerce.store.manage"_s))
        co_return;
    QPointer guard(this);
    setBusy(true);
    std::optional<QString> refusal;
    QString failure;
    try {
        refusal = co_await ReviewRepository::forCurrentDatabase().moderate(reviewId, status);
    } catch (...) {
        failure = errorTextOf(std::current_exception());
    }
    endWrite(guard, failure.isEmpty() ? refusal : std::optional(failure), [&] {
        showInfo(t(status == u"approved"_s ? u"ui_ecommerce.reviews.approved"_s : u"ui_ecommerce.reviews.rejected"_s));
    });
}

// --- store settings -------------------------------------------------------------------

struct StoreSettingsController::Parts {
    LiveQuery<std::optional<EcommerceStore>>* store = nullptr;
    // Set by the first answer, also when that answer holds no store. Until then saving is blocked.
    bool loaded = false;
    std::optional<qint64> storeId;
    QVariantMap form;
    // Edited apart from the form map: addArea and removeArea change this list in memory, and save
    // passes it on.
    QList<EcommerceRules::DeliveryArea> areas;
};

StoreSettingsController::StoreSettingsController(QObject* parent) : FormController(parent), d(std::make_unique<Parts>())
{
    d->store = StoreRepository::forCurrentDatabase().watchStore(this);
    connect(d->store, &LiveQueryBase::changed, this, [this] {
        // A change without an answer must not get further: the empty value would fill the form
        // with the defaults, and `loaded` would then keep the real row out.
        if (!d->store->isReady())
            return;
        // The row as it was when the form opened; a later pull does not reach what the
        // user is typing, and the save writes the row by id as it is then.
        const auto& s = d->store->value();
        // Taken from later answers too, ahead of the loaded test. After the first save creates the
        // store, the next save then carries its id and does not pass for another new store.
        if (s)
            d->storeId = s->id;
        if (d->loaded)
            return;
        // Set before the signals, so a view that reacts to them already finds loaded() true.
        d->loaded = true;
        if (s) {
            d->form = {{u"slug"_s, s->slug}, {u"name"_s, s->name}, {u"description"_s, optionalText(s->description)},
                {u"phone"_s, optionalText(s->phone)}, {u"notifyPhone"_s, optionalText(s->notifyPhone)},
                {u"email"_s, optionalText(s->email)}, {u"address"_s, optionalText(s->address)},
                {u"codEnabled"_s, s->codEnabled}, {u"onlinePaymentEnabled"_s, s->onlinePaymentEnabled},
                {u"isActive"_s, s->isActive}, {u"metaPixelId"_s, optionalText(s->metaPixelId)},
                {u"gaTrackingId"_s, optionalText(s->gaTrackingId)}, {u"primaryColor"_s, s->primaryColor},
                {u"synced"_s, s->remoteId && !s->remoteId->isEmpty()}};
            d->areas = EcommerceRules::decodeDeliveryAreas(s->deliveryAreasJson);
        } else {
            // No store exists yet, so the form starts with cash on delivery on, online payment off
            // and the store inactive.
            d->form = {{u"codEnabled"_s, true}, {u"onlinePaymentEnabled"_s, false}, {u"isActive"_s, false},
                {u"primaryColor"_s, u"#3b82f6"_s}, {u"synced"_s, false}};
        }
        emit formChanged();
        emit areasChanged();
    });
    FOLLOW_ACCESS(StoreSettingsController);
}

StoreSettingsController::~StoreSettingsController() = default;
bool StoreSettingsController::loaded() const { return d->loaded; }
QVariantMap StoreSettingsController::form() const { return d->form; }
bool StoreSettingsController::canManage() const { return may(u"ecommerce.store.manage"); }
QString StoreSettingsController::filtered(const QString& text, const QString& kind) const
{
    return EcommerceRules::leadingMatch(text, kind);
}

QVariantList StoreSettingsController::areas() const
{
    QVariantList out;
    for (const auto& a : d->areas)
        out << QVariantMap{{u"name"_s, a.name}, {u"charge"_s, a.charge}};
    return out;
}

// Adds to the list in memory; nothing is written before save. The result tells the view whether to
// clear its input boxes: false means a notice was shown and the typed text is still needed.
bool StoreSettingsController::addArea(const QString& name, const QString& charge)
{
    if (name.trimmed().isEmpty()) {
        showError(t(u"ui_ecommerce.error.area_name_required"_s));
        return false;
    }
    // An empty charge is taken as 0, which makes an area with free delivery; a negative one is
    // refused.
    const TypedNumber n = checkTypedNumber(charge.trimmed(), NumberRule::NonNegative, 0);
    if (!n.ok()) {
        showError(n.error(t(u"ui_ecommerce.store.delivery_charge"_s)));
        return false;
    }
    d->areas.append({name.trimmed(), *n.value});
    emit areasChanged();
    return true;
}

void StoreSettingsController::removeArea(int index)
{
    if (index < 0 || index >= d->areas.size())
        return;
    d->areas.removeAt(index);
    emit areasChanged();
}

void StoreSettingsController::save(const QVariantMap& form)
{
    saveAsync(form);
}

// Writes the profile from the form's map and the areas from d->areas.
QCoro::Task<void> StoreSettingsController::saveAsync(QVariantMap form)
{
    // Before the first answer storeId is unset even if a store exists, so a save would go out as
    // if there were none. The loaded test prevents that.
    if (busy() || !d->loaded || refuseWithout(u"ecommerce.store.manage"_s))
        co_return;
    StoreProfileInput in;
    in.slug = form.value(u"slug"_s).toString();
    in.name = form.value(u"name"_s).toString();
    in.description = form.value(u"description"_s).toString();
    in.phone = form.value(u"phone"_s).toString();
    in.notifyPhone = form.value(u"notifyPhone"_s).toString();
    in.email = form.value(u"email"_s).toString();
    in.address = form.value(u"address"_s).toString();
    in.deliveryAreas = d->areas;
    in.codEnabled = form.value(u"codEnabled"_s).toBool();
    in.onlinePaymentEnabled = form.value(u"onlinePaymentEnabled"_s).toBool();
    in.isActive = form.value(u"isActive"_s).toBool();
    in.metaPixelId = form.value(u"metaPixelId"_s).toString();
    in.gaTrackingId = form.value(u"gaTrackingId"_s).toString();
    QPointer guard(this);
    setBusy(true);
    std::optional<QString> refusal;
    QString failure;
    try {
        refusal = co_await StoreRepository::forCurrentDatabase().saveStore(d->storeId, in);
    } catch (...) {
        failure = errorTextOf(std::current_exception());
    }
    endWrite(guard, failure.isEmpty() ? refusal : std::optional(failure), [&] {
        showSuccess(t(u"ui_ecommerce.store.saved"_s));
    });
}

// --- brands ---------------------------------------------------------------------------

struct BrandsController::Parts {
    LiveQuery<std::vector<StoreBrand>>* brands = nullptr;
    LiveQuery<std::map<QString, int>>* counts = nullptr;
    // Brand names that products use but the brand list lacks. They depend on both queries and are
    // shown after the listed brands.
    QStringList unlisted;
    void refresh()
    {
        // A failed count query counts as having no names, so the listed brands still show, just
        // without unlisted ones.
        unlisted = EcommerceRules::unlistedBrandNames(
            brands->value(), counts->error().isEmpty() ? counts->value() : std::map<QString, int>{});
    }
    // Expects the key form of a name, as brandKey makes it, and gives 0 for an unknown one or when
    // the counts could not be read.
    int countOf(const QString& key) const
    {
        if (!counts->error().isEmpty())
            return 0;
        const auto it = counts->value().find(key);
        return it == counts->value().end() ? 0 : it->second;
    }
};

BrandsController::BrandsController(QObject* parent) : FormController(parent), d(std::make_unique<Parts>())
{
    const auto repo = BrandRepository::forCurrentDatabase();
    d->brands = repo.watchBrands(this);
    d->counts = repo.watchBrandProductCounts(this);
    // The two queries have different types, so both are cast to their common base to fit one loop.
    // Either answer can change the unlisted names, hence the same rebuild for both, whichever
    // comes first.
    for (LiveQueryBase* q : {static_cast<LiveQueryBase*>(d->brands), static_cast<LiveQueryBase*>(d->counts)})
        connect(q, &LiveQueryBase::changed, this, [this] {
            d->refresh();
            emit rowsChanged();
        });
    FOLLOW_ACCESS(BrandsController);
}

BrandsController::~BrandsController() = default;
// Listed and unlisted brands together; this has to match the split in row().
int BrandsController::count() const { return int(d->brands->value().size()) + int(d->unlisted.size()); }
bool BrandsController::loading() const { return !d->brands->isReady(); }
QString BrandsController::loadError() const { return d->brands->error(); }
bool BrandsController::canManage() const { return may(u"ecommerce.store.manage"); }
QString BrandsController::filtered(const QString& text, const QString& kind) const
{
    return EcommerceRules::leadingMatch(text, kind);
}

// One index runs over two lists. With 3 listed and 2 unlisted brands, indexes 0 to 2 are listed, 3
// and 4 become 0 and 1 in the unlisted names, and 5 gives an empty map.
QVariantMap BrandsController::row(int index) const
{
    const auto& brands = d->brands->value();
    if (index < 0)
        return {};
    if (size_t(index) < brands.size()) {
        const StoreBrand& b = brands[size_t(index)];
        return {{u"id"_s, b.id}, {u"name"_s, b.name}, {u"logoUrl"_s, optionalText(b.logoUrl)},
            {u"sortOrder"_s, b.sortOrder}, {u"isOnline"_s, b.isOnline}, {u"isFeatured"_s, b.isFeatured},
            {u"count"_s, d->countOf(EcommerceRules::brandKey(b.name))}, {u"unlisted"_s, false},
            {u"synced"_s, b.remoteId && !b.remoteId->isEmpty()}};
    }
    const qsizetype u = qsizetype(index) - qsizetype(brands.size());
    if (u >= d->unlisted.size())
        return {};
    const QString& name = d->unlisted[u];
    // Id 0 is what save takes for a new brand, so saving an unlisted row creates it. Its name is
    // looked up as it stands, without brandKey, unlike a listed brand's.
    return {{u"id"_s, 0}, {u"name"_s, name}, {u"count"_s, d->countOf(name)}, {u"unlisted"_s, true}};
}

void BrandsController::save(qint64 brandId, const QString& name, const QString& logoUrl, const QString& sortOrder,
    bool isOnline, bool isFeatured)
{
    saveAsync(brandId,
        {{u"name"_s, name}, {u"logoUrl"_s, logoUrl}, {u"sortOrder"_s, sortOrder}, {u"isOnline"_s, isOnline},
            {u"isFeatured"_s, isFeatured}});
}

// Creates a brand for id 0, otherwise updates the one with the id. The name is passed on as typed,
// and an empty logo box becomes no logo.
QCoro::Task<void> BrandsController::saveAsync(qint64 brandId, QVariantMap form)
{
    if (busy() || refuseWithout(u"ecommerce.store.manage"_s))
        co_return;
    BrandRepository::BrandInput in;
    in.name = form.value(u"name"_s).toString();
    const QString logo = form.value(u"logoUrl"_s).toString().trimmed();
    in.logoUrl = logo.isEmpty() ? std::nullopt : std::optional<QString>(logo);
    bool ok = false;
    // The box shows the page's digits; the order is kept as a number.
    const qint64 sort = Fmt::latinDigits(form.value(u"sortOrder"_s).toString().trimmed()).toLongLong(&ok);
    // A sort order that is empty, no whole number or too large for 64 bits becomes 0 and does not
    // stop the save.
    in.sortOrder = ok ? sort : 0;
    in.isOnline = form.value(u"isOnline"_s).toBool();
    in.isFeatured = form.value(u"isFeatured"_s).toBool();
    const auto repo = BrandRepository::forCurrentDatabase();
    if (brandId != 0) {
        // The row is copied out of the live list, so it stays unchanged while the update is
        // awaited.
        std::optional<StoreBrand> loaded;
        for (const StoreBrand& b : d->brands->value())
            if (b.id == brandId)
                loaded = b;
        if (!loaded) {
            showError(t(u"ui_ecommerce.error.brand_gone"_s));
            co_return;
        }
        co_await runRefusable(repo.updateBrand(*loaded, in), t(u"ui_ecommerce.brands.saved"_s), true);
        co_return;
    }
    QPointer guard(this);
    setBusy(true);
    QString error;
    try {
        co_await repo.createBrand(in);
    } catch (const BrandRejected& e) {
        error = e.message();
    } catch (...) {
        error = errorTextOf(std::current_exception());
    }
    endWrite(guard, error.isEmpty() ? std::nullopt : std::optional(error), [&] {
        showSuccess(t(u"ui_ecommerce.brands.saved"_s));
        emit saved(QVariant());
    });
}

// `closes` is true for the edit form, which waits for saved, and false for the switch and the
// deletion. The task is already started when passed in.
QCoro::Task<void> BrandsController::runRefusable(QCoro::Task<std::optional<QString>> task, QString success, bool closes)
{
    QPointer guard(this);
    setBusy(true);
    std::optional<QString> refusal;
    QString failure;
    try {
        refusal = co_await std::move(task);
    } catch (...) {
        failure = errorTextOf(std::current_exception());
    }
    endWrite(guard, failure.isEmpty() ? refusal : std::optional(failure), [&] {
        showSuccess(success);
        if (closes)
            emit saved(QVariant());
    });
}

// An id that is not in the list does nothing and shows no notice.
void BrandsController::toggleOnline(qint64 brandId)
{
    if (busy() || refuseWithout(u"ecommerce.store.manage"_s))
        return;
    for (const StoreBrand& b : d->brands->value())
        if (b.id == brandId) {
            // Filled by position, so the values must follow the order in which BrandInput declares
            // its fields. The name and logo are those of the row, the online switch is turned
            // over, and the two fields given as nullopt carry no value.
            BrandRepository::BrandInput in{b.name, b.logoUrl, std::nullopt, !b.isOnline, std::nullopt};
            runRefusable(BrandRepository::forCurrentDatabase().updateBrand(b, in), t(u"ui_ecommerce.brands.updated"_s), false);
            return;
        }
}

void BrandsController::remove(qint64 brandId)
{
    if (busy() || refuseWithout(u"ecommerce.store.manage"_s))
        return;
    runRefusable(BrandRepository::forCurrentDatabase().deleteBrand(brandId), t(u"ui_ecommerce.brands.deleted"_s), false);
}

// --- affiliates -----------------------------------------------------------------------

struct AffiliateController::Parts {
    LiveQuery<AffiliateBook>* book = nullptr;
    LiveQuery<std::optional<EcommerceStore>>* store = nullptr;
    // Keyed by the affiliate's remote id and rebuilt with each new book.
    std::map<QString, EcommerceRules::AffiliateTotals> totals;
    // Gives the affiliate's name, the phone if the name is empty, or the translated "unknown" if
    // the id is missing or matches nobody. The id is known to be set before the comparison, so an
    // affiliate without a remote id cannot match.
    QString nameOf(const std::optional<QString>& id) const
    {
        if (id && !id->isEmpty())
            for (const StoreCustomer& a : book->value().affiliates)
                if (a.remoteId == id)
                    return a.name.isEmpty() ? a.phone : a.name;
        return Localization::instance().t(u"ui_ecommerce.common.unknown"_s);
    }
};

AffiliateController::AffiliateController(QObject* parent) : FormController(parent), d(std::make_unique<Parts>())
{
    d->book = AffiliateRepository::forCurrentDatabase().watchAffiliateBook(this);
    d->store = StoreRepository::forCurrentDatabase().watchStore(this);
    // The totals are folded before the signal, because the sums and the affiliate rows read them
    // and not the commissions.
    connect(d->book, &LiveQueryBase::changed, this, [this] {
        d->totals = EcommerceRules::foldCommissions(d->book->value().commissions);
        emit changed();
    });
    connect(d->store, &LiveQueryBase::changed, this, &AffiliateController::changed);
    FOLLOW_ACCESS(AffiliateController);
}

AffiliateController::~AffiliateController() = default;
bool AffiliateController::hasStore() const { return d->store->value().has_value(); }
// hasStore comes first since the store is dereferenced after it; without a store the program
// counts as off, and the rate and minimum below read 0.
bool AffiliateController::programEnabled() const { return hasStore() && d->store->value()->affiliateEnabled; }
double AffiliateController::rate() const { return hasStore() ? d->store->value()->affiliateRate : 0; }
double AffiliateController::minWithdrawal() const { return hasStore() ? d->store->value()->affiliateMinWithdrawal : 0; }
bool AffiliateController::canManage() const { return may(u"ecommerce.store.manage"); }
// The qualified name is needed: inside the class a plain numberText would find this method and
// call itself without end.
QString AffiliateController::numberText(double v) const { return ecommerce_controllers::numberText(v); }
QString AffiliateController::filtered(const QString& text, const QString& kind) const
{
    return EcommerceRules::leadingMatch(text, kind);
}

// Sums over the folded totals and not over the affiliate rows, so commissions whose affiliate is
// not in the list are not left out by that.
double AffiliateController::totalEarned() const
{
    double sum = 0;
    for (const auto& [id, t] : d->totals)
        sum += t.earned;
    return sum;
}

double AffiliateController::totalPending() const
{
    double sum = 0;
    for (const auto& [id, t] : d->totals)
        sum += t.pending;
    return sum;
}

QVariantList AffiliateController::affiliates() const
{
    QVariantList out;
    for (const StoreCustomer& a : d->book->value().affiliates) {
        // Starts at zero and stays so for an affiliate without a remote id or without commissions,
        // who is still listed.
        EcommerceRules::AffiliateTotals t;
        if (a.remoteId)
            if (const auto it = d->totals.find(*a.remoteId); it != d->totals.end())
                t = it->second;
        out << QVariantMap{{u"name"_s, a.name.isEmpty() ? a.phone : a.name}, {u"code"_s, optionalText(a.affiliateCode)},
            {u"referrals"_s, t.referrals}, {u"earned"_s, t.earned}, {u"pending"_s, t.pending}};
    }
    return out;
}

QVariantList AffiliateController::commissions() const
{
    QVariantList out;
    for (const AffiliateCommission& c : d->book->value().commissions) {
        // Only the first 20 in the book's order are shown; the totals are folded from all
        // commissions.
        if (out.size() == 20)
            break;
        out << QVariantMap{{u"affiliate"_s, d->nameOf(c.affiliateRemoteId)}, {u"amount"_s, c.commissionAmount},
            {u"status"_s, c.status}};
    }
    return out;
}

// Only withdrawals still pending. The account detail, when there is one, is appended to the method
// after a bullet.
QVariantList AffiliateController::requests() const
{
    QVariantList out;
    for (const AffiliateWithdrawal& w : d->book->value().withdrawals)
        if (w.status == u"pending"_s)
            out << QVariantMap{{u"id"_s, w.id}, {u"affiliate"_s, d->nameOf(w.affiliateRemoteId)}, {u"amount"_s, w.amount},
                {u"method"_s, w.accountDetail && !w.accountDetail->isEmpty() ? w.method + u" • "_s + *w.accountDetail : w.method}};
    return out;
}

void AffiliateController::decide(qint64 withdrawalId, const QString& decision, const QString& note)
{
    decideAsync(withdrawalId, decision, note);
}

// The decision goes to the repository as given; the notice announces "paid" as paid and anything
// else as rejected.
QCoro::Task<void> AffiliateController::decideAsync(qint64 withdrawalId, QString decision, QString note)
{
    if (busy() || refuseWithout(u"ecommerce.store.manage"_s))
        co_return;
    QPointer guard(this);
    setBusy(true);
    std::optional<QString> refusal;
    QString failure;
    try {
        refusal = co_await AffiliateRepository::forCurrentDatabase().processWithdrawal(withdrawalId, decision, note);
    } catch (...) {
        failure = errorTextOf(std::current_exception());
    }
    endWrite(guard, failure.isEmpty() ? refusal : std::optional(failure), [&] {
        showInfo(t(decision == u"paid"_s ? u"ui_ecommerce.affiliate.marked_paid"_s : u"ui_ecommerce.affiliate.rejected"_s));
    });
}

void AffiliateController::saveSettings(bool enabled, const QString& rate, const QString& minWithdrawal)
{
    saveSettingsAsync(enabled, rate, minWithdrawal);
}

QCoro::Task<void> AffiliateController::saveSettingsAsync(bool enabled, QString rate, QString minWithdrawal)
{
    if (busy() || refuseWithout(u"ecommerce.store.manage"_s))
        co_return;
    // The settings belong to a store row, so there must be one; this test also guards the
    // dereference that reads its id below.
    if (!hasStore()) {
        showError(t(u"ui_ecommerce.affiliate.store_not_synced"_s));
        co_return;
    }
    // Empty is 0; a text that is no number is refused with its reason (the repository
    // refuses a value out of range or not finite).
    QString failure;
    const double r = typed(rate, NumberRule::Signed, 0, &failure).value_or(0);
    // Read only if the rate passed, so the rate's reason is the one shown when both are wrong.
    const double m = failure.isEmpty() ? typed(minWithdrawal, NumberRule::Signed, 0, &failure).value_or(0) : 0;
    if (!failure.isEmpty()) {
        showError(failure);
        co_return;
    }
    // Copied before the await, so the write keeps its store even if the live row changes
    // meanwhile.
    const qint64 storeId = d->store->value()->id;
    QPointer guard(this);
    setBusy(true);
    std::optional<QString> refusal;
    try {
        refusal = co_await AffiliateRepository::forCurrentDatabase().updateSettings(storeId, enabled, r, m);
    } catch (...) {
        // The variable that held the parse failure is used again: a filled one has returned above,
        // so it is empty when the write starts.
        failure = errorTextOf(std::current_exception());
    }
    endWrite(guard, failure.isEmpty() ? refusal : std::optional(failure), [&] {
        showSuccess(t(u"ui_ecommerce.affiliate_settings.saved"_s));
        emit saved(QVariant());
    });
}

#undef FOLLOW_ACCESS

} // namespace brovan
