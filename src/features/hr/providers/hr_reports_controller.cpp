/*
 * Keeps the chosen HR report with its period, month and year, holds the server's value for that
 * choice, and lays it out as cards for the page and as a document for export. A setter stores the
 * choice, has m_value watched again, which picks the source and key through watchReport(QObject*),
 * and then emits changed so that the page reads the getters again. The report numbers 0 to 4 tie
 * titles(), watchReport(), exportSpec(), documentOf() and cardsOf() together, so a new or moved
 * report must be changed in all of them.
 */
#include "features/hr/providers/hr_reports_controller.h"

#include "core/utils/assign.h"
#include "features/hr/providers/hr_pay_text.h"
#include "core/export/report_doc.h"
#include "core/export/export_menu_controller.h"
#include "core/export/report_exports.h"
#include "core/l10n/localization.h"
#include "core/ui/remote_value.h"
#include "core/utils/fmt.h"
#include "features/hr/providers/hr_pay_provider.h"
#include "core/utils/business_day.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace hr_pay_controllers;

HrReportsController::HrReportsController(QObject* parent)
    : FormController(parent), m_month(BusinessDay::today()), m_year(BusinessDay::today().year())
{
    m_periods.hold(HrPayProviders::payrollPeriodsProvider(), [] { return HrPayProviders::key(); });
    connect(&m_periods, &HeldServerValue::changed, this, &HrReportsController::changed);
    // Titles, period labels and cards are translated when they are read, so a new language only
    // shows once changed makes the page read them again.
    connect(&Localization::instance(), &Localization::languageChanged, this, &HrReportsController::changed);
    // The chosen period is the last company's; the next company's report is watched then.
    connect(&m_value, &HeldServerValue::companyChanging, this, [this] { m_periodId.clear(); });
    // The function reads the report, period, month and year when it runs, not when it is handed
    // over. That is why a setter only has to store its choice and ask for a new watch.
    m_value.hold([this](QObject* watcher) { return watchReport(watcher); });
    connect(&m_value, &HeldServerValue::changed, this, &HrReportsController::changed);
}

HrReportsController::~HrReportsController() = default;

// The place in this list is the report number that setReport() takes. A title and its icon are
// paired by position, so both arrays must keep the same order.
QVariantList HrReportsController::titles() const
{
    static const char16_t* keys[] = {u"ui_hr.reports.salary_register", u"ui_hr.reports.disbursement",
        u"ui_hr.reports.muster_roll", u"ui_hr.reports.department_cost", u"ui_hr.reports.headcount"};
    static const char16_t* icons[] = {u"receipt_long", u"account_balance_wallet", u"event_note", u"pie_chart", u"groups"};
    QVariantList out;
    // The bound is written out: it must equal the length of both arrays and stay one above the
    // highest number setReport() accepts.
    for (int i = 0; i < 5; ++i)
        out << QVariantMap{{u"title"_s, tr_(QString::fromUtf16(keys[i]))}, {u"icon"_s, QString::fromUtf16(icons[i])}};
    return out;
}

void HrReportsController::setReport(int r)
{
    // A number outside 0 to 4 is ignored rather than clamped; otherwise it would reach the default
    // branches and show the headcount under a wrong number.
    if (r == m_report || r < 0 || r > 4)
        return;
    m_report = r;
    // The new source is asked for before changed goes out, because cards() and document() read the
    // held value by the layout of m_report.
    watchReport();
    emit changed();
}

void HrReportsController::setPeriodId(const QString& id)
{
    // An unchanged id starts no new watch and sends no signal. An empty id is accepted and takes
    // reports 0 and 1 back to having nothing to watch.
    if (!assignIfChanged(m_periodId, id))
        return;
    watchReport();
    emit changed();
}

