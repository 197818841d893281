/*
 * Loads one financial report at a time for a view and turns its figures into a shareable document.
 * The kind and arguments set on the controller are queued into a single key, the builder hands
 * that key to run(), and run() answers from the local database, the server or a stored copy as one
 * map of source, figures and request path. The property getters read that map only once the load
 * is done. document() and the PDF methods work from the figures already loaded, so what is shared
 * matches what is shown. Work that waits looks again at the session or the controller before it
 * touches either.
 */
#include "features/accounting/providers/report_controller.h"

#include "core/database/database_provider.h"
#include "core/database/scope_ticket.h"
#include "core/export/export_runner.h"
#include "core/export/report_doc.h"
#include "core/export/report_exporter.h"
#include "core/l10n/localization.h"
#include "core/l10n/page_name.h"
#include "core/l10n/status_labels.h"
#include "core/ui/cached_future_builder.h"
#include "core/utils/assign.h"
#include "core/utils/fmt.h"
#include "features/accounting/data/accounting_repository.h"
#include "features/accounting/data/expense_repository.h"
#include "features/accounting/data/report_fetch.h"
#include "features/accounting/data/vat_form_pdf.h"
#include "features/accounting/domain/account_label.h"
#include "features/accounting/domain/report_figures.h"
#include "core/utils/business_day.h"

#include <QCoroFuture>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace report_controller {

// Takes the day as "yyyy-MM-dd" text or as a date value in the variant. A missing name, other text
// or an impossible day such as "2024-02-30" gives an invalid date and so the fallback, which means
// a mistyped argument changes the period without an error.
QDate rcDateArg(const QVariantMap& a, const QString& name, const QDate& fallback)
{
    const QVariant v = a.value(name);
    QDate d = v.typeId() == QMetaType::QString ? QDate::fromString(v.toString(), u"yyyy-MM-dd"_s) : v.toDate();
    return d.isValid() ? d : fallback;
}

QDate rcToday() { return BusinessDay::today(); }

QString rcTr(const QString& key, const QVariantMap& args = {}) { return Localization::instance().t(key, args); }

// The map that the property getters read, so its key names must match theirs. A call with hasData
// false still carries the source and path of the attempt, which lets the view tell an empty answer
// from a load that has not finished.
QVariantMap rcAnswer(const ReportResult& r, const QVariantMap& figures, const QString& path, bool hasData = true)
{
    return {{u"source"_s, ReportFreshness::sourceName(r.source)},
        {u"cachedAt"_s, r.cachedAt ? QVariant(*r.cachedAt) : QVariant()}, {u"hasData"_s, hasData},
        {u"figures"_s, figures}, {u"path"_s, path}};
}

// Figures from this device's ledger, used when the server report brought no data. The source is
// "none" while hasData stays true, so the figures are shown and can be told apart from a live
// answer. No path is set, so requestPath() is empty.
QVariantMap rcLocal(const QVariantMap& figures)
{
    return {{u"source"_s, u"none"_s}, {u"cachedAt"_s, QVariant()}, {u"hasData"_s, true}, {u"figures"_s, figures}};
}

// A report read from this device's books alone: live, with no server behind it.
QVariantMap rcLive(const QVariantMap& figures)
{
    return {{u"source"_s, u"live"_s}, {u"hasData"_s, true}, {u"figures"_s, figures}};
}

// The period a report asks for: its "from" and "to" days, this month so far by default.
std::pair<QDate, QDate> rcPeriod(const QVariantMap& a)
{
    // Today is read once, so both defaults come from the same day even around midnight. On
    // 2024-05-17 with no arguments the period is 2024-05-01 to 2024-05-17; with only "from" given,
    // the end is still today.
    const QDate today = rcToday();
    return {rcDateArg(a, u"from"_s, QDate(today.year(), today.month(), 1)), rcDateArg(a, u"to"_s, today)};
}

// A document's figure: rounded as the screens round it (2.675 is 2.68 on both).
QString rcTwo(double v) { return Fmt::fixed(v); }

// A document row: the figures' values under these keys, as texts, in the keys' order.
QStringList rcStrings(const QVariantMap& row, const QStringList& keys)
{
    // A missing key adds an empty text instead of being left out, so the list is as long as the
    // keys and each value stays under its header. Callers rely on this when they change a cell by
    // its index.
    QStringList out;
    for (const QString& k : keys)
        out << row.value(k).toString();
    return out;
}

