#pragma once

#include "core/utils/cpp_owned_singleton.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brovan {

// The scale of corner radii, each for all four corners (logical pixels).
class AppRadius final : public QObject, public CppOwnedSingleton<AppRadius> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int controlR READ controlR CONSTANT)
    Q_PROPERTY(int cardR READ cardR CONSTANT)
    Q_PROPERTY(int surfaceR READ surfaceR CONSTANT)
    Q_PROPERTY(int chipR READ chipR CONSTANT)
    Q_PROPERTY(int pillR READ pillR CONSTANT)
public:
    static constexpr int control = 10;
    static constexpr int card = 14;
    static constexpr int surface = 20;
    static constexpr int chip = 6;
    // Fully rounded ends: a rectangle clamps the radius to half its height.
    static constexpr int pill = 999;

    static AppRadius& instance();

    int controlR() const { return control; }
    int cardR() const { return card; }
    int surfaceR() const { return surface; }
    int chipR() const { return chip; }
    int pillR() const { return pill; }

private:
    AppRadius() = default;
};

} // namespace brovan
