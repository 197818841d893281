#pragma once

#include <QCoroTask>
#include <QJsonObject>

namespace brovan {

// The server's side of the company set-up, over the shared API client.
class OnboardingApi {
public:
    // GET "/settings": true while "onboardingCompletedAt" is present and null. Any
    // failure answers false, so a network problem never blocks the shell.
    static QCoro::Task<bool> needsOnboarding();
    // POST "/settings/complete-onboarding"; failures are thrown (ApiError).
    static QCoro::Task<> complete(QJsonObject body);
};

} // namespace brovan
