/*
 * Posts from C++ are kept as the last text, kind and duration before being signalled, so a host
 * that attaches later can still read them.
 */
#include "core/ui/snack_bus.h"

namespace brovan {

SnackBus& SnackBus::instance()
{
    static SnackBus* bus = new SnackBus;
    return *bus;
}

void SnackBus::attach()
{
    ++m_hosts;
    emit hostsChanged();
}

void SnackBus::detach()
{
    // An unmatched detach leaves the count at zero, so the next attach still makes hasHost() true.
    if (m_hosts > 0)
        --m_hosts;
    emit hostsChanged();
}

void SnackBus::show(const QString& text, const QString& kind, int durationMs)
{
    m_lastText = text;
    m_lastKind = kind.isEmpty() ? QStringLiteral("default") : kind;
    m_lastMs = durationMs > 0 ? durationMs : defaultMs;
    m_showing = true;
    emit showRequested(m_lastText, m_lastKind, m_lastMs);
}

void SnackBus::hide()
{
    m_showing = false;
    emit hideRequested();
}

void SnackBus::resetForTests()
{
    auto& b = instance();
    b.m_hosts = 0;
    b.m_lastText.clear();
    b.m_lastKind.clear();
    b.m_lastMs = 0;
    b.m_showing = false;
}

} // namespace brovan
