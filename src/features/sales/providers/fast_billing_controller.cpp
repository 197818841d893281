#include "features/sales/providers/fast_billing_controller.h"

#include "core/utils/assign.h"
#include "core/l10n/page_name.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/scope_ticket.h"
#include "core/export/pdf_text.h"
#include "core/export/pos_receipt.h"
#include "core/l10n/localization.h"
#include "core/network/api_error.h"
#include "core/network/money_write.h"
#include "core/ui/fonts.h"
#include "core/utils/rounding.h"
#include "features/sales/data/counter_products.h"
#include "features/sales/data/pricing_rules.h"
#include "features/sales/providers/new_sale_controller.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "platform/platform.h"
#include "platform/print_service.h"
#include "core/utils/business_day.h"

#include <QFont>
#include <QJsonArray>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTime>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

// The line editor's two fields: a quantity above 0 (removing a line is its own button,
// never a quantity that failed to read) and a price of 0 or more.
TypedNumber lineQuantity(const QString& text)
{
    return checkTypedNumber(text, NumberRule::Positive);
}

TypedNumber linePrice(const QString& text)
{
    return checkTypedNumber(text, NumberRule::NonNegative);
}


} // namespace

FastBillingController::FastBillingController(QObject* parent) : FormController(parent)
{
    CartNotifier& cart = cartProvider();
    retryProducts();
    connect(&cart, &CartNotifier::changed, this, &FastBillingController::cartMoved);
    connect(&cart, &CartNotifier::checkoutRunningChanged, this, &FastBillingController::cartChanged);
    connect(&cart, &CartNotifier::doubtChanged, this, &FastBillingController::cartChanged);
    m_contacts = new LiveContacts(ContactRepository::forCurrentDatabase(), [](const std::vector<Customer>&) { }, this);
    m_settings = settingsStreamProvider();
    if (m_settings)
        connect(m_settings, &LiveQueryBase::changed, this, &FastBillingController::cartMoved);
    cartMoved();
    refreshHeldCount();
}

void FastBillingController::productsDelivered()
{
    m_loading = false;
    m_error.clear();
    m_grid.setProducts(&m_live->value());
    emit productsStateChanged();
}

void FastBillingController::cartMoved()
{
    QHash<qint64, double> quantities;
    for (const InvoiceItemData& l : cartProvider().state().items())
        quantities.insert(l.productId, l.quantity);
    m_grid.setCartQuantities(std::move(quantities));
    m_grid.setWholesale(wholesale());
    emit cartChanged();
}

void FastBillingController::retryProducts()
{
    m_grid.setProducts(nullptr);
    delete m_live;
    m_loading = true;
    m_error.clear();
    m_live = watchCounterProducts(databaseProvider(), this);
    connect(m_live, &LiveQueryBase::changed, this, &FastBillingController::productsDelivered);
    connect(m_live, &LiveQueryBase::errorChanged, this, [this] {
        m_loading = false;
        m_error = m_live->error();
        emit productsStateChanged();
    });
    emit productsStateChanged();
}

void FastBillingController::setSearchText(const QString& text)
{
    if (!assignIfChanged(m_search, text))
        return;
    m_grid.setFilter(text);
    emit searchTextChanged();
}

QVariantList FastBillingController::lines() const
{
    QVariantList out;
    for (const InvoiceItemData& l : cartProvider().state().items())
        out.append(QVariantMap{{u"productId"_s, l.productId}, {u"name"_s, l.name}, {u"quantity"_s, l.quantity},
            {u"unitPrice"_s, l.unitPrice}, {u"qtyText"_s, Fmt::qty(l.quantity)},
            {u"priceText"_s, Fmt::money(l.unitPrice)}, {u"totalText"_s, Fmt::money(l.total)}});
    return out;
}

QVariantList FastBillingController::promotions() const
{
    QVariantList out;
    for (const AppliedPromotion& p : cartProvider().state().appliedPromotions())
        out.append(QVariantMap{{u"name"_s, pageName(p.name, p.nameBn)}, {u"amountText"_s, u"− "_s + Fmt::money(p.amount)}});
    return out;
}

