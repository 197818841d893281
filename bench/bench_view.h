#pragma once

// The frame of a view under measurement: asked for and waited for on this thread.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QSurfaceFormat>

namespace brovan::bench {

// Asks the window for a frame and turns the event loop until it is on screen (at most
// 2 s); false when none came.
inline bool nextFrame(QQuickWindow* w)
{
    bool swapped = false;
    auto c = QObject::connect(w, &QQuickWindow::frameSwapped, w, [&swapped] { swapped = true; });
    w->update();
    QElapsedTimer t;
    t.start();
    while (!swapped && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QObject::disconnect(c);
    return swapped;
}

// Before the application object: frames as fast as the work allows (no wait for the
// display's refresh), rendered on this thread.
inline void prepareFrameTiming()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(0); // measure the work, not the display's refresh
    QSurfaceFormat::setDefaultFormat(format);
    qputenv("QSG_RENDER_LOOP", "basic");
}

} // namespace brovan::bench
