#pragma once

#include <QCoroTask>
#include <optional>
#include <stdexcept>

namespace brovan {

// The device's geolocation service: switched on or off, the user's permission, and one
// position asked for with a time limit.
class Position {
public:
    enum class Permission { Granted, Denied, DeniedForever };
    enum class Accuracy { Low, Medium, High };
    struct Fix {
        double latitude = 0;
        double longitude = 0;
    };
    virtual ~Position() = default;
    virtual bool serviceEnabled() = 0;
    virtual Permission permission() = 0;
    // Asks the user; gives the answer.
    virtual QCoro::Task<Permission> requestPermission() = 0;
    // One position within timeoutMs, or none (time limit, an error of the service).
    virtual QCoro::Task<std::optional<Fix>> requestUpdate(int timeoutMs, Accuracy accuracy) = 0;

    // The process-wide facility (none on this desktop: no positioning service is
    // reachable, so check-in goes without a position). Tests put a double in.
    static Position& instance();
    static void setForTests(Position* position);
};

// The position for a check-in: none when the service is off, the permission is refused
// (asked once when denied), or anything fails; a medium-accuracy fix within 8 s.
// Never fails.
QCoro::Task<std::optional<Position::Fix>> tryGetPosition();

// Test double: says what the test sets and counts the questions.
class FakePosition final : public Position {
public:
    bool serviceEnabled() override { return enabled; }
    Permission permission() override { return current; }
    QCoro::Task<Permission> requestPermission() override
    {
        ++asked;
        current = answer;
        co_return answer;
    }
    QCoro::Task<std::optional<Fix>> requestUpdate(int timeoutMs, Accuracy accuracy) override
    {
        lastTimeoutMs = timeoutMs;
        lastAccuracy = accuracy;
        if (fails)
            throw std::runtime_error("position service failed");
        co_return fix;
    }
    bool enabled = true;
    Permission current = Permission::Granted;
    Permission answer = Permission::Granted;
    std::optional<Fix> fix = Fix{23.81, 90.41};
    bool fails = false;
    int asked = 0;
    int lastTimeoutMs = 0;
    Accuracy lastAccuracy = Accuracy::Low;
};

} // namespace brovan
