// The new-sale form itself: its values and their setters, the customer, the figures
// and banners worked out from them and the cart, and the server's values it shows
// (settings, the customer's summary, same-day invoices). Loading an invoice for editing
// and the request the form sends are in new_sale_invoice.cpp; sending the sale and a
// sale in doubt are in new_sale_sending.cpp.

#include "features/sales/providers/new_sale_controller.h"

#include "core/database/app_settings_stream.h"
#include "core/database/database_provider.h"
#include "core/l10n/page_name.h"
#include "core/network/money_write.h"
#include "core/utils/assign.h"
#include "core/utils/business_day.h"
#include "core/utils/fmt.h"
#include "features/accounting/providers/party_dues_provider.h"
#include "features/contacts/providers/live_contacts.h"
#include "features/sales/providers/cart_notifier.h"
#include "features/sales/providers/document_form_controller.h"
#include "platform/platform.h"

#include <QTimer>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace NewSaleRules;

// Joins the form to a cart that outlives it, so lines begun earlier are taken up as they stand.
// The wiring comes first, then the values of a held sale, and last the refreshes, which read the
// invoice date and so must see it restored.
NewSaleController::NewSaleController(QObject* parent)
    : TradeFormController(LineActions{[](qint64 id, double q) { cartProvider().updateQuantity(id, q); },
                              [](qint64 id, double p) { cartProvider().updateUnitPrice(id, p); },
                              [](qint64 id) { cartProvider().removeProduct(id); }, nullptr},
          parent)
    , m_repo(invoiceOnlineRepositoryProvider())
    , m_customerMatches(new CustomerPickerModel(this))
    , m_invoiceDate(Platform::clock().now())
{
    // In the interface's digits, as the user would type it; the shared reader takes either.
    m_receivedText = Fmt::localiseDigits(m_receivedText);
    connect(&cartProvider(), &CartNotifier::changed, this, &NewSaleController::onCartChanged);
    connect(&cartProvider(), &CartNotifier::doubtChanged, this, &NewSaleController::stateChanged);
    SaleEvents::instance().watch(databaseProvider());
    // A balance that moved elsewhere makes the summary stale, so it is asked for again rather than
    // adjusted here.
    connect(&SaleEvents::instance(), &SaleEvents::balancesChanged, this, &NewSaleController::refreshSummary);

    watchProducts();
    m_contacts = new LiveContacts(
        ContactRepository(databaseProvider()), [this](const std::vector<Customer>& rows) { m_customerMatches->setContacts(rows); },
        this);
    m_dues = std::make_unique<PartyDuesProvider>(databaseProvider(), this);
    // Local dues feed two places: the amounts in the customer picker and customerDue of the chosen
    // customer, which the view reads again on figuresChanged.
    connect(m_dues.get(), &PartyDuesProvider::changed, this, [this] {
        m_customerMatches->setDues(m_dues->customerDuesResolved());
        emit figuresChanged();
    });
    // Captures nothing and reads the cart and the settings at the moment a price is wanted. Prices
    // already listed need a refreshPrices call when the customer changes, which onCartChanged
    // makes.
    m_productMatches->setPriceFunction([](const Product& p) {
        const auto& customer = cartProvider().state().selectedCustomer();
        auto* settings = settingsStreamProvider();
        QString trade = u"retail"_s;
        // Retail stands while the settings are still loading and when they hold no trade type.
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
        // A date that is missing or cannot be read leaves the value as it was: the invoice date
        // stays at now, and below, the due date stays unset.
        if (const QDate day = QDate::fromString(b.value(u"invoiceDate"_s).toString(), Qt::ISODate); day.isValid())
            m_invoiceDate = BusinessDay::pickerValue(day);
        if (const QDate due = QDate::fromString(b.value(u"dueDate"_s).toString(), Qt::ISODate); due.isValid())
            m_dueDate = due;
    }
    refreshProducts();
    onCartChanged();
    // Not awaited: the task carries on by itself and checks a QPointer after its waits, so the
    // form may be closed meanwhile.
    refreshServerValues();
}

NewSaleController::~NewSaleController() = default;
void NewSaleController::setLoading(bool on)
{
    m_loading = on;
    emit stateChanged();
    emit figuresChanged();
}

void NewSaleController::setSubmitting(bool on)
{
    m_submitting = on;
    emit stateChanged();
    emit figuresChanged();
}

CartNotifier& NewSaleController::cart() const
{
    return cartProvider();
}

// Setting the same id again does nothing, so a loaded invoice is not loaded over the user's
// changes. The timer has the form as its context, so a form destroyed before it fires loads
// nothing. For an edit, the closing refreshSameDay empties the same-day list and makes an answer
// still on its way void.
void NewSaleController::setInvoiceId(const QString& id)
{
    if (!assignIfChanged(m_invoiceId, id))
        return;
    emit invoiceIdChanged();
    if (isEdit()) {
        // After the page has been made, as a screen opened for editing does.
        QTimer::singleShot(0, this, [this] { loadForEdit(); });
    }
    refreshSameDay();
}

// The lines of a new sale stay in the cart, and the next form made picks them up.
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

// Worked out from the customer and the local dues, unlike previousDue, which prefers the server's
// balance; the two can differ for a while.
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

// The local id as text, empty for a walk-in. It ties an excess choice to the customer it was made
// for.
QString NewSaleController::customerKey() const
{
    const auto& c = cart().state().selectedCustomer();
    return c ? QString::number(c->id) : QString();
}

void NewSaleController::chooseCustomer(int row)
{
    // The customer goes to the cart before the query is reset, because the reset may replace the
    // rows that c points into. A row that is out of range leaves the customer alone but still
    // empties the query.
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
    // Compared by day, not by time: choosing the day already held keeps the time of opening and
    // sends no signal. A new day is part of the same-day look-up, hence the refresh at the end.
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

void NewSaleController::setInvoiceDateValue(const QDateTime& d)
{
    // The day is read in local time, since a value may arrive in UTC: 18:00 UTC on 2 May is 3 May
    // on a machine six hours ahead.
    if (d.isValid())
        setInvoiceDate(d.toLocalTime().date());
}

void NewSaleController::setDueDateValue(const QDateTime& d)
{
    if (d.isValid())
        setDueDate(d.toLocalTime().date());
}

QString NewSaleController::invoiceDateText() const
{
    return shownDate(BusinessDay::dayOf(m_invoiceDate));
}

QString NewSaleController::dueDateText() const
{
    return m_dueDate.isValid() ? shownDate(m_dueDate) : t(u"auto.due_date_choose"_s);
}

// For example, 10 percent of a subtotal of 500 is stored as 50, and it stays 50 when a further
// line raises the subtotal to 600.
void NewSaleController::applyDiscount()
{
    // A percentage becomes an amount now; later line changes do not re-apply it.
    cart().setDiscount(discountAmount(m_discountText, m_discountType, cart().state().subTotal()));
}

void NewSaleController::setReceivedText(const QString& text)
{
    // Unchanged text sends nothing, so a field bound both ways does not loop. Two signals are
    // needed otherwise: the text belongs to formChanged, the amounts worked out from it to
    // figuresChanged.
    if (!assignIfChanged(m_receivedText, text))
        return;
    emit formChanged();
    emit figuresChanged();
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
    // The text is built from the due and the total as they are now; it does not follow later
    // changes of the cart. Without a due to settle, the excess choice made earlier is left as it
    // is.
    setReceivedText(Fmt::localiseDigits(fullText(hasCustomer(), previousDue(), grandTotal())));
    if (hasCustomer() && previousDue() > 0)
        chooseExcess(u"advance"_s);
}

void NewSaleController::chooseExcess(const QString& mode)
{
    // Kept together with the customer and total it was made for. effectiveExcessMode passes it on
    // beside the current ones, so a choice can be told apart from one made for another sale.
    m_excess = ExcessChoice{excessModeFrom(mode), customerKey(), grandTotal()};
    emit figuresChanged();
}

// --- figures ---

int NewSaleController::lineCount() const
{
    // Lines, not units: one line with a quantity of 5 counts as 1.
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

// The due before this sale, 0 for a walk-in. For an edit, a server balance of 900 in which the
// stored invoice accounts for 300 gives 600. The summary counts only when it has arrived and
// belongs to the chosen customer, so one fetched for the customer before is not shown for the
// next.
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

// After a failed fetch this stays false until a later one succeeds or the customer changes to one
// without a server id, so the figures keep treating the due as unknown.
bool NewSaleController::summaryReady() const
{
    return !hasCustomer() || m_summaryDone;
}

double NewSaleController::received() const
{
    return typedAmount(m_receivedText);
}

QString NewSaleController::receivedError() const
{
    return amountError(m_receivedText, t(u"auto.received"_s));
}

// 0 for a new sale, and also when an edit has moved the invoice to another customer, whose balance
// does not hold it.
double NewSaleController::editedDueOf(const QString& contactId) const
{
    return isEdit() && !contactId.isEmpty() && contactId == m_editedContactId ? m_editedDue : 0;
}

// With a total of 500 and a stored invoice that left 200 due, an edit adds 300. Moved to another
// customer, the same edit adds the full 500.
double NewSaleController::creditAmount() const
{
    const auto& c = cart().state().selectedCustomer();
    return grandTotal() - (c ? editedDueOf(c->remoteId.value_or(QString())) : 0);
}

// Amounts up to 0.005 are left out, as they would show as nothing at two decimals.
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

// Worked out afresh at each read, with nothing cached. The getters in the header that use it are
// right only if figuresChanged follows a change of any input: customer, due, summary, received
// amount, total or excess choice.
Balance NewSaleController::figures() const
{
    return balance(hasCustomer(), previousDue(), summaryReady(), received(), grandTotal(), effectiveExcessMode());
}

// A heading, then the invoices on one line, as number and total with a dot between. It shows only
// what refreshSameDay last stored and asks for nothing itself.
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
    // Costs come from the products loaded now. A line whose product is not found gets no entry, so
    // no cost is made up for it here.
    QHash<qint64, double> costs;
    for (const InvoiceItemData& l : cart().state().items())
        if (const Product* p = productById(l.productId))
            costs.insert(l.productId, p->costPrice);
    const auto lines = belowCostLines(cart().state().items(), costs);
    if (lines.empty())
        return {};
    // The amount shown is the gap per unit: a cost of 120 sold at 100 reads as 20 below.
    QStringList entries;
    for (const InvoiceItemData& l : lines)
        entries << l.name + u" ("_s + Fmt::money(costs.value(l.productId) - l.unitPrice) + u' ' + t(u"auto.below"_s) + u')';
    return t(u"auto.priced_below_cost"_s) + u'\n' + entries.join(u" · "_s);
}

// --- the cart and products ---

void NewSaleController::onCartChanged()
{
    // Rebuilds the rows from the cart, which is the one source of the lines. It also runs after
    // the products or the settings change, since base units and conversions come from those and
    // not from the cart.
    const CartState& s = cart().state();
    std::vector<LineValues> values;
    values.reserve(s.items().size());
    for (const InvoiceItemData& l : s.items()) {
        LineValues v{l.productId, l.name, l.quantity, l.unitPrice, l.total, std::nullopt};
        if (const Product* p = productById(l.productId))
            v.baseUnit = p->baseUnit;
        values.push_back(std::move(v));
    }
    m_lines->setLines(values, effectiveConversions(m_settings.conversions));
    // Only a different local id counts as a new customer, so editing quantities or prices does not
    // ask the server again. The id is stored before the refreshes, so a nested call would not
    // start them a second time.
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
    // Products first: the rows built next look up their base units among them.
    showProducts();
    onCartChanged();
}

void NewSaleController::pickProduct(int row)
{
    const Product* p = m_productMatches->productAt(row);
    if (!p)
        return;
    // The id is copied before the cart and the query change, because either may cause the rows
    // that p points into to be replaced; focusLine needs it afterwards.
    const qint64 id = p->id;
    cart().addProduct(*p);
    m_productMatches->setQuery(QString());
    focusLine(id);
}

// --- server values ---

QCoro::Task<void> NewSaleController::refreshServerValues()
{
    // The summary does not depend on the settings and starts at once. The same-day look-up waits
    // for them, because it reads warnDuplicateVoucher and would otherwise see the old switch. The
    // guard is needed since the form can be destroyed during the wait.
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
        // Assigned only on success, so a later fetch that fails leaves the switches from the
        // earlier one in force.
        m_settings = std::move(s);
    } catch (...) {
        if (!guard)
            co_return;
        // Without the server's switches every warning stays off; the form still works.
    }
    // Runs after a failure too; it rebuilds the rows with the conversions now held and has the
    // banners read again.
    onCartChanged();
}

void NewSaleController::retrySummary()
{
    refreshSummary();
}

void NewSaleController::refreshSummary()
{
    const auto& c = cart().state().selectedCustomer();
    // Raised before anything else, so a fetch still running is void even when the new customer has
    // no server id and no fetch follows.
    const quint64 round = ++m_summaryRound;
    m_summaryError.clear();
    // The empty callback replaces the one set by a failed fetch, as there is no longer an error to
    // reword.
    m_summaryLanguage.follow(this, {});
    const QString contactId = c ? c->remoteId.value_or(QString()) : QString();
    if (contactId.isEmpty()) {
        m_summary.reset();
        m_summaryDone = true; // no server id: the opening balance stands
        emit figuresChanged();
        return;
    }
    if (m_summaryFor != contactId)
        m_summary.reset();
    // Marked as not done and announced before the request goes out, so the view falls back to the
    // opening balance during the wait.
    m_summaryDone = false;
    emit figuresChanged();
    fetchSummary(round, contactId);
}

// The id is taken by value: the coroutine outlives the call that started it, and a reference to
// the caller's string would dangle after the first wait.
QCoro::Task<void> NewSaleController::fetchSummary(quint64 round, QString contactId)
{
    QPointer guard{this};
    try {
        CustomerSummary s = co_await m_repo.fetchCustomerSummary(contactId);
        // If customer A is chosen and then B, A's answer carries round 1 while the form is at
        // round 2, and is dropped however late it comes. The guard is tested first, as the round
        // is a member of the form.
        if (!guard || round != m_summaryRound)
            co_return;
        m_summary = s;
        m_summaryFor = contactId;
        m_summaryDone = true;
    } catch (...) {
        // Must be taken inside the handler, where the exception is still the current one.
        // m_summaryDone is left false here, which is what tells the figures that the due is not
        // known.
        const std::exception_ptr failure = std::current_exception();
        if (!guard || round != m_summaryRound)
            co_return;
        // The opening balance is shown meanwhile, and no excess notice: what the
        // customer owes is not known. Kept as what happened: the line follows a switch
        // of language while it shows.
        m_summaryError.setFailure(failure, &FormController::errorTextOf);
        m_summaryLanguage.follow(this, [this] { emit figuresChanged(); });
    }
    emit figuresChanged();
}

// Looks up what the customer was already billed on the invoice's day. An edit, a switched-off
// warning or a customer without a server id empties the list instead, and the raised round keeps
// an earlier answer from filling it again.
void NewSaleController::refreshSameDay()
{
    const auto& c = cart().state().selectedCustomer();
    const quint64 round = ++m_sameDayRound;
    const QString contactId = c ? c->remoteId.value_or(QString()) : QString();
    // Names the customer and day a list belongs to, as in c7|2024-05-03.
    const QString key = contactId + u'|' + isoDay(BusinessDay::dayOf(m_invoiceDate));
    if (isEdit() || !m_settings.warnDuplicateVoucher || contactId.isEmpty()) {
        m_sameDay.clear();
        m_sameDayKey.clear();
        emit figuresChanged();
        return;
    }
    // A list for another customer or day must not stand while the new one loads; one for the same
    // key is kept until its replacement arrives.
    if (key != m_sameDayKey)
        m_sameDay.clear();
    fetchSameDay(round, contactId, isoDay(BusinessDay::dayOf(m_invoiceDate)));
}

QCoro::Task<void> NewSaleController::fetchSameDay(quint64 round, QString contactId, QString date)
{
    QPointer guard{this};
    try {
        auto list = co_await m_repo.fetchSameDayInvoices(contactId, date);
        // A later look-up, for another day perhaps, has raised the round, so the older answer is
        // dropped, as in fetchSummary.
        if (!guard || round != m_sameDayRound)
            co_return;
        m_sameDay = std::move(list);
        // Written together with the list and from the values that were asked for, not from the
        // form, so the key describes the list held even if the date has been changed since.
        m_sameDayKey = contactId + u'|' + date;
    } catch (...) {
        if (!guard || round != m_sameDayRound)
            co_return;
        m_sameDay.clear(); // a failed look-up shows nothing
    }
    emit figuresChanged();
}

} // namespace brovan
