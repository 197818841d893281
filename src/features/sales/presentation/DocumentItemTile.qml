import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// One line of a document cart: name, quantity × unit price, line total; a tap or the
// edit button edits it, the delete button removes it. The buttons' tooltips, the
// total's colour and how a quantity with a fraction is written are the form's: as
// Fmt.qty (grouped, up to three decimals: "2.5"), or, when twoDecimalQty is set, plain
// digits with none when whole and exactly two otherwise ("3", "2.50").
Rectangle {
    id: root
    property var line: ({})
    property string editTip: qsTr("ui_sales.edit")
    property string deleteTip: qsTr("ui_sales.delete")
    property color totalColor: AppColors.foreground
    property bool twoDecimalQty: false
    function qtyText(q) {
        if (!root.twoDecimalQty)
            return Fmt.qty(q)
        return Fmt.localiseDigits(Fmt.fixed(q, Number.isInteger(q) ? 0 : 2))
    }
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
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: root.line.name || ""
                font.bold: true
                font.pixelSize: AppTheme.bodySize
                color: AppColors.foreground
                elide: Text.ElideRight
            }
            Text {
                textFormat: Text.PlainText
                objectName: "itemTileQty"
                text: root.qtyText(root.line.quantity || 0) + " × " + Fmt.money(root.line.unitPrice || 0)
                font.pixelSize: AppTheme.smallSize
                color: AppColors.mutedForeground
            }
        }
        Text {
            textFormat: Text.PlainText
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
