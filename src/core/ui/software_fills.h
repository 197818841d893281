#pragma once

class QQuickItem;

namespace brovan {

// Qt Quick's software renderer (what a PC without working graphics drivers falls back
// to, and what the tests draw with) draws no layer effects, and the style draws its
// raised fills through one: the background of a highlighted button, a popup, a menu or a
// dialog is then not drawn at all, and white text stands on white. While the software
// renderer is in use, such layers are turned off on every window as their controls
// appear, so the fill is drawn flat (without its shadow). The style's ripple, the tint
// of a hovered or pressed control, is drawn by that renderer at the window's top-left
// corner: it is replaced by a plain tint over the control. Other renderers are left alone.
namespace SoftwareFills {
// Whether Qt Quick was asked for the software renderer (by the API or QT_QUICK_BACKEND).
bool active();
// Watches every Qt Quick window of the application from now on: one that renders in
// software is flattened at every frame. Once per process.
void install();
// Turns off the effect layers of the control backgrounds below root and puts plain
// tints in place of the style's ripples; the number of layers turned off. Works
// whatever the renderer (the tests call it directly).
int flatten(QQuickItem* root);
} // namespace SoftwareFills

} // namespace brovan
