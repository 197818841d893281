/*
 * Finds a sold or stocked unit by a typed or scanned code, and creates and updates the service
 * jobs that may refer to it. The look-up controller holds the last unit found and turns it into
 * display lines with its warranty state; the job controller owns one such look-up and copies what
 * it needs into its form when a unit is linked. Both re-check after a suspended request that the
 * object still exists and that the session is still the same before they touch their state.
 * Successful job writes invalidate the cached job lists.
 */
#include "features/electronics/providers/electronics_service_job_controllers.h"

#include "core/database/scope_ticket.h"
#include "core/utils/assign.h"
#include "core/l10n/localization.h"
#include "core/network/api_error.h"
#include "core/network/json_read.h"
#include "core/utils/rounding.h"
#include "features/electronics/data/electronics_repository.h"
#include "features/electronics/providers/electronics_controller_support.h"
#include "features/electronics/providers/electronics_providers.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

EleLookupController::EleLookupController(QObject* parent) : FormController(parent) { }
EleLookupController::~EleLookupController() = default;

bool EleLookupController::found() const
{
    return m_lookup != nullptr;
}

// Stores a copy, so the caller's look-up may change or go away afterwards. Null clears the unit
// but still counts as searched, which tells "nothing found" apart from "not looked up yet".
void EleLookupController::setLookup(const EleWarrantyLookup* l)
{
    m_lookup = l ? std::make_unique<EleWarrantyLookup>(*l) : nullptr;
    m_searched = true;
    emit lookupChanged();
}

QVariantMap EleLookupController::result() const
{
    if (!m_lookup)
        return {};
    const EleSerial& u = m_lookup->unit;
    const WarrantyStatus w = u.warranty(eleToday());
    // `inWarranty` has three states: no value gives "none", true gives "in" and false gives
    // "ended". Testing the optional alone would show an ended warranty as a valid one.
    const QString state = !w.inWarranty ? u"none"_s : *w.inWarranty ? u"in"_s : u"ended"_s;
    const QVariantMap badge = w.badge();
    QVariantList lines;
    const auto line = [&](const QString& key, const QString& value) {
        lines << QVariantMap{{u"label"_s, t(key)}, {u"value"_s, value.isEmpty() ? u"—"_s : value}};
    };
    line(u"ui_electronics_serials.serial_number"_s, u.serialNumber);
    if (u.imei)
        line(u"ui_electronics_serials.imei"_s, *u.imei);
    line(u"ui_electronics_serials.product"_s, u.productLabel);
    line(u"ui_electronics_serials.status"_s, ElectronicsRules::serialStatusLabel(u.status));
    // One known date is enough for the line; the other side shows a dash, as in "2024-01-05 → —".
    if (u.warrantyStart || u.warrantyEnd)
        line(u"ui_electronics_serials.warranty_period"_s, u.warrantyStart.value_or(u"—"_s) + u" → "_s + u.warrantyEnd.value_or(u"—"_s));
    // A unit without a sale gets no sale or customer line. The sale's number and date are asked
    // for under two spellings, with underscores and in camel case.
    if (m_lookup->sale) {
        line(u"ui_electronics_serials.sale"_s,
            eleJoin({m_lookup->saleValue(u"sale_number"_s, u"saleNumber"_s).value_or(QString()),
                JsonRead::datePart(m_lookup->saleValue(u"sale_date"_s, u"saleDate"_s).value_or(QString())).value_or(QString())}));
        line(u"ui_electronics_serials.customer"_s, eleJoin({m_lookup->saleValue(u"customerName"_s).value_or(QString()),
                                                        m_lookup->saleValue(u"customerPhone"_s).value_or(QString())}));
    }
    return QVariantMap{{u"state"_s, state},
        {u"headline"_s, t(state == u"in" ? u"ui_electronics_serials.in_warranty"_s
                              : state == u"ended" ? u"ui_electronics_serials.out_of_warranty"_s
                                                  : u"ui_electronics_serials.no_warranty_info"_s)},
        {u"badgeLabel"_s, state == u"none" ? QString() : badge.value(u"label"_s).toString()}, {u"badgeTone"_s, badge.value(u"tone"_s)},
        {u"lines"_s, lines}, {u"saleId"_s, u.saleId.value_or(QString())}, {u"productLabel"_s, u.productLabel},
        {u"serialNumber"_s, u.serialNumber}, {u"imei"_s, u.imei.value_or(QString())},
        {u"customerName"_s, m_lookup->saleValue(u"customerName"_s).value_or(QString())}};
}

