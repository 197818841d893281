#pragma once

// Waiting on this thread for what the database worker sends back, as the program's own
// event loop waits: asleep until an event comes. A loop that asks for events again and
// again holds a core while the worker needs one; on a loaded machine the two then take
// turns on the cores that are left, and the figure holds the cost of the spin, which no
// user pays. The baselines wait asleep as well (QCoro::waitFor turns a sleeping loop).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtGlobal>
#include <QTimer>

namespace brovan::bench {

// Turns the event loop, asleep between events, until `done()` holds. An answer that has
// not come after `limitMs` ends the program with a message: a figure taken without it
// would be no measurement.
template <class Done>
void turnUntil(Done&& done, int limitMs = 120000)
{
    QElapsedTimer t;
    t.start();
    // A slow tick wakes the loop now and then, so the limit is seen even when nothing
    // else arrives; between ticks the thread sleeps.
    QTimer wake;
    wake.start(100);
    while (!done()) {
        if (t.elapsed() >= limitMs)
            qFatal("benchmark: no answer from the database worker after %d ms", limitMs);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

} // namespace brovan::bench
