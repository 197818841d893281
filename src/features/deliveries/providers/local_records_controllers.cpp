/*
 * Feeds the local delivery, lead and project screens: repository pages become maps a view can
 * read, and typed forms become new records. A list follows one live query; when that changes,
 * fold() rebuilds the summary figures and m_rows, then m_revision rises and rowsChanged makes the
 * bindings read again. Row actions arrive through the picked row, are awaited on its id and end in
 * a shown message. The forms trim and check their fields before handing a complete record to
 * saveNew. Words, tones and icons for statuses and stages come from the tables at the top.
 */
#include "features/deliveries/providers/local_records_controllers.h"

#include "core/access/access_control_provider.h"
#include "core/l10n/localization.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "core/utils/typed_number.h"
#include "features/deliveries/data/delivery_repository.h"
#include "features/deliveries/data/lead_repository.h"
#include "features/deliveries/data/project_repository.h"
#include "features/deliveries/providers/chosen_row.h"
#include "core/ui/row_write.h"
#include "core/utils/business_day.h"

#include <QPointer>

#include <span>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace local_records_controllers {
// One constant serves canManage and the checks before the delivery writes, so what the view offers
// and what a write accepts can't drift apart.
const QString kDeliveryManage = u"sales.delivery.manage"_s;

// One row of a status table. The label is kept as a translation key and looked up on use, so the
// same static table serves a language change.
struct Look {
    const char16_t* code;
    const char16_t* labelKey;
    const char16_t* tone; // a colour role of the theme
    const char16_t* icon;
};
// A list's statuses (or stages) in the order they are offered, and the look of one the
// list does not know.
struct Looks {
    // Only a view: the array behind it must outlive this object, which the static tables below do.
    std::span<const Look> known;
    Look fallback;

    // Exact, case-sensitive match. The pointer leads into the static table, so it stays valid
    // after the call; null tells the callers to take their own fallback.
    const Look* find(const QString& code) const
    {
        for (const Look& l : known)
            if (code == QStringView(l.code))
                return &l;
        return nullptr;
    }
    // The status's words; empty for one not in the list.
    QString label(const QString& code) const
    {
        const Look* l = find(code);
        return l ? Localization::instance().t(QString::fromUtf16(l->labelKey)) : QString();
    }
    // {value, label, tone, icon} of every status but `current`, in order.
    QVariantList choices(const QString& current) const
    {
        QVariantList out;
        for (const Look& l : known) {
            const QString code = QString::fromUtf16(l.code);
            if (code == current)
                continue;
            out.append(QVariantMap{{u"value"_s, code}, {u"label"_s, Localization::instance().t(QString::fromUtf16(l.labelKey))},
                {u"tone"_s, QString::fromUtf16(l.tone)}, {u"icon"_s, QString::fromUtf16(l.icon)}});
        }
        return out;
    }
    // A row's tone and icon for its status, and its words (the status as stored when
    // `label` is empty).
    void put(QVariantMap& m, const QString& code, const QString& label) const
    {
        // Tone and icon fall back together, so an unknown status never mixes the look of two
        // entries.
        const Look* found = find(code);
        const Look& look = found ? *found : fallback;
        m.insert(u"tone"_s, QString::fromUtf16(look.tone));
        m.insert(u"icon"_s, QString::fromUtf16(look.icon));
        m.insert(u"statusLabel"_s, label.isEmpty() ? code : label);
    }
};
// The order here is the order of the choices: choices("pending") gives dispatched, delivered,
// returned, cancelled. For a status missing from the table, choices() offers all five.
const Look deliveryStatuses[] = {
    {u"pending", u"auto.status_pending", u"warning", u"schedule"},
    {u"dispatched", u"auto.status_dispatched", u"primary", u"local_shipping"},
    {u"delivered", u"auto.status_delivered", u"success", u"check_circle"},
    {u"returned", u"auto.status_returned", u"destructive", u"keyboard_return"},
    {u"cancelled", u"auto.status_cancelled", u"destructive", u"cancel"},
};
// The fallback's code and label key stay empty because put() reads only its tone and icon; an
// unknown delivery status thus looks like a pending one but shows its stored text.
const Looks deliveryLooks{deliveryStatuses, {u"", u"", u"warning", u"schedule"}};
const Look leadStages[] = {
    {u"new", u"auto.stage_new", u"primary", u"fiber_new"},
    {u"contacted", u"auto.stage_contacted", u"warning", u"call"},
    {u"proposal", u"auto.stage_proposal", u"violet", u"description"},
    {u"won", u"auto.stage_won", u"success", u"emoji_events"},
    {u"lost", u"auto.stage_lost", u"destructive", u"cancel"},
};
const Looks leadLooks{leadStages, {u"", u"", u"muted", u"fiber_new"}};
const Look projectStatuses[] = {
    {u"planning", u"auto.status_planning", u"muted", u"edit_calendar"},
    {u"active", u"auto.status_active", u"primary", u"play_circle"},
    {u"completed", u"auto.status_completed", u"success", u"check_circle"},
    {u"on_hold", u"auto.status_on_hold", u"warning", u"pause_circle"},
    {u"cancelled", u"auto.status_cancelled", u"destructive", u"cancel"},
};
const Looks projectLooks{projectStatuses, {u"", u"", u"muted", u"edit_calendar"}};

