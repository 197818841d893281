import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// What stands in a report's body while it loads, after a failure (with a retry) or
// without figures: a centred line, a button when one is given.
ColumnLayout {
    id: root
    property bool busy: false
    property string message: ""
    property string actionText: ""
    signal action()
    Layout.fillWidth: true
    Layout.fillHeight: true
    Item { Layout.fillHeight: true }
    BusyIndicator {
        visible: root.busy
        running: root.busy
        Layout.alignment: Qt.AlignHCenter
    }
    Label {
        textFormat: Text.PlainText
        objectName: "reportMessage"
        visible: !root.busy && root.message.length > 0
        text: root.message
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        color: AppColors.mutedForeground
        Layout.fillWidth: true
    }
    Button {
        visible: !root.busy && root.actionText.length > 0
        text: root.actionText
        flat: false
        Layout.alignment: Qt.AlignHCenter
        onClicked: root.action()
    }
    Item { Layout.fillHeight: true }
}
