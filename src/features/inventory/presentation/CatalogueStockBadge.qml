import QtQuick
import QtQuick.Layouts
import Brovan

// A product's stock as a tinted pill: red and a minus mark when out, amber and a
// warning mark when low, green when in stock, a faint dash when stock is not counted.
Item {
    id: root
    property string state: ""
    property string text: "\u2014"
    readonly property color tone: state === "out" ? AppColors.destructive
                                : state === "low" ? AppColors.warning : AppColors.success
    implicitWidth: state === "" ? dash.implicitWidth : pill.width
    implicitHeight: 24

    Text {
        textFormat: Text.PlainText
        font.pixelSize: AppTheme.bodySize
        id: dash
        visible: root.state === ""
        anchors.verticalCenter: parent.verticalCenter
        text: "\u2014"
        color: AppColors.mutedForeground
        opacity: 0.5
    }
    Rectangle {
        id: pill
        visible: root.state !== ""
        anchors.verticalCenter: parent.verticalCenter
        width: row.implicitWidth + 16
        height: 22
        radius: AppRadius.pillR
        color: Qt.alpha(root.tone, 0.12)
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 4
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                font.pixelSize: AppTheme.captionSize
                font.bold: true
                color: root.tone
            }
            MaterialIcon {
                visible: root.state === "out" || root.state === "low"
                anchors.verticalCenter: parent.verticalCenter
                name: root.state === "out" ? "remove_circle" : "warning"
                size: 12
                color: root.tone
            }
        }
    }
}
