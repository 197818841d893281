#include "features/sales/providers/new_sale_controller.h"

#include "core/l10n/page_name.h"
#include "core/network/money_write.h"
#include "features/sales/providers/document_form_controller.h"

#include <algorithm>
#include <QJsonDocument>

#include "core/database/app_database.h"
#include "core/database/app_settings_stream.h"
#include "core/database/database_provider.h"
#include "core/network/api_client.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/push/sync_helpers.h"
#include "core/sync/sync_provider.h"
#include "core/ui/snack_bus.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/accounting/data/finance_online_repository.h"
#include "features/accounting/providers/party_dues_provider.h"
#include "features/contacts/providers/live_contacts.h"
#include "features/inventory/providers/active_products_watch.h"
#include "features/sales/providers/cart_notifier.h"
#include "features/sales/providers/counter_checkout.h"
#include "platform/platform.h"
#include "core/utils/business_day.h"

#include <QJsonArray>
#include <QSet>
#include <QTimer>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace NewSaleRules;

namespace {

QString newSaleText(const QJsonValue& v)
{
    return v.isNull() || v.isUndefined() ? QString() : JsonRead::textForm(v);
}


} // namespace

NewSaleController::NewSaleController(QObject* parent)
    : FormController(parent)
    , m_repo(invoiceOnlineRepositoryProvider())
    , m_lines(new LineRowsModel(LineActions{[](qint64 id, double q) { cartProvider().updateQuantity(id, q); },
                                    [](qint64 id, double p) { cartProvider().updateUnitPrice(id, p); },
                                    [](qint64 id) { cartProvider().removeProduct(id); }, nullptr},
          this))
    , m_productMatches(new ProductSearchModel(this))
    , m_customerMatches(new CustomerPickerModel(this))
    , m_invoiceDate(Platform::clock().now())
{
    // The figures the form writes into its fields are in the interface's digits, as the
    // user would type them; the shared reader takes either.
    m_discountText = Fmt::localiseDigits(m_discountText);
    m_receivedText = Fmt::localiseDigits(m_receivedText);
    connect(m_lines, &LineRowsModel::refused, this, [this](const QString& key) { showError(t(key)); });
    connect(&cartProvider(), &CartNotifier::changed, this, &NewSaleController::onCartChanged);
    connect(&cartProvider(), &CartNotifier::doubtChanged, this, &NewSaleController::stateChanged);
    SaleEvents::instance().watch(databaseProvider());
    connect(&SaleEvents::instance(), &SaleEvents::balancesChanged, this, &NewSaleController::refreshSummary);

    m_products = new ActiveProductsWatch(this);
    connect(m_products, &ActiveProductsWatch::changed, this, &NewSaleController::refreshProducts);
    m_contacts = new LiveContacts(
        ContactRepository(databaseProvider()), [this](const std::vector<Customer>& rows) { m_customerMatches->setContacts(rows); },
        this);
    m_dues = std::make_unique<PartyDuesProvider>(databaseProvider(), this);
    connect(m_dues.get(), &PartyDuesProvider::changed, this, [this] {
        m_customerMatches->setDues(m_dues->customerDuesResolved());
        emit figuresChanged();
    });
    m_productMatches->setPriceFunction([](const Product& p) {
        const auto& customer = cartProvider().state().selectedCustomer();
        auto* settings = settingsStreamProvider();
        QString trade = u"retail"_s;
        if (settings->isReady() && settings->value() && !settings->value()->tradeType.isEmpty())
            trade = settings->value()->tradeType;
        return priceFor(p, customer ? customer->tier : std::nullopt, trade);
    });
    // A new sale whose answer was lost: the form shows the values it was sent with, so
    // Save sends that same sale again, and what the user changes since goes as an edit
    // of the stored invoice once the server has settled it.
    if (const std::optional<MoneyAttempt> held = MoneyWrites::held(saleKey())) {
        const QJsonObject& b = held->body;
        m_receivedText = Fmt::localiseDigits(DocumentFormController::amountText(b.value(u"paidAmount"_s).toDouble()));
        m_notes = b.value(u"notes"_s).toString();
        m_paymentMethod = b.value(u"paymentMethod"_s).toString(u"cash"_s);
        if (const QDate day = QDate::fromString(b.value(u"invoiceDate"_s).toString(), Qt::ISODate); day.isValid())
            m_invoiceDate = BusinessDay::pickerValue(day);
        if (const QDate due = QDate::fromString(b.value(u"dueDate"_s).toString(), Qt::ISODate); due.isValid())
            m_dueDate = due;
    }
    refreshProducts();
    onCartChanged();
    refreshServerValues();
}

NewSaleController::~NewSaleController() = default;

QString NewSaleController::saleKey()
{
    return CartNotifier::formSaleKey();
}

bool NewSaleController::saleInDoubt() const
{
    return !isEdit() && MoneyWrites::inDoubt(saleKey());
}

