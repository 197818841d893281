#include "core/ui/software_fills.h"

#include <QColor>
#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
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
struct ClassFacts {
    QByteArray className;
    int background = -1;
    bool ripple = false;
};

const ClassFacts& factsOf(const QMetaObject* meta)
{
    static QHash<const QMetaObject*, ClassFacts> known;
    const char* name = meta->className();
    const auto it = known.constFind(meta);
    if (it != known.constEnd() && it->className == name)
        return *it;
    bool ripple = false;
    for (const QMetaObject* m = meta; m && !ripple; m = m->superClass())
        ripple = qstrcmp(m->className(), "QQuickMaterialRipple") == 0;
    return *known.insert(meta, ClassFacts{QByteArray(name), meta->indexOfProperty("background"), ripple});
}

// The style's ripple (the tint of a hovered, focused or pressed control) draws its
// fill under a node the software renderer keeps no position for: each step of its fade
// was drawn at the window's top-left corner (a grey box the size of the button there,
// and no tint on the button). It is turned off, which ends its fades and waves, and a
// plain rectangle over the same place gives the tint while the control is hovered,
// focused from the keyboard or held down.
constexpr const char* replacedKey = "_brovanSoftwareTint";

QQmlComponent* tintComponent(QQmlEngine* engine)
{
    static QHash<QQmlEngine*, QPointer<QQmlComponent>> components;
    QPointer<QQmlComponent>& component = components[engine];
    if (!component) {
        component = new QQmlComponent(engine, engine);
        // The shape is the style's: a rectangle with the ripple's corners where the ripple
        // clips, otherwise the circle round its box (a check box's, a radio button's).
        component->setData(R"(import QtQuick
            Rectangle {
                property Item ripple
                property Item control
                property real corner: 0
                property bool menuRow: false
                readonly property bool round: !!ripple && !ripple.clip && corner === 0
                readonly property real across: ripple ? Math.sqrt(ripple.width * ripple.width + ripple.height * ripple.height) : 0
                x: ripple ? ripple.x + (round ? (ripple.width - across) / 2 : 0) : 0
                y: ripple ? ripple.y + (round ? (ripple.height - across) / 2 : 0) : 0
                width: ripple ? (round ? across : ripple.width) : 0
                height: ripple ? (round ? across : ripple.height) : 0
                radius: round ? across / 2 : corner
                z: ripple ? ripple.z : 0
                visible: !!control && control.enabled
                         && (control.down === true || control.visualFocus === true || control.hovered === true
                             || (menuRow && control.highlighted === true))
            })"_ba, QUrl(u"qrc:/brovan/software_tint.qml"_s));
    }
    return component;
}

// The ripple tells no one when its colour, corner or control change (a button turned
// highlighted, another theme): its tint takes them again at every walk.
void follow(QQuickItem* tint, const QQuickItem* ripple)
{
    const QColor colour = ripple->property("color").value<QColor>();
    if (tint->property("color").value<QColor>() != colour)
        tint->setProperty("color", colour);
    const qreal corner = ripple->property("clipRadius").toReal();
    if (!qFuzzyCompare(tint->property("corner").toReal() + 1, corner + 1))
        tint->setProperty("corner", corner);
    QObject* control = ripple->property("anchor").value<QObject*>();
    if (tint->property("control").value<QObject*>() != control) {
        tint->setProperty("control", QVariant::fromValue(control));
        // A menu's row is lit while highlighted, from the keyboard as from the pointer.
        tint->setProperty("menuRow", control && (control->inherits("QQuickMenuItem") || control->inherits("QQuickMenuBarItem")));
    }
}

void replaceRipple(QQuickItem* ripple)
{
    if (ripple->property(replacedKey).toBool()) {
        for (QObject* child : ripple->children())
            if (child->objectName() == QLatin1String(replacedKey))
                follow(static_cast<QQuickItem*>(child), ripple);
        return;
    }
    ripple->setProperty(replacedKey, true);
    // As QML writes it: a binding of the style's would turn it on again. Not every
    // control's ripple lights only while it is enabled (a radio button's, a menu's row,
    // a spin box's): it is put out too.
    QQmlProperty::write(ripple, u"enabled"_s, false);
    QQmlProperty::write(ripple, u"active"_s, false);
    QQmlEngine* engine = qmlEngine(ripple);
    QQuickItem* parent = ripple->parentItem();
    if (!engine || !parent)
        return;
    QQmlComponent* component = tintComponent(engine);
    if (!component->isReady())
        return;
    QObject* made = component->beginCreate(qmlContext(ripple) ? qmlContext(ripple) : engine->rootContext());
    auto* tint = qobject_cast<QQuickItem*>(made);
    if (!tint) {
        delete made;
        return;
    }
    // Goes with the ripple, whichever of them the control lets go first.
    QQmlEngine::setObjectOwnership(tint, QQmlEngine::CppOwnership);
    tint->setParent(ripple);
    tint->setParentItem(parent);
    tint->stackAfter(ripple);
    tint->setObjectName(QLatin1String(replacedKey));
    tint->setProperty("ripple", QVariant::fromValue(ripple));
    follow(tint, ripple);
    component->completeCreate();
}

// Only control backgrounds are asked for their layer: reading an item's layer makes
// one, and most items have none.
void collect(QQuickItem* item, QList<QObject*>& layers, QList<QQuickItem*>& ripples)
{
    const ClassFacts& facts = factsOf(item->metaObject());
    if (facts.ripple)
        ripples.append(item);
    const int index = facts.background;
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
        collect(child, layers, ripples);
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
    QList<QQuickItem*> ripples;
    collect(root, layers, ripples);
    for (QQuickItem* ripple : ripples)
        replaceRipple(ripple);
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
