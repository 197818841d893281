/*
 * Loads two dated reports, the daily collection figures and the overdue list, and turns them into
 * texts for their screens. Choosing a day stores it and then calls reload(), which numbers the
 * load and starts a coroutine. When the answer comes, the coroutine checks that the controller
 * still exists and that number and day are still current, and only then stores the result and
 * emits `changed`. The daily texts are worked out when read, while the overdue rows are prepared
 * by rebuild(), which must run after each change of rows, date, search or language.
 */
#include "features/samity/providers/samity_report_controllers.h"

#include "core/export/export_runner.h"
#include "core/l10n/localization.h"
#include "core/utils/assign.h"
#include "core/utils/fmt.h"
#include "core/utils/rounding.h"
#include "features/samity/data/samity_reports.h"
#include "platform/platform.h"
#include "core/utils/business_day.h"

#include <QLocale>
#include <QPointer>
#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

void SamityDatedReport::setActive(bool on)
{
    if (!assignIfChanged(m_active, on))
        return;
    emit changed();
    // Each switch from off to on loads afresh. Switching off does not stop a load under way.
    if (on)
        reload();
}

// Both ends are included. The upper one comes from the subclass: today for the collection sheet,
// 365 days ahead for the overdue report.
bool SamityDatedReport::pickable(const QDate& day) const
{
    return day.isValid() && day >= QDate(2000, 1, 1) && day <= maximumDate();
}

void SamityDatedReport::pickDate(const QDate& day)
{
    if (!pickable(day))
        return;
    // Must come before reload(), which reads the day from the stored choice.
    choose(day);
    reload();
}

QString SamityDatedReport::source() const
{
    return ReportFreshness::sourceName(ReportSource(m_source));
}

// ---- daily collection sheet ----

SamityDailyCollectionController::SamityDailyCollectionController(QObject* parent)
    : SamityDatedReport(parent)
    , m_date(BusinessDay::dayOf(Platform::clock().now()))
{
    connect(&Localization::instance(), &Localization::languageChanged, this, &SamityDailyCollectionController::changed);
}

SamityDailyCollectionController::~SamityDailyCollectionController() = default;

QString SamityDailyCollectionController::dateText() const
{
    // The long date with Bengali month names in Bengali; in English, English ones (the
    // shared long form writes Bengali in both languages).
    if (Localization::instance().isBengali())
        return Fmt::dateLong(m_date.startOfDay());
    return QLocale(QLocale::English).toString(m_date, u"d MMMM yyyy"_s);
}

QDate SamityDailyCollectionController::maximumDate() const
{
    // Read from the clock on each call, so the limit moves on when the screen stays open into the
    // next business day.
    return BusinessDay::dayOf(Platform::clock().now());
}

QString SamityDailyCollectionController::netCashText() const
{
    // Without a sheet, before the first answer or after one that brought none, the figures show as
    // 0.
    return Fmt::money(m_sheet ? m_sheet->netCashIn : 0);
}

QString SamityDailyCollectionController::depositText() const
{
    return Fmt::money(m_sheet ? m_sheet->savingsDeposit : 0);
}

QString SamityDailyCollectionController::withdrawText() const
{
    // Always signed, also for 0: money going out of the till.
    return u"\u2212"_s + Fmt::money(m_sheet ? m_sheet->savingsWithdraw : 0);
}

QString SamityDailyCollectionController::loanText() const
{
    return Fmt::money(m_sheet ? m_sheet->loanCollected : 0);
}

QString SamityDailyCollectionController::penaltyText() const
{
    return Fmt::money(m_sheet ? m_sheet->penaltyCollected : 0);
}

void SamityDailyCollectionController::reload()
{
    m_loading = true;
    emit changed();
    // Two reloads for the same day get, say, numbers 3 and 4; the day alone could not tell them
    // apart, and only 4 is shown.
    runLoad(m_date, ++m_generation);
}

QCoro::Task<void> SamityDailyCollectionController::runLoad(QDate day, quint64 generation)
{
    // The controller may be destroyed while the load is awaited, so no member is touched before
    // this guard is tested.
    QPointer guard{this};
    auto [sheet, result] = co_await samityReportsRepository().topsheet(day);
    if (!guard)
        co_return;
    // Only the newest load, for the day still chosen, is shown.
    if (generation != m_generation || day != m_date)
        co_return;
    m_sheet = sheet ? std::make_unique<SamityTopsheet>(*sheet) : nullptr;
    keepFreshness(result);
    // Reached only by the current load. An overtaken one returns earlier and leaves the flag set
    // for its successor to clear.
    m_loading = false;
    emit changed();
}

// ---- overdue report ----

SamityOverdueController::SamityOverdueController(QObject* parent)
    : SamityDatedReport(parent)
    , m_asOf(Platform::clock().now())
    , m_report(std::make_unique<SamityListReport>())
{
    // The prepared rows contain translated and formatted texts, so announcing the change is not
    // enough here: they are built again in the new language.
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        rebuild();
        emit changed();
    });
}

SamityOverdueController::~SamityOverdueController() = default;

