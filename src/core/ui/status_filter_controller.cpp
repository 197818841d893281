/*
 * Looks up the translated label of a status code and holds the filter of a status list, whose
 * subclass reads its rows again when the filter changes.
 */
#include "core/ui/status_filter_controller.h"

#include "core/access/access_control_provider.h"
#include "core/l10n/localization.h"
#include "core/utils/assign.h"

namespace brovan {

QString statusLabelOf(const QList<StatusLabel>& table, const QString& code)
{
    for (const StatusLabel& s : table)
        if (s.code == code)
            return Localization::instance().t(s.labelKey);
    return code;
}

StatusFilterController::StatusFilterController(QVariantList statuses, QString filter, QObject* parent)
    : FormController(parent), m_statuses(std::move(statuses)), m_filter(std::move(filter))
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this,
        &StatusFilterController::accessChanged);
}

void StatusFilterController::setFilter(const QString& filter)
{
    if (!assignIfChanged(m_filter, filter))
        return;
    // m_filter already holds the new value here, so a statusFilter() call made from
    // reloadForFilter() gives the new status, not the previous one.
    emit filterChanged();
    reloadForFilter();
}

std::optional<QString> StatusFilterController::statusFilter() const
{
    return m_filter.isEmpty() ? std::nullopt : std::optional<QString>(m_filter);
}

} // namespace brovan
