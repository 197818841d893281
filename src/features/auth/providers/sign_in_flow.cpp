#include "features/auth/providers/sign_in_flow.h"

#include "core/auth/auth_service.h"
#include "core/auth/session_hooks.h"
#include "features/auth/providers/onboarding_gate.h"

namespace brovan {

QCoro::Task<int> SignInFlow::unsentBeforeSignIn()
{
    co_return co_await AuthService::pendingUnsyncedCountOrNone();
}

QCoro::Task<> SignInFlow::enterApp(std::optional<QString> phone, std::optional<QString> name)
{
    auto& hooks = SessionHooks::instance();
    if (hooks.currentScopeKey && hooks.resetForLogin) {
        const QString scope = hooks.currentScopeKey();
        std::optional<QString> bound;
        if (hooks.boundScopeKey)
            bound = co_await hooks.boundScopeKey();
        // Signing in again to the same company keeps what it has not sent yet (sales,
        // payments); only another company's rows are wiped.
        if (bound && *bound == scope && hooks.claimScope) {
            co_await hooks.claimScope(scope);
        } else {
            const std::optional<QString> key = scope;
            co_await hooks.resetForLogin(key);
        }
    }
    if (hooks.syncNow)
        co_await hooks.syncNow(true);
    co_await OnboardingGate::checkAfterAuth(phone, name);
}

} // namespace brovan
