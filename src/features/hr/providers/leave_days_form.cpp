/*
 * Holds the type and the two days of a leave while they are edited, ignoring invalid dates and an
 * empty type.
 */
#include "features/hr/providers/leave_days_form.h"

#include "core/utils/assign.h"

#include <utility>

namespace brovan {

LeaveDaysForm::LeaveDaysForm(QString type, QDate today, QObject* parent)
    : FormController(parent), m_type(std::move(type)), m_start(today), m_end(today)
{
}

void LeaveDaysForm::setLeaveType(const QString& type)
{
    if (!type.isEmpty() && assignIfChanged(m_type, type))
        emit changed();
}

void LeaveDaysForm::pickStart(const QDate& day)
{
    if (!day.isValid())
        return;
    m_start = day;
    // With 3 to 5 May held, picking 8 May as the start makes both days 8 May.
    if (m_end < m_start)
        m_end = m_start;
    emit changed();
}

void LeaveDaysForm::pickEnd(const QDate& day)
{
    if (!day.isValid())
        return;
    m_end = day;
    emit changed();
}

} // namespace brovan
