/*
 * Feeds the hub, the registers and the entry sheets of advanced HR from live queries, and sends
 * their writes to the repository or the online actions. Reads are pull-based: a query's change
 * signal makes the page read rows() or the figures again, and each read builds fresh maps. Writes
 * check the permission and the typed input first, then run a coroutine through writeFromRow or
 * runWrite, with everything it needs captured by value. Deleting and hiring from the page also
 * need an earlier pick of the same row, because a bare id can name another record after a company
 * switch.
 */
#include "features/hr/providers/hr_advanced_controllers.h"

#include "core/access/access_control_provider.h"
#include "core/l10n/localization.h"
#include "core/utils/code_text.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/hr/data/hr_errors.h"
#include "features/hr/providers/employee_view.h"
#include "features/hr/providers/hr_provider.h"
#include "core/ui/row_write.h"
#include "core/utils/business_day.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace hr_advanced_controllers {

// T must be the row type the query was created with: the static_cast checks nothing at run time,
// so callers choose T from m_kind. Null means no query or nothing delivered yet, which is
// different from an empty list. The pointer refers to what the query holds, so use it at once and
// do not keep it across a co_await.
template <typename T>
const std::vector<T>* registerRows(LiveQueryBase* q)
{
    if (!q || !q->isReady())
        return nullptr;
    return &static_cast<LiveQuery<std::vector<T>>*>(q)->value();
}

bool advancedCanManage()
{
    return AccessControlProvider::instance().can(u"hr.employee.manage"_s);
}