// A report the server answers: how it is asked for, and how its answer reads. The
// trial balance, the profit and loss and the cash book read no answer here: without one
// they fall back on this device's ledger, so run() reads them itself.
struct ServerReport {
    QStringView kind;
    ReportFigures::Request (*request)(const QVariantMap& a, const QDate& from, const QDate& to);
    // Null for the kinds that run() reads itself, so a caller must test it before the call. The
    // arguments come along because some readers need them again, as the list does for its columns.
    QVariantMap (*figures)(const QJsonObject& data, const QVariantMap& a);
};

const ServerReport* rcServerReport(const QString& kind)
{
    namespace RFc = ReportFigures;
    using Args = const QVariantMap&;
    using Day = const QDate&;
    using Data = const QJsonObject&;
    // The lambdas capture nothing, which is what lets them be stored as plain function pointers. A
    // new server report needs a row here; it needs a branch in run() only if it has a local
    // fallback or figures of its own.
    static const ServerReport reports[] = {
        {u"list",
            [](Args a, Day from, Day to) {
                return RFc::listRequest(a.value(u"report"_s).toString(), a.value(u"cacheKeyBase"_s).toString(), from, to,
                    a.value(u"extra"_s).toString());
            },
            [](Data d, Args a) { return RFc::listReport(d, a.value(u"columns"_s).toList()); }},
        {u"trial_balance", [](Args, Day, Day) { return RFc::trialBalanceRequest(rcToday()); }, nullptr},
        {u"profit_loss", [](Args, Day, Day) { return RFc::profitLossRequest(rcToday()); }, nullptr},
        {u"balance_sheet", [](Args, Day, Day) { return RFc::balanceSheetRequest(rcToday()); },
            [](Data d, Args) { return RFc::balanceSheet(d); }},
        {u"cash_book", [](Args a, Day from, Day to) { return RFc::cashBookRequest(a.value(u"code"_s).toString(), from, to); },
            nullptr},
        {u"aging", [](Args a, Day, Day) { return RFc::agingRequest(a.value(u"side"_s).toString()); },
            [](Data d, Args) { return RFc::aging(d); }},
        {u"vat_return",
            [](Args a, Day, Day) { return RFc::vatReturnRequest(a.value(u"year"_s).toInt(), a.value(u"month"_s).toInt()); },
            [](Data d, Args) { return RFc::vatReturn(d); }},
        {u"ledger",
            [](Args a, Day from, Day to) {
                return RFc::ledgerRequest(a.value(u"which"_s).toString(), a.value(u"id"_s).toString(), from, to);
            },
            [](Data d, Args) { return RFc::ledger(d); }},
        {u"mushak", [](Args a, Day from, Day to) { return RFc::mushakRequest(a.value(u"purchase"_s).toBool(), from, to); },
            [](Data d, Args a) { return RFc::mushak(d, a.value(u"purchase"_s).toBool()); }},
        {u"cash_flow", [](Args, Day from, Day to) { return RFc::cashFlowRequest(from, to); },
            [](Data d, Args) { return RFc::cashFlow(d); }},
        {u"mushak63", [](Args a, Day, Day) { return RFc::mushak63Request(a.value(u"invoiceId"_s).toString()); },
            [](Data d, Args) { return RFc::mushak63(d); }},
        {u"tabular",
            [](Args a, Day from, Day to) { return RFc::tabularRequest(a.value(u"definition"_s).toMap(), from, to); },
            [](Data d, Args a) { return RFc::tabular(d, a.value(u"definition"_s).toMap()); }},
    };
    // The pointer returned is to a static table, so it stays valid across the awaits in run(). A
    // kind that is not listed gives null; the local reports are not listed either, so run() must
    // answer them before it looks here.
    for (const ServerReport& r : reports)
        if (kind == r.kind)
            return &r;
    return nullptr;
}

} // namespace report_controller

using namespace report_controller;
namespace RFc = ReportFigures;