QVariant FastBillingController::customer() const
{
    const auto& c = cartProvider().state().selectedCustomer();
    if (!c)
        return QVariant();
    return QVariantMap{{u"localId"_s, c->id}, {u"name"_s, c->name}};
}

bool FastBillingController::cartLocked() const
{
    return cartProvider().checkoutRunning() || saleInDoubt() || formSaleInDoubt();
}

bool FastBillingController::formSaleInDoubt() const
{
    // As the cart freezes it: the lines in hand are the ones the sale form sent.
    const CartNotifier& cart = cartProvider();
    return !cart.saleInDoubt() && !cart.state().items().empty() && MoneyWrites::inDoubt(CartNotifier::formSaleKey());
}

bool FastBillingController::saleInDoubt() const
{
    return cartProvider().saleInDoubt();
}

QString FastBillingController::doubtText() const
{
    if (formSaleInDoubt())
        return NewSaleController::heldSaleText();
    const std::optional<MoneyAttempt> held = MoneyWrites::held(CartNotifier::saleKey());
    if (!held)
        return QString();
    QStringList legs;
    for (const QJsonValue& v : held->body.value(u"payments"_s).toArray()) {
        const QJsonObject leg = v.toObject();
        legs << t(u"ui_sales.doubt_leg"_s, {{u"method"_s, t(u"ui_sales.pm_"_s + leg.value(u"method"_s).toString())},
                                               {u"amount"_s, Fmt::money(leg.value(u"amount"_s).toDouble())}});
    }
    return t(u"ui_sales.sale_in_doubt"_s,
        {{u"lines"_s, CounterCheckout::heldLinesText(held->body)}, {u"tenders"_s, legs.join(u", "_s)}});
}

bool FastBillingController::wholesale() const
{
    const auto& c = cartProvider().state().selectedCustomer();
    const auto settings = m_settings ? m_settings->value() : std::nullopt;
    return pricesWholesale(c ? c->tier : std::nullopt, settings ? settings->tradeType : QString());
}

bool FastBillingController::refuseWhileLocked()
{
    return cartLocked();
}

bool FastBillingController::submitSearch()
{
    const QString text = m_search.trimmed();
    if (text.isEmpty() || refuseWhileLocked())
        return false;
    const auto matches = m_grid.matchesFor(text);
    if (matches.size() == 1) {
        cartProvider().addProduct(matches.front()->toProduct());
        setSearchText(QString());
        return true;
    }
    if (matches.empty())
        emit nothingFound(t(u"auto.there_are_no_products"_s));
    return false;
}

void FastBillingController::scanned(const QString& code)
{
    if (code.isEmpty() || refuseWhileLocked())
        return;
    if (const CounterProduct* p = m_grid.byCode(code))
        cartProvider().addProduct(p->toProduct());
    else
        showInfo(t(u"auto.no_product_found_for_barcode"_s));
}

void FastBillingController::addProduct(qint64 localId)
{
    if (const CounterProduct* p = m_grid.productById(localId); p && !refuseWhileLocked())
        cartProvider().addProduct(p->toProduct());
}

void FastBillingController::increase(qint64 productId)
{
    for (const InvoiceItemData& l : cartProvider().state().items())
        if (l.productId == productId)
            return cartProvider().updateQuantity(productId, l.quantity + 1);
}

void FastBillingController::decrease(qint64 productId)
{
    for (const InvoiceItemData& l : cartProvider().state().items())
        if (l.productId == productId)
            return cartProvider().updateQuantity(productId, l.quantity - 1);
}

void FastBillingController::removeLine(qint64 productId)
{
    cartProvider().removeProduct(productId);
}

QString FastBillingController::lineError(const QString& quantityText, const QString& priceText) const
{
    if (const TypedNumber q = lineQuantity(quantityText); !q.ok())
        return q.error(t(u"auto.quantity"_s));
    if (const TypedNumber p = linePrice(priceText); !p.ok())
        return p.error(t(u"auto.unit_price_currency"_s));
    return {};
}

