#include "main.h"

#include "app/feature_registration.h"
#include "core/l10n/localization.h"
#include "core/ui/fonts.h"
#include "platform/platform.h"
#include "platform/single_instance.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

void prepareApplication()
{
    QCoreApplication::setOrganizationName(u"Brovan"_s);
    QCoreApplication::setOrganizationDomain(u"brovantech.com"_s);
    QCoreApplication::setApplicationName(u"Brovan Business"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(BROVAN_VERSION));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(Platform::applicationId));
    QQuickStyle::setStyle(u"Material"_s);
    Fonts::registerBundled();
    QGuiApplication::setFont(Fonts::applicationFont());
    auto& l10n = Localization::instance();
    l10n.loadBundled();
    l10n.install();
}

void prepareEngine(QQmlEngine& engine)
{
    // Qt 6.4 does not look in the resources for modules by itself.
    engine.addImportPath(u"qrc:/"_s);
    Localization::instance().attachEngine(&engine);
}

int appMain(QApplication& app)
{
    prepareApplication();

    // Before anything else: a second start only brings the running window back.
    SingleInstance instance(QString::fromLatin1(SingleInstance::defaultName), Platform::directories().temporary());
    if (!instance.acquire()) {
        QThread::msleep(400);
        return 0;
    }

    registerFeatures();

    QQmlApplicationEngine engine;
    prepareEngine(engine);
    engine.load(QUrl(u"qrc:/Brovan/app/BrovanErpApp.qml"_s));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (window) {
        Platform::lifecycle().track(window);
        QObject::connect(&instance, &SingleInstance::restoreRequested, window, [window] {
            window->showNormal();
            window->raise();
            window->requestActivate();
        });
    }
    return app.exec();
}

} // namespace brovan
