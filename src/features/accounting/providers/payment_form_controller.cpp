#include "features/accounting/providers/payment_form_controller.h"

#include "core/database/database_provider.h"
#include "core/database/db_epoch.h"
#include "core/database/scope_ticket.h"
#include "core/l10n/localization.h"
#include "core/network/json_read.h"
#include "core/network/money_write.h"
#include "core/utils/assign.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/accounting/domain/party_profile.h"
#include "features/accounting/providers/party_dues_provider.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/providers/live_contacts.h"
#include "features/sales/providers/sale_events.h"
#include "core/utils/business_day.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

PaymentFormController::PaymentFormController(QObject* parent) : FormController(parent)
{
    m_contacts = new LiveContacts(ContactRepository::forCurrentDatabase(), [this](const std::vector<Customer>&) {
        emit partyChanged();
        takeHeld(); // a party given before the contacts arrived
    }, this);
    m_dues = std::make_unique<PartyDuesProvider>(databaseProvider(), this);
    connect(m_dues.get(), &PartyDuesProvider::changed, this, &PaymentFormController::partyChanged);
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        emit kindChanged();
        emit partyChanged();
    });
    // The party is a local id, which names another party (or none) in another company's
    // file: the choice goes, and with it what was typed for it, so no press pays the
    // party that happens to carry that id there.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        m_partyId.reset();
        m_amount.clear();
        m_reference.clear();
        m_notes.clear();
        emit fieldsChanged();
        emit partyChanged();
    });
}

PaymentFormController::~PaymentFormController() = default;

const QStringList& PaymentFormController::methodCodes()
{
    static const QStringList codes{u"cash"_s, u"bank_transfer"_s, u"bkash"_s, u"nagad"_s, u"rocket"_s, u"cheque"_s, u"card"_s};
    return codes;
}

QString PaymentFormController::methodLabel(const QString& code)
{
    if (code == u"cash"_s)
        return t(u"auto.cash"_s);
    if (code == u"bank_transfer"_s)
        return t(u"auto.bank"_s);
    if (code == u"bkash"_s)
        return u"bKash"_s;
    if (code == u"nagad"_s)
        return u"Nagad"_s;
    if (code == u"rocket"_s)
        return u"Rocket"_s;
    if (code == u"cheque"_s)
        return t(u"auto.cheque"_s);
    if (code == u"card"_s)
        return t(u"ui_finance.card"_s);
    return code;
}

QString PaymentFormController::wholeDueText(double due)
{
    return brovan::wholeDueText(due);
}

QString PaymentFormController::writeKeyPrefix()
{
    return u"accounting.payment|"_s;
}

QString PaymentFormController::writeKey(const QString& paymentType, const QString& contactServerId)
{
    return writeKeyPrefix() + paymentType + u'|' + contactServerId;
}

void PaymentFormController::setKind(const QString& kind)
{
    const QString k = kind == u"supplier"_s ? kind : u"customer"_s;
    if (!assignIfChanged(m_kind, k))
        return;
    emit kindChanged();
    emit partyChanged();
    takeHeld();
}

void PaymentFormController::setPartyId(const QVariant& id)
{
    std::optional<qint64> next;
    bool ok = false;
    const qint64 v = id.toLongLong(&ok);
    if (id.isValid() && !id.isNull() && ok && v > 0)
        next = v;
    if (!assignIfChanged(m_partyId, next))
        return;
    emit partyChanged();
    takeHeld();
}

void PaymentFormController::chooseParty(const QVariant& party)
{
    if (locked())
        return;
    setPartyId(party.toMap().value(u"id"_s));
}

const Customer* PaymentFormController::anyContact(qint64 id) const
{
    for (const Customer& c : m_contacts->rows())
        if (c.id == id)
            return &c;
    return nullptr;
}

const Customer* PaymentFormController::keptContact() const
{
    if (!m_partyId)
        return nullptr;
    const Customer* c = anyContact(*m_partyId);
    if (!c || (c->contactType != m_kind && c->contactType != u"both"_s))
        return nullptr;
    return c;
}

QVariant PaymentFormController::party() const
{
    const Customer* c = keptContact();
    return c ? QVariant(c->toJson().toVariantMap()) : QVariant();
}

QString PaymentFormController::dueLabel() const
{
    const Customer* c = keptContact();
    return t(isCustomer() ? u"auto.customer_due_amount"_s : u"auto.supplier_payable_amount"_s,
        {{u"name"_s, c ? c->name : QString()}});
}

double PaymentFormController::due() const
{
    if (!m_partyId)
        return 0;
    const PartyDueMap& map = isCustomer() ? m_dues->customerDuesResolved() : m_dues->supplierDuesResolved();
    if (const auto it = map.constFind(*m_partyId); it != map.cend())
        return it.value();
    const Customer* c = keptContact();
    return c ? c->openingBalance : 0;
}

QString PaymentFormController::dueText() const
{
    return Fmt::money(due());
}

bool PaymentFormController::dueOwing() const
{
    return brovan::dueOwing(due());
}

void PaymentFormController::setField(QString& field, const QString& text)
{
    if (text == field || locked())
        return;
    field = text;
    emit fieldsChanged();
}

void PaymentFormController::setAmountText(const QString& text)
{
    setField(m_amount, text);
}

void PaymentFormController::setMethod(const QString& code)
{
    setField(m_method, code);
}

void PaymentFormController::setReference(const QString& text)
{
    setField(m_reference, text);
}

void PaymentFormController::setNotes(const QString& text)
{
    setField(m_notes, text);
}

QVariantList PaymentFormController::methods() const
{
    QVariantList out;
    for (const QString& code : methodCodes())
        out << QVariantMap{{u"value"_s, code}, {u"label"_s, methodLabel(code)}};
    return out;
}

