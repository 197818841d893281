/*
 * Holds the day and the amount check shared by forms that book an amount against accounts. The day
 * starts as the opening moment and becomes a local midnight once picked.
 */
#include "features/accounting/providers/account_entry_form.h"

#include "core/database/db_epoch.h"
#include "core/utils/business_day.h"
#include "core/utils/typed_number.h"
#include "platform/platform.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

AccountEntryFormController::AccountEntryFormController(QObject* parent)
    : AmountFormController(parent), m_opened(Platform::clock().now()), m_date(m_opened)
{
    // dropChoices is pure virtual here, so it runs from the later signal and not from this
    // constructor. It goes first so that listeners to choiceChanged find the choices already
    // empty.
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        dropChoices();
        emit choiceChanged();
    });
}

QDateTime AccountEntryFormController::latestDate() const
{
    // Counted from m_opened and not from the clock, so the CONSTANT property holds when the form
    // stays open past midnight.
    return BusinessDay::pickerValue(BusinessDay::dayOf(m_opened).addDays(1));
}

QDateTime AccountEntryFormController::dayOnPage() const
{
    return BusinessDay::pickerValue(BusinessDay::dayOf(m_date));
}

void AccountEntryFormController::watchAccounts(LiveQueryBase* live)
{
    connect(live, &LiveQueryBase::changed, this, &AccountEntryFormController::accountsChanged);
    connect(live, &LiveQueryBase::errorChanged, this, &AccountEntryFormController::accountsChanged);
}

void AccountEntryFormController::pickDay(const QDateTime& day)
{
    if (!day.isValid())
        return;
    m_date = BusinessDay::dayOf(day).startOfDay();
    emit choiceChanged();
}

std::optional<double> AmountFormController::positiveAmount()
{
    const TypedNumber amount = checkTypedNumber(m_amount.trimmed(), NumberRule::Positive);
    if (!amount.ok())
        showError(t(u"auto.enter_valid_amount"_s));
    return amount.value;
}

} // namespace brovan
