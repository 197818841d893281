#include "core/database/db_epoch.h"
#include "features/contacts/providers/contact_form_controller.h"

#include "core/access/access_control_provider.h"
#include "core/utils/assign.h"
#include "core/utils/fmt.h"
#include "core/utils/payment_terms.h"
#include "core/utils/typed_number.h"
#include "features/contacts/presentation/party_filter.h"

#include <QPointer>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {

const QStringList kFormTiers{u"regular"_s, u"wholesale"_s, u"vip"_s};
const QString kContactFormKey = u"accounting.contact.manage"_s;

std::optional<QString> formText(const QString& v)
{
    return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
}

QString termKey(const QString& label)
{
    static const QHash<QString, QString> keys{{u"Immediate"_s, u"ui_contacts.terms_immediate"_s},
        {u"Net 15 days"_s, u"ui_contacts.terms_net_15"_s}, {u"Net 30 days"_s, u"ui_contacts.terms_net_30"_s},
        {u"Net 45 days"_s, u"ui_contacts.terms_net_45"_s}, {u"Net 60 days"_s, u"ui_contacts.terms_net_60"_s}};
    return keys.value(label);
}

} // namespace

ContactFormController::ContactFormController(QObject* parent)
    : FormController(parent), m_repo(ContactRepository::forCurrentDatabase())
{
    m_term = paymentTermLabels().first();
    m_areasLive = m_repo.watchAreas(this);
    connect(m_areasLive, &LiveQueryBase::changed, this, [this] { refreshAreas(m_areasLive->value()); });
    // An area chosen is a local id of the file it was chosen in: in another company's
    // file (or this one emptied and pulled again) it names another area, or none.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        m_areaTouched = false;
        m_areaKey = kNoArea;
        emit changed();
    });
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &ContactFormController::changed);
}

bool ContactFormController::canEdit() const
{
    return AccessControlProvider::current().canAny({kContactFormKey});
}

void ContactFormController::startNew(const QString& partyType)
{
    ++m_starts;
    m_loaded.reset();
    m_pendingEdit = PendingEdit::None;
    m_type = partyType == u"supplier"_s ? partyType : u"customer"_s;
    m_term = m_type == u"supplier"_s ? u"Net 30 days"_s : paymentTermLabels().first();
    emit changed();
}

void ContactFormController::startEdit(qint64 localId)
{
    startEditAsync(localId);
}

QCoro::Task<void> ContactFormController::startEditAsync(qint64 localId)
{
    QPointer<ContactFormController> guard(this);
    const ScopeTicket ticket;
    // Until the contact comes the form is no new-contact form: a save now writes nothing.
    const quint64 start = ++m_starts;
    m_loaded.reset();
    m_pendingEdit = PendingEdit::Loading;
    emit changed();
    const auto row = co_await m_repo.findContact(localId);
    // Another start came meanwhile (a new contact, another edit): the form is its now.
    if (!guard || m_starts != start)
        co_return;
    if (!row || !ticket.holds()) {
        m_pendingEdit = PendingEdit::Missing;
        // Kept as a key: the page's line follows a switch of language.
        setErrorKey(u"auto.contact_not_found"_s);
        emit changed();
        co_return;
    }
    startWith(*row);
}

void ContactFormController::startWith(const Customer& c)
{
    ++m_starts;
    m_loaded = c;
    m_loadedUnder = ScopeTicket();
    m_pendingEdit = PendingEdit::None;
    m_type = c.contactType == u"supplier"_s ? u"supplier"_s : u"customer"_s;
    m_name = c.name;
    m_phone = c.phone.value_or(QString());
    m_email = c.email.value_or(QString());
    m_address = c.address.value_or(QString());
    m_taxId = c.taxId.value_or(QString());
    m_notes = c.notes.value_or(QString());
    m_bankName = c.bankName.value_or(QString());
    m_accountNumber = c.accountNumber.value_or(QString());
    m_opening = editableAmount(c.openingBalance);
    m_credit = editableAmount(c.creditLimit);
    const auto day = collectionDayCode(c.collectionDay);
    m_day = day && collectionDayCodes().contains(*day) ? *day : QString();
    m_tier = c.tier && kFormTiers.contains(*c.tier) ? *c.tier : QString();
    m_term = paymentTermsToLabel(c.paymentTerms).value_or(paymentTermLabels().first());
    m_typeTouched = m_dayTouched = m_tierTouched = m_termTouched = m_areaTouched = false;
    refreshAreas(m_areas);
}

void ContactFormController::refreshAreas(std::vector<CustomerArea> areas)
{
    m_areas = std::move(areas);
    if (!m_areaTouched) {
        const auto opts = options();
        const auto chosen = m_loaded ? selectInitialAreaOption(opts, m_loaded->areaRemoteId, m_loaded->areaZone) : std::nullopt;
        m_areaKey = chosen ? int(chosen->key()) : kNoArea;
    }
    emit changed();
}

std::vector<AreaOption> ContactFormController::options() const
{
    return buildAreaOptions(m_areas, m_loaded ? m_loaded->areaRemoteId : std::nullopt,
        m_loaded ? m_loaded->areaZone : std::nullopt);
}