std::optional<QString> PaymentFormController::heldKey() const
{
    if (!m_partyId)
        return std::nullopt;
    const Customer* c = anyContact(*m_partyId);
    if (!c || !c->remoteId || c->remoteId->isEmpty())
        return std::nullopt;
    return writeKey(paymentType(), *c->remoteId);
}

bool PaymentFormController::locked() const
{
    const std::optional<QString> key = heldKey();
    return key && MoneyWrites::inDoubt(*key);
}

// A payment to this party whose answer was lost is shown as it went: Save sends it again.
void PaymentFormController::takeHeld()
{
    const std::optional<QString> key = heldKey();
    const std::optional<MoneyAttempt> held = key ? MoneyWrites::held(*key) : std::nullopt;
    if (!held)
        return;
    const QJsonObject& b = held->body;
    m_amount = QString::number(JsonRead::number(b.value(u"amount"_s)), 'f', -1);
    m_method = b.value(u"paymentMethod"_s).toString(m_method);
    m_reference = b.value(u"referenceNumber"_s).toString();
    m_notes = b.value(u"notes"_s).toString();
    emit fieldsChanged();
}

void PaymentFormController::placeTheRest()
{
    if (dueOwing() && !locked()) {
        m_amount = wholeDueText(due());
        emit fieldsChanged();
    }
}

QCoro::Task<bool> PaymentFormController::saveNow()
{
    if (busy())
        co_return false;
    if (!m_partyId) {
        showError(t(isCustomer() ? u"auto.select_customer"_s : u"auto.select_supplier"_s));
        co_return false;
    }
    // Among every contact, whatever its type: only a missing server id stops here.
    const Customer* contact = anyContact(*m_partyId);
    if (!contact || !contact->remoteId || contact->remoteId->isEmpty()) {
        showError(t(u"auto.contact_not_synced_yet"_s));
        co_return false;
    }
    const QString key = writeKey(paymentType(), *contact->remoteId);
    const TypedNumber amount = checkTypedNumber(m_amount, NumberRule::Positive);
    if (!MoneyWrites::inDoubt(key) && !amount.ok()) {
        // Empty, 0 or negative: the amount is missing; any other text is no number.
        const std::optional<double> read = readTypedNumber(m_amount);
        const bool missing = m_amount.trimmed().isEmpty() || (read && *read <= 0);
        showError(missing ? t(u"auto.enter_the_amount"_s)
                          : amount.error(t(isCustomer() ? u"auto.collection_amount"_s : u"auto.payment_amount"_s)));
        co_return false;
    }
    if (refuseWithout(u"accounting.payment.create"_s))
        co_return false;
    PaymentRequest request;
    request.amount = amount.value.value_or(0);
    request.contactId = *contact->remoteId;
    request.notes = m_notes.trimmed();
    request.paymentDate = Fmt::isoDate(BusinessDay::today());
    request.paymentMethod = m_method;
    request.paymentType = paymentType();
    request.referenceNumber = m_reference.trimmed();

    // A payment of either kind to another party whose answer was lost is settled first,
    // as it went: until it is, the server may or may not hold it, and nothing else goes
    // out beside it. This one waits for the next press.
    const std::optional<MoneyAttempt> earlier
        = MoneyWrites::inDoubt(key) ? std::nullopt : MoneyWrites::heldUnder(writeKeyPrefix());

    QPointer guard{this};
    // The session the payment goes out in: its answer is that session's alone.
    const SessionTicket session;
    setBusy(true);
    emit partyChanged();
    std::exception_ptr failure;
    bool ended = false;
    try {
        co_await MoneyWrites::send<PaymentModel>(earlier ? earlier->key : key,
            earlier ? earlier->body : FinanceOnlineRepository::paymentBody(request),
            [](QJsonObject body) { return FinanceOnlineRepository::instance().sendPayment(std::move(body)); });
    } catch (const ScopeEnded&) {
        // Signed out or switched meanwhile: nothing went, and there is nobody to tell.
        ended = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure && !ended)
        SaleEvents::instance().notifyBalancesChanged(); // open sale forms read the party's due again
    if (!guard)
        co_return !failure && !earlier && !ended;
    setBusy(false);
    // Never sent, or answered after a sign-out or a switch: whoever works on now is told
    // nothing of it. A payment the server took leaves the form, so a second press does not
    // pay it again.
    if (ended || !session) {
        if (!ended && !failure && !earlier)
            clearSent();
        emit partyChanged();
        co_return false;
    }
    if (earlier) {
        const QString amountText = Fmt::money(JsonRead::number(earlier->body.value(u"amount"_s)));
        if (failure) {
            showError(t(u"accounting.earlier_payment_waits"_s,
                {{u"amount"_s, amountText}, {u"error"_s, errorTextOf(failure)}}));
            co_return false;
        }
        m_dues->refreshServer();
        showError(t(u"accounting.earlier_payment_sent_first"_s, {{u"amount"_s, amountText}}));
        co_return false;
    }
    if (failure) {
        emit partyChanged(); // the lock follows whether the payment stays in doubt
        showError(t(u"ui_finance.error"_s, {{u"error"_s, errorTextOf(failure)}}));
        co_return false;
    }
    m_dues->refreshServer();
    showSuccess(t(isCustomer() ? u"auto.payment_has_been_received"_s : u"auto.payment_has_been_sent"_s));
    clearSent();
    emit partyChanged();
    emit saveSucceeded();
    co_return true;
}

void PaymentFormController::clearSent()
{
    m_amount.clear();
    m_reference.clear();
    m_notes.clear();
    m_partyId.reset();
    emit fieldsChanged();
}

} // namespace brovan
