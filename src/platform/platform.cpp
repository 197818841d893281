/*
 * Keeps the process's services in a single registry. A getter returns what its slot holds, filling
 * an empty slot with the desktop's implementation first; a setter replaces the content. Some
 * services are built from others, so one request can fill several slots. Getters hand out
 * references, not ownership: replacing a slot or resetting the registry destroys the old service
 * unless another shared_ptr still holds it.
 */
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
    // Built on the first call, so it does not depend on the order in which static objects of other
    // source files are initialised.
    static Registry r;
    return r;
}

// The service set for this run (a test's stand-in), else the desktop's own, made the
// first time it is asked for: what it needs to be made is only reached then.
template <class Service, class Make>
Service& madeOnce(std::shared_ptr<Service>& slot, Make make)
{
    // If make throws, the slot stays empty and the next call tries again. make may ask for other
    // services but not for the one being made, whose slot is still empty: that would recurse
    // without end.
    if (!slot)
        slot = make();
    return *slot;
}

// For services made without constructor arguments: the caller names Own, and Service is deduced
// from the slot.
template <class Own, class Service>
Service& madeOnce(std::shared_ptr<Service>& slot)
{
    return madeOnce(slot, [] { return std::make_shared<Own>(); });
}
} // namespace

Directories& Platform::directories()
{
    auto& r = reg();
    // The folders are created only when the slot is filled here; later calls return the stored
    // paths without touching the disk.
    if (!r.directories) {
        r.directories = Directories();
        r.directories->ensureExist();
    }
    return *r.directories;
}

Preferences& Platform::preferences()
{
    return madeOnce(reg().preferences, [] {
        // The path is fixed at this moment, so setDirectories has to come before the first call; a
        // later one leaves this store on its old file.
        return std::make_shared<IniPreferences>(QDir(directories().config()).filePath(u"preferences.ini"_s));
    });
}

SecureStorage& Platform::secureStorage()
{
    return madeOnce(reg().secureStorage,
        [] { return std::make_shared<KeychainSecureStorage>(QString::fromLatin1(applicationId)); });
}

Clock& Platform::clock()
{
    return madeOnce<SystemClock>(reg().clock);
}

Connectivity& Platform::connectivity()
{
    return madeOnce<NetworkConnectivity>(reg().connectivity);
}

UrlLauncher& Platform::urlLauncher()
{
    return madeOnce<DesktopUrlLauncher>(reg().urlLauncher);
}

FileDialogs& Platform::fileDialogs()
{
    return madeOnce<WidgetFileDialogs>(reg().fileDialogs);
}

Tray& Platform::tray()
{
    return madeOnce<SystemTray>(reg().tray);
}

DesktopNotifier& Platform::notifier()
{
    // Asking for the notifier also fills the tray slot, so a test's tray must be set first.
    return madeOnce(reg().notifier, [] { return std::make_shared<TrayNotifier>(tray()); });
}

LocalAuth& Platform::localAuth()
{
    return madeOnce<UnavailableLocalAuth>(reg().localAuth);
}

Lifecycle& Platform::lifecycle()
{
    // Made without a QObject parent, so only shared_ptr owns it; it reports Detached until track
    // or setState is called.
    return madeOnce<Lifecycle>(reg().lifecycle);
}

PrintService& Platform::printService()
{
    return madeOnce<DialogPrintService>(reg().printService);
}

void Platform::setDirectories(const Directories& d)
{
    d.ensureExist();
    reg().directories = d;
}
// Passing null here or to a setter below empties the slot, and the next getter call builds the
// desktop's own service.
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
    return madeOnce<SpoolerRawPrinter>(reg().rawPrinter);
}

void Platform::resetForTests()
{
    reg() = Registry{};
}

} // namespace brovan