QString NewSaleController::doubtText() const
{
    return isEdit() ? QString() : heldSaleText();
}

QString NewSaleController::heldSaleText()
{
    const std::optional<MoneyAttempt> held = MoneyWrites::held(saleKey());
    if (!held)
        return QString();
    QStringList lines;
    for (const QJsonValue& v : held->body.value(u"items"_s).toArray()) {
        const QJsonObject line = v.toObject();
        lines << t(u"ui_sales.doubt_line"_s,
            {{u"name"_s, line.value(u"description"_s).toString()},
                {u"quantity"_s, Fmt::localiseDigits(QString::number(line.value(u"quantity"_s).toDouble(), 'g', 12))}});
    }
    return t(u"ui_sales.new_sale_in_doubt"_s,
        {{u"lines"_s, lines.join(u", "_s)}, {u"amount"_s, Fmt::money(held->body.value(u"paidAmount"_s).toDouble())}});
}

void NewSaleController::retryNow()
{
    if (!saleInDoubt() || m_submitting || cart().checkoutRunning() || refuseWithout(u"sales.invoice.create"_s))
        return;
    m_submitting = true;
    emit stateChanged();
    emit figuresChanged();
    // An empty cart (gone with a restart) sends the held sale as it went; a cart of the
    // held lines sends it with the form's changes to follow as an edit.
    if (cart().state().items().empty()) {
        QPointer guard(this);
        [](QPointer<NewSaleController> guard) -> QCoro::Task<void> {
            co_await retryHeldSale();
            if (!guard)
                co_return;
            guard->m_submitting = false;
            emit guard->stateChanged();
            emit guard->figuresChanged();
        }(guard);
        return;
    }
    send(QPointer(this), buildRequest(), QString());
}

QCoro::Task<bool> NewSaleController::retryHeldSale()
{
    const std::optional<MoneyAttempt> held = MoneyWrites::held(saleKey());
    CartNotifier& cart = cartProvider();
    if (!held || cart.checkoutRunning())
        co_return false;
    const InvoiceOnlineRepository repo = invoiceOnlineRepositoryProvider();
    cart.beginCheckout();
    QString error;
    try {
        co_await MoneyWrites::send<QString>(
            saleKey(), held->body, [repo](QJsonObject sent) { return repo.sendQuickSale(std::move(sent)); });
    } catch (...) {
        error = errorTextOf(std::current_exception());
    }
    CartNotifier& after = cartProvider();
    after.endCheckout();
    after.noteDoubtMoved();
    if (!error.isEmpty()) {
        SnackBus::instance().show(t(u"ui_sales.sale_not_saved_x"_s, {{u"error"_s, error}})
                + (MoneyWrites::inDoubt(saleKey()) ? u"\n"_s + t(u"ui_sales.new_sale_kept_in_doubt"_s) : QString()),
            u"error"_s);
        co_return false;
    }
    // The cart held the sale's lines (it takes no changes while the sale is in doubt).
    after.clearCart();
    SaleEvents::instance().notifyBalancesChanged();
    SnackBus::instance().show(t(u"auto.sale_completed"_s), u"success"_s);
    co_return true;
}

CartNotifier& NewSaleController::cart() const
{
    return cartProvider();
}

void NewSaleController::setInvoiceId(const QString& id)
{
    if (id == m_invoiceId)
        return;
    m_invoiceId = id;
    emit invoiceIdChanged();
    if (isEdit()) {
        // After the page has been made, as a screen opened for editing does.
        QTimer::singleShot(0, this, [this] { loadForEdit(); });
    }
    refreshSameDay();
}

void NewSaleController::close()
{
    if (isEdit())
        cart().clearCart();
}

// --- the customer ---

bool NewSaleController::hasCustomer() const
{
    return cart().state().selectedCustomer().has_value();
}

qint64 NewSaleController::customerLocalId() const
{
    const auto& c = cart().state().selectedCustomer();
    return c ? c->id : 0;
}

QVariantMap NewSaleController::creditCustomer() const
{
    const auto& c = cart().state().selectedCustomer();
    if (!c)
        return {};
    return {{QStringLiteral("id"), c->id}, {QStringLiteral("creditLimit"), c->creditLimit},
        {QStringLiteral("openingBalance"), c->openingBalance}};
}

QString NewSaleController::customerName() const
{
    const auto& c = cart().state().selectedCustomer();
    return c ? c->name : QString();
}

QString NewSaleController::customerSubtitle() const
{
    const auto& c = cart().state().selectedCustomer();
    return c ? CustomerPickerModel::subtitleOf(*c) : QString();
}

double NewSaleController::customerDue() const
{
    const auto& c = cart().state().selectedCustomer();
    return c ? dueFigure(*c, &m_dues->customerDuesResolved()) : 0;
}

