import QtQuick
import QtQuick.Controls
import Brovan

// A failed load: cloud-off mark, bold title, the detail in at most three lines and a
// retry button. `compact` lays the same parts out in one bordered line, for a part of
// a page that stays usable around it.
Item {
    id: root
    property string title: ""
    property string detail: ""
    property string icon: "cloud_off"
    property bool compact: false
    signal retry()
    implicitWidth: compact ? 320 : col.implicitWidth
    implicitHeight: compact ? line.implicitHeight + 16 : col.implicitHeight + 32

    Rectangle {
        visible: root.compact
        anchors.fill: parent
        radius: AppRadius.cardR
        color: AppColors.card
        border.color: Qt.alpha(AppColors.destructive, 0.35)
        Row {
            id: line
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 12
            spacing: 10
            MaterialIcon { name: root.icon; size: 20; color: AppColors.mutedForeground; anchors.verticalCenter: parent.verticalCenter }
            Text {
                textFormat: Text.PlainText
                font.pixelSize: AppTheme.bodySize
                anchors.verticalCenter: parent.verticalCenter
                text: root.title.length > 0 ? root.title : qsTr("auto.data_load_failed")
                font.bold: true
                color: AppColors.foreground
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, Math.max(80, root.width - 420))
                text: root.detail
                font.pixelSize: AppTheme.smallSize
                color: AppColors.mutedForeground
                elide: Text.ElideRight
            }
            Button {
                flat: true
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("auto.retry")
                onClicked: root.retry()
            }
        }
    }

    Column {
        id: col
        visible: !root.compact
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
            textFormat: Text.PlainText
            objectName: "errorTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.title.length > 0 ? root.title : qsTr("auto.data_load_failed")
            font.bold: true
            font.pixelSize: AppTheme.bodyLargeSize
            color: AppColors.foreground
            wrapMode: Text.WordWrap
        }
        Text {
            textFormat: Text.PlainText
            objectName: "errorDetail"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.detail
            font.pixelSize: AppTheme.smallSize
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
                    textFormat: Text.PlainText
                    font.pixelSize: AppTheme.bodySize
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
