#include "features/purchases/providers/new_purchase_controller.h"

#include "core/network/money_write.h"
#include "core/utils/assign.h"

#include "core/database/database_provider.h"
#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"
#include "core/ui/snack_bus.h"
#include "core/utils/fmt.h"
#include "features/contacts/providers/live_contacts.h"
#include "features/purchases/providers/purchase_cart.h"
#include "features/sales/providers/new_sale_controller.h"
#include "platform/platform.h"
#include "core/utils/business_day.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace NewSaleRules;

NewPurchaseController::NewPurchaseController(QObject* parent)
    : TradeFormController(
          LineActions{[this](qint64 id, double q) { tellIfRefused(purchaseCartProvider().updateQuantity(id, q)); },
              [this](qint64 id, double cost) {
                  markHandSet(id);
                  tellIfRefused(purchaseCartProvider().updateUnitPrice(id, cost));
              },
              [this](qint64 id) { tellIfRefused(purchaseCartProvider().removeProduct(id)); },
              // A cost confirmed unchanged is set by hand all the same: the hint goes.
              [this](qint64 id) { markHandSet(id); }},
          parent)
    , m_supplierMatches(new CustomerPickerModel(this))
    , m_date(BusinessDay::dayOf(Platform::clock().now()))
{
    // In the interface's digits, as the user would type it; the shared reader takes either.
    m_paidText = Fmt::localiseDigits(m_paidText);
    m_supplierMatches->setPartyType(u"supplier"_s);
    // A purchase whose answer was lost: the form shows what it was sent with, and Save
    // sends that very request again (same id and body) until the server settles it.
    if (const std::optional<MoneyAttempt> held = MoneyWrites::held(PurchaseCartNotifier::saleKey())) {
        const QJsonObject& b = held->body;
        const double paid = b.value(u"paidAmount"_s).toDouble();
        m_paidText = Fmt::localiseDigits(QString::number(paid, 'g', 15));
        m_notes = b.value(u"notes"_s).toString();
        m_paymentMethod = b.value(u"paymentMethod"_s).toString(u"cash"_s);
        if (const QDate day = QDate::fromString(b.value(u"purchaseDate"_s).toString(), Qt::ISODate); day.isValid())
            m_date = day;
    }
    // The costs set by hand name lines by their products' local ids, which name other
    // products (or none) once another company's file opens or this one is emptied.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        if (m_handSet.isEmpty())
            return;
        m_handSet.clear();
        ++m_lastCostRevision;
        emit lastCostsChanged();
    });
    connect(&cart(), &PurchaseCartNotifier::changed, this, &NewPurchaseController::onCartChanged);
    connect(&cart(), &PurchaseCartNotifier::savingChanged, this, &NewPurchaseController::figuresChanged);
    // A save (here or on another form) moved a balance: the due shown is fetched again.
    connect(&SaleEvents::instance(), &SaleEvents::balancesChanged, this, &NewPurchaseController::refreshSummary);

    watchProducts();
    m_contacts = new LiveContacts(
        ContactRepository(databaseProvider()), [this](const std::vector<Customer>& rows) { onContacts(rows); }, this);
    // The suppliers' dues as the supplier list has them: the picker's rows and the due of a
    // supplier whose server summary is not known read these.
    m_dues = std::make_unique<PartyDuesProvider>(databaseProvider(), this);
    connect(m_dues.get(), &PartyDuesProvider::changed, this, [this] {
        m_supplierMatches->setDues(m_dues->supplierDuesResolved());
        emit figuresChanged();
    });
    // What a supplier is paid: the cost price shown on each match.
    m_productMatches->setPriceFunction([](const Product& p) { return p.costPrice; });
    refreshProducts();
    fetchSettings();
}

NewPurchaseController::~NewPurchaseController() = default;

PurchaseCartNotifier& NewPurchaseController::cart() const
{
    return purchaseCartProvider();
}

bool NewPurchaseController::cartSaving() const
{
    return cart().saving();
}

bool NewPurchaseController::purchaseInDoubt() const
{
    return MoneyWrites::inDoubt(PurchaseCartNotifier::saleKey());
}

QString NewPurchaseController::doubtText() const
{
    const std::optional<MoneyAttempt> held = MoneyWrites::held(PurchaseCartNotifier::saleKey());
    if (!held)
        return QString();
    return t(u"auto.purchase_in_doubt"_s,
        {{u"count"_s, Fmt::localiseDigits(QString::number(held->body.value(u"items"_s).toArray().size()))},
            {u"amount"_s, Fmt::money(held->body.value(u"paidAmount"_s).toDouble())}});
}