FinancialReportController::FinancialReportController(QObject* parent) : QObject(parent)
{
    // The key holds everything a load needs, and the loader captures nothing from the controller.
    // A load already under way therefore keeps the kind and arguments it started with, even when
    // the members change meanwhile.
    m_builder = new CachedFutureBuilder(
        [](QVariant key) -> QCoro::Task<QVariant> {
            const QVariantMap k = key.toMap();
            co_return QVariant(co_await run(k.value(u"kind"_s).toString(), k.value(u"args"_s).toMap()));
        },
        this);
    connect(m_builder, &CachedFutureBuilder::changed, this, &FinancialReportController::stateChanged);
    // The statements name their accounts in the page's language when they load, as the
    // expense report names its "Others" (a local read): a switch of language loads them
    // again, so no English page keeps Bengali names. Every other report's figures are
    // written by the view: told of the switch, each figure of an open report (its cards
    // and totals as its tables) is drawn again in the page's digits.
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        // Any kind whose figures carry text chosen by language at load time belongs in this list.
        // Left out, it would only be redrawn and would keep the names of the former language.
        static const QStringList named{u"trial_balance"_s, u"profit_loss"_s, u"expense_report"_s};
        if (named.contains(m_kind))
            m_builder->retry();
        else
            emit stateChanged();
    });
}

FinancialReportController::~FinancialReportController() = default;

// Setting the same kind again does nothing, so a binding that writes an equal value causes no
// second load. The signal goes out at once, while the load itself waits for the next turn of the
// event loop.
void FinancialReportController::setKind(const QString& kind)
{
    if (!assignIfChanged(m_kind, kind))
        return;
    emit requestChanged();
    restart();
}

// The arguments are compared as a whole map: any changed entry, even one the current kind does not
// use, makes a new request.
void FinancialReportController::setArgs(const QVariantMap& args)
{
    if (!assignIfChanged(m_args, args))
        return;
    emit requestChanged();
    restart();
}

void FinancialReportController::restart()
{
    // A view sets the kind and the arguments one after the other: the load starts once
    // both stand, on the next turn of the event loop, so no half-made request goes out.
    if (m_restartQueued)
        return;
    m_restartQueued = true;
    // The members are read when the timer fires, not when it is queued, so setting the kind and
    // then the arguments in one turn gives one key with both. The flag is cleared first, so a
    // change made during setKey() can queue the next start. An empty kind starts no load.
    QTimer::singleShot(0, this, [this] {
        m_restartQueued = false;
        if (!m_kind.isEmpty())
            m_builder->setKey(QVariantMap{{u"kind"_s, m_kind}, {u"args"_s, m_args}});
    });
}

void FinancialReportController::reload() { m_builder->retry(); }

bool FinancialReportController::loading() const
{
    return m_builder->state() == CachedFutureBuilder::State::Waiting;
}
bool FinancialReportController::failed() const { return m_builder->state() == CachedFutureBuilder::State::Failed; }
QString FinancialReportController::error() const { return m_builder->error(); }

// The one gate for the getters below: while a load waits or has failed they read an empty map, so
// hasData() is false and figures() is empty, and no value of an earlier report shows through.
static QVariantMap reportDoneValue(const CachedFutureBuilder* b)
{
    return b->state() == CachedFutureBuilder::State::Done ? b->value().toMap() : QVariantMap{};
}

QString FinancialReportController::source() const
{
    const QString s = reportDoneValue(m_builder).value(u"source"_s).toString();
    // Before a load is done there is no source yet, and "live" stands in for it. Read this
    // together with loading() and failed(), since on its own it does not prove that an answer
    // came.
    return s.isEmpty() ? u"live"_s : s;
}
QDateTime FinancialReportController::cachedAt() const
{
    return reportDoneValue(m_builder).value(u"cachedAt"_s).toDateTime();
}
bool FinancialReportController::hasData() const { return reportDoneValue(m_builder).value(u"hasData"_s).toBool(); }
QVariantMap FinancialReportController::figures() const { return reportDoneValue(m_builder).value(u"figures"_s).toMap(); }
QString FinancialReportController::requestPath() const { return reportDoneValue(m_builder).value(u"path"_s).toString(); }

QVariantList FinancialReportController::vatYears() const { return RFc::vatYears(rcToday().year()); }