// Rounds before the cast, since a cast to qint64 alone cuts the fraction: 1499.6 becomes "1500",
// not "1499". Non-finite values are replaced first, because converting them to an integer is
// undefined.
QString whole(double v)
{
    return QString::number(qint64(Rounding::halfAway(Rounding::finiteOr0(v), 0)));
}
// A typed amount: empty is 0, otherwise a number of 0 or more; the refusal's words.
std::optional<double> amountOf(const QString& text, QString& error)
{
    // The error is rewritten on each call, so a corrected amount clears the refusal left by the
    // attempt before.
    const TypedNumber n = checkTypedNumber(text.trimmed(), NumberRule::NonNegative, 0.0);
    error = n.ok() ? QString() : n.error();
    return n.value;
}
} // namespace local_records_controllers

using namespace local_records_controllers;

// --- shared ---

void LocalListController::follow(LiveQueryBase* live)
{
    m_live = live;
    // The order matters: the rows must be new before the revision rises, and both before the
    // signal, as bindings read them while it is emitted.
    auto refold = [this] {
        fold();
        ++m_revision;
        emit rowsChanged();
    };
    // fold() is only connected here, not called: this runs from LocalListOf's constructor, where
    // the derived fold() can't be reached yet.
    connect(live, &LiveQueryBase::changed, this, refold);
    // An error leaves the rows as they are; the signal is needed because loading and loadError are
    // notified through rowsChanged.
    connect(live, &LiveQueryBase::errorChanged, this, &LocalListController::rowsChanged);
    // Translated words are stored inside the row maps, so a new language needs them folded again,
    // not just read again.
    connect(&Localization::instance(), &Localization::languageChanged, this, refold);
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &LocalListController::accessChanged);
}

// The index runs over the whole table while m_rows holds only the window. With 200 records and 60
// loaded, index 75 is valid but gives an empty map; the delegate gets its row when the wider page
// raises the revision.
QVariantMap LocalListController::row(int index) const
{
    if (index < 0 || index >= m_total)
        return {};
    reachFor(index);
    return index < m_rows.size() ? m_rows.at(index).toMap() : QVariantMap();
}

void LocalListController::reachFor(int index) const
{
    // m_widening is tested first, so while a refresh is queued the many delegates asking at once
    // don't reach the window and widen it again.
    if (m_widening || !m_live || !m_window.reachFor(index, int(m_rows.size()), m_total))
        return;
    // Asked for from a view's binding: the page is read again after it, and the
    // delegates read their rows again on the new revision.
    m_widening = true;
    // The controller is the context object, so the queued call is dropped if it is destroyed
    // first. The const_cast is there because invokeMethod takes a non-const object, while row() is
    // const for the view.
    QMetaObject::invokeMethod(
        const_cast<LocalListController*>(this),
        [this] {
            // Cleared before the refresh, so rows asked for because of it can widen the window
            // once more.
            m_widening = false;
            if (m_live)
                m_live->refresh();
        },
        Qt::QueuedConnection);
}

