/*
 * Ties one live list to a screen: signals from the list, the permissions and the language all end
 * in `changed`, and derived rows are rebuilt first when rows or wording moved.
 */
#include "features/hr/providers/hr_list_screen.h"

#include "core/access/access_control_provider.h"
#include "core/database/live_query.h"
#include "core/l10n/localization.h"

namespace brovan {

HrListScreen::HrListScreen(QObject* parent) : FormController(parent)
{
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &HrListScreen::changed);
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        rebuild();
        emit changed();
    });
}

void HrListScreen::showList(LiveQueryBase* list)
{
    // Only the connections to this screen are cut; other readers of the old list keep theirs.
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    if (!list)
        return;
    connect(list, &LiveQueryBase::changed, this, [this] {
        rebuild();
        emit changed();
    });
    connect(list, &LiveQueryBase::errorChanged, this, &HrListScreen::changed);
}

bool HrListScreen::loading() const
{
    // An error ends loading too, so a failed first read does not look like an endless wait.
    return m_list && !m_list->isReady() && m_list->error().isEmpty();
}

QString HrListScreen::loadError() const
{
    return m_list ? m_list->error() : QString();
}

void HrListScreen::retry()
{
    if (m_list)
        m_list->refresh();
}

} // namespace brovan
