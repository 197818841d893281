/*
 * Keeps the load and permission rules the store pages share: the constructor queues the opening
 * load, load() hands over to the page's own loadRecord(), and refuseSave() asks for the settings
 * key first and a loaded record second.
 */
#include "features/settings/providers/store_page_controller.h"

#include "core/access/access_control_provider.h"

using namespace Qt::Literals::StringLiterals;

namespace brovan {

StorePageController::StorePageController(QObject* parent) : FormController(parent)
{
    m_load.loading = true;
    connect(&AccessControlProvider::instance(), &AccessControlProvider::changed, this, &StorePageController::stateChanged);
    connect(this, &FormController::busyChanged, this, &StorePageController::stateChanged);
    // Queued because loadRecord() is pure virtual until the derived constructor has run; the event
    // loop gets here after that.
    QMetaObject::invokeMethod(this, [this] { if (!m_loadStarted) reload(); }, Qt::QueuedConnection);
}

QCoro::Task<void> StorePageController::load()
{
    m_loadStarted = true;
    return loadRecord();
}

bool StorePageController::canManage() const
{
    return AccessControlProvider::instance().can(u"settings.manage"_s);
}

bool StorePageController::refuseChange()
{
    return refuseWithout(u"settings.manage"_s);
}

bool StorePageController::refuseSave()
{
    if (refuseChange())
        return true;
    if (!m_loaded) {
        showError(t(u"auto.load_first_then_save"_s));
        return true;
    }
    return false;
}

} // namespace brovan
