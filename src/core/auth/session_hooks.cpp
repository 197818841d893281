/*
 * Keeps one shared set of hooks, created empty on first use.
 */
#include "core/auth/session_hooks.h"

namespace brovan {

SessionHooks& SessionHooks::instance()
{
    static SessionHooks hooks;
    return hooks;
}

} // namespace brovan
