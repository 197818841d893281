/*
 * Drives the payroll, payslip, wage, statutory, advance, HR settings and HR report screens. The
 * payslip is fetched directly by its own controller; the other controllers watch held server
 * values or live local queries and hand them on as plain maps and lists, recomputed when a getter
 * is read. Writes share one path: stop when busy or without the permission, check typed numbers,
 * set busy, await the action and keep its exception, then pass that to endWrite with an error
 * wording and a success step. Payments, reversals and runs whose answer was lost stay held under a
 * key and restrict what may be sent next.
 */
#include "features/hr/providers/hr_pay_controllers.h"

#include "core/access/access_control_provider.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/generated/hr.g.h"
#include "core/database/live_query.h"
#include "core/export/report_doc.h"
#include "core/export/export_menu_controller.h"
#include "core/export/report_exports.h"
#include "core/l10n/localization.h"
#include "core/l10n/page_name.h"
#include "core/network/api_error.h"
#include "core/network/json_read.h"
#include "core/network/money_write.h"
#include "core/ui/remote_value.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/hr/data/hr_config_api.h"
#include "features/hr/data/hr_employee_api.h"
#include "features/hr/data/hr_errors.h"
#include "features/hr/data/hr_local_upserts.h"
#include "features/hr/data/hr_money.h"
#include "features/hr/providers/hr_online_providers.h"
#include "features/hr/providers/hr_pay_provider.h"
#include "features/hr/data/hr_repository.h"
#include "features/hr/providers/hr_provider.h"
#include "core/utils/business_day.h"

#include <QJsonDocument>
#include <QTimer>
#include <charconv>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace hr_pay_controllers {

QString tr_(const QString& key, const QVariantMap& args = {})
{
    return Localization::instance().t(key, args);
}

bool payCan(const QString& key)
{
    return AccessControlProvider::instance().can(key);
}

const QString kRun = u"hr.payroll.run"_s;

// Reduces a server value to the word the screens switch on. A held value wins over a failure, so a
// re-read that fails leaves the earlier figures on show as "ready"; "error" needs a failure with
// nothing held. No value watched yet counts as loading.
QString stateOf(const RemoteValue* v)
{
    if (!v)
        return u"loading"_s;
    if (v->hasValue())
        return u"ready"_s;
    if (v->state() == RemoteValue::State::Failed)
        return u"error"_s;
    return u"loading"_s;
}

// A failed server value in the HR screens' words (`hrErrorMessage`), empty unless failed.
QString hrFailureText(const RemoteValue* v)
{
    // Looks at the failure alone and not at a held value, so a caller that wants to stay quiet
    // while old figures are shown must test hasValue() first, as periodsError() does.
    return v && v->failure() ? hrErrorMessage(v->failure()) : QString();
}

// The deposit list read again; a failure is not shown (the local rows stay).
QCoro::Task<> statutoryRefreshQuietly()
{
    // The callers drop the returned task, so an exception would have nobody to take it; the empty
    // catch ends it here. Nothing of a controller is used, which lets the refresh outlive the
    // screen that started it.
    try {
        co_await HrPayProviders::statutoryActionsProvider().refresh();
    } catch (...) {
    }
}

} // namespace hr_pay_controllers

using namespace hr_pay_controllers;

// --- Shared texts ----------------------------------------------------------------------

QString HrPayText::periodStatusLabel(const QString& status)
{
    // The translation key is built from the status, so only the listed ones are looked up; an
    // unlisted status comes back as it is instead of as a key without a text.
    static const QStringList known{u"draft"_s, u"processed"_s, u"approved"_s, u"paid"_s, u"reversed"_s};
    return known.contains(status) ? tr_(u"ui_hr.payroll.status_"_s + status) : status;
}

QString HrPayText::periodStatusTone(const QString& status)
{
    // Four states have a tone of their own; a draft and an unknown status both end in "muted".
    if (status == u"processed"_s)
        return u"warning"_s;
    if (status == u"approved"_s)
        return u"success"_s;
    if (status == u"paid"_s)
        return u"primary"_s;
    if (status == u"reversed"_s)
        return u"destructive"_s;
    return u"muted"_s;
}

QString HrPayText::payslipStatusLabel(const QString& status)
{
    if (status == u"draft"_s)
        return tr_(u"auto.status_draft"_s);
    // A draft has its own key above. The other states use the period_ labels, which are not the
    // status_ ones that periodStatusLabel() uses, so the two can be worded differently.
    static const QStringList known{u"processed"_s, u"approved"_s, u"paid"_s, u"reversed"_s};
    return known.contains(status) ? tr_(u"ui_hr.labels.period_"_s + status) : status;
}

QString HrPayText::monthName(int month)
{
    // Zero stands for no month and gives no text. Another number outside 1 to 12 is shown as
    // digits, so 13 gives "13", while 3 looks up month_3.
    if (month == 0)
        return QString();
    if (month < 1 || month > 12)
        return QString::number(month);
    return tr_(u"ui_hr.labels.month_"_s + QString::number(month));
}

QString HrPayText::payslipMonthName(int month)
{
    // Indexed from zero: month 3 reads names[2], "march", and looks up auto.month_march. The range
    // test must stay ahead of that read, as 0 or 13 would fall outside the array.
    static const char16_t* names[] = {u"january", u"february", u"march", u"april", u"may", u"june", u"july",
        u"august", u"september", u"october", u"november", u"december"};
    if (month < 1 || month > 12)
        return QString::number(month);
    return tr_(u"auto.month_"_s + QString::fromUtf16(names[month - 1]));
}

QString HrPayText::paymentMethodLabel(const QString& code)
{
    return HrMoney::paymentMethodLabel(code);
}
QString HrPayText::advanceStatusLabel(const QString& status)
{
    return HrMoney::advanceStatusLabel(status);
}
QString HrPayText::payTypeLabel(const QString& payType)
{
    return HrMoney::payTypeLabel(payType);
}
QString HrPayText::payRateUnit(const QString& payType)
{
    return HrMoney::payRateUnit(payType);
}
QString HrPayText::attendanceLabel(const QString& status)
{
    return attendanceStatusLabel(status);
}

QString HrPayText::signedMoney(double amount)
{
    // A negative amount is formatted without its sign and gets a true minus sign (U+2212) in
    // front, so that -250 carries one sign and not two. Zero and positive amounts go straight
    // through Fmt::money.
    return amount < 0 ? u"\u2212"_s + Fmt::moneyAbs(amount) : Fmt::money(amount);
}

QString HrPayText::amountField(double amount)
{
    return Fmt::fixed(amount);
}

bool HrPayText::heldWrite(const QString& key)
{
    return MoneyWrites::inDoubt(key);
}

double HrPayText::typedAmount(const QString& text)
{
    // Text that cannot be read counts as 0 and gives no reason. That suits the preview and the "at
    // least 1" test of canSave(); the writes use checkTypedNumber, which can say what is wrong.
    return readTypedNumber(text.trimmed()).value_or(0);
}

QString HrPayText::typedAmountError(const QString& text)
{
    // An empty field is not yet a mistake, so nothing is said until something is typed. After that
    // the Positive rule applies, and its reason is returned.
    if (text.trimmed().isEmpty())
        return QString();
    const TypedNumber n = checkTypedNumber(text.trimmed(), NumberRule::Positive);
    return n.ok() ? QString() : n.error();
}

QVariantList HrPayText::methods(const QString& dialog)
{
    // The order of the codes is the order offered, and it differs by dialog: wages put
    // bank_transfer last, statutory deposits put it first and add cheque. An unknown dialog name
    // gets the same codes as payroll.
    QStringList codes;
    if (dialog == u"payroll"_s)
        codes = {u"cash"_s, u"bank_transfer"_s, u"bkash"_s, u"nagad"_s, u"rocket"_s};
    else if (dialog == u"wage"_s)
        codes = {u"cash"_s, u"bkash"_s, u"nagad"_s, u"rocket"_s, u"bank_transfer"_s};
    else if (dialog == u"statutory"_s)
        codes = {u"bank_transfer"_s, u"cheque"_s, u"cash"_s};
    else
        codes = {u"cash"_s, u"bank_transfer"_s, u"bkash"_s, u"nagad"_s, u"rocket"_s};
    QVariantList out;
    for (const QString& c : codes) {
        // Only the payroll dialog words a bank transfer with a text of its own. Elsewhere the
        // shared label is used, so the same code can read differently in two dialogs.
        const QString label = dialog == u"payroll"_s && c == u"bank_transfer"_s
            ? tr_(u"ui_hr.payroll.method_bank_transfer"_s)
            : HrMoney::paymentMethodLabel(c);
        out << QVariantMap{{u"code"_s, c}, {u"label"_s, label}};
    }
    return out;
}

QString HrPayText::payrollErrorText(std::exception_ptr error)
{
    // rethrow_exception must not be given an empty pointer, so this case is answered first.
    if (!error)
        return tr_(u"ui_hr.errors.failed"_s);
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        // The server's own message is looked for before the offline test, so a refusal that came
        // with a reason is worded by that reason. A body that is no object, or one whose message
        // is missing or null, goes on to the tests below; an exception of another type ends in the
        // general text.
        const QJsonValue body = e.body();
        if (body.isObject()) {
            const QJsonValue m = body.toObject().value(u"message"_s);
            // The server speaks English: on a page in another language its words are
            // only the detail of the program's own text.
            if (!m.isNull() && !m.isUndefined())
                return Localization::instance().language() == u"en"_s
                    ? JsonRead::textForm(m)
                    : tr_(u"ui_hr.payroll.refused_detail"_s, {{u"detail"_s, JsonRead::textForm(m)}});
        }
        // Offline only when no connection was made; an answer that stalled after the
        // request went out is a plain failure.
        const bool noConnection
            = e.kind() == ApiError::Kind::ConnectionError || e.kind() == ApiError::Kind::ConnectionTimeout;
        if (noConnection && !e.hasResponse())
            return tr_(u"ui_hr.payroll.offline"_s);
    } catch (...) {
    }
    return tr_(u"ui_hr.errors.failed"_s);
}

QString HrPayText::generateErrorText(std::exception_ptr error, int year, int month)
{
    // A second run of a month the server holds already is refused with a conflict.
    try {
        // Only a conflict is worded here. An empty pointer, another status and another type of
        // exception all leave this block and are handled by payrollErrorText(), which takes the
        // same pointer again.
        if (error)
            std::rethrow_exception(error);
    } catch (const ApiError& e) {
        if (e.status() == 409)
            return tr_(u"ui_hr.payroll.month_exists"_s,
                {{u"month"_s, monthName(month)}, {u"year"_s, Fmt::localiseDigits(QString::number(year))}});
    } catch (...) {
    }
    return payrollErrorText(error);
}

