/*
 * Works out whether the dark set is in force and passes the answer to AppColors. The chosen mode,
 * the stored preference, palette changes and a replaced system source reach m_dark only through
 * apply(). The instance filters the application's events, so in system mode a palette change leads
 * to a new reading.
 */
#include "core/ui/theme_controller.h"

#include "core/constants/app_colors.h"
#include "platform/platform.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

using namespace Qt::Literals::StringLiterals;

namespace brovan {

ThemeController::ThemeController()
{
    if (qApp)
        qApp->installEventFilter(this);
}

ThemeController& ThemeController::instance()
{
    static ThemeController* c = [] {
        auto* t = new ThemeController;
        t->load();
        // load() applies only when the stored mode differs from System, so this call hands
        // AppColors its first set even when nothing is stored.
        t->apply(false);
        return t;
    }();
    return *c;
}

QString ThemeController::nameOf(Mode m)
{
    switch (m) {
    case Light:
        return u"light"_s;
    case Dark:
        return u"dark"_s;
    case System:
        break;
    }
    return u"system"_s;
}

ThemeController::Mode ThemeController::modeFromName(const QString& name)
{
    if (name == u"light")
        return Light;
    if (name == u"dark")
        return Dark;
    return System;
}

bool ThemeController::set(Mode mode)
{
    if (mode != m_mode) {
        m_mode = mode;
        emit modeChanged();
        apply(true);
    }
    // Written even when the mode is unchanged, so choosing the same mode again retries a store
    // that failed before.
    return Platform::preferences().setString(QString::fromLatin1(preferenceKey), nameOf(mode));
}

void ThemeController::load()
{
    const auto stored = Platform::preferences().getString(QString::fromLatin1(preferenceKey));
    if (!stored)
        return;
    const Mode m = modeFromName(*stored);
    if (m != m_mode) {
        m_mode = m;
        emit modeChanged();
        apply(true);
    }
}

void ThemeController::refreshSystem()
{
    if (m_mode == System)
        apply(true);
}

void ThemeController::setSystemDarkSource(std::function<bool()> source)
{
    m_systemDark = std::move(source);
    apply(false);
}

void ThemeController::resetForTests()
{
    m_systemDark = {};
    const bool modeMoved = m_mode != System;
    m_mode = System;
    if (modeMoved)
        emit modeChanged();
    apply(false);
}

bool ThemeController::systemDark() const
{
    if (m_systemDark)
        return m_systemDark();
    // Qt 6.4 has no colour-scheme hint yet: the platform palette tells light from dark.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

void ThemeController::apply(bool animated)
{
    // Light and Dark never ask the system. In System mode without a replaced source, a window
    // lightness of 127 gives dark and 128 gives light.
    const bool dark = m_mode == Dark || (m_mode == System && systemDark());
    AppColors::instance().use(dark, animated);
    if (dark != m_dark) {
        m_dark = dark;
        emit darkChanged();
    }
}

bool ThemeController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        refreshSystem();
    return QObject::eventFilter(watched, event);
}

} // namespace brovan
