import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Brovan

// The inventory policy of the local settings row: negative stock and low-stock alerts,
// taken once from the row the hub hands over; a save writes the two columns on this
// device and queues them for the server. The switches stay usable while a save runs.
SettingsShellScaffold {
    id: page
    objectName: "inventorySettingsScreen"
    property var settingsRow: ({})
    title: qsTr("auto.inventory_settings")
    readOnly: !ctl.canManage

    InventorySettingsController {
        id: ctl
        objectName: "formController"
        onNotice: (text, kind) => Snacks.show(text, kind)
    }
    Component.onCompleted: ctl.start(page.settingsRow)

    SettingsSectionCard {
        icon: "inventory_2"
        title: qsTr("settings.inventory_policy")
        Repeater {
            model: [["preventNegativeStock", "settings.prevent_negative_stock"], ["lowStockAlert", "settings.low_stock_alert"]]
            delegate: Row {
                required property var modelData
                spacing: 10
                MiniToggle {
                    objectName: modelData[0]
                    anchors.verticalCenter: parent.verticalCenter
                    value: ctl[modelData[0]]
                    onToggled: (v) => ctl[modelData[0]] = v
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr(modelData[1])
                    font.pixelSize: Math.round(13 * AppTheme.textScale)
                    color: AppColors.foreground
                }
            }
        }
    }
    footerContent: RowLayout {
        Layout.fillWidth: true
        Item { Layout.fillWidth: true }
        Button {
            objectName: "saveButton"
            highlighted: true
            enabled: !ctl.saving && ctl.canManage
            Material.background: AppTheme.filledFill
            onClicked: ctl.save()
            contentItem: Item {
                implicitWidth: Math.max(saveLabel.implicitWidth, 16)
                implicitHeight: Math.max(saveLabel.implicitHeight, 16)
                Text {
                    id: saveLabel
                    anchors.centerIn: parent
                    visible: !ctl.saving
                    text: qsTr("auto.save_1")
                    font.pixelSize: AppTheme.bodySize
                    font.bold: true
                    color: "white"
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: ctl.saving
                    running: visible
                    width: 16
                    height: 16
                    padding: 0
                    Material.accent: "white"
                }
            }
        }
    }
}
