/*
 * Works out the day-end figures for two report screens and puts them into words. The full screen
 * feeds ZReportFigures::of with the server report it holds, if any, and the day's local invoices;
 * finished loads and changes of the local watch compute the figures again, and the texts, rows and
 * printable document all read that one result. The counter's screen shows only what the server
 * answered. Both send their requests through runLoad with a LoadSlot of their own, and both fetch
 * again when the database epoch advances.
 */
#include "features/sales/providers/z_report_controller.h"

#include "core/database/db_epoch.h"
#include "core/network/api_client.h"
#include "core/network/api_error.h"
#include "core/l10n/localization.h"
#include "core/network/json_read.h"
#include "core/utils/fmt.h"
#include "core/utils/fx.h"
#include "core/utils/rounding.h"
#include "features/accounting/domain/party_dues.h"
#include "features/sales/providers/invoice_providers.h"
#include "platform/platform.h"
#include "core/utils/business_day.h"

#include <QUrlQuery>

#include <algorithm>
#include <iterator>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

QString ZReportFigures::methodLabel(const QString& key)
{
    // A new method needs its key in this list as well as its translation; without the entry the
    // raw key is shown.
    static const QStringList known{u"cash"_s, u"bkash"_s, u"nagad"_s, u"rocket"_s, u"card"_s, u"bank_transfer"_s,
        u"cheque"_s};
    return known.contains(key) ? Localization::instance().t(u"auto.payment_method_"_s + key) : key;
}

ZReportFigures ZReportFigures::of(const std::optional<QJsonObject>& server, const std::vector<Invoice>& local)
{
    ZReportFigures f;
    // Filtered once for two uses: the totals and the rows below each fall back to these invoices
    // on their own.
    std::vector<Invoice> live;
    std::copy_if(local.begin(), local.end(), std::back_inserter(live),
        [](const Invoice& i) { return isLiveDocStatus(i.status); });
    if (server) {
        f.totalSales = JsonRead::number(server->value(u"totalSales"_s));
        f.totalPaid = JsonRead::number(server->value(u"totalPaid"_s));
        // Read leniently: a count sent as 3.0 or "3" still counts; one past the type is
        // held at its end (a plain cast of it would be undefined).
        f.invoiceCount = Rounding::truncated(JsonRead::number(server->value(u"invoiceCount"_s)));
        // A breakdown that is missing or no object leaves the list empty, as it also stays when
        // the figures come from local invoices.
        const QJsonValue breakdown = server->value(u"paymentBreakdown"_s);
        if (breakdown.isObject()) {
            const QJsonObject b = breakdown.toObject();
            for (auto it = b.begin(); it != b.end(); ++it)
                f.breakdown.append({it.key(), JsonRead::number(it.value())});
        }
    } else {
        // Only live documents count, as the server's report and the sales report leave
        // out drafts and voided invoices: the day's figures do not change with the network.
        // A sale that came back whole brought nothing in: it shows, as returned, but
        // adds nothing.
        for (const Invoice& i : live) {
            if (i.status.compare(u"returned"_s, Qt::CaseInsensitive) == 0)
                continue;
            f.totalSales += InvoiceFx::grandTotalBase(i);
            f.totalPaid += InvoiceFx::paidAmountBase(i);
            ++f.invoiceCount;
        }
    }
    // Decided apart from the totals: a server report without a rows array keeps its own totals,
    // while the lines are taken from the local invoices.
    const QJsonValue rows = server ? server->value(u"rows"_s) : QJsonValue();
    if (rows.isArray()) {
        for (const QJsonValue& v : rows.toArray()) {
            if (!v.isObject())
                continue;
            const QJsonObject r = v.toObject();
            const QJsonValue name = r.value(u"customerName"_s);
            const QJsonValue number = r.value(u"invoiceNumber"_s);
            // Null and missing values become an empty string before textForm is asked; an empty
            // customer is later shown under the walk-in label.
            f.lines.push_back({number.isNull() || number.isUndefined() ? QString() : JsonRead::textForm(number),
                name.isNull() || name.isUndefined() ? QString() : JsonRead::textForm(name),
                JsonRead::number(r.value(u"totalAmount"_s)), JsonRead::number(r.value(u"paidAmount"_s)),
                JsonRead::number(r.value(u"returnedAmount"_s)),
                r.value(u"status"_s).toString().compare(u"returned"_s, Qt::CaseInsensitive) == 0});
        }
    } else {
        for (const Invoice& i : live) {
            const bool returned = i.status.compare(u"returned"_s, Qt::CaseInsensitive) == 0;
            // A whole return of 500 is listed with total 500, paid 0 and returned 500. The dash
            // stands in the customer's place and is not empty, so a local line never gets the
            // walk-in label.
            f.lines.push_back({i.invoiceNumber, u"—"_s, InvoiceFx::grandTotalBase(i), returned ? 0.0 : InvoiceFx::paidAmountBase(i),
                returned ? InvoiceFx::grandTotalBase(i) : 0.0, returned});
        }
    }
    return f;
}

