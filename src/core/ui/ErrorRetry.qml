import QtQuick
import QtQuick.Controls
import Brovan

// A failed load: cloud-off mark, bold title, the detail in at most three lines and a
// retry button.
Item {
    id: root
    property string title: ""
    property string detail: ""
    property string icon: "cloud_off"
    signal retry()
    implicitWidth: col.implicitWidth
    implicitHeight: col.implicitHeight + 32

    Column {
        id: col
        anchors.centerIn: parent
        width: Math.min(420, Math.max(200, root.width - 32))
        spacing: 8
        MaterialIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.icon
            size: 48
            color: AppColors.mutedForeground
        }
        Text {
            objectName: "errorTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.title.length > 0 ? root.title : qsTr("auto.data_load_failed")
            font.bold: true
            font.pixelSize: 15
            color: AppColors.foreground
            wrapMode: Text.WordWrap
        }
        Text {
            objectName: "errorDetail"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.detail
            font.pixelSize: 12
            color: AppColors.mutedForeground
            wrapMode: Text.WordWrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
        Button {
            id: retryButton
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("auto.retry")
            contentItem: Row {
                spacing: 6
                MaterialIcon { name: "refresh"; size: 18; color: AppColors.primary; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: retryButton.text
                    color: AppColors.primary
                    font.bold: true
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            onClicked: root.retry()
        }
    }
}