// --- Payroll ---------------------------------------------------------------------------

PayrollController::PayrollController(QObject* parent) : FormController(parent)
{
    // This object is the watcher, so the period list is watched for as long as the controller
    // lives.
    m_list = HrPayProviders::payrollPeriodsProvider().watch(HrPayProviders::key(), this);
    connect(m_list, &RemoteValue::changed, this, [this] {
        applySelectionRule();
        emit changed();
    });
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &PayrollController::changed);
    // The lines name each employee in the page's language.
    connect(&Localization::instance(), &Localization::languageChanged, this, &PayrollController::changed);
    // The list may be held already when the page opens, and then no change signal need follow; the
    // rule is therefore run once by hand.
    applySelectionRule();
}

PayrollController::~PayrollController() = default;

QVariantList PayrollController::periods() const
{
    // A failed or running re-read does not empty this: whatever value is held is returned, and no
    // value gives an empty list.
    return m_list && m_list->hasValue() ? m_list->value().toList() : QVariantList{};
}

QString PayrollController::listState() const
{
    return stateOf(m_list);
}

// The payroll screen words its list and detail failures as its actions' (the server's
// "message", the offline text, the plain failure), translated on each read.
QString PayrollController::listError() const
{
    return m_list && m_list->state() == RemoteValue::State::Failed ? HrPayText::payrollErrorText(m_list->failure())
                                                                   : QString();
}

QVariantMap PayrollController::selected() const
{
    // Only the id is stored. The period is looked up in the current list at each call, so its
    // status follows a re-read. An id that is not in the list gives an empty map, which
    // applySelectionRule() takes as nothing selected.
    for (const QVariant& p : periods())
        if (p.toMap().value(u"id"_s).toString() == m_selectedId)
            return p.toMap();
    return {};
}

bool PayrollController::canRun() const
{
    return payCan(kRun);
}

bool PayrollController::canCorrect() const
{
    // A correction needs the detail itself: until it is loaded the map is empty and the answer is
    // no. Once the detail says isPosted, its figures are closed to changes here.
    const QVariantMap d = m_detail && m_detail->hasValue() ? m_detail->value().toMap() : QVariantMap{};
    return canRun() && !d.isEmpty() && !d.value(u"isPosted"_s).toBool();
}

QStringList PayrollController::actionsFor(const QString& status, bool canRun)
{
    // A period can be deleted as a draft or when processed, paid only when approved, and reversed
    // when approved or paid. Nothing is offered on a reversed one, and a status not known here
    // keeps delete alone.
    if (!canRun)
        return {};
    if (status == u"draft"_s)
        return {u"delete"_s};
    if (status == u"processed"_s)
        return {u"approve"_s, u"delete"_s};
    if (status == u"approved"_s)
        return {u"pay"_s, u"reverse"_s};
    if (status == u"paid"_s)
        return {u"reverse"_s};
    if (status == u"reversed"_s)
        return {};
    return {u"delete"_s};
}

QVariantList PayrollController::actions() const
{
    const QVariantMap s = selected();
    if (s.isEmpty())
        return {};
    QVariantList out;
    // A held payment or reversal narrows the choice to itself. An approved period normally offers
    // pay and reverse; with a payment held only pay is left, since a reversal sent now would act
    // on a period whose state is not known.
    const QString held = heldAction(s.value(u"id"_s).toString());
    for (const QString& a : actionsFor(s.value(u"status"_s).toString(), canRun()))
        if (held.isEmpty() || a == held)
            out << a;
    // The held write is offered again even where the status shown has moved on.
    if (!held.isEmpty() && canRun() && !out.contains(held))
        out << held;
    return out;
}

QString PayrollController::heldAction(const QString& periodId)
{
    if (periodId.isEmpty())
        return {};
    // Payment is tested before reversal, so if both were held the payment would be named. The keys
    // come from the PayrollApi builders, as in inDoubt(); a key spelled by hand here could miss
    // the held write.
    if (MoneyWrites::inDoubt(PayrollApi::payKey(periodId)))
        return u"pay"_s;
    if (MoneyWrites::inDoubt(PayrollApi::reverseKey(periodId)))
        return u"reverse"_s;
    return {};
}

QString PayrollController::detailState() const
{
    return stateOf(m_detail);
}

QString PayrollController::detailError() const
{
    return m_detail && m_detail->state() == RemoteValue::State::Failed
        ? HrPayText::payrollErrorText(m_detail->failure())
        : QString();
}

QVariantList PayrollController::items() const
{
    // The name for the page's language is put into a copy of the held items at each read, so a
    // switch of language needs only the changed signal and no new request.
    QVariantList out = m_detail && m_detail->hasValue() ? m_detail->value().toMap().value(u"items"_s).toList() : QVariantList{};
    for (QVariant& item : out)
        item = withPageName(item.toMap());
    return out;
}

void PayrollController::applySelectionRule()
{
    // Only a list as the server holds it now: while it is read again, the list shown is
    // the one before, and a period just made (and selected) is not in it yet.
    if (!m_list || !m_list->hasValue() || m_list->state() != RemoteValue::State::Ready)
        return;
    // A selection that is still in the list stays. One that has gone, such as a period just
    // deleted, counts as none, and the first period of the list takes its place.
    const QVariantList list = periods();
    if (list.isEmpty() || !selected().isEmpty())
        return;
    // After the frame, as the list is drawn first; a page closed meanwhile takes nothing.
    QPointer<PayrollController> self(this);
    // The tests are made a second time when the timer fires, since the user may have picked a
    // period or a new read may have begun in between. The list is also read again then, so the id
    // taken is one that is in it at that moment.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->selected().isEmpty() || self->m_list->state() != RemoteValue::State::Ready)
            return;
        const QVariantList now = self->periods();
        if (!now.isEmpty())
            self->select(now.first().toMap().value(u"id"_s).toString());
    });
}

void PayrollController::select(const QString& id)
{
    // A second click on the shown period starts no new watch. The detail pointer is tested too, so
    // an id without a watched detail is still taken up.
    if (id == m_selectedId && m_detail)
        return;
    m_selectedId = id;
    watchDetail();
    emit changed();
}

void PayrollController::watchDetail()
{
    // The watch lives and dies with this helper object: deleting it lets go of the previous
    // period's detail and cuts its signal. The pointer to the detail is cleared in the same step,
    // because the cache may drop a value that nobody watches.
    delete m_detailWatch;
    m_detail = nullptr;
    if (m_selectedId.isEmpty())
        return;
    m_detailWatch = new QObject(this);
    m_detail = HrPayProviders::payrollPeriodDetailProvider().watch(HrPayProviders::key(m_selectedId), m_detailWatch);
    connect(m_detail, &RemoteValue::changed, m_detailWatch, [this] { emit changed(); });
}

QVariantList PayrollController::yearChoices() const
{
    // Last year and this one, by the business day: during 2025 the choices are 2024 and 2025.
    const int y = BusinessDay::today().year();
    return {y - 1, y};
}

bool PayrollController::inDoubt(const QString& action, const QString& periodId) const
{
    // Only payments and reversals are looked up by period here; for another action the answer is
    // no.
    if (action == u"pay"_s)
        return MoneyWrites::inDoubt(PayrollApi::payKey(periodId));
    if (action == u"reverse"_s)
        return MoneyWrites::inDoubt(PayrollApi::reverseKey(periodId));
    return false;
}

void PayrollController::generate(int year, int month)
{
    // Starts the coroutine and returns at once, so the screen learns the outcome from dialogDone
    // and the messages shown. The bool of the Async form serves a caller that awaits it.
    generateAsync(year, month);
}

QCoro::Task<bool> PayrollController::generateAsync(int year, int month)
{
    // A second click while a write runs stops at busy(). The permission is tested here as well as
    // in the flags for the buttons, since it can change while the dialog is open.
    if (busy() || refuseWithout(kRun))
        co_return false;
    // A run of another month whose answer was lost goes again first.
    if (const auto held = MoneyWrites::heldUnder(u"payroll-generate|"_s);
        held && held->key != PayrollApi::generateKey(year, month)) {
        // The month and year in the text come from the held request's body, so the user is told
        // which run to settle and not which one was just asked for. Asking for the held month
        // itself passes the test above and goes out again.
        showError(t(u"ui_hr.payroll.settle_run_first"_s, {{u"month"_s, held->body.value(u"month"_s).toInt()},
                                                           {u"year"_s, held->body.value(u"year"_s).toInt()}}));
        co_return false;
    }
    QPointer<PayrollController> self(this);
    setBusy(true);
    // Filled only when the action returns normally. The success step below reads it without a
    // test, and so must run only when no failure was caught.
    std::optional<PayrollPeriodDto> made;
    std::exception_ptr failure;
    try {
        made = co_await HrPayProviders::payrollActionsProvider().generate(year, month);
    } catch (...) {
        // The exception is carried out of the handler, so that success and failure both reach
        // endWrite and finish in one place.
        failure = std::current_exception();
    }
    co_return endWrite(self, failure, [&](const auto& f) { return HrPayText::generateErrorText(f, year, month); }, [&] {
        // The new period is selected before the dialog closes, though the held list may not have
        // it yet. applySelectionRule() leaves such a selection alone until the list has been read
        // again.
        self->select(made->id);
        emit self->dialogDone(u"generate"_s);
        self->showSuccess(t(u"ui_hr.payroll.generated"_s));
    });
}

void PayrollController::bonus(const QString& percent, const QString& minMonths, const QString& notes, const QDateTime& openedAt)
{
    bonusAsync(percent, minMonths, notes, openedAt);
}

