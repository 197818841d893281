import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// The attachments of one record in a dialog of their own (the purchase bills list
// opens it per bill): at most 560 wide, its body scrolling within 85 % of the window.
AppDialog {
    id: root
    property string title: ""
    property string entityType: "invoice"
    property string entityId: ""
    property var permissionKeys: ["accounting.invoice.create", "purchasing.purchase.update"]

    background: Rectangle {
        color: AppColors.secondary
        radius: AppRadius.surfaceR
        border.color: AppColors.border
    }
    width: Math.min(560, maxContentWidth)
    height: Math.min(parent ? parent.height * 0.85 : 600, content.implicitHeight + 32)

    contentItem: ScrollView {
        id: content
        implicitHeight: column.implicitHeight + 32
        contentWidth: availableWidth
        clip: true
        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: content.availableWidth - 32
            spacing: 12
            Label {
                textFormat: Text.PlainText
                Layout.fillWidth: true
                text: root.title
                font.bold: true
                font.pixelSize: AppTheme.fieldSize
                color: AppColors.foreground
                elide: Text.ElideRight
            }
            AttachmentsSection {
                Layout.fillWidth: true
                entityType: root.entityType
                entityId: root.entityId
                permissionKeys: root.permissionKeys
            }
        }
    }
}