QString NewSaleController::customerDueText() const
{
    return hasCustomer() ? CustomerPickerModel::dueText(customerDue()) : QString();
}

bool NewSaleController::wholesaleCustomer() const
{
    const auto& c = cart().state().selectedCustomer();
    return c && c->tier.value_or(QString()) == u"wholesale"_s;
}

QString NewSaleController::customerKey() const
{
    const auto& c = cart().state().selectedCustomer();
    return c ? QString::number(c->id) : QString();
}

void NewSaleController::chooseCustomer(int row)
{
    if (const Customer* c = m_customerMatches->customerAt(row))
        cart().setCustomer(*c);
    m_customerMatches->setQuery(QString());
}

void NewSaleController::clearCustomer()
{
    cart().setCustomer(std::nullopt);
    m_customerMatches->setQuery(QString());
}

// --- form values ---

void NewSaleController::setInvoiceDate(const QDate& d)
{
    if (!d.isValid() || d == BusinessDay::dayOf(m_invoiceDate))
        return;
    m_invoiceDate = QDateTime(d, QTime(0, 0));
    emit formChanged();
    refreshSameDay();
}

void NewSaleController::setDueDate(const QDate& d)
{
    if (!d.isValid() || d == m_dueDate)
        return; // a due date once set is not cleared here
    m_dueDate = d;
    emit formChanged();
}

QString NewSaleController::invoiceDateText() const
{
    return shownDate(BusinessDay::dayOf(m_invoiceDate));
}

QString NewSaleController::dueDateText() const
{
    return m_dueDate.isValid() ? shownDate(m_dueDate) : t(u"auto.due_date_choose"_s);
}

void NewSaleController::setDiscountType(const QString& type)
{
    m_discountType = type == u"percent"_s ? DiscountType::Percent : DiscountType::Amount;
    emit formChanged();
    applyDiscount();
}

void NewSaleController::setDiscountText(const QString& text)
{
    if (text == m_discountText)
        return;
    m_discountText = text;
    emit formChanged();
    applyDiscount();
    emit figuresChanged(); // the discount's refusal, when the amount itself stays
}

void NewSaleController::applyDiscount()
{
    // A percentage becomes an amount now; later line changes do not re-apply it.
    cart().setDiscount(discountAmount(m_discountText, m_discountType, cart().state().subTotal()));
}

void NewSaleController::setReceivedText(const QString& text)
{
    if (text == m_receivedText)
        return;
    m_receivedText = text;
    emit formChanged();
    emit figuresChanged();
}

void NewSaleController::setNotes(const QString& text)
{
    if (text == m_notes)
        return;
    m_notes = text;
    emit formChanged();
}

void NewSaleController::setPaymentMethod(const QString& key)
{
    const QString k = key.isEmpty() ? u"cash"_s : key;
    if (k == m_paymentMethod)
        return;
    m_paymentMethod = k;
    emit formChanged();
}

QVariantList NewSaleController::paymentMethods() const
{
    QVariantList out = formPaymentMethods();
    const bool offered = std::any_of(out.cbegin(), out.cend(), [this](const QVariant& m) {
        return m.toMap().value(u"key"_s).toString() == m_paymentMethod;
    });
    // An invoice paid by a method this list lacks ("rocket") keeps it: the drop-down shows
    // what the edit will send, under the method's own name.
    if (!offered)
        out.append(QVariantMap{{u"key"_s, m_paymentMethod}, {u"label"_s, m_paymentMethod}});
    return out;
}

void NewSaleController::billOnly()
{
    setReceivedText(Fmt::localiseDigits(billOnlyText(grandTotal())));
}

void NewSaleController::full()
{
    setReceivedText(Fmt::localiseDigits(fullText(hasCustomer(), previousDue(), grandTotal())));
    if (hasCustomer() && previousDue() > 0)
        chooseExcess(u"advance"_s);
}

void NewSaleController::chooseExcess(const QString& mode)
{
    m_excess = ExcessChoice{excessModeFrom(mode), customerKey(), grandTotal()};
    emit figuresChanged();
}

// --- figures ---

int NewSaleController::lineCount() const
{
    return int(cart().state().items().size());
}

double NewSaleController::subTotal() const
{
    return cart().state().subTotal();
}

double NewSaleController::vatAmount() const
{
    return cart().state().vatAmount();
}

double NewSaleController::discount() const
{
    return cart().state().discount();
}

double NewSaleController::grandTotal() const
{
    return cart().state().grandTotal();
}

double NewSaleController::previousDue() const
{
    const auto& c = cart().state().selectedCustomer();
    if (!c)
        return 0;
    // While a summary is on its way (the same customer's again included) the opening
    // balance stands, as for a customer without one.
    // An edited invoice is in its customer's server balance: the due before it is the
    // balance less what the stored invoice adds to it.
    if (m_summary && m_summaryDone && m_summaryFor == c->remoteId.value_or(QString()))
        return m_summary->outstandingBalance - editedDueOf(c->remoteId.value_or(QString()));
    return c->openingBalance;
}