// Takes its parameters by value because the coroutine goes on after the caller's variables may be
// gone. The order matters: local kinds return first, then the request is made, then come the kinds
// with a fallback on the ledger, and last the kinds that only the server can answer.
QCoro::Task<QVariantMap> FinancialReportController::run(QString kind, QVariantMap a)
{
    AppDatabase& db = databaseProvider();
    // The database is the session's: after an await it may be gone (a sign-out, a switch),
    // so the ticket is looked at before it is read again; an ended one shows nothing.
    const ScopeTicket session;
    // Worked out for every kind, though some ignore it: the VAT return goes by its year and month
    // arguments, and the balance sheet is asked for as of today.
    const auto [from, to] = rcPeriod(a);
    // Local reports: no server, no banner.
    if (kind == u"top_products"_s) {
        const auto rows = co_await AccountingRepository(db).getTopProducts(from.startOfDay(), to.startOfDay());
        QVariantList out;
        // A quantity within 1e-9 of a whole number is written without decimals, so 3.0000000001
        // reads "3" and not "3.0", while 2.5 keeps its one decimal. The raw quantity travels
        // beside the text for views that calculate with it.
        for (const TopProduct& p : rows)
            out << QVariantMap{{u"name"_s, p.productName}, {u"total"_s, p.total}, {u"quantity"_s, p.quantity},
                {u"qtyText"_s, Fmt::fixed(p.quantity, std::abs(p.quantity - std::round(p.quantity)) < 1e-9 ? 0 : 1)}};
        co_return rcLive({{u"rows"_s, out}});
    }
    if (kind == u"expense_report"_s) {
        const ExpenseReportResult r = co_await ExpenseRepository(db).getExpenseReport(from.startOfDay(), to.startOfDay());
        QVariantList cats;
        for (const ExpenseCategoryTotal& c : r.categories)
            cats << QVariantMap{{u"name"_s, c.name}, {u"amount"_s, c.amount}};
        co_return rcLive({{u"total"_s, r.total}, {u"count"_s, r.count}, {u"categories"_s, cats}});
    }
    // Unlike the two reports above, which pass the start of the calendar day, the journal takes
    // its bounds from BusinessDay. The upper bound is one millisecond before endOf(to).
    if (kind == u"journal"_s) {
        const auto rows = co_await AccountingRepository(db).getJournalEntriesByDateRange(
            BusinessDay::startOf(from), BusinessDay::endOf(to).addMSecs(-1));
        QVariantList out;
        for (const JournalEntry& e : rows) {
            // The change log writes "void" and this device "voided"; a draft waits, the
            // rest is posted. The label is the user's language, never the stored word.
            const QString key = StatusLabels::key(e.status);
            const QString tone = key == u"void"_s || key == u"voided"_s ? u"muted"_s
                : key == u"draft"_s                                      ? u"warning"_s
                                                                         : u"success"_s;
            out << QVariantMap{{u"entryNo"_s, e.entryNo}, {u"date"_s, e.date}, {u"description"_s, e.description},
                {u"status"_s, e.status}, {u"statusText"_s, StatusLabels::of(e.status)}, {u"tone"_s, tone}};
        }
        co_return rcLive({{u"rows"_s, out}});
    }

    const ServerReport* report = rcServerReport(kind);
    // An unknown kind ends the load with an error instead of an empty report, so a misspelt name
    // in a view shows up as a failure.
    if (!report)
        throw ReportShapeError("unknown report");
    const RFc::Request req = report->request(a, from, to);

    const ReportResult r = co_await fetchReport(req.path, req.cacheKey);
    // The wait for the server can outlast the session. This check must stay ahead of the branches
    // below, because their fallbacks read the database through a reference taken before the wait.
    if (!session)
        co_return rcAnswer(r, {}, req.path, false);
    const bool got = r.data.has_value();
    const QJsonObject data = r.data.value_or(QJsonObject());

    if (kind == u"trial_balance"_s) {
        if (!got) { // neither the server nor a stored copy: the local ledger, labelled as such
            const AccountBalances balances = co_await AccountingRepository(db).getAccountBalances();
            // Reading the balances was another wait, so the ticket is looked at again before the
            // accounts are selected through the same reference.
            if (!session)
                co_return rcAnswer(r, {}, req.path, false);
            // Names are keyed by account code. The server branch takes them from its own answer
            // instead, and both go through trialBalanceView(), so the view and the document read
            // one shape whatever the source.
            RFc::AccountNames names;
            for (const Account& acc : co_await db.select(AccountsTable()))
                names.insert(acc.code, pageName(acc.name, acc.nameBn));
            co_return rcLocal(RFc::trialBalanceView(RFc::trialBalanceFromLocal(balances), names));
        }
        co_return rcAnswer(r, RFc::trialBalanceView(RFc::trialBalanceFromServer(data), RFc::trialBalanceNames(data)), req.path);
    }
    if (kind == u"profit_loss"_s) {
        // The month on display, by entry date: never the whole ledger under this month's
        // title. The figures say which month they are.
        const auto [first, last] = RFc::profitLossPeriod(rcToday());
        // Only the chosen side of the condition runs, so the ledger is not read when the server or
        // a stored copy answered. No wait lies between the session check above and this read.
        QVariantMap figures = got ? RFc::profitLossFromServer(data)
                                  : RFc::profitLossFromLocal(co_await AccountingRepository(db).getLocalProfitLoss(
                                      first.startOfDay(), last.startOfDay()));
        figures.insert(u"from"_s, RFc::iso(first));
        figures.insert(u"to"_s, RFc::iso(last));
        // document() uses this text as the subtitle in place of the load date. It is formatted
        // here, at load time, which is one more reason a language switch loads this report again.
        figures.insert(u"period"_s, rcTr(u"export.period_range"_s, {{u"from"_s, Fmt::date(first)}, {u"to"_s, Fmt::date(last)}}));
        co_return got ? rcAnswer(r, figures, req.path) : rcLocal(figures);
    }
    if (kind == u"cash_book"_s) {
        // Without an answer the cash book of the asked account and period is built from the
        // ledger. Both sources pass through cashBookView(), so the figures keep the same keys.
        if (!got)
            co_return rcLocal(RFc::cashBookView(co_await AccountingRepository(db).getCashBook(
                a.value(u"code"_s).toString(), from.startOfDay(), to.startOfDay())));
        co_return rcAnswer(r, RFc::cashBookView(RFc::cashBookFromServer(data, QDateTime::currentDateTime())), req.path);
    }
    // The kinds that reach this point have no local fallback. They return empty figures with
    // hasData false, and the source and path still tell what was tried.
    if (!got)
        co_return rcAnswer(r, {}, req.path, false);
    // The kinds without a reader of their own were answered above.
    co_return rcAnswer(r, report->figures ? report->figures(data, a) : QVariantMap(), req.path);
}

