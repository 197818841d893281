#include "platform/platform.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

namespace {
struct Registry {
    std::optional<Directories> directories;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<SecureStorage> secureStorage;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<Connectivity> connectivity;
    std::shared_ptr<UrlLauncher> urlLauncher;
    std::shared_ptr<FileDialogs> fileDialogs;
    std::shared_ptr<Tray> tray;
    std::shared_ptr<DesktopNotifier> notifier;
    std::shared_ptr<LocalAuth> localAuth;
    std::shared_ptr<Lifecycle> lifecycle;
    std::shared_ptr<PrintService> printService;
    std::shared_ptr<RawPrinter> rawPrinter;
};

Registry& reg()
{
    static Registry r;
    return r;
}
} // namespace

Directories& Platform::directories()
{
    auto& r = reg();
    if (!r.directories) {
        r.directories = Directories();
        r.directories->ensureExist();
    }
    return *r.directories;
}

Preferences& Platform::preferences()
{
    auto& r = reg();
    if (!r.preferences)
        r.preferences = std::make_shared<IniPreferences>(QDir(directories().config()).filePath(u"preferences.ini"_s));
    return *r.preferences;
}

SecureStorage& Platform::secureStorage()
{
    auto& r = reg();
    if (!r.secureStorage)
        r.secureStorage = std::make_shared<KeychainSecureStorage>(QString::fromLatin1(applicationId));
    return *r.secureStorage;
}

Clock& Platform::clock()
{
    auto& r = reg();
    if (!r.clock)
        r.clock = std::make_shared<SystemClock>();
    return *r.clock;
}

Connectivity& Platform::connectivity()
{
    auto& r = reg();
    if (!r.connectivity)
        r.connectivity = std::make_shared<NetworkConnectivity>();
    return *r.connectivity;
}

UrlLauncher& Platform::urlLauncher()
{
    auto& r = reg();
    if (!r.urlLauncher)
        r.urlLauncher = std::make_shared<DesktopUrlLauncher>();
    return *r.urlLauncher;
}

FileDialogs& Platform::fileDialogs()
{
    auto& r = reg();
    if (!r.fileDialogs)
        r.fileDialogs = std::make_shared<WidgetFileDialogs>();
    return *r.fileDialogs;
}

Tray& Platform::tray()
{
    auto& r = reg();
    if (!r.tray)
        r.tray = std::make_shared<SystemTray>();
    return *r.tray;
}

DesktopNotifier& Platform::notifier()
{
    auto& r = reg();
    if (!r.notifier)
        r.notifier = std::make_shared<TrayNotifier>(tray());
    return *r.notifier;
}

LocalAuth& Platform::localAuth()
{
    auto& r = reg();
    if (!r.localAuth)
        r.localAuth = std::make_shared<UnavailableLocalAuth>();
    return *r.localAuth;
}

Lifecycle& Platform::lifecycle()
{
    auto& r = reg();
    if (!r.lifecycle)
        r.lifecycle = std::make_shared<Lifecycle>();
    return *r.lifecycle;
}

PrintService& Platform::printService()
{
    auto& r = reg();
    if (!r.printService)
        r.printService = std::make_shared<DialogPrintService>();
    return *r.printService;
}

void Platform::setDirectories(const Directories& d)
{
    d.ensureExist();
    reg().directories = d;
}
void Platform::setPreferences(std::shared_ptr<Preferences> p) { reg().preferences = std::move(p); }
void Platform::setSecureStorage(std::shared_ptr<SecureStorage> s) { reg().secureStorage = std::move(s); }
void Platform::setClock(std::shared_ptr<Clock> c) { reg().clock = std::move(c); }
void Platform::setConnectivity(std::shared_ptr<Connectivity> c) { reg().connectivity = std::move(c); }
void Platform::setUrlLauncher(std::shared_ptr<UrlLauncher> u) { reg().urlLauncher = std::move(u); }
void Platform::setFileDialogs(std::shared_ptr<FileDialogs> f) { reg().fileDialogs = std::move(f); }
void Platform::setTray(std::shared_ptr<Tray> t) { reg().tray = std::move(t); }
void Platform::setNotifier(std::shared_ptr<DesktopNotifier> n) { reg().notifier = std::move(n); }
void Platform::setLocalAuth(std::shared_ptr<LocalAuth> a) { reg().localAuth = std::move(a); }
void Platform::setLifecycle(std::shared_ptr<Lifecycle> l) { reg().lifecycle = std::move(l); }
void Platform::setPrintService(std::shared_ptr<PrintService> p) { reg().printService = std::move(p); }
void Platform::setRawPrinter(std::shared_ptr<RawPrinter> p) { reg().rawPrinter = std::move(p); }

RawPrinter& Platform::rawPrinter()
{
    auto& r = reg();
    if (!r.rawPrinter)
        r.rawPrinter = std::make_shared<SpoolerRawPrinter>();
    return *r.rawPrinter;
}

void Platform::resetForTests()
{
    reg() = Registry{};
}

} // namespace brovan