bool FastBillingController::saveLine(qint64 productId, const QString& quantityText, const QString& priceText)
{
    // A field that is no acceptable number is refused with its reason and the dialog
    // stays open: "abc" is neither a free line nor a removal, "২" is 2.
    if (const QString error = lineError(quantityText, priceText); !error.isEmpty()) {
        showError(error);
        return false;
    }
    if (refuseWhileLocked())
        return false;
    CartNotifier& cart = cartProvider();
    const double price = *linePrice(priceText).value;
    const bool typed = priceTyped(productId, price);
    cart.updateQuantity(productId, *lineQuantity(quantityText).value);
    if (typed)
        cart.updateUnitPrice(productId, price);
    return true;
}

bool FastBillingController::priceTyped(qint64 productId, double price) const
{
    // The price field opens on the line's price: left as it opened, it is no price typed
    // in, so a quantity that enters (or leaves) a slab keeps the slab's price instead of
    // being set back to the old one.
    for (const InvoiceItemData& l : cartProvider().state().items())
        if (l.productId == productId)
            return linePrice(priceEditText(l.unitPrice)).value != price;
    return true;
}

QString FastBillingController::lineTotalText(const QString& quantityText, const QString& priceText) const
{
    const auto q = readTypedNumber(quantityText);
    const auto p = readTypedNumber(priceText);
    return q && p ? Fmt::money(*q * *p) : QString::fromUtf16(Fmt::emptyMark);
}

QString FastBillingController::lineTotalFor(qint64 productId, const QString& quantityText, const QString& priceText) const
{
    // What OK will make of the line: the price left as it opened follows the quantity.
    const auto q = readTypedNumber(quantityText);
    const auto p = readTypedNumber(priceText);
    if (!q || !p)
        return QString::fromUtf16(Fmt::emptyMark);
    const std::optional<double> atQuantity
        = priceTyped(productId, *p) ? std::nullopt : cartProvider().unitPriceAt(productId, *q);
    return Fmt::money(*q * atQuantity.value_or(*p));
}

QString FastBillingController::quantityEditText(double quantity) const
{
    return quantity == std::floor(quantity) ? QString::number(quantity, 'f', 0) : NewSaleRules::exactFieldText(quantity, 2);
}

QString FastBillingController::priceEditText(double price) const
{
    return NewSaleRules::exactFieldText(price, 2);
}

const Customer* FastBillingController::contactById(qint64 localId) const
{
    for (const Customer& c : m_contacts->rows())
        if (c.id == localId)
            return &c;
    return nullptr;
}

void FastBillingController::chooseCustomer(const QVariant& party)
{
    // The party chooser gives the contact's row ("id" is its local id); the counter's own
    // form of the choice (customer()) names it "localId".
    const QVariantMap map = party.toMap();
    const qint64 id = (map.contains(u"id"_s) ? map.value(u"id"_s) : map.value(u"localId"_s)).toLongLong();
    if (const Customer* c = contactById(id))
        cartProvider().setCustomer(*c);
}

void FastBillingController::clearCustomer()
{
    cartProvider().setCustomer(std::nullopt);
}

void FastBillingController::clearAll()
{
    // A sale in doubt is never dropped: it is parked to be settled.
    if (saleInDoubt()) {
        if (park())
            showInfo(t(u"ui_sales.doubt_parked"_s));
        return;
    }
    cartProvider().clearCart();
}

void FastBillingController::refreshHeldCount()
{
    int count = 0;
    try {
        count = int(HeldCartsStore::load().carts.size());
        m_heldFailed = false;
    } catch (const HeldCartsError&) {
        m_heldFailed = true;
    }
    if (count != m_heldCount) {
        m_heldCount = count;
    }
    emit heldChanged();
}

