/*
 * Puts one set of fakes over a temporary folder into the process-wide Platform, sharing the same
 * objects with the test's public fields, so a test steers and inspects exactly what was
 * registered.
 */
#include "support/test_platform.h"

namespace brovan::test {

// The folder path is ready for the directories here because m_dir is declared before m_directories
// and so is built first.
TestPlatform::TestPlatform()
    : preferences(std::make_shared<MemoryPreferences>())
    , secrets(std::make_shared<MemorySecureStorage>())
    , clock(std::make_shared<FakeClock>())
    , connectivity(std::make_shared<FakeConnectivity>())
    , urls(std::make_shared<FakeUrlLauncher>())
    , dialogs(std::make_shared<FakeFileDialogs>())
    , tray(std::make_shared<FakeTray>())
    , notifier(std::make_shared<FakeNotifier>())
    , localAuth(std::make_shared<FakeLocalAuth>())
    , lifecycle(std::make_shared<Lifecycle>())
    , printer(std::make_shared<FakePrintService>())
    , rawPrinter(std::make_shared<FakeRawPrinter>())
    , m_directories(Directories::under(m_dir.path()))
{
    Platform::resetForTests();
    Platform::setDirectories(m_directories);
    Platform::setPreferences(preferences);
    Platform::setSecureStorage(secrets);
    Platform::setClock(clock);
    Platform::setConnectivity(connectivity);
    Platform::setUrlLauncher(urls);
    Platform::setFileDialogs(dialogs);
    Platform::setTray(tray);
    Platform::setNotifier(notifier);
    Platform::setLocalAuth(localAuth);
    Platform::setLifecycle(lifecycle);
    Platform::setPrintService(printer);
    Platform::setRawPrinter(rawPrinter);
}

TestPlatform::~TestPlatform()
{
    // The destructor's body runs before the members go, so the reset happens while the temporary
    // folder still exists.
    Platform::resetForTests();
}

} // namespace brovan::test