QString ZReportController::dateText() const
{
    return Fmt::date(m_day);
}

QString CounterZReportController::dayText() const
{
    return Fmt::date(m_day);
}

ReportDoc ZReportFigures::document(const QString& dateText, bool offline) const
{
    auto& l10n = Localization::instance();
    ReportDoc d;
    d.title = l10n.t(u"auto.z_report_day_end"_s);
    d.subtitle = offline ? dateText + u" · "_s + l10n.t(u"auto.offline_z_report_notice"_s) : dateText;
    d.columns = {l10n.t(u"auto.invoice_no"_s), l10n.t(u"auto.customer"_s), l10n.t(u"auto.grand_total"_s),
        l10n.t(u"finance.paid"_s)};
    // Walk-in and returned are worded here just as in ZReportController::lines; a change to one
    // belongs in the other, or paper and screen differ.
    for (const Line& l : lines)
        d.rows.append({l.invoiceNumber,
            (l.customer.isEmpty() ? l10n.t(u"auto.walk_in"_s) : l.customer)
                + (l.returnedWhole ? u" · "_s + l10n.t(u"auto.status_returned"_s) : QString()),
            Fmt::money(l.total), Fmt::money(l.paid)});
    // Due is taken from the two totals, not added up from the lines: sales of 1000 with 800 paid
    // give 200. receivedDueText does the same subtraction and has to stay in step.
    d.summary = {{l10n.t(u"auto.total_sales"_s), Fmt::money(totalSales)}, {l10n.t(u"finance.paid"_s), Fmt::money(totalPaid)},
        {l10n.t(u"finance.due"_s), Fmt::money(totalSales - totalPaid)}};
    for (const auto& [method, amount] : breakdown)
        d.summary.append({methodLabel(method), Fmt::money(amount)});
    return d;
}

// The day is set once, from the clock at creation. It then changes only through pickDay, so a
// screen left open into the next day, or through a change of database, keeps its day.
ZReportController::ZReportController(QObject* parent) : FormController(parent), m_day(BusinessDay::dayOf(Platform::clock().now()))
{
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        watchDay();
        load();
    });
    watchDay();
    load();
}

void ZReportController::watchDay()
{
    // Without this, an earlier query that lives on would keep its connection, and going back and
    // forth between days would run recompute several times for one change. On the first call the
    // connection is empty and this does nothing.
    disconnect(m_localConnection);
    m_local = InvoiceProviders::invoicesOnDayProvider(BusinessDay::startOf(m_day));
    if (m_local)
        m_localConnection = connect(m_local, &LiveQueryBase::changed, this, &ZReportController::recompute);
    // A query that is ready already may have no change left to tell, so the figures are computed
    // once here.
    recompute();
}

