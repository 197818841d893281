/*
 * Signs out in a fixed order: the real-time stream stops first, if its hook is installed, and only
 * then does the logout run.
 */
#include "app/app_session.h"

#include "core/auth/auth_service.h"
#include "core/auth/session_hooks.h"

#include <QJSEngine>

namespace brovan {

AppSession* AppSession::create(QQmlEngine*, QJSEngine*)
{
    static AppSession* s = new AppSession();
    QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
    return s;
}

void AppSession::signOut()
{
    if (auto stop = SessionHooks::instance().stopRealtime)
        stop();
    AuthService::logout(true);
}

} // namespace brovan
