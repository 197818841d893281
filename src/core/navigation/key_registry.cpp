#include "core/navigation/key_registry.h"

#include "core/navigation/window_key_filter.h"
#include "core/utils/assign.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>

namespace brovan {

KeyRegistry& KeyRegistry::instance()
{
    static KeyRegistry* registry = new KeyRegistry(); // lives as long as the application's filter list
    return *registry;
}

quint64 KeyRegistry::registerHandler(Handler handler)
{
    if (!m_installed && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        m_installed = true;
    }
    const quint64 token = m_next++;
    m_handlers.push_back({token, std::move(handler)});
    return token;
}

void KeyRegistry::unregisterHandler(quint64 token)
{
    std::erase_if(m_handlers, [token](const Entry& e) { return e.token == token; });
}

bool KeyRegistry::dispatch(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    // A copy: a handler may register or unregister while the walk runs.
    const std::vector<Entry> handlers = m_handlers;
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
        if (it->handler && it->handler(key, modifiers, autoRepeat))
            return true;
    return false;
}

bool KeyRegistry::eventFilter(QObject* watched, QEvent* event)
{
    // The window gets the press before the focused item; its copy alone counts, so
    // each press is seen once. While the app lock holds the keys, nothing is offered.
    if (event->type() == QEvent::KeyPress && watched->isWindowType() && !WindowKeyFilter::isHeld()
        && !m_handlers.empty()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (dispatch(key->key(), key->modifiers(), key->isAutoRepeat())) {
            key->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

KeyRegistration::KeyRegistration(QObject* parent) : QObject(parent)
{
    setEnabled(true);
}

KeyRegistration::~KeyRegistration()
{
    if (m_token)
        KeyRegistry::instance().unregisterHandler(m_token);
}

void KeyRegistration::setKeys(const QVariantList& keys)
{
    if (!assignIfChanged(m_keys, keys))
        return;
    emit keysChanged();
}

bool KeyRegistration::onTop() const
{
    // A registration declared inside a page has an item of that page as its parent.
    QQuickItem* item = nullptr;
    for (QObject* o = parent(); o && !item; o = o->parent())
        item = qobject_cast<QQuickItem*>(o);
    if (!item)
        return true;
    if (!item->isVisible() || !item->window())
        return false;
    // A StackView keeps the pages under its top one as its children (hidden once a push
    // has settled, still visible while it runs): the branch must be its current item.
    for (QQuickItem *child = item, *up = item->parentItem(); up; child = up, up = up->parentItem())
        if (up->inherits("QQuickStackView") && up->property("currentItem").value<QQuickItem*>() != child)
            return false;
    return true;
}

void KeyRegistration::setEnabled(bool on)
{
    if (on == enabled())
        return;
    if (on) {
        m_token = KeyRegistry::instance().registerHandler([this](int key, Qt::KeyboardModifiers mods, bool) {
            if (significantModifiers(mods) != Qt::NoModifier || !onTop())
                return false;
            for (const QVariant& k : m_keys)
                if (k.toInt() == key) {
                    emit activated(key);
                    return true;
                }
            return false;
        });
    } else {
        KeyRegistry::instance().unregisterHandler(m_token);
        m_token = 0;
    }
    emit enabledChanged();
}

} // namespace brovan
