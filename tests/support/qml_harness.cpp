/*
 * Loads, shows, drives and photographs the program's QML views for tests. An engine from
 * makeEngine goes to loadQml, which creates the root object and gathers the problems raised while
 * it settles; showView and renderToPng build on that and place the item in a window from
 * makeProgramWindow. Views that need initial properties get them in renderToPng from a table of
 * fixtures that tests fill beforehand. The message capture goes through two file-wide pointers, so
 * only one loadQml may run at a time.
 */
#include "support/qml_harness.h"

#include <QTest>

#include "core/l10n/localization.h"
#include "main.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace brovan::test {

QList<QUrl> moduleQmlFiles()
{
    QStringList paths;
    QDirIterator it(u":/Brovan"_s, {u"*.qml"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    // Sorting makes the order repeatable, so moduleQmlFile picks the same file when two folders
    // hold one of the same name. Each path starts with ":/", so "qrc" in front makes it a URL:
    // ":/Brovan/A.qml" becomes "qrc:/Brovan/A.qml".
    paths.sort();
    QList<QUrl> out;
    for (const auto& p : paths)
        out << QUrl(u"qrc"_s + p);
    return out;
}

QUrl moduleQmlFile(const QString& typeName)
{
    for (const auto& url : moduleQmlFiles())
        if (QFileInfo(url.path()).completeBaseName() == typeName)
            return url;
    return {};
}

static QHash<QString, ViewFixture>& fixtures()
{
    // Built on first use, so a fixture can be registered from a static initialiser of another
    // source file, whatever order those run in. A second registration for a name replaces the
    // first.
    static QHash<QString, ViewFixture> f;
    return f;
}

void registerViewFixture(const QString& typeName, ViewFixture fixture)
{
    fixtures().insert(typeName, std::move(fixture));
}

QVariantMap fixtureFor(const QString& typeName, QObject* owner)
{
    auto it = fixtures().constFind(typeName);
    return it == fixtures().constEnd() ? QVariantMap{} : (*it)(owner);
}

namespace {
// Qt's own warnings (qWarning from QML and Quick) are caught too: some problems,
// such as a failed assignment, only reach the message handler.
QStringList* g_sink = nullptr;
QtMessageHandler g_previous = nullptr;

void captureHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    if (g_sink && type != QtDebugMsg && type != QtInfoMsg)
        g_sink->append(msg);
    // Captured messages are passed on as well, so they still reach the handler that was in place
    // before.
    if (g_previous)
        g_previous(type, ctx, msg);
}

void settle()
{
    // Several rounds, because handling one batch of events can post the next. processEvents leaves
    // deferred deletions alone, so objects given to deleteLater are deleted by the explicit call.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
} // namespace

std::unique_ptr<QQmlEngine> makeEngine()
{
    auto engine = std::make_unique<QQmlEngine>();
    // With this output on, the engine would also send each warning to the message handler, and
    // loadQml would list it twice: once from the warnings signal and once from captureHandler.
    engine->setOutputWarningsToStandardError(false);
    prepareEngine(*engine);
    return engine;
}

QQuickItem* findItemNamed(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* hit = findItemNamed(child, name))
            return hit;
    return nullptr;
}

QmlLoad loadQml(QQmlEngine& engine, const QUrl& url, const QVariantMap& initialProperties)
{
    QmlLoad result;
    QStringList problems;
    auto onWarnings = QObject::connect(&engine, &QQmlEngine::warnings, [&problems](const QList<QQmlError>& errs) {
        for (const auto& e : errs)
            problems << e.toString();
    });
    // From here to the restore below, both the engine's signal and the handler write into the
    // local list, which keeps the problems in the order they came.
    g_sink = &problems;
    g_previous = qInstallMessageHandler(captureHandler);

    QQmlComponent component(&engine, url, QQmlComponent::PreferSynchronous);
    if (component.isError()) {
        for (const auto& e : component.errors())
            problems << e.toString();
    } else {
        result.object.reset(component.createWithInitialProperties(initialProperties));
        if (!result.object) {
            for (const auto& e : component.errors())
                problems << e.toString();
            if (problems.isEmpty())
                problems << u"%1: could not be created"_s.arg(url.toString());
        }
        settle();
    }

    // Every path through the function reaches this point. The handler, the sink and the connection
    // all refer to the local list, so they must be undone before it goes out of scope.
    qInstallMessageHandler(g_previous);
    g_sink = nullptr;
    g_previous = nullptr;
    QObject::disconnect(onWarnings);
    result.problems = problems;
    return result;
}

static void waitFrames(QQuickWindow* w, int frames)
{
    for (int i = 0; i < frames; ++i) {
        QEventLoop loop;
        auto c = QObject::connect(w, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
        // A window that draws nothing would never swap a frame, so each wait ends after 500 ms at
        // the latest: three frames cost at most about 1.5 seconds.
        QTimer::singleShot(500, &loop, &QEventLoop::quit);
        w->update();
        loop.exec();
        QObject::disconnect(c);
    }
}

std::unique_ptr<QQuickWindow> makeProgramWindow(QQmlEngine& engine)
{
    QQmlComponent c(&engine);
    c.setData(R"(import QtQuick
        import QtQuick.Controls
        import QtQuick.Controls.Material
        import Brovan
        ApplicationWindow {
            width: 1366
            height: 800
            Material.theme: AppTheme.materialTheme
            Material.accent: AppTheme.filledFill
            Material.primary: AppColors.chrome
            Material.background: AppColors.canvas
            Material.foreground: AppColors.foreground
            font: I18n.controlFont
        })", QUrl(u"program_window.qml"_s));
    // The window comes back hidden; callers size and show it once their view is inside. Null means
    // its QML did not load.
    std::unique_ptr<QQuickWindow> w(qobject_cast<QQuickWindow*>(c.create()));
    if (!w)
        qWarning("program window: %s", qPrintable(c.errorString()));
    return w;
}

bool renderToPng(const QString& typeName, const QString& pngPath, QSize size, QString* error)
{
    // A path to a QML file (a demo scene) or a type of the module.
    const QUrl url = typeName.endsWith(u".qml"_s) ? QUrl::fromLocalFile(QFileInfo(typeName).absoluteFilePath())
                                                  : moduleQmlFile(typeName);
    if (url.isEmpty()) {
        if (error)
            *error = u"no QML type named %1"_s.arg(typeName);
        return false;
    }
    auto engine = makeEngine();
    // Declared before the loaded object, so it is destroyed after it: whatever a fixture parents
    // to the owner outlives the view that uses it.
    QObject owner;
    auto load = loadQml(*engine, url, fixtureFor(typeName, &owner));
    // Only a missing object stops the rendering. Warnings from a view that was created are not
    // reported here, unlike in showView, which wants none.
    if (!load.object) {
        if (error)
            *error = load.problems.join(u'\n');
        return false;
    }
    QQuickWindow* window = qobject_cast<QQuickWindow*>(load.object.get());
    std::unique_ptr<QQuickWindow> host;
    if (!window) {
        auto* item = qobject_cast<QQuickItem*>(load.object.get());
        if (!item) {
            if (error)
                *error = u"%1 is neither a window nor an item"_s.arg(typeName);
            return false;
        }
        host = makeProgramWindow(*engine);
        if (!host) {
            if (error)
                *error = u"the program's window could not be made"_s;
            return false;
        }
        // This sets the visual parent only; the item still belongs to `load`, not to the host
        // window.
        item->setParentItem(host->contentItem());
        item->setSize(size);
        window = host.get();
    }
    window->resize(size);
    window->show();
    waitFrames(window, 3);
    // Popups opened at start play their enter transition first.
    QTest::qWait(400);
    waitFrames(window, 2);
    const QImage image = window->grabWindow();
    if (image.isNull() || !image.save(pngPath)) {
        if (error)
            *error = u"could not grab or save the window"_s;
        return false;
    }
    return true;
}

void typeText(QQuickWindow* window, const QString& keys)
{
    for (const QChar c : keys) {
        // Qt's key codes for ASCII letters are those of the capitals, so "a" (0x61) is sent as
        // 0x41, Qt::Key_A, with the text "a".
        const Qt::Key key = c.unicode() < 0x80 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Press, window, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, window, key, QString(c), Qt::NoModifier);
    }
    QCoreApplication::processEvents();
}

QQuickItem* findVisibleItem(QQuickItem* root, const QString& objectName)
{
    if (!root)
        return nullptr;
    // A hidden item of that name does not end the search; its children and the items after it are
    // still tried.
    if (root->objectName() == objectName && root->isVisible())
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* hit = findVisibleItem(child, objectName))
            return hit;
    return nullptr;
}

} // namespace brovan::test

namespace brovan::test {

ShownView showView(const QString& typeName, QSize size)
{
    ShownView v;
    v.engine = makeEngine();
    v.window = makeProgramWindow(*v.engine);
    v.load = loadQml(*v.engine, moduleQmlFile(typeName));
    // ok() asks for an object and no problems, so a single warning leaves the page null and the
    // window unshown. No fixture is passed here.
    v.page = v.load.ok() ? qobject_cast<QQuickItem*>(v.load.object.get()) : nullptr;
    if (!v.page)
        return v;
    v.page->setParentItem(v.window->contentItem());
    v.page->setSize(QSizeF(size));
    v.window->resize(size);
    v.window->show();
    return v;
}

} // namespace brovan::test
