#pragma once

#include "platform/clock.h"
#include "platform/connectivity.h"
#include "platform/directories.h"
#include "platform/file_dialogs.h"
#include "platform/lifecycle.h"
#include "platform/local_auth.h"
#include "platform/preferences.h"
#include "platform/print_service.h"
#include "platform/raw_printer.h"
#include "platform/secure_storage.h"
#include "platform/tray.h"
#include "platform/url_launcher.h"

#include <memory>

namespace brovan {

// The process-wide platform facilities. Each is created on first use with the real
// implementation for this system; a test installs its own before the code under test
// first asks, and `resetForTests` puts everything back to "not created yet".
class Platform {
public:
    // Service name of every secret in the credential store; also the notification id.
    static constexpr auto applicationId = "com.brovantech.business.desktop";

    static Directories& directories();
    static Preferences& preferences();
    static SecureStorage& secureStorage();
    static Clock& clock();
    static Connectivity& connectivity();
    static UrlLauncher& urlLauncher();
    static FileDialogs& fileDialogs();
    static Tray& tray();
    static DesktopNotifier& notifier();
    static LocalAuth& localAuth();
    static Lifecycle& lifecycle();
    static PrintService& printService();
    static RawPrinter& rawPrinter();

    static void setDirectories(const Directories& d);
    static void setPreferences(std::shared_ptr<Preferences> p);
    static void setSecureStorage(std::shared_ptr<SecureStorage> s);
    static void setClock(std::shared_ptr<Clock> c);
    static void setConnectivity(std::shared_ptr<Connectivity> c);
    static void setUrlLauncher(std::shared_ptr<UrlLauncher> u);
    static void setFileDialogs(std::shared_ptr<FileDialogs> f);
    static void setTray(std::shared_ptr<Tray> t);
    static void setNotifier(std::shared_ptr<DesktopNotifier> n);
    static void setLocalAuth(std::shared_ptr<LocalAuth> a);
    static void setLifecycle(std::shared_ptr<Lifecycle> l);
    static void setPrintService(std::shared_ptr<PrintService> p);
    static void setRawPrinter(std::shared_ptr<RawPrinter> p);

    static void resetForTests();
};

} // namespace brovan
