#pragma once

#include <QObject>
#include <QStringList>
#include <QSize>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace brovan::test {

// Every QML file of the Brovan module, as qrc URLs, sorted.
QList<QUrl> moduleQmlFiles();
QUrl moduleQmlFile(const QString& typeName); // empty when there is none

// Initial properties (test controllers and the like) for views that need them,
// keyed by type name; registered by the test that knows the view.
using ViewFixture = std::function<QVariantMap(QObject* owner)>;
void registerViewFixture(const QString& typeName, ViewFixture fixture);
QVariantMap fixtureFor(const QString& typeName, QObject* owner);

struct QmlLoad {
    QStringList problems; // errors and warnings, in the order they came
    std::unique_ptr<QObject> object;
    bool ok() const { return problems.isEmpty() && object != nullptr; }
};

// Creates the file's root object, lets it settle for a few event loops and
// collects every QML error and warning raised meanwhile.
QmlLoad loadQml(QQmlEngine& engine, const QUrl& url, const QVariantMap& initialProperties = {});

// The first item named `name` at or below `root` along the visual tree (a Repeater's or
// a ListView's rows are no QObject children of the view); null when there is none.
QQuickItem* findItemNamed(QQuickItem* root, const QString& name);

// A QQmlEngine set up as the program sets up its own.
std::unique_ptr<QQmlEngine> makeEngine();

// A window set up as the program's root window in what a view inherits from it (the
// Material colours and the controls' font, which follows the language).
std::unique_ptr<QQuickWindow> makeProgramWindow(QQmlEngine& engine);

// A module's view loaded in a program window, sized and shown: what a test of a whole
// screen starts from. The page is null (and `load.problems` says why) when it did not load.
struct ShownView {
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    QmlLoad load;
    QQuickItem* page = nullptr;
};
ShownView showView(const QString& typeName, QSize size = QSize(1366, 800));

// The first visible item of that object name below `root`, along the visual tree (a
// Repeater's rows and a dialog's content are no QObject children of the page).
QQuickItem* findVisibleItem(QQuickItem* root, const QString& objectName);

// Keys typed into the window's focused item, each sent with its text as a keyboard of
// that script sends it (Bengali digits come as text of an unknown key).
void typeText(QQuickWindow* window, const QString& keys);

// Renders a view (a Window, or an Item placed in one) to a PNG: a type of the module,
// or the path of a QML file ending in ".qml".
bool renderToPng(const QString& typeName, const QString& pngPath, QSize size, QString* error = nullptr);

} // namespace brovan::test