// For changes outside a load. The store step of loadNow calls computeFigures alone and leaves the
// signal to its own changed callback.
void ZReportController::recompute()
{
    computeFigures();
    emit changed();
}

void ZReportController::computeFigures()
{
    static const std::vector<Invoice> none;
    // A watch that is gone or has not answered yet counts as a day without invoices; with no
    // server report either, the totals are zero and there are no lines.
    const std::vector<Invoice>& local = m_local && m_local->isReady() ? m_local->value() : none;
    m_figures = ZReportFigures::of(m_server, local);
}

void ZReportController::pickDay(const QDateTime& picked)
{
    const QDate day = BusinessDay::dayOf(picked);
    // An invalid date is ignored. Picking the day already shown goes through, unlike at the
    // counter, and so loads it again.
    if (!day.isValid())
        return;
    m_day = day;
    emit dayChanged();
    watchDay();
    load();
}

void ZReportController::load()
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited. Code that needs the end of the load awaits loadNow itself.
    loadNow();
}

QCoro::Task<> ZReportController::loadNow()
{
    m_offline = false;
    QUrlQuery query;
    query.addQueryItem(u"date"_s, Fmt::isoDate(m_day));
    // Carries the answer from fetch to store. It lives in this coroutine's frame, across the
    // suspension, and each call has its own, so overlapping loads do not write into each other's
    // answer.
    std::optional<QJsonObject> report;
    // A newer load started meanwhile decides; a failed one leaves the day to the
    // invoices kept here.
    co_await runLoad(this, &m_load,
        {.fetch = [query, &report]() -> QCoro::Task<> {
             const ApiResponse response = co_await ApiClient::instance().getData(u"/sales/pos/z-report"_s, query);
             QJsonValue payload = ApiClient::unwrap(response);
             // Opens one more level when the unwrapped object holds another object under data; a
             // report without one is taken as it is.
             if (payload.isObject() && payload.toObject().value(u"data"_s).isObject())
                 payload = payload.toObject().value(u"data"_s);
             if (payload.isObject())
                 report = payload.toObject();
         },
            .store =
                [this, &report](bool ok) {
                    // A failed load also drops the report held before, so the figures come from
                    // the local invoices, as the offline mark set next says.
                    m_server = ok ? report : std::nullopt;
                    m_offline = !ok;
                    computeFigures();
                },
            .changed = [this] { emit changed(); }});
}

QString ZReportController::totalSalesText() const
{
    return Fmt::money(m_figures.totalSales);
}

QString ZReportController::countText() const
{
    return t(u"auto.invoice_count_short"_s, {{u"count"_s, Fmt::count(double(m_figures.invoiceCount))}});
}

QString ZReportController::receivedDueText() const
{
    // To the paisa, as the sales report and the printed report give them: one figure,
    // one rounding.
    return t(u"auto.received_and_due"_s, {{u"received"_s, Fmt::amount(m_figures.totalPaid)},
                                            {u"due"_s, Fmt::amount(m_figures.totalSales - m_figures.totalPaid)}});
}

QVariantList ZReportController::breakdown() const
{
    QVariantList out;
    for (const auto& [method, amount] : m_figures.breakdown)
        out.append(QVariantMap{{u"label"_s, ZReportFigures::methodLabel(method)}, {u"amountText"_s, Fmt::money(amount)}});
    return out;
}

QVariantList ZReportController::lines() const
{
    QVariantList out;
    for (const auto& l : m_figures.lines) {
        // More than a paisa short, counted in paisa: the dust of the subtraction
        // (100.01 - 100 lies a little above 0.01) decides nothing.
        const double due = Rounding::halfUp(l.due());
        // A total of 500 with 100 returned and 300 paid leaves 100 due and shows the text; 500
        // with 520 paid comes to -20 and leaves it empty.
        out.append(QVariantMap{{u"title"_s, l.invoiceNumber + u" · "_s + (l.customer.isEmpty() ? t(u"auto.walk_in"_s) : l.customer)
                                    + (l.returnedWhole ? u" · "_s + t(u"auto.status_returned"_s) : QString())},
            {u"totalText"_s, Fmt::money(l.total)},
            {u"dueText"_s, due > 0.01 ? t(u"auto.due_short_amount"_s, {{u"amount"_s, Fmt::amount(due)}}) : QString()}});
    }
    return out;
}

