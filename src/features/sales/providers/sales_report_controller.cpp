/*
 * Turns the local invoices into sales figures for a period and offers them as screen texts, rows
 * and a report document. A change of the invoice stream, a new period and the midnight timer all
 * lead to recompute, which builds the figures anew from the whole list, sets the timer again and
 * emits changed. A new database epoch goes through watch first, which binds to the stream again.
 */
#include "features/sales/providers/sales_report_controller.h"

#include "core/utils/assign.h"
#include "core/database/db_epoch.h"
#include "core/export/export_menu_controller.h"
#include "core/export/report_exports.h"
#include "core/l10n/localization.h"
#include "core/utils/fmt.h"
#include "core/utils/fx.h"
#include "features/accounting/domain/party_dues.h"
#include "features/sales/providers/invoice_providers.h"
#include "platform/platform.h"
#include "core/utils/business_day.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

SalesReportFigures SalesReportFigures::of(const std::vector<Invoice>& invoices, const QString& period, const QDateTime& now)
{
    const QDate today = BusinessDay::dayOf(now);
    // Left empty there is no lower bound, which is how "all" and any unknown period work. With
    // "month" on 15 March it is the start of 1 March, and an invoice created at exactly that
    // moment still counts.
    std::optional<QDateTime> from;
    if (period == u"today"_s)
        from = BusinessDay::startOf(today);
    else if (period == u"month"_s)
        from = BusinessDay::startOf(QDate(today.year(), today.month(), 1));
    SalesReportFigures f;
    for (const Invoice& i : invoices) {
        if (!isLiveDocStatus(i.status) || (from && i.createdAt < *from))
            continue;
        f.rows.push_back(i);
        f.totalSales += InvoiceFx::grandTotalBase(i);
        f.paid += InvoiceFx::paidAmountBase(i);
        const QString status = i.status.toLower();
        // Each comparison adds 0 or 1. A row with some other status is in the totals but in none
        // of the three counts.
        f.paidCount += status == u"paid"_s;
        f.pendingCount += status == u"pending"_s;
        f.partialCount += status == u"partial"_s;
    }
    return f;
}

QString SalesReportFigures::periodLabelKey(const QString& period)
{
    return period == u"today"_s ? u"finance.today"_s : period == u"month"_s ? u"finance.this_month"_s : u"finance.all"_s;
}

QString SalesReportFigures::statusTone(const QString& status)
{
    const QString s = status.toLower();
    return s == u"paid"_s ? u"success"_s : s == u"partial"_s ? u"accent"_s : u"warning"_s;
}

ReportDoc SalesReportFigures::document(const QString& period) const
{
    auto& l10n = Localization::instance();
    ReportDoc d;
    d.title = l10n.t(u"auto.sales_report"_s);
    d.subtitle = l10n.t(periodLabelKey(period));
    d.columns = {l10n.t(u"auto.invoice_no"_s), l10n.t(u"auto.date"_s), l10n.t(u"auto.grand_total"_s),
        l10n.t(u"finance.paid"_s), l10n.t(u"auto.status"_s)};
    // Rows show each invoice in its own currency while the summary is in base currency, so with
    // mixed currencies the column does not add up to it.
    for (const Invoice& i : rows)
        d.rows.append({i.invoiceNumber, BusinessDay::dayOf(i.createdAt).toString(u"dd-MM-yyyy"_s), Fx::money(i.grandTotal, i.currency),
            Fx::money(i.paidAmount, i.currency), i.status});
    d.summary = {{l10n.t(u"finance.total_invoice_count"_s), QString::number(rows.size())},
        {l10n.t(u"auto.total_sales"_s), Fmt::money(totalSales)}, {l10n.t(u"finance.paid"_s), Fmt::money(paid)},
        {l10n.t(u"finance.due"_s), Fmt::money(totalSales - paid)}};
    return d;
}

SalesReportController::SalesReportController(QObject* parent) : FormController(parent)
{
    // Precise: a coarse timer may fire hours early on an interval of a day. One that
    // fires early anyway (the clock moved) finds the same day and is set again.
    m_midnight.setSingleShot(true);
    m_midnight.setTimerType(Qt::PreciseTimer);
    connect(&m_midnight, &QTimer::timeout, this, &SalesReportController::recompute);
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, &SalesReportController::watch);
    watch();
}

void SalesReportController::watch()
{
    // Cut first, so that a stream handed out a second time does not recompute twice per change. On
    // the first call the handle is empty and this does nothing.
    disconnect(m_sourceConnection);
    m_source = InvoiceProviders::invoicesStreamProvider();
    if (m_source) {
        m_sourceConnection = connect(m_source, &LiveQueryBase::changed, this, &SalesReportController::recompute);
        // An error leaves the figures as they are, so only the properties are read again.
        connect(m_source, &LiveQueryBase::errorChanged, this, &SalesReportController::changed, Qt::UniqueConnection);
    }
    recompute();
}

void SalesReportController::recompute()
{
    static const std::vector<Invoice> none;
    // Until the stream is ready the figures are taken over an empty list and show zero, not those
    // of an earlier stream.
    const std::vector<Invoice>& all = m_source && m_source->isReady() ? m_source->value() : none;
    m_figures = SalesReportFigures::of(all, m_period, Platform::clock().now());
    m_midnight.start(msecsToNextMidnight());
    emit changed();
}

// With midnight 60000 ms away this gives 60005. The lower bound keeps the wait positive if the
// clock has already reached the end of the day; the upper one cuts a longer wait, as on a day of
// 25 hours, and the recompute it causes sets the rest.
int SalesReportController::msecsToNextMidnight() const
{
    const QDateTime now = Platform::clock().now();
    const QDateTime next = BusinessDay::endOf(BusinessDay::dayOf(now));
    // A little past it, so the recompute sees the new day.
    return int(std::clamp<qint64>(now.msecsTo(next) + 5, 5, qint64(24) * 3600 * 1000 + 5));
}

void SalesReportController::setPeriod(const QString& period)
{
    if (assignIfChanged(m_period, period))
        recompute();
}

bool SalesReportController::loading() const
{
    // An error ends the loading state even though no value ever came; a missing source counts as
    // loading.
    return !m_source || (!m_source->isReady() && m_source->error().isEmpty());
}

QString SalesReportController::loadError() const
{
    return m_source ? m_source->error() : QString();
}

QString SalesReportController::totalSalesText() const
{
    return Fmt::money(m_figures.totalSales);
}

QString SalesReportController::paidText() const
{
    return Fmt::money(m_figures.paid);
}

QString SalesReportController::dueText() const
{
    return Fmt::money(m_figures.totalSales - m_figures.paid);
}

QVariantList SalesReportController::rows() const
{
    QVariantList out;
    for (const Invoice& i : m_figures.rows)
        out.append(QVariantMap{{u"number"_s, i.invoiceNumber}, {u"date"_s, Fmt::date(i.createdAt)},
            {u"totalText"_s, Fx::money(i.grandTotal, i.currency)}, {u"paidText"_s, Fx::money(i.paidAmount, i.currency)},
            {u"status"_s, i.status}, {u"tone"_s, SalesReportFigures::statusTone(i.status)}});
    return out;
}

QVariant SalesReportController::exportSpec() const
{
    // Built from the period and the clock at the time of reading, not from m_figures, unlike
    // document().
    return ReportExportsQml::wrap(ReportExports::salesPeriod(m_period, Platform::clock().now()));
}

QVariantMap SalesReportController::document() const
{
    return reportDocVariant(m_figures.document(m_period));
}

} // namespace brovan
