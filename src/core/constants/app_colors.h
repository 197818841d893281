#pragma once

#include "core/ui/app_theme.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QVariantAnimation;
class QQmlEngine;
class QJSEngine;

namespace brovan {

// The colours of the theme in force, for every view: the token set (light or dark)
// plus the few colours that depend only on the brightness. The theme controller
// switches the set; a switch animates the tokens over 200 ms.
class AppColors final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isDark READ isDark NOTIFY changed)
    Q_PROPERTY(QColor inkNavy READ inkNavy NOTIFY changed)
    Q_PROPERTY(QColor gold READ gold NOTIFY changed)
    Q_PROPERTY(QColor goldText READ goldText NOTIFY changed)
    Q_PROPERTY(QColor border READ border NOTIFY changed)
    Q_PROPERTY(QColor foreground READ foreground NOTIFY changed)
    Q_PROPERTY(QColor mutedForeground READ mutedForeground NOTIFY changed)
    Q_PROPERTY(QColor success READ success NOTIFY changed)
    Q_PROPERTY(QColor warning READ warning NOTIFY changed)
    Q_PROPERTY(QColor destructive READ destructive NOTIFY changed)
    Q_PROPERTY(QColor secondary READ canvas NOTIFY changed)
    Q_PROPERTY(QColor canvas READ canvas NOTIFY changed)
    Q_PROPERTY(QColor background READ card NOTIFY changed)
    Q_PROPERTY(QColor card READ card NOTIFY changed)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor secondaryAction READ secondaryAction NOTIFY changed)
    Q_PROPERTY(QColor tintPrimary READ tintPrimary NOTIFY changed)
    Q_PROPERTY(QColor tintWarning READ tintWarning NOTIFY changed)
    Q_PROPERTY(QColor chrome READ chrome NOTIFY changed)
public:
    static constexpr int transitionMs = 200;

    static AppColors& instance();
    static AppColors* create(QQmlEngine*, QJSEngine*);

    // Puts the light or the dark set in force. Animated, the tokens pass through
    // interpolated sets; `isDark` and the brightness colours switch at once.
    void use(bool dark, bool animated = false);
    const AppTokens& tokens() const { return m_tokens; }

    bool isDark() const { return m_dark; }
    QColor inkNavy() const { return m_tokens.inkNavy; }
    QColor gold() const { return m_tokens.gold; }
    QColor goldText() const { return m_tokens.goldText; }
    QColor border() const { return m_tokens.border; }
    QColor foreground() const { return m_tokens.foreground; }
    QColor mutedForeground() const { return m_tokens.mutedForeground; }
    QColor success() const { return m_tokens.success; }
    QColor warning() const { return m_tokens.warning; }
    QColor destructive() const { return m_tokens.destructive; }
    QColor secondary() const { return m_tokens.canvas; }
    QColor canvas() const { return m_tokens.canvas; }
    QColor background() const { return m_tokens.card; }
    QColor card() const { return m_tokens.card; }

    QColor primary() const;
    QColor secondaryAction() const;
    QColor tintPrimary() const;
    QColor tintWarning() const;
    QColor chrome() const;

signals:
    void changed();

private:
    AppColors();
    AppTokens m_tokens = AppTokens::light();
    bool m_dark = false;
    QVariantAnimation* m_animation = nullptr;
};

} // namespace brovan
