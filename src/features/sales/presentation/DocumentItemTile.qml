import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// One line of a document cart: name, quantity × unit price, line total; a tap or the
// edit button edits it, the delete button removes it. The buttons' tooltips and the
// total's colour are the form's.
Rectangle {
    id: root
    property var line: ({})
    property string editTip: qsTr("ui_sales.edit")
    property string deleteTip: qsTr("ui_sales.delete")
    property color totalColor: AppColors.foreground
    signal edit()
    signal remove()
    implicitHeight: 56
    radius: AppRadius.controlR
    color: tap.containsMouse ? AppColors.secondary : "transparent"
    border.color: AppColors.border
    MouseArea {
        id: tap
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.edit()
    }
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 4
        spacing: 8
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: root.line.name || ""
                font.bold: true
                font.pixelSize: AppTheme.bodySize
                color: AppColors.foreground
                elide: Text.ElideRight
            }
            Text {
                text: Fmt.qty(root.line.quantity || 0) + " × " + Fmt.money(root.line.unitPrice || 0)
                font.pixelSize: AppTheme.smallSize
                color: AppColors.mutedForeground
            }
        }
        Text {
            text: Fmt.money(root.line.total || 0)
            font.bold: true
            font.pixelSize: AppTheme.bodySize
            color: root.totalColor
        }
        ToolButton {
            contentItem: MaterialIcon { name: "edit"; size: 18; color: AppColors.mutedForeground }
            ToolTip.visible: hovered
            ToolTip.text: root.editTip
            onClicked: root.edit()
        }
        ToolButton {
            contentItem: MaterialIcon { name: "delete"; size: 18; color: AppColors.destructive }
            ToolTip.visible: hovered
            ToolTip.text: root.deleteTip
            onClicked: root.remove()
        }
    }
}
