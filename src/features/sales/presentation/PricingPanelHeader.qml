import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The top line of a pricing panel: an optional back button, the title, and at the
// right a filled accent button with the add icon that runs the panel's action.
RowLayout {
    id: root
    property string title: ""
    property string actionLabel: ""
    property bool backButton: false
    property string backTooltip: ""
    property bool actionEnabled: true
    signal action()
    signal back()
    spacing: 8

    ToolButton {
        visible: root.backButton
        ToolTip.visible: hovered
        ToolTip.text: root.backTooltip
        contentItem: MaterialIcon { name: "arrow_back"; size: 20; color: AppColors.foreground }
        onClicked: root.back()
    }
    Text {
        textFormat: Text.PlainText
        Layout.fillWidth: true
        text: root.title
        font.pixelSize: AppTheme.titleSize
        font.bold: true
        color: AppColors.foreground
        elide: Text.ElideRight
    }
    Button {
        id: actionButton
        objectName: "panelAction"
        highlighted: true
        enabled: root.actionEnabled
        Material.accent: AppTheme.filledFill
        text: root.actionLabel
        onClicked: root.action()
        contentItem: Row {
            spacing: 6
            MaterialIcon {
                objectName: "panelActionIcon"
                anchors.verticalCenter: parent.verticalCenter
                name: "add"
                size: 18
                color: actionButton.enabled ? actionButton.Material.primaryHighlightedTextColor : actionButton.Material.hintTextColor
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: actionButton.text
                font: actionButton.font
                color: actionButton.enabled ? actionButton.Material.primaryHighlightedTextColor : actionButton.Material.hintTextColor
            }
        }
    }
}