// Returns true only when a unit was found. False covers blank input, a search already running, an
// ended session, a failure and no match, so callers that need the reason must look at the error
// text and `found()`.
QCoro::Task<bool> EleLookupController::runFind(QString text)
{
    const QString q = text.trimmed();
    // A look-up already running is not doubled, also from the field's submit.
    if (q.isEmpty() || busy())
        co_return false;
    QPointer guard{this};
    // A unit found for a session that ended meanwhile (a sign-out, another company) is
    // that server's: its serial, sale and customer ids are not linked to the next job.
    const ScopeTicket session;
    setBusy(true);
    setErrorText(QString());
    std::optional<EleWarrantyLookup> found;
    std::exception_ptr failure;
    try {
        found = co_await ElectronicsRepository::instance().lookupSerial(q);
    } catch (...) {
        // Held until after the two checks below, because reporting it touches this object, which
        // may be gone by now.
        failure = std::current_exception();
    }
    // Must come before any use of a member: the controller can be destroyed while the request is
    // suspended.
    if (!guard)
        co_return false;
    // Neither the result nor the failure of an ended session is kept; just the busy state is
    // released, so that the next search can start.
    if (!session) {
        setBusy(false);
        co_return false;
    }
    // After a failure the unit found earlier stays in place. `ServiceJobController::runFind`
    // relies on this to keep its link.
    if (!failure) {
        m_lookup = found ? std::make_unique<EleWarrantyLookup>(*found) : nullptr;
        m_searched = true;
    }
    // Kept as what happened: the error line that stays follows a switch of language.
    setFailure(failure);
    setBusy(false);
    emit lookupChanged();
    co_return !failure && found;
}

// ---- ServiceJobController ----

namespace {

// Every job list shows the change, also when the sheet has closed meanwhile.
void eleJobsChanged()
{
    ElectronicsProviders::invalidateAll(u"service"_s);
}

} // namespace

ServiceJobController::ServiceJobController(QObject* parent) : FormController(parent), m_unit(this)
{
    m_receivedDate = eleToday();
    // The unit search has its own busy state, and the form's properties are announced through
    // `formChanged`, so the change is passed on. The language change is passed on likewise, since
    // texts such as `unitMessage` are built when read.
    connect(&m_unit, &FormController::busyChanged, this, &ServiceJobController::formChanged);
    connect(&Localization::instance(), &Localization::languageChanged, this, &ServiceJobController::formChanged);
}

// "Not found" is a normal answer and is worded here; a failed request shows the look-up's own
// error.
QString ServiceJobController::unitMessage() const
{
    if (m_unitNotFound)
        return t(u"ui_electronics_serials.not_found"_s);
    // The unit's own error, worded as it is read.
    return m_unitFailed ? m_unit.errorText() : QString();
}

// The latest date on offer is one day after the current business day: on 10 May it is 11 May.
QDate ServiceJobController::lastDate() const
{
    return BusinessDay::dayOf(Platform::clock().now()).addDays(1);
}

QDateTime ServiceJobController::receivedValue() const
{
    return BusinessDay::pickerValue(m_receivedDate);
}

void ServiceJobController::setReceivedValue(const QDateTime& day)
{
    // The day is taken in local time. At UTC+6, a value of 10 May 20:00 UTC becomes 11 May. An
    // invalid value leaves the date unchanged.
    if (day.isValid() && assignIfChanged(m_receivedDate, day.toLocalTime().date()))
        emit formChanged();
}

QDateTime ServiceJobController::firstValue() const
{
    return BusinessDay::pickerValue(firstDate());
}

QDateTime ServiceJobController::lastValue() const
{
    return BusinessDay::pickerValue(lastDate());
}

QVariantList ServiceJobController::statuses() const
{
    QVariantList out;
    for (const QString& s : ElectronicsRules::serviceStatuses())
        out << QVariantMap{{u"value"_s, s}, {u"label"_s, ElectronicsRules::serviceStatusLabel(s)}};
    return out;
}

QString ServiceJobController::linkedLine() const
{
    // Both must hold: the look-up keeps its unit independently of the form's link flag.
    const EleWarrantyLookup* l = m_linked ? m_unit.lookup() : nullptr;
    if (!l)
        return {};
    return eleJoin({l->unit.productLabel, l->saleValue(u"customerName"_s).value_or(QString())});
}

QVariantMap ServiceJobController::linkedBadge() const
{
    const EleWarrantyLookup* l = m_linked ? m_unit.lookup() : nullptr;
    return l ? l->unit.warranty(eleToday()).badge() : QVariantMap{};
}

// Copies the found unit into the form, replacing the unit text, product label and warranty flag.
// Without a unit it drops the link and leaves those three fields as they are.
void ServiceJobController::link()
{
    const EleWarrantyLookup* l = m_unit.lookup();
    m_linked = l != nullptr;
    if (!l) {
        emit formChanged();
        return;
    }
    // The IMEI is preferred; a unit that has none is shown by its serial number.
    m_unitText = l->unit.imei.value_or(l->unit.serialNumber);
    m_productLabel = eleJoin({l->unit.productLabel, l->unit.serialNumber});
    // An unknown warranty counts as not under warranty.
    m_underWarranty = l->unit.warranty(eleToday()).inWarranty.value_or(false);
    emit formChanged();
}

// Takes over a unit already found on another screen without a second request. A look-up that holds
// no unit leaves the form untouched.
void ServiceJobController::prefillFrom(EleLookupController* lookup)
{
    if (!lookup || !lookup->lookup())
        return;
    m_unit.setLookup(lookup->lookup());
    link();
}

