#pragma once

#include "core/utils/cpp_owned_singleton.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

namespace brovan {

// Whether the user wants the light theme, the dark theme or the operating system's
// choice; kept in the preference "theme_mode". It also decides which token set is in
// force (`dark`) and hands it to AppColors, so every view follows one source.
class ThemeController final : public QObject, public CppOwnedSingleton<ThemeController> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QString modeName READ modeName NOTIFY modeChanged)
    Q_PROPERTY(bool dark READ isDark NOTIFY darkChanged)
public:
    enum Mode { System, Light, Dark };
    Q_ENUM(Mode)

    static constexpr auto preferenceKey = "theme_mode";

    static ThemeController& instance();

    // The stored text of a mode, and back; any other text is the system mode.
    static QString nameOf(Mode m);
    static Mode modeFromName(const QString& name);

    Mode mode() const { return m_mode; }
    QString modeName() const { return nameOf(m_mode); }
    bool isDark() const { return m_dark; }

    // Assigns the mode (the application redraws at once), then stores it. Returns
    // false when the store could not keep it; the mode stays in force regardless.
    Q_INVOKABLE bool set(brovan::ThemeController::Mode mode);
    Q_INVOKABLE bool setByName(const QString& name) { return set(modeFromName(name)); }

    // Reads the stored choice again; an absent one leaves the mode as it is.
    void load();
    // Re-reads the system's light or dark setting (also done on palette changes).
    void refreshSystem();

    // Tests decide what "the system's choice" is; an empty function restores the
    // real reading.
    void setSystemDarkSource(std::function<bool()> source);
    // Back to a fresh start: system mode, nothing read, the light set in force.
    void resetForTests();

signals:
    void modeChanged();
    void darkChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ThemeController();
    void apply(bool animated);
    bool systemDark() const;

    Mode m_mode = System;
    bool m_dark = false;
    std::function<bool()> m_systemDark;
};

} // namespace brovan