bool NewSaleController::summaryReady() const
{
    return !hasCustomer() || m_summaryDone;
}

double NewSaleController::received() const
{
    return checkTypedNumber(m_receivedText, NumberRule::NonNegative, 0.0).value.value_or(0);
}

QString NewSaleController::receivedError() const
{
    const TypedNumber n = checkTypedNumber(m_receivedText, NumberRule::NonNegative, 0.0);
    return n.ok() ? QString() : n.error(t(u"auto.received"_s));
}

QString NewSaleController::discountError() const
{
    const TypedNumber n = checkTypedNumber(m_discountText, NumberRule::NonNegative, 0.0);
    return n.ok() ? QString() : n.error(t(u"auto.discount"_s));
}

double NewSaleController::editedDueOf(const QString& contactId) const
{
    return isEdit() && !contactId.isEmpty() && contactId == m_editedContactId ? m_editedDue : 0;
}

double NewSaleController::creditAmount() const
{
    const auto& c = cart().state().selectedCustomer();
    return grandTotal() - (c ? editedDueOf(c->remoteId.value_or(QString())) : 0);
}

QVariantList NewSaleController::promotions() const
{
    QVariantList out;
    for (const AppliedPromotion& p : cart().state().appliedPromotions())
        if (p.amount > 0.005)
            out.append(QVariantMap{{u"name"_s, pageName(p.name, p.nameBn)}, {u"amount"_s, p.amount}});
    return out;
}

ExcessMode NewSaleController::effectiveExcessMode() const
{
    return NewSaleRules::effectiveExcess(m_excess, customerKey(), grandTotal());
}

Balance NewSaleController::figures() const
{
    return balance(hasCustomer(), previousDue(), summaryReady(), received(), grandTotal(), effectiveExcessMode());
}

QString NewSaleController::sameDayText() const
{
    if (isEdit() || !m_settings.warnDuplicateVoucher || !hasCustomer() || m_sameDay.empty())
        return {};
    QStringList entries;
    for (const SameDayInvoice& s : m_sameDay)
        entries << s.invoiceNumber + u" — "_s + Fmt::money(s.total);
    return t(u"auto.customer_already_billed_today"_s) + u'\n' + entries.join(u" · "_s);
}

QString NewSaleController::belowCostText() const
{
    if (!m_settings.warnBelowCost)
        return {};
    QHash<qint64, double> costs;
    const auto& all = m_products->products();
    for (const InvoiceItemData& l : cart().state().items())
        if (const auto it = m_productIndex.constFind(l.productId); it != m_productIndex.constEnd())
            costs.insert(l.productId, all[size_t(*it)].costPrice);
    const auto lines = belowCostLines(cart().state().items(), costs);
    if (lines.empty())
        return {};
    QStringList entries;
    for (const InvoiceItemData& l : lines)
        entries << l.name + u" ("_s + Fmt::money(costs.value(l.productId) - l.unitPrice) + u' ' + t(u"auto.below"_s) + u')';
    return t(u"auto.priced_below_cost"_s) + u'\n' + entries.join(u" · "_s);
}

// --- the cart and products ---

void NewSaleController::onCartChanged()
{
    const CartState& s = cart().state();
    std::vector<LineValues> values;
    values.reserve(s.items().size());
    const auto& all = m_products->products();
    for (const InvoiceItemData& l : s.items()) {
        LineValues v{l.productId, l.name, l.quantity, l.unitPrice, l.total, std::nullopt};
        if (const auto it = m_productIndex.constFind(l.productId); it != m_productIndex.constEnd())
            v.baseUnit = all[size_t(*it)].baseUnit;
        values.push_back(std::move(v));
    }
    m_lines->setLines(values, effectiveConversions(m_settings.conversions));
    const std::optional<qint64> now = s.selectedCustomer() ? std::optional<qint64>(s.selectedCustomer()->id) : std::nullopt;
    if (now != m_lastCustomer) {
        m_lastCustomer = now;
        m_productMatches->refreshPrices(); // the customer's tier decides the price shown
        refreshSummary();
        refreshSameDay();
    }
    emit figuresChanged();
}

void NewSaleController::refreshProducts()
{
    const auto& all = m_products->products();
    m_productIndex.clear();
    m_productIndex.reserve(qsizetype(all.size()));
    for (size_t i = 0; i < all.size(); ++i)
        m_productIndex.insert(all[i].id, int(i));
    m_productMatches->setProducts(all);
    onCartChanged();
}

void NewSaleController::pickProduct(int row)
{
    const Product* p = m_productMatches->productAt(row);
    if (!p)
        return;
    const qint64 id = p->id;
    cart().addProduct(*p);
    m_productMatches->setQuery(QString());
    m_pendingFocus = id;
    emit focusLineRequested(id);
}