QVariantList HrReportsController::periods() const
{
    QVariantList out;
    // Without a loaded list the picker gets no entries; periodsState() tells whether that means
    // loading, an error or no periods.
    if (!m_periods->hasValue())
        return out;
    for (const QVariant& v : m_periods->value().toList()) {
        const QVariantMap p = v.toMap();
        // Month 3 of 2025 becomes "3/2025" without a leading zero. Its digits are put in the
        // page's language below, while the id goes out untouched because setPeriodId() gets it
        // back.
        const QString month = QString::number(p.value(u"month"_s).toInt()) + u'/' + QString::number(p.value(u"year"_s).toInt());
        out << QVariantMap{{u"id"_s, p.value(u"id"_s)},
            {u"label"_s, Fmt::localiseDigits(month) + u" \u00B7 "_s + Fmt::money(p.value(u"totalNet"_s).toDouble())}};
    }
    return out;
}

QString HrReportsController::periodsState() const
{
    const QString st = stateOf(m_periods);
    // Only a ready list can turn into "empty"; the other states pass through as stateOf() gives
    // them, so a list still loading is not taken for one without periods.
    return st == u"ready"_s && m_periods->value().toList().isEmpty() ? u"empty"_s : st;
}

QString HrReportsController::periodsError() const
{
    // As long as there is a list to choose from, no error text is given.
    return m_periods->hasValue() ? QString() : hrFailureText(m_periods);
}

QDateTime HrReportsController::monthValue() const
{
    return BusinessDay::pickerValue(m_month);
}

void HrReportsController::setMonthValue(const QDateTime& m)
{
    // Taken to local time before the day is cut off, since the value may arrive in UTC. At UTC+6
    // the midnight of 1 March is 18:00 on 28 February in UTC, and its bare date would choose
    // February.
    if (m.isValid())
        setMonth(m.toLocalTime().date());
}

void HrReportsController::setMonth(const QDate& m)
{
    // Both sides are compared as the first of their month, because m_month starts as today's date.
    // With 17 March held, picking 3 March gives 1 March twice and nothing is loaded again.
    const QDate first(m.year(), m.month(), 1);
    if (first == QDate(m_month.year(), m_month.month(), 1))
        return;
    m_month = first;
    watchReport();
    emit changed();
}

void HrReportsController::setYear(int y)
{
    if (!assignIfChanged(m_year, y))
        return;
    // The year is part of the headcount's key only; for the other reports the same key is asked
    // for again.
    watchReport();
    emit changed();
}

// Has m_value run the function given in the constructor, which calls the overload below with the
// watcher.
void HrReportsController::watchReport()
{
    m_value.rewatch();
}

// Maps the choice to one server source and one key. Every input of a report has to be in its key,
// because the key is all the source is told about the choice.
RemoteValue* HrReportsController::watchReport(QObject* watcher) const
{
    using namespace HrPayProviders;
    // Both payroll reports need a period. Null means there is nothing to ask for yet, and state()
    // then answers "pick".
    if ((m_report == 0 || m_report == 1) && m_periodId.isEmpty())
        return nullptr;
    switch (m_report) {
    case 0:
        return salaryRegisterProvider().watch(key(m_periodId), watcher);
    case 1:
        return disbursementProvider().watch(key(m_periodId), watcher);
    case 2:
        // The key is month first, then year: March 2025 gives "3|2025". exportSpec() passes the
        // same two the other way round.
        return musterRollProvider().watch(
            key(QString::number(m_month.month()) + u'|' + QString::number(m_month.year())), watcher);
    case 3:
        // This report has no choice of its own. Its gross total is labelled as that of 12 months
        // in both layouts, so a different number here needs other labels there.
        return departmentCostProvider().watch(key(u"12"_s), watcher);
    default:
        return headcountProvider().watch(key(QString::number(m_year)), watcher);
    }
}

QString HrReportsController::state() const
{
    if (!m_value)
        return u"pick"_s;
    // Loading is asked about before stateOf(), so it wins whatever stateOf() would answer. The
    // null test must stay above it, as reports 0 and 1 hold no value without a period.
    if (m_value->loading())
        return u"loading"_s;
    return stateOf(m_value);
}

