#pragma once

#include "platform/platform.h"

#include <QTemporaryDir>
#include <memory>

namespace brovan::test {

// Installs a complete fake platform for one test and puts the real one back after:
// a temporary directory tree, in-memory preferences and secrets, a pinned clock and
// recording doubles for the tray, notifications, dialogs, URLs, biometrics and printers.
class TestPlatform {
public:
    TestPlatform();
    ~TestPlatform();

    QString root() const { return m_dir.path(); }
    const Directories& directories() const { return m_directories; }

    std::shared_ptr<MemoryPreferences> preferences;
    std::shared_ptr<MemorySecureStorage> secrets;
    std::shared_ptr<FakeClock> clock;
    std::shared_ptr<FakeConnectivity> connectivity;
    std::shared_ptr<FakeUrlLauncher> urls;
    std::shared_ptr<FakeFileDialogs> dialogs;
    std::shared_ptr<FakeTray> tray;
    std::shared_ptr<FakeNotifier> notifier;
    std::shared_ptr<FakeLocalAuth> localAuth;
    std::shared_ptr<Lifecycle> lifecycle;
    std::shared_ptr<FakePrintService> printer;
    std::shared_ptr<FakeRawPrinter> rawPrinter;

private:
    QTemporaryDir m_dir;
    Directories m_directories;
};

} // namespace brovan::test