void NewPurchaseController::tellIfRefused(bool accepted)
{
    if (!accepted)
        showError(t(u"auto.a_purchase_is_being_saved"_s));
}

void NewPurchaseController::onContacts(const std::vector<Customer>& rows)
{
    m_supplierMatches->setContacts(rows);
    refreshCartSupplier();
}

void NewPurchaseController::refreshCartSupplier()
{
    // The cart holds the row as it was when chosen; a supplier made on this device gets
    // its server id from the sync later, and the purchase must name it.
    const auto& chosen = cart().selectedSupplier();
    if (!chosen || !m_contacts)
        return;
    for (const Customer& c : m_contacts->rows())
        if (c.id == chosen->id) {
            cart().refreshSupplier(c);
            return;
        }
}

// --- the supplier ---

bool NewPurchaseController::hasSupplier() const
{
    return cart().hasSupplier();
}

QString NewPurchaseController::supplierName() const
{
    const auto& s = cart().selectedSupplier();
    return s ? s->name : QString();
}

QString NewPurchaseController::supplierSubtitle() const
{
    const auto& s = cart().selectedSupplier();
    return s ? CustomerPickerModel::subtitleOf(*s) : QString();
}

double NewPurchaseController::supplierBalance() const
{
    // The chosen supplier's figure beside its name is the due the summary counts with.
    return due();
}

QString NewPurchaseController::supplierBalanceText() const
{
    return hasSupplier() ? CustomerPickerModel::dueText(supplierBalance()) : QString();
}

void NewPurchaseController::chooseSupplier(int row)
{
    if (const Customer* c = m_supplierMatches->customerAt(row))
        tellIfRefused(cart().setSupplier(*c));
    m_supplierMatches->setQuery(QString());
}

// --- form values ---

void NewPurchaseController::setPurchaseDate(const QDate& d)
{
    if (!d.isValid() || d == m_date)
        return;
    m_date = d;
    emit formChanged();
}

QDateTime NewPurchaseController::purchaseDateValue() const
{
    return BusinessDay::pickerValue(m_date);
}

void NewPurchaseController::setPurchaseDateValue(const QDateTime& d)
{
    if (d.isValid())
        setPurchaseDate(d.toLocalTime().date());
}

void NewPurchaseController::applyDiscount()
{
    // Worked out now into an amount; later line changes do not apply it again.
    tellIfRefused(cart().setDiscount(discountAmount(m_discountText, m_discountType, cart().subTotal())));
}

void NewPurchaseController::setPaidText(const QString& text)
{
    if (!assignIfChanged(m_paidText, text))
        return;
    emit formChanged();
    emit figuresChanged();
}

void NewPurchaseController::billOnly()
{
    setPaidText(Fmt::localiseDigits(billOnlyText(grandTotal())));
}

void NewPurchaseController::full()
{
    // With a due: the payable; otherwise the grand total.
    setPaidText(Fmt::localiseDigits(fullText(hasSupplier(), due(), grandTotal())));
}

// --- figures ---

int NewPurchaseController::lineCount() const
{
    return cart().itemCount();
}

double NewPurchaseController::subTotal() const
{
    return cart().subTotal();
}

double NewPurchaseController::discount() const
{
    return cart().discount();
}

double NewPurchaseController::grandTotal() const
{
    return cart().grandTotal();
}

double NewPurchaseController::due() const
{
    const auto& s = cart().selectedSupplier();
    if (!s)
        return 0;
    if (m_summary && !m_summaryFor.isEmpty() && m_summaryFor == s->remoteId.value_or(QString()))
        return m_summary->outstandingBalance;
    // Loading, failed or no server id: the supplier's due as the supplier list and the
    // picker's rows have it (its opening balance while no dues are known).
    return m_supplierMatches->dueOf(*s);
}

double NewPurchaseController::paid() const
{
    return typedAmount(m_paidText);
}

QString NewPurchaseController::paidError() const
{
    return amountError(m_paidText, t(u"auto.paid"_s));
}

Balance NewPurchaseController::figures() const
{
    // The sale's balance block: what is owed before (due), payable = grand + due,
    // balance = payable − paid.
    return NewSaleRules::balance(hasSupplier(), due(), true, paid(), grandTotal(), ExcessMode::None);
}