QString HrReportsController::loadError() const
{
    return hrFailureText(m_value);
}

// Gives an empty map, not an error, when nothing is held or loaded; state() is what tells the
// cases apart.
QVariantMap HrReportsController::value() const
{
    return m_value && m_value->hasValue() ? m_value->value().toMap() : QVariantMap{};
}

QVariant HrReportsController::exportSpec() const
{
    // Only reports 0 to 2 have an export here, and the first two only with a period chosen. All
    // else falls through to an invalid QVariant, which the page can tell from a real one.
    ReportExportsQml exports;
    if (m_report == 0 && !m_periodId.isEmpty())
        return exports.salaryRegister(m_periodId);
    if (m_report == 1 && !m_periodId.isEmpty())
        return exports.disbursement(m_periodId);
    if (m_report == 2)
        return exports.musterRoll(m_month.year(), m_month.month());
    return {};
}

void HrReportsController::retry()
{
    // Without a chosen period there is no value to invalidate, and a retry does nothing.
    if (m_value)
        m_value->invalidate();
}

namespace hr_report_forms {
QString reportMoney(const QVariant& x) { return Fmt::money(x.toDouble()); }
// Whole numbers in ASCII digits without grouping, in both languages.
QString reportPlain(const QVariant& x) { return QString::number(x.toLongLong()); }
// The attrition rate: one decimal, ASCII digits, then "%".
QString reportRate(const QVariant& x) { return Fmt::fixed(x.toDouble(), 1) + u'%'; }
QString reportJoinDot(const QString& a, const QString& b)
{
    // "E12" and "Sales" give "E12 · Sales"; if one is empty the other stands alone without the
    // dot, and two empty texts give an empty one.
    if (a.isEmpty())
        return b;
    return b.isEmpty() ? a : a + u" \u00B7 "_s + b;
}
QVariantMap reportLine(const QString& label, const QString& value) { return {{u"label"_s, label}, {u"value"_s, value}}; }
// A name the report made up itself (a payment group or a department the server did not
// name) is kept as its key and put in the page's language on each read, so a switch of
// language reaches a report already on screen; a name from the server is shown as it came.
QString reportName(const QVariantMap& m, const QString& field, const QString& keyField)
{
    const QString key = m.value(keyField).toString();
    return key.isEmpty() ? m.value(field).toString() : tr_(key);
}
} // namespace hr_report_forms