bool FastBillingController::park()
{
    CartNotifier& cart = cartProvider();
    const auto state = cart.snapshot();
    HeldCart held;
    held.key = HeldCartsStore::newKey();
    held.createdAt = Platform::clock().now();
    if (const auto& c = state->selectedCustomer()) {
        held.customerName = c->name;
        held.customerId = c->id;
    }
    for (const InvoiceItemData& l : state->items())
        held.items.push_back({l.productId, l.name, l.quantity, l.unitPrice, l.vatRate});
    held.discount = state->discount();
    try {
        HeldCartsStore::hold(held);
    } catch (const HeldCartsError&) {
        // The cart stays as it is: nothing was parked.
        showError(t(u"ui_sales.held_store_failed"_s));
        refreshHeldCount();
        return false;
    }
    // The sale in doubt goes with its lines; the cart is free for the next customer.
    MoneyWrites::move(CartNotifier::saleKey(), CounterCheckout::parkedSaleKey(held.key));
    cart.noteDoubtMoved();
    cart.clearCart();
    refreshHeldCount();
    return true;
}

void FastBillingController::hold()
{
    CartNotifier& cart = cartProvider();
    // The lines of a sale form's sale in doubt stay in hand (the cart refuses to let them
    // go): parked as well, they could be recalled and sold a second time.
    if (cart.state().items().empty() || cart.checkoutRunning() || formSaleInDoubt())
        return;
    if (park())
        showInfo(t(u"auto.sale_held"_s));
}

QVariantList FastBillingController::heldSales()
{
    QVariantList out;
    HeldCartsStore::Loaded loaded;
    try {
        loaded = HeldCartsStore::load();
    } catch (const HeldCartsError&) {
        showError(t(u"ui_sales.held_store_failed"_s));
        refreshHeldCount();
        return out;
    }
    if (loaded.skipped > 0)
        showError(t(u"ui_sales.held_carts_skipped"_s, {{u"count"_s, loaded.skipped}}));
    for (const HeldCart& c : loaded.carts)
        out.append(QVariantMap{{u"key"_s, c.key},
            {u"title"_s, c.customerName ? *c.customerName : t(u"auto.walk_in"_s)},
            {u"subtitle"_s, t(u"ui_sales.held_cart_summary"_s,
                                {{u"count"_s, qint64(c.items.size())}, {u"amount"_s, Fmt::money(c.itemsTotal())},
                                    {u"time"_s, BusinessDay::wallTime(c.createdAt).time().toString(u"HH:mm"_s)}})},
            {u"inDoubt"_s, MoneyWrites::inDoubt(CounterCheckout::parkedSaleKey(c.key))}});
    refreshHeldCount();
    return out;
}

std::optional<HeldCart> FastBillingController::heldCart(const QString& key)
{
    try {
        for (const HeldCart& c : HeldCartsStore::load().carts)
            if (c.key == key)
                return c;
    } catch (const HeldCartsError&) {
        showError(t(u"ui_sales.held_store_failed"_s));
    }
    return std::nullopt;
}

bool FastBillingController::customerReadyFor(const HeldCart& held) const
{
    return !held.customerId || (!m_contacts->loading() && m_contacts->error().isEmpty());
}

QStringList FastBillingController::linesLeftBehind(const HeldCart& held) const
{
    QStringList out;
    for (const HeldCart::Item& item : held.items)
        if (!m_grid.productById(item.productId))
            out << item.name;
    return out;
}

QString FastBillingController::recallQuestion(const QString& key)
{
    // Before the products are read no line is known gone: nothing to ask yet (the recall
    // itself says to wait). So with the customers for a customer's held sale.
    if (!productsReady())
        return {};
    const std::optional<HeldCart> held = heldCart(key);
    if (!held || !customerReadyFor(*held))
        return {};
    QStringList parts;
    if (const QStringList missing = linesLeftBehind(*held); !missing.isEmpty())
        parts << t(u"ui_sales.recall_lines_left"_s, {{u"names"_s, missing.join(u", "_s)}});
    // A cart in hand whose sale is in doubt is parked, not replaced (the screen asks that apart).
    const CartNotifier& cart = cartProvider();
    if (!cart.state().items().empty() && !cart.saleInDoubt())
        parts << t(u"ui_sales.recall_replaces_cart"_s, {{u"count"_s, Fmt::count(double(cart.state().items().size()))}});
    return parts.join(u"\n\n"_s);
}

