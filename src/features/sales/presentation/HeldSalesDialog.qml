import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The held sales as read when the dialog opened: recall one into the cart (its lines
// replace the cart's) or delete it.
AppDialog {
    id: root
    objectName: "heldSalesDialog"
    property var controller: null
    property var rows: []
    // Recall pressed: the screen asks first when the cart in hand holds a sale in doubt.
    signal recallRequested(string key)

    preferredWidth: 420
    contentItem: ColumnLayout {
        spacing: 8
        Text {
            Layout.margins: 20
            Layout.bottomMargin: 4
            text: qsTr("auto.held_sales")
            font.pixelSize: AppTheme.titleSize
            font.bold: true
            color: AppColors.foreground
        }
        Text {
            font.pixelSize: AppTheme.bodySize
            Layout.leftMargin: 20
            visible: root.rows.length === 0
            text: qsTr("auto.no_held_sales")
            color: AppColors.mutedForeground
        }
        // Many held sales scroll here: the Close button stays in the dialog.
        ListView {
            id: heldList
            objectName: "heldList"
            visible: root.rows.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 12
            Layout.preferredHeight: Math.min(contentHeight, Math.max(120, root.maxContentHeight - 140))
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.rows
            readonly property bool scrolls: contentHeight > height + 1
            ScrollBar.vertical: ScrollBar { policy: heldList.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
            delegate: ColumnLayout {
                id: heldRow
                required property var modelData
                required property int index
                width: heldList.width - (heldList.scrolls ? 12 : 0)
                spacing: 4
                Rectangle { Layout.fillWidth: true; height: 1; color: AppColors.border; visible: heldRow.index > 0 }
                RowLayout {
                    Layout.fillWidth: true
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Text {
                            textFormat: Text.PlainText
                            font.pixelSize: AppTheme.bodySize
                            Layout.fillWidth: true
                            text: heldRow.modelData.title
                            elide: Text.ElideRight
                            font.bold: true
                            color: AppColors.foreground
                        }
                        Text {
                            visible: !!heldRow.modelData.inDoubt
                            Layout.fillWidth: true
                            text: qsTr("ui_sales.held_in_doubt")
                            elide: Text.ElideRight
                            font.pixelSize: AppTheme.smallSize
                            color: AppColors.warning
                        }
                        Text {
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                            // Its figures (count, amount, the time held) are the program's:
                            // written in the page's digits, the time too.
                            text: Fmt.localiseDigits(heldRow.modelData.subtitle)
                            elide: Text.ElideRight
                            font.pixelSize: AppTheme.smallSize
                            color: AppColors.mutedForeground
                        }
                    }
                    ToolButton {
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("ui_sales.delete")
                        contentItem: MaterialIcon { name: "delete"; size: 20; color: AppColors.destructive }
                        onClicked: {
                            root.controller.deleteHeld(heldRow.modelData.key)
                            root.close()
                        }
                    }
                    Button {
                        text: qsTr("auto.recall")
                        highlighted: true
                        onClicked: {
                            root.recallRequested(heldRow.modelData.key)
                            root.close()
                        }
                    }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            Item { Layout.fillWidth: true }
            Button { flat: true; text: qsTr("auto.close"); onClicked: root.close() }
        }
    }
}