// Static and fed by its arguments alone, so it needs no controller and no loaded value. In each
// branch the cells of a row must follow the order and number of the columns, since nothing but
// position joins them.
QVariantMap HrReportsController::documentOf(int report, const QVariantMap& v, const QString& subtitle)
{
    using namespace hr_report_forms;
    ReportDoc doc;
    switch (report) {
    case 0:
        doc.title = tr_(u"auto.salary_register"_s);
        doc.columns = {tr_(u"auto.name"_s), tr_(u"auto.id_label"_s), tr_(u"auto.department"_s), tr_(u"auto.gross"_s),
            tr_(u"auto.total_net"_s)};
        for (const QVariant& r : v.value(u"rows"_s).toList()) {
            const QVariantMap m = r.toMap();
            doc.rows << QStringList{m.value(u"name"_s).toString(), m.value(u"employeeNumber"_s).toString(),
                m.value(u"department"_s).toString(), reportMoney(m.value(u"gross"_s)), reportMoney(m.value(u"netSalary"_s))};
        }
        // The totals are the server's own fields and are not added up from the rows.
        doc.summary = {{tr_(u"auto.total_gross"_s), reportMoney(v.value(u"gross"_s))},
            {tr_(u"auto.income_tax"_s), reportMoney(v.value(u"incomeTax"_s))},
            {tr_(u"auto.provident_fund"_s), reportMoney(v.value(u"providentFund"_s))},
            {tr_(u"auto.total_net"_s), reportMoney(v.value(u"netSalary"_s))}};
        break;
    case 1:
        doc.title = tr_(u"auto.disbursement_label"_s);
        doc.columns = {tr_(u"auto.method"_s), tr_(u"auto.name"_s), tr_(u"auto.account_head"_s), tr_(u"auto.amount_money"_s)};
        for (const QVariant& g : v.value(u"groups"_s).toList()) {
            const QVariantMap gm = g.toMap();
            // The table has no headings between groups, so each row repeats its group's name in
            // the first column. Two groups of 2 and 1 rows make 3 rows; a group without rows
            // appears in the summary alone.
            for (const QVariant& r : gm.value(u"rows"_s).toList()) {
                const QVariantMap m = r.toMap();
                doc.rows << QStringList{reportName(gm, u"label"_s, u"labelKey"_s), m.value(u"name"_s).toString(),
                    m.value(u"account"_s).toString(), reportMoney(m.value(u"amount"_s))};
            }
            doc.summary << qMakePair(reportName(gm, u"label"_s, u"labelKey"_s), reportMoney(gm.value(u"total"_s)));
        }
        // Added after the loop so that the grand total stands below the totals of the groups.
        doc.summary << qMakePair(tr_(u"auto.total_disbursement"_s), reportMoney(v.value(u"grandTotal"_s)));
        break;
    case 2:
        doc.title = tr_(u"auto.muster_roll"_s);
        doc.columns = {tr_(u"auto.name"_s), tr_(u"auto.id_label"_s), tr_(u"auto.present"_s), tr_(u"auto.absent"_s),
            tr_(u"auto.leave"_s)};
        for (const QVariant& r : v.value(u"employees"_s).toList()) {
            const QVariantMap m = r.toMap();
            // Day counts are read as doubles and keep their fractions up to Fmt::qty(), while the
            // working days below are printed as a whole number.
            doc.rows << QStringList{m.value(u"name"_s).toString(), m.value(u"employeeNumber"_s).toString(),
                Fmt::qty(m.value(u"present"_s).toDouble()), Fmt::qty(m.value(u"absent"_s).toDouble()),
                Fmt::qty(m.value(u"onLeave"_s).toDouble())};
        }
        doc.summary = {{tr_(u"auto.working_days_label"_s), reportPlain(v.value(u"workingDays"_s))}};
        break;
    case 3:
        doc.title = tr_(u"auto.department_cost"_s);
        doc.columns = {tr_(u"auto.department"_s), tr_(u"auto.gross"_s), tr_(u"auto.employer_share"_s)};
        for (const QVariant& r : v.value(u"rows"_s).toList()) {
            const QVariantMap m = r.toMap();
            doc.rows << QStringList{reportName(m, u"department"_s, u"departmentKey"_s), reportMoney(m.value(u"gross"_s)),
                reportMoney(m.value(u"employerPf"_s))};
        }
        // The net total is called "net" in this report's value but "netSalary" in the salary
        // register's.
        doc.summary = {{tr_(u"auto.total_gross_12_months"_s), reportMoney(v.value(u"gross"_s))},
            {tr_(u"auto.total_net"_s), reportMoney(v.value(u"net"_s))}};
        break;
    default:
        doc.title = tr_(u"auto.headcount_attrition"_s);
        // Only the headcount names its choice (the year) under the title.
        doc.subtitle = subtitle;
        doc.columns = {tr_(u"auto.month"_s), tr_(u"auto.headcount_opening"_s), tr_(u"auto.joined"_s), tr_(u"auto.left"_s),
            tr_(u"auto.current"_s)};
        for (const QVariant& r : v.value(u"rows"_s).toList()) {
            const QVariantMap m = r.toMap();
            doc.rows << QStringList{reportPlain(m.value(u"month"_s)), reportPlain(m.value(u"opening"_s)),
                reportPlain(m.value(u"joined"_s)), reportPlain(m.value(u"left"_s)), reportPlain(m.value(u"closing"_s))};
        }
        // The attrition rate arrives as a percentage already: 8.33 is shown as "8.3%" with no
        // multiplying by 100.
        doc.summary = {{tr_(u"auto.joined"_s), reportPlain(v.value(u"joined"_s))},
            {tr_(u"auto.left"_s), reportPlain(v.value(u"left"_s))},
            {tr_(u"auto.current"_s), reportPlain(v.value(u"closing"_s))},
            {tr_(u"auto.attrition_rate"_s), reportRate(v.value(u"attritionRate"_s))}};
    }
    return reportDocVariant(doc);
}

