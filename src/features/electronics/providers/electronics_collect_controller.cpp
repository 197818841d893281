#include "features/electronics/providers/electronics_collect_controller.h"

#include "core/access/access_control_provider.h"
#include "core/database/scope_ticket.h"
#include "core/network/api_error.h"
#include "core/network/money_write.h"
#include "core/utils/rounding.h"
#include "core/utils/typed_number.h"
#include "features/electronics/data/electronics_repository.h"
#include "features/electronics/providers/electronics_controller_support.h"
#include "features/electronics/providers/electronics_providers.h"
#include "features/sales/domain/new_sale_rules.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

EleCollectController::EleCollectController(QObject* parent) : FormController(parent)
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &EleCollectController::formChanged);
}

QVariantList EleCollectController::methods() const
{
    QVariantList out;
    const auto add = [&](const QString& key, const QString& value) { out << QVariantMap{{u"label"_s, t(key)}, {u"value"_s, value}}; };
    add(u"auto.cash"_s, u"cash"_s);
    add(u"auto.bkash"_s, u"bkash"_s);
    add(u"auto.nagad_app"_s, u"nagad"_s);
    if (m_mode == u"emi")
        add(u"auto.rocket"_s, u"rocket"_s);
    add(u"auto.bank"_s, u"bank_transfer"_s);
    return out;
}

QString EleCollectController::key() const
{
    return (m_mode == u"emi" ? u"emi-collect|"_s : u"ele-collect|"_s) + m_targetId + u'|' + m_scheduleId;
}

bool EleCollectController::inDoubt() const
{
    return !m_targetId.isEmpty() && MoneyWrites::inDoubt(key());
}

bool EleCollectController::allowed() const
{
    return AccessControlProvider::instance().can(m_mode == u"emi" ? emiPayKey : eleCollectKey);
}

namespace {

// An amount to the paisa as the field holds it (a whole amount without ".00"), never
// below 0.
QString amountText(double amount)
{
    return NewSaleRules::amountText(std::max(Rounding::finiteOr0(amount), 0.0));
}

} // namespace

void EleCollectController::setDefaultAmount(double amount)
{
    // The amount owed to the paisa: a due of 42.37 fills 42.37 (a whole taka would leave
    // 0.37 owing, or collect 1 for a due of 0.50).
    m_amount = amountText(amount);
    showHeld();
    emit formChanged();
}

void EleCollectController::showHeld()
{
    if (m_targetId.isEmpty())
        return;
    const std::optional<MoneyAttempt> held = MoneyWrites::held(key());
    if (!held)
        return;
    // A collection in doubt is sent again as it went: the locked fields show its amount
    // and its method, not what was typed or offered since.
    m_amount = amountText(held->body.value(u"amount"_s).toDouble());
    const QString method = held->body.value(u"paymentMethod"_s).toString();
    if (!method.isEmpty())
        m_method = method;
}

QCoro::Task<bool> EleCollectController::runCollect()
{
    if (busy() || refuseWithout(m_mode == u"emi" ? emiPayKey : eleCollectKey))
        co_return false;
    // Typed through the shared reader: a text that is no amount is refused with its
    // reason, never sent nor taken as 0.
    const TypedNumber n = checkTypedNumber(m_amount.trimmed(), NumberRule::Positive);
    m_amountError = n.ok() ? QString() : n.error(t(u"auto.amount_taka"_s));
    emit formChanged();
    if (!n.ok())
        co_return false;
    const double amount = *n.value;
    const bool emi = m_mode == u"emi";
    const QString targetId = m_targetId, scheduleId = m_scheduleId, from = m_from, filter = m_refreshFilter;
    const QJsonObject body = emi ? EmiApi::paymentBody(eleNonEmpty(scheduleId), Platform::clock().now(), amount, m_method)
                                 : ElectronicsRepository::collectBody(targetId, scheduleId, amount, m_method,
                                       eleToday().toString(u"yyyy-MM-dd"_s));
    QPointer guard{this};
    setBusy(true);
    QString failure;
    // What the server was sent: a collection in doubt goes again as it went, with its
    // own amount, whatever the field holds now; the notice and the page say that one.
    double taken = amount;
    bool ended = false;
    // The session the write goes out in: its answer is that session's alone.
    const SessionTicket session;
    try {
        const MoneyOutcome<bool> outcome = emi
            ? co_await MoneyWrites::send<bool>(key(), body, [targetId](QJsonObject b) { return EmiApi::sendPayment(targetId, std::move(b)); })
            : co_await MoneyWrites::send<bool>(key(), body, [](QJsonObject b) { return ElectronicsRepository::instance().sendCollect(std::move(b)); });
        taken = outcome.attempt.body.value(u"amount"_s).toDouble(amount);
    } catch (const ScopeEnded&) {
        // Signed out or switched meanwhile: nothing went, and there is nobody to tell.
        ended = true;
    } catch (...) {
        failure = emi ? EmiApi::paymentFailureText(std::current_exception()) : failureText(std::current_exception());
    }
    if (ended) {
        if (guard)
            setBusy(false);
        co_return false;
    }
    if (failure.isEmpty()) {
        // What the sheet's opener shows again, also when the sheet has closed meanwhile.
        if (emi) {
            if (from == u"contracts")
                ElectronicsProviders::invalidate(u"emiContracts"_s, filter);
            else
                ElectronicsProviders::invalidate(u"emiOverdue"_s, QString());
            ElectronicsProviders::invalidate(u"emiDashboard"_s, QString());
        } else if (from == u"detail") {
            ElectronicsProviders::invalidate(u"saleDetail"_s, targetId);
        } else {
            ElectronicsProviders::invalidate(u"overdue"_s, QString());
        }
    }
    if (!guard)
        co_return failure.isEmpty();
    setBusy(false);
    if (!failure.isEmpty())
        showHeld();
    emit formChanged();
    // Answered after a sign-out or a switch: whoever works on now is told nothing of it.
    if (!session)
        co_return false;
    if (!failure.isEmpty()) {
        showError(failure);
        co_return false;
    }
    showSuccess(t(emi ? u"auto.amount_collected_success"_s : u"auto.collection_success"_s, {{u"amount"_s, eleWhole(taken)}}));
    emit saved(taken);
    co_return true;
}

} // namespace brovan
