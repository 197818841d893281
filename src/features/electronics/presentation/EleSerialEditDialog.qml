import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brovan

// Editing one unit's serial number, IMEI (its warning shown as typed, never blocking)
// and notes. A blank serial number saves nothing; the dialog closes on success only.
TitledDialog {
    id: dialog
    property var unit: ({})
    property var actions: null
    signal scanInto(var field)
    anchors.centerIn: parent
    modal: true
    title: qsTr("ui_electronics_serials.edit_serial")
    onAboutToShow: {
        serial.text = unit.serialNumber || ""
        imei.text = unit.imei || ""
        notes.text = unit.notes || ""
    }
    Connections {
        target: dialog.actions
        function onSaved() { dialog.close() }
    }
    ColumnLayout {
        width: 420
        spacing: 8
        RowLayout {
            TextField { id: serial; Layout.fillWidth: true; maximumLength: TextLimits.code; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("ui_electronics_serials.serial_number") }
            ToolButton { contentItem: MaterialIcon { name: "qr_code_scanner"; size: 20; color: AppColors.foreground }
                    ToolTip.visible: hovered; ToolTip.text: qsTr("ui_electronics_serials.scan"); onClicked: dialog.scanInto(serial) }
        }
        RowLayout {
            TextField { id: imei; Layout.fillWidth: true; maximumLength: TextLimits.code; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("ui_electronics_serials.imei") }
            ToolButton { contentItem: MaterialIcon { name: "qr_code_scanner"; size: 20; color: AppColors.foreground }
                    ToolTip.visible: hovered; ToolTip.text: qsTr("ui_electronics_serials.scan"); onClicked: dialog.scanInto(imei) }
        }
        Text {
            textFormat: Text.PlainText
            Layout.fillWidth: true
            visible: text.length > 0
            text: dialog.actions ? dialog.actions.imeiWarning(imei.text) : ""
            color: AppColors.warning
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            font.pixelSize: AppTheme.smallSize
        }
        TextField { id: notes; Layout.fillWidth: true; maximumLength: TextLimits.note; font.pixelSize: AppTheme.fieldSize; placeholderText: qsTr("ui_electronics_serials.notes") }
    }
    footer: DialogButtonBox {
        Button { text: qsTr("ui_electronics_serials.cancel"); flat: true; enabled: !(dialog.actions && dialog.actions.busy); onClicked: dialog.close() }
        Button {
            text: qsTr("ui_electronics_serials.save")
            highlighted: true
            enabled: !(dialog.actions && dialog.actions.busy)
            onClicked: if (serial.text.trim().length > 0) dialog.actions.edit(dialog.unit.id, serial.text, imei.text, notes.text)
        }
    }
}
