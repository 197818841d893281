import QtQuick
import QtQuick.Controls
import Brovan

// The one modal dialog of the desktop screens: 48 free on every side of the window,
// content at most min(window width - 96, 760) wide and 86 % of the window high (read
// again whenever the window is resized), clipped to its rounded shape. While
// `dismissible`, a click outside or Escape closes it without a value; otherwise only
// the content's own buttons close it (`closeWith`). `finished(value)` reports the
// value it was closed with (undefined when dismissed). `preferredWidth` is the width
// the content asks for: a layout given as the content computes its own implicit width
// and overwrites one set on it, so the ask is the dialog's.
Popup {
    id: root
    property bool dismissible: true
    property real preferredWidth: 0
    property var result: undefined
    readonly property real maxContentWidth: parent ? Math.max(0, Math.min(parent.width - 96, 760)) : 760
    readonly property real maxContentHeight: parent ? parent.height * 0.86 : 600
    signal finished(var value)

    parent: Overlay.overlay
    modal: true
    focus: dismissible
    anchors.centerIn: parent
    margins: 48
    padding: 0
    closePolicy: dismissible ? (Popup.CloseOnEscape | Popup.CloseOnPressOutside) : Popup.NoAutoClose
    width: Math.min(maxContentWidth, Math.max(preferredWidth, contentItem ? contentItem.implicitWidth : 0, 280))
    height: Math.min(maxContentHeight, contentItem ? contentItem.implicitHeight : 200)
    background: Rectangle {
        color: AppColors.background
        radius: AppRadius.surfaceR
        border.color: AppColors.border
    }
    clip: true

    function closeWith(value) {
        result = value
        close()
    }
    onAboutToShow: result = undefined
    onClosed: finished(result)
}