QCoro::Task<bool> PayrollController::bonusAsync(QString percent, QString minMonths, QString notes, QDateTime openedAt)
{
    if (busy() || refuseWithout(kRun))
        co_return false;
    QPointer<PayrollController> self(this);
    // Empty means 100 % and everyone; a text that is no number is refused with its
    // reason, never sent as 100 % or as "everyone".
    const TypedNumber pctRead = checkTypedNumber(percent.trimmed(), NumberRule::Signed, 100.0);
    // An empty field gives a TypedNumber with neither a value nor an error. The loop below
    // therefore tests errorKey rather than ok(), and `months` stays empty in the request.
    const TypedNumber monthsRead = minMonths.trimmed().isEmpty() ? TypedNumber{} : checkTypedNumber(minMonths.trimmed(), NumberRule::Signed);
    for (const TypedNumber* n : {&pctRead, &monthsRead})
        if (!n->errorKey.isEmpty()) {
            showError(n->error());
            co_return false;
        }
    // The default filled an empty field and the loop turned back an unreadable one, so a value is
    // there to read; weakening either step would make this line invalid.
    const double pct = *pctRead.value;
    const std::optional<double> months = monthsRead.value;
    // The month is that of the moment the dialog was opened: opened at noon on 31 March and
    // confirmed on 1 April, the bonus still belongs to March. Without a valid opening time the
    // present moment counts.
    const QDate when = BusinessDay::dayOf(openedAt.isValid() ? openedAt : QDateTime::currentDateTime());
    // Bonus runs are held under a prefix of their own, so a salary run without an answer does not
    // stop a bonus, nor the other way round; only a held bonus of another month does.
    if (const auto held = MoneyWrites::heldUnder(u"payroll-bonus|"_s);
        held && held->key != PayrollApi::bonusKey(when.year(), when.month())) {
        showError(t(u"ui_hr.payroll.settle_run_first"_s, {{u"month"_s, held->body.value(u"month"_s).toInt()},
                                                           {u"year"_s, held->body.value(u"year"_s).toInt()}}));
        co_return false;
    }
    setBusy(true);
    std::exception_ptr failure;
    try {
        co_await HrPayProviders::payrollActionsProvider().bonus(
            when.year(), when.month(), pct, months, notes.trimmed());
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure is worded by hrErrorMessage and not by the payroll texts that generateAsync()
    // uses, and the new run is not selected: the selection is left as it was.
    co_return endWrite(self, failure, hrErrorMessage, [&] {
        emit self->dialogDone(u"bonus"_s);
        self->showSuccess(t(u"auto.bonus_run_created_note"_s));
    });
}

void PayrollController::approve(const QString& periodId)
{
    runAsync(u"approve"_s, periodId, {});
}
void PayrollController::pay(const QString& periodId, const QString& method)
{
    // An empty method is replaced by cash, so the request names one.
    runAsync(u"pay"_s, periodId, method.isEmpty() ? u"cash"_s : method);
}
void PayrollController::reverse(const QString& periodId, const QString& reason)
{
    runAsync(u"reverse"_s, periodId, reason);
}
void PayrollController::deletePeriod(const QString& periodId)
{
    runAsync(u"delete"_s, periodId, {});
}

QCoro::Task<bool> PayrollController::runAsync(QString action, QString periodId, QString arg)
{
    if (busy() || periodId.isEmpty() || refuseWithout(kRun))
        co_return false;
    // A payment or reversal of this period whose answer was lost is settled (sent again)
    // before anything else about the period goes out.
    if (const QString held = heldAction(periodId); !held.isEmpty() && held != action) {
        showError(t(u"ui_hr.payroll.settle_first"_s));
        co_return false;
    }
    QPointer<PayrollController> self(this);
    setBusy(true);
    std::exception_ptr failure;
    // Holds the key of the text and is translated only in the success step, so a switch of
    // language during the request is followed.
    QString success;
    try {
        const PayrollActions actions = HrPayProviders::payrollActionsProvider();
        if (action == u"approve"_s) {
            success = u"ui_hr.payroll.approved"_s;
            co_await actions.approve(periodId);
        } else if (action == u"pay"_s) {
            success = u"auto.salary_paid"_s;
            co_await actions.pay(periodId, arg);
        } else if (action == u"reverse"_s) {
            success = u"ui_hr.payroll.reversed"_s;
            co_await actions.reverse(periodId, arg);
        } else {
            // An action name without a branch above lands here and deletes the period. The four
            // callers pass fixed names; a new action needs its own branch before this one.
            success = u"ui_hr.payroll.deleted"_s;
            co_await actions.deletePeriod(periodId);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    co_return endWrite(self, failure, [&](const auto& f) { return HrPayText::payrollErrorText(f); }, [&] {
        // The signal carries the action's name, by which a screen can tell which of its dialogs is
        // finished.
        emit self->dialogDone(action);
        self->showSuccess(t(success));
    });
}

void PayrollController::updateItem(const QString& periodId, const QString& itemId, const QString& allowances,
    const QString& deductions, const QString& providentFund)
{
    updateItemAsync(periodId, itemId, allowances, deductions, providentFund);
}

QCoro::Task<bool> PayrollController::updateItemAsync(QString periodId, QString itemId, QString a, QString d, QString pf)
{
    if (busy() || refuseWithout(kRun))
        co_return false;
    // A correction is refused while either a payment or a reversal of the period is held, since it
    // would change figures that the unanswered request may already have used.
    if (!heldAction(periodId).isEmpty()) {
        showError(t(u"ui_hr.payroll.settle_first"_s));
        co_return false;
    }
    // A figure that is no number is refused with its reason rather than dropped.
    PayrollItemChange change;
    // Each typed text is paired with the field it fills, so the check is written once. An empty
    // text leaves its field unset, while "0" sets it to 0; the change thus keeps "not given" apart
    // from zero.
    const std::pair<QString*, std::optional<double>*> fields[]
        = {{&a, &change.otherAllowances}, {&d, &change.otherDeductions}, {&pf, &change.providentFund}};
    for (const auto& [text, slot] : fields) {
        const QString s = text->trimmed();
        if (s.isEmpty())
            continue;
        const TypedNumber n = checkTypedNumber(s, NumberRule::NonNegative);
        if (!n.ok()) {
            // The first bad figure ends the call before busy is set and before anything is sent,
            // so the figures are not sent in part.
            showError(n.error());
            co_return false;
        }
        *slot = *n.value;
    }
    QPointer<PayrollController> self(this);
    setBusy(true);
    std::exception_ptr failure;
    try {
        co_await HrPayProviders::payrollActionsProvider().updateItem(periodId, itemId, change);
    } catch (...) {
        failure = std::current_exception();
    }
    // A line correction closes its dialog without a success text, unlike the period actions.
    co_return endWrite(self, failure, hrErrorMessage, [&] {
        emit self->dialogDone(u"item"_s);
    });
}

// --- PayslipDto ---------------------------------------------------------------------------

PayslipController::PayslipController(QObject* parent) : FormController(parent)
{
    // The employee's name is chosen in payslip() at each read, so after a switch of language the
    // signal alone is enough.
    connect(&Localization::instance(), &Localization::languageChanged, this, &PayslipController::changed);
}
PayslipController::~PayslipController() = default;

QVariantMap PayslipController::payslip() const
{
    // An empty map is returned as it is, so a screen can still tell that nothing has been loaded;
    // the name is added only to a payslip that is there.
    return m_payslip.isEmpty() ? m_payslip : withPageName(m_payslip);
}

void PayslipController::setPeriodId(const QString& id)
{
    if (id == m_periodId)
        return;
    m_periodId = id;
    // The period and the employee arrive one after the other. Loading at once would ask for the
    // new period with the old employee; schedule() puts the load off to a later turn of the event
    // loop, when both have been set.
    schedule();
}

void PayslipController::setEmployeeId(const QString& id)
{
    if (id == m_employeeId)
        return;
    m_employeeId = id;
    schedule();
}

void PayslipController::schedule()
{
    // One timer serves any number of changes within a turn: setting both ids gives one request,
    // not two.
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the load starts, so an id set while the request is under way schedules a
        // load of its own.
        m_scheduled = false;
        loadAsync();
    });
}

void PayslipController::retry()
{
    loadAsync();
}

QCoro::Task<> PayslipController::loadAsync()
{
    // With only one of the ids known there is nothing to ask for, and the state is left as it was.
    if (m_periodId.isEmpty() || m_employeeId.isEmpty())
        co_return;
    QPointer<PayslipController> self(this);
    // Numbers the requests so that the last one wins. If run 1 is still waiting when an id
    // changes, run 2 starts; the answer to run 1 then finds m_run at 2 and is dropped, even if it
    // arrives last.
    const int run = ++m_run;
    m_state = u"loading"_s;
    emit changed();
    QVariantMap value;
    QString error;
    try {
        value = (co_await HrPayProviders::payrollApiProvider().payslip(m_periodId, m_employeeId)).toVariant();
    } catch (...) {
        error = hrErrorMessage(std::current_exception());
    }
    // After the wait the controller may be gone, so its members may be touched only past this
    // test. The result was gathered in local variables for that reason.
    if (!self || run != self->m_run)
        co_return;
    self->m_error = error;
    self->m_state = error.isEmpty() ? u"ready"_s : u"error"_s;
    if (error.isEmpty())
        self->m_payslip = value;
    emit self->changed();
}

// --- Wages -----------------------------------------------------------------------------

WageBalanceController::WageBalanceController(QObject* parent) : FormController(parent)
{
    m_value = HrPayProviders::wageBalancesProvider().watch(HrPayProviders::key(), this);
    connect(m_value, &RemoteValue::changed, this, [this] {
        // The rows and their search texts are rebuilt before the signal, so a screen that reads
        // workers() in answer to it gets the new list.
        rebuildFromValue();
        emit changed();
    });
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &WageBalanceController::changed);
    // A balance list that is already held is taken at once, without waiting for a change signal.
    rebuildFromValue();
}

WageBalanceController::~WageBalanceController() = default;

void WageBalanceController::rebuildFromValue()
{
    // Without a value the rows from before stay; they are replaced by a new list, not cleared by
    // its absence.
    if (!m_value->hasValue())
        return;
    m_all = m_value->value().toMap().value(u"items"_s).toList();
    // m_folded runs parallel to m_all: entry i is the search text of worker i. The two must be
    // replaced together, or filterWorkers() would return the wrong workers.
    m_folded = foldWorkers(m_all);
}

QStringList WageBalanceController::foldWorkers(const QVariantList& all)
{
    // One lower-case text per worker holds both name and number, so a search needs a single test
    // and no folding at each key press. Name "Abc" with number "E-07" gives "abc", a line break
    // and "e-07".
    QStringList folded;
    folded.reserve(all.size());
    for (const QVariant& v : all) {
        const QVariantMap w = v.toMap();
        folded << (w.value(u"name"_s).toString() + u'\n' + w.value(u"employeeNumber"_s).toString()).toLower();
    }
    return folded;
}

QString WageBalanceController::state() const
{
    return stateOf(m_value);
}
QString WageBalanceController::loadError() const
{
    return hrFailureText(m_value);
}

QVariantList WageBalanceController::workers() const
{
    return filterWorkers(m_all, m_folded, m_search);
}

