/*
 * Feeds a list of recurring invoice templates and a form that creates new ones. For the list, each
 * record from the repository stream passes through templateRow to become the map a row shows,
 * while toggling and deleting write through the same repository and ask for a sync. The form
 * gathers its choices in members, and saveAsync checks them, copies them into one NewTemplate and
 * hands that to the repository once the amount is known. The plain toggle, deleteTemplate and save
 * start a coroutine and drop its result; a caller that needs the outcome awaits the Async form.
 */
#include "features/accounting/providers/recurring_invoice_controllers.h"

#include "core/access/access_control_provider.h"
#include "core/database/db_epoch.h"
#include "core/navigation/menu_registry.h"
#include "core/sync/status/sync_controller.h"
#include "core/sync/sync_provider.h"
#include "core/ui/row_write.h"
#include "core/utils/assign.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "platform/platform.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
const QString kCreate = u"accounting.invoice.create"_s;
const QString kDelete = u"accounting.invoice.delete"_s;
// Each code is also the tail of two translation keys, "auto.frequency_" in the list and "auto." in
// the form, so a new code needs both texts.
const QStringList kFrequencies{u"daily"_s, u"weekly"_s, u"monthly"_s, u"yearly"_s};

QVariantMap templateRow(const RecurringInvoice& r)
{
    return {{u"id"_s, r.id}, {u"name"_s, r.name}, {u"subtitle"_s, RecurringInvoiceListController::subtitle(r)},
        {u"active"_s, r.isActive}, {u"synced"_s, r.isSynced}};
}
} // namespace

RecurringInvoiceListController::RecurringInvoiceListController(QObject* parent)
    : StreamRowsController(parent, RecurringInvoiceProviders::recurringInvoicesStreamProvider(), templateRow,
          RecurringInvoiceProviders::invalidateRecurringInvoicesStream)
{
}

bool RecurringInvoiceListController::canCreate() const
{
    return AccessControlProvider::instance().can(kCreate);
}

bool RecurringInvoiceListController::canDelete() const
{
    return AccessControlProvider::instance().can(kDelete);
}

// A code outside kFrequencies is shown as it stands, so no translation key is built from an
// unknown value.
QString RecurringInvoiceListController::frequencyLabel(const QString& frequency)
{
    return kFrequencies.contains(frequency) ? t(u"auto.frequency_"_s + frequency) : frequency;
}

QString RecurringInvoiceListController::subtitle(const RecurringInvoice& row)
{
    QString s = frequencyLabel(row.frequency) + u" • "_s + Fmt::money(row.amount);
    // Only a monthly template names its day: one for day 5 reads as label, amount and day text, a
    // weekly one stops after the amount.
    if (row.frequency == u"monthly"_s)
        s += u" • "_s + t(u"auto.on_day_of_month"_s, {{u"day"_s, Fmt::localiseDigits(QString::number(row.dayOfMonth))}});
    return s;
}

QVariantMap RecurringInvoiceListController::newTemplateScreen() const
{
    return ScreenResolver::instance().resolve(ScreenSpec{u"CreateRecurringInvoiceScreen"_s, {}},
        t(u"auto.new_recurring_invoice"_s), t(u"auto.new_recurring_invoice"_s));
}

void RecurringInvoiceListController::toggle(qint64 id)
{
    toggleAsync(id);
}

// Switching a template on or off needs the create right; there is no separate one for it.
QCoro::Task<bool> RecurringInvoiceListController::toggleAsync(qint64 id)
{
    if (refuseWithout(kCreate))
        co_return false;
    co_return co_await writeFromRow(this, u"ui_recurring.toggle_failed"_s, [id]() -> QCoro::Task<> {
        co_await RecurringInvoiceProviders::recurringInvoiceRepositoryProvider().toggleActive(id);
        // Reached only when toggleActive has finished without throwing, so a failed toggle asks
        // for no sync.
        syncControllerProvider().syncNowFromView();
    });
}

void RecurringInvoiceListController::deleteTemplate(qint64 id)
{
    // The delete starts only if takeDeletePick accepts the id. deleteTemplateAsync does not ask
    // this itself, so calling it directly skips the step.
    if (takeDeletePick(id))
        deleteTemplateAsync(id);
}