QVariantList ContactFormController::areaOptions() const
{
    QVariantList out;
    for (const AreaOption& o : options())
        out.append(QVariantMap{{u"key"_s, int(o.key())}, {u"name"_s, o.name}});
    return out;
}

QVariantList ContactFormController::dayOptions() const
{
    QVariantList out{QVariantMap{{u"value"_s, QString()}, {u"label"_s, t(u"ui_contacts.none_2"_s)}}};
    for (const QString& code : collectionDayCodes())
        out.append(QVariantMap{{u"value"_s, code}, {u"label"_s, t(u"ui_contacts.day_"_s + code)}});
    return out;
}

QVariantList ContactFormController::tierOptions() const
{
    QVariantList out{QVariantMap{{u"value"_s, QString()}, {u"label"_s, t(u"ui_contacts.none_2"_s)}}};
    for (const QString& tier : kFormTiers)
        out.append(QVariantMap{{u"value"_s, tier}, {u"label"_s, t(u"ui_contacts."_s + tier)}});
    return out;
}

QVariantList ContactFormController::termOptions() const
{
    QVariantList out;
    for (const QString& label : paymentTermLabels())
        out.append(QVariantMap{{u"value"_s, label}, {u"label"_s, t(termKey(label))}});
    return out;
}

void ContactFormController::setPartyType(const QString& type)
{
    const QString t = type == u"supplier"_s ? type : u"customer"_s;
    if (!assignIfChanged(m_type, t))
        return;
    m_typeTouched = true;
    choose(m_term, m_termTouched, t == u"supplier"_s ? u"Net 30 days"_s : paymentTermLabels().first());
}

void ContactFormController::setCollectionDay(const QString& code)
{
    choose(m_day, m_dayTouched, code);
}

void ContactFormController::setTier(const QString& tier)
{
    choose(m_tier, m_tierTouched, tier);
}

void ContactFormController::setPaymentTerm(const QString& label)
{
    choose(m_term, m_termTouched, label);
}

void ContactFormController::selectArea(int key)
{
    if (key == kNewArea)
        return; // the view opens the prompt
    choose(m_areaKey, m_areaTouched, key);
}

void ContactFormController::addArea(const QString& name)
{
    addAreaAsync(name);
}

QCoro::Task<void> ContactFormController::addAreaAsync(QString name)
{
    const QString typed = name.trimmed();
    if (typed.isEmpty())
        co_return;
    // A new or revived area is a write that goes to the server: the contact key too.
    if (!canEdit()) {
        showError(t(u"auto.no_permission"_s));
        co_return;
    }
    QPointer<ContactFormController> guard(this);
    // The areas read and the one written or chosen must be of the same file: after a
    // reset or a switch between them, the area would be made in (or an id chosen from)
    // the next company's file.
    const ScopeTicket ticket;
    try {
        const auto all = co_await m_repo.allAreas();
        ticket.check();
        const AreaDedupDecision d = decideAreaDedup(all, typed);
        qint64 chosen = 0;
        QString message;
        switch (d.action) {
        case AreaDedupAction::CreateNew:
            chosen = co_await m_repo.createArea(typed);
            break;
        case AreaDedupAction::ReactivateRetired:
            co_await m_repo.reactivateArea(*d.area);
            chosen = d.area->id;
            message = u"auto.area_reactivated"_s;
            break;
        case AreaDedupAction::SelectExistingActive:
            chosen = d.area->id;
            message = u"auto.area_already_exists"_s;
            break;
        }
        if (!guard)
            co_return;
        // The new or revived area shows once the areas' stream brings it.
        const auto areas = co_await m_repo.allAreas();
        if (!guard || !ticket.holds())
            co_return;
        m_areas = areas;
        choose(m_areaKey, m_areaTouched, int(chosen));
        if (!message.isEmpty())
            showInfo(t(message));
    } catch (const ScopeEnded&) {
        // The file went before anything was written: nothing to tell in the next one.
    } catch (...) {
        if (guard)
            showError(t(u"ui_contacts.error_saving"_s, {{u"error"_s, contactFailureText(std::current_exception())}}));
    }
}

QString ContactFormController::editableAmount(double v)
{
    if (std::isfinite(v) && v == std::floor(v))
        return QString::number(qint64(v));
    return Fmt::fixed(v);
}

void ContactFormController::submit()
{
    submitAsync();
}