QVariantList WageBalanceController::filterWorkers(const QVariantList& all, const QStringList& folded, const QString& search)
{
    // The query is folded as the texts were: " E-0" becomes "e-0" and finds the worker numbered
    // E-07. Blank text returns the whole list, and a match keeps the order of that list.
    const QString q = search.trimmed().toLower();
    if (q.isEmpty())
        return all;
    QVariantList out;
    if (q.contains(u'\n'))
        return out; // would match across the name and the number
    // Both lengths bound the loop, so a shorter list of search texts costs results but causes no
    // read past its end.
    for (qsizetype i = 0; i < all.size() && i < folded.size(); ++i) {
        if (folded[i].contains(q))
            out << all[i];
    }
    return out;
}

double WageBalanceController::totalOwed() const
{
    // Zero also stands for "not known yet", so a screen has to consult state() before it shows
    // this as a real total.
    return m_value->hasValue() ? m_value->value().toMap().value(u"totalOwed"_s).toDouble() : 0;
}
double WageBalanceController::totalAdvance() const
{
    return m_value->hasValue() ? m_value->value().toMap().value(u"totalAdvance"_s).toDouble() : 0;
}
bool WageBalanceController::localFigures() const
{
    return m_value->hasValue() && m_value->value().toMap().value(u"local"_s).toBool();
}

void WageBalanceController::setSearch(const QString& s)
{
    if (s == m_search)
        return;
    // Searching starts no request: the signal makes the screen read workers() again, which filters
    // the rows already held.
    m_search = s;
    emit changed();
}

QVariantMap WageBalanceController::selected() const
{
    // Looks through all workers and not the filtered ones, so the open worker stays open when the
    // search hides its row.
    for (const QVariant& v : m_all)
        if (v.toMap().value(u"employeeId"_s).toString() == m_selectedId)
            return v.toMap();
    return {};
}

bool WageBalanceController::canPay() const
{
    return payCan(kRun);
}

void WageBalanceController::retry()
{
    HrPayProviders::wageBalancesProvider().invalidate(HrPayProviders::key());
}

void WageBalanceController::select(const QString& employeeServerId)
{
    if (employeeServerId == m_selectedId)
        return;
    // The old worker's ledger is taken down before the new one is asked for: its signals are cut,
    // rows and balance cleared, and the screen told. Otherwise the former worker's rows would
    // stand under the new name until the load ended.
    m_selectedId = employeeServerId;
    m_localId.reset();
    // The ledger stream is shared: only this screen's reading of it stops.
    if (m_ledgerQuery)
        disconnect(m_ledgerQuery, nullptr, this, nullptr);
    m_ledgerQuery = nullptr;
    m_ledger.clear();
    m_ledgerBalance = 0;
    emit changed();
    emit ledgerChanged();
    loadWorkerAsync(employeeServerId);
}

QCoro::Task<> WageBalanceController::loadWorkerAsync(QString employeeServerId)
{
    QPointer<WageBalanceController> self(this);
    // Names the newest lookup: if worker B is chosen while A is being looked up, A's coroutine
    // finds B here and stops.
    m_inFlight = employeeServerId;
    std::optional<qint64> local;
    try {
        // The server id is copied into the job, so the job does not depend on the controller's
        // life. A lookup that throws is treated like a worker without a local row: `local` stays
        // empty.
        local = co_await databaseProvider().run(
            [employeeServerId](DbConnection& c) { return HrMirror::resolveLocalEmployee(c, QJsonValue(employeeServerId)); });
    } catch (...) {
    }
    // A resolution for a worker no longer shown is dropped.
    if (!self || self->m_inFlight != employeeServerId || self->m_selectedId != employeeServerId)
        co_return;
    // Without a local row there is no ledger to watch and the list stays empty, but the refresh
    // below is still asked for.
    if (local) {
        self->m_localId = *local;
        self->watchLedgerOf(*local);
        emit self->ledgerChanged();
    }
    try {
        // Nothing is taken from this call directly; the ledger on show comes from the live query.
        // The controller is not touched after the wait, so no second test of `self` is needed.
        co_await HrPayProviders::wageActionsProvider().refreshLedger(employeeServerId);
    } catch (...) {
        // The local rows stay as they are.
    }
}

void WageBalanceController::watchLedgerOf(qint64 localId)
{
    auto* q = HrPayProviders::wageLedgerProvider(localId);
    // Kept so that select() can cut the connection when another worker is chosen.
    m_ledgerQuery = q;
    // Rebuilds rows and balance from the whole list at each change, so the two agree. The lambda
    // keeps q as a plain pointer, which holds because it is run by q's own signal or directly
    // below.
    const auto take = [this, q] {
        QVariantList rows;
        std::vector<std::pair<double, QString>> pairs;
        for (const EmployeeLedgerEntry& e : q->value()) {
            // Missing units or a missing payment method become an empty variant, so the screen can
            // tell "none" from 0 or from an empty text.
            rows << QVariantMap{{u"type"_s, e.type}, {u"entryDate"_s, e.entryDate}, {u"amount"_s, e.amount},
                {u"units"_s, e.units ? QVariant(*e.units) : QVariant()},
                {u"paymentMethod"_s, e.paymentMethod ? QVariant(*e.paymentMethod) : QVariant()},
                {u"advancePortion"_s, e.advancePortion}};
            pairs.emplace_back(e.amount, e.type);
        }
        m_ledger = rows;
        // Computed from the amounts and types of the entries shown, not taken from the worker's
        // row in m_all; the two figures come from different sources.
        m_ledgerBalance = HrMoney::ledgerBalance(pairs);
        emit ledgerChanged();
    };
    connect(q, &LiveQueryBase::changed, this, take);
    // A worker shown before: the shared stream has its rows already.
    if (q->isReady())
        take();
}

QVariantMap WageBalanceController::preview(const QString& amountText, double balance) const
{
    // Text that cannot be read is split as an amount of 0, so the preview can follow the typing
    // without an error of its own; withdrawAsync() does the refusing.
    const HrMoney::WithdrawalSplit s = HrMoney::withdrawalSplit(HrPayText::typedAmount(amountText), balance);
    return {{u"againstEarnings"_s, s.againstEarnings}, {u"asAdvance"_s, s.asAdvance}, {u"balanceAfter"_s, s.balanceAfter}};
}

bool WageBalanceController::payoutInDoubt(const QString& employeeServerId) const
{
    return MoneyWrites::inDoubt(HrWageApi::withdrawKey(employeeServerId));
}

QVariantMap WageBalanceController::heldPayout(const QString& employeeServerId) const
{
    // Amount, method and note are read back from the held request itself, so a dialog can show
    // what was sent before. An empty map means that no payout is held for this worker.
    const std::optional<MoneyAttempt> held = MoneyWrites::held(HrWageApi::withdrawKey(employeeServerId));
    if (!held)
        return {};
    return {{u"amount"_s, held->body.value(u"amount"_s).toDouble()},
        {u"paymentMethod"_s, held->body.value(u"paymentMethod"_s).toString()},
        {u"notes"_s, held->body.value(u"notes"_s).toString()}};
}

void WageBalanceController::accrue(const QDateTime& from, const QDateTime& to)
{
    accrueAsync(from, to);
}

QCoro::Task<bool> WageBalanceController::accrueAsync(QDateTime from, QDateTime to)
{
    if (busy() || refuseWithout(kRun))
        co_return false;
    QPointer<WageBalanceController> self(this);
    setBusy(true);
    // The first number is used as the count of what was accrued, the second as its total in money.
    std::pair<qint64, double> made{0, 0};
    std::exception_ptr failure;
    try {
        made = co_await HrPayProviders::wageActionsProvider().accrue(from, to);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return endWrite(self, failure, hrErrorMessage, [&] {
        emit self->dialogDone(u"accrue"_s);
        // A count of 0 is no failure: the dialog closes just the same, with a neutral note. With
        // 12 and 5400 the success text names the count "12" and the total as money.
        if (made.first < 1)
            self->showInfo(t(u"ui_hr.wage_balance.nothing_to_accrue"_s));
        else
            self->showSuccess(t(u"ui_hr.wage_balance.accrued"_s,
                {{u"count"_s, QString::number(made.first)}, {u"total"_s, Fmt::money(made.second)}}));
    });
}

void WageBalanceController::withdraw(
    const QString& employeeServerId, const QString& amountText, const QString& method, const QString& notes)
{
    withdrawAsync(employeeServerId, amountText, method, notes);
}

QCoro::Task<bool> WageBalanceController::withdrawAsync(
    QString employeeServerId, QString amountText, QString method, QString notes)
{
    if (busy() || refuseWithout(kRun))
        co_return false;
    const TypedNumber n = checkTypedNumber(amountText.trimmed(), NumberRule::Positive);
    // Two floors apply: the Positive rule, then at least 1. A figure of 0.5 passes the first and
    // is turned back by the second, which has no reason of its own to show and so uses the amount
    // text.
    if (!n.ok() || *n.value < 1) {
        showError(n.ok() ? t(u"ui_hr.wage_ledger.amount"_s) : n.error());
        co_return false;
    }
    QPointer<WageBalanceController> self(this);
    setBusy(true);
    WageWithdrawal done;
    std::exception_ptr failure;
    try {
        done = co_await HrPayProviders::wageActionsProvider().withdraw(
            employeeServerId, *n.value, method.isEmpty() ? u"cash"_s : method, notes.trimmed());
    } catch (...) {
        failure = std::current_exception();
    }
    co_return endWrite(self, failure, hrErrorMessage, [&] {
        // Paid: the dialog closes as a success whatever the re-read did.
        emit self->dialogDone(u"withdraw"_s);
        // A part paid as an advance is named in the text: of 500 paid with 200 as advance, both
        // figures appear. With no such part the shorter text is used.
        if (done.result.asAdvance > 0)
            self->showSuccess(t(u"ui_hr.wage_ledger.paid_with_advance"_s,
                {{u"amount"_s, Fmt::money(done.result.amount)}, {u"advance"_s, Fmt::money(done.result.asAdvance)}}));
        else
            self->showSuccess(t(u"auto.paid_amount"_s, {{u"amount"_s, Fmt::money(done.result.amount)}}));
        // A failed re-read is reported on its own after the success text, so that it does not pass
        // for a failed payment and lead to a second one.
        self->showFollowUp(done.rereadError);
    });
}

// --- Statutory -------------------------------------------------------------------------

StatutoryController::StatutoryController(QObject* parent) : FormController(parent)
{
    // Two sources feed this screen: the balances come from a held server value, the deposits from
    // a local live list. Each has its own signal, so new deposit rows do not make the screen read
    // the balances again.
    m_value = HrPayProviders::statutoryBalancesProvider().watch(HrPayProviders::key(), this);
    connect(m_value, &RemoteValue::changed, this, &StatutoryController::changed);
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &StatutoryController::changed);
    m_history = HrPayProviders::statutoryPaymentsProvider(std::nullopt);
    connect(m_history, &LiveQueryBase::changed, this, &StatutoryController::historyChanged);
    connect(m_history, &LiveQueryBase::errorChanged, this, &StatutoryController::historyChanged);
    // The deposit list is refreshed on a later turn of the event loop, when the local rows are
    // already connected. The lambda captures nothing, and with this object as context the call is
    // dropped if the controller goes first.
    QTimer::singleShot(0, this, [] { statutoryRefreshQuietly(); });
}

