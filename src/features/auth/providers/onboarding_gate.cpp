#include "features/auth/providers/onboarding_gate.h"

#include "core/access/session_profile_store.h"
#include "core/auth/token_store.h"
#include "core/database/scope_ticket.h"
#include "features/auth/data/onboarding_api.h"


using namespace Qt::Literals::StringLiterals;

namespace brovan {

OnboardingGate::OnboardingGate(QObject* parent)
    : QObject(parent)
{
    connect(&TokenStore::instance(), &TokenStore::sessionChanged, this, &OnboardingGate::changed);
    // What is owed belongs to the session that found it: signing out forgets it.
    connect(&TokenStore::instance(), &TokenStore::loggedInChanged, this, [](bool in) {
        if (!in)
            setOwed(std::nullopt);
    });
}

OnboardingGate& OnboardingGate::instance()
{
    static OnboardingGate* g = new OnboardingGate();
    return *g;
}

void OnboardingGate::setOwed(std::optional<OnboardingOwed> owed)
{
    auto& self = instance();
    if (self.m_owed == owed)
        return;
    self.m_owed = std::move(owed);
    emit self.changed();
}

bool OnboardingGate::canComplete(const SessionProfile& profile)
{
    if (profile.restricted || !profile.fetchedAt)
        return false;
    return profile.permissions.contains(u"settings.manage"_s);
}

QCoro::Task<bool> OnboardingGate::tenantNeedsOnboarding()
{
    const bool needed = co_await OnboardingApi::needsOnboarding();
    co_return needed;
}

QCoro::Task<> OnboardingGate::checkAfterAuth(std::optional<QString> phone, std::optional<QString> name)
{
    if (!canComplete(SessionProfileStore::current()))
        co_return;
    // The answer is about the company that asked: after a sign-out, a new sign-in or a
    // switch on its way, it must not mark the company open by then as owing its set-up.
    const SessionTicket session;
    const QString tenant = TokenStore::tenantSlug().value_or(QString());
    const bool needed = co_await tenantNeedsOnboarding();
    if (!needed || !session)
        co_return;
    setOwed(OnboardingOwed{tenant, name, phone});
}

bool OnboardingGate::showsFor(const std::optional<OnboardingOwed>& owed, const std::optional<QString>& tenantSlug)
{
    return owed.has_value() && owed->tenant == tenantSlug.value_or(QString());
}

bool OnboardingGate::owedForCurrentTenant() const
{
    return showsFor(m_owed, TokenStore::tenantSlug());
}

} // namespace brovan