QString SamityOverdueController::asOfText() const
{
    return Fmt::date(m_asOf);
}

QDate SamityOverdueController::maximumDate() const
{
    return BusinessDay::dayOf(Platform::clock().now()).addDays(365);
}

void SamityOverdueController::setSearchText(const QString& text)
{
    if (!assignIfChanged(m_search, text))
        return;
    // Filters the rows already loaded; no new load is started.
    rebuild();
    emit changed();
}

bool SamityOverdueController::hasReport() const
{
    // Looks at the loaded rows, not the filtered ones, so a search without hits does not make the
    // report count as missing.
    return !m_loading && !m_report->rows.empty();
}

QString SamityOverdueController::totalText() const
{
    return Fmt::money(m_total);
}

// The order decides: nothing is said while loading or while rows show, then a search text gives
// "nomatch", and only without one does the source tell "failed" from "none".
QString SamityOverdueController::emptyKind() const
{
    if (m_loading || !m_shown.isEmpty())
        return {};
    if (!m_search.trimmed().isEmpty())
        return u"nomatch"_s;
    return m_report->source == ReportSource::None ? u"failed"_s : u"none"_s;
}

void SamityOverdueController::setAsOf(const QDateTime& t)
{
    m_asOf = t;
    // Days late are counted up to the as-of date, so the rows at hand must be worked out again.
    rebuild();
    emit changed();
}

void SamityOverdueController::reload()
{
    m_loading = true;
    // With the loading flag set this only empties the rows and the total, so the previous date's
    // figures do not stand under the new one.
    rebuild();
    emit changed();
    runLoad(m_asOf, ++m_generation);
}

QCoro::Task<void> SamityOverdueController::runLoad(QDateTime asOf, quint64 generation)
{
    QPointer guard{this};
    SamityListReport report = co_await samityReportsRepository().overdue(BusinessDay::dayOf(asOf));
    if (!guard)
        co_return;
    // An answer for an as-of date no longer chosen, or overtaken by a newer load, is
    // dropped: 1 March's rows never show under 2 March.
    if (generation != m_generation || asOf != m_asOf)
        co_return;
    *m_report = std::move(report);
    // Reads the stored report, because the local one has been moved from.
    keepFreshness(*m_report);
    // Must be cleared before rebuild(), which otherwise returns with an empty list.
    m_loading = false;
    rebuild();
    emit changed();
}

void SamityOverdueController::rebuild()
{
    m_shown.clear();
    m_total = 0;
    if (m_loading)
        return;
    const QString query = m_search.trimmed().toLower();
    const QString unknown = Localization::instance().t(u"ui_samity.common.member_unknown"_s);
    double sum = 0;
    for (const SamityOverdueRow& r : m_report->rows) {
        if (!query.isEmpty()) {
            // A row matches when the name, the code or the loan number contains the text, whatever
            // the case; a missing one counts as empty.
            const bool hit = r.memberName.value_or(QString()).toLower().contains(query)
                || r.memberCode.value_or(QString()).toLower().contains(query)
                || r.loanNo.value_or(QString()).toLower().contains(query);
            if (!hit)
                continue;
        }
        // Added after the filter, so the total covers just the rows shown.
        sum += r.outstanding;
        const int d = r.daysLate(m_asOf);
        QVariantMap m;
        m[u"member"_s] = r.memberName.value_or(unknown);
        m[u"loanNo"_s] = r.loanNo.value_or(u"—"_s);
        m[u"installment"_s] = QString::number(r.installmentNo);
        m[u"dueDate"_s] = r.dueDate ? Fmt::date(*r.dueDate) : u"—"_s;
        // A loan not yet late on the as-of date shows 0, never a negative count.
        m[u"daysLate"_s] = d < 1 ? u"0"_s : QString::number(d);
        // 30 days late is still "warning"; 31 is "destructive".
        m[u"tone"_s] = d <= 30 ? u"warning"_s : u"destructive"_s;
        m[u"due"_s] = Fmt::money(r.outstanding);
        m[u"paid"_s] = r.paidAmount > 0 ? Fmt::money(r.paidAmount) : u"—"_s;
        m_shown.append(m);
    }
    // Rounded once over the sum, so rounding differences of single rows do not add up.
    m_total = Rounding::halfUp(sum, 2);
}

void SamityOverdueController::sharePdf()
{
    // One share at a time: runShare() sets the flag before it first suspends, so a second tap
    // already finds it set.
    if (m_sharing)
        return;
    // Only the day is passed on, so the search text does not narrow the shared report.
    runShare(BusinessDay::dayOf(m_asOf));
}

QCoro::Task<void> SamityOverdueController::runShare(QDate asOf)
{
    QPointer guard{this};
    m_sharing = true;
    emit changed();
    // The runner shows progress and the outcome (the saved path, or the ready message
    // of the failure such as "ui_samity.error.empty_file"); it never raises.
    co_await runExport([asOf]() { return samityPdfApi().shareOverdueReport(asOf); });
    if (!guard)
        co_return;
    m_sharing = false;
    emit changed();
}

} // namespace brovan
