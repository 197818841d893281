#include "core/ui/software_fills.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QThread>
#include <array>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace brovan::SoftwareFills {

namespace {

// The index of a control's "background" property by its class, looked up once per
// class: the walk runs at every frame of a software window. The class of a screen's
// own QML type is made at run time, and when the screen's type is let go another type
// can be made at the same address: the name, which the engine numbers afresh for every
// type, tells them apart.
int backgroundIndex(const QMetaObject* meta)
{
    struct Known {
        QByteArray className;
        int index = -1;
    };
    static QHash<const QMetaObject*, Known> known;
    const char* name = meta->className();
    const auto it = known.constFind(meta);
    if (it != known.constEnd() && it->className == name)
        return it->index;
    const int index = meta->indexOfProperty("background");
    known.insert(meta, Known{QByteArray(name), index});
    return index;
}

// Only control backgrounds are asked for their layer: reading an item's layer makes
// one, and most items have none.
void collect(QQuickItem* item, QList<QObject*>& layers)
{
    const int index = backgroundIndex(item->metaObject());
    if (index >= 0) {
        auto* background = item->metaObject()->property(index).read(item).value<QQuickItem*>();
        if (background) {
            auto* layer = background->property("layer").value<QObject*>();
            if (layer && layer->property("enabled").toBool() && layer->property("effect").value<QObject*>())
                layers.append(layer);
        }
    }
    // A copy: turning a layer off removes its effect item from the tree.
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        collect(child, layers);
}

bool rendersInSoftware(QQuickWindow* window)
{
    const QSGRendererInterface* renderer = window->rendererInterface();
    return renderer && renderer->graphicsApi() == QSGRendererInterface::Software;
}

class WindowWatch final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* window = qobject_cast<QQuickWindow*>(watched);
        if (!window || window->property(watchedKey).toBool())
            return false;
        window->setProperty(watchedKey, true);
        // The renderer is known once the scene graph is up, so the first frame decides:
        // a window drawn by a graphics API keeps its layers and is watched no more.
        // Once after the frame's animations, on the thread that owns the items, and
        // again just before the scene is synchronised: a control made while the frame
        // was polished (a loader's screen, a list's new row) would otherwise be drawn
        // once with its layer, and the software renderer does not bring the fill back
        // when the layer is turned off after that.
        QPointer<QQuickWindow> guard(window);
        auto connections = std::make_shared<std::array<QMetaObject::Connection, 2>>();
        const auto flattenNow = [guard, connections] {
            if (!guard || QThread::currentThread() != guard->thread())
                return;
            if (!rendersInSoftware(guard) && guard->rendererInterface()) {
                for (const QMetaObject::Connection& c : *connections)
                    QObject::disconnect(c);
                return;
            }
            flatten(guard->contentItem());
        };
        (*connections)[0] = connect(window, &QQuickWindow::afterAnimating, window, flattenNow);
        (*connections)[1] = connect(window, &QQuickWindow::beforeSynchronizing, window, flattenNow, Qt::DirectConnection);
        return false;
    }

private:
    static constexpr const char* watchedKey = "_brovanSoftwareFills";
};

} // namespace

bool active()
{
    return QQuickWindow::graphicsApi() == QSGRendererInterface::Software
        || qEnvironmentVariable("QT_QUICK_BACKEND") == QLatin1String("software");
}

int flatten(QQuickItem* root)
{
    if (!root)
        return 0;
    QList<QObject*> layers;
    collect(root, layers);
    // Written as QML writes it, so the style's binding goes too: the binding would turn
    // the layer back on whenever the button's state changes (enabled, highlighted, a
    // language switch re-evaluating every binding), and a frame drawn between that and
    // the next walk shows no fill.
    for (QObject* layer : layers)
        QQmlProperty::write(layer, u"enabled"_s, false);
    return int(layers.size());
}

void install()
{
    static bool installed = false;
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    auto* watch = new WindowWatch;
    watch->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
}

} // namespace brovan::SoftwareFills