void FinancialReportController::loadEntities(const QString& which) { runEntities(which); }

QCoro::Task<> FinancialReportController::runEntities(QString which)
{
    // The controller may be destroyed while a list loads. The guard is tested before the members
    // are written, and until then only locals are used.
    QPointer guard{this};
    AppDatabase& db = databaseProvider();
    QVariantList out;
    try {
        if (which == u"cash_bank"_s) {
            for (const Account& acc : co_await AccountingRepository(db).getCashBankAccounts())
                out << QVariantMap{{u"code"_s, acc.code}, {u"label"_s, accountLabel(acc)}};
        } else if (which == u"customers"_s) {
            // The id offered is the remote one, so a customer without it is left out: there would
            // be nothing to ask the server with. The accounts below follow the same rule, while
            // cash and bank accounts are picked by their code.
            for (const Customer& c : co_await AccountingRepository(db).getStatementCustomers())
                if (c.remoteId && !c.remoteId->isEmpty())
                    out << QVariantMap{{u"id"_s, *c.remoteId}, {u"label"_s, c.name}};
        } else if (which == u"accounts"_s) {
            for (const Account& acc : co_await db.select(AccountsTable()))
                if (acc.remoteId && !acc.remoteId->isEmpty())
                    out << QVariantMap{{u"id"_s, *acc.remoteId}, {u"label"_s, accountLabel(acc)}};
        }
    } catch (...) {
        out.clear(); // an unreadable list offers nothing to pick
    }
    if (!guard)
        co_return;
    // The list is replaced in one step once it is complete, so a view never sees half of it. A
    // name that matches no branch gives an empty list, which also clears the former one.
    m_entities = out;
    emit entitiesChanged();
}