// Searches the loaded rows only; an id beyond the window, or one since deleted, gives an empty
// map.
QVariantMap LocalListController::rowById(qint64 id) const
{
    for (const QVariant& r : m_rows)
        if (r.toMap().value(u"id"_s).toLongLong() == id)
            return r.toMap();
    return {};
}

void LocalListController::retry()
{
    if (m_live)
        m_live->refresh();
}

// Tests for emptiness alone, so callers pass trimmed text; a name of blanks then counts as
// missing.
bool LocalFormController::missing(const QString& value, const QString& errorKey)
{
    if (!value.isEmpty())
        return false;
    showError(t(errorKey));
    return true;
}

// --- deliveries ---

bool DeliveryListController::canManage() const
{
    return AccessControlProvider::instance().can(kDeliveryManage);
}

QString DeliveryListController::statusLabel(const QString& status)
{
    return deliveryLooks.label(status);
}

// The figures are made from the page's tallies, not by counting the loaded rows, which are only
// part of the table. They are set before follow() emits rowsChanged, so figures and rows change
// together for the view.
void DeliveryListController::fold()
{
    // The this-> is needed: the new local has the method's name, and a bare page() would refer to
    // the variable being declared.
    const auto& page = this->page();
    const DeliverySummary s = DeliveryRepository::fromTallies(page.tallies);
    m_active = s.active;
    m_delivered = s.delivered;
    m_pendingCod = s.pendingCod;
    takePage(page, [](const Delivery& d) {
        QStringList parts;
        if (!d.recipientPhone.isEmpty())
            parts << d.recipientPhone;
        if (d.area && !d.area->isEmpty())
            parts << *d.area;
        const QString driver = d.driverName.value_or(QString());
        if (!driver.isEmpty())
            // Words rather than the scooter sign: no font here draws emoji.
            parts << Localization::instance().t(u"auto.driver_on_tile"_s, {{u"name"_s, driver}});
        QVariantMap m{{u"id"_s, d.id}, {u"name"_s, d.recipientName}, {u"subtitle"_s, parts.join(u" • "_s)},
            {u"cod"_s, d.codAmount}, {u"codText"_s, d.codAmount > 0 ? Localization::instance().t(u"auto.cod_on_tile"_s, {{u"amount"_s, Fmt::money(d.codAmount)}}) : QString()},
            {u"synced"_s, d.isSynced}, {u"status"_s, d.status}, {u"driverName"_s, driver},
            {u"driverPhone"_s, d.driverPhone.value_or(QString())}};
        // statusLabel is empty for an unknown status, which makes put() show the stored code
        // instead.
        deliveryLooks.put(m, d.status, statusLabel(d.status));
        return m;
    });
}

QVariantList DeliveryListController::statusChoices(const QString& current) const
{
    return deliveryLooks.choices(current);
}

// The parameters are taken by value because the coroutine may suspend and outlive the caller's
// strings. The permission is tested here too, so a direct call is held to it as well as one
// through setStatus.
QCoro::Task<bool> DeliveryListController::setStatusAsync(qint64 id, QString status)
{
    if (refuseWithout(kDeliveryManage))
        co_return false;
    co_return co_await writeStatusAsync(id, status);
}

QCoro::Task<bool> DeliveryListController::assignDriverAsync(qint64 id, QString name, QString phone)
{
    if (name.trimmed().isEmpty())
        co_return false; // an empty name saves nothing
    if (refuseWithout(kDeliveryManage))
        co_return false;
    co_return co_await writeFromRow(this, u"auto.save_failed"_s, [id, name, phone]() -> QCoro::Task<void> {
        co_await DeliveryRepository::forCurrentDatabase().assignDriver(id, name, phone);
    });
}

// Overrides the shared removal to put the permission in front of it; the base's remove() calls
// this virtually, so the view's deletion passes here.
QCoro::Task<bool> DeliveryListController::removeAsync(qint64 id)
{
    if (refuseWithout(kDeliveryManage))
        co_return false;
    co_return co_await LocalListOf::removeAsync(id);
}

