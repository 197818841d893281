/*
 * Holds one shared palette that QML and C++ read. A theme switch sets the brightness flag at once
 * and either replaces the token set or blends towards it, emitting changed() so that bindings read
 * again. The colours at the end are computed from the flag alone, so they never blend.
 */
#include "core/constants/app_colors.h"

#include "core/ui/theme_controller.h"
#include "core/utils/qml_singleton.h"

#include <QJSEngine>
#include <QVariantAnimation>

namespace brovan {

AppColors::AppColors() = default;

AppColors& AppColors::instance()
{
    static AppColors* colors = new AppColors;
    return *colors;
}

AppColors* AppColors::create(QQmlEngine*, QJSEngine*)
{
    // The first view to read a colour makes sure the stored theme choice is in force.
    ThemeController::instance();
    return keptByCpp(instance());
}

void AppColors::use(bool dark, bool animated)
{
    const AppTokens& target = dark ? AppTokens::dark() : AppTokens::light();
    // A finished animation is still held here too. Deleting it drops its connections, so no step
    // of an earlier switch can overwrite the tokens set below.
    if (m_animation) {
        m_animation->stop();
        delete m_animation;
        m_animation = nullptr;
    }
    const bool flip = dark != m_dark;
    m_dark = dark;
    if (!animated || m_tokens == target) {
        const bool tokensMove = m_tokens != target;
        m_tokens = target;
        // On a fresh object use(false) finds the flag and the tokens already light, so nothing is
        // emitted.
        if (flip || tokensMove)
            emit changed();
        return;
    }
    // Interpolated from wherever the colours are now, so a change in mid-animation
    // turns back smoothly.
    const AppTokens from = m_tokens;
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(transitionMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this, from, target](const QVariant& v) {
        m_tokens = from.lerp(target, v.toDouble());
        emit changed();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this, target] {
        // Sets the exact set, so a later comparison with the target does not depend on rounding in
        // the blend.
        m_tokens = target;
        emit changed();
    });
    emit changed();
    m_animation->start();
}

QColor AppColors::primary() const
{
    return QColor::fromRgba(m_dark ? 0xFF5E96EF : 0xFF3B7DE8);
}

QColor AppColors::secondaryAction() const
{
    return QColor::fromRgba(m_dark ? 0xFF2B4E8C : 0xFF1C3F7C);
}

QColor AppColors::tintPrimary() const
{
    // The dark tint is translucent and takes on what lies beneath it; the light one is opaque.
    return m_dark ? withOpacity(primary(), 0.15) : QColor::fromRgba(0xFFEFF5FF);
}

QColor AppColors::tintWarning() const
{
    return m_dark ? withOpacity(QColor::fromRgba(0xFFFBBF24), 0.14) : QColor::fromRgba(0xFFFFF8E6);
}

QColor AppColors::chrome() const
{
    return QColor::fromRgba(m_dark ? 0xFF122036 : 0xFFE3E8F0);
}

} // namespace brovan