StatutoryController::~StatutoryController() = default;

QVariantMap StatutoryController::balances() const
{
    return m_value->hasValue() ? m_value->value().toMap() : QVariantMap{};
}

bool StatutoryController::balancesKnown() const
{
    // Balances count as known only when no read is running, a value is held and its source is not
    // "none". During a re-read the answer is therefore no, even with old figures at hand.
    return !m_value->loading() && m_value->hasValue() && balances().value(u"source"_s).toString() != u"none"_s;
}

QString StatutoryController::sourceNote() const
{
    // The note qualifies the balances: "cached" ones carry their age, "none" says they are
    // unknown, and another source needs no remark.
    const QVariantMap b = balances();
    const QString source = b.value(u"source"_s).toString();
    if (source == u"cached"_s)
        return tr_(u"auto.offline_synced_figures"_s, {{u"time"_s, Fmt::ago(b.value(u"at"_s).toDateTime())}});
    if (source == u"none"_s)
        return tr_(u"auto.outstanding_unknown_offline"_s);
    return QString();
}

QVariantList StatutoryController::history() const
{
    QVariantList out;
    // The query is kept as its base class, and this cast is not checked at run time: the element
    // type must match what statutoryPaymentsProvider() yields. A missing challan, period or note
    // becomes an empty text.
    for (const StatutoryPayment& p : static_cast<LiveQuery<std::vector<StatutoryPayment>>*>(m_history)->value())
        out << QVariantMap{{u"type"_s, p.type}, {u"typeLabel"_s, typeLabel(p.type)}, {u"date"_s, Fmt::date(p.paymentDate)},
            {u"amount"_s, p.amount}, {u"challan"_s, p.challanNumber.value_or(QString())},
            {u"period"_s, p.periodLabel.value_or(QString())}, {u"method"_s, HrMoney::paymentMethodLabel(p.paymentMethod)},
            {u"notes"_s, p.notes.value_or(QString())}};
    return out;
}

bool StatutoryController::historyReady() const
{
    return m_history->isReady();
}
QString StatutoryController::historyError() const
{
    return m_history->error();
}
bool StatutoryController::canRecord() const
{
    return payCan(kRun);
}

QString StatutoryController::typeLabel(const QString& type) const
{
    if (type == u"tds"_s)
        return tr_(u"ui_hr.labels.income_tax"_s);
    if (type == u"pf"_s)
        return tr_(u"ui_hr.labels.provident_fund"_s);
    return type;
}

double StatutoryController::dueFor(const QString& type) const
{
    const QVariantMap b = balances();
    // Anything but "pf" gets the tds figure, the empty type too; that agrees with depositAsync(),
    // which sends an empty type as tds.
    return type == u"pf"_s ? b.value(u"pf"_s).toDouble() : b.value(u"tds"_s).toDouble();
}

void StatutoryController::refresh()
{
    // The two sources are renewed separately: the balances by invalidating the held value, the
    // deposits by a refresh whose failure stays silent.
    HrPayProviders::statutoryBalancesProvider().invalidate(HrPayProviders::key());
    statutoryRefreshQuietly();
}

void StatutoryController::deposit(const QString& type, const QString& amountText, const QDateTime& date,
    const QString& challan, const QString& period, const QString& method, const QString& notes)
{
    depositAsync(type, amountText, date, challan, period, method, notes);
}

QCoro::Task<bool> StatutoryController::depositAsync(
    QString type, QString amountText, QDateTime date, QString challan, QString period, QString method, QString notes)
{
    if (busy() || refuseWithout(kRun))
        co_return false;
    const TypedNumber n = checkTypedNumber(amountText.trimmed(), NumberRule::Positive);
    // The same floor of 1 as in withdrawAsync(): 0.5 is turned back with the amount text, an
    // unreadable figure with its own reason.
    if (!n.ok() || *n.value < 1) {
        showError(n.ok() ? t(u"ui_hr.statutory.amount"_s) : n.error());
        co_return false;
    }
    QPointer<StatutoryController> self(this);
    setBusy(true);
    HrMoneyWrite done;
    std::exception_ptr failure;
    try {
        // Empty choices are filled in here: tds for the type and bank_transfer for the method,
        // where wages and advances fall back on cash.
        done = co_await HrPayProviders::statutoryActionsProvider().deposit(type.isEmpty() ? u"tds"_s : type,
            *n.value, date, challan.trimmed(), period.trimmed(), method.isEmpty() ? u"bank_transfer"_s : method,
            notes.trimmed());
    } catch (...) {
        failure = std::current_exception();
    }
    co_return endWrite(self, failure, hrErrorMessage, [&] {
        emit self->dialogDone(u"deposit"_s);
        self->showSuccess(t(u"auto.deposit_recorded_balance_reduced"_s));
        // The deposit itself has gone through at this point. followUpError concerns what came
        // after it and is shown in addition, not instead.
        self->showFollowUp(done.followUpError);
    });
}

// --- Advances --------------------------------------------------------------------------

AdvanceListController::AdvanceListController(QObject* parent) : FormController(parent)
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &AdvanceListController::changed);
    // Each advance names its employee in the page's language, from the local employee
    // rows: the stored name is one of the two, whichever was written.
    m_employees = HrProviders::employeesStreamProvider(std::nullopt);
    // The names in rows() depend on this list, so its changes are passed on as changes of the
    // advances.
    connect(m_employees, &LiveQueryBase::changed, this, &AdvanceListController::changed);
    connect(&Localization::instance(), &Localization::languageChanged, this, &AdvanceListController::changed);
    // Watch first, refresh second: the local rows can be on show while the server is asked, and a
    // change to them is already being listened for.
    watch();
    refreshAsync(m_status);
}

AdvanceListController::~AdvanceListController() = default;

void AdvanceListController::watch()
{
    // The stream may serve other readers, so only the connections to this controller are cut; left
    // in place, the former status would go on signalling here.
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    auto* q = HrPayProviders::advancesStreamProvider(m_status);
    m_query = q;
    connect(q, &LiveQueryBase::changed, this, &AdvanceListController::changed);
    connect(q, &LiveQueryBase::errorChanged, this, &AdvanceListController::changed);
}

void AdvanceListController::setStatus(const QString& s)
{
    // The chip already shown refreshes its status again.
    if (s != m_status) {
        // watch() picks its query by m_status, so the status is stored first. The signal comes
        // last, when rows() already reads the new query.
        m_status = s;
        watch();
        emit changed();
    }
    refreshAsync(s);
}

QVariantList AdvanceListController::rows() const
{
    // Names by local employee id, built anew at each read so that they follow the language. Until
    // the employee rows are ready the table is empty and the stored names are used.
    QHash<qint64, QString> names;
    if (m_employees->isReady())
        for (const Employee& e : static_cast<LiveQuery<std::vector<Employee>>*>(m_employees)->value())
            names.insert(e.id, pageName(e.fullName, e.fullNameBn));
    QVariantList out;
    for (const EmployeeAdvance& a : static_cast<LiveQuery<std::vector<EmployeeAdvance>>*>(m_query)->value()) {
        const double outstanding = HrMoney::advanceOutstanding(a.amount, a.recoveredAmount);
        const QString remote = a.remoteId.value_or(QString());
        const QString known = names.value(a.employeeId);
        // The name is found in steps: the employee's current name, else the one stored with the
        // advance, else the general word for an employee. storedName leaves out the last step, so
        // a screen can tell a real name from the general word.
        const QString name = known.isEmpty() ? a.employeeName : known;
        // Cancelling addresses the advance by its server id, so a row without one has canCancel
        // false whatever its status.
        out << QVariantMap{{u"remoteId"_s, remote},
            {u"employeeName"_s, name.isEmpty() ? tr_(u"ui_hr.common.employee"_s) : name},
            {u"storedName"_s, name}, {u"date"_s, Fmt::date(a.advanceDate)}, {u"amount"_s, a.amount},
            {u"recovered"_s, a.recoveredAmount}, {u"instalment"_s, a.instalmentAmount}, {u"status"_s, a.status},
            {u"statusLabel"_s, HrMoney::advanceStatusLabel(a.status)},
            {u"method"_s, HrMoney::paymentMethodLabel(a.paymentMethod)}, {u"notes"_s, a.notes.value_or(QString())},
            {u"outstanding"_s, outstanding},
            {u"canCancel"_s, !remote.isEmpty() && HrMoney::canCancelAdvance(a.status, a.recoveredAmount)}};
    }
    return out;
}

bool AdvanceListController::ready() const
{
    return m_query->isReady();
}
QString AdvanceListController::listError() const
{
    return m_query->error();
}

double AdvanceListController::outstanding() const
{
    // Asked for by the chosen status, so the total goes with the rows on show.
    return HrPayProviders::advanceOutstandingProvider(m_status);
}

QVariantMap AdvanceListController::selected() const
{
    // Rows without a server id carry an empty remoteId, so an empty selection would match the
    // first of them if it were not caught here.
    if (m_selected.isEmpty())
        return {};
    // Searched among the rows of the chosen status, so an advance that is no longer one of them
    // yields an empty map although its id is still stored.
    for (const QVariant& r : rows())
        if (r.toMap().value(u"remoteId"_s).toString() == m_selected)
            return r.toMap();
    return {};
}

bool AdvanceListController::canRun() const
{
    return payCan(kRun);
}

void AdvanceListController::select(const QString& remoteId)
{
    // An advance without a server id never opens.
    if (remoteId.isEmpty())
        return;
    m_selected = remoteId;
    emit changed();
}

void AdvanceListController::refresh()
{
    refreshAsync(m_status);
}