QCoro::Task<bool> DeliveryFormController::saveAsync()
{
    // A second tap while a save is running is refused, so one form doesn't store two records.
    if (busy())
        co_return false;
    // Filled by position, so the order must follow NewDelivery's fields. The two zeros are
    // replaced once the typed amounts have been read.
    NewDelivery d{m_name.trimmed(), m_phone.trimmed(), m_address.trimmed(), m_area.trimmed(), m_notes.trimmed(), 0, 0};
    // The || stops at the first empty field, so one message is shown at a time, in the order name,
    // phone, address.
    if (missing(d.recipientName, u"auto.enter_recipient_name"_s)
        || missing(d.recipientPhone, u"auto.enter_recipient_phone"_s)
        || missing(d.recipientAddress, u"auto.enter_delivery_address"_s))
        co_return false;
    // Both amounts are read before either is judged, so two bad fields show their refusals
    // together.
    const auto cod = amountOf(m_cod, m_codError);
    const auto charge = amountOf(m_charge, m_chargeError);
    // Emitted on success too, otherwise a refusal from an earlier attempt would stay under its
    // field.
    emit fieldErrorsChanged();
    if (!cod || !charge)
        co_return false;
    d.codAmount = *cod;
    d.deliveryCharge = *charge;
    co_return co_await saveNew(
        [d] { return DeliveryRepository::forCurrentDatabase().createDelivery(d); }, u"auto.delivery_saved"_s);
}

// --- leads ---

QString LeadListController::stageLabel(const QString& stage)
{
    const QString known = leadLooks.label(stage);
    // A stage only the server uses goes through the translations as it stands.
    return known.isEmpty() ? Localization::instance().t(stage) : known;
}

// Same course as the delivery fold: figures from the tallies, then the rows. The stage is stored
// under "status", the key the other two lists use as well.
void LeadListController::fold()
{
    const auto& page = this->page();
    const LeadPipelineSummary s = LeadRepository::fromTallies(page.tallies);
    m_open = s.open;
    m_openValue = s.openValue;
    m_won = s.won;
    takePage(page, [](const Lead& l) {
        QStringList parts;
        if (l.phone && !l.phone->isEmpty())
            parts << *l.phone;
        if (l.productInterest && !l.productInterest->isEmpty())
            parts << *l.productInterest;
        QVariantMap m{{u"id"_s, l.id}, {u"name"_s, l.name}, {u"subtitle"_s, parts.join(u" • "_s)},
            {u"value"_s, l.estimatedValue}, {u"valueText"_s, Fmt::money(l.estimatedValue)}, {u"synced"_s, l.isSynced},
            {u"status"_s, l.stage}};
        leadLooks.put(m, l.stage, stageLabel(l.stage));
        return m;
    });
}

QVariantList LeadListController::stageChoices(const QString& current) const
{
    return leadLooks.choices(current);
}

// Awaits the conversion itself instead of using writeFromRow, because its success message depends
// on the result: whether a customer was created or already existed.
QCoro::Task<bool> LeadListController::convertAsync(qint64 id)
{
    // Read before the await: afterwards the list may have been folded again without this row, or
    // the controller may be gone.
    const QString name = rowById(id).value(u"name"_s).toString();
    // Tells after the await whether the controller still exists; no member may be touched until it
    // has been tested.
    QPointer guard{this};
    std::optional<QString> failure;
    LeadConversion result;
    try {
        result = co_await LeadRepository::forCurrentDatabase().convertToCustomer(id);
    } catch (...) {
        failure = errorTextOf(std::current_exception());
    }
    // Placed before the guard test because it uses no member: a stored conversion is sent even
    // when the screen has closed meanwhile.
    if (!failure)
        syncControllerProvider().syncNowFromView();
    // With the screen gone there is nowhere to show a message, but an awaiting caller still learns
    // the outcome.
    if (!guard)
        co_return !failure;
    if (failure) {
        showError(t(u"auto.save_failed"_s, {{u"error"_s, *failure}}));
        co_return false;
    }
    showSuccess(t(result.created ? u"auto.customer_added"_s : u"auto.customer_already_exists"_s, {{u"name"_s, name}}));
    co_return true;
}

