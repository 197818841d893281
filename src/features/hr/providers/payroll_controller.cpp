/*
 * Drives the payroll screen from two watched server values, the list of periods and the detail of
 * the selected one, joined by the selected id. Status, actions and figures are worked out from
 * these on each read, and one changed signal has the page read them again. Each write passes the
 * same gates in order: not busy, the right to run payroll, and no conflicting money write whose
 * answer was lost. Only then does runWrite send it, and its done step closes the dialog.
 */
#include "features/hr/providers/payroll_controller.h"

#include "features/hr/providers/hr_pay_text.h"
#include "core/access/access_control_provider.h"
#include "core/l10n/localization.h"
#include "core/l10n/page_name.h"
#include "core/network/money_write.h"
#include "core/ui/remote_value.h"
#include "core/utils/typed_number.h"
#include "features/hr/data/hr_errors.h"
#include "features/hr/providers/hr_pay_provider.h"
#include "core/utils/business_day.h"

#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace hr_pay_controllers;

PayrollController::PayrollController(QObject* parent) : FormController(parent)
{
    m_list.hold(HrPayProviders::payrollPeriodsProvider(), [] { return HrPayProviders::key(); });
    connect(&m_list, &HeldServerValue::changed, this, [this] {
        applySelectionRule();
        emit changed();
    });
    // Another company's file: the last company's period goes, the next company's list
    // is watched.
    connect(&m_detail, &HeldServerValue::companyChanging, this, [this] { m_selectedId.clear(); });
    // Run again on each rewatch, so it has to read the id at that moment. With no id it watches
    // nothing, and the detail getters then give their empty answers.
    m_detail.hold([this](QObject* watcher) {
        return m_selectedId.isEmpty()
            ? nullptr
            : HrPayProviders::payrollPeriodDetailProvider().watch(HrPayProviders::key(m_selectedId), watcher);
    });
    connect(&m_detail, &HeldServerValue::changed, this, &PayrollController::changed);
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &PayrollController::changed);
    // The lines name each employee in the page's language.
    connect(&Localization::instance(), &Localization::languageChanged, this, &PayrollController::changed);
    // Run once by hand, since a list that is ready already need not signal a change after the
    // connection above.
    applySelectionRule();
}

PayrollController::~PayrollController() = default;

