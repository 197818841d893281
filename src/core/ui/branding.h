#pragma once

#include <QIcon>
#include <QString>

namespace brovan::Branding {

// The program's own icon (assets/branding/app-icon.svg, shipped as PNGs of every size
// the window, the tray and the desktop entry ask for), each size read when first drawn.
QIcon appIcon();
// The resource path of one PNG size (16, 24, 32, 48, 64, 128, 256, 512).
QString appIconPath(int size);

} // namespace brovan::Branding