QCoro::Task<> AdvanceListController::refreshAsync(QString status)
{
    try {
        // The status is passed by value and nothing of the controller is used after the wait, so
        // the refresh may end after the screen has closed.
        co_await HrPayProviders::advanceActionsProvider().refresh(status);
    } catch (...) {
        // Not shown: the mirrored rows stay.
    }
}

namespace hr_pay_controllers {
QString employeeRemoteId(const QVariantMap& employee)
{
    return employee.value(u"remoteId"_s).toString();
}
} // namespace hr_pay_controllers

bool AdvanceListController::canSave(const QVariantMap& employee, const QString& amountText) const
{
    // Fit for the enabled flag of a button, as it gives no reason. An unreadable amount counts as
    // 0 and fails the test of at least 1, as 0.5 does; an employee without a server id cannot be
    // given an advance.
    return !busy() && !employeeRemoteId(employee).isEmpty() && HrPayText::typedAmount(amountText) >= 1;
}

void AdvanceListController::cancel(const QString& remoteId)
{
    cancelAsync(remoteId);
}

QCoro::Task<bool> AdvanceListController::cancelAsync(QString remoteId)
{
    if (busy() || remoteId.isEmpty() || refuseWithout(kRun))
        co_return false;
    QPointer<AdvanceListController> self(this);
    setBusy(true);
    HrMoneyWrite done;
    std::exception_ptr failure;
    try {
        done = co_await HrPayProviders::advanceActionsProvider().cancel(remoteId);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return endWrite(self, failure, hrErrorMessage, [&] {
        // Unlike issueAsync(), cancelling sends no dialogDone; the success text reports it.
        self->showSuccess(t(u"ui_hr.advance_list.cancelled"_s));
        self->showFollowUp(done.followUpError);
    });
}

void AdvanceListController::issue(const QVariantMap& employee, const QString& amountText, const QDateTime& date,
    const QString& instalmentText, const QString& method, const QString& notes)
{
    issueAsync(employee, amountText, date, instalmentText, method, notes);
}

QCoro::Task<bool> AdvanceListController::issueAsync(QVariantMap employee, QString amountText, QDateTime date,
    QString instalmentText, QString method, QString notes)
{
    // canSave() is asked again because the form can change after the button was drawn. It covers
    // busy() and the floor of 1, so an amount below that ends here without a text.
    if (!canSave(employee, amountText) || refuseWithout(kRun))
        co_return false;
    const QString remoteId = employeeRemoteId(employee);
    const TypedNumber n = checkTypedNumber(amountText.trimmed(), NumberRule::Positive);
    // An empty instalment is none; one that is no number is refused, never sent as 0.
    const TypedNumber inst = checkTypedNumber(instalmentText.trimmed(), NumberRule::NonNegative, 0.0);
    // Both figures are tested before either is used; past the loop their values are read without a
    // further test.
    for (const TypedNumber* x : {&n, &inst})
        if (!x->ok()) {
            showError(x->error());
            co_return false;
        }
    QPointer<AdvanceListController> self(this);
    setBusy(true);
    std::exception_ptr failure;
    HrMoneyWrite done;
    try {
        done = co_await HrPayProviders::advanceActionsProvider().issue(remoteId, *n.value, date,
            *inst.value, method.isEmpty() ? u"cash"_s : method,
            notes.trimmed());
    } catch (...) {
        failure = std::current_exception();
    }
    co_return endWrite(self, failure, hrErrorMessage, [&] {
        emit self->dialogDone(u"issue"_s);
        self->showSuccess(t(u"ui_hr.create_advance.issued"_s));
        self->showFollowUp(done.followUpError);
    });
}

// --- Settings --------------------------------------------------------------------------

HrSettingsController::HrSettingsController(QObject* parent)
    : FormController(parent), m_year(BusinessDay::today().year())
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &HrSettingsController::changed);
    connect(&Localization::instance(), &Localization::languageChanged, this, &HrSettingsController::changed);
    watchSection();
}

HrSettingsController::~HrSettingsController() = default;

void HrSettingsController::setSection(int s)
{
    if (s == m_section)
        return;
    m_section = s;
    watchSection();
    emit changed();
}

void HrSettingsController::setYear(int y)
{
    if (y == m_year)
        return;
    m_year = y;
    // Only the holidays are keyed by year. In another section the new year is merely kept, and
    // used when watchSection() next builds the key for the holidays.
    if (m_section == 1)
        watchSection();
    emit changed();
}

void HrSettingsController::watchSection()
{
    // One section is watched at a time. Deleting the helper ends the former watch together with
    // its connection, and a new helper owns the next; without this the old section would go on
    // signalling.
    delete m_watch;
    m_watch = new QObject(this);
    // Section 0 is the shifts, 1 the holidays, and another number means the rules. The getters
    // below test for the same numbers, so a new section has to be added in both places.
    RemoteValueCache& cache = m_section == 0 ? HrOnlineProviders::shiftsProvider()
        : m_section == 1                     ? HrOnlineProviders::holidaysProvider()
                                             : HrOnlineProviders::hrSettingsProvider();
    // Shifts and rules exist once per database scope and use the key with an empty part; the
    // holidays add the year.
    const QString key = m_section == 1 ? HrOnlineProviders::yearKey(m_year) : HrOnlineProviders::myKey();
    m_value = cache.watch(key, m_watch);
    connect(m_value, &RemoteValue::changed, m_watch, [this] { emit changed(); });
}

QString HrSettingsController::state() const
{
    return stateOf(m_value);
}
QString HrSettingsController::loadError() const
{
    return hrFailureText(m_value);
}

QVariantList HrSettingsController::shifts() const
{
    QVariantList out;
    // The held variant has a different type in each section: a list of shifts, a list of holidays
    // or the rules. The section test keeps this from reading it as the wrong type, which would
    // quietly give an empty list.
    if (m_section != 0 || !m_value->hasValue())
        return out;
    for (const ShiftDto& s : m_value->value().value<std::vector<ShiftDto>>()) {
        // A half-day limit below 1 means that there is none, and the shorter text is used;
        // otherwise both figures are named, for example 15 and 120 minutes.
        const QString grace = s.halfDayAfterMinutes < 1
            ? tr_(u"auto.grace_minutes"_s, {{u"grace"_s, Fmt::localiseDigits(QString::number(s.graceMinutes))}})
            : tr_(u"auto.grace_minutes_with_half_day"_s,
                {{u"grace"_s, Fmt::localiseDigits(QString::number(s.graceMinutes))}, {u"halfDay"_s, Fmt::localiseDigits(QString::number(s.halfDayAfterMinutes))}});
        // Kept as the server has them ("09:00"), shown in the page's digits.
        QString times = Fmt::localiseDigits(s.startTime) + u" \u2013 "_s + Fmt::localiseDigits(s.endTime);
        // Marks a shift that runs into the next day: 22:00 to 06:00 would otherwise look like an
        // end before its start.
        if (s.crossesMidnight())
            times += u" ("_s + tr_(u"auto.night_shift"_s) + u')';
        out << QVariantMap{{u"id"_s, s.id}, {u"label"_s, s.label()}, {u"times"_s, times}, {u"grace"_s, grace},
            {u"isDefault"_s, s.isDefault}, {u"isActive"_s, s.isActive}};
    }
    return out;
}

QVariantList HrSettingsController::holidays() const
{
    QVariantList out;
    if (m_section != 1 || !m_value->hasValue())
        return out;
    // The name and the date in the page's language: the Bengali name where the holiday
    // has one, the date in the shared date form.
    for (const HolidayDto& h : m_value->value().value<std::vector<HolidayDto>>())
        out << QVariantMap{{u"id"_s, h.id}, {u"name"_s, Fmt::bengali() && h.nameBn && !h.nameBn->isEmpty() ? *h.nameBn : h.name},
            {u"date"_s, Fmt::date(h.date)}};
    return out;
}

QString HrSettingsController::percentText(double rate)
{
    // The rate is a fraction and is rounded to one decimal of a percent before it is formatted:
    // 0.0833 becomes 83.3, then 83, then 8.3, and shows as "8.3%"; 0.1 shows as "10.0%".
    return QString::number(std::round(rate * 1000.0) / 10.0, 'f', 1) + u'%';
}

QString HrSettingsController::multiplierText(double m)
{
    // to_chars writes the shortest text that reads back as the same number, without regard to the
    // locale. A whole number comes out without a decimal point, so 2 gets ".0" and shows as
    // "2.0×", while 1.5 shows as "1.5×". A text with an exponent gets nothing added.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, m);
    QString s = QString::fromLatin1(buf, int(r.ptr - buf));
    if (!s.contains(u'.') && !s.contains(u'e'))
        s += u".0"_s;
    return s + u"\u00D7"_s;
}

QString HrSettingsController::weekend() const
{
    if (m_section != 2 || !m_value->hasValue())
        return QString();
    const HrSettingsDto d = m_value->value().value<HrSettingsDto>();
    // Each weekend day is an index into this list. Numbers outside 0 to 6 are skipped, so one bad
    // entry does not keep the other days from being shown.
    const QStringList names = kWeekdayNames();
    QStringList out;
    for (int day : d.weekendDays)
        if (day >= 0 && day <= 6)
            out << names.value(day);
    return out.join(u", "_s);
}

