/*
 * Holds only the latest pushed value and delivers it when a single-shot timer runs out. After end
 * or cancel, further pushes and errors are ignored.
 */
#include "core/utils/debounced_stream.h"

namespace brovan {

DebouncedStream::DebouncedStream(QObject* parent, int intervalMs) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &DebouncedStream::fire);
}

void DebouncedStream::push(const QVariant& value)
{
    if (m_closed)
        return;
    m_pending = value;
    m_hasPending = true;
    // Restarting a running timer begins the full interval again, which is what merges a burst.
    m_timer.start();
}

void DebouncedStream::fail(const QString& error)
{
    if (!m_closed)
        emit failed(error);
}

void DebouncedStream::end()
{
    if (m_closed)
        return;
    m_timer.stop();
    if (m_hasPending) {
        m_hasPending = false;
        emit delivered(std::exchange(m_pending, QVariant()));
    }
    m_closed = true;
    emit finished();
}

void DebouncedStream::cancel()
{
    // Unlike end, drops the pending value and emits nothing.
    m_timer.stop();
    m_hasPending = false;
    m_pending = {};
    m_closed = true;
}

void DebouncedStream::fire()
{
    if (!m_hasPending || m_closed)
        return;
    // Cleared before the signal, so a push made by a receiver stays pending.
    m_hasPending = false;
    emit delivered(std::exchange(m_pending, QVariant()));
}

} // namespace brovan