// Reads the same fields as documentOf(), so a renamed field must be changed in both. The page
// tells the cards apart by their "kind", and each kind carries its own set of fields.
QVariantList HrReportsController::cardsOf(int report, const QVariantMap& v)
{
    using namespace hr_report_forms;
    QVariantList out;
    // Appends to the list straight away, so it has to be called before the loop over the rows for
    // the summary to come first.
    const auto totals = [&out](const QVariantList& lines) { out << QVariantMap{{u"kind"_s, u"totals"_s}, {u"lines"_s, lines}}; };
    switch (report) {
    case 0:
        totals({reportLine(tr_(u"auto.total_gross"_s), reportMoney(v.value(u"gross"_s))),
            reportLine(tr_(u"ui_hr.reports.income_tax"_s), reportMoney(v.value(u"incomeTax"_s))),
            reportLine(tr_(u"ui_hr.reports.provident_fund"_s), reportMoney(v.value(u"providentFund"_s))),
            reportLine(tr_(u"ui_hr.reports.total_net"_s), reportMoney(v.value(u"netSalary"_s)))});
        for (const QVariant& r : v.value(u"rows"_s).toList()) {
            const QVariantMap m = r.toMap();
            out << QVariantMap{{u"kind"_s, u"row"_s}, {u"title"_s, m.value(u"name"_s)},
                {u"sub"_s, reportJoinDot(m.value(u"employeeNumber"_s).toString(), m.value(u"department"_s).toString())},
                {u"amount"_s, reportMoney(m.value(u"netSalary"_s))},
                {u"amountSub"_s, tr_(u"ui_hr.reports.gross"_s, {{u"amount"_s, reportMoney(m.value(u"gross"_s))}})}};
        }
        break;
    case 1:
        totals({reportLine(tr_(u"ui_hr.reports.total_disbursed"_s), reportMoney(v.value(u"grandTotal"_s)))});
        for (const QVariant& g : v.value(u"groups"_s).toList()) {
            const QVariantMap gm = g.toMap();
            // Unlike the document, the cards keep the groups apart: a heading with the group's
            // total, its rows, then a gap, which follows the last group too.
            out << QVariantMap{{u"kind"_s, u"section"_s},
                {u"title"_s, reportName(gm, u"label"_s, u"labelKey"_s) + u" \u2014 "_s + reportMoney(gm.value(u"total"_s))}};
            for (const QVariant& r : gm.value(u"rows"_s).toList()) {
                const QVariantMap m = r.toMap();
                out << QVariantMap{{u"kind"_s, u"row"_s}, {u"title"_s, m.value(u"name"_s)},
                    {u"sub"_s, m.value(u"account"_s)}, {u"mono"_s, true}, {u"amount"_s, reportMoney(m.value(u"amount"_s))}};
            }
            out << QVariantMap{{u"kind"_s, u"gap"_s}};
        }
        break;
    case 2:
        out << QVariantMap{{u"kind"_s, u"working"_s}, {u"label"_s, tr_(u"auto.working_days_label"_s)},
            {u"value"_s, reportPlain(v.value(u"workingDays"_s))}};
        for (const QVariant& r : v.value(u"employees"_s).toList()) {
            const QVariantMap m = r.toMap();
            // Takes literals as char16_t pointers and turns them into QString itself; the count
            // goes into the translated text as {qty}, and the tone is a name for the page to
            // colour by.
            const auto badge = [](const char16_t* key, double qty, const char16_t* tone) {
                return QVariantMap{{u"text"_s, tr_(QString::fromUtf16(key), {{u"qty"_s, Fmt::qty(qty)}})},
                    {u"tone"_s, QString::fromUtf16(tone)}};
            };
            out << QVariantMap{{u"kind"_s, u"badges"_s}, {u"title"_s, m.value(u"name"_s)},
                {u"sub"_s, m.value(u"employeeNumber"_s)},
                {u"badges"_s, QVariantList{badge(u"auto.present_short", m.value(u"present"_s).toDouble(), u"success"),
                                  badge(u"auto.absent_short", m.value(u"absent"_s).toDouble(), u"destructive"),
                                  badge(u"auto.leave_short", m.value(u"onLeave"_s).toDouble(), u"warning")}}};
        }
        break;
    case 3:
        totals({reportLine(tr_(u"ui_hr.reports.total_gross_12m"_s), reportMoney(v.value(u"gross"_s))),
            reportLine(tr_(u"ui_hr.reports.total_net"_s), reportMoney(v.value(u"net"_s)))});
        for (const QVariant& r : v.value(u"rows"_s).toList()) {
            const QVariantMap m = r.toMap();
            // With no employer share, or a missing one, the second line is an empty text instead
            // of a zero amount.
            const double pf = m.value(u"employerPf"_s).toDouble();
            out << QVariantMap{{u"kind"_s, u"row"_s}, {u"title"_s, reportName(m, u"department"_s, u"departmentKey"_s)},
                {u"amount"_s, reportMoney(m.value(u"gross"_s))},
                {u"amountSub"_s, pf > 0 ? tr_(u"ui_hr.reports.employer_pf"_s, {{u"amount"_s, reportMoney(pf)}}) : QString()}};
        }
        break;
    default:
        out << QVariantMap{{u"kind"_s, u"stats"_s},
            {u"lines"_s, QVariantList{reportLine(tr_(u"ui_hr.reports.joined"_s), reportPlain(v.value(u"joined"_s))),
                             reportLine(tr_(u"ui_hr.reports.left"_s), reportPlain(v.value(u"left"_s))),
                             reportLine(tr_(u"ui_hr.reports.current"_s), reportPlain(v.value(u"closing"_s))),
                             reportLine(tr_(u"ui_hr.reports.turnover"_s), reportRate(v.value(u"attritionRate"_s)))}}};
        for (const QVariant& r : v.value(u"rows"_s).toList()) {
            const QVariantMap m = r.toMap();
            // The closing figure is the server's and is not worked out from the flow: opening 40,
            // joined 3 and left 1 do not become 42 here.
            out << QVariantMap{{u"kind"_s, u"month"_s}, {u"title"_s, reportPlain(m.value(u"month"_s))},
                {u"sub"_s, tr_(u"ui_hr.reports.month_flow"_s, {{u"opening"_s, reportPlain(m.value(u"opening"_s))},
                                                                {u"joined"_s, reportPlain(m.value(u"joined"_s))},
                                                                {u"left"_s, reportPlain(m.value(u"left"_s))}})},
                {u"amount"_s, reportPlain(m.value(u"closing"_s))}};
        }
    }
    return out;
}

QVariantList HrReportsController::cards() const
{
    // The test keeps an unloaded report from being laid out as a summary card full of zeros.
    return m_value && m_value->hasValue() ? cardsOf(m_report, value()) : QVariantList{};
}

QVariantMap HrReportsController::document() const
{
    // Does not ask whether a value is loaded: without one the document has its title and columns,
    // no rows, and zeros in the summary.
    return documentOf(m_report, value(), m_report == 4 ? QString::number(m_year) : QString());
}

} // namespace brovan
