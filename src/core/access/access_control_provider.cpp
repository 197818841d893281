/*
 * Joins the module switches kept here with the profile from SessionProfileStore into a new
 * AccessControl on each request. A change on either side ends in bump, which tells QML.
 */
#include "core/access/access_control_provider.h"

#include "core/access/session_profile_store.h"

namespace brovan {

AccessControlProvider::AccessControlProvider(QObject* parent)
    : QObject(parent)
{
    connect(&SessionProfileStore::instance(), &SessionProfileStore::changed, this, &AccessControlProvider::bump);
}

AccessControlProvider& AccessControlProvider::instance()
{
    static AccessControlProvider* p = new AccessControlProvider();
    return *p;
}

AccessControl AccessControlProvider::current()
{
    return AccessControl(instance().m_modules, SessionProfileStore::current());
}

void AccessControlProvider::setModuleAccess(ModuleAccess access)
{
    auto& self = instance();
    // Equal switches signal nothing, which spares the bindings a needless evaluation.
    if (self.m_modules == access)
        return;
    self.m_modules = std::move(access);
    self.bump();
}

void AccessControlProvider::bump()
{
    // Raised before the signal, so bindings read the new number.
    ++m_revision;
    emit changed();
}

void AccessControlProvider::resetForTests()
{
    auto& self = instance();
    self.m_modules = ModuleAccess();
    self.bump();
}

} // namespace brovan
