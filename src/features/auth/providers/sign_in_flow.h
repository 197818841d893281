#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace brovan {

// The steps around a sign-in or signup that the screens share.
class SignInFlow {
public:
    // Unsent outbox rows of an earlier session (a session that ended by a failed token
    // refresh leaves them). The screen warns with this count before it signs in.
    static QCoro::Task<int> unsentBeforeSignIn();

    // After the session is stored, each step awaited: the local database for the new
    // scope (the same scope keeps its rows and unsent changes; another is emptied),
    // one forced sync, then the onboarding check.
    static QCoro::Task<> enterApp(std::optional<QString> phone, std::optional<QString> name = std::nullopt);
};

} // namespace brovan