// Builds the rows from the figures already loaded, without a new request. Only the trial balance
// and the profit and loss fill in columns and rows; another kind gets just its title and a date,
// which is that of the stored copy if there is one and today's otherwise.
QVariantMap FinancialReportController::document(const QString& title) const
{
    const QVariantMap f = figures();
    ReportDoc doc;
    doc.title = title;
    const QDateTime at = cachedAt();
    doc.subtitle = Fmt::date(at.isValid() ? at : QDateTime::currentDateTime());
    if (m_kind == u"trial_balance"_s) {
        doc.columns = {rcTr(u"auto.account_head"_s), rcTr(u"auto.debit_dr"_s), rcTr(u"auto.credit_cr"_s)};
        for (const QVariant& e : f.value(u"entries"_s).toList()) {
            const QVariantMap m = e.toMap();
            const double b = m.value(u"balance"_s).toDouble();
            // One signed balance is split over two columns: 150 goes under debit, and -150 goes
            // under credit as 150. A zero balance falls on the credit side as a zero amount.
            doc.rows.append({m.value(u"label"_s).toString(), b > 0 ? Fmt::money(b) : QString(),
                b > 0 ? QString() : Fmt::money(std::abs(b))});
        }
        // The totals are those in the figures, not a sum of the rows written above.
        doc.summary = {{rcTr(u"auto.debit_dr"_s), Fmt::money(f.value(u"totalDebit"_s).toDouble())},
            {rcTr(u"auto.credit_cr"_s), Fmt::money(f.value(u"totalCredit"_s).toDouble())}};
    } else if (m_kind == u"profit_loss"_s) {
        if (const QString period = f.value(u"period"_s).toString(); !period.isEmpty())
            doc.subtitle = period;
        // "auto.amount" reads "Qty" on the receipts: money columns take "auto.amount_money".
        doc.columns = {QString(), rcTr(u"auto.amount_money"_s)};
        const struct {
            const char16_t* list;
            const char16_t* total;
            const char16_t* title;
        } sections[] = {{u"revenue", u"revenueTotal", u"auto.revenue"}, {u"cogs", u"cogsTotal", u"auto.cogs"},
            {u"expenses", u"expensesTotal", u"auto.expenses"}};
        for (const auto& s : sections) {
            const QVariantList rows = f.value(QString::fromUtf16(s.list)).toList();
            const double total = f.value(QString::fromUtf16(s.total)).toDouble();
            // A section is dropped only when it has neither rows nor a total. A total that comes
            // without rows is still printed, so the profits below can be followed from the page.
            if (rows.isEmpty() && total == 0)
                continue;
            doc.rows.append({rcTr(QString::fromUtf16(s.title)), QString()});
            for (const QVariant& r : rows)
                doc.rows.append({u"    "_s + r.toMap().value(u"name"_s).toString(),
                    Fmt::money(r.toMap().value(u"amount"_s).toDouble())});
            doc.rows.append({u"    "_s + rcTr(u"auto.total"_s), Fmt::money(total)});
        }
        doc.summary = {{rcTr(u"auto.gross_profit"_s), Fmt::money(f.value(u"grossProfit"_s).toDouble())},
            {rcTr(u"auto.net_profit"_s), Fmt::money(f.value(u"netProfit"_s).toDouble())}};
    }
    return reportDocVariant(doc);
}

void FinancialReportController::sharePdf()
{
    // One share at a time, and none before a finished load with data. The coroutine runs at once
    // up to its first wait, so m_sharing is already set when this call returns and a second press
    // is ignored.
    if (m_sharing || !hasData())
        return;
    runShare();
}

QCoro::Task<> FinancialReportController::runShare()
{
    QPointer guard{this};
    m_sharing = true;
    emit sharingChanged();
    // Copies of the request and its figures: if the view moves to another report during the
    // export, the file still holds the one that was on screen when sharing began.
    const QString kind = m_kind;
    const QVariantMap args = m_args, figures = this->figures();
    co_await runExport([kind, args, figures]() -> QCoro::Task<QString> {
        QString name;
        QByteArray bytes = co_await pdfBytes(kind, args, figures, &name);
        co_return co_await ReportExporter::instance().shareBytes(std::move(bytes), name);
    });
    // Sharing can take as long as the user does, and the page may be closed by then. The flag is
    // reset only if the controller still exists.
    if (!guard)
        co_return;
    m_sharing = false;
    emit sharingChanged();
}