QVariantList HrSettingsController::rules() const
{
    if (m_section != 2 || !m_value->hasValue())
        return {};
    const HrSettingsDto d = m_value->value().value<HrSettingsDto>();
    // The label is a translation key, the value a finished text: callers translate or format the
    // value themselves.
    const auto row = [](const QString& label, const QString& value) {
        return QVariantMap{{u"label"_s, tr_(label)}, {u"value"_s, value}};
    };
    QVariantList pf{row(u"ui_hr.settings.employee_share"_s, percentText(d.pfEmployeeRate)),
        row(u"ui_hr.settings.employer_share"_s,
            d.pfEmployerEnabled ? percentText(d.pfEmployerRate) : tr_(u"ui_hr.settings.off"_s)),
        row(u"ui_hr.settings.ot_multiplier"_s, multiplierText(d.otMultiplier)),
        row(u"ui_hr.settings.hours_per_day"_s, Fmt::qty(d.standardHoursPerDay))};
    QVariantList leave;
    // Built without row(), because leaveTypeLabel() already gives a label and row() would look it
    // up once more as a key.
    for (const auto& [type, days] : d.leaveEntitlements)
        leave << QVariantMap{{u"label"_s, leaveTypeLabel(type)},
            {u"value"_s, tr_(u"auto.days_count"_s, {{u"count"_s, Fmt::qty(days)}})}};
    leave << row(u"ui_hr.settings.balance_check"_s,
        d.enforceLeaveBalance ? tr_(u"auto.mandatory"_s) : tr_(u"ui_hr.settings.relaxed"_s));
    // A gratuity of 0 days a year means that there is none, and the least number of years is then
    // left out as well.
    QVariantList separation{row(u"ui_hr.settings.gratuity"_s,
                                d.gratuityDaysPerYear > 0 ? tr_(u"auto.gratuity_days_per_year"_s,
                                                                {{u"days"_s, Fmt::qty(d.gratuityDaysPerYear)},
                                                                    {u"minYears"_s, Fmt::qty(d.gratuityMinYears)}})
                                                          : tr_(u"ui_hr.settings.none"_s)),
        row(u"ui_hr.settings.leave_encashment"_s,
            d.encashUnusedLeave ? tr_(u"ui_hr.settings.paid"_s) : tr_(u"ui_hr.settings.not_paid"_s))};
    QVariantList tax{
        row(u"auto.salary_deduction"_s, d.taxEnabled ? tr_(u"ui_hr.settings.on"_s) : tr_(u"ui_hr.settings.off"_s))};
    // The groups are returned in the order shown, each with its title and rows, so a screen can
    // draw them without knowing the rules. The texts are made in the page's language at each read,
    // which is why a switch of language is passed on as changed.
    return {QVariantMap{{u"title"_s, tr_(u"ui_hr.settings.pf_ot"_s)}, {u"rows"_s, pf}},
        QVariantMap{{u"title"_s, tr_(u"ui_hr.settings.leave_entitlement"_s)}, {u"rows"_s, leave}},
        QVariantMap{{u"title"_s, tr_(u"ui_hr.settings.separation"_s)}, {u"rows"_s, separation}},
        QVariantMap{{u"title"_s, tr_(u"ui_hr.settings.income_tax"_s)}, {u"rows"_s, tax}}};
}

bool HrSettingsController::canShifts() const
{
    return payCan(u"hr.employee.manage"_s);
}
bool HrSettingsController::canHolidays() const
{
    return payCan(u"hr.attendance.manage"_s);
}

QDate HrSettingsController::pickerStart() const
{
    // The picker opens on today's day and month in the chosen year: with 2024 chosen on 16
    // December 2025 it opens on 16 December 2024.
    const QDate today = BusinessDay::today();
    // 29 February of a year without one opens on 1 March.
    const QDate d(m_year, today.month(), today.day());
    return d.isValid() ? d : QDate(m_year, 3, 1);
}

void HrSettingsController::retry()
{
    // Acts on the value on show, so a retry asks again for the current section alone.
    if (m_value)
        m_value->invalidate();
}

void HrSettingsController::createShift(const QString& name, const QString& start, const QString& end, const QString& grace)
{
    if (name.trimmed().isEmpty())
        return;
    // Read as every typed number is (Bengali digits too). Empty is the sheet's 15; a text
    // that is no whole number of a day's minutes is refused with its reason, never sent as 15.
    int minutes = 15;
    if (const QString g = grace.trimmed(); !g.isEmpty()) {
        const TypedNumber n = checkTypedNumber(g, NumberRule::NonNegative);
        if (!n.ok()) {
            showError(n.error(tr_(u"ui_hr.settings.grace_minutes"_s)));
            return;
        }
        // The minutes must be whole and no more than 1440, a full day: 1440 passes, while 1441 and
        // 15.5 are turned back. After this the cast to int below loses nothing.
        if (*n.value != std::floor(*n.value) || *n.value > 1440) {
            showError(tr_(u"ui_hr.settings.grace_whole"_s));
            return;
        }
        minutes = int(*n.value);
    }
    // The sheet shows its times in the page's digits; the server is sent "09:00".
    changeAsync(u"createShift"_s, {}, {name.trimmed(), Fmt::latinDigits(start.trimmed()), Fmt::latinDigits(end.trimmed()), minutes});
}
void HrSettingsController::toggleShift(const QString& id, bool active)
{
    // `active` is the state before the click; its opposite is what gets sent.
    changeAsync(u"toggleShift"_s, id, {!active});
}
void HrSettingsController::deleteShift(const QString& id)
{
    changeAsync(u"deleteShift"_s, id, {});
}
void HrSettingsController::addHoliday(const QDate& date, const QString& name)
{
    if (name.trimmed().isEmpty() || !date.isValid())
        return;
    changeAsync(u"addHoliday"_s, {}, {date, name.trimmed()});
}
void HrSettingsController::deleteHoliday(const QString& id)
{
    // The year is read now and travels with the request, so the list renewed afterwards is the one
    // the holiday was deleted from, even if another year has been chosen meanwhile.
    changeAsync(u"deleteHoliday"_s, id, {m_year});
}

QCoro::Task<bool> HrSettingsController::changeAsync(QString what, QString id, QVariantList args)
{
    // The permission follows from the action's name: createShift, toggleShift and deleteShift
    // contain "Shift" and need the employee key, the holiday actions the attendance key. This has
    // to agree with canShifts() and canHolidays(), and the name given to a new action decides its
    // permission.
    const QString need = what.contains(u"Shift"_s) ? u"hr.employee.manage"_s : u"hr.attendance.manage"_s;
    if (busy() || refuseWithout(need))
        co_return false;
    QPointer<HrSettingsController> self(this);
    setBusy(true);
    std::exception_ptr failure;
    try {
        const HrEmployeeActions actions;
        // The arguments are positional and must stay in the order in which the callers above put
        // them; value() gives an empty variant for one that is missing. A name without a branch
        // ends in deleteHoliday.
        if (what == u"createShift"_s)
            co_await actions.createShift(
                args.value(0).toString(), args.value(1).toString(), args.value(2).toString(), args.value(3).toInt());
        else if (what == u"toggleShift"_s)
            co_await actions.setShiftActive(id, args.value(0).toBool());
        else if (what == u"deleteShift"_s)
            co_await actions.deleteShift(id);
        else if (what == u"addHoliday"_s)
            co_await actions.addHoliday(args.value(0).toDate(), args.value(1).toString());
        else
            co_await actions.deleteHoliday(id, args.value(0).toInt());
    } catch (...) {
        failure = std::current_exception();
    }
    co_return endWrite(self, failure, hrErrorMessage, [&] {
        // There is no success text for the settings. The list on show is renewed by
        // HrEmployeeActions, which invalidates the held value after the write.
        emit self->dialogDone(what);
    });
}

// --- Reports ---------------------------------------------------------------------------

HrReportsController::HrReportsController(QObject* parent)
    : FormController(parent), m_month(BusinessDay::today()), m_year(BusinessDay::today().year())
{
    // The periods are watched for the controller's whole life, whichever report is open; the
    // report's own value is watched separately and replaced with each choice.
    m_periods = HrPayProviders::payrollPeriodsProvider().watch(HrPayProviders::key(), this);
    connect(m_periods, &RemoteValue::changed, this, &HrReportsController::changed);
    connect(&Localization::instance(), &Localization::languageChanged, this, &HrReportsController::changed);
    watchReport();
}

HrReportsController::~HrReportsController() = default;

QVariantList HrReportsController::titles() const
{
    // The position is the report's number: 0 salary register, 1 disbursement, 2 muster roll, 3
    // department cost, 4 headcount. The switches in watchReport(), documentOf() and cardsOf() and
    // the range in setReport() follow the same order and have to change with it.
    static const char16_t* keys[] = {u"ui_hr.reports.salary_register", u"ui_hr.reports.disbursement",
        u"ui_hr.reports.muster_roll", u"ui_hr.reports.department_cost", u"ui_hr.reports.headcount"};
    static const char16_t* icons[] = {u"receipt_long", u"account_balance_wallet", u"event_note", u"pie_chart", u"groups"};
    QVariantList out;
    for (int i = 0; i < 5; ++i)
        out << QVariantMap{{u"title"_s, tr_(QString::fromUtf16(keys[i]))}, {u"icon"_s, QString::fromUtf16(icons[i])}};
    return out;
}

void HrReportsController::setReport(int r)
{
    if (r == m_report || r < 0 || r > 4)
        return;
    m_report = r;
    watchReport();
    emit changed();
}

void HrReportsController::setPeriodId(const QString& id)
{
    if (id == m_periodId)
        return;
    // Stored before the watch is renewed, because watchReport() builds the key from it. The
    // renewal happens whichever report is open, though only the first two use the period.
    m_periodId = id;
    watchReport();
    emit changed();
}

QVariantList HrReportsController::periods() const
{
    QVariantList out;
    if (!m_periods->hasValue())
        return out;
    for (const QVariant& v : m_periods->value().toList()) {
        const QVariantMap p = v.toMap();
        // March 2025 gives "3/2025", followed by a dot and the net total, with the digits in the
        // page's form.
        const QString month = QString::number(p.value(u"month"_s).toInt()) + u'/' + QString::number(p.value(u"year"_s).toInt());
        out << QVariantMap{{u"id"_s, p.value(u"id"_s)},
            {u"label"_s, Fmt::localiseDigits(month) + u" \u00B7 "_s + Fmt::money(p.value(u"totalNet"_s).toDouble())}};
    }
    return out;
}

QString HrReportsController::periodsState() const
{
    const QString st = stateOf(m_periods);
    // "empty" is added to the states of stateOf(): the list has been read and holds no period, so
    // there is nothing to choose.
    return st == u"ready"_s && m_periods->value().toList().isEmpty() ? u"empty"_s : st;
}

QString HrReportsController::periodsError() const
{
    // As long as periods are held a failed re-read is not mentioned, which agrees with
    // periodsState() not calling it an error.
    return m_periods->hasValue() ? QString() : hrFailureText(m_periods);
}

void HrReportsController::setMonth(const QDate& m)
{
    // The day makes no difference: 17 March becomes 1 March. m_month starts as today's full date,
    // so it is brought to the first of its month as well before the two are compared.
    const QDate first(m.year(), m.month(), 1);
    if (first == QDate(m_month.year(), m_month.month(), 1))
        return;
    m_month = first;
    watchReport();
    emit changed();
}

void HrReportsController::setYear(int y)
{
    if (y == m_year)
        return;
    m_year = y;
    watchReport();
    emit changed();
}