bool NewSaleController::takePendingFocus(qint64 productId)
{
    if (m_pendingFocus != productId)
        return false;
    m_pendingFocus.reset();
    return true;
}

// --- server values ---

QCoro::Task<void> NewSaleController::refreshServerValues()
{
    QPointer guard{this};
    refreshSummary();
    co_await fetchSettings();
    if (guard)
        refreshSameDay();
}

QCoro::Task<void> NewSaleController::fetchSettings()
{
    QPointer guard{this};
    try {
        TransactionSettings s = co_await m_repo.fetchTransactionSettings();
        if (!guard)
            co_return;
        m_settings = std::move(s);
    } catch (...) {
        if (!guard)
            co_return;
        // Without the server's switches every warning stays off; the form still works.
    }
    onCartChanged();
}

void NewSaleController::retrySummary()
{
    refreshSummary();
}

void NewSaleController::refreshSummary()
{
    const auto& c = cart().state().selectedCustomer();
    const quint64 round = ++m_summaryRound;
    m_summaryError.clear();
    const QString contactId = c ? c->remoteId.value_or(QString()) : QString();
    if (contactId.isEmpty()) {
        m_summary.reset();
        m_summaryDone = true; // no server id: the opening balance stands
        emit figuresChanged();
        return;
    }
    if (m_summaryFor != contactId)
        m_summary.reset();
    m_summaryDone = false;
    emit figuresChanged();
    fetchSummary(round, contactId);
}

QCoro::Task<void> NewSaleController::fetchSummary(quint64 round, QString contactId)
{
    QPointer guard{this};
    try {
        CustomerSummary s = co_await m_repo.fetchCustomerSummary(contactId);
        if (!guard || round != m_summaryRound)
            co_return;
        m_summary = s;
        m_summaryFor = contactId;
        m_summaryDone = true;
    } catch (...) {
        const QString error = errorTextOf(std::current_exception());
        if (!guard || round != m_summaryRound)
            co_return;
        // The opening balance is shown meanwhile, and no excess notice: what the
        // customer owes is not known.
        m_summaryError = error;
    }
    emit figuresChanged();
}

void NewSaleController::refreshSameDay()
{
    const auto& c = cart().state().selectedCustomer();
    const quint64 round = ++m_sameDayRound;
    const QString contactId = c ? c->remoteId.value_or(QString()) : QString();
    const QString key = contactId + u'|' + isoDay(BusinessDay::dayOf(m_invoiceDate));
    if (isEdit() || !m_settings.warnDuplicateVoucher || contactId.isEmpty()) {
        m_sameDay.clear();
        m_sameDayKey.clear();
        emit figuresChanged();
        return;
    }
    if (key != m_sameDayKey)
        m_sameDay.clear();
    fetchSameDay(round, contactId, isoDay(BusinessDay::dayOf(m_invoiceDate)));
}

QCoro::Task<void> NewSaleController::fetchSameDay(quint64 round, QString contactId, QString date)
{
    QPointer guard{this};
    try {
        auto list = co_await m_repo.fetchSameDayInvoices(contactId, date);
        if (!guard || round != m_sameDayRound)
            co_return;
        m_sameDay = std::move(list);
        m_sameDayKey = contactId + u'|' + date;
    } catch (...) {
        if (!guard || round != m_sameDayRound)
            co_return;
        m_sameDay.clear(); // a failed look-up shows nothing
    }
    emit figuresChanged();
}

// --- editing ---

