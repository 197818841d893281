#pragma once

#include <QString>
#include <QCoro/QCoroTask>

namespace brovan {

// Desktop notifications of the shell, through the platform's notifier. Process-wide:
// `ready` once the facility answered, and a counter that gives every notification
// its own number, so one never replaces another.
class DesktopToast {
public:
    static constexpr auto appName = "Brovan Business";

    // Initialises the facility once; a failed attempt is tried again on the next call.
    static QCoro::Task<> init();
    // Shows one notification when ready; returns its number, or -1 when nothing was
    // shown (not ready). Failures of the facility are ignored.
    static QCoro::Task<int> show(QString title, QString body);

    static bool ready();
    static int nextId();
    static void resetForTests();
};

} // namespace brovan
