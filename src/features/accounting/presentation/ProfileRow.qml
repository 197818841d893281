import QtQuick
import QtQuick.Layouts
import Brovan

// One row of a party page's lists: an optional arrow, a title over a muted line, the
// amount in the row's tone and an optional trailing figure; a 1-pixel rule below.
Rectangle {
    id: row
    property string icon: ""
    property color tone: AppColors.foreground
    property string title: ""
    property string subtitle: ""
    property string amountText: ""
    property string trailing: ""
    property bool tappable: false
    signal tapped()
    implicitHeight: Math.max(52, lines.implicitHeight + 16)
    color: area.containsMouse && row.tappable ? AppColors.tintPrimary : "transparent"

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 12
        MaterialIcon {
            visible: row.icon.length > 0
            name: row.icon
            size: 18
            color: row.tone
        }
        ColumnLayout {
            id: lines
            Layout.fillWidth: true
            spacing: 2
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: row.title
                elide: Text.ElideRight
                font.pixelSize: AppTheme.bodySize
                color: AppColors.foreground
            }
            Text {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                visible: row.subtitle.length > 0
                text: row.subtitle
                elide: Text.ElideRight
                font.pixelSize: AppTheme.smallSize
                color: AppColors.mutedForeground
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "rowAmount"
            Layout.preferredWidth: 150
            horizontalAlignment: Text.AlignRight
            text: row.amountText
            font.pixelSize: AppTheme.bodySize
            font.bold: true
            color: row.tone
        }
        Text {
            textFormat: Text.PlainText
            visible: row.trailing.length > 0
            Layout.preferredWidth: 150
            horizontalAlignment: Text.AlignRight
            text: row.trailing
            font.pixelSize: AppTheme.bodySize
            color: AppColors.foreground
        }
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: AppColors.border }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        enabled: row.tappable
        cursorShape: row.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: row.tapped()
    }
}