QVariantList PayrollController::periods() const
{
    // Empty both for a list not read yet and for one without periods; listState is what tells the
    // two apart.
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

// Looked up in the list on each read instead of stored, so its status follows the list. Once a
// selected period is gone from the list this turns empty, which is what lets applySelectionRule
// choose another.
QVariantMap PayrollController::selected() const
{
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
    const QVariantMap d = m_detail && m_detail->hasValue() ? m_detail->value().toMap() : QVariantMap{};
    // Needs the detail itself, so no correction is offered before it has arrived. A detail without
    // "isPosted" counts as not posted.
    return canRun() && !d.isEmpty() && !d.value(u"isPosted"_s).toBool();
}

QStringList PayrollController::actionsFor(const QString& status, bool canRun)
{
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

// With a payment in doubt, an approved period's "pay" and "reverse" shrink to "pay". If the list
// already says "paid", the status offers just "reverse", the filter drops it, and "pay" is added
// back below so the lost write can still be settled.
QVariantList PayrollController::actions() const
{
    const QVariantMap s = selected();
    if (s.isEmpty())
        return {};
    QVariantList out;
    const QString held = heldAction(s.value(u"id"_s).toString());
    for (const QString& a : actionsFor(s.value(u"status"_s).toString(), canRun()))
        if (held.isEmpty() || a == held)
            out << a;
    // The held write is offered again even where the status shown has moved on.
    if (!held.isEmpty() && canRun() && !out.contains(held))
        out << held;
    return out;
}

// The payment is asked about first, so it is the one named should both writes be in doubt.
QString PayrollController::heldAction(const QString& periodId)
{
    if (periodId.isEmpty())
        return {};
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
    QVariantList out = m_detail && m_detail->hasValue() ? m_detail->value().toMap().value(u"items"_s).toList() : QVariantList{};
    // Works on a copy of the lines: the held detail keeps the names as the server sent them, ready
    // for the next switch of language.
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
    const QVariantList list = periods();
    // A selection that is still in the list stands; the rule steps in only when there is none or
    // its period is gone.
    if (list.isEmpty() || !selected().isEmpty())
        return;
    // After the frame, as the list is drawn first; a page closed meanwhile takes nothing.
    QPointer<PayrollController> self(this);
    QTimer::singleShot(0, this, [self] {
        // Asked again because the turn of the event loop leaves room for a click or a finished run
        // to select a period, or for the list to be read anew. The first period is likewise taken
        // from the list as it is now.
        if (!self || !self->selected().isEmpty() || self->m_list->state() != RemoteValue::State::Ready)
            return;
        const QVariantList now = self->periods();
        if (!now.isEmpty())
            self->select(now.first().toMap().value(u"id"_s).toString());
    });
}

// The same id with a detail already watched changes nothing, so a repeated click causes no new
// watch. An id not yet in the list is accepted: generateAsync selects its new period this way, and
// selected() stays empty until the list holds it.
void PayrollController::select(const QString& id)
{
    if (id == m_selectedId && m_detail)
        return;
    // Set before the rewatch, whose watch function reads this id.
    m_selectedId = id;
    m_detail.rewatch();
    emit changed();
}

QVariantList PayrollController::yearChoices() const
{
    // Last year and this one by the business day, so in 2025 the choices are 2024 and 2025.
    const int y = BusinessDay::today().year();
    return {y - 1, y};
}

// Asks about one given write, where heldAction names the first one found. Approve and delete have
// no such record here and answer false.
bool PayrollController::inDoubt(const QString& action, const QString& periodId) const
{
    if (action == u"pay"_s)
        return MoneyWrites::inDoubt(PayrollApi::payKey(periodId));
    if (action == u"reverse"_s)
        return MoneyWrites::inDoubt(PayrollApi::reverseKey(periodId));
    return false;
}

void PayrollController::generate(int year, int month)
{
    generateAsync(year, month);
}

// Creates the period of a month and selects it. With June's run in doubt, a request for July is
// refused with June named, while a request for June passes and settles it.
QCoro::Task<bool> PayrollController::generateAsync(int year, int month)
{
    if (busy() || refuseWithout(kRun))
        co_return false;
    // A run of another month whose answer was lost goes again first.
    if (const auto held = MoneyWrites::heldUnder(u"payroll-generate|"_s);
        held && held->key != PayrollApi::generateKey(year, month)) {
        showError(t(u"ui_hr.payroll.settle_run_first"_s, {{u"month"_s, held->body.value(u"month"_s).toInt()},
                                                           {u"year"_s, held->body.value(u"year"_s).toInt()}}));
        co_return false;
    }
    // Lives in this coroutine's frame, which stays suspended until runWrite ends; that is why both
    // lambdas may hold it by reference. The done step reads made->id, so it may run only after the
    // write has filled it.
    std::optional<PayrollPeriodDto> made;
    co_return co_await runWrite(
        [&made, year, month]() -> QCoro::Task<> {
            made = co_await HrPayProviders::payrollActionsProvider().generate(year, month);
        },
        {.wordFailure = [year, month](std::exception_ptr f) { return HrPayText::generateErrorText(f, year, month); },
            // The notice comes after the new month is chosen and the dialog told.
            .done = [this, &made] {
                select(made->id);
                emit dialogDone(u"generate"_s);
                showSuccess(t(u"ui_hr.payroll.generated"_s));
            }});
}

void PayrollController::bonus(const QString& percent, const QString& minMonths, const QString& notes, const QDateTime& openedAt)
{
    bonusAsync(percent, minMonths, notes, openedAt);
}

// The texts are taken by value, as the coroutine can outlive the caller's strings. They are
// checked in full before anything is sent.
QCoro::Task<bool> PayrollController::bonusAsync(QString percent, QString minMonths, QString notes, QDateTime openedAt)
{
    if (busy() || refuseWithout(kRun))
        co_return false;
    // Empty means 100 % and everyone; a text that is no number is refused with its
    // reason, never sent as 100 % or as "everyone".
    const TypedNumber pctRead = checkTypedNumber(percent.trimmed(), NumberRule::Signed, 100.0);
    const TypedNumber monthsRead = minMonths.trimmed().isEmpty() ? TypedNumber{} : checkTypedNumber(minMonths.trimmed(), NumberRule::Signed);
    for (const TypedNumber* n : {&pctRead, &monthsRead})
        if (!n->errorKey.isEmpty()) {
            showError(n->error());
            co_return false;
        }
    // Dereferenced only here, after the loop has turned back any text with an error. The months
    // stay optional, as no value there means everyone.
    const double pct = *pctRead.value;
    const std::optional<double> months = monthsRead.value;
    // The bonus is booked on the month in which the dialog was opened: opened on business day 31
    // May and sent on 1 June, it still goes to May. Without a valid opening time the present
    // moment decides.
    const QDate when = BusinessDay::dayOf(openedAt.isValid() ? openedAt : QDateTime::currentDateTime());
    // As with a monthly run, a bonus of another month that is in doubt goes first; the same month
    // passes, since its key matches.
    if (const auto held = MoneyWrites::heldUnder(u"payroll-bonus|"_s);
        held && held->key != PayrollApi::bonusKey(when.year(), when.month())) {
        showError(t(u"ui_hr.payroll.settle_run_first"_s, {{u"month"_s, held->body.value(u"month"_s).toInt()},
                                                           {u"year"_s, held->body.value(u"year"_s).toInt()}}));
        co_return false;
    }
    co_return co_await runWrite(
        [when, pct, months, notes]() -> QCoro::Task<> {
            co_await HrPayProviders::payrollActionsProvider().bonus(when.year(), when.month(), pct, months, notes.trimmed());
        },
        {.wordFailure = hrErrorMessage, .done = [this] {
             emit dialogDone(u"bonus"_s);
             showSuccess(t(u"auto.bonus_run_created_note"_s));
         }});
}

void PayrollController::approve(const QString& periodId)
{
    runAsync(u"approve"_s, periodId, {});
}
void PayrollController::pay(const QString& periodId, const QString& method)
{
    // No method given means cash.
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

// The shared path of approve, pay, reverse and delete. The argument is the method for a payment
// and the reason for a reversal; the other two leave it empty.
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
    // Whatever is not one of the three named actions counts as a delete, here and in the write
    // below. A new action needs its own branch in both places.
    const QString success = action == u"approve"_s ? u"ui_hr.payroll.approved"_s
        : action == u"pay"_s                         ? u"auto.salary_paid"_s
        : action == u"reverse"_s                     ? u"ui_hr.payroll.reversed"_s
                                                     : u"ui_hr.payroll.deleted"_s;
    co_return co_await runWrite(
        [action, periodId, arg]() -> QCoro::Task<> {
            const PayrollActions actions = HrPayProviders::payrollActionsProvider();
            if (action == u"approve"_s)
                co_await actions.approve(periodId);
            else if (action == u"pay"_s)
                co_await actions.pay(periodId, arg);
            else if (action == u"reverse"_s)
                co_await actions.reverse(periodId, arg);
            else
                co_await actions.deletePeriod(periodId);
        },
        {.wordFailure = HrPayText::payrollErrorText, .done = [this, action, success] {
             // The page hears the action's own name, so it can tell which dialog to close.
             emit dialogDone(action);
             showSuccess(t(success));
         }});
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
    // Stricter than runAsync: a payment or reversal in doubt blocks the correction whichever of
    // the two it is, so the figures don't change under a write still to be settled.
    if (!heldAction(periodId).isEmpty()) {
        showError(t(u"ui_hr.payroll.settle_first"_s));
        co_return false;
    }
    // A figure that is no number is refused with its reason rather than dropped.
    PayrollItemChange change;
    // Pairs each typed text with its place in the change, so one loop checks all three alike. A
    // bad third figure returns before the write, and the first two aren't sent either.
    const std::pair<QString*, std::optional<double>*> fields[]
        = {{&a, &change.otherAllowances}, {&d, &change.otherDeductions}, {&pf, &change.providentFund}};
    for (const auto& [text, slot] : fields) {
        const QString s = text->trimmed();
        // A blank field stays unset, which differs from zero: "500", "" and "0" set the allowances
        // to 500 and the provident fund to 0, and leave the deductions without a value.
        if (s.isEmpty())
            continue;
        const TypedNumber n = checkTypedNumber(s, NumberRule::NonNegative);
        if (!n.ok()) {
            showError(n.error());
            co_return false;
        }
        *slot = *n.value;
    }
    // The change is copied into the write, complete by now. Success closes the "item" dialog
    // without a notice of its own from here.
    co_return co_await runWrite(
        [periodId, itemId, change]() -> QCoro::Task<> {
            co_await HrPayProviders::payrollActionsProvider().updateItem(periodId, itemId, change);
        },
        {.wordFailure = hrErrorMessage, .done = [this] { emit dialogDone(u"item"_s); }});
}

} // namespace brovan
