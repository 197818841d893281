/*
 * Supplies a screen with the statutory balances and the recorded deposits, and records new
 * deposits. The balances come from a held server value and the deposits from a live query, so each
 * has its own signal, changed and historyChanged. The balances map carries a "source" entry, from
 * which balancesKnown() and sourceNote() tell how current the figures are. A new deposit is
 * checked first, then written through runWrite().
 */
#include "features/hr/providers/statutory_controller.h"

#include "features/hr/providers/hr_pay_text.h"
#include "core/access/access_control_provider.h"
#include "core/database/generated/hr.g.h"
#include "core/database/live_query.h"
#include "core/l10n/localization.h"
#include "core/ui/remote_value.h"
#include "core/utils/fmt.h"
#include "core/utils/typed_number.h"
#include "features/hr/data/hr_errors.h"
#include "features/hr/data/hr_money.h"
#include "features/hr/providers/hr_pay_provider.h"

#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace hr_pay_controllers;

namespace hr_pay_controllers {

// The deposit list read again; a failure is not shown (the local rows stay).
QCoro::Task<> statutoryRefreshQuietly()
{
    // The callers here drop the task, so an exception has to end inside it.
    try {
        co_await HrPayProviders::statutoryActionsProvider().refresh();
    } catch (...) {
    }
}

} // namespace hr_pay_controllers

StatutoryController::StatutoryController(QObject* parent) : FormController(parent)
{
    // The key is handed over as a function, so it can be asked for again instead of being fixed at
    // construction.
    m_value.hold(HrPayProviders::statutoryBalancesProvider(), [] { return HrPayProviders::key(); });
    connect(&m_value, &HeldServerValue::changed, this, &StatutoryController::changed);
    // canRecord is announced by changed, so a change of rights has to raise that signal too.
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &StatutoryController::changed);
    m_history = HrPayProviders::statutoryPaymentsProvider(std::nullopt);
    connect(m_history, &LiveQueryBase::changed, this, &StatutoryController::historyChanged);
    // An error has a signal of its own in the query, but historyError is read again on
    // historyChanged, so both are joined here.
    connect(m_history, &LiveQueryBase::errorChanged, this, &StatutoryController::historyChanged);
    // The deposit rows name their kind and method and write their day in the page's
    // language, as the note on cached balances writes its age: a switch while the screen
    // is open has both read again.
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        emit changed();
        emit historyChanged();
    });
    // Runs once the event loop turns, after construction. With this as the context, the call is
    // dropped if the controller is destroyed first.
    QTimer::singleShot(0, this, [] { statutoryRefreshQuietly(); });
}

StatutoryController::~StatutoryController() = default;

QVariantMap StatutoryController::balances() const
{
    return m_value->hasValue() ? m_value->value().toMap() : QVariantMap{};
}

bool StatutoryController::balancesKnown() const
{
    // A value still held during a new load does not count as known, nor does one whose source is
    // "none".
    return !m_value->loading() && m_value->hasValue() && balances().value(u"source"_s).toString() != u"none"_s;
}

QString StatutoryController::sourceNote() const
{
    const QVariantMap b = balances();
    const QString source = b.value(u"source"_s).toString();
    // Cached figures are shown with their age, taken from "at". A source other than "cached" or
    // "none", or an empty map, gives no note.
    if (source == u"cached"_s)
        return tr_(u"auto.offline_synced_figures"_s, {{u"time"_s, Fmt::ago(b.value(u"at"_s).toDateTime())}});
    if (source == u"none"_s)
        return tr_(u"auto.outstanding_unknown_offline"_s);
    return QString();
}

QVariantList StatutoryController::history() const
{
    QVariantList out;
    // m_history is kept as the base class, so the cast must name the row type that
    // statutoryPaymentsProvider() delivers.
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
// Tests the same right as depositAsync(), which asks again before it writes.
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
    // A type without a label is shown by its own code, so the row still says what it is.
    return type;
}

double StatutoryController::dueFor(const QString& type) const
{
    const QVariantMap b = balances();
    // Any type but "pf" gets the "tds" figure, in line with depositAsync(), where an empty type
    // becomes "tds".
    return type == u"pf"_s ? b.value(u"pf"_s).toDouble() : b.value(u"tds"_s).toDouble();
}

void StatutoryController::refresh()
{
    // The balances and the deposit list are separate reads: invalidating the first does not fetch
    // the second.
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
    const TypedNumber n = payAmount(amountText, u"ui_hr.statutory.amount"_s);
    if (!n.ok()) {
        showError(n.error());
        co_return false;
    }
    const double amount = *n.value;
    // Lives in this coroutine's frame, which waits for runWrite(): the write fills it and the done
    // step reads it, both by reference.
    HrMoneyWrite written;
    co_return co_await runWrite(
        [type, amount, date, challan, period, method, notes, &written]() -> QCoro::Task<> {
            // Empty choices get defaults here: type "" is sent as "tds" and method "" as
            // "bank_transfer".
            written = co_await HrPayProviders::statutoryActionsProvider().deposit(type.isEmpty() ? u"tds"_s : type,
                amount, date, challan.trimmed(), period.trimmed(), method.isEmpty() ? u"bank_transfer"_s : method,
                notes.trimmed());
        },
        {.wordFailure = hrErrorMessage, .done = [this, &written] {
             // The deposit is already made at this point, so the dialog closes even when
             // followUpError has something to report.
             emit dialogDone(u"deposit"_s);
             showSuccess(t(u"auto.deposit_recorded_balance_reduced"_s));
             showFollowUp(written.followUpError);
         }});
}

} // namespace brovan