Mushak63PdfSpec FinancialReportController::mushak63Spec(const QVariantMap& f)
{
    const QVariantMap s = f.value(u"seller"_s).toMap(), b = f.value(u"buyer"_s).toMap();
    Mushak63PdfSpec spec;
    spec.title = rcTr(u"auto.mushak_63_title"_s);
    // The registration numbers in the page's digits, named in its language.
    const auto bin = [](const QVariantMap& party) {
        return rcTr(u"ui_sales.bin_x"_s, {{u"bin"_s, Fmt::localiseDigits(party.value(u"bin"_s).toString())}});
    };
    spec.seller = {rcTr(u"auto.seller_label"_s, {{u"name"_s, s.value(u"name"_s)}}),
        bin(s) + u"   "_s + rcTr(u"auto.tin_x"_s, {{u"tin"_s, Fmt::localiseDigits(s.value(u"tin"_s).toString())}}),
        s.value(u"address"_s).toString()};
    spec.buyer = {rcTr(u"auto.buyer_label"_s, {{u"name"_s, b.value(u"name"_s)}}), bin(b), b.value(u"address"_s).toString()};
    // One language and one kind of digit to the page, as on the A4 invoice: the date in the
    // shared form, serials and quantities in the page's digits, amounts and rates two
    // decimals in ASCII.
    const QString date = f.value(u"date"_s).toString();
    spec.invoiceLine = rcTr(u"auto.invoice_no_date"_s,
        {{u"no"_s, f.value(u"invoiceNumber"_s)},
            {u"date"_s, date.isEmpty() ? QString() : Fmt::date(QDate::fromString(date, Qt::ISODate))}});
    spec.headers = {rcTr(u"auto.col_sl"_s), rcTr(u"auto.col_description"_s), rcTr(u"auto.col_quantity"_s),
        rcTr(u"auto.col_rate"_s), rcTr(u"auto.col_discount_pct"_s), rcTr(u"auto.col_vat_rate"_s), rcTr(u"auto.col_total"_s)};
    for (const QVariant& v : f.value(u"items"_s).toList()) {
        QStringList row = rcStrings(v.toMap(),
            {u"no"_s, u"description"_s, u"quantity"_s, u"unitPrice"_s, u"discountPct"_s, u"vatRate"_s, u"lineTotal"_s});
        // Cells 0 and 2 are the serial and the quantity in the key list above, so a change in the
        // order of the keys must be followed here. The other cells keep their digits as they came.
        row[0] = Fmt::localiseDigits(row[0]);
        row[2] = Fmt::localiseDigits(row[2]);
        spec.rows.append(row);
    }
    spec.totals << rcTr(u"auto.subtotal_discount_line"_s,
        {{u"subtotal"_s, rcTwo(f.value(u"subtotal"_s).toDouble())}, {u"discount"_s, rcTwo(f.value(u"discount"_s).toDouble())}});
    spec.totals << rcTr(u"auto.vat_amount_line"_s, {{u"amount"_s, rcTwo(f.value(u"vat"_s).toDouble())}});
    // The VDS line appears only for an amount above zero; the other totals are printed even when
    // they are zero.
    if (f.value(u"vds"_s).toDouble() > 0)
        spec.totals << rcTr(u"auto.vds_amount_line"_s, {{u"amount"_s, rcTwo(f.value(u"vds"_s).toDouble())}});
    spec.totals << rcTr(u"auto.grand_total_line"_s, {{u"amount"_s, rcTwo(f.value(u"total"_s).toDouble())}});
    return spec;
}

