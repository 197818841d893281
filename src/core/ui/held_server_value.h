#pragma once

#include "core/ui/remote_value.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace brovan {

// A server value an open screen holds. When another company's file opens the caches
// delete the last company's values, so a screen keeping one by plain pointer would read
// freed memory and never see the next company's value. This one tells its owner first
// (to let go of the last company's choices), then watches what the owner names now, in
// the next company's scope.
class HeldServerValue : public QObject {
    Q_OBJECT
public:
    // What to watch for the watcher given; null for nothing (no period chosen, say).
    using Watch = std::function<RemoteValue*(QObject* watcher)>;

    HeldServerValue();
    // Watches what `watch` names now, and anew on each change of company.
    void hold(Watch watch);
    // The one value of a cache under its key, read in the company of the moment.
    void hold(RemoteValueCache& cache, std::function<QString()> key);
    // Watches again what the watch function names now (a choice of the owner changed).
    void rewatch();
    // Null while nothing is watched.
    RemoteValue* get() const { return m_value; }
    RemoteValue* operator->() const { return m_value; }
    operator RemoteValue*() const { return m_value; }

signals:
    // Another company's file opened; the value is re-watched right after.
    void companyChanging();
    // The value changed, or another one is held now.
    void changed();

private:
    Watch m_watch;
    QPointer<QObject> m_watcher;
    QPointer<RemoteValue> m_value;
};

} // namespace brovan