QString NewPurchaseController::paymentStatus() const
{
    switch (settlementOf(balance())) {
    case Settlement::Outstanding:
        return u"outstanding"_s;
    case Settlement::Advance:
        return u"advance"_s;
    case Settlement::Settled:
        break;
    }
    // Settled at 0 with nothing bought and nothing owed is not "fully paid": no state.
    return figures().somethingToPay ? u"paid"_s : QString();
}

// --- products, lines and last costs ---

std::optional<QString> NewPurchaseController::productRemoteId(qint64 id) const
{
    const Product* p = productById(id);
    if (!p || !p->remoteId || p->remoteId->isEmpty())
        return std::nullopt;
    return p->remoteId;
}

void NewPurchaseController::refreshProducts()
{
    showProducts();
    onCartChanged();
    // Lines whose products were not known before may be asked for now (asked once).
    if (m_supplierKey) {
        QStringList ids;
        for (const InvoiceItemData& l : cart().state().items)
            if (const auto r = productRemoteId(l.productId))
                ids << *r;
        fetchLastCosts(*m_supplierKey, ids);
    }
    emit lastCostsChanged();
}

void NewPurchaseController::onCartChanged()
{
    const PurchaseCartState& s = cart().state();
    std::vector<LineValues> values;
    values.reserve(s.items.size());
    for (const InvoiceItemData& l : s.items) {
        LineValues v{l.productId, l.name, l.quantity, l.unitPrice, l.total, std::nullopt};
        if (const Product* p = productById(l.productId))
            v.baseUnit = p->baseUnit;
        values.push_back(std::move(v));
    }
    m_lines->setLines(values, effectiveConversions(m_conversions));

    // The last costs belong to one supplier: another one (or none) starts them afresh.
    const std::optional<QString> key
        = s.party && s.party->remoteId && !s.party->remoteId->isEmpty() ? s.party->remoteId : std::nullopt;
    if (key != m_supplierKey) {
        m_supplierKey = key;
        m_lastCosts.clear();
        m_requested.clear();
        ++m_lastCostRevision;
        emit lastCostsChanged();
        if (key) {
            QStringList ids;
            for (const InvoiceItemData& l : s.items)
                if (const auto r = productRemoteId(l.productId))
                    ids << *r;
            fetchLastCosts(*key, ids);
        }
    }
    // Another supplier, or the same one with a server id now: its summary is asked.
    const std::optional<std::pair<qint64, QString>> supplier
        = s.party ? std::optional(std::pair(s.party->id, s.party->remoteId.value_or(QString()))) : std::nullopt;
    if (supplier != m_lastSupplier) {
        m_lastSupplier = supplier;
        refreshSummary();
    }
    emit figuresChanged();
}

void NewPurchaseController::pickProduct(int row)
{
    const Product* p = m_productMatches->productAt(row);
    if (!p)
        return;
    const qint64 id = p->id;
    const std::optional<QString> remote = p->remoteId && !p->remoteId->isEmpty() ? p->remoteId : std::nullopt;
    const auto& items = cart().state().items;
    const auto line = std::find_if(items.begin(), items.end(), [id](const InvoiceItemData& l) { return l.productId == id; });
    // A new line starts at the product's cost price, which must be an amount; a line
    // there gets one more unit at its own cost.
    const double cost = line != items.end() ? line->unitPrice : p->costPrice;
    if (!(std::isfinite(cost) && cost >= 0)) {
        showError(t(u"auto.cost_price_not_usable"_s));
        return;
    }
    if (!cart().addProduct(*p, cost)) {
        tellIfRefused(false);
        return;
    }
    m_productMatches->setQuery(QString());
    if (m_supplierKey && remote)
        fetchLastCosts(*m_supplierKey, {*remote});
    focusLine(id);
}

void NewPurchaseController::markHandSet(qint64 productId)
{
    if (m_handSet.contains(productId))
        return;
    m_handSet.insert(productId);
    ++m_lastCostRevision;
    emit lastCostsChanged();
}

QVariantMap NewPurchaseController::lastCostFor(qint64 productId) const
{
    if (m_handSet.contains(productId))
        return {};
    const auto remote = productRemoteId(productId);
    if (!remote)
        return {};
    const auto it = m_lastCosts.constFind(*remote);
    if (it == m_lastCosts.constEnd())
        return {};
    return {{u"unitCost"_s, it->unitCost}, {u"money"_s, Fmt::money(it->unitCost)}, {u"date"_s, it->date},
        {u"grnNo"_s, it->grnNo}};
}

