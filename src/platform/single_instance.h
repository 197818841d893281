#pragma once

#include <QObject>
#include <memory>

class QLocalServer;
class QLockFile;

namespace brovan {

// One running instance per user. The first process holds a lock file and listens on a
// local socket; a later process tells it to bring its window back and then gives way.
// On Windows the named mutex `defaultName` instead, and a later process restores the
// first one's window itself (platform/windows/win_single_instance.h). Either way a later
// process that found the first waits 400 ms before acquire() returns false.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    static constexpr auto defaultName = "BrovanBusinessDesktopSingleton";

    // lockDirectory: where the lock file lives (the temporary directory in the program).
    SingleInstance(QString name, QString lockDirectory, QObject* parent = nullptr);
    ~SingleInstance() override;

    // true: this process is the running instance and now listens for later starts.
    // false: another instance runs; it has been asked to restore its window (or, on
    // Windows, its window has been restored).
    bool acquire();
    bool isPrimary() const { return m_primary; }

signals:
    // A later start asked this instance to restore and raise its window.
    void restoreRequested();

private:
    void onNewConnection();

    QString m_name;
    QString m_lockPath;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    bool m_primary = false;
};

} // namespace brovan
