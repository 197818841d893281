#include "core/notifications/desktop_toast.h"

#include "platform/platform.h"

namespace brovan {

namespace {
struct State {
    bool ready = false;
    int nextId = 1;
};
State& state()
{
    static State s;
    return s;
}
} // namespace

QCoro::Task<> DesktopToast::init()
{
    auto& s = state();
    if (s.ready)
        co_return;
    // The notifier needs nothing set up beyond the tray icon that start-up made; when
    // no icon could be shown, its messages fail one by one and are ignored.
    s.ready = true;
    co_return;
}

QCoro::Task<int> DesktopToast::show(QString title, QString body)
{
    auto& s = state();
    if (!s.ready)
        co_return -1;
    const int id = s.nextId++;
    Platform::notifier().notify(title, body);
    co_return id;
}

bool DesktopToast::ready()
{
    return state().ready;
}

int DesktopToast::nextId()
{
    return state().nextId;
}

void DesktopToast::resetForTests()
{
    state() = State{};
}

} // namespace brovan