QCoro::Task<void> NewSaleController::loadForEdit()
{
    QPointer guard{this};
    if (!isEdit() || m_loading)
        co_return;
    m_loading = true;
    emit stateChanged();
    emit figuresChanged();
    const QString id = m_invoiceId;
    try {
        const QJsonObject detail = co_await m_repo.fetchInvoiceDetail(id);
        AppDatabase& db = databaseProvider();
        const std::vector<Product> products = co_await db.select(ProductsTable(), QString());
        const std::vector<Customer> customers = co_await db.select(CustomersTable(), QString());
        if (!guard)
            co_return;
        QHash<QString, const Product*> byRemote;
        for (const Product& p : products)
            if (p.remoteId && !p.remoteId->isEmpty())
                byRemote.insert(*p.remoteId, &p);
        const QJsonValue items = detail.value(u"items"_s);
        if (!items.isUndefined() && !items.isNull() && !items.isArray())
            throw JsonFormatError(u"the invoice's \"items\" is not a list"_s);
        for (const QJsonValue& v : items.toArray())
            if (!v.isObject())
                throw JsonFormatError(u"an invoice line is not an object"_s);

        CartNotifier& c = cart();
        c.clearCart();
        const QString contactId = newSaleText(detail.value(u"contactId"_s));
        m_loadedCustomerShown = false;
        if (!contactId.isEmpty())
            for (const Customer& row : customers)
                if (row.remoteId.value_or(QString()) == contactId) {
                    c.setCustomer(row);
                    m_loadedCustomerShown = true;
                    break;
                }
        // Every stored line comes in as the server has it (its description, price, tax
        // rate and discount): a line whose product is not on this device, or that has
        // none (a delivery charge), gets a local id below 0 and stays a line of the sale.
        std::vector<InvoiceItemData> lines;
        QSet<qint64> taken;
        qint64 offDevice = 0;
        double storedDiscount = 0;
        for (const QJsonValue& v : items.toArray()) {
            const QJsonObject line = v.toObject();
            const Product* p = byRemote.value(newSaleText(line.value(u"productId"_s)), nullptr);
            InvoiceItemData item;
            item.productId = p && !taken.contains(p->id) ? p->id : --offDevice;
            taken.insert(item.productId);
            item.name = newSaleText(line.value(u"description"_s));
            if (item.name.isEmpty())
                item.name = newSaleText(line.value(u"productName"_s));
            if (item.name.isEmpty() && p)
                item.name = p->name;
            item.quantity = JsonRead::number(line.value(u"quantity"_s));
            item.unitPrice = JsonRead::number(line.value(u"unitPrice"_s));
            item.total = item.quantity * item.unitPrice;
            item.vatRate = JsonRead::number(line.value(u"vatRate"_s));
            item.stored = line;
            storedDiscount += item.total * item.storedDiscountPct() / 100;
            lines.push_back(std::move(item));
        }
        c.loadStoredLines(std::move(lines));

        std::optional<double> tendered;
        QString firstMethod;
        try {
            const auto payments = co_await m_repo.fetchInvoicePayments(id);
            double sum = 0;
            for (const InvoicePayment& p : payments)
                sum += p.amount;
            tendered = sum;
            if (!payments.empty())
                firstMethod = payments.front().paymentMethod;
        } catch (...) {
            // The invoice's own paid amount stands in.
        }
        if (!guard)
            co_return;

        if (const auto d = JsonRead::isoDate(detail.value(u"invoiceDate"_s)))
            m_invoiceDate = d->toLocalTime();
        const auto due = JsonRead::isoDate(detail.value(u"dueDate"_s));
        m_dueDate = due ? BusinessDay::dayOf(*due) : QDate();
        m_discountType = DiscountType::Amount;
        // The stored discount (promotions included) as the lines hold it.
        const auto shownDiscount = JsonRead::optionalNumber(detail.value(u"discountAmount"_s));
        m_discountText = Fmt::localiseDigits(amountText(shownDiscount.value_or(storedDiscount)));
        m_receivedText = Fmt::localiseDigits(amountText(tendered.value_or(JsonRead::number(detail.value(u"paidAmount"_s)))));
        m_notes = newSaleText(detail.value(u"notes"_s));
        // The invoice keeps the method it was paid by: the invoice's own, else its first
        // payment's; "cash" only when neither names one.
        QString method = newSaleText(detail.value(u"paymentMethod"_s)).trimmed();
        if (method.isEmpty())
            method = firstMethod.trimmed();
        m_paymentMethod = method.isEmpty() ? u"cash"_s : method;
        // The customer's server balance holds this invoice: while it is edited, the due
        // before it leaves its stored amount out.
        m_editedContactId = contactId;
        m_editedDue = JsonRead::number(detail.value(u"totalAmount"_s)) - JsonRead::number(detail.value(u"paidAmount"_s));
        emit formChanged();
        applyDiscount();
        m_editBase = InvoiceOnlineRepository::quickSaleBody(buildRequest(), false);
    } catch (...) {
        const QString error = errorTextOf(std::current_exception());
        if (!guard)
            co_return;
        showError(error);
    }
    m_loading = false;
    emit stateChanged();
    emit figuresChanged();
}

// --- sending ---

