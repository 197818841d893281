#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

namespace brovan::test {

// Returns as soon as the event has come; the bound only ends a wait for one that never
// comes, so it is set for a machine whose cores are all busy (a two-core run beside other
// builds took four times the usual time), not for the usual run.
template <class Pred>
bool spinUntil(Pred pred, int timeoutMs = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace brovan::test
