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

// Turns the event loop until the window has drawn no frame for `quietMs` (at most 5 s):
// then no frame is pending and nothing animates, so the next frame is asked for by what
// the caller does next and by nothing else.
inline void settle(QQuickWindow* w, int quietMs = 100)
{
    QElapsedTimer quiet;
    quiet.start();
    auto c = QObject::connect(w, &QQuickWindow::frameSwapped, w, [&quiet] { quiet.restart(); });
    QElapsedTimer t;
    t.start();
    while (quiet.elapsed() < quietMs && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QObject::disconnect(c);
}

// The milliseconds from `request` (which must make the window ask for a frame) to the
// swap of the frame that follows, the platform's wait before a frame it was asked for
// included; negative when no frame came within 2 s.
template <typename Request>
inline double timeToFrame(QQuickWindow* w, Request&& request)
{
    bool swapped = false;
    auto c = QObject::connect(w, &QQuickWindow::frameSwapped, w, [&swapped] { swapped = true; });
    QElapsedTimer t;
    t.start();
    request();
    while (!swapped && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    QObject::disconnect(c);
    return swapped ? ms : -1;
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
