/*
 * Loads one employee's payslip for one period and keeps the latest answer for the page. A changed
 * id goes through schedule() to loadAsync(), which fills m_load and m_payslip; state() and
 * payslip() are worked out from these on each read.
 */
#include "features/hr/providers/payslip_controller.h"

#include "core/utils/assign.h"
#include "features/hr/providers/hr_pay_text.h"
#include "core/database/generated/hr.g.h"
#include "core/l10n/localization.h"
#include "core/l10n/page_name.h"
#include "core/ui/load_into.h"
#include "features/hr/data/hr_errors.h"
#include "features/hr/providers/hr_pay_provider.h"

#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

using namespace hr_pay_controllers;

PayslipController::PayslipController(QObject* parent) : FormController(parent)
{
    connect(&Localization::instance(), &Localization::languageChanged, this, &PayslipController::changed);
}
PayslipController::~PayslipController() = default;

QVariantMap PayslipController::payslip() const
{
    return m_payslip ? m_payslip->toVariant() : QVariantMap{};
}

void PayslipController::setPeriodId(const QString& id)
{
    if (!assignIfChanged(m_periodId, id))
        return;
    schedule();
}

void PayslipController::setEmployeeId(const QString& id)
{
    if (!assignIfChanged(m_employeeId, id))
        return;
    schedule();
}

void PayslipController::schedule()
{
    // Two ids set in the same turn of the event loop share one load: the second setter finds the
    // flag up, and the timer fires with both ids in place.
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Lowered before the load starts, so an id changed during the wait can schedule another
        // load.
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
    // With one id still missing nothing is asked, and the state stays as it was.
    if (m_periodId.isEmpty() || m_employeeId.isEmpty())
        co_return;
    // Only an answer replaces the payslip held.
    co_await loadInto(
        this, &m_load, &m_payslip,
        [periodId = m_periodId, employeeId = m_employeeId]() -> QCoro::Task<std::optional<PayslipDto>> {
            co_return co_await HrPayProviders::payrollApiProvider().payslip(periodId, employeeId);
        },
        {.wordError = hrErrorMessage, .changed = [this] { emit changed(); }, .notRead = NotRead::KeepShown});
}

QString PayslipController::state() const
{
    // A run of 0 counts as loading too, so the page is not "ready" before its first load.
    if (m_load.run == 0 || m_load.loading)
        return u"loading"_s;
    return m_load.error.isEmpty() ? u"ready"_s : u"error"_s;
}

} // namespace brovan