void HrReportsController::watchReport()
{
    delete m_watch;
    m_value = nullptr;
    using namespace HrPayProviders;
    // These two reports are about one payroll period. Without one nothing is watched and m_value
    // stays null, which state() reports as "pick".
    if ((m_report == 0 || m_report == 1) && m_periodId.isEmpty())
        return;
    m_watch = new QObject(this);
    switch (m_report) {
    case 0:
        m_value = salaryRegisterProvider().watch(key(m_periodId), m_watch);
        break;
    case 1:
        m_value = disbursementProvider().watch(key(m_periodId), m_watch);
        break;
    case 2:
        // Month and year together make the key, month first: March 2025 gives "3|2025", so each
        // month has a held value of its own.
        m_value = musterRollProvider().watch(
            key(QString::number(m_month.month()) + u'|' + QString::number(m_month.year())), m_watch);
        break;
    case 3:
        // The span is fixed at 12, in line with the 12-month wording of the totals in documentOf()
        // and cardsOf().
        m_value = departmentCostProvider().watch(key(u"12"_s), m_watch);
        break;
    default:
        // The headcount, which is also where a number not listed above would end, is keyed by the
        // chosen year.
        m_value = headcountProvider().watch(key(QString::number(m_year)), m_watch);
    }
    connect(m_value, &RemoteValue::changed, m_watch, [this] { emit changed(); });
}

QString HrReportsController::state() const
{
    if (!m_value)
        return u"pick"_s;
    // Loading is tested ahead of the held value, so a report that is being read again shows as
    // loading. stateOf() alone would call it ready because of its old figures.
    if (m_value->loading())
        return u"loading"_s;
    return stateOf(m_value);
}

QString HrReportsController::loadError() const
{
    return hrFailureText(m_value);
}

QVariantMap HrReportsController::value() const
{
    return m_value && m_value->hasValue() ? m_value->value().toMap() : QVariantMap{};
}

QVariant HrReportsController::exportSpec() const
{
    // An empty variant means that the current choice has no export here: so it is for department
    // cost and headcount, and for the first two reports while no period is chosen.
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
    if (m_value)
        m_value->invalidate();
}

namespace hr_report_forms {
// A missing field converts to 0 and is shown as zero money, so an incomplete row still fills its
// cell.
QString reportMoney(const QVariant& x) { return Fmt::money(x.toDouble()); }
// Whole numbers in ASCII digits without grouping, in both languages.
QString reportPlain(const QVariant& x) { return QString::number(x.toLongLong()); }
// The attrition rate: one decimal, ASCII digits, then "%".
QString reportRate(const QVariant& x) { return QString::number(x.toDouble(), 'f', 1) + u'%'; }
// The dot appears only between two texts: "E-07" and "Sales" give "E-07 · Sales", and if one is
// empty the other stands alone.
QString reportJoinDot(const QString& a, const QString& b)
{
    if (a.isEmpty())
        return b;
    return b.isEmpty() ? a : a + u" \u00B7 "_s + b;
}
QVariantMap reportLine(const QString& label, const QString& value) { return {{u"label"_s, label}, {u"value"_s, value}}; }
} // namespace hr_report_forms

QVariantMap HrReportsController::documentOf(int report, const QVariantMap& v, const QString& subtitle)
{
    using namespace hr_report_forms;
    // Apart from the page's language this works from its arguments alone, not from the
    // controller's state. In each case the cells of a row must be in the order of the column
    // titles, as nothing else ties them together.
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
        doc.summary = {{tr_(u"auto.total_gross"_s), reportMoney(v.value(u"gross"_s))},
            {tr_(u"auto.income_tax"_s), reportMoney(v.value(u"incomeTax"_s))},
            {tr_(u"auto.provident_fund"_s), reportMoney(v.value(u"providentFund"_s))},
            {tr_(u"auto.total_net"_s), reportMoney(v.value(u"netSalary"_s))}};
        break;
    case 1:
        doc.title = tr_(u"auto.disbursement_label"_s);
        doc.columns = {tr_(u"auto.method"_s), tr_(u"auto.name"_s), tr_(u"auto.account_head"_s), tr_(u"auto.amount_money"_s)};
        // The groups become one flat table: the group's label is repeated in the first cell of
        // each of its rows.
        for (const QVariant& g : v.value(u"groups"_s).toList()) {
            const QVariantMap gm = g.toMap();
            for (const QVariant& r : gm.value(u"rows"_s).toList()) {
                const QVariantMap m = r.toMap();
                doc.rows << QStringList{gm.value(u"label"_s).toString(), m.value(u"name"_s).toString(),
                    m.value(u"account"_s).toString(), reportMoney(m.value(u"amount"_s))};
            }
            // One subtotal per group goes into the summary in the order of the groups; the grand
            // total is added after the loop and so stands last.
            doc.summary << qMakePair(gm.value(u"label"_s).toString(), reportMoney(gm.value(u"total"_s)));
        }
        doc.summary << qMakePair(tr_(u"auto.total_disbursement"_s), reportMoney(v.value(u"grandTotal"_s)));
        break;
    case 2:
        doc.title = tr_(u"auto.muster_roll"_s);
        doc.columns = {tr_(u"auto.name"_s), tr_(u"auto.id_label"_s), tr_(u"auto.present"_s), tr_(u"auto.absent"_s),
            tr_(u"auto.leave"_s)};
        // Day counts go through Fmt::qty as decimals, while the working days in the summary are
        // shown as a whole number.
        for (const QVariant& r : v.value(u"employees"_s).toList()) {
            const QVariantMap m = r.toMap();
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
            doc.rows << QStringList{m.value(u"department"_s).toString(), reportMoney(m.value(u"gross"_s)),
                reportMoney(m.value(u"employerPf"_s))};
        }
        // The net pay appears only as a total here; the rows carry gross and the employer's share.
        doc.summary = {{tr_(u"auto.total_gross_12_months"_s), reportMoney(v.value(u"gross"_s))},
            {tr_(u"auto.total_net"_s), reportMoney(v.value(u"net"_s))}};
        break;
    default:
        doc.title = tr_(u"auto.headcount_attrition"_s);
        // Only the headcount names its choice (the year) under the title.
        doc.subtitle = subtitle;
        doc.columns = {tr_(u"auto.month"_s), tr_(u"auto.headcount_opening"_s), tr_(u"auto.joined"_s), tr_(u"auto.left"_s),
            tr_(u"auto.current"_s)};
        // The month is the bare number, not its name. Opening, joined, left and closing are
        // printed as they come and are not checked against one another.
        for (const QVariant& r : v.value(u"rows"_s).toList()) {
            const QVariantMap m = r.toMap();
            doc.rows << QStringList{reportPlain(m.value(u"month"_s)), reportPlain(m.value(u"opening"_s)),
                reportPlain(m.value(u"joined"_s)), reportPlain(m.value(u"left"_s)), reportPlain(m.value(u"closing"_s))};
        }
        doc.summary = {{tr_(u"auto.joined"_s), reportPlain(v.value(u"joined"_s))},
            {tr_(u"auto.left"_s), reportPlain(v.value(u"left"_s))},
            {tr_(u"auto.current"_s), reportPlain(v.value(u"closing"_s))},
            {tr_(u"auto.attrition_rate"_s), reportRate(v.value(u"attritionRate"_s))}};
    }
    return reportDocVariant(doc);
}

QVariantList HrReportsController::cardsOf(int report, const QVariantMap& v)
{
    using namespace hr_report_forms;
    // Each map has a `kind` that tells the screen how to draw the card and which other fields to
    // expect. It is one flat list, so the order of appending is the order of the cards.
    QVariantList out;
    const auto totals = [&out](const QVariantList& lines) { out << QVariantMap{{u"kind"_s, u"totals"_s}, {u"lines"_s, lines}}; };
    switch (report) {
    case 0:
        totals({reportLine(tr_(u"auto.total_gross"_s), reportMoney(v.value(u"gross"_s))),
            reportLine(tr_(u"ui_hr.reports.income_tax"_s), reportMoney(v.value(u"incomeTax"_s))),
            reportLine(tr_(u"ui_hr.reports.provident_fund"_s), reportMoney(v.value(u"providentFund"_s))),
            reportLine(tr_(u"ui_hr.reports.total_net"_s), reportMoney(v.value(u"netSalary"_s)))});
        // Net pay is the main figure with gross beneath it; number and department share the line
        // under the name.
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
            // Each group takes a heading with its total, then its rows, then a gap that parts it
            // from what follows; a group without rows still has its heading and gap.
            out << QVariantMap{{u"kind"_s, u"section"_s},
                {u"title"_s, gm.value(u"label"_s).toString() + u" \u2014 "_s + reportMoney(gm.value(u"total"_s))}};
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
            // Makes one count with its tone. The key and the tone come in as UTF-16 literals and
            // are turned into strings here, with the count put into the translated text.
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
            // A share of 0 gives an empty second line instead of a text with a zero amount.
            const double pf = m.value(u"employerPf"_s).toDouble();
            out << QVariantMap{{u"kind"_s, u"row"_s}, {u"title"_s, m.value(u"department"_s)},
                {u"amount"_s, reportMoney(m.value(u"gross"_s))},
                {u"amountSub"_s, pf > 0 ? tr_(u"ui_hr.reports.employer_pf"_s, {{u"amount"_s, reportMoney(pf)}}) : QString()}};
        }
        break;
    default:
        // The year's sums come first and the months follow. The rate has the turnover label here
        // and the attrition one in documentOf(), but both print attritionRate.
        out << QVariantMap{{u"kind"_s, u"stats"_s},
            {u"lines"_s, QVariantList{reportLine(tr_(u"ui_hr.reports.joined"_s), reportPlain(v.value(u"joined"_s))),
                             reportLine(tr_(u"ui_hr.reports.left"_s), reportPlain(v.value(u"left"_s))),
                             reportLine(tr_(u"ui_hr.reports.current"_s), reportPlain(v.value(u"closing"_s))),
                             reportLine(tr_(u"ui_hr.reports.turnover"_s), reportRate(v.value(u"attritionRate"_s)))}}};
        for (const QVariant& r : v.value(u"rows"_s).toList()) {
            const QVariantMap m = r.toMap();
            // The closing count is the card's figure, and the line beneath tells how the month got
            // there: opening, joined and left.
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
    // Without this test cardsOf() would turn an empty map into a card of zeros.
    return m_value && m_value->hasValue() ? cardsOf(m_report, value()) : QVariantList{};
}

QVariantMap HrReportsController::document() const
{
    // Only report 4 passes a subtitle, the year in plain digits. With nothing held, value() is
    // empty and the document has its title and columns but no rows, so it is of use only once a
    // value is there.
    return documentOf(m_report, value(), m_report == 4 ? QString::number(m_year) : QString());
}

} // namespace brovan
