#include "main.h"

#include "app/feature_registration.h"
#include "core/attachments/attachment_image_provider.h"
#include "app/session_wiring.h"
#include "core/access/session_profile_store.h"
#include "core/auth/token_store.h"
#include "core/ui/branding.h"
#include "core/ui/desktop_window.h"
#include "core/utils/doc_number.h"
#include "core/l10n/localization.h"
#include "core/network/api_config.h"
#include "core/ui/fonts.h"
#include "platform/platform.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <QMessageBox>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QThread>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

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

void prepareApplication()
{
    QCoreApplication::setOrganizationName(u"Brovan"_s);
    QCoreApplication::setOrganizationDomain(u"brovantech.com"_s);
    QCoreApplication::setApplicationName(u"Brovan Business"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(BROVAN_VERSION));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(Platform::applicationId));
    QGuiApplication::setWindowIcon(Branding::appIcon());
    QQuickStyle::setStyle(u"Material"_s);
    Fonts::registerBundled();
    auto& l10n = Localization::instance();
    l10n.loadBundled();
    l10n.install();
    Fonts::followLanguage();
}

void prepareEngine(QQmlEngine& engine)
{
    // Qt 6.4 does not look in the resources for modules by itself.
    engine.addImportPath(u"qrc:/"_s);
    Localization::instance().attachEngine(&engine);
    // Attachment pictures come with the session's token, which a plain Image cannot send.
    engine.addImageProvider(QString::fromLatin1(AttachmentImageProvider::providerId), new AttachmentImageProvider);
}

int appMain(QApplication& app)
{
    prepareApplication();

    // A server address that would carry the sign-in token in clear is refused before
    // anything talks to it.
    if (const QString refusal = ApiConfig::configuredRefusal(); !refusal.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(refusal));
        if (QGuiApplication::platformName() != u"offscreen"_s && QGuiApplication::platformName() != u"minimal"_s)
            QMessageBox::critical(nullptr, QCoreApplication::applicationName(), refusal);
        return 2;
    }

    // Before anything else: a second start only brings the running window back.
    SingleInstance instance(QString::fromLatin1(SingleInstance::defaultName), Platform::directories().temporary());
    if (!instance.acquire()) {
        QThread::msleep(400);
        return 0;
    }

    QQmlApplicationEngine engine;
    DesktopWindow desktop;

    // The stored session, profile and device code before the first view exists.
    QCoro::waitFor(TokenStore::load());
    QCoro::waitFor(SessionProfileStore::load());
    DocNumber::init();
    Localization::instance().restoreChosen();
    registerFeatures();
    SessionWiring::install();
    // Push notifications are not received on the desktop: nothing to register.

    prepareEngine(engine);
    engine.load(QUrl(u"qrc:/Brovan/app/BrovanErpApp.qml"_s));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!window)
        return 1;
    desktop.init(window);
    Platform::lifecycle().track(window);
    QObject::connect(&instance, &SingleInstance::restoreRequested, &desktop, &DesktopWindow::restore);
    desktop.showAfterFirstFrame();
    return app.exec();
}

} // namespace brovan
