/*
 * Shows an employee's final settlement while it is open and sends the termination. The server
 * value is watched through a function that reads m_open and m_remoteId, so the methods change
 * those first and then call rewatch(). What arrives is turned into worded lines and amounts by
 * settlement() each time the page reads it.
 */
#include "features/hr/providers/leaving_controller.h"

#include "features/hr/providers/employee_view.h"
#include "core/l10n/localization.h"
#include "core/ui/remote_value.h"
#include "core/utils/fmt.h"
#include "features/hr/data/hr_employee_api.h"
#include "features/hr/data/hr_errors.h"
#include "features/hr/providers/hr_online_providers.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace hpc = hr_people_controllers;

LeavingController::LeavingController(QObject* parent) : FormController(parent)
{
    // The lines and amounts are worded on each read: a switch of language reaches them.
    connect(&Localization::instance(), &Localization::languageChanged, this, &LeavingController::settlementChanged);
    // The employee's settlement is the last company's: another company's file closes it.
    connect(&m_settlement, &HeldServerValue::companyChanging, this, [this] { m_open = false; });
    // Returns null while closed or without an employee, so nothing is requested until both are
    // set.
    m_settlement.hold([this](QObject* watcher) {
        return m_open && !m_remoteId.isEmpty()
            ? HrOnlineProviders::finalSettlementProvider().watch(HrOnlineProviders::employeeKey(m_remoteId), watcher)
            : nullptr;
    });
    connect(&m_settlement, &HeldServerValue::changed, this, &LeavingController::settlementChanged);
}

void LeavingController::setRemoteId(const QString& id)
{
    if (id == m_remoteId)
        return;
    // Closed while the old id is still held, so the next employee starts with no settlement open
    // and openSettlement() has to be called again.
    closeSettlement();
    m_remoteId = id;
    emit remoteIdChanged();
}

void LeavingController::openSettlement()
{
    // Asked anew on each opening.
    closeSettlement();
    m_open = true;
    m_settlement.rewatch();
}

void LeavingController::closeSettlement()
{
    m_open = false;
    m_settlement.rewatch();
}

QVariantMap LeavingController::settlement() const
{
    QVariantMap out = hpc::cardState(m_settlement);
    // Until a value is there the map carries only what cardState() gives, without "lines" or
    // "net".
    if (!m_settlement || !m_settlement->hasValue())
        return out;
    const auto s = m_settlement->value().value<FinalSettlementDto>();
    QVariantList lines;
    // A line with a key is worded in the page's language; one without keeps the label it came
    // with.
    for (const SettlementLine& l : s.lines)
        lines.append(QVariantMap{
            {u"label"_s, l.labelKey.isEmpty() ? l.label : hpc::tr(l.labelKey)}, {u"amount"_s, Fmt::money(l.amount)}});
    out.insert(u"lines"_s, lines);
    out.insert(u"net"_s, Fmt::money(s.netPayable));
    return out;
}

void LeavingController::terminate(const QDate& lastDay)
{
    terminateAsync(lastDay);
}

QCoro::Task<bool> LeavingController::terminateAsync(QDate lastDay)
{
    // The cheap tests come first, so a missing employee or an invalid day ends here before the
    // permission is asked about.
    if (busy() || m_remoteId.isEmpty() || !lastDay.isValid() || refuseWithout(u"hr.employee.manage"_s))
        co_return false;
    // The id is copied, so a change of remoteId during the write cannot redirect the termination.
    co_return co_await runWrite(
        [remote = m_remoteId, lastDay]() -> QCoro::Task<> { co_await HrEmployeeActions{}.terminate(remote, lastDay); },
        {.success = t(u"ui_hr.profile.terminated_saved"_s), .wordFailure = hrErrorMessage});
}

} // namespace brovan
