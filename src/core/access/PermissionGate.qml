import QtQuick
import Brovan

// Shows its content only when the user holds one of the permission keys. Without
// permission, mode Hide shows nothing and takes no space; mode Disable shows the
// content dimmed to 40 % and deaf to the pointer and keys.
Item {
    id: gate

    enum GateMode { Hide, Disable }

    property var permissions: []
    property string permission: ""
    property int mode: PermissionGate.GateMode.Hide
    default property alias content: holder.data

    readonly property var keys: permission.length > 0 ? [permission].concat(permissions) : permissions
    readonly property bool allowed: Access.revision >= 0 && Access.canAny(keys)
    readonly property bool shown: allowed || mode === PermissionGate.GateMode.Disable

    visible: shown
    implicitWidth: shown ? holder.childrenRect.width : 0
    implicitHeight: shown ? holder.childrenRect.height : 0

    Item {
        id: holder
        anchors.fill: parent
        enabled: gate.allowed
        opacity: gate.allowed ? 1.0 : 0.4
    }
}