void NewPurchaseController::useLastCost(qint64 productId)
{
    const QVariantMap hint = lastCostFor(productId);
    LineRowController* row = m_lines->rowFor(productId);
    if (hint.isEmpty() || !row)
        return;
    // The cost itself goes to the cart, unrounded as every amount of a purchase; a
    // focused field is shown it (2 decimals), and that text left as it is commits nothing.
    const double cost = hint.value(u"unitCost"_s).toDouble();
    if (!cart().updateUnitPrice(productId, cost)) {
        tellIfRefused(false);
        return;
    }
    markHandSet(productId);
    if (row->priceFocused())
        row->editPrice(LineRowController::formatPrice(cost));
}

void NewPurchaseController::fetchLastCosts(QString supplierKey, QStringList productIds)
{
    QStringList ask;
    for (const QString& id : productIds)
        if (!id.isEmpty() && !m_requested.contains(id) && !ask.contains(id))
            ask << id;
    if (ask.isEmpty())
        return;
    for (const QString& id : ask)
        m_requested.insert(id); // answered or failed, not asked again for this supplier
    lastCostRound(QPointer(this), supplierKey, ask);
}

QCoro::Task<void> NewPurchaseController::lastCostRound(QPointer<NewPurchaseController> guard, QString supplierKey, QStringList ids)
{
    try {
        const QHash<QString, LastCost> got = co_await purchaseOnlineRepositoryProvider().fetchLastCosts(supplierKey, ids);
        // The form closed, or the answer is for a supplier no longer chosen.
        if (!guard || guard->m_supplierKey != supplierKey)
            co_return;
        for (auto it = got.begin(); it != got.end(); ++it)
            guard->m_lastCosts.insert(it.key(), it.value());
        ++guard->m_lastCostRevision;
        emit guard->lastCostsChanged();
    } catch (...) {
        // No hint is offered; the ids stay asked until the supplier changes.
    }
}

// --- server values ---

QCoro::Task<void> NewPurchaseController::fetchSettings()
{
    QPointer guard{this};
    try {
        TransactionSettings s = co_await invoiceOnlineRepositoryProvider().fetchTransactionSettings();
        if (!guard)
            co_return;
        m_conversions = s.conversions;
    } catch (...) {
        if (!guard)
            co_return;
        // The built-in conversions alone.
    }
    onCartChanged();
}

void NewPurchaseController::refreshSummary()
{
    const auto& s = cart().selectedSupplier();
    const quint64 round = ++m_summaryRound;
    const QString contactId = s ? s->remoteId.value_or(QString()) : QString();
    if (contactId.isEmpty() || m_summaryFor != contactId) {
        m_summary.reset();
        m_summaryFor.clear();
    }
    emit figuresChanged();
    if (!contactId.isEmpty())
        fetchSummary(round, contactId);
}

QCoro::Task<void> NewPurchaseController::fetchSummary(quint64 round, QString contactId)
{
    QPointer guard{this};
    try {
        CustomerSummary summary = co_await invoiceOnlineRepositoryProvider().fetchCustomerSummary(contactId);
        if (!guard || round != guard->m_summaryRound)
            co_return;
        m_summary = summary;
        m_summaryFor = contactId;
    } catch (...) {
        if (!guard || round != guard->m_summaryRound)
            co_return;
        // The opening balance stands in.
    }
    emit figuresChanged();
}

// --- saving ---

PurchaseRequest NewPurchaseController::buildRequest() const
{
    const PurchaseCartState& s = cart().state();
    PurchaseRequest r;
    if (s.party && s.party->remoteId && !s.party->remoteId->isEmpty())
        r.contactId = *s.party->remoteId;
    r.purchaseDate = isoDay(m_date);
    r.discount = s.discount;
    r.paidAmount = paid();
    r.paymentMethod = m_paymentMethod;
    r.notes = m_notes.trimmed();
    for (const InvoiceItemData& l : s.items)
        r.items.push_back(PurchaseLineItem{productRemoteId(l.productId), l.quantity, l.unitPrice, l.vatRate});
    return r;
}

void NewPurchaseController::save()
{
    submit();
}

void NewPurchaseController::retryNow()
{
    if (!purchaseInDoubt() || m_saving || refuseWithout(u"purchasing.purchase.create"_s))
        return;
    // No supplier or lines needed: the held request goes as it was sent (a restart
    // leaves the cart empty and locked, and this is how it is settled).
    if (!cart().beginSave()) {
        tellIfRefused(false);
        return;
    }
    m_saving = true;
    emit stateChanged();
    emit figuresChanged();
    send(QPointer(this), buildRequest());
}

