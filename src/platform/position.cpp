/*
 * Asks the current Position for one fix and turns a refusal or an exception into an empty result.
 * Without a test double, instance() gives NoPosition. tryGetPosition then stops at the service
 * check and asks no permission.
 */
#include "platform/position.h"

namespace brovan {

namespace position_facility {

// This desktop reaches no positioning service: the service counts as switched off.
class NoPosition final : public Position {
public:
    bool serviceEnabled() override { return false; }
    Permission permission() override { return Permission::Denied; }
    QCoro::Task<Permission> requestPermission() override { co_return Permission::Denied; }
    QCoro::Task<std::optional<Fix>> requestUpdate(int, Accuracy) override { co_return std::nullopt; }
};

// Not owned: the test keeps its double alive until it is replaced or set to null, and while a
// tryGetPosition using it is suspended.
Position* g_testPosition = nullptr;

} // namespace position_facility

Position& Position::instance()
{
    static position_facility::NoPosition none;
    return position_facility::g_testPosition ? *position_facility::g_testPosition : none;
}

void Position::setForTests(Position* position)
{
    position_facility::g_testPosition = position;
}

QCoro::Task<std::optional<Position::Fix>> tryGetPosition()
{
    try {
        Position& p = Position::instance();
        if (!p.serviceEnabled())
            co_return std::nullopt;
        Position::Permission permission = p.permission();
        // DeniedForever skips the question and ends in nullopt below.
        if (permission == Position::Permission::Denied)
            permission = co_await p.requestPermission();
        if (permission != Position::Permission::Granted)
            co_return std::nullopt;
        // Awaited inside the try, so an exception thrown by the service's coroutine is caught
        // here.
        co_return co_await p.requestUpdate(8000, Position::Accuracy::Medium);
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace brovan