QCoro::Task<bool> ContactFormController::submitAsync()
{
    if (busy())
        co_return false;
    if (!canEdit()) {
        showError(t(u"auto.no_permission"_s));
        co_return false;
    }
    // An edit whose contact is not there saves nothing: the form is not a new-contact form.
    if (m_pendingEdit != PendingEdit::None) {
        showError(t(m_pendingEdit == PendingEdit::Missing ? u"auto.contact_not_found"_s : u"auto.contact_still_loading"_s));
        co_return false;
    }
    // Typed figures go through the one number reader (Bengali digits too); a text that
    // is no number is refused with a reason, never stored as 0. An empty field is 0.
    // An opening balance may be negative (an advance); a credit limit may not.
    const TypedNumber opening = checkTypedNumber(m_opening, NumberRule::Signed, 0.0);
    const TypedNumber credit = checkTypedNumber(m_credit, NumberRule::NonNegative, 0.0);
    m_nameError = m_name.isEmpty() ? t(u"auto.name_is_required"_s) : QString();
    m_openingError = opening.ok() ? QString() : opening.error(t(u"auto.opening_balance_1"_s));
    m_creditError = credit.ok() ? QString() : credit.error(t(u"auto.credit_limit"_s));
    if (!m_nameError.isEmpty() || !m_openingError.isEmpty() || !m_creditError.isEmpty()) {
        emit changed();
        if (!m_openingError.isEmpty() || !m_creditError.isEmpty())
            showError(!m_openingError.isEmpty() ? m_openingError : m_creditError);
        co_return false;
    }
    emit changed();
    setBusy(true);
    QPointer<ContactFormController> guard(this);
    const ScopeTicket ticket;
    const quint64 start = m_starts;
    try {
        const auto areas = co_await m_repo.allAreas();
        if (!guard)
            co_return false;
        // The form was started again (another contact, or a new one) while the areas
        // were read: what it held when the save was asked is gone, and writing what it
        // holds now would put those fields on another contact or make a new one of them.
        if (m_starts != start) {
            setBusy(false);
            co_return false;
        }
        const auto opts = buildAreaOptions(areas, m_loaded ? m_loaded->areaRemoteId : std::nullopt,
            m_loaded ? m_loaded->areaZone : std::nullopt);
        const auto area = resolveSelectedArea(opts, m_areaKey == kNoArea ? std::nullopt : std::optional<qint64>(m_areaKey));
        const bool customer = m_type == u"customer"_s;
        if (m_loaded) {
            Customer c = *m_loaded;
            if (m_typeTouched)
                c.contactType = m_type;
            c.name = m_name;
            c.phone = formText(m_phone);
            c.email = formText(m_email);
            c.address = formText(m_address);
            c.taxId = formText(m_taxId);
            c.notes = formText(m_notes);
            c.bankName = formText(m_bankName);
            c.accountNumber = formText(m_accountNumber);
            if (area) {
                c.areaZone = area->name;
                c.areaRemoteId = area->serverId;
            } else if (m_areaTouched) {
                c.areaZone.reset();
                c.areaRemoteId.reset();
            }
            // A field the user left alone keeps its stored figure, so re-saving never
            // rounds 99.499 to 99.50.
            if (m_opening != editableAmount(m_loaded->openingBalance))
                c.openingBalance = *opening.value;
            if (m_credit != editableAmount(m_loaded->creditLimit))
                c.creditLimit = *credit.value;
            // Untouched choices keep what is stored, also a value the form does not offer.
            if (m_termTouched)
                c.paymentTerms = m_term;
            if (!customer && m_typeTouched) {
                c.collectionDay.reset();
                c.tier.reset();
            } else if (customer) {
                if (m_dayTouched)
                    c.collectionDay = formText(m_day);
                if (m_tierTouched)
                    c.tier = formText(m_tier);
            }
            // No row replaced: the contact was deleted meanwhile (here or by a pull), or
            // the file it was read from is not the one open now (its id names another
            // contact there), so the edit went nowhere and the user must not read "updated".
            bool replaced = m_loadedUnder.holds() && ticket.holds();
            if (replaced && c != *m_loaded)
                replaced = co_await m_repo.updateContact(*m_loaded, c);
            if (!guard)
                co_return replaced;
            if (!replaced) {
                setBusy(false);
                showError(t(u"auto.contact_not_found"_s));
                co_return false;
            }
            showSuccess(t(u"auto.information_has_been_updated"_s));
        } else {
            NewContact n;
            n.name = m_name;
            n.contactType = m_type;
            n.phone = m_phone;
            n.email = m_email;
            n.address = m_address;
            n.taxId = m_taxId;
            n.notes = m_notes;
            n.bankName = m_bankName;
            n.accountNumber = m_accountNumber;
            n.areaName = area ? area->name : QString();
            n.areaRemoteId = area ? area->serverId.value_or(QString()) : QString();
            n.openingBalance = *opening.value;
            n.creditLimit = *credit.value;
            n.paymentTerms = m_term;
            if (customer) {
                n.collectionDay = formText(m_day);
                n.tier = formText(m_tier);
            }
            // The area was chosen among the rows of the file that was open then.
            ticket.check();
            co_await ContactService(m_repo).addContact(n);
            if (!guard)
                co_return true;
            showSuccess(t(customer ? u"auto.buyer_saved"_s : u"auto.supplier_saved"_s));
        }
        setBusy(false);
        emit saved(QVariant());
        co_return true;
    } catch (...) {
        if (!guard)
            co_return false;
        showError(t(u"ui_contacts.error_saving"_s, {{u"error"_s, contactFailureText(std::current_exception())}}));
    }
    setBusy(false);
    co_return false;
}

} // namespace brovan