void FastBillingController::recall(const QString& key)
{
    CartNotifier& cart = cartProvider();
    // A cart locked by a sale form's sale in doubt takes no lines: the held sale would
    // leave the store and come back nowhere.
    if (cart.checkoutRunning() || formSaleInDoubt())
        return;
    // Every line would seem gone while the products are still being read (or could not
    // be): the held sale stays as it is.
    if (!productsReady()) {
        showInfo(t(u"ui_sales.recall_products_not_read"_s));
        return;
    }
    const std::optional<HeldCart> held = heldCart(key);
    if (!held)
        return;
    // A customer's sale would come back as a walk-in sale while the customers are still
    // being read (or could not be): the held sale stays as it is.
    if (!customerReadyFor(*held)) {
        // A read that failed is asked again, so that "in a moment" holds.
        if (!m_contacts->loading() && !m_contacts->error().isEmpty())
            m_contacts->retry();
        showInfo(t(u"ui_sales.recall_customers_not_read"_s));
        return;
    }
    // A cart in hand whose sale is in doubt is parked with it first (the screen asked);
    // any other is replaced.
    if (cart.saleInDoubt() && !park())
        return;
    cart.clearCart();
    if (held->customerId)
        if (const Customer* c = contactById(*held->customerId))
            cart.setCustomer(*c);
    for (const HeldCart::Item& item : held->items)
        if (const CounterProduct* p = m_grid.productById(item.productId))
            cart.addItemWithDetails(p->toProduct(), item.qty, item.price);
    if (held->discount > 0)
        cart.setDiscount(held->discount);
    // Its sale in doubt comes back with it, and locks it again until settled.
    MoneyWrites::move(CounterCheckout::parkedSaleKey(key), CartNotifier::saleKey());
    cart.noteDoubtMoved();
    try {
        HeldCartsStore::remove(key);
    } catch (const HeldCartsError&) {
        showError(t(u"ui_sales.held_store_failed"_s));
    }
    refreshHeldCount();
    if (const QStringList missing = linesLeftBehind(*held); !missing.isEmpty())
        showInfo(t(u"ui_sales.recalled_without"_s, {{u"names"_s, missing.join(u", "_s)}}));
}

void FastBillingController::deleteHeld(const QString& key)
{
    if (MoneyWrites::inDoubt(CounterCheckout::parkedSaleKey(key))) {
        showError(t(u"ui_sales.held_in_doubt_kept"_s));
        return;
    }
    try {
        HeldCartsStore::remove(key);
    } catch (const HeldCartsError&) {
        showError(t(u"ui_sales.held_store_failed"_s));
    }
    refreshHeldCount();
}

void FastBillingController::pay(const QVariantList& legs, bool keepExcessAsAdvance)
{
    CounterTender tender;
    for (const QVariant& v : legs) {
        const QVariantMap m = v.toMap();
        tender.legs.push_back({m.value(u"method"_s).toString(), m.value(u"amount"_s).toDouble()});
    }
    tender.keepExcessAsAdvance = keepExcessAsAdvance;
    payNow(std::move(tender));
}

void FastBillingController::retryNow()
{
    if (saleInDoubt())
        payNow({});
    else if (formSaleInDoubt())
        retryFormSale();
}

QCoro::Task<> FastBillingController::retryFormSale()
{
    if (busy())
        co_return;
    setBusy(true);
    QPointer guard{this};
    co_await NewSaleController::retryHeldSale();
    if (guard)
        guard->setBusy(false);
}

