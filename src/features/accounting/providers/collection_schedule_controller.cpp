/*
 * Builds the list of customers to visit on a chosen weekday from the local contacts and invoices.
 * A change in either source, in the day or in the paid filter leads to rebuild, which computes the
 * whole schedule again and emits rowsChanged. The getters and row actions read that stored result,
 * so a row index is good only until the next rebuild. With the feature off no source is opened,
 * and the methods that need the contacts test for null.
 */
#include "features/accounting/providers/collection_schedule_controller.h"

#include "core/access/access_control_provider.h"
#include "core/l10n/localization.h"
#include "core/navigation/menu_registry.h"
#include "core/utils/assign.h"
#include "core/utils/fmt.h"
#include "core/utils/row_at.h"
#include "features/contacts/presentation/party_filter.h"
#include "features/dashboard/domain/today_collection.h"
#include "features/sales/providers/invoice_providers.h"
#include "platform/platform.h"
#include "core/utils/business_day.h"

#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
QString scheduleText(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}
// The tiers that carry a badge; any other value carries none.
QString scheduleTierBadge(const std::optional<QString>& tier)
{
    // An unknown tier stops here, as its key would have no text to show.
    static const QStringList kTiers{u"regular"_s, u"wholesale"_s, u"vip"_s};
    return tier && kTiers.contains(*tier) ? scheduleText(u"auto.tier_"_s + *tier) : QString();
}
QString scheduleDash(const std::optional<QString>& text)
{
    // Blank text counts as absent, but other text is returned untrimmed.
    return text && !text->trimmed().isEmpty() ? *text : u"—"_s;
}
} // namespace

CollectionScheduleController::CollectionScheduleController(QObject* parent) : QObject(parent), m_day(todayCode())
{
    // Off, the screen says so and reads nothing.
    m_featureOn = AccessControlProvider::instance().hasAddonFeature(u"wholesale.collectionSchedule"_s);
    if (!m_featureOn)
        return;
    m_contacts = new LiveContacts(ContactRepository::forCurrentDatabase(), [](const std::vector<Customer>&) { }, this);
    connect(m_contacts, &LiveContacts::changed, this, &CollectionScheduleController::rebuild);
    m_invoices = InvoiceProviders::invoicesStreamProvider();
    connect(m_invoices, &LiveQueryBase::changed, this, &CollectionScheduleController::rebuild);
    // Fills the schedule at once instead of waiting for the first signal from either source.
    rebuild();
}

QString CollectionScheduleController::todayCode()
{
    return collectionDayCodeOf(BusinessDay::dayOf(Platform::clock().now()));
}

void CollectionScheduleController::setDay(const QString& day)
{
    // An unknown code is refused and the current day stays, so m_day changes only to one of the
    // listed codes.
    if (day == m_day || !collectionDayCodes().contains(day))
        return;
    m_day = day;
    // Sent before the rebuild, so a handler of dayChanged still sees the previous day's rows. The
    // chips' selected mark follows with rowsChanged.
    emit dayChanged();
    rebuild();
}

void CollectionScheduleController::setIncludePaid(bool on)
{
    if (!assignIfChanged(m_includePaid, on))
        return;
    emit dayChanged();
    rebuild();
}

void CollectionScheduleController::rebuild()
{
    if (!m_contacts)
        return;
    // Invoices not yet loaded count as none.
    static const std::vector<Invoice> kNone;
    // When the invoices arrive, their changed signal runs this again, so figures computed without
    // them are replaced.
    const auto& invoices = m_invoices && m_invoices->isReady() ? m_invoices->value() : kNone;
    m_schedule = collectionSchedule(m_contacts->rows(), invoices, m_day, m_includePaid);
    // row() is a plain call with no notify signal, so a binding that also reads revision is
    // evaluated again after each rebuild.
    ++m_revision;
    emit rowsChanged();
}

QVariantList CollectionScheduleController::chips() const
{
    // Read once, so that no two chips are marked as today if midnight passes during the loop.
    const QString today = todayCode();
    QVariantList out;
    for (const QString& code : collectionDayCodes()) {
        const QString shortLabel = scheduleText(u"auto.day_short_"_s + code);
        const bool isToday = code == today;
        out.append(QVariantMap{{u"code"_s, code},
            {u"label"_s, isToday ? scheduleText(u"auto.day_today_suffix"_s, {{u"day"_s, shortLabel}}) : shortLabel},
            {u"today"_s, isToday}, {u"selected"_s, code == m_day}});
    }
    return out;
}

QString CollectionScheduleController::totalText() const
{
    return Fmt::money(m_schedule.total);
}

bool CollectionScheduleController::loading() const
{
    // An error ends the loading state even if no rows have come.
    return m_contacts && m_contacts->loading() && m_contacts->error().isEmpty();
}

QString CollectionScheduleController::loadError() const
{
    return m_contacts ? m_contacts->error() : QString();
}

QVariantMap CollectionScheduleController::row(int index) const
{
    const CollectionRow* r = rowAt(m_schedule.rows, index);
    if (!r)
        return {};
    // The same test as in call(), so hasPhone is true exactly for the rows where a call is placed.
    const bool hasPhone = r->customer.phone && !r->customer.phone->trimmed().isEmpty();
    return {{u"id"_s, r->customer.id}, {u"name"_s, r->customer.name}, {u"badge"_s, scheduleTierBadge(r->customer.tier)},
        {u"area"_s, scheduleDash(r->customer.areaZone)}, {u"phone"_s, scheduleDash(r->customer.phone)}, {u"hasPhone"_s, hasPhone},
        {u"due"_s, Fmt::money(r->due)}};
}

void CollectionScheduleController::call(int index) const
{
    const CollectionRow* r = rowAt(m_schedule.rows, index);
    if (!r)
        return;
    const auto& phone = r->customer.phone;
    // Only the outer spaces go: " 12 34 " becomes "tel:12 34".
    if (phone && !phone->trimmed().isEmpty())
        Platform::urlLauncher().open(QUrl(u"tel:"_s + phone->trimmed()));
}

QVariantMap CollectionScheduleController::profileScreen(int index) const
{
    const CollectionRow* r = rowAt(m_schedule.rows, index);
    if (!r)
        return {};
    const Customer& c = r->customer;
    // The page receives the customer's fields as a map made now, so a later rebuild does not
    // change what it was given.
    return ScreenResolver::instance().resolve(
        ScreenSpec{u"CustomerProfileScreen"_s, {{u"contact"_s, c.toJson().toVariantMap()}}}, c.name, c.name);
}

void CollectionScheduleController::retry()
{
    if (m_contacts)
        m_contacts->retry();
}

} // namespace brovan