namespace {
QCoro::Task<void> newPurchaseNothingToSend()
{
    co_return;
}
} // namespace

QCoro::Task<void> NewPurchaseController::submit()
{
    if (!canSave())
        return newPurchaseNothingToSend();
    if (!hasSupplier()) {
        showError(t(u"auto.select_supplier_1"_s));
        return newPurchaseNothingToSend();
    }
    if (refuseWithout(u"purchasing.purchase.create"_s))
        return newPurchaseNothingToSend();
    // canSave is false while a save of the cart runs; a call that comes all the same is
    // refused here, before anything of the kept request is touched.
    if (!cart().beginSave()) {
        tellIfRefused(false);
        return newPurchaseNothingToSend();
    }
    refreshCartSupplier();
    PurchaseRequest request = buildRequest();
    m_saving = true;
    emit stateChanged();
    emit figuresChanged();
    return send(QPointer(this), std::move(request));
}

// Static: the outcome reaches the cart even when the form has closed during the call.
QCoro::Task<void> NewPurchaseController::send(QPointer<NewPurchaseController> guard, PurchaseRequest request)
{
    QString error;
    bool editedAfterDoubt = false;
    bool editFailed = false;
    // The session the purchase goes out in: its answer is that session's alone.
    const SessionTicket session;
    try {
        // While a purchase of this cart is in doubt, the request sent then goes again
        // (a server id learnt since for the supplier or a product changes nothing).
        const QJsonObject now = PurchaseOnlineRepository::purchaseBody(request);
        // The request is made sure of in the file before it goes: a session ended
        // meanwhile (a sign-out, another sign-in, a switch) sends nothing under the next
        // session's token: a purchase never sent is dropped, one held from before stays
        // in doubt for its own company.
        const MoneyOutcome<PurchaseModel> outcome
            = co_await MoneyWrites::send<PurchaseModel>(PurchaseCartNotifier::saleKey(), now, [session](QJsonObject body) {
                  session.check();
                  return purchaseOnlineRepositoryProvider().sendPurchase(std::move(body));
              });
        // What the form changed while the purchase was in doubt (its lines, supplier and
        // discount were locked) goes as an edit of the purchase now stored, never as a
        // second one, and only in the session it was made in. A cart emptied by a
        // restart changed nothing: it is the held one's.
        if (outcome.attempt.changed && !request.items.empty() && session) {
            const QJsonObject changes = PurchaseOnlineRepository::editBody(outcome.attempt.body, now);
            if (!changes.isEmpty()) {
                editedAfterDoubt = true;
                try {
                    co_await purchaseOnlineRepositoryProvider().updatePurchase(outcome.answer.id, changes);
                } catch (...) {
                    editFailed = true;
                    error = errorTextOf(std::current_exception());
                }
            }
        }
    } catch (...) {
        error = errorTextOf(std::current_exception());
    }
    PurchaseCartNotifier& cart = purchaseCartProvider();
    cart.endSave();
    emit cart.changed(); // the lock may have moved
    // The purchase is stored once the create is settled, even when its edit failed.
    const bool recorded = error.isEmpty() || editFailed;
    // Signed out, another company or another sign-in meanwhile: the cart that was sent
    // is emptied all the same (it took no change while it was sent), but whoever works
    // on now hears nothing of it, and the form neither shows it nor closes with it.
    const bool told = session.holds();
    if (recorded) {
        cart.clearCart();
        SaleEvents::instance().notifyBalancesChanged();
    }
    if (recorded && told) {
        // Through the window's bar: the form closes with this success, or has closed.
        if (editFailed)
            SnackBus::instance().show(t(u"auto.purchase_saved_edit_failed_x"_s, {{u"error"_s, error}}), u"error"_s);
        else if (editedAfterDoubt)
            SnackBus::instance().show(t(u"auto.purchase_saved_then_edited"_s), u"success"_s);
        else
            SnackBus::instance().show(t(u"auto.the_purchase_has_been_saved"_s), u"success"_s);
    }
    if (!guard)
        co_return;
    guard->m_saving = false;
    emit guard->stateChanged();
    emit guard->figuresChanged();
    if (!told)
        co_return;
    if (!recorded) {
        guard->showError(MoneyWrites::inDoubt(PurchaseCartNotifier::saleKey())
                ? error + u"\n"_s + t(u"auto.purchase_kept_in_doubt"_s)
                : error);
        co_return;
    }
    emit guard->saved(QVariant());
}

} // namespace brovan