QCoro::Task<> FastBillingController::payNow(CounterTender tender)
{
    CartNotifier* cart = &cartProvider();
    const bool inDoubt = cart->saleInDoubt();
    if (cart->state().items().empty() && !inDoubt) {
        showInfo(t(u"auto.cart_is_empty"_s));
        co_return;
    }
    if (busy() || cart->checkoutRunning() || !productsReady())
        co_return;
    // The lines in hand are a sale form's sale in doubt: sold here they would be sold
    // twice. Only that sale goes again (Retry now).
    if (formSaleInDoubt()) {
        showError(doubtText());
        co_return;
    }
    setBusy(true);
    QPointer guard{this};
    // The session Pay was pressed in: its sale goes, and is told, in that session alone.
    const SessionTicket session;
    // Stock past its expiry date is not sold unless the shop allows it (then the counter
    // says so). A sale in doubt goes again as it went.
    if (!inDoubt) {
        const CounterCheckout::ExpiryVerdict expiry = co_await CounterCheckout::checkExpiredStock(
            cart->state().items(), []() -> QCoro::Task<bool> {
                co_return (co_await invoiceOnlineRepositoryProvider().fetchTransactionSettings()).allowExpiredSale;
            });
        if (!guard)
            co_return;
        // Signed out or switched while the stock was read: the cart in hand is no longer
        // the one Pay was pressed for, and nothing went.
        if (!session) {
            setBusy(false);
            co_return;
        }
        if (!expiry.refusal.isEmpty()) {
            showError(expiry.refusal);
            setBusy(false);
            co_return;
        }
        if (!expiry.warning.isEmpty())
            showInfo(expiry.warning);
    }
    // The cart is frozen while its sale is out (and while it is in doubt), so its lines
    // now are the lines sold; a cart emptied since the sale went in doubt (a restart)
    // has them only in the request held.
    const std::optional<MoneyAttempt> heldSale = inDoubt ? MoneyWrites::held(CartNotifier::saleKey()) : std::nullopt;
    const CartState sold
        = cart->state().items().empty() && heldSale ? CounterCheckout::cartOfRequest(heldSale->body) : cart->state();
    // In doubt, the request held is sent again whatever these tenders are.
    const FastBillingRequest request = CounterCheckout::requestFor(
        cart->state(),
        [this](qint64 id) {
            const CounterProduct* p = m_grid.productById(id);
            return p ? p->remoteId : std::nullopt;
        },
        tender);
    // The tenders the receipt names: those of the request that goes (a sale in doubt
    // goes as it was held).
    QVariantList payments;
    if (const std::optional<MoneyAttempt> held = MoneyWrites::held(CartNotifier::saleKey()); held && inDoubt) {
        for (const QJsonValue& v : held->body.value(u"payments"_s).toArray())
            payments.append(QVariantMap{{u"method"_s, v.toObject().value(u"method"_s).toString()},
                {u"amount"_s, v.toObject().value(u"amount"_s).toDouble()}});
    } else {
        for (const FastBillingPaymentLeg& leg : request.payments)
            payments.append(QVariantMap{{u"method"_s, leg.method}, {u"amount"_s, leg.amount}});
    }
    std::exception_ptr failure;
    bool ended = false;
    CounterCheckout::CounterSale sale;
    try {
        sale = co_await CounterCheckout::run(&posOnlineRepositoryProvider(), cart, request);
    } catch (const ScopeEnded&) {
        // Signed out or switched meanwhile: nothing went, and there is nobody to tell.
        ended = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    // Never sent, or answered after a sign-out or a switch: whoever works on now is told
    // nothing of it. A sale the server booked has left the cart already, so its lines do
    // not go a second time.
    if (ended || !session) {
        setBusy(false);
        co_return;
    }
    if (failure) {
        const QString text = t(u"ui_sales.error_x"_s, {{u"error"_s, failureText(failure)}});
        // A refused connection took nothing to the server: the sale is not in doubt and
        // the cart stays free.
        showError(cart->saleInDoubt()       ? text + u"\n"_s + t(u"ui_sales.sale_kept_in_doubt"_s)
                : nothingReachedServer(failure) ? text + u"\n"_s + t(u"ui_sales.sale_not_sent"_s)
                                              : text);
        setBusy(false);
        co_return;
    }
    if (sale.answersAnother)
        showError(t(u"ui_sales.server_stored_other_sale"_s));
    QString shop;
    try {
        const std::optional<AppSetting> settings = co_await databaseProvider().run(
            [](DbConnection& c) { return c.selectOneOrNull(AppSettingsTable(), u"WHERE id = 1"_s); });
        if (settings)
            shop = settings->companyName.trimmed();
    } catch (...) {
        // The sale is made; a receipt without the shop's own name still tells it.
    }
    if (!guard)
        co_return;
    if (!session) {
        setBusy(false);
        co_return;
    }
    QVariantMap shown = saleMap(sale.result);
    addSold(shown, sold, shop.isEmpty() ? t(u"auto.my_business"_s) : shop, Platform::clock().now());
    shown.insert(u"payments"_s, payments);
    // Busy until the sale-complete dialog closes.
    emit saleCompleted(shown);
}

void FastBillingController::addSold(QVariantMap& sale, const CartState& sold, const QString& shop, const QDateTime& at)
{
    QVariantList lines;
    for (const InvoiceItemData& l : sold.items())
        lines.append(QVariantMap{{u"name"_s, l.name}, {u"quantity"_s, l.quantity}, {u"unitPrice"_s, l.unitPrice},
            {u"total"_s, l.total}, {u"qtyText"_s, Fmt::qty(l.quantity)}, {u"priceText"_s, Fmt::money(l.unitPrice)},
            {u"totalText"_s, Fmt::money(l.total)}});
    sale.insert(u"lines"_s, lines);
    sale.insert(u"shop"_s, shop);
    sale.insert(u"at"_s, at);
    sale.insert(u"dateText"_s, Fmt::dateTime(at));
    sale.insert(u"vat"_s, sold.vatAmount());
    sale.insert(u"vatText"_s, Fmt::money(sold.vatAmount()));
    // The hand discount and the offers' together: what the lines lose on the way to the total.
    const double discount = sold.discount() + sold.promoDiscount();
    sale.insert(u"discount"_s, discount);
    sale.insert(u"discountText"_s, Fmt::money(discount));
}

void FastBillingController::saleDialogClosed()
{
    setBusy(false);
}

QVariantMap FastBillingController::saleMap(const FastBillingResult& r)
{
    // The change is worked out from what the server stored, never taken from the screen.
    const double change = std::max(0.0, Rounding::halfUp(r.tendered - r.totalAmount - r.advance));
    return {{u"invoiceNumber"_s, r.invoiceNumber}, {u"total"_s, r.totalAmount}, {u"tendered"_s, r.tendered},
        {u"change"_s, change}, {u"advance"_s, r.advance}, {u"loyalty"_s, r.loyaltyEarned},
        {u"totalText"_s, Fmt::money(r.totalAmount)}, {u"tenderedText"_s, Fmt::money(r.tendered)},
        {u"changeText"_s, Fmt::money(change)}, {u"advanceText"_s, Fmt::money(r.advance)},
        {u"loyaltyText"_s, Fmt::count(r.loyaltyEarned)}};
}

QList<QPair<QString, QString>> FastBillingController::receiptRows(const QVariantMap& sale)
{
    // The paper's figures as the thermal receipt and every screen round and group them
    // (49.995 is 50.00, not the 49.99 of the double's own digits), in the page's digits,
    // and its words in the page's language.
    const auto two = [](double v) { return Fmt::localiseDigits(receiptAmount(v)); };
    const auto& l10n = Localization::instance();
    QList<QPair<QString, QString>> rows;
    // The shop and the time, then the lines sold, as the preview shows them.
    if (!sale.value(u"shop"_s).toString().isEmpty())
        rows.append({sale.value(u"shop"_s).toString(),
            Fmt::dateTime(sale.value(u"at"_s).toDateTime())});
    for (const QVariant& v : sale.value(u"lines"_s).toList()) {
        const QVariantMap l = v.toMap();
        rows.append({u"%1 x %2"_s.arg(l.value(u"name"_s).toString(), Fmt::qty(l.value(u"quantity"_s).toDouble())),
            two(l.value(u"total"_s).toDouble())});
    }
    if (sale.value(u"discount"_s).toDouble() > 0)
        rows.append({l10n.t(u"auto.discount"_s), two(sale.value(u"discount"_s).toDouble())});
    if (sale.value(u"vat"_s).toDouble() > 0)
        rows.append({l10n.t(u"auto.vat"_s), two(sale.value(u"vat"_s).toDouble())});
    rows.append({l10n.t(u"auto.total_1"_s), two(sale.value(u"total"_s).toDouble())});
    // A split tender names each of its methods; one method is the tendered row's own.
    const QVariantList payments = sale.value(u"payments"_s).toList();
    if (payments.size() > 1)
        for (const QVariant& v : payments) {
            const QVariantMap leg = v.toMap();
            rows.append({l10n.t(u"ui_sales.pm_"_s + leg.value(u"method"_s).toString()), two(leg.value(u"amount"_s).toDouble())});
        }
    const QString tendered = l10n.t(u"auto.tendered"_s);
    rows.append({payments.size() == 1
            ? tendered + u" ("_s + l10n.t(u"ui_sales.pm_"_s + payments.front().toMap().value(u"method"_s).toString()) + u')'
            : tendered,
        two(sale.value(u"tendered"_s).toDouble())});
    if (sale.value(u"change"_s).toDouble() > 0)
        rows.append({l10n.t(u"auto.change"_s), two(sale.value(u"change"_s).toDouble())});
    return rows;
}

void FastBillingController::paintReceipt(QPainter& painter, const QRectF& page, const QVariantMap& sale)
{
    // The bands are measured in the program's font (Bengali first, Latin after it), and
    // each text is drawn through the documents' text writer on the baseline drawText
    // gave it (a line's ascent is that of the fonts it draws from): shaped as on screen
    // in the page's language, and a PDF saved from the dialog gives its Bengali back to
    // a reader (drawText's glyphs of a conjunct map back to no letter, and a vowel sign
    // drawn before its consonant would be read first).
    PdfText text;
    auto draw = [&](const QString& s, const QFont& font, const PdfTextStyle& style, const QRectF& row,
                    Qt::Alignment align) {
        QTextLayout layout(s, font, painter.device());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        if (!line.isValid())
            return;
        const double baseline = row.top() + (row.height() - line.height()) / 2 + line.ascent();
        text.draw(painter, s, style,
            QRectF(row.left(), baseline - text.ascent(style), row.width(), text.lineHeight(style)), align);
    };
    QFont heading = PrintService::fontInPoints(Fonts::applicationFont(), 18, painter.device());
    heading.setBold(true);
    const double headingHeight = QFontMetricsF(heading, painter.device()).height();
    draw(sale.value(u"invoiceNumber"_s).toString(), heading, PdfTextStyle::of(18, true),
        QRectF(page.left(), page.top(), page.width(), headingHeight), Qt::AlignLeft);
    const QFont body = PrintService::fontInPoints(Fonts::applicationFont(), 11, painter.device());
    const PdfTextStyle bodyStyle = PdfTextStyle::of(11, false);
    const double rowHeight = QFontMetricsF(body, painter.device()).height() + 4;
    double y = page.top() + headingHeight + 12;
    // A basket longer than the paper goes on over the next pages (a roll cut at its
    // length, a sheet): painted past the edge, its last lines and the total would be lost.
    auto* pages = dynamic_cast<QPagedPaintDevice*>(painter.device());
    for (const auto& [label, amount] : receiptRows(sale)) {
        if (y + rowHeight > page.bottom() && y > page.top() && pages) {
            text.flush(painter);
            pages->newPage();
            y = page.top();
        }
        const QRectF row(page.left(), y, page.width(), rowHeight);
        // The label keeps to what the amount leaves of the row (a long name on a 58 mm
        // roll is narrowed to it), so the figure is never printed over.
        const double amountWidth = amount.isEmpty() ? 0 : text.measure(amount, bodyStyle).width() + 6;
        draw(label, body, bodyStyle, QRectF(row.left(), y, std::max(row.width() / 4, row.width() - amountWidth), rowHeight),
            Qt::AlignLeft);
        draw(amount, body, bodyStyle, row, Qt::AlignRight);
        y += rowHeight;
    }
    text.flush(painter);
}

void FastBillingController::printReceipt(const QVariantMap& sale)
{
    printReceiptNow(sale);
}

QCoro::Task<> FastBillingController::printReceiptNow(QVariantMap sale)
{
    QPointer guard{this};
    try {
        co_await Platform::printService().printPage(u"Brovan Receipt"_s,
            [sale](QPainter& painter, const QRectF& page) { paintReceipt(painter, page, sale); });
    } catch (const PrintFailure& e) {
        if (guard)
            showError(t(e.key));
    }
}

} // namespace brovan
