#include "core/ui/held_server_value.h"

#include "core/database/db_epoch.h"

namespace brovan {

HeldServerValue::HeldServerValue()
{
    connect(&DbEpoch::instance(), &DbEpoch::advanced, this, [this] {
        emit companyChanging();
        rewatch();
    });
}

void HeldServerValue::hold(Watch watch)
{
    m_watch = std::move(watch);
    rewatch();
}

void HeldServerValue::hold(RemoteValueCache& cache, std::function<QString()> key)
{
    hold([&cache, key = std::move(key)](QObject* watcher) { return cache.watch(key(), watcher); });
}

void HeldServerValue::rewatch()
{
    // The watcher carries the watch and the connection: deleting it lets the last value go
    // without touching it (it may be deleted already). The next one is watched first, so
    // a value that stays (the same key) is neither dropped nor fetched again.
    QObject* last = m_watcher;
    m_watcher = new QObject(this);
    m_value = m_watch ? m_watch(m_watcher) : nullptr;
    if (m_value)
        connect(m_value, &RemoteValue::changed, m_watcher, [this] { emit changed(); });
    delete last;
    emit changed();
}

} // namespace brovan