QuickSaleRequest NewSaleController::buildRequest()
{
    const CartState& s = cart().state();
    QuickSaleRequest r;
    if (s.selectedCustomer() && s.selectedCustomer()->remoteId && !s.selectedCustomer()->remoteId->isEmpty())
        r.contactId = *s.selectedCustomer()->remoteId;
    // An edit switched to walk-in says so; an invoice whose customer this device lacks
    // (shown as walk-in from the start) keeps its customer on the server.
    r.clearContact = isEdit() && !s.selectedCustomer() && m_loadedCustomerShown;
    if (m_dueDate.isValid())
        r.dueDate = isoDay(m_dueDate);
    r.invoiceDate = isoDay(BusinessDay::dayOf(m_invoiceDate));
    const bool anyStored = std::any_of(s.items().cbegin(), s.items().cend(), [](const auto& l) { return l.asStored(); });
    const double pct = billDiscountPercent(s.discount(), s.promoDiscount(), s.subTotal());
    // A stored line left as it was keeps its own discount; without one, every line
    // takes the bill's percent.
    const std::vector<double> pcts = anyStored || CartState::anyLinePromotion(s.items())
        ? CartState::lineDiscountPercents(s.items(), s.discount() + s.promoDiscount())
        : std::vector<double>(s.items().size(), pct);
    const auto& all = m_products->products();
    for (size_t i = 0; i < s.items().size(); ++i) {
        const InvoiceItemData& l = s.items()[i];
        QuickSaleItem item;
        if (const auto it = m_productIndex.constFind(l.productId); it != m_productIndex.constEnd())
            item.productId = all[size_t(*it)].remoteId;
        if (const QString stored = newSaleText(l.stored.value(u"productId"_s)); !stored.isEmpty())
            item.productId = stored;
        item.description = l.name;
        item.quantity = l.quantity;
        item.unitPrice = l.unitPrice;
        item.discountPct = std::round(pcts[i] * 1000000) / 1000000;
        item.vatRate = l.vatRate;
        item.stored = l.stored;
        r.items.push_back(std::move(item));
    }
    r.editBase = m_editBase;
    // What the screen shows and the user confirmed: a choice that lapsed is not sent.
    r.keepExcessAsAdvance = effectiveExcessMode() == ExcessMode::Advance;
    r.paidAmount = received();
    r.notes = m_notes.trimmed();
    r.paymentMethod = m_paymentMethod;
    return r;
}

void NewSaleController::complete()
{
    if (!canComplete())
        return;
    if (confirmBeforeCompleting()) {
        emit confirmationRequested(hasCustomer() ? customerName() : t(u"auto.customer"_s), leftOnAccount());
        return;
    }
    submit();
}

void NewSaleController::confirmComplete()
{
    if (canComplete())
        submit();
}

namespace {
QCoro::Task<void> newSaleNothingToSend()
{
    co_return;
}
} // namespace

// Money received after the held sale went (paid 0, then 500 by bKash) is a payment of
// the party, recorded as the payment form records one, so the books and the party's
// dues see it; the edit that follows leaves the invoice's paid amount as it went. A
// walk-in sale has no party to pay: its edit carries the amount.
QCoro::Task<void> NewSaleController::recordLaterPayment(QString invoiceId, QJsonObject sent, QuickSaleRequest& request)
{
    const double wentPaid = sent.value(u"paidAmount"_s).toDouble();
    const QString contact = sent.value(u"contactId"_s).toString();
    const double more = request.paidAmount - wentPaid;
    if (contact.isEmpty() || more <= 0.005)
        co_return;
    PaymentRequest payment;
    payment.amount = more;
    payment.contactId = contact;
    payment.paymentDate = request.invoiceDate.isEmpty() ? Fmt::isoDate(BusinessDay::today()) : request.invoiceDate;
    payment.paymentMethod = request.paymentMethod;
    payment.paymentType = u"receipt"_s;
    payment.notes = request.notes;
    co_await MoneyWrites::send<PaymentModel>(u"sale-later-payment|"_s + invoiceId, FinanceOnlineRepository::paymentBody(payment),
        [](QJsonObject body) { return FinanceOnlineRepository::instance().sendPayment(std::move(body)); });
    request.paidAmount = wentPaid;
}

QCoro::Task<void> NewSaleController::submit()
{
    // A sale of this cart already on its way (from the counter) is not sent a second time.
    if (!canComplete() || cart().checkoutRunning() || refuseWithout(u"sales.invoice.create"_s))
        return newSaleNothingToSend();
    m_submitting = true;
    emit stateChanged();
    emit figuresChanged();
    std::optional<qint64> waitingCustomer;
    if (const auto& c = cart().state().selectedCustomer(); c && (!c->remoteId || c->remoteId->isEmpty()))
        waitingCustomer = c->id;
    return send(QPointer(this), buildRequest(), m_invoiceId, waitingCustomer);
}