// Writes the texts and the file name on the calling thread, then builds the bytes on a worker
// thread. The name is set before the first wait, and a null fileName is allowed for callers that
// want only the bytes.
QCoro::Task<QByteArray> FinancialReportController::pdfBytes(QString kind, QVariantMap a, QVariantMap f, QString* fileName)
{
    const auto [from, to] = rcPeriod(a);
    if (kind == u"mushak"_s) {
        const bool purchase = a.value(u"purchase"_s).toBool();
        MushakPdfSpec spec;
        spec.fonts = PdfFonts::load();
        spec.title = rcTr(purchase ? u"auto.mushak_6_1_title"_s : u"auto.mushak_6_2_title"_s);
        spec.subtitle = rcTr(u"auto.date_range_from_to"_s, {{u"from"_s, RFc::iso(from)}, {u"to"_s, RFc::iso(to)}});
        // The headers and the cells of each row below must keep the same order and count, eight of
        // each. Purchase and sales differ only in the title, the party's header and the file name.
        spec.headers = {rcTr(u"auto.serial"_s), rcTr(u"auto.invoice"_s), rcTr(u"auto.date"_s),
            rcTr(purchase ? u"auto.supplier"_s : u"auto.customer"_s), rcTr(u"export.col_bin"_s), rcTr(u"auto.taxable"_s),
            rcTr(u"ui_finance.vat"_s),
            rcTr(u"auto.total"_s)};
        for (const QVariant& v : f.value(u"rows"_s).toList()) {
            const QVariantMap r = v.toMap();
            spec.rows.append({r.value(u"serial"_s).toString(), r.value(u"invoiceNumber"_s).toString(),
                r.value(u"date"_s).toString(), r.value(u"party"_s).toString(), Fmt::localiseDigits(r.value(u"bin"_s).toString()),
                rcTwo(r.value(u"netTaxable"_s).toDouble()), rcTwo(r.value(u"vat"_s).toDouble()),
                rcTwo(r.value(u"totalAmount"_s).toDouble())});
        }
        spec.totalsLine = rcTr(u"auto.mushak_pdf_totals_line"_s,
            {{u"taxable"_s, rcTwo(f.value(u"netTaxable"_s).toDouble())}, {u"vat"_s, rcTwo(f.value(u"vat"_s).toDouble())},
                {u"grandTotal"_s, rcTwo(f.value(u"totalAmount"_s).toDouble())}});
        shapeMushakRuns(spec); // here, on the UI thread: text layout lives here
        if (fileName)
            *fileName = (purchase ? u"mushak-6-1-"_s : u"mushak-6-2-"_s) + RFc::iso(from) + u".pdf"_s;
        // The worker gets its own copy of the finished spec, so it shares no data with this
        // coroutine and needs neither the controller nor the page's language.
        co_return co_await QtConcurrent::run([spec] { return buildMushakPdf(spec); });
    }
    if (kind == u"vat_return"_s) {
        const QDate first(a.value(u"year"_s).toInt(), a.value(u"month"_s).toInt(), 1);
        // Going to the next month and one day back finds the last day for any length of month:
        // 2024-02-01 becomes 2024-03-01 and then 2024-02-29.
        const QDate last = first.addMonths(1).addDays(-1);
        VatReturnPdfSpec spec;
        spec.title = rcTr(u"auto.vat_return_musak"_s);
        spec.period = rcTr(u"export.period_range"_s, {{u"from"_s, RFc::iso(first)}, {u"to"_s, RFc::iso(last)}});
        spec.summary = {{rcTr(u"finance.vat_collected"_s), rcTwo(f.value(u"totalOutputVat"_s).toDouble())},
            {rcTr(u"export.vat_input"_s), rcTwo(f.value(u"totalInputVat"_s).toDouble())},
            {rcTr(u"export.vat_net_payable"_s), rcTwo(f.value(u"netVatPayable"_s).toDouble())}};
        spec.salesHeading = rcTr(u"export.vat_sales_section"_s);
        spec.salesHeaders = {rcTr(u"export.col_invoice_no"_s), rcTr(u"export.col_date"_s), rcTr(u"export.col_customer"_s),
            rcTr(u"export.col_bin"_s), rcTr(u"export.col_subtotal"_s), rcTr(u"export.col_discount"_s), rcTr(u"export.col_vat"_s),
            rcTr(u"export.col_total"_s)};
        // A party's BIN in the page's digits, as on the VAT invoice.
        const auto withBin = [](QStringList row) {
            row[3] = Fmt::localiseDigits(row[3]);
            return row;
        };
        for (const QVariant& v : f.value(u"salesRows"_s).toList())
            spec.salesRows.append(withBin(rcStrings(v.toMap(),
                {u"invoiceNumber"_s, u"date"_s, u"party"_s, u"bin"_s, u"subtotal"_s, u"discount"_s, u"vat"_s, u"total"_s})));
        spec.purchaseHeading = rcTr(u"export.vat_purchase_section"_s);
        spec.purchaseHeaders = {rcTr(u"export.col_invoice_no"_s), rcTr(u"export.col_date"_s), rcTr(u"export.col_supplier"_s),
            rcTr(u"export.col_bin"_s), rcTr(u"export.col_subtotal"_s), rcTr(u"export.col_vat"_s), rcTr(u"export.col_total"_s)};
        for (const QVariant& v : f.value(u"purchaseRows"_s).toList())
            spec.purchaseRows.append(withBin(rcStrings(
                v.toMap(), {u"invoiceNumber"_s, u"date"_s, u"party"_s, u"bin"_s, u"subtotal"_s, u"vat"_s, u"total"_s})));
        if (fileName)
            *fileName = u"vat-return-"_s + RFc::iso(first) + u'_' + RFc::iso(last) + u".pdf"_s;
        co_return co_await QtConcurrent::run([spec] { return buildVatReturnPdf(spec); });
    }
    if (kind == u"mushak63"_s) {
        const Mushak63PdfSpec spec = mushak63Spec(f);
        if (fileName)
            *fileName = u"mushak-6.3-"_s + f.value(u"invoiceNumber"_s).toString() + u".pdf"_s;
        co_return co_await QtConcurrent::run([spec] { return buildMushak63Pdf(spec); });
    }
    // Only the three kinds above have a PDF here. For another kind the exception leaves through
    // the export that called, and no file is made.
    throw ReportShapeError("no document for this report");
}

} // namespace brovan