QString advancedText(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

std::optional<QString> nonEmpty(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// Rows without a server id, or not yet confirmed, carry the pending marker.
bool advancedPending(bool synced, const std::optional<QString>& remoteId)
{
    // All three conditions are needed: a row flagged as synced whose server id is an empty string
    // still counts as pending.
    return !(synced && remoteId && !remoteId->isEmpty());
}

// The picker's employee as a record names it: its server id and its shown name (the
// Bengali one first); none while it has no server id.
struct ChosenEmployee {
    QString remoteId;
    QString name;
};

std::optional<ChosenEmployee> chosenEmployee(const QVariantMap& e)
{
    const QString remoteId = e.value(u"remoteId"_s).toString();
    // A map without the key yields an empty string too, so an untouched picker and an employee
    // without a server id end the same way, and the sheets see an incomplete form.
    if (remoteId.isEmpty())
        return std::nullopt;
    QString name = e.value(u"displayName"_s).toString();
    if (name.isEmpty())
        name = e.value(u"fullName"_s).toString();
    return ChosenEmployee{remoteId, name};
}

QString applicantTone(const QString& status)
{
    // Applied, screening and interview have no entry of their own here; the last argument is the
    // tone meant for them and for an unknown status.
    return textOfCode(status, {{u"hired", u"success"}, {u"rejected", u"muted"}, {u"offered", u"primary"}}, u"warning"_s);
}

} // namespace hr_advanced_controllers

using namespace hr_advanced_controllers;

// --- Hub ------------------------------------------------------------------------------

HrAdvancedHubController::HrAdvancedHubController(QObject* parent) : QObject(parent)
{
    // The applicants query is watched for the open count: openText() asks its provider afresh on
    // each read, so it needs this signal to be read again.
    m_applicants = HrProviders::applicantsStreamProvider(std::nullopt);
    connect(m_applicants, &LiveQueryBase::changed, this, &HrAdvancedHubController::changed);
    connect(&HrAdvancedSummaryNotice::instance(), &HrAdvancedSummaryNotice::stale, this,
        [this] { fetchSummaryAsync(); });
}

HrAdvancedHubController::~HrAdvancedHubController() = default;

void HrAdvancedHubController::setSection(const QString& section)
{
    // An unknown section is ignored and the current one stays, so m_section holds one of these
    // three names at all times.
    if (section == m_section || (section != u"performance" && section != u"recruitment" && section != u"training"))
        return;
    m_section = section;
    emit sectionChanged();
}

QString HrAdvancedHubController::ratingLabel(double average)
{
    // NaN and infinity get the dash as well as 0. Since m_avg starts at 0, the page shows the dash
    // until the first summary arrives; an average of 4 then reads 4.0★.
    if (!std::isfinite(average) || average == 0)
        return u"—"_s;
    return Fmt::fixed(average, 1) + u"★"_s;
}

QString HrAdvancedHubController::openText() const
{
    return QString::number(HrProviders::openApplicantCountProvider());
}

void HrAdvancedHubController::refresh() { refreshAsync(); }

// Runs in two stages: the registers are refreshed first, and only if that fails is the summary
// fetched directly from here. The refreshing flag is set before the first suspension, so a second
// press finds it already on, and it is cleared after the last stage.
QCoro::Task<> HrAdvancedHubController::refreshAsync()
{
    if (m_refreshing)
        co_return; // the running refresh answers this press too
    QPointer<HrAdvancedHubController> self(this);
    m_refreshing = true;
    emit changed();
    bool failed = false;
    try {
        // Marks the summary stale when it succeeds: the notice fetches it again.
        co_await HrProviders::hrAdvancedActionsProvider().refreshAll();
    } catch (...) {
        failed = true; // the registers keep what the local tables hold
    }
    // The page may have been closed during the wait. From here on members are reached through
    // self, and only after it has been tested again.
    if (!self)
        co_return;
    // The failure is carried out of the handler in a flag because C++ does not allow co_await
    // inside a catch block.
    if (failed) {
        // Nothing was marked stale, but the strip still wants the server's figures.
        co_await self->fetchSummaryAsync();
        if (!self)
            co_return;
    }
    self->m_refreshing = false;
    emit self->changed();
}

QCoro::Task<> HrAdvancedHubController::fetchSummaryAsync()
{
    QPointer<HrAdvancedHubController> self(this);
    // Each fetch takes a number, and only the newest may write. With fetches 1 and 2 under way the
    // counter is 2, so answer 1 is dropped even when it comes in last.
    const int call = ++m_summaryCalls;
    const HrAdvancedSummary summary = co_await HrProviders::hrAdvancedSummaryProvider();
    if (!self || call != self->m_summaryCalls)
        co_return; // closed, or a later fetch answers instead
    // The three figures are set together before one signal, so the page does not show a mix of two
    // summaries.
    self->m_avg = summary.avgRating;
    self->m_hired = summary.hired;
    self->m_training = summary.trainingSessions;
    emit self->changed();
}

// --- Registers ------------------------------------------------------------------------

// The rows name statuses (and a row without a name) in the page's language: a switch
// while the register is open has them read again.
HrAdvancedRegisterController::HrAdvancedRegisterController(QObject* parent) : HrListScreen(parent) { }

HrAdvancedRegisterController::~HrAdvancedRegisterController() = default;

// m_kind and the list have to change together before anything reads rows(), because rows() picks
// the type for its cast from m_kind. That is why both signals come last. An unknown kind shows no
// list, and rows() is then empty.
void HrAdvancedRegisterController::setKind(const QString& kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    if (kind == u"reviews")
        showList(HrProviders::reviewsStreamProvider(std::nullopt));
    else if (kind == u"applicants")
        showList(HrProviders::applicantsStreamProvider(std::nullopt));
    else if (kind == u"training")
        showList(HrProviders::trainingStreamProvider(std::nullopt));
    else
        showList(nullptr);
    emit kindChanged();
    emit changed();
}

QString HrAdvancedRegisterController::stars(qint64 rating)
{
    // The clamp comes before the narrowing to int and keeps the total at five: a rating of 3 gives
    // ★★★☆☆, 7 gives five filled stars and -2 gives five empty ones.
    const int r = int(std::clamp<qint64>(rating, 0, 5));
    return QString(r, QChar(0x2605)) + QString(5 - r, QChar(0x2606));
}

QStringList HrAdvancedRegisterController::applicantStatuses()
{
    // The order matters to the page: statusIndex in rows() is a position in this list. It is also
    // the set of statuses that setStatusAsync accepts.
    return {u"applied"_s, u"screening"_s, u"interview"_s, u"offered"_s, u"hired"_s, u"rejected"_s};
}

QVariantList HrAdvancedRegisterController::rows() const
{
    QVariantList out;
    if (m_kind == u"reviews") {
        // name falls back to a translated word when the review carries none, while rawName stays
        // exactly as stored, so an empty one can still be recognised.
        if (const auto* list = registerRows<PerformanceReview>(m_list))
            for (const PerformanceReview& r : *list)
                out << QVariantMap{{u"id"_s, r.id}, {u"pending"_s, advancedPending(r.isSynced, r.remoteId)},
                    {u"name"_s, r.employeeName.isEmpty() ? advancedText(u"ui_hr.common.employee"_s) : r.employeeName},
                    {u"rawName"_s, r.employeeName}, {u"period"_s, r.period}, {u"stars"_s, stars(r.rating)},
                    {u"kpi"_s, QString::number(r.kpiScore)}};
    } else if (m_kind == u"applicants") {
        if (const auto* list = registerRows<JobApplicant>(m_list))
            for (const JobApplicant& a : *list) {
                // Hiring needs the applicant's server id, so an offered applicant that exists only
                // locally is listed but not hireable. Those already hired or rejected are left out
                // too.
                const bool hireable = a.status != u"hired" && a.status != u"rejected" && a.remoteId && !a.remoteId->isEmpty();
                out << QVariantMap{{u"id"_s, a.id}, {u"pending"_s, advancedPending(a.isSynced, a.remoteId)},
                    {u"name"_s, a.name}, {u"position"_s, a.position},
                    {u"salary"_s, a.expectedSalary ? Fmt::money(*a.expectedSalary) : u"—"_s},
                    {u"expectedSalary"_s, a.expectedSalary ? QVariant(*a.expectedSalary) : QVariant()},
                    {u"status"_s, a.status}, {u"statusLabel"_s, applicantStatusLabel(a.status)},
                    {u"statusIndex"_s, applicantStatuses().indexOf(a.status)}, {u"tone"_s, applicantTone(a.status)},
                    {u"hireable"_s, hireable}};
            }
    } else if (m_kind == u"training") {
        // A cost of 0 or less is shown as a dash. An applicant's expected salary differs: there
        // only a missing value gets the dash, and a stored 0 is shown as money.
        if (const auto* list = registerRows<TrainingRecord>(m_list))
            for (const TrainingRecord& t : *list)
                out << QVariantMap{{u"id"_s, t.id}, {u"pending"_s, advancedPending(t.isSynced, t.remoteId)},
                    {u"title"_s, t.title}, {u"employee"_s, t.employeeName.isEmpty() ? u"—"_s : t.employeeName},
                    {u"date"_s, t.trainingDate ? Fmt::date(*t.trainingDate) : u"—"_s},
                    {u"cost"_s, t.cost > 0 ? Fmt::money(t.cost) : u"—"_s},
                    {u"statusLabel"_s, trainingStatusLabel(t.status)}, {u"completed"_s, t.status == u"completed"}};
    }
    return out;
}

bool HrAdvancedRegisterController::canManage() const { return advancedCanManage(); }

// pickForDelete(id) has to come first. When the pick does not hold, nothing is deleted and nothing
// is said, unlike hire(), which tells the user.
void HrAdvancedRegisterController::remove(qint64 id)
{
    // Confirmed after a switch or a reset: the id now names another company's row, or none.
    if (m_deletePick.take(id))
        removeAsync(id);
}
void HrAdvancedRegisterController::setApplicantStatus(qint64 id, const QString& status) { setStatusAsync(id, status); }

QCoro::Task<bool> HrAdvancedRegisterController::removeAsync(qint64 id)
{
    if (refuseWithout(u"hr.employee.manage"_s))
        co_return false;
    // Copied because the page may switch registers while the write is running. Read later, m_kind
    // could send a review's id to the applicants' delete. A kind outside the three deletes
    // nothing.
    const QString kind = m_kind;
    co_return co_await writeFromRow(this, {}, [kind, id]() -> QCoro::Task<> {
        if (kind == u"reviews")
            co_await HrProviders::hrAdvancedRepositoryProvider().deleteReview(id);
        else if (kind == u"applicants")
            co_await HrProviders::hrAdvancedRepositoryProvider().deleteApplicant(id);
        else if (kind == u"training")
            co_await HrProviders::hrAdvancedRepositoryProvider().deleteTraining(id);
    }, hrErrorMessage);
}

QCoro::Task<bool> HrAdvancedRegisterController::setStatusAsync(qint64 id, QString status)
{
    // The status is tested first, so an unknown one returns quietly and the refusal is said only
    // for a change that could have been made.
    if (!applicantStatuses().contains(status) || refuseWithout(u"hr.employee.manage"_s))
        co_return false;
    // In another register a null is passed instead of the list, so its rows are never cast to
    // applicants. That skips only the shortcut below; the write itself still goes ahead.
    if (const auto* list = registerRows<JobApplicant>(m_kind == u"applicants" ? m_list.data() : nullptr))
        for (const JobApplicant& a : *list)
            if (a.id == id && a.status == status)
                co_return false; // the same status: nothing to write
    co_return co_await writeFromRow(this, {}, [id, status]() -> QCoro::Task<> {
        co_await HrProviders::hrAdvancedRepositoryProvider().setApplicantStatus(id, status);
    }, hrErrorMessage);
}

// --- Sheets ---------------------------------------------------------------------------

HrAdvancedSheetController::HrAdvancedSheetController(QObject* parent) : FormController(parent) { }

HrAdvancedSheetController::~HrAdvancedSheetController() = default;

void HrAdvancedSheetController::setFieldErrors(QVariantMap errors)
{
    // Comparing first avoids a signal on each save attempt with the same errors. An empty map
    // clears the messages.
    if (errors == m_fieldErrors)
        return;
    m_fieldErrors = std::move(errors);
    emit fieldErrorsChanged();
}

bool HrAdvancedSheetController::salaryAccepted(const QString& text)
{
    // Trims and checks with the same rule as hireAsync, so the button is enabled for just those
    // texts that the hire goes on to accept.
    return checkTypedNumber(text.trimmed(), NumberRule::Positive).ok();
}

QString HrAdvancedSheetController::wholeSalary(const QVariant& expected)
{
    // rows() hands over a null variant for an applicant without an expected salary, and the field
    // then starts empty rather than at 0. A salary of 25000.4 starts it at 25000.
    if (!expected.isValid() || expected.isNull())
        return QString();
    const double v = expected.toDouble();
    return std::isfinite(v) ? Fmt::fixed(v, 0) : QString();
}

WriteEnd HrAdvancedSheetController::savedEnd(const QString& successText)
{
    return {.success = successText, .wordFailure = hrErrorMessage, .saved = QVariant()};
}

bool HrAdvancedSheetController::mayWrite(bool complete)
{
    // The permission test stands last because it speaks to the user: a busy or incomplete sheet
    // returns false without a message.
    return !busy() && complete && !refuseWithout(u"hr.employee.manage"_s);
}

bool HrAdvancedSheetController::chosenHere(const QVariantMap& employee)
{
    if (chosenInThisCompany(employee))
        return true;
    showError(advancedText(u"ui_hr.picker.chosen_in_another_company"_s));
    return false;
}

// Dropping the returned task does not stop it: a QCoro coroutine starts at once and runs to its
// end. It takes its parameters by value because these references may be gone when it resumes.
void HrAdvancedSheetController::saveReview(const QVariantMap& employee, const QString& period,
    const QString& reviewer, const QString& kpi, int rating, const QString& strengths, const QString& improvements)
{
    saveReviewAsync(employee, period, reviewer, kpi, rating, strengths, improvements);
}

void HrAdvancedSheetController::saveApplicant(const QString& name, const QString& phone, const QString& position,
    const QString& expectedSalary, const QString& note)
{
    saveApplicantAsync(name, phone, position, expectedSalary, note);
}

void HrAdvancedSheetController::saveTraining(const QVariantMap& employee, const QString& title,
    const QString& provider, const QDate& date, const QString& duration, const QString& cost, const QString& status)
{
    saveTrainingAsync(employee, title, provider, date, duration, cost, status);
}

void HrAdvancedSheetController::pickApplicant(qint64 applicantId)
{
    // The id and a new ticket are stored together when the sheet opens. hire() compares both, so
    // this call has to come before it.
    m_applicantId = applicantId;
    m_applicantFile = ScopeTicket();
}

void HrAdvancedSheetController::hire(qint64 applicantId, const QString& name, const QString& basicSalary,
    const QString& designation, const QDate& joinDate)
{
    // Held, not used up: a hire the server refused may be pressed again on the same sheet.
    if (applicantId != m_applicantId || !m_applicantFile.holds()) {
        showError(advancedText(u"ui_hr.advanced_sheets.hire_of_another_file"_s));
        return;
    }
    hireAsync(applicantId, name, basicSalary, designation, joinDate);
}

QCoro::Task<bool> HrAdvancedSheetController::saveReviewAsync(QVariantMap employee, QString period, QString reviewer,
    QString kpi, int rating, QString strengths, QString improvements)
{
    const auto chosen = chosenEmployee(employee);
    if (!mayWrite(chosen && !period.trimmed().isEmpty()))
        co_return false;
    if (!chosenHere(employee))
        co_return false;
    const TypedNumber score = checkTypedNumber(kpi.trimmed(), NumberRule::Signed, 0.0);
    // The value is read only once ok() has held. A KPI of 87.5 is a valid number but not a whole
    // one, so it gets its own message under the field.
    if (!score.ok() || *score.value != std::floor(*score.value)) {
        setFieldErrors({{u"kpi"_s, score.ok() ? advancedText(u"ui_hr.advanced_sheets.kpi_whole"_s) : score.error()}});
        co_return false;
    }
    setFieldErrors({});
    co_return co_await runWrite(
        [chosen, period, kpi = qint64(*score.value), rating, reviewer, strengths, improvements]() -> QCoro::Task<> {
            // Out-of-range figures are pulled in, not refused: a KPI of 140 is stored as 100, and
            // a rating of 0 as 1. Blank optional texts are passed as no value instead of empty
            // strings.
            co_await HrProviders::hrAdvancedRepositoryProvider().createReview(chosen->name, chosen->remoteId,
                period.trimmed(), std::clamp<qint64>(kpi, 0, 100), std::clamp(rating, 1, 5), nonEmpty(reviewer),
                nonEmpty(strengths), nonEmpty(improvements));
        },
        savedEnd(advancedText(u"ui_hr.advanced_sheets.review_saved"_s)));
}

QCoro::Task<bool> HrAdvancedSheetController::saveApplicantAsync(QString name, QString phone, QString position,
    QString expectedSalary, QString note)
{
    if (!mayWrite(!name.trimmed().isEmpty() && !position.trimmed().isEmpty()))
        co_return false;
    // Stays without a value when the field is blank, so that no stated salary and a typed 0 remain
    // two different things in the record.
    std::optional<double> salary;
    if (!expectedSalary.trimmed().isEmpty()) {
        const TypedNumber n = checkTypedNumber(expectedSalary.trimmed(), NumberRule::NonNegative);
        if (!n.ok()) {
            setFieldErrors({{u"salary"_s, n.error()}});
            co_return false;
        }
        salary = n.value;
    }
    setFieldErrors({});
    co_return co_await runWrite(
        [name, position, phone, note, salary]() -> QCoro::Task<> {
            co_await HrProviders::hrAdvancedRepositoryProvider().createApplicant(
                name.trimmed(), position.trimmed(), nonEmpty(phone), nonEmpty(note), salary);
        },
        savedEnd(advancedText(u"ui_hr.advanced_sheets.applicant_added"_s)));
}

QCoro::Task<bool> HrAdvancedSheetController::saveTrainingAsync(QVariantMap employee, QString title, QString provider,
    QDate date, QString duration, QString cost, QString status)
{
    const auto chosen = chosenEmployee(employee);
    if (!mayWrite(chosen && !title.trimmed().isEmpty()))
        co_return false;
    if (!chosenHere(employee))
        co_return false;
    const TypedNumber hours = checkTypedNumber(duration.trimmed(), NumberRule::NonNegative, 0.0);
    // Both numbers are checked before any return, so a sheet with two bad fields shows both
    // messages at once.
    const TypedNumber money = checkTypedNumber(cost.trimmed(), NumberRule::NonNegative, 0.0);
    QVariantMap errors;
    if (!hours.ok())
        errors.insert(u"duration"_s, hours.error());
    if (!money.ok())
        errors.insert(u"cost"_s, money.error());
    // Set even when the map is empty, which clears the messages of the attempt before.
    setFieldErrors(errors);
    if (!errors.isEmpty())
        co_return false;
    // Anything but completed or cancelled is saved as planned, an empty status included.
    const QString state = status == u"completed" || status == u"cancelled" ? status : u"planned"_s;
    co_return co_await runWrite(
        [chosen, title, state, provider, cost = *money.value, duration = *hours.value, date]() -> QCoro::Task<> {
            co_await HrProviders::hrAdvancedRepositoryProvider().createTraining(chosen->name, chosen->remoteId,
                title.trimmed(), state, nonEmpty(provider), cost, duration,
                date.isValid() ? std::optional<QDateTime>(date.startOfDay()) : std::nullopt);
        },
        savedEnd(advancedText(u"ui_hr.advanced_sheets.training_saved"_s)));
}

QCoro::Task<bool> HrAdvancedSheetController::hireAsync(qint64 applicantId, QString name, QString basicSalary,
    QString designation, QDate joinDate)
{
    // A bad salary sets no field error here and simply ends the call. The pick was already
    // compared in hire(), before this coroutine starts.
    const TypedNumber basic = checkTypedNumber(basicSalary.trimmed(), NumberRule::Positive);
    if (!mayWrite(basic.ok()))
        co_return false;
    co_return co_await runWrite(
        [applicantId, designation, joinDate, salary = *basic.value]() -> QCoro::Task<> {
            // Without a valid joining date the hire counts from the current business day.
            co_await HrProviders::hrAdvancedActionsProvider().convertApplicant(applicantId, designation.trimmed(),
                (joinDate.isValid() ? joinDate : BusinessDay::today()).startOfDay(), salary);
        },
        savedEnd(advancedText(u"ui_hr.advanced_sheets.hired"_s, {{u"name"_s, name}})));
}

} // namespace brovan