// Static: the outcome reaches the cart even when the form has closed during the call.
QCoro::Task<void> NewSaleController::send(
    QPointer<NewSaleController> guard, QuickSaleRequest request, QString invoiceId, std::optional<qint64> waitingCustomer)
{
    const InvoiceOnlineRepository repo = invoiceOnlineRepositoryProvider();
    const bool edit = !invoiceId.isEmpty();
    // A new sale never sells stock past its expiry date unless the shop allows it (then
    // it says so); the server's settings are read as the sale goes, only when it would.
    // A sale in doubt goes again as it went.
    if (!edit && !MoneyWrites::inDoubt(saleKey())) {
        const CounterCheckout::ExpiryVerdict expiry = co_await CounterCheckout::checkExpiredStock(
            cartProvider().state().items(), [repo]() -> QCoro::Task<bool> {
                co_return (co_await repo.fetchTransactionSettings()).allowExpiredSale;
            });
        if (!expiry.refusal.isEmpty()) {
            if (guard) {
                guard->m_submitting = false;
                emit guard->stateChanged();
                emit guard->figuresChanged();
                guard->showError(expiry.refusal);
            }
            co_return;
        }
        if (!expiry.warning.isEmpty())
            SnackBus::instance().show(expiry.warning, u"warning"_s);
    }
    // While a new sale is on its way the cart takes no changes, so what leaves the cart
    // on success is what was sent.
    if (!edit)
        cartProvider().beginCheckout();
    QString error;
    // A new sale settled after it was in doubt, sent again as it went the first time,
    // while the form holds other values now: they go as an edit of the stored invoice.
    bool editedAfterDoubt = false;
    bool editFailed = false;
    // The held sale had other lines or another customer (its cart went with a restart):
    // it is settled, and this one is still to be sent, never written over it.
    bool otherSaleSettled = false;
    QString storedId;
    try {
        // A customer made on this device reaches the server first: a sale sent without
        // its contact would be a walk-in sale, its credit booked to nobody.
        if (waitingCustomer) {
            co_await syncControllerProvider().pushNow();
            const qint64 id = *waitingCustomer;
            QCoro::Task<std::optional<QString>> read
                = databaseProvider().run([id](DbConnection& c) { return SyncHelpers::customerRemoteId(c, id); });
            const std::optional<QString> remote = co_await std::move(read);
            if (remote && !remote->isEmpty())
                request.contactId = *remote;
            else
                error = t(u"ui_sales.customer_not_on_server"_s);
        }
        if (error.isEmpty()) {
            if (edit) {
                co_await repo.updateQuickSale(invoiceId, request);
            } else {
                const QJsonObject body = InvoiceOnlineRepository::quickSaleBody(request, true);
                const MoneyOutcome<QString> outcome = co_await MoneyWrites::send<QString>(
                    saleKey(), body, [repo](QJsonObject sent) { return repo.sendQuickSale(std::move(sent)); });
                storedId = outcome.answer;
                otherSaleSettled = outcome.attempt.changed
                    && (outcome.attempt.body.value(u"items"_s) != body.value(u"items"_s)
                        || outcome.attempt.body.value(u"contactId"_s) != body.value(u"contactId"_s));
                if (outcome.attempt.changed && !otherSaleSettled) {
                    editedAfterDoubt = true;
                    try {
                        co_await recordLaterPayment(storedId, outcome.attempt.body, request);
                        co_await repo.updateQuickSale(storedId, request);
                    } catch (...) {
                        editFailed = true;
                        error = errorTextOf(std::current_exception());
                    }
                }
            }
        }
    } catch (...) {
        error = errorTextOf(std::current_exception());
    }
    CartNotifier& cart = cartProvider();
    if (!edit) {
        cart.endCheckout();
        cart.noteDoubtMoved();
    }
    if (otherSaleSettled) {
        // The cart and the form stay: Complete now sends this sale as a new one.
        SaleEvents::instance().notifyBalancesChanged();
        if (guard) {
            guard->m_submitting = false;
            emit guard->stateChanged();
            emit guard->figuresChanged();
            guard->showInfo(t(u"ui_sales.earlier_sale_settled_send_again"_s));
        } else {
            SnackBus::instance().show(t(u"ui_sales.earlier_sale_settled_send_again"_s), u"default"_s);
        }
        co_return;
    }
    const bool recorded = error.isEmpty() || editFailed;
    if (recorded) {
        // The cart held for the sale in doubt is the one sent (it took no changes since);
        // an edit leaves it to the form.
        if (!edit || guard)
            cart.clearCart();
        SaleEvents::instance().notifyBalancesChanged();
        if (edit || editedAfterDoubt)
            syncControllerProvider().syncNow(true);
        // Through the window's bar: the form closes with this success, or has closed.
        if (editFailed)
            SnackBus::instance().show(t(u"ui_sales.sale_recorded_edit_failed_x"_s, {{u"error"_s, error}}), u"error"_s);
        else
            SnackBus::instance().show(t(edit ? u"ui_sales.invoice_updated"_s
                    : editedAfterDoubt       ? u"ui_sales.sale_recorded_then_edited"_s
                                             : u"auto.sale_completed"_s),
                u"success"_s);
    }
    if (!guard) {
        // The form has gone: the window's bar tells that the sale was not saved.
        if (!recorded)
            SnackBus::instance().show(t(u"ui_sales.sale_not_saved_x"_s, {{u"error"_s, error}}), u"error"_s);
        co_return;
    }
    guard->m_submitting = false;
    emit guard->stateChanged();
    emit guard->figuresChanged();
    if (!recorded) {
        guard->showError(MoneyWrites::inDoubt(saleKey()) ? error + u"\n"_s + t(u"ui_sales.new_sale_kept_in_doubt"_s) : error);
        co_return;
    }
    emit guard->saved(QVariant());
}

} // namespace brovan
