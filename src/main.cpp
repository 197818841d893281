#include "main.h"
#include "brovan_version.h"

#include "app/app_plugins.h"
#include "app/feature_registration.h"
#include "core/attachments/attachment_image_provider.h"
#include "features/hr/data/employee_photo_provider.h"
#include "app/session_wiring.h"
#include "core/access/session_profile_store.h"
#include "core/auth/token_store.h"
#include "core/ui/asset_image_provider.h"
#include "core/ui/desktop_window.h"
#include "core/ui/software_fills.h"
#include "core/utils/doc_number.h"
#include "core/l10n/localization.h"
#include "core/network/api_config.h"
#include "core/export/pdf_text.h"
#include "core/ui/fonts.h"
#include "platform/platform.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <cstdio>
#include <ctime>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

// The steps of a start with the time they ended at (QT_LOGGING_RULES="brovan.startup.debug=true").
Q_LOGGING_CATEGORY(lcStartUp, "brovan.startup", QtWarningMsg)

namespace {

// Wall time since appMain began and processor time of the whole process (the loading
// of the libraries included), in ms.
void startUpStep(const char* step)
{
    static QElapsedTimer wall;
    if (!wall.isValid())
        wall.start();
    if (!lcStartUp().isDebugEnabled())
        return;
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    qCDebug(lcStartUp, "%s: %lld ms, processor %.0f ms", step, wall.elapsed(), double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6);
}

// The render thread's first OpenGL context loads the driver and sets up its screen (for a
// software GPU, its compiler as well): once per process and display, whichever thread
// makes the context. Made here on a thread of its own while the main thread registers the
// fonts, loads the translations, restores the session and compiles and makes the root
// view, the render thread finds it done when the window is shown. (The fonts the page
// draws, warmed the same way, gained nothing: each thread loads its own faces.)
class DriverWarmer {
public:
    DriverWarmer()
    {
        // Only where the driver may be used from more than one thread (Qt's own check, the
        // one its threaded render loop makes).
        if (QGuiApplication::platformName() != u"xcb"_s || QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL
            || !QOpenGLContext::supportsThreadedOpenGL())
            return;
        m_thread = std::thread([] {
            QOpenGLContext context;
            context.setFormat(QSurfaceFormat::defaultFormat());
            context.create();
            startUpStep("OpenGL driver ready");
        });
    }
    ~DriverWarmer() { join(); }
    DriverWarmer(const DriverWarmer&) = delete;
    DriverWarmer& operator=(const DriverWarmer&) = delete;

    // Before the window is shown: its render thread then makes its context after this one.
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
};

} // namespace

void prepareProcess()
{
#ifdef Q_OS_LINUX
    // Without TZ, glibc looks at /etc/localtime again for every local-time conversion,
    // and Qt 6.4 converts each local date-time through it: a list of 1,000 rows took
    // 8.3 ms to re-deliver instead of 3.1 ms. Naming the file makes glibc read it once.
    // (A change of the system's zone is then seen at the next start.) An empty TZ is the
    // user's own choice (UTC) and stays.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
#endif
}

static void prepareIdentity()
{
    QCoreApplication::setOrganizationName(u"Brovan"_s);
    QCoreApplication::setOrganizationDomain(u"brovantech.com"_s);
    QCoreApplication::setApplicationName(u"Brovan Business"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(BROVAN_VERSION));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(Platform::applicationId));
}

void prepareApplication()
{
    prepareIdentity();
    QQuickStyle::setStyle(u"Material"_s);
    SoftwareFills::install();
    Fonts::registerBundled();
    PdfText::registerInkFonts();
    auto& l10n = Localization::instance();
    l10n.loadBundled();
    l10n.install();
    Fonts::followLanguage();
    // Named here rather than at the call, so the timeline says where the work was done.
    startUpStep("fonts and translations");
}

void prepareEngine(QQmlEngine& engine)
{
    // Qt 6.4 does not look in the resources for modules by itself.
    engine.addImportPath(u"qrc:/"_s);
    Localization::instance().attachEngine(&engine);
    // Attachment pictures come with the session's token, which a plain Image cannot send.
    engine.addImageProvider(QString::fromLatin1(AttachmentImageProvider::providerId), new AttachmentImageProvider);
    engine.addImageProvider(QString::fromLatin1(EmployeePhotoProvider::providerId), new EmployeePhotoProvider);
    engine.addImageProvider(QString::fromLatin1(AssetImageProvider::providerId), new AssetImageProvider);
    engine.addImageProvider(QString::fromLatin1(FillImageProvider::providerId), new FillImageProvider);
}