QCoro::Task<bool> ServiceJobController::runFind(QString text)
{
    // An empty argument means the text in the form's own unit field. An argument of spaces alone
    // does not fall back to it and ends the search.
    const QString q = (text.isEmpty() ? m_unitText : text).trimmed();
    if (q.isEmpty() || m_unit.busy())
        co_return false;
    QPointer guard{this};
    m_unitFailed = false;
    m_unitNotFound = false;
    emit formChanged();
    // Remembered because a failed request says nothing about the unit linked before; that link is
    // restored below.
    const bool had = m_linked;
    const ScopeTicket session;
    // The returned bool is not used, as false would not tell a failure from no match. The error
    // text is tested first, then `found()`.
    co_await m_unit.runFind(q);
    if (!guard)
        co_return false;
    if (!session) {
        emit formChanged();
        co_return false;
    }
    if (!m_unit.errorText().isEmpty()) {
        m_unitFailed = true;
        m_linked = had;
    } else if (!m_unit.found()) {
        // A search that did run and matched nothing ends the earlier link, so the job is not saved
        // with the ids of a different unit.
        m_linked = false;
        m_unitNotFound = true;
    } else {
        link();
    }
    emit formChanged();
    // Tells whether a unit is linked now, which after a failed request can be the earlier one.
    co_return m_linked;
}

bool ServiceJobController::readCharge(std::optional<double>& out)
{
    const bool read = eleReadOptionalAmount(m_charge, t(u"ui_electronics_serials.charge"_s), out, m_chargeError);
    // Sent for good and bad input alike, so the charge error both appears and clears.
    emit formChanged();
    return read;
}

QCoro::Task<bool> ServiceJobController::runCreate()
{
    if (busy() || refuseWithout(eleJobKey))
        co_return false;
    if (m_issue.trimmed().isEmpty()) {
        showError(t(u"ui_electronics_serials.issue_required"_s));
        co_return false;
    }
    ElectronicsRepository::NewJob job;
    if (!readCharge(job.charge))
        co_return false;
    job.issue = m_issue;
    job.receivedDate = m_receivedDate.toString(u"yyyy-MM-dd"_s);
    job.isWarranty = m_underWarranty;
    // Serial, sale and customer ids go along only for a linked unit. A job for an item that was
    // not looked up is created without them, with the typed product label.
    if (const EleWarrantyLookup* l = m_linked ? m_unit.lookup() : nullptr) {
        job.serialId = eleNonEmpty(l->unit.id);
        job.saleId = l->unit.saleId;
        job.customerId = l->saleValue(u"customer_id"_s, u"customerId"_s);
    }
    job.productLabel = m_productLabel;
    job.technician = m_technician;
    job.notes = m_notes;
    // The job is captured by value, so later changes to the form do not reach the request.
    co_return co_await runWrite([job] { return ElectronicsRepository::instance().createServiceJob(job); },
        {.success = t(u"ui_electronics_serials.job_created"_s), .afterSuccess = eleJobsChanged, .saved = QVariant()});
}

// Loads an existing job into the form; call it before `runUpdate`, which takes the id and the
// delivery state from `m_job`.
void ServiceJobController::startUpdate(const QVariantMap& job)
{
    m_job = job;
    const QString status = job.value(u"status"_s).toString();
    // A status outside the known list falls back to "open", so the form holds one of the offered
    // choices.
    m_status = ElectronicsRules::serviceStatuses().contains(status) ? status : u"open"_s;
    const double charge = job.value(u"charge"_s).toDouble();
    // A stored 850.50 is shown as "851"; zero or less gives an empty field.
    m_charge = charge > 0 ? QString::number(qint64(Rounding::halfAway(charge, 0))) : QString();
    // The text as first shown, against which `runUpdate` decides whether the charge was edited.
    m_loadedCharge = m_charge;
    m_technician = job.value(u"technician"_s).toString();
    emit formChanged();
}

QCoro::Task<bool> ServiceJobController::runUpdate()
{
    if (busy() || refuseWithout(eleJobKey))
        co_return false;
    std::optional<double> charge;
    if (!readCharge(charge))
        co_return false;
    // The field shows the stored charge rounded to the taka: left as it was, the stored
    // figure (850.50, say) is not overwritten with the rounded one.
    if (m_charge.trimmed() == m_loadedCharge)
        charge.reset();
    const QString id = m_job.value(u"id"_s).toString();
    std::optional<QString> delivered;
    // Today's date is set only when the job is saved as delivered and has no delivery date yet.
    // Saving a delivered job again passes none, so the first date is not replaced.
    if (m_status == u"delivered" && !m_job.value(u"hasDelivered"_s).toBool())
        delivered = eleToday().toString(u"yyyy-MM-dd"_s);
    co_return co_await runWrite(
        [id, charge, delivered, status = m_status, technician = m_technician] {
            return ElectronicsRepository::instance().updateServiceJob(id, charge, delivered, status, technician);
        },
        {.success = t(u"ui_electronics_serials.saved"_s), .afterSuccess = eleJobsChanged, .saved = QVariant(id)});
}

} // namespace brovan