QCoro::Task<bool> RecurringInvoiceListController::deleteTemplateAsync(qint64 id)
{
    if (busy())
        co_return false;
    if (refuseWithout(kDelete))
        co_return false;
    co_return co_await runWrite([id] { return RecurringInvoiceProviders::recurringInvoiceRepositoryProvider().remove(id); },
        {.syncNow = true, .failureKey = u"ui_recurring.delete_failed"_s});
}

RecurringInvoiceFormController::RecurringInvoiceFormController(QObject* parent) : AmountFormController(parent)
{
    m_start = Platform::clock().now();
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this,
        &RecurringInvoiceFormController::accessChanged);
    // The customer is a local id, which names another customer (or none) in another
    // company's file, or in this one emptied and pulled again: the choice goes, so no
    // press bills whoever carries that id there.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        // 0 stands for no customer: saveAsync refuses it and asks for a choice.
        m_customerId = 0;
        emit choiceChanged();
    });
}

bool RecurringInvoiceFormController::canCreate() const
{
    return AccessControlProvider::instance().can(kCreate);
}

void RecurringInvoiceFormController::setCustomerId(qint64 id)
{
    if (assignIfChanged(m_customerId, id))
        emit choiceChanged();
}

// An invalid date is ignored and the earlier start stays, beginning with the clock's time set in
// the constructor.
void RecurringInvoiceFormController::setStartDate(const QDateTime& d)
{
    if (!d.isValid())
        return;
    m_start = d;
    emit choiceChanged();
}

void RecurringInvoiceFormController::setEndDate(const QDateTime& d)
{
    if (!d.isValid())
        return;
    m_end = d;
    emit choiceChanged();
}

QVariantList RecurringInvoiceFormController::frequencies() const
{
    QVariantList out;
    for (const QString& f : kFrequencies)
        out.append(QVariantMap{{u"code"_s, f}, {u"label"_s, t(u"auto."_s + f)}});
    return out;
}

QString RecurringInvoiceFormController::dayText(const QDateTime& at)
{
    return Fmt::date(at);
}

// Reads a whole number from typed text, or gives the fallback. With fallback 7, "15" gives 15,
// while "2.5" and text that is no number give 7.
int RecurringInvoiceFormController::wholeOr(const QString& text, int fallback)
{
    const auto v = readTypedNumber(text.trimmed());
    // The size limit must come before the cast, since converting a double that int cannot hold is
    // undefined; 1e9 fits a 32-bit int.
    if (!v || std::floor(*v) != *v || std::abs(*v) > 1e9)
        return fallback;
    return int(*v);
}

void RecurringInvoiceFormController::save()
{
    saveAsync();
}

QCoro::Task<bool> RecurringInvoiceFormController::saveAsync()
{
    if (busy())
        co_return false;
    const QString name = m_name.trimmed();
    if (name.isEmpty()) {
        showError(t(u"auto.enter_name_example_shop_rent"_s));
        co_return false;
    }
    if (m_customerId <= 0) {
        showError(t(u"auto.select_customer"_s));
        co_return false;
    }
    RecurringInvoiceRepository::NewTemplate tpl;
    tpl.name = name;
    tpl.contactId = m_customerId;
    tpl.frequency = m_frequency;
    tpl.dayOfMonth = wholeOr(m_dayOfMonth, 1);
    tpl.dueDays = wholeOr(m_dueDays, 7);
    tpl.startDate = m_start;
    tpl.endDate = m_end;
    tpl.description = m_description.trimmed();
    tpl.notes = m_notes.trimmed();
    tpl.autoSend = m_autoSend;
    // The lambda owns its copy of tpl, so edits to the form during the save do not reach it. It is
    // mutable because the amount is filled in only when saveWithAmount passes it.
    co_return co_await saveWithAmount(kCreate, u"auto.recurring_invoice_saved"_s, [tpl](double amount) mutable {
        tpl.amount = amount;
        return RecurringInvoiceProviders::recurringInvoiceRepositoryProvider().create(tpl);
    });
}

} // namespace brovan
