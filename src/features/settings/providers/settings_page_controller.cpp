/*
 * Gates settings pages on one permission key, asking the shared access provider anew at each read
 * and passing its change signal on so that bound pages read it again.
 */
#include "features/settings/providers/settings_page_controller.h"

#include "core/access/access_control_provider.h"

namespace brovan {

const QString SettingsPageController::manageKey = QStringLiteral("settings.manage");

SettingsPageController::SettingsPageController(QObject* parent) : FormController(parent)
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this,
        &SettingsPageController::accessChanged);
}

bool SettingsPageController::canManage() const
{
    return AccessControlProvider::instance().can(manageKey);
}

} // namespace brovan