QVariantMap ZReportController::document() const
{
    return reportDocVariant(m_figures.document(dateText(), m_offline));
}

CounterZReportController::CounterZReportController(QObject* parent)
    : FormController(parent), m_day(BusinessDay::dayOf(Platform::clock().now()))
{
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] { fetchNow(); });
    fetchNow();
}

void CounterZReportController::pickDay(const QDateTime& picked)
{
    const QDate day = BusinessDay::dayOf(picked);
    // The day already shown is not fetched again.
    if (!day.isValid() || day == m_day)
        return;
    // No signal is sent here: the day shares changed with the figures, and fetchNow's callback
    // tells it.
    m_day = day;
    fetchNow();
}

QCoro::Task<> CounterZReportController::fetchNow()
{
    // Dropped before the request, so the figures of the day or company just left do not stand
    // under the new one. With no report empty() is false, so a running or failed load does not
    // pass for a day without sales.
    m_report.reset();
    std::optional<ZReport> report;
    // The day goes into fetch as text, by value: another day picked while the request runs does
    // not alter it.
    co_await runLoad(this, &m_load,
        {.fetch = [day = m_day.toString(u"yyyy-MM-dd"_s), &report]() -> QCoro::Task<> {
             report = co_await posOnlineRepositoryProvider().fetchZReport(day);
         },
            .wordError = [](std::exception_ptr failure) {
                return t(u"ui_sales.error_x"_s, {{u"error"_s, failureText(failure)}});
            },
            // A report answered while the company's file was put away (a switch, a reset)
            // is the company's that was left: none is shown until the next one's comes.
            .store = [this, &report](bool ok) { m_report = ok ? std::move(report) : std::nullopt; },
            .changed = [this] { emit changed(); }});
}

QString CounterZReportController::countText() const
{
    // Without a report the text is empty rather than a zero, which would read as a real figure;
    // the other totals do the same.
    return m_report ? Fmt::count(double(m_report->invoiceCount)) : QString();
}

QString CounterZReportController::totalSalesText() const
{
    return m_report ? Fmt::money(m_report->totalSales) : QString();
}

QString CounterZReportController::totalPaidText() const
{
    return m_report ? Fmt::money(m_report->totalPaid) : QString();
}

QString CounterZReportController::totalVatText() const
{
    return m_report ? Fmt::money(m_report->totalVat) : QString();
}

QVariantList CounterZReportController::breakdown() const
{
    QVariantList out;
    if (m_report)
        for (const auto& [method, amount] : m_report->paymentBreakdown)
            out.append(QVariantMap{{u"method"_s, method}, {u"label"_s, ZReportFigures::methodLabel(method)},
                {u"amountText"_s, Fmt::money(amount)}});
    return out;
}

QVariantList CounterZReportController::rows() const
{
    // Stays empty without a report. The status is compared without regard to case, and any status
    // other than returned gives an empty returnedText.
    QVariantList out;
    if (m_report)
        for (const ZReportRow& r : m_report->rows)
            out.append(QVariantMap{{u"invoiceNumber"_s, r.invoiceNumber}, {u"customerName"_s, r.customerName.isEmpty() ? Localization::instance().t(u"auto.walk_in"_s) : r.customerName},
                {u"returnedText"_s, r.status.compare(u"returned"_s, Qt::CaseInsensitive) == 0 ? t(u"auto.status_returned"_s) : QString()},
                {u"totalText"_s, Fmt::money(r.totalAmount)}});
    return out;
}

} // namespace brovan
