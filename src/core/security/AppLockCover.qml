import QtQuick
import QtQuick.Controls
import Brovan

// The app lock above everything the window shows: a modal popup of its own, higher
// than any dialog, that swallows keys and blocks the window's shortcuts while shown.
Popup {
    id: cover
    property AppLockGate gate: AppLockGate { holdsKeys: true }

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    z: 100000
    modal: true
    dim: false
    padding: 0
    closePolicy: Popup.NoAutoClose
    visible: gate.covering

    background: Rectangle { color: AppTheme.darkTokens.inkNavy }
    contentItem: FocusScope {
        focus: true
        Keys.onPressed: (event) => event.accepted = true
        Keys.onShortcutOverride: (event) => event.accepted = true

        BusyIndicator { anchors.centerIn: parent; visible: cover.gate.checking; running: visible }
        Loader {
            anchors.fill: parent
            active: !cover.gate.checking && cover.gate.unreadable
            sourceComponent: LockStateUnreadableScreen { gate: cover.gate }
        }
        Loader {
            anchors.fill: parent
            focus: true
            active: !cover.gate.checking && !cover.gate.unreadable && cover.gate.locked
            sourceComponent: LockScreen { onUnlocked: cover.gate.unlock() }
        }
    }
}