QVariantList LeadFormController::sources() const
{
    QVariantList out;
    // The label key is built from the stored value: "other" is looked up as auto.source_other, so
    // a new source needs a translation under that pattern.
    for (const QString& s : LeadRepository::sources())
        out.append(QVariantMap{{u"value"_s, s}, {u"label"_s, t(u"auto.source_"_s + s)}});
    return out;
}

QCoro::Task<bool> LeadFormController::saveAsync()
{
    if (busy())
        co_return false;
    NewLead l;
    l.name = m_name.trimmed();
    if (missing(l.name, u"auto.enter_name"_s))
        co_return false;
    // Reached only with a name present; a missing name returns earlier and leaves the amount's
    // last refusal as it was.
    const auto value = amountOf(m_value, m_valueError);
    emit fieldErrorsChanged();
    if (!value)
        co_return false;
    l.phone = m_phone.trimmed();
    l.email = m_email.trimmed();
    l.productInterest = m_interest.trimmed();
    l.notes = m_notes.trimmed();
    // m_source can be set to any text from the view, so one outside the repository's list is
    // stored as "other".
    l.source = LeadRepository::sources().contains(m_source) ? m_source : u"other"_s;
    l.estimatedValue = *value;
    co_return co_await saveNew(
        [l] { return LeadRepository::forCurrentDatabase().createLead(l); }, u"auto.lead_saved"_s);
}

// --- projects ---

QString ProjectListController::statusLabel(const QString& status)
{
    return projectLooks.label(status);
}

// The budget goes to the view as finished text, rounded to a whole number and then put in the
// language's digits; the refold on a language change keeps those digits current.
void ProjectListController::fold()
{
    const auto& page = this->page();
    const ProjectSummary s = ProjectRepository::fromTallies(page.tallies);
    m_active = s.active;
    m_budget = s.budget;
    takePage(page, [](const Project& p) {
        QVariantMap m{{u"id"_s, p.id}, {u"name"_s, p.name}, {u"budgetWhole"_s, Fmt::localiseDigits(whole(p.budget))}, {u"synced"_s, p.isSynced},
            {u"status"_s, p.status}};
        projectLooks.put(m, p.status, statusLabel(p.status));
        return m;
    });
}

QVariantList ProjectListController::statusChoices(const QString& current) const
{
    return projectLooks.choices(current);
}

// After a database switch the same number could name another contact, so the choice must not
// survive it; inputChanged lets the form's bindings read the dropped choice.
ProjectFormController::ProjectFormController(QObject* parent) : LocalFormController(parent)
{
    // The client is a contact's local id.
    dropChoiceWithDatabase(this, m_customerId, [this] { emit inputChanged(); });
}

QString ProjectFormController::dayText(const QDateTime& value) const
{
    return Fmt::date(value);
}

QCoro::Task<bool> ProjectFormController::saveAsync()
{
    if (busy())
        co_return false;
    NewProject p;
    p.name = m_name.trimmed();
    if (missing(p.name, u"auto.enter_project_name"_s))
        co_return false;
    const auto budget = amountOf(m_budget, m_budgetError);
    emit fieldErrorsChanged();
    if (!budget)
        co_return false;
    p.budget = *budget;
    // The optional fields are set only when chosen. An id of 0 and invalid dates leave the
    // record's own defaults untouched.
    if (m_customerId > 0)
        p.customerId = m_customerId;
    // Only the business day is stored, not the moment picked.
    if (m_start.isValid())
        p.startDate = BusinessDay::dayOf(m_start);
    if (m_end.isValid())
        p.endDate = BusinessDay::dayOf(m_end);
    // The record is captured by value, so the write doesn't depend on this coroutine's local or on
    // later edits to the form.
    co_return co_await saveNew(
        [p] { return ProjectRepository::forCurrentDatabase().createProject(p); }, u"auto.project_saved"_s);
}

} // namespace brovan