struct AppStart::Running {
    // The single-instance check first: the engine and the window go before it.
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<DesktopWindow> desktop;
    QQuickWindow* window = nullptr;

    ~Running()
    {
        desktop.reset();
        engine.reset();
    }
};

AppStart::AppStart(QApplication&, AppHost host) : m_running(std::make_unique<Running>())
{
    startUpStep("start");
    // Only what the checks below need: the names that place the settings and folders.
    prepareIdentity();

    // A server address that would carry the sign-in token in clear is refused before
    // anything talks to it.
    if (const QString refusal = ApiConfig::configuredRefusal(); !refusal.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(refusal));
        if (QGuiApplication::platformName() != u"offscreen"_s && QGuiApplication::platformName() != u"minimal"_s)
            QMessageBox::critical(nullptr, QCoreApplication::applicationName(), refusal);
        m_outcome = Outcome::Refused;
        return;
    }

    // Before anything else: a second start only brings the running window back.
    m_running->instance = std::make_unique<SingleInstance>(
        QString::fromLatin1(SingleInstance::defaultName), Platform::directories().temporary());
    // acquire() itself gives the running window its moment to come forward.
    if (!m_running->instance->acquire()) {
        startUpStep("another start holds the window");
        m_outcome = Outcome::GaveWay;
        return;
    }
    startUpStep("single instance");
    DriverWarmer driver;
    // The fonts, the style and the language tables only for the start that shows a window.
    prepareApplication();

    m_running->engine = std::make_unique<QQmlApplicationEngine>();
    m_running->desktop = std::make_unique<DesktopWindow>();
    QQmlApplicationEngine& engine = *m_running->engine;
    DesktopWindow& desktop = *m_running->desktop;

    // The stored session, profile and device code before the first view exists. With no
    // session to restore the login screen is shown first: the secure storage (whose
    // service may take a while to answer) is written and read after its first frame.
    QCoro::waitFor(TokenStore::loadForStart());
    startUpStep("tokens");
    const bool restoring = TokenStore::isLoggedIn();
    if (restoring) {
        QCoro::waitFor(SessionProfileStore::load());
        startUpStep("profile");
    }
    DocNumber::init();
    Localization::instance().restoreChosen();
    startUpStep("language");
    registerFeatures();
    SessionWiring::install();
    startUpStep("stored session");
    // Push notifications are not received on the desktop: nothing to register.
    registerAppPlugins();
    startUpStep("plugins");

    prepareEngine(engine);
    engine.load(QUrl(QString::fromUtf8(host.rootView)));
    startUpStep("root view loaded");
    driver.join();
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!window) {
        m_outcome = Outcome::Failed;
        return;
    }
    m_running->window = window;
    if (host.attachRootWindow)
        host.attachRootWindow(*window);
    desktop.init(window);
    Platform::lifecycle().track(window);
    QObject::connect(m_running->instance.get(), &SingleInstance::restoreRequested, &desktop, &DesktopWindow::restore);
    desktop.showAfterFirstFrame();
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [restoring] {
        TokenStore::settleStart();
        if (!restoring)
            SessionProfileStore::load();
    }, Qt::SingleShotConnection);
    startUpStep("window shown");
    if (lcStartUp().isDebugEnabled())
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [] { startUpStep("first frame"); }, Qt::SingleShotConnection);
    m_outcome = Outcome::Running;
}

AppStart::~AppStart() = default;

int AppStart::exitCode() const
{
    switch (m_outcome) {
    case Outcome::Running:
    case Outcome::GaveWay:
        return 0;
    case Outcome::Refused:
        return 2;
    case Outcome::Failed:
        break;
    }
    return 1;
}

QQuickWindow* AppStart::rootWindow() const
{
    return m_running->window;
}

int appMain(QApplication& app)
{
    AppStart start(app);
    if (start.outcome() != AppStart::Outcome::Running)
        return start.exitCode();
    return app.exec();
}

} // namespace brovan
